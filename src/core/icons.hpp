// One picture per kind of thing the panels show (fish, insects, goods, mined things), named by
// the data row the thing stands on in its table; a missing file is drawn as the kind's shared one.
#pragma once

#include <set>
#include <string>

#include "platform/services.hpp"

namespace dl {

// The pictures of one kind of thing: "<prefix><data row>" each, and the one they fall back to.
struct IconFamily {
  const char* prefix;  // "fish_"
  const char* shared;  // "icon_fish"
};

inline constexpr IconFamily kFishIcons{"fish_", "icon_fish"};
inline constexpr IconFamily kBugIcons{"bug_", "icon_bug"};
inline constexpr IconFamily kGoodIcons{"good_", "icon_good"};
inline constexpr IconFamily kDigIcons{"dig_", "icon_dig"};

// The picture the naming rule gives a thing, whether or not its file is there.
std::string iconName(const IconFamily& family, int dataRow);

// Picks a thing's picture; each missing file is logged once, and the shared picture drawn.
class IconPicker {
 public:
  std::string pick(const IconFamily& family, int dataRow, const Platform& platform, Log& log);

 private:
  std::set<std::string> reported_;
};

}  // namespace dl
