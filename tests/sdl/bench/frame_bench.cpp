// Time of one frame of the window (--panel_window=WxH sizes the per-panel benchmarks), drawn and presented: a bare
// frame beside them, the main screen, a popup, every panel, each panel's first opening (its pictures from the disk
// cache, or rasterised) against its later frames, and every frame of a played game by what it showed: the clips, the
// counts after them, the panels and popups, the sleep scene.
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/Playthrough.hpp"
#include "platform/sdl/renderer.hpp"
#include "platform/sdl/window.hpp"
#include "scenario/script.hpp"

namespace {

// A renderer that keeps its last frame is told to draw the next one whole.
void forget(auto& renderer) {
  if constexpr (requires { renderer.forget(); }) renderer.forget();
}

// What is shown on the main screen: 0 nothing more, 1 the settings popup, 2 every panel but
// the two that cover the screen whole (loading screen, opening story), 3 every panel.
void show(dl::Node& root, int what) {
  for (const auto& n : root.children()) {
    bool panel = n->name().rfind("ui_", 0) == 0;
    bool covers = n->name() == "ui_load" || n->name() == "ui_cg";
    if (panel) n->setActive(what == 3 || (what == 2 && !covers) || (what == 1 && n->name() == "ui_set"));
  }
}

void BM_Frame(benchmark::State& st) {
  const int w = static_cast<int>(st.range(0)), h = static_cast<int>(st.range(1));
  dl::sdl::Window window;
  std::string why;
  if (!window.open(w, h, false, why)) {
    st.SkipWithError(why.c_str());
    return;
  }
  dl::sdl::FontSet fonts(dl::sdl::findCjkFont());
  dl::sdl::SceneRenderer renderer(window.renderer(), std::string(DALANG_TEST_DATA) + "/sprites", fonts, nullptr);
  dl::PlaythroughOptions o;
  o.dataDir = DALANG_TEST_DATA;
  dl::Playthrough game(o);
  game.setPref("first_game", 1);
  game.restart();
  show(game.app().root(), static_cast<int>(st.range(2)));
  window.beginCanvas();
  renderer.draw(game.app().root(), window.canvasScale());  // the first frame rasterises everything
  for (auto _ : st) {
    forget(renderer);  // drawn whole each time
    window.beginCanvas();
    renderer.draw(game.app().root(), window.canvasScale());
    window.present();
  }
  st.counters["canvas_scale"] = window.canvasScale();
}
BENCHMARK(BM_Frame)
    ->ArgsProduct({{450}, {800}, {0, 1, 2, 3}})
    ->Args({720, 1280, 2})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The floor: a frame that only clears the window and presents it.
void BM_BareFrame(benchmark::State& st) {
  dl::sdl::Window window;
  std::string why;
  if (!window.open(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)), false, why)) {
    st.SkipWithError(why.c_str());
    return;
  }
  for (auto _ : st) {
    window.beginCanvas();
    SDL_SetRenderDrawColor(window.renderer(), 43, 33, 26, 255);
    SDL_RenderClear(window.renderer());
    window.present();
  }
}
BENCHMARK(BM_BareFrame)
    ->Args({450, 800})
    ->Args({720, 1280})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// What a frame of a played game shows, for its figures: the clip, the count or slide after it,
// the sleep scene, or the topmost panel on a still screen.
std::string situation(dl::Playthrough& g) {
  std::string top = "main";
  for (const auto& n : g.root().children()) {
    if (n->active() && n->name().rfind("ui_", 0) == 0 && n->name() != "ui_fx") top = n->name();
  }
  if (g.shown("ui_fx")) return "clip";
  if (g.shown("ui_result/img_sleep")) return "sleep";
  if (g.animating()) return "moving " + top;
  return top;
}

