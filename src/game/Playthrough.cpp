// One game being played: boot, restart, presses by path, time, and what a test reads back.
#include "game/Playthrough.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/data_table.hpp"
#include "core/saved_fields.hpp"
#include "panels.hpp"
#include "platform/input_listener.hpp"
#ifndef DALANG_NO_SQLITE
#include "platform/save_move.hpp"
#endif

#ifndef DALANG_SOURCE_DATA
#define DALANG_SOURCE_DATA ""
#endif
#ifndef DALANG_INSTALL_DATA
#define DALANG_INSTALL_DATA ""
#endif

namespace fs = std::filesystem;

namespace dl {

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
    if (!c.empty() && fs::exists(c / "scene" / "main.json", ec)) return fs::absolute(c).string();
  }
  return DALANG_SOURCE_DATA;
}

Settings readSettings(const std::string& dataDir) {
  const std::string file = dataDir + "/settings.json";
  auto text = readDataFile(file);
  if (!text) throw std::runtime_error("settings " + file + ": cannot be read");
  return parseSettings(*text, file);
}

std::unique_ptr<Node> loadScene(Layouts& layouts) {
  return layouts.load("main.json");
}

Playthrough::Playthrough(PlaythroughOptions options) : random(options.seed), options_(options) {
  sound.forward = options.soundOut;
  calendar.date = options.date;
  dataDir_ = options.dataDir.empty() ? findDataDir() : options.dataDir;
  saveDir_ = options.saveDir;
  if (saveDir_.empty() && !options.openStore) {
    std::string tmpl = (fs::temp_directory_path() / "dalang-save-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary save folder");
    saveDir_ = tmpl;
    ownsSaveDir_ = true;
  }
  platform = std::make_unique<HeadlessPlatform>(dataDir_);
  if (!options.recordTo.empty() || options.flightRecorder) startRecorder();
  if (options.boot) boot();
}

// The save as it is before the first start is where a recording begins.
void Playthrough::startRecorder() {
  RecorderOptions r;
  r.file = options_.recordTo;
  if (options_.flightRecorder) r.flightFile = (fs::path(saveDir_) / "last-run.txt").string();
  recorder_ = std::make_unique<Recorder>(*this, r);
  reportingRandom_.recorder = recorder_.get();
  reportingAds_.recorder = recorder_.get();
  reportingLog_.recorder = recorder_.get();
  keyboard_.setListener(recorder_.get());  // a key's press is recorded as the press it made
  std::map<std::string, std::int32_t> save = savedState();
  prefs.reset();
  recorder_->start(save, services().calendar->today());
}

Playthrough::~Playthrough() {
  if (recorder_) {
    try {
      endStep();
      recorder_->finish(savedState());
    } catch (const std::exception& e) {
      log.error(std::string("the recording could not be finished: ") + e.what());
    }
  }
  shutdown();
  if (ownsSaveDir_) {
    std::error_code ec;
    fs::remove_all(saveDir_, ec);
  }
}

Services Playthrough::services() {
  Services s;
  s.sound = &sound;
  s.files = &files;
  reportingRandom_.inner = &random;
  s.random = &reportingRandom_;
  s.calendar = options_.calendar && !dateFromScript ? options_.calendar : &calendar;
  s.tween = &tween;
  s.animator = &animator;
  s.feedback = &feedback;
  reportingAds_.inner = options_.ads ? options_.ads : &ads;
  s.ads = &reportingAds_;
  s.host = &host;
  s.browser = options_.browser ? options_.browser : &browser;
  reportingLog_.inner = options_.log ? options_.log : &log;
  s.log = &reportingLog_;
  s.platform = options_.platform ? options_.platform : platform.get();
  s.prefs = prefs.get();
  s.transfer = options_.transfer ? options_.transfer : &transfer;
  return s;
}

void Playthrough::boot() {
  shutdown();
  keyboard_.forget();  // the old game's buttons are gone
  if (recorder_) {
    recorder_->begin("restart");
    bootOpen_ = true;
  }
  prefs = openSave();
  prefs->setSteps(true);
  layouts_ = std::make_unique<Layouts>(dataDir_ + "/scene");
  animator.loadFile(dataDir_ + "/scene/animations.json");
  feedback.loadFile(dataDir_ + "/scene/feedback.json");
  auto scene = loadScene(*layouts_);
  ++scenesMade_;
  app_ = std::make_unique<App>(services(), std::move(scene), *layouts_, readSettings(dataDir_),
                               options_.panels ? *options_.panels : gamePanels(), gameScreens());
  app_->start();
  endStep();
  if (options_.runLoading) {
    for (int i = 0; i < 64 && !app_->loaded() && app_->loadError().empty(); ++i) frames(1);
  }
  endBoot();
}

