// Text layout shared by the frontends: lines broken as Chinese text breaks, shrunk to fit a box.
#pragma once

#include <string>
#include <vector>

#include "platform/rich_text.hpp"
#include "platform/scene.hpp"

namespace dl {

// A frontend's font as the layout needs it, in pixels at the size last set.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  virtual bool setSize(int px) = 0;  // false when the font cannot be had at that size
  virtual int width(const std::string& text) = 0;
  virtual int lineSkip() = 0;  // from one line's top to the next
  virtual int height() = 0;    // of one line
};

struct TextSegment {
  std::string text;
  Color color;
  int width = 0;
};

struct TextLine {
  std::vector<TextSegment> segments;
  int width = 0;
};

struct TextLayout {
  int px = 0;        // the font size used, after shrinking
  int lineSkip = 0;  // from one line's top to the next
  int width = 0;     // the widest line
  int height = 0;    // all lines
  bool fits = false;
  std::vector<TextLine> lines;
};

// Breaks the runs into lines of at most boxW pixels ("\n", spaces, between CJK characters),
// shrinking from px until the lines fit boxH too. A box side of 0 or less does not limit.
// A text enlarged from its own size (floorPx, below px) that does not fit is tried at that
// size before any smaller one.
TextLayout layoutText(TextMeasure& font, const std::vector<TextRun>& runs, Color base, int px, int boxW, int boxH,
                      int floorPx = 0);

}  // namespace dl
