// Short videos (fans, views and a traffic reward by a weighted draw) and live selling to fans.
#include "activities/computer/UI_Video.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/App.hpp"

namespace dl {

namespace {

// Runs one list of three entries in two modes chosen by game_work_type: short videos, or live
// selling to the fans they bring. A video press spends power, draws an outcome and changes the
// fans at once; views and reward wait until the result dialog closes, when dealGet draws them and
// pays. A live press opens a contract, settled by goLive, or a dialog offering fans for a rewarded
// video. select_index carries the pressed entry to these later steps and video_index the outcome,
// so both are set before a dialog opens. Live selling reads the fan count but leaves it unchanged.
constexpr int kEntries = 3;

// Three large items; the content area is a little shorter than the shared one.
const ListShape kVideoItems{"pre/btn_work0", -80, 160, 490};

// Rows of video_data; entry i is column i + 1.
constexpr int kTitle = 0;
constexpr int kVideoPower = 1;
// A range fills two neighbouring rows, lowest first, because drawVideo reads the named row and the
// one after it. Its two rows have to move together.
constexpr int kGoodFans = 2;  // and 3: lowest and highest
// The four outcome chances sit apart, at rows 4, 11, 16 and 17; dealVideo gathers them in the
// order of the outcome constants.
constexpr int kGoodChance = 4;
constexpr int kGoodViews = 5;   // and 6
constexpr int kGoodReward = 7;  // and 8
constexpr int kBadFans = 9;     // and 10
constexpr int kBadChance = 11;
constexpr int kBadViews = 12;   // and 13
constexpr int kBadReward = 14;  // and 15
constexpr int kRemovedChance = 16;
constexpr int kBannedChance = 17;

// Rows of live_data; entry i is column i + 1.
constexpr int kProduct = 0;
constexpr int kNeed = 1;
constexpr int kLivePower = 2;
constexpr int kSales = 3;
constexpr int kRateText = 4;
constexpr int kFactor = 5;
constexpr int kLossChance = 6;
constexpr int kLoss = 7;  // and 8
constexpr int kDivisor = 9;

// A good video with this many fans or more reads as a hit.
constexpr std::int32_t kHitFans = 1000;

constexpr Color kGainBlue{0, 155, 255, 255};
constexpr Color kLossRed{255, 0, 0, 255};
constexpr Color kTitleBrown{0x7A, 0x56, 0x34, 255};  // a dialog's title, as the layout has it

std::string num(std::int32_t n) {
  return std::to_string(n);
}
std::int32_t video(App& app, int column, int row) {
  return app.video_data().cellInt(column, row);
}
std::int32_t live(App& app, int column, int row) {
  return app.live_data().cellInt(column, row);
}
// A draw over a range that starts at this row and ends at the next, both ends included.
std::int32_t drawVideo(App& app, int column, int row) {
  return app.services().random->range(video(app, column, row), video(app, column, row + 1));
}
std::string fansLine(App& app) {
  return "当前粉丝: " + num(app.state.total_video_fans);
}

}  // namespace

std::int32_t liveCommission(float factor, std::int32_t fans, float divisor) {
  // The division comes before the multiplication, in floats throughout: factor 0.5, 12345 fans and
  // divisor 100 give 123.45, then about 61.7, and 61 is paid.
  const float commission = factor * (static_cast<float>(fans) / divisor);
  // Zero fans over a zero divisor is not a number and would pass both range tests below, so it has
  // to be caught before the cast.
  if (std::isnan(commission)) return 0;
  // The limit is 2^31 because a float cannot hold 2147483647 exactly. Casting a float outside the
  // integer range is undefined, so both ends are handled before the cast.
  if (commission >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (commission <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(commission);  // toward zero
}

UI_Video::UI_Video(App& app, Node& node)
    : ActivityPanel(app, node, "UI_Video", ActivityShape{"ui_layer", "ui_content", "btnTop"}),
      txt_info(node.find("img_frame/txt_info")),
      ui_info0(node.find("ui_info0")),
      ui_info1(node.find("ui_info1")),
      ui_info2(node.find("ui_info2")),
      ui_info3(node.find("ui_info3")),
      info0_txt(ui_info0.find("img_frame/txt")),
      info0_txt_info(ui_info0.named("txt_info")),
      info1_txt_info0(ui_info1.named("txt_info0")),
      info1_txt_info1(ui_info1.named("txt_info1")),
      info1_txt_title(ui_info1.named("txt_title")),
      bonus_(app, ui_info1),
      info2_txt_info0(ui_info2.named("txt_info0")),
      info2_txt_info1(ui_info2.named("txt_info1")),
      info3_txt_info0(ui_info3.named("txt_info0")),
      info3_txt_power(ui_info3.named("txt_power")) {
  bindings_.add("btnVideo", [this](int i) { btnVideo(i); });
  infoCodes({{0, "ui_info0",
              [this] {
                if (video_index == kGood || video_index == kBad) dealGet();
              }},
             {10, "ui_info1", nullptr},
             {11, nullptr, [this] { bonus_.watch(4); }},
             {20, "ui_info2", nullptr},
             {30, nullptr, [this] { goLive(); }},
             {31, "ui_info3", nullptr}});
  app.registerVideoReward(4, [this] { getVideo(); });
}

// Any work type other than WORK_LIVE is treated as short video mode.
bool UI_Video::liveMode() {
  return app().state.game_work_type == WORK_LIVE;
}

// --- the list

void UI_Video::refrushUI() {
  refrushFans();
  std::vector<ListItem> items;
  const std::int32_t fans = app().state.total_video_fans;
  for (int i = 0; i < kEntries; ++i) {
    const int k = i + 1;
    if (!liveMode()) {
      items.push_back({WORK_VIDEO, i, app().video_data().cell(k, kTitle),
                       "（体力-" + app().video_data().cell(k, kVideoPower) + "）", true});
    } else if (fans < live(app(), k, kNeed)) {
      items.push_back({WORK_VIDEO, i, "带货" + app().live_data().cell(k, kProduct),
                       "（粉丝" + App::getMoneyStr(live(app(), k, kNeed)) + "以上 体力-" +
                           app().live_data().cell(k, kLivePower) + "）",
                       false});
    } else {
      items.push_back({WORK_VIDEO, i, "带货" + app().live_data().cell(k, kProduct),
                       "（体力-" + app().live_data().cell(k, kLivePower) + "）", true});
    }
  }
  list_.rebuild(ui_step, liveMode() ? "直播带货" : "短视频", kVideoItems, items);
}

void UI_Video::refrushFans() {
  txt_info.setText(fansLine(app()));
}

void UI_Video::setLevel(std::int32_t GameState::*field, std::int32_t value) {
  app().set(app().state.*field, std::max(value, 0));
}

void UI_Video::setFans(std::int32_t fans) {
  setLevel(&GameState::total_video_fans, fans);
  refrushFans();
}

// --- a press on an entry

void UI_Video::btnVideo(int index) {
  app().clickSound();
  // The click sounds even for a press that is then ignored. The index check also keeps
  // select_index within the table's three entry columns.
  if (ui_step != 0 || index < 0 || index >= kEntries) return;
  select_index = index;
  if (liveMode()) {
    pressLive(index + 1);
  } else {
    pressVideo(index + 1);
  }
}

void UI_Video::pressVideo(int column) {
  if (!tryUsePower(video(app(), column, kVideoPower))) return;
  dealVideo();
  presentResult("video");
}

void UI_Video::pressLive(int column) {
  if (app().state.total_video_fans >= live(app(), column, kNeed)) {
    showContract(column);
  } else {
    showFansShort(column);
  }
}

void UI_Video::showContract(int column) {
  ui_info3.setActive(true);
  info3_txt_info0.setText("你的粉丝数已达标，签约后根据直播的销售额，给你" + app().live_data().cell(column, kRateText) +
                          "的提成！");
  info3_txt_power.setText("体力-" + app().live_data().cell(column, kLivePower));
}

void UI_Video::showFansShort(int column) {
  ui_info1.setActive(true);
  info1_txt_title.setText("粉丝不足");
  info1_txt_title.setTextColor(kTitleBrown);
  info1_txt_info0.setText("你的粉丝数达到" + App::getMoneyStr(live(app(), column, kNeed)) +
                          "以上，才可以签约直播带货。请通过提交短视频来提升粉丝数。");
  info1_txt_info1.setText("你当前粉丝数: " + num(app().state.total_video_fans));
  info1_txt_info1.setTextColor(kLossRed);
  bonus_.offerWhenOn();
}

// --- a short video: its outcome now, its views and reward when the result is closed

void UI_Video::dealVideo() {
  const int k = select_index + 1;
  video_index = app().getRand_index({video(app(), k, kGoodChance), video(app(), k, kBadChance),
                                     video(app(), k, kRemovedChance), video(app(), k, kBannedChance)});
  app().services().log->info("video_index = " + num(video_index));
  if (video_index == kGood) showGood(k);
  if (video_index == kBad) showBad(k);
  if (video_index == kRemoved) showRemoved();
  if (video_index == kBanned) showBanned();
  // kNone: the chances fell short of the draw; the power is spent and nothing happens.
}

void UI_Video::showGood(int column) {
  const std::int32_t a = drawVideo(app(), column, kGoodFans);
  setFans(satAdd(app().state.total_video_fans, a));
  ui_info0.setActive(true);
  info0_txt.setText(a < kHitFans ? "刚才的视频效果不错！大家评论“不错，up主加油！”“期待更新！”“好棒呀！”..."
                                 : "你的视频效果爆炸！大家评论“我靠简直震撼我妈！”“太好看了！今晚睡不着了！”...");
  info0_txt_info.setText("你涨了" + num(a) + "粉丝！");
  info0_txt_info.setTextColor(kGainBlue);
  app().playSound_value(1);
}

void UI_Video::showBad(int column) {
  const std::int32_t a = drawVideo(app(), column, kBadFans);
  setFans(satAdd(app().state.total_video_fans, satMul(a, -1)));
  ui_info0.setActive(true);
  info0_txt.setText("刚才的视频效果很差！大家评论“我把裤子脱了就给我看这个?”“神马玩意！”“没意思！”...");
  info0_txt_info.setText(app().state.total_video_fans <= 0 ? "你掉粉了！粉丝跌倒0了..."
                                                           : "你掉粉了！你掉了" + num(a) + "粉丝！");
  info0_txt_info.setTextColor(kLossRed);
  app().playSound_value(-1);
}

void UI_Video::showRemoved() {
  app().makeTS("你的视频因触犯了相关法律法规被删除了！没有得到任何流量奖励费用...", 0);
  app().playSound_value(-1);
}

// A ban takes the whole channel: fans, views and the reward level.
void UI_Video::showBanned() {
  app().makeTS("因为你的视频太恶俗！违反相关法律法规！平台封了你的号！你的粉丝数全部清零...", 0);
  setFans(0);
  setLevel(&GameState::total_video_reward, 0);
  setLevel(&GameState::total_video_views, 0);
  app().playSound_value(-1);
}

// Views and reward are running levels: the video moves them, then the whole reward level is paid.
void UI_Video::dealGet() {
  const int k = select_index + 1;
  GameState& s = app().state;
  const bool good = video_index == kGood;
  const std::int32_t sign = good ? 1 : -1;
  const std::int32_t views = satMul(sign, drawVideo(app(), k, good ? kGoodViews : kBadViews));
  setLevel(&GameState::total_video_views, satAdd(s.total_video_views, views));
  const std::int32_t reward = satMul(sign, drawVideo(app(), k, good ? kGoodReward : kBadReward));
  setLevel(&GameState::total_video_reward, satAdd(s.total_video_reward, reward));
  ui_info2.setActive(true);
  info2_txt_info0.setText("新视频的浏览量是" + num(s.total_video_views) + "次！");
  info2_txt_info1.setText("平台流量奖励" + num(s.total_video_reward) + "元");
  app().dealMoney(s.total_video_reward);
}

// --- live selling

void UI_Video::goLive() {
  const int k = select_index + 1;
  if (!tryUsePower(live(app(), k, kLivePower))) return;  // the contract stays open
  ui_info3.setActive(false);
  if (app().services().random->range(0, 99) < live(app(), k, kLossChance)) {
    sellBadly(k);
  } else {
    sellWell(k);
  }
  presentResult("live");
}

void UI_Video::sellBadly(int column) {
  const std::int32_t n = app().services().random->range(live(app(), column, kLoss), live(app(), column, kLoss + 1));
  app().makeTS("今天你的直播带货业绩不佳！退货很多...\n\n<color=#FF0000>亏损了" + num(n) + "元</color>", 0);
  app().dealMoney(satMul(n, -1));
  app().playSound_value(-1);
}

void UI_Video::sellWell(int column) {
  DataTable& t = app().live_data();
  // The commission is worked out once, so the amount in the text is the amount paid.
  const std::int32_t commission =
      liveCommission(static_cast<float>(t.cellDouble(column, kFactor)), app().state.total_video_fans,
                     static_cast<float>(t.cellDouble(column, kDivisor)));
  app().makeTS("你使出了吃奶的劲儿推销" + t.cell(column, kSales) + "元的" + t.cell(column, kProduct) +
                   "！\n\n<color=#0096E5>你赚到了" + num(commission) + "元直播带货提成！</color>",
               0);
  app().dealMoney(commission);
  app().playSound_value(1);
}

// --- the rewarded fans: no multiplier; the dialog stays open with its close button

// The dialog turns into the good news: its title, what the fans now allow, the count in blue.
void UI_Video::getVideo() {
  setFans(satAdd(app().state.total_video_fans, kVideoFans));
  const std::int32_t fans = app().state.total_video_fans;
  const std::int32_t need = live(app(), select_index + 1, kNeed);
  info1_txt_title.setText("涨粉成功");
  info1_txt_title.setTextColor(kGainBlue);
  info1_txt_info0.setText("看完视频，你涨了" + num(kVideoFans) + "粉丝！" +
                          (fans >= need
                               ? std::string("现在可以签约直播带货了。")
                               : "还差" + App::getMoneyStr(satAdd(need, satMul(fans, -1))) + "粉丝才能签约直播带货。"));
  info1_txt_info1.setText("你当前粉丝数: " + num(fans));
  info1_txt_info1.setTextColor(kGainBlue);
  bonus_.taken();
  bonus_.btn_ok.setActive(true);
  refrushUI();
}

}  // namespace dl
