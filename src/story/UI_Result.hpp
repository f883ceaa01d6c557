// The night between two game days: charges, the sleep animation, the wake-up and the incomes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/Panel.hpp"
#include "story/SleepScene.hpp"

namespace dl {

struct GameState;

class UI_Result : public Panel, public Openable, public Resumable {
 public:
  explicit UI_Result(Node& node);

  static constexpr std::size_t kSlots = 20;

  std::int32_t FATHER_DAY = 60;
  std::int32_t MONTH_NUM = 30;
  std::int32_t result_state = 0;
  std::int32_t result_value = 0;
  std::int32_t in_sleeping = 0;
  float count_sleep = 0;
  std::array<std::int32_t, kSlots> result_can_deal{};
  std::int32_t img_tou_ming = 0;

  void init() override;
  // A night left open by a quit or a kill reopens at the step that was on screen; what that
  // step paid is shown, not paid again.
  void resume() override;
  void refrushUI();
  void btnResult(int index);
  void dealResult();
  // The night is over: a restart no longer reopens it.
  void endNight();
  void onFixedStep(float dt) override;

 private:
  // One step of the night. Its number is its slot in result_can_deal and its place in the
  // order; due gives the slot's value from the state as the night begins (> 0: shown);
  // show puts it on screen, settle runs on the press that leaves it.
  struct Step {
    int number;
    std::int32_t (*due)(const GameState&);  // null for the summary, shown once nothing is left
    void (*show)(UI_Result&);
    void (*settle)(UI_Result&);
  };
  static std::span<const Step> steps();
  static const Step* findStep(int number);

  void fillSlots();
  void saveProgress();
  bool resuming_ = false;

 public:
  bool resuming() const { return resuming_; }

 private:
  void countNight();
  int firstDueStep() const;
  void showStep();
  void showText(const std::string& text, Color color);
  void showWageDay();
  void showPettyLoanDue();
  void showFatherDays();
  void payIncome(const std::string& prefix, std::int32_t amount);
  void startSleep();
  void darken();
  bool stayDark(float dt);
  void brighten();
  void setOverlayAlpha();

  Node& txt_info;
  Node& txt_other;
  Node& img_sleep;
  Node& img_talk;
  SleepScene sleep_scene_;
};

}  // namespace dl
