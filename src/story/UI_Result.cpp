// The night's settlement: one table of steps, one step per press, charges on the press,
// incomes on showing.
#include "story/UI_Result.hpp"

#include <algorithm>
#include <tuple>

#include "core/App.hpp"

namespace dl {

namespace {

// Settles one night as a run of steps kept in a single table. init fixes which steps are due,
// counts the day on and shows the first; a press clears the shown step's slot and runs its settle,
// which as a rule leads back through refrushUI to the lowest slot still due, until the summary
// closes the night. Charges move money on the press and incomes while being shown, both through
// takeMoney, so the quick card can list them. The sleep step is driven by onFixedStep. Progress is
// saved after a step is shown, so resume can redraw it without paying again.
constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlack{0, 0, 0, 255};
// Not a slot: firstDueStep returns it when no slot is above 0, so it must stay outside 0 to kSlots
// - 1.
constexpr int kSummary = -1;
// wakeUp clears this slot by name and runQuick watches for it to skip the animation, so the number
// is used beyond the table.
constexpr int kSleep = 5;
constexpr int kWakeUp = 6;
constexpr float kDarkSeconds = 1.2f;  // how long the night stays dark between the fades
// Kept as a positive sum; mortgageDraw negates it for the savings and payMortgage negates it again
// for the loan.
constexpr std::int32_t kMortgageDraw = 500;
constexpr std::int32_t kFamilyCosts = 100;
constexpr std::int32_t kWage = 5000;

using Money = UI_Result::Money;

std::int32_t allRow(const UI_Result& r, int row) {
  return r.app().general(row);
}

bool finalTaskRunning(const GameState& s, const UI_Result& r) {
  // The bound is tested first, so the task table is not read for an index beyond kFinalTaskRow.
  return s.task_index <= kFinalTaskRow && r.app().task_data().cellInt(TaskColumn::kind, s.task_index) == 12;
}

std::int32_t always(const GameState&, const UI_Result&) {
  return 1;
}

// A fixed sum is a range whose two ends are equal; below 0 it is a charge.
Money exactly(std::int32_t amount) {
  return {amount, amount};
}

// The amounts of the night, each read where its step takes or pays it and where the sleep
// question forecasts it.
Money mortgageDraw(const GameState&, const UI_Result&) {
  return exactly(-kMortgageDraw);
}
Money familyCosts(const GameState&, const UI_Result&) {
  return exactly(-kFamilyCosts);
}
// The wage is taken on the employee's MONTH_NUM-th day, which starts their month over.
bool wageNight(const GameState& s, const UI_Result& r) {
  // The counter has already been raised for tonight: 29 days before the night become 30, and the
  // wage falls due.
  return s.employ_day_baitan == r.MONTH_NUM;
}
Money wage(const GameState& s, const UI_Result& r) {
  // Off the wage day the amount is 0, which drops the line from the forecast and puts the
  // countdown on the card.
  return exactly(wageNight(s, r) ? -kWage : 0);
}
Money loanInterest(const GameState&, const UI_Result& r) {
  // The table's figure is negated because Money counts what is taken as below 0.
  return exactly(satMul(allRow(r, gen::loan_interest), -1));
}
// On the loan's last day the bank takes the sum back and the loan is closed.
bool loanDueNight(const GameState& s, const UI_Result& r) {
  return s.petty_loan_day == allRow(r, gen::loan_term);
}
Money loanPrincipal(const GameState& s, const UI_Result& r) {
  return exactly(loanDueNight(s, r) ? satMul(allRow(r, gen::loan_principal), -1) : 0);
}
Money carRent(const GameState&, const UI_Result& r) {
  return exactly(allRow(r, gen::car_rent));
}
Money truckRent(const GameState&, const UI_Result& r) {
  return exactly(allRow(r, gen::truck_rent));
}
Money stallNight(const GameState&, const UI_Result& r) {
  return {allRow(r, gen::employ_night_least), allRow(r, gen::employ_night_most)};
}
// The station gains by its chance in a hundred, else it loses: anywhere between the two ranges.
Money stationNight(const GameState&, const UI_Result& r) {
  // With gains of 100 to 300 and losses of -200 to -50, for example, the forecast spans -200 to
  // 300.
  return {std::min(allRow(r, gen::station_gain_least), allRow(r, gen::station_loss_least)),
          std::max(allRow(r, gen::station_gain_most), allRow(r, gen::station_loss_most))};
}

std::int32_t recyclingResult(const UI_Result& r) {
  Random& random = *r.app().services().random;
  // With a chance of 30, draws of 0 to 29 gain and draws from 30 up lose; a second draw then picks
  // the amount.
  if (random.range(0, 99) < allRow(r, gen::station_gain_chance))
    return random.range(allRow(r, gen::station_gain_least), allRow(r, gen::station_gain_most));
  return random.range(allRow(r, gen::station_loss_least), allRow(r, gen::station_loss_most));
}

std::int32_t drawStallNight(const UI_Result& r) {
  // Draws from the very range the forecast quotes, so changing stallNight changes both.
  const Money m = stallNight(r.app().state, r);
  return r.app().services().random->range(m.least, m.most);
}

// A charge that empties the savings ends the game at once.
void payMortgage(UI_Result& r) {
  // Slot 0 is this step's number. The loan must be changed before dealResult, which may already
  // show the next step, and that step's text reads the loan.
  r.takeMoney(0, mortgageDraw(r.app().state, r).least);
  r.app().dealLoan(-kMortgageDraw);
  r.dealResult();
}

void payFamilyCosts(UI_Result& r) {
  r.takeMoney(1, familyCosts(r.app().state, r).least);
  r.dealResult();
}

void payWageOnItsDay(UI_Result& r) {
  GameState& s = r.app().state;
  if (!wageNight(s, r)) {
    // Writing 0 replaces whatever an earlier night left in the slot; cardLine takes the 0 as its
    // cue for the countdown.
    r.recordPaid(2, 0);
    r.refrushUI();
    return;
  }
  // Read before the counter goes back to 0: afterwards wageNight would be false and the amount 0.
  const std::int32_t amount = wage(s, r).least;
  r.app().set(s.employ_day_baitan, 0);
  r.takeMoney(2, amount);
  r.dealResult();
}

void payInterest(UI_Result& r) {
  r.takeMoney(3, loanInterest(r.app().state, r).least);
  r.dealResult();
}

void repayPettyLoanOnItsDay(UI_Result& r) {
  GameState& s = r.app().state;
  if (!loanDueNight(s, r)) {
    // The loan stays open and only a 0 is recorded, so the card shows which day of the term it is.
    r.recordPaid(4, 0);
    r.refrushUI();
    return;
  }
  // As with the wage, the sum depends on petty_loan_day and has to be read before the reset below.
  const std::int32_t amount = loanPrincipal(s, r).least;
  r.app().set(s.petty_loan_day, 0);
  r.app().set(s.is_petty_loan, 0);
  r.takeMoney(4, amount);
  r.dealResult();
}

void moveOn(UI_Result& r) {
  // Nothing is taken on this press, so the savings are not checked here; a loss from an income
  // step is caught by closeNight.
  r.refrushUI();
}

// With savings left the night closes; on the father's last day the final reckoning opens.
void closeNight(UI_Result& r) {
  const GameState& s = r.app().state;
  // The incomes are paid without a check of their own, so their losses may have brought the
  // savings to 0 by now.
  if (s.total_money <= 0) {
    r.dealResult();
    return;
  }
  r.node().setActive(false);
  // The open flag is cleared before the backup is asked for, so the copy does not describe a night
  // still in progress.
  r.endNight();
  r.app().services().prefs->requestBackup();  // a settled night is a good state to keep a copy of
  // With FATHER_DAY at 60, a count of 59 leaves one day and a count of 60 opens the reckoning.
  if (finalTaskRunning(s, r) && r.FATHER_DAY - s.get_1000W_day <= 0) r.app().dealGameEnd();
}

// Every step's number fits a slot, and no two steps share one.
template <class Steps>
constexpr bool eachStepHasItsOwnSlot(const Steps& steps) {
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const int n = steps[i].number;
    // The summary's -1 is excused from the range but not from the comparison below, so a second
    // summary row would also fail.
    if (n != kSummary && (n < 0 || n >= static_cast<int>(UI_Result::kSlots))) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (steps[j].number == n) return false;
    }
  }
  return true;
}

