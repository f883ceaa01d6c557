// The portable save file and its text code.
#include "platform/portable_save.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace dl {

namespace {

// Turns a save's values and history rows into checksummed text and back, and wraps that text as a
// code of URL-friendly characters. Reading runs in a fixed order: a code is unwrapped first, then
// the header is checked, then the sum, and only then are the lines parsed. Every rejection goes
// through refuse, which throws, so a caller gets a complete PortableSave or none.
const std::string kHeader = "dalang-save 1";
const std::string kCodePrefix = "DALANG1-";
const char* kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// FNV-1a over the bytes: enough to tell a file cut short or changed by hand or by a chat app.
std::uint32_t checksum(const std::string& s) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : s) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

std::string hex(std::uint32_t v) {
  // Eight digits and the terminating NUL; zero padding keeps the width fixed, so sums can be
  // compared as text.
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08x", v);
  return buf;
}

bool wholeNumber(const std::string& s, std::int32_t& out) {
  // The longest 32-bit number, -2147483648, has 11 characters, so the cap loses no valid value.
  if (s.empty() || s.size() > 12) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

// A key the game could have written: letters, digits and "_" (no "=", no line breaks).
bool plainKey(const std::string& k) {
  if (k.empty() || k.size() > 64) return false;
  for (char c : k) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string toBase64(const std::string& in) {
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : in) {
    // Bits already written out shift off the top of the unsigned accumulator; only the low "bits"
    // bits still count.
    acc = (acc << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += kBase64[(acc >> bits) & 63];
    }
  }
  // The 2 or 4 bits left over are filled with zeros on the right, without "=" padding: the byte 77
  // gives 19 and then 16, "TQ".
  if (bits > 0) out += kBase64[(acc << (6 - bits)) & 63];
  return out;
}

bool fromBase64(const std::string& in, std::string& out) {
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : in) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;  // a chat app may wrap it
    const char* at = std::strchr(kBase64, c);
    // strchr also finds the string's own terminator, so a NUL byte would otherwise pass as index
    // 64.
    if (!at || c == '\0') return false;
    acc = (acc << 6) | static_cast<std::uint32_t>(at - kBase64);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  // Fewer than 8 leftover bits are dropped unchecked; spotting a shortened code is left to
  // readSaveFile's checks.
  return true;
}

std::string trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

[[noreturn]] void refuse(const std::string& why) {
  throw SaveFileError(why);
}

}  // namespace

std::int32_t PortableSave::day() const {
  auto it = values.find("game_day_num");
  return it == values.end() ? 0 : it->second;
}

std::int32_t PortableSave::savings() const {
  auto it = values.find("total_money");
  return it == values.end() ? 0 : it->second;
}

std::string writeSaveFile(const PortableSave& save) {
  std::string body = kHeader + "\n";
  // The map yields keys in sorted order, so equal values give equal text.
  for (const auto& [key, value] : save.values) body += key + "=" + std::to_string(value) + "\n";
  for (const HistoryRow& r : save.history)
    body += "#" + std::to_string(r.day) + " " + std::to_string(r.savings) + " " + std::to_string(r.mortgage) + "\n";
  return body + "sum " + hex(checksum(body)) + "\n";
}

PortableSave readSaveFile(const std::string& given) {
  std::string text = trimmed(given);
  if (text.compare(0, kCodePrefix.size(), kCodePrefix) == 0) {
    std::string file;
    if (!fromBase64(text.substr(kCodePrefix.size()), file)) refuse("存档码不完整或被改动过，请重新复制一次。");
    text = trimmed(file);
  }
  if (isSqliteSave(given)) refuse("这是电脑版的旧存档文件，只能在电脑版里导入。");
  if (text.compare(0, kHeader.size(), kHeader) != 0 || (text.size() > kHeader.size() && text[kHeader.size()] != '\n'))
    refuse("这不是大朗的日子的存档。");
  const std::size_t sumAt = text.rfind("\nsum ");
  if (sumAt == std::string::npos) refuse("存档不完整（缺了结尾），请重新导出一次。");
  // The +1 keeps the line break that writeSaveFile had summed. With "dalang-save 1\nday=3\nsum
  // ...", sumAt is 19, the body is 20 bytes and the digits start at 24.
  const std::string body = text.substr(0, sumAt + 1);
  if (trimmed(text.substr(sumAt + 5)) != hex(checksum(body))) refuse("存档不完整或被改动过，请重新导出一次。");

  PortableSave out;
  std::istringstream in(body);
  std::string line;
  std::getline(in, line);  // the header
  std::int32_t lastDay = INT32_MIN;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '#') {
      std::istringstream row(line.substr(1));
      std::string d, s, m, extra;
      HistoryRow r;
      // Exactly three numbers, with days strictly rising: a second row for day 4 after day 4 is
      // refused.
      if (!(row >> d >> s >> m) || (row >> extra) || !wholeNumber(d, r.day) || !wholeNumber(s, r.savings) ||
          !wholeNumber(m, r.mortgage) || r.day <= lastDay)
        refuse("存档里有一行读不懂：" + line);
      lastDay = r.day;
      out.history.push_back(r);
      continue;
    }
    const std::size_t eq = line.find('=');
    std::int32_t v = 0;
    // The split is at the first "=", so "a=1=2" fails as a number; a repeated key is refused
    // rather than overwritten.
    if (eq == std::string::npos || !plainKey(line.substr(0, eq)) || !wholeNumber(line.substr(eq + 1), v) ||
        out.values.count(line.substr(0, eq)))
      refuse("存档里有一行读不懂：" + line);
    out.values[line.substr(0, eq)] = v;
  }
  if (!out.values.count("first_game")) refuse("这个存档里还没有开始过游戏。");
  return out;
}

std::string saveCode(const std::string& file) {
  return kCodePrefix + toBase64(file);
}

bool isSqliteSave(const std::string& bytes) {
  // The explicit length 16 keeps the NUL that ends SQLite's magic; shorter input simply compares
  // unequal.
  return bytes.compare(0, 16, std::string("SQLite format 3\0", 16)) == 0;
}

}  // namespace dl
