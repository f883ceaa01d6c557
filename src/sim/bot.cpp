// A bot plays one game: it sees the pressable buttons, plans an errand, and presses its way there.
#include "sim/bot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "platform/headless/headless.hpp"

namespace dl::sim {

std::vector<Strategy> strategies() {
  std::vector<Strategy> out;
  for (bool v : {false, true}) {
    const std::string tail = v ? "+video" : "";
    Strategy c{.name = "cautious" + tail, .videos = v, .cheapOnly = true};
    Strategy b{.name = "builder" + tail, .videos = v, .buysAssets = true, .pettyLoan = true};
    Strategy gm{.name = "gambler" + tail, .videos = v, .buysAssets = true, .gambles = true};
    Strategy s{.name = "story" + tail, .videos = v, .buysAssets = true, .storyFirst = true};
    Strategy sr{.name = "streamer" + tail, .videos = v, .cheapOnly = true, .streams = true};
    out.insert(out.end(), {c, b, gm, s, sr});
  }
  // a video builder who calls up the free money's prompt every calendar day for its videos
  out.push_back(
      Strategy{.name = "builder+free", .videos = true, .buysAssets = true, .pettyLoan = true, .freeMoney = true});
  out.push_back(Strategy{.name = "random", .videos = true, .random = true});
  return out;
}

const std::vector<std::string>& removableAssets() {
  static const std::vector<std::string> all = {"net 1",   "net 2",    "rod 1",  "rod 2",   "car",     "truck",
                                               "station", "employee", "permit", "stock 0", "stock 1", "stock 2"};
  return all;
}

const Strategy* findStrategy(const std::string& name) {
  static const std::vector<Strategy> all = strategies();
  for (const Strategy& s : all) {
    if (s.name == name) return &s;
  }
  // "builder-permit": the builder that never buys the permit; kept for the process, so the
  // pointer stays valid on every thread
  static std::mutex lock;
  static std::map<std::string, Strategy> removed;
  const auto dash = name.find('-');
  if (dash == std::string::npos) return nullptr;
  const std::string asset = name.substr(dash + 1);
  const auto& assets = removableAssets();
  if (std::find(assets.begin(), assets.end(), asset) == assets.end()) return nullptr;
  const Strategy* base = findStrategy(name.substr(0, dash));
  if (!base || base->random) return nullptr;
  std::lock_guard<std::mutex> hold(lock);
  auto it = removed.find(name);
  if (it == removed.end()) {
    Strategy s = *base;
    s.name = name;
    s.without = asset;
    it = removed.emplace(name, s).first;
  }
  return &it->second;
}

std::uint64_t gameSeed(std::uint64_t batchSeed, std::uint64_t game) {
  std::uint64_t z = batchSeed * 0x9E3779B97F4A7C15ull + game + 0x632BE59BD9B4E019ull;  // splitmix64
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

namespace {

bool trace() {
  static const bool on = std::getenv("DALANG_SIM_TRACE") != nullptr;
  return on;
}

bool startsWith(std::string_view s, std::string_view p) {
  return s.starts_with(p);
}
bool has(std::string_view s, std::string_view p) {
  return s.find(p) != std::string_view::npos;
}

// The power a list item names as its cost, "（体力-8）", or -1 when it names none.
int powerCost(const std::string& detail) {
  auto at = detail.find("体力-");
  if (at == std::string::npos) return -1;
  return std::atoi(detail.c_str() + at + std::string("体力-").size());
}

// The sum a question asks for: the first number followed by 元 or 万, as the game writes money
// ("1万6000元" is 16000).
std::int64_t askedSum(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) continue;
    std::size_t j = i;
    std::int64_t v = 0;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) v = v * 10 + (text[j++] - '0');
    if (text.compare(j, 3, "万") == 0) {
      std::int64_t rest = 0;
      for (j += 3; j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]));)
        rest = rest * 10 + (text[j++] - '0');
      return v * 10000 + rest;
    }
    if (text.compare(j, 3, "元") == 0) return v;
    i = j;
  }
  return 0;
}

void collectText(const Node& n, std::string& out) {
  if (!n.active()) return;
  if (n.hasText()) out += n.text() + "\n";
  for (const auto& c : n.children()) collectText(*c, out);
}

// The button paths the bot looks for on every screen, by what they end with.
enum Ending : std::uint8_t {
  kResult,        // the night's result
  kCg,            // the opening pictures
  kTalk,          // a line of dialogue
  kTs,            // a notice
  kTsEx,          // a notice with a choice
  kPowerNo,       // too little power: the refusal
  kMoneyVideo,    // too little money: the video offer
  kMoneyClose,    // too little money: its close
  kPowerVideo,    // the power limit's video offer
  kPowerVideoNo,  // the power limit's refusal
  kConfirmYes,
  kConfirmNo,
  kRepayOk,
  kRepayNo,
  kBankLoanOk,  // the bank's own two questions: the loan offered, a repayment
  kBankLoanNo,
  kBankRepayOk,
  kBankRepayNo,
  kSleep,
  kMain1,  // the main screen's "live" entry: the main screen is clear
  kBnClose,
  kPress10,
  kBnBack,
  kBtnClose,
  kEndings
};
constexpr std::string_view kEndingText[kEndings] = {"ui_result/img_talk/btn_result",
                                                    "ui_cg/btn_press",
                                                    "ui_talk/btn_press",
                                                    "ui_ts_info/img_frame/btn_ts0",
                                                    "ui_ts_info2/img_frame/btn_ts_ex0",
                                                    "ui_ts_power/img_frame/btn_power_no0",
                                                    "ui_ts_money/img_frame/btn_video",
                                                    "ui_ts_money/img_frame/btn_close",
                                                    "ui_power_video/img_frame/btn_video",
                                                    "btn_power_video0",
                                                    "ui_confirm/img_frame/btn_yes",
                                                    "ui_confirm/img_frame/btn_no",
                                                    "ui_repay/ui_info0/btn_ok",
                                                    "ui_repay/ui_info0/btn_no",
                                                    "ui_bank/ui_info0/img_frame/btn_ok",
                                                    "ui_bank/ui_info0/img_frame/btn_no",
                                                    "ui_bank/ui_info2/img_frame/btn_ok",
                                                    "ui_bank/ui_info2/img_frame/btn_no",
                                                    "ui_sleep/img_frame/btn_sleep1",
                                                    "btn_main1",
                                                    "bn_close",
                                                    "btn_press10",
                                                    "bn_back",
                                                    "btn_close"};

// What a button's path tells the bot. It depends on the path's text alone, so it is worked out
// once per distinct path and kept for the game.
struct PathFacts {
  std::uint32_t ends = 0;  // bit k: the path ends with kEndingText[k]
  bool dialog = false;     // one of a panel's own dialog buttons
  bool sleep = false;      // the night's sleep button
  bool hire = false;       // the stall's hiring dialog
};

PathFacts factsOf(std::string_view path) {
  PathFacts f;
  for (int k = 0; k < kEndings; ++k) {
    if (path.ends_with(kEndingText[k])) f.ends |= 1u << k;
  }
  auto has = [&](std::string_view part) { return path.find(part) != std::string_view::npos; };
  f.dialog = has("/ui_info") || has("ui_ts_work") || has("ui_repay/");
  f.sleep = has("btn_sleep1");
  f.hire = has("ui_baitan/ui_info2");
  return f;
}

// One look at the screen: the choices with their paths' facts and, for each ending, the first
// choice that has it. The choices are the screen's own, valid until the next look on this thread.
class Look {
 public:
  const Choices& cs() const { return cs_; }
  // A choice whose path bears a stamp seen before has the facts found for it then.
  void read(const Choices& choices, std::unordered_map<std::string, PathFacts>& known) {
    first_.fill(-1);
    facts_.resize(choices.size());
    stamps_.resize(choices.size(), 0);
    for (std::size_t i = 0; i < choices.size(); ++i) {
      const Choice& c = choices[i];
      if (stamps_[i] != c.pathStamp || c.pathStamp == 0) {
        facts_[i] = &factsFor(c, known);
        stamps_[i] = c.pathStamp;
      }
      for (std::uint32_t e = facts_[i]->ends; e; e &= e - 1) {
        auto& at = first_[static_cast<std::size_t>(__builtin_ctz(e))];
        if (at < 0) at = static_cast<int>(i);
      }
    }
    cs_ = choices;
  }
  const Choice* ending(Ending e) const {
    const int at = first_[e];
    return at < 0 ? nullptr : &cs()[static_cast<std::size_t>(at)];
  }
  const PathFacts& facts(std::size_t i) const { return *facts_[i]; }
  const PathFacts& facts(const Choice* c) const { return *facts_[static_cast<std::size_t>(c - cs().data())]; }

 private:
  // A path seen under its stamp before is found by the stamp; else by its text, and the stamp noted.
  const PathFacts& factsFor(const Choice& c, std::unordered_map<std::string, PathFacts>& known) {
    if (auto at = byStamp_.find(c.pathStamp); at != byStamp_.end()) return *at->second;
    auto it = known.find(c.path);
    if (it == known.end()) it = known.emplace(c.path, factsOf(c.path)).first;
    if (byStamp_.size() > 8192) byStamp_.clear();
    byStamp_.emplace(c.pathStamp, &it->second);
    return it->second;
  }

  Choices cs_;
  std::vector<const PathFacts*> facts_;
  std::vector<std::uint64_t> stamps_;  // the path stamp each place's facts were found for
  std::unordered_map<std::uint64_t, const PathFacts*> byStamp_;
  std::array<int, kEndings> first_{};
};

// The names a bot marks during a day (works that failed, errands done), each given a number the
// first time it is seen, so a mark is one array read and clearing them all is one increment.
class NameSet {
 public:
  int id(const std::string& name) {
    auto it = ids_.find(name);
    if (it != ids_.end()) return it->second;
    marks_.push_back(0);
    return ids_.emplace(name, static_cast<int>(marks_.size()) - 1).first->second;
  }
  void insert(const std::string& name) { marks_[static_cast<std::size_t>(id(name))] = day_; }
  bool count(int id) const { return marks_[static_cast<std::size_t>(id)] == day_; }
  bool count(const std::string& name) const {
    auto it = ids_.find(name);
    return it != ids_.end() && count(it->second);
  }
  void clear() { ++day_; }