// A step that moves money keeps it in its own slot of the night's record.
template <class Steps>
constexpr bool eachMoneyStepIsRecorded(const Steps& steps) {
  for (const auto& step : steps) {
    // The size comes from the type of night_paid, so shrinking that array stops the build instead
    // of letting recordPaid write past its end.
    if (step.money &&
        (step.number < 0 || step.number >= static_cast<int>(std::tuple_size_v<decltype(GameState::night_paid)>)))
      return false;
  }
  return true;
}

std::string wageCountdown(const UI_Result& r) {
  // On day 12 of 30 this reads 18 days to go.
  return std::to_string(r.MONTH_NUM - r.app().state.employ_day_baitan) + "天后扣员工工资" + std::to_string(kWage) +
         "元";
}

std::string loanCountdown(const UI_Result& r) {
  return "小额贷款第" + std::to_string(r.app().state.petty_loan_day) + "天，第" +
         std::to_string(allRow(r, gen::loan_term)) + "天还款";
}

std::string fatherNote(const UI_Result& r) {
  const std::int32_t days = r.FATHER_DAY - r.app().state.get_1000W_day;
  // The same limit as in showFatherDays: 60 - 60 = 0 gives the final line, 60 - 59 = 1 still
  // counts a day.
  if (days < 1) return "<color=#FF0000>父亲最后的期限到了</color>";
  return "父亲最后的日子还剩" + std::to_string(days) + "天";
}

}  // namespace

