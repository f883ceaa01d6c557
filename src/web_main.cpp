// The game in the browser: the real rules on the page's services, driven by its animation
// frames, with a small hook on the page that tests read the screen through.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "game/Playthrough.hpp"
#include "platform/press_rule.hpp"
#include "platform/screen_reader.hpp"
#include "platform/standin_ads.hpp"
#include "platform/web/canvas_renderer.hpp"
#include "platform/web/idb_prefs.hpp"
#include "platform/web/web_loop.hpp"
#include "platform/web/web_services.hpp"
#include "platform/web/web_sound.hpp"

namespace {

constexpr const char* kData = "/data";

// The game cannot go on: the page tells the player in Chinese, the detail goes to the console.
EM_JS(void, js_fatal, (const char* detail), { DalangWeb.broke(UTF8ToString(detail)); });
// The game is made: the page gives it its size and its pointer.
EM_JS(void, js_started, (), { DalangWeb.started(); });

// Everything the page's game lives on, made once in main.
struct WebGame {
  dl::web::ConsoleLog log;
  dl::web::WebCalendar calendar;
  dl::web::WebPlatform platform{kData};
  dl::web::WebSound sound;
  dl::web::WebTransfer transfer;
  std::unique_ptr<dl::web::WebBrowser> browser;
  std::unique_ptr<dl::Layouts> adLayouts;
  std::unique_ptr<dl::StandInAds> ads;
  std::unique_ptr<dl::Playthrough> game;
  std::unique_ptr<dl::web::CanvasRenderer> renderer;
  std::unique_ptr<dl::web::WebLoop> loop;
  dl::Announcer announcer;
};

WebGame* page = nullptr;

std::unique_ptr<dl::Playthrough> makeGame(WebGame& w) {
  dl::PlaythroughOptions o;
  o.dataDir = kData;
  o.seed = static_cast<unsigned>(emscripten_random() * 4294967295.0);
  o.runLoading = false;  // the loop runs the loading frames itself
  o.openStore = [] { return std::make_unique<dl::web::IdbPrefStore>(); };
  o.soundOut = &w.sound;
  o.calendar = &w.calendar;
  o.browser = w.browser.get();
  o.log = &w.log;
  o.platform = &w.platform;
  o.ads = w.ads.get();
  o.transfer = &w.transfer;
  return std::make_unique<dl::Playthrough>(o);
}

void start(WebGame& w) {
  dl::Settings settings = dl::readSettings(kData);
  std::vector<std::string> addresses{settings.review_url};
  addresses.insert(addresses.end(), settings.store_urls.begin(), settings.store_urls.end());
  w.browser = std::make_unique<dl::web::WebBrowser>(addresses, &w.log);
  w.adLayouts = std::make_unique<dl::Layouts>(std::string(kData) + "/scene");
  w.ads = std::make_unique<dl::StandInAds>(*w.adLayouts, settings.ads_enabled);
  w.game = makeGame(w);
  w.renderer = std::make_unique<dl::web::CanvasRenderer>(&w.log);
  w.loop = std::make_unique<dl::web::WebLoop>(*w.game, *w.renderer, w.platform, w.log);
  w.loop->setOverlay(&w.ads->overlay());
  // The long music is made on quiet frames after the first one, not before it.
  w.loop->onIdle([&w] { return w.loop->gameFrameDrawn() && w.sound.makeOne(); });
}

std::string answer;  // the last reply to the page, kept until its next question

const char* reply(const nlohmann::json& j) {
  answer = j.dump();
  return answer.c_str();
}

// Every shown button with its visible box and press point in device pixels, and whether a
// player could press it now.
void listButtons(dl::Node& root, dl::Node& n, nlohmann::json& out) {
  if (!n.active()) return;
  if (n.isButton()) {
    const dl::web::CanvasBox& box = page->loop->box();
    const dl::Vec2 o = n.canvasOrigin(), s = n.effectiveSize();
    const dl::Vec2 a = dl::web::toPage(box, {o.x, o.y + s.y}), b = dl::web::toPage(box, {o.x + s.x, o.y});
    const dl::Vec2 at = dl::web::toPage(box, dl::pressPoint(n));
    out.push_back({{"path", n.path()},
                   {"x", a.x},
                   {"y", a.y},
                   {"w", b.x - a.x},
                   {"h", b.y - a.y},
                   {"px", at.x},
                   {"py", at.y},
                   {"pressable", dl::canPress(root, n)}});
  }
  for (const auto& c : n.children()) listButtons(root, *c, out);
}

// The shown screen for the page's mirror: each entry's kind, words, and for a button its path,
// whether it can be pressed and whether the keyboard's focus is on it.
nlohmann::json screenEntries(dl::Node& root, const dl::Node* focus) {
  static const char* kinds[] = {"heading", "text", "button", "list", "end"};
  nlohmann::json out = nlohmann::json::array();
  for (const dl::ScreenEntry& e : dl::describeScreen(root)) {
    nlohmann::json j{{"kind", kinds[static_cast<int>(e.kind)]}, {"label", e.label}};
    if (e.kind == dl::ScreenEntry::Kind::Button) {
      j["path"] = e.node->path();
      j["enabled"] = e.enabled;
      j["focused"] = e.node == focus;
    }
    out.push_back(std::move(j));
  }
  return out;
}

}  // namespace

