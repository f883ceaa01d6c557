// Sprites: SVG pictures from the sprites folder, rasterised at the size drawn and cached.
#include "platform/sdl/sprites.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/common_services.hpp"
#include "platform/sdl/svg_reader.hpp"
#include "platform/sdl/texture_cache.hpp"

namespace dl::sdl {

namespace {

// Turns SVG files into SDL textures of the exact pixel size and greyness asked for, and keeps them
// in memory and, when a folder is set, on disk. A frame's requests go through prefetch() or get()
// to load(), which makes and locks textures on the renderer's thread, lets several threads fill
// them through rasteriseInto(), then records them in entries_. The filling threads take a checked
// cache file if there is one, else stretch and rasterise the SVG and write that file. A failed
// picture becomes a plain box under the same key. endFrame() trims memory, pruneDisk() the folder.
struct Attribute {
  std::string name, text;  // text: the whole attribute as written, with its leading space
};

// The attributes of a tag's inside ("<svg" ... ">"); false when they are not well formed.
bool attributes(const std::string& tag, std::vector<Attribute>& out) {
  std::size_t i = 0;
  auto space = [&] {
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
  };
  while (true) {
    space();
    // The one way to succeed: the text ends between two attributes. An empty tag therefore gives
    // true with nothing added, while a false return may leave the attributes read so far in out.
    if (i >= tag.size()) return true;
    std::size_t nameStart = i;
    while (i < tag.size() && tag[i] != '=' && !std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    std::string name = tag.substr(nameStart, i - nameStart);
    space();
    if (i >= tag.size() || tag[i] != '=') return false;
    ++i;
    space();
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return false;
    // The value ends at the same kind of quote that opened it, so an apostrophe inside double
    // quotes is part of the value.
    std::size_t close = tag.find(tag[i], i + 1);
    if (close == std::string::npos) return false;
    i = close + 1;
    out.push_back({name, " " + tag.substr(nameStart, i - nameStart)});
  }
}

// FNV-1a: the cache file names a picture by its SVG text, so that a changed file is not mistaken.
std::uint64_t textHash(const std::string& s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

// A check of the pixels read back, word by word: a cut or damaged file is never drawn.
std::uint64_t pixelSum(const Uint8* p, std::size_t n) {
  // The length goes into the starting value, so runs of equal bytes but different lengths start
  // apart.
  std::uint64_t h = 1469598103934665603ull ^ n;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    // Copied out rather than read through a cast pointer, since p need not be aligned for 8 bytes.
    // The words are in the machine's own byte order, as are the header and pixels in the file.
    std::uint64_t v;
    std::memcpy(&v, p + i, 8);
    h = (h ^ v) * 1099511628211ull;
    h ^= h >> 29;
  }
  for (; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// The cache file: this header, then w x h ARGB8888 pixels, rows without padding.
struct CacheHeader {
  // The struct is written and read as raw bytes, so its layout is the file format: 8 + 4 + 4 + 8 +
  // 8 = 32 bytes. prepare() relies on its size too.
  char magic[8];
  std::uint32_t w, h;
  std::uint64_t svgHash, pixelSum;
};
// Change this when the header, the pixel format or the way pictures are drawn or greyed changes.
// The SVG hash and size would still match, and files made the old way would be accepted.
constexpr char kMagic[8] = {'D', 'L', 'P', 'X', '1', 0, 0, 0};

// Reads a cached picture into w x h pixels of rows pitch bytes apart; false when the file is
// missing, of another picture or size, cut or damaged.
bool readCachedInto(const std::string& file, int w, int h, std::uint64_t svgHash, void* pixels, int pitch) {
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  if (static_cast<std::size_t>(pitch) != row) return false;  // the check covers unpadded rows only
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  CacheHeader head{};
  if (!in.read(reinterpret_cast<char*>(&head), sizeof head)) return false;
  if (std::memcmp(head.magic, kMagic, 8) != 0 || head.w != static_cast<std::uint32_t>(w) ||
      head.h != static_cast<std::uint32_t>(h) || head.svgHash != svgHash)
    return false;
  // The pixels land in the caller's memory before they are checked, so after a false return that
  // memory may hold part of a bad picture and must be overwritten or dropped.
  if (!in.read(static_cast<char*>(pixels), static_cast<std::streamsize>(row * h))) return false;
  if (in.peek() != std::char_traits<char>::eof()) return false;  // more than the picture: not whole
  return pixelSum(static_cast<const Uint8*>(pixels), row * h) == head.pixelSum;
}

// Whether no pixel of w x h ARGB pixels is see-through.
bool noTransparency(const void* pixels, int w, int h, int pitch) {
  for (int y = 0; y < h; ++y) {
    auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels) + static_cast<std::size_t>(y) * pitch);
    for (int x = 0; x < w; ++x) {
      if ((row[x] >> 24) != 255) return false;
    }
  }
  return true;
}

// ABGR8888 pixels made ARGB8888 in place: red and blue change places, as a conversion does.
void swapRedAndBlue(SDL_Surface* s) {
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      const Uint32 p = row[x];
      row[x] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
    }
  }
}

// Written beside and renamed over, so that another start never reads half a file.
void writeCached(const std::string& file, SDL_Surface* s, std::uint64_t svgHash) {
  const std::size_t row = static_cast<std::size_t>(s->w) * 4;
  if (static_cast<std::size_t>(s->pitch) != row) return;
  CacheHeader head{};
  std::memcpy(head.magic, kMagic, 8);
  head.w = static_cast<std::uint32_t>(s->w);
  head.h = static_cast<std::uint32_t>(s->h);
  head.svgHash = svgHash;
  head.pixelSum = pixelSum(static_cast<const Uint8*>(s->pixels), row * s->h);
  // The process id keeps two running programs apart and the serial keeps this program's threads
  // apart, so no two writers share a temporary file. pruneDisk() finds leftovers by the ".px.tmp"
  // this name contains.
  static std::atomic<unsigned> serial{0};
  const std::string tmp = file + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&head), sizeof head);
    out.write(static_cast<const char*>(s->pixels), static_cast<std::streamsize>(row * s->h));
    if (!out) {
      out.close();
      std::remove(tmp.c_str());
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) std::filesystem::remove(tmp, ec);
}

