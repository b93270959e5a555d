// The one-shot effects. Each is built from a few physical ideas: a struck
// thing is a sum of decaying partials (wood low and short, metal high,
// inharmonic and long), friction is a train of tiny impulses through a body's
// resonances (creaks), air and paper are band-passed noise, a string is a
// plucked delay line.

#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/soundgen/Sounds.h"

namespace tv::soundgen {
namespace {

// mix_into doesn't compare rates, so every part made here uses this one.
constexpr int R = 44100;

// Peak 1, so parts of a sound mix by the gains written beside them.
Sound unit(Sound s) {
  normalize_peak(s, 1.f);
  return s;
}

// Band-passed noise whose centre moves along `centre(t)` and whose level is `level(t)`.
Sound swept_noise(double seconds, double q, const std::function<double(double)>& centre,
                  const std::function<double(double)>& level, Noise& noise) {
  Sound s = silence(R, seconds);
  Biquad bp = Biquad::bandpass(R, centre(0), q);
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const double t = double(i) / R;
    // The centre is read again every 32 samples (0.73 ms), which spares a sine and cosine on each
    // sample. set_bandpass keeps the filter's history, so the noise runs on across each step.
    if (i % 32 == 0) bp.set_bandpass(R, centre(t), q);
    s.samples[i] = float(bp.process(noise.white()) * level(t));
  }
  return s;
}

// A tone gliding from f0 to f1 (exponentially) with harmonics, attack and decay.
Sound chirp(double seconds, double f0, double f1, double attack, double t60, std::vector<double> harmonics,
            double vibrato_hz = 0, double vibrato_depth = 0) {
  Sound s = silence(R, seconds);
  double phase = 0;
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const double t = double(i) / R, u = t / seconds;
    // Equal times give equal frequency ratios: from 2200 to 2600 Hz the halfway point is about
    // 2392, not 2400. Both ends must be above zero.
    double f = f0 * std::pow(f1 / f0, u);
    if (vibrato_hz > 0) f *= 1 + vibrato_depth * std::sin(2 * kPi * vibrato_hz * t);
    // Phase is summed step by step because f moves; taking it as f times t would give the wrong
    // pitch. Harmonic h uses h + 1 times this phase, so all of them stay locked together.
    phase += 2 * kPi * f / R;
    double v = 0;
    for (size_t h = 0; h < harmonics.size(); ++h)
      if (f * double(h + 1) < R * 0.45) v += harmonics[h] * std::sin(phase * double(h + 1));
    const double env = (t < attack ? t / attack : 1.0) * decay(t - attack, t60);
    s.samples[i] = float(v * env);
  }
  return s;
}

// Hann-shaped rise and fall between `from` and `to` (seconds), peaking at `peak` of the way.
std::function<double(double)> swell(double from, double to, double peak = 0.5) {
  // v rises in a straight line from 0 to 1 and falls back, and the cosine rounds it so the level
  // starts, peaks and ends flat. swell(0, 0.4, 0.4) peaks at 0.16 s. The capture is by value, so
  // the returned function can outlive this call.
  return [=](double t) {
    if (t <= from || t >= to) return 0.0;
    const double u = (t - from) / (to - from);
    const double v = u < peak ? u / peak : (1 - u) / (1 - peak);
    return 0.5 - 0.5 * std::cos(kPi * v);
  };
}

// Friction: impulses at a rate that follows `pulse_rate(t)`, through wooden body resonances.
Sound creak_train(double seconds, const std::function<double(double)>& pulse_rate,
                  const std::function<double(double)>& level, std::vector<std::pair<double, double>> body,
                  Noise& noise) {
  Sound s = silence(R, seconds);
  std::vector<Biquad> res;
  for (auto [f, q] : body) res.push_back(Biquad::bandpass(R, f, q));
  double next = 0;
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const double t = double(i) / R;
    double x = 0;
    // The first impulse falls at t = 0, each later one after a jittered gap: at 40 per second the
    // gap is 25 ms times 0.85 to 1.15, so 21.25 to 28.75 ms. The floor of 5 per second stops a
    // zero rate from dividing by zero.
    if (t >= next) {
      x = 1.0 * (0.6 + 0.4 * noise.uniform());
      // Stick-slip is never quite regular.
      next = t + (1.0 / std::max(5.0, pulse_rate(t))) * (0.85 + 0.3 * noise.uniform());
    }
    double y = 0;
    for (Biquad& b : res) y += b.process(float(x));
    s.samples[i] = float(y * level(t));
  }
  return unit(s);
}

