// The window's loop: SDL's events and waiting around the shared loop.
#include "platform/sdl/loop.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <fstream>
#include <string>

#include "platform/sdl/focus_ring.hpp"

namespace dl::sdl {

namespace {

// Wall-clock milliseconds, unlike seconds(), which counts from the loop's construction; the two
// logged moments can therefore be compared with times taken outside the process.
long long unixMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

Loop::Loop(Window& window, SceneRenderer& renderer, DrivenGame& game, DesktopPlatform& platform, Log& log)
    : window_(window),
      renderer_(renderer),
      game_(game),
      log_(log),
      core_(game, platform, log, [this](const FrameLoop::Frame& f) { paint(f); }),
      start_(SDL_GetPerformanceCounter()) {}

double Loop::seconds() const {
  return static_cast<double>(SDL_GetPerformanceCounter() - start_) / static_cast<double>(SDL_GetPerformanceFrequency());
}

void Loop::run() {
  if (!finishLoading()) return;
  core_.startSteps(seconds());
  while (!quit_) {
    double now = seconds();
    SDL_Event e;
    // A still screen sleeps in the event queue; a moving one waits only for its next frame.
    Uint32 wait = kIdleWakeMs;
    if (core_.busy(now)) wait = static_cast<Uint32>(std::clamp((core_.nextFrame() - now) * 1000.0, 0.0, 1000.0));
    if (moreIdle_ && !core_.busy(now)) wait = 0;
    if (quitAt_ >= 0) wait = std::min(wait, static_cast<Uint32>(std::clamp((quitAt_ - now) * 1000.0, 0.0, 1000.0)));
    if (SDL_WaitEventTimeout(&e, static_cast<int>(wait))) {
      handle(e, true);
      while (SDL_PollEvent(&e)) handle(e, true);
    }
    if (quitAt_ >= 0 && seconds() >= quitAt_) quit_ = true;
    if (quit_) break;
    if (turn_) turn_();
    now = seconds();
    if (core_.busy(now) && now < core_.nextFrame() && !windowDirty_) continue;
    core_.turn(now);
    if (windowDirty_) {
      window_.present();
      windowDirty_ = false;
    }
    // The title is read out once the screen is still, not on every frame of a clip.
    if (titleDue_ && !core_.busy(seconds())) retitle(core_.inputRoot());
    moreIdle_ = idle_ && !core_.busy(seconds()) && idle_();
  }
  // Quitting is timed from here to the process's end.
  log_.info("quit asked at " + std::to_string(unixMs()) + " (unix ms)");
}

bool Loop::idleTick() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e, false);
  if (!quit_) drawIfChanged();
  return !quit_;
}

bool Loop::playerTick() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e, true);
  if (!quit_) drawIfChanged();
  if (!quit_ && titleDue_) retitle(core_.inputRoot());
  return !quit_;
}

bool Loop::finishLoading() {
  // The events are looked at between frames (a close), none of them the player's.
  for (int i = 0; core_.loading() && i < 100000 && !quit_; ++i) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, false);
    core_.load([this] { return seconds(); }, 0);
  }
  return !quit_;
}

void Loop::playerSteps(int n) {
  core_.steps(n);
  game_.endStep();
}

void Loop::drawIfChanged() {
  if (!core_.drawIfChanged(seconds()) && windowDirty_ && game_.booted()) {
    window_.present();
    windowDirty_ = false;
  }
}

void Loop::paint(const FrameLoop::Frame& f) {
  const Uint64 t0 = SDL_GetPerformanceCounter();
  window_.resized();
  window_.beginCanvas();
  renderer_.draw(f.root, window_.canvasScale(), f.pressed);
  if (f.overlay) renderer_.draw(*f.overlay, window_.canvasScale(), f.pressed);
  // The ring is drawn over the renderer's frame: the next frame draws those pixels again.
  if (f.ring) renderer_.drawnOver(drawFocusRing(window_.renderer(), *f.ring, window_.canvasScale()));
  window_.present();
  titleDue_ = f.gameShown;
  windowDirty_ = false;
  lastDrawMs_ = static_cast<double>(SDL_GetPerformanceCounter() - t0) * 1000.0 /
                static_cast<double>(SDL_GetPerformanceFrequency());
  if (f.firstGameFrame) {
    log_.info("first game frame shown at " + std::to_string(unixMs()) + " (unix ms), drawn in " +
              std::to_string(static_cast<int>(std::lround(lastDrawMs_))) + " ms");
    if (quitAfterMs_ >= 0) quitAt_ = seconds() + quitAfterMs_ / 1000.0;
  }
}

// What a screen reader user hears from the window: the focused button, or the texts that just
// appeared, in the title the desktop reads out.
void Loop::retitle(Node& root) {
  titleDue_ = false;
  const std::string news = announcer_.update(root);
  std::string t = "大朗";
  if (!news.empty()) {
    t += " — " + news;
  } else if (const Node* f = focusRing()) {
    t += " — " + buttonLabel(*f);
  } else if (!title_.empty()) {
    return;
  }
  for (char& c : t) {
    if (c == '\n') c = ' ';
  }
  if (t == title_) return;
  title_ = t;
  if (window_.window()) SDL_SetWindowTitle(window_.window(), title_.c_str());
}

// A file dropped on the window: a save to import, if it is one (the game asks the player first).
void Loop::dropped(const char* file) {
  if (!file || !game_.booted() || core_.loading()) return;
  std::ifstream in(file, std::ios::binary);
  std::string text(256 * 1024, '\0');  // a save is a few kB; anything larger is no save
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  try {
    game_.importText(text);
  } catch (const std::exception& ex) {
    log_.error(ex.what());
  }
  windowDirty_ = true;
}

std::string Loop::title() const {
  return title_;
}

void Loop::handle(const SDL_Event& e, bool player) {
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      return;
    case SDL_WINDOWEVENT:
      // The window's pixels may have been lost: the next frame is drawn whole.
      renderer_.forget();
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && window_.resized()) core_.redraw();
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) core_.pointer().cancel();
      windowDirty_ = true;
      return;
    case SDL_KEYDOWN:
      if (e.key.keysym.sym == SDLK_F11) {
        window_.toggleFullscreen();
        return;
      }
      break;
    case SDL_DROPFILE:
      dropped(e.drop.file);
      SDL_free(e.drop.file);
      return;
    default:
      break;
  }
  if (player) handleInput(e);
}

// The player's mouse, wheel and keys, in canvas units and the game's keys.
void Loop::handleInput(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) core_.pointerDown(window_.toCanvas(e.button.x, e.button.y));
      break;
    case SDL_MOUSEMOTION:
      core_.pointerMove(window_.toCanvas(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) core_.pointerUp(window_.toCanvas(e.button.x, e.button.y));
      break;
    case SDL_MOUSEWHEEL: {
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      float notches = e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
      core_.wheel(window_.toCanvas(x, y), notches);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // A key the game does not use stores nothing.
      const std::optional<KeyPress> k = gameKey(e.key.keysym);
      if (k) core_.key(k->key, e.type == SDL_KEYDOWN, k->digit, e.key.repeat != 0);
      break;
    }
    default:
      break;
  }
}

}  // namespace dl::sdl
