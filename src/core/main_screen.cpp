// Start of the game, the main screen's top bar and buttons, settings and the sound rules.
#include "core/main_screen.hpp"

#include "core/App.hpp"
#include "core/UI_History.hpp"
#include "core/UI_Menu.hpp"

namespace dl {

// Brings a saved or new game onto the main screen and keeps its bar, settings and sound in step
// with GameState. At the start loadState has to come first, because the text size, the bar and the
// choice between the opening story and resumed play are all read from the state it fills. The
// redraw methods read the state and write to the nodes; the settings handlers change it through
// App::set, which also saves it, and then redraw. Effects and music check the is_sound and
// is_music switches before they reach the sound service.
void App::startGame() {
  loadState();
  applyTextSize();
  hidePanelsAtStart();
  resetDay();
  refrushPower();
  refrushTop();
  if (state.first_game == 0) {
    showPanel<OpeningStory>().init();
    playMusic(snd::as_opening);
  } else {
    playMusic(snd::as_game);
    resumePanels();
  }
}

// Restarts in place: newGameReset puts the fields marked newGame back to their fallbacks, and the
// bar is redrawn from them. The text size is not such a field, so it needs no new applyTextSize
// here. The game music is stopped first so that it does not run on under the opening's.
void App::initGame() {
  newGameReset();
  refrushPower();
  refrushTop();
  services_.sound->stop(snd::as_game);
  showPanel<OpeningStory>().init();
  playMusic(snd::as_opening);
}

MainScreen::MainScreen(App& app) : app_(app) {
  auto at = [&app](const char* name) -> Node& { return app.widget(name); };
  for (const char* p : {"txt_task", "btn_ok", "txt_progress"}) at("img_task").find(p);
  // Filled by position, so this order must match the declaration order of TopBar; swapping two
  // entries still compiles, as they are all Node pointers. The nodes are looked up once and must
  // outlive this object.
  bar = {&at("txt_dai_kuan"),
         &at("btn_repay"),
         &at("txt_money"),
         &at("txt_power"),
         &at("img_power"),
         &at("img_task"),
         &at("img_task").find("txt_task"),
         &at("img_task").find("btn_ok"),
         &at("img_task").find("txt_progress"),
         &at("img_day").find("txt_day"),
         &at("img_father"),
         &at("img_father").find("txt_father")};
}

// The repay button exists for the player only while a mortgage remains. Savings come from
// top.money while top.held is set, so a result still being counted is not given away by a redraw;
// the mortgage always comes from the state.
void MainScreen::refrushTop() {
  const GameState& state = app_.state;
  Node& txt_dai_kuan = *bar.txt_dai_kuan;
  Node& btn_repay = *bar.btn_repay;
  if (state.total_loan_num != 0) {
    btn_repay.setActive(true);
    txt_dai_kuan.setText("房贷: " + App::getMoneyStr(state.total_loan_num) + "元");
  } else {
    btn_repay.setActive(false);
    txt_dai_kuan.setText("房贷: 已还清");
  }
  bar.txt_money->setText("存款: " + App::getMoneyStr(top.held ? top.money : state.total_money) + "元");
  app_.refrushTask();
}

// The day shown is the one the night's wake-up announced: nights slept plus one.
void MainScreen::refrushDay() {
  bar.txt_day->setText("失业第" + std::to_string(satAdd(app_.state.game_day_num, 1)) + "天");
  std::int32_t days = 0;
  NightPreview* night = app_.findPanel<NightPreview>();
  // The panel may be absent, so the pointer is tested before the call; fatherDaysLeft fills days
  // and tells whether a countdown runs at all. Without one the father's picture is hidden and its
  // text left alone.
  const bool counting = night && night->fatherDaysLeft(days);
  bar.img_father->setActive(counting);
  if (counting) bar.txt_father->setText(days >= 1 ? "父亲还剩" + std::to_string(days) + "天" : "父亲的期限到了");
}

void MainScreen::refrushPower() {
  const std::int32_t max = app_.maxPower();
  // Like the money in refrushTop, the held figure wins over the state. The maximum is not held and
  // follows power_level at once.
  const std::int32_t power = top.held ? top.power : app_.state.power_num;
  bar.txt_power->setText(std::to_string(power) + "." + std::to_string(max));
  // The loader refuses a maximum below 1; the guard keeps a bad table from dividing by 0.
  bar.img_power->setFillAmount(max > 0 ? static_cast<float>(power) / static_cast<float>(max) : 0.0f);
}

void MainScreen::btnMain(int index) {
  app_.clickSound();
  switch (index) {
    case 0:
      app_.screen(Screen::sleep).setActive(true);
      app_.refrushSleep();
      break;
    case 1:
      app_.showPanel<UI_Live>().init();
      break;
    case 2:
      app_.showPanel<UI_Computer>().init();
      break;
    case 3:
      app_.screen(Screen::settings).setActive(true);
      app_.refrushSet();
      break;
    default:
      break;
  }
}

// The controller's names for the main screen, which the rules and the layout call.
void App::refrushTop() {
  main_->refrushTop();
}
void App::refrushDay() {
  main_->refrushDay();
}
void App::refrushPower() {
  main_->refrushPower();
}
void App::btnMain(int index) {
  main_->btnMain(index);
}

// The limit is not stored but read from the power table's row for power_level, so raising the
// level raises the limit. loadState clamps a loaded level to the table's rows.
std::int32_t App::maxPower() {
  return power_data().cellInt(PowerColumn::max_power, state.power_level);
}

// The settings buttons may sit inside a frame, so they are found by name below the panel.
void App::refrushSet() {
  Node& set = screen(Screen::settings);
  auto onOff = [this](std::int32_t on) -> const std::string& { return on == 1 ? names_.switchOn : names_.switchOff; };
  set.named("btn_press0").find("img").setSprite(onOff(state.is_music));
  set.named("btn_press1").find("img").setSprite(onOff(state.is_sound));
  // These are the buttons btnSet handles as 10 to 12; they are hidden again at each redraw.
  set.named("btn_press10").setActive(false);
  set.named("btn_press11").setActive(false);
  set.named("btn_press12").setActive(false);
  set.named("btn_quick").find("img").setSprite(onOff(state.quick_night));
  refrushTextSize();
}

// On: the night is settled at once and shown as one card.
void App::btnQuickNight(int) {
  clickSound();
  set(state.quick_night, state.quick_night == 1 ? 0 : 1);
  refrushSet();
}

namespace {

// Large text is this much of each layout's own size; where it would not fit its box, the text
// layout shrinks it back.
constexpr float kLargeText = 1.25f;

}  // namespace

void App::applyTextSize() {
  // The scale is set absolutely, not multiplied onto the current one, so repeated calls do not add
  // up.
  scene_->setTextScale(state.text_size == 1 ? kLargeText : 1.0f);
}

// The chosen size shows as the filled button.
void App::refrushTextSize() {
  Node& set = screen(Screen::settings);
  for (int i = 0; i < 2; ++i) {
    Node& button = set.named("btn_text" + std::to_string(i));
    const bool chosen = state.text_size == i;
    button.setSprite(chosen ? "btn_options" : "btn_option_null");
    button.find("txt").setTextColor(chosen ? Color{255, 255, 255, 255} : Color{74, 44, 18, 255});
  }
}

void App::btnTextSize(int index) {
  clickSound();
  // Only 0 and 1 have a button and lie within the reach saveShape gives text_size, so another
  // index is dropped before it can be saved.
  if (index != 0 && index != 1) return;
  set(state.text_size, index);
  applyTextSize();
  refrushTextSize();
}

void App::openHistory() {
  clickSound();
  showPanel<UI_History>().init();
}

// The click is played before the switch changes, so turning the sound off is still heard and
// turning it on is silent.
void App::btnSet(int index) {
  clickSound();
  switch (index) {
    case 0:
      screen(Screen::settings).setActive(false);
      break;
    case 1:
      if (state.is_music == 1) {
        set(state.is_music, 0);
        services_.sound->stop(snd::as_game);
      } else {
        set(state.is_music, 1);
        // Played directly, since is_music has just become 1 and the test in playMusic would pass
        // anyway.
        services_.sound->play(snd::as_game);
      }
      refrushSet();
      break;
    case 2:
      set(state.is_sound, state.is_sound == 1 ? 0 : 1);
      refrushSet();
      break;
    case 3:
      services_.browser->open(settings_.review_url);
      break;
    case 10:
    case 11:
    case 12:
      // Indexes 10, 11 and 12 pick store_urls 0, 1 and 2.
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

// Needs no switch test, unlike playMusic: stopping must also work once music is turned off.
void App::stopMusic(const std::string& source) {
  services_.sound->stop(source);
}

// Zero counts as a loss: 0 and below play as_lose, 1 and above as_win.
void App::playSound_value(int t_value) {
  playEffect(t_value < 1 ? snd::as_lose : snd::as_win);
}

// Picks an index by weight in percent. The weights are laid end to end from 0 and the one whose
// span holds r wins: with {30, 0, 50}, r = 10 gives 0 and r = 45 gives 2, as the spans are 0 to 29
// and 30 to 79. A sum below 100 leaves room for no pick, so callers must expect -1.
int App::getRand_index(const std::vector<int>& temp_rand) {
  const int r = services_.random->range(0, 99);
  int lower = 0;
  for (std::size_t i = 0; i < temp_rand.size(); ++i) {
    const int w = temp_rand[i];
    // A zero or negative weight takes no span; a negative one would otherwise pull lower back and
    // make spans overlap.
    if (w < 1) continue;
    const int upper = satAdd(lower, w);
    if (lower <= r && r < upper) return static_cast<int>(i);
    lower = upper;
  }
  // r lies past the last span, r = 85 in the example, or the list is empty.
  return -1;
}

}  // namespace dl
