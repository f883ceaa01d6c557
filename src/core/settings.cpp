// The settings file: a small JSON object of build settings.
#include "core/settings.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace dl {

namespace {

// Turns the settings text into a Settings value and stops at the first fault with an error naming
// the file. The strings and the three store addresses are required; only ads_enabled may be
// absent.
std::string text(const nlohmann::json& j, const char* key, const std::string& file) {
  // contains is asked first because at throws the library's own exception for a missing key,
  // outside the try block in parseSettings.
  if (!j.contains(key) || !j.at(key).is_string()) {
    throw std::runtime_error("settings " + file + ": \"" + key + "\" must be a text");
  }
  return j.at(key).get<std::string>();
}

}  // namespace

Settings parseSettings(const std::string& content, const std::string& file) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(content);
  } catch (const nlohmann::json::exception& e) {
    // Syntax, and numbers beyond a double ("1e400"), which the parser refuses as well.
    throw std::runtime_error("settings " + file + ": not valid JSON: " + e.what());
  }
  Settings s;
  s.ads_game_id = text(j, "ads_game_id", file);
  s.host_class = text(j, "host_class", file);
  s.review_url = text(j, "review_url", file);
  // Exactly three entries are required, so the loop below fills store_urls completely.
  if (!j.contains("store_urls") || !j.at("store_urls").is_array() || j.at("store_urls").size() != 3) {
    throw std::runtime_error("settings " + file + ": \"store_urls\" must list three addresses");
  }
  for (std::size_t i = 0; i < 3; ++i) {
    if (!j.at("store_urls")[i].is_string()) {
      throw std::runtime_error("settings " + file + ": \"store_urls\" must list three addresses");
    }
    s.store_urls[i] = j.at("store_urls")[i].get<std::string>();
  }
  // A missing key leaves the default of true; a quoted "false" is a text and is refused.
  if (j.contains("ads_enabled")) {
    if (!j.at("ads_enabled").is_boolean())
      throw std::runtime_error("settings " + file + ": \"ads_enabled\" must be true or false");
    s.ads_enabled = j.at("ads_enabled").get<bool>();
  }
  return s;
}

}  // namespace dl
