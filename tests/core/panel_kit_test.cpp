// The panel kit: a whole example panel, the checks of a registration, exact children, the guards.
#include <functional>
#include <nlohmann/json.hpp>

#include "core/ActivityPanel.hpp"
#include "core/App.hpp"
#include "core/ListView.hpp"
#include "core/UI_Menu.hpp"
#include "harness.hpp"
#include "panels.hpp"

namespace dl {
namespace {

using test::GameFixture;

// --- A minimal activity panel, the whole pattern in one screen ------------------------------
// 1. A class on ActivityPanel: the list, ui_step, the header and btnInfo come with it.
class UI_Example : public ActivityPanel {
 public:
  static constexpr std::int32_t kKind = 99;  // the list items' kind, routed in the registration

  UI_Example(App& app, Node& node) : ActivityPanel(app, node, "UI_Example"), ui_info0(node.find("ui_info0")) {
    bindings_.add("btnExample", [this](int i) { btnExample(i); });
    // 2. The dialog codes: btnInfo(0) hides ui_info0; init hides every dialog named here.
    infoCodes({{0, "ui_info0", nullptr}});
  }
  // 3. The rebuild: title and items; the base puts them in the layout's list.
  void refrushUI() override {
    list_.rebuild(ui_step, "柠檬水", kLargeItems,
                  {{kKind, 0, "卖一杯", "（体力-5）", true}, {kKind, 1, "买杯子", "（300元）", false}});
  }
  // 4. The handlers, guarded: a shortage opens the game's own prompt and changes nothing.
  void btnExample(int index) {
    if (index == 0 && tryUsePower(5)) confirm("卖给路人吗?", [this] { sell(); });
    if (index == 1 && trySpend(300)) app().makeTS("你买了杯子", 0);
  }

 private:
  void sell() {
    app().dealMoney(100);
    ui_info0.setActive(true);
  }
  Node& ui_info0;
};

// 5. Its layout (normally data/scene/ui_example.json, included by main.json).
const char* const kExampleLayout =
    R"json({ "name": "ui_example", "panel": "UI_Example", "size": [720, 1280], "active": false,
  "children": [
    { "name": "img_frame", "size": [680, 920], "children": [
      { "name": "txt_name", "size": [400, 70], "text": "" },
      { "name": "bn_back", "click": "btnTop(1)", "active": false, "size": [124, 56] },
      { "name": "bn_close", "click": "btnTop(0)", "size": [80, 80], "anchor": [1, 1], "pivot": [1, 1] },
      { "name": "ui_step0", "size": [640, 720], "clip": true, "children": [
        { "name": "ui_content0", "stretch": "x", "anchor": [0.5, 1], "pivot": [0.5, 1], "scroll": true } ] } ] },
    { "name": "ui_info0", "active": false, "size": [720, 1280], "children": [
      { "name": "btn_info0", "click": "btnInfo(0)", "size": [220, 80] } ] } ] })json";

// 6. Its registration: class, layout, the kinds its list items carry, and its entry in the life
// menu (the tenth place, below the nine there; the entry's button is made from this).
const MenuItem kExampleEntry = {Menu::life, 9, "柠檬水", "menu_baitan", UI_Example::kKind};

PanelRegistry withExample(std::vector<ListRoute> routes = {{UI_Example::kKind, "btnExample"}},
                          std::vector<MenuItem> menu = {kExampleEntry}) {
  PanelRegistry panels = gamePanels();
  panels.push_back(
      {"ui_example", "UI_Example", "ui_example.json", makePanel<UI_Example>, std::move(routes), std::move(menu)});
  return panels;
}

// The example's layout in a data copy, above the other panels and below the popups.
void addExampleLayout(test::DataCopy& data, const std::string& layout = kExampleLayout) {
  data.write("scene/ui_example.json", layout);
  nlohmann::json main = nlohmann::json::parse(data.read("scene/main.json"));
  auto& kids = main["children"];
  for (auto it = kids.begin(); it != kids.end(); ++it) {
    if (it->value("include", "") == "ui_confirm.json") {
      kids.insert(it, nlohmann::json{{"include", "ui_example.json"}});
      break;
    }
  }
  data.write("scene/main.json", main.dump());
}

