// The lottery and the slot machine: one panel, three purchase options, weighted draws, the results.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/ActivityPanel.hpp"

namespace dl {

class DataTable;

class UI_CaiPiao : public ActivityPanel {
 public:
  UI_CaiPiao(App& app, Node& node);

  // What tells the two games apart: their table, outcomes and texts.
  struct Mode;

  void refrushUI() override;
  void btnCaiPiao(int index);
  void dealCaiPiao();
  void dealTiger();
  void getVideoBS();

  std::array<std::int32_t, 6> zhong_jiang_count{};
  std::int32_t select_index = 0;
  std::int32_t get_reward_num = 0;
  std::int32_t get_money = 0;

 private:
  void onOpen() override;
  static const Mode kLottery;
  static const Mode kSlots;
  const Mode* currentMode();
  void showPrizeTable(const Mode& mode);
  void draw(const Mode& mode);
  int drawOutcome(const Mode& mode);
  bool inPool(const Mode& mode, int outcome) const;
  void showResult(const Mode& mode);
  void showSummary(const Mode& mode);
  void showSingleWin(const Mode& mode);
  void showNoWin(const Mode& mode);
  void payResult();
  void watchVideo();
  // The draw as the player sees it in the result dialog on screen: the numbers of the lottery,
  // the slot machine's reels, as the best outcome of this purchase has them.
  void showDraw(const Mode& mode, Node& dialog);
  int bestOutcome(const Mode& mode) const;

  Node& ui_info0;
  Node& ui_info1;
  Node& img_info;
  Node& info0_txt;
  Node& info0_txt_info;
  VideoBonus bonus_;
  Node& info1_txt;
  Node& info1_txt_info;
  // A summary shown and not yet paid: closing it or the video pays it, once.
  bool unpaid_ = false;
};

}  // namespace dl
