// The main screen: the top bar (mortgage, savings, power), the day and the father's days, the
// task banner's widgets, and the four buttons. Owned by the controller.
#pragma once

#include <cstdint>

#include "platform/scene.hpp"

namespace dl {

class App;

class MainScreen {
 public:
  explicit MainScreen(App& app);
  MainScreen(const MainScreen&) = delete;
  MainScreen& operator=(const MainScreen&) = delete;

  void refrushTop();
  void refrushPower();
  // The day of unemployment and, in the final task, the father's days left.
  void refrushDay();
  void btnMain(int index);

  // The top bar's and the task banner's nodes, redrawn after nearly every press.
  struct TopBar {
    Node* txt_dai_kuan;
    Node* btn_repay;
    Node* txt_money;
    Node* txt_power;
    Node* img_power;
    Node* img_task;
    Node* txt_task;
    Node* btn_task_ok;
    Node* txt_progress;
    Node* txt_day;
    Node* img_father;
    Node* txt_father;
  };
  TopBar bar{};
  // The money and power the bar shows while a result is held or counted.
  struct TopShown {
    std::int32_t money = 0;
    std::int32_t power = 0;
    bool held = false;
  };
  TopShown top;

 private:
  App& app_;
};

}  // namespace dl
