// The night between two game days: charges, the sleep animation, the wake-up and the incomes.
#pragma once

#include <array>
#include <cstdint>

#include "core/Panel.hpp"

namespace dl {

class UI_Result : public Panel, public Openable {
 public:
  explicit UI_Result(Node& node);

  std::int32_t FATHER_DAY = 60;
  std::int32_t MONTH_NUM = 30;
  std::int32_t result_state = 0;
  std::int32_t result_value = 0;
  std::int32_t in_sleeping = 0;
  float count_sleep = 0;
  std::array<std::int32_t, 20> result_can_deal{};
  std::int32_t img_tou_ming = 0;

  void init() override;
  void refrushUI();
  void btnResult(int index);
  void dealResult();
  void onFixedStep(float dt) override;

 private:
  bool finalTaskRunning() const;
  void fillSlots();
  void countNight();
  void showStep();
  void showText(const std::string& text, bool red);
  void showPettyLoanDue();
  void showFatherDays();
  void payIncome(const std::string& prefix, std::int32_t amount);
  std::int32_t recyclingResult();
  void startSleep();
  void settleStep();
  void settleSummary();
  void darken();
  bool stayDark(float dt);
  void brighten();
  void setOverlayAlpha();

  Node& txt_info;
  Node& txt_other;
  Node& img_sleep;
  Node& img_talk;
};

}  // namespace dl
