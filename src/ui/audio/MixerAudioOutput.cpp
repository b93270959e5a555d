/*
 * Turns paths into sample buffers and plays them on numbered mixer channels. load() decodes a file
 * into a base chunk; start() takes that chunk or a resampled copy for the pitch, sets the level
 * and plays it. A successful start stores the chunk in the playing map, which holds it until
 * stop() or the next successful start on that channel. open_channel() only hands out numbers:
 * start() allocates the mixer channels behind them, and the other channel calls compare the number
 * with that allocation before they touch the mixer.
 */
#include "ui/audio/MixerAudioOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Files.h"
#include "engine/gfx/Audio.h"

namespace tv::ui {
namespace {

// The destructor body runs before owned is destroyed, so the chunk is gone before the samples it
// points into. For a chunk made by Mix_QuickLoad_RAW, Mix_FreeChunk frees only the chunk itself;
// for a loaded one it frees the samples too.
struct Chunk {
  Mix_Chunk* chunk = nullptr;
  std::vector<uint8_t> owned;  // samples we made (resampled); the chunk only borrows them
  ~Chunk() {
    if (chunk) Mix_FreeChunk(chunk);
  }
};

struct MixerStream : AudioStream {
  std::shared_ptr<Chunk> base;
  // Players hold streams as pointers to const, so the cache is mutable to let start() fill it.
  mutable std::map<int, std::shared_ptr<Chunk>> pitched;  // by pitch in hundredths
};

bool mixer_open(int* freq = nullptr, Uint16* format = nullptr, int* channels = nullptr) {
  int f = 0, c = 0;
  Uint16 fmt = 0;
  const bool open = Mix_QuerySpec(&f, &fmt, &c) != 0;
  if (freq) *freq = f;
  if (format) *format = fmt;
  if (channels) *channels = c;
  return open;
}

// Linear resample of interleaved 16-bit samples; other formats play unpitched.
std::shared_ptr<Chunk> resampled(const MixerStream& s, float pitch) {
  // The rounded key is also the pitch that is played: 1.004 gives 100 and uses the base chunk,
  // 1.256 gives 126, and 9 is clamped to 4 and gives 400.
  const int key = int(std::lround(std::clamp(pitch, 0.25f, 4.f) * 100.f));
  if (key == 100) return s.base;
  if (auto it = s.pitched.find(key); it != s.pitched.end()) return it->second;
  int channels = 2;
  Uint16 format = 0;
  mixer_open(nullptr, &format, &channels);
  if (format != AUDIO_S16SYS) return s.base;
  const double step = key / 100.0;
  const int ch = std::max(1, channels);
  const auto* src = reinterpret_cast<const int16_t*>(s.base->chunk->abuf);
  const size_t frames = s.base->chunk->alen / (sizeof(int16_t) * ch);
  // Pitch 2 turns 1000 frames into 500. Pitch 0.5 gives 2000, the last read at position 999.5,
  // where i1 is held at frame 999 instead of reading past the end. Fewer than two frames give no
  // output, so frames - 1 below cannot wrap.
  const size_t out_frames = frames > 1 ? size_t(double(frames) / step) : 0;
  auto out = std::make_shared<Chunk>();
  out->owned.resize(out_frames * ch * sizeof(int16_t));
  auto* dst = reinterpret_cast<int16_t*>(out->owned.data());
  for (size_t i = 0; i < out_frames; ++i) {
    const double pos = double(i) * step;
    const size_t i0 = std::min(frames - 1, size_t(pos)), i1 = std::min(frames - 1, i0 + 1);
    const double f = pos - double(i0);
    for (int c = 0; c < ch; ++c)
      dst[i * ch + c] = int16_t(std::lround(src[i0 * ch + c] * (1.0 - f) + src[i1 * ch + c] * f));
  }
  if (out_frames > 0) out->chunk = Mix_QuickLoad_RAW(out->owned.data(), Uint32(out->owned.size()));
  // The base chunk stands in when nothing was made, and it is cached under this key too, so the
  // attempt is not repeated at each start.
  if (!out->chunk) out = s.base;
  s.pitched.emplace(key, out);
  return out;
}

bool ends_with_mp3(const std::string& path) {
  return path.size() >= 4 && path.compare(path.size() - 4, 4, ".mp3") == 0;
}

// MP3 through libmpg123 without the encoder's delay and padding (the mixer's
// own MP3 loader keeps both, which puts a gap into every looped MP3), then
// converted whole to the mixer's format. At most ten minutes.
std::shared_ptr<Chunk> load_mp3_gapless(const std::string& file) {
  int freq = 0, channels = 0;
  Uint16 format = 0;
  if (!mixer_open(&freq, &format, &channels)) return nullptr;
  // Initialised once per process; a failure is remembered and every later MP3 load returns null.
  static const bool ready = mpg123_init() == MPG123_OK;
  if (!ready) return nullptr;
  int err = 0;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (h == nullptr) return nullptr;
  mpg123_param(h, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
  // Clears the accepted formats, then allows each rate in signed 16-bit only. The size sums below
  // count 2 bytes per sample and rely on this.
  mpg123_format_none(h);
  const long* rates = nullptr;
  size_t rate_count = 0;
  mpg123_rates(&rates, &rate_count);
  for (size_t i = 0; i < rate_count; ++i)
    mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  long rate = 0;
  int mp3_channels = 0, encoding = 0;
  std::vector<uint8_t> pcm;
  bool ok = mpg123_open(h, file.c_str()) == MPG123_OK &&
            mpg123_getformat(h, &rate, &mp3_channels, &encoding) == MPG123_OK && rate > 0 && mp3_channels > 0;
  // Stereo at 44100 Hz gives 44100 * 2 * 2 * 600 = 105,840,000 bytes. Going over it while reading
  // fails the load rather than shortening the sound.
  const size_t cap = size_t(rate) * size_t(std::max(1, mp3_channels)) * 2 * 600;
  std::vector<uint8_t> block(1 << 16);
  while (ok) {
    size_t got = 0;
    const int r = mpg123_read(h, block.data(), block.size(), &got);
    // Appended before the result is looked at, because the read that reports the end may still
    // deliver bytes.
    pcm.insert(pcm.end(), block.begin(), block.begin() + std::ptrdiff_t(got));
    if (r == MPG123_DONE) break;
    if ((r != MPG123_OK && r != MPG123_NEW_FORMAT) || pcm.size() > cap) ok = false;
  }
  mpg123_close(h);
  mpg123_delete(h);
  if (!ok || pcm.empty()) return nullptr;
  SDL_AudioStream* conv =
      SDL_NewAudioStream(AUDIO_S16SYS, Uint8(mp3_channels), int(rate), format, Uint8(channels), freq);
  if (conv == nullptr) return nullptr;
  // The resampler holds its last few milliseconds back even when flushed, so
  // the sound's own start goes in after it (what a loop plays next) and the
  // result is cut to the sound's exact length.
  const size_t in_frame = size_t(mp3_channels) * 2, frames = pcm.size() / in_frame;
  const size_t out_frame = size_t(channels) * (SDL_AUDIO_BITSIZE(format) / 8);
  // One second of 44100 frames for a 48000 Hz stereo 16-bit mixer gives 48000 frames of 4 bytes,
  // so 192,000 bytes.
  const size_t want = size_t(std::llround(double(frames) * freq / double(rate))) * out_frame;
  // A sound shorter than 4096 frames is repeated once whole.
  const size_t lead = std::min(frames, size_t(4096)) * in_frame;
  auto out = std::make_shared<Chunk>();
  if (SDL_AudioStreamPut(conv, pcm.data(), int(pcm.size())) == 0 &&
      SDL_AudioStreamPut(conv, pcm.data(), int(lead)) == 0 && SDL_AudioStreamFlush(conv) == 0) {
    out->owned.resize(size_t(std::max(0, SDL_AudioStreamAvailable(conv))));
    const int got = SDL_AudioStreamGet(conv, out->owned.data(), int(out->owned.size()));
    // A failed get returns -1, which becomes 0 here and leaves owned empty, so the load returns
    // null like a failed put.
    out->owned.resize(std::min(want, size_t(std::max(0, got))));
  }
  SDL_FreeAudioStream(conv);
  if (out->owned.empty()) return nullptr;
  out->chunk = Mix_QuickLoad_RAW(out->owned.data(), Uint32(out->owned.size()));
  return out->chunk ? out : nullptr;
}

// A channel's volume holds at most the mixer's full scale, so every player is
// mixed HEADROOM_DB under it: a sound asked up to that much above unity keeps
// its place over the others instead of being held at full scale.
int mix_volume(float volume_db, const std::string& bus) {
  const float gain = gfx::Audio::db_to_linear(volume_db - MixerAudioOutput::HEADROOM_DB) *
                     gfx::Audio::shared().bus_gain(bus);
  // With a bus gain of 1, 0 dB becomes about 0.398 of full scale, volume 51 of 128; +8 dB reaches
  // 128 and anything higher stays there.
  return int(std::lround(std::clamp(gain, 0.f, 1.f) * MIX_MAX_VOLUME));
}

}  // namespace

struct MixerAudioOutput::Impl {
  int next = FIRST_CHANNEL;
  // The mixer channel total last requested by start(). While it is 0, the level, stop and playing
  // calls leave the mixer alone.
  int allocated = 0;
  // What each channel plays, so the samples outlive the playing.
  std::map<int, std::shared_ptr<Chunk>> playing;
};

MixerAudioOutput::MixerAudioOutput() : impl_(std::make_unique<Impl>()) {}

// Channels are halted before impl_ releases its chunks, so the mixer is no longer reading the
// samples when they go.
MixerAudioOutput::~MixerAudioOutput() {
  if (mixer_open())
    for (auto& [ch, chunk] : impl_->playing) Mix_HaltChannel(ch);
}

bool MixerAudioOutput::has_bus(std::string_view bus) const { return gfx::Audio::shared().has_bus(bus); }

AudioStreamRef MixerAudioOutput::load(const std::string& path) {
  if (!mixer_open()) return nullptr;
  const std::string file = files::globalize(path);
  std::shared_ptr<Chunk> base;
  if (ends_with_mp3(path)) {
    base = load_mp3_gapless(file);
  } else if (Mix_Chunk* chunk = Mix_LoadWAV(file.c_str())) {
    base = std::make_shared<Chunk>();
    base->chunk = chunk;
  }
  if (!base) return nullptr;
  auto stream = std::make_shared<MixerStream>();
  stream->path = path;
  stream->base = std::move(base);
  return stream;
}

// The data pointer borrows from the stream and is valid only while the caller keeps that stream.
// In stereo, 4000 bytes are 1000 frames.
MixerAudioOutput::Samples MixerAudioOutput::samples(const AudioStreamRef& stream) {
  auto* s = dynamic_cast<const MixerStream*>(stream.get());
  int freq = 0, channels = 0;
  Uint16 format = 0;
  if (s == nullptr || !s->base || s->base->chunk == nullptr || !mixer_open(&freq, &format, &channels) ||
      format != AUDIO_S16SYS || channels <= 0)
    return {};
  const auto* data = reinterpret_cast<const int16_t*>(s->base->chunk->abuf);
  return {data, s->base->chunk->alen / (sizeof(int16_t) * size_t(channels)), channels, freq};
}

// Numbers count up from FIRST_CHANNEL and are not reused.
int MixerAudioOutput::open_channel() { return impl_->next++; }

void MixerAudioOutput::start(int channel, const AudioStreamRef& stream, float volume_db, float pitch,
                             bool loop, const std::string& bus) {
  auto* s = dynamic_cast<const MixerStream*>(stream.get());
  if (s == nullptr || !mixer_open()) return;
  if (impl_->allocated <= channel) {
    // Mix_AllocateChannels takes a total, not an increase. The first start on channel 32 asks for
    // 48, which serves channels 32 to 47; channel 48 then raises it to 49.
    impl_->allocated = std::max(channel + 1, FIRST_CHANNEL + 16);
    Mix_AllocateChannels(impl_->allocated);
  }
  std::shared_ptr<Chunk> chunk = resampled(*s, pitch);
  // Halted before the map entry is replaced, since that may drop the last reference to the samples
  // still playing here.
  Mix_HaltChannel(channel);
  Mix_Volume(channel, mix_volume(volume_db, bus));
  if (Mix_PlayChannel(channel, chunk->chunk, loop ? -1 : 0) >= 0) impl_->playing[channel] = chunk;
}

void MixerAudioOutput::set_volume_db(int channel, float volume_db, const std::string& bus) {
  if (mixer_open() && channel < impl_->allocated) Mix_Volume(channel, mix_volume(volume_db, bus));
}

void MixerAudioOutput::stop(int channel) {
  // The halt comes before the erase for the same reason: the erase may free the samples.
  if (mixer_open() && channel < impl_->allocated) Mix_HaltChannel(channel);
  impl_->playing.erase(channel);
}

// A sound that ended by itself keeps its map entry until stop() or the next start, so the entry
// alone proves nothing and Mix_Playing decides.
bool MixerAudioOutput::is_playing(int channel) const {
  return mixer_open() && channel < impl_->allocated && impl_->playing.count(channel) > 0 &&
         Mix_Playing(channel) != 0;
}

}  // namespace tv::ui
