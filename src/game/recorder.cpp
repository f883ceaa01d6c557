// The recorder: shortest paths, the order of lines, the flight recorder's ring and its file.
#include "game/recorder.hpp"

#include <algorithm>
#include <sstream>

#include "game/Playthrough.hpp"
#include "platform/number_text.hpp"

namespace dl {

namespace {

bool below(const Node& root, const Node& node) {
  for (const Node* n = &node; n; n = n->parent()) {
    if (n == &root) return true;
  }
  return false;
}

// Ways to name one node of the chain after the node named before it: its name, and "#N" when
// it is a list item below that node.
std::vector<std::string> namings(Node& previous, const Node& node) {
  std::vector<std::string> out;
  if (!node.name().empty()) out.push_back(node.name());
  if (node.component()) {
    const std::vector<Node*> items = listItemsBelow(previous);
    auto it = std::find(items.begin(), items.end(), &node);
    if (it != items.end()) out.push_back("#" + std::to_string(it - items.begin()));
  }
  return out;
}

// Tries every naming of the chosen chain nodes, keeping the shortest path that comes back to
// the target.
void tryNamings(Node& root, const std::vector<Node*>& picked, std::size_t i, Node* previous, const std::string& path,
                const Node& target, std::string& best) {
  if (i == picked.size()) {
    if (resolvePath(root, path) == &target && (best.empty() || path.size() < best.size())) best = path;
    return;
  }
  for (const std::string& n : namings(*previous, *picked[i])) {
    tryNamings(root, picked, i + 1, picked[i], path + "/" + n, target, best);
  }
}

// The chain nodes between the root widget and the target a path may skip are chosen in
// every way with k of them kept.
void choose(Node& root, const std::vector<Node*>& middle, std::size_t from, std::size_t k, std::vector<Node*>& picked,
            Node* top, const Node& target, std::string& best) {
  if (k == 0) {
    std::vector<Node*> all = picked;
    all.push_back(const_cast<Node*>(&target));
    tryNamings(root, all, 0, top, top->name(), target, best);
    return;
  }
  for (std::size_t i = from; i + k <= middle.size(); ++i) {
    picked.push_back(middle[i]);
    choose(root, middle, i + 1, k - 1, picked, top, target, best);
    picked.pop_back();
  }
}

std::string join(const std::vector<int>& v) {
  std::string s;
  for (int x : v) s += " " + std::to_string(x);
  return s;
}

const char* touchWord(TouchPhase p) {
  switch (p) {
    case TouchPhase::Down:
      return "down";
    case TouchPhase::Move:
      return "move";
    case TouchPhase::Up:
      return "up";
    case TouchPhase::Exit:
      return "exit";
  }
  return "";
}

}  // namespace

std::string shortestPath(Node& root, const Node& node) {
  if (&node == &root || !below(root, node)) return "";
  std::vector<Node*> chain;  // from the root widget down to the node's parent
  for (Node* n = node.parent(); n && n != &root; n = n->parent()) chain.insert(chain.begin(), n);
  Node* top = chain.empty() ? const_cast<Node*>(&node) : chain.front();
  if (resolvePath(root, top->name()) != top) return "";
  if (chain.empty()) return top->name();
  const std::vector<Node*> middle(chain.begin() + 1, chain.end());
  // Paths with fewer names are tried first; past a few kept names the search would grow
  // fast, and a path naming every node is the last resort.
  const std::size_t most = std::min<std::size_t>(middle.size(), 4);
  for (std::size_t k = 0; k <= most; ++k) {
    std::string best;
    std::vector<Node*> picked;
    choose(root, middle, 0, k, picked, top, node, best);
    if (!best.empty()) return best;
  }
  std::string best;
  std::vector<Node*> all(middle);
  all.push_back(const_cast<Node*>(&node));
  tryNamings(root, all, 0, top, top->name(), node, best);
  return best;
}

std::string coordinate(float v) {
  return shortestText(v);
}

Recorder::Recorder(Playthrough& game, RecorderOptions options) : game_(game), options_(std::move(options)) {
  if (!options_.file.empty()) {
    out_.open(options_.file, std::ios::binary | std::ios::trunc);
    if (!out_) throw std::runtime_error("cannot write the recording " + options_.file);
  }
}

Recorder::~Recorder() = default;

void Recorder::start(const std::map<std::string, std::int32_t>& save, Date today) {
  atStart_ = save;
  header_.push_back("# dalang: a recorded game. It starts from the save as it was, then plays what was done.");
  header_.push_back("date " + std::to_string(today.month) + " " + std::to_string(today.day));
  header_.push_back("clear-save");
  for (const auto& [key, value] : save) header_.push_back("pref " + key + " " + std::to_string(value));
  for (const std::string& h : header_) {
    if (out_) out_ << h << '\n';
  }
  if (out_) out_.flush();
}

void Recorder::write(const std::string& line, bool command) {
  command = command && line.rfind("#", 0) != 0;
  if (out_) {
    out_ << line << '\n';
    out_.flush();
  }
  if (options_.keep == 0 || options_.flightFile.empty()) return;
  ring_.push_back(line);
  if (command) {
    ++ringCommands_;
    ++commands_;
  }
  // Comments ahead of the oldest kept command go with the commands they stood by.
  while (ringCommands_ > options_.keep) {
    const bool c = ring_.front().rfind("#", 0) != 0;
    ring_.pop_front();
    if (c) {
      --ringCommands_;
      ++dropped_;
    }
  }
  while (!ring_.empty() && ring_.front().rfind("#", 0) == 0 && dropped_ > 0) ring_.pop_front();
}

void Recorder::flushSteps() {
  if (steps_ == 0) return;
  const int n = steps_;
  steps_ = 0;
  write("steps " + std::to_string(n), true);
}

void Recorder::flushScroll() {
  if (!scroll_) return;
  const auto s = *scroll_;
  scroll_.reset();
  write("scroll " + s.first + " " + coordinate(s.second), true);
}

void Recorder::flushDraws() {
  if (draws_.empty()) return;
  const std::string line = "draw" + join(draws_);
  draws_.clear();
  write(line, true);
}

void Recorder::noteDay() {
  if (!game_.booted()) return;
  App& app = game_.app();
  if (!app.loaded()) return;
  const int day = app.state.game_day_num;
  if (day == day_) return;
  day_ = day;
  write("# day " + std::to_string(day), false);
}

void Recorder::begin(const std::string& line) {
  if (open_) end();
  flushSteps();
  flushScroll();
  open_ = line;
}

void Recorder::end() {
  if (!open_) return;
  flushDraws();
  write(*open_, true);
  open_.reset();
  for (const std::string& a : after_) write(a, true);
  after_.clear();
  noteDay();
}

void Recorder::told(const std::string& line, const std::function<void()>& run) {
  if (open_) {
    run();
    after_.push_back(line);
    return;
  }
  begin(line);
  run();
  end();
}

void Recorder::stepDone() {
  if (open_) end();
  if (!draws_.empty() || scroll_) {
    // The draws were made in this step: they go before it, after the steps already done.
    flushSteps();
    flushScroll();
    flushDraws();
    steps_ = 1;
  } else {
    ++steps_;
  }
}

void Recorder::drawn(int value) {
  draws_.push_back(value);
}

bool Recorder::inGame(const Node& node) const {
  return game_.booted() && below(game_.root(), node);
}

void Recorder::pressing(const Node& button) {
  // A press on the advert's own layer is not the game's: its answer is recorded as "ad".
  if (!inGame(button)) return;
  const std::string path = shortestPath(game_.root(), button);
  if (path.empty()) {
    flushSteps();
    write("# a press no path names: " + button.path(), false);
    return;
  }
  begin("press " + path);
}

void Recorder::touching(const Node& area, TouchPhase phase, Vec2 at) {
  if (!inGame(area)) return;
  std::string line = std::string("touch ") + touchWord(phase);
  if (phase == TouchPhase::Down || phase == TouchPhase::Move) line += " " + coordinate(at.x) + " " + coordinate(at.y);
  begin(line);
}

// A press the window made that started a feedback is replayed held, so the steps after it
// play the feedback as the player saw it.
void Recorder::handled() {
  if (open_ && open_->rfind("press ", 0) == 0 && game_.feedback.running()) open_ = "press-hold " + open_->substr(6);
  end();
}

void Recorder::scrolled(const Node& content, float offset) {
  if (!inGame(content)) return;
  const std::string path = shortestPath(game_.root(), content);
  if (path.empty()) return;
  if (scroll_ && scroll_->first != path) flushScroll();
  scroll_ = std::make_pair(path, offset);
}

void Recorder::errorLogged() {
  if (!writingFlight_) writeFlight();
}

std::string Recorder::expectLines(const std::map<std::string, std::int32_t>& save, bool asComments) const {
  std::string out;
  for (const auto& [key, value] : save) {
    auto it = atStart_.find(key);
    if (it != atStart_.end() && it->second == value) continue;
    out += (asComments ? "# at the end: " : "expect-pref ") + key + " " + std::to_string(value) + "\n";
  }
  return out;
}

std::string Recorder::flightText(const std::map<std::string, std::int32_t>& save) const {
  std::string out;
  for (const std::string& h : header_) out += h + "\n";
  if (dropped_ > 0) {
    out += "# " + std::to_string(dropped_) +
           " earlier commands are left out: only the last ones are kept, so this file shows how the run "
           "ended but does not replay it\n";
  }
  for (const std::string& l : ring_) out += l + "\n";
  if (steps_ > 0) out += "steps " + std::to_string(steps_) + "\n";
  if (!draws_.empty()) out += "draw" + join(draws_) + "\n";
  if (open_) out += "# was playing: " + *open_ + "\n";
  out += "# the saved keys that changed\n";
  out += expectLines(save, dropped_ > 0);
  return out;
}

void Recorder::writeFlight() {
  if (options_.flightFile.empty()) return;
  writingFlight_ = true;
  std::map<std::string, std::int32_t> now;
  try {
    now = game_.savedState();
  } catch (const std::exception&) {
    // A save that cannot be read now still leaves the commands worth keeping.
  }
  // Written beside and then moved into place, so a crash while writing keeps the last one.
  const std::string tmp = options_.flightFile + ".new";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f << flightText(now);
  }
  std::rename(tmp.c_str(), options_.flightFile.c_str());
  writingFlight_ = false;
}

