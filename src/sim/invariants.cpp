// What must hold after every day of every game, and is recorded when it does not:
//   Bot::checkInvariants   savings, mortgage, power and holdings in range, the save as the game,
//                          no logged error
#include "sim/bot_parts.hpp"

namespace dl::sim::bot {

void Bot::checkInvariants() {
  const GameState& st = s();
  auto bad = [&](const std::string& what) {
    if (rec_.violations.size() < 20) rec_.violations.push_back("day " + std::to_string(day_) + ": " + what);
  };
  if (st.total_money < 0) bad("savings below 0");
  if (st.total_loan_num < 0) bad("mortgage below 0");
  if (st.power_num < 0 || st.power_num > g_.app().maxPower()) bad("power outside 0..max");
  for (auto* arr : {&st.fish_num, &st.catch_num}) {
    for (auto v : *arr) {
      if (v < 0) bad("a holding below 0");
    }
  }
  for (auto v : st.good_buy_num) {
    if (v < 0) bad("a good below 0");
  }
  if (g_.prefs->get("total_money", st.total_money) != st.total_money) bad("the saved savings differ from the game's");
  if (!g_.log.errors.empty()) {
    bad("logged error: " + g_.log.errors.front());
    g_.log.errors.clear();
  }
}

}  // namespace dl::sim::bot
