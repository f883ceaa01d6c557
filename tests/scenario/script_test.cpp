// The scenario runner: its word splitting, its refusals, its reports, and the shipped scenarios.
#include "scenario/script.hpp"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "harness.hpp"

namespace fs = std::filesystem;

namespace dl {
namespace {

using test::GameFixture;

TEST(Tokenize, WordsQuotesEscapesAndComments) {
  EXPECT_EQ(tokenize("press ui_set/btn_press1"), (std::vector<std::string>{"press", "ui_set/btn_press1"}));
  EXPECT_EQ(tokenize("expect-text txt_money \"存款: 1万元\"  # a comment"),
            (std::vector<std::string>{"expect-text", "txt_money", "存款: 1万元"}));
  // After C++ unescaping the script holds a backslash and an n, which the tokenizer turns into a
  // line break. A hash inside quotes is text and starts no comment.
  EXPECT_EQ(tokenize("x \"a\\nb \\\"c\\\" # not a comment\""),
            (std::vector<std::string>{"x", "a\nb \"c\" # not a comment"}));
  // Empty quotes still make a word, so a command can be given an empty argument.
  EXPECT_EQ(tokenize("x \"\""), (std::vector<std::string>{"x", ""}));
  EXPECT_TRUE(tokenize("   # only a comment").empty());
  EXPECT_THROW(tokenize("expect-text a \"open"), ScenarioError);
}

// Runs a script against the fixture's game, so each test calls start() first. The script's normal
// output is dropped; err is overwritten on every call and ends up empty when nothing was reported.
struct Runner : GameFixture {
  int run(const std::string& script, std::string& err) {
    std::ostringstream out, e;
    int rc = runScript(*game, script, out, e);
    err = e.str();
    return rc;
  }
};

TEST_F(Runner, ReportsTheLineWhatWasExpectedAndWhatWasFound) {
  start();
  struct Case {
    std::string script;
    std::string error;  // empty: the script passes
  };
  const Case cases[] = {
      {"expect-shown ui_cg\nexpect-text txt_money \"存款: 1万元\"\n", ""},
      {"\n# comment\nexpect-text txt_money \"存款: 2万元\"\n",
       "line 3: expected txt_money to read \"存款: 2万元\", found \"存款: 1万元\""},
      {"press ui_set/btn_press0\n",
       "line 1: cannot press ui_set/btn_press0: ui_set/img_frame/btn_press0: ui_set is hidden"},
      {"press txt_money\n", "line 1: cannot press txt_money: txt_money is not a button"},
      {"press ui_nothing/btn\n", "line 1: cannot find ui_nothing/btn: no \"ui_nothing\" on the screen"},
      {"fly away\n", "line 1: unknown command \"fly\""},
      {"draw 5 x\n", "line 1: \"x\" is not a whole number"},
      {"expect-pref total_money 10000\n", "line 1: expected key total_money = 10000, the save has no such key"},
      {"expect-played as_win\n", "line 1: expected as_win to have played; played: as_opening"},
      {"expect-hidden ui_cg\n", "line 1: expected ui_cg to be hidden, it is shown"},
      // The opening story covers the main screen: its buttons cannot be pressed through it.
      {"press btn_main0\n", "line 1: cannot press btn_main0: btn_main0 is covered by ui_cg/btn_press"},
      {"expect-refused btn_main0\nexpect-refused ui_set/btn_press0\n", ""},
      {"expect-refused ui_cg/btn_press\n",
       "line 1: expected a press on ui_cg/btn_press to be refused; a player could press it"},
      {"expect-silent as_win\n", ""},
      {"expect-silent as_opening\n",
       "line 1: expected as_opening not to have played since the last sound check; it did"},
      {"expect-played as_opening\nexpect-silent as_opening\n", ""},  // the check before took it
      {"drag 10 10 20 20 0\n", "line 1: a drag takes at least one step"},
      {"drag 10 10 20\n", "line 1: usage: drag X0 Y0 X1 Y1 STEPS"},
  };
  for (const Case& c : cases) {
    // A restart brings back the opening story and its sound for every case. Without it, a case
    // that checks sounds would use up as_opening and change what the next one finds.
    game->restart();
    std::string err;
    int rc = run(c.script, err);
    EXPECT_EQ(rc, c.error.empty() ? 0 : 1) << c.script;
    EXPECT_EQ(err, c.error.empty() ? "" : c.error + "\n") << c.script;
  }
}

TEST_F(Runner, PrefsDrawsAndRestartReachTheGame) {
  start();
  std::string err;
  // The two prefs are set before the restart because the game that starts from them is what gets
  // checked: with first_game at 1 the opening story stays hidden. The money text splits at 万, ten
  // thousand: 12345 is 1 times 10000 plus 2345, so it reads 1万2345元.
  const std::string script =
      "pref first_game 1\n"
      "pref total_money 12345\n"
      "restart\n"
      "expect-hidden ui_cg\n"
      "expect-text txt_money \"存款: 1万2345元\"\n"
      "expect-playing as_game\n"
      "press btn_main3\n"
      "expect-played as_btn\n"
      "press ui_set/btn_press1\n"
      "expect-pref is_sound 0\n"
      "draw 42 7\n";
  EXPECT_EQ(run(script, err), 0) << err;
  // The numbers given to draw come back in the order written, one for each call to range, in place
  // of random ones.
  EXPECT_EQ(game->random.range(0, 99), 42);
  EXPECT_EQ(game->random.range(0, 99), 7);
}

TEST_F(Runner, ListItemsAreReachedByTheirNumber) {
  start();
  // The popup already has children of its own, img_frame among them, yet #0 must name the first
  // node added below. The number is therefore not a plain child index.
  Node& content = game->app().root().find("ui_set");
  struct Item : Component {
    std::unique_ptr<Component> clone() const override { return std::make_unique<Item>(); }
  };
  for (int i = 0; i < 3; ++i) {
    auto n = std::make_unique<Node>("btn_work");
    n->setComponent(std::make_unique<Item>());
    n->setText(std::to_string(i));
    content.addChild(std::move(n));
  }
  EXPECT_EQ(game->text("ui_set/#0"), "0");
  EXPECT_EQ(game->text("ui_set/#2"), "2");
  // Three items take the numbers 0 to 2, so 3 is one past the end and must throw instead of giving
  // an empty text.
  EXPECT_THROW(game->text("ui_set/#3"), ScenarioError);
}

// Runs the program through the shell and returns its output with the error stream merged in. The
// shell splits args at spaces, so a path passed here must not contain one. rc becomes the exit
// code, or -1 if the pipe could not be opened.
std::string runProgram(const std::string& args, int& rc) {
  FILE* p = popen((std::string(DALANG_BIN) + " " + args + " 2>&1").c_str(), "r");
  std::string out;
  char buf[512];
  while (p && fgets(buf, sizeof buf, p)) out += buf;
  rc = p ? WEXITSTATUS(pclose(p)) : -1;
  return out;
}

// A folder, a device or a missing file is no script: the program says so and plays nothing.
TEST(Scenarios, OnlyAPlainFileIsAScript) {
  const std::string save = test::freshTempDir("scn-refused");
  // One path for each kind of refusal: a folder, a device that can be read without ever ending,
  // and a name that does not exist.
  for (const char* script : {"/tmp", "/dev/zero", "/no/such/script.txt"}) {
    int rc = 0;
    const std::string out = runProgram(
        "--headless --data " + std::string(DALANG_TEST_DATA) + " --save " + save + " --script " + script, rc);
    EXPECT_EQ(rc, 2) << script;
    EXPECT_EQ(out, std::string("dalang: the script ") + script + " is not a readable file\n");
  }
  // Checked after all three runs, which share the folder: a refused script must not leave a save
  // behind.
  EXPECT_FALSE(fs::exists(save + "/save.db"));
  fs::remove_all(save);
}

// Every shipped scenario plays through the program itself, headless.
TEST(Scenarios, EveryShippedScenarioPasses) {
  int played = 0;
  for (auto& entry : fs::directory_iterator(DALANG_SCENARIOS)) {
    if (entry.path().extension() != ".txt") continue;
    // Each scenario gets a fresh save folder, so money or settings saved by one cannot change the
    // next, whatever order the directory is listed in.
    const std::string save = test::freshTempDir("scn-" + entry.path().stem().string());
    std::string cmd = std::string(DALANG_BIN) + " --headless --seed 7 --data " + DALANG_TEST_DATA + " --save " + save +
                      " --script " + entry.path().string() + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    // This is the raw wait status, not the exit code alone, so zero means the command ended
    // normally with code 0.
    int rc = pclose(p);
    EXPECT_EQ(rc, 0) << entry.path() << "\n" << out;
    fs::remove_all(save);
    ++played;
  }
  // Without this, a folder holding no .txt files would let the test pass with nothing played.
  EXPECT_GT(played, 0);
}

}  // namespace
}  // namespace dl
