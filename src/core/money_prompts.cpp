// Early repayment, the not-enough-money prompt with its free money, and the power prompts.
#include "core/money_prompts.hpp"

#include "core/App.hpp"

namespace dl {

namespace {

// Runs the early repayment dialogue and the prompts shown when money or power runs short.
// Repayment goes from a question to a chain of messages, with success_repay_index remembering
// which one is up. Each shortage prompt opens a video, and its reward comes back later through
// getFreeMoney or getPowerStep, which rely on the amounts and counts kept in GameState since the
// prompt was shown. Money and power change through dealMoney, dealLoan and usePower, so they are
// clamped, saved and redrawn there.
const char* const kRepayMessages[] = {
    "你好！确定收到了您的房贷还款！",
    "恭喜！您终于还清房贷了！从此再也不用每天睡觉前发愁还贷问题了！",
    "整个新世界敞开在你面前，去吧！追求您的人生巅峰！",
};

}  // namespace

// Question and message share one screen, so the message is hidden here in case an earlier
// repayment left it active.
void App::btnRepay(int) {
  Node& repay = screen(Screen::repay);
  repay.setActive(true);
  Node& question = repay.find(names_.repayQuestion);
  question.setActive(true);
  repay.find(names_.repayMessage).setActive(false);
  question.find("txt_info").setText("你的房贷还剩" + getMoneyStr(state.total_loan_num) + "元没还清，你要提前还贷吗?");
  question.find("btn_no/txt").setText("先不还了...");
  question.find("btn_ok/txt").setText("还！老子有钱！");
}

// k must be 0 to 2, as it indexes kRepayMessages unchecked. It is kept so that the next press of
// button 10 knows where the chain stands.
void App::showRepayMessage(int k) {
  Node& repay = screen(Screen::repay);
  Node& message = repay.find(names_.repayMessage);
  repay.find(names_.repayQuestion).setActive(false);
  message.setActive(true);
  message.find("txt_info").setText(kRepayMessages[k]);
  success_repay_index = k;
}

void App::btnRepay_ok(int index) {
  Node& repay = screen(Screen::repay);
  switch (index) {
    case 0:
      // The mortgage is repaid whole or not at all; savings equal to it are enough and leave 0.
      if (state.total_money < state.total_loan_num) {
        repay.setActive(false);
        makeTS("银行对话框弹出:\n“你的钱不够啊，用什么还?”", 0);
        return;
      }
      {
        // One copy serves both changes, so savings fall by exactly what the mortgage loses,
        // whatever dealLoan then does to the field.
        const std::int32_t balance = state.total_loan_num;
        dealMoney(-balance);
        dealLoan(-balance);
      }
      showRepayMessage(0);
      break;
    case 1:
      repay.setActive(false);
      break;
    case 10:
      // Closed first, so that after the last message makePayoff starts with this screen gone;
      // messages 0 and 1 open it again for their successor.
      repay.setActive(false);
      if (success_repay_index == 0 || success_repay_index == 1) {
        repay.setActive(true);
        showRepayMessage(success_repay_index + 1);
      } else if (success_repay_index == 2) {
        makePayoff();
      }
      break;
    default:
      break;
  }
}

ShortagePrompts::ShortagePrompts(App& app, Node& money, Node& power, Node& offer)
    : app_(app), money_(money), power_(power), offer_(offer) {}

// The gift grows with savings: 49999 offers 5000, 50000 offers 10000 and 200000 offers 20000. The
// amount is fixed here and getFreeMoney pays that figure, so what the button promised is what
// arrives.
void ShortagePrompts::makeMoney_no() {
  GameState& state = app_.state;
  state.free_gold_num = 5000;
  if (state.total_money >= 50000 && state.total_money < 200000) state.free_gold_num = 10000;
  if (state.total_money >= 200000) state.free_gold_num = 20000;
  money_.setActive(true);
  money_.named("btn_video").find("txt").setText("存款+" + App::getMoneyStr(state.free_gold_num));
  refrushMoney_no();
}

// Sets up the plain form with only the OK button, then swaps it for the video form when bmob_onoff
// is 1. The count shows what is left: with FREE_GOLD 10 and three taken it reads 7/10, and at 0
// left the video button no longer reacts.
void ShortagePrompts::refrushMoney_no() {
  const GameState& state = app_.state;
  Node& btn_video = money_.named("btn_video");
  Node& btn_ok = money_.named("btn_ok");
  Node& btn_close = money_.named("btn_close");
  Node& txt_count = money_.named("txt_count");
  txt_count.setText("今日:" + std::to_string(state.FREE_GOLD - state.free_gold_count) + "/" +
                    std::to_string(state.FREE_GOLD));
  btn_video.setInteractable(state.free_gold_count < state.FREE_GOLD);
  btn_ok.setActive(true);
  btn_video.setActive(false);
  btn_close.setActive(false);
  txt_count.setActive(false);
  if (state.bmob_onoff == 1) {
    btn_ok.setActive(false);
    btn_video.setActive(true);
    btn_close.setActive(true);
    txt_count.setActive(true);
  }
}

void ShortagePrompts::btnMoney_no(int index) {
  app_.clickSound();
  if (index == 1) {
    // The game music is stopped before the video so the two do not sound together.
    app_.stopMusic(snd::as_game);
    app_.ShowRewardBasedVideo(0);
  } else if (index == 0) {
    money_.setActive(false);
  }
}

void ShortagePrompts::getFreeMoney() {
  GameState& state = app_.state;
  app_.dealMoney(state.free_gold_num);
  app_.set(state.free_gold_count, satAdd(state.free_gold_count, 1));
  // Redrawn after the count has risen, so the number left drops and the button locks on the last
  // gift. The offered amount stays as makeMoney_no set it.
  refrushMoney_no();
  app_.makeTS("存款+" + App::getMoneyStr(state.free_gold_num), 0);
}

void ShortagePrompts::makePower_no() {
  power_.setActive(true);
}

// Closing this prompt may lead to the power offer. The chance is a percentage from the current
// level's row: 0 never shows it, 100 always does, as the roll stays below 100.
void ShortagePrompts::btnPower_no(int index) {
  app_.clickSound();
  if (index != 0) return;
  power_.setActive(false);
  const std::int32_t p = app_.power_data().cellInt(PowerColumn::offer_chance, app_.state.power_level);
  if (app_.services().random->range(0, 99) < p) makePower_video();
}

// The videos still to watch for the next step, on the offer's video button.
void ShortagePrompts::showVideosLeft(std::int32_t need) {
  offer_.named("btn_video").find("txt_num").setText("x" + std::to_string(need - app_.state.power_video_num));
}

void ShortagePrompts::makePower_video() {
  offer_.setActive(true);
  const std::int32_t need = app_.power_data().cellInt(PowerColumn::videos_to_next, app_.state.power_level);
  const std::int32_t up = app_.power_data().cellInt(PowerColumn::power_added, app_.state.power_level);
  showVideosLeft(need);
  offer_.named("btn_video").find("txt_up").setText("体力上限+" + std::to_string(up));
}

void ShortagePrompts::btnPower_video(int index) {
  app_.clickSound();
  if (index == 1) {
    app_.stopMusic(snd::as_game);
    app_.ShowRewardBasedVideo(6);
  } else if (index == 0) {
    offer_.setActive(false);
  }
}

void ShortagePrompts::getPowerStep() {
  GameState& state = app_.state;
  // Both figures belong to the level being completed, so they are read before power_level rises;
  // read afterwards they would come from the next row.
  const std::int32_t need = app_.power_data().cellInt(PowerColumn::videos_to_next, state.power_level);
  const std::int32_t up = app_.power_data().cellInt(PowerColumn::power_added, state.power_level);
  app_.set(state.power_video_num, satAdd(state.power_video_num, 1));
  // With need = 3, the first two videos only lower the number on the button, and the third goes on
  // to the reward.
  if (state.power_video_num < need) {
    showVideosLeft(need);
    return;
  }
  // Videos are counted per level, so the next one starts from 0.
  app_.set(state.power_video_num, 0);
  app_.usePower(up);
  app_.set(state.power_level, satAdd(state.power_level, 1));
  offer_.setActive(false);
  app_.makeTS("你欧皇附体，体力上限增加了" + std::to_string(up) + "。", 0);
  // usePower has already redrawn the bar, but with the old level's limit; this redraw shows the
  // new one.
  app_.refrushPower();
}

// The controller's names for the prompts, which the activities and the layouts call.
void App::makeMoney_no() {
  prompts_->makeMoney_no();
}
void App::refrushMoney_no() {
  prompts_->refrushMoney_no();
}
void App::btnMoney_no(int index) {
  prompts_->btnMoney_no(index);
}
void App::makePower_no() {
  prompts_->makePower_no();
}
void App::btnPower_no(int index) {
  prompts_->btnPower_no(index);
}
void App::makePower_video() {
  prompts_->makePower_video();
}
void App::btnPower_video(int index) {
  prompts_->btnPower_video(index);
}

}  // namespace dl
