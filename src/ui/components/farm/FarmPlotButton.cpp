// FarmPlotButton. Sections: texts; building; setup and crop motions; actions.

#include "ui/components/farm/FarmPlotButton.h"

#include <algorithm>
#include <numbers>

#include "engine/core/Text.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/TextureButton.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/animation/UIAnimationLib.h"
#include "ui/animation/UIParticleLib.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/farm/FarmStandInArt.h"
#include "ui/components/farm/FarmToolBar.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using gfx::ControlProperty;
using gfx::Vec2;
using Kind = FarmStandInArt::Kind;

constexpr const char* ART = "res://assets/images/transparent/20_farm/";
// Rest position of the action art inside the overlay. The motions below are written around it, and
// cancel_action puts the art back here so that the next action starts from the same spot.
constexpr Vec2 ART_POS{70, 0};
constexpr Vec2 ART_PIVOT{88, 88};

std::string art(const char* file) { return std::string(ART) + file; }
float rad(float deg) { return deg * std::numbers::pi_v<float> / 180.f; }

// One action's fixed look. An empty picture means there is no file to load for it, and surface
// only counts when has_surface is true, so Kind::Dry in the other rows is never drawn.
struct ActionLook {
  const char* kind;
  const char* picture;
  const char* glyph;
  Kind surface;
  bool has_surface;
  gfx::Color bar;
  const char* text;
};

// Maps a kind to its look. Only literals are stored, so the pointers stay valid after the returned
// copy is gone. An unknown kind gets the row "other", which shares the picture and text of
// "inspect" but matches no branch in start_action_motion and so stays still.
ActionLook look_for(const std::string& kind) {
  if (kind == "till")
    return {"till", "tool_till.png", "锄", Kind::Tilled, true, UIStyle::COLOR_GRAIN_GOLD, "翻开硬土"};
  if (kind == "water")
    return {"water", "tool_water.png", "桶", Kind::Wet, true, UIStyle::COLOR_FARM_PROGRESS_WATER, "水落根边"};
  if (kind == "ash")
    return {"ash", "tool_ash.png", "灰", Kind::Ash, true, UIStyle::COLOR_FARM_PROGRESS_ASH, "灰肥落土"};
  if (kind == "plant")
    return {"plant", "sweet_potato_seed.png", "种", Kind::Dry, false, UIStyle::COLOR_GRAIN_GOLD, "种苗入垄"};
  if (kind == "harvest")
    return {"harvest", "", "薯", Kind::Dry, false, UIStyle::COLOR_LIFE_GREEN, "起薯入仓"};
  if (kind == "inspect")
    return {"inspect", "tool_detail.png", "察", Kind::Dry, false, UIStyle::COLOR_GRAIN_GOLD, "查看藤叶"};
  return {"other", "tool_detail.png", "察", Kind::Dry, false, UIStyle::COLOR_GRAIN_GOLD, "查看藤叶"};
}

// The packaged ground picture, else its drawn stand-in.
gfx::TextureRef ground_picture(const char* file, Kind kind) {
  if (gfx::TextureRef tex = UIStyle::load_texture(art(file))) return tex;
  return FarmStandInArt::picture(kind, static_cast<int>(FarmPlotButton::TILE_WIDTH),
                                 static_cast<int>(FarmPlotButton::TILE_HEIGHT));
}

}  // namespace

// ============================================================================
// Texts
// ============================================================================

std::string FarmPlotButton::title_text(const Value& data) {
  // A plot without a state counts as locked, as it does in setup, and then its crop name is
  // ignored. Id 3 with crop "红薯" and stage "生长" gives "3  红薯·生长".
  const bool locked = get_string(data, "state", "locked") == "locked";
  return fmt("%d  %s·%s", get_int(data, "id", 0), locked ? std::string("荒地") : get_string(data, "crop"),
             get_string(data, "stage"));
}

std::string FarmPlotButton::status_text(const Value& data) {
  // The separator appears only when there is a value text: "60%" and "生长中" give "60%｜生长中", while
  // an empty value gives just "生长中".
  const std::string value = get_string(data, "progress_value_text");
  const std::string progress = get_string(data, "progress");
  return value.empty() ? progress : value + "｜" + progress;
}

// ============================================================================
// Building
// ============================================================================

