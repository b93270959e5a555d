// Every packaged sound, played through the audio manager on the real mixer
// (SDL's dummy device): each one the manager names loads, is as long as its
// kind wants, is neither silent nor clipped, sits where its kind sits in the
// spectrum (a thud low, coins high), and each ambience loop joins its end to
// its start without a click.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/SceneTree.h"
#include "engine/gfx/Audio.h"
#include "support/LogCapture.h"
#include "tools/soundgen/SoundAnalysis.h"
#include "ui/animation/UiRandom.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/audio/MixerAudioOutput.h"

namespace tv::ui {
namespace {

using A = AudioManagerClass;
using soundgen::SoundFacts;

// The real mixer output, remembering every stream a player started.
class RecordingMixer : public AudioOutput {
 public:
  bool has_bus(std::string_view bus) const override { return mixer.has_bus(bus); }
  AudioStreamRef load(const std::string& path) override { return mixer.load(path); }
  int open_channel() override { return mixer.open_channel(); }
  void start(int channel, const AudioStreamRef& stream, float volume_db, float pitch, bool loop,
             const std::string& bus) override {
    started[stream->path] = stream;
    looped[stream->path] = loop;
    mixer.start(channel, stream, volume_db, pitch, loop, bus);
  }
  void set_volume_db(int channel, float volume_db, const std::string& bus) override {
    mixer.set_volume_db(channel, volume_db, bus);
  }
  void stop(int channel) override { mixer.stop(channel); }
  bool is_playing(int channel) const override { return mixer.is_playing(channel); }

  MixerAudioOutput mixer;
  std::map<std::string, AudioStreamRef> started;  // by res:// path
  std::map<std::string, bool> looped;
};

std::vector<float> mono(const MixerAudioOutput::Samples& s) {
  std::vector<float> out(s.frames);
  for (size_t i = 0; i < s.frames; ++i) {
    float sum = 0;
    for (int c = 0; c < s.channels; ++c) sum += float(s.data[i * size_t(s.channels) + size_t(c)]);
    out[i] = sum / float(s.channels) / 32768.f;
  }
  return out;
}

// The packaged audio files, as res:// paths.
std::set<std::string> packaged_audio() {
  std::set<std::string> out;
  const std::filesystem::path root = std::filesystem::path(TOLVASH_TEST_RES_DIR);
  for (const auto& e : std::filesystem::recursive_directory_iterator(root / "assets/audio"))
    if (e.is_regular_file())
      out.insert("res://" + std::filesystem::relative(e.path(), root).generic_string());
  return out;
}

class PackagedSoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_root_ = files::res_root();
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card needed
    if (!gfx::Audio::shared().open())
      GTEST_SKIP() << "no audio device, not even the dummy one: " << SDL_GetError();
    UiRandom::seed(11);
    out = std::make_shared<RecordingMixer>();
    log_.emplace();
    audio = tree.root()->add_child(std::make_unique<A>(out));
  }
  void TearDown() override {
    if (audio != nullptr) tree.root()->remove_child(audio);
    log_.reset();
    gfx::Audio::shared().close();
    files::set_res_root(previous_root_);
  }
  void frames(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.05) tree.process_frame(0.05);
  }
  // Asks the manager for every sound it can play, by the operations the game calls.
  void play_everything() {
    for (int i = 0; i < 40; ++i) {  // the variants are drawn at random
      audio->play_sword_swing();
      audio->play_sword_unsheathe();
    }
    for (auto op : {&A::play_ui_click,
                    &A::play_ui_switch,
                    &A::play_ui_popup,
                    &A::play_ui_dismiss,
                    &A::play_ui_message,
                    &A::play_scroll_unfurl,
                    &A::play_stamp_seal,
                    &A::play_harvest,
                    &A::play_water_splash,
                    &A::play_fire_crackle,
                    &A::play_xinhuo_arrive,
                    &A::play_hunting_bow_release,
                    &A::play_hunting_spear_throw,
                    &A::play_hunting_unarmed_grab,
                    &A::play_metal_pot,
                    &A::play_item_pickup,
                    &A::play_coin,
                    &A::play_blocked,
                    &A::play_success,
                    &A::play_big_reward,
                    &A::play_unlock,
                    &A::play_partial_failure,
                    &A::play_failure,
                    &A::play_critical_loss,
                    &A::play_level_up}) {
      (audio->*op)();
      frames(0.05);
    }
    for (const char* animal : {"rabbit", "pheasant", "boar"}) audio->play_hunting_animal_call(animal);
    for (const char* key : {"page", "page_turn", "book_close", "door", "door_close", "footstep"}) {
      audio->play_ui_semantic(key);
      frames(0.05);
    }
    audio->play_weather_thunder(1.f);
    // Files the screens pass to play_sfx themselves.
    for (const char* file : {A::SFX_DIRT_FOOTSTEP, A::SFX_INVENTORY_WOOD, A::SFX_STAMP_SEAL,
                             A::SFX_FEEDBACK_SUCCESS, "interact/metalPot2.ogg", "battle/swing2.ogg"})
      audio->play_sfx(std::string(A::SFX_BASE) + file);
    // The rain loop of storms is packaged beside its fallback; both load.
    audio->play_sfx(A::AMBIENT_RAIN_FALLBACK);
    frames(0.3);
    for (const auto& [screen, weather, phase] :
         {std::tuple{"farm_field", "drought_heat", "dawn"}, std::tuple{"farm_field", "drought_heat", "night"},
          std::tuple{"world_hub_world", "storm_coming", "afternoon"}}) {
      audio->set_atmosphere_context(screen, weather, phase);
      frames(1.3);
    }
    for (const char* track : {A::BGM_MAIN_MENU, A::BGM_TOLVASH_DREAM, A::BGM_HOMETOWN, A::BGM_WASTELAND,
                              A::BGM_WILDERNESS, A::BGM_TEA_HOUSE, A::BGM_BATTLE, A::BGM_HUMAN_FIREWORKS}) {
      audio->play_bgm(track);
      frames(0.5);
    }
  }

  SceneTree tree;
  std::shared_ptr<RecordingMixer> out;
  A* audio = nullptr;
  std::optional<test::LogCapture> log_;

 private:
  std::string previous_root_;
};