// A falling sine thump (a body hitting something soft): from f0 to f1 over `drop` seconds.
Sound thump(double seconds, double f0, double f1, double drop, double t60) {
  Sound s = silence(R, seconds);
  double phase = 0;
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const double t = double(i) / R;
    // The pitch falls by equal ratios until drop and then holds f1; the two branches meet at f1,
    // so it doesn't jump.
    const double f = t < drop ? f0 * std::pow(f1 / f0, t / drop) : f1;
    phase += 2 * kPi * f / R;
    s.samples[i] = float(std::sin(phase) * std::min(1.0, t / 0.002) * decay(t, t60));
  }
  return s;
}

Sound lowpassed(Sound s, double freq) {
  Biquad lp = Biquad::lowpass(s.rate, freq);
  for (float& x : s.samples) x = lp.process(x);
  return s;
}

Sound finish(Sound s, float peak, double fade_out = 0.01) {
  // Fade first, then scale: a fade that reaches the loudest sample would otherwise leave the peak
  // below the one asked for. The start isn't faded, so each effect shapes its own onset.
  fade(s, 0, fade_out);
  normalize_peak(s, peak);
  return s;
}

}  // namespace

// --- interface --------------------------------------------------------------

Sound ui_click(uint64_t seed) {
  Noise n(seed);
  Sound s = modal(R, 0.06, {{2400, 1, 0.012}, {4100, 0.45, 0.008}, {1250, 0.35, 0.02}});
  mix_into(s, noise_burst(R, 0.03, 3500, 1.2, 0.0005, 0.008, n), 0, 0.5f);
  return finish(s, 0.45f);
}

Sound ui_switch(uint64_t seed, bool rising) {
  Noise n(seed);
  const double lo = 900, hi = 1300;
  Sound s = silence(R, 0.16);
  // The second tone starts at 45 ms, before the first has died away, and is the louder of the two.
  // Its 2.4 overtone moves with it, so both tones have the same colour.
  const double first = rising ? lo : hi, second = rising ? hi : lo;
  mix_into(s, modal(R, 0.1, {{first, 1, 0.05}, {first * 2.4, 0.4, 0.03}}), 0, 0.8f);
  mix_into(s, modal(R, 0.1, {{second, 1, 0.05}, {second * 2.4, 0.4, 0.03}}), s.at(0.045));
  mix_into(s, noise_burst(R, 0.02, 2500, 1, 0.0005, 0.006, n), 0, 0.3f);
  mix_into(s, noise_burst(R, 0.02, 2500, 1, 0.0005, 0.006, n), s.at(0.045), 0.3f);
  return finish(s, 0.55f, 0.03);
}

Sound ui_blocked(uint64_t seed) {
  Noise n(seed);
  Sound s = silence(R, 0.36);
  mix_into(s, modal(R, 0.2, {{330, 1, 0.12}, {760, 0.5, 0.07}, {1450, 0.2, 0.04}}), 0);
  // The second knock is lower by a ratio of 330 to 262, about four semitones, and starts while the
  // first still rings.
  mix_into(s, modal(R, 0.25, {{262, 1, 0.15}, {610, 0.5, 0.08}}), s.at(0.09));
  mix_into(s, noise_burst(R, 0.03, 900, 1, 0.0005, 0.01, n), 0, 0.3f);
  return finish(lowpassed(s, 2200), 0.6f, 0.05);
}

Sound ui_chime(uint64_t seed, double freq) {
  Noise n(seed);
  // Every partial is a multiple of freq, so the colour holds at any pitch until modal() drops the
  // top ones. The pluck below sits at two thirds of freq, a fifth lower: 600 Hz gets 400.
  Sound s = modal(
      R, 0.9, {{freq, 1, 0.9}, {freq * 2.0, 0.5, 0.6}, {freq * 2.76, 0.3, 0.4}, {freq * 4.07, 0.15, 0.25}});
  mix_into(s, pluck(R, freq * 2 / 3, 0.6, 0.6, 0.4, n), 0, 0.4f);
  mix_into(s, noise_burst(R, 0.02, 5000, 1, 0.0005, 0.005, n), 0, 0.2f);
  return finish(s, 0.65f, 0.1);
}

