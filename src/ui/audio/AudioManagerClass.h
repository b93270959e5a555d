#pragma once
// AudioManagerClass: the one sound service, the process-wide node
// "AudioManager". It owns ten players (six effects, two ambience loops,
// music, voice), chooses the music by the screen on view and the two ambience
// loops by screen, weather and day phase, plays one-shot effects, interface
// sounds with a claim that keeps one press from sounding twice, thunder and
// voice lines, and gives every button of the app its interface sound.
//
// Invariants:
//  - A linear level v becomes 20*log10(v) dB, and -80 dB (silence) at or
//    below 0.001; levels are clamped to 0..1 on every set.
//  - The music, the two ambience players and the voice each run at most one
//    fade; a new fade, a new sound or a stop cancels the running one and what
//    waits at its end. A fade to -79 dB or lower stops its player.
//  - Streams load once per path and are shared by every player. A sound that
//    is not packaged plays nothing: effects and voice warn each time, music
//    and ambience stay quiet. With no packaged audio folder at all, one line
//    says so and every call is a silent no-op.
//  - Random draws (pitch jitter, variants, the next general track) come from
//    the app's general random source, never the game's rolls.
// Everything runs on the main thread and keeps running while the tree is
// paused.
//
// Sections of the source: tables · set-up · streams and fades · music ·
// ambience · levels and switches · effects · interface sounds and claims ·
// voice · button sounds.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Node.h"
#include "ui/audio/AudioOutput.h"
#include "ui/audio/AudioPlayer.h"

namespace tv::gfx {
class Button;
}

namespace tv::ui {

class AudioManagerClass : public Node {
 public:
  static constexpr const char* NODE_NAME = "AudioManager";
  static constexpr const char* AUDIO_ROOT = "res://assets/audio";
  static constexpr const char* MUSIC_BASE = "assets/audio/music/mp3/";
  static constexpr const char* AMBIENT_BASE = "assets/audio/ambient/";
  static constexpr const char* SFX_BASE = "assets/audio/sfx/";
  static constexpr const char* VOICE_BASE = "assets/audio/voice/";

  static constexpr const char* BGM_MAIN_MENU = "assets/audio/music/mp3/归烬原bgm.mp3";
  static constexpr const char* BGM_TOLVASH_DREAM = "assets/audio/music/mp3/烬原如梦bgm.mp3";
  static constexpr const char* BGM_HOMETOWN = "assets/audio/music/mp3/故乡bgm.mp3";
  static constexpr const char* BGM_WASTELAND = "assets/audio/music/mp3/荒原bgm.mp3";
  static constexpr const char* BGM_WILDERNESS = "assets/audio/music/mp3/旷野bgm.mp3";
  static constexpr const char* BGM_TEA_HOUSE = "assets/audio/music/mp3/村头茶馆bgm.mp3";
  static constexpr const char* BGM_BATTLE = "assets/audio/music/mp3/惊雷bgm.mp3";
  static constexpr const char* BGM_HUMAN_FIREWORKS = "assets/audio/music/mp3/人间烟火bgm.mp3";

  static constexpr const char* AMBIENT_OUTDOOR = "assets/audio/ambient/outdoor_ambiance.mp3";
  static constexpr const char* AMBIENT_WIND = "assets/audio/ambient/wind.ogg";
  static constexpr const char* AMBIENT_RAIN = "assets/audio/ambient/rain.wav";
  static constexpr const char* AMBIENT_RAIN_FALLBACK = "assets/audio/ambient/rain_thunder.ogg";
  static constexpr const char* AMBIENT_BIRDS = "assets/audio/ambient/birds.ogg";
  static constexpr const char* AMBIENT_CRICKETS = "assets/audio/ambient/crickets.ogg";
  static constexpr const char* THUNDER = "assets/audio/ambient/thunder.mp3";

