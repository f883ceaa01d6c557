// The bank, played through the layout: the list, the petty loan taken, repaid and taken again
// across restarts and real nights, the mortgage paid off with its messages and the won ending.
#include <algorithm>
#include <functional>

#include "core/general.hpp"
#include "harness.hpp"
#include "story/UI_Result.hpp"

namespace dl {
namespace {

using test::GameFixture;
using test::Prefs;

constexpr const char* kEntry = "ui_computer/btn_press6";
constexpr const char* kMortgageItem = "ui_bank/ui_content/#0";
constexpr const char* kLoanItem = "ui_bank/ui_content/#1";
constexpr const char* kAlreadyPaid = "你的房贷已经还清了！不用再还了！当房奴习惯了吗？";
constexpr const char* kTooLittle = "银行对话框弹出:\n“你的钱不够啊，用什么还?”";
constexpr const char* kLoanRepaid = "你的小额贷款已还清！\n感谢你的使用！";
const char* const kPayoff[] = {"你好！确定收到了您的房贷还款！",
                               "恭喜！您终于还清房贷了！从此再也不用每天睡觉前发愁还贷问题了！",
                               "整个新世界敞开在你面前，去吧！追求您的人生巅峰！"};

struct Bank : GameFixture {
  // A small loan so that a whole term fits in a test: 3000 yuan, 50 a night, due on night 3.
  Playthrough& open(const Prefs& prefs, std::vector<test::CellEdit> cells = {}) {
    return openActivity(kEntry, prefs, cells);
  }
  static std::vector<test::CellEdit> smallLoan(int principal = 3000) {
    return {{"all_data.csv", 1, gen::loan_principal, principal},
            {"all_data.csv", 1, gen::loan_interest, 50},
            {"all_data.csv", 1, gen::loan_term, 3}};
  }
  std::int32_t money() { return game->app().state.total_money; }
  // The bank's own question on screen: the loan offer (ui_info0) or a repayment (ui_info2).
  std::string asking() { return game->shown("ui_bank/ui_info0") ? "ui_bank/ui_info0" : "ui_bank/ui_info2"; }
  std::string question() { return game->text(asking() + "/txt_info"); }
  std::string noLabel() { return game->text(asking() + "/btn_no/txt"); }
  std::string yesLabel() { return game->text(asking() + "/btn_ok/txt"); }
  std::string popup() { return game->text("ui_ts_info/txt_info"); }
  void closePopup() { game->press("ui_ts_info/btn_ts0"); }
  void takeLoan() {
    game->press(kLoanItem);
    game->press("ui_bank/ui_info0/btn_ok");
    game->press("ui_ts_info2/btn_ts_ex0");
  }
  void repayLoan() {
    game->press(kLoanItem);
    game->press("ui_bank/ui_info2/btn_ok");
    closePopup();
  }
  void reopenAfterRestart() {
    game->restart();
    openFromMenu(kEntry);
  }
  // From the bank to bed and through the whole night; the texts of the loan's two steps.
  std::vector<std::string> sleepTonight() {
    game->press("ui_bank/bn_close");
    game->press("ui_computer/btn_press10");
    game->press("btn_main0");
    game->press("ui_sleep/btn_sleep1");
    UI_Result& night = game->app().panel<UI_Result>();
    std::vector<std::string> loanTexts;
    for (int guard = 0; guard < 30 && game->shown("ui_result"); ++guard) {
      if (night.result_state == 5) {
        game->fixedSteps(101);
        continue;
      }
      if (night.result_state == 3 || night.result_state == 4) loanTexts.push_back(game->text("ui_result/txt_info"));
      game->press("ui_result/btn_result");
    }
    EXPECT_FALSE(game->shown("ui_result"));
    openFromMenu(kEntry);
    return loanTexts;
  }
  std::string countdown(int day) {
    return "今天是第" + std::to_string(day) + "天，第3天银行自动扣钱来还款！\n请保证还款日资金充足，否则后果很严重！";
  }
};

TEST_F(Bank, TheListOffersTheMortgageAndTheLoanItsStateAllows) {
  // An open loan says when it falls due: the nights left of its term of 20, the last one tonight.
  struct Case {
    std::int32_t loanOpen;
    std::int32_t nightsSlept;
    const char* txt0;
    const char* txt1;
  };
  const Case cases[] = {{0, 0, "借小额贷款", "（未贷款）"},
                        {1, 0, "还小额贷款", "（已借2万元，20晚后到期）"},
                        {1, 18, "还小额贷款", "（已借2万元，2晚后到期）"},
                        {1, 19, "还小额贷款", "（已借2万元，今晚到期）"}};
  for (const Case& c : cases) {
    Playthrough& g = open({{"is_petty_loan", c.loanOpen}, {"petty_loan_day", c.nightsSlept}},
                          {{"all_data.csv", 1, gen::loan_principal, 20000}, {"all_data.csv", 1, gen::loan_term, 20}});
    EXPECT_EQ(g.text("ui_bank/txt_name"), "网上交易");
    EXPECT_FALSE(g.shown("ui_bank/bn_back"));
    EXPECT_TRUE(g.shown("ui_bank/bn_close"));
    auto items = test::shownItems(g, "ui_bank/ui_content");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].txt0, "提前还房贷");
    EXPECT_FALSE(g.shown(std::string(kMortgageItem) + "/txt1"));
    Node& name = g.node(std::string(kMortgageItem) + "/txt0");  // in the middle of its item
    EXPECT_EQ(name.anchor().x, 0.5f);
    EXPECT_EQ(name.position().x, 0);
    EXPECT_EQ(name.position().y, 0);
    EXPECT_EQ(items[0].y, -80);
    EXPECT_EQ(items[1].txt0, c.txt0) << c.loanOpen << " " << c.nightsSlept;
    EXPECT_EQ(items[1].txt1, c.txt1);
    EXPECT_EQ(items[1].color1, (Color{0, 0, 0, 255}));
    EXPECT_EQ(items[1].y, -240);
    EXPECT_EQ(items[1].kind, WORK_BANK);
  }
}

