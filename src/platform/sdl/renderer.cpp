// The scene tree drawn onto an SDL renderer: fills, sprites, filled bars, texts, clipping.
#include "platform/sdl/renderer.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dl::sdl {

namespace {

constexpr Uint8 kDark = 176;       // colour factor of a held button
constexpr Uint8 kGreyAlpha = 150;  // text on a button that cannot be pressed

// Rounds to the nearest pixel, halves away from zero.
int px(float v) {
  return static_cast<int>(std::lround(v));
}

// Brightness weighs red, green and blue 3:6:3 and is squeezed into 70 to 220, so black turns dark
// grey and white light grey. Pure red has brightness 63 and becomes 70 + 37 = 107 in all three
// channels. Alpha is kept.
Color greyed(Color c) {
  int lum = (c.r * 3 + c.g * 6 + c.b * 3) / 12;
  auto v = static_cast<std::uint8_t>(70 + lum * 150 / 255);
  return {v, v, v, c.a};
}

bool intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
  return SDL_IntersectRect(&a, &b, &out) == SDL_TRUE;
}

// A child's place is its parent's and its index among all the children, shown or not: whatever
// changes the drawing order changes the place of a moved node or of one above it.
std::uint64_t childPlace(std::uint64_t place, std::size_t i) {
  return (place ^ (i + 1)) * 1099511628211ull + 0x9e3779b97f4a7c15ull;
}

}  // namespace

// Both edges are rounded and the size is their difference, so neighbours that share an edge meet
// without a gap. At scale 1.5, a node from 1 to 2 covers pixels 2 to 3, and the next one starts at
// 3. The canvas counts y upwards and SDL downwards, hence the subtraction from kCanvasH.
SDL_Rect pixelRect(const Node& node, float scale) {
  Vec2 o = node.canvasOrigin();
  Vec2 s = node.effectiveSize();
  int x0 = px(o.x * scale), x1 = px((o.x + s.x) * scale);
  int y0 = px((kCanvasH - o.y - s.y) * scale), y1 = px((kCanvasH - o.y) * scale);
  return {x0, y0, x1 - x0, y1 - y0};
}

// The size a text is drawn at, with the node's text scale; never below 1 pixel. ownTextPixels
// leaves that scale out.
int textPixels(const Node& node, float scale) {
  return std::max(1, px(static_cast<float>(node.fontSize()) * node.textScale() * scale));
}

int ownTextPixels(const Node& node, float scale) {
  return std::max(1, px(static_cast<float>(node.fontSize()) * scale));
}

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, const std::string& spriteDir, FontSet& fonts, Log* log)
    : renderer_(renderer), sprites_(renderer, spriteDir, log), texts_(renderer, fonts) {
  // A software renderer's window keeps its pixels between frames; another's may not.
  SDL_RendererInfo info{};
  windowKeeps_ = SDL_GetRendererInfo(renderer_, &info) == 0 && info.name && std::string(info.name) == "software";
}

SceneRenderer::~SceneRenderer() {
  if (backdrop_) SDL_DestroyTexture(backdrop_);
  dropLower();
}

void SceneRenderer::dropLower() {
  if (lower_) SDL_DestroyTexture(lower_);
  lower_ = nullptr;
  lowerOf_.clear();
  lowerNodes_.clear();
  lowerPanel_ = nullptr;
}

