// Stock trading, played through the layout: tiers, refusals, holding, the forced close, the video.
#include <algorithm>

#include "activities/computer/UI_Work.hpp"
#include "core/BtnWork.hpp"
#include "harness.hpp"

namespace dl {
namespace {

using test::GameFixture;
using test::Prefs;

constexpr Color kRed{255, 0, 0, 255};
const char* const kCompanies[] = {"黑锌矿业", "砍光木业", "横小地产", "水上漂航运", "战狗军工"};

// A stock_data cell of the tier (column tier + 1).
struct Cell {
  int tier;
  int row;
  std::string value;
};

struct Stocks : GameFixture {
  Playthrough& boot(const Prefs& prefs = {}, const std::vector<Cell>& cells = {}) {
    Prefs all = {{"total_money", 100000}, {"power_num", 100}};
    all.insert(all.end(), prefs.begin(), prefs.end());
    std::vector<test::CellEdit> edits;
    for (const Cell& c : cells) edits.emplace_back("stock_data.csv", c.tier + 1, c.row, c.value);
    Playthrough& g = bootPlaying(all, edits);
    openFromMenu("ui_computer/btn_press0");
    return g;
  }
  static std::string item(int i) { return "ui_work/ui_content/#" + std::to_string(i); }
  static std::int32_t money(Playthrough& g) { return g.app().state.total_money; }
  static std::int32_t power(Playthrough& g) { return g.app().state.power_num; }
  // Tier, then company: the position opens on the draws given.
  static void open(Playthrough& g, int tier, std::vector<int> draws, int company = 0) {
    g.press(item(tier));
    g.random.push(std::move(draws));
    g.press(item(company));
  }
  static void expectTierList(Playthrough& g, const std::string& at) {
    EXPECT_EQ(g.text("ui_work/txt_name"), "股票交易") << at;
    EXPECT_FALSE(g.shown("ui_work/bn_back")) << at;
    EXPECT_EQ(g.node("ui_work/ui_content").children().size(), 3u) << at;
  }
};

// A gain reads blue with its plus, a loss red with its minus (the table test below spells them).
std::string signedYuan(std::int32_t v) {
  if (v > 0) return "<color=#0096E5>盈利+" + std::to_string(v) + "元</color>";
  if (v < 0) return "<color=#FF0000>亏损" + std::to_string(v) + "元</color>";
  return "不赚不赔0元";
}
std::string sold(std::int32_t v) {
  return "你卖出了全部股票！\n你最终" + signedYuan(v) + "！";
}
std::string forced(std::int32_t v) {
  return "收盘了！所有股票强制卖出。\n你最终" + signedYuan(v) + "！";
}
std::string onScreen(std::int32_t v) {
  return "开盘了！股价开始变动！现在你" + signedYuan(v) + "！现在要卖出吗？";
}

// What the player reads: the sign, 元 and the colour of a gain, a loss and neither, on the open
// position and in the result.
TEST_F(Stocks, AResultSaysGainOrLossWithSignYuanAndColour) {
  struct Case {
    int draw;
    const char* open;
    const char* result;
  };
  const Case cases[] = {
      {823, "开盘了！股价开始变动！现在你<color=#0096E5>盈利+823元</color>！现在要卖出吗？",
       "你卖出了全部股票！\n你最终<color=#0096E5>盈利+823元</color>！"},
      {-823, "开盘了！股价开始变动！现在你<color=#FF0000>亏损-823元</color>！现在要卖出吗？",
       "你卖出了全部股票！\n你最终<color=#FF0000>亏损-823元</color>！"},
      {0, "开盘了！股价开始变动！现在你不赚不赔0元！现在要卖出吗？", "你卖出了全部股票！\n你最终不赚不赔0元！"},
  };
  for (const Case& c : cases) {
    Playthrough& g = boot({{"bmob_onoff", 0}}, {{0, 2, std::to_string(c.draw)}, {0, 3, std::to_string(c.draw)}});
    open(g, 0, {0, c.draw});
    EXPECT_EQ(g.text("ui_work/ui_info_gupiao/txt"), c.open) << c.draw;
    g.press("ui_work/ui_info_gupiao/btn_sell");
    EXPECT_EQ(g.text("ui_work/ui_ts_work/txt_info"), c.result) << c.draw;
    EXPECT_EQ(money(g), 100000 + c.draw);
  }
}

TEST_F(Stocks, TheTierListShowsTheCellsAsWrittenAndTheCompanyListTheFiveNames) {
  Playthrough& g = boot({}, {{1, 0, "010"}});
  EXPECT_TRUE(g.shown("ui_work"));
  expectTierList(g, "opened");
  EXPECT_TRUE(g.shown("ui_work/bn_close"));
  EXPECT_EQ(g.node("ui_work/ui_content").size().y, 500);
  const char* const txt0[] = {"投资2万", "投资010万", "投资30万"};
  const char* const txt1[] = {"（体力-20）", "（体力-25）", "（体力-60）"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(g.text(item(i) + "/txt0"), txt0[i]);
    EXPECT_EQ(g.text(item(i) + "/txt1"), txt1[i]);
    EXPECT_EQ(g.node(item(i) + "/txt1").textColor(), kRed);
    EXPECT_EQ(g.node(item(i)).position().y, -80 - 160 * i);
    const BtnWork* work = g.node(item(i)).componentAs<BtnWork>();
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->btn_type, WORK_GU_PIAO);
    EXPECT_EQ(work->btn_index, i);
  }
  // "010" is the number 10: 100000 in savings reaches it.
  g.press(item(1));
  EXPECT_EQ(g.text("ui_work/txt_name"), "投资股票");
  EXPECT_TRUE(g.shown("ui_work/bn_back"));
  EXPECT_TRUE(g.shown("ui_work/bn_close"));
  ASSERT_EQ(g.node("ui_work/ui_content").children().size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(g.text(item(i) + "/txt0"), kCompanies[i]);
    EXPECT_EQ(g.node(item(i)).position().y, -50 - 100 * i);
    EXPECT_EQ(g.node(item(i)).componentAs<BtnWork>()->btn_index, i);
  }
  // Choosing and backing out cost nothing.
  g.press("ui_work/bn_back");
  expectTierList(g, "back");
  EXPECT_EQ(money(g), 100000);
  EXPECT_EQ(power(g), 100);
  EXPECT_EQ(g.random.queued(), 0u);
  // Closing returns to the computer menu, which keeps the kind the last entry set.
  g.press("ui_work/bn_close");
  EXPECT_FALSE(g.shown("ui_work"));
  EXPECT_TRUE(g.shown("ui_computer"));
}

// Power is tested first; savings equal to the threshold and power equal to the cost are enough.
TEST_F(Stocks, AShortageOpensItsPromptAndEqualIsEnough) {
  struct Case {
    int tier;
    std::int32_t money;
    std::int32_t power;
    const char* prompt;  // null: the company list opens
  };
  const Case cases[] = {
      {0, 20000, 19, "ui_ts_power"},  {0, 19999, 20, "ui_ts_money"}, {0, 0, 0, "ui_ts_power"},
      {2, 299999, 60, "ui_ts_money"}, {0, 20000, 20, nullptr},       {2, 300000, 60, nullptr},
  };
  for (const Case& c : cases) {
    const std::string at =
        "tier " + std::to_string(c.tier) + " money " + std::to_string(c.money) + " power " + std::to_string(c.power);
    Playthrough& g = boot({{"total_money", c.money}, {"power_num", c.power}});
    g.sound.take();
    g.press(item(c.tier));
    EXPECT_EQ(g.sound.take(), (std::vector<std::string>{"as_btn", "as_btn"})) << at;
    for (const char* p : {"ui_ts_power", "ui_ts_money"}) {
      EXPECT_EQ(g.shown(p), c.prompt && std::string(c.prompt) == p) << at << " " << p;
    }
    if (c.prompt) {
      expectTierList(g, at);
    } else {
      EXPECT_EQ(g.text("ui_work/txt_name"), "投资股票") << at;
    }
    EXPECT_EQ(money(g), c.money) << at;
    EXPECT_EQ(power(g), c.power) << at;
    EXPECT_EQ(g.app().panel<UI_Work>().work_step, c.prompt ? 0 : 1) << at;
  }
}

// At most three values: the opening one, one after the first hold, a fresh one at the forced close.
TEST_F(Stocks, SellingOrHoldingEndsThePositionAtTheValueOfItsEnd) {
  struct Case {
    const char* what;
    int holds;                         // before selling; 2 is the forced close
    std::vector<int> draws;            // range chance then value, per value shown; then the offer's draw
    std::vector<std::int32_t> values;  // shown while the position is open
    std::int32_t final;
    std::string result;
    const char* sound;
  };
  const Case cases[] = {
      {"sell at once", 0, {50, 800, 99}, {800}, 800, sold(800), "as_win"},
      {"hold then sell", 1, {49, -300, 70, 1300, 99}, {-300, 1300}, 1300, sold(1300), "as_win"},
      {"hold then sell a loss", 1, {80, 300, 0, -1200}, {300, -1200}, -1200, sold(-1200), "as_lose"},
      {"forced close", 2, {60, 900, 10, -500, 20, -1100}, {900, -500}, -1100, forced(-1100), "as_lose"},
      {"forced close at a gain", 2, {10, -700, 30, -900, 55, 450, 99}, {-700, -900}, 450, forced(450), "as_win"},
  };
  for (const Case& c : cases) {
    Playthrough& g = boot();
    open(g, 0, c.draws, 3);
    ASSERT_TRUE(g.shown("ui_work/ui_info_gupiao")) << c.what;
    EXPECT_EQ(g.text("ui_work/ui_info_gupiao/txt_count"), "还有2次机会") << c.what;
    EXPECT_EQ(g.text("ui_work/ui_info_gupiao/txt"), onScreen(c.values[0])) << c.what;
    for (int h = 0; h < std::min(c.holds, 1); ++h) {
      g.press("ui_work/ui_info_gupiao/btn_hold");
      EXPECT_TRUE(g.shown("ui_work/ui_info_gupiao")) << c.what;
      EXPECT_EQ(g.text("ui_work/ui_info_gupiao/txt_count"), "还有1次机会") << c.what;
      EXPECT_EQ(g.text("ui_work/ui_info_gupiao/txt"), onScreen(c.values[1])) << c.what;
    }
    // Nothing is paid or spent while the position is open.
    EXPECT_EQ(money(g), 100000) << c.what;
    EXPECT_EQ(power(g), 100) << c.what;
    g.sound.take();
    g.press(c.holds == 2 ? "ui_work/ui_info_gupiao/btn_hold" : "ui_work/ui_info_gupiao/btn_sell");
    EXPECT_EQ(g.sound.take(), (std::vector<std::string>{"as_btn", "as_btn", c.sound})) << c.what;
    EXPECT_FALSE(g.shown("ui_work/ui_info_gupiao")) << c.what;
    ASSERT_TRUE(g.shown("ui_work/ui_ts_work")) << c.what;
    EXPECT_EQ(g.text("ui_work/ui_ts_work/txt_info"), c.result) << c.what;
    EXPECT_TRUE(g.shown("ui_work/ui_ts_work/btn_ok")) << c.what;
    EXPECT_FALSE(g.shown("ui_work/ui_ts_work/btn_video")) << c.what;
    EXPECT_FALSE(g.shown("ui_work/ui_ts_work/btn_close")) << c.what;
    expectTierList(g, c.what);
    EXPECT_EQ(g.random.queued(), 0u) << c.what;
    EXPECT_TRUE(g.random.problems.empty()) << c.what;
    EXPECT_EQ(g.pref("total_money"), 100000 + c.final) << c.what;
    EXPECT_EQ(g.pref("power_num"), 80) << c.what;
    g.press("ui_work/ui_ts_work/btn_ok");
    EXPECT_FALSE(g.shown("ui_work/ui_ts_work")) << c.what;
    expectTierList(g, c.what);
  }
}

// Only a gain of 1 or more may offer the video, by the chance, and only while videos are on.
TEST_F(Stocks, OnlyAGainOffersTheVideoAndZeroCountsAsALoss) {
  struct Case {
    std::int32_t value;
    int onoff;
    std::vector<int> offer;  // the offer's draw, when one is made
    bool offered;
    const char* sound;
  };
  const Case cases[] = {
      {1, 1, {49}, true, "as_win"},  {1, 1, {50}, false, "as_win"},  {0, 1, {}, false, "as_lose"},
      {-1, 1, {}, false, "as_lose"}, {1300, 0, {}, false, "as_win"}, {1300, 1, {0}, true, "as_win"},
  };
  for (const Case& c : cases) {
    const std::string at = "value " + std::to_string(c.value) + " onoff " + std::to_string(c.onoff);
    // loss range -1200..0, gain range 1..1300
    Playthrough& g = boot({}, {{0, 2, "0"}, {0, 5, "1"}});
    g.app().state.bmob_onoff = c.onoff;
    std::vector<int> draws = {c.value >= 1 ? 50 : 0, c.value};
    draws.insert(draws.end(), c.offer.begin(), c.offer.end());
    open(g, 0, draws);
    g.sound.take();
    g.press("ui_work/ui_info_gupiao/btn_sell");
    EXPECT_EQ(g.random.queued(), 0u) << at;
    EXPECT_TRUE(g.random.problems.empty()) << at;
    EXPECT_EQ(g.sound.take().back(), c.sound) << at;
    EXPECT_EQ(g.shown("ui_work/ui_ts_work/btn_video"), c.offered) << at;
    EXPECT_EQ(g.shown("ui_work/ui_ts_work/btn_close"), c.offered) << at;
    EXPECT_EQ(g.shown("ui_work/ui_ts_work/btn_ok"), !c.offered) << at;
    EXPECT_EQ(money(g), 100000 + c.value) << at;  // paid at once, offer or not
  }
}

// A skipped video pays nothing; the watched one pays the result twice more, once, in the text
// of the ending that closed the position.
TEST_F(Stocks, TheVideoPaysTheMultiplierOnceAndASkippedVideoNothing) {
  struct Case {
    bool forcedClose;
    std::vector<int> draws;
    std::int32_t value;
  };
  const Case cases[] = {{false, {50, 800, 0}, 800}, {true, {50, 300, 50, 400, 99, 1000, 10}, 1000}};
  for (const Case& c : cases) {
    const auto text = c.forcedClose ? forced : sold;
    Playthrough& g = boot({{"total_money", 20000}});
    EXPECT_EQ(g.text("ui_work/ui_ts_work/btn_video/txt"), "3倍收入");
    open(g, 0, c.draws);
    for (int h = 0; h < (c.forcedClose ? 2 : 0); ++h) g.press("ui_work/ui_info_gupiao/btn_hold");
    if (!c.forcedClose) g.press("ui_work/ui_info_gupiao/btn_sell");
    ASSERT_TRUE(g.shown("ui_work/ui_ts_work/btn_video")) << c.value;
    EXPECT_EQ(money(g), 20000 + c.value);
    g.ads.reportLoaded();

    g.press("ui_work/ui_ts_work/btn_video");
    EXPECT_FALSE(g.sound.isPlaying("as_game"));
    EXPECT_EQ(g.host.calls.back(), g.app().settings().host_class + ".seeVideo_game(5)");
    g.ads.reportShowEnd(AdCompletion::Skipped);
    EXPECT_EQ(money(g), 20000 + c.value);
    EXPECT_EQ(g.text("ui_work/ui_ts_work/txt_info"), text(c.value));
    EXPECT_TRUE(g.shown("ui_work/ui_ts_work/btn_video"));

    g.press("ui_work/ui_ts_work/btn_video");
    g.ads.reportShowEnd(AdCompletion::Completed);
    EXPECT_EQ(g.pref("total_money"), 20000 + 3 * c.value);
    EXPECT_EQ(g.text("ui_work/ui_ts_work/txt_info"), text(3 * c.value));
    EXPECT_TRUE(g.sound.isPlaying("as_game"));
    EXPECT_FALSE(g.shown("ui_work/ui_ts_work/btn_video"));
    EXPECT_THROW(g.press("ui_work/ui_ts_work/btn_video"), ScenarioError);
    // The same video reported once more pays nothing.
    g.app().seeVideoSuccess();
    EXPECT_EQ(money(g), 20000 + 3 * c.value);
    g.press("ui_work/ui_ts_work/btn_close");
    EXPECT_FALSE(g.shown("ui_work/ui_ts_work"));
    expectTierList(g, "after the video");
    EXPECT_EQ(power(g), 80);
  }
}

// A player's habitual tap on OK must never start a video: the video button stands elsewhere,
// and the close button is a small one in a corner of the card.
TEST_F(Stocks, TheVideoButtonNeverStandsWhereTheOkButtonStands) {
  Playthrough& g = boot();
  struct Box {
    float x0, y0, x1, y1;
  };
  auto box = [&](const char* name) {
    Node& n = g.node(std::string("ui_work/ui_ts_work/") + name);
    const Vec2 o = n.canvasOrigin();
    const Vec2 s = n.effectiveSize();
    return Box{o.x, o.y, o.x + s.x, o.y + s.y};
  };
  auto overlap = [](Box a, Box b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; };
  const Box ok = box("btn_ok"), video = box("btn_video"), close = box("btn_close");
  const Box card = box("img_frame");
  EXPECT_FALSE(overlap(ok, video));
  EXPECT_FALSE(overlap(ok, close));
  EXPECT_FALSE(overlap(video, close));
  EXPECT_LT(close.x1 - close.x0, 100);
  EXPECT_GT(close.x0, (card.x0 + card.x1) / 2);  // right half
  EXPECT_GT(close.y0, (card.y0 + card.y1) / 2);  // top half
}

// Data the table may hold: bounds written the wrong way round, equal bounds, chances of 0,
// 100 and beyond, a threshold and a cost of 0. Every value lands in a range; counts stay sound.
TEST_F(Stocks, OddTablesStillDrawFromTheirRangesAndKeepTheCountsSound) {
  struct Case {
    const char* what;
    std::vector<Cell> cells;
    std::int32_t lo1, hi1, lo2, hi2;  // what each range holds
    bool first, second;               // which ranges may be hit
  };
  const Case cases[] = {
      {"bounds upside down",
       {{0, 2, "-1200"}, {0, 3, "-300"}, {0, 5, "1300"}, {0, 6, "300"}},
       -1200,
       -300,
       300,
       1300,
       true,
       true},
      {"equal bounds",
       {{0, 2, "-500"}, {0, 3, "-500"}, {0, 5, "700"}, {0, 6, "700"}},
       -500,
       -500,
       700,
       700,
       true,
       true},
      {"chance 0", {{0, 4, "0"}}, -1200, -300, 300, 1300, false, true},
      {"chance 100", {{0, 4, "100"}}, -1200, -300, 300, 1300, true, false},
      {"chance 150", {{0, 4, "150"}}, -1200, -300, 300, 1300, true, false},
      {"chance -5", {{0, 4, "-5"}}, -1200, -300, 300, 1300, false, true},
  };
  for (const Case& c : cases) {
    Playthrough& g = boot({{"total_money", 1000000}, {"power_num", 100}}, c.cells);
    g.app().state.bmob_onoff = 0;  // no offer: every draw is the generator's
    bool hit1 = false, hit2 = false;
    for (int i = 0; i < 60; ++i) {
      const std::int32_t before = money(g);
      g.press(item(0));
      g.press(item(i % 5));
      g.press("ui_work/ui_info_gupiao/btn_sell");
      const std::int32_t v = g.app().panel<UI_Work>().work_value;
      const bool in1 = v >= c.lo1 && v <= c.hi1, in2 = v >= c.lo2 && v <= c.hi2;
      ASSERT_TRUE((in1 && c.first) || (in2 && c.second)) << c.what << " drew " << v;
      hit1 = hit1 || in1;
      hit2 = hit2 || in2;
      EXPECT_EQ(money(g), before + v) << c.what;
      g.press("ui_work/ui_ts_work/btn_ok");
      g.app().state.power_num = 100;
    }
    EXPECT_EQ(hit1, c.first) << c.what;
    EXPECT_EQ(hit2, c.second) << c.what;
  }
  // A range written upside down takes both of its ends.
  Playthrough& g = boot({}, {{0, 2, "-1200"}, {0, 3, "-300"}});
  open(g, 0, {0, -1200});
  g.random.push({0, -300});
  g.press("ui_work/ui_info_gupiao/btn_hold");
  EXPECT_TRUE(g.random.problems.empty());
  EXPECT_EQ(g.text("ui_work/ui_info_gupiao/txt"), onScreen(-300));
}

// A loss larger than the savings leaves them at 0 and does not end the game.
TEST_F(Stocks, AThresholdAndACostOfZeroOpenWithNothingAndALossStopsAtZero) {
  Playthrough& g = boot({{"total_money", 500}, {"power_num", 0}}, {{0, 0, "0"}, {0, 1, "0"}});
  EXPECT_EQ(g.text(item(0) + "/txt0"), "投资0万");
  EXPECT_EQ(g.text(item(0) + "/txt1"), "（体力-0）");
  open(g, 0, {0, -1200});
  ASSERT_TRUE(g.shown("ui_work/ui_info_gupiao"));
  g.press("ui_work/ui_info_gupiao/btn_sell");
  EXPECT_EQ(g.pref("total_money"), 0);
  EXPECT_EQ(g.pref("power_num"), 0);
  EXPECT_FALSE(g.shown("ui_end"));
}

// Nothing of a position is kept: a restart drops it unpaid, and the panel opens on the tiers.
// A quit or a kill with a position open leaves it stored as the step that opened or held it
// left it: the game starts again with the position on screen, the same value and chances, no
// new draw and nothing paid; it then ends as any position does, and the next start shows none.
TEST_F(Stocks, APositionLeftOpenReopensUnchangedAfterARestart) {
  struct Case {
    const char* what;
    int holds;         // before the restart
    int chancesShown;  // after it
  };
  for (const Case& c : {Case{"just opened", 0, 2}, Case{"held once", 1, 1}}) {
    Playthrough& g = boot({{"total_money", 500000}});
    open(g, 2, {99, 20000});
    if (c.holds == 1) {
      g.random.push({0, -7000});
      g.press("ui_work/ui_info_gupiao/btn_hold");
    }
    const std::int32_t value = c.holds == 1 ? -7000 : 20000;
    const std::string text = g.text("ui_work/ui_info_gupiao/txt");
    ASSERT_EQ(text, onScreen(value)) << c.what;
    g.restart();
    EXPECT_EQ(g.pref("total_money"), 500000) << c.what;
    EXPECT_EQ(g.pref("power_num"), 100) << c.what;
    ASSERT_TRUE(g.shown("ui_work/ui_info_gupiao")) << c.what;
    EXPECT_TRUE(g.shown("ui_computer")) << c.what;
    EXPECT_EQ(g.text("ui_work/ui_info_gupiao/txt"), text) << c.what;
    EXPECT_EQ(g.text("ui_work/ui_info_gupiao/txt_count"), "还有" + std::to_string(c.chancesShown) + "次机会");
    EXPECT_EQ(g.text("ui_work/txt_name"), "投资股票") << c.what;
    EXPECT_EQ(g.random.queued(), 0u);
    // A second restart on the way changes nothing either.
    g.restart();
    EXPECT_EQ(g.text("ui_work/ui_info_gupiao/txt"), text) << c.what;
    g.press("ui_work/ui_info_gupiao/btn_sell");
    EXPECT_EQ(g.text("ui_work/ui_ts_work/txt_info"), sold(value)) << c.what;
    EXPECT_EQ(g.pref("total_money"), 500000 + value) << c.what;
    EXPECT_EQ(g.pref("power_num"), 40) << c.what;
    EXPECT_EQ(g.pref("stock_open"), 0) << c.what;
    g.restart();
    EXPECT_FALSE(g.shown("ui_work")) << c.what;
    openFromMenu("ui_computer/btn_press0");
    EXPECT_FALSE(g.shown("ui_work/ui_info_gupiao"));
    expectTierList(g, c.what);
  }
}

// Held to the end after a restart: the forced close draws its fresh value then, from the tier
// that was stored; opened for any other kind, the panel has nothing to show.
TEST_F(Stocks, AReopenedPositionClosesByForceAtTheStoredTier) {
  Playthrough& g = boot({{"total_money", 500000}});
  open(g, 1, {99, 1500});
  g.random.push({99, 2000});
  g.press("ui_work/ui_info_gupiao/btn_hold");
  g.restart();
  g.random.push({0, -4000});
  g.press("ui_work/ui_info_gupiao/btn_hold");
  EXPECT_TRUE(g.random.problems.empty()) << "the draw is of tier 1's loss range";
  EXPECT_EQ(g.text("ui_work/ui_ts_work/txt_info"), forced(-4000));
  EXPECT_EQ(g.pref("total_money"), 500000 - 4000);
  EXPECT_EQ(g.pref("power_num"), 100 - 25);
  g.app().panel<UI_Work>().init(WORK_SHOP);
  EXPECT_TRUE(g.node("ui_work/ui_content").children().empty());
}

}  // namespace
}  // namespace dl
