// Benchmarks of a headless boot and of one persisted write.
#include <benchmark/benchmark.h>

#include "game/Game.hpp"

namespace {

void BM_HeadlessBoot(benchmark::State& st) {
  dl::GameOptions o;
  o.dataDir = DALANG_TEST_DATA;
  o.boot = false;
  dl::Game game(o);
  game.setPref("first_game", 1);
  for (auto _ : st) {
    game.boot();
    if (!game.app().loaded()) st.SkipWithError("the game did not load");
    benchmark::DoNotOptimize(game.app().state.total_money);
  }
}
BENCHMARK(BM_HeadlessBoot)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PersistedWrite(benchmark::State& st) {
  dl::GameOptions o;
  o.dataDir = DALANG_TEST_DATA;
  o.boot = false;
  dl::Game game(o);
  int v = 0;
  for (auto _ : st) game.setPref("total_money", ++v);
}
BENCHMARK(BM_PersistedWrite)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
