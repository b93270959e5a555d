// The eight music tracks: a plucked string (a guqin low and slow, a pipa
// bright and quick with tremolo on long notes) over a drone (bowed: a soft
// sawtooth with vibrato; breathy: noise through narrow resonances, like wind
// in a xun), in a pentatonic mode, with a frame drum for the battle and a
// clapper for the tea house. Each track is one loop: notes ringing past the
// end come in again at the start, the drone turns whole cycles per loop, and
// the echo and reverb run as if the loop had always been playing.
//
// Melodies are drawn from a seeded walk over the mode's five notes, in
// four-bar phrases in the form A B A' C: a phrase ends on a steady note (the
// tonic or its fifth), the last one on the tonic, which leads back to the
// first bar.

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/soundgen/Sounds.h"

namespace tv::soundgen {
namespace {

constexpr int R = 32000;
constexpr double kMinSeconds = 62;

enum class Drone { None, Bowed, Breath };
enum class Perc { None, FrameDrum, Clapper, SoftDrum };
enum class Bass { None, Downbeat, Beats, Arpeggio, Sparse, Pedal };

struct Spec {
  uint64_t seed;
  double bpm;
  int beats_per_bar;
  int root;       // MIDI note of the tonic in the lead's register
  int mode;       // 0 gong, 1 shang, 2 jue, 3 zhi, 4 yu
  int low, high;  // the lead's range (MIDI)
  double brightness, t60, density;
  bool tremolo;
  Bass bass;
  double bass_gain;
  Drone drone;
  double drone_gain;
  Perc perc;
  double perc_gain;
  double echo, reverb, room;
};

Spec spec_of(Track t) {
  switch (t) {
    case Track::MainMenu:  // 归烬原: D yu, slow guqin over a bowed drone
      return {101, 66,           4,    62,         4, 57, 76,   0.35, 2.5, 0.45, false, Bass::Downbeat,
              0.7, Drone::Bowed, 0.35, Perc::None, 0, 0,  0.35, 2.2};
    case Track::Dream:  // 烬原如梦: E jue in three, high plucks with an echo over breath
      return {202,           72,  3,          76, 2,    71,   88, 0.55, 1.8, 0.4, false, Bass::Arpeggio, 0.35,
              Drone::Breath, 0.3, Perc::None, 0,  0.45, 0.45, 2.8};
    case Track::Hometown:  // 故乡: G gong, warm and walking
      return {303,   84,          4,    67,           0,    62,         79, 0.45, 1.6,  0.6,
              false, Bass::Beats, 0.55, Drone::Bowed, 0.25, Perc::None, 0,  0,    0.25, 1.8};
    case Track::Wasteland:  // 荒原: A shang, sparse and low over a windy breath
      return {404,           58,  4,          57, 1, 55,  72, 0.3, 3.0, 0.3, false, Bass::Sparse, 0.6,
              Drone::Breath, 0.5, Perc::None, 0,  0, 0.4, 3.0};
    case Track::Wilderness:  // 旷野: C zhi, flowing arpeggios
      return {505, 96,           4,   72,         3, 67, 84,  0.5, 1.4, 0.55, false, Bass::Arpeggio,
              0.5, Drone::Bowed, 0.2, Perc::None, 0, 0,  0.3, 2.0};
    case Track::TeaHouse:  // 村头茶馆: F gong in two, bright pipa and the clapper
      return {606,  112,           2,    77,   0,           65,   86,
              0.85, 0.9,           0.75, true, Bass::Beats, 0.45, Drone::None,
              0,    Perc::Clapper, 0.45, 0,    0.18,        1.0};
    case Track::Battle:  // 惊雷: E yu, fast tremolo over a frame drum
      return {707, 138, 4,    64,          4,   64,           81,  0.8,
              0.7, 0.8, true, Bass::Pedal, 0.5, Drone::Bowed, 0.3, Perc::FrameDrum,
              0.8, 0,   0.2,  1.4};
    case Track::Fireworks:  // 人间烟火: B-flat gong, a busy street's soft drum
      return {808,   92,
              4,     70,
              0,     65,
              82,    0.6,
              1.3,   0.6,
              false, Bass::Beats,
              0.5,   Drone::Breath,
              0.15,  Perc::SoftDrum,
              0.35,  0,
              0.25,  1.6};
  }
  return spec_of(Track::MainMenu);
}

// The five notes of a mode, in semitones above its tonic.
std::vector<int> mode_steps(int mode) {
  const int gong[] = {0, 2, 4, 7, 9};
  std::vector<int> out;
  for (int k = 0; k < 5; ++k) {
    const int a = gong[(mode + k) % 5] - gong[mode];
    out.push_back(a < 0 ? a + 12 : a);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Degree d (0 = tonic, 5 = the tonic an octave up, negatives below) as MIDI.
int degree_to_midi(const std::vector<int>& steps, int root, int d) {
  const int octave = d >= 0 ? d / 5 : -((-d + 4) / 5);
  return root + 12 * octave + steps[size_t(d - 5 * octave)];
}

// The steady note beside the tonic: its fifth when the mode has one, else the fourth.
int steady_degree(const std::vector<int>& steps) {
  for (int k = 0; k < 5; ++k)
    if (steps[size_t(k)] == 7) return k;
  return 2;
}

struct Note {
  double start, length;  // seconds
  int midi;
  double velocity;
};

// Rhythm cells in eighths that fill one bar.
std::vector<std::vector<int>> cells_for(int eighths) {
  if (eighths == 4) return {{2, 2}, {1, 1, 2}, {4}, {3, 1}, {1, 1, 1, 1}, {2, 1, 1}};
  if (eighths == 6) return {{2, 2, 2}, {4, 2}, {3, 1, 2}, {6}, {2, 1, 1, 2}, {1, 1, 2, 2}};
  return {{4, 4},          {2, 2, 4}, {2, 2, 2, 2}, {3, 1, 4},         {2, 1, 1, 4},
          {1, 1, 2, 2, 2}, {6, 2},    {8},          {1, 1, 1, 1, 2, 2}};
}

// A cell for a bar: busier cells for a denser track.
const std::vector<int>& pick_cell(const std::vector<std::vector<int>>& cells, double density, Noise& n) {
  std::vector<double> weights;
  for (const auto& c : cells) {
    const double busy = double(c.size()) / 6.0;
    weights.push_back(std::max(0.05, 1 - std::abs(busy - density) * 1.6));
  }
  double total = 0;
  for (double w : weights) total += w;
  double u = n.uniform() * total;
  for (size_t k = 0; k < cells.size(); ++k) {
    if ((u -= weights[k]) <= 0) return cells[k];
  }
  return cells.back();
}

struct Phrase {
  std::vector<std::pair<int, int>> notes;  // (eighths from the phrase start, degree), -1 degree = rest
  std::vector<int> lengths;
};

Phrase compose_phrase(const Spec& sp, const std::vector<int>& steps, int eighths_per_bar, int end_degree,
                      Noise& n) {
  Phrase p;
  const auto cells = cells_for(eighths_per_bar);
  // Degrees that stay inside the lead's range.
  int lo = -10, hi = 15;
  while (degree_to_midi(steps, sp.root, lo) < sp.low) ++lo;
  while (degree_to_midi(steps, sp.root, hi) > sp.high) --hi;
  int d = std::clamp(int(n.pick(0, 4)), lo, hi);
  int at = 0;
  for (int bar = 0; bar < 4; ++bar) {
    std::vector<int> cell = pick_cell(cells, sp.density, n);
    if (bar == 3)
      cell = eighths_per_bar == 8 ? std::vector<int>{2, 2, 4}
                                  : std::vector<int>{eighths_per_bar / 2, eighths_per_bar / 2};
    for (size_t k = 0; k < cell.size(); ++k) {
      const bool last = bar == 3 && k + 1 == cell.size();
      const bool half = bar == 1 && k + 1 == cell.size();
      const double r = n.uniform();
      int step = r < 0.45 ? 1 : r < 0.75 ? 2 : r < 0.9 ? 0 : 3;
      if (n.uniform() < 0.5) step = -step;
      d = std::clamp(d + step, lo, hi);
      if (last) d = std::clamp(end_degree, lo, hi);
      if (half) d = std::clamp(d >= 5 ? 5 + steady_degree(steps) : steady_degree(steps), lo, hi);
      const bool rest = !last && !half && k > 0 && n.uniform() > 0.55 + 0.45 * sp.density;
      p.notes.push_back({at, rest ? -1 : d});
      p.lengths.push_back(cell[k]);
      at += cell[k];
    }
  }
  return p;
}

Sound render_pluck(const Spec& sp, double freq, double velocity, double seconds, Noise& n) {
  Sound s = pluck(R, freq, seconds, sp.brightness * (0.8 + 0.4 * velocity), sp.t60, n);
  for (float& x : s.samples) x *= float(velocity);
  fade(s, 0, 0.05);
  return s;
}

// A drone voice: a soft sawtooth with a slow vibrato (bowed) or noise rung
// through narrow resonances (breath), made periodic over the loop.
Sound drone(const Spec& sp, double seconds, Noise& n) {
  Sound s = silence(R, seconds);
  if (sp.drone == Drone::None) return s;
  const auto steps = mode_steps(sp.mode);
  const int base = sp.root - (sp.drone == Drone::Bowed ? 24 : 12);
  const double fifth = steps[size_t(steady_degree(steps))];
  // Whole cycles per loop, so the drone's end meets its start.
  auto whole = [&](double f) { return std::round(f * seconds) / seconds; };
  const double freqs[] = {whole(midi_to_hz(base)), whole(midi_to_hz(base + fifth))};
  if (sp.drone == Drone::Bowed) {
    const double vib = whole(5.0), swell = whole(2.0 / seconds * 6);
    for (int v = 0; v < 2; ++v) {
      const double f = freqs[v];
      const int harmonics = int(std::min(30.0, 3500.0 / f));
      for (size_t i = 0; i < s.samples.size(); ++i) {
        const double t = double(i) / R;
        const double phase = 2 * kPi * f * t + 0.6 * std::sin(2 * kPi * vib * t + v);
        double saw = 0;
        for (int h = 1; h <= harmonics; ++h) saw += std::sin(phase * h) / h / (1 + 0.08 * h * h / 4);
        const double env = 0.7 + 0.3 * std::sin(2 * kPi * swell * t + 2 * v);
        s.samples[i] += float(saw * env * (v == 0 ? 1 : 0.6));
      }
    }
    return s;
  }
  // Breath: noise through two narrow resonances, breathing in and out.
  for (float& x : s.samples) x = n.white();
  Biquad a = Biquad::bandpass(R, freqs[0], 25), b = Biquad::bandpass(R, freqs[1] * 2, 25);
  Biquad air = Biquad::bandpass(R, 1200, 0.7);
  const double breathe = whole(1.0 / 6.0);
  size_t i = 0;
  const size_t count = s.samples.size();
  circular(s, [&](float x) {
    const double t = double(i++ % count) / R;
    const double env = 0.65 + 0.35 * std::sin(2 * kPi * breathe * t);
    return float((a.process(x) + 0.6 * b.process(x) + 0.02 * air.process(x)) * env);
  });
  for (size_t k = 0; k < count; ++k) {
    const double t = double(k) / R;
    s.samples[k] += float(0.02 * std::sin(2 * kPi * freqs[0] * t));
  }
  return s;
}

Sound drum_hit(Perc kind, bool strong, Noise& n) {
  if (kind == Perc::Clapper) {
    const double f = strong ? 1150 : 1500;
    Sound s = modal(R, 0.12, {{f, 1, 0.05}, {f * 2.5, 0.4, 0.03}}, 0.0003, n.uniform());
    mix_into(s, noise_burst(R, 0.02, 3000, 1, 0.0003, 0.006, n), 0, 0.3f);
    return s;
  }
  if (!strong) {  // a rim tap
    Sound s = noise_burst(R, 0.1, 2200, 1.5, 0.0005, 0.05, n);
    normalize_peak(s, 0.5f);
    mix_into(s, modal(R, 0.08, {{680, 0.4, 0.04}}), 0);
    return s;
  }
  // The skin: a falling low tone and a soft thud of noise.
  const double f0 = kind == Perc::FrameDrum ? 120 : 100, f1 = kind == Perc::FrameDrum ? 65 : 60;
  const double ring = kind == Perc::FrameDrum ? 0.35 : 0.25;
  Sound s = silence(R, 0.6);
  double phase = 0;
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const double t = double(i) / R;
    phase += 2 * kPi * (f1 + (f0 - f1) * std::exp(-t / 0.03)) / R;
    s.samples[i] = float(std::sin(phase) * std::min(1.0, t / 0.002) * decay(t, ring));
  }
  Sound skin = noise_burst(R, 0.1, 400, 0.7, 0.0005, 0.04, n);
  normalize_peak(skin, 0.4f);
  mix_into(s, skin, 0);
  return s;
}

void normalize_rms(Sound& s, double target) {
  double sum = 0;
  for (float x : s.samples) sum += double(x) * x;
  const double rms = s.samples.empty() ? 0 : std::sqrt(sum / double(s.samples.size()));
  if (rms <= 1e-9) return;
  for (float& x : s.samples) x *= float(target / rms);
}

}  // namespace

Sound music(Track track) {
  const Spec sp = spec_of(track);
  Noise n(sp.seed);
  const auto steps = mode_steps(sp.mode);
  const double beat = 60.0 / sp.bpm, eighth = beat / 2;
  const int eighths_per_bar = sp.beats_per_bar * 2;
  const double phrase_seconds = 4 * sp.beats_per_bar * beat;
  const int phrases = int(std::ceil(kMinSeconds / phrase_seconds));
  const double length = phrases * phrase_seconds;
  const double tail = 6;

  // The form: A B A' C, over and over; the last phrase ends on the tonic.
  const int steady = steady_degree(steps);
  const Phrase a = compose_phrase(sp, steps, eighths_per_bar, steady, n);
  const Phrase b = compose_phrase(sp, steps, eighths_per_bar, steady, n);
  Phrase a2 = a;
  a2.notes.back().second = 5 * ((a.notes.back().second) / 5);
  const Phrase c = compose_phrase(sp, steps, eighths_per_bar, 0, n);
  const Phrase* form[] = {&a, &b, &a2, &c};

  std::vector<Note> lead, bass;
  for (int p = 0; p < phrases; ++p) {
    const Phrase& ph = p == phrases - 1 ? c : *form[p % 4];
    const double at = p * phrase_seconds;
    for (size_t k = 0; k < ph.notes.size(); ++k) {
      const auto [pos, deg] = ph.notes[k];
      if (deg < 0) continue;
      const double v = 0.75 + 0.25 * n.uniform() + (pos % eighths_per_bar == 0 ? 0.1 : 0);
      lead.push_back(
          {at + pos * eighth, ph.lengths[k] * eighth, degree_to_midi(steps, sp.root, deg), std::min(1.0, v)});
    }
    // The bass follows a four-bar plan of tonic and its steady neighbour.
    const int plan[2][4] = {{0, 0, steady, 0}, {steady, 0, steady, 0}};
    for (int bar = 0; bar < 4; ++bar) {
      const double bar_at = at + bar * sp.beats_per_bar * beat;
      const int root = degree_to_midi(steps, sp.root, plan[p % 2][bar]) - 24;
      const int fifth = root + 7;
      switch (sp.bass) {
        case Bass::None:
          break;
        case Bass::Sparse:
          if (bar % 2 == 0) bass.push_back({bar_at, 8 * beat, root, 1.0});
          break;
        case Bass::Downbeat:
          bass.push_back({bar_at, sp.beats_per_bar * beat, root, 1.0});
          break;
        case Bass::Beats:
          for (int bt = 0; bt < sp.beats_per_bar; bt += (sp.beats_per_bar == 4 ? 2 : 1))
            bass.push_back({bar_at + bt * beat, 2 * beat, bt == 0 ? root : fifth, bt == 0 ? 1.0 : 0.75});
          break;
        case Bass::Arpeggio: {
          const int arp[] = {root, fifth, root + 12, fifth};
          for (int e = 0; e < eighths_per_bar; ++e)
            bass.push_back({bar_at + e * eighth, 2 * eighth, arp[e % 4], e == 0 ? 1.0 : 0.6});
          break;
        }
        case Bass::Pedal:
          for (int e = 0; e < eighths_per_bar; ++e)
            bass.push_back({bar_at + e * eighth, eighth, e % 4 == 3 ? fifth : root, e % 2 == 0 ? 1.0 : 0.6});
          break;
      }
    }
  }

  // Strings.
  Sound lead_stem = silence(R, length + tail), bass_stem = silence(R, length + tail);
  for (const Note& note : lead) {
    const double f = midi_to_hz(note.midi);
    const double ring = std::min(4.0, sp.t60 * 1.3);
    if (sp.tremolo && note.length >= 2 * eighth - 1e-9) {
      // Tremolo: quick repeated plucks through the note, fading a little.
      const double step = eighth / 3;
      int k = 0;
      for (double t = 0; t < note.length - step * 0.5; t += step, ++k)
        mix_into(lead_stem,
                 render_pluck(sp, f, note.velocity * (k == 0 ? 1.0 : 0.55), std::min(ring, 0.5), n),
                 lead_stem.at(note.start + t));
    } else {
      mix_into(lead_stem, render_pluck(sp, f, note.velocity, ring, n), lead_stem.at(note.start));
    }
  }
  Spec low = sp;
  low.brightness = sp.brightness * 0.6;
  low.t60 = std::max(1.0, sp.t60 * 1.2);
  for (const Note& note : bass)
    mix_into(bass_stem, render_pluck(low, midi_to_hz(note.midi), note.velocity, std::min(4.0, low.t60), n),
             bass_stem.at(note.start));

  // Percussion.
  Sound perc_stem = silence(R, length + tail);
  if (sp.perc != Perc::None) {
    const double sixteenth = beat / 4;
    const int per_bar = sp.beats_per_bar * 4;
    for (int bar = 0; bar < phrases * 4; ++bar) {
      const double bar_at = bar * sp.beats_per_bar * beat;
      for (int k = 0; k < per_bar; ++k) {
        bool hit = false, strong = false;
        double v = 1;
        if (sp.perc == Perc::FrameDrum) {
          strong = k == 0 || k == 6 || k == 8 || k == 11;
          hit = strong || k == 4 || k == 12 || n.uniform() < 0.22;
          v = strong ? (k == 0 ? 1.0 : 0.8) : (k == 4 || k == 12 ? 0.7 : 0.3);
          if (bar % 4 == 3 && k >= 12) hit = strong = true, v = 0.6 + 0.1 * (k - 12);
        } else if (sp.perc == Perc::Clapper) {
          hit = k % 4 == 0;
          strong = k == 0;
          v = strong ? 1.0 : 0.5;
          if (k == 6 && n.uniform() < 0.3) hit = true, v = 0.3;
        } else {
          strong = k == 0 || k == 8;
          hit = strong || (k == 14 && n.uniform() < 0.6) || (k == 12 && n.uniform() < 0.3);
          v = strong ? 0.9 : 0.35;
        }
        if (!hit) continue;
        mix_into(perc_stem, drum_hit(sp.perc, strong, n), perc_stem.at(bar_at + k * sixteenth), float(v));
      }
    }
  }

  // Fold what rings past the end into the start: one period of a loop.
  Sound mix = silence(R, length);
  const size_t period = mix.samples.size();
  normalize_rms(lead_stem, 0.1);
  normalize_rms(bass_stem, 0.1 * sp.bass_gain);
  normalize_rms(perc_stem, 0.1 * sp.perc_gain);
  for (const Sound* stem : {&lead_stem, &bass_stem, &perc_stem})
    for (size_t i = 0; i < stem->samples.size(); ++i) mix.samples[i % period] += stem->samples[i];
  Sound hum = drone(sp, length, n);
  normalize_rms(hum, 0.1 * sp.drone_gain);
  mix_into(mix, hum, 0);

  if (sp.echo > 0) {
    // A dotted-eighth echo, fed back, as the loop would have it.
    const size_t delay = size_t(3 * eighth / 2 * R);
    std::vector<float> line(delay, 0.f);
    size_t pos = 0;
    const float fb = float(sp.echo);
    OnePole dark(R, 2500);
    circular(mix, [&](float x) {
      const float out = x + line[pos] * 0.6f;
      line[pos] = dark.process(x + line[pos] * fb);
      pos = (pos + 1) % delay;
      return out;
    });
  }
  Reverb hall(R, sp.room, 0.45);
  Sound wet = mix;
  circular(wet, [&](float x) { return hall.process(x); });
  mix_into(mix, wet, 0, float(sp.reverb * 2.5));
  // A gentle high cut keeps the plucks from sounding like wire.
  Biquad warm = Biquad::lowpass(R, 9000);
  circular(mix, [&](float x) { return warm.process(x); });
  normalize_peak(mix, 0.8f);
  return mix;
}

}  // namespace tv::soundgen
