// Short videos and live selling: one panel, the list and dialogs of the mode the menu chose.
#pragma once

#include <cstdint>
#include <string>

#include "core/ActivityPanel.hpp"
#include "core/game_state.hpp"

namespace dl {

class UI_Video : public ActivityPanel {
 public:
  UI_Video(App& app, Node& node);

  // Outcomes of a short video, as video_index holds them.
  static constexpr std::int32_t kGood = 0;
  static constexpr std::int32_t kBad = 1;
  static constexpr std::int32_t kRemoved = 2;
  static constexpr std::int32_t kBanned = 3;
  static constexpr std::int32_t kNone = -1;
  // Fans the rewarded video adds.
  static constexpr std::int32_t kVideoFans = 5000;

  void refrushUI() override;
  void btnVideo(int index);
  void dealVideo();
  void dealGet();
  void getVideo();

  std::int32_t select_index = 0;
  std::int32_t video_index = kNone;

 private:
  bool liveMode();
  void refrushFans();
  void setFans(std::int32_t fans);
  void setLevel(std::int32_t GameState::*field, std::int32_t value);
  void pressVideo(int column);
  void pressLive(int column);
  void showContract(int column);
  void showFansShort(int column);
  void showGood(int column);
  void showBad(int column);
  void showRemoved();
  void showBanned();
  void goLive();
  void sellBadly(int column);
  void sellWell(int column);

  Node& txt_info;
  Node& ui_info0;
  Node& ui_info1;
  Node& ui_info2;
  Node& ui_info3;
  Node& info0_txt;
  Node& info0_txt_info;
  Node& info1_txt_info0;
  Node& info1_txt_info1;
  Node& info1_txt_title;
  VideoBonus bonus_;
  Node& info2_txt_info0;
  Node& info2_txt_info1;
  Node& info3_txt_info0;
  Node& info3_txt_power;
};

// What live selling pays: factor × (fans ÷ divisor) in single precision, cut toward zero;
// a result beyond the integers stops at their ends, and one that is no number pays 0.
std::int32_t liveCommission(float factor, std::int32_t fans, float divisor);

}  // namespace dl