void SceneRenderer::draw(const Node& root, float scale, const Node* pressed) {
  scale_ = scale;
  pressed_ = pressed;
  backdropDrawn_ = 0;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  if (target) SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
  const SDL_Rect all{0, 0, w, h};
  // What covers the screen is known first, so that nothing hidden under it is read.
  loadCover(root, all);
  cover_ = lastCover(root, false, all, all);
  // Only the pixels of what changed since the last frame in this target are drawn again.
  SeenMap now;
  record(root, {}, all, 0, now);
  std::string of = std::to_string(scale_) + ',' + std::to_string(w) + ',' + std::to_string(h) + ',' +
                   std::to_string(reinterpret_cast<std::uintptr_t>(target)) + ',' +
                   std::to_string(reinterpret_cast<std::uintptr_t>(cover_));
  if (cover_ && now.count(cover_)) of += ',' + std::to_string(now[cover_].look);
  const bool whole = frameRoot_ != &root || of != frameOf_ || (!target && !windowKeeps_);
  const int dim = dimmingPanel(root, all);
  // A popup that dims the screen over the last frame unchanged finds what it dims in the target.
  SeenMap under;
  if (dim >= 0) recordUnder(root, dim, all, under);
  const bool holdsUnder = dim >= 0 && !whole && SDL_RectEmpty(&drawnOver_) && lastFrameIs(root, now, under);
  SDL_Rect damage = changed(frameNodes_, now, whole);
  if (!SDL_RectEmpty(&drawnOver_)) SDL_UnionRect(&damage, &drawnOver_, &damage);
  drawnOver_ = {0, 0, 0, 0};
  SDL_Rect clip = all, part{0, 0, 0, 0};
  if (!whole) {
    if (!intersect(damage, all, part)) {
      frameDrawn_ = 0;  // nothing to be seen changed
      frameNodes_ = std::move(now);
      return;
    }
    // Most of the screen is drawn whole at the same cost.
    if (static_cast<long>(part.w) * part.h * 2 <= static_cast<long>(all.w) * all.h) clip = part;
  }
  SDL_RenderSetClipRect(renderer_, &clip);
  if (!holdsUnder) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderFillRect(renderer_, &clip);
  }
  std::vector<SpriteCache::Request> wanted;
  const Node* from = cover_;
  collect(root, false, clip, wanted, from);
  sprites_.prefetch(wanted);
  prepareTexts(root, clip);
  if (dim >= 0) {
    drawBackdrop(root, dim, all, clip, target, std::move(under), holdsUnder);
    skipFill_ = root.children()[static_cast<std::size_t>(dim)].get();
    for (std::size_t i = static_cast<std::size_t>(dim); i < root.children().size(); ++i)
      drawNode(*root.children()[i], {}, clip);
    skipFill_ = nullptr;
  } else {
    if (backdrop_) SDL_DestroyTexture(backdrop_);  // no popup: its memory goes back at once
    backdrop_ = nullptr;
    backdropOf_.clear();
    backdropNodes_.clear();
    backdropPanel_ = nullptr;
    dropLower();
    drawNode(root, {}, clip);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  frameDrawn_ = static_cast<std::size_t>(clip.w) * static_cast<std::size_t>(clip.h);
  frameRoot_ = &root;
  frameOf_ = std::move(of);
  frameNodes_ = std::move(now);
  sprites_.endFrame();
  texts_.endFrame();
}

// Paints the node, then its children over it. The look is passed by value, so a grey or held
// button passes it to everything inside it and not to its siblings.
void SceneRenderer::drawNode(const Node& node, Look look, const SDL_Rect& clip) {
  if (!node.active()) return;
  if (node.isButton()) {
    if (!node.interactable()) look.grey = true;
    if (&node == pressed_) look.dark = true;
  }
  SDL_Rect r = pixelRect(node, scale_);
  SDL_Rect inner = clip;
  if (node.clip()) {
    // Nothing below a clipping node shows outside it.
    if (!intersect(clip, r, inner)) return;
    SDL_RenderSetClipRect(renderer_, &inner);
  }
  // While cover_ is set, nodes are walked but not painted. Reaching the cover clears it, so
  // painting starts with that node and goes on for all that follow in draw order.
  if (&node == cover_) cover_ = nullptr;
  SDL_Rect seen;
  // A text in a box of no size would fail the intersection test, though its letters still take up
  // room around that point, so it is let through.
  if (!cover_ && (intersect(inner, r, seen) || (node.hasText() && r.w == 0 && r.h == 0))) {
    if (node.hasFill() && &node != skipFill_) drawFill(node, r, look);
    if (!node.sprite().empty()) drawSprite(node, r, look);
    if (node.hasLine()) drawLine(node, r, look);
    if (node.hasText()) drawText(node, r, look);
  }
  // Children are visited even when their parent is out of sight, since without clipping they may
  // lie outside its box.
  for (const auto& child : node.children()) drawNode(*child, look, inner);
  // The siblings that follow need the caller's clip again.
  if (node.clip()) SDL_RenderSetClipRect(renderer_, &clip);
}

