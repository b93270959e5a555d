// VideoPlayer: a missing file gives a still and finishes; a real (generated)
// clip plays, seeks, loops and finishes.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/gfx/VideoPlayer.h"

namespace tv::gfx {
namespace {

// Writes a 1 s, 10 fps clip: frames 0-4 red, 5-9 blue. False when this
// FFmpeg build has no MPEG-4 encoder or Matroska muxer.
bool write_clip(const std::string& path, int w = 64, int h = 48) {
  const AVCodec* enc = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!enc) return false;
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, "matroska", path.c_str()) < 0 || !out) return false;
  AVStream* st = avformat_new_stream(out, nullptr);
  AVCodecContext* c = avcodec_alloc_context3(enc);
  c->width = w;
  c->height = h;
  c->time_base = {1, 10};
  c->framerate = {10, 1};
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->gop_size = 3;
  c->max_b_frames = 0;
  if (out->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  bool ok = avcodec_open2(c, enc, nullptr) == 0 && avcodec_parameters_from_context(st->codecpar, c) >= 0;
  st->time_base = c->time_base;
  ok = ok && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
       avformat_write_header(out, nullptr) >= 0;
  AVFrame* f = av_frame_alloc();
  f->format = c->pix_fmt;
  f->width = w;
  f->height = h;
  av_frame_get_buffer(f, 0);
  SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_RGBA, w, h, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                   nullptr, nullptr);
  std::vector<uint8_t> rgba(size_t(w) * h * 4);
  AVPacket* pkt = av_packet_alloc();
  auto drain = [&] {
    while (avcodec_receive_packet(c, pkt) == 0) {
      av_packet_rescale_ts(pkt, c->time_base, st->time_base);
      pkt->stream_index = st->index;
      av_interleaved_write_frame(out, pkt);
    }
  };
  for (int i = 0; ok && i < 10; ++i) {
    for (size_t p = 0; p < rgba.size(); p += 4) {
      rgba[p] = i < 5 ? 230 : 20;
      rgba[p + 1] = 20;
      rgba[p + 2] = i < 5 ? 20 : 230;
      rgba[p + 3] = 255;
    }
    av_frame_make_writable(f);
    const uint8_t* src[1] = {rgba.data()};
    int stride[1] = {w * 4};
    sws_scale(sws, src, stride, 0, h, f->data, f->linesize);
    f->pts = i;
    avcodec_send_frame(c, f);
    drain();
  }
  avcodec_send_frame(c, nullptr);
  drain();
  if (ok) av_write_trailer(out);
  av_packet_free(&pkt);
  sws_freeContext(sws);
  av_frame_free(&f);
  avcodec_free_context(&c);
  if (out->pb) avio_closep(&out->pb);
  avformat_free_context(out);
  return ok;
}

bool reddish(const VideoPlayer& v) {
  Pixel p = v.texture()->image().pixel(v.texture()->width() / 2, v.texture()->height() / 2);
  return p.r > 150 && p.b < 100;
}
bool bluish(const VideoPlayer& v) {
  Pixel p = v.texture()->image().pixel(v.texture()->width() / 2, v.texture()->height() / 2);
  return p.b > 150 && p.r < 100;
}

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
    v.play();
    EXPECT_TRUE(v.finished());
    EXPECT_FALSE(v.is_playing());
    EXPECT_EQ(finished, 1);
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
  EXPECT_NEAR(v.length(), 1.0, 0.11);
  EXPECT_TRUE(reddish(v)) << "first frame shown on open";

  int finished = 0;
  v.set_on_finished([&] { ++finished; });
  v.play();
  v.update(0.3);
  EXPECT_TRUE(reddish(v));
  EXPECT_NEAR(v.position(), 0.3, 1e-9);
  v.pause();
  v.update(0.5);
  EXPECT_NEAR(v.position(), 0.3, 1e-9) << "paused";
  v.play();
  v.update(0.4);
  EXPECT_TRUE(bluish(v)) << "at 0.7 s";
  v.seek(0.1);
  EXPECT_TRUE(reddish(v)) << "seek back";
  v.update(2.0);
  EXPECT_TRUE(v.finished());
  EXPECT_EQ(finished, 1);
  EXPECT_NEAR(v.position(), v.length(), 1e-9);

  v.set_loop(true);
  v.play();  // after finishing: starts over
  EXPECT_FALSE(v.finished());
  EXPECT_TRUE(reddish(v));
  v.update(1.25 * v.length());
  EXPECT_FALSE(v.finished()) << "looping never finishes";
  EXPECT_LT(v.position(), v.length());
  EXPECT_TRUE(reddish(v)) << "wrapped to the start";
  std::remove(path.c_str());
}

TEST(VideoTest, FitModesPlaceThePicture) {
  Rect2 src, dst;
  fit_rect(FitMode::Contain, {200, 100}, {0, 0, 100, 100}, src, dst);
  EXPECT_EQ(dst, Rect2(0, 25, 100, 50));
  EXPECT_EQ(src, Rect2(0, 0, 200, 100));
  fit_rect(FitMode::Cover, {200, 100}, {0, 0, 100, 100}, src, dst);
  EXPECT_EQ(dst, Rect2(0, 0, 100, 100));
  EXPECT_EQ(src, Rect2(50, 0, 100, 100));
  fit_rect(FitMode::Stretch, {200, 100}, {5, 5, 10, 10}, src, dst);
  EXPECT_EQ(dst, Rect2(5, 5, 10, 10));
}

}  // namespace
}  // namespace tv::gfx
