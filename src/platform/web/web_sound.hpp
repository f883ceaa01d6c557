// The game's synthesized sounds through WebAudio: made here, played by the browser.
#pragma once

#include <set>
#include <string>

#include "platform/services.hpp"

namespace dl::web {

// A source is made the first time an effect is played; the music is made on quiet frames
// (it is long) and starts once made if it was asked for meanwhile. The browser lets sound out
// only after the player's first touch: the page resumes it then.
class WebSound : public Sound {
 public:
  void play(const std::string& source) override;
  void stop(const std::string& source) override;
  bool isPlaying(const std::string& source) const override;
  // Makes one source not made yet; false when all are.
  bool makeOne();

 private:
  bool make(const std::string& source);

  std::set<std::string> made_;
  std::set<std::string> unknown_;
  std::set<std::string> music_;  // asked to play, made or not
};

}  // namespace dl::web
