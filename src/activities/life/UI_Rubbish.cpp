// The garbage panel: a picking draws one of seven outcomes, a sale empties all five counts,
// and the station, once bought, is left to the night's settlement.
#include "activities/life/UI_Rubbish.hpp"

#include <algorithm>

#include "core/App.hpp"

namespace dl {

namespace {

constexpr int kKinds = 5;     // outcomes 0 to 4 are the garbage kinds
constexpr int kChased = 5;    // the keeper chases the player off
constexpr int kMoney = 6;     // money lying in the heap
constexpr int kOutcomes = 7;  // the rows of rubbish_data
constexpr int kNone = -1;     // a draw beyond weights that stop short of 100

// Columns of rubbish_data.
constexpr int kName = 0;
constexpr int kWeight = 1;
constexpr int kLeast = 2;
constexpr int kMost = 3;
constexpr int kPrice = 4;
constexpr int kChasePower = 5;

constexpr int kPick = 0;
constexpr int kSell = 1;
constexpr int kStation = 2;

constexpr Color kGain{0, 155, 255, 255};
constexpr Color kLoss{255, 0, 0, 255};
constexpr Color kPlain{0, 0, 0, 255};

const char* const kHeapStory = "你发现了一堆臭气熏天的垃圾，汗流浃背的翻了半天...";

std::int32_t cell(App& app, int column, int row) {
  return app.rubbish_data().cellInt(column, row);
}
const std::string& kindName(App& app, int kind) {
  return app.rubbish_data().cell(kName, kind);
}
std::string num(std::int32_t n) {
  return std::to_string(n);
}
std::int32_t& held(App& app, int kind) {
  return app.state.rubbish_num[static_cast<std::size_t>(kind)];
}
void setHeld(App& app, int kind, std::int32_t count) {
  app.set(held(app, kind), count);
}

}  // namespace

UI_Rubbish::UI_Rubbish(App& app, Node& node)
    : ActivityPanel(app, node, "UI_Rubbish"),
      ui_info0(node.find("ui_info0")),
      ui_info1(node.find("ui_info1")),
      ui_info2(node.find("ui_info2")),
      txt(ui_info0.find("img_frame/txt")),
      txt_info(ui_info0.named("txt_info")),
      txt_rubbish(ui_info1.named("txt_rubbish")),
      txt_info1(ui_info2.named("txt_info1")) {
  bindings_.add("btnRubbish", [this](int i) { btnRubbish(i); });
  infoCodes({{0, "ui_info0", nullptr},
             {10, "ui_info1", [this] { sellAll(); }},
             {11, "ui_info1", nullptr},
             {20, "ui_info2", nullptr},
             {21, nullptr, [this] { buyStation(); }}});
}

// --- the list

void UI_Rubbish::refrushUI() {
  const std::string& cost = app().all_data().cell(1, gen::rubbish_power);  // shown as the table writes it
  const bool bought = app().state.rubbish_is_buy == 1;
  list_.rebuild(
      ui_step, "垃圾回收", kLargeItems,
      {{WORK_RUBBISH, kPick, "捡垃圾", "（体力-" + cost + "）", true},
       {WORK_RUBBISH, kSell, "卖垃圾", "（获得金钱）", false},
       {WORK_RUBBISH, kStation, bought ? "已买下垃圾回收站" : "买下垃圾回收站", "（每日可获得收益）", false}});
  if (ui_step == 0 && bought) markStationBought();
}

// The bought station stays in the list, greyed and out of reach.
void UI_Rubbish::markStationBought() {
  Node& item = *list_.content.children()[kStation];
  item.setSprite("btn_option_null");
  item.setInteractable(false);
}

void UI_Rubbish::btnRubbish(int index) {
  app().clickSound();
  if (ui_step != 0) return;
  if (index < kPick || index > kStation) return;
  select_index0 = index;
  if (index == kPick) pick();
  if (index == kSell) offerSale();
  if (index == kStation) offerStation();
}

// --- picking

void UI_Rubbish::pick() {
  if (!tryUsePower(app().general(gen::rubbish_power))) return;
  const int k = drawOutcome();
  if (k == kNone) {
    foundNothing();
  } else if (k == kChased) {
    chasedAway(cell(app(), kChasePower, kChased));
  } else {
    const std::int32_t n = app().services().random->range(cell(app(), kLeast, k), cell(app(), kMost, k));
    if (k == kMoney) {
      keepMoney(n);
    } else {
      keepGarbage(k, n);
    }
  }
  presentResult("pick");
}

int UI_Rubbish::drawOutcome() {
  std::vector<int> weights;
  for (int k = 0; k < kOutcomes; ++k) weights.push_back(cell(app(), kWeight, k));
  return app().getRand_index(weights);
}

void UI_Rubbish::showHeap(const std::string& found, Color colour) {
  ui_info0.setActive(true);
  txt.setText(kHeapStory);
  txt_info.setText(found);
  txt_info.setTextColor(colour);
}

// A count never falls below nothing, whatever range the table gives.
void UI_Rubbish::keepGarbage(int kind, std::int32_t pieces) {
  showHeap("你捡到了" + num(pieces) + "个" + kindName(app(), kind), kGain);
  setHeld(app(), kind, std::max(0, satAdd(held(app(), kind), pieces)));
  app().playSound_value(1);
}

void UI_Rubbish::keepMoney(std::int32_t yuan) {
  showHeap("你捡到了" + num(yuan) + "元钱", kGain);
  app().dealMoney(yuan);
  app().playSound_value(1);
}

// The picking's power is gone already; the keeper takes more, down to nothing.
void UI_Rubbish::chasedAway(std::int32_t power) {
  ui_info0.setActive(true);
  txt.setText("你刚要捡垃圾，被垃圾管理员毫无尊严地赶走了，自尊心受挫...");
  txt_info.setText("体力-" + num(power));
  txt_info.setTextColor(kLoss);
  app().usePower(satMul(power, -1));
}

// Weights that add up to less than 100 leave draws with no outcome: an empty heap.
void UI_Rubbish::foundNothing() {
  showHeap("结果什么也没捡到", kPlain);
  app().playSound_value(-1);
}

// --- selling

namespace {

// What selling everything held brings, at each kind's unit price.
std::int32_t saleIncome(App& app) {
  std::int32_t income = 0;
  for (int k = 0; k < kKinds; ++k) {
    if (held(app, k) > 0) income = satAdd(income, satMul(cell(app, kPrice, k), held(app, k)));
  }
  return income;
}

}  // namespace

// Each kind held with its unit price, then what the whole sale brings, before the player sells.
void UI_Rubbish::offerSale() {
  std::int32_t total = 0;
  std::string lines;
  for (int k = 0; k < kKinds; ++k) {
    total = satAdd(total, held(app(), k));
    if (held(app(), k) > 0)
      lines += kindName(app(), k) + " x" + num(held(app(), k)) + "（每个" + num(cell(app(), kPrice, k)) + "元）\n";
  }
  if (total <= 0) {
    app().makeTS("当前没有任何垃圾可卖", 0);
    return;
  }
  ui_info1.setActive(true);
  txt_rubbish.setText(lines + "<color=#0096E5>一共可卖" + num(saleIncome(app())) + "元</color>");
}

// Everything goes at once, and every count starts over from 0, held or not.
void UI_Rubbish::sellAll() {
  const std::int32_t income = saleIncome(app());
  app().makeTS("你已卖掉了所有垃圾\n\n<color=#0096E5>获得收入" + num(income) + "元</color>", 0);
  app().dealMoney(income);
  app().playSound_value(1);
  for (int k = 0; k < kKinds; ++k) setHeld(app(), k, 0);
  presentResult("sell");
}

// --- the station

// The offer names whole ten-thousands only; the purchase charges the full price.
void UI_Rubbish::offerStation() {
  ui_info2.setActive(true);
  txt_info1.setText("花费" + num(app().general(gen::station_price) / 10000) + "万购买垃圾回收站?");
}

void UI_Rubbish::buyStation() {
  if (!trySpend(app().general(gen::station_price))) return;
  app().set(app().state.rubbish_is_buy, 1);
  ui_info2.setActive(false);
  app().makeTS("<color=#0096E5>恭喜你购买了垃圾回收站</color>", 0);
  refrushUI();
}

}  // namespace dl
