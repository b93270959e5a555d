/*
 * Plays the program's sounds through SDL_mixer on sixteen fixed channels, with a Slot beside each
 * that records what plays there, its gain and its fade. Play calls fetch decoded samples from a
 * cache, resample them where a pitch or rate asks for it, and start them on a channel. After that
 * update() does the work over time: it moves the fades, sets volumes, advances the voice position
 * and notices channels that ended by themselves, then emits the finished signals. Bus gains are
 * looked up by name whenever a volume is applied. Nothing sounds until open() has succeeded.
 */
#include "engine/gfx/Audio.h"

// Sections: channel layout and sounds · device · buses · music · ambience ·
// effects · voice · per frame.

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace tv::gfx {
namespace {

// Channel layout: two music slots (for cross-fades), ambience, voice, a film's
// track, then the effect pool.
constexpr int kMusicA = 0;
constexpr int kAmbience = 2;
constexpr int kVoice = 3;
constexpr int kFilm = 4;
// Effects take channels 5 to 15, so at most eleven sound at once.
constexpr int kFirstSfx = 5;
constexpr int kChannels = 16;
constexpr int kSfxGroup = 1;

// A decoded sound. `owned` holds samples we made ourselves (resampled);
// chunks over borrowed memory free only their header.
struct Sound {
  // Mix_QuickLoad_RAW keeps a pointer and copies nothing, so the samples must stay put while the
  // chunk lives. The destructor body runs before the members are destroyed, so the header goes
  // first and its samples after.
  Mix_Chunk* chunk = nullptr;
  std::vector<uint8_t> owned;
  std::shared_ptr<const std::vector<int16_t>> borrowed;  // a film's track the chunk points into
  ~Sound() {
    if (chunk) Mix_FreeChunk(chunk);
  }
};
using SoundRef = std::shared_ptr<Sound>;

// A default Slot means a free channel. Volume is self_gain times level times the bus gain:
// self_gain is the loudness asked for, and level belongs to the fades. A duration above 0 means a
// fade is running.
struct Slot {
  bool active = false;
  uint64_t serial = 0;  // which start on the channel, for handles
  std::string path;
  std::string bus;
  float self_gain = 1.f;
  bool loop = false;
  // Fade: level runs from `from` to `to` over `duration`.
  float level = 1.f, from = 1.f, to = 1.f, elapsed = 0.f, duration = 0.f;
  bool stop_at_end = false;
  SoundRef sound;  // keeps the samples alive while the channel plays them
};

}  // namespace

struct Audio::Impl {
  bool open = false;
  int freq = 44100;
  Uint16 format = AUDIO_S16SYS;
  int channels = 2;
  // A bus exists when it has an entry here; Master is there from the start.
  std::map<std::string, float, std::less<>> bus_db{{kMaster, 0.f}};
  std::map<std::string, bool, std::less<>> bus_mute;
  std::map<std::string, SoundRef, std::less<>> cache;  // nullptr = missing
  Slot slots[kChannels];
  // -1 when there is no current track. A track fading out after stop_music still sounds on its
  // channel but is no longer this one.
  int music_slot = -1;  // kMusicA or kMusicA + 1
  std::string current_music;
  uint64_t next_serial = 1;
  // voice
  bool voice_paused = false;
  // All three are in seconds of the recording at normal speed, whatever the rate: where the
  // playing chunk begins, how far it has run since, and the whole length.
  double voice_base = 0, voice_elapsed = 0, voice_len = 0;
  float voice_rate = 1.f;
  std::string voice_path;
  SoundRef voice_full;  // the line at the current rate

  void clear_voice() {
    voice_full.reset();
    voice_path.clear();
    voice_base = voice_elapsed = voice_len = 0;
    voice_paused = false;
  }

  // Handles work for effects and the film track alone. A handle whose channel has since been given
  // to another sound fails on the serial, so an old handle cannot touch the newcomer.
  const Slot* slot_of(SoundId id) const {
    if ((id.channel < kFirstSfx && id.channel != kFilm) || id.channel >= kChannels) return nullptr;
    const Slot& s = slots[id.channel];
    return s.active && s.serial == id.serial ? &s : nullptr;
  }

  // At 44100 Hz, stereo, 16 bits this gives 44100 * 2 * 2 = 176400.
  float bytes_per_second() const {
    int bytes = SDL_AUDIO_BITSIZE(format) / 8;
    return float(freq * channels * std::max(1, bytes));
  }

  // The mixer converts to the device's format while loading, so the device must be open first. A
  // failure is cached as null: it warns once and is not tried again until close() empties the
  // cache.
  SoundRef load(std::string_view path) {
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    SoundRef sound;
    std::string full = tv::files::globalize(path);
    if (Mix_Chunk* c = Mix_LoadWAV(full.c_str())) {
      sound = std::make_shared<Sound>();
      sound->chunk = c;
    } else {
      tv::log::warning("[AUDIO] cannot load " + std::string(path) + ": " + Mix_GetError());
    }
    cache.emplace(std::string(path), sound);
    return sound;
  }

  // Linear resample of 16-bit interleaved samples; other formats play unpitched.
  SoundRef pitched(std::string_view path, float pitch) {
    SoundRef base = load(path);
    // A pitch within 0.005 of 1 plays the recording itself, with no second copy in memory.
    if (!base || std::fabs(pitch - 1.f) < 0.005f || format != AUDIO_S16SYS) return base;
    char key_buf[32];
    // Pitches that round to the same two decimals share one cached copy.
    std::snprintf(key_buf, sizeof key_buf, "@%.2f", pitch);
    std::string key = std::string(path) + key_buf;
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const int ch = std::max(1, channels);
    const auto* src = reinterpret_cast<const int16_t*>(base->chunk->abuf);
    const size_t frames = base->chunk->alen / (sizeof(int16_t) * ch);
    // A higher pitch gives fewer frames: 44100 frames at pitch 2 become 22050, at 0.5 they become
    // 88200. Callers clamp the pitch well above 0 before this division.
    const size_t out_frames = size_t(double(frames) / pitch);
    auto sound = std::make_shared<Sound>();
    sound->owned.resize(out_frames * ch * sizeof(int16_t));
    auto* dst = reinterpret_cast<int16_t*>(sound->owned.data());
    for (size_t i = 0; i < out_frames; ++i) {
      double pos = double(i) * pitch;
      // At pitch 1.5, output frame 1 reads position 1.5, halfway between source frames 1 and 2.
      // Clamping to the last frame repeats it where a slow pitch reads past the end. An empty
      // recording never gets here, as out_frames is then 0.
      size_t i0 = std::min(frames - 1, size_t(pos));
      size_t i1 = std::min(frames - 1, i0 + 1);
      double f = pos - double(i0);
      for (int c = 0; c < ch; ++c) {
        double v = src[i0 * ch + c] * (1.0 - f) + src[i1 * ch + c] * f;
        dst[i * ch + c] = int16_t(std::lround(v));
      }
    }
    if (out_frames > 0) sound->chunk = Mix_QuickLoad_RAW(sound->owned.data(), Uint32(sound->owned.size()));
    // When no chunk could be made, the unpitched sound is cached under this key instead.
    if (!sound->chunk) sound = base;
    cache.emplace(std::move(key), sound);
    return sound;
  }

  float gain_of(const Slot& s, const Audio& audio) const {
    return s.self_gain * s.level * audio.bus_gain(s.bus);
  }

  void apply_volume(int ch, const Audio& audio) {
    if (!open) return;
    const Slot& s = slots[ch];
    // The clamp means gains above 1 add nothing: 0 dB gives the mixer's full 128, -6 dB gives 64,
    // and +6 dB gives 128 again.
    int v = int(std::lround(std::clamp(gain_of(s, audio), 0.f, 1.f) * MIX_MAX_VOLUME));
    Mix_Volume(ch, v);
  }

  // Starts from the present level, so a fade that interrupts another makes no jump. With no
  // duration the level is set at once and stop_at_end has no effect, which is why callers that
  // stop without a fade use halt() instead.
  void start_fade(int ch, float to, float duration, bool stop_at_end) {
    Slot& s = slots[ch];
    s.from = s.level;
    s.to = to;
    s.elapsed = 0;
    s.duration = duration;
    s.stop_at_end = stop_at_end;
    if (duration <= 0) {
      s.level = to;
      s.duration = 0;
    }
  }

  // Stops the channel before the slot lets go of its samples, since the mixer may be reading them.
  // The slot is then inactive, so update() passes over it and emits no finished signal.
  void halt(int ch) {
    if (open) Mix_HaltChannel(ch);
    slots[ch] = Slot{};
  }

  bool start(int ch, const SoundRef& sound, std::string_view path, std::string_view bus, float db, bool loop,
             float fade_in, const Audio& audio) {
    // Refuses before touching the channel, so a sound that failed to load leaves the one playing
    // there alone.
    if (!open || !sound || !sound->chunk) return false;
    Mix_HaltChannel(ch);
    Slot& s = slots[ch];
    s = Slot{};
    s.active = true;
    s.serial = next_serial++;
    s.path = std::string(path);
    s.bus = std::string(bus);
    s.self_gain = Audio::db_to_linear(db);
    s.loop = loop;
    s.sound = sound;
    s.level = fade_in > 0 ? 0.f : 1.f;
    start_fade(ch, 1.f, fade_in, false);
    // The volume is set before the channel plays; otherwise a fade-in would begin with a burst at
    // the previous sound's volume.
    apply_volume(ch, audio);
    if (Mix_PlayChannel(ch, sound->chunk, loop ? -1 : 0) < 0) {
      tv::log::warning("[AUDIO] cannot play " + std::string(path) + ": " + Mix_GetError());
      slots[ch] = Slot{};
      return false;
    }
    return true;
  }
};

Audio::Audio() : impl_(std::make_unique<Impl>()) {}

Audio::~Audio() { close(); }

Audio& Audio::shared() {
  static Audio audio;
  return audio;
}

bool Audio::open(int frequency) {
  // When already open, the frequency asked for now is ignored.
  if (impl_->open) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    tv::log::warning(std::string("[AUDIO] no audio: ") + SDL_GetError());
    return false;
  }
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
  if (Mix_OpenAudio(frequency, AUDIO_S16SYS, 2, 1024) != 0) {
    tv::log::warning(std::string("[AUDIO] cannot open the mixer: ") + Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  int freq = frequency, chans = 2;
  Uint16 fmt = AUDIO_S16SYS;
  // The mixer may settle on another rate or channel count than asked. Lengths, seeking and
  // resampling use what it reports here.
  Mix_QuerySpec(&freq, &fmt, &chans);
  impl_->freq = freq;
  impl_->format = fmt;
  impl_->channels = chans;
  Mix_AllocateChannels(kChannels);
  Mix_ReserveChannels(kFirstSfx);
  Mix_GroupChannels(kFirstSfx, kChannels - 1, kSfxGroup);
  // On the audio thread: only a wake-up for the main thread's loop, which
  // finds the ended channel in update().
  Mix_ChannelFinished([](int) {
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
  });
  impl_->open = true;
  return true;
}

// Only a running fade needs steady frames. A sound at a steady level needs none, as its end wakes
// the loop through the event pushed in open().
bool Audio::needs_updates() const {
  if (!impl_->open) return false;
  return std::any_of(std::begin(impl_->slots), std::end(impl_->slots),
                     [](const Slot& s) { return s.active && s.duration > 0; });
}

void Audio::close() {
  if (!impl_->open) return;
  // Removed first, so that halting the channels below pushes no events. The channels then stop
  // before the slots and the cache free the samples, and the chunks are freed while the mixer is
  // still open. Bus volumes, mutes and the voice rate outlast a close.
  Mix_ChannelFinished(nullptr);
  Mix_HaltChannel(-1);
  for (auto& s : impl_->slots) s = Slot{};
  impl_->clear_voice();
  impl_->cache.clear();
  impl_->music_slot = -1;
  impl_->current_music.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  impl_->open = false;
}

bool Audio::is_open() const { return impl_->open; }

// --- buses -------------------------------------------------------------------

void Audio::set_bus_volume_db(std::string_view bus, float db) {
  // Setting the volume of an unknown bus creates it. Every active channel is refreshed, because a
  // sound may depend on this bus directly, through Master, or by a name that had no bus until now.
  impl_->bus_db.insert_or_assign(std::string(bus), db);
  for (int ch = 0; ch < kChannels; ++ch)
    if (impl_->slots[ch].active) impl_->apply_volume(ch, *this);
}

void Audio::set_bus_mute(std::string_view bus, bool mute) {
  // Without an entry the name would resolve to Master and its own mute would never be looked at.
  if (!has_bus(bus)) impl_->bus_db.emplace(std::string(bus), 0.f);
  impl_->bus_mute.insert_or_assign(std::string(bus), mute);
  for (int ch = 0; ch < kChannels; ++ch)
    if (impl_->slots[ch].active) impl_->apply_volume(ch, *this);
}

bool Audio::has_bus(std::string_view bus) const { return impl_->bus_db.count(bus) > 0; }

// Slots keep the name they were given and resolve it each time, so a sound on an unknown bus
// follows Master until that bus is created.
std::string Audio::resolve_bus(std::string_view bus) const {
  return has_bus(bus) ? std::string(bus) : std::string(kMaster);
}

float Audio::bus_volume_db(std::string_view bus) const {
  auto it = impl_->bus_db.find(resolve_bus(bus));
  return it == impl_->bus_db.end() ? 0.f : it->second;
}

float Audio::db_to_linear(float db) {
  // -80 dB and below is true silence. Above it, -20 dB gives 0.1 and +6 dB about 2.
  if (db <= -80.f) return 0.f;
  return std::pow(10.f, db / 20.f);
}

float Audio::bus_gain(std::string_view bus) const {
  auto muted = [&](const std::string& name) {
    auto it = impl_->bus_mute.find(name);
    return it != impl_->bus_mute.end() && it->second;
  };
  std::string name = resolve_bus(bus);
  if (muted(name) || muted(kMaster)) return 0.f;
  float gain = db_to_linear(bus_volume_db(name));
  // Master scales the other buses but must not count twice for itself: a bus at -6 dB under Master
  // at -6 dB gives about 0.5 * 0.5 = 0.25.
  if (name != kMaster) gain *= db_to_linear(bus_volume_db(kMaster));
  return gain;
}

// --- music -------------------------------------------------------------------

bool Audio::play_music(std::string_view path, float fade, bool loop, float volume_db, std::string_view bus) {
  // Asking again for the current track leaves it running, and the new volume, fade and bus are
  // ignored.
  if (impl_->music_slot >= 0 && impl_->current_music == path && impl_->slots[impl_->music_slot].active)
    return true;
  if (!impl_->open) return false;
  SoundRef sound = impl_->load(path);
  if (!sound) return false;
  // The slot not playing the current track (a fading-out one is cut).
  int next = impl_->music_slot == kMusicA ? kMusicA + 1 : kMusicA;
  // After stop_music there is no current track, but the old one may still be fading on the first
  // slot. If the other slot is free it is taken (^ 1 swaps channels 0 and 1), so that fade is
  // heard to its end.
  if (impl_->music_slot < 0 && impl_->slots[next].active && !impl_->slots[next ^ 1].active) next ^= 1;
  // The new track starts before the old one is touched; if it cannot start, the old one plays on.
  if (!impl_->start(next, sound, path, bus, volume_db, loop, fade, *this)) return false;
  if (impl_->music_slot >= 0 && impl_->slots[impl_->music_slot].active) {
    if (fade > 0)
      impl_->start_fade(impl_->music_slot, 0.f, fade, true);
    else
      impl_->halt(impl_->music_slot);
  }
  impl_->music_slot = next;
  impl_->current_music = std::string(path);
  return true;
}

void Audio::stop_music(float fade) {
  if (impl_->music_slot < 0) return;
  int ch = impl_->music_slot;
  if (fade > 0 && impl_->slots[ch].active)
    impl_->start_fade(ch, 0.f, fade, true);
  else
    impl_->halt(ch);
  // Forgotten at once even while the fade still sounds, so music_playing() turns false and playing
  // the same path again starts it afresh. update() stops the channel when the fade ends.
  impl_->music_slot = -1;
  impl_->current_music.clear();
}

bool Audio::music_playing() const { return impl_->music_slot >= 0 && impl_->slots[impl_->music_slot].active; }

const std::string& Audio::current_music() const { return impl_->current_music; }

// --- ambience ----------------------------------------------------------------

bool Audio::play_ambience(std::string_view path, float fade, float volume_db, std::string_view bus) {
  Slot& s = impl_->slots[kAmbience];
  // The same sound already fading out does not count as playing, so it is started again from its
  // beginning.
  if (s.active && s.path == path && !s.stop_at_end) return true;
  if (!impl_->open) return false;
  return impl_->start(kAmbience, impl_->load(path), path, bus, volume_db, true, fade, *this);
}

void Audio::stop_ambience(float fade) {
  if (!impl_->slots[kAmbience].active) return;
  if (fade > 0)
    impl_->start_fade(kAmbience, 0.f, fade, true);
  else
    impl_->halt(kAmbience);
}

bool Audio::ambience_playing() const {
  return impl_->slots[kAmbience].active && !impl_->slots[kAmbience].stop_at_end;
}

// --- effects -----------------------------------------------------------------

SoundId Audio::play_sfx(std::string_view path, float volume_db, float pitch, std::string_view bus,
                        bool loop) {
  if (!impl_->open) return {};
  // Keeps a NaN or infinite pitch, or one near 0, away from the resampler's division.
  pitch = std::clamp(std::isfinite(pitch) ? pitch : 1.f, 0.25f, 4.f);
  SoundRef sound = impl_->pitched(path, pitch);
  if (!sound || !sound->chunk) return {};
  int ch = Mix_GroupAvailable(kSfxGroup);
  // With every effect channel busy, the one started longest ago is cut and its handle goes stale.
  // That channel may end between the two calls, leaving no oldest, hence the last fallback.
  if (ch < 0) ch = Mix_GroupOldest(kSfxGroup);
  if (ch < 0) ch = kFirstSfx;
  if (!impl_->start(ch, sound, path, bus, volume_db, loop, 0.f, *this)) return {};
  return {ch, impl_->slots[ch].serial};
}

bool Audio::is_playing(SoundId id) const { return impl_->slot_of(id) != nullptr; }

void Audio::set_sound_volume_db(SoundId id, float db, float fade) {
  if (!impl_->slot_of(id)) return;
  Slot& s = impl_->slots[id.channel];
  // The level multiplies the gain the sound started with.
  float target = s.self_gain > 0 ? db_to_linear(db) / s.self_gain : 0.f;
  // A sound started at -80 dB or less has gain 0, which no level can raise, so the gain itself is
  // replaced and the level heads for 1. Otherwise only the level moves: started at -20 dB (0.1)
  // and asked for -40 dB (0.01), it goes to 0.1.
  if (s.self_gain <= 0) {
    s.self_gain = db_to_linear(db);
    target = 1.f;
  }
  // The false also calls off a stop that an earlier stop_sound fade had pending.
  impl_->start_fade(id.channel, target, std::max(0.f, fade), false);
  impl_->apply_volume(id.channel, *this);
}

// Follows a running fade but leaves the bus out. The 0.0001 floor is the same -80 dB returned for
// a stale handle.
float Audio::sound_volume_db(SoundId id) const {
  const Slot* s = impl_->slot_of(id);
  if (!s) return -80.f;
  float g = s->self_gain * s->level;
  return g <= 0.0001f ? -80.f : 20.f * std::log10(g);
}

void Audio::stop_sound(SoundId id, float fade) {
  if (!impl_->slot_of(id)) return;
  if (fade > 0)
    impl_->start_fade(id.channel, 0.f, fade, true);
  else
    impl_->halt(id.channel);
}

int Audio::device_rate() const { return impl_->freq; }

// The samples are played in place with no conversion, so they must be interleaved stereo at
// device_rate(), and a device that is not 16-bit stereo is refused. The previous track stops even
// when this call then fails.
SoundId Audio::play_track(std::shared_ptr<const std::vector<int16_t>> pcm, double from_seconds,
                          float volume_db, std::string_view bus) {
  Impl& m = *impl_;
  m.halt(kFilm);
  if (!m.open || !pcm || pcm->empty() || m.format != AUDIO_S16SYS || m.channels != 2) return {};
  const size_t frames = pcm->size() / 2;
  // 2.5 s at 44100 Hz is frame 110250, which is sample 220500 in the interleaved data. The upper
  // clamp keeps the conversion to an integer in range.
  size_t first = size_t(std::clamp(std::isfinite(from_seconds) ? from_seconds : 0.0, 0.0, 1e9) * m.freq);
  if (first >= frames) return {};
  auto sound = std::make_shared<Sound>();
  sound->borrowed = pcm;
  sound->chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<int16_t*>(pcm->data() + first * 2)),
                                   Uint32((frames - first) * 2 * sizeof(int16_t)));
  if (!sound->chunk || !m.start(kFilm, sound, "film track", bus, volume_db, false, 0.f, *this)) return {};
  return {kFilm, m.slots[kFilm].serial};
}

