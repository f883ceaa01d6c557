// The lottery and the slot machine, played through the computer menu: lists, refusals, draws,
// results, payment and the triple video.
#include <cmath>
#include <map>

#include "core/BtnWork.hpp"
#include "harness.hpp"
#include "platform/press_rule.hpp"

namespace dl {
namespace {

using test::GameFixture;
using test::Prefs;

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlue{0, 155, 255, 255};
constexpr Color kBlack{0, 0, 0, 255};

// The two games as the player meets them.
struct Mode {
  const char* entry;  // computer-menu entry
  const char* file;   // its table
  int outcomes;
  std::int32_t kind;  // the list items' activity kind
  const char* title;
  const char* resultTitle;
  const char* totalPrefix;
};
const Mode kLottery{"ui_computer/btn_press7", "lottery_data.csv", 5, WORK_CAI_PIAO, "彩票", "彩票结果", "本次彩票获得"};
const Mode kSlots{"ui_computer/btn_press8", "slot_data.csv", 6, WORK_TIGER, "老虎机", "老虎机结果", "本次获得"};

struct Outcome {
  std::string name;
  std::int32_t amount, weight, cap;
};
struct Option {
  std::int32_t draws, price, power;
};

// A table in the shipped layout: outcomes in columns 0 to 3, options in columns 4 to 6.
std::string table(const std::vector<Outcome>& outcomes, const std::vector<Option>& options) {
  std::string text = "奖项,奖金,权重,每次上限,张数,价格,体力\r\n名,奖金,份数,上限,张数,价格,体力\r\n";
  for (std::size_t r = 0; r < outcomes.size(); ++r) {
    const Outcome& o = outcomes[r];
    text += o.name + "," + std::to_string(o.amount) + "," + std::to_string(o.weight) + "," + std::to_string(o.cap);
    if (r < options.size()) {
      const Option& p = options[r];
      text += "," + std::to_string(p.draws) + "," + std::to_string(p.price) + "," + std::to_string(p.power);
    } else {
      text += ",,,";
    }
    if (r + 1 < outcomes.size()) text += "\r\n";  // no line break after the last row
  }
  return text;
}

// Weights 10 each for the prizes and 60 (or 50) for the miss: a draw r below 10 is outcome 0,
// below 20 outcome 1, and so on; the miss pays 50, which a no-win result never pays.
std::vector<Outcome> lotteryOutcomes() {
  return {{"头奖", 1000, 10, 0}, {"二奖", 500, 10, 0}, {"三奖", 300, 10, 0}, {"四奖", 100, 10, 0}, {"未中", 50, 60, 0}};
}
std::vector<Outcome> slotOutcomes() {
  return {{"七七七", 10000, 10, 0}, {"钻石", 9000, 10, 0}, {"铃铛", 300, 10, 0},
          {"樱桃", 100, 10, 0},     {"西瓜", 200, 10, 0},  {"没中", 50, 50, 0}};
}
const std::vector<Option> kOptions = {{1, 100, 1}, {5, 200, 2}, {1000, 0, 0}};

struct CaiPiao : GameFixture {
  Playthrough& open(const Mode& mode, const Prefs& prefs = {}, const std::vector<test::CellEdit>& cells = {},
                    const std::vector<std::pair<std::string, std::string>>& files = {}) {
    Prefs all = {{"is_sound", 1}, {"total_money", 10000}, {"power_num", 100}};
    all.insert(all.end(), prefs.begin(), prefs.end());
    Playthrough& g = bootPlaying(all, cells, files);
    openFromMenu(mode.entry);
    return g;
  }
  // The fixture tables of both games.
  Playthrough& openFixture(const Mode& mode, const std::vector<Outcome>& outcomes, const Prefs& prefs = {},
                           const std::vector<Option>& options = kOptions) {
    return open(mode, prefs, {}, {{mode.file, table(outcomes, options)}});
  }
  static std::string item(int i) { return "ui_cai_piao/ui_content/#" + std::to_string(i); }
  static std::int32_t money(Playthrough& g) { return g.app().state.total_money; }
  // The summary's lines as shown: prize name and amount, then the count.
  static std::vector<std::pair<std::string, std::string>> summary(Playthrough& g) {
    std::vector<std::pair<std::string, std::string>> lines;
    for (int j = 0; j < 5; ++j) {
      const std::string line = "ui_cai_piao/ui_info0/img_frame/txt_j" + std::to_string(j);
      if (g.shown(line)) lines.emplace_back(g.text(line), g.text(line + "/txt"));
    }
    return lines;
  }
  // OK, or the close button when the video is offered: both pay the total.
  static void closeSummary(Playthrough& g) {
    g.press(g.shown("ui_cai_piao/ui_info0/btn_ok") ? "ui_cai_piao/ui_info0/btn_ok" : "ui_cai_piao/ui_info0/btn_close");
  }
  using Lines = std::vector<std::pair<std::string, std::string>>;
};

TEST_F(CaiPiao, EachGameShowsItsPrizeTableAndThreeOptions) {
  struct Case {
    const Mode& mode;
    const char* heading;
    const char* prizes[4];
    const char* txt0[3];
    const char* txt1[3];
  };
  const Case cases[] = {
      {kLottery,
       "奖项说明",
       {"一等奖: 500万元", "二等奖: 10万元", "三等奖: 3000元", "四等奖: 100元"},
       {"买1张", "买5张", "买20张"},
       {"（体力-1  200元）", "（体力-2  1000元）", "（体力-5  4000元）"}},
      {kSlots,
       "777大奖: 100万元",
       {"钻石奖: 3万元", "铃铛奖: 3000元", "樱桃奖: 250元", "西瓜奖: 1000元"},
       {"买1张", "买10张", "买50张"},
       {"（体力-1  500元）", "（体力-2  5000元）", "（体力-5  2万5000元）"}},
  };
  for (const Case& c : cases) {
    Playthrough& g = open(c.mode);
    EXPECT_EQ(g.app().state.game_work_type, c.mode.kind);
    EXPECT_EQ(g.text("ui_cai_piao/txt_name"), c.mode.title);
    EXPECT_FALSE(g.shown("ui_cai_piao/bn_back"));
    EXPECT_TRUE(g.shown("ui_cai_piao/bn_close"));
    for (const char* d : {"ui_info0", "ui_info1", "ui_info2"}) EXPECT_FALSE(g.shown(std::string("ui_cai_piao/") + d));
    EXPECT_EQ(g.text("ui_cai_piao/img_info/txt0"), c.heading);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(g.text("ui_cai_piao/img_info/txt_j" + std::to_string(k)), c.prizes[k]);
    Node& content = g.node("ui_cai_piao/ui_content");
    EXPECT_EQ(content.size().y, 350);
    const auto items = test::shownItems(g, "ui_cai_piao/ui_content");
    ASSERT_EQ(items.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      const auto& it = items[static_cast<std::size_t>(i)];
      EXPECT_EQ(it.txt0, c.txt0[i]);
      EXPECT_EQ(it.txt1, c.txt1[i]);
      EXPECT_EQ(it.color1, kRed);
      EXPECT_EQ(it.kind, c.mode.kind);
      EXPECT_EQ(it.index, i);
      EXPECT_EQ(it.y, -55 - 110 * i);
    }
    g.press("ui_cai_piao/bn_close");
    EXPECT_FALSE(g.shown("ui_cai_piao"));
  }
}

// Power is checked first; equal amounts are enough; a refusal takes nothing and draws nothing.
TEST_F(CaiPiao, ShortPowerThenShortMoneyRefuseAndEqualIsEnough) {
  struct Case {
    std::int32_t power, money;
    const char* prompt;  // null: the purchase goes through
  };
  const Case cases[] = {{0, 0, "ui_ts_power"}, {0, 100, "ui_ts_power"}, {1, 99, "ui_ts_money"}, {1, 100, nullptr}};
  for (const Mode* mode : {&kLottery, &kSlots}) {
    for (const Case& c : cases) {
      Playthrough& g = openFixture(*mode, mode == &kLottery ? lotteryOutcomes() : slotOutcomes(),
                                   {{"power_num", c.power}, {"total_money", c.money}});
      if (!c.prompt) g.random.push({99});  // a miss
      g.press(item(0));
      const std::string at = std::string(mode->title) + " power " + std::to_string(c.power);
      if (c.prompt) {
        EXPECT_TRUE(g.shown(c.prompt)) << at;
        EXPECT_FALSE(g.shown("ui_cai_piao/ui_info1")) << at;
        EXPECT_EQ(money(g), c.money) << at;
        EXPECT_EQ(g.app().state.power_num, c.power) << at;
      } else {
        EXPECT_TRUE(g.shown("ui_cai_piao/ui_info1")) << at;
        EXPECT_EQ(g.random.queued(), 0u);
        EXPECT_EQ(g.pref("total_money"), 0) << at;
        EXPECT_EQ(g.pref("power_num"), 0) << at;
      }
    }
  }
}

// One draw never opens the summary: a win is paid at once, a miss pays nothing.
TEST_F(CaiPiao, ASingleDrawWinsOneOrNothingAndIsSettledAtOnce) {
  struct Case {
    const Mode& mode;
    int draw;
    const char* info;
    Color color;
    std::int32_t paid;
    const char* sound;
  };
  const Case cases[] = {
      {kLottery, 0, "恭喜你获得了头奖1000元", kBlue, 1000, "as_win"},
      {kLottery, 19, "恭喜你获得了二奖500元", kBlue, 500, "as_win"},
      {kLottery, 25, "恭喜你获得了三奖300元", kBlue, 300, "as_win"},
      {kLottery, 30, "恭喜你获得了四奖100元", kBlue, 100, "as_lose"},
      {kLottery, 40, "太可惜了，你差一点就中奖了！", kBlack, 0, "as_lose"},
      {kSlots, 5, "恭喜你获得了七七七1万元", kBlue, 10000, "as_win"},
      {kSlots, 39, "恭喜你获得了樱桃100元", kBlue, 100, "as_lose"},
      {kSlots, 45, "恭喜你获得了西瓜200元", kBlue, 200, "as_win"},
      {kSlots, 99, "太可惜了，你差一点就中奖了！", kBlack, 0, "as_lose"},
  };
  for (const Case& c : cases) {
    Playthrough& g = openFixture(c.mode, &c.mode == &kLottery ? lotteryOutcomes() : slotOutcomes());
    g.sound.take();
    g.random.push({c.draw});
    g.press(item(0));
    EXPECT_FALSE(g.shown("ui_cai_piao/ui_info0")) << c.info;
    ASSERT_TRUE(g.shown("ui_cai_piao/ui_info1")) << c.info;
    EXPECT_EQ(g.text("ui_cai_piao/ui_info1/img_frame/txt"), c.mode.resultTitle);
    EXPECT_EQ(g.text("ui_cai_piao/ui_info1/txt_info"), c.info);
    EXPECT_EQ(g.node("ui_cai_piao/ui_info1/txt_info").textColor(), c.color) << c.info;
    EXPECT_EQ(g.pref("total_money"), 10000 - 100 + c.paid) << c.info;
    // the item's click, the purchase's, then the result's sound
    EXPECT_EQ(g.sound.take(), (std::vector<std::string>{"as_btn", "as_btn", c.sound})) << c.info;
    g.press("ui_cai_piao/btn_info10");
    EXPECT_FALSE(g.shown("ui_cai_piao/ui_info1"));
    EXPECT_EQ(money(g), 10000 - 100 + c.paid) << c.info;
  }
}

// The lottery's ticket against the numbers drawn: "开奖号码：3 8 1 6 0\n你的号码：2 7 <blue>1 6 0</blue>".
struct Ticket {
  std::string drawn, mine;  // five digits each
  int blue = 0;             // digits of mine inside the colour tag
  bool blueAtEnd = false;   // the tag holds the last digits
};
std::string digitsOf(const std::string& s) {
  std::string d;
  for (char ch : s) {
    if (ch >= '0' && ch <= '9') d += ch;
  }
  return d;
}
Ticket readTicket(const std::string& text) {
  Ticket t;
  const std::size_t nl = text.find('\n');
  EXPECT_NE(nl, std::string::npos) << text;
  t.drawn = digitsOf(text.substr(0, nl));
  const std::string second = text.substr(nl + 1);
  const std::string tag = "<color=#0096E5>";
  const std::size_t open = second.find(tag);
  if (open == std::string::npos) {
    t.mine = digitsOf(second);
    return t;
  }
  const std::size_t close = second.find("</color>", open);
  const std::string inside = second.substr(open + tag.size(), close - open - tag.size());
  t.mine = digitsOf(second.substr(0, open)) + digitsOf(inside) + digitsOf(second.substr(close));
  t.blue = static_cast<int>(digitsOf(inside).size());
  t.blueAtEnd = close + 8 == second.size();
  return t;
}

// The result shows the draw: in the lottery the ticket matches the last 5 - k numbers drawn for
// prize k and not the one before, a miss not even the last; in the slot machine the reels show
// three of the prize's picture, a miss never three of a kind. Nothing more is drawn for it.
TEST_F(CaiPiao, TheResultShowsTheDrawThatGaveIt) {
  struct Case {
    const Mode& mode;
    int draw;
    int outcome;  // 5 (lottery) or 6 (slots): a miss
  };
  const Case cases[] = {{kLottery, 0, 0},  {kLottery, 19, 1}, {kLottery, 25, 2}, {kLottery, 30, 3},
                        {kLottery, 40, 4}, {kSlots, 5, 0},    {kSlots, 15, 1},   {kSlots, 25, 2},
                        {kSlots, 39, 3},   {kSlots, 45, 4},   {kSlots, 99, 5}};
  const char* const reelOf[] = {"fx_reel0", "fx_reel3", "fx_reel2", "fx_reel1", "fx_reel4"};
  for (const Case& c : cases) {
    const bool lottery = &c.mode == &kLottery;
    const std::string at = std::string(c.mode.title) + " outcome " + std::to_string(c.outcome);
    Playthrough& g = openFixture(c.mode, lottery ? lotteryOutcomes() : slotOutcomes());
    g.random.push({c.draw});
    g.press(item(0));
    EXPECT_EQ(g.random.queued(), 0u) << at;
    EXPECT_TRUE(g.random.problems.empty()) << at;
    EXPECT_EQ(g.shown("ui_cai_piao/ui_info1/txt_draw"), lottery) << at;
    EXPECT_EQ(g.shown("ui_cai_piao/ui_info1/ui_reels"), !lottery) << at;
    if (lottery) {
      const std::string text = g.text("ui_cai_piao/ui_info1/txt_draw");
      EXPECT_EQ(text.rfind("开奖号码：", 0), 0u) << text;
      EXPECT_NE(text.find("你的号码："), std::string::npos) << text;
      const Ticket t = readTicket(text);
      ASSERT_EQ(t.drawn.size(), 5u) << text;
      ASSERT_EQ(t.mine.size(), 5u) << text;
      const int matched = c.outcome < 4 ? 5 - c.outcome : 0;
      EXPECT_EQ(t.blue, matched) << text;
      if (matched > 0) {
        EXPECT_TRUE(t.blueAtEnd) << text;
      }
      EXPECT_EQ(t.drawn.substr(5 - matched), t.mine.substr(5 - matched)) << text;
      if (matched < 5) {
        EXPECT_NE(t.drawn[4 - matched], t.mine[4 - matched]) << text;
      }
      continue;
    }
    std::vector<std::string> reels;
    for (int i = 0; i < 3; ++i) reels.push_back(g.node("ui_cai_piao/ui_info1/img_reel" + std::to_string(i)).sprite());
    if (c.outcome < 5) {
      EXPECT_EQ(reels, std::vector<std::string>(3, reelOf[c.outcome])) << at;
    } else {
      EXPECT_FALSE(reels[0] == reels[1] && reels[1] == reels[2]) << at;
    }
  }
}

// Many tickets: the summary shows the best one of them against the numbers drawn.
TEST_F(CaiPiao, TheSummaryShowsTheBestTicketOrSpin) {
  Playthrough& g = openFixture(kLottery, lotteryOutcomes());
  g.random.push({35, 99, 15, 99, 30});  // 四奖, the miss, 二奖, the miss, 四奖
  g.press(item(1));
  ASSERT_TRUE(g.shown("ui_cai_piao/ui_info0"));
  const std::string text = g.text("ui_cai_piao/ui_info0/txt_draw");
  EXPECT_NE(text.find("你最好的一张："), std::string::npos) << text;
  EXPECT_EQ(readTicket(text).blue, 4) << text;  // 二奖
  g.press("ui_cai_piao/ui_info0/btn_ok");

  Playthrough& h = openFixture(kSlots, slotOutcomes());
  h.random.push({45, 99, 25, 39, 99});  // 西瓜, the miss, 铃铛, 樱桃, the miss
  h.press(item(1));
  ASSERT_TRUE(h.shown("ui_cai_piao/ui_info0/ui_reels"));
  EXPECT_FALSE(h.shown("ui_cai_piao/ui_info0/txt_draw"));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(h.node("ui_cai_piao/ui_info0/img_reel" + std::to_string(i)).sprite(), "fx_reel2");
}

// Two or more wins: the prizes in outcome order with their counts, the total (the miss's
// amount included), OK in the lottery whatever the total, and the payment on OK, once.
TEST_F(CaiPiao, TheSummaryListsThePrizesAndPaysOnceWhenClosed) {
  Playthrough& g = openFixture(kLottery, lotteryOutcomes());
  g.sound.take();
  g.random.push({0, 35, 9, 99, 15});  // 头奖, 四奖, 头奖, the miss, 二奖
  g.press(item(1));
  ASSERT_TRUE(g.shown("ui_cai_piao/ui_info0"));
  EXPECT_EQ(g.text("ui_cai_piao/ui_info0/img_frame/txt"), "彩票结果");
  EXPECT_EQ(summary(g), (Lines{{"头奖  1000元", "x2"}, {"二奖  500元", "x1"}, {"四奖  100元", "x1"}}));
  EXPECT_EQ(g.text("ui_cai_piao/ui_info0/txt_info"), "本次彩票获得2650元");
  EXPECT_TRUE(g.shown("ui_cai_piao/ui_info0/btn_ok"));
  EXPECT_FALSE(g.shown("ui_cai_piao/ui_info0/btn_video"));
  EXPECT_FALSE(g.shown("ui_cai_piao/ui_info0/btn_close"));
  EXPECT_EQ(g.sound.take(), (std::vector<std::string>{"as_btn", "as_btn", "as_win"}));
  EXPECT_EQ(g.pref("total_money"), 9800);  // nothing paid while it is open
  g.press("ui_cai_piao/ui_info0/btn_ok");
  EXPECT_FALSE(g.shown("ui_cai_piao/ui_info0"));
  EXPECT_EQ(g.pref("total_money"), 9800 + 2650);
  EXPECT_THROW(g.press("ui_cai_piao/ui_info0/btn_ok"), ScenarioError);
  // A second summary with fewer lines hides the ones left from the first.
  g.random.push({99, 99, 20, 99, 29});
  g.press(item(1));
  EXPECT_EQ(summary(g), (Lines{{"三奖  300元", "x2"}}));
  EXPECT_EQ(g.text("ui_cai_piao/ui_info0/txt_info"), "本次彩票获得750元");
  g.press("ui_cai_piao/ui_info0/btn_ok");
  EXPECT_EQ(money(g), 9800 + 2650 - 200 + 750);
}

// A cap of 1 takes the outcome out of the pool once drawn, for the rest of that purchase only.
TEST_F(CaiPiao, ACapOfOneAllowsOneDrawPerPurchaseHoweverManyDraws) {
  auto outcomes = lotteryOutcomes();
  outcomes[0].cap = 1;
  Playthrough& g = openFixture(kLottery, outcomes);
  // Once 头奖 is drawn the pool holds 90 entries and its first one is 二奖's.
  g.random.push({0, 0, 0, 89, 0});
  g.press(item(1));
  EXPECT_TRUE(g.random.problems.empty()) << g.random.problems.front();
  EXPECT_EQ(summary(g), (Lines{{"头奖  1000元", "x1"}, {"二奖  500元", "x3"}}));
  g.press("ui_cai_piao/ui_info0/btn_ok");
  // The next purchase starts with 头奖 back in the pool.
  g.random.push({0, 89, 89, 89, 0});
  g.press(item(1));
  EXPECT_TRUE(g.random.problems.empty());
  EXPECT_EQ(summary(g), (Lines{{"头奖  1000元", "x1"}, {"二奖  500元", "x1"}}));
  g.press("ui_cai_piao/ui_info0/btn_ok");
  // Heavily weighted and capped: every purchase of 1000 seeded draws gets it exactly once.
  outcomes[0].weight = 1000;
  Playthrough& h = openFixture(kLottery, outcomes);
  for (int p = 0; p < 20; ++p) {
    h.press(item(2));
    ASSERT_TRUE(h.shown("ui_cai_piao/ui_info0"));
    const Lines lines = summary(h);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], (std::pair<std::string, std::string>{"头奖  1000元", "x1"})) << "purchase " << p;
    h.press("ui_cai_piao/ui_info0/btn_ok");
  }
}

