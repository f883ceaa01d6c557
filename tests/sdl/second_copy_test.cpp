// One game per save folder in the window: a second window on the folder a first one plays in
// says so in Chinese and quits without writing; the first plays on and keeps its game.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../lock_probe.hpp"

namespace dl {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error.
std::string slurp(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Gives "none" when the database does not open or has no row for the key, so a failed check shows
// that word beside the expected number. The read-only open keeps the check from creating a
// database itself.
std::string storedValue(const std::string& save, const std::string& key) {
  sqlite3* db = nullptr;
  std::string value = "none";
  if (sqlite3_open_v2(save.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    // If preparing fails, st stays null: the bind then only returns an error, the test of st skips
    // the step, and finalizing null does nothing.
    sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key=?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (st && sqlite3_step(st) == SQLITE_ROW) value = std::to_string(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return value;
}

TEST(SecondWindow, IsRefusedInChineseAndTheFirstWindowsGameStays) {
  const fs::path dir = fs::temp_directory_path() / ("dalang-second-window-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string save = (dir / "save").string();
  // Each temporary stream closes at the end of its statement, so the script is wholly on disk
  // before a game starts.
  std::ofstream(dir / "first.txt") << "pref fish_num0 7\nrestart\nexpect-pref fish_num0 7\n";
  // A value other than the first window's 7, so a write by the second would show in the final
  // check.
  std::ofstream(dir / "second.txt") << "pref fish_num0 4242\nrestart\n";
  const std::string run = "env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_CACHE_HOME=" + (dir / "cache").string() +
                          " " + DALANG_BIN + " --data " + DALANG_TEST_DATA + " --save " + save;
  test::Spawned first(run + " --script " + (dir / "first.txt").string() + " --quit-after 200 >" +
                      (dir / "first.out").string() + " 2>&1");
  // Without this wait the second window could take the lock first and be the one that plays.
  ASSERT_TRUE(test::waitForFlock(save + "/save.lock")) << slurp((dir / "first.out").string());
  // A stopped process keeps its file locks, and cannot reach the end of its script meanwhile.
  ASSERT_EQ(kill(first.pid, SIGSTOP), 0);  // held open while the second starts
  test::Spawned second(run + " --script " + (dir / "second.txt").string() + " >" + (dir / "second.out").string() +
                       " 2>&1");
  EXPECT_EQ(second.wait(), 1);
  ASSERT_EQ(kill(first.pid, SIGCONT), 0);
  EXPECT_EQ(first.wait(), 0) << slurp((dir / "first.out").string());
  const std::string said = slurp((dir / "second.out").string());
  EXPECT_NE(said.find("大朗的日子已经打开了：另一个窗口正在使用这个存档。"), std::string::npos) << said;
  EXPECT_EQ(said.find("first game frame shown"), std::string::npos) << "the second window played: " << said;
  // Read only after both processes have been waited for.
  EXPECT_EQ(storedValue(save + "/save.db", "fish_num0"), "7");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace dl