// A paused channel still counts as playing for the mixer, so update() does not take the pause for
// an end. A fade on it keeps running.
void Audio::pause_sound(SoundId id, bool paused) {
  if (!impl_->open || !impl_->slot_of(id)) return;
  if (paused)
    Mix_Pause(id.channel);
  else
    Mix_Resume(id.channel);
}

void Audio::stop_all_sfx() {
  // The film track, on the channel below, is left playing.
  for (int ch = kFirstSfx; ch < kChannels; ++ch) impl_->halt(ch);
}

// --- voice -------------------------------------------------------------------

bool Audio::play_voice(std::string_view path, float volume_db, std::string_view bus) {
  stop_voice();  // at once: also cancels a fade-out still running
  if (!impl_->open) return false;
  SoundRef recording = impl_->load(path);
  if (!recording || !recording->chunk) return false;
  SoundRef sound = impl_->pitched(path, impl_->voice_rate);
  if (!impl_->start(kVoice, sound, path, bus, volume_db, false, 0.f, *this)) return false;
  impl_->voice_full = sound;
  impl_->voice_path = std::string(path);
  // Measured on the unpitched recording, so the length stays the same at any rate: 882000 bytes at
  // 176400 a second is 5 s.
  impl_->voice_len = recording->chunk->alen / impl_->bytes_per_second();
  impl_->voice_base = impl_->voice_elapsed = 0;
  impl_->voice_paused = false;
  return true;
}

