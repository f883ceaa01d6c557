// The modal-dialog policy: only the topmost dialog's buttons pass the press rule, and the bot
// answers it by what its buttons do:
//   Bot::handleModal   the night, the story, the notices and prompts, then a panel's own dialog
//   Bot::handleStock   whether to hold an open stock position
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "sim/bot_parts.hpp"

namespace dl::sim::bot {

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

}  // namespace dl::sim::bot
