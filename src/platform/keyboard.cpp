// Keyboard play: the focus over pressable buttons in reading order, and what each key does.
#include "platform/keyboard.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "platform/press_rule.hpp"
#include "platform/screen_reader.hpp"

namespace dl {

namespace {

constexpr float kRowTolerance = 30;  // canvas units: press points this close in height share a row

// The buttons a screen opens on, most likely first: by name, then by what they say; a button
// that is a video, a way back or out comes last.
constexpr std::array<std::string_view, 8> kLikely = {"btn_ok",     "btn_yes",        "btn_result", "btn_press",
                                                     "btn_sleep1", "btn_repay_ok10", "btn_ts0",    "btn_ts_ex0"};
constexpr std::array<std::string_view, 8> kLikelyWords = {"确定", "继续", "知道了", "好的",
                                                          "完成", "购买", "领取",   "收下"};
constexpr std::array<std::string_view, 8> kUnlikely = {"btn_video", "bn_back",    "bn_close",         "btn_close",
                                                       "btn_no",    "btn_sleep0", "btn_power_video0", "btn_repay"};
constexpr std::array<std::string_view, 5> kUnlikelyWords = {"取消", "返回", "关闭", "视频", "再忙一会"};
// What Esc presses, first found first: a step back, a cancel, a close; by name, then by what
// the button says.
constexpr std::array<std::string_view, 6> kBack = {"bn_back",       "btn_no",    "btn_sleep0",
                                                   "btn_power_no0", "btn_close", "bn_close"};
constexpr std::array<std::string_view, 4> kBackWords = {"返回", "取消", "再忙一会", "关闭"};

bool startsWith(const std::string& s, std::string_view prefix) {
  return s.size() >= prefix.size() && std::string_view(s).substr(0, prefix.size()) == prefix;
}

template <std::size_t N>
bool says(const std::string& label, const std::array<std::string_view, N>& words) {
  return std::any_of(words.begin(), words.end(),
                     [&](std::string_view w) { return label.find(w) != std::string::npos; });
}

bool unlikely(const Node& n) {
  return std::any_of(kUnlikely.begin(), kUnlikely.end(), [&](std::string_view u) { return startsWith(n.name(), u); }) ||
         says(buttonLabel(n), kUnlikelyWords);
}

void collectButtons(Node& root, Node& n, std::vector<Node*>& out) {
  if (!n.active()) return;
  if (n.isButton() && canPress(root, n)) out.push_back(&n);
  for (const auto& c : n.children()) collectButtons(root, *c, out);
}

// The buttons grouped into rows from the top, each row from the left.
std::vector<std::vector<Node*>> rowsOf(std::vector<Node*> buttons) {
  std::stable_sort(buttons.begin(), buttons.end(),
                   [](const Node* a, const Node* b) { return pressPoint(*a).y > pressPoint(*b).y; });
  std::vector<std::vector<Node*>> rows;
  float rowY = 0;
  for (Node* b : buttons) {
    const float y = pressPoint(*b).y;
    if (rows.empty() || rowY - y > kRowTolerance) {
      rows.emplace_back();
      rowY = y;
    }
    rows.back().push_back(b);
  }
  for (auto& row : rows) {
    std::stable_sort(row.begin(), row.end(),
                     [](const Node* a, const Node* b) { return pressPoint(*a).x < pressPoint(*b).x; });
  }
  return rows;
}

PointerHandler* handlerOf(Node& n) {
  return n.componentAs<PointerHandler>();
}

// The shown touch area nothing covers at its middle (the chase's street).
Node* findStreet(Node& root, Node& n) {
  if (!n.active()) return nullptr;
  for (auto it = n.children().rbegin(); it != n.children().rend(); ++it) {
    if (Node* s = findStreet(root, **it)) return s;
  }
  if (!handlerOf(n)) return nullptr;
  for (Node* hit = hitTest(root, pressPoint(n)); hit; hit = hit->parent()) {
    if (hit == &n) return &n;
  }
  return nullptr;
}

// The list items (nodes carrying a component) below a content area, in creation order.
void listItems(Node& n, std::vector<Node*>& out) {
  for (const auto& c : n.children()) {
    if (c->component())
      out.push_back(c.get());
    else
      listItems(*c, out);
  }
}

// The first pressable button at or below a list item.
Node* itemButton(Node& item, const std::vector<Node*>& pressable) {
  for (Node* b : pressable) {
    for (Node* p = b; p; p = p->parent()) {
      if (p == &item) return b;
    }
  }
  return nullptr;
}

// The shown content areas, the last drawn first.
void contentAreas(Node& n, std::vector<Node*>& out) {
  if (!n.active()) return;
  for (auto it = n.children().rbegin(); it != n.children().rend(); ++it) contentAreas(**it, out);
  if (n.scrolls()) out.push_back(&n);
}

}  // namespace

bool keyNamed(const std::string& name, Key& key, int& digit) {
  static const std::pair<std::string_view, Key> names[] = {
      {"tab", Key::Tab},     {"shift+tab", Key::BackTab}, {"up", Key::Up},
      {"down", Key::Down},   {"left", Key::Left},         {"right", Key::Right},
      {"enter", Key::Enter}, {"space", Key::Space},       {"esc", Key::Escape},
  };
  digit = 0;
  for (const auto& [n, k] : names) {
    if (name == n) {
      key = k;
      return true;
    }
  }
  if (name.size() == 1 && name[0] >= '1' && name[0] <= '9') {
    key = Key::Digit;
    digit = name[0] - '0';
    return true;
  }
  return false;
}

std::vector<Node*> Keyboard::reachable(Node& root) {
  std::vector<Node*> found;
  if (root.active()) collectButtons(root, root, found);
  std::vector<Node*> ordered;
  for (auto& row : rowsOf(found)) ordered.insert(ordered.end(), row.begin(), row.end());
  return ordered;
}

Node* Keyboard::likeliest(const std::vector<Node*>& buttons) {
  for (std::string_view name : kLikely) {
    for (Node* b : buttons) {
      if (b->name() == name) return b;
    }
  }
  for (Node* b : buttons) {
    if (says(buttonLabel(*b), kLikelyWords) && !unlikely(*b)) return b;
  }
  for (Node* b : buttons) {
    if (!unlikely(*b)) return b;
  }
  return buttons.empty() ? nullptr : buttons.front();
}

Node* Keyboard::backButton(const std::vector<Node*>& buttons) {
  for (std::string_view name : kBack) {
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
      if ((*it)->name() == name) return *it;
    }
  }
  for (std::string_view word : kBackWords) {
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
      if (buttonLabel(**it) == word) return *it;
    }
  }
  return nullptr;
}

