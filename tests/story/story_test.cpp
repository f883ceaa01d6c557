// The story from a new save to an ending, task by task through the layout: the banner's
// conditions, each conversation and the price it takes, the chase, the final reckoning.
#include <filesystem>
#include <iostream>
#include <map>
#include <set>

#include "core/table_schema.hpp"
#include "harness.hpp"
#include "story/UI_Talk.hpp"
#include "story/chase_player.hpp"

namespace dl {
namespace {

using test::ChasePlayer;
using test::GameFixture;

struct Story : GameFixture {
  App& app() { return game->app(); }
  UI_Talk& talk() { return app().panel<UI_Talk>(); }
  int kind() { return app().task_data().cellInt(0, app().state.task_index); }
  int amount() { return app().task_data().cellInt(2, app().state.task_index); }

  Playthrough& newGame() {
    PlaythroughOptions o;
    o.seed = 5;
    Playthrough& g = start(o);
    for (int i = 0; i < 11; ++i) g.press("ui_cg/btn_press");
    return g;
  }
  // What a player would have earned by now, given straight to the save's fields.
  void earnWhatTheTaskNeeds() {
    GameState& s = app().state;
    switch (kind()) {
      case 1:
        s.good_buy_num[2] = amount();
        break;
      case 4:
        s.catch_num[3] = amount();
        break;
      case 8:
        s.cook_food_num[1] = amount();
        break;
      case 2:
      case 6:
      case 14:
        app().dealMoney(50000);
        break;
      case 10:
        repayTheMortgage();
        break;
      case 12:
        app().dealMoney(amount());
        break;
      default:
        break;
    }
    app().refrushTask();
  }
  void repayTheMortgage() {
    app().dealMoney(app().state.total_loan_num);
    game->press("btn_repay");
    game->press("ui_repay/btn_ok");
    for (int i = 0; i < 3; ++i) game->press("ui_repay/btn_repay_ok10");
    game->press("ui_payoff/btn_ok");  // the payoff's own scene
  }
  // Every line a conversation showed, as "speaker text" (narration without a speaker).
  std::vector<std::string> seen;
  std::set<std::string> portraits;  // the pictures the speakers were shown with
  void noteLine() {
    Playthrough& g = *game;
    if (g.shown("ui_talk/select_layer")) return;  // a choice repeats the line before it
    std::string line;
    if (g.shown("ui_talk/img_talk1")) {
      line = g.text("ui_talk/img_talk1/txt_name") + " " + g.text("ui_talk/img_talk1/txt_info");
      const bool left = g.shown("ui_talk/img_head0"), right = g.shown("ui_talk/img_head1");
      EXPECT_TRUE(left != right) << "a speaker without a portrait: " << line;
      if (left || right) portraits.insert(g.node(left ? "ui_talk/img_head0" : "ui_talk/img_head1").sprite());
    } else if (g.shown("ui_talk/img_talk0")) {
      line = g.text("ui_talk/img_talk0/txt_info");
    }
    if (!line.empty()) seen.push_back(line);
  }
  // Presses through a conversation, taking the first choice, playing any chase heat.
  void playConversation() {
    for (int guard = 0; guard < 200 && (game->shown("ui_talk") || game->shown("ui_load")); ++guard) {
      game->frames(1);
      if (!game->shown("ui_talk")) break;
      noteLine();
      if (game->shown("ui_talk/select_layer")) {
        game->press("ui_talk/btn_select0");
      } else {
        game->press("ui_talk/btn_press");
      }
      if (!game->shown("ui_talk") && game->shown("ui_game")) playHeat();
    }
  }
  void playHeat() {
    ChasePlayer player(*game);
    player.press();
    for (int i = 0; i < 5000 && app().state.game_start_move == 1; ++i) {
      player.step();
      game->fixedSteps(1);
    }
    player.release();
    ASSERT_EQ(app().state.game_start_move, 0) << "the son was not caught";
    game->fixedSteps(26);
  }
  // One task: its banner button, its conversation and what it takes.
  void playTask() {
    earnWhatTheTaskNeeds();
    ASSERT_TRUE(game->shown("img_task/btn_ok")) << "task " << app().state.task_index;
    const int k = kind();
    const int n = amount();
    const GameState before = app().state;
    game->press("img_task/btn_ok");
    playConversation();
    ASSERT_FALSE(game->shown("ui_talk"));
    const GameState& s = app().state;
    if (k == 1) {
      EXPECT_EQ(s.good_buy_num[2], before.good_buy_num[2] - n);
    } else if (k == 4) {
      EXPECT_EQ(s.catch_num[3], before.catch_num[3] - n);
    } else if (k == 8) {
      EXPECT_EQ(s.cook_food_num[1], before.cook_food_num[1] - n);
    } else if (k == 2 || k == 6) {
      EXPECT_EQ(s.total_money, before.total_money - n);
    } else if (k == 13) {
      EXPECT_EQ(s.power_num, std::max(0, before.power_num - 60));
    } else if (k == 14) {
      EXPECT_EQ(s.total_money, before.total_money - 5678);
      EXPECT_EQ(s.good_buy_num[3], before.good_buy_num[3] + 9);
    }
  }
};

TEST_F(Story, AWholeGameFromANewSaveToTheWonEnding) {
  Playthrough& g = newGame();
  EXPECT_EQ(g.text("img_task/txt_task"), app().task_data().cell(1, 0));
  while (app().state.task_index < 13) {
    SCOPED_TRACE("task " + std::to_string(app().state.task_index));
    const int before = app().state.task_index;
    playTask();
    if (HasFatalFailure()) return;
    EXPECT_EQ(app().state.task_index, before + 1);
    EXPECT_EQ(g.pref("task_index"), before + 1);
  }
  g.restart();  // the story resumes where it was
  EXPECT_EQ(app().state.task_index, 13);
  EXPECT_EQ(kind(), 12);
  ASSERT_EQ(app().state.total_loan_num, 0);  // the kind-10 task had it repaid
  earnWhatTheTaskNeeds();
  g.press("img_task/btn_ok");
  EXPECT_FALSE(g.shown("img_task"));
  EXPECT_EQ(app().state.game_is_win, 1);
  g.frames(1);
  EXPECT_EQ(talk().talk_index, 0);
  g.press("ui_talk/btn_press");
  g.press("ui_talk/btn_press");
  g.press("ui_talk/btn_press");  // the third line closes the won reckoning
  EXPECT_FALSE(g.shown("ui_talk"));
  EXPECT_EQ(g.pref("task_index"), 14);
  EXPECT_TRUE(g.shown("ui_end/img_win"));
  g.press("ui_end/img_win");
  EXPECT_TRUE(g.shown("ui_cg"));
  EXPECT_EQ(app().state.task_index, 0);
}

// A whole game from a new save through the layout: each task that has a conversation plays one of
// its own (no line of it is heard in another task's), the two about the father's illness are
// about him, and every speaker is shown with a portrait the data folder holds.
TEST_F(Story, EachTaskPlaysAConversationOfItsOwn) {
  Playthrough& g = newGame();
  std::map<int, std::vector<std::string>> byTask;
  while (app().state.task_index < 14 && !HasFatalFailure()) {
    const int task = app().state.task_index;
    SCOPED_TRACE("task " + std::to_string(task));
    seen.clear();
    if (kind() == 12) {
      earnWhatTheTaskNeeds();
      g.press("img_task/btn_ok");
      playConversation();
    } else {
      playTask();
    }
    byTask[task] = seen;
    ASSERT_EQ(app().state.task_index, task + 1);
  }
  EXPECT_TRUE(g.shown("ui_end/img_win"));
  const DataTable& tasks = app().task_data();
  for (int task = 0; task < 14; ++task) {
    const std::vector<std::string>& lines = byTask[task];
    std::cout << "task " << task << ": " << (lines.empty() ? "(no conversation)" : lines.front()) << "\n";
    // Only paying off the mortgage goes on without a word.
    EXPECT_EQ(lines.empty(), tasks.cellInt(0, task) == 10) << task;
    for (int other = 0; other < task; ++other) {
      for (const std::string& line : lines) {
        const auto& o = byTask[other];
        EXPECT_EQ(std::find(o.begin(), o.end(), line), o.end())
            << "task " << task << " repeats a line of task " << other << ": " << line;
      }
    }
  }
  // The father's illness: the tasks whose banner names him, before the final one.
  int fathers = 0;
  for (int task = 0; task < 13; ++task) {
    if (tasks.cell(1, task).find("父亲") == std::string::npos) continue;
    ++fathers;
    const std::vector<std::string>& lines = byTask[task];
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("父亲"), std::string::npos) << lines.front();
    const auto heSpeaks =
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("父亲: ", 0) == 0; });
    EXPECT_GE(heSpeaks, 3) << "task " << task;
  }
  EXPECT_EQ(fathers, 2);
  EXPECT_TRUE(portraits.count("role_mother") && portraits.count("role_wang") && portraits.count("role_father"));
  for (const std::string& p : portraits) {
    EXPECT_TRUE(std::filesystem::is_regular_file(std::string(DALANG_TEST_DATA) + "/sprites/" + p + ".svg")) << p;
  }
}