// --- money and goods ----------------------------------------------------------

Sound coins(uint64_t seed) {
  Noise n(seed);
  Sound s = silence(R, 0.7);
  const double hits[][2] = {{0, 1}, {0.07, 0.6}, {0.12, 0.8}, {0.19, 0.4}};
  for (auto [t, amp] : hits) {
    // Each hit gets its own pitch, and the other partials are ratios of it. The hit at 0.19 s
    // would run to 0.79 s; mix_into drops what passes 0.7 s and the closing fade hides the cut.
    const double f = n.range(2600, 3400);
    mix_into(
        s,
        modal(R, 0.6,
              {{f, 1, n.range(0.35, 0.6)}, {f * 1.58, 0.7, 0.4}, {f * 2.32, 0.5, 0.3}, {f * 2.9, 0.3, 0.25}},
              0.0003, n.uniform() * 6),
        s.at(t), float(amp));
    mix_into(s, noise_burst(R, 0.01, 7000, 1, 0.0002, 0.003, n), s.at(t), float(amp * 0.4));
  }
  return finish(s, 0.6f, 0.1);
}

Sound beads(uint64_t seed) {
  Noise n(seed);
  Sound s = silence(R, 0.6);
  for (int k = 0; k < 28; ++k) {
    // The power crowds the clicks towards the start: a draw of 0.5 gives 0.159 s, so about half
    // fall in the first 0.16 s of 0.42. The factor 1 - t below makes later ones a little softer.
    const double t = 0.42 * std::pow(n.uniform(), 1.4);
    const double f = n.range(2000, 5000);
    mix_into(s, modal(R, 0.08, {{f, 1, 0.03}, {f * 1.7, 0.4, 0.02}}, 0.0002, n.uniform() * 6), s.at(t),
             float((1 - t) * n.range(0.3, 1)));
  }
  return finish(s, 0.55f, 0.05);
}

Sound metal_clash(uint64_t seed) {
  Noise n(seed);
  Sound s = silence(R, 1.4);
  for (auto [t, base, amp] : {std::tuple{0.0, 420.0, 1.0}, std::tuple{0.05, 515.0, 0.7}}) {
    std::vector<Partial> p;
    // After the first, no ratio is a whole number, so the partials don't blend into one clear
    // pitch. Higher ones start softer and die sooner: the eighth has amplitude 0.32 and t60 0.51 s
    // against 1 and 1 s for the first.
    const double ratios[] = {1, 1.41, 2.09, 2.73, 3.3, 4.6, 5.9, 7.2};
    for (size_t k = 0; k < std::size(ratios); ++k)
      p.push_back({base * ratios[k], 1.0 / (1 + 0.3 * double(k)), 1.0 - 0.07 * double(k)});
    mix_into(s, modal(R, 1.3, p, 0.0003, n.uniform() * 6), s.at(t), float(amp));
    mix_into(s, noise_burst(R, 0.3, 5000, 0.7, 0.0005, 0.15, n), s.at(t), float(amp * 0.8));
  }
  return finish(s, 0.75f, 0.2);
}

Sound wood_knock(uint64_t seed) {
  Noise n(seed);
  Sound s = modal(R, 0.25, {{520, 1, 0.07}, {1180, 0.6, 0.05}, {2350, 0.3, 0.03}});
  mix_into(s, noise_burst(R, 0.05, 1800, 1, 0.0005, 0.015, n), 0, 0.5f);
  return finish(s, 0.65f, 0.05);
}

// --- paper and books ------------------------------------------------------------

