// The table of persisted fields that load, new-game reset and the tests all read.
#include "core/saved_fields.hpp"

#include <algorithm>
#include <functional>
#include <tuple>
#include <unordered_map>

#include "core/App.hpp"

namespace dl {

namespace {

// Declares which GameState fields are saved, under which key and with what fallback, and derives
// from that one table both the key of a given field and the range its value may take. The
// templates turn member pointers into plain functions, so a table row can reach its field in
// whichever GameState it is handed. App::set finds its key through savedKeyOf, while loading
// clamps values by saveShape. A field left out of the table is neither loaded nor stored.
template <auto M>
std::int32_t* single(GameState& s) {
  return &(s.*M);
}

// Gives the array's first element; callers step on from it by index, up to the row's count.
template <auto M>
std::int32_t* first(GameState& s) {
  return (s.*M).data();
}

// The value is a template argument because fallback is a bare function pointer and cannot carry
// data of its own.
template <std::int32_t V>
std::int32_t constant(App&) {
  return V;
}

// Depends on power_level already being set in the state, which the order of the table ensures.
std::int32_t startPower(App& a) {
  return a.power_data().cellInt(PowerColumn::max_power, a.state.power_level);
}

std::int32_t startMortgage(App& a) {
  return a.general(gen::start_mortgage);
}

// Without further arguments a field falls back to 0 and is reset by a new game. Passing false for
// newGame keeps it through the reset, as for the sound and text settings.
template <auto M>
SavedField one(const char* key, std::int32_t (*fallback)(App&) = constant<0>, bool newGame = true) {
  return {key, 1, single<M>, fallback, newGame};
}

template <auto M>
SavedField many(const char* key) {
  using Array = std::remove_reference_t<decltype(std::declval<GameState&>().*M)>;
  // The count is taken from the array's type, so resizing the array in GameState changes the
  // number of saved keys with it.
  return {key, std::tuple_size_v<Array>, first<M>, constant<0>, true};
}

}  // namespace

// The key strings are the names under which values are stored, so changing one makes existing
// saves fall back to the default for that field.
const std::vector<SavedField>& savedFields() {
  using S = GameState;
  // Loading and the reset both walk this list in order, so power_level must stay ahead of
  // power_num: startPower reads the level to find the limit a new game begins with.
  static const std::vector<SavedField> fields = {
      one<&S::get_1000W_day>("get_1000W_day"),
      one<&S::first_game>("first_game"),
      one<&S::task_index>("task_index"),
      one<&S::is_petty_loan>("is_petty_loan"),
      one<&S::petty_loan_day>("petty_loan_day"),
      one<&S::dig_permit>("dig_permit"),
      one<&S::total_video_fans>("total_video_fans"),
      one<&S::total_video_views>("total_video_views"),
      one<&S::total_video_reward>("total_video_reward"),
      one<&S::truck_state>("truck_state"),
      one<&S::car_state>("car_state"),
      one<&S::employ_day_baitan>("employ_day_baitan"),
      one<&S::game_day_num>("game_day_num"),
      one<&S::baitan_is_employ>("baitan_is_employ"),
      one<&S::rubbish_is_buy>("rubbish_is_buy"),
      one<&S::car_is_employ>("car_is_employ"),
      one<&S::truck_is_employ>("truck_is_employ"),
      many<&S::good_buy_num>("good_buy_num"),
      many<&S::cook_food_num>("cook_food_num"),
      many<&S::rubbish_num>("rubbish_num"),
      many<&S::fish_num>("fish_num"),
      many<&S::catch_num>("catch_num"),
      many<&S::dig_num>("dig_num"),
      many<&S::job_count>("job_count"),
      many<&S::fish_open>("fish_open"),
      many<&S::catch_open>("catch_open"),
      one<&S::power_level>("power_level"),
      one<&S::power_video_num>("power_video_num"),
      one<&S::power_num>("power_num", startPower),
      one<&S::is_sound>("is_sound", constant<1>, false),
      one<&S::is_music>("is_music", constant<1>, false),
      one<&S::text_size>("text_size", constant<0>, false),
      one<&S::quick_night>("quick_night", constant<0>, false),
      one<&S::total_money>("total_money", constant<10000>),
      one<&S::total_loan_num>("total_loan_num", startMortgage),
      one<&S::free_gold_count>("free_gold_count"),
      one<&S::day_time>("day_time", constant<0>, false),
      one<&S::night_open>("night_open"),
      one<&S::night_step>("night_step"),
      one<&S::night_due>("night_due"),
      one<&S::night_value>("night_value"),
      one<&S::night_ran>("night_ran"),
      many<&S::night_paid>("night_paid"),
      one<&S::stock_open>("stock_open"),
      one<&S::stock_tier>("stock_tier"),
      one<&S::stock_chances>("stock_chances"),
      one<&S::stock_value>("stock_value"),
  };
  return fields;
}

namespace {

// Where a field lies within the state, the same for every GameState.
std::ptrdiff_t placeIn(const GameState& s, const std::int32_t& field) {
  // The distance in bytes from the start of the state, which lets a key map built on one GameState
  // serve another.
  return reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(&s);
}

// Every declared key by the place of its field, an array's elements one by one.
const std::unordered_map<std::ptrdiff_t, std::string>& keysByPlace() {
  static const std::unordered_map<std::ptrdiff_t, std::string> keys = [] {
    std::unordered_map<std::ptrdiff_t, std::string> m;
    // Only the addresses inside this temporary state are used, not its values, so it may go once
    // the map is built.
    GameState probe;
    for (const SavedField& f : savedFields()) {
      const std::int32_t* at = f.field(probe);
      for (std::size_t i = 0; i < f.count; ++i) {
        // Array elements get their index appended, as in "fish_num0" and "fish_num1"; a single
        // field keeps its bare key.
        m.emplace(placeIn(probe, at[i]), f.count == 1 ? std::string(f.key) : f.key + std::to_string(i));
      }
    }
    return m;
  }();
  return keys;
}

}  // namespace

// Returns null for a variable outside s and for a member the table does not list; App::set then
// logs an error and stores nothing. A found key lives in the static map, so the pointer stays
// valid.
const std::string* savedKeyOf(const GameState& s, const std::int32_t& field) {
  // std::less orders unrelated pointers reliably, which the built-in < does not promise, and field
  // may lie anywhere.
  const std::less<const void*> before;
  if (before(&field, &s) || !before(&field, &s + 1)) return nullptr;
  const auto& keys = keysByPlace();
  const auto found = keys.find(placeIn(s, field));
  return found == keys.end() ? nullptr : &found->second;
}

// Gives every saved key its allowed range. With 5 power levels, power_level may be 0 to 4; with
// none the upper end is held at 0, so it never falls below the lower one, which std::clamp
// requires.
SaveShape saveShape(std::int32_t powerLevels) {
  struct Reach {
    const char* key;
    std::int32_t least, most;
  };
  // Money, the mortgage and power never go below 0 (dealMoney, dealLoan, usePower).
  const Reach reach[] = {
      {"power_level", 0, std::max(0, powerLevels - 1)},
      {"task_index", 0, 14},
      {"first_game", 0, 1},
      {"night_step", -1, 19},
      {"text_size", 0, 1},
      {"quick_night", 0, 1},
      {"stock_open", 0, 1},
      {"stock_tier", 0, 2},
      {"stock_chances", 0, 2},
      {"total_money", 0, INT32_MAX},
      {"total_loan_num", 0, INT32_MAX},
      {"power_num", 0, INT32_MAX},
  };
  SaveShape shape;
  for (const SavedField& f : savedFields()) {
    for (std::size_t i = 0; i < f.count; ++i) {
      // Must build the same text as keyOf in the loading code, which looks each key up here and
      // throws if it is missing.
      SavedKey k{f.count == 1 ? std::string(f.key) : f.key + std::to_string(i)};
      for (const Reach& r : reach) {
        // A key without a row above, array elements included, keeps the range SavedKey starts
        // with.
        if (k.key == r.key) {
          k.least = r.least;
          k.most = r.most;
        }
      }
      shape.push_back(std::move(k));
    }
  }
  return shape;
}

}  // namespace dl
