// The fishing and insect panels: the list of places, the tool purchase and one attempt's draw.
#include "activities/life/UI_Fish.hpp"

#include "core/App.hpp"

namespace dl {

namespace {

// placeOpen and showCatch index the state arrays unchecked, so kPlaces must match the three
// entries of GatherKind::open, and the kinds below kNothing the seven of GatherKind::num.
constexpr int kPlaces = 3;
constexpr int kOutcomes = 8;  // seven kinds, then nothing
constexpr int kNothing = 7;

// Rows of the table; place p is column p + 1, the kinds' names are column 0.
constexpr int kPlaceName = 0;
constexpr int kToolName = 1;
constexpr int kToolPrice = 2;
constexpr int kPowerCost = 4;
// Outcome k has its weight in row 5 + k, so rows 5 to 11 belong to the seven kinds and row 12 to
// finding nothing, just before kFewest. The same row number also picks a kind's name and icon.
constexpr int kFirstWeight = 5;
constexpr int kFewest = 13;
constexpr int kMost = 14;

// The panel keeps a reference to this record, not a copy, so it must outlive the panel; at
// namespace scope it does.
const GatherKind kFish = {
    .panelClass = "UI_Fish",
    .title = "钓鱼",
    .pressHandler = "btnFish",
    .workKind = WORK_FISH,
    .table = &App::fish_data,
    .open = &GameState::fish_open,
    .num = &GameState::fish_num,
    .indexLog = "fish_index = ",
    .countLog = "fish_count = ",
    .emptyText = "你折腾了半天，一个屁都没钓上来...",
    .icons = kFishIcons,
};

const GatherKind kCatch = {
    .panelClass = "UI_Catch",
    .title = "捕虫",
    .pressHandler = "btnCatch",
    .workKind = WORK_CATCH,
    .table = &App::catch_data,
    .open = &GameState::catch_open,
    .num = &GameState::catch_num,
    .indexLog = "catch_index = ",
    .countLog = "catch_count = ",
    .emptyText = "你折腾了半天，一个屁都没捉到...",
    .icons = kBugIcons,
};

}  // namespace

// Code 21 names no dialog, so buyTool hides ui_info2 itself, and only once the price is paid.
GatherPanel::GatherPanel(App& app, Node& node, const GatherKind& kind)
    : ActivityPanel(app, node, kind.panelClass),
      kind_(kind),
      ui_info0(node.find("ui_info0")),
      ui_info2(node.find("ui_info2")),
      txt_info(ui_info0.named("txt_info")),
      img_icon(ui_info0.named("img_icon")),
      txt_info0(ui_info2.named("txt_info0")),
      txt_info1(ui_info2.named("txt_info1")) {
  bindings_.add(kind.pressHandler, [this](int i) { btnPlace(i); });
  infoCodes({{0, "ui_info0", nullptr}, {11, "ui_info1", nullptr}, {20, "ui_info2", nullptr}, {21, nullptr, [this] {
                                                                                                buyTool();
                                                                                              }}});
}

DataTable& GatherPanel::table() {
  return (app().*kind_.table)();
}

// The place is not checked here: placeItem gets it from a loop over the places, and btnPlace
// rejects anything outside 0 to 2 first.
bool GatherPanel::placeOpen(int place) {
  return (app().state.*kind_.open)[static_cast<std::size_t>(place)] != 0;
}

void GatherPanel::refrushUI() {
  std::vector<ListItem> items;
  for (int i = 0; i < kPlaces; ++i) items.push_back(placeItem(i));
  list_.rebuild(ui_step, kind_.title, kPlaceItems, items);
}

// An open place shows its power cost in red; a locked one names its tool in black. Both show
// the kinds that can be caught there.
ListItem GatherPanel::placeItem(int place) {
  DataTable& t = table();
  const int c = place + 1;
  const std::string& cost = t.cell(c, kPowerCost);
  if (placeOpen(place)) {
    return {kind_.workKind, place, t.cell(c, kPlaceName), "（体力-" + cost + "）", true, kindIcons(place)};
  }
  return {
      kind_.workKind, place,           t.cell(c, kPlaceName), "（需要" + t.cell(c, kToolName) + "  体力-" + cost + "）",
      false,          kindIcons(place)};
}

// The kinds with a weight above 0 at the place, in table order.
std::vector<std::string> GatherPanel::kindIcons(int place) {
  std::vector<std::string> icons;
  for (int k = 0; k < kNothing; ++k) {
    // These are the weights drawOutcome reads, so the icons follow any table change. For place 1
    // and kind 3 the cell is column 2, row 8.
    if (table().cellInt(place + 1, kFirstWeight + k) > 0)
      icons.push_back(app().thingIcon(kind_.icons, kFirstWeight + k));
  }
  return icons;
}

void GatherPanel::btnPlace(int index) {
  app().clickSound();
  if (ui_step != 0) return;
  // The range is checked before the index is stored, because dealPlace and buyTool later use
  // select_index0 without checking it.
  if (index < 0 || index >= kPlaces) return;
  select_index0 = index;
  if (placeOpen(index)) {
    attempt(index);
  } else {
    offerTool(index);
  }
}

void GatherPanel::attempt(int place) {
  // Power is paid before anything is drawn, so a refusal leaves the counts untouched and presents
  // no result.
  if (!tryUsePower(table().cellInt(place + 1, kPowerCost))) return;
  dealPlace();
  presentResult("go");
}

// Only asks; the place to unlock is remembered in select_index0, which btnPlace set just before.
void GatherPanel::offerTool(int place) {
  DataTable& t = table();
  const int c = place + 1;
  const std::string& tool = t.cell(c, kToolName);
  ui_info2.setActive(true);
  txt_info0.setText("你没有" + tool + "，无法在" + t.cell(c, kPlaceName) + "...");
  txt_info1.setText("是否花费" + App::getMoneyStr(t.cellInt(c, kToolPrice)) + "元购买" + tool + "?");
}

void GatherPanel::dealPlace() {
  App& a = app();
  const int c = select_index0 + 1;
  drawn_index_ = drawOutcome(c);
  // The count is drawn and logged even when the outcome is nothing; showCatch is the only step
  // that uses it.
  drawn_count_ = a.services().random->range(table().cellInt(c, kFewest), table().cellInt(c, kMost));
  a.services().log->info(kind_.indexLog + std::to_string(drawn_index_));
  a.services().log->info(kind_.countLog + std::to_string(drawn_count_));
  if (drawn_index_ == kNothing) {
    a.makeTS(kind_.emptyText, 0);
    a.playSound_value(-1);
    return;
  }
  showCatch();
  a.playSound_value(1);
}

// Weights short of 100 leave draws that hit no outcome; those come back empty-handed.
std::int32_t GatherPanel::drawOutcome(int column) {
  std::vector<int> weights;
  for (int k = 0; k < kOutcomes; ++k) weights.push_back(table().cellInt(column, kFirstWeight + k));
  const int k = app().getRand_index(weights);
  // A miss and the eighth weight both end as 7, so dealPlace needs a single test. With weights
  // adding up to 80, the other 20 of the hundred count as nothing too.
  return k < 0 ? kNothing : k;
}

// Needs drawn_index_ from 0 to 6: outcome 7 would read past the seven counts, which is why
// dealPlace returns before this call.
void GatherPanel::showCatch() {
  App& a = app();
  ui_info0.setActive(true);
  txt_info.setText(table().cell(0, kFirstWeight + drawn_index_) + " x" + std::to_string(drawn_count_));
  img_icon.setSprite(a.thingIcon(kind_.icons, kFirstWeight + drawn_index_));
  std::int32_t& held = (a.state.*kind_.num)[static_cast<std::size_t>(drawn_index_)];
  // satAdd holds the count at the limit instead of letting it overflow.
  a.set(held, satAdd(held, drawn_count_));
}

// Savings equal to the price are enough; a refusal leaves the purchase dialog open.
void GatherPanel::buyTool() {
  App& a = app();
  DataTable& t = table();
  const int p = select_index0;
  // Payment comes first, so a place cannot open without it. For place 1 the price is in column 2,
  // row 2.
  if (!trySpend(t.cellInt(p + 1, kToolPrice))) return;
  a.set((a.state.*kind_.open)[static_cast<std::size_t>(p)], 1);
  ui_info2.setActive(false);
  a.makeTS("<color=#0096E5>你购买了" + t.cell(p + 1, kToolName) + "</color>", 0);
  // Rebuilds the list from the changed state, so the place shows its power cost instead of the
  // tool it needed.
  refrushUI();
}

UI_Fish::UI_Fish(App& app, Node& node) : GatherPanel(app, node, kFish) {}

UI_Catch::UI_Catch(App& app, Node& node) : GatherPanel(app, node, kCatch) {}

}  // namespace dl
