// The simulator: the memory store keeps a step's writes, a batch is the same on any core count,
// a bot that keeps its last look plays the games it would play looking every time, and a short
// soak of random bots keeps every invariant.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>

#include "core/BtnWork.hpp"
#include "harness.hpp"
#include "platform/press_rule.hpp"
#include "sim/batch.hpp"
#include "sim/overrides.hpp"
#include "sim/screen.hpp"

namespace dl::sim {

TEST(MemoryStore, KeepsCommittedStepsAndReadsItsOwnWrites) {
  MemoryPrefStore store;
  store.setSteps(true);
  store.set("total_money", 42);
  EXPECT_EQ(store.get("total_money", 0), 42);  // waiting, yet read back
  EXPECT_TRUE(store.waiting());
  EXPECT_TRUE(store.values().empty());
  store.commit();
  EXPECT_FALSE(store.waiting());
  EXPECT_EQ(store.values().at("total_money"), 42);
  EXPECT_EQ(store.all().at("total_money"), 42);
  EXPECT_EQ(store.commits(), 1);
  store.commit();  // nothing waits: nothing is stored
  EXPECT_EQ(store.commits(), 1);
}

TEST(MemoryStore, APlayedGameLeavesNoSaveFolder) {
  Playthrough g(test::inMemory());
  EXPECT_TRUE(g.saveDir().empty());
  ASSERT_TRUE(g.app().loaded());
  g.setPref("total_money", 1234);
  EXPECT_EQ(g.pref("total_money", -1), 1234);
}

void everyButton(Node& n, std::vector<Node*>& out) {
  if (n.isButton()) out.push_back(&n);
  for (const auto& k : n.children()) everyButton(*k, out);
}

void shownScrollers(Node& n, std::vector<Node*>& out) {
  if (!n.active()) return;
  if (n.scrolls()) out.push_back(&n);
  for (const auto& k : n.children()) shownScrollers(*k, out);
}

// A look's choices kept past the next look.
std::vector<Choice> copyOf(Choices cs) {
  return {cs.begin(), cs.end()};
}

std::vector<std::pair<const Node*, std::string>> seenOf(Choices cs) {
  std::vector<std::pair<const Node*, std::string>> out;
  for (const Choice& c : cs) {
    out.emplace_back(
        c.node, c.path + "|" + c.label + "|" + c.detail + "|" + std::to_string(c.kind) + "|" + std::to_string(c.index));
  }
  return out;
}

// The bot's one walk and the press rule agree on every button of every screen that a few hundred
// random presses and list scrolls reach (lists cut by their viewport included); each choice's path
// leads back to its button, a second look at an unchanged screen sees the same, and a look that
// reuses the strings of the screen before reads as one made afresh. A path or text stamp, kept or new,
// names one text across all the looks.
TEST(Simulator, TheQuickCheckAgreesWithThePressRule) {
  std::map<std::uint64_t, std::string> stamped, textStamped;
  int stampsKept = 0;
  auto checkStamps = [&](Choices cs) {
    for (const Choice& c : cs) {
      auto [at, added] = stamped.emplace(c.pathStamp, c.path);
      ASSERT_EQ(at->second, c.path) << "stamp " << c.pathStamp;
      if (!added) ++stampsKept;
      const std::string texts = c.label + "|" + c.detail;
      ASSERT_EQ(textStamped.emplace(c.textStamp, texts).first->second, texts) << c.path;
    }
  };
  for (unsigned seed : {11u, 12u, 13u}) {
    Playthrough g(test::inMemory(seed));
    ASSERT_TRUE(g.app().loaded());
    std::mt19937 rng(seed);
    int passed = 0, refused = 0, scrolls = 0;
    for (int i = 0; i < 400; ++i) {
      std::vector<Node*> buttons;  // lists are rebuilt: the buttons of this screen
      everyButton(g.root(), buttons);
      std::vector<const Node*> allowed;
      for (Node* b : buttons) {
        const bool can = canPress(g.root(), *b);
        ASSERT_EQ(can, pressRefusal(g.root(), *b).empty()) << b->path();
        ++(can ? passed : refused);
        if (can) allowed.push_back(b);
      }
      const std::vector<Choice> cs = copyOf(pressable(g));
      std::vector<const Node*> seen;  // the bot's walk skips the covered buttons, and only those
      for (const Choice& c : cs) seen.push_back(c.node);
      ASSERT_EQ(seen, allowed) << "seed " << seed << ", step " << i;
      for (const Choice& c : cs) ASSERT_EQ(&g.node(c.path), c.node) << c.path;
      ASSERT_NO_FATAL_FAILURE(checkStamps(cs));
      ASSERT_EQ(seenOf(pressable(g)), seenOf(cs)) << "seed " << seed << ", step " << i;
      forgetLook();
      ASSERT_EQ(seenOf(pressable(g)), seenOf(cs)) << "afresh: seed " << seed << ", step " << i;
      ASSERT_NO_FATAL_FAILURE(checkStamps(pressable(g)));
      if (cs.empty()) {
        g.frames(1);
        g.fixedSteps(25);
        continue;
      }
      std::vector<Node*> lists;
      shownScrollers(g.root(), lists);
      if (!lists.empty() && rng() % 4 == 0) {
        Node* list = lists[rng() % lists.size()];
        if (g.tryNode(list->path()) == list) {
          g.scroll(list->path(), static_cast<float>(rng() % 700));
          ++scrolls;
          continue;
        }
      }
      g.press(cs[rng() % cs.size()].path);
    }
    EXPECT_GT(passed, 300);
    EXPECT_GT(refused, 300);
    EXPECT_GT(scrolls, 5) << "seed " << seed;
  }
  EXPECT_GT(stampsKept, 300);  // the stamps of unchanged paths are kept from look to look
}

std::vector<const Node*> ruleAllows(Playthrough& g) {
  std::vector<Node*> buttons;
  everyButton(g.root(), buttons);
  std::vector<const Node*> out;
  for (Node* b : buttons) {
    if (canPress(g.root(), *b)) out.push_back(b);
  }
  return out;
}

int depthOf(const Node& n) {
  int d = 0;
  for (const Node* at = &n; at->parent(); at = at->parent()) ++d;
  return d;
}

// A played screen with a pressable button deep in a branch that holds more than itself.
Node* deepButton(Playthrough& g, unsigned seed) {
  std::mt19937 rng(seed);
  for (int i = 0; i < 200; ++i) {
    const std::vector<Choice> cs = copyOf(pressable(g));
    for (const Choice& c : cs) {
      Node& n = g.node(c.path);
      if (depthOf(n) >= 3 && !n.children().empty() && rng() % 3 == 0) return &n;
    }
    if (cs.empty()) {
      g.fixedSteps(25);
      continue;
    }
    g.press(cs[rng() % cs.size()].path);
  }
  return nullptr;
}

// A branch of our own on top of the screen: a panel, a row in it, a button with its label in the
// row and a lid drawn over the row's right side.
struct Fixture {
  Node* panel;
  Node* row;
  Node* button;
  Node* lid;
};

Node* addBox(Node& parent, const char* name, Vec2 at, Vec2 size) {
  auto n = std::make_unique<Node>(name);
  n->setPosition(at);
  n->setSize(size.x, size.y);
  return parent.addChild(std::move(n));
}

Fixture addFixture(Playthrough& g) {
  Fixture f;
  f.panel = addBox(g.root(), "test_panel", {0, 0}, {400, 400});
  f.row = addBox(*f.panel, "test_row", {0, 0}, {400, 100});
  f.button = addBox(*f.row, "test_button", {-100, 0}, {100, 50});
  f.button->setBinding("test");
  f.button->setOnClick([] {});
  addBox(*f.button, "txt", {0, 0}, {100, 50})->setText("按我");
  f.lid = addBox(*f.panel, "test_lid", {100, 0}, {120, 120});
  f.lid->setFillColor({0, 0, 0, 255});
  return f;
}

// The look keeps what each unchanged branch added to the look before. Every way a change below or
// above a kept branch alters what may be pressed shows at once: the look agrees with the plain press
// rule and reads as one made afresh. Each change is made on a played screen (to a button deep in it)
// and on a branch of our own whose geometry shows the fault.
TEST(Simulator, ALookKeptFromTheScreenBeforeFollowsEveryChange) {
  auto cover = [](Node& parent) {
    Node* c = addBox(parent, "test_cover", {0, 0}, {4000, 4000});
    c->setFillColor({0, 0, 0, 128});
    return c;
  };
  struct Case {
    const char* what;
    std::function<void(Playthrough&, Fixture&)> before;  // made before the first look
    std::function<void(Playthrough&, Fixture&, Node& deep)> change;
    int was = -1, now = -1;  // whether our own button may be pressed before and after, when it tells
  };
  auto none = [](Playthrough&, Fixture&) {};
  const std::vector<Case> cases = {
      {"the button hides", none, [](Playthrough&, Fixture&, Node& b) { b.setActive(false); }},
      {"the button turns off", none, [](Playthrough&, Fixture&, Node& b) { b.setInteractable(false); }},
      {"the button loses its handler", none, [](Playthrough&, Fixture&, Node& b) { b.setOnClick(nullptr); }},
      {"its label changes", none,
       [](Playthrough&, Fixture& f, Node& b) {
         (b.hasText() ? b : *b.children().front()).setText("改过");
         f.button->children().front()->setText("");
       }},
      {"its parent is renamed", none,
       [](Playthrough&, Fixture& f, Node& b) {
         b.parent()->setName(b.parent()->name() + "_renamed");
         f.row->setName("test_row2");
       }},
      {"the row slides under the lid", none,
       [](Playthrough&, Fixture& f, Node&) {
         f.row->setPosition({200, 0});
       },
       1, 0},
      {"the row scrolls under the lid",
       [](Playthrough&, Fixture& f) {
         f.lid->setPosition({-100, 150});
       },
       [](Playthrough&, Fixture& f, Node&) { f.row->setScrollOffset(150); }, 1, 0},
      {"the row widens from its left edge and carries its anchored button under the lid",
       [](Playthrough&, Fixture& f) {
         f.row->setPivot({0, 0.5f});
         f.row->setSize(0, 100);
         f.button->setAnchor({1, 0.5f});
       },
       [](Playthrough&, Fixture& f, Node&) { f.row->setSize(200, 100); }, 1, 0},
      {"an item is added to a group before a list item, which moves its place in the list",
       [](Playthrough& g, Fixture& f) {
         Node* area = addBox(*f.row, "test_area", {0, 0}, {400, 100});
         addBox(*addBox(*area, "test_group", {0, 0}, {0, 0}), "test_a", {0, 0}, {0, 0})
             ->setComponent(std::make_unique<BtnWork>(g.app()));
         Node* item = addBox(*area, "test_item", {0, 0}, {100, 50});
         item->setComponent(std::make_unique<BtnWork>(g.app()));
         item->setBinding("test_item");
         item->setOnClick([] {});
       },
       [](Playthrough& g, Fixture&, Node&) {
         addBox(g.node("test_panel/test_row/test_area/test_group"), "test_b", {0, 0}, {0, 0})
             ->setComponent(std::make_unique<BtnWork>(g.app()));
       }},
      {"a list item is given another kind",
       [](Playthrough& g, Fixture& f) {
         Node* item = addBox(*addBox(*f.row, "test_area", {0, 0}, {400, 100}), "test_item", {0, 0}, {100, 50});
         item->setComponent(std::make_unique<BtnWork>(g.app()));
         item->setBinding("test_item");
         item->setOnClick([] {});
       },
       [](Playthrough& g, Fixture&, Node&) {
         auto other = std::make_unique<BtnWork>(g.app());
         other->init(7, 3);
         g.node("test_panel/test_row/test_area/test_item").setComponent(std::move(other));
         const Choice* item = findEnding(pressable(g), "test_area/#0");
         ASSERT_NE(item, nullptr);
         EXPECT_EQ(item->kind * 10 + item->index, 73);
       }},
      {"the panel clips the button away",
       [](Playthrough&, Fixture& f) {
         f.button->setPosition({-300, 0});
       },
       [](Playthrough&, Fixture& f, Node&) { f.panel->setClip(true); }, 1, 0},
      {"the lid opens",
       [](Playthrough&, Fixture& f) {
         f.lid->setPosition({-100, 0});
       },
       [](Playthrough&, Fixture& f, Node&) { f.lid->setActive(false); }, 0, 1},
      {"the button draws a screen-wide picture of its own", none,
       [&](Playthrough&, Fixture& f, Node&) { cover(*f.button); }, 1, 1},
      {"a cover is drawn over the screen", none, [&](Playthrough& g, Fixture&, Node&) { cover(g.root()); }, 1, 0},
      {"a cover is hidden again", none,
       [&](Playthrough& g, Fixture&, Node&) {
         Node* c = cover(g.root());
         EXPECT_TRUE(pressable(g).empty());
         c->setActive(false);
       }},
  };
  for (const Case& c : cases) {
    for (unsigned seed : {21u, 22u}) {
      Playthrough g(test::inMemory(seed));
      ASSERT_TRUE(g.app().loaded());
      Node* deep = deepButton(g, seed);
      ASSERT_NE(deep, nullptr) << "seed " << seed;
      Fixture f = addFixture(g);
      c.before(g, f);
      forgetLook();
      const bool shown = canPress(g.root(), *f.button);
      (void)pressable(g);  // every branch walked and kept
      c.change(g, f, *deep);
      const std::vector<Choice> cs = copyOf(pressable(g));
      std::vector<const Node*> seen;
      for (const Choice& k : cs) seen.push_back(k.node);
      EXPECT_EQ(seen, ruleAllows(g)) << c.what << ", seed " << seed;
      if (c.was >= 0) {
        EXPECT_EQ(shown, c.was == 1) << c.what << ": our own button before";
      }
      if (c.now >= 0) {
        EXPECT_EQ(canPress(g.root(), *f.button), c.now == 1) << c.what << ": our own button after";
      }
      for (const Choice& k : cs) EXPECT_EQ(g.tryNode(k.path), k.node) << c.what << ": " << k.path;
      forgetLook();
      EXPECT_EQ(seenOf(pressable(g)), seenOf(cs)) << c.what << ", seed " << seed;
    }
  }
}

// What a press says when it is refused, or "" when the button's handler ran.
std::string refusalOf(const std::function<void()>& press) {
  try {
    press();
  } catch (const ScenarioError& e) {
    return e.what();
  }
  return "";
}

// A bot presses a choice of its look without asking the press rule again while the screen stands
// as the look saw it. Any change since the look sends the press through the rule by its path: it is
// refused exactly as Playthrough::press refuses it, and its handler does not run.
TEST(Simulator, APressOnALookedAtChoiceIsCheckedAgainWhenTheScreenChanged) {
  struct Case {
    const char* what;
    std::function<void(Playthrough&, Fixture&)> change;  // made after the look
    const char* refused;                                 // words of the refusal, "" when it passes
  };
  const std::vector<Case> cases = {
      {"nothing changes", [](Playthrough&, Fixture&) {}, ""},
      {"the label changes", [](Playthrough&, Fixture& f) { f.button->children().front()->setText("改过"); }, ""},
      {"the row slides under the lid",
       [](Playthrough&, Fixture& f) {
         f.row->setPosition({200, 0});
       },
       "is covered by"},
      {"a cover is drawn over the screen",
       [](Playthrough& g, Fixture&) {
         addBox(g.root(), "test_cover", {0, 0}, {4000, 4000})->setFillColor({0, 0, 0, 9});
       },
       "is covered by"},
      {"the row hides", [](Playthrough&, Fixture& f) { f.row->setActive(false); }, "is hidden"},
      {"the button turns off", [](Playthrough&, Fixture& f) { f.button->setInteractable(false); },
       "is not interactable"},
      {"the button loses its handler", [](Playthrough&, Fixture& f) { f.button->setOnClick(nullptr); },
       "no handler bound"},
      {"the button is taken off the screen",
       [](Playthrough&, Fixture& f) {
         f.button->setTag("test_gone");
         f.row->destroyChildrenWithTag("test_gone");
       },
       "cannot find"},
  };
  for (const Case& c : cases) {
    Playthrough g(test::inMemory(31));
    ASSERT_TRUE(g.app().loaded());
    Fixture f = addFixture(g);
    int clicks = 0;
    f.button->setOnClick([&] { ++clicks; });
    const Choices cs = pressable(g);
    const Choice* mine = findEnding(cs, "test_panel/test_row/test_button");
    ASSERT_NE(mine, nullptr) << c.what;
    const std::string path = mine->path;
    c.change(g, f);
    const std::string byLook = refusalOf([&] { press(g, *mine); });
    EXPECT_NE(byLook.find(c.refused), std::string::npos) << c.what << ": " << byLook;
    EXPECT_EQ(clicks, byLook.empty() ? 1 : 0) << c.what;
    if (!byLook.empty()) {
      EXPECT_EQ(byLook, refusalOf([&] { g.press(path); })) << c.what;
    }
  }
}

// A choice copied out of its look, or one pressed with a mark of the tree taken after the change,
// is never let through on a stale answer: the copy goes by its path, the hidden parents are checked
// at every press.
TEST(Simulator, APressByNodeStillRefusesWhatThePressRuleRefuses) {
  Playthrough g(test::inMemory(32));
  ASSERT_TRUE(g.app().loaded());
  Fixture f = addFixture(g);
  int clicks = 0;
  f.button->setOnClick([&] { ++clicks; });
  const std::vector<Choice> copied = copyOf(pressable(g));
  const Choice* mine = findEnding(copied, "test_button");
  ASSERT_NE(mine, nullptr);
  f.row->setPosition({200, 0});
  (void)pressable(g);  // the look itself sees the lid now
  EXPECT_NE(refusalOf([&] { press(g, *mine); }).find("is covered by"), std::string::npos);
  f.row->setPosition({0, 0});
  EXPECT_EQ(refusalOf([&] { press(g, *mine); }), "");
  EXPECT_EQ(clicks, 1);
  f.panel->setActive(false);
  EXPECT_NE(refusalOf([&] { g.pressSeen(*f.button, mine->path, g.mark()); }).find("is hidden"), std::string::npos);
  EXPECT_EQ(clicks, 1);
}

BatchOptions small(unsigned threads) {
  BatchOptions o;
  o.strategies = {"cautious", "builder+video"};
  o.games = 4;
  o.days = 12;
  o.seed = 7;
  o.dataDir = DALANG_TEST_DATA;
  o.threads = threads;
  return o;
}

TEST(Simulator, TheSameSeedGivesTheSameReportOnOneCoreAndOnMany) {
  const BatchOptions one = small(1), many = small(4);
  const std::string a = reportJson(one, runBatch(one), false);
  const std::string b = reportJson(many, runBatch(many), false);
  EXPECT_EQ(a, b);
  EXPECT_NE(a.find("\"win_rate\""), std::string::npos);
  BatchOptions other = small(4);
  other.seed = 8;
  EXPECT_NE(a, reportJson(other, runBatch(other), false));  // the seed matters
}

// The report's income of all the work by phase weighs each work by the power it spent and leaves
// out the nightly incomes, which spend none: a video builder's employee and station nights of the
// building phase would lift it far above its works.
TEST(Simulator, TheWorkByPhaseWeighsTheWorksAndLeavesTheNightsOut) {
  BatchOptions o = small(4);
  o.strategies = {"builder+video"};
  o.days = 30;
  const auto report = nlohmann::json::parse(reportJson(o, runBatch(o), false));
  const auto& st = report["strategies"]["builder+video"];
  double nights = 0;
  for (const char* phase : {"survival", "building"}) {
    double money = 0, power = 0;
    for (const auto& [name, phases] : st["income_per_power_point"].items()) {
      if (!phases.contains(phase)) continue;
      const auto& f = phases[phase];
      if (f["power"].get<double>() > 0) {
        money += f["yuan_per_power"].get<double>() * f["power"].get<double>();
        power += f["power"].get<double>();
      } else {
        nights += f["yuan"].get<double>();
      }
    }
    ASSERT_GT(power, 0) << phase;
    EXPECT_NEAR(st["work_income_per_power_point_by_phase"][phase]["yuan_per_power"].get<double>(), money / power, 0.02)
        << phase;
  }
  EXPECT_GT(nights, 0);  // there were nightly incomes to leave out
  EXPECT_EQ(report["phase_bands"]["building"], nlohmann::json::array({20, 40}));
}

TEST(Simulator, BotsPlayDaysThroughThePresses) {
  const GameRecord r = playGame(*findStrategy("cautious"), gameSeed(3, 0), 8, DALANG_TEST_DATA);
  EXPECT_EQ(r.days, 8);
  EXPECT_GT(r.presses, 40);
  EXPECT_EQ(r.savings.size(), 8u);
  EXPECT_EQ(r.savings.front(), 10000);
  EXPECT_FALSE(r.activities.empty());
  EXPECT_TRUE(r.violations.empty()) << r.violations.front();
}

// Each morning the report weighs a day of the best work a player could do then against the night.
// Shipped, the first days' works beat the 600 by a little; a power limit of 30 leaves every day
// short; a dear tool priced within the savings opens its dearer place and lifts the best day.
TEST(Simulator, TheMorningsBestOpenWorkIsWeighedAgainstTheNight) {
  struct Case {
    const char* cell;
    int beatMornings;
    double least, most;  // a day of it over the night, on average
  };
  for (const Case& c : {Case{"power_data.csv:1:0=100", 6, 1.5, 4.5}, Case{"power_data.csv:1:0=30", 0, 0.3, 1.0},
                        Case{"catch_data.csv:2:2=100", 6, 5.0, 7.0}}) {
    OverriddenData data(DALANG_TEST_DATA, {parseOverride(c.cell)});
    const GameRecord r = playGame(*findStrategy("cautious"), gameSeed(3, 0), 6, data.path());
    ASSERT_EQ(r.mornings[0], 6) << c.cell;
    EXPECT_EQ(r.bestBeatDays[0], c.beatMornings) << c.cell;
    const double mean = r.bestOverNight[0] / r.mornings[0];
    EXPECT_GT(mean, c.least) << c.cell;
    EXPECT_LT(mean, c.most) << c.cell;
  }
}

// A work is credited what it makes when it makes it: garbage, the catch and cooking are worth
// their price once picked, caught or cooked, and the sale that spends no power adds nothing.
// A game whose bot picks garbage ten times; a lone picking with the day's last power may find
// nothing, so a work is judged over the whole game.
TEST(Simulator, EveryWorkThatSpentPowerIsCreditedWhatItMade) {
  const GameRecord r = playGame(*findStrategy("cautious"), gameSeed(3, 2), 10, DALANG_TEST_DATA);
  std::set<std::string> credited;
  for (const auto& [name, phases] : r.activities) {
    Tally all;
    for (const Tally& t : phases) {
      all.money += t.money;
      all.power += t.power;
    }
    if (all.power <= 0) continue;
    EXPECT_GT(all.money, 0) << name;
    credited.insert(name);
  }
  for (const char* made : {"garbage", "insects garden", "stall cooking"}) EXPECT_TRUE(credited.count(made)) << made;
}

// A short video pays the channel's running reward: a bot that keeps posting sees the pay per
// power point grow from the first days to the next phase.
TEST(Simulator, AChannelKeptPostingPaysMoreAsItGrows) {
  const GameRecord r = playGame(*findStrategy("cautious"), gameSeed(3, 0), 40, DALANG_TEST_DATA);
  const auto at = r.activities.find("cooking video");
  ASSERT_NE(at, r.activities.end());
  const Tally& early = at->second[0];
  const Tally& later = at->second[1];
  ASSERT_GT(early.power, 0);
  ASSERT_GT(later.power, early.power);
  EXPECT_GT(later.money / later.power, 1.2 * early.money / early.power);
}

// A streamer posts the videos that gain fans most, and once the fans open the live offers it
// sells live, which pays it more a point than the videos did.
TEST(Simulator, AStreamerGrowsFansThenSellsLive) {
  const GameRecord r = playGame(*findStrategy("streamer+video"), gameSeed(1, 0), 60, DALANG_TEST_DATA);
  auto total = [&](const std::string& prefix) {
    Tally all;
    for (const auto& [name, phases] : r.activities) {
      if (name.rfind(prefix, 0) != 0) continue;
      for (const Tally& t : phases) {
        all.money += t.money;
        all.power += t.power;
      }
    }
    return all;
  };
  const Tally videos = total("stunt video"), live = total("live ");
  ASSERT_GT(videos.power, 0);
  ASSERT_GT(live.power, 0);
  EXPECT_GT(live.money / live.power, 2 * videos.money / videos.power);
  EXPECT_TRUE(r.violations.empty()) << r.violations.front();
}

// A live contract signed with too little power brings the power prompt and leaves the contract
// open; this game's streamer once signed again after every prompt, 3000 presses into its day 37.
TEST(Simulator, AStreamerRefusedForPowerAtTheContractLeavesIt) {
  const GameRecord r = playGame(*findStrategy("streamer+video"), 6090789584616538514ull, 40, DALANG_TEST_DATA);
  EXPECT_EQ(r.days, 40);
  EXPECT_TRUE(r.violations.empty()) << r.violations.front();
  EXPECT_LT(r.presses, 40 * 200);
}

// The purchase a petty loan was taken for keeps what the coming nights take, the employee's
// wage and the station's loss too: this game's builder borrowed on day 30, bought the permit
// with 5487 left and lost the game that night.
TEST(Simulator, APurchaseOnThePettyLoanLeavesTheNightsCharges) {
  const GameRecord r = playGame(*findStrategy("builder+free"), 1190127124871202441ull, 60, DALANG_TEST_DATA);
  EXPECT_NE(r.outcome, 2) << "lost on day " << r.endDay;
  bool permit = false;
  for (const AssetRecord& a : r.assets) permit = permit || a.name == "permit";
  EXPECT_TRUE(permit) << "the permit was not bought";
  EXPECT_TRUE(r.violations.empty()) << r.violations.front();
}

// The stall as the builder runs it between its works: cooking is worth the portions at the
// stall's price less the ingredients (12 yuan a portion for 0.8 power), and a sale only turns
// them into money less the fee, so the stall never reads more than 15 a point.
TEST(Simulator, TheStallIsCreditedItsMarginOnceAndTheSaleOnlyItsFee) {
  Tally stall;
  // builders climb the job ladders first; those without the petty loan run the stall sooner
  for (std::uint64_t i = 0; i < 16 && stall.power == 0; ++i) {
    const GameRecord r =
        playGame(*findStrategy(i % 2 ? "gambler+video" : "builder+video"), gameSeed(5, i / 2), 20, DALANG_TEST_DATA);
    if (auto at = r.activities.find("stall"); at != r.activities.end()) {
      for (const Tally& t : at->second) {
        stall.money += t.money;
        stall.power += t.power;
      }
    }
  }
  ASSERT_GT(stall.power, 0) << "no builder ran the stall";
  EXPECT_GT(stall.money / stall.power, 10);
  EXPECT_LE(stall.money / stall.power, 15);
}

// A builder who watches videos buys the assets as they pay, uses each (the mine too), keeps a
// reserve for the nights and the petty loan, and so does not lose on the way.
TEST(Simulator, AVideoBuilderBuysEveryAssetAndEachOneEarns) {
  // it buys an asset only when the asset pays back in the nights ahead, so each is looked for in
  // a few games; every asset bought earns
  std::map<std::string, int> bought;
  for (std::uint64_t game = 0; game < 4; ++game) {
    const GameRecord r = playGame(*findStrategy("builder+video"), gameSeed(1, game), 100, DALANG_TEST_DATA);
    for (const AssetRecord& a : r.assets) {
      ++bought[a.name];
      EXPECT_GT(a.earned, 0) << a.name << " game " << game;
    }
    EXPECT_NE(r.outcome, 2) << "lost on day " << r.endDay;
    EXPECT_TRUE(r.violations.empty()) << r.violations.front();
  }
  for (const char* asset : {"car", "employee", "truck", "station", "permit"})
    EXPECT_GT(bought[asset], 0) << asset << " was never bought";
}

// A bot that watches videos presses the offered video button, the advertising service reports
// the video watched, and the rewards leave it richer than the same game played without them.
TEST(Simulator, AVideoBotWatchesVideosAndEndsRicher) {
  const std::uint64_t seed = gameSeed(5, 0);
  const GameRecord plain = playGame(*findStrategy("cautious"), seed, 12, DALANG_TEST_DATA);
  const GameRecord video = playGame(*findStrategy("cautious+video"), seed, 12, DALANG_TEST_DATA);
  EXPECT_EQ(plain.videos, 0);
  EXPECT_GT(video.videos, 0);
  ASSERT_EQ(plain.savings.size(), 12u);
  ASSERT_EQ(video.savings.size(), 12u);
  EXPECT_GT(video.savings.back(), plain.savings.back());
  EXPECT_TRUE(video.violations.empty()) << video.violations.front();
  BatchOptions o = small(1);
  o.strategies = {"cautious+video"};
  o.games = 1;
  EXPECT_NE(reportJson(o, runBatch(o), false).find("\"videos_watched\": "), std::string::npos);
}

// Everything a played game recorded, as text, to compare two plays of one game.
std::string played(const GameRecord& r) {
  std::ostringstream o;
  o << r.days << " days, " << r.presses << " presses, " << r.videos << " videos, outcome " << r.outcome << " on "
    << r.endDay << (r.targetReached ? ", target" : "") << "; beat " << r.beatDays << "/" << r.countedDays << "\ntasks";
  for (int d : r.taskDay) o << ' ' << d;
  o << "\nsavings";
  for (auto v : r.savings) o << ' ' << v;
  for (const auto& [name, phases] : r.activities) {
    o << "\n" << name;
    for (const Tally& t : phases) o << ' ' << t.money << '/' << t.power;
  }
  for (const AssetRecord& a : r.assets)
    o << "\n"
      << a.name << " day " << a.boughtDay << " for " << a.price << " earned " << a.earned << " back " << a.paybackDay;
  for (const std::string& v : r.violations) o << "\n" << v;
  return o.str();
}

// A bot looks at the screen again only after it pressed, scrolled or let time pass. Looking
// before every decision instead must play every game the same way: a look kept past a change
// would press what is no longer there, or miss what now is.
TEST(Simulator, ABotThatLooksBeforeEveryDecisionPlaysTheSameGames) {
  for (const char* strategy : {"builder+video", "story", "gambler+video", "streamer", "cautious+video", "random"}) {
    for (std::uint64_t game = 0; game < 2; ++game) {
      const std::uint64_t seed = gameSeed(11, game);
      const GameRecord kept = playGame(*findStrategy(strategy), seed, 40, DALANG_TEST_DATA);
      const GameRecord fresh = playGame(*findStrategy(strategy), seed, 40, DALANG_TEST_DATA, false, true);
      EXPECT_GT(kept.presses, 40 * 10) << strategy;
      EXPECT_EQ(played(kept), played(fresh)) << strategy << " game " << game;
    }
  }
}

// Every cell of the tables loaded at the start (the dialogue, read per scene, left out).
std::vector<std::string> tableCells(App& a) {
  std::vector<std::string> out;
  for (std::size_t t = 0; t + 1 < a.tables.size(); ++t) {
    const DataTable& d = a.tables[t];
    for (int c = 0; c < d.columnCount(); ++c) {
      for (int r = 0; r < d.rowCount(); ++r) out.push_back(std::to_string(t) + ":" + d.cell(c, r));
    }
  }
  return out;
}

// The bots read the prices and odds from the tables once, when a game starts: a game played
// for days by random presses ends with the tables as they were loaded.
TEST(Simulator, TheTablesABotReadsAtTheStartStayAsLoaded) {
  for (unsigned seed : {21u, 22u}) {
    Playthrough g(test::inMemory(seed));
    ASSERT_TRUE(g.app().loaded());
    const std::vector<std::string> loaded = tableCells(g.app());
    ASSERT_GT(loaded.size(), 500u);
    std::mt19937 rng(seed);
    int nights = 0;  // over every game the walk played: a lost game starts its days anew
    for (int i = 0; i < 5000; ++i) {
      const std::vector<Choice> cs = copyOf(pressable(g));
      if (cs.empty()) {
        g.frames(1);
        g.fixedSteps(25);
        continue;
      }
      const std::int32_t day = g.app().state.game_day_num;
      g.press(cs[rng() % cs.size()].path);
      if (g.app().state.game_day_num > day) ++nights;
    }
    EXPECT_GT(nights, 3) << "seed " << seed;
    EXPECT_EQ(tableCells(g.app()), loaded) << "seed " << seed;
  }
}

TEST(Simulator, AShortSoakOfRandomBotsKeepsEveryInvariant) {
  BatchOptions o;
  o.strategies = {"random"};
  o.games = 6;
  o.days = 15;
  o.dataDir = DALANG_TEST_DATA;
  const BatchResult r = runBatch(o);
  long days = 0;
  for (const GameRecord& g : r.games) {
    days += g.days;
    EXPECT_EQ(g.days, o.days) << "seed " << g.seed;  // a lost game is restarted and its days go on counting
    for (const std::string& v : g.violations) ADD_FAILURE() << "seed " << g.seed << ": " << v;
  }
  EXPECT_GE(days, 6 * 10);
}

}  // namespace dl::sim