const std::vector<Node*>& Keyboard::buttons(Node& root) {
  if (&root != buttonsRoot_ || root.revision() != buttonsRevision_) {
    buttons_ = reachable(root);
    buttonsRoot_ = &root;
    buttonsRevision_ = root.revision();
  }
  return buttons_;
}

Node* Keyboard::focused(Node& root) {
  const auto& list = buttons(root);
  auto has = [&](const Node* n) { return n && std::find(list.begin(), list.end(), n) != list.end(); };
  if (has(focus_)) return focus_;
  // Back from a dialog: the button that was focused before it opened, if it is there again.
  for (auto it = lost_.rbegin(); it != lost_.rend(); ++it) {
    if (has(*it)) {
      Node* back = *it;
      lost_.erase(std::next(it).base(), lost_.end());
      focus_ = back;
      return focus_;
    }
  }
  if (focus_) {
    lost_.push_back(focus_);
    if (lost_.size() > kRemembered) lost_.erase(lost_.begin());
  }
  focus_ = likeliest(list);
  return focus_;
}

bool Keyboard::focus(Node& root, Node& button) {
  const auto& list = buttons(root);
  if (std::find(list.begin(), list.end(), &button) == list.end()) return false;
  focus_ = &button;
  ringShown_ = true;
  return true;
}

bool Keyboard::press(Node& root, Node& button) {
  if (!canPress(root, button)) return false;
  focus_ = &button;
  if (listener_) listener_->pressing(button);
  button.click();
  if (listener_) listener_->handled();
  return true;
}

bool Keyboard::move(Node& root, Key key) {
  Node* at = focused(root);
  const auto& list = buttons(root);
  if (!at || list.empty()) return false;
  const auto i = static_cast<std::size_t>(std::find(list.begin(), list.end(), at) - list.begin());
  const std::size_t n = list.size();
  if (key == Key::Tab || key == Key::Right) {
    focus_ = list[(i + 1) % n];
  } else if (key == Key::BackTab || key == Key::Left) {
    focus_ = list[(i + n - 1) % n];
  } else {
    // Up and down go to the nearest button of the row above or below.
    const auto rows = rowsOf(list);
    std::size_t r = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
      if (std::find(rows[k].begin(), rows[k].end(), at) != rows[k].end()) r = k;
    }
    const std::size_t to = key == Key::Up ? (r + rows.size() - 1) % rows.size() : (r + 1) % rows.size();
    const float x = pressPoint(*at).x;
    focus_ = *std::min_element(rows[to].begin(), rows[to].end(), [x](const Node* a, const Node* b) {
      return std::fabs(pressPoint(*a).x - x) < std::fabs(pressPoint(*b).x - x);
    });
  }
  return true;
}

