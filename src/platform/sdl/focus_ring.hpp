// The keyboard's focus drawn on the window: a ring around the focused button, and the keys SDL
// reports in the game's own terms.
#pragma once

#include <SDL.h>

#include <optional>

#include "platform/keyboard.hpp"
#include "platform/scene.hpp"

namespace dl::sdl {

// A bright ring with a white inner edge, so it shows on light and dark buttons alike. Returns
// the box it drew in.
SDL_Rect drawFocusRing(SDL_Renderer* renderer, const Node& button, float scale);

struct KeyPress {
  Key key;
  int digit = 0;
};
// The game's key for an SDL key, or none for a key the game does not use.
std::optional<KeyPress> gameKey(const SDL_Keysym& sym);

}  // namespace dl::sdl
