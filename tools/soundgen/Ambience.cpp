// The ambience loops. Each is one period of a loop: noise is filtered as if
// it had always been playing (`circular`), every slow movement (gusts, the
// wind's pitch) turns a whole number of times per loop, and events (drops,
// chirps, a distant roll) that run past the end come in again at the start,
// so the last sample leads into the first without a click. The Ogg loops are
// at the mixer's 44.1 kHz, so it plays them as they are, without resampling.

#include <algorithm>
#include <cmath>

#include "tools/soundgen/Sounds.h"

namespace tv::soundgen {
namespace {

// A slow sine that turns `cycles` whole times over a loop of `length` seconds.
double lfo(double t, int cycles, double length, double phase = 0) {
  return std::sin(2 * kPi * cycles * t / length + phase);
}

Sound white(int rate, double seconds, Noise& noise) {
  Sound s = silence(rate, seconds);
  for (float& x : s.samples) x = noise.white();
  return s;
}

// A bird's whistle: a glide with a quick vibrato, soft attack and release.
Sound whistle(int rate, double seconds, double f0, double f1, double trill_hz, double trill_depth) {
  Sound s = silence(rate, seconds);
  double phase = 0;
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const double t = double(i) / rate, u = t / seconds;
    const double f = (f0 + (f1 - f0) * u) * (1 + trill_depth * std::sin(2 * kPi * trill_hz * t));
    phase += 2 * kPi * f / rate;
    const double env = std::sin(kPi * u);
    s.samples[i] = float((std::sin(phase) + 0.15 * std::sin(2 * phase)) * env * env);
  }
  return s;
}

void rain_into(Sound& s, Noise& n, float level) {
  const int rate = s.rate;
  // The hiss of many drops: noise between 800 Hz and 7 kHz, moving a little.
  Sound hiss = white(rate, s.seconds(), n);
  Biquad hp = Biquad::highpass(rate, 800), lp = Biquad::lowpass(rate, std::min(7000.0, rate * 0.45));
  circular(hiss, [&](float x) { return lp.process(hp.process(x)); });
  const double len = s.seconds();
  for (size_t i = 0; i < hiss.samples.size(); ++i)
    hiss.samples[i] *=
        float(0.8 + 0.1 * lfo(double(i) / rate, 3, len) + 0.05 * lfo(double(i) / rate, 7, len, 1));
  mix_into(s, hiss, 0, level);
  // Separate drops on leaves and roof tiles.
  const int drops = int(len * 45);
  for (int k = 0; k < drops; ++k) {
    const double t = n.range(0, len);
    mix_into(s, noise_burst(rate, 0.03, n.range(2000, 6000), 1.5, 0.0003, n.range(0.005, 0.015), n), s.at(t),
             level * float(n.range(0.3, 1.0)), true);
  }
  // A few heavier drips: a small rising "plip".
  for (int k = 0; k < int(len * 2); ++k) {
    const double t = n.range(0, len), f = n.range(900, 1500);
    Sound plip = silence(rate, 0.04);
    double phase = 0;
    for (size_t i = 0; i < plip.samples.size(); ++i) {
      const double u = double(i) / rate;
      phase += 2 * kPi * f * (1 + 8 * u) / rate;
      plip.samples[i] = float(std::sin(phase) * decay(u, 0.03));
    }
    mix_into(s, plip, s.at(t), level * 0.15f, true);
  }
}

}  // namespace

