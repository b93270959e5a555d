/*
 * Builds the layered page frame (paper, background art, atmosphere, then a margin around a content
 * column) and keeps that margin fitted to the viewport. Entering the tree settles whether the
 * shell sits inside another one; resizes and page-mode changes then recompute the margins from
 * that flag, the fullscreen flag and an optional size override.
 */
#include "ui/routing/AppShell.h"

#include "engine/core/Log.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/atmosphere/AtmosphereOverlay.h"
#include "ui/routing/RouteTable.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

// The child names matter: the getters and the nested check in _enter_tree find these nodes by the
// same strings, so a rename has to be made in both places.
AppShell::AppShell() : gfx::Control(NODE_NAME) {
  set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* paper = make_child<gfx::ColorRect>(gfx::Color{1, 1, 1, 1}, "PaperBase");
  paper->set_color(UIStyle::COLOR_BG_PAPER);
  paper->set_full_rect();
  paper->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* background = make_child<gfx::TextureRect>(nullptr, "PageBackground");
  background->set_full_rect();
  background->set_expand(true);
  background->set_stretch_mode(gfx::StretchMode::KeepAspectCovered);
  background->set_mouse_filter(gfx::MouseFilter::Ignore);
  background->set_texture(UIStyle::load_texture(RouteTable::PAGE_BACKGROUND));
  auto* atmosphere = make_child<AtmosphereOverlay>();
  atmosphere->set_full_rect();
  atmosphere->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* margin = make_child<gfx::MarginContainer>("SafeAreaMargin");
  margin->set_full_rect();
  margin->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* column = margin->make_child<gfx::VBoxContainer>("MainVBox");
  column->set_unique_name_in_scene(true);
  column->set_mouse_filter(gfx::MouseFilter::Ignore);
  column->set_separation(0);
}

// Builds no layers, so both getters return null unless such children are added later, and
// apply_margins does nothing without a margin node.
AppShell::AppShell(Empty) : gfx::Control(NODE_NAME) { set_mouse_filter(gfx::MouseFilter::Ignore); }

gfx::MarginContainer* AppShell::safe_area_margin() const {
  return dynamic_cast<gfx::MarginContainer*>(get_node("SafeAreaMargin"));
}

gfx::VBoxContainer* AppShell::get_content_root() const {
  return dynamic_cast<gfx::VBoxContainer*>(get_node("SafeAreaMargin/MainVBox"));
}

void AppShell::_enter_tree() {
  set_full_rect();
  // Later entries only restore the full rect; nested_ keeps the answer from the first entry, even
  // under a new parent.
  if (started_) return;
  started_ = true;
  for (Node* up = get_parent(); up != nullptr; up = up->get_parent()) {
    if (dynamic_cast<AppShell*>(up) != nullptr) {
      nested_ = true;
      break;
    }
  }
  const gfx::Viewport* vp = viewport();
  const gfx::Vec2 size = vp != nullptr ? vp->viewport_size() : gfx::Vec2{1080, 1920};
  log::info("[BOOT] AppShell ready, viewport=" + std::to_string(int(size.x)) + "x" +
            std::to_string(int(size.y)) + " nested=" + (nested_ ? "true" : "false"));
  // An outer shell already supplies these backdrops, so the inner one hides its own. Layers that
  // do not exist are skipped.
  if (nested_) {
    for (const char* name : {"PaperBase", "PageBackground", "AtmosphereOverlay"})
      if (auto* c = get_node_as<gfx::Control>(name)) c->hide();
  }
  apply_margins();
}

void AppShell::_resized() {
  // Before the first entry nested_ is not yet known; _enter_tree applies the margins itself once
  // it is.
  if (started_) apply_margins();
}

void AppShell::set_page_mode(bool fullscreen, gfx::Vec2 viewport_override) {
  fullscreen_ = fullscreen;
  viewport_override_ = viewport_override;
  apply_margins();
}

void AppShell::apply_margins() {
  gfx::MarginContainer* margin = safe_area_margin();
  if (margin == nullptr) return;
  gfx::Vec2 size = viewport_override_;
  // Both sides must exceed 1 for the override to count: {0, 0} or {1080, 1} falls back to the real
  // viewport, and to 1080x1920 when there is none.
  if (size.x <= 1 || size.y <= 1) {
    const gfx::Viewport* vp = viewport();
    size = vp != nullptr ? vp->viewport_size() : gfx::Vec2{1080, 1920};
  }
  UIStyle::apply_safe_area_margins(margin, size, nested_ || fullscreen_);
}

}  // namespace tv::ui
