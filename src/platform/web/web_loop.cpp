// The page's loop over the browser's animation frames and timers.
#include "platform/web/web_loop.hpp"

#include <emscripten.h>

#include <algorithm>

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

double pageSeconds() {
  return emscripten_get_now() / 1000.0;
}

}  // namespace

WebLoop::WebLoop(DrivenGame& game, CanvasRenderer& renderer, WebPlatform& platform, Log& log)
    : game_(game), renderer_(renderer), core_(game, platform, log, [this](const FrameLoop::Frame& f) { paint(f); }) {}

void WebLoop::resize(int w, int h, float dpr) {
  box_ = fitCanvas(w, h);
  core_.pointer().setTouchSize(kFinger * std::max(dpr, 0.1f) / box_.scale);
  core_.pointer().cancel();
  redraw();
}

void WebLoop::redraw() {
  core_.redraw();
  wake_ = true;
}

void WebLoop::pointer(PointerPhase phase, float x, float y) {
  const Vec2 at = toCanvas(box_, x, y);
  switch (phase) {
    case PointerPhase::Down:
      core_.pointerDown(at);
      break;
    case PointerPhase::Move:
      core_.pointerMove(at);
      break;
    case PointerPhase::Up:
      core_.pointerUp(at);
      break;
    case PointerPhase::Cancel:
      core_.pointerCancel();
      break;
  }
  wake_ = true;
}

Node* WebLoop::buttonAt(float x, float y) {
  return core_.buttonAt(toCanvas(box_, x, y));
}

void WebLoop::wheel(float x, float y, float notches) {
  core_.wheel(toCanvas(box_, x, y), notches);
  wake_ = true;
}

void WebLoop::key(Key k, bool down, bool repeat, int digit) {
  core_.key(k, down, digit, repeat);
  wake_ = true;
}

std::string WebLoop::pressButton(Node& button) {
  std::string why = core_.pressButton(button);
  wake_ = true;
  return why;
}

bool WebLoop::focusButton(Node& button) {
  const bool ok = core_.focusButton(button);
  wake_ = true;
  return ok;
}

double WebLoop::tick(double now) {
  if (!game_.booted()) return FrameLoop::kIdleWake;
  if (core_.loading()) {
    core_.load(pageSeconds, pageSeconds() + kLoadBudget);
    if (!core_.loading()) core_.draw();  // the game, as soon as it has loaded
    return 0;
  }
  if (!started_) {
    started_ = true;
    core_.startSteps(now);
  }
  // A still screen turns four times a second; a moving one at the game's frame rate.
  const bool due = core_.busy(now) ? now >= core_.nextFrame() : now - core_.lastTurn() >= FrameLoop::kIdleWake;
  if (due || wake_) {
    wake_ = false;
    core_.turn(now);
  }
  if (core_.busy(now)) return 0;
  if (idle_ && idle_()) return 0.001;  // more quiet work: soon, without an animation frame
  return std::max(0.001, FrameLoop::kIdleWake - (now - core_.lastTurn()));
}

void WebLoop::paint(const FrameLoop::Frame& f) {
  renderer_.begin(box_, f.root.hasFill() ? f.root.fillColor() : Color{0, 0, 0, 255});
  renderer_.draw(f.root, f.pressed);
  if (f.overlay) renderer_.draw(*f.overlay, f.pressed);
  if (f.ring) {
    const Vec2 o = f.ring->canvasOrigin(), s = f.ring->effectiveSize();
    const Vec2 a = toPage(box_, {o.x, o.y + s.y}), b = toPage(box_, {o.x + s.x, o.y});
    js_focus_ring(a.x, a.y, b.x - a.x, b.y - a.y, box_.scale);
  }
  if (f.gameShown) js_screen_changed();
  if (f.firstGameFrame) js_first_game_frame();
}

}  // namespace dl::web
