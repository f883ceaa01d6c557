// The window's own services: the local date, the system browser, the log on stderr, the platform.
#include "platform/sdl/desktop_services.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iostream>

namespace dl::sdl {

// An unset, empty or relative XDG_CACHE_HOME falls through to HOME; on an empty result, play()
// does without the disk cache.
std::string userCacheFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/dalang";  // the standard wants it absolute
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.cache/dalang";
  return "";
}

Date LocalCalendar::today() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // Fills our own struct, not the static one localtime() shares between threads: the game is made
  // on another thread.
  localtime_r(&now, &local);
  // tm_mon counts from 0, so March (2) becomes 3; tm_mday already starts at 1.
  return {local.tm_mon + 1, local.tm_mday};
}

void SystemBrowser::open(const std::string& address) {
  // The whole string must match exactly; an empty address is refused even when the list holds one.
  if (std::find(allowed_.begin(), allowed_.end(), address) == allowed_.end() || address.empty()) {
    if (log_) log_->error("browser: refused an address that is not in the settings: " + address);
    return;
  }
  if (SDL_OpenURL(address.c_str()) != 0 && log_) log_->error("browser: cannot open " + address + ": " + SDL_GetError());
}

void StderrLog::write(LogLevel level, const std::string& line) {
  std::cerr << (level == LogLevel::Error ? "dalang: error: " : "dalang: ") << line << "\n";
}

}  // namespace dl::sdl
