#pragma once
// Draws itself and everything in it as one picture, then puts that picture on
// screen through its material: the ink transition over a screen, a dissolve
// or a reveal of a card, a scan over a panel, a glow on a group of icons.
// Without a material the picture is drawn plain, and an effect whose program
// cannot be built draws its plain fallback (see Effects.h). The picture has
// the group's size (the group clips its children to it); the group's own
// modulate, transform and clip apply to the picture. Children are hit and
// pressed as usual, inside the group's rect (outside it they are not seen). Texture coordinates of the effect
// run 0..1 over the group, so `origin`-like parameters are fractions of it.

#include "engine/gfx/Control.h"

namespace tv::gfx {

class EffectGroup : public Control {
 public:
  explicit EffectGroup(std::string name = "EffectGroup");
  bool draws_subtree_as_picture() const override { return true; }
};

}  // namespace tv::gfx
