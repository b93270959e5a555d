#pragma once
// WorkshopIcon: one icon of the workshop and tech pages: the packaged picture
// when it loads, else the kit's drawing of what it names (the material, what
// a recipe makes, the research node: StandInIcons), else a disc with the
// thing's first character. Never an empty box: with none of them it hides.

#include <string>

#include "engine/gfx/Control.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

class GlyphDisc;
class StandInIcon;

class WorkshopIcon : public gfx::Control {
 public:
  explicit WorkshopIcon(std::string name = "Icon");

  /// The picture at `path` (packaged root only), else the drawing of `key` (of the path's own key when
  /// `key` is empty), else the first character of `label`.
  void set_icon(const std::string& path, const std::string& label, const std::string& key = "");
  /// Tints the picture or the disc (a short material, a locked node).
  void set_dimmed(bool dimmed, gfx::Color tint = UIStyle::COLOR_WORKSHOP_ICON_DIM);
  void set_disc_color(gfx::Color c);
  void set_glyph_size(int size);
  bool shows_picture() const;
  bool shows_drawing() const;

 private:
  gfx::Control* picture_ = nullptr;
  StandInIcon* drawing_ = nullptr;
  GlyphDisc* glyph_ = nullptr;
};

}  // namespace tv::ui
