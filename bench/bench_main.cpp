// Benchmarks of a headless boot, of one persisted write and of the simulator's game days.
#include <benchmark/benchmark.h>

#include "game/Playthrough.hpp"
#include "sim/bot.hpp"

namespace {

void BM_HeadlessBoot(benchmark::State& st) {
  dl::PlaythroughOptions o;
  o.dataDir = DALANG_TEST_DATA;
  o.boot = false;
  dl::Playthrough game(o);
  game.setPref("first_game", 1);
  for (auto _ : st) {
    game.boot();
    if (!game.app().loaded()) st.SkipWithError("the game did not load");
    benchmark::DoNotOptimize(game.app().state.total_money);
  }
}
BENCHMARK(BM_HeadlessBoot)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PersistedWrite(benchmark::State& st) {
  dl::PlaythroughOptions o;
  o.dataDir = DALANG_TEST_DATA;
  o.boot = false;
  dl::Playthrough game(o);
  int v = 0;
  for (auto _ : st) game.setPref("total_money", ++v);
}
BENCHMARK(BM_PersistedWrite)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Game days a bot plays on one core over the memory store, a new game each time (its boot
// included), as the simulator plays them; bench/sim_throughput.sh measures whole batches.
void BM_SimulatedDays(benchmark::State& st) {
  const dl::sim::Strategy* s = dl::sim::findStrategy("story");
  std::uint64_t game = 0, days = 0;
  for (auto _ : st) {
    const dl::sim::GameRecord r = dl::sim::playGame(*s, dl::sim::gameSeed(1, game++), 60, DALANG_TEST_DATA);
    days += static_cast<std::uint64_t>(r.days);
  }
  st.counters["days_per_second"] = benchmark::Counter(static_cast<double>(days), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulatedDays)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
