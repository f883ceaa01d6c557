// Garbage picking and the recycling station, played through the layout: the list, the seven
// outcomes of a picking, the sale that empties every count, the station and its nights.
#include <climits>

#include "core/BtnWork.hpp"
#include "harness.hpp"
#include "story/UI_Result.hpp"

namespace dl {
namespace {

using test::crlf;
using test::GameFixture;
using test::Prefs;

// In this panel red marks a power cost or loss, black a neutral line and kGain something found.
constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlack{0, 0, 0, 255};
constexpr Color kGain{0, 155, 255, 255};

// Bands of the draw: 0-19 甲废, 20-39 乙废, 40-59 丙废, 60-69 丁废, 70-79 戊废, 80-89 chased
// away (9 more power), 90-99 money (30 to 60 yuan).
const std::string kTable = crlf({
    "名称,概率%,最少,最多,单价,扣体力",
    "种类或结果,概率,最少,最多,单价,被赶走扣体力",
    "甲废,20,2,6,3,0",
    "乙废,20,5,5,7,0",
    "丙废,20,1,4,11,0",
    "丁废,10,10,20,2,0",
    "戊废,10,1,1,100,0",
    "被赶走,10,0,0,0,9",
    "零钱,10,30,60,0,0",
});
// The same outcomes with the money gone: the weights stop at 90.
const std::string kShortTable = crlf({
    "名称,概率%,最少,最多,单价,扣体力",
    "种类或结果,概率,最少,最多,单价,被赶走扣体力",
    "甲废,20,2,6,3,0",
    "乙废,20,5,5,7,0",
    "丙废,20,1,4,11,0",
    "丁废,10,10,20,2,0",
    "戊废,10,1,1,100,0",
    "被赶走,10,0,0,0,9",
    "零钱,0,30,60,0,0",
});
constexpr int kCost = 5;  // power per picking, all_data row 13

// Shared by garbage, money and an empty heap; being chased away has a text of its own.
const char* const kHeap = "你发现了一堆臭气熏天的垃圾，汗流浃背的翻了半天...";

struct Rubbish : GameFixture {
  Playthrough& open(const Prefs& prefs, std::int32_t price = 100000, const std::string& table = kTable) {
    Prefs all = {{"is_sound", 1}, {"total_money", 1000}, {"power_num", 100}};
    all.insert(all.end(), prefs.begin(), prefs.end());
    return openActivity(
        "ui_live/btn_press0", all,
        {{"all_data.csv", 1, gen::station_price, price}, {"all_data.csv", 1, gen::rubbish_power, kCost}},
        {{"rubbish_data.csv", table}});
  }
  static std::string item(int i) { return "ui_rubbish/ui_content0/#" + std::to_string(i); }
  void press(int i) { game->press(item(i)); }
  std::vector<std::int32_t> held() {
    std::vector<std::int32_t> out;
    for (int k = 0; k < 5; ++k) out.push_back(game->pref("rubbish_num" + std::to_string(k)));
    return out;
  }
  std::int32_t money() { return game->app().state.total_money; }
  std::int32_t power() { return game->app().state.power_num; }
};

TEST_F(Rubbish, TheListOffersPickingSellingAndTheStationUntilItIsBought) {
  for (int bought : {0, 1}) {
    Playthrough& game = open({{"rubbish_is_buy", bought}});
    EXPECT_TRUE(game.shown("ui_rubbish"));
    EXPECT_EQ(game.text("ui_rubbish/txt_name"), "垃圾回收");
    EXPECT_FALSE(game.shown("ui_rubbish/bn_back"));
    EXPECT_TRUE(game.shown("ui_rubbish/bn_close"));
    const auto items = test::shownItems(game, "ui_rubbish/ui_content0");
    ASSERT_EQ(items.size(), 3u);
    const std::string names[] = {"捡垃圾", "卖垃圾", bought ? "已买下垃圾回收站" : "买下垃圾回收站"};
    const std::string details[] = {"（体力-5）", "（获得金钱）", "（每日可获得收益）"};
    for (int i = 0; i < 3; ++i) {
      const auto& it = items[static_cast<std::size_t>(i)];
      EXPECT_EQ(it.txt0, names[i]);
      EXPECT_EQ(it.txt1, details[i]);
      EXPECT_EQ(it.color1, i == 0 ? kRed : kBlack) << i;
      EXPECT_EQ(it.kind, WORK_RUBBISH);
      EXPECT_EQ(it.index, i);
      EXPECT_EQ(it.y, -80.0f - 160.0f * static_cast<float>(i));
    }
    Node& station = game.node(item(2));
    EXPECT_EQ(station.interactable(), bought == 0) << bought;
    if (bought) {
      EXPECT_EQ(station.sprite(), "btn_option_null");
      EXPECT_THROW(press(2), ScenarioError);
      EXPECT_FALSE(game.shown("ui_rubbish/ui_info2"));
    }
  }
  game->press("ui_rubbish/bn_close");
  EXPECT_FALSE(game->shown("ui_rubbish"));
}

// Each outcome as the draw picks it: what the dialog says, and what it changes.
TEST_F(Rubbish, APickingTurnsUpGarbageMoneyOrTheKeeper) {
  struct Case {
    const char* what;
    std::vector<int> draws;
    std::string txt;
    std::string found;
    Color colour;
    std::vector<std::int32_t> held;
    std::int32_t money;
    std::int32_t power;
    const char* sound;
  };
  const Case cases[] = {
      {"甲废 at its band's start", {0, 6}, kHeap, "你捡到了6个甲废", kGain, {6, 0, 0, 0, 0}, 1000, 95, "as_win"},
      {"乙废 at its band's end", {39, 5}, kHeap, "你捡到了5个乙废", kGain, {0, 5, 0, 0, 0}, 1000, 95, "as_win"},
      {"丙废", {40, 1}, kHeap, "你捡到了1个丙废", kGain, {0, 0, 1, 0, 0}, 1000, 95, "as_win"},
      {"丁废", {69, 20}, kHeap, "你捡到了20个丁废", kGain, {0, 0, 0, 20, 0}, 1000, 95, "as_win"},
      {"戊废", {70, 1}, kHeap, "你捡到了1个戊废", kGain, {0, 0, 0, 0, 1}, 1000, 95, "as_win"},
      {"chased away",
       {80},
       "你刚要捡垃圾，被垃圾管理员毫无尊严地赶走了，自尊心受挫...",
       "体力-9",
       kRed,
       {0, 0, 0, 0, 0},
       1000,
       86,
       nullptr},
      {"money, never counted as garbage",
       {99, 30},
       kHeap,
       "你捡到了30元钱",
       kGain,
       {0, 0, 0, 0, 0},
       1030,
       95,
       "as_win"},
  };
  for (const Case& c : cases) {
    Playthrough& game = open({});
    game.sound.take();
    game.random.push(c.draws);
    press(0);
    EXPECT_EQ(game.random.queued(), 0u) << c.what;
    EXPECT_TRUE(game.shown("ui_rubbish/ui_info0")) << c.what;
    EXPECT_EQ(game.text("ui_rubbish/ui_info0/img_frame/txt"), c.txt) << c.what;
    EXPECT_EQ(game.text("ui_rubbish/ui_info0/img_frame/txt_info"), c.found) << c.what;
    EXPECT_EQ(game.node("ui_rubbish/ui_info0/img_frame/txt_info").textColor(), c.colour) << c.what;
    EXPECT_EQ(held(), c.held) << c.what;
    EXPECT_EQ(game.pref("total_money"), c.money) << c.what;
    EXPECT_EQ(game.pref("power_num"), c.power) << c.what;
    std::vector<std::string> sounds = {"as_btn", "as_btn"};  // the item's click, then the panel's
    if (c.sound) sounds.push_back(c.sound);
    EXPECT_EQ(game.sound.take(), sounds) << c.what;
    game.press("ui_rubbish/ui_info0/btn_info0");
    EXPECT_FALSE(game.shown("ui_rubbish/ui_info0")) << c.what;
    EXPECT_TRUE(game.random.problems.empty()) << c.what;
  }
}

TEST_F(Rubbish, PickingsAddUpAndTheCountsOutliveARestart) {
  Playthrough& game = open({{"rubbish_num0", 4}});
  game.random.push({5, 3});
  press(0);
  game.press("ui_rubbish/ui_info0/btn_info0");
  game.random.push({25, 5});
  press(0);
  game.press("ui_rubbish/ui_info0/btn_info0");
  game.random.push({10, 2});
  press(0);
  EXPECT_EQ(held(), (std::vector<std::int32_t>{9, 5, 0, 0, 0}));
  game.restart();
  EXPECT_EQ(game.app().state.rubbish_num[0], 9);
  EXPECT_EQ(game.app().state.rubbish_num[1], 5);
  EXPECT_EQ(game.app().state.power_num, 100 - 3 * kCost);
}

// Power equal to the cost is enough, and the keeper may then take the rest; with less the
// prompt opens and nothing is spent or drawn.
TEST_F(Rubbish, PowerEqualToTheCostIsEnoughAndTheKeeperStopsAtZero) {
  Playthrough& game = open({{"power_num", kCost}});
  game.random.push({85});
  press(0);
  EXPECT_EQ(game.text("ui_rubbish/ui_info0/img_frame/txt_info"), "体力-9");
  EXPECT_EQ(game.pref("power_num"), 0);
  game.press("ui_rubbish/ui_info0/btn_info0");
  for (std::int32_t short_of : {0, kCost - 1}) {
    Playthrough& g = open({{"power_num", short_of}});
    g.random.push({0, 6});
    press(0);
    EXPECT_TRUE(g.shown("ui_ts_power")) << short_of;
    EXPECT_FALSE(g.shown("ui_rubbish/ui_info0"));
    EXPECT_EQ(g.random.queued(), 2u);
    EXPECT_EQ(g.pref("power_num"), short_of);
    EXPECT_EQ(held(), (std::vector<std::int32_t>{0, 0, 0, 0, 0}));
  }
}

// Weights that stop short of 100: a draw beyond them finds an empty heap; the power is gone,
// nothing else changes, and no count is drawn.
TEST_F(Rubbish, ADrawBeyondWeightsShortOf100FindsNothing) {
  Playthrough& game = open({{"rubbish_num3", 2}}, 100000, kShortTable);
  game.sound.take();
  game.random.push({90, 40});
  press(0);
  EXPECT_EQ(game.random.queued(), 1u);
  EXPECT_TRUE(game.shown("ui_rubbish/ui_info0"));
  EXPECT_EQ(game.text("ui_rubbish/ui_info0/img_frame/txt"), kHeap);
  EXPECT_EQ(game.text("ui_rubbish/ui_info0/img_frame/txt_info"), "结果什么也没捡到");
  EXPECT_EQ(game.node("ui_rubbish/ui_info0/img_frame/txt_info").textColor(), kBlack);
  EXPECT_EQ(game.sound.take(), (std::vector<std::string>{"as_btn", "as_btn", "as_lose"}));
  EXPECT_EQ(game.pref("power_num"), 100 - kCost);
  EXPECT_EQ(game.pref("total_money"), 1000);
  EXPECT_EQ(held(), (std::vector<std::int32_t>{0, 0, 0, 2, 0}));
}

TEST_F(Rubbish, WithNoGarbageTheSaleIsOnlyAMessage) {
  Playthrough& game = open({});
  press(1);
  EXPECT_FALSE(game.shown("ui_rubbish/ui_info1"));
  EXPECT_TRUE(game.shown("ui_ts_info"));
  EXPECT_EQ(game.text("ui_ts_info/txt_info"), "当前没有任何垃圾可卖");
  EXPECT_EQ(game.node("ui_ts_info/txt_info").textColor(), kBlack);
}

// The dialog lists the kinds held, in kind order, each with its price, and the sale's total
// before anything is sold; the sale pays each at its price and sets
// all five counts to 0, also one that a broken save left below 0 and the ones already at 0.
TEST_F(Rubbish, SellingListsTheKindsHeldPaysThemAndResetsAllFiveCounts) {
  Playthrough& game = open({{"rubbish_num0", -3}, {"rubbish_num1", 4}, {"rubbish_num3", 10}, {"rubbish_num4", 2}});
  press(1);
  ASSERT_TRUE(game.shown("ui_rubbish/ui_info1"));
  EXPECT_EQ(game.text("ui_rubbish/ui_info1/img_frame/txt_rubbish"),
            "乙废 x4（每个7元）\n丁废 x10（每个2元）\n戊废 x2（每个100元）\n<color=#0096E5>一共可卖248元</color>");
  game.press("ui_rubbish/ui_info1/btn_info11");  // not yet
  EXPECT_FALSE(game.shown("ui_rubbish/ui_info1"));
  EXPECT_EQ(held(), (std::vector<std::int32_t>{-3, 4, 0, 10, 2}));
  press(1);
  game.sound.take();
  game.press("ui_rubbish/ui_info1/btn_info10");
  const std::int32_t income = 4 * 7 + 10 * 2 + 2 * 100;
  EXPECT_FALSE(game.shown("ui_rubbish/ui_info1"));
  EXPECT_EQ(game.text("ui_ts_info/txt_info"),
            "你已卖掉了所有垃圾\n\n<color=#0096E5>获得收入" + std::to_string(income) + "元</color>");
  EXPECT_EQ(game.sound.take(), (std::vector<std::string>{"as_btn", "as_win"}));
  EXPECT_EQ(game.pref("total_money"), 1000 + income);
  EXPECT_EQ(held(), (std::vector<std::int32_t>{0, 0, 0, 0, 0}));
  game.restart();
  for (std::int32_t n : game.app().state.rubbish_num) EXPECT_EQ(n, 0);
  game.press("btn_main1");
  game.press("ui_live/btn_press0");
  press(1);
  EXPECT_EQ(game.text("ui_ts_info/txt_info"), "当前没有任何垃圾可卖");
}

// A hoard too big for the sums saturates the income and the savings instead of wrapping.
TEST_F(Rubbish, AHoardTooBigToCountSaturatesTheIncome) {
  Playthrough& game = open({{"rubbish_num4", 2000000000}, {"rubbish_num0", 2000000000}});
  press(1);
  game.press("ui_rubbish/ui_info1/btn_info10");
  EXPECT_EQ(game.text("ui_ts_info/txt_info"),
            "你已卖掉了所有垃圾\n\n<color=#0096E5>获得收入" + std::to_string(INT32_MAX) + "元</color>");
  EXPECT_EQ(game.pref("total_money"), INT32_MAX);
  EXPECT_EQ(held(), (std::vector<std::int32_t>{0, 0, 0, 0, 0}));
}

// The offer shows whole ten-thousands only; the purchase charges the full price, and savings
// equal to it are enough.
TEST_F(Rubbish, TheStationIsOfferedInWholeTenThousandsAndCostsItsFullPrice) {
  struct Case {
    std::int32_t price;
    const char* offer;
  };
  const Case cases[] = {{100000, "花费10万购买垃圾回收站?"},
                        {105000, "花费10万购买垃圾回收站?"},
                        {129999, "花费12万购买垃圾回收站?"},
                        {9999, "花费0万购买垃圾回收站?"}};
  for (const Case& c : cases) {
    Playthrough& game = open({{"total_money", c.price}}, c.price);
    press(2);
    ASSERT_TRUE(game.shown("ui_rubbish/ui_info2")) << c.price;
    EXPECT_EQ(game.text("ui_rubbish/ui_info2/img_frame/txt_info1"), c.offer);
    game.press("ui_rubbish/ui_info2/btn_info21");
    EXPECT_FALSE(game.shown("ui_rubbish/ui_info2"));
    EXPECT_EQ(game.pref("total_money"), 0) << c.price;
    EXPECT_EQ(game.pref("rubbish_is_buy"), 1);
    EXPECT_EQ(game.text("ui_ts_info/txt_info"), "<color=#0096E5>恭喜你购买了垃圾回收站</color>");
    EXPECT_EQ(game.text(item(2) + "/txt0"), "已买下垃圾回收站");
    EXPECT_FALSE(game.node(item(2)).interactable());
  }
  game->restart();
  game->press("btn_main1");
  game->press("ui_live/btn_press0");
  EXPECT_EQ(game->text(item(2) + "/txt0"), "已买下垃圾回收站");
}

TEST_F(Rubbish, ShortOfThePriceTheMoneyPromptOpensAndTheOfferStays) {
  Playthrough& game = open({{"total_money", 99999}});
  press(2);
  game.press("ui_rubbish/ui_info2/btn_info21");
  EXPECT_TRUE(game.shown("ui_ts_money"));
  EXPECT_TRUE(game.shown("ui_rubbish/ui_info2"));
  EXPECT_EQ(game.pref("total_money"), 99999);
  EXPECT_EQ(game.pref("rubbish_is_buy"), 0);
  game.press(game.shown("ui_ts_money/btn_ok") ? "ui_ts_money/btn_ok" : "ui_ts_money/btn_close");
  EXPECT_FALSE(game.shown("ui_ts_money"));
  game.press("ui_rubbish/ui_info2/btn_info20");  // changed one's mind
  EXPECT_FALSE(game.shown("ui_rubbish/ui_info2"));
  EXPECT_EQ(game.text(item(2) + "/txt0"), "买下垃圾回收站");
  EXPECT_TRUE(game.node(item(2)).interactable());
}

// Bought in the day, the station books its result that very night: each end of both ranges,
// with the chance drawn at the ends of its own bands. Rows 14-18: 3000-9000 with 60 %, else
// -7000 to -1000.
TEST_F(Rubbish, TheStationsNightlyResultReachesBothEndsOfBothRanges) {
  struct Case {
    int chance;
    std::int32_t amount;
  };
  const Case cases[] = {{0, 3000}, {59, 9000}, {60, -7000}, {99, -1000}};
  for (const Case& c : cases) {
    Playthrough& game = openActivity("ui_live/btn_press0", {{"total_money", 110000}, {"total_loan_num", 0}},
                                     {{"all_data.csv", 1, gen::station_price, 100000},
                                      {"all_data.csv", 1, gen::station_gain_least, 3000},
                                      {"all_data.csv", 1, gen::station_gain_most, 9000},
                                      {"all_data.csv", 1, gen::station_gain_chance, 60},
                                      {"all_data.csv", 1, gen::station_loss_least, -7000},
                                      {"all_data.csv", 1, gen::station_loss_most, -1000}});
    press(2);
    game.press("ui_rubbish/ui_info2/btn_info21");
    game.press("ui_ts_info/btn_ts0");
    game.press("ui_rubbish/bn_close");
    game.press("ui_live/btn_press10");
    game.press("btn_main0");
    game.press("ui_sleep/btn_sleep1");
    UI_Result& night = game.app().panel<UI_Result>();
    ASSERT_EQ(night.result_state, 1);
    game.press("ui_result/btn_result");  // the family costs, then the sleep
    game.fixedSteps(101);
    ASSERT_EQ(night.result_state, 6);
    game.random.push({c.chance, c.amount});
    game.press("ui_result/btn_result");
    ASSERT_EQ(night.result_state, 14);
    EXPECT_EQ(game.text("ui_result/txt_info"), "昨天你的垃圾回收站的盈亏为" + std::to_string(c.amount) + "元");
    EXPECT_EQ(game.node("ui_result/txt_info").textColor(), kBlack);
    const std::int32_t savings = 10000 - 100 + c.amount;
    EXPECT_EQ(game.pref("total_money"), savings) << c.chance;  // paid as it is shown
    game.press("ui_result/btn_result");
    EXPECT_EQ(game.text("ui_result/txt_info"), "你现在的存款为" + App::getMoneyStr(savings) + "元");
    game.press("ui_result/btn_result");
    EXPECT_FALSE(game.shown("ui_result"));
    EXPECT_EQ(game.pref("rubbish_is_buy"), 1);  // and every night after
    EXPECT_TRUE(game.random.problems.empty()) << c.chance;
  }
}

}  // namespace
}  // namespace dl
