/*
 * Turns FILE:COLUMN:ROW=VALUE texts into a temporary data folder that stands in for the real one.
 * Each text is parsed into a CellOverride, the named table is read once into memory and its cells
 * are replaced there, and only then is the folder made. Changed tables are written into it as
 * files and the other entries become links, so the real data folder is not modified. The folder
 * lives as long as its OverriddenData object, and the links need the real folder to stay in place.
 */
#include "sim/overrides.hpp"

#include <charconv>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

#include "core/data_table.hpp"

namespace dl::sim {
namespace fs = std::filesystem;

namespace {

constexpr int kHeadingLines = 2;  // the column names and their descriptions

// The whole text must be digits: "3x" stops short of the end, "-1" fails the range check, and a
// number too big for int sets an error.
bool parseIndex(std::string_view s, int& out) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size() && out >= 0;
}

std::string joinWith(const std::vector<std::string>& parts, const std::string& sep) {
  std::string s;
  for (std::size_t i = 0; i < parts.size(); ++i) s += (i ? sep : "") + parts[i];
  return s;
}

// Binary mode keeps the \r\n line ends that overrideCell splits on.
std::string readWhole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("--set: cannot read " + p.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path freshFolder() {
  std::random_device rd;
  for (int tries = 0; tries < 100; ++tries) {
    fs::path p = fs::temp_directory_path() / ("dalang-sim-data-" + std::to_string(rd()));
    // create_directory returns false for a folder that already exists, so another run's folder is
    // not shared; a new number is drawn instead.
    if (fs::create_directory(p)) return p;
  }
  throw std::runtime_error("--set: cannot make a temporary data folder");
}

}  // namespace

CellOverride parseOverride(const std::string& text) {
  const auto bad = [&](const std::string& why) {
    return std::invalid_argument("--set " + text + ": " + why + " (expected FILE:COLUMN:ROW=VALUE)");
  };
  // Splits at the first '=', so the value may hold more of them, and it may be empty.
  // "a.csv:2:5=30" gives file a.csv, column 2, row 5, value 30.
  const std::size_t eq = text.find('=');
  if (eq == std::string::npos) throw bad("no '='");
  const std::vector<std::string> where = splitOn(text.substr(0, eq), ":");
  if (where.size() != 3) throw bad("the cell needs a file, a column and a row");
  CellOverride o;
  o.file = where[0];
  o.value = text.substr(eq + 1);
  o.text = text;
  // The name is joined to the data folder and later matched against its entries, so separators and
  // a leading dot, which would allow "..", are refused.
  if (o.file.empty() || o.file.find('/') != std::string::npos || o.file.find('\\') != std::string::npos ||
      o.file.front() == '.')
    throw bad("the file must be a table's name in the data folder");
  if (!parseIndex(where[1], o.column)) throw bad("the column is not a whole number from 0");
  if (!parseIndex(where[2], o.row)) throw bad("the row is not a whole number from 0");
  // Cells are split on plain commas with no quoting, so a comma would shift the later columns and
  // a line end would add a row.
  if (o.value.find_first_of(",\r\n") != std::string::npos) throw bad("a value cannot hold a comma or a line end");
  return o;
}

std::string overrideCell(const std::string& table, const CellOverride& o) {
  std::vector<std::string> lines = splitOn(table, "\r\n");
  const std::size_t line = static_cast<std::size_t>(o.row + kHeadingLines);
  // Row 0 is lines[2]. An empty last piece is what follows the closing line end, not a row.
  if (line >= lines.size() || (line + 1 == lines.size() && lines[line].empty()))
    throw std::runtime_error("--set " + o.text + ": " + o.file + " has no row " + std::to_string(o.row));
  std::vector<std::string> cells = splitOn(lines[line], ",");
  if (static_cast<std::size_t>(o.column) >= cells.size())
    throw std::runtime_error("--set " + o.text + ": row " + std::to_string(o.row) + " of " + o.file + " has " +
                             std::to_string(cells.size()) + " columns");
  cells[static_cast<std::size_t>(o.column)] = o.value;
  lines[line] = joinWith(cells, ",");
  return joinWith(lines, "\r\n");
}

OverriddenData::OverriddenData(const std::string& dataDir, const std::vector<CellOverride>& overrides) {
  std::map<std::string, std::string> changed;  // file name → its new text
  for (const CellOverride& o : overrides) {
    auto it = changed.find(o.file);
    if (it == changed.end()) {
      const fs::path src = fs::path(dataDir) / o.file;
      if (!fs::is_regular_file(src)) throw std::runtime_error("--set " + o.text + ": no table " + src.string());
      it = changed.emplace(o.file, readWhole(src)).first;
    }
    // Edits build on the text changed so far, so several can hit one table, and the last wins on
    // the same cell. A bad one throws here, before any folder exists.
    it->second = overrideCell(it->second, o);
  }
  dir_ = freshFolder();
  try {
    for (const fs::directory_entry& e : fs::directory_iterator(dataDir)) {
      const std::string name = e.path().filename().string();
      const fs::path to = dir_ / name;
      // Checked before linking: writing through a link would change the real table.
      if (auto c = changed.find(name); c != changed.end()) {
        std::ofstream(to, std::ios::binary) << c->second;
      } else if (e.is_directory()) {
        fs::create_directory_symlink(fs::absolute(e.path()), to);
      } else {
        // Absolute, because a relative target would be looked up from the temporary folder.
        fs::create_symlink(fs::absolute(e.path()), to);
      }
    }
  } catch (...) {
    // The destructor does not run when the constructor throws, so the folder is removed here; the
    // error_code form keeps a failed removal from replacing the first exception.
    std::error_code ec;
    fs::remove_all(dir_, ec);
    throw;
  }
}

OverriddenData::~OverriddenData() {
  std::error_code ec;
  fs::remove_all(dir_, ec);  // removes the links, never what they point to
}

}  // namespace dl::sim
