// Keyboard play over the scene: a focus that moves over the buttons a player could press, in
// reading order, and keys that press, go back, pick list items and steer the chase. Every press
// goes through the press rule, as a pointer's does; the window and the page share this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/input_listener.hpp"
#include "platform/scene.hpp"

namespace dl {

enum class Key { Tab, BackTab, Up, Down, Left, Right, Enter, Space, Escape, Digit };

// A key by the name scripts give it: tab, shift+tab, up, down, left, right, enter, space, esc,
// or a digit 1 to 9 (digit set). False for another name.
bool keyNamed(const std::string& name, Key& key, int& digit);

class Keyboard {
 public:
  // Canvas units a held arrow moves the finger on the chase's street each fixed step.
  static constexpr float kSteerStep = 8;

  // A key went down (repeat: the system repeats a held key). Returns whether it changed
  // anything, so the caller redraws and stores the step.
  bool down(Node& root, Key key, int digit = 0, bool repeat = false);
  // A key came up: a steering arrow lets go of the street.
  void up(Key key);
  // Before each fixed step: a held arrow moves the finger as a dragging finger moves.
  void beforeStep(Node& root);
  // The pointer was used: the ring hides until the next key, and a steering key lets go.
  void pointerUsed();

  // The button the keys act on now: the one moved to, or the most likely one of the screen
  // (OK, not the video). Null when nothing can be pressed.
  Node* focused(Node& root);
  // The same while the ring is shown (after a key, until the pointer is used).
  Node* ring(Node& root) { return ringShown_ ? focused(root) : nullptr; }
  // Puts the focus on a button a player could press (the page's mirror followed by a screen
  // reader); false when the press rule refuses it.
  bool focus(Node& root, Node& button);
  // Presses a button through the press rule, as the pointer does; false when refused.
  bool press(Node& root, Node& button);

  // The scene was replaced (a new game): every button it knew is gone; the listener stays.
  void forget();
  // Told of every accepted press and touch (a recorder); null: nobody listens.
  void setListener(InputListener* l) { listener_ = l; }

  // The buttons a key can reach now, in reading order: top to bottom, then left to right.
  static std::vector<Node*> reachable(Node& root);
  // The most likely button among them.
  static Node* likeliest(const std::vector<Node*>& buttons);
  // The button Esc presses: the topmost panel's back or close, or the dialog's cancel.
  static Node* backButton(const std::vector<Node*>& buttons);

 private:
  bool move(Node& root, Key key);
  bool pickListItem(Node& root, int digit);
  bool steer(Node& root, Key key);
  void releaseStreet();
  Node* street(Node& root);
  void touch(TouchPhase phase, Vec2 at);

  const std::vector<Node*>& buttons(Node& root);

  std::vector<Node*> buttons_;
  const Node* buttonsRoot_ = nullptr;
  std::uint64_t buttonsRevision_ = ~0ull;
  static constexpr std::size_t kRemembered = 8;
  Node* focus_ = nullptr;
  std::vector<Node*> lost_;  // focused before a dialog covered them, the latest last
  bool ringShown_ = false;
  Node* street_ = nullptr;  // the touch area a steering key holds
  int steering_ = 0;        // -1 left, 1 right, 0 none
  bool leftHeld_ = false, rightHeld_ = false;
  Vec2 finger_{};
  InputListener* listener_ = nullptr;
};

}  // namespace dl
