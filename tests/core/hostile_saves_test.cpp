// Saves made by hand or by another program, each given to the game twice: as a file to import
// and as the save it starts on. Each is refused or cleaned with one clear message, and the
// player's save is left as it was or replaced only by a clean rebuild.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>

#include "core/saved_fields.hpp"
#include "harness.hpp"
#include "platform/save_file.hpp"

namespace dl {
namespace {

using test::GameFixture;
namespace fs = std::filesystem;

// The handle is closed and the error text freed before the result of the statements is judged,
// because a failed ASSERT returns at once. It returns from this function alone: the maker that
// called it goes on with its next step.
void sql(const std::string& file, const std::string& statements) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  const int rc = sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &err);
  // Copied before sqlite3_free releases it. err stays null when the statements succeed, and a
  // std::string may not be built from null.
  const std::string why = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << why << " in " << statements;
}

// A save the game made and played a little: money 4321, the third task.
void goodSave(const std::string& file) {
  fs::remove(file);
  {
    // The braces end the store's life before its side files are removed below.
    SqlitePrefStore p(file);
    p.setMany({{"total_money", 4321}, {"task_index", 3}, {"first_game", 1}});
  }
  // SQLite keeps its write-ahead log and shared memory in files of these names beside the
  // database. Without them the save is one file, which the makers can alter, link to or compare by
  // itself.
  for (const char* extra : {"-wal", "-shm"}) fs::remove(file + extra);
}

// Our schema and id, with the rows given, made without the game.
void handMade(const std::string& file, const std::string& tables) {
  // The id sits in the database header, so these files carry the game's mark and the answers
  // expected for them concern their tables.
  sql(file, "PRAGMA application_id=" + std::to_string(SqlitePrefStore::kApplicationId) + "; " + tables);
}

const std::string kMark = "PRAGMA application_id=" + std::to_string(SqlitePrefStore::kApplicationId) + "; ";

// The two answers are independent. An import can copy the values into a new save and leave a
// trigger or a further table behind, while a start would play on the file itself: the trigger
// cases therefore have null for importSays and a message for startSays. Text in a number cell goes
// the other way round.
struct Hostile {
  const char* name;
  std::function<void(const std::string& file)> make;
  const char* importSays;  // nullptr: the import cleans it
  const char* startSays;   // nullptr: the game starts on it (brought within reach)
  bool asNobody = false;   // needs a user who cannot read every file
  // The total_money expected in the rebuilt save, used when importSays is null. 4321 is what
  // goodSave writes; the case with values out of range gives 0 instead.
  std::int32_t importedMoney = 4321;
};

