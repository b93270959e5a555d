#pragma once
// The sounds of the xinhuo cinematic, shipped in a test's own packaged root
// and heard through a recording output.

#include <memory>
#include <string>
#include <vector>

#include "ui/audio/FakeAudioOutput.h"
#include "ui/harness/TempResDir.h"

namespace tv::ui::test {

struct CinematicSounds {
  TempResDir res{{"assets/audio/sfx/xinhuo/xinhuo_arrive.mp3", "assets/audio/voice/xinhuo_arrive.mp3",
                  "assets/audio/sfx/interact/scroll_unfurl.ogg", "assets/audio/sfx/interact/fire_crackle.ogg",
                  "assets/audio/sfx/interact/stamp_seal.ogg"}};
  std::shared_ptr<FakeAudioOutput> out = std::make_shared<FakeAudioOutput>();

  /// How often a file ("interact/stamp_seal.ogg", "voice/…") has started.
  int played(const std::string& tail) const {
    int n = 0;
    for (const std::string& f : out->started_files())
      if (f.size() >= tail.size() && f.compare(f.size() - tail.size(), tail.size(), tail) == 0) ++n;
    return n;
  }
};

}  // namespace tv::ui::test
