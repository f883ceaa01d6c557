// Mining, played through the layout: the permit, one dig per opening, finds, the video bonus,
// the table's odd cases, and the mined things in the second-hand market.
#include "activities/life/UI_Dig.hpp"
#include "harness.hpp"
#include "platform/contacts.hpp"

namespace dl {
namespace {

using test::GameFixture;
using test::Prefs;

constexpr const char* kEntry = "ui_live/btn_press8";
constexpr const char* kNothingText = "叮当当咚咚当当挖半天，你啥都没挖到...";

struct Dig : GameFixture {
  // A save with the permit (unless prefs say otherwise), 1000 yuan and full power.
  Playthrough& open(const Prefs& prefs = {}, const std::vector<test::CellEdit>& cells = {}) {
    Prefs all = {{"total_money", 1000}, {"power_num", 100}, {"dig_permit", 1}};
    all.insert(all.end(), prefs.begin(), prefs.end());
    Playthrough& g = bootPlaying(all, cells);
    openFromMenu(kEntry);
    return g;
  }
  static test::CellEdit cell(int column, int row, std::int32_t v) { return {"dig_data.csv", column, row, v}; }
  static std::int32_t power(Playthrough& g) { return g.app().state.power_num; }
  static std::int32_t held(Playthrough& g, int thing) { return g.app().state.dig_num[static_cast<std::size_t>(thing)]; }
  // Opens the panel again from the life menu, as the player does for the next dig.
  void reopen(Playthrough& g) {
    if (g.shown("ui_ts_info")) g.press("ui_ts_info/btn_ts0");
    g.press(kEntry);
  }
};

TEST_F(Dig, ThePermitCostsExactlyItsPriceAndTheNoticeLeadsToTheDigDialog) {
  Playthrough& g = open({{"dig_permit", 0}, {"total_money", 300000}});
  EXPECT_TRUE(g.shown("ui_dig/ui_info0"));
  EXPECT_FALSE(g.shown("ui_dig/ui_info2"));
  EXPECT_EQ(g.text("ui_dig/ui_info0/txt_info"), "申请采矿许可需要30万元。获得许可后可以采矿，现在是否申请采矿?");
  g.press("ui_dig/btn_info1");
  EXPECT_EQ(g.pref("total_money"), 0);
  EXPECT_EQ(g.pref("dig_permit"), 1);
  EXPECT_FALSE(g.shown("ui_dig/ui_info0"));
  EXPECT_EQ(g.text("ui_dig/ui_info1/txt_info0"), "你已经成功获得了采矿许可，可以采矿了！");
  EXPECT_FALSE(g.shown("ui_dig/ui_info1/txt_info1"));
  EXPECT_TRUE(g.shown("ui_dig/ui_info1/btn_ok"));
  EXPECT_FALSE(g.shown("ui_dig/ui_info1/btn_video"));
  EXPECT_FALSE(g.shown("ui_dig/ui_info1/btn_close"));
  // OK opens the dig dialog over the notice, which stays below it out of reach.
  g.press("ui_dig/btn_ok");
  EXPECT_TRUE(g.shown("ui_dig/ui_info2"));
  EXPECT_EQ(g.text("ui_dig/ui_info2/txt_power"), "（体力-50）");
  EXPECT_THROW(g.press("ui_dig/btn_ok"), ScenarioError);
  // The permit is kept: a later opening starts at the dig dialog.
  g.restart();
  g.press("btn_main1");
  g.press(kEntry);
  EXPECT_TRUE(g.shown("ui_dig/ui_info2"));
  EXPECT_FALSE(g.shown("ui_dig/ui_info0"));
  EXPECT_FALSE(g.shown("ui_dig/ui_info1"));
}

TEST_F(Dig, ShortOfMoneyOrPowerThePromptOpensAndNothingChanges) {
  {
    Playthrough& g = open({{"dig_permit", 0}, {"total_money", 299999}});
    g.press("ui_dig/btn_info1");
    EXPECT_TRUE(g.shown("ui_ts_money"));
    EXPECT_EQ(g.pref("total_money"), 299999);
    EXPECT_EQ(g.app().state.dig_permit, 0);
    EXPECT_TRUE(g.app().widget("ui_dig").find("ui_info0").active());  // the offer stays
  }
  {
    Playthrough& g = open({{"power_num", 49}});
    g.press("ui_dig/btn_info21");
    EXPECT_TRUE(g.shown("ui_ts_power"));
    EXPECT_EQ(power(g), 49);
    EXPECT_TRUE(g.app().widget("ui_dig").find("ui_info2").active());  // the dig stays
    EXPECT_EQ(held(g, 0) + held(g, 1) + held(g, 2), 0);
  }
  {
    Playthrough& g = open({{"power_num", 50}});  // exactly the cost is enough
    g.random.push({0, 1, 99});
    g.press("ui_dig/btn_info21");
    EXPECT_EQ(g.pref("power_num"), 0);
    EXPECT_EQ(g.pref("dig_num0"), 1);
  }
}

TEST_F(Dig, LeavingEitherDialogClosesThePanelAndSpendsNothing) {
  struct Case {
    Prefs prefs;
    const char* button;
  };
  const Case cases[] = {{{{"dig_permit", 0}}, "ui_dig/btn_info0"}, {{}, "ui_dig/btn_info20"}};
  for (const Case& c : cases) {
    Playthrough& g = open(c.prefs);
    g.press(c.button);
    EXPECT_FALSE(g.shown("ui_dig")) << c.button;
    EXPECT_TRUE(g.shown("ui_live")) << c.button;
    EXPECT_EQ(g.app().state.total_money, 1000) << c.button;
    EXPECT_EQ(power(g), 100) << c.button;
  }
}

// The permit is bought once; its handler does nothing once it is held (no dialog offers it then).
TEST_F(Dig, ThePermitCannotBeBoughtTwice) {
  Playthrough& g = open({{"total_money", 900000}});
  g.app().panel<UI_Dig>().btnInfo(1);
  EXPECT_EQ(g.app().state.total_money, 900000);
  EXPECT_FALSE(g.shown("ui_dig/ui_info1"));
  EXPECT_TRUE(g.shown("ui_dig/ui_info2"));
}

// The bands of the shipped chances: 煤块 0-44, 铁矿石 45-69, 狗头金 70-77, nothing 78-99.
TEST_F(Dig, EachBandFindsItsThingAndCountsThePieces) {
  struct Case {
    int draw;
    int pieces;
    int thing;
    const char* name;
  };
  const Case cases[] = {{0, 1, 0, "煤块"},    {44, 3, 0, "煤块"},   {45, 2, 1, "铁矿石"},
                        {69, 1, 1, "铁矿石"}, {70, 3, 2, "狗头金"}, {77, 2, 2, "狗头金"}};
  for (const Case& c : cases) {
    Playthrough& g = open({{"dig_num" + std::to_string(c.thing), 5}});
    g.sound.take();
    g.random.push({c.draw, c.pieces, 99});
    g.press("ui_dig/btn_info21");
    EXPECT_EQ(g.random.queued(), 0u);
    const std::string at = std::to_string(c.draw);
    EXPECT_FALSE(g.shown("ui_dig/ui_info2")) << at;
    EXPECT_EQ(g.text("ui_dig/ui_info1/txt_info0"),
              "哇！你挖到了<color=#0096E5>" + std::to_string(c.pieces) + "块" + c.name + "</color>!")
        << at;
    EXPECT_TRUE(g.shown("ui_dig/ui_info1/txt_info1")) << at;
    EXPECT_TRUE(g.shown("ui_dig/ui_info1/btn_ok")) << at;
    EXPECT_FALSE(g.shown("ui_dig/ui_info1/btn_video")) << at;
    EXPECT_EQ(g.pref("dig_num" + std::to_string(c.thing)), 5 + c.pieces) << at;
    EXPECT_EQ(g.pref("power_num"), 50) << at;
    EXPECT_EQ(g.sound.take(), (std::vector<std::string>{"as_btn", "as_win"})) << at;
    // OK ends the trip; the next opening allows the next dig.
    g.press("ui_dig/btn_ok");
    EXPECT_FALSE(g.shown("ui_dig")) << at;
    reopen(g);
    EXPECT_TRUE(g.shown("ui_dig/ui_info2")) << at;
    EXPECT_FALSE(g.shown("ui_dig/ui_info1")) << at;
  }
}

TEST_F(Dig, FindingNothingStillCostsThePowerAndClosesThePanel) {
  for (int draw : {78, 99}) {
    Playthrough& g = open({{"dig_num0", 2}});
    g.random.push({draw, 3});  // the pieces are drawn for every dig
    g.press("ui_dig/btn_info21");
    EXPECT_EQ(g.random.queued(), 0u) << draw;
    EXPECT_FALSE(g.shown("ui_dig")) << draw;
    EXPECT_TRUE(g.shown("ui_ts_info")) << draw;
    EXPECT_EQ(g.text("ui_ts_info/txt_info"), kNothingText) << draw;
    EXPECT_EQ(g.pref("power_num"), 50) << draw;
    EXPECT_EQ(g.pref("dig_num0"), 2) << draw;
    EXPECT_EQ(held(g, 1) + held(g, 2), 0) << draw;
    reopen(g);
    EXPECT_TRUE(g.shown("ui_dig/ui_info2")) << draw;
  }
}

// With fewest equal to most the generator itself is asked, so only the table can give the count;
// a range written high to low is drawn low to high.
TEST_F(Dig, ThePiecesComeFromTheTablesRangeEvenWhenFewestEqualsMostOrTheyStandReversed) {
  struct Case {
    int fewest, most;
    std::vector<int> pieces;  // scripted piece draws; none: the generator's own
    std::vector<int> found;
  };
  const Case cases[] = {{5, 5, {}, {5, 5, 5, 5, 5, 5}}, {4, 2, {2, 3, 4}, {2, 3, 4}}};
  for (const Case& c : cases) {
    Playthrough& g = open({}, {cell(1, 2, c.fewest), cell(1, 3, c.most)});
    g.app().state.bmob_onoff = 0;
    std::int32_t total = 0;
    for (std::size_t trip = 0; trip < c.found.size(); ++trip) {
      const std::string at = std::to_string(c.fewest) + ".." + std::to_string(c.most) + " trip " + std::to_string(trip);
      g.app().state.power_num = 100;
      g.random.push({0});
      if (!c.pieces.empty()) g.random.push({c.pieces[trip]});
      g.press("ui_dig/btn_info21");
      EXPECT_EQ(held(g, 0) - total, c.found[trip]) << at;
      EXPECT_EQ(g.text("ui_dig/ui_info1/txt_info0"),
                "哇！你挖到了<color=#0096E5>" + std::to_string(c.found[trip]) + "块煤块</color>!")
          << at;
      total = held(g, 0);
      g.press("ui_dig/btn_ok");
      reopen(g);
    }
    EXPECT_TRUE(g.random.problems.empty()) << g.random.problems.front();
    EXPECT_EQ(g.pref("dig_num0"), total);
  }
}

TEST_F(Dig, AFindOfNWithTheVideoShowsThreeNAndAddsTwoNMoreOnce) {
  Playthrough& g = open({{"dig_num2", 1}});
  EXPECT_EQ(g.text("ui_dig/ui_info1/btn_video/txt"), "3倍收入");
  g.random.push({70, 2, 49});  // 狗头金, two pieces, the offer (chance 50)
  g.press("ui_dig/btn_info21");
  ASSERT_TRUE(g.shown("ui_dig/ui_info1/btn_video"));
  EXPECT_TRUE(g.shown("ui_dig/ui_info1/btn_close"));
  EXPECT_FALSE(g.shown("ui_dig/ui_info1/btn_ok"));
  EXPECT_EQ(g.pref("dig_num2"), 3);  // the find is counted at once
  g.ads.reportLoaded();

  g.press("ui_dig/btn_video");
  EXPECT_FALSE(g.sound.isPlaying("as_game"));
  EXPECT_EQ(g.host.calls.back(), g.app().settings().host_class + ".seeVideo_game(8)");
  g.ads.reportShowEnd(AdCompletion::Skipped);
  EXPECT_EQ(g.pref("dig_num2"), 3);
  EXPECT_TRUE(g.shown("ui_dig/ui_info1/btn_video"));

  g.press("ui_dig/btn_video");
  g.ads.reportShowEnd(AdCompletion::Completed);
  EXPECT_EQ(g.text("ui_dig/ui_info1/txt_info0"), "哇！你挖到了<color=#0096E5>6块狗头金</color>!");
  EXPECT_EQ(g.pref("dig_num2"), 1 + 6);
  EXPECT_FALSE(g.shown("ui_dig/ui_info1/btn_video"));
  EXPECT_TRUE(g.shown("ui_dig/ui_info1/btn_close"));
  // A second report of the same video pays nothing more.
  g.app().seeVideoSuccess();
  EXPECT_EQ(g.pref("dig_num2"), 7);
  EXPECT_EQ(g.text("ui_dig/ui_info1/txt_info0"), "哇！你挖到了<color=#0096E5>6块狗头金</color>!");
  g.press("ui_dig/btn_close");
  EXPECT_FALSE(g.shown("ui_dig"));
  g.restart();
  EXPECT_EQ(g.app().state.dig_num[2], 7);
}

TEST_F(Dig, AVideoReportAfterANewOpeningPaysNothing) {
  Playthrough& g = open();
  g.random.push({0, 3, 0});
  g.press("ui_dig/btn_info21");
  ASSERT_TRUE(g.shown("ui_dig/ui_info1/btn_video"));
  g.press("ui_dig/btn_close");  // left without watching
  reopen(g);
  g.random.push({0, 1, 99});
  g.press("ui_dig/btn_info21");
  g.app().rewardedVideo().video_index = 8;
  g.app().seeVideoSuccess();
  EXPECT_EQ(g.pref("dig_num0"), 4);
  EXPECT_EQ(g.text("ui_dig/ui_info1/txt_info0"), "哇！你挖到了<color=#0096E5>1块煤块</color>!");
}

TEST_F(Dig, TheVideoIsOfferedBelowTheChanceOnlyWhenSwitchedOnAndNeverWhereOkStands) {
  struct Case {
    int onoff;
    std::vector<int> draws;
    bool offered;
  };
  const Case cases[] = {{1, {0, 1, 49}, true}, {1, {0, 1, 50}, false}, {0, {0, 1}, false}};
  for (const Case& c : cases) {
    Playthrough& g = open();
    g.app().state.bmob_onoff = c.onoff;
    g.random.push(c.draws);
    g.press("ui_dig/btn_info21");
    EXPECT_EQ(g.random.queued(), 0u);
    EXPECT_EQ(g.shown("ui_dig/ui_info1/btn_video"), c.offered) << c.draws.back();
    EXPECT_EQ(g.shown("ui_dig/ui_info1/btn_close"), c.offered);
    EXPECT_EQ(g.shown("ui_dig/ui_info1/btn_ok"), !c.offered);
  }
  Node& dialog = g().app().widget("ui_dig").find("ui_info1");
  const Box ok = canvasBox(dialog.named("btn_ok"));
  EXPECT_FALSE(overlaps(ok, canvasBox(dialog.named("btn_video"))));
  EXPECT_FALSE(overlaps(ok, canvasBox(dialog.named("btn_close"))));
}

// Cases the table may hold that the rules do not expect: nothing crashes, no count goes wrong.
TEST_F(Dig, OddTablesNeitherPayThePlayerNorCorruptACount) {
  // Chances that leave part of the hundred uncovered find nothing there.
  {
    Playthrough& g = open({}, {cell(1, 5, 10), cell(1, 6, 10), cell(1, 7, 10), cell(1, 8, 10)});
    g.random.push({40, 2});
    g.press("ui_dig/btn_info21");
    EXPECT_EQ(g.text("ui_ts_info/txt_info"), kNothingText);
    EXPECT_EQ(g.pref("power_num"), 50);
    EXPECT_EQ(held(g, 0) + held(g, 1) + held(g, 2), 0);
  }
  // A find of no pieces is nothing found. (Fewer than none, like a price below zero, is a
  // table the loader refuses at start.)
  {
    Playthrough& g = open({{"dig_num0", 4}}, {cell(1, 2, 0), cell(1, 3, 0)});
    g.random.push({0});
    g.press("ui_dig/btn_info21");
    EXPECT_EQ(g.text("ui_ts_info/txt_info"), kNothingText);
    EXPECT_EQ(g.pref("dig_num0"), 4);
  }
  // A count near the limit stays at the limit.
  {
    Playthrough& g = open({{"dig_num1", 2147483646}});
    g.random.push({45, 3, 0});
    g.press("ui_dig/btn_info21");
    EXPECT_EQ(g.pref("dig_num1"), 2147483647);
    g.app().seeVideoSuccess();
    EXPECT_EQ(g.pref("dig_num1"), 2147483647);
  }
}

// Dug things join the selling list after goods, fish and insects, at their table price.
TEST_F(Dig, MinedThingsSellInTheSecondHandMarketInTheirPlace) {
  Playthrough& g = open({{"good_buy_num2", 1}, {"fish_num0", 2}, {"catch_num6", 1}, {"dig_num2", 1}});
  g.random.push({45, 3, 99});  // three 铁矿石
  g.press("ui_dig/btn_info21");
  g.press("ui_dig/btn_ok");
  g.press("ui_live/btn_press10");
  openFromMenu("ui_computer/btn_press2");
  const auto items = test::shownItems(g, "ui_shop/ui_content");
  ASSERT_EQ(items.size(), 5u);
  const std::string good = g.app().shop_data().cell(0, 2);
  const std::string fish = g.app().fish_data().cell(0, 5);
  const std::string insect = g.app().catch_data().cell(0, 11);
  EXPECT_EQ(items[0].txt0, good + "x1");
  EXPECT_EQ(items[1].txt0, fish + "x2");
  EXPECT_EQ(items[2].txt0, insect + "x1");
  EXPECT_EQ(items[3].txt0, "铁矿石x3");
  EXPECT_EQ(items[3].txt1, "9000元");
  EXPECT_EQ(items[4].txt0, "狗头金x1");
  EXPECT_EQ(items[4].txt1, "2万元");
  const std::int32_t before = g.app().state.total_money;
  g.press("ui_shop/ui_content/#3");
  EXPECT_EQ(g.text("ui_shop/ui_info0/txt"), "你要卖掉所有铁矿石吗?");
  g.press("ui_shop/ui_info0/btn_info1");
  EXPECT_EQ(g.pref("total_money"), before + 9000);
  EXPECT_EQ(g.pref("dig_num1"), 0);
  EXPECT_EQ(test::shownItems(g, "ui_shop/ui_content")[3].txt0, "狗头金x1");
}

}  // namespace
}  // namespace dl
