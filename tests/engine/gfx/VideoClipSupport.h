/*
 * Generates a short film on disk, so the video tests need no binary asset. Each picture is painted
 * as RGBA, converted to YUV by libswscale, encoded as MPEG-4 and written to a Matroska file, with
 * a matching slice of raw PCM tone when sound is asked for. The order is fixed by FFmpeg: the
 * codec is opened and all streams are described before the header, and the encoder is flushed
 * before the trailer.
 */
#pragma once
// Test films written with FFmpeg's own encoders, for the video tests.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace tv::gfx::test {

// Writes a 1 s, 10 fps clip: frames 0-4 red, 5-9 blue; with `audio`, also a
// mono 22.05 kHz tone track of the same second. False when this FFmpeg build
// has no MPEG-4 encoder or Matroska muxer.
inline bool write_clip(const std::string& path, int w = 64, int h = 48, bool audio = false) {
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
  // A key frame at least every third picture leaves most seek targets between key frames. Without
  // B-frames, packets leave the encoder in display order.
  c->gop_size = 3;
  c->max_b_frames = 0;
  // Must be set before avcodec_open2: such a container stores the codec's headers once in its own
  // header, so the encoder has to put them in extradata, which is then copied to codecpar.
  if (out->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  bool ok = avcodec_open2(c, enc, nullptr) == 0 && avcodec_parameters_from_context(st->codecpar, c) >= 0;
  // Only a wish: avformat_write_header may choose another time base for the stream, so packets are
  // rescaled before they are written.
  st->time_base = c->time_base;
  // The tone: raw 16-bit samples need no encoder.
  AVStream* ast = nullptr;
  const int arate = 22050;
  if (audio) {
    ast = avformat_new_stream(out, nullptr);
    ast->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    ast->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
    ast->codecpar->sample_rate = arate;
    av_channel_layout_default(&ast->codecpar->ch_layout, 1);
    ast->codecpar->format = AV_SAMPLE_FMT_S16;
    ast->codecpar->bits_per_coded_sample = 16;
    ast->codecpar->block_align = 2;
    ast->time_base = {1, arate};
  }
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
  // Takes out every packet the encoder has ready and stops when it wants more input or is at its
  // end. av_interleaved_write_frame takes over the packet's data and leaves pkt blank, so one
  // packet serves the whole film.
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
    // The encoder may still hold a reference to the last picture's buffer; this gives the frame a
    // buffer of its own before it is painted again.
    av_frame_make_writable(f);
    const uint8_t* src[1] = {rgba.data()};
    int stride[1] = {w * 4};
    sws_scale(sws, src, stride, 0, h, f->data, f->linesize);
    // Counted in units of 1/10 s, so picture 5, the first blue one, is shown at 0.5 s.
    f->pts = i;
    avcodec_send_frame(c, f);
    drain();
    if (ast) {  // a tenth of a second of tone with each picture
      // 22050 / 10 = 2205 samples. The sine runs on i * 2205 + k, so the wave continues across
      // slices without a click.
      std::vector<int16_t> tone(arate / 10);
      for (size_t k = 0; k < tone.size(); ++k)
        tone[k] = int16_t(8000 * std::sin(double(i * tone.size() + k) * 0.06));
      AVPacket* ap = av_packet_alloc();
      av_new_packet(ap, int(tone.size() * 2));
      std::memcpy(ap->data, tone.data(), tone.size() * 2);
      ap->pts = ap->dts = int64_t(i) * int64_t(tone.size());
      ap->duration = int64_t(tone.size());
      ap->stream_index = ast->index;
      av_packet_rescale_ts(ap, AVRational{1, arate}, ast->time_base);
      av_interleaved_write_frame(out, ap);
      av_packet_free(&ap);
    }
  }
  // A null frame tells the encoder that no more input comes, and the drain after it collects what
  // is still held back.
  avcodec_send_frame(c, nullptr);
  drain();
  // A trailer may only follow a header that was written, which ok stands for.
  if (ok) av_write_trailer(out);
  av_packet_free(&pkt);
  sws_freeContext(sws);
  av_frame_free(&f);
  avcodec_free_context(&c);
  if (out->pb) avio_closep(&out->pb);
  avformat_free_context(out);
  return ok;
}

}  // namespace tv::gfx::test
