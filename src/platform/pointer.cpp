// Pointer input on the scene: the topmost node under the pointer, presses with feedback, scrolling.
#include "platform/pointer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/press_rule.hpp"

namespace dl {

namespace {

bool inTree(const Node& at, const Node* n) {
  if (&at == n) return true;
  for (const auto& c : at.children()) {
    if (inTree(*c, n)) return true;
  }
  return false;
}

bool isAncestor(const Node* a, const Node* n) {
  for (; n; n = n->parent()) {
    if (n == a) return true;
  }
  return false;
}

// The topmost shown content area whose viewport holds p.
Node* scrollUnder(Node& n, Vec2 p) {
  if (!n.active() || (n.clip() && !contains(n, p))) return nullptr;
  const auto& kids = n.children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    if (Node* s = scrollUnder(**it, p)) return s;
  }
  return n.scrolls() && contains(n.parent() ? *n.parent() : n, p) ? &n : nullptr;
}

// The content area a press or the wheel at p moves: the one holding the hit node, or one in
// an empty stretch of a list, unless something drawn above it took the pointer.
Node* scrollTarget(Node& root, Node* hit, Vec2 p) {
  for (Node* n = hit; n; n = n->parent()) {
    if (n->scrolls()) return n;
  }
  Node* s = scrollUnder(root, p);
  return s && (!hit || isAncestor(hit, s)) ? s : nullptr;
}

}  // namespace

float maxScroll(const Node& content) {
  float view = content.parent() ? content.parent()->effectiveSize().y : 0;
  return std::max(0.0f, content.effectiveSize().y - view);
}

// Every call into a touch area passes here, so a listener sees each one the rules get.
void Pointer::touch(PointerHandler& h, TouchPhase phase, Vec2 at) {
  if (listener_ && touch_) listener_->touching(*touch_, phase, at);
  deliverTouch(h, phase, at);
  if (listener_) listener_->handled();
}

void Pointer::scrollTo(Node& content, float offset) {
  if (offset == content.scrollOffset()) return;
  content.setScrollOffset(offset);
  if (listener_) listener_->scrolled(content, offset);
}

void Pointer::cancel() {
  if (touch_) {
    if (auto* h = touch_->componentAs<PointerHandler>()) touch(*h, TouchPhase::Exit, {});
  }
  touch_ = nullptr;
  button_ = nullptr;
  scroll_ = nullptr;
  held_ = false;
  dragging_ = false;
}

// The touch area under the finger, while it is still in the scene.
PointerHandler* Pointer::touchArea(Node& root) {
  if (!touch_) return nullptr;
  if (!inTree(root, touch_) || !touch_->activeInHierarchy()) {
    touch_ = nullptr;
    return nullptr;
  }
  return touch_->componentAs<PointerHandler>();
}

// The nodes held from a press may be gone once the rules rebuilt a list.
bool Pointer::stillThere(Node& root) {
  if (root.revision() == revision_) return true;
  revision_ = root.revision();
  if (button_ && !inTree(root, button_)) button_ = nullptr;
  if (scroll_ && !inTree(root, scroll_)) scroll_ = nullptr;
  return button_ || scroll_;
}

namespace {

// The button that holds the hit node; one that cannot be pressed still blocks.
Node* buttonHolding(Node* hit) {
  for (Node* n = hit; n; n = n->parent()) {
    if (n->isButton()) return n;
  }
  return nullptr;
}

Node* pressedAt(Node& root, Node* hit, Vec2 p, float touchSize) {
  if (Node* first = buttonHolding(hit)) return pressRefusal(*first).empty() ? first : nullptr;
  return nearestInReach(root, hit, p, touchSize);
}

}  // namespace

Node* Pointer::buttonAt(Node& root, Vec2 p) const {
  return pressedAt(root, hitTest(root, p), p, touchSize_);
}

bool Pointer::inReach(const Node& button, Vec2 p) const {
  return contains(button, p) || (touchSize_ > 0 && inTouchArea(button, p, touchSize_));
}

void Pointer::down(Node& root, Vec2 p) {
  cancel();
  held_ = true;
  start_ = p;
  revision_ = root.revision();
  Node* hit = hitTest(root, p);
  button_ = pressedAt(root, hit, p, touchSize_);
  scroll_ = scrollTarget(root, hit, p);
  if (scroll_) startOffset_ = scroll_->scrollOffset();
  for (Node* n = hit; n; n = n->parent()) {
    if (auto* h = n->componentAs<PointerHandler>()) {
      touch_ = n;
      touch(*h, TouchPhase::Down, p);
      break;
    }
  }
}

void Pointer::move(Node& root, Vec2 p) {
  if (PointerHandler* h = held_ ? touchArea(root) : nullptr) {
    if (contains(*touch_, p)) {
      touch(*h, TouchPhase::Move, p);
    } else {
      touch(*h, TouchPhase::Exit, p);
      touch_ = nullptr;
    }
  }
  if (!held_ || !stillThere(root)) return;
  if (scroll_ && !dragging_ && std::fabs(p.y - start_.y) >= kDragStart) {
    dragging_ = true;
    button_ = nullptr;
  }
  if (button_ && !inReach(*button_, p)) button_ = nullptr;
  if (dragging_ && scroll_) {
    scrollTo(*scroll_, std::clamp(startOffset_ + (p.y - start_.y), 0.0f, maxScroll(*scroll_)));
    revision_ = root.revision();
  }
}

bool Pointer::up(Node& root, Vec2 p) {
  move(root, p);
  if (PointerHandler* h = touchArea(root)) touch(*h, TouchPhase::Up, p);
  touch_ = nullptr;
  Node* b = held_ && stillThere(root) ? button_ : nullptr;
  cancel();
  if (!b || !inReach(*b, p) || !pressRefusal(*b).empty()) return false;
  if (listener_) listener_->pressing(*b);
  b->click();
  if (listener_) listener_->handled();
  return true;
}

void Pointer::wheel(Node& root, Vec2 p, float notches) {
  if (Node* n = scrollTarget(root, hitTest(root, p), p)) {
    scrollTo(*n, std::clamp(n->scrollOffset() - notches * kWheelStep, 0.0f, maxScroll(*n)));
  }
}

}  // namespace dl
