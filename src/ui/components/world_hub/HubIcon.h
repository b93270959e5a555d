#pragma once
// HubIcon: a picture of the hub's chrome (an icon, a ring, a portrait) that
// stands in for itself when the picture is not packaged: the kit's drawing of
// what it shows (the stove, the water vat, a person's bust, the coin), and
// only for a picture nobody drew its glyph on a disc; never an empty box.
//
// Invariants: exactly one of the picture, the drawing and the disc shows; the
// drawing and the disc take the whole rect; none takes the pointer.

#include <string>

#include "engine/core/Value.h"
#include "engine/gfx/TextureRect.h"

namespace tv::ui {

class GlyphDisc;
class StandInIcon;

class HubIcon : public gfx::TextureRect {
 public:
  explicit HubIcon(std::string name = "HubIcon", std::string glyph = "");

  /// Loads `path`; without a packaged picture there the drawing of the stand-in key (set_stand_in, else
  /// the one the path names) shows instead, else the glyph. Returns whether the picture was found.
  bool set_picture(const std::string& path, const std::string& glyph = "");
  /// The drawn stand-in (a key of StandInIcons) shown while the picture is missing; "" lets the path decide.
  void set_stand_in(std::string key, Value params = Value());
  bool shows_drawing() const;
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
  void show_missing();

  GlyphDisc* disc_ = nullptr;
  StandInIcon* drawing_ = nullptr;
  std::string path_;
  std::string stand_in_;
  Value stand_in_params_;
};

}  // namespace tv::ui
