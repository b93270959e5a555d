// A film as a control in the real frame loop: fit modes, the first frame on
// screen, loop and end, and its sound track kept in step.

#include "engine/gfx/VideoControl.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include "OffscreenApp.h"
#include "VideoClipSupport.h"
#include "engine/gfx/ColorRect.h"

namespace tv::gfx {
namespace {

using test::color_near;
using test::describe;

struct FilmScreen : testing::Test {
  void SetUp() override {
    if (!a.ok()) GTEST_SKIP() << "no offscreen app";
    // ctest runs each case in its own process at once: one clip per case, or they overwrite each other.
    clip = std::string(TOLVASH_BINARY_DIR) + "/film_test_" +
           testing::UnitTest::GetInstance()->current_test_info()->name() + ".mkv";
    if (!test::write_clip(clip, 64, 48, /*audio=*/true)) GTEST_SKIP() << "no MPEG-4 encoder / Matroska muxer";
    a.ui().add_child(std::make_unique<ColorRect>(Color{0, 0.6f, 0, 1}))->set_full_rect();
    film = a.ui().add_child(std::make_unique<VideoControl>("BackgroundVideo"));
    film->set_full_rect();
    film->first_frame_drawn.connect([this] { ++first_frames; });
    film->finished.connect([this] { ++ends; });
  }
  void TearDown() override { Audio::shared().close(); }
  Pixel at(const Image& img, Vec2 design) {
    return test::OffscreenApp::at(img, design, a.app().window().scale());
  }
  test::OffscreenApp a;
  std::string clip;
  VideoControl* film = nullptr;
  int first_frames = 0, ends = 0;
};

TEST_F(FilmScreen, FitModesDecideWhatOfThePageStillShows) {
  ASSERT_TRUE(film->open(clip));
  const Color red{230 / 255.f, 20 / 255.f, 20 / 255.f, 1};
  struct Case {
    FitMode fit;
    bool bars;  // the page shows above and below a 4:3 film on a tall screen
  };
  for (Case c : {Case{FitMode::Contain, true}, Case{FitMode::Cover, false}, Case{FitMode::Stretch, false}}) {
    film->set_fit(c.fit);
    a.step();
    Image img = a.capture();
    EXPECT_TRUE(color_near(at(img, {540, 960}), red, 30))
        << int(c.fit) << " " << describe(at(img, {540, 960}));
    Pixel top = at(img, {540, 40});
    EXPECT_EQ(color_near(top, Color{0, 0.6f, 0, 1}, 12), c.bars) << int(c.fit) << " " << describe(top);
  }
}

TEST_F(FilmScreen, EachStartReportsItsFirstDrawnFrameAndTheEndComesOnce) {
  ASSERT_TRUE(film->open(clip));
  film->play();
  EXPECT_EQ(first_frames, 0) << "not before it is on screen";
  a.step();
  EXPECT_EQ(first_frames, 1);
  a.step(10);
  EXPECT_EQ(first_frames, 1);
  film->seek(0.2);
  a.step();
  EXPECT_EQ(first_frames, 2) << "a seek is a new start";
  film->pause();
  a.step(30);
  EXPECT_NEAR(film->position(), 0.2 + 1.0 / 60, 0.02) << "paused";
  film->play();  // resuming is no new start
  a.wait(1.2);
  EXPECT_EQ(first_frames, 2);
  EXPECT_EQ(ends, 1);
  a.wait(0.5);
  EXPECT_EQ(ends, 1);

  film->set_loop(true);
  film->play();
  a.wait(2.5);
  EXPECT_EQ(ends, 1) << "a loop never ends";
  EXPECT_TRUE(film->is_playing());
  EXPECT_EQ(first_frames, 3);

  // No file: the still shows, and it ends at once when played.
  EXPECT_FALSE(film->open("res://assets/videos/none.ogv"));
  film->play();
  EXPECT_EQ(ends, 2);
}

TEST_F(FilmScreen, TheSoundTrackPlaysPausesAndStopsWithThePicture) {
  if (!Audio::shared().open()) GTEST_SKIP() << "no audio device: " << SDL_GetError();
  ASSERT_TRUE(film->open(clip));
  ASSERT_TRUE(film->has_audio());
  const auto& pcm = *film->player().audio_track();
  EXPECT_NEAR(double(pcm.size()) / 2 / Audio::shared().device_rate(), 1.0, 0.02)
      << "a second, at the device's rate";
  EXPECT_FALSE(film->track().valid());
  film->play();
  ASSERT_TRUE(film->track().valid());
  EXPECT_TRUE(Audio::shared().is_playing(film->track()));
  film->pause();
  EXPECT_TRUE(Audio::shared().is_playing(film->track())) << "paused, not gone";
  film->play();
  SoundId before = film->track();
  film->seek(0.5);
  EXPECT_NE(film->track(), before) << "the track starts again where the picture is";
  film->stop();
  EXPECT_FALSE(film->track().valid());
  EXPECT_FALSE(Audio::shared().is_playing(before));

  // A film without a track plays silently.
  std::string mute = std::string(TOLVASH_BINARY_DIR) + "/film_test_mute.mkv";
  ASSERT_TRUE(test::write_clip(mute));
  ASSERT_TRUE(film->open(mute));
  EXPECT_FALSE(film->has_audio());
  film->play();
  EXPECT_FALSE(film->track().valid());
}

}  // namespace
}  // namespace tv::gfx
