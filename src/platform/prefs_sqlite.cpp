// The save on SQLite: WAL journal, full sync, one row per key; its backups, export and import.
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

#include "platform/prefs.hpp"

namespace dl {

// Runs open() and, when it throws, releases whatever it got to. The handles start as null and
// SQLite takes a null finalize or close as a no-op, so this holds for a failure at any point in
// open(). Statements are finalized before the close, since sqlite3_close refuses a connection that
// still has some.
SqlitePrefStore::SqlitePrefStore(const std::string& file) : file_(file) {
  try {
    open();
  } catch (...) {
    // The destructor does not run for a store that was never made: close what was opened.
    sqlite3_finalize(get_);
    sqlite3_finalize(put_);
    sqlite3_finalize(row_);
    sqlite3_close(db_);
    throw;
  }
}

namespace fs = std::filesystem;

namespace {

const char* const kCreate =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID";
// The days' savings and mortgage; a save from before it gets the table when it is opened.
const char* const kCreateHistory =
    "CREATE TABLE IF NOT EXISTS history(day INTEGER PRIMARY KEY, savings INTEGER NOT NULL, mortgage INTEGER NOT "
    "NULL)";

// Gives the hint for the causes a player can act on. The other causes add nothing here.
std::string causeText(PrefError::Cause cause) {
  switch (cause) {
    case PrefError::Cause::DiskFull:
      return " (the disk is full)";
    case PrefError::Cause::ReadOnly:
      return " (the folder or the file cannot be written)";
    default:
      return "";
  }
}

}  // namespace

// The order matters: a missing or empty file is first created whole, then identity and soundness
// are checked, and only then come the statements that write. Switching to WAL changes the file
// itself, so doing it before the checks would alter a foreign or damaged file.
void SqlitePrefStore::open() {
  std::error_code ec;
  // A file of no bytes is one that nobody filled: it is made anew like a missing one.
  const bool existed = fs::exists(file_, ec) && fs::file_size(file_, ec) > 0;
  fs::path parent = fs::path(file_).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  if (!existed) createAnew();
  // No SQLITE_OPEN_CREATE: createAnew() has put the file in place by now, so one that is missing
  // here is an error and not a reason for an unmarked empty database.
  if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) fail("cannot be opened");
  // Waits up to 2 seconds for a lock held by another connection before giving up with a busy
  // error.
  sqlite3_busy_timeout(db_, 2000);
  checkIsOurSave();
  checkIntact();
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=FULL");
  exec(kCreate);
  // createAnew() makes only the prefs table, so new saves get their history table here too.
  exec(kCreateHistory);
  // Kept for the life of the store, so a read or write binds and steps without parsing SQL again.
  // The destructor must finalize each one.
  if (sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key=?1", -1, &get_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value=?2",
                         -1, &put_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO history(day, savings, mortgage) VALUES(?1, ?2, ?3)", -1, &row_,
                         nullptr) != SQLITE_OK) {
    fail("cannot be prepared");
  }
}

