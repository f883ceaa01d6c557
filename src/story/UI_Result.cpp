// The night's settlement: one table of steps, one step per press, charges on the press,
// incomes on showing.
#include "story/UI_Result.hpp"

#include "core/App.hpp"

namespace dl {

namespace {

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlack{0, 0, 0, 255};
constexpr int kSummary = -1;
constexpr int kSleep = 5;
constexpr float kDarkSeconds = 1.2f;  // how long the night stays dark between the fades

App& app() {
  return App::share();
}
std::int32_t allRow(int r) {
  return app().general(r);
}

bool finalTaskRunning(const GameState& s) {
  return s.task_index <= 13 && app().task_data().cellInt(0, s.task_index) == 12;
}

std::int32_t always(const GameState&) {
  return 1;
}

// The station gains by its chance in a hundred, else it loses.
std::int32_t recyclingResult() {
  Random& random = *app().services().random;
  if (random.range(0, 99) < allRow(gen::station_gain_chance))
    return random.range(allRow(gen::station_gain_least), allRow(gen::station_gain_most));
  return random.range(allRow(gen::station_loss_least), allRow(gen::station_loss_most));
}

// A charge that empties the savings ends the game at once.
void payMortgage(UI_Result& r) {
  app().dealMoney(-500);
  app().dealLoan(-500);
  r.dealResult();
}

void payFamilyCosts(UI_Result& r) {
  app().dealMoney(-100);
  r.dealResult();
}

// The wage is taken on the employee's MONTH_NUM-th day, which starts their month over.
void payWageOnItsDay(UI_Result& r) {
  GameState& s = app().state;
  if (s.employ_day_baitan != r.MONTH_NUM) {
    r.refrushUI();
    return;
  }
  s.employ_day_baitan = 0;
  app().save("employ_day_baitan", 0);
  app().dealMoney(-5000);
  r.dealResult();
}

void payInterest(UI_Result& r) {
  app().dealMoney(satMul(allRow(gen::loan_interest), -1));
  r.dealResult();
}

// On the loan's last day the bank takes the sum back and the loan is closed.
void repayPettyLoanOnItsDay(UI_Result& r) {
  GameState& s = app().state;
  if (s.petty_loan_day != allRow(gen::loan_term)) {
    r.refrushUI();
    return;
  }
  s.petty_loan_day = 0;
  app().save("petty_loan_day", 0);
  s.is_petty_loan = 0;
  app().save("is_petty_loan", 0);
  app().dealMoney(satMul(allRow(gen::loan_principal), -1));
  r.dealResult();
}

void moveOn(UI_Result& r) {
  r.refrushUI();
}

// With savings left the night closes; on the father's last day the final reckoning opens.
void closeNight(UI_Result& r) {
  const GameState& s = app().state;
  if (s.total_money <= 0) {
    r.dealResult();
    return;
  }
  r.node().setActive(false);
  r.endNight();
  app().services().prefs->requestBackup();  // a settled night is a good state to keep a copy of
  if (finalTaskRunning(s) && r.FATHER_DAY - s.get_1000W_day <= 0) app().dealGameEnd();
}

// Every step's number fits a slot, and no two steps share one.
template <class Steps>
constexpr bool eachStepHasItsOwnSlot(const Steps& steps) {
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const int n = steps[i].number;
    if (n != kSummary && (n < 0 || n >= static_cast<int>(UI_Result::kSlots))) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (steps[j].number == n) return false;
    }
  }
  return true;
}

}  // namespace

