// A test player for the chase: drags toward the clearest lane ahead through the touch area.
#pragma once

#include <cmath>

#include "game/Playthrough.hpp"

namespace dl::test {

// A player who keeps a finger on the street and drags toward the clearest lane ahead, taking
// speed-ups and leaving obstacles and puddles alone.
class ChasePlayer {
 public:
  explicit ChasePlayer(Playthrough& g) : g_(g) {}

  void press() {
    finger_ = 360;
    touch().onPointerDown({finger_, 400});
  }
  void release() { touch().onPointerUp(); }
  void step() {
    const float x = role().position().x;
    const float target = pickLane(x, role().position().y);
    if (std::fabs(target - x) >= 5) finger_ += target > x ? 15.0f : -15.0f;
    if (finger_ < 20 || finger_ > 700) {
      // Out of room at the screen's edge: lift the finger and put it down again mid-screen.
      touch().onPointerUp();
      press();
    }
    touch().onPointerMove({finger_, 400});
  }

 private:
  float pickLane(float x, float y) {
    static const float lanes[] = {-260, -130, 0, 130, 260};
    float best = x;
    float bestScore = clear(x, y) ? 0 : 1e9f;
    for (float lane : lanes) {
      if (!clear(lane, y)) continue;
      float score = std::fabs(lane - x) - (speedUpAt(lane, y) ? 200.0f : 0.0f);
      if (score < bestScore) {
        bestScore = score;
        best = lane;
      }
    }
    return best;
  }
  bool near(const Node& item, float lane, float y, float reach) {
    const float dy = item.position().y - y;
    return dy > -90 && dy < reach && std::fabs(item.position().x - lane) < 30 + item.size().x / 2 + 6;
  }
  bool clear(float lane, float y) {
    for (auto& item : items().children()) {
      if (item->tag() != "speed_up" && near(*item, lane, y, 460)) return false;
    }
    return true;
  }
  bool speedUpAt(float lane, float y) {
    for (auto& item : items().children()) {
      if (item->tag() == "speed_up" && near(*item, lane, y, 300)) return true;
    }
    return false;
  }

  PointerHandler& touch() { return *g_.node("ui_game/btn_touch").componentAs<PointerHandler>(); }
  Node& role() { return g_.node("ui_game/sp_role"); }
  Node& items() { return g_.node("ui_game/item_layer"); }

  Playthrough& g_;
  float finger_ = 360;
};

}  // namespace dl::test