// Every frame of the longest scenario at the window's pace: each press plays its clip and count
// frame by frame, and the night's waits are stepped one by one, each step drawn. The game is played
// twice over one renderer and the second play timed, as a player's later days are; a frame that
// still had to load a picture is counted apart ("+pictures"). The time is that of a frame on average;
// the counters give the worst frame, and stderr the worst of each situation.
void BM_PlayedGame(benchmark::State& st) {
  const int w = static_cast<int>(st.range(0)), h = static_cast<int>(st.range(1));
  dl::sdl::Window window;
  std::string why;
  if (!window.open(w, h, false, why)) {
    st.SkipWithError(why.c_str());
    return;
  }
  std::ifstream in(std::string(DALANG_SCENARIOS) + "/every_activity.txt");
  std::vector<std::vector<std::string>> lines;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> words = dl::tokenize(line);
    if (!words.empty()) lines.push_back(words);
  }
  dl::sdl::FontSet fonts(dl::sdl::findCjkFont());
  std::map<std::string, std::vector<double>> times;
  std::size_t all = 0;
  for (auto _ : st) {
    dl::sdl::SceneRenderer renderer(window.renderer(), std::string(DALANG_TEST_DATA) + "/sprites", fonts, nullptr);
    double total = 0;
    std::size_t frames = 0;
    for (int play = 0; play < 2; ++play) {
      const bool timed = play == 1;
      dl::PlaythroughOptions o;
      o.dataDir = DALANG_TEST_DATA;
      dl::Playthrough game(o);
      auto frame = [&](bool step) {
        if (step) game.fixedSteps(1);
        game.frames(1);
        const std::size_t loaded = renderer.sprites().rasterised();
        const auto t0 = std::chrono::steady_clock::now();
        window.beginCanvas();
        renderer.draw(game.root(), window.canvasScale());
        window.present();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (!timed) return;
        std::string what = situation(game);
        if (renderer.sprites().rasterised() != loaded) what += " +pictures";
        times[what].push_back(ms);
        total += ms;
        ++frames;
      };
      frame(false);
      for (const auto& words : lines) {
        std::ostringstream out;
        if (words[0] == "press") {
          game.press(words[1], true);
          for (int i = 0; i < 3000 && game.animating(); ++i) frame(true);
          frame(false);
        } else if (words[0] == "steps") {
          for (int i = 0, n = std::stoi(words[1]); i < n; ++i) frame(true);
        } else {
          dl::runCommand(game, words, out);
        }
      }
    }
    st.SetIterationTime(total / 1000.0 / static_cast<double>(std::max<std::size_t>(1, frames)));
    all += frames;
  }
  double slowest = 0;
  std::vector<double> steady;
  for (auto& [what, ms] : times) {
    std::sort(ms.begin(), ms.end());
    if (what.find("+pictures") != std::string::npos) continue;
    slowest = std::max(slowest, ms.back());
    steady.insert(steady.end(), ms.begin(), ms.end());
  }
  std::sort(steady.begin(), steady.end());
  auto at = [](const std::vector<double>& v, double q) { return v.empty() ? 0.0 : v[std::size_t(q * (v.size() - 1))]; };
  st.counters["worst_ms"] = slowest;
  st.counters["p95_ms"] = at(steady, 0.95);
  st.counters["p99_ms"] = at(steady, 0.99);
  st.counters["over_2ms"] = static_cast<double>(steady.end() - std::upper_bound(steady.begin(), steady.end(), 2.0)) /
                            static_cast<double>(st.iterations());
  st.counters["frames"] = static_cast<double>(all) / static_cast<double>(st.iterations());
  for (const auto& [what, ms] : times) {
    std::cerr << "  " << w << "x" << h << " " << what << ": " << ms.size() << " frames, median " << at(ms, 0.5)
              << " ms, 95th " << at(ms, 0.95) << " ms, worst " << ms.back() << " ms\n";
  }
}
BENCHMARK(BM_PlayedGame)
    ->Args({720, 1280})
    ->Args({450, 800})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime();

// One game and window shared by the per-panel benchmarks, which open and close its panels.
struct Shared {
  dl::sdl::Window window;
  std::unique_ptr<dl::sdl::FontSet> fonts;
  std::unique_ptr<dl::Playthrough> game;
  std::string disk;  // the picture cache the "first opening" benchmarks read from
};
Shared* shared = nullptr;

dl::Node* panel(const std::string& name) {
  for (const auto& n : shared->game->app().root().children()) {
    if (n->name() == name) return n.get();
  }
  return nullptr;
}

// The frame that first shows a panel over the drawn main screen, with the renderer's memory
// caches empty: from the disk cache (fromDisk) or rasterising every picture (the very first run).
void BM_PanelFirstOpen(benchmark::State& st, std::string name, bool fromDisk) {
  dl::Node* p = panel(name);
  dl::Node& root = shared->game->app().root();
  for (auto _ : st) {
    st.PauseTiming();
    std::string scratch;
    if (!fromDisk) {
      scratch = shared->disk + "-empty-" + std::to_string(::getpid());
      std::filesystem::remove_all(scratch);
    }
    auto r = std::make_unique<dl::sdl::SceneRenderer>(
        shared->window.renderer(), std::string(DALANG_TEST_DATA) + "/sprites", *shared->fonts, nullptr);
    r->sprites().setDiskCache(fromDisk ? shared->disk : scratch);
    p->setActive(false);
    shared->window.beginCanvas();
    r->draw(root, shared->window.canvasScale());
    // The main screen's pictures stay known; only the panel's are new.
    p->setActive(true);
    st.ResumeTiming();
    shared->window.beginCanvas();
    r->draw(root, shared->window.canvasScale());
    shared->window.present();
    st.PauseTiming();
    p->setActive(false);
    r.reset();
    if (!scratch.empty()) std::filesystem::remove_all(scratch);
    st.ResumeTiming();
  }
}

