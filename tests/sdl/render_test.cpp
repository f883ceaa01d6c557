// The renderer: the main screen against a reviewed picture, and the drawing rules one by one.
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/Playthrough.hpp"
#include "platform/headless/headless.hpp"
#include "scenario/script.hpp"
#include "sdl_fixture.hpp"

namespace dl::sdl {
namespace {

std::unique_ptr<Node> box(const std::string& name, Vec2 pos, Vec2 size, Color c) {
  auto n = std::make_unique<Node>(name);
  n->setPosition(pos);
  n->setSize(size.x, size.y);
  n->setFillColor(c);
  return n;
}

std::unique_ptr<Node> canvasRoot() {
  auto root = box("root", {0, 0}, {kCanvasW, kCanvasH}, {255, 255, 255, 255});
  root->setPivot({0, 0});
  return root;
}

TEST_F(SdlTest, DrawsFillsBarsClipsAndFeedbackWhereTheTreeSays) {
  auto root = canvasRoot();
  // A bar half full: its left half is drawn, its right half shows the white behind it.
  Node* bar = root->addChild(box("bar", {0, 400}, {400, 40}, {255, 0, 0, 255}));
  bar->setFilled(true);
  bar->setFillAmount(0.5f);
  // A clipping viewport hides the part of its child that lies outside it.
  Node* view = root->addChild(box("view", {0, -300}, {200, 100}, {0, 0, 255, 255}));
  view->setClip(true);
  view->addChild(box("wide", {0, 0}, {600, 50}, {0, 255, 0, 255}));
  // Later siblings lie on top; a hidden node is not drawn at all.
  root->addChild(box("under", {0, 0}, {100, 100}, {0, 0, 0, 255}));
  root->addChild(box("over", {0, 0}, {100, 100}, {255, 255, 0, 255}));
  root->addChild(box("hidden", {0, 0}, {100, 100}, {255, 0, 255, 255}))->setActive(false);
  Node* button = root->addChild(box("button", {200, 0}, {100, 100}, {200, 200, 200, 255}));
  button->setBinding("x(0)");
  Node* dead = root->addChild(box("dead", {-200, 0}, {100, 100}, {0, 120, 255, 255}));
  dead->setBinding("x(0)");
  dead->setInteractable(false);

  SceneRenderer r(renderer, std::string(DALANG_TEST_DATA) + "/sprites", *fonts, nullptr);
  r.draw(*root, 1.0f, button);
  // Canvas y 640 + 400 is pixel row 1280 - 1040 = 240.
  EXPECT_EQ(pixel(270, 240), 0xFF0000u);
  EXPECT_EQ(pixel(450, 240), 0xFFFFFFu);
  // The viewport spans x 260..460 and rows 890..990; the green child is clipped at 460.
  EXPECT_EQ(pixel(450, 940), 0x00FF00u);
  EXPECT_EQ(pixel(470, 940), 0xFFFFFFu);
  EXPECT_EQ(pixel(360, 640), 0xFFFF00u);
  // The pressed button is darker than its colour, the greyed one has lost its blue.
  Uint32 held = pixel(560, 640), greyed = pixel(160, 640);
  EXPECT_LT(held & 0xFF, 200u);
  EXPECT_EQ(held >> 16, held & 0xFF);
  EXPECT_EQ(greyed >> 16, greyed & 0xFF) << std::hex << greyed;
}

// A line runs through its points from the node's bottom-left corner at its width, scaled with
// the canvas, and a hidden one or one of a single point draws nothing.
TEST_F(SdlTest, ALineIsDrawnThroughItsPointsAtItsWidth) {
  for (float scale : {1.0f, 0.625f}) {
    SCOPED_TRACE(scale);
    auto root = canvasRoot();
    Node* chart = root->addChild(box("chart", {0, 0}, {400, 400}, {255, 255, 255, 0}));
    chart->setLineWidth(10);
    chart->setLineColor({255, 0, 0, 255});
    chart->setPoints({{0, 0}, {400, 0}, {400, 400}});  // along the bottom, then up the right side
    Node* lone = root->addChild(box("lone", {0, 300}, {100, 100}, {255, 255, 255, 0}));
    lone->setLineWidth(10);
    lone->setPoints({{50, 50}});
    SceneRenderer r(renderer, std::string(DALANG_TEST_DATA) + "/sprites", *fonts, nullptr);
    r.draw(*root, scale);
    auto at = [&](float x, float y) { return pixel(int(x * scale), int((kCanvasH - y) * scale)); };
    // The chart's bottom-left corner is at canvas (160, 440).
    EXPECT_EQ(at(360, 440), 0xFF0000u);        // on the bottom stroke
    EXPECT_EQ(at(360, 443), 0xFF0000u);        // within half its width
    EXPECT_EQ(at(360, 452), 0xFFFFFFu);        // past it
    EXPECT_EQ(at(560, 640), 0xFF0000u);        // on the right side
    EXPECT_EQ(at(560, 440), 0xFF0000u);        // the corner is closed
    EXPECT_EQ(at(400, 640), 0xFFFFFFu);        // inside the chart, off the line
    EXPECT_EQ(at(360 - 200, 890), 0xFFFFFFu);  // the single point: nothing
    chart->setActive(false);
    r.draw(*root, scale);
    EXPECT_EQ(at(360, 440), 0xFFFFFFu);
  }
}

TEST_F(SdlTest, OnlyAnOpaqueNodeOverTheWholeCanvasHidesWhatLiesBelow) {
  auto root = canvasRoot();
  root->addChild(box("red", {0, 0}, {kCanvasW, kCanvasH}, {255, 0, 0, 255}));
  root->addChild(box("veil", {0, 0}, {kCanvasW, kCanvasH}, {0, 0, 0, 128}));
  SceneRenderer r(renderer, std::string(DALANG_TEST_DATA) + "/sprites", *fonts, nullptr);
  r.draw(*root, 1.0f);
  EXPECT_NEAR(static_cast<int>(pixel(10, 10) >> 16), 127, 2);  // red under the veil, white hidden
  EXPECT_EQ(pixel(10, 10) & 0xFFFF, 0u);
  root->addChild(box("wall", {0, 0}, {kCanvasW, kCanvasH}, {0, 0, 255, 255}));
  r.draw(*root, 1.0f);
  EXPECT_EQ(pixel(10, 10), 0x0000FFu);
}

// The picture over the whole screen is read in one go with the pictures drawn over it, several at
// once, not alone before them; what lies beneath it is not read at all.
TEST_F(SdlTest, ThePictureCoveringTheScreenIsReadWithThoseOverIt) {
  auto root = canvasRoot();
  root->addChild(box("under", {0, 0}, {200, 200}, {0, 0, 0, 0}))->setSprite("btn_close");
  root->addChild(box("cover", {0, 0}, {kCanvasW, kCanvasH}, {0, 0, 0, 0}))->setSprite("bg_main");
  root->addChild(box("a", {0, 200}, {200, 100}, {0, 0, 0, 0}))->setSprite("btn_set");
  root->addChild(box("b", {0, -200}, {300, 120}, {0, 0, 0, 0}))->setSprite("btn_small");
  SceneRenderer r(renderer, std::string(DALANG_TEST_DATA) + "/sprites", *fonts, nullptr);
  r.draw(*root, 1.0f);
  ASSERT_TRUE(r.sprites().opaque("bg_main", kCanvasW, kCanvasH, false)) << "the test wants an opaque picture";
  EXPECT_EQ(r.sprites().batches(), 1u);
  EXPECT_EQ(r.sprites().rasterised(), 3u);
  EXPECT_FALSE(r.sprites().has("btn_close", 200, 200, false));
}

// A copy of the canvas, to compare two drawings pixel by pixel.
std::vector<Uint32> pixels(SDL_Surface* s) {
  std::vector<Uint32> out;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) out.push_back(row[x] & 0x00FFFFFFu);
  }
  return out;
}