// The steps of the night as {number, due, show, settle}; they are shown in the order of their
// numbers, and adding a step is adding a row.
std::span<const UI_Result::Step> UI_Result::steps() {
  static constexpr Step kSteps[] = {
      {0, [](const GameState& s) { return s.total_loan_num; },
       [](UI_Result& r) {
         r.showText("银行扣除了你每天500元的房贷", kRed);
         r.img_talk.setActive(true);
       },
       payMortgage},
      {1, always,
       [](UI_Result& r) {
         r.showText(app().state.total_loan_num != 0 ? "扣除了今天家庭生活费100元"
                                                    : "房贷已经还清了，\n扣除了今天家庭生活费100元。",
                    kRed);
       },
       payFamilyCosts},
      {2, [](const GameState& s) { return s.baitan_is_employ; }, [](UI_Result& r) { r.showWageDay(); },
       payWageOnItsDay},
      {3, [](const GameState& s) { return s.is_petty_loan; },
       [](UI_Result& r) {
         r.showText("你在银行借的小额贷款，昨天还了利息" + std::to_string(allRow(gen::loan_interest)) + "元。", kRed);
       },
       payInterest},
      {4, [](const GameState& s) { return s.is_petty_loan; }, [](UI_Result& r) { r.showPettyLoanDue(); },
       repayPettyLoanOnItsDay},
      {kSleep, always, [](UI_Result& r) { r.startSleep(); }, moveOn},
      {6, always,
       [](UI_Result& r) {
         r.showText("你一觉醒来体力完全恢复，新的一天开始了！今天是你失业的第" +
                        std::to_string(satAdd(app().state.game_day_num, 1)) + "天..",
                    kBlack);
         if (!r.resuming()) app().usePower(app().maxPower());
       },
       moveOn},
      {7, [](const GameState& s) { return finalTaskRunning(s) ? 1 : 0; }, [](UI_Result& r) { r.showFatherDays(); },
       moveOn},
      {10, [](const GameState& s) { return s.total_loan_num; },
       [](UI_Result& r) {
         r.showText("你还有" + App::getMoneyStr(app().state.total_loan_num) + "元的房贷要还！加油吧！奥利给！", kBlack);
       },
       moveOn},
      {11, [](const GameState& s) { return s.car_is_employ; },
       [](UI_Result& r) { r.payIncome("昨天你的出租网约车收入为", allRow(gen::car_rent)); }, moveOn},
      {12, [](const GameState& s) { return s.truck_is_employ; },
       [](UI_Result& r) { r.payIncome("昨天你的出租货车收入为", allRow(gen::truck_rent)); }, moveOn},
      {13, [](const GameState& s) { return s.baitan_is_employ; },
       [](UI_Result& r) {
         if (r.resuming()) return r.payIncome("昨天你的早点摊的盈亏为", 0);
         r.payIncome("昨天你的早点摊的盈亏为",
                     app().services().random->range(allRow(gen::employ_night_least), allRow(gen::employ_night_most)));
       },
       moveOn},
      {14, [](const GameState& s) { return s.rubbish_is_buy; },
       [](UI_Result& r) { r.payIncome("昨天你的垃圾回收站的盈亏为", r.resuming() ? 0 : recyclingResult()); }, moveOn},
      {kSummary, nullptr,
       [](UI_Result& r) { r.showText("你现在的存款为" + App::getMoneyStr(app().state.total_money) + "元", kBlack); },
       closeNight},
  };
  static_assert(eachStepHasItsOwnSlot(kSteps));
  return kSteps;
}

const UI_Result::Step* UI_Result::findStep(int number) {
  for (const Step& step : steps()) {
    if (step.number == number) return &step;
  }
  return nullptr;
}

UI_Result::UI_Result(Node& node)
    : Panel(node, "UI_Result"),
      txt_info(node.find("img_talk/txt_info")),
      txt_other(node.find("img_talk/txt_other")),
      img_sleep(node.find("img_sleep")),
      img_talk(node.find("img_talk")),
      sleep_scene_(img_sleep) {
  bindings_.add("btnResult", [this](int i) { btnResult(i); });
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
  result_can_deal.fill(0);
  for (const Step& step : steps()) {
    if (step.due) result_can_deal[static_cast<std::size_t>(step.number)] = step.due(app().state);
  }
}

void UI_Result::countNight() {
  App& a = app();
  GameState& s = a.state;
  a.recordDay(satAdd(s.game_day_num, 1));  // the day now ending, as the night finds it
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
  if (finalTaskRunning(s)) {
    s.get_1000W_day = satAdd(s.get_1000W_day, 1);
    a.save("get_1000W_day", s.get_1000W_day);
  }
}

// The lowest-numbered step still due, or the summary when none is.
int UI_Result::firstDueStep() const {
  for (std::size_t i = 0; i < kSlots; ++i) {
    if (result_can_deal[i] > 0) return static_cast<int>(i);
  }
  return kSummary;
}

void UI_Result::refrushUI() {
  txt_info.setActive(false);
  txt_other.setActive(false);
  result_state = firstDueStep();
  showStep();
  saveProgress();
}

