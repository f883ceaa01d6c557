// Short videos and live selling, played through the layout: outcomes, running levels, fans and commission.
#include "activities/computer/UI_Video.hpp"
#include "core/BtnWork.hpp"
#include "harness.hpp"

namespace dl {
namespace {

using test::GameFixture;
using test::Prefs;

// Red marks a loss, a shortage or a power cost, black a need for fans not yet met, and blue a
// gain.
constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlack{0, 0, 0, 255};
constexpr Color kBlue{0, 155, 255, 255};

// Full texts, compared character by character, so a changed word or punctuation mark in the game
// has to be changed here too.
const char* const kFine = "刚才的视频效果不错！大家评论“不错，up主加油！”“期待更新！”“好棒呀！”...";
const char* const kHit = "你的视频效果爆炸！大家评论“我靠简直震撼我妈！”“太好看了！今晚睡不着了！”...";
const char* const kPoor = "刚才的视频效果很差！大家评论“我把裤子脱了就给我看这个?”“神马玩意！”“没意思！”...";
const char* const kRemoved = "你的视频因触犯了相关法律法规被删除了！没有得到任何流量奖励费用...";
const char* const kBanned = "因为你的视频太恶俗！违反相关法律法规！平台封了你的号！你的粉丝数全部清零...";

// The shipped cooking video (entry 0): 10 power; good 0–62, bad 63–91, removed 92–98, banned 99.
constexpr int kGoodDraw = 0;
// Each draw lies well inside its band or, for the ban, is the band's one value. A change to the
// shipped chances can move a band off its draw.
constexpr int kBadDraw = 70;
constexpr int kRemovedDraw = 95;
constexpr int kBannedDraw = 99;

struct Videos : GameFixture {
  // The common start is 1000 in savings and 100 power, which the expected sums in the tests build
  // on. A test's own values follow these and win: a power_num of 19 passed in leaves the player
  // with 19, not 100. The cell edits change single table values for that game alone.
  Playthrough& boot(const Prefs& prefs = {}, const std::vector<test::CellEdit>& cells = {}) {
    Prefs all = {{"total_money", 1000}, {"power_num", 100}};
    all.insert(all.end(), prefs.begin(), prefs.end());
    return bootPlaying(all, cells);
  }
  Playthrough& openVideos(const Prefs& prefs = {}, const std::vector<test::CellEdit>& cells = {}) {
    Playthrough& g = boot(prefs, cells);
    openFromMenu("ui_computer/btn_press4");
    return g;
  }
  // Live selling uses the same ui_video panel as the short videos and differs in the menu entry
  // pressed, so item() and expectLevels() serve both modes.
  Playthrough& openLive(const Prefs& prefs = {}, const std::vector<test::CellEdit>& cells = {}) {
    Playthrough& g = boot(prefs, cells);
    openFromMenu("ui_computer/btn_press5");
    return g;
  }
  static std::string item(int i) { return "ui_video/ui_content/#" + std::to_string(i); }
  static std::int32_t money(Playthrough& g) { return g.app().state.total_money; }
  static std::int32_t power(Playthrough& g) { return g.app().state.power_num; }
  static std::int32_t fans(Playthrough& g) { return g.app().state.total_video_fans; }
  // Every level as the save holds it, next to the state.
  static void expectLevels(Playthrough& g, std::int32_t f, std::int32_t views, std::int32_t reward,
                           const std::string& at) {
    EXPECT_EQ(g.app().state.total_video_fans, f) << at;
    EXPECT_EQ(g.pref("total_video_fans", -1), f) << at;
    EXPECT_EQ(g.app().state.total_video_views, views) << at;
    EXPECT_EQ(g.pref("total_video_views", -1), views) << at;
    EXPECT_EQ(g.app().state.total_video_reward, reward) << at;
    EXPECT_EQ(g.pref("total_video_reward", -1), reward) << at;
    EXPECT_EQ(g.text("ui_video/img_frame/txt_info"), "当前粉丝: " + std::to_string(f)) << at;
  }
  // Fails the test when the scripted random source has noted a problem, even if the expectations
  // in the body passed. It must run before the base TearDown, while the game can still be read,
  // and it allows for a game that was never created.
  void TearDown() override {
    if (game && !game->random.problems.empty()) ADD_FAILURE() << game->random.problems.front();
    GameFixture::TearDown();
  }
};

// --- the lists

TEST_F(Videos, TheShortVideoListShowsEachVideoWithItsPowerInRed) {
  Playthrough& g = openVideos({{"total_video_fans", 1234}});
  EXPECT_EQ(g.text("ui_video/txt_name"), "短视频");
  EXPECT_EQ(g.text("ui_video/img_frame/txt_info"), "当前粉丝: 1234");
  EXPECT_FALSE(g.shown("ui_video/bn_back"));
  EXPECT_TRUE(g.shown("ui_video/bn_close"));
  EXPECT_EQ(g.node("ui_video/ui_content").size().y, 490);
  const char* const titles[] = {"拍家常菜视频", "拍搞笑段子", "拍极限挑战"};
  const char* const costs[] = {"（体力-10）", "（体力-15）", "（体力-20）"};
  auto items = test::shownItems(g, "ui_video/ui_content");
  // The loop below reads three items by index, so a wrong count has to end the test here.
  ASSERT_EQ(items.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i].txt0, titles[i]);
    EXPECT_EQ(items[i].txt1, costs[i]);
    EXPECT_EQ(items[i].color1, kRed);
    EXPECT_EQ(items[i].kind, WORK_VIDEO);
    EXPECT_EQ(items[i].index, i);
    // The first row sits at -80 and each further one 160 lower: -80, -240, -400.
    EXPECT_EQ(items[i].y, -80 - 160 * i);
  }
}

