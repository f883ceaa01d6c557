// Every persisted field of the game state, declared once: its key, where it lives, its default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/game_state.hpp"
#include "platform/prefs.hpp"

namespace dl {

class App;

struct SavedField {
  const char* key;                     // "total_money"; an array's elements add 0, 1, ...
  std::size_t count;                   // 1 for a single field
  std::int32_t* (*field)(GameState&);  // the first element
  std::int32_t (*fallback)(App&);      // the value of a new game and of a missing key
  bool newGame = true;                 // false: a new game keeps it (the sound switches)
};

// In load order: a default may read a field loaded before it.
const std::vector<SavedField>& savedFields();

// The key of a saved field of s, or of an element of a saved array ("good_buy_num2"), found in
// the declarations; null for anything else (a field that is not saved, a value outside s).
const std::string* savedKeyOf(const GameState& s, const std::int32_t& field);

// Every saved key (an array's elements one by one) with the values the game can reach for it,
// given the number of power levels (rows of power_data): what the load keeps a value within,
// and all that an imported save may hold.
SaveShape saveShape(std::int32_t powerLevels);

}  // namespace dl
