// The strategies and the one that presses at random:
//   strategies         the named ways to play, each with and without videos
//   removableAssets    what a removal test can take away
//   findStrategy       a strategy by name, or one with an asset removed ("builder-permit")
//   Bot::randomPress   the random strategy's press (the soak)
#include <algorithm>
#include <mutex>

#include "sim/bot_parts.hpp"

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

}  // namespace dl::sim

namespace dl::sim::bot {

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

}  // namespace dl::sim::bot
