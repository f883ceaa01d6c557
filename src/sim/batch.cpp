// Runs games on worker threads (each its own App: the controller is per thread) and sums them up.
#include "sim/batch.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

namespace dl::sim {

using Json = nlohmann::ordered_json;

BatchResult runBatch(const BatchOptions& o) {
  BatchResult r;
  const int perStrategy = o.games;
  const int total = perStrategy * static_cast<int>(o.strategies.size());
  r.games.resize(static_cast<std::size_t>(total));
  r.threads = o.threads ? o.threads : std::max(1u, std::thread::hardware_concurrency());
  std::vector<const Strategy*> strats;
  for (const std::string& n : o.strategies) {
    const Strategy* s = findStrategy(n);
    if (!s) throw std::runtime_error("no strategy \"" + n + "\"");
    strats.push_back(s);
  }
  std::atomic<int> next{0}, done{0};
  std::atomic<long> days{0};
  std::vector<std::atomic<long long>> nanos(strats.size());
  std::mutex errorLock;
  std::string error;
  // the progress line is redrawn every 200 ms, but the last game's end wakes it at once
  std::mutex doneLock;
  std::condition_variable finished;
  const auto t0 = std::chrono::steady_clock::now();
  auto worker = [&] {
    for (int i; (i = next++) < total;) {
      const std::size_t si = static_cast<std::size_t>(i / perStrategy);
      const auto g0 = std::chrono::steady_clock::now();
      try {
        // every strategy meets the same seeds: differences come from the play, not the luck
        r.games[static_cast<std::size_t>(i)] =
            playGame(*strats[si], gameSeed(o.seed, static_cast<std::uint64_t>(i % perStrategy)), o.days, o.dataDir,
                     o.disk, false, o.calendarDays);
      } catch (const std::exception& e) {
        std::lock_guard<std::mutex> l(errorLock);
        if (error.empty()) error = strats[si]->name + " game " + std::to_string(i % perStrategy) + ": " + e.what();
      }
      nanos[si] += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - g0).count();
      days += r.games[static_cast<std::size_t>(i)].days;
      if (++done == total) {
        std::lock_guard<std::mutex> l(doneLock);
        finished.notify_all();
      }
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < r.threads; ++t) pool.emplace_back(worker);
  if (o.progress) {
    std::unique_lock<std::mutex> l(doneLock);
    while (done < total) {
      o.progress(done, total, days);
      finished.wait_for(l, std::chrono::milliseconds(200), [&] { return done == total; });
    }
    o.progress(done, total, days);
  }
  for (auto& t : pool) t.join();
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // a strategy's share of the wall time, by the thread time its games took
  long long all = 0;
  for (auto& n : nanos) all += n;
  for (auto& n : nanos)
    r.secondsPerStrategy.push_back(all ? r.seconds * static_cast<double>(n) / static_cast<double>(all) : 0);
  if (!error.empty()) throw std::runtime_error(error);
  return r;
}

namespace {

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const double at = q * static_cast<double>(v.size() - 1);
  const std::size_t lo = static_cast<std::size_t>(std::floor(at));
  const std::size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

Json spread(const std::vector<double>& v) {
  Json j;
  j["n"] = v.size();
  if (v.empty()) return j;
  j["median"] = quantile(v, 0.5);
  j["q1"] = quantile(v, 0.25);
  j["q3"] = quantile(v, 0.75);
  j["min"] = *std::min_element(v.begin(), v.end());
  j["max"] = *std::max_element(v.begin(), v.end());
  return j;
}

double rounded(double v) {
  return std::round(v * 100) / 100;
}

// By phase and over all, the mornings' best work a player could do then against the night: the
// share of mornings on which a day of it promised more than the night takes, and that day over
// the night on average. A phase no game reached is left out.
Json bestOpenWork(const std::vector<const GameRecord*>& gs) {
  Json j;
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

}  // namespace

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
  Json& out = root["strategies"];
  for (std::size_t si = 0; si < o.strategies.size(); ++si) {
    std::vector<const GameRecord*> gs;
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
    j["unfinished_rate"] = n ? (n - won - lost) / n : 0;
    j["win_day"] = spread(winDays);
    j["lose_day"] = spread(loseDays);
    j["game_days"] = days;
    j["presses"] = presses;
    j["videos_watched"] = videos;
    if (timing) {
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
        if (g->taskDay[t] >= 0) v.push_back(g->taskDay[t]);
      }
      Json tj = spread(v);
      tj["task"] = t;
      tj["reached_share"] = n ? static_cast<double>(v.size()) / n : 0;
      tasks.push_back(tj);
    }
    j["days_to_task"] = tasks;
    Json sav = Json::array();
    for (int d = 0; d < o.days; ++d) {
      std::vector<double> v;
      for (const GameRecord* g : gs) {
        if (static_cast<int>(g->savings.size()) > d) v.push_back(g->savings[static_cast<std::size_t>(d)]);
      }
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
        if (phases[p].power > 0)
          one[kPhases[p]] = {{"yuan_per_power", rounded(phases[p].money / phases[p].power)},
                             {"power", phases[p].power}};
        else if (phases[p].money != 0)
          one[kPhases[p]] = {{"yuan", rounded(phases[p].money)}, {"power", 0}};
      }
      if (all.power > 0)
        one["all"] = {{"yuan_per_power", rounded(all.money / all.power)}, {"power", all.power}};
      else
        one["all"] = {{"yuan", rounded(all.money)}, {"power", 0}};
      aj[name] = one;
    }
    j["income_per_power_point"] = aj;
    j["work_income_per_power_point_by_phase"] = workByPhase(acts);
    std::map<std::string, std::vector<double>> paid;
    std::map<std::string, int> bought;
    for (const GameRecord* g : gs) {
      for (const AssetRecord& a : g->assets) {
        ++bought[a.name];
        if (a.paybackDay >= 0) paid[a.name].push_back(a.paybackDay);
      }
    }
    Json asj;
    for (const auto& [name, count] : bought) {
      Json one = spread(paid[name]);
      one["bought"] = count;
      one["paid_back_share"] = static_cast<double>(paid[name].size()) / count;
      asj[name] = one;
    }
    j["assets_payback_days"] = asj;
    std::vector<std::string> viol;
    for (const GameRecord* g : gs) {
      for (const std::string& v : g->violations) {
        if (viol.size() < 20) viol.push_back("game seed " + std::to_string(g->seed) + " " + v);
      }
    }
    j["violations"] = viol;
    out[o.strategies[si]] = j;
  }
  return root.dump(1) + "\n";
}