// A negative cap and a weight of 0 keep an outcome out of the pool, in both games.
TEST_F(CaiPiao, ANegativeCapOrAZeroWeightIsNeverDrawn) {
  for (const Mode* mode : {&kLottery, &kSlots}) {
    auto outcomes = mode == &kLottery ? lotteryOutcomes() : slotOutcomes();
    outcomes[0].cap = -1;
    outcomes[0].weight = 1000;
    outcomes[1].weight = 0;
    Playthrough& g = openFixture(*mode, outcomes);
    // The pool starts at outcome 2: entry 0 is its, the last one the miss's.
    g.random.push({0, 79, 0, 79, 79});
    g.press(item(1));
    EXPECT_TRUE(g.random.problems.empty()) << g.random.problems.front();
    EXPECT_EQ(summary(g), (Lines{{outcomes[2].name + "  300元", "x2"}}));
    closeSummary(g);
    std::map<std::string, int> seen;
    for (int p = 0; p < 10; ++p) {
      g.press(item(2));
      for (const auto& [line, count] : summary(g)) seen[line.substr(0, line.find("  "))] += std::stoi(count.substr(1));
      closeSummary(g);
    }
    EXPECT_EQ(seen.count(outcomes[0].name), 0u) << mode->title;
    EXPECT_EQ(seen.count(outcomes[1].name), 0u) << mode->title;
    EXPECT_GT(seen[outcomes[2].name], 0) << mode->title;
  }
}

