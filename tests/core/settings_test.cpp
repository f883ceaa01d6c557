// The settings panel: music and sound switches, the click rule, the outside links.
#include "harness.hpp"

namespace dl {
namespace {

using test::GameFixture;

struct SettingsPanel : GameFixture {
  Playthrough& openSettings() {
    Playthrough& game = startWith({{"first_game", 1}});
    game.press("btn_main3");
    return game;
  }
};

TEST_F(SettingsPanel, ShowsTheSwitchesAndHidesTheOtherAppsLinks) {
  Playthrough& game = openSettings();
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
  Playthrough& game = openSettings();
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
  Playthrough& game = openSettings();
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

// The text size: two choices apart from the switches, the chosen one filled, the scene's texts
// scaled, and the choice kept in the save over a restart and a new game.
TEST_F(SettingsPanel, TheTextSizeIsChosenShownSavedAndRestored) {
  Playthrough& game = openSettings();
  auto chosen = [&game] {
    std::string c;
    for (const char* b : {"ui_set/btn_text0", "ui_set/btn_text1"})
      c += game.node(b).sprite() == "btn_options" ? "X" : "-";
    return c;
  };
  EXPECT_EQ(chosen(), "X-");
  EXPECT_FLOAT_EQ(game.root().textScale(), 1.0f);
  game.sound.take();
  game.press("ui_set/btn_text1");
  EXPECT_EQ(game.sound.take(), std::vector<std::string>{"as_btn"});
  EXPECT_EQ(chosen(), "-X");
  EXPECT_EQ(game.node("ui_set/btn_text1/txt").textColor(), (Color{255, 255, 255, 255}));
  EXPECT_FLOAT_EQ(game.root().textScale(), 1.25f);
  EXPECT_FLOAT_EQ(game.node("txt_money").textScale(), 1.25f);  // every node reads the root's
  EXPECT_EQ(game.pref("text_size"), 1);
  EXPECT_EQ(game.node("ui_set/btn_press0/img").sprite(), "ui_onoff_on");  // the switches are untouched
  game.restart();
  EXPECT_FLOAT_EQ(game.root().textScale(), 1.25f);
  game.press("btn_main3");
  EXPECT_EQ(chosen(), "-X");
  game.app().initGame();  // a new game keeps the player's choice
  EXPECT_EQ(game.pref("text_size"), 1);
  EXPECT_FLOAT_EQ(game.root().textScale(), 1.25f);
  game.setPref("first_game", 1);
  game.restart();
  game.press("btn_main3");
  game.press("ui_set/btn_text0");
  EXPECT_EQ(chosen(), "X-");
  EXPECT_FLOAT_EQ(game.root().textScale(), 1.0f);
  game.restart();
  EXPECT_EQ(game.pref("text_size"), 0);
  EXPECT_FLOAT_EQ(game.root().textScale(), 1.0f);
}

// A size the game never writes is read as the nearest it does, and said so.
TEST_F(SettingsPanel, ATextSizeOutOfReachIsReadAsTheNearest) {
  Playthrough& game = startWith({{"first_game", 1}, {"text_size", 9}});
  EXPECT_EQ(game.app().state.text_size, 1);
  EXPECT_FLOAT_EQ(game.root().textScale(), 1.25f);
  expectedErrors = 1;
  saveMayDiffer = true;  // the save keeps what the load brought within reach
}

TEST_F(SettingsPanel, TheReviewButtonOpensTheAddressFromTheSettingsFile) {
  Playthrough& game = openSettings();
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
