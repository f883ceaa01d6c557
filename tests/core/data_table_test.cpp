// The table parse and its edge cases, and the cell readers.
#include "core/data_table.hpp"

#include <gtest/gtest.h>

#include "core/table_schema.hpp"

namespace dl {
namespace {

struct ParseCase {
  const char* name;
  std::string text;
  int columns;
  int rows;
};

// Only \r\n ends a line, so the first case is one line, cut at its six commas into 7 cells, the
// third being "c\nx". The first two lines are headers and the rest are rows: "a\r\nx\r\n1\r\n"
// splits into four lines, the last one empty, which gives 2 rows.
TEST(DataTableParse, ShapesOfTheFileFormat) {
  const ParseCase cases[] = {
      {"line feeds only make a single header line", "a,b,c\nx,y,z\n1,2,3", 7, 0},
      {"two header lines only give empty columns", "a,b\r\nx", 2, 0},
      {"line 1 may hold fewer cells", "a,b,c\r\nonly\r\n1,2,3", 3, 1},
      {"a trailing line break adds a row", "a\r\nx\r\n1\r\n", 1, 2},
      {"rows count from line 2", "k,v\r\n-\r\n0,a\r\n1,b\r\n2,c", 2, 3},
      {"an empty file is one empty column", "", 1, 0},
  };
  for (const ParseCase& c : cases) {
    DataTable t;
    t.parse(c.text);
    EXPECT_EQ(t.columnCount(), c.columns) << c.name;
    EXPECT_EQ(t.rowCount(), c.rows) << c.name;
  }
}

// cell takes the column first, then the row. Row 0 is the third line of the text, and a lone line
// feed stays inside its cell.
TEST(DataTableParse, CellsAreNotTrimmedAndRowRIsLineRPlus2) {
  DataTable t;
  t.parse("id,value\r\nheader two\r\n0, 5\r\n1,line\nfeed\r\n2,x,extra");
  EXPECT_EQ(t.cell(1, 0), " 5");
  // The text keeps its blank while the number reader skips it.
  EXPECT_EQ(t.cellInt(1, 0), 5);
  EXPECT_EQ(t.cell(1, 1), "line\nfeed");
  EXPECT_EQ(t.cell(0, 2), "2");
  EXPECT_EQ(t.columnCount(), 2);  // the extra cell is ignored
  EXPECT_EQ(t.cell(5, 5), "");    // outside the table
}

// The second table is smaller both ways, so a column or row left from the first would show in the
// counts.
TEST(DataTableParse, ParseReplacesThePreviousContents) {
  DataTable t;
  t.parse("a,b\r\n-\r\n1,2\r\n3,4");
  t.parse("c\r\n-\r\n9");
  EXPECT_EQ(t.columnCount(), 1);
  EXPECT_EQ(t.rowCount(), 1);
  EXPECT_EQ(t.cell(0, 0), "9");
}

TEST(CellNumbers, IntegersAndDecimals) {
  struct IntCase {
    const char* cell;
    std::optional<std::int32_t> value;
  };
  // Blanks around the number and a leading plus are accepted. 2147483648 is one above the largest
  // 32-bit value and gives no value instead of wrapping.
  const IntCase ints[] = {{"5", 5},
                          {" 5", 5},
                          {"-12 ", -12},
                          {"+7", 7},
                          {"2147483647", 2147483647},
                          {"-2147483648", INT32_MIN},
                          {"2147483648", std::nullopt},
                          {"", std::nullopt},
                          {"-", std::nullopt},
                          {"1.5", std::nullopt},
                          {"12a", std::nullopt},
                          {"1 2", std::nullopt}};
  for (const IntCase& c : ints) EXPECT_EQ(parseInt(c.cell), c.value) << "\"" << c.cell << "\"";

  struct DecCase {
    const char* cell;
    std::optional<double> value;
  };
  // Digits may be missing on one side of the point but not on both, and an exponent is refused.
  // The expected values are exact in binary, so comparing for equality holds.
  const DecCase decs[] = {{"0.5", 0.5},          {"-3", -3.0},           {" 2.25 ", 2.25},    {".5", 0.5},
                          {"4.", 4.0},           {"", std::nullopt},     {".", std::nullopt}, {"1,5", std::nullopt},
                          {"1e3", std::nullopt}, {"1.2.3", std::nullopt}};
  for (const DecCase& c : decs) EXPECT_EQ(parseDecimal(c.cell), c.value) << "\"" << c.cell << "\"";
}

// The numbers a table answers are read at its parse: each is what parseInt makes of the cell
// (0 when it is none), and a new parse replaces them with its own.
TEST(CellNumbers, ATableAnswersEachCellAsParsedAndForgetsThePreviousParse) {
  const std::vector<std::string> cells = {"5",          " 5", "-12 ", "+7",  "2147483647", "-2147483648",
                                          "2147483648", "",   "-",    "1.5", "12a",        "1 2"};
  std::string text = "v,w\r\n-";
  // Each row brings its own leading line break, so the text ends without one and no extra row
  // appears. The 9 shows that an unreadable cell leaves its neighbour alone.
  for (const std::string& c : cells) text += "\r\n" + c + ",9";
  DataTable t;
  t.parse(text);
  ASSERT_EQ(t.rowCount(), static_cast<int>(cells.size()));
  for (std::size_t r = 0; r < cells.size(); ++r) {
    EXPECT_EQ(t.cellInt(0, static_cast<int>(r)), parseInt(cells[r]).value_or(0)) << "\"" << cells[r] << "\"";
    EXPECT_EQ(t.cellInt(1, static_cast<int>(r)), 9);
  }
  // With two columns and 12 rows, column 2 and row 12 are the first ones outside.
  for (auto [c, r] : {std::pair{2, 0}, {0, -1}, {-1, 0}, {0, static_cast<int>(cells.size())}}) {
    EXPECT_EQ(t.cellInt(c, r), 0) << "outside at " << c << "," << r;
  }
  t.parse("v\r\n-\r\n41\r\nx");
  EXPECT_EQ(t.cellInt(0, 0), 41);
  EXPECT_EQ(t.cellInt(0, 1), 0);
  EXPECT_EQ(t.cellInt(1, 0), 0) << "the second column went with the first parse";
  // Row 2 read -12 in the first table, so a 0 here shows that its number went too.
  EXPECT_EQ(t.cellInt(0, 2), 0);
  t.clear();
  EXPECT_EQ(t.cellInt(0, 0), 0);
}

struct CheckCase {
  const char* name;
  std::string text;
  const char* message;  // empty: the table is sound
};

TEST(TableCheck, OneMessageNamingFileLineColumnAndWhatWasFound) {
  const TableSchema schema{
      Table::catch_data, "demo_data.csv", 3, 2, {{1, 0, -1, CellKind::Int}, {2, 1, 1, CellKind::Decimal}}};
  const CheckCase cases[] = {
      {"sound", "a,b,c\r\n-\r\nx,1,y\r\nz, 2 ,0.5", ""},
      {"not a number", "a,b,c\r\n-\r\nx,1,y\r\nz,two,0.5",
       "demo_data.csv, line 4, column 2: expected a whole number, found \"two\""},
      {"not a decimal", "a,b,c\r\n-\r\nx,1,y\r\nz,2,half",
       "demo_data.csv, line 4, column 3: expected a decimal number, found \"half\""},
      {"short row", "a,b,c\r\n-\r\nx,1\r\nz,2,0.5",
       "demo_data.csv, line 3: expected 3 cells as in the header, found 2"},
      {"too few rows", "a,b,c\r\n-\r\nx,1,y", "demo_data.csv: expected at least 2 data rows, found 1"},
      {"trailing line break", "a,b,c\r\n-\r\nx,1,y\r\nz,2,0.5\r\n",
       "demo_data.csv, line 5: expected 3 cells as in the header, found 1 (a line break after the last row?)"},
      {"line feeds", "a,b\n-\nx,1,y",
       "demo_data.csv, line 1: the lines end with a line feed alone; expected \\r\\n line ends"},
      {"narrow header", "a,b\r\n-\r\nx,1", "demo_data.csv, line 1: expected at least 3 columns in the header, found 2"},
  };
  for (const CheckCase& c : cases) {
    DataTable t;
    t.parse(c.text);
    auto error = checkTable(t, schema);
    if (std::string(c.message).empty()) {
      EXPECT_FALSE(error.has_value()) << c.name << ": " << error.value_or("");
    } else {
      // The whole message is compared. The fallback text lets a table accepted by mistake fail
      // readably, without reading an empty optional.
      EXPECT_EQ(error.value_or("(no error)"), c.message) << c.name;
    }
  }
}

}  // namespace
}  // namespace dl