// An offer the fans reach shows its power in red; one they miss by a single fan shows the need in black.
TEST_F(Videos, TheLiveListShowsTheNeedInBlackUntilTheFansReachIt) {
  struct Case {
    std::int32_t fans;
    const char* txt1[3];
    bool red[3];
  };
  // The needs are 5000, 30000 and 100000. The fan counts sit on or just below a border: 4999
  // reaches none, 5000 the first, 99999 the first two and 100000 the third as well. Once a need is
  // met its text disappears and just the power cost is left.
  const Case cases[] = {
      {4999,
       {"（粉丝5000以上 体力-20）", "（粉丝3万以上 体力-30）", "（粉丝10万以上 体力-40）"},
       {false, false, false}},
      {5000, {"（体力-20）", "（粉丝3万以上 体力-30）", "（粉丝10万以上 体力-40）"}, {true, false, false}},
      {99999, {"（体力-20）", "（体力-30）", "（粉丝10万以上 体力-40）"}, {true, true, false}},
      {100000, {"（体力-20）", "（体力-30）", "（体力-40）"}, {true, true, true}},
  };
  const char* const names[] = {"带货家乡土特产", "带货厨房小家电", "带货品牌护肤品"};
  for (const Case& c : cases) {
    Playthrough& g = openLive({{"total_video_fans", c.fans}});
    EXPECT_EQ(g.text("ui_video/txt_name"), "直播带货");
    EXPECT_EQ(g.text("ui_video/img_frame/txt_info"), "当前粉丝: " + std::to_string(c.fans));
    auto items = test::shownItems(g, "ui_video/ui_content");
    ASSERT_EQ(items.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      const std::string at = std::to_string(c.fans) + " fans, offer " + std::to_string(i);
      EXPECT_EQ(items[i].txt0, names[i]) << at;
      EXPECT_EQ(items[i].txt1, c.txt1[i]) << at;
      EXPECT_EQ(items[i].color1, c.red[i] ? kRed : kBlack) << at;
      EXPECT_EQ(items[i].kind, WORK_VIDEO) << at;
      EXPECT_EQ(items[i].y, -80 - 160 * i) << at;
    }
  }
}

// --- good and bad videos