// A restart's draws include those of the loading frames, which a replay runs inside it.
void Playthrough::endBoot() {
  if (!bootOpen_ || !app_ || (!app_->loaded() && app_->loadError().empty())) return;
  bootOpen_ = false;
  if (recorder_) recorder_->end();
}

// A write that fails leaves the last committed state on disk; the game goes on in memory
// and tries again after the next step.
void Playthrough::endStep() {
  if (!prefs) return;
  try {
    if (app_) app_->stepEnded();
    const bool had = prefs->waiting();
    prefs->commit();
    if (had && app_) app_->saveStored();
    if (prefs->backupDue()) prefs->backup();
    // A save that cannot be written is said once the game shows, before the first press fails.
    if (const std::string why = prefs->readOnlyReason(); !why.empty() && app_ && app_->loaded()) {
      app_->reportSaveFailure(PrefError(why, PrefError::Cause::ReadOnly));
    }
  } catch (const PrefError& e) {
    if (app_) {
      app_->reportSaveFailure(e);
    } else {
      throw;
    }
  }
  if (!replacement_.empty()) applyReplacement();
}

void Playthrough::importText(const std::string& text) {
  if (!app_) return;
  app_->offerImport(text);
  endStep();
}

// Between steps: the game closes its save, the file takes its place (the old one kept beside
// it), and the game starts over it, its loading frames run at once.
void Playthrough::applyReplacement() {
  const std::string file = std::move(replacement_);
  replacement_.clear();
#ifdef DALANG_NO_SQLITE
  (options_.log ? *options_.log : log).error("this build cannot replace its save from a file");
#else
  // What the imported keys may hold: the power levels are the rows of the table this game loaded.
  const SaveShape shape = saveShape(app_ ? static_cast<std::int32_t>(app_->power_data().rowCount()) : INT32_MAX);
  shutdown();
  try {
    importPortableText(file, saveFileIn(saveDir_), shape);
  } catch (const std::exception& e) {
    (options_.log ? *options_.log : log).error(std::string("the import failed: ") + e.what());
  }
  boot();
  for (int i = 0; i < 100000 && app_ && !app_->loaded() && app_->loadError().empty(); ++i) frames(1);
#endif
}

std::unique_ptr<PrefStore> Playthrough::openSave() {
  if (options_.openStore) return options_.openStore();
  const std::string file = saveFileIn(saveDir_);
#ifdef DALANG_NO_SQLITE
  // This build has no save file of its own: the frontend always hands in its store.
  throw PrefError("no store was given for the save " + file);
#else
  return options_.openSave ? options_.openSave(file) : std::make_unique<SqlitePrefStore>(file);
#endif
}

void Playthrough::shutdown() {
  if (prefs && prefs->waiting()) {
    try {
      prefs->commit();  // quitting stores what the last step left
    } catch (const PrefError& e) {
      log.error(e.what());
    }
  }
  files.cancelAll();
  touch_ = nullptr;
  tween = StepTween();
  animator.clear();
  feedback.clear();
  app_.reset();
  layouts_.reset();
  prefs.reset();
  sound.reset();
}

void Playthrough::restart() {
  boot();
}

App& Playthrough::app() {
  if (!app_) throw ScenarioError("the game is not running");
  return *app_;
}

namespace {

void collectListItems(Node& node, std::vector<Node*>& out) {
  for (auto& c : node.children()) {
    if (c->component()) {
      out.push_back(c.get());
    } else {
      collectListItems(*c, out);
    }
  }
}

bool inTree(const Node& at, const Node* n) {
  if (&at == n) return true;
  for (const auto& c : at.children()) {
    if (inTree(*c, n)) return true;
  }
  return false;
}

}  // namespace

std::vector<Node*> listItemsBelow(Node& node) {
  std::vector<Node*> items;
  collectListItems(node, items);
  return items;
}

namespace {

// The list item of this index below a node, in the order listItemsBelow gives them; counts
// down n on the way and stops at the one it names.
Node* nthListItem(Node& node, int& n) {
  for (auto& c : node.children()) {
    if (c->component()) {
      if (n-- == 0) return c.get();
    } else if (Node* found = nthListItem(*c, n)) {
      return found;
    }
  }
  return nullptr;
}

}  // namespace

