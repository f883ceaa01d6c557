// A soak of many nights from random starting states: no crash, every quantity within its
// bounds after every step, and the save always equal to the game's own fields.
#include <filesystem>
#include <random>

#include "harness.hpp"
#include "story/UI_Result.hpp"

namespace dl {
namespace {

using test::GameFixture;

// Plays nights in a row from random saves. randomStart writes a save and restarts the game over
// it, playNight presses through one night, and checkInvariants runs after each pass of that
// night's loop. The test draws a new start every 25 nights and after a night that leaves ui_end,
// ui_talk or ui_load on screen. The draws share one generator with a fixed seed, so adding or
// moving a pick changes the starts after it.
struct NightSoak : GameFixture {
  std::mt19937 gen{20261223};
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }

  void randomStart(Playthrough& g) {
    App& app = g.app();
    const int term = app.general(gen::loan_term);
    // About a quarter of the starts have at most 700 in savings, little enough for the night's
    // charges to empty them. petty_loan_day stops at term - 1, from where the next night is the
    // due one.
    const std::pair<const char*, int> values[] = {
        {"total_money", pick(0, 3) == 0 ? pick(0, 700) : pick(0, 3000000)},
        {"total_loan_num", pick(0, 2) == 0 ? 0 : pick(1, 300000)},
        {"baitan_is_employ", pick(0, 1)},
        {"employ_day_baitan", pick(0, 29)},
        {"is_petty_loan", pick(0, 1)},
        {"petty_loan_day", pick(0, term - 1)},
        {"car_is_employ", pick(0, 1)},
        {"truck_is_employ", pick(0, 1)},
        {"rubbish_is_buy", pick(0, 1)},
        {"task_index", pick(0, 3) == 0 ? 13 : pick(0, 14)},
        {"get_1000W_day", pick(0, 60)},
        {"power_level", pick(0, app.power_data().rowCount() - 1)},
        {"game_day_num", pick(0, 500)},
    };
    for (auto& [key, value] : values) g.setPref(key, value);
    g.setPref("first_game", 1);
    // Drawn after the loop because the limit comes from the row of the power_level just written;
    // earlier it would belong to the previous start's level.
    g.setPref("power_num", pick(0, app.power_data().cellInt(1, g.pref("power_level"))));
    g.restart();
  }

  void checkInvariants(Playthrough& g, int night) {
    App& app = g.app();
    const GameState& s = app.state;
    ASSERT_GE(s.total_money, 0) << "night " << night;
    ASSERT_GE(s.total_loan_num, 0) << "night " << night;
    ASSERT_GE(s.power_num, 0) << "night " << night;
    ASSERT_LE(s.power_num, app.maxPower()) << "night " << night;
    const auto saved = g.prefs->all();
    const std::pair<const char*, std::int32_t> fields[] = {
        {"total_money", s.total_money},
        {"total_loan_num", s.total_loan_num},
        {"power_num", s.power_num},
        {"game_day_num", s.game_day_num},
        {"employ_day_baitan", s.employ_day_baitan},
        {"petty_loan_day", s.petty_loan_day},
        {"is_petty_loan", s.is_petty_loan},
        {"get_1000W_day", s.get_1000W_day},
        {"task_index", s.task_index},
        {"first_game", s.first_game},
        {"power_level", s.power_level},
        {"baitan_is_employ", s.baitan_is_employ},
    };
    for (auto& [key, value] : fields) {
      auto it = saved.find(key);
      ASSERT_TRUE(it != saved.end()) << key << " night " << night;
      ASSERT_EQ(it->second, value) << key << " night " << night;
    }
  }

  // Plays one night to its end (the next day, an ending, or the final dialogue).
  void playNight(Playthrough& g, int night) {
    g.press("btn_main0");
    g.press("ui_sleep/btn_sleep1");
    UI_Result& r = g.app().panel<UI_Result>();
    for (int step = 0; step < 400 && g.shown("ui_result"); ++step) {
      // The whole animation is one pass, so it uses one of the 400 and the invariants are checked
      // once, after it.
      if (r.in_sleeping != 0) {
        while (r.in_sleeping != 0) g.fixedSteps(1);  // the animation moves the night on by itself
      } else {
        g.press("ui_result/btn_result");
      }
      checkInvariants(g, night);
      // A failed ASSERT leaves only checkInvariants, so the night has to be stopped here and the
      // soak in the test's loop.
      if (HasFatalFailure()) return;
    }
    ASSERT_FALSE(g.shown("ui_result")) << "night " << night << " did not end";
  }
};

TEST_F(NightSoak, TenThousandNightsStayWithinBounds) {
  PlaythroughOptions o = test::quickSaveFolder("soak");
  Playthrough& g = start(o);
  int endings = 0, reckonings = 0;
  const int kNights = 10000;
  for (int night = 0; night < kNights; ++night) {
    if (night % 25 == 0) randomStart(g);
    playNight(g, night);
    // Leaves the loop, not the test, so that the save folder is still removed below.
    if (HasFatalFailure()) break;
    if (g.shown("ui_end")) {
      ++endings;
      randomStart(g);
    } else if (g.shown("ui_talk") || g.shown("ui_load")) {
      ++reckonings;
      randomStart(g);
    }
  }
  // Without these two counts the soak could pass on ordinary nights alone.
  EXPECT_GT(endings, 10);
  EXPECT_GT(reckonings, 0);
  if (!o.saveDir.empty()) std::filesystem::remove_all(o.saveDir);
}

}  // namespace
}  // namespace dl
