// The naming rule of the things' pictures and the fallback for a missing one.
#include "core/icons.hpp"

namespace dl {

std::string iconName(const IconFamily& family, int dataRow) {
  return family.prefix + std::to_string(dataRow);
}

std::string IconPicker::pick(const IconFamily& family, int dataRow, const Platform& platform, Log& log) {
  std::string name = iconName(family, dataRow);
  if (platform.hasSprite(name)) return name;
  if (reported_.insert(name).second) {
    log.error("data error: sprites/" + name + ".svg is missing; " + family.shared + " is drawn in its place");
  }
  return family.shared;
}

}  // namespace dl
