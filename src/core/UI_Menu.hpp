// The life and computer menus: each entry opens an activity panel.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Panel.hpp"

namespace dl {

struct MenuRoute {
  const char* panel;      // the panel the entry shows
  std::int32_t workType;  // game_work_type set first, or -1 to leave it
};

// The part both menus share; each menu is this with its own table of entries.
class MenuPanel : public Panel {
 public:
  MenuPanel(App& app, Node& node, const std::string& cls, std::vector<MenuRoute> routes);
  void btnPress(int index);

 protected:
  // An entry whose panel is not in the game yet stands in the menu but cannot be pressed.
  void enableBuiltEntries();
  // The widget of the panel an entry opens, or null while that panel is not in the game.
  Node* entryPanel(std::size_t index);

 private:
  struct Entry {
    MenuEntry* entry;  // null while the route's panel is not in the game
    Node* panel;       // that panel's widget
  };
  void findEntries();

  std::vector<MenuRoute> routes_;
  std::vector<Node*> buttons_;  // btn_press0.. in the order of the routes
  std::vector<Entry> entries_;
  bool entriesFound_ = false;
};

class UI_Live : public MenuPanel, public Openable {
 public:
  UI_Live(App& app, Node& node);
  void init() override;
};

class UI_Computer : public MenuPanel, public Openable {
 public:
  UI_Computer(App& app, Node& node);
  void init() override;
};

}  // namespace dl