 private:
  std::unordered_map<std::string, int> ids_;
  std::vector<std::uint64_t> marks_;  // the day count it was last marked in
  std::uint64_t day_ = 1;
};

// The activities whose money pays an asset back: its work, and its nights rented out or run.
std::array<std::string, 2> earnersOf(const std::string& asset) {
  if (asset == "car") return {"car", "car rent"};
  if (asset == "truck") return {"truck", "truck rent"};
  if (asset == "permit") return {"mining", ""};
  if (asset == "station") return {"station nights", ""};
  if (asset == "employee") return {"employee nights", ""};
  if (startsWith(asset, "rod"))
    return {std::string("fish ") + (asset == "rod 0" ? "river" : asset == "rod 1" ? "reservoir" : "sea"), ""};
  if (startsWith(asset, "net"))
    return {std::string("insects ") + (asset == "net 0" ? "garden" : asset == "net 1" ? "orchard" : "forest"), ""};
  return {"", ""};
}

// One job a player can do again and again: where it is and what the bot expects of it.
struct Work {
  std::string activity;    // name in the report
  std::string entry;       // the menu entry's path
  std::string item;        // the list item's label; empty for a panel that works on opening
  double prior;            // yuan per power point expected before the bot has tried it
  bool cheap;              // an early activity
  std::string asset;       // what buying opens it, "" when nothing
  bool video = false;      // its result offers, by chance, a video that multiplies the pay
  int channel = 0;         // a short video, column of video_data: its pay is the channel's running reward
  int live = 0;            // a live-selling offer, column of live_data: its pay grows with the fans
  std::string next{};      // a second list item pressed after item (the stock's company)
  std::int64_t needs = 0;  // the savings the panel asks to see before it lets the work start
  // its pay is drawn from the table's odds alone and spreads too wide for a few tries to tell:
  // the bot expects what the table promises
  bool tableOnly = false;
  // filled in once the list is built
  std::string key{};  // the name its failures, prices and lessons go by: item, else activity
  int id = -1;        // the key's number among the day's marks
  Tally* learned = nullptr;
};

// What a short video's table column promises, worked out once: its pay is these and the
// channel's running reward.
struct ChannelOdds {
  double odds = 0;  // a good or a bad result: the reward is paid
  double grow = 0;  // the reward's expected rise over the channel's life
  int power = 1;
};

// What a live-selling column promises, worked out once; its pay is these and the fans.
struct LiveOdds {
  std::int32_t fans = 0;  // the fans the offer needs
  double loss = 0, divisor = 1, commission = 0, lossPart = 0;
  int power = 1;
};

// The tasks and the general figures the plans weigh, read once.
struct PlanFigures {
  std::array<int, 14> taskKind{};
  std::array<std::int32_t, 14> taskAmount{};
  std::int32_t loanPrincipal = 0, stationLoss = 0, stationPrice = 0, employDeposit = 0;
  double stationNight = 0;  // what a night of the station brings on average
};

// The market prices of what the player can hold, read once: the tables never change in a game.
struct HeldPrices {
  std::array<std::int32_t, 7> fish{}, insect{};
  std::array<std::int32_t, 5> garbage{};
  std::array<std::int32_t, 3> ore{};
  std::array<std::int32_t, 2> portion{}, ingredient{};
};

struct Errand {
  std::string activity;            // "" when it is no work of the report
  std::vector<std::string> route;  // buttons from the clear main screen
  std::vector<std::string> items;  // list items pressed in turn; the last again while repeat holds
  bool repeat = false;
  bool confirmYes = false;
  int stage = 0;
  int times = 0;
  int maxTimes = 1000;
  std::string work;  // the Work's label, to learn from
  int scrolls = 0;
};

// A shown list item by its label, pressable or not.
Node* findItem(Node& n, const std::string& label) {
  if (!n.active()) return nullptr;
  if (n.component()) {
    for (const auto& c : n.children()) {
      if (c->name() == "txt0" && c->text().compare(0, label.size(), label) == 0) return &n;
    }
  }
  for (const auto& c : n.children()) {
    if (Node* f = findItem(*c, label)) return f;
  }
  return nullptr;
}

// What a finger's swipe does: the list moves until the item is at its top.
bool scrollTo(Playthrough& g, const std::string& label) {
  Node* item = findItem(g.root(), label);
  if (!item) return false;
  for (Node* p = item->parent(); p; p = p->parent()) {
    if (p->scrolls()) {
      p->setScrollOffset(std::max(0.0f, -item->position().y - 80.0f));
      return true;
    }
  }
  return false;
}

// Power points of trying that weigh as much as what the tables promise a work.
constexpr double kPriorPower = 150;
// The stall's stock of the first food the bot keeps cooking up to before it sets up the stall.
constexpr int kStallStock = 50;
// The nights of the last task, and the nights a player expects a purchase to pay back in before it.
constexpr int kFinalNights = 60;
constexpr int kBuyHorizon = 60;
// How often a day a video watcher lets the not-enough-power prompt offer its videos.
constexpr int kPowerAsksPerDay = 1;

class Bot {
 public:
  Bot(Playthrough& g, const Strategy& st, std::uint64_t seed, int days, GameRecord& rec, bool lookEveryTime,
      int calendarDays)
      : g_(g),
        st_(st),
        rng_(seed ^ 0x5EEDull),
        days_(days),
        rec_(rec),
        lookEveryTime_(lookEveryTime),
        calendarDays_(calendarDays) {
    buildWorks();
  }
  void run();

 private:
  GameState& s() { return g_.app().state; }
  const GameState& s0() const { return g_.app().state; }
  void buildWorks();
  double placePrior(DataTable& t, int place) const;
  double garbagePrior() const;
  double resumePrior() const;
  void readStockOdds(int tier);
  bool levelOpen(const Work& w) const;
  bool usable(const Work& w) const;
  double bestValueWithout(const std::string& asset) const;
  void noteOpenings();
  void event(const std::string& what);
  void comeBackNextDay();
  bool handleStock(const std::string& text, const std::vector<const Choice*>& dialog);
  double miningPrior() const;
  ChannelOdds channelOdds(int column) const;
  double channelValue(int column) const;
  double stallPrior() const;
  LiveOdds liveOdds(int column) const;
  double liveValue(int column) const;
  int bestFanVideo() const;
  void readPrices();
  std::int64_t wanted(int id) const;
  void wantMoney(const std::string& work, std::int64_t need);
  void dropWant(const std::string& work);
  bool growsFans() const;
  bool planStall();
  bool handleModal(const Look& look);
  void handleNavigation(const Look& look);
  void plan();
  void press(const Choice& c);
  void pressVideo(const Choice& c);
  void settleWork();
  void newDay();
  void startWork();
  double heldValue() const;
  std::int64_t reserve();
  std::int32_t nightCharges() const;
  bool loanBuysSooner();
  bool wantsPowerOffer();
  void checkInvariants();
  const Work* bestWork();
  double workValue(const Work& w) const;
  bool openToday(const Work& w) const;
  void noteBestOpenWork();
  bool wantBuy(std::int64_t price);
  bool paysBack(const Work& w) const;
  int nightsAhead() const;
  void noteAsset(const std::string& name, std::int64_t price);
  void credit(const std::string& activity, double money, double power);
  std::string dialogText(const Choice& c);
  void randomPress(const Look& look);
  Node* endScreen();
  void playHeat();

  Playthrough& g_;
  const Strategy& st_;
  std::mt19937_64 rng_;
  int days_;
  GameRecord& rec_;
  std::vector<Work> works_;
  std::map<std::string, Tally> learned_;
  std::unordered_map<std::string, PathFacts> paths_;  // what each button path seen so far tells
  // The screen changes only when the bot presses, scrolls or lets time pass: until it does, the
  // last look still holds.
  Look look_;
  std::uint64_t acts_ = 0, lookedAt_ = ~0ull;
  // the end screen as found while the root's children read the same (a restart makes them anew)
  Node* end_ = nullptr;
  std::uint64_t endAt_ = 0;
  bool lookEveryTime_ = false;  // look again before every decision all the same (to check the above)
  NameSet failedToday_;
  std::map<std::string, std::int64_t> wantsMoney_;  // a work declined for its price until savings allow
  std::vector<std::int64_t> wantsById_;             // the same by the work's number; the lowest value when none
  std::array<ChannelOdds, 4> channels_{};           // by video_data column
  std::array<LiveOdds, 4> lives_{};                 // by live_data column
  int fanVideo_ = 1;
  std::int32_t fanTarget_ = 0;  // the fans the top live offer needs
  HeldPrices prices_;
  PlanFigures figures_;
  std::vector<std::array<std::string, 2>> assetEarners_;  // by rec_.assets
  std::string loanFor_;                                   // the work whose tool the running petty loan buys
  Errand errand_;
  bool hasErrand_ = false;
  // the work in progress: what the press found before it
  bool working_ = false;
  std::int32_t money0_ = 0, power0_ = 0;
  double held0_ = 0;  // what the catch, garbage and ore held were worth when the work began
  int day_ = 0;
  double dayWork_ = 0;
  bool gambledToday_ = false;
  int powerAsks_ = 0;  // presses today on a work short of power, for the power-limit offer
  bool soldToday_ = false;
  bool rentedToday_ = false;
  bool tookBackToday_ = false;
  int lastTask_ = 0;
  bool newGame_ = false;  // a game after the first, which the report's day-by-day figures leave out
  std::int64_t dayStartPresses_ = 0;
  double videoGain_ = 1;  // the pay a video-offering work brings on average, as a share of its plain pay
  int calendarDays_ = kCalendarDays;
  bool calendarDue_ = false;  // a calendar day passed: the bot starts the game again at the main screen
  std::vector<char> opened_;  // by works_: open at the last look
  // by stock tier: the value below which holding is worth more, with two chances left and with one
  std::array<std::array<double, 2>, 3> stockHold_{};
};

// The expected value of max(X, floor) for X uniform over [a, b].
double expectedAtLeast(double a, double b, double floor) {
  if (a > b) std::swap(a, b);
  if (floor <= a) return (a + b) / 2;
  if (floor >= b) return floor;
  const double above = (b - floor) / (b - a);
  return above * (b + floor) / 2 + (1 - above) * floor;
}

