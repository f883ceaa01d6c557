// The tree's shape: what changes it, where it shows, and lookups by name that follow it.
#include "platform/scene.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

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

// A setter given what the node already shows is no change, so nothing redraws and no look at
// the screen is thrown away; any other value is one.
TEST(Node, OnlyARealChangeCounts) {
  struct Case {
    const char* name;
    std::function<void(Node&)> set;  // applied twice: the second time changes nothing
    std::function<void(Node&)> other;
  };
  const Case cases[] = {
      {"text", [](Node& n) { n.setText("x"); }, [](Node& n) { n.setText("y"); }},
      {"sprite", [](Node& n) { n.setSprite("s"); }, [](Node& n) { n.setSprite("t"); }},
      {"fill colour",
       [](Node& n) {
         n.setFillColor({1, 2, 3, 4});
       },
       [](Node& n) {
         n.setFillColor({1, 2, 3, 5});
       }},
      {"fill amount", [](Node& n) { n.setFillAmount(0.5f); }, [](Node& n) { n.setFillAmount(0.25f); }},
      {"fill beyond the whole", [](Node& n) { n.setFillAmount(3); }, [](Node& n) { n.setFillAmount(0.5f); }},
      {"text colour",
       [](Node& n) {
         n.setTextColor({9, 9, 9, 9});
       },
       [](Node& n) {
         n.setTextColor({9, 9, 8, 9});
       }},
      {"font size", [](Node& n) { n.setFontSize(40); }, [](Node& n) { n.setFontSize(41); }},
      {"align", [](Node& n) { n.setAlign(Align::Left); }, [](Node& n) { n.setAlign(Align::Right); }},
      {"line width", [](Node& n) { n.setLineWidth(2); }, [](Node& n) { n.setLineWidth(3); }},
      {"line colour",
       [](Node& n) {
         n.setLineColor({5, 5, 5, 5});
       },
       [](Node& n) {
         n.setLineColor({5, 5, 5, 6});
       }},
      {"shown", [](Node& n) { n.setActive(false); }, [](Node& n) { n.setActive(true); }},
      {"interactable", [](Node& n) { n.setInteractable(false); }, [](Node& n) { n.setInteractable(true); }},
  };
  for (const Case& c : cases) {
    Tree t;
    c.set(*t.a11);
    const std::uint64_t first = t.root->revision();
    c.set(*t.a11);
    EXPECT_EQ(t.root->revision(), first) << c.name;
    c.other(*t.a11);
    EXPECT_GT(t.root->revision(), first) << c.name;
    c.set(*t.a11);
    EXPECT_GT(t.root->revision(), first + 1) << c.name;  // and back again
  }
  // A fill colour given once is a change even when it is the colour a node had unfilled.
  Tree t;
  const std::uint64_t before = t.root->revision();
  t.a11->setFillColor(t.a11->fillColor());
  EXPECT_TRUE(t.a11->hasFill());
  EXPECT_GT(t.root->revision(), before);
}

