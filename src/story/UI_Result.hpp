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

class UI_Result : public Panel, public Night, public Resumable {
 public:
  UI_Result(App& app, Node& node);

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
  // A step's money, kept for the quick card: recorded, or recorded and taken or paid.
  void recordPaid(int slot, std::int32_t amount);
  void takeMoney(int slot, std::int32_t amount);
  void onFixedStep(float dt) override;

  // What the coming night will take and pay, from the steps' own amounts and the state as the
  // night will find it.
  NightForecast forecast() override;
  bool fatherDaysLeft(std::int32_t& days) override;

  // What a step takes (below 0) or pays, from least to most yuan.
  struct Money {
    std::int32_t least = 0;
    std::int32_t most = 0;
  };

 private:
  // One step of the night. Its number is its slot in result_can_deal and its place in the
  // order; due gives the slot's value from the state as the night begins (> 0: shown);
  // show puts it on screen, settle runs on the press that leaves it.
  struct Step {
    int number;
    const char* label;                                        // its name in the sleep question and on the quick card
    std::int32_t (*due)(const GameState&, const UI_Result&);  // null for the summary, shown once nothing is left
    void (*show)(UI_Result&);
    void (*settle)(UI_Result&);
    // The money it moves tonight as it finds the state; null: none. Its show or settle takes
    // or pays exactly this.
    Money (*money)(const GameState&, const UI_Result&) = nullptr;
    bool charge = false;  // settled through dealResult: emptying the savings ends the game
    // Its line on the quick card when it moved no money; null or empty: no line.
    std::string (*note)(const UI_Result&) = nullptr;
  };
  static std::span<const Step> steps();
  static const Step* findStep(int number);

  void fillSlots();
  std::int32_t dueMask() const;
  void saveProgress();
  // The counters as the night moves them when it begins.
  GameState countedNight(const GameState& s);
  // The quick night: every press but the last, then the card; its tap is the last press.
  void runQuick();
  bool isLastPress() const;
  void wakeUp();
  void showCard();
  std::string cardText() const;
  std::string cardLine(const Step& step) const;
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
  Node& img_card;
  Node& txt_card;
  SleepScene sleep_scene_;
};

}  // namespace dl
