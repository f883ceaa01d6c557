// Early repayment, the not-enough-money prompt with its free money, and the power prompts.
#include "core/App.hpp"

namespace dl {

namespace {

const char* const kRepayMessages[] = {
    "你好！确定收到了您的房贷还款！",
    "恭喜！您终于还清房贷了！从此再也不用每天睡觉前发愁还贷问题了！",
    "整个新世界敞开在你面前，去吧！追求您的人生巅峰！",
};

}  // namespace

void App::btnRepay(int) {
  Node& repay = widget("ui_repay");
  repay.setActive(true);
  repay.find("ui_info0").setActive(true);
  repay.find("ui_info1").setActive(false);
  repay.find("ui_info0/txt_info")
      .setText("你的房贷还剩" + getMoneyStr(state.total_loan_num) + "元没还清，你要提前还贷吗?");
  repay.find("ui_info0/btn_no/txt").setText("先不还了...");
  repay.find("ui_info0/btn_ok/txt").setText("还！老子有钱！");
}

void App::showRepayMessage(int k) {
  Node& repay = widget("ui_repay");
  repay.find("ui_info0").setActive(false);
  repay.find("ui_info1").setActive(true);
  repay.find("ui_info1/txt_info").setText(kRepayMessages[k]);
  success_repay_index = k;
}

void App::btnRepay_ok(int index) {
  Node& repay = widget("ui_repay");
  switch (index) {
    case 0:
      if (state.total_money < state.total_loan_num) {
        repay.setActive(false);
        makeTS("银行对话框弹出:\n“你的钱不够啊，用什么还?”", 0);
        return;
      }
      {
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

void App::makeMoney_no() {
  state.free_gold_num = 5000;
  if (state.total_money >= 50000 && state.total_money < 200000) state.free_gold_num = 10000;
  if (state.total_money >= 200000) state.free_gold_num = 20000;
  Node& prompt = widget("ui_ts_money");
  prompt.setActive(true);
  prompt.named("btn_video").find("txt").setText("存款+" + getMoneyStr(state.free_gold_num));
  refrushMoney_no();
}

void App::refrushMoney_no() {
  Node& prompt = widget("ui_ts_money");
  Node& btn_video = prompt.named("btn_video");
  Node& btn_ok = prompt.named("btn_ok");
  Node& btn_close = prompt.named("btn_close");
  Node& txt_count = prompt.named("txt_count");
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

void App::btnMoney_no(int index) {
  clickSound();
  if (index == 1) {
    stopMusic(snd::as_game);
    ShowRewardBasedVideo(0);
  } else if (index == 0) {
    widget("ui_ts_money").setActive(false);
  }
}

void App::getFreeMoney() {
  dealMoney(state.free_gold_num);
  state.free_gold_count = satAdd(state.free_gold_count, 1);
  save("free_gold_count", state.free_gold_count);
  refrushMoney_no();
  makeTS("存款+" + getMoneyStr(state.free_gold_num), 0);
}

void App::makePower_no() {
  widget("ui_ts_power").setActive(true);
}

void App::btnPower_no(int index) {
  clickSound();
  if (index != 0) return;
  widget("ui_ts_power").setActive(false);
  const std::int32_t p = power_data().cellInt(PowerColumn::offer_chance, state.power_level);
  if (services_.random->range(0, 99) < p) makePower_video();
}

void App::makePower_video() {
  Node& offer = widget("ui_power_video");
  offer.setActive(true);
  const std::int32_t need = power_data().cellInt(PowerColumn::videos_to_next, state.power_level);
  const std::int32_t up = power_data().cellInt(PowerColumn::power_added, state.power_level);
  offer.named("btn_video").find("txt_num").setText("x" + std::to_string(need - state.power_video_num));
  offer.named("btn_video").find("txt_up").setText("体力上限+" + std::to_string(up));
}

void App::btnPower_video(int index) {
  clickSound();
  if (index == 1) {
    stopMusic(snd::as_game);
    ShowRewardBasedVideo(6);
  } else if (index == 0) {
    widget("ui_power_video").setActive(false);
  }
}

void App::getPowerStep() {
  const std::int32_t need = power_data().cellInt(PowerColumn::videos_to_next, state.power_level);
  const std::int32_t up = power_data().cellInt(PowerColumn::power_added, state.power_level);
  state.power_video_num = satAdd(state.power_video_num, 1);
  save("power_video_num", state.power_video_num);
  Node& offer = widget("ui_power_video");
  if (state.power_video_num < need) {
    offer.named("btn_video").find("txt_num").setText("x" + std::to_string(need - state.power_video_num));
    return;
  }
  state.power_video_num = 0;
  save("power_video_num", 0);
  usePower(up);
  state.power_level = satAdd(state.power_level, 1);
  save("power_level", state.power_level);
  offer.setActive(false);
  makeTS("你欧皇附体，体力上限增加了" + std::to_string(up) + "。", 0);
  refrushPower();
}

}  // namespace dl
