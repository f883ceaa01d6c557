// Sound for the window: the game's ten sources synthesized after start-up and mixed by us into SDL2's device.
#include "platform/sdl/audio.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace dl::sdl {

SynthSound::~SynthSound() {
  stopWorker_ = true;
  if (worker_.joinable()) worker_.join();
  if (lateWorker_.joinable()) lateWorker_.join();
  if (!left_) close();
}

bool SynthSound::leaveForExit() {
  stopWorker_ = true;
  if (!device_) return false;
  // Once paused, SDL's thread no longer calls back into this object: it may go before the device.
  SDL_PauseAudioDevice(device_, 1);
  left_ = true;
  return true;
}

void SynthSound::close() {
  if (!device_) return;
  // Paused first, so the device's thread stops calling back before it is told to end.
  SDL_PauseAudioDevice(device_, 1);
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SynthSound::callback(void* self, Uint8* stream, int len) {
  auto* me = static_cast<SynthSound*>(self);
  mixVoices(me->voices_.data(), me->voices_.size(), reinterpret_cast<std::int16_t*>(stream),
            static_cast<std::size_t>(len) / sizeof(std::int16_t));
}

namespace {

// ALSA's own reports of a missing card go to stderr line by line; the game says it once itself.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The handler is set in the library SDL loads (the same copy, once loaded): only when there is one.
void silenceAlsaReports() {
  static bool done = false;
  if (done) return;
  done = true;
  void* alsa = SDL_LoadObject("libasound.so.2");
  if (!alsa) {
    SDL_ClearError();
    return;
  }
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  auto set = reinterpret_cast<SetHandler>(SDL_LoadFunction(alsa, "snd_lib_error_set_handler"));
  if (set) set(&quietAlsa);
  SDL_ClearError();
  // Kept loaded: the handler must outlive every use of the library.
}

// Whether the kernel lists a sound card: without one, ALSA has nothing to open.
bool kernelHasSoundCard() {
  std::ifstream in("/proc/asound/cards");
  std::string first;
  return in && std::getline(in, first) && first.find("no soundcards") == std::string::npos;
}

// Whether a driver may find a device here. Sound servers are asked; the drivers that play on the
// machine's own card (sndio plays through ALSA unless told of a server) only when there is one.
bool mayFindDevice(const std::string& driver, bool card) {
  if (driver == "dummy" || driver == "disk") return false;
  if (driver == "alsa") return card;
  if (driver == "sndio") return card || SDL_getenv("AUDIODEVICE");
  if (driver == "dsp") {
    std::ifstream dsp("/dev/dsp");
    return static_cast<bool>(dsp);
  }
  return true;
}

// The drivers SDL would try, in its order, less those that cannot find a device here; empty when
// the player chose one (SDL_AUDIODRIVER) or none is left.
std::string driversToTry() {
  const char* chosen = SDL_getenv("SDL_AUDIODRIVER");
  if (chosen && *chosen) return "";
  const bool card = kernelHasSoundCard();
  std::string list;
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
    const std::string d = SDL_GetAudioDriver(i);
    if (mayFindDevice(d, card)) list += (list.empty() ? "" : ",") + d;
  }
  return list;
}

}  // namespace

bool SynthSound::openDevice() {
  silenceAlsaReports();
  const char* chosen = SDL_getenv("SDL_AUDIODRIVER");
  const bool playerChose = chosen && *chosen;
  const std::string drivers = driversToTry();
  if (!drivers.empty()) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
  // Mono 16-bit at 22 kHz, whatever the device: SDL converts, and the sources stay small. A
  // short buffer keeps the delay of a click low and lets the device close quickly.
  auto tryOpen = [this] {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &SynthSound::callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    return device_ != 0;
  };
  if ((playerChose || !drivers.empty()) && tryOpen()) return true;
  // SDL's last error names only the last driver tried: without a card, the plain reason.
  const std::string why = playerChose || kernelHasSoundCard()
                              ? std::string(SDL_GetError())
                              : "no sound server answered and the machine has no sound card";
  if (log_) log_->info("no sound device (" + why + "); playing silently");
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // As a hint, not the environment: a program the game starts (the browser) is not told.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  silent_ = true;
  if (tryOpen()) return true;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return false;
}

