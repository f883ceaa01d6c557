// The save: values survive, foreign files are refused and left alone, and a killed writer
// loses nothing whose write had returned.
#include "platform/prefs.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace dl {
namespace {

struct TempDir {
  std::string path;
  TempDir() {
    std::string t = (fs::temp_directory_path() / "dalang-prefs-XXXXXX").string();
    path = mkdtemp(t.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

std::string slurp(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(PrefStore, ValuesSurviveReopeningAndManyIsAllOrNothing) {
  TempDir d;
  const std::string file = d.path + "/save.db";
  {
    SqlitePrefStore p(file);
    EXPECT_EQ(p.get("total_money", 10000), 10000);
    p.set("total_money", -5);
    p.set("good_buy_num2", INT32_MAX);
    p.setMany({{"a", 1}, {"b", 2}});
  }
  SqlitePrefStore p(file);
  EXPECT_EQ(p.get("total_money", 0), -5);
  EXPECT_EQ(p.get("good_buy_num2", 0), INT32_MAX);
  EXPECT_EQ(p.get("Total_money", 7), 7);  // keys are case-sensitive
  EXPECT_EQ(p.get("a", 0) + p.get("b", 0), 3);
  EXPECT_TRUE(p.integrityOk());
}

TEST(PrefStore, AKeyWithQuotesIsStoredAsText) {
  TempDir d;
  SqlitePrefStore p(d.path + "/save.db");
  p.set("x'); DROP TABLE prefs; --", 4);
  EXPECT_EQ(p.get("x'); DROP TABLE prefs; --", 0), 4);
  EXPECT_EQ(p.all().size(), 1u);
}

TEST(PrefStore, AFileThatIsNoSaveOfOursIsRefusedAndLeftUntouched) {
  TempDir d;
  struct Case {
    const char* name;
    std::string file;
  };
  const std::string garbage = d.path + "/garbage.db";
  std::ofstream(garbage, std::ios::binary) << std::string(5000, 'x') << "not a database";
  const std::string foreign = d.path + "/foreign.db";
  {
    // Another program's database: SQLite, but not our table nor our id.
    SqlitePrefStore tmp(foreign + ".tmp");
  }
  {
    std::ofstream(foreign, std::ios::binary) << slurp(foreign + ".tmp");
    // Rewrite the application id field (offset 68) so the file belongs to someone else.
    std::fstream f(foreign, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(68);
    f.write("\x12\x34\x56\x78", 4);
  }
  for (const Case& c : {Case{"garbage", garbage}, Case{"foreign", foreign}}) {
    const std::string before = slurp(c.file);
    try {
      SqlitePrefStore p(c.file);
      ADD_FAILURE() << c.name << " was opened";
    } catch (const PrefError& e) {
      EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("not a save of this game"), std::string::npos) << e.what();
    }
    EXPECT_EQ(slurp(c.file), before) << c.name;
  }
}

TEST(PrefStore, AFolderThatCannotHoldTheSaveIsReported) {
  TempDir d;
  std::ofstream(d.path + "/plain") << "a file, not a folder";
  EXPECT_THROW(SqlitePrefStore(d.path + "/plain/save.db"), PrefError);
}

// A child writes keys k0, k1, ... with values and tells the parent after each write returned;
// the parent kills it at a random moment and checks every reported key is in the save.
TEST(PrefStore, KilledWriterLosesNoReturnedWrite) {
  TempDir d;
  const std::string file = d.path + "/save.db";
  { SqlitePrefStore init(file); }
  std::mt19937 gen(1234);
  int reportedTotal = 0;
  for (int round = 0; round < 25; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      SqlitePrefStore p(file);
      for (int i = 0;; ++i) {
        const std::string key = "r" + std::to_string(round) + "k" + std::to_string(i % 40);
        p.set(key, round * 100000 + i);
        if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
      }
    }
    close(fds[1]);
    usleep(std::uniform_int_distribution<int>(500, 30000)(gen));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    int last = -1, i = 0;
    while (read(fds[0], &i, sizeof i) == sizeof i) last = i;
    close(fds[0]);
    SqlitePrefStore p(file);
    ASSERT_TRUE(p.integrityOk()) << "round " << round;
    // Every key written up to the last reported write holds its latest returned value.
    for (int j = std::max(0, last - 39); j <= last; ++j) {
      const std::string key = "r" + std::to_string(round) + "k" + std::to_string(j % 40);
      EXPECT_GE(p.get(key, -1), round * 100000 + j) << key << " in round " << round;
    }
    reportedTotal += last + 1;
  }
  EXPECT_GT(reportedTotal, 25);  // the children did write before they were killed
}

}  // namespace
}  // namespace dl
