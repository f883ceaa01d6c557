// The focus ring and the key map of the window.
#include "platform/sdl/focus_ring.hpp"

#include <algorithm>
#include <cmath>

#include "platform/press_rule.hpp"
#include "platform/sdl/renderer.hpp"

namespace dl::sdl {

namespace {

// Draws the mark around the focused button and translates SDL key events into the game's keys. The
// two halves share no state. Ring sizes are given in canvas units and scaled to whole pixels at
// each draw.
constexpr SDL_Color kRing{30, 111, 217, 255};
constexpr SDL_Color kInner{255, 255, 255, 255};
constexpr float kRingWidth = 5;  // canvas units
constexpr float kGap = 4;        // canvas units between the button and the ring

// Four filled bars laid inwards from the box's edges, so nothing falls outside it.
void frame(SDL_Renderer* r, SDL_Rect box, int width, SDL_Color c) {
  SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
  const SDL_Rect edges[] = {{box.x, box.y, box.w, width},
                            {box.x, box.y + box.h - width, box.w, width},
                            {box.x, box.y, width, box.h},
                            {box.x + box.w - width, box.y, width, box.h}};
  SDL_RenderFillRects(r, edges, 4);
}

}  // namespace

SDL_Rect drawFocusRing(SDL_Renderer* renderer, const Node& button, float scale) {
  SDL_Rect box = pixelRect(button, scale);
  // The minimums keep the ring visible in a small window. At scale 0.5 the width is 3 pixels and
  // the gap 2, so the box grows by 5 on each side.
  const int width = std::max(2, static_cast<int>(std::lround(kRingWidth * scale)));
  const int gap = std::max(1, static_cast<int>(std::lround(kGap * scale)));
  box = {box.x - gap - width, box.y - gap - width, box.w + 2 * (gap + width), box.h + 2 * (gap + width)};
  // The ring lies outside the button, so a clip left from earlier drawing could cut it. The clip
  // and blend mode are not put back afterwards.
  SDL_RenderSetClipRect(renderer, nullptr);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  frame(renderer, box, width, kRing);
  // The white line lies in the gap, just inside the ring: at scale 1 it takes 1 of the 4 pixels.
  frame(renderer, {box.x + width, box.y + width, box.w - 2 * width, box.h - 2 * width}, std::max(1, width / 3), kInner);
  return box;
}

std::optional<KeyPress> gameKey(const SDL_Keysym& sym) {
  switch (sym.sym) {
    case SDLK_TAB:
      return KeyPress{(sym.mod & KMOD_SHIFT) ? Key::BackTab : Key::Tab};
    case SDLK_UP:
      return KeyPress{Key::Up};
    case SDLK_DOWN:
      return KeyPress{Key::Down};
    case SDLK_LEFT:
      return KeyPress{Key::Left};
    case SDLK_RIGHT:
      return KeyPress{Key::Right};
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return KeyPress{Key::Enter};
    case SDLK_SPACE:
      return KeyPress{Key::Space};
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return KeyPress{Key::Escape};
    default:
      break;
  }
  if (sym.sym >= SDLK_1 && sym.sym <= SDLK_9) return KeyPress{Key::Digit, sym.sym - SDLK_0};
  // SDL's keypad codes run from 1 to 9 with 0 after them, so the count starts at SDLK_KP_1: keypad
  // 3 gives 2 + 1. Zero has no game key on either row.
  if (sym.sym >= SDLK_KP_1 && sym.sym <= SDLK_KP_9) return KeyPress{Key::Digit, sym.sym - SDLK_KP_1 + 1};
  return std::nullopt;
}

}  // namespace dl::sdl
