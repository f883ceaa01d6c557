// Reading the saved game at start and the new-game reset, in the rules' fixed orders.
#include "core/App.hpp"

namespace dl {

namespace {

template <std::size_t N>
void loadArray(PrefStore& p, const std::string& name, std::array<std::int32_t, N>& a) {
  for (std::size_t i = 0; i < N; ++i) a[i] = p.get(name + std::to_string(i), 0);
}

template <std::size_t N>
void resetArray(std::vector<std::pair<std::string, std::int32_t>>& out, const std::string& name,
                std::array<std::int32_t, N>& a) {
  for (std::size_t i = 0; i < N; ++i) {
    a[i] = 0;
    out.emplace_back(name + std::to_string(i), 0);
  }
}

}  // namespace

void App::save(const std::string& key, std::int32_t value) {
  try {
    services_.prefs->set(key, value);
  } catch (const PrefError& e) {
    // The value stays in play; the player keeps the game and the log says what failed.
    services_.log->error(e.what());
  }
}

void App::loadState() {
  PrefStore& p = *services_.prefs;
  GameState& s = state;
  struct Single {
    const char* key;
    std::int32_t* field;
  };
  const Single singles[] = {{"get_1000W_day", &s.get_1000W_day},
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
                            {"truck_is_employ", &s.truck_is_employ}};
  for (const Single& one : singles) *one.field = p.get(one.key, 0);
  loadArray(p, "good_buy_num", s.good_buy_num);
  loadArray(p, "cook_food_num", s.cook_food_num);
  loadArray(p, "rubbish_num", s.rubbish_num);
  loadArray(p, "fish_num", s.fish_num);
  loadArray(p, "catch_num", s.catch_num);
  loadArray(p, "dig_num", s.dig_num);
  loadArray(p, "job_count", s.job_count);
  loadArray(p, "fish_open", s.fish_open);
  loadArray(p, "catch_open", s.catch_open);
  s.power_level = p.get("power_level", 0);
  s.power_video_num = p.get("power_video_num", 0);
  s.power_num = p.get("power_num", power_data().cellInt(1, s.power_level));
  s.is_sound = p.get("is_sound", 1);
  s.is_music = p.get("is_music", 1);
  s.total_money = p.get("total_money", 10000);
  s.total_loan_num = p.get("total_loan_num", all_data().cellInt(1, 26));
  s.free_gold_count = p.get("free_gold_count", 0);
}

// One transaction, so a crash leaves either the old game or the new one.
void App::newGameReset() {
  GameState& s = state;
  std::vector<std::pair<std::string, std::int32_t>> w;
  auto set = [&w](const char* key, std::int32_t& field, std::int32_t value) {
    field = value;
    w.emplace_back(key, value);
  };
  set("get_1000W_day", s.get_1000W_day, 0);
  set("task_index", s.task_index, 0);
  set("first_game", s.first_game, 0);
  set("total_video_fans", s.total_video_fans, 0);
  set("total_video_views", s.total_video_views, 0);
  set("total_video_reward", s.total_video_reward, 0);
  set("dig_permit", s.dig_permit, 0);
  set("is_petty_loan", s.is_petty_loan, 0);
  set("petty_loan_day", s.petty_loan_day, 0);
  set("car_state", s.car_state, 0);
  set("truck_state", s.truck_state, 0);
  set("power_level", s.power_level, 0);
  set("power_num", s.power_num, power_data().cellInt(1, 0));
  set("power_video_num", s.power_video_num, 0);
  set("total_money", s.total_money, 10000);
  set("total_loan_num", s.total_loan_num, all_data().cellInt(1, 26));
  set("free_gold_count", s.free_gold_count, 0);
  set("game_day_num", s.game_day_num, 0);
  set("employ_day_baitan", s.employ_day_baitan, 0);
  set("baitan_is_employ", s.baitan_is_employ, 0);
  set("rubbish_is_buy", s.rubbish_is_buy, 0);
  set("car_is_employ", s.car_is_employ, 0);
  set("truck_is_employ", s.truck_is_employ, 0);
  resetArray(w, "fish_open", s.fish_open);
  resetArray(w, "catch_open", s.catch_open);
  resetArray(w, "good_buy_num", s.good_buy_num);
  resetArray(w, "cook_food_num", s.cook_food_num);
  resetArray(w, "rubbish_num", s.rubbish_num);
  resetArray(w, "fish_num", s.fish_num);
  resetArray(w, "catch_num", s.catch_num);
  resetArray(w, "dig_num", s.dig_num);
  resetArray(w, "job_count", s.job_count);
  try {
    services_.prefs->setMany(w);
  } catch (const PrefError& e) {
    services_.log->error(e.what());
  }
}

}  // namespace dl