// Walks the tree as drawNode does, with the same order, clipping and greying, so that each request
// has the name, size and greyness drawSprite will ask for. A difference between the two walks
// would fetch pictures that are not used or leave some to be read during drawing.
void SceneRenderer::collect(const Node& node, bool grey, const SDL_Rect& clip, std::vector<SpriteCache::Request>& out,
                            const Node*& from) const {
  if (!node.active()) return;
  grey = grey || (node.isButton() && !node.interactable());
  SDL_Rect r = pixelRect(node, scale_);
  SDL_Rect inner = clip, seen;
  if (node.clip() && !intersect(clip, r, inner)) return;
  // From the cover onwards pictures are wanted; a null pointer from the caller means from the
  // start.
  if (&node == from) from = nullptr;
  if (!from && !node.sprite().empty() && intersect(inner, r, seen)) out.push_back({node.sprite(), r.w, r.h, grey});
  for (const auto& child : node.children()) collect(*child, grey, inner, out, from);
}

// The same walk as collect, for texts, including the exception for boxes of no size.
void SceneRenderer::textsShown(const Node& node, const SDL_Rect& clip, std::vector<const Node*>& out,
                               const Node*& from) const {
  if (!node.active()) return;
  SDL_Rect r = pixelRect(node, scale_);
  SDL_Rect inner = clip, seen;
  if (node.clip() && !intersect(clip, r, inner)) return;
  if (&node == from) from = nullptr;
  if (!from && node.hasText() && (intersect(inner, r, seen) || (r.w == 0 && r.h == 0))) out.push_back(&node);
  for (const auto& child : node.children()) textsShown(*child, inner, out, from);
}

// The texts a frame shows are laid out size by size: the font changes size (and forgets the
// glyphs it made) once per size, not at every text of another size.
void SceneRenderer::prepareTexts(const Node& root, const SDL_Rect& all) {
  std::vector<const Node*> shown;
  const Node* from = cover_;
  textsShown(root, all, shown, from);
  // The size without the node's text scale, the same number as ownTextPixels gives.
  auto size = [this](const Node* n) { return std::max(1, px(n->fontSize() * scale_)); };
  // Stable, so texts of one size keep their draw order.
  std::stable_sort(shown.begin(), shown.end(), [&](const Node* a, const Node* b) { return size(a) < size(b); });
  for (const Node* n : shown) {
    const SDL_Rect r = pixelRect(*n, scale_);
    texts_.get(n->text(), size(n), n->textColor(), r.w, r.h, n->align());
  }
}

void SceneRenderer::coverings(const Node& node, bool grey, const SDL_Rect& clip, const SDL_Rect& all,
                              std::vector<Covering>& out) const {
  if (!node.active()) return;
  grey = grey || (node.isButton() && !node.interactable());
  SDL_Rect r = pixelRect(node, scale_);
  SDL_Rect inner = clip, seen;
  if (node.clip() && !intersect(clip, r, inner)) return;
  if (!node.filled() && intersect(inner, r, seen) && SDL_RectEquals(&seen, &all)) {
    if (node.hasFill() && node.fillColor().a == 255) out.push_back({{"", r.w, r.h, grey}, true, &node});
    if (!node.sprite().empty()) out.push_back({{node.sprite(), r.w, r.h, grey}, false, &node});
  }
  for (const auto& child : node.children()) coverings(*child, grey, inner, all, out);
}

void SceneRenderer::loadCover(const Node& root, const SDL_Rect& all) {
  std::vector<Covering> found;
  coverings(root, false, all, all, found);
  if (!found.empty() && !found.back().solid) {
    const SpriteCache::Request& last = found.back().picture;
    if (!sprites_.has(last.name, last.w, last.h, last.grey)) {
      // The picture most likely to cover the screen and all drawn over it are wanted anyway.
      std::vector<SpriteCache::Request> wanted{last};
      const Node* from = found.back().node;
      collect(root, false, all, wanted, from);
      sprites_.prefetch(wanted);
    }
  }
  // From the last drawn back: the first solid colour or opaque picture hides all before it.
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    if (it->solid) return;
    const SpriteCache::Request& r = it->picture;
    sprites_.get(r.name, r.w, r.h, r.grey);
    if (sprites_.opaque(r.name, r.w, r.h, r.grey)) return;
  }
}

// Works outside a frame, so it sets the scale itself and measures against the full canvas instead
// of the target.
std::vector<SpriteCache::Request> SceneRenderer::hiddenPanelPictures(const Node& root, float scale) {
  scale_ = scale;
  std::vector<SpriteCache::Request> out;
  const SDL_Rect all{0, 0, px(kCanvasW * scale), px(kCanvasH * scale)};
  for (const auto& panel : root.children()) {
    if (panel->active()) continue;
    // Opened as it is now: what it hides inside stays hidden.
    const Node* from = nullptr;
    // collect stops at an inactive node, so a closed panel's children are walked directly and its
    // own picture is added below.
    for (const auto& child : panel->children()) collect(*child, false, all, out, from);
    if (!panel->sprite().empty()) {
      SDL_Rect r = pixelRect(*panel, scale_), seen;
      if (intersect(all, r, seen)) out.push_back({panel->sprite(), r.w, r.h, false});
    }
  }
  return out;
}

