#include "ui/components/village/VillageOverviewMapCard.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/TextLayout.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/village/VillageArt.h"
#include "ui/components/village/VillageMapBackdrop.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {

using gfx::Color;
using gfx::Vec2;
using R = ViewReads;

namespace {

// A place glows gold under the finger; at rest it is only the painting.
gfx::StyleBoxFlat place_style(float alpha) {
  if (alpha <= 0) return PaperPanel::board({.fill = Color{0.84f, 0.64f, 0.25f, 0}, .radius = 18});
  return PaperPanel::board({.fill = Color{0.84f, 0.64f, 0.25f, alpha},
                            .border = UIStyle::COLOR_GRAIN_GOLD,
                            .border_width = 2,
                            .radius = 18});
}

// A short note too long for one line breaks in its middle, never leaving one character alone.
std::string balanced_lines(const std::string& text, const gfx::Label& label, float width) {
  gfx::TextParams p;
  p.text = text;
  p.role = label.font_role();
  p.font_size = label.font_size();
  p.wrap = false;
  const int n = int(text_length(text));
  if (n < 4 || text.find('\n') != std::string::npos || gfx::TextLayout(p).size().x <= width) return text;
  const int half = (n + 1) / 2;
  return text_substr(text, 0, half) + "\n" + text_substr(text, half, n - half);
}

}  // namespace

Vec2 VillageOverviewMapCard::fallback_position(const std::string& route) {
  if (route == "village_home") return {0.5f, 0.55f};
  if (route == "village_build") return {0.55f, 0.38f};
  if (route == "farm_field") return {0.22f, 0.72f};
  if (route == "workshop") return {0.76f, 0.4f};
  if (route == "tech_tree") return {0.7f, 0.2f};
  if (route == "tea_house") return {0.27f, 0.3f};
  if (route == "defense_event") return {0.78f, 0.68f};
  return {0.5f, 0.5f};
}

VillageOverviewMapCard::VillageOverviewMapCard() : KitWidget("VillageOverviewMapCard") {
  set_clip_contents(true);
  set_mouse_filter(gfx::MouseFilter::Pass);
  content_ = add_child(std::make_unique<gfx::Control>("MapContent"));
  content_->set_clip_contents(true);
  content_->set_mouse_filter(gfx::MouseFilter::Pass);
  background_ = content_->add_child(std::make_unique<gfx::Control>("MapBackground"));
  background_->set_mouse_filter(gfx::MouseFilter::Ignore);
  nodes_ = content_->add_child(std::make_unique<gfx::Control>("NodeLayer"));
  nodes_->set_mouse_filter(gfx::MouseFilter::Pass);
  hint_ = KitText::add(this, TextRole::Body, "按住拖动，看遍全村", "DragHint")->tinted(Color{1, 1, 1, 1});
  hint_->set_outline(3, UIStyle::COLOR_INK);
  hint_->set_position({24, 20});
  hint_->set_modulate(Color{1, 1, 1, hint_alpha_});
}

void VillageOverviewMapCard::_on_ready() {
  // The painting when we ship it, else the village drawn in the palette.
  if (gfx::TextureRef tex = UIStyle::load_texture(BG_PATH)) {
    auto* pic = background_->add_child(std::make_unique<gfx::TextureRect>(tex, "Picture"));
    pic->set_full_rect();
    pic->set_expand(true);
    pic->set_stretch_mode(gfx::StretchMode::KeepAspectCovered);
  } else {
    background_->add_child(std::make_unique<VillageMapBackdrop>("Picture"))->set_full_rect();
  }
  layout();
}

void VillageOverviewMapCard::apply_view(const Value& data) {
  const std::string bg = R::text(data, "background_path");
  if (!bg.empty())
    if (gfx::TextureRef tex = UIStyle::load_texture(bg)) {
      VillageArt::clear(background_);
      auto* pic = background_->add_child(std::make_unique<gfx::TextureRect>(tex, "Picture"));
      pic->set_full_rect();
      pic->set_expand(true);
      pic->set_stretch_mode(gfx::StretchMode::KeepAspectCovered);
    }
  static_ = R::flag(data, "static_layout");
  hint_->set_visible(!static_ && !dragged_ && hint_alpha_ > 0);
  buildings_ = R::list(data, "buildings");
  call_deferred([this] { layout(); });
}

Vec2 VillageOverviewMapCard::content_position() const { return content_->position(); }

void VillageOverviewMapCard::layout() {
  const Vec2 view = size();
  const Vec2 art{BG_WIDTH * map_scale, BG_HEIGHT * map_scale};
  const Vec2 c{std::max(art.x, view.x) + 2 * EDGE_PADDING, std::max(art.y, view.y)};
  content_->set_size(c);
  background_->set_position({EDGE_PADDING, 0});
  background_->set_size({c.x - 2 * EDGE_PADDING, c.y});
  nodes_->set_position({0, 0});
  nodes_->set_size(c);
  bounds_ = {view.x - c.x, view.y - c.y, c.x - view.x, c.y - view.y};
  if (!dragged_) content_->set_position({(view.x - c.x) * 0.5f, (view.y - c.y) * (static_ ? 0.43f : 0.5f)});
  rebuild();
}

