// Money texts and the three operations that change savings, mortgage and power.
#include <climits>

#include "harness.hpp"

namespace dl {
namespace {

using test::GameFixture;

// Whole ten-thousands come before 万 and the remainder follows without zero padding, so 10050 reads
// "1万50"; a remainder of zero is dropped, as in 200000, "20万". INT32_MAX, 2147483647, splits into
// 214748 and 3647. Negative amounts give an empty text.
TEST(GetMoneyStr, TenThousandsThenTheRest) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "0"},         {1, "1"},          {9999, "9999"},     {10000, "1万"},
      {10050, "1万50"}, {10500, "1万500"}, {12345, "1万2345"}, {200000, "20万"},
      {-1, ""},         {-10000, ""},      {-12345, ""},       {INT32_MAX, "214748万3647"},
      {INT32_MIN, ""}};
  for (auto& [n, text] : cases) EXPECT_EQ(App::getMoneyStr(n), text) << n;
}

struct Money : GameFixture {
  // The balances go in as saved prefs, so a case can start right at a limit.
  Playthrough& boot(std::int32_t money, std::int32_t loan, std::int32_t power) {
    return startWith({{"first_game", 1}, {"total_money", money}, {"total_loan_num", loan}, {"power_num", power}});
  }
};

TEST_F(Money, DealMoneyClampsAtZeroAndSaturatesSavesAndShows) {
  struct Case {
    std::int32_t start, change, result;
  };
  // 300 - 500 stops at 0 instead of leaving a debt, and INT32_MAX - 5 + 100 stops at INT32_MAX
  // instead of wrapping to a negative sum.
  const Case cases[] = {{300, -500, 0},      {300, -300, 0},
                        {300, 200, 500},     {INT32_MAX - 5, 100, INT32_MAX},
                        {100, INT32_MIN, 0}, {INT32_MAX, INT32_MAX, INT32_MAX}};
  for (const Case& c : cases) {
    Playthrough& game = boot(c.start, 1000, 10);
    game.app().dealMoney(c.change);
    // The state, the saved pref and the label are checked separately, since a change has to reach
    // all three.
    EXPECT_EQ(game.app().state.total_money, c.result) << c.start << " + " << c.change;
    EXPECT_EQ(game.pref("total_money"), c.result);
    EXPECT_EQ(game.text("txt_money"), "存款: " + App::getMoneyStr(c.result) + "元");
  }
}

TEST_F(Money, DealLoanPaidOffHidesTheRepayButton) {
  Playthrough& game = boot(5000, 800, 10);
  game.app().dealLoan(-800);
  EXPECT_EQ(game.app().state.total_loan_num, 0);
  EXPECT_EQ(game.text("txt_dai_kuan"), "房贷: 已还清");
  EXPECT_FALSE(game.shown("btn_repay"));
  // Repaying beyond a cleared loan leaves it at 0.
  game.app().dealLoan(-50);
  EXPECT_EQ(game.pref("total_loan_num"), 0);
  // The first call takes the loan from 0 to the limit; the second has to saturate there.
  game.app().dealLoan(INT32_MAX);
  game.app().dealLoan(INT32_MAX);
  EXPECT_EQ(game.app().state.total_loan_num, INT32_MAX);
  EXPECT_TRUE(game.shown("btn_repay"));
}

TEST_F(Money, UsePowerStaysBetweenZeroAndTheLevelMaximum) {
  Playthrough& probe = boot(0, 0, 0);
  // The maximum is read from a boot that differs from the cases only in power, so it holds for all
  // of them.
  const std::int32_t max = probe.app().maxPower();
  struct Case {
    std::int32_t start, change, result;
  };
  const Case cases[] = {
      {max - 10, 50, max},       {10, -30, 0}, {10, -10, 0}, {max, 0, max}, {5, INT32_MAX, max}, {5, INT32_MIN, 0},
      {max / 2, -1, max / 2 - 1}};
  for (const Case& c : cases) {
    Playthrough& game = boot(0, 0, c.start);
    game.app().usePower(c.change);
    EXPECT_EQ(game.app().state.power_num, c.result) << c.start << " + " << c.change;
    EXPECT_EQ(game.pref("power_num"), c.result);
    EXPECT_EQ(game.text("txt_power"), std::to_string(c.result) + "." + std::to_string(max));
  }
}

TEST(Saturation, AddAndMultiplyStopAtTheLimits) {
  EXPECT_EQ(satAdd(INT32_MAX, 1), INT32_MAX);
  EXPECT_EQ(satAdd(INT32_MIN, -1), INT32_MIN);
  EXPECT_EQ(satAdd(-5, 3), -2);
  // The product, 10000000000, is beyond the 32-bit range.
  EXPECT_EQ(satMul(100000, 100000), INT32_MAX);
  EXPECT_EQ(satMul(-100000, 100000), INT32_MIN);
  EXPECT_EQ(satMul(-3, 7), -21);
}

struct WeightedDraw : GameFixture {};

TEST_F(WeightedDraw, BandsLieEndToEndFromZeroInListOrder) {
  Playthrough& game = start();
  struct Case {
    std::vector<int> weights;
    int draw;
    int index;
  };
  // Weights {30, 0, 70} give index 0 the draws 0 to 29 and index 2 those from 30 to 99; the zero
  // weight has no band. {20, 20} ends at 39, so a draw of 40 gives -1.
  const Case cases[] = {
      {{30, 0, 70}, 0, 0}, {{30, 0, 70}, 29, 0}, {{30, 0, 70}, 30, 2}, {{30, 0, 70}, 99, 2}, {{20, 20}, 39, 1},
      {{20, 20}, 40, -1},  {{20, 20}, 99, -1},   {{}, 0, -1},          {{-5, 10}, 0, 1},     {{-5, 10}, 10, -1},
      {{150}, 99, 0},      {{0, 0, 100}, 50, 2}, {{50, 60}, 99, 1},    {{1}, 0, 0},          {{1}, 1, -1},
  };
  for (const Case& c : cases) {
    game.random.push({c.draw});
    EXPECT_EQ(game.app().getRand_index(c.weights), c.index) << "draw " << c.draw;
    // The queued number is used up even when the list is empty.
    EXPECT_EQ(game.random.queued(), 0u);
  }
  EXPECT_TRUE(game.random.problems.empty());
}

}  // namespace
}  // namespace dl
