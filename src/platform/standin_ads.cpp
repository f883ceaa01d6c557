// The stand-in advertising service: timers on fixed steps and a full-screen countdown.
#include "platform/standin_ads.hpp"

#include <cmath>

namespace dl {

// Simulates an advertising service with timers that step() counts down and an overlay that plays
// the part of the video. A placement moves from loading_ to loaded_ when its timer runs out, and a
// successful show() uses that load up. The overlay's skip and close buttons both end in finish(),
// which hides it and tells the listener. Callbacks go to the listener passed last to initialize(),
// load() or show().
StandInAds::StandInAds(Layouts& layouts, bool enabled) : enabled_(enabled) {
  overlay_ = layouts.load("ad_standin.json");
  overlay_->setBindings(&bindings_);
  bindings_.add("btnSkip", [this](int) { finish(AdCompletion::Skipped); });
  bindings_.add("btnClose", [this](int) { finish(AdCompletion::Completed); });
  bindButtons(*overlay_, bindings_);
  overlay_->find("txt_count");
  overlay_->find("btn_skip");
  overlay_->find("btn_close");
  overlay_->setActive(false);
}

void StandInAds::initialize(const std::string&, bool, AdsListener* listener) {
  listener_ = listener;
  initIn_ = kInitDelay;
}

void StandInAds::load(const std::string& placement, AdsListener* listener) {
  listener_ = listener;
  // A disabled service starts no timer, so a later show() answers NOT_READY unless report() marked
  // the placement loaded.
  if (!enabled_ || loaded_[placement]) return;
  // A repeated request keeps the running timer instead of restarting it.
  if (!loading_.count(placement)) loading_[placement] = kLoadDelay;
}

void StandInAds::show(const std::string& placement, AdsListener* listener) {
  listener_ = listener;
  // Asked for while the next one is still loading: the stand-in has it at once.
  if (!loaded_[placement] && loading_.count(placement) && !showing()) {
    // Dropping the timer keeps step() from reporting the same load a second time.
    loading_.erase(placement);
    loaded_[placement] = true;
    if (listener_) listener_->onAdLoaded(placement);
  }
  if (!loaded_[placement] || showing()) {
    if (listener_) listener_->onAdShowFailed(placement, "NOT_READY", "the advert is not loaded");
    return;
  }
  start(placement);
}

void StandInAds::start(const std::string& placement) {
  loaded_[placement] = false;
  showing_ = placement;
  left_ = placement == "Android_Rewarded" ? kRewardedLength : kInterstitialLength;
  overlay_->setActive(true);
  overlay_->find("btn_close").setActive(false);
  overlay_->find("btn_skip").setActive(true);
  refreshCountdown();
  if (listener_) listener_->onAdShowStart(placement);
}

void StandInAds::refreshCountdown() {
  // Rounded up, so 2.1 seconds left reads 3 and the text goes blank only when the time is up.
  const int seconds = static_cast<int>(std::ceil(left_));
  overlay_->find("txt_count").setText(seconds > 0 ? std::to_string(seconds) : std::string());
}

void StandInAds::finish(AdCompletion completion) {
  if (!showing()) return;
  // Copied because showing_ is cleared before the callback, which lets the listener start another
  // show from inside it.
  const std::string placement = showing_;
  showing_.clear();
  overlay_->setActive(false);
  if (listener_) listener_->onAdShowComplete(placement, completion);
}

// A replayed game says when each placement loaded and how each video ended: the timers that
// would have said so are stopped, and the countdown shown is closed as the player closed it.
void StandInAds::report(AdReport what, const std::string& placement) {
  switch (what) {
    case AdReport::Loaded:
      loading_.erase(placement);
      loaded_[placement] = true;
      if (listener_) listener_->onAdLoaded(placement);
      break;
    case AdReport::Completed:
    case AdReport::Skipped: {
      const AdCompletion c = what == AdReport::Completed ? AdCompletion::Completed : AdCompletion::Skipped;
      if (showing_ == placement) {
        finish(c);
      } else if (listener_) {
        listener_->onAdShowComplete(placement, c);
      }
      break;
    }
    case AdReport::Failed:
      if (showing_ == placement) {
        showing_.clear();
        overlay_->setActive(false);
      }
      if (listener_) listener_->onAdShowFailed(placement, "INTERNAL_ERROR", "the video could not be shown");
      break;
  }
}

void StandInAds::step(float dt) {
  // Only a positive initIn_ counts down, so crossing zero reports once; the initial -1 means
  // nothing is pending.
  if (initIn_ > 0 && (initIn_ -= dt) <= 0 && listener_) listener_->onAdsInitialized();
  for (auto it = loading_.begin(); it != loading_.end();) {
    if ((it->second -= dt) > 0) {
      ++it;
      continue;
    }
    // The name is copied before erase destroys its key. The map's iterators survive insertions, so
    // the listener may call load() from the callback.
    const std::string placement = it->first;
    it = loading_.erase(it);
    loaded_[placement] = true;
    if (listener_) listener_->onAdLoaded(placement);
  }
  // At zero the countdown rests, and the overlay stays up until the close button or report() ends
  // it.
  if (!showing() || left_ <= 0) return;
  left_ -= dt;
  refreshCountdown();
  if (left_ <= 0) {
    overlay_->find("btn_skip").setActive(false);
    overlay_->find("btn_close").setActive(true);
  }
}

}  // namespace dl
