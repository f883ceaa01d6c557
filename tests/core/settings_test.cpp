// The settings panel: music and sound switches, the click rule, the outside links.
#include "harness.hpp"

namespace dl {
namespace {

using test::GameFixture;

struct SettingsPanel : GameFixture {
  Game& openSettings() {
    Game& game = startWith({{"first_game", 1}});
    game.press("btn_main3");
    return game;
  }
};

TEST_F(SettingsPanel, ShowsTheSwitchesAndHidesTheOtherAppsLinks) {
  Game& game = openSettings();
  EXPECT_TRUE(game.shown("ui_set"));
  EXPECT_EQ(game.node("ui_set/btn_press0/img").sprite(), "ui_onoff_on");
  EXPECT_EQ(game.node("ui_set/btn_press1/img").sprite(), "ui_onoff_on");
  for (const char* link : {"ui_set/btn_press10", "ui_set/btn_press11", "ui_set/btn_press12"}) {
    EXPECT_FALSE(game.shown(link)) << link;
    EXPECT_THROW(game.press(link), ScenarioError) << link;
  }
  game.press("ui_set/btn_set0");
  EXPECT_FALSE(game.shown("ui_set"));
}

TEST_F(SettingsPanel, MusicSwitchStopsAndStartsTheGameMusicAndIsSaved) {
  Game& game = openSettings();
  ASSERT_TRUE(game.sound.isPlaying("as_game"));
  game.press("ui_set/btn_press0");
  EXPECT_FALSE(game.sound.isPlaying("as_game"));
  EXPECT_EQ(game.pref("is_music"), 0);
  EXPECT_EQ(game.node("ui_set/btn_press0/img").sprite(), "ui_onoff_off");
  game.restart();
  EXPECT_FALSE(game.sound.isPlaying("as_game"));
  game.press("btn_main3");
  EXPECT_EQ(game.node("ui_set/btn_press0/img").sprite(), "ui_onoff_off");
  game.press("ui_set/btn_press0");
  EXPECT_TRUE(game.sound.isPlaying("as_game"));
  EXPECT_EQ(game.pref("is_music"), 1);
}

TEST_F(SettingsPanel, TheSoundSwitchClicksByTheOldSetting) {
  Game& game = openSettings();
  game.sound.take();
  game.press("ui_set/btn_press1");  // switching off: the click still sounds
  EXPECT_EQ(game.sound.take(), std::vector<std::string>{"as_btn"});
  EXPECT_EQ(game.node("ui_set/btn_press1/img").sprite(), "ui_onoff_off");
  EXPECT_EQ(game.pref("is_sound"), 0);
  game.press("ui_set/btn_set0");
  game.press("btn_main3");
  game.press("ui_set/btn_press1");  // switching on: silent
  EXPECT_TRUE(game.sound.take().empty());
  EXPECT_EQ(game.pref("is_sound"), 1);
}

TEST_F(SettingsPanel, TheReviewButtonOpensTheAddressFromTheSettingsFile) {
  Game& game = openSettings();
  game.press("ui_set/btn_set3");
  ASSERT_EQ(game.browser.opened.size(), 1u);
  EXPECT_EQ(game.browser.opened[0], game.app().settings().review_url);
  EXPECT_FALSE(game.browser.opened[0].empty());
  game.app().btnSet(11);  // the hidden links still open their own addresses
  EXPECT_EQ(game.browser.opened.back(), game.app().settings().store_urls[1]);
  game.app().btnSet(7);  // any other index does nothing beyond the click
  EXPECT_EQ(game.browser.opened.size(), 2u);
}

}  // namespace
}  // namespace dl
