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

std::string rememberedCjkFont(const std::string& cacheFolder) {
  if (cacheFolder.empty()) return findCjkFont();
  const std::string note = cacheFolder + "/font-path";
  std::error_code ec;
  std::string file;
  if (std::ifstream in(note);
      in && std::getline(in, file) && !file.empty() && std::filesystem::is_regular_file(file, ec))
    return file;
  file = findCjkFont();
  if (!file.empty()) {
    std::filesystem::create_directories(cacheFolder, ec);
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

TTF_Font* FontSet::at(int px) {
  if (!ok_) return nullptr;
  px = std::max(px, 1);
  if (px != px_ && TTF_SetFontSize(font_, px) == 0) px_ = px;
  return px == px_ ? font_ : nullptr;
}

namespace {

// Decodes the code point at s[i] and moves i past it; a broken byte counts as one character.
char32_t nextCodePoint(const std::string& s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
  if (extra == 0 || extra == 9 || i + extra >= s.size()) {
    ++i;
    return c;
  }
  char32_t cp = c & (0x3F >> extra);
  for (std::size_t k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += extra + 1;
  return cp;
}

enum class Kind { Wide, Word, Space, Newline };

// Characters that stand alone for breaking: CJK, kana, full-width forms and their punctuation.
bool isWide(char32_t cp) {
  return cp >= 0x2000 && cp != 0xFEFF;
}

// Closing punctuation never starts a line; opening punctuation never ends one.
bool closes(char32_t cp) {
  static const char32_t list[] = {U'，', U'。', U'、', U'！', U'？', U'；', U'：', U'”',  U'’',  U'）',
                                  U'》', U'」', U'』', U'】', U'〕', U'…',  U'·',  U'～', U'％', U',',
                                  U'.',  U'!',  U'?',  U';',  U':',  U')',  U']',  U'}',  U'%'};
  return std::find(std::begin(list), std::end(list), cp) != std::end(list);
}
bool opens(char32_t cp) {
  static const char32_t list[] = {U'“', U'‘', U'（', U'《', U'「', U'『', U'【', U'〔', U'(', U'[', U'{'};
  return std::find(std::begin(list), std::end(list), cp) != std::end(list);
}

struct Piece {
  std::size_t run;
  std::string text;
  Kind kind;
  char32_t first, last;
  int width = 0;
  bool split = false;  // a piece of a word too long for the box: may break anywhere
};

std::vector<Piece> splitPieces(const std::vector<TextRun>& runs) {
  std::vector<Piece> out;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const std::string& s = runs[r].text;
    std::size_t i = 0;
    while (i < s.size()) {
      std::size_t start = i;
      char32_t cp = nextCodePoint(s, i);
      Kind k = cp == U'\n'                   ? Kind::Newline
               : (cp == U' ' || cp == U'\t') ? Kind::Space
               : isWide(cp)                  ? Kind::Wide
                                             : Kind::Word;
      bool extend = k == Kind::Word && !out.empty() && out.back().run == r && out.back().kind == Kind::Word;
      if (extend) {
        out.back().text += s.substr(start, i - start);
        out.back().last = cp;
      } else {
        out.push_back({r, s.substr(start, i - start), k, cp, cp});
      }
    }
  }
  return out;
}

int measure(TTF_Font* font, const std::string& s) {
  int w = 0, h = 0;
  if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
  return w;
}

// Words wider than the box are cut into characters, which may then break anywhere.
std::vector<Piece> measured(const std::vector<Piece>& pieces, TTF_Font* font, int boxW) {
  std::vector<Piece> out;
  out.reserve(pieces.size());
  for (const Piece& p : pieces) {
    if (p.kind == Kind::Newline) {
      out.push_back(p);
      continue;
    }
    Piece m = p;
    m.width = measure(font, p.text);
    if (p.kind != Kind::Word || boxW <= 0 || m.width <= boxW) {
      out.push_back(m);
      continue;
    }
    std::size_t i = 0;
    while (i < p.text.size()) {
      std::size_t start = i;
      char32_t cp = nextCodePoint(p.text, i);
      Piece c{p.run, p.text.substr(start, i - start), Kind::Word, cp, cp};
      c.width = measure(font, c.text);
      c.split = true;
      out.push_back(c);
    }
  }
  return out;
}

bool breakBetween(const Piece& a, const Piece& b) {
  if (closes(b.first) || opens(a.last)) return false;
  if (a.kind == Kind::Space || b.kind == Kind::Space) return true;
  if (a.kind == Kind::Wide || b.kind == Kind::Wide) return true;
  return a.split && b.split;
}

// Greedy filling: each line takes pieces until the next would pass limit, then goes back to
// the last place where a break is allowed; a line always takes at least one piece.
std::vector<std::pair<std::size_t, std::size_t>> breakLines(const std::vector<Piece>& p, int limit) {
  std::vector<std::pair<std::size_t, std::size_t>> lines;
  std::size_t i = 0;
  bool wrapped = false;
  while (i <= p.size()) {
    if (wrapped) {
      // A wrapped line drops the spaces it broke at, and a newline right after the break.
      while (i < p.size() && p[i].kind == Kind::Space) ++i;
      if (i == p.size()) break;
      if (p[i].kind == Kind::Newline) {
        wrapped = false;
        if (++i == p.size()) {
          lines.emplace_back(i, i);
          break;
        }
        continue;
      }
    }
    std::size_t start = i, j = i, lastOk = start;
    int w = 0;
    while (j < p.size() && p[j].kind != Kind::Newline) {
      bool over = limit > 0 && w + p[j].width > limit;
      if (over && (j > start || p[j].kind == Kind::Space)) break;
      w += p[j].width;
      ++j;
      if (j < p.size() && p[j].kind != Kind::Newline && breakBetween(p[j - 1], p[j])) lastOk = j;
    }
    std::size_t end = j;
    if (j < p.size() && p[j].kind != Kind::Newline && lastOk > start) end = lastOk;
    std::size_t trimmed = end;
    while (trimmed > start && p[trimmed - 1].kind == Kind::Space) --trimmed;
    lines.emplace_back(start, trimmed);
    if (end >= p.size()) break;
    if (p[end].kind == Kind::Newline) {
      i = end + 1;
      wrapped = false;
      if (i == p.size()) {
        lines.emplace_back(i, i);
        break;
      }
    } else {
      i = end;
      wrapped = true;
    }
  }
  return lines;
}

TextLayout layoutAt(TTF_Font* font, const std::vector<Piece>& pieces, const std::vector<TextRun>& runs, Color base,
                    int px, int boxW, int boxH) {
  TextLayout out;
  out.px = px;
  out.lineSkip = TTF_FontLineSkip(font);
  // A little room for glyphs that reach past their advance.
  int limit = boxW > 0 ? std::max(1, boxW - 1 - px / 16) : 0;
  std::vector<Piece> m = measured(pieces, font, limit);
  for (auto [a, b] : breakLines(m, limit)) {
    TextLine line;
    for (std::size_t k = a; k < b; ++k) {
      Color c = runs[m[k].run].color.value_or(base);
      if (line.segments.empty() || m[k].run != m[k - 1].run) line.segments.push_back({"", c, 0});
      line.segments.back().text += m[k].text;
    }
    for (TextSegment& s : line.segments) {
      s.width = measure(font, s.text);
      line.width += s.width;
    }
    out.width = std::max(out.width, line.width);
    out.lines.push_back(std::move(line));
  }
  int n = static_cast<int>(out.lines.size());
  out.height = n == 0 ? 0 : (n - 1) * out.lineSkip + TTF_FontHeight(font);
  out.fits = (boxW <= 0 || out.width <= boxW) && (boxH <= 0 || out.height <= boxH);
  return out;
}

// Colour markup may carry its own transparency: scale the glyphs' alpha by it.
void scaleAlpha(SDL_Surface* s, Uint8 alpha) {
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_LockSurface(s) != 0) return;
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) row[x] = (row[x] & 0x00FFFFFFu) | (((row[x] >> 24) * alpha / 255) << 24);
  }
  SDL_UnlockSurface(s);
}

}  // namespace

