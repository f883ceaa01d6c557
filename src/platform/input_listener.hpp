// What the window's pointer did to the scene, told to whoever records the game being played.
#pragma once

#include "platform/scene.hpp"

namespace dl {

enum class TouchPhase { Down, Move, Up, Exit };

// Hands one phase of a finger to a touch area: the window and the scenario's touches alike.
inline void deliverTouch(PointerHandler& h, TouchPhase phase, Vec2 at) {
  switch (phase) {
    case TouchPhase::Down:
      h.onPointerDown(at);
      break;
    case TouchPhase::Move:
      h.onPointerMove(at);
      break;
    case TouchPhase::Up:
      h.onPointerUp();
      break;
    case TouchPhase::Exit:
      h.onPointerExit();
      break;
  }
}

// The pointer tells each thing it is about to do to the game, then that it has done it, so a
// recorder can name the node while it exists and count what the rules drew while it ran.
class InputListener {
 public:
  virtual ~InputListener() = default;
  // The player's press is about to click this button.
  virtual void pressing(const Node& button) = 0;
  // A touch area (the chase's street) is about to get the finger; at is unused for Up and Exit.
  virtual void touching(const Node& area, TouchPhase phase, Vec2 at) = 0;
  // The press or touch told above has been handled by the rules.
  virtual void handled() = 0;
  // The player moved a content area to this scroll offset.
  virtual void scrolled(const Node& content, float offset) = 0;
};

}  // namespace dl
