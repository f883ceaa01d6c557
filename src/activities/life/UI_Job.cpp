// The job panel: one list, one press and one result flow, fed by the delivery or brick data.
#include "activities/life/UI_Job.hpp"

#include "core/App.hpp"

namespace dl {

struct UI_Job::JobKind {
  std::int32_t work;        // the activity kind of the list items
  const char* title;        // the list title
  const char* itemSuffix;   // after the level name in an item
  int openRow;              // jobs at the level below that open a level
  int powerRow;             // power per job
  int penaltyRow;           // the fine or the hospital bill
  int failRow;              // chance of that failure, percent
  std::size_t countBase;    // first job_count entry of this kind
  const char* levelTooLow;  // the refusal when a level is still closed
  const char* failTitle;
  const char* failStory;
  const char* penaltyPrefix;
  int video;                         // the video kind of the bonus
  void (UI_Job::*earn)(int column);  // draws the pay and shows it
  void (UI_Job::*pay)();             // adds the pay to the savings
};

namespace {

constexpr int kLevels = 3;
// A step that no list belongs to: the rebuild only clears the old items.
constexpr int kNoList = -1;

// job_data: one column per level, the first column holds the row labels.
std::int32_t cell(App& app, int column, int row) {
  return app.job_data().cellInt(column, row);
}
std::string num(std::int32_t n) {
  return std::to_string(n);
}

}  // namespace

const UI_Job::JobKind UI_Job::kDelivery{
    .work = WORK_JOB_WM,
    .title = "送外卖",
    .itemSuffix = "外卖",
    .openRow = 0,
    .powerRow = 1,
    .penaltyRow = 5,
    .failRow = 6,
    .countBase = 0,
    .levelTooLow = "当前外卖等级不足",
    .failTitle = "送货失败",
    .failStory = "你送外卖严重超时了！客人放弃外卖并投诉了你！",
    .penaltyPrefix = "你被罚了",
    .video = 1,
    .earn = &UI_Job::earnDelivery,
    .pay = &UI_Job::payDelivery,
};

const UI_Job::JobKind UI_Job::kBricks{
    .work = WORK_JOB_BZ,
    .title = "搬砖",
    .itemSuffix = "搬砖",
    .openRow = 8,
    .powerRow = 9,
    .penaltyRow = 13,
    .failRow = 14,
    .countBase = 3,
    .levelTooLow = "当前搬砖等级不足",
    .failTitle = "搬砖失败",
    .failStory = "你搬砖不小心砸伤了自己！",
    .penaltyPrefix = "被送往医院救护花了",
    .video = 2,
    .earn = &UI_Job::earnBricks,
    .pay = &UI_Job::payBricks,
};

UI_Job::UI_Job(App& app, Node& node)
    : ActivityPanel(app, node, "UI_Job"),
      ui_info0(node.find("ui_info0")),
      ui_info1(node.find("ui_info1")),
      ui_info2(node.find("ui_info2")),
      info0_txt(ui_info0.find("img_frame/txt")),
      info0_txt_info(ui_info0.named("txt_info")),
      bonus_(app, ui_info0),
      info1_txt(ui_info1.find("img_frame/txt")),
      info1_txt_info0(ui_info1.named("txt_info0")),
      info1_txt_info1(ui_info1.named("txt_info1")),
      info2_txt_info0(ui_info2.named("txt_info0")),
      info2_txt_info1(ui_info2.named("txt_info1")) {
  bindings_.add("btnJob_wm", [this](int i) { btnJob_wm(i); });
  bindings_.add("btnJob_bz", [this](int i) { btnJob_bz(i); });
  infoCodes({{0, "ui_info0", nullptr},
             {1, nullptr, [this] { watchVideo(); }},
             {10, "ui_info1", nullptr},
             {20, "ui_info2", nullptr}});
  app.registerVideoReward(1, [this] { getVideo_wm(this->app().state.bmob_free_bs); });
  app.registerVideoReward(2, [this] { getVideo_bz(this->app().state.bmob_free_bs); });
}

const UI_Job::JobKind* UI_Job::currentKind() {
  const std::int32_t type = app().state.game_work_type;
  if (type == WORK_JOB_WM) return &kDelivery;
  if (type == WORK_JOB_BZ) return &kBricks;
  return nullptr;
}

void UI_Job::onOpen() {
  bonus_.label();
}

// --- the list of levels

std::int32_t UI_Job::count(const JobKind& kind, int level) const {
  return app().state.job_count[kind.countBase + static_cast<std::size_t>(level)];
}

bool UI_Job::levelOpen(const JobKind& kind, int level) const {
  return level == 0 || count(kind, level - 1) >= cell(app(), level + 1, kind.openRow);
}

std::string UI_Job::progressText(const JobKind& kind, int level) const {
  return "（需" + str_level[static_cast<std::size_t>(level - 1)] + num(count(kind, level - 1)) + "/" +
         num(cell(app(), level + 1, kind.openRow)) + "次开启）";
}

ListItem UI_Job::levelItem(const JobKind& kind, int level) const {
  std::string name = str_level[static_cast<std::size_t>(level)] + kind.itemSuffix;
  if (!levelOpen(kind, level)) return {kind.work, level, name, progressText(kind, level), false};
  const std::string& cost = app().job_data().cell(level + 1, kind.powerRow);  // shown as the table writes it
  return {kind.work, level, name, "（体力-" + cost + "）", true};
}

void UI_Job::refrushUI() {
  const JobKind* kind = currentKind();
  if (!kind) {
    list_.rebuild(kNoList, "", kLargeItems, {});
    return;
  }
  std::vector<ListItem> items;
  for (int level = 0; level < kLevels; ++level) items.push_back(levelItem(*kind, level));
  list_.rebuild(ui_step, kind->title, kLargeItems, items);
}

// --- a job

void UI_Job::btnJob_wm(int index) {
  doJob(kDelivery, index);
}

void UI_Job::btnJob_bz(int index) {
  doJob(kBricks, index);
}

void UI_Job::doJob(const JobKind& kind, int index) {
  App& a = app();
  a.clickSound();
  if (ui_step != 0 || index < 0 || index >= kLevels) return;
  select_index0 = index;
  const int column = index + 1;
  const std::int32_t cost = cell(app(), column, kind.powerRow);
  if (!levelOpen(kind, index)) {
    showLevelTooLow(kind, index);
    return;
  }
  if (!tryUsePower(cost)) return;
  a.services().log->info("select_index0 = " + num(index));
  const std::string action = &kind == &kDelivery ? "delivery" : "bricks";
  if (a.services().random->range(0, 99) < cell(app(), column, kind.failRow)) {
    showFailure(kind, column);
    presentResult(action);
    return;
  }
  countSuccess(kind, index);
  (this->*kind.earn)(column);
  bonus_.offerByChance();
  (this->*kind.pay)();
  a.playSound_value(1);
  refrushUI();  // a level that has just reached its threshold opens at once
  presentResult(action);
}

void UI_Job::showLevelTooLow(const JobKind& kind, int index) {
  ui_info2.setActive(true);
  info2_txt_info0.setText(kind.levelTooLow);
  info2_txt_info1.setText(progressText(kind, index));
}

// A failed job costs its power and the penalty, and does not count toward the next level.
void UI_Job::showFailure(const JobKind& kind, int column) {
  const std::int32_t penalty = cell(app(), column, kind.penaltyRow);
  ui_info1.setActive(true);
  info1_txt.setText(kind.failTitle);
  info1_txt_info0.setText(kind.failStory);
  info1_txt_info1.setText(kind.penaltyPrefix + num(penalty) + "元！");
  app().dealMoney(satMul(-1, penalty));
  app().playSound_value(-1);
}

void UI_Job::countSuccess(const JobKind& kind, int index) {
  const std::size_t entry = kind.countBase + static_cast<std::size_t>(index);
  GameState& s = app().state;
  app().set(s.job_count[entry], satAdd(s.job_count[entry], 1));
}

void UI_Job::earnDelivery(int column) {
  job_money0 = cell(app(), column, 2);
  job_money1 = app().services().random->range(cell(app(), column, 3), cell(app(), column, 4));
  ui_info0.setActive(true);
  info0_txt.setText("你准时送到顾客手中");
  info0_txt_info.setText("获得" + num(job_money0) + "元收入和" + num(job_money1) + "元提成");
}

void UI_Job::earnBricks(int column) {
  const std::int32_t wage = cell(app(), column, 10);
  const std::int32_t bricks = app().services().random->range(cell(app(), column, 11), cell(app(), column, 12));
  job_money0 = satMul(wage, bricks);
  job_money1 = bricks;
  ui_info0.setActive(true);
  info0_txt.setText("你今天搬了" + num(bricks) + "块砖，每块砖工钱" + num(wage) + "元。");
  info0_txt_info.setText("搬砖获得了" + num(job_money0) + "元");
}

void UI_Job::payDelivery() {
  app().dealMoney(job_money0);
  app().dealMoney(job_money1);
}

void UI_Job::payBricks() {
  app().dealMoney(job_money0);
}

// --- the video bonus: the pay once more (bs - 1) times, and the offer is gone

void UI_Job::getVideo_wm(std::int32_t bs) {
  if (!bonus_.claim()) return;
  const std::int32_t more = satAdd(bs, -1);
  info0_txt_info.setText("获得" + num(satMul(bs, job_money0)) + "元收入和" + num(satMul(bs, job_money1)) + "元提成");
  app().dealMoney(satMul(job_money0, more));
  app().dealMoney(satMul(more, job_money1));
  bonus_.taken();
}

void UI_Job::getVideo_bz(std::int32_t bs) {
  if (!bonus_.claim()) return;
  info0_txt_info.setText("搬砖获得了" + num(satMul(bs, job_money0)) + "元");
  app().dealMoney(satMul(job_money0, satAdd(bs, -1)));
  bonus_.taken();
}

// --- the video bonus of the result

void UI_Job::watchVideo() {
  if (const JobKind* kind = currentKind()) bonus_.watch(kind->video);
}

}  // namespace dl
