// The sound generator: the packaged audio folder holds exactly the files it
// makes, and making them again gives the same bytes, so what ships can be
// rebuilt from source.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "tools/soundgen/Catalogue.h"
#include "tools/soundgen/SoundAnalysis.h"
#include "tools/soundgen/Sounds.h"

namespace tv::soundgen {
namespace {

namespace fs = std::filesystem;

fs::path res() { return fs::path(TOLVASH_TEST_RES_DIR); }

Bytes read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(SoundgenTest, ThePackagedAudioFolderHoldsExactlyWhatTheGeneratorMakes) {
  std::set<std::string> packaged, made;
  for (const auto& e : fs::recursive_directory_iterator(res() / "assets/audio"))
    if (e.is_regular_file()) packaged.insert(fs::relative(e.path(), res()).generic_string());
  for (const Entry& e : catalogue()) made.insert(e.path);
  EXPECT_EQ(packaged, made);
}

TEST(SoundgenTest, MakingTheFilesAgainGivesTheSameBytes) {
  // Every effect and ambience loop, and one music track with every instrument a track can have.
  for (const Entry& e : catalogue()) {
    if (e.path.find("/music/") != std::string::npos && e.path.find("惊雷") == std::string::npos) continue;
    const Bytes disk = read(res() / e.path);
    ASSERT_FALSE(disk.empty()) << e.path;
    EXPECT_TRUE(render(e) == disk) << e.path << " differs from what the generator makes now";
  }
}

TEST(SoundgenTest, LoopsJoinTheirEndToTheirStart) {
  // Before encoding: the builders' own loops continue across the join.
  for (const Entry& e : catalogue()) {
    if (!e.loop) continue;
    const Sound s = e.make();
    const SoundFacts f = analyse(s.samples, s.rate);
    EXPECT_LT(f.seam_step, 3.0) << e.path;
    EXPECT_GT(f.head_db, -40.0) << e.path;
    EXPECT_GT(f.tail_db, -40.0) << e.path;
  }
  // The measure sees a join that jumps: the same wind cut where its last second strays furthest from
  // its first sample; and a join with a gap of silence, as an MP3 decoder's padding would leave.
  Sound cut = wind_loop(1);
  size_t worst = cut.samples.size();
  for (size_t k = cut.samples.size() - size_t(cut.rate); k < cut.samples.size(); ++k)
    if (std::abs(cut.samples[k - 1] - cut.samples[0]) > std::abs(cut.samples[worst - 1] - cut.samples[0]))
      worst = k;
  cut.samples.resize(worst);
  EXPECT_GT(analyse(cut.samples, cut.rate).seam_step, 3.0);
  Sound padded = wind_loop(1);
  padded.samples.insert(padded.samples.begin(), size_t(padded.rate / 40), 0.f);
  EXPECT_LT(analyse(padded.samples, padded.rate).head_db, -40.0);
}

TEST(SoundgenTest, TheEncodersWriteTheTypeTheNameSays) {
  Sound s = silence(22050, 0.2);
  for (size_t i = 0; i < s.samples.size(); ++i) s.samples[i] = float(0.3 * std::sin(double(i) * 0.1));
  const Bytes wav = encode_wav(s), ogg = encode_ogg(s, 0.3f, 7), mp3 = encode_mp3(s, 64);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(wav.size(), 44 + s.samples.size() * 2);
  EXPECT_EQ(std::string(ogg.begin(), ogg.begin() + 4), "OggS");
  // The Ogg stream's serial number is the one asked for (bytes 14..17 of the first page).
  EXPECT_EQ(ogg[14], 7);
  ASSERT_GT(mp3.size(), 4u);
  EXPECT_EQ(mp3[0], 0xFF);  // an MPEG frame, no ID3 tag in front
  EXPECT_EQ(mp3[1] & 0xE0, 0xE0);
  EXPECT_TRUE(encode_ogg(s, 0.3f, 7) == ogg);
  EXPECT_TRUE(encode_mp3(s, 64) == mp3);
}

}  // namespace
}  // namespace tv::soundgen
