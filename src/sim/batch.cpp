// Runs games on worker threads (each its own App: the controller is per thread) and sums them up.
#include "sim/batch.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

namespace dl::sim {

using Json = nlohmann::ordered_json;

// Plays seeded games for each strategy on worker threads, then sums up the records as JSON and as
// an HTML page. runBatch fills one flat list, strategy after strategy, and reportJson finds a
// strategy's games by that layout, so it must get the same options the result was made with. It
// builds each strategy's figures from the helpers and compares the removals last, because that
// step reads the finished figures. reportHtml works from the JSON text alone, so a key renamed in
// one half must be renamed in the other.
BatchResult runBatch(const BatchOptions& o) {
  BatchResult r;
  const int perStrategy = o.games;
  const int total = perStrategy * static_cast<int>(o.strategies.size());
  // Sized before the threads start: each worker writes only the element of its own index, so the
  // list needs no lock and never moves under them.
  r.games.resize(static_cast<std::size_t>(total));
  // hardware_concurrency may return 0 when the number isn't known, hence the least value of 1.
  r.threads = o.threads ? o.threads : std::max(1u, std::thread::hardware_concurrency());
  std::vector<const Strategy*> strats;
  // The names are looked up before a thread exists. Throwing later, with threads not yet joined,
  // would end the program.
  for (const std::string& n : o.strategies) {
    const Strategy* s = findStrategy(n);
    if (!s) throw std::runtime_error("no strategy \"" + n + "\"");
    strats.push_back(s);
  }
  std::atomic<int> next{0}, done{0};
  std::atomic<long> days{0};
  // Atomics can't be copied or moved, so the vector gets its full size here and must not grow.
  std::vector<std::atomic<long long>> nanos(strats.size());
  std::mutex errorLock;
  std::string error;
  // the progress line is redrawn every 200 ms, but the last game's end wakes it at once
  std::mutex doneLock;
  std::condition_variable finished;
  const auto t0 = std::chrono::steady_clock::now();
  auto worker = [&] {
    // The shared counter hands out each index once, so a quick thread simply takes more games. A
    // thread ends when it draws an index of total or more.
    for (int i; (i = next++) < total;) {
      // The list runs strategy by strategy: with 3 games each, index 7 is game 1 of strategy 2,
      // both counted from 0.
      const std::size_t si = static_cast<std::size_t>(i / perStrategy);
      const auto g0 = std::chrono::steady_clock::now();
      try {
        // every strategy meets the same seeds: differences come from the play, not the luck
        r.games[static_cast<std::size_t>(i)] =
            playGame(*strats[si], gameSeed(o.seed, static_cast<std::uint64_t>(i % perStrategy)), o.days, o.dataDir,
                     o.disk, false, o.calendarDays);
      } catch (const std::exception& e) {
        // An exception that left the thread would end the program, so its text is kept for after
        // the join. Only the first to arrive is kept; the other games still play, and the failed
        // one still counts as done so that the progress loop can end.
        std::lock_guard<std::mutex> l(errorLock);
        if (error.empty()) error = strats[si]->name + " game " + std::to_string(i % perStrategy) + ": " + e.what();
      }
      nanos[si] += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - g0).count();
      days += r.games[static_cast<std::size_t>(i)].days;
      // The increment returns the new value, so exactly one worker sees the total and wakes the
      // waiter.
      if (++done == total) {
        // Without the lock the last game could end between the waiter's test and its sleep, and
        // the wake-up would be lost until the 200 ms are over.
        std::lock_guard<std::mutex> l(doneLock);
        finished.notify_all();
      }
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < r.threads; ++t) pool.emplace_back(worker);
  if (o.progress) {
    std::unique_lock<std::mutex> l(doneLock);
    // The callback runs on the calling thread, with doneLock held. With no games to play the loop
    // is skipped, and the call after it still reports the end.
    while (done < total) {
      o.progress(done, total, days);
      finished.wait_for(l, std::chrono::milliseconds(200), [&] { return done == total; });
    }
    o.progress(done, total, days);
  }
  // After the join no worker is left, so the games, the times and the error are read without
  // locks.
  for (auto& t : pool) t.join();
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // a strategy's share of the wall time, by the thread time its games took
  long long all = 0;
  for (auto& n : nanos) all += n;
  // With 10 seconds of wall time and thread times of 30 and 10 seconds, the strategies get 7.5 and
  // 2.5. The shares add up to the wall time, not to the thread time. If no time was measured each
  // gets 0.
  for (auto& n : nanos)
    r.secondsPerStrategy.push_back(all ? r.seconds * static_cast<double>(n) / static_cast<double>(all) : 0);
  if (!error.empty()) throw std::runtime_error(error);
  return r;
}

namespace {

// Interpolates between the two nearest values in order. For 1, 2, 4, 10 and q = 0.25 the place is
// 0.25 × 3 = 0.75, which gives 1 + (2 - 1) × 0.75 = 1.75. The list comes by value because it is
// sorted here and the caller's order must stay.
double quantile(std::vector<double> v, double q) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const double at = q * static_cast<double>(v.size() - 1);
  const std::size_t lo = static_cast<std::size_t>(std::floor(at));
  // Keeps the upper neighbour inside the list when q is 1 or there is a single value.
  const std::size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

Json spread(const std::vector<double>& v) {
  Json j;
  j["n"] = v.size();
  // Without values only n is written. Readers therefore test for "median" before using it, here
  // and on the page.
  if (v.empty()) return j;
  j["median"] = quantile(v, 0.5);
  j["q1"] = quantile(v, 0.25);
  j["q3"] = quantile(v, 0.75);
  j["min"] = *std::min_element(v.begin(), v.end());
  j["max"] = *std::max_element(v.begin(), v.end());
  return j;
}

// Rounds to two decimals: 3.14159 becomes 314.159, then 314, then 3.14.
double rounded(double v) {
  return std::round(v * 100) / 100;
}

// By phase and over all, the mornings' best work a player could do then against the night: the
// share of mornings on which a day of it promised more than the night takes, and that day over
// the night on average. A phase no game reached is left out.
Json bestOpenWork(const std::vector<const GameRecord*>& gs) {
  // Stays null when no game reached a phase. contains answers false on null, which the page's
  // tables rely on.
  Json j;
  // Divides by the mornings, so both callers check first that there are some.
  auto entry = [](long beat, long mornings, double over) {
    return Json{{"mornings", mornings},
                {"beat_share", static_cast<double>(beat) / static_cast<double>(mornings)},
                {"day_over_night", rounded(over / static_cast<double>(mornings))}};
  };
  long beat = 0, all = 0;
  double over = 0;
  for (std::size_t p = 0; p < 4; ++p) {
    long b = 0, m = 0;
    double r = 0;
    // Sums the counts of all games before dividing, so a game with more mornings weighs more in
    // the share than a short one.
    for (const GameRecord* g : gs) {
      b += g->bestBeatDays[p];
      m += g->mornings[p];
      r += g->bestOverNight[p];
    }
    if (m > 0) j[kPhases[p]] = entry(b, m, r);
    beat += b;
    all += m;
    over += r;
  }
  if (all > 0) j["all"] = entry(beat, all, over);
  return j;
}

// The arc's bands of yuan per power point for the first three phases; the final phase has none.
constexpr double kBands[3][2] = {{8, 15}, {20, 40}, {50, 200}};

// All the work that spent power, by phase, in yuan per power point: the nightly incomes (rents,
// the station, the employee) spend none and stay out. A phase without work is left out.
Json workByPhase(const std::map<std::string, std::array<Tally, 4>>& acts) {
  Json j;
  for (std::size_t p = 0; p < 4; ++p) {
    // Money and power are summed first and divided once, so each work counts by the power it took:
    // 100 yuan for 10 points and 90 for 30 give 190 / 40 = 4.75, not the mean of 10 and 3.
    Tally t;
    for (const auto& [name, phases] : acts) {
      if (phases[p].power <= 0) continue;
      t.money += phases[p].money;
      t.power += phases[p].power;
    }
    if (t.power > 0) j[kPhases[p]] = {{"yuan_per_power", rounded(t.money / t.power)}, {"power", t.power}};
  }
  return j;
}

// An asset this dear or dearer is the first real purchase of the arc; the night's charges while
// the mortgage runs.
constexpr std::int64_t kDearAsset = 10000;
constexpr double kNightWithMortgage = 600;

// The day a game's story ended its play for the arc's figures: the last task's start (its nights are
// judged apart), else its end, else the days played.
int arcEnd(const GameRecord& g) {
  // A negative day marks a task that was not reached. An outcome of 0 is a game neither won nor
  // lost; reportJson counts 1 as won and 2 as lost.
  if (g.taskDay[12] >= 0) return g.taskDay[12];
  if (g.outcome != 0) return g.endDay;
  return g.days;
}

// The arc of a strategy's games: the day of each purchase and unlock, the share of days with a
// task, purchase or unlock, the longest stretch without one, the gaps between tasks, videos and
// presses a day, and the nights the last task used. Days are counted up to the last task.
Json arcOf(const std::vector<const GameRecord*>& gs) {
  Json j;
  std::map<std::string, std::vector<double>> firstDay;
  std::vector<double> quiet, freeVideos, finalNights, longestTaskGap, firstDear, early;
  long activeDays = 0, arcDays = 0, days = 0, videos = 0, presses = 0;
  for (const GameRecord* g : gs) {
    const int end = arcEnd(*g);
    std::set<int> active;
    std::set<std::string> seen;
    for (const ArcEvent& e : g->events) {
      // insert reports true only the first time this game shows the event, so a game adds at most
      // one day per event. That is why the size of the list over the number of games is the share
      // of games that had it.
      if (seen.insert(e.what).second) firstDay[e.what].push_back(e.day);
      // A set, so several events on one day make one active day. Events after the arc's end still
      // count for the first days above, but not here.
      if (e.day <= end) active.insert(e.day);
    }
    int longest = 0, run = 0;
    for (int d = 1; d <= end; ++d) {
      // With an end on day 7 and events on days 2 and 6, the runs are 1, 3 (days 3 to 5) and 1, so
      // the longest is 3.
      run = active.count(d) ? 0 : run + 1;
      longest = std::max(longest, run);
    }
    quiet.push_back(longest);
    activeDays += static_cast<long>(active.size());
    arcDays += end;
    days += g->days;
    videos += g->videos;
    presses += g->presses;
    freeVideos.push_back(g->freeMoneyVideos);
    for (const AssetRecord& a : g->assets) {
      // Takes the first dear asset in the order of the list and stops. A game without one adds
      // nothing, so the figure covers only the games that bought one.
      if (a.price >= kDearAsset) {
        firstDear.push_back(a.boughtDay);
        break;
      }
    }
    // The work of the early days over five nights' charges: 5 × 600 = 3000, so 2400 yuan of work
    // gives 0.8. Games that ended sooner would not fill the five days and are left out.
    if (g->days >= 5) early.push_back(g->earlyWork / (5.0 * kNightWithMortgage));
    if (g->finalTaskNights >= 0) finalNights.push_back(g->finalTaskNights);
    int gap = 0;
    // Stops at index 12, so the step to the last entry is not part of the longest gap, while the
    // list of task gaps further down includes it. A gap counts only when both of its days are
    // known.
    for (std::size_t t = 1; t < 13; ++t) {
      if (g->taskDay[t] >= 0 && g->taskDay[t - 1] >= 0) gap = std::max(gap, g->taskDay[t] - g->taskDay[t - 1]);
    }
    longestTaskGap.push_back(gap);
  }
  const double n = static_cast<double>(gs.size());
  Json ev;
  for (const auto& [what, v] : firstDay) {
    Json one = spread(v);
    // The share tells how many games the spread speaks for: a median day from 3 of 100 games means
    // little by itself.
    one["share_of_games"] = n ? static_cast<double>(v.size()) / n : 0;
    ev[what] = one;
  }
  j["first_day"] = ev;
  j["active_day_share"] = arcDays ? static_cast<double>(activeDays) / static_cast<double>(arcDays) : 0;
  j["longest_quiet_stretch"] = spread(quiet);
  j["longest_task_gap"] = spread(longestTaskGap);
  Json gaps = Json::array();
  for (std::size_t t = 1; t < 14; ++t) {
    std::vector<double> v;
    for (const GameRecord* g : gs) {
      if (g->taskDay[t] >= 0 && g->taskDay[t - 1] >= 0) v.push_back(g->taskDay[t] - g->taskDay[t - 1]);
    }
    Json one = spread(v);
    // Counts tasks from 0, like the index; a gap that no game completed stays in the list with n =
    // 0, so the list has the same length in every report.
    one["from_task"] = t - 1;
    gaps.push_back(one);
  }
  j["task_gaps"] = gaps;
  j["videos_per_day"] = days ? rounded(static_cast<double>(videos) / static_cast<double>(days)) : 0;
  j["presses_per_day"] = days ? rounded(static_cast<double>(presses) / static_cast<double>(days)) : 0;
  j["free_money_videos_per_game"] = spread(freeVideos);
  j["final_task_nights"] = spread(finalNights);
  j["first_asset_of_10000_day"] = spread(firstDear);
  j["days_1_to_5_work_over_nights"] = spread(early);
  return j;
}

// Works below this share of a phase's power are left out of its best ÷ second-best: a few tries
// say little.
constexpr double kLeadingShare = 0.02;

// By the story's phase: each work's yuan per power point, and the best over the second best of the
// works that took a share of the power.
Json storyPhases(const std::vector<const GameRecord*>& gs) {
  Json j;
  for (std::size_t p = 0; p < 4; ++p) {
    std::map<std::string, Tally> sum;
    double all = 0;
    for (const GameRecord* g : gs) {
      for (const auto& [name, phases] : g->byStory) {
        // Income that spent no power has no rate here, and skipping it keeps the divisions below
        // from meeting a zero.
        if (phases[p].power <= 0) continue;
        sum[name].money += phases[p].money;
        sum[name].power += phases[p].power;
        all += phases[p].power;
      }
    }
    // A phase in which no power was spent gets no entry, which the page shows as a dash.
    if (all <= 0) continue;
    Json one;
    std::vector<std::pair<double, std::string>> rates;
    for (const auto& [name, t] : sum) {
      one["works"][name] = {{"yuan_per_power", rounded(t.money / t.power)}, {"power_share", rounded(t.power / all)}};
      // With 5000 points spent in the phase, a work needs 100 to be ranked. One below that is
      // still listed under "works", only not compared.
      if (t.power >= kLeadingShare * all) rates.push_back({t.money / t.power, name});
    }
    // Sorting through reverse iterators puts the highest rate first. Equal rates are ordered by
    // name, so the result doesn't change between runs.
    std::sort(rates.rbegin(), rates.rend());
    // Needs two ranked works and a second rate above zero, since it becomes the divisor: 30 over
    // 20 yuan a point gives 1.5.
    if (rates.size() >= 2 && rates[1].first > 0) {
      one["best"] = rates[0].second;
      one["second"] = rates[1].second;
      one["best_over_second"] = rounded(rates[0].first / rates[1].first);
    }
    j[kPhases[p]] = one;
  }
  return j;
}

// A removal that delays the win by less than this on average leaves the asset neutral.
constexpr double kNeutralDays = 1;

// Each strategy with an asset removed ("builder-permit") beside its own: the median win day with and
// without it; an asset whose removal wins as soon or sooner (within a day) is a trap, unless the
// strategy never used it.
Json removals(const BatchOptions& o, const Json& strategies, const BatchResult& r) {
  Json j;
  auto games = [&](const std::string& name) {
    // Gives the first of the strategy's games by its place in the options, the same layout
    // runBatch fills. The name must be in that list, and the callers pass only names that are.
    const auto at = std::find(o.strategies.begin(), o.strategies.end(), name);
    return r.games.begin() + (at - o.strategies.begin()) * o.games;
  };
  for (const std::string& name : o.strategies) {
    const auto dash = name.find('-');
    if (dash == std::string::npos) continue;
    // Split at the first dash: "builder-permit" is the builder without the permit, and an asset
    // name may hold further dashes.
    const std::string base = name.substr(0, dash), asset = name.substr(dash + 1);
    // Without the base strategy in the batch, or without a single win of it, there is no win day
    // to compare with.
    if (!strategies.contains(base) || !strategies[base]["win_day"].contains("median")) continue;
    const Json& without = strategies[name];
    Json one;
    const double with = strategies[base]["win_day"]["median"].get<double>();
    one["win_day_with"] = with;
    one["win_rate_with"] = strategies[base]["win_rate"];
    one["win_rate_without"] = without["win_rate"];
    // a game that misses the last task's target still ends won, after the father's nights: the
    // removal's cost may show here and not in the win day
    one["target_reached_with"] = strategies[base]["target_reached_rate"];
    one["target_reached_without"] = without["target_reached_rate"];
    // the same games (the same seeds) played without it: the mean of the win days' differences,
    // a game not won counted as won on the last day
    const auto a = games(base), b = games(name);
    double sum = 0, squares = 0;
    for (int i = 0; i < o.games; ++i) {
      // Any outcome but a win counts as the batch's last day, an early loss too. With 200 days, a
      // game won on day 140 with the asset and not won without it adds 60.
      const auto day = [&](const GameRecord& g) { return g.outcome == 1 ? g.endDay : o.days; };
      const double d = day(b[i]) - day(a[i]);
      sum += d;
      squares += d * d;
    }
    // Positive when the strategy wins later without the asset, so the asset helped; negative when
    // it wins sooner without it.
    const double later = o.games ? sum / o.games : 0;
    one["days_later_without"] = rounded(later);
    // the standard error of that mean: the games part after their first different choice, so a
    // difference of a day or two may be the luck of the seeds
    if (o.games > 1) {
      // The variance comes from the sums alone: differences of 2, 4 and 6 have mean 4 and squares
      // 56, so (56 - 3 × 16) / 2 = 4, and the standard error is √(4 / 3), about 1.15. Rounding
      // could push a tiny variance below zero, where the root would be NaN, hence the max.
      const double variance = std::max(0.0, (squares - o.games * later * later) / (o.games - 1));
      one["days_later_standard_error"] = rounded(std::sqrt(variance / o.games));
    }
    if (without["win_day"].contains("median")) {
      one["win_day_without"] = without["win_day"]["median"].get<double>();
      // A mean delay of 0.8 days makes the asset a trap, one of 3 days doesn't. If no game was won
      // without the asset, the key is not written and readers fall back to false.
      one["trap"] = later <= kNeutralDays;
    }
    const Json& baseSt = strategies[base];
    // An asset counts as used when a game of the base strategy bought it, or when work of the same
    // name spent power there. The second test covers what is never listed as a purchase.
    const bool used = baseSt["assets_payback_days"].contains(asset) ||
                      (baseSt["income_per_power_point"].contains(asset) &&
                       baseSt["income_per_power_point"][asset]["all"]["power"].get<double>() > 0);
    if (!used) {
      // Overrides the verdict above: removing something never used changes nothing, and the delay
      // near 0 would otherwise call it a trap.
      one["unused"] = true;
      one["trap"] = false;
    }
    j[base][asset] = one;
  }
  return j;
}

}  // namespace

// With timing off, nothing measured by the clock and no thread count is written, so reports of two
// runs can be compared as text.
std::string reportJson(const BatchOptions& o, const BatchResult& r, bool timing) {
  Json root;
  root["seed"] = o.seed;
  root["games_per_strategy"] = o.games;
  root["days"] = o.days;
  root["game_days_per_calendar_day"] = o.calendarDays;
  root["store"] = o.disk ? "sqlite" : "memory";
  for (std::size_t p = 0; p < 3; ++p) root["phase_bands"][kPhases[p]] = {kBands[p][0], kBands[p][1]};
  if (!o.overrides.empty()) root["overrides"] = o.overrides;
  if (timing) {
    root["threads"] = r.threads;
    root["seconds"] = rounded(r.seconds);
  }
  // A reference into root. ordered_json keeps its members in a vector, so adding another key to
  // root could move this one: the other keys are set before, and the removal, which reads out, is
  // worked out before its own key is added.
  Json& out = root["strategies"];
  for (std::size_t si = 0; si < o.strategies.size(); ++si) {
    std::vector<const GameRecord*> gs;
    // Keeps pointers to the records and copies none, so r must outlive the grouping. The index
    // follows the layout of runBatch.
    for (int i = 0; i < o.games; ++i)
      gs.push_back(&r.games[si * static_cast<std::size_t>(o.games) + static_cast<std::size_t>(i)]);
    Json j;
    long days = 0, presses = 0, beat = 0, counted = 0, videos = 0;
    int won = 0, lost = 0, reached = 0;
    std::vector<double> loseDays, winDays;
    for (const GameRecord* g : gs) {
      days += g->days;
      presses += g->presses;
      videos += g->videos;
      beat += g->beatDays;
      counted += g->countedDays;
      if (g->targetReached) ++reached;
      if (g->outcome == 1) {
        ++won;
        winDays.push_back(g->endDay);
      }
      if (g->outcome == 2) {
        ++lost;
        loseDays.push_back(g->endDay);
      }
    }
    const double n = static_cast<double>(gs.size());
    j["games"] = gs.size();
    j["win_rate"] = n ? won / n : 0;
    j["lose_rate"] = n ? lost / n : 0;
    j["target_reached_rate"] = n ? reached / n : 0;
    // What is left after wins and losses: of 10 games with 6 won and 1 lost, 0.3 reached the last
    // day undecided.
    j["unfinished_rate"] = n ? (n - won - lost) / n : 0;
    j["win_day"] = spread(winDays);
    j["lose_day"] = spread(loseDays);
    j["game_days"] = days;
    j["presses"] = presses;
    j["videos_watched"] = videos;
    if (timing) {
      // The strategy's share of the wall time from runBatch, already spread over the threads.
      // Dividing by the thread count once more gives the rate of one.
      const double sec = r.secondsPerStrategy[si];
      j["days_per_second"] = sec > 0 ? rounded(static_cast<double>(days) / sec) : 0;
      j["days_per_second_per_core"] = sec > 0 ? rounded(static_cast<double>(days) / sec / r.threads) : 0;
    }
    j["work_beat_nightly_charges_share"] = counted ? static_cast<double>(beat) / static_cast<double>(counted) : 0;
    j["best_open_work_against_the_night"] = bestOpenWork(gs);
    Json tasks = Json::array();
    for (std::size_t t = 0; t < 14; ++t) {
      std::vector<double> v;
      for (const GameRecord* g : gs) {
        // Only games that reached the task count for its day, so the median of a late task speaks
        // for the quicker games; reached_share tells how many they are.
        if (g->taskDay[t] >= 0) v.push_back(g->taskDay[t]);
      }
      Json tj = spread(v);
      // Counted from 0; the page adds one when it prints the number.
      tj["task"] = t;
      tj["reached_share"] = n ? static_cast<double>(v.size()) / n : 0;
      tasks.push_back(tj);
    }
    j["days_to_task"] = tasks;
    Json sav = Json::array();
    for (int d = 0; d < o.days; ++d) {
      std::vector<double> v;
      for (const GameRecord* g : gs) {
        // The list is as long as the game lasted, so n falls from day to day as games end.
        if (static_cast<int>(g->savings.size()) > d) v.push_back(g->savings[static_cast<std::size_t>(d)]);
      }
      // If no game has this day, none has a later one, so the list can end here.
      if (v.empty()) break;
      Json dj = spread(v);
      dj["day"] = d + 1;
      sav.push_back(dj);
    }
    j["savings_by_day"] = sav;
    std::map<std::string, std::array<Tally, 4>> acts;
    for (const GameRecord* g : gs) {
      for (const auto& [name, phases] : g->activities) {
        for (std::size_t p = 0; p < 4; ++p) {
          acts[name][p].money += phases[p].money;
          acts[name][p].power += phases[p].power;
        }
      }
    }
    Json aj;
    for (const auto& [name, phases] : acts) {
      Json one;
      Tally all;
      for (std::size_t p = 0; p < 4; ++p) {
        all.money += phases[p].money;
        all.power += phases[p].power;
        // Three cases: power spent gives a rate, money without power is given as plain yuan, and a
        // phase with neither is left out. Dividing without this test would fail for the nightly
        // incomes.
        if (phases[p].power > 0)
          one[kPhases[p]] = {{"yuan_per_power", rounded(phases[p].money / phases[p].power)},
                             {"power", phases[p].power}};
        else if (phases[p].money != 0)
          one[kPhases[p]] = {{"yuan", rounded(phases[p].money)}, {"power", 0}};
      }
      // Written for each activity, with or without power, because the removal test and the page's
      // chart read its "all" entry without asking whether it exists.
      if (all.power > 0)
        one["all"] = {{"yuan_per_power", rounded(all.money / all.power)}, {"power", all.power}};
      else
        one["all"] = {{"yuan", rounded(all.money)}, {"power", 0}};
      aj[name] = one;
    }
    j["income_per_power_point"] = aj;
    j["work_income_per_power_point_by_phase"] = workByPhase(acts);
    std::map<std::string, std::vector<double>> paid, netPaid, dayBought;
    std::map<std::string, int> bought;
    for (const GameRecord* g : gs) {
      for (const AssetRecord& a : g->assets) {
        ++bought[a.name];
        dayBought[a.name].push_back(a.boughtDay);
        // A negative day means that the price was not earned back. The asset still counts as
        // bought, so the share below shows it while the spread of days leaves it out.
        if (a.paybackDay >= 0) paid[a.name].push_back(a.paybackDay);
        if (a.netPaybackDay >= 0) netPaid[a.name].push_back(a.netPaybackDay);
      }
    }
    Json asj;
    for (const auto& [name, count] : bought) {
      // An asset nobody earned back has no list yet; the lookup makes an empty one and spread then
      // gives n = 0.
      Json one = spread(paid[name]);
      one["bought"] = count;
      // Per purchase: 8 bought and 6 paid back give 0.75. The count can't be 0, since a name gets
      // into the map only by being bought.
      one["paid_back_share"] = static_cast<double>(paid[name].size()) / count;
      // against the work it displaced: what the power would have brought at the best work open without it
      one["net_of_displaced_work"] = spread(netPaid[name]);
      one["net_paid_back_share"] = static_cast<double>(netPaid[name].size()) / count;
      one["bought_on_day"] = spread(dayBought[name]);
      asj[name] = one;
    }
    j["assets_payback_days"] = asj;
    j["arc"] = arcOf(gs);
    j["story_phases"] = storyPhases(gs);
    std::vector<std::string> viol;
    for (const GameRecord* g : gs) {
      for (const std::string& v : g->violations) {
        // At most 20 are kept for a strategy, so a broken rule met in each game can't flood the
        // report. The seed is written with each, to find the game again.
        if (viol.size() < 20) viol.push_back("game seed " + std::to_string(g->seed) + " " + v);
      }
    }
    j["violations"] = viol;
    out[o.strategies[si]] = j;
  }
  root["removal"] = removals(o, out, r);
  // Indented by one space, with the strategies and keys in the order they were added.
  return root.dump(1) + "\n";
}

namespace {

const char* const kColours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};

// Writes six significant digits without trailing zeros: 1234.5678 becomes 1234.57. From a million
// up it turns to the exponent form, as 1.23457e+06.
std::string fmt(double v) {
  std::ostringstream s;
  s.precision(6);
  s << v;
  return s.str();
}

// "share%, ×day over night" of one phase of the best open work, "-" for a phase no game reached.
std::string bestOpenText(const Json& phase) {
  // The callers pass a null value for a missing phase, and null is not an object.
  if (!phase.is_object()) return "-";
  return fmt(rounded(100 * phase["beat_share"].get<double>())) + "%, ×" + fmt(phase["day_over_night"].get<double>());
}

std::string bestOpenCell(const Json& st) {
  const Json& b = st["best_open_work_against_the_night"];
  return bestOpenText(b.contains("all") ? b["all"] : Json());
}

// Per strategy and phase: yuan per power point of all the work, a figure outside its phase's band
// shaded.
std::string workByPhaseTable(const Json& root) {
  // Takes the whole report and not just the strategies, because the bands stand beside them at the
  // top level.
  const Json& bands = root["phase_bands"];
  std::ostringstream o;
  o << "<table><tr><th>strategy</th>";
  for (const char* p : kPhases) {
    o << "<th>" << p;
    // Only phases with a band get a range in the heading; the final one has none and is never
    // shaded.
    if (bands.contains(p)) o << " (" << fmt(bands[p][0].get<double>()) << "–" << fmt(bands[p][1].get<double>()) << ")";
    o << "</th>";
  }
  o << "</tr>";
  for (const auto& [name, st] : root["strategies"].items()) {
    if (name.find('-') != std::string::npos) continue;  // the removal test's strategies
    const Json& w = st["work_income_per_power_point_by_phase"];
    o << "<tr><td>" << name << "</td>";
    for (const char* p : kPhases) {
      if (!w.contains(p)) {
        o << "<td>-</td>";
        continue;
      }
      const double v = w[p]["yuan_per_power"].get<double>();
      // The band's own ends are inside: with a band from 8 to 15, both 8 and 15 stay plain.
      const bool out = bands.contains(p) && (v < bands[p][0].get<double>() || v > bands[p][1].get<double>());
      o << (out ? "<td style='background:#fcd5ce'>" : "<td>") << fmt(v) << "</td>";
    }
    o << "</tr>";
  }
  o << "</table>";
  return o.str();
}

// Per strategy and phase: how often a day of the best work open that morning beat the night.
std::string bestOpenTable(const Json& s) {
  std::ostringstream o;
  o << "<table><tr><th>strategy</th>";
  for (const char* p : kPhases) o << "<th>" << p << "</th>";
  o << "</tr>";
  for (const auto& [name, st] : s.items()) {
    const Json& b = st["best_open_work_against_the_night"];
    o << "<tr><td>" << name << "</td>";
    for (const char* p : kPhases) o << "<td>" << bestOpenText(b.contains(p) ? b[p] : Json()) << "</td>";
    o << "</tr>";
  }
  o << "</table>";
  return o.str();
}

// Replaces character by character in one pass, so the & of an entity just written isn't replaced
// again. Both kinds of quotes are covered, as the page's attributes use single ones.
std::string htmlText(const std::string& t) {
  std::string out;
  for (char c : t) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The cells the batch changed, so a report never passes for the shipped tables.
std::string overridesLine(const Json& j) {
  if (!j.contains("overrides")) return "";
  std::string s = "; tables changed: ";
  for (std::size_t i = 0; i < j["overrides"].size(); ++i)
    s += (i ? ", " : "") + htmlText(j["overrides"][i].get<std::string>());
  return s;
}

// A round step for an axis reaching top in about four steps: 1, 2 or 5 times a power of ten.
double roundStep(double top) {
  // For a top of 130 this is 32.5, the power of ten is 10, and 10 and 20 are too small, so the
  // step is 50. The least value of 1 keeps the logarithm above zero and small axes on whole
  // numbers.
  const double raw = std::max(1.0, top / 4);
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * p >= raw) return m * p;
  }
  // Reached only if rounding in the logarithm left the power of ten a little short.
  return 10 * p;
}