// Reads the number right after the opening quote and stops at the first character that does not
// fit, so width="24px" gives 24. Text without a number gives 0, which stretchSvg() takes as no
// usable size.
double numberIn(const std::string& attributeText) {
  std::size_t q = attributeText.find_first_of("\"'");
  return q == std::string::npos ? 0 : std::strtod(attributeText.c_str() + q + 1, nullptr);
}

}  // namespace

// Rewrites only the opening svg tag. For 30 x 40, width="10" height="20" without a view box
// becomes viewBox="0 0 10 20" width="30" height="40" preserveAspectRatio="none". Text whose tag
// cannot be found or parsed is returned unchanged.
std::string stretchSvg(const std::string& svg, int w, int h) {
  std::size_t open = svg.find("<svg");
  if (open == std::string::npos) return svg;
  std::size_t close = open + 4;
  // Looks for the tag's closing bracket outside quotes, since an attribute value may itself
  // contain one.
  for (char quote = 0; close < svg.size(); ++close) {
    char c = svg[close];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      break;
    }
  }
  if (close >= svg.size()) return svg;
  std::string tag = svg.substr(open + 4, close - open - 4);
  bool selfClosing = !tag.empty() && tag.back() == '/';
  // The slash of a self-closing tag is not an attribute and would make the parse fail; it is put
  // back when the tag is written.
  if (selfClosing) tag.pop_back();
  std::vector<Attribute> attrs;
  if (!attributes(tag, attrs)) return svg;
  std::string kept;
  double ow = 0, oh = 0;
  bool viewBox = false;
  for (const Attribute& a : attrs) {
    // The old width, height and preserveAspectRatio are left out of kept because new ones are
    // written below, and an attribute given twice is not well-formed XML.
    if (a.name == "width") {
      ow = numberIn(a.text);
    } else if (a.name == "height") {
      oh = numberIn(a.text);
    } else if (a.name != "preserveAspectRatio") {
      viewBox = viewBox || a.name == "viewBox";
      kept += a.text;
    }
  }
  std::ostringstream out;
  out << svg.substr(0, open) << "<svg" << kept;
  // Without a view box the drawing's own size becomes one, so that it can be stretched.
  if (!viewBox) {
    if (ow <= 0 || oh <= 0) return svg;
    out << " viewBox=\"0 0 " << ow << " " << oh << "\"";
  }
  out << " width=\"" << w << "\" height=\"" << h << "\" preserveAspectRatio=\"none\"" << (selfClosing ? "/" : "")
      << svg.substr(close);
  return out.str();
}