Sound page_riffle(uint64_t seed) {
  Noise n(seed);
  Sound s = swept_noise(
      0.42, 0.7, [](double) { return 1200.0; }, swell(0, 0.4, 0.4), n);
  for (int k = 0; k < 5; ++k) {
    // The 10 ms jitter is far below the 65 ms spacing, so the five bursts keep their order and the
    // first never starts before 0.03 s. Each is centred 500 Hz higher than the last, from 2000 to
    // 4000.
    const double t = 0.04 + 0.065 * k + n.range(-0.01, 0.01);
    mix_into(s, noise_burst(R, 0.08, 2000 + 500 * k, 0.8, 0.004, 0.04, n), s.at(t), float(n.range(0.7, 1.2)));
  }
  return finish(s, 0.55f, 0.04);
}

Sound page_turn(uint64_t seed) {
  Noise n(seed);
  Sound s = swept_noise(
      0.55, 0.9, [](double t) { return 800 + 1700 * std::min(1.0, t / 0.35); }, swell(0, 0.42, 0.35), n);
  mix_into(s, noise_burst(R, 0.1, 3000, 0.9, 0.002, 0.03, n), s.at(0.33), 1.5f);
  return finish(s, 0.55f, 0.05);
}

Sound book_close(uint64_t seed) {
  Noise n(seed);
  Sound s = thump(0.35, 140, 90, 0.05, 0.12);
  mix_into(s, lowpassed(noise_burst(R, 0.2, 400, 0.6, 0.001, 0.08, n), 700), 0, 1.2f);
  mix_into(s, noise_burst(R, 0.15, 1500, 0.7, 0.003, 0.06, n), s.at(0.01), 0.25f);
  return finish(s, 0.75f, 0.05);
}

Sound scroll_unfurl(uint64_t seed) {
  Noise n(seed);
  Sound s = swept_noise(
      0.9, 0.5, [](double t) { return 1800 - 600 * t; }, swell(0, 0.82, 0.15), n);
  // Steps of 10 to 40 ms, 25 on average, give about 29 ticks. None starts after 0.75 s, so the
  // closing tap at 0.76 s follows them all.
  for (double t = 0.02; t < 0.75; t += n.range(0.01, 0.04))
    mix_into(s, noise_burst(R, 0.02, n.range(3000, 5000), 1, 0.0003, 0.006, n), s.at(t),
             float(n.range(0.2, 0.6)));
  mix_into(s, thump(0.12, 220, 160, 0.03, 0.05), s.at(0.76), 0.5f);
  mix_into(s, noise_burst(R, 0.08, 1200, 0.8, 0.001, 0.03, n), s.at(0.76), 0.6f);
  return finish(s, 0.55f, 0.04);
}

Sound stamp_thud(uint64_t seed) {
  Noise n(seed);
  Sound s = thump(0.4, 160, 70, 0.06, 0.18);
  mix_into(s, lowpassed(noise_burst(R, 0.15, 300, 0.5, 0.001, 0.05, n), 500), 0, 1.0f);
  mix_into(s, noise_burst(R, 0.03, 1200, 1, 0.0005, 0.01, n), 0, 0.15f);
  return finish(s, 0.85f, 0.05);
}

// --- doors and wood -------------------------------------------------------------

Sound door_open(uint64_t seed) {
  Noise n(seed);
  // The impulse rate climbs from 55 to 140 per second at 0.45 s, where both branches meet, then
  // falls to 90 by 0.9 s. The swell ends at 0.92 s, so the knock at 0.98 s stands alone.
  Sound s = creak_train(
      1.2,
      [](double t) { return t < 0.45 ? 55 + 85 * t / 0.45 : 140 - 50 * std::min(1.0, (t - 0.45) / 0.45); },
      swell(0, 0.92, 0.3), {{520, 8}, {1150, 10}, {2300, 6}}, n);
  mix_into(s, modal(R, 0.2, {{300, 1, 0.08}, {720, 0.5, 0.05}}), s.at(0.98), 0.3f);
  return finish(s, 0.65f, 0.05);
}