// The slot machine offers the video from a total of 20000 with two wins; the lottery never.
TEST_F(CaiPiao, ASlotTotalOf20000OffersTheVideoAnd19999OnlyOk) {
  struct Case {
    const Mode& mode;
    std::int32_t second;  // the amount of outcome 1; outcome 0 pays 10000
    bool offered;
  };
  const Case cases[] = {{kSlots, 10000, true}, {kSlots, 9999, false}, {kLottery, 10000, false}};
  for (const Case& c : cases) {
    auto outcomes = &c.mode == &kSlots ? slotOutcomes() : lotteryOutcomes();
    outcomes[0].amount = 10000;
    outcomes[1].amount = c.second;
    outcomes.back().amount = 0;
    Playthrough& g = openFixture(c.mode, outcomes, {}, {{1, 100, 1}, {2, 100, 2}, {1, 0, 0}});
    g.app().state.bmob_onoff = 0;  // the offer does not depend on the video switches
    g.random.push({0, 10});
    g.press(item(1));
    const std::string at = std::string(c.mode.title) + " " + std::to_string(10000 + c.second);
    ASSERT_TRUE(g.shown("ui_cai_piao/ui_info0")) << at;
    EXPECT_EQ(g.text("ui_cai_piao/ui_info0/txt_info"), c.mode.totalPrefix + App::getMoneyStr(10000 + c.second) + "元");
    EXPECT_EQ(g.shown("ui_cai_piao/ui_info0/btn_video"), c.offered) << at;
    EXPECT_EQ(g.shown("ui_cai_piao/ui_info0/btn_close"), c.offered) << at;
    EXPECT_EQ(g.shown("ui_cai_piao/ui_info0/btn_ok"), !c.offered) << at;
    // Closing, with OK or the close button, pays the single total once.
    g.press(c.offered ? "ui_cai_piao/ui_info0/btn_close" : "ui_cai_piao/ui_info0/btn_ok");
    EXPECT_FALSE(g.shown("ui_cai_piao/ui_info0"));
    EXPECT_EQ(g.pref("total_money"), 10000 - 100 + 10000 + c.second) << at;
    EXPECT_THROW(g.press("ui_cai_piao/ui_info0/btn_close"), ScenarioError);
    EXPECT_THROW(g.press("ui_cai_piao/ui_info0/btn_ok"), ScenarioError);
  }
  // A single win of a large prize is paid at once, with no offer.
  auto outcomes = slotOutcomes();
  outcomes[0].amount = 50000;
  Playthrough& g = openFixture(kSlots, outcomes);
  g.random.push({0});
  g.press(item(0));
  EXPECT_FALSE(g.shown("ui_cai_piao/ui_info0"));
  EXPECT_EQ(g.text("ui_cai_piao/ui_info1/txt_info"), "恭喜你获得了七七七5万元");
  EXPECT_EQ(money(g), 10000 - 100 + 50000);
}

