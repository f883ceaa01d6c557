// The window: a 720 x 1280 canvas texture (or the window itself when it is the same size), letterboxed into a
// resizable, high-DPI aware window.
#include "platform/sdl/window.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/sdl/renderer.hpp"
#include "platform/sdl/svg_reader.hpp"

namespace dl::sdl {

bool parseWindowSize(const std::string& text, int& w, int& h) {
  std::size_t x = text.find_first_of("xX");
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  char* end = nullptr;
  long a = std::strtol(text.c_str(), &end, 10);
  if (end != text.c_str() + x) return false;
  long b = std::strtol(text.c_str() + x + 1, &end, 10);
  if (*end != '\0' || a <= 0 || b <= 0 || a > 16384 || b > 16384) return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}

NoComposeTable::NoComposeTable() {
  const char* was = std::getenv("XCOMPOSEFILE");
  had_ = was != nullptr;
  if (had_) was_ = was;
  active_ = ::setenv("XCOMPOSEFILE", "/dev/null", 1) == 0;
}

void NoComposeTable::restore() {
  if (!active_) return;
  active_ = false;
  if (had_) {
    ::setenv("XCOMPOSEFILE", was_.c_str(), 1);
  } else {
    ::unsetenv("XCOMPOSEFILE");
  }
}

Window::~Window() {
  if (canvas_) SDL_DestroyTexture(canvas_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

SDL_Point fitSize(int w, int h, int maxW, int maxH) {
  if (w <= maxW && h <= maxH) return {w, h};
  if (maxW <= 0 || maxH <= 0) return {w, h};
  // The same shape, as large as fits; the side that limits it is met exactly.
  const double f = std::min(maxW / double(w), maxH / double(h));
  const int fw = std::clamp(static_cast<int>(std::floor(w * f)), 1, maxW);
  const int fh = std::clamp(static_cast<int>(std::floor(h * f)), 1, maxH);
  return {fw, fh};
}

bool Window::open(int w, int h, bool fullscreen, std::string& why) {
  // The software path starts fast and small; the GL path under X costs far more memory.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_RENDER_VSYNC, "1", SDL_HINT_DEFAULT);
  SDL_Rect usable{0, 0, 0, 0}, screen{0, 0, 0, 0};
  const bool knowsScreen = SDL_GetDisplayUsableBounds(0, &usable) == 0 && SDL_GetDisplayBounds(0, &screen) == 0;
  if (knowsScreen) {
    const SDL_Point fit = fitSize(w, h, usable.w, usable.h);
    w = fit.x;
    h = fit.y;
  }
  windowed_ = {w, h};
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (fullscreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Made as large as the screen at its corner: without a window manager to obey the full-screen
    // request, the window still covers the screen.
    if (knowsScreen) {
      x = screen.x;
      y = screen.y;
      w = screen.w;
      h = screen.h;
    }
  }
  window_ = SDL_CreateWindow("大朗的日子", x, y, w, h, flags);
  if (!window_) {
    why = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 180, 320);
  if (!fullscreen && knowsScreen) keepOnScreen(usable);
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
  if (!renderer_) {
    why = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  resized();
  if (!direct_ && !canvas_ && !makeCanvas()) {
    why = std::string("cannot make the canvas: ") + SDL_GetError();
    return false;
  }
  return true;
}

bool Window::makeCanvas() {
  if (canvas_) SDL_DestroyTexture(canvas_);
  int w = static_cast<int>(std::lround(kCanvasW * scale_)), h = static_cast<int>(std::lround(kCanvasH * scale_));
  canvas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (canvas_) SDL_SetTextureScaleMode(canvas_, SDL_ScaleModeLinear);
  return canvas_ != nullptr;
}

bool Window::resized() {
  SDL_GetWindowSize(window_, &winW_, &winH_);
  SDL_GetRendererOutputSize(renderer_, &drawW_, &drawH_);
  float fit = std::min(drawW_ / float(kCanvasW), drawH_ / float(kCanvasH));
  int bw = std::max(1, static_cast<int>(std::lround(kCanvasW * fit)));
  int bh = std::max(1, static_cast<int>(std::lround(kCanvasH * fit)));
  box_ = {(drawW_ - bw) / 2, (drawH_ - bh) / 2, bw, bh};
  // The canvas has as many pixels as it covers on the screen (in steps of an eighth, so that
  // resizing does not rasterise everything anew at each pixel): sharp on a high-DPI screen,
  // cheap in a small window.
  float scale = std::clamp(std::ceil(fit * 8 - 0.01f) / 8, 0.25f, 2.0f);
  // A canvas exactly the size of the window is the window itself: drawn into directly, with
  // no second picture of the screen to keep and copy.
  const bool direct = box_.x == 0 && box_.y == 0 && box_.w == drawW_ && box_.h == drawH_ &&
                      std::lround(kCanvasW * scale) == drawW_ && std::lround(kCanvasH * scale) == drawH_;
  if (scale == scale_ && direct == direct_ && (direct_ || canvas_)) return false;
  scale_ = scale;
  direct_ = direct;
  if (direct_) {
    if (canvas_) SDL_DestroyTexture(canvas_);
    canvas_ = nullptr;
  } else {
    makeCanvas();
  }
  return true;
}

void Window::beginCanvas() {
  SDL_SetRenderTarget(renderer_, canvas_);
}

void Window::endCanvas() {
  SDL_SetRenderTarget(renderer_, nullptr);
}

// The window's picture in its own pixels: the canvas scaled into its box, the bars beside it in
// the frame's colour. A canvas that is the window is already there.
void Window::compose() {
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (direct_) return;
  SDL_SetRenderDrawColor(renderer_, 43, 33, 26, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, canvas_, nullptr, &box_);
}

void Window::present() {
  compose();
  SDL_RenderPresent(renderer_);
}

Vec2 Window::toCanvas(int x, int y) const {
  float px = winW_ > 0 ? x * float(drawW_) / float(winW_) : float(x);
  float py = winH_ > 0 ? y * float(drawH_) / float(winH_) : float(y);
  return {(px - box_.x) * kCanvasW / float(box_.w), kCanvasH - (py - box_.y) * kCanvasH / float(box_.h)};
}

// The picture as the player sees it: the window's drawable size, letterbox included.
bool Window::savePng(const std::string& file, std::string& why) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, drawW_, drawH_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    why = SDL_GetError();
    return false;
  }
  compose();
  bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
  if (ok) ok = SvgReader::get().savePng(s, file);
  if (!ok) why = SDL_GetError();
  SDL_FreeSurface(s);
  return ok;
}

// A window manager's frame counts too: the window and its frame stay inside the usable area.
void Window::keepOnScreen(const SDL_Rect& usable) {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return;
  int w = 0, h = 0, x = 0, y = 0;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_GetWindowPosition(window_, &x, &y);
  const SDL_Point fit = fitSize(w, h, usable.w - left - right, usable.h - top - bottom);
  if (fit.x != w || fit.y != h) SDL_SetWindowSize(window_, fit.x, fit.y);
  const int nx = std::clamp(x, usable.x + left, std::max(usable.x + left, usable.x + usable.w - right - fit.x));
  const int ny = std::clamp(y, usable.y + top, std::max(usable.y + top, usable.y + usable.h - bottom - fit.y));
  if (nx != x || ny != y) SDL_SetWindowPosition(window_, nx, ny);
  windowed_ = fit;
}

void Window::toggleFullscreen() {
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // Back from a window opened full screen: the size asked for, not the screen's.
  if (full) SDL_SetWindowSize(window_, windowed_.x, windowed_.y);
}

}  // namespace dl::sdl
