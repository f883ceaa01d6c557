// The chase's steering:
//   Bot::playHeat   a finger on the street that steers toward the clearest lane ahead
#include <cmath>

#include "sim/bot_parts.hpp"

namespace dl::sim::bot {

// A finger on the street that steers toward the clearest lane ahead, as a player would.
void Bot::playHeat() {
  ++acts_;
  Node& role = g_.node("ui_game/sp_role");
  Node& items = g_.node("ui_game/item_layer");
  // what blocks a lane, read once a step for all the lanes weighed in it
  struct Blocker {
    float x, y, reach;
  };
  std::vector<Blocker> blockers;
  auto readBlockers = [&] {
    blockers.clear();
    for (const auto& it : items.children()) {
      if (it->tag() != "speed_up") blockers.push_back({it->position().x, it->position().y, 36 + it->size().x / 2});
    }
  };
  auto clear = [&](float lane, float y) {
    for (const Blocker& b : blockers) {
      const float dy = b.y - y;
      if (dy > -90 && dy < 460 && std::fabs(b.x - lane) < b.reach) return false;
    }
    return true;
  };
  // through the game's own touch, as the window's pointer makes it, so a record replays the chase
  auto touch = [&](TouchPhase phase, float x) { g_.touch(phase, {x, 400}); };
  float finger = 360;
  touch(TouchPhase::Down, finger);
  for (int i = 0; i < 20000 && s().game_start_move == 1; ++i) {
    readBlockers();
    const float x = role.position().x, y = role.position().y;
    float best = x, bestScore = clear(x, y) ? 0 : 1e9f;
    for (float lane : {-260.0f, -130.0f, 0.0f, 130.0f, 260.0f}) {
      const float score = std::fabs(lane - x);
      if (clear(lane, y) && score < bestScore) {
        bestScore = score;
        best = lane;
      }
    }
    if (std::fabs(best - x) >= 5) finger += best > x ? 15.0f : -15.0f;
    if (finger < 20 || finger > 700) {
      touch(TouchPhase::Up, finger);
      finger = 360;
      touch(TouchPhase::Down, finger);
    }
    touch(TouchPhase::Move, finger);
    g_.fixedSteps(1);
  }
  touch(TouchPhase::Up, finger);
}

}  // namespace dl::sim::bot
