// The saved game: every key comes back after a restart, and a new game resets what it must.
#include <map>

#include "harness.hpp"

namespace dl {
namespace {

using test::GameFixture;

// Every persisted key and the field it fills.
std::map<std::string, std::int32_t*> keyedFields(GameState& s) {
  std::map<std::string, std::int32_t*> m = {{"get_1000W_day", &s.get_1000W_day},
                                            {"first_game", &s.first_game},
                                            {"task_index", &s.task_index},
                                            {"is_petty_loan", &s.is_petty_loan},
                                            {"petty_loan_day", &s.petty_loan_day},
                                            {"dig_permit", &s.dig_permit},
                                            {"total_video_fans", &s.total_video_fans},
                                            {"total_video_views", &s.total_video_views},
                                            {"total_video_reward", &s.total_video_reward},
                                            {"truck_state", &s.truck_state},
                                            {"car_state", &s.car_state},
                                            {"employ_day_baitan", &s.employ_day_baitan},
                                            {"game_day_num", &s.game_day_num},
                                            {"baitan_is_employ", &s.baitan_is_employ},
                                            {"rubbish_is_buy", &s.rubbish_is_buy},
                                            {"car_is_employ", &s.car_is_employ},
                                            {"truck_is_employ", &s.truck_is_employ},
                                            {"power_level", &s.power_level},
                                            {"power_video_num", &s.power_video_num},
                                            {"power_num", &s.power_num},
                                            {"is_sound", &s.is_sound},
                                            {"is_music", &s.is_music},
                                            {"total_money", &s.total_money},
                                            {"total_loan_num", &s.total_loan_num},
                                            {"free_gold_count", &s.free_gold_count},
                                            {"day_time", &s.day_time}};
  auto add = [&m](const std::string& name, std::int32_t* a, int n) {
    for (int i = 0; i < n; ++i) m[name + std::to_string(i)] = a + i;
  };
  add("good_buy_num", s.good_buy_num.data(), 8);
  add("cook_food_num", s.cook_food_num.data(), 2);
  add("rubbish_num", s.rubbish_num.data(), 5);
  add("fish_num", s.fish_num.data(), 7);
  add("catch_num", s.catch_num.data(), 7);
  add("dig_num", s.dig_num.data(), 3);
  add("fish_open", s.fish_open.data(), 3);
  add("catch_open", s.catch_open.data(), 3);
  add("job_count", s.job_count.data(), 6);
  return m;
}

struct Persistence : GameFixture {};

TEST_F(Persistence, EveryKeyComesBackAfterARestartExactly) {
  GameOptions o;
  o.boot = false;
  Game& game = start(o);
  GameState probe;
  auto keys = keyedFields(probe);
  ASSERT_EQ(keys.size(), 25u + 1u + 44u);
  std::map<std::string, std::int32_t> written;
  std::int32_t v = 3;
  for (auto& [key, field] : keys) {
    written[key] = key == "task_index" ? 14 : key == "power_level" ? 1 : key == "first_game" ? 1 : v;
    v = v * 7 % 100003 + 1;
    game.setPref(key, written[key]);
  }
  game.calendar.date = {written["day_time"] / 30, written["day_time"] % 30};
  game.boot();
  auto loaded = keyedFields(game.app().state);
  for (auto& [key, field] : loaded) EXPECT_EQ(*field, written[key]) << key;
  EXPECT_FALSE(game.shown("img_task"));  // task 14: all tasks done
  game.restart();
  EXPECT_EQ(game.app().state.task_index, 14);
  EXPECT_FALSE(game.shown("img_task"));
  // Nothing outside the known keys was ever written.
  for (auto& [key, value] : game.prefs->all()) EXPECT_TRUE(keys.count(key)) << key;
}

TEST_F(Persistence, AStoredPowerAboveTheMaximumStaysUntilTheNextChange) {
  GameOptions o;
  o.boot = false;
  Game& game = start(o);
  game.setPref("first_game", 1);
  game.setPref("power_num", 5000);
  game.boot();
  EXPECT_EQ(game.app().state.power_num, 5000);
  game.app().usePower(0);
  EXPECT_EQ(game.app().state.power_num, game.app().maxPower());
  EXPECT_EQ(game.pref("power_num"), game.app().maxPower());
}

TEST_F(Persistence, ANewGameResetsEverythingButTheSwitchesAndTheDay) {
  GameOptions o;
  o.boot = false;
  Game& game = start(o);
  GameState probe;
  for (auto& [key, field] : keyedFields(probe)) game.setPref(key, 7);
  game.setPref("is_sound", 0);
  game.setPref("is_music", 0);
  game.setPref("power_level", 1);
  game.calendar.date = {3, 4};
  game.boot();
  const std::int32_t day = game.pref("day_time");
  game.app().initGame();
  GameState& s = game.app().state;
  for (auto& [key, field] : keyedFields(s)) {
    std::int32_t expected = 0;
    if (key == "is_sound" || key == "is_music") expected = 0;  // kept as the player set them
    if (key == "day_time") expected = day;
    if (key == "total_money") expected = 10000;
    if (key == "total_loan_num") expected = game.app().all_data().cellInt(1, 26);
    if (key == "power_num") expected = game.app().power_data().cellInt(1, 0);
    EXPECT_EQ(*field, expected) << key;
    EXPECT_EQ(game.pref(key, -99), expected) << "saved " << key;
  }
  EXPECT_TRUE(game.shown("ui_cg"));
  EXPECT_EQ(game.node("ui_cg/img_talk0/txt_info").text().substr(0, 12), "你叫大朗");
  EXPECT_EQ(game.text("txt_money"), "存款: 1万元");
  EXPECT_FALSE(game.sound.isPlaying("as_opening"));  // music is off
}

TEST_F(Persistence, ANewGameStopsTheGameMusicAndPlaysTheOpening) {
  GameOptions o;
  o.boot = false;
  Game& game = start(o);
  game.setPref("first_game", 1);
  game.boot();
  ASSERT_TRUE(game.sound.isPlaying("as_game"));
  game.app().initGame();
  EXPECT_FALSE(game.sound.isPlaying("as_game"));
  EXPECT_TRUE(game.sound.isPlaying("as_opening"));
}

}  // namespace
}  // namespace dl
