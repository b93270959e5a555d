/*
 * Plays a short animated flourish at an anchor point, for a start or a completion, and emits
 * feedback_finished when it ends. play resets the parts and picks a timeline, which starts its
 * first tweens at once and queues later beats in steps_ by time. _process advances elapsed_, runs
 * the beats that are due and calls finish at the duration. Tweens go through tween() so that
 * stop_silently can kill them, and reported_ keeps a play from reporting twice. The ring and
 * particles have no nodes: draw paints them from fields that tweens and _process update.
 */
#include "ui/components/village/ConstructionActionFX.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/Canvas.h"
#include "engine/gfx/Label.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

using gfx::Color;
using gfx::ControlProperty;
using gfx::Ease;
using gfx::Trans;
using gfx::Vec2;

namespace {
constexpr float DEG = 3.14159265f / 180.f;
constexpr Color RING_TINT = UIStyle::COLOR_VILLAGE_FX_RING;
}  // namespace

ConstructionActionFX::ConstructionActionFX() : Control("ConstructionActionFX") {
  set_full_rect();
  set_mouse_filter(gfx::MouseFilter::Ignore);
  set_focus_mode(gfx::FocusMode::None);
}

void ConstructionActionFX::_enter_tree() { build_parts(); }

// No signal goes out while leaving the tree. playing_ is now false but reported_ keeps its value,
// and that is what cancel tests.
void ConstructionActionFX::_exit_tree() {
  // Everything stops; a later cancel still reports the unreported play.
  const bool unreported = !reported_;
  stop_silently();
  reported_ = !unreported;
}

void ConstructionActionFX::build_parts() {
  if (built_) return;
  built_ = true;
  // Dust, sparks and the ring are drawn by the overlay itself.
  // The carpenter, his mallet and the scaffold emblem are drawn things, not characters.
  auto part = [this](const char* name, const char* key, Vec2 size) {
    auto* d = add_child(std::make_unique<StandInIcon>(key, name));
    d->set_size(size);
    d->set_custom_minimum_size(size);
    return d;
  };
  worker_ = part("WorkerTexture", "portrait/carpenter", {70, 107});
  mallet_ = part("MalletTexture", "thing/mallet", {64, 62});
  mallet_->set_pivot_offset({52, 52});
  emblem_ = part("EmblemTexture", "thing/scaffold", {78, 78});
  emblem_->set_pivot_offset({39, 39});
  label_ = add_child(std::make_unique<gfx::Label>("", "FloatingLabel"));
  label_->set_font(UIStyle::serif_bold_font(), UIStyle::FONT_MIN_READABLE + 4);
  label_->set_color(UIStyle::COLOR_GRAIN_GOLD);
  label_->set_outline(5, UIStyle::COLOR_INK);
  label_->set_h_align(gfx::HAlign::Center);
  label_->set_mouse_filter(gfx::MouseFilter::Ignore);
  reset_parts();
}

// A tween made with create_tween directly would outlive stop_silently and go on moving parts that
// have been reset.
gfx::Tween::Ref ConstructionActionFX::tween() {
  gfx::Tween::Ref t = create_tween();
  tweens_.push_back(t);
  return t;
}

void ConstructionActionFX::reset_parts() {
  for (gfx::Control* c : {worker_, mallet_, emblem_, static_cast<gfx::Control*>(label_)}) {
    // Parts are null until build_parts has run, and cancel can be called before that.
    if (c == nullptr) continue;
    c->hide();
    c->set_modulate(UIStyle::COLOR_FADED);
    c->set_scale({1, 1});
  }
  if (worker_ != nullptr) worker_->set_position({0, 0});
  if (mallet_ != nullptr) mallet_->set_rotation(-38 * DEG);
  ring_shown_ = false;
  ring_alpha_ = 0;
}

void ConstructionActionFX::stop_silently() {
  // Tweens are killed before the parts are reset, or they would write over the reset values.
  // Queued steps are dropped without running, and particles are left to live out.
  for (gfx::Tween::Ref& t : tweens_)
    if (t) t->kill();
  tweens_.clear();
  steps_.clear();
  playing_ = false;
  reset_parts();
}

