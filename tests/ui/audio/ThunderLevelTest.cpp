// Thunder's level through the real mixer (SDL's dummy device): what the mix
// puts out while one sound plays, at two master levels. A full-strength
// strike asks 8 dB over the effects' base level; it must stand that far over
// an effect played at the base level, and follow the master slider as the
// effects do, rather than sit at full scale whatever the slider says.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/SceneTree.h"
#include "engine/gfx/Audio.h"
#include "ui/animation/UiRandom.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/audio/MixerAudioOutput.h"

namespace tv::ui {
namespace {

using A = AudioManagerClass;

// The real mixer output, remembering the channel and stream of each path started.
class ChannelsMixer : public AudioOutput {
 public:
  bool has_bus(std::string_view bus) const override { return mixer.has_bus(bus); }
  AudioStreamRef load(const std::string& path) override { return mixer.load(path); }
  int open_channel() override { return mixer.open_channel(); }
  void start(int channel, const AudioStreamRef& stream, float volume_db, float pitch, bool loop,
             const std::string& bus) override {
    started[stream->path] = {channel, stream};
    mixer.start(channel, stream, volume_db, pitch, loop, bus);
  }
  void set_volume_db(int channel, float volume_db, const std::string& bus) override {
    mixer.set_volume_db(channel, volume_db, bus);
  }
  void stop(int channel) override { mixer.stop(channel); }
  bool is_playing(int channel) const override { return mixer.is_playing(channel); }

  struct Started {
    int channel = -1;
    AudioStreamRef stream;
  };
  MixerAudioOutput mixer;
  std::map<std::string, Started> started;  // by res:// path
};

// What the mixer hands the device, after every channel is mixed.
struct Tap {
  std::mutex m;
  std::vector<int16_t> out;
  static void postmix(void* self, Uint8* stream, int len) {
    auto* tap = static_cast<Tap*>(self);
    const auto* s = reinterpret_cast<const int16_t*>(stream);
    std::lock_guard<std::mutex> lock(tap->m);
    tap->out.insert(tap->out.end(), s, s + len / int(sizeof(int16_t)));
  }
};

double rms(const int16_t* x, size_t n) {
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += double(x[i]) * double(x[i]);
  return n == 0 ? 0.0 : std::sqrt(sum / double(n));
}

class ThunderLevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_root_ = files::res_root();
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card needed
    if (!gfx::Audio::shared().open())
      GTEST_SKIP() << "no audio device, not even the dummy one: " << SDL_GetError();
    int channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate_, &format, &channels);
    if (format != AUDIO_S16SYS || channels != 2) GTEST_SKIP() << "the mixer did not open as 16-bit stereo";
    UiRandom::seed(5);
    out = std::make_shared<ChannelsMixer>();
    audio = tree.root()->add_child(std::make_unique<A>(out));
    Mix_SetPostMix(&Tap::postmix, &tap);
  }
  void TearDown() override {
    if (gfx::Audio::shared().is_open()) Mix_SetPostMix(nullptr, nullptr);
    if (audio != nullptr) tree.root()->remove_child(audio);
    gfx::Audio::shared().close();
    files::set_res_root(previous_root_);
  }

  // Plays one sound alone and gives how loud the mix puts out its first
  // half second against the file's own samples there, in dB.
  double level_db(const std::function<void()>& play, const char* path) {
    {
      std::lock_guard<std::mutex> lock(tap.m);
      tap.out.clear();
    }
    play();
    const auto it = out->started.find(std::string("res://") + path);
    if (it == out->started.end()) {
      ADD_FAILURE() << path << " did not start";
      return -100;
    }
    const size_t window = size_t(rate_) / 2 * 2;  // half a second of stereo samples
    std::vector<int16_t> heard;
    for (int waited = 0; waited < 5000; waited += 10) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::lock_guard<std::mutex> lock(tap.m);
      size_t first = 0;
      while (first < tap.out.size() && tap.out[first] == 0) ++first;
      first -= first % 2;
      if (tap.out.size() >= first + window) {
        heard.assign(tap.out.begin() + std::ptrdiff_t(first),
                     tap.out.begin() + std::ptrdiff_t(first + window));
        break;
      }
    }
    out->stop(it->second.channel);
    if (heard.empty()) {
      ADD_FAILURE() << "the mixer put nothing out for " << path;
      return -100;
    }
    const MixerAudioOutput::Samples own = MixerAudioOutput::samples(it->second.stream);
    if (own.frames * 2 < window) {
      ADD_FAILURE() << path << " is shorter than the window";
      return -100;
    }
    return 20 * std::log10(rms(heard.data(), heard.size()) / rms(own.data, window));
  }

  SceneTree tree;
  std::shared_ptr<ChannelsMixer> out;
  A* audio = nullptr;
  Tap tap;
  int rate_ = 0;

 private:
  std::string previous_root_;
};

TEST_F(ThunderLevelTest, ThunderFollowsTheSliderEightDecibelsOverTheEffects) {
  const std::string snap = std::string(A::SFX_BASE) + "ui/snap.ogg";
  std::map<float, double> thunder, effect;
  for (float master : {1.0f, 0.4f}) {
    SCOPED_TRACE(master);
    audio->set_master_volume(master);
    effect[master] = level_db([&] { audio->play_success(); }, snap.c_str());
    thunder[master] = level_db([&] { audio->play_weather_thunder(1.0f); }, A::THUNDER);
    // Where the strike puts it: 8 dB over an effect at the base level.
    EXPECT_NEAR(thunder[master] - effect[master], 8.0, 0.5);
  }
  // Both follow the slider: from 1.0 down to 0.4 is 7.96 dB quieter.
  const double step = 20 * std::log10(0.4);
  EXPECT_NEAR(thunder[0.4f] - thunder[1.0f], step, 0.5);
  EXPECT_NEAR(effect[0.4f] - effect[1.0f], step, 0.5);
  // At full strength and full master the strike sounds at its own level, never cut.
  EXPECT_NEAR(thunder[1.0f], 0.0, 0.5);
}

}  // namespace
}  // namespace tv::ui
