// Savings, mortgage and power: clamped, saved at once, shown at once.
#include <algorithm>
#include <limits>

#include "core/App.hpp"

namespace dl {

// Changes savings, mortgage and power without overflow and turns amounts into text. Each change is
// signed and goes through satAdd, which sums in 64 bits and stops at the 32-bit limits; it is then
// clamped, stored by App::set and redrawn.
std::int32_t satAdd(std::int32_t a, std::int32_t b) {
  const std::int64_t s = static_cast<std::int64_t>(a) + b;
  if (s > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (s < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(s);
}

// The 64-bit product cannot overflow: 100000 * 30000 gives 2147483647, not a wrapped negative.
std::int32_t satMul(std::int32_t a, std::int32_t b) {
  const std::int64_t p = static_cast<std::int64_t>(a) * b;
  if (p > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (p < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(p);
}

// Splits at 10000 and drops an empty remainder: 125000 reads "12万5000", 120000 reads "12万".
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
  // The lowest 32-bit value has no positive counterpart, so it is shown as the highest instead of
  // being negated.
  if (t_num < 0)
    return "-" + getMoneyStr(t_num == std::numeric_limits<std::int32_t>::min()
                                 ? std::numeric_limits<std::int32_t>::max()
                                 : -t_num);
  return "0";
}

void App::dealMoney(std::int32_t num) {
  set(state.total_money, std::max(satAdd(state.total_money, num), 0));
  refrushTop();
}

void App::dealLoan(std::int32_t num) {
  set(state.total_loan_num, std::max(satAdd(state.total_loan_num, num), 0));
  refrushTop();
}

// Positive num restores, negative spends: with a limit of 10, 8 + 5 gives 10 and 3 - 5 gives 0.
void App::usePower(std::int32_t num) {
  set(state.power_num, std::max(std::min(satAdd(state.power_num, num), maxPower()), 0));
  refrushPower();
}

}  // namespace dl