Sound outdoor_air(uint64_t seed) {
  Noise n(seed);
  const int rate = 32000;
  const double len = 20;
  Sound s = white(rate, len, n);
  // Distant air: mostly low, with a faint brightness.
  Biquad lp = Biquad::lowpass(rate, 600), lp2 = Biquad::lowpass(rate, 600);
  Biquad bright = Biquad::bandpass(rate, 2500, 0.6);
  circular(s, [&](float x) { return lp2.process(lp.process(x)) * 2.f + bright.process(x) * 0.08f; });
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const double t = double(i) / rate;
    s.samples[i] *= float(0.75 + 0.15 * lfo(t, 3, len) + 0.1 * lfo(t, 5, len, 2));
  }
  // Dry grass stirring now and then.
  for (int k = 0; k < 9; ++k) {
    const double t = n.range(0, len), d = n.range(0.6, 1.4);
    Sound rustle = silence(rate, d);
    Biquad bp = Biquad::bandpass(rate, n.range(2500, 4000), 0.8);
    for (size_t i = 0; i < rustle.samples.size(); ++i) {
      const double u = double(i) / rate / d;
      rustle.samples[i] = bp.process(n.white()) * float(std::sin(kPi * u) * (0.5 + 0.5 * n.uniform()));
    }
    mix_into(s, rustle, s.at(t), float(n.range(0.04, 0.09)), true);
  }
  normalize_peak(s, 0.45f);
  return s;
}

Sound wind_loop(uint64_t seed) {
  Noise n(seed);
  const int rate = 44100;
  const double len = 20;
  Sound s = white(rate, len, n);
  Biquad body = Biquad::bandpass(rate, 500, 1.5), whistle_band = Biquad::bandpass(rate, 900, 15);
  Biquad rumble = Biquad::lowpass(rate, 120);
  size_t i = 0;
  // The same time-varying filter on both passes: the centre follows t within the loop.
  const size_t count = s.samples.size();
  circular(s, [&](float x) {
    const double t = double(i % count) / rate;
    if ((i % count) % 32 == 0) {
      body.set_bandpass(rate, 450 + 250 * lfo(t, 2, len) + 120 * lfo(t, 5, len, 1), 1.5);
      whistle_band.set_bandpass(rate, 900 * (1 + 0.12 * lfo(t, 3, len, 0.5)), 15);
    }
    ++i;
    const double gust = 0.55 + 0.3 * lfo(t, 3, len, 4) + 0.15 * lfo(t, 7, len, 2);
    return float((body.process(x) + 0.6 * whistle_band.process(x) * std::max(0.0, gust - 0.5) * 2 +
                  rumble.process(x) * 1.5) *
                 gust);
  });
  normalize_peak(s, 0.6f);
  return s;
}

Sound rain_loop(uint64_t seed, double seconds, bool thunder, int rate) {
  Noise n(seed);
  Sound s = silence(rate, seconds);
  rain_into(s, n, 0.5f);
  if (thunder) {
    // One distant roll a third of the way in, low and slow.
    const double at = seconds * 0.35, roll = 6.0;
    Sound rumble = white(rate, roll, n);
    Biquad lp = Biquad::lowpass(rate, 150), lp2 = Biquad::lowpass(rate, 150);
    OnePole wobble(rate, 3);
    Noise slow(seed ^ 0x5a5a);
    for (size_t i = 0; i < rumble.samples.size(); ++i) {
      const double t = double(i) / rate;
      const double env =
          std::min(1.0, t / 0.6) * decay(t, 4.5) * (0.6 + 3 * std::abs(wobble.process(slow.white())));
      rumble.samples[i] = float(lp2.process(lp.process(rumble.samples[i])) * env);
    }
    normalize_peak(rumble, 1.f);
    mix_into(s, rumble, s.at(at), 0.9f, true);
  }
  normalize_peak(s, 0.55f);
  return s;
}

