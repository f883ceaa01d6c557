// The stock panel: tier and company lists, the open position, its end and the video bonus.
#include "activities/computer/UI_Work.hpp"

#include <algorithm>
#include <array>

#include "core/App.hpp"
#include "core/UI_Menu.hpp"

namespace dl {

namespace {

constexpr int kTiers = 3;
constexpr int kStockVideo = 5;
constexpr int kChancesAtOpening = 2;
// A step that no list belongs to: the rebuild only clears the old items.
constexpr int kNoList = -1;

const std::array<const char*, 5> kCompanies = {"黑锌矿业", "砍光木业", "横小地产", "水上漂航运", "战狗军工"};

// stock_data rows of a tier's column.
constexpr int kInvestRow = 0;
constexpr int kPowerRow = 1;
constexpr int kLossHighRow = 2;
constexpr int kLossLowRow = 3;
constexpr int kLossChanceRow = 4;
constexpr int kGainLowRow = 5;
constexpr int kGainHighRow = 6;

// One column per tier; column 0 holds the row labels.
int column(int tier) {
  return tier + 1;
}
std::int32_t cell(App& app, int tier, int row) {
  return app.stock_data().cellInt(column(tier), row);
}
const std::string& cellText(App& app, int tier, int row) {
  return app.stock_data().cell(column(tier), row);
}
std::string num(std::int32_t n) {
  return std::to_string(n);
}

// A result as the player reads it: a gain in blue with its plus, a loss in red with its minus.
std::string resultText(std::int32_t value) {
  if (value > 0) return "<color=#0096E5>盈利+" + num(value) + "元</color>";
  if (value < 0) return "<color=#FF0000>亏损" + num(value) + "元</color>";
  return "不赚不赔0元";
}

// Both ends included; a range written the wrong way round is the same range.
std::int32_t drawBetween(App& app, std::int32_t a, std::int32_t b) {
  return app.services().random->range(std::min(a, b), std::max(a, b));
}

}  // namespace

UI_Work::UI_Work(App& app, Node& node)
    : ActivityPanel(app, node, "UI_Work", {.layer = "ui_step0", .content = "ui_content", .header = "btnPress"}),
      ui_info_gupiao(node.find("ui_info_gupiao")),
      ui_ts_work(node.find("ui_ts_work")),
      gupiao_txt(ui_info_gupiao.named("txt")),
      gupiao_txt_count(ui_info_gupiao.named("txt_count")),
      ts_txt_info(ui_ts_work.named("txt_info")),
      bonus_(app, ui_ts_work) {
  bindings_.add("btnWork", [this](int i) { btnWork(i); });
  bindings_.add("btnInfo_gupiao", [this](int i) { btnInfo_gupiao(i); });
  bindings_.add("btnWork_ts", [this](int i) { btnWork_ts(i); });
  app.registerVideoReward(kStockVideo, [this] { getVideo(this->app().state.bmob_free_bs); });
}

void UI_Work::init(std::int32_t t_type) {
  work_type = t_type;
  ActivityPanel::init();
}

// A position still open (stored before a quit) is shown again; nothing else is kept.
void UI_Work::onOpen() {
  ui_info_gupiao.setActive(false);
  ui_ts_work.setActive(false);
  bonus_.label();
  if (app().state.stock_open == 1 && work_type == WORK_GU_PIAO) reopenPosition();
}

void UI_Work::resume() {
  if (app().state.stock_open != 1) return;
  App& a = app();
  a.showPanel<UI_Computer>().init();
  node_.setActive(true);
  init(WORK_GU_PIAO);
}

// At the company list, as when it was opened; the value on screen is the stored one, not a new draw.
void UI_Work::reopenPosition() {
  const GameState& st = app().state;
  work_sel_index = std::clamp(st.stock_tier, 0, kTiers - 1);
  work_power = cell(app(), work_sel_index, kPowerRow);
  work_change_count = st.stock_chances;
  work_value = st.stock_value;
  work_step = 1;
  showValue();
  showChances();
  ui_info_gupiao.setActive(true);
}

void UI_Work::storePosition(std::int32_t open) {
  App& a = app();
  GameState& st = a.state;
  a.set(st.stock_open, open);
  a.set(st.stock_tier, open ? work_sel_index : 0);
  a.set(st.stock_chances, open ? work_change_count : 0);
  a.set(st.stock_value, open ? work_value : 0);
}

// --- the two lists

void UI_Work::refrushUI() {
  if (work_type != WORK_GU_PIAO || (work_step != 0 && work_step != 1)) {
    list_.rebuild(kNoList, "", kLargeItems, {});
    return;
  }
  std::vector<ListItem> items;
  if (work_step == 0) {
    for (int i = 0; i < kTiers; ++i) {
      // the cells as the table writes them
      items.push_back({WORK_GU_PIAO, i, "投资" + cellText(app(), i, kInvestRow) + "万",
                       "（体力-" + cellText(app(), i, kPowerRow) + "）", true});
    }
    list_.rebuild(0, "股票交易", kLargeItems, items);
    return;
  }
  for (std::size_t i = 0; i < kCompanies.size(); ++i) {
    items.push_back({WORK_GU_PIAO, static_cast<int>(i), kCompanies[i], "", false});
  }
  list_.rebuild(0, "投资股票", kSmallItems, items);
  list_.bn_back.setActive(true);
}

void UI_Work::btnWork(int index) {
  App& a = app();
  a.clickSound();
  Log& log = *a.services().log;
  log.info("work_type = " + num(work_type));
  log.info("work_step = " + num(work_step));
  log.info("work_sel_index = " + num(work_sel_index));
  if (work_type != WORK_GU_PIAO) return;
  if (work_step == 0) {
    chooseTier(index);
  } else if (work_step == 1) {
    openPosition(index);
  }
}

// Power is tested first; the investment is only a threshold, nothing is taken.
void UI_Work::chooseTier(int index) {
  if (index < 0 || index >= kTiers) return;
  App& a = app();
  work_sel_index = index;
  work_power = cell(app(), index, kPowerRow);
  const std::int32_t investment = cell(app(), index, kInvestRow);
  if (a.state.power_num < work_power) {
    a.makePower_no();
    return;
  }
  if (a.state.total_money < satMul(investment, 10000)) {
    a.makeMoney_no();
    return;
  }
  work_step = 1;
  refrushUI();
}

// The company is only a name: the tier alone decides the outcome.
void UI_Work::openPosition(int company) {
  if (company < 0 || company >= static_cast<int>(kCompanies.size())) return;
  app().services().log->info("company = " + num(company));
  work_change_count = kChancesAtOpening;
  dealValue_gupiao();
  ui_info_gupiao.setActive(true);
  showChances();
  storePosition(1);
  presentResult(work_value < 0 ? "stock_down" : "stock_up", {&ui_info_gupiao});
}

void UI_Work::showChances() {
  gupiao_txt_count.setText("还有" + num(work_change_count) + "次机会");
}

void UI_Work::dealValue_gupiao() {
  const int tier = work_sel_index;
  if (app().services().random->range(0, 99) < cell(app(), tier, kLossChanceRow)) {
    work_value = drawBetween(app(), cell(app(), tier, kLossLowRow), cell(app(), tier, kLossHighRow));
  } else {
    work_value = drawBetween(app(), cell(app(), tier, kGainLowRow), cell(app(), tier, kGainHighRow));
  }
  showValue();
}

void UI_Work::showValue() {
  gupiao_txt.setText("开盘了！股价开始变动！现在你" + resultText(work_value) + "！现在要卖出吗？");
}

// --- hold or sell

void UI_Work::btnInfo_gupiao(int index) {
  app().clickSound();
  if (!ui_info_gupiao.active()) return;  // no position is open
  if (index == 0 && work_change_count > 1) {
    work_change_count -= 1;
    showChances();
    dealValue_gupiao();
    storePosition(1);
    presentResult(work_value < 0 ? "stock_down" : "stock_up", {&ui_info_gupiao});
  } else if (index == 0) {
    btnPress(1);
    ui_info_gupiao.setActive(false);
    dealValue_gupiao();  // the forced sale is at a fresh value, not the one on screen
    work_ts_index = 1;
    endPosition(finalText(work_value));
  } else if (index == 1) {
    btnPress(1);
    ui_info_gupiao.setActive(false);
    work_ts_index = 0;
    endPosition(finalText(work_value));
  }
}

std::string UI_Work::finalText(std::int32_t value) const {
  const char* ending = work_ts_index == 1 ? "收盘了！所有股票强制卖出。\n你最终" : "你卖出了全部股票！\n你最终";
  return ending + resultText(value) + "！";
}

void UI_Work::endPosition(const std::string& message) {
  App& a = app();
  storePosition(0);
  makeWork_ts(message);
  a.dealMoney(work_value);
  a.usePower(satMul(work_power, -1));
  a.playSound_value(work_value);
  presentResult(work_value < 0 ? "sold_down" : "sold_up", {&ui_ts_work});
}

// --- the result and its video

// Only a gain may offer the video.
void UI_Work::makeWork_ts(const std::string& t_str) {
  ui_ts_work.setActive(true);
  ts_txt_info.setText(t_str);
  if (work_value >= 1) {
    bonus_.offerByChance();
  } else {
    bonus_.showOk();
  }
}

void UI_Work::btnWork_ts(int index) {
  app().clickSound();
  if (index == 0) {
    ui_ts_work.setActive(false);
  } else if (index == 1) {
    bonus_.watch(kStockVideo);
  }
}

// The single amount is already paid: (bs - 1) more makes bs times the result.
void UI_Work::getVideo(std::int32_t bs) {
  if (!bonus_.claim()) return;
  ts_txt_info.setText(finalText(satMul(bs, work_value)));
  app().dealMoney(satMul(work_value, satAdd(bs, -1)));
  bonus_.taken();
}

}  // namespace dl
