// The sleep question: what tonight will take and pay, line by line, and the red warning when
// the charges leave no savings. The forecast comes from the night's own steps, so it is held
// against the nights that follow it.
#include <filesystem>
#include <random>

#include "harness.hpp"
#include "story/UI_Result.hpp"

namespace dl {
namespace {

using test::GameFixture;

struct SleepQuestion : GameFixture {
  UI_Result& result() { return game->app().panel<UI_Result>(); }
  int row(int r) { return game->app().general(r); }
  // Restarts over a save holding nothing for the night but these keys.
  void restartWith(const test::Prefs& prefs) {
    const test::Prefs quiet = {{"first_game", 1},      {"is_music", 0},         {"total_money", 1000000},
                               {"total_loan_num", 0},  {"baitan_is_employ", 0}, {"employ_day_baitan", 3},
                               {"is_petty_loan", 0},   {"petty_loan_day", 1},   {"car_is_employ", 0},
                               {"truck_is_employ", 0}, {"rubbish_is_buy", 0},   {"task_index", 0},
                               {"get_1000W_day", 10}};
    for (const test::Prefs* keys : {&quiet, &prefs}) {
      for (auto& [key, value] : *keys) game->setPref(key, value);
    }
    game->restart();
  }
  std::string ask() {
    game->press("btn_main0");
    return game->text("ui_sleep/txt_night");
  }
  std::string warning() { return game->shown("ui_sleep/txt_warn") ? game->text("ui_sleep/txt_warn") : ""; }
};

std::string red(const std::string& s) {
  return "<color=#FF0000>" + s + "元</color>";
}
std::string blue(const std::string& s) {
  return "<color=#0096E5>" + s + "元</color>";
}
std::string either(const std::string& s) {
  return "<color=#B5651D>" + s + "元</color>";
}

// Each holding brings its own line, with the amount tonight will take or pay.
TEST_F(SleepQuestion, ListsWhatEachHoldingTakesOrPaysTonight) {
  start();
  const std::string interest = std::to_string(row(gen::loan_interest));
  const std::string principal = App::getMoneyStr(row(gen::loan_principal));
  const std::string stall =
      App::signedMoneyStr(row(gen::employ_night_least)) + "～" + App::signedMoneyStr(row(gen::employ_night_most));
  const std::string station =
      App::signedMoneyStr(std::min(row(gen::station_gain_least), row(gen::station_loss_least))) + "～" +
      App::signedMoneyStr(std::max(row(gen::station_gain_most), row(gen::station_loss_most)));
  const int term = row(gen::loan_term);
  const struct {
    const char* holding;
    test::Prefs prefs;
    std::vector<std::string> lines;  // after the heading, before the total
  } cases[] = {
      {"nothing", {}, {"家庭生活费：" + red("-100")}},
      {"the mortgage", {{"total_loan_num", 100000}}, {"房贷：" + red("-500"), "家庭生活费：" + red("-100")}},
      {"an employee before the wage night",
       {{"baitan_is_employ", 1}, {"employ_day_baitan", 3}},
       {"家庭生活费：" + red("-100"), "早点摊盈亏：" + either(stall)}},
      {"the wage night",
       {{"baitan_is_employ", 1}, {"employ_day_baitan", 29}},
       {"家庭生活费：" + red("-100"), "员工工资：" + red("-5000"), "早点摊盈亏：" + either(stall)}},
      {"a petty loan", {{"is_petty_loan", 1}}, {"家庭生活费：" + red("-100"), "小额贷款利息：" + red("-" + interest)}},
      {"the loan's due night",
       {{"is_petty_loan", 1}, {"petty_loan_day", term - 1}},
       {"家庭生活费：" + red("-100"), "小额贷款利息：" + red("-" + interest), "小额贷款还款：" + red("-" + principal)}},
      {"both rents",
       {{"car_is_employ", 1}, {"truck_is_employ", 1}},
       {"家庭生活费：" + red("-100"), "网约车租金：" + blue(App::signedMoneyStr(row(gen::car_rent))),
        "货车租金：" + blue(App::signedMoneyStr(row(gen::truck_rent)))}},
      {"the station", {{"rubbish_is_buy", 1}}, {"家庭生活费：" + red("-100"), "垃圾回收站盈亏：" + either(station)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.holding);
    restartWith(c.prefs);
    const NightForecast f = result().forecast();
    std::int64_t least = 0, most = 0;
    for (const NightLine& l : f.lines) {
      least += l.least;
      most += l.most;
    }
    std::string expected = "今晚的收支：";
    for (const std::string& l : c.lines) expected += "\n" + l;
    const std::string total = App::signedMoneyStr(static_cast<std::int32_t>(least)) +
                              (least == most ? "" : "～" + App::signedMoneyStr(static_cast<std::int32_t>(most)));
    expected += "\n合计：<color=" +
                std::string(most < 0    ? "#FF0000"
                            : least > 0 ? "#0096E5"
                                        : "#B5651D") +
                ">" + total + "元</color>";
    EXPECT_EQ(ask(), expected);
    EXPECT_EQ(warning(), "");
    game->press("ui_sleep/btn_sleep0");
  }
}

// Savings that the charges empty: the warning in red, with the real figures; a yuan more and
// it is gone; savings that only a bad night at the station could empty get the milder warning.
TEST_F(SleepQuestion, WarnsInRedWhenTheChargesLeaveNoSavings) {
  start();
  const int interest = row(gen::loan_interest);
  const int stationWorst = std::min(row(gen::station_gain_least), row(gen::station_loss_least));
  const struct {
    const char* when;
    test::Prefs prefs;
    std::string warning;
  } cases[] = {
      {"the mortgage and the family take it all",
       {{"total_money", 600}, {"total_loan_num", 100000}},
       "今晚要扣600元，你的存款只有600元，睡下去就破产了"},
      {"a yuan more", {{"total_money", 601}, {"total_loan_num", 100000}}, ""},
      {"with the loan's interest",
       {{"total_money", 600}, {"total_loan_num", 100000}, {"is_petty_loan", 1}},
       "今晚要扣" + std::to_string(600 + interest) + "元，你的存款只有600元，睡下去就破产了"},
      {"the wage night",
       {{"total_money", 1200}, {"baitan_is_employ", 1}, {"employ_day_baitan", 29}},
       "今晚要扣5100元，你的存款只有1200元，睡下去就破产了"},
      {"nothing at all", {{"total_money", 0}}, "今晚要扣100元，你的存款只有0元，睡下去就破产了"},
      {"the station could lose it all",
       {{"total_money", 100 - stationWorst}, {"rubbish_is_buy", 1}},
       "要是今晚亏得多，存款就会见底，睡下去可能破产"},
      {"the station could not", {{"total_money", 101 - stationWorst}, {"rubbish_is_buy", 1}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    restartWith(c.prefs);
    ask();
    EXPECT_EQ(warning(), c.warning);
    if (!c.warning.empty()) {
      EXPECT_EQ(game->node("ui_sleep/txt_warn").textColor(), (Color{255, 0, 0, 255}));
    }
    game->press("ui_sleep/btn_sleep0");
  }
}

// Over many starting states: the night that follows the question moves the savings within
// the forecast, ends the game at a charge exactly when the question said so, and takes or pays
// money in exactly the steps the question listed.
TEST_F(SleepQuestion, TheForecastHoldsForTheNightThatFollows) {
  PlaythroughOptions o = test::quickSaveFolder("forecast");
  Playthrough& g = start(o);
  std::mt19937 gen(20270103);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
  const int term = row(gen::loan_term);
  int bankrupt = 0, warned = 0, plain = 0;
  for (int n = 0; n < 300; ++n) {
    restartWith({{"total_money", pick(0, 2) == 0 ? pick(0, 30000) : pick(0, 3000000)},
                 {"total_loan_num", pick(0, 2) == 0 ? 0 : pick(1, 300000)},
                 {"baitan_is_employ", pick(0, 1)},
                 {"employ_day_baitan", pick(0, 29)},
                 {"is_petty_loan", pick(0, 1)},
                 {"petty_loan_day", pick(0, term - 1)},
                 {"car_is_employ", pick(0, 1)},
                 {"truck_is_employ", pick(0, 1)},
                 {"rubbish_is_buy", pick(0, 1)}});
    SCOPED_TRACE("start " + std::to_string(n));
    const NightForecast f = result().forecast();
    const std::int32_t before = g.app().state.total_money;
    std::int64_t least = 0, most = 0;
    std::vector<std::string> listed;
    for (const NightLine& l : f.lines) {
      least += l.least;
      most += l.most;
      listed.push_back(l.label);
    }
    g.press("btn_main0");
    EXPECT_EQ(g.shown("ui_sleep/txt_warn"), f.bankrupt || f.mayEmpty);
    g.press("ui_sleep/btn_sleep1");
    bool endedAtACharge = false;
    for (int i = 0; i < 60 && g.shown("ui_result"); ++i) {
      if (result().in_sleeping != 0) {
        g.fixedSteps(101);
        continue;
      }
      const int step = result().result_state;
      g.press("ui_result/btn_result");
      if (g.shown("ui_end") && step >= 0 && step <= 4) endedAtACharge = true;
    }
    ASSERT_FALSE(g.shown("ui_result"));
    EXPECT_EQ(endedAtACharge, f.bankrupt);
    if (!f.bankrupt && !f.mayEmpty) {
      EXPECT_FALSE(g.shown("ui_end"));
    }
    const GameState& s = g.app().state;
    if (!g.shown("ui_end")) {
      EXPECT_GE(s.total_money - std::int64_t{before}, least);
      EXPECT_LE(s.total_money - std::int64_t{before}, most);
      // The steps that moved money are the ones listed, in the same order.
      std::vector<std::string> moved;
      const std::pair<int, const char*> money[] = {{0, "房贷"},         {1, "家庭生活费"},   {2, "员工工资"},
                                                   {3, "小额贷款利息"}, {4, "小额贷款还款"}, {11, "网约车租金"},
                                                   {12, "货车租金"},    {13, "早点摊盈亏"},  {14, "垃圾回收站盈亏"}};
      for (auto [slot, label] : money) {
        const bool ran = (s.night_ran >> slot) & 1;
        const bool ranged = slot == 13 || slot == 14;  // a range is listed even on a night it lands on 0
        if (ran && (ranged || s.night_paid[static_cast<std::size_t>(slot)] != 0)) moved.push_back(label);
      }
      EXPECT_EQ(moved, listed);
    }
    bankrupt += f.bankrupt;
    warned += f.mayEmpty;
    plain += !f.bankrupt && !f.mayEmpty;
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(bankrupt, 5);
  EXPECT_GT(warned, 2);
  EXPECT_GT(plain, 100);
  if (!o.saveDir.empty()) std::filesystem::remove_all(o.saveDir);
}

}  // namespace
}  // namespace dl
