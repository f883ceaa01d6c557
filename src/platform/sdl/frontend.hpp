// The desktop program's window: opens it, plays a script in it if asked, then hands it to the player.
#pragma once

#include <string>

namespace dl {

struct WindowOptions {
  std::string dataDir;
  std::string saveDir;
  std::string script;  // scenario commands played in the window before the player takes over
  std::string font;    // a font file with Chinese characters; empty: ask fontconfig
  std::string window = "450x800";
  bool fullscreen = false;
  std::string screenshot;  // PNG of the canvas after the script (without one: the first frame)
  unsigned seed = 0;
};

// Returns the program's exit status: 1 when a script line failed or the game could not start.
int runWindow(const WindowOptions& options);

}  // namespace dl
