// The bot's view of the screen: a walk over the shown tree through the one press rule.
#include "sim/screen.hpp"

#include "core/BtnWork.hpp"
#include "platform/press_rule.hpp"

namespace dl::sim {

namespace {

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

// A node drawn above a branch that takes the pointer: the hit test meets it, or something above
// it, before anything of the branch, wherever it covers. So a button of the branch whose press
// point it covers is refused without walking the scene (a modal dialog covers the whole panel).
bool covered(const std::vector<const Node*>& covers, const Node& n) {
  if (covers.empty()) return false;
  const Vec2 p = pressPoint(n);
  for (const Node* c : covers) {
    if (contains(*c, p)) return true;
  }
  return false;
}

void walkChildren(Node& root, Node& n, std::vector<const Node*>& covers, std::vector<Choice>& out);

void walk(Node& root, Node& n, std::vector<const Node*>& covers, std::vector<Choice>& out) {
  if (!n.active()) return;
  if (n.isButton() && n.interactable() && n.hasHandler() && !covered(covers, n) && canPress(root, n)) {
    Choice c;
    c.node = &n;
    if (auto* w = n.componentAs<BtnWork>()) {
      c.kind = w->btn_type;
      c.index = w->btn_index;
      Node* area = n.parent();
      int seen = 0;
      c.path = area->path() + "/#" + std::to_string(itemNumber(*area, n, seen));
      c.label = childText(n, "txt0");
      c.detail = childText(n, "txt1");
    } else {
      c.path = n.path();
      c.label = n.hasText() ? n.text() : childText(n, "txt");
      if (c.label.empty()) c.label = childText(n, "txt0");
    }
    out.push_back(std::move(c));
  }
  walkChildren(root, n, covers, out);
}

void walkChildren(Node& root, Node& n, std::vector<const Node*>& covers, std::vector<Choice>& out) {
  const auto& kids = n.children();
  // the topmost shown child that takes the pointer covers the children drawn before it
  std::size_t top = kids.size();
  for (std::size_t i = kids.size(); i-- > 0;) {
    if (kids[i]->active() && takesPointer(*kids[i])) {
      top = i;
      break;
    }
  }
  for (std::size_t i = 0; i < kids.size(); ++i) {
    const bool below = i < top && top < kids.size();
    if (below) covers.push_back(kids[top].get());
    walk(root, *kids[i], covers, out);
    if (below) covers.pop_back();
  }
}

}  // namespace

std::vector<Choice> pressable(Game& game) {
  std::vector<Choice> out;
  Node& root = game.root();
  std::vector<const Node*> covers;
  walkChildren(root, root, covers, out);
  return out;
}

const Choice* findEnding(const std::vector<Choice>& choices, const std::string& suffix) {
  for (const Choice& c : choices) {
    if (c.path.size() >= suffix.size() && c.path.compare(c.path.size() - suffix.size(), suffix.size(), suffix) == 0)
      return &c;
  }
  return nullptr;
}

}  // namespace dl::sim
