// The controller's own screens and popups, which no panel class owns, each reached by its id;
// their widget names, and the names of the few parts inside them, come with the registration.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace dl {

enum class Screen : std::size_t {
  settings,     // the settings, opened from the main screen
  sleep,        // the sleep question
  loading,      // the loading screen, and a data file's error
  message,      // the one-button message popup (makeTS)
  message2,     // the second one (makeTS_ex)
  moneyPrompt,  // not enough money, with the free money for a video
  powerPrompt,  // not enough power
  powerOffer,   // the power limit raised by videos
  repay,        // the early repayment of the mortgage
  payoff,       // the mortgage paid off
  ending,       // the won and lost endings
  fx,           // the layer the feedback clips play on, above every panel
  count
};

struct ScreenNames {
  // Each screen's widget under the scene root, by the screen's id.
  std::array<std::string, static_cast<std::size_t>(Screen::count)> widgets;
  std::string repayQuestion;  // the repayment dialog's question page
  std::string repayMessage;   // and its message page
  std::string switchOn;       // a settings switch's picture when on
  std::string switchOff;      // and when off
  std::string listLayer;      // an activity list's layer, unless its panel names another
  std::string listContent;    // the list's content area below that layer
  std::string iconStrip;      // the pictures of a list row, left to right

  const std::string& operator[](Screen s) const { return widgets[static_cast<std::size_t>(s)]; }
};

}  // namespace dl