SDL_Surface* roundedBox(int w, int h, SDL_Color fill, SDL_Color edge) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  // A quarter of the shorter side, at most 12 pixels: 100 x 20 gives 5, 48 x 48 gives 12. As it
  // stays below half of either side, the clamps below have a valid range.
  const float r = std::min({w, h, 48}) * 0.25f;
  const float border = std::max(1.0f, std::min(w, h) * 0.03f);
  SDL_LockSurface(s);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w; ++x) {
      // Distance from the box's edge, negative outside the rounded corners.
      float cx = std::clamp(x + 0.5f, r, w - r), cy = std::clamp(y + 0.5f, r, h - r);
      float d = r - std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      // Coverage fades over one pixel around the edge: d = -0.5 gives 0, d = 0 gives half, d = 0.5
      // gives 1. This smooths the corners.
      float inside = std::clamp(d + 0.5f, 0.0f, 1.0f);
      // Blends from the edge colour to the fill over one pixel. In a 48 x 48 box the border is
      // 1.44, so on the middle row the first pixel (d = 0.5) is all edge, the second (d = 1.5)
      // 0.44 edge and the third all fill.
      float edgeMix = std::clamp(border - d + 0.5f, 0.0f, 1.0f);
      auto mix = [&](Uint8 a, Uint8 b) { return static_cast<Uint32>(a + (b - a) * edgeMix); };
      Uint32 alpha = static_cast<Uint32>(255 * inside);
      row[x] = (alpha << 24) | (mix(fill.r, edge.r) << 16) | (mix(fill.g, edge.g) << 8) | mix(fill.b, edge.b);
    }
  }
  SDL_UnlockSurface(s);
  return s;
}

void greySurface(SDL_Surface* s) {
  // The loop takes alpha from the top byte, which holds for these two formats; a surface in
  // another format is left as it is.
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888 && s->format->format != SDL_PIXELFORMAT_ABGR8888) return;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      Uint32 p = row[x];
      Uint32 a = p >> 24, c0 = (p >> 16) & 255, c1 = (p >> 8) & 255, c2 = p & 255;
      // Red and blue swap places between the two formats, so weigh them alike.
      Uint32 lum = (c0 * 3 + c1 * 6 + c2 * 3) / 12;
      // Maps 0..255 to 70..220: black becomes 70 and white 220. Full red has lum 63 and becomes
      // 107. Alpha is kept, so the outline stays the same.
      Uint32 v = 70 + lum * 150 / 255;  // lighter and flatter than the picture
      row[x] = (a << 24) | (v << 16) | (v << 8) | v;
    }
  }
  SDL_UnlockSurface(s);
}

SpriteCache::SpriteCache(SDL_Renderer* renderer, std::string dir, Log* log, std::size_t budgetBytes)
    : renderer_(renderer), dir_(std::move(dir)), log_(log), budget_(budgetBytes) {}

// The textures belong to the renderer, so the cache must be gone before the renderer is destroyed.
SpriteCache::~SpriteCache() {
  clear();
}

// Empties memory only: the disk files stay, and so does missing_, so a failed picture asked for
// again is tried again but not logged again.
void SpriteCache::clear() {
  destroyAll(entries_, bytes_);
}

std::string SpriteCache::key(const std::string& name, int w, int h, bool grey) {
  return name + "@" + std::to_string(w) + "x" + std::to_string(h) + (grey ? "g" : "");
}

void SpriteCache::setDiskCache(std::string folder) {
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  // A folder that cannot be made turns the disk cache off, just as an empty name does; pictures
  // are then rasterised without being saved.
  disk_ = ec ? "" : std::move(folder);
}