void ConstructionActionFX::finish() {
  stop_silently();
  if (reported_) return;
  // Set before the signal, so a handler that calls cancel does not report again; nothing follows
  // the emit, so a handler may also start a new play.
  reported_ = true;
  feedback_finished.emit(kind_);
}

void ConstructionActionFX::cancel() {
  // Nothing is running and no report is owed, so this just tidies up. A play cut off by leaving
  // the tree has reported_ false and goes on to finish.
  if (!playing_ && reported_) {
    reset_parts();
    return;
  }
  finish();
}

void ConstructionActionFX::play(const std::string& kind, Vec2 anchor, const Value& context) {
  const std::string k = kind == "completion" ? "completion" : "start";
  // Outside the tree no timeline is started; the end is reported at once, so a waiting host is not
  // left hanging.
  if (!is_inside_tree()) {
    feedback_finished.emit(kind.empty() ? std::string("start") : k);
    return;
  }
  build_parts();
  stop_silently();
  kind_ = k;
  anchor_ = anchor;
  playing_ = true;
  reported_ = false;
  elapsed_ = 0;
  const std::string label = context.is_object() && context.contains("label") && context["label"].is_string()
                                ? context["label"].get<std::string>()
                                : (k == "completion" ? "落成" : "开工");
  if (k == "completion") {
    duration_ = COMPLETION_DURATION;
    completion_timeline(label);
  } else {
    duration_ = START_DURATION;
    start_timeline(label);
  }
}

void ConstructionActionFX::start_timeline(const std::string& text) {
  const Vec2 a = anchor_;
  const Vec2 mallet_home = a + Vec2{28, -46};
  worker_->set_position(a + Vec2{96, -30});
  worker_->show();
  mallet_->set_position(mallet_home);
  mallet_->set_rotation(-38 * DEG);
  mallet_->show();
  {
    gfx::Tween::Ref t = tween();
    t->set_parallel(true);
    t->tween_property(worker_, ControlProperty::Alpha, 1.f, 0.16);
    t->tween_property(worker_, ControlProperty::Position, a + Vec2{52, -30}, 0.22)
        .set_trans(Trans::Sine)
        .set_ease(Ease::Out);
    t->tween_property(mallet_, ControlProperty::Alpha, 1.f, 0.16);
  }
  for (int i = 0; i < 3; ++i) {
    const double strike = STRIKE_TIMES[i];
    // The downswing starts 0.07 s early so that it lands on the strike: for a strike at 0.50 it
    // runs from 0.43 to 0.50 and is back up at 0.66. Captures are by value because the steps run
    // after this method has returned.
    steps_.push_back({strike - 0.07, [this, a] {
                        gfx::Tween::Ref t = tween();
                        t->tween_property(mallet_, ControlProperty::Rotation, 14 * DEG, 0.07)
                            .set_trans(Trans::Quad)
                            .set_ease(Ease::In);
                        t->tween_property(mallet_, ControlProperty::Rotation, -38 * DEG, 0.16)
                            .set_trans(Trans::Sine)
                            .set_ease(Ease::Out);
                        gfx::Tween::Ref lean = tween();
                        // Reads x when the step runs, so the lean moves the worker down 8 and back
                        // up without pulling him sideways.
                        const float x = worker_->position().x;
                        lean->tween_property(worker_, ControlProperty::Position, Vec2{x, a.y - 22}, 0.07);
                        lean->tween_property(worker_, ControlProperty::Position, Vec2{x, a.y - 30}, 0.16);
                      }});
    steps_.push_back({strike, [this, a, i, mallet_home] {
                        burst(a + Vec2{0, -8}, false);
                        sound(AudioManagerClass::SFX_INVENTORY_WOOD, i == 2 ? -2.f : -4.f,
                              i == 0 ? 0.95f : (i == 1 ? 1.05f : 0.9f));
                        gfx::Tween::Ref t = tween();
                        t->tween_property(mallet_, ControlProperty::Position, mallet_home + Vec2{0, 3}, 0.05);
                        t->tween_property(mallet_, ControlProperty::Position, mallet_home, 0.09);
                      }});
  }
  steps_.push_back({1.1, [this, a] {
                      emblem_->set_position(a + Vec2{-38, -104});
                      emblem_->set_scale({0.6f, 0.6f});
                      emblem_->show();
                      gfx::Tween::Ref t = tween();
                      t->set_parallel(true);
                      t->tween_property(emblem_, ControlProperty::Alpha, 0.95f, 0.14);
                      t->tween_property(emblem_, ControlProperty::Scale, Vec2{1, 1}, 0.3)
                          .set_trans(Trans::Back)
                          .set_ease(Ease::Out);
                      // Waits 0.34 s, until the rise to 0.95 (0.14 s) and the growth (0.30 s) are
                      // done: the emblem is gone at 1.1 + 0.54 = 1.64 s.
                      t->tween_property(emblem_, ControlProperty::Alpha, 0.f, 0.2).set_delay(0.34);
                    }});
  steps_.push_back({1.3, [this, a, text] {
                      float_label(text);
                      gfx::Tween::Ref t = tween();
                      t->set_parallel(true);
                      t->tween_property(worker_, ControlProperty::Alpha, 0.f, 0.22);
                      t->tween_property(worker_, ControlProperty::Position, a + Vec2{104, -30}, 0.26)
                          .set_trans(Trans::Sine)
                          .set_ease(Ease::In);
                      t->tween_property(mallet_, ControlProperty::Alpha, 0.f, 0.2);
                    }});
}

