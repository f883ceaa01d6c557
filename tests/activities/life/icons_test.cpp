// Every fish, insect, good and mined thing has its own picture: each row of the tables has its
// file, the lists and results show the row's own one, and a missing file falls back.
#include "core/icons.hpp"

#include <filesystem>
#include <map>

#include "harness.hpp"
#include "platform/common_services.hpp"

namespace dl {
namespace {

using test::DataCopy;
using test::GameFixture;

// The rows of a table that are things with a picture: from the first one, as many as the
// save keeps counts of.
struct ThingRows {
  const char* name;
  DataTable& (App::*table)();
  const IconFamily& icons;
  int firstRow;
  std::size_t held;  // counts the save keeps
};

const ThingRows kThings[] = {
    {"fish", &App::fish_data, kFishIcons, 5, GameState{}.fish_num.size()},
    {"insects", &App::catch_data, kBugIcons, 5, GameState{}.catch_num.size()},
    {"goods", &App::shop_data, kGoodIcons, 0, GameState{}.good_buy_num.size()},
    {"mined things", &App::dig_data, kDigIcons, 5, GameState{}.dig_num.size()},
};

struct Icons : GameFixture {
  std::vector<std::string> iconsOf(const std::string& content) {
    std::vector<std::string> out;
    for (const test::ShownItem& item : test::shownItems(*game, content)) {
      out.insert(out.end(), item.icons.begin(), item.icons.end());
      out.push_back("|");
    }
    return out;
  }
};

// A new row without its file, or two rows sharing one drawing, is caught here.
TEST_F(Icons, EveryThingOfEveryTableHasItsOwnDistinctPictureFile) {
  Playthrough& game = bootPlaying();
  std::map<std::string, std::string> drawnBy;  // file contents -> the row that has them
  for (const ThingRows& t : kThings) {
    DataTable& table = (game.app().*t.table)();
    const int rows = std::min(table.rowCount() - t.firstRow, static_cast<int>(t.held));
    ASSERT_GT(rows, 0) << t.name;
    for (int r = t.firstRow; r < t.firstRow + rows; ++r) {
      const std::string name = iconName(t.icons, r);
      const std::string what = std::string(t.name) + " row " + std::to_string(r) + " " + table.cell(0, r);
      std::string svg;
      ASSERT_TRUE(readWholeFile(game.dataDir() + "/sprites/" + name + ".svg", svg)) << what << ": no " << name;
      EXPECT_EQ(game.app().thingIcon(t.icons, r), name) << what;
      const auto [at, fresh] = drawnBy.emplace(svg, what);
      EXPECT_TRUE(fresh) << what << " is drawn with the same picture as " << at->second;
    }
  }
}

// Each place shows the kinds with a weight above 0 there, in table order.
TEST_F(Icons, EachPlaceOfFishingAndInsectsShowsTheKindsThatCanBeCaughtThere) {
  struct Case {
    const char* entry;
    const char* content;
    std::vector<std::string> icons;  // place by place, "|" after each
  };
  const Case cases[] = {
      {"ui_live/btn_press2",
       "ui_fish/ui_content0",
       {"fish_5", "fish_6", "fish_7", "fish_8", "fish_9",  "|",                                             // river
        "fish_5", "fish_6", "fish_7", "fish_8", "fish_9",  "fish_10", "fish_11", "|",                       // reservoir
        "fish_6", "fish_7", "fish_8", "fish_9", "fish_10", "fish_11", "|"}},                                // sea
      {"ui_live/btn_press3", "ui_catch/ui_content0", {"bug_5",  "bug_6", "bug_7", "bug_8",  "bug_9",  "|",  // garden
                                                      "bug_5",  "bug_6", "bug_7", "bug_8",  "bug_9",  "bug_10",
                                                      "bug_11", "|",                                          // orchard
                                                      "bug_7",  "bug_8", "bug_9", "bug_10", "bug_11", "|"}},  // forest
  };
  for (const Case& c : cases) {
    openActivity(c.entry, {{"fish_open0", 1}, {"catch_open1", 1}});
    EXPECT_EQ(iconsOf(c.content), c.icons) << c.entry;
  }
  // A kind no longer found at the river leaves its strip; the others close up.
  openActivity("ui_live/btn_press2", {}, {{"fish_data.csv", 1, 6, 0}, {"fish_data.csv", 1, 12, 44}});
  EXPECT_EQ(test::shownItems(*game, "ui_fish/ui_content0")[0].icons,
            (std::vector<std::string>{"fish_5", "fish_7", "fish_8", "fish_9"}));
  Node& strip = game->node("ui_fish/ui_content0/#0/ui_icons");
  EXPECT_EQ(strip.find("img_icon1").position().x - strip.find("img_icon0").position().x, 60.0f);
}

TEST_F(Icons, TheResultOfACatchOrADigShowsWhatWasFound) {
  struct Case {
    const char* entry;
    std::vector<int> draws;
    const char* button;  // what starts the attempt
    const char* icon;    // the result dialog's picture
    const char* sprite;
  };
  const Case cases[] = {
      {"ui_live/btn_press2", {0, 3}, "ui_fish/ui_content0/#0", "ui_fish/ui_info0/img_frame/img_icon", "fish_5"},
      {"ui_live/btn_press2", {40, 3}, "ui_fish/ui_content0/#0", "ui_fish/ui_info0/img_frame/img_icon", "fish_6"},
      {"ui_live/btn_press3", {78, 5}, "ui_catch/ui_content0/#0", "ui_catch/ui_info0/img_frame/img_icon", "bug_9"},
      {"ui_live/btn_press8", {50, 2, 99}, "ui_dig/btn_info21", "ui_dig/ui_info1/img_frame/img_icon", "dig_6"},
      {"ui_live/btn_press8", {70, 1, 99}, "ui_dig/btn_info21", "ui_dig/ui_info1/img_frame/img_icon", "dig_7"},
  };
  for (const Case& c : cases) {
    Playthrough& g =
        openActivity(c.entry, {{"power_num", 100}, {"fish_open0", 1}, {"catch_open0", 1}, {"dig_permit", 1}});
    g.random.push(c.draws);
    g.press(c.button);
    ASSERT_TRUE(g.shown(c.icon)) << c.sprite;
    EXPECT_EQ(g.node(c.icon).sprite(), c.sprite);
  }
}

TEST_F(Icons, TheShopAndTheSecondHandMarketShowEachThingsPicture) {
  Playthrough& g =
      bootPlaying({{"total_money", 5000}, {"good_buy_num3", 9}, {"fish_num6", 2}, {"catch_num0", 4}, {"dig_num2", 1}});
  openFromMenu("ui_computer/btn_press1");
  EXPECT_EQ(iconsOf("ui_shop/ui_content"),
            (std::vector<std::string>{"good_0", "|", "good_1", "|", "good_2", "|", "good_4", "|", "good_5", "|",
                                      "good_6", "|", "good_7", "|"}));
  g.press("ui_shop/ui_content/#6");
  g.press("ui_shop/ui_info0/btn_info1");
  EXPECT_EQ(g.text("ui_shop/ui_info1/img_frame/txt_name"), "遥控玩具车");
  EXPECT_EQ(g.node("ui_shop/ui_info1/img_frame/img_icon").sprite(), "good_7");
  g.press("ui_shop/ui_info1/btn_info10");
  g.press("ui_shop/bn_close");
  g.press("ui_computer/btn_press2");
  EXPECT_EQ(iconsOf("ui_shop/ui_content"),
            (std::vector<std::string>{"good_3", "|", "good_7", "|", "fish_11", "|", "bug_5", "|", "dig_7", "|"}));
}

// A data author's missing file: the shared picture stands in, and the log names the file once.
TEST_F(Icons, AMissingPictureIsDrawnAsTheKindsSharedOneAndLoggedOnce) {
  data = std::make_unique<DataCopy>();
  data->remove("sprites/fish_6.svg");
  PlaythroughOptions o;
  o.dataDir = data->dir();
  Playthrough& g = startWith({{"first_game", 1}, {"power_num", 100}, {"fish_open0", 1}, {"fish_num1", 2}}, o);
  openFromMenu("ui_live/btn_press2");
  EXPECT_EQ(test::shownItems(g, "ui_fish/ui_content0")[0].icons,
            (std::vector<std::string>{"fish_5", "icon_fish", "fish_7", "fish_8", "fish_9"}));
  ASSERT_EQ(g.log.errors.size(), 1u);
  EXPECT_EQ(g.log.errors[0], "data error: sprites/fish_6.svg is missing; icon_fish is drawn in its place");
  g.random.push({40, 3});  // 草鱼
  g.press("ui_fish/ui_content0/#0");
  EXPECT_EQ(g.node("ui_fish/ui_info0/img_frame/img_icon").sprite(), "icon_fish");
  EXPECT_EQ(g.text("ui_fish/ui_info0/img_frame/txt_info"), "草鱼 x3");
  g.press("ui_fish/ui_info0/btn_info0");
  g.press("ui_fish/bn_close");
  g.press("ui_live/btn_press10");
  openFromMenu("ui_computer/btn_press2");
  EXPECT_EQ(test::shownItems(g, "ui_shop/ui_content")[0].icons, std::vector<std::string>{"icon_fish"});
  EXPECT_EQ(g.log.errors.size(), 1u);
  expectedErrors = 1;
}

}  // namespace
}  // namespace dl