struct Expect {
  const char* file;  // under assets/audio/
  double min_s, max_s;
  double centroid_lo, centroid_hi;  // Hz
};

// What each kind must be like. A click is short and soft, a thud low, metal and coins high, music long.
const Expect kExpected[] = {
    {"sfx/ui/click2.ogg", 0.03, 0.1, 800, 5000},
    {"sfx/ui/switch10.ogg", 0.08, 0.3, 600, 4000},
    {"sfx/ui/switch11.ogg", 0.08, 0.3, 600, 4000},
    {"sfx/ui/message.ogg", 0.15, 0.6, 100, 900},
    {"sfx/ui/snap.ogg", 0.3, 1.5, 700, 3000},
    {"sfx/ui/snap1.ogg", 0.3, 1.5, 500, 3000},
    {"sfx/inventory/coin3.ogg", 0.3, 1.2, 2500, 9000},
    {"sfx/inventory/beads.ogg", 0.2, 1.0, 2000, 9000},
    {"sfx/inventory/metal-clash.ogg", 0.6, 2.0, 500, 5000},
    {"sfx/inventory/wood-small.ogg", 0.1, 0.5, 300, 1500},
    {"sfx/interact/bookFlip1.ogg", 0.2, 0.8, 1500, 6000},
    {"sfx/interact/turn_page.ogg", 0.3, 1.0, 1500, 6000},
    {"sfx/interact/bookClose.ogg", 0.15, 0.6, 50, 600},
    {"sfx/interact/scroll_unfurl.ogg", 0.5, 1.5, 1500, 6000},
    {"sfx/interact/stamp_seal.ogg", 0.15, 0.6, 40, 400},
    {"sfx/interact/door.ogg", 0.6, 2.0, 500, 4000},
    {"sfx/interact/doorClose.ogg", 0.4, 1.2, 80, 1000},
    {"sfx/interact/creak2.ogg", 0.4, 1.2, 500, 4000},
    {"sfx/interact/beltHandle1.ogg", 0.15, 0.6, 1500, 6000},
    {"sfx/interact/harvest_crop.ogg", 0.3, 1.0, 500, 4000},
    {"sfx/interact/fire_crackle.ogg", 1.0, 3.0, 500, 4000},
    {"sfx/interact/water_splash.ogg", 0.4, 1.5, 1000, 5000},
    {"sfx/interact/dustbin.ogg", 0.4, 1.5, 100, 800},
    {"sfx/interact/metalPot1.ogg", 0.5, 1.5, 400, 2000},
    {"sfx/interact/metalPot2.ogg", 0.4, 1.5, 300, 2000},
    {"sfx/interact/dirt_footstep.ogg", 0.15, 0.5, 200, 2500},
    {"sfx/battle/swing.ogg", 0.2, 0.6, 800, 4000},
    {"sfx/battle/swing2.ogg", 0.2, 0.6, 800, 4000},
    {"sfx/battle/swing3.ogg", 0.2, 0.6, 800, 4000},
    {"sfx/battle/sword-unsheathe.ogg", 0.5, 1.5, 3000, 9000},
    {"sfx/battle/sword-unsheathe2.ogg", 0.5, 1.5, 3000, 9000},
    {"sfx/hunting/bow_release.ogg", 0.3, 1.0, 500, 5000},
    {"sfx/hunting/spear_throw.ogg", 0.3, 1.0, 500, 3000},
    {"sfx/hunting/grab_pounce.ogg", 0.3, 1.0, 300, 3000},
    {"sfx/hunting/rabbit_squeal.ogg", 0.2, 0.8, 1800, 5000},
    {"sfx/hunting/pheasant_call.ogg", 0.5, 1.5, 800, 4000},
    {"sfx/farm/MudchuteAnimals/Mudchute_pig_2.ogg", 0.4, 1.5, 200, 2000},
    {"sfx/xinhuo/xinhuo_arrive.mp3", 1.0, 3.0, 500, 3000},
    {"ambient/thunder.mp3", 3.0, 8.0, 100, 2000},
    {"ambient/outdoor_ambiance.mp3", 15, 40, 100, 1500},
    {"ambient/wind.ogg", 15, 40, 200, 2000},
    {"ambient/rain.wav", 8, 40, 2000, 8000},
    {"ambient/rain_thunder.ogg", 15, 40, 1500, 8000},
    {"ambient/birds.ogg", 15, 40, 1500, 6000},
    {"ambient/crickets.ogg", 10, 40, 3000, 7000},
};

