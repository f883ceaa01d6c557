// Savings, mortgage and power: clamped, saved at once, shown at once.
#include <limits>

#include "core/App.hpp"

namespace dl {

std::int32_t satAdd(std::int32_t a, std::int32_t b) {
  const std::int64_t s = static_cast<std::int64_t>(a) + b;
  if (s > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (s < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(s);
}

std::int32_t satMul(std::int32_t a, std::int32_t b) {
  const std::int64_t p = static_cast<std::int64_t>(a) * b;
  if (p > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (p < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(p);
}

std::string App::getMoneyStr(std::int32_t t_num) {
  std::string s;
  if (t_num >= 10000) s += std::to_string(t_num / 10000) + "万";
  const std::int32_t r = t_num % 10000;
  if (r >= 1) s += std::to_string(r);
  if (t_num == 0) s += "0";
  return s;
}

std::string App::signedMoneyStr(std::int32_t t_num) {
  if (t_num > 0) return "+" + getMoneyStr(t_num);
  if (t_num < 0)
    return "-" + getMoneyStr(t_num == std::numeric_limits<std::int32_t>::min()
                                 ? std::numeric_limits<std::int32_t>::max()
                                 : -t_num);
  return "0";
}

void App::dealMoney(std::int32_t num) {
  state.total_money = satAdd(state.total_money, num);
  if (state.total_money < 0) state.total_money = 0;
  save("total_money", state.total_money);
  refrushTop();
}

void App::dealLoan(std::int32_t num) {
  state.total_loan_num = satAdd(state.total_loan_num, num);
  if (state.total_loan_num < 0) state.total_loan_num = 0;
  save("total_loan_num", state.total_loan_num);
  refrushTop();
}

void App::usePower(std::int32_t num) {
  state.power_num = satAdd(state.power_num, num);
  const std::int32_t max = maxPower();
  if (state.power_num >= max) state.power_num = max;
  if (state.power_num < 0) state.power_num = 0;
  save("power_num", state.power_num);
  refrushPower();
}

}  // namespace dl
