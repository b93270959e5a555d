// tolvash-soundgen: makes every sound file the game ships, the same bytes
// each time, into the packaged root (res/ of the repository by default).
//
//   tolvash-soundgen                  writes every file under res/
//   tolvash-soundgen --out DIR        writes under DIR instead
//   tolvash-soundgen --only PATH      only that file (repeatable), e.g.
//                                     --only assets/audio/sfx/ui/click2.ogg
//   tolvash-soundgen --check          writes nothing; exits 1 when a file on
//                                     disk differs from what would be made
//   tolvash-soundgen --report         also prints each sound's length, peak,
//                                     RMS, spectral centroid and loop join
//   tolvash-soundgen --list           the packaged paths, one a line

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/soundgen/Catalogue.h"
#include "tools/soundgen/SoundAnalysis.h"

namespace fs = std::filesystem;
using namespace tv::soundgen;

namespace {

bool read_file(const fs::path& p, Bytes& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

// Whole or not at all: a half-written sound never sits at a packaged path.
bool write_file(const fs::path& p, const Bytes& bytes) {
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  const fs::path tmp = p.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) return false;
  }
  fs::rename(tmp, p, ec);
  return !ec;
}

void report(const Entry& e, const Sound& s, size_t bytes) {
  const SoundFacts f = analyse(s.samples, s.rate);
  std::printf("%-52s %7.2fs peak %6.1f dB rms %6.1f dB centroid %6.0f Hz peak at %5.2fs sounds %5.2fs",
              e.path.c_str(), f.seconds, 20 * std::log10(std::max(1e-9, f.peak)),
              20 * std::log10(std::max(1e-9, f.rms)), f.centroid, f.peak_time, f.sounding);
  if (e.loop) std::printf(" seam %.2f head %+.1f tail %+.1f dB", f.seam_step, f.head_db, f.tail_db);
  std::printf(" %6zu KB  %s\n", bytes / 1024, e.what.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  fs::path out = TOLVASH_DEFAULT_RES_DIR;
  std::vector<std::string> only;
  bool check = false, show = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--only" && i + 1 < argc) {
      only.push_back(argv[++i]);
    } else if (a == "--check") {
      check = true;
    } else if (a == "--report") {
      show = true;
    } else if (a == "--list") {
      for (const Entry& e : catalogue()) std::cout << e.path << "\n";
      return 0;
    } else {
      std::cerr << "usage: tolvash-soundgen [--out DIR] [--only PATH]... [--check] [--report] [--list]\n";
      return 2;
    }
  }
  for (const std::string& p : only)
    if (find_entry(p) == nullptr) {
      std::cerr << "tolvash-soundgen: no sound is made for " << p << "\n";
      return 2;
    }
  int differ = 0;
  size_t total = 0;
  for (const Entry& e : catalogue()) {
    if (!only.empty() && std::find(only.begin(), only.end(), e.path) == only.end()) continue;
    const Sound sound = e.make();
    const Bytes bytes = encode(e, sound);
    total += bytes.size();
    if (show) report(e, sound, bytes.size());
    const fs::path target = out / e.path;
    if (check) {
      Bytes disk;
      if (!read_file(target, disk) || disk != bytes) {
        std::cerr << "tolvash-soundgen: differs: " << e.path << "\n";
        ++differ;
      }
      continue;
    }
    if (!write_file(target, bytes)) {
      std::cerr << "tolvash-soundgen: cannot write " << target << "\n";
      return 1;
    }
  }
  if (show) std::printf("total %zu KB\n", total / 1024);
  return differ == 0 ? 0 : 1;
}
