// Colour markup parser: nested colour tags, anything malformed is shown as written.
#include "platform/rich_text.hpp"

namespace dl {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Skipping empty text and merging equal neighbours means two adjacent red tags around "a" and "b"
// give one run, "ab".
void appendRun(std::vector<TextRun>& runs, const std::string& text, std::optional<Color> color) {
  if (text.empty()) return;
  if (!runs.empty() && runs.back().color == color) {
    runs.back().text += text;
  } else {
    runs.push_back({text, color});
  }
}

}  // namespace

std::optional<Color> parseHexColor(const std::string& hex) {
  // The length is tested first, so hex[0] exists and the loop below finds whole digit pairs.
  if ((hex.size() != 7 && hex.size() != 9) || hex[0] != '#') return std::nullopt;
  // Alpha starts at 255 and keeps that value when only six digits are given.
  int v[4] = {0, 0, 0, 255};
  // For "#0096E5", i = 2 reads '9' and '6', so v[1] becomes 9 * 16 + 6 = 150.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    int hi = hexDigit(hex[i + 1]);
    int lo = hexDigit(hex[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    v[i / 2] = hi * 16 + lo;
  }
  return Color{static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[1]), static_cast<std::uint8_t>(v[2]),
               static_cast<std::uint8_t>(v[3])};
}

std::vector<TextRun> parseRichText(const std::string& text) {
  static const std::string open = "<color=";
  static const std::string close = "</color>";
  std::vector<TextRun> runs;
  std::vector<Color> stack;
  std::string plain;
  auto current = [&]() -> std::optional<Color> {
    if (stack.empty()) return std::nullopt;
    return stack.back();
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, open.size(), open) == 0) {
      std::size_t end = text.find('>', i);
      std::optional<Color> c;
      // With no '>' c stays empty, so an unfinished tag fails just as a bad colour does.
      if (end != std::string::npos) c = parseHexColor(text.substr(i + open.size(), end - i - open.size()));
      if (!c) return {{text, std::nullopt}};
      // The text gathered so far belongs to the enclosing colour, so it must be stored before the
      // push changes current().
      appendRun(runs, plain, current());
      plain.clear();
      stack.push_back(*c);
      i = end + 1;
    } else if (text.compare(i, close.size(), close) == 0) {
      if (stack.empty()) return {{text, std::nullopt}};
      // Stored before the pop, while current() is still the colour being closed.
      appendRun(runs, plain, current());
      plain.clear();
      stack.pop_back();
      i += close.size();
    } else {
      plain += text[i++];
    }
  }
  // A tag left open discards the runs already built.
  if (!stack.empty()) return {{text, std::nullopt}};
  appendRun(runs, plain, current());
  return runs;
}

}  // namespace dl