// Gives only the opening tag; the caller writes the text and closes the cell.
std::string shaded(bool flag) {
  return flag ? "<td style='background:#fcd5ce'>" : "<td>";
}

// A strategy's savings are drawn while at least this share of its games is still played.
constexpr double kShownShare = 0.2;

// Savings over the days as small multiples: one chart per strategy, all on one scale with round
// steps, median line and quartile band.
std::string savingsMultiples(const Json& strategies) {
  const double W = 290, H = 170, L = 52, B = 22, T = 18;
  // Start at 1 so that empty or small savings can't make the scale divide by zero. The highest
  // upper quartile of all strategies sets the scale, so the charts can be compared by eye.
  double maxDay = 1, maxMoney = 1;
  for (const auto& [name, s] : strategies.items()) {
    for (const auto& d : s["savings_by_day"]) {
      maxDay = std::max(maxDay, d["day"].get<double>());
      maxMoney = std::max(maxMoney, d["q3"].get<double>());
    }
  }
  const double yStep = roundStep(maxMoney), xStep = roundStep(maxDay);
  // Rounded up to a whole step, so the top grid line is the chart's edge: 130 with steps of 50
  // becomes 150.
  maxMoney = std::ceil(maxMoney / yStep) * yStep;
  maxDay = std::ceil(maxDay / xStep) * xStep;
  const int perRow = 3;
  const int n = static_cast<int>(strategies.size());
  // The number of rows is rounded up: 7 charts give (7 + 2) / 3 = 3. The 20 extra pixels hold the
  // line of text at the bottom.
  const double totalW = W * perRow, totalH = H * ((n + perRow - 1) / perRow) + 20;
  std::ostringstream o;
  o << "<svg xmlns='http://www.w3.org/2000/svg' width='" << totalW << "' height='" << totalH << "' font-size='10'>";
  o << "<rect width='100%' height='100%' fill='white'/>";
  int c = 0;
  for (const auto& [name, s] : strategies.items()) {
    // Whole-number division places the charts: number 4, counted from 0, is in column 1 of row 1,
    // at 290 and 170.
    const double ox = W * (c % perRow), oy = H * (c / perRow);
    auto X = [&](double d) { return ox + L + (W - L - 10) * d / maxDay; };
    // The y axis of SVG points down, so money is subtracted from the base line: 0 lies at 148
    // below the chart's top and the highest value at 18, which leaves room for the name.
    auto Y = [&](double m) { return oy + H - B - (H - B - T) * m / maxMoney; };
    o << "<text x='" << ox + L << "' y='" << oy + 12 << "' font-size='12' font-weight='bold'>" << name << "</text>";
    // Adding the step again and again can end a hair above the maximum; the small allowance keeps
    // the last line.
    for (double m = 0; m <= maxMoney + 1e-9; m += yStep) {
      o << "<line x1='" << X(0) << "' x2='" << X(maxDay) << "' y1='" << Y(m) << "' y2='" << Y(m)
        << "' stroke='#e4e4e4'/>";
      o << "<text x='" << X(0) - 3 << "' y='" << Y(m) + 3 << "' text-anchor='end'>" << fmt(m / 1000) << "k</text>";
    }
    for (double d = 0; d <= maxDay + 1e-9; d += xStep)
      o << "<text x='" << X(d) << "' y='" << oy + H - B + 11 << "' text-anchor='middle'>" << fmt(d) << "</text>";
    std::string upper, mid;
    std::vector<std::string> lo;
    const double games = s["games"].get<double>();
    for (const auto& d : s["savings_by_day"]) {
      // With 50 games the drawing stops on the first day with fewer than 10 left. The quartiles of
      // so few would jump with each game that ends.
      if (d["n"].get<double>() < kShownShare * games) break;  // the last few games say little
      const double x = X(d["day"].get<double>());
      upper += fmt(x) + "," + fmt(Y(d["q3"].get<double>())) + " ";
      lo.push_back(fmt(x) + "," + fmt(Y(d["q1"].get<double>())));
      mid += fmt(x) + "," + fmt(Y(d["median"].get<double>())) + " ";
    }
    std::string lower;
    // The band is one closed shape: along the upper quartile from left to right, then back along
    // the lower. Without the reversal its edges would cross.
    for (auto it = lo.rbegin(); it != lo.rend(); ++it) lower += *it + " ";
    const char* col = kColours[c % 10];
    o << "<polygon points='" << upper << lower << "' fill='" << col << "' fill-opacity='0.18' stroke='none'/>";
    o << "<polyline points='" << mid << "' fill='none' stroke='" << col << "' stroke-width='1.6'/>";
    ++c;
  }
  o << "<text x='" << totalW / 2 << "' y='" << totalH - 4
    << "' text-anchor='middle' font-size='11'>game day; savings at the start of the day (yuan, median and quartiles; "
       "one scale for all; drawn while a fifth of the games still play)</text></svg>";
  return o.str();
}