// The same tree drawn onto the same canvas by a renderer that keeps nothing from an earlier
// frame: what a kept renderer's frames are compared with.
struct FreshFrame {
  SDL_Renderer* renderer;
  SDL_Surface* surface;
  FontSet& fonts;
  Node& root;
  std::vector<Uint32> operator()() const {
    SceneRenderer r(renderer, std::string(DALANG_TEST_DATA) + "/sprites", fonts, nullptr);
    r.draw(root, 1.0f);
    return pixels(surface);
  }
  // Whether the canvas holds the fresh frame; it is read before the fresh drawing covers it.
  bool same() const {
    const std::vector<Uint32> seen = pixels(surface);
    return seen == (*this)();
  }
};

// The dim a popup lays over a kept frame is SDL's own blended fill, bit for bit: every value of
// every channel under the colours and strengths the layouts use and the edges of the range, into
// a picture with alpha (a canvas, the backdrop) and into one without (the window).
TEST_F(SdlTest, TheDimLaidOverAKeptFrameIsTheBlendedFillBitForBit) {
  std::vector<Uint32> start;
  for (Uint32 v = 0; v < 256; ++v) {
    for (Uint32 alpha : {255u, 128u, 0u}) start.push_back((alpha << 24) | (v << 16) | ((255 - v) << 8) | (v * 7 % 256));
  }
  std::vector<Color> colours{{20, 12, 8, 170}, {255, 255, 255, 100}, {43, 33, 26, 200}, {255, 0, 128, 3}};
  for (int a = 1; a < 255; ++a) colours.push_back({0, 0, 0, static_cast<std::uint8_t>(a)});
  for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
    for (const Color& c : colours) {
      const int n = static_cast<int>(start.size()) - 1;  // also a last pixel that is not one of four
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, 1, 32, format);
      ASSERT_NE(s, nullptr);
      std::memcpy(s->pixels, start.data(), static_cast<std::size_t>(n) * 4);
      SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
      ASSERT_NE(r, nullptr);
      SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
      SDL_RenderFillRect(r, nullptr);
      SDL_RenderPresent(r);
      std::vector<Uint32> ours(start.begin(), start.begin() + n);
      dimPixels(ours.data(), ours.size(), c);
      const Uint32 mask = format == SDL_PIXELFORMAT_ARGB8888 ? 0xFFFFFFFFu : 0x00FFFFFFu;
      int wrong = 0;
      for (int i = 0; i < n && wrong < 3; ++i) {
        const Uint32 sdl = static_cast<const Uint32*>(s->pixels)[i] & mask;
        if (sdl != (ours[static_cast<std::size_t>(i)] & mask)) {
          ++wrong;
          ADD_FAILURE() << std::hex << "pixel " << start[static_cast<std::size_t>(i)] << " under " << int(c.r) << ","
                        << int(c.g) << "," << int(c.b) << "," << int(c.a) << ": SDL " << sdl << ", ours "
                        << ours[static_cast<std::size_t>(i)];
        }
      }
      SDL_DestroyRenderer(r);
      SDL_FreeSurface(s);
    }
  }
}

