// The chase: heats through the dialogue, rows of items, runners, contacts, touch steering, animations.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "harness.hpp"
#include "platform/contacts.hpp"
#include "platform/pointer.hpp"
#include "story/GameSp.hpp"
#include "story/UI_Game.hpp"
#include "story/UI_Talk.hpp"
#include "story/chase_player.hpp"

namespace dl {
namespace {

using test::ChasePlayer;
using test::GameFixture;

constexpr int kChaseTask = 6;  // the row of task_data whose kind is 9

struct Chase : GameFixture {
  Playthrough& boot(const std::string& dataDir = "", unsigned seed = 1) {
    PlaythroughOptions o;
    o.dataDir = dataDir;
    o.seed = seed;
    Playthrough& game = startWith({{"first_game", 1}, {"task_index", kChaseTask}, {"is_sound", 1}}, o);
    EXPECT_EQ(game.app().task_data().cellInt(0, kChaseTask), 9);
    return game;
  }
  App& app() { return g().app(); }
  UI_Game& chase() { return app().panel<UI_Game>(); }
  Node& role() { return g().node("ui_game/sp_role"); }
  Node& son() { return g().node("ui_game/sp_son"); }
  Node& items() { return g().node("ui_game/item_layer"); }
  GameSp& roleSp() { return chase().role(); }
  GameSp& sonSp() { return chase().son(); }
  PointerHandler& touch() { return *g().node("ui_game/btn_touch").componentAs<PointerHandler>(); }

  // Shows the chase set up for a heat, as the conversation does.
  void setUpHeat(int heat) {
    app().state.game_step_index = heat;
    app().widget("ui_game").setActive(true);
    chase().init();
  }
  // A heat running on an empty street, for cases that place their own items.
  void runEmptyHeat(int heat = 0) {
    setUpHeat(heat);
    clearItems();
    chase().btnStart();
  }
  void clearItems() {
    for (const char* tag : {"zhui", "speed_up", "speed_down"}) items().destroyChildrenWithTag(tag);
  }
  // Puts an item at a position relative to a runner.
  Node& placeNear(Node& runner, int kind, float dx, float dy) {
    chase().addThing(kind, {runner.position().x + dx, runner.position().y + dy});
    return *items().children().back();
  }
  std::vector<const Node*> itemsTagged(const std::string& tag) {
    std::vector<const Node*> out;
    for (auto& c : items().children()) {
      if (c->tag() == tag) out.push_back(c.get());
    }
    return out;
  }
};

// The whole task through its conversation: each heat is caught by a dragging player within a
// bound, and each catch stops both runners together and reopens the conversation after it.
TEST_F(Chase, EachHeatIsCaughtThroughTheConversation) {
  struct Heat {
    int startRow;   // the row whose press starts the heat
    int resumeRow;  // the row the catch reopens
    int heatIndex;  // game_step_index after the catch
    int speedRow;   // the son's speed in all_data
  };
  const Heat heats[] = {{6, 7, 1, 44}, {10, 11, 2, 45}, {13, 14, 2, 46}};
  for (unsigned seed = 1; seed <= 8; ++seed) {
    Playthrough& game = boot("", seed);
    auto pressTo = [&](int row) {
      while (app().panel<UI_Talk>().talk_index < row) game.press("ui_talk/btn_press");
    };
    game.press("img_task/btn_ok");
    game.frames(2);
    pressTo(6);
    for (const Heat& h : heats) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", heat from row " + std::to_string(h.startRow));
      pressTo(h.startRow);
      game.press("ui_talk/btn_press");
      ASSERT_FALSE(game.shown("ui_talk"));
      ASSERT_EQ(app().state.game_start_move, 1);
      // Twice the steps of a straight chase on an empty street, from 490 behind to the catch.
      const DataTable& all = app().all_data();
      const double gain = all.cellDouble(1, 41) - all.cellDouble(1, h.speedRow);
      ASSERT_GT(gain, 0) << "the son must be slower than the player's runner";
      const int bound = static_cast<int>(2 * (490 - all.cellDouble(1, 49)) / gain);
      ChasePlayer player(game);
      player.press();
      int steps = 0;
      while (app().state.game_start_move == 1 && steps < bound) {
        player.step();
        game.fixedSteps(1);
        ++steps;
      }
      player.release();
      ASSERT_EQ(app().state.game_start_move, 0) << "not caught within " << bound << " steps";
      EXPECT_EQ(sonSp().move_state, 0);
      game.fixedSteps(26);  // the half-second approach
      EXPECT_EQ(roleSp().move_state, 0);
      EXPECT_FLOAT_EQ(role().position().x, son().position().x);
      EXPECT_FLOAT_EQ(role().position().y, son().position().y);
      EXPECT_EQ(app().state.game_step_index, h.heatIndex);
      EXPECT_TRUE(game.shown("ui_talk"));
      EXPECT_TRUE(game.shown("ui_game"));
      game.frames(2);
      EXPECT_EQ(app().panel<UI_Talk>().talk_index, h.resumeRow);
      EXPECT_TRUE(game.shown("ui_talk/btn_press"));
    }
    pressTo(16);
    game.press("ui_talk/btn_press");
    EXPECT_FALSE(game.shown("ui_game"));
    for (int i = 0; i < 40 && game.shown("ui_talk"); ++i) game.press("ui_talk/btn_press");
    EXPECT_EQ(app().state.task_index, kChaseTask + 1);
    EXPECT_FALSE(game.shown("ui_talk"));
    EXPECT_TRUE(game.log.errors.empty()) << game.log.errors.front();
  }
}

