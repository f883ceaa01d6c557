// The saved keys: every key the game writes is declared, every declared key is read at start,
// and what the rules set is what a restart over the same save finds, at every step of every
// shipped scenario.
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "core/saved_fields.hpp"
#include "harness.hpp"
#include "scenario/script.hpp"

namespace dl {
namespace {

namespace fs = std::filesystem;

// The keys a save was asked for and the keys it stored, over every store a game opens.
struct KeyCounts {
  std::set<std::string> read, written;
};

class CountingStore : public SqlitePrefStore {
 public:
  CountingStore(const std::string& file, KeyCounts& counts) : SqlitePrefStore(file), counts_(counts) {}

 protected:
  bool load(const std::string& key, std::int32_t& value) override {
    counts_.read.insert(key);
    return SqlitePrefStore::load(key, value);
  }
  void store(const StoreBatch& batch) override {
    for (const auto& [key, value] : batch.values) counts_.written.insert(key);
    SqlitePrefStore::store(batch);
  }

 private:
  KeyCounts& counts_;
};

std::string keyOf(const SavedField& f, std::size_t i) {
  return f.count == 1 ? std::string(f.key) : f.key + std::to_string(i);
}

std::set<std::string> declaredKeys() {
  std::set<std::string> keys;
  for (const SavedField& f : savedFields()) {
    for (std::size_t i = 0; i < f.count; ++i) keys.insert(keyOf(f, i));
  }
  return keys;
}

TEST(SavedKeys, EveryShippedScenarioKeepsTheGameAndItsSaveTheSameAtEveryStep) {
  KeyCounts counts;
  const std::set<std::string> declared = declaredKeys();
  int scenarios = 0, checkedSteps = 0, boots = 0;
  for (const auto& entry : fs::directory_iterator(DALANG_SCENARIOS)) {
    if (entry.path().extension() != ".txt") continue;
    const std::string name = entry.path().stem().string();
    PlaythroughOptions o;
    o.dataDir = DALANG_TEST_DATA;
    o.seed = 7;  // as the scenario test plays them
    o.openSave = [&counts](const std::string& file) { return std::make_unique<CountingStore>(file, counts); };
    // Each start reads every declared key of the save.
    auto everyKeyRead = [&](const std::string& where) {
      ++boots;
      for (const std::string& key : declared) EXPECT_TRUE(counts.read.count(key)) << where << ": " << key << " unread";
      counts.read.clear();
    };
    counts.read.clear();
    Playthrough game(o);
    everyKeyRead(name + " at its start");
    std::istringstream script(test::readText(entry.path().string()));
    std::string line;
    std::ostringstream out;
    bool edited = false;
    std::set<std::string>
        disagreeing;  // each key named once a scenario  // the script wrote keys under the game; a restart reads them
    for (int number = 1; std::getline(script, line); ++number) {
      const std::vector<std::string> words = tokenize(line);
      if (words.empty()) continue;
      const std::string where = name + ":" + std::to_string(number) + " " + line;
      if (words[0] == "restart") counts.read.clear();
      ASSERT_NO_THROW(runCommand(game, words, out)) << where;
      if (words[0] == "pref") edited = true;
      if (words[0] == "restart") {
        everyKeyRead(where);
        edited = false;
      }
      if (edited || !game.booted() || !game.loaded()) continue;
      ++checkedSteps;
      for (const std::string& d : test::fieldChanges(test::heldFields(game.app()), test::loadableFields(game))) {
        if (disagreeing.insert(d.substr(0, d.find(':'))).second) {
          ADD_FAILURE() << where << " (the game, then its save): " << d;
        }
      }
    }
    if (game.booted() && game.loaded() && !edited) {
      for (const std::string& d : test::restartChanges(game)) ADD_FAILURE() << name << ", restarted at its end: " << d;
      everyKeyRead(name + " at its last restart");
    }
    EXPECT_TRUE(game.log.errors.empty()) << name << ": " << game.log.errors.front();
    ++scenarios;
  }
  EXPECT_GT(scenarios, 10);
  EXPECT_GT(checkedSteps, 1000);
  EXPECT_GT(boots, 10);
  for (const std::string& key : counts.written) EXPECT_TRUE(declared.count(key)) << key << " is written, not declared";
}

struct Setter : test::GameFixture {};

// A field with no declaration is set for the game but stored under no key, and the log names
// the value; a declared one is stored under its key, an array element under the array's.
TEST_F(Setter, StoresADeclaredFieldUnderItsKeyAndNothingElse) {
  Playthrough& g = bootPlaying();
  App& a = g.app();
  const auto keysBefore = g.savedState().size();
  a.set(a.state.game_work_type, 41);
  std::int32_t outside = 0;
  a.set(outside, 42);
  EXPECT_EQ(a.state.game_work_type, 41);
  EXPECT_EQ(outside, 42);
  g.endStep();
  EXPECT_EQ(g.savedState().size(), keysBefore);
  ASSERT_EQ(g.log.errors.size(), 2u);
  EXPECT_EQ(g.log.errors[0], "a rule set a field that has no saved key; 41 is not stored");
  EXPECT_EQ(g.log.errors[1], "a rule set a field that has no saved key; 42 is not stored");
  expectedErrors = 2;

  a.set(a.state.catch_num[6], 7);
  a.set(a.state.petty_loan_day, 5);
  a.set(a.state.night_paid[14], -300);
  g.endStep();
  EXPECT_EQ(g.pref("catch_num6", -1), 7);
  EXPECT_EQ(g.pref("petty_loan_day", -1), 5);
  EXPECT_EQ(g.pref("night_paid14", -1), -300);
  for (const std::string& change : test::restartChanges(g)) ADD_FAILURE() << change;
}

}  // namespace
}  // namespace dl