// 999 fans still read as a fine video, 1000 as a hit. Views and the reward are running
// levels that move only when the result is closed; the whole reward level is then paid.
TEST_F(Videos, AGoodVideoGainsFansAtOnceAndPaysTheRaisedRewardLevelWhenClosed) {
  struct Case {
    std::int32_t gain;
    const char* comments;
  };
  const Case cases[] = {{999, kFine}, {1000, kHit}};
  for (const Case& c : cases) {
    const std::string at = std::to_string(c.gain) + " fans";
    // The two edited cells hold 1 and 5000, and both gains tried here, 999 and 1000, lie between
    // them.
    Playthrough& g = openVideos({{"total_video_fans", 100}, {"total_video_views", 5000}, {"total_video_reward", 40}},
                                {{"video_data.csv", 1, 2, 1}, {"video_data.csv", 1, 3, 5000}});
    g.sound.take();
    // Draws are used in the order they are pushed: the first picks the outcome band, the second is
    // the number of fans won. Views and reward are not drawn yet, so they are pushed later, just
    // before the dialog is closed.
    g.random.push({kGoodDraw, c.gain});
    g.press(item(0));
    EXPECT_EQ(power(g), 90) << at;
    ASSERT_TRUE(g.shown("ui_video/ui_info0")) << at;
    EXPECT_EQ(g.text("ui_video/ui_info0/txt"), c.comments) << at;
    EXPECT_EQ(g.text("ui_video/ui_info0/txt_info"), "你涨了" + std::to_string(c.gain) + "粉丝！") << at;
    EXPECT_EQ(g.node("ui_video/ui_info0/txt_info").textColor(), kBlue) << at;
    EXPECT_EQ(g.sound.take(), (std::vector<std::string>{"as_btn", "as_btn", "as_win"})) << at;
    expectLevels(g, 100 + c.gain, 5000, 40, at + ", before closing");
    EXPECT_EQ(money(g), 1000) << at;

    // Closing the dialog draws the views and then the reward. The views go from 5000 to 5700 and
    // the reward level from 40 to 48. The player is paid the full 48, not the 8 just added, which
    // takes 1000 to 1048.
    g.random.push({700, 8});
    g.press("ui_video/ui_info0/btn_info0");
    EXPECT_FALSE(g.shown("ui_video/ui_info0"));
    ASSERT_TRUE(g.shown("ui_video/ui_info2")) << at;
    EXPECT_EQ(g.text("ui_video/ui_info2/txt_info0"), "新视频的浏览量是5700次！") << at;
    EXPECT_EQ(g.text("ui_video/ui_info2/txt_info1"), "平台流量奖励48元") << at;
    expectLevels(g, 100 + c.gain, 5700, 48, at + ", closed");
    EXPECT_EQ(g.pref("total_money"), 1048) << at;
    // Closing the second dialog must not pay again; the 48 was credited when that dialog opened.
    g.press("ui_video/ui_info2/btn_info20");
    EXPECT_FALSE(g.shown("ui_video/ui_info2"));
    EXPECT_EQ(money(g), 1048) << at;
  }
}

// A bad video loses fans, views and reward, none below 0; a reward level it takes past 0 pays nothing.
TEST_F(Videos, ABadVideoLowersEachLevelNoneBelowZero) {
  struct Case {
    const char* what;
    Prefs levels;
    int fansLost, viewsLost, rewardLost;
    std::int32_t fans, views, reward;
    const char* fansText;
  };
  // Losses are drawn as positive numbers and subtracted. In the first case 50 - 30 leaves 20 fans
  // and 20 - 6 leaves a reward of 14, which is also what is paid. The second lands exactly on 0
  // and already gets the "dropped to 0" text. In the third, 12 - 60, 80 - 300 and 3 - 5 all stop
  // at 0.
  const Case cases[] = {
      {"all above",
       {{"total_video_fans", 50}, {"total_video_views", 1000}, {"total_video_reward", 20}},
       30,
       300,
       6,
       20,
       700,
       14,
       "你掉粉了！你掉了30粉丝！"},
      {"fans exactly lost",
       {{"total_video_fans", 30}, {"total_video_views", 1000}, {"total_video_reward", 20}},
       30,
       300,
       6,
       0,
       700,
       14,
       "你掉粉了！粉丝跌倒0了..."},
      {"every loss beyond its level",
       {{"total_video_fans", 12}, {"total_video_views", 80}, {"total_video_reward", 3}},
       60,
       300,
       5,
       0,
       0,
       0,
       "你掉粉了！粉丝跌倒0了..."},
  };
  for (const Case& c : cases) {
    Playthrough& g = openVideos(c.levels);
    g.sound.take();
    g.random.push({kBadDraw, c.fansLost});
    g.press(item(0));
    ASSERT_TRUE(g.shown("ui_video/ui_info0")) << c.what;
    EXPECT_EQ(g.text("ui_video/ui_info0/txt"), kPoor) << c.what;
    EXPECT_EQ(g.text("ui_video/ui_info0/txt_info"), c.fansText) << c.what;
    EXPECT_EQ(g.node("ui_video/ui_info0/txt_info").textColor(), kRed) << c.what;
    EXPECT_EQ(g.sound.take(), (std::vector<std::string>{"as_btn", "as_btn", "as_lose"})) << c.what;
    EXPECT_EQ(fans(g), c.fans) << c.what;

    // Pushed after the fans have been checked, because these two numbers are drawn on closing:
    // views first, then reward.
    g.random.push({c.viewsLost, c.rewardLost});
    g.press("ui_video/ui_info0/btn_info0");
    ASSERT_TRUE(g.shown("ui_video/ui_info2")) << c.what;
    EXPECT_EQ(g.text("ui_video/ui_info2/txt_info0"), "新视频的浏览量是" + std::to_string(c.views) + "次！") << c.what;
    EXPECT_EQ(g.text("ui_video/ui_info2/txt_info1"), "平台流量奖励" + std::to_string(c.reward) + "元") << c.what;
    expectLevels(g, c.fans, c.views, c.reward, c.what);
    EXPECT_EQ(g.pref("total_money"), 1000 + c.reward) << c.what;
  }
}

