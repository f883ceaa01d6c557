// The game's synthesized sounds through WebAudio.
#include "platform/web/web_sound.hpp"

#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "platform/synth.hpp"

namespace dl::web {

namespace {

// The pointer is a byte address while HEAP16 counts in 16-bit units, so it is halved: address 4096
// is index 2048. subarray gives a view of the program's memory, not a copy.
EM_JS(void, js_sound_load, (const char* name, const std::int16_t* samples, int count, int rate),
      { DalangWeb.soundLoad(UTF8ToString(name), HEAP16.subarray(samples >> 1, (samples >> 1) + count), rate); });
EM_JS(void, js_sound_play, (const char* name, int loop), { DalangWeb.soundPlay(UTF8ToString(name), loop != 0); });
EM_JS(void, js_sound_stop, (const char* name), { DalangWeb.soundStop(UTF8ToString(name)); });

}  // namespace

bool WebSound::make(const std::string& source) {
  if (made_.count(source)) return true;
  if (unknown_.count(source)) return false;
  const std::vector<std::int16_t> samples = synthesize16(source, kRate);
  // No samples means the source has no sound; remembering it in unknown_ keeps later plays from
  // synthesizing it again.
  if (samples.empty()) {
    unknown_.insert(source);
    return false;
  }
  js_sound_load(source.c_str(), samples.data(), static_cast<int>(samples.size()), kRate);
  made_.insert(source);
  return true;
}

bool WebSound::makeOne() {
  for (const std::string& s : soundSources()) {
    if (made_.count(s) || unknown_.count(s)) continue;
    make(s);
    // play() only noted this music in music_ because it was not made yet, so it is started here.
    if (isMusic(s) && music_.count(s)) js_sound_play(s.c_str(), 1);
    return true;
  }
  return false;
}

void WebSound::play(const std::string& source) {
  if (isMusic(source)) {
    music_.insert(source);
    if (made_.count(source)) js_sound_play(source.c_str(), 1);
    return;
  }
  if (make(source)) js_sound_play(source.c_str(), 0);
}

void WebSound::stop(const std::string& source) {
  // Without this, makeOne() would still start a music that was stopped before it was made.
  music_.erase(source);
  js_sound_stop(source.c_str());
}

bool WebSound::isPlaying(const std::string& source) const {
  return music_.count(source) > 0;
}

}  // namespace dl::web