// The steps of the night; they are shown in the order of their numbers, and adding a step is
// adding a row.
std::span<const UI_Result::Step> UI_Result::steps() {
  // The screen goes by number, but cardText and forecast walk the rows as written, and cardText
  // stops at the first number past the current step. Keep the rows in ascending order with the
  // summary last.
  static constexpr Step kSteps[] = {
      {.number = 0,
       .label = "房贷",
       .due = [](const GameState& s, const UI_Result&) { return s.total_loan_num; },
       .show =
           [](UI_Result& r) {
             r.showText("银行扣除了你每天" + std::to_string(kMortgageDraw) + "元的房贷", kRed);
             r.img_talk.setActive(true);
           },
       .settle = payMortgage,
       .money = mortgageDraw,
       .charge = true},
      {.number = 1,
       .label = "家庭生活费",
       .due = always,
       .show =
           [](UI_Result& r) {
             const std::string costs = "扣除了今天家庭生活费" + std::to_string(kFamilyCosts) + "元";
             // The loan is read when the text is shown, after payMortgage has run, so the wording
             // follows the loan as it stands now.
             r.showText(r.app().state.total_loan_num != 0 ? costs : "房贷已经还清了，\n" + costs + "。", kRed);
           },
       .settle = payFamilyCosts,
       .money = familyCosts,
       .charge = true},
      {.number = 2,
       .label = "员工工资",
       .due = [](const GameState& s, const UI_Result&) { return s.baitan_is_employ; },
       .show = [](UI_Result& r) { r.showWageDay(); },
       .settle = payWageOnItsDay,
       .money = wage,
       .charge = true,
       .note = wageCountdown},
      {.number = 3,
       .label = "小额贷款利息",
       .due = [](const GameState& s, const UI_Result&) { return s.is_petty_loan; },
       .show =
           [](UI_Result& r) {
             r.showText("你在银行借的小额贷款，昨天还了利息" + std::to_string(allRow(r, gen::loan_interest)) + "元。",
                        kRed);
           },
       .settle = payInterest,
       .money = loanInterest,
       .charge = true},
      {.number = 4,
       .label = "小额贷款还款",
       .due = [](const GameState& s, const UI_Result&) { return s.is_petty_loan; },
       .show = [](UI_Result& r) { r.showPettyLoanDue(); },
       .settle = repayPettyLoanOnItsDay,
       .money = loanPrincipal,
       .charge = true,
       .note = loanCountdown},
      {.number = kSleep,
       .label = "睡觉",
       .due = always,
       .show = [](UI_Result& r) { r.startSleep(); },
       .settle = moveOn},
      {.number = kWakeUp,
       .label = "体力",
       .due = always,
       .show =
           [](UI_Result& r) {
             // countNight has already counted the day that ended, so the new day is one more than
             // the stored number.
             r.showText("你一觉醒来体力完全恢复，新的一天开始了！今天是你失业的第" +
                            std::to_string(satAdd(r.app().state.game_day_num, 1)) + "天..",
                        kBlack);
             // Power is restored while showing, not on the press, so a reopened night must skip it
             // or the refill would be applied again.
             if (!r.resuming()) r.app().usePower(r.app().maxPower());
           },
       .settle = moveOn,
       .note = [](const UI_Result& r) { return "体力恢复到" + std::to_string(r.app().maxPower()); }},
      {.number = 7,
       .label = "父亲",
       .due = [](const GameState& s, const UI_Result& r) { return finalTaskRunning(s, r) ? 1 : 0; },
       .show = [](UI_Result& r) { r.showFatherDays(); },
       .settle = moveOn,
       .note = fatherNote},
      {.number = 10,
       .label = "房贷",
       .due = [](const GameState& s, const UI_Result&) { return s.total_loan_num; },
       .show =
           [](UI_Result& r) {
             r.showText("你还有" + App::getMoneyStr(r.app().state.total_loan_num) + "元的房贷要还！加油吧！奥利给！",
                        kBlack);
           },
       .settle = moveOn,
       .note = [](const UI_Result& r) { return "房贷还剩" + App::getMoneyStr(r.app().state.total_loan_num) + "元"; }},
      {.number = 11,
       .label = "网约车租金",
       .due = [](const GameState& s, const UI_Result&) { return s.car_is_employ; },
       .show = [](UI_Result& r) { r.payIncome("昨天你的出租网约车收入为", carRent(r.app().state, r).least); },
       .settle = moveOn,
       .money = carRent},
      {.number = 12,
       .label = "货车租金",
       .due = [](const GameState& s, const UI_Result&) { return s.truck_is_employ; },
       .show = [](UI_Result& r) { r.payIncome("昨天你的出租货车收入为", truckRent(r.app().state, r).least); },
       .settle = moveOn,
       .money = truckRent},
      {.number = 13,
       .label = "早点摊盈亏",
       .due = [](const GameState& s, const UI_Result&) { return s.baitan_is_employ; },
       .show = [](UI_Result& r) { r.payIncome("昨天你的早点摊的盈亏为", r.resuming() ? 0 : drawStallNight(r)); },
       .settle = moveOn,
       .money = stallNight},
      {.number = 14,
       .label = "垃圾回收站盈亏",
       .due = [](const GameState& s, const UI_Result&) { return s.rubbish_is_buy; },
       .show = [](UI_Result& r) { r.payIncome("昨天你的垃圾回收站的盈亏为", r.resuming() ? 0 : recyclingResult(r)); },
       .settle = moveOn,
       .money = stationNight},
      {.number = kSummary,
       .label = "存款",
       .due = nullptr,
       .show =
           [](UI_Result& r) {
             r.showText("你现在的存款为" + App::getMoneyStr(r.app().state.total_money) + "元", kBlack);
           },
       .settle = closeNight},
  };
  static_assert(eachStepHasItsOwnSlot(kSteps));
  static_assert(eachMoneyStepIsRecorded(kSteps));
  return kSteps;
}

