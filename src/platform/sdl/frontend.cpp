// The desktop program's window: opens it, plays a script in it if asked, then hands it to the player.
#include "platform/sdl/frontend.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "platform/common_services.hpp"
#include "platform/prefs.hpp"
#include "platform/sdl/audio.hpp"
#include "platform/sdl/desktop_services.hpp"
#include "platform/sdl/loop.hpp"
#include "platform/sdl/renderer.hpp"
#include "platform/sdl/text.hpp"
#include "platform/sdl/window.hpp"
#include "platform/standin_ads.hpp"

namespace dl {

namespace {

// A start-up failure goes to stderr and, for a person at the screen, into a message box.
int fail(const std::string& message, bool box) {
  std::cerr << "dalang: " << message << "\n";
  if (box) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "大朗的日子", message.c_str(), nullptr);
  return 1;
}

// The scenario commands one by one, as the headless runner plays them, drawing as they go.
// Returns 1 when a line failed, 0 otherwise (also when the window was closed).
int playScript(sdl::Loop& loop, DrivenGame& game, const GameHooks& hooks, const std::string& text) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!loop.finishLoading()) return 0;
    try {
      hooks.runLine(game, line);
    } catch (const std::exception& e) {
      std::cerr << "line " << number << ": " << e.what() << "\n";
      return 1;
    }
    if (!loop.idleTick()) return 0;
  }
  loop.finishLoading();
  return 0;
}

// A damaged save is never played; the player may go on from the newest sound backup instead.
bool offerBackup(const PrefError& e, const std::string& save) {
  if (e.cause != PrefError::Cause::Damaged) return false;
  const std::string backup = latestGoodBackup(save);
  if (backup.empty()) return false;
  const std::string text = std::string("存档已损坏，无法继续。\n") + e.what() + "\n\n可以从最近的备份继续：\n" +
                           backup + "\n损坏的存档会保留为 " + save + ".damaged";
  const SDL_MessageBoxButtonData buttons[] = {{SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "退出"},
                                              {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "用备份继续"}};
  const SDL_MessageBoxData box{SDL_MESSAGEBOX_WARNING, nullptr, "大朗的日子", text.c_str(), 2, buttons, nullptr};
  int chosen = 0;
  if (SDL_ShowMessageBox(&box, &chosen) != 0 || chosen != 1) return false;
  restoreLatestBackup(save);
  return true;
}

int play(const WindowOptions& o, const GameHooks& hooks, int w, int h, const std::string& script, bool& soundLeft) {
  const bool shot = !o.screenshot.empty();
  sdl::StderrLog log;
  const std::string cache = sdl::userCacheFolder();
  sdl::FontSet fonts(o.font.empty() ? sdl::rememberedCjkFont(cache) : o.font);
  if (!fonts.ok()) {
    return fail(o.font.empty() ? "no font with Chinese characters was found; give one with --font FILE"
                               : "cannot open the font " + o.font + ": " + TTF_GetError(),
                !shot);
  }
  sdl::SystemBrowser browser(o.addresses, &log);
  sdl::LocalCalendar calendar;
  sdl::DesktopPlatform platform(o.dataDir);
  sdl::SynthSound sound(&log);

  sdl::Window window;
  std::string why;
  if (!window.open(w, h, o.fullscreen, shot, why)) return fail(why, false);
  sdl::SceneRenderer renderer(window.renderer(), o.dataDir + "/sprites", fonts, &log);
  if (!cache.empty()) renderer.sprites().setDiskCache(cache + "/sprites");

  std::unique_ptr<Layouts> adLayouts;
  std::unique_ptr<StandInAds> ads;
  std::unique_ptr<DrivenGame> game;
  try {
    adLayouts = std::make_unique<Layouts>(o.dataDir + "/scene");
    ads = std::make_unique<StandInAds>(*adLayouts, o.adsEnabled);
    const WindowServices services{&sound, &calendar, &browser, &log, &platform, ads.get()};
    try {
      game = hooks.make(services);
    } catch (const PrefError& e) {
      if (shot || !offerBackup(e, saveFileIn(o.saveDir))) throw;
      game = hooks.make(services);
    }
  } catch (const std::exception& e) {
    return fail(e.what(), !shot);
  }
  sdl::Loop loop(window, renderer, *game, platform, log);
  loop.setOverlay(&ads->overlay());
  loop.quitAfter(o.quitAfterMs);
  if (hooks.listener) loop.setInputListener(hooks.listener(*game));

  int status = 0;
  if (shot && o.script.empty()) {
    loop.draw();  // no script: the very first frame, the loading screen
  } else {
    if (!loop.finishLoading()) return 0;
    loop.draw();
    if (!shot) sound.start();  // after the first frame, so the window shows without waiting for it
    if (!o.script.empty()) status = playScript(loop, *game, hooks, script);
    if (shot) loop.draw();
  }
  if (shot) {
    if (!window.savePng(o.screenshot, why))
      return fail("cannot write the screenshot " + o.screenshot + ": " + why, false);
    return status;
  }
  loop.onTurn([&sound] { sound.poll(); });
  // While the screen is still, the pictures of the panels the player may open next go to the
  // disk cache one at a time, so that a first opening reads them instead of rasterising.
  std::vector<sdl::SpriteCache::Request> toPrepare;
  float preparedScale = 0;
  loop.onIdle([&] {
    if (cache.empty()) return false;
    if (window.canvasScale() != preparedScale) {
      preparedScale = window.canvasScale();
      toPrepare = renderer.hiddenPanelPictures(game->root(), preparedScale);
    }
    while (!toPrepare.empty()) {
      sdl::SpriteCache::Request r = toPrepare.back();
      toPrepare.pop_back();
      if (renderer.sprites().prepare(r)) break;  // one rasterised picture per turn
    }
    return !toPrepare.empty();
  });
  loop.run();
  soundLeft = sound.leaveForExit();  // the player hears it stop at once
  return status;
}

}  // namespace

int runWindow(const WindowOptions& o, const GameHooks& hooks) {
  int w = 0, h = 0;
  if (!sdl::parseWindowSize(o.window, w, h)) {
    std::cerr << "dalang: --window wants a size such as 450x800, not \"" << o.window << "\"\n";
    return 2;
  }
  std::string script;
  if (!o.script.empty() && !readWholeFile(o.script, script)) {
    std::cerr << "dalang: cannot read the script " << o.script << "\n";
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::cerr << "dalang: cannot start SDL: " << SDL_GetError() << "\n";
    return 1;
  }
  if (TTF_Init() != 0) {
    std::cerr << "dalang: cannot start SDL_ttf: " << TTF_GetError() << "\n";
    SDL_Quit();
    return 1;
  }
  bool soundLeft = false;
  int status = play(o, hooks, w, h, script, soundLeft);
  TTF_Quit();
  // A sound device left paused is closed by the process's end, without SDL's wait for it.
  if (soundLeft) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  } else {
    SDL_Quit();
  }
  return status;
}

}  // namespace dl