TEST_F(Chase, SettingUpAHeatPlacesTheWorldAndTheFirstRow) {
  boot();
  for (int heat : {0, 1, 2}) {
    setUpHeat(heat);
    chase().btnStart();
    g().fixedSteps(200);
    setUpHeat(heat);
    EXPECT_EQ(app().state.game_start_move, 0);
    EXPECT_FLOAT_EQ(g().node("ui_game/game_bg").position().y, 0);
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(g().node("ui_game/img_bg" + std::to_string(i)).position().y, 1300.0f * static_cast<float>(i));
    }
    EXPECT_FLOAT_EQ(role().position().y, -490);
    EXPECT_FLOAT_EQ(son().position().y, 0);
    ASSERT_FALSE(items().children().empty());
    for (auto& item : items().children()) EXPECT_FLOAT_EQ(item->position().y, 510) << item->tag();
    EXPECT_FLOAT_EQ(roleSp().sp_speed, static_cast<float>(app().generalDecimal(gen::chase_hero_speed)));
    EXPECT_FLOAT_EQ(sonSp().sp_speed, static_cast<float>(app().generalDecimal(gen::chase_son_speed1 + heat)));
    EXPECT_EQ(roleSp().move_state, 0);
  }
}

// A row's count and special draw, then the four draws of the lane shuffle.
TEST_F(Chase, RowsHoldTheirCountInDistinctLanesWithAtMostOneSpeedItem) {
  struct Case {
    const char* name;
    int count, percent;
    std::vector<std::string> tags;  // in lane order of the shuffle below: -130, 0, 130
  };
  const Case cases[] = {
      {"one speed-up alone", 1, 5, {"speed_up"}},
      {"one slow-down alone", 1, 25, {"speed_down"}},
      {"one obstacle when no special", 1, 50, {"zhui"}},
      {"speed item first, obstacles after", 3, 19, {"speed_up", "zhui", "zhui"}},
      {"slow-down at the edge of its chance", 2, 34, {"speed_down", "zhui"}},
      {"only obstacles", 3, 35, {"zhui", "zhui", "zhui"}},
  };
  boot();
  setUpHeat(0);
  for (const Case& c : cases) {
    clearItems();
    g().random.push({c.count, c.percent, 0, 0, 1, 2, 3});  // the shuffle gives lanes 1, 2, 3, 4, 0
    chase().addThingAll(777);
    ASSERT_EQ(items().children().size(), c.tags.size()) << c.name;
    for (std::size_t i = 0; i < c.tags.size(); ++i) {
      const Node& item = *items().children()[i];
      EXPECT_EQ(item.tag(), c.tags[i]) << c.name;
      EXPECT_FLOAT_EQ(item.position().x, UI_Game::PLACE_OFFX[i + 1]) << c.name;
      EXPECT_FLOAT_EQ(item.position().y, 777) << c.name;
    }
  }
  EXPECT_TRUE(g().random.problems.empty());
}

// Later rows come each time the scroll since the last one reaches row 39, 1000 above the runner.
TEST_F(Chase, LaterRowsComeAtTheRowDistanceAheadOfTheRunner) {
  boot();
  runEmptyHeat();
  sonSp().sp_speed = roleSp().sp_speed;  // keeps him out of reach
  int rows = 0;
  float lastScroll = 0;
  for (int step = 0; step < 600; ++step) {
    const float roleY = role().position().y;
    g().fixedSteps(1);
    if (items().children().empty()) continue;
    ++rows;
    for (auto& item : items().children()) EXPECT_FLOAT_EQ(item->position().y, roleY + 1000);
    const float scroll = chase().game_move_offy;
    if (rows > 1) {
      EXPECT_FLOAT_EQ(lastScroll - scroll, 53 * 8.0f);  // 420 reached at 8 a step
    }
    lastScroll = scroll;
    clearItems();  // keeps the way clear
  }
  EXPECT_EQ(rows, 10);  // scrolling from the 58th step, a row each 53 steps after it
}

TEST_F(Chase, TheStreetScrollsOnceTheRunnerIsHighAndRecyclesItsTiles) {
  boot();
  runEmptyHeat();
  sonSp().sp_speed = roleSp().sp_speed;  // keeps him out of reach
  float canvasY = 0;
  for (int step = 0; step < 900; ++step) {
    g().fixedSteps(1);
    clearItems();
    canvasY = role().canvasOrigin().y + role().size().y / 2;
    EXPECT_LT(canvasY, 600 + 8.5f);
  }
  EXPECT_GT(canvasY, 600 - 8.5f);
  EXPECT_EQ(g().text("ui_game/txt_role"), "x = 360\ny = 606");
  // 843 steps of scroll at 8: a tile goes up after each 163 of them (1304 units).
  EXPECT_FLOAT_EQ(chase().game_move_offy, -843 * 8.0f);
  EXPECT_EQ(chase().move_step, 5);
  EXPECT_EQ(chase().img_move_index, 1);
  // The four tiles stay stacked edge to edge and cover the screen.
  std::vector<float> bottoms;
  for (int i = 0; i < 4; ++i) bottoms.push_back(g().node("ui_game/img_bg" + std::to_string(i)).canvasOrigin().y);
  std::sort(bottoms.begin(), bottoms.end());
  for (int i = 1; i < 4; ++i) EXPECT_FLOAT_EQ(bottoms[i] - bottoms[i - 1], 1300);
  EXPECT_LE(bottoms.front(), 0);
  EXPECT_GE(bottoms.back() + 1300, 1280);
}

