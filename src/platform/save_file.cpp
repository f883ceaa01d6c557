// Saves nobody vouches for: opened with SQLite's defences, read key by key into a clean save;
// whole copies of a save for the backups, the export and the import.
#include "platform/save_file.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/prefs.hpp"

namespace fs = std::filesystem;

namespace dl {

// Opens save databases with SQLite restricted, checks them, and makes whole copies of them. An
// import takes only rows from the foreign file, clamps them to the caller's shape and writes them
// into a newly built database, which then takes the save's place. Restoring and exporting instead
// demand the game's exact schema and copy the database whole through a temporary file that is
// synced and renamed. The helpers report by a reason string or a result code, and the functions
// that call them turn that into a PrefError. The CREATE texts serve both to build a save and to
// recognise one.
const char* const kCreatePrefs = "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID";
// SQLite keeps the text after CREATE TABLE as it was typed, so changing even a space in either
// string makes foreignSchema reject saves made with the old text.
const char* const kCreateHistory =
    "CREATE TABLE history(day INTEGER PRIMARY KEY, savings INTEGER NOT NULL, mortgage INTEGER NOT NULL)";

// Gives a phrase to follow the file's name, or empty when nothing speaks against opening it. A
// missing file also gives empty, so callers test for that themselves.
std::string unsafeSaveFile(const std::string& file) {
  std::error_code ec;
  // symlink_status describes the link itself; status would follow it and report the target's type.
  const fs::file_status st = fs::symlink_status(file, ec);
  if (ec || st.type() == fs::file_type::not_found) return "";
  if (st.type() == fs::file_type::symlink) return "is a symbolic link (the game opens only a plain file)";
  if (st.type() == fs::file_type::directory) return "is a folder, not a file";
  if (st.type() != fs::file_type::regular) return "is not a plain file";
  const std::uintmax_t size = fs::file_size(file, ec);
  if (!ec && size > kMaxSaveBytes) {
    // Shifting by 20 divides by 1048576 and drops the rest: 5500000 bytes are shown as 5 MB.
    return "is " + std::to_string(size >> 20) + " MB, larger than any save of this game grows (" +
           std::to_string(kMaxSaveBytes >> 20) + " MB at most)";
  }
  return "";
}

// Returns a handle the caller must close, or null with the reason in why. The immutable flag
// counts only together with readOnly. When code is given it receives the extended result code, on
// success too.
sqlite3* openDefended(const std::string& file, bool readOnly, bool immutable, std::string& why, int* code) {
  sqlite3* db = nullptr;
  // NOFOLLOW refuses a symbolic link at the open itself, since the path may have changed after
  // unsafeSaveFile looked at it.
  int flags = SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_URI | (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
  std::string uri = file;
  if (readOnly && immutable) {
    // A URI of the path itself: "?" and "#" in a folder name must not start its query.
    uri = "file:";
    for (char c : file) {
      // The percent sign is escaped too, or a folder name that contains "%41" would be decoded to
      // "A".
      if (c == '?' || c == '#' || c == '%') {
        static const char* hex = "0123456789ABCDEF";
        uri += '%';
        // The high four bits give the first digit and the low four the second: "?" is 0x3F, so it
        // becomes "%3F".
        uri += hex[(static_cast<unsigned char>(c) >> 4) & 15];
        uri += hex[static_cast<unsigned char>(c) & 15];
      } else {
        uri += c;
      }
    }
    // Immutable makes SQLite skip locking and ignore any journal, so steps still held in a -wal
    // file are not seen through this handle.
    uri += "?immutable=1";
  } else {
    flags &= ~SQLITE_OPEN_URI;
  }
  const int rc = sqlite3_open_v2(uri.c_str(), &db, flags, nullptr);
  // A failed open usually still yields a handle, which carries the error and has to be closed; it
  // is null only when memory ran out.
  if (code) *code = db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
  if (rc != SQLITE_OK) {
    why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return nullptr;
  }
  // Nothing in the file runs code of its own or reaches past the game's tables.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  // With the schema untrusted, SQL functions not marked innocuous cannot run from the file's
  // views, triggers, defaults, checks or indexes.
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  // No string, blob or row may pass 1048576 bytes and no SQL text 65536; a larger one ends in an
  // error instead of a large allocation.
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
  sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, 1 << 16);
  sqlite3_exec(db, "PRAGMA cell_size_check=ON; PRAGMA mmap_size=0", nullptr, nullptr, nullptr);
  return db;
}

// The first column of the first row as text. A failed query or one without rows gives "?", which
// matches neither "ok" nor an application id, so the checks built on it then refuse the file. NULL
// gives an empty string.
std::string scalarText(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  std::string out = "?";
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st, 0);
    out = t ? reinterpret_cast<const char*>(t) : "";
  }
  // The column's text belongs to the statement, so it is copied into out before this frees it.
  sqlite3_finalize(st);
  return out;
}