FarmPlotButton::FarmPlotButton() : Control("FarmPlotButton") {
  set_custom_minimum_size({TILE_WIDTH, TILE_HEIGHT});
  set_size({TILE_WIDTH, TILE_HEIGHT});
  // The tile itself must not clip: the harvest animation lifts the crop to y -46, above the tile's
  // top edge.
  set_clip_contents(false);
  ground_ = add_child(std::make_unique<gfx::TextureButton>(nullptr, "GroundButton"));
  ground_->set_full_rect();
  ground_->set_ignore_texture_size(true);
  ground_->set_stretch_mode(gfx::StretchMode::Scale);
  ground_->set_pivot_offset({TILE_WIDTH / 2, TILE_HEIGHT / 2});
  ground_->set_focus_mode(gfx::FocusMode::None);
  // The ground is the tile's one press target. Both meanings of a tap, hurrying an action and
  // reporting the plot, are told apart in on_tap.
  ground_->pressed.connect(this, [this] { on_tap(); });
  ground_->mouse_entered.connect(this,
                                 [this] { UIAnimationLib::button_hover_feedback(ground_, 1.03f, 0.1); });
  ground_->mouse_exited.connect(this, [this] { UIAnimationLib::button_unhover_feedback(ground_, 0.1); });

  crop_ = add_child(std::make_unique<gfx::TextureRect>(nullptr, "CropRect"));
  crop_->set_expand(true);
  crop_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  crop_->set_mouse_filter(gfx::MouseFilter::Ignore);
  // Centres the 120 wide crop on the tile: (256 - 120) / 2 = 68. Every motion that moves the crop
  // is measured from this point, and stop_crop_motion returns to it.
  crop_rest_ = {(TILE_WIDTH - 120) / 2, 14};
  crop_->set_position(crop_rest_);
  crop_->set_size({120, 100});
  // Half of the crop's 120 by 100 size, so swelling and swaying happen around its middle.
  crop_->set_pivot_offset({60, 50});
  // The disc is a child of the crop picture, so it shares the crop's motions and is hidden along
  // with it. At {20, 10} its 80 by 80 square sits in the middle of the 120 by 100 area.
  crop_glyph_ = crop_->add_child(std::make_unique<GlyphDisc>("薯", "CropGlyph"));
  crop_glyph_->set_position({20, 10});
  crop_glyph_->set_size({80, 80});
  crop_glyph_->set_font_size(36);
  crop_glyph_->set_disc_color(UIStyle::COLOR_LIFE_GREEN);
  crop_->hide();

  overlay_ = add_child(std::make_unique<gfx::Control>("ActionOverlay"));
  overlay_->set_full_rect();
  // Unlike the tile, the overlay clips: action art travels as far up as y -48 and is cut off at
  // the tile's edge.
  overlay_->set_clip_contents(true);
  overlay_->set_mouse_filter(gfx::MouseFilter::Ignore);
  surface_ = overlay_->add_child(std::make_unique<gfx::TextureRect>(nullptr, "Surface"));
  surface_->set_position({18, 4});
  surface_->set_size({220, 100});
  surface_->set_expand(true);
  surface_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  surface_->set_mouse_filter(gfx::MouseFilter::Ignore);
  // The motions move and turn this holder, not its contents, so the picture and the disc that
  // replaces it behave alike.
  art_ = overlay_->add_child(std::make_unique<gfx::Control>("ActionArt"));
  art_->set_position(ART_POS);
  art_->set_size({float(UIStyle::FARM_ACTION_ART_SIZE), float(UIStyle::FARM_ACTION_ART_SIZE)});
  art_->set_pivot_offset(ART_PIVOT);
  art_->set_mouse_filter(gfx::MouseFilter::Ignore);
  art_picture_ = art_->add_child(std::make_unique<gfx::TextureRect>(nullptr, "ActionPicture"));
  art_picture_->set_full_rect();
  art_picture_->set_expand(true);
  art_picture_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  art_glyph_ = art_->add_child(std::make_unique<GlyphDisc>("", "ActionGlyph"));
  art_glyph_->set_full_rect(24);
  art_glyph_->set_font_size(36);
  art_glyph_->set_disc_color(UIStyle::COLOR_OLD_WOOD);
  stream_ = overlay_->add_child(std::make_unique<gfx::TextureRect>(nullptr, "WaterStream"));
  stream_->set_position({92, 30});
  stream_->set_size({120, 65});
  stream_->set_expand(true);
  stream_->set_stretch_mode(gfx::StretchMode::Scale);
  auto* status = overlay_->add_child(std::make_unique<gfx::PanelContainer>("StatusPanel"));
  status->set_position({30, 82});
  status->set_size({float(UIStyle::FARM_ACTION_STATUS_WIDTH), float(UIStyle::FARM_ACTION_STATUS_HEIGHT)});
  status->set_style(PaperPanel::board({.fill = UIStyle::COLOR_FARM_ACTION_PANEL,
                                       .border = UIStyle::COLOR_GRAIN_GOLD,
                                       .border_width = 2,
                                       .radius = 6}));
  auto* inner = status->add_child(std::make_unique<gfx::Control>("Inner"));
  action_text_ = KitText::add(inner, TextRole::Body, "", "ActionText")
                     ->tinted(UIStyle::COLOR_CARD_PAPER)
                     ->aligned(gfx::HAlign::Center);
  action_text_->set_font_size(15);  // the tile's own sizes: the font scaling lifts them to the readable floor
  action_text_->set_font(UIStyle::serif_regular_font(), 15);
  action_text_->set_position({8, 2});
  action_text_->set_size({180, 20});
  auto* track =
      inner->add_child(std::make_unique<gfx::ColorRect>(UIStyle::COLOR_FARM_PROGRESS_TRACK, "ProgressTrack"));
  track->set_position({22, 24});
  track->set_size({float(UIStyle::FARM_ACTION_PROGRESS_WIDTH), float(UIStyle::FARM_ACTION_PROGRESS_HEIGHT)});
  // The bar starts with no width; update_progress widens it up to the full width of the track.
  fill_ = track->add_child(std::make_unique<gfx::ColorRect>(UIStyle::COLOR_GRAIN_GOLD, "ProgressFill"));
  fill_->set_size({0, float(UIStyle::FARM_ACTION_PROGRESS_HEIGHT)});
  hint_ = KitText::add(overlay_, TextRole::Body, "", "HintLabel")
              ->tinted(UIStyle::COLOR_GRAIN_GOLD)
              ->aligned(gfx::HAlign::Center);
  hint_->set_font_size(13);
  hint_->set_position({38, 124});
  hint_->set_size({180, 18});
  // The overlay never takes a press: a tap reaches the ground and hurries the action.
  for (gfx::Control* c : {static_cast<gfx::Control*>(status), inner, static_cast<gfx::Control*>(track),
                          static_cast<gfx::Control*>(fill_), static_cast<gfx::Control*>(art_picture_),
                          static_cast<gfx::Control*>(stream_)})
    c->set_mouse_filter(gfx::MouseFilter::Ignore);
  overlay_->hide();

  info_ = add_child(std::make_unique<gfx::PanelContainer>("InfoPanel"));
  // Anchored to the bottom edge with its top 76 above it, so on the 180 high tile the plate begins
  // at y 104.
  info_->set_anchors_preset(gfx::LayoutPreset::BottomWide);
  info_->set_offset(gfx::Side::Top, -76);
  info_->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* lines = info_->add_child(std::make_unique<gfx::VBoxContainer>("Lines"));
  lines->set_mouse_filter(gfx::MouseFilter::Ignore);
  title_ = lines->add_child(std::make_unique<gfx::Label>("", "TitleLabel"));
  title_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_CAPTION);
  title_->set_color(UIStyle::COLOR_CARD_PAPER);
  title_->set_ellipsis(true);
  title_->set_mouse_filter(gfx::MouseFilter::Ignore);
  sub_ = lines->add_child(std::make_unique<gfx::Label>("", "SubLabel"));
  sub_->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_CAPTION);
  sub_->set_ellipsis(true);
  sub_->set_mouse_filter(gfx::MouseFilter::Ignore);
}

