// The saved game: every key comes back after a restart, and a new game resets what it must.
#include <map>

#include "core/saved_fields.hpp"
#include "harness.hpp"

namespace dl {
namespace {

using test::GameFixture;

// Every persisted key and the field it fills, from the game's table of saved fields.
std::map<std::string, std::int32_t*> keyedFields(GameState& s) {
  std::map<std::string, std::int32_t*> m;
  for (const SavedField& f : savedFields()) {
    for (std::size_t i = 0; i < f.count; ++i) m[f.count == 1 ? f.key : f.key + std::to_string(i)] = f.field(s) + i;
  }
  return m;
}

struct Persistence : GameFixture {};

TEST_F(Persistence, EveryKeyComesBackAfterARestartExactly) {
  PlaythroughOptions o;
  o.boot = false;
  Playthrough& game = start(o);
  GameState probe;
  auto keys = keyedFields(probe);
  // singles, the day, arrays, the open night, the open position, the night's record for its card
  ASSERT_EQ(keys.size(), 27u + 1u + 44u + 4u + 4u + 1u + 15u);
  std::map<std::string, std::int32_t> written;
  std::int32_t v = 3;
  for (auto& [key, field] : keys) {
    // Keys the game keeps within reach get values it could have written.
    written[key] = key == "task_index"      ? 14
                   : key == "power_level"   ? 1
                   : key == "first_game"    ? 1
                   : key == "night_step"    ? 3
                   : key == "text_size"     ? 1
                   : key == "quick_night"   ? 1
                   : key == "stock_open"    ? 1
                   : key == "stock_tier"    ? 2
                   : key == "stock_chances" ? 1
                                            : v;
    v = v * 7 % 100003 + 1;
    game.setPref(key, written[key]);
  }
  game.calendar.date = {written["day_time"] / 30, written["day_time"] % 30};
  game.boot();
  auto loaded = keyedFields(game.app().state);
  for (auto& [key, field] : loaded) EXPECT_EQ(*field, written[key]) << key;
  EXPECT_FALSE(game.shown("img_task"));  // task 14: all tasks done
  game.restart();
  EXPECT_EQ(game.app().state.task_index, 14);
  EXPECT_FALSE(game.shown("img_task"));
  // Nothing outside the known keys was ever written.
  for (auto& [key, value] : game.prefs->all()) EXPECT_TRUE(keys.count(key)) << key;
}

TEST_F(Persistence, AStoredPowerAboveTheMaximumStaysUntilTheNextChange) {
  Playthrough& game = startWith({{"first_game", 1}, {"power_num", 5000}});
  EXPECT_EQ(game.app().state.power_num, 5000);
  game.app().usePower(0);
  EXPECT_EQ(game.app().state.power_num, game.app().maxPower());
  EXPECT_EQ(game.pref("power_num"), game.app().maxPower());
}

TEST_F(Persistence, ANewGameResetsEverythingButTheSwitchesAndTheDay) {
  PlaythroughOptions o;
  o.boot = false;
  Playthrough& game = start(o);
  GameState probe;
  for (auto& [key, field] : keyedFields(probe)) game.setPref(key, 7);
  game.setPref("is_sound", 0);
  game.setPref("is_music", 0);
  game.setPref("text_size", 1);
  game.setPref("quick_night", 1);
  game.setPref("power_level", 1);
  game.setPref("first_game", 1);
  game.setPref("stock_open", 1);
  game.setPref("stock_tier", 2);
  game.setPref("stock_chances", 1);
  game.calendar.date = {3, 4};
  game.boot();
  const std::int32_t day = game.pref("day_time");
  game.app().initGame();
  GameState& s = game.app().state;
  for (auto& [key, field] : keyedFields(s)) {
    std::int32_t expected = 0;
    if (key == "is_sound" || key == "is_music") expected = 0;  // kept as the player set them
    if (key == "text_size" || key == "quick_night") expected = 1;
    if (key == "day_time") expected = day;
    if (key == "total_money") expected = 10000;
    if (key == "total_loan_num") expected = game.app().general(gen::start_mortgage);
    if (key == "power_num") expected = game.app().power_data().cellInt(1, 0);
    EXPECT_EQ(*field, expected) << key;
    EXPECT_EQ(game.pref(key, -99), expected) << "saved " << key;
  }
  EXPECT_TRUE(game.shown("ui_cg"));
  EXPECT_EQ(game.node("ui_cg/img_talk0/txt_info").text().substr(0, 12), "你叫大朗");
  EXPECT_EQ(game.text("txt_money"), "存款: 1万元");
  EXPECT_FALSE(game.sound.isPlaying("as_opening"));  // music is off
}

TEST_F(Persistence, ANewGameStopsTheGameMusicAndPlaysTheOpening) {
  PlaythroughOptions o;
  o.boot = false;
  Playthrough& game = start(o);
  game.setPref("first_game", 1);
  game.boot();
  ASSERT_TRUE(game.sound.isPlaying("as_game"));
  game.app().initGame();
  EXPECT_FALSE(game.sound.isPlaying("as_game"));
  EXPECT_TRUE(game.sound.isPlaying("as_opening"));
}

}  // namespace
}  // namespace dl