// One timeline per strategy: the median day of each task (numbered ticks) and of each purchase
// (triangles below, named), on one day scale.
std::string arcTimelines(const Json& strategies) {
  const double W = 900, L = 120, rowH = 46;
  double maxDay = 1;
  for (const auto& [name, s] : strategies.items()) {
    for (const auto& t : s["days_to_task"]) {
      // A task that no game reached has no median and can't stretch the axis.
      if (t.contains("median")) maxDay = std::max(maxDay, t["median"].get<double>());
    }
  }
  const double step = roundStep(maxDay);
  maxDay = std::ceil(maxDay / step) * step;
  auto X = [&](double d) { return L + (W - L - 20) * d / maxDay; };
  const double H = 30 + rowH * static_cast<double>(strategies.size());
  std::ostringstream o;
  o << "<svg xmlns='http://www.w3.org/2000/svg' width='" << W << "' height='" << H << "' font-size='9'>";
  o << "<rect width='100%' height='100%' fill='white'/>";
  for (double d = 0; d <= maxDay + 1e-9; d += step) {
    o << "<line x1='" << X(d) << "' x2='" << X(d) << "' y1='10' y2='" << H - 18 << "' stroke='#eee'/>";
    o << "<text x='" << X(d) << "' y='" << H - 6 << "' text-anchor='middle' font-size='10'>day " << fmt(d) << "</text>";
  }
  int c = 0;
  for (const auto& [name, s] : strategies.items()) {
    const double y = 26 + rowH * c;
    const char* col = kColours[c % 10];
    o << "<text x='5' y='" << y + 4 << "' font-size='11'>" << name << "</text>";
    o << "<line x1='" << X(0) << "' x2='" << X(maxDay) << "' y1='" << y << "' y2='" << y << "' stroke='#bbb'/>";
    for (const auto& t : s["days_to_task"]) {
      if (!t.contains("median")) continue;
      const double x = X(t["median"].get<double>());
      o << "<line x1='" << x << "' x2='" << x << "' y1='" << y - 7 << "' y2='" << y + 1 << "' stroke='" << col
        << "' stroke-width='2'/>";
      const int task = t["task"].get<int>();
      // The first four tasks keep their ticks but get no number; the first printed is 5, for index
      // 4.
      if (task >= 4) o << "<text x='" << x << "' y='" << y - 9 << "' text-anchor='middle'>" << task + 1 << "</text>";
    }
    if (s.contains("arc")) {
      // Counts the purchases drawn, so that names can alternate between two heights and close
      // neighbours overlap less.
      int k = 0;
      for (const auto& [what, e] : s["arc"]["first_day"].items()) {
        // The first days hold unlocks and tasks too; only those that start with "buy " are drawn,
        // and the four characters are cut from the label.
        if (what.rfind("buy ", 0) != 0 || !e.contains("median")) continue;
        const double x = X(e["median"].get<double>());
        o << "<path d='M" << x << " " << y + 2 << " l-4 7 h8 z' fill='#333'/><text x='" << x << "' y='"
          << y + 17 + 8 * (k % 2) << "' text-anchor='middle'>" << htmlText(what.substr(4)) << "</text>";
        ++k;
      }
    }
    ++c;
  }
  o << "</svg>";
  return o.str();
}