// Finds the last node in draw order that hides everything before it. Children are painted after
// their parent and later siblings after earlier ones, so each later find replaces the one before.
const Node* SceneRenderer::lastCover(const Node& node, bool grey, const SDL_Rect& clip, const SDL_Rect& all) const {
  if (!node.active()) return nullptr;
  grey = grey || (node.isButton() && !node.interactable());
  SDL_Rect r = pixelRect(node, scale_);
  SDL_Rect inner = clip;
  if (node.clip() && !intersect(clip, r, inner)) return nullptr;
  const Node* found = nullptr;
  SDL_Rect seen;
  if (!node.filled() && intersect(inner, r, seen) && SDL_RectEquals(&seen, &all)) {
    bool solid = node.hasFill() && node.fillColor().a == 255;
    bool picture = !node.sprite().empty() && sprites_.opaque(node.sprite(), r.w, r.h, grey);
    if (solid || picture) found = &node;
  }
  for (const auto& child : node.children()) {
    if (const Node* c = lastCover(*child, grey, inner, all)) found = c;
  }
  return found;
}

int SceneRenderer::dimmingPanel(const Node& root, const SDL_Rect& all) const {
  // drawUnderPanel paints the root without clipping or button looks, so a root with either is
  // drawn the ordinary way.
  if (!root.active() || root.clip() || root.isButton()) return -1;
  int found = -1;
  for (std::size_t i = 0; i < root.children().size(); ++i) {
    const Node& n = *root.children()[i];
    if (!n.active()) continue;
    const SDL_Rect r = pixelRect(n, scale_);
    // Only a plain see-through colour over exactly the whole target counts, because the backdrop
    // keeps nothing of the panel but its fill. With several such panels the last one is taken, and
    // the earlier ones become part of the backdrop.
    const bool dims = !n.isButton() && n.hasFill() && !n.filled() && n.fillColor().a > 0 && n.fillColor().a < 255 &&
                      n.sprite().empty() && !n.hasText() && SDL_RectEquals(&r, &all);
    if (dims) found = static_cast<int>(i);
  }
  if (found < 0) return -1;
  // A cover drawn at or after the panel leaves nothing under it to keep.
  for (std::size_t i = static_cast<std::size_t>(found); cover_ && i < root.children().size(); ++i) {
    // Searches the panel and those after it for the cover. The panel's own colour is see-through,
    // but something inside it can still hide the screen.
    std::vector<const Node*> stack{root.children()[i].get()};
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      if (n == cover_) return -1;
      for (const auto& c : n->children()) stack.push_back(c.get());
    }
  }
  return found;
}

namespace {

// FNV-1a over the values that decide how a node is drawn.
struct LookHash {
  std::uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
  }
  void add(long long v) { bytes(&v, sizeof v); }
  void add(const std::string& t) {
    add(static_cast<long long>(t.size()));
    bytes(t.data(), t.size());
  }
  void add(const SDL_Rect& r) {
    for (int v : {r.x, r.y, r.w, r.h}) add(v);
  }
  void add(Color c) {
    for (int v : {c.r, c.g, c.b, c.a}) add(v);
  }
};

}  // namespace

void SceneRenderer::record(const Node& node, Look look, const SDL_Rect& clip, std::uint64_t place, SeenMap& out) const {
  if (!node.active()) return;
  if (node.isButton()) {
    if (!node.interactable()) look.grey = true;
    if (&node == pressed_) look.dark = true;
  }
  const SDL_Rect r = pixelRect(node, scale_);
  SDL_Rect inner = clip;
  if (node.clip() && !intersect(clip, r, inner)) return;  // nothing of it or below it is drawn
  LookHash d;
  d.add(static_cast<long long>(place));
  d.add(clip);
  d.add(r);
  for (long long v :
       {int(look.grey), int(look.dark), int(node.clip()), int(node.hasFill()), int(node.filled()),
        static_cast<int>(std::lround(node.fillAmount() * 1e6f)), int(node.hasText()), textPixels(node, scale_),
        ownTextPixels(node, scale_), int(node.align()), static_cast<int>(std::lround(node.lineWidth() * 100))})
    d.add(v);
  d.add(node.fillColor());
  d.add(node.textColor());
  d.add(node.lineColor());
  d.add(node.sprite());
  for (Vec2 p : node.points()) d.bytes(&p, sizeof p);
  if (node.hasText()) d.add(node.text());
  out[&node] = {d.h, {0, 0, 0, 0}, false};
  for (std::size_t i = 0; i < node.children().size(); ++i)
    record(*node.children()[i], look, inner, childPlace(place, i), out);
}