bool Keyboard::pickListItem(Node& root, int digit) {
  std::vector<Node*> areas;
  if (root.active()) contentAreas(root, areas);
  const auto& pressable = buttons(root);
  for (Node* area : areas) {
    std::vector<Node*> items;
    listItems(*area, items);
    std::vector<Node*> choices;
    for (Node* item : items) {
      if (Node* b = itemButton(*item, pressable)) choices.push_back(b);
    }
    if (choices.empty()) continue;  // covered or empty: the next list down
    if (digit < 1 || digit > static_cast<int>(choices.size())) return false;
    return press(root, *choices[static_cast<std::size_t>(digit - 1)]);
  }
  return false;
}

Node* Keyboard::street(Node& root) {
  return root.active() ? findStreet(root, root) : nullptr;
}

void Keyboard::touch(TouchPhase phase, Vec2 at) {
  PointerHandler* h = street_ ? handlerOf(*street_) : nullptr;
  if (!h) return;
  if (listener_) listener_->touching(*street_, phase, at);
  deliverTouch(*h, phase, at);
  if (listener_) listener_->handled();
}

bool Keyboard::steer(Node& root, Key key) {
  Node* s = street(root);
  if (!s) return false;
  if (street_ != s) {
    releaseStreet();
    street_ = s;
    finger_ = pressPoint(*s);
    touch(TouchPhase::Down, finger_);
  }
  (key == Key::Left ? leftHeld_ : rightHeld_) = true;
  steering_ = key == Key::Left ? -1 : 1;
  return true;
}

void Keyboard::releaseStreet() {
  if (street_) touch(TouchPhase::Up, finger_);
  street_ = nullptr;
  steering_ = 0;
  leftHeld_ = rightHeld_ = false;
}

void Keyboard::beforeStep(Node& root) {
  if (!street_ || steering_ == 0) return;
  if (street(root) != street_) {
    street_ = nullptr;  // the chase is over: nothing to let go of
    steering_ = 0;
    leftHeld_ = rightHeld_ = false;
    return;
  }
  const Vec2 o = street_->canvasOrigin(), sz = street_->effectiveSize();
  finger_.x += steering_ * kSteerStep;
  // A finger at the edge of the street is put down again in its middle, as a player lifts
  // and puts down a thumb to go on steering the same way.
  if (finger_.x <= o.x + kSteerStep || finger_.x >= o.x + sz.x - kSteerStep) {
    finger_ = pressPoint(*street_);
    touch(TouchPhase::Down, finger_);
    finger_.x += steering_ * kSteerStep;
  }
  touch(TouchPhase::Move, finger_);
}

void Keyboard::forget() {
  InputListener* l = listener_;
  *this = Keyboard();
  listener_ = l;
}

void Keyboard::pointerUsed() {
  ringShown_ = false;
  if (street_) releaseStreet();
}

bool Keyboard::down(Node& root, Key key, int digit, bool repeat) {
  if ((key == Key::Left || key == Key::Right) && street(root)) return repeat ? false : steer(root, key);
  const bool wasShown = ringShown_;
  ringShown_ = true;
  switch (key) {
    case Key::Tab:
    case Key::BackTab:
    case Key::Up:
    case Key::Down:
    case Key::Left:
    case Key::Right:
      // The first key after the pointer shows where the focus is before it moves it.
      return wasShown ? move(root, key) : focused(root) != nullptr;
    case Key::Enter:
    case Key::Space: {
      if (repeat) return false;
      Node* b = focused(root);
      return b && press(root, *b);
    }
    case Key::Escape: {
      if (repeat) return false;
      Node* b = backButton(buttons(root));
      return b && press(root, *b);
    }
    case Key::Digit:
      return !repeat && pickListItem(root, digit);
  }
  return false;
}

void Keyboard::up(Key key) {
  if (key != Key::Left && key != Key::Right) return;
  (key == Key::Left ? leftHeld_ : rightHeld_) = false;
  if (!leftHeld_ && !rightHeld_) {
    releaseStreet();
  } else {
    steering_ = leftHeld_ ? -1 : 1;
  }
}

}  // namespace dl