struct Kit : GameFixture {
  test::DataCopy copy;
  PanelRegistry panels;
  Playthrough& boot(const test::Prefs& prefs, PanelRegistry registry = withExample()) {
    panels = std::move(registry);
    PlaythroughOptions o;
    o.dataDir = copy.dir();
    o.panels = &panels;
    test::Prefs all = {{"first_game", 1}};
    all.insert(all.end(), prefs.begin(), prefs.end());
    return startWith(all, o);
  }
  // Opened as a player opens it: the life menu, then the example's entry.
  Playthrough& open(const test::Prefs& prefs) {
    addExampleLayout(copy);
    Playthrough& g = boot(prefs);
    g.press("btn_main1");
    g.press("ui_live/btn_press9");
    return g;
  }
};

TEST_F(Kit, TheExamplePanelListsGuardsConfirmsAndCloses) {
  Playthrough& g = open({{"total_money", 300}, {"power_num", 5}});
  auto items = test::shownItems(g, "ui_example/ui_content0");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(g.text("ui_example/txt_name"), "柠檬水");
  EXPECT_EQ(items[0].txt1, "（体力-5）");
  // Power equal to the cost is enough; the question comes first and "no" pays nothing.
  g.press("ui_example/ui_content0/#0");
  EXPECT_EQ(g.app().state.power_num, 0);
  EXPECT_TRUE(g.shown("ui_confirm"));
  EXPECT_EQ(g.text("ui_confirm/txt_info"), "卖给路人吗?");
  g.press("ui_confirm/btn_no");
  EXPECT_FALSE(g.shown("ui_confirm"));
  EXPECT_EQ(g.app().state.total_money, 300);
  // Out of power: the power prompt, no question.
  g.press("ui_example/ui_content0/#0");
  EXPECT_TRUE(g.shown("ui_ts_power"));
  EXPECT_FALSE(g.shown("ui_confirm"));
  g.random.push({99});  // closing it draws the chance of the power offer: none
  g.press("ui_ts_power/btn_power_no0");
  // Money equal to the price is enough; then the next purchase meets the money prompt.
  g.press("ui_example/ui_content0/#1");
  EXPECT_EQ(g.app().state.total_money, 0);
  EXPECT_EQ(g.pref("total_money"), 0);
  g.press("ui_ts_info/btn_ts0");
  g.press("ui_example/ui_content0/#1");
  EXPECT_TRUE(g.shown("ui_ts_money"));
  EXPECT_EQ(g.app().state.total_money, 0);
}

TEST_F(Kit, YesRunsTheAnswerOnceAndReopeningHidesTheDeclaredDialogs) {
  Playthrough& g = open({{"total_money", 0}, {"power_num", 50}});
  g.press("ui_example/ui_content0/#0");
  g.press("ui_confirm/btn_yes");
  EXPECT_EQ(g.app().state.total_money, 100);
  EXPECT_TRUE(g.shown("ui_example/ui_info0"));
  EXPECT_FALSE(g.shown("ui_confirm"));
  g.press("ui_example/bn_close");
  EXPECT_FALSE(g.shown("ui_example"));
  g.press("ui_live/btn_press9");  // the menu stayed open beneath
  EXPECT_FALSE(g.shown("ui_example/ui_info0"));
  EXPECT_EQ(test::shownItems(g, "ui_example/ui_content0").size(), 2u);
}