namespace {

const char* const kColours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};

std::string fmt(double v) {
  std::ostringstream s;
  s.precision(6);
  s << v;
  return s.str();
}

// "share%, ×day over night" of one phase of the best open work, "-" for a phase no game reached.
std::string bestOpenText(const Json& phase) {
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
  const Json& bands = root["phase_bands"];
  std::ostringstream o;
  o << "<table><tr><th>strategy</th>";
  for (const char* p : kPhases) {
    o << "<th>" << p;
    if (bands.contains(p)) o << " (" << fmt(bands[p][0].get<double>()) << "–" << fmt(bands[p][1].get<double>()) << ")";
    o << "</th>";
  }
  o << "</tr>";
  for (const auto& [name, st] : root["strategies"].items()) {
    const Json& w = st["work_income_per_power_point_by_phase"];
    o << "<tr><td>" << name << "</td>";
    for (const char* p : kPhases) {
      if (!w.contains(p)) {
        o << "<td>-</td>";
        continue;
      }
      const double v = w[p]["yuan_per_power"].get<double>();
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

// Savings over the days: each strategy's median with its quartile band.
std::string savingsChart(const Json& strategies) {
  const double W = 900, H = 420, L = 70, B = 40;
  double maxDay = 1, maxMoney = 1;
  for (const auto& [name, s] : strategies.items()) {
    for (const auto& d : s["savings_by_day"]) {
      maxDay = std::max(maxDay, d["day"].get<double>());
      maxMoney = std::max(maxMoney, d["q3"].get<double>());
    }
  }
  auto X = [&](double d) { return L + (W - L - 20) * d / maxDay; };
  auto Y = [&](double m) { return H - B - (H - B - 20) * m / maxMoney; };
  std::ostringstream o;
  o << "<svg xmlns='http://www.w3.org/2000/svg' width='" << W << "' height='" << H << "' font-size='12'>";
  o << "<rect width='100%' height='100%' fill='white'/>";
  for (int k = 0; k <= 4; ++k) {
    const double m = maxMoney * k / 4;
    o << "<line x1='" << L << "' x2='" << W - 20 << "' y1='" << Y(m) << "' y2='" << Y(m) << "' stroke='#ddd'/>";
    o << "<text x='" << L - 5 << "' y='" << Y(m) + 4 << "' text-anchor='end'>" << fmt(std::round(m)) << "</text>";
  }
  const int step = maxDay <= 60 ? 10 : maxDay <= 150 ? 25 : 50;  // day ticks along the bottom
  for (int d = 0; d <= maxDay; d += step) {
    o << "<line x1='" << X(d) << "' x2='" << X(d) << "' y1='" << H - B << "' y2='" << H - B + 5
      << "' stroke='#888'/><text x='" << X(d) << "' y='" << H - B + 17 << "' text-anchor='middle'>" << d << "</text>";
  }
  o << "<text x='" << W / 2 << "' y='" << H - 4
    << "' text-anchor='middle'>game day (savings at the start of the day, yuan; median and quartiles)</text>";
  int c = 0;
  for (const auto& [name, s] : strategies.items()) {
    const char* col = kColours[c % 10];
    std::string band, upper, lower, mid;
    std::vector<std::string> lo;
    for (const auto& d : s["savings_by_day"]) {
      const double x = X(d["day"].get<double>());
      upper += fmt(x) + "," + fmt(Y(d["q3"].get<double>())) + " ";
      lo.push_back(fmt(x) + "," + fmt(Y(d["q1"].get<double>())));
      mid += fmt(x) + "," + fmt(Y(d["median"].get<double>())) + " ";
    }
    for (auto it = lo.rbegin(); it != lo.rend(); ++it) lower += *it + " ";
    o << "<polygon points='" << upper << lower << "' fill='" << col << "' fill-opacity='0.12' stroke='none'/>";
    o << "<polyline points='" << mid << "' fill='none' stroke='" << col << "' stroke-width='2'/>";
    o << "<text x='" << L + 10 << "' y='" << 20 + 15 * c << "' fill='" << col << "'>" << name << "</text>";
    ++c;
  }
  o << "</svg>";
  return o.str();
}

// Median day each task was completed, per strategy.
std::string taskChart(const Json& strategies) {
  const double W = 900, rowH = 14;
  const std::size_t ns = strategies.size();
  const double H = 40 + 14 * (rowH * static_cast<double>(ns) + 6);
  double maxDay = 1;
  for (const auto& [name, s] : strategies.items()) {
    for (const auto& t : s["days_to_task"]) {
      if (t.contains("median")) maxDay = std::max(maxDay, t["median"].get<double>());
    }
  }
  std::ostringstream o;
  o << "<svg xmlns='http://www.w3.org/2000/svg' width='" << W << "' height='" << H << "' font-size='11'>";
  o << "<rect width='100%' height='100%' fill='white'/>";
  for (int t = 0; t < 14; ++t) {
    const double y0 = 20 + t * (rowH * static_cast<double>(ns) + 6);
    o << "<text x='5' y='" << y0 + rowH * static_cast<double>(ns) / 2 << "'>task " << t << "</text>";
    int c = 0;
    for (const auto& [name, s] : strategies.items()) {
      const auto& tj = s["days_to_task"][static_cast<std::size_t>(t)];
      const double y = y0 + rowH * c;
      if (tj.contains("median")) {
        const double w = (W - 200) * tj["median"].get<double>() / maxDay;
        o << "<rect x='60' y='" << y << "' width='" << w << "' height='" << rowH - 2 << "' fill='" << kColours[c % 10]
          << "'/><text x='" << 64 + w << "' y='" << y + rowH - 3 << "'>" << fmt(tj["median"].get<double>()) << " ("
          << fmt(std::round(100 * tj["reached_share"].get<double>())) << "% reach) " << name << "</text>";
      }
      ++c;
    }
  }
  o << "</svg>";
  return o.str();
}

// Yuan per power point of each activity, over all strategies' play.
std::string activityChart(const Json& strategies) {
  std::map<std::string, std::pair<double, double>> sum;
  for (const auto& [name, s] : strategies.items()) {
    for (const auto& [act, a] : s["income_per_power_point"].items()) {
      if (!a["all"].contains("yuan_per_power")) continue;
      const double p = a["all"]["power"].get<double>();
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
  std::ostringstream o;
  o << "<!DOCTYPE html><html><head><meta charset='utf-8'><title>dalang balance report</title>"
    << "<style>body{font-family:sans-serif;margin:20px}table{border-collapse:collapse}td,th{border:1px solid #ccc;"
    << "padding:3px 8px;text-align:right}</style></head><body><h1>Balance report</h1><p>seed " << j["seed"] << ", "
    << j["games_per_strategy"] << " games per strategy, up to " << j["days"] << " days, "
    << j["store"].get<std::string>() << " store" << overridesLine(j)
    << "</p><table><tr><th>strategy</th><th>games</th><th>won</th><th>lost</th><th>lost on day (median)</th>"
    << "<th>final target reached</th><th>work beat the night</th><th>best open work beat the night</th>"
    << "<th>days/s</th></tr>";
  for (const auto& [name, st] : s.items()) {
    o << "<tr><td>" << name << "</td><td>" << st["games"] << "</td><td>"
      << fmt(rounded(100 * st["win_rate"].get<double>())) << "%</td><td>"
      << fmt(rounded(100 * st["lose_rate"].get<double>())) << "%</td><td>"
      << (st["lose_day"].contains("median") ? fmt(st["lose_day"]["median"].get<double>()) : "-") << "</td><td>"
      << fmt(rounded(100 * st.value("target_reached_rate", 0.0))) << "%</td><td>"
      << fmt(rounded(100 * st["work_beat_nightly_charges_share"].get<double>())) << "%</td><td>" << bestOpenCell(st)
      << "</td><td>" << (st.contains("days_per_second") ? fmt(st["days_per_second"].get<double>()) : "-")
      << "</td></tr>";
  }
  o << "</table><h2>The best open work against the night</h2><p>Each morning, the best work a player could do "
    << "then (its level open, its fans enough, its tool held or within the savings less the coming night), at what it "
    << "promised per power point: the share of mornings on which a day of full power at it beat the night's charges, "
    << "and that day over the charges on average.</p>" << bestOpenTable(s)
    << "<h2>Income per power point of all the work, by phase</h2><p>Yuan per power point of "
    << "every work that spent power (the nightly incomes spend none and are left out); the arc's band of each phase "
    << "in its heading, a figure outside it shaded.</p>" << workByPhaseTable(j) << "<h2>Savings over the days</h2>"
    << savingsChart(s) << "<h2>Days to each task</h2>" << taskChart(s) << "<h2>Income per power point</h2>"
    << activityChart(s) << "</body></html>\n";
  return o.str();
}

}  // namespace dl::sim
