// In-memory services for tests and the scenario runner: scripted draws, a settable date,
// a recording sound player, a hand-driven advertising service, a capturing log.
#pragma once

#include <deque>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/common_services.hpp"
#include "platform/services.hpp"

namespace dl {

class RecordingSound : public Sound {
 public:
  void play(const std::string& source) override;
  void stop(const std::string& source) override;
  bool isPlaying(const std::string& source) const override { return playing_.count(source) > 0; }
  // The plays since the last take(), in order. A game nobody takes from (the simulator's)
  // keeps only its latest kKeptPlays or more: the older ones are counted in dropped.
  std::vector<std::string> played;
  std::size_t dropped = 0;
  static constexpr std::size_t kKeptPlays = 4096;
  std::vector<std::string> take();
  void reset();              // as after quitting: nothing plays, nothing recorded
  Sound* forward = nullptr;  // a real player that also gets every call

 private:
  std::set<std::string> playing_;
};

class ScriptedRandom : public Random {
 public:
  explicit ScriptedRandom(unsigned seed = 1) : gen_(seed) {}
  int range(int lo, int hi) override;
  double unit() override;
  void push(const std::vector<int>& draws) { queue_.insert(queue_.end(), draws.begin(), draws.end()); }
  std::size_t queued() const { return queue_.size(); }
  void seed(unsigned s) { gen_.seed(s); }
  std::vector<std::string> problems;  // queued draws that fell outside the range asked for

 private:
  std::deque<int> queue_;
  std::mt19937 gen_;
};

class FixedCalendar : public Calendar {
 public:
  Date today() const override { return date; }
  Date date{6, 15};
};

// The advertising service as a script drives it: it records requests, and reports only
// when told to (ad load|complete|skip|fail).
class ScriptedAds : public Ads {
 public:
  void initialize(const std::string& gameId, bool testMode, AdsListener* listener) override;
  void load(const std::string& placement, AdsListener* listener) override;
  void show(const std::string& placement, AdsListener* listener) override;
  void step(float) override {}
  void report(AdReport what, const std::string& placement) override;
  void reportLoaded();  // both placements
  void reportShowEnd(AdCompletion completion);
  void reportShowFailed();
  bool available() const override { return canShow; }

  std::string gameId;
  bool initialized = false;
  AdsListener* listener = nullptr;
  std::vector<std::string> loads, shows;
  bool canShow = true;  // false: a service that never has a video
};

// Files handed out and picked up as a test says: what was delivered, what a pick should bring
// (given to the controller's offerImport by the test), and what replaced the save.
class RecordingTransfer : public SaveTransfer {
 public:
  std::string deliver(const std::string& file, const std::string& name) override {
    delivered.push_back({name, file});
    return "";
  }
  std::string pick() override {
    ++picks;
    return "";
  }
  void replace(const std::string& file) override { replaced.push_back(file); }
  std::vector<std::pair<std::string, std::string>> delivered;  // name, file
  int picks = 0;
  std::vector<std::string> replaced;
};

// No host: every call fails, as on the desktop, unless a test says a host is there.
class ScriptedHost : public Host {
 public:
  void callStatic(const std::string& className, const std::string& method, int arg) override;
  bool reachable = false;
  std::vector<std::string> calls;
};

class RecordingBrowser : public Browser {
 public:
  void open(const std::string& address) override { opened.push_back(address); }
  std::vector<std::string> opened;
};

class CapturingLog : public Log {
 public:
  void write(LogLevel level, const std::string& line) override;
  std::vector<std::string> lines;
  std::vector<std::string> errors;
  bool echo = false;
};

// No frame rate until the rules ask for one.
class HeadlessPlatform : public FolderPlatform {
 public:
  explicit HeadlessPlatform(std::string dataPath) : FolderPlatform(std::move(dataPath), 0) {}
};

}  // namespace dl
