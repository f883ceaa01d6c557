// A finger's reach: small buttons take presses in a square about their middle where no button is
// under the finger, the nearest one wins, and what lies above a button still takes the press.
#include <gtest/gtest.h>

#include "platform/pointer.hpp"

namespace dl {
namespace {

struct Scene {
  Scene() {
    root.setPivot({0, 0});
    root.setSize(720, 1280);
  }
  Node* add(Node& parent, const std::string& name, Vec2 pos, Vec2 size) {
    auto n = std::make_unique<Node>(name);
    n->setPosition(pos);
    n->setSize(size.x, size.y);
    return parent.addChild(std::move(n));
  }
  Node* button(const std::string& name, Vec2 pos, Vec2 size) {
    Node* b = add(root, name, pos, size);
    b->setBinding("x(0)");
    b->setOnClick([this, name] { clicked.push_back(name); });
    return b;
  }
  std::string tapAt(Pointer& p, Vec2 at) {
    clicked.clear();
    p.down(root, at);
    p.up(root, at);
    return clicked.empty() ? "" : clicked.back();
  }
  Node root{"root"};
  std::vector<std::string> clicked;
};

// Canvas centre is (360, 640): "a" spans x 340..380, "b" 400..440, both y 620..660.
TEST(TouchReach, TheNearestButtonInReachTakesAPressBesideIt) {
  Scene s;
  s.button("a", {0, 0}, {40, 40});
  s.button("b", {60, 0}, {40, 40});
  const struct {
    Vec2 at;
    float reach;
    std::string pressed;
  } cases[] = {
      {{360, 640}, 100, "a"},                          // exactly on a button: as without a reach
      {{420, 640}, 100, "b"}, {{385, 640}, 100, "a"},  // between the two, nearer a
      {{396, 640}, 100, "b"},                          // nearer b, though inside a's reach too
      {{360, 605}, 100, "a"},                          // above a, inside its 100-unit square
      {{360, 585}, 100, ""},                           // beyond it
      {{305, 640}, 100, ""},  {{385, 640}, 0, ""},     // no reach (a mouse): only the box itself
  };
  for (const auto& c : cases) {
    Pointer p;
    p.setTouchSize(c.reach);
    EXPECT_EQ(s.tapAt(p, c.at), c.pressed) << c.at.x << "," << c.at.y << " reach " << c.reach;
    EXPECT_EQ(p.buttonAt(s.root, c.at) ? p.buttonAt(s.root, c.at)->name() : "", c.pressed);
  }
}

TEST(TouchReach, WhatIsDrawnAboveAButtonTakesTheFingerAndADisabledButtonBlocks) {
  Scene s;
  s.button("under", {0, 0}, {40, 40});
  Pointer p;
  p.setTouchSize(100);
  // A popup over the screen: its mask takes the finger, the button below has no reach through it.
  Node* popup = s.add(s.root, "ui_set", {0, 0}, {720, 1280});
  popup->setFillColor({0, 0, 0, 153});
  EXPECT_EQ(s.tapAt(p, {385, 640}), "");
  // The popup's own small close button reaches over its mask.
  Node* close = s.add(*popup, "btn_close", {200, 200}, {40, 40});
  close->setBinding("x(0)");
  close->setOnClick([&s] { s.clicked.push_back("btn_close"); });
  EXPECT_EQ(s.tapAt(p, {560 + 25, 840}), "btn_close");
  popup->setActive(false);
  EXPECT_EQ(s.tapAt(p, {385, 640}), "under");
  // A label drawn later beside the button, wider than its words, does not shield it.
  Node* label = s.add(s.root, "txt_money", {110, 0}, {200, 40});
  label->setText("存款: 1万元");
  EXPECT_EQ(s.tapAt(p, {385, 640}), "under");
  EXPECT_EQ(s.tapAt(p, {470, 640}), "");  // on the label, out of reach
  // A button that cannot be pressed blocks, as on its box.
  Node* dead = s.button("dead", {0, 0}, {20, 20});
  dead->setInteractable(false);
  EXPECT_EQ(s.tapAt(p, {360, 640}), "");
}

TEST(TouchReach, AFingerMayMoveWithinTheReachBeforeItLifts) {
  Scene s;
  s.button("a", {0, 0}, {40, 40});
  Pointer p;
  p.setTouchSize(100);
  p.down(s.root, {385, 640});
  EXPECT_EQ(p.pressed() ? p.pressed()->name() : "", "a");
  p.move(s.root, {400, 650});
  EXPECT_TRUE(p.up(s.root, {400, 650}));
  p.down(s.root, {385, 640});
  p.move(s.root, {420, 640});  // out of reach: the press is cancelled
  EXPECT_FALSE(p.up(s.root, {420, 640}));
  EXPECT_EQ(s.clicked, std::vector<std::string>{"a"});
}

}  // namespace
}  // namespace dl
