// The mining panel: the permit, one dig per opening, the find and its video bonus.
#pragma once

#include <cstdint>
#include <string>

#include "core/ActivityPanel.hpp"

namespace dl {

// No list: the permit offer, the result and the dig dialog are all the panel shows.
class UI_Dig : public ActivityPanel {
 public:
  UI_Dig(App& app, Node& node);

  void refrushUI() override;
  void dealDig();
  void getVideo(std::int32_t bs);

  std::int32_t dig_index = 3;  // 0 to 2 a mined thing, 3 nothing
  std::int32_t dig_count = 0;
  std::int32_t need_money = 0;
  std::int32_t need_power = 0;
  std::int32_t is_get_thing = 0;

 private:
  void onOpen() override;
  void closePanel();
  void buyPermit();
  void closeResult();
  void watchVideo();
  void dig();
  std::int32_t drawOutcome();
  std::int32_t drawPieces();
  void foundNothing();
  void showFind();
  void addPieces(std::int32_t pieces);
  std::string findText(std::int32_t pieces) const;

  Node& ui_info0;
  Node& ui_info1;
  Node& ui_info2;
  Node& txt_info;
  Node& txt_info0;
  Node& txt_info1;
  Node& img_found;
  Node& txt_power;
  VideoBonus bonus_;
};

}  // namespace dl
