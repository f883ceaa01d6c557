// The window: a 720 x 1280 canvas texture (or the window itself when it is the same size), letterboxed into a
// resizable, high-DPI aware window.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/scene.hpp"

namespace dl::sdl {

// Reads "450x800"; false when it is not two positive sizes.
bool parseWindowSize(const std::string& text, int& w, int& h);

// While it lives, the X input method reads no compose table: the window takes no typed text, and
// reading the table is a good part of connecting to the display (more once a second thread runs).
// Made before any other thread starts; restore() puts the player's setting back once the display is
// open, so that a program the game starts (the browser) inherits it.
class NoComposeTable {
 public:
  NoComposeTable();
  ~NoComposeTable() { restore(); }
  NoComposeTable(const NoComposeTable&) = delete;
  NoComposeTable& operator=(const NoComposeTable&) = delete;
  void restore();

 private:
  bool active_ = false;
  bool had_ = false;  // the variable was set before, to was_
  std::string was_;
};

// w x h, or when it does not fit in maxW x maxH the largest size of its shape that does.
SDL_Point fitSize(int w, int h, int maxW, int maxH);

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window with the software renderer unless the environment asks for another.
  // The canvas has as many pixels as it covers in the window.
  // A window larger than the display's usable area is scaled down to fit, keeping its shape.
  bool open(int w, int h, bool fullscreen, std::string& why);
  SDL_Renderer* renderer() const { return renderer_; }
  SDL_Window* window() const { return window_; }

  // Re-reads the window's size; true when the canvas changed its pixel size.
  bool resized();
  float canvasScale() const { return scale_; }
  // Makes the canvas the renderer's target, then back to the window.
  void beginCanvas();
  void endCanvas();
  void present();
  // A point of the window (in its own coordinates) on the canvas, y up.
  Vec2 toCanvas(int x, int y) const;
  // Writes the window's picture, at its drawable size, as a PNG.
  bool savePng(const std::string& file, std::string& why);
  void toggleFullscreen();

 private:
  bool makeCanvas();
  void compose();
  void keepOnScreen(const SDL_Rect& usable);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* canvas_ = nullptr;
  bool direct_ = false;  // the canvas is the window: no texture of its own
  float scale_ = 1;
  SDL_Rect box_{0, 0, 720, 1280};  // the canvas in the drawable, in pixels
  int drawW_ = 720, drawH_ = 1280, winW_ = 720, winH_ = 1280;
  SDL_Point windowed_{450, 800};  // the size out of full screen
};

}  // namespace dl::sdl
