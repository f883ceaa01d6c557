// The window on a real X server of 1280 x 1024 without a window manager: it fits the screen, and
// full screen covers it with the canvas letterboxed in the middle.
#include "platform/sdl/window.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/renderer.hpp"

// Last: the X headers it brings define words that other headers use as names.
#include <SDL_syswm.h>
#undef None
#undef Bool

namespace dl::sdl {
namespace {

// A program the game starts later (the browser) gets the player's compose file back, set or not.
TEST(NoComposeTable, HidesTheComposeFileWhileTheDisplayOpensAndGivesItBack) {
  const char* outer = std::getenv("XCOMPOSEFILE");
  const std::string kept = outer ? outer : "";
  for (const char* before : {static_cast<const char*>(nullptr), "/home/player/.XCompose"}) {
    if (before) {
      ::setenv("XCOMPOSEFILE", before, 1);
    } else {
      ::unsetenv("XCOMPOSEFILE");
    }
    {
      NoComposeTable skip;
      ASSERT_NE(std::getenv("XCOMPOSEFILE"), nullptr);
      EXPECT_STREQ(std::getenv("XCOMPOSEFILE"), "/dev/null");
      skip.restore();
      const char* after = std::getenv("XCOMPOSEFILE");
      if (before) {
        ASSERT_NE(after, nullptr);
        EXPECT_STREQ(after, before);
      } else {
        EXPECT_EQ(after, nullptr);
      }
      ::setenv("XCOMPOSEFILE", "/set/after/restore", 1);
    }
    // Restored once only: what was set after restore() stays.
    EXPECT_STREQ(std::getenv("XCOMPOSEFILE"), "/set/after/restore");
  }
  if (outer) {
    ::setenv("XCOMPOSEFILE", kept.c_str(), 1);
  } else {
    ::unsetenv("XCOMPOSEFILE");
  }
}

TEST(WindowFit, KeepsTheShapeAndMeetsTheLimitingSide) {
  struct Case {
    int w, h, maxW, maxH, wantW, wantH;
  } cases[] = {
      {720, 1280, 1280, 1024, 576, 1024},  // too tall: the height limits
      {720, 1280, 600, 2000, 600, 1066},   // too wide: the width limits
      {450, 800, 1280, 1024, 450, 800},    // fits: unchanged
      {720, 1280, 720, 1280, 720, 1280},   // exactly the area
      {720, 1280, 0, 0, 720, 1280},        // no area known: unchanged
  };
  for (const Case& c : cases) {
    SDL_Point got = fitSize(c.w, c.h, c.maxW, c.maxH);
    EXPECT_EQ(got.x, c.wantW) << c.w << "x" << c.h << " in " << c.maxW << "x" << c.maxH;
    EXPECT_EQ(got.y, c.wantH) << c.w << "x" << c.h << " in " << c.maxW << "x" << c.maxH;
  }
}

// The window as the X server has it (not as SDL believes it is), through the X library SDL loaded.
SDL_Rect serverGeometry(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {-1, -1, -1, -1};
  void* x11 = SDL_LoadObject("libX11.so.6");
  using GetGeometry = int (*)(Display*, ::Window, ::Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
  using Sync = int (*)(Display*, int);
  auto get = x11 ? reinterpret_cast<GetGeometry>(SDL_LoadFunction(x11, "XGetGeometry")) : nullptr;
  auto sync = x11 ? reinterpret_cast<Sync>(SDL_LoadFunction(x11, "XSync")) : nullptr;
  ::Window root = 0;
  int x = -1, y = -1;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  if (get && sync) {
    sync(info.info.x11.display, 0);
    get(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth);
  }
  if (x11) SDL_UnloadObject(x11);
  return {x, y, static_cast<int>(w), static_cast<int>(h)};
}

// An Xvfb server of its own, started for the suite and stopped after it.
class XWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    int fds[2];
    if (pipe(fds) != 0) return;
    server = fork();
    if (server == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // Xvfb writes its display number once it takes connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (server > 0 && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    display = ":" + number;
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) display.clear();
  }
  static void TearDownTestSuite() {
    if (!display.empty()) SDL_Quit();
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
  }
  void SetUp() override {
    if (display.empty()) GTEST_SKIP() << "no X server could be started (Xvfb is needed for the window tests)";
  }

