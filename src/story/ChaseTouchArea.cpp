// The chase's touch area: each report goes to the chase panel; a click does nothing.
#include "story/ChaseTouchArea.hpp"

#include "story/UI_Game.hpp"

namespace dl {

void ChaseTouchArea::onPointerDown(Vec2 pos) {
  chase_.onPointerDown(pos);
}
void ChaseTouchArea::onPointerMove(Vec2 pos) {
  chase_.onPointerMove(pos);
}
void ChaseTouchArea::onPointerUp() {
  chase_.onPointerUp();
}
void ChaseTouchArea::onPointerExit() {
  chase_.onPointerExit();
}

}  // namespace dl
