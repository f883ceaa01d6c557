// Batches of games on all cores, and the report a designer reads: JSON and one HTML page.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim/bot.hpp"

namespace dl::sim {

struct BatchOptions {
  std::vector<std::string> strategies;
  int games = 100;  // per strategy
  std::uint64_t seed = 1;
  int days = 200;
  int calendarDays = kCalendarDays;  // game days per calendar day, 0: the calendar stands still
  std::string dataDir;
  unsigned threads = 0;                // 0: every core
  bool disk = false;                   // SQLite saves instead of the memory store
  std::vector<std::string> overrides;  // the cells changed for this batch, as given (FILE:COLUMN:ROW=VALUE)
  std::function<void(int done, int total, long days)> progress;
};

struct BatchResult {
  std::vector<GameRecord> games;           // by strategy, then game number: the same on any core count
  std::vector<double> secondsPerStrategy;  // wall time of each strategy's part
  double seconds = 0;
  unsigned threads = 1;
};

BatchResult runBatch(const BatchOptions& o);

// timing false leaves the wall-clock figures out, so two runs compare byte for byte.
std::string reportJson(const BatchOptions& o, const BatchResult& r, bool timing);
std::string reportHtml(const std::string& json);

}  // namespace dl::sim
