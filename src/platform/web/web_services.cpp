// The browser's own small services, through the page's script.
#include "platform/web/web_services.hpp"

#include <emscripten.h>

#include <algorithm>

#include "platform/portable_save.hpp"
#include "platform/web/idb_prefs.hpp"

namespace dl::web {

namespace {

// Packs month and day into one number, as the call returns a single int. getMonth() counts from 0,
// so 5 March gives (2 + 1) * 100 + 5 = 305.
EM_JS(int, js_today, (), {
  const d = new Date();
  return (d.getMonth() + 1) * 100 + d.getDate();
});
// With "noopener" the opened page gets no handle back to the game's window.
EM_JS(void, js_open, (const char* address), { window.open(UTF8ToString(address), "_blank", "noopener"); });
EM_JS(void, js_deliver_save, (const char* file, const char* name, const char* code),
      { DalangWeb.deliverSave(UTF8ToString(file), UTF8ToString(name), UTF8ToString(code)); });
EM_JS(void, js_pick_save, (), { DalangWeb.pickSave(); });
EM_JS(void, js_replace_save, (const char* batch), { DalangWeb.replaceSave(UTF8ToString(batch)); });
EM_JS(void, js_log, (int error, const char* line, int debug),
      { DalangWeb.log(error != 0, UTF8ToString(line), debug != 0); });

#ifdef NDEBUG
constexpr int kDebugBuild = 0;  // info lines stay out of a player's console
#else
constexpr int kDebugBuild = 1;
#endif

}  // namespace

Date WebCalendar::today() const {
  // Undoes the packing of js_today(): 305 splits into 3 and 5.
  const int v = js_today();
  return {v / 100, v % 100};
}

// The whole address must equal an allowed entry character for character; a different ending or
// letter case is refused and logged.
void WebBrowser::open(const std::string& address) {
  if (address.empty() || std::find(allowed_.begin(), allowed_.end(), address) == allowed_.end()) {
    if (log_) log_->error("browser: refused an address that is not in the settings: " + address);
    return;
  }
  js_open(address.c_str());
}

// Hands the page the file and the same save as a code. The empty result comes back at once,
// whatever the page does next.
std::string WebTransfer::deliver(const std::string& file, const std::string& name) {
  js_deliver_save(file.c_str(), name.c_str(), saveCode(file).c_str());
  return "";
}

std::string WebTransfer::pick() {
  js_pick_save();
  return "";
}

// The keys as the page's store keeps them: the game's own, and the record as a first generation.
void WebTransfer::replace(const std::string& file) {
  const PortableSave game = readSaveFile(file);
  std::vector<std::pair<std::string, std::int32_t>> keys(game.values.begin(), game.values.end());
  // This number must match the "1" in the history keys below. A row for day 3 with savings 500
  // becomes "~history.1.3.s" = 500.
  keys.emplace_back("~history.gen", 1);
  for (const HistoryRow& r : game.history) {
    keys.emplace_back("~history.1." + std::to_string(r.day) + ".s", r.savings);
    keys.emplace_back("~history.1." + std::to_string(r.day) + ".m", r.mortgage);
  }
  js_replace_save(batchText(keys).c_str());
}

// The build's debug flag goes along with each line, so the page decides whether to show it.
void ConsoleLog::write(LogLevel level, const std::string& line) {
  js_log(level == LogLevel::Error ? 1 : 0, line.c_str(), kDebugBuild);
}

}  // namespace dl::web