void VillageOverviewMapCard::rebuild() {
  VillageArt::clear(nodes_);
  for (tv::Node* child : nodes_->get_children()) child->set_name(child->name() + "_old");
  const Vec2 art{BG_WIDTH * map_scale, BG_HEIGHT * map_scale};
  for (const Value& e : buildings_) {
    if (!e.is_object()) continue;
    const std::string route = R::text(e, "target_route");
    if (route.empty()) continue;
    Vec2 at = fallback_position(route);
    const Value& p = R::section(e, "map_position");
    if (p.contains("x") && p.contains("y") && is_number(p["x"]) && is_number(p["y"]))
      at = {float(as_float(p["x"])), float(as_float(p["y"]))};
    const std::string status = R::text(e, "status_key", "normal");
    auto* b = nodes_->add_child(std::make_unique<gfx::Button>("", "VillageRoute_" + route));
    b->set_size(PLACE_SIZE);
    b->set_position(Vec2{at.x * art.x + EDGE_PADDING, at.y * art.y} - PLACE_SIZE * 0.5f);
    b->set_focus_mode(gfx::FocusMode::None);
    ButtonLook::of(place_style(0)).hover(place_style(0.18f)).pressed(place_style(0.28f)).apply(b);
    b->set_meta("target_route", route);
    b->set_meta("status_key", status);
    b->set_meta("status_label", R::text(e, "status_label"));
    auto* col = b->add_child(std::make_unique<gfx::VBoxContainer>("Column"));
    col->set_full_rect(4);
    col->set_separation(2);
    col->set_mouse_filter(gfx::MouseFilter::Ignore);
    auto* top = col->add_child(std::make_unique<gfx::HBoxContainer>("TopRow"));
    top->set_separation(4);
    top->set_alignment(gfx::BoxAlignment::Center);
    top->set_mouse_filter(gfx::MouseFilter::Ignore);
    const std::string name = R::text(e, "name", "村内去处");
    // The place's picture when we ship it; the badge and the plate carry the place without one.
    const std::string icon = R::text(e, "icon_path");
    if (!icon.empty() && UIStyle::load_texture(icon))
      VillageArt::picture(top, "Picture", icon, name, 44, UIStyle::COLOR_MUD_WALL)
          ->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
    auto* badge = top->add_child(std::make_unique<gfx::PanelContainer>("StatusBadge"));
    badge->set_style(UIStyle::map_status_badge_style(status));
    badge->set_mouse_filter(gfx::MouseFilter::Ignore);
    badge->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
    std::string badge_text = R::text(e, "status_label");
    if (badge_text.empty()) badge_text = R::text(e, "level_text", "可处理");
    KitText::add(badge, TextRole::Tag, badge_text, "StatusLabel")
        ->tinted(status == "buildable" ? UIStyle::COLOR_INK : UIStyle::COLOR_CARD_PAPER);
    auto* plate = col->add_child(std::make_unique<gfx::PanelContainer>("NamePlate"));
    // A buildable place is outlined in gold on its plate.
    plate->set_style(PaperPanel::margined(
        PaperPanel::reshaped(
            PaperPanel::parchment(status == "buildable" ? UIStyle::COLOR_GRAIN_GOLD : UIStyle::COLOR_MUD_WALL,
                                  Color::hex(0xFFF1C9), 0),
            {.radius = 8}),
        6, 3));
    plate->set_mouse_filter(gfx::MouseFilter::Ignore);
    auto* names = plate->add_child(std::make_unique<gfx::VBoxContainer>("Names"));
    names->set_separation(0);
    gfx::Label* n = KitText::add(names, TextRole::Body, name, "PlaceName");
    n->set_font_role(UIStyle::brush_subtitle_font());
    n->set_h_align(gfx::HAlign::Center);
    n->set_ellipsis(true);
    n->set_clip_text(true);
    std::string detail = R::text(e, "status_detail");
    if (detail.empty()) detail = R::text(e, "level_text", "进村查看");
    // The plate already says the place's name: a status line that opens with it says the rest.
    if (!name.empty() && detail.size() > name.size() && detail.compare(0, name.size(), name) == 0)
      detail = detail.substr(name.size());
    gfx::Label* d = KitText::add(names, TextRole::Body, detail, "PlaceDetail")
                        ->tinted(UIStyle::map_status_color(status))
                        ->wrapping();
    d->set_h_align(gfx::HAlign::Center);
    d->set_max_lines(2);
    d->set_text(balanced_lines(detail, *d, PLACE_SIZE.x - 24));
    b->pressed.connect(this, [this, route] { route_selected.emit(route); });
  }
}

bool VillageOverviewMapCard::is_animating() const {
  return hint_ != nullptr && hint_->is_visible() && !dragged_;
}

void VillageOverviewMapCard::_process(double delta) {
  if (!hint_->is_visible() || dragged_) return;
  hint_timer_ += delta;
  if (hint_timer_ < DRAG_HINT_FADE_DELAY) return;
  hint_alpha_ = std::max(0.f, hint_alpha_ - float(delta / DRAG_HINT_FADE_DURATION));
  hint_->set_modulate(Color{1, 1, 1, hint_alpha_});
  if (hint_alpha_ <= 0) hint_->hide();
}

void VillageOverviewMapCard::_gui_input(const gfx::InputEvent& e) {
  if (static_) return;
  if (e.is_pointer_press()) {
    dragging_ = true;
    anchor_ = e.position - content_->position();
  } else if (e.is_pointer_motion() && dragging_) {
    content_->set_position(e.position - anchor_);
    if (!dragged_) {
      dragged_ = true;
      hint_->hide();
    }
  } else if (e.is_pointer_release() && dragging_) {
    dragging_ = false;
    const Vec2 p = content_->position();
    content_->set_position({std::clamp(p.x, bounds_.pos.x, 0.f), std::clamp(p.y, bounds_.pos.y, 0.f)});
  }
}

}  // namespace tv::ui