void ConstructionActionFX::completion_timeline(const std::string& text) {
  ring_shown_ = true;
  ring_scale_ = 0.4f;
  ring_alpha_ = 0;
  {
    gfx::Tween::Ref t = tween();
    t->set_parallel(true);
    t->tween_method<float>([this](float v) { ring_alpha_ = v; }, 0.f, 0.72f, 0.14);
    t->tween_method<float>([this](float v) { ring_scale_ = v; }, 0.4f, 1.35f, 0.52)
        .set_trans(Trans::Sine)
        .set_ease(Ease::Out);
    // Alpha reaches 0.72 at 0.14 s, holds to 0.20 and is 0 at 0.54, just after the ring stops
    // growing at 0.52.
    t->tween_method<float>([this](float v) { ring_alpha_ = v; }, 0.72f, 0.f, 0.34).set_delay(0.2);
  }
  steps_.push_back({0.2, [this] {
                      burst(anchor_ + Vec2{0, -18}, true);
                      sound(AudioManagerClass::SFX_STAMP_SEAL, -3.f, 1.f);
                    }});
  steps_.push_back({0.55, [this, text] {
                      sound(AudioManagerClass::SFX_FEEDBACK_SUCCESS, -4.f, 1.f);
                      float_label(text);
                    }});
}

void ConstructionActionFX::float_label(const std::string& text) {
  label_->set_text(text);
  // Measured after the text is set. A text 200 wide starts at anchor x - 100; one 90 wide gets 140
  // and starts at x - 70, centred by the label's alignment.
  const float w = std::max(140.f, label_->get_minimum_size().x);
  label_->set_size({w, label_->get_minimum_size().y});
  label_->set_position(anchor_ + Vec2{-w / 2, -70});
  label_->show();
  gfx::Tween::Ref t = tween();
  t->set_parallel(true);
  t->tween_property(label_, ControlProperty::Alpha, 1.f, 0.16);
  t->tween_property(label_, ControlProperty::Position, Vec2{anchor_.x - w / 2, anchor_.y - 116}, 0.62)
      .set_trans(Trans::Sine)
      .set_ease(Ease::Out);
  t->tween_property(label_, ControlProperty::Alpha, 0.f, 0.26).set_delay(0.34);
}