Sound door_close(uint64_t seed) {
  Noise n(seed);
  Sound s = creak_train(
      0.8, [](double t) { return 120 - 60 * std::min(1.0, t / 0.25); }, swell(0, 0.27, 0.4),
      {{480, 8}, {1100, 9}}, n);
  // creak_train returns a peak of 1, so the creak is halved here, before the slam is mixed in. It
  // ends at 0.27 s, just ahead of the slam at 0.3 s.
  for (float& x : s.samples) x *= 0.5f;
  mix_into(s, modal(R, 0.5, {{95, 1, 0.25}, {210, 0.6, 0.15}, {480, 0.3, 0.08}}), s.at(0.3), 0.9f);
  mix_into(s, unit(lowpassed(noise_burst(R, 0.2, 300, 0.5, 0.001, 0.06, n), 600)), s.at(0.3), 0.5f);
  mix_into(s, modal(R, 0.05, {{2500, 1, 0.02}}), s.at(0.33), 0.25f);
  return finish(s, 0.8f, 0.1);
}

Sound creak(uint64_t seed) {
  Noise n(seed);
  Sound s = creak_train(
      0.75, [](double t) { return 40 + 40 * std::sin(kPi * std::min(1.0, t / 0.7)); }, swell(0, 0.72, 0.5),
      {{380, 7}, {840, 9}, {1700, 6}}, n);
  return finish(s, 0.6f, 0.05);
}

// --- handling things --------------------------------------------------------------

Sound belt_pickup(uint64_t seed) {
  Noise n(seed);
  Sound s = swept_noise(
      0.3, 0.6, [](double) { return 1500.0; }, swell(0, 0.14, 0.3), n);
  mix_into(s, modal(R, 0.15, {{3200, 0.6, 0.08}, {4700, 0.4, 0.06}}), s.at(0.05), 0.5f);
  mix_into(s, modal(R, 0.12, {{3600, 0.4, 0.06}}), s.at(0.09), 0.4f);
  return finish(s, 0.55f, 0.05);
}

Sound harvest(uint64_t seed) {
  Noise n(seed);
  Sound s = silence(R, 0.6);
  // Bursts start 4 to 20 ms apart but last 30 ms, so they overlap into one rustle. It goes on
  // towards 0.35 s, past the thump at 0.25 s.
  for (double t = 0; t < 0.35; t += n.range(0.004, 0.02))
    mix_into(s, noise_burst(R, 0.03, n.range(2200, 4000), 0.7, 0.001, 0.012, n), s.at(t),
             float(n.range(0.2, 0.7)));
  mix_into(s, thump(0.2, 150, 100, 0.03, 0.1), s.at(0.25), 0.8f);
  mix_into(s, noise_burst(R, 0.12, 800, 0.8, 0.002, 0.05, n), s.at(0.25), 0.7f);
  return finish(s, 0.7f, 0.06);
}

Sound fire_crackle(uint64_t seed) {
  Noise n(seed);
  Sound s = silence(R, 1.6);
  Biquad lp = Biquad::lowpass(R, 400);
  const auto bed = swell(0, 1.6, 0.3);
  for (size_t i = 0; i < s.samples.size(); ++i)
    s.samples[i] = lp.process(n.white()) * float(0.6 * bed(double(i) / R));
  // Exponential gaps make the crackles come at random moments, about 25 a second, with no beat.
  // The 0.999 keeps the logarithm's argument above zero, so no gap exceeds about 0.28 s.
  for (double t = 0.02; t < 1.45; t += -std::log(1 - n.uniform() * 0.999) / 25.0) {
    const double amp = std::pow(n.uniform(), 2) * 0.9 + 0.1;
    mix_into(s, noise_burst(R, 0.03, n.range(1500, 6000), 0.8, 0.0003, n.range(0.004, 0.015), n), s.at(t),
             float(amp));
    if (n.uniform() < 0.12)
      mix_into(s, modal(R, 0.06, {{n.range(600, 1000), 1, 0.03}}, 0.0002), s.at(t), float(amp * 0.6));
  }
  // finish() fades only the end, so the fade-in has to happen here.
  fade(s, 0.05, 0.3);
  return finish(s, 0.7f, 0.01);
}

Sound water_splash(uint64_t seed) {
  Noise n(seed);
  Sound s = silence(R, 0.8);
  Biquad lp = Biquad::lowpass(R, 6000);
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const double t = double(i) / R;
    // The cutoff drops from 6000 Hz towards 900, so the splash loses its brightness first: at 0.12
    // s it is about 2776.
    if (i % 32 == 0) lp.set_lowpass(R, 900 + 5100 * std::exp(-t / 0.12));
    s.samples[i] = float(lp.process(n.white()) * std::min(1.0, t / 0.005) * decay(t, 0.5));
  }
  for (int k = 0; k < 10; ++k) {
    const double f = n.range(600, 1400);
    mix_into(s, chirp(0.05, f, f * 1.6, 0.002, 0.04, {1}), s.at(n.range(0.05, 0.6)),
             float(n.range(0.15, 0.4)));
  }
  return finish(s, 0.75f, 0.08);
}

