// The task banner, its OK button once the task can be done, and the final reckoning.
#include "core/App.hpp"

namespace dl {

namespace {

// Says whether the current task's goal is reached, by its kind. Kind 2 compares with a fixed 20000
// and ignores the amount given. A kind without a case is never met, so in refrushTask such a row
// with a non-zero amount keeps its OK button hidden.
bool taskConditionMet(const GameState& s, std::int32_t kind, std::int32_t amount) {
  switch (kind) {
    case 1:
      return s.good_buy_num[2] >= amount;
    case 2:
      return s.total_money >= 20000;
    case 4:
      return s.catch_num[3] >= amount;
    case 6:
    case 12:
      return s.total_money >= amount;
    case 8:
      return s.cook_food_num[1] >= amount;
    default:
      return false;
  }
}

// What the task counts, as "已捉 6/10"; empty for a task that counts nothing.
std::string taskProgress(const GameState& s, std::int32_t kind, std::int32_t amount) {
  auto count = [](const char* verb, std::int32_t have, std::int32_t need) {
    return std::string(verb) + " " + std::to_string(have) + "/" + std::to_string(need);
  };
  auto money = [&](std::int32_t need) {
    return "已攒 " + App::getMoneyStr(s.total_money) + "/" + App::getMoneyStr(need) + "元";
  };
  if (amount == 0) return "";
  switch (kind) {
    case 1:
      return count("已买", s.good_buy_num[2], amount);
    case 2:
      return money(20000);
    case 4:
      return count("已捉", s.catch_num[3], amount);
    case 6:
    case 12:
      return money(amount);
    case 8:
      return count("已做", s.cook_food_num[1], amount);
    default:
      return "";
  }
}

}  // namespace

// Redraws the banner from the task_data row at task_index. It reads the state but doesn't advance
// the task, so code that changes task_index has to call it again, as btnTask does.
void App::refrushTask() {
  refrushDay();
  Node& img_task = *main_->bar.img_task;
  // The table check guarantees only rows 0 to 13, so index 14 has to leave before the cells are
  // read.
  if (state.task_index >= 14) {
    img_task.setActive(false);
    return;
  }
  img_task.setActive(true);
  main_->bar.txt_task->setText(task_data().cell(TaskColumn::text, state.task_index));
  Node& btn_ok = *main_->bar.btn_task_ok;
  btn_ok.setActive(false);
  const std::int32_t amount = task_data().cellInt(TaskColumn::amount, state.task_index);
  const std::int32_t kind = task_data().cellInt(TaskColumn::kind, state.task_index);
  const std::string progress = taskProgress(state, kind, amount);
  main_->bar.txt_progress->setActive(!progress.empty());
  main_->bar.txt_progress->setText(progress);
  main_->bar.txt_progress->setTextColor(taskConditionMet(state, kind, amount) ? Color{46, 139, 87, 255}
                                                                              : Color{181, 101, 29, 255});
  // A non-zero amount shows OK only once the condition is met. With amount 0 there is nothing to
  // count and OK shows at once, except for kind 10, which waits while total_loan_num is above 0.
  if (amount != 0) {
    if (taskConditionMet(state, kind, amount)) btn_ok.setActive(true);
  } else if (!(kind == 10 && state.total_loan_num > 0)) {
    btn_ok.setActive(true);
  }
}

}  // namespace dl

namespace dl {

// Kind 12 goes to the final reckoning and kind 10 moves to the next task right here. For the other
// kinds the dialogue opens and task_index stays as it is in this method.
void App::btnTask(int) {
  clickSound();
  const std::int32_t kind = task_data().cellInt(TaskColumn::kind, state.task_index);
  if (kind == 12) {
    dealGameEnd();
  } else if (kind == 10) {
    set(state.task_index, satAdd(state.task_index, 1));
    refrushTask();
  } else {
    showPanel<Dialogue>().init(0);
  }
}

// The final reckoning: the savings against the last task's target open one of two endings.
void App::dealGameEnd() {
  widget("img_task").setActive(false);
  const std::int32_t target = task_data().cellInt(TaskColumn::amount, kFinalTaskRow);
  // Savings equal to the target already win.
  state.game_is_win = state.total_money >= target ? 1 : 0;
  showPanel<Dialogue>().init(state.game_is_win == 1 ? 0 : 3);
}

}  // namespace dl
