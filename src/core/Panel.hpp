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

}  // namespace dl
