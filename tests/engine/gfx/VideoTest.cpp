// VideoPlayer: a missing file gives a still and finishes; a real (generated)
// clip plays, seeks, loops and finishes.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "VideoClipSupport.h"
#include "engine/gfx/VideoPlayer.h"

namespace tv::gfx {
namespace {

using test::write_clip;

// Judges the centre pixel. The film is painted with 230 and 20, and the loose limits of 150 and
// 100 leave room for lossy encoding and colour conversion.
bool reddish(const VideoPlayer& v) {
  Pixel p = v.texture()->image().pixel(v.texture()->width() / 2, v.texture()->height() / 2);
  return p.r > 150 && p.b < 100;
}
bool bluish(const VideoPlayer& v) {
  Pixel p = v.texture()->image().pixel(v.texture()->width() / 2, v.texture()->height() / 2);
  return p.b > 150 && p.r < 100;
}

// Covers a missing file, an empty path and a directory. A failed open leaves the player usable,
// with a still to draw.
TEST(VideoTest, MissingFileShowsStillAndReportsFinished) {
  for (const char* path : {"res://video/none.mp4", "", "/"}) {
    VideoPlayer v;
    int finished = 0;
    v.set_on_finished([&] { ++finished; });
    EXPECT_FALSE(v.open(path)) << path;
    EXPECT_FALSE(v.error().empty());
    ASSERT_TRUE(v.texture()) << "a still is shown";
    EXPECT_GT(v.texture()->width(), 0);
    EXPECT_FALSE(v.finished());
    // The end is reported by play, not by open, and before play returns, so code that waits for
    // the film to end moves on even without a file.
    v.play();
    EXPECT_TRUE(v.finished());
    EXPECT_FALSE(v.is_playing());
    EXPECT_EQ(finished, 1);
    // With no film, update and seek change nothing and do not report the end again.
    v.update(0.5);
    v.seek(3);
    EXPECT_EQ(v.length(), 0);
    EXPECT_EQ(finished, 1);
  }
  // A given still picture is what shows.
  VideoPlayer v;
  TextureRef still = Texture::create(4, 4);
  v.set_still(still);
  v.open("res://video/none.mp4");
  EXPECT_EQ(v.texture(), still);

  // A file that is not a video is refused the same way.
  std::string junk = std::string(TOLVASH_BINARY_DIR) + "/junk.mp4";
  FILE* f = std::fopen(junk.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fputs("not a video at all", f);
  std::fclose(f);
  VideoPlayer j;
  EXPECT_FALSE(j.open(junk));
  j.play();
  EXPECT_TRUE(j.finished());
  std::remove(junk.c_str());
}

TEST(VideoTest, PlaysSeeksLoopsAndFinishes) {
  std::string path = std::string(TOLVASH_BINARY_DIR) + "/clip_test.mkv";
  if (!write_clip(path)) GTEST_SKIP() << "no MPEG-4 encoder / Matroska muxer in this FFmpeg";
  VideoPlayer v;
  ASSERT_TRUE(v.open(path)) << v.error();
  EXPECT_EQ(v.video_size(), (Size2i{64, 48}));
  // Ten pictures of 0.1 s; the tolerance lets the reported length be off by one picture.
  EXPECT_NEAR(v.length(), 1.0, 0.11);
  EXPECT_TRUE(reddish(v)) << "first frame shown on open";

  int finished = 0;
  v.set_on_finished([&] { ++finished; });
  v.play();
  // The player's clock moves only through update: 0.3 s is picture 3, still red, and a further 0.4
  // s leads to picture 7, which is blue.
  v.update(0.3);
  EXPECT_TRUE(reddish(v));
  EXPECT_NEAR(v.position(), 0.3, 1e-9);
  v.pause();
  v.update(0.5);
  EXPECT_NEAR(v.position(), 0.3, 1e-9) << "paused";
  v.play();
  v.update(0.4);
  EXPECT_TRUE(bluish(v)) << "at 0.7 s";
  // The picture must change on the seek itself, with no update in between.
  v.seek(0.1);
  EXPECT_TRUE(reddish(v)) << "seek back";
  // Runs far past the end: the position stops at the length instead of reaching 2.1.
  v.update(2.0);
  EXPECT_TRUE(v.finished());
  EXPECT_EQ(finished, 1);
  EXPECT_NEAR(v.position(), v.length(), 1e-9);

  v.set_loop(true);
  v.play();  // after finishing: starts over
  EXPECT_FALSE(v.finished());
  EXPECT_TRUE(reddish(v));
  // One and a quarter lengths wrap to about 0.25 s, inside the red half, so a player stuck on the
  // last picture would show blue.
  v.update(1.25 * v.length());
  EXPECT_FALSE(v.finished()) << "looping never finishes";
  EXPECT_LT(v.position(), v.length());
  EXPECT_TRUE(reddish(v)) << "wrapped to the start";
  std::remove(path.c_str());
}

TEST(VideoTest, FitModesPlaceThePicture) {
  Rect2 src, dst;
  // Contain takes the smaller ratio, 100 / 200 = 0.5. The picture becomes 100 by 50 and is centred
  // with (100 - 50) / 2 = 25 above it.
  fit_rect(FitMode::Contain, {200, 100}, {0, 0, 100, 100}, src, dst);
  EXPECT_EQ(dst, Rect2(0, 25, 100, 50));
  EXPECT_EQ(src, Rect2(0, 0, 200, 100));
  // Cover takes the larger ratio, 100 / 100 = 1, and crops the source instead: 100 of its 200
  // columns show, starting at (200 - 100) / 2 = 50.
  fit_rect(FitMode::Cover, {200, 100}, {0, 0, 100, 100}, src, dst);
  EXPECT_EQ(dst, Rect2(0, 0, 100, 100));
  EXPECT_EQ(src, Rect2(50, 0, 100, 100));
  // Stretch ignores the proportions; the target starts at (5, 5) to show that its offset is kept.
  fit_rect(FitMode::Stretch, {200, 100}, {5, 5, 10, 10}, src, dst);
  EXPECT_EQ(dst, Rect2(5, 5, 10, 10));
}

}  // namespace
}  // namespace tv::gfx