// Every dialogue file of the data folder passes the loader's checks, and in every one (the
// branches no play above took, the lost ending) a speaker's line shows a portrait and a balloon
// the folder holds.
TEST(StoryFiles, EveryDialogueFileIsSoundAndEverySpeakerHasAPortrait) {
  const std::string dir = DALANG_TEST_DATA;
  auto sprite = [&](const std::string& name) {
    return std::filesystem::is_regular_file(dir + "/sprites/" + name + ".svg");
  };
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("talk_", 0) != 0 || e.path().extension() != ".csv") continue;
    ++files;
    DataTable t;
    t.parse(test::readText(e.path().string()));
    const auto error = checkTalk(t, name);
    EXPECT_FALSE(error) << *error;
    for (int r = 0; r < t.rowCount(); ++r) {
      const std::string& who = t.cell(0, r);
      if (who == "选项" || who == "结束" || t.cell(3, r) == "x") continue;
      const std::string where = name + ", line " + std::to_string(r + 2) + " (" + who + ")";
      EXPECT_TRUE(t.cellInt(2, r) == 0 || t.cellInt(2, r) == 1) << where << ": no portrait side";
      EXPECT_TRUE(t.cell(4, r) != "x" && sprite(t.cell(4, r))) << where << ": portrait " << t.cell(4, r);
      EXPECT_TRUE(sprite(t.cell(3, r))) << where << ": balloon " << t.cell(3, r);
    }
  }
  EXPECT_GE(files, 13);
}

