// Rewarded videos: the host bridge first, the advertising service as the fallback, and the
// reward by kind when a video was watched to its end.
#include "core/video.hpp"

#include "core/App.hpp"

namespace dl {

namespace {

const std::string kRewarded = "Android_Rewarded";
const std::string kInterstitial = "Android_Interstitial";

}  // namespace

void RewardedVideo::initialize() {
  app_.services().ads->initialize(app_.state.ads_game_id, false, this);
  ads1_isload = ads2_isload = false;
}

void RewardedVideo::registerVideoReward(int kind, std::function<void()> reward) {
  rewards_[kind] = std::move(reward);
}

void RewardedVideo::seeVideo(int index) {
  ShowRewardBasedVideo(index);
}

void RewardedVideo::ShowRewardBasedVideo(int index) {
  video_index = index;
  try {
    app_.services().host->callStatic(app_.settings().host_class, "seeVideo_game", video_index);
  } catch (const std::exception& e) {
    app_.services().log->info(std::string("host bridge: ") + e.what());
    rewaredVideo();
  }
}

void RewardedVideo::rewaredVideo() {
  if (ads2_isload) {
    app_.services().ads->show(kRewarded, this);
    return;
  }
  app_.services().ads->load(kRewarded, this);
  // The network is blamed only when the service has said it failed; while its first video is
  // still on the way, the player is asked to wait a moment instead.
  if (ads_trouble) {
    app_.seeVideoWarn("0");
  } else {
    videoNotReadyYet();
  }
}

void RewardedVideo::videoNotReadyYet() {
  app_.services().log->info("the rewarded video is still loading");
  app_.playMusic(snd::as_game);
  app_.makeTS("视频还在准备中，请过几秒再试！", 0);
}

void RewardedVideo::showInterstitial() {
  if (ads1_isload) {
    app_.services().ads->show(kInterstitial, this);
  } else {
    app_.services().ads->load(kInterstitial, this);
  }
}

void RewardedVideo::seeVideoSuccess() {
  app_.playMusic(snd::as_game);
  auto it = rewards_.find(video_index);
  if (it != rewards_.end()) {
    it->second();
  } else {
    app_.services().log->info("no reward for video kind " + std::to_string(video_index));
  }
}

void RewardedVideo::onAdsInitialized() {
  app_.services().log->info("Ads initialization complete.");
  app_.services().ads->load(kInterstitial, this);
  app_.services().ads->load(kRewarded, this);
}

void RewardedVideo::onAdsInitFailed(const std::string& error, const std::string& message) {
  app_.services().log->info("Ads initialization failed: " + error + " - " + message);
  ads_trouble = true;
}

void RewardedVideo::onAdLoaded(const std::string& placement) {
  app_.services().log->info("Ad Loaded: " + placement);
  if (placement == kInterstitial) ads1_isload = true;
  if (placement == kRewarded) {
    ads2_isload = true;
    ads_trouble = false;
  }
}

void RewardedVideo::onAdLoadFailed(const std::string& placement, const std::string& error, const std::string& message) {
  app_.services().log->info("Error loading Ad Unit " + placement + ": " + error + " - " + message);
  if (placement == kRewarded) ads_trouble = true;
}

void RewardedVideo::onAdShowComplete(const std::string& placement, AdCompletion completion) {
  if (placement == kRewarded && completion == AdCompletion::Completed) {
    app_.services().log->info("Rewarded ad completed");
    seeVideoSuccess();
    app_.services().ads->load(kRewarded, this);
    return;
  }
  // A skipped video pays nothing, but the music stopped for it comes back, and the next video
  // loads so that the next offer can be watched.
  if (placement == kRewarded) {
    app_.playMusic(snd::as_game);
    app_.services().ads->load(kRewarded, this);
  }
}

void RewardedVideo::onAdShowFailed(const std::string& placement, const std::string& error, const std::string& message) {
  app_.services().log->info("Error showing Ad Unit " + placement + ": " + error + " - " + message);
  // Nothing is shown to the player, but the music stopped for the video comes back, and a
  // fresh one loads for the next offer.
  if (placement == kRewarded) {
    app_.playMusic(snd::as_game);
    app_.services().ads->load(kRewarded, this);
  }
}

void RewardedVideo::onAdShowStart(const std::string&) {}

void RewardedVideo::onAdShowClick(const std::string&) {}

// The controller's names for the same requests, which panels and the prompts call.
void App::registerVideoReward(int kind, std::function<void()> reward) {
  video_->registerVideoReward(kind, std::move(reward));
}
void App::seeVideo(int index) {
  video_->seeVideo(index);
}
void App::ShowRewardBasedVideo(int index) {
  video_->ShowRewardBasedVideo(index);
}
void App::rewaredVideo() {
  video_->rewaredVideo();
}
void App::showInterstitial() {
  video_->showInterstitial();
}
void App::seeVideoSuccess() {
  video_->seeVideoSuccess();
}

}  // namespace dl