// Matches whole names, so a variant with a suffix is not held to these targets.
bool plainBuilder(const std::string& name) {
  return name == "builder" || name == "story";
}

// Per strategy, the arc's figures beside the targets; a figure outside its target shaded.
std::string arcTable(const Json& strategies) {
  std::ostringstream o;
  o << "<table><tr><th>strategy</th><th>won</th><th>final target reached</th><th>won on day (median)</th>"
    << "<th>lost, first day</th><th>days with a task, purchase or unlock</th><th>longest stretch without</th>"
    << "<th>longest gap between tasks</th><th>final task, nights used of 60</th><th>videos a day</th>"
    << "<th>presses a day</th><th>free-money videos a game</th></tr>";
  for (const auto& [name, st] : strategies.items()) {
    if (name.find('-') != std::string::npos || !st.contains("arc")) continue;
    const Json& a = st["arc"];
    const bool plain = plainBuilder(name), cautious = name == "cautious";
    auto med = [](const Json& j) { return j.contains("median") ? fmt(j["median"].get<double>()) : std::string("-"); };
    const double active = a["active_day_share"].get<double>();
    // A missing median counts as 0 in the tests below while the cell shows a dash. A builder that
    // never wins is therefore shaded, as 0 lies under its range of win days.
    const double quiet = a["longest_quiet_stretch"].value("median", 0.0);
    const double nights = a["final_task_nights"].value("median", 0.0);
    const double reached = st["target_reached_rate"].get<double>();
    const double winDay = st["win_day"].value("median", 0.0);
    o << "<tr><td>" << name << "</td><td>" << fmt(rounded(100 * st["win_rate"].get<double>())) << "%</td>"
      << shaded((name == "builder" && (reached < 0.6 || reached > 0.9)) || (cautious && reached > 0.25))
      << fmt(rounded(100 * reached)) << "%</td>" << shaded(name == "builder" && (winDay < 120 || winDay > 160))
      << med(st["win_day"]) << "</td>"
      << shaded(name == "streamer" && st["lose_day"].contains("min") && st["lose_day"]["min"].get<double>() < 30)
      << (st["lose_day"].contains("min") ? fmt(st["lose_day"]["min"].get<double>()) : "-") << "</td>"
      << shaded(plain && active < 0.2) << fmt(rounded(100 * active)) << "%</td>"
      << shaded((plain && quiet > 12) || (cautious && quiet > 30)) << med(a["longest_quiet_stretch"]) << "</td><td>"
      << med(a["longest_task_gap"]) << "</td>" << shaded(plain && (nights < 40 || nights > 55))
      << med(a["final_task_nights"]) << "</td><td>" << fmt(a["videos_per_day"].get<double>()) << "</td><td>"
      << fmt(a["presses_per_day"].get<double>()) << "</td><td>" << med(a["free_money_videos_per_game"]) << "</td></tr>";
  }
  o << "</table>";
  return o.str();
}

