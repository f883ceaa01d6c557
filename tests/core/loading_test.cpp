// Loading: one table per frame behind the loading screen, and one clear message for a
// broken or missing data file.
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>

#include "core/table_schema.hpp"
#include "harness.hpp"

namespace dl {
namespace {

using test::DataCopy;
using test::GameFixture;
namespace fs = std::filesystem;

struct Loading : GameFixture {};

TEST_F(Loading, OneFilePerFrameThenTheDialogueFilesWithTheLoadingScreenShown) {
  PlaythroughOptions o;
  o.runLoading = false;
  Playthrough& game = start(o);
  EXPECT_EQ(game.platform->frameRate, 60);
  EXPECT_EQ(game.app().filepath, "file://" + game.dataDir() + "/");
  for (int frame = 1; frame < kLoadedTables; ++frame) {
    game.frames(1);
    EXPECT_TRUE(game.shown("ui_load")) << frame;
    EXPECT_FALSE(game.app().loaded()) << frame;
    EXPECT_GT(game.app().tables[static_cast<std::size_t>(frame - 1)].rowCount(), 0) << frame;
    EXPECT_EQ(game.app().tables[static_cast<std::size_t>(frame)].columnCount(), 0) << "read ahead at " << frame;
  }
  game.frames(1);  // the last table, task_data, names the dialogue files: all are asked for at once
  EXPECT_TRUE(game.shown("ui_load"));
  EXPECT_FALSE(game.app().loaded());
  game.frames(1);
  EXPECT_TRUE(game.app().loaded());
  EXPECT_FALSE(game.shown("ui_load"));
  EXPECT_TRUE(game.shown("ui_cg"));
}

// Each table by its name holds the file of that name, so the names, the load order and the
// files cannot drift apart; and the loading reads exactly those files before the dialogues.
TEST_F(Loading, EveryTableByItsNameHoldsTheFileOfThatName) {
  Playthrough& game = start();
  App& app = game.app();
  struct Named {
    DataTable& table;
    const char* file;
  };
  const Named named[] = {
      {app.catch_data(), "catch_data.csv"}, {app.live_data(), "live_data.csv"},
      {app.video_data(), "video_data.csv"}, {app.job_data(), "job_data.csv"},
      {app.offer_data(), "offer_data.csv"}, {app.fish_data(), "fish_data.csv"},
      {app.all_data(), "all_data.csv"},     {app.rubbish_data(), "rubbish_data.csv"},
      {app.stock_data(), "stock_data.csv"}, {app.cook_data(), "cook_data.csv"},
      {app.shop_data(), "shop_data.csv"},   {app.power_data(), "power_data.csv"},
      {app.dig_data(), "dig_data.csv"},     {app.lottery_data(), "lottery_data.csv"},
      {app.slot_data(), "slot_data.csv"},   {app.task_data(), "task_data.csv"},
  };
  ASSERT_EQ(std::size(named), tableSchemas().size());
  ASSERT_EQ(app.tables.size(), tableSchemas().size() + 1);  // and the dialogue table
  for (std::size_t i = 0; i < std::size(named); ++i) {
    SCOPED_TRACE(named[i].file);
    EXPECT_EQ(tableSchemas()[i].file, named[i].file);
    EXPECT_EQ(&app.table(tableSchemas()[i].table), &named[i].table);
    DataTable fromFile;
    fromFile.parse(test::readText(game.dataDir() + "/" + named[i].file));
    ASSERT_EQ(named[i].table.rowCount(), fromFile.rowCount());
    ASSERT_EQ(named[i].table.columnCount(), fromFile.columnCount());
    for (int c = 0; c < fromFile.columnCount(); ++c) {
      for (int r = 0; r < fromFile.rowCount(); ++r) EXPECT_EQ(named[i].table.cell(c, r), fromFile.cell(c, r));
    }
  }
  EXPECT_EQ(&app.talk_data(), &app.tables.back());
}

// Whole-file edits of a Broken case, given in place of a column.
constexpr int kWholeFile = -1;   // value is the whole file
constexpr int kFinalBreak = -2;  // a line break after the last row
constexpr int kRemoved = -3;     // no such file
constexpr int kMarked = -4;      // a byte-order mark before the shipped text

struct Broken {
  const char* name;
  const char* file;
  int column, row;      // the cell rewritten, or one of the whole-file edits above
  std::string value;    // the new cell, or the whole file
  std::string message;  // the one message expected
};

TEST_F(Loading, ABrokenTableStopsStartUpWithOneMessage) {
  const Broken cases[] = {
      {"a word where a number goes", "all_data.csv", 1, 26, "很多",
       "all_data.csv, line 29, column 2: expected a whole number, found \"很多\""},
      {"a decimal with two points", "all_data.csv", 1, 49, "1.5.2",
       "all_data.csv, line 52, column 2: expected a decimal number, found \"1.5.2\""},
      {"too few rows", "task_data.csv", kWholeFile, 0, "kind,text,amount\r\n-\r\n6,存钱,100",
       "task_data.csv: expected at least 14 data rows, found 1"},
      {"line feeds only", "power_data.csv", kWholeFile, 0, "a,b,c,d,e\n-\n100,1,2,3,4",
       "power_data.csv, line 1: the lines end with a line feed alone; expected \\r\\n line ends"},
      {"a final line break", "task_data.csv", kFinalBreak, 0, "", "task_data.csv, line "},
      {"a lowest above its highest", "all_data.csv", 1, 9, "2000",
       "all_data.csv, line 12, column 2: the lowest (row 9) is above the highest (row 10): \"2000\" > \"1000\""},
      {"six items in a chase row", "all_data.csv", 1, 36, "6",
       "all_data.csv, line 39, column 2: expected from 0 to 5 items (a row has five lanes), found \"6\""},
      {"a maximum power of 0", "power_data.csv", 1, 2, "0",
       "power_data.csv, line 5, column 2: expected a whole number of at least 1, found \"0\""},
      {"the last level still offers videos", "power_data.csv", kWholeFile, 0,
       "level,max,videos,up,chance\r\n-\r\n0,100,3,30,30\r\n1,130,4,30,25",
       "power_data.csv, line 4, column 5: the last power level must offer no more videos (0), found \"25\""},
      // One representative table with every kind of damage, and the general numbers.
      {"missing", "shop_data.csv", kRemoved, 0, "", "shop_data.csv: cannot be read"},
      {"empty", "shop_data.csv", kWholeFile, 0, "",
       "shop_data.csv, line 1: expected at least 4 columns in the header, found 1"},
      {"a short row", "shop_data.csv", kWholeFile, 0, "name,price,note,sale\r\n-\r\na,1,x,1\r\nb,2",
       "shop_data.csv, line 4: expected 4 cells as in the header, found 2"},
      {"not a number", "shop_data.csv", 1, 3, "便宜", "shop_data.csv, line 6, column 2: expected a whole number"},
      {"a number beyond 32 bits", "shop_data.csv", 1, 0, "99999999999",
       "shop_data.csv, line 3, column 2: expected a whole number, found \"99999999999\""},
      {"a negative price", "shop_data.csv", 1, 2, "-128",
       "shop_data.csv, line 5, column 2: expected a whole number of at least 0, found \"-128\""},
      {"a final line break in the shop", "shop_data.csv", kFinalBreak, 0, "",
       "shop_data.csv, line 11: expected 4 cells as in the header, found 1 (a line break after the last row?)"},
      {"line feeds only in the shop", "shop_data.csv", kWholeFile, 0, "name,price,note,sale\n-\na,1,x,1",
       "shop_data.csv, line 1: the lines end with a line feed alone"},
      {"a byte-order mark", "shop_data.csv", kMarked, 0, "",
       "shop_data.csv, line 1: the file starts with a byte-order mark; expected UTF-8 text without one"},
      {"a byte-order mark on the general numbers", "all_data.csv", kMarked, 0, "",
       "all_data.csv, line 1: the file starts with a byte-order mark"},
      {"general numbers beyond 32 bits", "all_data.csv", 1, 0, "3000000000",
       "all_data.csv, line 3, column 2: expected a whole number, found \"3000000000\""},
      {"a negative power cost", "all_data.csv", 1, 1, "-5",
       "all_data.csv, line 4, column 2: expected a whole number of at least 0, found \"-5\""},
      {"a negative loan principal", "all_data.csv", 1, 32, "-20000",
       "all_data.csv, line 35, column 2: expected a whole number of at least 0"},
      // The least values the other tables declare: wages, counts, packs of tickets, divisors.
      {"a negative wage", "offer_data.csv", 1, 0, "-360",
       "offer_data.csv, line 3, column 2: expected a whole number of at least 0, found \"-360\""},
      {"a negative count of bricks", "job_data.csv", 2, 11, "-60",
       "job_data.csv, line 14, column 3: expected a whole number of at least 0"},
      {"a negative count of tickets", "lottery_data.csv", 4, 1, "-5",
       "lottery_data.csv, line 4, column 5: expected a whole number of at least 0"},
      {"a negative fish price", "fish_data.csv", 4, 11, "-1500",
       "fish_data.csv, line 14, column 5: expected a whole number of at least 0"},
      {"a fans divisor of 0", "live_data.csv", 2, 9, "0",
       "live_data.csv, line 12, column 3: expected a decimal number above 0, found \"0\""},
      {"a negative task amount", "task_data.csv", 2, 2, "-3000",
       "task_data.csv, line 5, column 3: expected a whole number of at least 0"},
      // Cells that are no text: any table, any column, declared or not, and a dialogue file.
      {"a NUL byte in a name", "shop_data.csv", 0, 1, std::string("项\0链", 7),
       "shop_data.csv, line 4, column 1: the cell holds a NUL byte; expected text"},
      {"a byte of another encoding", "fish_data.csv", 0, 2, "\xC4\xE3\xBA\xC3",
       "fish_data.csv, line 5, column 1: the cell holds the byte 0xC4, which is no UTF-8 text"},
      {"a character cut in half", "job_data.csv", 1, 0, "\xE5\xA4",
       "job_data.csv, line 3, column 2: the cell holds the byte 0xE5, which is no UTF-8 text"},
      {"an overlong slash", "task_data.csv", 1, 3, "\xC0\xAF",
       "task_data.csv, line 6, column 2: the cell holds the byte 0xC0, which is no UTF-8 text"},
      {"a surrogate half", "all_data.csv", 0, 4, "\xED\xA0\x80",
       "all_data.csv, line 7, column 1: the cell holds the byte 0xED, which is no UTF-8 text"},
      {"a NUL byte in a dialogue file", "talk_data6.csv", 1, 0, std::string("你\0好", 7),
       "talk_data6.csv, line 3, column 2: the cell holds a NUL byte; expected text"},
      {"a broken dialogue file", "talk_data13.csv", 2, 1, "左",
       "talk_data13.csv, line 4, column 3: expected a whole number, found \"左\""},
      {"a task's own broken dialogue file", "talk_task7.csv", 2, 0, "右",
       "talk_task7.csv, line 3, column 3: expected a whole number, found \"右\""},
  };
  for (const Broken& c : cases) {
    DataCopy data;
    if (c.column >= 0) {
      data.setCell(c.file, c.column, c.row, c.value);
    } else if (c.column == kFinalBreak) {
      data.write(c.file, data.read(c.file) + "\r\n");
    } else if (c.column == kRemoved) {
      data.remove(c.file);
    } else if (c.column == kMarked) {
      data.write(c.file, "\xEF\xBB\xBF" + data.read(c.file));
    } else {
      data.write(c.file, c.value);
    }
    PlaythroughOptions o;
    o.dataDir = data.dir();
    Playthrough& game = start(o);
    expectedErrors = 1;
    const std::string& error = game.app().loadError();
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.name << ": " << error;
    EXPECT_FALSE(game.app().loaded()) << c.name;
    EXPECT_TRUE(game.shown("ui_load")) << c.name;
    EXPECT_NE(game.text("ui_load/txt_info").find(error), std::string::npos) << c.name;
    ASSERT_EQ(game.log.errors.size(), 1u) << c.name;
    EXPECT_NE(game.log.errors[0].find(error), std::string::npos) << c.name;
    EXPECT_FALSE(game.shown("ui_cg")) << c.name;
    TearDown();
  }
}

TEST_F(Loading, AMissingFileIsNamed) {
  DataCopy data;
  data.remove("dig_data.csv");
  PlaythroughOptions o;
  o.dataDir = data.dir();
  Playthrough& game = start(o);
  expectedErrors = 1;
  EXPECT_EQ(game.app().loadError().rfind("dig_data.csv: cannot be read", 0), 0u) << game.app().loadError();
  EXPECT_EQ(game.app().dig_data().columnCount(), 0);
}

// Every data file under dir written at the same time, long enough ago that its size and time
// are all a reader would look at.
void writtenLongAgo(const std::string& dir, fs::file_time_type when) {
  for (auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) fs::last_write_time(entry.path(), when);
  }
}

const DataTable& tableFrom(Playthrough& g, const std::string& file) {
  const auto& schemas = tableSchemas();
  for (std::size_t i = 0; i < schemas.size(); ++i) {
    if (schemas[i].file == file) return g.app().table(schemas[i].table);
  }
  throw std::runtime_error("no table " + file);
}

// A data author edits one file between two games of one process: the second game reads the
// new text, also when the edit keeps the file's size and leaves a time long past (a copy over
// it, a restored backup), not only when the file has just been written.
TEST_F(Loading, AFileEditedBetweenTwoGamesOfOneProcessIsReadAgain) {
  struct Edit {
    const char* name;
    const char* file;
    std::string from, to;  // the same length in bytes
    std::function<std::string(Playthrough&)> read;
    std::string before, after;  // what read gives in the first game and in the next
  };
  const Edit edits[] = {
      {"a table cell", "task_data.csv", "要养蝈蝈", "要养蟋蟀",
       [](Playthrough& g) { return tableFrom(g, "task_data.csv").cell(1, 0); },
       "儿子吵着要养蝈蝈，去小区花园捉5只蝈蝈给他吧", "儿子吵着要养蟋蟀，去小区花园捉5只蝈蝈给他吧"},
      {"a layout text", "scene/main.json", "\"大朗\"", "\"二朗\"", [](Playthrough& g) { return g.text("txt_name"); },
       "大朗", "二朗"},
      {"a template twelve panels include", "scene/pre/activity_frame.json", "\"返回\"", "\"后退\"",
       [](Playthrough& g) { return g.text("ui_job/bn_back/txt") + g.text("ui_shop/bn_back/txt"); }, "返回返回",
       "后退后退"},
      {"a feedback clip", "scene/feedback.json", "\"steps\": 52", "\"steps\": 57",
       [](Playthrough& g) { return std::to_string(g.feedback.clipFor("ui_fish.go")->steps); }, "52", "57"},
  };
  const auto past = fs::file_time_type::clock::now() - std::chrono::hours(3);
  for (bool aged : {false, true}) {
    for (const Edit& e : edits) {
      const std::string label = std::string(e.name) + (aged ? ", written long ago" : ", just written");
      DataCopy data;
      if (aged) writtenLongAgo(data.dir(), past);
      PlaythroughOptions o;
      o.dataDir = data.dir();
      Playthrough& first = startWith({{"first_game", 1}}, o);
      first.press("btn_main1");
      EXPECT_EQ(e.read(first), e.before) << label;

      std::string text = data.read(e.file);
      ASSERT_NE(text.find(e.from), std::string::npos) << label;
      text.replace(text.find(e.from), e.from.size(), e.to);
      data.write(e.file, text);
      if (aged) fs::last_write_time(data.dir() + "/" + e.file, past + std::chrono::seconds(1));

      Playthrough& next = startWith({{"first_game", 1}}, o);
      EXPECT_EQ(e.read(next), e.after) << label;
      TearDown();
    }
  }
}

// A table broken between two games of one process stops the next one with its message, even
// when the breaking edit keeps the file's size and an old time.
TEST_F(Loading, ATableBrokenAfterAGoodGameStopsTheNextOne) {
  DataCopy data;
  const auto past = fs::file_time_type::clock::now() - std::chrono::hours(3);
  writtenLongAgo(data.dir(), past);
  PlaythroughOptions o;
  o.dataDir = data.dir();
  const std::string good = tableFrom(start(o), "all_data.csv").cell(1, 26);
  ASSERT_FALSE(good.empty());
  const std::string bad(good.size(), 'x');
  data.setCell("all_data.csv", 1, 26, bad);
  fs::last_write_time(data.dir() + "/all_data.csv", past + std::chrono::seconds(1));
  Playthrough& next = start(o);
  expectedErrors = 1;
  EXPECT_EQ(next.app().loadError(), "all_data.csv, line 29, column 2: expected a whole number, found \"" + bad + "\"");
  EXPECT_FALSE(next.shown("ui_cg"));
}

std::string slurp(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A save of this game with a few days in it, as bytes.
std::string playedSave() {
  Playthrough played;
  played.setPref("total_money", 12345);
  for (int i = 0; i < 300; ++i) played.setPref("filler" + std::to_string(i), i);
  played.shutdown();
  played.prefs.reset();
  return slurp(played.saveFile());
}

// Another program's SQLite database: a valid file, but neither our table nor our id.
std::string foreignDatabase(const std::string& folder) {
  const std::string file = folder + "/photos.db";
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE photos(name TEXT); INSERT INTO photos VALUES('beach.jpg')", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return slurp(file);
}

TEST_F(Loading, ASaveThatCannotBePlayedStopsStartUpAndIsKept) {
  PlaythroughOptions o;
  o.boot = false;
  Playthrough& game = start(o);
  const std::string save = playedSave();
  // The page size from the file's header (bytes 16 and 17, big-endian).
  ASSERT_GT(save.size(), 100u);
  const std::size_t page = (static_cast<unsigned char>(save[16]) << 8) | static_cast<unsigned char>(save[17]);
  std::mt19937 gen(7);
  std::string noise(6000, '\0');
  for (char& ch : noise) ch = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(gen));
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {"text", "my holiday photos", "is not a save of this game"},
      {"random bytes", noise, "is not a save of this game"},
      {"another program's database", foreignDatabase(game.saveDir()), "is not a save of this game"},
      {"a save cut after its first page", save.substr(0, page), "is damaged"},
      {"a save cut in the middle", save.substr(0, save.size() / 2), "is damaged"},
  };
  ASSERT_GT(save.size(), 3 * page) << "the played save should span several pages";
  for (const Case& c : cases) {
    { std::ofstream(game.saveFile(), std::ios::binary | std::ios::trunc) << c.bytes; }
    std::string message;
    try {
      game.boot();
    } catch (const PrefError& e) {
      message = e.what();
    }
    EXPECT_NE(message.find(game.saveFile()), std::string::npos) << c.name << ": " << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
    EXPECT_FALSE(game.booted()) << c.name;
    game.shutdown();
    game.prefs.reset();
    EXPECT_EQ(slurp(game.saveFile()), c.bytes) << c.name << ": the save was changed";
  }
}

// An empty file is what SQLite leaves when a first start died before writing: a new save.
TEST_F(Loading, AnEmptySaveFileStartsANewGame) {
  PlaythroughOptions o;
  o.boot = false;
  Playthrough& game = start(o);
  { std::ofstream(game.saveFile(), std::ios::binary) << ""; }
  game.boot();
  EXPECT_TRUE(game.app().loaded());
  EXPECT_TRUE(game.shown("ui_cg"));
}

}  // namespace
}  // namespace dl