TextLayout layoutText(FontSet& fonts, const std::vector<TextRun>& runs, Color base, int px, int boxW, int boxH,
                      int floorPx) {
  constexpr int kSmallest = 8;
  std::vector<Piece> pieces = splitPieces(runs);
  TextLayout best;
  for (int size = std::max(px, 1);;) {
    TTF_Font* font = fonts.at(size);
    if (!font) return best;
    best = layoutAt(font, pieces, runs, base, size, boxW, boxH);
    if (best.fits || size <= kSmallest) return best;
    const int next = size - std::max(1, size / 12);
    size = size > floorPx && next < floorPx ? floorPx : next;
  }
}

TextCache::TextCache(SDL_Renderer* renderer, FontSet& fonts, std::size_t budgetBytes)
    : renderer_(renderer), fonts_(fonts), budget_(budgetBytes) {}

TextCache::~TextCache() {
  clear();
}

void TextCache::clear() {
  destroyAll(entries_, bytes_);
}

const TextCache::Entry* TextCache::get(const std::string& text, int px, Color color, int boxW, int boxH, Align align,
                                       int floorPx) {
  if (text.empty() || !fonts_.ok()) return nullptr;
  std::string key = text;
  key += '\x1f';
  for (int v : {px, int(color.r), int(color.g), int(color.b), int(color.a), boxW, boxH, int(align), floorPx}) {
    key += std::to_string(v);
    key += ',';
  }
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    it->second.lastUse = clock_;
    return it->second.texture ? &it->second : nullptr;
  }
  TextLayout layout = layoutText(fonts_, parseRichText(text), color, px, boxW, boxH, floorPx);
  Entry e;
  e.texture = render(layout, align, e.w, e.h);
  e.bytes = static_cast<std::size_t>(e.w) * static_cast<std::size_t>(e.h) * 4 + key.size() + 64;
  e.lastUse = clock_;
  ++rasterised_;
  bytes_ += e.bytes;
  Entry& stored = entries_[key] = e;
  return stored.texture ? &stored : nullptr;
}

void TextCache::endFrame() {
  evictToBudget(entries_, bytes_, budget_, clock_);
}

SDL_Texture* TextCache::render(const TextLayout& layout, Align align, int& w, int& h) {
  w = layout.width;
  h = layout.height;
  TTF_Font* font = fonts_.at(layout.px);
  if (!font || w <= 0 || h <= 0) return nullptr;
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!canvas) return nullptr;
  SDL_FillRect(canvas, nullptr, 0);
  int y = 0;
  for (const TextLine& line : layout.lines) {
    int x = align == Align::Left ? 0 : align == Align::Right ? w - line.width : (w - line.width) / 2;
    for (const TextSegment& seg : line.segments) {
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
      x += seg.width;
    }
    y += layout.lineSkip;
  }
  SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, canvas);
  SDL_FreeSurface(canvas);
  if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  return tex;
}

}  // namespace dl::sdl