// By the story's phase, the best work over the second best; above 1.3 shaded for the bots that
// skip videos.
std::string storyPhaseTable(const Json& strategies) {
  std::ostringstream o;
  o << "<table><tr><th>strategy</th>";
  for (const char* p : kPhases) o << "<th>" << p << "</th>";
  o << "</tr>";
  for (const auto& [name, st] : strategies.items()) {
    if (name.find('-') != std::string::npos || !st.contains("story_phases")) continue;
    // A + in the name marks a strategy that watches videos. This affects only the shading; its
    // figures are shown like the others.
    const bool video = name.find("+") != std::string::npos;
    o << "<tr><td>" << name << "</td>";
    for (const char* p : kPhases) {
      // Picking between a stored value and a new null gives a temporary copy, and the reference
      // keeps it alive for the rest of the loop's turn.
      const Json& ph = st["story_phases"].contains(p) ? st["story_phases"][p] : Json();
      if (!ph.is_object() || !ph.contains("best_over_second")) {
        o << "<td>-</td>";
        continue;
      }
      const double r = ph["best_over_second"].get<double>();
      // Looks the rate up among all the phase's works, where each ranked one is listed too.
      const auto rate = [&](const std::string& w) { return fmt(ph["works"][w]["yuan_per_power"].get<double>()); };
      const std::string best = ph["best"].get<std::string>(), second = ph["second"].get<std::string>();
      o << shaded(!video && r > 1.3) << "×" << fmt(r) << ": " << best << " " << rate(best) << " / " << second << " "
        << rate(second) << "</td>";
    }
    o << "</tr>";
  }
  o << "</table>";
  return o.str();
}