  static inline pid_t server = -1;
  static inline std::string display;
};

TEST_F(XWindowTest, ATallRequestOpensFullyVisible) {
  Window window;
  std::string why;
  ASSERT_TRUE(window.open(720, 1280, false, why)) << why;
  SDL_PumpEvents();
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window.window(), &x, &y);
  SDL_GetWindowSize(window.window(), &w, &h);
  EXPECT_GE(x, 0);
  EXPECT_GE(y, 0);
  EXPECT_LE(x + w, 1280);
  EXPECT_LE(y + h, 1024);
  EXPECT_EQ(h, 1024);
  const SDL_Rect real = serverGeometry(window.window());
  EXPECT_TRUE(real.x == x && real.y == y && real.w == w && real.h == h)
      << "the X server has " << real.w << "x" << real.h << "+" << real.x << "+" << real.y;
  EXPECT_NEAR(w * 1280.0 / h, 720.0, 2.0) << w << "x" << h << " lost the canvas's shape";
  // The canvas keeps its logical size: the window's corners are the canvas's corners.
  Vec2 topLeft = window.toCanvas(0, 0), bottomRight = window.toCanvas(w, h);
  EXPECT_NEAR(topLeft.x, 0, 2);
  EXPECT_NEAR(topLeft.y, kCanvasH, 2);
  EXPECT_NEAR(bottomRight.x, kCanvasW, 2);
  EXPECT_NEAR(bottomRight.y, 0, 2);
}

TEST_F(XWindowTest, FullScreenWithoutAWindowManagerCoversTheScreen) {
  Window window;
  std::string why;
  ASSERT_TRUE(window.open(450, 800, true, why)) << why;
  SDL_PumpEvents();
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window.window(), &x, &y);
  SDL_GetWindowSize(window.window(), &w, &h);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 1024);
  const SDL_Rect real = serverGeometry(window.window());
  EXPECT_TRUE(real.x == 0 && real.y == 0 && real.w == 1280 && real.h == 1024)
      << "the X server has " << real.w << "x" << real.h << "+" << real.x << "+" << real.y;
  // The canvas is 576 x 1024 in the middle; the bars beside it are the frame's colour.
  window.resized();
  window.beginCanvas();
  SDL_SetRenderDrawColor(window.renderer(), 200, 40, 40, 255);
  SDL_RenderClear(window.renderer());
  window.present();
  struct Probe {
    int x, y;
    Uint32 rgb;
  } probes[] = {{100, 512, 0x2B211A},  {1180, 512, 0x2B211A}, {640, 512, 0xC82828}, {360, 5, 0xC82828},
                {920, 1018, 0xC82828}, {345, 512, 0x2B211A},  {935, 512, 0x2B211A}};
  for (const Probe& p : probes) {
    Uint32 px = 0;
    SDL_Rect r{p.x, p.y, 1, 1};
    ASSERT_EQ(SDL_RenderReadPixels(window.renderer(), &r, SDL_PIXELFORMAT_ARGB8888, &px, 4), 0) << SDL_GetError();
    EXPECT_EQ(px & 0xFFFFFFu, p.rgb) << "at " << p.x << "," << p.y;
  }
  Vec2 middle = window.toCanvas(640, 512), corner = window.toCanvas(352, 0);
  EXPECT_NEAR(middle.x, kCanvasW / 2, 2);
  EXPECT_NEAR(middle.y, kCanvasH / 2, 2);
  EXPECT_NEAR(corner.x, 0, 2);
  EXPECT_NEAR(corner.y, kCanvasH, 2);
}

std::unique_ptr<Node> colourBox(const std::string& name, Vec2 pos, Vec2 size, Color c) {
  auto n = std::make_unique<Node>(name);
  n->setPosition(pos);
  n->setSize(size.x, size.y);
  n->setFillColor(c);
  return n;
}

Uint32 rgbAt(const SDL_Surface* s, int x, int y) {
  return static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x] & 0xFFFFFFu;
}

bool near(Uint32 a, Uint32 b, int tolerance) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

