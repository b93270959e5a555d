// VideoPlayer: FFmpeg demux + decode on the calling thread, frames converted
// to RGBA by swscale into the player's texture.

#include "engine/gfx/VideoPlayer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/gfx/Image.h"

namespace tv::gfx {

// Stretch and degenerate sizes keep the whole source and the whole destination. For 1920x1080 into
// 1000x1000, Contain shrinks the destination to 1000x562.5 at y offset 218.75, while Cover crops
// the source to 1080x1080 at x offset 420.
void fit_rect(FitMode mode, Vec2 src, const Rect2& dst, Rect2& out_src, Rect2& out_dst) {
  out_src = {0, 0, src.x, src.y};
  out_dst = dst;
  if (src.x <= 0 || src.y <= 0 || dst.empty() || mode == FitMode::Stretch) return;
  float sa = src.x / src.y, da = dst.size.x / dst.size.y;
  if (mode == FitMode::Contain) {
    Vec2 size = sa > da ? Vec2{dst.size.x, dst.size.x / sa} : Vec2{dst.size.y * sa, dst.size.y};
    out_dst = {dst.pos + (dst.size - size) * 0.5f, size};
  } else {  // Cover: crop the source to the destination's aspect
    Vec2 size = sa > da ? Vec2{src.y * da, src.y} : Vec2{src.x, src.x / da};
    out_src = {(src - size) * 0.5f, size};
  }
}

namespace {

// One sample of a decoded audio frame as a float in -1..1.
float sample_at(const AVFrame* f, int channel, int i) {
  const auto fmt = AVSampleFormat(f->format);
  const int chans = f->ch_layout.nb_channels;
  const bool planar = av_sample_fmt_is_planar(fmt);
  const uint8_t* data = planar ? f->extended_data[channel] : f->extended_data[0];
  // Planar audio has one buffer per channel; interleaved stereo keeps sample 3 of channel 1 at 3 *
  // 2 + 1 = 7.
  const int at = planar ? i : i * chans + channel;
  switch (av_get_packed_sample_fmt(fmt)) {
    case AV_SAMPLE_FMT_U8:
      // Unsigned bytes are centred on 128: 0 gives -1 and 255 about 0.99.
      return (float(data[at]) - 128.f) / 128.f;
    case AV_SAMPLE_FMT_S16:
      return float(reinterpret_cast<const int16_t*>(data)[at]) / 32768.f;
    case AV_SAMPLE_FMT_S32:
      return float(double(reinterpret_cast<const int32_t*>(data)[at]) / 2147483648.0);
    case AV_SAMPLE_FMT_FLT:
      return reinterpret_cast<const float*>(data)[at];
    case AV_SAMPLE_FMT_DBL:
      return float(reinterpret_cast<const double*>(data)[at]);
    default:
      return 0.f;
  }
}

// The file's best audio stream decoded whole, as interleaved 16-bit stereo
// at `rate` (mono is doubled, channels past two are dropped); nullptr when it
// has none or it does not decode. Its own demuxer, so the picture's is not
// disturbed. Ten minutes at most: the game's films are short, and a damaged
// length must not eat the memory.
std::shared_ptr<const std::vector<int16_t>> decode_track(const std::string& full, int rate) {
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, full.c_str(), nullptr, nullptr) != 0) return nullptr;
  std::shared_ptr<const std::vector<int16_t>> out;
  const AVCodec* dec = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  int stream = -1;
  if (avformat_find_stream_info(fmt, nullptr) >= 0)
    stream = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &dec, 0);
  if (stream >= 0 && dec) {
    codec = avcodec_alloc_context3(dec);
    if (codec && avcodec_parameters_to_context(codec, fmt->streams[stream]->codecpar) >= 0 &&
        avcodec_open2(codec, dec, nullptr) >= 0) {
      std::vector<float> left, right;
      int in_rate = codec->sample_rate;
      // Samples per channel: 48000 Hz gives 28.8 million. The floor of 8000 keeps the cap above
      // zero when the codec names no rate.
      const size_t most = size_t(std::max(in_rate, 8000)) * 600;
      auto take = [&] {
        while (avcodec_receive_frame(codec, frame) == 0) {
          const int chans = frame->ch_layout.nb_channels;
          if (chans <= 0) continue;
          in_rate = frame->sample_rate > 0 ? frame->sample_rate : in_rate;
          for (int i = 0; i < frame->nb_samples && left.size() < most; ++i) {
            float l = sample_at(frame, 0, i);
            left.push_back(l);
            right.push_back(chans > 1 ? sample_at(frame, 1, i) : l);
          }
        }
      };
      while (left.size() < most && av_read_frame(fmt, packet) >= 0) {
        if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0) take();
        av_packet_unref(packet);
      }
      // A null packet starts draining: the frames the decoder still holds come out in the take()
      // below.
      avcodec_send_packet(codec, nullptr);
      take();
      if (!left.empty() && in_rate > 0) {
        // Linear resampling to the device's rate.
        const double step = double(in_rate) / double(rate);
        // From 22050 to 44100 Hz step is 0.5, so 100 samples become 200; output 3 lies at 1.5,
        // halfway between inputs 1 and 2.
        const size_t n = size_t(double(left.size()) / step);
        auto pcm = std::make_shared<std::vector<int16_t>>(n * 2);
        // Float decoders can go beyond 1, which would overflow 16 bits without the clamp.
        auto to16 = [](float v) { return int16_t(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f)); };
        for (size_t i = 0; i < n; ++i) {
          double pos = double(i) * step;
          size_t i0 = std::min(left.size() - 1, size_t(pos));
          size_t i1 = std::min(left.size() - 1, i0 + 1);
          float f = float(pos - double(i0));
          (*pcm)[i * 2] = to16(left[i0] + (left[i1] - left[i0]) * f);
          (*pcm)[i * 2 + 1] = to16(right[i0] + (right[i1] - right[i0]) * f);
        }
        if (n > 0) out = pcm;
      }
    }
  }
  // Each path after a successful avformat_open_input() comes through here; codec is still null
  // when there was no usable stream.
  av_packet_free(&packet);
  av_frame_free(&frame);
  if (codec) avcodec_free_context(&codec);
  avformat_close_input(&fmt);
  return out;
}

}  // namespace

