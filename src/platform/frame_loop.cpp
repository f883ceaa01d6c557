// The frontends' shared loop: loading, fixed steps, frames, drawing on change, and input.
#include "platform/frame_loop.hpp"

#include <algorithm>
#include <exception>

#include "platform/press_rule.hpp"

namespace dl {

FrameLoop::FrameLoop(DrivenGame& game, const FolderPlatform& platform, Log& log, Paint paint)
    : game_(game), platform_(platform), log_(log), paint_(std::move(paint)) {}

bool FrameLoop::loading() const {
  return game_.booted() && !game_.loaded() && game_.loadError().empty();
}

bool FrameLoop::busy(double now) const {
  return pointer_.held() || game_.animating() || overlayShown() || (lastChange_ >= 0 && now - lastChange_ < kLinger);
}

void FrameLoop::load(const std::function<double()>& clock, double until) {
  if (!loading()) return;
  if (!loadingSeen_) {
    loadingSeen_ = true;
    loadBegan_ = clock();
    loadShown_ = -1;
  }
  try {
    do {
      game_.frames(1);
    } while (loading() && clock() < until);
  } catch (const std::exception& ex) {
    log_.error(ex.what());
  }
  const double now = clock();
  if (!loading()) loadingSeen_ = false;
  // The loading screen appears only when loading is slow enough to be seen.
  if (loading() && now - loadBegan_ > kLoadingSeen && (loadShown_ < 0 || now - loadShown_ > kLoadingSeen)) {
    draw();
    loadShown_ = now;
  }
}

void FrameLoop::startSteps(double now) {
  lastStep_ = now;
  accumulator_ = 0;
}

void FrameLoop::turn(double now) {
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

void FrameLoop::fixedSteps(double now) {
  // After a long sleep, a hidden tab or a stall the game does not race to catch up.
  accumulator_ += std::min(now - lastStep_, kMostCatchUp);
  lastStep_ = now;
  while (accumulator_ >= kStep) {
    step();
    accumulator_ -= kStep;
  }
}

void FrameLoop::step() {
  // The game's own keyboard steers in its fixed steps; the loop's steers here.
  if (!game_.keyboard() && drawn()) keyboard_.beforeStep(inputRoot());
  game_.fixedSteps(1);
}

void FrameLoop::steps(int n) {
  for (int i = 0; i < n; ++i) step();
}

void FrameLoop::adoptRoot() {
  if (drawn()) return;
  // A new game: what the pointer held and the keys knew belonged to the old scene.
  root_ = &game_.root();
  scene_ = game_.scenesMade();
  pointer_.cancel();
  keyboard_.forget();
  drawnRevision_ = ~0ull;
}

bool FrameLoop::drawIfChanged(double now) {
  if (!game_.booted()) return false;
  adoptRoot();
  const std::uint64_t overlayRevision = overlay_ ? overlay_->revision() : 0;
  if (game_.root().revision() != drawnRevision_ || overlayRevision != drawnOverlayRevision_) {
    lastChange_ = now;
    draw();
    return true;
  }
  if (redraw_ || pointer_.pressed() != drawnPressed_ || ring() != drawnRing_) {
    draw();
    return true;
  }
  return false;
}

void FrameLoop::draw() {
  if (!game_.booted()) return;
  adoptRoot();
  Node& root = game_.root();
  const bool shown = game_.loaded();
  const bool first = shown && !gameFrameDrawn_;
  drawnRing_ = ring();
  paint_(Frame{root, overlayShown() ? overlay_ : nullptr, pointer_.pressed(), drawnRing_, shown, first});
  drawnRevision_ = root.revision();
  drawnOverlayRevision_ = overlay_ ? overlay_->revision() : 0;
  drawnPressed_ = pointer_.pressed();
  redraw_ = false;
  ++drawn_;
  if (first) gameFrameDrawn_ = true;
}

const Node* FrameLoop::ring() {
  if (!drawn() || !game_.loaded()) return nullptr;
  return keys().ring(inputRoot());
}

void FrameLoop::setInputListener(InputListener* l) {
  pointer_.setListener(l);
  keyboard_.setListener(l);  // the game's own keyboard tells its recorder itself
}

void FrameLoop::asStep(const std::function<void(Node& root)>& event, bool endsFeedback) {
  Node& root = inputRoot();
  try {
    // A tap during a result's clip ends the clip first: the input meets the result.
    if (endsFeedback && &root == &game_.root()) game_.settle();
    event(root);
  } catch (const std::exception& ex) {
    pointer_.cancel();
    log_.error(ex.what());
  }
  game_.endStep();  // one event, one stored step
}

void FrameLoop::pointerDown(Vec2 at) {
  if (!playing() || !drawn()) return;
  asStep(
      [&](Node& root) {
        keys().pointerUsed();
        pointer_.down(root, at);
      },
      true);
}

void FrameLoop::pointerMove(Vec2 at) {
  if (!playing() || !drawn()) return;
  asStep(
      [&](Node& root) {
        if (pointer_.held()) pointer_.move(root, at);
      },
      false);
}

void FrameLoop::pointerUp(Vec2 at) {
  if (!playing() || !drawn()) return;
  asStep([&](Node& root) { pointer_.up(root, at); }, false);
}

void FrameLoop::pointerCancel() {
  if (!playing() || !drawn()) return;
  asStep([&](Node&) { pointer_.cancel(); }, false);
}

void FrameLoop::wheel(Vec2 at, float notches) {
  if (!playing() || !drawn()) return;
  asStep([&](Node& root) { pointer_.wheel(root, at, notches); }, true);
}

void FrameLoop::key(Key k, bool down, int digit, bool repeat) {
  if (!playing() || !drawn()) return;
  asStep(
      [&](Node& root) {
        if (down) {
          keys().down(root, k, digit, repeat);
        } else {
          keys().up(k);
        }
      },
      down);
}

std::string FrameLoop::pressButton(Node& button) {
  if (!playing()) return "the game is loading";
  std::string why;
  asStep(
      [&](Node& root) {
        why = pressRefusal(root, button);
        if (why.empty()) keys().press(root, button);
      },
      true);
  return why;
}

bool FrameLoop::focusButton(Node& button) {
  if (!playing()) return false;
  return keys().focus(inputRoot(), button);
}

Node* FrameLoop::buttonAt(Vec2 at) {
  if (!playing()) return nullptr;
  return pointer_.buttonAt(inputRoot(), at);
}

}  // namespace dl
