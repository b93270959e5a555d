#pragma once
// Sound on SDL2_mixer: named buses, music, ambience, a pool of effect
// channels and one voice channel.
//
// Buses carry a volume in dB (and a mute); a player names its bus, and a bus
// that does not exist means "Master". The gain of a sound is its own dB, its
// bus's and Master's together. Fades, cross-fades and "finished" checks run in
// `update(dt)`, which the frame loop calls once a frame (tests call it with a
// stepped dt), so they never depend on the audio thread.
//
// Every call is safe when the device could not open (tests run with
// SDL_AUDIODRIVER=dummy; a phone may have no output): players then report
// nothing playing. A missing or unreadable file logs one warning and plays
// nothing. Main thread only.
//
// Each effect gets a handle (SoundId) for its own volume, stop, loop and end:
// a handle goes stale when its sound ends or its channel is taken by a newer
// sound, and a stale handle does nothing. The voice line has a rate (faster
// reading plays it faster) and fades out when stopped with a time; a new line
// cancels that fade. `*_finished` report sounds that ended by themselves,
// never ones that were stopped, faded out or cut.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Signal.h"

namespace tv::gfx {

/// One sound started on the effect pool.
struct SoundId {
  int channel = -1;
  uint64_t serial = 0;
  bool valid() const { return channel >= 0; }
  bool operator==(const SoundId&) const = default;
};

class Audio {
 public:
  static constexpr const char* kMaster = "Master";

  Audio();
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  /// The process-wide instance used by the game.
  static Audio& shared();

  /// Opens the output device. False when SDL audio or the mixer cannot open;
  /// the object stays usable (silent).
  bool open(int frequency = 44100);
  void close();
  bool is_open() const;

  // --- buses -----------------------------------------------------------------
  /// Creates the bus when missing.
  void set_bus_volume_db(std::string_view bus, float db);
  void set_bus_mute(std::string_view bus, bool mute);
  bool has_bus(std::string_view bus) const;
  /// The bus a player naming `bus` really uses (itself, or Master when missing).
  std::string resolve_bus(std::string_view bus) const;
  /// Volume in dB of the resolved bus.
  float bus_volume_db(std::string_view bus) const;
  /// Linear gain of a sound on `bus`: resolved bus x Master (0 when muted).
  float bus_gain(std::string_view bus) const;
  static float db_to_linear(float db);

  // --- music (cross-fades between two channels) ----------------------------
  /// Starts `path`; a track already playing fades out over `fade` while the new
  /// one fades in over the same time. The same track playing is left alone.
  /// False when the file cannot be played (the old track keeps playing).
  bool play_music(std::string_view path, float fade = 0.f, bool loop = true, float volume_db = 0.f,
                  std::string_view bus = "Music");
  void stop_music(float fade = 0.f);
  bool music_playing() const;
  const std::string& current_music() const;
  /// Runs when a non-looping track ends by itself.
  tv::Signal<> music_finished;

  // --- ambience -------------------------------------------------------------
  bool play_ambience(std::string_view path, float fade = 0.f, float volume_db = 0.f,
                     std::string_view bus = "Ambience");
  void stop_ambience(float fade = 0.f);
  bool ambience_playing() const;

  // --- effects --------------------------------------------------------------
  /// Plays on a free pool channel (the oldest is cut when all are busy), once
  /// or looping. `pitch` resamples (1 = unchanged; clamped 0.25..4). Returns
  /// the sound's handle (not valid when nothing plays).
  SoundId play_sfx(std::string_view path, float volume_db = 0.f, float pitch = 1.f,
                   std::string_view bus = "SFX", bool loop = false);
  bool is_playing(SoundId id) const;
  /// Moves the sound's own level to `db` over `fade` seconds (at once for 0).
  void set_sound_volume_db(SoundId id, float db, float fade = 0.f);
  float sound_volume_db(SoundId id) const;
  /// Stops the sound, fading it out over `fade` seconds first.
  void stop_sound(SoundId id, float fade = 0.f);
  void stop_all_sfx();
  /// An effect that ended by itself.
  tv::Signal<SoundId> sound_finished;

  // --- a film's sound track ---------------------------------------------------
  /// Sample rate of the device (what a film's track is converted to).
  int device_rate() const;
  /// Plays a film's track on its own channel (never cut by effects), from
  /// `from_seconds`: interleaved 16-bit stereo at device_rate(). A track
  /// already playing stops. The handle works with is_playing, stop_sound,
  /// set_sound_volume_db and pause_sound; its end is sound_finished.
  SoundId play_track(std::shared_ptr<const std::vector<int16_t>> pcm, double from_seconds,
                     float volume_db = 0.f, std::string_view bus = "SFX");
  void pause_sound(SoundId id, bool paused);

  // --- voice ----------------------------------------------------------------
  /// Starts a line at the current voice rate (any line playing stops at once).
  bool play_voice(std::string_view path, float volume_db = 0.f, std::string_view bus = "Voice");
  /// Stops the line, fading it out over `fade` seconds first.
  void stop_voice(float fade = 0.f);
  /// Speed of voice lines (1 = as recorded; clamped 0.5..2); a line playing
  /// carries on from where it is at the new speed.
  void set_voice_rate(float rate);
  float voice_rate() const;
  /// The playing line's own level (muting is -80).
  void set_voice_volume_db(float db);
  void set_voice_paused(bool paused);
  bool voice_paused() const;
  /// Jumps to `seconds` (clamped to the length).
  void seek_voice(double seconds);
  /// Seconds of the recording played so far (0 when none).
  double voice_position() const;
  /// Length of the recording in seconds (0 when none), whatever the rate.
  double voice_length() const;
  bool voice_playing() const;
  /// Runs when the voice line ends by itself (not on stop).
  tv::Signal<> voice_finished;

  /// Advances fades and checks for ended sounds.
  void update(double dt);
  /// True while a fade runs (update must come every frame). A sound that
  /// ends by itself wakes a waiting frame loop (an SDL user event), so its
  /// "finished" is not held back until the next input.
  bool needs_updates() const;

  /// Length in seconds of a sound file (0 when it cannot be read).
  double sound_length(std::string_view path);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tv::gfx