SDL_Rect SceneRenderer::changed(const SeenMap& before, SeenMap& now, bool whole) {
  SDL_Rect damage{0, 0, 0, 0};
  auto add = [&damage](const SDL_Rect& r) {
    if (!SDL_RectEmpty(&r)) SDL_UnionRect(&damage, &r, &damage);
  };
  std::size_t kept = 0;
  for (auto& [node, seen] : now) {
    const auto was = whole ? before.end() : before.find(node);
    if (was != before.end()) {
      ++kept;
      if (was->second.look == seen.look) {
        seen.extent = was->second.extent;
        seen.known = true;
        continue;
      }
      add(was->second.extent);
    }
    seen.extent = extentOf(*node);
    seen.known = true;
    add(seen.extent);
  }
  // What is no longer shown leaves its pixels to what was beneath.
  if (!whole && kept < before.size()) {
    for (const auto& [node, seen] : before) {
      if (!now.count(node)) add(seen.extent);
    }
  }
  return damage;
}

SDL_Rect SceneRenderer::textRect(const Node& node, const SDL_Rect& r, const TextCache::Entry& e) {
  int x = node.align() == Align::Left ? r.x : node.align() == Align::Right ? r.x + r.w - e.w : r.x + (r.w - e.w) / 2;
  return {x, r.y + (r.h - e.h) / 2, e.w, e.h};
}

SDL_Rect SceneRenderer::extentOf(const Node& node) {
  const SDL_Rect r = pixelRect(node, scale_);
  SDL_Rect out = r;
  if (node.hasText()) {
    const int size = textPixels(node, scale_), own = ownTextPixels(node, scale_);
    if (const TextCache::Entry* e =
            texts_.get(node.text(), size, node.textColor(), r.w, r.h, node.align(), own < size ? own : 0)) {
      const SDL_Rect t = textRect(node, r, *e);
      SDL_UnionRect(&out, &t, &out);
    }
  }
  if (node.hasLine()) {
    // The points' box, widened by the line's half width and a pixel for its smoothing.
    const int half = static_cast<int>(std::ceil(std::max(0.5f, node.lineWidth() * scale_ / 2))) + 1;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (Vec2 p : node.points()) {
      const float x = r.x + p.x * scale_, y = r.y + r.h - p.y * scale_;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    const int lx = static_cast<int>(std::floor(x0)) - half, ly = static_cast<int>(std::floor(y0)) - half;
    const SDL_Rect l{lx, ly, static_cast<int>(std::ceil(x1)) + half - lx, static_cast<int>(std::ceil(y1)) + half - ly};
    SDL_UnionRect(&out, &l, &out);
  }
  return out;
}

void SceneRenderer::recordUnder(const Node& root, int dim, const SDL_Rect& all, SeenMap& out) const {
  for (int i = 0; i < dim; ++i) record(*root.children()[static_cast<std::size_t>(i)], {}, all, childPlace(0, i), out);
}

bool SceneRenderer::lastFrameIs(const Node& root, const SeenMap& now, const SeenMap& under) const {
  if (root.hasLine() || frameNodes_.size() != under.size() + 1) return false;
  const auto was = frameNodes_.find(&root), is = now.find(&root);
  if (was == frameNodes_.end() || is == now.end() || was->second.look != is->second.look) return false;
  for (const auto& [node, seen] : under) {
    const auto it = frameNodes_.find(node);
    if (it == frameNodes_.end() || it->second.look != seen.look) return false;
  }
  return true;
}

void dimPixels(Uint32* pixels, std::size_t n, Color c) {
  // SDL's blended fill: the colour taken at its alpha, what is there at the rest, each rounded down.
  const unsigned a = c.a, keep = 255 - a;
  const unsigned r = c.r * a / 255, g = c.g * a / 255, b = c.b * a / 255;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Four pixels at a time in 16-bit lanes; v * keep / 255 rounded down is (v * keep * 0x8081) >> 23.
  const __m128i zero = _mm_setzero_si128(), k = _mm_set1_epi16(static_cast<short>(keep));
  const __m128i magic = _mm_set1_epi16(static_cast<short>(0x8081));
  const __m128i add =
      _mm_setr_epi16(static_cast<short>(b), static_cast<short>(g), static_cast<short>(r), static_cast<short>(a),
                     static_cast<short>(b), static_cast<short>(g), static_cast<short>(r), static_cast<short>(a));
  auto lanes = [&](__m128i v) {
    return _mm_add_epi16(_mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(v, k), magic), 7), add);
  };
  for (; i + 4 <= n; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
    const __m128i lo = lanes(_mm_unpacklo_epi8(p, zero)), hi = lanes(_mm_unpackhi_epi8(p, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) {
    const Uint32 p = pixels[i];
    const unsigned pa = p >> 24, pr = (p >> 16) & 255, pg = (p >> 8) & 255, pb = p & 255;
    pixels[i] = ((keep * pa / 255 + a) << 24) | ((keep * pr / 255 + r) << 16) | ((keep * pg / 255 + g) << 8) |
                (keep * pb / 255 + b);
  }
}

bool SceneRenderer::dimTargetInto(SDL_Texture* to, const SDL_Rect& all, Color c) {
  constexpr int kRows = 64;  // a band at a time: no second picture of the screen in memory
  std::vector<Uint32> band(static_cast<std::size_t>(all.w) * kRows);
  for (int y = 0; y < all.h; y += kRows) {
    const SDL_Rect r{0, y, all.w, std::min(kRows, all.h - y)};
    if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, band.data(), all.w * 4) != 0) return false;
    dimPixels(band.data(), static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h), c);
    if (SDL_UpdateTexture(to, &r, band.data(), all.w * 4) != 0) return false;
  }
  return true;
}

