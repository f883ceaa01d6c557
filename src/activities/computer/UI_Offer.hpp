// Job applications: a batch of resumes for power, a weighted answer, a one-day job paid at once.
#pragma once

#include <cstdint>

#include "core/ActivityPanel.hpp"

namespace dl {

class UI_Offer : public ActivityPanel {
 public:
  UI_Offer(App& app, Node& node);

  // offer_data rows: two offers, then the answer that brings none.
  static constexpr std::int32_t kNoOffer = 2;

  void refrushUI() override;
  // Draws the answer to a batch of resumes and shows it.
  void dealOffer();

  Node& ui_info0;
  Node& ui_info1;
  std::int32_t offer_index = kNoOffer;

 private:
  void sendResumes();
  std::int32_t drawAnswer();
  void showOffer(std::int32_t row);
  void takeJob();

  Node& info0_txt_power;
  Node& info0_txt_info;
  Node& info1_txt_power;
  Node& info1_txt_info;
};

}  // namespace dl
