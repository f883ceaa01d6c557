// A panel of the controller: its node and the handlers its buttons are bound to.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/scene.hpp"

namespace dl {

class App;

// A panel is handed the controller it belongs to when it is made, and keeps it.
class Panel {
 public:
  Panel(App& app, Node& node, const std::string& cls) : app_(app), node_(node), bindings_(cls) {
    node.setBindings(&bindings_);
  }
  virtual ~Panel() { node_.setBindings(nullptr); }
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;
  Node& node() { return node_; }
  App& app() const { return app_; }
  Bindings& bindings() { return bindings_; }
  // Called on every fixed step while the panel is shown, when its registration asks for it.
  virtual void onFixedStep(float /*dt*/) {}

 protected:
  App& app_;
  Node& node_;
  Bindings bindings_;
};

// A panel that a menu entry opens: the entry shows it and calls this.
class MenuEntry {
 public:
  virtual ~MenuEntry() = default;
  virtual void openFromMenu() = 0;
};

// The parts below are each played by one panel of the registration, which the controller and
// other panels reach by the part's type (App::panel<Dialogue>()), never by a widget's name.

// A panel that is opened and then started: the menus, the record of savings.
class Openable {
 public:
  virtual ~Openable() = default;
  virtual void init() = 0;
};

// A panel that may have been left in the middle of its work: after the start it picks up there.
class Resumable {
 public:
  virtual ~Resumable() = default;
  virtual void resume() = 0;
};

// One money step of the coming night as the sleep question lists it: from least to most yuan
// (equal for a fixed amount; below 0 a charge).
struct NightLine {
  std::string label;
  std::int32_t least = 0;
  std::int32_t most = 0;
  bool charge = false;  // taken on a press, so emptying the savings ends the game there
};

// What the coming night will take and pay, worked out from the night's own steps.
struct NightForecast {
  std::vector<NightLine> lines;
  std::int32_t charges = 0;  // what the charges take, in yuan (0 or more)
  bool bankrupt = false;     // the charges leave no savings: the night ends the game
  bool mayEmpty = false;     // the charges do not, but the worst overnight losses would
};

// The night's panel: the forecast for the sleep question and the father's days on the main screen.
class NightPreview {
 public:
  virtual ~NightPreview() = default;
  virtual NightForecast forecast() = 0;
  // Days the father has left while the final task runs; no value otherwise.
  virtual bool fatherDaysLeft(std::int32_t& days) = 0;
};

// The night itself, which the sleep question opens.
class Night : public NightPreview {
 public:
  virtual void init() = 0;
};

// The opening story of a new game.
class OpeningStory {
 public:
  virtual ~OpeningStory() = default;
  virtual void init() = 0;
};

// The shop as other panels open it: in its buying list, above whatever is shown (the stall
// sends the player to buy ingredients).
class GoodsShop {
 public:
  virtual ~GoodsShop() = default;
  virtual void openToBuy() = 0;
};

// The dialogue panel, which the controller starts at a line or after loading a file.
class Dialogue {
 public:
  virtual ~Dialogue() = default;
  virtual void init(int line) = 0;
  virtual void startTalk() = 0;
};

// What a rule changed that panels other than its own show.
enum class DataChange {
  ingredients,  // the stall's ingredients were bought
};

// A rule publishes what it changed; each panel that shows it subscribed when it was made.
class DataChanges {
 public:
  void subscribe(DataChange what, std::function<void()> listener) { listeners_.push_back({what, std::move(listener)}); }
  void publish(DataChange what) {
    for (auto& l : listeners_) {
      if (l.what == what) l.run();
    }
  }
  void clear() { listeners_.clear(); }

 private:
  struct Listener {
    DataChange what;
    std::function<void()> run;
  };
  std::vector<Listener> listeners_;
};

}  // namespace dl