TEST_F(Bank, ALoanIsOfferedTakenRepaidAndTakenAgainAcrossRestarts) {
  Playthrough& g = open({{"total_money", 1000}}, {{"all_data.csv", 1, gen::loan_principal, 20000}});
  const int interest = g.app().general(gen::loan_interest);
  const int term = g.app().general(gen::loan_term);
  g.press(kLoanItem);
  EXPECT_EQ(question(), "银行评估了你的财产证明，你可以借款2万元，借款后每天还" + std::to_string(interest) +
                            "元利息。你可以提前还小额贷款，或第" + std::to_string(term) +
                            "天强制扣除2万元偿还。还清本金后就不用还利息了，你要贷款吗?");
  EXPECT_EQ(noLabel(), "先不借了...");
  EXPECT_EQ(yesLabel(), "借款2万元");
  g.press("ui_bank/ui_info0/btn_no");  // declining changes nothing
  EXPECT_FALSE(g.shown("ui_bank/ui_info0"));
  EXPECT_EQ(money(), 1000);
  EXPECT_EQ(g.pref("is_petty_loan"), 0);

  g.press(kLoanItem);
  g.press("ui_bank/ui_info0/btn_ok");
  EXPECT_FALSE(g.shown("ui_bank/ui_info0"));
  EXPECT_EQ(g.text("ui_ts_info2/txt_info"),
            "银行给你发了一堆电子文档签名后，2万元贷款终于到你的账上了，每天的利息会自动扣除，记得要在" +
                std::to_string(term) + "天内还清！");
  g.press("ui_ts_info2/btn_ts_ex0");
  EXPECT_EQ(money(), 21000);
  EXPECT_EQ(g.pref("total_money"), 21000);
  EXPECT_EQ(g.pref("is_petty_loan"), 1);
  EXPECT_EQ(g.pref("petty_loan_day"), 0);

  reopenAfterRestart();
  EXPECT_EQ(test::shownItems(g, "ui_bank/ui_content")[1].txt0, "还小额贷款");
  g.press(kLoanItem);  // an open loan offers only its repayment
  EXPECT_EQ(question(), "你还欠银行小额借款2万元，要现在还清吗?");
  EXPECT_EQ(noLabel(), "先不还了...");
  EXPECT_EQ(yesLabel(), "还清2万元");
  g.press("ui_bank/ui_info2/btn_ok");
  EXPECT_EQ(popup(), kLoanRepaid);
  closePopup();
  EXPECT_EQ(money(), 1000);
  EXPECT_EQ(g.pref("is_petty_loan"), 0);
  EXPECT_EQ(g.pref("petty_loan_day"), 0);

  reopenAfterRestart();
  EXPECT_EQ(test::shownItems(g, "ui_bank/ui_content")[1].txt1, "（未贷款）");
  takeLoan();
  EXPECT_EQ(money(), 21000);
  EXPECT_EQ(g.pref("is_petty_loan"), 1);
  EXPECT_EQ(test::shownItems(g, "ui_bank/ui_content")[1].txt1,
            "（已借2万元，" + std::to_string(g.app().general(gen::loan_term)) + "晚后到期）");
}

