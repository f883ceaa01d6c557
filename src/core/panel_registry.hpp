// What declares a panel: its class, layout, menu entries, list-item routes and how the
// controller treats it. A new activity is one such declaration.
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

// The two menus of the main screen; a panel that declares no entry is in neither.
enum class Menu { life, computer };

// An entry of a menu that opens the panel: the menu's button btn_press<place> sets
// game_work_type to kind (which a panel serving two activities reads) and shows the panel.
struct MenuItem {
  Menu menu;
  int place;               // 0 to 9, in reading order: three to a row
  const char* label;       // what the entry says: "钓鱼"
  const char* icon;        // its picture: "menu_fish"
  std::int32_t kind = -1;  // a WORK_* kind, or -1 to leave game_work_type as it is
};

struct PanelSpec {
  const char* widget;  // the panel's node under the scene root
  const char* cls;     // the class its layout names: "UI_Fish"
  const char* layout;  // the layout file it comes from, in data/scene/
  PanelFactory make;
  std::vector<ListRoute> routes;
  std::vector<MenuItem> menu = {};  // its entries in the menus
  bool hiddenAtStart = true;
  bool fixedSteps = false;  // onFixedStep runs while it is shown
};

using PanelRegistry = std::vector<PanelSpec>;

template <class T>
std::unique_ptr<Panel> makePanel(App& app, Node& node) {
  return std::make_unique<T>(app, node);
}

}  // namespace dl
