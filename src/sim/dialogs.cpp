// The modal-dialog policy: only the topmost dialog's buttons pass the press rule, and the bot
// answers each kind by a rule of its own, finding a panel dialog's buttons by their roles:
//   Bot::handleModal          the rules in turn, the first that applies answers
//   Bot::creditNight          the night's result, credited to the incomes it names
//   Bot::passStory            the opening pictures, dialogue, notices, the power refusal
//   Bot::answerMoneyPrompt    too little money: its video for a watcher, else its close
//   Bot::answerPowerOffer     the power limit's videos for a watcher, else its refusal
//   Bot::answerQuestion       the yes/no questions: yes when the errand asked for it
//   Bot::pressSleep           the night's sleep
//   PanelDialog               a panel's own dialog: its buttons by role, its text when asked
//   Bot::answerVideoOffer     a video offer: watched, or declined by the corner's close
//   Bot::answerStockResult    an open position: held or sold
//   Bot::answerJobOffer       an offer: taken when its wage beats the best other work
//   Bot::answerPurchase       a price asked: paid when the strategy buys, else refused
//   Bot::leaveMineUnpowered   the mine with too little power for a dig: left
//   Bot::answerWorkStart      a work's start: pressed, or left after a refusal for power
//   Bot::answerHiring         the stall's employee: hired when the strategy buys
//   Bot::acknowledge          a notice or anything else: its ok, confirm or cancel, else the first
//   Bot::handleStock          whether to hold an open stock position
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "sim/bot_parts.hpp"

namespace dl::sim::bot {

// A panel's own dialog: its buttons all sit below one ui_info node.
struct PanelDialog {
  std::vector<const Choice*> buttons;
  bool hire = false;  // the stall's hiring dialog

  // A button by what its layout says it does, the first role found first.
  const Choice* withRole(std::initializer_list<std::string_view> roles) const {
    for (std::string_view r : roles) {
      for (const Choice* c : buttons) {
        if (c->role == r) return c;
      }
    }
    return nullptr;
  }
  const Choice* lastWithRole(std::string_view role) const {
    const Choice* found = nullptr;
    for (const Choice* c : buttons) {
      if (c->role == role) found = c;
    }
    return found;
  }
  const Choice* ending(std::string_view end) const {
    for (const Choice* c : buttons) {
      if (c->path.ends_with(end)) return c;
    }
    return nullptr;
  }
  // The dialog's text, read only when a decision asks what it says.
  const std::string& text() {
    if (!read_) text_ = dialogText(*buttons.front());
    read_ = true;
    return text_;
  }

