/*
 * Makes and shapes mono sample buffers: the generators start from silence() and fill it with
 * decaying sines, filtered noise or a plucked delay line, and other functions then mix, filter,
 * scale or fade a buffer in place. Biquad, OnePole and Reverb take one sample per call and keep
 * their history between calls, so samples must go in order and each separate sound needs its own
 * object. Noise-based generators draw from the caller's Noise, so the order in which they are
 * called decides what each one gets.
 */
#include "tools/soundgen/Dsp.h"

#include <algorithm>

namespace tv::soundgen {

Sound silence(int rate, double seconds) {
  Sound s;
  s.rate = rate;
  s.samples.assign(size_t(std::max(0.0, seconds) * rate + 0.5), 0.f);
  return s;
}

// --- filters ------------------------------------------------------------------

namespace {

struct Coeffs {
  double b0, b1, b2, a1, a2;
};

Coeffs lowpass_coeffs(double rate, double freq, double q) {
  // The clamp keeps w below pi, so sin(w) and alpha stay positive and the filter is stable for a
  // positive q. At 44100 Hz a cutoff above 21609 Hz is treated as 21609.
  const double w = 2 * kPi * std::clamp(freq, 1.0, rate * 0.49) / rate;
  const double alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
  return {(1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
}

Coeffs highpass_coeffs(double rate, double freq, double q) {
  const double w = 2 * kPi * std::clamp(freq, 1.0, rate * 0.49) / rate;
  const double alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
  return {(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
}

Coeffs bandpass_coeffs(double rate, double freq, double q) {
  const double w = 2 * kPi * std::clamp(freq, 1.0, rate * 0.49) / rate;
  const double alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
  return {alpha / a0, 0, -alpha / a0, -2 * c / a0, (1 - alpha) / a0};
}

}  // namespace

Biquad Biquad::lowpass(double rate, double freq, double q) {
  Biquad f;
  f.set_lowpass(rate, freq, q);
  return f;
}

Biquad Biquad::highpass(double rate, double freq, double q) {
  Biquad f;
  const Coeffs c = highpass_coeffs(rate, freq, q);
  f.b0 = c.b0, f.b1 = c.b1, f.b2 = c.b2, f.a1 = c.a1, f.a2 = c.a2;
  return f;
}

Biquad Biquad::bandpass(double rate, double freq, double q) {
  Biquad f;
  f.set_bandpass(rate, freq, q);
  return f;
}

void Biquad::set_bandpass(double rate, double freq, double q) {
  const Coeffs c = bandpass_coeffs(rate, freq, q);
  b0 = c.b0, b1 = c.b1, b2 = c.b2, a1 = c.a1, a2 = c.a2;
}

void Biquad::set_lowpass(double rate, double freq, double q) {
  const Coeffs c = lowpass_coeffs(rate, freq, q);
  b0 = c.b0, b1 = c.b1, b2 = c.b2, a1 = c.a1, a2 = c.a2;
}

float Biquad::process(float x) {
  const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
  // The history shifts oldest first; setting x1 before x2 would lose a sample. It holds plain
  // inputs and outputs, not values scaled by coefficients, so set_lowpass or set_bandpass can
  // change the coefficients between samples.
  x2 = x1, x1 = x, y2 = y1, y1 = y;
  return float(y);
}

OnePole::OnePole(double rate, double freq) : a(1 - std::exp(-2 * kPi * freq / rate)) {}

float OnePole::process(float x) {
  y += a * (x - y);
  return float(y);
}

// --- reverb -------------------------------------------------------------------

Reverb::Reverb(int rate, double room_seconds, double damping) {
  // Mutually prime-ish delays, scaled from 44.1 kHz.
  const double scale = rate / 44100.0;
  for (int d : {1557, 1617, 1491, 1422}) combs_.push_back({std::vector<float>(size_t(d * scale) + 1)});
  for (int d : {225, 556}) passes_.push_back({std::vector<float>(size_t(d * scale) + 1)});
  // Each comb's loop loses 60 dB over room_seconds.
  const double mean_delay = 1522.0 * scale / rate;
  // One gain serves all four combs, from their average delay. With room_seconds 1.6 that delay is
  // about 0.0345 s, so each trip keeps 0.001^(0.0345/1.6), about 0.86. The floor of 0.05 stops a
  // zero room from dividing by zero.
  feedback_ = float(std::pow(0.001, mean_delay / std::max(0.05, room_seconds)));
  damp_ = float(std::clamp(damping, 0.0, 0.95));
}

float Reverb::process(float x) {
  float out = 0;
  for (Line& c : combs_) {
    // The oldest sample is read before the new one replaces it, so input is first heard a full
    // comb length later: at 44100 Hz the shortest has 1423 slots, about 32 ms.
    const float y = c.buf[c.pos];
    c.store = y * (1 - damp_) + c.store * damp_;
    c.buf[c.pos] = x + c.store * feedback_;
    c.pos = (c.pos + 1) % c.buf.size();
    out += y;
  }
  out *= 0.25f;
  for (Line& a : passes_) {
    const float b = a.buf[a.pos];
    const float y = -out + b;
    a.buf[a.pos] = out + b * 0.5f;
    a.pos = (a.pos + 1) % a.buf.size();
    out = y;
  }
  return out;
}

// --- buffers ------------------------------------------------------------------

void circular(Sound& s, const std::function<float(float)>& process) {
  // This pass only warms up the filter: it drops the results and leaves the samples unfiltered for
  // the second pass.
  for (float x : s.samples) process(x);
  for (float& x : s.samples) x = process(x);
}

void mix_into(Sound& dst, const Sound& src, size_t start, float gain, bool wrap) {
  const size_t n = dst.samples.size();
  if (n == 0) return;
  for (size_t i = 0; i < src.samples.size(); ++i) {
    size_t j = start + i;
    if (j >= n) {
      if (!wrap) break;
      // Modulo rather than one subtraction, so a source longer than dst folds round several times.
      // With n = 100 and start 95, source sample 7 lands on 2.
      j %= n;
    }
    dst.samples[j] += src.samples[i] * gain;
  }
}

Sound modal(int rate, double seconds, const std::vector<Partial>& partials, double attack,
            double phase_seed) {
  Sound s = silence(rate, seconds);
  for (size_t k = 0; k < partials.size(); ++k) {
    const Partial& p = partials[k];
    // Partials above half the rate would fold back as false lower tones, so at 44100 Hz those from
    // 21168 Hz up are left out.
    if (p.freq >= rate * 0.48) continue;
    const double w = 2 * kPi * p.freq / rate, phase = phase_seed * (k + 1) * 1.7;
    // Per-sample decay factor, so the loop stays cheap.
    const double step = std::pow(0.001, 1.0 / (p.t60 * rate));
    double env = p.amp;
    for (size_t i = 0; i < s.samples.size(); ++i) {
      const double t = double(i) / rate;
      const double rise = attack > 0 && t < attack ? t / attack : 1.0;
      s.samples[i] += float(env * rise * std::sin(w * double(i) + phase));
      env *= step;
    }
  }
  return s;
}

Sound noise_burst(int rate, double seconds, double centre, double q, double attack, double t60,
                  Noise& noise) {
  Sound s = silence(rate, seconds);
  Biquad bp = Biquad::bandpass(rate, centre, q);
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const double t = double(i) / rate;
    // The decay counts from the end of the attack, where both give 1. A zero attack goes straight
    // to the decay, so nothing is divided by zero.
    const double env = t < attack ? t / attack : decay(t - attack, t60);
    s.samples[i] = float(bp.process(noise.white()) * env);
  }
  return s;
}

Sound pluck(int rate, double freq, double seconds, double brightness, double t60, Noise& noise) {
  Sound s = silence(rate, seconds);
  const double period = rate / std::clamp(freq, 20.0, rate / 4.0);
  // The averaging loop filter adds half a sample; the all-pass makes up the rest.
  const size_t n = size_t(std::max(2.0, std::floor(period - 0.5 - 0.01)));
  // For 95 Hz at 44100 the period is 464.21 samples: the line holds 463, the averaging adds 0.5
  // and the all-pass the remaining 0.71. The 0.01 above keeps frac over zero, so c stays under 1
  // and the all-pass is stable.
  const double frac = period - 0.5 - double(n);
  const double c = (1 - frac) / (1 + frac);
  // Loop gain for the wished ring time, on top of what the averaging takes.
  const double rho = std::pow(0.001, 1.0 / (freq * std::max(0.05, t60)));
  std::vector<double> line(n);
  // The pluck: noise coloured by brightness, without a DC offset.
  OnePole colour(rate, 300 + 9000 * brightness * brightness);
  double mean = 0;
  for (double& v : line) mean += (v = colour.process(noise.white()));
  mean /= double(n);
  for (double& v : line) v -= mean;
  size_t pos = 0;
  double prev = 0, ap_x1 = 0, ap_y1 = 0;
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const double y = line[pos];
    const double avg = rho * 0.5 * (y + prev);
    prev = y;
    const double tuned = c * avg + ap_x1 - c * ap_y1;
    ap_x1 = avg, ap_y1 = tuned;
    line[pos] = tuned;
    pos = (pos + 1) % n;
    s.samples[i] = float(y);
  }
  return s;
}

void normalize_peak(Sound& s, float peak) {
  const float p = peak_of(s);
  if (p <= 0) return;
  const float g = peak / p;
  for (float& x : s.samples) x *= g;
}

void fade(Sound& s, double in_seconds, double out_seconds) {
  const size_t n = s.samples.size();
  const size_t fi = std::min(n, size_t(in_seconds * s.rate)), fo = std::min(n, size_t(out_seconds * s.rate));
  for (size_t i = 0; i < fi; ++i) s.samples[i] *= float(i) / float(fi);
  for (size_t i = 0; i < fo; ++i) s.samples[n - 1 - i] *= float(i) / float(fo);
}

float peak_of(const Sound& s) {
  float p = 0;
  for (float x : s.samples) p = std::max(p, std::abs(x));
  return p;
}

double midi_to_hz(double midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

}  // namespace tv::soundgen