void ConstructionActionFX::burst(Vec2 at, bool sparks) {
  auto rnd = [this] {
    // A linear congruential step, kept in seed_ so that bursts differ. Its low bits repeat
    // soonest, so the lowest eight are dropped.
    seed_ = seed_ * 1664525u + 1013904223u;
    return float(seed_ >> 8) / float(1u << 24);
  };
  const int count = sparks ? 18 : 14;
  const float spread = (sparks ? 48.f : 62.f) * DEG;
  for (int i = 0; i < count; ++i) {
    // -pi/2 points up, as y grows downward. A draw of 0.75 gives (1.5 - 1) * 62 = 31 degrees off
    // vertical for dust.
    const float angle = -3.14159265f / 2 + (rnd() * 2 - 1) * spread;
    const float speed = sparks ? 70 + rnd() * 80 : 45 + rnd() * 65;
    const float r = rnd() * 14, t = rnd() * 6.2831853f;
    Particle p;
    p.pos = at + Vec2{std::cos(t) * r, std::sin(t) * r};
    p.vel = Vec2{std::cos(angle), std::sin(angle)} * speed;
    p.life = sparks ? 0.7f : 0.55f;
    // Dust with a draw of 0.5 starts at about -0.041 and stays still and unseen for that many
    // seconds.
    p.age = -rnd() * 0.15f * p.life;  // all out within the first 15 % of a life
    p.size = (sparks ? 0.06f + rnd() * 0.08f : 0.08f + rnd() * 0.12f) * 64;
    p.color = sparks ? UIStyle::COLOR_VILLAGE_FX_SPARK : UIStyle::COLOR_VILLAGE_FX_DUST;
    p.gravity = sparks ? -40.f : 210.f;
    particles_.push_back(p);
  }
}

void ConstructionActionFX::sound(const char* path, float db, float pitch) {
  if (AudioManagerClass* audio = AudioManagerClass::find(this))
    audio->play_sfx(std::string(AudioManagerClass::SFX_BASE) + path, db, pitch);
}

void ConstructionActionFX::_process(double delta) {
  for (Particle& p : particles_) {
    p.age += float(delta);
    if (p.age < 0) continue;
    p.vel.y += p.gravity * float(delta);
    p.pos = p.pos + p.vel * float(delta);
  }
  particles_.erase(
      std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.life; }),
      particles_.end());
  // Particles move before this test, so dust from a finished or cancelled play still settles.
  if (!playing_) return;
  elapsed_ += delta;
  // Steps run in time order; one may not outlive a replacement made from inside it.
  while (playing_ && !steps_.empty()) {
    auto next = std::min_element(steps_.begin(), steps_.end(),
                                 [](const Step& a, const Step& b) { return a.at < b.at; });
    if (next->at > elapsed_ + 1e-9) break;
    // Moved out and erased first, since run may clear steps_ and would otherwise destroy the
    // function being executed.
    std::function<void()> run = std::move(next->run);
    steps_.erase(next);
    run();
  }
  // Checked after the steps, so beats due in the last frame still run; playing_ is tested again
  // because a step may have ended the play.
  if (playing_ && elapsed_ + 1e-9 >= duration_) finish();
}

void ConstructionActionFX::draw(gfx::Canvas& cv) {
  if (ring_shown_ && ring_alpha_ > 0.01f) {
    const float r = 95 * ring_scale_;
    cv.draw_ring(anchor_, r * 0.7f, r, RING_TINT.with_alpha(ring_alpha_));
  }
  for (const Particle& p : particles_) {
    if (p.age < 0) continue;
    const float t = p.age / p.life;
    // Grows from 0.2 to full size over the first 30 % of life, then shrinks towards 0: t = 0.15
    // gives 0.6, t = 0.65 gives 0.5. size is a diameter, hence the half below.
    const float k = t < 0.3f ? 0.2f + (t / 0.3f) * 0.8f : 1.f - (t - 0.3f) / 0.7f;
    cv.draw_circle(p.pos, std::max(1.f, p.size * k * 0.5f), p.color);
  }
}

}  // namespace tv::ui
