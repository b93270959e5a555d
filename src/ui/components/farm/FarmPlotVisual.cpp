// FarmPlotVisual. Sections: pictures; setup; states; feedback clips.

#include "ui/components/farm/FarmPlotVisual.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/gfx/AnimationPlayer.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Particles.h"
#include "engine/gfx/TextureRect.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/farm/FarmStandInArt.h"
#include "ui/components/farm/FarmToolBar.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using gfx::ControlProperty;
using gfx::Vec2;
using Kind = FarmStandInArt::Kind;

float radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.f; }

// A pair from an array of at least two numbers; anything else reads as (0, 0).
Vec2 pair_of(const Value& record, const char* key, Vec2 fallback) {
  // The fallback is for a missing key or a record that is no object. A key that is present but
  // malformed does not get it.
  if (!record.is_object() || !record.contains(key)) return fallback;
  const Value& v = record[key];
  if (!v.is_array() || v.size() < 2 || !v[0].is_number() || !v[1].is_number()) return {0, 0};
  return {v[0].get<float>(), v[1].get<float>()};
}

// The set is static and so shared by all plots: a path missing for several of them, or asked for
// again at a later setup, is logged a single time.
void log_missing_once(const std::string& path) {
  static std::set<std::string> logged;
  if (logged.insert(path).second) log::warning("[FarmPlotVisual] Missing required texture: " + path);
}

// Gives every key of the feedback clips the same cubic ease in and out, so the tables in
// build_clips need only times and values.
gfx::AnimationClip::Key key(double t, gfx::PropertyValue v) {
  return gfx::AnimationClip::Key{t, v, gfx::Trans::Cubic, gfx::Ease::InOut};
}

// A crop whose picture we do not ship, drawn as a row of plants that grow with
// it: sprouts, then leaves, then the crop's fruit, more of it once ripe.
class CropRows : public gfx::Control {
 public:
  CropRows() : Control("CropRows") { set_mouse_filter(gfx::MouseFilter::Ignore); }
  // Only stores the values and asks for a redraw; the shapes are worked out in draw. The clamp
  // keeps the height formula there within its range.
  void set_growth(int64_t percent, bool ripe, const std::string& crop) {
    percent_ = std::clamp<int64_t>(percent, 0, 100);
    ripe_ = ripe;
    crop_ = crop;
    queue_redraw();
  }
  void draw(gfx::Canvas& cv) override {
    const Vec2 s = size();
    if (s.x <= 1 || s.y <= 1) return;
    // Height factor from 0.25 to 1: 0 percent gives 0.25, 40 percent gives 0.25 + 0.3 = 0.55. Ripe
    // means full height whatever the percent says.
    const float g = ripe_ ? 1.f : 0.25f + 0.75f * float(percent_) / 100.f;  // a sprout is seen at once
    const gfx::Color stem = UIStyle::COLOR_FARM_CROP_STEM, leaf = UIStyle::COLOR_FARM_CROP_LEAF;
    const gfx::Color fruit = crop_ == "tomato"   ? UIStyle::COLOR_FARM_FRUIT_TOMATO
                             : crop_ == "millet" ? UIStyle::COLOR_FARM_FRUIT_MILLET
                             : crop_ == "radish" ? UIStyle::COLOR_FARM_FRUIT_RADISH
                             : crop_ == "cotton" ? UIStyle::COLOR_FARM_FRUIT_COTTON
                                                 : UIStyle::COLOR_FARM_FRUIT_OTHER;
    constexpr int PLANTS = 4;
    for (int i = 0; i < PLANTS; ++i) {
      // Each plant stands in the middle of its quarter of the width: at 400 wide the stems are at
      // 50, 150, 250 and 350.
      const float x = s.x * (float(i) + 0.5f) / PLANTS;
      const float base = s.y * 0.9f;
      // The foot is at 90 percent of the height and a full stem is 75 percent long, so a grown
      // plant ends 15 percent below the top edge.
      const float h = s.y * 0.75f * g;
      cv.draw_line({x, base}, {x, base - h}, stem, 6.f);
      // One leaf pair up to 33 percent, two from 34 to 66, three from 67 on. Ripe skips the
      // percent test and gets all three.
      const int leaves = percent_ < 34 && !ripe_ ? 1 : percent_ < 67 && !ripe_ ? 2 : 3;
      for (int k = 0; k < leaves; ++k) {
        // The pairs sit at 0.35, 0.60 and 0.85 of the stem. Because the height is a share of h,
        // they move up with the plant as it grows.
        const float y = base - h * (0.35f + 0.25f * float(k));
        const float w = 14.f + 16.f * g;
        // The sign mirrors the same triangle to the left and right of the stem.
        for (float side : {-1.f, 1.f}) {
          const Vec2 pts[3] = {{x, y}, {x + side * w, y - w * 0.55f}, {x + side * w * 0.35f, y - w * 0.1f}};
          const gfx::Color c[1] = {leaf};
          cv.draw_polygon(pts, c);
        }
      }
      // Fruit appears at the same 67 percent as the third leaf pair, and its radius goes from 8 to
      // 12 once ripe.
      if (percent_ >= 67 || ripe_) cv.draw_circle({x + 8.f, base - h * 0.55f}, ripe_ ? 12.f : 8.f, fruit);
    }
  }

