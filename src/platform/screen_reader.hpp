// The shown screen as words, for assistive technology: headings, texts, buttons and lists in
// reading order, and what changed since the last look (a result, a line of the night, money).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/scene.hpp"

namespace dl {

struct ScreenEntry {
  enum class Kind { Heading, Text, Button, ListStart, ListEnd };
  Kind kind = Kind::Text;
  std::string label;           // the words, without colour markup
  const Node* node = nullptr;  // null for a list's start and end
  bool enabled = true;         // a button the press rule lets through; false: greyed or busy
};

// What a player sees now: every text and button nothing covers, in reading order (top to
// bottom, then left to right); a button's texts are its label; list items between a start and
// an end.
std::vector<ScreenEntry> describeScreen(Node& root);

// A text without its colour markup.
std::string plainText(const std::string& markup);
// The words a button says: its texts, or for a picture-only button what it does.
std::string buttonLabel(const Node& button);

// What to announce: the texts that appeared or changed since the last look, in reading order.
// The first look announces nothing but remembers the screen.
class Announcer {
 public:
  std::string update(Node& root);

 private:
  std::map<const Node*, std::string> seen_;
  bool first_ = true;
};

}  // namespace dl
