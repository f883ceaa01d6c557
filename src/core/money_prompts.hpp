// The shortage prompts: not enough money (with the free money a video gives, ten times a day),
// not enough power, and the offer to raise the power limit by watching videos. Owned by the
// controller, which keeps their handler names for the layouts.
#pragma once

#include <cstdint>

#include "platform/scene.hpp"

namespace dl {

class App;

class ShortagePrompts {
 public:
  ShortagePrompts(App& app, Node& money, Node& power, Node& offer);
  ShortagePrompts(const ShortagePrompts&) = delete;
  ShortagePrompts& operator=(const ShortagePrompts&) = delete;

  void makeMoney_no();
  void refrushMoney_no();
  void btnMoney_no(int index);
  void makePower_no();
  void btnPower_no(int index);
  void makePower_video();
  void btnPower_video(int index);
  // The rewards of the two videos (kinds 0 and 6).
  void getFreeMoney();
  void getPowerStep();

 private:
  void showVideosLeft(std::int32_t need);

  App& app_;
  Node& money_;  // the not-enough-money prompt
  Node& power_;  // the not-enough-power prompt
  Node& offer_;  // the power-limit offer
};

}  // namespace dl
