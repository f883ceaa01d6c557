// The save on SQLite: WAL journal, full sync, one row per key.
#include "platform/prefs.hpp"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

namespace dl {

SqlitePrefStore::SqlitePrefStore(const std::string& file) : file_(file) {
  try {
    open();
  } catch (...) {
    // The destructor does not run for a store that was never made: close what was opened.
    sqlite3_finalize(get_);
    sqlite3_finalize(put_);
    sqlite3_close(db_);
    throw;
  }
}

void SqlitePrefStore::open() {
  std::error_code ec;
  bool existed = std::filesystem::exists(file_, ec);
  std::filesystem::path parent = std::filesystem::path(file_).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    fail("cannot be opened");
  }
  sqlite3_busy_timeout(db_, 2000);
  if (existed) checkIsOurSave();
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=FULL");
  exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID");
  if (!existed) exec(("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str());
  if (sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key=?1", -1, &get_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value=?2",
                         -1, &put_, nullptr) != SQLITE_OK) {
    fail("cannot be prepared");
  }
}

SqlitePrefStore::~SqlitePrefStore() {
  sqlite3_finalize(get_);
  sqlite3_finalize(put_);
  sqlite3_close(db_);
}

void SqlitePrefStore::fail(const std::string& what) {
  std::string detail = db_ ? sqlite3_errmsg(db_) : "out of memory";
  throw PrefError("save file " + file_ + " " + what + ": " + detail);
}

void SqlitePrefStore::exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    throw PrefError("save file " + file_ + ": " + msg);
  }
}

// Reads before it writes anything, so a foreign or damaged file is left exactly as it was.
void SqlitePrefStore::checkIsOurSave() {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA application_id", -1, &st, nullptr) != SQLITE_OK) {
    fail("is not a save of this game (not a database)");
  }
  int rc = sqlite3_step(st);
  std::int64_t id = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW) fail("is not a save of this game (not a database)");
  bool empty = false;
  if (id == 0) {
    // A file SQLite made but nobody filled yet (size 0) is taken as a new save.
    std::error_code ec;
    empty = std::filesystem::file_size(file_, ec) == 0;
  }
  if (id != kApplicationId && !empty) {
    throw PrefError("save file " + file_ + " is not a save of this game; it was left untouched");
  }
}

std::int32_t SqlitePrefStore::get(const std::string& key, std::int32_t fallback) {
  sqlite3_reset(get_);
  sqlite3_bind_text(get_, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  std::int32_t value = fallback;
  int rc = sqlite3_step(get_);
  if (rc == SQLITE_ROW) {
    value = static_cast<std::int32_t>(sqlite3_column_int64(get_, 0));
  } else if (rc != SQLITE_DONE) {
    fail("cannot be read (key " + key + ")");
  }
  sqlite3_reset(get_);
  return value;
}

void SqlitePrefStore::writeOne(const std::string& key, std::int32_t value) {
  sqlite3_reset(put_);
  sqlite3_bind_text(put_, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(put_, 2, value);
  int rc = sqlite3_step(put_);
  sqlite3_reset(put_);
  if (rc != SQLITE_DONE) fail("cannot be written (key " + key + ")");
}

void SqlitePrefStore::set(const std::string& key, std::int32_t value) {
  writeOne(key, value);
}

void SqlitePrefStore::setMany(const std::vector<std::pair<std::string, std::int32_t>>& values) {
  exec("BEGIN IMMEDIATE");
  try {
    for (auto& [k, v] : values) writeOne(k, v);
  } catch (...) {
    if (db_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  exec("COMMIT");
}

std::map<std::string, std::int32_t> SqlitePrefStore::all() {
  std::map<std::string, std::int32_t> out;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &st, nullptr);
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    out[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
        static_cast<std::int32_t>(sqlite3_column_int64(st, 1));
  }
  sqlite3_finalize(st);
  return out;
}

bool SqlitePrefStore::integrityOk() {
  sqlite3_stmt* st = nullptr;
  bool ok = false;
  if (sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    ok = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
  }
  sqlite3_finalize(st);
  return ok;
}

std::string defaultSaveFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/dalang";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/dalang";
  return "dalang-save";
}

std::string saveFileIn(const std::string& folder) {
  return folder + "/save.db";
}

}  // namespace dl
