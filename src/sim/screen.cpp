// The bot's view of the screen: one walk over the shown tree that answers the press rule for every
// button at once.
//
// The press rule asks, for each button, what a hit test from the root meets at the middle of its
// visible part. A hit test meets the last node in drawing order (the walk's order) that takes the
// pointer and whose box, cut by its clipping parents, holds the point. So one walk records every
// shown node that takes the pointer with that cut box, and a button passes when the last record
// holding its press point lies within its own branch. The boxes are computed down the walk with
// the same formulas the press rule uses, so the answers agree to the bit.
//
// A box that holds no point can neither stop a hit test nor be pressed, so it is not recorded, and
// nothing is walked below a clipping node whose cut box is empty: every box there is empty too.
//
//   Box, Candidate, Kept, Walk   the walk: the takers, the buttons that ask a press, the branches
//                                kept from the look before
//   childText, itemNumber,       a button's texts and path, read again only when they changed
//   pathOf, Described,
//   readPath, readTexts,
//   describe
//   Look, pressable              this thread's last look and the choices it found
//   press                        a choice pressed on the look's answer, or by its path
//   forgetLook, findEnding
#include "sim/screen.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <unordered_map>

#include "core/BtnWork.hpp"
#include "platform/press_rule.hpp"

namespace dl::sim {

namespace {

struct Box {
  float x0, y0, x1, y1;
  bool holds(Vec2 p) const { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; }
  // No point passes holds(): an empty, inverted or undefined box.
  bool holdsNothing() const { return !(x0 < x1 && y0 < y1); }
  // Empty by its order alone; every box cut by it is then empty or undefined too.
  bool inverted() const { return x1 <= x0 || y1 <= y0; }
  Box cut(const Box& b) const {
    return {std::max(x0, b.x0), std::max(y0, b.y0), std::min(x1, b.x1), std::min(y1, b.y1)};
  }
};

constexpr float kInf = std::numeric_limits<float>::infinity();

// A shown, bound, interactable button, and where its branch ends among the takers.
struct Candidate {
  Node* node;
  Vec2 point;       // the middle of its visible part
  std::size_t at;   // its own place among the takers
  std::size_t end;  // one past the last taker of its branch
};

bool asksPress(const Node& n) {
  return n.isButton() && n.interactable() && n.hasHandler();
}

bool same(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
bool same(Vec2 a, Vec2 b) {
  return same(a.x, b.x) && same(a.y, b.y);
}
bool same(const Box& a, const Box& b) {
  return same(a.x0, b.x0) && same(a.y0, b.y0) && same(a.x1, b.x1) && same(a.y1, b.y1);
}

// What one branch added to a walk, kept for the next look: the walk of a branch depends only on the
// branch (its branch revision, which every change of its nodes, children, looks and handlers moves)
// and on the origin, size and clip it is given, so while those read the same, walking it again
// would add the same records. Names and components do not enter the walk: the choices read them
// afresh. A node made anew where an old one lay has a branch revision never seen. The kept
// branches of a node's children hang below its own, by their places.
struct Kept {
  const Node* node = nullptr;
  std::uint64_t revision = 0;
  Vec2 origin{}, size{};
  Box clip{};
  std::vector<Box> takers;
  std::vector<Candidate> candidates;  // their places counted from the branch's first taker
  std::vector<Kept> children;

  bool holds(const Node& n, Vec2 o, Vec2 s, const Box& c) const {
    return node == &n && revision == n.branchRevision() && same(origin, o) && same(size, s) && same(clip, c);
  }
};

struct Walk {
  std::vector<Box> takers;  // shown nodes a hit test can stop at, cut by the clipping nodes above
  std::vector<Candidate> candidates;

  // o and s: the node's canvas origin and size; clip: the boxes of the clipping nodes above it;
  // kept: what the node's children added to the look before.
  void visit(Node& n, Vec2 o, Vec2 s, const Box& clip, bool candidate, Kept& kept) {
    const Box seen = Box{o.x, o.y, o.x + s.x, o.y + s.y}.cut(clip);
    const bool shows = !seen.holdsNothing();
    const std::size_t slot = candidates.size();
    const bool asks = shows && candidate && asksPress(n);
    if (asks) candidates.push_back({&n, {(seen.x0 + seen.x1) / 2, (seen.y0 + seen.y1) / 2}, takers.size(), 0});
    if (shows && takesPointer(n)) takers.push_back(seen);
    const Box& below = n.clip() ? seen : clip;
    if (!below.inverted()) visitChildren(n, o, s, below, kept.children);
    if (asks) candidates[slot].end = takers.size();
  }

  // A child that holds only itself is walked; a branch is taken from the look before when neither
  // it nor where it stands has changed, and walked and kept otherwise.
  void visitChildren(Node& n, Vec2 o, Vec2 s, const Box& clip, std::vector<Kept>& kept) {
    const auto& kids = n.children();
    const std::size_t count = kids.size();
    if (kept.size() != count) kept.resize(count);
    // read once: the records the walk adds cannot move the children or their kept branches
    const std::unique_ptr<Node>* kid = kids.data();
    Kept* keptOf = kept.data();
    for (std::size_t i = 0; i < count; ++i) {
      Node& k = *kid[i];
      if (!k.active()) continue;
      const Vec2 ko = k.canvasOriginIn(o, s), ks = k.effectiveSizeIn(s);
      Kept& mine = keptOf[i];
      if (k.children().empty()) {
        visitLeaf(k, ko, ks, clip);
      } else if (mine.holds(k, ko, ks, clip)) {
        take(mine);
      } else {
        const std::size_t takersFrom = takers.size(), candidatesFrom = candidates.size();
        visit(k, ko, ks, clip, true, mine);
        keep(mine, k, ko, ks, clip, takersFrom, candidatesFrom);
      }
    }
  }

  void visitLeaf(Node& n, Vec2 o, Vec2 s, const Box& clip) {
    const Box seen = Box{o.x, o.y, o.x + s.x, o.y + s.y}.cut(clip);
    if (seen.holdsNothing()) return;
    if (asksPress(n))
      candidates.push_back({&n, {(seen.x0 + seen.x1) / 2, (seen.y0 + seen.y1) / 2}, takers.size(), takers.size() + 1});
    if (takesPointer(n)) takers.push_back(seen);
  }

  void take(const Kept& k) {
    const std::size_t base = takers.size();
    takers.insert(takers.end(), k.takers.begin(), k.takers.end());
    for (Candidate c : k.candidates) {
      c.at += base;
      c.end += base;
      candidates.push_back(c);
    }
  }

  void keep(Kept& k, const Node& n, Vec2 o, Vec2 s, const Box& c, std::size_t takersFrom,
            std::size_t candidatesFrom) const {
    k.node = &n;
    k.revision = n.branchRevision();
    k.origin = o;
    k.size = s;
    k.clip = c;
    k.takers.assign(takers.begin() + static_cast<std::ptrdiff_t>(takersFrom), takers.end());
    k.candidates.clear();
    for (std::size_t i = candidatesFrom; i < candidates.size(); ++i) {
      Candidate d = candidates[i];
      d.at -= takersFrom;
      d.end -= takersFrom;
      k.candidates.push_back(d);
    }
  }

  std::size_t cover = 0;  // one past the topmost taker holding the whole screen, or 0

  void findCover(const Box& screen) {
    for (cover = takers.size(); cover > 0; --cover) {
      const Box& b = takers[cover - 1];
      if (b.x0 <= screen.x0 && b.y0 <= screen.y0 && b.x1 >= screen.x1 && b.y1 >= screen.y1) return;
    }
  }

  // What the press rule says of a candidate: the topmost taker at its middle lies within its own
  // branch. A screen-wide taker above the branch that holds the middle settles it at once.
  bool passes(const Candidate& c) const {
    const Box* t = takers.data();
    if (cover > c.end && t[cover - 1].holds(c.point)) return false;
    for (std::size_t i = takers.size(); i-- > c.at;) {
      if (t[i].holds(c.point)) return i < c.end;
    }
    return false;
  }
};

// The text of a shown, texted child of that name, into out.
void childText(const Node& n, std::string_view name, std::string& out) {
  for (const auto& c : n.children()) {
    if (c->active() && c->hasText() && c->name() == name) {
      out = c->text();
      return;
    }
  }
  out.clear();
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

// Names from the root down, as Node::path joins them, into out: measured first, then written.
void pathOf(const Node& n, std::string& out) {
  const Node* chain[64];
  std::size_t depth = 0, length = 0;
  for (const Node* at = &n; at->parent() && depth < 64; at = at->parent()) {
    chain[depth++] = at;
    length += at->name().size() + 1;
  }
  if (depth == 64) {
    out = n.path();
    return;
  }
  out.resize(length ? length - 1 : 0);
  char* to = out.data();
  while (depth-- > 0) {
    const std::string& name = chain[depth]->name();
    to = std::copy(name.begin(), name.end(), to);
    if (depth) *to++ = '/';
  }
}

thread_local std::uint64_t lastStamp = 0;  // outlives forgetLook, so no stamp comes back

// A button's path and texts as last read, with what they were read from. A path is the names from
// the root down and, for a list item, its place among its area's items: every name lies in its
// parent's children structure, the place in the area's structure, so while those all read the
// same the path does too; while the root's structure reads the same, nothing anywhere was added,
// removed or renamed, so none of them is read. The texts lie in the button's own branch and children.
struct Described {
  static constexpr std::size_t kDeep = 24;
  const Node* node = nullptr;
  std::uint64_t chain[kDeep]{};  // the parents' children structures, nearest first
  std::size_t depth = 0;         // 0: nothing read yet, or too deep to remember
  std::uint64_t area = 0;        // a list item's area structure
  std::uint64_t revision = 0, kids = 0;
  std::uint64_t tree = 0;         // the root's structure when the path last read the same
  const BtnWork* work = nullptr;  // its list item's component, as found at the root's structure workAt
  std::uint64_t workAt = 0;
  bool item = false;
  std::string path, label, detail;
  std::uint64_t pathStamp = 0, textStamp = 0;

  bool samePath(const Node& n, std::uint64_t rootStructure) {
    if (node != &n || depth == 0) return false;
    if (tree == rootStructure) return true;
    if (item && area != n.parent()->structure()) return false;
    std::size_t at = 0;
    for (const Node* p = n.parent(); p; p = p->parent()) {
      if (at == depth || chain[at++] != p->childrenStructure()) return false;
    }
    if (at != depth) return false;
    tree = rootStructure;
    return true;
  }
  void notePath(const Node& n, bool isItem, std::uint64_t rootStructure) {
    node = &n;
    tree = rootStructure;
    item = isItem;
    area = isItem ? n.parent()->structure() : 0;
    depth = 0;
    for (const Node* p = n.parent(); p; p = p->parent()) {
      if (depth == kDeep) {
        depth = 0;
        return;
      }
      chain[depth++] = p->childrenStructure();
    }
  }
  bool sameTexts(const Node& n) const { return revision == n.branchRevision() && kids == n.childrenStructure(); }
};

// Reads the path of n into d, with a new stamp when it reads differently.
void readPath(Node& n, bool item, Described& d, std::string& fresh, std::uint64_t rootStructure) {
  if (item) {
    const Node* area = n.parent();
    int seen = 0;
    pathOf(*area, fresh);
    fresh += "/#";
    fresh += std::to_string(itemNumber(*area, n, seen));
  } else {
    pathOf(n, fresh);
  }
  if (d.pathStamp == 0 || fresh != d.path) {
    d.path.swap(fresh);
    d.pathStamp = ++lastStamp;
  }
  d.notePath(n, item, rootStructure);
}

// Reads the label (and a list item's detail) of n into d, with a new stamp.
void readTexts(Node& n, bool item, Described& d) {
  if (item) {
    childText(n, "txt0", d.label);
    childText(n, "txt1", d.detail);
  } else {
    if (n.hasText()) {
      d.label = n.text();
    } else {
      childText(n, "txt", d.label);
    }
    if (d.label.empty()) childText(n, "txt0", d.label);
    d.detail.clear();
  }
  d.revision = n.branchRevision();
  d.kids = n.childrenStructure();
  d.textStamp = ++lastStamp;
}

// Fills every field of c for the button n from what d remembers of it, reading afresh only what
// changed, and copying strings into c only where c held others.
void describe(Node& n, Choice& c, Described& d, std::string& fresh, std::uint64_t rootStructure) {
  c.node = &n;
  c.role = n.role();
  if (d.node != &n || d.workAt != rootStructure) {  // a component is given only with a new structure
    d.work = n.component() ? n.componentAs<BtnWork>() : nullptr;
    d.workAt = rootStructure;
  }
  const BtnWork* w = d.work;
  c.kind = w ? w->btn_type : -1;
  c.index = w ? w->btn_index : -1;
  if (!d.samePath(n, rootStructure) || d.item != (w != nullptr)) {
    readPath(n, w != nullptr, d, fresh, rootStructure);
    readTexts(n, w != nullptr, d);
  } else if (!d.sameTexts(n)) {
    readTexts(n, w != nullptr, d);
  }
  if (c.pathStamp != d.pathStamp) {
    c.path = d.path;
    c.pathStamp = d.pathStamp;
  }
  if (c.textStamp != d.textStamp) {
    c.label = d.label;
    c.detail = d.detail;
    c.textStamp = d.textStamp;
  }
}

// The last look on this thread: while its tree has neither changed its shape nor anything else,
// the same buttons pass with the same texts. The vectors keep their room from look to look, and the
// choices their strings: a look fills the first places, those past it wait for a longer one.
struct Look {
  const Node* root = nullptr;
  std::uint64_t structure = 0, revision = 0;
  std::vector<Choice> places;
  std::size_t count = 0;  // the places this look filled
  Kept kept;              // what the root's branches added
  Walk walk;
  std::string fresh;                                     // room to build a path in
  std::unordered_map<const Node*, Described> described;  // by button, emptied when it grows large

  Described& describedOf(const Node& n) {
    if (described.size() > 4096) described.clear();
    return described[&n];
  }

  Choice& next(std::size_t at) { return at < places.size() ? places[at] : places.emplace_back(); }
  Choices choices() const { return {places.data(), count}; }
};

thread_local Look look;

}  // namespace

Choices pressable(Playthrough& game) {
  Node& root = game.root();
  if (look.root == &root && look.structure == root.structure() && look.revision == root.revision())
    return look.choices();
  look.root = nullptr;
  Walk& walk = look.walk;
  walk.takers.clear();
  walk.candidates.clear();
  walk.cover = 0;
  if (root.active()) {  // else a hit test meets nothing
    const Vec2 o = root.canvasOrigin(), size = root.effectiveSize();
    walk.visit(root, o, size, {-kInf, -kInf, kInf, kInf}, false, look.kept);
    walk.findCover({o.x, o.y, o.x + size.x, o.y + size.y});
  }
  std::size_t count = 0;
  for (const Candidate& c : walk.candidates) {
    if (!walk.passes(c)) continue;
    describe(*c.node, look.next(count++), look.describedOf(*c.node), look.fresh, root.structure());
  }
  look.count = count;
  look.root = &root;
  look.structure = root.structure();
  look.revision = root.revision();
  return look.choices();
}

void press(Playthrough& game, const Choice& choice, bool held) {
  const Choices cs = look.choices();
  const std::less<const Choice*> before;
  const bool ours = look.root && !before(&choice, cs.data()) && before(&choice, cs.data() + cs.size());
  if (!ours) {
    game.press(choice.path, held);
    return;
  }
  game.pressSeen(*choice.node, choice.path, {look.root, look.structure, look.revision}, held);
}

void forgetLook() {
  look = Look{};
}

const Choice* findEnding(const Choices& choices, std::string_view suffix) {
  if (suffix.empty()) return choices.empty() ? nullptr : &choices.front();
  for (const Choice& c : choices) {  // the last letters differ first
    if (!c.path.empty() && c.path.back() == suffix.back() && std::string_view(c.path).ends_with(suffix)) return &c;
  }
  return nullptr;
}

}  // namespace dl::sim
