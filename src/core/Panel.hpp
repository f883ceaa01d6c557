// A panel of the controller: its node and the handlers its buttons are bound to.
#pragma once

#include <string>

#include "platform/scene.hpp"

namespace dl {

class Panel {
 public:
  Panel(Node& node, const std::string& cls) : node_(node), bindings_(cls) { node.setBindings(&bindings_); }
  virtual ~Panel() { node_.setBindings(nullptr); }
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;
  Node& node() { return node_; }
  Bindings& bindings() { return bindings_; }
  // Called on every fixed step while the panel is shown, when its registration asks for it.
  virtual void onFixedStep(float /*dt*/) {}

 protected:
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
