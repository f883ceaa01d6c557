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
