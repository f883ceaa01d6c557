// The tree's shape: what changes it, where it shows, and lookups by name that follow it.
#include "platform/scene.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace dl {
namespace {

class Tag : public Component {
 public:
  std::unique_ptr<Component> clone() const override { return std::make_unique<Tag>(); }
};

// root > a > {a1 > a11, a2}, b > b1
struct Tree {
  std::unique_ptr<Node> root = std::make_unique<Node>("root");
  Node *a, *a1, *a11, *a2, *b, *b1;
  Tree() {
    a = root->addChild(std::make_unique<Node>("a"));
    a1 = a->addChild(std::make_unique<Node>("a1"));
    a11 = a1->addChild(std::make_unique<Node>("a11"));
    a2 = a->addChild(std::make_unique<Node>("a2"));
    a2->setTag("item");
    b = root->addChild(std::make_unique<Node>("b"));
    b1 = b->addChild(std::make_unique<Node>("b1"));
  }
};

TEST(Node, TheShapeChangesAlongTheChangedBranchOnly) {
  struct Case {
    const char* name;
    std::function<void(Tree&)> change;
    bool rootChildren;  // the root's own children changed
    bool a, a1, b;      // whose branch changed
  };
  const Case cases[] = {
      {"a child added deep", [](Tree& t) { t.a11->addChild(std::make_unique<Node>("x")); }, false, true, true, false},
      {"a child removed", [](Tree& t) { t.a->destroyChildrenWithTag("item"); }, false, true, false, false},
      {"a node renamed", [](Tree& t) { t.a1->setName("c"); }, false, true, true, false},
      {"a root child renamed", [](Tree& t) { t.b->setName("c"); }, true, false, false, true},
      {"a component given", [](Tree& t) { t.b1->setComponent(std::make_unique<Tag>()); }, false, false, false, true},
      {"a widget added", [](Tree& t) { t.root->addChild(std::make_unique<Node>("c")); }, true, false, false, false},
      {"text, place and looks",
       [](Tree& t) {
         t.a11->setText("x");
         t.a1->setPosition({3, 4});
         t.b1->setActive(false);
         t.b->setSprite("s");
       },
       false, false, false, false},
  };
  for (const Case& c : cases) {
    Tree t;
    const std::uint64_t root = t.root->structure(), kids = t.root->childrenStructure(), a = t.a->structure(),
                        a1 = t.a1->structure(), b = t.b->structure();
    c.change(t);
    const bool any = c.rootChildren || c.a || c.a1 || c.b;
    EXPECT_EQ(t.root->structure() != root, any) << c.name;
    EXPECT_EQ(t.root->childrenStructure() != kids, c.rootChildren) << c.name;
    EXPECT_EQ(t.a->structure() != a, c.a) << c.name;
    EXPECT_EQ(t.a1->structure() != a1, c.a1) << c.name;
    EXPECT_EQ(t.b->structure() != b, c.b) << c.name;
  }
  EXPECT_NE(Tree().root->structure(), Tree().root->structure());  // two trees never share one
}

// Every change a look at the screen depends on moves the branch revision of the changed node and of
// every node above it, and of no other branch; a node made anew never has one seen before.
TEST(Node, EveryChangeMovesTheBranchRevisionUpToTheRoot) {
  struct Case {
    const char* name;
    std::function<void(Node&)> change;
  };
  const Case cases[] = {
      {"text", [](Node& n) { n.setText("x"); }},
      {"shown", [](Node& n) { n.setActive(false); }},
      {"place",
       [](Node& n) {
         n.setPosition({3, 4});
       }},
      {"size", [](Node& n) { n.setSize(5, 6); }},
      {"anchor",
       [](Node& n) {
         n.setAnchor({0, 1});
       }},
      {"pivot",
       [](Node& n) {
         n.setPivot({1, 0});
       }},
      {"stretch", [](Node& n) { n.setStretchX(true); }},
      {"clip", [](Node& n) { n.setClip(true); }},
      {"scroll", [](Node& n) { n.setScrollOffset(40); }},
      {"sprite", [](Node& n) { n.setSprite("s"); }},
      {"fill",
       [](Node& n) {
         n.setFillColor({1, 2, 3, 255});
       }},
      {"interactable", [](Node& n) { n.setInteractable(false); }},
      {"binding", [](Node& n) { n.setBinding("btnSet"); }},
      {"handler", [](Node& n) { n.setOnClick([] {}); }},
      {"panel class", [](Node& n) { n.setPanelClass("UI_Fish"); }},
      {"a child added", [](Node& n) { n.addChild(std::make_unique<Node>("x")); }},
      {"children removed",
       [](Node& n) {
         n.addChild(std::make_unique<Node>("x"))->setTag("gone");
         n.destroyChildrenWithTag("gone");
       }},
  };
  for (const Case& c : cases) {
    Tree t;
    const std::uint64_t root = t.root->branchRevision(), a = t.a->branchRevision(), a1 = t.a1->branchRevision(),
                        a11 = t.a11->branchRevision(), a2 = t.a2->branchRevision(), b = t.b->branchRevision();
    c.change(*t.a11);
    EXPECT_NE(t.a11->branchRevision(), a11) << c.name;
    EXPECT_NE(t.a1->branchRevision(), a1) << c.name;
    EXPECT_NE(t.a->branchRevision(), a) << c.name;
    EXPECT_NE(t.root->branchRevision(), root) << c.name;
    EXPECT_EQ(t.a2->branchRevision(), a2) << c.name;
    EXPECT_EQ(t.b->branchRevision(), b) << c.name;
  }
  Tree t;
  const std::uint64_t seen = t.b1->branchRevision();
  t.b->destroyChildrenWithTag("");  // b1 has no tag
  t.root->collectGarbage();
  EXPECT_NE(t.b->addChild(std::make_unique<Node>("b1"))->branchRevision(), seen);
}

// A name looked up again is found again as the branch now stands: renamed, added twice, removed.
TEST(Node, ALookupByNameFollowsItsBranch) {
  Tree t;
  EXPECT_EQ(&t.a->named("a11"), t.a11);
  EXPECT_EQ(&t.a->named("a11"), t.a11);  // remembered
  t.a11->setName("z");
  EXPECT_THROW(t.a->named("a11"), LayoutError);
  EXPECT_EQ(&t.a->named("z"), t.a11);
  Node* twin = t.a2->addChild(std::make_unique<Node>("z"));
  EXPECT_THROW(t.a->named("z"), LayoutError);  // found twice
  EXPECT_EQ(&t.a2->named("z"), twin);
  t.a->destroyChildrenWithTag("item");
  t.root->collectGarbage();
  EXPECT_EQ(&t.a->named("z"), t.a11);
  EXPECT_EQ(&t.root->named("z"), t.a11);
}

}  // namespace
}  // namespace dl
