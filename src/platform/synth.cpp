// The game's ten sounds, synthesized from scores of tones, and the mixer that adds the playing ones.
#include "platform/synth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>

namespace dl {

namespace {

constexpr double kPi = 3.14159265358979323846;

enum class Wave { Sine, Square, Triangle, Noise };

struct Envelope {
  double attack, decay, sustain, release;
};

double midi(int note) {
  return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A score of tones over a buffer of a given length; a looping one wraps tails around to its
// start. It is rendered a window at a time, each window summing its tones in the order they
// were written, so that the samples are the same as from one buffer the size of the sound.
class Synth {
 public:
  Synth(int rate, double seconds, bool loop)
      : rate_(rate), loop_(loop), size_(static_cast<std::size_t>(seconds * rate)) {}

  // One tone from f0 gliding to f1 (exponentially) over its length, shaped by the envelope.
  void tone(double start, double length, double f0, double f1, Wave wave, double amp, Envelope env,
            double vibrato = 0) {
    Tone t{start, length, f0, f1, wave, amp, env, vibrato, 0};
    if (wave == Wave::Noise) {
      // Noise tones draw one after another from one generator: each keeps where its draws begin.
      t.gen = gens_.size();
      gens_.push_back(gen_);
      for (std::size_t k = 0, n = samples(t); k < n; ++k) noise_(gen_);
    }
    tones_.push_back(t);
  }

  void note(double start, double length, int n, Wave wave, double amp, Envelope env) {
    tone(start, length, midi(n), midi(n), wave, amp, env);
  }

  // The whole sound, scaled so that its loudest sample reaches peak.
  std::vector<float> take(float peak) {
    std::vector<float> buf(size_, 0.0f);
    render(0, buf.data(), size_);
    const float scale = peakScale(buf.data(), size_, peak);
    if (scale != 1.0f) {
      for (float& v : buf) v *= scale;
    }
    return buf;
  }

  // The same as take, as 16-bit samples, through a window of kWindow samples: the loudest
  // sample is found in a first pass, the samples are written in a second.
  std::vector<std::int16_t> take16(float peak) {
    constexpr std::size_t kWindow = 65536;
    std::vector<float> window(std::min(kWindow, size_));
    float top = 0;
    for (std::size_t a = 0; a < size_; a += kWindow) {
      const std::size_t n = std::min(kWindow, size_ - a);
      std::fill(window.begin(), window.end(), 0.0f);
      render(a, window.data(), n);
      for (std::size_t k = 0; k < n; ++k) top = std::max(top, std::fabs(window[k]));
    }
    const float scale = top > 0 ? peak / top : 1.0f;
    std::vector<std::int16_t> out(size_);
    for (std::size_t a = 0; a < size_; a += kWindow) {
      const std::size_t n = std::min(kWindow, size_ - a);
      std::fill(window.begin(), window.end(), 0.0f);
      render(a, window.data(), n);
      for (std::size_t k = 0; k < n; ++k) {
        float v = top > 0 ? window[k] * scale : window[k];
        out[a + k] = toSample(v);
      }
    }
    return out;
  }

  static std::int16_t toSample(float v) {
    return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
  }

 private:
  struct Tone {
    double start, length, f0, f1;
    Wave wave;
    double amp;
    Envelope env;
    double vibrato;
    std::size_t gen;  // for noise: the generator as its first draw finds it, in gens_
  };

  std::size_t samples(const Tone& t) const { return static_cast<std::size_t>((t.length + t.env.release) * rate_); }

  static float peakScale(const float* buf, std::size_t n, float peak) {
    float top = 0;
    for (std::size_t k = 0; k < n; ++k) top = std::max(top, std::fabs(buf[k]));
    return top > 0 ? peak / top : 1.0f;
  }

  // Whether buffer places [first, first + n) (wrapped when looping) meet [a, a + count).
  bool meets(std::size_t first, std::size_t n, std::size_t a, std::size_t count) const {
    if (!loop_) return first < a + count && first + n > a && first < size_;
    if (n >= size_) return true;
    const std::size_t f = first % size_;
    return (f < a + count && f + n > a) || (f < a + size_ + count && f + n > a + size_);
  }

  // Adds the tones that reach buffer places [a, a + count) into out (count samples).
  void render(std::size_t a, float* out, std::size_t count) const {
    if (size_ == 0) return;
    for (const Tone& tn : tones_) {
      const std::size_t n = samples(tn);
      const auto first = static_cast<std::size_t>(tn.start * rate_);
      if (!meets(first, n, a, count)) continue;
      std::optional<std::mt19937> gen;
      if (tn.wave == Wave::Noise) gen = gens_[tn.gen];
      std::uniform_real_distribution<double> noise = noise_;
      double phase = 0, f = tn.f0;
      // The glide multiplies the frequency by the same step each sample until the tone's length.
      const double glide = tn.f1 == tn.f0 ? 1.0 : std::pow(tn.f1 / tn.f0, 1.0 / (tn.length * rate_));
      const auto glideEnd = static_cast<std::size_t>(tn.length * rate_);
      for (std::size_t k = 0; k < n; ++k) {
        std::size_t i = first + k;
        if (!loop_ && i >= a + count) break;  // nothing further reaches this window
        double t = static_cast<double>(k) / rate_;
        if (k < glideEnd) f *= glide;
        double fv = tn.vibrato > 0 ? f * (1.0 + 0.012 * std::sin(2 * kPi * tn.vibrato * t)) : f;
        phase += fv / rate_;
        if (phase >= 1.0) phase -= 1.0;
        if (loop_) i %= size_;
        if (i < a || i >= a + count) {
          if (gen) noise(*gen);
          continue;
        }
        double v = 0;
        double s = std::sin(2 * kPi * phase);
        switch (tn.wave) {
          case Wave::Sine:
            v = s;
            break;
          case Wave::Square:  // a clipped sine: square, with softened edges
            v = std::clamp(3.0 * s, -1.0, 1.0);
            break;
          case Wave::Triangle:
            v = 1.0 - 4.0 * std::fabs(phase - 0.5);
            break;
          case Wave::Noise:
            v = noise(*gen);
            break;
        }
        out[i - a] += static_cast<float>(v * tn.amp * level(t, tn.length, tn.env));
      }
    }
  }

  static double level(double t, double length, const Envelope& e) {
    if (t < e.attack) return t / e.attack;
    if (t < e.attack + e.decay) return 1.0 - (1.0 - e.sustain) * (t - e.attack) / e.decay;
    if (t < length) return e.sustain;
    return e.release > 0 ? std::max(0.0, e.sustain * (1.0 - (t - length) / e.release)) : 0.0;
  }

  int rate_;
  bool loop_;
  std::size_t size_;
  std::vector<Tone> tones_;
  std::vector<std::mt19937> gens_;
  std::mt19937 gen_{7};
  std::uniform_real_distribution<double> noise_{-1.0, 1.0};
};

// A sound is its score and the peak it is scaled to.
struct Sound {
  Synth synth;
  float peak;
};

const Envelope kPluck{0.005, 0.12, 0.35, 0.08};
const Envelope kSoft{0.03, 0.2, 0.6, 0.25};
const Envelope kClick{0.001, 0.03, 0.0, 0.005};
const Envelope kPad{0.25, 0.5, 0.7, 0.6};

Sound click(int rate) {
  Synth s(rate, 0.06, false);
  s.tone(0, 0.04, 1500, 900, Wave::Sine, 0.8, kClick);
  s.tone(0, 0.02, 3000, 2500, Wave::Triangle, 0.2, kClick);
  return {std::move(s), 0.6f};
}

Sound win(int rate) {
  Synth s(rate, 0.95, false);
  const int notes[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) {
    double len = i == 3 ? 0.4 : 0.09;
    s.note(i * 0.1, len, notes[i], Wave::Square, 0.35, kPluck);
    s.note(i * 0.1, len, notes[i] + 12, Wave::Sine, 0.12, kPluck);
  }
  s.note(0.3, 0.4, 64, Wave::Triangle, 0.25, kSoft);
  return {std::move(s), 0.8f};
}

Sound lose(int rate) {
  Synth s(rate, 1.3, false);
  const int notes[] = {67, 66, 65};
  for (int i = 0; i < 3; ++i) s.note(i * 0.25, 0.2, notes[i], Wave::Triangle, 0.5, kSoft);
  s.tone(0.75, 0.45, midi(64), midi(63), Wave::Triangle, 0.5, kSoft, 6.0);
  return {std::move(s), 0.8f};
}

Sound sleep(int rate) {
  Synth s(rate, 2.2, false);
  const int notes[] = {76, 72, 69, 65, 64};
  for (int i = 0; i < 5; ++i) s.note(i * 0.34, i == 4 ? 0.6 : 0.3, notes[i], Wave::Sine, 0.45, kPad);
  s.note(0, 1.6, 48, Wave::Sine, 0.15, kPad);
  return {std::move(s), 0.7f};
}

Sound gameOver(int rate) {
  Synth s(rate, 2.4, false);
  const int notes[] = {69, 67, 64, 62, 60};
  for (int i = 0; i < 5; ++i) s.note(i * 0.3, i == 4 ? 0.9 : 0.26, notes[i], Wave::Triangle, 0.45, kSoft);
  s.note(0, 1.2, 45, Wave::Sine, 0.3, kPad);
  s.note(1.2, 0.9, 41, Wave::Sine, 0.3, kPad);
  return {std::move(s), 0.8f};
}

Sound sweep(int rate, double from, double to) {
  Synth s(rate, 0.45, false);
  s.tone(0, 0.35, from, to, Wave::Square, 0.3, {0.01, 0.05, 0.8, 0.08});
  s.tone(0, 0.35, from * 2, to * 2, Wave::Sine, 0.1, {0.01, 0.05, 0.8, 0.08});
  return {std::move(s), 0.6f};
}

Sound bump(int rate) {
  Synth s(rate, 0.3, false);
  s.tone(0, 0.18, 160, 55, Wave::Sine, 0.9, {0.002, 0.08, 0.4, 0.08});
  s.tone(0, 0.04, 1, 1, Wave::Noise, 0.35, {0.001, 0.03, 0.0, 0.01});
  return {std::move(s), 0.85f};
}

// The game's music: a bright tune over C G Am F with bass, a soft kick and hats; 8 bars.
Sound gameMusic(int rate) {
  const double beat = 60.0 / 132.0;
  Synth s(rate, 32 * beat, true);
  const int roots[] = {48, 43, 45, 41, 48, 43, 41, 43};
  // Eighth notes per bar, 0 a rest.
  const int tune[8][8] = {{72, 0, 76, 79, 76, 0, 74, 72},  {71, 0, 74, 79, 74, 0, 72, 71},
                          {69, 0, 72, 76, 74, 72, 71, 69}, {65, 69, 72, 0, 74, 0, 72, 0},
                          {72, 0, 76, 79, 81, 79, 76, 74}, {71, 74, 79, 0, 77, 76, 74, 0},
                          {69, 72, 77, 0, 76, 74, 72, 69}, {67, 0, 71, 74, 79, 0, 0, 0}};
  for (int bar = 0; bar < 8; ++bar) {
    double t0 = bar * 4 * beat;
    for (int i = 0; i < 8; ++i) {
      if (tune[bar][i]) s.note(t0 + i * beat / 2, beat / 2 * 0.8, tune[bar][i], Wave::Square, 0.16, kPluck);
    }
    for (int b = 0; b < 4; ++b) {
      int r = roots[bar] + (b % 2 ? 7 : 0);
      s.note(t0 + b * beat, beat * 0.7, r, Wave::Triangle, 0.3, kPluck);
      s.tone(t0 + b * beat, 0.09, 110, 45, Wave::Sine, b % 2 ? 0.0 : 0.35, {0.002, 0.06, 0.2, 0.03});
      s.tone(t0 + (b + 0.5) * beat, 0.02, 1, 1, Wave::Noise, 0.05, {0.001, 0.015, 0.0, 0.01});
    }
    // Chord tones, quiet, on each half bar.
    for (int h = 0; h < 2; ++h) {
      for (int k : {12, 16, 19}) {
        int third = (roots[bar] == 45) ? 15 : 16;  // A minor
        s.note(t0 + h * 2 * beat, beat * 1.6, roots[bar] + (k == 16 ? third : k), Wave::Sine, 0.05, kPad);
      }
    }
  }
  return {std::move(s), 0.5f};
}

// The opening's music: slow arpeggios over Am F C G with a gentle melody; 8 bars.
Sound openingMusic(int rate) {
  const double beat = 60.0 / 80.0;
  Synth s(rate, 32 * beat, true);
  const int chords[8][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62},
                            {57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {52, 56, 59}};
  const int tune[8][4] = {{76, 0, 72, 74}, {72, 0, 69, 0},  {67, 0, 72, 76}, {74, 0, 0, 0},
                          {76, 0, 79, 76}, {77, 0, 76, 72}, {74, 0, 71, 72}, {71, 0, 0, 0}};
  for (int bar = 0; bar < 8; ++bar) {
    double t0 = bar * 4 * beat;
    for (int i = 0; i < 8; ++i) {
      int n = chords[bar][i % 3] + (i >= 3 && i < 6 ? 12 : 0);
      s.note(t0 + i * beat / 2, beat * 0.9, n, Wave::Sine, 0.14, kSoft);
    }
    s.note(t0, 4 * beat * 0.95, chords[bar][0] - 12, Wave::Sine, 0.2, kPad);
    for (int b = 0; b < 4; ++b) {
      bool held = b < 3 && tune[bar][b + 1] == 0;  // a rest after a note lets it ring on
      if (tune[bar][b]) s.note(t0 + b * beat, beat * (held ? 1.8 : 0.9), tune[bar][b], Wave::Triangle, 0.22, kSoft);
    }
  }
  return {std::move(s), 0.45f};
}

}  // namespace

const std::vector<std::string>& soundSources() {
  static const std::vector<std::string> names = {"as_btn",      "as_win",        "as_lose", "as_sleep", "as_gameover",
                                                 "as_speed_up", "as_speed_down", "as_zhui", "as_game",  "as_opening"};
  return names;
}

bool isMusic(const std::string& source) {
  constexpr std::size_t kMusicTracks = 2;  // the last of the sources
  const std::vector<std::string>& all = soundSources();
  return std::find(all.end() - kMusicTracks, all.end(), source) != all.end();
}

namespace {

std::optional<Sound> score(const std::string& source, int rate) {
  if (source == "as_btn") return click(rate);
  if (source == "as_win") return win(rate);
  if (source == "as_lose") return lose(rate);
  if (source == "as_sleep") return sleep(rate);
  if (source == "as_gameover") return gameOver(rate);
  if (source == "as_speed_up") return sweep(rate, 300, 1100);
  if (source == "as_speed_down") return sweep(rate, 1100, 300);
  if (source == "as_zhui") return bump(rate);
  if (source == "as_game") return gameMusic(rate);
  if (source == "as_opening") return openingMusic(rate);
  return std::nullopt;
}

}  // namespace

std::vector<float> synthesize(const std::string& source, int rate) {
  std::optional<Sound> s = score(source, rate);
  return s ? s->synth.take(s->peak) : std::vector<float>{};
}

std::vector<std::int16_t> synthesize16(const std::string& source, int rate) {
  // Without a floating-point buffer the length of the sound: its longest is two megabytes.
  std::optional<Sound> s = score(source, rate);
  return s ? s->synth.take16(s->peak) : std::vector<std::int16_t>{};
}

void mixVoices(Voice* voices, std::size_t count, std::int16_t* out, std::size_t frames) {
  // A sum wider than a sample, clipped once at the end, as two loud sounds together should be.
  constexpr std::size_t kChunk = 256;
  std::int32_t sum[kChunk];
  for (std::size_t done = 0; done < frames;) {
    const std::size_t n = std::min(kChunk, frames - done);
    std::fill(sum, sum + n, 0);
    for (std::size_t v = 0; v < count; ++v) {
      Voice& voice = voices[v];
      if (!voice.samples) continue;
      const std::vector<std::int16_t>& src = *voice.samples;
      for (std::size_t k = 0; k < n && voice.samples; ++k) {
        if (voice.at >= src.size()) {
          if (!voice.loop || src.empty()) {
            voice.samples = nullptr;
            break;
          }
          voice.at = 0;
        }
        sum[k] += src[voice.at++];
      }
      // An effect that ended exactly here is free at once, not a buffer later.
      if (voice.samples && !voice.loop && voice.at >= src.size()) voice.samples = nullptr;
    }
    for (std::size_t k = 0; k < n; ++k) out[done + k] = static_cast<std::int16_t>(std::clamp(sum[k], -32768, 32767));
    done += n;
  }
}

}  // namespace dl
