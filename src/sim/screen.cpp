// The bot's view of the screen: one walk over the shown tree that answers the press rule for every
// button at once.
//
// The press rule asks, for each button, what a hit test from the root meets at the middle of its
// visible part. A hit test meets the last node in drawing order (the walk's order) that takes the
// pointer and whose box, cut by its clipping parents, holds the point. So one walk records every
// shown node that takes the pointer with that cut box, and a button passes when the last record
// holding its press point lies within its own branch. The boxes are computed down the walk with
// the same formulas the press rule uses, so the answers agree to the bit.
#include "sim/screen.hpp"

#include <algorithm>
#include <limits>

#include "core/BtnWork.hpp"
#include "platform/press_rule.hpp"

namespace dl::sim {

namespace {

struct Box {
  float x0, y0, x1, y1;
  bool holds(Vec2 p) const { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; }
  Box cut(const Box& b) const {
    return {std::max(x0, b.x0), std::max(y0, b.y0), std::min(x1, b.x1), std::min(y1, b.y1)};
  }
};

constexpr float kInf = std::numeric_limits<float>::infinity();

// A shown, bound, interactable button, and where its branch ends among the takers.
struct Candidate {
  Node* node;
  Box seen;
  std::size_t at;   // its own place among the takers
  std::size_t end;  // one past the last taker of its branch
};

struct Walk {
  std::vector<Box> takers;  // shown nodes a hit test can stop at, cut by the clipping nodes above
  std::vector<Candidate> candidates;

  // o and s: the node's canvas origin and size; clip: the boxes of the clipping nodes above it.
  void visit(Node& n, Vec2 o, Vec2 s, const Box& clip, bool candidate) {
    const Box own{o.x, o.y, o.x + s.x, o.y + s.y};
    const Box seen = own.cut(clip);
    std::size_t mine = 0;
    const bool asks = candidate && n.isButton() && n.interactable() && n.hasHandler();
    if (takesPointer(n)) {
      mine = takers.size();
      takers.push_back(seen);
    }
    const std::size_t slot = candidates.size();
    if (asks) candidates.push_back({&n, seen, mine, 0});
    const Box below = n.clip() ? seen : clip;
    for (const auto& k : n.children()) {
      if (k->active()) visit(*k, k->canvasOriginIn(o, s), k->effectiveSizeIn(s), below, true);
    }
    if (asks) candidates[slot].end = takers.size();
  }

  // What the press rule says of a candidate: a visible part, and the topmost taker at its middle
  // within its own branch.
  bool passes(const Candidate& c) const {
    const Box& b = c.seen;
    if (b.x1 <= b.x0 || b.y1 <= b.y0) return false;
    const Vec2 p{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
    for (std::size_t i = takers.size(); i-- > c.at;) {
      if (takers[i].holds(p)) return i < c.end;
    }
    return false;
  }
};

std::string childText(const Node& n, const char* name) {
  for (const auto& c : n.children()) {
    if (c->name() == name && c->active() && c->hasText()) return c->text();
  }
  return "";
}

// A list item's place among the items of its content area, counted as resolvePath counts.
int itemNumber(const Node& area, const Node& item, int& seen) {
  for (const auto& c : area.children()) {
    if (c->component()) {
      if (c.get() == &item) return seen;
      ++seen;
    } else if (int at = itemNumber(*c, item, seen); at >= 0) {
      return at;
    }
  }
  return -1;
}

// Names from the root down, as Node::path joins them, in one string.
std::string pathOf(const Node& n) {
  const Node* chain[64];
  std::size_t depth = 0, length = 0;
  for (const Node* at = &n; at->parent() && depth < 64; at = at->parent()) {
    chain[depth++] = at;
    length += at->name().size() + 1;
  }
  if (depth == 64) return n.path();
  std::string out;
  out.reserve(length + 8);
  while (depth-- > 0) {
    out += chain[depth]->name();
    if (depth) out += '/';
  }
  return out;
}

Choice choiceFor(Node& n) {
  Choice c;
  c.node = &n;
  if (auto* w = n.componentAs<BtnWork>()) {
    c.kind = w->btn_type;
    c.index = w->btn_index;
    Node* area = n.parent();
    int seen = 0;
    c.path = pathOf(*area);
    c.path += "/#";
    c.path += std::to_string(itemNumber(*area, n, seen));
    c.label = childText(n, "txt0");
    c.detail = childText(n, "txt1");
  } else {
    c.path = pathOf(n);
    c.label = n.hasText() ? n.text() : childText(n, "txt");
    if (c.label.empty()) c.label = childText(n, "txt0");
  }
  return c;
}

// The last screen looked at, on this thread: while its tree has neither changed its shape nor
// anything else, the same buttons pass.
struct Seen {
  const Node* root = nullptr;
  std::uint64_t structure = 0, revision = 0;
  std::vector<Node*> passed;
};

}  // namespace

std::vector<Choice> pressable(Game& game) {
  Node& root = game.root();
  if (!root.active()) return {};  // a hit test meets nothing
  std::vector<Choice> out;
  thread_local Seen seen;
  if (seen.root == &root && seen.structure == root.structure() && seen.revision == root.revision()) {
    out.reserve(seen.passed.size());
    for (Node* n : seen.passed) out.push_back(choiceFor(*n));
    return out;
  }
  thread_local Walk walk;
  walk.takers.clear();
  walk.candidates.clear();
  walk.visit(root, root.canvasOrigin(), root.effectiveSize(), {-kInf, -kInf, kInf, kInf}, false);
  seen.passed.clear();
  out.reserve(walk.candidates.size());
  for (const Candidate& c : walk.candidates) {
    if (!walk.passes(c)) continue;
    seen.passed.push_back(c.node);
    out.push_back(choiceFor(*c.node));
  }
  seen.root = &root;
  seen.structure = root.structure();
  seen.revision = root.revision();
  return out;
}

const Choice* findEnding(const std::vector<Choice>& choices, std::string_view suffix) {
  for (const Choice& c : choices) {
    if (std::string_view(c.path).ends_with(suffix)) return &c;
  }
  return nullptr;
}

}  // namespace dl::sim
