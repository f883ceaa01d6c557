// The recorder: what is played, written as scenario lines that replay the same game.
#pragma once

#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/input_listener.hpp"
#include "platform/services.hpp"

namespace dl {

class Playthrough;

// The shortest scenario path (root widget, names, "#N" list items) that resolves to node from
// root; empty when node is not below root or no path reaches it.
std::string shortestPath(Node& root, const Node& node);

// A canvas coordinate written so that reading it back gives the same float.
std::string coordinate(float v);

struct RecorderOptions {
  std::string file;        // every line, flushed as it is written; empty: no file
  std::string flightFile;  // the flight recorder's file (last-run.txt); empty: none
  std::size_t keep = 500;  // commands the flight recorder keeps in memory
};

// Hears what the game was asked to do (by the window's pointer or a script) and what its
// services handed out, and writes it in the order a replay needs: the draws before the
// command that used them, fixed steps counted between commands.
class Recorder : public InputListener {
 public:
  Recorder(Playthrough& game, RecorderOptions options);
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // The save and the date before the game starts: the lines that rebuild that state.
  void start(const std::map<std::string, std::int32_t>& save, Date today);
  // A command the game is about to carry out, and its end; draws in between go before it.
  void begin(const std::string& line);
  void end();
  bool open() const { return open_.has_value(); }
  // A report that arrived by itself (an advert loaded, a video watched): carried out by run,
  // written as one command, or after the command that caused it.
  void told(const std::string& line, const std::function<void()>& run);
  void stepDone();
  void drawn(int value);
  // A rule logged an error: the flight recorder's file is written at once.
  void errorLogged();
  // The run is over: what is left, the saved keys that changed, and the flight file.
  void finish(const std::map<std::string, std::int32_t>& save);

  // The flight recorder's text: the start, the last commands, the state now.
  std::string flightText(const std::map<std::string, std::int32_t>& save) const;
  std::size_t commandsWritten() const { return commands_; }

  void pressing(const Node& button) override;
  void touching(const Node& area, TouchPhase phase, Vec2 at) override;
  void handled() override;
  void scrolled(const Node& content, float offset) override;

 private:
  void write(const std::string& line, bool command);
  void flushSteps();
  void flushScroll();
  void flushDraws();
  void noteDay();
  void writeFlight();
  std::string expectLines(const std::map<std::string, std::int32_t>& save, bool asComments) const;
  bool inGame(const Node& node) const;

  Playthrough& game_;
  RecorderOptions options_;
  std::ofstream out_;
  std::vector<std::string> header_;
  std::deque<std::string> ring_;  // the last lines, at most options_.keep of them commands
  std::size_t ringCommands_ = 0;
  std::size_t dropped_ = 0;
  std::size_t commands_ = 0;
  std::map<std::string, std::int32_t> atStart_;
  std::optional<std::string> open_;
  std::vector<std::string> after_;  // reports that came while a command was open
  std::vector<int> draws_;
  int steps_ = 0;
  std::optional<std::pair<std::string, float>> scroll_;
  int day_ = -1;
  bool finished_ = false;
  bool writingFlight_ = false;
};

// The random service the rules get: every draw the wrapped one hands out is told to the
// recorder, and unit() is made of a whole-number draw so a "draw" line can replay it.
class ReportingRandom : public Random {
 public:
  static constexpr int kUnitSteps = 1 << 30;
  int range(int lo, int hi) override;
  double unit() override;
  Random* inner = nullptr;
  Recorder* recorder = nullptr;
};

// The advertising service the rules get: every answer of the wrapped one passes through to
// the game and is told to the recorder as an "ad" line.
class ReportingAds : public Ads, public AdsListener {
 public:
  void initialize(const std::string& gameId, bool testMode, AdsListener* listener) override;
  void load(const std::string& placement, AdsListener* listener) override;
  void show(const std::string& placement, AdsListener* listener) override;
  void step(float dt) override;
  void report(AdReport what, const std::string& placement) override;
  bool available() const override { return !inner || inner->available(); }

  void onAdsInitialized() override;
  void onAdsInitFailed(const std::string& error, const std::string& message) override;
  void onAdLoaded(const std::string& placement) override;
  void onAdLoadFailed(const std::string& placement, const std::string& error, const std::string& message) override;
  void onAdShowComplete(const std::string& placement, AdCompletion completion) override;
  void onAdShowFailed(const std::string& placement, const std::string& error, const std::string& message) override;
  void onAdShowStart(const std::string& placement) override;
  void onAdShowClick(const std::string& placement) override;

  Ads* inner = nullptr;
  Recorder* recorder = nullptr;

 private:
  void tell(const std::string& line, const std::function<void()>& run);
  AdsListener* listener_ = nullptr;
};

// The log the rules get: passes every line on and tells the recorder of an error.
class ReportingLog : public Log {
 public:
  void write(LogLevel level, const std::string& line) override;
  Log* inner = nullptr;
  Recorder* recorder = nullptr;
};

}  // namespace dl
