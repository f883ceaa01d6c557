// Early repayment, the free-money prompt and the power-limit offer, driven through the layout.
#include "harness.hpp"

namespace dl {
namespace {

using test::GameFixture;

struct Prompts : GameFixture {
  // The task index decides what follows a payoff: 14, with all tasks done, leads on to the won
  // ending, while 3 leads back to the day.
  Playthrough& boot(std::int32_t money, std::int32_t loan, std::int32_t task = 0) {
    return startWith({{"first_game", 1}, {"total_money", money}, {"total_loan_num", loan}, {"task_index", task}});
  }
  // The video flow with no host: the advert is loaded, shown and watched to its end.
  void watchVideo(Playthrough& game, const std::string& button) {
    game.ads.reportLoaded();
    game.press(button);
    ASSERT_FALSE(game.ads.shows.empty());
    game.ads.reportShowEnd(AdCompletion::Completed);
  }
};

TEST_F(Prompts, RepayingTheWholeMortgageWalksThreeMessagesAndItsSceneThenWinsWhenTasksAreDone) {
  Playthrough& game = boot(150000, 150000, 14);
  game.press("btn_repay");
  EXPECT_EQ(game.text("ui_repay/ui_info0/txt_info"), "你的房贷还剩15万元没还清，你要提前还贷吗?");
  EXPECT_EQ(game.text("ui_repay/btn_no/txt"), "先不还了...");
  EXPECT_EQ(game.text("ui_repay/btn_ok/txt"), "还！老子有钱！");
  game.press("ui_repay/btn_ok");
  EXPECT_EQ(game.app().state.total_money, 0);
  EXPECT_EQ(game.pref("total_loan_num"), 0);
  EXPECT_FALSE(game.shown("btn_repay"));
  EXPECT_EQ(game.text("ui_repay/ui_info1/txt_info"), "你好！确定收到了您的房贷还款！");
  // One button serves all three messages: two presses change the text in ui_info1, the third
  // closes the panel and opens the scene.
  game.press("ui_repay/btn_repay_ok10");
  EXPECT_EQ(game.text("ui_repay/ui_info1/txt_info"), "恭喜！您终于还清房贷了！从此再也不用每天睡觉前发愁还贷问题了！");
  game.press("ui_repay/btn_repay_ok10");
  EXPECT_EQ(game.text("ui_repay/ui_info1/txt_info"), "整个新世界敞开在你面前，去吧！追求您的人生巅峰！");
  game.press("ui_repay/btn_repay_ok10");
  EXPECT_FALSE(game.shown("ui_repay"));
  // The payoff's own scene comes first; leaving it opens the won ending.
  EXPECT_TRUE(game.shown("ui_payoff/img_payoff"));
  EXPECT_EQ(game.text("ui_payoff/img_payoff/txt"), "房贷还清了！\n这个家，终于真正属于我们了。");
  EXPECT_EQ(game.feedback.lastAction, "ui_payoff.show");
  EXPECT_FALSE(game.shown("ui_end"));
  game.press("ui_payoff/btn_ok");
  EXPECT_FALSE(game.shown("ui_payoff"));
  EXPECT_TRUE(game.shown("ui_end/img_win"));
}

// The scene's clip plays before its button shows, over the whole screen, from either payoff;
// the button waits for the clip's last step.
TEST_F(Prompts, ThePayoffSceneShowsItsButtonOnlyAfterItsClip) {
  Playthrough& game = boot(150000, 150000, 3);
  game.press("btn_repay");
  game.press("ui_repay/btn_ok");
  game.press("ui_repay/btn_repay_ok10");
  game.press("ui_repay/btn_repay_ok10");
  // The extra argument leaves the clip running after the press. A plain press lets it play out,
  // which is why the other tests can press the scene's button straight away.
  game.press("ui_repay/btn_repay_ok10", true);
  const FeedbackPlayer::Clip* clip = game.feedback.clipFor("ui_payoff.show");
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(game.shown("ui_payoff"));
  EXPECT_FALSE(game.shown("ui_payoff/btn_ok"));
  EXPECT_TRUE(game.node("ui_payoff/fx_stage/fx_payoff").activeInHierarchy());
  // One step short of the end the button must still be hidden; two more steps go one past the
  // clip's length, so a 60-step clip is checked at 59 and at 61.
  game.fixedSteps(clip->steps - 1);
  EXPECT_FALSE(game.shown("ui_payoff/btn_ok"));
  game.fixedSteps(2);
  EXPECT_TRUE(game.shown("ui_payoff/btn_ok"));
  // refusal gives the reason a press would not be taken, and an empty string when it would.
  EXPECT_NE(game.refusal("btn_main2"), "") << "the scene covers the day";
  game.press("ui_payoff/btn_ok");
  EXPECT_EQ(game.refusal("btn_main2"), "");
}

TEST_F(Prompts, RepaymentRefusedWhenShortAndClosedWithoutEndingMidStory) {
  // The savings are one short of the debt, the closest case that must be refused; equal amounts,
  // as in the second game below, are accepted.
  Playthrough& game = boot(1000, 1001);
  game.press("btn_repay");
  game.press("ui_repay/btn_ok");
  EXPECT_FALSE(game.shown("ui_repay"));
  EXPECT_EQ(game.text("ui_ts_info/txt_info"), "银行对话框弹出:\n“你的钱不够啊，用什么还?”");
  EXPECT_EQ(game.app().state.total_money, 1000);
  game.press("ui_ts_info/btn_ts0");
  game.press("btn_repay");
  game.press("ui_repay/btn_no");
  EXPECT_FALSE(game.shown("ui_repay"));

  Playthrough& later = boot(5000, 5000, 3);
  later.press("btn_repay");
  later.press("ui_repay/btn_ok");
  for (int i = 0; i < 3; ++i) later.press("ui_repay/btn_repay_ok10");
  EXPECT_FALSE(later.shown("ui_repay"));
  EXPECT_TRUE(later.shown("ui_payoff"));
  later.press("ui_payoff/btn_ok");
  EXPECT_FALSE(later.shown("ui_payoff"));
  EXPECT_FALSE(later.shown("ui_end"));
}

TEST_F(Prompts, TheFreeMoneyOfferFollowsTheSavingsBand) {
  // Both sides of each limit are tried: 49999 still gets the lowest offer and 50000 the next,
  // 199999 stays there and 200000 gets the highest.
  const std::pair<std::int32_t, const char*> bands[] = {
      {0, "存款+5000"}, {49999, "存款+5000"}, {50000, "存款+1万"}, {199999, "存款+1万"}, {200000, "存款+2万"}};
  for (auto& [money, label] : bands) {
    Playthrough& game = boot(money, 1000);
    game.app().makeMoney_no();
    EXPECT_EQ(game.text("ui_ts_money/btn_video/txt"), label) << money;
    EXPECT_EQ(game.text("ui_ts_money/txt_count"), "今日:10/10") << money;
    EXPECT_FALSE(game.shown("ui_ts_money/btn_ok"));
    EXPECT_TRUE(game.shown("ui_ts_money/btn_close"));
  }
}

TEST_F(Prompts, TenVideosADayThenTheButtonIsDisabledWhileThePromptStays) {
  Playthrough& game = boot(100, 1000);
  game.app().makeMoney_no();
  // The advert is reported loaded once, before the loop, and all ten presses go through on that.
  game.ads.reportLoaded();
  for (int i = 1; i <= 10; ++i) {
    game.press("ui_ts_money/btn_video");
    EXPECT_FALSE(game.sound.isPlaying("as_game"));
    game.ads.reportShowEnd(AdCompletion::Completed);
    EXPECT_TRUE(game.sound.isPlaying("as_game"));
    EXPECT_EQ(game.text("ui_ts_money/txt_count"), "今日:" + std::to_string(10 - i) + "/10");
    EXPECT_EQ(game.text("ui_ts_info/txt_info"), "存款+5000");
    game.press("ui_ts_info/btn_ts0");
  }
  // The reward stays at 5000 throughout because the savings before the tenth video are 100 + 9 *
  // 5000 = 45100, still below the 50000 where the next band begins.
  EXPECT_EQ(game.app().state.total_money, 100 + 10 * 5000);
  EXPECT_TRUE(game.shown("ui_ts_money"));
  EXPECT_THROW(game.press("ui_ts_money/btn_video"), ScenarioError);
  // The saved count goes up with each video watched, while the label shows what is left: 10 saved
  // reads as 0/10.
  EXPECT_EQ(game.pref("free_gold_count"), 10);
  // The new date is set before the restart, and the full ten are then on offer although the save
  // held 10 used.
  game.calendar.date = {6, 16};
  game.restart();
  game.app().makeMoney_no();
  EXPECT_EQ(game.text("ui_ts_money/txt_count"), "今日:10/10");
}

TEST_F(Prompts, WithVideosSwitchedOffTheMoneyPromptOnlyOffersOk) {
  Playthrough& game = boot(100, 1000);
  // The prompt follows this switch when it opens: with it off, the OK button takes the place of
  // the video button and its count.
  game.app().state.bmob_onoff = 0;
  game.app().makeMoney_no();
  EXPECT_TRUE(game.shown("ui_ts_money/btn_ok"));
  EXPECT_FALSE(game.shown("ui_ts_money/btn_video"));
  EXPECT_FALSE(game.shown("ui_ts_money/txt_count"));
  game.press("ui_ts_money/btn_ok");
  EXPECT_FALSE(game.shown("ui_ts_money"));
}

TEST_F(Prompts, ThePowerPromptOffersVideosByTheLevelsChance) {
  for (int chance : {0, 100}) {
    test::DataCopy data;
    // Column 4 of the row for level 0 holds the chance in percent. It is written before the start
    // because the game gets its tables from this directory.
    data.setCell("power_data.csv", 4, 0, std::to_string(chance));
    PlaythroughOptions o;
    o.dataDir = data.dir();
    Playthrough& game = startWith({{"first_game", 1}}, o);
    // The outer draws settle the comparison: a chance of 0 must refuse even a draw of 0, and a
    // chance of 100 must accept 99, so an offer needs a draw below the chance.
    for (int draw : {0, 50, 99}) {
      game.app().makePower_no();
      game.random.push({draw});
      game.press("ui_ts_power/btn_power_no0");
      EXPECT_FALSE(game.shown("ui_ts_power"));
      EXPECT_EQ(game.shown("ui_power_video"), chance == 100) << chance << " " << draw;
      // An offer left open by this round would make the next round's check pass or fail on old
      // state.
      game.app().widget("ui_power_video").setActive(false);
    }
  }
}

TEST_F(Prompts, ALevelUpAtFullPowerRaisesOnlyTheMaximum) {
  Playthrough& game = boot(100, 1000);
  App& app = game.app();
  const int need = app.power_data().cellInt(2, 0);
  const int up = app.power_data().cellInt(3, 0);
  const int max0 = app.power_data().cellInt(1, 0);
  const int max1 = app.power_data().cellInt(1, 1);
  ASSERT_GT(need, 0);
  app.makePower_video();
  EXPECT_EQ(game.text("ui_power_video/btn_video/txt_num"), "x" + std::to_string(need));
  EXPECT_EQ(game.text("ui_power_video/btn_video/txt_up"), "体力上限+" + std::to_string(up));
  game.ads.reportLoaded();
  // This covers all but the last video. With a need of 3 the label goes from x3 to x2 and x1 while
  // the saved count rises to 1 and 2; the third video, below, raises the level and sets the count
  // back to 0.
  for (int i = 1; i < need; ++i) {
    game.press("ui_power_video/btn_video");
    game.ads.reportShowEnd(AdCompletion::Completed);
    EXPECT_EQ(game.text("ui_power_video/btn_video/txt_num"), "x" + std::to_string(need - i));
    EXPECT_EQ(game.pref("power_video_num"), i);
  }
  game.press("ui_power_video/btn_video");
  game.ads.reportShowEnd(AdCompletion::Completed);
  EXPECT_FALSE(game.shown("ui_power_video"));
  EXPECT_EQ(app.state.power_level, 1);
  EXPECT_EQ(app.state.power_num, max0);
  // The label joins the current power and the maximum with a dot, so only the second number has
  // moved to the new level's value.
  EXPECT_EQ(game.text("txt_power"), std::to_string(max0) + "." + std::to_string(max1));
  EXPECT_EQ(game.text("ui_ts_info/txt_info"), "你欧皇附体，体力上限增加了" + std::to_string(up) + "。");
  EXPECT_EQ(game.pref("power_video_num"), 0);
}

}  // namespace
}  // namespace dl
