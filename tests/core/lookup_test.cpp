// Paths a test or a bot names are remembered: a remembered answer must follow the tree's changes.
#include <gtest/gtest.h>

#include <memory>

#include "game/Game.hpp"
#include "platform/prefs.hpp"

namespace dl {
namespace {

// A path that led nowhere is looked for again once its branch grows, and one that led to a
// node leads nowhere once the node is gone.
TEST(Lookup, AMissedPathIsFoundOnceItsBranchGrowsAndLostOnceItShrinks) {
  GameOptions o;
  o.dataDir = DALANG_TEST_DATA;
  o.openStore = [] { return std::make_unique<MemoryPrefStore>(); };
  Game g(o);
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

}  // namespace
}  // namespace dl
