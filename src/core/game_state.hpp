// Every field of the game's state, with the names the rules use.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace dl {

struct GameState {
  // switches set on creation
  std::string ads_game_id;
  std::int32_t FREE_GOLD = 10;
  std::int32_t DEBUG_TEST = 0;
  std::int32_t bmob_onoff = 0;
  std::int32_t bmob_rand = 50;
  std::int32_t bmob_free_bs = 0;

  // not persisted
  std::int32_t game_work_type = 0;
  std::int32_t game_start_move = 0;
  std::int32_t game_is_win = 0;
  std::int32_t game_step_index = 0;
  std::int32_t free_gold_num = 0;

  // persisted single keys
  std::int32_t is_sound = 0;
  std::int32_t is_music = 0;
  std::int32_t text_size = 0;    // 0 the layouts' own sizes, 1 large
  std::int32_t quick_night = 0;  // 1: the night is settled at once and shown as one card
  std::int32_t total_money = 0;
  std::int32_t total_loan_num = 0;
  std::int32_t power_num = 0;
  std::int32_t power_level = 0;
  std::int32_t power_video_num = 0;
  std::int32_t day_time = 0;
  std::int32_t free_gold_count = 0;
  std::int32_t total_video_fans = 0;
  std::int32_t total_video_views = 0;
  std::int32_t total_video_reward = 0;
  std::int32_t get_1000W_day = 0;
  std::int32_t employ_day_baitan = 0;
  std::int32_t game_day_num = 0;

  // persisted arrays, one key per element ("good_buy_num2")
  std::array<std::int32_t, 8> good_buy_num{};
  std::array<std::int32_t, 2> cook_food_num{};
  std::array<std::int32_t, 5> rubbish_num{};
  std::array<std::int32_t, 7> fish_num{};
  std::array<std::int32_t, 7> catch_num{};
  std::array<std::int32_t, 3> dig_num{};
  std::array<std::int32_t, 3> fish_open{};
  std::array<std::int32_t, 3> catch_open{};
  std::array<std::int32_t, 6> job_count{};

  std::int32_t dig_permit = 0;
  std::int32_t car_state = 0;
  std::int32_t truck_state = 0;
  std::int32_t baitan_is_employ = 0;
  std::int32_t rubbish_is_buy = 0;
  std::int32_t car_is_employ = 0;
  std::int32_t truck_is_employ = 0;
  std::int32_t is_petty_loan = 0;
  std::int32_t petty_loan_day = 0;
  std::int32_t first_game = 0;
  std::int32_t task_index = 0;

  // A night under way, so a restart reopens it at the same step: open, the step on screen,
  // the steps still due (one bit a step) and the income the step on screen paid.
  std::int32_t night_open = 0;
  std::int32_t night_step = 0;
  std::int32_t night_due = 0;
  std::int32_t night_value = 0;
  // What the night stored of itself for its card: the steps due as it began (one bit a step)
  // and the money each step took (below 0) or paid, by step.
  std::int32_t night_ran = 0;
  std::array<std::int32_t, 15> night_paid{};

  // A stock position left open, so a restart reopens it as it was: open, its tier, the holds
  // left and the value on screen.
  std::int32_t stock_open = 0;
  std::int32_t stock_tier = 0;
  std::int32_t stock_chances = 0;
  std::int32_t stock_value = 0;
};

// Activity kinds carried by list items.
inline constexpr std::int32_t WORK_GU_PIAO = 0;
inline constexpr std::int32_t WORK_SHOP = 1;
inline constexpr std::int32_t WORK_SELL = 2;
inline constexpr std::int32_t WORK_OFFER = 3;
inline constexpr std::int32_t WORK_VIDEO = 4;
inline constexpr std::int32_t WORK_LIVE = 5;
inline constexpr std::int32_t WORK_BANK = 6;
inline constexpr std::int32_t WORK_CAI_PIAO = 7;
inline constexpr std::int32_t WORK_TIGER = 8;
inline constexpr std::int32_t WORK_RUBBISH = 20;
inline constexpr std::int32_t WORK_BAI_TAN = 21;
inline constexpr std::int32_t WORK_FISH = 22;
inline constexpr std::int32_t WORK_CATCH = 23;
inline constexpr std::int32_t WORK_JOB_WM = 24;
inline constexpr std::int32_t WORK_JOB_BZ = 25;
inline constexpr std::int32_t WORK_CAR = 26;
inline constexpr std::int32_t WORK_TRUCK = 27;
inline constexpr std::int32_t WORK_DIG = 28;

// Saturating arithmetic on money: a wrapped sum would turn riches into a lost game.
std::int32_t satAdd(std::int32_t a, std::int32_t b);
std::int32_t satMul(std::int32_t a, std::int32_t b);

}  // namespace dl
