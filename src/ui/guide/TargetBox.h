#pragma once
// TargetBox: where a control a guide points at lies on the screen, as a player
// sees it: its rectangle through every scale and turn of its parents (a farm
// plot tilted on its fitted scene), as the box around it.

#include "engine/gfx/Control.h"

namespace tv::ui {

/// The control's drawn box in viewport coordinates (the bounds of its turned rectangle).
inline gfx::Rect2 on_screen_box(const gfx::Control& c) {
  return c.global_transform().apply_rect(gfx::Rect2{{0, 0}, c.size()});
}

}  // namespace tv::ui