TEST_F(Chase, SteeringIsClampedAtTheStreetSides) {
  struct Case {
    float from;
    int index;
    int steps;
    float to;
  };
  const Case cases[] = {{270, 1, 3, 280}, {280, 1, 1, 280}, {-270, -1, 3, -280}, {-280, -1, 1, -280},
                        {0, 1, 5, 50},    {0, 0, 5, 0},     {100, -1, 2, 80}};
  boot();
  for (const Case& c : cases) {
    runEmptyHeat();
    roleSp().sp_move_x = c.from;
    roleSp().spMove(c.index);
    g().fixedSteps(c.steps);
    EXPECT_FLOAT_EQ(roleSp().sp_move_x, c.to) << c.from << " steered " << c.index;
    EXPECT_FLOAT_EQ(role().position().x, c.to) << c.from << " steered " << c.index;
  }
}

// The runner's figures show where each step found him, across the street as well as along it,
// while he steers both ways and stands still between.
TEST_F(Chase, TheRunnersFiguresFollowHimAcrossTheStreet) {
  boot();
  runEmptyHeat();
  sonSp().sp_speed = roleSp().sp_speed;  // keeps him out of reach
  const int steering[] = {1, 1, 1, 0, 0, -1, -1, -1, -1, -1, 0, 1};
  for (int index : steering) {
    const Vec2 at = canvasPivot(role());  // on this canvas, the camera's view
    const std::string x = std::to_string(static_cast<int>(at.x)), y = std::to_string(static_cast<int>(at.y));
    roleSp().spMove(index);
    g().fixedSteps(1);
    clearItems();
    EXPECT_EQ(g().text("ui_game/txt_role"), "x = " + x + "\ny = " + y) << "steered " << index;
  }
}

// The son turns away from an obstacle he touches, whatever his draw; with no draw yet he runs straight.
TEST_F(Chase, SonSteersAwayFromAnObstacleOnEitherSide) {
  struct Case {
    float sonX, obstacleDx;
    int draw;
    int zhui, move;
  };
  const Case cases[] = {
      {100, 40, 10, 1, -1},   // obstacle on his right, world x > 0: left, though the draw says right
      {-100, -40, 90, 2, 1},  // on his left, world x < 0: right, though the draw says left
      {-20, 20, 50, 2, 1},    // world x 0 counts as the left
      {200, -60, 50, 1, -1},  // world x > 0 even when it is left of him
  };
  boot();
  for (const Case& c : cases) {
    runEmptyHeat();
    sonSp().sp_move_x = c.sonX;
    sonSp().move_index = 0;
    sonSp().rand_ai = c.draw;
    sonSp().counter_ai = 0;
    g().fixedSteps(1);
    placeNear(son(), 0, c.obstacleDx, 70);
    g().fixedSteps(2);
    EXPECT_EQ(sonSp().is_get_zhui, c.zhui) << c.sonX;
    EXPECT_EQ(sonSp().move_index, c.move) << c.sonX;
    const float x = son().position().x;
    g().fixedSteps(3);
    EXPECT_FLOAT_EQ(son().position().x, x + 30.0f * static_cast<float>(c.move)) << c.sonX;
  }
  // Once clear he follows his draw again.
  g().fixedSteps(30);
  EXPECT_EQ(sonSp().is_get_zhui, 0);
  EXPECT_EQ(sonSp().move_index, 0);

  runEmptyHeat();
  sonSp().rand_ai = 0;
  sonSp().counter_ai = 0;
  sonSp().move_index = 0;
  g().fixedSteps(99);
  EXPECT_EQ(sonSp().rand_ai, 0);
  EXPECT_FLOAT_EQ(son().position().x, 0);
  g().random.push({15});
  g().fixedSteps(3);
  EXPECT_EQ(sonSp().rand_ai, 15);
  EXPECT_EQ(sonSp().move_index, 1);
}

