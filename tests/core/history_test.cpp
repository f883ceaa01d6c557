// The record of savings and mortgage: a row a night, stored with the night, opened from the
// settings as a chart of the whole game.
#include <sqlite3.h>

#include "core/UI_History.hpp"
#include "harness.hpp"
#include "story/UI_Result.hpp"

namespace dl {
namespace {

using test::GameFixture;

struct History : GameFixture {
  // Every night's step pressed as a player does, the sleep's animation stepped through.
  void sleepNight() {
    g().press("btn_main0");
    g().press("ui_sleep/btn_sleep1");
    UI_Result& r = g().app().panel<UI_Result>();
    for (int guard = 0; guard < 40 && g().shown("ui_result"); ++guard) {
      if (r.in_sleeping != 0) {
        g().fixedSteps(101);
      } else {
        g().press("ui_result/btn_result");
      }
    }
    ASSERT_FALSE(g().shown("ui_result"));
  }
  void openHistory() {
    g().press("btn_main3");
    g().press("ui_set/btn_history");
    ASSERT_TRUE(g().shown("ui_history"));
  }
  // The texts of the labels shown below the chart's grid, in order.
  std::vector<std::string> labels(const std::string& templ) {
    std::vector<std::string> out;
    for (auto& c : g().node("ui_history").named("grid").children()) {
      if (c->active() && c->name().rfind(templ, 0) == 0 && c->name() != templ) out.push_back(c->text());
    }
    return out;
  }
  std::vector<HistoryRow> onDisk() { return SqlitePrefStore(g().saveFile()).history(); }
};

TEST_F(History, ThirtyNightsGiveThirtyPointsOnAChartThatFitsThemAll) {
  Playthrough& game = bootPlaying({{"total_money", 100000}, {"total_loan_num", 300000}, {"task_index", 14}});
  std::vector<HistoryRow> expected;
  for (int night = 1; night <= 30; ++night) {
    expected.push_back({night, game.app().state.total_money, game.app().state.total_loan_num});
    sleepNight();
  }
  EXPECT_EQ(onDisk(), expected);
  game.restart();
  openHistory();
  Node& plot = game.node("ui_history").named("img_plot");
  const Vec2 size = plot.size();
  for (const char* line : {"line_savings", "line_mortgage"}) {
    SCOPED_TRACE(line);
    Node& n = plot.named(line);
    EXPECT_TRUE(n.activeInHierarchy());
    const std::vector<Vec2>& p = n.points();
    ASSERT_EQ(p.size(), 30u);
    EXPECT_FLOAT_EQ(p.front().x, 0);  // day 1 at the left edge, day 30 at the right
    EXPECT_FLOAT_EQ(p.back().x, size.x);
    for (std::size_t i = 0; i < p.size(); ++i) {
      EXPECT_GE(p[i].y, 0);
      EXPECT_LE(p[i].y, size.y);
      if (i == 0) continue;
      EXPECT_NEAR(p[i].x - p[i - 1].x, size.x / 29, 0.01);  // one step a day
      EXPECT_LT(p[i].y, p[i - 1].y);                        // both fall by the night's charges
    }
  }
  // The mortgage is higher than the savings all along, and its top is near the axis's top.
  Node& savings = plot.named("line_savings");
  Node& mortgage = plot.named("line_mortgage");
  for (std::size_t i = 0; i < 30; ++i) EXPECT_GT(mortgage.points()[i].y, savings.points()[i].y);
  EXPECT_EQ(labels("txt_tick_x"), (std::vector<std::string>{"5", "10", "15", "20", "25", "30"}));
  EXPECT_EQ(labels("txt_tick_y"), (std::vector<std::string>{"0", "10万", "20万", "30万"}));
  EXPECT_GT(mortgage.points().front().y, size.y * 0.95f);
  EXPECT_EQ(game.text("ui_history/txt_latest"), "第30天结束时：存款8万2600元，房贷28万5500元");
  EXPECT_FALSE(game.shown("ui_history/txt_empty"));
  game.press("ui_history/btn_close");
  EXPECT_FALSE(game.shown("ui_history"));
  EXPECT_TRUE(game.shown("ui_set"));  // back on the settings it was opened from
  game.press("ui_set/btn_history");   // opened again, the chart is drawn anew, not twice
  EXPECT_EQ(labels("txt_tick_x").size(), 6u);
  EXPECT_EQ(plot.named("line_savings").points().size(), 30u);
}

// A store whose night transaction is cut as a kill would cut it: SQLite rolls it back.
class CutNight : public SqlitePrefStore {
 public:
  CutNight(const std::string& file, bool& cut) : SqlitePrefStore(file), cut_(cut) {}

 protected:
  void store(const StoreBatch& batch) override {
    for (const auto& [key, value] : batch.values) {
      if (key == "game_day_num" && cut_) throw PrefError("save file " + file() + " cannot be written: cut");
    }
    SqlitePrefStore::store(batch);
  }