void Audio::stop_voice(float fade) {
  if (fade > 0 && impl_->slots[kVoice].active) {
    impl_->start_fade(kVoice, 0.f, fade, true);
    return;
  }
  // Halted before clear_voice() drops voice_full, because after a seek the playing chunk points
  // into its samples.
  impl_->halt(kVoice);
  impl_->clear_voice();
}

void Audio::set_voice_rate(float rate) {
  Impl& m = *impl_;
  rate = std::clamp(std::isfinite(rate) ? rate : 1.f, 0.5f, 2.f);
  if (std::fabs(rate - m.voice_rate) < 1e-4f) return;
  // Read before the rate changes. The position is in recording time, so it marks the same word in
  // the copy at the new rate. With no line playing, the rate is simply kept for the next one.
  double at = voice_position();
  m.voice_rate = rate;
  if (!m.open || !m.slots[kVoice].active || m.voice_path.empty()) return;
  SoundRef sound = m.pitched(m.voice_path, rate);
  if (!sound || !sound->chunk) return;
  m.voice_full = sound;
  seek_voice(at);
}

float Audio::voice_rate() const { return impl_->voice_rate; }

void Audio::set_voice_volume_db(float db) {
  Slot& s = impl_->slots[kVoice];
  if (!s.active) return;
  // Replaces the gain and leaves the level alone, so a fade in progress carries on.
  s.self_gain = db_to_linear(db);
  impl_->apply_volume(kVoice, *this);
}

