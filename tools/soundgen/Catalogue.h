#pragma once
// Catalogue: every sound file the game ships, by its packaged path under
// res/, with the builder that makes it and how it is encoded. The file type
// follows the name: .ogg is Vorbis, .mp3 is MP3, .wav is 16-bit PCM.

#include <functional>
#include <string>
#include <vector>

#include "tools/soundgen/Encoders.h"

namespace tv::soundgen {

struct Entry {
  std::string path;  // "assets/audio/sfx/ui/click2.ogg"
  std::string what;  // how it is made, in a few words (for the report)
  std::function<Sound()> make;
  float ogg_quality = 0.3f;  // Vorbis quality
  int mp3_kbps = 64;         // MP3 bit rate
  bool loop = false;         // one period of a loop (ambience)
};

const std::vector<Entry>& catalogue();
/// The entry of a packaged path; nullptr when there is none.
const Entry* find_entry(const std::string& path);
/// The bytes of the packaged file (made and encoded).
Bytes render(const Entry& entry);
/// The encoded bytes of an already made sound.
Bytes encode(const Entry& entry, const Sound& sound);

}  // namespace tv::soundgen