 private:
  bool& cut_;
};

// The night's day and its row are one transaction: a cut one leaves neither, a stored one
// both, and a restart shows the game the same.
TEST_F(History, TheNightsRowIsStoredWithItsDayOrNotAtAll) {
  for (bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut" : "stored");
    bool cutting = false;
    PlaythroughOptions o;
    o.openSave = [&cutting](const std::string& file) { return std::make_unique<CutNight>(file, cutting); };
    Playthrough& game = startWith({{"first_game", 1}, {"total_money", 5000}, {"total_loan_num", 9000}}, o);
    cutting = cut;
    game.press("btn_main0");
    game.press("ui_sleep/btn_sleep1");
    ASSERT_TRUE(game.shown("ui_result"));
    SqlitePrefStore disk(game.saveFile());
    EXPECT_EQ(disk.get("game_day_num", 0), cut ? 0 : 1);
    const std::vector<HistoryRow> rows = cut ? std::vector<HistoryRow>{} : std::vector<HistoryRow>{{1, 5000, 9000}};
    EXPECT_EQ(disk.history(), rows);
    game.restart();  // a kill: what was cut is gone with the game
    cutting = false;
    EXPECT_EQ(game.app().state.game_day_num, cut ? 0 : 1);
    EXPECT_EQ(game.app().history(), disk.history());
    EXPECT_EQ(game.shown("ui_result"), !cut);  // a stored night reopens; a cut one never began
    if (!cut) {
      EXPECT_EQ(game.log.errors.size(), 0u);
    }
  }
  expectedErrors = 2;  // the cut step, and its retry as the game was stopped
}

// A save from before the record: it opens, the chart says there is nothing yet, and the
// record starts with the day the game is on.
TEST_F(History, AnOldSaveWithoutTheRecordOpensAndStartsItThatDay) {
  Playthrough& game = bootPlaying({{"game_day_num", 41}, {"total_money", 7000}, {"total_loan_num", 120000}});
  game.shutdown();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(game.saveFile().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "DROP TABLE history", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  game.restart();
  ASSERT_TRUE(game.loaded());
  openHistory();
  EXPECT_TRUE(game.shown("ui_history/txt_empty"));
  EXPECT_FALSE(game.node("ui_history").named("line_savings").activeInHierarchy());
  EXPECT_TRUE(labels("txt_tick_x").empty());
  game.press("ui_history/btn_close");
  game.press("ui_set/btn_set0");
  sleepNight();
  EXPECT_EQ(onDisk(), (std::vector<HistoryRow>{{42, 7000, 120000}}));
  openHistory();
  EXPECT_FALSE(game.shown("ui_history/txt_empty"));
  EXPECT_EQ(labels("txt_tick_x"), (std::vector<std::string>{"42"}));
  EXPECT_EQ(game.text("ui_history/txt_latest"), "第42天结束时：存款7000元，房贷12万元");
}

// A lost game's new start begins its own record.
TEST_F(History, ANewGameStartsTheRecordAnew) {
  Playthrough& game = bootPlaying({{"total_money", 800}, {"total_loan_num", 300000}, {"task_index", 14}});
  sleepNight();  // 800 - 600 left
  game.press("btn_main0");
  game.press("ui_sleep/btn_sleep1");
  game.press("ui_result/btn_result");  // the mortgage empties the savings: the game is lost
  ASSERT_TRUE(game.shown("ui_end/img_end"));
  EXPECT_EQ(onDisk().size(), 2u);
  game.press("ui_end/img_end");
  game.press("ui_end/btn_close");
  ASSERT_TRUE(game.shown("ui_cg"));
  EXPECT_TRUE(onDisk().empty());
  EXPECT_TRUE(game.app().history().empty());
}

}  // namespace
}  // namespace dl

namespace dl {
namespace {

TEST(HistoryAxes, StepsAreRoundAndAmountsReadAsTheGameWritesThem) {
  const std::pair<std::int64_t, std::int64_t> steps[] = {{0, 1},
                                                         {1, 1},
                                                         {6, 1},
                                                         {7, 2},
                                                         {29, 5},
                                                         {30, 5},
                                                         {31, 10},
                                                         {299, 50},
                                                         {301, 100},
                                                         {300500, 100000},
                                                         {2147483647, 500000000}};
  for (auto [span, step] : steps) EXPECT_EQ(niceStep(span, 6), step) << span;
  const std::pair<std::int64_t, const char*> money[] = {{0, "0"},         {5000, "5000"},     {10000, "1万"},
                                                        {15000, "1.5万"}, {1200000, "120万"}, {-20000, "-2万"}};
  for (auto [yuan, text] : money) EXPECT_EQ(axisMoney(yuan), text) << yuan;
}

}  // namespace
}  // namespace dl