SqlitePrefStore::~SqlitePrefStore() {
  sqlite3_finalize(get_);
  sqlite3_finalize(put_);
  sqlite3_finalize(row_);
  sqlite3_close(db_);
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
// kill in the middle of the very first start leaves no file that looks foreign.
void SqlitePrefStore::createAnew() {
  const std::string tmp = file_ + ".new";
  std::error_code ec;
  fs::remove(tmp, ec);
  // A journal left by a killed attempt would be rolled back into the new file of the same name.
  fs::remove(tmp + "-journal", ec);
  sqlite3* db = nullptr;
  const bool made =
      sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
      sqlite3_exec(db, ("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str(), nullptr, nullptr,
                   nullptr) == SQLITE_OK &&
      sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr) == SQLITE_OK;
  // Code and message belong to the connection, so both are taken before it is closed.
  const int code = db ? sqlite3_errcode(db) : SQLITE_CANTOPEN;
  std::string detail = db ? sqlite3_errmsg(db) : "cannot be made";
  sqlite3_close(db);
  PrefError::Cause cause = code == SQLITE_FULL ? PrefError::Cause::DiskFull : PrefError::Cause::ReadOnly;
  if (!made) throw PrefError("save file " + file_ + " cannot be made: " + detail + causeText(cause), cause);
  // A -wal file left from an earlier save of this name must not be applied to the new one.
  for (const char* leftover : {"-wal", "-shm"}) fs::remove(file_ + leftover, ec);
  fs::rename(tmp, file_, ec);
  if (ec) throw PrefError("save file " + file_ + " cannot be made: " + ec.message(), PrefError::Cause::ReadOnly);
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
  // The id is copied out before the finalize, and rc is kept to tell a damaged file from one that
  // is no database.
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
  // 0 is what SQLite reports for a database that never had an id set, so many foreign files have
  // it too. The tables must also look like those of an unfinished save before the mark is written.
  if (id == 0 && unfinishedNewSave()) {
    // An earlier first start was cut before it could mark its save: finish the mark.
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
  // group_concat joins the names with commas, such as "prefs,history", and gives null for a
  // database without tables, which becomes the empty string.
  if (sqlite3_prepare_v2(db_, "SELECT group_concat(name) FROM sqlite_master", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* names = sqlite3_column_text(st, 0);
    const std::string tables = names ? reinterpret_cast<const char*>(names) : "";
    unfinished = tables.empty() || tables == "prefs" || tables == "prefs,history";
  }
  sqlite3_finalize(st);
  // Without a prefs table loadAll() cannot prepare its query and returns an empty map, so a file
  // with no tables passes as well. A single stored key makes the answer false.
  if (!unfinished || loadAll().empty()) return unfinished;
  return false;
}

// Leaves value alone and returns false for a missing key or one that holds no integer; get() then
// uses its fallback. A failed read throws instead, so it is not mistaken for a missing key.
bool SqlitePrefStore::load(const std::string& key, std::int32_t& value) {
  sqlite3_reset(get_);
  sqlite3_bind_text(get_, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(get_);
  bool found = false;
  if (rc == SQLITE_ROW && sqlite3_column_type(get_, 0) != SQLITE_INTEGER) {
    unreadable_.push_back(key);  // text where a number belongs: read as the fallback
  } else if (rc == SQLITE_ROW) {
    value = static_cast<std::int32_t>(sqlite3_column_int64(get_, 0));
    found = true;
  } else if (rc != SQLITE_DONE) {
    sqlite3_reset(get_);
    fail("cannot be read (key " + key + ")");
  }
  // Ends the read: a statement left on its row would keep a read transaction open.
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

// Throws with nothing stored when a write fails. PrefStore::commit() clears its waiting writes
// only after this returns, so they can be tried again.
void SqlitePrefStore::store(const StoreBatch& batch) {
  // A lone key needs no explicit transaction, because SQLite runs a single statement as one.
  if (batch.values.size() == 1 && batch.history.empty() && !batch.clearHistory) {
    writeOne(batch.values[0].first, batch.values[0].second);
    return;
  }
  // IMMEDIATE takes the write lock at the start, so another writer shows up here and not halfway
  // through the batch.
  exec("BEGIN IMMEDIATE");
  try {
    // The delete comes before the inserts: with clearHistory and a row for day 1 in one batch, the
    // old days go and the new day 1 stays.
    if (batch.clearHistory) exec("DELETE FROM history");
    for (const HistoryRow& row : batch.history) writeRow(row);
    for (auto& [k, v] : batch.values) writeOne(k, v);
    exec("COMMIT");
  } catch (...) {
    // The exception already carries its message, so the rollback cannot overwrite the error being
    // reported.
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

std::vector<HistoryRow> SqlitePrefStore::loadHistory() {
  std::vector<HistoryRow> out;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db_, "SELECT day, savings, mortgage FROM history ORDER BY day", -1, &st, nullptr);
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    out.push_back({static_cast<std::int32_t>(sqlite3_column_int64(st, 0)),
                   static_cast<std::int32_t>(sqlite3_column_int64(st, 1)),
                   static_cast<std::int32_t>(sqlite3_column_int64(st, 2))});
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

// --- copies of a save

namespace {

// Copies one open database into a new file under a temporary name, then puts it in place.
void copyDatabase(sqlite3* from, const std::string& dest, const std::string& what) {
  const std::string tmp = dest + ".tmp";
  std::error_code ec;
  fs::remove(tmp, ec);
  sqlite3* to = nullptr;
  int rc = sqlite3_open_v2(tmp.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    // -1 copies every page in one step, which ends in SQLITE_DONE. When the backup cannot start,
    // its error is on the destination connection.
    rc = b ? sqlite3_backup_step(b, -1) : sqlite3_errcode(to);
    if (b) sqlite3_backup_finish(b);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  std::string detail = to ? sqlite3_errmsg(to) : "cannot be opened";
  sqlite3_close(to);
  if (rc == SQLITE_OK) {
    fs::rename(tmp, dest, ec);
    if (!ec) return;
    detail = ec.message();
  }
  fs::remove(tmp, ec);
  const PrefError::Cause cause = rc == SQLITE_FULL ? PrefError::Cause::DiskFull : PrefError::Cause::ReadOnly;
  throw PrefError(what + " " + dest + " cannot be written: " + detail + causeText(cause), cause);
}

// Opens a file read-only and checks it is a sound save of this game; null and why when not.
sqlite3* openSoundSave(const std::string& file, std::string& why) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    why = file + " is not a file";
    return nullptr;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    why = file + " cannot be opened";
    // SQLite usually hands back a connection even when opening fails, and it has to be closed as
    // well.
    sqlite3_close(db);
    return nullptr;
  }
  // Read only: a file that is no save of ours is left exactly as it was.
  auto scalar = [db](const char* sql) {
    sqlite3_stmt* st = nullptr;
    std::string out = "?";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      out = t ? reinterpret_cast<const char*>(t) : "";
    }
    sqlite3_finalize(st);
    return out;
  };
  if (scalar("PRAGMA application_id") != std::to_string(SqlitePrefStore::kApplicationId)) {
    why = "save file " + file + " is not a save of this game";
  } else if (const std::string check = scalar("PRAGMA quick_check"); check != "ok") {
    why = "save file " + file + " is damaged (" + check + ")";
  } else {
    return db;
  }
  sqlite3_close(db);
  return nullptr;
}

}  // namespace

std::string backupFile(const std::string& save, int n) {
  return save + "." + std::to_string(n);
}

// The newest copy goes in as .1 once it is whole; the older ones move down, the oldest goes.
void SqlitePrefStore::takeBackup() {
  const std::string fresh = file_ + ".bak";
  // Copied in full before any older copy moves, so a failed copy leaves the existing backups as
  // they were.
  copyDatabase(db_, fresh, "the backup");
  std::error_code ec;
  // Works from the oldest down so that no copy is overwritten before it has moved: .2 becomes .3,
  // then .1 becomes .2. Early on some of these do not exist yet; their errors are dropped, as the
  // next rename resets ec.
  for (int n = kBackups; n > 1; --n) fs::rename(backupFile(file_, n - 1), backupFile(file_, n), ec);
  fs::rename(fresh, backupFile(file_, 1), ec);
  if (ec) throw PrefError("the backup " + backupFile(file_, 1) + " cannot be written: " + ec.message());
}

// Each candidate is opened and checked, so a damaged .1 is passed over for a sound .2.
std::string latestGoodBackup(const std::string& save) {
  for (int n = 1; n <= kBackups; ++n) {
    std::string why;
    const std::string file = backupFile(save, n);
    if (sqlite3* db = openSoundSave(file, why)) {
      sqlite3_close(db);
      return file;
    }
  }
  return "";
}

void restoreLatestBackup(const std::string& save) {
  const std::string backup = latestGoodBackup(save);
  if (backup.empty()) throw PrefError("no sound backup of " + save + " was found");
  std::string why;
  sqlite3* db = openSoundSave(backup, why);
  if (!db) throw PrefError(why);
  // The backup is copied, not moved, so it remains available. A copy that fails leaves the current
  // save where it is.
  const std::string restored = save + ".restored";
  try {
    copyDatabase(db, restored, "the restored save");
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  sqlite3_close(db);
  std::error_code ec;
  fs::rename(save, save + ".damaged", ec);
  // The damaged save's journal must not be applied to the restored file that takes its name.
  for (const char* leftover : {"-wal", "-shm"}) fs::remove(save + leftover, ec);
  fs::rename(restored, save, ec);
  if (ec) throw PrefError("the save " + save + " cannot be replaced: " + ec.message());
}

// The source is opened read-only and checked first, so a damaged save is refused before anything
// is written at dest.
void exportSave(const std::string& save, const std::string& dest) {
  std::string why;
  sqlite3* db = openSoundSave(save, why);
  if (!db) throw PrefError("nothing was exported: " + why);
  try {
    copyDatabase(db, dest, "the exported save");
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  sqlite3_close(db);
}

// A store open on this save must be closed first, as it would go on using the replaced file and
// its journal.
void importSave(const std::string& src, const std::string& save) {
  std::string why;
  sqlite3* db = openSoundSave(src, why);
  if (!db) throw PrefError("nothing was imported: " + why);
  // Next to the save, so the last step is a rename within one folder and not a copy that could
  // stop halfway.
  const std::string incoming = save + ".import";
  try {
    std::error_code ec;
    fs::create_directories(fs::path(save).parent_path(), ec);
    copyDatabase(db, incoming, "the imported save");
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  sqlite3_close(db);
  // The old save's journal must not be replayed onto the new file.
  std::error_code ec;
  for (const char* leftover : {"-wal", "-shm"}) fs::remove(save + leftover, ec);
  fs::rename(incoming, save, ec);
  if (ec) throw PrefError("the save " + save + " cannot be replaced: " + ec.message());
}

}  // namespace dl
