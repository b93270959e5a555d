#pragma once
// RestDayTransition: the 2.8 s night-to-dawn animation that ends on a seal
// naming the new day ("第4日 · 拂晓"). Any host plays it and waits for
// `transition_finished`.
//
// Invariants:
//  - `transition_finished` is emitted exactly once per play, at its end (the
//    clip's end, finish_immediately, or the cancel input).
//  - While playing it is shown and stops all pointer input over its area; the
//    cancel input ends it at once and goes no further. Finished, it is hidden
//    and lets input through.
//  - The composition is drawn at 1080 x 1920 and scaled to cover its area
//    (the larger factor), centred, so any overflow is cut equally.
//  - The art is drawn in code (sky, ink clouds, dawn light, dust, the seal);
//    the seal's backing takes the parchment texture box, parchment when the
//    image is missing.
// Nodes by name: Composition, AnimationPlayer (clip "rest_day"), DawnReveal,
// InkCloudFrames, DawnDust, DaySeal, InkBacking, DaySealLabel.

#include <string>

#include "engine/core/Signal.h"
#include "engine/gfx/Control.h"

namespace tv::gfx {
class AnimationClip;
class AnimationPlayer;
class FrameSprite;
class Label;
class Particles;
}  // namespace tv::gfx

namespace tv::ui {

class RestDayTransition : public gfx::Control {
 public:
  static constexpr float DESIGN_WIDTH = 1080.f, DESIGN_HEIGHT = 1920.f;
  static constexpr const char* CLIP_NAME = "rest_day";
  static constexpr double DURATION_SECONDS = 2.8;

  /// "第%d日 · %s" with the day raised to at least 1.
  static std::string seal_text(int64_t next_day, std::string_view phase_text);
  /// The factor that covers `area` with the 1080 x 1920 page.
  static float cover_scale(gfx::Vec2 area);

  explicit RestDayTransition(std::string name = "RestDayTransition");

  void play_transition(int64_t next_day, std::string_view phase_text = "拂晓");
  void finish_immediately();
  bool is_playing() const { return playing_; }
  gfx::Label* seal_label() const { return seal_label_; }
  gfx::Control* composition() const { return composition_; }
  /// The dawn reveal, 0 (night) to 1 (day).
  float reveal_progress() const;
  gfx::AnimationPlayer* animation_player() const { return player_; }

  /// "night", "ink_cloud", "dawn_reveal", "sunrise", "next_day", "complete".
  Signal<const std::string&> phase_changed;
  Signal<> transition_finished;

 protected:
  void _input(const gfx::InputEvent& e) override;
  void _resized() override { apply_layout(); }
  void _exit_tree() override;

 private:
  void build();
  void apply_layout();
  void finish(bool early);

  gfx::AnimationPlayer* player_ = nullptr;
  gfx::Control* composition_ = nullptr;
  gfx::Control* dawn_reveal_ = nullptr;
  gfx::FrameSprite* ink_clouds_ = nullptr;
  gfx::Particles* dust_ = nullptr;
  gfx::Control* seal_ = nullptr;
  gfx::Label* seal_label_ = nullptr;
  bool playing_ = false;
  bool finished_ = true;
};

}  // namespace tv::ui