// The one declaration is the whole menu entry: its button at the tenth place, in the grid below
// the other nine, saying its label over its picture; a press sets the kind and opens the panel.
TEST_F(Kit, TheExampleEntryIsMadeFromItsDeclarationAlone) {
  Playthrough& g = open({{"power_num", 50}});
  EXPECT_TRUE(g.shown("ui_example"));
  EXPECT_EQ(g.app().state.game_work_type, UI_Example::kKind);
  EXPECT_EQ(test::shownItems(g, "ui_example/ui_content0").size(), 2u);
  Node& entry = g.node("ui_live/img_frame/btn_press9");
  EXPECT_EQ(entry.find("txt").text(), "柠檬水");
  EXPECT_EQ(entry.sprite(), "menu_baitan");
  const Node& above = g.node("ui_live/img_frame/btn_press6");  // the first of the row above
  EXPECT_EQ(entry.position().x, above.position().x);
  EXPECT_LT(entry.position().y + entry.size().y / 2, above.position().y - above.size().y / 2);
  // The entry's press goes through the menu's own handler, as the shipped entries' do.
  g.press("ui_example/bn_close");
  g.app().state.game_work_type = WORK_FISH;
  g.app().panel<UI_Live>().btnPress(9);
  EXPECT_TRUE(g.shown("ui_example"));
  EXPECT_EQ(g.app().state.game_work_type, UI_Example::kKind);
}

// A panel class that draws the example's layout but opens from no menu.
class UI_Plain : public Panel {
 public:
  UI_Plain(App& app, Node& node) : Panel(app, node, "UI_Example") {}
};

// A registration that does not fit stops the start with a message naming what is wrong.
PanelRegistry plainInMenu() {
  PanelRegistry panels = gamePanels();
  panels.push_back({"ui_example", "UI_Example", "ui_example.json", makePanel<UI_Plain>, {}, {kExampleEntry}});
  return panels;
}