void Audio::set_voice_paused(bool paused) {
  if (!impl_->slots[kVoice].active) return;
  impl_->voice_paused = paused;
  if (!impl_->open) return;
  if (paused)
    Mix_Pause(kVoice);
  else
    Mix_Resume(kVoice);
}

bool Audio::voice_paused() const { return impl_->voice_paused; }

void Audio::seek_voice(double seconds) {
  Impl& m = *impl_;
  if (!m.open || !m.slots[kVoice].active || !m.voice_full) return;
  seconds = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, m.voice_len);
  const Mix_Chunk* full = m.voice_full->chunk;
  int frame_bytes = std::max(1, int(SDL_AUDIO_BITSIZE(m.format) / 8) * m.channels);
  // The playing chunk is the recording at the voice rate.
  Uint32 offset = Uint32(seconds / m.voice_rate * m.bytes_per_second());
  // At rate 1.5, second 3 of the recording lies 2 s into the chunk, byte 352800. Rounding down to
  // a whole frame (4 bytes in 16-bit stereo) keeps the two halves of a sample together and the
  // channels in their places.
  offset -= offset % frame_bytes;
  offset = std::min(offset, full->alen);
  // The copy carries the serial, the gain and any running fade over to the new chunk.
  Slot keep = m.slots[kVoice];
  Mix_HaltChannel(kVoice);
  auto part = std::make_shared<Sound>();
  // This chunk borrows from voice_full and holds no reference to it, so voice_full must outlive
  // it.
  if (offset < full->alen) part->chunk = Mix_QuickLoad_RAW(full->abuf + offset, full->alen - offset);
  m.voice_base = seconds;
  m.voice_elapsed = 0;
  if (!part->chunk) {
    // Seeking to the very end: nothing left to play; update() reports finished.
    m.slots[kVoice].sound = m.voice_full;
    return;
  }
  keep.sound = part;
  m.slots[kVoice] = keep;
  m.apply_volume(kVoice, *this);
  Mix_PlayChannel(kVoice, part->chunk, 0);
  // Playing a channel clears its pause, so a seek while paused has to pause it again.
  if (m.voice_paused) Mix_Pause(kVoice);
}

