// The bot's model of what the works pay, from the tables and from what it measured:
//   Bot::buildWorks                  every work with what the tables promise it: the life menu's,
//                                    the media's, the stocks', the places'; the plans' figures
//   priors                           resumes, stocks, places, garbage, mining, videos, live
//                                    selling, the stall
//   Bot::readPrices, Bot::heldValue  what the holdings sell for
//   Bot::workValue                   a work's promise, weighed with what it brought
//   Bot::bestValueWithout            the best promise open without an asset
//   Bot::levelOpen, Bot::openToday   whether a work's level, fans or asset let it be done
//   Bot::nightCharges, Bot::reserve  what a night takes, what savings must keep
//   Bot::nightsAhead, Bot::paysBack  whether a tool or vehicle pays back its price
#include <algorithm>
#include <cmath>
#include <limits>

#include "sim/bot_parts.hpp"

namespace dl::sim::bot {

namespace {

// The expected value of max(X, floor) for X uniform over [a, b].
double expectedAtLeast(double a, double b, double floor) {
  if (a > b) std::swap(a, b);
  if (floor <= a) return (a + b) / 2;
  if (floor >= b) return floor;
  const double above = (b - floor) / (b - a);
  return above * (b + floor) / 2 + (1 - above) * floor;
}

}  // namespace

void Bot::buildWorks() {
  const GameState& st = s0();
  videoGain_ = 1 + st.bmob_rand / 100.0 * std::max(0, st.bmob_free_bs - 1);
  addLifeWorks();
  addMediaWorks();
  addStockWorks();
  addPlaceWorks();
  for (Work& w : works_) {
    // a dig finds nothing one time in five and gold one in twelve: a day's digs tell little of
    // the mine against the table, and a few poor ones must not turn the bot from what it paid for
    w.tableOnly = w.asset == "permit";
    w.key = w.item.empty() ? w.activity : w.item;
    w.id = failedToday_.id(w.key);
    w.learned = &learned_[w.key];
  }
  for (int k = 1; k <= 3; ++k) {
    channels_[static_cast<std::size_t>(k)] = channelOdds(k);
    lives_[static_cast<std::size_t>(k)] = liveOdds(k);
  }
  opened_.assign(works_.size(), 0);
  fanVideo_ = bestFanVideo();
  fanTarget_ = g_.app().live_data().cellInt(3, 1);
  readPrices();
  readPlanFigures();
}

// A delivery or brick-moving job of a level: its pay less the late days' fines, per power point.
double Bot::jobPrior(int level, bool bricks) const {
  DataTable& t = g_.app().job_data();
  const int r = bricks ? 8 : 0, c = level + 1;
  const double late = t.cellInt(c, r + 6) / 100.0;
  const double pay = bricks ? t.cellInt(c, r + 2) * (t.cellInt(c, r + 3) + t.cellInt(c, r + 4)) / 2.0
                            : t.cellInt(c, r + 2) + (t.cellInt(c, r + 3) + t.cellInt(c, r + 4)) / 2.0;
  return ((1 - late) * pay - late * t.cellInt(c, r + 5)) / std::max(1, t.cellInt(c, r + 1));
}

// A shift of the car or the truck: the middle of its income, per power point.
double Bot::shiftPrior(int least, int most, int power) const {
  App& a = g_.app();
  return (a.general(least) + a.general(most)) / 2.0 / std::max(1, a.general(power));
}

// The life menu's works but the places, and the resumes, with what a player who read the tables
// expects of each per power point.
void Bot::addLifeWorks() {
  works_ = {
      {"garbage", "ui_live/img_frame/btn_press0", "捡垃圾", garbagePrior(), true, ""},
      {"delivery junior", "ui_live/img_frame/btn_press4", "初级外卖", jobPrior(0, false), true, "", true},
      {"bricks junior", "ui_live/img_frame/btn_press5", "初级搬砖", jobPrior(0, true), true, "", true},
      {"delivery intermediate", "ui_live/img_frame/btn_press4", "中级外卖", jobPrior(1, false), false, "", true},
      {"bricks intermediate", "ui_live/img_frame/btn_press5", "中级搬砖", jobPrior(1, true), false, "", true},
      {"delivery senior", "ui_live/img_frame/btn_press4", "高级外卖", jobPrior(2, false), false, "", true},
      {"bricks senior", "ui_live/img_frame/btn_press5", "高级搬砖", jobPrior(2, true), false, "", true},
      {"car", "ui_live/img_frame/btn_press6", "网约车",
       shiftPrior(gen::car_income_least, gen::car_income_most, gen::car_power), false, "car", true},
      {"truck", "ui_live/img_frame/btn_press7", "开货车",
       shiftPrior(gen::truck_income_least, gen::truck_income_most, gen::truck_power), false, "truck", true},
      {"mining", "ui_live/img_frame/btn_press8", "", miningPrior(), false, "permit", true},
      {"resumes", "ui_computer/img_frame/btn_press3", "", resumePrior(), true, ""},
  };
  works_.push_back({"stall", "ui_live/img_frame/btn_press1", "", stallPrior(), true, ""});
}

// The short videos by channel and the live-selling offers, valued by the channel and the fans.
void Bot::addMediaWorks() {
  App& a = g_.app();
  const char* const videoNames[] = {"cooking video", "joke video", "stunt video"};
  for (int k = 1; k <= 3; ++k)
    works_.push_back(
        {videoNames[k - 1], "ui_computer/img_frame/btn_press4", a.video_data().cell(k, 0), 0, true, "", false, k});
  const char* const liveNames[] = {"live local goods", "live appliances", "live skin care"};
  for (int k = 1; k <= 3; ++k)
    works_.push_back({liveNames[k - 1], "ui_computer/img_frame/btn_press5", "带货" + a.live_data().cell(k, 0), 0, true,
                      "", false, 0, k});
}

// The three stock tiers, each sold when the value shown beats holding.
void Bot::addStockWorks() {
  DataTable& t = g_.app().stock_data();
  for (int k = 0; k < 3; ++k) readStockOdds(k);
  for (int k = 0; k < 3; ++k) {
    Work w{"stock " + std::to_string(k),
           "ui_computer/img_frame/btn_press0",
           "投资" + t.cell(k + 1, 0) + "万",
           0,
           false,
           "stock " + std::to_string(k),
           true};
    // sold when the value shown beats holding, so the first value is worth at least the second's threshold
    const double v1 = stockHold_[static_cast<std::size_t>(k)][0];
    const double loss = std::clamp(t.cellInt(k + 1, 4), 0, 100) / 100.0;
    w.prior = (loss * expectedAtLeast(t.cellInt(k + 1, 2), t.cellInt(k + 1, 3), v1) +
               (1 - loss) * expectedAtLeast(t.cellInt(k + 1, 5), t.cellInt(k + 1, 6), v1)) /
              std::max(1, t.cellInt(k + 1, 1));
    w.next = "黑锌矿业";
    w.needs = static_cast<std::int64_t>(t.cellInt(k + 1, 0)) * 10000;
    works_.push_back(w);
  }
}

// The fishing and insect places, each opened by its rod or net.
void Bot::addPlaceWorks() {
  App& a = g_.app();
  auto placeName = [](DataTable& t, int c) { return t.cell(c, 0); };
  const char* const fishNames[] = {"fish river", "fish reservoir", "fish sea"};
  const char* const catchNames[] = {"insects garden", "insects orchard", "insects forest"};
  for (int p = 0; p < 3; ++p) {
    works_.push_back({fishNames[p], "ui_live/img_frame/btn_press2", placeName(a.fish_data(), p + 1),
                      placePrior(a.fish_data(), p + 1), p == 0, std::string("rod ") + std::to_string(p)});
    works_.push_back({catchNames[p], "ui_live/img_frame/btn_press3", placeName(a.catch_data(), p + 1),
                      placePrior(a.catch_data(), p + 1), p == 0, std::string("net ") + std::to_string(p)});
  }
}

// The tasks and the general figures the plans weigh.
void Bot::readPlanFigures() {
  App& a = g_.app();
  for (int t = 0; t < 14; ++t) {
    figures_.taskKind[static_cast<std::size_t>(t)] = a.task_data().cellInt(0, t);
    figures_.taskAmount[static_cast<std::size_t>(t)] = a.task_data().cellInt(2, t);
  }
  figures_.loanPrincipal = a.general(gen::loan_principal);
  figures_.stationLoss = a.general(gen::station_loss_least);
  figures_.stationPrice = a.general(gen::station_price);
  const double gain = std::clamp(a.general(gen::station_gain_chance), 0, 100) / 100.0;
  figures_.stationNight = gain * (a.general(gen::station_gain_least) + a.general(gen::station_gain_most)) / 2 +
                          (1 - gain) * (a.general(gen::station_loss_least) + a.general(gen::station_loss_most)) / 2;
  figures_.employDeposit = a.general(gen::employ_deposit);
}

// Resumes, every offer taken: the offers' wages for the power of the sending and of the jobs.
double Bot::resumePrior() const {
  DataTable& t = g_.app().offer_data();
  double total = 0, money = 0, power = g_.app().general(gen::offer_power);
  for (int r = 0; r < t.rowCount(); ++r) total += std::max(0, t.cellInt(3, r));
  for (int r = 0; r + 1 < t.rowCount(); ++r) {
    const double p = std::max(0, t.cellInt(3, r)) / std::max(1.0, total);
    money += p * t.cellInt(1, r);
    power += p * t.cellInt(2, r);
  }
  return money / std::max(1.0, power);
}

// A stock position shows a fresh value at each of its two chances and is sold by force at a
// third: with one chance left, holding is worth the mean; with two, the mean of the better of
// the next value and that.
void Bot::readStockOdds(int tier) {
  DataTable& t = g_.app().stock_data();
  const int c = tier + 1;
  const double loss = std::clamp(t.cellInt(c, 4), 0, 100) / 100.0;
  const double lossLo = t.cellInt(c, 3), lossHi = t.cellInt(c, 2), gainLo = t.cellInt(c, 5), gainHi = t.cellInt(c, 6);
  auto atLeast = [&](double floor) {
    return loss * expectedAtLeast(lossLo, lossHi, floor) + (1 - loss) * expectedAtLeast(gainLo, gainHi, floor);
  };
  const double mean = loss * (lossLo + lossHi) / 2 + (1 - loss) * (gainLo + gainHi) / 2;
  stockHold_[static_cast<std::size_t>(tier)] = {atLeast(mean), mean};
}

void Bot::readPrices() {
  App& a = g_.app();
  for (std::size_t k = 0; k < prices_.fish.size(); ++k) {
    prices_.fish[k] = a.fish_data().cellInt(4, static_cast<int>(k) + 5);
    prices_.insect[k] = a.catch_data().cellInt(4, static_cast<int>(k) + 5);
  }
  for (std::size_t k = 0; k < prices_.garbage.size(); ++k)
    prices_.garbage[k] = a.rubbish_data().cellInt(4, static_cast<int>(k));
  for (std::size_t k = 0; k < prices_.ore.size(); ++k)
    prices_.ore[k] = a.dig_data().cellInt(2, static_cast<int>(k) + 5);
  for (std::size_t f = 0; f < prices_.portion.size(); ++f) {
    prices_.portion[f] = a.cook_data().cellInt(3, static_cast<int>(f));
    prices_.ingredient[f] = a.shop_data().cellInt(1, static_cast<int>(f));
  }
}

// A fishing or insect place: the average catch at the market's prices, for its power.
double Bot::placePrior(DataTable& t, int place) const {
  double perPiece = 0;
  for (int k = 0; k < 7; ++k) perPiece += t.cellInt(place, 5 + k) / 100.0 * t.cellInt(4, 5 + k);
  const double pieces = (t.cellInt(place, 13) + t.cellInt(place, 14)) / 2.0;
  return pieces * perPiece / std::max(1, t.cellInt(place, 4));
}

// A picking: the average find at the panel's prices, for its power and the keeper's chase.
double Bot::garbagePrior() const {
  App& a = g_.app();
  DataTable& t = a.rubbish_data();
  double yuan = t.cellInt(1, 6) / 100.0 * (t.cellInt(2, 6) + t.cellInt(3, 6)) / 2.0;
  for (int k = 0; k < 5; ++k)
    yuan += t.cellInt(1, k) / 100.0 * (t.cellInt(2, k) + t.cellInt(3, k)) / 2.0 * t.cellInt(4, k);
  const double power = a.general(gen::rubbish_power) + t.cellInt(1, 5) / 100.0 * t.cellInt(5, 5);
  return yuan / std::max(1.0, power);
}

// A dig: the average find at the mine's prices, for its power.
double Bot::miningPrior() const {
  DataTable& t = g_.app().dig_data();
  double perPiece = 0;
  for (int r = 5; r <= 7; ++r) perPiece += t.cellInt(1, r) / 100.0 * t.cellInt(2, r);
  return (t.cellInt(1, 2) + t.cellInt(1, 3)) / 2.0 * perPiece / std::max(1, t.cellInt(1, 1));
}

// A short video pays the channel's reward level after its own change, and a good one raises
// the level for every later video until a ban clears it: what a player who posts until the ban
// expects per power point, from the level the channel has now.
ChannelOdds Bot::channelOdds(int column) const {
  DataTable& t = g_.app().video_data();
  auto chance = [&](int r) { return std::max(0, t.cellInt(column, r)) / 100.0; };
  auto mid = [&](int r) { return (t.cellInt(column, r) + t.cellInt(column, r + 1)) / 2.0; };
  const double good = chance(4), bad = chance(11), ban = std::max(0.005, chance(17));
  const double drift = good * mid(7) - bad * mid(14);
  const double lifeVideos = 1 / ban;
  return {good + bad, std::max(0.0, drift) * lifeVideos / 2, std::max(1, t.cellInt(column, 1))};
}

double Bot::channelValue(int column) const {
  const ChannelOdds& c = channels_[static_cast<std::size_t>(column)];
  const double pay = c.odds * (s0().total_video_reward + c.grow);
  return pay / c.power;
}

// A live sale pays a commission on the fans, or by chance a loss; nothing before the fans
// the offer needs.
LiveOdds Bot::liveOdds(int column) const {
  DataTable& t = g_.app().live_data();
  LiveOdds o;
  o.fans = t.cellInt(column, 1);
  o.loss = std::max(0, t.cellInt(column, 6)) / 100.0;
  o.divisor = std::max(0.01, t.cellDouble(column, 9));
  o.commission = t.cellDouble(column, 5);
  o.lossPart = o.loss * (t.cellInt(column, 7) + t.cellInt(column, 8)) / 2.0;
  o.power = std::max(1, t.cellInt(column, 2));
  return o;
}

double Bot::liveValue(int column) const {
  const LiveOdds& o = lives_[static_cast<std::size_t>(column)];
  const double fans = s0().total_video_fans;
  if (fans < o.fans) return -1e9;
  const double commission = o.commission * fans / o.divisor;
  const double pay = (1 - o.loss) * commission - o.lossPart;
  return pay / o.power;
}

// The short video that gains the most fans per power point.
int Bot::bestFanVideo() const {
  DataTable& t = g_.app().video_data();
  int best = 1;
  double bestRate = -1e18;
  for (int k = 1; k <= 3; ++k) {
    auto mid = [&](int r) { return (t.cellInt(k, r) + t.cellInt(k, r + 1)) / 2.0; };
    const double fans = t.cellInt(k, 4) / 100.0 * mid(2) - t.cellInt(k, 11) / 100.0 * mid(9);
    const double rate = fans / std::max(1, t.cellInt(k, 1));
    if (rate > bestRate) {
      bestRate = rate;
      best = k;
    }
  }
  return best;
}

// The stall run as a business on the first food: cook up to the stock, then set up the stall,
// which sells a share of it; per power point of the cooking and the set-up.
double Bot::stallPrior() const {
  App& a = g_.app();
  double share = 0;
  for (int k = 0; k < 3; ++k) share += a.general(5 + k) / 100.0 * a.general(2 + k) / 100.0;
  const double sold = share * (kStallStock + 5);  // the stock is 50 to 59 when the stall is set up
  const double margin = a.cook_data().cellInt(3, 0) - a.shop_data().cellInt(1, 0);
  const double power = sold * a.cook_data().cellInt(2, 0) / 10.0 + a.general(1);
  return (sold * margin - a.general(0)) / std::max(1.0, power);
}

// The nights a purchase can still earn in: the last task's, once it runs; else the horizon a
// player buys for.
int Bot::nightsAhead() const {
  if (s0().task_index >= 13 && rec_.taskDay[12] >= 0) return std::max(0, kFinalNights - (day_ - rec_.taskDay[12]));
  return kBuyHorizon;
}

// Whether the tool or vehicle a work needs, not held yet, would pay back its price from the work's
// gain over the best work open without it, within the nights ahead: a player does not buy what
// cannot pay.
bool Bot::paysBack(const Work& w) const {
  if (w.asset.empty() || w.needs > 0 || st_.random) return true;
  for (const AssetRecord& a : rec_.assets) {
    if (a.name == w.asset) return true;
  }
  const GameState& st = s0();
  App& a = g_.app();
  std::int64_t price = 0;
  double rent = 0;  // a vehicle rented out earns its nights too
  if (w.asset == "car") {
    if (st.car_state == 1) return true;
    price = a.general(gen::car_price);
    rent = a.general(gen::car_rent);
  } else if (w.asset == "truck") {
    if (st.truck_state == 1) return true;
    price = a.general(gen::truck_price);
    rent = a.general(gen::truck_rent);
  } else if (w.asset == "permit") {
    if (st.dig_permit != 0) return true;
    price = a.dig_data().cellInt(1, 0);
  } else {
    const std::size_t place = static_cast<std::size_t>(w.asset.back() - '0');
    const bool rod = startsWith(w.asset, "rod");
    if ((rod ? st.fish_open : st.catch_open)[place] != 0) return true;
    price = (rod ? a.fish_data() : a.catch_data()).cellInt(static_cast<int>(place) + 1, 2);
  }
  const double gain = std::max(0.0, workValue(w) - bestValueWithout(w.asset)) * a.maxPower() + rent;
  return gain > 0 && static_cast<double>(price) <= gain * nightsAhead();
}

// The catch, garbage, ore and cooking held, at the prices they sell for: a work earns them
// when they are caught, picked, dug or cooked, and the sale that spends no power only turns
// them into money.
double Bot::heldValue() const {
  const GameState& st = s0();
  const HeldPrices& p = prices_;
  double v = 0;
  for (std::size_t k = 0; k < st.fish_num.size(); ++k)
    v += static_cast<double>(st.fish_num[k]) * p.fish[k] + static_cast<double>(st.catch_num[k]) * p.insect[k];
  for (std::size_t k = 0; k < st.rubbish_num.size(); ++k) v += static_cast<double>(st.rubbish_num[k]) * p.garbage[k];
  for (std::size_t k = 0; k < st.dig_num.size(); ++k) v += static_cast<double>(st.dig_num[k]) * p.ore[k];
  // cooked portions at the stall's price, their ingredients at the shop's
  for (std::size_t f = 0; f < 2; ++f)
    v += static_cast<double>(st.cook_food_num[f]) * p.portion[f] +
         static_cast<double>(st.good_buy_num[f]) * p.ingredient[f];
  return v;
}

// What a night takes: the mortgage's 500 and the family's 100 while the mortgage runs, the
// family's 100 after.
std::int32_t Bot::nightCharges() const {
  return s0().total_loan_num > 0 ? 600 : 100;
}

// What savings must keep after a payment: a few nights' charges, the petty loan's principal,
// which the bank takes back on its due night, the station's worst night and the employee's wage.
std::int64_t Bot::reserve() {
  const GameState& st = s();
  std::int64_t keep = 5 * nightCharges();
  if (st.is_petty_loan) keep += figures_.loanPrincipal;
  if (st.rubbish_is_buy) keep += std::max(0, -figures_.stationLoss);
  if (st.baitan_is_employ) keep += 5000;  // the wage every 30 nights
  return std::max<std::int64_t>(keep, 3000);
}

// What the bot expects of a work per power point: a short video by its channel, live selling by
// the fans, any other work by what it measured weighed against what the tables promise (with the
// video's bonus for a player who watches).
double Bot::workValue(const Work& w) const {
  if (w.channel) return channelValue(w.channel);
  if (w.live) return liveValue(w.live);
  const Tally& l = *w.learned;
  const double prior = w.video && st_.videos ? w.prior * videoGain_ : w.prior;
  if (w.tableOnly) return prior;
  return (l.money + prior * kPriorPower) / (l.power + kPriorPower);
}

// The best promise of the works open now that do not need the asset: what the power spent on the
// asset's work would have brought without it.
double Bot::bestValueWithout(const std::string& asset) const {
  double best = 0;
  const GameState& st = s0();
  for (const Work& w : works_) {
    if (w.asset == asset || w.live || !levelOpen(w) || st.total_money < w.needs) continue;
    if (!w.asset.empty() && w.asset.rfind("stock", 0) != 0) {
      bool owned = false;
      for (const AssetRecord& a : rec_.assets) owned = owned || a.name == w.asset;
      if (!owned && !(startsWith(w.asset, "rod 0") || startsWith(w.asset, "net 0"))) continue;
    }
    best = std::max(best, workValue(w));
  }
  return best;
}

// Whether a player could do the work this morning whatever his strategy: its level opened, its
// fans enough, its tool or vehicle at hand or within the savings less the coming night.
bool Bot::levelOpen(const Work& w) const {
  const GameState& st = s0();
  App& a = g_.app();
  struct Level {
    const char* activity;
    std::size_t below;  // job_count entry of the level below
    int column, row;    // job_data cell of the jobs that open it
  };
  static constexpr Level kLevels[] = {{"delivery intermediate", 0, 2, 0},
                                      {"delivery senior", 1, 3, 0},
                                      {"bricks intermediate", 3, 2, 8},
                                      {"bricks senior", 4, 3, 8}};
  for (const Level& l : kLevels) {
    if (w.activity == l.activity) return st.job_count[l.below] >= a.job_data().cellInt(l.column, l.row);
  }
  if (w.live) return st.total_video_fans >= lives_[static_cast<std::size_t>(w.live)].fans;
  return true;
}

bool Bot::openToday(const Work& w) const {
  const GameState& st = s0();
  App& a = g_.app();
  if (!levelOpen(w)) return false;
  if (w.needs > 0) return st.total_money >= w.needs;
  if (w.asset.empty()) return true;
  const std::int64_t spare = st.total_money - nightCharges();
  const auto within = [&](std::int64_t price) { return spare >= price; };
  if (w.asset == "car") return st.car_state == 1 || (st.car_state == 0 && within(a.general(gen::car_price)));
  if (w.asset == "truck") return st.truck_state == 1 || (st.truck_state == 0 && within(a.general(gen::truck_price)));
  if (w.asset == "permit") return st.dig_permit != 0 || within(a.dig_data().cellInt(1, 0));
  const std::size_t place = static_cast<std::size_t>(w.asset.back() - '0');
  const bool rod = startsWith(w.asset, "rod");
  if ((rod ? st.fish_open : st.catch_open)[place] != 0) return true;
  return within((rod ? a.fish_data() : a.catch_data()).cellInt(static_cast<int>(place) + 1, 2));
}

}  // namespace dl::sim::bot
