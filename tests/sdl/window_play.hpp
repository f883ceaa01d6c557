// The window as the program opens it over a real game, played through SDL's own events: the
// fixture of the tests that play in the window with the pointer or the keyboard.
#pragma once

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "game/Playthrough.hpp"
#include "platform/sdl/desktop_services.hpp"
#include "platform/sdl/loop.hpp"
#include "platform/standin_ads.hpp"
#include "scenario/script.hpp"
#include "sdl_fixture.hpp"

namespace dl::sdl {

namespace fs = std::filesystem;

inline std::string readAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::string tempDir() {
  std::string t = (fs::temp_directory_path() / "dalang-record-XXXXXX").string();
  if (!mkdtemp(t.data())) throw std::runtime_error("no temporary folder");
  return t;
}

// The window as the program opens it, its loop, the stand-in advert and a recorded game; a
// window smaller than the canvas, so the pointer lands on fractional canvas points.
class WindowPlay : public SdlTest {
 protected:
  void open(const std::map<std::string, std::int32_t>& save = {}) {
    dir = tempDir();
    record = dir + "/game.rec";
    if (!save.empty()) {
      PlaythroughOptions o;
      o.dataDir = DALANG_TEST_DATA;
      o.saveDir = dir;
      o.boot = false;
      Playthrough before(o);
      for (const auto& [k, v] : save) before.setPref(k, v);
    }
    std::string why;
    ASSERT_TRUE(window.open(450, 800, false, why)) << why;
    sprites = std::make_unique<SceneRenderer>(window.renderer(), std::string(DALANG_TEST_DATA) + "/sprites", *fonts,
                                              &stderrLog);
    layouts = std::make_unique<Layouts>(std::string(DALANG_TEST_DATA) + "/scene");
    ads = std::make_unique<StandInAds>(*layouts, true);
    PlaythroughOptions o;
    o.dataDir = DALANG_TEST_DATA;
    o.saveDir = dir;
    o.ads = ads.get();
    o.recordTo = record;
    o.flightRecorder = true;
    game = std::make_unique<Playthrough>(o);
    ASSERT_TRUE(game->app().loaded()) << game->app().loadError();
    loop = std::make_unique<Loop>(window, *sprites, *game, platform, stderrLog);
    loop->setOverlay(&ads->overlay());
    loop->setInputListener(game->recorder());
    ASSERT_TRUE(loop->playerTick());
  }
  void TearDown() override {
    loop.reset();
    game.reset();
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
    SdlTest::TearDown();
  }

  // The window pixel that the window itself maps onto canvas point c.
  SDL_Point windowPoint(Vec2 c) {
    const Vec2 o = window.toCanvas(0, 0), d = window.toCanvas(100, 100);
    const float sx = (d.x - o.x) / 100, sy = (d.y - o.y) / 100;
    return {static_cast<int>(std::lround((c.x - o.x) / sx)), static_cast<int>(std::lround((c.y - o.y) / sy))};
  }
  void mouse(Uint32 type, SDL_Point p) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = SDL_GetWindowID(window.window());
      e.motion.x = p.x;
      e.motion.y = p.y;
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.windowID = SDL_GetWindowID(window.window());
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = p.x;
      e.button.y = p.y;
      e.button.clicks = 1;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  // A click where the press rule looks: the middle of the node's visible part.
  void click(Node& node) {
    const SDL_Point p = windowPoint(pressPoint(node));
    const std::size_t before = game->recorder()->commandsWritten();
    mouse(SDL_MOUSEBUTTONDOWN, p);
    mouse(SDL_MOUSEBUTTONUP, p);
    ASSERT_TRUE(loop->playerTick());
    // The recorder heard a press (or the advert's answer) from the window's pointer.
    EXPECT_GT(game->recorder()->commandsWritten(), before) << node.path();
  }
  void click(const std::string& path) { click(game->node(path)); }

  // The window's game ends as the program ends it; the recording is then replayed headless.
  void endAndReplay() {
    const std::map<std::string, std::int32_t> played = game->savedState();
    loop.reset();
    game.reset();
    const std::string text = readAll(record);
    ASSERT_NE(text.find("\nrestart\n"), std::string::npos);
    ASSERT_NE(text.find("expect-pref "), std::string::npos) << "nothing changed in the save";
    PlaythroughOptions o;
    o.dataDir = DALANG_TEST_DATA;
    o.seed = 99;  // other draws than the window's: the recording's must be the ones used
    replay = std::make_unique<Playthrough>(o);
    std::ostringstream out, err;
    ASSERT_EQ(runScript(*replay, text, out, err), 0) << err.str() << "\n" << text;
    EXPECT_EQ(replay->savedState(), played);
  }

  std::string dir, record;
  Window window;
  StderrLog stderrLog;
  DesktopPlatform platform{DALANG_TEST_DATA};
  std::unique_ptr<SceneRenderer> sprites;
  std::unique_ptr<Layouts> layouts;
  std::unique_ptr<StandInAds> ads;
  std::unique_ptr<Playthrough> game;
  std::unique_ptr<Loop> loop;
  std::unique_ptr<Playthrough> replay;
};

}  // namespace dl::sdl
