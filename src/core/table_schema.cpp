// The declared cells of every table, and the check run on each file as it loads.
#include "core/table_schema.hpp"

#include "core/general.hpp"

namespace dl {

namespace {

constexpr CellKind I = CellKind::Int;
constexpr CellKind D = CellKind::Decimal;

// Sizes and parsed cells per table; the README in the data folder tells what each cell means.
const std::vector<TableSchema> kTables = {
    {"catch_data.csv",
     5,
     15,
     {{1, 2, 2, I}, {2, 2, 2, I}, {3, 2, 2, I}, {1, 4, 14, I}, {2, 4, 14, I}, {3, 4, 14, I}, {4, 5, 11, I}}},
    {"live_data.csv",
     4,
     10,
     {{1, 1, 3, I},
      {1, 5, 5, D},
      {1, 6, 8, I},
      {1, 9, 9, D},
      {2, 1, 3, I},
      {2, 5, 5, D},
      {2, 6, 8, I},
      {2, 9, 9, D},
      {3, 1, 3, I},
      {3, 5, 5, D},
      {3, 6, 8, I},
      {3, 9, 9, D}}},
    {"video_data.csv", 4, 18, {{1, 1, 17, I}, {2, 1, 17, I}, {3, 1, 17, I}}},
    {"job_data.csv", 4, 15, {{1, 0, 6, I}, {2, 0, 6, I}, {3, 0, 6, I}, {1, 8, 14, I}, {2, 8, 14, I}, {3, 8, 14, I}}},
    {"offer_data.csv", 4, 3, {{1, 0, 1, I}, {2, 0, 1, I}, {3, 0, 2, I}}},
    {"fish_data.csv",
     5,
     15,
     {{1, 2, 2, I}, {2, 2, 2, I}, {3, 2, 2, I}, {1, 4, 14, I}, {2, 4, 14, I}, {3, 4, 14, I}, {4, 5, 11, I}}},
    {"all_data.csv", 2, 50, {{1, 0, 10, I}, {1, 12, 18, I}, {1, 20, 38, I}, {1, 39, 49, D}}},
    {"rubbish_data.csv",
     6,
     7,
     {{1, 0, 6, I}, {2, 0, 4, I}, {3, 0, 4, I}, {2, 6, 6, I}, {3, 6, 6, I}, {4, 0, 4, I}, {5, 5, 5, I}}},
    {"stock_data.csv", 4, 7, {{1, 0, 6, I}, {2, 0, 6, I}, {3, 0, 6, I}}},
    {"cook_data.csv", 4, 2, {{2, 0, 1, I}, {3, 0, 1, I}}},
    {"shop_data.csv", 4, 4, {{1, 0, -1, I}, {3, 0, -1, I}}},
    {"power_data.csv", 5, 1, {{1, 0, -1, I, 1}, {2, 0, -1, I}, {3, 0, -1, I}, {4, 0, -1, I}}},
    {"dig_data.csv", 3, 9, {{1, 0, 3, I}, {1, 5, 8, I}, {2, 5, 7, I}}},
    {"lottery_data.csv", 7, 5, {{1, 0, 4, I}, {2, 0, 4, I}, {3, 0, 4, I}, {4, 0, 2, I}, {5, 0, 2, I}, {6, 0, 2, I}}},
    {"slot_data.csv", 7, 6, {{1, 0, 5, I}, {2, 0, 5, I}, {3, 0, 5, I}, {4, 0, 2, I}, {5, 0, 2, I}, {6, 0, 2, I}}},
    {"task_data.csv", 3, 14, {{0, 0, 13, I}, {2, 0, 13, I}}},
};

const TableSchema kTalk = {"talk_data", 6, 1, {{2, 0, -1, I}}};

std::string quoted(const std::string& s) {
  return "\"" + s + "\"";
}

std::string at(const TableSchema& s, int line, int column) {
  return s.file + ", line " + std::to_string(line + 1) + ", column " + std::to_string(column + 1) + ": ";
}

std::optional<std::string> checkShape(const DataTable& t, const TableSchema& s) {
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
  if (s.file == "all_data.csv") return checkGeneral(t, s);
  if (s.file == "power_data.csv") {
    const int last = t.rowCount() - 1;
    if (t.cellInt(4, last) != 0) {
      return at(s, last + 2, 4) + "the last power level must offer no more videos (0), found " +
             quoted(t.cell(4, last));
    }
  }
  return std::nullopt;
}

}  // namespace

const std::vector<TableSchema>& tableSchemas() {
  return kTables;
}
const TableSchema& talkSchema() {
  return kTalk;
}

std::optional<std::string> checkTable(const DataTable& t, const TableSchema& s) {
  if (auto e = checkShape(t, s)) return e;
  for (const CellRule& rule : s.cells) {
    int last = rule.lastRow < 0 ? t.rowCount() - 1 : rule.lastRow;
    for (int r = rule.firstRow; r <= last; ++r) {
      const std::string& cell = t.cell(rule.column, r);
      bool ok = rule.kind == CellKind::Int ? parseInt(cell).has_value() : parseDecimal(cell).has_value();
      if (!ok) {
        return at(s, r + 2, rule.column) + "expected " +
               (rule.kind == CellKind::Int ? "a whole number" : "a decimal number") + ", found " + quoted(cell);
      }
      if (rule.kind == CellKind::Int && *parseInt(cell) < rule.min) {
        return at(s, r + 2, rule.column) + "expected a whole number of at least " + std::to_string(rule.min) +
               ", found " + quoted(cell);
      }
    }
  }
  return checkSpecial(t, s);
}

}  // namespace dl
