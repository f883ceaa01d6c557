// Recording in the window: a game played through SDL's pointer events replays headless to the same save.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "game/Game.hpp"
#include "platform/sdl/desktop_services.hpp"
#include "platform/sdl/loop.hpp"
#include "platform/standin_ads.hpp"
#include "scenario/script.hpp"
#include "sdl_fixture.hpp"

namespace dl::sdl {
namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string tempDir() {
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
      GameOptions o;
      o.dataDir = DALANG_TEST_DATA;
      o.saveDir = dir;
      o.boot = false;
      Game before(o);
      for (const auto& [k, v] : save) before.setPref(k, v);
    }
    std::string why;
    ASSERT_TRUE(window.open(450, 800, false, why)) << why;
    sprites = std::make_unique<SceneRenderer>(window.renderer(), std::string(DALANG_TEST_DATA) + "/sprites", *fonts,
                                              &stderrLog);
    layouts = std::make_unique<Layouts>(std::string(DALANG_TEST_DATA) + "/scene");
    ads = std::make_unique<StandInAds>(*layouts, true);
    GameOptions o;
    o.dataDir = DALANG_TEST_DATA;
    o.saveDir = dir;
    o.ads = ads.get();
    o.recordTo = record;
    o.flightRecorder = true;
    game = std::make_unique<Game>(o);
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
    GameOptions o;
    o.dataDir = DALANG_TEST_DATA;
    o.seed = 99;  // other draws than the window's: the recording's must be the ones used
    replay = std::make_unique<Game>(o);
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
  std::unique_ptr<Game> game;
  std::unique_ptr<Loop> loop;
  std::unique_ptr<Game> replay;
};

// The longest scenario, its presses made by SDL clicks and its videos watched in the stand-in
// advert to the end and closed by a click; its own expectations hold in the window too.
TEST_F(WindowPlay, AGameClickedInTheWindowReplaysToTheSameSave) {
  open();
  const std::string script = readAll(std::string(DALANG_SCENARIOS) + "/every_activity.txt");
  std::istringstream in(script);
  std::string line;
  int number = 0, clicks = 0, videos = 0;
  while (std::getline(in, line)) {
    ++number;
    SCOPED_TRACE("every_activity.txt line " + std::to_string(number) + ": " + line);
    const std::vector<std::string> w = tokenize(line);
    if (w.empty()) continue;
    if (w[0] == "press") {
      click(w[1]);
      ++clicks;
    } else if (w[0] == "ad" && w[1] == "complete" && ads->showing()) {
      // The countdown runs on fixed steps; then the player closes the video.
      for (int i = 0; i < 400 && !ads->overlay().find("btn_close").active(); ++i) game->fixedSteps(1);
      click(ads->overlay().find("btn_close"));
      EXPECT_FALSE(ads->showing());
      ++videos;
    } else {
      ASSERT_NO_THROW(runCommand(*game, w, std::cout));
      ASSERT_TRUE(loop->playerTick());
    }
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(clicks, 100);
  EXPECT_GT(videos, 0);
  endAndReplay();
  const std::string text = readAll(record);
  EXPECT_NE(text.find("# day 1"), std::string::npos);
  EXPECT_NE(text.find("\nad complete Android_Rewarded\n"), std::string::npos);
  EXPECT_NE(text.find("\ndraw "), std::string::npos);
}

// The chase steered by a held mouse button moving across the street, several moves in some
// steps: the replay's runner ends where the window's did, and the save is the same.
TEST_F(WindowPlay, AChaseSteeredWithTheMouseReplaysExactly) {
  open({{"first_game", 1}, {"task_index", 6}, {"is_sound", 1}});
  click("img_task/btn_ok");
  game->frames(2);
  for (int i = 0; i < 40 && game->app().state.game_start_move != 1; ++i) {
    click("ui_talk/btn_press");
    game->frames(1);
  }
  ASSERT_EQ(game->app().state.game_start_move, 1) << "the heat did not start";
  Node& street = game->node("ui_game/btn_touch");
  const SDL_Point mid = windowPoint(pressPoint(street));
  mouse(SDL_MOUSEBUTTONDOWN, mid);
  ASSERT_TRUE(loop->playerTick());
  for (int i = 0; i < 300 && game->app().state.game_start_move == 1; ++i) {
    const int x = mid.x + static_cast<int>(std::lround(120 * std::sin(i / 15.0)));
    mouse(SDL_MOUSEMOTION, {x, mid.y + i % 7});
    if (i % 3 == 0) mouse(SDL_MOUSEMOTION, {x + 3, mid.y});
    ASSERT_TRUE(loop->playerTick());
    game->fixedSteps(1);
  }
  mouse(SDL_MOUSEBUTTONUP, mid);
  ASSERT_TRUE(loop->playerTick());
  game->fixedSteps(30);
  const Vec2 runner = game->node("ui_game/sp_role").position();
  const Vec2 son = game->node("ui_game/sp_son").position();
  endAndReplay();
  const std::string text = readAll(record);
  EXPECT_NE(text.find("\npref task_index 6\n"), std::string::npos);
  EXPECT_NE(text.find("\ntouch down "), std::string::npos);
  EXPECT_NE(text.find("\ntouch move "), std::string::npos);
  EXPECT_EQ(replay->node("ui_game/sp_role").position().x, runner.x);
  EXPECT_EQ(replay->node("ui_game/sp_role").position().y, runner.y);
  EXPECT_EQ(replay->node("ui_game/sp_son").position().y, son.y);
}

// A drive clicked in the window plays its clip over fixed steps, drawn frame by frame; a click
// in the middle of it ends it and lands on the result's OK button beneath. The recording holds
// the press, and its replay ends in the same save.
TEST_F(WindowPlay, AClipPlaysInTheWindowAndAClickEndsItAndLandsBeneath) {
  open({{"first_game", 1}, {"total_money", 1000}, {"power_num", 100}, {"car_state", 1}});
  click("btn_main1");
  game->fixedSteps(20);  // the panel's frame has risen into place
  click("ui_live/btn_press6");
  game->fixedSteps(20);
  game->random.push({game->app().general(gen::car_income_most), 99});
  click("ui_car/ui_content/#0");
  ASSERT_TRUE(game->animating());
  Node& ok = game->node("ui_car/ui_info0/btn_ok");
  EXPECT_FALSE(ok.activeInHierarchy());
  for (int i = 0; i < 10; ++i) {
    game->fixedSteps(1);
    game->frames(1);
    ASSERT_TRUE(loop->playerTick());
  }
  EXPECT_TRUE(game->animating());
  EXPECT_FALSE(ok.activeInHierarchy());
  const std::int32_t paid = game->pref("total_money");
  EXPECT_EQ(paid, 1000 + game->app().general(gen::car_income_most));
  // Where the OK button stands once shown: the click ends the clip first, then presses it.
  const SDL_Point p = windowPoint(pressPoint(ok));
  mouse(SDL_MOUSEBUTTONDOWN, p);
  mouse(SDL_MOUSEBUTTONUP, p);
  ASSERT_TRUE(loop->playerTick());
  EXPECT_FALSE(game->animating());
  EXPECT_FALSE(game->shown("ui_car/ui_info0"));
  EXPECT_TRUE(game->shown("ui_car"));
  EXPECT_EQ(game->text("txt_money"), "存款: " + App::getMoneyStr(paid) + "元");
  endAndReplay();
  const std::string text = readAll(record);
  EXPECT_NE(text.find("\npress-hold ui_car/#0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\npress ui_car/btn_ok\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace dl::sdl