bool is_music(const std::string& path) { return path.find("/music/") != std::string::npos; }
bool is_loop(const std::string& path) {
  return path.find("/ambient/") != std::string::npos && path.find("thunder.mp3") == std::string::npos;
}

TEST_F(PackagedSoundsTest, EverySoundTheManagerNamesLoadsAndSoundsLikeItsKind) {
  play_everything();
  // Every packaged file was reached through the manager and every effect it asked for was there (voice
  // lines are not shipped).
  std::set<std::string> started;
  for (const auto& [path, stream] : out->started) started.insert(path);
  EXPECT_EQ(started, packaged_audio());
  for (const std::string& w : log_->warnings())
    EXPECT_NE(w.find("assets/audio/voice/"), std::string::npos) << "unexpected warning: " << w;

  std::map<std::string, const Expect*> expected;
  for (const Expect& e : kExpected) expected["res://assets/audio/" + std::string(e.file)] = &e;
  double total_bytes = 0;
  for (const std::string& path : packaged_audio())
    total_bytes += double(std::filesystem::file_size(files::globalize(path)));
  EXPECT_LT(total_bytes, 8.0 * 1024 * 1024) << "every sound together stays under 8 MB";

  for (const auto& [path, stream] : out->started) {
    const MixerAudioOutput::Samples raw = MixerAudioOutput::samples(stream);
    ASSERT_GT(raw.frames, 0u) << path;
    const SoundFacts f = soundgen::analyse(mono(raw), raw.rate);
    SCOPED_TRACE(path + ": " + std::to_string(f.seconds) + " s, peak " + std::to_string(f.peak) + ", rms " +
                 std::to_string(f.rms) + ", centroid " + std::to_string(f.centroid) + " Hz, seam " +
                 std::to_string(f.seam_step) + ", head " + std::to_string(f.head_db) + " dB, tail " +
                 std::to_string(f.tail_db) + " dB");
    EXPECT_LT(f.peak, 0.99) << "clipped";
    EXPECT_GT(f.peak, 0.1) << "too quiet to hear";
    EXPECT_GT(f.rms, is_loop(path) ? 0.02 : 0.008) << "nearly silent";
    if (is_music(path)) {
      EXPECT_GE(f.seconds, 60.0);
      EXPECT_LT(f.seconds, 120.0);
      EXPECT_FALSE(out->looped[path]) << "music plays once and is restarted by the manager";
      continue;
    }
    auto it = expected.find(path);
    ASSERT_NE(it, expected.end()) << "no expectation for this file";
    const Expect& e = *it->second;
    EXPECT_GE(f.seconds, e.min_s);
    EXPECT_LE(f.seconds, e.max_s);
    EXPECT_GE(f.centroid, e.centroid_lo);
    EXPECT_LE(f.centroid, e.centroid_hi);
    if (is_loop(path)) {
      // The join of the loop: no jump larger than the loop's own steps beside it, no gap of silence.
      EXPECT_LT(f.seam_step, 4.0) << "click at the loop's join";
      EXPECT_GT(f.head_db, -40.0) << "silence at the loop's start";
      EXPECT_GT(f.tail_db, -40.0) << "silence at the loop's end";
    } else if (path.find("/ambient/") == std::string::npos) {
      // A one-shot dies away by its end: its last 50 ms are well below its whole.
      const std::vector<float> x = mono(raw);
      const std::vector<float> end(x.end() - std::min<ptrdiff_t>(ptrdiff_t(x.size()), raw.rate / 20),
                                   x.end());
      EXPECT_LT(soundgen::analyse(end, raw.rate).rms, f.rms * 0.5) << "cut off while still sounding";
    }
  }
}

