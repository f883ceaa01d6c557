// The record of savings and mortgage by day, drawn as a line chart with its axes and legend.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Panel.hpp"
#include "platform/prefs.hpp"

namespace dl {

// Round steps for an axis: 1, 2 or 5 times a power of ten, so that span takes at most
// `ticks` of them.
std::int64_t niceStep(std::int64_t span, int ticks);
// An amount of yuan as an axis names it: "0", "5000", "1万", "1.5万", "120万".
std::string axisMoney(std::int64_t yuan);

class UI_History : public Panel, public Openable {
 public:
  UI_History(App& app, Node& node);
  // Reads the record and draws it: every day since the first kept.
  void init() override;
  void btnHistory(int index);  // 0 closes

 private:
  struct Range {
    std::int64_t low = 0, high = 1, step = 1;
  };
  void drawChart(const std::vector<HistoryRow>& rows);
  void drawLine(Node& line, const std::vector<HistoryRow>& rows, std::int32_t HistoryRow::*figure);
  void drawTicks();
  Node& addTick(Node& templ, Vec2 at, const std::string& text);
  float xOf(double day) const;
  float yOf(double yuan) const;

  Node& plot_;
  Node& grid_;  // the grid and the labels, under the lines
  Node& line_axis_;
  Node& line_savings_;
  Node& line_mortgage_;
  Node& line_grid_;
  Node& txt_tick_x_;
  Node& txt_tick_y_;
  Node& txt_empty_;
  Node& txt_latest_;
  Range days_, money_;
  std::int64_t lastDay_ = 0;
  int ticks_ = 0;
};

}  // namespace dl