Sound bin_clatter(uint64_t seed) {
  Noise n(seed);
  Sound s = silence(R, 0.9);
  const std::vector<Partial> bin = {
      {180, 1, 0.5}, {403, 0.7, 0.35}, {690, 0.5, 0.25}, {1130, 0.3, 0.15}, {1720, 0.2, 0.1}};
  mix_into(s, modal(R, 0.8, bin, 0.0005), 0);
  // The second hit is the same set 3% higher with shifted phases, so 180 Hz becomes 185.4 and it
  // doesn't sound like a plain echo.
  std::vector<Partial> second = bin;
  for (Partial& p : second) p.freq *= 1.03;
  mix_into(s, modal(R, 0.7, second, 0.0005, 1.3), s.at(0.12), 0.5f);
  for (int k = 0; k < 6; ++k)
    mix_into(s, modal(R, 0.05, {{n.range(2000, 3000), 1, 0.02}}, 0.0002), s.at(n.range(0.15, 0.35)),
             float(n.range(0.1, 0.25)));
  mix_into(s, lowpassed(noise_burst(R, 0.1, 500, 0.6, 0.0005, 0.04, n), 900), 0, 0.6f);
  return finish(s, 0.8f, 0.1);
}

Sound pot_clang(uint64_t seed) {
  Noise n(seed);
  Sound s = modal(
      R, 1.0, {{523, 1, 0.9}, {1247, 0.6, 0.6}, {2190, 0.45, 0.45}, {3320, 0.25, 0.3}, {4710, 0.12, 0.2}});
  mix_into(s, noise_burst(R, 0.02, 4000, 1, 0.0003, 0.005, n), 0, 0.3f);
  return finish(s, 0.7f, 0.1);
}

Sound pot_set_down(uint64_t seed) {
  Noise n(seed);
  Sound s = silence(R, 0.8);
  const std::vector<Partial> pot = {{410, 1, 0.5}, {980, 0.6, 0.35}, {1760, 0.4, 0.25}};
  mix_into(s, modal(R, 0.6, pot), 0);
  // The same partials with other starting phases and 0.4 of the level, so the pot seems to settle
  // 80 ms after it lands.
  mix_into(s, modal(R, 0.5, pot, 0.0005, 2.1), s.at(0.08), 0.4f);
  mix_into(s,
           swept_noise(
               0.15, 3, [](double) { return 2500.0; }, swell(0, 0.15), n),
           s.at(0.12), 0.5f);
  return finish(s, 0.7f, 0.1);
}

Sound footstep_dirt(uint64_t seed) {
  Noise n(seed);
  Sound s = silence(R, 0.3);
  for (auto [t, amp] : {std::pair{0.0, 1.0}, std::pair{0.07, 0.6}}) {
    mix_into(s, lowpassed(noise_burst(R, 0.2, 500, 0.5, 0.003, 0.07, n), 900), s.at(t), float(amp));
    for (int k = 0; k < 8; ++k)
      mix_into(s, noise_burst(R, 0.02, n.range(2000, 3500), 1, 0.0003, 0.005, n), s.at(t + n.range(0, 0.1)),
               float(amp * 0.12));
  }
  return finish(s, 0.7f, 0.05);
}

// --- fighting and hunting ----------------------------------------------------------

Sound sword_swing(uint64_t seed, int variant) {
  Noise n(seed);
  // variant wraps at 3, so 3 takes the same length and top as 0; it must not be negative, as it
  // indexes the arrays.
  const double lengths[] = {0.32, 0.38, 0.28};
  const double tops[] = {1600, 1300, 2100};
  const double len = lengths[variant % 3], top = tops[variant % 3];
  Sound s = swept_noise(
      len, 1.5,
      [=](double t) {
        // Rises from 350 Hz to top at 45% of the length, then falls to 500. The swell peaks at the
        // same moment, so the highest part is the loudest: 0.144 s and 1600 Hz for variant 0.
        return t < len * 0.45 ? 350 + (top - 350) * t / (len * 0.45)
                              : top - (top - 500) * (t - len * 0.45) / (len * 0.55);
      },
      swell(0, len, 0.45), n);
  return finish(s, 0.7f, 0.02);
}

