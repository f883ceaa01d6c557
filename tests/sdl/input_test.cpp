// Pointer input: the topmost node takes the press, leaving a button cancels, content scrolls.
#include "platform/sdl/input.hpp"

#include <gtest/gtest.h>

namespace dl::sdl {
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
  Node* button(Node& parent, const std::string& name, Vec2 pos, Vec2 size, int& clicks) {
    Node* b = add(parent, name, pos, size);
    b->setBinding("x(0)");
    b->setOnClick([&clicks] { ++clicks; });
    return b;
  }
  Node root{"root"};
};

// Canvas centre is (360, 640); a node at pos (0, 0) sits around it.
const Vec2 kCentre{360, 640};

TEST(Input, TheTopmostShownNodeTakesThePress) {
  Scene s;
  int a = 0, b = 0;
  s.button(s.root, "a", {0, 0}, {200, 100}, a);
  Node* top = s.button(s.root, "b", {50, 0}, {200, 100}, b);
  EXPECT_EQ(hitTest(s.root, kCentre), top);
  top->setActive(false);
  EXPECT_EQ(hitTest(s.root, kCentre)->name(), "a");
  // A label on a button is hit, and the press goes to the button that holds it.
  Node* label = s.add(*s.root.children()[0], "txt", {0, 0}, {100, 40});
  label->setText("完成");
  EXPECT_EQ(hitTest(s.root, kCentre), label);
  Pointer p;
  p.down(s.root, kCentre);
  EXPECT_EQ(p.pressed(), s.root.children()[0].get());
  EXPECT_TRUE(p.up(s.root, kCentre));
  EXPECT_EQ(a, 1);
}

TEST(Input, APopupBlocksWhatLiesBehindIt) {
  Scene s;
  int under = 0;
  s.button(s.root, "btn_main3", {0, 0}, {300, 170}, under);
  Node* popup = s.add(s.root, "ui_set", {0, 0}, {720, 1280});
  popup->setFillColor({0, 0, 0, 153});
  Pointer p;
  p.down(s.root, kCentre);
  EXPECT_EQ(p.pressed(), nullptr);
  EXPECT_FALSE(p.up(s.root, kCentre));
  EXPECT_EQ(under, 0);
  popup->setActive(false);
  p.down(s.root, kCentre);
  EXPECT_TRUE(p.up(s.root, kCentre));
  EXPECT_EQ(under, 1);
}

TEST(Input, AButtonThatCannotBePressedBlocksAndDoesNotFire) {
  Scene s;
  int under = 0, dead = 0;
  s.button(s.root, "under", {0, 0}, {300, 300}, under);
  s.button(s.root, "dead", {0, 0}, {100, 100}, dead)->setInteractable(false);
  Pointer p;
  p.down(s.root, kCentre);
  EXPECT_EQ(p.pressed(), nullptr);
  EXPECT_FALSE(p.up(s.root, kCentre));
  EXPECT_EQ(under + dead, 0);
}

TEST(Input, DraggingOutOfAButtonCancelsThePress) {
  Scene s;
  int clicks = 0;
  s.button(s.root, "b", {0, 0}, {200, 100}, clicks);
  Pointer p;
  p.down(s.root, kCentre);
  p.move(s.root, {kCentre.x + 150, kCentre.y});  // out of the button
  EXPECT_EQ(p.pressed(), nullptr);
  p.move(s.root, kCentre);  // and back in: still cancelled
  EXPECT_FALSE(p.up(s.root, kCentre));
  // A release outside after a press inside does nothing either.
  p.down(s.root, kCentre);
  EXPECT_FALSE(p.up(s.root, {kCentre.x + 150, kCentre.y}));
  EXPECT_EQ(clicks, 0);
  p.down(s.root, kCentre);
  p.move(s.root, {kCentre.x + 20, kCentre.y + 5});  // a wobble inside is still a press
  EXPECT_TRUE(p.up(s.root, {kCentre.x + 20, kCentre.y + 5}));
  EXPECT_EQ(clicks, 1);
}