 private:
  int64_t percent_ = 0;
  bool ripe_ = false;
  std::string crop_;
};

// The lock is recognised by its picture path and comes before the crop name, so a locked plot that
// also names a crop still shows "锁". A missing name or "无" falls back to "苗"; otherwise the first
// character of the name is the seal.
std::string crop_glyph(const Value& data) {
  const std::string icon = get_string(data, "crop_icon");
  if (icon.find("lock") != std::string::npos) return "锁";
  const std::string crop = get_string(data, "crop");
  if (!crop.empty() && crop != "无") return text_left(crop, 1);
  return "苗";
}

}  // namespace

// The slot is padded to two digits: slot 3 with "06_overlays" and "_wet.png" gives ART_DIR
// followed by "06_overlays/plot_03_wet.png".
std::string FarmPlotVisual::slot_picture(int slot, const char* folder, const char* suffix) {
  return std::string(ART_DIR) + folder + "/" + fmt("plot_%02d", slot) + suffix;
}

// Folds every planting action into one, so "plant_tomato" plays the "plant" clip. Other ids pass
// through unchanged and must match a clip name to be animated.
std::string FarmPlotVisual::normalized_action(const std::string& action_id) {
  return starts_with(action_id, "plant_") ? "plant" : action_id;
}

// Makes all the nodes but gives the layers no pictures yet, since those depend on the slot number
// and size that setup brings.
FarmPlotVisual::FarmPlotVisual() : Control("FarmPlotVisual") {
  set_mouse_filter(gfx::MouseFilter::Ignore);
  const auto layer_rect = [this](const char* name) {
    auto* r = add_child(std::make_unique<gfx::TextureRect>(nullptr, name));
    r->set_full_rect();
    r->set_expand(true);
    r->set_stretch_mode(gfx::StretchMode::Scale);
    r->set_mouse_filter(gfx::MouseFilter::Ignore);
    return r;
  };
  dry_ = layer_rect("DryGround");
  tilled_.rect = layer_rect("TilledLayer");
  wet_.rect = layer_rect("WetLayer");
  ash_.rect = layer_rect("AshLayer");
  // Each layer gets a material of its own, because reveal_progress is set per material: with a
  // shared one, watering would also wipe the tilled and ash layers.
  for (Layer* l : {&tilled_, &wet_, &ash_}) {
    l->material = std::make_shared<gfx::Material>("reveal");
    l->material->set_param("reveal_progress", 1.f);
    l->rect->set_material(l->material);
    l->rect->hide();
  }
  crop_ = add_child(std::make_unique<gfx::Control>("Crop"));
  crop_->set_size({CROP_WIDTH, CROP_HEIGHT});
  // The pivot is the middle of the crop, so the plant clip scales it from its centre and the
  // harvest clip rocks it about the same point.
  crop_->set_pivot_offset({CROP_WIDTH / 2, CROP_HEIGHT / 2});
  crop_->set_mouse_filter(gfx::MouseFilter::Ignore);
  crop_picture_ = crop_->add_child(std::make_unique<gfx::TextureRect>(nullptr, "CropPicture"));
  crop_picture_->set_full_rect();
  crop_picture_->set_expand(true);
  crop_picture_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  crop_picture_->set_mouse_filter(gfx::MouseFilter::Ignore);
  crop_rows_ = crop_->add_child(std::make_unique<CropRows>());
  crop_rows_->set_full_rect();
  // Which crop it is: a small seal at the row's end.
  crop_glyph_ = crop_->add_child(std::make_unique<GlyphDisc>("苗", "CropGlyph"));
  crop_glyph_->set_disc_color(UIStyle::COLOR_LIFE_GREEN);
  crop_glyph_->set_font_size(30);
  crop_glyph_->set_position({CROP_WIDTH - 56, 0});
  crop_glyph_->set_size({56, 56});
  crop_->hide();
  selection_ = layer_rect("Selection");
  selection_->hide();

  action_layer_ = add_child(std::make_unique<gfx::Control>("ActionLayer"));
  action_layer_->set_full_rect();
  action_layer_->set_mouse_filter(gfx::MouseFilter::Ignore);
  tool_ = action_layer_->add_child(std::make_unique<gfx::Control>("Tool"));
  tool_->set_size({TOOL_SIZE, TOOL_SIZE});
  tool_->set_pivot_offset({TOOL_SIZE / 2, TOOL_SIZE / 2});
  tool_->set_mouse_filter(gfx::MouseFilter::Ignore);
  tool_picture_ = tool_->add_child(std::make_unique<gfx::TextureRect>(nullptr, "ToolPicture"));
  tool_picture_->set_full_rect();
  tool_picture_->set_expand(true);
  tool_picture_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  tool_glyph_ = tool_->add_child(std::make_unique<GlyphDisc>("", "ToolGlyph"));
  tool_glyph_->set_disc_color(UIStyle::COLOR_OLD_WOOD);
  tool_glyph_->set_font_size(48);
  tool_glyph_->set_full_rect(12);
  tool_->hide();
  stream_ = action_layer_->add_child(std::make_unique<gfx::TextureRect>(nullptr, "WaterStream"));
  stream_->set_size({STREAM_SIZE, STREAM_SIZE});
  stream_->set_pivot_offset({STREAM_SIZE / 2, STREAM_SIZE / 2});
  stream_->set_expand(true);
  stream_->set_stretch_mode(gfx::StretchMode::Scale);
  stream_->set_mouse_filter(gfx::MouseFilter::Ignore);
  stream_->hide();
  particles_ = action_layer_->add_child(std::make_unique<gfx::Particles>("Particles"));
  particles_->set_mouse_filter(gfx::MouseFilter::Ignore);

  tap_ = add_child(std::make_unique<gfx::Button>("", "TapArea"));
  tap_->set_full_rect();
  ButtonLook::bare().apply(tap_);
  tap_->set_meta("ui_sound", "silent");
  // Reads plot_id_ when pressed, so a later bind_runtime_plot_id changes what is reported without
  // a new connection.
  tap_->pressed.connect(this, [this] { plot_clicked.emit(plot_id_); });

  player_ = add_child(std::make_unique<gfx::AnimationPlayer>("FeedbackPlayer"));
  // The clip name must equal the running action. After cancel_action or finish has cleared
  // action_, a late signal from the player is ignored.
  player_->animation_finished.connect(this, [this](const std::string& name) {
    if (name == action_) finish();
  });
}