void Bot::buildWorks() {
  App& a = g_.app();
  videoGain_ = 1 + a.state.bmob_rand / 100.0 * std::max(0, a.state.bmob_free_bs - 1);
  auto placeName = [](DataTable& t, int c) { return t.cell(c, 0); };
  // what a player who read the tables expects of each work, per power point
  auto job = [&](int level, bool bricks) {
    DataTable& t = a.job_data();
    const int r = bricks ? 8 : 0, c = level + 1;
    const double late = t.cellInt(c, r + 6) / 100.0;
    const double pay = bricks ? t.cellInt(c, r + 2) * (t.cellInt(c, r + 3) + t.cellInt(c, r + 4)) / 2.0
                              : t.cellInt(c, r + 2) + (t.cellInt(c, r + 3) + t.cellInt(c, r + 4)) / 2.0;
    return ((1 - late) * pay - late * t.cellInt(c, r + 5)) / std::max(1, t.cellInt(c, r + 1));
  };
  auto shift = [&](int least, int most, int power) {
    return (a.general(least) + a.general(most)) / 2.0 / std::max(1, a.general(power));
  };
  works_ = {
      {"garbage", "ui_live/img_frame/btn_press0", "捡垃圾", garbagePrior(), true, ""},
      {"delivery junior", "ui_live/img_frame/btn_press4", "初级外卖", job(0, false), true, "", true},
      {"bricks junior", "ui_live/img_frame/btn_press5", "初级搬砖", job(0, true), true, "", true},
      {"delivery intermediate", "ui_live/img_frame/btn_press4", "中级外卖", job(1, false), false, "", true},
      {"bricks intermediate", "ui_live/img_frame/btn_press5", "中级搬砖", job(1, true), false, "", true},
      {"delivery senior", "ui_live/img_frame/btn_press4", "高级外卖", job(2, false), false, "", true},
      {"bricks senior", "ui_live/img_frame/btn_press5", "高级搬砖", job(2, true), false, "", true},
      {"car", "ui_live/img_frame/btn_press6", "网约车",
       shift(gen::car_income_least, gen::car_income_most, gen::car_power), false, "car", true},
      {"truck", "ui_live/img_frame/btn_press7", "开货车",
       shift(gen::truck_income_least, gen::truck_income_most, gen::truck_power), false, "truck", true},
      {"mining", "ui_live/img_frame/btn_press8", "", miningPrior(), false, "permit", true},
      {"resumes", "ui_computer/img_frame/btn_press3", "", resumePrior(), true, ""},
  };
  works_.push_back({"stall", "ui_live/img_frame/btn_press1", "", stallPrior(), true, ""});
  const char* const videoNames[] = {"cooking video", "joke video", "stunt video"};
  for (int k = 1; k <= 3; ++k)
    works_.push_back(
        {videoNames[k - 1], "ui_computer/img_frame/btn_press4", a.video_data().cell(k, 0), 0, true, "", false, k});
  const char* const liveNames[] = {"live local goods", "live appliances", "live skin care"};
  for (int k = 1; k <= 3; ++k)
    works_.push_back({liveNames[k - 1], "ui_computer/img_frame/btn_press5", "带货" + a.live_data().cell(k, 0), 0, true,
                      "", false, 0, k});
  for (int k = 0; k < 3; ++k) readStockOdds(k);
  for (int k = 0; k < 3; ++k) {
    DataTable& t = a.stock_data();
    Work w{"stock " + std::to_string(k),
           "ui_computer/img_frame/btn_press0",
           "投资" + t.cell(k + 1, 0) + "万",
           0,
           false,
           "stock " + std::to_string(k),
           true};
    // sold when the value shown beats holding, so the first value is worth at least the second's threshold
    const double v1 = stockHold_[static_cast<std::size_t>(k)][0];
    const double loss = std::clamp(t.cellInt(k + 1, 4), 0, 100) / 100.0;
    w.prior = (loss * expectedAtLeast(t.cellInt(k + 1, 2), t.cellInt(k + 1, 3), v1) +
               (1 - loss) * expectedAtLeast(t.cellInt(k + 1, 5), t.cellInt(k + 1, 6), v1)) /
              std::max(1, t.cellInt(k + 1, 1));
    w.next = "黑锌矿业";
    w.needs = static_cast<std::int64_t>(t.cellInt(k + 1, 0)) * 10000;
    works_.push_back(w);
  }
  const char* const fishNames[] = {"fish river", "fish reservoir", "fish sea"};
  const char* const catchNames[] = {"insects garden", "insects orchard", "insects forest"};
  for (int p = 0; p < 3; ++p) {
    works_.push_back({fishNames[p], "ui_live/img_frame/btn_press2", placeName(a.fish_data(), p + 1),
                      placePrior(a.fish_data(), p + 1), p == 0, std::string("rod ") + std::to_string(p)});
    works_.push_back({catchNames[p], "ui_live/img_frame/btn_press3", placeName(a.catch_data(), p + 1),
                      placePrior(a.catch_data(), p + 1), p == 0, std::string("net ") + std::to_string(p)});
  }
  for (Work& w : works_) {
    // a dig finds nothing one time in five and gold one in twelve: a day's digs tell little of
    // the mine against the table, and a few poor ones must not turn the bot from what it paid for
    w.tableOnly = w.asset == "permit";
    w.key = w.item.empty() ? w.activity : w.item;
    w.id = failedToday_.id(w.key);
    w.learned = &learned_[w.key];
  }
  for (int k = 1; k <= 3; ++k) {
    channels_[static_cast<std::size_t>(k)] = channelOdds(k);
    lives_[static_cast<std::size_t>(k)] = liveOdds(k);
  }
  opened_.assign(works_.size(), 0);
  fanVideo_ = bestFanVideo();
  fanTarget_ = a.live_data().cellInt(3, 1);
  readPrices();
  for (int t = 0; t < 14; ++t) {
    figures_.taskKind[static_cast<std::size_t>(t)] = a.task_data().cellInt(0, t);
    figures_.taskAmount[static_cast<std::size_t>(t)] = a.task_data().cellInt(2, t);
  }
  figures_.loanPrincipal = a.general(gen::loan_principal);
  figures_.stationLoss = a.general(gen::station_loss_least);
  figures_.stationPrice = a.general(gen::station_price);
  {
    const double gain = std::clamp(a.general(gen::station_gain_chance), 0, 100) / 100.0;
    figures_.stationNight = gain * (a.general(gen::station_gain_least) + a.general(gen::station_gain_most)) / 2 +
                            (1 - gain) * (a.general(gen::station_loss_least) + a.general(gen::station_loss_most)) / 2;
  }
  figures_.employDeposit = a.general(gen::employ_deposit);
}

// Resumes, every offer taken: the offers' wages for the power of the sending and of the jobs.
double Bot::resumePrior() const {
  DataTable& t = g_.app().offer_data();
  double total = 0, money = 0, power = g_.app().general(gen::offer_power);
  for (int r = 0; r < t.rowCount(); ++r) total += std::max(0, t.cellInt(3, r));
  for (int r = 0; r + 1 < t.rowCount(); ++r) {
    const double p = std::max(0, t.cellInt(3, r)) / std::max(1.0, total);
    money += p * t.cellInt(1, r);
    power += p * t.cellInt(2, r);
  }
  return money / std::max(1.0, power);
}

// A stock position shows a fresh value at each of its two chances and is sold by force at a
// third: with one chance left, holding is worth the mean; with two, the mean of the better of
// the next value and that.
void Bot::readStockOdds(int tier) {
  DataTable& t = g_.app().stock_data();
  const int c = tier + 1;
  const double loss = std::clamp(t.cellInt(c, 4), 0, 100) / 100.0;
  const double lossLo = t.cellInt(c, 3), lossHi = t.cellInt(c, 2), gainLo = t.cellInt(c, 5), gainHi = t.cellInt(c, 6);
  auto atLeast = [&](double floor) {
    return loss * expectedAtLeast(lossLo, lossHi, floor) + (1 - loss) * expectedAtLeast(gainLo, gainHi, floor);
  };
  const double mean = loss * (lossLo + lossHi) / 2 + (1 - loss) * (gainLo + gainHi) / 2;
  stockHold_[static_cast<std::size_t>(tier)] = {atLeast(mean), mean};
}

void Bot::readPrices() {
  App& a = g_.app();
  for (std::size_t k = 0; k < prices_.fish.size(); ++k) {
    prices_.fish[k] = a.fish_data().cellInt(4, static_cast<int>(k) + 5);
    prices_.insect[k] = a.catch_data().cellInt(4, static_cast<int>(k) + 5);
  }
  for (std::size_t k = 0; k < prices_.garbage.size(); ++k)
    prices_.garbage[k] = a.rubbish_data().cellInt(4, static_cast<int>(k));
  for (std::size_t k = 0; k < prices_.ore.size(); ++k)
    prices_.ore[k] = a.dig_data().cellInt(2, static_cast<int>(k) + 5);
  for (std::size_t f = 0; f < prices_.portion.size(); ++f) {
    prices_.portion[f] = a.cook_data().cellInt(3, static_cast<int>(f));
    prices_.ingredient[f] = a.shop_data().cellInt(1, static_cast<int>(f));
  }
}

// The savings a work declined for its price waits for; the lowest value when it waits for none.
std::int64_t Bot::wanted(int id) const {
  const auto i = static_cast<std::size_t>(id);
  return i < wantsById_.size() ? wantsById_[i] : std::numeric_limits<std::int64_t>::min();
}

void Bot::wantMoney(const std::string& work, std::int64_t need) {
  wantsMoney_[work] = need;
  const auto i = static_cast<std::size_t>(failedToday_.id(work));
  if (i >= wantsById_.size()) wantsById_.resize(i + 1, std::numeric_limits<std::int64_t>::min());
  wantsById_[i] = need;
}

void Bot::dropWant(const std::string& work) {
  wantsMoney_.erase(work);
  const auto i = static_cast<std::size_t>(failedToday_.id(work));
  if (i < wantsById_.size()) wantsById_[i] = std::numeric_limits<std::int64_t>::min();
}

// A fishing or insect place: the average catch at the market's prices, for its power.
double Bot::placePrior(DataTable& t, int place) const {
  double perPiece = 0;
  for (int k = 0; k < 7; ++k) perPiece += t.cellInt(place, 5 + k) / 100.0 * t.cellInt(4, 5 + k);
  const double pieces = (t.cellInt(place, 13) + t.cellInt(place, 14)) / 2.0;
  return pieces * perPiece / std::max(1, t.cellInt(place, 4));
}

