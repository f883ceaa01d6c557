// The street stall played through its layout: the two lists, cooking from packs, the stall's
// two stages and the sale's share, hiring the employee and the nights that follow, the cooking task.
#include <algorithm>

#include "activities/life/UI_BaiTan.hpp"
#include "core/BtnWork.hpp"
#include "harness.hpp"

namespace dl {
namespace {

using test::CellEdit;
using test::GameFixture;

// Red marks an entry that costs power and black one that costs none: in the activity list the
// first two entries are red and hiring is black.
const Color kRed{255, 0, 0, 255};
const Color kBlack{0, 0, 0, 255};
// The live menu's button for the stall. The tests open the panel through it and press it again to
// reopen the panel after a close or a restart.
const char* const kEntry = "ui_live/btn_press1";

// press, text and shown put "ui_baitan/" before the path. The message popup lies outside that
// panel, so popup and closePopup use its full path. All the helpers work on the game that the last
// open or boot started.
struct Stall : GameFixture {
  Playthrough& open(const test::Prefs& prefs, const std::vector<CellEdit>& cells = {}) {
    test::Prefs all = {{"is_sound", 1}};
    all.insert(all.end(), prefs.begin(), prefs.end());
    return openActivity(kEntry, all, cells);
  }
  void press(const std::string& path) { game->press("ui_baitan/" + path); }
  std::string text(const std::string& path) { return game->text("ui_baitan/" + path); }
  bool shown(const std::string& path) { return game->shown("ui_baitan/" + path); }
  // Works only while the activity list is up: entering a food list empties ui_content0, so a test
  // must press bn_back before it can choose again.
  void choose(int activity) { press("ui_content0/#" + std::to_string(activity)); }
  // The counterpart for the second list, whose entries exist only after choose(0) or choose(1).
  // The same index means cooking that food or selling it, depending on the activity chosen.
  void food(int f) { press("ui_content1/#" + std::to_string(f)); }
  // Sell food f up to the hawking stage.
  void hawk(int f) {
    // Needs the panel at the activity list, at least one portion of f, and enough power and
    // savings for the stall; otherwise a refusal stops it on the way. It ends with nothing paid
    // yet. The next press of the same btn_info10 makes the sale and takes one random draw, so push
    // that draw after this call.
    choose(1);
    food(f);
    press("ui_info1/btn_info10");
  }
  std::string popup() { return game->text("ui_ts_info/txt_info"); }
  void closePopup() { game->press("ui_ts_info/btn_ts0"); }
  const GameState& state() { return game->app().state; }
};

TEST_F(Stall, TheActivityListThenTheFoodListsWithTheirStockAndTheWayBack) {
  // Four different counts, so a label that read the wrong food, or packs in place of portions,
  // would show a wrong number.
  Playthrough& game =
      open({{"good_buy_num0", 23}, {"good_buy_num1", 7}, {"cook_food_num0", 4}, {"cook_food_num1", 31}});
  EXPECT_EQ(text("txt_name"), "摆摊");
  EXPECT_FALSE(shown("bn_back"));
  EXPECT_TRUE(shown("bn_close"));
  EXPECT_TRUE(shown("ui_step0"));
  EXPECT_FALSE(shown("ui_step1"));
  auto items = test::shownItems(game, "ui_baitan/ui_content0");
  ASSERT_EQ(items.size(), 3u);
  const char* names[] = {"做饭", "摆摊", "雇人摆摊"};
  const char* details[] = {"（体力-8）", "（体力-5）", "（每日可获得收益）"};
  const Color colours[] = {kRed, kRed, kBlack};
  for (int i = 0; i < 3; ++i) {
    const auto& item = items[static_cast<std::size_t>(i)];
    EXPECT_EQ(item.txt0, names[i]);
    EXPECT_EQ(item.txt1, details[i]);
    EXPECT_EQ(item.color1, colours[i]) << i;
    EXPECT_EQ(item.kind, WORK_BAI_TAN);
    EXPECT_EQ(item.index, i);
    // Entries stand 160 apart from -80 downwards: -80, -240 and -400 for the three activities.
    EXPECT_EQ(item.y, -80.0f - 160.0f * static_cast<float>(i));
  }
  EXPECT_EQ(game.node("ui_baitan/ui_content0").size().y, 500);

  struct Step {
    int activity;
    const char* title;
    const char* food0;
    const char* food1;
    const char* item0;
    const char* item1;
    const char* cost0;
    const char* cost1;
  };
  // Both activities share ui_step1 and differ in what they fill in. Cooking lists the packs in
  // stock and a power cost for each food (8 and 10); selling lists the cooked portions and the
  // same cost of 5 for both.
  const Step steps[] = {
      {0, "做饭", "煎饼果子材料 x23", "炒饭材料 x7", "做煎饼果子 x 10", "做炒饭 x 10", "（体力-8）", "（体力-10）"},
      {1, "摆摊", "煎饼果子 x4", "炒饭 x31", "卖煎饼果子", "卖炒饭", "（体力-5）", "（体力-5）"},
  };
  for (const Step& s : steps) {
    choose(s.activity);
    EXPECT_EQ(game.app().panel<UI_BaiTan>().ui_step, 1);
    EXPECT_EQ(text("txt_name"), s.title);
    EXPECT_FALSE(shown("ui_step0"));
    EXPECT_TRUE(shown("ui_step1"));
    EXPECT_TRUE(shown("bn_back"));
    EXPECT_TRUE(shown("bn_close"));
    EXPECT_EQ(text("txt_food0"), s.food0);
    EXPECT_EQ(text("txt_food1"), s.food1);
    EXPECT_EQ(game.node("ui_baitan/ui_content1").size().y, 400);
    auto foods = test::shownItems(game, "ui_baitan/ui_content1");
    ASSERT_EQ(foods.size(), 2u);
    EXPECT_EQ(foods[0].txt0, s.item0);
    EXPECT_EQ(foods[1].txt0, s.item1);
    EXPECT_EQ(foods[0].txt1, s.cost0);
    EXPECT_EQ(foods[1].txt1, s.cost1);
    for (int f = 0; f < 2; ++f) {
      EXPECT_EQ(foods[static_cast<std::size_t>(f)].color1, kRed);
      EXPECT_EQ(foods[static_cast<std::size_t>(f)].index, f);
      EXPECT_EQ(foods[static_cast<std::size_t>(f)].y, -80.0f - 160.0f * static_cast<float>(f));
    }
    // The list that was left is emptied, not just hidden, and bn_back builds it again. Both
    // directions are checked, since leftover entries would break the counts and the "#" indexes.
    EXPECT_TRUE(game.node("ui_baitan/ui_content0").children().empty());
    press("bn_back");
    EXPECT_TRUE(shown("ui_step0"));
    EXPECT_FALSE(shown("ui_step1"));
    EXPECT_FALSE(shown("bn_back"));
    EXPECT_EQ(text("txt_name"), "摆摊");
    EXPECT_TRUE(game.node("ui_baitan/ui_content1").children().empty());
    EXPECT_EQ(test::shownItems(game, "ui_baitan/ui_content0").size(), 3u);
  }
  // Reopening starts at the activities.
  choose(0);
  food(1);  // 7 packs: the shortage dialog, which covers the panel until it is closed
  ASSERT_TRUE(shown("ui_info0"));
  EXPECT_THROW(press("bn_close"), ScenarioError);
  press("btn_info0");
  press("bn_close");
  game.press(kEntry);
  EXPECT_TRUE(shown("ui_step0"));
  EXPECT_FALSE(shown("ui_info0"));
}

TEST_F(Stall, ABatchTakesTenPacksAndItsPowerAndGivesTenPortions) {
  struct Case {
    const char* what;
    int food;
    std::int32_t packs;
    std::int32_t power;
    bool cooks;
    bool shortage;  // else a refusal is the power prompt
  };
  // Each refusal is short of one thing only: nine packs come with plenty of power, and nine power
  // with exactly ten packs. That way the dialog shown tells which check refused.
  const Case cases[] = {
      {"exactly ten packs and the power", 1, 10, 10, true, false},
      {"more packs than a batch", 0, 23, 100, true, false},
      {"nine packs", 1, 9, 100, false, true},
      {"one power short", 1, 10, 9, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string f = std::to_string(c.food);
    // Every case boots a new game. The 5 portions already there prove that a batch adds to the
    // stock: 5 + 10 = 15, where overwriting would leave 10.
    Playthrough& game = open({{"good_buy_num" + f, c.packs}, {"cook_food_num" + f, 5}, {"power_num", c.power}});
    choose(0);
    // Drops the sounds recorded while opening and choosing, so that the first one taken below
    // belongs to the press on the food.
    game.sound.take();
    food(c.food);
    EXPECT_EQ(game.sound.take()[0], "as_btn");
    const std::string name = c.food == 0 ? "煎饼果子" : "炒饭";
    if (c.cooks) {
      EXPECT_EQ(game.pref("good_buy_num" + f), c.packs - 10);
      EXPECT_EQ(game.pref("cook_food_num" + f), 15);
      EXPECT_EQ(game.pref("power_num"), c.power - (c.food == 0 ? 8 : 10));
      EXPECT_EQ(popup(), "获得 " + name + "x10");
      closePopup();
      EXPECT_EQ(text(c.food == 0 ? "txt_food0" : "txt_food1"), name + "材料 x" + std::to_string(c.packs - 10));
      // The batch must outlast the session: after the restart the portions are read from the
      // loaded state, not from the stored preference.
      game.restart();
      EXPECT_EQ(game.app().state.cook_food_num[static_cast<std::size_t>(c.food)], 15);
      continue;
    }
    // Exactly one of the two prompts may appear, so each is tested against the opposite value of
    // the flag.
    EXPECT_EQ(shown("ui_info0"), c.shortage);
    EXPECT_EQ(game.shown("ui_ts_power"), !c.shortage);
    if (c.shortage) {
      EXPECT_EQ(text("ui_info0/txt"), name + "材料不足！");
    }
    EXPECT_EQ(state().good_buy_num[static_cast<std::size_t>(c.food)], c.packs);
    EXPECT_EQ(state().cook_food_num[static_cast<std::size_t>(c.food)], 5);
    EXPECT_EQ(state().power_num, c.power);
    if (c.shortage) {
      // btn_info0 only dismisses the shortage and stays on the food list. Its neighbour btn_info1
      // is the one that leads to the shop, as the task test at the end uses it.
      press("ui_info0/btn_info0");
      EXPECT_FALSE(shown("ui_info0"));
      EXPECT_TRUE(shown("ui_step1"));
      EXPECT_FALSE(game.shown("ui_shop"));
    }
  }
}

TEST_F(Stall, TheStallAsksTheFeeThenHawksWithoutAWayOutThenSellsAShareOfTheStock) {
  struct Case {
    int food;
    const char* pitch;
    std::int32_t stock;
    std::int32_t sold;  // the good sale (draw 50): 60 percent
    std::int32_t income;
  };
  // Income is portions sold times the price in the pitch: 60 percent of 10 is 6, at 16 yuan 96; 60
  // percent of 30 is 18, at 20 yuan 360.
  const Case cases[] = {
      {0, "”你看这煎饼果子它又大又圆，又香又辣，每份只要16元！“", 10, 6, 96},
      {1, "“瞧一瞧，尝一尝，爱马仕炒饭不简单，每份只要20元！第一次不吃赖您，第二次不吃赖我！ ”", 30, 18, 360},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.food);
    const std::string key = "cook_food_num" + std::to_string(c.food);
    const std::string name = c.food == 0 ? "煎饼果子" : "炒饭";
    Playthrough& game = open({{"total_money", 1000}, {"power_num", 50}, {key, c.stock}});
    choose(1);
    food(c.food);
    ASSERT_TRUE(shown("ui_info1"));
    EXPECT_EQ(text("ui_info1/txt_info0"), "每次摆摊需要20元摊位费，你要摆摊吗？");
    EXPECT_FALSE(shown("ui_info1/txt_info1"));
    EXPECT_TRUE(shown("ui_info1/btn_close"));
    // Closing at the fee question costs nothing.
    press("ui_info1/btn_close");
    EXPECT_FALSE(shown("ui_info1"));
    // Asking again after the close starts at the fee question. The same button btn_info10 then
    // serves both stages: the first press accepts the fee and starts the hawking, the second one
    // sells.
    food(c.food);
    press("ui_info1/btn_info10");
    EXPECT_EQ(text("ui_info1/txt_info0"), "你深呼了一口气，开始吆喝:");
    EXPECT_EQ(text("ui_info1/txt_info1"), c.pitch);
    EXPECT_FALSE(shown("ui_info1/btn_close"));
    EXPECT_THROW(press("ui_info1/btn_close"), ScenarioError);
    EXPECT_EQ(state().total_money, 1000);  // the fee goes with the sale
    EXPECT_EQ(state().power_num, 50);
    game.random.push({50});
    game.sound.take();
    press("ui_info1/btn_info10");
    EXPECT_FALSE(shown("ui_info1"));
    EXPECT_EQ(popup(), "你的" + name + "卖掉了" + std::to_string(c.sold) + "个\n\n<color=#0096E5>获得收入" +
                           std::to_string(c.income) + "元</color>");
    EXPECT_EQ(game.sound.take(), (std::vector<std::string>{"as_btn", "as_win"}));
    EXPECT_EQ(game.pref(key), c.stock - c.sold);
    // Fee and income settle in one press: 1000 - 20 + 96 = 1076 for the first food and 1000 - 20 +
    // 360 = 1340 for the second.
    EXPECT_EQ(game.pref("total_money"), 1000 - 20 + c.income);
    EXPECT_EQ(game.pref("power_num"), 45);
    closePopup();
    EXPECT_EQ(text(c.food == 0 ? "txt_food0" : "txt_food1"), name + " x" + std::to_string(c.stock - c.sold));
  }
}

// Shares 50 / 40 / 150 for draws below 30 / 50 / 80 and above; the shipped chances.
TEST_F(Stall, TheSaleSellsAtLeastOneAndNeverMoreThanTheStock) {
  struct Case {
    const char* what;
    std::int32_t stock;
    int draw;
    std::int32_t sold;
    std::vector<CellEdit> cells;
  };
  // Column 1 of all_data.csv holds the three shares in rows 2 to 4 and their chances in rows 5 to
  // 7. Only the shares are replaced here, by values whose rounding and capping are easy to follow.
  const std::vector<CellEdit> shares = {
      {"all_data.csv", 1, 2, 50}, {"all_data.csv", 1, 3, 40}, {"all_data.csv", 1, 4, 150}};
  // Adds a case's own edits after the common shares, so a case can also change a chance or set a
  // share to 0.
  auto with = [&](std::vector<CellEdit> more) {
    std::vector<CellEdit> all = shares;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // The draws sit on the edges of the ranges: 0 to 29 takes the first share, 30 to 79 the second,
  // 80 to 99 the third. Stock times share is divided by 100 and cut, then held between 1 and the
  // stock: 99 x 40 / 100 gives 39, 1 x 50 / 100 gives 0 and becomes 1, 4 x 150 / 100 gives 6 and
  // becomes 4. With the last chance at 10 the ranges end at 90, so a draw of 95 hits none.
  const Case cases[] = {
      {"1 at 50 percent: 50 is below 100", 1, 0, 1, shares},
      {"30 at 50 percent", 30, 29, 15, shares},
      {"3 at 40 percent: 120 / 100", 3, 30, 1, shares},
      {"99 at 40 percent, cut toward zero", 99, 79, 39, shares},
      {"4 at 150 percent: the whole stock", 4, 80, 4, shares},
      {"2 at 150 percent: the whole stock", 2, 99, 2, shares},
      {"chances short of 100, a draw past them: one portion", 50, 95, 1, with({{"all_data.csv", 1, 7, 10}})},
      {"no chance at all: one portion", 50, 0, 1,
       with({{"all_data.csv", 1, 5, 0}, {"all_data.csv", 1, 6, 0}, {"all_data.csv", 1, 7, 0}})},
      {"a share of 0: one portion", 50, 0, 1, with({{"all_data.csv", 1, 2, 0}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Playthrough& game = open({{"total_money", 1000}, {"power_num", 50}, {"cook_food_num1", c.stock}}, c.cells);
    hawk(1);
    game.random.push({c.draw});
    press("ui_info1/btn_info10");
    EXPECT_EQ(game.pref("cook_food_num1"), c.stock - c.sold);
    EXPECT_EQ(game.pref("total_money"), 1000 - 20 + 20 * c.sold);
    // The sale takes its draw even when every chance is 0, so the queue must be empty in all
    // cases.
    EXPECT_EQ(game.random.queued(), 0u);
    EXPECT_TRUE(game.random.problems.empty());
  }
  EXPECT_EQ(UI_BaiTan::soldCount(2147483647, 100), 2147483647);  // no overflow of stock x share
  // The minimum of one portion does not apply to an empty stock; otherwise the sale would take a
  // portion that is not there.
  EXPECT_EQ(UI_BaiTan::soldCount(0, 50), 0);
}

TEST_F(Stall, ZeroPricesFeesAndCostsGiveNothingAndTakeNothing) {
  // Savings and power both start at 0, so a check that asked for more than the cost, instead of at
  // least the cost, would refuse here.
  Playthrough& game = open(
      {{"total_money", 0}, {"power_num", 0}, {"good_buy_num0", 10}},
      {{"all_data.csv", 1, 0, 0}, {"all_data.csv", 1, 1, 0}, {"cook_data.csv", 2, 0, 0}, {"cook_data.csv", 3, 0, 0}});
  choose(0);
  food(0);
  EXPECT_EQ(game.pref("cook_food_num0"), 10);
  closePopup();
  // hawk begins in the activity list, so the cooking list has to be left first.
  press("bn_back");
  hawk(0);
  EXPECT_EQ(text("ui_info1/txt_info1"), "”你看这煎饼果子它又大又圆，又香又辣，每份只要0元！“");
  game.random.push({0});
  press("ui_info1/btn_info10");
  // The shares are the table's own in this test: a draw of 0 sells 3 of the 10 portions. The
  // portions go although they bring in nothing.
  EXPECT_EQ(popup(), "你的煎饼果子卖掉了3个\n\n<color=#0096E5>获得收入0元</color>");
  EXPECT_EQ(game.pref("cook_food_num0"), 7);
  EXPECT_EQ(game.pref("total_money"), 0);
  EXPECT_EQ(game.pref("power_num"), 0);
}

TEST_F(Stall, RefusalsAtTheStallChangeNothing) {
  struct Case {
    const char* what;
    std::int32_t money;
    std::int32_t power;
    std::int32_t stock;
    const char* open;  // what the refusal shows
  };
  // Each case lacks one thing only. Missing portions or power refuse at the press on the food,
  // before the dialog opens; missing savings refuse only once the fee is accepted, which is why
  // that case needs one more press.
  const Case cases[] = {
      {"no portions", 1000, 50, 0, "ui_ts_info"},
      {"power one short of the set-up", 1000, 4, 10, "ui_ts_power"},
      {"savings one short of the fee", 19, 50, 10, "ui_ts_money"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Playthrough& game = open({{"total_money", c.money}, {"power_num", c.power}, {"cook_food_num1", c.stock}});
    choose(1);
    food(1);
    if (c.money < 20) press("ui_info1/btn_info10");
    EXPECT_TRUE(game.shown(c.open));
    if (c.stock == 0) {
      EXPECT_EQ(popup(), "呃...你得先做出炒饭才能卖...");
    }
    if (c.money < 20) {  // the dialog stays at the fee question
      EXPECT_TRUE(shown("ui_info1/btn_close"));
      EXPECT_FALSE(shown("ui_info1/txt_info1"));
      EXPECT_EQ(game.app().panel<UI_BaiTan>().baitan_step_index, 0);
    } else {
      EXPECT_FALSE(shown("ui_info1"));
    }
    EXPECT_EQ(state().total_money, c.money);
    EXPECT_EQ(state().power_num, c.power);
    EXPECT_EQ(state().cook_food_num[1], c.stock);
  }
}

TEST_F(Stall, SavingsEqualToTheFeeAreEnoughAndTheFeeIsPaidBeforeTheIncome) {
  Playthrough& game = open({{"total_money", 20}, {"power_num", 5}, {"cook_food_num0", 1}});
  hawk(0);
  game.random.push({0});
  press("ui_info1/btn_info10");
  // The single portion sells through the minimum of one: 20 - 20 + 16 = 16. The set-up takes the
  // last 5 power.
  EXPECT_EQ(game.pref("total_money"), 16);
  EXPECT_EQ(game.pref("power_num"), 0);
  EXPECT_EQ(game.pref("cook_food_num0"), 0);
}

TEST_F(Stall, HiringTakesTheDepositOnceAndTheNightsSettleTheEmployee) {
  // One yuan below the deposit of 6000, so the first attempt is refused and the single yuan added
  // later is just enough.
  Playthrough& game = open({{"total_money", 5999}, {"power_num", 50}, {"total_loan_num", 0}});
  choose(2);
  ASSERT_TRUE(shown("ui_info2"));
  EXPECT_EQ(text("ui_info2/txt_info"),
            "雇一个员工摆摊，这样每天都会有收入，雇员需每月底付5000元工资，此外你还可以继续做饭和摆摊，是否雇人摆摊？");
  // btn_info21 means yes at both stages: first to the offer, then to the deposit. btn_info20
  // cancels.
  press("ui_info2/btn_info21");
  EXPECT_EQ(text("ui_info2/txt_info"), "雇人摆摊需要先给小区物业交6000元保证金，确定雇人摆摊吗？");
  press("ui_info2/btn_info21");  // one yuan short
  EXPECT_TRUE(game.shown("ui_ts_money"));
  EXPECT_TRUE(shown("ui_info2"));
  EXPECT_EQ(state().total_money, 5999);
  EXPECT_EQ(state().baitan_is_employ, 0);
  // The prompt is hidden directly, which leaves the hiring dialog beneath it at the deposit
  // question, ready to be cancelled there.
  game.app().widget("ui_ts_money").setActive(false);
  press("ui_info2/btn_info20");  // cancelled at the deposit
  EXPECT_FALSE(shown("ui_info2"));
  game.app().dealMoney(1);
  choose(2);  // the offer again from its start
  EXPECT_NE(text("ui_info2/txt_info").find("雇一个员工摆摊"), std::string::npos);
  press("ui_info2/btn_info21");
  press("ui_info2/btn_info21");
  EXPECT_EQ(popup(), "你交了保证金，并雇了一名员工，以后每天利润自动转到你的账上！");
  EXPECT_FALSE(shown("ui_info2"));
  EXPECT_EQ(game.pref("total_money"), 0);
  EXPECT_EQ(game.pref("baitan_is_employ"), 1);
  EXPECT_EQ(game.pref("employ_day_baitan"), 0);
  closePopup();
  // Once hired, the entry stays in the list with other text and a plain sprite but no longer takes
  // a press. It runs before and after the restart, to show that the entry is built from the stored
  // hiring and not only changed at the moment of payment.
  auto inert = [&] {
    EXPECT_EQ(text("ui_content0/#2/txt0"), "已雇人摆摊摊");
    EXPECT_EQ(text("ui_content0/#2/txt1"), "（每日可获得收益）");
    EXPECT_EQ(game.node("ui_baitan/ui_content0/#2").sprite(), "btn_option_null");
    EXPECT_THROW(choose(2), ScenarioError);
    EXPECT_FALSE(shown("ui_info2"));
  };
  inert();
  game.restart();
  game.press("btn_main1");
  game.press(kEntry);
  inert();
  press("bn_close");
  game.press("ui_live/btn_press10");
  // The first night: the wage 29 nights away, and the stall's overnight result paid.
  game.app().dealMoney(1000);
  game.press("btn_main0");
  game.press("ui_sleep/btn_sleep1");
  EXPECT_EQ(game.pref("employ_day_baitan"), 1);
  game.press("ui_result/btn_result");  // family costs
  // The days left and the counter add up to 30: one night counted, 29 to go.
  EXPECT_EQ(game.text("ui_result/txt_info"), "29天后将扣除摆摊员工的工资5000元");
  game.press("ui_result/btn_result");
  game.fixedSteps(101);
  // The employee's result is drawn by the press that wakes the player, so the value has to be
  // queued just before it. It may be a loss.
  game.random.push({-150});
  game.press("ui_result/btn_result");  // the wake-up
  EXPECT_EQ(game.text("ui_result/txt_info"), "昨天你的早点摊的盈亏为-150元");
  // 1000 less 100 for the night and 150 lost by the stall is 750, the savings the next message
  // reports.
  EXPECT_EQ(game.pref("total_money"), 1000 - 100 - 150);
  game.press("ui_result/btn_result");
  EXPECT_EQ(game.text("ui_result/txt_info"), "你现在的存款为750元");
}

// The story's second task: ten portions of fried rice, cooked from packs bought through the stall.
TEST_F(Stall, ThePlayerCooksTheTenPortionsTheMotherInLawsTaskAsksFor) {
  Playthrough& game = bootPlaying({{"task_index", 1}, {"total_money", 1000}, {"power_num", 100}});
  EXPECT_EQ(game.text("img_task/txt_task"), "丈母娘要来家里吃饭，做10份炒饭好好招待她");
  EXPECT_FALSE(game.shown("img_task/btn_ok"));
  openFromMenu(kEntry);
  choose(0);
  // There are no packs yet, so this press brings up the shortage dialog, and btn_info1 there opens
  // the shop.
  food(1);
  press("ui_info0/btn_info1");
  game.press("ui_shop/ui_content/#1");
  game.press("ui_shop/ui_info0/btn_info1");
  game.press("ui_shop/ui_info1/btn_info10");
  game.press("ui_shop/bn_close");
  // Closing the shop returns to the cooking list that was left, so the food can be pressed again
  // without choosing the activity.
  food(1);
  closePopup();
  EXPECT_EQ(game.pref("cook_food_num1"), 10);
  press("bn_close");
  game.press("ui_live/btn_press10");
  // The task's button was hidden at the start and appears once ten portions are in stock.
  ASSERT_TRUE(game.shown("img_task/btn_ok"));
  game.press("img_task/btn_ok");
  // Plays the conversation to its end, taking the first answer whenever a choice is up. The limit
  // of 200 turns a conversation that never ends into a failed check below instead of a hang.
  for (int guard = 0; guard < 200 && game.shown("ui_talk"); ++guard) {
    game.frames(1);
    // The conversation can end during the frame just run, and pressing a button that is no longer
    // shown would throw.
    if (!game.shown("ui_talk")) break;
    game.press(game.shown("ui_talk/select_layer") ? "ui_talk/btn_select0" : "ui_talk/btn_press");
  }
  EXPECT_FALSE(game.shown("ui_talk"));
  EXPECT_EQ(game.pref("task_index"), 2);
  // Finishing the task hands over the ten portions, so the stock is back at 0.
  EXPECT_EQ(game.pref("cook_food_num1"), 0);
  EXPECT_EQ(game.pref("total_money"), 940);
}

}  // namespace
}  // namespace dl