FarmPlotVisual::~FarmPlotVisual() = default;

gfx::Control* FarmPlotVisual::tap_area() const { return tap_; }
gfx::Control* FarmPlotVisual::selection() const { return selection_; }

// ============================================================================
// Pictures
// ============================================================================

gfx::TextureRef FarmPlotVisual::slot_texture(const char* folder, const char* suffix, int kind) {
  const std::string path = slot_picture(art_slot_, folder, suffix);
  if (gfx::TextureRef tex = UIStyle::load_texture(path)) return tex;
  log_missing_once(path);
  const Vec2 s = size();
  return FarmStandInArt::picture(static_cast<Kind>(kind), static_cast<int>(s.x), static_cast<int>(s.y));
}

// ============================================================================
// Setup
// ============================================================================

void FarmPlotVisual::setup(int plot_id, const Value& layout) {
  // The order of the steps counts. The size comes before the slot pictures, the mask before the
  // materials and the tap area, and crop_rest_ before build_clips, which copies it into the
  // harvest clip.
  plot_id_ = plot_id;
  art_slot_ = plot_id;
  layout_ = layout.is_object() ? layout : Value::object();
  // The farm intro frames the first node whose name begins "FarmPlot".
  set_name(fmt("FarmPlot%d", plot_id));
  const Vec2 s = pair_of(layout_, "size", {512, 512});
  set_position(pair_of(layout_, "position", {0, 0}));
  set_size(s);
  set_scale(pair_of(layout_, "scale", {1, 1}));
  set_pivot_offset({0, 0});
  set_rotation(radians(static_cast<float>(get_float(layout_, "rotation_degrees", 0.0))));
  set_z_index(static_cast<int>(get_int(layout_, "z_index", plot_id)));
  // The action origin is in slot pixels, by default 65 percent across and 45 percent down: (332.8,
  // 230.4) for a 512 by 512 plot. The reveal origin below is a fraction instead, with (0.5, 0.5)
  // as its default.
  origin_ = pair_of(layout_, "action_origin", {0.65f * s.x, 0.45f * s.y});
  const Vec2 reveal_origin = pair_of(layout_, "water_reveal_origin", {0.5f, 0.5f});
  // Centres the crop in the plot. This is the place every clip returns it to.
  crop_rest_ = {(s.x - CROP_WIDTH) / 2, (s.y - CROP_HEIGHT) / 2};
  crop_->set_position(crop_rest_);

  const std::string mask_path = slot_picture(art_slot_, "02_masks", "_mask.png");
  gfx::TextureRef mask = UIStyle::load_texture(mask_path);
  const bool stand_in = mask == nullptr;
  if (stand_in) {
    log_missing_once(mask_path);
    mask = FarmStandInArt::picture(Kind::Mask, static_cast<int>(s.x), static_cast<int>(s.y));
  }
  mask_ = mask;
  noise_ = UIStyle::load_texture(NOISE_ART);
  if (!noise_) noise_ = FarmStandInArt::picture(Kind::Noise, 64, 64);
  // Without the scene's painted plots the stand-in shows the bare strip.
  dry_->set_texture(
      stand_in ? FarmStandInArt::picture(Kind::Dry, static_cast<int>(s.x), static_cast<int>(s.y)) : nullptr);
  dry_->set_visible(stand_in);
  tilled_.rect->set_texture(slot_texture("06_overlays", "_tilled.png", static_cast<int>(Kind::Tilled)));
  wet_.rect->set_texture(slot_texture("06_overlays", "_wet.png", static_cast<int>(Kind::Wet)));
  ash_.rect->set_texture(slot_texture("06_overlays", "_ash.png", static_cast<int>(Kind::Ash)));
  selection_->set_texture(slot_texture("03_selection", "_selection.png", static_cast<int>(Kind::Selection)));
  // All three layers share mask, noise and reveal origin, so they differ only in picture and
  // progress. The origin applies to tilling and ash too, although its key speaks of water.
  for (Layer* l : {&tilled_, &wet_, &ash_}) {
    l->material->set_texture("mask_texture", mask_);
    l->material->set_texture("noise_texture", noise_);
    l->material->set_param("reveal_origin", reveal_origin);
    l->material->set_param("reveal_progress", 1.f);
  }
  tap_->set_hit_mask(mask_, HIT_ALPHA);
  particles_->set_position(origin_);
  stream_->set_texture([] {
    gfx::TextureRef t = UIStyle::load_texture(STREAM_ART);
    return t ? t
             : FarmStandInArt::picture(Kind::Stream, static_cast<int>(STREAM_SIZE),
                                       static_cast<int>(STREAM_SIZE));
  }());
  build_clips();
  register_guide_target();
}