void Recorder::finish(const std::map<std::string, std::int32_t>& save) {
  if (finished_) return;
  finished_ = true;
  if (open_) end();
  flushSteps();
  flushScroll();
  flushDraws();
  if (out_) {
    out_ << "# the saved keys that changed\n" << expectLines(save, false);
    out_.flush();
  }
  writeFlight();
}

int ReportingRandom::range(int lo, int hi) {
  const int v = inner->range(lo, hi);
  if (recorder) recorder->drawn(v);
  return v;
}

double ReportingRandom::unit() {
  return static_cast<double>(range(0, kUnitSteps - 1)) / kUnitSteps;
}

void ReportingAds::initialize(const std::string& gameId, bool testMode, AdsListener* listener) {
  listener_ = listener;
  inner->initialize(gameId, testMode, this);
}

void ReportingAds::load(const std::string& placement, AdsListener* listener) {
  listener_ = listener;
  inner->load(placement, this);
}

void ReportingAds::show(const std::string& placement, AdsListener* listener) {
  listener_ = listener;
  inner->show(placement, this);
}

void ReportingAds::step(float dt) {
  inner->step(dt);
}

void ReportingAds::report(AdReport what, const std::string& placement) {
  inner->report(what, placement);
}

void ReportingAds::tell(const std::string& line, const std::function<void()>& run) {
  if (!listener_) return;
  if (recorder) {
    recorder->told(line, run);
  } else {
    run();
  }
}

