// What a frontend's loop drives, without knowing the game's rules: frames, steps, the scene.
#pragma once

#include <cstdint>
#include <string>

#include "platform/keyboard.hpp"
#include "platform/scene.hpp"

namespace dl {

class DrivenGame {
 public:
  virtual ~DrivenGame() = default;
  virtual bool booted() const = 0;
  virtual Node& root() = 0;
  // Rises each time the game makes its scene anew (a new game, a restart): the new root may
  // stand where the old one stood in memory, so a loop tells the two apart by this.
  virtual std::uint64_t scenesMade() const = 0;
  virtual bool loaded() = 0;
  virtual std::string loadError() = 0;
  // A tween moves, a feedback plays or a file reply is awaited: the loop keeps drawing at
  // full rate.
  virtual bool animating() = 0;
  // A running feedback ends at once, before a tap or a wheel turn is handled: the player's
  // input meets the screen as it stands once the result is shown.
  virtual void settle() = 0;
  virtual void frames(int n) = 0;
  virtual void fixedSteps(int n) = 0;
  // Everything the last input event changed is stored together, before the next one.
  virtual void endStep() = 0;
  // The game's own keyboard focus, shared by the frontend's keys and a script's; null: the
  // frontend keeps one of its own.
  virtual Keyboard* keyboard() { return nullptr; }
  // A file the player dropped on the window, offered to the game to import.
  virtual void importText(const std::string&) {}
};

}  // namespace dl
