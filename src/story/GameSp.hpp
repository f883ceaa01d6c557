// A runner of the chase: forward speed, speed items, obstacles, sideways steering, the son's own steering.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/scene.hpp"
#include "platform/services.hpp"

namespace dl {

// Advances one runner by fixed steps: sideways shift, speed-effect countdown, forward move, then
// for the son a steering choice that his next step applies. init comes before spRun, because it
// picks the speeds and takes the starting x from the node.
class App;
class Contacts;

class GameSp : public Component {
 public:
  GameSp(App& app, Node& node) : app_(&app), node_(&node) {}
  std::unique_ptr<Component> clone() const override { return std::make_unique<GameSp>(*this); }

  Animator* efx = nullptr;
  std::int32_t move_index = 0;
  std::int32_t move_state = 0;
  float sp_move_x = 0;
  // 0 normal, 1 fast, 2 slow. A new item replaces the running effect and restarts its count.
  std::int32_t in_speed_state = 0;
  float time_speed_up = 0, counter_speed_up = 0;
  float time_speed_down = 0, counter_speed_down = 0;
  // 0 when clear, 1 for an obstacle at world x above 0, otherwise 2; the son steers left on 1,
  // right on 2.
  std::int32_t is_get_zhui = 0;
  // Distance per fixed step, not per second.
  float sp_speed = 0;
  float sp_up_speed = 0, sp_down_speed = 0, sp_nor_speed = 0;
  Node* sp_transform = nullptr;
  float counter_ai = 0;
  // 0 until the first draw, which leaves the son's move_index alone.
  std::int32_t rand_ai = 0;
  bool is_other = false;

  void init(bool t_other);
  void spRun();
  void spStop();
  void spMove(int index);
  void getItem(int index);
  void onItemEnter(const std::string& tag);
  void onObstacleEnter(const std::string& tag, Vec2 world);
  void onObstacleExit(const std::string& tag);
  void onFixedStep(float dt);

  // What holds the runner back from moving forward (null: nothing does).
  void setBlocker(const Contacts* contacts) { blocker_ = contacts; }

 private:
  void steerSideways();
  void countSpeedEffect(float dt);
  void moveForward();
  void steerByHimself(float dt);

  App& app() { return *app_; }
  float allDecimal(int r);

  App* app_;
  Node* node_;
  const Contacts* blocker_ = nullptr;
};

}  // namespace dl
