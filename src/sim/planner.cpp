// The planner: at the clear main screen, what to do next in the strategy's order:
//   Bot::wanted, wantMoney, dropWant   works waiting for the savings their price asks
//   Bot::growsFans, wantBuy,           the strategy's purchases, loans and video offers
//   loanBuysSooner, wantsPowerOffer
//   Bot::usable, Bot::bestWork         the work of the best promise the strategy may do
//   Bot::plan                          the next errand: the first of the rules below that finds one
//   Bot::planFreeMoney, planTask,      the free money's videos, the task's banner, the mortgage,
//   planRepay, planTakeBack,           the vehicles back in the morning, the task's needs, the
//   planStoryNeeds, planPettyLoan,     petty loan, gambling, the station, the employee, the best
//   planGamble, planStation,           work, the evening's sales, the vehicles rented out
//   planEmployee, planWork,
//   planEvening, planRentOut
//   Bot::planStall                     the stall's next step
#include <algorithm>
#include <limits>

#include "sim/bot_parts.hpp"

namespace dl::sim::bot {

namespace {

// The next rung of a job ladder, while the rung below opens it.
const Work* nextRung(const std::vector<Work>& works, const Work& w) {
  static constexpr std::pair<const char*, const char*> kLadder[] = {{"delivery junior", "delivery intermediate"},
                                                                    {"delivery intermediate", "delivery senior"},
                                                                    {"bricks junior", "bricks intermediate"},
                                                                    {"bricks intermediate", "bricks senior"}};
  for (const auto& [below, above] : kLadder) {
    if (w.activity != below) continue;
    for (const Work& o : works) {
      if (o.activity == above) return &o;
    }
  }
  return nullptr;
}

int powerCostOfStock(App& a, int tier) {
  return a.stock_data().cellInt(tier + 1, 1);
}

}  // namespace

// The savings a work declined for its price waits for; the lowest value when it waits for none.
std::int64_t Bot::wanted(int id) const {
  const auto i = static_cast<std::size_t>(id);
  return i < wantsById_.size() ? wantsById_[i] : std::numeric_limits<std::int64_t>::min();
}

void Bot::wantMoney(const std::string& work, std::int64_t need) {
  wantsMoney_[work] = need;
  const auto i = static_cast<std::size_t>(failedToday_.id(work));
  if (i >= wantsById_.size()) wantsById_.resize(i + 1, std::numeric_limits<std::int64_t>::min());
  wantsById_[i] = need;
}

void Bot::dropWant(const std::string& work) {
  wantsMoney_.erase(work);
  const auto i = static_cast<std::size_t>(failedToday_.id(work));
  if (i < wantsById_.size()) wantsById_[i] = std::numeric_limits<std::int64_t>::min();
}

// A streamer posts for fans until they open the top live offer.
bool Bot::growsFans() const {
  return st_.streams && s0().total_video_fans < fanTarget_;
}

bool Bot::wantBuy(std::int64_t price) {
  const std::int64_t money = s().total_money;
  if (st_.random) return rng_() % 2 == 0;
  if (!st_.buysAssets) return st_.cheapOnly && price <= 1000 && money - price >= 1500;
  // keeps enough for a few nights; while the petty loan runs, its principal too, except for
  // the one purchase it was taken for, which still leaves the nights, the station's and the
  // employee's share
  if (s().is_petty_loan && !loanFor_.empty() && errand_.work == loanFor_)
    return money - price >= std::max<std::int64_t>(5000, reserve() - figures_.loanPrincipal);
  return money - price >= reserve();
}

// Whether the petty loan's principal lifts the savings over what a declined purchase asked,
// with the margin a purchase keeps while the loan runs.
bool Bot::wantsPowerOffer() {
  App& a = g_.app();
  return st_.videos && powerAsks_ < kPowerAsksPerDay && a.power_data().cellInt(4, s().power_level) > 0;
}

bool Bot::loanBuysSooner() {
  const std::int64_t money = s().total_money, principal = figures_.loanPrincipal;
  for (const auto& [work, need] : wantsMoney_) {
    if (money < need + 2000 && need + 2000 <= money + principal) {
      loanFor_ = work;
      return true;
    }
  }
  return false;
}

// Whether the strategy may do the work now: its level open, the savings the panel asks to see,
// not removed, not failed today.
bool Bot::usable(const Work& w) const {
  if (failedToday_.count(w.id)) return false;
  if (st_.cheapOnly && !w.cheap) return false;
  if (!st_.without.empty() && w.asset == st_.without) return false;
  if (st_.buysAssets && !paysBack(w)) return false;
  if (s0().total_money < wanted(w.id) || s0().total_money < w.needs) return false;
  return levelOpen(w);
}

// The work of the best promise; a rung of a job ladder counts at the promise of the rung it
// opens while that one is closed and promises more than the best open work, as a player works
// toward the better job.
const Work* Bot::bestWork() {
  const Work* best = nullptr;
  double bestValue = -1e18;
  for (const Work& w : works_) {
    if (!usable(w)) continue;
    const double value = w.channel && growsFans() && w.channel == fanVideo_ ? 1e6 : workValue(w);
    if (value > bestValue) {
      bestValue = value;
      best = &w;
    }
  }
  if (st_.cheapOnly || st_.streams) return best;
  for (const Work& w : works_) {
    const Work* up = nextRung(works_, w);
    if (!up || levelOpen(*up) || !usable(w)) continue;
    if (const double value = workValue(*up); value > bestValue) {
      bestValue = value;
      best = &w;
    }
  }
  return best;
}

// The errand from the clear main screen: the route of buttons, then the list items.
void Bot::go(Errand e, std::vector<std::string> route, std::vector<std::string> items, bool repeat, int maxTimes) {
  e.route = std::move(route);
  e.items = std::move(items);
  e.repeat = repeat;
  e.maxTimes = maxTimes;
  errand_ = std::move(e);
  hasErrand_ = true;
}

// The current task's kind and amount, and whether its needs come before money now.
Bot::TaskNow Bot::taskNow() {
  const GameState& st = s();
  TaskNow t;
  t.task = st.task_index;
  t.kind = t.task < 14 ? figures_.taskKind[static_cast<std::size_t>(t.task)] : -1;
  t.amount = t.task < 14 ? figures_.taskAmount[static_cast<std::size_t>(t.task)] : 0;
  t.storyNow = st_.storyFirst || day_ >= 3 || st.total_money >= 8000;
  return t;
}

// At the clear main screen: what to do next, in the strategy's order; the first rule that finds
// an errand gives it, and a day with nothing left ends in sleep.
void Bot::plan() {
  const TaskNow t = taskNow();
  if (calendarDue_) {
    calendarDue_ = false;
    comeBackNextDay();
    return;
  }
  if (planFreeMoney() || planTask(t) || planRepay(t) || planTakeBack() || planStoryNeeds(t) || planPettyLoan() ||
      planGamble() || planStation() || planEmployee() || planWork() || planEvening(t) || planRentOut())
    return;
  go({}, {"btn_main0", "ui_sleep/img_frame/btn_sleep1"}, {}, false);
}

// The free money: the top stock tier asks for more savings than there are, and its prompt
// offers the day's videos.
bool Bot::planFreeMoney() {
  const GameState& st = s();
  if (!(st_.freeMoney && st_.videos && st.bmob_onoff == 1 && st.free_gold_count < st.FREE_GOLD &&
        !failedToday_.count("free money")))
    return false;
  const Work& top = *std::find_if(works_.begin(), works_.end(), [](const Work& w) { return w.activity == "stock 2"; });
  if (st.total_money >= top.needs || st.power_num < powerCostOfStock(g_.app(), 2)) return false;
  failedToday_.insert("free money");
  go({}, {"btn_main2", top.entry}, {top.item}, false);
  return true;
}

// The banner's button, when the screen offers it and the task can be done (the seminar only
// with savings to bear it).
bool Bot::planTask(const TaskNow& t) {
  const GameState& st = s();
  const auto banner =
      std::find_if(look_.cs().begin(), look_.cs().end(), [](const Choice& c) { return c.path == "img_task/btn_ok"; });
  if (banner == look_.cs().end()) return false;
  const bool takesMoney = t.kind == 2 || t.kind == 6;
  if ((t.kind == 14 && st.total_money < 15000 + reserve()) || (t.kind == 13 && st.power_num < 60) ||
      (takesMoney && st.total_money - t.amount < reserve()))
    return false;
  press(*banner);
  return true;
}

// The mortgage, when the story asks for it or a builder can spare it.
bool Bot::planRepay(const TaskNow& t) {
  const GameState& st = s();
  if (!(st.total_loan_num > 0 && st.total_money >= st.total_loan_num + 2000 + reserve() &&
        (t.kind == 10 || (st_.buysAssets && st.total_money >= st.total_loan_num + 50000))))
    return false;
  go({.confirmYes = true}, {"btn_repay", "ui_repay/ui_info0/btn_ok"}, {}, false);
  return true;
}

// The morning: take back what was rented out for the night.
bool Bot::planTakeBack() {
  const GameState& st = s();
  if (tookBackToday_ || !(st.car_is_employ || st.truck_is_employ)) return false;
  tookBackToday_ = true;
  if (st.car_is_employ)
    go({.confirmYes = true}, {"btn_main1", "ui_live/img_frame/btn_press6"}, {"把车收回"}, false);
  else
    go({.confirmYes = true}, {"btn_main1", "ui_live/img_frame/btn_press7"}, {"把货车收回"}, false);
  if (st.car_is_employ && st.truck_is_employ) tookBackToday_ = false;
  return true;
}

// What the current task asks to hold: the cooked portions, the pearls, the garden's insects.
bool Bot::planStoryNeeds(const TaskNow& t) {
  const GameState& st = s();
  App& a = g_.app();
  if (t.storyNow && (t.kind == 8) && st.cook_food_num[1] < t.amount) {
    const std::string food = a.cook_data().cell(0, 1);
    const std::string goods = a.shop_data().cell(0, 1);
    if (st.good_buy_num[1] < 10 && st.total_money > 1500 && !failedToday_.count("shop")) {
      go({.work = "shop"}, {"btn_main2", "ui_computer/img_frame/btn_press1"}, {goods}, true,
         (t.amount - st.cook_food_num[1] + 9) / 10);
      return true;
    }
    if (st.good_buy_num[1] >= 10 && !failedToday_.count("cook")) {
      go({.activity = "stall cooking", .work = "cook"}, {"btn_main1", "ui_live/img_frame/btn_press1"},
         {"做饭", "做" + food}, true);
      return true;
    }
  }
  if (t.storyNow && t.kind == 1 && st.good_buy_num[2] < t.amount && st.total_money > 3000 &&
      !failedToday_.count("pearl")) {
    go({.work = "pearl"}, {"btn_main2", "ui_computer/img_frame/btn_press1"}, {a.shop_data().cell(0, 2)}, false);
    return true;
  }
  if (t.storyNow && t.kind == 4 && st.catch_num[3] < t.amount) {
    const std::string garden = a.catch_data().cell(1, 0);
    if (!failedToday_.count(garden)) {
      go({.activity = "insects garden", .work = garden}, {"btn_main1", "ui_live/img_frame/btn_press3"}, {garden}, true);
      return true;
    }
  }
  return false;
}

// A petty loan when it buys at once a tool or vehicle the savings alone cannot.
bool Bot::planPettyLoan() {
  const GameState& st = s();
  if (!(st_.pettyLoan && !st.is_petty_loan && day_ >= 2 && loanBuysSooner() && !failedToday_.count("loan")))
    return false;
  go({.confirmYes = true, .work = "loan"}, {"btn_main2", "ui_computer/img_frame/btn_press6"}, {"借小额贷款"}, false);
  return true;
}

// Gambling: the cheapest tickets on most days, bigger ones once rich.
bool Bot::planGamble() {
  const GameState& st = s();
  if (!(st_.gambles && !gambledToday_ && st.total_money >= 8000)) return false;
  gambledToday_ = true;
  const bool slot = rng_() % 2 == 0;
  const int n = st.total_money >= 200000 ? 5 : 2;
  go({.activity = slot ? "slots" : "lottery"},
     {"btn_main2", slot ? "ui_computer/img_frame/btn_press8" : "ui_computer/img_frame/btn_press7"}, {"买1张"}, true, n);
  return true;
}

// The builder's assets that no work press offers: the station, when its nights pay it back.
bool Bot::planStation() {
  const GameState& st = s();
  if (!(st_.buysAssets && st_.without != "station" && !st.rubbish_is_buy &&
        st.total_money >= figures_.stationPrice + 20000 &&
        figures_.stationNight * nightsAhead() >= figures_.stationPrice && !failedToday_.count("station")))
    return false;
  go({.work = "station"}, {"btn_main1", "ui_live/img_frame/btn_press0"}, {"买下垃圾回收站"}, false);
  return true;
}

// The stall's employee, once the car is there: a nightly income for a deposit.
bool Bot::planEmployee() {
  const GameState& st = s();
  if (!(st_.buysAssets && st_.without != "employee" && !st.baitan_is_employ && st.car_state &&
        st.total_money >= figures_.employDeposit + 10000 + reserve() && !failedToday_.count("employee")))
    return false;
  go({.work = "employee"}, {"btn_main1", "ui_live/img_frame/btn_press1"}, {"雇人摆摊"}, false);
  return true;
}

// The work of the best promise, while there is power for it; the stall by its own steps.
bool Bot::planWork() {
  const Work* w = bestWork();
  if (!w || s().power_num <= 0) return false;
  if (w->activity == "stall") {
    if (planStall()) return true;
    failedToday_.insert("stall");
    plan();
    return true;
  }
  const Errand e{.activity = w->activity, .work = w->item.empty() ? w->activity : w->item};
  std::vector<std::string> route = {startsWith(w->entry, "ui_live") ? "btn_main1" : "btn_main2", w->entry};
  if (w->item.empty()) {
    if (w->activity == "resumes") route.push_back("ui_offer/ui_info0/img_frame/btn_info1");
    go(e, route, {}, false);
  } else if (!w->next.empty()) {
    go(e, route, {w->item, w->next}, false);
  } else {
    go(e, route, {w->item}, true);
  }
  return true;
}

// The evening: sell the catch, the ore and the garbage.
bool Bot::planEvening(const TaskNow& t) {
  if (soldToday_) return false;
  const GameState& st = s();
  App& a = g_.app();
  soldToday_ = true;
  std::vector<std::string> sell;
  for (int k = 0; k < 7; ++k) {
    if (st.fish_num[static_cast<std::size_t>(k)] > 0) sell.push_back(a.fish_data().cell(0, 5 + k) + "x");
    if (st.catch_num[static_cast<std::size_t>(k)] > 0 && !(k == 3 && (t.task == 0 || t.task == 7)))
      sell.push_back(a.catch_data().cell(0, 5 + k) + "x");
  }
  for (std::size_t k = 0; k < st.dig_num.size(); ++k) {
    if (st.dig_num[k] > 0) sell.push_back(a.dig_data().cell(0, static_cast<int>(k) + 5) + "x");
  }
  if (!sell.empty() && !failedToday_.count("sell")) {
    go({.work = "sell"}, {"btn_main2", "ui_computer/img_frame/btn_press2"}, {sell.front()}, false);
    soldToday_ = sell.size() == 1;
    return true;
  }
  bool garbage = false;
  for (auto v : st.rubbish_num) garbage = garbage || v > 0;
  if (!garbage) return false;
  soldToday_ = false;
  go({.activity = "garbage"}, {"btn_main1", "ui_live/img_frame/btn_press0"}, {"卖垃圾"}, false);
  return true;
}

// The vehicles rented out for the night, the car first.
bool Bot::planRentOut() {
  const GameState& st = s();
  if (!(st_.buysAssets && !rentedToday_ &&
        ((st.car_state && !st.car_is_employ) || (st.truck_state && !st.truck_is_employ))))
    return false;
  if (st.car_state && !st.car_is_employ) {
    go({.confirmYes = true}, {"btn_main1", "ui_live/img_frame/btn_press6"}, {"把车出租"}, false);
  } else {
    rentedToday_ = true;
    go({.confirmYes = true}, {"btn_main1", "ui_live/img_frame/btn_press7"}, {"把货车出租"}, false);
  }
  if (!(st.truck_state && !st.truck_is_employ)) rentedToday_ = true;
  return true;
}

// The stall's next step: set it up on a full stock, cook on a short one, buy the ingredients
// when they run out. False when the savings cannot spare the ingredients.
bool Bot::planStall() {
  GameState& st = s();
  App& a = g_.app();
  Errand e;
  const std::string food = a.cook_data().cell(0, 0);
  const int stock = st.cook_food_num[0];
  e.work = "stall";
  e.activity = "stall";
  if (stock >= kStallStock) {
    e.route = {"btn_main1", "ui_live/img_frame/btn_press1"};
    e.items = {"摆摊", "卖" + food};
  } else if (st.good_buy_num[0] >= 10) {
    e.route = {"btn_main1", "ui_live/img_frame/btn_press1"};
    e.items = {"做饭", "做" + food};
    e.repeat = true;
    e.maxTimes = std::min(st.good_buy_num[0] / 10, (kStallStock - stock + 9) / 10);
  } else {
    const int packs = (kStallStock - stock + 9) / 10;
    if (st.total_money - packs * 10 * a.shop_data().cellInt(1, 0) < reserve()) return false;
    e.work.clear();
    e.activity.clear();
    e.route = {"btn_main2", "ui_computer/img_frame/btn_press1"};
    e.items = {a.shop_data().cell(0, 0)};
    e.repeat = true;
    e.maxTimes = packs;
  }
  errand_ = e;
  hasErrand_ = true;
  return true;
}

}  // namespace dl::sim::bot
