/*
 * Two maps lead to the same plot visuals: slots_, filled once from the layout and keyed by slot,
 * and runtime_, rebuilt by apply_view and keyed by plot id. The visuals sit in a design area of
 * fixed size, which fit() scales and centres when the canvas is resized, so they keep design
 * coordinates. Their clicks leave through the canvas's own signal. When the scene picture is
 * absent, draw() paints a backdrop with the same scale and offset.
 */
#include "ui/components/farm/FarmSceneCanvas.h"

#include <algorithm>
#include <array>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/TextureRect.h"
#include "ui/components/farm/FarmPlotVisual.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

using gfx::Color;
using gfx::Vec2;

FarmSceneCanvas::FarmSceneCanvas(std::string layout_path) : Control("FarmSceneCanvas") {
  set_clip_contents(true);
  set_mouse_filter(gfx::MouseFilter::Ignore);
  area_ = add_child(std::make_unique<gfx::Control>("DesignArea"));
  area_->set_size({DESIGN_WIDTH, DESIGN_HEIGHT});
  area_->set_mouse_filter(gfx::MouseFilter::Ignore);
  base_ = area_->add_child(std::make_unique<gfx::TextureRect>(UIStyle::load_texture(SCENE_ART), "SceneBase"));
  base_->set_full_rect();
  base_->set_expand(true);
  base_->set_stretch_mode(gfx::StretchMode::Scale);
  base_->set_mouse_filter(gfx::MouseFilter::Ignore);
  // draw() reads this visibility as its sign that the picture loaded, so hiding base_ for another
  // reason would bring up the painted backdrop.
  base_->set_visible(base_->texture() != nullptr);
  caption_ = area_->add_child(std::make_unique<gfx::Label>("", "Caption"));
  caption_->set_font(UIStyle::kaiti_title_font(), UIStyle::FONT_SECTION_TITLE);
  caption_->set_color(UIStyle::COLOR_CARD_PAPER);
  caption_->set_outline(3, UIStyle::COLOR_INK);
  caption_->set_position({36, 24});
  caption_->set_size({600, 56});
  caption_->set_mouse_filter(gfx::MouseFilter::Ignore);
  plot_layer_ = area_->add_child(std::make_unique<gfx::Control>("PlotLayer"));
  plot_layer_->set_full_rect();
  plot_layer_->set_mouse_filter(gfx::MouseFilter::Ignore);
  load_layout(layout_path);
}

FarmSceneCanvas::~FarmSceneCanvas() = default;

void FarmSceneCanvas::load_layout(const std::string& path) {
  if (!files::exists(path)) {
    log::error("[FarmSceneCanvas] Missing layout: " + path);
    return;
  }
  const auto text = files::read_text(path);
  const auto parsed = text ? parse_json(*text) : std::nullopt;
  if (!parsed || !parsed->is_object()) {
    log::error("[FarmSceneCanvas] Invalid layout JSON");
    return;
  }
  for (const Value& record : array_ref(*parsed, "plots")) {
    if (!record.is_object()) continue;
    const int id = static_cast<int>(get_int(record, "id", 0));
    auto* visual = plot_layer_->add_child(std::make_unique<FarmPlotVisual>());
    visual->setup(id, record);
    visual->plot_clicked.connect(this, [this](int plot_id) { plot_clicked.emit(plot_id); });
    // Ids must be unique in the layout: a repeat would take over the map entry while the earlier
    // visual stays in the layer. Until the first apply_view, runtime_ answers by slot id.
    slots_[id] = visual;
    runtime_[id] = visual;
  }
}

void FarmSceneCanvas::_ready() { fit(); }

void FarmSceneCanvas::_resized() { fit(); }

void FarmSceneCanvas::fit() {
  const Vec2 s = size();
  if (s.x <= 1 || s.y <= 1) return;
  // The smaller ratio lets the whole area fit. For a canvas of 540 x 960 it is min(0.5, 1) = 0.5,
  // so the area shows as 540 x 480 and sits 240 down.
  scale_ = std::min(s.x / DESIGN_WIDTH, s.y / DESIGN_HEIGHT);
  area_->set_scale({scale_, scale_});
  area_->set_position({(s.x - DESIGN_WIDTH * scale_) / 2, (s.y - DESIGN_HEIGHT * scale_) / 2});
  for (const auto& [id, visual] : slots_) visual->set_shown_scale(scale_ * visual->scale().x);
}

