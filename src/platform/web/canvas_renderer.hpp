// The scene tree drawn on the page's canvas: fills, SVG sprites, filled bars, texts, clipping.
#pragma once

#include <set>
#include <string>
#include <unordered_map>

#include "platform/scene.hpp"
#include "platform/services.hpp"
#include "platform/text_layout.hpp"

namespace dl::web {

constexpr float kCanvasW = 720;
constexpr float kCanvasH = 1280;

// Where the 720 x 1280 canvas sits in the page's canvas element, in device pixels.
struct CanvasBox {
  float scale = 1;  // device pixels per canvas unit
  float x = 0, y = 0;
  int pageW = 720, pageH = 1280;  // the element's backing size
};

// The largest box of the canvas's shape that fits the page, centred: the rest is letterbox.
CanvasBox fitCanvas(int pageW, int pageH);
// A page position (device pixels, y down) in canvas units (y up).
Vec2 toCanvas(const CanvasBox& box, float px, float py);
// A canvas point in page device pixels.
Vec2 toPage(const CanvasBox& box, Vec2 p);

struct PixelRect {
  float x = 0, y = 0, w = 0, h = 0;
};

class CanvasRenderer {
 public:
  explicit CanvasRenderer(Log* log) : log_(log) {}

  // Clears the page with the letterbox colour, then draws the tree in the box, depth first,
  // later siblings on top. The pressed button (and what it holds) is drawn darker.
  void begin(const CanvasBox& box, Color letterbox);
  void draw(const Node& root, const Node* pressed);

  std::size_t layoutsMade() const { return layoutsMade_; }

 private:
  struct Look {
    bool dark = false;  // a button held down
    bool grey = false;  // a button that cannot be pressed
  };
  PixelRect rectOf(const Node& node) const;
  void drawNode(const Node& node, Look look, const PixelRect& clip);
  void drawFill(const Node& node, const PixelRect& r, Look look);
  void drawSprite(const Node& node, const PixelRect& r, Look look);
  void drawLine(const Node& node, const PixelRect& r, Look look);
  void drawText(const Node& node, const PixelRect& r, Look look);
  const TextLayout& layoutOf(const Node& node, int px, int ownPx, int boxW, int boxH);

  Log* log_;
  CanvasBox box_;
  const Node* pressed_ = nullptr;
  std::set<std::string> missing_;
  std::unordered_map<std::string, TextLayout> layouts_;
  std::size_t layoutsMade_ = 0;
};

}  // namespace dl::web
