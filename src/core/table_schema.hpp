// What each data table must hold for the rules that read it: sizes and the cells they parse.
#pragma once

#include <climits>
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
  int min = INT_MIN;  // the smallest value a rule can live with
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

}  // namespace dl
