// The save on SQLite: WAL journal, full sync, one row per key, opened with the defences of
// platform/save_file; a read-only folder plays on in memory; the nightly backup.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/prefs.hpp"
#include "platform/save_file.hpp"

namespace dl {

SqlitePrefStore::SqlitePrefStore(const std::string& file) : file_(file) {
  try {
    open();
  } catch (...) {
    // The destructor does not run for a store that was never made: close what was opened.
    closeAll();
    throw;
  }
}

namespace fs = std::filesystem;

namespace {

// The game's tables; a save from before the days' record gets it when it is opened.
const char* const kCreate =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID";
const char* const kCreateHistoryIfMissing =
    "CREATE TABLE IF NOT EXISTS history(day INTEGER PRIMARY KEY, savings INTEGER NOT NULL, mortgage INTEGER NOT "
    "NULL)";

// By day the journal is checkpointed once it holds about this much, and it is cut back to the
// limit afterwards, so a long game keeps it small on a small disk.
constexpr int kJournalBytes = 24 * 1024;
constexpr int kJournalLimit = 64 * 1024;

// A number past 32 bits (written by something else) is read as the nearest that fits.
std::int32_t column32(sqlite3_stmt* st, int column) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(sqlite3_column_int64(st, column), INT32_MIN, INT32_MAX));
}

bool canWrite(const std::string& path) {
  return ::access(path.c_str(), W_OK) == 0;
}

std::string folderOf(const std::string& file) {
  const fs::path parent = fs::path(file).parent_path();
  return parent.empty() ? "." : parent.string();
}

}  // namespace

void SqlitePrefStore::closeAll() {
  sqlite3_finalize(get_);
  sqlite3_finalize(put_);
  sqlite3_finalize(row_);
  sqlite3_close(db_);
  get_ = put_ = row_ = nullptr;
  db_ = nullptr;
}

void SqlitePrefStore::open() {
  if (const std::string unsafe = unsafeSaveFile(file_); !unsafe.empty()) {
    throw PrefError("save file " + file_ + " " + unsafe + "; it was left untouched", PrefError::Cause::NotOurs);
  }
  std::error_code ec;
  const std::string folder = folderOf(file_);
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) {
    throw PrefError("save file " + file_ + " cannot be made: " + folder + " is not a folder" +
                        causeText(PrefError::Cause::ReadOnly),
                    PrefError::Cause::ReadOnly);
  }
  if (::access(folder.c_str(), R_OK | X_OK) != 0) {
    throw PrefError("the save folder " + folder + " cannot be read (no permission); the game cannot start",
                    PrefError::Cause::Unreadable);
  }
  // A file of no bytes is one that nobody filled: it is made anew like a missing one.
  const bool existed = fs::exists(file_, ec) && fs::file_size(file_, ec) > 0;
  if (existed && ::access(file_.c_str(), R_OK) != 0) {
    throw PrefError("save file " + file_ + " cannot be read (no permission); it was left untouched",
                    PrefError::Cause::Unreadable);
  }
  if (!canWrite(folder) || (existed && !canWrite(file_))) {
    openReadOnly(existed);
    return;
  }
  if (!existed) createAnew();
  std::string why;
  int code = 0;
  db_ = openDefended(file_, false, false, why, &code);
  if (!db_) {
    throw PrefError("save file " + file_ + " cannot be opened: " + why, PrefError::Cause::ReadOnly);
  }
  sqlite3_busy_timeout(db_, 2000);
  checkIsOurSave();
  checkSchema();
  checkIntact();
  exec("PRAGMA journal_mode=WAL");
  settings();
  exec(kCreate);
  exec(kCreateHistoryIfMissing);
  prepare();
}

void SqlitePrefStore::settings() {
  exec("PRAGMA synchronous=FULL");
  const int page = std::max(512, std::atoi(scalarText(db_, "PRAGMA page_size").c_str()));
  exec(("PRAGMA journal_size_limit=" + std::to_string(kJournalLimit)).c_str());
  exec(("PRAGMA wal_autocheckpoint=" + std::to_string(std::max(4, kJournalBytes / page))).c_str());
}

