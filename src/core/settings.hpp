// Build settings read at start-up: advertising id, host class and the store addresses.
#pragma once

#include <array>
#include <string>

namespace dl {

struct Settings {
  std::string ads_game_id;
  std::string host_class;
  std::string review_url;
  std::array<std::string, 3> store_urls;
  bool ads_enabled = true;
};

// Reads the settings text; throws std::runtime_error naming the file and the key at fault.
Settings parseSettings(const std::string& text, const std::string& file);

}  // namespace dl
