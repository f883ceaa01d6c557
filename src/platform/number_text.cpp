// The shortest float text that reads back the same, in plain or exponent form.
#include "platform/number_text.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace dl {

namespace {

struct Digits {
  bool negative = false;
  std::string digits;  // no leading or trailing zeros
  int exponent = 0;    // of the first digit
};

// The fewest significant digits that read back as v, correctly rounded.
Digits shortestDigits(float v) {
  char buf[48];
  for (int p = 1; p <= 9; ++p) {
    std::snprintf(buf, sizeof buf, "%.*e", p - 1, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
  Digits d;
  const char* c = buf;
  if (*c == '-') {
    d.negative = true;
    ++c;
  }
  for (; *c && *c != 'e'; ++c) {
    if (*c != '.') d.digits += *c;
  }
  d.exponent = *c == 'e' ? std::atoi(c + 1) : 0;
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// A whole number is written with its exact digits, as printf's plain form writes it.
std::string plainForm(const Digits& d, float v) {
  const int n = static_cast<int>(d.digits.size());
  if (d.exponent < 0) return "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
  if (d.exponent + 1 >= n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", std::fabs(static_cast<double>(v)));
    return buf;
  }
  const auto whole = static_cast<std::size_t>(d.exponent + 1);
  return d.digits.substr(0, whole) + "." + d.digits.substr(whole);
}

std::string exponentForm(const Digits& d) {
  std::string out = d.digits.substr(0, 1);
  if (d.digits.size() > 1) out += "." + d.digits.substr(1);
  const int e = std::abs(d.exponent);
  out += d.exponent < 0 ? "e-" : "e+";
  if (e < 10) out += '0';
  return out + std::to_string(e);
}

}  // namespace

std::string shortestText(float v) {
  if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  if (v == 0) return std::signbit(v) ? "-0" : "0";
  const Digits d = shortestDigits(v);
  const std::string plain = plainForm(d, v), exponent = exponentForm(d);
  // The shorter form wins; a tie goes to the plain one.
  return (d.negative ? "-" : "") + (exponent.size() < plain.size() ? exponent : plain);
}

}  // namespace dl
