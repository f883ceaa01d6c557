// Job applications, played through the layout: sending, the weighted answer, the day's work,
// the refusals for want of power, and tables whose chances leave gaps or hold zeros.
#include "activities/computer/UI_Offer.hpp"
#include "harness.hpp"

namespace dl {
namespace {

using test::crlf;
using test::GameFixture;
using test::Prefs;

const char* const kEntry = "ui_computer/btn_press3";
const char* const kSend = "ui_offer/ui_info0/btn_info1";
const char* const kClose = "ui_offer/ui_info0/btn_info0";
const char* const kDecline = "ui_offer/ui_info1/btn_info10";
const char* const kAccept = "ui_offer/ui_info1/btn_info11";
const char* const kNoOffer = "你投了一堆简历，然而没有一个公司对你有兴趣...";

// An offer table with the three chances given; the wages and powers are fixed so that a
// case can tell the two offers apart, and the first wage needs the 万 formatting.
std::string offerTable(const std::string& c0, const std::string& c1, const std::string& c2) {
  return crlf(
      {"工作,日薪,体力消耗,概率", "说明,元,体力,百分比", "甲工,12345,30," + c0, "乙工,800,50," + c1, "（无）,,," + c2});
}

std::string offerText(const std::string& job, const std::string& wage) {
  return "xx公司要你临时做" + job + "，日薪" + wage + "元，你去吗?";
}

std::string paidText(const std::string& money) {
  return "你屁颠屁颠的去工作了！忙活了一天..\n\n<color=#0096E5>你赚到了" + money + "元薪水</color>";
}

struct Offers : GameFixture {
  Playthrough& open(const Prefs& prefs, const std::string& table = {}) {
    if (game) {
      EXPECT_TRUE(game->log.errors.empty()) << game->log.errors.front();
    }
    Prefs all = {{"total_money", 1000}, {"power_num", 100}};
    all.insert(all.end(), prefs.begin(), prefs.end());
    std::vector<std::pair<std::string, std::string>> files;
    if (!table.empty()) files.emplace_back("offer_data.csv", table);
    return openActivity(kEntry, all, {}, files);
  }
  static std::int32_t money(Playthrough& g) { return g.app().state.total_money; }
  static std::int32_t power(Playthrough& g) { return g.app().state.power_num; }
};

TEST_F(Offers, TheMenuOpensTheSendingDialogAndItsCloseLeavesThePanel) {
  Playthrough& g = open({});
  EXPECT_TRUE(g.shown("ui_offer/ui_info0"));
  EXPECT_FALSE(g.shown("ui_offer/ui_info1"));
  EXPECT_EQ(g.text("ui_offer/txt_name"), "投简历");
  EXPECT_EQ(g.text("ui_offer/ui_info0/txt_power"), "体力-10");
  EXPECT_EQ(g.text("ui_offer/ui_info0/txt_info"), "你这个年纪，很难找工作，可能要投递很多简历才有机会...");
  g.sound.take();
  g.press(kClose);
  EXPECT_FALSE(g.shown("ui_offer"));
  EXPECT_EQ(g.sound.take(), (std::vector<std::string>{"as_btn"}));
  EXPECT_EQ(power(g), 100);
}

// The shipped table and row 20 of all_data as the player meets them: a draw per batch.
TEST_F(Offers, EachBatchCostsItsPowerAndTheDrawPicksTheAnswer) {
  Playthrough& g = open({});
  struct Case {
    int draw;
    const char* offer;  // the offer shown, or null for the no-offer popup
    const char* wage;
    const char* power;
  };
  const Case cases[] = {
      {0, "传单派发员", "360", "体力-25"},  {29, "传单派发员", "360", "体力-25"}, {30, "仓库搬运工", "650", "体力-40"},
      {44, "仓库搬运工", "650", "体力-40"}, {45, nullptr, nullptr, nullptr},      {99, nullptr, nullptr, nullptr},
  };
  std::int32_t expectedPower = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.draw);
    g.random.push({c.draw});
    g.press(kSend);
    expectedPower -= 10;
    EXPECT_EQ(power(g), expectedPower);
    EXPECT_EQ(g.pref("power_num"), expectedPower);
    EXPECT_TRUE(g.shown("ui_offer/ui_info0"));  // the sending dialog stays for the next batch
    if (c.offer) {
      EXPECT_TRUE(g.shown("ui_offer/ui_info1"));
      EXPECT_FALSE(g.shown("ui_ts_info"));
      EXPECT_EQ(g.text("ui_offer/ui_info1/txt_info"), offerText(c.offer, c.wage));
      EXPECT_EQ(g.text("ui_offer/ui_info1/txt_power"), c.power);
      g.press(kDecline);  // declining costs nothing more
      EXPECT_FALSE(g.shown("ui_offer/ui_info1"));
    } else {
      EXPECT_FALSE(g.shown("ui_offer/ui_info1"));
      EXPECT_TRUE(g.shown("ui_ts_info"));
      EXPECT_EQ(g.text("ui_ts_info/txt_info"), kNoOffer);
      g.press("ui_ts_info/btn_ts0");
    }
    EXPECT_EQ(power(g), expectedPower);
    EXPECT_EQ(money(g), 1000);
  }
  EXPECT_TRUE(g.random.problems.empty());
}

