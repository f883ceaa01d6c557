// The lottery and the slot machine: the prize table, the purchase, the draws and their results.
#include "activities/computer/UI_CaiPiao.hpp"

#include "core/App.hpp"

namespace dl {

struct UI_CaiPiao::Mode {
  std::int32_t work;           // the list items' activity kind
  DataTable& (App::*table)();  // lottery_data or slot_data
  int outcomes;                // rows of the outcome columns; the last one does not win
  const char* title;           // the list title
  const char* resultTitle;     // the title of every result dialog
  const char* totalPrefix;     // the summary's total line, before the amount
  bool headedByFirstPrize;     // the prize table's heading is outcome 0 instead of a caption
  bool videoOffer;             // a large summary offers the video
  bool reels;                  // the draw is shown as three reels instead of numbers
  void (UI_CaiPiao::*deal)();  // dealCaiPiao or dealTiger
};

namespace {

constexpr int kOptions = 3;
constexpr int kSummaryLines = 5;
constexpr int kPrizeLines = 4;
// A result that large offers the video; the video pays it this many times instead.
constexpr std::int32_t kVideoThreshold = 20000;
constexpr std::int32_t kVideoFactor = 3;
constexpr int kVideoKind = 9;
// The one outcome below the price of a draw: won alone, it sounds like a loss.
constexpr int kConsolationPrize = 3;

// Columns of both tables: per outcome, then per purchase option.
constexpr int kName = 0;
constexpr int kAmount = 1;
constexpr int kWeight = 2;
constexpr int kCap = 3;
constexpr int kDraws = 4;
constexpr int kPrice = 5;
constexpr int kPower = 6;

// The options' list: three small items, 110 apart, in a content area 350 high.
const ListShape kOptionItems{"pre/btn_work2", -55, 110, 350};

std::string num(std::int32_t n) {
  return std::to_string(n);
}

std::string yuan(std::int32_t money) {
  return App::getMoneyStr(money) + "元";
}

// The lottery's numbers: five digits; prize k of the table matches the last 5 - k of them,
// a ticket that wins nothing not even the last one.
constexpr int kDigits = 5;
// The slot machine's reel pictures of outcomes 0 to 4 (777, diamond, bell, cherry, melon).
const char* const kReelSprites[] = {"fx_reel0", "fx_reel3", "fx_reel2", "fx_reel1", "fx_reel4"};
constexpr int kSymbols = 5;

// The numbers and reels only show what the draw gave; they come from the purchase itself, so
// they take nothing from the random draws the rules use.
std::uint32_t mix(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

}  // namespace

const UI_CaiPiao::Mode UI_CaiPiao::kLottery{
    .work = WORK_CAI_PIAO,
    .table = &App::lottery_data,
    .outcomes = 5,
    .title = "彩票",
    .resultTitle = "彩票结果",
    .totalPrefix = "本次彩票获得",
    .headedByFirstPrize = false,
    .videoOffer = false,
    .reels = false,
    .deal = &UI_CaiPiao::dealCaiPiao,
};

const UI_CaiPiao::Mode UI_CaiPiao::kSlots{
    .work = WORK_TIGER,
    .table = &App::slot_data,
    .outcomes = 6,
    .title = "老虎机",
    .resultTitle = "老虎机结果",
    .totalPrefix = "本次获得",
    .headedByFirstPrize = true,
    .videoOffer = true,
    .reels = true,
    .deal = &UI_CaiPiao::dealTiger,
};

UI_CaiPiao::UI_CaiPiao(App& app, Node& node)
    : ActivityPanel(app, node, "UI_CaiPiao", {.layer = "ui_layer", .content = "ui_content", .header = "btnTop"}),
      ui_info0(node.find("ui_info0")),
      ui_info1(node.find("ui_info1")),
      img_info(node.find("img_frame/img_info")),
      info0_txt(ui_info0.find("img_frame/txt")),
      info0_txt_info(ui_info0.named("txt_info")),
      bonus_(app, ui_info0),
      info1_txt(ui_info1.find("img_frame/txt")),
      info1_txt_info(ui_info1.named("txt_info")) {
  bindings_.add("btnCaiPiao", [this](int i) { btnCaiPiao(i); });
  infoCodes({{0, "ui_info0", [this] { payResult(); }},
             {10, "ui_info1", nullptr},
             {21, "ui_info2", nullptr},
             {30, nullptr, [this] { watchVideo(); }}});
  for (int j = 0; j < kSummaryLines; ++j) ui_info0.find("img_frame/txt_j" + num(j) + "/txt");
  // The video pays its own factor, whatever multiplier the other rewards use.
  bonus_.btn_video.find("txt").setText(num(kVideoFactor) + "倍收入");
  app.registerVideoReward(kVideoKind, [this] { getVideoBS(); });
}

// Opening again drops a summary still unpaid, with its video.
void UI_CaiPiao::onOpen() {
  unpaid_ = false;
}

const UI_CaiPiao::Mode* UI_CaiPiao::currentMode() {
  const std::int32_t type = app().state.game_work_type;
  if (type == WORK_CAI_PIAO) return &kLottery;
  if (type == WORK_TIGER) return &kSlots;
  return nullptr;
}

// --- the panel: the prize table and the three options

void UI_CaiPiao::refrushUI() {
  const Mode* mode = currentMode();
  if (!mode) {
    list_.rebuild(-1, "", kOptionItems, {});  // no game chosen: the old items go, nothing else
    return;
  }
  if (ui_step == 0) showPrizeTable(*mode);
  DataTable& t = (app().*mode->table)();
  std::vector<ListItem> items;
  for (int i = 0; i < kOptions; ++i) {
    items.push_back({mode->work, i, "买" + num(t.cellInt(kDraws, i)) + "张",
                     "（体力-" + num(t.cellInt(kPower, i)) + "  " + yuan(t.cellInt(kPrice, i)) + "）", true});
  }
  list_.rebuild(ui_step, mode->title, kOptionItems, items);
}

void UI_CaiPiao::showPrizeTable(const Mode& mode) {
  DataTable& t = (app().*mode.table)();
  auto line = [&t](int k) { return t.cell(kName, k) + ": " + yuan(t.cellInt(kAmount, k)); };
  const int first = mode.headedByFirstPrize ? 1 : 0;
  img_info.named("txt0").setText(mode.headedByFirstPrize ? line(0) : "奖项说明");
  for (int k = 0; k < kPrizeLines; ++k) img_info.named("txt_j" + num(k)).setText(line(k + first));
}

// --- a purchase

void UI_CaiPiao::btnCaiPiao(int index) {
  App& a = app();
  a.clickSound();
  const Mode* mode = currentMode();
  if (ui_step != 0 || !mode || index < 0 || index >= kOptions) return;
  select_index = index;
  DataTable& t = (a.*mode->table)();
  const std::int32_t power = t.cellInt(kPower, index);
  const std::int32_t price = t.cellInt(kPrice, index);
  if (a.state.power_num < power) {
    a.makePower_no();
    return;
  }
  if (a.state.total_money < price) {
    a.makeMoney_no();
    return;
  }
  a.dealMoney(satMul(price, -1));
  a.usePower(satMul(power, -1));
  (this->*mode->deal)();
  presentResult(mode == &kLottery ? "lottery" : "slots");
}

void UI_CaiPiao::dealCaiPiao() {
  draw(kLottery);
  showResult(kLottery);
}

void UI_CaiPiao::dealTiger() {
  draw(kSlots);
  showResult(kSlots);
}

void UI_CaiPiao::draw(const Mode& mode) {
  DataTable& t = (app().*mode.table)();
  unpaid_ = false;
  get_reward_num = 0;
  get_money = 0;
  zhong_jiang_count.fill(0);
  const std::int32_t draws = t.cellInt(kDraws, select_index);
  for (std::int32_t d = 0; d < draws; ++d) {
    const int k = drawOutcome(mode);
    if (k < 0) break;  // a table with nothing left to draw ends the purchase's draws
    std::int32_t& count = zhong_jiang_count[static_cast<std::size_t>(k)];
    count = satAdd(count, 1);
    get_money = satAdd(get_money, t.cellInt(kAmount, k));
    if (k < mode.outcomes - 1) get_reward_num += 1;
  }
}

// An outcome is in the pool unless its cap is negative or already reached in this purchase.
bool UI_CaiPiao::inPool(const Mode& mode, int outcome) const {
  const std::int32_t cap = (app().*mode.table)().cellInt(kCap, outcome);
  return cap == 0 || (cap > 0 && zhong_jiang_count[static_cast<std::size_t>(outcome)] < cap);
}

// The pool holds each outcome in it as many times as its weight, in outcome order; one entry
// of it is taken at random, which is what shuffling it and taking the first would give,
// without laying out tens of thousands of entries for every draw.
int UI_CaiPiao::drawOutcome(const Mode& mode) {
  DataTable& t = (app().*mode.table)();
  std::array<std::int32_t, 6> entries{};
  std::int32_t pool = 0;
  for (int k = 0; k < mode.outcomes; ++k) {
    const std::int32_t w = t.cellInt(kWeight, k);
    if (w > 0 && inPool(mode, k)) entries[static_cast<std::size_t>(k)] = w;
    pool = satAdd(pool, entries[static_cast<std::size_t>(k)]);
  }
  if (pool <= 0) return -1;
  std::int32_t r = app().services().random->range(0, pool - 1);
  for (int k = 0; k < mode.outcomes; ++k) {
    const std::int32_t w = entries[static_cast<std::size_t>(k)];
    if (r < w) return k;
    r -= w;
  }
  return -1;
}

// --- the results

void UI_CaiPiao::showResult(const Mode& mode) {
  if (get_reward_num >= 2) {
    showSummary(mode);
  } else if (get_reward_num == 1) {
    showSingleWin(mode);
  } else {
    showNoWin(mode);
  }
}

// Two or more wins: the prizes won and the total, paid when the dialog is closed.
void UI_CaiPiao::showSummary(const Mode& mode) {
  DataTable& t = (app().*mode.table)();
  ui_info0.setActive(true);
  info0_txt.setText(mode.resultTitle);
  for (int j = 0; j < kSummaryLines; ++j) ui_info0.find("img_frame/txt_j" + num(j)).setActive(false);
  int j = 0;
  for (int k = 0; k < mode.outcomes - 1 && j < kSummaryLines; ++k) {
    const std::int32_t count = zhong_jiang_count[static_cast<std::size_t>(k)];
    if (count < 1) continue;
    Node& line = ui_info0.find("img_frame/txt_j" + num(j));
    line.setActive(true);
    line.setText(t.cell(kName, k) + "  " + yuan(t.cellInt(kAmount, k)));
    line.find("txt").setText("x" + num(count));
    ++j;
  }
  info0_txt_info.setText(mode.totalPrefix + yuan(get_money));
  showDraw(mode, ui_info0);
  if (mode.videoOffer && get_money >= kVideoThreshold) {
    bonus_.showVideo();
  } else {
    bonus_.showOk();
  }
  unpaid_ = true;
  app().playEffect(snd::as_win);
}

// One win is paid at once; a lone consolation prize sounds like the loss it is.
void UI_CaiPiao::showSingleWin(const Mode& mode) {
  DataTable& t = (app().*mode.table)();
  int k = 0;
  while (k < mode.outcomes - 1 && zhong_jiang_count[static_cast<std::size_t>(k)] < 1) ++k;
  app().playEffect(k == kConsolationPrize ? snd::as_lose : snd::as_win);
  ui_info1.setActive(true);
  info1_txt.setText(mode.resultTitle);
  info1_txt_info.setText("恭喜你获得了" + t.cell(kName, k) + yuan(get_money));
  showDraw(mode, ui_info1);
  info1_txt_info.setTextColor({0, 155, 255, 255});
  app().dealMoney(get_money);
}

// No win pays nothing, even when the losing outcome has an amount in the table.
void UI_CaiPiao::showNoWin(const Mode& mode) {
  app().playEffect(snd::as_lose);
  ui_info1.setActive(true);
  info1_txt.setText(mode.resultTitle);
  info1_txt_info.setText("太可惜了，你差一点就中奖了！");
  showDraw(mode, ui_info1);
  info1_txt_info.setTextColor({0, 0, 0, 255});
}

int UI_CaiPiao::bestOutcome(const Mode& mode) const {
  for (int k = 0; k < mode.outcomes - 1; ++k) {
    if (zhong_jiang_count[static_cast<std::size_t>(k)] > 0) return k;
  }
  return mode.outcomes - 1;
}

void UI_CaiPiao::showDraw(const Mode& mode, Node& dialog) {
  const GameState& st = app().state;
  std::uint32_t seed =
      mix((static_cast<std::uint32_t>(st.game_day_num) * 7919U) ^ static_cast<std::uint32_t>(st.total_money) ^
          (static_cast<std::uint32_t>(st.power_num) << 20) ^ static_cast<std::uint32_t>(select_index));
  auto next = [&seed](std::uint32_t n) {
    seed = mix(seed + 0x9e3779b9U);
    return static_cast<int>(seed % n);
  };
  const int best = bestOutcome(mode);
  Node& txt_draw = dialog.named("txt_draw");
  Node& ui_reels = dialog.named("ui_reels");
  txt_draw.setActive(!mode.reels);
  ui_reels.setActive(mode.reels);
  if (mode.reels) {
    std::array<int, 3> reel{};
    if (best < kSymbols) {
      reel.fill(best);
    } else {  // nothing lined up: never three of a kind
      for (int& r : reel) r = next(kSymbols);
      if (reel[0] == reel[1] && reel[1] == reel[2]) reel[2] = (reel[2] + 1 + next(kSymbols - 1)) % kSymbols;
    }
    for (int i = 0; i < 3; ++i)
      ui_reels.find("img_reel" + num(i)).setSprite(kReelSprites[reel[static_cast<std::size_t>(i)]]);
    return;
  }
  const int matched = best < mode.outcomes - 1 ? kDigits - best : 0;
  std::array<int, kDigits> drawn{};
  for (int& d : drawn) d = next(10);
  std::string winning;
  std::string ticket;
  for (int i = 0; i < kDigits; ++i) {
    const int d = drawn[static_cast<std::size_t>(i)];
    const bool same = i >= kDigits - matched;
    // the first digit from the end that does not match differs from the drawn one
    const int mine = same ? d : (i == kDigits - matched - 1 ? (d + 1 + next(9)) % 10 : next(10));
    if (i) {
      winning += " ";
      ticket += " ";
    }
    winning += num(d);
    if (matched > 0 && i == kDigits - matched) ticket += "<color=#0096E5>";
    ticket += num(mine);
  }
  if (matched > 0) ticket += "</color>";
  const bool manyTickets = (app().*mode.table)().cellInt(kDraws, select_index) > 1;
  txt_draw.setText("开奖号码：" + winning + "\n" + (manyTickets ? "你最好的一张：" : "你的号码：") + ticket);
}

// OK, or close when the video is offered: the total once.
void UI_CaiPiao::payResult() {
  if (!unpaid_) return;
  unpaid_ = false;
  app().dealMoney(get_money);
}

// --- the video: three times the total instead of the total

void UI_CaiPiao::watchVideo() {
  bonus_.watch(kVideoKind);
}

// A result already paid (a second report of the same video) gets nothing more.
void UI_CaiPiao::getVideoBS() {
  if (!unpaid_) return;
  unpaid_ = false;
  get_money = satMul(kVideoFactor, get_money);
  app().dealMoney(get_money);
  ui_info0.setActive(false);
}

}  // namespace dl