FarmPlotButton::~FarmPlotButton() = default;

// These two are defined here because the header only forward-declares the widget classes, and
// turning such a pointer into a Control* needs the full type.
gfx::Control* FarmPlotButton::ground() const { return ground_; }
gfx::Control* FarmPlotButton::crop() const { return crop_; }

// The middle of the ground in the tile's own coordinates, {128, 90} at the default size. The
// particle effects use it as their origin.
Vec2 FarmPlotButton::ground_centre() const { return ground_->position() + ground_->size() * 0.5f; }

// ============================================================================
// Setup and crop motions
// ============================================================================

void FarmPlotButton::setup(const Value& data) {
  // May be called again with new data, even for another plot. The old guide target is released
  // before plot_id_ and target_ change, since afterwards its name would be lost. Each hook may be
  // unset and is tested before it is called.
  const auto& hooks = FarmToolBar::guide_hooks();
  if (!target_.empty() && hooks.unregister_own) hooks.unregister_own(target_, this);
  plot_id_ = static_cast<int>(get_int(data, "id", 0));
  selected_ = get_bool(data, "selected");
  target_ = fmt("farm_plot_%d", plot_id_);
  if (hooks.register_target) hooks.register_target(target_, this);

  title_->set_text(title_text(data));
  sub_->set_text(status_text(data));
  // A selected plot's label gains a gold line.
  info_->set_style(PaperPanel::board({.fill = UIStyle::COLOR_FARM_PLOT_PLATE,
                                      .border = selected_ ? UIStyle::COLOR_GRAIN_GOLD : Board{}.border,
                                      .border_width = selected_ ? 2.f : 0.f,
                                      .radius = 12,
                                      .margin_x = 12,
                                      .margin_y = 4}));
  sub_->set_color(selected_ ? UIStyle::COLOR_GRAIN_GOLD : UIStyle::COLOR_CARD_PAPER_DARK);

  const std::string state = get_string(data, "state", "locked");
  gfx::TextureRef ground;
  // The order decides which ground wins: water covers ash, and ash covers plain tilled soil. A
  // "normal" plot whose water_state is "watered" shows the wet ground even if its fertility_state
  // is "ash". A state that matches no branch leaves the texture null.
  if (state == "watered" || get_string(data, "water_state") == "watered") {
    ground = ground_picture("ground_watered.png", Kind::Wet);
  } else if (get_string(data, "fertility_state") == "ash") {
    ground = ground_picture("ground_ash.png", Kind::Ash);
  } else if (state == "normal" || state == "harvestable") {
    ground = ground_picture("ground_tilled.png", Kind::Tilled);
  }
  // Set even when null, so a plot that becomes locked loses its earlier ground picture.
  ground_->set_texture(gfx::ButtonState::Normal, ground);
  // The first setup only records the state: a tile that is created already watered shows no
  // splash. Later the effect plays on a change, not on each refresh.
  if (has_previous_ && state != previous_state_) state_changed_effect(state);
  // Kept because previous_state_ is overwritten on the next line, while the ripening test further
  // down still needs the old state.
  const std::string before = previous_state_;
  previous_state_ = state;
  has_previous_ = true;

  // The crop follows texture_type, not state: only "growing" and "harvest" show one, and anything
  // else hides it.
  const std::string type = get_string(data, "texture_type", "locked");
  std::string path;
  if (type == "growing") path = get_string(data, "crop_icon", art("sweet_potato_growing.png"));
  if (type == "harvest") path = get_string(data, "crop_icon", art("sweet_potato_ripe.png"));
  if (type == "growing" || type == "harvest") {
    // The defaults above serve data without a crop_icon; this line serves a crop_icon that is
    // present but empty.
    if (path.empty()) path = art(type == "growing" ? "sweet_potato_growing.png" : "sweet_potato_ripe.png");
    gfx::TextureRef tex = UIStyle::load_texture(path);
    crop_->set_texture(tex);
    const std::string crop = get_string(data, "crop");
    // The disc takes the crop's first character; an empty name or "无" falls back to "薯". It is
    // visible only while the picture is missing.
    crop_glyph_->set_text(crop.empty() || crop == "无" ? std::string("薯") : text_left(crop, 1));
    crop_glyph_->set_visible(tex == nullptr);
    // Must be read before show() below, otherwise a newly planted crop would look as if it had
    // been there all along and would not sprout.
    const bool was_shown = crop_->is_visible();
    if (!was_shown) {
      sprout();
    } else if (type == "harvest" && before != "harvestable") {
      // Needs a crop that was already on show and a state that was not yet "harvestable", so
      // refreshing a ripe plot does not repeat the flash and sparkle.
      ripen();
    }
    crop_->show();
    // Skipped for a crop that has just appeared: start_sway would kill the sprout at once. The
    // sprout starts the sway itself when it ends.
    if (type == "growing" && was_shown) start_sway();
    if (type == "harvest") start_pulse();
  } else {
    crop_->hide();
    stop_crop_motion();
  }
}