// The wage is shown as the table writes it in the offer and formatted in the payment; it is
// paid in full at once, with the job's power, and both are in the save.
TEST_F(Offers, AcceptingPaysTheWholeWageAtOnce) {
  Playthrough& g = open({}, offerTable("40", "20", "40"));
  g.random.push({0});
  g.press(kSend);
  EXPECT_EQ(g.text("ui_offer/ui_info1/txt_info"), offerText("甲工", "12345"));
  EXPECT_EQ(g.text("ui_offer/ui_info1/txt_power"), "体力-30");
  g.sound.take();
  g.press(kAccept);
  EXPECT_EQ(g.sound.take(), (std::vector<std::string>{"as_btn", "as_win"}));
  EXPECT_FALSE(g.shown("ui_offer/ui_info1"));
  EXPECT_TRUE(g.shown("ui_offer/ui_info0"));
  EXPECT_EQ(g.text("ui_ts_info/txt_info"), paidText("1万2345"));
  EXPECT_EQ(money(g), 1000 + 12345);
  EXPECT_EQ(power(g), 100 - 10 - 30);
  EXPECT_EQ(g.text("txt_money"), "存款: 1万3345元");
  g.restart();
  EXPECT_EQ(g.pref("total_money"), 13345);
  EXPECT_EQ(g.pref("power_num"), 60);
}

// Power equal to a cost is enough, both to send and to go to work; the day ends at 0 power.
TEST_F(Offers, PowerExactlyTheCostIsEnough) {
  Playthrough& g = open({{"power_num", 10 + 50}}, offerTable("40", "20", "40"));
  g.random.push({40});
  g.press(kSend);
  EXPECT_EQ(power(g), 50);
  ASSERT_EQ(g.text("ui_offer/ui_info1/txt_info"), offerText("乙工", "800"));
  g.press(kAccept);
  EXPECT_EQ(power(g), 0);
  EXPECT_EQ(money(g), 1800);
  EXPECT_EQ(g.text("ui_ts_info/txt_info"), paidText("800"));
  EXPECT_FALSE(g.shown("ui_ts_power"));
}

// Short of power the prompt opens, nothing is spent or drawn, and the open dialog stays.
TEST_F(Offers, ShortOfPowerNothingIsSpentAndTheDialogStays) {
  {
    Playthrough& g = open({{"power_num", 9}});
    g.random.push({0});
    g.press(kSend);
    EXPECT_TRUE(g.shown("ui_ts_power"));
    EXPECT_FALSE(g.shown("ui_offer/ui_info1"));
    EXPECT_EQ(g.random.queued(), 1u);  // no answer was drawn
    EXPECT_EQ(power(g), 9);
  }
  // An offer found with power left for the resumes but not for the job (40 > 30 left).
  Playthrough& g = open({{"power_num", 10 + 39}}, offerTable("40", "20", "40"));
  g.random.push({40});
  g.press(kSend);
  g.press(kAccept);
  EXPECT_TRUE(g.shown("ui_ts_power"));
  EXPECT_EQ(power(g), 39);
  EXPECT_EQ(money(g), 1000);
  EXPECT_EQ(g.pref("total_money"), 1000);
  g.random.push({99});  // closing the prompt draws the chance of the power-video offer: none
  g.press("ui_ts_power/btn_power_no0");
  EXPECT_TRUE(g.shown("ui_offer/ui_info1"));
  EXPECT_EQ(g.text("ui_offer/ui_info1/txt_info"), offerText("乙工", "800"));
  g.press(kDecline);
  EXPECT_FALSE(g.shown("ui_offer/ui_info1"));
  EXPECT_EQ(power(g), 39);
}

// Chances are read as given: a row of chance 0 is never the answer, and draws beyond the
// chances' sum (when they add up to less than 100) bring no offer, like the no-offer row.
TEST_F(Offers, ZeroChancesAreNeverDrawnAndGapsBringNoOffer) {
  struct Case {
    const char* what;
    std::string table;
    int draw;
    const char* offer;  // the job offered, or null for the no-offer popup
  };
  const Case cases[] = {
      {"first offer impossible", offerTable("0", "50", "50"), 0, "乙工"},
      {"second offer impossible", offerTable("50", "0", "50"), 50, nullptr},
      {"no offer impossible", offerTable("50", "50", "0"), 99, "乙工"},
      {"only no offer", offerTable("0", "0", "100"), 0, nullptr},
      {"chances add to 60, draw in the gap", offerTable("30", "20", "10"), 60, nullptr},
      {"chances add to 60, last draw", offerTable("30", "20", "10"), 99, nullptr},
      {"chances add to 60, an offer", offerTable("30", "20", "10"), 49, "乙工"},
      {"all chances 0", offerTable("0", "0", "0"), 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Playthrough& g = open({}, c.table);
    g.random.push({c.draw});
    g.press(kSend);
    EXPECT_EQ(power(g), 90);
    EXPECT_EQ(g.shown("ui_offer/ui_info1"), c.offer != nullptr);
    if (c.offer) {
      EXPECT_EQ(g.text("ui_offer/ui_info1/txt_info"), offerText(c.offer, "800"));
      continue;
    }
    EXPECT_EQ(g.app().panel<UI_Offer>().offer_index, UI_Offer::kNoOffer);
    EXPECT_EQ(g.text("ui_ts_info/txt_info"), kNoOffer);
    EXPECT_EQ(money(g), 1000);
  }
}

// After a draw that found nothing, the next batch and its offer work as ever.
TEST_F(Offers, AnEmptyDrawLeavesTheNextBatchWhole) {
  Playthrough& g = open({}, offerTable("30", "20", "10"));
  g.random.push({75});
  g.press(kSend);
  g.press("ui_ts_info/btn_ts0");
  bool logged = false;
  for (const std::string& line : g.log.lines) logged = logged || line.find("offer_index = -1") != std::string::npos;
  EXPECT_TRUE(logged);
  g.random.push({10});
  g.press(kSend);
  g.press(kAccept);
  EXPECT_EQ(money(g), 1000 + 12345);
  EXPECT_EQ(power(g), 100 - 10 - 10 - 30);
}

}  // namespace
}  // namespace dl
