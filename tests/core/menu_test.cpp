// The two menus, the list items' dispatch, the shared list rebuild and the shuffle.
#include "core/BtnWork.hpp"
#include "core/ListView.hpp"
#include "core/UI_Menu.hpp"
#include "harness.hpp"
#include "panels.hpp"

namespace dl {
namespace {

using test::GameFixture;

struct Menus : GameFixture {
  Playthrough& boot() { return startWith({{"first_game", 1}}); }
};

TEST_F(Menus, ClosingEitherMenuRefreshesTheTaskBanner) {
  Playthrough& game = boot();
  for (const char* menu : {"btn_main1", "btn_main2"}) {
    game.press(menu);
    const std::string panel = std::string(menu) == "btn_main1" ? "ui_live" : "ui_computer";
    EXPECT_TRUE(game.shown(panel));
    game.app().widget("img_task").setActive(false);  // stale, as after an activity
    game.press(panel + "/btn_press10");
    EXPECT_FALSE(game.shown(panel));
    EXPECT_TRUE(game.shown("img_task"));
  }
}

TEST_F(Menus, TheComputerMenuHidesAStockPanelLeftOpenAndEntryZeroKeepsTheKind) {
  Playthrough& game = boot();
  game.app().widget("ui_work").setActive(true);  // left open, as no press can leave it
  game.app().state.game_work_type = WORK_FISH;
  game.app().widget("ui_computer").setActive(true);
  game.app().panel<UI_Computer>().init();
  EXPECT_FALSE(game.app().widget("ui_work").active());
  game.app().panel<UI_Computer>().btnPress(0);
  EXPECT_EQ(game.app().state.game_work_type, WORK_FISH);
}

// A place no registered panel declares has no entry: nothing stands there to press.
TEST_F(Menus, APlaceNoPanelDeclaresHasNoEntry) {
  PanelRegistry panels = gamePanels();
  for (PanelSpec& spec : panels) {
    if (std::string(spec.widget) == "ui_dig") spec.menu.clear();
  }
  PlaythroughOptions o;
  o.panels = &panels;
  Playthrough& game = startWith({{"first_game", 1}}, o);
  game.press("btn_main1");
  EXPECT_FALSE(game.node("ui_live/img_frame").tryFind("btn_press8"));
  EXPECT_THROW(game.press("ui_live/btn_press8"), ScenarioError);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(game.node("ui_live/btn_press" + std::to_string(i)).interactable()) << i;
  // The places without an entry and the indices above the close do nothing beyond the click.
  game.sound.take();
  for (int i : {8, 9, 11, -1}) game.app().panel<UI_Live>().btnPress(i);
  EXPECT_EQ(game.sound.take().size(), 4u);
  EXPECT_TRUE(game.shown("ui_live"));
  EXPECT_FALSE(game.shown("ui_dig"));
}

// Every declared entry stands at its place, in rows of three inside the menu's frame, no two
// overlapping; its press sets the declared kind (or leaves the one there) and opens its panel.
TEST_F(Menus, EveryDeclaredEntryStandsAtItsPlaceAndOpensItsPanel) {
  struct Box {
    float x0, y0, x1, y1;
  };
  auto box = [](const Node& n) {
    const Vec2 o = n.canvasOrigin();
    const Vec2 s = n.effectiveSize();
    return Box{o.x, o.y, o.x + s.x, o.y + s.y};
  };
  int entries = 0;
  for (const PanelSpec& spec : gamePanels()) {
    for (const MenuItem& item : spec.menu) {
      const std::string menu = item.menu == Menu::life ? "ui_live" : "ui_computer";
      const std::string path = menu + "/img_frame/btn_press" + std::to_string(item.place);
      SCOPED_TRACE(path);
      Playthrough& g = bootPlaying({{"dig_permit", 1}, {"fans_num", 100000}});
      g.press(menu == "ui_live" ? "btn_main1" : "btn_main2");
      Node& entry = g.node(path);
      EXPECT_EQ(entry.find("txt").text(), item.label);
      EXPECT_EQ(entry.sprite(), item.icon);
      const Box e = box(entry), frame = box(g.node(menu + "/img_frame"));
      EXPECT_TRUE(e.x0 >= frame.x0 && e.x1 <= frame.x1 && e.y0 >= frame.y0 && e.y1 <= frame.y1);
      for (auto& other : g.node(menu + "/img_frame").children()) {
        if (other.get() == &entry || !other->isButton()) continue;
        const Box b = box(*other);
        EXPECT_FALSE(e.x0 < b.x1 && b.x0 < e.x1 && e.y0 < b.y1 && b.y0 < e.y1) << "overlaps " << other->name();
      }
      const std::int32_t before = WORK_CATCH + 100;  // no kind: shows whether the entry set one
      g.app().state.game_work_type = before;
      g.press(path);
      EXPECT_TRUE(g.shown(spec.widget));
      EXPECT_EQ(g.app().state.game_work_type, item.kind >= 0 ? item.kind : before);
      ++entries;
    }
  }
  EXPECT_EQ(entries, 18);  // nine in each menu
}

TEST_F(Menus, AListItemOfAKindWithNoPanelDoesNothingButClick) {
  Playthrough& game = boot();
  BtnWork work(game.app());
  work.init(WORK_OFFER, 3);
  game.sound.take();
  work.btnPress();
  EXPECT_EQ(game.sound.take(), std::vector<std::string>{"as_btn"});
  work.init(15, 0);  // no activity has kind 15
  work.btnPress();
  EXPECT_EQ(game.sound.take(), std::vector<std::string>{"as_btn"});
}

// The title a player reads on the panel an entry opened: the frame's, or for a panel that
// shows only a dialog (mining), the open dialog's.
std::string shownTitle(Playthrough& g, const std::string& panel) {
  Node& p = g.node(panel);
  if (Node* frame = p.tryFind("img_frame"); frame && frame->activeInHierarchy()) return frame->find("txt_name").text();
  for (auto& c : p.children()) {
    if (!c->activeInHierarchy()) continue;
    if (Node* title = c->findDeep("txt_title"); title && title->activeInHierarchy()) return title->text();
  }
  return "";
}

// Each menu entry reads as the title of the panel it opens.
TEST_F(Menus, EveryEntryReadsAsTheTitleOfItsPanel) {
  struct Entry {
    const char* path;
    const char* panel;
  };
  const Entry entries[] = {
      {"ui_live/btn_press0", "ui_rubbish"},      {"ui_live/btn_press1", "ui_baitan"},
      {"ui_live/btn_press2", "ui_fish"},         {"ui_live/btn_press3", "ui_catch"},
      {"ui_live/btn_press4", "ui_job"},          {"ui_live/btn_press5", "ui_job"},
      {"ui_live/btn_press6", "ui_car"},          {"ui_live/btn_press7", "ui_truck"},
      {"ui_live/btn_press8", "ui_dig"},          {"ui_computer/btn_press0", "ui_work"},
      {"ui_computer/btn_press1", "ui_shop"},     {"ui_computer/btn_press2", "ui_shop"},
      {"ui_computer/btn_press3", "ui_offer"},    {"ui_computer/btn_press4", "ui_video"},
      {"ui_computer/btn_press5", "ui_video"},    {"ui_computer/btn_press6", "ui_bank"},
      {"ui_computer/btn_press7", "ui_cai_piao"}, {"ui_computer/btn_press8", "ui_cai_piao"},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.path);
    Playthrough& g = bootPlaying({{"dig_permit", 1}, {"fans_num", 100000}});
    const std::string label = g.text(std::string(e.path) + "/txt");
    openFromMenu(e.path);
    ASSERT_TRUE(g.shown(e.panel));
    EXPECT_FALSE(label.empty());
    EXPECT_EQ(label, shownTitle(g, e.panel));
  }
}

TEST_F(Menus, RandomSortListIsAShuffleByInsertion) {
  Playthrough& game = boot();
  App& app = game.app();
  EXPECT_TRUE(app.RandomSortList(std::vector<int>{}).empty());
  game.random.push({0});
  EXPECT_EQ(app.RandomSortList(std::vector<int>{7}), std::vector<int>{7});
  // 0 at 0; 1 at 0 -> [1,0]; 2 at 1 -> [1,2,0]; 3 at 3 -> [1,2,0,3]; 4 at 0 -> [4,1,2,0,3]
  game.random.push({0, 0, 1, 3, 0});
  EXPECT_EQ(app.RandomSortList(std::vector<int>{0, 1, 2, 3, 4}), (std::vector<int>{4, 1, 2, 0, 3}));
  EXPECT_TRUE(game.random.problems.empty());
  std::vector<int> counts(5, 0);
  for (int i = 0; i < 500; ++i)
    counts[static_cast<std::size_t>(app.RandomSortList(std::vector<int>{0, 1, 2, 3, 4})[0])]++;
  for (int c : counts) EXPECT_GT(c, 50);  // every element leads now and then
}

// A panel-less list on a throwaway layout: the rebuild's steps and its thousand-fold repeat.
TEST_F(Menus, RebuildingAListLeavesOneSetOfItems) {
  Playthrough& game = boot();
  Node& root = game.app().root();
  Node* demo = root.addChild(test::bareListPanel("ui_demo"));
  ListView list(game.app(), *demo, "ui_step0", "ui_content0");
  std::vector<ListItem> items = {{WORK_FISH, 0, "河边", "（体力-10）", true},
                                 {WORK_FISH, 1, "水库", "需要鱼竿", false}};
  for (int i = 0; i < 1000; ++i) {
    list.rebuild(0, "钓鱼", kLargeItems, items);
    game.frames(1);
  }
  ASSERT_EQ(list.content.children().size(), 2u);
  EXPECT_EQ(list.txt_name.text(), "钓鱼");
  EXPECT_FALSE(list.bn_back.active());
  EXPECT_EQ(list.content.size().y, 500);
  Node& second = *list.content.children()[1];
  EXPECT_EQ(second.position().y, -240);
  EXPECT_EQ(second.find("txt1").textColor(), (Color{0, 0, 0, 255}));
  EXPECT_EQ(list.content.children()[0]->find("txt1").textColor(), (Color{255, 0, 0, 255}));
  EXPECT_EQ(second.componentAs<BtnWork>()->btn_index, 1);
  list.rebuild(1, "钓鱼", kLargeItems, items);  // a sub-view is open: the list stays empty
  EXPECT_TRUE(list.content.children().empty());
}

}  // namespace
}  // namespace dl
