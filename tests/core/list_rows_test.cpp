// A list shown again keeps its rows: whatever the last list or a panel did to them, the new
// list reads exactly as one shown on fresh rows.
#include <sstream>

#include "activities/computer/UI_Shop.hpp"
#include "core/BtnWork.hpp"
#include "core/ListView.hpp"
#include "harness.hpp"

namespace dl {
namespace {

using test::GameFixture;

// Everything a node shows or does, its children after it: two trees that read the same here
// are the same to the player, the press rule and the handlers.
void describe(const Node& n, std::ostream& out, int depth = 0) {
  auto v = [&](Vec2 p) { out << p.x << "," << p.y << " "; };
  // The casts print the channels as numbers; a channel of a character type would otherwise come
  // out as a raw character.
  auto c = [&](Color k) { out << int(k.r) << "." << int(k.g) << "." << int(k.b) << "." << int(k.a) << " "; };
  // Two spaces for each level, so a node that moved to another parent reads differently even if
  // nothing else about it changed.
  out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << n.name() << " [" << n.tag() << "] " << n.active()
      << " ";
  v(n.position());
  v(n.size());
  v(n.anchor());
  v(n.pivot());
  out << n.stretchX() << n.clip() << n.scrolls() << " " << n.scrollOffset() << " sprite=" << n.sprite()
      << " fill=" << n.hasFill() << " ";
  c(n.fillColor());
  out << n.fillAmount() << " " << n.filled() << " text=" << n.hasText() << "'" << n.text() << "' ";
  c(n.textColor());
  out << n.fontSize() << " " << static_cast<int>(n.align()) << " points=";
  for (Vec2 p : n.points()) v(p);
  out << n.lineWidth() << " ";
  c(n.lineColor());
  out << "button=" << n.isButton() << n.interactable() << " '" << n.binding() << "' " << n.hasHandler() << " "
      << n.panelClass() << " " << n.origin();
  // Written just for nodes that carry the component, so a row that lost or gained its BtnWork
  // differs from a fresh one, as does a row with a stale type or index.
  if (const BtnWork* w = n.componentAs<BtnWork>()) out << " work=" << w->btn_type << "/" << w->btn_index;
  out << "\n";
  // Children follow in their stored order, so two swapped rows make the texts differ.
  for (auto& child : n.children()) describe(*child, out, depth + 1);
}

// Starts at n itself: comparing two content nodes also compares their own size, position and
// scroll offset, besides the rows.
std::string describe(const Node& n) {
  std::ostringstream out;
  describe(n, out);
  return out.str();
}

// What panels do to their rows after a rebuild, and worse.
enum class Mark { None, Grey, Centre, Scramble, ExtraChild, Rename };

// Every part's look changed; the row keeps its tag, which is what makes it a row.
void scramble(Node& n, bool row = true) {
  // The first call leaves row at true and so spares the row's tag; the recursion passes false, and
  // the parts below get the odd one.
  if (!row) n.setTag("odd");
  // Flags are flipped and positions and sizes shifted, so these differ from whatever the row had
  // before; a fixed value could happen to equal the old one.
  n.setActive(!n.active());
  n.setPosition({n.position().x + 7, n.position().y - 3});
  n.setSize(n.size().x + 11, n.size().y + 5);
  n.setAnchor({0.25f, 0.75f});
  n.setPivot({0.75f, 0.25f});
  n.setStretchX(!n.stretchX());
  n.setClip(!n.clip());
  n.setScrolls(!n.scrolls());
  n.setScrollOffset(42);
  n.setSprite("odd_sprite");
  // Guarded like the text below: a part without a fill or a text is not given one here.
  if (n.hasFill()) n.setFillColor({1, 2, 3, 4});
  n.setFillAmount(0.5f);
  n.setFilled(!n.filled());
  if (n.hasText()) n.setText("odd text");
  n.setTextColor({9, 8, 7, 6});
  n.setFontSize(n.fontSize() + 3);
  n.setAlign(Align::Right);
  n.setPoints({{1, 2}, {3, 4}});
  n.setLineWidth(2);
  n.setLineColor({5, 5, 5, 5});
  n.setInteractable(!n.interactable());
  for (auto& c : n.children()) scramble(*c, false);
}

// The marks fall in two groups. Grey, Centre and Scramble change how a row looks but keep its
// parts and their names, and the next list is expected to rewrite such rows. ExtraChild and Rename
// change the tree itself, and the next list is expected to make its rows anew.
void apply(Mark mark, Node& row) {
  switch (mark) {
    case Mark::None:
      break;
    case Mark::Grey:
      row.setSprite("btn_option_null");
      row.setInteractable(false);
      break;
    case Mark::Centre: {
      Node& txt0 = row.find("txt0");
      txt0.setAnchor({0.5f, 0.5f});
      txt0.setPivot({0.5f, 0.5f});
      txt0.setPosition({0, 0});
      txt0.setAlign(Align::Center);
      row.find("txt1").setActive(false);
      break;
    }
    case Mark::Scramble:
      scramble(row);
      break;
    case Mark::ExtraChild:
      // Added under txt1 and not under the row, so the number of the row's direct children stays
      // the same and the change shows one level further down.
      row.find("txt1").addChild(std::make_unique<Node>("img_badge"));
      break;
    case Mark::Rename:
      row.find("txt1").setName("txt_other");
      break;
  }
}

// A bare list panel under the root, as the list panels' layouts give it.
ListView& demoList(Playthrough& game, const std::string& name, std::vector<std::unique_ptr<ListView>>& keep) {
  Node* demo = game.app().root().addChild(test::bareListPanel(name));
  keep.push_back(std::make_unique<ListView>(game.app(), *demo, "ui_step0", "ui_content0"));
  // The vector owns the view through a pointer, so this reference stays valid when a later call
  // makes the vector grow. The caller must keep the vector alive as long as it uses the view.
  return *keep.back();
}

// One step in a sequence, not a case of its own: keepsRows depends on the rows, template and marks
// that the step before left behind. A step inserted or moved can change what its neighbours should
// expect.
struct Shown {
  const char* name;
  const ListShape* shape;
  std::vector<ListItem> items;
  // Pairs of row index and mark. They are applied after this step has been compared, so their
  // effect is tested by the next step.
  std::vector<std::pair<std::size_t, Mark>> marks;  // done to the rows once shown
  bool keepsRows;                                   // the rows before are rewritten, not made anew
};

struct ListRows : GameFixture {};

TEST_F(ListRows, AListShownAfterAnotherReadsAsIfShownOnFreshRows) {
  Playthrough& game = startWith({{"first_game", 1}});
  std::vector<std::unique_ptr<ListView>> views;
  ListView& kept = demoList(game, "ui_demo_kept", views);
  ListView& fresh = demoList(game, "ui_demo_fresh", views);
  // The rows hold 4, 1, 0 and 2 pictures, so moving between this list and the others has to add
  // pictures to some rows and clear them from others.
  const std::vector<ListItem> four = {{WORK_JOB_WM, 0, "一", "1", true, {"a", "b", "c", "d"}},
                                      {WORK_JOB_WM, 1, "二", "2", false, {"a"}},
                                      {WORK_JOB_WM, 2, "三", "3", true, {}},
                                      {WORK_JOB_WM, 3, "四", "4", false, {"b", "c"}}};
  const std::vector<ListItem> three = {{WORK_JOB_BZ, 4, "五", "", false, {"e"}},
                                       {WORK_JOB_BZ, 5, "六", "6", true, {"a", "b"}},
                                       {WORK_JOB_BZ, 6, "七", "7", false, {}}};
  const std::vector<Shown> shows = {
      {"three rows with pictures",
       &kLargeItems,
       {{WORK_FISH, 0, "河边", "（体力-10）", true, {"fish_a", "fish_b", "fish_c"}},
        {WORK_FISH, 1, "水库", "需要鱼竿", false, {}},
        {WORK_FISH, 2, "大海", "需要渔船", false, {"fish_d"}}},
       {{0, Mark::Centre}, {1, Mark::Scramble}, {2, Mark::Grey}},
       false},
      {"the same count, other texts, kinds, colours and pictures",
       &kLargeItems,
       {{WORK_CATCH, 5, "公园", "需要网兜", false, {}},
        {WORK_CATCH, 6, "树林", "（体力-20）", true, {"bug_e", "bug_f"}},
        {WORK_CATCH, 7, "山上", "（体力-30）", true, {"bug_a"}}},
       {{1, Mark::Grey}},
       true},
      {"fewer rows",
       &kLargeItems,
       {{WORK_DIG, 0, "沙地", "", false, {"dig_a"}}, {WORK_DIG, 1, "石山", "", true, {"dig_b"}}},
       {{0, Mark::Scramble}},
       true},
      {"more rows, each then scrambled",
       &kLargeItems,
       four,
       {{0, Mark::Scramble}, {1, Mark::Scramble}, {2, Mark::Scramble}, {3, Mark::Scramble}},
       true},
      {"the same rows again after the scramble", &kLargeItems, four, {}, true},
      {"the same rows again, none touched", &kLargeItems, four, {{2, Mark::Grey}}, true},
      {"the same rows again after one was greyed", &kLargeItems, four, {}, true},
      {"one number, one colour and one picture changed, the rest untouched",
       &kLargeItems,
       {{WORK_JOB_WM, 0, "一", "1", true, {"a", "b", "c", "d"}},
        {WORK_JOB_WM, 1, "二", "20", false, {"a"}},
        {WORK_JOB_WM, 2, "三", "3", false, {}},
        {WORK_JOB_WM, 3, "四", "4", false, {"b", "e"}}},
       {{0, Mark::Centre}},
       true},
      {"back to the four after one was centred", &kLargeItems, four, {{1, Mark::ExtraChild}}, true},
      {"a row given a child", &kLargeItems, three, {{2, Mark::Rename}}, false},
      {"a row's part renamed", &kLargeItems, three, {}, false},
      {"another template",
       &kSmallItems,
       {{WORK_SHOP, 0, "煎饼材料", "70元", false}, {WORK_SHOP, 1, "鱼竿", "9元", false}},
       {{0, Mark::Grey}},
       false},
      {"back to the first template",
       &kLargeItems,
       {{WORK_FISH, 3, "湖", "", true, {"fish_a"}}},
       {{0, Mark::Grey}},
       false},
      {"nothing", &kLargeItems, {}, {}, false},
      {"after nothing", &kLargeItems, {{WORK_FISH, 0, "河边", "（体力-10）", true, {"fish_a"}}}, {}, false},
  };
  for (const Shown& s : shows) {
    // The address of the first row before the rebuild. It is compared afterwards but not followed,
    // since the rebuild may have destroyed that node.
    const Node* first = kept.content.children().empty() ? nullptr : kept.content.children()[0].get();
    kept.rebuild(0, s.name, *s.shape, s.items);
    // Judged by the first row alone, and false when the list is empty before or after. That is why
    // both "nothing" and "after nothing" expect false.
    const bool same = first && !kept.content.children().empty() && kept.content.children()[0].get() == first;
    EXPECT_EQ(same, s.keepsRows) << s.name;
    fresh.rebuild(1, "", *s.shape, {});  // a sub-view empties the list: the next rows are new
    fresh.rebuild(0, s.name, *s.shape, s.items);
    // Has to hold before the marks are applied, because they index the children without a check.
    ASSERT_EQ(kept.content.children().size(), s.items.size()) << s.name;
    EXPECT_EQ(describe(kept.content), describe(fresh.content)) << s.name;
    // Only the kept list is marked; the fresh one stays the clean reference.
    for (auto [row, mark] : s.marks) apply(mark, *kept.content.children()[row]);
    game.frames(1);
  }
}

// The shop's buying and selling lists share one list; a row pressed runs the good it shows.
struct ShopRows : GameFixture {
  static constexpr const char* kBuy = "ui_computer/btn_press1";
  static constexpr const char* kSell = "ui_computer/btn_press2";
  // Two goods to sell, fish 6 and dig 2, so one sale leaves a single row behind.
  const test::Prefs prefs = {{"first_game", 1}, {"total_money", 100000}, {"fish_num6", 2}, {"dig_num2", 1}};

