// The rewarded-video flow: host first, the advert as fallback, rewards only for a full watch.
#include "harness.hpp"

namespace dl {
namespace {

using test::GameFixture;

struct Video : GameFixture {
  // The saves here open with 100 in total_money, so a paid video reads 5100 (100 + 5000) and an
  // unpaid one still reads 100.
  Playthrough& boot() { return startWith({{"first_game", 1}, {"total_money", 100}}); }
};

TEST_F(Video, WithoutAHostAndBeforeLoadingTheRequestAsksToWaitAndStartsALoad) {
  Playthrough& game = boot();
  EXPECT_EQ(game.ads.gameId, game.app().settings().ads_game_id);
  const auto loadsAtStart = game.ads.loads;  // initialisation loads both placements
  ASSERT_EQ(loadsAtStart, (std::vector<std::string>{"Android_Interstitial", "Android_Rewarded"}));
  game.app().makeMoney_no();
  game.press("ui_ts_money/btn_video");
  // The host is asked before the advert. It does not answer in this test, so the same press goes
  // on to the advert.
  ASSERT_EQ(game.host.calls.size(), 1u);
  EXPECT_EQ(game.host.calls[0], game.app().settings().host_class + ".seeVideo_game(0)");
  EXPECT_TRUE(game.ads.shows.empty());
  // Two loads from the start and one from this press: no video was ready, so the press asked for
  // one instead of showing it.
  EXPECT_EQ(game.ads.loads.size(), 3u);
  EXPECT_EQ(game.ads.loads.back(), "Android_Rewarded");
  EXPECT_EQ(game.text("ui_ts_info/txt_info"), "视频还在准备中，请过几秒再试！");
  EXPECT_TRUE(game.sound.isPlaying("as_game"));
  game.press("ui_ts_info/btn_ts0");
  // A load the service says failed is the network's fault, and the player is told so.
  game.app().rewardedVideo().onAdLoadFailed("Android_Rewarded", "NO_FILL", "offline");
  // The same press gives another message, because the load is now known to have failed where
  // before it was still under way.
  game.press("ui_ts_money/btn_video");
  EXPECT_EQ(game.text("ui_ts_info/txt_info"), "观看视频失败！请检查网络！");
  game.press("ui_ts_info/btn_ts0");
  game.ads.reportLoaded();
  game.press("ui_ts_money/btn_video");
  EXPECT_EQ(game.ads.shows, std::vector<std::string>{"Android_Rewarded"});
  EXPECT_FALSE(game.sound.isPlaying("as_game"));
  // The press stopped the music and showed the video; the 5000 waits for this report of a
  // completed show.
  game.ads.reportShowEnd(AdCompletion::Completed);
  EXPECT_EQ(game.app().state.total_money, 5100);
  EXPECT_EQ(game.ads.loads.back(), "Android_Rewarded");  // the next one loads at once
}

TEST_F(Video, SkippedOrFailedShowsPayNothingAndTheMusicComesBack) {
  for (int outcome = 0; outcome < 3; ++outcome) {
    // boot() replaces the fixture's game, so no pass sees the money or loads of the one before.
    // TearDown checks the save and log of the last pass's game.
    Playthrough& game = boot();
    game.app().makeMoney_no();
    game.ads.reportLoaded();
    game.press("ui_ts_money/btn_video");
    // The music must be off by now, or the check after the show would pass without anything having
    // resumed it.
    ASSERT_FALSE(game.sound.isPlaying("as_game"));
    if (outcome == 0) game.ads.reportShowEnd(AdCompletion::Skipped);
    if (outcome == 1) game.ads.reportShowEnd(AdCompletion::Unknown);
    if (outcome == 2) game.ads.reportShowFailed();
    EXPECT_EQ(game.app().state.total_money, 100) << outcome;
    EXPECT_EQ(game.app().state.free_gold_count, 0) << outcome;
    EXPECT_TRUE(game.sound.isPlaying("as_game")) << outcome;
    EXPECT_FALSE(game.shown("ui_ts_info")) << outcome;
  }
}

TEST_F(Video, AfterASkipOrAFailedShowTheNextVideoLoadsAndTheNextOfferPlays) {
  for (const bool skipped : {true, false}) {
    Playthrough& game = boot();
    game.app().makeMoney_no();
    game.ads.reportLoaded();
    game.press("ui_ts_money/btn_video");
    // Counted after the press, so the one extra load expected below comes from the end of the
    // show.
    const auto loads = game.ads.loads.size();
    if (skipped) game.ads.reportShowEnd(AdCompletion::Skipped);
    if (!skipped) game.ads.reportShowFailed();
    ASSERT_EQ(game.ads.loads.size(), loads + 1) << skipped;
    EXPECT_EQ(game.ads.loads.back(), "Android_Rewarded") << skipped;
    game.ads.reportLoaded();
    game.press("ui_ts_money/btn_video");
    EXPECT_EQ(game.ads.shows.size(), 2u) << skipped;
    game.ads.reportShowEnd(AdCompletion::Completed);
    // The first show added nothing and the second 5000; had both paid, this would read 10100.
    EXPECT_EQ(game.app().state.total_money, 5100) << skipped;
  }
}

TEST_F(Video, AServiceThatNeverHasAVideoIsNotOffered) {
  ScriptedAds none;
  none.canShow = false;
  PlaythroughOptions o;
  o.ads = &none;
  // boot() takes no options, so the test calls startWith itself: the service has to be in place
  // before the game boots.
  Playthrough& game = startWith({{"first_game", 1}, {"total_money", 100}}, o);
  EXPECT_EQ(game.app().state.bmob_onoff, 0);
  game.app().makeMoney_no();
  EXPECT_TRUE(game.shown("ui_ts_money/btn_ok"));
  EXPECT_FALSE(game.shown("ui_ts_money/btn_video"));
}

TEST_F(Video, AHostThatAnswersIsUsedInsteadOfTheAdvert) {
  Playthrough& game = boot();
  game.host.reachable = true;
  game.app().makeMoney_no();
  game.press("ui_ts_money/btn_video");
  EXPECT_TRUE(game.ads.shows.empty());
  EXPECT_FALSE(game.shown("ui_ts_info"));
  // The press opened no advert and no message; with a host that answers, the money comes through
  // this call.
  game.app().seeVideoSuccess();  // the host's report
  EXPECT_EQ(game.app().state.total_money, 5100);
}

TEST_F(Video, ASuccessWithMusicOffPaysWithoutMusicAndUnknownKindsPayNothing) {
  Playthrough& game = boot();
  // Written straight into the state, so saveMayDiffer must switch off TearDown's comparison with
  // the save.
  game.app().state.is_music = 0;
  saveMayDiffer = true;
  // The flag was set by hand, so the clip is stopped by hand too; the check below then shows that
  // a success does not start it again.
  game.sound.stop("as_game");
  game.app().makeMoney_no();
  game.app().rewardedVideo().video_index = 0;
  game.app().seeVideoSuccess();
  EXPECT_EQ(game.app().state.total_money, 5100);
  EXPECT_FALSE(game.sound.isPlaying("as_game"));
  // Index 0 paid 5000 above. 42 matches no reward, so the total stays at 5100.
  game.app().rewardedVideo().video_index = 42;
  game.app().seeVideoSuccess();
  EXPECT_EQ(game.app().state.total_money, 5100);
}

TEST_F(Video, TheInterstitialShowsOnceLoadedAndLoadsBefore) {
  Playthrough& game = boot();
  game.app().showInterstitial();
  EXPECT_TRUE(game.ads.shows.empty());
  // The loads at the start end with Android_Rewarded, so an interstitial at the back of the list
  // proves that this call asked for one.
  EXPECT_EQ(game.ads.loads.back(), "Android_Interstitial");
  game.ads.reportLoaded();
  game.app().showInterstitial();
  EXPECT_EQ(game.ads.shows, std::vector<std::string>{"Android_Interstitial"});
}

}  // namespace
}  // namespace dl
