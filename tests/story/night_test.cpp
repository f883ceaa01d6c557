// The night's settlement: the order of its steps, their texts and colours, what each takes
// or pays, the sleep animation's timing, and the endings it can lead to.
#include "harness.hpp"
#include "story/UI_Result.hpp"

namespace dl {
namespace {

using test::GameFixture;

const Color kRed{255, 0, 0, 255};
const Color kBlack{0, 0, 0, 255};

struct Night : GameFixture {
  Playthrough& boot(const test::Prefs& prefs, PlaythroughOptions o = {}) {
    Playthrough& game = startWith(prefs, o);
    game.setPref("first_game", 1);
    game.restart();
    return game;
  }
  int row(int r) { return game->app().general(r); }
  UI_Result& result() { return game->app().panel<UI_Result>(); }
  void sleep() {
    game->press("btn_main0");
    game->press("ui_sleep/btn_sleep1");
  }
  std::string info() { return game->text("ui_result/txt_info"); }
  Color color() { return game->node("ui_result/txt_info").textColor(); }
  void next() { game->press("ui_result/btn_result"); }
  // Presses through the sleep step and its animation to the wake-up.
  void sleepThrough() {
    ASSERT_EQ(result().result_state, 5);
    game->fixedSteps(101);
    ASSERT_EQ(result().result_state, 6);
  }
  int finalTaskRow() {
    for (int r = 0; r < 14; ++r) {
      if (game->app().task_data().cellInt(0, r) == 12) return r;
    }
    return 13;
  }
  using Prefs = std::vector<std::pair<const char*, std::int32_t>>;
  // Restarts the running game over a save holding nothing for the night but these keys.
  void restartWith(const Prefs& prefs) {
    const Prefs quiet = {{"first_game", 1},      {"is_music", 0},         {"total_money", 1000000},
                         {"total_loan_num", 0},  {"baitan_is_employ", 0}, {"employ_day_baitan", 3},
                         {"is_petty_loan", 0},   {"petty_loan_day", 1},   {"car_is_employ", 0},
                         {"truck_is_employ", 0}, {"rubbish_is_buy", 0},   {"task_index", 0},
                         {"get_1000W_day", 10}};
    for (const Prefs* keys : {&quiet, &prefs}) {
      for (auto& [key, value] : *keys) game->setPref(key, value);
    }
    game->restart();
  }
  // The message's colour, "other" for the second line, "" when neither shows.
  std::string shownColor() {
    if (game->shown("ui_result/txt_other")) return "other";
    if (!game->shown("ui_result/txt_info")) return "";
    return color() == kRed ? "red" : color() == kBlack ? "black" : "?";
  }
  // Plays the night out, noting each step shown and its colour.
  std::vector<std::pair<int, std::string>> playNight() {
    std::vector<std::pair<int, std::string>> seen;
    sleep();
    while (game->shown("ui_result") && seen.size() < 30) {
      seen.emplace_back(result().result_state, shownColor());
      if (result().in_sleeping != 0) {
        game->fixedSteps(101);
      } else {
        next();
      }
    }
    return seen;
  }
};

TEST_F(Night, TheSleepAnimationDarkensFor26StepsStaysDarkThenBrightensFor17) {
  Playthrough& game = boot({{"total_loan_num", 0}});
  sleep();
  next();  // family costs
  ASSERT_EQ(result().in_sleeping, 1);
  EXPECT_EQ(game.node("ui_result/img_sleep").fillColor(), (Color{0, 0, 0, 0}));
  game.fixedSteps(25);
  EXPECT_EQ(result().img_tou_ming, 250);
  EXPECT_EQ(result().in_sleeping, 1);
  game.fixedSteps(1);
  EXPECT_EQ(result().img_tou_ming, 255);
  EXPECT_EQ(result().in_sleeping, 2);
  game.fixedSteps(58);  // 59 steps of 0.02 s in the dark so far
  EXPECT_EQ(result().in_sleeping, 2);
  game.fixedSteps(1);  // the 60th: 1.2 s, and the first brightening in the same step
  EXPECT_EQ(result().in_sleeping, 3);
  EXPECT_EQ(result().img_tou_ming, 240);
  EXPECT_EQ(game.node("ui_result/img_sleep").fillColor().a, 240);
  game.fixedSteps(15);
  EXPECT_EQ(result().img_tou_ming, 15);
  EXPECT_FALSE(game.shown("ui_result/img_talk"));
  game.fixedSteps(1);
  EXPECT_EQ(result().in_sleeping, 0);
  EXPECT_FALSE(game.shown("ui_result/img_sleep"));
  EXPECT_TRUE(game.shown("ui_result/img_talk"));
  EXPECT_EQ(result().result_state, 6);
}

// While the screen is dark the bedroom shows: a veil lifts off it, the moon hangs in the
// window, three z's rise and grow in turn from the sleeper; the veil falls again before the
// dark ends, and the room is gone when the day comes back. Nothing of it changes the steps.
TEST_F(Night, TheDarkShowsTheBedroomWithTheMoonAndRisingZs) {
  Playthrough& game = boot({{"total_loan_num", 0}});
  sleep();
  next();
  auto roomShown = [&] { return game.shown("ui_result/img_sleep/img_room"); };
  auto veil = [&] { return game.node("ui_result/img_sleep/img_room/img_veil").fillColor().a; };
  auto z = [&](int i) -> Node& { return game.node("ui_result/img_sleep/img_room/txt_z" + std::to_string(i)); };
  game.fixedSteps(25);
  EXPECT_FALSE(roomShown()) << "the day fades to black first";
  game.fixedSteps(1);  // all dark: the room comes up under its veil
  ASSERT_EQ(result().in_sleeping, 2);
  EXPECT_TRUE(roomShown());
  EXPECT_GT(veil(), 200);
  EXPECT_TRUE(z(0).activeInHierarchy());
  EXPECT_FALSE(z(2).activeInHierarchy()) << "the third z waits its turn";
  game.fixedSteps(29);  // 0.6 s into the dark
  EXPECT_EQ(veil(), 0);
  EXPECT_TRUE(game.shown("ui_result/img_sleep/img_room/img_moon"));
  std::vector<float> heights;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(z(i).activeInHierarchy()) << i;
    heights.push_back(z(i).position().y);
  }
  EXPECT_GT(heights[0], heights[1]);  // the first has risen furthest
  EXPECT_GT(heights[1], heights[2]);
  EXPECT_GT(z(0).fontSize(), z(2).fontSize());
  game.fixedSteps(1);
  for (int i = 0; i < 3; ++i) EXPECT_GT(z(i).position().y, heights[static_cast<std::size_t>(i)]) << i;
  game.fixedSteps(28);  // the last step of the dark
  EXPECT_EQ(result().in_sleeping, 2);
  EXPECT_GT(veil(), 200);
  game.fixedSteps(1);
  EXPECT_EQ(result().in_sleeping, 3);
  EXPECT_FALSE(roomShown()) << "gone as the day comes back";
  game.fixedSteps(16);
  EXPECT_EQ(result().result_state, 6);
  EXPECT_FALSE(game.shown("ui_result/img_sleep"));
}

TEST_F(Night, WakingUpFillsThePowerAndCountsTheDay) {
  Playthrough& game = boot({{"total_loan_num", 0}, {"power_num", 3}, {"game_day_num", 6}});
  sleep();
  EXPECT_EQ(game.pref("game_day_num"), 7);
  next();
  sleepThrough();
  EXPECT_EQ(info(), "你一觉醒来体力完全恢复，新的一天开始了！今天是你失业的第8天..");
  EXPECT_EQ(color(), kBlack);
  EXPECT_EQ(game.app().state.power_num, game.app().maxPower());
  EXPECT_EQ(game.pref("power_num"), game.app().maxPower());
}

// Everything pending at once, on the nights before the wage and the loan's due day.
TEST_F(Night, EveryStepInOrderBeforeTheDueNights) {
  const int target = 100000000;
  Playthrough& game = boot({{"total_money", target},
                            {"total_loan_num", 100000},
                            {"baitan_is_employ", 1},
                            {"employ_day_baitan", 3},
                            {"is_petty_loan", 1},
                            {"petty_loan_day", 1},
                            {"car_is_employ", 1},
                            {"truck_is_employ", 1},
                            {"rubbish_is_buy", 1}});
  game.app().state.task_index = finalTaskRow();
  game.app().state.get_1000W_day = 10;
  saveMayDiffer = true;
  const int term = row(gen::loan_term);
  ASSERT_GT(term, 2);
  sleep();
  EXPECT_EQ(game.app().state.employ_day_baitan, 4);
  EXPECT_EQ(game.app().state.petty_loan_day, 2);
  EXPECT_EQ(game.pref("get_1000W_day"), 11);
  EXPECT_EQ(info(), "银行扣除了你每天500元的房贷");
  EXPECT_EQ(color(), kRed);
  next();
  EXPECT_EQ(game.app().state.total_loan_num, 99500);
  EXPECT_EQ(info(), "扣除了今天家庭生活费100元");
  next();
  EXPECT_EQ(info(), "26天后将扣除摆摊员工的工资5000元");
  EXPECT_EQ(color(), kBlack);
  next();
  EXPECT_EQ(info(), "你在银行借的小额贷款，昨天还了利息" + std::to_string(row(gen::loan_interest)) + "元。");
  EXPECT_EQ(color(), kRed);
  next();
  EXPECT_EQ(info(), "今天是第2天，第" + std::to_string(term) +
                        "天银行自动扣钱来还款！\n请保证还款日资金充足，否则后果很严重！");
  EXPECT_EQ(color(), kBlack);
  const int beforeSleep = target - 600 - row(gen::loan_interest);
  EXPECT_EQ(game.app().state.total_money, beforeSleep);
  next();
  sleepThrough();
  next();
  EXPECT_FALSE(game.shown("ui_result/txt_info"));
  EXPECT_EQ(game.text("ui_result/txt_other"), "父亲最后的日子还剩49天");
  next();
  EXPECT_EQ(info(), "你还有9万9500元的房贷要还！加油吧！奥利给！");
  next();
  EXPECT_EQ(info(), "昨天你的出租网约车收入为" + std::to_string(row(gen::car_rent)) + "元");
  EXPECT_EQ(game.app().state.total_money, beforeSleep + row(gen::car_rent));  // paid on showing
  next();
  EXPECT_EQ(info(), "昨天你的出租货车收入为" + std::to_string(row(gen::truck_rent)) + "元");
  game.random.push({row(gen::employ_night_least)});
  next();
  EXPECT_EQ(info(), "昨天你的早点摊的盈亏为" + std::to_string(row(gen::employ_night_least)) + "元");
  game.random.push({row(gen::station_gain_chance), row(gen::station_loss_most)});  // the second range
  next();
  EXPECT_EQ(info(), "昨天你的垃圾回收站的盈亏为" + std::to_string(row(gen::station_loss_most)) + "元");
  const int total = beforeSleep + row(gen::car_rent) + row(gen::truck_rent) + row(gen::employ_night_least) +
                    row(gen::station_loss_most);
  EXPECT_EQ(game.app().state.total_money, total);
  next();
  EXPECT_EQ(info(), "你现在的存款为" + App::getMoneyStr(total) + "元");
  next();
  EXPECT_FALSE(game.shown("ui_result"));
  EXPECT_TRUE(game.random.problems.empty());
}

// The wage night and the loan's due night: the wage and the principal are taken.
TEST_F(Night, WageAndLoanAreTakenOnTheirNights) {
  Playthrough& game = boot({{"total_money", 1000000},
                            {"total_loan_num", 0},
                            {"baitan_is_employ", 1},
                            {"employ_day_baitan", 29},
                            {"is_petty_loan", 1}});
  game.app().state.petty_loan_day = row(gen::loan_term) - 1;
  const int money = 1000000;
  sleep();
  next();  // family
  EXPECT_EQ(info(), "扣除了摆摊员工的工资5000元");
  EXPECT_EQ(color(), kRed);
  next();
  EXPECT_EQ(game.pref("employ_day_baitan"), 0);
  EXPECT_EQ(game.app().state.total_money, money - 100 - 5000);
  next();  // the interest still comes first
  EXPECT_EQ(info(), "今天是小额贷款的还款日，银行已从你的存款中转走" + App::getMoneyStr(row(gen::loan_principal)) +
                        "元完成还款。");
  next();
  EXPECT_EQ(game.app().state.total_money, money - 100 - 5000 - row(gen::loan_interest) - row(gen::loan_principal));
  EXPECT_EQ(game.pref("is_petty_loan"), 0);
  EXPECT_EQ(game.pref("petty_loan_day"), 0);
  EXPECT_EQ(result().result_state, 5);
}

TEST_F(Night, ALoanDueWithTooLittleSavingsWarnsThenEndsTheGame) {
  Playthrough& game = boot({{"total_loan_num", 0}, {"is_petty_loan", 1}, {"is_music", 0}});
  game.app().state.petty_loan_day = row(gen::loan_term) - 1;
  game.app().state.total_money = 100 + row(gen::loan_interest) + row(gen::loan_principal) - 1;
  sleep();
  next();
  next();
  EXPECT_EQ(info(), "今天是小额贷款的还款日！但你的存款不足以还款...");
  EXPECT_EQ(color(), kRed);
  next();
  EXPECT_EQ(game.app().state.total_money, 0);
  EXPECT_FALSE(game.shown("ui_result"));
  EXPECT_TRUE(game.shown("ui_end/img_end"));
}

TEST_F(Night, AMortgageOfExactly500StillShowsItsReminderWithNothingLeft) {
  Playthrough& game = boot({{"total_loan_num", 500}});
  sleep();
  next();
  EXPECT_EQ(game.app().state.total_loan_num, 0);
  EXPECT_EQ(info(), "房贷已经还清了，\n扣除了今天家庭生活费100元。");
  next();
  sleepThrough();
  next();
  EXPECT_EQ(info(), "你还有0元的房贷要还！加油吧！奥利给！");
}

TEST_F(Night, AnOvernightLossToZeroEndsTheGameOnlyAtTheSummary) {
  test::DataCopy data;
  data.setCell("all_data.csv", 1, 17, "-2000");
  PlaythroughOptions o;
  o.dataDir = data.dir();
  Playthrough& game = boot({{"total_money", 700}, {"total_loan_num", 0}, {"rubbish_is_buy", 1}}, o);
  sleep();
  next();
  sleepThrough();
  game.random.push({99, -2000});
  next();  // the station's result is paid as it is shown
  EXPECT_EQ(game.app().state.total_money, 0);
  EXPECT_TRUE(game.shown("ui_result"));
  EXPECT_EQ(info(), "昨天你的垃圾回收站的盈亏为-2000元");
  next();
  EXPECT_EQ(info(), "你现在的存款为0元");
  next();
  EXPECT_TRUE(game.shown("ui_end/img_end"));
}

TEST_F(Night, TheFathersLastDayShowsTheDeadline) {
  Playthrough& game = boot({{"total_money", 5000}, {"total_loan_num", 0}});
  game.app().state.task_index = finalTaskRow();
  game.app().state.get_1000W_day = 59;
  saveMayDiffer = true;
  sleep();
  next();
  sleepThrough();
  next();
  EXPECT_EQ(info(), "医生预计父亲的生命大约在今天终止...最后的期限到了...");
  EXPECT_EQ(color(), kRed);
  EXPECT_FALSE(game.shown("ui_result/txt_other"));
}

// Each holding on its own brings its steps, in their place and colour, and no others.
TEST_F(Night, EachHoldingBringsItsOwnStepsAndNoOthers) {
  start();
  const int finalTask = finalTaskRow();
  const struct {
    const char* holding;
    Prefs prefs;
    std::vector<std::pair<int, std::string>> steps;
  } cases[] = {
      {"nothing", {}, {{1, "red"}, {5, ""}, {6, "black"}, {-1, "black"}}},
      {"mortgage",
       {{"total_loan_num", 100000}},
       {{0, "red"}, {1, "red"}, {5, ""}, {6, "black"}, {10, "black"}, {-1, "black"}}},
      {"stall",
       {{"baitan_is_employ", 1}},
       {{1, "red"}, {2, "black"}, {5, ""}, {6, "black"}, {13, "black"}, {-1, "black"}}},
      {"petty loan",
       {{"is_petty_loan", 1}},
       {{1, "red"}, {3, "red"}, {4, "black"}, {5, ""}, {6, "black"}, {-1, "black"}}},
      {"car", {{"car_is_employ", 1}}, {{1, "red"}, {5, ""}, {6, "black"}, {11, "black"}, {-1, "black"}}},
      {"truck", {{"truck_is_employ", 1}}, {{1, "red"}, {5, ""}, {6, "black"}, {12, "black"}, {-1, "black"}}},
      {"station", {{"rubbish_is_buy", 1}}, {{1, "red"}, {5, ""}, {6, "black"}, {14, "black"}, {-1, "black"}}},
      {"final task", {{"task_index", finalTask}}, {{1, "red"}, {5, ""}, {6, "black"}, {7, "other"}, {-1, "black"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.holding);
    restartWith(c.prefs);
    EXPECT_EQ(playNight(), c.steps);
  }
}

// A charge that takes the savings to 0 ends the game on its own press.
TEST_F(Night, EachChargeThatEmptiesTheSavingsEndsTheGameAtOnce) {
  start();
  const int interest = row(gen::loan_interest);
  const struct {
    const char* charge;
    Prefs prefs;
    int pressesBefore;
  } cases[] = {
      {"mortgage", {{"total_loan_num", 100000}, {"total_money", 500}}, 0},
      {"wage", {{"baitan_is_employ", 1}, {"employ_day_baitan", 29}, {"total_money", 100 + 5000}}, 1},
      {"interest", {{"is_petty_loan", 1}, {"total_money", 100 + interest}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charge);
    restartWith(c.prefs);
    sleep();
    for (int i = 0; i < c.pressesBefore; ++i) next();
    ASSERT_TRUE(game->shown("ui_result"));
    ASSERT_GT(game->app().state.total_money, 0);
    next();
    EXPECT_EQ(game->app().state.total_money, 0);
    EXPECT_EQ(game->pref("total_money"), 0);
    EXPECT_FALSE(game->shown("ui_result"));
    EXPECT_TRUE(game->shown("ui_end/img_end"));
  }
}

TEST_F(Night, ALossAtTheStallToZeroEndsTheGameOnlyAtTheSummary) {
  test::DataCopy data;
  data.setCell("all_data.csv", 1, 9, "-2000");
  PlaythroughOptions o;
  o.dataDir = data.dir();
  Playthrough& game = boot({{"total_money", 700}, {"total_loan_num", 0}, {"baitan_is_employ", 1}}, o);
  sleep();
  next();  // family
  next();  // the wage's countdown
  sleepThrough();
  game.random.push({-2000});
  next();  // the stall's result is paid as it is shown
  EXPECT_EQ(info(), "昨天你的早点摊的盈亏为-2000元");
  EXPECT_EQ(game.app().state.total_money, 0);
  EXPECT_TRUE(game.shown("ui_result"));
  next();
  EXPECT_EQ(info(), "你现在的存款为0元");
  next();
  EXPECT_TRUE(game.shown("ui_end/img_end"));
  EXPECT_TRUE(game.random.problems.empty());
}

}  // namespace
}  // namespace dl

namespace dl {
namespace {

// A night cut by a restart after any of its presses, or in the middle of its sleep, reopens at
// the step that was on screen and ends as the night played straight through: every charge and
// every income once, the same texts, the same draws.
TEST_F(Night, ANightCutAtAnyStepEndsAsTheNightPlayedThrough) {
  struct End {
    std::vector<std::string> texts;  // what each step shows
    std::vector<int> steps;
    std::vector<std::int32_t> keys;
  };
  const char* const watched[] = {"total_money",  "total_loan_num",    "power_num",
                                 "game_day_num", "employ_day_baitan", "night_open"};
  auto play = [&](int cutAt, bool midSleep) {
    End end;
    boot({});
    restartWith({{"total_loan_num", 3000},
                 {"baitan_is_employ", 1},
                 {"car_is_employ", 1},
                 {"rubbish_is_buy", 1},
                 {"total_money", 50000},
                 {"power_num", 3}});
    game->random.push({300, 10, 5000});  // the stall's night; the station's chance and gain
    sleep();
    for (int move = 0; game->shown("ui_result") && move < 30; ++move) {
      if (move == cutAt && !midSleep) game->restart();
      EXPECT_TRUE(game->shown("ui_result")) << "cut at " << cutAt;
      end.texts.push_back(game->shown("ui_result/txt_info") ? info() : "");
      end.steps.push_back(result().result_state);
      if (result().result_state != 5) {
        next();
        continue;
      }
      if (move == cutAt && midSleep) {
        game->fixedSteps(50);
        game->restart();
      }
      game->fixedSteps(101);
    }
    for (const char* k : watched) end.keys.push_back(game->pref(k, -1));
    return end;
  };
  const End straight = play(-1, false);
  ASSERT_GE(straight.texts.size(), 10u);
  EXPECT_EQ(straight.keys.back(), 0);  // the night is closed
  for (int cut = 0; cut < static_cast<int>(straight.texts.size()); ++cut) {
    for (bool midSleep : {false, true}) {
      if (midSleep && straight.steps[static_cast<std::size_t>(cut)] != 5) continue;
      const End cutNight = play(cut, midSleep);
      EXPECT_EQ(cutNight.texts, straight.texts) << "cut at " << cut << (midSleep ? " in the sleep" : "");
      EXPECT_EQ(cutNight.steps, straight.steps) << "cut at " << cut << (midSleep ? " in the sleep" : "");
      EXPECT_EQ(cutNight.keys, straight.keys) << "cut at " << cut << (midSleep ? " in the sleep" : "");
    }
  }
}

}  // namespace
}  // namespace dl