void FarmPlotButton::state_changed_effect(const std::string& state) {
  // Only the change to "watered" has an effect here; other changes show through the new ground and
  // crop pictures alone.
  if (state != "watered") return;
  UIParticleLib::create_water_splash(this, ground_centre());
  UIAnimationLib::color_flash(ground_, UIStyle::COLOR_FARM_FLASH_WATER, 0.2, 2);
}

// Kills the held tween and undoes whatever it left behind. A sprout stopped at its start, for
// example, would otherwise leave the crop at scale 0.55 and fully transparent. Each motion that
// uses crop_tween_ calls this first, which is what keeps them from overlapping.
void FarmPlotButton::stop_crop_motion() {
  if (crop_tween_) crop_tween_->kill();
  crop_tween_.reset();
  motion_.clear();
  crop_->set_rotation(0);
  crop_->set_scale({1, 1});
  crop_->set_modulate({1, 1, 1, 1});
  crop_->set_position(crop_rest_);
}

void FarmPlotButton::start_sway() {
  stop_crop_motion();
  motion_ = "sway";
  crop_tween_ = create_tween();
  // Zero loops means the tween repeats until it is killed. One round takes 4 s, 2 s to each side.
  crop_tween_->set_loops(0);
  crop_tween_->tween_property(crop_, ControlProperty::Rotation, rad(3), 2.0).set_trans(gfx::Trans::Sine);
  crop_tween_->tween_property(crop_, ControlProperty::Rotation, rad(-3), 2.0).set_trans(gfx::Trans::Sine);
}

