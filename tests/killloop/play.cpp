// The kill loop's scripted game (days of fishing, trading, job hunting and the bank; whole
// nights), its record of committed steps, and the checks of a save a kill left behind.
#include "play.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>

#include "activities/computer/UI_Work.hpp"
#include "core/App.hpp"
#include "core/general.hpp"
#include "story/UI_Result.hpp"

namespace dl::killloop {

std::string serialize(const Snapshot& s) {
  std::string out;
  for (const auto& [k, v] : s) out += k + "=" + std::to_string(v) + ";";
  return out;
}

bool parseSnapshot(const std::string& text, Snapshot& out) {
  out.clear();
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t eq = text.find('=', at);
    const std::size_t end = text.find(';', at);
    if (eq == std::string::npos || end == std::string::npos || eq > end) return false;
    out[text.substr(at, eq - at)] = static_cast<std::int32_t>(std::stol(text.substr(eq + 1, end - eq - 1)));
    at = end + 1;
  }
  return true;
}

std::string historyKey(std::int32_t day, const char* column) {
  return "history." + std::to_string(day) + "." + column;
}

Snapshot snapshotOf(PrefStore& prefs) {
  Snapshot s = prefs.all();
  for (const HistoryRow& row : prefs.history()) {
    s[historyKey(row.day, "savings")] = row.savings;
    s[historyKey(row.day, "mortgage")] = row.mortgage;
  }
  return s;
}

ReportingGame::ReportingGame(PlaythroughOptions options, CommitSink sink)
    : Playthrough([&] {
        // boot() must run after construction, so that the override below sees its commits.
        options.boot = false;
        return options;
      }()),
      sink_(std::move(sink)) {}

void ReportingGame::begin(const std::string& action, const std::vector<int>& draws) {
  action_ = action;
  draws_ = draws;
  random.push(draws);
}

void ReportingGame::endStep() {
  Playthrough::endStep();
  if (!prefs) return;
  if (prefs->commits() < seen_) seen_ = 0;  // a new store after a boot counts from 0 again
  if (prefs->commits() == seen_) return;
  seen_ = prefs->commits();
  if (sink_) sink_({snapshotOf(*prefs), action_, draws_});
}

std::vector<std::pair<std::string, std::int32_t>> startingHoldings() {
  return {
      {"first_game", 1},           // past the opening story
      {"task_index", 14},          // every task done: no task dialog interrupts the days
      {"is_music", 0},             //
      {"total_money", 1000000},    //
      {"total_loan_num", 200000},  // the mortgage, 500 a night
      {"power_num", 100},          //
      {"fish_open0", 1},           // the bamboo rod: the home river is open
      {"baitan_is_employ", 1},     // the stall's employee: nightly takings, a wage every 30th night
      {"employ_day_baitan", 27},   // the first wage night is the third
      {"is_petty_loan", 1},        // the petty loan: interest each night, the principal on its day
      {"petty_loan_day", 15},      // due on the fifth night
      {"car_is_employ", 1},        // the car's rent
      {"truck_is_employ", 1},      // the truck's rent
      {"rubbish_is_buy", 1},       // the recycling station's gain or loss
  };
}

namespace {

class Script {
 public:
  Script(ReportingGame& g, const PlayOptions& o, std::map<int, NightPlan>* plans)
      : g_(g), rng_(o.seed), plans_(plans) {}

  void run(int nights) {
    for (int n = 0; n < nights; ++n) {
      day(n);
      night();
    }
    if (!g_.random.problems.empty()) throw ScenarioError("a draw fell outside its range: " + g_.random.problems[0]);
  }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(std::min(lo, hi), std::max(lo, hi))(rng_); }

  void act(const std::string& path, const std::vector<int>& draws = {}) {
    g_.begin("press " + path, draws);
    g_.press(path);
    if (g_.random.queued() != 0) throw ScenarioError("draws left unused after pressing " + path);
  }

  int listItems(const std::string& content) {
    int n = 0;
    for (auto& c : g_.node(content).children()) n += c->component() ? 1 : 0;
    return n;
  }