// The service reports this on its own when it starts; a replay's service does the same.
void ReportingAds::onAdsInitialized() {
  if (listener_) listener_->onAdsInitialized();
}

void ReportingAds::onAdsInitFailed(const std::string& error, const std::string& message) {
  tell("# the advertising service did not start: " + error, [&] { listener_->onAdsInitFailed(error, message); });
}

void ReportingAds::onAdLoaded(const std::string& placement) {
  tell("ad load " + placement, [&] { listener_->onAdLoaded(placement); });
}

void ReportingAds::onAdLoadFailed(const std::string& placement, const std::string& error, const std::string& message) {
  tell("# " + placement + " did not load: " + error, [&] { listener_->onAdLoadFailed(placement, error, message); });
}

void ReportingAds::onAdShowComplete(const std::string& placement, AdCompletion completion) {
  const char* word = completion == AdCompletion::Completed ? "complete" : "skip";
  tell(std::string("ad ") + word + " " + placement, [&] { listener_->onAdShowComplete(placement, completion); });
}

void ReportingAds::onAdShowFailed(const std::string& placement, const std::string& error, const std::string& message) {
  tell("ad fail " + placement, [&] { listener_->onAdShowFailed(placement, error, message); });
}

// Showing starts from the game's own call, which the replay makes too.
void ReportingAds::onAdShowStart(const std::string& placement) {
  if (listener_) listener_->onAdShowStart(placement);
}

void ReportingAds::onAdShowClick(const std::string& placement) {
  if (listener_) listener_->onAdShowClick(placement);
}

void ReportingLog::write(LogLevel level, const std::string& line) {
  if (inner) inner->write(level, line);
  if (level == LogLevel::Error && recorder) recorder->errorLogged();
}

}  // namespace dl
