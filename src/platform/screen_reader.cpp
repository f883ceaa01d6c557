// The shown screen as words: the same visibility the press rule uses, in reading order.
#include "platform/screen_reader.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/press_rule.hpp"
#include "platform/rich_text.hpp"

namespace dl {

namespace {

// Flattens the node tree into labelled entries in reading order, and finds what changed between
// two looks. Describer walks the tree once and gathers blocks, each holding one entry or one whole
// list with its position; describeScreen then sorts the blocks into rows and joins their entries.
// Announcer::update builds on that result and compares it with the labels it kept by node address
// from the look before. Canvas y grows upwards here, so a larger y is read earlier.
constexpr float kRowTolerance = 30;  // canvas units, as the keyboard's rows

// Picture-only buttons say what they do.
constexpr std::pair<std::string_view, std::string_view> kIconLabels[] = {
    {"bn_back", "返回"},     {"bn_close", "关闭"},        {"btn_close", "关闭"},
    {"btn_video", "看视频"}, {"btn_history", "存款记录"},
};

// Climbs from n to the root, because a hit may land on a child of the branch, such as a button's
// text. A null n, when nothing was hit, gives false.
bool inBranch(const Node& branch, const Node* n) {
  for (; n; n = n->parent()) {
    if (n == &branch) return true;
  }
  return false;
}

// Shown with its parents, inside its clip, and on top at its middle.
bool seen(Node& root, Node& n) {
  const Vec2 at = pressPoint(n);
  const Vec2 o = n.canvasOrigin(), s = n.effectiveSize();
  if (s.x <= 0 || s.y <= 0 || !n.activeInHierarchy()) return false;
  if (at.x < o.x || at.y < o.y || at.x > o.x + s.x || at.y > o.y + s.y) return false;  // clipped away
  return inBranch(n, hitTest(root, at));
}

bool isHeading(const Node& n) {
  return n.name() == "txt_title" || (n.name() == "txt_name" && n.parent() && n.parent()->name() == "img_frame");
}

// Depth first, joined by single spaces: children "A" and "B" give "A B". An inactive node silences
// everything under it.
void textsBelow(const Node& n, std::string& out) {
  if (!n.active()) return;
  if (n.hasText()) {
    const std::string t = plainText(n.text());
    if (!t.empty()) out += (out.empty() ? "" : " ") + t;
  }
  for (const auto& c : n.children()) textsBelow(*c, out);
}

// One thing read in its place: an entry, or a whole list.
struct Block {
  Vec2 at;
  std::vector<ScreenEntry> entries;
};

class Describer {
 public:
  explicit Describer(Node& root) : root_(root) {}

  std::vector<Block> blocks;

  void walk(Node& n, std::vector<ScreenEntry>* list) {
    if (!n.active()) return;
    // list is null outside a list. A scrolling node inside another list fails this test, so its
    // items join the outer list instead of opening a block of their own.
    if (n.scrolls() && !list) {
      Block b{topLeft(n.parent() && n.parent()->clip() ? *n.parent() : n), {}};
      b.entries.push_back({ScreenEntry::Kind::ListStart, "", nullptr, true});
      for (const auto& c : n.children()) walk(*c, &b.entries);
      // One entry means only the start marker is there, so a list with nothing to read leaves no
      // trace.
      if (b.entries.size() > 1) {
        b.entries.push_back({ScreenEntry::Kind::ListEnd, "", nullptr, true});
        blocks.push_back(std::move(b));
      }
      return;
    }
    if (n.isButton()) {
      // The return below also holds for a button that isn't seen, so its texts never turn up as
      // separate entries. A seen button that can't be pressed is still listed, as disabled.
      if (seen(root_, n)) add({ScreenEntry::Kind::Button, buttonLabel(n), &n, canPress(root_, n)}, n, list);
      return;  // its texts are its label
    }
    if (n.hasText() && !n.text().empty() && seen(root_, n)) {
      add({isHeading(n) ? ScreenEntry::Kind::Heading : ScreenEntry::Kind::Text, plainText(n.text()), &n, true}, n,
          list);
    }
    // Reached even when this node is empty or covered, since a child may still be seen.
    for (const auto& c : n.children()) walk(*c, list);
  }

