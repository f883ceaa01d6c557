// The chase's touch area: each report goes to the chase panel; a click does nothing.
#include "story/Press.hpp"

#include "core/App.hpp"
#include "story/UI_Game.hpp"

namespace dl {

namespace {

UI_Game& chase() {
  return App::share().panel<UI_Game>("ui_game");
}

}  // namespace

void Press::onPointerDown(Vec2 pos) {
  chase().onPointerDown(pos);
}
void Press::onPointerMove(Vec2 pos) {
  chase().onPointerMove(pos);
}
void Press::onPointerUp() {
  chase().onPointerUp();
}
void Press::onPointerExit() {
  chase().onPointerExit();
}

}  // namespace dl
