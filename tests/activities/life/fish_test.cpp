// Fishing and insect catching, each twin played through its layout on the same fixture table:
// the list, the tool purchase, the draw, the counts and what a restart keeps.
#include <algorithm>

#include "core/BtnWork.hpp"
#include "harness.hpp"

namespace dl {
namespace {

using test::crlf;
using test::DataCopy;
using test::GameFixture;

// Colours expected on a row's detail text: red when the place is open, black when its tool is
// still missing.
const Color kRed{255, 0, 0, 255};
const Color kBlack{0, 0, 0, 255};

// What differs between the two panels under test. Every TEST_P body reads its paths, keys and
// messages from here, so an expectation that holds for only one twin has to become a field.
struct Twin {
  const char* name;
  const char* panel;       // "ui_fish"
  const char* menuButton;  // the life-menu entry
  const char* table;       // the twin's own data file
  const char* key;         // prefix of its keys and log lines
  const char* title;
  const char* empty;  // the empty-handed message
  // Expected btn_type on the BtnWork of each list row.
  std::int32_t workKind;
  const char* otherPanel;
  const char* otherMenuButton;
  const char* otherKey;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of Twin; otherwise failures would show the struct's raw bytes.
void PrintTo(const Twin& t, std::ostream* os) {
  *os << t.name;
}

// The last three fields of each entry repeat the other entry's panel, menuButton and key, so a
// change to one twin has to be mirrored in the other.
const Twin kTwins[] = {
    {"Fish", "ui_fish", "ui_live/btn_press2", "fish_data.csv", "fish", "钓鱼", "你折腾了半天，一个屁都没钓上来...",
     WORK_FISH, "ui_catch", "ui_live/btn_press3", "catch"},
    {"Catch", "ui_catch", "ui_live/btn_press3", "catch_data.csv", "catch", "捕虫", "你折腾了半天，一个屁都没捉到...",
     WORK_CATCH, "ui_fish", "ui_live/btn_press2", "fish"},
};

// Place 0: an ordinary spread of weights with two impossible kinds; place 1: nothing but
// "nothing"; place 2: weights that stop at 70, and one fixed count. Places 0 and 2 need the
// same tool.
const std::string kTable = crlf({
    "项目,地点一,地点二,地点三,单价",
    "行名或种类名,第一个地点,第二个地点,第三个地点,单价",
    "地点名,甲地,乙地,丙地,",
    "所需工具,甲具,乙具,甲具,",
    "工具价格,800,12000,50000,",
    "简介,一,二,三,",
    "每次体力,8,12,20,",
    "甲类,34,0,10,10",
    "乙类,22,0,10,20",
    "丙类,12,0,10,30",
    "丁类,7,0,10,40",
    "戊类,3,0,10,50",
    "己类,0,0,10,60",
    "庚类,0,0,10,70",
    "没有,22,100,0,",
    "最少,2,1,3,",
    "最多,6,5,3,",
});

// Same order as the kind rows of kTable, so the index is also the number in the "_num" keys. Index
// 7 is the empty outcome and has no entry here.
const char* const kKinds[] = {"甲类", "乙类", "丙类", "丁类", "戊类", "己类", "庚类"};

struct Gather : GameFixture, ::testing::WithParamInterface<Twin> {
  const Twin& twin() { return GetParam(); }
  std::string key(const char* what, int i) { return std::string(twin().key) + what + std::to_string(i); }
  std::string at(const std::string& path) { return std::string(twin().panel) + "/" + path; }

