// Text layout for every frontend: line breaking with CJK rules and shrink-to-fit, measured by
// the frontend's font.
#include "platform/text_layout.hpp"

#include <algorithm>

namespace dl {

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

int measure(TextMeasure& font, const std::string& s) {
  return s.empty() ? 0 : font.width(s);
}

// Words wider than the box are cut into characters, which may then break anywhere.
std::vector<Piece> measured(const std::vector<Piece>& pieces, TextMeasure& font, int boxW) {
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

TextLayout layoutAt(TextMeasure& font, const std::vector<Piece>& pieces, const std::vector<TextRun>& runs, Color base,
                    int px, int boxW, int boxH) {
  TextLayout out;
  out.px = px;
  out.lineSkip = font.lineSkip();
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
  out.height = n == 0 ? 0 : (n - 1) * out.lineSkip + font.height();
  out.fits = (boxW <= 0 || out.width <= boxW) && (boxH <= 0 || out.height <= boxH);
  return out;
}

}  // namespace

TextLayout layoutText(TextMeasure& font, const std::vector<TextRun>& runs, Color base, int px, int boxW, int boxH,
                      int floorPx) {
  constexpr int kSmallest = 8;
  std::vector<Piece> pieces = splitPieces(runs);
  TextLayout best;
  for (int size = std::max(px, 1);;) {
    if (!font.setSize(size)) return best;
    best = layoutAt(font, pieces, runs, base, size, boxW, boxH);
    if (best.fits || size <= kSmallest) return best;
    // An enlarged text that does not fit tries its own size before anything smaller.
    const int next = size - std::max(1, size / 12);
    size = size > floorPx && next < floorPx ? floorPx : next;
  }
}

}  // namespace dl
