// The frame loop: events, fixed steps at 50 a second, frames, and drawing only what changed.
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

long long unixMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

Loop::Loop(Window& window, SceneRenderer& renderer, DrivenGame& game, DesktopPlatform& platform, Log& log)
    : window_(window),
      renderer_(renderer),
      game_(game),
      platform_(platform),
      log_(log),
      start_(SDL_GetPerformanceCounter()) {}

double Loop::seconds() const {
  return static_cast<double>(SDL_GetPerformanceCounter() - start_) / static_cast<double>(SDL_GetPerformanceFrequency());
}

bool Loop::loading() {
  return game_.booted() && !game_.loaded() && game_.loadError().empty();
}

bool Loop::busy(double now) const {
  return pointer_.held() || game_.animating() || overlayShown() || (lastChange_ >= 0 && now - lastChange_ < kLinger);
}

void Loop::run() {
  if (!finishLoading()) return;
  lastStep_ = seconds();
  accumulator_ = 0;
  double nextFrame = 0;
  while (!quit_) {
    double now = seconds();
    SDL_Event e;
    // A still screen sleeps in the event queue; a moving one waits only for its next frame.
    Uint32 wait = kIdleWakeMs;
    if (busy(now)) wait = static_cast<Uint32>(std::clamp((nextFrame - now) * 1000.0, 0.0, 1000.0));
    if (moreIdle_ && !busy(now)) wait = 0;
    if (quitAt_ >= 0) wait = std::min(wait, static_cast<Uint32>(std::clamp((quitAt_ - now) * 1000.0, 0.0, 1000.0)));
    if (SDL_WaitEventTimeout(&e, static_cast<int>(wait))) {
      handle(e, true);
      while (SDL_PollEvent(&e)) handle(e, true);
    }
    if (quitAt_ >= 0 && seconds() >= quitAt_) quit_ = true;
    if (quit_) break;
    if (turn_) turn_();
    now = seconds();
    if (busy(now) && now < nextFrame && !windowDirty_) continue;
    try {
      fixedSteps(now);
      game_.frames(1);
    } catch (const std::exception& ex) {
      log_.error(ex.what());
    }
    drawIfChanged();
    // The title is read out once the screen is still, not on every frame of a clip.
    if (titleDue_ && !busy(seconds())) retitle(overlayShown() ? *overlay_ : game_.root());
    nextFrame = now + 1.0 / std::max(1, platform_.frameRate);
    moreIdle_ = idle_ && !busy(seconds()) && idle_();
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
  if (!quit_ && titleDue_) retitle(overlayShown() ? *overlay_ : game_.root());
  return !quit_;
}

bool Loop::finishLoading() {
  const double began = seconds();
  double shown = -1;
  // The loading screen appears only when loading is slow enough to be seen.
  for (int i = 0; loading() && i < 100000 && !quit_; ++i) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, false);
    game_.frames(1);
    double now = seconds();
    if (now - began > 0.1 && (shown < 0 || now - shown > 0.1)) {
      draw();
      shown = now;
    }
  }
  return !quit_;
}

void Loop::fixedSteps(double now) {
  // After a long sleep or a stall the game does not race to catch up more than a quarter second.
  accumulator_ += std::min(now - lastStep_, 0.25);
  lastStep_ = now;
  while (accumulator_ >= kStep) {
    step();
    accumulator_ -= kStep;
  }
}

void Loop::step() {
  // The game's own keyboard steers in its fixed steps; the loop's steers here.
  if (!game_.keyboard() && game_.booted() && &game_.root() == root_) keyboard_.beforeStep(game_.root());
  game_.fixedSteps(1);
}

void Loop::playerSteps(int n) {
  for (int i = 0; i < n; ++i) step();
  game_.endStep();
}

const Node* Loop::focusRing() {
  if (!game_.booted() || &game_.root() != root_) return nullptr;
  return keys().ring(overlayShown() ? *overlay_ : game_.root());
}