// A picking: the average find at the panel's prices, for its power and the keeper's chase.
double Bot::garbagePrior() const {
  App& a = g_.app();
  DataTable& t = a.rubbish_data();
  double yuan = t.cellInt(1, 6) / 100.0 * (t.cellInt(2, 6) + t.cellInt(3, 6)) / 2.0;
  for (int k = 0; k < 5; ++k)
    yuan += t.cellInt(1, k) / 100.0 * (t.cellInt(2, k) + t.cellInt(3, k)) / 2.0 * t.cellInt(4, k);
  const double power = a.general(gen::rubbish_power) + t.cellInt(1, 5) / 100.0 * t.cellInt(5, 5);
  return yuan / std::max(1.0, power);
}

// A dig: the average find at the mine's prices, for its power.
double Bot::miningPrior() const {
  DataTable& t = g_.app().dig_data();
  double perPiece = 0;
  for (int r = 5; r <= 7; ++r) perPiece += t.cellInt(1, r) / 100.0 * t.cellInt(2, r);
  return (t.cellInt(1, 2) + t.cellInt(1, 3)) / 2.0 * perPiece / std::max(1, t.cellInt(1, 1));
}

// A short video pays the channel's reward level after its own change, and a good one raises
// the level for every later video until a ban clears it: what a player who posts until the ban
// expects per power point, from the level the channel has now.
ChannelOdds Bot::channelOdds(int column) const {
  DataTable& t = g_.app().video_data();
  auto chance = [&](int r) { return std::max(0, t.cellInt(column, r)) / 100.0; };
  auto mid = [&](int r) { return (t.cellInt(column, r) + t.cellInt(column, r + 1)) / 2.0; };
  const double good = chance(4), bad = chance(11), ban = std::max(0.005, chance(17));
  const double drift = good * mid(7) - bad * mid(14);
  const double lifeVideos = 1 / ban;
  return {good + bad, std::max(0.0, drift) * lifeVideos / 2, std::max(1, t.cellInt(column, 1))};
}

double Bot::channelValue(int column) const {
  const ChannelOdds& c = channels_[static_cast<std::size_t>(column)];
  const double pay = c.odds * (s0().total_video_reward + c.grow);
  return pay / c.power;
}

// A live sale pays a commission on the fans, or by chance a loss; nothing before the fans
// the offer needs.
LiveOdds Bot::liveOdds(int column) const {
  DataTable& t = g_.app().live_data();
  LiveOdds o;
  o.fans = t.cellInt(column, 1);
  o.loss = std::max(0, t.cellInt(column, 6)) / 100.0;
  o.divisor = std::max(0.01, t.cellDouble(column, 9));
  o.commission = t.cellDouble(column, 5);
  o.lossPart = o.loss * (t.cellInt(column, 7) + t.cellInt(column, 8)) / 2.0;
  o.power = std::max(1, t.cellInt(column, 2));
  return o;
}

double Bot::liveValue(int column) const {
  const LiveOdds& o = lives_[static_cast<std::size_t>(column)];
  const double fans = s0().total_video_fans;
  if (fans < o.fans) return -1e9;
  const double commission = o.commission * fans / o.divisor;
  const double pay = (1 - o.loss) * commission - o.lossPart;
  return pay / o.power;
}

// The short video that gains the most fans per power point.
int Bot::bestFanVideo() const {
  DataTable& t = g_.app().video_data();
  int best = 1;
  double bestRate = -1e18;
  for (int k = 1; k <= 3; ++k) {
    auto mid = [&](int r) { return (t.cellInt(k, r) + t.cellInt(k, r + 1)) / 2.0; };
    const double fans = t.cellInt(k, 4) / 100.0 * mid(2) - t.cellInt(k, 11) / 100.0 * mid(9);
    const double rate = fans / std::max(1, t.cellInt(k, 1));
    if (rate > bestRate) {
      bestRate = rate;
      best = k;
    }
  }
  return best;
}

// A streamer posts for fans until they open the top live offer.
bool Bot::growsFans() const {
  return st_.streams && s0().total_video_fans < fanTarget_;
}

// The stall run as a business on the first food: cook up to the stock, then set up the stall,
// which sells a share of it; per power point of the cooking and the set-up.
double Bot::stallPrior() const {
  App& a = g_.app();
  double share = 0;
  for (int k = 0; k < 3; ++k) share += a.general(5 + k) / 100.0 * a.general(2 + k) / 100.0;
  const double sold = share * (kStallStock + 5);  // the stock is 50 to 59 when the stall is set up
  const double margin = a.cook_data().cellInt(3, 0) - a.shop_data().cellInt(1, 0);
  const double power = sold * a.cook_data().cellInt(2, 0) / 10.0 + a.general(1);
  return (sold * margin - a.general(0)) / std::max(1.0, power);
}

void Bot::credit(const std::string& activity, double money, double power) {
  if (activity.empty()) return;
  Tally& t = rec_.activities[activity][static_cast<std::size_t>(phaseOf(day_))];
  t.money += money;
  t.power += power;
  Tally& story = rec_.byStory[activity][static_cast<std::size_t>(storyPhaseOf(s0().task_index))];
  story.money += money;
  story.power += power;
  for (std::size_t i = 0; i < rec_.assets.size(); ++i) {
    const auto& earners = assetEarners_[i];
    if (activity != earners[0] && activity != earners[1]) continue;
    AssetRecord& as = rec_.assets[i];
    as.earned += static_cast<std::int64_t>(money);
    if (power > 0) as.displaced += power * bestValueWithout(as.name);
    if (as.paybackDay < 0 && as.earned >= as.price) as.paybackDay = day_ - as.boughtDay;
    if (as.netPaybackDay < 0 && static_cast<double>(as.earned) - as.displaced >= static_cast<double>(as.price))
      as.netPaybackDay = day_ - as.boughtDay;
  }
  if (power > 0) dayWork_ += money;
  if (power > 0 && day_ <= 5 && !newGame_) rec_.earlyWork += money;
}

void Bot::noteAsset(const std::string& name, std::int64_t price) {
  for (const AssetRecord& as : rec_.assets) {
    if (as.name == name) return;
  }
  rec_.assets.push_back({name, day_, price, 0, -1});
  assetEarners_.push_back(earnersOf(name));
  event("buy " + name);
}

void Bot::event(const std::string& what) {
  if (!newGame_) rec_.events.push_back({day_, what});
}

// The works whose level, fans or savings opened since the last look are unlocks of the arc.
void Bot::noteOpenings() {
  for (std::size_t i = 0; i < works_.size(); ++i) {
    const Work& w = works_[i];
    const bool gated = w.live || w.needs > 0 || has(w.activity, "senior") || has(w.activity, "intermediate");
    if (!gated) continue;
    const bool open = levelOpen(w) && s0().total_money >= w.needs;
    if (open && !opened_[i]) event("open " + w.activity);
    if (open) opened_[i] = 1;  // once open, a level stays open; a stock tier counts once
  }
}

// A player who comes back the next calendar day starts the game again: the free money's
// allowance is new.
void Bot::comeBackNextDay() {
  static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  Date d = g_.calendar.date;
  if (++d.day > kMonthDays[d.month - 1]) {
    d.day = 1;
    d.month = d.month % 12 + 1;
  }
  const auto turn = [&] { g_.calendar.date = d; };
  if (Recorder* r = g_.recorder()) {
    r->told("date " + std::to_string(d.month) + " " + std::to_string(d.day), turn);
  } else {
    turn();
  }
  g_.restart();
  if (!g_.app().loaded()) throw std::runtime_error("the game did not load again: " + g_.app().loadError());
  g_.ads.reportLoaded();
  g_.endStep();
  ++acts_;
  end_ = nullptr;
  endAt_ = 0;
  hasErrand_ = false;
  working_ = false;
}

// The nights a purchase can still earn in: the last task's, once it runs; else the horizon a
// player buys for.
int Bot::nightsAhead() const {
  if (s0().task_index >= 13 && rec_.taskDay[12] >= 0) return std::max(0, kFinalNights - (day_ - rec_.taskDay[12]));
  return kBuyHorizon;
}

// Whether the tool or vehicle a work needs, not held yet, would pay back its price from the work's
// gain over the best work open without it, within the nights ahead: a player does not buy what
// cannot pay.
bool Bot::paysBack(const Work& w) const {
  if (w.asset.empty() || w.needs > 0 || st_.random) return true;
  for (const AssetRecord& a : rec_.assets) {
    if (a.name == w.asset) return true;
  }
  const GameState& st = s0();
  App& a = g_.app();
  std::int64_t price = 0;
  double rent = 0;  // a vehicle rented out earns its nights too
  if (w.asset == "car") {
    if (st.car_state == 1) return true;
    price = a.general(gen::car_price);
    rent = a.general(gen::car_rent);
  } else if (w.asset == "truck") {
    if (st.truck_state == 1) return true;
    price = a.general(gen::truck_price);
    rent = a.general(gen::truck_rent);
  } else if (w.asset == "permit") {
    if (st.dig_permit != 0) return true;
    price = a.dig_data().cellInt(1, 0);
  } else {
    const std::size_t place = static_cast<std::size_t>(w.asset.back() - '0');
    const bool rod = startsWith(w.asset, "rod");
    if ((rod ? st.fish_open : st.catch_open)[place] != 0) return true;
    price = (rod ? a.fish_data() : a.catch_data()).cellInt(static_cast<int>(place) + 1, 2);
  }
  const double gain = std::max(0.0, workValue(w) - bestValueWithout(w.asset)) * a.maxPower() + rent;
  return gain > 0 && static_cast<double>(price) <= gain * nightsAhead();
}

bool Bot::wantBuy(std::int64_t price) {
  const std::int64_t money = s().total_money;
  if (st_.random) return rng_() % 2 == 0;
  if (!st_.buysAssets) return st_.cheapOnly && price <= 1000 && money - price >= 1500;
  // keeps enough for a few nights; while the petty loan runs, its principal too, except for
  // the one purchase it was taken for, which still leaves the nights, the station's and the
  // employee's share
  if (s().is_petty_loan && !loanFor_.empty() && errand_.work == loanFor_)
    return money - price >= std::max<std::int64_t>(5000, reserve() - figures_.loanPrincipal);
  return money - price >= reserve();
}

