// One game per save folder: a second copy of the headless runner started on a folder that a
// first copy plays in is refused and writes nothing; the first plays on to its end.
#include "platform/save_lock.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "harness.hpp"
#include "lock_probe.hpp"
#include "platform/prefs.hpp"

namespace dl {
namespace {

namespace fs = std::filesystem;

TEST(SaveLock, ASecondHeadlessCopyIsRefusedAndTheFirstsGameStaysWhole) {
  const std::string dir = test::freshTempDir("two-copies");
  const std::string save = dir + "/save";
  // The first copy plays thirty nights and marks its game with a key of its own.
  std::ofstream(dir + "/first.txt") << "pref fish_num0 7\n"
                                    << test::readText(std::string(DALANG_SCENARIOS) + "/history_thirty_nights.txt")
                                    << "expect-pref fish_num0 7\n";
  std::ofstream(dir + "/second.txt") << "pref fish_num0 4242\nrestart\nexpect-pref fish_num0 4242\n";
  const std::string run = std::string(DALANG_BIN) + " --headless --seed 3 --data " + DALANG_TEST_DATA + " --save " +
                          save + " --script " + dir;
  test::Spawned first(run + "/first.txt >" + dir + "/first.out 2>&1");
  ASSERT_TRUE(test::waitForFlock(save + "/" + SaveFolderLock::kFile)) << test::readText(dir + "/first.out");
  // Held still while the second starts, so the two surely overlap.
  ASSERT_EQ(kill(first.pid, SIGSTOP), 0);
  test::Spawned second(run + "/second.txt >" + dir + "/second.out 2>&1");
  EXPECT_EQ(second.wait(), 1);
  ASSERT_EQ(kill(first.pid, SIGCONT), 0);
  EXPECT_EQ(first.wait(), 0) << test::readText(dir + "/first.out");
  const std::string said = test::readText(dir + "/second.out");
  EXPECT_NE(said.find("is in use by another copy of the game"), std::string::npos) << said;
  EXPECT_NE(said.find("大朗的日子已经打开了"), std::string::npos) << said;
  {
    SqlitePrefStore p(save + "/save.db");
    EXPECT_EQ(p.get("fish_num0", -1), 7) << "the second copy wrote into the first's game";
    EXPECT_EQ(p.get("game_day_num", -1), 30);
  }
  // Once the first has quit, the folder is free again.
  test::Spawned third(run + "/second.txt >" + dir + "/third.out 2>&1");
  EXPECT_EQ(third.wait(), 0) << test::readText(dir + "/third.out");
  fs::remove_all(dir);
}

TEST(SaveLock, AnImportIntoAFolderInUseIsRefused) {
  const std::string dir = test::freshTempDir("import-in-use");
  {
    SqlitePrefStore p(dir + "/other.db");
    p.set("total_money", 5);
  }
  SaveFolderLock held(dir + "/save");
  ASSERT_TRUE(held.held()) << held.why();
  SaveFolderLock again(dir + "/save");
  EXPECT_FALSE(again.held());
  EXPECT_TRUE(again.busy());
  test::Spawned import(std::string(DALANG_BIN) + " --save " + dir + "/save --import-save " + dir + "/other.db >" + dir +
                       "/out 2>&1");
  EXPECT_EQ(import.wait(), 1);
  EXPECT_NE(test::readText(dir + "/out").find("is in use by another copy of the game; nothing was imported"),
            std::string::npos)
      << test::readText(dir + "/out");
  EXPECT_FALSE(fs::exists(dir + "/save/save.db"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace dl
