// The scene tree drawn on the page's canvas through its 2D context.
#include "platform/web/canvas_renderer.hpp"

#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "platform/rich_text.hpp"

namespace dl::web {

namespace {

// Out of 255: darkened() turns a channel of 200 into 200 * 176 / 255 = 138.
constexpr int kDark = 176;       // colour factor of a held button
// Also out of 255, multiplied into the text's own alpha, so opaque text is drawn at 150.
constexpr int kGreyAlpha = 150;  // text on a button that cannot be pressed
// Once more layouts than this are cached, draw() empties the whole cache. Texts still on screen
// are then laid out again in the next frame.
constexpr std::size_t kLayoutBudget = 3000;

// A tree's drawing in one call: the numbers of every command, and the words they name (sprite
// names and texts as UTF-8, each given by its offset and length among the numbers).
EM_JS(void, js_draw, (const float* ops, int count, const char* words, int bytes),
      { DalangWeb.draw(HEAPF32.subarray(ops >> 2, (ops >> 2) + count), HEAPU8.subarray(words, words + bytes)); });
EM_JS(void, js_font, (int px), { DalangWeb.font(px); });
EM_JS(int, js_measure, (const char* text), { return DalangWeb.measure(UTF8ToString(text)); });
EM_JS(int, js_line_skip, (), { return DalangWeb.lineSkip(); });
EM_JS(int, js_line_height, (), { return DalangWeb.lineHeight(); });

// The browser's font, measured by the canvas.
class CanvasMeasure : public TextMeasure {
 public:
  // The size is state held by the page: width(), lineSkip() and height() answer for the size set
  // last, so this has to come before them.
  bool setSize(int px) override {
    js_font(px);
    return true;
  }
  int width(const std::string& text) override { return js_measure(text.c_str()); }
  int lineSkip() override { return js_line_skip(); }
  int height() override { return js_line_height(); }
};

// Weighs the channels 3:6:3 and squeezes the result into 70..220, so black becomes 70, white 220
// and pure red 107. Alpha is kept.
Color greyed(Color c) {
  int lum = (c.r * 3 + c.g * 6 + c.b * 3) / 12;
  auto v = static_cast<std::uint8_t>(70 + lum * 150 / 255);
  return {v, v, v, c.a};
}

Color darkened(Color c) {
  return {static_cast<std::uint8_t>(c.r * kDark / 255), static_cast<std::uint8_t>(c.g * kDark / 255),
          static_cast<std::uint8_t>(c.b * kDark / 255), c.a};
}

// Rectangles that only touch along an edge do not count as meeting. On false, out is left as it
// was.
bool intersect(const PixelRect& a, const PixelRect& b, PixelRect& out) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return false;
  out = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

}  // namespace

// Sides are raised to 1 so that the scale stays above zero, since toCanvas() divides by it. A 1000
// x 1280 page gives scale 1 and x = 140: a bar of 140 pixels on each side.
CanvasBox fitCanvas(int pageW, int pageH) {
  CanvasBox b;
  b.pageW = std::max(1, pageW);
  b.pageH = std::max(1, pageH);
  b.scale = std::min(b.pageW / kCanvasW, b.pageH / kCanvasH);
  b.x = std::round((b.pageW - kCanvasW * b.scale) / 2);
  b.y = std::round((b.pageH - kCanvasH * b.scale) / 2);
  return b;
}

// The inverse of toPage(): the box's top left corner maps to (0, 1280), because canvas y grows
// upwards.
Vec2 toCanvas(const CanvasBox& box, float px, float py) {
  return {(px - box.x) / box.scale, kCanvasH - (py - box.y) / box.scale};
}

Vec2 toPage(const CanvasBox& box, Vec2 p) {
  return {box.x + p.x * box.scale, box.y + (kCanvasH - p.y) * box.scale};
}

// Rounds the edges, not the sizes, so that neighbours sharing an edge meet without a gap. At scale
// 1.5 with the box at 0, nodes spanning 1..2 and 2..3 cover pixels 2..3 and 3..5. The node's upper
// edge, o.y + s.y, becomes the smaller page y.
PixelRect CanvasRenderer::rectOf(const Node& node) const {
  const Vec2 o = node.canvasOrigin();
  const Vec2 s = node.effectiveSize();
  const float x0 = std::round(box_.x + o.x * box_.scale), x1 = std::round(box_.x + (o.x + s.x) * box_.scale);
  const float y0 = std::round(box_.y + (kCanvasH - o.y - s.y) * box_.scale);
  const float y1 = std::round(box_.y + (kCanvasH - o.y) * box_.scale);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Only queues the command; it travels with the batch of the next draw(). The box kept here places
// everything drawn until the next begin(), so a second tree drawn without another begin() lands on
// top of the first.
void CanvasRenderer::begin(const CanvasBox& box, Color letterbox) {
  box_ = box;
  put(DrawOp::Begin, {float(box.pageW), float(box.pageH), float(letterbox.r), float(letterbox.g), float(letterbox.b)});
}

void CanvasRenderer::draw(const Node& root, const Node* pressed) {
  pressed_ = pressed;
  const PixelRect all{box_.x, box_.y, kCanvasW * box_.scale, kCanvasH * box_.scale};
  put(DrawOp::Clip, {all.x, all.y, all.w, all.h});
  drawNode(root, {}, all);
  put(DrawOp::Unclip, {});
  flush();
  // Done only after the tree is drawn, since drawText() holds a reference into this map while it
  // works.
  if (layouts_.size() > kLayoutBudget) layouts_.clear();
}

// No argument count is written, so the arguments must match the list beside the op in DrawOp
// exactly, in number and order.
void CanvasRenderer::put(DrawOp op, std::initializer_list<float> args) {
  ops_.push_back(static_cast<float>(op));
  ops_.insert(ops_.end(), args);
}

// The offset is taken before the word is appended, and both numbers count bytes, not characters.
void CanvasRenderer::putWord(const std::string& word) {
  ops_.push_back(static_cast<float>(words_.size()));
  ops_.push_back(static_cast<float>(word.size()));
  words_ += word;
}

// The page is handed views into these buffers, not copies, so they are emptied only after the call
// returns.
void CanvasRenderer::flush() {
  js_draw(ops_.data(), static_cast<int>(ops_.size()), words_.data(), static_cast<int>(words_.size()));
  ops_.clear();
  words_.clear();
}

// Both answers are remembered, so the file system is asked once per name; a file that appears
// later is not noticed.
bool CanvasRenderer::hasPicture(const std::string& name) {
  auto it = pictures_.find(name);
  if (it != pictures_.end()) return it->second;
  struct stat st {};
  const bool there = stat(("/data/sprites/" + name + ".svg").c_str(), &st) == 0 && S_ISREG(st.st_mode);
  return pictures_[name] = there;
}

// The look is passed by value: a grey or held button hands it down to its children, while its
// siblings keep their own. An inactive node hides its whole subtree.
void CanvasRenderer::drawNode(const Node& node, Look look, const PixelRect& clip) {
  if (!node.active()) return;
  if (node.isButton()) {
    if (!node.interactable()) look.grey = true;
    if (&node == pressed_) look.dark = true;
  }
  const PixelRect r = rectOf(node);
  PixelRect inner = clip, seen;
  if (node.clip()) {
    // Nothing below a clipping node shows outside it.
    if (!intersect(clip, r, inner)) return;
    // Queued only after the early return above, so each Clip gets its Unclip at the end of this
    // method.
    put(DrawOp::Clip, {inner.x, inner.y, inner.w, inner.h});
  }
  // Only the node's own drawing is skipped when out of sight; its children may lie outside it and
  // are still visited. A text in a 0 x 0 box never intersects anything, yet is drawn, because the
  // layout takes a side of 0 as no limit.
  if (intersect(inner, r, seen) || (node.hasText() && r.w == 0 && r.h == 0)) {
    if (node.hasFill()) drawFill(node, r, look);
    if (!node.sprite().empty()) drawSprite(node, r, look);
    if (node.hasLine()) drawLine(node, r, look);
    if (node.hasText()) drawText(node, r, look);
  }
  for (const auto& child : node.children()) drawNode(*child, look, inner);
  if (node.clip()) put(DrawOp::Unclip, {});
}

void CanvasRenderer::drawFill(const Node& node, const PixelRect& r, Look look) {
  Color c = look.grey ? greyed(node.fillColor()) : node.fillColor();
  if (look.dark) c = darkened(c);
  if (c.a == 0) return;
  const float w = node.filled() ? std::round(r.w * node.fillAmount()) : r.w;
  put(DrawOp::Fill, {r.x, r.y, w, r.h, float(c.r), float(c.g), float(c.b), float(c.a)});
}

void CanvasRenderer::drawLine(const Node& node, const PixelRect& r, Look look) {
  const Color c = look.grey ? greyed(node.lineColor()) : node.lineColor();
  put(DrawOp::Line, {float(node.points().size()), std::max(1.0f, node.lineWidth() * box_.scale), float(c.r), float(c.g),
                     float(c.b), float(c.a)});
  // Points are in canvas units from the node's bottom left corner, y up. With r.y = 100, r.h = 60
  // and scale 1.5, a point at y = 10 lands at 160 - 15 = 145.
  for (Vec2 p : node.points()) {
    ops_.push_back(r.x + p.x * box_.scale);
    ops_.push_back(r.y + r.h - p.y * box_.scale);
  }
}

void CanvasRenderer::drawSprite(const Node& node, const PixelRect& r, Look look) {
  // A filled bar shows the left part of its picture.
  const float part = node.filled() ? std::clamp(node.fillAmount(), 0.0f, 1.0f) : 1.0f;
  if (part <= 0) return;
  // The page draws a missing picture as a plain box.
  put(DrawOp::Sprite, {});
  putWord(node.sprite());
  ops_.insert(ops_.end(), {r.x, r.y, r.w, r.h, part, float(look.dark), float(look.grey)});
  if (hasPicture(node.sprite())) return;
  // insert() reports true only for a new name, so a missing sprite is logged once and not in every
  // frame.
  if (missing_.insert(node.sprite()).second && log_) {
    log_->error("sprite " + node.sprite() + " (" + node.path() + "): data/sprites/" + node.sprite() +
                ".svg is missing; a plain box is shown");
  }
}

// The key holds all that shapes the result, including the base colour, which the segments store.
// The look is left out because drawText() applies it afterwards. The reference stays good while
// other layouts are added, until the map is cleared.
const TextLayout& CanvasRenderer::layoutOf(const Node& node, int px, int ownPx, int boxW, int boxH) {
  std::string key = node.text();
  key += '\x1f';
  const Color c = node.textColor();
  for (int v : {px, ownPx, int(c.r), int(c.g), int(c.b), int(c.a), boxW, boxH}) {
    key += std::to_string(v);
    key += ',';
  }
  auto it = layouts_.find(key);
  if (it != layouts_.end()) return it->second;
  CanvasMeasure measure;
  ++layoutsMade_;
  // The text's own size is passed as the floor only when the text is enlarged. With px 30 and own
  // size 25 the sizes tried are 30, 28, 26, 25 and then smaller ones.
  return layouts_[key] = layoutText(measure, parseRichText(node.text()), c, px, boxW, boxH, ownPx < px ? ownPx : 0);
}

void CanvasRenderer::drawText(const Node& node, const PixelRect& r, Look look) {
  if (node.text().empty()) return;
  // The player's text size scales every text; one that no longer fits falls back to its own size.
  const int ownPx = std::max(1, static_cast<int>(std::lround(node.fontSize() * box_.scale)));
  const int px = std::max(1, static_cast<int>(std::lround(node.fontSize() * node.textScale() * box_.scale)));
  const TextLayout& layout = layoutOf(node, px, ownPx, static_cast<int>(r.w), static_cast<int>(r.h));
  if (layout.lines.empty()) return;
  // Measuring sets the page's font at once, while drawing waits for the batch, so the size must be
  // queued too. It is the layout's size, which may be smaller than px after shrinking.
  put(DrawOp::Font, {float(layout.px)});
  // A text taller than its box gives a negative offset and sticks out equally above and below.
  const float top = r.y + std::round((r.h - layout.height) / 2);
  float y = top;
  for (const TextLine& line : layout.lines) {
    const float x0 = node.align() == Align::Left    ? r.x
                     : node.align() == Align::Right ? r.x + r.w - line.width
                                                    : r.x + std::round((r.w - line.width) / 2);
    float x = x0;
    for (const TextSegment& seg : line.segments) {
      Color c = look.dark ? darkened(seg.color) : seg.color;
      // Grey text is faded instead of passed through greyed(), so coloured runs keep their hues.
      if (look.grey) c.a = static_cast<std::uint8_t>(c.a * kGreyAlpha / 255);
      put(DrawOp::Text, {});
      putWord(seg.text);
      ops_.insert(ops_.end(), {x, y, float(c.r), float(c.g), float(c.b), float(c.a)});
      x += seg.width;
    }
    y += layout.lineSkip;
  }
}

}  // namespace dl::web
