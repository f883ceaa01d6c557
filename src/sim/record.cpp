// What the bot writes into the game's record:
//   Bot::credit            money and power to an activity, its phases and the assets it pays back
//   Bot::noteAsset         a purchase
//   Bot::event             a day of the arc
//   Bot::noteOpenings      the levels, fans and savings that opened works
//   Bot::startWork,        the money and power a work's presses moved
//   Bot::settleWork
//   Bot::noteBestOpenWork  the morning's best work against the night
//   Bot::newDay            a day's start: the day's marks cleared, the savings noted
#include <algorithm>

#include "sim/bot_parts.hpp"

namespace dl::sim::bot {

namespace {

// The activities whose money pays an asset back: its work, and its nights rented out or run.
std::array<std::string, 2> earnersOf(const std::string& asset) {
  if (asset == "car") return {"car", "car rent"};
  if (asset == "truck") return {"truck", "truck rent"};
  if (asset == "permit") return {"mining", ""};
  if (asset == "station") return {"station nights", ""};
  if (asset == "employee") return {"employee nights", ""};
  if (startsWith(asset, "rod"))
    return {std::string("fish ") + (asset == "rod 0" ? "river" : asset == "rod 1" ? "reservoir" : "sea"), ""};
  if (startsWith(asset, "net"))
    return {std::string("insects ") + (asset == "net 0" ? "garden" : asset == "net 1" ? "orchard" : "forest"), ""};
  return {"", ""};
}

}  // namespace

void Bot::credit(const std::string& activity, double money, double power) {
  if (activity.empty()) return;
  Tally& t = rec_.activities[activity][static_cast<std::size_t>(phaseOf(day_))];
  t.money += money;
  t.power += power;
  Tally& story = rec_.byStory[activity][static_cast<std::size_t>(storyPhaseOf(s0().task_index))];
  story.money += money;
  story.power += power;
  for (std::size_t i = 0; i < rec_.assets.size(); ++i) {
    const auto& earners = assetEarners_[i];
    if (activity != earners[0] && activity != earners[1]) continue;
    AssetRecord& as = rec_.assets[i];
    as.earned += static_cast<std::int64_t>(money);
    if (power > 0) as.displaced += power * bestValueWithout(as.name);
    if (as.paybackDay < 0 && as.earned >= as.price) as.paybackDay = day_ - as.boughtDay;
    if (as.netPaybackDay < 0 && static_cast<double>(as.earned) - as.displaced >= static_cast<double>(as.price))
      as.netPaybackDay = day_ - as.boughtDay;
  }
  if (power > 0) dayWork_ += money;
  if (power > 0 && day_ <= 5 && !newGame_) rec_.earlyWork += money;
}

void Bot::noteAsset(const std::string& name, std::int64_t price) {
  for (const AssetRecord& as : rec_.assets) {
    if (as.name == name) return;
  }
  rec_.assets.push_back({name, day_, price, 0, -1});
  assetEarners_.push_back(earnersOf(name));
  event("buy " + name);
}

void Bot::event(const std::string& what) {
  if (!newGame_) rec_.events.push_back({day_, what});
}

// The works whose level, fans or savings opened since the last look are unlocks of the arc.
void Bot::noteOpenings() {
  for (std::size_t i = 0; i < works_.size(); ++i) {
    const Work& w = works_[i];
    const bool gated = w.live || w.needs > 0 || has(w.activity, "senior") || has(w.activity, "intermediate");
    if (!gated) continue;
    const bool open = levelOpen(w) && s0().total_money >= w.needs;
    if (open && !opened_[i]) event("open " + w.activity);
    if (open) opened_[i] = 1;  // once open, a level stays open; a stock tier counts once
  }
}

void Bot::startWork() {
  working_ = !errand_.activity.empty();
  money0_ = s().total_money;
  power0_ = s().power_num;
  held0_ = heldValue();
}

// The money and power a work's presses moved, once its dialogs are closed.
void Bot::settleWork() {
  if (!working_) return;
  working_ = false;
  const double dm = static_cast<double>(s().total_money) - money0_ + heldValue() - held0_;
  const double dp = static_cast<double>(power0_) - s().power_num;
  if (dp <= 0) {
    if (dm == 0 && !errand_.work.empty()) failedToday_.insert(errand_.work);
    return;
  }
  credit(errand_.activity, dm, dp);
  if (!errand_.work.empty()) {
    Tally& l = learned_[errand_.work];
    l.money += dm;
    l.power += dp;
  }
}

// The morning's question for the report: does a full day of the best work a player could do now
// promise more than the night takes?
void Bot::noteBestOpenWork() {
  double best = 0;
  for (const Work& w : works_) {
    if (openToday(w)) best = std::max(best, workValue(w));
  }
  const std::size_t phase = static_cast<std::size_t>(phaseOf(day_));
  const double day = best * g_.app().maxPower(), night = nightCharges();
  ++rec_.mornings[phase];
  if (day > night) ++rec_.bestBeatDays[phase];
  rec_.bestOverNight[phase] += day / night;
}

void Bot::newDay() {
  if (day_ > 0) {
    ++rec_.countedDays;
    if (dayWork_ > nightCharges()) ++rec_.beatDays;
  }
  // the random bot presses restart on the end screen: its next game goes on counting days
  if (s().game_day_num + 1 < day_) newGame_ = true;
  day_ = s().game_day_num + 1;
  dayStartPresses_ = rec_.presses;
  failedToday_.clear();
  gambledToday_ = soldToday_ = rentedToday_ = tookBackToday_ = false;
  powerAsks_ = 0;
  dayWork_ = 0;
  if (!newGame_) rec_.savings.push_back(s().total_money);
  ++rec_.days;
  if (!newGame_) noteBestOpenWork();
  if (!newGame_) noteOpenings();
  if (calendarDays_ > 0 && day_ > 1 && (day_ - 1) % calendarDays_ == 0) calendarDue_ = true;
}

}  // namespace dl::sim::bot
