// The scene tree drawn on the page's canvas: fills, SVG sprites, filled bars, texts, clipping.
#pragma once

#include <initializer_list>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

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

// The commands of a tree's drawing, sent to the page in one call per tree (app.js, draw): each
// is its number followed by its arguments; a word (a sprite name, a text) is two numbers, its
// offset and length in UTF-8 bytes among the batch's words.
enum class DrawOp {
  Begin = 1,   // page width, height, letterbox r, g, b: the canvas sized and cleared
  Clip = 2,    // x, y, w, h: nothing drawn outside until the matching Unclip
  Unclip = 3,  //
  Fill = 4,    // x, y, w, h, r, g, b, a
  Sprite = 5,  // name, x, y, w, h, the part shown from the left, dark, grey
  Text = 6,    // text, x, y (top of the line), r, g, b, a
  Font = 7,    // px
  Line = 8,    // n, width, r, g, b, a, then n points x, y
};

struct PixelRect {
  float x = 0, y = 0, w = 0, h = 0;
};

class CanvasRenderer {
 public:
  explicit CanvasRenderer(Log* log) : log_(log) {}

  // Clears the page with the letterbox colour, then draws the tree in the box, depth first,
  // later siblings on top. The pressed button (and what it holds) is drawn darker. Each draw
  // sends its commands to the page in one call.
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
  void put(DrawOp op, std::initializer_list<float> args);
  void putWord(const std::string& word);
  void flush();
  bool hasPicture(const std::string& name);

  Log* log_;
  CanvasBox box_;
  const Node* pressed_ = nullptr;
  std::vector<float> ops_;
  std::string words_;
  std::unordered_map<std::string, bool> pictures_;  // sprite name -> its file is there
  std::set<std::string> missing_;
  std::unordered_map<std::string, TextLayout> layouts_;
  std::size_t layoutsMade_ = 0;
};

}  // namespace dl::web