// Gives null for a number without a row, which callers test before using the step.
const UI_Result::Step* UI_Result::findStep(int number) {
  for (const Step& step : steps()) {
    if (step.number == number) return &step;
  }
  return nullptr;
}

UI_Result::UI_Result(App& app, Node& node)
    : Panel(app, node, "UI_Result"),
      txt_info(node.find("img_talk/txt_info")),
      txt_other(node.find("img_talk/txt_other")),
      img_sleep(node.find("img_sleep")),
      img_talk(node.find("img_talk")),
      img_card(node.find("img_card")),
      txt_card(node.find("img_card/txt_card")),
      sleep_scene_(img_sleep) {
  bindings_.add("btnResult", [this](int i) { btnResult(i); });
}

void UI_Result::init() {
  img_sleep.setActive(false);
  img_card.setActive(false);
  in_sleeping = 0;
  count_sleep = 0;
  // The slots are filled before countNight raises the counters; forecast keeps to the same order,
  // testing due on the uncounted state.
  fillSlots();
  // The slots are cleared as the night goes on, so the full set is kept here for cardText to know
  // which steps took part.
  app().set(app().state.night_ran, dueMask());
  result_state = 0;
  countNight();
  refrushUI();
  // Comes after refrushUI because runQuick starts from the step that result_state names.
  if (app().state.quick_night == 1) runQuick();
}