  std::string shownList() {
    // Two empty lists would read the same, so a comparison could pass without showing a thing;
    // this check rules that out.
    EXPECT_FALSE(g().node("ui_shop/ui_content").children().empty());
    return g().text("ui_shop/txt_name") + "\n" + describe(g().node("ui_shop/ui_content"));
  }
  // The list as a game that opens it first shows it.
  std::string firstShown(const char* entry, const test::Prefs& extra) {
    test::Prefs all = prefs;
    // Appended after the common values, so a key given twice should end with the extra one:
    // fish_num6 is 2 in prefs and becomes 0 for the list after the sale.
    all.insert(all.end(), extra.begin(), extra.end());
    // A new game for each reference text, so no earlier opening has touched its rows.
    startWith(all);
    openFromMenu(entry);
    return shownList();
  }
  void close() {
    // Two steps back, first out of the shop and then out of the computer, because openFromMenu
    // begins at the menu.
    g().press("ui_shop/bn_close");
    g().press("ui_computer/btn_press10");
  }
};

TEST_F(ShopRows, EachOpeningShowsItsOwnRowsAndPressesReachTheirGoods) {
  // The three reference texts come from games of their own and must be taken first: startWith
  // below begins the one game that opens both lists in turn.
  const std::string buy = firstShown(kBuy, {});
  const std::string sell = firstShown(kSell, {});
  const std::string sellAfterSale = firstShown(kSell, {{"fish_num6", 0}});
  startWith(prefs);
  openFromMenu(kBuy);
  EXPECT_EQ(shownList(), buy);
  close();
  openFromMenu(kSell);
  EXPECT_EQ(shownList(), sell);
  g().press("ui_shop/ui_content/#0");
  EXPECT_EQ(g().text("ui_shop/ui_info0/txt"), "你要卖掉所有石斑鱼吗?");
  g().press("ui_shop/ui_info0/btn_info1");
  g().press("ui_ts_info/btn_ts0");
  // Compared with a game that had no such fish from the outset, so the row that is left must keep
  // no trace of the one sold.
  EXPECT_EQ(shownList(), sellAfterSale);
  EXPECT_THROW(g().press("ui_shop/ui_content/#1"), ScenarioError) << "one good is left to sell";
  // The same row number as before the sale, now showing the other good. The question must name
  // that good, which proves the press follows what the row shows and not what it held earlier.
  g().press("ui_shop/ui_content/#0");
  EXPECT_EQ(g().text("ui_shop/ui_info0/txt"), "你要卖掉所有狗头金吗?");
  g().press("ui_shop/ui_info0/btn_info0");
  close();
  openFromMenu(kBuy);
  EXPECT_EQ(shownList(), buy);
}

// A count that changes between two openings shows anew, on the rows the list keeps.
TEST_F(ShopRows, ACountChangedBetweenOpeningsShowsTheNewCount) {
  const std::string five = firstShown(kSell, {{"fish_num6", 5}});
  const std::string two = firstShown(kSell, {});
  startWith(prefs);
  openFromMenu(kSell);
  EXPECT_EQ(shownList(), two);
  close();
  // Set directly in the state while the shop is closed, so the new count can reach the list only
  // through the next opening.
  g().app().state.fish_num[6] = 5;
  openFromMenu(kSell);
  EXPECT_EQ(shownList(), five);
  // Checks the literal text too, since the comparison above would also pass if both lists showed
  // the same wrong count.
  EXPECT_EQ(g().text("ui_shop/ui_content/#0/txt0"), "石斑鱼x5");
  close();
  // Back down again: a row that last read x5 must not keep that text.
  g().app().state.fish_num[6] = 2;
  openFromMenu(kSell);
  EXPECT_EQ(shownList(), two);
}

}  // namespace
}  // namespace dl