 private:
  static Vec2 topLeft(const Node& n) {
    const Vec2 o = n.canvasOrigin(), s = n.effectiveSize();
    return {o.x, o.y + s.y};
  }
  // Text made only of markup passes the caller's check on the raw string but has an empty label,
  // and is dropped here.
  void add(ScreenEntry e, const Node& n, std::vector<ScreenEntry>* list) {
    if (e.label.empty()) return;
    if (list) {
      list->push_back(std::move(e));
    } else {
      blocks.push_back({pressPoint(n), {std::move(e)}});
    }
  }
  Node& root_;
};

}  // namespace

std::string plainText(const std::string& markup) {
  std::string out;
  for (const TextRun& r : parseRichText(markup)) out += r.text;
  return out;
}

// A switch's state, from the picture it shows.
std::string switchState(const Node& button) {
  for (const auto& c : button.children()) {
    if (c->sprite().find("onoff_on") != std::string::npos) return "开";
    if (c->sprite().find("onoff_off") != std::string::npos) return "关";
  }
  return "";
}

// The text just before a node among its siblings: what a switch or an icon stands beside.
std::string labelBeside(const Node& button) {
  const Node* parent = button.parent();
  if (!parent) return "";
  std::string before;
  // Each later text replaces the earlier one, so the nearest before the button wins. Other buttons
  // are passed over, as their words belong to themselves.
  for (const auto& c : parent->children()) {
    if (c.get() == &button) return before;
    if (c->active() && c->hasText() && !c->isButton()) before = plainText(c->text());
  }
  return "";
}

std::string buttonLabel(const Node& button) {
  std::string label;
  textsBelow(button, label);
  if (!label.empty()) return label;
  if (button.sprite() == "btn_close") return "关闭";
  for (const auto& [name, words] : kIconLabels) {
    // A prefix test: a name such as "bn_back2" also gets the words for "bn_back".
    if (button.name().rfind(name, 0) == 0) return std::string(words);
  }
  const std::string state = switchState(button);
  const std::string beside = labelBeside(button);
  if (!beside.empty()) return state.empty() ? beside : beside + " " + state;
  return button.name();
}

std::vector<ScreenEntry> describeScreen(Node& root) {
  Describer d(root);
  if (root.active()) d.walk(root, nullptr);
  // Rows from the top, each from the left; a list reads where its area begins.
  std::stable_sort(d.blocks.begin(), d.blocks.end(), [](const Block& a, const Block& b) { return a.at.y > b.at.y; });
  // Rows are measured from their topmost block, not from neighbour to neighbour: with y at 500,
  // 480 and 465, the first two share a row and 465 starts the next, being 35 below 500. A
  // tolerance inside the sort's comparison would not give a consistent order, hence the two
  // passes.
  for (std::size_t row = 0; row < d.blocks.size();) {
    std::size_t end = row + 1;
    while (end < d.blocks.size() && d.blocks[row].at.y - d.blocks[end].at.y <= kRowTolerance) ++end;
    std::stable_sort(d.blocks.begin() + static_cast<std::ptrdiff_t>(row),
                     d.blocks.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const Block& a, const Block& b) { return a.at.x < b.at.x; });
    row = end;
  }
  std::vector<ScreenEntry> out;
  for (Block& b : d.blocks) {
    for (ScreenEntry& e : b.entries) out.push_back(std::move(e));
  }
  return out;
}

std::string Announcer::update(Node& root) {
  std::map<const Node*, std::string> now;
  std::string said;
  for (const ScreenEntry& e : describeScreen(root)) {
    if (e.kind != ScreenEntry::Kind::Text && e.kind != ScreenEntry::Kind::Heading) continue;
    auto was = seen_.find(e.node);
    // A node not in seen_ is new; one with another label has changed. Both are said, one per line.
    if (!first_ && (was == seen_.end() || was->second != e.label)) said += (said.empty() ? "" : "\n") + e.label;
    now.emplace(e.node, e.label);
  }
  // Replaced, not merged: a text that goes away is forgotten and is announced again when it
  // returns.
  seen_ = std::move(now);
  first_ = false;
  return said;
}

}  // namespace dl
