#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "engine/gfx/Audio.h"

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
  EXPECT_EQ(closed.play_sfx("res://audio/none.ogg"), -1);
  EXPECT_FALSE(closed.play_voice("res://audio/none.ogg"));
  closed.seek_voice(3);
  closed.set_voice_paused(true);
  closed.update(0.1);
  EXPECT_EQ(closed.voice_position(), 0);

  Audio a;
  if (!a.open()) GTEST_SKIP() << "no audio device (even the dummy one): " << SDL_GetError();
  EXPECT_FALSE(a.play_music("res://audio/none.ogg", 1.f));
  EXPECT_FALSE(a.music_playing());
  EXPECT_EQ(a.play_sfx("/no/such/file.wav", 0, 1.5f), -1);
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
  EXPECT_GE(a.play_sfx(wav, -3.f, 1.5f), 0);
  ASSERT_TRUE(a.play_music(wav, 0.f, true));
  ASSERT_TRUE(a.play_music(wav + "", 0.5f, true));  // same track: left alone
  EXPECT_EQ(a.current_music(), wav);
  a.stop_music(0.2f);
  a.update(0.3);
  EXPECT_FALSE(a.music_playing());
}

}  // namespace
}  // namespace tv::gfx
