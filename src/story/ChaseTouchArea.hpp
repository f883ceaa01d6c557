// The chase's touch area: reports the finger going down, moving, up and away to its chase panel.
#pragma once

#include <memory>

#include "platform/scene.hpp"

namespace dl {

class UI_Game;

class ChaseTouchArea : public PointerHandler {
 public:
  explicit ChaseTouchArea(UI_Game& chase) : chase_(chase) {}
  std::unique_ptr<Component> clone() const override { return std::make_unique<ChaseTouchArea>(chase_); }
  void onPointerDown(Vec2 pos) override;
  void onPointerMove(Vec2 pos) override;
  void onPointerUp() override;
  void onPointerExit() override;

 private:
  UI_Game& chase_;
};

}  // namespace dl