void SceneRenderer::drawBackdrop(const Node& root, int dim, const SDL_Rect& all, const SDL_Rect& clip,
                                 SDL_Texture* target, SeenMap now, bool holdsUnder) {
  const Node& panel = *root.children()[static_cast<std::size_t>(dim)];
  std::string of = std::to_string(scale_) + ',' + std::to_string(all.w) + ',' + std::to_string(all.h) + ';';
  // The root as drawNode sees it: its own look, the panel's colour, what covers the screen.
  const SDL_Rect rr = pixelRect(root, scale_);
  for (int v : {rr.x, rr.y, rr.w, rr.h, int(root.hasFill()), int(root.fillColor().r), int(root.fillColor().g),
                int(root.fillColor().b), int(root.fillColor().a), int(root.filled()), int(root.hasText())}) {
    of += std::to_string(v);
    of += ',';
  }
  of += root.sprite() + '\x1f' + (root.hasText() ? root.text() : std::string()) + '{';
  const Color c = panel.fillColor();
  of += '}' + std::to_string(c.r) + ',' + std::to_string(c.g) + ',' + std::to_string(c.b) + ',' + std::to_string(c.a);
  of += ';' + std::to_string(reinterpret_cast<std::uintptr_t>(cover_));
  if (cover_ && now.count(cover_)) of += ',' + std::to_string(now[cover_].look);
  if (lower_ && lowerPanel_ == &panel && backdropPanel_ != &panel) {
    // The popup above closed: the panel's own backdrop, kept meanwhile, is taken back.
    std::swap(backdrop_, lower_);
    std::swap(backdropOf_, lowerOf_);
    std::swap(backdropNodes_, lowerNodes_);
    std::swap(backdropPanel_, lowerPanel_);
  }
  if (lower_ && !now.count(lowerPanel_)) dropLower();
  if (backdrop_ && backdropPanel_ && backdropPanel_ != &panel && now.count(backdropPanel_)) {
    // A popup over a dimming panel: the panel's backdrop is kept for when the popup closes.
    dropLower();
    lower_ = std::exchange(backdrop_, nullptr);
    lowerOf_ = std::move(backdropOf_);
    lowerNodes_ = std::move(backdropNodes_);
    lowerPanel_ = backdropPanel_;
    backdropOf_.clear();
    backdropNodes_.clear();
  }
  bool whole = !backdrop_ || of != backdropOf_;
  const SDL_Rect damage = changed(backdropNodes_, now, whole);
  SDL_Rect part{0, 0, 0, 0};
  if (!whole && intersect(damage, all, part) &&
      static_cast<long>(part.w) * part.h * 2 > static_cast<long>(all.w) * all.h)
    whole = true;  // most of it: drawn whole at the same cost
  if (!backdrop_)
    backdrop_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, all.w, all.h);
  backdropDrawn_ = 0;
  // The target shows what the panel dims, or is drawn whole anyway and shows it once drawn: read,
  // dimmed into the backdrop, and copied back (SDL's blended fill over the screen costs more).
  if (holdsUnder || (whole && backdrop_ && SDL_RectEquals(&clip, &all))) {
    SDL_RenderSetClipRect(renderer_, &all);
    if (!holdsUnder) drawUnderPanel(root, rr, dim, all, false);  // the target is cleared already
    cover_ = nullptr;
    if (backdrop_ && dimTargetInto(backdrop_, all, panel.fillColor())) {
      SDL_SetTextureBlendMode(backdrop_, SDL_BLENDMODE_NONE);
      SDL_RenderCopy(renderer_, backdrop_, nullptr, &all);
      backdropDrawn_ = static_cast<std::size_t>(all.w) * static_cast<std::size_t>(all.h);
      backdropOf_ = std::move(of);
      backdropNodes_ = std::move(now);
    } else {
      drawFill(panel, pixelRect(panel, scale_), {});  // the target is left as it was: dimmed there
      if (backdrop_) SDL_DestroyTexture(backdrop_);   // drawn whole next time
      backdrop_ = nullptr;
      backdropOf_.clear();
      backdropNodes_.clear();
    }
    SDL_RenderSetClipRect(renderer_, &clip);
    backdropPanel_ = backdrop_ ? &panel : nullptr;
    return;
  }
  if (!whole && SDL_RectEmpty(&part)) {
    backdropNodes_ = std::move(now);  // changed off the screen, or not at all
  } else {
    if (backdrop_ && SDL_SetRenderTarget(renderer_, backdrop_) == 0) {
      const SDL_Rect& in = whole ? all : part;
      SDL_RenderSetClipRect(renderer_, &in);
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderFillRect(renderer_, &in);
      drawUnderPanel(root, rr, dim, in);
      backdropDrawn_ = static_cast<std::size_t>(in.w) * static_cast<std::size_t>(in.h);
      SDL_SetRenderTarget(renderer_, target);
      backdropOf_ = std::move(of);
      backdropNodes_ = std::move(now);
    } else {
      if (backdrop_) SDL_DestroyTexture(backdrop_);
      backdrop_ = nullptr;
      backdropOf_.clear();
      backdropNodes_.clear();
    }
  }
  SDL_RenderSetClipRect(renderer_, &clip);
  backdropPanel_ = backdrop_ ? &panel : nullptr;
  if (backdrop_) {
    cover_ = nullptr;  // whatever covered the screen was under the panel
    SDL_SetTextureBlendMode(backdrop_, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, backdrop_, nullptr, &all);
    return;
  }
  // No texture to keep it in: drawn straight into the target.
  drawUnderPanel(root, rr, dim, clip);
}

