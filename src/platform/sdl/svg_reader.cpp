// The SVG reader (SDL2_image), loaded only when a picture must be rasterised or a PNG written.
#include "platform/sdl/svg_reader.hpp"

#include <mutex>

namespace dl::sdl {

SvgReader::SvgReader() {
  // SDL's own loader: the library names of SDL2_image 2.x on Linux, the versioned one first.
  void* lib = nullptr;
  for (const char* name : {"libSDL2_image-2.0.so.0", "libSDL2_image-2.0.so", "libSDL2_image.so"}) {
    if ((lib = SDL_LoadObject(name))) break;
  }
  if (!lib) {
    why_ = std::string("cannot load SDL2_image (") + SDL_GetError() + ")";
    return;
  }
  load_ = reinterpret_cast<decltype(load_)>(SDL_LoadFunction(lib, "IMG_LoadSizedSVG_RW"));
  savePng_ = reinterpret_cast<decltype(savePng_)>(SDL_LoadFunction(lib, "IMG_SavePNG"));
  if (!load_) why_ = "SDL2_image cannot read SVG (no IMG_LoadSizedSVG_RW)";
}

SvgReader& SvgReader::get() {
  // Pictures are rasterised on several threads at once: the library is loaded by the first.
  static std::once_flag once;
  static SvgReader* reader = nullptr;
  std::call_once(once, [] { reader = new SvgReader(); });
  return *reader;
}

SDL_Surface* SvgReader::load(SDL_RWops* svg, int w, int h) const {
  if (!load_) {
    SDL_SetError("%s", why_.c_str());
    return nullptr;
  }
  return load_(svg, w, h);
}

bool SvgReader::savePng(SDL_Surface* s, const std::string& file) const {
  if (!savePng_) {
    SDL_SetError("%s", why_.empty() ? "SDL2_image cannot write PNG" : why_.c_str());
    return false;
  }
  return savePng_(s, file.c_str()) == 0;
}

}  // namespace dl::sdl