  void day(int n) {
    // Two casts at the home river: power down, a catch (or nothing) up.
    act("btn_main1");
    act("ui_live/btn_press2");
    for (int cast = 0; cast < 2; ++cast) {
      act("ui_fish/ui_content0/#0", {pick(0, 99), pick(2, 6)});
      act(g_.shown("ui_fish/ui_info0") ? "ui_fish/ui_info0/btn_info0" : "ui_ts_info/btn_ts0");
    }
    act("ui_fish/bn_close");
    act("ui_live/btn_press10");
    // The second-hand market: everything held goes, the catch and yesterday's good.
    act("btn_main2");
    act("ui_computer/btn_press2");
    for (int guard = 0; guard < 40 && listItems("ui_shop/ui_content") > 0; ++guard) {
      act("ui_shop/ui_content/#0");
      act("ui_shop/ui_info0/btn_info1");
      act("ui_ts_info/btn_ts0");
    }
    act("ui_shop/bn_close");
    // The shop: one good a day, sold again the next day.
    act("ui_computer/btn_press1");
    act("ui_shop/ui_content/#" + std::to_string(n % listItems("ui_shop/ui_content")));
    act("ui_shop/ui_info0/btn_info1");
    act("ui_shop/ui_info1/btn_info10");
    act("ui_shop/bn_close");
    // Resumes: power down; an offer taken pays and costs more power.
    act("ui_computer/btn_press3");
    act("ui_offer/ui_info0/btn_info1", {pick(0, 99)});
    if (g_.shown("ui_offer/ui_info1")) act("ui_offer/ui_info1/btn_info11");
    act("ui_ts_info/btn_ts0");
    act("ui_offer/ui_info0/btn_info0");
    // Stocks: the small tier opened, held once and sold; a kill between leaves it open.
    if (g_.app().state.power_num >= g_.app().stock_data().cellInt(1, 1)) {
      act("ui_computer/btn_press0");
      act("ui_work/ui_content/#0");
      act("ui_work/ui_content/#" + std::to_string(n % 5), stockDraws());
      act("ui_work/ui_info_gupiao/btn_hold", stockDraws());
      const bool offer = g_.app().panel<UI_Work>().work_value >= 1 && g_.app().state.bmob_onoff == 1;
      act("ui_work/ui_info_gupiao/btn_sell", offer ? std::vector<int>{pick(0, 99)} : std::vector<int>{});
      act(g_.shown("ui_work/ui_ts_work/btn_ok") ? "ui_work/ui_ts_work/btn_ok" : "ui_work/ui_ts_work/btn_close");
      act("ui_work/bn_close");
    }
    // The bank lends again once the last petty loan is repaid.
    if (g_.app().state.is_petty_loan == 0) {
      act("ui_computer/btn_press6");
      act("ui_bank/ui_content/#1");
      act("ui_bank/ui_info0/btn_ok");
      act("ui_ts_info2/btn_ts_ex0");
      act("ui_bank/bn_close");
    }
    act("ui_computer/btn_press10");
  }

  // The chance, then a value of the small tier's range it picks.
  std::vector<int> stockDraws() {
    const DataTable& t = g_.app().stock_data();
    const int r = pick(0, 99);
    const bool loss = r < t.cellInt(1, 4);
    return {r, loss ? pick(t.cellInt(1, 3), t.cellInt(1, 2)) : pick(t.cellInt(1, 5), t.cellInt(1, 6))};
  }

  // The step the next press shows: the lowest slot still due besides the one on screen.
  static int nextStep(const UI_Result& r) {
    for (std::size_t i = 0; i < UI_Result::kSlots; ++i) {
      if (static_cast<int>(i) != r.result_state && r.result_can_deal[i] > 0) return static_cast<int>(i);
    }
    return -1;
  }

