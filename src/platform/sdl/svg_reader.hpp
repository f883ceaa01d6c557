// The SVG reader (SDL2_image), loaded only when a picture must be rasterised or a PNG written.
#pragma once

#include <SDL.h>

#include <string>

namespace dl::sdl {

// SDL2_image brings decoders for formats the game never reads, and their libraries cost start-up
// time and memory; with the picture cache warm it is not loaded at all.
class SvgReader {
 public:
  // The shared instance; loads the library on first use. False with the reason when it cannot.
  static SvgReader& get();
  bool ok() const { return load_ != nullptr; }
  const std::string& why() const { return why_; }
  // The picture rasterised at w x h, or null (SDL_GetError says why).
  SDL_Surface* load(SDL_RWops* svg, int w, int h) const;
  // Writes the surface as a PNG file; false (SDL_GetError says why) when it cannot.
  bool savePng(SDL_Surface* s, const std::string& file) const;

 private:
  SvgReader();
  SDL_Surface* (*load_)(SDL_RWops*, int, int) = nullptr;
  int (*savePng_)(SDL_Surface*, const char*) = nullptr;
  std::string why_;
};

}  // namespace dl::sdl