// Describes the first object that is not one of the game's two tables, or gives empty. Neither
// table adds an index row of its own: prefs is WITHOUT ROWID and the day column is the rowid, so a
// plain save lists just the tables. An absent table is not reported.
std::string foreignSchema(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema", -1, &st, nullptr) != SQLITE_OK) {
    return "its tables cannot be read";
  }
  std::string found;
  while (found.empty() && sqlite3_step(st) == SQLITE_ROW) {
    auto text = [st](int c) {
      const unsigned char* t = sqlite3_column_text(st, c);
      return std::string(t ? reinterpret_cast<const char*>(t) : "");
    };
    const std::string type = text(0), name = text(1), sql = text(2);
    if (type == "table" && name == "prefs" && sql == kCreatePrefs) continue;
    if (type == "table" && name == "history" && sql == kCreateHistory) continue;
    if (type == "table" && (name == "prefs" || name == "history")) {
      found = "its " + name + " table has other columns than a save of this game";
    } else {
      found = "it holds a " + type + " named \"" + name.substr(0, 60) + "\", which a save of this game has not";
    }
  }
  sqlite3_finalize(st);
  return found;
}

// Flushes the database file directly through SQLite's file layer, because no transaction is
// committed on this handle that would do it.
bool syncMainFile(sqlite3* db) {
  sqlite3_file* f = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods) {
    return false;
  }
  return f->pMethods->xSync(f, SQLITE_SYNC_NORMAL) == SQLITE_OK;
}

// The text starts with a space so that it can be appended to a finished message; other causes add
// nothing.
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