TEST_F(PackagedSoundsTest, TheSoundsOfOneKindDifferAsTheirNamesSay) {
  play_everything();
  auto facts = [&](const char* file) {
    auto it = out->started.find("res://assets/audio/" + std::string(file));
    if (it == out->started.end()) return SoundFacts{};
    const MixerAudioOutput::Samples raw = MixerAudioOutput::samples(it->second);
    return soundgen::analyse(mono(raw), raw.rate);
  };
  // The click is the shortest and softest interface sound; the seal a thud well below the coins.
  const SoundFacts click = facts("sfx/ui/click2.ogg"), popup = facts("sfx/ui/switch10.ogg");
  const SoundFacts stamp = facts("sfx/interact/stamp_seal.ogg"), coin = facts("sfx/inventory/coin3.ogg");
  EXPECT_LT(click.sounding, popup.sounding);
  EXPECT_LT(click.peak, stamp.peak);
  EXPECT_LT(stamp.centroid * 8, coin.centroid);
  // The swing's three variants are three different sounds.
  const SoundFacts s1 = facts("sfx/battle/swing.ogg"), s2 = facts("sfx/battle/swing2.ogg"),
                   s3 = facts("sfx/battle/swing3.ogg");
  EXPECT_NE(s1.seconds, s2.seconds);
  EXPECT_NE(s2.seconds, s3.seconds);
  // The battle is busier and brighter than the main menu, the wasteland the darkest of the three.
  const SoundFacts menu = facts("music/mp3/归烬原bgm.mp3"), battle = facts("music/mp3/惊雷bgm.mp3"),
                   waste = facts("music/mp3/荒原bgm.mp3");
  EXPECT_GT(battle.centroid, menu.centroid);
  EXPECT_LT(waste.centroid, menu.centroid);
}

}  // namespace
}  // namespace tv::ui
