// Fuzz target: any bytes as a layout (its includes from the shipped scene folder), as the
// animations file and as the settings file; each refuses with its own error or reads it.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/settings.hpp"
#include "platform/layout.hpp"
#include "platform/sprite_animator.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  dl::Layouts layouts(DALANG_FUZZ_DATA "/scene");
  try {
    dl::Node top("");
    top.addChild(layouts.parse("fuzz.json", text));
    dl::Bindings none("UI_None");
    none.add("btnTop", [](int) {});
    dl::bindButtons(top, none);
    (void)top.cloneTree();
  } catch (const dl::LayoutError&) {
  }
  try {
    dl::SpriteAnimator animator;
    animator.load(text, "fuzz.json");
  } catch (const dl::LayoutError&) {
  }
  try {
    (void)dl::parseSettings(text, "settings.json");
  } catch (const std::runtime_error&) {
  }
  return 0;
}
