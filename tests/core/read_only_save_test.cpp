// A save folder the player cannot write (a read-only medium, another user's folder): the game
// opens the save read-only, says once that it cannot store, and plays on in memory; a folder
// it cannot read stops the start with a message that says so. Nothing in either is changed.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "harness.hpp"

namespace dl {
namespace {

using test::GameFixture;
namespace fs = std::filesystem;

// A folder holding a played save (money 50000, past the story), closed as a quit leaves it.
std::string playedFolder() {
  const std::string dir = test::freshTempDir("read-only");
  PlaythroughOptions o;
  o.dataDir = DALANG_TEST_DATA;
  o.saveDir = dir;
  o.boot = false;
  {
    Playthrough g(o);
    g.setPref("first_game", 1);
    g.setPref("total_money", 50000);
    g.boot();
  }
  return dir;
}

// Without root, taking the permission away is enough; as root the child runs as nobody.
void withhold(const std::string& dir, fs::perms perms) {
  fs::permissions(dir, perms);
  if (::geteuid() != 0) return;
  fs::permissions(dir + "/save.db", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// The shipped data, readable by the child that runs as nobody.
struct ReadOnlySave : GameFixture {
  test::DataCopy shipped;
  void SetUp() override { test::openToEveryone(shipped.dir()); }
};

TEST_F(ReadOnlySave, AGoodSaveInAFolderThatCannotBeWrittenPlaysOnInMemoryAndSaysSoOnce) {
  const std::string dir = playedFolder();
  withhold(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                    fs::perms::others_read | fs::perms::others_exec);
  const std::string before = test::readText(dir + "/save.db");
  const std::string answer = test::inChild(true, [&] {
    try {
      PlaythroughOptions o;
      o.dataDir = shipped.dir();
      o.saveDir = dir;
      Playthrough g(o);
      std::string out = std::to_string(g.app().state.total_money) + "\n";
      std::string told = g.shown("ui_ts_info2") ? g.text("ui_ts_info2/txt_info") : "no message";
      std::replace(told.begin(), told.end(), '\n', '|');
      out += told + "\n";
      g.press("ui_ts_info2/btn_ts_ex0");
      // A purchase: taken in memory, read back by the rules.
      g.press("btn_main1");
      g.press("ui_live/btn_press2");
      g.press("ui_fish/ui_content0/#0");
      g.press("ui_fish/btn_info21");
      out += std::to_string(g.app().state.total_money) + " " + std::to_string(g.pref("total_money")) + "\n";
      out += g.shown("ui_ts_info2") ? "told again\n" : "told once\n";
      return out;
    } catch (const std::exception& e) {
      return std::string("failed: ") + e.what();
    }
  });
  fs::permissions(dir, fs::perms::owner_all);
  std::istringstream lines(answer);
  std::string money, message, spent, again;
  std::getline(lines, money);
  std::getline(lines, message);
  std::getline(lines, spent);
  std::getline(lines, again);
  EXPECT_EQ(money, "50000") << answer;
  EXPECT_EQ(message,
            "<color=#FF0000>进度没能保存：存档文件夹不可写。</"
            "color>|游戏可以继续，进度先留在内存里，文件夹可写后会自动再存。")
      << answer;
  const std::string expectedSpent = spent.substr(0, spent.find(' '));
  EXPECT_LT(std::atoi(expectedSpent.c_str()), 50000) << answer;
  EXPECT_EQ(spent, expectedSpent + " " + expectedSpent) << "the rules read their own writes: " << answer;
  EXPECT_EQ(again, "told once") << answer;
  EXPECT_EQ(test::readText(dir + "/save.db"), before);
  for (const char* extra : {"-wal", "-shm", ".new"}) EXPECT_FALSE(fs::exists(dir + "/save.db" + extra)) << extra;
  fs::remove_all(dir);
}

TEST_F(ReadOnlySave, AFolderThatCannotBeReadStopsTheStartWithAMessageThatSaysSo) {
  const std::string dir = playedFolder();
  withhold(dir, fs::perms::owner_all);
  const std::string answer = test::inChild(true, [&] {
    try {
      PlaythroughOptions o;
      o.dataDir = shipped.dir();
      o.saveDir = dir;
      Playthrough g(o);
      return std::string("started");
    } catch (const PrefError& e) {
      return std::string(e.cause == PrefError::Cause::Unreadable ? "unreadable: " : "other: ") + e.what();
    }
  });
  fs::permissions(dir, fs::perms::owner_all);
  EXPECT_EQ(answer, "unreadable: the save folder " + dir + " cannot be read (no permission); the game cannot start");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace dl