// Savings equal to the principal are enough; a yuan short opens the money prompt over the
// question, which stays for a second try.
TEST_F(Bank, RepayingTheLoanNeedsThePrincipalToTheYuan) {
  struct Case {
    std::int32_t savings;
    bool repaid;
  };
  for (const Case& c : {Case{3000, true}, Case{2999, false}}) {
    Playthrough& g = open({{"total_money", c.savings}, {"is_petty_loan", 1}, {"petty_loan_day", 2}}, smallLoan());
    g.press(kLoanItem);
    g.press("ui_bank/ui_info2/btn_ok");
    EXPECT_EQ(g.pref("is_petty_loan"), c.repaid ? 0 : 1) << c.savings;
    EXPECT_EQ(g.pref("petty_loan_day"), c.repaid ? 0 : 2);
    EXPECT_EQ(money(), c.repaid ? 0 : 2999);
    EXPECT_EQ(g.shown("ui_ts_money"), !c.repaid);
    EXPECT_EQ(g.shown("ui_bank/ui_info2"), !c.repaid);
    if (c.repaid) {
      EXPECT_EQ(popup(), kLoanRepaid);
      continue;
    }
    EXPECT_EQ(question(), "你还欠银行小额借款3000元，要现在还清吗?");
    g.press("ui_ts_money/btn_close");  // videos are on: the prompt closes from its corner
    g.press("ui_bank/ui_info2/btn_no");
    EXPECT_FALSE(g.shown("ui_bank/ui_info2"));
    EXPECT_EQ(money(), 2999);
    EXPECT_EQ(test::shownItems(g, "ui_bank/ui_content")[1].txt0, "还小额贷款");
  }
}