// All playback state behind the player. A non-null fmt means a file is open, and after a
// successful open codec, frame and packet are set too. The FFmpeg pointers are raw, so deleting
// this struct frees none of them: release() has to run first.
struct VideoPlayer::Impl {
  AVFormatContext* fmt = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* sws = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  int stream = -1;
  double time_base = 0;
  double duration = 0;
  double position = 0;     // playback clock
  double frame_time = -1;  // pts of the frame in the texture
  bool eof = false;        // demuxer and decoder drained
  bool pending = false;    // `frame` holds a decoded frame not shown yet
  bool playing = false, paused = false, looping = false, finished = false;
  double speed = 1;
  std::string error;
  TextureRef texture;
  TextureRef still;
  bool showing_still = true;
  // Fixed by open(); frames of another size are scaled to it.
  Size2i size{0, 0};
  std::function<void()> on_finished;

  void release() {
    if (sws) sws_freeContext(sws);
    if (frame) av_frame_free(&frame);
    if (packet) av_packet_free(&packet);
    if (codec) avcodec_free_context(&codec);
    if (fmt) avformat_close_input(&fmt);
    // sws_freeContext() takes the pointer by value and leaves it dangling, while the other free
    // calls null theirs. With this a second release() finds nothing left to free.
    sws = nullptr;
    stream = -1;
    eof = false;
    pending = false;
  }

  void show_still() {
    showing_still = true;
    if (still) {
      texture = still;
      return;
    }
    // Without a still a small dark image stands in, so `texture` is set from the constructor on.
    Image dark(16, 9);
    dark.fill({12, 10, 9, 255});
    texture = Texture::from_image(std::move(dark));
  }

  // Decodes the next frame into `frame`; false at the end of the stream.
  bool decode_next() {
    if (!codec) return false;
    for (;;) {
      // Output is asked for first, since one packet may yield several frames or none; EAGAIN means
      // the decoder wants more input.
      int r = avcodec_receive_frame(codec, frame);
      if (r == 0) return true;
      if (r == AVERROR_EOF) {
        eof = true;
        return false;
      }
      // eof stays false on a decoding error, so a later advance_to() tries again.
      if (r != AVERROR(EAGAIN)) return false;
      // Needs input.
      r = av_read_frame(fmt, packet);
      // End of file and read errors are handled alike: the decoder gives out what it holds and
      // then reports AVERROR_EOF.
      if (r < 0) {
        avcodec_send_packet(codec, nullptr);  // drain
        continue;
      }
      if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
      av_packet_unref(packet);
    }
  }

