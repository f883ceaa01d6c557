// One game played by a bot:
//   gameSeed              a game's own seed from the batch's
//   Bot::comeBackNextDay  the calendar's turn: the game started again the next day
//   Bot::endScreen        the end screen, found again only when the root's children change
//   Bot::run              looks, the end, the chase, the sleep, then the dialogs or the errand
//   Bot::noteTasksDone,   what the record keeps of the tasks and the end
//   Bot::noteEnd
//   Bot::playChase,       what the bot does while nothing can be pressed
//   Bot::letTimePass
//   SimPlatform           the headless platform with each sprite looked for once
//   playGame              a game on a fresh App over the memory store or SQLite
#include <stdexcept>

#include "platform/headless/headless.hpp"
#include "sim/bot_parts.hpp"

namespace dl::sim {

std::uint64_t gameSeed(std::uint64_t batchSeed, std::uint64_t game) {
  std::uint64_t z = batchSeed * 0x9E3779B97F4A7C15ull + game + 0x632BE59BD9B4E019ull;  // splitmix64
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

namespace bot {

// A player who comes back the next calendar day starts the game again: the free money's
// allowance is new.
void Bot::comeBackNextDay() {
  static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  Date d = g_.calendar.date;
  if (++d.day > kMonthDays[d.month - 1]) {
    d.day = 1;
    d.month = d.month % 12 + 1;
  }
  const auto turn = [&] { g_.calendar.date = d; };
  if (Recorder* r = g_.recorder()) {
    r->told("date " + std::to_string(d.month) + " " + std::to_string(d.day), turn);
  } else {
    turn();
  }
  g_.restart();
  if (!g_.app().loaded()) throw std::runtime_error("the game did not load again: " + g_.app().loadError());
  g_.ads.reportLoaded();
  g_.endStep();
  ++acts_;
  end_ = nullptr;
  endAt_ = 0;
  hasErrand_ = false;
  working_ = false;
}

Node* Bot::endScreen() {
  const std::uint64_t now = g_.root().childrenStructure();
  if (endAt_ != now) {
    end_ = g_.tryNode("ui_end");
    endAt_ = now;
  }
  return end_;
}

void Bot::run() {
  g_.ads.reportLoaded();
  g_.endStep();
  newDay();
  int quiet = 0;
  while (true) {
    if (s().game_day_num + 1 != day_) {
      checkInvariants();
      if (rec_.days >= days_) break;
      newDay();
    }
    noteTasksDone();
    // an unchanged screen shows no end screen: the last look at it would have stopped the bot,
    // or the random bot's press would have changed it
    const bool fresh = lookedAt_ != acts_ || lookEveryTime_;
    if (fresh) {
      look_.read(pressable(g_), paths_);
      lookedAt_ = acts_;
    }
    if (fresh && endShown()) {
      noteEnd();
      if (!st_.random) break;
    }
    if (look_.cs().empty()) {  // the chase or the sleep animation: nothing to press
      const bool chase = g_.shown("ui_game");
      chase ? playChase() : letTimePass();
      if (++quiet > 4000) {
        rec_.violations.push_back("day " + std::to_string(day_) +
                                  (chase ? ": the chase did not end" : ": nothing to press for 100000 steps"));
        break;
      }
      continue;
    }
    quiet = 0;
    if (rec_.presses - dayStartPresses_ > 3000 + (day_ == 1 ? 10000 : 0)) {
      rec_.violations.push_back("day " + std::to_string(day_) + ": over 3000 presses a day");
      break;
    }
    if (st_.random) {
      randomPress(look_);
      continue;
    }
    if (handleModal(look_)) continue;
    settleWork();
    handleNavigation(look_);
  }
}

// The tasks completed since the last look, each on the day it was seen done.
void Bot::noteTasksDone() {
  for (; lastTask_ < s().task_index && lastTask_ < 14; ++lastTask_) {
    rec_.taskDay[static_cast<std::size_t>(lastTask_)] = day_;
    event("task " + std::to_string(lastTask_ + 1));
  }
}

bool Bot::endShown() {
  Node* end = endScreen();
  return end && end->activeInHierarchy();
}

// How the first game ended: won or lost, the day, the last task's target and its nights.
void Bot::noteEnd() {
  const bool won = g_.node("ui_end/img_win").active();
  if (rec_.outcome != 0 || newGame_) return;
  rec_.outcome = won ? 1 : 2;
  rec_.endDay = day_;
  rec_.targetReached = won && s().game_is_win == 1;
  if (won && rec_.taskDay[12] >= 0) rec_.finalTaskNights = day_ - rec_.taskDay[12];
}

// The chase: a heat steered while it runs, its start and end waited out.
void Bot::playChase() {
  if (g_.node("ui_game/btn_touch").componentAs<PointerHandler>() && s().game_start_move == 1) {
    playHeat();
  } else {
    ++acts_;
    g_.fixedSteps(26);
    g_.frames(1);
  }
}

// The sleep animation: time passes.
void Bot::letTimePass() {
  ++acts_;
  g_.frames(1);  // a dialogue file arrives on a frame
  g_.fixedSteps(25);
}

}  // namespace bot

namespace {

// The headless platform with each sprite looked for once: a batch never changes the sprite
// folder, and every look is a call to the file system.
class SimPlatform : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  bool hasSprite(const std::string& name) const override {
    auto it = known_.find(name);
    if (it == known_.end()) it = known_.emplace(name, HeadlessPlatform::hasSprite(name)).first;
    return it->second;
  }

 private:
  mutable std::unordered_map<std::string, bool> known_;
};

}  // namespace

GameRecord playGame(const Strategy& strategy, std::uint64_t seed, int days, const std::string& dataDir, bool disk,
                    bool lookEveryTime, int calendarDays, const std::string& recordTo) {
  GameRecord rec;
  rec.strategy = strategy.name;
  rec.seed = seed;
  rec.taskDay.fill(-1);
  PlaythroughOptions o;
  o.dataDir = dataDir.empty() ? findDataDir() : dataDir;
  SimPlatform platform(o.dataDir);
  o.platform = &platform;
  o.seed = static_cast<unsigned>(seed ^ (seed >> 32));
  o.recordTo = recordTo;
  // the save outlives a restart; else a temporary save folder
  if (!disk) {
    auto kept = std::make_shared<MemoryPrefStore::Contents>();
    o.openStore = [kept] { return std::make_unique<MemoryPrefStore>(kept); };
  }
  Playthrough g(o);
  if (!g.app().loaded()) throw std::runtime_error("the game did not load: " + g.app().loadError());
  bot::Bot player(g, strategy, seed, days, rec, lookEveryTime, calendarDays);
  player.run();
  if (!recordTo.empty()) rec.finalSave = g.savedState();
  return rec;
}

}  // namespace dl::sim
