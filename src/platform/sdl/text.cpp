// Text on the canvas: the CJK font, line breaking with shrink-to-fit, and a cache of text textures.
#include "platform/sdl/text.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <type_traits>
#include <vector>

#include "platform/sdl/texture_cache.hpp"

namespace dl::sdl {

namespace {

// fontconfig is loaded only when the font has to be looked for: a start that remembers the
// font's file maps neither it nor the libraries it brings.
struct Fontconfig {
  // Stays null unless the library and every function below were found. The pointers lead into the
  // loaded library, so they must not be called once it is unloaded.
  void* lib = nullptr;
  FcBool (*init)() = nullptr;
  void (*fini)() = nullptr;
  FcPattern* (*nameParse)(const FcChar8*) = nullptr;
  FcBool (*configSubstitute)(FcConfig*, FcPattern*, FcMatchKind) = nullptr;
  void (*defaultSubstitute)(FcPattern*) = nullptr;
  FcPattern* (*fontMatch)(FcConfig*, FcPattern*, FcResult*) = nullptr;
  FcResult (*getLangSet)(const FcPattern*, const char*, int, FcLangSet**) = nullptr;
  FcLangResult (*hasLang)(const FcLangSet*, const FcChar8*) = nullptr;
  FcResult (*getString)(const FcPattern*, const char*, int, FcChar8**) = nullptr;
  void (*destroy)(FcPattern*) = nullptr;

  Fontconfig() {
    for (const char* name : {"libfontconfig.so.1", "libfontconfig.so", "libfontconfig.1.dylib"}) {
      if ((lib = SDL_LoadObject(name))) break;
    }
    if (!lib) return;
    bool all = true;
    // Fills one pointer by its symbol name. A single miss turns all false for good, whatever is
    // found after it.
    auto find = [&](auto& fn, const char* symbol) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_LoadFunction(lib, symbol));
      all = all && fn;
    };
    find(init, "FcInit");
    find(fini, "FcFini");
    find(nameParse, "FcNameParse");
    find(configSubstitute, "FcConfigSubstitute");
    find(defaultSubstitute, "FcDefaultSubstitute");
    find(fontMatch, "FcFontMatch");
    find(getLangSet, "FcPatternGetLangSet");
    find(hasLang, "FcLangSetHasLang");
    find(getString, "FcPatternGetString");
    find(destroy, "FcPatternDestroy");
    // A library lacking even one function is dropped whole, so callers need only test lib before
    // using the pointers.
    if (!all) {
      SDL_UnloadObject(lib);
      lib = nullptr;
    }
  }
  ~Fontconfig() {
    if (lib) SDL_UnloadObject(lib);
  }
  Fontconfig(const Fontconfig&) = delete;
  Fontconfig& operator=(const Fontconfig&) = delete;
};

}  // namespace

std::string findCjkFont() {
  Fontconfig fc;
  if (!fc.lib || !fc.init()) return "";
  std::string found;
  FcPattern* pattern = fc.nameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"));
  if (!pattern) {
    fc.fini();
    return "";
  }
  fc.configSubstitute(nullptr, pattern, FcMatchPattern);
  fc.defaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = fc.fontMatch(nullptr, pattern, &result);
  if (match) {
    // Both pointers will lead into match's own storage: they are not freed here, and the path must
    // be copied into found before match is destroyed. A font whose language differs only in
    // territory still counts as Chinese.
    FcChar8* file = nullptr;
    FcLangSet* langs = nullptr;
    // The best match may still be a Latin-only font when no CJK font is installed.
    bool chinese = fc.getLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
                   fc.hasLang(langs, reinterpret_cast<const FcChar8*>("zh-cn")) != FcLangDifferentLang;
    if (chinese && fc.getString(match, FC_FILE, 0, &file) == FcResultMatch) found = reinterpret_cast<char*>(file);
    fc.destroy(match);
  }
  fc.destroy(pattern);
  fc.fini();  // fontconfig is asked once; its caches need not stay in memory
  return found;
}

