// The report's arc figures summed from games whose answer is known by construction: the days of
// purchases and unlocks, the share of eventful days, the longest stretch, the story phases' best
// over second, the assets' payback against the work they displaced, and the removal test.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "sim/batch.hpp"

namespace dl::sim {
namespace {

GameRecord won(int day, std::vector<ArcEvent> events) {
  GameRecord g;
  g.outcome = 1;
  g.endDay = day;
  g.days = day;
  g.taskDay.fill(-1);
  g.events = std::move(events);
  return g;
}

Tally tally(double money, double power) {
  Tally t;
  t.money = money;
  t.power = power;
  return t;
}

AssetRecord asset(const std::string& name, int day, std::int64_t price, int gross, int net) {
  AssetRecord a;
  a.name = name;
  a.boughtDay = day;
  a.price = price;
  a.paybackDay = gross;
  a.netPaybackDay = net;
  return a;
}

// Two builder games and the same two seeds played without the car, the truck, the reservoir rod
// and the small stock tier.
struct Fixture {
  BatchOptions o;
  BatchResult r;
  nlohmann::json report;

  Fixture() {
    o.strategies = {"builder", "builder-car", "builder-truck", "builder-rod 1", "builder-stock 0"};
    o.games = 2;
    o.days = 40;
    // game 0: the last task starts on day 20, so its arc is days 1 to 20; the second "buy car" is
    // no first purchase, the station on day 25 falls after the arc's end
    GameRecord a = won(30, {{2, "task 0"},
                            {3, "buy car"},
                            {3, "open bricks intermediate"},
                            {10, "buy truck"},
                            {12, "buy car"},
                            {25, "buy station"}});
    const int taskDays[14] = {1, 1, 2, 2, 2, 3, 5, 8, 10, 12, 14, 15, 20, 30};
    for (std::size_t t = 0; t < 14; ++t) a.taskDay[t] = taskDays[t];
    a.finalTaskNights = 10;
    a.earlyWork = 6000;
    a.assets = {asset("car", 3, 30000, 8, 20), asset("truck", 10, 150000, 15, -1)};
    a.activities["stock 0"][1] = tally(500, 40);
    a.byStory["bricks intermediate"][1] = tally(2200, 100);
    a.byStory["stall cooking"][1] = tally(1400, 100);
    a.byStory["stock 0"][1] = tally(500, 6);  // under 2% of the phase's power: left out
    a.byStory["truck"][2] = tally(9000, 100);
    // game 1: no last task, so its arc runs to the win on day 40
    GameRecord b = won(40, {{5, "buy car"}, {5, "task 0"}, {30, "buy truck"}});
    b.taskDay[0] = 5;
    b.taskDay[1] = 15;
    b.earlyWork = 3000;
    b.assets = {asset("car", 5, 30000, 10, 30)};
    b.byStory["bricks intermediate"][1] = tally(2200, 100);
    b.byStory["stall cooking"][1] = tally(1600, 100);

    a.targetReached = b.targetReached = true;
    GameRecord noCar0 = won(29, {}), noCar1 = won(43, {});  // 1 day sooner, 3 later: +1 on average
    noCar1.targetReached = true;
    GameRecord noTruck0 = won(35, {}), noTruck1;  // 5 later; game 1 unfinished in 40 days
    noTruck1.days = 40;
    noTruck1.taskDay.fill(-1);
    r.games = {a, b, noCar0, noCar1, noTruck0, noTruck1, won(30, {}), won(40, {}), won(30, {}), won(40, {})};
    report = nlohmann::json::parse(reportJson(o, r, false));
  }

