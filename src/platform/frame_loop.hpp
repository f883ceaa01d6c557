// What the window's loop and the page's loop share: the loading frames and when the loading
// screen shows, fixed steps of 20 ms caught up after a stall, the game's frame rate, drawing
// only when something changed, and the player's input through one pointer and keyboard with one
// stored step per event. A loop brings its clock, its events, its waiting and its drawing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/common_services.hpp"
#include "platform/driven_game.hpp"
#include "platform/keyboard.hpp"
#include "platform/pointer.hpp"

namespace dl {

class FrameLoop {
 public:
  static constexpr double kStep = 0.02;         // seconds of one fixed step
  static constexpr double kIdleWake = 0.25;     // a still screen looks at the clock this often
  static constexpr double kLinger = 0.5;        // seconds of full frame rate after a change
  static constexpr double kMostCatchUp = 0.25;  // seconds of fixed steps a turn makes up at most
  static constexpr double kLoadingSeen = 0.1;   // loading this slow shows its screen, redrawn as often

  // What one drawing shows. overlay: the advert above the game, null while it is hidden; ring:
  // the keyboard's focus, null when it is not shown.
  struct Frame {
    Node& root;
    Node* overlay;
    const Node* pressed;
    const Node* ring;
    bool gameShown;       // the game has loaded: not the loading screen
    bool firstGameFrame;  // the first frame of the game since the loop began
  };
  using Paint = std::function<void(const Frame&)>;

  FrameLoop(DrivenGame& game, const FolderPlatform& platform, Log& log, Paint paint);

  // Booted, with its tables still being read.
  bool loading() const;
  // Something moves or has just changed: frames come at the game's rate, not on wake-ups.
  bool busy(double now) const;

  // Loading frames until the game has loaded or clock() reaches until (at least one frame);
  // the loading screen is drawn once this loading has gone on for kLoadingSeen, then as often.
  void load(const std::function<double()>& clock, double until);

  // The fixed steps are counted from now on (the first turn after loading).
  void startSteps(double now);
  // One turn of play: the fixed steps due, a frame, and a drawing if anything changed.
  void turn(double now);
  // n fixed steps at once, a held arrow key steering before each (a test's pace).
  void steps(int n);
  double nextFrame() const { return nextFrame_; }
  double lastTurn() const { return lastTurn_; }

  // Draws if the scene, the overlay, the held button or the ring changed since the last
  // drawing, or a redraw was asked for; returns whether it drew.
  bool drawIfChanged(double now);
  void draw();
  // The next drawIfChanged draws (a picture arrived, the canvas changed size).
  void redraw() { redraw_ = true; }

  // The player's input at canvas positions, each one stored step; nothing happens while the
  // game loads or before its scene has been drawn. A tap, a wheel turn or a key first ends a
  // running feedback.
  void pointerDown(Vec2 at);
  void pointerMove(Vec2 at);
  void pointerUp(Vec2 at);
  void pointerCancel();
  void wheel(Vec2 at, float notches);
  void key(Key key, bool down, int digit, bool repeat);
  // A button pressed or focused by something other than the pointer (a screen reader): through
  // the press rule. Returns why it was refused, empty when it was not.
  std::string pressButton(Node& button);
  bool focusButton(Node& button);
  // The button a press at this canvas position would take; null for none.
  Node* buttonAt(Vec2 at);

  // A layer drawn above the game that takes the input while it is shown (the advert).
  void setOverlay(Node* overlay) { overlay_ = overlay; }
  bool overlayShown() const { return overlay_ && overlay_->active(); }
  // What the input acts on: the advert while it shows, else the game.
  Node& inputRoot() { return overlayShown() ? *overlay_ : game_.root(); }
  // Told of every press, touch and scroll the player makes (a recorder).
  void setInputListener(InputListener* l);
  Pointer& pointer() { return pointer_; }
  const Pointer& pointer() const { return pointer_; }
  // The game's keyboard when it keeps one, else the loop's own.
  Keyboard& keys() { return game_.keyboard() ? *game_.keyboard() : keyboard_; }
  // The button the keyboard's ring is on (null while the pointer is in use).
  const Node* ring();
  // The scene has been drawn since the game made it: input may point at it.
  bool drawn() const { return game_.booted() && &game_.root() == root_ && game_.scenesMade() == scene_; }

  std::uint64_t framesDrawn() const { return drawn_; }
  bool gameFrameDrawn() const { return gameFrameDrawn_; }

 private:
  bool playing() const { return game_.booted() && !loading(); }
  void adoptRoot();
  void fixedSteps(double now);
  void step();
  // Runs one input event as a stored step; an error is logged and lets go of the pointer.
  void asStep(const std::function<void(Node& root)>& event, bool endsFeedback);

  DrivenGame& game_;
  const FolderPlatform& platform_;
  Log& log_;
  Paint paint_;
  Pointer pointer_;
  Keyboard keyboard_;
  Node* root_ = nullptr;
  std::uint64_t scene_ = 0;  // the game's count of scenes made when root_ was drawn
  Node* overlay_ = nullptr;
  bool redraw_ = true;
  bool gameFrameDrawn_ = false;
  bool loadingSeen_ = false;  // the loading now going on has been timed from its first frame
  double loadBegan_ = 0, loadShown_ = -1;
  double lastStep_ = 0, accumulator_ = 0, lastChange_ = -1, lastTurn_ = -1, nextFrame_ = 0;
  std::uint64_t drawnRevision_ = ~0ull, drawnOverlayRevision_ = ~0ull;
  const Node* drawnPressed_ = nullptr;
  const Node* drawnRing_ = nullptr;
  std::uint64_t drawn_ = 0;
};

}  // namespace dl