std::string Bot::dialogText(const Choice& c) {
  const Node* n = c.node;
  while (n->parent() && n->parent()->parent() && n->name() != "img_frame") n = n->parent();
  std::string out;
  collectText(*n, out);
  return out;
}

void Bot::press(const Choice& c) {
  ++acts_;
  ++rec_.presses;
  if (trace())
    std::fprintf(stderr, "day %d money %d power %d press %s\n", day_, s().total_money, s().power_num, c.path.c_str());
  sim::press(g_, c);
}

void Bot::pressVideo(const Choice& c) {
  const std::size_t shows = g_.ads.shows.size();
  press(c);
  if (g_.ads.shows.size() > shows) {
    g_.ads.reportShowEnd(AdCompletion::Completed);
    g_.endStep();
    ++rec_.videos;
    g_.ads.reportLoaded();
    g_.endStep();
  }
}

void Bot::startWork() {
  working_ = !errand_.activity.empty();
  money0_ = s().total_money;
  power0_ = s().power_num;
  held0_ = heldValue();
}

// The catch, garbage, ore and cooking held, at the prices they sell for: a work earns them
// when they are caught, picked, dug or cooked, and the sale that spends no power only turns
// them into money.
double Bot::heldValue() const {
  const GameState& st = s0();
  const HeldPrices& p = prices_;
  double v = 0;
  for (std::size_t k = 0; k < st.fish_num.size(); ++k)
    v += static_cast<double>(st.fish_num[k]) * p.fish[k] + static_cast<double>(st.catch_num[k]) * p.insect[k];
  for (std::size_t k = 0; k < st.rubbish_num.size(); ++k) v += static_cast<double>(st.rubbish_num[k]) * p.garbage[k];
  for (std::size_t k = 0; k < st.dig_num.size(); ++k) v += static_cast<double>(st.dig_num[k]) * p.ore[k];
  // cooked portions at the stall's price, their ingredients at the shop's
  for (std::size_t f = 0; f < 2; ++f)
    v += static_cast<double>(st.cook_food_num[f]) * p.portion[f] +
         static_cast<double>(st.good_buy_num[f]) * p.ingredient[f];
  return v;
}

// Whether the petty loan's principal lifts the savings over what a declined purchase asked,
// with the margin a purchase keeps while the loan runs.
bool Bot::wantsPowerOffer() {
  App& a = g_.app();
  return st_.videos && powerAsks_ < kPowerAsksPerDay && a.power_data().cellInt(4, s().power_level) > 0;
}

bool Bot::loanBuysSooner() {
  const std::int64_t money = s().total_money, principal = figures_.loanPrincipal;
  for (const auto& [work, need] : wantsMoney_) {
    if (money < need + 2000 && need + 2000 <= money + principal) {
      loanFor_ = work;
      return true;
    }
  }
  return false;
}

// What a night takes: the mortgage's 500 and the family's 100 while the mortgage runs, the
// family's 100 after.
std::int32_t Bot::nightCharges() const {
  return s0().total_loan_num > 0 ? 600 : 100;
}

// What savings must keep after a payment: a few nights' charges, the petty loan's principal,
// which the bank takes back on its due night, the station's worst night and the employee's wage.
std::int64_t Bot::reserve() {
  const GameState& st = s();
  std::int64_t keep = 5 * nightCharges();
  if (st.is_petty_loan) keep += figures_.loanPrincipal;
  if (st.rubbish_is_buy) keep += std::max(0, -figures_.stationLoss);
  if (st.baitan_is_employ) keep += 5000;  // the wage every 30 nights
  return std::max<std::int64_t>(keep, 3000);
}

// The money and power a work's presses moved, once its dialogs are closed.
void Bot::settleWork() {
  if (!working_) return;
  working_ = false;
  const double dm = static_cast<double>(s().total_money) - money0_ + heldValue() - held0_;
  const double dp = static_cast<double>(power0_) - s().power_num;
  if (dp <= 0) {
    if (dm == 0 && !errand_.work.empty()) failedToday_.insert(errand_.work);
    return;
  }
  credit(errand_.activity, dm, dp);
  if (!errand_.work.empty()) {
    Tally& l = learned_[errand_.work];
    l.money += dm;
    l.power += dp;
  }
}

// What the bot expects of a work per power point: a short video by its channel, live selling by
// the fans, any other work by what it measured weighed against what the tables promise (with the
// video's bonus for a player who watches).
double Bot::workValue(const Work& w) const {
  if (w.channel) return channelValue(w.channel);
  if (w.live) return liveValue(w.live);
  const Tally& l = *w.learned;
  const double prior = w.video && st_.videos ? w.prior * videoGain_ : w.prior;
  if (w.tableOnly) return prior;
  return (l.money + prior * kPriorPower) / (l.power + kPriorPower);
}

// Whether the strategy may do the work now: its level open, the savings the panel asks to see,
// not removed, not failed today.
bool Bot::usable(const Work& w) const {
  if (failedToday_.count(w.id)) return false;
  if (st_.cheapOnly && !w.cheap) return false;
  if (!st_.without.empty() && w.asset == st_.without) return false;
  if (st_.buysAssets && !paysBack(w)) return false;
  if (s0().total_money < wanted(w.id) || s0().total_money < w.needs) return false;
  return levelOpen(w);
}

// The next rung of a job ladder, while the rung below opens it.
const Work* nextRung(const std::vector<Work>& works, const Work& w) {
  static constexpr std::pair<const char*, const char*> kLadder[] = {{"delivery junior", "delivery intermediate"},
                                                                    {"delivery intermediate", "delivery senior"},
                                                                    {"bricks junior", "bricks intermediate"},
                                                                    {"bricks intermediate", "bricks senior"}};
  for (const auto& [below, above] : kLadder) {
    if (w.activity != below) continue;
    for (const Work& o : works) {
      if (o.activity == above) return &o;
    }
  }
  return nullptr;
}

// The work of the best promise; a rung of a job ladder counts at the promise of the rung it
// opens while that one is closed and promises more than the best open work, as a player works
// toward the better job.
const Work* Bot::bestWork() {
  const Work* best = nullptr;
  double bestValue = -1e18;
  for (const Work& w : works_) {
    if (!usable(w)) continue;
    const double value = w.channel && growsFans() && w.channel == fanVideo_ ? 1e6 : workValue(w);
    if (value > bestValue) {
      bestValue = value;
      best = &w;
    }
  }
  if (st_.cheapOnly || st_.streams) return best;
  for (const Work& w : works_) {
    const Work* up = nextRung(works_, w);
    if (!up || levelOpen(*up) || !usable(w)) continue;
    if (const double value = workValue(*up); value > bestValue) {
      bestValue = value;
      best = &w;
    }
  }
  return best;
}

// The best promise of the works open now that do not need the asset: what the power spent on the
// asset's work would have brought without it.
double Bot::bestValueWithout(const std::string& asset) const {
  double best = 0;
  const GameState& st = s0();
  for (const Work& w : works_) {
    if (w.asset == asset || w.live || !levelOpen(w) || st.total_money < w.needs) continue;
    if (!w.asset.empty() && w.asset.rfind("stock", 0) != 0) {
      bool owned = false;
      for (const AssetRecord& a : rec_.assets) owned = owned || a.name == w.asset;
      if (!owned && !(startsWith(w.asset, "rod 0") || startsWith(w.asset, "net 0"))) continue;
    }
    best = std::max(best, workValue(w));
  }
  return best;
}

// Whether a player could do the work this morning whatever his strategy: its level opened, its
// fans enough, its tool or vehicle at hand or within the savings less the coming night.
bool Bot::levelOpen(const Work& w) const {
  const GameState& st = s0();
  App& a = g_.app();
  struct Level {
    const char* activity;
    std::size_t below;  // job_count entry of the level below
    int column, row;    // job_data cell of the jobs that open it
  };
  static constexpr Level kLevels[] = {{"delivery intermediate", 0, 2, 0},
                                      {"delivery senior", 1, 3, 0},
                                      {"bricks intermediate", 3, 2, 8},
                                      {"bricks senior", 4, 3, 8}};
  for (const Level& l : kLevels) {
    if (w.activity == l.activity) return st.job_count[l.below] >= a.job_data().cellInt(l.column, l.row);
  }
  if (w.live) return st.total_video_fans >= lives_[static_cast<std::size_t>(w.live)].fans;
  return true;
}

bool Bot::openToday(const Work& w) const {
  const GameState& st = s0();
  App& a = g_.app();
  if (!levelOpen(w)) return false;
  if (w.needs > 0) return st.total_money >= w.needs;
  if (w.asset.empty()) return true;
  const std::int64_t spare = st.total_money - nightCharges();
  const auto within = [&](std::int64_t price) { return spare >= price; };
  if (w.asset == "car") return st.car_state == 1 || (st.car_state == 0 && within(a.general(gen::car_price)));
  if (w.asset == "truck") return st.truck_state == 1 || (st.truck_state == 0 && within(a.general(gen::truck_price)));
  if (w.asset == "permit") return st.dig_permit != 0 || within(a.dig_data().cellInt(1, 0));
  const std::size_t place = static_cast<std::size_t>(w.asset.back() - '0');
  const bool rod = startsWith(w.asset, "rod");
  if ((rod ? st.fish_open : st.catch_open)[place] != 0) return true;
  return within((rod ? a.fish_data() : a.catch_data()).cellInt(static_cast<int>(place) + 1, 2));
}

// The morning's question for the report: does a full day of the best work a player could do now
// promise more than the night takes?
void Bot::noteBestOpenWork() {
  double best = 0;
  for (const Work& w : works_) {
    if (openToday(w)) best = std::max(best, workValue(w));
  }
  const std::size_t phase = static_cast<std::size_t>(phaseOf(day_));
  const double day = best * g_.app().maxPower(), night = nightCharges();
  ++rec_.mornings[phase];
  if (day > night) ++rec_.bestBeatDays[phase];
  rec_.bestOverNight[phase] += day / night;
}

