// Table cells changed for one batch, so a designer can try a value without editing data/.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace dl::sim {

// FILE:COLUMN:ROW=VALUE, rows and columns counted as the tables count them: row 0 is the first
// line after the two heading lines, column 0 the first cell of a line.
struct CellOverride {
  std::string file;
  int column = 0;
  int row = 0;
  std::string value;
  std::string text;  // as written, for the report
};

// Throws std::invalid_argument naming the text and what was expected.
CellOverride parseOverride(const std::string& text);

// The table's text with the cell replaced; throws naming the file, the row or the column at fault.
std::string overrideCell(const std::string& table, const CellOverride& o);

// A folder that reads as dataDir with the overrides applied: every entry is a link into dataDir
// except the changed tables, which are written out. Removed with the object.
class OverriddenData {
 public:
  OverriddenData(const std::string& dataDir, const std::vector<CellOverride>& overrides);
  ~OverriddenData();
  OverriddenData(const OverriddenData&) = delete;
  OverriddenData& operator=(const OverriddenData&) = delete;
  std::string path() const { return dir_.string(); }

 private:
  std::filesystem::path dir_;
};

}  // namespace dl::sim
