#pragma once
// The story reader's shared pieces: its dark button and the overlay layers
// its panels stand on.

#include <string>

#include "engine/gfx/Types.h"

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

}  // namespace story_parts
}  // namespace tv::ui