Sound sword_unsheathe(uint64_t seed, int variant) {
  Noise n(seed);
  // Variant 0 has the longer scrape; any other value gives a shorter one, 12% higher.
  const double scrape = variant == 0 ? 0.38 : 0.28, lift = variant == 0 ? 1.0 : 1.12;
  const double freqs[] = {2800 * lift, 4100 * lift, 5600 * lift, 7300 * lift};
  Sound s = silence(R, scrape + 0.6);
  std::vector<Biquad> bands;
  for (double f : freqs) bands.push_back(Biquad::bandpass(R, f, 30));
  const auto level = swell(0, scrape + 0.02, 0.8);
  for (size_t i = 0; i < s.at(scrape); ++i) {
    const double t = double(i) / R;
    if (i % 32 == 0)
      for (size_t k = 0; k < bands.size(); ++k)
        bands[k].set_bandpass(R, freqs[k] * (1 + 0.1 * t / scrape), 30);
    double y = 0;
    const float x = n.white();
    for (Biquad& b : bands) y += b.process(x);
    s.samples[i] = float(y * level(t));
  }
  std::vector<Partial> ring;
  // The bands have drifted up by 10% by the end of the scrape, so the ring takes f * 1.1 to carry
  // on at the same pitches. It enters 20 ms early to cover the join.
  for (double f : freqs) ring.push_back({f * 1.1, 0.25, 0.6});
  mix_into(s, modal(R, 0.6, ring, 0.002), s.at(scrape - 0.02), 0.5f);
  return finish(s, 0.65f, 0.08);
}

Sound bow_release(uint64_t seed) {
  Noise n(seed);
  Sound s = pluck(R, 95, 0.5, 0.7, 0.35, n);
  mix_into(s, thump(0.15, 90, 65, 0.03, 0.08), 0, 0.6f);
  mix_into(s,
           swept_noise(
               0.3, 2, [](double t) { return 2500 + 1500 * t; }, swell(0.02, 0.28, 0.2), n),
           0, 0.25f);
  return finish(s, 0.8f, 0.05);
}

Sound spear_throw(uint64_t seed) {
  Noise n(seed);
  Sound s = swept_noise(
      0.5, 1.2, [](double t) { return t < 0.22 ? 250 + 650 * t / 0.22 : 900 - 600 * (t - 0.22) / 0.28; },
      swell(0, 0.5, 0.4), n);
  mix_into(s, modal(R, 0.08, {{700, 1, 0.03}, {1650, 0.5, 0.02}}), 0, 0.2f);
  return finish(s, 0.7f, 0.02);
}

Sound grab_pounce(uint64_t seed) {
  Noise n(seed);
  Sound s = thump(0.55, 130, 90, 0.04, 0.12);
  for (double t : {0.02, 0.1, 0.17})
    mix_into(s,
             swept_noise(
                 0.1, 0.7, [](double) { return 1800.0; }, swell(0, 0.1, 0.3), n),
             s.at(t), 0.5f);
  mix_into(s, lowpassed(noise_burst(R, 0.2, 500, 0.5, 0.002, 0.1, n), 900), s.at(0.1), 0.6f);
  mix_into(s, thump(0.3, 120, 85, 0.04, 0.1), s.at(0.22), 0.5f);
  return finish(s, 0.8f, 0.05);
}

Sound rabbit_squeal(uint64_t seed) {
  Noise n(seed);
  Sound s = silence(R, 0.4);
  // The vibrato swings the pitch 5% either way 40 times a second, about 110 Hz at the 2200 Hz
  // start. The second, shorter cry falls instead of rising, after a gap of 40 ms.
  mix_into(s, chirp(0.13, 2200, 2600, 0.01, 0.2, {1, 0.3, 0.1}, 40, 0.05), 0);
  mix_into(s, chirp(0.09, 2500, 2300, 0.008, 0.12, {1, 0.3, 0.1}, 40, 0.05), s.at(0.17), 0.8f);
  mix_into(s, noise_burst(R, 0.2, 3500, 1, 0.01, 0.08, n), 0, 0.1f);
  return finish(s, 0.6f, 0.04);
}