  void night() {
    act("btn_main0");
    act("ui_sleep/btn_sleep1");
    App& app = g_.app();
    UI_Result& r = app.panel<UI_Result>();
    NightPlan plan;
    for (int guard = 0; guard < 400 && g_.shown("ui_result"); ++guard) {
      if (r.in_sleeping != 0) {
        g_.begin("step", {});
        g_.fixedSteps(1);  // the sleep animation, one fixed step at a time
        continue;
      }
      std::vector<int> draws;
      const int next = r.result_state == -1 ? -2 : nextStep(r);
      if (next == 13) {
        plan.stall = pick(app.general(gen::employ_night_least), app.general(gen::employ_night_most));
        draws = {plan.stall};
      } else if (next == 14) {
        const int chance = pick(0, 99);
        const bool gain = chance < app.general(gen::station_gain_chance);
        plan.station = gain ? pick(app.general(gen::station_gain_least), app.general(gen::station_gain_most))
                            : pick(app.general(gen::station_loss_least), app.general(gen::station_loss_most));
        draws = {chance, plan.station};
      }
      act("ui_result/btn_result", draws);
    }
    if (g_.shown("ui_result")) throw ScenarioError("the night did not end");
    if (plans_) (*plans_)[app.state.game_day_num] = plan;
  }

  ReportingGame& g_;
  std::mt19937 rng_;
  std::map<int, NightPlan>* plans_;
};

std::int32_t at(const Snapshot& s, const std::string& key) {
  auto it = s.find(key);
  return it == s.end() ? 0 : it->second;
}