TEST_F(SdlTest, WhatAPopupDimsIsKeptWhileUnchangedAndRedrawnWhenItChanges) {
  auto root = canvasRoot();
  Node* under = root->addChild(box("under", {0, 0}, {200, 200}, {255, 0, 0, 255}));
  Node* dim = root->addChild(box("ui_dim", {0, 0}, {kCanvasW, kCanvasH}, {0, 0, 0, 128}));
  Node* inside = dim->addChild(box("inside", {0, 300}, {100, 100}, {0, 255, 0, 255}));
  SceneRenderer kept(renderer, std::string(DALANG_TEST_DATA) + "/sprites", *fonts, nullptr);
  const FreshFrame fresh{renderer, surface, *fonts, *root};
  kept.draw(*root, 1.0f);
  const std::vector<Uint32> first = pixels(surface);
  EXPECT_EQ(first, fresh());
  EXPECT_NEAR(static_cast<int>(pixel(360, 640) >> 16), 127, 2);  // red under the dim
  EXPECT_EQ(pixel(360, 340), 0x00FF00u);                         // the popup's own, undimmed

  // A change in the popup alone: what is under it stays as it was.
  inside->setFillColor({0, 0, 255, 255});
  kept.draw(*root, 1.0f);
  EXPECT_EQ(pixel(360, 340), 0x0000FFu);
  EXPECT_NEAR(static_cast<int>(pixel(360, 640) >> 16), 127, 2);
  EXPECT_TRUE(fresh.same());

  // A change under it is drawn, dimmed.
  under->setFillColor({0, 0, 255, 255});
  kept.draw(*root, 1.0f);
  EXPECT_EQ(pixel(360, 640) >> 8, 0u);
  EXPECT_NEAR(static_cast<int>(pixel(360, 640) & 0xFF), 127, 2);
  EXPECT_TRUE(fresh.same());

  // The popup closed: everything drawn directly again.
  dim->setActive(false);
  kept.draw(*root, 1.0f);
  EXPECT_EQ(pixel(360, 640), 0x0000FFu);
  EXPECT_TRUE(fresh.same());
}