void SqlitePrefStore::prepare() {
  if (sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key=?1", -1, &get_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value=?2",
                         -1, &put_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO history(day, savings, mortgage) VALUES(?1, ?2, ?3)", -1, &row_,
                         nullptr) != SQLITE_OK) {
    fail("cannot be prepared");
  }
}

// A folder that cannot be written: the save is read as it stands (a new game when there is
// none) and play goes on in memory; every commit says why it could not store.
void SqlitePrefStore::openReadOnly(bool existed) {
  readOnly_ = "the save folder " + folderOf(file_) + " cannot be written";
  std::string why;
  if (!existed) {
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) fail("cannot be opened");
    exec(kCreate);
    exec(kCreateHistoryIfMissing);
    prepare();
    return;
  }
  // Without a -shm beside it, a journaled save is read as it stands.
  db_ = openDefended(file_, true, false, why);
  if (db_ && scalarText(db_, "SELECT count(*) FROM sqlite_schema") == "?") {
    sqlite3_close(db_);
    db_ = nullptr;
  }
  if (!db_) db_ = openDefended(file_, true, true, why);
  if (!db_) throw PrefError("save file " + file_ + " cannot be opened: " + why, PrefError::Cause::ReadOnly);
  checkIsOurSave();
  checkSchema();
  checkIntact();
  sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key=?1", -1, &get_, nullptr);
  if (!get_) fail("cannot be read");
}

// The folder may have become writable since: the save is opened for writing and what waits is
// stored; else the commit fails and the writes keep waiting.
void SqlitePrefStore::reopenIfWritable() {
  const std::string folder = folderOf(file_);
  std::error_code ec;
  const bool existed = fs::exists(file_, ec) && fs::file_size(file_, ec) > 0;
  if (!canWrite(folder) || (existed && !canWrite(file_))) {
    throw PrefError("save file " + file_ + " cannot be written: " + readOnly_ + causeText(PrefError::Cause::ReadOnly),
                    PrefError::Cause::ReadOnly);
  }
  closeAll();
  readOnly_.clear();
  try {
    open();
  } catch (...) {
    closeAll();
    try {
      openReadOnly(existed);
    } catch (...) {
    }
    throw;
  }
}

SqlitePrefStore::~SqlitePrefStore() {
  closeAll();  // the last connection's close checkpoints the journal and removes it
}

// Turns the connection's last error into a PrefError. It reads the message and code from db_, so
// call it straight after the failing call, before another SQLite call replaces them. A null db_
// means SQLite could not even allocate the connection.
void SqlitePrefStore::fail(const std::string& what) {
  std::string detail = db_ ? sqlite3_errmsg(db_) : "out of memory";
  const int code = db_ ? sqlite3_errcode(db_) : SQLITE_NOMEM;
  PrefError::Cause cause = PrefError::Cause::Other;
  if (code == SQLITE_FULL) cause = PrefError::Cause::DiskFull;
  if (code == SQLITE_READONLY || code == SQLITE_CANTOPEN || code == SQLITE_PERM) cause = PrefError::Cause::ReadOnly;
  if (code == SQLITE_NOTADB) cause = PrefError::Cause::NotOurs;
  if (code == SQLITE_CORRUPT) cause = PrefError::Cause::Damaged;
  throw PrefError("save file " + file_ + " " + what + ": " + detail + causeText(cause), cause);
}

void SqlitePrefStore::exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    // Copied because the buffer belongs to SQLite and is freed before fail() throws.
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    const std::string statement = sql;
    fail("cannot run " + statement.substr(0, statement.find(' ')) + " (" + msg + ")");
  }
}