// Which steps are due is fixed now, from the state as the night begins.
void UI_Result::fillSlots() {
  // Clears the last night's values, including slots no row uses, such as 8 and 9, which
  // firstDueStep also scans.
  result_can_deal.fill(0);
  for (const Step& step : steps()) {
    // The value may be a flag or a whole loan balance; afterwards it matters only whether it is
    // above 0.
    if (step.due) result_can_deal[static_cast<std::size_t>(step.number)] = step.due(app().state, *this);
  }
}

GameState UI_Result::countedNight(const GameState& s) {
  // Works on a copy and leaves the given state alone, so forecast can look at tonight's counters
  // without starting the night.
  GameState n = s;
  n.game_day_num = satAdd(s.game_day_num, 1);
  if (s.baitan_is_employ == 1) n.employ_day_baitan = satAdd(s.employ_day_baitan, 1);
  if (s.is_petty_loan == 1) n.petty_loan_day = satAdd(s.petty_loan_day, 1);
  if (finalTaskRunning(s, *this)) n.get_1000W_day = satAdd(s.get_1000W_day, 1);
  return n;
}

void UI_Result::countNight() {
  App& a = app();
  GameState& s = a.state;
  // The new counters are worked out once, from the state before the writes below.
  const GameState n = countedNight(s);
  a.recordDay(n.game_day_num);  // the day now ending, as the night finds it
  a.set(s.game_day_num, n.game_day_num);
  if (s.baitan_is_employ == 1) a.set(s.employ_day_baitan, n.employ_day_baitan);
  if (s.is_petty_loan == 1) a.set(s.petty_loan_day, n.petty_loan_day);
  if (finalTaskRunning(s, *this)) a.set(s.get_1000W_day, n.get_1000W_day);
}

// The lowest-numbered step still due, or the summary when none is.
int UI_Result::firstDueStep() const {
  for (std::size_t i = 0; i < kSlots; ++i) {
    // A step is passed by setting its slot to 0; while it stays above 0, this returns the same
    // step again.
    if (result_can_deal[i] > 0) return static_cast<int>(i);
  }
  return kSummary;
}

void UI_Result::refrushUI() {
  txt_info.setActive(false);
  txt_other.setActive(false);
  // The state is set before showing, since payIncome uses it as the slot to record in.
  result_state = firstDueStep();
  showStep();
  // Saving comes after showing because an income step sets result_value while it is shown.
  saveProgress();
}

// What a restart needs to reopen the night here, stored with the step that led to it.
std::int32_t UI_Result::dueMask() const {
  std::int32_t due = 0;
  for (std::size_t i = 0; i < kSlots; ++i) {
    // With only a mortgage running, slots 0, 1, 5, 6 and 10 are due at first: 1 + 2 + 32 + 64 +
    // 1024 = 1123.
    if (result_can_deal[i] > 0) due |= std::int32_t{1} << i;
  }
  return due;
}

void UI_Result::saveProgress() {
  App& a = app();
  GameState& s = a.state;
  const std::int32_t due = dueMask();
  const std::pair<std::int32_t GameState::*, std::int32_t> fields[] = {{&GameState::night_open, 1},
                                                                       {&GameState::night_step, result_state},
                                                                       {&GameState::night_due, due},
                                                                       {&GameState::night_value, result_value}};
  a.services().prefs->deferSyncUntilBackup();  // the night's steps reach the disk with its backup
  // Each value goes through set on its own field; a new piece of progress needs an entry above and
  // a matching read in resume.
  for (const auto& [field, value] : fields) a.set(s.*field, value);
}

