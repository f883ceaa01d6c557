// The declared cells of every table, and the check run on each file as it loads.
#include "core/table_schema.hpp"

#include <cstdint>
#include <stdexcept>

#include "core/general.hpp"

namespace dl {

namespace {

constexpr CellKind I = CellKind::Int;
constexpr CellKind D = CellKind::Decimal;

// Sizes and parsed cells per table; the README in the data folder tells what each cell means.
// Cells that count something a rule pays, takes or hands over (prices, power costs, wages,
// amounts, counts, weights) have a least value of 0; chances and signed results have none.
// Cells of column c from row a to row b (-1: the last row), each rule with the same least.
std::vector<CellRule> columns(std::initializer_list<int> cs, int a, int b, CellKind k, double min = -HUGE_VAL) {
  std::vector<CellRule> out;
  for (int c : cs) out.push_back({c, a, b, k, min});
  return out;
}

template <class Column>
constexpr int col(Column c) {
  return static_cast<int>(c);
}

std::vector<CellRule> join(std::initializer_list<std::vector<CellRule>> parts) {
  std::vector<CellRule> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Fishing and insects: tool price, power, weights, fewest and most caught; second-hand prices.
std::vector<CellRule> placeTable() {
  return join({columns({1, 2, 3}, 2, 2, I, 0), columns({1, 2, 3}, 4, 12, I, 0), columns({1, 2, 3}, 13, 14, I, 0),
               columns({4}, 5, 11, I, 0)});
}

// Lottery and slot: prize, weight, cap (signed) of each outcome; draws, price, power of each option.
std::vector<CellRule> gambleTable(int outcomesLast) {
  return join(
      {columns({1, 2}, 0, outcomesLast, I, 0), columns({3}, 0, outcomesLast, I), columns({4, 5, 6}, 0, 2, I, 0)});
}

const std::vector<TableSchema> kTables = {
    {Table::catch_data, "catch_data.csv", 5, 15, placeTable()},
    {Table::live_data, "live_data.csv", 4, 10,
     join({columns({1, 2, 3}, 1, 3, I, 0),
           columns({1, 2, 3}, 5, 5, D, 0),
           columns({1, 2, 3}, 6, 6, I),
           columns({1, 2, 3}, 7, 8, I, 0),
           {{1, 9, 9, D, 0, true}, {2, 9, 9, D, 0, true}, {3, 9, 9, D, 0, true}}})},
    {Table::video_data, "video_data.csv", 4, 18,
     join({columns({1, 2, 3}, 1, 3, I, 0), columns({1, 2, 3}, 4, 4, I), columns({1, 2, 3}, 5, 10, I, 0),
           columns({1, 2, 3}, 11, 11, I), columns({1, 2, 3}, 12, 15, I, 0), columns({1, 2, 3}, 16, 17, I)})},
    {Table::job_data, "job_data.csv", 4, 15,
     join({columns({1, 2, 3}, 0, 5, I, 0), columns({1, 2, 3}, 6, 6, I), columns({1, 2, 3}, 8, 13, I, 0),
           columns({1, 2, 3}, 14, 14, I)})},
    {Table::offer_data, "offer_data.csv", 4, 3, join({columns({1, 2}, 0, 1, I, 0), columns({3}, 0, 2, I)})},
    {Table::fish_data, "fish_data.csv", 5, 15, placeTable()},
    {Table::all_data, "all_data.csv", 2, 50,
     join({columns({1}, 0, 4, I, 0), columns({1}, 5, 7, I), columns({1}, 8, 8, I, 0), columns({1}, 9, 10, I),
           columns({1}, 11, 13, I, 0), columns({1}, 14, 15, I), columns({1}, 16, 16, I), columns({1}, 17, 18, I),
           columns({1}, 20, 33, I, 0), columns({1}, 34, 38, I), columns({1}, 39, 49, D)})},
    {Table::rubbish_data, "rubbish_data.csv", 6, 7,
     join({columns({1}, 0, 6, I, 0), columns({2, 3, 4}, 0, 4, I, 0), columns({2, 3}, 6, 6, I, 0),
           columns({5}, 5, 5, I, 0)})},
    {Table::stock_data, "stock_data.csv", 4, 7, join({columns({1, 2, 3}, 0, 1, I, 0), columns({1, 2, 3}, 2, 6, I)})},
    {Table::cook_data, "cook_data.csv", 4, 2, columns({2, 3}, 0, 1, I, 0)},
    {Table::shop_data, "shop_data.csv", 4, 4, join({columns({1}, 0, -1, I, 0), columns({3}, 0, -1, I)})},
    {Table::power_data, "power_data.csv", 5, 1,
     join({columns({col(PowerColumn::max_power)}, 0, -1, I, 1),
           columns({col(PowerColumn::videos_to_next), col(PowerColumn::power_added)}, 0, -1, I, 0),
           columns({col(PowerColumn::offer_chance)}, 0, -1, I)})},
    {Table::dig_data, "dig_data.csv", 3, 9,
     join({columns({1}, 0, 3, I, 0), columns({1}, 5, 8, I), columns({2}, 5, 7, I, 0)})},
    {Table::lottery_data, "lottery_data.csv", 7, 5, gambleTable(4)},
    {Table::slot_data, "slot_data.csv", 7, 6, gambleTable(5)},
    {Table::task_data, "task_data.csv", 3, kTaskRows,
     join({columns({col(TaskColumn::kind)}, 0, kFinalTaskRow, I),
           columns({col(TaskColumn::amount)}, 0, kFinalTaskRow, I, 0)})},
};

const TableSchema kTalk = {Table::talk_data, "talk_data", 6, 1, {{static_cast<int>(TalkColumn::side), 0, -1, I}}};

std::string quoted(const std::string& s) {
  return "\"" + s + "\"";
}

std::string number(double v) {
  std::string n = std::to_string(v);
  n.erase(n.find_last_not_of('0') + 1);
  if (n.back() == '.') n.pop_back();
  return n;
}

std::string at(const TableSchema& s, int line, int column) {
  return s.file + ", line " + std::to_string(line + 1) + ", column " + std::to_string(column + 1) + ": ";
}

std::optional<std::string> checkShape(const DataTable& t, const TableSchema& s) {
  // Some editors put a byte-order mark before UTF-8 text; it would sit unseen in the first cell.
  if (t.startsWithByteOrderMark()) {
    return s.file + ", line 1: the file starts with a byte-order mark; expected UTF-8 text without one";
  }
  if (t.lineFeedsOnly()) return s.file + ", line 1: the lines end with a line feed alone; expected \\r\\n line ends";
  if (t.columnCount() < s.minColumns) {
    return s.file + ", line 1: expected at least " + std::to_string(s.minColumns) + " columns in the header, found " +
           std::to_string(t.columnCount());
  }
  if (t.rowCount() > 0 && t.shortestRow() < t.columnCount()) {
    return s.file + ", line " + std::to_string(t.shortestRowLine() + 1) + ": expected " +
           std::to_string(t.columnCount()) + " cells as in the header, found " + std::to_string(t.shortestRow()) +
           (t.shortestRowLine() == t.lineCount() - 1 && t.shortestRow() == 1 ? " (a line break after the last row?)"
                                                                             : "");
  }
  if (t.rowCount() < s.minRows) {
    return s.file + ": expected at least " + std::to_string(s.minRows) + " data rows, found " +
           std::to_string(t.rowCount());
  }
  return std::nullopt;
}

// The general numbers that go in pairs or bounds: a lowest above its highest, more items in a
// chase row than lanes, a loan that never falls due, rows that come every step.
std::optional<std::string> checkGeneral(const DataTable& t, const TableSchema& s) {
  using namespace gen;
  const std::pair<int, int> ranges[] = {
      {employ_night_least, employ_night_most}, {station_gain_least, station_gain_most},
      {station_loss_least, station_loss_most}, {car_income_least, car_income_most},
      {truck_income_least, truck_income_most}, {chase_row_least, chase_row_most}};
  for (auto [low, high] : ranges) {
    if (t.cellInt(1, low) > t.cellInt(1, high)) {
      return at(s, low + 2, 1) + "the lowest (row " + std::to_string(low) + ") is above the highest (row " +
             std::to_string(high) + "): " + quoted(t.cell(1, low)) + " > " + quoted(t.cell(1, high));
    }
  }
  struct Bound {
    int row;
    double min, max;
    const char* what;
  };
  const Bound bounds[] = {{station_gain_chance, 0, 100, "a chance from 0 to 100"},
                          {loan_term, 1, 1e9, "a loan term of at least 1 night"},
                          {chase_row_least, 0, 5, "from 0 to 5 items (a row has five lanes)"},
                          {chase_row_most, 0, 5, "from 0 to 5 items (a row has five lanes)"},
                          {chase_row_distance, 1, 1e9, "a row distance of at least 1"}};
  for (const Bound& b : bounds) {
    const double v = t.cellDouble(1, b.row);
    if (v < b.min || v > b.max)
      return at(s, b.row + 2, 1) + "expected " + b.what + ", found " + quoted(t.cell(1, b.row));
  }
  return std::nullopt;
}

// A power level whose offer still runs would lead past the last row, to a maximum of 0.
std::optional<std::string> checkSpecial(const DataTable& t, const TableSchema& s) {
  if (s.table == Table::all_data) return checkGeneral(t, s);
  if (s.table == Table::power_data) {
    const int last = t.rowCount() - 1;
    if (t.cellInt(PowerColumn::offer_chance, last) != 0) {
      return at(s, last + 2, col(PowerColumn::offer_chance)) +
             "the last power level must offer no more videos (0), found " +
             quoted(t.cell(PowerColumn::offer_chance, last));
    }
  }
  return std::nullopt;
}

// Beyond the declared cells: a choice row needs a line before it and two rows to go to.
std::optional<std::string> checkChoices(const DataTable& t, const std::string& file) {
  for (int r = 0; r < t.rowCount(); ++r) {
    if (t.cell(TalkColumn::speaker, r) != "选项") continue;
    const std::string at = file + ", line " + std::to_string(r + 3) + ": ";
    if (r == 0) return at + "a choice cannot be the first line";
    const std::string& labels = t.cell(TalkColumn::line, r);
    if (splitOn(labels, "|").size() != 2) return at + "expected two choices joined by \"|\", found \"" + labels + "\"";
    const std::string& to = t.cell(TalkColumn::targets, r);
    std::vector<std::string> targets = splitOn(to, "|");
    if (targets.size() != 2) return at + "expected two target lines joined by \"|\", found \"" + to + "\"";
    for (const std::string& target : targets) {
      auto row = parseInt(target);
      if (!row || *row < 0 || *row >= t.rowCount()) {
        return at + "column 6: expected a line number from 0 to " + std::to_string(t.rowCount() - 1) + ", found \"" +
               target + "\"";
      }
    }
  }
  return std::nullopt;
}

}  // namespace

// The list must name every table read at start once, in the order of Table.
const std::vector<TableSchema>& tableSchemas() {
  static const bool inOrder = [] {
    if (kTables.size() != static_cast<std::size_t>(kLoadedTables)) return false;
    for (std::size_t i = 0; i < kTables.size(); ++i) {
      if (kTables[i].table != static_cast<Table>(i)) return false;
    }
    return true;
  }();
  if (!inOrder) throw std::logic_error("the table schemas are not one per table in load order");
  return kTables;
}
const TableSchema& talkSchema() {
  return kTalk;
}

namespace {

// The length of the UTF-8 sequence at s[i], or 0 when it is none (cut, overlong, a surrogate,
// past U+10FFFF).
std::size_t utf8Length(const std::string& s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  if (b < 0x80) return 1;
  std::size_t n = 0;
  std::uint32_t cp = 0;
  if ((b & 0xE0) == 0xC0) {
    n = 2;
    cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3;
    cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4;
    cp = b & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  static const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::optional<std::string> checkText(const std::string& text, const std::string& file) {
  int line = 1, column = 1;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto at = [&] {
      return file + ", line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
    };
    if (c == '\n') {
      ++line;
      column = 1;
      ++i;
      continue;
    }
    if (c == ',') ++column;
    if (c == '\0') return at() + "the cell holds a NUL byte; expected text";
    const std::size_t n = utf8Length(text, i);
    if (n == 0) {
      static const char* hex = "0123456789ABCDEF";
      const unsigned char b = static_cast<unsigned char>(c);
      return at() + "the cell holds the byte 0x" + hex[b >> 4] + hex[b & 15] + ", which is no UTF-8 text";
    }
    i += n;
  }
  return std::nullopt;
}

std::optional<std::string> checkTable(const DataTable& t, const TableSchema& s) {
  if (auto e = checkShape(t, s)) return e;
  for (const CellRule& rule : s.cells) {
    int last = rule.lastRow < 0 ? t.rowCount() - 1 : rule.lastRow;
    for (int r = rule.firstRow; r <= last; ++r) {
      const std::string& cell = t.cell(rule.column, r);
      const std::optional<double> value =
          rule.kind == CellKind::Int ? std::optional<double>(parseInt(cell)) : parseDecimal(cell);
      const char* kind = rule.kind == CellKind::Int ? "a whole number" : "a decimal number";
      if (!value) return at(s, r + 2, rule.column) + "expected " + kind + ", found " + quoted(cell);
      if (rule.above ? !(*value > rule.min) : *value < rule.min) {
        return at(s, r + 2, rule.column) + "expected " + kind + (rule.above ? " above " : " of at least ") +
               number(rule.min) + ", found " + quoted(cell);
      }
    }
  }
  return checkSpecial(t, s);
}

std::optional<std::string> checkTalk(const DataTable& t, const std::string& file) {
  TableSchema schema = kTalk;
  schema.file = file;
  if (auto e = checkTable(t, schema)) return e;
  return checkChoices(t, file);
}

}  // namespace dl
