// One portable file for a game, the same on the page and in the window: every key of the save
// and the days' record as lines of text, under a header and over a checksum; and the same file
// as a text code a player can paste into a chat message.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/prefs.hpp"

namespace dl {

// A file or code that is not a sound save of this game; what() says why, in Chinese for the player.
class SaveFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PortableSave {
  std::map<std::string, std::int32_t> values;
  std::vector<HistoryRow> history;  // by day
  // What the player is shown before a replace: the day and the savings the file holds.
  std::int32_t day() const;
  std::int32_t savings() const;
};

// The file: "dalang-save 1", then "key=value" lines, "#day savings mortgage" rows, and "sum" with
// the checksum of everything above it.
std::string writeSaveFile(const PortableSave& save);
// Reads a file or a code (either is accepted); throws SaveFileError unless it is whole and ours.
PortableSave readSaveFile(const std::string& text);
// The file as one line: "DALANG1-" and the file in base64url.
std::string saveCode(const std::string& file);
// Whether the bytes are the window's SQLite save (an older export), which only the window reads.
bool isSqliteSave(const std::string& bytes);

}  // namespace dl
