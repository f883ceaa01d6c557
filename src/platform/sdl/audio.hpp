// Sound for the window: the game's ten sources synthesized at start-up and played by SDL2_mixer.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/services.hpp"

namespace dl::sdl {

// The samples of one source, mono, in -1..1, at the given rate; empty for an unknown name.
std::vector<float> synthesize(const std::string& source, int rate);
// The ten sources: eight effects, then the two music tracks, which loop.
const std::vector<std::string>& soundSources();

class SynthSound : public Sound {
 public:
  explicit SynthSound(Log* log) : log_(log) {}
  ~SynthSound() override;
  SynthSound(const SynthSound&) = delete;
  SynthSound& operator=(const SynthSound&) = delete;

  // Makes the sources on a thread of their own; poll() then opens the device. Until then,
  // music asked for is remembered and starts once the device is open.
  void start();
  void poll();
  // Both at once, waiting for the sources.
  void open();
  bool opened() const { return open_; }
  bool silent() const { return silent_; }

  void play(const std::string& source) override;
  void stop(const std::string& source) override;
  bool isPlaying(const std::string& source) const override;

 private:
  struct Source {
    std::vector<Uint8> data;
    Mix_Chunk* chunk = nullptr;
    int channel = -1;  // the reserved channel of a music track
  };
  bool openDevice();

  Log* log_;
  std::thread worker_;
  std::atomic<bool> made_{false};
  std::map<std::string, std::vector<Uint8>> made16_;  // written by the worker until made_
  bool open_ = false;
  bool silent_ = false;
  std::map<std::string, Source> sources_;
  std::set<std::string> wantedMusic_;
};

}  // namespace dl::sdl