void Bot::newDay() {
  if (day_ > 0) {
    ++rec_.countedDays;
    if (dayWork_ > nightCharges()) ++rec_.beatDays;
  }
  // the random bot presses restart on the end screen: its next game goes on counting days
  if (s().game_day_num + 1 < day_) newGame_ = true;
  day_ = s().game_day_num + 1;
  dayStartPresses_ = rec_.presses;
  failedToday_.clear();
  gambledToday_ = soldToday_ = rentedToday_ = tookBackToday_ = false;
  powerAsks_ = 0;
  dayWork_ = 0;
  if (!newGame_) rec_.savings.push_back(s().total_money);
  ++rec_.days;
  if (!newGame_) noteBestOpenWork();
  if (!newGame_) noteOpenings();
  if (calendarDays_ > 0 && day_ > 1 && (day_ - 1) % calendarDays_ == 0) calendarDue_ = true;
}

void Bot::checkInvariants() {
  const GameState& st = s();
  auto bad = [&](const std::string& what) {
    if (rec_.violations.size() < 20) rec_.violations.push_back("day " + std::to_string(day_) + ": " + what);
  };
  if (st.total_money < 0) bad("savings below 0");
  if (st.total_loan_num < 0) bad("mortgage below 0");
  if (st.power_num < 0 || st.power_num > g_.app().maxPower()) bad("power outside 0..max");
  for (auto* arr : {&st.fish_num, &st.catch_num}) {
    for (auto v : *arr) {
      if (v < 0) bad("a holding below 0");
    }
  }
  for (auto v : st.good_buy_num) {
    if (v < 0) bad("a good below 0");
  }
  if (g_.prefs->get("total_money", st.total_money) != st.total_money) bad("the saved savings differ from the game's");
  if (!g_.log.errors.empty()) {
    bad("logged error: " + g_.log.errors.front());
    g_.log.errors.clear();
  }
}

void Bot::randomPress(const Look& look) {
  // Weighted toward ending a day, so a million days take hours, not weeks; otherwise any button.
  std::vector<const Choice*> pool;
  for (const Choice& c : look.cs()) {
    pool.push_back(&c);
    if (c.path == "btn_main0" && s().power_num < 30) pool.insert(pool.end(), 6, &c);
    if (look.facts(&c).sleep) pool.insert(pool.end(), 6, &c);
  }
  const Choice& c = *pool[rng_() % pool.size()];
  if (c.role == "video") {
    pressVideo(c);
  } else {
    press(c);
  }
}

Node* Bot::endScreen() {
  const std::uint64_t now = g_.root().childrenStructure();
  if (endAt_ != now) {
    end_ = g_.tryNode("ui_end");
    endAt_ = now;
  }
  return end_;
}

// A finger on the street that steers toward the clearest lane ahead, as a player would.
void Bot::playHeat() {
  ++acts_;
  Node& role = g_.node("ui_game/sp_role");
  Node& items = g_.node("ui_game/item_layer");
  // what blocks a lane, read once a step for all the lanes weighed in it
  struct Blocker {
    float x, y, reach;
  };
  std::vector<Blocker> blockers;
  auto readBlockers = [&] {
    blockers.clear();
    for (const auto& it : items.children()) {
      if (it->tag() != "speed_up") blockers.push_back({it->position().x, it->position().y, 36 + it->size().x / 2});
    }
  };
  auto clear = [&](float lane, float y) {
    for (const Blocker& b : blockers) {
      const float dy = b.y - y;
      if (dy > -90 && dy < 460 && std::fabs(b.x - lane) < b.reach) return false;
    }
    return true;
  };
  // through the game's own touch, as the window's pointer makes it, so a record replays the chase
  auto touch = [&](TouchPhase phase, float x) { g_.touch(phase, {x, 400}); };
  float finger = 360;
  touch(TouchPhase::Down, finger);
  for (int i = 0; i < 20000 && s().game_start_move == 1; ++i) {
    readBlockers();
    const float x = role.position().x, y = role.position().y;
    float best = x, bestScore = clear(x, y) ? 0 : 1e9f;
    for (float lane : {-260.0f, -130.0f, 0.0f, 130.0f, 260.0f}) {
      const float score = std::fabs(lane - x);
      if (clear(lane, y) && score < bestScore) {
        bestScore = score;
        best = lane;
      }
    }
    if (std::fabs(best - x) >= 5) finger += best > x ? 15.0f : -15.0f;
    if (finger < 20 || finger > 700) {
      touch(TouchPhase::Up, finger);
      finger = 360;
      touch(TouchPhase::Down, finger);
    }
    touch(TouchPhase::Move, finger);
    g_.fixedSteps(1);
  }
  touch(TouchPhase::Up, finger);
}

void Bot::run() {
  g_.ads.reportLoaded();
  g_.endStep();
  newDay();
  int quiet = 0;
  while (true) {
    if (s().game_day_num + 1 != day_) {
      checkInvariants();
      if (rec_.days >= days_) break;
      newDay();
    }
    for (; lastTask_ < s().task_index && lastTask_ < 14; ++lastTask_) {
      rec_.taskDay[static_cast<std::size_t>(lastTask_)] = day_;
      event("task " + std::to_string(lastTask_ + 1));
    }
    // an unchanged screen shows no end screen: the last look at it would have stopped the bot,
    // or the random bot's press would have changed it
    const bool fresh = lookedAt_ != acts_ || lookEveryTime_;
    if (fresh) {
      look_.read(pressable(g_), paths_);
      lookedAt_ = acts_;
    }
    const Choices& cs = look_.cs();
    if (Node* end = fresh ? endScreen() : nullptr; end && end->activeInHierarchy()) {
      const bool won = g_.node("ui_end/img_win").active();
      if (rec_.outcome == 0 && !newGame_) {
        rec_.outcome = won ? 1 : 2;
        rec_.endDay = day_;
        rec_.targetReached = won && s().game_is_win == 1;
        if (won && rec_.taskDay[12] >= 0) rec_.finalTaskNights = day_ - rec_.taskDay[12];
      }
      if (!st_.random) break;
    }
    if (cs.empty() && g_.shown("ui_game")) {  // the chase: a finger on the street, swerving now and then
      if (g_.node("ui_game/btn_touch").componentAs<PointerHandler>() && s().game_start_move == 1) {
        playHeat();
      } else {
        ++acts_;
        g_.fixedSteps(26);
        g_.frames(1);
      }
      if (++quiet > 4000) {
        rec_.violations.push_back("day " + std::to_string(day_) + ": the chase did not end");
        break;
      }
      continue;
    }
    if (cs.empty()) {  // the sleep animation: time passes
      ++acts_;
      g_.frames(1);  // a dialogue file arrives on a frame
      g_.fixedSteps(25);
      if (++quiet > 4000) {
        rec_.violations.push_back("day " + std::to_string(day_) + ": nothing to press for 100000 steps");
        break;
      }
      continue;
    }
    quiet = 0;
    if (rec_.presses - dayStartPresses_ > 3000 + (day_ == 1 ? 10000 : 0)) {
      rec_.violations.push_back("day " + std::to_string(day_) + ": over 3000 presses a day");
      break;
    }
    if (st_.random) {
      randomPress(look_);
      continue;
    }
    if (handleModal(look_)) continue;
    settleWork();
    handleNavigation(look_);
  }
}