// Each asset a strategy bought: the day, its payback gross and against the work it displaced
// (outside 10–40 days shaded), and the removal test (a trap shaded).
std::string assetTable(const Json& root) {
  const Json& strategies = root["strategies"];
  std::ostringstream o;
  o << "<table><tr><th>strategy</th><th>asset</th><th>bought by</th><th>bought on day</th><th>paid back (gross), "
    << "days</th><th>paid back against the work it displaced, days</th><th>share of buyers it paid back</th>"
    << "<th>won on day with / without it (the same games; the target reached with / without)</th></tr>";
  for (const auto& [name, st] : strategies.items()) {
    if (name.find('-') != std::string::npos) continue;
    // Null when the strategy had no removal played beside it; the last column is then a dash.
    const Json* rem = root.contains("removal") && root["removal"].contains(name) ? &root["removal"][name] : nullptr;
    // Joins the assets bought with those tested by removal, so one that was tested but never
    // bought still gets its row, and one in both gets a single row.
    std::set<std::string> assets;
    for (const auto& [a, v] : st["assets_payback_days"].items()) assets.insert(a);
    if (rem) {
      for (const auto& [a, v] : rem->items()) assets.insert(a);
    }
    for (const std::string& a : assets) {
      o << "<tr><td>" << name << "</td><td>" << htmlText(a) << "</td>";
      if (st["assets_payback_days"].contains(a)) {
        const Json& v = st["assets_payback_days"][a];
        const Json& net = v["net_of_displaced_work"];
        const double share = v["net_paid_back_share"].get<double>();
        // With no median no purchase paid back against the displaced work; the cell reads "never"
        // and is shaded. Exactly 10 and 40 days are still inside.
        const bool out =
            !net.contains("median") || net["median"].get<double>() < 10 || net["median"].get<double>() > 40;
        o << "<td>" << v["bought"] << "</td><td>" << fmt(v["bought_on_day"]["median"].get<double>()) << "</td><td>"
          << (v.contains("median") ? fmt(v["median"].get<double>()) : "-") << "</td>" << shaded(out)
          << (net.contains("median") ? fmt(net["median"].get<double>()) : "never") << "</td><td>"
          << fmt(rounded(100 * share)) << "%</td>";
      } else {
        o << "<td>0</td><td>-</td><td>-</td><td>-</td><td>-</td>";
      }
      if (rem && rem->contains(a)) {
        const Json& r = (*rem)[a];
        const bool trap = r.value("trap", false);
        // A plus is put before a delay of 0 or more, since fmt writes only the minus. The standard
        // error is missing for a single game, and the win day for a removal that never won, so
        // both are tested first.
        o << shaded(trap) << fmt(r["win_day_with"].get<double>()) << " / "
          << (r.contains("win_day_without") ? fmt(r["win_day_without"].get<double>()) : "-")
          << " (same games: " << (r["days_later_without"].get<double>() >= 0 ? "+" : "")
          << fmt(r["days_later_without"].get<double>())
          << (r.contains("days_later_standard_error") ? " ± " + fmt(r["days_later_standard_error"].get<double>())
                                                      : std::string())
          << " days; target reached " << fmt(rounded(100 * r["target_reached_with"].get<double>())) << "% / "
          << fmt(rounded(100 * r["target_reached_without"].get<double>())) << "%)"
          << (trap                       ? " trap"
              : r.value("unused", false) ? " (unused)"
                                         : "")
          << "</td>";
      } else {
        o << "<td>-</td>";
      }
      o << "</tr>";
    }
  }
  o << "</table>";
  return o.str();
}