  double frame_pts() const {
    int64_t pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) pts = frame->pts;
    // A frame without a timestamp takes the time of the one on show, or 0 if there is none.
    if (pts == AV_NOPTS_VALUE) return frame_time < 0 ? 0 : frame_time;
    double start = fmt->streams[stream]->start_time != AV_NOPTS_VALUE ? fmt->streams[stream]->start_time : 0;
    // Times count from the stream's start: pts 93600 with start 3600 and ticks of 1/90000 s gives
    // 1.0 s.
    return (double(pts) - start) * time_base;
  }

  void upload_frame() {
    // While showing_still is set, `texture` can be the very object held in `still`, so a film
    // frame goes to a new texture and does not paint over it. Later frames reuse that one.
    if (!texture || showing_still || texture->width() != size.w || texture->height() != size.h) {
      texture = Texture::create(size.w, size.h);
      showing_still = false;
    }
    sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format), size.w, size.h,
                               AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) return;
    uint8_t* dst[4] = {texture->image().data(), nullptr, nullptr, nullptr};
    int stride[4] = {size.w * 4, 0, 0, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
    texture->mark_dirty();
    frame_time = frame_pts();
  }

  // Shows the last frame at or before `t`, decoding forward. A decoded frame
  // that is not due yet waits in `frame` (pending) for a later call.
  void advance_to(double t) {
    for (;;) {
      if (!pending) {
        if (eof || !decode_next()) return;
        pending = true;
      }
      // With frames at 0.04, 0.08 and 0.12 and t = 0.1, the first two are uploaded and 0.12 stays
      // pending.
      if (frame_pts() > t + 1e-6) return;
      upload_frame();
      pending = false;
    }
  }

  bool seek_to(double t) {
    if (!fmt) return false;
    int64_t ts = int64_t(t / time_base);
    if (fmt->streams[stream]->start_time != AV_NOPTS_VALUE) ts += fmt->streams[stream]->start_time;
    // Decoding has to begin at a key frame, so the jump aims at or before the target and
    // advance_to() covers the rest.
    if (av_seek_frame(fmt, stream, ts, AVSEEK_FLAG_BACKWARD) < 0) return false;
    // Drops frames of the old place and ends draining, so the decoder takes packets again after
    // the end of the file.
    avcodec_flush_buffers(codec);
    eof = false;
    pending = false;
    frame_time = -1;
    // The key frame before the target is shown even when it is a little early.
    if (!decode_next()) return false;
    upload_frame();
    advance_to(t);
    return true;
  }

  // The flags are set before the callback, which may call play() and must find the film ended;
  // nothing after it may change them.
  void finish() {
    playing = false;
    finished = true;
    if (on_finished) on_finished();
  }
};

VideoPlayer::VideoPlayer() : impl_(std::make_unique<Impl>()) { impl_->show_still(); }

VideoPlayer::~VideoPlayer() { impl_->release(); }

bool VideoPlayer::open(std::string_view path) {
  auto& m = *impl_;
  // The old file goes first, so a failed open leaves the player closed. Loop, speed and still are
  // kept.
  m.release();
  audio_.reset();
  m.error.clear();
  m.playing = m.paused = m.finished = false;
  m.position = 0;
  m.frame_time = -1;
  m.duration = 0;
  static bool quiet = (av_log_set_level(AV_LOG_ERROR), true);  // FFmpeg chatter stays off stderr
  (void)quiet;
  std::string full = resolve_asset_path(path).value_or(std::string());
  // Shared exit for failures: frees whatever was opened so far and puts the still back.
  auto fail = [&](const std::string& why) {
    m.error = why;
    log::warning("[gfx] video " + std::string(path) + ": " + why);
    m.release();
    m.show_still();
    return false;
  };
  if (full.empty() || !files::exists(full) || files::is_dir(full)) return fail("file not found");
  if (avformat_open_input(&m.fmt, full.c_str(), nullptr, nullptr) != 0) {
    m.fmt = nullptr;
    return fail("not a readable video");
  }
  if (avformat_find_stream_info(m.fmt, nullptr) < 0) return fail("no stream info");
  const AVCodec* dec = nullptr;
  m.stream = av_find_best_stream(m.fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &dec, 0);
  if (m.stream < 0 || !dec) return fail("no video stream");
  AVStream* st = m.fmt->streams[m.stream];
  m.codec = avcodec_alloc_context3(dec);
  if (!m.codec || avcodec_parameters_to_context(m.codec, st->codecpar) < 0 ||
      avcodec_open2(m.codec, dec, nullptr) < 0)
    return fail("codec not opened");
  m.frame = av_frame_alloc();
  m.packet = av_packet_alloc();
  m.time_base = av_q2d(st->time_base);
  // The stream's own length is preferred, in its ticks; the container's is in microseconds, so
  // 5000000 is 5 s. With neither, 0 means unknown.
  if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
    m.duration = st->duration * m.time_base;
  else if (m.fmt->duration > 0)
    m.duration = double(m.fmt->duration) / AV_TIME_BASE;
  m.size = {m.codec->width, m.codec->height};
  // Checked before the texture is made: at 8192x8192 one RGBA frame already takes 256 MiB.
  if (m.size.w <= 0 || m.size.h <= 0 || m.size.w > 8192 || m.size.h > 8192) return fail("bad frame size");
  // Decoding one frame here rejects undecodable files and gives a picture before play().
  if (!m.decode_next()) return fail("no frame decoded");
  m.upload_frame();
  // Reads the file a second time, on this thread, before returning. A film without sound leaves
  // this null and still opens.
  audio_ = decode_track(full, audio_rate_);
  return true;
}

