// The loop the window and the page share, over the real game on a clock the test moves: the
// loading screen only when loading is slow, fixed steps caught up but never raced, drawing
// only on change, and the player's input as one stored step each, once the scene is drawn.
#include "platform/frame_loop.hpp"

#include "harness.hpp"
#include "platform/press_rule.hpp"

namespace dl {
namespace {

// The real game, with what the loop asks of it counted.
class CountedGame : public DrivenGame {
 public:
  explicit CountedGame(Playthrough& g) : g_(g) {}
  bool booted() const override { return g_.booted(); }
  Node& root() override { return g_.root(); }
  std::uint64_t scenesMade() const override { return g_.scenesMade(); }
  bool loaded() override { return g_.loaded(); }
  std::string loadError() override { return g_.loadError(); }
  bool animating() override { return g_.animating(); }
  void settle() override {
    ++settles;
    g_.settle();
  }
  void frames(int n) override { g_.frames(n); }
  void fixedSteps(int n) override {
    stepsRun += n;
    g_.fixedSteps(n);
  }
  void endStep() override {
    ++stored;
    g_.endStep();
  }
  Keyboard* keyboard() override { return g_.keyboard(); }
  int stepsRun = 0, stored = 0, settles = 0;

 private:
  Playthrough& g_;
};

struct Painted {
  double at;
  bool gameShown, first;
  std::string pressed;  // the held button's name
};

struct FrameLoopTest : test::GameFixture {
  FolderPlatform platform{DALANG_TEST_DATA, 60};
  std::unique_ptr<CountedGame> counted;
  std::unique_ptr<FrameLoop> loop;
  std::vector<Painted> painted;
  double clock = 0;

  // A game past its opening story whose loading frames the loop runs, as the page's does.
  void make() {
    PlaythroughOptions o;
    o.runLoading = false;
    startWith({{"first_game", 1}}, o);
    counted = std::make_unique<CountedGame>(g());
    loop = std::make_unique<FrameLoop>(*counted, platform, g().log, [this](const FrameLoop::Frame& f) {
      painted.push_back({clock, f.gameShown, f.firstGameFrame, f.pressed ? f.pressed->name() : ""});
    });
  }
  // Loading to its end, one frame a call as the window runs it, the clock moving dt a reading.
  void loadAll(double dt) {
    const auto reading = [this, dt] { return clock += dt; };
    for (int i = 0; i < 10000 && loop->loading(); ++i) loop->load(reading, 0);
    ASSERT_TRUE(g().loaded()) << g().loadError();
  }
  // Turns at 60 a second until nothing has moved or changed for a while.
  void playUntilStill() {
    for (int i = 0; i < 600 && (i < 2 || loop->busy(clock)); ++i) loop->turn(clock += 1.0 / 60);
    ASSERT_FALSE(loop->busy(clock)) << "the screen never came to rest";
  }
  Vec2 middle(const std::string& path) { return pressPoint(g().node(path)); }
};

TEST_F(FrameLoopTest, TheLoadingScreenShowsOnlyWhenLoadingIsSlowEnoughToBeSeen) {
  struct Case {
    double secondsPerReading;
    bool seen;
  } cases[] = {{0.0, false}, {0.001, false}, {0.03125, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secondsPerReading);
    painted.clear();
    clock = 0;
    make();
    loadAll(c.secondsPerReading);
    const double began = c.secondsPerReading;  // the first reading
    for (const Painted& p : painted) EXPECT_FALSE(p.gameShown) << "loading drew the game at " << p.at;
    EXPECT_EQ(!painted.empty(), c.seen) << painted.size() << " loading frames drawn over " << clock - began << " s";
    for (std::size_t i = 0; i < painted.size(); ++i) {
      const double since = painted[i].at - (i == 0 ? began : painted[i - 1].at);
      EXPECT_GT(since, FrameLoop::kLoadingSeen) << "loading frame " << i << " came too soon";
    }
  }
}

TEST_F(FrameLoopTest, AnotherLoadingIsTimedFromItsOwnStart) {
  make();
  loadAll(0.03125);
  ASSERT_FALSE(painted.empty());
  painted.clear();
  clock += 60;  // a minute of play
  // A new game over the same save loads at once: nothing of the old loading's time is left.
  g().restart();
  ASSERT_TRUE(loop->loading());
  loadAll(0.0);
  EXPECT_TRUE(painted.empty()) << painted.size() << " loading frames drawn for a loading that took no time";
}

TEST_F(FrameLoopTest, FixedStepsCarryTheirRemainderAndCatchUpAQuarterSecondAtMost) {
  make();
  loadAll(0);
  loop->startSteps(0);
  struct Turn {
    double at;
    int steps;
  } turns[] = {
      {0.050, 2},   // 50 ms: two steps, 10 ms carried
      {0.085, 2},   // 35 ms and the 10 carried
      {5.085, 12},  // a stall of five seconds makes up a quarter second only
      {5.095, 1},   // the 15 ms left from it and these 10
      {5.099, 0},
  };
  for (const Turn& t : turns) {
    const int before = counted->stepsRun;
    loop->turn(t.at);
    EXPECT_EQ(counted->stepsRun - before, t.steps) << "the turn at " << t.at << " s";
  }
  EXPECT_NEAR(loop->nextFrame(), 5.099 + 1.0 / 60, 1e-9) << "frames come at the game's rate";
}

TEST_F(FrameLoopTest, AStillScreenIsNotDrawnAgainAndAChangeIs) {
  make();
  loadAll(0);
  loop->draw();
  playUntilStill();
  painted.clear();
  loop->turn(clock += FrameLoop::kIdleWake);
  EXPECT_TRUE(painted.empty()) << "a still screen was drawn again";

  loop->redraw();
  loop->turn(clock += FrameLoop::kIdleWake);
  EXPECT_EQ(painted.size(), 1u) << "an asked-for redraw";

  // Holding the settings button draws it held; letting go opens the settings.
  painted.clear();
  loop->pointerDown(middle("btn_main3"));
  loop->turn(clock += 1.0 / 60);
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0].pressed, "btn_main3");
  loop->pointerUp(middle("btn_main3"));
  loop->turn(clock += 1.0 / 60);
  EXPECT_TRUE(g().shown("ui_set"));
  ASSERT_EQ(painted.size(), 2u);
  EXPECT_EQ(painted[1].pressed, "");
  EXPECT_TRUE(loop->busy(clock + FrameLoop::kLinger / 2)) << "full frame rate just after a change";
  playUntilStill();
}

