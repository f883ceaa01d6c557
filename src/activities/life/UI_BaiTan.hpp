// The street stall: cooking from the shop's ingredient packs, selling at the stall, hiring an employee.
#pragma once

#include <cstdint>
#include <string>

#include "core/ActivityPanel.hpp"

namespace dl {

class UI_BaiTan : public ActivityPanel {
 public:
  UI_BaiTan(App& app, Node& node);

  void refrushUI() override;
  void btnBaiTan(int index);

  // How many portions a sale sells from a stock of n at a share of s percent.
  static std::int32_t soldCount(std::int32_t n, std::int32_t s);

  std::int32_t select_index0 = 0;      // 0 cook, 1 sell, 2 hire
  std::int32_t select_index1 = 0;      // the food: 0 or 1
  std::int32_t baitan_step_index = 0;  // stage inside the stall or the hiring dialog

 private:
  void showActivities();
  void showFoods();
  void chooseActivity(int index);
  void cook(int food);
  void openShop();
  void offerStall(int food);
  void goOn();
  void hawk();
  void sell();
  void offerHire();
  void confirmHire();

  ListView list1_;
  Node& ui_info0;
  Node& ui_info1;
  Node& ui_info2;
  Node& txt_food0;
  Node& txt_food1;
  Node& txt_cooked;  // while cooking: the portions already cooked of each food
  Node& info0_txt;
  Node& txt_info0;
  Node& txt_info1;
  Node& btn_close;
  Node& btn_go_on;
  Node& info2_txt_info;
};

}  // namespace dl
