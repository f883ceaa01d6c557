// What the bot reads on the screen beyond the press rule's answer:
//   powerCost, askedSum   the power a list item costs, the sum a question asks for
//   collectText           every shown text of a branch
//   factsOf               what a button's path tells (its endings, a dialog's, the stall's hiring)
//   dialogText            the texts of the dialog card a button stands on
#include <cctype>

#include "sim/bot_parts.hpp"

namespace dl::sim::bot {

// The power a list item names as its cost, "（体力-8）", or -1 when it names none.
int powerCost(const std::string& detail) {
  auto at = detail.find("体力-");
  if (at == std::string::npos) return -1;
  return std::atoi(detail.c_str() + at + std::string("体力-").size());
}

// The sum a question asks for: the first number followed by 元 or 万, as the game writes money
// ("1万6000元" is 16000).
std::int64_t askedSum(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) continue;
    std::size_t j = i;
    std::int64_t v = 0;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) v = v * 10 + (text[j++] - '0');
    if (text.compare(j, 3, "万") == 0) {
      std::int64_t rest = 0;
      for (j += 3; j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]));)
        rest = rest * 10 + (text[j++] - '0');
      return v * 10000 + rest;
    }
    if (text.compare(j, 3, "元") == 0) return v;
    i = j;
  }
  return 0;
}

void collectText(const Node& n, std::string& out) {
  if (!n.active()) return;
  if (n.hasText()) out += n.text() + "\n";
  for (const auto& c : n.children()) collectText(*c, out);
}

PathFacts factsOf(std::string_view path) {
  PathFacts f;
  for (int k = 0; k < kEndings; ++k) {
    if (path.ends_with(kEndingText[k])) f.ends |= 1u << k;
  }
  auto has = [&](std::string_view part) { return path.find(part) != std::string_view::npos; };
  f.dialog = has("/ui_info") || has("ui_ts_work") || has("ui_repay/");
  f.sleep = has("btn_sleep1");
  f.hire = has("ui_baitan/ui_info2");
  return f;
}

std::string dialogText(const Choice& c) {
  const Node* n = c.node;
  while (n->parent() && n->parent()->parent() && n->name() != "img_frame") n = n->parent();
  std::string out;
  collectText(*n, out);
  return out;
}

}  // namespace dl::sim::bot
