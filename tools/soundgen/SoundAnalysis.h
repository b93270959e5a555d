#pragma once
// SoundAnalysis: what a sound is like, by numbers, for the generator's report
// and for the tests that check the packaged files after decoding: length,
// peak, RMS, spectral centroid (where its energy sits: a thud is low, coins
// are high), the time to its loudest moment, how long it sounds, and how a
// loop joins its end to its start. Header only, no dependencies.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace tv::soundgen {

struct SoundFacts {
  double seconds = 0;
  double peak = 0;       // largest |sample|, 1 is full scale
  double rms = 0;        // over the whole sound
  double centroid = 0;   // Hz, energy-weighted over the sound
  double peak_time = 0;  // seconds to the loudest 10 ms
  double sounding = 0;   // seconds until the last 10 ms within 40 dB of the loudest
  // The join of a loop: the step from the last sample to the first, in units
  // of the typical step between neighbours in the 50 ms on either side of it
  // (a click is a step far larger than its neighbours'); and the loudness of
  // the quietest 5 ms within its first and last 50 ms against the whole (dB;
  // a gap of silence at the join reads very low).
  double seam_step = 0;
  double head_db = 0, tail_db = 0;
};

namespace analysis_detail {

inline void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double ang = -2 * 3.14159265358979323846 / double(len);
    const std::complex<double> wl(std::cos(ang), std::sin(ang));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1);
      for (size_t k = 0; k < len / 2; ++k) {
        const auto u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= wl;
      }
    }
  }
}

inline double rms_of(const std::vector<float>& x, size_t from, size_t to) {
  if (to <= from) return 0;
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
  return std::sqrt(sum / double(to - from));
}

inline double to_db(double v) { return v > 1e-9 ? 20 * std::log10(v) : -180; }

}  // namespace analysis_detail

/// The facts of a mono sound at `rate`.
inline SoundFacts analyse(const std::vector<float>& x, int rate) {
  using namespace analysis_detail;
  SoundFacts f;
  const size_t n = x.size();
  if (n == 0 || rate <= 0) return f;
  f.seconds = double(n) / rate;
  for (float v : x) f.peak = std::max(f.peak, double(std::abs(v)));
  f.rms = rms_of(x, 0, n);

  // Envelope in 10 ms windows.
  const size_t win = std::max<size_t>(1, size_t(rate / 100));
  std::vector<double> env;
  for (size_t i = 0; i < n; i += win) env.push_back(rms_of(x, i, std::min(n, i + win)));
  const size_t loudest = size_t(std::max_element(env.begin(), env.end()) - env.begin());
  f.peak_time = double(loudest * win) / rate;
  const double floor = env[loudest] * 0.01;
  size_t last = 0;
  for (size_t k = 0; k < env.size(); ++k)
    if (env[k] >= floor) last = k;
  f.sounding = std::min(f.seconds, double((last + 1) * win) / rate);

  // Spectral centroid over Hann frames, weighted by each frame's energy.
  const size_t frame = 2048;
  double weighted = 0, total = 0;
  std::vector<std::complex<double>> buf(frame);
  for (size_t start = 0; start < n; start += frame / 2) {
    for (size_t i = 0; i < frame; ++i) {
      const double w = 0.5 - 0.5 * std::cos(2 * 3.14159265358979323846 * double(i) / double(frame - 1));
      buf[i] = start + i < n ? x[start + i] * w : 0.0;
    }
    fft(buf);
    for (size_t k = 1; k < frame / 2; ++k) {
      const double p = std::norm(buf[k]);
      weighted += p * double(k) * rate / double(frame);
      total += p;
    }
    if (start + frame >= n) break;
  }
  f.centroid = total > 0 ? weighted / total : 0;

  // The join.
  const size_t edge = std::min(n, size_t(rate / 20));
  double steps = 0;
  size_t counted = 0;
  for (size_t i = 1; i < edge; ++i, counted += 2)
    steps += double(x[i] - x[i - 1]) * (x[i] - x[i - 1]) +
             double(x[n - i] - x[n - i - 1]) * (x[n - i] - x[n - i - 1]);
  const double typical = counted > 0 ? std::sqrt(steps / double(counted)) : 0;
  f.seam_step = typical > 0 ? std::abs(double(x[0]) - x[n - 1]) / typical : 0;
  // The quietest 5 ms near each end, so a short gap is not averaged away.
  const size_t slice = std::max<size_t>(1, size_t(rate / 200));
  double head = 1e9, tail = 1e9;
  for (size_t i = 0; i + slice <= edge; i += slice) {
    head = std::min(head, rms_of(x, i, i + slice));
    tail = std::min(tail, rms_of(x, n - i - slice, n - i));
  }
  if (edge < slice) head = tail = rms_of(x, 0, n);
  f.head_db = to_db(head) - to_db(f.rms);
  f.tail_db = to_db(tail) - to_db(f.rms);
  return f;
}

}  // namespace tv::soundgen