// A popup dimming the screen over a panel that dims it too: the panel's backdrop is found again
// when the popup closes, brought up to date with what changed under both meanwhile, and every
// frame is the one a renderer that keeps nothing draws.
TEST_F(SdlTest, ClosingAPopupOverADimmingPanelFindsThePanelsBackdropAgain) {
  auto root = canvasRoot();
  Node* under = root->addChild(box("under", {0, 0}, {200, 200}, {255, 0, 0, 255}));
  Node* panel = root->addChild(box("ui_panel", {0, 0}, {kCanvasW, kCanvasH}, {0, 0, 0, 100}));
  Node* inPanel = panel->addChild(box("in_panel", {0, 300}, {300, 300}, {0, 255, 0, 255}));
  Node* popup = root->addChild(box("ui_popup", {0, 0}, {kCanvasW, kCanvasH}, {20, 10, 0, 150}));
  popup->addChild(box("in_popup", {0, -300}, {200, 100}, {0, 0, 255, 255}));
  popup->setActive(false);
  SceneRenderer kept(renderer, std::string(DALANG_TEST_DATA) + "/sprites", *fonts, nullptr);
  const FreshFrame fresh{renderer, surface, *fonts, *root};
  struct Step {
    const char* what;
    std::function<void()> change;
    bool backdropReused;  // the closing frame copies the kept backdrop, drawing none of it
  } steps[] = {
      {"the popup opens", [&] { popup->setActive(true); }, false},
      {"it closes with nothing changed", [&] { popup->setActive(false); }, true},
      {"it opens again", [&] { popup->setActive(true); }, false},
      {"under both changes",
       [&] {
         under->setFillColor({0, 0, 255, 255});
       },
       false},
      {"in the panel changes",
       [&] {
         inPanel->setFillColor({255, 255, 0, 255});
       },
       false},
      {"the popup closes over the changes", [&] { popup->setActive(false); }, false},
      {"it opens and closes at once", [&] {}, true},
      {"the panel closes", [&] { panel->setActive(false); }, false},
  };
  kept.draw(*root, 1.0f);
  ASSERT_TRUE(fresh.same());
  for (const Step& step : steps) {
    if (std::string(step.what) == "it opens and closes at once") {
      popup->setActive(true);
      kept.draw(*root, 1.0f);
      popup->setActive(false);
    }
    step.change();
    kept.draw(*root, 1.0f);
    EXPECT_TRUE(fresh.same()) << step.what;
    if (step.backdropReused) {
      EXPECT_EQ(kept.backdropDrawn(), 0u) << step.what;
    }
  }
}