void UI_Result::endNight() {
  app().set(app().state.night_open, 0);
}

void UI_Result::resume() {
  const GameState& s = app().state;
  // With no night open the panel is left as it is.
  if (s.night_open != 1) return;
  node_.setActive(true);
  img_sleep.setActive(false);
  img_talk.setActive(true);
  txt_info.setActive(false);
  txt_other.setActive(false);
  in_sleeping = 0;
  count_sleep = 0;
  // Slots come back as 0 or 1, not as their old values, which is enough for the tests against 0.
  // Neither fillSlots nor countNight runs here, so the days are not counted twice.
  for (std::size_t i = 0; i < kSlots; ++i) result_can_deal[i] = (s.night_due >> i) & 1;
  result_state = s.night_step;
  result_value = s.night_value;
  img_card.setActive(false);
  // Set only around showStep: the step is redrawn without its payment or refill, while the steps
  // after it pay normally. The sleep step simply starts again from the beginning.
  resuming_ = true;
  showStep();
  resuming_ = false;
  if (s.quick_night == 1) runQuick();
}

void UI_Result::showStep() {
  if (const Step* step = findStep(result_state)) step->show(*this);
}

void UI_Result::btnResult(int) {
  app().clickSound();
  if (result_state >= 0 && result_state < static_cast<int>(kSlots)) {
    // Cleared before settle, because settle may call refrushUI, which would otherwise find this
    // same step still due.
    result_can_deal[static_cast<std::size_t>(result_state)] = 0;
  }
  if (const Step* step = findStep(result_state)) step->settle(*this);
  // The card's tap was the last press; should the night still go on, it goes on quickly.
  if (app().state.quick_night == 1 && node_.activeInHierarchy() && in_sleeping == 0) runQuick();
}

void UI_Result::showText(const std::string& text, Color color) {
  txt_info.setActive(true);
  txt_info.setText(text);
  txt_info.setTextColor(color);
}

// A countdown to the wage until its day, then the wage itself.
void UI_Result::showWageDay() {
  const std::int32_t day = app().state.employ_day_baitan;
  // The first test keeps a month of 0 out of the division. On day 12 of 30 the text counts 18
  // days; on day 30 the remainder is 0 and the wage text shows. Both texts spell out 5000
  // themselves, apart from kWage.
  if (MONTH_NUM != 0 && day % MONTH_NUM != 0) {
    showText(std::to_string(MONTH_NUM - day) + "天后将扣除摆摊员工的工资5000元", kBlack);
  } else {
    showText("扣除了摆摊员工的工资5000元", kRed);
  }
}

void UI_Result::showPettyLoanDue() {
  const GameState& s = app().state;
  const std::int32_t term = allRow(*this, gen::loan_term);
  // A term of 0 skips the division and goes on to the due-day texts; otherwise a day with a
  // remainder is only a reminder.
  if (term != 0 && s.petty_loan_day % term != 0) {
    showText("今天是第" + std::to_string(s.petty_loan_day) + "天，第" + std::to_string(term) +
                 "天银行自动扣钱来还款！\n请保证还款日资金充足，否则后果很严重！",
             kBlack);
  } else if (s.total_money < allRow(*this, gen::loan_principal)) {
    showText("今天是小额贷款的还款日！但你的存款不足以还款...", kRed);
  } else {
    showText("今天是小额贷款的还款日，银行已从你的存款中转走" + App::getMoneyStr(allRow(*this, gen::loan_principal)) +
                 "元完成还款。",
             kRed);
  }
}

void UI_Result::showFatherDays() {
  const std::int32_t days = FATHER_DAY - app().state.get_1000W_day;
  // The last-day text goes to txt_info and the countdown to txt_other; refrushUI hides both before
  // the next step.
  if (days < 1) {
    showText("医生预计父亲的生命大约在今天终止...最后的期限到了...", kRed);
  } else {
    txt_other.setActive(true);
    txt_other.setText("父亲最后的日子还剩" + std::to_string(days) + "天");
  }
}

