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
Node* hitNode(Node& n, Vec2 p, Vec2 o, Vec2 s) {
  bool inside = inBox(p, o, s);
  if (n.clip() && !inside) return nullptr;
  const auto& kids = n.children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    Node& k = **it;
    if (!k.active()) continue;
    if (Node* hit = hitNode(k, p, k.canvasOriginIn(o, s), k.effectiveSizeIn(s))) return hit;
  }
  return inside && takesPointer(n) ? &n : nullptr;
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