// The root's own look, the panels below the dimmed one, and the dimming panel's colour (withDim).
void SceneRenderer::drawUnderPanel(const Node& root, const SDL_Rect& rr, int dim, const SDL_Rect& clip, bool withDim) {
  if (cover_ == &root) cover_ = nullptr;
  SDL_Rect seen;
  if (!cover_ && intersect(clip, rr, seen)) {
    if (root.hasFill()) drawFill(root, rr, {});
    if (!root.sprite().empty()) drawSprite(root, rr, {});
    if (root.hasText()) drawText(root, rr, {});
  }
  for (int i = 0; i < dim; ++i) drawNode(*root.children()[static_cast<std::size_t>(i)], {}, clip);
  if (!withDim) return;
  const Node& panel = *root.children()[static_cast<std::size_t>(dim)];
  drawFill(panel, pixelRect(panel, scale_), {});
}

void SceneRenderer::drawFill(const Node& node, const SDL_Rect& r, Look look) {
  // Grey comes first and dark is applied to the result, so a held button that cannot be pressed
  // shows both.
  Color c = look.grey ? greyed(node.fillColor()) : node.fillColor();
  if (look.dark) {
    // A channel of 200 becomes 200 * 176 / 255 = 138.
    c.r = static_cast<std::uint8_t>(c.r * kDark / 255);
    c.g = static_cast<std::uint8_t>(c.g * kDark / 255);
    c.b = static_cast<std::uint8_t>(c.b * kDark / 255);
  }
  if (c.a == 0) return;
  SDL_Rect to = r;
  // The bar grows from the left: 200 pixels wide at 0.25 fills 50.
  if (node.filled()) to.w = px(r.w * node.fillAmount());
  // A solid colour simply replaces what is there; only a see-through one needs blending.
  SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderFillRect(renderer_, &to);
}

