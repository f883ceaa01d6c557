// The window's loop: SDL's events and waiting, the window's drawing and title, around the
// frontends' shared loop (fixed steps, frames, drawing only what changed).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>

#include "platform/driven_game.hpp"
#include "platform/frame_loop.hpp"
#include "platform/screen_reader.hpp"
#include "platform/sdl/desktop_services.hpp"
#include "platform/sdl/input.hpp"
#include "platform/sdl/renderer.hpp"
#include "platform/sdl/window.hpp"

namespace dl::sdl {

class Loop {
 public:
  static constexpr Uint32 kIdleWakeMs = 250;  // a still screen looks at the clock this often

  Loop(Window& window, SceneRenderer& renderer, DrivenGame& game, DesktopPlatform& platform, Log& log);

  // Plays until the player closes the window.
  void run();
  // Work to look at once per turn of the loop (the sound device opening when it is ready).
  void onTurn(std::function<void()> f) { turn_ = std::move(f); }
  // Work for a still screen, a little at a time (preparing panels); returns whether more is left,
  // so the loop comes back at once instead of sleeping. Input is still handled between calls.
  void onIdle(std::function<bool()> f) { idle_ = std::move(f); }
  // A layer drawn above the game that takes the pointer while it is shown (the advert).
  void setOverlay(Node* overlay) { core_.setOverlay(overlay); }
  // Closes the window by itself this long after the first game frame (timing start-up and quit).
  void quitAfter(int ms) { quitAfterMs_ = ms; }
  // Told of every press, touch and scroll the player makes (a recorder).
  void setInputListener(InputListener* l) { core_.setInputListener(l); }
  // Handles waiting events as the player's and draws if something changed, leaving the fixed
  // steps to the caller: a test plays through the window's input at a pace it chooses. False
  // once the window was closed.
  bool playerTick();
  // Handles waiting events without letting the player act (a script is playing), and draws
  // if something changed. False once the window was closed.
  bool idleTick();
  // Runs loading frames until the game has loaded (or failed), showing the loading screen if
  // that takes a while. False once the window was closed.
  bool finishLoading();
  // Draws the canvas now and shows it.
  void draw() { core_.draw(); }
  // Fixed steps as the loop runs them, a held arrow key steering before each: for a test that
  // plays through the window's input at its own pace.
  void playerSteps(int n);
  std::uint64_t framesDrawn() const { return core_.framesDrawn(); }
  // The button the keyboard's ring is on (null while the pointer is in use).
  const Node* focusRing() { return core_.ring(); }
  // The window's title: the game's name, then the focused button or what just appeared.
  std::string title() const;
  double lastDrawMs() const { return lastDrawMs_; }

 private:
  void paint(const FrameLoop::Frame& f);
  void handle(const SDL_Event& e, bool player);
  void handleInput(const SDL_Event& e);
  void dropped(const char* file);
  void retitle(Node& root);
  void drawIfChanged();
  double seconds() const;

  Window& window_;
  SceneRenderer& renderer_;
  DrivenGame& game_;
  Log& log_;
  FrameLoop core_;
  Announcer announcer_;
  std::string title_;
  bool titleDue_ = false;
  bool quit_ = false;
  bool windowDirty_ = true;
  double lastDrawMs_ = 0;
  Uint64 start_;
  std::function<void()> turn_;
  std::function<bool()> idle_;
  bool moreIdle_ = false;
  int quitAfterMs_ = -1;
  double quitAt_ = -1;  // seconds of the loop's clock; negative: only the player quits
};

}  // namespace dl::sdl