// The real nights: each one charges the interest and counts; the third collects the principal.
// A loan repaid early and taken again counts from night 1 again.
TEST_F(Bank, TheNightsCountTheLoanAndTheDueNightCollectsIt) {
  Playthrough& g = open({{"total_money", 10000}, {"total_loan_num", 0}, {"is_music", 0}}, smallLoan());
  takeLoan();
  EXPECT_EQ(money(), 13000);
  const std::string interest = "你在银行借的小额贷款，昨天还了利息50元。";
  EXPECT_EQ(sleepTonight(), (std::vector<std::string>{interest, countdown(1)}));
  EXPECT_EQ(money(), 13000 - 100 - 50);
  EXPECT_EQ(g.pref("petty_loan_day"), 1);
  EXPECT_EQ(test::shownItems(g, "ui_bank/ui_content")[1].txt1, "（已借3000元，2晚后到期）");

  repayLoan();  // a night into the loan
  EXPECT_EQ(money(), 10000 - 150);
  EXPECT_EQ(sleepTonight(), std::vector<std::string>{});  // no loan, no interest
  EXPECT_EQ(money(), 10000 - 250);

  takeLoan();
  EXPECT_EQ(sleepTonight(), (std::vector<std::string>{interest, countdown(1)}));
  EXPECT_EQ(sleepTonight(), (std::vector<std::string>{interest, countdown(2)}));
  EXPECT_EQ(g.pref("is_petty_loan"), 1);
  const std::int32_t beforeDue = money();
  EXPECT_EQ(sleepTonight(),
            (std::vector<std::string>{interest, "今天是小额贷款的还款日，银行已从你的存款中转走3000元完成还款。"}));
  EXPECT_EQ(money(), beforeDue - 100 - 50 - 3000);
  EXPECT_EQ(g.pref("is_petty_loan"), 0);
  EXPECT_EQ(g.pref("petty_loan_day"), 0);
  EXPECT_EQ(test::shownItems(g, "ui_bank/ui_content")[1].txt0, "借小额贷款");
  EXPECT_EQ(sleepTonight(), std::vector<std::string>{});
}

TEST_F(Bank, TheMortgageIsPaidInFullOrNotAtAll) {
  struct Case {
    std::int32_t savings;
    bool paid;
  };
  for (const Case& c : {Case{50000, true}, Case{49999, false}}) {
    Playthrough& g = open({{"total_money", c.savings}, {"total_loan_num", 50000}, {"task_index", 5}});
    g.press(kMortgageItem);
    EXPECT_EQ(question(), "你的房贷还剩5万元没还清，你要提前还贷吗?");
    EXPECT_EQ(noLabel(), "先不还了...");
    EXPECT_EQ(yesLabel(), "还！老子有钱！");
    g.press("ui_bank/ui_info2/btn_ok");
    EXPECT_FALSE(g.shown("ui_bank/ui_info2"));
    EXPECT_EQ(g.pref("total_money"), c.paid ? 0 : 49999) << c.savings;
    EXPECT_EQ(g.pref("total_loan_num"), c.paid ? 0 : 50000);
    EXPECT_EQ(g.shown("ui_bank/ui_info1"), c.paid);
    if (!c.paid) {
      EXPECT_EQ(popup(), kTooLittle);
      continue;
    }
    EXPECT_FALSE(g.shown("btn_repay"));  // the top bar knows at once
    for (const char* message : kPayoff) {
      EXPECT_EQ(g.text("ui_bank/ui_info1/txt_info"), message);
      g.press("ui_bank/btn_info10");
    }
    // Tasks remain: the messages close, the payoff's scene shows, and the game goes on at the bank.
    EXPECT_FALSE(g.shown("ui_bank/ui_info1"));
    EXPECT_TRUE(g.shown("ui_payoff"));
    g.press("ui_payoff/btn_ok");
    EXPECT_FALSE(g.shown("ui_payoff"));
    EXPECT_FALSE(g.shown("ui_end"));
    EXPECT_TRUE(g.shown("ui_bank"));
    g.press(kMortgageItem);
    EXPECT_EQ(popup(), kAlreadyPaid);
    EXPECT_FALSE(g.shown("ui_bank/ui_info2"));
  }
}

