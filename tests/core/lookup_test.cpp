// Paths a test or a bot names are remembered: a remembered answer must follow the tree's changes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/Playthrough.hpp"
#include "harness.hpp"
#include "platform/prefs.hpp"

namespace dl {
namespace {

// A path that led nowhere is looked for again once its branch grows, and one that led to a
// node leads nowhere once the node is gone.
TEST(Lookup, AMissedPathIsFoundOnceItsBranchGrowsAndLostOnceItShrinks) {
  Playthrough g(test::inMemory());
  ASSERT_TRUE(g.app().loaded());
  Node& top = *g.app().root().children().front();
  Node* deep = &top;
  while (!deep->children().empty()) deep = deep->children().back().get();
  const std::string path = deep->path() + "/lookup_probe";
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(g.tryNode(path), nullptr) << round;
    EXPECT_EQ(g.tryNode(path), nullptr) << round;  // the miss is not taken for an answer
    auto probe = std::make_unique<Node>("lookup_probe");
    probe->setTag("lookup_probe");
    Node* added = deep->addChild(std::move(probe));
    EXPECT_EQ(g.tryNode(path), added) << round;
    EXPECT_EQ(&g.node(path), added) << round;
    deep->destroyChildrenWithTag("lookup_probe");
    EXPECT_EQ(g.tryNode(path), nullptr) << round;
    EXPECT_THROW(g.node(path), ScenarioError) << round;
    g.app().root().collectGarbage();
  }
  EXPECT_EQ(g.tryNode(top.name()), &top);
}

// Finds a node with list items below it that its own path leads back to.
Node* listHolder(Playthrough& g, Node& n) {
  if (n.parent() && listItemsBelow(n).size() >= 3 && g.tryNode(n.path()) == &n) return &n;
  for (auto& c : n.children()) {
    if (Node* found = listHolder(g, *c)) return found;
  }
  return nullptr;
}

// "#n" names the n-th list item below the path so far, in the order of listItemsBelow; an index
// past the last or below the first names nothing, and says where it looked.
TEST(Lookup, ANumberedPartNamesThatListItemAndNoneBeyond) {
  Playthrough g(test::inMemory());
  Node* holder = listHolder(g, g.app().root());
  ASSERT_NE(holder, nullptr);
  const std::vector<Node*> items = listItemsBelow(*holder);
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(g.tryNode(holder->path() + "/#" + std::to_string(i)), items[i]) << i;
  }
  for (const std::string& bad : {"#" + std::to_string(items.size()), std::string("#-1"), std::string("#x")}) {
    EXPECT_EQ(g.tryNode(holder->path() + "/" + bad), nullptr) << bad;
    try {
      g.node(holder->path() + "/" + bad);
      ADD_FAILURE() << bad << " was found";
    } catch (const ScenarioError& e) {
      EXPECT_NE(std::string(e.what()).find("no \"" + bad + "\" below " + holder->path()), std::string::npos)
          << e.what();
    }
  }
  EXPECT_EQ(g.tryNode("no_such_screen/" + holder->name()), nullptr);
}

}  // namespace
}  // namespace dl
