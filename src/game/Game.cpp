// The play engine: boot, restart, presses by path, time, and what a test reads back.
#include "game/Game.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/data_table.hpp"
#include "panels.hpp"

#ifndef DALANG_SOURCE_DATA
#define DALANG_SOURCE_DATA ""
#endif
#ifndef DALANG_INSTALL_DATA
#define DALANG_INSTALL_DATA ""
#endif

namespace fs = std::filesystem;

namespace dl {

// Tries the folders in order and takes the first that holds scene/main.json: the DALANG_DATA
// variable, then two places found from the program, then the installed and the source data. For a
// program at /opt/x/bin/game the two are /opt/x/bin/data and /opt/x/share/dalang/data.
std::string findDataDir(const std::string& programPath) {
  std::vector<fs::path> candidates;
  if (const char* env = std::getenv("DALANG_DATA"); env && *env) candidates.emplace_back(env);
  if (!programPath.empty()) {
    std::error_code ec;
    fs::path exe = fs::weakly_canonical(fs::path(programPath), ec);
    candidates.push_back(exe.parent_path() / "data");
    candidates.push_back(exe.parent_path().parent_path() / "share" / "dalang" / "data");
  }
  candidates.emplace_back(DALANG_INSTALL_DATA);
  candidates.emplace_back(DALANG_SOURCE_DATA);
  for (const fs::path& c : candidates) {
    std::error_code ec;
    // With the error code, exists() reports a path it can't examine as missing instead of
    // throwing, and the search goes on.
    if (!c.empty() && fs::exists(c / "scene" / "main.json", ec)) return fs::absolute(c).string();
  }
  // Nothing matched, so this path goes back unchecked; missing data shows up only when a file in
  // it is read.
  return DALANG_SOURCE_DATA;
}

Settings readSettings(const std::string& dataDir) {
  const std::string file = dataDir + "/settings.json";
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("settings " + file + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  return parseSettings(ss.str(), file);
}

std::unique_ptr<Node> loadScene(Layouts& layouts) {
  return layouts.load("main.json");
}

Game::Game(GameOptions options) : random(options.seed), options_(options) {
  sound.forward = options.soundOut;
  calendar.date = options.date;
  dataDir_ = options.dataDir.empty() ? findDataDir() : options.dataDir;
  saveDir_ = options.saveDir;
  // A temporary folder is made only when the options name neither a save folder nor a store of
  // their own. Only that folder is marked as owned, so the destructor never deletes one the caller
  // passed in.
  if (saveDir_.empty() && !options.openStore) {
    std::string tmpl = (fs::temp_directory_path() / "dalang-save-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in place, so it needs the string's own
    // writable buffer.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary save folder");
    saveDir_ = tmpl;
    ownsSaveDir_ = true;
  }
  platform = std::make_unique<HeadlessPlatform>(dataDir_);
  if (options.boot) boot();
}

Game::~Game() {
  // The store has to be closed before its folder is removed.
  shutdown();
  if (ownsSaveDir_) {
    std::error_code ec;
    fs::remove_all(saveDir_, ec);
  }
}

// Gathers raw pointers: an object from the options wins over the engine's own. The calendar is the
// exception, since a date set by a script brings back the engine's calendar. prefs must be open
// before the call, as its pointer is taken here.
Services Game::services() {
  Services s;
  s.sound = &sound;
  s.files = &files;
  s.random = &random;
  s.calendar = options_.calendar && !dateFromScript ? options_.calendar : &calendar;
  s.tween = &tween;
  s.animator = &animator;
  s.ads = options_.ads ? options_.ads : &ads;
  s.host = &host;
  s.browser = options_.browser ? options_.browser : &browser;
  s.log = options_.log ? options_.log : &log;
  s.platform = options_.platform ? options_.platform : platform.get();
  s.prefs = prefs.get();
  return s;
}

void Game::boot() {
  // Closing the previous run first lets restart() be no more than another boot.
  shutdown();
  prefs = openSave();
  prefs->setSteps(true);
  layouts_ = std::make_unique<Layouts>(dataDir_ + "/scene");
  animator.loadFile(dataDir_ + "/scene/animations.json");
  auto scene = loadScene(*layouts_);
  app_ = std::make_unique<App>(services(), std::move(scene), *layouts_, readSettings(dataDir_),
                               options_.panels ? *options_.panels : gamePanels());
  app_->start();
  endStep();
  if (!options_.runLoading) return;
  // Runs frames until the data is loaded or an error is reported, at most 64. Reaching the limit
  // throws nothing, so the caller may get a game that is still loading.
  for (int i = 0; i < 64 && !app_->loaded() && app_->loadError().empty(); ++i) frames(1);
}

// A write that fails leaves the last committed state on disk; the game goes on in memory
// and tries again after the next step.
void Game::endStep() {
  if (!prefs) return;
  try {
    // Has to be asked before the commit; the app hears of a stored save only when something was
    // waiting.
    const bool had = prefs->waiting();
    prefs->commit();
    if (had && app_) app_->saveStored();
    if (prefs->backupDue()) prefs->backup();
  } catch (const PrefError& e) {
    if (app_) {
      app_->reportSaveFailure(e);
    } else {
      // Without an app there is nobody to report to, so the error goes on to the caller.
      throw;
    }
  }
}

std::unique_ptr<PrefStore> Game::openSave() {
  if (options_.openStore) return options_.openStore();
  const std::string file = saveFileIn(saveDir_);
  return options_.openSave ? options_.openSave(file) : std::make_unique<SqlitePrefStore>(file);
}

void Game::shutdown() {
  if (prefs && prefs->waiting()) {
    try {
      prefs->commit();  // quitting stores what the last step left
    } catch (const PrefError& e) {
      // Logged and not rethrown, because shutdown() also runs from the destructor.
      log.error(e.what());
    }
  }
  files.cancelAll();
  tween = StepTween();
  animator.clear();
  // The app goes before the layouts and the store, since it was built with a reference to the
  // first and a raw pointer to the second.
  app_.reset();
  layouts_.reset();
  prefs.reset();
  sound.reset();
}

void Game::restart() {
  boot();
}

App& Game::app() {
  if (!app_) throw ScenarioError("the game is not running");
  return *app_;
}

namespace {

// List items below a node in creation order; an item's own children are not searched.
void collectListItems(Node& node, std::vector<Node*>& out) {
  for (auto& c : node.children()) {
    if (c->component()) {
      out.push_back(c.get());
    } else {
      collectListItems(*c, out);
    }
  }
}

}  // namespace

// Walks the path part by part. The first part must name a direct child of the root; a later "#2"
// takes the third list item below the node reached so far, counted from 0, and any other part is
// searched at any depth. A failure gives null and, if why is set, the reason.
Node* resolvePath(Node& root, const std::string& path, std::string* why) {
  std::vector<std::string> parts = splitOn(path, "/");
  Node* at = nullptr;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    Node* next = nullptr;
    if (i == 0) {
      for (auto& c : root.children()) {
        if (c->name() == p) {
          next = c.get();
          break;
        }
      }
    } else if (!p.empty() && p[0] == '#') {
      auto n = parseInt(p.substr(1));
      std::vector<Node*> items;
      collectListItems(*at, items);
      if (n && *n >= 0 && *n < static_cast<int>(items.size())) next = items[static_cast<std::size_t>(*n)];
    } else {
      next = at->findDeep(p);
    }
    if (!next) {
      // at still holds the last node found, or null when the first part failed.
      if (why) *why = "no \"" + p + "\"" + (at ? " below " + at->path() : std::string(" on the screen"));
      return nullptr;
    }
    at = next;
  }
  return at;
}

Node* Game::tryNode(const std::string& path) {
  return resolvePath(app().root(), path);
}

Node& Game::node(const std::string& path) {
  std::string why;
  Node* n = resolvePath(app().root(), path, &why);
  if (!n) throw ScenarioError("cannot find " + path + ": " + why);
  return *n;
}

void Game::press(const std::string& path) {
  Node& n = node(path);
  std::string refusal = pressRefusal(app().root(), n);
  if (!refusal.empty()) throw ScenarioError("cannot press " + path + ": " + refusal);
  n.click();
  // Collected only after click() has returned, as the handler may have dropped the pressed node
  // itself; n must not be used from here on.
  app().root().collectGarbage();
  endStep();
}

std::string Game::refusal(const std::string& path) {
  return pressRefusal(app().root(), node(path));
}

// Plays a whole drag: the touch goes to the nearest node at or above the hit one that handles
// pointers, and one fixed step passes per move.
void Game::drag(Vec2 from, Vec2 to, int steps) {
  if (steps < 1) throw ScenarioError("a drag takes at least one step");
  Node* touch = hitTest(app().root(), from);
  while (touch && !touch->componentAs<PointerHandler>()) touch = touch->parent();
  if (!touch) {
    throw ScenarioError("nothing to drag at " + std::to_string(static_cast<int>(from.x)) + " " +
                        std::to_string(static_cast<int>(from.y)));
  }
  PointerHandler& h = *touch->componentAs<PointerHandler>();
  h.onPointerDown(from);
  bool inside = true;
  for (int i = 1; i <= steps && inside; ++i) {
    // From x 100 to 200 in 4 steps, the moves arrive at 125, 150, 175 and 200; the start is
    // reported only by the press.
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const Vec2 at{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
    // Leaving the node, or its being hidden, ends the drag early with an exit instead of a
    // release.
    inside = contains(*touch, at) && touch->activeInHierarchy();
    if (inside) h.onPointerMove(at);
    fixedSteps(1);
  }
  if (inside) {
    h.onPointerUp();
  } else {
    h.onPointerExit();
  }
  endStep();
}

std::string Game::text(const std::string& path) {
  return node(path).text();
}

bool Game::shown(const std::string& path) {
  return node(path).activeInHierarchy();
}

namespace {

// Two digits per channel, without the alpha: 46, 139, 87 gives #2E8B57. Values must lie within 0
// to 255 to stay inside the digit table.
std::string hex(Color c) {
  static const char* d = "0123456789ABCDEF";
  std::string s = "#";
  for (int v : {c.r, c.g, c.b}) {
    s += d[v / 16];
    s += d[v % 16];
  }
  return s;
}

}  // namespace

std::string dumpTree(const Node& node, int depth) {
  // An inactive node hides its whole subtree, so the dump lists only what is active from the given
  // node down.
  if (!node.active()) return "";
  std::string line(static_cast<std::size_t>(depth) * 2, ' ');
  line += node.name().empty() ? "(root)" : node.name();
  if (node.hasText()) line += " \"" + node.text() + "\" " + hex(node.textColor());
  if (!node.sprite().empty()) line += " [" + node.sprite() + "]";
  if (node.isButton() && !node.interactable()) line += " (disabled)";
  std::string out = line + "\n";
  for (auto& c : node.children()) out += dumpTree(*c, depth + 1);
  return out;
}

std::string Game::dump(const std::string& path) {
  return dumpTree(path.empty() ? app().root() : node(path));
}

void Game::frames(int n) {
  for (int i = 0; i < n; ++i) {
    // Files are pumped before the app's frame, so whatever they deliver is there for that same
    // frame.
    files.pump();
    if (app_) app_->frame();
    endStep();
  }
}

void Game::fixedSteps(int n) {
  for (int i = 0; i < n; ++i) {
    // Each step stands for 0.02 seconds, so 50 steps make one second of game time.
    if (app_) app_->fixedStep(0.02f);
    endStep();
  }
}

void Game::setPref(const std::string& key, std::int32_t value) {
  // Lets a value be stored before the game boots; boot() later closes this store and opens one
  // again.
  if (!prefs) prefs = openSave();
  prefs->set(key, value);
  prefs->commit();
}

std::int32_t Game::pref(const std::string& key, std::int32_t fallback) {
  if (!prefs) prefs = openSave();
  return prefs->get(key, fallback);
}

bool Game::hasPref(const std::string& key) {
  // Unlike pref(), this opens no store: with none open, the answer is false.
  auto all = prefs ? prefs->all() : std::map<std::string, std::int32_t>();
  return all.count(key) > 0;
}

}  // namespace dl