// Under a popup, a change of a few nodes (a counting number, a moved or hidden picture, a line)
// redraws only their pixels of the kept backdrop, and the frame is the one a renderer that keeps
// nothing draws; a change of the tree's shape or of most of the screen redraws it whole.
TEST_F(SdlTest, UnderAPopupOnlyWhatChangedIsDrawnAgainAndTheFrameIsTheSame) {
  auto root = canvasRoot();
  Node* bar = root->addChild(box("bar", {0, 590}, {kCanvasW, 100}, {250, 220, 160, 255}));
  Node* money = bar->addChild(box("money", {-180, 0}, {300, 80}, {0, 0, 0, 0}));
  money->setText("存款: 1万元");
  money->setTextColor({60, 30, 10, 255});
  money->setFontSize(40);
  Node* wide = bar->addChild(box("wide", {150, 0}, {0, 0}, {0, 0, 0, 0}));  // a text without a box
  wide->setText("体力 100");
  wide->setFontSize(36);
  Node* icon = root->addChild(box("icon", {-200, 0}, {120, 120}, {0, 0, 0, 0}));
  icon->setSprite("btn_set");
  Node* chart = root->addChild(box("chart", {0, -350}, {600, 300}, {0, 0, 0, 0}));
  chart->setPoints({{0, 0}, {200, 250}, {400, 50}, {600, 300}});
  chart->setLineWidth(6);
  chart->setLineColor({0, 120, 200, 255});
  Node* dim = root->addChild(box("ui_dim", {0, 0}, {kCanvasW, kCanvasH}, {0, 0, 0, 128}));
  Node* inside = dim->addChild(box("inside", {0, 150}, {200, 150}, {255, 255, 255, 255}));
  SceneRenderer kept(renderer, std::string(DALANG_TEST_DATA) + "/sprites", *fonts, nullptr);
  const FreshFrame fresh{renderer, surface, *fonts, *root};
  kept.draw(*root, 1.0f);
  const std::size_t screen = std::size_t(kCanvasW) * kCanvasH;
  EXPECT_EQ(kept.backdropDrawn(), screen);
  kept.draw(*root, 1.0f);
  EXPECT_EQ(kept.backdropDrawn(), 0u) << "nothing changed: the backdrop is reused";
  EXPECT_EQ(kept.frameDrawn(), 0u) << "nothing changed: nothing is drawn";

  struct Change {
    const char* what;
    std::function<void()> make;
    bool small;  // drawn again in part
  };
  const std::vector<Change> changes = {
      {"the number counts", [&] { money->setText("存款: 1.2万元"); }, true},
      {"it counts again, shorter", [&] { money->setText("存款: 9元"); }, true},
      {"a text without a box grows", [&] { wide->setText("体力 100 / 100 / 100"); }, true},
      {"and shrinks", [&] { wide->setText("体力 9"); }, true},
      {"a picture moves",
       [&] {
         icon->setPosition({200, -60});
       },
       true},
      {"a picture is hidden", [&] { icon->setActive(false); }, true},
      {"a line bends",
       [&] {
         chart->setPoints({{0, 300}, {300, 0}, {600, 150}});
       },
       true},
      {"the bar's colour",
       [&] {
         bar->setFillColor({200, 240, 200, 255});
       },
       true},
      {"the popup's own colour",
       [&] {
         inside->setFillColor({255, 250, 200, 255});
       },
       true},
      {"a node added in the popup",
       [&] {
         inside->addChild(box("new", {0, 0}, {50, 50}, {0, 90, 0, 255}));
       },
       true},
      {"a picture drawn over the popup",
       [&] {
         icon->setActive(true);
         icon->setPosition({0, 150});
       },
       true},
      {"a text's size", [&] { root->setTextScale(1.3f); }, false},
  };
  // Something drawn over the frame by another hand (the keyboard's focus ring) is drawn over again.
  kept.draw(*root, 1.0f);
  const SDL_Rect ring{300, 900, 200, 120};
  SDL_FillRect(surface, &ring, SDL_MapRGB(surface->format, 255, 0, 255));
  kept.drawnOver(ring);
  kept.draw(*root, 1.0f);
  EXPECT_EQ(kept.frameDrawn(), std::size_t(ring.w) * ring.h);
  const std::vector<Uint32> restored = pixels(surface);
  EXPECT_EQ(restored, fresh()) << "the pixels drawn over are the frame's again";
  for (const Change& c : changes) {
    c.make();
    kept.draw(*root, 1.0f);
    const std::size_t drawn = std::max(kept.backdropDrawn(), kept.frameDrawn());
    const std::vector<Uint32> seen = pixels(surface);
    EXPECT_EQ(seen, fresh()) << c.what;
    if (c.small) {
      EXPECT_GT(drawn, 0u) << c.what;
      EXPECT_LT(drawn, screen / 4) << c.what;
    } else {
      EXPECT_GT(drawn, 0u) << c.what;
    }
  }
}

