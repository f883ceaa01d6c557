// The two one-button message popups and the video-failure message.
#include "core/App.hpp"

namespace dl {

namespace {

void showMessage(Node& popup, const std::string& text, int color_index) {
  popup.setActive(true);
  Node& info = popup.named("txt_info");
  info.setText(text);
  if (color_index == 1) info.setTextColor({255, 0, 0, 255});
  if (color_index == 0) info.setTextColor({0, 0, 0, 255});
}

}  // namespace

void App::makeTS(const std::string& t_str, int color_index) {
  showMessage(screen(Screen::message), t_str, color_index);
}

void App::btnTS(int index) {
  clickSound();
  if (index == 0) screen(Screen::message).setActive(false);
}

void App::makeTS_ex(const std::string& t_str, int color_index) {
  showMessage(screen(Screen::message2), t_str, color_index);
}

void App::btnTS_ex(int index) {
  clickSound();
  if (index == 0) screen(Screen::message2).setActive(false);
}

// A code that is not a number is logged as it came; the player sees the same message.
void App::seeVideoWarn(const std::string& t_str) {
  if (auto n = parseInt(t_str)) {
    services_.log->info("seeVideoWarn = " + std::to_string(*n));
  } else {
    services_.log->info("seeVideoWarn = (not a number: \"" + t_str + "\")");
  }
  playMusic(snd::as_game);
  makeTS("观看视频失败！请检查网络！", 0);
}

}  // namespace dl
