// The shop and the second-hand market: lists of goods or holdings, a confirmation, the deal.
#include "activities/computer/UI_Shop.hpp"

#include <algorithm>
#include <array>

#include "core/App.hpp"

namespace dl {

namespace {

constexpr int kIngredientPack = 10;  // goods 0 and 1, the stall's ingredients, come in packs

DataTable& shop_data(App& app) {
  return app.shop_data();
}

// Goods beyond the held counts have nowhere to be counted, so they are never offered.
int goodCount(App& app) {
  return std::min(shop_data(app).rowCount(), static_cast<int>(app.state.good_buy_num.size()));
}

// Multiplies both the price asked and the units added to the held count. Good 0 at a unit price of
// 3 is offered for 30 and adds 10; good 2 is offered at its unit price and adds 1.
int packOf(int good) {
  return good == 0 || good == 1 ? kIngredientPack : 1;
}

std::string goodName(App& app, int good) {
  return shop_data(app).cell(0, good);
}

// One offer: a pack of ingredients or a single good.
std::string offerName(App& app, int good) {
  return goodName(app, good) + (packOf(good) == kIngredientPack ? "x10" : "");
}
std::int32_t offerPrice(App& app, int good) {
  // Column 1 is also the price holdingOf reads for a held good, so ten units of good 0 sell for
  // what their pack cost.
  return satMul(shop_data(app).cellInt(1, good), packOf(good));
}

std::string yuan(std::int32_t money) {
  return App::getMoneyStr(money) + "元";
}

// What a sell code names: its count in the state, its name, unit price and picture.
struct Holding {
  std::int32_t* count = nullptr;  // null: the code names nothing
  std::string name;
  std::int32_t price = 0;
  const IconFamily* icons = nullptr;
  int row = 0;  // the data row of its table
};

// Pairs entry i of a count array with row i + firstRow of its table: fish 2, with firstRow 5,
// reads row 7. An index outside the array gives an empty Holding. The count pointer leads into the
// live array, so a write through it changes the state.
template <std::size_t N>
Holding inArray(std::array<std::int32_t, N>& counts, int i, const DataTable& t, int nameColumn, int priceColumn,
                int firstRow, const IconFamily& icons) {
  if (i < 0 || i >= static_cast<int>(N)) return {};
  return {&counts[static_cast<std::size_t>(i)], t.cell(nameColumn, i + firstRow), t.cellInt(priceColumn, i + firstRow),
          &icons, i + firstRow};
}

// Codes: good i, 100 + fish i, 200 + insect i, 300 + mined thing i.
Holding holdingOf(App& app, std::int32_t code) {
  GameState& s = app.state;
  // sellCode answers -1 for a position outside the list. Division would truncate that to kind 0, a
  // good, so negatives leave here as an empty holding.
  if (code < 0) return {};
  // Code 203 splits into kind 2 and i = 3: insect 3, row 8 of catch_data. This leaves room for 100
  // entries per kind; a hundred and first good would read as fish 0.
  const int i = code % 100;
  switch (code / 100) {
    case 0:
      return inArray(s.good_buy_num, i, app.shop_data(), 0, 1, 0, kGoodIcons);
    case 1:
      return inArray(s.fish_num, i, app.fish_data(), 0, 4, 5, kFishIcons);
    case 2:
      return inArray(s.catch_num, i, app.catch_data(), 0, 4, 5, kBugIcons);
    case 3:
      return inArray(s.dig_num, i, app.dig_data(), 0, 2, 5, kDigIcons);
    default:
      return {};
  }
}

std::vector<std::string> iconOf(App& app, const Holding& h) {
  if (!h.icons) return {};
  return {app.thingIcon(*h.icons, h.row)};
}

// Writes the codes holdingOf takes apart, in array order, skipping counts below 1. Fish counts {0,
// 3, 1} with base 100 add 101 and 102.
template <std::size_t N>
void appendHeld(std::vector<std::int32_t>& list, const std::array<std::int32_t, N>& counts, std::int32_t base) {
  for (std::size_t i = 0; i < N; ++i) {
    if (counts[i] >= 1) list.push_back(base + static_cast<std::int32_t>(i));
  }
}

}  // namespace

// Members are initialised in the order the header declares them, so ui_info0 and ui_info1 must
// stay declared ahead of the labels looked up inside them.
UI_Shop::UI_Shop(App& app, Node& node)
    : ActivityPanel(app, node, "UI_Shop", {.layer = "ui_layer", .content = "ui_content", .header = "btnPress"}),
      ui_info0(node.find("ui_info0")),
      ui_info1(node.find("ui_info1")),
      txt_question(ui_info0.find("img_frame/txt")),
      txt_ask_name(ui_info0.named("txt_name")),
      txt_ask_price(ui_info0.named("txt_price")),
      txt_bought(ui_info1.named("txt_name")),
      img_bought(ui_info1.named("img_icon")) {
  bindings_.add("btnShop", [this](int i) { btnShop(i); });
  bindings_.add("btnSell", [this](int i) { btnSell(i); });
  // Code 1 names no dialog because confirmPurchase and confirmSale hide ui_info0 themselves, a
  // purchase only once it is paid.
  infoCodes(
      {{0, "ui_info0", nullptr}, {1, nullptr, [this] { confirmDeal(); }}, {10, "ui_info1", [this] { closeBought(); }}});
}

void UI_Shop::refrushUI() {
  const std::int32_t mode = app().state.game_work_type;
  if (ui_step != 0 || (mode != WORK_SHOP && mode != WORK_SELL)) {
    list_.rebuild(ui_step != 0 ? ui_step : -1, "", kGoodsItems, {});  // the reset alone, no list
    return;
  }
  if (mode == WORK_SHOP) {
    showList("购物", shopItems(), "txt_empty");
  } else {
    showList("二手交易", sellItems(), "txt_empty_sell");
  }
}

// The content grows with the list, from a floor of 500.
void UI_Shop::showList(const std::string& title, const std::vector<ListItem>& items, const std::string& emptyLine) {
  ListShape shape = kGoodsItems;
  shape.height = std::max(shape.height, shape.pitch * static_cast<float>(items.size()));
  list_.rebuild(ui_step, title, shape, items, emptyLine);
}

// Each item carries its shop_data row, not its place in the list: btnShop treats the index it gets
// as the good itself. Rows need a 1 in column 3 to be on sale.
std::vector<ListItem> UI_Shop::shopItems() {
  shop_list.clear();
  for (int r = 0; r < goodCount(app()); ++r) {
    if (shop_data(app()).cellInt(3, r) == 1) shop_list.push_back(r);
  }
  std::vector<ListItem> items;
  for (std::int32_t r : shop_list) {
    items.push_back(
        {WORK_SHOP, r, offerName(app(), r), yuan(offerPrice(app(), r)), false, {app().thingIcon(kGoodIcons, r)}});
  }
  return items;
}

// Unlike the shop's items, these carry a position in sell_list, which sellCode turns back into a
// code. The list must therefore be refilled together with the items, or a press would name another
// holding.
std::vector<ListItem> UI_Shop::sellItems() {
  const GameState& s = app().state;
  sell_list.clear();
  appendHeld(sell_list, s.good_buy_num, 0);
  appendHeld(sell_list, s.fish_num, 100);
  appendHeld(sell_list, s.catch_num, 200);
  appendHeld(sell_list, s.dig_num, 300);
  std::vector<ListItem> items;
  for (std::size_t i = 0; i < sell_list.size(); ++i) {
    const int pos = static_cast<int>(i);
    const Holding h = holdingOf(app(), sellCode(pos));
    const std::int32_t count = h.count ? *h.count : 0;
    items.push_back(
        {WORK_SELL, pos, h.name + "x" + std::to_string(count), yuan(satMul(h.price, count)), false, iconOf(app(), h)});
  }
  return items;
}

std::int32_t UI_Shop::sellCode(int index) const {
  if (index < 0 || index >= static_cast<int>(sell_list.size())) return -1;
  return sell_list[static_cast<std::size_t>(index)];
}

// The three getters take a position in sell_list, not a code. Outside the list they give an empty
// name or 0, from the empty Holding.
std::string UI_Shop::getSell_name(int index) {
  return holdingOf(app(), sellCode(index)).name;
}

std::int32_t UI_Shop::getSell_num(int index) {
  const Holding h = holdingOf(app(), sellCode(index));
  return h.count ? *h.count : 0;
}

std::int32_t UI_Shop::getSell_value(int index) {
  return holdingOf(app(), sellCode(index)).price;
}

void UI_Shop::askQuestion(const std::string& question, const std::string& name, std::int32_t money) {
  ui_info0.setActive(true);
  txt_question.setText(question);
  txt_ask_name.setText(name);
  txt_ask_price.setText(yuan(money));
}

void UI_Shop::btnShop(int index) {
  app().clickSound();
  if (ui_step != 0) return;
  select_index = index;
  app().services().log->info("select_index = " + std::to_string(index));
  askQuestion("你确定购买吗?", offerName(app(), index), offerPrice(app(), index));
}

// Only the position is remembered; name, count and total are worked out again in confirmSale.
// Three units at 20 are asked about as 60.
void UI_Shop::btnSell(int index) {
  app().clickSound();
  if (ui_step != 0) return;
  select_index = index;
  app().services().log->info("select_index = " + std::to_string(index));
  const std::string name = getSell_name(index);
  const std::int32_t count = getSell_num(index);
  askQuestion("你要卖掉所有" + name + "吗?", name + "x" + std::to_string(count), satMul(getSell_value(index), count));
}

void UI_Shop::openToBuy() {
  // Set before the panel opens, since refrushUI picks the buying or the selling list by this mode.
  app().state.game_work_type = WORK_SHOP;
  node_.setActive(true);
  openFromMenu();
}

void UI_Shop::confirmDeal() {
  const std::int32_t mode = app().state.game_work_type;
  if (mode == WORK_SHOP) confirmPurchase();
  if (mode == WORK_SELL) confirmSale();
}

// The stall opens the shop when its ingredients run short; its counts must be current when
// the player returns to it.
void UI_Shop::closeBought() {
  if (app().state.game_work_type == WORK_SHOP) app().changes.publish(DataChange::ingredients);
}

// Short of money the confirmation stays open behind the prompt, so the player may try again.
void UI_Shop::confirmPurchase() {
  App& a = app();
  const int good = select_index;
  // goodCount never exceeds the size of good_buy_num, so this check also covers the array access
  // below.
  if (good < 0 || good >= goodCount(app())) return;
  const std::int32_t cost = offerPrice(app(), good);
  a.services().log->info("need_money = " + std::to_string(cost));
  // Payment comes before any change to the count or the dialogs, so a refusal leaves both as they
  // were.
  if (!trySpend(cost)) return;
  std::int32_t& held = a.state.good_buy_num[static_cast<std::size_t>(good)];
  a.set(held, satAdd(held, packOf(good)));
  ui_info0.setActive(false);
  ui_info1.setActive(true);
  txt_bought.setText(goodName(app(), good));
  img_bought.setSprite(a.thingIcon(kGoodIcons, good));
  presentResult("buy");
}

// The whole holding goes at the full unit price.
void UI_Shop::confirmSale() {
  App& a = app();
  ui_info0.setActive(false);
  const Holding h = holdingOf(app(), sellCode(select_index));
  // Worked out before the count is cleared: h.count points into the state, and after the reset the
  // product would be 0.
  const std::int32_t amount = h.count ? satMul(h.price, *h.count) : 0;
  a.dealMoney(amount);
  if (h.count) a.set(*h.count, 0);
  a.makeTS("你成功出售了物品\n\n<color=#0096E5>获得" + App::getMoneyStr(amount) + "元</color>", 0);
  // Rebuilds sell_list without the sold holding. Later entries move up one place, so select_index
  // no longer names what was sold.
  refrushUI();
  presentResult("sell");
}

}  // namespace dl
