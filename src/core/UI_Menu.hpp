// The life and computer menus: each entry opens an activity panel.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Panel.hpp"
#include "core/panel_registry.hpp"

namespace dl {

// The part both menus share: the entries are those the registered panels declare for this
// menu, each made from the entry template at its place.
class MenuPanel : public Panel {
 public:
  MenuPanel(App& app, Node& node, const std::string& cls, Menu menu);
  void btnPress(int index);

  static constexpr int kPlaces = 10;  // btn_press0 .. btn_press9; btn_press10 closes

 protected:
  // The widget of the panel at a place, or null where no panel declares it.
  Node* entryPanel(int place);

 private:
  struct Entry {
    const char* panel = nullptr;  // the panel's widget; null where no panel declares the place
    std::int32_t workType = -1;   // game_work_type set first, or -1 to leave it
  };
  // The panel of an entry and its widget, found at the first press: every panel is made by then.
  struct Target {
    MenuEntry* entry;
    Node* panel;
  };
  void makeEntries(Menu menu);
  void makeButton(Node& frame, int place, const MenuItem& item);
  Target& target(int place);

  Entry entries_[kPlaces];
  Target targets_[kPlaces] = {};
};

class UI_Live : public MenuPanel, public Openable {
 public:
  UI_Live(App& app, Node& node);
  void init() override {}
};

class UI_Computer : public MenuPanel, public Openable {
 public:
  UI_Computer(App& app, Node& node);
  void init() override;
};

}  // namespace dl
