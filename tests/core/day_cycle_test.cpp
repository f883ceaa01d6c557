// The daily reset of the free-money allowance, by calendar stamp at start-up.
#include "harness.hpp"

namespace dl {
namespace {

using test::GameFixture;

struct DailyReset : GameFixture {};

TEST_F(DailyReset, RenewsOnANewStampOnly) {
  struct Case {
    const char* name;
    bool hasLastDay;
    Date last, now;
    bool renewed;
  };
  // The stamp is month * 30 + day, so January 31 and February 1 both give 61 and nothing is
  // renewed between them.
  const Case cases[] = {
      {"first ever start", false, {1, 1}, {1, 1}, true},
      {"same day", true, {6, 15}, {6, 15}, false},
      {"next day", true, {6, 15}, {6, 16}, true},
      {"January 31 to February 1 give the same stamp", true, {1, 31}, {2, 1}, false},
      {"a month later", true, {6, 15}, {7, 15}, true},
  };
  for (const Case& c : cases) {
    PlaythroughOptions o;
    // The stored values and the date must be in place before boot, which is when the stamps are
    // compared.
    o.boot = false;
    Playthrough& game = start(o);
    // Without a stored stamp the start counts as a new day.
    if (c.hasLastDay) game.setPref("day_time", c.last.month * 30 + c.last.day);
    // The count must not be 0, as 0 is what a renewal leaves.
    game.setPref("free_gold_count", 7);
    game.calendar.date = c.now;
    game.boot();
    EXPECT_EQ(game.app().state.free_gold_count, c.renewed ? 0 : 7) << c.name;
    EXPECT_EQ(game.pref("free_gold_count"), c.renewed ? 0 : 7) << c.name;
    EXPECT_EQ(game.pref("day_time"), c.now.month * 30 + c.now.day) << c.name;
    const bool logged =
        std::find(game.log.lines.begin(), game.log.lines.end(), "====== resetDay =====") != game.log.lines.end();
    EXPECT_EQ(logged, c.renewed) << c.name;
  }
}

TEST_F(DailyReset, RunsOnlyAtStartUp) {
  PlaythroughOptions o;
  Playthrough& game = start(o);
  game.app().set(game.app().state.free_gold_count, 4);
  game.calendar.date = {6, 16};
  // The date has changed while the game runs: ten frames leave the 4 alone, and the restart then
  // sets it to 0.
  game.frames(10);
  EXPECT_EQ(game.app().state.free_gold_count, 4);
  game.restart();
  EXPECT_EQ(game.app().state.free_gold_count, 0);
}

}  // namespace
}  // namespace dl