// Name by name along the path's parts, each between two "/", in one reused buffer.
Node* resolvePath(Node& root, const std::string& path, std::string* why) {
  Node* at = nullptr;
  std::string p;
  for (std::size_t start = 0;;) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string::npos ? path.size() : slash;
    p.assign(path, start, end - start);
    Node* next = nullptr;
    if (!at) {
      for (auto& c : root.children()) {
        if (c->name() == p) {
          next = c.get();
          break;
        }
      }
    } else if (!p.empty() && p[0] == '#') {
      auto n = parseInt(p.substr(1));
      int left = n ? *n : -1;
      if (left >= 0) next = nthListItem(*at, left);
    } else {
      next = at->findDeep(p);
    }
    if (!next) {
      if (why) *why = "no \"" + p + "\"" + (at ? " below " + at->path() : std::string(" on the screen"));
      return nullptr;
    }
    at = next;
    if (slash == std::string::npos) return at;
    start = slash + 1;
  }
}

// A path's first name is a child of the root and the rest lies in that child's branch: while
// neither has changed its shape, the path leads where it led.
Node* Playthrough::lookup(const std::string& path, std::string* why) {
  Node& root = app().root();
  if (pathsAt_ != root.childrenStructure()) {
    paths_.clear();
    pathsAt_ = root.childrenStructure();
  }
  // One hash for the search and the remembering; an entry without a top is not resolved yet.
  Resolved& r = paths_.try_emplace(path, Resolved{nullptr, 0, nullptr}).first->second;
  if (r.top && r.top->structure() == r.at) return r.node;
  Node* n = resolvePath(root, path, why);
  if (!n) {
    r = {nullptr, 0, nullptr};
    return nullptr;
  }
  Node* top = n;
  while (top->parent() != &root) top = top->parent();
  r = {top, top->structure(), n};
  return n;
}

Node* Playthrough::tryNode(const std::string& path) {
  return lookup(path, nullptr);
}

Node& Playthrough::node(const std::string& path) {
  std::string why;
  Node* n = lookup(path, &why);
  if (!n) throw ScenarioError("cannot find " + path + ": " + why);
  return *n;
}

void Playthrough::press(const std::string& path, bool held) {
  settle();
  Node& n = node(path);
  std::string refusal = pressRefusal(app().root(), n);
  if (!refusal.empty()) throw ScenarioError("cannot press " + path + ": " + refusal);
  click(n, path, held);
}

void Playthrough::pressSeen(Node& n, const std::string& path, const TreeMark& seen, bool held) {
  settle();
  if (mark() != seen) {
    press(path, held);
    return;
  }
  // the same structure holds the same nodes, so n is still where the walk found it; the checks
  // that cost nothing are made again all the same
  if (std::string why = pressRefusal(n); !why.empty()) throw ScenarioError("cannot press " + path + ": " + why);
  const Node* top = &n;
  while (top->parent()) top = top->parent();
  if (top != &root()) throw ScenarioError("cannot press " + path + ": it is not on the screen");
  click(n, path, held);
}

// The press itself, once the press rule let it through: the handler runs with its feedback ended
// at once (unless held), and the step is stored.
void Playthrough::click(Node& n, const std::string& path, bool held) {
  if (recorder_) recorder_->begin((held ? "press-hold " : "press ") + path);
  struct Instant {
    FeedbackPlayer& f;
    ~Instant() { f.setInstant(false); }
  } instant{feedback};
  feedback.setInstant(!held);
  n.click();
  if (recorder_) recorder_->end();
  app().root().collectGarbage();
  endStep();
}

void Playthrough::settle() {
  if (!feedback.running()) return;
  feedback.settle();
  if (app_) app_->root().collectGarbage();
  endStep();
}

std::string Playthrough::refusal(const std::string& path) {
  return pressRefusal(app().root(), node(path));
}

