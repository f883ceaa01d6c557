// The feedback between a press and its result: the clip delays only the showing, the rule
// and its save happen at the press, the top bar counts to the exact value, a restart in the
// middle loses and repeats nothing, and every activity of the longest scenario plays its clip.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "harness.hpp"
#include "platform/feedback_player.hpp"
#include "scenario/script.hpp"

namespace dl {
namespace {

using test::GameFixture;

constexpr int kCountSteps = 24;  // the top bar's count after a shown result

struct Feedback : GameFixture {
  // A car owned, money and power to spare: one drive pays `earned` and shows ui_info0.
  Playthrough& bootCar(std::int32_t money = 1000) {
    return openActivity("ui_live/btn_press6",
                        {{"is_sound", 1}, {"total_money", money}, {"power_num", 100}, {"car_state", 1}});
  }
  std::int32_t earned() { return game->app().general(gen::car_income_most); }
  void holdDrive() {
    game->random.push({earned(), 99});
    game->press("ui_car/ui_content/#0", true);
  }
  int clipSteps(const std::string& action) {
    const FeedbackPlayer::Clip* c = game->feedback.clipFor(action);
    return c ? c->steps : -1;
  }
  std::string moneyText(std::int32_t money) { return "存款: " + App::getMoneyStr(money) + "元"; }
  bool resultShown() { return game->node("ui_car/ui_info0").activeInHierarchy(); }
};

// The result waits for the clip's last step; the money and power were paid and saved at the
// press, while the top bar still shows what it showed before.
TEST_F(Feedback, TheResultShowsOnlyAfterTheClipWhileTheRuleAndSaveHappenedAtThePress) {
  Playthrough& g = bootCar();
  const std::int32_t powerCost = g.app().general(gen::car_power);
  holdDrive();
  const int steps = clipSteps("ui_car.drive");
  ASSERT_GT(steps, 25) << "a drive's clip is about a second";
  EXPECT_EQ(g.pref("total_money"), 1000 + earned());
  EXPECT_EQ(g.pref("power_num"), 100 - powerCost);
  EXPECT_TRUE(g.animating());
  EXPECT_TRUE(g.node("ui_fx").activeInHierarchy());
  EXPECT_TRUE(g.node("ui_fx/fx_car").activeInHierarchy());
  EXPECT_EQ(g.text("txt_money"), moneyText(1000));
  EXPECT_EQ(g.text("txt_power"), "100.100");
  EXPECT_NE(g.refusal("ui_car/bn_close"), "") << "the clip covers the panel";

  g.fixedSteps(steps - 1);
  EXPECT_FALSE(resultShown());
  EXPECT_EQ(g.text("txt_money"), moneyText(1000));
  g.fixedSteps(1);
  EXPECT_TRUE(resultShown());
  EXPECT_FALSE(g.node("ui_fx").activeInHierarchy());
  EXPECT_EQ(g.text("ui_car/ui_info0/txt_info"), "今天赚到了" + std::to_string(earned()) + "元");
  EXPECT_TRUE(g.animating()) << "the top bar is counting";
  g.fixedSteps(kCountSteps);
  EXPECT_FALSE(g.animating());
  EXPECT_EQ(g.text("txt_money"), moneyText(1000 + earned()));
  EXPECT_EQ(g.text("txt_power"), std::to_string(100 - powerCost) + ".100");
  EXPECT_EQ(g.pref("total_money"), 1000 + earned());
}

// Each counted step shows a value between the two ends, never going back, and the last step
// lands on the exact new savings however large the change.
TEST_F(Feedback, TheTopBarCountsUpAndLandsOnTheExactValue) {
  Playthrough& g = bootCar(123456789);
  holdDrive();
  g.fixedSteps(clipSteps("ui_car.drive"));
  const std::int32_t to = 123456789 + earned();
  std::vector<std::string> seen;
  while (g.animating()) {
    seen.push_back(g.text("txt_money"));
    g.fixedSteps(1);
  }
  EXPECT_EQ(static_cast<int>(seen.size()), kCountSteps);
  EXPECT_EQ(seen.front(), moneyText(123456789));
  EXPECT_EQ(g.text("txt_money"), moneyText(to));
  EXPECT_EQ(g.app().state.total_money, to);
  std::set<std::string> distinct(seen.begin(), seen.end());
  EXPECT_GT(distinct.size(), 3u) << "the count passes through values on its way";
}

// Settling ends the clip and the count at once: the same screen as after the last step.
TEST_F(Feedback, SettlingShowsTheResultAndTheFinalValuesAtOnce) {
  Playthrough& g = bootCar();
  holdDrive();
  g.fixedSteps(5);
  g.settle();
  EXPECT_FALSE(g.animating());
  EXPECT_TRUE(resultShown());
  EXPECT_FALSE(g.shown("ui_fx"));
  EXPECT_EQ(g.text("txt_money"), moneyText(1000 + earned()));
  // A plain press settles a running feedback first, as if the player had waited: the OK
  // button of a result still held is there to press.
  g.press("ui_car/ui_info0/btn_ok");
  holdDrive();
  EXPECT_FALSE(resultShown());
  g.press("ui_car/ui_info0/btn_ok");
  EXPECT_FALSE(g.animating());
  EXPECT_FALSE(resultShown());
  EXPECT_EQ(g.pref("total_money"), 1000 + 2 * earned());
  EXPECT_EQ(g.text("txt_money"), moneyText(1000 + 2 * earned()));
}

// A quit in the middle of the clip: the drive was paid and stored once; the new start shows
// the paid money, no held popup and no feedback, and nothing is paid again.
TEST_F(Feedback, ARestartMidClipLosesNothingAndPaysNothingTwice) {
  Playthrough& g = bootCar();
  const std::int32_t powerCost = g.app().general(gen::car_power);
  holdDrive();
  g.fixedSteps(10);
  g.restart();
  EXPECT_FALSE(g.animating());
  EXPECT_EQ(g.pref("total_money"), 1000 + earned());
  EXPECT_EQ(g.pref("power_num"), 100 - powerCost);
  EXPECT_EQ(g.text("txt_money"), moneyText(1000 + earned()));
  EXPECT_FALSE(g.shown("ui_car"));
  EXPECT_FALSE(g.shown("ui_fx"));
  g.fixedSteps(200);
  EXPECT_EQ(g.pref("total_money"), 1000 + earned());
  EXPECT_EQ(g.app().state.total_money, 1000 + earned());
}

// A press the window makes is recorded held when it starts a feedback, so the steps after it
// replay the clip as the player saw it, and the replay ends in the same save.
TEST_F(Feedback, AWindowPressThatStartsAClipIsRecordedHeldAndReplaysToTheSameSave) {
  const std::string dir = ::testing::TempDir() + "feedback-record-" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  PlaythroughOptions o;
  o.recordTo = dir + "/played.txt";
  o.dataDir = DALANG_TEST_DATA;
  startWith({{"first_game", 1}, {"total_money", 1000}, {"power_num", 100}, {"car_state", 1}}, o);
  Playthrough& g = *game;
  g.press("btn_main1");
  g.press("ui_live/btn_press6");
  g.random.push({earned(), 99});
  Node& item = g.node("ui_car/ui_content/#0");
  g.recorder()->pressing(item);  // as the window's pointer tells it
  item.click();
  g.recorder()->handled();
  g.endStep();
  ASSERT_TRUE(g.animating());
  g.fixedSteps(clipSteps("ui_car.drive") + kCountSteps);
  g.press("ui_car/ui_info0/btn_ok");
  const auto played = g.savedState();
  game.reset();
  const std::string text = test::readText(dir + "/played.txt");
  EXPECT_NE(text.find("\npress-hold ui_car/#0\n"), std::string::npos) << text;
  PlaythroughOptions ro;
  ro.dataDir = DALANG_TEST_DATA;
  Playthrough replay(ro);
  std::ostringstream out, err;
  ASSERT_EQ(runScript(replay, text, out, err), 0) << err.str() << "\n" << text;
  EXPECT_EQ(replay.savedState(), played);
  std::filesystem::remove_all(dir);
}

// A scenario with every press held and its feedback stepped out to the end, as a player who
// waits: its own expectations hold, and a held press changes the save no more once it has
// returned. The actions whose clips played come back.
std::set<std::string> playHeld(Feedback& t, const std::string& scenario) {
  Playthrough& g = t.start();
  std::istringstream in(test::readText(std::string(DALANG_SCENARIOS) + "/" + scenario));
  std::string line;
  int number = 0;
  std::set<std::string> actions;
  while (std::getline(in, line)) {
    ++number;
    SCOPED_TRACE(scenario + " line " + std::to_string(number) + ": " + line);
    std::vector<std::string> w = tokenize(line);
    if (w.empty()) continue;
    if (w[0] != "press") {
      EXPECT_NO_THROW(runCommand(g, w, std::cout));
      if (::testing::Test::HasFailure()) return actions;
      continue;
    }
    const std::size_t plays = g.feedback.playCount;
    EXPECT_NO_THROW(g.press(w[1], true));
    if (::testing::Test::HasFailure()) return actions;
    if (g.feedback.playCount == plays) continue;
    const std::string action = g.feedback.lastAction;
    actions.insert(action);
    const auto atPress = g.savedState();
    int steps = 0;
    while (g.animating() && steps < 1000) {
      g.fixedSteps(1);
      ++steps;
    }
    EXPECT_GE(steps, t.clipSteps(action)) << action;
    EXPECT_LE(steps, t.clipSteps(action) + kCountSteps) << action;
    EXPECT_EQ(g.savedState(), atPress) << action << ": stepping the clip changed the save";
    EXPECT_EQ(g.text("txt_money"), "存款: " + App::getMoneyStr(g.app().state.total_money) + "元");
    if (::testing::Test::HasFailure()) return actions;
  }
  return actions;
}

TEST_F(Feedback, EveryActivityOfTheLongestScenarioPlaysItsClipAndEndsAsAnInstantPress) {
  const std::set<std::string> actions = playHeld(*this, "every_activity.txt");
  // Every press-to-result path of the game but a falling stock, which this game never meets,
  // and the mortgage's payoff scene.
  const std::set<std::string> all = {
      "ui_baitan.cook",      "ui_baitan.sell",    "ui_bank.loan",    "ui_bank.mortgage", "ui_bank.repay",
      "ui_cai_piao.lottery", "ui_cai_piao.slots", "ui_car.drive",    "ui_catch.go",      "ui_dig.dig",
      "ui_fish.go",          "ui_job.bricks",     "ui_job.delivery", "ui_offer.apply",   "ui_offer.work",
      "ui_payoff.show",      "ui_rubbish.pick",   "ui_rubbish.sell", "ui_shop.buy",      "ui_shop.sell",
      "ui_truck.drive",      "ui_video.live",     "ui_video.video",  "ui_work.sold_up",  "ui_work.stock_up"};
  EXPECT_EQ(actions, all);
  for (const std::string& action : all) EXPECT_GT(clipSteps(action), 20) << action << " has no clip of its own";
}

// Stocks that fall show the falling chart, a sale at a loss too.
TEST_F(Feedback, AFallingStockShowsTheFallingChart) {
  const std::set<std::string> actions = playHeld(*this, "stock_trade.txt");
  EXPECT_EQ(actions.count("ui_work.stock_down"), 1u);
  EXPECT_EQ(actions.count("ui_work.stock_up"), 1u);
}

// Every sprite the shipped clips name is a picture in the sprites folder; the window would
// draw a plain box in place of a missing one.
TEST(FeedbackData, EverySpriteOfTheShippedClipsIsDrawn) {
  const auto j = nlohmann::json::parse(test::readText(std::string(DALANG_TEST_DATA) + "/scene/feedback.json"));
  int named = 0;
  auto check = [&named](const std::string& sprite) {
    ++named;
    EXPECT_TRUE(std::filesystem::exists(std::string(DALANG_TEST_DATA) + "/sprites/" + sprite + ".svg")) << sprite;
  };
  for (const auto& [name, clip] : j.at("clips").items()) {
    if (name == "comment") continue;
    if (clip.contains("card")) check(clip.at("card").get<std::string>());
    for (const auto& actor : clip.at("actors")) {
      if (actor.contains("sprite")) check(actor.at("sprite").get<std::string>());
      if (actor.contains("frames")) {
        for (const auto& f : actor.at("frames")) check(f.get<std::string>());
      }
    }
  }
  EXPECT_GT(named, 100);
}

// The clip table is checked at the start: a slip names the clip or action at fault.
TEST(FeedbackData, ASlipInTheClipTableNamesTheEntryAtFault) {
  struct Case {
    const char* json;
    const char* names;
  };
  const Case cases[] = {
      {R"({"actions": {"a": "nope"}, "clips": {}})", "action a: no clip \"nope\""},
      {R"({"actions": {}, "clips": {"c": {"steps": 10, "actors": [{"sprite": "x", "wobble": 1}]}}})",
       "c.actors[0]: unknown key \"wobble\""},
      {R"({"actions": {}, "clips": {"c": {"steps": 0, "actors": [{"sprite": "x"}]}}})", "c: \"steps\" must be"},
      {R"({"actions": {}, "clips": {"c": {"steps": 10, "actors": [{"sprite": "x", "end": 11}]}}})",
       "c.actors[0]: \"end\" must be a whole number of steps from 0 to 10"},
      {R"({"actions": {}, "clips": {"c": {"steps": 10, "actors": [{"sprite": "x", "start": 6, "end": 3}]}}})",
       "c.actors[0]: \"end\" comes before \"start\""},
      {R"({"actions": {}, "clips": {"c": {"steps": 10, "actors": [{"frames": ["a"], "fps": 0}]}}})",
       "c.actors[0]: \"fps\" must be"},
      {R"({"actions": {}, "clips": {"c": {"steps": 10, "actors": [{"sprite": "x", "frames": ["a"]}]}}})",
       "c.actors[0]: needs \"sprite\" or \"frames\""},
      {R"({"actions": {}, "clips": {"c": {"steps": 10, "actors": [{"sprite": "x"}, {"follows": [1]}]}}})",
       "c.actors[1]: follows 1, which is not another sprite"},
      {R"({"actions": {}, "clips": {"c": {"steps": 10, "actors": [{"sprite": "x"}, {"follows": [0], "color": "red"}]}}})",
       "c.actors[1]: \"color\" must be a colour"},
      {R"({"clips": {}})", "must hold \"actions\""},
  };
  for (const Case& c : cases) {
    FeedbackPlayer p;
    try {
      p.load(c.json, "fx.json");
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const LayoutError& e) {
      EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("fx.json"), std::string::npos) << e.what();
    }
  }
}

// An actor's way: at its start and end steps it stands at from and to, a hop lifts only the
// middle, a there-and-back ends where it began, and it shows from start to until.
TEST(FeedbackData, AnActorStandsWhereItsWaySaysAtEachStep) {
  FeedbackPlayer::Actor a;
  a.from = {-100, 0};
  a.to = {100, 40};
  a.start = 10;
  a.end = 30;
  a.until = 35;
  struct Case {
    float arc;
    int repeat;
    int step;
    Vec2 at;
  };
  const Case cases[] = {
      {0, 0, 0, {-100, 0}},  {0, 0, 10, {-100, 0}}, {0, 0, 20, {0, 20}},    {0, 0, 30, {100, 40}},
      {0, 0, 50, {100, 40}}, {80, 0, 20, {0, 100}}, {80, 0, 30, {100, 40}}, {0, 2, 15, {100, 40}},
      {0, 2, 20, {-100, 0}}, {0, 2, 30, {-100, 0}},
  };
  for (const Case& c : cases) {
    a.arc = c.arc;
    a.repeat = c.repeat;
    const Vec2 p = FeedbackPlayer::placeAt(a, c.step);
    EXPECT_NEAR(p.x, c.at.x, 0.01) << "arc " << c.arc << " repeat " << c.repeat << " step " << c.step;
    EXPECT_NEAR(p.y, c.at.y, 0.01) << "arc " << c.arc << " repeat " << c.repeat << " step " << c.step;
  }
  EXPECT_FALSE(FeedbackPlayer::shownAt(a, 9));
  EXPECT_TRUE(FeedbackPlayer::shownAt(a, 10));
  EXPECT_TRUE(FeedbackPlayer::shownAt(a, 35));
  EXPECT_FALSE(FeedbackPlayer::shownAt(a, 36));
}

// A line runs from its own place to the first followed actor shown, at its offset: the fishing
// line follows the cast float, then the bobbing one, and ends with neither; the played clip's
// line node has those two points from the card's corner.
TEST(FeedbackData, ALineEndsAtTheFirstFollowedActorShown) {
  FeedbackPlayer p;
  p.load(R"({"actions": {"go": "c"}, "clips": {"c": {"steps": 40, "size": [200, 100], "actors": [
      {"follows": [1, 2], "from": [-90, 40], "offset": [0, 10]},
      {"sprite": "x", "from": [0, 0], "to": [40, -20], "start": 0, "end": 10, "until": 10},
      {"sprite": "x", "from": [40, -20], "start": 11, "until": 30}]}}})",
         "fx.json");
  const FeedbackPlayer::Clip& c = *p.clipFor("go");
  struct Case {
    int step;
    bool shown;
    Vec2 end;
  };
  const Case cases[] = {{0, true, {0, 10}},    {5, true, {20, 0}},    {10, true, {40, -10}},
                        {20, true, {40, -10}}, {30, true, {40, -10}}, {31, false, {}}};
  Node layer("layer");
  p.play(layer, "go", {});
  int at = 0;
  for (const Case& k : cases) {
    const std::optional<Vec2> end = FeedbackPlayer::lineEndAt(c, c.actors[0], k.step);
    ASSERT_EQ(end.has_value(), k.shown) << "step " << k.step;
    while (at < k.step) {
      p.step(0.02f);
      ++at;
    }
    const Node& line = *layer.children().at(0)->children().at(0);
    EXPECT_EQ(line.active(), k.shown) << "step " << k.step;
    if (!k.shown) continue;
    EXPECT_NEAR(end->x, k.end.x, 0.01) << "step " << k.step;
    EXPECT_NEAR(end->y, k.end.y, 0.01) << "step " << k.step;
    ASSERT_EQ(line.points().size(), 2u);
    EXPECT_NEAR(line.points()[0].x, 10, 0.01);
    EXPECT_NEAR(line.points()[0].y, 90, 0.01);
    EXPECT_NEAR(line.points()[1].x, k.end.x + 100, 0.01) << "step " << k.step;
    EXPECT_NEAR(line.points()[1].y, k.end.y + 50, 0.01) << "step " << k.step;
    EXPECT_TRUE(line.hasLine());
  }
}

}  // namespace
}  // namespace dl