// --- removed, banned and no outcome

TEST_F(Videos, ARemovedVideoChangesNothingAndABanClearsAllThreeLevels) {
  Playthrough& g = openVideos({{"total_video_fans", 800}, {"total_video_views", 9000}, {"total_video_reward", 120}});
  g.sound.take();
  // A removed video takes a single draw: the outcome alone. It costs its 10 power like any other,
  // and the three levels stay as they were.
  g.random.push({kRemovedDraw});
  g.press(item(0));
  EXPECT_EQ(g.text("ui_ts_info/txt_info"), kRemoved);
  EXPECT_FALSE(g.shown("ui_video/ui_info0"));
  EXPECT_EQ(g.sound.take(), (std::vector<std::string>{"as_btn", "as_btn", "as_lose"}));
  expectLevels(g, 800, 9000, 120, "removed");
  EXPECT_EQ(power(g), 90);
  g.press("ui_ts_info/btn_ts0");

  // The ban clears fans, views and reward in memory and in the save. The savings stay at 1000, and
  // the second video brings the power from 90 to 80.
  g.random.push({kBannedDraw});
  g.press(item(0));
  EXPECT_EQ(g.text("ui_ts_info/txt_info"), kBanned);
  EXPECT_FALSE(g.shown("ui_video/ui_info0"));
  expectLevels(g, 0, 0, 0, "banned");
  EXPECT_EQ(money(g), 1000);
  EXPECT_EQ(power(g), 80);
  g.press("ui_ts_info/btn_ts0");

  // The next good video pays only what it adds to the cleared level.
  g.random.push({kGoodDraw, 150});
  g.press(item(0));
  g.random.push({300, 5});
  g.press("ui_video/ui_info0/btn_info0");
  // All three levels restart from 0, so the payment is 5 and the savings reach 1005. A reward
  // level left at 120 would have paid 125.
  expectLevels(g, 150, 300, 5, "after the ban");
  EXPECT_EQ(g.pref("total_money"), 1005);
  // The levels came from the save: a restart finds them again.
  g.restart();
  EXPECT_EQ(g.app().state.total_video_fans, 150);
  EXPECT_EQ(g.app().state.total_video_reward, 5);
}

// Chances adding up to 40: a draw of 40 or more hits nothing; the power is spent all the same.
TEST_F(Videos, ChancesShortOfAHundredLeaveDrawsBeyondThemWithNoOutcome) {
  std::vector<test::CellEdit> cells;
  // Setting the four chances to 10 each gives the bands 0–9, 10–19, 20–29 and 30–39, in the order
  // good, bad, removed, banned. 40 is thus the first draw outside them and 99 the last possible
  // one.
  for (int row : {4, 11, 16, 17}) cells.emplace_back("video_data.csv", 1, row, 10);
  // The views are stored as an explicit 0 because expectLevels reads a missing key as -1.
  Playthrough& g = openVideos({{"total_video_fans", 500}, {"total_video_views", 0}, {"total_video_reward", 30}}, cells);
  for (int draw : {40, 99}) {
    g.sound.take();
    g.random.push({draw});
    const std::int32_t before = power(g);
    g.press(item(0));
    EXPECT_EQ(power(g), before - 10) << draw;
    EXPECT_FALSE(g.shown("ui_video/ui_info0")) << draw;
    EXPECT_FALSE(g.shown("ui_ts_info")) << draw;
    // With no outcome there must be no video left selected.
    EXPECT_EQ(g.app().panel<UI_Video>().video_index, UI_Video::kNone) << draw;
    EXPECT_EQ(g.sound.take(), (std::vector<std::string>{"as_btn", "as_btn"})) << draw;
    expectLevels(g, 500, 0, 30, "draw " + std::to_string(draw));
  }
  // The last band still counts: 39 bans.
  g.random.push({39});
  g.press(item(0));
  EXPECT_EQ(g.text("ui_ts_info/txt_info"), kBanned);
  // An empty queue shows that each of the three videos took its one draw and no more.
  EXPECT_EQ(g.random.queued(), 0u);
}