// Yuan per power point of each activity, over all strategies' play.
std::string activityChart(const Json& strategies) {
  std::map<std::string, std::pair<double, double>> sum;
  for (const auto& [name, s] : strategies.items()) {
    for (const auto& [act, a] : s["income_per_power_point"].items()) {
      // Leaves out activities that spent no power. Each one that enters the sum therefore has
      // power above zero, and the divisions below can't fail.
      if (!a["all"].contains("yuan_per_power")) continue;
      const double p = a["all"]["power"].get<double>();
      // Turns the rate back into yuan so that strategies count by the power they spent: 20 yuan a
      // point over 100 points and 10 over 300 give 5000 / 400 = 12.5, not 15.
      sum[act].first += a["all"]["yuan_per_power"].get<double>() * p;
      sum[act].second += p;
    }
  }
  const double W = 900, rowH = 22, H = 30 + rowH * static_cast<double>(sum.size());
  double maxV = 1;
  for (const auto& [act, v] : sum) maxV = std::max(maxV, v.first / v.second);
  std::ostringstream o;
  o << "<svg xmlns='http://www.w3.org/2000/svg' width='" << W << "' height='" << H << "' font-size='12'>";
  o << "<rect width='100%' height='100%' fill='white'/>";
  int i = 0;
  for (const auto& [act, v] : sum) {
    const double y = 15 + rowH * i++;
    const double val = v.first / v.second;
    // The highest rate fills 600 pixels. A loss gets a bar of no width, as SVG has no negative
    // widths, and its figure still stands in the text.
    const double w = (W - 300) * std::max(0.0, val) / maxV;
    o << "<text x='160' y='" << y + 14 << "' text-anchor='end'>" << act << "</text><rect x='170' y='" << y
      << "' width='" << w << "' height='" << rowH - 4 << "' fill='#2ca02c'/><text x='" << 175 + w << "' y='" << y + 14
      << "'>" << fmt(rounded(val)) << " yuan/pp (" << fmt(v.second) << " pp)</text>";
  }
  o << "</svg>";
  return o.str();
}

}  // namespace

