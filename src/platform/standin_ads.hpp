// Our own advertising service for machines without one: placements load after a short
// delay, and a show covers the screen with a countdown "video" that can be skipped.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/layout.hpp"
#include "platform/services.hpp"

namespace dl {

class StandInAds : public Ads {
 public:
  // enabled false: nothing ever loads, so the game's failure path can be seen.
  StandInAds(Layouts& layouts, bool enabled);

  void initialize(const std::string& gameId, bool testMode, AdsListener* listener) override;
  void load(const std::string& placement, AdsListener* listener) override;
  void show(const std::string& placement, AdsListener* listener) override;
  void step(float dt) override;
  void report(AdReport what, const std::string& placement) override;
  bool available() const override { return enabled_; }

  // Drawn above the game and given the pointer first while it is shown.
  Node& overlay() { return *overlay_; }
  bool showing() const { return !showing_.empty(); }

  static constexpr float kInitDelay = 0.8f;
  static constexpr float kLoadDelay = 1.2f;
  static constexpr float kRewardedLength = 5.0f;
  static constexpr float kInterstitialLength = 3.0f;

 private:
  void start(const std::string& placement);
  void finish(AdCompletion completion);
  void refreshCountdown();

  bool enabled_;
  AdsListener* listener_ = nullptr;
  float initIn_ = -1;
  std::map<std::string, float> loading_;  // placement -> seconds until loaded
  std::map<std::string, bool> loaded_;
  std::string showing_;
  float left_ = 0;
  Bindings bindings_{"StandInAds"};
  std::unique_ptr<Node> overlay_;
};

}  // namespace dl
