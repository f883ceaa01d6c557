// The street stall: two lists (activities, then foods), the three dialogs and the sale's draw.
#include "activities/life/UI_BaiTan.hpp"

#include <algorithm>

#include "core/App.hpp"

namespace dl {

namespace {

// The food index 0 or 1 serves as the row in cook_data and as the position in good_buy_num and
// cook_food_num. The labels txt_food0 and txt_food1 are filled one by one, so a third food needs
// more than a larger count here.
constexpr int kFoods = 2;
// The item text "x 10" and the notice "x10" are written out by hand and must change together with
// this number.
constexpr std::int32_t kBatch = 10;  // packs used and portions cooked by one batch
// These three values are both list item indices and values of select_index0. They must stay
// consecutive, because chooseActivity accepts the range from kCook to kHire.
constexpr int kCook = 0;
constexpr int kSell = 1;
constexpr int kHire = 2;
// cook_data: one row per food.
constexpr int kFoodName = 0;
constexpr int kCookPower = 2;
constexpr int kPortionPrice = 3;

const ListShape kActivityItems = kLargeItems;
const ListShape kFoodItems{"pre/btn_work0", -80, 160, 400};

std::string num(std::int64_t n) {
  return std::to_string(n);
}

std::string foodName(App& app, int food) {
  return app.cook_data().cell(kFoodName, food);
}
// Read as a number for the charge, while cookPowerText reads the same cell as text for the list.
std::int32_t cookPower(App& app, int food) {
  return app.cook_data().cellInt(kCookPower, food);
}
std::int32_t portionPrice(App& app, int food) {
  return app.cook_data().cellInt(kPortionPrice, food);
}

// A cost as the table writes it, in the red brackets of a list item.
std::string powerText(const std::string& cell) {
  return "（体力-" + cell + "）";
}
std::string cookPowerText(App& app, int food) {
  return powerText(app.cook_data().cell(kCookPower, food));
}
std::string stallPowerText(App& app) {
  return powerText(app.all_data().cell(1, gen::stall_power));
}

// Adds a signed change to a count in the game state through App::set. There is no floor at zero,
// so a caller that subtracts must first make sure that enough is held.
std::int32_t& held(App& app, std::int32_t& count, std::int32_t change) {
  app.set(count, satAdd(count, change));
  return count;
}

void logLine(App& app, const std::string& line) {
  app.services().log->info(line);
}

}  // namespace

UI_BaiTan::UI_BaiTan(App& app, Node& node)
    : ActivityPanel(app, node, "UI_BaiTan"),
      list1_(app, node, "ui_step1", "ui_content1"),
      ui_info0(node.find("ui_info0")),
      ui_info1(node.find("ui_info1")),
      ui_info2(node.find("ui_info2")),
      txt_food0(list1_.layer.named("txt_food0")),
      txt_food1(list1_.layer.named("txt_food1")),
      txt_cooked(list1_.layer.named("txt_cooked")),
      info0_txt(ui_info0.find("img_frame/txt")),
      txt_info0(ui_info1.named("txt_info0")),
      txt_info1(ui_info1.named("txt_info1")),
      btn_close(ui_info1.named("btn_close")),
      btn_go_on(ui_info1.named("btn_info10")),
      info2_txt_info(ui_info2.named("txt_info")) {
  btn_go_on.find("txt");
  bindings_.add("btnBaiTan", [this](int i) { btnBaiTan(i); });
  // Codes 10 and 21 name no dialog because their steps span two presses: sell and confirmHire hide
  // the dialog themselves once the deal is done, and a refusal leaves it open.
  infoCodes({{0, "ui_info0", nullptr},
             {1, "ui_info0", [this] { openShop(); }},
             {10, nullptr, [this] { goOn(); }},
             {11, "ui_info1", nullptr},
             {20, "ui_info2", nullptr},
             {21, nullptr, [this] { confirmHire(); }}});
  // Ingredients bought in the shop it opened show in its counts when the player comes back.
  app.changes.subscribe(DataChange::ingredients, [this] { refrushUI(); });
}

// --- the lists

void UI_BaiTan::refrushUI() {
  // ui_step alone decides which list is on screen, so it must be set before this call. Each branch
  // also empties and hides the other list.
  if (ui_step == 1) {
    showFoods();
  } else {
    showActivities();
  }
}

void UI_BaiTan::showActivities() {
  list1_.rebuild(-1, "", kFoodItems, {});  // only clears the food list
  list1_.layer.setActive(false);
  const bool hired = app().state.baitan_is_employ == 1;
  // The cooking item has room for one cost and shows that of food 0; the actual charge is read per
  // food in cook.
  list_.rebuild(0, "摆摊", kActivityItems,
                {{WORK_BAI_TAN, kCook, "做饭", cookPowerText(app(), 0), true},
                 {WORK_BAI_TAN, kSell, "摆摊", stallPowerText(app()), true},
                 {WORK_BAI_TAN, kHire, hired ? "已雇人摆摊摊" : "雇人摆摊", "（每日可获得收益）", false}});
  // Once hired the offer stays on the list, greyed and inert: nothing ends the employment.
  Node& hire = *list_.content.children().back();
  // The hire item is reached as the last child, so it must remain the last entry of the list built
  // above.
  hire.setSprite(hired ? "btn_option_null" : "btn_options");
  hire.setInteractable(!hired);
}

void UI_BaiTan::showFoods() {
  list_.rebuild(-1, "", kActivityItems, {});  // only clears the activity list
  list_.layer.setActive(false);
  const GameState& s = app().state;
  std::vector<ListItem> items;
  std::string title;
  // The same two labels serve both modes: ingredient packs while cooking, finished portions while
  // selling. That is why txt_cooked is needed only for cooking.
  if (select_index0 == kCook) {
    title = "做饭";
    txt_food0.setText(foodName(app(), 0) + "材料 x" + num(s.good_buy_num[0]));
    txt_food1.setText(foodName(app(), 1) + "材料 x" + num(s.good_buy_num[1]));
    txt_cooked.setText("已做好：" + foodName(app(), 0) + " x" + num(s.cook_food_num[0]) + "　" + foodName(app(), 1) +
                       " x" + num(s.cook_food_num[1]));
    for (int f = 0; f < kFoods; ++f)
      items.push_back({WORK_BAI_TAN, f, "做" + foodName(app(), f) + " x 10", cookPowerText(app(), f), true});
  } else {
    title = "摆摊";
    txt_food0.setText(foodName(app(), 0) + " x" + num(s.cook_food_num[0]));
    txt_food1.setText(foodName(app(), 1) + " x" + num(s.cook_food_num[1]));
    for (int f = 0; f < kFoods; ++f)
      items.push_back({WORK_BAI_TAN, f, "卖" + foodName(app(), f), stallPowerText(app()), true});
  }
  list1_.rebuild(0, title, kFoodItems, items);
  list1_.bn_back.setActive(true);
  txt_cooked.setActive(select_index0 == kCook);
}

// --- a press on a list item

void UI_BaiTan::btnBaiTan(int index) {
  app().clickSound();
  if (ui_step == 0) {
    chooseActivity(index);
  } else if (index >= 0 && index < kFoods) {
    // The food is remembered because the stall dialog's later presses reach hawk and sell without
    // an index.
    select_index1 = index;
    if (select_index0 == kCook) cook(index);
    if (select_index0 == kSell) offerStall(index);
  }
}

void UI_BaiTan::chooseActivity(int index) {
  if (index < kCook || index > kHire) return;
  select_index0 = index;
  logLine(app(), "step = " + num(ui_step) + "\nsel_index = " + num(select_index0));
  // Hiring opens a dialog over the activity list and leaves ui_step at 0; the other two choices
  // move on to the food list.
  if (index == kHire) {
    offerHire();
    return;
  }
  ui_step = 1;
  refrushUI();
}

// --- cooking

void UI_BaiTan::cook(int food) {
  GameState& s = app().state;
  const std::size_t f = static_cast<std::size_t>(food);
  logLine(app(), "做饭 = " + num(food));
  logLine(app(), "need_good = " + num(s.good_buy_num[f]));
  logLine(app(), "need_power = " + num(cookPower(app(), food)));
  // A batch is all or nothing: 9 packs are refused, while 25 packs become 15 and add 10 portions.
  // Packs are tested before power, so a shortage here costs no power.
  if (s.good_buy_num[f] < kBatch) {
    ui_info0.setActive(true);
    info0_txt.setText(foodName(app(), food) + "材料不足！");
    return;
  }
  if (!tryUsePower(cookPower(app(), food))) return;
  held(app(), s.good_buy_num[f], -kBatch);
  held(app(), s.cook_food_num[f], kBatch);
  app().makeTS("获得 " + foodName(app(), food) + "x10", 0);
  refrushUI();
  presentResult("cook");
}

// The shop opens in its buying list above the stall, which stays open underneath.
void UI_BaiTan::openShop() {
  // If no shop panel is found, the press has no further effect.
  if (GoodsShop* shop = app().findPanel<GoodsShop>()) shop->openToBuy();
}

// --- the stall: the fee question, the hawking, the sale

void UI_BaiTan::offerStall(int food) {
  App& a = app();
  const std::int32_t portions = a.state.cook_food_num[static_cast<std::size_t>(food)];
  logLine(app(), "摆摊 = " + num(food));
  logLine(app(), "need_food = " + num(portions));
  logLine(app(), "need_power = " + num(a.general(gen::stall_power)));
  if (portions <= 0) {
    a.makeTS("呃...你得先做出" + foodName(app(), food) + "才能卖...", 0);
    return;
  }
  // Power is only tested here. It is taken in sell, so closing the dialog at the fee question
  // costs nothing.
  if (a.state.power_num < a.general(gen::stall_power)) {
    a.makePower_no();
    return;
  }
  // The hiring dialog uses this stage counter too, and a finished sale leaves it at 1. Without the
  // reset the next press would go straight to sell.
  baitan_step_index = 0;
  ui_info1.setActive(true);
  txt_info0.setActive(true);
  txt_info1.setActive(false);
  btn_close.setActive(true);
  btn_go_on.find("txt").setText("摆摊");
  txt_info0.setText("每次摆摊需要" + num(a.general(gen::stall_fee)) + "元摊位费，你要摆摊吗？");
}

void UI_BaiTan::goOn() {
  if (baitan_step_index == 0) {
    hawk();
  } else {
    sell();
  }
}

// The fee is only checked here; it is paid with the sale, which can no longer be called off.
void UI_BaiTan::hawk() {
  App& a = app();
  // Money equal to the fee is enough. On refusal the stage stays 0 and the dialog stays open, so
  // the next press runs this test again.
  if (a.state.total_money < a.general(gen::stall_fee)) {
    a.makeMoney_no();
    return;
  }
  baitan_step_index = 1;
  txt_info0.setActive(true);
  txt_info1.setActive(true);
  btn_close.setActive(false);
  btn_go_on.find("txt").setText("开卖");
  txt_info0.setText("你深呼了一口气，开始吆喝:");
  const std::string p = num(portionPrice(app(), select_index1));
  if (select_index1 == 0) {
    txt_info1.setText("”你看这煎饼果子它又大又圆，又香又辣，每份只要" + p + "元！“");
  } else {
    txt_info1.setText("“瞧一瞧，尝一尝，爱马仕炒饭不简单，每份只要" + p + "元！第一次不吃赖您，第二次不吃赖我！ ”");
  }
}

// At least one portion sells; a share above 100 still sells no more than the stock.
std::int32_t UI_BaiTan::soldCount(std::int32_t n, std::int32_t s) {
  // The product is formed in 64 bits so that a large stock cannot overflow. A stock of 10 at 35
  // percent gives 350 / 100 = 3 portions, and 3 at 20 percent gives 60, which is raised to 1.
  const std::int64_t product = static_cast<std::int64_t>(n) * s;
  const std::int64_t q = product <= 99 ? 1 : product / 100;
  // The upper bound is the stock: 10 portions at 150 percent give 15 and are cut to 10. An empty
  // stock turns the minimum of 1 back into 0, and max(n, 0) keeps the bounds in order for a
  // negative n.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(q, 0, std::max(n, 0)));
}

void UI_BaiTan::sell() {
  App& a = app();
  const int food = select_index1;
  std::int32_t& stock = a.state.cook_food_num[static_cast<std::size_t>(food)];
  // The outcome 0, 1 or 2 is added to stall_sell_low to find the share, so the three share rows
  // must follow each other in the same order as these chances.
  const int outcome = a.getRand_index(
      {a.general(gen::stall_chance_low), a.general(gen::stall_chance_mid), a.general(gen::stall_chance_high)});
  // Chances short of 100 can miss every outcome: that is the slowest day, one portion.
  const std::int32_t share = outcome < 0 ? 0 : a.general(gen::stall_sell_low + outcome);
  const std::int32_t sold = soldCount(stock, share);
  const std::int32_t income = satMul(sold, portionPrice(app(), food));
  ui_info1.setActive(false);
  a.makeTS("你的" + foodName(app(), food) + "卖掉了" + num(sold) + "个\n\n<color=#0096E5>获得收入" + num(income) +
               "元</color>",
           0);
  // stock refers to the live count, so the sold number has to be worked out before this line.
  // soldCount never exceeds the stock, which keeps the count from going below zero.
  held(app(), stock, satMul(sold, -1));
  // Fee and income are booked separately, and the notice names the income before the fee. A day
  // that sells one portion priced below the fee therefore ends with less money than it began.
  a.dealMoney(satMul(a.general(gen::stall_fee), -1));
  a.dealMoney(income);
  a.usePower(satMul(a.general(gen::stall_power), -1));
  a.playSound_value(1);
  refrushUI();
  presentResult("sell");
}

// --- hiring: the offer, the deposit, the employee

void UI_BaiTan::offerHire() {
  if (app().state.baitan_is_employ == 1) return;
  baitan_step_index = 0;
  ui_info2.setActive(true);
  info2_txt_info.setText("雇一个员工摆摊，这样每天都会有收入，雇员需每月底付" +
                         app().all_data().cell(1, gen::employ_wage) +
                         "元工资，此外你还可以继续做饭和摆摊，是否雇人摆摊？");
}

void UI_BaiTan::confirmHire() {
  App& a = app();
  // One confirm button serves two stages: the first press only swaps the wage question for the
  // deposit question, the second pays.
  if (baitan_step_index == 0) {
    baitan_step_index = 1;
    info2_txt_info.setText("雇人摆摊需要先给小区物业交" + a.all_data().cell(1, gen::employ_deposit) +
                           "元保证金，确定雇人摆摊吗？");
    return;
  }
  if (a.state.baitan_is_employ == 1) return;
  // If the deposit cannot be paid, the stage stays 1 and the dialog stays open, so another press
  // tries the payment again without repeating the wage question.
  if (!trySpend(a.general(gen::employ_deposit))) return;
  a.makeTS("你交了保证金，并雇了一名员工，以后每天利润自动转到你的账上！", 0);
  ui_info2.setActive(false);
  // The flag must be set before the refresh, which reads it to grey out the hire item.
  a.set(a.state.baitan_is_employ, 1);
  refrushUI();
}

}  // namespace dl
