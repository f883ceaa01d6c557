// The frame loop: events, fixed steps at 50 a second, frames, and drawing only what changed.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>

#include "platform/driven_game.hpp"
#include "platform/keyboard.hpp"
#include "platform/screen_reader.hpp"
#include "platform/sdl/desktop_services.hpp"
#include "platform/sdl/input.hpp"
#include "platform/sdl/renderer.hpp"
#include "platform/sdl/window.hpp"

namespace dl::sdl {

class Loop {
 public:
  static constexpr double kStep = 0.02;       // seconds of one fixed step
  static constexpr Uint32 kIdleWakeMs = 250;  // a still screen looks at the clock this often
  static constexpr double kLinger = 0.5;      // seconds of full frame rate after a change

  Loop(Window& window, SceneRenderer& renderer, DrivenGame& game, DesktopPlatform& platform, Log& log);

  // Plays until the player closes the window.
  void run();
  // Work to look at once per turn of the loop (the sound device opening when it is ready).
  void onTurn(std::function<void()> f) { turn_ = std::move(f); }
  // Work for a still screen, a little at a time (preparing panels); returns whether more is left,
  // so the loop comes back at once instead of sleeping. Input is still handled between calls.
  void onIdle(std::function<bool()> f) { idle_ = std::move(f); }
  // A layer drawn above the game that takes the pointer while it is shown (the advert).
  void setOverlay(Node* overlay) { overlay_ = overlay; }
  // Closes the window by itself this long after the first game frame (timing start-up and quit).
  void quitAfter(int ms) { quitAfterMs_ = ms; }
  // Told of every press, touch and scroll the player makes (a recorder).
  void setInputListener(InputListener* l) {
    pointer_.setListener(l);
    keyboard_.setListener(l);  // the game's own keyboard tells its recorder itself
  }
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
  void draw();
  // Fixed steps as the loop runs them, a held arrow key steering before each: for a test that
  // plays through the window's input at its own pace.
  void playerSteps(int n);
  std::uint64_t framesDrawn() const { return drawn_; }
  // The button the keyboard's ring is on (null while the pointer is in use).
  const Node* focusRing();
  // The window's title: the game's name, then the focused button or what just appeared.
  std::string title() const;
  double lastDrawMs() const { return lastDrawMs_; }

 private:
  bool loading();
  bool busy(double now) const;
  void handle(const SDL_Event& e, bool player);
  bool handleKey(const SDL_Event& e, Node& root);
  void dropped(const char* file);
  // The game's keyboard when it keeps one, else the loop's own.
  Keyboard& keys() { return game_.keyboard() ? *game_.keyboard() : keyboard_; }
  void step();
  void retitle(Node& root);
  void fixedSteps(double now);
  void drawIfChanged();
  bool overlayShown() const { return overlay_ && overlay_->active(); }
  double seconds() const;

  Window& window_;
  SceneRenderer& renderer_;
  DrivenGame& game_;
  DesktopPlatform& platform_;
  Log& log_;
  Pointer pointer_;
  Keyboard keyboard_;
  Announcer announcer_;
  const Node* drawnRing_ = nullptr;
  std::string title_;
  bool titleDue_ = false;
  Node* root_ = nullptr;
  Node* overlay_ = nullptr;
  std::uint64_t drawnOverlayRevision_ = ~0ull;
  bool quit_ = false;
  bool windowDirty_ = true;
  bool everDrawn_ = false;
  bool loggedFirstGameFrame_ = false;
  std::uint64_t drawnRevision_ = ~0ull;
  const Node* drawnPressed_ = nullptr;
  std::uint64_t drawn_ = 0;
  double lastDrawMs_ = 0;
  double lastStep_ = 0, accumulator_ = 0, lastChange_ = -1;
  Uint64 start_;
  std::function<void()> turn_;
  std::function<bool()> idle_;
  bool moreIdle_ = false;
  int quitAfterMs_ = -1;
  double quitAt_ = -1;  // seconds of the loop's clock; negative: only the player quits
};

}  // namespace dl::sdl