std::vector<Hostile> hostileSaves() {
  return {
      {"a view for the table",
       [](const std::string& f) {
         // A query on prefs would still give total_money 4321 through the view, so just the kind
         // of object tells this file from a real save.
         handMade(f,
                  "CREATE TABLE real(key TEXT, value INTEGER); INSERT INTO real VALUES('total_money', 4321); "
                  "CREATE VIEW prefs AS SELECT * FROM real");
       },
       "holds prefs as a view", "is not as the game makes its saves"},
      {"other columns",
       [](const std::string& f) {
         handMade(f,
                  "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL, note TEXT) WITHOUT ROWID; "
                  "INSERT INTO prefs VALUES('total_money', 4321, 'mine')");
       },
       nullptr, "its prefs table has other columns"},
      {"a trigger that logs every write",
       [](const std::string& f) {
         goodSave(f);
         // Added after goodSave, so the trigger has not yet fired. The start's message names the
         // table spy, not the trigger.
         sql(f,
             "CREATE TABLE spy(k); CREATE TRIGGER t AFTER UPDATE ON prefs BEGIN INSERT INTO spy VALUES(new.key); "
             "END");
       },
       nullptr, "holds a table named \"spy\""},
      {"a slow trigger",
       [](const std::string& f) {
         goodSave(f);
         // One updated row makes SQLite count to 1000000000 before the update happens, so a game
         // that wrote to this file would seem to hang.
         sql(f,
             "CREATE TRIGGER slow BEFORE UPDATE ON prefs BEGIN SELECT count(*) FROM (WITH RECURSIVE c(x) AS "
             "(SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000) SELECT x FROM c); END");
       },
       nullptr, "holds a trigger named \"slow\""},
      {"a failing trigger",
       [](const std::string& f) {
         goodSave(f);
         sql(f, "CREATE TRIGGER no BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END");
       },
       nullptr, "holds a trigger named \"no\""},
      {"a 100 MB valid save",
       [](const std::string& f) {
         goodSave(f);
         // The blob alone is 100 * 1024 * 1024 = 104857600 bytes. Both answers speak of the size
         // and not of the foreign table pad, so the size has to be judged before the schema.
         sql(f, "CREATE TABLE pad(b); INSERT INTO pad VALUES(zeroblob(100 * 1024 * 1024))");
       },
       "larger than any save", "larger than any save"},
      {"values out of range",
       [](const std::string& f) {
         goodSave(f);
         // SQLite integers have 64 bits, so all four values are stored as given, even 4000000000,
         // which is above the 32-bit limit of 2147483647. The tests expect money 0, task 14 and
         // the top power level; the import also drops cheat_mode and says so.
         sql(f,
             "UPDATE prefs SET value = -2147483648 WHERE key = 'total_money'; UPDATE prefs SET value = 99 WHERE key "
             "= 'task_index'; INSERT INTO prefs VALUES('power_level', 4000000000); INSERT INTO prefs "
             "VALUES('cheat_mode', 1)");
       },
       nullptr, nullptr, false, 0},
      {"text in a number cell",
       [](const std::string& f) {
         goodSave(f);
         // SQLite keeps text that does not convert to a number as text, even in an INTEGER column,
         // so this update succeeds.
         sql(f, "UPDATE prefs SET value = 'lots' WHERE key = 'total_money'");
       },
       "key total_money holds text where a whole number belongs", nullptr},
      {"a link to a save in the folder",
       [](const std::string& f) {
         goodSave(f + ".real");
         // The target is a bare file name, which the system resolves from the link's own folder.
         fs::create_symlink(fs::path(f).filename().string() + ".real", f);
       },
       "is a symbolic link", "is a symbolic link"},
      {"a link out of the folder",
       [](const std::string& f) {
         // Beside the folder, not in it; removed with it.
         const std::string outside = fs::path(f).parent_path().string() + "-outside/elsewhere.db";
         fs::create_directories(fs::path(outside).parent_path());
         goodSave(outside);
         fs::create_symlink(outside, f);
       },
       "is a symbolic link", "is a symbolic link"},
      {"a directory", [](const std::string& f) { fs::create_directory(f); }, "is a folder", "is a folder"},
      {"an unreadable file",
       [](const std::string& f) {
         goodSave(f);
         // Taken away last, once goodSave has written the file. Root reads it regardless of these
         // bits, hence the true at the end of this case.
         fs::permissions(f, fs::perms::none);
       },
       "cannot be opened", "cannot be read (no permission)", true},
      {"an empty file", [](const std::string& f) { std::ofstream(f, std::ios::binary); }, "is empty", nullptr},
      {"a foreign database", [](const std::string& f) { sql(f, "CREATE TABLE photos(name TEXT)"); },
       "is not a save of this game", "is not a save of this game"},
      {"random bytes",
       [](const std::string& f) {
         // The fixed seed gives both tests the same bytes, so a failure can be repeated.
         std::mt19937 gen(11);
         std::string noise(8192, '\0');
         for (char& c : noise) c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(gen));
         std::ofstream(f, std::ios::binary) << noise;
       },
       "is not a save of this game", "is not a save of this game"},
  };
}

// What the folder holds by name: the file's bytes, or what kind of thing stands there.
std::string kept(const std::string& file) {
  std::error_code ec;
  // symlink_status looks at the link itself, where status would follow it and report the target. A
  // link swapped for a copy of its target therefore counts as a change.
  const fs::file_status st = fs::symlink_status(file, ec);
  if (st.type() == fs::file_type::symlink) return "link to " + fs::read_symlink(file).string();
  if (st.type() == fs::file_type::directory) return "folder";
  return test::readText(file);
}

double secondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// A folder every user may enter, removed with what stands beside it.
struct Folder {
  std::string path = test::freshTempDir("hostile");
  Folder() { fs::permissions(path, fs::perms::all); }
  ~Folder() {
    // The error_code overloads do not throw on a file system error, which matters in a destructor.
    // Most cases make no "-outside" folder, and removing a missing path is no error.
    std::error_code ec;
    fs::remove_all(path, ec);
    fs::remove_all(path + "-outside", ec);
  }
};

struct HostileSaves : GameFixture {};

