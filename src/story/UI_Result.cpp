// The night's settlement: one step per press, charges on the press, incomes on showing.
#include "story/UI_Result.hpp"

#include "core/App.hpp"

namespace dl {

namespace {

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlack{0, 0, 0, 255};
constexpr int kSummary = -1;

App& app() {
  return App::share();
}
std::int32_t allRow(int r) {
  return app().all_data().cellInt(1, r);
}

}  // namespace

UI_Result::UI_Result(Node& node)
    : Panel(node, "UI_Result"),
      txt_info(node.find("img_talk/txt_info")),
      txt_other(node.find("img_talk/txt_other")),
      img_sleep(node.find("img_sleep")),
      img_talk(node.find("img_talk")) {
  bindings_.add("btnResult", [this](int i) { btnResult(i); });
}

bool UI_Result::finalTaskRunning() const {
  const GameState& s = app().state;
  return s.task_index <= 13 && app().task_data().cellInt(0, s.task_index) == 12;
}

void UI_Result::init() {
  img_sleep.setActive(false);
  in_sleeping = 0;
  count_sleep = 0;
  fillSlots();
  result_state = 0;
  countNight();
  refrushUI();
}

// Which steps are due is fixed now, from the state as the night begins.
void UI_Result::fillSlots() {
  const GameState& s = app().state;
  result_can_deal[0] = s.total_loan_num;
  result_can_deal[1] = 1;
  result_can_deal[2] = s.baitan_is_employ;
  result_can_deal[3] = s.is_petty_loan;
  result_can_deal[4] = s.is_petty_loan;
  result_can_deal[5] = 1;
  result_can_deal[6] = 1;
  result_can_deal[7] = finalTaskRunning() ? 1 : 0;
  result_can_deal[8] = 0;
  result_can_deal[9] = 0;
  result_can_deal[10] = s.total_loan_num;
  result_can_deal[11] = s.car_is_employ;
  result_can_deal[12] = s.truck_is_employ;
  result_can_deal[13] = s.baitan_is_employ;
  result_can_deal[14] = s.rubbish_is_buy;
}

void UI_Result::countNight() {
  App& a = app();
  GameState& s = a.state;
  s.game_day_num = satAdd(s.game_day_num, 1);
  a.save("game_day_num", s.game_day_num);
  if (s.baitan_is_employ == 1) {
    s.employ_day_baitan = satAdd(s.employ_day_baitan, 1);
    a.save("employ_day_baitan", s.employ_day_baitan);
  }
  if (s.is_petty_loan == 1) {
    s.petty_loan_day = satAdd(s.petty_loan_day, 1);
    a.save("petty_loan_day", s.petty_loan_day);
  }
  if (finalTaskRunning()) {
    s.get_1000W_day = satAdd(s.get_1000W_day, 1);
    a.save("get_1000W_day", s.get_1000W_day);
  }
}

void UI_Result::refrushUI() {
  txt_info.setActive(false);
  txt_other.setActive(false);
  result_state = kSummary;
  for (int i = 0; i < 20; ++i) {
    if (result_can_deal[static_cast<std::size_t>(i)] > 0) {
      result_state = i;
      break;
    }
  }
  showStep();
}

void UI_Result::showText(const std::string& text, bool red) {
  txt_info.setActive(true);
  txt_info.setText(text);
  txt_info.setTextColor(red ? kRed : kBlack);
}

void UI_Result::showStep() {
  App& a = app();
  const GameState& s = a.state;
  switch (result_state) {
    case 0:
      showText("银行扣除了你每天500元的房贷", true);
      img_talk.setActive(true);
      break;
    case 1:
      showText(s.total_loan_num != 0 ? "扣除了今天家庭生活费100元" : "房贷已经还清了，\n扣除了今天家庭生活费100元。",
               true);
      break;
    case 2:
      if (MONTH_NUM != 0 && s.employ_day_baitan % MONTH_NUM != 0) {
        showText(std::to_string(MONTH_NUM - s.employ_day_baitan) + "天后将扣除摆摊员工的工资5000元", false);
      } else {
        showText("扣除了摆摊员工的工资5000元", true);
      }
      break;
    case 3:
      showText("你在银行借的小额贷款，昨天还了利息" + std::to_string(allRow(33)) + "元。", true);
      break;
    case 4:
      showPettyLoanDue();
      break;
    case 5:
      startSleep();
      break;
    case 6:
      showText("你一觉醒来体力完全恢复，新的一天开始了！今天是你失业的第" + std::to_string(satAdd(s.game_day_num, 1)) +
                   "天..",
               false);
      a.usePower(a.maxPower());
      break;
    case 7:
      showFatherDays();
      break;
    case 10:
      showText("你还有" + App::getMoneyStr(s.total_loan_num) + "元的房贷要还！加油吧！奥利给！", false);
      break;
    case 11:
      payIncome("昨天你的出租网约车收入为", allRow(25));
      break;
    case 12:
      payIncome("昨天你的出租货车收入为", allRow(31));
      break;
    case 13:
      payIncome("昨天你的早点摊的盈亏为", a.services().random->range(allRow(9), allRow(10)));
      break;
    case 14:
      payIncome("昨天你的垃圾回收站的盈亏为", recyclingResult());
      break;
    case kSummary:
      showText("你现在的存款为" + App::getMoneyStr(s.total_money) + "元", false);
      break;
    default:
      break;
  }
}

void UI_Result::showPettyLoanDue() {
  const GameState& s = app().state;
  const std::int32_t term = allRow(34);
  if (term != 0 && s.petty_loan_day % term != 0) {
    showText("今天是第" + std::to_string(s.petty_loan_day) + "天，第" + std::to_string(term) +
                 "天银行自动扣钱来还款！\n请保证还款日资金充足，否则后果很严重！",
             false);
  } else if (s.total_money < allRow(32)) {
    showText("今天是小额贷款的还款日！但你的存款不足以还款...", true);
  } else {
    showText("今天是小额贷款的还款日，银行已从你的存款中转走" + App::getMoneyStr(allRow(32)) + "元完成还款。", true);
  }
}

void UI_Result::showFatherDays() {
  const std::int32_t days = FATHER_DAY - app().state.get_1000W_day;
  if (days < 1) {
    showText("医生预计父亲的生命大约在今天终止...最后的期限到了...", true);
  } else {
    txt_other.setActive(true);
    txt_other.setText("父亲最后的日子还剩" + std::to_string(days) + "天");
  }
}

void UI_Result::payIncome(const std::string& prefix, std::int32_t amount) {
  result_value = amount;
  showText(prefix + std::to_string(amount) + "元", false);
  app().dealMoney(amount);
}

std::int32_t UI_Result::recyclingResult() {
  Random& random = *app().services().random;
  if (random.range(0, 99) < allRow(16)) return random.range(allRow(14), allRow(15));
  return random.range(allRow(17), allRow(18));
}

void UI_Result::startSleep() {
  img_talk.setActive(false);
  img_tou_ming = 0;
  in_sleeping = 1;
  count_sleep = 0;
  img_sleep.setActive(true);
  setOverlayAlpha();
  app().playEffect(snd::as_sleep);
}

void UI_Result::btnResult(int) {
  app().clickSound();
  if (result_state >= 0 && result_state < 20) result_can_deal[static_cast<std::size_t>(result_state)] = 0;
  if (result_state == kSummary) {
    settleSummary();
  } else {
    settleStep();
  }
}

void UI_Result::settleStep() {
  App& a = app();
  GameState& s = a.state;
  switch (result_state) {
    case 0:
      a.dealMoney(-500);
      a.dealLoan(-500);
      dealResult();
      break;
    case 1:
      a.dealMoney(-100);
      dealResult();
      break;
    case 2:
      if (s.employ_day_baitan == MONTH_NUM) {
        s.employ_day_baitan = 0;
        a.save("employ_day_baitan", 0);
        a.dealMoney(-5000);
        dealResult();
      } else {
        refrushUI();
      }
      break;
    case 3:
      a.dealMoney(satMul(allRow(33), -1));
      dealResult();
      break;
    case 4:
      if (s.petty_loan_day == allRow(34)) {
        s.petty_loan_day = 0;
        a.save("petty_loan_day", 0);
        s.is_petty_loan = 0;
        a.save("is_petty_loan", 0);
        a.dealMoney(satMul(allRow(32), -1));
        dealResult();
      } else {
        refrushUI();
      }
      break;
    case 5:
    case 6:
    case 7:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
      refrushUI();
      break;
    default:
      break;
  }
}

void UI_Result::settleSummary() {
  App& a = app();
  if (a.state.total_money <= 0) {
    dealResult();
    return;
  }
  node_.setActive(false);
  if (finalTaskRunning() && FATHER_DAY - a.state.get_1000W_day <= 0) a.dealGameEnd();
}

void UI_Result::dealResult() {
  if (app().state.total_money > 0) {
    refrushUI();
    return;
  }
  node_.setActive(false);
  app().dealEnd(0);
}

void UI_Result::setOverlayAlpha() {
  img_sleep.setFillColor({0, 0, 0, static_cast<std::uint8_t>(img_tou_ming)});
}

void UI_Result::darken() {
  if (img_tou_ming <= 254) img_tou_ming += 10;
  if (img_tou_ming >= 255) {
    img_tou_ming = 255;
    in_sleeping = 2;
  }
  setOverlayAlpha();
}

bool UI_Result::stayDark(float dt) {
  count_sleep += dt;
  if (count_sleep < 1.2f - 1e-4f) return true;
  in_sleeping = 3;
  count_sleep = 0;
  return false;
}

void UI_Result::brighten() {
  if (img_tou_ming >= 1) img_tou_ming -= 15;
  if (img_tou_ming > 0) {
    setOverlayAlpha();
    return;
  }
  img_tou_ming = 0;
  in_sleeping = 0;
  count_sleep = 0;
  setOverlayAlpha();
  result_can_deal[5] = 0;
  img_sleep.setActive(false);
  img_talk.setActive(true);
  refrushUI();
}

// Phases run in order within one step, so a finished phase hands over at once.
void UI_Result::onFixedStep(float dt) {
  if (in_sleeping == 1) darken();
  if (in_sleeping == 2 && stayDark(dt)) return;
  if (in_sleeping == 3) brighten();
}

}  // namespace dl