// Incomes are paid as they are shown, so a loss can empty the savings before the summary.
void UI_Result::payIncome(const std::string& prefix, std::int32_t amount) {
  // On a reopened night the amount passed in is ignored and the saved one shown. That is why the
  // two random incomes can pass 0 then and make no new draw.
  if (resuming_) {
    showText(prefix + std::to_string(result_value) + "元", kBlack);
    return;
  }
  result_value = amount;
  showText(prefix + std::to_string(amount) + "元", kBlack);
  // result_state is the shown step's number and so its slot in the record. No check follows, and
  // the night goes on even after a loss.
  takeMoney(result_state, amount);
}

void UI_Result::recordPaid(int slot, std::int32_t amount) {
  GameState& s = app().state;
  app().set(s.night_paid[static_cast<std::size_t>(slot)], amount);
}

void UI_Result::takeMoney(int slot, std::int32_t amount) {
  // The amount recorded is the one asked for, with its sign, which cardLine later uses for the
  // colour.
  recordPaid(slot, amount);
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
  // Savings of exactly 0 already end the game; anything above goes on to the next due step.
  if (app().state.total_money > 0) {
    refrushUI();
    return;
  }
  node_.setActive(false);
  // The night is closed before the ending, so a restart does not reopen it.
  endNight();
  app().dealEnd(0);
}

void UI_Result::setOverlayAlpha() {
  img_sleep.setFillColor({0, 0, 0, static_cast<std::uint8_t>(img_tou_ming)});
}

void UI_Result::darken() {
  // From 0 the overlay reaches 250 in 25 steps; the 26th makes 260, which is cut to 255 to fit the
  // 8-bit alpha and starts the dark phase.
  if (img_tou_ming <= 254) img_tou_ming += 10;
  if (img_tou_ming >= 255) {
    img_tou_ming = 255;
    in_sleeping = 2;
  }
  setOverlayAlpha();
}

bool UI_Result::stayDark(float dt) {
  count_sleep += dt;
  // The small margin allows for rounding in the summed step times, which might otherwise stop just
  // short of 1.2 and cost an extra step.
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
  // 255 falls by 15 a step, so the 17th step reaches 0 and wakes the player.
  if (img_tou_ming >= 1) img_tou_ming -= 15;
  if (img_tou_ming > 0) {
    setOverlayAlpha();
    return;
  }
  wakeUp();
}

// The dark is over: the sleep step is done and the wake-up shows.
void UI_Result::wakeUp() {
  img_tou_ming = 0;
  in_sleeping = 0;
  count_sleep = 0;
  setOverlayAlpha();
  // Without this, refrushUI would find the sleep step still due and start the night's sleep over.
  result_can_deal[kSleep] = 0;
  img_sleep.setActive(false);
  img_talk.setActive(true);
  refrushUI();
}

// Presses every step as the player would, in the same order and through the same rules, up
// to the press that ends the night: the summary, or a charge that empties the savings. That
// last press is the card's tap, so a kill before it resumes on the card.
void UI_Result::runQuick() {
  // A pass clears one slot, so kSlots passes are enough to reach the summary; the count also
  // bounds the loop should a step fail to move on.
  for (std::size_t guard = 0; guard <= kSlots && !isLastPress(); ++guard) {
    if (result_state == kSleep) {
      // Showing the sleep step has already started the animation; wakeUp ends it at once and shows
      // the next step.
      wakeUp();
      continue;
    }
    if (result_state >= 0) result_can_deal[static_cast<std::size_t>(result_state)] = 0;
    if (const Step* step = findStep(result_state)) step->settle(*this);
    // A settle that ended the night or the game has hidden the panel, so no card belongs on it.
    if (!node_.activeInHierarchy()) return;
  }
  showCard();
}

bool UI_Result::isLastPress() const {
  if (result_state == kSummary) return true;
  const Step* step = findStep(result_state);
  if (!step || !step->charge || !step->money) return false;
  // Added in 64 bits so that a large charge cannot overflow. Savings of 500 against the mortgage's
  // -500 leave 0, which makes this the last press.
  const std::int64_t left = std::int64_t{app().state.total_money} + step->money(app().state, *this).least;
  // A charge of 0, such as the wage off its day, is never the last press.
  return step->money(app().state, *this).least < 0 && left <= 0;
}