void FarmPlotButton::start_pulse() {
  stop_crop_motion();
  motion_ = "pulse";
  crop_tween_ = create_tween();
  // Repeats until killed, like the sway; one round swells to 1.08 and settles back in 1.6 s.
  crop_tween_->set_loops(0);
  crop_tween_->tween_property(crop_, ControlProperty::Scale, Vec2{1.08f, 1.08f}, 0.8)
      .set_trans(gfx::Trans::Sine);
  crop_tween_->tween_property(crop_, ControlProperty::Scale, Vec2{1, 1}, 0.8).set_trans(gfx::Trans::Sine);
}

void FarmPlotButton::sprout() {
  stop_crop_motion();
  motion_ = "sprout";
  // The small, transparent starting pose has to come after stop_crop_motion, which resets scale
  // and alpha to 1.
  crop_->set_scale({0.55f, 0.55f});
  crop_->set_modulate({1, 1, 1, 0});
  crop_tween_ = create_tween();
  // Scale and alpha run side by side: the crop is opaque after 0.28 s while its growth lasts until
  // 0.42 s. chain() then makes the callback wait for both, so the sway begins at 0.42 s.
  crop_tween_->set_parallel(true);
  crop_tween_->tween_property(crop_, ControlProperty::Scale, Vec2{1, 1}, 0.42)
      .set_trans(gfx::Trans::Back)
      .set_ease(gfx::Ease::Out);
  crop_tween_->tween_property(crop_, ControlProperty::Alpha, 1.f, 0.28);
  crop_tween_->chain();
  crop_tween_->tween_callback([this] { start_sway(); });
  UIParticleLib::create_dust_cloud(this, ground_centre(), UIStyle::COLOR_FARM_DUST_SPROUT);
}

void FarmPlotButton::ripen() {
  UIAnimationLib::success_flash(this, 0.6);
  UIParticleLib::create_success_sparkle(this, crop_->position() + crop_->size() * 0.5f);
  // This tween is not kept in crop_tween_, so the start_pulse that follows in setup does not kill
  // it.
  if (auto tw = crop_->create_tween()) {
    tw->tween_property(crop_, ControlProperty::Scale, Vec2{1.15f, 1.15f}, 0.25)
        .set_trans(gfx::Trans::Back)
        .set_ease(gfx::Ease::Out);
    tw->tween_property(crop_, ControlProperty::Scale, Vec2{1, 1}, 0.25);
  }
}

