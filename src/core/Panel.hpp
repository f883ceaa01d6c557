// A panel of the controller: its node and the handlers its buttons are bound to.
#pragma once

#include <cstdint>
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

// A panel the controller shows and starts by name: the opening story, the night, the menus.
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

// The dialogue panel, which the controller starts at a line or after loading a file.
class Dialogue {
 public:
  virtual ~Dialogue() = default;
  virtual void init(int line) = 0;
  virtual void startTalk() = 0;
};

// What a panel offers other panels when the data it shows may have changed (the shop tells
// the stall its ingredients changed).
class DataListener {
 public:
  virtual ~DataListener() = default;
  virtual void onDataChanged() = 0;
};

}  // namespace dl