// Problems with the note are never reported: one that is missing, empty or stale leads to a fresh
// search, and one that cannot be written only means searching again at the next start.
std::string rememberedCjkFont(const std::string& cacheFolder) {
  if (cacheFolder.empty()) return findCjkFont();
  const std::string note = cacheFolder + "/font-path";
  std::error_code ec;
  std::string file;
  if (std::ifstream in(note);
      in && std::getline(in, file) && !file.empty() && std::filesystem::is_regular_file(file, ec))
    return file;
  file = findCjkFont();
  // An empty result is not noted, so a font installed later is found at the next start.
  if (!file.empty()) {
    std::filesystem::create_directories(cacheFolder, ec);
    // Written beside the note and renamed over it, so a start cut short cannot leave half a path
    // under the real name. Closing first puts the buffered text into the file before it takes that
    // name.
    const std::string tmp = note + ".tmp";
    if (std::ofstream out(tmp, std::ios::trunc); out << file << "\n") {
      out.close();
      std::filesystem::rename(tmp, note, ec);
    }
  }
  return file;
}

FontSet::FontSet(std::string file) : file_(std::move(file)) {
  // The face is parsed once; each size asked for only resizes it.
  font_ = file_.empty() ? nullptr : TTF_OpenFont(file_.c_str(), 30);
  ok_ = font_ != nullptr;
  if (font_) px_ = 30;
}

FontSet::~FontSet() {
  if (font_) TTF_CloseFont(font_);
}

// Sizes below 1 are raised to 1. px_ changes only when the resize succeeds, so a failed one gives
// null and the next call tries again. Every size shares one face: asking for another size also
// changes the font an earlier caller still holds.
TTF_Font* FontSet::at(int px) {
  if (!ok_) return nullptr;
  px = std::max(px, 1);
  if (px != px_ && TTF_SetFontSize(font_, px) == 0) px_ = px;
  return px == px_ ? font_ : nullptr;
}

namespace {

// Colour markup may carry its own transparency: scale the glyphs' alpha by it.
void scaleAlpha(SDL_Surface* s, Uint8 alpha) {
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_LockSurface(s) != 0) return;
  for (int y = 0; y < s->h; ++y) {
    // Rows are found by pitch, since a surface may pad them beyond w pixels.
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    // Colour bits stay and only the top byte is scaled: glyph alpha 200 under markup alpha 128
    // becomes 200 * 128 / 255 = 100.
    for (int x = 0; x < s->w; ++x) row[x] = (row[x] & 0x00FFFFFFu) | (((row[x] >> 24) * alpha / 255) << 24);
  }
  SDL_UnlockSurface(s);
}

// The window's font as the layout measures it.
class TtfMeasure : public TextMeasure {
 public:
  explicit TtfMeasure(FontSet& fonts) : fonts_(fonts) {}
  // Must succeed before the measuring calls below, which use font_ without a check.
  bool setSize(int px) override {
    font_ = fonts_.at(px);
    return font_ != nullptr;
  }
  int width(const std::string& s) override {
    int w = 0, h = 0;
    return TTF_SizeUTF8(font_, s.c_str(), &w, &h) == 0 ? w : 0;
  }
  int lineSkip() override { return TTF_FontLineSkip(font_); }
  int height() override { return TTF_FontHeight(font_); }

 private:
  FontSet& fonts_;
  TTF_Font* font_ = nullptr;
};

}  // namespace

TextLayout layoutText(FontSet& fonts, const std::vector<TextRun>& runs, Color base, int px, int boxW, int boxH,
                      int floorPx) {
  TtfMeasure measure(fonts);
  return dl::layoutText(measure, runs, base, px, boxW, boxH, floorPx);
}

TextCache::TextCache(SDL_Renderer* renderer, FontSet& fonts, std::size_t budgetBytes)
    : renderer_(renderer), fonts_(fonts), budget_(budgetBytes) {}