void Playthrough::drag(Vec2 from, Vec2 to, int steps) {
  if (steps < 1) throw ScenarioError("a drag takes at least one step");
  settle();
  touch(TouchPhase::Down, from);
  bool inside = true;
  for (int i = 1; i <= steps && inside; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const Vec2 at{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
    inside = touch_ && contains(*touch_, at) && touch_->activeInHierarchy();
    if (inside) touch(TouchPhase::Move, at);
    fixedSteps(1);
  }
  touch(inside ? TouchPhase::Up : TouchPhase::Exit);
}

void Playthrough::touch(TouchPhase phase, Vec2 at) {
  if (phase == TouchPhase::Down) {
    settle();
    Node* area = hitTest(app().root(), at);
    while (area && !area->componentAs<PointerHandler>()) area = area->parent();
    if (!area) {
      throw ScenarioError("nothing to touch at " + std::to_string(static_cast<int>(at.x)) + " " +
                          std::to_string(static_cast<int>(at.y)));
    }
    touch_ = area;
  } else if (!touch_ || !inTree(app().root(), touch_)) {
    touch_ = nullptr;
    throw ScenarioError("no finger is on a touch area");
  }
  Node& area = *touch_;
  PointerHandler& h = *area.componentAs<PointerHandler>();
  if (recorder_) recorder_->touching(area, phase, at);
  deliverTouch(h, phase, at);
  if (phase == TouchPhase::Up || phase == TouchPhase::Exit) touch_ = nullptr;
  if (recorder_) recorder_->handled();
  endStep();
}

void Playthrough::scroll(const std::string& path, float offset) {
  Node& n = node(path);
  if (!n.scrolls()) throw ScenarioError(path + " is not a list's content area");
  if (offset < 0) throw ScenarioError("a scroll offset is not negative");
  if (recorder_) recorder_->scrolled(n, offset);
  n.setScrollOffset(offset);
}

void Playthrough::clearSave() {
  if (recorder_) recorder_->begin("clear-save");
  shutdown();
  const fs::path save = saveFile();
  std::error_code ec;
  if (fs::exists(save, ec)) fs::rename(save, save.string() + ".before-script", ec);
  if (ec) throw ScenarioError("cannot move the save " + save.string() + " aside: " + ec.message());
  for (const char* extra : {"-wal", "-shm"}) fs::remove(save.string() + extra, ec);
  if (recorder_) recorder_->end();
}

void Playthrough::reportAd(AdReport what, const std::string& placement) {
  reportingAds_.report(what, placement);
}

void Playthrough::hostReport(bool success, const std::string& code) {
  if (recorder_) recorder_->begin(success ? std::string("host success") : "host warn " + code);
  if (success) {
    app().seeVideoSuccess();
  } else {
    app().seeVideoWarn(code);
  }
  if (recorder_) recorder_->end();
}

std::map<std::string, std::int32_t> Playthrough::savedState() {
  if (!prefs) prefs = openSave();
  return prefs->all();
}

std::string Playthrough::text(const std::string& path) {
  return node(path).text();
}

bool Playthrough::shown(const std::string& path) {
  return node(path).activeInHierarchy();
}

namespace {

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

std::string Playthrough::dump(const std::string& path) {
  return dumpTree(path.empty() ? app().root() : node(path));
}

void Playthrough::frames(int n) {
  for (int i = 0; i < n; ++i) {
    // A frame changes the game only when it delivers a file the rules asked for (a dialogue);
    // the others are not recorded, so a window's many frames leave the recording short.
    const bool delivers = recorder_ && !bootOpen_ && files.busy();
    if (delivers) recorder_->begin("frames 1");
    files.pump();
    if (app_) app_->frame();
    if (delivers) recorder_->end();
    endStep();
    endBoot();
  }
}

void Playthrough::key(Key k, bool down, int digit) {
  settle();
  if (down) {
    keyboard_.down(app().root(), k, digit);
  } else {
    keyboard_.up(k);
  }
  app().root().collectGarbage();
  endStep();
}

void Playthrough::fixedSteps(int n) {
  for (int i = 0; i < n; ++i) {
    if (app_) {
      keyboard_.beforeStep(app_->root());  // a held arrow steers the chase
      app_->fixedStep(0.02f);
    }
    endStep();
    if (recorder_) recorder_->stepDone();
  }
}

void Playthrough::setPref(const std::string& key, std::int32_t value) {
  if (!prefs) prefs = openSave();
  if (recorder_) recorder_->begin("pref " + key + " " + std::to_string(value));
  prefs->set(key, value);
  prefs->commit();
  if (recorder_) recorder_->end();
}

std::int32_t Playthrough::pref(const std::string& key, std::int32_t fallback) {
  if (!prefs) prefs = openSave();
  return prefs->get(key, fallback);
}

bool Playthrough::hasPref(const std::string& key) {
  auto all = prefs ? prefs->all() : std::map<std::string, std::int32_t>();
  return all.count(key) > 0;
}

}  // namespace dl
