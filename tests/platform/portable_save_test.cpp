// The portable save file and its code: what is written reads back the same, and anything that is
// not a whole save of this game is refused with a reason a player can read.
#include "platform/portable_save.hpp"

#include <gtest/gtest.h>

namespace dl {
namespace {

PortableSave sample() {
  PortableSave s;
  s.values = {{"first_game", 1}, {"game_day_num", 12}, {"total_money", -350}, {"fish_num3", 2147483647}};
  s.history = {{1, 10000, 300000}, {2, 9460, 299500}, {12, -350, 280000}};
  return s;
}

TEST(SaveFile, AFileAndItsCodeReadBackAsTheSameGame) {
  const std::string file = writeSaveFile(sample());
  for (const std::string& text : {file, saveCode(file), "  \n" + saveCode(file).insert(20, "\n") + "\n"}) {
    const PortableSave back = readSaveFile(text);
    EXPECT_EQ(back.values, sample().values);
    EXPECT_EQ(back.history, sample().history);
    EXPECT_EQ(back.day(), 12);
    EXPECT_EQ(back.savings(), -350);
  }
  EXPECT_EQ(saveCode(file).find_first_of("+/=\n "), std::string::npos) << "a code survives a chat message";
}

TEST(SaveFile, AnythingButAWholeSaveOfThisGameIsRefused) {
  const std::string file = writeSaveFile(sample());
  std::string changed = file;
  changed.replace(changed.find("total_money=-350"), 16, "total_money=9999");
  PortableSave fresh;
  fresh.values = {{"game_day_num", 0}};
  const struct {
    const char* what;
    std::string text;
    const char* says;
  } cases[] = {
      {"another file", "hello\nworld\n", "不是大朗的日子的存档"},
      {"empty", "", "不是大朗的日子的存档"},
      {"cut short", file.substr(0, file.size() / 2), "不完整"},
      {"a value changed", changed, "被改动过"},
      {"the code cut short", saveCode(file).substr(0, 40), "不完整"},
      {"the code with a foreign character", saveCode(file).insert(30, "*"), "存档码"},
      {"the window's database", std::string("SQLite format 3\0rest", 20), "电脑版"},
      {"a game never begun", writeSaveFile(fresh), "还没有开始过游戏"},
  };
  for (const auto& c : cases) {
    try {
      readSaveFile(c.text);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const SaveFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

TEST(SaveFile, ALineOutsideTheFormatIsRefusedEvenUnderAGoodChecksum) {
  // Someone rewrote the file and its sum: the lines themselves are still checked.
  for (const std::string bad :
       {"total money=5\n", "total_money=5x\n", "total_money=99999999999\n", "#3 1\n", "first_game=1\n", "#1 5 5\n"}) {
    std::string body = writeSaveFile(sample());
    body = body.substr(0, body.rfind("sum "));
    body += bad;
    // The sum of the new body, as writeSaveFile would put it.
    const std::string again = body + "sum ";
    std::uint32_t h = 2166136261u;
    for (unsigned char ch : body) {
      h ^= ch;
      h *= 16777619u;
    }
    char sum[9];
    std::snprintf(sum, sizeof sum, "%08x", h);
    EXPECT_THROW(readSaveFile(again + sum + "\n"), SaveFileError) << bad;
  }
}

}  // namespace
}  // namespace dl
