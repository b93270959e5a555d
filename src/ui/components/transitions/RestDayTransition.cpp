/*
 * Plays a clip of about two and a half seconds in which night gives way to a drawn dawn and a seal
 * with the new day lands. Everything is built once at a fixed design size; play_transition resets
 * the art, scales it to cover the screen and starts the clip. The clip's own end,
 * finish_immediately and the cancel action all meet in finish, where finished_ lets the end
 * signals out once per run. Leaving the tree stops the art without going through finish.
 */
#include "ui/components/transitions/RestDayTransition.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/AnimationPlayer.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/FrameSprite.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Panel.h"
#include "engine/gfx/Particles.h"
#include "engine/gfx/Viewport.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using gfx::Color;
using gfx::ControlProperty;
using gfx::Vec2;

// The dawn light: a warm band rising from the horizon, uncovered by the
// reveal mask as its progress runs from 0 to 1 (the clip drives it).
class DawnRevealArt : public gfx::Control {
 public:
  DawnRevealArt() : Control("DawnReveal"), material_(std::make_shared<gfx::Material>("reveal_mask")) {
    material_->set_param("progress", 0.f);
    material_->set_param("direction", Vec2{0, -1});
    material_->set_param("softness", 0.25f);
    set_mouse_filter(gfx::MouseFilter::Ignore);
  }
  float progress() const { return progress_; }
  void set_progress(float p) {
    progress_ = std::clamp(p, 0.f, 1.f);
    material_->set_param("progress", progress_);
  }
  // The clip can only animate control properties, so the mask's progress is exposed under
  // VisibleRatio; other properties go to the base class.
  std::optional<gfx::PropertyValue> get_property(ControlProperty p) const override {
    if (p == ControlProperty::VisibleRatio) return gfx::PropertyValue{progress_};
    return Control::get_property(p);
  }
  bool set_property(ControlProperty p, const gfx::PropertyValue& v) override {
    if (p != ControlProperty::VisibleRatio) return Control::set_property(p, v);
    const float* f = std::get_if<float>(&v);
    // A value of another type is refused and the progress stays as it was.
    if (f == nullptr) return false;
    set_progress(*f);
    return true;
  }
  void draw(gfx::Canvas& cv) override {
    const Vec2 s = size();
    cv.set_material(material_);
    const int bands = 12;
    for (int i = 0; i < bands; ++i) {
      // Position divides by 12 but colour by 11, so the last band reaches the full dawn colour.
      // Each band is made slightly taller than its step to hide seams: at height 1000 the step is
      // 58.3, the second band starts at 58 and the first reaches down to 60.
      const float t = float(i) / float(bands);
      const Color c = Color::lerp(UIStyle::COLOR_REST_SKY_NIGHT, UIStyle::COLOR_REST_SKY_DAWN,
                                  float(i) / float(bands - 1));
      cv.draw_rect({0, std::floor(s.y * t * 0.7f), s.x, std::ceil(s.y * 0.7f / bands) + 1}, c);
    }
    // Drawn after the bands, so it covers the part of the last one that runs past the horizon at
    // 70% of the height.
    cv.draw_rect({0, s.y * 0.7f, s.x, s.y * 0.3f}, UIStyle::COLOR_REST_GROUND);
    cv.draw_circle({s.x * 0.5f, s.y * 0.7f}, 120, UIStyle::COLOR_REST_SUN);
    // Taken off again so that later drawing on this canvas is not masked.
    cv.set_material(nullptr);
  }

 private:
  gfx::MaterialRef material_;
  float progress_ = 0;
};

// Ink clouds rolling across the night sky, one puff pattern per frame.
class InkCloudArt : public gfx::FrameSprite {
 public:
  InkCloudArt() : FrameSprite("InkCloudFrames") {
    // Eight empty textures only give the sprite eight frames to count through; draw makes the
    // picture from the frame number.
    set_frames(std::vector<gfx::TextureRef>(8));
    set_fps(8);
    set_loop(false);
    set_mouse_filter(gfx::MouseFilter::Ignore);
  }
  void draw(gfx::Canvas& cv) override {
    const Vec2 s = size();
    // Frames 0 to 7 become 0 to 1, which moves the clouds by 35% of the width and thins them to
    // 40% of their alpha.
    const float roll = float(frame()) / 7.f;
    for (int i = 0; i < 9; ++i) {
      // Wraps from 100 past the right edge to 100 before the left. At width 1000 the last cloud
      // starts at 880; on the last frame 980 + 350 = 1330 wraps to 130, which puts it at 30.
      const float x = std::fmod(s.x * (0.1f + 0.11f * float(i)) + roll * s.x * 0.35f, s.x + 200.f) - 100.f;
      const float y = s.y * (0.18f + 0.05f * float(i % 3));
      const float r = 90.f + 30.f * float(i % 4);
      cv.draw_circle(
          {x, y}, r,
          UIStyle::COLOR_REST_INK_CLOUD.with_alpha(UIStyle::COLOR_REST_INK_CLOUD.a * (1.f - roll * 0.6f)));
    }
  }
};

}  // namespace

