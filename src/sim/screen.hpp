// What a bot sees: the buttons a player could press on the screen now, with their labels.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/Playthrough.hpp"

namespace dl::sim {

// One button that passes the press rule, as a path Playthrough::press takes.
struct Choice {
  std::string path;       // "ui_fish/ui_content0/#1" for a list item, the full name path otherwise
  std::string label;      // the button's text, or its "txt"/"txt0" child's
  std::string detail;     // a list item's "txt1" (its cost or requirement)
  std::string_view role;  // what its layout says it does ("confirm", "cancel", "video", ...), "" for none
  int kind = -1;          // a list item's activity kind and index, as its label names them
  int index = -1;
  Node* node = nullptr;
  // Names the path text: choices of this thread's looks with the same stamp have the same path. A
  // place in the list keeps its stamp while its path reads the same and gets a new one otherwise.
  std::uint64_t pathStamp = 0;
  std::uint64_t textStamp = 0;  // the same for the label and detail together
};

// Choices in a row: a look's own (until the next look on the thread) or a copy's.
using Choices = std::span<const Choice>;

// Every button the press rule lets through, in drawing order (topmost last). The list belongs to
// this thread's look and holds until the next look on the thread: copy it to keep it longer.
Choices pressable(Playthrough& game);

// Presses a choice as a player would. A choice of this thread's last look, pressed while the tree
// still stands as it did then, is let through on that look's answer; any other goes by its path
// through the press rule (Playthrough::press).
void press(Playthrough& game, const Choice& choice, bool held = false);

// Drops the look kept between calls, so the next one walks the screen afresh into new strings.
void forgetLook();

// The first choice whose path ends with suffix, or null.
const Choice* findEnding(const Choices& choices, std::string_view suffix);

}  // namespace dl::sim
