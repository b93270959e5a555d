/*
 * Builds layout containers as children of a given parent and returns borrowed pointers to them.
 * The builders switch off each box's own pointer input, while the other helpers change controls
 * that already exist.
 */
#include "ui/components/kit/LayoutBoxes.h"

#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/VBoxContainer.h"

namespace tv::ui::boxes {

gfx::PanelContainer* panel(gfx::Control* parent, const gfx::StyleBox& style, const char* name) {
  auto* p = parent->make_child<gfx::PanelContainer>(name);
  p->set_style(style);
  p->set_mouse_filter(gfx::MouseFilter::Ignore);
  return p;
}

gfx::VBoxContainer* vbox(gfx::Control* parent, float separation, const char* name) {
  auto* b = parent->make_child<gfx::VBoxContainer>(name);
  b->set_separation(separation);
  b->set_mouse_filter(gfx::MouseFilter::Ignore);
  return b;
}

gfx::HBoxContainer* hbox(gfx::Control* parent, float separation, const char* name) {
  auto* b = parent->make_child<gfx::HBoxContainer>(name);
  b->set_separation(separation);
  b->set_mouse_filter(gfx::MouseFilter::Ignore);
  return b;
}

gfx::MarginContainer* margins(gfx::Control* parent, float left, float top, float right, float bottom,
                              const char* name) {
  auto* m = parent->make_child<gfx::MarginContainer>(name);
  m->set_margin(gfx::Side::Left, left);
  m->set_margin(gfx::Side::Top, top);
  m->set_margin(gfx::Side::Right, right);
  m->set_margin(gfx::Side::Bottom, bottom);
  m->set_mouse_filter(gfx::MouseFilter::Ignore);
  return m;
}

void fill(gfx::Control* c) {
  c->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  c->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
}

// Walks the tree depth first and leaves root's own filter alone, so root can still take the press.
// Descent stops at a child that is not a Control, and parts added after the call are not covered,
// so call it once the card is complete.
void let_presses_through(gfx::Control* root) {
  for (Node* n : root->get_children()) {
    if (auto* c = dynamic_cast<gfx::Control*>(n)) {
      c->set_mouse_filter(gfx::MouseFilter::Ignore);
      let_presses_through(c);
    }
  }
}

void discard(gfx::Control* c) {
  if (c == nullptr) return;
  // The part stays in the tree until the frame ends, so the new name keeps a lookup by its old
  // name from finding it.
  c->set_name("Discarded");
  c->hide();
  c->queue_free();
}

}  // namespace tv::ui::boxes
