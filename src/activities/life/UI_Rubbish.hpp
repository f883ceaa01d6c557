// The garbage panel: picking through heaps, selling all the garbage held, buying the station.
#pragma once

#include <cstdint>

#include "core/ActivityPanel.hpp"

namespace dl {

class UI_Rubbish : public ActivityPanel {
 public:
  UI_Rubbish(App& app, Node& node);

  void refrushUI() override;
  // A press on list item 0 (pick), 1 (sell) or 2 (buy the station).
  void btnRubbish(int index);

  std::int32_t select_index0 = 0;

 private:
  void pick();
  int drawOutcome();
  void showHeap(const std::string& found, Color colour);
  void keepGarbage(int kind, std::int32_t pieces);
  void keepMoney(std::int32_t yuan);
  void chasedAway(std::int32_t power);
  void foundNothing();
  void offerSale();
  void sellAll();
  void offerStation();
  void buyStation();
  void markStationBought();

  Node& ui_info0;
  Node& ui_info1;
  Node& ui_info2;
  Node& txt;
  Node& txt_info;
  Node& txt_rubbish;
  Node& txt_info1;
};

}  // namespace dl
