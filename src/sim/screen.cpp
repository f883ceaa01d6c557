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

void walk(Node& root, Node& n, std::vector<Choice>& out) {
  if (!n.active()) return;
  if (n.isButton() && n.interactable() && n.hasHandler() && canPress(root, n)) {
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
  for (const auto& k : n.children()) walk(root, *k, out);
}

}  // namespace

std::vector<Choice> pressable(Game& game) {
  std::vector<Choice> out;
  Node& root = game.root();
  for (const auto& k : root.children()) walk(root, *k, out);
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
