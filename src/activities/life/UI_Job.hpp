// The job panel: takeout delivery and brick moving, three levels each, one code for both.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/ActivityPanel.hpp"

namespace dl {

class UI_Job : public ActivityPanel {
 public:
  UI_Job(App& app, Node& node);

  // What tells the two jobs apart: their rows of job_data, their counts and their texts.
  struct JobKind;

  std::array<std::string, 3> str_level{"初级", "中级", "高级"};
  std::int32_t select_index0 = 0;
  std::int32_t job_money0 = 0;
  std::int32_t job_money1 = 0;

  void refrushUI() override;
  void btnJob_wm(int index);
  void btnJob_bz(int index);
  void getVideo_wm(std::int32_t bs);
  void getVideo_bz(std::int32_t bs);

 private:
  void onOpen() override;
  void watchVideo();
  static const JobKind kDelivery;
  static const JobKind kBricks;
  const JobKind* currentKind();
  std::int32_t count(const JobKind& kind, int level) const;
  bool levelOpen(const JobKind& kind, int level) const;
  std::string progressText(const JobKind& kind, int level) const;
  ListItem levelItem(const JobKind& kind, int level) const;
  void doJob(const JobKind& kind, int index);
  void showLevelTooLow(const JobKind& kind, int index);
  void showFailure(const JobKind& kind, int column);
  void countSuccess(const JobKind& kind, int index);
  void earnDelivery(int column);
  void earnBricks(int column);
  void payDelivery();
  void payBricks();

  Node& ui_info0;
  Node& ui_info1;
  Node& ui_info2;
  Node& info0_txt;
  Node& info0_txt_info;
  VideoBonus bonus_;
  Node& info1_txt;
  Node& info1_txt_info0;
  Node& info1_txt_info1;
  Node& info2_txt_info0;
  Node& info2_txt_info1;
};

}  // namespace dl