// The textures belong to the renderer, so the cache has to go before the renderer does.
TextCache::~TextCache() {
  clear();
}

void TextCache::clear() {
  destroyAll(entries_, bytes_);
}

// The entry returned stays in the map and is valid until it is evicted or the cache is cleared;
// adding other texts does not move it.
const TextCache::Entry* TextCache::get(const std::string& text, int px, Color color, int boxW, int boxH, Align align,
                                       int floorPx) {
  if (text.empty() || !fonts_.ok()) return nullptr;
  std::string key = text;
  // The separator keeps the text's last digits apart from the size: without it "1" at 24 and "12"
  // at 4 would both begin "124,".
  key += '\x1f';
  for (int v : {px, int(color.r), int(color.g), int(color.b), int(color.a), boxW, boxH, int(align), floorPx}) {
    key += std::to_string(v);
    key += ',';
  }
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    // Marks the entry as used in this frame, which protects it from eviction in endFrame.
    it->second.lastUse = clock_;
    // A text that failed to render is kept with a null texture, so it is not laid out again on
    // each frame.
    return it->second.texture ? &it->second : nullptr;
  }
  TextLayout layout = layoutText(fonts_, parseRichText(text), color, px, boxW, boxH, floorPx);
  Entry e;
  e.texture = render(layout, align, e.w, e.h);
  // Four bytes a pixel plus the key and a flat 64: a 200 x 50 text counts 40000 + key length + 64.
  // Eviction subtracts this same figure, so it must not change once stored.
  e.bytes = static_cast<std::size_t>(e.w) * static_cast<std::size_t>(e.h) * 4 + key.size() + 64;
  e.lastUse = clock_;
  ++rasterised_;
  bytes_ += e.bytes;
  Entry& stored = entries_[key] = e;
  return stored.texture ? &stored : nullptr;
}

// Belongs after the frame's last draw: it also moves the clock on, after which textures used so
// far are no longer protected.
void TextCache::endFrame() {
  evictToBudget(entries_, bytes_, budget_, clock_);
}

SDL_Texture* TextCache::render(const TextLayout& layout, Align align, int& w, int& h) {
  w = layout.width;
  h = layout.height;
  // Measuring shares this face and may have left it at another size it tried, so the layout's
  // final size is set again.
  TTF_Font* font = fonts_.at(layout.px);
  if (!font || w <= 0 || h <= 0) return nullptr;
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!canvas) return nullptr;
  SDL_FillRect(canvas, nullptr, 0);
  int y = 0;
  for (const TextLine& line : layout.lines) {
    // In a 200 pixel canvas a 120 pixel line starts at 0 on the left, 80 on the right and 40 in
    // the centre.
    int x = align == Align::Left ? 0 : align == Align::Right ? w - line.width : (w - line.width) / 2;
    for (const TextSegment& seg : line.segments) {
      // Drawn opaque; the segment's own alpha is applied once, by scaleAlpha below.
      SDL_Color c{seg.color.r, seg.color.g, seg.color.b, 255};
      SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, seg.text.c_str(), c);
      if (glyphs) {
        if (seg.color.a < 255) scaleAlpha(glyphs, seg.color.a);
        // Segments sit side by side, so a plain copy keeps their edges' alpha intact.
        SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
        SDL_Rect to{x, y, glyphs->w, glyphs->h};
        SDL_BlitSurface(glyphs, nullptr, canvas, &to);
        SDL_FreeSurface(glyphs);
      }
      // Advances by the measured width even when the segment could not be drawn, so the rest of
      // the line keeps its place.
      x += seg.width;
    }
    y += layout.lineSkip;
  }
  SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, canvas);
  // The texture has its own copy of the pixels by now.
  SDL_FreeSurface(canvas);
  if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  return tex;
}

}  // namespace dl::sdl
