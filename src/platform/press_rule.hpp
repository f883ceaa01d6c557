// Whether a player can press a button: the one rule the window's input and the test harness share.
#pragma once

#include <string>

#include "platform/scene.hpp"

namespace dl {

bool contains(const Node& node, Vec2 p);
// Whether a hit test can stop at the node itself: it is drawn, or it is a button or a panel.
inline bool takesPointer(const Node& n) {
  return n.hasFill() || !n.sprite().empty() || (n.hasText() && !n.text().empty()) || n.isButton() ||
         !n.panelClass().empty();
}
// The middle of the node's visible part (its box cut by the clipping viewports above it): where
// the press rule looks for what lies on top, and where a test's pointer presses it.
Vec2 pressPoint(const Node& node);
// The topmost shown node under the canvas point p that takes the pointer.
Node* hitTest(Node& root, Vec2 p);
// Why the node cannot be pressed as it stands (hidden, not a button, not interactable, not
// bound); empty when it can.
std::string pressRefusal(Node& node);
// The same, and also when it is out of view or something drawn above it takes the pointer at
// the middle of its visible part.
std::string pressRefusal(Node& root, Node& node);
// pressRefusal(root, node).empty(), without building the reason: for a walk that asks of every
// button on the screen.
bool canPress(Node& root, Node& node);

// Touch margins, for a finger that covers more than a small button: a button's touch area is its
// visible box grown about its middle to at least minSize x minSize canvas units, cut by the
// viewports above it. They count only where the hit test found no button.
bool inTouchArea(const Node& node, Vec2 p, float minSize);
// The button a finger at p presses although none is under it (hit is what the hit test found
// there): the nearest pressable button whose touch area holds p and that is drawn above hit (the
// margin lies at the button's own depth). Null when there is none, or minSize is 0.
Node* nearestInReach(Node& root, Node* hit, Vec2 p, float minSize);

}  // namespace dl