std::string reportHtml(const std::string& json) {
  const Json j = Json::parse(json);
  const Json& s = j["strategies"];
  // Goes to the charts and tables that draw whatever they are given. The arc, phase and asset
  // tables skip names with a dash themselves, so they can take the full set.
  Json mainStrategies = Json::object();  // without the removal test's strategies
  for (const auto& [name, st] : s.items()) {
    if (name.find('-') == std::string::npos) mainStrategies[name] = st;
  }
  std::ostringstream o;
  // Numbers are streamed straight from the JSON, but a string streamed that way would keep its
  // quotes, which is why the store is taken out as text first.
  o << "<!DOCTYPE html><html><head><meta charset='utf-8'><title>dalang balance report</title>"
    << "<style>body{font-family:sans-serif;margin:20px}table{border-collapse:collapse}td,th{border:1px solid #ccc;"
    << "padding:3px 8px;text-align:right}</style></head><body><h1>Balance report</h1><p>seed " << j["seed"] << ", "
    << j["games_per_strategy"] << " games per strategy, up to " << j["days"] << " days, "
    << j["store"].get<std::string>() << " store" << overridesLine(j)
    << "</p><table><tr><th>strategy</th><th>games</th><th>won</th><th>lost</th><th>lost on day (median)</th>"
    << "<th>final target reached</th><th>work beat the night</th><th>best open work beat the night</th>"
    << "<th>days/s</th></tr>";
  for (const auto& [name, st] : mainStrategies.items()) {
    // The speed is in the report only when it was made with timing, so its cell may be a dash.
    o << "<tr><td>" << name << "</td><td>" << st["games"] << "</td><td>"
      << fmt(rounded(100 * st["win_rate"].get<double>())) << "%</td><td>"
      << fmt(rounded(100 * st["lose_rate"].get<double>())) << "%</td><td>"
      << (st["lose_day"].contains("median") ? fmt(st["lose_day"]["median"].get<double>()) : "-") << "</td><td>"
      << fmt(rounded(100 * st.value("target_reached_rate", 0.0))) << "%</td><td>"
      << fmt(rounded(100 * st["work_beat_nightly_charges_share"].get<double>())) << "%</td><td>" << bestOpenCell(st)
      << "</td><td>" << (st.contains("days_per_second") ? fmt(st["days_per_second"].get<double>()) : "-")
      << "</td></tr>";
  }
  // The limits named in these texts are written out by hand. Whoever changes one in arcTable,
  // storyPhaseTable, assetTable, kLeadingShare or kNeutralDays must change the sentence here too.
  o << "</table><h2>The best open work against the night</h2><p>Each morning, the best work a player could do "
    << "then (its level open, its fans enough, its tool held or within the savings less the coming night), at what it "
    << "promised per power point: the share of mornings on which a day of full power at it beat the night's charges, "
    << "and that day over the charges on average.</p>" << bestOpenTable(mainStrategies)
    << "<h2>Income per power point of all the work, by phase</h2><p>Yuan per power point of "
    << "every work that spent power (the nightly incomes spend none and are left out); the arc's band of each phase "
    << "in its heading, a figure outside it shaded.</p>" << workByPhaseTable(j) << "<h2>Savings over the days</h2>"
    << savingsMultiples(mainStrategies) << "<h2>The arc</h2><p>Counted up to the start of the last task, whose nights "
    << "are a column of their own; a figure outside the issue's target shaded (builder and story: at least 20% of "
    << "days, stretches of 12 days at most, 40–55 nights; cautious: 30 days at most, the target reached in 25% of "
    << "games at most; builder: the target reached in 60–90%, won on day 120–160; streamer: no loss before day "
    << "30).</p>" << arcTable(s) << "<h2>Tasks and purchases</h2><p>Median day of each task (numbered) and of "
    << "each first purchase (triangles).</p>" << arcTimelines(mainStrategies)
    << "<h2>Best work over the second best, by the story's phase</h2><p>Phases by the story: tasks 1–5, 6–10, "
    << "11–13 and the last task. Works below 2% of a phase's power are left out; above 1.3 shaded for the bots "
    << "that skip videos.</p>" << storyPhaseTable(s) << "<h2>Assets</h2><p>Payback against the work displaced: the "
    << "asset's work less what the same power would have brought at the best work open without it; outside "
    << "10–40 days shaded. The removal test plays the same games without the asset; an asset whose removal wins "
    << "as soon or sooner (a day later at most, on average over the same seeds) is a trap; ± is the standard error "
    << "of that mean.</p>" << assetTable(j) << "<h2>Income per power point</h2>" << activityChart(mainStrategies)
    << "</body></html>\n";
  return o.str();
}

}  // namespace dl::sim
