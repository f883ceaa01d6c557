// Text layout: every line stays inside its box, nothing is lost, breaks fall where they may.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rich_text.hpp"
#include "sdl_fixture.hpp"

namespace dl::sdl {
namespace {

const Color kInk{74, 44, 18, 255};

std::string joined(const TextLayout& l) {
  std::string s;
  for (const TextLine& line : l.lines) {
    for (const TextSegment& seg : line.segments) s += seg.text;
  }
  return s;
}

std::string withoutBreaks(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c != ' ' && c != '\n') out += c;
  }
  return out;
}

TEST_F(SdlTest, EveryLineFitsItsBoxAndNoCharacterIsLost) {
  const std::vector<std::string> texts = {
      "你叫大朗，是一名上有老板下有员工的中层，家里上有老下有小的顶梁柱，你在公司苦苦加班不敢懈怠...",
      "但是你每个月要还1万5的房贷，即每天要还500元，这还没算上老婆孩子的生活费，失业的你茫然失措...",
      "数据文件有误，游戏无法开始：\ncatch_data.csv: cannot be read (No such file or directory)",
      "获得<color=#0096E5>1200元</color>，花费<color=#E53C3C>3点体力</color>。\n今天也辛苦了！",
      "Supercalifragilisticexpialidocious words that are longer than any box",
      "存款: 99,999,999元",
  };
  const std::vector<std::pair<int, int>> boxes = {{600, 270}, {470, 92}, {300, 56}, {130, 40}, {140, 40}};
  for (const std::string& t : texts) {
    for (auto [w, h] : boxes) {
      TextLayout l = layoutText(*fonts, parseRichText(t), kInk, 32, w, h);
      SCOPED_TRACE(t + " in " + std::to_string(w) + "x" + std::to_string(h));
      EXPECT_TRUE(l.fits);
      EXPECT_LE(l.height, h);
      for (const TextLine& line : l.lines) EXPECT_LE(line.width, w);
      std::string plain;
      for (const TextRun& r : parseRichText(t)) plain += r.text;
      EXPECT_EQ(withoutBreaks(joined(l)), withoutBreaks(plain));
    }
  }
}

TEST_F(SdlTest, ShrinksOnlyWhatDoesNotFit) {
  EXPECT_EQ(layoutText(*fonts, parseRichText("睡觉"), kInk, 38, 300, 56).px, 38);
  TextLayout longer = layoutText(*fonts, parseRichText("这一句话太长了，放不进这个小小的框里面"), kInk, 38, 300, 56);
  EXPECT_LT(longer.px, 38);
  EXPECT_TRUE(longer.fits);
}

// An enlarged text takes the room there is, and where it would not fit goes back to its own
// size before any smaller one; a text that does not fit at its own size shrinks on as before.
TEST_F(SdlTest, AnEnlargedTextShrinksBackToItsOwnSizeFirst) {
  const std::string t = "结婚纪念日快到了";
  TTF_Font* f = fonts->at(30);
  int w30 = 0, h = 0;
  TTF_SizeUTF8(f, t.c_str(), &w30, &h);
  const int boxW = w30 + 4, boxH = 60;  // one line at 30px fits, at 31px and more it does not
  struct Case {
    int px, floor, boxW, want;  // want 0: below the floor
  };
  const Case cases[] = {{38, 30, boxW, 30}, {38, 30, boxW * 2, 38}, {36, 30, boxW / 2, 0}};
  for (const Case& c : cases) {
    TextLayout l = layoutText(*fonts, parseRichText(t), kInk, c.px, c.boxW, boxH, c.floor);
    SCOPED_TRACE(std::to_string(c.px) + " in " + std::to_string(c.boxW));
    EXPECT_TRUE(l.fits);
    if (c.want) {
      EXPECT_EQ(l.px, c.want);
    } else {
      EXPECT_LT(l.px, c.floor);
    }
  }
  // Without the floor the same text steps past its own size.
  EXPECT_LT(layoutText(*fonts, parseRichText(t), kInk, 38, boxW, boxH).px, 30);
}

