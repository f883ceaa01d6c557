// Text on the canvas: the CJK font, line breaking with shrink-to-fit, and a cache of text textures.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rich_text.hpp"
#include "platform/scene.hpp"
#include "platform/text_layout.hpp"

namespace dl::sdl {

// A font file with Chinese characters found by fontconfig; empty when there is none.
std::string findCjkFont();
// The same, remembered in the cache folder: fontconfig is asked again only when the remembered
// file is gone (or the folder is empty).
std::string rememberedCjkFont(const std::string& cacheFolder);

// One font file, opened once and resized to each pixel size asked for.
class FontSet {
 public:
  explicit FontSet(std::string file);
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  bool ok() const { return ok_; }
  const std::string& file() const { return file_; }
  // The face at that size; null when the file cannot be opened. Valid until the next call.
  TTF_Font* at(int px);

 private:
  std::string file_;
  bool ok_ = false;
  TTF_Font* font_ = nullptr;
  int px_ = 0;
};

using dl::TextLayout;
using dl::TextLine;
using dl::TextSegment;

// Breaks the runs into lines of at most boxW pixels ("\n", spaces, between CJK characters),
// shrinking from px until the lines fit boxH too. A box side of 0 or less does not limit.
// A text enlarged from its own size (floorPx, below px) that does not fit is tried at that
// size before any smaller one: larger where there is room, never smaller than it need be.
TextLayout layoutText(FontSet& fonts, const std::vector<TextRun>& runs, Color base, int px, int boxW, int boxH,
                      int floorPx = 0);

// Rasterised texts by (text, size, colour, box, alignment); old entries go past a byte budget.
class TextCache {
 public:
  struct Entry {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    std::size_t bytes = 0;
    std::uint64_t lastUse = 0;
  };

  TextCache(SDL_Renderer* renderer, FontSet& fonts, std::size_t budgetBytes = 6u << 20);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The texture of a text laid out in a box of boxW x boxH pixels; null for an empty text.
  const Entry* get(const std::string& text, int px, Color color, int boxW, int boxH, Align align, int floorPx = 0);
  void endFrame();  // evicts the least recently used entries past the budget
  void clear();

  std::size_t rasterised() const { return rasterised_; }
  std::size_t bytes() const { return bytes_; }
  std::size_t size() const { return entries_.size(); }

 private:
  SDL_Texture* render(const TextLayout& layout, Align align, int& w, int& h);

  SDL_Renderer* renderer_;
  FontSet& fonts_;
  std::size_t budget_;
  std::size_t bytes_ = 0;
  std::size_t rasterised_ = 0;
  std::uint64_t clock_ = 0;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace dl::sdl
