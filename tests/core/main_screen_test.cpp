// The main screen says where the player stands: the day of unemployment, the task's progress
// on its banner, the father's days in the final task, and at the stall what is cooked.
#include "harness.hpp"

namespace dl {
namespace {

using test::GameFixture;

const Color kShort{181, 101, 29, 255};
const Color kEnough{46, 139, 87, 255};

struct MainScreen : GameFixture {
  Playthrough& boot(const test::Prefs& prefs) {
    test::Prefs all = {{"first_game", 1}, {"is_music", 0}};
    all.insert(all.end(), prefs.begin(), prefs.end());
    return startWith(all);
  }
  void playNight() {
    game->press("btn_main0");
    game->press("ui_sleep/btn_sleep1");
    for (int i = 0; i < 60 && game->shown("ui_result"); ++i) {
      if (game->refusal("ui_result/btn_result").empty()) {
        game->press("ui_result/btn_result");
      } else {
        game->fixedSteps(101);
      }
    }
    ASSERT_FALSE(game->shown("ui_result"));
  }
  std::string progress() { return game->shown("img_task/txt_progress") ? game->text("img_task/txt_progress") : ""; }
  int amount(int task) { return game->app().task_data().cellInt(2, task); }
};

TEST_F(MainScreen, ShowsTheDayTheWakeUpAnnounced) {
  Playthrough& game = boot({{"total_money", 50000}});
  EXPECT_EQ(game.text("img_day/txt_day"), "失业第1天");
  playNight();
  EXPECT_EQ(game.text("img_day/txt_day"), "失业第2天");
  game.setPref("game_day_num", 11);
  game.restart();
  EXPECT_EQ(game.text("img_day/txt_day"), "失业第12天");
  game.press("btn_main0");
  game.press("ui_sleep/btn_sleep1");
  for (int i = 0; i < 20 && game.text("ui_result/txt_info").find("醒来") == std::string::npos; ++i) {
    if (game.refusal("ui_result/btn_result").empty()) {
      game.press("ui_result/btn_result");
    } else {
      game.fixedSteps(101);
    }
  }
  EXPECT_EQ(game.text("ui_result/txt_info"), "你一觉醒来体力完全恢复，新的一天开始了！今天是你失业的第13天..");
  while (game.shown("ui_result")) game.press("ui_result/btn_result");
  EXPECT_EQ(game.text("img_day/txt_day"), "失业第13天");
}

// The banner counts what the task asks for, in the player's own holdings; green once enough.
TEST_F(MainScreen, TheBannerShowsTheTasksProgress) {
  start();
  const struct {
    int task;
    test::Prefs holdings;
    std::string expected;  // "" : nothing to count
    bool enough;
  } cases[] = {
      {0, {{"catch_num3", 3}}, "已捉 3/" + std::to_string(amount(0)), false},
      {0, {{"catch_num3", amount(0)}}, "已捉 " + std::to_string(amount(0)) + "/" + std::to_string(amount(0)), true},
      {1, {{"cook_food_num1", 12}}, "已做 12/" + std::to_string(amount(1)), 12 >= amount(1)},
      {9, {{"cook_food_num1", 12}}, "已做 12/" + std::to_string(amount(9)), false},
      {2, {{"total_money", 1234}}, "已攒 1234/" + App::getMoneyStr(amount(2)) + "元", false},
      {3, {{"good_buy_num2", 0}}, "已买 0/" + std::to_string(amount(3)), false},
      {4, {}, "", false},
      {5, {{"total_money", 10000}}, "已攒 1万/2万元", false},
      {5, {{"total_money", 20000}}, "已攒 2万/2万元", true},
      {11, {}, "", false},
      {13, {{"total_money", 123456}}, "已攒 12万3456/" + App::getMoneyStr(amount(13)) + "元", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("task " + std::to_string(c.task) + " " + c.expected);
    test::Prefs prefs = {{"task_index", c.task}, {"total_money", 5000}};
    prefs.insert(prefs.end(), c.holdings.begin(), c.holdings.end());
    boot(prefs);
    EXPECT_EQ(progress(), c.expected);
    if (!c.expected.empty()) {
      EXPECT_EQ(game->node("img_task/txt_progress").textColor(), c.enough ? kEnough : kShort);
      EXPECT_EQ(game->shown("img_task/btn_ok"), c.enough);
    }
  }
}

// Cooking at the stall: the panel shows what is cooked, and the banner counts it once the
// panel is closed.
TEST_F(MainScreen, CookingShowsThePortionsCookedAndTheBannerCountsThem) {
  Playthrough& game = boot({{"task_index", 1}, {"good_buy_num1", 10}, {"cook_food_num0", 4}, {"total_money", 5000}});
  const std::string rice = game.app().cook_data().cell(0, 1), pancake = game.app().cook_data().cell(0, 0);
  EXPECT_EQ(progress(), "已做 0/" + std::to_string(amount(1)));
  game.press("btn_main1");
  game.press("ui_live/btn_press1");
  game.press("ui_baitan/ui_content0/#0");  // cook
  EXPECT_EQ(game.text("ui_baitan/txt_cooked"), "已做好：" + pancake + " x4　" + rice + " x0");
  game.press("ui_baitan/ui_content1/#1");
  game.press("ui_ts_info/btn_ts0");
  EXPECT_EQ(game.text("ui_baitan/txt_cooked"), "已做好：" + pancake + " x4　" + rice + " x10");
  game.press("ui_baitan/bn_back");
  game.press("ui_baitan/ui_content0/#1");  // sell: the stock lines already say what is cooked
  EXPECT_FALSE(game.shown("ui_baitan/txt_cooked"));
  EXPECT_EQ(game.text("ui_baitan/txt_food1"), rice + " x10");
  game.press("ui_baitan/bn_close");
  game.press("ui_live/btn_press10");
  EXPECT_EQ(progress(), "已做 10/" + std::to_string(amount(1)));
}

// In the final task the home picture carries the father's days, as the night counts them.
TEST_F(MainScreen, TheFinalTaskShowsTheFathersDaysLeft) {
  Playthrough& game = boot({{"task_index", 12}, {"total_money", 50000}, {"get_1000W_day", 0}});
  EXPECT_FALSE(game.shown("img_father"));
  game.setPref("task_index", 13);
  game.setPref("get_1000W_day", 18);
  game.restart();
  EXPECT_TRUE(game.shown("img_father"));
  EXPECT_EQ(game.text("img_father/txt_father"), "父亲还剩42天");
  playNight();
  EXPECT_EQ(game.text("img_father/txt_father"), "父亲还剩41天");
  EXPECT_EQ(game.pref("get_1000W_day"), 19);
  game.setPref("task_index", 14);
  game.restart();
  EXPECT_FALSE(game.shown("img_father"));
  EXPECT_TRUE(game.shown("img_day"));
}

}  // namespace
}  // namespace dl
