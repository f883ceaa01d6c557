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
  const int code = db_ ? sqlite3_errcode(db_) : SQLITE_NOMEM;
  PrefError::Cause cause = PrefError::Cause::Other;
  if (code == SQLITE_FULL) cause = PrefError::Cause::DiskFull;
  if (code == SQLITE_READONLY || code == SQLITE_CANTOPEN || code == SQLITE_PERM) cause = PrefError::Cause::ReadOnly;
  throw PrefError("save file " + file_ + " " + what + ": " + detail, cause);
}

void SqlitePrefStore::exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    const std::string statement = sql;
    fail("cannot run " + statement.substr(0, statement.find(' ')) + " (" + msg + ")");
  }
}

// Reads before it writes anything, so a foreign or damaged file is left exactly as it was.
void SqlitePrefStore::checkIsOurSave() {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA application_id", -1, &st, nullptr) != SQLITE_OK) {
    // A cut or damaged save is still a database header; say so rather than "not a database".
    if ((sqlite3_errcode(db_) & 0xff) == SQLITE_CORRUPT) fail("is damaged and was left untouched");
    fail("is not a save of this game (not a database)");
  }
  int rc = sqlite3_step(st);
  std::int64_t id = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW) {
    if ((rc & 0xff) == SQLITE_CORRUPT) fail("is damaged and was left untouched");
    fail("is not a save of this game (not a database)");
  }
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

// --- the step batching every store shares

std::int32_t PrefStore::get(const std::string& key, std::int32_t fallback) {
  for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
    if (it->first == key) return it->second;
  }
  std::int32_t value = fallback;
  return load(key, value) ? value : fallback;
}

void PrefStore::set(const std::string& key, std::int32_t value) {
  if (steps_) {
    pending_.emplace_back(key, value);
    return;
  }
  store({{key, value}});
  ++commits_;
}

void PrefStore::setMany(const std::vector<std::pair<std::string, std::int32_t>>& values) {
  if (steps_) {
    pending_.insert(pending_.end(), values.begin(), values.end());
    return;
  }
  if (values.empty()) return;
  store(values);
  ++commits_;
}

std::map<std::string, std::int32_t> PrefStore::all() {
  std::map<std::string, std::int32_t> out = loadAll();
  for (auto& [k, v] : pending_) out[k] = v;
  return out;
}

void PrefStore::commit() {
  if (pending_.empty()) return;
  // Only the last write of each key goes to disk.
  std::map<std::string, std::int32_t> last;
  for (auto& [k, v] : pending_) last[k] = v;
  store(std::vector<std::pair<std::string, std::int32_t>>(last.begin(), last.end()));
  pending_.clear();
  ++commits_;
}

// --- SQLite

bool SqlitePrefStore::load(const std::string& key, std::int32_t& value) {
  sqlite3_reset(get_);
  sqlite3_bind_text(get_, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(get_);
  bool found = false;
  if (rc == SQLITE_ROW) {
    value = static_cast<std::int32_t>(sqlite3_column_int64(get_, 0));
    found = true;
  } else if (rc != SQLITE_DONE) {
    sqlite3_reset(get_);
    fail("cannot be read (key " + key + ")");
  }
  sqlite3_reset(get_);
  return found;
}

void SqlitePrefStore::writeOne(const std::string& key, std::int32_t value) {
  sqlite3_reset(put_);
  sqlite3_bind_text(put_, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(put_, 2, value);
  int rc = sqlite3_step(put_);
  sqlite3_reset(put_);
  if (rc != SQLITE_DONE) fail("cannot be written (key " + key + ")");
}

void SqlitePrefStore::store(const std::vector<std::pair<std::string, std::int32_t>>& values) {
  if (values.size() == 1) {
    writeOne(values[0].first, values[0].second);
    return;
  }
  exec("BEGIN IMMEDIATE");
  try {
    for (auto& [k, v] : values) writeOne(k, v);
    exec("COMMIT");
  } catch (...) {
    if (db_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

std::map<std::string, std::int32_t> SqlitePrefStore::loadAll() {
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