  static constexpr const char* SFX_DIRT_FOOTSTEP = "interact/dirt_footstep.ogg";
  static constexpr const char* SFX_INVENTORY_WOOD = "inventory/wood-small.ogg";
  static constexpr const char* SFX_STAMP_SEAL = "interact/stamp_seal.ogg";
  static constexpr const char* SFX_FEEDBACK_SUCCESS = "ui/snap.ogg";

  static constexpr const char* UI_SOUND_META = "ui_sound";
  static constexpr const char* UI_SOUND_DEFAULT = "click";
  static constexpr const char* UI_SOUND_SILENT = "silent";
  static constexpr const char* BOUND_META = "audio_manager_bound";
  static constexpr int64_t UI_SOUND_DEDUP_MS = 45;
  static constexpr int SFX_POOL_SIZE = 6;

  static const std::map<std::string, std::string, std::less<>>& EXCLUSIVE_BGM_MAP();
  static const std::vector<std::string>& GENERAL_BGM_POOL();

  /// The process-wide node "AudioManager" under the scene root of `from`'s tree; nullptr when absent.
  static AudioManagerClass* find(const Node* from);

  /// 20*log10(v), -80 at or below 0.001.
  static float linear_to_db(float level);

  /// Plays through SDL2_mixer unless given another output.
  explicit AudioManagerClass(std::shared_ptr<AudioOutput> output = nullptr);
  ~AudioManagerClass() override;

  // --- music ------------------------------------------------------------------
  void set_screen_bgm(std::string_view screen_name);
  void play_bgm(std::string_view path, float fade_in_duration = 0.8f);
  void stop_bgm(float fade_out_duration = 0.5f);
  void crossfade_bgm(std::string_view path, float duration = 1.f);
  const std::string& current_music() const { return _music_current; }

  // --- ambience ---------------------------------------------------------------
  void set_atmosphere_context(std::string_view screen_name, std::string_view weather_key,
                              std::string_view day_phase);
  void set_screen_ambient(std::string_view screen_name);
  void fade_out_ambient(float duration = 0.5f);
  std::string get_rain_ambient_path() const;
  const std::string& current_ambient() const { return _ambient_current; }
  const std::string& current_ambient_layer() const { return _ambient_layer_current; }

  // --- levels and switches ----------------------------------------------------
  void set_master_volume(float vol);
  void set_sfx_volume(float vol);
  void set_ambient_volume(float vol);
  void set_music_volume(float vol);
  void set_voice_volume(float vol);
  void set_music_enabled(bool enabled);
  void set_sfx_enabled(bool enabled);
  void set_enabled(bool enabled);
  float get_master_volume() const { return _master_volume; }
  float get_sfx_volume() const { return _sfx_volume; }
  float get_ambient_volume() const { return _ambient_volume; }
  float get_music_volume() const { return _music_volume; }
  float get_voice_volume() const { return _voice_volume; }
  bool is_music_enabled() const { return _music_enabled; }
  bool is_sfx_enabled() const { return _enabled; }

  // --- effects -----------------------------------------------------------------
  /// Plays a packaged sound once on the pool ("assets/audio/sfx/…").
  void play_sfx(std::string_view path, float volume_db = 0.f, float pitch = 1.f);
  void play_ui_click();
  void play_ui_switch();
  void play_ui_popup();
  void play_ui_dismiss();
  void play_ui_message();
  void play_scroll_unfurl();
  void play_stamp_seal();
  void play_harvest();
  void play_water_splash();
  void play_fire_crackle();
  void play_xinhuo_arrive();
  void play_sword_swing();
  void play_sword_unsheathe();
  void play_hunting_bow_release();
  void play_hunting_spear_throw();
  void play_hunting_unarmed_grab();
  void play_hunting_animal_call(std::string_view animal_id);
  void play_metal_pot();
  void play_item_pickup();
  void play_coin();
  void play_blocked();
  void play_success();
  void play_big_reward();
  void play_unlock();
  void play_partial_failure();
  void play_failure();
  void play_critical_loss();
  void play_level_up();
  void play_weather_thunder(float strength = 1.f);

