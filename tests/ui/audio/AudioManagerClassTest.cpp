/*
 * Drives the audio manager against a recording output and a clock moved by hand, and checks which
 * sounds start, when and how loud. The fixture packages empty files in a temporary resource folder
 * and puts the manager into a scene tree; frames() moves the clock and the tree together, so
 * fades, delays and repeat windows pass in simulated time. Results are read from the output's
 * growing list of starts and from the players' current levels. A track's natural end is imitated
 * by clearing the playing flag of its channel.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneTree.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Viewport.h"
#include "ui/animation/UiRandom.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/audio/FakeAudioOutput.h"
#include "ui/harness/TempResDir.h"

namespace tv::ui {
namespace {

using test::FakeAudioOutput;
using A = AudioManagerClass;

constexpr float kEps = 0.01f;
// Expected levels go through the manager's own conversion; the levels test below ties that
// conversion to plain numbers.
float db(float v) { return A::linear_to_db(v); }

// Every file the kit's tests sound, packaged as empty files; the fake output "decodes" anything.
std::initializer_list<std::string> kPackaged = {
    "assets/audio/sfx/ui/click2.ogg",
    "assets/audio/sfx/ui/switch10.ogg",
    "assets/audio/sfx/ui/message.ogg",
    "assets/audio/sfx/ui/snap.ogg",
    "assets/audio/sfx/inventory/beads.ogg",
    "assets/audio/sfx/inventory/coin3.ogg",
    "assets/audio/sfx/interact/bookFlip1.ogg",
    "assets/audio/ambient/thunder.mp3",
    "assets/audio/ambient/outdoor_ambiance.mp3",
    "assets/audio/ambient/birds.ogg",
    "assets/audio/ambient/crickets.ogg",
    "assets/audio/ambient/wind.ogg",
    "assets/audio/ambient/rain.wav",
    "assets/audio/ambient/rain_thunder.ogg",
    "assets/audio/voice/a.mp3",
    "assets/audio/voice/b.mp3",
    "assets/audio/music/mp3/烬原如梦bgm.mp3",
    "assets/audio/music/mp3/故乡bgm.mp3",
    "assets/audio/music/mp3/旷野bgm.mp3",
    "assets/audio/music/mp3/人间烟火bgm.mp3",
    "assets/audio/music/mp3/村头茶馆bgm.mp3",
    "assets/audio/music/mp3/荒原bgm.mp3",
};

class AudioManagerTest : public ::testing::Test {
 protected:
  AudioManagerTest() : res(kPackaged) {}
  void SetUp() override {
    // Seeded before the manager is built, so whatever it draws from UiRandom, such as the choice
    // of a general track, repeats on every run.
    UiRandom::seed(7);
    out = std::make_shared<FakeAudioOutput>();
    audio = tree.root()->add_child(std::make_unique<A>(out));
  }
  void frames(double seconds) {
    // The small margin absorbs rounding in the sum. Eight additions of 0.05 give slightly less
    // than 0.4, so without it frames(0.4) would run a ninth step and the checks on fade times
    // would shift by a frame.
    for (double t = 0; t < seconds - 1e-9; t += 0.05) {
      // The clock moves first, so the frame already sees the new time.
      clock.advance(0.05);
      tree.process_frame(0.05);
    }
  }
  float level(AudioPlayer* p) { return p->volume_db(); }

  // Declaration order matters: the folder and the clock are built before the tree and destroyed
  // after it, so both exist for the whole life of the manager, which the tree owns.
  test::TempResDir res;
  TestClock clock{1'000'000};
  SceneTree tree;
  std::shared_ptr<FakeAudioOutput> out;
  A* audio = nullptr;
};

TEST_F(AudioManagerTest, TheClaimLetsOneSoundThroughPerKeyAndWindow) {
  // A refused call does not extend the window: click is refused at 30 and passes at 60. Another
  // key takes over the claim: after popup at 120, click passes at 130 although it last sounded at
  // 106. The edge shows with page, first played at 150: 45 ms later it is refused, 46 ms later it
  // passes. " Popup " shows that case and surrounding spaces do not matter.
  struct Row {
    uint64_t at_ms;
    const char* key;
    bool sounds;
  } rows[] = {
      {0, "click", true},   {30, "click", false}, {60, "click", true},    {90, "click", false},
      {106, "click", true}, {120, "popup", true}, {130, "click", true},   {150, "page", true},
      {195, "page", false}, {196, "page", true},  {200, "silent", false}, {201, " Popup ", true},
  };
  const uint64_t start = clock.ticks_usec();
  size_t before = 0;
  for (const Row& r : rows) {
    // Times are set from a common start rather than added up, so each row's at_ms can be read by
    // itself; the factor turns milliseconds into microseconds.
    clock.set_ticks_usec(start + r.at_ms * 1000);
    audio->play_ui_semantic(r.key);
    EXPECT_EQ(out->starts.size() > before, r.sounds) << r.key << " at " << r.at_ms;
    before = out->starts.size();
  }
  std::vector<std::string> errors;
  auto old = log::set_sink([&](log::Level l, const std::string& t) {
    if (l == log::Level::Warning) errors.push_back(t);
  });
  // A full second clears any claim left by the table. The second gong follows after 20 ms, inside
  // the window, and adds no second warning.
  clock.advance(1);
  audio->play_ui_semantic("gong");
  clock.advance(0.02);
  audio->play_ui_semantic("gong");
  log::set_sink(old);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "[AudioManager] 未知 UI 音效语义: gong");
}

TEST_F(AudioManagerTest, EveryButtonClicksOnceAndAHandlerOfTheSameKeyDoesNotDoubleIt) {
  auto* vp = tree.root()->add_child(std::make_unique<gfx::Viewport>());
  auto* plain = vp->add_child(std::make_unique<gfx::Button>("甲"));
  auto* silent = vp->add_child(std::make_unique<gfx::Button>("乙"));
  silent->set_meta(A::UI_SOUND_META, "silent");
  auto* own = vp->add_child(std::make_unique<gfx::Button>("丙"));
  // This handler asks for the same click that the manager plays for every button, so the press
  // makes two requests and only one may sound.
  own->pressed.connect([this] { audio->play_ui_click(); });
  tree.process_frame(0.016);  // the sweep binds the new buttons
  for (gfx::Button* b : {plain, silent, own}) {
    out->starts.clear();
    // Without this pause the claim of the previous button would swallow the click of the next one.
    clock.advance(1);
    b->pressed.emit();
    tree.process_frame(0.016);
    EXPECT_EQ(out->started_files().size(), b == silent ? 0u : 1u) << b->text();
  }
  // The list is cleared for each button, so it now holds only the start from the last one, whose
  // click lies 2 dB under the effects level of 0.7.
  ASSERT_EQ(out->starts.size(), 1u);
  EXPECT_NEAR(out->starts[0].volume_db, db(0.7f) - 2, kEps);
  EXPECT_EQ(out->starts[0].bus, "SFX");
}

TEST_F(AudioManagerTest, LevelsPoolAndTheEffectsSwitch) {
  EXPECT_NEAR(db(0.6f), -4.437f, kEps);
  // The plain formula, 20 times the base-10 logarithm, would give -60 here. The result is -80, the
  // same as for 0, so very small volumes count as silence.
  EXPECT_EQ(db(0.001f), -80.f);
  EXPECT_EQ(db(0.f), -80.f);
  audio->set_master_volume(0.5f);
  EXPECT_FLOAT_EQ(audio->get_sfx_volume(), 0.5f);
  EXPECT_FLOAT_EQ(audio->get_music_volume(), 0.5f);
  EXPECT_FLOAT_EQ(audio->get_voice_volume(), 0.5f);
  // The master volume carries effects, music and voice with it, but the ambience keeps its own
  // level.
  EXPECT_FLOAT_EQ(audio->get_ambient_volume(), 0.3f);
  audio->set_master_volume(4.f);
  EXPECT_FLOAT_EQ(audio->get_master_volume(), 1.f);
  // Puts effects at a known level before the sounds below are started.
  audio->set_master_volume(0.7f);

  // The pool holds six players. All seven calls start at the same instant, so these effects are
  // not held back by the repeat window that applies to interface sounds.
  for (int i = 0; i < 7; ++i) audio->play_success();
  ASSERT_EQ(out->starts.size(), 7u);
  EXPECT_EQ(out->starts[6].channel, out->starts[0].channel);  // the seventh cuts the first player
  // A new effect level keeps each playing sound's own offset.
  audio->set_sfx_volume(0.35f);
  // Player 1 was not reused by the seventh start. The success sound has no offset of its own, so
  // its level is exactly that of the new volume.
  EXPECT_NEAR(level(audio->get_sfx_players()[1]), db(0.35f), kEps);

  // Strength 0 starts nothing, so only the second call raises the count from 7 to 8; at strength 2
  // the thunder lies 8 dB above the effects level.
  audio->play_weather_thunder(0.f);
  audio->play_weather_thunder(2.f);
  EXPECT_EQ(out->starts.size(), 8u);
  EXPECT_NEAR(out->starts.back().volume_db, db(0.35f) + 8, kEps);

  audio->set_atmosphere_context("farm_field", "drought_heat", "afternoon");
  audio->play_voice("assets/audio/voice/a.mp3");
  // Taken after the ambience and the voice line have started, so any later increase would come
  // from a call made while effects are off.
  const size_t before = out->starts.size();
  audio->set_sfx_enabled(false);
  for (AudioPlayer* p : audio->get_sfx_players()) EXPECT_FALSE(p->is_playing());
  audio->play_success();
  audio->play_ui_semantic("page");
  audio->play_weather_thunder(1.f);
  // The effects switch also refuses new voice lines, though it leaves a running one alone.
  audio->play_voice("assets/audio/voice/b.mp3");
  EXPECT_EQ(out->starts.size(), before);
  EXPECT_TRUE(audio->is_voice_playing());  // the line already playing goes on
  EXPECT_TRUE(audio->ambient_primary()->is_playing());
}

TEST_F(AudioManagerTest, TwoPartSoundsPlayTheirSecondPartWhenDue) {
  audio->play_big_reward();
  EXPECT_EQ(out->started_files(), std::vector<std::string>{"sfx/inventory/beads.ogg"});
  frames(0.1);
  EXPECT_EQ(out->starts.size(), 1u);
  // Nothing extra has started after 0.1 s and the second part is there after 0.15 s, so its delay
  // lies between the two.
  frames(0.05);
  ASSERT_EQ(out->starts.size(), 2u);
  EXPECT_EQ(out->starts[1].path, "res://assets/audio/sfx/inventory/coin3.ogg");
  EXPECT_NEAR(out->starts[1].pitch, 1.05f, 1e-6);
  audio->play_big_reward();
  // Switched off while the second part is still waiting. The total stays at 3: two from the first
  // reward and only the opening sound of this one.
  audio->set_sfx_enabled(false);
  frames(0.2);
  EXPECT_EQ(out->starts.size(), 3u);
}

TEST_F(AudioManagerTest, MusicFollowsTheScreens) {
  const auto& pool = A::GENERAL_BGM_POOL();
  audio->set_screen_bgm("farm_field");
  const std::string first = audio->current_music();
  ASSERT_NE(std::find(pool.begin(), pool.end(), first), pool.end());
  // Long enough for the fade-in to finish; the level is exact only after that.
  frames(1.2);
  EXPECT_NEAR(level(audio->music_player()), db(0.7f), kEps);
  audio->set_screen_bgm("inventory");  // general to general: the same track, untouched
  EXPECT_EQ(audio->current_music(), first);
  EXPECT_EQ(out->starts.size(), 1u);

  audio->set_screen_bgm("tea_house");  // the old track fades out over 0.4 s first
  EXPECT_EQ(audio->current_music(), first);
  // The reported track changes only when the old one has faded out. The new one is then still at
  // the bottom of its own fade-in, hence -80 dB.
  frames(0.4);
  EXPECT_EQ(audio->current_music(), A::BGM_TEA_HOUSE);
  EXPECT_NEAR(level(audio->music_player()), -80.f, kEps);
  frames(1.2);
  EXPECT_NEAR(level(audio->music_player()), db(0.7f), kEps);
  // An exclusive track that ends starts again.
  out->channels[out->starts.back().channel].playing = false;
  frames(0.05);
  EXPECT_EQ(out->starts.back().path, std::string("res://") + A::BGM_TEA_HOUSE);

  audio->set_screen_bgm("story_cinematic");
  // The name is cleared at once, while the player may go on fading; it must have stopped 0.3 s
  // later.
  EXPECT_EQ(audio->current_music(), "");
  frames(0.3);
  EXPECT_FALSE(audio->music_player()->is_playing());
  audio->set_screen_bgm("farm_field");
  // With nothing left to fade out, the new track is current immediately, unlike the change to the
  // tea house above.
  const std::string general = audio->current_music();
  ASSERT_FALSE(general.empty());
  // A general track that ends is followed by one of the other three.
  frames(1.2);
  out->channels[out->starts.back().channel].playing = false;
  frames(0.05);
  EXPECT_NE(audio->current_music(), general);
  EXPECT_NE(std::find(pool.begin(), pool.end(), audio->current_music()), pool.end());

  audio->set_music_enabled(false);
  EXPECT_FALSE(audio->music_player()->is_playing());
  // Counted while music is off, so the single start expected below belongs to the tea house
  // request and none to switching music back on.
  const size_t before = out->starts.size();
  audio->set_music_enabled(true);
  audio->set_screen_bgm("tea_house");
  frames(0.5);
  EXPECT_EQ(out->starts.size(), before + 1);  // silence until a switch asks again
  audio->set_music_volume(0.f);
  EXPECT_NEAR(level(audio->music_player()), -80.f, kEps);
}

// The rows run in order on one manager, so each also tests the change from the row before. Rain
// plays at 0.45, one and a half times the ambience level of 0.3, and 8 dB lower in the tea house
// and the quest journal; the journal gets rain even in drought weather. The main menu has a layer
// but no base, and cooking has neither.
TEST_F(AudioManagerTest, AmbienceFollowsScreenWeatherAndPhase) {
  struct Row {
    const char* screen;
    const char* weather;
    const char* phase;
    const char* base;
    const char* layer;
    float layer_db;  // after the fades
  } rows[] = {
      {"farm_field", "drought_heat", "dawn", A::AMBIENT_OUTDOOR, A::AMBIENT_BIRDS, db(0.3f)},
      {"farm_field", "drought_heat", "afternoon", A::AMBIENT_OUTDOOR, A::AMBIENT_BIRDS, db(0.3f)},
      {"farm_field", "drought_heat", "night", A::AMBIENT_OUTDOOR, A::AMBIENT_CRICKETS, db(0.3f)},
      {"farm_field", "storm_coming", "night", A::AMBIENT_OUTDOOR, A::AMBIENT_RAIN, db(0.45f)},
      {"tea_house", "relief_rain", "afternoon", A::AMBIENT_OUTDOOR, A::AMBIENT_RAIN, db(0.45f) - 8},
      {"quest_journal", "drought_heat", "dawn", A::AMBIENT_OUTDOOR, A::AMBIENT_RAIN, db(0.45f) - 8},
      {"world_hub_world", "drought_dry", "afternoon", A::AMBIENT_WIND, A::AMBIENT_WIND, db(0.3f)},
      {"main_menu", "drought_heat", "night", "", A::AMBIENT_CRICKETS, db(0.3f)},
      {"cooking", "drought_heat", "afternoon", "", "", -80.f},
  };
  for (const Row& r : rows) {
    const size_t before = out->starts.size();
    audio->set_atmosphere_context(r.screen, r.weather, r.phase);
    // Waits for the fades to end, since the table gives final levels.
    frames(1.25);
    const std::string where = std::string(r.screen) + " " + r.weather + " " + r.phase;
    EXPECT_EQ(audio->current_ambient(), r.base) << where;
    EXPECT_EQ(audio->current_ambient_layer(), r.layer) << where;
    EXPECT_EQ(audio->ambient_primary()->is_playing(), *r.base != '\0') << where;
    // Without a layer there is no level to compare, so the -80 in the last row is never read.
    if (*r.layer) {
      EXPECT_NEAR(level(audio->ambient_layer()), r.layer_db, kEps) << where;
    }
    // The same context again restarts nothing.
    audio->set_atmosphere_context(r.screen, r.weather, r.phase);
    // Only the change from dawn to afternoon in the field keeps both base and layer. For that row
    // the count must not move, either on the change or on the repeated call.
    if (std::string(r.screen) != "farm_field" || std::string(r.phase) != "afternoon") continue;
    EXPECT_EQ(out->starts.size(), before) << "birds kept, only retargeted: " << where;
  }
  // The path is looked up at the time of the call, so removing the file now is enough to bring up
  // the fallback.
  res.remove("assets/audio/ambient/rain.wav");
  EXPECT_EQ(audio->get_rain_ambient_path(), A::AMBIENT_RAIN_FALLBACK);
}

TEST(AudioManagerSilentTest, WithoutPackagedAudioEveryCallIsASilentNoOpThatSaysSoOnce) {
  test::TempResDir res;  // no audio folder at all
  auto out = std::make_shared<FakeAudioOutput>();
  SceneTree tree;
  std::vector<std::string> lines;
  // Installed before the manager is built, so a line logged during construction is counted too.
  auto old = log::set_sink([&](log::Level, const std::string& t) { lines.push_back(t); });
  auto* audio = tree.root()->add_child(std::make_unique<A>(out));
  audio->play_success();
  audio->set_screen_bgm("main_menu");
  audio->set_atmosphere_context("farm_field", "storm_coming", "night");
  audio->play_voice("assets/audio/voice/a.mp3");
  audio->play_ui_semantic("click");
  tree.process_frame(0.1);
  log::set_sink(old);
  EXPECT_TRUE(out->starts.empty());
  // Five calls and a frame together may log just one line, and no sound reaches the output.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("no packaged audio"), std::string::npos);
}

TEST_F(AudioManagerTest, AMissingEffectWarnsEachTimeAndVoiceLinesReplaceEachOther) {
  std::vector<std::string> warnings;
  auto old = log::set_sink([&](log::Level l, const std::string& t) {
    if (l == log::Level::Warning) warnings.push_back(t);
  });
  // The dustbin sound is deliberately absent from the packaged list. Both calls must warn, with
  // the same text, as a missing effect is not remembered as already reported.
  audio->play_failure();
  audio->play_failure();
  log::set_sink(old);
  EXPECT_EQ(warnings, std::vector<std::string>(
                          2, "[AudioManager] 音效资源不存在: assets/audio/sfx/interact/dustbin.ogg"));

  audio->play_voice("assets/audio/voice/a.mp3", -1);
  // The second argument is an offset in decibels on top of the voice level of 0.8.
  EXPECT_NEAR(out->starts.back().volume_db, db(0.8f) - 1, kEps);
  audio->play_voice("assets/audio/voice/b.mp3");
  EXPECT_EQ(out->channels[out->starts.back().channel].path, "res://assets/audio/voice/b.mp3");
  audio->stop_voice();
  // Leaves the stop's fade under way when the next line starts. The full level checked at the end
  // shows that the old fade no longer pulls the new line down.
  frames(0.1);
  audio->play_voice("assets/audio/voice/a.mp3");
  frames(0.5);  // the new line outlives the stop's fade
  EXPECT_TRUE(audio->is_voice_playing());
  EXPECT_NEAR(level(audio->voice_player()), db(0.8f), kEps);
}

}  // namespace
}  // namespace tv::ui