// A screenshot is what the player sees: the window's size, the canvas scaled into it, and in a
// window wider than the canvas's shape the bars beside it in the frame's colour.
TEST_F(XWindowTest, AScreenshotIsTheWindowAsThePlayerSeesIt) {
  ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  auto fonts = std::make_unique<FontSet>(findCjkFont());
  ASSERT_TRUE(fonts->ok());
  // Four coloured quarters with a white bar across the middle, and a sprite.
  auto root = colourBox("root", {0, 0}, {kCanvasW, kCanvasH}, {255, 255, 255, 255});
  root->setPivot({0, 0});
  root->addChild(colourBox("nw", {-180, 320}, {360, 640}, {200, 40, 40, 255}));
  root->addChild(colourBox("ne", {180, 320}, {360, 640}, {40, 160, 60, 255}));
  root->addChild(colourBox("sw", {-180, -320}, {360, 640}, {40, 60, 200, 255}));
  root->addChild(colourBox("se", {180, -320}, {360, 640}, {230, 200, 40, 255}));
  root->addChild(colourBox("bar", {0, 0}, {500, 120}, {250, 250, 250, 255}));
  root->addChild(colourBox("icon", {-180, -320}, {200, 200}, {0, 0, 0, 0}))->setSprite("btn_set");
  const std::string sprites = std::string(DALANG_TEST_DATA) + "/sprites";
  // The canvas at its own size, as the reference to scale.
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, kCanvasW, kCanvasH, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(canvas, nullptr);
  SDL_Renderer* soft = SDL_CreateSoftwareRenderer(canvas);
  {
    SceneRenderer r(soft, sprites, *fonts, nullptr);
    r.draw(*root, 1.0f);
  }
  SDL_DestroyRenderer(soft);
  const std::string file =
      (std::filesystem::temp_directory_path() / ("dalang-shot-" + std::to_string(::getpid()) + ".png")).string();
  struct Case {
    int w, h, boxX, boxW;
  } cases[] = {{450, 800, 0, 450}, {500, 800, 25, 450}};
  // Inside each colour, away from its edges; and the sprite's middle.
  const SDL_Point samples[] = {{90, 160},  {630, 160}, {90, 1120}, {630, 1120}, {360, 640},
                               {200, 400}, {520, 900}, {360, 100}, {180, 960}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Window window;
    std::string why;
    ASSERT_TRUE(window.open(c.w, c.h, false, why)) << why;
    SDL_PumpEvents();
    window.resized();
    SceneRenderer r(window.renderer(), sprites, *fonts, nullptr);
    window.beginCanvas();
    r.draw(*root, window.canvasScale());
    window.present();
    ASSERT_TRUE(window.savePng(file, why)) << why;
    SDL_Surface* loaded = IMG_Load(file.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    EXPECT_EQ(shot->w, c.w);
    EXPECT_EQ(shot->h, c.h);
    if (shot->w == c.w && shot->h == c.h) {
      for (const SDL_Point& p : samples) {
        const int x = c.boxX + p.x * c.boxW / kCanvasW, y = p.y * c.h / kCanvasH;
        EXPECT_TRUE(near(rgbAt(shot, x, y), rgbAt(canvas, p.x, p.y), 24))
            << std::hex << "canvas " << std::dec << p.x << "," << p.y << " is " << std::hex << rgbAt(canvas, p.x, p.y)
            << ", the screenshot has " << rgbAt(shot, x, y);
      }
      for (int x : {0, c.boxX - 1, c.boxX + c.boxW, c.w - 1}) {
        if (c.boxX == 0) break;
        EXPECT_EQ(rgbAt(shot, x, c.h / 2), 0x2B211Au) << "the bar at x " << x;
      }
    }
    SDL_FreeSurface(shot);
  }
  std::filesystem::remove(file);
  SDL_FreeSurface(canvas);
  fonts.reset();
  TTF_Quit();
}

// The program on the display, with SDL left to find a sound device itself: whatever it finds or
// does not, every line on its output is the game's own (no sound library's reports).
TEST_F(XWindowTest, TheProgramPrintsOnlyItsOwnLinesWhileItLooksForSound) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("dalang-window-" + std::to_string(::getpid()));
  fs::create_directories(dir / "save");
  const std::string cmd = "env -u SDL_AUDIODRIVER SDL_VIDEODRIVER=x11 DISPLAY=" + display +
                          " XDG_CACHE_HOME=" + (dir / "cache").string() + " " + DALANG_BIN + " --data " +
                          DALANG_TEST_DATA + " --save " + (dir / "save").string() + " --quit-after 300 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> lines;
  char buf[1024];
  while (fgets(buf, sizeof buf, p)) lines.emplace_back(buf);
  const int status = pclose(p);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  bool shown = false;
  for (const std::string& line : lines) {
    EXPECT_EQ(line.rfind("dalang: ", 0), 0u) << "not the game's own line: " << line;
    shown = shown || line.find("first game frame shown") != std::string::npos;
  }
  EXPECT_TRUE(shown) << "the game never showed its first frame";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace dl::sdl
