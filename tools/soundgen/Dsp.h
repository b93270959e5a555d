#pragma once
// Dsp: the few building blocks every generated sound is made of. Mono float
// buffers at a given rate; noise only from a seeded generator, so the same
// seed always gives the same samples.
//
// Invariants:
//  - Nothing here reads the clock or a global random source.
//  - A "circular" sound is one period of a loop: its last sample runs on into
//    its first. Events placed past the end wrap to the start, and filters run
//    over it as if it had always been playing (`circular`).

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Random.h"

namespace tv::soundgen {

constexpr double kPi = 3.14159265358979323846;

struct Sound {
  int rate = 44100;
  std::vector<float> samples;

  double seconds() const { return rate > 0 ? double(samples.size()) / rate : 0; }
  size_t at(double t) const { return size_t(t * rate + 0.5); }
};

/// A silent sound of `seconds`.
Sound silence(int rate, double seconds);

/// Noise from one seeded generator.
class Noise {
 public:
  explicit Noise(uint64_t seed) : rng_(seed) {}
  /// Uniform in [-1, 1).
  float white() { return float(rng_.randf() * 2.0 - 1.0); }
  double uniform() { return rng_.randf(); }
  double range(double lo, double hi) { return lo + (hi - lo) * rng_.randf(); }
  int64_t pick(int64_t lo, int64_t hi) { return rng_.randi_range(lo, hi); }

 private:
  SeededRng rng_;
};

/// Two-pole filter (the cookbook biquads).
class Biquad {
 public:
  static Biquad lowpass(double rate, double freq, double q = 0.7071);
  static Biquad highpass(double rate, double freq, double q = 0.7071);
  /// Peak gain 1 at `freq`.
  static Biquad bandpass(double rate, double freq, double q);
  float process(float x);
  /// Moves the centre without touching the state (for swept filters).
  void set_bandpass(double rate, double freq, double q);
  void set_lowpass(double rate, double freq, double q = 0.7071);

 private:
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

/// One-pole smoothing low-pass.
class OnePole {
 public:
  OnePole(double rate, double freq);
  float process(float x);

 private:
  double a = 0, y = 0;
};

/// A small Schroeder reverb (four combs, two all-passes), wet only.
class Reverb {
 public:
  Reverb(int rate, double room_seconds, double damping);
  float process(float x);

 private:
  struct Line {
    std::vector<float> buf;
    size_t pos = 0;
    float store = 0;
  };
  std::vector<Line> combs_, passes_;
  float feedback_, damp_;
};

/// Runs `process` over the sound as one period of a loop: twice through, the
/// second pass kept, so the filter's state at the start is the one it has at
/// the end.
void circular(Sound& s, const std::function<float(float)>& process);

/// Adds `src` into `dst` from `start` samples on, times `gain`; with `wrap`
/// what falls past the end comes in again at the start.
void mix_into(Sound& dst, const Sound& src, size_t start, float gain = 1.f, bool wrap = false);

/// Exponential decay envelope value at t: reaches -60 dB at `t60`.
inline double decay(double t, double t60) { return t < 0 ? 0 : std::pow(0.001, t / t60); }

/// A sum of decaying sine partials (struck metal, wood, bells): each row is
/// {frequency, amplitude, t60}. `attack` seconds of linear rise.
struct Partial {
  double freq, amp, t60;
};
Sound modal(int rate, double seconds, const std::vector<Partial>& partials, double attack = 0.0005,
            double phase_seed = 0);

/// A burst of white noise through a band-pass, shaped by attack and decay.
Sound noise_burst(int rate, double seconds, double centre, double q, double attack, double t60, Noise& noise);

/// A plucked string (Karplus-Strong with a fractional all-pass tuning):
/// `brightness` 0..1 colours the pluck, `t60` is how long it rings.
Sound pluck(int rate, double freq, double seconds, double brightness, double t60, Noise& noise);

/// Scales to the given peak (linear); a silent sound stays silent.
void normalize_peak(Sound& s, float peak);
/// Linear fades at both ends (seconds).
void fade(Sound& s, double in_seconds, double out_seconds);
/// Largest absolute sample.
float peak_of(const Sound& s);

double midi_to_hz(double midi);

}  // namespace tv::soundgen
