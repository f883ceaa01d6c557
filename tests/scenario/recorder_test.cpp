// The recorder headless: shortest paths, the flight recorder's file on exit, on an error, and its limit.
#include "game/recorder.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "game/Playthrough.hpp"
#include "harness.hpp"
#include "scenario/script.hpp"

namespace dl {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  TempDir() {
    std::string t = (fs::temp_directory_path() / "dalang-flight-XXXXXX").string();
    if (!mkdtemp(t.data())) throw std::runtime_error("no temporary folder");
    path = t;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string path;
};

PlaythroughOptions flightOptions(const std::string& dir) {
  PlaythroughOptions o;
  o.dataDir = DALANG_TEST_DATA;
  o.saveDir = dir;
  o.flightRecorder = true;
  return o;
}

int commandLines(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) n += !tokenize(line).empty();
  return n;
}

void visit(Node& n, const std::function<void(Node&)>& f) {
  f(n);
  for (auto& c : n.children()) visit(*c, f);
}

// Every shown button of the whole scene has a path back to itself, and none is longer than
// the one naming each node from the root widget down.
TEST(ShortestPath, EveryButtonOfTheSceneIsNamedByAPathThatComesBackToIt) {
  PlaythroughOptions o;
  o.dataDir = DALANG_TEST_DATA;
  Playthrough game(o);
  Node& root = game.app().root();
  int buttons = 0;
  visit(root, [&](Node& n) {
    if (!n.isButton() || n.name().empty()) return;
    const std::string p = shortestPath(root, n);
    ASSERT_FALSE(p.empty()) << n.path();
    EXPECT_EQ(resolvePath(root, p), &n) << p;
    std::string full = n.name();
    for (Node* a = n.parent(); a && a != &root; a = a->parent()) full = a->name() + "/" + full;
    EXPECT_LE(p.size(), full.size()) << p;
    ++buttons;
  });
  EXPECT_GT(buttons, 100);
  // A node outside the scene has no path; the root widget is its own name.
  Node stray("btn_press");
  EXPECT_EQ(shortestPath(root, stray), "");
  EXPECT_EQ(shortestPath(root, game.node("ui_set")), "ui_set");
}

TEST(ShortestPath, NamesTheShortestOfTheWaysToANode) {
  struct Case {
    const char* given;  // a path a script could use
    const char* shortest;
  };
  const Case cases[] = {
      {"ui_set/btn_press1", "ui_set/btn_press1"},
      {"ui_cg/img_talk1/txt_name", "ui_cg/txt_name"},  // the first txt_name below ui_cg
      {"ui_job/ui_info0/btn_video", "ui_job/btn_video"},
  };
  PlaythroughOptions o;
  o.dataDir = DALANG_TEST_DATA;
  Playthrough game(o);
  for (const Case& c : cases) {
    Node& n = game.node(c.given);
    EXPECT_EQ(shortestPath(game.app().root(), n), c.shortest) << c.given;
  }
}

// Without --record the last run is written beside the save when the game ends, and it replays
// to the same save.
TEST(FlightRecorder, WritesTheRunBesideTheSaveOnExitAndItReplays) {
  TempDir dir;
  std::map<std::string, std::int32_t> played;
  {
    Playthrough game(flightOptions(dir.path));
    std::ostringstream out, err;
    const std::string script =
        "press ui_cg/btn_press\npress ui_cg/btn_press\nsteps 40\npress ui_cg/btn_press\ndraw 3\nsteps 5\n";
    ASSERT_EQ(runScript(game, script, out, err), 0) << err.str();
    EXPECT_FALSE(fs::exists(dir.path + "/last-run.txt"));
    played = game.savedState();
  }
  const std::string text = test::readText(dir.path + "/last-run.txt");
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.find("\npress ui_cg/btn_press\npress ui_cg/btn_press\nsteps 40\n"), std::string::npos) << text;
  EXPECT_NE(text.find("expect-pref "), std::string::npos) << text;
  PlaythroughOptions o;
  o.dataDir = DALANG_TEST_DATA;
  Playthrough replay(o);
  std::ostringstream out, err;
  ASSERT_EQ(runScript(replay, text, out, err), 0) << err.str() << text;
  EXPECT_EQ(replay.savedState(), played);
}

// A rule that logs an error has the file written at once, while the game goes on.
TEST(FlightRecorder, WritesAtOnceWhenARuleLogsAnError) {
  TempDir dir;
  Playthrough game(flightOptions(dir.path));
  game.press("ui_cg/btn_press");
  EXPECT_FALSE(fs::exists(dir.path + "/last-run.txt"));
  game.app().services().log->error("a rule went wrong");
  const std::string text = test::readText(dir.path + "/last-run.txt");
  EXPECT_NE(text.find("\npress ui_cg/btn_press\n"), std::string::npos) << text;
  EXPECT_EQ(game.log.errors.size(), 1u);  // the error still reaches the log
  game.log.errors.clear();
}

// A long run keeps only the last 500 commands, and says that the file no longer replays.
TEST(FlightRecorder, KeepsTheLastFiveHundredCommands) {
  TempDir dir;
  {
    Playthrough game(flightOptions(dir.path));
    for (int i = 0; i < 40 && game.shown("ui_cg"); ++i) game.press("ui_cg/btn_press");
    ASSERT_FALSE(game.shown("ui_cg"));
    // The sound switched 600 times in the settings, each press a recorded command.
    game.press("btn_main3");
    for (int i = 0; i < 600; ++i) game.press("ui_set/btn_press0");
  }
  const std::string text = test::readText(dir.path + "/last-run.txt");
  const std::size_t cut = text.find("earlier commands are left out");
  ASSERT_NE(cut, std::string::npos);
  const std::size_t body = text.find('\n', cut) + 1;
  const std::size_t tail = text.find("# the saved keys that changed");
  EXPECT_EQ(commandLines(text.substr(body, tail - body)), 500);
  EXPECT_NE(text.substr(tail).find("# at the end: "), std::string::npos);
  EXPECT_EQ(text.substr(tail).find("expect-pref"), std::string::npos);
}

}  // namespace
}  // namespace dl
