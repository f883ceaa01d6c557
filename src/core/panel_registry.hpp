// What declares a panel: its class, layout, list-item routes and how the controller treats it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Panel.hpp"

namespace dl {

using PanelFactory = std::unique_ptr<Panel> (*)(App&, Node&);

// A list item of this kind is handed to the panel's handler of this name.
struct ListRoute {
  std::int32_t kind;
  const char* handler;
};

struct PanelSpec {
  const char* widget;  // the panel's node under the scene root
  const char* cls;     // the class its layout names: "UI_Fish"
  const char* layout;  // the layout file it comes from, in data/scene/
  PanelFactory make;
  std::vector<ListRoute> routes;
  bool hiddenAtStart = true;
  bool fixedSteps = false;  // onFixedStep runs while it is shown
};

using PanelRegistry = std::vector<PanelSpec>;

template <class T>
std::unique_ptr<Panel> makePanel(App& app, Node& node) {
  return std::make_unique<T>(app, node);
}

}  // namespace dl
