// What each data table must hold for the rules that read it: sizes and the cells they parse.
#pragma once

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/data_table.hpp"

namespace dl {

// The tables, in the order the loading reads their files; the dialogue table comes last, filled
// from a dialogue file when a conversation opens.
enum class Table {
  catch_data,
  live_data,
  video_data,
  job_data,
  offer_data,
  fish_data,
  all_data,
  rubbish_data,
  stock_data,
  cook_data,
  shop_data,
  power_data,
  dig_data,
  lottery_data,
  slot_data,
  task_data,
  talk_data,
};
// The tables read at start, one file each, and all of them with the dialogue table.
inline constexpr int kLoadedTables = static_cast<int>(Table::talk_data);
inline constexpr std::size_t kTableCount = static_cast<std::size_t>(kLoadedTables) + 1;

// The columns the rules read, by what they hold.
// power_data: one row per power level.
enum class PowerColumn { max_power = 1, videos_to_next = 2, power_added = 3, offer_chance = 4 };
// task_data: one row per task, from the first to the final reckoning's.
enum class TaskColumn { kind = 0, text = 1, amount = 2 };
inline constexpr int kFinalTaskRow = 13;  // its amount is the savings the final reckoning asks
inline constexpr int kTaskRows = kFinalTaskRow + 1;
// A dialogue file: one row per line of the conversation.
enum class TalkColumn { speaker = 0, line = 1, side = 2, box = 3, portrait = 4, targets = 5 };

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
  Table table;
  std::string file;  // "catch_data.csv"
  int minColumns;
  int minRows;
  std::vector<CellRule> cells;
};

// The tables read at start, in load order: one for each Table before talk_data.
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