// Power equal to the cost is enough; one short opens the power prompt and draws nothing.
TEST_F(Videos, AVideoNeedsItsPowerAndEqualIsEnough) {
  // Entry 2 costs 20 power, so 19 is one short.
  Playthrough& g = openVideos({{"power_num", 19}});
  g.press(item(2));
  EXPECT_TRUE(g.shown("ui_ts_power"));
  EXPECT_EQ(power(g), 19);
  EXPECT_FALSE(g.shown("ui_video/ui_info0"));
  g.random.push({99});  // closing the prompt draws the chance of the power offer: none
  g.press("ui_ts_power/btn_power_no0");
  // Save and memory are set together, so the game sees the same 20 power whichever of the two it
  // reads.
  g.setPref("power_num", 20);
  g.app().state.power_num = 20;
  g.random.push({kGoodDraw, 1000});
  g.press(item(2));
  EXPECT_EQ(power(g), 0);
  EXPECT_EQ(g.text("ui_video/ui_info0/txt"), kHit);
}

// --- live selling

// Fans exactly at the need open the contract; one fewer the not-enough-fans dialog, whose
// video button stands above the OK button's place, never on it.
TEST_F(Videos, FansAtTheNeedSignOneFewerMeetTheFansDialog) {
  struct Case {
    int offer;
    std::int32_t need;
    const char* needText;
    const char* rate;
    const char* power;
  };
  const Case cases[] = {
      {0, 5000, "5000", "5%", "体力-20"}, {1, 30000, "3万", "6%", "体力-30"}, {2, 100000, "10万", "10%", "体力-40"}};
  for (const Case& c : cases) {
    const std::string at = "offer " + std::to_string(c.offer);
    // Each offer is tried twice, with the need met exactly and with one fan fewer. A second game
    // is started for the shortage, and h refers to that one. Opening either dialog costs no power;
    // the cost is taken when the contract is signed.
    Playthrough& g = openLive({{"total_video_fans", c.need}});
    g.press(item(c.offer));
    ASSERT_TRUE(g.shown("ui_video/ui_info3")) << at;
    EXPECT_EQ(g.text("ui_video/ui_info3/txt_info0"),
              std::string("你的粉丝数已达标，签约后根据直播的销售额，给你") + c.rate + "的提成！")
        << at;
    EXPECT_EQ(g.text("ui_video/ui_info3/txt_power"), c.power) << at;
    EXPECT_EQ(power(g), 100) << at;
    g.press("ui_video/ui_info3/btn_info31");
    EXPECT_FALSE(g.shown("ui_video/ui_info3")) << at;

    Playthrough& h = openLive({{"total_video_fans", c.need - 1}});
    h.press(item(c.offer));
    EXPECT_FALSE(h.shown("ui_video/ui_info3")) << at;
    ASSERT_TRUE(h.shown("ui_video/ui_info1")) << at;
    EXPECT_EQ(h.text("ui_video/ui_info1/txt_info0"),
              std::string("你的粉丝数达到") + c.needText + "以上，才可以签约直播带货。请通过提交短视频来提升粉丝数。")
        << at;
    // The player's own count is written in plain digits, such as 29999, while the need above it is
    // shortened to 3万.
    EXPECT_EQ(h.text("ui_video/ui_info1/txt_info1"), "你当前粉丝数: " + std::to_string(c.need - 1)) << at;
    EXPECT_EQ(h.node("ui_video/ui_info1/txt_info1").textColor(), kRed) << at;
    EXPECT_FALSE(h.shown("ui_video/ui_info1/btn_ok")) << at;
    EXPECT_TRUE(h.shown("ui_video/ui_info1/btn_video")) << at;
    EXPECT_TRUE(h.shown("ui_video/ui_info1/btn_close")) << at;
    const Node& ok = h.node("ui_video/ui_info1/btn_ok");
    const Node& video = h.node("ui_video/ui_info1/btn_video");
    EXPECT_GE(video.position().y - ok.position().y, ok.size().y) << at << ": the video button covers OK's place";
    EXPECT_EQ(power(h), 100) << at;
    h.press("ui_video/ui_info1/btn_close");
    EXPECT_FALSE(h.shown("ui_video/ui_info1")) << at;
  }
}

