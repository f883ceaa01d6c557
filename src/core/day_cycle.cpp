// The daily reset of the free-money allowance, the sleep question and the endings.
#include <algorithm>
#include <climits>

#include "core/App.hpp"

namespace dl {

void App::resetDay() {
  const Date d = services_.calendar->today();
  const std::int32_t stamp = d.month * 30 + d.day;
  // A stamp equal to the saved one leaves the count alone, so calling this again on the same date
  // clears nothing.
  if (stamp == state.day_time) return;
  set(state.day_time, stamp);
  services_.log->info("====== resetDay =====");
  set(state.free_gold_count, 0);
}

}  // namespace dl

namespace dl {

namespace {

// A fixed amount or a range, red for a charge, blue for a gain, brown for either.
std::string amountText(std::int64_t least, std::int64_t most) {
  auto clamp = [](std::int64_t v) {
    // The sums are 64-bit but the text takes 32 bits. The floor is INT32_MIN + 1 because INT32_MIN
    // itself has no positive 32-bit counterpart.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN + 1, INT32_MAX));
  };
  // Tested in order: -50 to -20 is red, 10 to 30 blue, exactly 0 dark brown; whatever touches or
  // crosses zero, such as -50 to 30 or 0 to 30, is light brown.
  const char* color = most < 0 ? "#FF0000" : least > 0 ? "#0096E5" : least == 0 && most == 0 ? "#4A2C12" : "#B5651D";
  std::string text = App::signedMoneyStr(clamp(least));
  if (least != most) text += "～" + App::signedMoneyStr(clamp(most));
  return std::string("<color=") + color + ">" + text + "元</color>";
}

}  // namespace

void App::refrushSleep() {
  Node& sleep = screen(Screen::sleep);
  Node& night = sleep.named("txt_night");
  Node& warn = sleep.named("txt_warn");
  // Hidden first, so a warning from an earlier call does not linger when neither case below
  // applies.
  warn.setActive(false);
  NightPreview* preview = findPanel<NightPreview>();
  if (!preview) {
    night.setText("");
    return;
  }
  const NightForecast f = preview->forecast();
  std::string text = "今晚的收支：";
  // The lows and highs add up separately: lines of -50 to -50 and -20 to 30 total -70 to -20.
  std::int64_t least = 0, most = 0;
  for (const NightLine& line : f.lines) {
    text += "\n" + line.label + "：" + amountText(line.least, line.most);
    least += line.least;
    most += line.most;
  }
  text += "\n合计：" + amountText(least, most);
  night.setText(text);
  // Certain bankruptcy outranks the possible one, so at most one warning shows.
  if (f.bankrupt) {
    warn.setActive(true);
    warn.setText("今晚要扣" + getMoneyStr(f.charges) + "元，你的存款只有" + getMoneyStr(state.total_money) +
                 "元，睡下去就破产了");
  } else if (f.mayEmpty) {
    warn.setActive(true);
    warn.setText("要是今晚亏得多，存款就会见底，睡下去可能破产");
  }
}

// 1 closes the question and starts the night, 0 just closes it; other values only click.
void App::btnSleep(int index) {
  clickSound();
  if (index == 1) {
    screen(Screen::sleep).setActive(false);
    showPanel<Night>().init();
  } else if (index == 0) {
    screen(Screen::sleep).setActive(false);
  }
}

void App::dealEnd(int index) {
  playEffect(snd::as_gameover);
  // Kept for btnEnd, which restarts only from ending 0 or 1.
  end_state = index;
  Node& end = screen(Screen::ending);
  if (index == 0) {
    end.setActive(true);
    // Both endings set all four nodes, since btnEnd switches them on this same screen.
    end.find("btn_close").setActive(false);
    end.find("img_win").setActive(false);
    end.find("img_lose").setActive(false);
    end.find("img_end").setActive(true);
  } else if (index == 1) {
    end.setActive(true);
    end.find("btn_close").setActive(false);
    end.find("img_win").setActive(true);
    end.find("img_lose").setActive(false);
    end.find("img_end").setActive(false);
  }
}

// The clip plays on the scene's own stage; its button shows once the clip is over.
void App::makePayoff() {
  playEffect(snd::as_win);
  Node& scene = screen(Screen::payoff);
  scene.setActive(true);
  Node& btn_ok = scene.named("btn_ok");
  btn_ok.setActive(false);
  // Without feedback no callback would come to reveal the button, and the scene could not be
  // closed with it.
  if (!services_.feedback) {
    btn_ok.setActive(true);
    return;
  }
  services_.feedback->play(scene.named("fx_stage"), scene.name() + ".show", [&btn_ok] { btn_ok.setActive(true); });
}

void App::btnPayoff(int index) {
  clickSound();
  if (index != 0) return;
  screen(Screen::payoff).setActive(false);
  // Closing the payoff at task 14 leads straight to ending 1.
  if (state.task_index == 14) dealEnd(1);
}

void App::btnEnd(int index) {
  clickSound();
  Node& end = screen(Screen::ending);
  // First press: the picture changes to img_lose and btn_close appears. Index 1 then hides the
  // screen and starts the game anew.
  if (index == 0) {
    end.find("btn_close").setActive(true);
    end.find("img_win").setActive(false);
    end.find("img_lose").setActive(true);
    end.find("img_end").setActive(false);
  } else if (index == 1 && (end_state == 0 || end_state == 1)) {
    end.setActive(false);
    initGame();
  }
}

}  // namespace dl
