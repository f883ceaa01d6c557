// One game being played: the real game over headless services or a frontend's own, booted,
// restarted and played by presses, touches and time as a person would, one stored step each.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/App.hpp"
#include "game/recorder.hpp"
#include "platform/common_services.hpp"
#include "platform/driven_game.hpp"
#include "platform/feedback_player.hpp"
#include "platform/headless/headless.hpp"
#include "platform/layout.hpp"
#include "platform/prefs.hpp"
#include "platform/press_rule.hpp"
#include "platform/sprite_animator.hpp"

namespace dl {

// A step a player could not take, or an expectation that did not hold.
class ScenarioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PlaythroughOptions {
  std::string dataDir;  // empty: the data folder found beside the program or the sources
  std::string saveDir;  // empty: a fresh temporary folder, removed afterwards
  unsigned seed = 1;
  Date date{6, 15};
  bool boot = true;
  const PanelRegistry* panels = nullptr;  // null: the game's own panels
  // Opens the save (null: the plain SQLite store); a test may hand in one whose disk fills up.
  std::function<std::unique_ptr<SqlitePrefStore>(const std::string& file)> openSave;
  // Any store in place of a save file (the simulator's memory store); wins over openSave. No
  // save folder is made when it is set and saveDir is empty.
  std::function<std::unique_ptr<PrefStore>()> openStore;
  bool runLoading = true;  // false: boot stops after the first request; frames() go on
  // A frontend's own services in place of the headless ones (null: headless). Sounds are
  // still recorded, then passed on to soundOut.
  Sound* soundOut = nullptr;
  Calendar* calendar = nullptr;
  Ads* ads = nullptr;
  Browser* browser = nullptr;
  SaveTransfer* transfer = nullptr;  // null: a recording one
  Log* log = nullptr;
  Platform* platform = nullptr;
  // What is played is recorded as a scenario: to this file as it goes (empty: not), and the
  // last commands to last-run.txt beside the save when the game ends or a rule logs an error.
  std::string recordTo;
  bool flightRecorder = false;
};

// Where the scene tree stands: while none of these moved, nothing the press rule reads has changed.
struct TreeMark {
  const Node* root = nullptr;
  std::uint64_t structure = 0, revision = 0;
  bool operator==(const TreeMark&) const = default;
};

class Playthrough : public DrivenGame {
 public:
  explicit Playthrough(PlaythroughOptions options = {});
  ~Playthrough() override;
  Playthrough(const Playthrough&) = delete;
  Playthrough& operator=(const Playthrough&) = delete;

  // Creation, the loading frames and the start of the game; throws LayoutError or PrefError.
  void boot();
  // A new controller over the same save and data, as after quitting and starting again.
  void restart();
  void shutdown();
  // The window's import: the text offered to the controller, which asks the player; and the
  // checked file that replaces the save once the step is over (the game starts again over it).
  void importText(const std::string& text) override;
  void replaceSave(const std::string& file) { replacement_ = file; }

  // A key as the window's keyboard gives it (down, or up for a held arrow): the focus moves,
  // a press goes through the press rule; one stored step.
  void key(Key key, bool down, int digit = 0);
  Keyboard* keyboard() override { return &keyboard_; }
  // Waits out a running feedback first, as a player would, and ends the press's own at
  // once, so the result stands when press returns; held: it plays on over fixed steps.
  void press(const std::string& path, bool held = false);
  // The same for a button that a walk of the tree standing at seen found the press rule lets
  // through (the simulator's look). While the tree still stands there once a running feedback has
  // settled, that answer holds and only the hidden parents are checked again; otherwise the path
  // is resolved and the press rule asked afresh, as press(path) does.
  void pressSeen(Node& n, const std::string& path, const TreeMark& seen, bool held = false);
  TreeMark mark() { return {&root(), root().structure(), root().revision()}; }
  // A running feedback ends now, as after its last step.
  void settle() override;
  // Why a player could not press it now (hidden, disabled, out of view, covered); empty when
  // they could.
  std::string refusal(const std::string& path);
  // A finger put down at from and moved to to over steps fixed steps, one move a step, then
  // lifted: what the touch area under it (the chase's street) receives.
  void drag(Vec2 from, Vec2 to, int steps);
  // One call into the touch area under the finger, as the window's pointer makes it: Down
  // finds the area at the point (canvas units), Move, Up and Exit go to the one found.
  void touch(TouchPhase phase, Vec2 at = {});
  // Moves a list's content area to a scroll offset, as the player's finger or wheel did.
  void scroll(const std::string& path, float offset);
  // Moves the save aside (kept as save.db.before-script) and stops the game, so the keys a
  // script writes next are the whole save.
  void clearSave();
  // What a script says the advertising service or the host application answered.
  void reportAd(AdReport what, const std::string& placement);
  void hostReport(bool success, const std::string& code = "");
  // Every key in the save now.
  std::map<std::string, std::int32_t> savedState();
  // The recorder hearing this game (null when nothing records): the window's pointer tells it
  // what the player did.
  Recorder* recorder() { return recorder_.get(); }
  Node& node(const std::string& path);
  Node* tryNode(const std::string& path);
  std::string text(const std::string& path);
  bool shown(const std::string& path);
  std::string dump(const std::string& path = "");