void FarmPlotVisual::bind_runtime_plot_id(int plot_id, int art_slot_id) {
  // Changes the id that signals report and the guide target's name. art_slot_, the layout and the
  // clips stay as setup left them.
  plot_id_ = plot_id;
  (void)art_slot_id;  // the pictures stay those of the slot
  register_guide_target();
}

void FarmPlotVisual::register_guide_target() {
  // Takes the old name back before it forms the new one, so a rebound plot does not stay listed
  // under both. Outside the tree only the name is stored, and _enter_tree calls this again to
  // register it. An id of 0 or less has no target, and each hook is tested because it may be
  // unset.
  const auto& hooks = FarmToolBar::guide_hooks();
  if (!guide_target_.empty() && hooks.unregister_own) hooks.unregister_own(guide_target_, this);
  guide_target_ = plot_id_ > 0 ? fmt("farm_plot_%d", plot_id_) : std::string();
  if (!guide_target_.empty() && is_inside_tree() && hooks.register_target)
    hooks.register_target(guide_target_, this);
}

// ============================================================================
// States
// ============================================================================

void FarmPlotVisual::set_reveal(Layer& layer, float progress) {
  layer.material->set_param("reveal_progress", progress);
}

// A hidden layer counts as 0 whatever its material holds, and so does an unknown layer name.
float FarmPlotVisual::reveal_progress(const std::string& layer) const {
  const Layer* l = layer == "tilled" ? &tilled_ : layer == "wet" ? &wet_ : layer == "ash" ? &ash_ : nullptr;
  if (l == nullptr || !l->rect->is_visible()) return 0.f;
  return l->material->get_float("reveal_progress", 1.f);
}

void FarmPlotVisual::set_shown_scale(float k) {
  // Zero and negative scales are refused because size_crop_glyph divides by this value; an
  // unchanged scale needs no new layout.
  if (k <= 0 || k == shown_scale_) return;
  shown_scale_ = k;
  size_crop_glyph();
}

