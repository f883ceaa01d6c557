// Colour markup: runs with their colours; anything malformed is shown exactly as written.
#include "platform/rich_text.hpp"

#include <gtest/gtest.h>

namespace dl {
namespace {

// Alpha is 255 because the markup's six digits carry only red, green and blue.
const Color kBlue{0x00, 0x96, 0xE5, 255};
const Color kRed{0xFF, 0x00, 0x00, 255};

TEST(RichText, SplitsColouredRunsAndKeepsLineBreaks) {
  auto runs = parseRichText("存款+<color=#0096E5>5000</color>\n体力<color=#FF0000>-10</color>");
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0], (TextRun{"存款+", std::nullopt}));
  EXPECT_EQ(runs[1], (TextRun{"5000", kBlue}));
  EXPECT_EQ(runs[2], (TextRun{"\n体力", std::nullopt}));
  EXPECT_EQ(runs[3], (TextRun{"-10", kRed}));
}

// Closing the inner tag brings back red, not the uncoloured default, so the open colours have to
// be remembered in order.
TEST(RichText, NestedTagsReturnToTheOuterColour) {
  auto runs = parseRichText("<color=#FF0000>a<color=#0096E5>b</color>c</color>");
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1].color, kBlue);
  EXPECT_EQ(runs[2], (TextRun{"c", kRed}));
}

// A well-formed opening tag still colours nothing when its closing tag is absent, as in the first
// case. A rejected opening tag leaves the later closing tag as plain text too, and the pieces must
// come back joined in one run.
TEST(RichText, MalformedMarkupIsShownAsItStands) {
  const char* cases[] = {
      "<color=#0096E5>never closed",       "closed </color> without opening", "<color=blue>not a hex colour</color>",
      "<color=#0096E>five digits</color>", "<color=#0096E5 no bracket",       "a < b and c > d <color",
  };
  for (const char* text : cases) {
    auto runs = parseRichText(text);
    ASSERT_EQ(runs.size(), 1u) << text;
    EXPECT_EQ(runs[0].text, text);
    EXPECT_FALSE(runs[0].color.has_value()) << text;
  }
}

TEST(RichText, EmptyTextGivesNoRuns) {
  EXPECT_TRUE(parseRichText("").empty());
}

}  // namespace
}  // namespace dl
