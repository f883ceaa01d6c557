// What each data table must hold for the rules that read it: sizes and the cells they parse.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/data_table.hpp"

namespace dl {

enum class CellKind { Int, Decimal };

struct CellRule {
  int column;
  int firstRow;
  int lastRow;  // -1: to the last data row
  CellKind kind;
  // The smallest value a rule can live with: a price, power cost, count or wage below 0 would
  // turn money, power or goods the wrong way. With above, the value must be greater (a divisor).
  double min = -HUGE_VAL;
  bool above = false;
};

struct TableSchema {
  std::string file;  // "catch_data.csv"
  int minColumns;
  int minRows;
  std::vector<CellRule> cells;
};

// The sixteen tables in load order.
const std::vector<TableSchema>& tableSchemas();
// Dialogue files ("talk_data" + kind + ".csv").
const TableSchema& talkSchema();

// The first fault of a parsed table, as one message naming file, line, column and what was
// expected and found; nothing when the table is sound.
std::optional<std::string> checkTable(const DataTable& table, const TableSchema& schema);

// A data file's text before it is parsed: the first cell holding a NUL byte or bytes that are
// no UTF-8 text, named by file, line and column; nothing when every cell is text.
std::optional<std::string> checkText(const std::string& text, const std::string& file);

// A dialogue file: its declared cells, then every choice has a line before it and two rows
// of the file to go to.
std::optional<std::string> checkTalk(const DataTable& table, const std::string& file);

}  // namespace dl