Sound pheasant_call(uint64_t seed) {
  Noise n(seed);
  Sound s = silence(R, 1.0);
  for (double t : {0.0, 0.2}) {
    Sound call = chirp(0.14, 700, 560, 0.005, 0.4, {1, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.25});
    // New filters for each call, so the second starts without ringing left from the first. They
    // act as formants on the eight harmonics, and unit() comes after them because they change the
    // level.
    Biquad f1 = Biquad::bandpass(R, 1400, 2), f2 = Biquad::bandpass(R, 2600, 3);
    for (float& x : call.samples) x = f1.process(x) + 0.6f * f2.process(x);
    fade(call, 0, 0.03);
    mix_into(s, unit(call), s.at(t));
  }
  Sound wings = swept_noise(
      0.4, 0.8, [](double) { return 900.0; },
      [](double t) { return (0.5 + 0.5 * std::sin(2 * kPi * 18 * t)) * (1 - t / 0.4); }, n);
  mix_into(s, unit(wings), s.at(0.45), 0.45f);
  return finish(s, 0.7f, 0.05);
}

Sound boar_grunt(uint64_t seed) {
  Noise n(seed);
  Sound s = silence(R, 0.85);
  Biquad a = Biquad::bandpass(R, 350, 4), b = Biquad::bandpass(R, 900, 5), c = Biquad::bandpass(R, 2100, 6);
  for (auto [start, len, f0] :
       {std::tuple{0.0, 0.18, 105.0}, std::tuple{0.28, 0.16, 95.0}, std::tuple{0.5, 0.22, 88.0}}) {
    double next = start;
    const auto level = swell(start, start + len, 0.3);
    for (size_t i = s.at(start); i < s.at(start + len) && i < s.samples.size(); ++i) {
      const double t = double(i) / R;
      double x = 0.05 * n.white();
      if (t >= next) {
        x += 1;
        // The pulse rate drops by 20% over a grunt, from 105 to 84 per second in the first, and
        // each gap varies by 10% either way.
        next = t + (1 / (f0 * (1 - 0.2 * (t - start) / len))) * (0.9 + 0.2 * n.uniform());
      }
      const float fx = float(x * level(t));
      s.samples[i] += a.process(fx) + 0.6f * b.process(fx) + 0.25f * c.process(fx);
    }
  }
  return finish(s, 0.75f, 0.05);
}

Sound xinhuo_arrive(uint64_t seed) {
  Noise n(seed);
  Sound s = silence(R, 2.2);
  const double notes[] = {72, 74, 76, 79, 81, 84};
  for (size_t k = 0; k < std::size(notes); ++k) {
    const double f = midi_to_hz(notes[k]);
    // Each note starts 90 ms after the last and a little louder, 0.5 up to 0.9. The index k also
    // serves as phase seed, so the notes don't share the same starting phases.
    mix_into(s, modal(R, 1.4, {{f, 1, 1.2}, {f * 2.0, 0.35, 0.8}, {f * 3.01, 0.15, 0.5}}, 0.003, double(k)),
             s.at(0.09 * double(k)), float(0.5 + 0.08 * double(k)));
  }
  mix_into(s,
           swept_noise(
               0.9, 0.6, [](double t) { return 2000 + 3000 * t; }, swell(0, 0.9, 0.7), n),
           0, 0.3f);
  Reverb rv(R, 1.6, 0.4);
  // Reverb returns only the wet part, so it runs on a copy and is added back at half level. The
  // copy is taken after the noise sweep is mixed in, so the sweep gets the room too. The tail is
  // cut at 2.2 s, under a 0.3 s fade.
  Sound wet = s;
  for (float& x : wet.samples) x = rv.process(x);
  mix_into(s, wet, 0, 0.5f);
  return finish(s, 0.7f, 0.3);
}

}  // namespace tv::soundgen
