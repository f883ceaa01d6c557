// The press rule: shown, a bound and interactable button, and the topmost thing where it is.
#include "platform/press_rule.hpp"

#include <algorithm>
#include <limits>

namespace dl {

namespace {

bool inBox(Vec2 p, Vec2 o, Vec2 s) {
  return p.x >= o.x && p.x < o.x + s.x && p.y >= o.y && p.y < o.y + s.y;
}

// The walk carries each node's origin and size down, so a hit test costs one step per node
// rather than one walk up to the root per node.
// A bare label: drawn text alone, nothing a finger is stopped by around a small button.
bool bareText(const Node& n) {
  return !n.hasFill() && n.sprite().empty() && !n.isButton() && n.panelClass().empty();
}

Node* hitNode(Node& n, Vec2 p, Vec2 o, Vec2 s, bool texts = true) {
  bool inside = inBox(p, o, s);
  if (n.clip() && !inside) return nullptr;
  const auto& kids = n.children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    Node& k = **it;
    if (!k.active()) continue;
    if (Node* hit = hitNode(k, p, k.canvasOriginIn(o, s), k.effectiveSizeIn(s), texts)) return hit;
  }
  return inside && takesPointer(n) && (texts || !bareText(n)) ? &n : nullptr;
}

bool isAncestor(const Node* a, const Node* n) {
  for (; n; n = n->parent()) {
    if (n == a) return true;
  }
  return false;
}

struct Box {
  float x0, y0, x1, y1;
};

constexpr float kFar = std::numeric_limits<float>::infinity();

// The same for a tree deeper than any layout makes, walking up for each clipping viewport.
Box visibleBoxUpward(const Node& node) {
  Vec2 o = node.canvasOrigin();
  Vec2 s = node.effectiveSize();
  Box b{o.x, o.y, o.x + s.x, o.y + s.y};
  for (const Node* p = node.parent(); p; p = p->parent()) {
    if (!p->clip()) continue;
    Vec2 po = p->canvasOrigin();
    Vec2 ps = p->effectiveSize();
    b = {std::max(b.x0, po.x), std::max(b.y0, po.y), std::min(b.x1, po.x + ps.x), std::min(b.y1, po.y + ps.y)};
  }
  return b;
}

// The node's rectangle cut by every clipping viewport above it. The origins and sizes are worked
// out from the root down, once each, with the formulas canvasOrigin() uses.
Box visibleBox(const Node& node) {
  constexpr std::size_t kDeep = 64;
  const Node* chain[kDeep];
  std::size_t depth = 0;
  for (const Node* p = &node; p && depth < kDeep; p = p->parent()) chain[depth++] = p;
  if (depth == kDeep) return visibleBoxUpward(node);
  const Node& root = *chain[depth - 1];
  Vec2 o = root.canvasOrigin();
  Vec2 s = root.effectiveSize();
  Box clip{-kFar, -kFar, kFar, kFar};
  for (std::size_t i = depth - 1;; --i) {
    const Node& n = *chain[i];
    if (i + 1 < depth) {
      o = n.canvasOriginIn(o, s);
      s = n.effectiveSizeIn(s);
    }
    if (i == 0)
      return {std::max(o.x, clip.x0), std::max(o.y, clip.y0), std::min(o.x + s.x, clip.x1),
              std::min(o.y + s.y, clip.y1)};
    if (n.clip())
      clip = {std::max(clip.x0, o.x), std::max(clip.y0, o.y), std::min(clip.x1, o.x + s.x),
              std::min(clip.y1, o.y + s.y)};
  }
}

// The middle of a box: where the press rule looks for what lies on top.
Vec2 middle(const Box& b) {
  return {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
}

}  // namespace

bool contains(const Node& node, Vec2 p) {
  return inBox(p, node.canvasOrigin(), node.effectiveSize());
}

Vec2 pressPoint(const Node& node) {
  return middle(visibleBox(node));
}

Node* hitTest(Node& root, Vec2 p) {
  if (!root.active()) return nullptr;
  return hitNode(root, p, root.canvasOrigin(), root.effectiveSize());
}

std::string pressRefusal(Node& node) {
  for (Node* n = &node; n && n->parent(); n = n->parent()) {
    if (!n->active()) return n == &node ? node.path() + " is hidden" : node.path() + ": " + n->path() + " is hidden";
  }
  if (!node.isButton()) return node.path() + " is not a button";
  if (!node.interactable()) return node.path() + " is not interactable";
  if (!node.hasHandler()) return node.path() + " has no handler bound";
  return "";
}

bool canPress(Node& root, Node& node) {
  for (Node* n = &node; n && n->parent(); n = n->parent()) {
    if (!n->active()) return false;
  }
  if (!node.isButton() || !node.interactable() || !node.hasHandler()) return false;
  const Box b = visibleBox(node);
  if (b.x1 <= b.x0 || b.y1 <= b.y0) return false;
  return isAncestor(&node, hitTest(root, middle(b)));
}

namespace {

// The box cut only by the viewports above the node.
Box clipAbove(const Node& node) {
  Box b{-kFar, -kFar, kFar, kFar};
  for (const Node* p = node.parent(); p; p = p->parent()) {
    if (!p->clip()) continue;
    Vec2 po = p->canvasOrigin();
    Vec2 ps = p->effectiveSize();
    b = {std::max(b.x0, po.x), std::max(b.y0, po.y), std::min(b.x1, po.x + ps.x), std::min(b.y1, po.y + ps.y)};
  }
  return b;
}

Box touchBox(const Node& node, float minSize) {
  const Box v = visibleBox(node);
  const Vec2 m = middle(v);
  const float hw = std::max(v.x1 - v.x0, minSize) / 2, hh = std::max(v.y1 - v.y0, minSize) / 2;
  const Box c = clipAbove(node);
  return {std::max(m.x - hw, c.x0), std::max(m.y - hh, c.y0), std::min(m.x + hw, c.x1), std::min(m.y + hh, c.y1)};
}

float distance(const Box& b, Vec2 p) {
  const float dx = std::max({b.x0 - p.x, 0.0f, p.x - b.x1});
  const float dy = std::max({b.y0 - p.y, 0.0f, p.y - b.y1});
  return dx * dx + dy * dy;
}

struct Reach {
  Node& root;
  const Node* hit;
  Vec2 p;
  float minSize;
  bool pastHit = false;  // the walk, in drawing order, has passed the hit node
  Node* best = nullptr;
  float bestDistance = kFar;

