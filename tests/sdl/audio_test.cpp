// Sound: the ten sources are made, and music keeps to its own channel, looping until stopped.
#include "platform/sdl/audio.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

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

TEST(Audio, TheOpeningsMusicIsMadeWhenFirstAskedForAndThenPlays) {
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
  CapturingLog log;
  SynthSound sound(&log);
  sound.start();  // as the window does: nobody has asked for the opening's music yet
  for (int i = 0; i < 500 && !sound.opened(); ++i) {
    sound.poll();
    SDL_Delay(10);
  }
  ASSERT_TRUE(sound.opened());
  EXPECT_TRUE(sound.made("as_game"));
  EXPECT_FALSE(sound.made("as_opening"));
  sound.play("as_opening");
  EXPECT_TRUE(sound.isPlaying("as_opening"));  // being made: counted as playing, as before the device opens
  for (int i = 0; i < 500 && !sound.made("as_opening"); ++i) {
    SDL_Delay(10);
    sound.poll();
  }
  ASSERT_TRUE(sound.made("as_opening"));
  SDL_Delay(300);
  EXPECT_TRUE(sound.isPlaying("as_opening"));  // in a voice once made, looping on
  sound.stop("as_opening");
  EXPECT_FALSE(sound.isPlaying("as_opening"));
}

TEST(Audio, QuittingPausesTheDeviceAtOnceAndLeavesItForTheProcessEnd) {
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
  SDL_AudioDeviceID id = 0;
  {
    CapturingLog log;
    SynthSound sound(&log);
    sound.open();
    ASSERT_TRUE(sound.opened());
    id = sound.device();
    sound.play("as_game");
    EXPECT_EQ(SDL_GetAudioDeviceStatus(id), SDL_AUDIO_PLAYING);
    EXPECT_TRUE(sound.leaveForExit());
    EXPECT_EQ(SDL_GetAudioDeviceStatus(id), SDL_AUDIO_PAUSED);
  }
  // Gone with its sounds, the object did not close the paused device (that would wait).
  EXPECT_EQ(SDL_GetAudioDeviceStatus(id), SDL_AUDIO_PAUSED);
  SDL_CloseAudioDevice(id);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST(Audio, MixerWrapsMusicEndsEffectsAndClipsTheSum) {
  const std::vector<std::int16_t> music = {1000, 2000, 3000};
  const std::vector<std::int16_t> effect = {30000, 30000};
  Voice voices[3] = {{&music, 1, true}, {&effect, 0, false}, {}};
  std::int16_t out[6] = {};
  mixVoices(voices, 3, out, 6);
  // The music goes on from where it was and wraps; the effect adds, clipped, then stops.
  EXPECT_EQ(out[0], 32000);
  EXPECT_EQ(out[1], 32767);
  EXPECT_EQ(out[2], 1000);
  EXPECT_EQ(out[3], 2000);
  EXPECT_EQ(out[4], 3000);
  EXPECT_EQ(out[5], 1000);
  EXPECT_EQ(voices[1].samples, nullptr) << "a finished effect frees its voice";
  EXPECT_EQ(voices[0].samples, &music);
  EXPECT_EQ(voices[0].at, 1u);
  const std::vector<std::int16_t> low = {-30000};
  Voice two[2] = {{&low, 0, true}, {&low, 0, true}};
  std::int16_t o = 0;
  mixVoices(two, 2, &o, 1);
  EXPECT_EQ(o, -32768);
}

TEST(Audio, SourcesAreKeptAsSixteenBitSamplesOfTheSynthesis) {
  std::vector<float> f = synthesize("as_btn", 22050);
  std::vector<std::int16_t> s = synthesize16("as_btn", 22050);
  ASSERT_EQ(f.size(), s.size());
  for (std::size_t i = 0; i < s.size(); i += 97) EXPECT_NEAR(s[i], f[i] * 32767.0f, 1.0f) << i;
}

}  // namespace
}  // namespace dl::sdl
