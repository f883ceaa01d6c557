// A new game played in the window with the keyboard only, through SDL's own key events: the
// opening story, fishing, katydids for the first task and its conversation, the shop and two
// nights. The recording of it replays headless to the same save.
#include "platform/screen_reader.hpp"
#include "window_play.hpp"

namespace dl::sdl {
namespace {

class KeyboardPlay : public WindowPlay {
 protected:
  void key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.windowID = SDL_GetWindowID(window.window());
      e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.sym = sym;
      e.key.keysym.mod = mod;
      ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    ASSERT_TRUE(loop->playerTick());
    ++keys;
  }
  // A list item picked by its number; its clip plays out as the player watches it.
  void pick(SDL_Keycode digit) {
    key(digit);
    for (int i = 0; i < 500 && game->animating(); ++i) loop->playerSteps(1);
  }
  std::string ring() {
    const Node* f = loop->focusRing();
    return f ? buttonLabel(*f) : "";
  }
  // Tab round the screen until the ring is on the button that says this, as a player looks.
  void tabTo(const std::string& label) {
    for (int i = 0; i < 40; ++i) {
      key(SDLK_TAB);
      if (ring() == label) return;
    }
    FAIL() << "no button says " << label << " on this screen";
  }
  void enterOn(const std::string& label) {
    tabTo(label);
    key(SDLK_RETURN);
    loop->playerSteps(25);  // a panel's frame rises into place
  }
  // Space through a conversation or a night until the panel is gone, letting its scenes play.
  void spaceThrough(const std::string& panel) {
    for (int i = 0; i < 200 && game->shown(panel); ++i) {
      if (loop->focusRing() || Keyboard::reachable(game->root()).size() > 0) key(SDLK_SPACE);
      loop->playerSteps(10);
    }
    ASSERT_FALSE(game->shown(panel)) << panel << " is still open";
  }
  int keys = 0;
};

TEST_F(KeyboardPlay, ANewGameFromTheOpeningThroughTwoNightsWithKeysOnly) {
  open();
  ASSERT_TRUE(game->shown("ui_cg"));
  spaceThrough("ui_cg");
  EXPECT_EQ(game->pref("first_game"), 1);

  // Fishing: 1 picks the first place, the purchase opens on 购买, the result on its OK.
  enterOn("生活");
  enterOn("钓鱼");
  key(SDLK_1);
  EXPECT_EQ(ring(), "购买");
  key(SDLK_RETURN);
  key(SDLK_RETURN);  // 确定
  game->random.push({0, 4});
  pick(SDLK_1);
  ASSERT_NE(loop->focusRing(), nullptr);
  EXPECT_EQ(loop->focusRing()->name(), "btn_info0") << "a result opens on its OK, not the video: " << ring();
  key(SDLK_RETURN);
  EXPECT_EQ(game->pref("fish_num0"), 4);
  key(SDLK_ESCAPE);
  loop->playerSteps(25);
  EXPECT_FALSE(game->shown("ui_fish"));

  // Katydids, enough for the son's task; Esc twice back to the main screen.
  enterOn("捕虫");
  key(SDLK_1);
  key(SDLK_RETURN);
  key(SDLK_RETURN);
  game->random.push({70, 8});
  pick(SDLK_1);
  key(SDLK_RETURN);
  key(SDLK_ESCAPE);
  loop->playerSteps(25);
  key(SDLK_ESCAPE);
  loop->playerSteps(25);
  EXPECT_FALSE(game->shown("ui_live"));

  // The task: its 完成 is the likeliest button of the main screen now.
  ASSERT_TRUE(game->shown("img_task/btn_ok"));
  key(SDLK_TAB, KMOD_SHIFT);
  tabTo("完成");
  key(SDLK_SPACE);
  game->frames(1);
  spaceThrough("ui_talk");
  EXPECT_EQ(game->pref("task_index"), 1);

  // The shop: fried-rice packs for the next task, bought with the arrows and Enter.
  enterOn("电脑");
  enterOn("购物");
  const std::int32_t money = game->pref("total_money");
  key(SDLK_2);
  key(SDLK_RETURN);
  key(SDLK_RETURN);
  EXPECT_LT(game->pref("total_money"), money) << "nothing was bought";
  key(SDLK_ESCAPE);
  loop->playerSteps(25);
  key(SDLK_ESCAPE);
  loop->playerSteps(25);

  // Two nights: 睡觉, the question opens on 睡觉, Space through the night.
  for (int night = 0; night < 2; ++night) {
    const std::int32_t day = game->pref("game_day_num");
    enterOn("睡觉");
    EXPECT_EQ(ring(), "睡觉");
    key(SDLK_RETURN);
    spaceThrough("ui_result");
    EXPECT_EQ(game->pref("game_day_num"), day + 1);
  }
  EXPECT_GT(keys, 40);
  endAndReplay();
  EXPECT_NE(readAll(record).find("\npress img_task/btn_ok\n"), std::string::npos);
}

// The ring is drawn around the focused button in the window, and only once a key was used.
TEST_F(KeyboardPlay, TheRingShowsAfterAKeyAndHidesForThePointer) {
  open({{"first_game", 1}});
  loop->draw();
  EXPECT_EQ(loop->focusRing(), nullptr);
  key(SDLK_TAB);
  ASSERT_NE(loop->focusRing(), nullptr);
  EXPECT_NE(loop->title().find(ring()), std::string::npos) << loop->title();
  const SDL_Point p = windowPoint(pressPoint(game->node("btn_main3")));
  mouse(SDL_MOUSEBUTTONDOWN, p);
  mouse(SDL_MOUSEBUTTONUP, p);
  ASSERT_TRUE(loop->playerTick());
  EXPECT_EQ(loop->focusRing(), nullptr);
  EXPECT_TRUE(game->shown("ui_set"));
}

}  // namespace
}  // namespace dl::sdl
