// The browser's own small services: the local date, opening an address, the console log.
#pragma once

#include <string>
#include <vector>

#include "platform/common_services.hpp"
#include "platform/services.hpp"

namespace dl::web {

class WebCalendar : public Calendar {
 public:
  Date today() const override;
};

// Opens only the addresses of the settings, in a new tab.
class WebBrowser : public Browser {
 public:
  WebBrowser(std::vector<std::string> allowed, Log* log) : allowed_(std::move(allowed)), log_(log) {}
  void open(const std::string& address) override;

 private:
  std::vector<std::string> allowed_;
  Log* log_;
};

// Moving a game on the page: an export is downloaded (or shared) and shown as a code; an import
// comes from a picked file or a pasted code through dalang_import; a replace writes the new save
// into IndexedDB after a backup of the old one, and the page loads again over it.
class WebTransfer : public SaveTransfer {
 public:
  std::string deliver(const std::string& file, const std::string& name) override;
  std::string pick() override;
  void replace(const std::string& file) override;
};

// Lines go to the browser's console; errors also to the page's error list, which a test reads.
class ConsoleLog : public Log {
 public:
  void write(LogLevel level, const std::string& line) override;
};

// The page ships the data folder in its own file system, so it is a folder platform too.
using WebPlatform = FolderPlatform;

}  // namespace dl::web
