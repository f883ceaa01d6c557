// Start of the game, the main screen's top bar and buttons, settings and the sound rules.
#include "core/App.hpp"

namespace dl {

void App::startGame() {
  loadState();
  applyTextSize();
  hidePanelsAtStart();
  resetDay();
  refrushPower();
  refrushTop();
  if (state.first_game == 0) {
    widget("ui_cg").setActive(true);
    panel<Openable>("ui_cg").init();
    playMusic(snd::as_opening);
  } else {
    playMusic(snd::as_game);
    resumePanels();
  }
}

void App::initGame() {
  newGameReset();
  refrushPower();
  refrushTop();
  services_.sound->stop(snd::as_game);
  widget("ui_cg").setActive(true);
  panel<Openable>("ui_cg").init();
  playMusic(snd::as_opening);
}

void App::refrushTop() {
  Node& txt_dai_kuan = *bar_.txt_dai_kuan;
  Node& btn_repay = *bar_.btn_repay;
  if (state.total_loan_num != 0) {
    btn_repay.setActive(true);
    txt_dai_kuan.setText("房贷: " + getMoneyStr(state.total_loan_num) + "元");
  } else {
    btn_repay.setActive(false);
    txt_dai_kuan.setText("房贷: 已还清");
  }
  bar_.txt_money->setText("存款: " + getMoneyStr(top_.held ? top_.money : state.total_money) + "元");
  refrushTask();
}

// The day shown is the one the night's wake-up announced: nights slept plus one.
void App::refrushDay() {
  bar_.txt_day->setText("失业第" + std::to_string(satAdd(state.game_day_num, 1)) + "天");
  std::int32_t days = 0;
  NightPreview* night = nightPreview();
  const bool counting = night && night->fatherDaysLeft(days);
  bar_.img_father->setActive(counting);
  if (counting) bar_.txt_father->setText(days >= 1 ? "父亲还剩" + std::to_string(days) + "天" : "父亲的期限到了");
}

std::int32_t App::maxPower() {
  return power_data().cellInt(PowerColumn::max_power, state.power_level);
}

void App::refrushPower() {
  const std::int32_t max = maxPower();
  const std::int32_t power = top_.held ? top_.power : state.power_num;
  bar_.txt_power->setText(std::to_string(power) + "." + std::to_string(max));
  // The loader refuses a maximum below 1; the guard keeps a bad table from dividing by 0.
  bar_.img_power->setFillAmount(max > 0 ? static_cast<float>(power) / static_cast<float>(max) : 0.0f);
}

void App::btnMain(int index) {
  clickSound();
  switch (index) {
    case 0:
      widget("ui_sleep").setActive(true);
      refrushSleep();
      break;
    case 1:
      widget("ui_live").setActive(true);
      panel<Openable>("ui_live").init();
      break;
    case 2:
      widget("ui_computer").setActive(true);
      panel<Openable>("ui_computer").init();
      break;
    case 3:
      widget("ui_set").setActive(true);
      refrushSet();
      break;
    default:
      break;
  }
}

// The settings buttons may sit inside a frame, so they are found by name below the panel.
void App::refrushSet() {
  Node& set = widget("ui_set");
  set.named("btn_press0").find("img").setSprite(state.is_music == 1 ? "ui_onoff_on" : "ui_onoff_off");
  set.named("btn_press1").find("img").setSprite(state.is_sound == 1 ? "ui_onoff_on" : "ui_onoff_off");
  set.named("btn_press10").setActive(false);
  set.named("btn_press11").setActive(false);
  set.named("btn_press12").setActive(false);
  set.named("btn_quick").find("img").setSprite(state.quick_night == 1 ? "ui_onoff_on" : "ui_onoff_off");
  refrushTextSize();
}

// On: the night is settled at once and shown as one card.
void App::btnQuickNight(int) {
  clickSound();
  state.quick_night = state.quick_night == 1 ? 0 : 1;
  save("quick_night", state.quick_night);
  refrushSet();
}

namespace {

// Large text is this much of each layout's own size; where it would not fit its box, the text
// layout shrinks it back.
constexpr float kLargeText = 1.25f;

}  // namespace

void App::applyTextSize() {
  scene_->setTextScale(state.text_size == 1 ? kLargeText : 1.0f);
}

// The chosen size shows as the filled button.
void App::refrushTextSize() {
  Node& set = widget("ui_set");
  for (int i = 0; i < 2; ++i) {
    Node& button = set.named("btn_text" + std::to_string(i));
    const bool chosen = state.text_size == i;
    button.setSprite(chosen ? "btn_options" : "btn_option_null");
    button.find("txt").setTextColor(chosen ? Color{255, 255, 255, 255} : Color{74, 44, 18, 255});
  }
}

void App::btnTextSize(int index) {
  clickSound();
  if (index != 0 && index != 1) return;
  state.text_size = index;
  save("text_size", index);
  applyTextSize();
  refrushTextSize();
}

void App::openHistory() {
  clickSound();
  widget("ui_history").setActive(true);
  panel<Openable>("ui_history").init();
}

void App::btnSet(int index) {
  clickSound();
  switch (index) {
    case 0:
      widget("ui_set").setActive(false);
      break;
    case 1:
      if (state.is_music == 1) {
        state.is_music = 0;
        save("is_music", 0);
        services_.sound->stop(snd::as_game);
      } else {
        state.is_music = 1;
        save("is_music", 1);
        services_.sound->play(snd::as_game);
      }
      refrushSet();
      break;
    case 2:
      state.is_sound = state.is_sound == 1 ? 0 : 1;
      save("is_sound", state.is_sound);
      refrushSet();
      break;
    case 3:
      services_.browser->open(settings_.review_url);
      break;
    case 10:
    case 11:
    case 12:
      services_.browser->open(settings_.store_urls[static_cast<std::size_t>(index - 10)]);
      break;
    default:
      break;
  }
}

void App::clickSound() {
  if (state.is_sound == 1) services_.sound->play(snd::as_btn);
}

void App::playEffect(const std::string& source) {
  if (state.is_sound == 1) services_.sound->play(source);
}

void App::playMusic(const std::string& source) {
  if (state.is_music == 1) services_.sound->play(source);
}

void App::stopMusic(const std::string& source) {
  services_.sound->stop(source);
}

void App::playSound_value(int t_value) {
  playEffect(t_value < 1 ? snd::as_lose : snd::as_win);
}

int App::getRand_index(const std::vector<int>& temp_rand) {
  const int r = services_.random->range(0, 99);
  int lower = 0;
  for (std::size_t i = 0; i < temp_rand.size(); ++i) {
    const int w = temp_rand[i];
    if (w < 1) continue;
    const int upper = satAdd(lower, w);
    if (lower <= r && r < upper) return static_cast<int>(i);
    lower = upper;
  }
  return -1;
}

}  // namespace dl