// An obstacle ahead holds a runner back until he steers out of it; one behind or beside does not.
TEST_F(Chase, ObstaclesAheadHoldARunnerBack) {
  struct Case {
    const char* name;
    float dx, dy;
    bool held;
  };
  const Case cases[] = {
      {"straight ahead", 0, 95, true},
      {"ahead, half a lane over", 60, 95, true},
      {"ahead in the next lane", 130, 95, false},
      {"just behind", 0, -80, false},
  };
  boot();
  for (const Case& c : cases) {
    runEmptyHeat();
    g().fixedSteps(1);
    placeNear(role(), 0, c.dx, c.dy);
    g().fixedSteps(3);
    const float y = role().position().y;
    g().fixedSteps(10);
    EXPECT_EQ(role().position().y == y, c.held) << c.name;
  }
  runEmptyHeat();
  g().fixedSteps(1);
  g().sound.take();
  placeNear(role(), 0, 0, 95);
  g().fixedSteps(3);
  EXPECT_EQ(roleSp().is_get_zhui, 2);
  EXPECT_EQ(g().sound.take(), std::vector<std::string>{"as_zhui"});
  const float y = role().position().y;
  roleSp().spMove(1);
  int steps = 0;
  while (role().position().y == y && steps < 20) {
    g().fixedSteps(1);
    ++steps;
  }
  EXPECT_EQ(steps, 8);  // the boxes part once he is 80 to the side: 30 + 50
  EXPECT_EQ(roleSp().is_get_zhui, 0);
}

TEST_F(Chase, ASpeedItemReplacesTheRunningEffectWithAFullLengthOne) {
  boot();
  runEmptyHeat();
  g().fixedSteps(1);
  g().sound.take();
  placeNear(role(), 2, 0, 80);
  g().fixedSteps(3);
  EXPECT_EQ(roleSp().in_speed_state, 2);
  EXPECT_FLOAT_EQ(roleSp().sp_speed, 4.0f);
  g().fixedSteps(60);  // 1.2 s of the 2 s slow-down
  clearItems();
  g().fixedSteps(1);
  placeNear(role(), 1, 0, 70);
  g().fixedSteps(2);
  EXPECT_EQ(roleSp().in_speed_state, 1);
  EXPECT_FLOAT_EQ(roleSp().sp_speed, 11.0f);
  EXPECT_EQ(g().sound.take(), (std::vector<std::string>{"as_speed_down", "as_speed_up"}));
  const float counted = roleSp().counter_speed_up;
  EXPECT_LT(counted, 0.05f);
  clearItems();
  // The speed-up lasts its whole 2 s from the touch, not what was left of the slow-down.
  int steps = 0;
  while (roleSp().in_speed_state == 1 && steps < 200) {
    clearItems();  // rows coming into view would act on him
    g().fixedSteps(1);
    ++steps;
  }
  EXPECT_NEAR(counted + 0.02f * static_cast<float>(steps), 2.0f, 0.03f);
  EXPECT_FLOAT_EQ(roleSp().sp_speed, 8.0f);
  // Both runners take items, and they are not used up.
  placeNear(son(), 1, 0, 70);
  g().fixedSteps(2);
  EXPECT_EQ(sonSp().in_speed_state, 1);
  EXPECT_FLOAT_EQ(sonSp().sp_speed, 9.0f);
  EXPECT_EQ(itemsTagged("speed_up").size(), 1u);
}

// The catch compares the distance either way against row 49 (60).
TEST_F(Chase, TheCatchTestsTheAbsoluteDistance) {
  struct Case {
    float dy;  // the player's runner's height above the son
    bool caught;
  };
  const Case cases[] = {{-61, false}, {-59, true}, {0, true}, {59, true}, {61, false}, {300, false}};
  boot();
  for (const Case& c : cases) {
    runEmptyHeat();
    roleSp().move_state = 0;
    sonSp().move_state = 0;
    role().setPosition({0, son().position().y + c.dy});
    g().fixedSteps(1);
    EXPECT_EQ(app().state.game_start_move == 0, c.caught) << c.dy;
  }
}

TEST_F(Chase, TheCatchHandsBackToTheConversationByHeat) {
  struct Case {
    int heat;
    int next;
    int row;  // -1: the conversation stays closed
  };
  const Case cases[] = {{0, 1, 7}, {1, 2, 11}, {2, 2, 14}, {3, 3, -1}};
  boot();
  for (const Case& c : cases) {
    runEmptyHeat(c.heat);
    app().widget("ui_talk").setActive(false);
    app().panel<UI_Talk>().talk_index = -1;
    chase().roleMoveOver();
    EXPECT_EQ(app().state.game_step_index, c.next) << c.heat;
    EXPECT_EQ(g().shown("ui_talk"), c.row >= 0) << c.heat;
    EXPECT_EQ(app().panel<UI_Talk>().talk_index, c.row) << c.heat;
    EXPECT_EQ(roleSp().move_state, 0);
  }
}

// Steering follows the finger's movement from one step to the next, not where it rests.
// The scenario's drag: one move a fixed step through the touch area, as a finger would.
TEST_F(Chase, ADragAcrossTheStreetSteersTheRunnerItsWay) {
  boot();
  runEmptyHeat();
  const float x = role().position().x;
  g().drag({300, 300}, {500, 300}, 10);
  EXPECT_GT(role().position().x, x);
  EXPECT_EQ(roleSp().move_index, 0);  // lifted at the end
  const float right = role().position().x;
  g().drag({500, 300}, {300, 300}, 10);
  EXPECT_LT(role().position().x, right);
}