// The dialogs and prompts: only the topmost one's buttons pass the press rule.
bool Bot::handleModal(const Look& look) {
  auto pick = [&](Ending e) { return look.ending(e); };
  if (auto* c = pick(kResult)) {
    const std::string before = g_.text("ui_result/txt_info");
    const std::int32_t m = s().total_money;
    press(*c);
    const std::string after = g_.tryNode("ui_result/txt_info") ? g_.text("ui_result/txt_info") : "";
    const double dm = static_cast<double>(s().total_money) - m;
    for (const std::string* t : {&after, &before}) {
      std::string what = has(*t, "网约车")       ? "car rent"
                         : has(*t, "货车")       ? "truck rent"
                         : has(*t, "早点摊")     ? "employee nights"
                         : has(*t, "摆摊员工")   ? "employee nights"
                         : has(*t, "垃圾回收站") ? "station nights"
                                                 : "";
      if (!what.empty() && dm != 0) {
        credit(what, dm, 0);
        break;
      }
    }
    return true;
  }
  for (Ending p : {kCg, kTalk, kTs, kTsEx, kPowerNo}) {
    if (auto* c = pick(p)) {
      if (p == kPowerNo && !errand_.work.empty()) failedToday_.insert(errand_.work);
      press(*c);
      return true;
    }
  }
  if (auto* c = pick(kMoneyVideo)) {
    if (st_.videos) {
      const int before = rec_.videos;
      pressVideo(*c);
      rec_.freeMoneyVideos += rec_.videos - before;
    } else {
      press(*pick(kMoneyClose));
    }
    return true;
  }
  if (auto* c = pick(kMoneyClose)) {  // the day's free money is used up
    press(*c);
    return true;
  }
  if (auto* c = pick(kPowerVideo)) {
    if (st_.videos) {
      pressVideo(*c);
    } else if (auto* x = pick(kPowerVideoNo)) {
      press(*x);
    }
    return true;
  }
  if (auto* y = pick(kConfirmYes)) {
    press(errand_.confirmYes ? *y : *pick(kConfirmNo));
    return true;
  }
  if (auto* y = pick(kRepayOk)) {
    press(errand_.confirmYes ? *y : *pick(kRepayNo));
    return true;
  }
  for (auto [ok, no] : {std::pair{kBankLoanOk, kBankLoanNo}, std::pair{kBankRepayOk, kBankRepayNo}}) {
    if (auto* y = pick(ok)) {
      press(errand_.confirmYes ? *y : *pick(no));
      return true;
    }
  }
  if (auto* y = pick(kSleep)) {
    press(*y);
    return true;
  }
  // A panel's own dialog: its buttons all sit below one ui_info node.
  std::vector<const Choice*> dialog;
  for (std::size_t i = 0; i < look.cs().size(); ++i) {
    if (look.facts(i).dialog) dialog.push_back(&look.cs()[i]);
  }
  if (dialog.empty()) return false;
  // the dialog's text, read only when a decision asks what it says
  std::string read;
  bool wasRead = false;
  auto text = [&]() -> const std::string& {
    if (!wasRead) read = dialogText(*dialog.front());
    wasRead = true;
    return read;
  };
  // a button by what its layout says it does, the first role found first
  auto withRole = [&](std::initializer_list<std::string_view> roles) -> const Choice* {
    for (std::string_view r : roles) {
      for (const Choice* c : dialog) {
        if (c->role == r) return c;
      }
    }
    return nullptr;
  };
  const Choice* video = nullptr;
  for (const Choice* c : dialog) {
    if (c->role == "video") video = c;
  }
  if (video && st_.videos) {
    pressVideo(*video);
    return true;
  }
  if (video && !st_.videos) {  // declined: the corner's close
    if (const Choice* c = withRole({"close"})) {
      press(*c);
      return true;
    }
  }
  auto ending = [&](std::string_view end) -> const Choice* {
    for (const Choice* c : dialog) {
      if (c->path.ends_with(end)) return c;
    }
    return nullptr;
  };
  if (const Choice* sell = ending("ui_info_gupiao/img_frame/btn_sell")) {
    const Choice* hold = ending("ui_info_gupiao/img_frame/btn_hold");
    press(hold && handleStock(text(), dialog) ? *hold : *sell);
    return true;
  }
  if (const Choice* take = withRole({"work"}); take && has(take->path, "ui_offer")) {
    // an offer is taken when its wage for its power beats the best other work
    const std::string& t = text();
    const auto wage = t.find("日薪");
    const double pay = wage == std::string::npos ? 0 : std::atof(t.c_str() + wage + std::string("日薪").size());
    const int cost = std::max(1, powerCost(t));
    double other = 0;
    for (const Work& w : works_) {
      if (w.activity != "resumes" && usable(w)) other = std::max(other, workValue(w));
    }
    const Choice* no = withRole({"cancel"});
    press(pay / cost >= other || !no ? *take : *no);
    return true;
  }
  if (const Choice* buy = withRole({"buy"})) {
    const std::int64_t sum = askedSum(text());
    const bool yes = wantBuy(sum);
    if (yes) {
      const std::string p = buy->path;
      std::string name = startsWith(p, "ui_car")       ? "car"
                         : startsWith(p, "ui_truck")   ? "truck"
                         : startsWith(p, "ui_dig")     ? "permit"
                         : startsWith(p, "ui_rubbish") ? "station"
                         : startsWith(p, "ui_fish")    ? "rod "
                         : startsWith(p, "ui_catch")   ? "net "
                                                       : "other";
      if (name == "rod " || name == "net ") {
        int place = 0;
        for (int k = 0; k < 3; ++k) {
          if (errand_.items.size() &&
              errand_.items.back() == (name == "rod " ? g_.app().fish_data() : g_.app().catch_data()).cell(k + 1, 0))
            place = k;
        }
        name += std::to_string(place);
      }
      const std::int32_t before = s().total_money;
      press(*buy);
      if (s().total_money < before) {
        noteAsset(name, before - s().total_money);
        if (errand_.work == loanFor_) loanFor_.clear();
        dropWant(errand_.work);
      }
      working_ = false;  // a purchase is no attempt at the work: the next press is
      errand_.times = 0;
    } else {
      if (!errand_.work.empty()) {
        wantMoney(errand_.work, sum + 3000);
        failedToday_.insert(errand_.work);
      }
      if (const Choice* no = withRole({"cancel"}))
        press(*no);
      else
        press(*dialog.back());
    }
    return true;
  }
  if (const Choice* leave = withRole({"leave"}); leave && powerCost(text()) > s().power_num) {
    press(*leave);  // the mine with too little power for a dig
    return true;
  }
  if (const Choice* c = withRole({"work"})) {
    // refused for too little power from this dialog, which stays open: the player leaves it
    const Choice* no = withRole({"cancel", "leave"});
    const bool refused = !errand_.work.empty() && failedToday_.count(errand_.work);
    press(refused && no ? *no : *c);
    return true;
  }
  if (look.facts(dialog.front()).hire) {  // hiring the employee
    const Choice* ok = withRole({"confirm"});
    if (ok && st_.buysAssets && wantBuy(askedSum(text()))) {
      const std::int32_t before = s().total_money;
      press(*ok);
      if (s().total_money < before) noteAsset("employee", before - s().total_money);
    } else if (const Choice* no = withRole({"cancel"})) {
      press(*no);
    }
    return true;
  }
  if (const Choice* c = withRole({"ok", "confirm", "cancel"})) {
    press(*c);
    return true;
  }
  press(*dialog.front());
  return true;
}

// Whether to hold an open stock position: the value on screen, read from the dialog, is below
// what holding is worth with the chances left.
bool Bot::handleStock(const std::string& text, const std::vector<const Choice*>&) {
  int tier = 0;
  if (startsWith(errand_.activity, "stock ")) tier = std::clamp(errand_.activity.back() - '0', 0, 2);
  int chances = 1;
  if (const auto at = text.find("还有"); at != std::string::npos)
    chances = std::atoi(text.c_str() + at + std::string("还有").size());
  // the value as the player reads it, colour tags left out: the number after 盈利, 亏损 or
  // 盈亏是, a loss below 0; 不赚不赔 is 0
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      const auto close = text.find('>', i);
      if (close != std::string::npos) {
        i = close;
        continue;
      }
    }
    plain += text[i];
  }
  double value = 0;
  for (const char* word : {"盈利", "亏损", "盈亏是"}) {
    const auto at = plain.find(word);
    if (at == std::string::npos) continue;
    std::size_t i = at + std::string(word).size();
    while (i < plain.size() && !std::isdigit(static_cast<unsigned char>(plain[i])) && plain[i] != '-') ++i;
    value = std::atof(plain.c_str() + i);
    if (std::string(word) == "亏损" && value > 0) value = -value;
    break;
  }
  const auto& hold = stockHold_[static_cast<std::size_t>(tier)];
  if (trace())
    std::fprintf(stderr, "stock tier %d chances %d value %g hold below %g/%g text %s\n", tier, chances, value, hold[0],
                 hold[1], text.c_str());
  return chances > 0 && value < (chances >= 2 ? hold[0] : hold[1]);
}

void Bot::handleNavigation(const Look& look) {
  const Choices& cs = look.cs();
  if (!hasErrand_) {
    if (!look.ending(kMain1)) {  // leave whatever is open for the main screen
      for (Ending p : {kBnClose, kPress10, kBnBack, kBtnClose}) {
        if (auto* c = look.ending(p)) {
          press(*c);
          return;
        }
      }
      press(cs.front());
      return;
    }
    plan();
    return;
  }
  Errand& e = errand_;
  const int routeLen = static_cast<int>(e.route.size());
  if (e.stage < routeLen) {
    const Choice* c = findEnding(cs, e.route[static_cast<std::size_t>(e.stage)]);
    if (!c) {
      hasErrand_ = false;
      if (!e.work.empty()) failedToday_.insert(e.work);
      return;
    }
    ++e.stage;
    if (e.stage == routeLen && e.items.empty()) {
      startWork();
      ++e.times;
    }
    press(*c);
    if (e.stage == routeLen && e.items.empty()) hasErrand_ = false;
    return;
  }
  const std::size_t at = static_cast<std::size_t>(std::min(e.stage - routeLen, static_cast<int>(e.items.size()) - 1));
  const bool last = at + 1 == e.items.size();
  const Choice* item = nullptr;
  for (const Choice& c : cs) {
    if (c.kind >= 0 && startsWith(c.label, e.items[at])) {
      item = &c;
      break;
    }
  }
  if (!item && e.scrolls < 3 && scrollTo(g_, e.items[at])) {
    ++acts_;
    ++e.scrolls;
    return;
  }
  const int cost = item ? powerCost(item->detail) : -1;
  // a video watcher presses a work it lacks the power for: the prompt may offer the videos
  // that raise the power limit
  if (item && last && cost > s().power_num && wantsPowerOffer()) {
    ++powerAsks_;
    press(*item);
    return;
  }
  if (!item || (last && e.times >= e.maxTimes) || (last && e.times > 0 && !e.repeat) ||
      (last && cost >= 0 && cost > s().power_num) || (last && !e.work.empty() && failedToday_.count(e.work))) {
    if (item && last && cost > s().power_num && !e.work.empty()) failedToday_.insert(e.work);
    if (!item && !e.work.empty() && e.times == 0) failedToday_.insert(e.work);
    hasErrand_ = false;
    return;
  }
  if (last) {
    startWork();
    ++e.times;
  } else {
    ++e.stage;
  }
  press(*item);
}

int powerCostOfStock(App& a, int tier) {
  return a.stock_data().cellInt(tier + 1, 1);
}