  /// The interface sound of a semantic key ("click", "popup", "page", …).
  void play_ui_semantic(std::string_view sound_key);

  // --- voice -------------------------------------------------------------------
  AudioPlayer* play_voice(std::string_view path, float volume_db = 0.f);
  void stop_voice(float fade_out_duration = 0.25f);
  void play_xinhuo_arrive_voice();
  void play_xinhuo_library_first();
  bool is_voice_playing() const;
  std::vector<AudioPlayer*> get_sfx_players() const;

  // --- for tests and the frame -------------------------------------------------
  AudioPlayer* music_player() const { return music_; }
  AudioPlayer* ambient_primary() const { return ambient_primary_; }
  AudioPlayer* ambient_layer() const { return ambient_layer_; }
  AudioPlayer* voice_player() const { return voice_; }
  /// Binds a button's press to its interface sound (once per button).
  void bind_button(gfx::Button* button);
  /// Advances fades and notices ended sounds (the frame calls it through _process).
  void step(double delta);
  /// True when no audio folder is packaged (everything is silent).
  bool audio_missing() const { return audio_missing_; }

 protected:
  void _enter_tree() override;
  void _process(double delta) override { step(delta); }
  bool is_animating() const override;

 private:
  enum FadeSlot { FADE_MUSIC = 0, FADE_AMBIENT = 1, FADE_LAYER = 2, FADE_VOICE = 3 };
  struct Fade {
    bool active = false;
    float from = 0, to = 0;
    double duration = 0, elapsed = 0;
    std::function<void()> on_end;
  };

  AudioStreamRef _load_stream(std::string_view path, bool warn = true);
  bool _is_packaged(std::string_view path) const;
  void _fade(FadeSlot slot, float to_db, double duration, std::function<void()> on_end = {});
  void _cancel_fade(FadeSlot slot);
  void _stop_player(FadeSlot slot);
  AudioPlayer* _player(FadeSlot slot) const;
  void _start_looped(FadeSlot slot, const AudioStreamRef& stream, bool loop);
  void _retarget(FadeSlot slot, float db);
  void _play_next_general_bgm();
  void _on_music_player_finished();
  void _crossfade_ambient(const std::string& path, float duration);
  void _crossfade_layer(const std::string& path, float duration);
  float _ambient_layer_target_db(const std::string& path) const;
  void _update_layer_volume(float duration);
  void _play_sfx_file(std::string_view file, float volume_db, float pitch = 1.f);
  void _play_later(double seconds, std::string file, float volume_db, float pitch);
  bool _claim_ui_sound(const std::string& key);
  void _preload();
  void _sweep_buttons(Node* node);

  std::shared_ptr<AudioOutput> output_;
  std::array<AudioPlayer*, SFX_POOL_SIZE> sfx_{};
  AudioPlayer* ambient_primary_ = nullptr;
  AudioPlayer* ambient_layer_ = nullptr;
  AudioPlayer* music_ = nullptr;
  AudioPlayer* voice_ = nullptr;
  std::array<Fade, 4> fades_{};
  std::map<std::string, AudioStreamRef, std::less<>> _sfx_cache;
  bool audio_missing_ = false;
  bool missing_reported_ = false;

  float _master_volume = 0.7f, _sfx_volume = 0.7f, _ambient_volume = 0.6f, _music_volume = 0.7f,
        _voice_volume = 0.8f;
  bool _enabled = true, _music_enabled = true;

  std::string _music_current;
  bool _current_is_exclusive = false;
  std::string _ambient_current, _ambient_layer_current;
  std::string _current_screen_name, _current_weather_key, _current_day_phase;

  std::string _last_ui_sound_key;
  int64_t _last_ui_sound_at_ms = -1000;
  bool button_sweep_scheduled_ = false;
};

}  // namespace tv::ui