// Later frames of the same panel: everything already rasterised.
void BM_PanelWarm(benchmark::State& st, std::string name) {
  dl::Node* p = panel(name);
  dl::Node& root = shared->game->app().root();
  dl::sdl::SceneRenderer r(shared->window.renderer(), std::string(DALANG_TEST_DATA) + "/sprites", *shared->fonts,
                           nullptr);
  r.sprites().setDiskCache(shared->disk);
  p->setActive(true);
  shared->window.beginCanvas();
  r.draw(root, shared->window.canvasScale());
  for (auto _ : st) {
    forget(r);  // drawn whole each time
    shared->window.beginCanvas();
    r.draw(root, shared->window.canvasScale());
    shared->window.present();
  }
  p->setActive(false);
}

// A popup that dims the screen opening over a still screen (the main screen, or a panel under it),
// then closing again, with the renderer keeping its frames as the window's does: the opening frame
// (opening) or the closing one is timed.
void BM_PopupFrame(benchmark::State& st, std::string popup, std::string under, bool opening) {
  dl::Node* p = panel(popup);
  dl::Node* u = under.empty() ? nullptr : panel(under);
  dl::Node& root = shared->game->app().root();
  dl::sdl::SceneRenderer r(shared->window.renderer(), std::string(DALANG_TEST_DATA) + "/sprites", *shared->fonts,
                           nullptr);
  r.sprites().setDiskCache(shared->disk);
  auto frame = [&] {
    const auto t0 = std::chrono::steady_clock::now();
    shared->window.beginCanvas();
    r.draw(root, shared->window.canvasScale());
    shared->window.present();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  if (u) u->setActive(true);
  p->setActive(true);
  frame();  // every picture read once
  p->setActive(false);
  frame();
  for (auto _ : st) {
    p->setActive(true);
    const double open = frame();
    p->setActive(false);
    const double close = frame();
    st.SetIterationTime(opening ? open : close);
  }
  if (u) u->setActive(false);
}

// The per-panel benchmarks' window: 450x800 unless --panel_window=WxH says otherwise.
void registerPanels(int w, int h) {
  std::string why;
  shared = new Shared;
  if (!shared->window.open(w, h, false, why)) return;
  shared->fonts = std::make_unique<dl::sdl::FontSet>(dl::sdl::findCjkFont());
  dl::PlaythroughOptions o;
  o.dataDir = DALANG_TEST_DATA;
  shared->game = std::make_unique<dl::Playthrough>(o);
  shared->game->setPref("first_game", 1);
  shared->game->restart();
  show(shared->game->app().root(), 0);
  shared->disk =
      (std::filesystem::temp_directory_path() / ("dalang-frame-bench-" + std::to_string(::getpid()))).string();
  std::vector<std::string> names;
  for (const auto& n : shared->game->app().root().children()) {
    if (n->name().rfind("ui_", 0) == 0) names.push_back(n->name());
  }
  const std::string size = "/" + std::to_string(w) + "x" + std::to_string(h);
  for (const auto& [popup, under] : std::vector<std::pair<std::string, std::string>>{
           {"ui_ts_info", ""}, {"ui_ts_info", "ui_shop"}, {"ui_set", ""}, {"ui_sleep", ""}}) {
    if (!panel(popup) || (!under.empty() && !panel(under))) continue;
    for (bool opening : {true, false}) {
      benchmark::RegisterBenchmark(("BM_PopupFrame" + size + "/" + popup + (under.empty() ? "" : "/over_" + under) +
                                    (opening ? "/opening" : "/closing"))
                                       .c_str(),
                                   BM_PopupFrame, popup, under, opening)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime()
          ->Repetitions(5)
          ->ReportAggregatesOnly(true);
    }
  }
  for (const std::string& name : names) {
    benchmark::RegisterBenchmark(("BM_PanelFirstOpen" + size + "/" + name + "/disk_cache").c_str(), BM_PanelFirstOpen,
                                 name, true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark(("BM_PanelFirstOpen" + size + "/" + name + "/rasterised").c_str(), BM_PanelFirstOpen,
                                 name, false)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark(("BM_PanelWarm" + size + "/" + name).c_str(), BM_PanelWarm, name)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) return 1;
  int w = 450, h = 800;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--panel_window=", 0) != 0) continue;
    if (!dl::sdl::parseWindowSize(a.substr(15), w, h)) return 2;
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    break;
  }
  registerPanels(w, h);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (shared) std::filesystem::remove_all(shared->disk);
  delete shared;
  TTF_Quit();
  SDL_Quit();
  return 0;
}
