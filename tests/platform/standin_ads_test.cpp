// The stand-in advertising service: delays, the countdown, skip and close, and switched off.
#include "platform/standin_ads.hpp"

#include <gtest/gtest.h>

namespace dl {
namespace {

// Turns every callback of the advertising service into one line of text, so a test can compare
// what was reported and in what order. The tests hand the same recorder to initialize, load and
// show, which puts all three kinds of report into a single list. Time moves only through run, so a
// report that appears without a run in between was made inside the call itself.
struct Recorder : AdsListener {
  std::vector<std::string> events;
  void onAdsInitialized() override { events.push_back("init"); }
  void onAdsInitFailed(const std::string&, const std::string&) override { events.push_back("init failed"); }
  void onAdLoaded(const std::string& p) override { events.push_back("loaded " + p); }
  void onAdLoadFailed(const std::string& p, const std::string&, const std::string&) override {
    events.push_back("load failed " + p);
  }
  void onAdShowComplete(const std::string& p, AdCompletion c) override {
    // Any result other than Completed is written down as skipped.
    events.push_back(std::string(c == AdCompletion::Completed ? "completed " : "skipped ") + p);
  }
  void onAdShowFailed(const std::string& p, const std::string&, const std::string&) override {
    events.push_back("show failed " + p);
  }
  void onAdShowStart(const std::string& p) override { events.push_back("start " + p); }
  void onAdShowClick(const std::string& p) override { events.push_back("click " + p); }
};

// Rounds up to whole steps: 0.05 seconds takes three steps of 0.02, so 0.06 pass.
void run(StandInAds& ads, float seconds) {
  for (float t = 0; t < seconds; t += 0.02f) ads.step(0.02f);
}

TEST(StandInAds, LoadsAfterADelayThenShowsACountdownThatEndsInAClose) {
  Layouts layouts(std::string(DALANG_TEST_DATA) + "/scene");
  StandInAds ads(layouts, true);
  Recorder r;
  ads.initialize("id", false, &r);
  ads.show("Android_Rewarded", &r);  // not loaded yet
  run(ads, StandInAds::kInitDelay + 0.05f);
  // The failure stands before "init" because show refuses at once, while initialize reports only
  // after its delay.
  ASSERT_EQ(r.events, (std::vector<std::string>{"show failed Android_Rewarded", "init"}));
  ads.load("Android_Rewarded", &r);
  run(ads, StandInAds::kLoadDelay + 0.05f);
  EXPECT_EQ(r.events.back(), "loaded Android_Rewarded");
  ads.show("Android_Rewarded", &r);
  EXPECT_TRUE(ads.overlay().active());
  EXPECT_EQ(ads.overlay().find("txt_count").text(), "5");
  EXPECT_FALSE(ads.overlay().find("btn_close").active());
  run(ads, 2.5f);
  // About 2.5 of the 5 seconds are left and the text reads 3, so a begun second still counts.
  EXPECT_EQ(ads.overlay().find("txt_count").text(), "3");
  // 2.5 and 2.6 seconds together pass the 5 of the countdown, which swaps the skip button for the
  // close button.
  run(ads, 2.6f);
  EXPECT_TRUE(ads.overlay().find("btn_close").active());
  EXPECT_FALSE(ads.overlay().find("btn_skip").active());
  ads.overlay().find("btn_close").click();
  EXPECT_EQ(r.events.back(), "completed Android_Rewarded");
  EXPECT_FALSE(ads.overlay().active());
  // One load pays for one show.
  ads.show("Android_Rewarded", &r);  // used up until loaded again
  EXPECT_EQ(r.events.back(), "show failed Android_Rewarded");
}

TEST(StandInAds, ASkipReportsSkippedAShowAskedWhileLoadingPlaysAndSwitchedOffNothingLoads) {
  Layouts layouts(std::string(DALANG_TEST_DATA) + "/scene");
  StandInAds ads(layouts, true);
  Recorder r;
  ads.load("Android_Rewarded", &r);
  run(ads, StandInAds::kLoadDelay + 0.05f);
  ads.show("Android_Rewarded", &r);
  run(ads, 1.0f);
  ads.overlay().find("btn_skip").click();
  EXPECT_EQ(r.events.back(), "skipped Android_Rewarded");

  // Asked for again while the next one loads, it has loaded at once and plays.
  ads.load("Android_Rewarded", &r);
  // No step runs between load and show, so show itself must finish the load, and "loaded" has to
  // come before "start".
  ads.show("Android_Rewarded", &r);
  // Guards the index below, since size() - 2 would wrap round on a shorter list.
  ASSERT_GE(r.events.size(), 2u);
  EXPECT_EQ(r.events[r.events.size() - 2], "loaded Android_Rewarded");
  EXPECT_EQ(r.events.back(), "start Android_Rewarded");
  EXPECT_TRUE(ads.overlay().active());
  EXPECT_TRUE(ads.available());

  StandInAds off(layouts, false);
  EXPECT_FALSE(off.available());
  Recorder r2;
  off.initialize("id", false, &r2);
  off.load("Android_Rewarded", &r2);
  run(off, 10);
  // Switched off, the service still reports its start, but a load gets no answer, not even a
  // failure.
  EXPECT_EQ(r2.events, std::vector<std::string>{"init"});
}

}  // namespace
}  // namespace dl
