// The window's side of moving a game: its save written as the portable file and a portable file
// (or an older database export) made its save, the replaced game kept beside it.
#include "platform/save_move.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/saved_fields.hpp"
#include "harness.hpp"

namespace dl {
namespace {

namespace fs = std::filesystem;

// A fresh temporary folder for one test, removed with everything in it when the test ends; the
// error_code overload keeps a failed removal from throwing out of the destructor.
struct Folder {
  std::string path = test::freshTempDir("move");
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Writes a save whose history has one row for each day, each with different numbers, so a lost or
// swapped row shows up: money 4321 over 3 days ends with the row {3, 4324, 299997}.
void makeSave(const std::string& file, std::int32_t money, int days) {
  SqlitePrefStore p(file);
  p.setSteps(true);
  p.setMany({{"first_game", 1}, {"total_money", money}, {"game_day_num", days}});
  for (int d = 1; d <= days; ++d) p.addHistory({d, money + d, 300000 - d});
  // In step mode the keys and rows only wait until this call; without it they would be gone when
  // the store closes.
  p.commit();
}

TEST(SaveMove, APortableFileMovesTheGameWholeAndTheReplacedOneIsKept) {
  Folder a, b;
  const std::string mine = a.path + "/save.db", theirs = b.path + "/game/save.db";
  makeSave(mine, 4321, 3);
  // Money and day count both differ from the first save, so neither game can pass for the other
  // below.
  makeSave(theirs, 99, 1);
  exportPortable(mine, a.path + "/out.dalang");
  importAny(a.path + "/out.dalang", theirs, saveShape(INT32_MAX));
  SqlitePrefStore moved(theirs);
  EXPECT_EQ(moved.all(), SqlitePrefStore(mine).all());
  EXPECT_EQ(moved.history(), SqlitePrefStore(mine).history());
  EXPECT_EQ(SqlitePrefStore(theirs + ".replaced").get("total_money", 0), 99);
}

TEST(SaveMove, AnOlderDatabaseExportStillImportsAndAnythingElseChangesNothing) {
  Folder a;
  const std::string save = a.path + "/save.db";
  makeSave(save, 500, 2);
  makeSave(a.path + "/old-export.db", 777, 4);
  std::ofstream(a.path + "/photo.txt") << "my holiday photos";
  // A right first line and one value, but no closing sum line.
  std::ofstream(a.path + "/cut.dalang") << "dalang-save 1\nfirst_game=1\n";
  for (const char* bad : {"/photo.txt", "/cut.dalang", "/missing.dalang"}) {
    EXPECT_ANY_THROW(importAny(a.path + bad, save, saveShape(INT32_MAX))) << bad;
    // Reopened after each refusal, so the value is read from the file itself.
    EXPECT_EQ(SqlitePrefStore(save).get("total_money", 0), 500) << bad;
  }
  importAny(a.path + "/old-export.db", save, saveShape(INT32_MAX));
  EXPECT_EQ(SqlitePrefStore(save).get("total_money", 0), 777);
  // One row for each of the export's 4 days; the replaced save had 2.
  EXPECT_EQ(SqlitePrefStore(save).history().size(), 4u);
  EXPECT_EQ(SqlitePrefStore(save + ".replaced").get("total_money", 0), 500);
}

TEST(SaveMove, TheWindowsExportButtonWritesTheFileInTheSaveFolderAndSaysWhere) {
  Folder a;
  FolderTransfer t(a.path);
  const std::string told = t.deliver("dalang-save 1\n", "大朗的日子-第2天.dalang");
  EXPECT_NE(told.find(a.path + "/大朗的日子-第2天.dalang"), std::string::npos) << told;
  EXPECT_TRUE(fs::exists(a.path + "/大朗的日子-第2天.dalang"));
  EXPECT_NE(t.pick().find("--import-save"), std::string::npos);
}

}  // namespace
}  // namespace dl