TEST_F(Videos, WithoutVideosTheFansDialogOffersOnlyOk) {
  Playthrough& g = openLive({{"total_video_fans", 0}});
  // The switch is cleared after the panel is open but before the offer is pressed, so the dialog
  // has to read it when it opens.
  g.app().state.bmob_onoff = 0;
  g.press(item(0));
  EXPECT_TRUE(g.shown("ui_video/ui_info1/btn_ok"));
  EXPECT_FALSE(g.shown("ui_video/ui_info1/btn_video"));
  EXPECT_FALSE(g.shown("ui_video/ui_info1/btn_close"));
  g.press("ui_video/ui_info1/btn_ok");
  EXPECT_FALSE(g.shown("ui_video/ui_info1"));
}

// The watched video adds 5000 fans, no multiplier; a skipped one adds nothing. The dialog
// stays with its close button, and the offer the fans now reach opens the contract.
TEST_F(Videos, TheFansVideoAddsFiveThousandOnceWatched) {
  Playthrough& g = openLive({{"total_video_fans", 1}});
  g.press(item(0));
  g.ads.reportLoaded();
  g.press("ui_video/ui_info1/btn_video");
  EXPECT_FALSE(g.sound.isPlaying("as_game"));
  // The request for the video must be the last call made to the host, with 4 as its argument.
  EXPECT_EQ(g.host.calls.back(), g.app().settings().host_class + ".seeVideo_game(4)");
  // A skipped video leaves the dialog as it was, with the video button still there for another
  // try. The second press below needs no new reportLoaded.
  g.ads.reportShowEnd(AdCompletion::Skipped);
  EXPECT_EQ(fans(g), 1);
  EXPECT_TRUE(g.shown("ui_video/ui_info1/btn_video"));

  g.press("ui_video/ui_info1/btn_video");
  g.ads.reportShowEnd(AdCompletion::Completed);
  EXPECT_EQ(fans(g), 5001);
  EXPECT_EQ(g.pref("total_video_fans"), 5001);
  EXPECT_EQ(g.text("ui_video/ui_info1/txt_info1"), "你当前粉丝数: 5001");
  EXPECT_EQ(g.node("ui_video/ui_info1/txt_info1").textColor(), (Color{0, 155, 255, 255}));
  EXPECT_EQ(g.text("ui_video/ui_info1/txt_title"), "涨粉成功");
  EXPECT_EQ(g.node("ui_video/ui_info1/txt_title").textColor(), (Color{0, 155, 255, 255}));
  EXPECT_EQ(g.text("ui_video/ui_info1/txt_info0"), "看完视频，你涨了5000粉丝！现在可以签约直播带货了。");
  EXPECT_EQ(g.text("ui_video/img_frame/txt_info"), "当前粉丝: 5001");
  EXPECT_TRUE(g.shown("ui_video/ui_info1"));
  EXPECT_FALSE(g.shown("ui_video/ui_info1/btn_video"));
  EXPECT_TRUE(g.shown("ui_video/ui_info1/btn_close"));
  EXPECT_TRUE(g.shown("ui_video/ui_info1/btn_ok"));  // a success closes with OK as well
  // The 5001 fans now pass the need of 5000, so the list behind the dialog has to be rebuilt: its
  // first offer drops the need and shows the power alone.
  EXPECT_EQ(test::shownItems(g, "ui_video/ui_content")[0].txt1, "（体力-20）");
  g.press("ui_video/ui_info1/btn_close");
  g.press(item(0));
  EXPECT_TRUE(g.shown("ui_video/ui_info3"));
}