void SceneRenderer::drawSprite(const Node& node, const SDL_Rect& r, Look look) {
  SDL_Texture* tex = sprites_.get(node.sprite(), r.w, r.h, look.grey);
  if (!tex) return;
  Uint8 m = look.dark ? kDark : 255;
  // The texture comes from a cache and keeps its last tint, so the tint is set at every use, also
  // back to 255.
  SDL_SetTextureColorMod(tex, m, m, m);
  if (!node.filled()) {
    SDL_RenderCopy(renderer_, tex, nullptr, &r);
    return;
  }
  // A filled bar shows the left part of its picture.
  int w = px(r.w * node.fillAmount());
  if (w <= 0) return;
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  // The source is measured in the texture's own pixels, which may differ from the box: at 0.3, a
  // texture 100 wide gives its first 30 columns to 60 pixels of a 200-pixel box. At least one
  // column is taken, so the source is never empty.
  SDL_Rect from{0, 0, std::max(1, px(tw * node.fillAmount())), th};
  SDL_Rect to{r.x, r.y, w, r.h};
  SDL_RenderCopy(renderer_, tex, &from, &to);
}

void SceneRenderer::drawText(const Node& node, const SDL_Rect& r, Look look) {
  const int size = textPixels(node, scale_), own = ownTextPixels(node, scale_);
  const TextCache::Entry* e =
      texts_.get(node.text(), size, node.textColor(), r.w, r.h, node.align(), own < size ? own : 0);
  if (!e) return;
  const SDL_Rect to = textRect(node, r, *e);
  Uint8 m = look.dark ? kDark : 255;
  SDL_SetTextureColorMod(e->texture, m, m, m);
  SDL_SetTextureAlphaMod(e->texture, look.grey ? kGreyAlpha : 255);
  SDL_RenderCopy(renderer_, e->texture, nullptr, &to);
}

// Each segment is a quad of the line's width; where two meet, a square of that width hides
// the notch between them.
void SceneRenderer::drawLine(const Node& node, const SDL_Rect& r, Look look) {
  Color c = look.grey ? greyed(node.lineColor()) : node.lineColor();
  const SDL_Color col{c.r, c.g, c.b, c.a};
  // Half the width in pixels, at least 0.5, so a thin line at a small scale stays one pixel wide.
  const float half = std::max(0.5f, node.lineWidth() * scale_ / 2);
  // Points count from the node's lower left corner with y upwards; this turns them into target
  // pixels.
  auto at = [&](Vec2 p) { return SDL_FPoint{r.x + p.x * scale_, r.y + r.h - p.y * scale_}; };
  std::vector<SDL_Vertex> v;
  std::vector<int> idx;
  auto quad = [&](SDL_FPoint a, SDL_FPoint b, SDL_FPoint cc, SDL_FPoint d) {
    const int base = static_cast<int>(v.size());
    for (SDL_FPoint p : {a, b, cc, d}) v.push_back({p, col, {0, 0}});
    // Two triangles that share the diagonal from the first corner to the third.
    for (int i : {0, 1, 2, 0, 2, 3}) idx.push_back(base + i);
  };
  const std::vector<Vec2>& pts = node.points();
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const SDL_FPoint a = at(pts[i]), b = at(pts[i + 1]);
    const float dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    // Two equal points in a row have no direction, and their length would divide by zero below.
    if (len <= 0) continue;
    // The offset across the segment, half a width long: for a level segment at y 10 with half 2 it
    // is 0 and 2, so the quad spans y 8 to 12.
    const float nx = -dy / len * half, ny = dx / len * half;
    quad({a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny});
    if (i > 0)
      quad({a.x - half, a.y - half}, {a.x + half, a.y - half}, {a.x + half, a.y + half}, {a.x - half, a.y + half});
  }
  // Fewer than two points, or only equal ones, leave nothing to draw.
  if (idx.empty()) return;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(renderer_, nullptr, v.data(), static_cast<int>(v.size()), idx.data(),
                     static_cast<int>(idx.size()));
}

}  // namespace dl::sdl
