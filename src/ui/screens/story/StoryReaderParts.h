#pragma once
// The story reader's shared pieces: its dark button, the overlay layers its
// panels stand on, and the top bar's section title.

#include <string>

#include "engine/gfx/Types.h"
#include "ui/components/kit/KitText.h"

namespace tv::gfx {
class Button;
class Control;
class PanelContainer;
}  // namespace tv::gfx

namespace tv::ui {

class PopupShell;

namespace story_parts {

/// The reader's button: a dark story box, gold when pressed.
gfx::Button* button(gfx::Control* parent, const std::string& text, const char* name, int size = 30);
/// A hidden full-screen layer at `z` with a dim of `dim`. The page's back step closes these in its own
/// order (handle_system_back), so the shells leave the back key alone.
void as_overlay(PopupShell* layer, int z);
/// A story panel of `width`, centred across the page, its top at 560.
gfx::PanelContainer* centred_panel(gfx::Control* layer, const char* name, float width);

/// A one-line title that steps its size down (to the least readable size) until it fits its box,
/// so a long section name reads whole beside the top bar's buttons on a narrow phone; only one
/// too long even then ends in "…".
class FittingTitle : public KitText {
 public:
  FittingTitle(TextRole role, std::string text, std::string name);
  void set_title(const std::string& text);

 protected:
  void _resized() override { fit(); }

 private:
  void fit();
  int full_size_;
};

}  // namespace story_parts
}  // namespace tv::ui