// What a restart needs to reopen the night here, stored with the step that led to it.
void UI_Result::saveProgress() {
  App& a = app();
  GameState& s = a.state;
  std::int32_t due = 0;
  for (std::size_t i = 0; i < kSlots; ++i) {
    if (result_can_deal[i] > 0) due |= std::int32_t{1} << i;
  }
  const std::pair<std::int32_t GameState::*, std::int32_t> fields[] = {{&GameState::night_open, 1},
                                                                       {&GameState::night_step, result_state},
                                                                       {&GameState::night_due, due},
                                                                       {&GameState::night_value, result_value}};
  a.services().prefs->deferSyncUntilBackup();  // the night's steps reach the disk with its backup
  const char* keys[] = {"night_open", "night_step", "night_due", "night_value"};
  for (std::size_t i = 0; i < 4; ++i) {
    s.*fields[i].first = fields[i].second;
    a.save(keys[i], fields[i].second);
  }
}

void UI_Result::endNight() {
  app().state.night_open = 0;
  app().save("night_open", 0);
}

void UI_Result::resume() {
  const GameState& s = app().state;
  if (s.night_open != 1) return;
  node_.setActive(true);
  img_sleep.setActive(false);
  img_talk.setActive(true);
  txt_info.setActive(false);
  txt_other.setActive(false);
  in_sleeping = 0;
  count_sleep = 0;
  for (std::size_t i = 0; i < kSlots; ++i) result_can_deal[i] = (s.night_due >> i) & 1;
  result_state = s.night_step;
  result_value = s.night_value;
  resuming_ = true;
  showStep();
  resuming_ = false;
}

void UI_Result::showStep() {
  if (const Step* step = findStep(result_state)) step->show(*this);
}

void UI_Result::btnResult(int) {
  app().clickSound();
  if (result_state >= 0 && result_state < static_cast<int>(kSlots)) {
    result_can_deal[static_cast<std::size_t>(result_state)] = 0;
  }
  if (const Step* step = findStep(result_state)) step->settle(*this);
}

void UI_Result::showText(const std::string& text, Color color) {
  txt_info.setActive(true);
  txt_info.setText(text);
  txt_info.setTextColor(color);
}

// A countdown to the wage until its day, then the wage itself.
void UI_Result::showWageDay() {
  const std::int32_t day = app().state.employ_day_baitan;
  if (MONTH_NUM != 0 && day % MONTH_NUM != 0) {
    showText(std::to_string(MONTH_NUM - day) + "天后将扣除摆摊员工的工资5000元", kBlack);
  } else {
    showText("扣除了摆摊员工的工资5000元", kRed);
  }
}

void UI_Result::showPettyLoanDue() {
  const GameState& s = app().state;
  const std::int32_t term = allRow(gen::loan_term);
  if (term != 0 && s.petty_loan_day % term != 0) {
    showText("今天是第" + std::to_string(s.petty_loan_day) + "天，第" + std::to_string(term) +
                 "天银行自动扣钱来还款！\n请保证还款日资金充足，否则后果很严重！",
             kBlack);
  } else if (s.total_money < allRow(gen::loan_principal)) {
    showText("今天是小额贷款的还款日！但你的存款不足以还款...", kRed);
  } else {
    showText("今天是小额贷款的还款日，银行已从你的存款中转走" + App::getMoneyStr(allRow(gen::loan_principal)) +
                 "元完成还款。",
             kRed);
  }
}

void UI_Result::showFatherDays() {
  const std::int32_t days = FATHER_DAY - app().state.get_1000W_day;
  if (days < 1) {
    showText("医生预计父亲的生命大约在今天终止...最后的期限到了...", kRed);
  } else {
    txt_other.setActive(true);
    txt_other.setText("父亲最后的日子还剩" + std::to_string(days) + "天");
  }
}

// Incomes are paid as they are shown, so a loss can empty the savings before the summary.
void UI_Result::payIncome(const std::string& prefix, std::int32_t amount) {
  if (resuming_) {
    showText(prefix + std::to_string(result_value) + "元", kBlack);
    return;
  }
  result_value = amount;
  showText(prefix + std::to_string(amount) + "元", kBlack);
  app().dealMoney(amount);
}

void UI_Result::startSleep() {
  img_talk.setActive(false);
  sleep_scene_.hide();
  img_tou_ming = 0;
  in_sleeping = 1;
  count_sleep = 0;
  img_sleep.setActive(true);
  setOverlayAlpha();
  app().playEffect(snd::as_sleep);
}

void UI_Result::dealResult() {
  if (app().state.total_money > 0) {
    refrushUI();
    return;
  }
  node_.setActive(false);
  endNight();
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
  if (count_sleep < kDarkSeconds - 1e-4f) {
    sleep_scene_.show(count_sleep, kDarkSeconds);
    return true;
  }
  sleep_scene_.hide();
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
  result_can_deal[kSleep] = 0;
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