TEST_F(Chase, TouchSteeringFollowsTheFingersMovement) {
  struct Move {
    std::function<void(PointerHandler&)> act;
    int index;
    float dx;
  };
  const Move moves[] = {
      {[](PointerHandler& t) {
         t.onPointerDown({500, 300});
       },
       0, 0},
      {[](PointerHandler& t) {
         t.onPointerMove({530, 310});
       },
       1, 10},
      {[](PointerHandler&) {}, 0, 0},  // the finger rests right of where it began
      {[](PointerHandler& t) {
         t.onPointerMove({520, 300});
       },
       -1, -10},
      {[](PointerHandler& t) {
         t.onPointerMove({540, 300});
       },
       1, 10},
      {[](PointerHandler& t) { t.onPointerUp(); }, 0, 0},
      {[](PointerHandler& t) {
         t.onPointerMove({600, 300});
       },
       0, 0},  // no finger down
      {[](PointerHandler& t) {
         t.onPointerDown({100, 300});
       },
       0, 0},
      {[](PointerHandler& t) {
         t.onPointerMove({90, 300});
       },
       -1, -10},
      {[](PointerHandler& t) { t.onPointerExit(); }, 0, 0},
      {[](PointerHandler& t) {
         t.onPointerMove({50, 300});
       },
       0, 0},
  };
  boot();
  runEmptyHeat();
  int i = 0;
  for (const Move& m : moves) {
    m.act(touch());
    const float x = role().position().x;
    g().fixedSteps(1);
    EXPECT_EQ(roleSp().move_index, m.index) << "move " << i;
    EXPECT_FLOAT_EQ(role().position().x - x, m.dx) << "move " << i;
    ++i;
  }
}

TEST_F(Chase, RunnersPlayTheirAnimations) {
  boot();
  setUpHeat(0);
  EXPECT_EQ(role().sprite(), "role1_stand0");
  EXPECT_EQ(son().sprite(), "role2_stand0");
  chase().btnStart();
  EXPECT_EQ(g().animator.plays.back(), (std::pair<std::string, std::string>{"ui_game/game_bg/sp_son", "role2_run"}));
  std::vector<std::string> seen;
  for (int step = 0; step < 24; ++step) {
    g().fixedSteps(1);
    if (seen.empty() || seen.back() != role().sprite()) seen.push_back(role().sprite());
  }
  // 10 frames a second at 50 steps a second: a frame every 5 steps, looping.
  EXPECT_EQ(seen, (std::vector<std::string>{"role1_run0", "role1_run1", "role1_run2", "role1_run3", "role1_run0"}));
  sonSp().spStop();
  g().fixedSteps(10);
  EXPECT_EQ(son().sprite(), "role2_stand0");
}

struct HeatRun {
  int steps = 0;        // from the start to the catch
  int longestHold = 0;  // the most steps in a row the player's runner stood still
};

// A heat from its start to the catch, with a dragging player or with no input at all.
HeatRun runToCatch(Playthrough& game, bool steering, int bound) {
  ChasePlayer player(game);
  if (steering) player.press();
  HeatRun run;
  int hold = 0;
  const Node& role = game.node("ui_game/sp_role");
  while (game.app().state.game_start_move == 1 && run.steps < bound) {
    if (steering) player.step();
    const float y = role.position().y;
    game.fixedSteps(1);
    hold = role.position().y == y ? hold + 1 : 0;
    run.longestHold = std::max(run.longestHold, hold);
    ++run.steps;
  }
  if (steering) player.release();
  return run;
}

// A heat lasts long enough to learn the steering in, also when the son runs into carts and
// puddles.
TEST_F(Chase, HeatsLastLongEnoughToSteerIn) {
  const int kBound = 50 * 90;  // a minute and a half of steps
  for (int heat : {0, 1, 2}) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE("heat " + std::to_string(heat) + ", seed " + std::to_string(seed));
      boot("", seed);
      setUpHeat(heat);
      chase().btnStart();
      const HeatRun run = runToCatch(g(), true, kBound);
      ASSERT_EQ(app().state.game_start_move, 0) << "not caught in " << kBound << " steps";
      EXPECT_GE(run.steps, 150);  // 3 seconds
    }
  }
}

// Only the finger moves the player's runner sideways: with none on the street he keeps his lane
// in every heat, held behind a row or not, and the hint comes back. The son, before his first
// steering draw, runs straight up his lane, which the first row leaves open.
TEST_F(Chase, WithoutAFingerTheRunnerKeepsHisLaneAndTheSonRunsStraightAtFirst) {
  const int kSteps = 50 * 12;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    for (int heat : {0, 1, 2}) {
      SCOPED_TRACE("heat " + std::to_string(heat) + ", seed " + std::to_string(seed));
      boot("", seed);  // a new game: the son has drawn no steering yet
      setUpHeat(heat);
      chase().btnStart();
      for (int step = 1; step <= kSteps && app().state.game_start_move == 1; ++step) {
        const float sonY = son().position().y;
        g().fixedSteps(1);
        ASSERT_EQ(roleSp().move_index, 0) << "step " << step;
        ASSERT_FLOAT_EQ(role().position().x, 0) << "step " << step;
        if (step < 100) {
          ASSERT_FLOAT_EQ(son().position().x, 0) << "step " << step;
          ASSERT_GT(son().position().y, sonY) << "the son is held at step " << step;
        }
        if (step >= 151 && app().state.game_start_move == 1) {
          ASSERT_TRUE(g().shown("ui_game/img_hint")) << "step " << step;
        }
      }
    }
  }
}