void FarmPlotButton::play_harvest_animation() {
  // Brings the crop to its rest pose first and leaves motion_ empty, so crop_motion() reports ""
  // during the harvest.
  stop_crop_motion();
  UIParticleLib::create_harvest_effect(this, crop_->position() + crop_->size() * 0.5f);
  crop_tween_ = create_tween();
  // The crop rises from y 14 to -46 in 0.4 s, then falls to y 34 in 0.3 s while fading and
  // shrinking, and is hidden after 0.7 s. It stays faded and small while hidden; the next sprout
  // resets it through stop_crop_motion.
  crop_tween_->tween_property(crop_, ControlProperty::Position, Vec2{crop_rest_.x, crop_rest_.y - 60}, 0.4)
      .set_ease(gfx::Ease::Out);
  crop_tween_->set_parallel(true);
  crop_tween_->chain();
  crop_tween_->tween_property(crop_, ControlProperty::Position, Vec2{crop_rest_.x, crop_rest_.y + 20}, 0.3)
      .set_ease(gfx::Ease::In);
  crop_tween_->parallel().tween_property(crop_, ControlProperty::Alpha, 0.f, 0.3);
  crop_tween_->parallel().tween_property(crop_, ControlProperty::Scale, Vec2{0.5f, 0.5f}, 0.3);
  crop_tween_->chain();
  crop_tween_->tween_callback([this] { crop_->hide(); });
}

void FarmPlotButton::play_plant_animation() {
  // Plays effects on the ground only. The crop itself appears when setup receives a growing
  // texture_type.
  UIParticleLib::create_dust_cloud(this, ground_centre(), UIStyle::COLOR_FARM_DUST_SOWING);
  UIAnimationLib::color_flash(ground_, UIStyle::COLOR_FARM_FLASH_SOWN, 0.15, 2);
}

// ============================================================================
// Actions
// ============================================================================

void FarmPlotButton::on_tap() {
  // A tap during an action is used up by hurrying it and emits no plot_clicked. During the closing
  // hold running_ is already false, so a tap then reports the plot again.
  if (running_) {
    accelerate_action();
    return;
  }
  UIAnimationLib::button_press_feedback(ground_, 0.95f, UIStyle::MOTION_BUTTON_PRESS);
  plot_clicked.emit(plot_id_);
}

void FarmPlotButton::play_farm_action(const std::string& action_id, double duration) {
  // Ends any earlier action without its signal, including one waiting in its closing hold, and
  // puts the art back to its rest pose for the new motion.
  cancel_action();
  running_ = true;
  action_id_ = action_id;
  // All planting ids share one look: "plant_sweet_potato" becomes "plant". action_id_ keeps the
  // full id for the completion signal.
  kind_ = starts_with(action_id, "plant_") ? "plant" : action_id;
  // Zero, negative or tiny durations become 0.1 s, so the action still runs and the progress never
  // divides by zero.
  duration_ = std::max(duration, 0.1);
  elapsed_ = 0;
  const ActionLook look = look_for(kind_);
  overlay_->show();
  info_->hide();
  gfx::TextureRef picture;
  // Harvesting shows the crop's own current picture. If that is null, the disc with "薯" takes its
  // place, as for any other missing picture.
  if (kind_ == "harvest") {
    picture = crop_->texture();
  } else if (look.picture[0] != '\0') {
    picture = UIStyle::load_texture(art(look.picture));
  }
  art_picture_->set_texture(picture);
  art_glyph_->set_text(look.glyph);
  art_glyph_->set_visible(picture == nullptr);
  art_->show();
  // The file choice runs only when has_surface is true, that is for till, water and ash, so the
  // last branch can only mean ash.
  surface_->set_texture(look.has_surface ? ground_picture(kind_ == "till"    ? "ground_tilled.png"
                                                          : kind_ == "water" ? "ground_watered.png"
                                                                             : "ground_ash.png",
                                                          look.surface)
                                         : nullptr);
  // Starts transparent; update_progress brings the new ground in as the action advances.
  surface_->set_modulate({1, 1, 1, 0});
  surface_->set_visible(look.has_surface);
  gfx::TextureRef stream = UIStyle::load_texture(art("water_stream.png"));
  stream_->set_texture(stream ? stream : FarmStandInArt::picture(Kind::Stream, 120, 65));
  stream_->set_visible(kind_ == "water");
  stream_->set_modulate({1, 1, 1, 0});
  fill_->set_color(look.bar);
  // Replaces the "正在收尾" that a hurried earlier action may have left.
  hint_->set_text("点击地块加快动作");
  // Run once before the first frame, so the bar and countdown do not briefly show the previous
  // action's values.
  update_progress();
  start_action_motion(look.kind);
}