// The video pays three times the total instead of it, whatever the other rewards' multiplier;
// a skipped video pays nothing and leaves the offer; nothing pays again afterwards.
TEST_F(CaiPiao, TheVideoPaysThreeTimesTheTotalAndNothingElse) {
  Playthrough& g = openFixture(kSlots, slotOutcomes());
  g.app().state.bmob_free_bs = 5;
  g.ads.reportLoaded();
  EXPECT_EQ(g.text("ui_cai_piao/ui_info0/btn_video/txt"), "3倍收入");
  g.random.push({0, 15, 0, 99, 99});  // 七七七 x2, 钻石, two misses: 29100
  g.press(item(1));
  ASSERT_TRUE(g.shown("ui_cai_piao/ui_info0/btn_video"));
  EXPECT_EQ(g.text("ui_cai_piao/ui_info0/txt_info"), "本次获得2万9100元");
  const std::int32_t paidIn = 10000 - 200;
  EXPECT_EQ(money(g), paidIn);

  g.press("ui_cai_piao/ui_info0/btn_video");
  EXPECT_FALSE(g.sound.isPlaying("as_game"));
  EXPECT_EQ(g.host.calls.back(), g.app().settings().host_class + ".seeVideo_game(9)");
  g.ads.reportShowEnd(AdCompletion::Skipped);
  EXPECT_EQ(money(g), paidIn);
  EXPECT_TRUE(g.shown("ui_cai_piao/ui_info0/btn_video"));
  EXPECT_TRUE(g.shown("ui_cai_piao/ui_info0/btn_close"));

  g.press("ui_cai_piao/ui_info0/btn_video");
  g.ads.reportShowEnd(AdCompletion::Completed);
  EXPECT_EQ(g.pref("total_money"), paidIn + 3 * 29100);
  EXPECT_FALSE(g.shown("ui_cai_piao/ui_info0"));
  EXPECT_THROW(g.press("ui_cai_piao/ui_info0/btn_close"), ScenarioError);
  // A second report of the same video finds nothing left to pay.
  g.app().seeVideoSuccess();
  EXPECT_EQ(g.pref("total_money"), paidIn + 3 * 29100);
}

