// The quick night: a setting that settles the night at once and shows it on one card. It
// charges and stores exactly what the night step by step does, ends the game where that night
// does, and a kill while the card is up reopens the card.
#include <sqlite3.h>

#include <filesystem>
#include <sstream>

#include "harness.hpp"
#include "story/UI_Result.hpp"

namespace dl {
namespace {

using test::GameFixture;

constexpr const char* kCard = "ui_result/img_card";
constexpr const char* kCardText = "ui_result/img_card/txt_card";
constexpr const char* kCardTap = "ui_result/img_card/btn_card";

// Every key and every row of the days' record, one a line; the quick night's own switch, the
// one key the two ways of playing are meant to differ in, is left out.
std::string dumpOf(Playthrough& g) {
  std::ostringstream out;
  for (auto& [key, value] : g.savedState()) {
    if (key != "quick_night") out << key << '=' << value << '\n';
  }
  for (const HistoryRow& r : g.prefs->history())
    out << "day " << r.day << ' ' << r.savings << ' ' << r.mortgage << '\n';
  return out.str();
}

// The save file rebuilt by SQLite from its content alone, so two saves holding the same keys
// and rows give the same bytes however many transactions wrote them.
std::string vacuumedSave(Playthrough& g, const std::string& dest) {
  g.endStep();
  std::filesystem::remove(dest);
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(g.saveFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  char* err = nullptr;
  const std::string sql = "VACUUM INTO '" + dest + "'";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
  return test::readText(dest);
}

struct QuickNight : GameFixture {
  UI_Result& result() { return game->app().panel<UI_Result>(); }

  void sleep() {
    game->press("btn_main0");
    game->press("ui_sleep/btn_sleep1");
  }
  // The night step by step: every press, and the sleep animation's own time.
  void playStepByStep() {
    for (int i = 0; i < 60 && game->shown("ui_result"); ++i) {
      if (result().in_sleeping != 0) {
        game->fixedSteps(101);
      } else {
        game->press("ui_result/btn_result");
      }
    }
    ASSERT_FALSE(game->shown("ui_result"));
  }
  // The quick night: the card is up at once, and one tap ends the night.
  void playQuick() {
    ASSERT_TRUE(game->shown(kCard));
    ASSERT_FALSE(game->shown("ui_result/img_talk"));
    game->press(kCardTap);
    ASSERT_FALSE(game->shown("ui_result"));
  }
  void playNight(bool quick) {
    sleep();
    if (quick) {
      playQuick();
    } else {
      playStepByStep();
    }
  }
  // The final reckoning's conversation, pressed through to its end.
  void finishTalk() {
    for (int i = 0; i < 200 && game->shown("ui_talk"); ++i) {
      game->frames(1);
      if (!game->shown("ui_talk")) break;
      if (game->refusal("ui_talk/btn_press").empty()) {
        game->press("ui_talk/btn_press");
      } else {
        game->press("ui_talk/btn_select0");
      }
    }
    ASSERT_FALSE(game->shown("ui_talk"));
  }
  // A petty loan taken at the bank, as a player takes it.
  void takeLoan() {
    game->press("btn_main2");
    game->press("ui_computer/btn_press6");
    game->press("ui_bank/ui_content/#1");
    game->press("ui_bank/ui_info0/btn_ok");
    game->press("ui_ts_info2/btn_ts_ex0");
    game->press("ui_bank/bn_close");
    game->press("ui_computer/btn_press10");
  }
  Playthrough& boot(const test::Prefs& prefs, bool quick, unsigned seed = 7) {
    test::Prefs all = {{"first_game", 1}, {"is_music", 0}, {"quick_night", quick ? 1 : 0}};
    all.insert(all.end(), prefs.begin(), prefs.end());
    PlaythroughOptions o;
    o.seed = seed;
    return startWith(all, o);
  }
  void expectNoErrors() { EXPECT_TRUE(game->log.errors.empty()) << game->log.errors.front(); }
};

TEST_F(QuickNight, IsOffByDefaultAndItsSwitchIsKeptOverARestart) {
  Playthrough& game = startWith({{"first_game", 1}, {"is_music", 0}});
  ASSERT_FALSE(game.hasPref("quick_night"));
  sleep();
  EXPECT_TRUE(game.shown("ui_result/img_talk"));  // the night step by step
  EXPECT_FALSE(game.shown(kCard));
  playStepByStep();
  game.press("btn_main3");
  EXPECT_EQ(game.node("ui_set/btn_quick/img").sprite(), "ui_onoff_off");
  game.press("ui_set/btn_quick");
  EXPECT_EQ(game.pref("quick_night"), 1);
  EXPECT_EQ(game.node("ui_set/btn_quick/img").sprite(), "ui_onoff_on");
  game.press("ui_set/btn_set0");
  game.restart();
  sleep();
  EXPECT_TRUE(game.shown(kCard));
  playQuick();
  game.press("btn_main3");
  game.press("ui_set/btn_quick");
  EXPECT_EQ(game.pref("quick_night"), 0);
  EXPECT_EQ(game.node("ui_set/btn_quick/img").sprite(), "ui_onoff_off");
}

// The card lists every step of the night in its order with what it took or paid, and the
// savings the night ends with.
TEST_F(QuickNight, TheCardListsEveryStepWithItsAmount) {
  Playthrough& game = boot({{"total_money", 300000},
                            {"total_loan_num", 200000},
                            {"baitan_is_employ", 1},
                            {"employ_day_baitan", 29},
                            {"is_petty_loan", 1},
                            {"petty_loan_day", 4},
                            {"car_is_employ", 1},
                            {"truck_is_employ", 1},
                            {"rubbish_is_buy", 1},
                            {"task_index", 13},
                            {"get_1000W_day", 20}},
                           true);
  App& app = game.app();
  const int interest = app.general(gen::loan_interest), term = app.general(gen::loan_term);
  const int car = app.general(gen::car_rent), truck = app.general(gen::truck_rent);
  const int stall = app.general(gen::employ_night_least);
  const int station = app.general(gen::station_gain_most);
  game.random.push({stall, 0, station});  // the stall's night; the station's chance and gain
  sleep();
  const int left = 300000 - 500 - 100 - 5000 - interest + car + truck + stall + station;
  const std::string expected =
      "房贷：<color=#FF0000>-500元</color>\n"
      "家庭生活费：<color=#FF0000>-100元</color>\n"
      "员工工资：<color=#FF0000>-5000元</color>\n"
      "小额贷款利息：<color=#FF0000>-" +
      std::to_string(interest) +
      "元</color>\n"
      "小额贷款第5天，第" +
      std::to_string(term) +
      "天还款\n"
      "体力恢复到" +
      std::to_string(app.maxPower()) +
      "\n"
      "父亲最后的日子还剩39天\n"
      "房贷还剩19万9500元\n"
      "网约车租金：<color=#0096E5>" +
      App::signedMoneyStr(car) +
      "元</color>\n"
      "货车租金：<color=#0096E5>" +
      App::signedMoneyStr(truck) + "元</color>\n" + "早点摊盈亏：<color=" + (stall < 0 ? "#FF0000>" : "#0096E5>") +
      App::signedMoneyStr(stall) + "元</color>\n" + "垃圾回收站盈亏：<color=#0096E5>" + App::signedMoneyStr(station) +
      "元</color>\n" + "现在的存款：" + App::getMoneyStr(left) + "元";
  EXPECT_EQ(game.text(kCardText), expected);
  EXPECT_EQ(app.state.total_money, left);
  EXPECT_EQ(app.state.power_num, app.maxPower());
  EXPECT_TRUE(game.random.problems.empty());
  playQuick();
  EXPECT_EQ(game.pref("night_open"), 0);
}

// Thirty nights of every kind (the mortgage, the petty loan's interest and due nights, a loan
// taken again at the bank, the employee's countdown and wage, the station, both rents, the
// father's countdown and the final reckoning), played once step by step and once quickly over
// the same draws: the two saves hold the same bytes, and after every night the same keys.
TEST_F(QuickNight, ThirtyNightsLeaveTheSameSaveAsTheNightsStepByStep) {
  const test::Prefs start = {{"total_money", 3000000},  {"total_loan_num", 300000}, {"baitan_is_employ", 1},
                             {"employ_day_baitan", 22}, {"is_petty_loan", 1},       {"petty_loan_day", 14},
                             {"car_is_employ", 1},      {"truck_is_employ", 1},     {"rubbish_is_buy", 1},
                             {"task_index", 13},        {"get_1000W_day", 45}};
  struct Played {
    std::vector<std::string> nights;
    std::string save;
    int reckonings = 0, wages = 0, loansDue = 0;
  };
  auto play = [&](bool quick) {
    Played p;
    Playthrough& game = boot(start, quick);
    for (int night = 0; night < 30; ++night) {
      if (night == 8) takeLoan();
      const std::int32_t loanDay = game.app().state.petty_loan_day;
      playNight(quick);
      if (HasFatalFailure()) return p;
      if (game.app().state.employ_day_baitan == 0) ++p.wages;
      if (loanDay + 1 == game.app().general(gen::loan_term)) ++p.loansDue;
      if (game.shown("ui_talk")) {
        ++p.reckonings;
        finishTalk();
      }
      EXPECT_FALSE(game.shown("ui_end")) << "night " << night;
      p.nights.push_back(dumpOf(game));
    }
    if (quick) {  // the switch back off, so that it too reads as in the other save
      game.press("btn_main3");
      game.press("ui_set/btn_quick");
      game.press("ui_set/btn_set0");
    }
    EXPECT_EQ(game.pref("quick_night", -1), 0);
    expectNoErrors();
    p.save = vacuumedSave(game, game.saveDir() + "/vacuumed.db");
    return p;
  };
  const Played stepByStep = play(false);
  ASSERT_FALSE(HasFatalFailure());
  const Played quick = play(true);
  ASSERT_FALSE(HasFatalFailure());
  // Every kind of night was there.
  EXPECT_EQ(stepByStep.reckonings, 1);
  EXPECT_EQ(stepByStep.wages, 1);
  EXPECT_EQ(stepByStep.loansDue, 2);
  EXPECT_EQ(game->app().state.task_index, 14);
  ASSERT_EQ(quick.nights.size(), stepByStep.nights.size());
  for (std::size_t n = 0; n < quick.nights.size(); ++n)
    EXPECT_EQ(quick.nights[n], stepByStep.nights[n]) << "night " << n;
  EXPECT_FALSE(stepByStep.save.empty());
  EXPECT_TRUE(quick.save == stepByStep.save) << "the saves differ in their bytes";
}

// Each way a night ends the game or the final task, quickly and step by step: the same
// ending, the same keys.
TEST_F(QuickNight, EndsTheGameWhereTheNightStepByStepEndsIt) {
  start();
  const int interest = game->app().general(gen::loan_interest);
  const int term = game->app().general(gen::loan_term);
  const int principal = game->app().general(gen::loan_principal);
  const struct {
    const char* how;
    test::Prefs prefs;
    std::vector<int> draws;
    const char* shown;  // what is in front after the night
  } cases[] = {
      {"the mortgage empties the savings", {{"total_money", 500}, {"total_loan_num", 100000}}, {}, "ui_end/img_end"},
      {"the family costs", {{"total_money", 560}, {"total_loan_num", 100000}}, {}, "ui_end/img_end"},
      {"the wage",
       {{"total_money", 5100}, {"total_loan_num", 0}, {"baitan_is_employ", 1}, {"employ_day_baitan", 29}},
       {},
       "ui_end/img_end"},
      {"the interest",
       {{"total_money", 100 + interest}, {"total_loan_num", 0}, {"is_petty_loan", 1}},
       {},
       "ui_end/img_end"},
      {"the principal",
       {{"total_money", 100 + interest + principal},
        {"total_loan_num", 0},
        {"is_petty_loan", 1},
        {"petty_loan_day", term - 1}},
       {},
       "ui_end/img_end"},
      {"a loss at the station, at the summary",
       {{"total_money", 2000}, {"total_loan_num", 0}, {"rubbish_is_buy", 1}},
       {99, game->app().general(gen::station_loss_least)},
       "ui_end/img_end"},
      {"the father's last day", {{"total_money", 5000}, {"task_index", 13}, {"get_1000W_day", 59}}, {}, "ui_talk"},
      {"savings left", {{"total_money", 5000}, {"total_loan_num", 100000}}, {}, "btn_main0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    std::string keys[2];
    for (bool quick : {false, true}) {
      boot(c.prefs, quick);
      game->random.push(c.draws);
      sleep();
      if (quick) {
        ASSERT_TRUE(game->shown(kCard));
        EXPECT_EQ(game->pref("night_open"), 1);  // the tap is still to come
        game->press(kCardTap);
      } else {
        playStepByStep();
      }
      EXPECT_FALSE(game->shown("ui_result"));
      EXPECT_TRUE(game->shown(c.shown));
      EXPECT_TRUE(game->random.problems.empty());
      expectNoErrors();
      keys[quick] = dumpOf(*game);
    }
    EXPECT_EQ(keys[1], keys[0]);
  }
}

// A kill while the card is up: the night reopens on the same card, and its tap ends the night
// as it would have ended without the kill; also when the tap is the charge that ends the game.
TEST_F(QuickNight, AKillOnTheCardReopensItAndTheNightEndsAsWithoutTheKill) {
  const struct {
    const char* night;
    test::Prefs prefs;
    const char* shown;
  } cases[] = {
      {"a night with everything",
       {{"total_money", 400000},
        {"total_loan_num", 100000},
        {"baitan_is_employ", 1},
        {"employ_day_baitan", 10},
        {"is_petty_loan", 1},
        {"petty_loan_day", 2},
        {"car_is_employ", 1},
        {"rubbish_is_buy", 1},
        {"task_index", 13},
        {"get_1000W_day", 3}},
       "btn_main0"},
      {"a night whose family costs end the game", {{"total_money", 550}, {"total_loan_num", 100000}}, "ui_end/img_end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.night);
    std::string card[2], keys[2];
    for (bool kill : {false, true}) {
      boot(c.prefs, true, 11);
      sleep();
      card[kill] = game->text(kCardText);
      if (kill) {
        game->restart();
        ASSERT_TRUE(game->shown(kCard));
        EXPECT_EQ(game->text(kCardText), card[0]);
        EXPECT_FALSE(game->shown("ui_result/img_talk"));
      }
      game->press(kCardTap);
      EXPECT_TRUE(game->shown(c.shown));
      expectNoErrors();
      keys[kill] = dumpOf(*game);
    }
    EXPECT_EQ(card[1], card[0]);
    EXPECT_EQ(keys[1], keys[0]);
  }
}

}  // namespace
}  // namespace dl
