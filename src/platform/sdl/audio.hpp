// Sound for the window: the game's ten sources synthesized after start-up and mixed by us into SDL2's device.
#pragma once

#include <SDL.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/services.hpp"
#include "platform/synth.hpp"

namespace dl::sdl {

using dl::kRate;
using dl::mixVoices;
using dl::soundSources;
using dl::synthesize;
using dl::synthesize16;
using dl::Voice;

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
  // Stops the sound and closes the device (SDL waits for its thread to drain two periods).
  void close();
  // Quitting: stops the sound at once and leaves the paused device to the process's end, so
  // that quitting does not wait for the drain. True when a device was left (SDL_Quit would
  // close it and wait: quit SDL's other subsystems instead).
  bool leaveForExit();
  bool opened() const { return device_ != 0; }
  SDL_AudioDeviceID device() const { return device_; }
  bool silent() const { return silent_; }
  // Whether the source's samples are made (the opening's music waits until it is asked for).
  bool made(const std::string& source) const { return sources_.count(source) > 0; }

  void play(const std::string& source) override;
  void stop(const std::string& source) override;
  bool isPlaying(const std::string& source) const override;

 private:
  static constexpr std::size_t kVoices = 10;  // two music tracks and eight effects at once
  static void callback(void* self, Uint8* stream, int len);
  bool openDevice();
  // The opening's music, the longest source, heard only at a game's start: made when asked for.
  static bool late(const std::string& source) { return source == "as_opening"; }
  void makeLate(const std::string& source);

  Log* log_;
  std::thread worker_;
  std::atomic<bool> made_{false};
  std::atomic<bool> stopWorker_{false};
  // Written by the worker until made_, then read only: the voices point into it.
  std::map<std::string, std::vector<std::int16_t>> sources_;
  std::atomic<bool> lateWanted_{false};  // asked for before the worker reached it
  // A late source being made on a thread of its own, moved into sources_ by poll().
  std::thread lateWorker_;
  std::atomic<bool> lateMade_{false};
  std::string lateName_;
  std::vector<std::int16_t> lateSamples_;
  SDL_AudioDeviceID device_ = 0;
  bool silent_ = false;
  bool gaveUp_ = false;
  bool left_ = false;
  std::array<Voice, kVoices> voices_{};  // shared with the device's thread, under its lock
  std::set<std::string> wantedMusic_;
};

}  // namespace dl::sdl
