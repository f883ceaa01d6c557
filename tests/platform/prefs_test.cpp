// The save: values survive, foreign files are refused and left alone, and a killed writer
// loses nothing whose write had returned.
#include "platform/prefs.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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

namespace dl {
namespace {

// A store a test can read without the batching getting in the way.
std::int32_t stored(const std::string& file, const std::string& key) {
  SqlitePrefStore p(file);
  return p.get(key, -1);
}

TEST(PrefStore, AStepsWritesWaitAreReadBackAndAreStoredTogetherOrNotAtAll) {
  TempDir d;
  const std::string file = d.path + "/save.db";
  {
    SqlitePrefStore p(file);
    p.setSteps(true);
    p.set("total_money", 500);
    p.set("fish_num0", 0);
    p.set("total_money", 700);
    EXPECT_EQ(p.get("total_money", 0), 700);  // a rule reads its own write at once
    EXPECT_EQ(stored(file, "total_money"), -1);
    const int before = p.commits();
    p.commit();
    EXPECT_EQ(p.commits(), before + 1);
    EXPECT_EQ(stored(file, "total_money"), 700);
    EXPECT_EQ(stored(file, "fish_num0"), 0);
    p.commit();  // nothing waits: nothing is stored
    EXPECT_EQ(p.commits(), before + 1);
    p.set("total_money", 1);
    p.set("fish_num0", 9);
  }  // gone without a commit, as a killed game: neither key moved
  EXPECT_EQ(stored(file, "total_money"), 700);
  EXPECT_EQ(stored(file, "fish_num0"), 0);
}

// What a step's commit hands the store, as the store sees it.
class BatchSeen : public MemoryPrefStore {
 public:
  std::vector<StoreBatch> batches;

