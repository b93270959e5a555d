#pragma once
// WorkshopIcon: one icon of the workshop and tech pages: the packaged picture
// when it loads, else a drawn stand-in, a disc with the thing's first
// character. Never an empty box: with neither a picture nor a character it
// hides.

#include <string>

#include "engine/gfx/Control.h"

namespace tv::ui {

class GlyphDisc;

class WorkshopIcon : public gfx::Control {
 public:
  explicit WorkshopIcon(std::string name = "Icon");

  /// The picture at `path` (packaged root only), else the first character of `label`.
  void set_icon(const std::string& path, const std::string& label);
  /// Tints the picture or the disc (a short material, a locked node).
  void set_dimmed(bool dimmed, gfx::Color tint = {0.55f, 0.55f, 0.55f, 1.f});
  void set_disc_color(gfx::Color c);
  void set_glyph_size(int size);
  bool shows_picture() const;

 private:
  gfx::Control* picture_ = nullptr;
  GlyphDisc* glyph_ = nullptr;
};

}  // namespace tv::ui