extern "C" {

// One turn of the page's loop; returns the milliseconds until the next one is wanted (0: the
// next animation frame), or -1 once the game has stopped.
EMSCRIPTEN_KEEPALIVE double dalang_tick(double nowMs) {
  if (!page || !page->loop) return -1;
  const double wait = page->loop->tick(nowMs / 1000.0);
  if (!page->game->loadError().empty()) {
    js_fatal(page->game->loadError().c_str());
    return -1;
  }
  return wait * 1000.0;
}

// A key: code is the game's key (0 Tab, 1 Shift+Tab, 2-5 up, down, left, right, 6 Enter,
// 7 Space, 8 Esc, 9 a digit), down 1 or up 0.
EMSCRIPTEN_KEEPALIVE void dalang_key(int code, int down, int repeat, int digit) {
  if (!page || !page->loop || code < 0 || code > static_cast<int>(dl::Key::Digit)) return;
  page->loop->key(static_cast<dl::Key>(code), down != 0, repeat != 0, digit);
}

// The mirror's button pressed (a screen reader's activation) or focused: by the button's path,
// through the press rule. Replies with why it was refused, empty when it was not.
EMSCRIPTEN_KEEPALIVE const char* dalang_press(const char* path) {
  if (!page || !page->game || !page->game->booted()) return reply({{"refusal", "the game is not running"}});
  std::string why;
  dl::Node* n = dl::resolvePath(page->loop->inputRoot(), path, &why);
  if (!n) return reply({{"refusal", why}});
  return reply({{"refusal", page->loop->pressButton(*n)}});
}

EMSCRIPTEN_KEEPALIVE int dalang_focus(const char* path) {
  if (!page || !page->game || !page->game->booted()) return 0;
  dl::Node* n = dl::resolvePath(page->loop->inputRoot(), path, nullptr);
  return n && page->loop->focusButton(*n) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void dalang_resize(int w, int h, float dpr) {
  if (page && page->loop) page->loop->resize(w, h, dpr);
}

EMSCRIPTEN_KEEPALIVE void dalang_pointer(int phase, float x, float y) {
  if (page && page->loop) page->loop->pointer(static_cast<dl::web::PointerPhase>(phase), x, y);
}

EMSCRIPTEN_KEEPALIVE void dalang_wheel(float x, float y, float notches) {
  if (page && page->loop) page->loop->wheel(x, y, notches);
}

EMSCRIPTEN_KEEPALIVE void dalang_redraw() {
  if (page && page->loop) page->loop->redraw();
}

// A file or code the player picked to import: checked, then asked about in the game.
EMSCRIPTEN_KEEPALIVE void dalang_import(const char* text) {
  if (!page || !page->game || !page->game->booted()) return;
  page->game->app().offerImport(text);
  page->game->endStep();
}

// The page is going away (closed, reloaded, hidden): what waits is stored now.
EMSCRIPTEN_KEEPALIVE void dalang_flush() {
  if (page && page->game) page->game->endStep();
}

// What a test or the page's mirror reads: "text PATH", "button PATH", "buttons", "press X,Y"
// (the button a finger there takes, page device pixels), "screen", "announce", "ring",
// "pref KEY", "state".
EMSCRIPTEN_KEEPALIVE const char* dalang_query(const char* what, const char* arg) {
  const std::string q = what, a = arg;
  if (!page || !page->game || !page->game->booted()) return reply({{"error", "the game is not running"}});
  dl::Playthrough& g = *page->game;
  try {
    if (q == "text") {
      std::string why;
      dl::Node* n = dl::resolvePath(g.root(), a, &why);
      if (!n) return reply({{"error", why}});
      return reply({{"text", n->text()}, {"shown", n->activeInHierarchy()}});
    }
    if (q == "button") {
      std::string why;
      dl::Node* n = dl::resolvePath(g.root(), a, &why);
      if (!n) return reply({{"error", why}});
      dl::Node& root = page->ads->overlay().active() ? page->ads->overlay() : g.root();
      const dl::Vec2 at = dl::web::toPage(page->loop->box(), dl::pressPoint(*n));
      return reply({{"path", n->path()}, {"px", at.x}, {"py", at.y}, {"refusal", dl::pressRefusal(root, *n)}});
    }
    if (q == "buttons") {
      nlohmann::json out = nlohmann::json::array();
      dl::Node& root = page->ads->overlay().active() ? page->ads->overlay() : g.root();
      listButtons(root, root, out);
      return reply(out);
    }
    if (q == "press") {
      float x = 0, y = 0;
      if (std::sscanf(a.c_str(), "%f,%f", &x, &y) != 2) return reply({{"error", "press wants X,Y"}});
      dl::Node* b = page->loop->buttonAt(x, y);
      if (!b) return reply({{"path", ""}});
      const dl::web::CanvasBox& box = page->loop->box();
      const dl::Vec2 o = b->canvasOrigin(), s = b->effectiveSize();
      const dl::Vec2 p0 = dl::web::toPage(box, {o.x, o.y + s.y}), p1 = dl::web::toPage(box, {o.x + s.x, o.y});
      return reply({{"path", b->path()}, {"x", p0.x}, {"y", p0.y}, {"w", p1.x - p0.x}, {"h", p1.y - p0.y}});
    }
    if (q == "screen") {
      dl::Node& root = page->loop->inputRoot();
      return reply(screenEntries(root, page->loop->keyboard().focused(root)));
    }
    if (q == "announce") return reply({{"text", page->announcer.update(page->loop->inputRoot())}});
    if (q == "ring") {
      const dl::Node* r = page->loop->ring();
      return reply({{"path", r ? r->path() : ""}, {"label", r ? dl::buttonLabel(*r) : ""}});
    }
    if (q == "pref") return reply({{"value", g.pref(a, -1)}, {"saved", g.hasPref(a)}});
    if (q == "state") {
      return reply({{"loaded", g.loaded()},
                    {"framesDrawn", page->loop->framesDrawn()},
                    {"gameFrame", page->loop->gameFrameDrawn()},
                    {"animating", g.animating()},
                    {"pressed", page->loop->pressed() ? page->loop->pressed()->path() : ""},
                    {"sounds", g.sound.played}});
    }
  } catch (const std::exception& e) {
    return reply({{"error", e.what()}});
  }
  return reply({{"error", "unknown question " + q}});
}

}  // extern "C"

int main() {
  page = new WebGame;  // lives as long as the page
  try {
    start(*page);
  } catch (const std::exception& e) {
    js_fatal(e.what());
    return 1;
  }
  js_started();
  return 0;
}
