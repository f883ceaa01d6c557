// The message popups and the video-failure message.
#include "harness.hpp"

namespace dl {
namespace {

using test::GameFixture;

struct Popups : GameFixture {
  Playthrough& boot() { return startWith({{"first_game", 1}}); }
};

TEST_F(Popups, ASecondMessageReplacesTheFirstAndOnePressCloses) {
  Playthrough& game = boot();
  // Both messages go to one label, and its colour carries over between calls: index 1 turns it
  // red, 2 leaves it as it was, 0 sets black. The first call is therefore what makes the red
  // expected after the second.
  game.app().makeTS("第一条", 1);
  game.app().makeTS("第二条", 2);  // colour index 2 keeps the red
  EXPECT_EQ(game.text("ui_ts_info/txt_info"), "第二条");
  EXPECT_EQ(game.node("ui_ts_info/txt_info").textColor(), (Color{255, 0, 0, 255}));
  game.app().makeTS("第三条", 0);
  EXPECT_EQ(game.node("ui_ts_info/txt_info").textColor(), (Color{0, 0, 0, 255}));
  game.press("ui_ts_info/btn_ts0");
  EXPECT_FALSE(game.shown("ui_ts_info"));
}

TEST_F(Popups, TheTwoPopupsStandTogetherAndCloseApart) {
  Playthrough& game = boot();
  game.app().makeTS("存款+<color=#0096E5>5000</color>", 0);
  game.app().makeTS_ex("银行的消息", 0);
  EXPECT_TRUE(game.shown("ui_ts_info"));
  EXPECT_TRUE(game.shown("ui_ts_info2"));
  game.press("ui_ts_info2/btn_ts_ex0");
  EXPECT_TRUE(game.shown("ui_ts_info"));
  EXPECT_FALSE(game.shown("ui_ts_info2"));
  // The second popup has a label of its own, so showing and closing it leaves this text alone;
  // text() returns it with the colour tags still in.
  EXPECT_EQ(game.text("ui_ts_info/txt_info"), "存款+<color=#0096E5>5000</color>");
}

TEST_F(Popups, VideoWarnShowsTheMessageAndBringsBackTheMusicWhenOn) {
  struct Case {
    int music;
    std::string code;
    const char* logged;
  };
  const Case cases[] = {{1, "0", "seeVideoWarn = 0"},
                        {0, "-3", "seeVideoWarn = -3"},
                        {1, "网络错误", "seeVideoWarn = (not a number: \"网络错误\")"}};
  for (const Case& c : cases) {
    Playthrough& game = boot();
    game.app().state.is_music = c.music;
    // The music is silenced by hand first, so finding it playing afterwards can only be the work
    // of seeVideoWarn.
    game.sound.stop("as_game");
    game.app().seeVideoWarn(c.code);
    EXPECT_EQ(game.text("ui_ts_info/txt_info"), "观看视频失败！请检查网络！") << c.code;
    EXPECT_EQ(game.sound.isPlaying("as_game"), c.music == 1) << c.code;
    // The three expected lines all differ, so a match cannot stem from an earlier case.
    EXPECT_NE(std::find(game.log.lines.begin(), game.log.lines.end(), c.logged), game.log.lines.end()) << c.code;
  }
}

}  // namespace
}  // namespace dl
