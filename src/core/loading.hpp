// The loading screen: up while the tables or a conversation's file load, and the message of a
// data file that stops the start. Owned by the controller; the loading itself is its rule.
#pragma once

#include <string>

#include "platform/scene.hpp"

namespace dl {

class LoadingScreen {
 public:
  explicit LoadingScreen(Node& screen) : screen_(screen), txt_info_(screen.find("txt_info")) {}
  LoadingScreen(const LoadingScreen&) = delete;
  LoadingScreen& operator=(const LoadingScreen&) = delete;

  void show() { screen_.setActive(true); }
  void hide() { screen_.setActive(false); }
  // The start stops: the screen stays up and says which file is at fault and why, in red.
  void showError(const std::string& message) {
    show();
    txt_info_.setText("数据文件有误，游戏无法开始：\n" + message);
    txt_info_.setTextColor({255, 0, 0, 255});
  }

 private:
  Node& screen_;
  Node& txt_info_;
};

}  // namespace dl
