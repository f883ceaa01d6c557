// Pointer input on the window's scene: the same pointer every frontend uses.
#pragma once

#include "platform/pointer.hpp"
#include "platform/press_rule.hpp"

namespace dl::sdl {

// The node that takes a pointer at p (canvas units, y up): in reverse draw order, the first
// shown node under p that shows something (colour, picture, text), is a button or is a panel.
// Clipping nodes hide what lies below them outside their box. Null when nothing is there.
using dl::contains;
using dl::hitTest;
using dl::maxScroll;
using dl::Pointer;

}  // namespace dl::sdl
