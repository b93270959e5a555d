#pragma once
// ConstructionActionFX: the short effect over the build map when a
// construction starts (a carpenter walks in, strikes three times with dust
// and a wood knock, a scaffold emblem pops, a label rises; 1.6 s) or a
// finished one is accepted (an amber ring swells, sparks burst with a seal
// stamp and a success snap, a label rises; 1.5 s).
//
// Invariants: a transparent overlay that ignores the pointer; each play
// reports feedback_finished at most once — at its end, on cancel, or at once
// when the effect is outside the tree; a play replaced by a new one is never
// reported and none of its steps runs afterwards. Without an audio manager
// the timeline runs silently and on time.
// Parts by name: DustParticles, SparkParticles, FlashRing, WorkerTexture,
// MalletTexture, EmblemTexture, FloatingLabel.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/Tween.h"

namespace tv::gfx {
class Label;
}

namespace tv::ui {

class ConstructionActionFX : public gfx::Control {
 public:
  static constexpr double START_DURATION = 1.6;
  static constexpr double COMPLETION_DURATION = 1.5;
  static constexpr double STRIKE_TIMES[3] = {0.28, 0.62, 0.96};

  ConstructionActionFX();

  /// "completion" plays the completion; anything else the start. Only `label` of the context is read.
  void play(const std::string& kind, gfx::Vec2 anchor, const Value& context = Value::object());
  void cancel();
  bool is_playing() const { return playing_; }
  const std::string& current_kind() const { return kind_; }

  Signal<const std::string&> feedback_finished;

  void draw(gfx::Canvas& canvas) override;

 protected:
  void _enter_tree() override;
  void _exit_tree() override;
  void _process(double delta) override;
  bool is_animating() const override { return playing_ || !particles_.empty(); }

 private:
  struct Step {
    double at;
    std::function<void()> run;
  };
  struct Particle {
    gfx::Vec2 pos, vel;
    float life, age, size;
    gfx::Color color;
    float gravity;
  };
  void build_parts();
  void stop_silently();
  void reset_parts();
  void finish();
  void start_timeline(const std::string& label);
  void completion_timeline(const std::string& label);
  void float_label(const std::string& text);
  void burst(gfx::Vec2 at, bool sparks);
  void sound(const char* path, float db, float pitch);
  gfx::Tween::Ref tween();

  bool built_ = false, playing_ = false, reported_ = true;
  std::string kind_ = "start";
  gfx::Vec2 anchor_{};
  double elapsed_ = 0, duration_ = 0;
  std::vector<Step> steps_;
  std::vector<gfx::Tween::Ref> tweens_;
  std::vector<Particle> particles_;
  float ring_scale_ = 0.4f, ring_alpha_ = 0;
  bool ring_shown_ = false;
  uint32_t seed_ = 7;

  gfx::Control* worker_ = nullptr;
  gfx::Control* mallet_ = nullptr;
  gfx::Control* emblem_ = nullptr;
  gfx::Label* label_ = nullptr;
};

}  // namespace tv::ui
