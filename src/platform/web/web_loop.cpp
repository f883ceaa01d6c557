// The page's frame loop over the browser's animation frames.
#include "platform/web/web_loop.hpp"

#include <emscripten.h>

#include <algorithm>
#include <exception>

#include "platform/press_rule.hpp"

namespace dl::web {

namespace {

constexpr double kLoadBudget = 0.012;  // seconds of loading frames in one animation frame

EM_JS(void, js_first_game_frame, (), { DalangWeb.firstGameFrame(); });
// The keyboard's ring around a button (device pixels), and word that the screen changed, for
// the page's mirror of it; the page may have no mirror script.
EM_JS(void, js_focus_ring, (float x, float y, float w, float h, float scale), {
  if (window.DalangA11y) DalangA11y.ring(x, y, w, h, scale);
});
EM_JS(void, js_screen_changed, (), {
  if (window.DalangA11y) DalangA11y.screenChanged();
});

}  // namespace

WebLoop::WebLoop(DrivenGame& game, CanvasRenderer& renderer, WebPlatform& platform, Log& log)
    : game_(game), renderer_(renderer), platform_(platform), log_(log) {}

bool WebLoop::loading() {
  return game_.booted() && !game_.loaded() && game_.loadError().empty();
}

bool WebLoop::busy(double now) const {
  return pointer_.held() || game_.animating() || overlayShown() || (lastChange_ >= 0 && now - lastChange_ < kLinger);
}

void WebLoop::resize(int w, int h, float dpr) {
  box_ = fitCanvas(w, h);
  pointer_.setTouchSize(kFinger * std::max(dpr, 0.1f) / box_.scale);
  pointer_.cancel();
  dirty_ = true;
  wake_ = true;
}

void WebLoop::pointer(PointerPhase phase, float x, float y) {
  if (!game_.booted() || loading()) return;
  Node& scene = game_.root();
  if (&scene != root_) return;  // not drawn yet: nothing to point at
  // While the advert covers the screen, it alone takes the pointer.
  Node& root = overlayShown() ? *overlay_ : scene;
  const Vec2 at = toCanvas(box_, x, y);
  try {
    // A tap during a result's clip ends the clip first, as on the desktop.
    if (phase == PointerPhase::Down && &root == &scene) game_.settle();
    if (phase == PointerPhase::Down) keys().pointerUsed();
    switch (phase) {
      case PointerPhase::Down:
        pointer_.down(root, at);
        break;
      case PointerPhase::Move:
        if (pointer_.held()) pointer_.move(root, at);
        break;
      case PointerPhase::Up:
        pointer_.up(root, at);
        break;
      case PointerPhase::Cancel:
        pointer_.cancel();
        break;
    }
  } catch (const std::exception& ex) {
    pointer_.cancel();
    log_.error(ex.what());
  }
  game_.endStep();  // one event, one stored step
  wake_ = true;
}

Node* WebLoop::buttonAt(float x, float y) {
  if (!game_.booted() || loading()) return nullptr;
  Node& root = overlayShown() ? *overlay_ : game_.root();
  return pointer_.buttonAt(root, toCanvas(box_, x, y));
}

void WebLoop::wheel(float x, float y, float notches) {
  if (!game_.booted() || loading() || &game_.root() != root_) return;
  Node& root = overlayShown() ? *overlay_ : game_.root();
  if (&root == &game_.root()) game_.settle();
  pointer_.wheel(root, toCanvas(box_, x, y), notches);
  game_.endStep();
  wake_ = true;
}

Node& WebLoop::inputRoot() {
  return overlayShown() ? *overlay_ : game_.root();
}

const Node* WebLoop::ring() {
  if (!game_.booted() || !game_.loaded() || &game_.root() != root_) return nullptr;
  return keys().ring(inputRoot());
}

void WebLoop::key(Key k, bool down, bool repeat, int digit) {
  if (!game_.booted() || loading() || &game_.root() != root_) return;
  Node& root = inputRoot();
  try {
    if (!down) {
      keys().up(k);
    } else {
      if (&root == &game_.root()) game_.settle();
      keys().down(root, k, digit, repeat);
    }
  } catch (const std::exception& ex) {
    log_.error(ex.what());
  }
  game_.endStep();
  wake_ = true;
}

std::string WebLoop::pressButton(Node& button) {
  if (!game_.booted() || loading()) return "the game is loading";
  Node& root = inputRoot();
  if (&root == &game_.root()) game_.settle();
  std::string why = pressRefusal(root, button);
  try {
    if (why.empty()) keys().press(root, button);
  } catch (const std::exception& ex) {
    log_.error(ex.what());
  }
  game_.endStep();
  wake_ = true;
  return why;
}

bool WebLoop::focusButton(Node& button) {
  if (!game_.booted() || loading()) return false;
  const bool ok = keys().focus(inputRoot(), button);
  wake_ = true;
  return ok;
}

double WebLoop::tick(double now) {
  if (!game_.booted()) return kIdleWake;
  if (loading()) {
    loadSome(now);
    return 0;
  }
  if (!started_) {
    started_ = true;
    lastStep_ = now;
    accumulator_ = 0;
  }
  // A still screen turns four times a second; a moving one at the game's frame rate.
  const bool moving = busy(now);
  const bool due = moving ? now >= nextFrame_ : now - lastTurn_ >= kIdleWake;
  if (due || wake_ || dirty_) turn(now);
  if (busy(now)) return 0;
  if (idle_ && idle_()) return 0.001;  // more quiet work: soon, without an animation frame
  return std::max(0.001, kIdleWake - (now - lastTurn_));
}

void WebLoop::loadSome(double now) {
  if (began_ < 0) began_ = now;
  const double until = now + kLoadBudget;
  try {
    do {
      game_.frames(1);
    } while (loading() && emscripten_get_now() / 1000.0 < until);
  } catch (const std::exception& ex) {
    log_.error(ex.what());
  }
  // The loading screen appears only when loading is slow enough to be seen.
  if (!loading() || (now - began_ > 0.1 && (loadShown_ < 0 || now - loadShown_ > 0.1))) {
    draw();
    loadShown_ = now;
  }
}

void WebLoop::turn(double now) {
  wake_ = false;
  lastTurn_ = now;
  try {
    fixedSteps(now);
    game_.frames(1);
  } catch (const std::exception& ex) {
    log_.error(ex.what());
  }
  drawIfChanged(now);
  nextFrame_ = now + 1.0 / std::max(1, platform_.frameRate);
}

void WebLoop::fixedSteps(double now) {
  // After a hidden tab or a stall the game does not race to catch up more than a quarter second.
  accumulator_ += std::min(now - lastStep_, 0.25);
  lastStep_ = now;
  while (accumulator_ >= kStep) {
    // The game's own keyboard steers in its fixed steps; the loop's steers here.
    if (!game_.keyboard() && &game_.root() == root_) keyboard_.beforeStep(inputRoot());
    game_.fixedSteps(1);
    accumulator_ -= kStep;
  }
}

void WebLoop::drawIfChanged(double now) {
  Node& root = game_.root();
  if (&root != root_) {
    root_ = &root;
    pointer_.cancel();
    keyboard_.forget();
    drawnRevision_ = ~0ull;
  }
  const std::uint64_t overlayRevision = overlay_ ? overlay_->revision() : 0;
  if (root.revision() != drawnRevision_ || overlayRevision != drawnOverlayRevision_) {
    lastChange_ = now;
    draw();
  } else if (pointer_.pressed() != drawnPressed_ || dirty_ || ring() != drawnRing_) {
    draw();
  }
}

void WebLoop::draw() {
  Node& root = game_.root();
  root_ = &root;
  renderer_.begin(box_, root.hasFill() ? root.fillColor() : Color{0, 0, 0, 255});
  renderer_.draw(root, pointer_.pressed());
  if (overlayShown()) renderer_.draw(*overlay_, pointer_.pressed());
  drawnRing_ = ring();
  if (drawnRing_) {
    const Vec2 o = drawnRing_->canvasOrigin(), s = drawnRing_->effectiveSize();
    const Vec2 a = toPage(box_, {o.x, o.y + s.y}), b = toPage(box_, {o.x + s.x, o.y});
    js_focus_ring(a.x, a.y, b.x - a.x, b.y - a.y, box_.scale);
  }
  if (game_.loaded()) js_screen_changed();
  drawnRevision_ = root.revision();
  drawnOverlayRevision_ = overlay_ ? overlay_->revision() : 0;
  drawnPressed_ = pointer_.pressed();
  dirty_ = false;
  ++drawn_;
  if (!gameFrameDrawn_ && game_.loaded()) {
    gameFrameDrawn_ = true;
    js_first_game_frame();
  }
}

}  // namespace dl::web
