// Time of one frame of the window, drawn and presented: the main screen, a popup, every panel.
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include "game/Game.hpp"
#include "platform/sdl/renderer.hpp"
#include "platform/sdl/window.hpp"

namespace {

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
  if (!window.open(w, h, false, false, why)) {
    st.SkipWithError(why.c_str());
    return;
  }
  dl::sdl::FontSet fonts(dl::sdl::findCjkFont());
  dl::sdl::SceneRenderer renderer(window.renderer(), std::string(DALANG_TEST_DATA) + "/sprites", fonts, nullptr);
  dl::GameOptions o;
  o.dataDir = DALANG_TEST_DATA;
  dl::Game game(o);
  game.setPref("first_game", 1);
  game.restart();
  show(game.app().root(), static_cast<int>(st.range(2)));
  window.beginCanvas();
  renderer.draw(game.app().root(), window.canvasScale());  // the first frame rasterises everything
  for (auto _ : st) {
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

}  // namespace

int main(int argc, char** argv) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  TTF_Quit();
  SDL_Quit();
  return 0;
}
