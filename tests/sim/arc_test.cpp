// What the bots see of the whole game: a calendar that moves, the free money, the stock market
// played as a good player would (and replayed press for press), and strategies with an asset removed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "harness.hpp"
#include "scenario/script.hpp"
#include "sim/batch.hpp"

namespace dl::sim {

// What a game ended with: the savings and what went into the assets bought on the way.
std::int64_t heldAndInvested(const GameRecord& r) {
  std::int64_t worth = r.savings.back();
  for (const AssetRecord& a : r.assets) worth += a.price;
  return worth;
}

// A calendar day passes every ten game days and the bot comes back: the free money's ten videos
// are new each calendar day, never more than ten in one; with the calendar standing still the
// first ten are the last. The free money leaves the player richer; his savings alone may not
// show it on the last day, spent on an asset the other game has not bought yet.
TEST(Calendar, EachCalendarDayRenewsTheFreeMoneyAndNoneGivesMoreThanItsTen) {
  const Strategy& free = *findStrategy("builder+free");
  const int days = 35;  // calendar days 1 to 4
  for (std::uint64_t game = 0; game < 3; ++game) {
    const GameRecord moving = playGame(free, gameSeed(2, game), days, DALANG_TEST_DATA, false, false, 10);
    const GameRecord still = playGame(free, gameSeed(2, game), days, DALANG_TEST_DATA, false, false, 0);
    EXPECT_GT(moving.freeMoneyVideos, 10) << "game " << game;
    EXPECT_LE(moving.freeMoneyVideos, 4 * 10) << "game " << game;
    EXPECT_GT(still.freeMoneyVideos, 0) << "game " << game;
    EXPECT_LE(still.freeMoneyVideos, 10) << "game " << game;
    EXPECT_GT(heldAndInvested(moving), heldAndInvested(still)) << "game " << game;
    for (const GameRecord* r : {&moving, &still}) {
      EXPECT_EQ(r->days, days);
      for (const std::string& v : r->violations) ADD_FAILURE() << v;
    }
  }
  // a builder who never calls up the prompt on purpose sees none of it on most days
  const GameRecord plain = playGame(*findStrategy("builder"), gameSeed(2, 0), days, DALANG_TEST_DATA);
  EXPECT_EQ(plain.freeMoneyVideos, 0);
}

struct Tallied {
  double money = 0, power = 0;
};

// A builder's game that trades stocks, recorded with its restarts on new calendar days, replays
// through the scenario runner to the same save. What the presses on the stock panel moved in the
// replay, measured around each of its commands, is what the bot credited to the stock tiers.
TEST(StockBot, ARecordedGameReplaysToTheSameSaveAndTheStockIncomeAgrees) {
  const std::string dir = ::testing::TempDir() + "stock-bot-" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  const std::string file = dir + "/played.txt";
  GameRecord r;
  Tallied credited;
  for (std::uint64_t game = 0; game < 6 && credited.power == 0; ++game) {
    r = playGame(*findStrategy("builder"), gameSeed(4, game), 24, DALANG_TEST_DATA, false, false, 10, file);
    for (const char* tier : {"stock 0", "stock 1", "stock 2"}) {
      if (auto at = r.activities.find(tier); at != r.activities.end()) {
        for (const Tally& t : at->second) {
          credited.money += t.money;
          credited.power += t.power;
        }
      }
    }
  }
  ASSERT_GT(credited.power, 0) << "no builder traded stocks in 24 days";
  ASSERT_FALSE(r.finalSave.empty());
  const std::string text = test::readText(file);
  EXPECT_NE(text.find("\ndate 6 16\n"), std::string::npos);  // the calendar's next day, then the restart
  PlaythroughOptions o;
  o.dataDir = DALANG_TEST_DATA;
  o.saveDir = dir + "/replay";
  std::filesystem::create_directories(o.saveDir);
  Playthrough replay(o);
  std::istringstream in(text);
  std::ostringstream out;
  Tallied measured;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const std::vector<std::string> words = tokenize(line);
    if (words.empty()) continue;
    const bool stock = line.find("ui_work/") != std::string::npos;
    const std::int32_t money = replay.booted() ? replay.app().state.total_money : 0;
    const std::int32_t power = replay.booted() ? replay.app().state.power_num : 0;
    try {
      runCommand(replay, words, out);
    } catch (const std::exception& e) {
      FAIL() << "line " << number << ": " << line << ": " << e.what() << " (the record is " << file << ")";
    }
    if (stock) {
      measured.money += replay.app().state.total_money - money;
      measured.power += power - replay.app().state.power_num;
    }
  }
  EXPECT_EQ(replay.savedState(), r.finalSave);
  EXPECT_EQ(measured.power, credited.power);
  EXPECT_EQ(measured.money, credited.money);
  std::filesystem::remove_all(dir);
}

// A good player holds a position while the value shown is below what holding is worth and sells
// it above: over many positions, none sold at a value below the mean of the tier, and the tier pays
// more a point than selling at the first value would (the mean of one draw): the small tier, which
// the builder trades in the building phase. the small tier, which
// the builder trades in the building phase.
TEST(StockBot, HoldsLowValuesAndBeatsSellingAtOnce) {
  BatchOptions o;
  o.strategies = {"builder"};
  o.games = 8;
  o.days = 120;
  o.dataDir = DALANG_TEST_DATA;
  o.threads = 4;
  const auto report = nlohmann::json::parse(reportJson(o, runBatch(o), false));
  const auto& ipp = report["strategies"]["builder"]["income_per_power_point"];
  ASSERT_TRUE(ipp.contains("stock 0"));
  const double perPoint = ipp["stock 0"]["all"]["yuan_per_power"].get<double>();
  Playthrough g(test::inMemory(1));
  DataTable& t = g.app().stock_data();
  const double loss = t.cellInt(1, 4) / 100.0;
  const double once =
      loss * (t.cellInt(1, 2) + t.cellInt(1, 3)) / 2 + (1 - loss) * (t.cellInt(1, 5) + t.cellInt(1, 6)) / 2;
  EXPECT_GT(perPoint, once / t.cellInt(1, 1) + 15);
}

// "builder-car" is the builder that never buys the car: the removal test's strategy. A name that
// removes no asset the report knows is no strategy.
TEST(Removal, AStrategyWithAnAssetRemovedNeverBuysIt) {
  const Strategy* without = findStrategy("builder-car");
  ASSERT_NE(without, nullptr);
  EXPECT_EQ(without->without, "car");
  EXPECT_EQ(findStrategy("builder-car"), without);
  EXPECT_EQ(findStrategy("builder-nothing"), nullptr);
  EXPECT_EQ(findStrategy("nobody-permit"), nullptr);
  bool bought = false;
  for (std::uint64_t game = 0; game < 3; ++game) {
    const GameRecord with = playGame(*findStrategy("builder"), gameSeed(6, game), 120, DALANG_TEST_DATA);
    const GameRecord none = playGame(*without, gameSeed(6, game), 120, DALANG_TEST_DATA);
    for (const AssetRecord& a : with.assets) bought = bought || a.name == "car";
    for (const AssetRecord& a : none.assets) EXPECT_NE(a.name, "car");
    EXPECT_EQ(none.activities.count("car"), 0u);
    EXPECT_EQ(none.activities.count("car rent"), 0u);
  }
  EXPECT_TRUE(bought) << "the plain builder never bought the car";
}

}  // namespace dl::sim
