// The float text the recorder writes must be what std::to_chars writes, for every kind of float.
#include "platform/number_text.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

// With no format or precision given, to_chars picks the shortest text that reads back as the same
// float. It writes no terminating zero, so the string must end at r.ptr.
std::string standard(float v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

TEST(NumberText, MatchesToCharsOnChosenValues) {
  // 1e-45f rounds to the smallest subnormal, and 16777216 is 2^24, past which floats skip odd
  // whole numbers.
  const float cases[] = {0.0f,    -0.0f,    1.0f,        0.5f,      360.5f,     720.0f, 1280.0f, -12.25f, 0.1f,
                         0.0001f, 1e-05f,   100000.0f,   123456.0f, 1234567.0f, 1e20f,  3.4e38f, 1e-38f,  1e-45f,
                         0.3f,    2.0f / 3, 16777216.0f, 1e7f,      9999999.0f, 0.001f, 1.5e-7f, 33.333f, 450.0f / 720};
  for (float v : cases) EXPECT_EQ(dl::shortestText(v), standard(v)) << "for " << v;
  EXPECT_EQ(dl::shortestText(std::numeric_limits<float>::infinity()), "inf");
  EXPECT_EQ(dl::shortestText(-std::numeric_limits<float>::infinity()), "-inf");
}

TEST(NumberText, MatchesToCharsOnRandomBitPatternsAndCanvasPositions) {
  std::mt19937 gen(11);
  for (int i = 0; i < 200000; ++i) {
    // Raw bits also reach subnormals and infinities, and the fixed seed repeats the same patterns
    // on each run.
    std::uint32_t bits = gen();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isnan(v)) continue;
    ASSERT_EQ(dl::shortestText(v), standard(v)) << "bits " << bits;
  }
  // Raw patterns spread evenly over the exponents, so only about 1 in 25 has a size between 1 and
  // 1330.
  std::uniform_real_distribution<float> canvas(-50.0f, 1330.0f);
  for (int i = 0; i < 50000; ++i) {
    float v = canvas(gen);
    ASSERT_EQ(dl::shortestText(v), standard(v)) << "value " << v;
  }
}

}  // namespace