void FarmPlotVisual::size_crop_glyph() {
  // The seal's word stays readable where a small phone draws the field smaller: never under
  // SEAL_TEXT_SHOWN units on screen, the disc growing with it.
  const int base = lock_glyph_ ? 44 : 30;
  const int font = std::max(base, int(std::ceil(SEAL_TEXT_SHOWN / shown_scale_)));
  // The disc keeps its proportion to the font: when a crop seal's font doubles from 30 to 60, the
  // disc goes from 56 to 112.
  const float glyph = (lock_glyph_ ? 96.f : 56.f) * float(font) / float(base);
  crop_glyph_->set_font_size(font);
  crop_glyph_->set_size({glyph, glyph});
  // A lock stays centred as it grows, while a crop seal keeps its right edge at the crop's end and
  // grows to the left.
  crop_glyph_->set_position(lock_glyph_ ? Vec2{(CROP_WIDTH - glyph) / 2, (CROP_HEIGHT - glyph) / 2}
                                        : Vec2{CROP_WIDTH - glyph, 0});
}

void FarmPlotVisual::show_crop_picture(const Value& data) {
  const std::string path = get_string(data, "crop_icon");
  crop_->set_visible(!path.empty());
  if (path.empty()) return;
  // The texture, colours and seal layout change only with the path, so they are kept while it
  // stays the same. The seal's word and the growth below can change under the same picture and are
  // set on each call.
  if (path != crop_path_) {
    crop_path_ = path;
    gfx::TextureRef tex = UIStyle::load_texture(path);
    crop_picture_->set_texture(tex);
    crop_picture_->set_visible(tex != nullptr);
    crop_glyph_->set_visible(tex == nullptr);
    const bool lock = path.find("lock") != std::string::npos;
    crop_glyph_->set_disc_color(lock ? UIStyle::COLOR_STATUS_LOCKED : UIStyle::COLOR_LIFE_GREEN);
    // A lock is the whole picture; a crop is its plants, the seal at their end.
    crop_rows_->set_visible(tex == nullptr && !lock);
    lock_glyph_ = lock;
    size_crop_glyph();
  }
  crop_glyph_->set_text(crop_glyph(data));
  // The cast holds because the constructor creates this node as a CropRows.
  static_cast<CropRows*>(crop_rows_)
      ->set_growth(get_int(data, "growth_progress"), get_bool(data, "harvestable"),
                   get_string(data, "crop_id"));
}

// Brings the plot to the resting look of a record with no animation. It is used for plain updates
// and also as the last step of an action, so it must undo whatever a clip may have left behind.
void FarmPlotVisual::apply_persistent_state(const Value& data) {
  current_ = data.is_object() ? data : Value::object();
  const std::pair<Layer*, const char*> layers[] = {
      {&tilled_, "is_tilled"}, {&wet_, "is_watered"}, {&ash_, "has_ash"}};
  for (const auto& [layer, flag] : layers) {
    const bool on = get_bool(current_, flag);
    layer->rect->set_visible(on);
    // The progress is set along with the visibility, since a stopped clip may have left the layer
    // partly revealed.
    set_reveal(*layer, on ? 1.f : 0.f);
  }
  set_selected(get_bool(current_, "selected"));
  // Without a "selectable" key a plot can be tapped unless it is locked; with the key, its value
  // decides even for a locked plot.
  tap_->set_disabled(!get_bool(current_, "selectable", !get_bool(current_, "locked")));
  show_crop_picture(current_);
  // The harvest clip ends with the crop lifted and at alpha 0. Without these resets the next crop
  // on this plot would be invisible.
  crop_->set_modulate({1, 1, 1, 1});
  crop_->set_scale({1, 1});
  crop_->set_rotation(0);
  crop_->set_position(crop_rest_);
}

void FarmPlotVisual::set_selected(bool selected) {
  selection_->set_visible(selected);
  // The inspect clip leaves the frame at alpha 0.86, so full strength is restored here.
  selection_->set_modulate({1, 1, 1, 1});
}

// Both tests are needed: action_ alone is already set before the clip starts, and a playing clip
// without an action is one nobody waits for.
bool FarmPlotVisual::is_action_busy() const { return !action_.empty() && player_->is_playing(); }

std::string FarmPlotVisual::active_action_id() const { return is_action_busy() ? action_ : std::string(); }

// ============================================================================
// Feedback
// ============================================================================

FarmPlotVisual::Layer* FarmPlotVisual::layer_for(const std::string& action) {
  // Planting, harvesting and inspecting change no ground layer and give null, which the caller
  // must test.
  if (action == "till") return &tilled_;
  if (action == "water") return &wet_;
  if (action == "ash") return &ash_;
  return nullptr;
}

void FarmPlotVisual::reset_action_layer() {
  particles_->set_emitting(false);
  tool_->hide();
  stream_->hide();
  // Alpha 0 as well as hidden: the water action shows the stream at once, and the clip then fades
  // it in from nothing.
  stream_->set_modulate({1, 1, 1, 0});
  crop_->set_rotation(0);
  crop_->set_scale({1, 1});
  crop_->set_position(crop_rest_);
}