  void frames(int n) override;
  void fixedSteps(int n) override;
  Node& root() override { return app().root(); }
  std::uint64_t scenesMade() const override { return scenesMade_; }
  bool loaded() override { return app().loaded(); }
  std::string loadError() override { return app().loadError(); }
  bool animating() override { return tween.running() || files.busy() || feedback.running(); }
  void endStep() override;

  void setPref(const std::string& key, std::int32_t value);
  std::int32_t pref(const std::string& key, std::int32_t fallback = 0);
  bool hasPref(const std::string& key);

  App& app();
  bool booted() const override { return app_ != nullptr; }
  const std::string& dataDir() const { return dataDir_; }
  const std::string& saveDir() const { return saveDir_; }
  std::string saveFile() const { return saveFileIn(saveDir_); }

  RecordingSound sound;
  DiskFiles files;
  ScriptedRandom random;
  FixedCalendar calendar;
  StepTween tween;
  SpriteAnimator animator;
  FeedbackPlayer feedback;
  ScriptedAds ads;
  ScriptedHost host;
  RecordingTransfer transfer;
  RecordingBrowser browser;
  CapturingLog log;
  std::unique_ptr<HeadlessPlatform> platform;
  std::unique_ptr<PrefStore> prefs;

  // Set by the "date" command: the script's calendar wins over a frontend's real one.
  bool dateFromScript = false;

 private:
  Services services();
  Node* lookup(const std::string& path, std::string* why);
  std::unique_ptr<PrefStore> openSave();
  void startRecorder();
  void endBoot();
  void click(Node& n, const std::string& path, bool held);
  PlaythroughOptions options_;
  std::unique_ptr<Recorder> recorder_;
  Keyboard keyboard_;
  ReportingRandom reportingRandom_;
  ReportingAds reportingAds_;
  ReportingLog reportingLog_;
  bool bootOpen_ = false;
  std::string replacement_;  // a save file waiting to replace the save after this step
  void applyReplacement();   // a restart is recorded once its loading is over
  Node* touch_ = nullptr;
  // Paths resolved since the tree last changed its shape: presses and reads of the same screen
  // skip the search.
  struct Resolved {
    Node* top;         // the root's child the path starts at
    std::uint64_t at;  // that child's structure when it was resolved
    Node* node;
  };
  std::unordered_map<std::string, Resolved> paths_;
  std::uint64_t pathsAt_ = 0;

  std::string dataDir_;
  std::string saveDir_;
  bool ownsSaveDir_ = false;
  std::unique_ptr<Layouts> layouts_;
  std::unique_ptr<App> app_;
  std::uint64_t scenesMade_ = 0;
};

// The data folder: $DALANG_DATA, beside the program, under the install prefix or the sources.
std::string findDataDir(const std::string& programPath = "");
// Reads the settings file of a data folder.
Settings readSettings(const std::string& dataDir);
// Builds the scene from the data folder's layouts.
std::unique_ptr<Node> loadScene(Layouts& layouts);

// List items below a node in creation order; an item's own children are not searched.
std::vector<Node*> listItemsBelow(Node& node);
// Resolves a scenario path: a root widget, then names at any depth, "#N" the N-th list item.
Node* resolvePath(Node& root, const std::string& path, std::string* why = nullptr);
std::string dumpTree(const Node& node, int depth = 0);

}  // namespace dl
