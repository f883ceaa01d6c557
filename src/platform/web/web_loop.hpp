// The page's loop: the browser's animation frames and timers drive the frontends' shared loop
// (the same fixed steps of 20 ms as the window's, frames, drawing only what changed, one stored
// step per event); the page brings its canvas, its pointer positions and its waiting.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/driven_game.hpp"
#include "platform/frame_loop.hpp"
#include "platform/web/canvas_renderer.hpp"
#include "platform/web/web_services.hpp"

namespace dl::web {

enum class PointerPhase { Down = 0, Move = 1, Up = 2, Cancel = 3 };

class WebLoop {
 public:
  static constexpr float kFinger = 44;  // CSS pixels a button takes presses in, at least

  WebLoop(DrivenGame& game, CanvasRenderer& renderer, WebPlatform& platform, Log& log);

  // A layer drawn above the game that takes the pointer while it is shown (the advert).
  void setOverlay(Node* overlay) { core_.setOverlay(overlay); }
  void setInputListener(InputListener* l) { core_.setInputListener(l); }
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
  Node& inputRoot() { return core_.inputRoot(); }
  Keyboard& keyboard() { return core_.keys(); }
  // A picture the browser finished loading: the screen is drawn again.
  void redraw();
  // One turn of the page's loop, at its clock in seconds; returns the seconds until the next
  // turn is wanted, 0 for the next animation frame (something moves).
  double tick(double now);

  const CanvasBox& box() const { return box_; }
  std::uint64_t framesDrawn() const { return core_.framesDrawn(); }
  bool gameFrameDrawn() const { return core_.gameFrameDrawn(); }
  const Node* pressed() const { return core_.pointer().pressed(); }
  const Node* ring() { return core_.ring(); }

 private:
  void paint(const FrameLoop::Frame& f);

  DrivenGame& game_;
  CanvasRenderer& renderer_;
  FrameLoop core_;
  CanvasBox box_;
  std::function<bool()> idle_;
  bool wake_ = true;
  bool started_ = false;
};

}  // namespace dl::web