void FarmPlotButton::start_action_motion(const std::string& kind) {
  action_tween_ = create_tween();
  gfx::Tween& tw = *action_tween_;
  // The motion repeats for as long as the action lasts. _process alone decides when it ends and
  // kills the tween, so the timings below do not affect the duration.
  tw.set_loops(0);
  const Vec2 p = ART_POS;
  if (kind == "till") {
    // The tool starts raised, so the first stroke is as long as the later ones: down to 18 degrees
    // in 0.18 s, dust, then back up in 0.46 s.
    art_->set_rotation(rad(-28));
    tw.tween_property(art_, ControlProperty::Rotation, rad(18), 0.18).set_ease(gfx::Ease::In);
    tw.tween_callback([this] {
      UIParticleLib::create_dust_cloud(this, {128, 64}, UIStyle::COLOR_FARM_DUST_TILL);
    });
    tw.tween_property(art_, ControlProperty::Rotation, rad(-28), 0.46).set_trans(gfx::Trans::Back);
  } else if (kind == "water") {
    // The can tips while the stream fades in; after that the two sweep in opposite directions, the
    // can to x 92 as the stream goes to 72, then to 58 as it goes to 112. Each chain() makes the
    // next pair wait for the one before.
    tw.tween_property(art_, ControlProperty::Rotation, rad(30), 0.45);
    tw.parallel().tween_property(stream_, ControlProperty::Alpha, 1.f, 0.25);
    tw.chain();
    tw.tween_property(art_, ControlProperty::Position, Vec2{92, p.y}, 0.55).set_trans(gfx::Trans::Sine);
    tw.parallel().tween_property(stream_, ControlProperty::Position, Vec2{72, 30}, 0.55);
    tw.chain();
    tw.tween_property(art_, ControlProperty::Position, Vec2{58, p.y}, 0.55).set_trans(gfx::Trans::Sine);
    tw.parallel().tween_property(stream_, ControlProperty::Position, Vec2{112, 30}, 0.55);
  } else if (kind == "ash") {
    tw.tween_property(art_, ControlProperty::Position, Vec2{115, p.y}, 0.45).set_trans(gfx::Trans::Sine);
    tw.tween_callback([this] {
      UIParticleLib::create_dust_cloud(this, {128, 65}, UIStyle::COLOR_FARM_DUST_ASH);
    });
    tw.tween_property(art_, ControlProperty::Position, Vec2{48, p.y}, 0.45).set_trans(gfx::Trans::Sine);
  } else if (kind == "plant") {
    // Begins above the tile's edge, so the seedling drops into view, bounces at y 30, raises dust
    // and goes back up.
    art_->set_position({p.x, -20});
    tw.tween_property(art_, ControlProperty::Position, Vec2{p.x, 30}, 0.55).set_trans(gfx::Trans::Bounce);
    tw.tween_callback([this] {
      UIParticleLib::create_dust_cloud(this, {128, 68}, UIStyle::COLOR_FARM_DUST_PLANT);
    });
    tw.tween_property(art_, ControlProperty::Position, Vec2{p.x, -20}, 0.25);
  } else if (kind == "harvest") {
    tw.tween_property(art_, ControlProperty::Rotation, rad(7), 0.22);
    tw.tween_property(art_, ControlProperty::Rotation, rad(-7), 0.22);
    tw.tween_property(art_, ControlProperty::Position, Vec2{p.x, -48}, 0.42).set_trans(gfx::Trans::Back);
  } else if (kind == "inspect") {
    tw.tween_property(art_, ControlProperty::Position, Vec2{p.x, 25}, 0.55).set_trans(gfx::Trans::Sine);
    tw.tween_property(art_, ControlProperty::Position, Vec2{p.x, -16}, 0.55).set_trans(gfx::Trans::Sine);
  } else {
    // An unknown kind adds no steps, so its endless tween is dropped. The countdown still runs
    // without it. tw refers to this tween and must not be used after the reset.
    action_tween_->kill();
    action_tween_.reset();
  }
}

