// The bedroom the night shows while the screen is dark: the moon in the window and the Zzz
// rising from the sleeper, drawn from the time the dark has lasted.
#pragma once

#include <array>

#include "platform/scene.hpp"

namespace dl {

class SleepScene {
 public:
  explicit SleepScene(Node& overlay);

  void hide();
  // t: seconds since the dark began; dark: how long it lasts.
  void show(float t, float dark);

  static constexpr float kFade = 0.3f;      // seconds the veil takes to lift and to fall
  static constexpr float kZCycle = 0.9f;    // seconds one z takes to rise
  static constexpr Vec2 kZFrom{-110, -90};  // just above the sleeper's head
  static constexpr Vec2 kZRise{90, 150};
  static constexpr int kZSmall = 28, kZLarge = 64;  // font sizes as a z leaves and as it fades

 private:
  static float veilAlpha(float t, float dark);

  Node& img_room;
  Node& img_veil;
  std::array<Node*, 3> txt_z{};
};

}  // namespace dl
