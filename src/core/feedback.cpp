// Feedback between a press and its result: the clip, the held popups, the top bar's count,
// and the panels' frames sliding in and out. Nothing here changes the game or its save.
#include "core/App.hpp"

namespace dl {

namespace {

constexpr int kCountSteps = 24;        // the top bar's count after a result shows
constexpr int kSlideSteps = 12;        // a closed panel's frame dropping away
constexpr float kSlideSeconds = 0.2f;  // a panel's frame rising into place
constexpr float kSlideDrop = 260;
constexpr float kCloseDrop = 1400;

std::int32_t between(std::int32_t from, std::int32_t to, float t) {
  if (t >= 1) return to;
  const double d = static_cast<double>(to) - static_cast<double>(from);
  return static_cast<std::int32_t>(static_cast<double>(from) + d * static_cast<double>(t));
}

}  // namespace

void App::stepEnded() {
  if (main_->top.held) return;
  stepMoney_ = state.total_money;
  stepPower_ = state.power_num;
}

// The layer covers the screen while anything of it shows, so nothing beneath takes a press.
void App::useFxLayer(int change) {
  fxUsers_ = std::max(0, fxUsers_ + change);
  screen(Screen::fx).setActive(fxUsers_ > 0);
}

void App::present(const std::string& action, const std::vector<Node*>& results) {
  Feedback* f = services_.feedback;
  if (!f || f->instant()) return;
  std::vector<Node*> held;
  for (Node* n : results) {
    if (n && n->active()) {
      n->setActive(false);
      held.push_back(n);
    }
  }
  if (!main_->top.held) main_->top = {stepMoney_, stepPower_, true};
  refrushTop();
  refrushPower();
  useFxLayer(1);
  f->play(screen(Screen::fx).find("fx_stage"), action, [this, held] {
    useFxLayer(-1);
    for (Node* n : held) n->setActive(true);
    countTop();
  });
}

// Lands on the exact money and power of the state on its last step, or when settled.
void App::countTop() {
  const MainScreen::TopShown from = main_->top;
  const std::int32_t toMoney = state.total_money;
  const std::int32_t toPower = state.power_num;
  services_.feedback->run(
      kCountSteps,
      [this, from, toMoney, toPower](float t) {
        main_->top.money = between(from.money, toMoney, t);
        main_->top.power = between(from.power, toPower, t);
        refrushTop();
        refrushPower();
      },
      [this] {
        main_->top.held = false;
        refrushTop();
        refrushPower();
        stepEnded();
      });
}

// A tween, not a feedback: a tap while it rises meets the frame where it is drawn.
void App::slideIn(Node& frame, Vec2 home) {
  Feedback* f = services_.feedback;
  if (!f || f->instant() || !services_.tween) return;
  services_.tween->cancel(frame);
  frame.setPosition({home.x, home.y - kSlideDrop});
  services_.tween->moveTo(frame, home, kSlideSeconds, [] {});
}

// The panel itself is closed already; a picture of its frame falls off the screen.
void App::slideOut(Node& frame) {
  Feedback* f = services_.feedback;
  if (!f || f->instant()) return;
  Node& stage = screen(Screen::fx).find("fx_stage");
  const std::string tag = "fx_closing" + std::to_string(++ghostsMade_);
  std::unique_ptr<Node> copy = frame.cloneTree();
  copy->setName("fx_closing");
  copy->setTag(tag);
  copy->setActive(true);
  Node* ghost = stage.addChild(std::move(copy));
  const Vec2 home = frame.position();
  useFxLayer(1);
  f->run(
      kSlideSteps,
      [ghost, home](float t) {
        ghost->setPosition({home.x, home.y - kCloseDrop * t * t});
      },
      [this, ghost, tag] {
        if (Node* p = ghost->parent()) p->destroyChildrenWithTag(tag);
        useFxLayer(-1);
      });
}

}  // namespace dl