// At the clear main screen: what to do next, in the strategy's order.
void Bot::plan() {
  GameState& st = s();
  App& a = g_.app();
  Errand e;
  auto go = [&](std::vector<std::string> route, std::vector<std::string> items, bool repeat, int maxTimes = 1000) {
    e.route = std::move(route);
    e.items = std::move(items);
    e.repeat = repeat;
    e.maxTimes = maxTimes;
    errand_ = e;
    hasErrand_ = true;
  };
  const int task = st.task_index;
  const int kind = task < 14 ? figures_.taskKind[static_cast<std::size_t>(task)] : -1;
  const std::int32_t amount = task < 14 ? figures_.taskAmount[static_cast<std::size_t>(task)] : 0;
  const bool storyNow = st_.storyFirst || day_ >= 3 || st.total_money >= 8000;
  if (calendarDue_) {
    calendarDue_ = false;
    comeBackNextDay();
    return;
  }
  // the free money: the top stock tier asks for more savings than there are, and its prompt
  // offers the day's videos
  if (st_.freeMoney && st_.videos && st.bmob_onoff == 1 && st.free_gold_count < st.FREE_GOLD &&
      !failedToday_.count("free money")) {
    const Work& top =
        *std::find_if(works_.begin(), works_.end(), [](const Work& w) { return w.activity == "stock 2"; });
    if (st.total_money < top.needs && st.power_num >= powerCostOfStock(a, 2)) {
      failedToday_.insert("free money");
      go({"btn_main2", top.entry}, {top.item}, false);
      return;
    }
  }

  // the banner's button, when the screen offers it and the task can be done (the seminar only with savings to bear it)
  const auto banner =
      std::find_if(look_.cs().begin(), look_.cs().end(), [](const Choice& c) { return c.path == "img_task/btn_ok"; });
  if (banner != look_.cs().end()) {
    const bool takesMoney = kind == 2 || kind == 6;
    if (!(kind == 14 && st.total_money < 15000 + reserve()) && !(kind == 13 && st.power_num < 60) &&
        !(takesMoney && st.total_money - amount < reserve())) {
      press(*banner);
      return;
    }
  }
  // the mortgage, when the story asks for it or a builder can spare it
  if (st.total_loan_num > 0 && st.total_money >= st.total_loan_num + 2000 + reserve() &&
      (kind == 10 || (st_.buysAssets && st.total_money >= st.total_loan_num + 50000))) {
    e.confirmYes = true;
    go({"btn_repay", "ui_repay/ui_info0/btn_ok"}, {}, false);
    return;
  }
  // the morning: take back what was rented out for the night
  if (!tookBackToday_ && (st.car_is_employ || st.truck_is_employ)) {
    tookBackToday_ = true;
    e.confirmYes = true;
    if (st.car_is_employ)
      go({"btn_main1", "ui_live/img_frame/btn_press6"}, {"把车收回"}, false);
    else
      go({"btn_main1", "ui_live/img_frame/btn_press7"}, {"把货车收回"}, false);
    if (st.car_is_employ && st.truck_is_employ) tookBackToday_ = false;
    return;
  }
  // the story's needs
  if (storyNow && (kind == 8) && st.cook_food_num[1] < amount) {
    const std::string food = a.cook_data().cell(0, 1);
    const std::string goods = a.shop_data().cell(0, 1);
    if (st.good_buy_num[1] < 10 && st.total_money > 1500 && !failedToday_.count("shop")) {
      e.work = "shop";
      go({"btn_main2", "ui_computer/img_frame/btn_press1"}, {goods}, true, (amount - st.cook_food_num[1] + 9) / 10);
      return;
    }
    if (st.good_buy_num[1] >= 10 && !failedToday_.count("cook")) {
      e.work = "cook";
      e.activity = "stall cooking";
      go({"btn_main1", "ui_live/img_frame/btn_press1"}, {"做饭", "做" + food}, true);
      return;
    }
  }
  if (storyNow && kind == 1 && st.good_buy_num[2] < amount && st.total_money > 3000 && !failedToday_.count("pearl")) {
    e.work = "pearl";
    go({"btn_main2", "ui_computer/img_frame/btn_press1"}, {a.shop_data().cell(0, 2)}, false);
    return;
  }
  if (storyNow && kind == 4 && st.catch_num[3] < amount) {
    const std::string garden = a.catch_data().cell(1, 0);
    if (!failedToday_.count(garden)) {
      e.work = garden;
      e.activity = "insects garden";
      go({"btn_main1", "ui_live/img_frame/btn_press3"}, {garden}, true);
      return;
    }
  }
  // a petty loan when it buys at once a tool or vehicle the savings alone cannot
  if (st_.pettyLoan && !st.is_petty_loan && day_ >= 2 && loanBuysSooner() && !failedToday_.count("loan")) {
    e.work = "loan";
    e.confirmYes = true;
    go({"btn_main2", "ui_computer/img_frame/btn_press6"}, {"借小额贷款"}, false);
    return;
  }
  // gambling: the cheapest tickets on most days, bigger ones once rich
  if (st_.gambles && !gambledToday_ && st.total_money >= 8000) {
    gambledToday_ = true;
    e.activity = "lottery";
    const bool slot = rng_() % 2 == 0;
    if (slot) e.activity = "slots";
    const int n = st.total_money >= 200000 ? 5 : 2;
    go({"btn_main2", slot ? "ui_computer/img_frame/btn_press8" : "ui_computer/img_frame/btn_press7"}, {"买1张"}, true,
       n);
    return;
  }
  // the builder's assets that no work press offers: the station and the employee
  if (st_.buysAssets && st_.without != "station" && !st.rubbish_is_buy &&
      st.total_money >= figures_.stationPrice + 20000 &&
      figures_.stationNight * nightsAhead() >= figures_.stationPrice && !failedToday_.count("station")) {
    e.work = "station";
    go({"btn_main1", "ui_live/img_frame/btn_press0"}, {"买下垃圾回收站"}, false);
    return;
  }
  // the stall's employee, once the car is there: a nightly income for a deposit
  if (st_.buysAssets && st_.without != "employee" && !st.baitan_is_employ && st.car_state &&
      st.total_money >= figures_.employDeposit + 10000 + reserve() && !failedToday_.count("employee")) {
    e.work = "employee";
    go({"btn_main1", "ui_live/img_frame/btn_press1"}, {"雇人摆摊"}, false);
    return;
  }
  // work
  if (const Work* w = bestWork(); w && st.power_num > 0) {
    if (w->activity == "stall") {
      if (planStall()) return;
      failedToday_.insert("stall");
      plan();
      return;
    }
    e.work = w->item.empty() ? w->activity : w->item;
    e.activity = w->activity;
    if (w->item.empty()) {
      std::vector<std::string> route = {startsWith(w->entry, "ui_live") ? "btn_main1" : "btn_main2", w->entry};
      if (w->activity == "resumes") route.push_back("ui_offer/ui_info0/img_frame/btn_info1");
      go(route, {}, false);
    } else if (!w->next.empty()) {
      go({startsWith(w->entry, "ui_live") ? "btn_main1" : "btn_main2", w->entry}, {w->item, w->next}, false);
    } else {
      go({startsWith(w->entry, "ui_live") ? "btn_main1" : "btn_main2", w->entry}, {w->item}, true);
    }
    return;
  }
  // the evening: sell the catch and the garbage, rent out the vehicles, sleep
  if (!soldToday_) {
    soldToday_ = true;
    std::vector<std::string> sell;
    for (int k = 0; k < 7; ++k) {
      if (st.fish_num[static_cast<std::size_t>(k)] > 0) sell.push_back(a.fish_data().cell(0, 5 + k) + "x");
      if (st.catch_num[static_cast<std::size_t>(k)] > 0 && !(k == 3 && (task == 0 || task == 7)))
        sell.push_back(a.catch_data().cell(0, 5 + k) + "x");
    }
    for (std::size_t k = 0; k < st.dig_num.size(); ++k) {
      if (st.dig_num[k] > 0) sell.push_back(a.dig_data().cell(0, static_cast<int>(k) + 5) + "x");
    }
    if (!sell.empty() && !failedToday_.count("sell")) {
      e.work = "sell";
      go({"btn_main2", "ui_computer/img_frame/btn_press2"}, {sell.front()}, false);
      soldToday_ = sell.size() == 1;
      return;
    }
    bool garbage = false;
    for (auto v : st.rubbish_num) garbage = garbage || v > 0;
    if (garbage) {
      e.activity = "garbage";
      soldToday_ = false;
      go({"btn_main1", "ui_live/img_frame/btn_press0"}, {"卖垃圾"}, false);
      return;
    }
  }
  if (st_.buysAssets && !rentedToday_ &&
      ((st.car_state && !st.car_is_employ) || (st.truck_state && !st.truck_is_employ))) {
    e.confirmYes = true;
    if (st.car_state && !st.car_is_employ) {
      go({"btn_main1", "ui_live/img_frame/btn_press6"}, {"把车出租"}, false);
    } else {
      rentedToday_ = true;
      go({"btn_main1", "ui_live/img_frame/btn_press7"}, {"把货车出租"}, false);
    }
    if (!(st.truck_state && !st.truck_is_employ)) rentedToday_ = true;
    return;
  }
  go({"btn_main0", "ui_sleep/img_frame/btn_sleep1"}, {}, false);
}

// The stall's next step: set it up on a full stock, cook on a short one, buy the ingredients
// when they run out. False when the savings cannot spare the ingredients.
bool Bot::planStall() {
  GameState& st = s();
  App& a = g_.app();
  Errand e;
  const std::string food = a.cook_data().cell(0, 0);
  const int stock = st.cook_food_num[0];
  e.work = "stall";
  e.activity = "stall";
  if (stock >= kStallStock) {
    e.route = {"btn_main1", "ui_live/img_frame/btn_press1"};
    e.items = {"摆摊", "卖" + food};
  } else if (st.good_buy_num[0] >= 10) {
    e.route = {"btn_main1", "ui_live/img_frame/btn_press1"};
    e.items = {"做饭", "做" + food};
    e.repeat = true;
    e.maxTimes = std::min(st.good_buy_num[0] / 10, (kStallStock - stock + 9) / 10);
  } else {
    const int packs = (kStallStock - stock + 9) / 10;
    if (st.total_money - packs * 10 * a.shop_data().cellInt(1, 0) < reserve()) return false;
    e.work.clear();
    e.activity.clear();
    e.route = {"btn_main2", "ui_computer/img_frame/btn_press1"};
    e.items = {a.shop_data().cell(0, 0)};
    e.repeat = true;
    e.maxTimes = packs;
  }
  errand_ = e;
  hasErrand_ = true;
  return true;
}

// The headless platform with each sprite looked for once: a batch never changes the sprite
// folder, and every look is a call to the file system.
class SimPlatform : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  bool hasSprite(const std::string& name) const override {
    auto it = known_.find(name);
    if (it == known_.end()) it = known_.emplace(name, HeadlessPlatform::hasSprite(name)).first;
    return it->second;
  }

 private:
  mutable std::unordered_map<std::string, bool> known_;
};

}  // namespace

GameRecord playGame(const Strategy& strategy, std::uint64_t seed, int days, const std::string& dataDir, bool disk,
                    bool lookEveryTime, int calendarDays, const std::string& recordTo) {
  GameRecord rec;
  rec.strategy = strategy.name;
  rec.seed = seed;
  rec.taskDay.fill(-1);
  PlaythroughOptions o;
  o.dataDir = dataDir.empty() ? findDataDir() : dataDir;
  SimPlatform platform(o.dataDir);
  o.platform = &platform;
  o.seed = static_cast<unsigned>(seed ^ (seed >> 32));
  o.recordTo = recordTo;
  // the save outlives a restart; else a temporary save folder
  if (!disk) {
    auto kept = std::make_shared<MemoryPrefStore::Contents>();
    o.openStore = [kept] { return std::make_unique<MemoryPrefStore>(kept); };
  }
  Playthrough g(o);
  if (!g.app().loaded()) throw std::runtime_error("the game did not load: " + g.app().loadError());
  Bot bot(g, strategy, seed, days, rec, lookEveryTime, calendarDays);
  bot.run();
  if (!recordTo.empty()) rec.finalSave = g.savedState();
  return rec;
}

}  // namespace dl::sim