// Fans still short of the offer after the video: the success says how many are missing, and the
// next shortage is a shortage again, in its own title and red.
TEST_F(Videos, TheFansVideoSaysWhatIsStillMissingAndTheNextShortageReadsAsOne) {
  Playthrough& g = openLive({{"total_video_fans", 1}});
  g.press(item(1));  // 30000 fans needed
  g.ads.reportLoaded();
  g.press("ui_video/ui_info1/btn_video");
  g.ads.reportShowEnd(AdCompletion::Completed);
  EXPECT_EQ(g.text("ui_video/ui_info1/txt_title"), "涨粉成功");
  // 1 + 5000 = 5001 fans against a need of 30000 leaves 24999, written 2万4999.
  EXPECT_EQ(g.text("ui_video/ui_info1/txt_info0"), "看完视频，你涨了5000粉丝！还差2万4999粉丝才能签约直播带货。");
  g.press("ui_video/ui_info1/btn_close");
  g.press(item(1));
  // The same dialog served for the success, so its title, text and both colours must be set again
  // on each opening; otherwise the blue success title would stay.
  EXPECT_EQ(g.text("ui_video/ui_info1/txt_title"), "粉丝不足");
  EXPECT_EQ(g.node("ui_video/ui_info1/txt_title").textColor(), (Color{0x7A, 0x56, 0x34, 255}));
  EXPECT_EQ(g.node("ui_video/ui_info1/txt_info1").textColor(), kRed);
  EXPECT_TRUE(g.shown("ui_video/ui_info1/btn_video"));
}

// The commission is factor × (fans ÷ divisor) in single precision, cut toward zero. 0.06 as a
// float times 24000 (30000 fans over a divisor of 1.25) rounds to 1440; the same float widened
// to double would pay 1439.
TEST_F(Videos, LiveSellingPaysTheCommissionInSinglePrecision) {
  struct Case {
    const char* what;
    int offer;
    std::int32_t fans;
    std::vector<test::CellEdit> cells;
    std::int32_t commission;
    const char* sales;
    const char* product;
    std::int32_t power;
  };
  // The edited column is the offer plus 1. Row 1 is the need, set to 0 so that small fan counts
  // reach the contract; row 5 is the factor and row 9 the divisor. 0.35 as a float lies just under
  // 0.35, and times 180 it rounds to 63 in single precision, where a double would be cut to 62.
  // 16777217 has no float of its own and becomes 16777216. The sales figure in the note stays the
  // same whatever the fans or divisor.
  const Case cases[] = {
      {"soil goods at their need", 0, 5000, {}, 50, "1000", "家乡土特产", 20},
      {"appliances at their need", 1, 30000, {}, 720, "12000", "厨房小家电", 30},
      {"appliances, a float's rounding", 1, 30000, {{"live_data.csv", 2, 9, "1.25"}}, 1440, "12000", "厨房小家电", 30},
      {"skin care at 150000", 2, 150000, {}, 7500, "50000", "品牌护肤品", 40},
      {"no fans", 0, 0, {{"live_data.csv", 1, 1, 0}}, 0, "1000", "家乡土特产", 20},
      {"0.35 of 180",
       0,
       180,
       {{"live_data.csv", 1, 1, 0}, {"live_data.csv", 1, 5, "0.35"}, {"live_data.csv", 1, 9, "1.0"}},
       63,
       "1000",
       "家乡土特产",
       20},
      {"fans past a float's whole numbers",
       0,
       16777217,
       {{"live_data.csv", 1, 5, "1.0"}, {"live_data.csv", 1, 9, "1.0"}},
       16777216,
       "1000",
       "家乡土特产",
       20},
  };
  for (const Case& c : cases) {
    Playthrough& g = openLive({{"total_video_fans", c.fans}}, c.cells);
    g.press(item(c.offer));
    ASSERT_TRUE(g.shown("ui_video/ui_info3")) << c.what;
    g.sound.take();
    // A draw of 99 makes the sale succeed, and no second draw follows; the losing test uses 9.
    g.random.push({99});
    g.press("ui_video/ui_info3/btn_info30");
    EXPECT_FALSE(g.shown("ui_video/ui_info3")) << c.what;
    EXPECT_EQ(power(g), 100 - c.power) << c.what;
    EXPECT_EQ(g.text("ui_ts_info/txt_info"), std::string("你使出了吃奶的劲儿推销") + c.sales + "元的" + c.product +
                                                 "！\n\n<color=#0096E5>你赚到了" + std::to_string(c.commission) +
                                                 "元直播带货提成！</color>")
        << c.what;
    EXPECT_EQ(g.pref("total_money"), 1000 + c.commission) << c.what;
    EXPECT_EQ(g.sound.take(), (std::vector<std::string>{"as_btn", "as_win"})) << c.what;
    EXPECT_EQ(fans(g), c.fans) << c.what;
  }
}