// Starts one action and returns at once; the result arrives through action_feedback_finished. A
// call during a running action is dropped without a signal, so a caller that waits for one should
// ask is_action_busy first.
void FarmPlotVisual::play_action_feedback(const std::string& action_id, const Value& context) {
  if (is_action_busy()) return;
  action_ = normalized_action(action_id);
  // The record to settle on once the clip ends. Without a usable after_plot it stays an empty
  // object, and finish then leaves the persistent state alone.
  target_ = context.is_object() && context.contains("after_plot") && context["after_plot"].is_object()
                ? context["after_plot"]
                : Value::object();
  finished_sent_ = false;
  // Clears what an earlier action left before the tool, layer and stream of this one are shown;
  // done later, it would hide them again.
  reset_action_layer();
  tool_->set_position({origin_.x - 42, origin_.y - 82});
  tool_->set_rotation(0);
  tool_->set_modulate({1, 1, 1, 1});
  stream_->set_position({origin_.x - 76, origin_.y - 10});
  static const std::pair<const char*, std::pair<const char*, const char*>> tools[] = {
      {"till", {HOE_ART, "锄"}}, {"water", {BUCKET_ART, "桶"}}, {"ash", {ASH_SCOOP_ART, "灰"}}};
  // Only till, water and ash have a tool. For other actions no entry matches and the tool stays
  // hidden.
  for (const auto& [id, art] : tools) {
    if (action_ != id) continue;
    gfx::TextureRef tex = UIStyle::load_texture(art.first);
    tool_picture_->set_texture(tex);
    tool_picture_->set_visible(tex != nullptr);
    tool_glyph_->set_text(art.second);
    tool_glyph_->set_visible(tex == nullptr);
    tool_->show();
  }
  // The layer is shown at progress 0, so the clip has something to uncover and the finished ground
  // does not flash up first.
  if (Layer* l = layer_for(action_)) {
    l->rect->show();
    set_reveal(*l, 0.f);
  }
  if (action_ == "water") stream_->show();
  if (action_ == "plant") {
    // The new crop has to be on the plot before the clip fades it in. The rest of the target
    // record waits for finish.
    Value shown = target_;
    if (!get_string(shown, "crop_icon").empty()) show_crop_picture(shown);
  }
  if (player_->has_clip(action_)) {
    player_->play(action_);
  } else {
    // An action without a clip settles at once, so its finished signal is sent before this
    // function returns.
    finish();
  }
}

// Applies the target, clears the action and only then emits. A listener therefore sees the plot
// idle and in its final state, and can start the next action from its handler. The name is copied
// first because action_ is emptied before the signal.
void FarmPlotVisual::finish() {
  const std::string done = action_;
  if (!target_.empty()) apply_persistent_state(target_);
  reset_action_layer();
  crop_->set_modulate({1, 1, 1, 1});
  action_.clear();
  if (!finished_sent_) {
    finished_sent_ = true;
    action_feedback_finished.emit(plot_id_, done);
  }
}

// Ends an action without the finished signal. The player is stopped first, so no clip writes over
// the state set here. Without force_final_state the target is not applied, and the caller has to
// bring the plot up to date.
void FarmPlotVisual::cancel_action(bool force_final_state) {
  player_->stop();
  if (force_final_state && !target_.empty()) apply_persistent_state(target_);
  reset_action_layer();
  crop_->set_modulate({1, 1, 1, 1});
  action_.clear();
}

void FarmPlotVisual::_enter_tree() {
  Control::_enter_tree();
  register_guide_target();  // a cached farm page comes back with its plots
}

void FarmPlotVisual::_exit_tree() {
  // A plot removed in the middle of an action takes its final state now, so it does not come back
  // half tilled or with a faded crop.
  cancel_action(true);
  const auto& hooks = FarmToolBar::guide_hooks();
  if (!guide_target_.empty() && hooks.unregister_own) hooks.unregister_own(guide_target_, this);
  Control::_exit_tree();
}

