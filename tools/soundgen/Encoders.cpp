/*
 * Turns mono float samples into complete WAV, Ogg Vorbis or MP3 files held in memory. The WAV path
 * writes its header and samples directly through small byte helpers. The two compressed paths feed
 * a library in blocks, append whatever it hands back, then signal the end so that held audio comes
 * out. Library state lives within one call, so nothing carries over between sounds, and a setup
 * failure is thrown as a runtime_error.
 */
#include "tools/soundgen/Encoders.h"

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace tv::soundgen {
namespace {

// Scaling by 32767 after the clamp keeps both ends symmetric: 0.5 gives 16384, -1 gives -32767,
// and -32768 never occurs.
int16_t to_pcm16(float x) {
  const float c = std::clamp(x, -1.f, 1.f);
  return int16_t(std::lround(c * 32767.f));
}

// Low byte first, as RIFF needs whatever the host's byte order: 32000 (0x7D00) becomes 00 7D 00
// 00.
void put_u32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void put_u16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void put_tag(Bytes& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(tag[i]));
}

// The page points into memory owned by the ogg stream, so it must be copied before the next call
// on that stream.
void append_page(Bytes& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

Bytes encode_wav(const Sound& s) {
  const uint32_t data = uint32_t(s.samples.size() * 2);
  Bytes b;
  b.reserve(44 + data);
  put_tag(b, "RIFF");
  // The RIFF size leaves out its own tag and size field, hence 36 rather than the full 44 header
  // bytes.
  put_u32(b, 36 + data);
  put_tag(b, "WAVE");
  put_tag(b, "fmt ");
  put_u32(b, 16);
  put_u16(b, 1);  // PCM
  put_u16(b, 1);  // mono
  put_u32(b, uint32_t(s.rate));
  put_u32(b, uint32_t(s.rate) * 2);
  put_u16(b, 2);
  put_u16(b, 16);
  put_tag(b, "data");
  put_u32(b, data);
  for (float x : s.samples) put_u16(b, uint16_t(to_pcm16(x)));
  return b;
}

Bytes encode_ogg(const Sound& s, float quality, uint32_t serial) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, s.rate, quality) != 0) {
    vorbis_info_clear(&vi);
    throw std::runtime_error("vorbis: cannot set up the encoder");
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "tolvash-soundgen");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, int(serial));

  Bytes out;
  ogg_packet header, comments, codebooks;
  // Decoders need these three packets first and in this order. The flush below closes their last
  // page, so audio starts on a fresh one.
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) append_page(out, page);

  const size_t block = 1024;
  size_t done = 0;
  bool eos = false, ended = false;
  // With 2500 samples the passes submit 1024, 1024, 452 and then 0. The zero is sent once; a
  // further pass without an end page leaves the loop.
  while (!eos) {
    const size_t n = std::min(block, s.samples.size() - done);
    if (n > 0) {
      float** buf = vorbis_analysis_buffer(&vd, int(n));
      std::memcpy(buf[0], s.samples.data() + done, n * sizeof(float));
      vorbis_analysis_wrote(&vd, int(n));
      done += n;
    } else if (!ended) {
      vorbis_analysis_wrote(&vd, 0);  // the end of the stream
      ended = true;
    } else {
      break;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
        ogg_stream_packetin(&os, &packet);
        while (!eos && ogg_stream_pageout(&os, &page) != 0) {
          append_page(out, page);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }
  // Teardown runs in reverse of setup because the block refers to the dsp state, which refers to
  // vi.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

Bytes encode_mp3(const Sound& s, int kbps) {
  lame_global_flags* gf = lame_init();
  if (gf == nullptr) throw std::runtime_error("lame: cannot start");
  lame_set_in_samplerate(gf, s.rate);
  lame_set_out_samplerate(gf, s.rate);
  lame_set_num_channels(gf, 1);
  lame_set_mode(gf, MONO);
  lame_set_brate(gf, kbps);
  lame_set_VBR(gf, vbr_off);
  lame_set_quality(gf, 2);
  lame_set_bWriteVbrTag(gf, 1);
  lame_set_write_id3tag_automatic(gf, 0);
  if (lame_init_params(gf) < 0) {
    lame_close(gf);
    throw std::runtime_error("lame: bad parameters");
  }
  Bytes out;
  const size_t block = 4608;
  // LAME's worst case for n samples is 1.25 n + 7200 bytes, here 12960.
  std::vector<unsigned char> buf(block * 5 / 4 + 7200);
  for (size_t done = 0; done < s.samples.size(); done += block) {
    const int n = int(std::min(block, s.samples.size() - done));
    const float* pcm = s.samples.data() + done;
    const int got = lame_encode_buffer_ieee_float(gf, pcm, pcm, n, buf.data(), int(buf.size()));
    if (got < 0) {
      lame_close(gf);
      throw std::runtime_error("lame: encoding failed");
    }
    // LAME holds samples back until it has whole frames, so got may be 0.
    out.insert(out.end(), buf.begin(), buf.begin() + got);
  }
  const int tail = lame_encode_flush(gf, buf.data(), int(buf.size()));
  if (tail > 0) out.insert(out.end(), buf.begin(), buf.begin() + tail);
  // The Info frame goes over the empty frame LAME left at the start.
  std::vector<unsigned char> tag(4096);
  // Asked for only after the flush, when the frame count and padding are final.
  const size_t tag_size = lame_get_lametag_frame(gf, tag.data(), tag.size());
  if (tag_size > 0 && tag_size <= out.size()) std::copy(tag.begin(), tag.begin() + tag_size, out.begin());
  lame_close(gf);
  return out;
}

}  // namespace tv::soundgen