gfx::Rect2 FarmSceneCanvas::plots_band() const {
  if (slots_.empty()) return {0, 0, DESIGN_WIDTH, DESIGN_HEIGHT};
  // The bounds start inside out so that the first slot sets them. Two slots at x 100 and 600, each
  // 300 wide at scale 0.5, reach to 250 and 750, giving a band from 100 with width 650.
  float x0 = DESIGN_WIDTH, y0 = DESIGN_HEIGHT, x1 = 0, y1 = 0;
  for (const auto& [id, visual] : slots_) {
    const gfx::Rect2 r{visual->position(), visual->size() * visual->scale().x};
    x0 = std::min(x0, r.pos.x);
    y0 = std::min(y0, r.pos.y);
    x1 = std::max(x1, r.end().x);
    y1 = std::max(y1, r.end().y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

void FarmSceneCanvas::_exit_tree() {
  cancel_all_actions(true);
  Control::_exit_tree();
}

void FarmSceneCanvas::draw(gfx::Canvas& canvas) {
  if (base_->is_visible()) return;
  // The stand-in scene: a hot sky, a far ridge and the cracked back-hill ground.
  const Vec2 o = area_->position();
  const float k = scale_;
  // Drawing happens in the canvas's coordinates, not the area's, so each point is scaled and
  // shifted by hand: with scale 0.5 and offset (0, 240), design point (900, 70) lands on (450,
  // 275).
  const auto at = [&](float x, float y) { return Vec2{o.x + x * k, o.y + y * k}; };
  const Color sky_top = UIStyle::COLOR_FARM_SKY_TOP, sky_low = UIStyle::COLOR_FARM_SKY_LOW;
  const std::array<Vec2, 4> sky = {at(0, 0), at(DESIGN_WIDTH, 0), at(DESIGN_WIDTH, 230), at(0, 230)};
  const std::array<Color, 4> sky_colors = {sky_top, sky_top, sky_low, sky_low};
  canvas.draw_polygon(sky, sky_colors);
  const std::array<Vec2, 7> ridge = {at(0, 230),   at(0, 150),    at(220, 110),         at(470, 170),
                                     at(760, 100), at(1080, 160), at(DESIGN_WIDTH, 230)};
  const Color ridge_color = UIStyle::COLOR_FARM_RIDGE;
  const std::array<Color, 7> ridge_colors = {ridge_color, ridge_color, ridge_color, ridge_color,
                                             ridge_color, ridge_color, ridge_color};
  canvas.draw_polygon(ridge, ridge_colors);
  const Color ground_far = UIStyle::COLOR_FARM_GROUND_FAR, ground_near = UIStyle::COLOR_FARM_GROUND_NEAR;
  const std::array<Vec2, 4> ground = {at(0, 230), at(DESIGN_WIDTH, 230), at(DESIGN_WIDTH, DESIGN_HEIGHT),
                                      at(0, DESIGN_HEIGHT)};
  const std::array<Color, 4> ground_colors = {ground_far, ground_far, ground_near, ground_near};
  canvas.draw_polygon(ground, ground_colors);
  canvas.draw_circle(at(900, 70), 38 * k, UIStyle::COLOR_FARM_SUN);
}

void FarmSceneCanvas::apply_view(const Value& plots, int deferred_plot_id) {
  runtime_.clear();
  int selected = 0;
  std::string holding;
  int index = 0;
  for (const Value& record : plots.is_array() ? plots : Value::array()) {
    ++index;
    if (!record.is_object()) continue;
    const int id = static_cast<int>(get_int(record, "id", 0));
    int slot_id = static_cast<int>(record.contains("holding_slot") ? get_int(record, "holding_slot")
                                                                   : get_int(record, "slot_id", 0));
    // The place in the list stands in for a slot that is absent or not positive. index also counts
    // records that are skipped, so in [null, {id: 12}] plot 12 goes to slot 2.
    if (slot_id <= 0) slot_id = index;
    const auto found = slots_.find(slot_id);
    if (found == slots_.end()) continue;
    FarmPlotVisual* visual = found->second;
    visual->bind_runtime_plot_id(id, slot_id);
    runtime_[id] = visual;
    // The last record marked selected wins, while the caption takes the first holding name that is
    // not empty.
    if (get_bool(record, "selected")) selected = id;
    if (holding.empty()) holding = get_string(record, "holding_name");
    // The deferred plot is still bound and counted for the selection; only its new state is held
    // back.
    if (id != deferred_plot_id) visual->apply_persistent_state(record);
  }
  selected_ = selected;
  caption_->set_text(holding);
  queue_redraw();
}

void FarmSceneCanvas::apply_selection(int id) {
  // An id of 0 or less is ignored, so the outline can be moved here but not cleared.
  if (id <= 0 || id == selected_) return;
  if (FarmPlotVisual* old = get_plot(selected_)) old->set_selected(false);
  if (FarmPlotVisual* now = get_plot(id)) now->set_selected(true);
  selected_ = id;
}

// Looks up by plot id, unlike slot(): once apply_view has put plot 7 in slot 1, get_plot(7) and
// slot(1) give the same visual. An id that view did not place gives null.
FarmPlotVisual* FarmSceneCanvas::get_plot(int plot_id) const {
  const auto found = runtime_.find(plot_id);
  return found == runtime_.end() ? nullptr : found->second;
}

FarmPlotVisual* FarmSceneCanvas::slot(int slot_id) const {
  const auto found = slots_.find(slot_id);
  return found == slots_.end() ? nullptr : found->second;
}

void FarmSceneCanvas::cancel_all_actions(bool force_final_state) {
  // Goes through runtime_, so it reaches the visuals bound by the latest view.
  for (const auto& [id, visual] : runtime_) visual->cancel_action(force_final_state);
}

}  // namespace tv::ui
