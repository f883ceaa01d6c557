// Fuzz target: any bytes as the save the game starts on and as a file to import, each with or
// without a journal (-wal) beside it. A save that opens must read and take a write; an import
// that is taken must hold only the game's keys within reach, and the save built from it must
// open as any save of the game does.
//
// Input: byte 0 chooses (bit 0: import instead of start, bit 1: a journal beside the file);
// with a journal, bytes 1-4 give the file's length (little-endian) and the journal follows it.
// Seeds: real saves and hand-made hostile ones, written into the corpus folder at start.
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/saved_fields.hpp"
#include "platform/prefs.hpp"

namespace fs = std::filesystem;

namespace {

std::string folder() {
  static const std::string dir = [] {
    std::string t = (fs::temp_directory_path() / "dalang-fuzz-save-XXXXXX").string();
    if (!mkdtemp(t.data())) std::abort();
    return t;
  }();
  return dir;
}

std::string slurp(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void put(const std::string& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string input(bool import, const std::string& db, const std::string* wal) {
  std::string out(1, static_cast<char>((import ? 1 : 0) | (wal ? 2 : 0)));
  if (wal) {
    const auto n = static_cast<std::uint32_t>(db.size());
    for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xff);
  }
  return out + db + (wal ? *wal : "");
}

void exec(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// A real save with a few days, and the same made hostile, each as a start and as an import.
void writeSeeds(const std::string& corpus) {
  const std::string base = folder() + "/seed.db";
  fs::remove(base);
  {
    dl::SqlitePrefStore p(base);
    p.setMany({{"total_money", 4321}, {"task_index", 3}, {"first_game", 1}, {"fish_num2", 5}});
    for (int day = 1; day <= 5; ++day) p.addHistory({day, 1000 * day, 90000});
    // Copied while open: the journal holds the last writes.
    p.set("game_day_num", 5);
    put(corpus + "/live-import", input(true, slurp(base), nullptr));
    const std::string wal = slurp(base + "-wal");
    put(corpus + "/live-start-wal", input(false, slurp(base), &wal));
    put(corpus + "/live-import-wal", input(true, slurp(base), &wal));
  }
  const std::string good = slurp(base);
  const std::string hostile[] = {
      "CREATE TABLE spy(k); CREATE TRIGGER t AFTER UPDATE ON prefs BEGIN INSERT INTO spy VALUES(new.key); END",
      "CREATE TRIGGER no BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END",
      "UPDATE prefs SET value = -2147483648 WHERE key = 'total_money'; INSERT INTO prefs VALUES('power_level', "
      "4000000000); INSERT INTO prefs VALUES('cheat', 1)",
      "UPDATE prefs SET value = 'lots' WHERE key = 'total_money'",
      "ALTER TABLE prefs RENAME TO real; CREATE VIEW prefs AS SELECT * FROM real",
      "CREATE INDEX i ON history(savings)",
  };
  int n = 0;
  for (const std::string& sql : hostile) {
    put(base, good);
    exec(base, sql);
    put(corpus + "/hostile-start-" + std::to_string(n), input(false, slurp(base), nullptr));
    put(corpus + "/hostile-import-" + std::to_string(n), input(true, slurp(base), nullptr));
    ++n;
  }
  put(corpus + "/good-start", input(false, good, nullptr));
  put(corpus + "/empty-import", input(true, "", nullptr));
}

void startOn(const std::string& save) {
  try {
    dl::SqlitePrefStore p(save);
    (void)p.get("total_money", 0);
    (void)p.all();
    (void)p.history();
    p.setSteps(true);
    p.set("total_money", 7);
    p.addHistory({9, 1, 2});
    p.commit();
    if (p.get("total_money", 0) != 7) std::abort();
  } catch (const dl::PrefError&) {
    // refused or could not be written: one message, nothing else to check
  }
}

void importFrom(const std::string& file, const std::string& save) {
  const dl::SaveShape shape = dl::saveShape(6);
  dl::CleanSave clean;
  try {
    clean = dl::readForeignSave(file, shape);
  } catch (const dl::PrefError&) {
    return;
  }
  for (const auto& [key, value] : clean.values) {
    bool known = false;
    for (const dl::SavedKey& k : shape) {
      if (k.key != key) continue;
      known = true;
      if (value < k.least || value > k.most) std::abort();
    }
    if (!known) std::abort();
  }
  fs::remove(save);
  dl::writeCleanSave(clean, save);
  dl::SqlitePrefStore rebuilt(save);  // a clean save always opens
  for (const auto& [key, value] : clean.values) {
    if (rebuilt.get(key, value ^ 1) != value) std::abort();
  }
  if (rebuilt.history().size() != clean.history.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i) {
    const std::string arg = (*argv)[i];
    std::error_code ec;
    if (arg[0] != '-' && fs::is_directory(arg, ec) && !fs::exists(arg + "/good-start", ec)) writeSeeds(arg);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool import = data[0] & 1;
  const bool journal = data[0] & 2;
  std::string db(reinterpret_cast<const char*>(data + 1), size - 1), wal;
  if (journal) {
    if (size < 5) return 0;
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(data[1 + i]) << (8 * i);
    db.assign(reinterpret_cast<const char*>(data + 5), std::min<std::size_t>(n, size - 5));
    wal.assign(reinterpret_cast<const char*>(data + 5 + db.size()), size - 5 - db.size());
  }
  const std::string dir = folder();
  const std::string file = dir + (import ? "/incoming.db" : "/save.db");
  for (const char* f : {"/save.db", "/save.db-wal", "/save.db-shm", "/incoming.db", "/incoming.db-wal",
                        "/incoming.db-shm", "/save.db.replaced", "/save.db.replaced-wal"}) {
    std::error_code ec;
    fs::remove(dir + f, ec);
  }
  put(file, db);
  if (journal) put(file + "-wal", wal);
  if (import) {
    importFrom(file, dir + "/save.db");
  } else {
    startOn(file);
  }
  return 0;
}