// The hint names the gesture while a heat runs, until the finger first moves sideways; a
// finger that only rests does not count. A heat caught without a drag takes it away with the
// heat, the next brings it back; once learnt it stays away.
TEST_F(Chase, TheDragHintShowsUntilTheFirstDrag) {
  boot();
  setUpHeat(0);
  EXPECT_FALSE(g().shown("ui_game/img_hint")) << "under the conversation";
  chase().btnStart();
  EXPECT_TRUE(g().shown("ui_game/img_hint"));
  EXPECT_EQ(g().text("ui_game/img_hint/txt"), "按住屏幕左右拖动，躲开障碍");
  role().setPosition({0, son().position().y - 30});
  g().fixedSteps(1);
  EXPECT_EQ(app().state.game_start_move, 0);
  EXPECT_FALSE(g().shown("ui_game/img_hint")) << "after the catch";
  setUpHeat(0);
  chase().btnStart();
  EXPECT_TRUE(g().shown("ui_game/img_hint"));
  touch().onPointerDown({360, 400});
  g().fixedSteps(10);
  touch().onPointerMove({360, 420});  // up the screen only: no steering
  g().fixedSteps(1);
  EXPECT_TRUE(g().shown("ui_game/img_hint"));
  touch().onPointerMove({380, 420});
  g().fixedSteps(1);
  EXPECT_FALSE(g().shown("ui_game/img_hint"));
  touch().onPointerUp();
  for (int heat : {1, 2}) {
    setUpHeat(heat);
    chase().btnStart();
    EXPECT_FALSE(g().shown("ui_game/img_hint")) << heat;
  }
  // The hint takes no press from the touch area above it.
  g().restart();
  setUpHeat(0);
  chase().btnStart();
  EXPECT_TRUE(g().shown("ui_game/img_hint"));
  const float x = role().position().x;
  g().drag({360, 284}, {460, 284}, 10);  // across the hint
  EXPECT_GT(role().position().x, x);
  EXPECT_FALSE(g().shown("ui_game/img_hint"));
}

// Whatever the table asks, a row keeps an open lane the runner's contact box fits through
// between the obstacles and the street's sides.
TEST_F(Chase, EveryRowLeavesAGapTheRunnerFitsThrough) {
  struct Case {
    const char* least;
    const char* most;
    const char* upChance;
    const char* downChance;
  };
  const Case cases[] = {{"1", "3", "20", "15"}, {"5", "5", "0", "0"}, {"4", "5", "50", "50"}, {"5", "5", "100", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.least) + " to " + c.most + " items, chances " + c.upChance + "/" + c.downChance);
    data = std::make_unique<test::DataCopy>();
    data->setCell("all_data.csv", 1, gen::chase_row_least, c.least);
    data->setCell("all_data.csv", 1, gen::chase_row_most, c.most);
    data->setCell("all_data.csv", 1, gen::chase_speed_up_chance, c.upChance);
    data->setCell("all_data.csv", 1, gen::chase_slow_down_chance, c.downChance);
    boot(data->dir(), 7);
    setUpHeat(0);
    const float box = g().node("ui_game/sp_role/box").size().x;
    const float side = 280 + box / 2;  // the furthest the box reaches either way
    for (int row = 0; row < 200; ++row) {
      clearItems();
      chase().addThingAll(777);
      std::vector<std::pair<float, float>> blocked;
      for (const Node* o : itemsTagged("zhui")) {
        blocked.push_back({o->position().x - o->size().x / 2, o->position().x + o->size().x / 2});
      }
      std::sort(blocked.begin(), blocked.end());
      float widest = 0;
      float from = -side;
      for (auto [left, right] : blocked) {
        widest = std::max(widest, left - from);
        from = std::max(from, right);
      }
      widest = std::max(widest, side - from);
      ASSERT_GT(widest, box) << "row " << row << " with " << blocked.size() << " obstacles";
    }
  }
}