std::string SpriteCache::diskFile(const std::string& name, const std::string& svg, int w, int h, bool grey,
                                  std::uint64_t& hash) const {
  // hash is left untouched here, so callers may use it only when the returned name is not empty.
  if (disk_.empty()) return "";
  hash = textHash(svg);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  // For example "coin-64x32g-" and 16 hex digits for a grey coin. cacheFileParts() takes this name
  // apart again, so the two must change together.
  return disk_ + "/" + name + "-" + std::to_string(w) + "x" + std::to_string(h) + (grey ? "g-" : "-") + hex + ".px";
}

bool SpriteCache::rasteriseInto(const Request& r, void* pixels, int pitch, bool& opaque, std::string& why) const {
  std::string text;
  if (!readWholeFile(dir_ + "/" + r.name + ".svg", text)) {
    why = "is missing";
    return false;
  }
  std::uint64_t hash = 0;
  const std::string file = diskFile(r.name, text, r.w, r.h, r.grey, hash);
  if (!file.empty() && readCachedInto(file, r.w, r.h, hash, pixels, pitch)) {
    ++readFromDisk_;
  } else {
    // The reader's picture is converted straight into the texture's pixels: no second copy of it.
    SDL_Surface* s = readSvg(r.w, r.h, text, why);
    if (!s) return false;
    const bool ok = SDL_ConvertPixels(r.w, r.h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_ARGB8888,
                                      pixels, pitch) == 0;
    SDL_FreeSurface(s);
    SDL_Surface* view =
        ok ? SDL_CreateRGBSurfaceWithFormatFrom(pixels, r.w, r.h, 32, pitch, SDL_PIXELFORMAT_ARGB8888) : nullptr;
    if (!view) {
      why = std::string("cannot be converted (") + SDL_GetError() + ")";
      return false;
    }
    if (r.grey) greySurface(view);
    if (!file.empty()) writeCached(file, view, hash);
    SDL_FreeSurface(view);  // the pixels are the texture's
  }
  opaque = noTransparency(pixels, r.w, r.h, pitch);
  return true;
}

SDL_Surface* SpriteCache::readSvg(int w, int h, const std::string& text, std::string& why) {
  std::string svg = stretchSvg(text, w, h);
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  SDL_Surface* s = rw ? SvgReader::get().load(rw, w, h) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!s) why = std::string("cannot be read (") + SDL_GetError() + ")";
  if (s && (s->w < w || s->h < h)) {
    SDL_FreeSurface(s);
    why = "was read smaller than asked";
    return nullptr;
  }
  return s;
}

bool SpriteCache::rasteriseToDisk(const Request& r, const std::string& text, const std::string& file,
                                  std::uint64_t hash) const {
  std::string why;
  SDL_Surface* s = readSvg(r.w, r.h, text, why);
  if (!s) return false;
  // The reader's pixels are put in the file's order where they lie: one picture in memory, not two.
  SDL_Surface* view = nullptr;
  if (s->format->format == SDL_PIXELFORMAT_ARGB8888) {
    view = s;
  } else if (s->format->format == SDL_PIXELFORMAT_ABGR8888) {
    swapRedAndBlue(s);
    view = SDL_CreateRGBSurfaceWithFormatFrom(s->pixels, s->w, s->h, 32, s->pitch, SDL_PIXELFORMAT_ARGB8888);
  } else {
    view = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  }
  if (view && r.grey) greySurface(view);
  if (view) writeCached(file, view, hash);
  if (view && view != s) SDL_FreeSurface(view);
  SDL_FreeSurface(s);
  return view != nullptr;
}

