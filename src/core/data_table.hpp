// A comma-separated table of text cells, column by column, and the checks its readers declare.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace dl {

class DataTable {
 public:
  // Replaces the contents with the parse of one file's text (lines end with "\r\n").
  void parse(const std::string& text);
  void clear() {
    columns_.clear();
    numbers_.clear();
  }

  int columnCount() const { return static_cast<int>(columns_.size()); }
  int rowCount() const { return columns_.empty() ? 0 : static_cast<int>(columns_[0].size()); }
  bool has(int c, int r) const;
  const std::string& cell(int c, int r) const;  // empty text outside the table
  // A cell read as a number; 0 outside the table or when it is not one (the loader has
  // already refused such tables).
  std::int32_t cellInt(int c, int r) const;
  double cellDouble(int c, int r) const;
  // The same by a column's name (PowerColumn::max_power).
  template <class Column>
  requires std::is_enum_v<Column>
  const std::string& cell(Column c, int r) const { return cell(static_cast<int>(c), r); }
  template <class Column>
  requires std::is_enum_v<Column> std::int32_t cellInt(Column c, int r)
  const { return cellInt(static_cast<int>(c), r); }
  template <class Column>
  requires std::is_enum_v<Column>
  double cellDouble(Column c, int r) const { return cellDouble(static_cast<int>(c), r); }

  // Lines of the last parse, and the fewest cells any data row had, for the checks.
  int lineCount() const { return lines_; }
  int shortestRow() const { return shortestRow_; }
  int shortestRowLine() const { return shortestRowLine_; }
  bool lineFeedsOnly() const { return lineFeedsOnly_; }  // one line that holds "\n"s
  bool startsWithByteOrderMark() const { return bom_; }

 private:
  std::vector<std::vector<std::string>> columns_;
  // Each cell read as a number once, at the parse: what cellInt answers.
  std::vector<std::vector<std::int32_t>> numbers_;
  int lines_ = 0;
  int shortestRow_ = 0;
  int shortestRowLine_ = -1;
  bool lineFeedsOnly_ = false;
  bool bom_ = false;
};

// "-12", " 5 " (spaces around are allowed); anything else, or beyond 32 bits, is no integer.
std::optional<std::int32_t> parseInt(const std::string& cell);
// "0.5", "-3", "2.", ".25" with a point; read the same in any locale.
std::optional<double> parseDecimal(const std::string& cell);

std::vector<std::string> splitOn(const std::string& text, const std::string& sep);

}  // namespace dl