TEST_F(SdlTest, BreaksAtNewlinesSpacesAndBetweenChineseButNotBeforeClosingPunctuation) {
  TextLayout l = layoutText(*fonts, parseRichText("第一行\n第二行"), kInk, 30, 600, 200);
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(joined(l), "第一行第二行");

  TTF_Font* f = fonts->at(30);
  int hello = 0, world = 0, h = 0;
  TTF_SizeUTF8(f, "hello", &hello, &h);
  TTF_SizeUTF8(f, "world", &world, &h);
  TextLayout words = layoutText(*fonts, parseRichText("hello world"), kInk, 30, std::max(hello, world) + 8, 200);
  ASSERT_EQ(words.lines.size(), 2u);
  EXPECT_EQ(words.lines[0].segments[0].text, "hello");
  EXPECT_EQ(words.lines[1].segments[0].text, "world");

  // In boxes of three characters and more, a line never starts with a comma or a full stop.
  const std::string t = "大朗，你的工作完成的不错啊！所以，从明天开始你不用上班了。";
  for (int w = 90; w <= 400; w += 7) {
    TextLayout p = layoutText(*fonts, parseRichText(t), kInk, 30, w, 2000);
    for (const TextLine& line : p.lines) {
      ASSERT_FALSE(line.segments.empty());
      const std::string& s = line.segments[0].text;
      EXPECT_NE(s.rfind("，", 0), 0u) << "box " << w;
      EXPECT_NE(s.rfind("。", 0), 0u) << "box " << w;
      EXPECT_NE(s.rfind("！", 0), 0u) << "box " << w;
    }
  }
}

TEST_F(SdlTest, ColourMarkupGivesColouredSegments) {
  TextLayout l =
      layoutText(*fonts, parseRichText("得<color=#0096E5>蓝</color>失<color=#E53C3C>红</color>"), kInk, 30, 600, 100);
  ASSERT_EQ(l.lines.size(), 1u);
  const auto& s = l.lines[0].segments;
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].color, kInk);
  EXPECT_EQ(s[1].color, (Color{0x00, 0x96, 0xE5, 255}));
  EXPECT_EQ(s[3].color, (Color{0xE5, 0x3C, 0x3C, 255}));
}

TEST_F(SdlTest, AnUnchangedTextIsNotRasterisedAgain) {
  TextCache cache(renderer, *fonts);
  ASSERT_NE(cache.get("存款: 10,000元", 30, kInk, 420, 44, Align::Left), nullptr);
  cache.endFrame();
  cache.get("存款: 10,000元", 30, kInk, 420, 44, Align::Left);
  EXPECT_EQ(cache.rasterised(), 1u);
  cache.get("存款: 10,500元", 30, kInk, 420, 44, Align::Left);
  cache.get("存款: 10,500元", 30, {255, 0, 0, 255}, 420, 44, Align::Left);
  EXPECT_EQ(cache.rasterised(), 3u);
}

TEST_F(SdlTest, OldTextsLeaveTheCacheAtItsBudget) {
  TextCache cache(renderer, *fonts, 64 * 1024);
  for (int i = 0; i < 200; ++i) {
    cache.get("第" + std::to_string(i) + "天", 30, kInk, 300, 50, Align::Center);
    cache.endFrame();
  }
  EXPECT_LE(cache.bytes(), 64u * 1024);
  cache.get("第199天", 30, kInk, 300, 50, Align::Center);  // the newest is still there
  EXPECT_EQ(cache.rasterised(), 200u);
  cache.get("第0天", 30, kInk, 300, 50, Align::Center);  // the oldest was let go
  EXPECT_EQ(cache.rasterised(), 201u);
}

TEST_F(SdlTest, OneFaceServesEverySizeAsOpeningItAtThatSizeWould) {
  FontSet one(fonts->file());
  for (int px : {12, 30, 57, 12}) {
    TTF_Font* fresh = TTF_OpenFont(fonts->file().c_str(), px);
    ASSERT_NE(fresh, nullptr);
    TTF_Font* resized = one.at(px);
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(TTF_FontHeight(resized), TTF_FontHeight(fresh)) << px;
    int w1 = 0, w2 = 0, h = 0;
    TTF_SizeUTF8(resized, "大朗的日子 ok", &w1, &h);
    TTF_SizeUTF8(fresh, "大朗的日子 ok", &w2, &h);
    EXPECT_EQ(w1, w2) << px;
    TTF_CloseFont(fresh);
  }
}

TEST(FontPath, IsRememberedInTheCacheFolderAndLookedUpAgainWhenTheFileIsGone) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("dalang-font-note-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const std::string found = rememberedCjkFont(dir.string());
  ASSERT_FALSE(found.empty()) << "no CJK font found by fontconfig (fonts-wqy-microhei)";
  EXPECT_EQ(found, findCjkFont());
  // What the folder remembers is believed while that file is there...
  const fs::path stand = dir / "remembered.ttf";
  std::ofstream(stand) << "x";
  std::ofstream(dir / "font-path", std::ios::trunc) << stand.string() << "\n";
  EXPECT_EQ(rememberedCjkFont(dir.string()), stand.string());
  // ...and once it is gone, fontconfig is asked and the answer remembered.
  fs::remove(stand);
  EXPECT_EQ(rememberedCjkFont(dir.string()), found);
  std::string note;
  std::getline(std::ifstream(dir / "font-path"), note);
  EXPECT_EQ(note, found);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace dl::sdl