void Loop::drawIfChanged() {
  if (!game_.booted()) return;
  Node& root = game_.root();
  if (&root != root_) {
    root_ = &root;
    pointer_.cancel();
    keyboard_.forget();
    drawnRevision_ = ~0ull;
  }
  const std::uint64_t overlayRevision = overlay_ ? overlay_->revision() : 0;
  if (root.revision() != drawnRevision_ || overlayRevision != drawnOverlayRevision_) {
    lastChange_ = seconds();
    draw();
  } else if (pointer_.pressed() != drawnPressed_ || focusRing() != drawnRing_) {
    draw();
  } else if (windowDirty_) {
    window_.present();
    windowDirty_ = false;
  }
}

void Loop::draw() {
  if (!game_.booted()) return;
  const Uint64 t0 = SDL_GetPerformanceCounter();
  Node& root = game_.root();
  window_.resized();
  window_.beginCanvas();
  renderer_.draw(root, window_.canvasScale(), pointer_.pressed());
  if (overlayShown()) renderer_.draw(*overlay_, window_.canvasScale(), pointer_.pressed());
  drawnRing_ = focusRing();
  // The ring is drawn over the renderer's frame: the next frame draws those pixels again.
  if (drawnRing_) renderer_.drawnOver(drawFocusRing(window_.renderer(), *drawnRing_, window_.canvasScale()));
  window_.present();
  titleDue_ = game_.loaded();
  drawnRevision_ = root.revision();
  drawnOverlayRevision_ = overlay_ ? overlay_->revision() : 0;
  drawnPressed_ = pointer_.pressed();
  windowDirty_ = false;
  ++drawn_;
  lastDrawMs_ = static_cast<double>(SDL_GetPerformanceCounter() - t0) * 1000.0 /
                static_cast<double>(SDL_GetPerformanceFrequency());
  if (!loggedFirstGameFrame_ && game_.loaded()) {
    loggedFirstGameFrame_ = true;
    log_.info("first game frame shown at " + std::to_string(unixMs()) + " (unix ms), drawn in " +
              std::to_string(static_cast<int>(std::lround(lastDrawMs_))) + " ms");
    if (quitAfterMs_ >= 0) quitAt_ = seconds() + quitAfterMs_ / 1000.0;
  }
}

bool Loop::handleKey(const SDL_Event& e, Node& root) {
  const std::optional<KeyPress> k = gameKey(e.key.keysym);
  if (!k || loading()) return false;
  if (e.type == SDL_KEYUP) {
    keys().up(k->key);
    return true;
  }
  keys().down(root, k->key, k->digit, e.key.repeat != 0);
  return true;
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
  if (!file || !game_.booted() || loading()) return;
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
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && window_.resized()) drawnRevision_ = ~0ull;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) pointer_.cancel();
      windowDirty_ = true;
      return;
    case SDL_KEYDOWN:
      if (e.key.keysym.sym == SDLK_F11) {
        window_.toggleFullscreen();
        return;
      }
      break;
    case SDL_KEYUP:
      break;
    case SDL_DROPFILE:
      dropped(e.drop.file);
      SDL_free(e.drop.file);
      return;
    default:
      break;
  }
  if (!player || !game_.booted()) return;
  Node& scene = game_.root();
  if (&scene != root_) return;  // not drawn yet: nothing to point at
  // While the advert covers the screen, it alone takes the pointer.
  Node& root = overlayShown() ? *overlay_ : scene;
  try {
    if (&root == &scene && (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEWHEEL || e.type == SDL_KEYDOWN))
      game_.settle();
    if (e.type == SDL_MOUSEBUTTONDOWN) keys().pointerUsed();
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
      if (!handleKey(e, root)) return;  // a key the game does not use stores nothing
    }
    switch (e.type) {
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) pointer_.down(root, window_.toCanvas(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (pointer_.held()) pointer_.move(root, window_.toCanvas(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) pointer_.up(root, window_.toCanvas(e.button.x, e.button.y));
        break;
      case SDL_MOUSEWHEEL: {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        float notches = e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
        pointer_.wheel(root, window_.toCanvas(x, y), notches);
        break;
      }
      default:
        break;
    }
  } catch (const std::exception& ex) {
    pointer_.cancel();
    log_.error(ex.what());
  }
  game_.endStep();  // one event, one stored step
}

}  // namespace dl::sdl
