// The bank: the mortgage paid off in full with the bank's three messages, and the petty loan.
#include "activities/computer/UI_Bank.hpp"

#include <string>

#include "core/App.hpp"
#include "core/general.hpp"

namespace dl {

namespace {

constexpr int kMortgage = 0;
constexpr int kPettyLoan = 1;

const char* const kPayoffMessages[] = {
    "你好！确定收到了您的房贷还款！",
    "恭喜！您终于还清房贷了！从此再也不用每天睡觉前发愁还贷问题了！",
    "整个新世界敞开在你面前，去吧！追求您的人生巅峰！",
};
constexpr int kLastMessage = 2;

std::int32_t general(App& app, int row) {
  return app.general(row);
}
std::string money(std::int32_t n) {
  return App::getMoneyStr(n);
}

}  // namespace

UI_Bank::UI_Bank(App& app, Node& node)
    : ActivityPanel(app, node, "UI_Bank", {.layer = "ui_layer", .content = "ui_content", .header = "btnTop"}),
      ui_info0(node.find("ui_info0")),
      ui_info1(node.find("ui_info1")),
      ui_info2(node.find("ui_info2")),
      info1_txt_info(ui_info1.named("txt_info")) {
  bindings_.add("btnBank", [this](int i) { btnBank(i); });
  infoCodes({{0, "ui_info0", nullptr},
             {1, "ui_info0", [this] { takeLoan(); }},
             {10, "ui_info1", [this] { nextMessage(); }},
             {20, nullptr, [this] { repay(); }},
             {21, "ui_info2", nullptr}});
}

void UI_Bank::onOpen() {
  can_loan_money = general(app(), gen::loan_principal);
}

// --- the list

void UI_Bank::refrushUI() {
  std::vector<ListItem> items{{WORK_BANK, kMortgage, "提前还房贷", "", false}};
  if (app().state.is_petty_loan != 0) {
    items.push_back(
        {WORK_BANK, kPettyLoan, "还小额贷款", "（已借" + money(can_loan_money) + "元，" + dueNote() + "）", false});
  } else {
    items.push_back({WORK_BANK, kPettyLoan, "借小额贷款", "（未贷款）", false});
  }
  list_.rebuild(ui_step, "网上交易", kLargeItems, items);
  if (ui_step == 0) centreMortgageItem();
}

// The night the principal is taken back: the loan's term counted from the nights already slept.
std::string UI_Bank::dueNote() const {
  const std::int32_t left = satAdd(general(app(), gen::loan_term), satMul(app().state.petty_loan_day, -1));
  if (left <= 1) return "今晚到期";
  return std::to_string(left) + "晚后到期";
}

// The mortgage entry has no detail line: its name stands in the middle of the item.
void UI_Bank::centreMortgageItem() {
  Node& item = *list_.content.children().front();
  Node& txt0 = item.find("txt0");
  txt0.setAnchor({0.5f, 0.5f});
  txt0.setPivot({0.5f, 0.5f});
  txt0.setPosition({0, 0});
  txt0.setAlign(Align::Center);
  item.find("txt1").setActive(false);
}

// --- an entry pressed

void UI_Bank::btnBank(int index) {
  app().clickSound();
  if (ui_step != 0) return;
  select_index = index;
  if (index == kMortgage) {
    askMortgage();
  } else if (index == kPettyLoan) {
    if (app().state.is_petty_loan != 0) {
      askRepayLoan();
    } else {
      offerLoan();
    }
  }
}

void UI_Bank::askMortgage() {
  const std::int32_t balance = app().state.total_loan_num;
  if (balance <= 0) {
    app().makeTS("你的房贷已经还清了！不用再还了！当房奴习惯了吗？", 0);
    return;
  }
  ask(ui_info2, "你的房贷还剩" + money(balance) + "元没还清，你要提前还贷吗?", "先不还了...", "还！老子有钱！");
}

void UI_Bank::askRepayLoan() {
  ask(ui_info2, "你还欠银行小额借款" + money(can_loan_money) + "元，要现在还清吗?", "先不还了...",
      "还清" + money(can_loan_money) + "元");
}

void UI_Bank::offerLoan() {
  const std::string principal = money(can_loan_money);
  ask(ui_info0,
      "银行评估了你的财产证明，你可以借款" + principal + "元，借款后每天还" +
          std::to_string(general(app(), gen::loan_interest)) + "元利息。你可以提前还小额贷款，或第" +
          std::to_string(general(app(), gen::loan_term)) + "天强制扣除" + principal +
          "元偿还。还清本金后就不用还利息了，你要贷款吗?",
      "先不借了...", "借款" + principal + "元");
}

void UI_Bank::ask(Node& dialog, const std::string& text, const std::string& noLabel, const std::string& okLabel) {
  dialog.setActive(true);
  dialog.named("txt_info").setText(text);
  dialog.named("btn_no").find("txt").setText(noLabel);
  dialog.named("btn_ok").find("txt").setText(okLabel);
}

// The repayment the entry pressed asked for.
void UI_Bank::repay() {
  if (select_index == kMortgage) {
    ui_info2.setActive(false);
    repayMortgage();
  } else if (select_index == kPettyLoan) {
    repayLoan();
  }
}

// --- the petty loan

// The nights are counted from 0 again, so the night that follows is night 1 of this loan.
void UI_Bank::takeLoan() {
  App& a = app();
  a.makeTS_ex("银行给你发了一堆电子文档签名后，" + money(can_loan_money) +
                  "元贷款终于到你的账上了，每天的利息会自动扣除，记得要在" +
                  std::to_string(general(app(), gen::loan_term)) + "天内还清！",
              0);
  a.dealMoney(can_loan_money);
  a.set(a.state.is_petty_loan, 1);
  a.set(a.state.petty_loan_day, 0);
  refrushUI();
  presentResult("loan");
}

// Short of the principal the money prompt opens and the question stays beneath it.
void UI_Bank::repayLoan() {
  if (app().state.is_petty_loan == 0) {  // nothing is owed any more
    ui_info2.setActive(false);
    return;
  }
  if (!trySpend(can_loan_money)) return;
  ui_info2.setActive(false);
  App& a = app();
  a.makeTS("你的小额贷款已还清！\n感谢你的使用！", 0);
  a.set(a.state.is_petty_loan, 0);
  a.set(a.state.petty_loan_day, 0);
  refrushUI();
  presentResult("repay");
}

// --- the mortgage, in full or not at all

void UI_Bank::repayMortgage() {
  App& a = app();
  const std::int32_t balance = a.state.total_loan_num;
  if (balance <= 0) {  // nothing is owed any more: no payoff and no ending from it
    a.makeTS("你的房贷已经还清了！不用再还了！当房奴习惯了吗？", 0);
    return;
  }
  if (a.state.total_money < balance) {
    a.makeTS("银行对话框弹出:\n“你的钱不够啊，用什么还?”", 0);
    return;
  }
  a.dealMoney(satMul(balance, -1));
  a.dealLoan(satMul(balance, -1));
  showMessage(0);
  presentResult("mortgage");
}

void UI_Bank::showMessage(int k) {
  ui_info1.setActive(true);
  info1_txt_info.setText(kPayoffMessages[k]);
  success_return_index = k;
}

// The dialog is already hidden by its code; the last message closes it for good and the
// payoff's own scene follows (and after it the won ending, once every task is done).
void UI_Bank::nextMessage() {
  if (success_return_index >= 0 && success_return_index < kLastMessage) {
    showMessage(success_return_index + 1);
  } else if (success_return_index == kLastMessage) {
    app().makePayoff();
  }
}

}  // namespace dl
