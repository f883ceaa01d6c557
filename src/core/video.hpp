// Rewarded videos: the host bridge first, the advertising service as the fallback, and the
// reward of the kind asked for once a video was watched to its end. Owned by the controller.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/services.hpp"

namespace dl {

class App;

class RewardedVideo : public AdsListener {
 public:
  explicit RewardedVideo(App& app) : app_(app) {}
  RewardedVideo(const RewardedVideo&) = delete;
  RewardedVideo& operator=(const RewardedVideo&) = delete;

  // Creation: the advertising service starts with the game's identifier.
  void initialize();
  // Panels register the reward of their kind when they are made.
  void registerVideoReward(int kind, std::function<void()> reward);
  void clearRewards() { rewards_.clear(); }
  void seeVideo(int index);
  void ShowRewardBasedVideo(int index);
  void rewaredVideo();
  void showInterstitial();
  void seeVideoSuccess();

  void onAdsInitialized() override;
  void onAdsInitFailed(const std::string& error, const std::string& message) override;
  void onAdLoaded(const std::string& placement) override;
  void onAdLoadFailed(const std::string& placement, const std::string& error, const std::string& message) override;
  void onAdShowComplete(const std::string& placement, AdCompletion completion) override;
  void onAdShowFailed(const std::string& placement, const std::string& error, const std::string& message) override;
  void onAdShowStart(const std::string& placement) override;
  void onAdShowClick(const std::string& placement) override;

  std::int32_t video_index = 0;  // the kind asked for last, read when the success arrives
  bool ads1_isload = false;      // the interstitial has loaded
  bool ads2_isload = false;      // the rewarded video has loaded
  // The advertising service said it could not start or load the video (the network, mostly).
  bool ads_trouble = false;

 private:
  void videoNotReadyYet();

  App& app_;
  std::map<int, std::function<void()>> rewards_;
};

}  // namespace dl