TEST_F(Kit, ARegistrationThatDoesNotFitStopsTheStartNamingIt) {
  struct Case {
    const char* what;
    PanelRegistry panels;
    std::string layout;
    const char* message;
  };
  std::string otherClass = kExampleLayout;
  otherClass.replace(otherClass.find("\"UI_Example\""), 12, "\"UI_Other\"");
  const Case cases[] = {
      {"a route to a missing handler", withExample({{UI_Example::kKind, "btnLemon"}}), kExampleLayout,
       "panel UI_Example: list items of kind 99 are routed to \"btnLemon\", which it does not offer"},
      {"a layout class nothing registers", gamePanels(), kExampleLayout, "ui_example: no panel class \"UI_Example\""},
      {"a layout naming another class", withExample(), otherClass,
       "ui_example is registered as panel UI_Example from ui_example.json but names the class \"UI_Other\""},
      {"a menu place another panel has", withExample({}, {{Menu::life, 2, "柠檬水", "menu_baitan"}}), kExampleLayout,
       "panel UI_Example: its entry \"柠檬水\" in the life menu takes place 2, which ui_fish has already"},
      {"a menu place past the last", withExample({}, {{Menu::computer, 10, "柠檬水", "menu_baitan"}}), kExampleLayout,
       "panel UI_Example: its entry \"柠檬水\" in the computer menu is at place 10; a menu has places 0 to 9"},
      {"a menu place before the first", withExample({}, {{Menu::computer, -1, "柠檬水", "menu_baitan"}}),
       kExampleLayout, "in the computer menu is at place -1"},
      {"a menu entry to a panel that opens from no menu", plainInMenu(), kExampleLayout,
       "panel UI_Example has an entry \"柠檬水\" in a menu but cannot be opened from one"},
  };
  for (const Case& c : cases) {
    test::DataCopy data;
    addExampleLayout(data, c.layout);
    PlaythroughOptions o;
    o.dataDir = data.dir();
    o.panels = &c.panels;
    try {
      Playthrough g(o);
      ADD_FAILURE() << c.what << ": started";
    } catch (const LayoutError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

// The shop's layout written out flat, with its dialogs before its frame.
nlohmann::json shopWithDialogsFirst(test::DataCopy& data) {
  using nlohmann::json;
  json shop = json::parse(data.read("scene/ui_shop.json"));
  json flat = json::parse(data.read("scene/" + shop["include"].get<std::string>()));
  // Every path is found before any rename, as the loader does.
  std::vector<std::pair<json*, json>> edits;
  for (auto& [path, keys] : shop["set"].items()) {
    json* at = &flat;
    for (std::size_t from = 0; from <= path.size();) {
      const std::size_t to = std::min(path.find('/', from), path.size());
      json* next = nullptr;
      for (json& c : (*at)["children"]) {
        if (c["name"] == path.substr(from, to - from)) next = &c;
      }
      if (!next) throw std::logic_error("no " + path);
      at = next;
      from = to + 1;
    }
    edits.emplace_back(at, keys);
  }
  // Children given in a change are added after the template's own, as the loader does; the
  // deepest changes go first, so adding to a list never moves a node still to be changed.
  for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
    auto& [at, keys] = *it;
    for (auto& [k, v] : keys.items()) {
      if (k == "children") {
        for (const json& c : v) (*at)["children"].push_back(c);
      } else {
        (*at)[k] = v;
      }
    }
  }
  flat["name"] = "ui_shop";
  flat["panel"] = "UI_Shop";
  json children = shop["children"];
  for (json& c : flat["children"]) children.push_back(c);  // the frame after the dialogs
  flat["children"] = children;
  return flat;
}

TEST_F(Kit, ThePanelsFindTheirChildrenWhereverTheDialogsStand) {
  nlohmann::json shop = shopWithDialogsFirst(copy);
  ASSERT_EQ(shop["children"].back()["name"], "img_frame");
  copy.write("scene/ui_shop.json", shop.dump());
  Playthrough& g = boot({}, gamePanels());
  openFromMenu("ui_computer/btn_press1");
  Node& shopNode = g.app().widget("ui_shop");
  ASSERT_EQ(shopNode.children().back()->name(), "img_frame");
  EXPECT_EQ(shopNode.find("img_frame/txt_name").text(), "购物");
  EXPECT_FALSE(shopNode.children().front()->activeInHierarchy());  // the dialogs stay hidden
  std::size_t onSale = 0;
  for (int r = 0; r < g.app().shop_data().rowCount(); ++r) onSale += g.app().shop_data().cellInt(3, r) == 1;
  EXPECT_EQ(shopNode.named("ui_content").children().size(), onSale);
}

// The lists' content areas below a node, with the layer each stands in (the child of the
// panel's frame that holds it).
void listLayers(Node& n, std::vector<std::pair<Node*, Node*>>& out) {
  if (n.name().starts_with("ui_content") && n.scrolls()) {
    Node* layer = &n;
    while (layer->parent() && layer->parent()->name() != "img_frame") layer = layer->parent();
    out.push_back({&n, layer});
  }
  for (auto& c : n.children()) listLayers(*c, out);
}

// Every list of every panel has the shared list's empty line, with words of its own; only
// the job applications, which never list anything, keep theirs silent.
TEST_F(Kit, EveryListHasALineForWhenItIsEmpty) {
  Playthrough& g = boot({}, gamePanels());
  std::vector<std::pair<Node*, Node*>> lists;
  listLayers(g.app().root(), lists);
  ASSERT_EQ(lists.size(), 15u);  // fourteen list panels, the stall with two
  for (auto [content, layer] : lists) {
    SCOPED_TRACE(content->path());
    Node* line = layer->tryFind("txt_empty");
    ASSERT_TRUE(line) << "no empty line in " << layer->path();
    EXPECT_FALSE(line->active()) << "shown before the list is built";
    const bool silent = content->path().starts_with("ui_offer/");
    EXPECT_EQ(line->text().empty(), silent) << line->text();
  }
}

TEST(Children, ANameFoundTwiceBelowANodeIsALayoutErrorNamingBothPaths) {
  Node scene("scene");
  Node& root = *scene.addChild(std::make_unique<Node>("ui_demo"));
  Node* a = root.addChild(std::make_unique<Node>("ui_info0"));
  Node* b = root.addChild(std::make_unique<Node>("ui_info1"));
  a->addChild(std::make_unique<Node>("txt_name"));
  b->addChild(std::make_unique<Node>("txt_name"));
  try {
    root.named("txt_name");
    FAIL() << "an ambiguous name was taken";
  } catch (const LayoutError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("ui_demo/ui_info0/txt_name"), std::string::npos) << m;
    EXPECT_NE(m.find("ui_demo/ui_info1/txt_name"), std::string::npos) << m;
  }
  EXPECT_EQ(&a->named("txt_name"), a->children()[0].get());  // unique below its own dialog
}

}  // namespace
}  // namespace dl

