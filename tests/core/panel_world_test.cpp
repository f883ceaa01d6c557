// Each panel works in the game that made it: two games on one thread, a game made on another
// thread, and a registration in which two panels would play the same part.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "../harness.hpp"
#include "core/App.hpp"
#include "panels.hpp"

namespace dl {
namespace {

// Past the opening story on the main screen, with the power the garbage picking will spend.
std::unique_ptr<Playthrough> playing(unsigned seed) {
  PlaythroughOptions o;
  o.dataDir = DALANG_TEST_DATA;
  o.seed = seed;
  o.boot = false;
  auto g = std::make_unique<Playthrough>(o);
  g->setPref("first_game", 1);
  g->setPref("power_num", 80);
  g->boot();
  return g;
}

// The first garbage place: its list item, pressed as a player does, spends power.
void pickGarbage(Playthrough& g) {
  g.press("btn_main1");
  g.press("ui_live/btn_press0");
  g.random.push({10, 3});
  g.press("ui_rubbish/ui_content0/#0");
}

TEST(PanelWorld, TwoGamesOnOneThreadEachPressReachesOnlyItsOwnGame) {
  std::unique_ptr<Playthrough> one = playing(1);
  std::unique_ptr<Playthrough> two = playing(2);  // the game made last
  Playthrough& first = *one;
  Playthrough& second = *two;
  pickGarbage(first);
  EXPECT_LT(first.app().state.power_num, 80) << "the first game's list item spent nothing of its own power";
  EXPECT_EQ(second.app().state.power_num, 80) << "the first game's press reached the second game";
  EXPECT_TRUE(first.shown("ui_rubbish/ui_info0"));
  EXPECT_FALSE(second.shown("ui_rubbish"));
  const std::int32_t firstPower = first.app().state.power_num;
  pickGarbage(second);
  EXPECT_LT(second.app().state.power_num, 80);
  EXPECT_EQ(first.app().state.power_num, firstPower);
}

TEST(PanelWorld, AGameMadeOnAnotherThreadPlaysOnThisOne) {
  std::unique_ptr<Playthrough> game;
  std::thread maker([&game] { game = playing(3); });
  maker.join();
  ASSERT_TRUE(game);
  pickGarbage(*game);
  EXPECT_LT(game->app().state.power_num, 80);
  EXPECT_TRUE(game->shown("ui_rubbish/ui_info0"));
}

// A second panel that says it is the shop the stall opens.
class UI_Shop2 : public Panel, public GoodsShop {
 public:
  UI_Shop2(App& app, Node& node) : Panel(app, node, "UI_Shop2") {}
  void openToBuy() override { node_.setActive(true); }
};

TEST(PanelWorld, TwoPanelsPlayingOnePartStopTheStartNamingBoth) {
  test::DataCopy data;
  data.write("scene/ui_shop2.json",
             R"json({ "name": "ui_shop2", "panel": "UI_Shop2", "size": [720, 1280], "active": false })json");
  nlohmann::json main = nlohmann::json::parse(data.read("scene/main.json"));
  main["children"].push_back({{"include", "ui_shop2.json"}});
  data.write("scene/main.json", main.dump());
  PanelRegistry panels = gamePanels();
  panels.push_back({"ui_shop2", "UI_Shop2", "ui_shop2.json", makePanel<UI_Shop2>, {}});
  PlaythroughOptions o;
  o.dataDir = data.dir();
  o.panels = &panels;
  std::string message;
  try {
    Playthrough g(o);
  } catch (const LayoutError& e) {
    message = e.what();
  }
  EXPECT_NE(message.find("panels ui_shop and ui_shop2 are both a dl::GoodsShop"), std::string::npos)
      << "got \"" << message << "\"";
}

}  // namespace
}  // namespace dl