void UI_Result::showCard() {
  img_talk.setActive(false);
  img_sleep.setActive(false);
  img_card.setActive(true);
  txt_card.setText(cardText());
}

// Every step the night has shown, in its order, with what it took or paid; the step whose
// press is the card's tap stands last.
std::string UI_Result::cardText() const {
  const GameState& s = app().state;
  std::string text;
  auto add = [&](const std::string& line) {
    // A step with neither money nor a note, such as sleep, gives an empty line and must not leave
    // a gap.
    if (line.empty()) return;
    if (!text.empty()) text += "\n";
    text += line;
  };
  for (const Step& step : steps()) {
    if (step.number == kSummary) break;
    // When a charge is the last press, the steps after it have not happened and stay off the card.
    if (result_state != kSummary && step.number > result_state) break;
    // Uses the mask taken in init, since the slots of finished steps are 0 by now.
    if (((s.night_ran >> step.number) & 1) == 0) continue;
    add(cardLine(step));
  }
  if (result_state == kSummary) {
    add("现在的存款：" + App::getMoneyStr(s.total_money) + "元");
    if (s.total_money <= 0) add("<color=#FF0000>存款见底了……</color>");
  } else {
    add("<color=#FF0000>存款只有" + App::getMoneyStr(s.total_money) + "元，不够扣了……</color>");
  }
  return text;
}

std::string UI_Result::cardLine(const Step& step) const {
  const GameState& s = app().state;
  if (step.money) {
    // The pending charge has not gone through takeMoney, so its slot may still hold an older
    // night's sum; its amount is worked out from the state instead.
    const bool pending = step.number == result_state;
    const std::int32_t amount =
        pending ? step.money(s, *this).least : s.night_paid[static_cast<std::size_t>(step.number)];
    // A 0 without a note is still printed as an amount, in the colour of a gain.
    if (amount == 0 && step.note) return step.note(*this);
    const char* color = amount < 0 ? "#FF0000" : "#0096E5";
    return std::string(step.label) + "：<color=" + color + ">" + App::signedMoneyStr(amount) + "元</color>";
  }
  return step.note ? step.note(*this) : "";
}

NightForecast UI_Result::forecast() {
  const GameState& now = app().state;
  const GameState night = countedNight(now);
  NightForecast f;
  std::int64_t left = now.total_money, worst = 0;
  for (const Step& step : steps()) {
    // The summary has no due and is skipped before the call.
    if (!step.due || !step.money || step.due(now, *this) <= 0) continue;
    // Due is asked of the state as it is now, the amount of the counted copy: an employee on day
    // 29 is already charged the wage.
    const Money m = step.money(night, *this);
    if (m.least == 0 && m.most == 0) continue;
    f.lines.push_back({step.label, m.least, m.most, step.charge});
    if (step.charge) {
      f.charges = satAdd(f.charges, satMul(m.least, -1));
      // Savings of 1000 less 500 and 100 leave 400. Once this reaches 0 the charges alone end the
      // game.
      left = std::max<std::int64_t>(0, left + m.least);  // savings never go below 0
      if (left <= 0) f.bankrupt = true;
    } else {
      // Incomes are summed at their least, apart from the charges, because they come after them.
      worst += m.least;
    }
  }
  // With 400 left and a worst income of -400 the sum is 0, so the night may empty the savings.
  // When bankrupt is set, this milder warning stays off.
  f.mayEmpty = !f.bankrupt && left + worst <= 0;
  return f;
}

bool UI_Result::fatherDaysLeft(std::int32_t& days) {
  // Outside the final task days is left untouched, so read it only after a true result.
  if (!finalTaskRunning(app().state, *this)) return false;
  days = FATHER_DAY - app().state.get_1000W_day;
  return true;
}

// Phases run in order within one step, so a finished phase hands over at once.
void UI_Result::onFixedStep(float dt) {
  if (in_sleeping == 1) darken();
  // True means the dark still lasts and this step is done; false comes with the phase moved to 3,
  // so brighten runs in the same call.
  if (in_sleeping == 2 && stayDark(dt)) return;
  if (in_sleeping == 3) brighten();
}

}  // namespace dl
