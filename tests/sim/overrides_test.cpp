// Cells changed for one batch: what --set accepts, how a cell is replaced, and that the game
// plays the changed table while the data folder stays as it was.
#include "sim/overrides.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "game/Playthrough.hpp"
#include "harness.hpp"
#include "platform/prefs.hpp"

namespace dl::sim {

// Only std::invalid_argument is caught, so a refusal by another exception type fails the test too.
// A comma is refused because it would split the cell in two and shift the rest of its row.
TEST(CellOverrides, RefusesWhatIsNotACellAndNamesTheText) {
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"task_data.csv:2:13", "no '='"},
      {"task_data.csv:2=5", "a file, a column and a row"},
      {"task_data.csv:x:13=5", "column"},
      {"task_data.csv:2:-1=5", "row"},
      {"../task_data.csv:2:13=5", "table's name"},
      {"sprites/a.csv:2:13=5", "table's name"},
      {"task_data.csv:2:13=5,6", "comma"},
  };
  for (const auto& c : cases) {
    try {
      parseOverride(c.text);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
  // The column comes before the row, and the value stays text.
  const CellOverride o = parseOverride("task_data.csv:2:13=1000000");
  EXPECT_EQ(o.file, "task_data.csv");
  EXPECT_EQ(o.column, 2);
  EXPECT_EQ(o.row, 13);
  EXPECT_EQ(o.value, "1000000");
}

TEST(CellOverrides, ReplacesOneCellBelowTheHeadingsAndKeepsTheLineEnds) {
  // Row 0 is the third line, below two heading lines. The last line has no line end, and none may
  // be added.
  const std::string table = "a,b,c\r\nA,B,C\r\nr0,1,2\r\nr1,3,4";
  EXPECT_EQ(overrideCell(table, parseOverride("t.csv:2:1=9")), "a,b,c\r\nA,B,C\r\nr0,1,2\r\nr1,3,9");
  // Nothing after the '=' is a valid value: it empties the cell and keeps its comma.
  EXPECT_EQ(overrideCell(table, parseOverride("t.csv:0:0=")), "a,b,c\r\nA,B,C\r\n,1,2\r\nr1,3,4");
  // The text parses, since only the table can tell that the row is missing; hence runtime_error
  // here, not invalid_argument.
  EXPECT_THROW(overrideCell(table, parseOverride("t.csv:1:2=9")), std::runtime_error);  // no row 2
  try {
    // Columns count from 0, so 3 is the first one past a, b and c.
    overrideCell(table, parseOverride("t.csv:3:0=9"));
    ADD_FAILURE() << "column 3 was accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("has 3 columns"), std::string::npos) << e.what();
  }
}

TEST(CellOverrides, TheGamePlaysTheChangedTableAndTheDataFolderIsUntouched) {
  const std::string before = test::readText(std::string(DALANG_TEST_DATA) + "/task_data.csv");
  // Declared outside the block so that the path outlives the overrides and can be checked once
  // they are gone.
  std::string folder;
  {
    // The game is declared after this and so is destroyed first, before the folder it loaded from
    // goes away.
    OverriddenData changed(DALANG_TEST_DATA, {parseOverride("task_data.csv:2:13=123456")});
    folder = changed.path();
    PlaythroughOptions o;
    o.dataDir = folder;
    o.openStore = [] { return std::make_unique<MemoryPrefStore>(); };
    Playthrough g(o);
    ASSERT_TRUE(g.app().loaded()) << g.app().loadError();
    EXPECT_EQ(g.app().task_data().cell(2, 13), "123456");
    EXPECT_EQ(g.app().task_data().cell(2, 12), "100000");  // its neighbours as shipped
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_EQ(test::readText(std::string(DALANG_TEST_DATA) + "/task_data.csv"), before);
  // A table that does not exist is refused on construction, not when a game loads it.
  EXPECT_THROW(OverriddenData(DALANG_TEST_DATA, {parseOverride("no_such.csv:0:0=1")}), std::runtime_error);
}

}  // namespace dl::sim
