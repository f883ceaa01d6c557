// The kill loop's long scripted game, the record of its committed steps, and the checks a
// save left by a killed game must pass.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/Playthrough.hpp"

namespace dl::killloop {

using Snapshot = std::map<std::string, std::int32_t>;

// Every key of the store and the days' record, a row as "history.DAY.savings" and
// ".mortgage": a save is judged whole, both tables together.
Snapshot snapshotOf(PrefStore& prefs);
std::string historyKey(std::int32_t day, const char* column);

// "key=value;" for every key, in key order: one line of the child's report.
std::string serialize(const Snapshot& s);
bool parseSnapshot(const std::string& text, Snapshot& out);

// What one committed step stored, and the action that stored it: "press PATH" or "step",
// with the draws queued for that action (a replay of the action needs the same draws).
struct Commit {
  Snapshot keys;
  std::string action;
  std::vector<int> draws;
};

// The draws of one night's incomes, as the script chose them.
struct NightPlan {
  int stall = 0;
  int station = 0;
};

// Called after every endStep that stored something, with the store's view after the commit.
using CommitSink = std::function<void(const Commit&)>;

// The game as the kill loop plays it: each endStep that commits is reported to the sink.
class ReportingGame : public Playthrough {
 public:
  ReportingGame(PlaythroughOptions options, CommitSink sink);
  void endStep() override;
  // The action now under way and its draws: pushed to the random queue and noted for the record.
  void begin(const std::string& action, const std::vector<int>& draws);

 private:
  CommitSink sink_;
  int seen_ = 0;  // commits of the current store already reported
  std::string action_ = "boot";
  std::vector<int> draws_;
};

struct PlayOptions {
  int nights = 30;
  unsigned seed = 7;
};

// The holdings set once before the first boot: every nightly income and charge is due.
std::vector<std::pair<std::string, std::int32_t>> startingHoldings();

// Plays the whole script on a booted game; plans (when given) receive each night's draws,
// indexed by the game day the night starts.
void play(ReportingGame& g, const PlayOptions& options, std::map<int, NightPlan>* plans = nullptr);

// The reference: a full run without kills, commit by commit; [0] is the save before boot.
struct Reference {
  std::vector<Commit> commits;
  std::vector<std::string> lines;  // serialize() of each
  std::map<int, NightPlan> plans;
  double seconds = 0;
  std::uintmax_t largestJournal = 0;  // the save's -wal file after any commit, in bytes
};

// What one save left by a kill showed.
struct Verdict {
  bool integrityFailed = false;
  bool bootFailed = false;
  bool lostCommitted = false;
  int matched = -1;  // the reference commit the save equals, -1 for none
  bool nightResumed = false;
  bool positionResumed = false;     // a stock position left open, reopened and ended
  int backups = 0;                  // sound copies beside the save, each a settled night
  bool cutInACopy = false;          // the kill left a copy or a new save half made (.bak, .tmp, .new)
  std::vector<std::string> breaks;  // invariants that did not hold
  std::string detail;               // what failed, for the report
};

// Checks the save in folder after a kill whose last reported commit was reported (0: none).
Verdict verify(const std::string& folder, const Reference& ref, int reported);

// The rules a state s must keep as the result of the reference's commit index (its action,
// from the commit before it); empty when they hold.
std::vector<std::string> invariantBreaks(const Reference& ref, int index, const Snapshot& s, std::int32_t maxPower,
                                         const std::function<std::int32_t(int)>& general);

}  // namespace dl::killloop
