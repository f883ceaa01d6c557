// The chase's touch area: each report goes to the chase panel; a click does nothing.
#include "story/ChaseTouchArea.hpp"

#include "core/App.hpp"
#include "story/UI_Game.hpp"

namespace dl {

namespace {

UI_Game& chase() {
  return App::share().panel<UI_Game>("ui_game");
}

}  // namespace

void ChaseTouchArea::onPointerDown(Vec2 pos) {
  chase().onPointerDown(pos);
}
void ChaseTouchArea::onPointerMove(Vec2 pos) {
  chase().onPointerMove(pos);
}
void ChaseTouchArea::onPointerUp() {
  chase().onPointerUp();
}
void ChaseTouchArea::onPointerExit() {
  chase().onPointerExit();
}

}  // namespace dl