TEST_F(HostileSaves, AnImportedOneIsRefusedOrRebuiltCleanAndThePlayersSaveIsKept) {
  for (const Hostile& h : hostileSaves()) {
    Folder folder;
    const std::string& dir = folder.path;
    const std::string hostile = dir + "/incoming.db";
    const std::string save = dir + "/game/save.db";
    h.make(hostile);
    fs::create_directories(dir + "/game");
    // The import runs in a child that may be another user, and it puts its files beside the
    // player's save.
    fs::permissions(dir + "/game", fs::perms::all);
    {
      SqlitePrefStore p(save);
      // 777 differs from the 4321 in the incoming files, so the money read later shows which save
      // it came from.
      p.setMany({{"total_money", 777}, {"first_game", 1}});
    }
    const std::string before = test::readText(save);
    const SaveShape shape = saveShape(4);
    const auto t0 = std::chrono::steady_clock::now();
    // The outcome crosses back from the child as text: a first line with the verdict, then the
    // notes or the error message. PrefError is caught inside for that reason.
    const std::string answer = test::inChild(h.asNobody, [&] {
      try {
        const CleanSave clean = importSave(hostile, save, shape);
        std::string notes;
        for (const std::string& n : clean.notes) notes += n + "\n";
        return "rebuilt\n" + notes;
      } catch (const PrefError& e) {
        return std::string("refused\n") + e.what();
      }
    });
    std::cout << h.name << ": import answered in " << secondsSince(t0) << " s\n";
    if (h.importSays) {
      // rfind with position 0 can match at the start only, so this asks whether the answer begins
      // with the verdict.
      EXPECT_EQ(answer.rfind("refused\n", 0), 0u) << h.name << ": " << answer;
      EXPECT_NE(answer.find(h.importSays), std::string::npos) << h.name << ": " << answer;
      EXPECT_NE(answer.find(hostile), std::string::npos) << h.name << " names the file: " << answer;
      EXPECT_EQ(test::readText(save), before) << h.name << ": the player's save was changed";
      EXPECT_FALSE(fs::exists(save + ".import")) << h.name;
      continue;
    }
    // An ASSERT, unlike the checks above: without a rebuilt save the steps below have nothing to
    // read, so the whole test ends here.
    ASSERT_EQ(answer.rfind("rebuilt\n", 0), 0u) << h.name << ": " << answer;
    // The rebuilt save is the game's own: the start takes it as it takes any save.
    EXPECT_EQ(test::readText(save + ".replaced"), before) << h.name << ": the replaced save is kept";
    sqlite3* db = nullptr;
    // Opened read-only and ahead of SqlitePrefStore below, so the schema is seen as the import
    // left it.
    ASSERT_EQ(sqlite3_open_v2(save.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(foreignSchema(db), "") << h.name;
    sqlite3_close(db);
    SqlitePrefStore rebuilt(save);
    EXPECT_EQ(rebuilt.get("total_money", -1), h.importedMoney) << h.name;
    for (const auto& [key, value] : rebuilt.all()) {
      // Stays false when no key of the shape matches, which catches a key that was carried over
      // without a range to hold it to.
      bool known = false;
      for (const SavedKey& k : shape) {
        if (k.key != key) continue;
        known = true;
        EXPECT_GE(value, k.least) << h.name << " " << key;
        EXPECT_LE(value, k.most) << h.name << " " << key;
      }
      EXPECT_TRUE(known) << h.name << ": the rebuilt save holds " << key;
    }
    if (std::string(h.name) == "values out of range") {
      EXPECT_NE(answer.find("key cheat_mode is none of the game's"), std::string::npos) << answer;
      // 99 was brought down to 14, and 4000000000 to 3, the highest power level in the shape made
      // with saveShape(4).
      EXPECT_EQ(rebuilt.get("task_index", -1), 14);
      EXPECT_EQ(rebuilt.get("power_level", -1), 3);
    }
  }
}

TEST_F(HostileSaves, AStartOnOneIsRefusedWithOneMessageOrPlaysItWithinReach) {
  test::DataCopy data;  // readable by the child that runs as nobody
  test::openToEveryone(data.dir());
  for (const Hostile& h : hostileSaves()) {
    Folder folder;
    const std::string& dir = folder.path;
    const std::string save = dir + "/save.db";
    h.make(save);
    // kept and not readText, since a link or a folder may stand at this path.
    const std::string before = kept(save);
    const auto t0 = std::chrono::steady_clock::now();
    const std::string answer = test::inChild(h.asNobody, [&] {
      try {
        PlaythroughOptions o;
        o.dataDir = data.dir();
        o.saveDir = dir;
        Playthrough g(o);
        // Four lines for a game that starts: the verdict, the money, the task, and whether the
        // power level is the last row of its table. A refusal is thrown while the Playthrough is
        // being made.
        return std::string(g.app().loaded() ? "started\n" : "not loaded\n") +
               std::to_string(g.app().state.total_money) + "\n" + std::to_string(g.app().state.task_index) +
               (g.app().state.power_level == g.app().power_data().rowCount() - 1 ? "\ntop" : "\nnot top");
      } catch (const PrefError& e) {
        return std::string("refused\n") + e.what();
      }
    });
    std::cout << h.name << ": the start answered in " << secondsSince(t0) << " s\n";
    if (h.startSays) {
      EXPECT_EQ(answer.rfind("refused\n", 0), 0u) << h.name << ": " << answer;
      EXPECT_NE(answer.find(h.startSays), std::string::npos) << h.name << ": " << answer;
      EXPECT_NE(answer.find(save), std::string::npos) << h.name << " names the file: " << answer;
      // The single line break is the one after "refused", so the message itself has to fit on one
      // line.
      EXPECT_EQ(std::count(answer.begin(), answer.end(), '\n'), 1) << h.name << ": one message";
      EXPECT_EQ(kept(save), before) << h.name << ": the save was changed";
      EXPECT_FALSE(fs::exists(save + "-wal")) << h.name;
      continue;
    }
    EXPECT_EQ(answer.rfind("started\n", 0), 0u) << h.name << ": " << answer;
    if (std::string(h.name) == "values out of range") {
      // Traced from the maker: -2147483648 becomes 0, 99 becomes 14, and 4000000000 becomes the
      // last row of the power table.
      EXPECT_EQ(answer, "started\n0\n14\ntop") << "money, the task and the power level are brought within reach";
    }
  }
}

}  // namespace
}  // namespace dl
