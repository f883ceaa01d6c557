// The daily reset of the free-money allowance, the sleep question and the endings.
#include "core/App.hpp"

namespace dl {

void App::resetDay() {
  const Date d = services_.calendar->today();
  const std::int32_t stamp = d.month * 30 + d.day;
  if (stamp == state.day_time) return;
  state.day_time = stamp;
  save("day_time", stamp);
  services_.log->info("====== resetDay =====");
  state.free_gold_count = 0;
  save("free_gold_count", 0);
}

}  // namespace dl

namespace dl {

void App::btnSleep(int index) {
  clickSound();
  if (index == 1) {
    widget("ui_sleep").setActive(false);
    widget("ui_result").setActive(true);
    panel<Openable>("ui_result").init();
  } else if (index == 0) {
    widget("ui_sleep").setActive(false);
  }
}

void App::dealEnd(int index) {
  playEffect(snd::as_gameover);
  end_state = index;
  Node& end = widget("ui_end");
  if (index == 0) {
    end.setActive(true);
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
  Node& scene = widget("ui_payoff");
  scene.setActive(true);
  Node& btn_ok = scene.named("btn_ok");
  btn_ok.setActive(false);
  if (!services_.feedback) {
    btn_ok.setActive(true);
    return;
  }
  services_.feedback->play(scene.named("fx_stage"), "ui_payoff.show", [&btn_ok] { btn_ok.setActive(true); });
}

void App::btnPayoff(int index) {
  clickSound();
  if (index != 0) return;
  widget("ui_payoff").setActive(false);
  if (state.task_index == 14) dealEnd(1);
}

void App::btnEnd(int index) {
  clickSound();
  Node& end = widget("ui_end");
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