// A runner held behind a row stays there for as long as no finger steers; after three seconds
// without a drag the hint shows again, and a drag takes him to the open lane and on.
TEST_F(Chase, AHeldRunnerWaitsForTheFingerAndIsRemindedHow) {
  struct Case {
    float from;
    std::vector<float> row;  // obstacle lanes
    float to;
  };
  const Case cases[] = {
      {0, {-130, 0, 130, 260}, -260},
      {130, {0, 130, 260}, -130},
      {-260, {-260, -130, 0, 130}, 260},
  };
  boot();
  for (const Case& c : cases) {
    SCOPED_TRACE("from " + std::to_string(c.from));
    runEmptyHeat(2);
    g().drag({360, 300}, {380, 300}, 2);  // the drag is learnt: the hint goes
    roleSp().sp_move_x = c.from;
    g().fixedSteps(1);
    for (float lane : c.row) chase().addThing(0, {lane, role().position().y + 100});
    g().fixedSteps(5);
    ASSERT_TRUE(chase().roleHeld()) << "the row holds him";
    const float y = role().position().y;
    g().fixedSteps(130);
    EXPECT_FALSE(g().shown("ui_game/img_hint")) << "not yet three seconds";
    g().fixedSteps(120);
    EXPECT_TRUE(g().shown("ui_game/img_hint"));
    EXPECT_FLOAT_EQ(role().position().x, c.from);
    EXPECT_FLOAT_EQ(role().position().y, y);
    const float dir = c.to > c.from ? 1.0f : -1.0f;
    float finger = 360;
    touch().onPointerDown({finger, 400});
    while (std::fabs(role().position().x - c.to) > 0.5f && std::fabs(finger - 360) < 400) {
      finger += 2 * dir;
      touch().onPointerMove({finger, 400});
      g().fixedSteps(1);
    }
    touch().onPointerUp();
    EXPECT_FALSE(g().shown("ui_game/img_hint"));
    EXPECT_FLOAT_EQ(role().position().x, c.to);
    g().fixedSteps(60);
    EXPECT_FLOAT_EQ(role().position().x, c.to);
    EXPECT_GT(role().position().y, y + 200);
  }
}

// The finger that steers the last metres is still down when the conversation comes back; lifting
// it, at once or once the line shows, must not press the conversation's continue button.
TEST_F(Chase, LiftingTheFingerAtTheCatchLeavesTheNextLineShown) {
  for (int liftAfter : {0, 10, 26, 40}) {
    SCOPED_TRACE("lifted " + std::to_string(liftAfter) + " steps after the catch");
    Playthrough& game = boot();
    game.press("img_task/btn_ok");
    game.frames(1);
    while (app().panel<UI_Talk>().talk_index < 6) game.press("ui_talk/btn_press");
    game.press("ui_talk/btn_press");
    ASSERT_EQ(app().state.game_start_move, 1);
    Pointer finger;  // the window's and the page's pointer
    Node& root = app().root();
    finger.down(root, {360, 500});
    finger.move(root, {380, 500});
    game.fixedSteps(1);
    role().setPosition({role().position().x, son().position().y - 30});
    game.fixedSteps(1);
    ASSERT_EQ(app().state.game_start_move, 0) << "caught";
    for (int i = 0; i < liftAfter; ++i) {
      game.fixedSteps(1);
      game.frames(1);
    }
    EXPECT_FALSE(finger.up(root, {380, 500})) << "the lift pressed something";
    game.fixedSteps(30);
    game.frames(2);
    EXPECT_TRUE(game.shown("ui_talk/btn_press"));
    EXPECT_EQ(app().panel<UI_Talk>().talk_index, 7);
    const bool narrated = game.shown("ui_talk/img_talk0");
    EXPECT_EQ(game.text(narrated ? "ui_talk/img_talk0/txt_info" : "ui_talk/img_talk1/txt_info"),
              app().talk_data().cell(1, 7));
  }
}

TEST(ChaseContacts, OverlapsGiveEnterAndExitWithTheOthersTagAndWorldPosition) {
  Node root("root");
  root.setSize(720, 1280);
  root.setPivot({0, 0});
  Node* layer = root.addChild(std::make_unique<Node>("layer"));
  layer->setSize(720, 1280);
  Node* body = root.addChild(std::make_unique<Node>("body"));
  body->setSize(100, 100);
  Node* box = body->addChild(std::make_unique<Node>("box"));
  box->setSize(40, 40);
  auto add = [&](const std::string& tag, Vec2 pos, Vec2 size) {
    auto n = std::make_unique<Node>(tag);
    n->setTag(tag);
    n->setPosition(pos);
    n->setSize(size.x, size.y);
    return layer->addChild(std::move(n));
  };
  add("zhui", {0, 45}, {100, 50});     // its bottom edge meets the box's top edge: no overlap
  add("speed_up", {40, 0}, {30, 30});  // overlaps the body's sprite but not its box
  add("ignored", {0, 0}, {50, 50});    // a tag that takes no part
  Contacts contacts;
  contacts.setWorldOrigin({360, 640});
  contacts.setTags({"zhui"}, {"speed_up"});
  contacts.setLayer(*layer);
  contacts.addBody(*body);
  EXPECT_TRUE(contacts.test().empty());

  body->setPosition({0, 1});
  std::vector<ContactEvent> e = contacts.test();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].phase, ContactPhase::Enter);
  EXPECT_TRUE(e[0].solid);
  EXPECT_EQ(e[0].tag, "zhui");
  EXPECT_FLOAT_EQ(e[0].position.x, 0);
  EXPECT_FLOAT_EQ(e[0].position.y, 45);
  EXPECT_TRUE(contacts.blockedAhead(*body));
  EXPECT_TRUE(contacts.test().empty());  // still touching: no new event

  body->setPosition({12, 1});  // leaves nothing, reaches the speed-up
  e = contacts.test();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].phase, ContactPhase::Enter);
  EXPECT_FALSE(e[0].solid);
  EXPECT_EQ(e[0].tag, "speed_up");

  layer->destroyChildrenWithTag("zhui");  // gone from the layer: an exit, with what it was
  e = contacts.test();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].phase, ContactPhase::Exit);
  EXPECT_EQ(e[0].tag, "zhui");
  EXPECT_FLOAT_EQ(e[0].position.y, 45);
  EXPECT_FALSE(contacts.blockedAhead(*body));

  contacts.forget();
  e = contacts.test();
  ASSERT_EQ(e.size(), 1u);  // the speed-up again, as new
  EXPECT_EQ(e[0].phase, ContactPhase::Enter);
}

