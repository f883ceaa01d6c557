// Fishing and insect catching: one panel's rules over two sets of data, and the two panels.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/ActivityPanel.hpp"
#include "core/data_table.hpp"
#include "core/game_state.hpp"
#include "core/icons.hpp"

namespace dl {

class App;

// What tells the fishing panel from the insect panel: its table, its state, its keys and texts.
struct GatherKind {
  const char* panelClass;    // "UI_Fish"
  const char* title;         // "钓鱼"
  const char* pressHandler;  // the list items' operation: "btnFish"
  std::int32_t workKind;     // WORK_FISH
  DataTable& (App::*table)();
  std::array<std::int32_t, 3> GameState::*open;  // one per place
  std::array<std::int32_t, 7> GameState::*num;   // one per kind
  const char* indexLog;                          // "fish_index = "
  const char* countLog;                          // "fish_count = "
  const char* emptyText;                         // the empty-handed message
  const IconFamily& icons;                       // the kinds' pictures
};

// Three places, each locked until its tool is bought; an attempt costs power and draws a catch.
class GatherPanel : public ActivityPanel {
 public:
  GatherPanel(App& app, Node& node, const GatherKind& kind);

  void refrushUI() override;
  void btnPlace(int index);
  void dealPlace();

  std::int32_t select_index0 = 0;

 private:
  std::int32_t drawn_index_ = 0;  // 0 to 6 a kind, 7 nothing
  std::int32_t drawn_count_ = 0;
  DataTable& table();
  bool placeOpen(int place);
  ListItem placeItem(int place);
  std::vector<std::string> kindIcons(int place);
  void attempt(int place);
  void offerTool(int place);
  std::int32_t drawOutcome(int column);
  void showCatch();
  void buyTool();

  const GatherKind& kind_;
  Node& ui_info0;
  Node& ui_info2;
  Node& txt_info;
  Node& img_icon;
  Node& txt_info0;
  Node& txt_info1;
};

// The list items press btnFish and btnCatch, bound by name to btnPlace.
class UI_Fish : public GatherPanel {
 public:
  UI_Fish(App& app, Node& node);
};

class UI_Catch : public GatherPanel {
 public:
  UI_Catch(App& app, Node& node);
};

}  // namespace dl
