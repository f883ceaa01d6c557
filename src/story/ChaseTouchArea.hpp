// The chase's touch area: reports the finger going down, moving, up and away to the chase panel.
#pragma once

#include <memory>

#include "platform/scene.hpp"

namespace dl {

class ChaseTouchArea : public PointerHandler {
 public:
  std::unique_ptr<Component> clone() const override { return std::make_unique<ChaseTouchArea>(); }
  void onPointerDown(Vec2 pos) override;
  void onPointerMove(Vec2 pos) override;
  void onPointerUp() override;
  void onPointerExit() override;
};

}  // namespace dl
