// What the window's tests share: SDL started on the dummy video driver, the font, a software canvas.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/sdl/renderer.hpp"
#include "platform/sdl/text.hpp"

namespace dl::sdl {

// Each test draws into its own surface in memory and reads colours back with pixel(), while SDL,
// SDL_ttf and the fonts are started once and shared by the suite.
class SdlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The 0 keeps a driver already set in the environment.
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    fonts = new FontSet(findCjkFont());
    ASSERT_TRUE(fonts->ok()) << "no CJK font found by fontconfig (fonts-wqy-microhei)";
  }
  static void TearDownTestSuite() {
    // Fonts must be closed while SDL_ttf is still running, so this precedes TTF_Quit.
    delete fonts;
    fonts = nullptr;
    TTF_Quit();
    SDL_Quit();
  }
  void SetUp() override {
    surface = SDL_CreateRGBSurfaceWithFormat(0, kCanvasW, kCanvasH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    // The renderer draws into the surface, so it goes first.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  Uint32 pixel(int x, int y) const {
    // Pitch counts bytes, hence the division by 4 for 32-bit pixels; the mask drops alpha, so
    // opaque red reads 0xFF0000. x and y must lie inside the canvas.
    return static_cast<const Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x] & 0x00FFFFFFu;
  }

  static inline FontSet* fonts = nullptr;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
};

}  // namespace dl::sdl