TEST_F(Bank, PayingOffAfterTheLastTaskWinsTheGame) {
  Playthrough& g = open({{"total_money", 300000}, {"total_loan_num", 120000}, {"task_index", 14}});
  g.press(kMortgageItem);
  g.press("ui_bank/ui_info2/btn_ok");
  EXPECT_EQ(money(), 180000);
  g.press("ui_bank/btn_info10");
  g.press("ui_bank/btn_info10");
  EXPECT_FALSE(g.shown("ui_end"));
  g.press("ui_bank/btn_info10");
  EXPECT_TRUE(g.shown("ui_payoff"));
  EXPECT_FALSE(g.shown("ui_end"));
  g.press("ui_payoff/btn_ok");
  EXPECT_TRUE(g.shown("ui_end/img_win"));
  EXPECT_FALSE(g.shown("ui_end/img_end"));
  EXPECT_FALSE(g.shown("ui_end/btn_close"));
  const auto& played = g.sound.played;
  EXPECT_NE(std::find(played.begin(), played.end(), "as_gameover"), played.end());
  g.press("ui_end/img_win");
  EXPECT_EQ(g.pref("total_money"), 10000);  // a new game
}

// A player who quits after any step of a loan's life finds it as they left it: every saved
// field comes back as the game held it, and the bank's list says the same.
TEST_F(Bank, TheLoanComesBackAsItWasAfterARestartAtEveryStep) {
  Playthrough& g = open({{"total_money", 10000}, {"total_loan_num", 0}, {"is_music", 0}}, smallLoan());
  struct Step {
    const char* what;
    std::function<void()> play;
    const char* loanItem;  // the loan's line in the list after it
  };
  const Step steps[] = {{"taken", [&] { takeLoan(); }, "（已借3000元，3晚后到期）"},
                        {"a night", [&] { sleepTonight(); }, "（已借3000元，2晚后到期）"},
                        {"repaid early", [&] { repayLoan(); }, "（未贷款）"},
                        {"taken again", [&] { takeLoan(); }, "（已借3000元，3晚后到期）"},
                        {"a night of the new loan", [&] { sleepTonight(); }, "（已借3000元，2晚后到期）"},
                        {"its last night", [&] { sleepTonight(); }, "（已借3000元，今晚到期）"},
                        {"collected", [&] { sleepTonight(); }, "（未贷款）"}};
  for (const Step& step : steps) {
    step.play();
    ASSERT_EQ(test::shownItems(g, "ui_bank/ui_content")[1].txt1, step.loanItem) << step.what;
    for (const std::string& change : test::restartChanges(g)) ADD_FAILURE() << step.what << ": " << change;
    openFromMenu(kEntry);
    EXPECT_EQ(test::shownItems(g, "ui_bank/ui_content")[1].txt1, step.loanItem) << step.what << ", restarted";
  }
}

// Cases the tables or the order of events leave open: nothing breaks and no count goes wrong.
TEST_F(Bank, AZeroPrincipalAndAMortgageGoneBeforeTheAnswer) {
  Playthrough& g =
      open({{"total_money", 0}, {"total_loan_num", 800}, {"task_index", 14}, {"is_music", 0}}, smallLoan(0));
  takeLoan();  // a loan of nothing: open, nothing paid in
  EXPECT_EQ(money(), 0);
  EXPECT_EQ(g.pref("is_petty_loan"), 1);
  EXPECT_EQ(test::shownItems(g, "ui_bank/ui_content")[1].txt1, "（已借0元，3晚后到期）");
  repayLoan();  // and nothing to pay back, even with empty savings
  EXPECT_EQ(g.pref("is_petty_loan"), 0);
  EXPECT_FALSE(g.shown("ui_ts_money"));

  // The mortgage is cleared while the question is up: yes is told it is paid, no ending.
  g.app().state.total_money = 5000;
  saveMayDiffer = true;
  g.press(kMortgageItem);
  g.app().dealLoan(-800);
  g.press("ui_bank/ui_info2/btn_ok");
  EXPECT_EQ(popup(), kAlreadyPaid);
  EXPECT_FALSE(g.shown("ui_bank/ui_info1"));
  EXPECT_FALSE(g.shown("ui_end"));
  EXPECT_EQ(money(), 5000);
}

}  // namespace
}  // namespace dl
