// The bank: paying the whole mortgage off at once, and the petty loan taken and repaid.
#pragma once

#include <cstdint>

#include "core/ActivityPanel.hpp"

namespace dl {

class UI_Bank : public ActivityPanel {
 public:
  explicit UI_Bank(Node& node);

  void refrushUI() override;
  void btnBank(int index);

  std::int32_t select_index = 0;
  std::int32_t can_loan_money = 0;
  std::int32_t success_return_index = 0;

 private:
  void onOpen() override;
  void centreMortgageItem();
  void askMortgage();
  void askRepayLoan();
  void offerLoan();
  void takeLoan();
  void repayMortgage();
  void repayLoan();
  void showMessage(int k);
  void nextMessage();

  Node& ui_info1;
  Node& info1_txt_info;
};

}  // namespace dl
