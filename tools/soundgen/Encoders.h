#pragma once
// Encoders: a generated sound into the bytes of its packaged file. Each takes
// everything that decides its bytes as arguments (no time, no host name), so
// the same sound always gives the same file with the same libraries.
//  - WAV: 16-bit PCM, as it is.
//  - OGG Vorbis through libvorbis, with a fixed stream serial number.
//  - MP3 through LAME, with its Info frame (encoder delay and padding, which
//    a gapless decoder uses to trim a loop exactly) and no ID3 tag.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/soundgen/Dsp.h"

namespace tv::soundgen {

using Bytes = std::vector<uint8_t>;

Bytes encode_wav(const Sound& s);
/// `quality` is libvorbis's VBR quality (-0.1 to 1).
Bytes encode_ogg(const Sound& s, float quality, uint32_t serial);
/// Constant bit rate in kbit/s.
Bytes encode_mp3(const Sound& s, int kbps);

}  // namespace tv::soundgen