namespace dl {
namespace {

struct Box {
  float x0, y0, x1, y1;
};
Box boxOf(const Node& n) {
  const Vec2 o = n.canvasOrigin();
  const Vec2 s = n.effectiveSize();
  return {o.x, o.y, o.x + s.x, o.y + s.y};
}
bool overlap(Box a, Box b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

void forEachNode(Node& n, const std::function<void(Node&)>& f) {
  f(n);
  for (auto& c : n.children()) forEachNode(*c, f);
}

// A habitual tap where OK stands must never start a video: in every dialog of every shipped
// layout, the video button and the OK button of the same dialog lie apart.
TEST_F(Kit, NoVideoButtonStandsWhereTheOkButtonOfItsDialogStands) {
  Playthrough& g = bootPlaying();
  int dialogs = 0;
  forEachNode(g.app().root(), [&](Node& n) {
    Node* ok = n.tryFind("btn_ok");
    Node* video = n.tryFind("btn_video");
    if (!ok || !video) return;
    ++dialogs;
    EXPECT_FALSE(overlap(boxOf(*ok), boxOf(*video))) << video->path() << " stands on " << ok->path();
  });
  EXPECT_GE(dialogs, 3);  // the money prompt, the job's result and the stock result at least
}

// Two buttons side by side in a dialog are a yes/no question: the quieter cancel on the left,
// the orange confirm on the right, at one height, with the look of the shared question's pair.
TEST_F(Kit, EveryYesNoPairLooksLikeTheSharedQuestion) {
  Playthrough& g = bootPlaying();
  const Node& no = g.node("ui_confirm/img_frame/btn_no");
  const Node& yes = g.node("ui_confirm/img_frame/btn_yes");
  auto label = [](const Node& b) -> const Node& { return *b.children().front(); };
  auto sameLook = [&](const Node& b, const Node& like) {
    EXPECT_EQ(b.sprite(), like.sprite()) << b.path();
    EXPECT_EQ(b.size().x, like.size().x) << b.path();
    EXPECT_EQ(b.size().y, like.size().y) << b.path();
    EXPECT_EQ(label(b).fontSize(), label(like).fontSize()) << b.path();
    EXPECT_EQ(label(b).textColor(), label(like).textColor()) << b.path();
    EXPECT_EQ(label(b).size().x, label(like).size().x) << b.path();
  };
  EXPECT_NE(no.sprite(), yes.sprite()) << "cancel and confirm look alike";
  std::vector<std::string> pairs;
  forEachNode(g.app().root(), [&](Node& n) {
    if (n.sprite() != "dialog") return;  // a dialog's card
    std::vector<const Node*> row;
    for (auto& c : n.children()) {
      if (c->isButton() && c->tag() != "btn_work" && c->children().size() == 1 && c->children().front()->hasText() &&
          c->size().x >= 200) {
        row.push_back(c.get());
      }
    }
    for (const Node* left : row) {
      for (const Node* right : row) {
        if (left->position().y != right->position().y || left->position().x >= 0 || right->position().x <= 0) continue;
        pairs.push_back(left->path() + " | " + right->name());
        sameLook(*left, no);
        sameLook(*right, yes);
        EXPECT_FLOAT_EQ(left->position().x, -right->position().x) << left->path();
        EXPECT_FLOAT_EQ(left->position().y, no.position().y) << left->path();
      }
    }
  });
  EXPECT_EQ(pairs.size(), 22u) << ::testing::PrintToString(pairs);  // twins count twice
}

}  // namespace
}  // namespace dl