// One burst of particles and its sound, called by the clips at the moment of contact. Only water
// and ash have particles of their own; "till", "harvest" and any other kind throw up earth.
void FarmPlotVisual::impact(const std::string& kind) {
  gfx::ParticleParams p;
  p.lifetime = 0.5;
  p.one_shot = true;
  p.direction = {0, -1};
  p.spread_degrees = 55;
  p.velocity_min = 35;
  p.velocity_max = 85;
  p.additive = false;
  p.size_start = 14;
  p.size_end = 6;
  if (kind == "water") {
    p.amount = 14;
    p.gravity = {0, 170};
    p.color_start = UIStyle::COLOR_FARM_BURST_WATER;
    p.color_end = UIStyle::COLOR_FARM_BURST_WATER.with_alpha(0.f);
  } else if (kind == "ash") {
    p.amount = 22;
    p.gravity = {8, 55};
    p.color_start = UIStyle::COLOR_FARM_BURST_ASH;
    p.color_end = UIStyle::COLOR_FARM_BURST_ASH_END;
  } else {
    p.amount = 20;
    p.gravity = {0, 130};
    p.color_start = UIStyle::COLOR_FARM_BURST_EARTH;
    p.color_end = UIStyle::COLOR_FARM_BURST_EARTH.with_alpha(0.f);
  }
  particles_->set_params(p);
  // Most of the burst leaves at once, the rest a moment later.
  const int now = static_cast<int>(std::ceil(p.amount * 0.85));
  particles_->burst(now);
  // With no tween to be had, the remainder is left out and the burst is just a little thinner.
  if (auto tw = create_tween()) {
    const int rest = p.amount - now;
    tw->tween_interval(0.06);
    tw->tween_callback([this, rest] { particles_->burst(rest); });
  }
  AudioManagerClass* audio = AudioManagerClass::find(this);
  // The sound is optional: with no audio manager found, the particles still play.
  if (audio == nullptr) return;
  if (kind == "water") {
    audio->play_water_splash();
  } else if (kind == "harvest") {
    audio->play_harvest();
  } else {
    audio->play_sfx(std::string(AudioManagerClass::SFX_BASE) + AudioManagerClass::SFX_DIRT_FOOTSTEP, -5.f);
  }
}

