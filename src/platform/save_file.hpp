// Opening a file as a save with SQLite's defences, whoever made the file, and writing whole
// copies of a save without journal state.
#pragma once

#include <cstdint>
#include <string>

#include "platform/prefs.hpp"

struct sqlite3;

namespace dl {

// Far above what a save of this game grows to (a few KB and a row a day): a larger file is
// refused before SQLite reads a page of it.
inline constexpr std::uintmax_t kMaxSaveBytes = 8u << 20;

// The game's own tables as SQLite keeps their definitions.
extern const char* const kCreatePrefs;
extern const char* const kCreateHistory;

// Why file cannot be a save: a link, a folder or other non-file, a file larger than any save;
// "" when it may be opened (also when it does not exist).
std::string unsafeSaveFile(const std::string& file);

// Opens with the defensive configuration: no link followed, trusted_schema off, no trigger or
// view run, no extension loaded. readOnly with immutable reads the file as it stands (a -wal
// beside it is not read, nothing is written beside it). Null, with why, when it cannot.
sqlite3* openDefended(const std::string& file, bool readOnly, bool immutable, std::string& why, int* code = nullptr);

// The first column of the first row of sql as text; "?" when there is none.
std::string scalarText(sqlite3* db, const char* sql);

// What the file holds besides the game's tables exactly as the game makes them (another
// table, a view, a trigger, an index, other columns); "" when nothing.
std::string foreignSchema(sqlite3* db);

// A whole copy of from at dest: written under a temporary name by VACUUM INTO (no journal
// state in it), synced once, then renamed into place. Throws PrefError naming what failed.
void writeCopy(sqlite3* from, const std::string& dest, const std::string& what);

// What a failure's cause adds to its message for the player's log: " (the disk is full)", …
std::string causeText(PrefError::Cause cause);

// Syncs an open database's main file once, through SQLite's file layer.
bool syncMainFile(sqlite3* db);

}  // namespace dl