// A new save is made whole under another name and marked as ours, then put in place, so a
// kill in the middle of the very first start leaves no file that looks foreign. Small pages
// keep the file and its journal small.
void SqlitePrefStore::createAnew() {
  const std::string tmp = file_ + ".new";
  std::error_code ec;
  fs::remove(tmp, ec);
  fs::remove(tmp + "-journal", ec);
  sqlite3* db = nullptr;
  const std::string make =
      "PRAGMA page_size=1024; PRAGMA journal_mode=OFF; PRAGMA application_id=" + std::to_string(kApplicationId) + "; " +
      kCreatePrefs + "; " + kCreateHistory;
  const bool made = sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                                    nullptr) == SQLITE_OK &&
                    sqlite3_exec(db, make.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK && syncMainFile(db);
  const int code = db ? sqlite3_errcode(db) : SQLITE_CANTOPEN;
  std::string detail = db ? sqlite3_errmsg(db) : "cannot be made";
  sqlite3_close(db);
  PrefError::Cause cause = code == SQLITE_FULL ? PrefError::Cause::DiskFull : PrefError::Cause::ReadOnly;
  if (!made) {
    fs::remove(tmp, ec);
    throw PrefError("save file " + file_ + " cannot be made: " + detail + causeText(cause), cause);
  }
  for (const char* leftover : {"-wal", "-shm"}) fs::remove(file_ + leftover, ec);
  fs::rename(tmp, file_, ec);
  if (ec) throw PrefError("save file " + file_ + " cannot be made: " + ec.message(), PrefError::Cause::ReadOnly);
}

// Tables, views or triggers of its own, or other columns: refused before anything runs.
void SqlitePrefStore::checkSchema() {
  if (const std::string foreign = foreignSchema(db_); !foreign.empty()) {
    throw PrefError("save file " + file_ + " is not as the game makes its saves: " + foreign +
                        "; it was left untouched (--import-save " + file_ + " builds a clean save from its keys)",
                    PrefError::Cause::NotOurs);
  }
}