// Where OK stands in one state, neither the video nor the close button stands in the other.
TEST_F(CaiPiao, TheVideoButtonNeverStandsWhereOkStands) {
  Playthrough& g = openFixture(kSlots, slotOutcomes());
  g.random.push({0, 0});
  g.press(item(1));
  ASSERT_TRUE(g.shown("ui_cai_piao/ui_info0/btn_video"));
  Node& ok = g.node("ui_cai_piao/ui_info0/btn_ok");
  const Vec2 o = ok.canvasOrigin();
  const Vec2 s = ok.effectiveSize();
  for (float fx : {0.02f, 0.5f, 0.98f}) {
    for (float fy : {0.02f, 0.5f, 0.98f}) {
      const Vec2 p{o.x + s.x * fx, o.y + s.y * fy};
      for (const char* other : {"btn_video", "btn_close"}) {
        EXPECT_FALSE(contains(g.node(std::string("ui_cai_piao/ui_info0/") + other), p)) << other;
      }
      Node* hit = hitTest(g.root(), p);
      EXPECT_TRUE(hit == nullptr || !hit->isButton()) << (hit ? hit->path() : "");
    }
  }
}

// 100000 seeded draws through the game: each outcome comes out in proportion to its weight.
TEST_F(CaiPiao, SeededDrawsFollowTheWeights) {
  const std::vector<Outcome> outcomes = {{"一", 1, 1, 0}, {"二", 1, 2, 0}, {"三", 1, 3, 0},
                                         {"四", 1, 4, 0}, {"五", 1, 5, 0}, {"空", 1, 5, 0}};
  Playthrough& g = openFixture(kSlots, outcomes);
  constexpr int kPurchases = 100;
  constexpr int kDraws = 1000;
  std::map<std::string, double> seen;
  for (int p = 0; p < kPurchases; ++p) {
    g.press(item(2));
    ASSERT_TRUE(g.shown("ui_cai_piao/ui_info0"));
    EXPECT_EQ(g.text("ui_cai_piao/ui_info0/txt_info"), "本次获得1000元");  // every draw counted
    double wins = 0;
    for (const auto& [line, count] : summary(g)) {
      const double n = std::stoi(count.substr(1));
      seen[line.substr(0, line.find("  "))] += n;
      wins += n;
    }
    seen["空"] += kDraws - wins;
    g.press("ui_cai_piao/ui_info0/btn_ok");
  }
  const double n = kPurchases * kDraws;
  for (const Outcome& o : outcomes) {
    const double p = o.weight / 20.0;
    const double sd = std::sqrt(n * p * (1 - p));
    EXPECT_LE(std::abs(seen[o.name] - n * p), 4 * sd) << o.name << " " << seen[o.name] << " of " << n;
  }
}

}  // namespace
}  // namespace dl