TEST(Input, ContentScrollsByDragAndWheelWithinItsViewportAndAClipHidesTheRest) {
  Scene s;
  Node* view = s.add(s.root, "viewport", {0, 0}, {600, 400});
  view->setClip(true);
  Node* content = s.add(*view, "ui_content0", {0, 0}, {0, 1000});
  content->setStretchX(true);
  content->setPivot({0.5f, 1});
  content->setAnchor({0.5f, 1});
  content->setScrolls(true);
  int clicks = 0;
  // The first item, near the viewport's top (canvas y 840).
  Node* item = s.button(*content, "item", {0, -80}, {500, 120}, clicks);
  item->setAnchor({0.5f, 1});
  item->setFillColor({255, 255, 255, 255});
  EXPECT_FLOAT_EQ(maxScroll(*content), 600);

  Pointer p;
  Vec2 onItem{360, 760};
  p.down(s.root, onItem);
  EXPECT_EQ(p.pressed(), item);
  p.move(s.root, {360, 760 + 250});  // drag up: the list follows
  EXPECT_EQ(p.pressed(), nullptr);
  EXPECT_FALSE(p.up(s.root, {360, 760 + 250}));
  EXPECT_FLOAT_EQ(content->scrollOffset(), 250);
  EXPECT_EQ(clicks, 0);

  // The item has moved up out of the viewport: outside the clip it cannot be hit.
  EXPECT_NE(hitTest(s.root, {360, 1010}), item);
  p.down(s.root, onItem);
  p.move(s.root, {360, 760 + 2000});
  p.up(s.root, {360, 760 + 2000});
  EXPECT_FLOAT_EQ(content->scrollOffset(), 600);
  p.wheel(s.root, {360, 640}, 3);  // wheel up brings the top back, clamped at 0
  EXPECT_FLOAT_EQ(content->scrollOffset(), 600 - 3 * Pointer::kWheelStep);
  p.wheel(s.root, {360, 640}, 50);
  EXPECT_FLOAT_EQ(content->scrollOffset(), 0);
}

TEST(Input, APressSurvivesNoRebuildOfTheNodeItHeld) {
  Scene s;
  int clicks = 0;
  Node* b = s.button(s.root, "item", {0, 0}, {200, 100}, clicks);
  b->setTag("btn_work");
  Pointer p;
  p.down(s.root, kCentre);
  s.root.destroyChildrenWithTag("btn_work");  // the rules rebuilt the list meanwhile
  EXPECT_FALSE(p.up(s.root, kCentre));
  EXPECT_EQ(clicks, 0);
}

// A touch area (the chase's street) follows the finger: down, each move, and up or leaving it.
TEST(Input, ATouchAreaFollowsTheFingerUntilReleaseOrExit) {
  struct Recorder : PointerHandler {
    std::vector<std::string>* log;
    explicit Recorder(std::vector<std::string>* l) : log(l) {}
    void onPointerDown(Vec2 p) override { log->push_back("down " + std::to_string(static_cast<int>(p.x))); }
    void onPointerMove(Vec2 p) override { log->push_back("move " + std::to_string(static_cast<int>(p.x))); }
    void onPointerUp() override { log->push_back("up"); }
    void onPointerExit() override { log->push_back("exit"); }
    std::unique_ptr<Component> clone() const override { return std::make_unique<Recorder>(log); }
  };
  Scene s;
  std::vector<std::string> log;
  Node* area = s.add(s.root, "btn_touch", {0, 0}, {400, 400});
  area->setFillColor({0, 0, 0, 0});
  area->setComponent(std::make_unique<Recorder>(&log));
  Pointer p;
  p.down(s.root, kCentre);
  p.move(s.root, {kCentre.x + 30, kCentre.y});
  p.up(s.root, {kCentre.x + 30, kCentre.y});
  EXPECT_EQ(log, (std::vector<std::string>{"down 360", "move 390", "move 390", "up"}));
  log.clear();
  p.down(s.root, kCentre);
  p.move(s.root, {kCentre.x + 300, kCentre.y});  // off the area
  p.move(s.root, {kCentre.x, kCentre.y});        // back: the finger is no longer followed
  p.up(s.root, kCentre);
  EXPECT_EQ(log, (std::vector<std::string>{"down 360", "exit"}));
}

}  // namespace
}  // namespace dl::sdl
