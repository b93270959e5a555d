#pragma once
// LayoutBoxes: the small boxes a page builds its layout from — a styled
// panel, a column, a row, a margin — each taking no pointer input of its own,
// and the two things done to a built part: turn a whole card into one press
// target, take a part off the screen at once.
//
// Invariants:
//  - Every box is added under `parent` and lets the pointer through.
//  - `discard` hides at once and frees at the end of the frame (a press may
//    still be unwinding inside the part); it does nothing without a part.

#include "engine/gfx/StyleBox.h"

namespace tv::gfx {
class Control;
class HBoxContainer;
class MarginContainer;
class PanelContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui::boxes {

gfx::PanelContainer* panel(gfx::Control* parent, const gfx::StyleBox& style, const char* name = "Panel");
gfx::VBoxContainer* vbox(gfx::Control* parent, float separation, const char* name = "Column");
gfx::HBoxContainer* hbox(gfx::Control* parent, float separation, const char* name = "Row");
gfx::MarginContainer* margins(gfx::Control* parent, float left, float top, float right, float bottom,
                              const char* name = "Margin");
/// Fills its parent's share both ways.
void fill(gfx::Control* c);
/// Turns a whole card into one press target: its parts let the pointer through to it.
void let_presses_through(gfx::Control* root);
/// Takes a part off screen at once and frees it at the end of the frame.
void discard(gfx::Control* c);

}  // namespace tv::ui::boxes
