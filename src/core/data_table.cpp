// Table parse: "\r\n" ends a line, "," ends a cell, nothing is trimmed or unquoted.
#include "core/data_table.hpp"

#include <cmath>
#include <limits>
#include <string_view>

namespace dl {

// Turns a text into columns of strings, with matching columns of integers worked out in the same
// pass. DataTable::parse cuts the text into lines and the lines into cells with splitOn, which
// keeps empty pieces and so returns at least one. Readers then ask by column first and row second;
// a place outside the table gives empty text or 0. cellInt answers from the stored integers, while
// cellDouble parses the cell's text at each call.
std::vector<std::string> splitOn(const std::string& text, const std::string& sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t at = text.find(sep, start);
    if (at == std::string::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, at - start));
    start = at + sep.size();
  }
}

void DataTable::parse(const std::string& text) {
  std::vector<std::string> lines = splitOn(text, "\r\n");
  lines_ = static_cast<int>(lines.size());
  // Bare "\n" endings never match the separator, so such a file arrives as one long line; the flag
  // tells it from a real single line.
  lineFeedsOnly_ = lines.size() == 1 && text.find('\n') != std::string::npos;
  bom_ = text.rfind("\xEF\xBB\xBF", 0) == 0;
  // The first line alone fixes the column count. Even an empty text has a lines[0], which gives
  // one column and no rows.
  std::size_t columns = splitOn(lines[0], ",").size();
  columns_.assign(columns, {});
  shortestRow_ = std::numeric_limits<int>::max();
  shortestRowLine_ = -1;
  // Data starts at the third line, so row 0 is line index 2. A closing "\r\n" leaves an empty last
  // line, which counts as a row with one empty cell.
  for (std::size_t l = 2; l < lines.size(); ++l) {
    std::vector<std::string> cells = splitOn(lines[l], ",");
    if (static_cast<int>(cells.size()) < shortestRow_) {
      shortestRow_ = static_cast<int>(cells.size());
      shortestRowLine_ = static_cast<int>(l);
    }
    for (std::size_t c = 0; c < columns; ++c) {
      // Short rows are padded and surplus cells dropped, so the columns stay equally long;
      // rowCount relies on that by measuring just the first.
      columns_[c].push_back(c < cells.size() ? cells[c] : std::string());
    }
  }
  // With no data rows the column count stands in, so a table of headings does not look short.
  if (shortestRowLine_ < 0) shortestRow_ = static_cast<int>(columns);
  numbers_.assign(columns, {});
  for (std::size_t c = 0; c < columns; ++c) {
    numbers_[c].reserve(columns_[c].size());
    for (const std::string& cell : columns_[c]) numbers_[c].push_back(parseInt(cell).value_or(0));
  }
}

bool DataTable::has(int c, int r) const {
  return c >= 0 && r >= 0 && c < columnCount() && r < static_cast<int>(columns_[static_cast<std::size_t>(c)].size());
}

const std::string& DataTable::cell(int c, int r) const {
  static const std::string empty;
  if (!has(c, r)) return empty;
  return columns_[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
}

std::int32_t DataTable::cellInt(int c, int r) const {
  if (!has(c, r)) return 0;
  return numbers_[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
}

double DataTable::cellDouble(int c, int r) const {
  return parseDecimal(cell(c, r)).value_or(0.0);
}

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && isSpace(s[b])) ++b;
  while (e > b && isSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace

std::optional<std::int32_t> parseInt(const std::string& cell) {
  const std::string_view s = trimmed(cell);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return std::nullopt;
  std::int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + (s[i] - '0');
    // Allows one past the maximum, so the digits of -2147483648 get through until the sign is
    // applied; the check below refuses 2147483648 without a minus. Stopping here also keeps a long
    // run of digits from overflowing v.
    if (v > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(v);
}

std::optional<double> parseDecimal(const std::string& cell) {
  const std::string_view s = trimmed(cell);
  std::size_t i = 0;
  double sign = 1;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) sign = s[i++] == '-' ? -1 : 1;
  double whole = 0, frac = 0, scale = 1;
  bool digits = false, point = false;
  for (; i < s.size(); ++i) {
    char ch = s[i];
    if (ch == '.' && !point) {
      point = true;
    } else if (ch >= '0' && ch <= '9') {
      digits = true;
      if (point) {
        scale /= 10;
        // Each digit weighs a tenth of the one before: ".25" adds 2 * 0.1, then 5 * 0.01.
        frac += (ch - '0') * scale;
      } else {
        whole = whole * 10 + (ch - '0');
      }
    } else {
      return std::nullopt;
    }
  }
  // Refuses a lone sign or point, and a whole part so long that it reached infinity.
  if (!digits || !std::isfinite(whole)) return std::nullopt;
  return sign * (whole + frac);
}

}  // namespace dl
