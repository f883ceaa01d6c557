// Headless services: everything a test needs to drive and observe the game.
#include "platform/headless/headless.hpp"

#include <algorithm>
#include <iostream>
#include <utility>

#include "platform/synth.hpp"

namespace dl {

void RecordingSound::play(const std::string& source) {
  if (played.size() >= 2 * kKeptPlays) {
    // The older half goes at once, so a play costs one move of a name on average.
    played.erase(played.begin(), played.begin() + static_cast<std::ptrdiff_t>(kKeptPlays));
    dropped += kKeptPlays;
  }
  played.push_back(source);
  if (isMusic(source)) playing_.insert(source);
  if (forward) forward->play(source);
}

void RecordingSound::stop(const std::string& source) {
  playing_.erase(source);
  if (forward) forward->stop(source);
}

void RecordingSound::reset() {
  for (const std::string& s : playing_) {
    if (forward) forward->stop(s);
  }
  playing_.clear();
  played.clear();
  dropped = 0;
}

std::vector<std::string> RecordingSound::take() {
  std::vector<std::string> out;
  out.swap(played);
  dropped = 0;
  return out;
}

int ScriptedRandom::range(int lo, int hi) {
  if (lo > hi) std::swap(lo, hi);  // a range written high to low is the same range
  if (!queue_.empty()) {
    int v = queue_.front();
    queue_.pop_front();
    if (v < lo || v > hi) {
      problems.push_back("draw " + std::to_string(v) + " outside " + std::to_string(lo) + ".." + std::to_string(hi));
      // The script fails at the end of its line; until then the rules get a value they can use
      // (an index past a list would break the game before the failure is told).
      v = std::clamp(v, lo, hi);
    }
    return v;
  }
  return std::uniform_int_distribution<int>(lo, hi)(gen_);
}

double ScriptedRandom::unit() {
  return std::uniform_real_distribution<double>(0.0, 1.0)(gen_);
}

void ScriptedAds::initialize(const std::string& id, bool, AdsListener* l) {
  gameId = id;
  listener = l;
  initialized = true;
  if (listener) listener->onAdsInitialized();
}

void ScriptedAds::load(const std::string& placement, AdsListener* l) {
  loads.push_back(placement);
  listener = l;
}

void ScriptedAds::show(const std::string& placement, AdsListener* l) {
  shows.push_back(placement);
  listener = l;
  if (listener) listener->onAdShowStart(placement);
}

void ScriptedAds::reportLoaded() {
  if (!listener) return;
  listener->onAdLoaded("Android_Interstitial");
  listener->onAdLoaded("Android_Rewarded");
}

void ScriptedAds::report(AdReport what, const std::string& placement) {
  if (!listener) return;
  switch (what) {
    case AdReport::Loaded:
      listener->onAdLoaded(placement);
      break;
    case AdReport::Completed:
      listener->onAdShowComplete(placement, AdCompletion::Completed);
      break;
    case AdReport::Skipped:
      listener->onAdShowComplete(placement, AdCompletion::Skipped);
      break;
    case AdReport::Failed:
      listener->onAdShowFailed(placement, "INTERNAL_ERROR", "the video could not be shown");
      break;
  }
}

void ScriptedAds::reportShowEnd(AdCompletion completion) {
  if (listener) listener->onAdShowComplete("Android_Rewarded", completion);
}

void ScriptedAds::reportShowFailed() {
  if (listener) listener->onAdShowFailed("Android_Rewarded", "INTERNAL_ERROR", "the video could not be shown");
}

void ScriptedHost::callStatic(const std::string& className, const std::string& method, int arg) {
  calls.push_back(className + "." + method + "(" + std::to_string(arg) + ")");
  if (!reachable) throw HostError("no host application around the game");
}

void CapturingLog::write(LogLevel level, const std::string& line) {
  lines.push_back(line);
  if (level == LogLevel::Error) errors.push_back(line);
  if (echo || level == LogLevel::Error) std::cerr << (level == LogLevel::Error ? "error: " : "") << line << "\n";
}

}  // namespace dl