  // Opens the twin's panel on a game with the given savings, power and open places, with kTable in
  // place of that twin's data file only. A test may call it again to start over with other values.
  Playthrough& boot(std::int32_t money, std::int32_t power, std::initializer_list<int> openPlaces = {}) {
    test::Prefs prefs = {{"is_sound", 1}, {"total_money", money}, {"power_num", power}};
    for (int p : openPlaces) prefs.emplace_back(key("_open", p), 1);
    return openActivity(twin().menuButton, prefs, {}, {{twin().table, kTable}});
  }
  std::string item(int i, const char* child) {
    return game->text(at("ui_content0/#" + std::to_string(i) + "/" + child));
  }
  Color itemColor(int i) { return game->node(at("ui_content0/#" + std::to_string(i) + "/txt1")).textColor(); }
  void press(int place) { game->press(at("ui_content0/#" + std::to_string(place))); }
  // Scans from the newest line back. rfind with position 0 matches only at the start of a line,
  // and no match gives an empty string, so a comparison fails instead of reading past the end.
  std::string lastLog(const std::string& prefix) {
    const auto& lines = game->log.lines;
    auto it = std::find_if(lines.rbegin(), lines.rend(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    return it == lines.rend() ? "" : *it;
  }
  // Matches by prefix only, so "_count = 3" would also count a line ending in 30; the counts in
  // kTable stay below 10.
  int countLogs(const std::string& prefix) {
    const auto& lines = game->log.lines;
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
  // Reads the saved counts, not the running state, so a catch that was never written to the save
  // shows up as a mismatch.
  std::vector<std::int32_t> held() {
    std::vector<std::int32_t> out;
    for (int k = 0; k < 7; ++k) out.push_back(game->pref(key("_num", k)));
    return out;
  }
};

TEST_P(Gather, TheListShowsLockedPlacesInBlackAndOpenOnesWithTheirPowerCostInRed) {
  Playthrough& game = boot(1000, 100, {1});
  EXPECT_TRUE(game.shown("ui_live"));
  EXPECT_EQ(game.text(at("txt_name")), twin().title);
  EXPECT_FALSE(game.shown(at("bn_back")));
  EXPECT_TRUE(game.shown(at("bn_close")));
  const std::string places[] = {"甲地", "乙地", "丙地"};
  // An open place drops the tool from its text and keeps the cost; the locked ones name both.
  const std::string details[] = {"（需要甲具  体力-8）", "（体力-12）", "（需要甲具  体力-20）"};
  const Color colours[] = {kBlack, kRed, kBlack};
  Node& content = game.node(at("ui_content0"));
  // Has to be an ASSERT, since the loop below indexes the children directly.
  ASSERT_EQ(content.children().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(item(i, "txt0"), places[i]);
    EXPECT_EQ(item(i, "txt1"), details[i]);
    EXPECT_EQ(itemColor(i), colours[i]) << i;
    Node& node = *content.children()[static_cast<std::size_t>(i)];
    // Rows hang downwards from the top at a pitch of 160: -80, -240, -400.
    EXPECT_EQ(node.position().y, -80.0f - 160.0f * static_cast<float>(i));
    const BtnWork* work = node.componentAs<BtnWork>();
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->btn_type, twin().workKind);
    EXPECT_EQ(work->btn_index, i);
  }
}

TEST_P(Gather, ALockedPlaceOffersItsToolAndTakesNoPowerNorADraw) {
  Playthrough& game = boot(1000, 100);
  // A marker value: if it is still queued after the press, nothing was drawn.
  game.random.push({5});
  press(2);
  EXPECT_TRUE(game.shown(at("ui_info2")));
  EXPECT_EQ(game.text(at("ui_info2/txt_info0")), "你没有甲具，无法在丙地...");
  // A price of 50000 is written as 5万, while the 800 of place 0 further down stays in plain yuan.
  EXPECT_EQ(game.text(at("ui_info2/txt_info1")), "是否花费5万元购买甲具?");
  EXPECT_EQ(game.app().state.power_num, 100);
  EXPECT_EQ(game.random.queued(), 1u);
  // Declines the offer: the dialog closes, and neither the open flag nor the savings change.
  game.press(at("ui_info2/btn_info20"));
  EXPECT_FALSE(game.shown(at("ui_info2")));
  EXPECT_EQ(game.pref(key("_open", 2)), 0);
  EXPECT_EQ(game.app().state.total_money, 1000);
  press(0);
  EXPECT_EQ(game.text(at("ui_info2/txt_info1")), "是否花费800元购买甲具?");
}

// Savings equal to the price are enough; one yuan short brings the money prompt instead.
TEST_P(Gather, BuyingAToolOpensOnlyThatPlaceOfThisPanel) {
  {
    Playthrough& game = boot(799, 100);
    press(0);
    game.press(at("ui_info2/btn_info21"));
    EXPECT_TRUE(game.shown("ui_ts_money"));
    // The money prompt comes up with the purchase dialog still open behind it.
    EXPECT_TRUE(game.shown(at("ui_info2")));
    EXPECT_EQ(game.pref("total_money"), 799);
    EXPECT_EQ(game.pref(key("_open", 0)), 0);
    EXPECT_EQ(itemColor(0), kBlack);
  }
  Playthrough& game = boot(800, 100);
  // Buying must not start an attempt by itself: this draw stays queued and power stays at 100.
  game.random.push({5});
  press(0);
  game.press(at("ui_info2/btn_info21"));
  EXPECT_FALSE(game.shown("ui_ts_money"));
  EXPECT_FALSE(game.shown(at("ui_info2")));
  EXPECT_EQ(game.pref("total_money"), 0);
  EXPECT_EQ(game.app().state.power_num, 100);
  EXPECT_EQ(game.random.queued(), 1u);
  EXPECT_EQ(game.text("ui_ts_info/txt_info"), "<color=#0096E5>你购买了甲具</color>");
  EXPECT_EQ(game.pref(key("_open", 0)), 1);
  EXPECT_EQ(game.pref(key("_open", 1)), 0);
  // Place 2 asks for the same tool as place 0 and still stays locked, because the purchase is
  // recorded per place, not per tool.
  EXPECT_EQ(game.pref(key("_open", 2)), 0);
  EXPECT_EQ(game.pref(std::string(twin().otherKey) + "_open0"), 0);
  // The list has to show the new state at once, without the panel being reopened.
  EXPECT_EQ(item(0, "txt1"), "（体力-8）");
  EXPECT_EQ(itemColor(0), kRed);
  EXPECT_EQ(item(2, "txt1"), "（需要甲具  体力-20）");
  EXPECT_EQ(itemColor(2), kBlack);

  game.press("ui_ts_info/btn_ts0");
  game.press(at("bn_close"));
  game.press(twin().otherMenuButton);
  // Only the colour is compared, because kTable replaces this twin's file and not the other's.
  EXPECT_EQ(game.node(std::string(twin().otherPanel) + "/ui_content0/#0/txt1").textColor(), kBlack);
}

TEST_P(Gather, PowerEqualToTheCostAllowsAnAttemptAndNoPowerRefusesTheNext) {
  {
    Playthrough& game = boot(1000, 7, {0});
    // Power 7 is below the cost of 8, so both the kind and the count must stay queued.
    game.random.push({0, 2});
    press(0);
    EXPECT_TRUE(game.shown("ui_ts_power"));
    EXPECT_EQ(game.pref("power_num"), 7);
    EXPECT_EQ(game.random.queued(), 2u);
  }
  Playthrough& game = boot(1000, 8, {0});
  // Discards the sounds made while booting, so the later take holds only those of the attempt.
  game.sound.take();
  // 34 is the first value past the band 0 to 33 of the first kind, so it gives kind 1; the 4 is
  // the count, within the 2 to 6 of place 0.
  game.random.push({34, 4});
  press(0);
  EXPECT_EQ(game.pref("power_num"), 0);
  EXPECT_TRUE(game.shown(at("ui_info0")));
  EXPECT_EQ(game.text(at("ui_info0/txt_info")), "乙类 x4");
  EXPECT_EQ(held(), (std::vector<std::int32_t>{0, 4, 0, 0, 0, 0, 0}));
  EXPECT_EQ(game.sound.take(), (std::vector<std::string>{"as_btn", "as_btn", "as_win"}));
  EXPECT_EQ(lastLog(std::string(twin().key) + "_index = "), std::string(twin().key) + "_index = 1");
  EXPECT_EQ(lastLog(std::string(twin().key) + "_count = "), std::string(twin().key) + "_count = 4");
  game.press(at("ui_info0/btn_info0"));
  EXPECT_FALSE(game.shown(at("ui_info0")));

  game.random.push({0, 2});
  press(0);
  EXPECT_TRUE(game.shown("ui_ts_power"));
  EXPECT_EQ(game.random.queued(), 2u);
  EXPECT_EQ(held()[1], 4);
}

// The bands of 34, 22, 12, 7, 3, 0, 0 and 22 laid end to end; the two empty ones are skipped.
TEST_P(Gather, TheDrawWalksThePositiveWeightsInOrder) {
  Playthrough& game = boot(1000, 100, {0});
  // The first and last value of each band. Running totals are 34, 56, 68, 75 and 78; the two zero
  // weights add nothing, so 78 goes straight to the empty outcome, numbered 7 here.
  const std::pair<int, int> draws[] = {{0, 0},  {33, 0}, {34, 1}, {55, 1}, {56, 2}, {67, 2},
                                       {68, 3}, {74, 3}, {75, 4}, {77, 4}, {78, 7}, {99, 7}};
  std::vector<std::int32_t> expected(7, 0);
  for (auto [r, kind] : draws) {
    // Both values are used even when nothing is caught. A count left in the queue would be taken
    // as the next kind and shift every later draw.
    game.random.push({r, 2});
    press(0);
    if (kind == 7) {
      EXPECT_EQ(game.text("ui_ts_info/txt_info"), twin().empty) << r;
      EXPECT_FALSE(game.shown(at("ui_info0"))) << r;
      game.press("ui_ts_info/btn_ts0");
    } else {
      EXPECT_EQ(game.text(at("ui_info0/txt_info")), std::string(kKinds[kind]) + " x2") << r;
      expected[static_cast<std::size_t>(kind)] += 2;
      game.press(at("ui_info0/btn_info0"));
    }
  }
  EXPECT_EQ(held(), expected);
  // Twelve attempts at 8 cost 96, which the starting 100 just covers.
  EXPECT_EQ(game.pref("power_num"), 100 - 12 * 8);
  EXPECT_TRUE(game.random.problems.empty());
}

TEST_P(Gather, AllWeightOnNothingAlwaysComesBackEmptyHandedAndStillCostsPower) {
  Playthrough& game = boot(1000, 100, {1});
  for (int attempt = 1; attempt <= 4; ++attempt) {
    game.sound.take();
    // No draw is scripted: with a weight of 100 on the empty row and 0 on the rest, any value
    // gives the same outcome.
    press(1);
    EXPECT_EQ(game.text("ui_ts_info/txt_info"), twin().empty);
    EXPECT_EQ(game.sound.take(), (std::vector<std::string>{"as_btn", "as_btn", "as_lose"}));
    EXPECT_EQ(game.pref("power_num"), 100 - 12 * attempt);
    game.press("ui_ts_info/btn_ts0");
  }
  EXPECT_FALSE(game.shown(at("ui_info0")));
  EXPECT_EQ(held(), std::vector<std::int32_t>(7, 0));
  EXPECT_EQ(countLogs(std::string(twin().key) + "_index = 7"), 4);
  EXPECT_EQ(countLogs(std::string(twin().key) + "_count = "), 4);  // the count is drawn also for nothing
}

// Place 2 catches exactly 3 each time; its weights stop at 70, and a draw beyond them finds
// nothing, like the empty outcome. The counts add up and a restart keeps them.
TEST_P(Gather, EqualFewestAndMostCatchExactlyThatManyAndTheCountsOutliveARestart) {
  Playthrough& game = boot(1000, 100, {2});
  // Every band here is ten wide, so r / 10 is the kind: 0 and 9 give kind 0, 15 gives 1, 69 gives
  // 6. Five attempts at 20 use up the 100 power exactly.
  for (int r : {0, 9, 69, 15, 70}) {
    game.random.push({r});  // the count comes from the unscripted generator
    press(2);
    if (r < 70) {
      EXPECT_EQ(game.text(at("ui_info0/txt_info")), std::string(kKinds[r / 10]) + " x3") << r;
      game.press(at("ui_info0/btn_info0"));
    } else {
      EXPECT_EQ(game.text("ui_ts_info/txt_info"), twin().empty);
      game.press("ui_ts_info/btn_ts0");
    }
  }
  // Five and not four, since the draw of 70 logs its count too.
  EXPECT_EQ(countLogs(std::string(twin().key) + "_count = 3"), 5);
  EXPECT_EQ(game.pref("power_num"), 0);
  // Kind 0 was caught twice, kinds 1 and 6 once, at 3 each.
  const std::vector<std::int32_t> kept = {6, 3, 0, 0, 0, 0, 3};
  EXPECT_EQ(held(), kept);
  game.restart();
  auto& state = game.app().state;
  // The state keeps a separate array for each twin, so the key picks which one to compare with the
  // saved counts.
  const auto& num = std::string(twin().key) == "fish" ? state.fish_num : state.catch_num;
  EXPECT_EQ(std::vector<std::int32_t>(num.begin(), num.end()), kept);
  const auto& open = std::string(twin().key) == "fish" ? state.fish_open : state.catch_open;
  EXPECT_EQ(open[2], 1);
}

TEST_P(Gather, ReopeningHidesTheDialogsAndAThousandRebuildsLeaveOneList) {
  Playthrough& game = boot(1000, 100, {0});
  game.random.push({0, 2});
  press(0);
  ASSERT_TRUE(game.shown(at("ui_info0")));
  game.press(at("btn_info0"));
  game.node(at("ui_content0")).setPosition({0, 300});  // scrolled down
  game.press(at("bn_close"));
  EXPECT_FALSE(game.shown(twin().panel));
  EXPECT_TRUE(game.shown("ui_live"));
  game.press(twin().menuButton);
  EXPECT_EQ(game.node(at("ui_content0")).position().y, 0);  // back at the top
  EXPECT_EQ(game.node(at("ui_content0")).size().y, 500);
  EXPECT_FALSE(game.shown(at("ui_info0")));
  EXPECT_FALSE(game.shown(at("ui_info1")));
  EXPECT_FALSE(game.shown(at("ui_info2")));
  // A rebuild that added rows without removing the old ones would leave thousands of children
  // instead of 3.
  for (int i = 0; i < 1000; ++i) {
    game.press(at("bn_close"));
    game.press(twin().menuButton);
  }
  game.frames(1);
  EXPECT_EQ(game.node(at("ui_content0")).children().size(), 3u);
  EXPECT_EQ(item(0, "txt1"), "（体力-8）");
}

// Runs each TEST_P once per twin. The name becomes the test's suffix, so it must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Twins, Gather, ::testing::ValuesIn(kTwins),
                         [](const ::testing::TestParamInfo<Twin>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dl
