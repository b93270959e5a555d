/*
 * Looks for the service by name from the tree's root and hands it the size; otherwise, or while
 * the control is outside a tree, writes the size straight to the control.
 */
#include "ui/components/common/BaseFontSize.h"

#include "engine/core/SceneTree.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Label.h"
#include "ui/settings/FontScaleServiceNode.h"

namespace tv::ui {

void BaseFontSize::set(gfx::Control* control, int base_size) {
  if (control == nullptr) return;
  if (SceneTree* tree = control->get_tree()) {
    if (auto* service =
            dynamic_cast<FontScaleServiceNode*>(tree->root()->get_node(FontScaleServiceNode::NODE_NAME))) {
      service->set_base_font_size(control, FontScaleServiceNode::STANDARD_FONT_ITEM, base_size);
      return;
    }
  }
  if (auto* label = dynamic_cast<gfx::Label*>(control)) {
    label->set_font_size(base_size);
  } else if (auto* button = dynamic_cast<gfx::Button*>(control)) {
    // set_font takes role and size together, so the button's present role is passed back
    // unchanged.
    button->set_font(button->font_role(), base_size);
  }
}

}  // namespace tv::ui
