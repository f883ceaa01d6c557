// Shopping and second-hand selling: one panel, buying or selling by game_work_type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ListPanel.hpp"
#include "core/Panel.hpp"

namespace dl {

class UI_Shop : public Panel, public MenuEntry {
 public:
  explicit UI_Shop(Node& node);

  void init();
  void refrushUI();
  std::string getSell_name(int index);
  std::int32_t getSell_num(int index);
  std::int32_t getSell_value(int index);
  void btnShop(int index);
  void btnSell(int index);
  void btnInfo(int index);
  void btnPress(int index);
  void openFromMenu() override { init(); }

  std::int32_t ui_step = 0;
  std::int32_t select_index = 0;
  std::vector<std::int32_t> sell_list;  // sell codes, in display order
  std::vector<std::int32_t> shop_list;  // rows of shop_data on sale, in display order

 private:
  std::vector<ListItem> shopItems();
  std::vector<ListItem> sellItems();
  void showList(const std::string& title, const std::vector<ListItem>& items);
  void askQuestion(const std::string& question, const std::string& name, std::int32_t money);
  void confirmPurchase();
  void confirmSale();
  void refrushStall();
  std::int32_t sellCode(int index) const;

  ListView list_;
  Node& ui_info0;
  Node& ui_info1;
  Node& txt_question;
  Node& txt_ask_name;
  Node& txt_ask_price;
  Node& txt_bought;
};

}  // namespace dl