namespace {

PrefError::Cause causeOf(int code) {
  // Extended codes keep the primary code in their low byte: SQLITE_IOERR_WRITE is 778, and 778 &
  // 0xff is 10, SQLITE_IOERR.
  switch (code & 0xff) {
    case SQLITE_FULL:
      return PrefError::Cause::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_IOERR:
      return PrefError::Cause::ReadOnly;
    default:
      return PrefError::Cause::Other;
  }
}

// Writes the new file whole, syncs it once and renames it into place.
void vacuumInto(sqlite3* from, const std::string& tmp, int& rc, std::string& detail) {
  // The copy is synced once below, not page by page as the source's setting would have it.
  const std::string sync = scalarText(from, "PRAGMA synchronous");
  // This setting belongs to the connection, which is the caller's, so the value read above is put
  // back after the copy, whether it worked or not.
  sqlite3_exec(from, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  // The path is bound as a parameter, so quotes in a folder name need no escaping.
  rc = sqlite3_prepare_v2(from, "VACUUM INTO ?1", -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(st, 1, tmp.c_str(), -1, SQLITE_TRANSIENT);
    rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  if (rc != SQLITE_OK) detail = sqlite3_errmsg(from);
  sqlite3_finalize(st);
  sqlite3_exec(from, ("PRAGMA synchronous=" + sync).c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return;
  sqlite3* to = nullptr;
  rc = sqlite3_open_v2(tmp.c_str(), &to, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK || !syncMainFile(to)) {
    // An open error keeps its own code; a failed sync has none, so it is given SQLITE_IOERR to be
    // seen as a failure.
    rc = rc == SQLITE_OK ? SQLITE_IOERR : rc;
    detail = "cannot be synced";
  }
  sqlite3_close(to);
}

}  // namespace

// Leaves dest alone until the copy is complete and synced, then renames over it. On failure the
// temporary file is removed and a PrefError is thrown that begins with what. The caller keeps
// ownership of from.
void writeCopy(sqlite3* from, const std::string& dest, const std::string& what) {
  const std::string tmp = dest + ".tmp";
  std::error_code ec;
  // VACUUM INTO refuses a target that already has content, so the remains of an interrupted copy
  // must go first.
  fs::remove(tmp, ec);
  for (const char* leftover : {"-journal", "-wal", "-shm"}) fs::remove(tmp + leftover, ec);
  int rc = SQLITE_OK;
  std::string detail;
  vacuumInto(from, tmp, rc, detail);
  if (rc == SQLITE_OK) {
    fs::rename(tmp, dest, ec);
    if (!ec) {
      // A copy has no journal: what lies beside it under its name was left by a copy before.
      for (const char* leftover : {"-wal", "-shm"}) fs::remove(dest + leftover, ec);
      return;
    }
    detail = ec.message();
  }
  // Reached both when the copy failed and when the rename did. In the second case rc is still
  // SQLITE_OK, so the cause becomes ReadOnly.
  fs::remove(tmp, ec);
  const PrefError::Cause cause = (rc & 0xff) == SQLITE_FULL ? PrefError::Cause::DiskFull : PrefError::Cause::ReadOnly;
  throw PrefError(what + " " + dest + " cannot be written: " + detail + causeText(cause), cause);
}

// --- files nobody vouches for

namespace {

// Opens a file read-only and checks it is a sound save of this game made as the game makes
// them; null and why when not. immutable: nothing beside the file is read or written.
sqlite3* openSoundSave(const std::string& file, std::string& why, bool immutable) {
  std::error_code ec;
  if (const std::string unsafe = unsafeSaveFile(file); !unsafe.empty()) {
    why = file + " " + unsafe;
    return nullptr;
  }
  // unsafeSaveFile passes a missing file, so it is caught here.
  if (!fs::is_regular_file(file, ec)) {
    why = file + " is not a file";
    return nullptr;
  }
  // SQLite takes an empty file for a new, empty database; without this test the reason given would
  // be a wrong application id.
  if (fs::file_size(file, ec) == 0) {
    why = file + " is empty";
    return nullptr;
  }
  std::string detail;
  sqlite3* db = openDefended(file, true, immutable, detail);
  if (!db) {
    why = file + " cannot be opened: " + detail;
    return nullptr;
  }
  // The cheap id test comes before quick_check, which reads through the file, and the schema is
  // compared only once the file is known to be sound.
  if (scalarText(db, "PRAGMA application_id") != std::to_string(SqlitePrefStore::kApplicationId)) {
    why = "save file " + file + " is not a save of this game";
  } else if (const std::string check = scalarText(db, "PRAGMA quick_check"); check != "ok") {
    why = "save file " + file + " is damaged (" + check + ")";
  } else if (const std::string foreign = foreignSchema(db); !foreign.empty()) {
    why = "save file " + file + " is not as the game makes its saves: " + foreign;
  } else {
    return db;
  }
  // Every refusal above ends here and closes the handle; only a sound save has returned it.
  sqlite3_close(db);
  return nullptr;
}

// Words for a cell's storage class in messages; the default is left for SQLITE_INTEGER.
std::string typeName(int type) {
  switch (type) {
    case SQLITE_TEXT:
      return "text";
    case SQLITE_FLOAT:
      return "a decimal number";
    case SQLITE_BLOB:
      return "binary data";
    case SQLITE_NULL:
      return "nothing";
    default:
      return "a number";
  }
}

// Past this count readKeys throws, while readDays stops and keeps what it has.
constexpr int kMostRows = 100000;  // far above the keys and days of any save

// Gives "table", "view" or another schema type, or empty when nothing has that name, so a view
// posing as a table can be told apart.
std::string tableType(sqlite3* db, const char* name) {
  sqlite3_stmt* st = nullptr;
  std::string type;
  if (sqlite3_prepare_v2(db, "SELECT type FROM sqlite_schema WHERE name=?1", -1, &st, nullptr) == SQLITE_OK) {
    // SQLITE_STATIC avoids a copy; name outlives the statement, which is finalized below.
    sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
    if (sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      type = t ? reinterpret_cast<const char*>(t) : "";
    }
  }
  sqlite3_finalize(st);
  return type;
}

// The prefs rows as whole numbers by key; throws what names the first cell at fault.
std::map<std::string, std::int64_t> readKeys(sqlite3* db, const std::string& file, std::vector<std::string>& notes) {
  const std::string fault = "nothing was imported: " + file;
  const std::string type = tableType(db, "prefs");
  if (type != "table") {
    throw PrefError(fault + (type.empty() ? " has no prefs table" : " holds prefs as a " + type + ", not a table"),
                    PrefError::Cause::NotOurs);
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) {
    const std::string detail = sqlite3_errmsg(db);
    throw PrefError(fault + "'s prefs table has no key and value columns (" + detail + ")", PrefError::Cause::NotOurs);
  }
  std::map<std::string, std::int64_t> values;
  int rows = 0, rc = SQLITE_OK;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (++rows > kMostRows) break;
    // SQLite stores a type with each value, so a foreign table may hold mixed types in one column.
    // A key that is not text is skipped with a note, but a bad value under a text key stops the
    // import.
    if (sqlite3_column_type(st, 0) != SQLITE_TEXT) {
      notes.push_back("a key that is " + typeName(sqlite3_column_type(st, 0)) + " was left out");
      continue;
    }
    // The length is taken from the column, so a key with a zero byte inside is not cut short.
    const std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                          static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
    if (sqlite3_column_type(st, 1) != SQLITE_INTEGER) {
      const std::string shown = key.substr(0, 60);
      const std::string what = typeName(sqlite3_column_type(st, 1));
      // The statement must be finalized before the throw: the caller closes the handle, and
      // sqlite3_close refuses while a statement is open.
      sqlite3_finalize(st);
      throw PrefError(fault + ": key " + shown + " holds " + what + " where a whole number belongs",
                      PrefError::Cause::NotOurs);
    }
    // A foreign table need not have unique keys; for a repeated one the row read last wins.
    values[key] = sqlite3_column_int64(st, 1);
  }
  sqlite3_finalize(st);
  // Tested before rc, because leaving the loop at the limit leaves rc at SQLITE_ROW, which the
  // next test would report as damage.
  if (rows > kMostRows) {
    throw PrefError(fault + " holds more than " + std::to_string(kMostRows) + " keys, more than any save",
                    PrefError::Cause::NotOurs);
  }
  if (rc != SQLITE_DONE) throw PrefError(fault + " cannot be read: " + sqlite3_errmsg(db), PrefError::Cause::Damaged);
  return values;
}

std::int32_t clamp32(std::int64_t v) {
  // Pins to the nearest end instead of wrapping: 3000000000 becomes 2147483647.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The days' record, when the file has one; rows of anything but whole numbers are left out.
std::vector<HistoryRow> readDays(sqlite3* db, std::vector<std::string>& notes) {
  std::vector<HistoryRow> days;
  if (tableType(db, "history") != "table") return days;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT day, savings, mortgage FROM history ORDER BY day", -1, &st, nullptr) !=
      SQLITE_OK) {
    // The record is optional, so other columns cost only a note here, where the same fault in
    // prefs throws.
    notes.push_back("the days' record has other columns and was left out");
    return days;
  }
  int skipped = 0;
  while (sqlite3_step(st) == SQLITE_ROW && static_cast<int>(days.size()) < kMostRows) {
    bool whole = true;
    for (int c = 0; c < 3; ++c) whole = whole && sqlite3_column_type(st, c) == SQLITE_INTEGER;
    const std::int64_t day = sqlite3_column_int64(st, 0);
    // A negative or too large day drops the row, since clamping could land it on another day;
    // savings and mortgage are clamped instead.
    if (!whole || day < 0 || day > INT32_MAX) {
      ++skipped;
      continue;
    }
    days.push_back(
        {static_cast<std::int32_t>(day), clamp32(sqlite3_column_int64(st, 1)), clamp32(sqlite3_column_int64(st, 2))});
  }
  sqlite3_finalize(st);
  if (skipped > 0) notes.push_back(std::to_string(skipped) + " rows of the days' record were not whole days");
  return days;
}

}  // namespace

// Keeps the keys that shape names, each clamped to its range, and notes every key dropped or
// changed. Keys of shape that the file lacks are not filled in.
CleanSave cleanValues(const std::map<std::string, std::int64_t>& values, const SaveShape& shape) {
  std::map<std::string, const SavedKey*> known;
  // The map points into shape, so shape must stay unchanged while it is in use.
  for (const SavedKey& k : shape) known[k.key] = &k;
  CleanSave clean;
  for (const auto& [key, value] : values) {
    auto it = known.find(key);
    if (it == known.end()) {
      clean.notes.push_back("key " + key.substr(0, 60) + " is none of the game's and was left out");
      continue;
    }
    // With least 0 and most 10, a value of 25 is kept as 10 and noted; least must not exceed most.
    const std::int64_t kept = std::clamp<std::int64_t>(value, it->second->least, it->second->most);
    if (kept != value) {
      clean.notes.push_back("key " + key + " = " + std::to_string(value) + " is out of reach; it is read as " +
                            std::to_string(kept));
    }
    clean.values[key] = static_cast<std::int32_t>(kept);
  }
  return clean;
}

// Makes the same early checks as openSoundSave, but a foreign schema is only noted, because rows
// are read out and no table is copied. The file is opened read-only and immutable, so nothing is
// written beside it.
CleanSave readForeignSave(const std::string& file, const SaveShape& shape) {
  std::string why;
  sqlite3* db = nullptr;
  {
    std::error_code ec;
    if (const std::string unsafe = unsafeSaveFile(file); !unsafe.empty()) {
      throw PrefError("nothing was imported: " + file + " " + unsafe, PrefError::Cause::NotOurs);
    }
    if (!fs::is_regular_file(file, ec)) throw PrefError("nothing was imported: " + file + " is not a file");
    if (fs::file_size(file, ec) == 0) {
      throw PrefError("nothing was imported: " + file + " is empty", PrefError::Cause::NotOurs);
    }
    db = openDefended(file, true, true, why);
    if (!db) throw PrefError("nothing was imported: " + file + " cannot be opened: " + why);
  }
  try {
    if (scalarText(db, "PRAGMA application_id") != std::to_string(SqlitePrefStore::kApplicationId)) {
      throw PrefError("nothing was imported: save file " + file + " is not a save of this game",
                      PrefError::Cause::NotOurs);
    }
    if (const std::string check = scalarText(db, "PRAGMA quick_check"); check != "ok") {
      throw PrefError("nothing was imported: save file " + file + " is damaged (" + check + ")",
                      PrefError::Cause::Damaged);
    }
    std::vector<std::string> notes;
    std::map<std::string, std::int64_t> keys = readKeys(db, file, notes);
    std::vector<HistoryRow> days = readDays(db, notes);
    if (const std::string foreign = foreignSchema(db); !foreign.empty()) notes.push_back(foreign + ": left out");
    sqlite3_close(db);
    CleanSave clean = cleanValues(keys, shape);
    clean.history = std::move(days);
    // Notes from reading the file go ahead of those about single keys.
    clean.notes.insert(clean.notes.begin(), notes.begin(), notes.end());
    return clean;
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
}

namespace {

// The new save under a temporary name: the game's schema, the clean values, checked.
void writeNewSave(const CleanSave& clean, const std::string& file) {
  std::error_code ec;
  // The empty suffix removes the file itself, so that the CREATE statements meet an empty
  // database.
  for (const char* leftover : {"", "-journal", "-wal", "-shm"}) fs::remove(file + leftover, ec);
  sqlite3* db = nullptr;
  const int opened =
      sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  // Reads the error before closing the handle, removes the partial file and always throws, so code
  // after a call to it is not reached.
  auto fail = [&](const std::string& what) {
    const int rc = db ? sqlite3_extended_errcode(db) : SQLITE_CANTOPEN;
    const std::string detail = db ? sqlite3_errmsg(db) : "cannot be made";
    sqlite3_close(db);
    fs::remove(file, ec);
    fs::remove(file + "-journal", ec);
    const PrefError::Cause cause = causeOf(rc);
    throw PrefError("the new save " + file + " " + what + ": " + detail + causeText(cause), cause);
  };
  if (opened != SQLITE_OK) fail("cannot be made");
  // The page size must be set before the first table exists. BEGIN stays open until the COMMIT
  // below, so tables, id and rows are written as one transaction.
  const std::string setup = "PRAGMA page_size=1024; PRAGMA synchronous=FULL; BEGIN; PRAGMA application_id=" +
                            std::to_string(SqlitePrefStore::kApplicationId) + "; " + kCreatePrefs + "; " +
                            kCreateHistory + ";";
  if (sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail("cannot be made");
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* day = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO prefs(key, value) VALUES(?1, ?2)", -1, &put, nullptr);
  // A foreign record may repeat a day; REPLACE keeps the later row where a plain INSERT would fail
  // the whole import.
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO history(day, savings, mortgage) VALUES(?1, ?2, ?3)", -1, &day,
                     nullptr);
  bool ok = put && day;
  for (auto it = clean.values.begin(); ok && it != clean.values.end(); ++it) {
    sqlite3_bind_text(put, 1, it->first.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(put, 2, it->second);
    ok = sqlite3_step(put) == SQLITE_DONE;
    // A statement must be reset before it can be bound and run again.
    sqlite3_reset(put);
  }
  for (std::size_t i = 0; ok && i < clean.history.size(); ++i) {
    sqlite3_bind_int64(day, 1, clean.history[i].day);
    sqlite3_bind_int64(day, 2, clean.history[i].savings);
    sqlite3_bind_int64(day, 3, clean.history[i].mortgage);
    ok = sqlite3_step(day) == SQLITE_DONE;
    sqlite3_reset(day);
  }
  // Both are finalized before any call to fail, whose close would otherwise be refused.
  sqlite3_finalize(put);
  sqlite3_finalize(day);
  if (!ok || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) fail("cannot be written");
  const std::string rows = scalarText(db, "SELECT count(*) FROM prefs");
  // Keys in the map are unique, so the row count must equal its size.
  if (scalarText(db, "PRAGMA integrity_check") != "ok" || !foreignSchema(db).empty() ||
      rows != std::to_string(clean.values.size())) {
    fail("did not read back as written");
  }
  sqlite3_close(db);
}

}  // namespace

void writeCleanSave(const CleanSave& clean, const std::string& save) {
  std::error_code ec;
  fs::create_directories(fs::path(save).parent_path(), ec);
  const std::string incoming = save + ".import";
  // The new save is complete and checked before the present one is touched; a throw here leaves
  // that one as it was.
  writeNewSave(clean, incoming);
  // The save it replaces is kept with its journal, under a name SQLite pairs them by.
  const std::string kept = save + ".replaced";
  // A journal from an earlier replacement would be paired with the save about to be moved to this
  // name.
  fs::remove(kept + "-wal", ec);
  fs::remove(kept + "-shm", ec);
  // Without a save yet there is nothing to move aside. symlink_status also finds a link whose
  // target is gone.
  if (fs::symlink_status(save, ec).type() != fs::file_type::not_found) {
    fs::rename(save, kept, ec);
    if (ec) {
      fs::remove(incoming, ec);
      throw PrefError("the save " + save + " cannot be moved aside: " + ec.message(), PrefError::Cause::ReadOnly);
    }
    // A failure is ignored here: a save that was closed in order often has no -wal file.
    fs::rename(save + "-wal", kept + "-wal", ec);
  }
  // A -wal file left here would be paired with the new save.
  fs::remove(save + "-wal", ec);
  fs::remove(save + "-shm", ec);
  fs::rename(incoming, save, ec);
  if (ec) throw PrefError("the save " + save + " cannot be replaced: " + ec.message(), PrefError::Cause::ReadOnly);
}

// The source is read and closed before anything is written, so a refused file leaves the save
// untouched. The result carries the notes for the caller.
CleanSave importSave(const std::string& src, const std::string& save, const SaveShape& shape) {
  CleanSave clean = readForeignSave(src, shape);
  writeCleanSave(clean, save);
  return clean;
}

// --- the rolling backups and the export

std::string backupFile(const std::string& save, int n) {
  // For the save "a.db" and n = 2 this is "a.db.2".
  return save + "." + std::to_string(n);
}

// Tries the numbers upward from 1 and gives the first file that passes openSoundSave, or empty
// when none does.
std::string latestGoodBackup(const std::string& save) {
  for (int n = 1; n <= kBackups; ++n) {
    std::string why;
    const std::string file = backupFile(save, n);
    if (sqlite3* db = openSoundSave(file, why, true)) {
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
  // latestGoodBackup has closed its handle, so the file is opened and checked afresh, and can
  // still be refused.
  sqlite3* db = openSoundSave(backup, why, true);
  if (!db) throw PrefError(why);
  const std::string restored = save + ".restored";
  try {
    // The backup is copied, not moved, so it remains for another restore.
    writeCopy(db, restored, "the restored save");
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  sqlite3_close(db);
  std::error_code ec;
  // The old save is set aside under another name; a missing one is no obstacle, so the error is
  // not looked at.
  fs::rename(save, save + ".damaged", ec);
  // The old journal belongs to the save just moved and must not be paired with the restored one.
  for (const char* leftover : {"-wal", "-shm"}) fs::remove(save + leftover, ec);
  fs::rename(restored, save, ec);
  if (ec) throw PrefError("the save " + save + " cannot be replaced: " + ec.message());
}

// Copies the live save to dest after the full soundness check, merging journal and main file into
// one file. The save itself is opened read-only.
void exportSave(const std::string& save, const std::string& dest) {
  std::string why;
  // The live save's journal holds its last steps: it is read, not skipped.
  sqlite3* db = openSoundSave(save, why, false);
  if (!db) throw PrefError("nothing was exported: " + why);
  try {
    writeCopy(db, dest, "the exported save");
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  sqlite3_close(db);
}

}  // namespace dl