double Audio::voice_position() const {
  if (!impl_->slots[kVoice].active) return 0;
  // The elapsed time is counted from frames and can run a little past the audio, hence the limit.
  // From base 10, 2 s at rate 1.5 gives 13.
  return std::min(impl_->voice_len, impl_->voice_base + impl_->voice_elapsed);
}

double Audio::voice_length() const { return impl_->slots[kVoice].active ? impl_->voice_len : 0; }

bool Audio::voice_playing() const { return impl_->slots[kVoice].active && !impl_->voice_paused; }

// Loads and caches the whole sound to measure it, so playing it later does not read the file
// again.
double Audio::sound_length(std::string_view path) {
  if (!impl_->open) return 0;
  SoundRef s = impl_->load(path);
  return s && s->chunk ? s->chunk->alen / impl_->bytes_per_second() : 0;
}

// --- per frame -----------------------------------------------------------------

void Audio::update(double dt) {
  Impl& m = *impl_;
  if (!m.open) return;
  float fdt = float(std::max(0.0, dt));
  for (int ch = 0; ch < kChannels; ++ch) {
    Slot& s = m.slots[ch];
    if (!s.active) continue;
    if (s.duration > 0) {
      s.elapsed += fdt;
      float t = std::min(1.f, s.elapsed / s.duration);
      // A fade from 1 to 0 over 2 s stands at 0.75 after half a second.
      s.level = s.from + (s.to - s.from) * t;
      if (t >= 1.f) {
        s.duration = 0;
        if (s.stop_at_end) {  // a fade-out ends in a stop, never in "finished"
          m.halt(ch);
          if (ch == kVoice) m.clear_voice();
          continue;
        }
      }
    }
    m.apply_volume(ch, *this);
    // Scaled by the rate to stay in recording time.
    if (ch == kVoice && !m.voice_paused) m.voice_elapsed += dt * m.voice_rate;
    if (!Mix_Playing(ch)) {
      bool was_music = ch == m.music_slot;
      bool was_voice = ch == kVoice;
      // Taken before halt() resets the slot, which wipes the serial that listeners match their
      // handle against.
      SoundId effect{ch, s.serial};
      m.halt(ch);
      if (was_music) {
        // Cleared before the signal, so a listener that starts the next track finds no current one
        // and its choice is not overwritten.
        m.music_slot = -1;
        m.current_music.clear();
        music_finished.emit();
      }
      if (was_voice) {
        m.clear_voice();
        voice_finished.emit();
      }
      // An ambience that ends, or music no longer current, reports nothing.
      if (ch >= kFirstSfx || ch == kFilm) sound_finished.emit(effect);
    }
  }
}

}  // namespace tv::gfx