// A task's own conversation comes first; without one its kind's plays, and a broken own file
// is named like any other rather than passed over.
TEST_F(Story, ATasksOwnConversationComesBeforeItsKinds) {
  struct Case {
    const char* name;
    std::string own;        // talk_task2.csv; empty: none
    std::string firstLine;  // empty: the dialogue does not open
    const char* message;
  };
  DataTable kindFile;
  kindFile.parse(test::readText(std::string(DALANG_TEST_DATA) + "/talk_data6.csv"));
  const Case cases[] = {
      {"own", test::crlf({"a,b,c,d,e,f", "-", "旁白,兴趣班的老师打来了电话。,2,x,x,"}), "兴趣班的老师打来了电话。", ""},
      {"none", "", kindFile.cell(1, 0), ""},
      {"broken", test::crlf({"a,b,c,d,e,f", "-", "大朗:,你好,左,lan_man,role_man1,"}), "",
       "talk_task2.csv, line 3, column 3: expected a whole number, found \"左\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::DataCopy data;
    const bool broken = c.firstLine.empty();
    if (!c.own.empty()) data.write("talk_task2.csv", c.own);
    PlaythroughOptions o;
    o.dataDir = data.dir();
    if (broken) {
      // Broken before the start, it stops the start; broken while the game runs, its task waits.
      Playthrough& stopped = startWith({{"first_game", 1}, {"task_index", 2}}, o);
      EXPECT_NE(stopped.app().loadError().find(c.message), std::string::npos) << stopped.app().loadError();
      expectedErrors = 1;
      TearDown();
      data.remove("talk_task2.csv");
    }
    Playthrough& g = startWith({{"first_game", 1}, {"task_index", 2}, {"total_money", 5000}}, o);
    if (broken) data.write("talk_task2.csv", c.own);
    g.press("img_task/btn_ok");
    g.frames(1);  // both files arrive on the same frame
    if (!c.firstLine.empty()) {
      EXPECT_TRUE(g.shown("ui_talk/btn_press"));
      EXPECT_EQ(g.text("ui_talk/img_talk0/txt_info"), c.firstLine);
      playConversation();
      EXPECT_EQ(app().state.task_index, 3);
      EXPECT_EQ(app().state.total_money, 2000);  // the kind's price all the same
    } else {
      expectedErrors = 1;
      EXPECT_FALSE(g.shown("ui_talk"));
      EXPECT_NE(g.text("ui_ts_info/txt_info").find(c.message), std::string::npos) << g.text("ui_ts_info/txt_info");
      EXPECT_EQ(app().state.task_index, 2);
    }
    TearDown();
  }
}

TEST_F(Story, MissingTheTargetPlaysTheLostConversationAndTheGameGoesOnToTheMortgage) {
  Playthrough& g = startWith(
      {{"first_game", 1}, {"task_index", 13}, {"total_money", 1}, {"total_loan_num", 200000}, {"get_1000W_day", 59}});
  app().dealMoney(amount() - 2);             // one yuan short of the table's target
  EXPECT_FALSE(g.shown("img_task/btn_ok"));  // the target is out of reach
  // The father's last night: the summary's press opens the final reckoning.
  g.press("btn_main0");
  g.press("ui_sleep/btn_sleep1");
  for (int i = 0; i < 400 && g.shown("ui_result"); ++i) {
    if (g.shown("ui_result/img_talk")) {
      g.press("ui_result/btn_result");
    } else {
      g.fixedSteps(1);
    }
  }
  EXPECT_TRUE(g.shown("ui_talk"));
  EXPECT_EQ(app().state.game_is_win, 0);
  g.frames(1);
  EXPECT_EQ(talk().talk_index, 3);
  const std::string firstLost = app().talk_data().cell(1, 3);
  EXPECT_NE(g.text("ui_talk/img_talk0/txt_info") + g.text("ui_talk/img_talk1/txt_info"), "");
  EXPECT_TRUE(g.text("ui_talk/img_talk0/txt_info") == firstLost || g.text("ui_talk/img_talk1/txt_info") == firstLost);
  playConversation();
  EXPECT_EQ(app().state.task_index, 14);
  EXPECT_FALSE(g.shown("ui_end"));  // a mortgage is still owed: no ending yet
  EXPECT_FALSE(g.shown("img_task"));
  g.restart();
  EXPECT_FALSE(g.shown("img_task"));
  g.press("btn_repay");
  g.press("ui_repay/btn_ok");
  for (int i = 0; i < 3; ++i) g.press("ui_repay/btn_repay_ok10");
  g.press("ui_payoff/btn_ok");
  EXPECT_TRUE(g.shown("ui_end/img_win"));
}

// Every button a player could press, by path.
void pressableButtons(Playthrough& g, const Node& n, std::vector<std::string>& out) {
  if (!n.active()) return;
  if (n.isButton() && g.refusal(n.path()).empty()) out.push_back(n.path());
  for (auto& c : n.children()) pressableButtons(g, *c, out);
}

// An ending hides the day behind it: the panel is opaque and as large as the screen, and the
// only buttons left to press are the ending's own, in the lost ending's two pictures and in
// the won one.
TEST_F(Story, AnEndingCoversTheWholeScreen) {
  struct Case {
    const char* name;
    test::Prefs prefs;
    std::vector<const char*> presses;  // from the main screen to the ending's picture
    std::vector<std::string> pressable;
  };
  const Case cases[] = {
      {"lost, first picture",
       {{"first_game", 1}, {"total_money", 600}},
       {"btn_main0", "ui_sleep/btn_sleep1", "ui_result/btn_result", "ui_result/btn_result"},
       {"ui_end/img_end"}},
      {"lost, second picture",
       {{"first_game", 1}, {"total_money", 600}},
       {"btn_main0", "ui_sleep/btn_sleep1", "ui_result/btn_result", "ui_result/btn_result", "ui_end/img_end"},
       {"ui_end/btn_close"}},
      {"won",
       {{"first_game", 1}, {"task_index", 14}, {"total_money", 500000}, {"total_loan_num", 1000}},
       {"btn_repay", "ui_repay/btn_ok", "ui_repay/btn_repay_ok10", "ui_repay/btn_repay_ok10", "ui_repay/btn_repay_ok10",
        "ui_payoff/btn_ok"},
       {"ui_end/img_win"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Playthrough& g = startWith(c.prefs);
    for (const char* path : c.presses) g.press(path);
    ASSERT_TRUE(g.shown("ui_end"));
    const Node& end = g.node("ui_end");
    const Node& root = app().root();
    EXPECT_TRUE(end.hasFill());
    EXPECT_EQ(end.fillColor().a, 255) << "the day shows through";
    EXPECT_FLOAT_EQ(end.canvasOrigin().x, root.canvasOrigin().x);
    EXPECT_FLOAT_EQ(end.canvasOrigin().y, root.canvasOrigin().y);
    EXPECT_FLOAT_EQ(end.effectiveSize().x, root.effectiveSize().x);
    EXPECT_FLOAT_EQ(end.effectiveSize().y, root.effectiveSize().y);
    std::vector<std::string> pressable;
    pressableButtons(g, root, pressable);
    EXPECT_EQ(pressable, c.pressable);
  }
}

// The state is one key=value pair, split at the equals sign. The keys understood below are money,
// good2, catch3, food1 and loan.
struct Banner {
  int kind, amount;
  const char* state;  // what the save holds
  bool shown;
};

TEST_F(Story, TheBannerButtonFollowsEachKindsCondition) {
  const Banner cases[] = {
      {1, 1, "good2=1", true},        {1, 2, "good2=1", false},        {2, 6666, "money=19999", false},
      {2, 6666, "money=20000", true}, {2, 30000, "money=20000", true}, {4, 5, "catch3=5", true},
      {4, 5, "catch3=4", false},      {6, 3000, "money=3000", true},   {6, 3000, "money=2999", false},
      {8, 10, "food1=10", true},      {8, 10, "food1=9", false},       {10, 0, "loan=1", false},
      {10, 0, "loan=0", true},        {12, 900, "money=900", true},    {12, 900, "money=899", false},
      {13, 0, "money=0", true},       {9, 0, "money=0", true},         {14, 5, "money=99999", false},
      {7, 0, "money=0", true},
  };
  for (const Banner& c : cases) {
    test::DataCopy data;
    data.setCell("task_data.csv", 0, 0, std::to_string(c.kind));
    data.setCell("task_data.csv", 2, 0, std::to_string(c.amount));
    // Every kind but 10 needs its dialogue file at start; the unknown kind 7 is given one.
    if (c.kind == 7) data.write("talk_data7.csv", data.read("talk_data13.csv"));
    PlaythroughOptions o;
    o.dataDir = data.dir();
    o.boot = false;
    Playthrough& g = start(o);
    g.setPref("first_game", 1);
    const std::string st = c.state;
    const std::string key = st.substr(0, st.find('='));
    const int value = std::stoi(st.substr(st.find('=') + 1));
    g.setPref("total_loan_num", key == "loan" ? value : 1000);
    if (key == "money") g.setPref("total_money", value);
    if (key == "good2") g.setPref("good_buy_num2", value);
    if (key == "catch3") g.setPref("catch_num3", value);
    if (key == "food1") g.setPref("cook_food_num1", value);
    g.boot();
    EXPECT_EQ(g.shown("img_task/btn_ok"), c.shown) << "kind " << c.kind << " amount " << c.amount << " " << c.state;
  }
}

TEST_F(Story, AKindTenTaskSkipsToTheNextWithoutAConversation) {
  Playthrough& g = startWith({{"first_game", 1}, {"task_index", 11}, {"total_loan_num", 0}});
  ASSERT_EQ(kind(), 10);
  g.press("img_task/btn_ok");
  EXPECT_FALSE(g.shown("ui_talk"));
  EXPECT_EQ(g.pref("task_index"), 12);
  EXPECT_EQ(g.text("img_task/txt_task"), app().task_data().cell(1, 12));
}

TEST_F(Story, AKindFourteenConversationThatEmptiesTheSavingsEndsTheGame) {
  Playthrough& g = startWith({{"first_game", 1}, {"task_index", 8}, {"total_money", 5678}});
  ASSERT_EQ(kind(), 14);
  g.press("img_task/btn_ok");
  playConversation();
  EXPECT_EQ(app().state.total_money, 0);
  EXPECT_TRUE(g.shown("ui_end/img_end"));
  EXPECT_EQ(app().state.task_index, 8);
  // The closing row itself is never shown.
  for (int r = 0; r < app().talk_data().rowCount(); ++r) {
    if (app().talk_data().cell(0, r) == "结束") {
      EXPECT_NE(g.text("ui_talk/img_talk1/txt_info"), app().talk_data().cell(1, r));
    }
  }
}

TEST_F(Story, AChoiceShowsThePreviousLineAndJumpsBothWays) {
  test::DataCopy data;
  data.write("talk_data6.csv", test::crlf({"说话人,台词,头像位置,对话框,头像,选项跳转", "-,-,-,-,-,-",
                                           "大朗:,第零行,0,lan_man,role_man1,", "老婆:,第一行,1,lan_wife,role_wife,",
                                           "选项,往前|往后,2,x,x,0|3", "旁白,第三行,2,x,x,"}));
  PlaythroughOptions o;
  o.dataDir = data.dir();
  Playthrough& g = startWith({{"first_game", 1}, {"task_index", 2}, {"total_money", 5000}}, o);
  ASSERT_EQ(kind(), 6);
  g.press("img_task/btn_ok");
  g.frames(1);
  g.press("ui_talk/btn_press");
  g.press("ui_talk/btn_press");
  EXPECT_TRUE(g.shown("ui_talk/select_layer"));
  EXPECT_FALSE(g.shown("ui_talk/btn_press"));
  EXPECT_FALSE(g.shown("ui_talk/img_head0"));
  EXPECT_FALSE(g.shown("ui_talk/img_head1"));
  EXPECT_EQ(g.text("ui_talk/img_talk1/txt_name"), "老婆:");
  EXPECT_EQ(g.text("ui_talk/img_talk1/txt_info"), "第一行");
  EXPECT_EQ(g.text("ui_talk/btn_select0/txt"), "往前");
  EXPECT_EQ(g.text("ui_talk/btn_select1/txt"), "往后");
  g.press("ui_talk/btn_select0");
  EXPECT_EQ(talk().talk_index, 0);
  EXPECT_TRUE(g.shown("ui_talk/img_head0"));
  EXPECT_EQ(g.node("ui_talk/img_head0").sprite(), "role_man1");
  g.press("ui_talk/btn_press");
  g.press("ui_talk/btn_press");
  g.press("ui_talk/btn_select1");
  EXPECT_EQ(talk().talk_index, 3);
  EXPECT_TRUE(g.shown("ui_talk/img_talk0"));
  EXPECT_FALSE(g.shown("ui_talk/img_talk1"));
  g.press("ui_talk/btn_press");
  EXPECT_EQ(app().state.total_money, 5000 - 3000);
  EXPECT_EQ(app().state.task_index, 3);
}

// Every dialogue file is read and checked at start like the tables: a broken one stops the start
// naming it. One broken after the start (edited while the game runs) is named when its
// conversation opens, and the task waits.
TEST_F(Story, ABrokenOrMissingDialogueFileIsNamedAtStartOrWhenItsConversationOpens) {
  struct Case {
    const char* name;
    std::string text;  // empty: the file is removed
    const char* message;
  };
  const Case cases[] = {
      {"missing", "", "talk_data6.csv: cannot be read"},
      {"five columns", test::crlf({"a,b,c,d,e", "-", "大朗:,你好,0,lan_man,x"}),
       "talk_data6.csv, line 1: expected at least 6 columns in the header, found 5"},
      {"side not a number", test::crlf({"a,b,c,d,e,f", "-", "大朗:,你好,左,lan_man,x,"}),
       "talk_data6.csv, line 3, column 3: expected a whole number, found \"左\""},
      {"choice first", test::crlf({"a,b,c,d,e,f", "-", "选项,甲|乙,2,x,x,0|0"}),
       "talk_data6.csv, line 3: a choice cannot be the first line"},
      {"choice beyond the file", test::crlf({"a,b,c,d,e,f", "-", "大朗:,你好,0,lan_man,x,", "选项,甲|乙,2,x,x,0|9"}),
       "talk_data6.csv, line 4: column 6: expected a line number from 0 to 1, found \"9\""},
  };
  for (const Case& c : cases) {
    test::DataCopy data;
    auto breakIt = [&] {
      if (c.text.empty()) {
        data.remove("talk_data6.csv");
      } else {
        data.write("talk_data6.csv", c.text);
      }
    };
    breakIt();
    PlaythroughOptions o;
    o.dataDir = data.dir();
    Playthrough& stopped = startWith({{"first_game", 1}, {"task_index", 2}}, o);
    EXPECT_NE(stopped.app().loadError().find(c.message), std::string::npos)
        << c.name << ": " << stopped.app().loadError();
    EXPECT_TRUE(stopped.shown("ui_load")) << c.name;
    EXPECT_FALSE(stopped.app().loaded()) << c.name;
    expectedErrors = 1;
    TearDown();
    data.write("talk_data6.csv", test::readText(std::string(DALANG_TEST_DATA) + "/talk_data6.csv"));
    Playthrough& g = startWith({{"first_game", 1}, {"task_index", 2}, {"total_money", 5000}}, o);
    ASSERT_TRUE(g.app().loaded()) << c.name << ": " << g.app().loadError();
    breakIt();
    g.press("img_task/btn_ok");
    g.frames(1);
    expectedErrors = 1;
    EXPECT_FALSE(g.shown("ui_talk")) << c.name;
    EXPECT_FALSE(g.shown("ui_load")) << c.name;
    EXPECT_NE(g.text("ui_ts_info/txt_info").find(c.message), std::string::npos)
        << c.name << ": " << g.text("ui_ts_info/txt_info");
    EXPECT_EQ(app().state.task_index, 2) << c.name;
    EXPECT_EQ(app().state.total_money, 5000) << c.name;
    TearDown();
  }
}

}  // namespace
}  // namespace dl
