// Recording in the window: a game played through SDL's pointer events replays headless to the same save.
#include "window_play.hpp"

namespace dl::sdl {
namespace {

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