  const nlohmann::json& builder() const { return report["strategies"]["builder"]; }
};

TEST(Report, TheArcCountsFirstDaysEventfulDaysAndTheLongestStretchUpToTheLastTask) {
  const Fixture f;
  const auto& arc = f.builder()["arc"];
  const auto& first = arc["first_day"];
  EXPECT_EQ(first["buy car"]["median"], 4);  // days 3 and 5, not the second purchase on 12
  EXPECT_EQ(first["buy car"]["n"], 2);
  EXPECT_EQ(first["buy truck"]["median"], 20);
  EXPECT_EQ(first["buy station"]["n"], 1);
  EXPECT_EQ(first["buy station"]["share_of_games"], 0.5);
  EXPECT_EQ(first["open bricks intermediate"]["median"], 3);
  // eventful days 2, 3, 10, 12 of 20 and 5, 30 of 40
  EXPECT_DOUBLE_EQ(arc["active_day_share"].get<double>(), 6.0 / 60.0);
  // quiet days 13 to 20 in game 0, 6 to 29 in game 1
  EXPECT_EQ(arc["longest_quiet_stretch"]["min"], 8);
  EXPECT_EQ(arc["longest_quiet_stretch"]["max"], 24);
  EXPECT_EQ(arc["longest_task_gap"]["min"], 5);   // task 11 (day 15) to the last (20)
  EXPECT_EQ(arc["longest_task_gap"]["max"], 10);  // task 0 (day 5) to task 1 (15)
  EXPECT_EQ(arc["final_task_nights"]["n"], 1);
  EXPECT_EQ(arc["final_task_nights"]["median"], 10);
  EXPECT_EQ(arc["first_asset_of_10000_day"]["median"], 4);
  EXPECT_DOUBLE_EQ(arc["days_1_to_5_work_over_nights"]["median"].get<double>(), 1.5);  // 6000 and 3000 over 3000
}

TEST(Report, AStoryPhaseWeighsItsWorksOverAllGamesAndLeavesOutTheSmallOnes) {
  const Fixture f;
  const auto& building = f.builder()["story_phases"]["building"];
  EXPECT_EQ(building["best"], "bricks intermediate");
  EXPECT_EQ(building["second"], "stall cooking");
  // 4400 / 200 over 3000 / 200, not the mean of the games' own ratios
  EXPECT_DOUBLE_EQ(building["best_over_second"].get<double>(), 1.47);
  EXPECT_EQ(building["works"]["stock 0"]["yuan_per_power"], 83.33);
  // a phase of one work has no second
  EXPECT_FALSE(f.builder()["story_phases"]["growth"].contains("best_over_second"));
  EXPECT_FALSE(f.builder()["story_phases"].contains("final"));
}

TEST(Report, AnAssetsPaybackAgainstTheDisplacedWorkCountsOnlyTheBuyersItPaidBack) {
  const Fixture f;
  const auto& car = f.builder()["assets_payback_days"]["car"];
  EXPECT_EQ(car["bought"], 2);
  EXPECT_EQ(car["median"], 9);
  EXPECT_EQ(car["net_of_displaced_work"]["median"], 25);
  EXPECT_EQ(car["net_paid_back_share"], 1.0);
  EXPECT_EQ(car["bought_on_day"]["median"], 4);
  const auto& truck = f.builder()["assets_payback_days"]["truck"];
  EXPECT_EQ(truck["bought"], 1);
  EXPECT_EQ(truck["paid_back_share"], 1.0);
  EXPECT_EQ(truck["net_of_displaced_work"]["n"], 0);
  EXPECT_EQ(truck["net_paid_back_share"], 0.0);
  const std::string html = reportHtml(f.report.dump());
  const auto row = html.find("<td>builder</td><td>truck</td>");
  ASSERT_NE(row, std::string::npos);
  EXPECT_NE(html.substr(row, html.find("</tr>", row) - row).find("never"), std::string::npos);
}

TEST(Report, ARemovalThatWinsAsSoonIsATrapUnlessTheAssetWentUnused) {
  const Fixture f;
  const auto& removal = f.report["removal"]["builder"];
  struct Case {
    const char* asset;
    double later, error;
    bool trap, unused;
  };
  // the car: -1 and +3 days, a mean of 1 with a standard error of 2; the truck: +5, and the
  // unfinished game counts as won on day 40; the rod was never bought; the stock tier was traded
  const Case cases[] = {
      {"car", 1, 2, true, false},
      {"truck", 2.5, 2.5, false, false},
      {"rod 1", 0, 0, false, true},
      {"stock 0", 0, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asset);
    ASSERT_TRUE(removal.contains(c.asset));
    const auto& one = removal[c.asset];
    EXPECT_DOUBLE_EQ(one["days_later_without"].get<double>(), c.later);
    EXPECT_DOUBLE_EQ(one["days_later_standard_error"].get<double>(), c.error);
    EXPECT_EQ(one["trap"], c.trap);
    EXPECT_EQ(one.value("unused", false), c.unused);
    EXPECT_EQ(one["win_day_with"], 35);
  }
  EXPECT_EQ(removal["car"]["target_reached_with"], 1.0);
  EXPECT_EQ(removal["car"]["target_reached_without"], 0.5);
  EXPECT_EQ(removal["truck"]["target_reached_without"], 0.0);
  EXPECT_EQ(removal["truck"]["win_day_without"], 35);  // the one game it won
  EXPECT_EQ(removal["truck"]["win_rate_without"], 0.5);
}

// What a played game records for its assets: the payback against the displaced work never comes
// before the gross one, an asset whose work displaced other work pays back later against it, and
// an asset not paid back either way has not earned its price.
TEST(Report, AGamesNetPaybackFollowsTheWorkItsAssetsDisplaced) {
  const GameRecord g = playGame(*findStrategy("builder"), gameSeed(8, 0), 120, DALANG_TEST_DATA);
  ASSERT_FALSE(g.assets.empty());
  bool displacedWork = false;
  for (const AssetRecord& a : g.assets) {
    SCOPED_TRACE(a.name);
    EXPECT_GE(a.displaced, 0);
    if (a.paybackDay < 0) {
      EXPECT_LT(a.earned, a.price);
    }
    if (a.netPaybackDay < 0) {
      EXPECT_LT(static_cast<double>(a.earned) - a.displaced, static_cast<double>(a.price));
    }
    if (a.netPaybackDay >= 0) {
      EXPECT_GE(a.paybackDay, 0);
      EXPECT_GE(a.netPaybackDay, a.paybackDay);
    }
    if (a.displaced > 0 && a.paybackDay >= 0 && a.netPaybackDay > a.paybackDay) displacedWork = true;
  }
  EXPECT_TRUE(displacedWork) << "no asset paid back later against the work it displaced than gross";
}

}  // namespace
}  // namespace dl::sim
