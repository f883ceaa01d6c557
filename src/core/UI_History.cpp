// The record chart: days across, yuan up, one line for savings and one for the mortgage.
#include "core/UI_History.hpp"

#include <algorithm>

#include "core/App.hpp"

namespace dl {

namespace {

constexpr const char* kTickTag = "history_tick";
constexpr int kDayTicks = 6;
constexpr int kMoneyTicks = 5;

// The smallest multiple of step at or above v, and at or below it.
std::int64_t ceilTo(std::int64_t v, std::int64_t step) {
  return (v >= 0 ? (v + step - 1) / step : v / step) * step;
}
std::int64_t floorTo(std::int64_t v, std::int64_t step) {
  return (v >= 0 ? v / step : (v - step + 1) / step) * step;
}

}  // namespace

std::int64_t niceStep(std::int64_t span, int ticks) {
  span = std::max<std::int64_t>(span, 1);
  for (std::int64_t power = 1;; power *= 10) {
    for (std::int64_t m : {1, 2, 5}) {
      if (m * power * ticks >= span) return m * power;
    }
    if (power > span) return power * 10;
  }
}

std::string axisMoney(std::int64_t yuan) {
  if (yuan == 0) return "0";
  const std::string sign = yuan < 0 ? "-" : "";
  const std::int64_t a = yuan < 0 ? -yuan : yuan;
  if (a < 10000) return sign + std::to_string(a);
  std::string s = sign + std::to_string(a / 10000);
  // One decimal of a 万 where the step needs it (1.5万); finer steps are not asked for.
  if (const std::int64_t tenth = a % 10000 / 1000; tenth != 0) s += "." + std::to_string(tenth);
  return s + "万";
}

UI_History::UI_History(App& app, Node& node)
    : Panel(app, node, "UI_History"),
      plot_(node.named("img_plot")),
      grid_(plot_.named("grid")),
      line_axis_(plot_.named("line_axis")),
      line_savings_(node.named("line_savings")),
      line_mortgage_(node.named("line_mortgage")),
      line_grid_(node.named("line_grid")),
      txt_tick_x_(node.named("txt_tick_x")),
      txt_tick_y_(node.named("txt_tick_y")),
      txt_empty_(node.named("txt_empty")),
      txt_latest_(node.named("txt_latest")) {
  bindings_.add("btnHistory", [this](int i) { btnHistory(i); });
}

void UI_History::init() {
  // The lines and the grid draw in the plot's own units.
  const Vec2 size = plot_.size();
  for (Node* n : {&grid_, &line_axis_, &line_savings_, &line_mortgage_, &line_grid_}) n->setSize(size.x, size.y);
  line_grid_.setActive(false);
  txt_tick_x_.setActive(false);
  txt_tick_y_.setActive(false);
  drawChart(app_.history());
}

void UI_History::btnHistory(int index) {
  app_.clickSound();
  if (index == 0) node_.setActive(false);
}

// The axes fit the whole record: the days from the first to the last, the yuan from 0 (or the
// lowest figure) to a round step above the highest.
void UI_History::drawChart(const std::vector<HistoryRow>& rows) {
  grid_.destroyChildrenWithTag(kTickTag);
  ticks_ = 0;
  const Vec2 size = plot_.size();
  line_axis_.setPoints({{0, size.y}, {0, 0}, {size.x, 0}});
  txt_empty_.setActive(rows.empty());
  line_savings_.setActive(!rows.empty());
  line_mortgage_.setActive(!rows.empty());
  txt_latest_.setActive(!rows.empty());
  if (rows.empty()) return;
  const std::int64_t first = rows.front().day, last = rows.back().day;
  days_.step = niceStep(last - first, kDayTicks);
  days_.low = first;
  days_.high = std::max(last, first + 1);
  lastDay_ = last;
  std::int64_t lowest = 0, highest = 1;
  for (const HistoryRow& r : rows) {
    lowest = std::min<std::int64_t>({lowest, r.savings, r.mortgage});
    highest = std::max<std::int64_t>({highest, r.savings, r.mortgage});
  }
  money_.step = niceStep(highest - lowest, kMoneyTicks - 1);
  money_.low = floorTo(lowest, money_.step);
  money_.high = std::max(ceilTo(highest, money_.step), money_.low + money_.step);
  drawTicks();
  drawLine(line_savings_, rows, &HistoryRow::savings);
  drawLine(line_mortgage_, rows, &HistoryRow::mortgage);
  const HistoryRow& end = rows.back();
  txt_latest_.setText("第" + std::to_string(end.day) + "天结束时：存款" + App::getMoneyStr(end.savings) + "元，房贷" +
                      App::getMoneyStr(end.mortgage) + "元");
}

float UI_History::xOf(double day) const {
  const double span = static_cast<double>(days_.high - days_.low);
  return static_cast<float>((day - static_cast<double>(days_.low)) / span * plot_.size().x);
}

float UI_History::yOf(double yuan) const {
  const double span = static_cast<double>(money_.high - money_.low);
  return static_cast<float>((yuan - static_cast<double>(money_.low)) / span * plot_.size().y);
}

void UI_History::drawLine(Node& line, const std::vector<HistoryRow>& rows, std::int32_t HistoryRow::*figure) {
  std::vector<Vec2> points;
  points.reserve(rows.size());
  for (const HistoryRow& r : rows) points.push_back({xOf(r.day), yOf(r.*figure)});
  // A single day is a short stroke, so it still shows.
  if (points.size() == 1) points.push_back({points[0].x + 6, points[0].y});
  line.setPoints(std::move(points));
}

// A grid line and a label at each round day and each round amount.
void UI_History::drawTicks() {
  const Vec2 size = plot_.size();
  for (std::int64_t d = ceilTo(days_.low, days_.step); d <= lastDay_; d += days_.step) {
    const float x = xOf(static_cast<double>(d));
    addTick(txt_tick_x_, {x, txt_tick_x_.position().y}, std::to_string(d));
    addTick(line_grid_, {0, 0}, "").setPoints({{x, 0}, {x, size.y}});
  }
  for (std::int64_t m = money_.low; m <= money_.high; m += money_.step) {
    const float y = yOf(static_cast<double>(m));
    addTick(txt_tick_y_, {txt_tick_y_.position().x, y}, axisMoney(m));
    addTick(line_grid_, {0, 0}, "").setPoints({{0, y}, {size.x, y}});
  }
}

// A copy of a hidden template, shown at a place of the plot under its own name.
Node& UI_History::addTick(Node& templ, Vec2 at, const std::string& text) {
  Node& n = *grid_.addChild(templ.cloneTree());
  n.setName(templ.name() + std::to_string(++ticks_));
  n.setTag(kTickTag);
  n.setActive(true);
  n.setPosition(at);
  if (templ.hasText()) n.setText(text);
  return n;
}

}  // namespace dl