double FarmPlotButton::action_progress() const {
  // Share of the time used, held within 0 and 1 because the last frame may overshoot the duration:
  // 1.5 s of 6 s gives 0.25.
  return std::clamp(elapsed_ / std::max(duration_, 0.1), 0.0, 1.0);
}

double FarmPlotButton::remaining_seconds() const { return std::max(0.0, duration_ - elapsed_); }

void FarmPlotButton::update_progress() {
  const double p = action_progress();
  fill_->set_size({static_cast<float>(UIStyle::FARM_ACTION_PROGRESS_WIDTH * p),
                   float(UIStyle::FARM_ACTION_PROGRESS_HEIGHT)});
  // Shows the remaining time with one decimal, for example "翻开硬土 2.4秒".
  action_text_->set_text(fmt("%s %.1f秒", look_for(kind_).text, remaining_seconds()));
  // The new ground becomes at most 72% opaque, 0.36 at half time, so the old one still shows
  // through. This list must match the rows with has_surface in look_for: another kind with a
  // surface would stay transparent until it is added here.
  if (kind_ == "till" || kind_ == "water" || kind_ == "ash")
    surface_->set_modulate({1, 1, 1, static_cast<float>(std::min(p * 0.72, 0.72))});
}

void FarmPlotButton::_process(double delta) {
  if (!running_) return;
  elapsed_ += delta;
  update_progress();
  if (elapsed_ < duration_) return;
  // Cleared before the closing steps, so later frames return at the top and the finish is
  // scheduled only once.
  running_ = false;
  if (action_tween_) action_tween_->kill();
  action_tween_.reset();
  action_text_->set_text("农事完成");
  fill_->set_size({float(UIStyle::FARM_ACTION_PROGRESS_WIDTH), float(UIStyle::FARM_ACTION_PROGRESS_HEIGHT)});
  // Copied into the callback, so the signal carries the id of the action that finished, as it was
  // passed in.
  const std::string done = action_id_;
  finish_tween_ = create_tween();
  finish_tween_->tween_interval(FINISH_HOLD);
  finish_tween_->tween_callback([this, done] {
    overlay_->hide();
    info_->show();
    // Emitted after the overlay is hidden, so a listener that starts the next action right away
    // does not have its overlay hidden again.
    action_animation_completed.emit(done);
  });
}

void FarmPlotButton::accelerate_action() {
  if (!running_) return;
  // Taking the smaller value means a tap can only shorten the action. At 2 s of 10 s the duration
  // becomes 2.35 s and the bar jumps from 20% to about 85%; a second tap at 2.1 s would allow 2.45
  // s, so 2.35 s stays.
  duration_ = std::min(duration_, elapsed_ + HURRY_WINDOW);
  hint_->set_text("正在收尾");
}

void FarmPlotButton::cancel_action() {
  running_ = false;
  if (action_tween_) action_tween_->kill();
  action_tween_.reset();
  // Killing the closing tween as well means that cancelling during the hold also suppresses
  // action_animation_completed.
  if (finish_tween_) finish_tween_->kill();
  finish_tween_.reset();
  overlay_->hide();
  info_->show();
  art_->set_rotation(0);
  art_->set_scale({1, 1});
  art_->set_position(ART_POS);
}

void FarmPlotButton::_exit_tree() {
  const auto& hooks = FarmToolBar::guide_hooks();
  // Releases the guide target so that it does not outlive the tile's place in the tree. Clearing
  // target_ keeps a later setup from releasing it twice; a tile that enters the tree again is
  // registered only by its next setup.
  if (!target_.empty() && hooks.unregister_own) hooks.unregister_own(target_, this);
  target_.clear();
  Control::_exit_tree();
}

}  // namespace tv::ui
