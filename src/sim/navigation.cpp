// Moving about the screens:
//   Bot::press, Bot::pressVideo   a press, and a video watched to its end
//   scrollTo                      a finger's swipe that brings a list item to the top
//   Bot::handleNavigation         back to the main screen, the planner there, or on along the errand
//   Bot::leaveForMainScreen       whatever is open closed
//   Bot::followRoute              the errand's buttons from the main screen
//   Bot::pressErrandItem          the errand's list items, the last again while it repeats
#include <algorithm>
#include <cstdio>

#include "sim/bot_parts.hpp"

namespace dl::sim::bot {

namespace {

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

}  // namespace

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

void Bot::handleNavigation(const Look& look) {
  if (hasErrand_) {
    followErrand(look.cs());
  } else if (!look.ending(kMain1)) {
    leaveForMainScreen(look);
  } else {
    plan();
  }
}

// Whatever is open is closed for the main screen: its close, the menu's back, its back, a
// corner's close, else the first button.
void Bot::leaveForMainScreen(const Look& look) {
  for (Ending p : {kBnClose, kPress10, kBnBack, kBtnClose}) {
    if (const Choice* c = look.ending(p)) {
      press(*c);
      return;
    }
  }
  press(look.cs().front());
}

void Bot::followErrand(const Choices& cs) {
  if (errand_.stage < static_cast<int>(errand_.route.size())) {
    followRoute(cs);
  } else {
    pressErrandItem(cs);
  }
}

// The route's next button; the errand ends where it is missing, or with its last press when it
// has no list items (a panel that works on opening).
void Bot::followRoute(const Choices& cs) {
  Errand& e = errand_;
  const int routeLen = static_cast<int>(e.route.size());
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
}

// The list item the errand names by the start of its label, scrolled to when it is out of sight.
const Choice* Bot::findErrandItem(const Choices& cs, const std::string& label) const {
  for (const Choice& c : cs) {
    if (c.kind >= 0 && startsWith(c.label, label)) return &c;
  }
  return nullptr;
}

// The errand's next list item, the last again while it repeats; the errand ends when the item is
// missing, done its times, short of power or failed today.
void Bot::pressErrandItem(const Choices& cs) {
  Errand& e = errand_;
  const int routeLen = static_cast<int>(e.route.size());
  const std::size_t at = static_cast<std::size_t>(std::min(e.stage - routeLen, static_cast<int>(e.items.size()) - 1));
  const bool last = at + 1 == e.items.size();
  const Choice* item = findErrandItem(cs, e.items[at]);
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

}  // namespace dl::sim::bot