// The layer's items are measured from the layer once per test: the answers must be those of
// each item's own canvas box, under a moved, anchored and scrolled parent, and none while the
// layer or an item is hidden.
TEST(ChaseContacts, ItemsUnderAMovedScrolledLayerMeetTheBodyWhereTheirCanvasBoxesDo) {
  Node root("root");
  root.setSize(720, 1280);
  root.setPivot({0, 0});
  Node* street = root.addChild(std::make_unique<Node>("street"));
  street->setSize(700, 1200);
  street->setAnchor({0.5f, 0.25f});
  street->setPosition({3.5f, -17.25f});
  Node* layer = street->addChild(std::make_unique<Node>("layer"));
  layer->setSize(600, 1000);
  layer->setStretchX(true);
  layer->setAnchor({0.5f, 0.5f});
  layer->setPivot({0.25f, 0.75f});
  layer->setPosition({-11, 29});
  street->setScrollOffset(13.5f);
  Node* body = street->addChild(std::make_unique<Node>("body"));
  body->setSize(60, 80);
  std::vector<Node*> items;
  for (int i = 0; i < 12; ++i) {
    auto n = std::make_unique<Node>("item" + std::to_string(i));
    n->setTag(i % 3 == 2 ? "speed_up" : "zhui");
    n->setPosition({static_cast<float>(i % 4) * 70 - 100, static_cast<float>(i / 4) * 90 - 60});
    n->setSize(64, 48);
    n->setAnchor({0.3f, 0.6f});
    n->setActive(i != 5);
    items.push_back(layer->addChild(std::move(n)));
  }
  Contacts contacts;
  contacts.setTags({"zhui"}, {"speed_up"});
  contacts.setLayer(*layer);
  contacts.addBody(*body);
  auto expectedBlocker = [&]() -> const Node* {
    const Box b = contacts.bodyBox(*body);
    for (Node* c : items) {
      const Box o = canvasBox(*c);
      if (c->activeInHierarchy() && c->tag() == "zhui" && o.centre().y > b.centre().y && overlaps(b, o)) return c;
    }
    return nullptr;
  };
  int blocked = 0, entered = 0;
  for (int x = -400; x <= 400; x += 23) {
    for (int y = -500; y <= 500; y += 19) {
      body->setPosition({static_cast<float>(x), static_cast<float>(y)});
      layer->setActive(y % 7 != 0);
      ASSERT_EQ(contacts.blockerAhead(*body), expectedBlocker()) << x << " " << y;
      blocked += expectedBlocker() != nullptr;
      contacts.forget();
      std::size_t touching = 0;
      for (Node* c : items) touching += c->activeInHierarchy() && overlaps(contacts.bodyBox(*body), canvasBox(*c));
      const std::vector<ContactEvent> e = contacts.test();
      ASSERT_EQ(e.size(), touching) << x << " " << y;
      entered += static_cast<int>(touching);
    }
  }
  EXPECT_GT(blocked, 10);  // the table reaches the blocking and the touching cases
  EXPECT_GT(entered, 30);
}

TEST(ChaseAnimations, ABadAnimationFileNamesTheEntry) {
  struct Case {
    const char* json;
    const char* message;
  };
  const Case cases[] = {
      {R"({"run": {"frames": [], "fps": 10}})", "run: \"frames\" must be a list of sprite names"},
      {R"({"run": {"frames": ["a"], "fps": 0}})", "run: \"fps\" must be a number above 0"},
      {R"({"run": {"frames": ["a"]}})", "run: needs \"frames\" and \"fps\""},
      {R"({"run": {"frames": ["a"], "fps": 5, "loop": true}})", "run: unknown key \"loop\""},
      {R"({"run": )", "not valid JSON"},
  };
  for (const Case& c : cases) {
    SpriteAnimator a;
    try {
      a.load(c.json, "anims.json");
      ADD_FAILURE() << c.json;
    } catch (const LayoutError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("animations anims.json: ") + c.message), std::string::npos)
          << e.what();
    }
  }
  SpriteAnimator a;
  a.load(R"({"blink": {"frames": ["open", "shut"], "fps": 25}})", "anims.json");
  Node n("eye");
  EXPECT_THROW(a.play(n, "wink"), LayoutError);
  a.play(n, "blink");
  const std::pair<float, const char*> steps[] = {{0.03f, "open"}, {0.02f, "shut"}, {0.02f, "shut"}, {0.02f, "open"}};
  for (auto [dt, frame] : steps) {
    a.step(dt);
    EXPECT_EQ(n.sprite(), frame);  // 0.04 s a frame, looping
  }
  a.stop(n);
  a.step(0.04f);
  EXPECT_EQ(n.sprite(), "open");
}

}  // namespace
}  // namespace dl