 protected:
  void store(const StoreBatch& batch) override {
    batches.push_back(batch);
    MemoryPrefStore::store(batch);
  }
};

// Each key once, in key order, with its last write of the step: over steps of many writes to a
// few keys, a key written once and none at all.
TEST(PrefStore, AStepsCommitStoresEachKeysLastWriteOnceInKeyOrder) {
  std::mt19937 draw(5);
  const std::vector<std::string> keys{"b", "a", "total_money", "fish_num0", "a_longer_key_than_a_buffer_holds"};
  for (int writes : {0, 1, 2, 7, 40, 300}) {
    BatchSeen p;
    p.setSteps(true);
    p.addHistory({1, 2, 3});  // the step stores something even when it wrote no key
    std::map<std::string, std::int32_t> expected;
    for (int i = 0; i < writes; ++i) {
      const std::string& k = keys[draw() % keys.size()];
      const auto v = static_cast<std::int32_t>(draw() % 1000);
      p.set(k, v);
      expected[k] = v;
    }
    p.commit();
    ASSERT_EQ(p.batches.size(), 1u) << writes;
    const std::vector<std::pair<std::string, std::int32_t>> want(expected.begin(), expected.end());
    EXPECT_EQ(p.batches[0].values, want) << writes;
    EXPECT_EQ(p.batches[0].history, (std::vector<HistoryRow>{{1, 2, 3}})) << writes;
    for (auto& [k, v] : expected) EXPECT_EQ(p.values().at(k), v) << writes << " " << k;
    p.commit();
    EXPECT_EQ(p.batches.size(), 1u) << writes;  // nothing waits: nothing is stored
  }
}

// Fills a save with enough keys to span several pages, then spoils a page in the middle.
std::string damagedSave(const std::string& dir) {
  const std::string file = dir + "/save.db";
  {
    SqlitePrefStore p(file);
    std::vector<std::pair<std::string, std::int32_t>> many;
    for (int i = 0; i < 3000; ++i) many.emplace_back("key_with_a_long_name_" + std::to_string(i), i);
    p.setMany(many);
  }
  std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(4096 * 3 + 100);
  f << std::string(600, '\x7f');
  return file;
}

TEST(PrefStore, ADamagedSaveIsRefusedUntouchedAndTheNewestSoundBackupTakesItsPlace) {
  TempDir d;
  const std::string file = d.path + "/save.db";
  for (int night = 1; night <= 4; ++night) {
    SqlitePrefStore p(file);
    p.set("game_day_num", night);
    p.requestBackup();
    ASSERT_TRUE(p.backupDue());
    p.backup();
  }
  for (int n = 1; n <= kBackups; ++n) EXPECT_EQ(stored(backupFile(file, n), "game_day_num"), 5 - n) << n;
  EXPECT_FALSE(fs::exists(backupFile(file, kBackups + 1)));
  // A spoiled save: the start refuses it and leaves every byte.
  TempDir e;
  const std::string spoiled = damagedSave(e.path);
  const std::string before = slurp(spoiled);
  try {
    SqlitePrefStore p(spoiled);
    ADD_FAILURE() << "a damaged save was opened";
  } catch (const PrefError& err) {
    EXPECT_EQ(err.cause, PrefError::Cause::Damaged) << err.what();
    EXPECT_NE(std::string(err.what()).find(spoiled), std::string::npos);
  }
  EXPECT_EQ(slurp(spoiled), before);
  EXPECT_EQ(latestGoodBackup(spoiled), "");
  EXPECT_THROW(restoreLatestBackup(spoiled), PrefError);
  // With copies beside it, the newest sound one is put in its place and the damaged one kept.
  fs::copy_file(backupFile(file, 2), backupFile(spoiled, 1));
  std::ofstream(backupFile(spoiled, 2), std::ios::binary) << "not a save";
  ASSERT_EQ(latestGoodBackup(spoiled), backupFile(spoiled, 1));
  restoreLatestBackup(spoiled);
  EXPECT_EQ(stored(spoiled, "game_day_num"), 3);
  EXPECT_EQ(slurp(spoiled + ".damaged"), before);
}

const SaveShape kMoneyOnly = {{"total_money"}};

TEST(PrefStore, ImportTakesOnlyASoundSaveOfOursAndLeavesTheCurrentOneUntilTheCopyIsWhole) {
  TempDir d;
  const std::string save = d.path + "/game/save.db";
  {
    SqlitePrefStore p(save);
    p.set("total_money", 111);
  }
  const std::string mine = d.path + "/exported.db";
  exportSave(save, mine);
  {
    SqlitePrefStore other(d.path + "/other.db");
    other.set("total_money", 222);
  }
  const std::string before = slurp(save);
  struct Case {
    const char* what;
    std::string file;
  };
  std::ofstream(d.path + "/empty.db", std::ios::binary);
  std::ofstream(d.path + "/text.db", std::ios::binary) << "my holiday photos";
  TempDir e;
  const std::string spoiled = damagedSave(e.path);
  for (const Case& c : {Case{"empty", d.path + "/empty.db"}, Case{"text", d.path + "/text.db"},
                        Case{"damaged", spoiled}, Case{"missing", d.path + "/none.db"}, Case{"folder", d.path}}) {
    EXPECT_THROW(importSave(c.file, save, kMoneyOnly), PrefError) << c.what;
    EXPECT_EQ(slurp(save), before) << c.what;
  }
  EXPECT_EQ(slurp(d.path + "/empty.db"), "");  // a refused file is not made into a save either
  importSave(d.path + "/other.db", save, kMoneyOnly);
  EXPECT_EQ(stored(save, "total_money"), 222);
  importSave(mine, save, kMoneyOnly);
  EXPECT_EQ(stored(save, "total_money"), 111);
  EXPECT_THROW(exportSave(spoiled, d.path + "/out.db"), PrefError);
  EXPECT_FALSE(fs::exists(d.path + "/out.db"));
}

TEST(PrefStore, AnUnmarkedEmptySaveIsFinishedAndTextWhereANumberBelongsReadsAsTheFallback) {
  TempDir d;
  const std::string file = d.path + "/save.db";
  {
    // What a first start cut before its mark left: our table, no id, nothing in it.
    SqlitePrefStore made(file);
    made.set("x", 1);
  }
  {
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(68);
    f.write("\0\0\0\0", 4);
  }
  EXPECT_THROW(SqlitePrefStore{file}, PrefError);  // it holds a key: someone else's
  TempDir e;
  const std::string fresh = e.path + "/save.db";
  { SqlitePrefStore made(fresh); }
  {
    std::fstream f(fresh, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(68);
    f.write("\0\0\0\0", 4);
  }
  {
    SqlitePrefStore p(fresh);  // finished and marked
    p.set("total_money", 5);
  }
  {
    SqlitePrefStore again(fresh);
    EXPECT_EQ(again.get("total_money", 0), 5);
    EXPECT_TRUE(again.unreadable().empty());
  }
  // Text written by another program where a number belongs.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(fresh.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "UPDATE prefs SET value='lots' WHERE key='total_money'", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  SqlitePrefStore p(fresh);
  EXPECT_EQ(p.get("total_money", 10000), 10000);
  EXPECT_EQ(p.unreadable(), (std::vector<std::string>{"total_money"}));
}

}  // namespace
}  // namespace dl

namespace dl {
namespace {

// The days' record waits with the step's keys, is read back at once and goes to the store in
// the same commit; in memory as on disk.
TEST(PrefStore, TheDaysRecordWaitsWithTheStepAndIsStoredInItsCommit) {
  TempDir d;
  const std::string file = d.path + "/save.db";
  struct Case {
    const char* name;
    std::function<std::unique_ptr<PrefStore>()> open;
  };
  const Case cases[] = {
      {"sqlite", [&] { return std::make_unique<SqlitePrefStore>(file); }},
      {"memory", [] { return std::make_unique<MemoryPrefStore>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<PrefStore> p = c.open();
    p->setSteps(true);
    p->set("game_day_num", 1);
    p->addHistory({1, 9000, 60000});
    EXPECT_TRUE(p->waiting());
    EXPECT_EQ(p->history(), (std::vector<HistoryRow>{{1, 9000, 60000}}));
    const int before = p->commits();
    p->commit();
    EXPECT_EQ(p->commits(), before + 1);  // keys and rows: one transaction
    p->addHistory({3, 7000, 59000});
    p->addHistory({2, 8000, 59500});
    p->addHistory({2, 8100, 59500});  // the later row of a day wins
    p->commit();
    EXPECT_EQ(p->history(), (std::vector<HistoryRow>{{1, 9000, 60000}, {2, 8100, 59500}, {3, 7000, 59000}}));
    p->clearHistory();
    p->addHistory({1, 10000, 60000});  // a new game's first night
    EXPECT_EQ(p->history(), (std::vector<HistoryRow>{{1, 10000, 60000}}));
    p->commit();
    EXPECT_EQ(p->history(), (std::vector<HistoryRow>{{1, 10000, 60000}}));
  }
  // On disk: what was committed is there after reopening, what waited when the game was
  // gone is not, keys and rows alike.
  {
    SqlitePrefStore p(file);
    p.setSteps(true);
    p.set("game_day_num", 2);
    p.addHistory({2, 1, 1});
  }
  SqlitePrefStore p(file);
  EXPECT_EQ(p.get("game_day_num", -1), 1);
  EXPECT_EQ(p.history(), (std::vector<HistoryRow>{{1, 10000, 60000}}));
}

// A save made before the record existed has no table for it: it opens, keeps its keys, gets
// the table, and its record starts with the next row.
TEST(PrefStore, ASaveWithoutTheRecordsTableOpensAndGetsIt) {
  TempDir d;
  const std::string file = d.path + "/save.db";
  {
    SqlitePrefStore p(file);
    p.set("game_day_num", 41);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "DROP TABLE history", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  {
    SqlitePrefStore p(file);
    EXPECT_TRUE(p.integrityOk());
    EXPECT_EQ(p.get("game_day_num", -1), 41);
    EXPECT_TRUE(p.history().empty());
    p.addHistory({42, 500, 0});
  }
  SqlitePrefStore p(file);
  EXPECT_EQ(p.history(), (std::vector<HistoryRow>{{42, 500, 0}}));
}

}  // namespace
}  // namespace dl