TEST(Node, APathIsFollowedNameByName) {
  Tree t;
  struct Case {
    const char* path;
    Node* found;
  };
  const Case cases[] = {
      {"a", t.a},    {"a/a1/a11", t.a11}, {"b/b1", t.b1},  {"a/a11", nullptr},      {"a/", nullptr},
      {"", nullptr}, {"a//a1", nullptr},  {"a1", nullptr}, {"a/a1/a11/x", nullptr}, {"b/b", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(t.root->tryFind(c.path), c.found) << c.path;
  Node* unnamed = t.a->addChild(std::make_unique<Node>(""));
  EXPECT_EQ(t.root->tryFind("a/"), unnamed);  // an empty part names a child without a name
  EXPECT_EQ(t.a->child("a2"), t.a2);
  EXPECT_EQ(t.a->child("a"), nullptr);
  EXPECT_THROW(t.root->find("a/zz"), LayoutError);
}

// A copy has everything of its original, belongs to itself only, and is a new branch to every
// lookup: a name found in the original is not remembered for the copy.
TEST(Node, ACopyIsWholeAndItsOwn) {
  Tree t;
  t.a1->setText("hello");
  t.a1->setSprite("ui/box");
  t.a1->setFillColor({1, 2, 3, 4});
  t.a1->setFontSize(44);
  t.a1->setBinding("btnGo(2)");
  t.a1->setPosition({5, 6});
  t.a11->setComponent(std::make_unique<Tag>());
  EXPECT_EQ(&t.a->named("a11"), t.a11);
  std::unique_ptr<Node> copy = t.a->cloneTree();
  ASSERT_EQ(copy->children().size(), 2u);
  Node& c1 = *copy->children()[0];
  EXPECT_EQ(c1.parent(), copy.get());
  EXPECT_EQ(copy->children()[1]->parent(), copy.get());
  EXPECT_EQ(c1.children()[0]->parent(), &c1);
  EXPECT_EQ(c1.text(), "hello");
  EXPECT_EQ(c1.sprite(), "ui/box");
  EXPECT_EQ(c1.fillColor(), (Color{1, 2, 3, 4}));
  EXPECT_EQ(c1.fontSize(), 44);
  EXPECT_EQ(c1.binding(), "btnGo(2)");
  EXPECT_EQ(c1.position().x, 5);
  EXPECT_EQ(copy->children()[1]->tag(), "item");
  EXPECT_NE(c1.children()[0]->componentAs<Tag>(), nullptr);
  EXPECT_NE(c1.children()[0]->component(), t.a11->component());
  EXPECT_NE(copy->structure(), t.a->structure());
  EXPECT_EQ(&copy->named("a11"), c1.children()[0].get());
  EXPECT_EQ(&copy->find("a1/a11"), c1.children()[0].get());
  c1.setText("changed");
  EXPECT_EQ(t.a1->text(), "hello");
  // Placed in the tree, the copy counts as a change there and its branch as new shape.
  const std::uint64_t revision = t.root->revision(), shape = t.root->structure();
  Node* placed = t.root->addChild(std::move(copy));
  EXPECT_GT(t.root->revision(), revision);
  EXPECT_NE(t.root->structure(), shape);
  placed->children()[0]->children()[0]->setText("deep");
  EXPECT_GT(t.root->revision(), revision + 1);  // a change deep in the copy reaches the root
}

// Removing by tag keeps the others in their order and the removed stay readable until the
// root collects them.
TEST(Node, RemovedChildrenWaitForTheRoot) {
  Tree t;
  for (const char* name : {"x1", "x2", "x3", "x4"}) {
    Node* n = t.b->addChild(std::make_unique<Node>(name));
    if (name[1] == '2' || name[1] == '4') n->setTag("gone");
  }
  Node* x2 = t.b->child("x2");
  const std::uint64_t revision = t.root->revision();
  t.b->destroyChildrenWithTag("gone");
  ASSERT_EQ(t.b->children().size(), 3u);
  EXPECT_EQ(t.b->children()[0].get(), t.b1);
  EXPECT_EQ(t.b->children()[1]->name(), "x1");
  EXPECT_EQ(t.b->children()[2]->name(), "x3");
  EXPECT_GT(t.root->revision(), revision);
  EXPECT_EQ(x2->name(), "x2");
  EXPECT_EQ(x2->parent(), nullptr);
  const std::uint64_t after = t.root->revision(), shape = t.b->structure();
  t.b->destroyChildrenWithTag("gone");  // none left: no change
  EXPECT_EQ(t.root->revision(), after);
  EXPECT_EQ(t.b->structure(), shape);
  t.root->collectGarbage();
  EXPECT_EQ(t.b->children().size(), 3u);
}

// Freed nodes' memory is used again for new ones: on the thread that freed them, beyond what a
// thread keeps, and for nodes made on one thread and freed on another. No two live nodes ever
// share memory and a new node starts as a new one.
TEST(Node, FreedNodesMakeNewOnesSafely) {
  constexpr int kMany = 3000;
  std::vector<std::unique_ptr<Node>> made;
  std::thread maker([&] {
    for (int i = 0; i < kMany; ++i) {
      made.push_back(std::make_unique<Node>("n" + std::to_string(i)));
      made.back()->setText("old");
      made.back()->setTag("t");
    }
  });
  maker.join();
  std::thread user([&] {
    made.resize(kMany / 2);  // the rest freed here, on a thread that made none of them
    std::set<const Node*> live;
    for (auto& n : made) live.insert(n.get());
    for (int i = 0; i < kMany; ++i) {
      auto n = std::make_unique<Node>("new");
      EXPECT_TRUE(live.insert(n.get()).second);
      EXPECT_FALSE(n->hasText());
      EXPECT_EQ(n->tag(), "");
      EXPECT_EQ(n->parent(), nullptr);
      made.push_back(std::move(n));
    }
    for (int i = 0; i < kMany / 2; ++i) EXPECT_EQ(made[i]->name(), "n" + std::to_string(i));
    made.clear();
  });
  user.join();
}

}  // namespace
}  // namespace dl
