// The chase through the streets: the player's runner after the son, three heats.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/Panel.hpp"
#include "platform/contacts.hpp"

namespace dl {

class GameSp;

class UI_Game : public Panel {
 public:
  UI_Game(App& app, Node& node);
  ~UI_Game() override;

  static constexpr std::array<float, 5> PLACE_OFFX{-260, -130, 0, 130, 260};

  void init();
  void btnStart();
  // openLane: a lane no obstacle may take in this row (a speed item still may).
  void addThingAll(float offy, std::optional<float> openLane = std::nullopt);
  void addThing(int kind, Vec2 position);
  static Vec2 worldToCanvasPosition(Vec2 canvasSize, Vec2 world);
  void onFixedStep(float dt) override;
  void roleMoveOver();

  // The touch area's reports.
  void onPointerDown(Vec2 pos);
  void onPointerUp();
  void onPointerExit();
  void onPointerMove(Vec2 pos);

  GameSp& role();
  GameSp& son();

  // Whether an obstacle ahead holds the player's runner back.
  bool roleHeld() const { return contacts_.blockedAhead(sp_role); }

  float game_move_offy = 0;
  float move_add = 0;
  bool pressBtn = false;
  Vec2 start_press_pos{};
  Vec2 pointer_pos{};
  std::int32_t move_step = 0;
  std::int32_t img_move_index = 0;
  float item_add_offy = 0;

 private:
  Vec2 canvasSize() const;
  Vec2 worldPosition(const Node& n) const;
  void scroll(float s);
  void catchTest();
  void steer();
  void hideHintOnDrag(float d);
  void remindOfTheDrag(float dt);
  void stepRunners(float dt);
  void dealContacts();

  Node& game_bg;
  std::array<Node*, 4> img_bg{};
  Node& sp_role;
  Node& sp_son;
  Node& item_layer;
  Node& txt_role;
  Node& img_hint;
  Contacts contacts_;
  // The runner's across-the-street figure as last written: it changes only when he steers.
  std::uint32_t roleXBits_ = 0;
  std::string roleXText_;
  bool approaching_ = false;  // the final approach's tween moves the player's runner
  bool dragged_ = false;      // the player has steered by dragging in this chase
  float sinceSteered_ = 0;    // seconds of the running heat since the finger last moved sideways
};

}  // namespace dl
