// The bot's parts, shared by the files that make it up:
//   trace, startsWith, has        small helpers every file uses
//   powerCost, askedSum, factsOf   what a text or a path tells (reading.cpp)
//   Ending, PathFacts, Look        the buttons a look finds on every screen, by path
//   NameSet                        the names a bot marks during a day
//   Work, ChannelOdds, LiveOdds,   what the bot knows of the works and the tables
//   PlanFigures, HeldPrices
//   Errand                         the presses of one errand from the main screen
//   Bot                            the player, its state, and where each of its rules lives
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sim/bot.hpp"
#include "sim/screen.hpp"

namespace dl::sim::bot {

inline bool trace() {
  static const bool on = std::getenv("DALANG_SIM_TRACE") != nullptr;
  return on;
}

inline bool startsWith(std::string_view s, std::string_view p) {
  return s.starts_with(p);
}
inline bool has(std::string_view s, std::string_view p) {
  return s.find(p) != std::string_view::npos;
}

// The power a list item names as its cost, "（体力-8）", or -1 when it names none.
int powerCost(const std::string& detail);

// The sum a question asks for: the first number followed by 元 or 万, as the game writes money
// ("1万6000元" is 16000).
std::int64_t askedSum(const std::string& text);

// Every shown text below n, a line each, into out.
void collectText(const Node& n, std::string& out);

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

PathFacts factsOf(std::string_view path);

// The texts of the dialog card a button stands on, a line each.
std::string dialogText(const Choice& c);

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
  std::string activity{};            // "" when it is no work of the report
  std::vector<std::string> route{};  // buttons from the clear main screen
  std::vector<std::string> items{};  // list items pressed in turn; the last again while repeat holds
  bool repeat = false;
  bool confirmYes = false;
  int stage = 0;
  int times = 0;
  int maxTimes = 1000;
  std::string work{};  // the Work's label, to learn from
  int scrolls = 0;
};

// Power points of trying that weigh as much as what the tables promise a work.
constexpr double kPriorPower = 150;
// The stall's stock of the first food the bot keeps cooking up to before it sets up the stall.
constexpr int kStallStock = 50;
// The nights of the last task, and the nights a player expects a purchase to pay back in before it.
constexpr int kFinalNights = 60;
constexpr int kBuyHorizon = 60;
// How often a day a video watcher lets the not-enough-power prompt offer its videos.
constexpr int kPowerAsksPerDay = 1;

struct PanelDialog;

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
  double jobPrior(int level, bool bricks) const;
  double shiftPrior(int least, int most, int power) const;
  void addLifeWorks();
  void addMediaWorks();
  void addStockWorks();
  void addPlaceWorks();
  void readPlanFigures();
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
  bool creditNight(const Look& look);
  bool passStory(const Look& look);
  bool answerMoneyPrompt(const Look& look);
  bool answerPowerOffer(const Look& look);
  bool answerQuestion(const Look& look);
  bool pressSleep(const Look& look);
  bool answerVideoOffer(PanelDialog& dialog);
  bool answerStockResult(PanelDialog& dialog);
  bool answerJobOffer(PanelDialog& dialog);
  std::string assetOf(const Choice& buy) const;
  bool answerPurchase(PanelDialog& dialog);
  bool leaveMineUnpowered(PanelDialog& dialog);
  bool answerWorkStart(PanelDialog& dialog);
  bool answerHiring(PanelDialog& dialog);
  bool acknowledge(PanelDialog& dialog);
  void handleNavigation(const Look& look);
  void leaveForMainScreen(const Look& look);
  void followErrand(const Choices& cs);
  void followRoute(const Choices& cs);
  const Choice* findErrandItem(const Choices& cs, const std::string& label) const;
  void pressErrandItem(const Choices& cs);
  void noteTasksDone();
  bool endShown();
  void noteEnd();
  void playChase();
  void letTimePass();
  struct TaskNow {
    int task = 0, kind = -1;
    std::int32_t amount = 0;
    bool storyNow = false;
  };
  TaskNow taskNow();
  void go(Errand e, std::vector<std::string> route, std::vector<std::string> items, bool repeat, int maxTimes = 1000);
  void plan();
  bool planFreeMoney();
  bool planTask(const TaskNow& t);
  bool planRepay(const TaskNow& t);
  bool planTakeBack();
  bool planStoryNeeds(const TaskNow& t);
  bool planPettyLoan();
  bool planGamble();
  bool planStation();
  bool planEmployee();
  bool planWork();
  bool planEvening(const TaskNow& t);
  bool planRentOut();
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

}  // namespace dl::sim::bot
