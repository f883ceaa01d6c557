// Pointer input on the scene: the topmost node under the pointer, presses with feedback, scrolling.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/input_listener.hpp"
#include "platform/press_rule.hpp"
#include "platform/scene.hpp"

namespace dl {

// One pointer (mouse or finger): a press darkens the button under it and fires on release
// inside it; leaving the button cancels; a vertical drag or the wheel scrolls a content area.
class Pointer {
 public:
  static constexpr float kDragStart = 12;  // canvas units before a press turns into a scroll
  static constexpr float kWheelStep = 90;  // canvas units per wheel notch

  void down(Node& root, Vec2 p);
  void move(Node& root, Vec2 p);
  // Fires the pressed button when released inside it; returns whether it fired.
  bool up(Node& root, Vec2 p);
  void wheel(Node& root, Vec2 p, float notches);
  void cancel();

  // A finger's reach: each button takes presses in at least this square of canvas units about
  // its middle where no button is under the finger; 0 (a mouse): exactly its box.
  void setTouchSize(float canvasUnits) { touchSize_ = canvasUnits; }
  // The button a press at p would take, as down() picks it.
  Node* buttonAt(Node& root, Vec2 p) const;

  // Told of every accepted press, touch and scroll (a recorder); null: nobody listens.
  void setListener(InputListener* l) { listener_ = l; }

  const Node* pressed() const { return button_; }  // drawn darker while held
  bool held() const { return held_; }

 private:
  bool stillThere(Node& root);
  bool inReach(const Node& button, Vec2 p) const;
  PointerHandler* touchArea(Node& root);
  void touch(PointerHandler& h, TouchPhase phase, Vec2 at);
  void scrollTo(Node& content, float offset);

  Node* button_ = nullptr;
  Node* touch_ = nullptr;  // a touch area that follows the finger (the chase's street)
  Node* scroll_ = nullptr;
  Vec2 start_{};
  float startOffset_ = 0;
  bool held_ = false;
  bool dragging_ = false;
  std::uint64_t revision_ = 0;
  InputListener* listener_ = nullptr;
  float touchSize_ = 0;
};

// The largest scroll offset of a content area inside its viewport.
float maxScroll(const Node& content);

}  // namespace dl
