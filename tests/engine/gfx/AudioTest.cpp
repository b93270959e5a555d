#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "engine/gfx/Audio.h"

#include "OffscreenApp.h"

namespace tv::gfx {
namespace {

// A mono 16-bit WAV of `seconds` of a quiet tone.
std::string write_wav(const std::string& name, double seconds) {
  std::string path = std::string(TOLVASH_BINARY_DIR) + "/" + name;
  const int rate = 22050;
  const int n = int(rate * seconds);
  std::vector<int16_t> s(n);
  for (int i = 0; i < n; ++i) s[i] = int16_t(2000 * std::sin(i * 0.05));
  FILE* f = std::fopen(path.c_str(), "wb");
  auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + n * 2);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
  std::fwrite("data", 1, 4, f);
  u32(n * 2);
  std::fwrite(s.data(), 2, n, f);
  std::fclose(f);
  return path;
}

TEST(AudioTest, BusVolumeFallsBackToMaster) {
  Audio a;  // works without an open device
  a.set_bus_volume_db(Audio::kMaster, -6.f);
  EXPECT_EQ(a.resolve_bus("Music"), "Master");
  EXPECT_FLOAT_EQ(a.bus_volume_db("Music"), -6.f);
  EXPECT_NEAR(a.bus_gain("Music"), Audio::db_to_linear(-6.f), 1e-6);
  a.set_bus_volume_db("Music", -12.f);
  EXPECT_EQ(a.resolve_bus("Music"), "Music");
  EXPECT_FLOAT_EQ(a.bus_volume_db("Music"), -12.f);
  // A bus's gain includes Master's.
  EXPECT_NEAR(a.bus_gain("Music"), Audio::db_to_linear(-12.f) * Audio::db_to_linear(-6.f), 1e-6);
  a.set_bus_mute(Audio::kMaster, true);
  EXPECT_EQ(a.bus_gain("Music"), 0.f);
  EXPECT_EQ(a.bus_gain("SFX"), 0.f);
  EXPECT_NEAR(Audio::db_to_linear(0.f), 1.f, 1e-6);
  EXPECT_EQ(Audio::db_to_linear(-80.f), 0.f);
}

TEST(AudioTest, MissingFilesAndAClosedDeviceNeverCrash) {
  Audio closed;
  EXPECT_FALSE(closed.play_music("res://audio/none.ogg", 1.f));
  EXPECT_FALSE(closed.play_sfx("res://audio/none.ogg").valid());
  EXPECT_FALSE(closed.play_voice("res://audio/none.ogg"));
  closed.seek_voice(3);
  closed.set_voice_paused(true);
  closed.update(0.1);
  EXPECT_EQ(closed.voice_position(), 0);

  Audio a;
  if (!a.open()) GTEST_SKIP() << "no audio device (even the dummy one): " << SDL_GetError();
  EXPECT_FALSE(a.play_music("res://audio/none.ogg", 1.f));
  EXPECT_FALSE(a.music_playing());
  EXPECT_FALSE(a.play_sfx("/no/such/file.wav", 0, 1.5f).valid());
  EXPECT_FALSE(a.play_voice("res://audio/none.ogg"));
  EXPECT_FALSE(a.play_ambience("res://audio/none.ogg"));
  EXPECT_EQ(a.sound_length("res://audio/none.ogg"), 0);
  a.update(0.1);
}

TEST(AudioTest, VoicePlaysSeeksPausesAndReportsFinished) {
  Audio a;
  if (!a.open()) GTEST_SKIP() << "no audio device (even the dummy one): " << SDL_GetError();
  std::string wav = write_wav("audio_test_voice.wav", 0.3);
  ASSERT_TRUE(a.play_voice(wav));
  EXPECT_NEAR(a.voice_length(), 0.3, 0.01);
  int finished = 0;
  a.voice_finished.connect([&] { ++finished; });
  a.seek_voice(0.2);
  EXPECT_NEAR(a.voice_position(), 0.2, 0.01);
  a.set_voice_paused(true);
  a.update(0.05);
  EXPECT_NEAR(a.voice_position(), 0.2, 0.01);  // paused: time stands still
  a.set_voice_paused(false);
  // The rest (0.1 s) plays out in real time on the dummy device.
  for (int i = 0; i < 200 && finished == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    a.update(0.01);
  }
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(a.voice_playing());
  // Pitched effects and a cross-fade between two tracks play.
  EXPECT_TRUE(a.play_sfx(wav, -3.f, 1.5f).valid());
  ASSERT_TRUE(a.play_music(wav, 0.f, true));
  ASSERT_TRUE(a.play_music(wav + "", 0.5f, true));  // same track: left alone
  EXPECT_EQ(a.current_music(), wav);
  a.stop_music(0.2f);
  a.update(0.3);
  EXPECT_FALSE(a.music_playing());
}

// The process-wide audio, driven by the real frame loop: fades follow the
// stepped frames; the dummy device plays samples in real time, so a sound's
// own end needs real waiting.
struct AudioScreen : testing::Test {
  void SetUp() override {
    if (!a.ok()) GTEST_SKIP() << "no offscreen app";
    if (!audio().open()) GTEST_SKIP() << "no audio device (even the dummy one): " << SDL_GetError();
    audio().sound_finished.connect(&owner, [this](SoundId id) { ended.push_back(id); });
    audio().voice_finished.connect(&owner, [this] { ++voice_ends; });
  }
  void TearDown() override {
    audio().stop_all_sfx();
    audio().stop_voice();
    audio().set_voice_rate(1.f);
  }
  static Audio& audio() { return Audio::shared(); }
  // Frames until `done` or about two seconds of real time.
  void run_until(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      a.step();
    }
  }
  struct Owner : Trackable {
  } owner;
  test::OffscreenApp a;
  std::vector<SoundId> ended;
  int voice_ends = 0;
};

