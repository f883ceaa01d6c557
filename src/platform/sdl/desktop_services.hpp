// The window's own services: the local date, the system browser, the log on stderr, the platform.
#pragma once

#include <string>
#include <vector>

#include "platform/common_services.hpp"
#include "platform/services.hpp"

namespace dl::sdl {

// The user's cache folder for the game ($XDG_CACHE_HOME/dalang or ~/.cache/dalang); empty when
// neither is known. What is kept there can be made again, so it may be deleted at any time.
std::string userCacheFolder();

class LocalCalendar : public Calendar {
 public:
  Date today() const override;
};

// Opens only the addresses it was given (those of the settings file) in the system's browser.
class SystemBrowser : public Browser {
 public:
  SystemBrowser(std::vector<std::string> allowed, Log* log) : allowed_(std::move(allowed)), log_(log) {}
  void open(const std::string& address) override;

 private:
  std::vector<std::string> allowed_;
  Log* log_;
};

class StderrLog : public Log {
 public:
  void write(LogLevel level, const std::string& line) override;
};

using DesktopPlatform = FolderPlatform;

}  // namespace dl::sdl
