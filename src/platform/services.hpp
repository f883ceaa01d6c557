// The interfaces through which the rules reach sound, files, chance, the date, time, adverts,
// the host, the browser and the log. Each frontend brings its own set.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/scene.hpp"

namespace dl {

class Sound {
 public:
  virtual ~Sound() = default;
  virtual void play(const std::string& source) = 0;  // music sources loop
  virtual void stop(const std::string& source) = 0;
  virtual bool isPlaying(const std::string& source) const = 0;
};

struct FileReply {
  bool ok = false;
  std::string text;
  std::string error;  // why it could not be read
};

// Reads a file by URL without blocking; the reply arrives on a later frame through pump().
class Files {
 public:
  virtual ~Files() = default;
  virtual void fetch(const std::string& url, std::function<void(const FileReply&)> done) = 0;
  virtual void pump() = 0;  // delivers finished replies; the platform calls it every frame
  virtual bool busy() const = 0;
};

class Random {
 public:
  virtual ~Random() = default;
  virtual int range(int lo, int hi) = 0;  // both ends included
  virtual double unit() = 0;              // in [0, 1)
};

struct Date {
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
};

class Calendar {
 public:
  virtual ~Calendar() = default;
  virtual Date today() const = 0;
};

// Moves a node to a local position over a time on fixed steps, then calls back.
class Tween {
 public:
  virtual ~Tween() = default;
  virtual void moveTo(Node& node, Vec2 to, float seconds, std::function<void()> done) = 0;
  virtual void cancel(Node& node) = 0;
  virtual void step(float dt) = 0;
  virtual bool running() const = 0;
};

// Plays a named animation (a list of frames) on a node.
class Animator {
 public:
  virtual ~Animator() = default;
  virtual void play(Node& node, const std::string& animation) = 0;
  virtual void step(float dt) = 0;
};

// Short clips of sprites shown over a layer between a press and its result, and timed
// progress callbacks (a number counting up, a panel sliding), all on fixed steps.
class Feedback {
 public:
  virtual ~Feedback() = default;
  // Plays the clip an action is given, over layer; done runs when it ends or is settled. An
  // action given no clip runs done at once.
  virtual void play(Node& layer, const std::string& action, std::function<void()> done) = 0;
  // Calls at with the progress from above 0 to 1 over steps fixed steps, then done.
  virtual void run(int steps, std::function<void(float)> at, std::function<void()> done = {}) = 0;
  virtual void step(float dt) = 0;
  // Everything running ends at once, as it would after its last step.
  virtual void settle() = 0;
  virtual bool running() const = 0;
  // True while whatever starts is to end at once (a script's press, the simulator).
  virtual bool instant() const = 0;
};

// How a shown advert ended.
enum class AdCompletion { Completed, Skipped, Unknown };

// What the advertising service reports back, on the main thread.
class AdsListener {
 public:
  virtual ~AdsListener() = default;
  virtual void onAdsInitialized() = 0;
  virtual void onAdsInitFailed(const std::string& error, const std::string& message) = 0;
  virtual void onAdLoaded(const std::string& placement) = 0;
  virtual void onAdLoadFailed(const std::string& placement, const std::string& error, const std::string& message) = 0;
  virtual void onAdShowComplete(const std::string& placement, AdCompletion completion) = 0;
  virtual void onAdShowFailed(const std::string& placement, const std::string& error, const std::string& message) = 0;
  virtual void onAdShowStart(const std::string& placement) = 0;
  virtual void onAdShowClick(const std::string& placement) = 0;
};

// What a script says the advertising service answered (ad load|complete|skip|fail).
enum class AdReport { Loaded, Completed, Skipped, Failed };

class Ads {
 public:
  virtual ~Ads() = default;
  virtual void initialize(const std::string& gameId, bool testMode, AdsListener* listener) = 0;
  virtual void load(const std::string& placement, AdsListener* listener) = 0;
  virtual void show(const std::string& placement, AdsListener* listener) = 0;
  virtual void step(float dt) = 0;
  // Reports to the listener as if the service had answered so, and shows it (a replayed game).
  virtual void report(AdReport what, const std::string& placement) = 0;
  // Whether this service can ever show a video: one that cannot is not offered to the player.
  virtual bool available() const { return true; }
};

// The application around the game; on the desktop there is none and every call fails.
// The host answers later through the controller's seeVideoSuccess and seeVideoWarn.
class Host {
 public:
  virtual ~Host() = default;
  // Throws HostError when the class, the running activity or the method cannot be reached.
  virtual void callStatic(const std::string& className, const std::string& method, int arg) = 0;
};

class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Browser {
 public:
  virtual ~Browser() = default;
  virtual void open(const std::string& address) = 0;
};

enum class LogLevel { Info, Error };

class Log {
 public:
  virtual ~Log() = default;
  virtual void write(LogLevel level, const std::string& line) = 0;
  void info(const std::string& line) { write(LogLevel::Info, line); }
  void error(const std::string& line) { write(LogLevel::Error, line); }
};

enum class PlatformKind { Desktop, IPhone, Android, Other };

// Facts of the platform the rules ask for.
class Platform {
 public:
  virtual ~Platform() = default;
  virtual PlatformKind kind() const = 0;
  virtual std::string dataPath() const = 0;
  virtual void setFrameRate(int fps) = 0;
  // Whether the data's sprites folder holds this picture (a name without ".svg").
  virtual bool hasSprite(const std::string& name) const = 0;
};

class PrefStore;

// One set of services, chosen by the program, a Playthrough or a test.
// Moving a game between the page and the window: the platform hands the exported file to the
// player (a download, the share sheet, a file), and brings one back that the player picked,
// later, through the controller's offerImport.
class SaveTransfer {
 public:
  virtual ~SaveTransfer() = default;
  // The save as one portable file named name; returns what to tell the player ("": the
  // platform shows its own dialog).
  virtual std::string deliver(const std::string& file, const std::string& name) = 0;
  // Asks the player for a file or a code; returns what to tell the player ("": as above).
  virtual std::string pick() = 0;
  // Replaces the whole save by this checked one, the current game kept as a backup first; the
  // game then starts over it.
  virtual void replace(const std::string& file) = 0;
};

struct Services {
  Sound* sound = nullptr;
  Files* files = nullptr;
  Random* random = nullptr;
  Calendar* calendar = nullptr;
  Tween* tween = nullptr;
  Animator* animator = nullptr;
  Feedback* feedback = nullptr;  // null: results are shown at once
  Ads* ads = nullptr;
  Host* host = nullptr;
  Browser* browser = nullptr;
  Log* log = nullptr;
  Platform* platform = nullptr;
  PrefStore* prefs = nullptr;
  SaveTransfer* transfer = nullptr;
};

}  // namespace dl