 private:
  std::string text_;
  bool read_ = false;
};

bool Bot::handleModal(const Look& look) {
  if (creditNight(look) || passStory(look) || answerMoneyPrompt(look) || answerPowerOffer(look) ||
      answerQuestion(look) || pressSleep(look))
    return true;
  PanelDialog dialog;
  for (std::size_t i = 0; i < look.cs().size(); ++i) {
    if (look.facts(i).dialog) dialog.buttons.push_back(&look.cs()[i]);
  }
  if (dialog.buttons.empty()) return false;
  dialog.hire = look.facts(dialog.buttons.front()).hire;
  return answerVideoOffer(dialog) || answerStockResult(dialog) || answerJobOffer(dialog) || answerPurchase(dialog) ||
         leaveMineUnpowered(dialog) || answerWorkStart(dialog) || answerHiring(dialog) || acknowledge(dialog);
}

// The night's result: the money its press moved goes to the income its text names.
bool Bot::creditNight(const Look& look) {
  const Choice* c = look.ending(kResult);
  if (!c) return false;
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

// What only goes on: the opening pictures, a line of dialogue, a notice, the power refusal (which
// ends the errand's work for the day).
bool Bot::passStory(const Look& look) {
  for (Ending p : {kCg, kTalk, kTs, kTsEx, kPowerNo}) {
    if (const Choice* c = look.ending(p)) {
      if (p == kPowerNo && !errand_.work.empty()) failedToday_.insert(errand_.work);
      press(*c);
      return true;
    }
  }
  return false;
}

// Too little money: a watcher takes the free money's video, anyone else closes it, as everyone
// does once the day's free money is used up.
bool Bot::answerMoneyPrompt(const Look& look) {
  if (const Choice* c = look.ending(kMoneyVideo)) {
    if (st_.videos) {
      const int before = rec_.videos;
      pressVideo(*c);
      rec_.freeMoneyVideos += rec_.videos - before;
    } else {
      press(*look.ending(kMoneyClose));
    }
    return true;
  }
  if (const Choice* c = look.ending(kMoneyClose)) {
    press(*c);
    return true;
  }
  return false;
}

// The power limit's offer: a watcher takes its video, anyone else refuses it.
bool Bot::answerPowerOffer(const Look& look) {
  const Choice* c = look.ending(kPowerVideo);
  if (!c) return false;
  if (st_.videos) {
    pressVideo(*c);
  } else if (const Choice* x = look.ending(kPowerVideoNo)) {
    press(*x);
  }
  return true;
}

// The shared question, the mortgage's repayment and the bank's two: yes when the errand came for it.
bool Bot::answerQuestion(const Look& look) {
  static constexpr std::pair<Ending, Ending> kPairs[] = {
      {kConfirmYes, kConfirmNo}, {kRepayOk, kRepayNo}, {kBankLoanOk, kBankLoanNo}, {kBankRepayOk, kBankRepayNo}};
  for (auto [ok, no] : kPairs) {
    if (const Choice* y = look.ending(ok)) {
      press(errand_.confirmYes ? *y : *look.ending(no));
      return true;
    }
  }
  return false;
}

bool Bot::pressSleep(const Look& look) {
  const Choice* y = look.ending(kSleep);
  if (!y) return false;
  press(*y);
  return true;
}

// A video offer: a watcher watches; anyone else declines by the corner's close, when it shows.
bool Bot::answerVideoOffer(PanelDialog& dialog) {
  const Choice* video = dialog.lastWithRole("video");
  if (!video) return false;
  if (st_.videos) {
    pressVideo(*video);
    return true;
  }
  const Choice* close = dialog.withRole({"close"});
  if (!close) return false;
  press(*close);
  return true;
}

// An open stock position: held while what the screen shows is below what holding is worth.
bool Bot::answerStockResult(PanelDialog& dialog) {
  const Choice* sell = dialog.ending("ui_info_gupiao/img_frame/btn_sell");
  if (!sell) return false;
  const Choice* hold = dialog.ending("ui_info_gupiao/img_frame/btn_hold");
  press(hold && handleStock(dialog.text(), dialog.buttons) ? *hold : *sell);
  return true;
}

// An offer is taken when its wage for its power beats the best other work.
bool Bot::answerJobOffer(PanelDialog& dialog) {
  const Choice* take = dialog.withRole({"work"});
  if (!take || !has(take->path, "ui_offer")) return false;
  const std::string& t = dialog.text();
  const auto wage = t.find("日薪");
  const double pay = wage == std::string::npos ? 0 : std::atof(t.c_str() + wage + std::string("日薪").size());
  const int cost = std::max(1, powerCost(t));
  double other = 0;
  for (const Work& w : works_) {
    if (w.activity != "resumes" && usable(w)) other = std::max(other, workValue(w));
  }
  const Choice* no = dialog.withRole({"cancel"});
  press(pay / cost >= other || !no ? *take : *no);
  return true;
}

// The asset a purchase dialog sells, by its panel and, for a rod or a net, the errand's place.
std::string Bot::assetOf(const Choice& buy) const {
  const std::string& p = buy.path;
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
  return name;
}

// A price asked: paid when the strategy buys at it, and the asset noted; else refused, and the
// work waits for the savings.
bool Bot::answerPurchase(PanelDialog& dialog) {
  const Choice* buy = dialog.withRole({"buy"});
  if (!buy) return false;
  const std::int64_t sum = askedSum(dialog.text());
  if (wantBuy(sum)) {
    const std::string name = assetOf(*buy);
    const std::int32_t before = s().total_money;
    press(*buy);
    if (s().total_money < before) {
      noteAsset(name, before - s().total_money);
      if (errand_.work == loanFor_) loanFor_.clear();
      dropWant(errand_.work);
    }
    working_ = false;  // a purchase is no attempt at the work: the next press is
    errand_.times = 0;
    return true;
  }
  if (!errand_.work.empty()) {
    wantMoney(errand_.work, sum + 3000);
    failedToday_.insert(errand_.work);
  }
  const Choice* no = dialog.withRole({"cancel"});
  press(no ? *no : *dialog.buttons.back());
  return true;
}

bool Bot::leaveMineUnpowered(PanelDialog& dialog) {
  const Choice* leave = dialog.withRole({"leave"});
  if (!leave || powerCost(dialog.text()) <= s().power_num) return false;
  press(*leave);
  return true;
}

// A work's start; refused for too little power from this dialog, which stays open, the player
// leaves it.
bool Bot::answerWorkStart(PanelDialog& dialog) {
  const Choice* c = dialog.withRole({"work"});
  if (!c) return false;
  const Choice* no = dialog.withRole({"cancel", "leave"});
  const bool refused = !errand_.work.empty() && failedToday_.count(errand_.work);
  press(refused && no ? *no : *c);
  return true;
}

// The stall's employee, hired when the strategy buys at the deposit asked.
bool Bot::answerHiring(PanelDialog& dialog) {
  if (!dialog.hire) return false;
  const Choice* ok = dialog.withRole({"confirm"});
  if (ok && st_.buysAssets && wantBuy(askedSum(dialog.text()))) {
    const std::int32_t before = s().total_money;
    press(*ok);
    if (s().total_money < before) noteAsset("employee", before - s().total_money);
  } else if (const Choice* no = dialog.withRole({"cancel"})) {
    press(*no);
  }
  return true;
}

// Anything else: a notice's ok, a question's confirm, else its cancel, else the first button.
bool Bot::acknowledge(PanelDialog& dialog) {
  const Choice* c = dialog.withRole({"ok", "confirm", "cancel"});
  press(c ? *c : *dialog.buttons.front());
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

}  // namespace dl::sim::bot