std::string RestDayTransition::seal_text(int64_t next_day, std::string_view phase_text) {
  // A day below 1 is written as day 1.
  return "第" + std::to_string(std::max<int64_t>(1, next_day)) + "日 · " + std::string(phase_text);
}

float RestDayTransition::cover_scale(Vec2 area) {
  // The larger ratio wins so that neither side is left bare: an area of twice the design width but
  // only the design height gives 2, and the overflow is clipped.
  return std::max(area.x / DESIGN_WIDTH, area.y / DESIGN_HEIGHT);
}

RestDayTransition::RestDayTransition(std::string name) : Control(std::move(name)) {
  set_full_rect();
  set_clip_contents(true);
  set_mouse_filter(gfx::MouseFilter::Ignore);
  build();
  hide();
}

void RestDayTransition::build() {
  composition_ = add_child(std::make_unique<gfx::Control>("Composition"));
  // Positions inside the composition are in design units; apply_layout alone fits them to the
  // screen.
  composition_->set_size({DESIGN_WIDTH, DESIGN_HEIGHT});
  composition_->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* night = composition_->add_child(std::make_unique<gfx::ColorRect>(UIStyle::COLOR_STORY_BG, "Night"));
  night->set_size({DESIGN_WIDTH, DESIGN_HEIGHT});
  night->set_mouse_filter(gfx::MouseFilter::Ignore);
  dawn_reveal_ = composition_->add_child(std::make_unique<DawnRevealArt>());
  dawn_reveal_->set_size({DESIGN_WIDTH, DESIGN_HEIGHT});
  ink_clouds_ = composition_->add_child(std::make_unique<InkCloudArt>());
  ink_clouds_->set_size({DESIGN_WIDTH, DESIGN_HEIGHT});
  dust_ = composition_->add_child(std::make_unique<gfx::Particles>("DawnDust"));
  dust_->set_position({DESIGN_WIDTH / 2, DESIGN_HEIGHT * 0.7f});
  gfx::ParticleParams dust;
  dust.amount = 40;
  dust.lifetime = 1.4;
  dust.direction = {0, -1};
  dust.spread_degrees = 70;
  dust.velocity_min = 60;
  dust.velocity_max = 160;
  dust.gravity = {0, -20};
  dust.size_start = 10;
  dust.size_end = 2;
  dust.emission_radius = 300;
  dust.color_start = UIStyle::COLOR_REST_DUST;
  dust.color_end = UIStyle::COLOR_REST_DUST_END;
  dust_->set_params(dust);
  dust_->set_mouse_filter(gfx::MouseFilter::Ignore);

  seal_ = composition_->add_child(std::make_unique<gfx::Control>("DaySeal"));
  seal_->set_rect({DESIGN_WIDTH / 2 - 260, DESIGN_HEIGHT * 0.42f, 520, 170});
  // Half of 520 by 170, so the seal shrinks about its middle as it lands.
  seal_->set_pivot_offset({260, 85});
  seal_->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* backing = seal_->add_child(std::make_unique<gfx::Panel>("InkBacking"));
  backing->set_style(UIStyle::parchment_texture_stylebox());
  backing->set_full_rect();
  backing->set_mouse_filter(gfx::MouseFilter::Ignore);
  seal_label_ = seal_->add_child(std::make_unique<gfx::Label>("", "DaySealLabel"));
  seal_label_->set_font(UIStyle::brush_title_font(), 44);
  seal_label_->set_outline(5, UIStyle::COLOR_CARD_PAPER);
  seal_label_->set_color(UIStyle::COLOR_FAMINE_RED);
  seal_label_->set_h_align(gfx::HAlign::Center);
  seal_label_->set_v_align(gfx::VAlign::Center);
  seal_label_->set_full_rect();
  seal_label_->set_mouse_filter(gfx::MouseFilter::Ignore);

  // The clip: ink clouds roll in, the dawn is uncovered, dust rises, the seal lands.
  player_ = add_child(std::make_unique<gfx::AnimationPlayer>("AnimationPlayer"));
  gfx::AnimationClip& clip =
      *player_->add_clip(CLIP_NAME, std::make_unique<gfx::AnimationClip>(DURATION_SECONDS));
  // Two keys with the same value hold it between them: the night stays opaque until 1.0 and is
  // gone at 2.2, by which time the dawn, complete at 2.1, has taken its place.
  const int night_alpha = clip.add_property_track(night, ControlProperty::Alpha);
  clip.add_key(night_alpha, {0.0, 1.f});
  clip.add_key(night_alpha, {1.0, 1.f});
  clip.add_key(night_alpha, {2.2, 0.f, gfx::Trans::Sine});
  const int reveal = clip.add_property_track(dawn_reveal_, ControlProperty::VisibleRatio);
  clip.add_key(reveal, {0.0, 0.f});
  clip.add_key(reveal, {0.9, 0.f, gfx::Trans::Sine, gfx::Ease::Out});
  clip.add_key(reveal, {2.1, 1.f});
  const int clouds = clip.add_property_track(ink_clouds_, ControlProperty::Alpha);
  clip.add_key(clouds, {0.0, 0.f});
  clip.add_key(clouds, {0.3, 0.f});
  clip.add_key(clouds, {0.7, 1.f});
  clip.add_key(clouds, {1.6, 1.f});
  clip.add_key(clouds, {2.2, 0.f});
  // The seal stays invisible until 1.9, then fades in while shrinking from 1.25 to its normal
  // size. Its size settles at 2.4, a little after it is opaque.
  const int seal_alpha = clip.add_property_track(seal_, ControlProperty::Alpha);
  clip.add_key(seal_alpha, {0.0, 0.f});
  clip.add_key(seal_alpha, {1.9, 0.f});
  clip.add_key(seal_alpha, {2.3, 1.f});
  const int seal_scale = clip.add_property_track(seal_, ControlProperty::Scale);
  clip.add_key(seal_scale, {0.0, Vec2{1.25f, 1.25f}});
  clip.add_key(seal_scale, {1.9, Vec2{1.25f, 1.25f}, gfx::Trans::Back, gfx::Ease::Out});
  clip.add_key(seal_scale, {2.4, Vec2{1.f, 1.f}});
  // The puffs start at the moment their alpha begins to rise from 0, so the first frames are not
  // spent unseen.
  clip.add_method_key(0.3, [this] {
    ink_clouds_->set_frame(0);
    ink_clouds_->play();
    phase_changed.emit("ink_cloud");
  });
  clip.add_method_key(0.9, [this] { phase_changed.emit("dawn_reveal"); });
  clip.add_method_key(1.5, [this] {
    // Switched off first, so that switching on starts a new burst even if dust was already being
    // emitted.
    dust_->set_emitting(false);
    dust_->set_emitting(true);
    phase_changed.emit("sunrise");
  });
  clip.add_method_key(1.9, [this] { phase_changed.emit("next_day"); });
  player_->animation_finished.connect(this, [this](const std::string&) { finish(false); });
}