void SynthSound::start() {
  if (worker_.joinable() || made_) return;
  worker_ = std::thread([this] {
    // One source at a time, each through a small window of floating-point samples.
    for (const std::string& name : soundSources()) {
      if (stopWorker_) return;
      if (late(name) && !lateWanted_) continue;
      sources_[name] = synthesize16(name, kRate);
    }
    made_ = true;
  });
}

void SynthSound::makeLate(const std::string& source) {
  if (lateWorker_.joinable() || sources_.count(source)) return;
  lateName_ = source;
  lateMade_ = false;
  lateWorker_ = std::thread([this] {
    if (stopWorker_) return;
    lateSamples_ = synthesize16(lateName_, kRate);
    lateMade_ = true;
  });
}

void SynthSound::poll() {
  if (lateMade_ && lateWorker_.joinable()) {
    lateWorker_.join();
    lateMade_ = false;
    const std::string name = lateName_;
    sources_[name] = std::move(lateSamples_);
    lateSamples_ = {};
    if (device_ && wantedMusic_.count(name)) play(name);
  }
  if (device_ || gaveUp_ || !made_) return;
  if (worker_.joinable()) worker_.join();
  if (!openDevice()) {
    if (log_) log_->error(std::string("sound: even the silent driver failed: ") + SDL_GetError());
    gaveUp_ = true;
    sources_.clear();
    return;
  }
  for (const std::string& m : wantedMusic_) play(m);
  SDL_PauseAudioDevice(device_, 0);
}

void SynthSound::open() {
  lateWanted_ = true;  // waiting anyway: everything at once
  start();
  if (worker_.joinable()) worker_.join();
  poll();
}

void SynthSound::play(const std::string& source) {
  const bool music = isMusic(source);
  if (music) wantedMusic_.insert(source);
  if (late(source)) {
    if (!made_)
      lateWanted_ = true;  // the worker makes it, unless it is past it already
    else if (!sources_.count(source))
      makeLate(source);  // played by poll() once made
  }
  if (!device_) return;  // the worker may still be writing the sources
  auto it = sources_.find(source);
  if (it == sources_.end() || it->second.empty()) return;
  SDL_LockAudioDevice(device_);
  bool playing = false;
  if (music) {
    for (const Voice& v : voices_) playing = playing || v.samples == &it->second;
  }
  if (!playing) {
    // Music always finds a voice: the eight others are the effects', as two are kept for it.
    std::size_t effects = 0;
    for (const Voice& v : voices_) effects += v.samples && !v.loop;
    if (music || effects < kVoices - 2) {
      for (Voice& v : voices_) {
        if (!v.samples) {
          v = {&it->second, 0, music};
          break;
        }
      }
    }
  }
  SDL_UnlockAudioDevice(device_);
}

void SynthSound::stop(const std::string& source) {
  wantedMusic_.erase(source);
  if (!device_) return;
  auto it = sources_.find(source);
  if (it == sources_.end()) return;
  SDL_LockAudioDevice(device_);
  for (Voice& v : voices_) {
    if (v.samples == &it->second) v.samples = nullptr;
  }
  SDL_UnlockAudioDevice(device_);
}

bool SynthSound::isPlaying(const std::string& source) const {
  if (!device_) return wantedMusic_.count(source) > 0;
  auto it = sources_.find(source);
  // Music still being made counts as playing, as before the device opens.
  if (it == sources_.end()) return late(source) && lateWorker_.joinable() && wantedMusic_.count(source) > 0;
  SDL_LockAudioDevice(device_);
  bool playing = false;
  for (const Voice& v : voices_) playing = playing || v.samples == &it->second;
  SDL_UnlockAudioDevice(device_);
  return playing;
}

}  // namespace dl::sdl
