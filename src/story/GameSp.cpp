// A chase runner's rules: set-up, running and standing, speed items, obstacles, steering.
#include "story/GameSp.hpp"

#include "core/App.hpp"
#include "platform/contacts.hpp"

namespace dl {

namespace {

constexpr float kSideStep = 10;
constexpr float kSideLimit = 280;
constexpr float kSteerEvery = 2;  // seconds between the son's steering draws

}  // namespace

float GameSp::allDecimal(int r) {
  return static_cast<float>(app().generalDecimal(r));
}

void GameSp::init(bool t_other) {
  is_other = t_other;
  move_state = 0;
  sp_transform = node_;
  efx = app().services().animator;
  if (efx) efx->play(*node_, is_other ? "role2_standby" : "role1_standby");
  is_get_zhui = 0;
  in_speed_state = 0;
  time_speed_up = time_speed_down = allDecimal(gen::chase_effect_seconds);
  counter_speed_up = counter_speed_down = 0;
  if (is_other) {
    const std::int32_t heat = app().state.game_step_index;
    sp_nor_speed = allDecimal(heat == 0   ? gen::chase_son_speed1
                              : heat == 1 ? gen::chase_son_speed2
                                          : gen::chase_son_speed3);
    sp_up_speed = allDecimal(gen::chase_son_fast);
    sp_down_speed = allDecimal(gen::chase_son_slow);
  } else {
    sp_nor_speed = allDecimal(gen::chase_hero_speed);
    sp_up_speed = allDecimal(gen::chase_hero_fast);
    sp_down_speed = allDecimal(gen::chase_hero_slow);
  }
  sp_speed = sp_nor_speed;
  sp_move_x = node_->position().x;
}

void GameSp::spRun() {
  move_state = 1;
  if (efx) efx->play(*node_, is_other ? "role2_run" : "role1_run");
}

void GameSp::spStop() {
  move_state = 0;
  if (efx) efx->play(*node_, is_other ? "role2_standby" : "role1_standby");
}

void GameSp::spMove(int index) {
  move_index = index;
}

void GameSp::getItem(int index) {
  if (index == 0) {
    app().playEffect(snd::as_speed_up);
    in_speed_state = 1;
    sp_speed = sp_up_speed;
    counter_speed_up = 0;
  } else if (index == 1) {
    app().playEffect(snd::as_speed_down);
    in_speed_state = 2;
    sp_speed = sp_down_speed;
    counter_speed_down = 0;
  }
}

void GameSp::onItemEnter(const std::string& tag) {
  if (tag == "speed_up") getItem(0);
  if (tag == "speed_down") getItem(1);
}

void GameSp::onObstacleEnter(const std::string& tag, Vec2 world) {
  if (tag != "zhui") return;
  is_get_zhui = world.x > 0 ? 1 : 2;
  if (!is_other) app().playEffect(snd::as_zhui);
}

void GameSp::onObstacleExit(const std::string& tag) {
  if (tag == "zhui") is_get_zhui = 0;
}

void GameSp::onFixedStep(float dt) {
  if (move_state == 0) return;
  steerSideways();
  countSpeedEffect(dt);
  moveForward();
  if (is_other) steerByHimself(dt);
}

void GameSp::steerSideways() {
  if (move_index == 1) sp_move_x += kSideStep;
  if (move_index == -1) sp_move_x -= kSideStep;
  if (sp_move_x <= -kSideLimit) sp_move_x = -kSideLimit;
  if (sp_move_x >= kSideLimit) sp_move_x = kSideLimit;
  node_->setPosition({sp_move_x, node_->position().y});
}

// A running effect ends when its time is up; only one of the two runs at a time.
void GameSp::countSpeedEffect(float dt) {
  if (in_speed_state == 1) {
    counter_speed_up += dt;
    if (counter_speed_up >= time_speed_up) {
      counter_speed_up = 0;
      sp_speed = sp_nor_speed;
      in_speed_state = 0;
    }
  } else if (in_speed_state == 2) {
    counter_speed_down += dt;
    if (counter_speed_down >= time_speed_down) {
      counter_speed_down = 0;
      sp_speed = sp_nor_speed;
      in_speed_state = 0;
    }
  }
}

// An obstacle ahead holds the runner where he is until he steers clear of it.
void GameSp::moveForward() {
  if (blocker_ && blocker_->blockedAhead(*node_)) return;
  Vec2 p = node_->position();
  node_->setPosition({p.x, p.y + sp_speed});
}

// The son draws a new direction every two seconds, but turns away from an obstacle he is
// against for as long as he touches it.
void GameSp::steerByHimself(float dt) {
  counter_ai += dt;
  if (counter_ai > kSteerEvery) {
    counter_ai = 0;
    rand_ai = app().services().random->range(1, 100);
  }
  if (rand_ai == 0) return;
  if (is_get_zhui != 0) {
    move_index = is_get_zhui == 1 ? -1 : 1;
  } else if (rand_ai < 30) {
    move_index = 1;
  } else if (rand_ai <= 70) {
    move_index = 0;
  } else {
    move_index = -1;
  }
}

}  // namespace dl