namespace {

// A cache file is "NAME-WxH[g]-HASH.px"; the name may hold dashes itself.
bool cacheFileParts(const std::string& file, std::string& name, std::uint64_t& hash) {
  if (file.size() < 4 || file.compare(file.size() - 3, 3, ".px") != 0) return false;
  const std::size_t hashAt = file.rfind('-', file.size() - 4);
  if (hashAt == std::string::npos || hashAt == 0 || file.size() - 3 - hashAt - 1 != 16) return false;
  const std::size_t sizeAt = file.rfind('-', hashAt - 1);
  if (sizeAt == std::string::npos || sizeAt == 0) return false;
  char* end = nullptr;
  const std::string hex = file.substr(hashAt + 1, 16);
  hash = std::strtoull(hex.c_str(), &end, 16);
  if (*end != '\0') return false;
  name = file.substr(0, sizeAt);
  return true;
}

}  // namespace

std::size_t SpriteCache::pruneDisk() {
  namespace fs = std::filesystem;
  if (disk_.empty()) return 0;
  std::unordered_map<std::string, std::uint64_t> current;  // picture name: its SVG text's hash
  std::error_code ec;
  for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".svg") continue;
    std::string text;
    if (readWholeFile(it->path().string(), text)) current[it->path().stem().string()] = textHash(text);
  }
  // An error while listing also stops here: a half-read list would make pictures that still exist
  // look gone.
  if (ec || current.empty()) return 0;  // no pictures to compare with: nothing is judged stale
  std::size_t removed = 0;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(disk_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    std::string name;
    std::uint64_t hash = 0;
    bool stale = false;
    if (cacheFileParts(file, name, hash)) {
      auto found = current.find(name);
      stale = found == current.end() || found->second != hash;  // a picture gone or changed since
    } else if (file.find(".px.tmp") != std::string::npos) {
      // Left by a start that ended while writing; one being written now is younger than this.
      std::error_code age;
      const auto written = fs::last_write_time(it->path(), age);
      // If the file's age cannot be read, it is kept.
      stale = !age && now - written > std::chrono::minutes(10);
    }
    std::error_code gone;
    if (stale && fs::remove(it->path(), gone)) ++removed;
  }
  return removed;
}

bool SpriteCache::prepare(const Request& r) {
  if (disk_.empty() || r.w <= 0 || r.h <= 0 || entries_.count(key(r.name, r.w, r.h, r.grey)) || missing_.count(r.name))
    return false;
  std::string text;
  if (!readWholeFile(dir_ + "/" + r.name + ".svg", text)) return false;
  std::uint64_t hash = 0;
  const std::string file = diskFile(r.name, text, r.w, r.h, r.grey, hash);
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (!ec && size == sizeof(CacheHeader) + static_cast<std::uintmax_t>(r.w) * r.h * 4) return false;
  return rasteriseToDisk(r, text, file, hash);
}

SDL_Texture* SpriteCache::store(const std::string& k, const std::string& name, int w, int h, SDL_Surface* s,
                                const std::string& why) {
  if (!s) {
    // The insert must come first: it marks the name as missing even without a log, and its result
    // limits the message to one per name, whatever the sizes asked for.
    if (missing_.insert(name).second && log_) {
      log_->error("sprite " + dir_ + "/" + name + ".svg " + why + "; drawing a plain box");
    }
    // The box is stored under the picture's own key, so the broken file is not tried again on
    // every frame while the entry stays.
    s = roundedBox(w, h, {232, 201, 160, 255}, {176, 132, 88, 255});
  }
  Entry e;
  if (s) {
    e.texture = SDL_CreateTextureFromSurface(renderer_, s);
    // A picture without transparency is copied, not blended: much cheaper in software.
    bool opaque = true;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h && opaque; ++y) {
      auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < s->w; ++x) {
        if ((row[x] >> 24) != 255) {
          opaque = false;
          break;
        }
      }
    }
    SDL_UnlockSurface(s);
    if (e.texture) SDL_SetTextureBlendMode(e.texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    e.opaque = opaque && e.texture;
    e.bytes = static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h) * 4;
    SDL_FreeSurface(s);
  }
  e.lastUse = clock_;
  ++rasterised_;
  bytes_ += e.bytes;
  return (entries_[k] = e).texture;
}

// Also false for a picture not loaded yet, so a caller must load it first to learn whether it
// hides what lies under it.
bool SpriteCache::opaque(const std::string& name, int w, int h, bool grey) const {
  auto it = entries_.find(key(name, w, h, grey));
  return it != entries_.end() && it->second.opaque;
}

