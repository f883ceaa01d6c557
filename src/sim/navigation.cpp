// Moving about the screens:
//   Bot::press, Bot::pressVideo   a press, and a video watched to its end
//   scrollTo                      a finger's swipe that brings a list item to the top
//   Bot::handleNavigation         back to the main screen, or on along the errand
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

}  // namespace dl::sim::bot