// Each clip's name must equal the normalized action id, since play_action_feedback looks it up by
// that and the finished handler compares the two. The clips hold pointers to this plot's nodes and
// layers, and the player that keeps them is a child of the plot.
void FarmPlotVisual::build_clips() {
  const auto setter = [this](Layer& layer) {
    // Captures the layer by reference, which works because it is called only with member layers
    // that live as long as the plot. A value that is no float is ignored.
    return [this, &layer](const gfx::PropertyValue& v) {
      if (const float* f = std::get_if<float>(&v)) set_reveal(layer, *f);
    };
  };
  const auto angle = [](float deg) { return gfx::PropertyValue(radians(deg)); };
  // Tool positions are the picture's top-left corner in slot pixels.
  {
    // Two strokes of the hoe, at 0.24 and 0.56. Position, tilt, burst and reveal share these
    // times, so when one is moved the others must follow; the soil is 5 percent open at the first
    // stroke and 78 percent at the second.
    auto clip = std::make_unique<gfx::AnimationClip>(1.0);
    const int pos = clip->add_property_track(tool_, ControlProperty::Position);
    for (auto [t, x, y] : {std::tuple{0.0, 170.f, -80.f},
                           {0.12, 150.f, -45.f},
                           {0.24, 94.f, 30.f},
                           {0.42, 135.f, -25.f},
                           {0.56, 82.f, 34.f},
                           {0.92, 180.f, -90.f}})
      clip->add_key(pos, key(t, Vec2{x, y}));
    const int rot = clip->add_property_track(tool_, ControlProperty::Rotation);
    for (auto [t, d] : {std::pair{0.0, -28.f}, {0.24, 18.f}, {0.42, -22.f}, {0.56, 16.f}, {0.92, -28.f}})
      clip->add_key(rot, key(t, angle(d)));
    const int rev = clip->add_setter_track(this, setter(tilled_));
    for (auto [t, r] : {std::pair{0.0, 0.f}, {0.24, 0.05f}, {0.56, 0.78f}, {0.78, 1.f}})
      clip->add_key(rev, key(t, r));
    clip->add_method_key(0.24, [this] { impact("till"); });
    clip->add_method_key(0.56, [this] { impact("till"); });
    player_->add_clip("till", std::move(clip));
  }
  {
    // The bucket is tilted from 0.27 to 0.98, the span in which the stream is visible, and the
    // splash falls on its start. The ground goes on darkening until 1.14, when the bucket is
    // upright again.
    auto clip = std::make_unique<gfx::AnimationClip>(1.28);
    const int pos = clip->add_property_track(tool_, ControlProperty::Position);
    for (auto [t, x, y] : {std::tuple{0.0, 170.f, -78.f},
                           {0.14, 140.f, -42.f},
                           {0.5, 112.f, -28.f},
                           {0.85, 78.f, -20.f},
                           {1.14, 174.f, -82.f}})
      clip->add_key(pos, key(t, Vec2{x, y}));
    const int rot = clip->add_property_track(tool_, ControlProperty::Rotation);
    for (auto [t, d] : {std::pair{0.0, 0.f}, {0.27, 34.f}, {0.98, 34.f}, {1.14, 0.f}})
      clip->add_key(rot, key(t, angle(d)));
    const int alpha = clip->add_property_track(stream_, ControlProperty::Alpha);
    for (auto [t, a] : {std::pair{0.0, 0.f}, {0.27, 1.f}, {0.98, 0.82f}, {1.14, 0.f}})
      clip->add_key(alpha, key(t, a));
    const int rev = clip->add_setter_track(this, setter(wet_));
    for (auto [t, r] : {std::pair{0.0, 0.f}, {0.34, 0.04f}, {0.85, 0.76f}, {1.14, 1.f}})
      clip->add_key(rev, key(t, r));
    clip->add_method_key(0.27, [this] { impact("water"); });
    player_->add_clip("water", std::move(clip));
  }
  {
    // The scoop is moved without turning and scatters twice, at 0.2 and 0.48. The layer is fully
    // shown only at 1.0, after the scoop has reached its last position at 0.86.
    auto clip = std::make_unique<gfx::AnimationClip>(1.0);
    const int pos = clip->add_property_track(tool_, ControlProperty::Position);
    for (auto [t, x, y] : {std::tuple{0.0, 174.f, -50.f},
                           {0.2, 126.f, -18.f},
                           {0.48, 66.f, 0.f},
                           {0.72, 110.f, -12.f},
                           {0.86, 184.f, -58.f}})
      clip->add_key(pos, key(t, Vec2{x, y}));
    const int rev = clip->add_setter_track(this, setter(ash_));
    for (auto [t, r] : {std::pair{0.0, 0.f}, {0.28, 0.08f}, {0.72, 0.82f}, {1.0, 1.f}})
      clip->add_key(rev, key(t, r));
    clip->add_method_key(0.2, [this] { impact("ash"); });
    clip->add_method_key(0.48, [this] { impact("ash"); });
    player_->add_clip("ash", std::move(clip));
  }
  {
    // The crop fades in while growing from 65 percent to full size, and the earth burst of "till"
    // is used again at 0.35.
    auto clip = std::make_unique<gfx::AnimationClip>(0.8);
    const int alpha = clip->add_property_track(crop_, ControlProperty::Alpha);
    for (auto [t, a] : {std::pair{0.0, 0.f}, {0.35, 0.2f}, {0.75, 1.f}}) clip->add_key(alpha, key(t, a));
    const int scale = clip->add_property_track(crop_, ControlProperty::Scale);
    clip->add_key(scale, key(0.0, Vec2{0.65f, 0.65f}));
    clip->add_key(scale, key(0.75, Vec2{1.f, 1.f}));
    clip->add_method_key(0.35, [this] { impact("till"); });
    player_->add_clip("plant", std::move(clip));
  }
  {
    // The crop rocks by 4 degrees each way until 0.52, comes loose with the burst, rises 58 pixels
    // and fades out by 0.98.
    auto clip = std::make_unique<gfx::AnimationClip>(1.05);
    const int rot = clip->add_property_track(crop_, ControlProperty::Rotation);
    for (auto [t, d] : {std::pair{0.0, 0.f}, {0.18, 4.f}, {0.34, -4.f}, {0.52, 0.f}})
      clip->add_key(rot, key(t, angle(d)));
    const int pos = clip->add_property_track(crop_, ControlProperty::Position);
    clip->add_key(pos, key(0.0, crop_rest_));
    // Repeats the resting position so the crop stays put while it rocks; without this key it would
    // start to drift upward from 0.
    clip->add_key(pos, key(0.52, crop_rest_));
    clip->add_key(pos, key(0.82, Vec2{crop_rest_.x, crop_rest_.y - 58}));
    const int alpha = clip->add_property_track(crop_, ControlProperty::Alpha);
    for (auto [t, a] : {std::pair{0.0, 1.f}, {0.72, 1.f}, {0.98, 0.f}}) clip->add_key(alpha, key(t, a));
    clip->add_method_key(0.52, [this] { impact("harvest"); });
    player_->add_clip("harvest", std::move(clip));
  }
  {
    // Only pulses the selection frame and does not make it visible, so on an unselected plot this
    // clip runs unseen.
    auto clip = std::make_unique<gfx::AnimationClip>(0.45);
    const int alpha = clip->add_property_track(selection_, ControlProperty::Alpha);
    for (auto [t, a] : {std::pair{0.0, 0.35f}, {0.2, 1.f}, {0.45, 0.86f}}) clip->add_key(alpha, key(t, a));
    player_->add_clip("inspect", std::move(clip));
  }
}

}  // namespace tv::ui