bool isCount(const std::string& key) {
  for (const char* prefix : {"fish_num", "good_buy_num", "catch_num", "dig_num", "rubbish_num"}) {
    if (key.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

std::string diff(const Snapshot& want, const Snapshot& got) {
  std::ostringstream out;
  int n = 0;
  for (const auto& [k, v] : want) {
    auto it = got.find(k);
    if (it == got.end()) {
      out << " " << k << ": " << v << " vs none";
    } else if (it->second != v) {
      out << " " << k << ": " << v << " vs " << it->second;
    } else {
      continue;
    }
    if (++n == 8) return out.str() + " ...";
  }
  for (const auto& [k, v] : got) {
    if (!want.count(k) && ++n <= 8) out << " " << k << ": none vs " << v;
  }
  return out.str();
}

// What a night has taken and paid by the step on screen, from the state before its first
// step: charges on the press that leaves them, incomes on showing (UI_Result's table).
struct Ledger {
  std::int64_t money = 0;
  std::int64_t loan = 0;
};

Ledger nightLedger(const Snapshot& b, const NightPlan& plan, std::int32_t step,
                   const std::function<std::int32_t(int)>& general) {
  const bool done = step == -1;
  auto charged = [&](int n) { return done || n < step; };
  auto paid = [&](int n) { return done || n <= step; };
  Ledger l{at(b, "total_money"), at(b, "total_loan_num")};
  if (at(b, "total_loan_num") != 0 && charged(0)) {
    l.money -= 500;
    l.loan = std::max<std::int64_t>(0, l.loan - 500);
  }
  if (charged(1)) l.money -= 100;
  if (at(b, "baitan_is_employ") && at(b, "employ_day_baitan") + 1 == 30 && charged(2)) l.money -= 5000;
  if (at(b, "is_petty_loan") && charged(3)) l.money -= general(gen::loan_interest);
  if (at(b, "is_petty_loan") && at(b, "petty_loan_day") + 1 == general(gen::loan_term) && charged(4)) {
    l.money -= general(gen::loan_principal);
  }
  if (at(b, "car_is_employ") && paid(11)) l.money += general(gen::car_rent);
  if (at(b, "truck_is_employ") && paid(12)) l.money += general(gen::truck_rent);
  if (at(b, "baitan_is_employ") && paid(13)) l.money += plan.stall;
  if (at(b, "rubbish_is_buy") && paid(14)) l.money += plan.station;
  return l;
}

}  // namespace

void play(ReportingGame& g, const PlayOptions& options, std::map<int, NightPlan>* plans) {
  Script(g, options, plans).run(options.nights);
}

std::vector<std::string> invariantBreaks(const Reference& ref, int index, const Snapshot& s, std::int32_t maxPower,
                                         const std::function<std::int32_t(int)>& general) {
  std::vector<std::string> out;
  const Commit& c = ref.commits.at(static_cast<std::size_t>(index));
  auto breaks = [&](const std::string& what) { out.push_back("commit " + std::to_string(index) + ": " + what); };
  if (at(s, "total_money") < 0) breaks("money below 0");
  if (at(s, "total_loan_num") < 0) breaks("mortgage below 0");
  if (s.count("power_num") && (at(s, "power_num") < 0 || at(s, "power_num") > maxPower)) {
    breaks("power " + std::to_string(at(s, "power_num")) + " outside 0.." + std::to_string(maxPower));
  }
  for (const auto& [k, v] : s) {
    if (isCount(k) && v < 0) breaks(k + " below 0");
  }
  const std::int32_t open = at(s, "night_open");
  if (open != 0 && open != 1) breaks("night_open is " + std::to_string(open));
  if (index == 0) return out;
  const Snapshot& p = ref.commits[static_cast<std::size_t>(index) - 1].keys;
  const std::int64_t dm = std::int64_t{at(s, "total_money")} - at(p, "total_money");
  const std::int64_t dp = std::int64_t{at(s, "power_num")} - at(p, "power_num");
  int zeroed = 0, raised = 0;
  std::int64_t fishUp = 0;
  for (const auto& [k, v] : s) {
    if (!isCount(k)) continue;
    if (v == 0 && at(p, k) > 0) ++zeroed;
    if (v > at(p, k)) ++raised;
    if (k.rfind("fish_num", 0) == 0) fishUp += v - at(p, k);
  }
  const std::string& a = c.action;
  if (a == "press ui_shop/ui_info0/btn_info1") {
    // A sale: money up and the count at 0; a purchase: money down and the count up.
    const bool sale = zeroed > 0 || dm > 0;
    if (sale && !(zeroed == 1 && dm > 0 && raised == 0)) breaks("a sale stored half: money " + std::to_string(dm));
    if (!sale && !(raised == 1 && dm < 0)) breaks("a purchase stored half: money " + std::to_string(dm));
  } else if (a == "press ui_fish/ui_content0/#0") {
    if (dp >= 0 || dm != 0) breaks("a cast that cost no power or moved money");
    if (fishUp != 0 && fishUp != c.draws.at(1)) breaks("a catch of " + std::to_string(fishUp) + " fish");
  } else if (a == "press ui_offer/ui_info0/btn_info1") {
    if (dp != -general(gen::offer_power) || dm != 0) breaks("resumes sent for " + std::to_string(dp) + " power");
  } else if (a == "press ui_offer/ui_info1/btn_info11") {
    if (dp >= 0 || dm <= 0) breaks("a job that paid " + std::to_string(dm) + " for " + std::to_string(dp) + " power");
  } else if (a == "press ui_bank/ui_info0/btn_ok") {
    if (dm != general(gen::loan_principal) || at(s, "is_petty_loan") != 1 || at(s, "petty_loan_day") != 0) {
      breaks("a loan stored half: money " + std::to_string(dm));
    }
  }
  // Inside a night and at its close: what it took and paid so far, by its step.
  if (open == 1 || at(p, "night_open") == 1) {
    int start = index;
    while (start > 0 && ref.commits[static_cast<std::size_t>(start)].action != "press ui_sleep/btn_sleep1") --start;
    if (start == 0) {
      breaks("a night with no start");
      return out;
    }
    const Snapshot& before = ref.commits[static_cast<std::size_t>(start) - 1].keys;
    auto plan = ref.plans.find(at(before, "game_day_num") + 1);
    const NightPlan np = plan == ref.plans.end() ? NightPlan{} : plan->second;
    const std::int32_t step = open == 1 ? at(s, "night_step") : -1;
    const Ledger l = nightLedger(before, np, step, general);
    if (l.money != at(s, "total_money") || l.loan != at(s, "total_loan_num")) {
      breaks("a half night at step " + std::to_string(step) + ": money " + std::to_string(at(s, "total_money")) +
             " where its steps make " + std::to_string(l.money) + ", mortgage " +
             std::to_string(at(s, "total_loan_num")) + " where they make " + std::to_string(l.loan));
    }
    if (at(s, "game_day_num") != at(before, "game_day_num") + 1) breaks("the night's day not counted once");
    // The day that ended is in the record with the figures the night found.
    const std::int32_t ended = at(s, "game_day_num");
    if (!s.count(historyKey(ended, "savings")) || at(s, historyKey(ended, "savings")) != at(before, "total_money") ||
        at(s, historyKey(ended, "mortgage")) != at(before, "total_loan_num")) {
      breaks("day " + std::to_string(ended) + " is not in the record as the night found it");
    }
    if (open == 0 && at(s, "power_num") != maxPower) breaks("a night closed without the power filled");
  }
  return out;
}

namespace {

bool readSave(const std::string& file, Snapshot& out, std::string& why) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    why = "cannot be opened";
    sqlite3_close(db);
    return false;
  }
  sqlite3_stmt* st = nullptr;
  std::string result = "no answer";
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st, 0);
    result = t ? reinterpret_cast<const char*>(t) : "";
  }
  sqlite3_finalize(st);
  if (result != "ok") {
    why = "integrity_check: " + result;
    sqlite3_close(db);
    return false;
  }
  out.clear();
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      out[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
          static_cast<std::int32_t>(sqlite3_column_int64(st, 1));
    }
  }
  sqlite3_finalize(st);
  if (sqlite3_prepare_v2(db, "SELECT day, savings, mortgage FROM history", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      const auto day = static_cast<std::int32_t>(sqlite3_column_int64(st, 0));
      out[historyKey(day, "savings")] = static_cast<std::int32_t>(sqlite3_column_int64(st, 1));
      out[historyKey(day, "mortgage")] = static_cast<std::int32_t>(sqlite3_column_int64(st, 2));
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return true;
}

}  // namespace

