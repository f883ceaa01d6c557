// The bank: paying the whole mortgage off at once, and the petty loan taken and repaid.
#pragma once

#include <cstdint>
#include <string>

#include "core/ActivityPanel.hpp"

namespace dl {

class UI_Bank : public ActivityPanel {
 public:
  UI_Bank(App& app, Node& node);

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
  void repay();
  void repayLoan();
  void showMessage(int k);
  void nextMessage();
  // The panel's own yes/no dialog with its question and its two buttons' labels.
  void ask(Node& dialog, const std::string& text, const std::string& noLabel, const std::string& okLabel);
  std::string dueNote() const;

  Node& ui_info0;
  Node& ui_info1;
  Node& ui_info2;
  Node& info1_txt_info;
};

}  // namespace dl