void VideoPlayer::close() {
  impl_->release();
  audio_.reset();
  impl_->playing = false;
}

bool VideoPlayer::is_open() const { return impl_->fmt != nullptr; }
const std::string& VideoPlayer::error() const { return impl_->error; }

void VideoPlayer::set_still(TextureRef still) {
  impl_->still = std::move(still);
  if (impl_->showing_still) impl_->show_still();
}

void VideoPlayer::play() {
  auto& m = *impl_;
  if (!m.fmt) {  // nothing to play: done at once
    m.finished = false;
    m.finish();
    return;
  }
  if (m.finished) {
    // Cleared by hand, since seek(0) clears it only when the duration is above 0, which fails for
    // an unknown length.
    m.finished = false;
    seek(0);
  }
  m.playing = true;
  m.paused = false;
}

void VideoPlayer::pause() {
  if (impl_->playing) impl_->paused = true;
}

void VideoPlayer::stop() {
  impl_->playing = false;
  impl_->paused = false;
  impl_->finished = false;
  seek(0);
}

bool VideoPlayer::is_playing() const { return impl_->playing && !impl_->paused; }
bool VideoPlayer::is_paused() const { return impl_->paused; }

void VideoPlayer::seek(double seconds) {
  auto& m = *impl_;
  if (!m.fmt) return;
  double t = std::clamp(seconds, 0.0, std::max(0.0, m.duration));
  m.position = t;
  m.seek_to(t);
  // Seeking back from the end lets play() go on from there instead of restarting at 0.
  if (m.finished && t < m.duration) m.finished = false;
}

void VideoPlayer::set_loop(bool loop) { impl_->looping = loop; }
bool VideoPlayer::loop() const { return impl_->looping; }
// At 0 the clock stands still while the film counts as playing.
void VideoPlayer::set_speed(double speed) { impl_->speed = std::max(0.0, speed); }

void VideoPlayer::update(double dt) {
  auto& m = *impl_;
  if (!m.fmt || !m.playing || m.paused || dt <= 0) return;
  m.position += dt * m.speed;
  m.advance_to(m.position);
  // The container's length decides when it is known; the last frame lasts
  // until then.
  bool at_end = m.duration > 0 ? m.position >= m.duration : (m.eof && !m.pending);
  if (!at_end) return;
  if (m.looping && m.duration > 0) {
    // Keeps the overshoot: 10.02 in a 10 s film becomes 0.02.
    double t = std::fmod(m.position, m.duration);
    m.position = t;
    m.seek_to(t);
    return;
  }
  m.position = m.duration > 0 ? m.duration : m.position;
  // Comes last because the callback may replay or reopen the film.
  m.finish();
}

double VideoPlayer::position() const { return impl_->position; }
double VideoPlayer::length() const { return impl_->fmt ? impl_->duration : 0; }
bool VideoPlayer::finished() const { return impl_->finished; }
void VideoPlayer::set_on_finished(std::function<void()> fn) { impl_->on_finished = std::move(fn); }
const TextureRef& VideoPlayer::texture() const { return impl_->texture; }
Size2i VideoPlayer::video_size() const { return impl_->fmt ? impl_->size : Size2i{}; }

}  // namespace tv::gfx
