// Sprites: SVG pictures from the sprites folder, rasterised at the size drawn and cached.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/services.hpp"

namespace dl::sdl {

class SpriteCache {
 public:
  SpriteCache(SDL_Renderer* renderer, std::string dir, Log* log, std::size_t budgetBytes = 24u << 20);
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // The picture at w x h pixels, greyed for a button that cannot be pressed. A missing or
  // broken file gives a plain rounded box instead, logged once.
  SDL_Texture* get(const std::string& name, int w, int h, bool grey);
  struct Request {
    std::string name;
    int w, h;
    bool grey;
  };
  // Rasterises the pictures a frame is about to draw, several at once, so get() finds them.
  void prefetch(const std::vector<Request>& wanted);
  // Keeps rasterised pictures in this folder, by their file's contents and size, so that a later
  // start reads them instead of rasterising. A file there that does not check out is made anew.
  void setDiskCache(std::string folder);
  // Makes sure the picture is in the folder (for a panel that may open next), without keeping
  // it in memory. True when that took rasterising.
  bool prepare(const Request& r);
  // Removes the folder's files of pictures that are gone or changed since they were made (any
  // size), and files left half written long ago. Returns how many were removed.
  std::size_t pruneDisk();
  bool missing(const std::string& name) const { return missing_.count(name) > 0; }
  // Whether the picture is held at that size.
  bool has(const std::string& name, int w, int h, bool grey) const { return entries_.count(key(name, w, h, grey)) > 0; }
  // Whether the picture, once rasterised at that size, has no transparent pixel.
  bool opaque(const std::string& name, int w, int h, bool grey) const;
  void endFrame();  // evicts the least recently used pictures past the budget
  void clear();

  std::size_t rasterised() const { return rasterised_; }
  std::size_t readFromDisk() const { return readFromDisk_; }
  std::size_t batches() const { return batches_; }  // times pictures were loaded, one or several at once
  std::size_t bytes() const { return bytes_; }

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;
    std::size_t bytes = 0;
    std::uint64_t lastUse = 0;
    bool opaque = false;
  };
  static std::string key(const std::string& name, int w, int h, bool grey);
  // The cache file of a picture whose SVG text is svg; empty without a cache folder.
  std::string diskFile(const std::string& name, const std::string& svg, int w, int h, bool grey,
                       std::uint64_t& hash) const;
  // Rasterises a picture from its SVG text into its cache file only; false when it cannot be read.
  bool rasteriseToDisk(const Request& r, const std::string& text, const std::string& file, std::uint64_t hash) const;
  // The SVG text rasterised at w x h, in the reader's own pixel format; null with the reason.
  static SDL_Surface* readSvg(int w, int h, const std::string& text, std::string& why);
  // Reads or rasterises a picture into w x h pixels pitch bytes apart; thread-safe. False with
  // the reason when it cannot.
  bool rasteriseInto(const Request& r, void* pixels, int pitch, bool& opaque, std::string& why) const;
  // Loads the pictures into textures, several at once.
  void load(std::vector<Request> todo);
  SDL_Texture* store(const std::string& key, const std::string& name, int w, int h, SDL_Surface* s,
                     const std::string& why);

  SDL_Renderer* renderer_;
  std::string dir_;
  Log* log_;
  std::size_t budget_;
  std::size_t bytes_ = 0;
  std::size_t rasterised_ = 0;
  std::size_t batches_ = 0;
  std::uint64_t clock_ = 0;
  std::unordered_map<std::string, Entry> entries_;
  std::set<std::string> missing_;
  std::string disk_;
  mutable std::atomic<std::size_t> readFromDisk_{0};
};

// Reads an SVG file's text and makes it fill exactly w x h (stretched, as a widget's picture is).
std::string stretchSvg(const std::string& svg, int w, int h);
// A plain rounded box, the stand-in for a picture that is not there.
SDL_Surface* roundedBox(int w, int h, SDL_Color fill, SDL_Color edge);
// Greys a picture in place (a button that cannot be pressed).
void greySurface(SDL_Surface* s);

}  // namespace dl::sdl
