// The stock panel: three investment tiers, five companies, a position held at most twice.
#pragma once

#include <cstdint>
#include <string>

#include "core/ActivityPanel.hpp"
#include "core/game_state.hpp"

namespace dl {

class UI_Work : public ActivityPanel, public Resumable {
 public:
  UI_Work(App& app, Node& node);

  // A position left open by a quit or a kill is on screen again, as it was.
  void resume() override;

  // The menu opens the panel for stocks; no other kind has content here.
  void openFromMenu() override { init(WORK_GU_PIAO); }
  void init(std::int32_t t_type);
  void refrushUI() override;
  void btnWork(int index);
  void dealValue_gupiao();
  void btnInfo_gupiao(int index);
  void makeWork_ts(const std::string& t_str);
  void btnWork_ts(int index);
  void getVideo(std::int32_t bs);
  void btnPress(int index) { btnTop(index); }

  std::int32_t work_type = -1;
  std::int32_t& work_step = ui_step;  // 0 the tier list, 1 the company list
  std::int32_t work_sel_index = 0;
  std::int32_t work_change_count = 0;
  std::int32_t work_value = 0;
  std::int32_t work_power = 0;
  std::int32_t work_ts_index = 0;

 private:
  void onOpen() override;
  void chooseTier(int index);
  void openPosition(int company);
  void showChances();
  void endPosition(const std::string& message);
  // The open position is stored with the step that opened or held it, and cleared with the
  // step that ends it and pays.
  void storePosition(std::int32_t open);
  void reopenPosition();
  void showValue();
  std::string finalText(std::int32_t value) const;

  Node& ui_info_gupiao;
  Node& ui_ts_work;
  Node& gupiao_txt;
  Node& gupiao_txt_count;
  Node& ts_txt_info;
  VideoBonus bonus_;
};

}  // namespace dl