namespace dl {
namespace {

// A save edited by hand or by another program: values the game never writes are logged and
// brought back within reach, and text where a number belongs reads as the default.
TEST_F(Persistence, ValuesTheGameNeverWritesAreLoggedAndBroughtWithinReach) {
  Playthrough& game = startWith({{"first_game", 1}, {"power_level", 99}, {"task_index", -3}, {"power_num", 50}});
  ASSERT_EQ(game.app().state.power_level, game.app().power_data().rowCount() - 1);
  EXPECT_EQ(game.app().state.task_index, 0);
  EXPECT_EQ(game.app().maxPower(), game.app().power_data().cellInt(1, game.app().state.power_level));
  EXPECT_EQ(static_cast<int>(game.log.errors.size()), 2);
  expectedErrors = 2;
  saveMayDiffer = true;  // the save keeps what the load brought within reach
}

}  // namespace
}  // namespace dl

namespace dl {
namespace {

// A save on a disk that fills up when the test says so.
class FillingDisk : public SqlitePrefStore {
 public:
  using SqlitePrefStore::SqlitePrefStore;
  bool full = false;

 protected:
  void store(const StoreBatch& batch) override {
    if (full)
      throw PrefError("save file " + file() + " cannot be written: database or disk is full",
                      PrefError::Cause::DiskFull);
    SqlitePrefStore::store(batch);
  }
};

TEST_F(Persistence, AWriteThatFailsIsShownOnceWhilePlayGoesOnAndIsStoredOnceTheDiskHasRoom) {
  FillingDisk* disk = nullptr;
  PlaythroughOptions o;
  o.openSave = [&disk](const std::string& file) {
    auto store = std::make_unique<FillingDisk>(file);
    disk = store.get();
    return store;
  };
  Playthrough& g = startWith({{"first_game", 1}, {"total_money", 50000}}, o);
  ASSERT_NE(disk, nullptr);
  disk->full = true;
  openFromMenu("ui_live/btn_press2");
  g.press("ui_fish/ui_content0/#0");  // the first place's tool
  g.press("ui_fish/btn_info21");
  const std::int32_t spent = g.app().state.total_money;
  EXPECT_LT(spent, 50000);
  EXPECT_EQ(g.pref("total_money"), spent);  // the game reads its own waiting write
  ASSERT_TRUE(g.shown("ui_ts_info2"));
  EXPECT_EQ(g.text("ui_ts_info2/txt_info"),
            "<color=#FF0000>进度没能保存：磁盘已满。</color>\n游戏可以继续，腾出空间后会自动再存。");
  g.press("ui_ts_info2/btn_ts_ex0");
  g.press("ui_ts_info/btn_ts0");
  g.press("ui_fish/bn_close");  // the steps go on failing: neither shown nor logged again
  EXPECT_FALSE(g.shown("ui_ts_info2"));
  EXPECT_EQ(SqlitePrefStore(g.saveFile()).get("total_money", -1), 50000);  // the disk keeps the last good state
  disk->full = false;
  g.press("ui_live/btn_press10");
  EXPECT_EQ(SqlitePrefStore(g.saveFile()).get("total_money", -1), spent);
  EXPECT_EQ(SqlitePrefStore(g.saveFile()).get("fish_open0", -1), 1);
  expectedErrors = 1;
}

}  // namespace
}  // namespace dl