float RestDayTransition::reveal_progress() const {
  // The cast holds because build puts a DawnRevealArt in this member; a different control there
  // would break it.
  return static_cast<DawnRevealArt*>(dawn_reveal_)->progress();
}

void RestDayTransition::apply_layout() {
  Vec2 area = size();
  // The control may have no size yet when play begins, so the viewport's size is used, or the
  // design size without a viewport, which gives scale 1.
  if (area.x <= 0 || area.y <= 0) {
    gfx::Viewport* vp = viewport();
    area = vp != nullptr ? vp->viewport_size() : Vec2{DESIGN_WIDTH, DESIGN_HEIGHT};
  }
  const float k = cover_scale(area);
  composition_->set_scale({k, k});
  // Centres the scaled art: if it is 100 wider than the area, it starts at -50. Rounding keeps it
  // on whole pixels.
  composition_->set_position(
      {std::round((area.x - DESIGN_WIDTH * k) / 2), std::round((area.y - DESIGN_HEIGHT * k) / 2)});
}

void RestDayTransition::play_transition(int64_t next_day, std::string_view phase_text) {
  // Lets finish work again, so one instance can be played repeatedly. The lines below undo what
  // the last run left behind before anything is shown.
  finished_ = false;
  seal_label_->set_text(seal_text(next_day, phase_text));
  ink_clouds_->stop();
  ink_clouds_->set_frame(0);
  dust_->set_emitting(false);
  static_cast<DawnRevealArt*>(dawn_reveal_)->set_progress(0);
  set_modulate(UIStyle::COLOR_NO_TINT);
  show();
  // Takes presses only while playing; finish gives them back to what lies below.
  set_mouse_filter(gfx::MouseFilter::Stop);
  apply_layout();
  playing_ = true;
  player_->stop();
  player_->play(CLIP_NAME);
  phase_changed.emit("night");
}

void RestDayTransition::finish_immediately() {
  if (finished_) return;
  finish(true);
}

void RestDayTransition::finish(bool early) {
  if (finished_) return;
  // A skipped run jumps to the end of the clip first, so the tracks do not stay halfway.
  if (early) player_->seek(DURATION_SECONDS);
  player_->stop();
  // The state is settled before the signals go out, so a handler that calls finish_immediately
  // returns at once. The end signal comes last, as its handler may queue this control for
  // deletion.
  finished_ = true;
  playing_ = false;
  dust_->set_emitting(false);
  set_mouse_filter(gfx::MouseFilter::Ignore);
  hide();
  phase_changed.emit("complete");
  transition_finished.emit();
}

void RestDayTransition::_input(const gfx::InputEvent& e) {
  if (!playing_ || !e.is_action_pressed(gfx::kActionCancel)) return;
  finish_immediately();
  // Marks the cancel press as used, so it does not also act on the page below.
  if (gfx::Viewport* vp = viewport()) vp->set_input_as_handled();
}

void RestDayTransition::_exit_tree() {
  // Leaving the tree stops the art without the end signals.
  player_->stop();
  dust_->set_emitting(false);
  // Makes _input ignore the cancel action until play_transition runs again.
  playing_ = false;
}

}  // namespace tv::ui