// A played game frame by frame, as the window shows it: every clip, count, popup, panel and the
// first night's sleep scene. Each frame drawn from what changed is the frame drawn whole.
TEST_F(SdlTest, EveryFrameOfAPlayedDayIsTheFrameDrawnWhole) {
  std::ifstream in(std::string(DALANG_SCENARIOS) + "/every_activity.txt");
  PlaythroughOptions o;
  o.dataDir = DALANG_TEST_DATA;
  Playthrough g(o);
  SceneRenderer kept(renderer, std::string(DALANG_TEST_DATA) + "/sprites", *fonts, nullptr);
  SceneRenderer whole(renderer, std::string(DALANG_TEST_DATA) + "/sprites", *fonts, nullptr);
  int frames = 0, partial = 0, differing = 0;
  auto frame = [&](bool step) {
    if (step) g.fixedSteps(1);
    g.frames(1);
    kept.draw(g.root(), 1.0f);
    const bool drewPart = kept.frameDrawn() < std::size_t(kCanvasW) * kCanvasH;
    const std::vector<Uint32> seen = pixels(surface);
    whole.forget();
    whole.draw(g.root(), 1.0f);
    ++frames;
    if (drewPart) ++partial;
    if (seen != pixels(surface) && differing++ < 5) ADD_FAILURE() << "frame " << frames << " differs";
  };
  frame(false);
  int nights = 0;
  for (std::string line; std::getline(in, line) && nights < 1;) {
    std::vector<std::string> words = tokenize(line);
    if (words.empty()) continue;
    if (words[0] == "press") {
      if (words[1] == "ui_sleep/btn_sleep1") ++nights;
      g.press(words[1], true);
      for (int i = 0; i < 3000 && g.animating(); ++i) frame(true);
      frame(false);
    } else if (words[0] == "steps") {
      for (int i = 0, n = std::stoi(words[1]); i < n; ++i) frame(true);
    } else {
      std::ostringstream out;
      runCommand(g, words, out);
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(frames, 300);
  EXPECT_GT(partial, frames / 2) << "most frames change only a part of the screen";
}

TEST_F(SdlTest, TheHiddenPanelsPicturesAreListedAtTheirDrawnSize) {
  auto root = canvasRoot();
  Node* shown = root->addChild(box("ui_shown", {0, 0}, {kCanvasW, kCanvasH}, {0, 0, 0, 0}));
  shown->addChild(box("a", {0, 0}, {100, 100}, {0, 0, 0, 0}))->setSprite("btn_set");
  Node* hidden = root->addChild(box("ui_hidden", {0, 0}, {kCanvasW, kCanvasH}, {0, 0, 0, 0}));
  hidden->addChild(box("b", {10, 10}, {200, 80}, {0, 0, 0, 0}))->setSprite("btn_small");
  Node* inner = hidden->addChild(box("c", {0, 0}, {50, 50}, {0, 0, 0, 0}));
  inner->setSprite("btn_close");
  inner->setActive(false);  // hidden inside the panel too: not opened with it
  hidden->setActive(false);
  SceneRenderer r(renderer, std::string(DALANG_TEST_DATA) + "/sprites", *fonts, nullptr);
  std::vector<SpriteCache::Request> want = r.hiddenPanelPictures(*root, 0.5f);
  ASSERT_EQ(want.size(), 1u);
  EXPECT_EQ(want[0].name, "btn_small");
  EXPECT_EQ(want[0].w, 100);
  EXPECT_EQ(want[0].h, 40);
}

// Compares the canvas with a reviewed picture; on a mismatch the new picture is written beside
// the build for a person to look at.
void expectLooksLike(SDL_Surface* actual, const std::string& name) {
  const std::string ref = std::string(DALANG_SDL_REFERENCE) + "/" + name;
  const std::string out = std::string(DALANG_SDL_OUT) + "/" + name;
  SDL_Surface* loaded = IMG_Load(ref.c_str());
  if (!loaded) {
    IMG_SavePNG(actual, out.c_str());
    FAIL() << "no reference picture " << ref << "; look at " << out << " and copy it there if it is right";
  }
  SDL_Surface* expected = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  ASSERT_EQ(expected->w, actual->w);
  ASSERT_EQ(expected->h, actual->h);
  double sum = 0;
  long differing = 0;
  for (int y = 0; y < actual->h; ++y) {
    auto* a = reinterpret_cast<const Uint8*>(static_cast<const Uint8*>(actual->pixels) + y * actual->pitch);
    auto* e = reinterpret_cast<const Uint8*>(static_cast<const Uint8*>(expected->pixels) + y * expected->pitch);
    for (int x = 0; x < actual->w; ++x) {
      int worst = 0;
      for (int c = 0; c < 3; ++c) {
        int d = std::abs(a[x * 4 + c] - e[x * 4 + c]);
        sum += d;
        worst = std::max(worst, d);
      }
      if (worst > 48) ++differing;
    }
  }
  SDL_FreeSurface(expected);
  const double pixels = double(actual->w) * actual->h;
  const double mean = sum / (pixels * 3), share = differing / pixels;
  if (mean > 2.0 || share > 0.005) IMG_SavePNG(actual, out.c_str());
  EXPECT_LE(mean, 2.0) << "mean difference per channel; the new picture is " << out;
  EXPECT_LE(share, 0.005) << "share of clearly different pixels; the new picture is " << out;
}

TEST_F(SdlTest, MainScreenLooksAsReviewed) {
  PlaythroughOptions o;
  o.dataDir = DALANG_TEST_DATA;
  Playthrough g(o);
  ASSERT_EQ(g.app().loadError(), "");
  g.setPref("first_game", 1);
  g.restart();
  ASSERT_FALSE(g.shown("ui_cg"));
  SceneRenderer r(renderer, std::string(DALANG_TEST_DATA) + "/sprites", *fonts, nullptr);
  r.draw(g.app().root(), 1.0f);
  expectLooksLike(surface, "main.png");
}

}  // namespace
}  // namespace dl::sdl
