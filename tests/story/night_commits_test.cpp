// How many transactions a whole night costs the save now that writes wait for the end of a
// step: one per press that moves the night on, one for the wake-up, none for the animation.
#include "harness.hpp"
#include "story/UI_Result.hpp"

namespace dl {
namespace {

using test::GameFixture;

struct NightCommits : GameFixture {};

TEST_F(NightCommits, OneTransactionPerShownStepAndNoneForTheAnimation) {
  Playthrough& g = bootPlaying({{"total_money", 1000000},
                                {"total_loan_num", 100000},
                                {"baitan_is_employ", 1},
                                {"employ_day_baitan", 29},  // the wage night
                                {"is_petty_loan", 1},
                                {"petty_loan_day", 19},  // the loan's due night
                                {"car_is_employ", 1},
                                {"truck_is_employ", 1},
                                {"rubbish_is_buy", 1},
                                {"task_index", 14}});
  g.press("btn_main0");
  const int before = g.prefs->commits();
  g.press("ui_sleep/btn_sleep1");
  UI_Result& r = g.app().panel<UI_Result>();
  int presses = 1, steps = 0, stepCommits = 0;
  for (int guard = 0; guard < 400 && g.shown("ui_result"); ++guard) {
    if (r.in_sleeping != 0) {
      const int at = g.prefs->commits();
      g.fixedSteps(1);
      ++steps;
      stepCommits += g.prefs->commits() - at;
      continue;
    }
    g.press("ui_result/btn_result");
    ++presses;
  }
  ASSERT_FALSE(g.shown("ui_result"));
  const int night = g.prefs->commits() - before;
  // Every step of the settlement is shown: the charges 0-4, the sleep, the wake, 10-14, the summary.
  EXPECT_EQ(presses, 13);
  EXPECT_GT(steps, 60);
  EXPECT_EQ(stepCommits, 1);  // only the last step of the animation, the wake-up, stores anything
  EXPECT_EQ(night, presses + 1);
  RecordProperty("commits_per_night", night);
  std::cout << "a whole night: " << night << " commits, " << presses << " presses, " << steps << " animation steps\n";
}

}  // namespace
}  // namespace dl