Sound birds_loop(uint64_t seed) {
  Noise n(seed);
  const int rate = 44100;
  const double len = 20;
  Sound s = white(rate, len, n);
  Biquad lp = Biquad::lowpass(rate, 400);
  circular(s, [&](float x) { return lp.process(x) * 0.15f; });
  Sound calls = silence(rate, len);
  for (int k = 0; k < 16; ++k) {
    const double t = n.range(0, len);
    const int kind = int(n.pick(0, 2));
    const float level = float(n.range(0.35, 1.0));
    if (kind == 0) {  // three falling notes
      for (int j = 0; j < 3; ++j)
        mix_into(calls, whistle(rate, 0.06, 3300 - 250 * j, 3100 - 250 * j, 0, 0), s.at(t + 0.08 * j), level,
                 true);
    } else if (kind == 1) {  // a quick trill
      mix_into(calls, whistle(rate, 0.4, 4400, 4700, 25, 0.04), s.at(t), level * 0.7f, true);
    } else {  // "tee-oo"
      mix_into(calls, whistle(rate, 0.12, 2800, 2900, 0, 0), s.at(t), level, true);
      mix_into(calls, whistle(rate, 0.14, 2200, 2000, 0, 0), s.at(t + 0.15), level * 0.8f, true);
    }
  }
  Reverb room(rate, 0.8, 0.5);
  Sound wet = calls;
  circular(wet, [&](float x) { return room.process(x); });
  mix_into(s, calls, 0, 0.4f);
  mix_into(s, wet, 0, 0.25f);
  normalize_peak(s, 0.5f);
  return s;
}

Sound crickets_loop(uint64_t seed) {
  Noise n(seed);
  const int rate = 44100;
  const double len = 16;
  Sound s = white(rate, len, n);
  Biquad lp = Biquad::lowpass(rate, 300), chorus_band = Biquad::bandpass(rate, 4500, 8);
  size_t i = 0;
  const size_t count = s.samples.size();
  circular(s, [&](float x) {
    const double t = double(i++ % count) / rate;
    const double throb = 0.5 + 0.5 * std::sin(2 * kPi * 30 * t);  // 30 Hz turns whole times per 16 s
    return float(lp.process(x) * 0.2 + chorus_band.process(x) * 0.05 * throb);
  });
  const double carriers[] = {4300, 4700, 5100};
  const double periods[] = {0.62, 0.71, 0.8};
  const double levels[] = {0.6, 0.45, 0.3};
  for (int c = 0; c < 3; ++c) {
    for (double t = n.range(0, periods[c]); t < len; t += periods[c] * n.range(0.95, 1.05)) {
      const int pulses = int(n.pick(3, 4));
      for (int p = 0; p < pulses; ++p) {
        Sound pulse = silence(rate, 0.015);
        for (size_t k = 0; k < pulse.samples.size(); ++k) {
          const double u = double(k) / rate;
          pulse.samples[k] = float(std::sin(2 * kPi * carriers[c] * u) * std::sin(kPi * u / 0.015));
        }
        mix_into(s, pulse, s.at(t + 0.03 * p), float(levels[c]), true);
      }
    }
  }
  normalize_peak(s, 0.45f);
  return s;
}

Sound thunder(uint64_t seed) {
  Noise n(seed);
  const int rate = 32000;
  Sound s = silence(rate, 5.0);
  // The crack: bright noise, quickly gone.
  Biquad hp = Biquad::highpass(rate, 500);
  for (size_t i = 0; i < size_t(rate * 0.6); ++i) {
    const double t = double(i) / rate;
    s.samples[i] += float(hp.process(n.white()) * std::min(1.0, t / 0.002) * decay(t, 0.3) * 0.5);
  }
  // The roll: low noise swelling and breaking up, with two later rumbles.
  Biquad lp = Biquad::lowpass(rate, 180), lp2 = Biquad::lowpass(rate, 180);
  OnePole wobble(rate, 4);
  Noise slow(seed ^ 0x77);
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const double t = double(i) / rate;
    double env = std::min(1.0, t / 0.15) * decay(t, 4.0);
    env += 0.6 * std::max(0.0, std::sin(kPi * std::clamp((t - 0.8) / 1.2, 0.0, 1.0)));
    env += 0.4 * std::max(0.0, std::sin(kPi * std::clamp((t - 1.9) / 1.6, 0.0, 1.0)));
    const double grain = 0.5 + 4 * std::abs(wobble.process(slow.white()));
    s.samples[i] += float(lp2.process(lp.process(n.white())) * env * grain * 4);
  }
  fade(s, 0, 1.5);
  normalize_peak(s, 0.9f);
  return s;
}

}  // namespace tv::soundgen
