// The desktop program's window: opens it, plays a script in it if asked, then hands it to the player.
#include "platform/sdl/frontend.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <locale.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/common_services.hpp"
#include "platform/prefs.hpp"
#include "platform/save_lock.hpp"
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

// The game is made and loaded on a thread of its own while SDL connects to the display and
// opens the window, which is mostly waiting; the frame loop takes it over once both are done.
class GameStart {
 public:
  GameStart(const WindowOptions& o, const GameHooks& hooks, const WindowServices& services, bool runLoading)
      : thread_([this, &o, &hooks, services, runLoading] { make(o, hooks, services, runLoading); }) {}
  ~GameStart() { wait(); }
  GameStart(const GameStart&) = delete;
  GameStart& operator=(const GameStart&) = delete;

  // The game made, or null with the failure in error().
  std::unique_ptr<DrivenGame> take() {
    wait();
    return std::move(game_);
  }
  std::exception_ptr error() const { return error_; }
  std::unique_ptr<StandInAds>& ads() { return ads_; }

 private:
  void wait() {
    if (thread_.joinable()) thread_.join();
  }
  void make(const WindowOptions& o, const GameHooks& hooks, WindowServices services, bool runLoading) {
    // Numbers in the data are read in the C locale, whatever the display's start does to the
    // program's locale meanwhile.
    locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (c) uselocale(c);
    try {
      adLayouts_ = std::make_unique<Layouts>(o.dataDir + "/scene");
      ads_ = std::make_unique<StandInAds>(*adLayouts_, o.adsEnabled);
      services.ads = ads_.get();
      game_ = hooks.make(services);
      for (int i = 0; runLoading && game_->booted() && !game_->loaded() && game_->loadError().empty() && i < 100000;
           ++i)
        game_->frames(1);
    } catch (...) {
      game_.reset();
      error_ = std::current_exception();
    }
    if (c) {
      uselocale(LC_GLOBAL_LOCALE);
      freelocale(c);
    }
  }

  std::unique_ptr<Layouts> adLayouts_;
  std::unique_ptr<StandInAds> ads_;
  std::unique_ptr<DrivenGame> game_;
  std::exception_ptr error_;
  std::thread thread_;  // last: it starts once everything it fills exists
};

// The game from its start; a damaged save may be replaced by its newest sound backup and the
// game made again. Null when it could not start (the player was told).
std::unique_ptr<DrivenGame> takeGame(GameStart& start, const WindowOptions& o, const GameHooks& hooks,
                                     const WindowServices& services, bool shot) {
  std::unique_ptr<DrivenGame> game = start.take();
  try {
    if (start.error()) std::rethrow_exception(start.error());
  } catch (const PrefError& e) {
    if (shot || !offerBackup(e, saveFileIn(o.saveDir))) {
      fail(e.what(), !shot);
      return nullptr;
    }
    try {
      WindowServices again = services;
      again.ads = start.ads().get();
      game = hooks.make(again);
    } catch (const std::exception& e2) {
      fail(e2.what(), !shot);
      return nullptr;
    }
  } catch (const std::exception& e) {
    fail(e.what(), !shot);
    return nullptr;
  }
  return game;
}

bool startSdl() {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::cerr << "dalang: cannot start SDL: " << SDL_GetError() << "\n";
    return false;
  }
  if (TTF_Init() != 0) {
    std::cerr << "dalang: cannot start SDL_ttf: " << TTF_GetError() << "\n";
    return false;
  }
  return true;
}

int play(const WindowOptions& o, const GameHooks& hooks, int w, int h, const std::string& script, bool& soundLeft) {
  const bool shot = !o.screenshot.empty();
  sdl::StderrLog log;
  const std::string cache = sdl::userCacheFolder();
  sdl::SystemBrowser browser(o.addresses, &log);
  sdl::LocalCalendar calendar;
  sdl::DesktopPlatform platform(o.dataDir);
  sdl::SynthSound sound(&log);
  const WindowServices services{&sound, &calendar, &browser, &log, &platform, nullptr};
  sdl::NoComposeTable noCompose;  // before the loader thread: the environment is changed while alone
#if defined(__GLIBC__)
  // One heap for every thread: what the loader and the picture workers free is used again by the
  // next pictures instead of staying in a heap of their own (MiBs of a cold start's peak).
  mallopt(M_ARENA_MAX, 1);
#endif
  // A screenshot without a script is of the very first frame: the loading screen.
  GameStart start(o, hooks, services, !(shot && o.script.empty()));
  if (!startSdl()) return 1;

  sdl::FontSet fonts(o.font.empty() ? sdl::rememberedCjkFont(cache) : o.font);
  if (!fonts.ok()) {
    return fail(o.font.empty() ? "no font with Chinese characters was found; give one with --font FILE"
                               : "cannot open the font " + o.font + ": " + TTF_GetError(),
                !shot);
  }
  sdl::Window window;
  std::string why;
  if (!window.open(w, h, o.fullscreen, why)) return fail(why, false);
  sdl::SceneRenderer renderer(window.renderer(), o.dataDir + "/sprites", fonts, &log);
  if (!cache.empty()) renderer.sprites().setDiskCache(cache + "/sprites");

  std::unique_ptr<DrivenGame> game = takeGame(start, o, hooks, services, shot);
  noCompose.restore();  // the loader thread has ended; the display is open
  if (!game) return 1;
  std::unique_ptr<StandInAds>& ads = start.ads();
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
  bool pruned = false;
  loop.onIdle([&] {
    if (cache.empty()) return false;
    if (!pruned) {
      // Pictures of other versions of the game are not kept: once a start, when the screen is still.
      pruned = true;
      renderer.sprites().pruneDisk();
      return true;
    }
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
  // One game per save folder: a second copy says so in the window and writes nothing.
  SaveFolderLock lock(o.saveDir);
  if (!lock.held()) return fail(lock.busy() ? alreadyOpenMessage(o.saveDir) : lock.why(), o.screenshot.empty());
  bool soundLeft = false;
  int status = play(o, hooks, w, h, script, soundLeft);
  if (TTF_WasInit()) TTF_Quit();
  // A sound device left paused is closed by the process's end, without SDL's wait for it.
  if (soundLeft) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  } else {
    SDL_Quit();
  }
  return status;
}

}  // namespace dl