// A save that fails SQLite's quick check is never played or overwritten.
void SqlitePrefStore::checkIntact() {
  sqlite3_stmt* st = nullptr;
  // Stays in place when the check cannot run at all, so that counts as damage too.
  std::string result = "not readable";
  // quick_check answers with the single row "ok", or with a row for each problem. The first row is
  // enough to decide and is quoted in the error.
  if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(st, 0);
    result = text ? reinterpret_cast<const char*>(text) : "";
  }
  sqlite3_finalize(st);
  if (result != "ok") {
    throw PrefError("save file " + file_ + " is damaged (" + result + "); it was left untouched",
                    PrefError::Cause::Damaged);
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
    if ((rc & 0xff) == SQLITE_CORRUPT) {
      throw PrefError("save file " + file_ + " is damaged and was left untouched", PrefError::Cause::Damaged);
    }
    throw PrefError("save file " + file_ + " is not a save of this game (not a database); it was left untouched",
                    PrefError::Cause::NotOurs);
  }
  if (id == kApplicationId) return;
  if (id == 0 && unfinishedNewSave()) {
    // An earlier first start was cut before it could mark its save: finish the mark.
    if (!readOnly_.empty()) return;
    exec(("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str());
    return;
  }
  throw PrefError("save file " + file_ + " is not a save of this game; it was left untouched",
                  PrefError::Cause::NotOurs);
}

// No table but an empty prefs table: a save that was being made when the game was killed.
bool SqlitePrefStore::unfinishedNewSave() {
  sqlite3_stmt* st = nullptr;
  bool unfinished = false;
  if (sqlite3_prepare_v2(db_, "SELECT group_concat(name) FROM sqlite_schema", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* names = sqlite3_column_text(st, 0);
    const std::string tables = names ? reinterpret_cast<const char*>(names) : "";
    unfinished = tables.empty() || tables == "prefs" || tables == "prefs,history";
  }
  sqlite3_finalize(st);
  if (!unfinished || loadAll().empty()) return unfinished;
  return false;
}

bool SqlitePrefStore::load(const std::string& key, std::int32_t& value) {
  if (!get_) return false;
  sqlite3_reset(get_);
  sqlite3_bind_text(get_, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(get_);
  bool found = false;
  if (rc == SQLITE_ROW && sqlite3_column_type(get_, 0) != SQLITE_INTEGER) {
    unreadable_.push_back(key);  // text where a number belongs: read as the fallback
  } else if (rc == SQLITE_ROW) {
    value = column32(get_, 0);
    found = true;
  } else if (rc != SQLITE_DONE) {
    sqlite3_reset(get_);
    fail("cannot be read (key " + key + ")");
  }
  sqlite3_reset(get_);
  return found;
}

// Inserts the key or overwrites its value. Outside a BEGIN it is a transaction of its own; inside
// store()'s it takes part in that one.
void SqlitePrefStore::writeOne(const std::string& key, std::int32_t value) {
  sqlite3_reset(put_);
  sqlite3_bind_text(put_, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(put_, 2, value);
  int rc = sqlite3_step(put_);
  // Reset before the result is judged, so the statement is ready for the next key even when fail()
  // throws. The connection still holds the step's error for the message.
  sqlite3_reset(put_);
  if (rc != SQLITE_DONE) fail("cannot be written (key " + key + ")");
}

// Replaces the row of the same day, the same rule history() applies to the waiting rows.
void SqlitePrefStore::writeRow(const HistoryRow& row) {
  sqlite3_reset(row_);
  sqlite3_bind_int64(row_, 1, row.day);
  sqlite3_bind_int64(row_, 2, row.savings);
  sqlite3_bind_int64(row_, 3, row.mortgage);
  int rc = sqlite3_step(row_);
  sqlite3_reset(row_);
  if (rc != SQLITE_DONE) fail("cannot be written (the record of day " + std::to_string(row.day) + ")");
}

void SqlitePrefStore::store(const StoreBatch& batch) {
  if (!readOnly_.empty()) reopenIfWritable();
  if (batch.values.size() == 1 && batch.history.empty() && !batch.clearHistory) {
    writeOne(batch.values[0].first, batch.values[0].second);
    return;
  }
  exec("BEGIN IMMEDIATE");
  try {
    if (batch.clearHistory) exec("DELETE FROM history");
    for (const HistoryRow& row : batch.history) writeRow(row);
    for (auto& [k, v] : batch.values) writeOne(k, v);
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
    out[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = column32(st, 1);
  }
  sqlite3_finalize(st);
  return out;
}

std::vector<HistoryRow> SqlitePrefStore::loadHistory() {
  std::vector<HistoryRow> out;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db_, "SELECT day, savings, mortgage FROM history ORDER BY day", -1, &st, nullptr);
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    out.push_back({column32(st, 0), column32(st, 1), column32(st, 2)});
  }
  sqlite3_finalize(st);
  return out;
}

// Runs the full integrity_check, which also compares indexes with their tables; quick_check at
// opening leaves that out to be faster.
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

// --- the night and its backup

// The night's steps are stored without waiting for the disk, and without a checkpoint: the
// day leaves the journal under kJournalBytes and a night's steps fit beside that. The backup at
// the night's end syncs them.
void SqlitePrefStore::deferSyncUntilBackup() {
  if (deferred_ || !readOnly_.empty() || !db_) return;
  deferred_ = true;
  sqlite3_exec(db_, "PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
}

// The journal goes into the save (durable from here), then the newest copy goes in as .1
// once it is whole; the older ones move down, the oldest goes.
void SqlitePrefStore::takeBackup() {
  if (!readOnly_.empty()) return;
  if (sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) != SQLITE_OK) {
    fail("cannot be checkpointed");
  }
  if (deferred_) {
    deferred_ = false;
    settings();
  }
  const std::string fresh = file_ + ".bak";
  writeCopy(db_, fresh, "the backup");
  std::error_code ec;
  for (int n = kBackups; n > 1; --n) fs::rename(backupFile(file_, n - 1), backupFile(file_, n), ec);
  fs::rename(fresh, backupFile(file_, 1), ec);
  if (ec) throw PrefError("the backup " + backupFile(file_, 1) + " cannot be written: " + ec.message());
  // Copies made before the game wrote them whole left their journals beside them.
  for (int n = 1; n <= kBackups; ++n) {
    for (const char* leftover : {"-wal", "-shm"}) fs::remove(backupFile(file_, n) + leftover, ec);
  }
}

}  // namespace dl
