// Shopping and second-hand selling: one panel, buying or selling by game_work_type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ActivityPanel.hpp"

namespace dl {

class UI_Shop : public ActivityPanel, public GoodsShop {
 public:
  UI_Shop(App& app, Node& node);

  void refrushUI() override;
  std::string getSell_name(int index);
  std::int32_t getSell_num(int index);
  std::int32_t getSell_value(int index);
  void btnShop(int index);
  void btnSell(int index);
  // In its buying list, above the panel that sent the player here.
  void openToBuy() override;

  std::int32_t select_index = 0;
  std::vector<std::int32_t> sell_list;  // sell codes, in display order
  std::vector<std::int32_t> shop_list;  // rows of shop_data on sale, in display order

 private:
  std::vector<ListItem> shopItems();
  std::vector<ListItem> sellItems();
  void showList(const std::string& title, const std::vector<ListItem>& items, const std::string& emptyLine);
  void askQuestion(const std::string& question, const std::string& name, std::int32_t money);
  void confirmDeal();
  void confirmPurchase();
  void confirmSale();
  void closeBought();
  std::int32_t sellCode(int index) const;

  Node& ui_info0;
  Node& ui_info1;
  Node& txt_question;
  Node& txt_ask_name;
  Node& txt_ask_price;
  Node& txt_bought;
  Node& img_bought;
};

}  // namespace dl