  void walk(Node& n) {
    if (!n.active()) return;
    if (&n == hit) pastHit = true;
    if (n.isButton()) consider(n);
    for (const auto& c : n.children()) walk(*c);
  }

  void consider(Node& b) {
    const Box t = touchBox(b, minSize);
    if (!inBox(p, {t.x0, t.y0}, {t.x1 - t.x0, t.y1 - t.y0})) return;
    // The margin lies at the button's own depth: what is drawn above the button takes the finger
    // (a bare label's box does not).
    if (hit && !pastHit) return;
    const float d = distance(visibleBox(b), p);
    if (d >= bestDistance || !canPress(root, b)) return;
    best = &b;
    bestDistance = d;
  }
};

}  // namespace

bool inTouchArea(const Node& node, Vec2 p, float minSize) {
  const Box t = touchBox(node, minSize);
  return inBox(p, {t.x0, t.y0}, {t.x1 - t.x0, t.y1 - t.y0});
}

Node* nearestInReach(Node& root, Node* hit, Vec2 p, float minSize) {
  if (minSize <= 0) return nullptr;
  // What lies under the finger once bare labels are looked through: their boxes are often
  // wider than their words and would shield a button beside them.
  if (hit && bareText(*hit))
    hit = root.active() ? hitNode(root, p, root.canvasOrigin(), root.effectiveSize(), false) : nullptr;
  Reach r{root, hit, p, minSize};
  r.walk(root);
  return r.best;
}

std::string pressRefusal(Node& root, Node& node) {
  std::string why = pressRefusal(node);
  if (!why.empty()) return why;
  const Box b = visibleBox(node);
  if (b.x1 <= b.x0 || b.y1 <= b.y0) return node.path() + " is out of view";
  Node* hit = hitTest(root, middle(b));
  if (!isAncestor(&node, hit)) return node.path() + " is covered by " + (hit ? hit->path() : std::string("nothing"));
  return "";
}

}  // namespace dl