Verdict verify(const std::string& folder, const Reference& ref, int reported) {
  Verdict v;
  Snapshot saved;
  std::string why;
  // (a) the file is a sound database; a first start killed before it made one left none.
  std::error_code ec;
  if (std::filesystem::exists(saveFileIn(folder), ec) && !readSave(saveFileIn(folder), saved, why)) {
    v.integrityFailed = true;
    v.detail = why;
    return v;
  }
  // (d) it holds the last reported step or the one after it.
  const int last = static_cast<int>(ref.commits.size()) - 1;
  for (int j = reported; j <= std::min(reported + 1, last); ++j) {
    if (ref.commits[static_cast<std::size_t>(j)].keys == saved) v.matched = j;
  }
  if (v.matched < 0) {
    for (int j = 0; j <= last; ++j) {
      if (ref.commits[static_cast<std::size_t>(j)].keys == saved) v.matched = j;
    }
    if (v.matched >= 0 && v.matched < reported) {
      v.lostCommitted = true;
      v.detail = "the save is at commit " + std::to_string(v.matched) + " but commit " + std::to_string(reported) +
                 " was reported";
    } else {
      v.breaks.push_back("the save equals no committed step near " + std::to_string(reported) +
                         "; against it:" + diff(ref.commits[static_cast<std::size_t>(reported)].keys, saved));
    }
  }
  // The copies taken after each night are whole, and each holds a night's close.
  const std::string file = saveFileIn(folder);
  for (const char* part : {".bak", ".bak.tmp", ".new"})
    v.cutInACopy = v.cutInACopy || std::filesystem::exists(file + part, ec);
  for (int n = 1; n <= kBackups; ++n) {
    if (!std::filesystem::exists(backupFile(file, n), ec)) continue;
    Snapshot copy;
    std::string copyWhy;
    if (!readSave(backupFile(file, n), copy, copyWhy)) {
      v.breaks.push_back("backup " + std::to_string(n) + " is not sound: " + copyWhy);
      continue;
    }
    bool closed = false;
    for (std::size_t j = 1; j < ref.commits.size() && !closed; ++j) {
      closed =
          ref.commits[j].keys == copy && at(ref.commits[j - 1].keys, "night_open") == 1 && at(copy, "night_open") == 0;
    }
    if (!closed) v.breaks.push_back("backup " + std::to_string(n) + " holds no settled night of the run");
    ++v.backups;
  }
  // (b) the game starts on it.
  std::vector<Commit> replayed;
  PlaythroughOptions o;
  o.saveDir = folder;
  ReportingGame g(o, [&](const Commit& c) { replayed.push_back(c); });
  try {
    g.boot();
  } catch (const std::exception& e) {
    v.bootFailed = true;
    v.detail = std::string("boot: ") + e.what();
    return v;
  }
  if (!g.loaded() || !g.loadError().empty() || !g.log.errors.empty()) {
    v.bootFailed = true;
    v.detail = "boot: " + g.loadError() + (g.log.errors.empty() ? "" : g.log.errors.front());
    return v;
  }
  // A start writes only what the first start of the reference wrote (the day's clock keys).
  const Snapshot& started = v.matched == 0 && last >= 1 ? ref.commits[1].keys : saved;
  if (snapshotOf(*g.prefs) != started)
    v.breaks.push_back("the start changed the save:" + diff(started, snapshotOf(*g.prefs)));
  // (c) the state keeps the rules, judged against the step before it.
  App& app = g.app();
  auto general = [&app](int r) { return app.general(r); };
  // A state that matches no step is judged as the step that was being stored.
  const int judged = v.matched >= 0 ? v.matched : std::min(reported + 1, last);
  for (const std::string& b : invariantBreaks(ref, judged, saved, app.maxPower(), general)) v.breaks.push_back(b);
  // A night left open reopens at its step and ends as the uninterrupted night did.
  if (v.matched >= 0 && at(saved, "night_open") == 1) {
    v.nightResumed = true;
    UI_Result& r = app.panel<UI_Result>();
    if (!g.shown("ui_result") || r.result_state != at(saved, "night_step")) {
      v.breaks.push_back("the night reopened at step " + std::to_string(r.result_state) + " (shown " +
                         std::to_string(g.shown("ui_result")) + "), saved at " +
                         std::to_string(at(saved, "night_step")));
      return v;
    }
    int k = v.matched;
    try {
      while (k < last && at(ref.commits[static_cast<std::size_t>(k)].keys, "night_open") == 1) {
        const Commit& next = ref.commits[static_cast<std::size_t>(k) + 1];
        const std::size_t before = replayed.size();
        if (next.action == "step") {
          for (int guard = 0; guard < 400 && r.in_sleeping != 0; ++guard) {
            g.begin("step", {});
            g.fixedSteps(1);
          }
        } else {
          g.begin(next.action, next.draws);
          g.press(next.action.substr(std::string("press ").size()));
        }
        if (replayed.size() != before + 1 || replayed.back().keys != next.keys) {
          v.breaks.push_back("the resumed night left commit " + std::to_string(k + 1) + " (" + next.action +
                             ") as:" + diff(next.keys, snapshotOf(*g.prefs)));
          break;
        }
        ++k;
      }
    } catch (const std::exception& e) {
      v.breaks.push_back("the resumed night stopped after commit " + std::to_string(k) + ": " + e.what());
    }
  }
  // A stock position left open reopens as stored and ends as the uninterrupted one did.
  if (v.matched >= 0 && at(saved, "stock_open") == 1) {
    v.positionResumed = true;
    const std::string chances = "还有" + std::to_string(at(saved, "stock_chances")) + "次机会";
    if (!g.shown("ui_work/ui_info_gupiao") || g.text("ui_work/ui_info_gupiao/txt_count") != chances ||
        app.panel<UI_Work>().work_value != at(saved, "stock_value")) {
      v.breaks.push_back("the stock position did not reopen as saved");
      return v;
    }
    int k = v.matched;
    try {
      while (k < last && at(ref.commits[static_cast<std::size_t>(k)].keys, "stock_open") == 1) {
        const Commit& next = ref.commits[static_cast<std::size_t>(k) + 1];
        const std::size_t before = replayed.size();
        g.begin(next.action, next.draws);
        g.press(next.action.substr(std::string("press ").size()));
        if (replayed.size() != before + 1 || replayed.back().keys != next.keys) {
          v.breaks.push_back("the reopened position left commit " + std::to_string(k + 1) + " (" + next.action +
                             ") as:" + diff(next.keys, snapshotOf(*g.prefs)));
          break;
        }
        ++k;
      }
    } catch (const std::exception& e) {
      v.breaks.push_back("the reopened position stopped after commit " + std::to_string(k) + ": " + e.what());
    }
  }
  return v;
}

}  // namespace dl::killloop