TEST_F(AudioScreen, EachEffectHasItsOwnVolumeStopLoopAndEnd) {
  std::string tone = write_wav("audio_test_tone.wav", 0.12);
  SoundId loop = audio().play_sfx(tone, -12.f, 1.f, "SFX", /*loop=*/true);
  ASSERT_TRUE(loop.valid());
  EXPECT_NEAR(audio().sound_volume_db(loop), -12.f, 0.01);
  audio().set_sound_volume_db(loop, -6.f, 0.5f);
  a.wait(0.25);  // half way, linear in gain: (0.251 + 0.501) / 2
  EXPECT_NEAR(audio().sound_volume_db(loop),
              20 * std::log10((Audio::db_to_linear(-12) + Audio::db_to_linear(-6)) / 2), 0.3);
  a.wait(0.3);
  EXPECT_NEAR(audio().sound_volume_db(loop), -6.f, 0.01);

  // A one-shot ends by itself and says so, once; the loop plays on.
  SoundId once = audio().play_sfx(tone);
  ASSERT_TRUE(once.valid());
  EXPECT_NE(once, loop);
  run_until([&] { return !ended.empty(); });
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0], once);
  EXPECT_FALSE(audio().is_playing(once));
  EXPECT_TRUE(audio().is_playing(loop)) << "a loop never ends by itself";

  // Stopping with a fade ends it without "finished"; a stale handle does nothing.
  audio().stop_sound(loop, 0.2f);
  a.wait(0.1);
  EXPECT_TRUE(audio().is_playing(loop));
  a.wait(0.15);
  EXPECT_FALSE(audio().is_playing(loop));
  SoundId next = audio().play_sfx(tone, 0.f, 1.f, "SFX", true);
  audio().stop_sound(once);
  audio().set_sound_volume_db(loop, 0.f);
  EXPECT_TRUE(audio().is_playing(next));
  EXPECT_NEAR(audio().sound_volume_db(next), 0.f, 0.01);
  EXPECT_EQ(ended.size(), 1u);
}

TEST_F(AudioScreen, TheVoiceRunsAtItsRateAndAFadeOutGivesWayToTheNextLine) {
  std::string line = write_wav("audio_test_line.wav", 2.0);
  audio().set_voice_rate(1.5f);
  ASSERT_TRUE(audio().play_voice(line));
  EXPECT_NEAR(audio().voice_length(), 2.0, 0.01) << "the recording's length, whatever the rate";
  a.wait(0.2);
  EXPECT_NEAR(audio().voice_position(), 0.3, 0.03);
  audio().set_voice_rate(1.0f);  // carries on from where it is
  a.wait(0.2);
  EXPECT_NEAR(audio().voice_position(), 0.5, 0.04);

  audio().stop_voice(0.25f);
  a.wait(0.1);
  EXPECT_TRUE(audio().voice_playing()) << "still fading out";
  std::string short_line = write_wav("audio_test_short_line.wav", 0.15);
  ASSERT_TRUE(audio().play_voice(short_line));  // cancels the fade
  a.wait(0.1);
  EXPECT_TRUE(audio().voice_playing());
  run_until([&] { return voice_ends > 0; });
  EXPECT_EQ(voice_ends, 1) << "the new line played to its end";

  ASSERT_TRUE(audio().play_voice(line));
  audio().set_voice_volume_db(-80.f);  // muted, still running
  audio().stop_voice(0.25f);
  a.wait(0.3);
  EXPECT_FALSE(audio().voice_playing());
  EXPECT_EQ(voice_ends, 1) << "a line faded out did not finish";
}

}  // namespace
}  // namespace tv::gfx