TEST(LiveCommission, CutsTowardZeroAndStopsAtTheIntegersEnds) {
  EXPECT_EQ(liveCommission(0.06f, 30000, 1.25f), 1440);
  EXPECT_EQ(liveCommission(0.05f, 4999, 2.0f), 124);  // 124.975
  // The exact value is -124.975. Cutting toward zero gives -124, where rounding down would give
  // -125.
  EXPECT_EQ(liveCommission(-0.05f, 4999, 2.0f), -124);
  // The product is about 2.1e15, so it is held at the largest 32-bit number before the conversion.
  // Converting a float outside the integer's range is undefined in C++, and so is converting the 0
  // / 0 of the next line.
  EXPECT_EQ(liveCommission(1.0e6f, 2147483647, 1.0f), 2147483647);
  EXPECT_EQ(liveCommission(0.1f, 0, 0.0f), 0);  // 0 / 0 is no number: nothing paid
}

TEST_F(Videos, ABadLiveSaleLosesMoneyButNeverBelowZero) {
  struct Case {
    std::int32_t savings;
    int loss;
    std::int32_t after;
  };
  for (const Case& c : {Case{1000, 300, 700}, Case{200, 500, 0}}) {
    Playthrough& g = openLive({{"total_video_fans", 5000}, {"total_money", c.savings}});
    g.press(item(0));
    g.sound.take();
    // The first draw, 9, makes the sale fail; the second is the loss. With 200 in savings and a
    // loss of 500 the savings stop at 0, yet the note still names the full 500. The 20 power is
    // spent as in a good sale.
    g.random.push({9, c.loss});
    g.press("ui_video/ui_info3/btn_info30");
    EXPECT_EQ(g.text("ui_ts_info/txt_info"),
              "今天你的直播带货业绩不佳！退货很多...\n\n<color=#FF0000>亏损了" + std::to_string(c.loss) + "元</color>");
    EXPECT_EQ(g.pref("total_money"), c.after);
    EXPECT_EQ(power(g), 80);
    EXPECT_EQ(g.sound.take(), (std::vector<std::string>{"as_btn", "as_lose"}));
  }
}

// Short of power the contract stays open behind the power prompt and nothing is drawn.
TEST_F(Videos, LiveSellingShortOfPowerKeepsTheContractOpen) {
  // The fans meet the need, so the contract opens; the power of 19 is one below the cost of 20 and
  // is checked just on signing.
  Playthrough& g = openLive({{"total_video_fans", 5000}, {"power_num", 19}});
  g.press(item(0));
  g.press("ui_video/ui_info3/btn_info30");
  EXPECT_TRUE(g.shown("ui_ts_power"));
  EXPECT_TRUE(g.shown("ui_video/ui_info3"));
  EXPECT_EQ(power(g), 19);
  EXPECT_EQ(money(g), 1000);
}

// Closing the panel and opening the other mode: no dialog is left, the other list is built.
TEST_F(Videos, ReopeningInTheOtherModeHidesEveryDialog) {
  Playthrough& g = openVideos({{"total_video_fans", 5000}});
  g.random.push({kGoodDraw, 50});
  g.press(item(0));
  ASSERT_TRUE(g.shown("ui_video/ui_info0"));
  // Hides the panel directly while the result dialog is still open, so btn_info0 is never pressed
  // and the panel itself has to clear the old dialog when it opens again. The 50 fans were
  // credited with the result, which is why the header reads 5050.
  g.app().widget("ui_video").setActive(false);
  g.press("ui_computer/btn_press5");
  EXPECT_FALSE(g.shown("ui_video/ui_info0"));
  EXPECT_EQ(g.text("ui_video/txt_name"), "直播带货");
  EXPECT_EQ(g.text("ui_video/img_frame/txt_info"), "当前粉丝: 5050");
  g.press("ui_video/bn_close");
  EXPECT_FALSE(g.shown("ui_video"));
  EXPECT_TRUE(g.shown("ui_computer"));
}

}  // namespace
}  // namespace dl
