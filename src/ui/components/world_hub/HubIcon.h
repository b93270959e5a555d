#pragma once
// HubIcon: a picture of the hub's chrome (an icon, a ring, a portrait) that
// stands in for itself when the picture is not packaged: its glyph on a disc
// in the palette, never an empty box.
//
// Invariants: exactly one of the picture and the disc shows; the disc takes
// the whole rect; neither takes the pointer.

#include <string>

#include "engine/gfx/TextureRect.h"

namespace tv::ui {

class GlyphDisc;

class HubIcon : public gfx::TextureRect {
 public:
  explicit HubIcon(std::string name = "HubIcon", std::string glyph = "");

  /// Loads `path`; without a packaged picture there the glyph shows instead.
  /// Returns whether the picture was found.
  bool set_picture(const std::string& path, const std::string& glyph = "");
  /// The glyph and the disc colour of the stand-in.
  void set_glyph(const std::string& glyph);
  void set_disc_color(gfx::Color color);
  /// A square seal instead of a round disc.
  void set_square(bool square);
  bool shows_picture() const { return texture() != nullptr; }
  const std::string& picture_path() const { return path_; }
  GlyphDisc* disc() const { return disc_; }

 protected:
  void _resized() override;

 private:
  GlyphDisc* disc_ = nullptr;
  std::string path_;
};

}  // namespace tv::ui
