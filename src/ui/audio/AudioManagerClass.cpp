/*
 * Plays the game's sound through a pool of effect players and single players for music, base
 * ambience, an ambience layer and voice. A request is turned into a path, loaded through the cache
 * in _load_stream and handed to a player. Music, ambience and voice each have one fade slot, and
 * fades move only when step is called, which also stops a player faded to silence and runs what
 * was waiting for that. The _current names record what was last chosen, so asking again for the
 * same sound does not restart it. step also schedules the sweep that gives new buttons their press
 * sound.
 */
#include "ui/audio/AudioManagerClass.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/SceneTree.h"
#include "engine/gfx/Button.h"
#include "ui/animation/UiRandom.h"
#include "ui/audio/MixerAudioOutput.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

// ============================================================================
// Tables
// ============================================================================
namespace {

constexpr float SILENT_DB = -80.f;
// Sits just above SILENT_DB, so a fade aimed at -80 is taken by step and _retarget as a fade to a
// stop. A volume of 0 also gives -80, so a fade-in at volume 0 ends with the player stopped.
constexpr float STOP_AT_OR_BELOW_DB = -79.f;
constexpr const char* MISSING_WARNING = "[AudioManager] 音效资源不存在: ";
constexpr const char* UNKNOWN_SEMANTIC_WARNING = "[AudioManager] 未知 UI 音效语义: ";

// base goes to the primary ambience player and second to the layer on top. An empty string means
// no sound. In set_atmosphere_context, second counts only when weather and time of day have chosen
// nothing.
struct AmbientRow {
  const char* screen;
  const char* base;
  const char* second;
};
// A screen without a row gets no base sound, and the ambience fades out when it is entered, unless
// it is in the inherit list below.
const AmbientRow SCREEN_AMBIENT_MAP[] = {
    {"village_home", AudioManagerClass::AMBIENT_OUTDOOR, ""},
    {"village_overview", AudioManagerClass::AMBIENT_OUTDOOR, ""},
    {"world_hub_home_inner", AudioManagerClass::AMBIENT_OUTDOOR, ""},
    {"world_hub_home_outer", AudioManagerClass::AMBIENT_OUTDOOR, ""},
    {"world_hub_manor", AudioManagerClass::AMBIENT_OUTDOOR, AudioManagerClass::AMBIENT_BIRDS},
    {"world_hub_world", AudioManagerClass::AMBIENT_WIND, ""},
    {"village_build", AudioManagerClass::AMBIENT_OUTDOOR, ""},
    {"farm_field", AudioManagerClass::AMBIENT_OUTDOOR, AudioManagerClass::AMBIENT_BIRDS},
    {"tea_house", AudioManagerClass::AMBIENT_OUTDOOR, ""},
    {"market", AudioManagerClass::AMBIENT_WIND, ""},
    {"grain_market", AudioManagerClass::AMBIENT_WIND, ""},
    {"general_store", AudioManagerClass::AMBIENT_OUTDOOR, ""},
    {"trade_orders", AudioManagerClass::AMBIENT_OUTDOOR, ""},
    {"pawn_shop", AudioManagerClass::AMBIENT_OUTDOOR, ""},
    {"inventory", AudioManagerClass::AMBIENT_OUTDOOR, ""},
    {"workshop", AudioManagerClass::AMBIENT_OUTDOOR, ""},
    {"wasteland_map", AudioManagerClass::AMBIENT_WIND, ""},
    {"defense_event", AudioManagerClass::AMBIENT_WIND, ""},
    {"tech_tree", AudioManagerClass::AMBIENT_OUTDOOR, ""},
    {"squad_formation", AudioManagerClass::AMBIENT_OUTDOOR, ""},
    {"role_book", AudioManagerClass::AMBIENT_OUTDOOR, ""},
};
// These screens keep the ambience of the screen they were opened from.
const char* const AMBIENT_INHERIT_SCREENS[] = {"household_ledger", "quest_journal"};
// Screens where dawn and morning bring birdsong.
const char* const OUTDOOR_SCREENS[] = {"village_overview", "farm_field",           "wasteland_map",
                                       "defense_event",    "world_hub_home_outer", "world_hub_manor",
                                       "world_hub_world"};
// Screens where rain plays 8 dB lower, as _ambient_layer_target_db works out.
const char* const RAIN_MUFFLED_SCREENS[] = {
    "village_home", "world_hub_home_inner", "village_build", "tea_house", "market",
    "grain_market", "general_store",        "trade_orders",  "pawn_shop", "workshop"};

// Files loaded at start so that a first press never waits on the disk.
const char* const PRELOADED_SFX[] = {
    "ui/click2.ogg",
    "ui/switch10.ogg",
    "ui/switch11.ogg",
    "ui/message.ogg",
    "ui/snap.ogg",
    "ui/snap1.ogg",
    "inventory/coin3.ogg",
    "inventory/beads.ogg",
    "inventory/metal-clash.ogg",
    "interact/bookFlip1.ogg",
    "interact/bookClose.ogg",
    "interact/turn_page.ogg",
    "interact/door.ogg",
    "interact/doorClose.ogg",
    "interact/beltHandle1.ogg",
    "interact/scroll_unfurl.ogg",
    "interact/stamp_seal.ogg",
    "interact/harvest_crop.ogg",
    "interact/fire_crackle.ogg",
    "interact/water_splash.ogg",
    "interact/creak2.ogg",
    "interact/dustbin.ogg",
    "battle/swing.ogg",
    "battle/sword-unsheathe.ogg",
    "hunting/bow_release.ogg",
    "hunting/spear_throw.ogg",
    "hunting/grab_pounce.ogg",
    "hunting/rabbit_squeal.ogg",
    "hunting/pheasant_call.ogg",
    "farm/MudchuteAnimals/Mudchute_pig_2.ogg",
    "xinhuo/xinhuo_arrive.mp3",
};

// The array's length is taken from its type, so a list can grow without a count to update.
// Comparing with a string_view compares the characters, not the pointers.
template <size_t N>
bool listed(const char* const (&list)[N], std::string_view key) {
  return std::find(std::begin(list), std::end(list), key) != std::end(list);
}

const AmbientRow* ambient_row(std::string_view screen) {
  for (const AmbientRow& row : SCREEN_AMBIENT_MAP)
    if (screen == row.screen) return &row;
  return nullptr;
}

// The casts to unsigned char matter: isspace and tolower are undefined for negative values, which
// bytes of non-ASCII text can be. " Click " becomes "click", and text of blanks alone becomes
// empty.
std::string trimmed_lower(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  std::string out(s.substr(b, e - b));
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Rain may come from either of two files, and both must get the rain level and the muffling.
bool is_rain(std::string_view path) {
  return path == AudioManagerClass::AMBIENT_RAIN || path == AudioManagerClass::AMBIENT_RAIN_FALLBACK;
}

}  // namespace

// Screens named here own their music, and their track repeats until the screen changes. Two of
// them share a track, so going from one to the other leaves it running.
const std::map<std::string, std::string, std::less<>>& AudioManagerClass::EXCLUSIVE_BGM_MAP() {
  static const std::map<std::string, std::string, std::less<>> map = {
      {"main_menu", BGM_MAIN_MENU},     {"tea_house", BGM_TEA_HOUSE}, {"defense_event", BGM_BATTLE},
      {"wasteland_map", BGM_WASTELAND}, {"hunting", BGM_WASTELAND},
  };
  return map;
}

// _play_next_general_bgm leaves out the current track, so the pool needs at least two entries for
// music to go on.
const std::vector<std::string>& AudioManagerClass::GENERAL_BGM_POOL() {
  static const std::vector<std::string> pool = {BGM_TOLVASH_DREAM, BGM_HOMETOWN, BGM_WILDERNESS,
                                                BGM_HUMAN_FIREWORKS};
  return pool;
}

AudioManagerClass* AudioManagerClass::find(const Node* from) {
  if (from == nullptr || from->get_tree() == nullptr) return nullptr;
  // The manager must sit directly under the root with its own name. A node of another type by that
  // name gives null, as does none at all, so callers have to test the result.
  return dynamic_cast<AudioManagerClass*>(from->get_tree()->root()->get_node(NODE_NAME));
}

float AudioManagerClass::linear_to_db(float level) {
  // Written as a negated test so that NaN also counts as silence. A level of 1 gives 0 dB and 0.5
  // about -6; just above 0.001 it is near -60, and from there it drops straight to -80.
  if (!(level > 0.001f)) return SILENT_DB;
  return 20.f * std::log10(level);
}

// ============================================================================
// Set-up
// ============================================================================

AudioManagerClass::AudioManagerClass(std::shared_ptr<AudioOutput> output)
    : Node(NODE_NAME), output_(output ? std::move(output) : std::make_shared<MixerAudioOutput>()) {
  // Lets sounds and fades go on while the tree is paused.
  set_process_mode(ProcessMode::Always);
  for (int i = 0; i < SFX_POOL_SIZE; ++i)
    sfx_[i] = add_child(std::make_unique<AudioPlayer>("SFX_" + std::to_string(i), "SFX", output_));
  ambient_primary_ = add_child(std::make_unique<AudioPlayer>("Ambient_Primary", "Ambient", output_));
  ambient_primary_->set_volume_db(linear_to_db(_ambient_volume));
  ambient_layer_ = add_child(std::make_unique<AudioPlayer>("Ambient_Layer", "Ambient", output_));
  // Half the ambience level, the same share _ambient_layer_target_db gives to layers other than
  // rain.
  ambient_layer_->set_volume_db(linear_to_db(_ambient_volume * 0.5f));
  music_ = add_child(std::make_unique<AudioPlayer>("Music", "Music", output_));
  music_->set_volume_db(linear_to_db(_music_volume));
  // Music is started without looping, so this signal is what repeats a screen's own track or
  // brings on the next general one.
  music_->finished.connect(this, [this] { _on_music_player_finished(); });
  voice_ = add_child(std::make_unique<AudioPlayer>("Voice", "Voice", output_));
  voice_->set_volume_db(linear_to_db(_voice_volume));
}

AudioManagerClass::~AudioManagerClass() {
  end_lifetime();
  for (AudioPlayer* p : get_sfx_players()) p->stop();
  for (AudioPlayer* p : {ambient_primary_, ambient_layer_, music_, voice_}) p->stop();
}

void AudioManagerClass::_enter_tree() {
  // Settled before _preload, which does nothing when the folder is missing. It is looked up at
  // each entry, while missing_reported_ keeps the log to one line.
  audio_missing_ = !files::is_dir(AUDIO_ROOT);
  if (audio_missing_ && !missing_reported_) {
    missing_reported_ = true;
    log::info("[AudioManager] no packaged audio under assets/audio: sound stays silent");
  }
  _preload();
  // Catches the buttons already in the tree; later ones are found by the sweep that step
  // schedules.
  if (SceneTree* tree = get_tree()) _sweep_buttons(tree->root());
}

void AudioManagerClass::_preload() {
  if (audio_missing_) return;
  // The streams are dropped here but stay in the cache. Warnings are off, so a missing file is
  // first reported when something tries to play it.
  for (const char* file : PRELOADED_SFX) _load_stream(std::string(SFX_BASE) + file, false);
  _load_stream(THUNDER, false);
  _load_stream(std::string(VOICE_BASE) + "xinhuo_arrive.mp3", false);
  _load_stream(std::string(VOICE_BASE) + "xinhuo_library_first.mp3", false);
}

// ============================================================================
// Streams and fades
// ============================================================================

bool AudioManagerClass::_is_packaged(std::string_view path) const {
  // The folder test comes first and spares a lookup per file when there is no audio at all.
  if (audio_missing_) return false;
  std::string res = UIStyle::packaged_path(path);
  return !res.empty() && files::exists(res);
}

AudioStreamRef AudioManagerClass::_load_stream(std::string_view path, bool warn) {
  // The key is the path as asked for, not the packaged one. In spite of its name the cache also
  // holds music, ambience and voice. Failures are not stored, so a missing file is looked up, and
  // warned about, on each request.
  if (auto it = _sfx_cache.find(path); it != _sfx_cache.end()) return it->second;
  if (audio_missing_) return nullptr;
  if (!_is_packaged(path)) {
    if (warn) log::warning(std::string(MISSING_WARNING) + std::string(path));
    return nullptr;
  }
  AudioStreamRef stream = output_->load(UIStyle::packaged_path(path));
  if (stream) _sfx_cache.emplace(std::string(path), stream);
  return stream;
}

// Null comes back only for a value outside the enum; callers use the result without testing it, so
// a new slot needs a case here.
AudioPlayer* AudioManagerClass::_player(FadeSlot slot) const {
  switch (slot) {
    case FADE_MUSIC:
      return music_;
    case FADE_AMBIENT:
      return ambient_primary_;
    case FADE_LAYER:
      return ambient_layer_;
    case FADE_VOICE:
      return voice_;
  }
  return nullptr;
}

// Drops the slot's on_end without running it, so a track waiting for the old one to fade out will
// not start.
void AudioManagerClass::_cancel_fade(FadeSlot slot) { fades_[slot] = Fade{}; }

void AudioManagerClass::_fade(FadeSlot slot, float to_db, double duration, std::function<void()> on_end) {
  Fade f;
  f.active = true;
  // Starting from the present volume lets a new fade take over from a running one without a jump.
  // The old fade's on_end is lost with it.
  f.from = _player(slot)->volume_db();
  f.to = to_db;
  f.duration = std::max(0.0, duration);
  f.on_end = std::move(on_end);
  fades_[slot] = std::move(f);
  // A fade without length is finished here and not on the next frame, so on_end may run before
  // _fade returns.
  if (fades_[slot].duration <= 0) step(0);
}

void AudioManagerClass::_stop_player(FadeSlot slot) {
  _cancel_fade(slot);
  _player(slot)->stop();
}

// Whether it loops is up to the argument: ambience passes true, music false. The player starts at
// silence, so the caller must follow with _fade or nothing will be heard.
void AudioManagerClass::_start_looped(FadeSlot slot, const AudioStreamRef& stream, bool loop) {
  AudioPlayer* p = _player(slot);
  _cancel_fade(slot);
  p->stop();
  p->set_stream(stream);
  p->set_loop(loop);
  p->set_pitch_scale(1.f);
  p->set_volume_db(SILENT_DB);
  p->play();
}

void AudioManagerClass::_retarget(FadeSlot slot, float db) {
  // A track change under way needs no help here: the next track reads the volume only when it
  // starts, so it picks up the new level.
  Fade& f = fades_[slot];
  // A fade-out on its way to a stop goes on; a fade-in gives way to the new level at once.
  if (f.active && f.to <= STOP_AT_OR_BELOW_DB) return;
  _cancel_fade(slot);
  _player(slot)->set_volume_db(db);
}

bool AudioManagerClass::is_animating() const {
  return std::any_of(fades_.begin(), fades_.end(), [](const Fade& f) { return f.active; });
}

void AudioManagerClass::step(double delta) {
  for (int s = 0; s < int(fades_.size()); ++s) {
    Fade& f = fades_[s];
    if (!f.active) continue;
    // A negative delta counts as zero, so a fade never runs backwards.
    f.elapsed += std::max(0.0, delta);
    // A hair of slack, so frames that add up to the duration end the fade in that frame.
    const double t = f.duration > 0 && f.elapsed + 1e-6 < f.duration ? f.elapsed / f.duration : 1.0;
    AudioPlayer* p = _player(FadeSlot(s));
    // The fade is even in decibels, not in loudness: from -80 to 0 over 1.2 seconds, it stands at
    // -40 after 0.6.
    p->set_volume_db(float(f.from + (f.to - f.from) * t));
    if (t < 1.0) continue;
    // on_end may start another fade in this same slot, as a track change does. So it is moved out
    // and the slot cleared before it runs; clearing afterwards would wipe the new fade.
    std::function<void()> on_end = std::move(f.on_end);
    const bool stop = f.to <= STOP_AT_OR_BELOW_DB;
    f = Fade{};
    // Must come before on_end, or it would stop the sound that on_end has just started.
    if (stop) p->stop();
    if (on_end) on_end();
  }
  for (AudioPlayer* p : get_sfx_players()) p->poll();
  for (AudioPlayer* p : {ambient_primary_, ambient_layer_, music_, voice_}) p->poll();
  // The flag keeps one sweep waiting at a time, even when _fade calls step(0) within the same
  // frame.
  if (is_inside_tree() && !button_sweep_scheduled_) {
    // The tree has no notice of added nodes: new buttons are found at the end of each frame.
    button_sweep_scheduled_ = true;
    call_deferred([this] {
      button_sweep_scheduled_ = false;
      // The tree is asked for again because the manager may have left it before the deferred call
      // runs.
      if (SceneTree* tree = get_tree()) _sweep_buttons(tree->root());
    });
  }
}

// ============================================================================
// Music
// ============================================================================

void AudioManagerClass::set_screen_bgm(std::string_view screen_name) {
  if (screen_name == "story_cinematic") {
    stop_bgm(0.3f);
    return;
  }
  const auto& exclusive = EXCLUSIVE_BGM_MAP();
  if (auto it = exclusive.find(screen_name); it != exclusive.end()) {
    // Tells _on_music_player_finished to repeat the track instead of moving on to the general
    // pool.
    _current_is_exclusive = true;
    if (_music_current != it->second) play_bgm(it->second, 1.2f);
    return;
  }
  _current_is_exclusive = false;
  const auto& pool = GENERAL_BGM_POOL();
  const bool general = std::find(pool.begin(), pool.end(), _music_current) != pool.end();
  // Moving between ordinary screens leaves a general track running. After stop_bgm the current
  // name is empty, so a new track is picked even if the old one is still fading.
  if (general && music_->is_playing()) return;
  _play_next_general_bgm();
}

void AudioManagerClass::_play_next_general_bgm() {
  std::vector<std::string> candidates;
  // Leaving out the current track means no general piece plays twice running. With no current
  // track, the whole pool is open.
  for (const std::string& track : GENERAL_BGM_POOL())
    if (track != _music_current) candidates.push_back(track);
  if (candidates.empty()) return;
  play_bgm(candidates[size_t(UiRandom::index(0, int64_t(candidates.size()) - 1))], 1.2f);
}

void AudioManagerClass::play_bgm(std::string_view path, float fade_in_duration) {
  if (music_ == nullptr || !_music_enabled || path == _music_current) return;
  // An empty path or one without a file ends the music instead of leaving the previous screen's
  // track on.
  if (path.empty() || !_is_packaged(path)) {
    stop_bgm(0.3f);
    return;
  }
  // Copied because the start may run after the fade-out, when the caller's text behind path may be
  // gone.
  const std::string next(path);
  auto start = [this, next, fade_in_duration] {
    AudioStreamRef stream = _load_stream(next, false);
    if (!stream) return;
    _music_current = next;
    _start_looped(FADE_MUSIC, stream, false);
    _fade(FADE_MUSIC, linear_to_db(_music_volume), fade_in_duration);
  };
  // There is one music player, so the old track fades for 0.4 seconds before the new one begins. A
  // request for yet another track in that time replaces the fade and the start waiting on it, so
  // the latest one wins.
  if (music_->is_playing()) {
    // The old track stays current until it has faded out.
    _fade(FADE_MUSIC, SILENT_DB, 0.4, start);
    return;
  }
  start();
}

void AudioManagerClass::stop_bgm(float fade_out_duration) {
  // Cleared at once and not at the end of the fade, so the same track can be asked for again
  // straight away.
  _music_current.clear();
  if (!music_->is_playing()) {
    // Also cancels whatever fade is left in the slot, along with any start waiting on it.
    _stop_player(FADE_MUSIC);
    return;
  }
  _fade(FADE_MUSIC, SILENT_DB, fade_out_duration);
}

void AudioManagerClass::crossfade_bgm(std::string_view path, float duration) {
  // The tracks follow each other and do not overlap. A duration of 2 gives the usual 0.4 seconds
  // out and then 1 second in.
  play_bgm(path, duration * 0.5f);
}

void AudioManagerClass::_on_music_player_finished() {
  // The track is started afresh and fades in over a second, so each repeat has a soft beginning.
  if (_current_is_exclusive && !_music_current.empty()) {
    AudioStreamRef stream = _load_stream(_music_current, false);
    if (!stream) return;
    _start_looped(FADE_MUSIC, stream, false);
    _fade(FADE_MUSIC, linear_to_db(_music_volume), 1.0);
    return;
  }
  _play_next_general_bgm();
}

// ============================================================================
// Ambience
// ============================================================================

std::string AudioManagerClass::get_rain_ambient_path() const {
  // The fallback is returned unchecked; _crossfade_layer tests it and goes quiet if it is missing
  // too.
  return _is_packaged(AMBIENT_RAIN) ? AMBIENT_RAIN : AMBIENT_RAIN_FALLBACK;
}

// The screen picks the base sound; the layer goes to the first match among rain, night, drought,
// morning birds and the table's second sound. For farm_field, storm_coming at night gives rain,
// drought_dry in the morning gives wind, and a plain noon gives the birds from its row.
void AudioManagerClass::set_atmosphere_context(std::string_view screen_name, std::string_view weather_key,
                                               std::string_view day_phase) {
  // _current_screen_name is left alone, so rain stays as muffled as it was on the screen beneath.
  if (listed(AMBIENT_INHERIT_SCREENS, screen_name)) {
    _current_weather_key = std::string(weather_key);
    _current_day_phase = std::string(day_phase);
    _update_layer_volume(0.4f);
    return;
  }
  _current_screen_name = std::string(screen_name);
  _current_weather_key = std::string(weather_key);
  _current_day_phase = std::string(day_phase);
  const AmbientRow* row = ambient_row(screen_name);
  const std::string base = row != nullptr ? row->base : "";
  std::string context;
  if (weather_key == "storm_coming" || weather_key == "relief_rain") {
    context = get_rain_ambient_path();
  } else if (day_phase == "night") {
    context = AMBIENT_CRICKETS;
  } else if (weather_key == "drought_dry") {
    context = AMBIENT_WIND;
  } else if (listed(OUTDOOR_SCREENS, screen_name) && (day_phase == "dawn" || day_phase == "morning")) {
    context = AMBIENT_BIRDS;
  } else if (row != nullptr) {
    context = row->second;
  }
  // The base goes first because an empty one fades out both players and clears both names. The
  // test below then sees an empty layer name and starts the wanted layer again, such as crickets
  // at night on a screen without a row.
  if (base != _ambient_current) _crossfade_ambient(base, 0.8f);
  if (context != _ambient_layer_current) {
    _crossfade_layer(context, 1.2f);
  } else {
    // The layer may be the same while the screen differs: going from farm_field to tea_house in
    // the rain lowers it by 8 dB.
    _update_layer_volume(1.2f);
  }
}

// Goes by the table alone, without weather or time of day.
void AudioManagerClass::set_screen_ambient(std::string_view screen_name) {
  if (!_enabled) return;
  const AmbientRow* row = ambient_row(screen_name);
  if (row == nullptr) {
    fade_out_ambient(0.5f);
    return;
  }
  if (_ambient_current != row->base) _crossfade_ambient(row->base, 0.8f);
  if (_ambient_layer_current != row->second) _crossfade_layer(row->second, 1.0f);
}

void AudioManagerClass::fade_out_ambient(float duration) {
  // The two players are treated apart, as either may be running without the other. One that is
  // idle just has its slot cleared.
  if (ambient_primary_->is_playing()) {
    _fade(FADE_AMBIENT, SILENT_DB, duration);
  } else {
    _stop_player(FADE_AMBIENT);
  }
  if (ambient_layer_->is_playing()) {
    _fade(FADE_LAYER, SILENT_DB, duration);
  } else {
    _stop_player(FADE_LAYER);
  }
  // The names go before the fade ends, so a screen entered meanwhile starts its sound afresh.
  _ambient_current.clear();
  _ambient_layer_current.clear();
}

void AudioManagerClass::_crossfade_ambient(const std::string& path, float duration) {
  if (path.empty() || !_is_packaged(path)) {
    // Without a base sound the layer is faded out as well, whereas _crossfade_layer touches only
    // its own player.
    fade_out_ambient(duration);
    return;
  }
  AudioStreamRef stream = _load_stream(path, false);
  if (!stream) return;
  _ambient_current = path;
  // One player serves both sounds, so the old one is cut here and the new one rises from silence.
  _start_looped(FADE_AMBIENT, stream, true);
  _fade(FADE_AMBIENT, linear_to_db(_ambient_volume), duration);
}

void AudioManagerClass::_crossfade_layer(const std::string& path, float duration) {
  if (path.empty() || !_is_packaged(path)) {
    if (ambient_layer_->is_playing()) {
      _fade(FADE_LAYER, SILENT_DB, duration);
    } else {
      _stop_player(FADE_LAYER);
    }
    // Emptying the name lets the same layer be started again later.
    _ambient_layer_current.clear();
    return;
  }
  AudioStreamRef stream = _load_stream(path, false);
  if (!stream) return;
  _ambient_layer_current = path;
  _start_looped(FADE_LAYER, stream, true);
  _fade(FADE_LAYER, _ambient_layer_target_db(path), duration);
}

float AudioManagerClass::_ambient_layer_target_db(const std::string& path) const {
  const bool rain = is_rain(path);
  // Rain gets three quarters of the ambience level, other layers half. At an ambience of 0.6, rain
  // is 0.45 or about -7 dB, and about -15 on a muffled screen.
  float db = linear_to_db(_ambient_volume * (rain ? 0.75f : 0.5f));
  if (rain && listed(RAIN_MUFFLED_SCREENS, _current_screen_name)) db -= 8.f;
  return db;
}

void AudioManagerClass::_update_layer_volume(float duration) {
  if (_ambient_layer_current.empty() || !ambient_layer_->is_playing()) return;
  _fade(FADE_LAYER, _ambient_layer_target_db(_ambient_layer_current), duration);
}

// ============================================================================
// Levels and switches
// ============================================================================

void AudioManagerClass::set_master_volume(float vol) {
  _master_volume = std::clamp(vol, 0.f, 1.f);
  // Master is not a factor kept beside the others: it writes over all four levels, with ambience
  // at 0.6 of it, so 0.5 sets ambience to 0.3. A level set on its own afterwards holds until
  // master is set again.
  set_sfx_volume(_master_volume);
  set_ambient_volume(_master_volume * 0.6f);
  set_music_volume(_master_volume);
  set_voice_volume(_master_volume);
}

void AudioManagerClass::set_sfx_volume(float vol) {
  // Must be read before the field changes; it is needed to recover each sound's own offset.
  const float old_base = linear_to_db(_sfx_volume);
  _sfx_volume = std::clamp(vol, 0.f, 1.f);
  const float new_base = linear_to_db(_sfx_volume);
  // Keeps the offset of each running sound. One at -8 dB under a base of -6 has an offset of -2,
  // so with a new base of 0 it moves to -2.
  for (AudioPlayer* p : get_sfx_players())
    if (p->is_playing()) p->set_volume_db(new_base + (p->volume_db() - old_base));
}

void AudioManagerClass::set_ambient_volume(float vol) {
  _ambient_volume = std::clamp(vol, 0.f, 1.f);
  _retarget(FADE_AMBIENT, linear_to_db(_ambient_volume));
  // An idle layer is left alone; it gets its level when _crossfade_layer next starts it.
  if (ambient_layer_->is_playing()) _retarget(FADE_LAYER, _ambient_layer_target_db(_ambient_layer_current));
}

void AudioManagerClass::set_music_volume(float vol) {
  _music_volume = std::clamp(vol, 0.f, 1.f);
  // When nothing plays, storing the level is enough, since each start fades towards _music_volume.
  if (music_->is_playing()) _retarget(FADE_MUSIC, linear_to_db(_music_volume));
}

void AudioManagerClass::set_voice_volume(float vol) {
  _voice_volume = std::clamp(vol, 0.f, 1.f);
  if (voice_->is_playing()) _retarget(FADE_VOICE, linear_to_db(_voice_volume));
}

void AudioManagerClass::set_music_enabled(bool enabled) {
  _music_enabled = enabled;
  // Switching on starts nothing by itself; music returns with the next request for a track.
  if (enabled) return;
  // Cancels a track change in progress too, so no new track starts after the switch is off.
  _stop_player(FADE_MUSIC);
  _music_current.clear();
}

void AudioManagerClass::set_sfx_enabled(bool enabled) {
  // The same flag as in set_enabled, and it also gates voice and set_screen_ambient. The two
  // setters differ in what they silence at once: this one stops the effects, the other fades the
  // ambience.
  _enabled = enabled;
  if (!enabled)
    for (AudioPlayer* p : get_sfx_players()) p->stop();
}

void AudioManagerClass::set_enabled(bool enabled) {
  _enabled = enabled;
  if (!enabled) fade_out_ambient(0.1f);
}

// ============================================================================
// Effects
// ============================================================================

void AudioManagerClass::play_sfx(std::string_view path, float volume_db, float pitch) {
  if (!_enabled) return;
  AudioStreamRef stream = _load_stream(path);
  if (!stream) return;
  AudioPlayer* player = sfx_[0];  // all busy: the first one is cut
  // Takes the first idle player in pool order, so a running sound is cut only when the whole pool
  // is busy.
  for (AudioPlayer* p : sfx_) {
    if (!p->is_playing()) {
      player = p;
      break;
    }
  }
  player->stop();
  player->set_stream(stream);
  player->set_pitch_scale(pitch);
  player->set_loop(false);
  // volume_db is an offset on top of the effects level, which set_sfx_volume relies on.
  player->set_volume_db(linear_to_db(_sfx_volume) + volume_db);
  player->play();
}

void AudioManagerClass::_play_sfx_file(std::string_view file, float volume_db, float pitch) {
  play_sfx(std::string(SFX_BASE) + std::string(file), volume_db, pitch);
}

void AudioManagerClass::_play_later(double seconds, std::string file, float volume_db, float pitch) {
  SceneTree* tree = get_tree();
  // Timers belong to the tree, so outside it the second part of a sound is dropped.
  if (tree == nullptr) return;
  // The second part goes through play_sfx when it is due, so the switch and the pool rule apply then.
  tree->create_timer(seconds, true)
      ->timeout.connect(
          this, [this, file = std::move(file), volume_db, pitch] { _play_sfx_file(file, volume_db, pitch); },
          CONNECT_ONE_SHOT);
}

void AudioManagerClass::play_ui_click() {
  if (_claim_ui_sound("click")) _play_sfx_file("ui/click2.ogg", -2);
}
void AudioManagerClass::play_ui_switch() {
  if (_claim_ui_sound("switch")) _play_sfx_file("ui/switch10.ogg", -4);
}
void AudioManagerClass::play_ui_popup() {
  // Plays the same file as the switch sound but claims another key, so neither suppresses the
  // other.
  if (_claim_ui_sound("popup")) _play_sfx_file("ui/switch10.ogg", -3);
}
void AudioManagerClass::play_ui_dismiss() {
  if (_claim_ui_sound("dismiss")) _play_sfx_file("ui/switch11.ogg", -4);
}
void AudioManagerClass::play_ui_message() {
  if (_claim_ui_sound("message")) _play_sfx_file("ui/click2.ogg", -3);
}
void AudioManagerClass::play_scroll_unfurl() { _play_sfx_file("interact/scroll_unfurl.ogg", -2); }
void AudioManagerClass::play_stamp_seal() { _play_sfx_file("interact/stamp_seal.ogg", -1); }
void AudioManagerClass::play_harvest() { _play_sfx_file("interact/harvest_crop.ogg", -2); }
void AudioManagerClass::play_water_splash() { _play_sfx_file("interact/water_splash.ogg", -3); }
void AudioManagerClass::play_fire_crackle() { _play_sfx_file("interact/fire_crackle.ogg", -3); }
void AudioManagerClass::play_xinhuo_arrive() { _play_sfx_file("xinhuo/xinhuo_arrive.mp3", -2); }
void AudioManagerClass::play_sword_swing() {
  static const char* const variants[] = {"battle/swing.ogg", "battle/swing2.ogg", "battle/swing3.ogg"};
  // Both ends are included, so the 2 must follow the length of the array.
  _play_sfx_file(variants[UiRandom::index(0, 2)], -2);
}
void AudioManagerClass::play_sword_unsheathe() {
  _play_sfx_file(UiRandom::randf() > 0.5 ? "battle/sword-unsheathe2.ogg" : "battle/sword-unsheathe.ogg", -3);
}
void AudioManagerClass::play_hunting_bow_release() {
  // A pitch change of up to 3 percent either way keeps repeated shots from sounding identical.
  _play_sfx_file("hunting/bow_release.ogg", -2, float(UiRandom::range(0.97, 1.03)));
}
void AudioManagerClass::play_hunting_spear_throw() {
  _play_sfx_file("hunting/spear_throw.ogg", -2, float(UiRandom::range(0.97, 1.03)));
}
void AudioManagerClass::play_hunting_unarmed_grab() {
  _play_sfx_file("hunting/grab_pounce.ogg", -2, float(UiRandom::range(0.95, 1.05)));
}
// An animal with no line here makes no sound and gives no warning.
void AudioManagerClass::play_hunting_animal_call(std::string_view animal_id) {
  if (animal_id == "rabbit")
    _play_sfx_file("hunting/rabbit_squeal.ogg", -3, float(UiRandom::range(0.95, 1.1)));
  if (animal_id == "pheasant")
    _play_sfx_file("hunting/pheasant_call.ogg", -3, float(UiRandom::range(0.98, 1.02)));
  if (animal_id == "boar")
    _play_sfx_file("farm/MudchuteAnimals/Mudchute_pig_2.ogg", -2, float(UiRandom::range(0.95, 1.08)));
}
void AudioManagerClass::play_metal_pot() { _play_sfx_file("interact/metalPot1.ogg", -3); }
void AudioManagerClass::play_item_pickup() {
  _play_sfx_file("interact/beltHandle1.ogg", -4, float(UiRandom::range(0.9, 1.1)));
}
void AudioManagerClass::play_coin() {
  _play_sfx_file("inventory/coin3.ogg", -2, float(UiRandom::range(0.95, 1.05)));
}
void AudioManagerClass::play_blocked() { _play_sfx_file("ui/message.ogg", -3, 0.9f); }
void AudioManagerClass::play_success() { _play_sfx_file("ui/snap.ogg", 0); }
void AudioManagerClass::play_big_reward() {
  _play_sfx_file("inventory/beads.ogg", 0);
  // Comes 0.12 seconds after the beads, through the pool, so the two can overlap.
  _play_later(0.12, "inventory/coin3.ogg", 0, 1.05f);
}
void AudioManagerClass::play_unlock() { _play_sfx_file("interact/scroll_unfurl.ogg", 0); }
void AudioManagerClass::play_partial_failure() { _play_sfx_file("interact/creak2.ogg", -2, 0.95f); }
void AudioManagerClass::play_failure() { _play_sfx_file("interact/dustbin.ogg", -1, 0.9f); }
void AudioManagerClass::play_critical_loss() { _play_sfx_file("inventory/metal-clash.ogg", 0, 0.85f); }
void AudioManagerClass::play_level_up() {
  _play_sfx_file("ui/snap1.ogg", 0);
  _play_later(0.15, "ui/snap.ogg", 0, 1.1f);
}

void AudioManagerClass::play_weather_thunder(float strength) {
  // NaN and infinity both count as 0, hence silence, and not as full strength.
  strength = std::clamp(std::isfinite(strength) ? strength : 0.f, 0.f, 1.f);
  if (strength <= 0.001f) return;
  // Strength 1 plays at +8 dB, 0.5 at about +2 and 0.1 at -12. The test above keeps zero away from
  // the logarithm.
  play_sfx(THUNDER, 8.f + 20.f * std::log10(strength), float(UiRandom::range(0.97, 1.03)));
}

// ============================================================================
// Interface sounds and claims
// ============================================================================

bool AudioManagerClass::_claim_ui_sound(const std::string& key) {
  const int64_t now = int64_t(Clock::ticks_msec());
  // Only the latest key is remembered, so click, switch, click in quick succession all sound. A
  // refused call does not move the time, so a fast stream of one key is thinned out rather than
  // silenced for good.
  if (key == _last_ui_sound_key && now - _last_ui_sound_at_ms <= UI_SOUND_DEDUP_MS) return false;
  _last_ui_sound_key = key;
  _last_ui_sound_at_ms = now;
  return true;
}

void AudioManagerClass::play_ui_semantic(std::string_view sound_key) {
  const std::string key = trimmed_lower(sound_key);
  if (key.empty() || key == "silent" || key == "none") return;
  // These five go to methods that make the claim themselves. Claiming before them would make their
  // own claim fail, and nothing would be heard.
  if (key == "click") return play_ui_click();
  if (key == "switch") return play_ui_switch();
  if (key == "popup") return play_ui_popup();
  if (key == "dismiss") return play_ui_dismiss();
  if (key == "message") return play_ui_message();
  // The sounds below do not claim, so it is done here for them. Called directly, play_coin or
  // play_success is never held back.
  if (!_claim_ui_sound(key)) return;
  if (key == "page" || key == "book_flip") return _play_sfx_file("interact/bookFlip1.ogg", -4);
  if (key == "page_turn") return _play_sfx_file("interact/turn_page.ogg", -4);
  if (key == "book_close") return _play_sfx_file("interact/bookClose.ogg", -4);
  if (key == "stamp") return play_stamp_seal();
  if (key == "door") return _play_sfx_file("interact/door.ogg", -3);
  if (key == "door_close") return _play_sfx_file("interact/doorClose.ogg", -3);
  if (key == "coin") return play_coin();
  if (key == "footstep") return _play_sfx_file("interact/dirt_footstep.ogg", -5);
  if (key == "success") return play_success();
  if (key == "blocked") return play_blocked();
  // The claim is already taken at this point, so quick repeats of an unknown key give one warning.
  log::warning(std::string(UNKNOWN_SEMANTIC_WARNING) + key);
}

// ============================================================================
// Voice
// ============================================================================

AudioPlayer* AudioManagerClass::play_voice(std::string_view path, float volume_db) {
  // The player is returned whether or not anything started, so a caller who waits for the end
  // should ask is_voice_playing first.
  if (!_enabled) return voice_;
  // Comes before the load, so a new line ends the old one even if its file is missing. It also
  // drops a fade-out from stop_voice that would otherwise mute the new line.
  _stop_player(FADE_VOICE);
  AudioStreamRef stream = _load_stream(path);
  if (!stream) return voice_;
  voice_->set_stream(stream);
  voice_->set_loop(false);
  voice_->set_pitch_scale(1.f);
  voice_->set_volume_db(linear_to_db(_voice_volume) + volume_db);
  voice_->play();
  return voice_;
}

void AudioManagerClass::stop_voice(float fade_out_duration) {
  // Reaching silence makes step stop the player; with a length of zero that happens within this
  // call.
  _fade(FADE_VOICE, SILENT_DB, fade_out_duration);
}

void AudioManagerClass::play_xinhuo_arrive_voice() {
  play_voice(std::string(VOICE_BASE) + "xinhuo_arrive.mp3", -1);
}

void AudioManagerClass::play_xinhuo_library_first() {
  play_voice(std::string(VOICE_BASE) + "xinhuo_library_first.mp3", -1);
}

bool AudioManagerClass::is_voice_playing() const { return voice_->is_playing(); }

std::vector<AudioPlayer*> AudioManagerClass::get_sfx_players() const { return {sfx_.begin(), sfx_.end()}; }

// ============================================================================
// Button sounds
// ============================================================================

void AudioManagerClass::_sweep_buttons(Node* node) {
  // Walks the whole tree each time; a button already bound costs only the marker test in
  // bind_button.
  if (auto* button = dynamic_cast<gfx::Button*>(node)) bind_button(button);
  for (size_t i = 0; i < node->get_child_count(); ++i) _sweep_buttons(node->get_child(int64_t(i)));
}

void AudioManagerClass::bind_button(gfx::Button* button) {
  if (button == nullptr || button->has_meta(BOUND_META)) return;
  // The marker keeps a button to one connection. Without it the sweep after each step would add
  // another, and a press would call the handler many times.
  button->set_meta(BOUND_META, true);
  // The handler runs deferred, and the press may have deleted the button by then. This token tells
  // that without touching the raw pointer.
  std::weak_ptr<void> alive = button->lifetime();
  // Handled at the end of the frame, after the press's own handlers; their
  // sound of the same key has then claimed it, so one press is one sound.
  button->pressed.connect(
      this,
      [this, button, alive] {
        if (alive.expired()) return;
        // The key is read at the press and not when binding, so a button can change its sound
        // later or turn it off with "silent".
        play_ui_semantic(as_string(button->get_meta(UI_SOUND_META, UI_SOUND_DEFAULT), UI_SOUND_DEFAULT));
      },
      CONNECT_DEFERRED);
}

}  // namespace tv::ui
