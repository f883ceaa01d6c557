// The desktop program's window: opens it, plays a script in it if asked, then hands it to the player.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/driven_game.hpp"
#include "platform/input_listener.hpp"
#include "platform/services.hpp"

namespace dl {

struct WindowOptions {
  std::string dataDir;
  std::string saveDir;
  std::string script;  // scenario commands played in the window before the player takes over
  std::string font;    // a font file with Chinese characters; empty: ask fontconfig
  std::string window = "450x800";
  bool fullscreen = false;
  std::string screenshot;  // PNG of the window after the script (without one: the first frame)
  unsigned seed = 0;
  std::string record;                  // a file the game being played is recorded to, as a scenario
  std::vector<std::string> addresses;  // the only addresses the browser may open
  bool adsEnabled = true;
  int quitAfterMs = -1;  // closes the window this long after the first game frame; negative: never
};

// The window's own services, for the game it starts.
struct WindowServices {
  Sound* sound;
  Calendar* calendar;
  Browser* browser;
  Log* log;
  Platform* platform;
  Ads* ads;
};

// How the window starts a game and plays one script line in it; main wires the real ones.
struct GameHooks {
  // Throws naming what stopped the start.
  std::function<std::unique_ptr<DrivenGame>(const WindowServices&)> make;
  // Throws naming the line's fault.
  std::function<void(DrivenGame&, const std::string& line)> runLine;
  // Who hears the player's presses, touches and scrolls in this game (a recorder); null or
  // unset: nobody.
  std::function<InputListener*(DrivenGame&)> listener;
};

// Returns the program's exit status: 1 when a script line failed or the game could not start.
int runWindow(const WindowOptions& options, const GameHooks& hooks);

}  // namespace dl
