// The bots: strategies that play one game through the presses a player makes, and what they saw.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "game/Playthrough.hpp"
#include "sim/screen.hpp"

namespace dl::sim {

// How a strategy plays; the named ones are in strategies().
struct Strategy {
  std::string name;
  bool videos = false;      // watches rewarded videos to their end
  bool buysAssets = false;  // tools, car, truck, station, permit, employee, as soon as they pay back
  bool pettyLoan = false;   // borrows the petty loan to buy sooner
  bool gambles = false;     // lottery and slots every day it can spare the money
  bool storyFirst = false;  // the task's needs come before money
  bool cheapOnly = false;   // only the early activities and tools under 1000 yuan
  bool streams = false;     // posts the videos that gain fans most until they open the top live offer
  bool random = false;      // any press the screen allows (the soak)
  bool freeMoney = false;   // raises the not-enough-money prompt each calendar day for its videos
  std::string without{};    // an asset it never buys (the removal test), "" for none
};

// One calendar day passes every this many game days by default: a player who comes back the next
// day finds the free money's allowance new.
inline constexpr int kCalendarDays = 10;

std::vector<Strategy> strategies();
// A named strategy, or one with an asset removed: "builder-permit", "story-rod 1".
const Strategy* findStrategy(const std::string& name);
// The assets a removal test can take away, by their names in the report.
const std::vector<std::string>& removableAssets();

// The four phases of the arc, by game day.
inline int phaseOf(int day) {
  return day <= 10 ? 0 : day <= 40 ? 1 : day <= 100 ? 2 : 3;
}
inline const char* const kPhases[] = {"survival", "building", "growth", "final"};
// The same four phases by the story: the first five tasks, the next five (to the hospital's
// deposit), the mortgage and the surgery, and the last task.
inline int storyPhaseOf(int taskIndex) {
  return taskIndex < 5 ? 0 : taskIndex < 10 ? 1 : taskIndex < 13 ? 2 : 3;
}

struct Tally {
  double money = 0;  // yuan gained (less what the activity itself cost)
  double power = 0;  // power points spent
};

struct AssetRecord {
  std::string name;
  int boughtDay = -1;
  std::int64_t price = 0;
  std::int64_t earned = 0;  // what its activity or its nights brought since
  int paybackDay = -1;
  // what the power its work spent would have brought at the best work open without it, so the
  // asset's own gain is earned less this
  double displaced = 0;
  int netPaybackDay = -1;  // days until that gain covered the price
};

// A day something happened in the arc: a task done, an asset bought, a level or offer opened.
struct ArcEvent {
  int day = 0;
  std::string what;  // "task 3", "buy car", "open delivery intermediate"
};

// What one game showed.
struct GameRecord {
  std::string strategy;
  std::uint64_t seed = 0;
  int outcome = 0;  // 0 unfinished within the days, 1 won, 2 lost
  int endDay = -1;
  bool targetReached = false;         // the final reckoning found the savings at the last task's target
  int days = 0;                       // game days played
  std::array<int, 14> taskDay{};      // the day each task was completed, -1 never
  std::vector<std::int32_t> savings;  // savings at the start of each day, day 1 first
  std::map<std::string, std::array<Tally, 4>> activities;  // by activity, by phase
  std::map<std::string, std::array<Tally, 4>> byStory;     // by activity, by the story's phase
  int beatDays = 0;                                        // days whose work brought more than the night took
  int countedDays = 0;
  // by phase: mornings on which a day of the best work open and affordable then promised more
  // than the night takes, of the mornings counted, and the sum of that day over the night
  std::array<int, 4> bestBeatDays{}, mornings{};
  std::array<double, 4> bestOverNight{};
  std::vector<AssetRecord> assets;
  std::vector<ArcEvent> events;
  double earlyWork = 0;      // what the work of days 1 to 5 brought
  int finalTaskNights = -1;  // nights the last task took, -1 when it was not ended
  int freeMoneyVideos = 0;   // of the videos, those that paid the free money
  std::int64_t presses = 0;
  int videos = 0;                                 // rewarded videos watched to their end
  std::vector<std::string> violations;            // broken invariants (the soak)
  std::map<std::string, std::int32_t> finalSave;  // the save at the end, kept when the game was recorded
};

// Plays one game on a fresh App over the memory store, or over SQLite in a temporary folder.
// A bot looks at the screen again only after it pressed, scrolled or let time pass;
// lookEveryTime makes it look before every decision (slower, and the same game).
// A calendar day passes every calendarDays game days (0: never), and the bot starts the game
// again, as a player who comes back the next day. With recordTo the game is recorded there as a
// scenario, and the record keeps the save it ended with.
GameRecord playGame(const Strategy& strategy, std::uint64_t seed, int days, const std::string& dataDir,
                    bool disk = false, bool lookEveryTime = false, int calendarDays = kCalendarDays,
                    const std::string& recordTo = "");

// A game's own seed from the batch seed and its number: the same whatever thread plays it.
std::uint64_t gameSeed(std::uint64_t batchSeed, std::uint64_t game);

}  // namespace dl::sim
