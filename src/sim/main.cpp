// dalang-sim: plays seeded batches of games with bots and writes the balance report.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "game/Playthrough.hpp"
#include "sim/batch.hpp"
#include "sim/overrides.hpp"

namespace {

// Scans the Linux process status for the resident set line. Where that file or line is absent the
// result is -1, which the summary's division by 1024 truncates to 0 MiB.
long residentKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    // rfind with position 0 is a prefix test. atol skips the padding after the six-character label
    // and stops at the unit.
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// Redraws one line in place through the carriage return, on stderr so that JSON on stdout stays
// parseable.
void progressBar(int done, int total, long days, double seconds) {
  const int width = 40;
  // Multiplying before dividing keeps the integer precision: 3 of 8 games gives 120 / 8 = 15
  // marks. An empty batch draws a full bar instead of dividing by zero.
  const int filled = total ? width * done / total : width;
  std::cerr << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
            << std::string(static_cast<std::size_t>(width - filled), ' ') << "] " << done << "/" << total << " games, "
            << days << " days";
  if (seconds > 0) std::cerr << ", " << static_cast<long>(static_cast<double>(days) / seconds) << " days/s";
  std::cerr << std::flush;
}

}  // namespace

// Settles the data folder and the strategy list first, then either replays one game or runs a
// batch and reports it. Returns 2 for a bad override, an unknown strategy or a batch that throws,
// and 1 for broken invariants in a replay or soak.
int main(int argc, char** argv) {
  CLI::App cli{"dalang-sim: bots play the real game headless and report on its balance"};
  dl::sim::BatchOptions o;
  std::string strategy = "all", out;
  long soak = 0;
  std::uint64_t replay = 0;
  bool noTiming = false;
  std::vector<std::string> sets;
  cli.add_option("--games", o.games, "games per strategy");
  cli.add_option("--seed", o.seed, "batch seed");
  cli.add_option("--strategy", strategy, "a strategy, a comma-separated list, or all");
  cli.add_option("--days", o.days, "game days at most per game");
  cli.add_option("--calendar", o.calendarDays,
                 "game days per calendar day: the bot comes back the next day and the free money's allowance is new "
                 "(0: the calendar stands still)");
  cli.add_option("--data", o.dataDir, "data folder (default: the game's)");
  cli.add_option("--out", out, "folder for report.json and report.html");
  cli.add_option("--threads", o.threads, "worker threads (default: every core)");
  cli.add_flag("--disk", o.disk, "SQLite saves in temporary folders instead of the memory store");
  cli.add_flag("--no-timing", noTiming, "leave the wall-clock figures out of the JSON");
  cli.add_option("--soak", soak, "random bots until this many game days are played; exits 1 on a broken invariant");
  cli.add_option("--replay", replay,
                 "play the one game of this seed (as a violation names it) with the first strategy; "
                 "DALANG_SIM_TRACE=1 shows its presses");
  std::string removals;
  cli.add_option("--removals", removals,
                 "strategies (comma-separated) to play again once without each asset, for the removal test");
  cli.add_option("--set", sets,
                 "play with a table cell changed, FILE:COLUMN:ROW=VALUE (row 0 is the first line under the "
                 "headings); repeatable");
  CLI11_PARSE(cli, argc, argv);
  if (o.dataDir.empty()) o.dataDir = dl::findDataDir(argv[0]);
  // Declared at function scope because its destructor removes the folder that the games read from.
  std::unique_ptr<dl::sim::OverriddenData> changed;
  try {
    std::vector<dl::sim::CellOverride> cells;
    // Every text is parsed before the folder is made, so a malformed one ends the run with nothing
    // written.
    for (const std::string& s : sets) cells.push_back(dl::sim::parseOverride(s));
    if (!cells.empty()) changed = std::make_unique<dl::sim::OverriddenData>(o.dataDir, cells);
  } catch (const std::exception& e) {
    std::cerr << "dalang-sim: " << e.what() << "\n";
    return 2;
  }
  // The default folder has to be resolved by now, since the changed copy is built from it.
  if (changed) {
    o.dataDir = changed->path();
    o.overrides = sets;
  }

  if (strategy == "all") {
    for (const auto& s : dl::sim::strategies()) {
      if (!s.random) o.strategies.push_back(s.name);
    }
  } else {
    std::stringstream ss(strategy);
    for (std::string n; std::getline(ss, n, ',');) o.strategies.push_back(n);
  }
  if (!removals.empty()) {
    std::stringstream ss(removals);
    for (std::string n; std::getline(ss, n, ',');) {
      // Builds names such as "builder-station" from a strategy and an asset, and they join the
      // same list as the plain strategies.
      for (const std::string& asset : dl::sim::removableAssets()) o.strategies.push_back(n + "-" + asset);
    }
  }
  // Checks the removal names too, so a typo stops the run before any game is played.
  for (const std::string& n : o.strategies) {
    if (!dl::sim::findStrategy(n)) {
      std::cerr << "dalang-sim: no strategy " << n << "\n";
      return 2;
    }
  }
  if (replay != 0) {
    const dl::sim::Strategy* st = dl::sim::findStrategy(o.strategies.front());
    if (!st) {
      std::cerr << "dalang-sim: no strategy " << o.strategies.front() << "\n";
      return 2;
    }
    const dl::sim::GameRecord g = dl::sim::playGame(*st, replay, o.days, o.dataDir, o.disk, false, o.calendarDays);
    // Indexed by the outcome, so the order must match its values; 0 also suppresses the end day
    // below.
    const char* const outcomes[] = {"unfinished", "won", "lost"};
    std::cout << g.days << " days, " << g.presses << " presses, " << g.videos << " videos, " << outcomes[g.outcome]
              << (g.outcome ? " on day " + std::to_string(g.endDay) : "") << "\n";
    for (const auto& v : g.violations) std::cout << v << "\n";
    return g.violations.empty() ? 0 : 1;
  }
  if (soak > 0) {
    // A soak replaces the chosen strategies, so replaying one of its seeds needs --strategy
    // random.
    o.strategies = {"random"};
    // Rounds up to whole games: 1000 days at 365 per game gives 1364 / 365 = 3 games.
    o.games = static_cast<int>((soak + o.days - 1) / o.days);
  }
  const auto t0 = std::chrono::steady_clock::now();
  o.progress = [&](int done, int total, long days) {
    progressBar(done, total, days, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  };
  const long rss0 = residentKiB();
  dl::sim::BatchResult r;
  try {
    r = dl::sim::runBatch(o);
  } catch (const std::exception& e) {
    // The leading newline leaves the unfinished progress line.
    std::cerr << "\ndalang-sim: " << e.what() << "\n";
    return 2;
  }
  std::cerr << "\n";
  const std::string json = dl::sim::reportJson(o, r, !noTiming);
  long days = 0, violations = 0;
  for (const auto& g : r.games) {
    days += g.days;
    violations += static_cast<long>(g.violations.size());
  }
  std::cerr << days << " game days in " << r.seconds << " s on " << r.threads
            << " threads: " << static_cast<long>(static_cast<double>(days) / r.seconds) << " days/s, "
            << static_cast<long>(static_cast<double>(days) / r.seconds / r.threads) << " per thread; resident "
            << rss0 / 1024 << " MiB before, " << residentKiB() / 1024 << " MiB after; " << violations
            << " broken invariants\n";
  if (!out.empty()) {
    std::filesystem::create_directories(out);
    std::ofstream(out + "/report.json", std::ios::binary) << json;
    // The page is built from the same JSON text, so both reports agree.
    std::ofstream(out + "/report.html", std::ios::binary) << dl::sim::reportHtml(json);
  } else if (soak == 0) {
    std::cout << json;
  }
  if (soak > 0) {
    for (const auto& g : r.games) {
      for (const auto& v : g.violations) std::cout << "seed " << g.seed << ": " << v << "\n";
    }
    return violations ? 1 : 0;
  }
  return 0;
}
