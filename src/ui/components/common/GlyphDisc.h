#pragma once
// GlyphDisc: one or two characters on a filled disc with a thin paper ring,
// the kit's stand-in wherever an icon, portrait or seal picture is missing.
// It is a label, so a player (and a screen test) reads its characters.
//
// Invariants: the disc fills the smaller side of the control, centred; the
// text is centred on it and never wraps; it ignores the pointer.

#include <string>

#include "engine/gfx/Label.h"

namespace tv::ui {

class GlyphDisc : public gfx::Label {
 public:
  explicit GlyphDisc(std::string text = {}, std::string name = "GlyphDisc");

  void set_disc_color(gfx::Color c) { disc_ = c; }
  gfx::Color disc_color() const { return disc_; }
  /// A square seal (rounded corners) instead of a disc.
  void set_square(bool on) { square_ = on; }

  void draw(gfx::Canvas& canvas) override;

 private:
  gfx::Color disc_;
  bool square_ = false;
};

}  // namespace tv::ui
