// The game's sounds made from scores of tones (no sample files), and the mixer of playing voices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dl {

// The rate every frontend plays the sources at: mono, 22 kHz.
constexpr int kRate = 22050;

// The samples of one source, mono, in -1..1, at the given rate; empty for an unknown name.
std::vector<float> synthesize(const std::string& source, int rate);
// The same as 16-bit samples, the form the sources are kept and mixed in.
std::vector<std::int16_t> synthesize16(const std::string& source, int rate);
// The ten sources: eight effects, then the two music tracks, which loop.
const std::vector<std::string>& soundSources();
// Whether a source is one of the music tracks: it loops until stopped, has voices of its own
// and is remembered until the sound can play. Every frontend asks this, none keeps a list.
bool isMusic(const std::string& source);

// Adds the playing voices into a buffer of 16-bit mono samples, clipping the sum. Music voices
// wrap around to their start; an effect that reaches its end stops. Used by the device's thread.
struct Voice {
  const std::vector<std::int16_t>* samples = nullptr;  // null: a free voice
  std::size_t at = 0;
  bool loop = false;
};
void mixVoices(Voice* voices, std::size_t count, std::int16_t* out, std::size_t frames);

}  // namespace dl
