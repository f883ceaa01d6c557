// 导出存档 and 导入存档 in the settings: the exported file holds the game as it stands, an import
// shows the file's day and savings and replaces the game only on yes; a file that is not a
// sound save of this game is refused, saying why.
#include <filesystem>

#include "harness.hpp"
#include "platform/portable_save.hpp"
#include "platform/save_move.hpp"

namespace dl {
namespace {

using test::GameFixture;

// Adds one helper to the shared game fixture: a game far enough along that its day, savings and
// record differ from those of a fresh start.
struct SaveTransferPanel : GameFixture {
  // Starts past the story with 23456 and sleeps twice, leaving the game on day 2 with two entries
  // in its history. The returned reference is to the game that startWith made.
  Playthrough& playedTwoNights() {
    Playthrough& game = startWith({{"first_game", 1}, {"total_money", 23456}});
    for (int night = 0; night < 2; ++night) {
      game.press("btn_main0");
      game.press("ui_sleep/btn_sleep1");
      // The result button is pressed only once it shows, so time is stepped in blocks of 120. The
      // guard ends the wait after 40 blocks, so a panel that never closes cannot hang the test.
      for (int guard = 0; guard < 40 && game.shown("ui_result"); ++guard) {
        game.fixedSteps(120);
        if (game.shown("ui_result/btn_result")) game.press("ui_result/btn_result");
      }
    }
    return game;
  }
};

TEST_F(SaveTransferPanel, TheExportedFileIsTheGameAsItStandsWithItsRecord) {
  Playthrough& game = playedTwoNights();
  game.press("btn_main3");
  game.press("ui_set/btn_export");
  ASSERT_EQ(game.transfer.delivered.size(), 1u);
  EXPECT_EQ(game.transfer.delivered[0].first, "大朗的日子-第2天.dalang");
  // The delivered text is parsed back, so the checks below rest on what the file really holds.
  const PortableSave file = readSaveFile(game.transfer.delivered[0].second);
  EXPECT_EQ(file.day(), 2);
  EXPECT_EQ(file.savings(), game.app().state.total_money);
  EXPECT_EQ(file.values.at("total_loan_num"), game.app().state.total_loan_num);
  ASSERT_EQ(file.history.size(), 2u);
  EXPECT_EQ(file.history[1].day, 2);
  // Comparing the whole maps catches a key that is missing from the file as well as one too many.
  EXPECT_EQ(game.prefs->all(), file.values);
}

TEST_F(SaveTransferPanel, AnImportShowsItsDayAndSavingsAndReplacesOnlyOnYes) {
  PortableSave other;
  other.values = {{"first_game", 1}, {"game_day_num", 9}, {"total_money", 123456}};
  const std::string file = writeSaveFile(other);
  Playthrough& game = startWith({{"first_game", 1}});
  game.press("btn_main3");
  game.press("ui_set/btn_import");
  // The button only asks for a file to be picked; the test then hands over the text itself through
  // offerImport.
  EXPECT_EQ(game.transfer.picks, 1);
  // The same save is offered first as the code made by saveCode and later as the plain file text,
  // so both forms have to be accepted.
  game.app().offerImport(saveCode(file));
  EXPECT_FALSE(game.shown("ui_set"));
  ASSERT_TRUE(game.shown("ui_confirm"));
  EXPECT_EQ(game.text("ui_confirm/txt_info"),
            "导入的存档：第9天，存款12万3456元。\n用它替换现在的游戏吗？现在的游戏会先备份。");
  game.press("ui_confirm/btn_no");
  EXPECT_TRUE(game.transfer.replaced.empty());
  game.app().offerImport(file);
  game.press("ui_confirm/btn_yes");
  ASSERT_EQ(game.transfer.replaced.size(), 1u);
  EXPECT_EQ(readSaveFile(game.transfer.replaced[0]).values, other.values);
}

TEST_F(SaveTransferPanel, AFileThatIsNotASoundSaveIsRefusedAndNothingIsAsked) {
  Playthrough& game = startWith({{"first_game", 1}});
  std::string cut = writeSaveFile(PortableSave{{{"first_game", 1}, {"game_day_num", 3}}, {}});
  // Four bytes off the end leave a text that begins like a real save but is incomplete.
  cut.resize(cut.size() - 4);
  for (const std::string& text : {std::string("随便一段话"), cut}) {
    game.app().offerImport(text);
    EXPECT_FALSE(game.shown("ui_confirm")) << text;
    // rfind from position 0 tests for a prefix: the message must begin this way, while the reason
    // after it may differ between the two texts.
    EXPECT_EQ(game.text("ui_ts_info/txt_info").rfind("导入失败：", 0), 0u) << game.text("ui_ts_info/txt_info");
    game.press("ui_ts_info/btn_ts0");
  }
  EXPECT_TRUE(game.transfer.replaced.empty());
}

}  // namespace
}  // namespace dl

namespace dl {
namespace {

// The window: a file dropped on it is asked about; yes replaces the save between steps, keeps
// the old one beside it, and the game starts over the new one.
TEST(WindowImport, ADroppedSaveIsAskedAboutThenTheGameStartsOverItWithTheOldOneKept) {
  const std::string dir = test::freshTempDir("window-import");
  FolderTransfer transfer(dir);
  PlaythroughOptions o;
  o.dataDir = DALANG_TEST_DATA;
  o.saveDir = dir;
  o.transfer = &transfer;
  // Booting waits until the two keys are set, so the game starts past the story with 55.
  o.boot = false;
  {
    Playthrough game(o);
    // The handler holds a reference to the game, so it is valid only inside this block, while
    // transfer itself outlives it.
    transfer.onReplace = [&game](const std::string& file) { game.replaceSave(file); };
    game.setPref("first_game", 1);
    game.setPref("total_money", 55);
    game.boot();
    game.press("btn_main3");
    game.press("ui_set/btn_import");
    EXPECT_NE(game.text("ui_ts_info/txt_info").find("拖进游戏窗口"), std::string::npos);
    game.press("ui_ts_info/btn_ts0");
    PortableSave other;
    other.values = {{"first_game", 1}, {"game_day_num", 9}, {"total_money", 123456}};
    other.history = {{9, 123456, 250000}};
    game.importText("not a save");
    EXPECT_FALSE(game.shown("ui_confirm"));
    game.press("ui_ts_info/btn_ts0");
    game.importText(writeSaveFile(other));
    ASSERT_TRUE(game.shown("ui_confirm"));
    game.press("ui_confirm/btn_yes");
    EXPECT_TRUE(game.app().loaded());
    EXPECT_EQ(game.app().state.total_money, 123456);
    EXPECT_EQ(game.app().state.game_day_num, 9);
    EXPECT_EQ(game.prefs->history(), other.history);
  }
  // The game is closed by now. Reading 55 rather than the default 0 shows that the old save's
  // values were kept.
  EXPECT_EQ(SqlitePrefStore(dir + "/save.db.replaced").get("total_money", 0), 55);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace dl
