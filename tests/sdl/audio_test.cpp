// Sound: the ten sources are made, and music keeps to its own channel, looping until stopped.
#include "platform/sdl/audio.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/headless/headless.hpp"

namespace dl::sdl {
namespace {

TEST(Audio, EverySourceIsAudibleAndWithinRange) {
  ASSERT_EQ(soundSources().size(), 10u);
  for (const std::string& name : soundSources()) {
    std::vector<float> s = synthesize(name, 22050);
    ASSERT_FALSE(s.empty()) << name;
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.3f) << name;
    EXPECT_LE(peak, 1.0f) << name;
    bool music = name == "as_game" || name == "as_opening";
    EXPECT_EQ(s.size() > 10 * 22050, music) << name << ": music is long, effects are short";
  }
}

TEST(Audio, MusicLoopsUntilStoppedAndEffectsPlayBesideIt) {
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
  CapturingLog log;
  SynthSound sound(&log);
  sound.play("as_opening");  // asked for before the device is open: starts once it is
  sound.open();
  ASSERT_TRUE(sound.opened());
  EXPECT_TRUE(sound.isPlaying("as_opening"));
  sound.play("as_game");
  sound.play("as_btn");
  EXPECT_TRUE(sound.isPlaying("as_opening"));
  EXPECT_TRUE(sound.isPlaying("as_game"));
  EXPECT_TRUE(sound.isPlaying("as_btn"));
  sound.stop("as_opening");
  EXPECT_FALSE(sound.isPlaying("as_opening"));
  EXPECT_TRUE(sound.isPlaying("as_game"));
  SDL_Delay(400);  // the click is over; the music goes on
  EXPECT_FALSE(sound.isPlaying("as_btn"));
  EXPECT_TRUE(sound.isPlaying("as_game"));
}

}  // namespace
}  // namespace dl::sdl
