// The page's frame loop: the browser's animation frames drive the same fixed steps of 20 ms as
// the desktop, frames, and drawing only what changed; the page's pointer goes through the
// shared pointer and press rule, one stored step per event.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/driven_game.hpp"
#include "platform/keyboard.hpp"
#include "platform/pointer.hpp"
#include "platform/web/canvas_renderer.hpp"
#include "platform/web/web_services.hpp"

namespace dl::web {

enum class PointerPhase { Down = 0, Move = 1, Up = 2, Cancel = 3 };

class WebLoop {
 public:
  static constexpr double kStep = 0.02;      // seconds of one fixed step
  static constexpr double kIdleWake = 0.25;  // a still screen looks at the clock this often
  static constexpr double kLinger = 0.5;     // seconds of full frame rate after a change
  static constexpr float kFinger = 44;       // CSS pixels a button takes presses in, at least

  WebLoop(DrivenGame& game, CanvasRenderer& renderer, WebPlatform& platform, Log& log);

  // A layer drawn above the game that takes the pointer while it is shown (the advert).
  void setOverlay(Node* overlay) { overlay_ = overlay; }
  void setInputListener(InputListener* l) {
    pointer_.setListener(l);
    keyboard_.setListener(l);
  }
  // Work for a still screen, a little at a time; returns whether more is left.
  void onIdle(std::function<bool()> f) { idle_ = std::move(f); }

  // The page's canvas changed size (device pixels, dpr of them to a CSS pixel).
  void resize(int w, int h, float dpr);
  // The button a press at this page position (device pixels) would take; null for none.
  Node* buttonAt(float x, float y);
  // A pointer event at a page position in device pixels.
  void pointer(PointerPhase phase, float x, float y);
  void wheel(float x, float y, float notches);
  // A key of the page's keyboard (the game's Key, a digit for Key::Digit), down or up.
  void key(Key key, bool down, bool repeat, int digit);
  // A button pressed or focused by the page's mirror of the screen (a screen reader): through
  // the press rule, one stored step. Returns why it was refused, empty when it was not.
  std::string pressButton(Node& button);
  bool focusButton(Node& button);
  // What the keys and the mirror act on: the advert while it shows, else the game.
  Node& inputRoot();
  Keyboard& keyboard() { return keys(); }
  // A picture the browser finished loading: the screen is drawn again.
  void redraw() { dirty_ = true; }
  // One turn of the page's loop, at its clock in seconds; returns the seconds until the next
  // turn is wanted, 0 for the next animation frame (something moves).
  double tick(double now);

  const CanvasBox& box() const { return box_; }
  std::uint64_t framesDrawn() const { return drawn_; }
  bool gameFrameDrawn() const { return gameFrameDrawn_; }
  const Node* pressed() const { return pointer_.pressed(); }
  const Node* ring();

 private:
  bool loading();
  // The game's keyboard when it keeps one, else the loop's own.
  Keyboard& keys() { return game_.keyboard() ? *game_.keyboard() : keyboard_; }
  bool busy(double now) const;
  void loadSome(double now);
  void turn(double now);
  void fixedSteps(double now);
  void drawIfChanged(double now);
  void draw();
  bool overlayShown() const { return overlay_ && overlay_->active(); }

  DrivenGame& game_;
  CanvasRenderer& renderer_;
  WebPlatform& platform_;
  Log& log_;
  Pointer pointer_;
  Keyboard keyboard_;
  const Node* drawnRing_ = nullptr;
  CanvasBox box_;
  Node* root_ = nullptr;
  Node* overlay_ = nullptr;
  std::function<bool()> idle_;
  bool dirty_ = true;
  bool wake_ = true;
  bool started_ = false;
  bool gameFrameDrawn_ = false;
  double began_ = -1, loadShown_ = -1;
  double lastStep_ = 0, accumulator_ = 0, lastChange_ = -1, lastTurn_ = -1, nextFrame_ = 0;
  std::uint64_t drawnRevision_ = ~0ull, drawnOverlayRevision_ = ~0ull;
  const Node* drawnPressed_ = nullptr;
  std::uint64_t drawn_ = 0;
};

}  // namespace dl::web
