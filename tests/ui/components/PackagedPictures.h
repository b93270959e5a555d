#pragma once
// Real pictures in a test's own packaged root, for the widgets that show art
// when it is there and stand-ins when it is not. The texture cache is
// emptied while the pictures are in use, so a missing file remembered by an
// earlier test never hides one this test ships.

#include <filesystem>
#include <string>

#include "engine/gfx/Image.h"
#include "engine/gfx/TextureCache.h"
#include "ui/harness/TempResDir.h"

namespace tv::ui::test {

class PackagedPictures {
 public:
  PackagedPictures() { gfx::TextureCache::shared().clear(); }
  ~PackagedPictures() { gfx::TextureCache::shared().clear(); }
  PackagedPictures(const PackagedPictures&) = delete;
  PackagedPictures& operator=(const PackagedPictures&) = delete;

  /// Writes a plain w x h PNG at `rel` under the packaged root.
  void add(const std::string& rel, int w = 8, int h = 8) {
    const std::filesystem::path p = res_.path() / rel;
    std::filesystem::create_directories(p.parent_path());
    gfx::Image img(w, h);
    img.fill({200, 180, 140, 255});
    img.save_png(p.string());
  }
  TempResDir& res() { return res_; }

 private:
  TempResDir res_;
};

}  // namespace tv::ui::test
