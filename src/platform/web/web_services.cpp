// The browser's own small services, through the page's script.
#include "platform/web/web_services.hpp"

#include <emscripten.h>

#include <algorithm>

namespace dl::web {

namespace {

EM_JS(int, js_today, (), {
  const d = new Date();
  return (d.getMonth() + 1) * 100 + d.getDate();
});
EM_JS(void, js_open, (const char* address), { window.open(UTF8ToString(address), "_blank", "noopener"); });
EM_JS(void, js_log, (int error, const char* line, int debug),
      { DalangWeb.log(error != 0, UTF8ToString(line), debug != 0); });

#ifdef NDEBUG
constexpr int kDebugBuild = 0;  // info lines stay out of a player's console
#else
constexpr int kDebugBuild = 1;
#endif

}  // namespace

Date WebCalendar::today() const {
  const int v = js_today();
  return {v / 100, v % 100};
}

void WebBrowser::open(const std::string& address) {
  if (address.empty() || std::find(allowed_.begin(), allowed_.end(), address) == allowed_.end()) {
    if (log_) log_->error("browser: refused an address that is not in the settings: " + address);
    return;
  }
  js_open(address.c_str());
}

void ConsoleLog::write(LogLevel level, const std::string& line) {
  js_log(level == LogLevel::Error ? 1 : 0, line.c_str(), kDebugBuild);
}

}  // namespace dl::web
