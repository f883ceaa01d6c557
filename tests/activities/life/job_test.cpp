// Delivery and brick moving, played through the layout: levels, refusals, failures and the video bonus.
#include "core/BtnWork.hpp"
#include "harness.hpp"

namespace dl {
namespace {

using test::GameFixture;

// Expected colour of a level's second line once the level is open and shows its power cost; kBlack
// is expected while the line still shows the progress towards opening.
constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlack{0, 0, 0, 255};

// The two jobs as the player meets them: the menu entry and what the panel shows for them.
struct Side {
  // Appended to "ui_live/btn_press" by open(), so 4 leads to the delivery list and 5 to the brick
  // list.
  int entry;           // life-menu entry
  const char* title;   // list title
  const char* suffix;  // after the level name
  // Base index into job_count: deliveries use entries 0 to 2 and bricks 3 to 5, with the level
  // added. Several tests also compare it with 0 to tell the two kinds apart.
  int count;           // first job_count entry
  // Expected as the argument of the host's seeVideo_game call when the bonus video is started.
  int video;           // the video kind of the bonus
  std::int32_t kind;   // the list items' activity kind
};

const Side kDelivery{4, "送外卖", "外卖", 0, 1, WORK_JOB_WM};
const Side kBricks{5, "搬砖", "搬砖", 3, 2, WORK_JOB_BZ};

// One replaced cell of job_data.csv. The int constructor turns a number into text, while the
// string one keeps the spelling, which matters for a cell such as "08". A literal 0 picks the int
// overload because that is the exact match, so it never becomes a null pointer.
struct Cell {
  Cell(int c, int r, int v) : column(c), row(r), value(std::to_string(v)) {}
  Cell(int c, int r, const char* v) : column(c), row(r), value(v) {}
  int column;
  int row;
  std::string value;
};

using test::Prefs;

struct Jobs : GameFixture {
  // Starts a playthrough with 1000 yuan and 100 power unless a case sets its own values, and with
  // the given table cells replaced. Tests call it again for the next case, so a reference to an
  // earlier game should not be used afterwards.
  Playthrough& boot(const Prefs& prefs = {}, const std::vector<Cell>& cells = {}) {
    // A game left from an earlier boot() must have logged no errors. In a loop this checks the
    // previous case just before it is replaced; the last game of a test is not checked here.
    if (game) {
      EXPECT_TRUE(game->log.errors.empty()) << game->log.errors.front();
    }
    Prefs all = {{"total_money", 1000}, {"power_num", 100}};
    // The case's prefs go behind the defaults, so a key given twice relies on the later entry
    // winning: {"power_num", 8} has to beat the 100 above.
    all.insert(all.end(), prefs.begin(), prefs.end());
    std::vector<test::CellEdit> edits;
    for (const Cell& c : cells) edits.emplace_back("job_data.csv", c.column, c.row, c.value);
    return bootPlaying(all, edits);
  }
  // The playthrough parameter is unnamed and unused; the page opens in the fixture's current game,
  // so the caller must pass the one it booted last.
  void open(Playthrough&, const Side& side) { openFromMenu("ui_live/btn_press" + std::to_string(side.entry)); }
  static std::string item(int level) { return "ui_job/ui_content0/#" + std::to_string(level); }
  static std::int32_t money(Playthrough& g) { return g.app().state.total_money; }
  static std::int32_t power(Playthrough& g) { return g.app().state.power_num; }
  // Save key of a level's job count, for example "job_count4" for bricks at level 1 (3 + 1).
  static std::string key(const Side& side, int level) { return "job_count" + std::to_string(side.count + level); }
};

// A level opens on the count of the level directly below it. The cases stand one short of a
// threshold and exactly on it: 30 and 150 for deliveries, 30 and 120 for bricks. Thus 149
// intermediate deliveries keep the senior level shut and 150 open it.
TEST_F(Jobs, TheListShowsEachLevelWithItsCostOrHowFarItIsFromOpening) {
  struct Case {
    const Side& side;
    Prefs counts;
    const char* txt1[3];
    // True where the level is open, which is also where txt1 holds a cost instead of a progress
    // count.
    bool red[3];
  };
  const Case cases[] = {
      {kDelivery, {}, {"（体力-10）", "（需初级0/30次开启）", "（需中级0/150次开启）"}, {true, false, false}},
      {kDelivery,
       {{"job_count0", 29}},
       {"（体力-10）", "（需初级29/30次开启）", "（需中级0/150次开启）"},
       {true, false, false}},
      {kDelivery,
       {{"job_count0", 30}, {"job_count1", 149}},
       {"（体力-10）", "（体力-15）", "（需中级149/150次开启）"},
       {true, true, false}},
      {kDelivery,
       {{"job_count0", 30}, {"job_count1", 150}},
       {"（体力-10）", "（体力-15）", "（体力-20）"},
       {true, true, true}},
      // deliveries never open a brick level
      {kBricks,
       {{"job_count0", 30}, {"job_count1", 150}},
       {"（体力-15）", "（需初级0/30次开启）", "（需中级0/120次开启）"},
       {true, false, false}},
      {kBricks,
       {{"job_count3", 30}, {"job_count4", 119}},
       {"（体力-15）", "（体力-20）", "（需中级119/120次开启）"},
       {true, true, false}},
      {kBricks,
       {{"job_count3", 30}, {"job_count4", 120}},
       {"（体力-15）", "（体力-20）", "（体力-25）"},
       {true, true, true}},
  };
  const char* const levels[] = {"初级", "中级", "高级"};
  for (const Case& c : cases) {
    Playthrough& g = boot(c.counts);
    open(g, c.side);
    EXPECT_EQ(g.text("ui_job/txt_name"), c.side.title);
    EXPECT_FALSE(g.shown("ui_job/bn_back"));
    EXPECT_TRUE(g.shown("ui_job/bn_close"));
    Node& content = g.node("ui_job/ui_content0");
    // Fatal on purpose, because the loop below addresses the items by index 0 to 2.
    ASSERT_EQ(content.children().size(), 3u);
    EXPECT_EQ(content.size().y, 500);
    for (int l = 0; l < 3; ++l) {
      const std::string at = c.side.title + std::string(" level ") + std::to_string(l) + " " + c.txt1[l];
      EXPECT_EQ(g.text(item(l) + "/txt0"), std::string(levels[l]) + c.side.suffix) << at;
      EXPECT_EQ(g.text(item(l) + "/txt1"), c.txt1[l]) << at;
      EXPECT_EQ(g.node(item(l) + "/txt1").textColor(), c.red[l] ? kRed : kBlack) << at;
      // Items sit 160 apart, starting at -80: the three levels land at -80, -240 and -400.
      EXPECT_EQ(g.node(item(l)).position().y, -80 - 160 * l) << at;
      // The component ties an item to its job: the kind selects delivery or bricks and the index
      // is the level. The null check has to stop the test before the pointer is used.
      const BtnWork* work = g.node(item(l)).componentAs<BtnWork>();
      ASSERT_NE(work, nullptr);
      EXPECT_EQ(work->btn_type, c.side.kind) << at;
      EXPECT_EQ(work->btn_index, l) << at;
    }
  }
}

// The list shows the power cell as the table writes it; the job reads the same cell as a number.
TEST_F(Jobs, TheListShowsThePowerCellAsWrittenAndTheJobTakesItsNumber) {
  struct Case {
    const Side& side;
    Cell cost;
    Prefs counts;
    int level;
    const char* txt1;
    int power;  // the cost as a number
    int pay;    // the commission or the number of bricks drawn
  };
  // Both spellings would go wrong if read as octal: "08" would stop at 0 and "020" would give 16.
  // Column is level + 1, and the power cost is in row 1 for deliveries and row 9 for bricks.
  const Case cases[] = {
      {kDelivery, {1, 1, "08"}, {}, 0, "（体力-08）", 8, 30},
      {kBricks, {2, 9, "020"}, {{"job_count3", 30}}, 1, "（体力-020）", 20, 90},
  };
  for (const Case& c : cases) {
    Prefs prefs = c.counts;
    // The player starts with exactly the cost, so a final power of 0 proves both that the job was
    // affordable and that the decimal value was taken.
    prefs.push_back({"power_num", c.power});
    Playthrough& g = boot(prefs, {c.cost});
    open(g, c.side);
    EXPECT_EQ(g.text(item(c.level) + "/txt1"), c.txt1);
    EXPECT_EQ(g.node(item(c.level) + "/txt1").textColor(), kRed);
    g.random.push({50, c.pay, 99});
    g.press(item(c.level));
    EXPECT_FALSE(g.shown("ui_ts_power")) << c.txt1;
    EXPECT_TRUE(g.shown("ui_job/ui_info0")) << c.txt1;
    EXPECT_EQ(power(g), 0) << c.txt1;
  }
}

// The refusal repeats the progress text of the list in its own dialog, and power and money must
// stay at their starting values.
TEST_F(Jobs, AClosedLevelRefusesWithItsProgressAndSpendsNothing) {
  struct Case {
    const Side& side;
    Prefs counts;
    int level;
    const char* info0;
    const char* info1;
  };
  // The third case has 30 junior deliveries but 29 junior brick jobs, so it would open if the two
  // kinds shared their counts.
  const Case cases[] = {
      {kDelivery, {{"job_count0", 29}}, 1, "当前外卖等级不足", "（需初级29/30次开启）"},
      {kDelivery, {{"job_count0", 30}, {"job_count1", 149}}, 2, "当前外卖等级不足", "（需中级149/150次开启）"},
      {kBricks, {{"job_count0", 30}, {"job_count3", 29}}, 1, "当前搬砖等级不足", "（需初级29/30次开启）"},
      {kBricks, {{"job_count3", 30}, {"job_count4", 119}}, 2, "当前搬砖等级不足", "（需中级119/120次开启）"},
  };
  for (const Case& c : cases) {
    Playthrough& g = boot(c.counts);
    open(g, c.side);
    // Empties the sounds recorded while opening the page, so the check below sees those of this
    // press alone.
    g.sound.take();
    g.press(item(c.level));
    EXPECT_TRUE(g.shown("ui_job/ui_info2")) << c.info1;
    EXPECT_EQ(g.text("ui_job/ui_info2/txt_info0"), c.info0);
    EXPECT_EQ(g.text("ui_job/ui_info2/txt_info1"), c.info1);
    EXPECT_EQ(power(g), 100) << c.info1;
    EXPECT_EQ(money(g), 1000) << c.info1;
    EXPECT_EQ(g.sound.take(), (std::vector<std::string>{"as_btn", "as_btn"}));  // the item's click and the job's
    g.press("ui_job/ui_info2/btn_info20");
    EXPECT_FALSE(g.shown("ui_job/ui_info2"));
  }
}

// Opening thresholds of 2: two junior jobs open the intermediate level at once, two of
// those the senior one; the counts of the other kind stay at 0 and all of them persist.
TEST_F(Jobs, ThreeLevelsPlayedInTurnOpenOneAnotherAndPayTheirRates) {
  struct Job {
    int level;
    int pay;  // the commission or the number of bricks drawn
    // Savings gained by the job. A delivery pays a fixed fee plus the drawn commission, 60 + 30 =
    // 90; bricks pay the drawn number times the level's rate, 60 x 2 = 120.
    std::int32_t gain;
    const char* txt;
    const char* txt_info;
  };
  struct Case {
    const Side& side;
    std::vector<Job> jobs;
    const char* opened1;  // level 1's cost, once open
  };
  const Case cases[] = {
      {kDelivery,
       {{0, 30, 90, "你准时送到顾客手中", "获得60元收入和30元提成"},
        {0, 70, 130, "你准时送到顾客手中", "获得60元收入和70元提成"},
        {1, 100, 340, "你准时送到顾客手中", "获得240元收入和100元提成"},
        {1, 220, 460, "你准时送到顾客手中", "获得240元收入和220元提成"},
        {2, 500, 1500, "你准时送到顾客手中", "获得1000元收入和500元提成"}},
       "（体力-15）"},
      {kBricks,
       {{0, 60, 120, "你今天搬了60块砖，每块砖工钱2元。", "搬砖获得了120元"},
        {0, 100, 200, "你今天搬了100块砖，每块砖工钱2元。", "搬砖获得了200元"},
        {1, 90, 450, "你今天搬了90块砖，每块砖工钱5元。", "搬砖获得了450元"},
        {1, 130, 650, "你今天搬了130块砖，每块砖工钱5元。", "搬砖获得了650元"},
        {2, 140, 2100, "你今天搬了140块砖，每块砖工钱15元。", "搬砖获得了2100元"}},
       "（体力-20）"},
  };
  // Power costs by kind and level. The five jobs use 10+10+15+15+20 = 70 for deliveries and
  // 15+15+20+20+25 = 95 for bricks, so the starting 100 lasts without a refill.
  const int costs[2][3] = {{10, 15, 20}, {15, 20, 25}};
  for (const Case& c : cases) {
    // The opening thresholds are in row 0 for deliveries and row 8 for bricks; columns 2 and 3
    // belong to levels 1 and 2.
    const int row = c.side.count == 0 ? 0 : 8;
    Playthrough& g = boot({}, {{2, row, 2}, {3, row, 2}});
    open(g, c.side);
    std::int32_t expectMoney = 1000;
    std::int32_t expectPower = 100;
    for (std::size_t i = 0; i < c.jobs.size(); ++i) {
      const Job& j = c.jobs[i];
      // One junior job is done by now, so the still open list must already show 1 of 2 without
      // being reopened.
      if (i == 1) {
        EXPECT_EQ(g.text(item(1) + "/txt1"), "（需初级1/2次开启）");
      }
      g.random.push({50, j.pay, 99});  // on time / unhurt, the pay, no video offer
      g.sound.take();
      g.press(item(j.level));
      expectMoney += j.gain;
      expectPower -= costs[c.side.count == 0 ? 0 : 1][j.level];
      EXPECT_EQ(money(g), expectMoney) << j.txt_info;
      EXPECT_EQ(power(g), expectPower) << j.txt_info;
      EXPECT_EQ(g.text("ui_job/ui_info0/txt"), j.txt);
      EXPECT_EQ(g.text("ui_job/ui_info0/txt_info"), j.txt_info);
      EXPECT_EQ(g.sound.take(), (std::vector<std::string>{"as_btn", "as_btn", "as_win"}));
      g.press("ui_job/ui_info0/btn_ok");
      EXPECT_FALSE(g.shown("ui_job/ui_info0"));
    }
    EXPECT_EQ(g.text(item(1) + "/txt1"), c.opened1);
    EXPECT_EQ(g.node("ui_job/ui_content0").children().size(), 3u);
    // Five jobs with three queued draws each must have used them all; a leftover would mean that a
    // draw was skipped.
    EXPECT_EQ(g.random.queued(), 0u);
    g.restart();
    // The job order leaves counts of 2, 2 and 1. The expression 3 - count swaps base 0 with 3, so
    // the second check reads the other kind's three entries.
    for (int l = 0; l < 3; ++l) {
      EXPECT_EQ(g.pref(key(c.side, l)), l < 2 ? 2 : 1) << c.side.title << l;
      EXPECT_EQ(g.pref("job_count" + std::to_string(3 - c.side.count + l)), 0) << c.side.title << l;
    }
    EXPECT_EQ(g.pref("total_money"), expectMoney);
  }
}

// Checks both sides of the limit at the first level: 9 and 10 power for deliveries, 14 and 15 for
// bricks. The refused attempt must leave power, money and the job count as they were.
TEST_F(Jobs, PowerEqualToTheCostIsEnoughAndOneLessOpensTheShortagePrompt) {
  for (const Side* side : {&kDelivery, &kBricks}) {
    const int cost = side == &kDelivery ? 10 : 15;
    Playthrough& g = boot({{"power_num", cost - 1}});
    open(g, *side);
    g.press(item(0));
    EXPECT_TRUE(g.shown("ui_ts_power")) << side->title;
    EXPECT_FALSE(g.shown("ui_job/ui_info0"));
    EXPECT_FALSE(g.shown("ui_job/ui_info1"));
    EXPECT_EQ(power(g), cost - 1);
    EXPECT_EQ(money(g), 1000);
    EXPECT_EQ(g.app().state.job_count[static_cast<std::size_t>(side->count)], 0);

    Playthrough& h = boot({{"power_num", cost}});
    open(h, *side);
    h.random.push({50, side == &kDelivery ? 30 : 60, 99});
    h.press(item(0));
    EXPECT_FALSE(h.shown("ui_ts_power")) << side->title;
    EXPECT_TRUE(h.shown("ui_job/ui_info0"));
    EXPECT_EQ(power(h), 0);
    EXPECT_EQ(h.pref(key(*side, 0)), 1);
  }
}

// A late delivery is fined and an injury billed: the power is gone, the job does not count,
// and a penalty larger than the savings leaves them at 0 without ending the game.
TEST_F(Jobs, ALateDeliveryOrAnInjuryCostsThePenaltyAndDoesNotCount) {
  struct Case {
    const Side& side;
    Prefs prefs;
    int level;
    int draw;
    const char* txt;
    const char* txt_info0;
    const char* txt_info1;
    std::int32_t moneyAfter;
    std::int32_t powerAfter;
  };
  const char* late = "你送外卖严重超时了！客人放弃外卖并投诉了你！";
  const char* hurt = "你搬砖不小心砸伤了自己！";
  // The first draw decides, and a value below the chance fails: 9 is late for a junior delivery
  // and 7 an injury for junior bricks. In the senior cases the penalty exceeds the savings, as
  // with 600 against a fine of 1000, and the result is 0 rather than -400.
  const Case cases[] = {
      {kDelivery, {}, 0, 9, "送货失败", late, "你被罚了50元！", 950, 90},
      {kDelivery,
       {{"job_count0", 30}, {"job_count1", 150}, {"total_money", 600}},
       2,
       14,
       "送货失败",
       late,
       "你被罚了1000元！",
       0,
       80},
      {kBricks, {}, 0, 7, "搬砖失败", hurt, "被送往医院救护花了200元！", 800, 85},
      {kBricks,
       {{"job_count3", 30}, {"job_count4", 120}, {"total_money", 100}},
       2,
       11,
       "搬砖失败",
       hurt,
       "被送往医院救护花了2000元！",
       0,
       75},
  };
  for (const Case& c : cases) {
    Playthrough& g = boot(c.prefs);
    open(g, c.side);
    const std::int32_t countBefore = g.app().state.job_count[static_cast<std::size_t>(c.side.count + c.level)];
    // A single draw is enough here, since a failed job has no pay to draw and no video to offer.
    g.random.push({c.draw});
    g.sound.take();
    g.press(item(c.level));
    EXPECT_TRUE(g.shown("ui_job/ui_info1")) << c.txt_info1;
    EXPECT_FALSE(g.shown("ui_job/ui_info0"));
    EXPECT_EQ(g.text("ui_job/ui_info1/txt"), c.txt);
    EXPECT_EQ(g.text("ui_job/ui_info1/txt_info0"), c.txt_info0);
    EXPECT_EQ(g.text("ui_job/ui_info1/txt_info1"), c.txt_info1);
    // Read from the saved prefs, so the penalty and the power must be stored as soon as the dialog
    // appears.
    EXPECT_EQ(g.pref("total_money"), c.moneyAfter) << c.txt_info1;
    EXPECT_EQ(g.pref("power_num"), c.powerAfter) << c.txt_info1;
    EXPECT_EQ(g.app().state.job_count[static_cast<std::size_t>(c.side.count + c.level)], countBefore);
    EXPECT_EQ(g.sound.take(), (std::vector<std::string>{"as_btn", "as_btn", "as_lose"}));
    EXPECT_FALSE(g.shown("ui_end"));
    g.press("ui_job/ui_info1/btn_info10");
    EXPECT_FALSE(g.shown("ui_job/ui_info1"));
  }
  // The draw at the chance itself is on time and unhurt.
  for (const Side* side : {&kDelivery, &kBricks}) {
    Playthrough& g = boot();
    open(g, *side);
    // The values 10 and 8 equal the junior chances, one above the failing draws 9 and 7 in the
    // cases above.
    g.random.push({side == &kDelivery ? 10 : 8, side == &kDelivery ? 30 : 60, 99});
    g.press(item(0));
    EXPECT_TRUE(g.shown("ui_job/ui_info0")) << side->title;
    EXPECT_EQ(g.pref(key(*side, 0)), 1);
  }
}

// Chances of 0 and 100, and an equal smallest and largest pay, whatever the generator draws.
TEST_F(Jobs, ChancesOfZeroAndAHundredAndEqualPayRangesHold) {
  struct Case {
    std::vector<Cell> cells;
    const Side& side;
    bool fails;
    std::int32_t change;  // savings change per job
  };
  // Rows 3, 4 and 6 hold the smallest pay, the largest pay and the failure chance of deliveries;
  // bricks have them in rows 11, 12 and 14. Equal limits fix the pay: 60 + 55 = 115 for a delivery
  // and 80 x 2 = 160 for bricks.
  const Case cases[] = {
      {{{1, 6, 0}, {1, 3, 55}, {1, 4, 55}}, kDelivery, false, 115},
      {{{1, 6, 100}}, kDelivery, true, -50},
      {{{1, 14, 0}, {1, 11, 80}, {1, 12, 80}}, kBricks, false, 160},
      {{{1, 14, 100}}, kBricks, true, -200},
  };
  for (const Case& c : cases) {
    Playthrough& g = boot({{"total_money", 5000}}, c.cells);
    g.app().state.bmob_onoff = 0;  // no offer, so every draw is the generator's
    open(g, c.side);
    // Nothing is queued, so five rounds sample the generator itself. Junior jobs use at most 5 x
    // 15 = 75 of the 100 power.
    for (int i = 0; i < 5; ++i) {
      g.press(item(0));
      EXPECT_EQ(g.shown("ui_job/ui_info1"), c.fails) << c.side.title << i;
      EXPECT_EQ(money(g), 5000 + c.change * (i + 1)) << c.side.title << i;
      g.press(c.fails ? "ui_job/ui_info1/btn_info10" : "ui_job/ui_info0/btn_ok");
    }
    EXPECT_EQ(g.app().state.job_count[static_cast<std::size_t>(c.side.count)], c.fails ? 0 : 5);
  }
}

// The offer's draw is compared with a chance of 50: 49 brings the video button and 50 the plain
// confirmation. When switched off, the job must not take a third draw at all.
TEST_F(Jobs, TheVideoIsOfferedBelowTheChanceAndOnlyWhenSwitchedOn) {
  struct Case {
    int onoff;
    std::vector<int> draws;  // on time, commission, then the offer's draw when switched on
    bool offered;
  };
  const Case cases[] = {{1, {50, 30, 49}, true}, {1, {50, 30, 50}, false}, {0, {50, 30}, false}};
  for (const Case& c : cases) {
    Playthrough& g = boot();
    g.app().state.bmob_onoff = c.onoff;
    open(g, kDelivery);
    g.random.push(c.draws);
    g.press(item(0));
    // Catches a draw that was queued but not taken, so the switched-on cases prove that the offer
    // was really drawn for.
    EXPECT_EQ(g.random.queued(), 0u);
    EXPECT_EQ(g.shown("ui_job/ui_info0/btn_video"), c.offered) << c.draws.back();
    EXPECT_EQ(g.shown("ui_job/ui_info0/btn_close"), c.offered);
    // The dialog has two exits: btn_ok without an offer, btn_close beside the video button with
    // one.
    EXPECT_EQ(g.shown("ui_job/ui_info0/btn_ok"), !c.offered);
    EXPECT_EQ(money(g), 1090);  // paid at once, offer or not
  }
}

// A skipped video pays nothing and keeps the offer; the watched one then pays the job twice
// more, and the offer is gone so it cannot be had again from that dialog.
TEST_F(Jobs, TheVideoBonusPaysOnceAndASkippedVideoNothing) {
  struct Case {
    const Side& side;
    int pay;
    std::int32_t gain;
    const char* before;
    const char* after;
  };
  // The bonus adds twice the job's gain to what was already paid. The delivery goes from 60 + 40 =
  // 100 to 180 + 120 = 300 in total, and the text is rewritten to the tripled sums.
  const Case cases[] = {
      {kDelivery, 40, 100, "获得60元收入和40元提成", "获得180元收入和120元提成"},
      {kBricks, 80, 160, "搬砖获得了160元", "搬砖获得了480元"},
  };
  for (const Case& c : cases) {
    Playthrough& g = boot();
    open(g, c.side);
    EXPECT_EQ(g.text("ui_job/ui_info0/btn_video/txt"), "3倍收入");
    // The last draw of 0 is below the offer chance, so the video button appears.
    g.random.push({50, c.pay, 0});
    g.press(item(0));
    ASSERT_TRUE(g.shown("ui_job/ui_info0/btn_video")) << c.side.title;
    EXPECT_EQ(money(g), 1000 + c.gain);
    g.ads.reportLoaded();

    g.press("ui_job/ui_info0/btn_video");
    // The game music has to stop while the video runs; it is checked to be playing again after the
    // completed one.
    EXPECT_FALSE(g.sound.isPlaying("as_game"));
    EXPECT_EQ(g.host.calls.back(),
              g.app().settings().host_class + ".seeVideo_game(" + std::to_string(c.side.video) + ")");
    g.ads.reportShowEnd(AdCompletion::Skipped);
    EXPECT_EQ(money(g), 1000 + c.gain) << c.side.title;
    EXPECT_EQ(g.text("ui_job/ui_info0/txt_info"), c.before);
    EXPECT_TRUE(g.shown("ui_job/ui_info0/btn_video"));

    g.press("ui_job/ui_info0/btn_video");
    g.ads.reportShowEnd(AdCompletion::Completed);
    EXPECT_EQ(g.pref("total_money"), 1000 + 3 * c.gain) << c.side.title;
    EXPECT_EQ(g.text("ui_job/ui_info0/txt_info"), c.after);
    EXPECT_TRUE(g.sound.isPlaying("as_game"));
    EXPECT_FALSE(g.shown("ui_job/ui_info0/btn_video"));
    // The button is hidden now, so the harness refuses the press, and the number of shows stays at
    // the two started before.
    EXPECT_THROW(g.press("ui_job/ui_info0/btn_video"), ScenarioError);
    EXPECT_EQ(g.ads.shows.size(), 2u);
    g.ads.reportShowEnd(AdCompletion::Completed);  // the same video reported twice pays once
    EXPECT_EQ(money(g), 1000 + 3 * c.gain) << c.side.title;
    g.press("ui_job/ui_info0/btn_close");
    EXPECT_FALSE(g.shown("ui_job/ui_info0"));
    EXPECT_EQ(money(g), 1000 + 3 * c.gain);
  }
}

TEST_F(Jobs, ClosingReturnsToTheMenuAndReopeningShowsTheOtherKindWithNoDialogLeft) {
  // With 29 junior deliveries, level 1 is one job short, so pressing it opens the refusal dialog
  // this test needs.
  Playthrough& g = boot({{"job_count0", 29}});
  open(g, kDelivery);
  g.press(item(1));
  ASSERT_TRUE(g.shown("ui_job/ui_info2"));
  g.press("ui_job/btn_info20");
  g.press("ui_job/bn_close");
  EXPECT_FALSE(g.shown("ui_job"));
  EXPECT_TRUE(g.shown("ui_live"));
  g.press("ui_live/btn_press5");
  EXPECT_TRUE(g.shown("ui_job"));
  EXPECT_FALSE(g.shown("ui_job/ui_info2"));
  EXPECT_EQ(g.text("ui_job/txt_name"), "搬砖");
  // Three items, not six: the delivery entries must be gone when the same panel is filled again
  // for bricks.
  EXPECT_EQ(g.node("ui_job/ui_content0").children().size(), 3u);
  // The progress reads 0 and not 29, so it comes from the brick counts and not from the deliveries
  // shown before.
  EXPECT_EQ(g.text(item(1) + "/txt1"), "（需初级0/30次开启）");
}

}  // namespace
}  // namespace dl