// The cache keeps ownership of the texture. Ask again each frame instead of holding the pointer
// past endFrame() or clear(), which may destroy it.
SDL_Texture* SpriteCache::get(const std::string& name, int w, int h, bool grey) {
  if (w <= 0 || h <= 0) return nullptr;
  std::string k = key(name, w, h, grey);
  auto it = entries_.find(k);
  if (it != entries_.end()) {
    it->second.lastUse = clock_;
    return it->second.texture;
  }
  load({{name, w, h, grey}});
  // Looked up afresh, because load() adds to the map and that can invalidate the old iterator.
  it = entries_.find(k);
  return it == entries_.end() ? nullptr : it->second.texture;
}

void SpriteCache::prefetch(const std::vector<Request>& wanted) {
  std::vector<Request> todo;
  std::set<std::string> seen;
  for (const Request& r : wanted) {
    std::string k = key(r.name, r.w, r.h, r.grey);
    // Dropping repeats matters: load() would make two textures for one key, lose the first and
    // count its bytes twice.
    if (r.w > 0 && r.h > 0 && !entries_.count(k) && seen.insert(k).second) todo.push_back(r);
  }
  if (todo.size() < 2) return;  // one picture is drawn as soon as asked for
  load(todo);
}

// Each picture is read or rasterised straight into its texture's pixels, several at once: no
// second copy of a picture is held while it loads.
void SpriteCache::load(std::vector<Request> todo) {
  struct Job {
    Request r;
    SDL_Texture* texture = nullptr;
    void* pixels = nullptr;
    int pitch = 0;
    bool ok = false, opaque = false;
    std::string why;
  };
  ++batches_;
  // The largest pictures first, so that they do not all land on the last thread.
  std::stable_sort(todo.begin(), todo.end(), [](const Request& a, const Request& b) { return a.w * a.h > b.w * b.h; });
  std::vector<Job> jobs(todo.size());
  for (std::size_t i = 0; i < todo.size(); ++i) {
    Job& j = jobs[i];
    j.r = todo[i];
    // Textures belong to the renderer's thread: made and locked here, filled by the workers.
    j.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, j.r.w, j.r.h);
    if (j.texture && SDL_LockTexture(j.texture, nullptr, &j.pixels, &j.pitch) != 0) {
      SDL_DestroyTexture(j.texture);
      j.texture = nullptr;
    }
    if (!j.texture) j.why = std::string("cannot be kept (") + SDL_GetError() + ")";
  }
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next++) < jobs.size();) {
      Job& j = jobs[i];
      if (j.texture) j.ok = rasteriseInto(j.r, j.pixels, j.pitch, j.opaque, j.why);
    }
  };
  unsigned n = std::min<unsigned>(std::max(1u, std::thread::hardware_concurrency()), 8u);
  n = std::min<unsigned>(n, static_cast<unsigned>(jobs.size()));
  std::vector<std::thread> threads;
  for (unsigned t = 1; t < n; ++t) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  for (Job& j : jobs) {
    const std::string k = key(j.r.name, j.r.w, j.r.h, j.r.grey);
    if (j.texture) SDL_UnlockTexture(j.texture);
    if (!j.ok) {
      if (j.texture) SDL_DestroyTexture(j.texture);
      store(k, j.r.name, j.r.w, j.r.h, nullptr, j.why);
      continue;
    }
    // A picture without transparency is copied, not blended: much cheaper in software.
    SDL_SetTextureBlendMode(j.texture, j.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    Entry e;
    e.texture = j.texture;
    e.opaque = j.opaque;
    e.bytes = static_cast<std::size_t>(j.r.w) * static_cast<std::size_t>(j.r.h) * 4;
    e.lastUse = clock_;
    ++rasterised_;
    bytes_ += e.bytes;
    entries_[k] = e;
  }
}

// Eviction happens here rather than in load(), so textures handed out during a frame stay valid
// while it is drawn; until then bytes_ may exceed budget_.
void SpriteCache::endFrame() {
  evictToBudget(entries_, bytes_, budget_, clock_);
}

}  // namespace dl::sdl
