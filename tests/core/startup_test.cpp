// Start-up: a new save, the opening story, the main screen after it, and what the top bar says.
#include "harness.hpp"

namespace dl {
namespace {

using test::GameFixture;

struct StartUp : GameFixture {};

TEST_F(StartUp, AnEmptySaveStartsANewGameWithTheOpeningStory) {
  Playthrough& game = start();
  App& app = game.app();
  EXPECT_EQ(app.state.total_money, 10000);
  // The loan and the power are compared with the game's own tables, so a change of balance there
  // does not break this test.
  EXPECT_EQ(app.state.total_loan_num, app.general(gen::start_mortgage));
  EXPECT_EQ(app.state.power_num, app.power_data().cellInt(1, 0));
  EXPECT_EQ(app.state.is_sound, 1);
  EXPECT_EQ(app.state.is_music, 1);
  EXPECT_EQ(app.state.task_index, 0);
  EXPECT_TRUE(game.shown("ui_cg"));
  EXPECT_FALSE(game.shown("ui_load"));
  EXPECT_TRUE(game.sound.isPlaying("as_opening"));
  EXPECT_FALSE(game.sound.isPlaying("as_game"));
  // 10000 is exactly one 万, and the empty remainder is left out of the text.
  EXPECT_EQ(game.text("txt_money"), "存款: 1万元");
  EXPECT_EQ(game.text("txt_power"), std::to_string(app.state.power_num) + "." + std::to_string(app.state.power_num));
  auto length1 =
      std::find(game.log.lines.begin(), game.log.lines.end(), "length1 = " + std::to_string(app.tables[0].lineCount()));
  // Both checks must stop the test before the line after length1 is read, since either iterator
  // could be the end of the log.
  ASSERT_NE(length1, game.log.lines.end());
  ASSERT_NE(length1 + 1, game.log.lines.end());
  EXPECT_EQ(*(length1 + 1), "length2 = " + std::to_string(app.tables[0].columnCount()));
}

TEST_F(StartUp, TheStoryRunsElevenScreensThenTheMainScreenStaysAfterARestart) {
  Playthrough& game = start();
  // The four characters take three bytes each in UTF-8, which makes the 12 bytes compared.
  EXPECT_EQ(game.text("ui_cg/img_talk0/txt_info").substr(0, 12), "你叫大朗");
  // Ten presses lead from screen 0 to screen 10. The story counts as unwatched before each of
  // them, and only the eleventh press, below, sets first_game to 1.
  for (int i = 0; i < 10; ++i) {
    EXPECT_NE(game.pref("first_game", 0), 1);
    game.press("ui_cg/btn_press");
  }
  EXPECT_TRUE(game.shown("ui_cg"));
  EXPECT_EQ(game.text("ui_cg/img_talk0/txt_info"), "看了下仅剩的10000元存款，你得想尽办法过活，要不然全家喝西北风...");
  game.press("ui_cg/btn_press");
  EXPECT_FALSE(game.shown("ui_cg"));
  EXPECT_EQ(game.pref("first_game"), 1);
  EXPECT_TRUE(game.sound.isPlaying("as_game"));
  game.restart();
  EXPECT_FALSE(game.shown("ui_cg"));
  EXPECT_TRUE(game.sound.isPlaying("as_game"));
  EXPECT_FALSE(game.sound.isPlaying("as_opening"));
}

TEST_F(StartUp, TheStoryScreensUseTheirThreeLayoutsAndSwitchTheMusicAtScreenFive) {
  Playthrough& game = start();
  // What one story screen should show. A null hero marks a screen without heads, for which the
  // sprite and position checks are skipped.
  struct Screen {
    int index;
    bool bg, head0, head1, talk0, talk1;
    float headX;
    const char* hero;
  };
  // The rows must be in rising order of index, because the story is only ever pressed forward.
  const Screen screens[] = {
      {0, true, true, false, true, false, 0, "role_man1"},   {1, true, true, true, false, true, -155, "role_man1"},
      {4, true, true, true, false, true, -155, "role_man2"}, {5, true, true, false, true, false, 0, "role_man0"},
      {7, false, false, false, true, false, 0, nullptr},     {10, false, false, false, true, false, 0, nullptr},
  };
  int at = 0;
  for (const Screen& s : screens) {
    // Presses through the screens between two rows: from row 1 to row 4, for example, it presses
    // three times.
    while (at < s.index) {
      game.press("ui_cg/btn_press");
      ++at;
    }
    EXPECT_EQ(game.shown("ui_cg/img_bg"), s.bg) << s.index;
    EXPECT_EQ(game.shown("ui_cg/img_head0"), s.head0) << s.index;
    EXPECT_EQ(game.shown("ui_cg/img_head1"), s.head1) << s.index;
    EXPECT_EQ(game.shown("ui_cg/img_talk0"), s.talk0) << s.index;
    EXPECT_EQ(game.shown("ui_cg/img_talk1"), s.talk1) << s.index;
    if (s.hero) {
      EXPECT_EQ(game.node("ui_cg/img_head0").sprite(), s.hero) << s.index;
      EXPECT_EQ(game.node("ui_cg/img_head0").position().x, s.headX) << s.index;
      EXPECT_EQ(game.node("ui_cg/img_head0").position().y, -84) << s.index;
    }
    if (s.index == 1) {
      EXPECT_EQ(game.text("ui_cg/img_talk1/txt_name"), "老板:");
      EXPECT_EQ(game.text("ui_cg/img_talk1/txt_info"), "大朗，你的工作完成的不错啊！");
      EXPECT_EQ(game.node("ui_cg/img_talk1/img").sprite(), "lan_boss");
    }
    // Exactly one of the two tracks plays on each screen checked: the opening up to screen 4, the
    // game music from screen 5.
    EXPECT_EQ(game.sound.isPlaying("as_game"), s.index >= 5) << s.index;
    EXPECT_EQ(game.sound.isPlaying("as_opening"), s.index < 5) << s.index;
  }
}

TEST_F(StartUp, WithMusicOffNeitherTrackPlays) {
  // first_game is not set, so the story runs and passes both points where a track would otherwise
  // start.
  Playthrough& game = startWith({{"is_music", 0}});
  EXPECT_TRUE(game.shown("ui_cg"));
  for (int i = 0; i < 11; ++i) game.press("ui_cg/btn_press");
  game.restart();
  EXPECT_FALSE(game.sound.isPlaying("as_opening"));
  EXPECT_FALSE(game.sound.isPlaying("as_game"));
  // isPlaying tells only about this moment; the list of played sounds would also show a track that
  // was started and stopped again.
  for (const std::string& s : game.sound.played) EXPECT_TRUE(s != "as_game" && s != "as_opening") << s;
}

TEST_F(StartUp, TopBarTextsFollowTheSavedState) {
  // One saved state and the texts it should give. The button for repaying goes with the loan: it
  // is hidden once nothing is owed.
  struct Case {
    std::int32_t money, loan, power;
    const char* moneyText;
    const char* loanText;
    bool repayShown;
  };
  // Amounts split at 10000: 12345 gives 1万2345, and 10050 gives 1万50 with no zeros filled in. 9999
  // stays a plain number, and zero reads 0元 as savings but as paid off for the loan.
  const Case cases[] = {
      {12345, 0, 85, "存款: 1万2345元", "房贷: 已还清", false},
      {0, 150000, 0, "存款: 0元", "房贷: 15万元", true},
      {10050, 9999, 100, "存款: 1万50元", "房贷: 9999元", true},
  };
  for (const Case& c : cases) {
    Playthrough& game =
        startWith({{"first_game", 1}, {"total_money", c.money}, {"total_loan_num", c.loan}, {"power_num", c.power}});
    EXPECT_EQ(game.text("txt_money"), c.moneyText);
    EXPECT_EQ(game.text("txt_dai_kuan"), c.loanText);
    EXPECT_EQ(game.shown("btn_repay"), c.repayShown);
    // The maximum is asked of the running game, as the table of cases fixes only the current
    // power.
    const int max = game.app().maxPower();
    EXPECT_EQ(game.text("txt_power"), std::to_string(c.power) + "." + std::to_string(max));
    // Both numbers are cast before dividing, as integer division would drop the fraction and give
    // 0 for any power below the maximum.
    EXPECT_FLOAT_EQ(game.node("img_power").fillAmount(), static_cast<float>(c.power) / static_cast<float>(max));
  }
}

TEST_F(StartUp, OnlyTheMainScreenShowsAfterStartOfAWatchedGame) {
  Playthrough& game = startWith({{"first_game", 1}});
  // Only direct children of the root are looked at, and the prefix picks out the panels. A new
  // panel named this way is covered without a change here.
  for (auto& c : game.app().root().children()) {
    if (c->name().rfind("ui_", 0) == 0) {
      EXPECT_FALSE(c->active()) << c->name();
    }
  }
  EXPECT_TRUE(game.shown("img_task"));
  EXPECT_TRUE(game.shown("btn_main3"));
}

}  // namespace
}  // namespace dl