TEST_F(FrameLoopTest, InputWaitsForLoadingAndTheFirstDrawingThenIsOneStoredStepEach) {
  make();
  const Vec2 at{360, 640};
  loop->load([this] { return clock; }, 0);
  ASSERT_TRUE(loop->loading());
  loop->pointerDown(at);
  loop->key(Key::Tab, true, 0, false);
  loop->wheel(at, 1);
  EXPECT_EQ(loop->pressButton(g().root()), "the game is loading");
  EXPECT_EQ(counted->stored, 0) << "input while loading";
  loadAll(0);
  loop->pointerDown(middle("btn_main3"));
  EXPECT_EQ(counted->stored, 0) << "input before the scene was drawn";
  EXPECT_FALSE(loop->pointer().held());

  loop->draw();
  loop->pointerDown(middle("btn_main3"));
  loop->pointerMove(middle("btn_main3"));
  loop->pointerUp(middle("btn_main3"));
  EXPECT_EQ(counted->stored, 3);
  EXPECT_TRUE(g().shown("ui_set"));
  EXPECT_EQ(counted->settles, 1) << "a tap first ends a running feedback; a move and a lift do not";
  loop->key(Key::Tab, true, 0, false);
  loop->key(Key::Tab, false, 0, false);
  EXPECT_EQ(counted->stored, 5);
  EXPECT_EQ(counted->settles, 2) << "a key going down ends a running feedback";
  loop->turn(clock += 1.0 / 60);
  EXPECT_NE(loop->ring(), nullptr) << "a key shows the ring";
  loop->pointerDown(at);
  loop->pointerCancel();
  EXPECT_EQ(loop->ring(), nullptr) << "the pointer hides the ring";

  // A button the player cannot press is refused by the press rule, and the step is still one.
  const int before = counted->stored;
  EXPECT_FALSE(loop->pressButton(g().node("ui_sleep/btn_sleep1")).empty());
  EXPECT_EQ(counted->stored, before + 1);
}

TEST_F(FrameLoopTest, ANewGameLetsGoOfTheHeldButtonAndTheFirstGameFrameIsToldOnce) {
  make();
  loadAll(0);
  loop->draw();
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_TRUE(painted[0].first && painted[0].gameShown);
  loop->pointerDown(middle("btn_main3"));
  ASSERT_TRUE(loop->pointer().held());
  g().restart();
  loadAll(0);
  painted.clear();
  loop->turn(clock += 1.0 / 60);
  ASSERT_EQ(painted.size(), 1u) << "a new scene is drawn";
  EXPECT_EQ(painted[0].pressed, "");
  EXPECT_FALSE(loop->pointer().held()) << "the old game's button is let go";
  EXPECT_FALSE(painted[0].first) << "the first game frame was drawn before the new game";
  EXPECT_TRUE(loop->gameFrameDrawn());
}

}  // namespace
}  // namespace dl
