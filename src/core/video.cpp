// Rewarded videos: the host bridge first, the advertising service as the fallback, and the
// reward by kind when a video was watched to its end.
#include "core/App.hpp"

namespace dl {

namespace {

const std::string kRewarded = "Android_Rewarded";
const std::string kInterstitial = "Android_Interstitial";

}  // namespace

void App::registerVideoReward(int kind, std::function<void()> reward) {
  videoRewards_[kind] = std::move(reward);
}

void App::seeVideo(int index) {
  ShowRewardBasedVideo(index);
}

void App::ShowRewardBasedVideo(int index) {
  video_index = index;
  try {
    services_.host->callStatic(settings_.host_class, "seeVideo_game", video_index);
  } catch (const std::exception& e) {
    services_.log->info(std::string("host bridge: ") + e.what());
    rewaredVideo();
  }
}

void App::rewaredVideo() {
  if (ads2_isload) {
    services_.ads->show(kRewarded, this);
    return;
  }
  services_.ads->load(kRewarded, this);
  // The network is blamed only when the service has said it failed; while its first video is
  // still on the way, the player is asked to wait a moment instead.
  if (ads_trouble) {
    seeVideoWarn("0");
  } else {
    videoNotReadyYet();
  }
}

void App::videoNotReadyYet() {
  services_.log->info("the rewarded video is still loading");
  playMusic(snd::as_game);
  makeTS("视频还在准备中，请过几秒再试！", 0);
}

void App::showInterstitial() {
  if (ads1_isload) {
    services_.ads->show(kInterstitial, this);
  } else {
    services_.ads->load(kInterstitial, this);
  }
}

void App::seeVideoSuccess() {
  playMusic(snd::as_game);
  auto it = videoRewards_.find(video_index);
  if (it != videoRewards_.end()) {
    it->second();
  } else {
    services_.log->info("no reward for video kind " + std::to_string(video_index));
  }
}

void App::onAdsInitialized() {
  services_.log->info("Ads initialization complete.");
  services_.ads->load(kInterstitial, this);
  services_.ads->load(kRewarded, this);
}

void App::onAdsInitFailed(const std::string& error, const std::string& message) {
  services_.log->info("Ads initialization failed: " + error + " - " + message);
  ads_trouble = true;
}

void App::onAdLoaded(const std::string& placement) {
  services_.log->info("Ad Loaded: " + placement);
  if (placement == kInterstitial) ads1_isload = true;
  if (placement == kRewarded) {
    ads2_isload = true;
    ads_trouble = false;
  }
}

void App::onAdLoadFailed(const std::string& placement, const std::string& error, const std::string& message) {
  services_.log->info("Error loading Ad Unit " + placement + ": " + error + " - " + message);
  if (placement == kRewarded) ads_trouble = true;
}

void App::onAdShowComplete(const std::string& placement, AdCompletion completion) {
  if (placement == kRewarded && completion == AdCompletion::Completed) {
    services_.log->info("Rewarded ad completed");
    seeVideoSuccess();
    services_.ads->load(kRewarded, this);
    return;
  }
  // A skipped video pays nothing, but the music stopped for it comes back, and the next video
  // loads so that the next offer can be watched.
  if (placement == kRewarded) {
    playMusic(snd::as_game);
    services_.ads->load(kRewarded, this);
  }
}

void App::onAdShowFailed(const std::string& placement, const std::string& error, const std::string& message) {
  services_.log->info("Error showing Ad Unit " + placement + ": " + error + " - " + message);
  // Nothing is shown to the player, but the music stopped for the video comes back, and a
  // fresh one loads for the next offer.
  if (placement == kRewarded) {
    playMusic(snd::as_game);
    services_.ads->load(kRewarded, this);
  }
}

void App::onAdShowStart(const std::string&) {}

void App::onAdShowClick(const std::string&) {}

}  // namespace dl
