// Colour markup ("<color=#0096E5>gain</color>") into runs of text with a colour each.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/scene.hpp"

namespace dl {

struct TextRun {
  std::string text;
  std::optional<Color> color;  // none: the widget's own colour
  bool operator==(const TextRun&) const = default;
};

// Text that is not well-formed markup comes back as one run holding it unchanged.
std::vector<TextRun> parseRichText(const std::string& text);

// Parses "#RRGGBB" or "#RRGGBBAA".
std::optional<Color> parseHexColor(const std::string& hex);

}  // namespace dl
