/*
 * Plays one journey phase at a time as tweens over a banner and a temporary piece on the map. Each
 * public play call goes to play_path() or play_in_place(), which clear what is left of the last
 * phase, open the banner, place a piece in the caller's parent and start a phase tween. That tween
 * feeds a step function with t from 0 to 1, which drives the progress bar and spawns the effects.
 * Its last callback calls close(), which removes the piece, takes the banner out and emits
 * `finished`; skip() gets there without the exit animation.
 */
#include "ui/components/explore/WastelandJourneyLayer.h"

// Sections: path and counts · building · phases · closing and skip.

#include <algorithm>
#include <cmath>

#include "engine/gfx/Label.h"
#include "engine/gfx/Panel.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ProgressBar.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/animation/UIAnimationLib.h"
#include "ui/animation/UIParticleLib.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using gfx::Color;
using gfx::Vec2;

Vec2 lerp(Vec2 a, Vec2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// Reads the piece's size, so set_size() has to come before this call; otherwise the piece sits off
// its point.
gfx::Control* centred(gfx::Control* piece, Vec2 at) {
  piece->set_position(at - piece->size() * 0.5f);
  return piece;
}

}  // namespace

// ============================================================================
// Path and counts
// ============================================================================

Vec2 WastelandJourneyLayer::path_point(Vec2 from, Vec2 to, float lift, float t) {
  // The control point lies `lift` above the midpoint, as y grows downwards, and the curve itself
  // rises half as far. From (0, 100) to (200, 100) with lift 60 the control is (100, 40), and t =
  // 0.5 gives (100, 70), 30 above the straight line.
  const Vec2 control{(from.x + to.x) * 0.5f, (from.y + to.y) * 0.5f - lift};
  return lerp(lerp(from, control, t), lerp(control, to, t), t);
}

int WastelandJourneyLayer::dust_count(double duration) {
  // One cloud per full quarter second: 1.0 s gives 4, 0.1 s is raised to 1 and 2.0 s is cut from 8
  // to 6. The tiny addend keeps an exact multiple from being floored to one less by rounding.
  return std::clamp(int(std::floor(duration / 0.25 + 1e-9)), 1, 6);
}

int WastelandJourneyLayer::camp_beats(double duration) {
  // Same scheme with 0.45 s per beat: 1.0 s gives 2, 1.8 s gives 4, and 3.0 s is cut from 6 to 5.
  return std::clamp(int(std::floor(duration / 0.45 + 1e-9)), 1, 5);
}

// ============================================================================
// Building
// ============================================================================

WastelandJourneyLayer::WastelandJourneyLayer() : Control("WastelandJourneyLayer") {
  set_full_rect();
  // The layer covers the whole page, so it has to let the pointer through to the map below.
  set_mouse_filter(gfx::MouseFilter::Ignore);
  banner_ = add_child(std::make_unique<gfx::PanelContainer>("JourneyBanner"));
  banner_->set_mouse_filter(gfx::MouseFilter::Ignore);
  // Anchored to both sides with an inset of 60 each, the banner follows the page width; its height
  // stays fixed at 260.
  banner_->set_anchor(gfx::Side::Left, 0);
  banner_->set_anchor(gfx::Side::Right, 1);
  banner_->set_offset(gfx::Side::Left, BANNER_SIDE);
  banner_->set_offset(gfx::Side::Right, -BANNER_SIDE);
  banner_->set_offset(gfx::Side::Top, BANNER_TOP);
  banner_->set_offset(gfx::Side::Bottom, BANNER_TOP + BANNER_HEIGHT);
  banner_->set_style(UIStyle::parchment_style(UIStyle::COLOR_GRAIN_GOLD, UIStyle::COLOR_CARD_PAPER));
  auto* column = banner_->add_child(std::make_unique<gfx::VBoxContainer>("BannerColumn"));
  column->set_separation(14);
  column->set_alignment(gfx::BoxAlignment::Center);
  column->set_mouse_filter(gfx::MouseFilter::Ignore);
  title_ = column->add_child(std::make_unique<gfx::Label>("", "JourneyTitle"));
  title_->set_font(UIStyle::kaiti_title_font(), 36);
  title_->set_color(UIStyle::COLOR_INK);
  title_->set_h_align(gfx::HAlign::Center);
  progress_ = column->add_child(std::make_unique<gfx::ProgressBar>("JourneyProgress"));
  // The step functions write t * 100 here, so the range has to stay 0 to 100.
  progress_->set_range(0, 100);
  progress_->set_custom_minimum_size({0, 20});
  progress_->set_show_percentage(false);
  progress_->set_fill_style(PaperPanel::board({.fill = UIStyle::COLOR_GRAIN_GOLD, .radius = 8}));
  progress_->set_background_style(PaperPanel::board({.fill = UIStyle::COLOR_MUD_WALL, .radius = 8}));
  status_ = column->add_child(std::make_unique<gfx::Label>("", "JourneyStatus"));
  status_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE);
  status_->set_color(UIStyle::COLOR_MUD_WALL);
  status_->set_h_align(gfx::HAlign::Center);
  status_->set_autowrap(true);
  status_->set_max_lines(2);
  status_->set_ellipsis(true);
  banner_->hide();
  hide();
}

WastelandJourneyLayer::~WastelandJourneyLayer() {
  // The tween callbacks capture `this`, so they are stopped before the object goes away.
  kill_tweens();
  end_lifetime();
}

void WastelandJourneyLayer::kill_tweens() {
  // Walks pointers to the members so that each one is also cleared; a second call then finds
  // nothing to kill.
  for (gfx::Tween::Ref* t : {&phase_tween_, &banner_tween_, &piece_tween_}) {
    if (*t) (*t)->kill();
    *t = nullptr;
  }
}

// ============================================================================
// Phases
// ============================================================================

void WastelandJourneyLayer::open(const std::string& title, const std::string& status_text) {
  active_ = true;
  closing_ = false;
  // The step functions use both counters as the index of the next effect. Left over from an
  // earlier phase, they would make the new one skip its first clouds or puffs.
  dust_spawned_ = 0;
  smoke_spawned_ = 0;
  show();
  banner_->show();
  title_->set_text(title);
  status_->set_text(status_text);
  progress_->set_value(0);
  // At its hidden top of -40 the 260 high banner still reaches down to 220, so the zero alpha is
  // what hides it, not the position.
  banner_->set_modulate({1, 1, 1, 0});
  banner_->set_offset(gfx::Side::Top, BANNER_HIDDEN_TOP);
  banner_->set_offset(gfx::Side::Bottom, BANNER_HIDDEN_TOP + BANNER_HEIGHT);
  banner_tween_ = create_tween();
  if (!banner_tween_) return;
  // Fade and slide run together, so the entrance takes 0.25 s in all.
  banner_tween_->set_parallel(true);
  banner_tween_->tween_property(banner_, gfx::ControlProperty::Alpha, 1.f, OPEN_SECONDS);
  // Top and bottom move by the same amount, which keeps the height at 260 during the slide.
  banner_tween_
      ->tween_method<float>(
          [this](float top) {
            banner_->set_offset(gfx::Side::Top, top);
            banner_->set_offset(gfx::Side::Bottom, top + BANNER_HEIGHT);
          },
          BANNER_HIDDEN_TOP, BANNER_TOP, OPEN_SECONDS)
      .set_trans(UIAnimationLib::TRANS_BOUNCE)
      .set_ease(UIAnimationLib::EASE_BOUNCE);
}

void WastelandJourneyLayer::play_travel(Vec2 from_pos, Vec2 to_pos, gfx::Control* marker_parent,
                                        double duration, const std::string& title,
                                        const std::string& status_text) {
  play_path(from_pos, to_pos, marker_parent, duration, TRAVEL_LIFT, true, title, status_text);
}

void WastelandJourneyLayer::play_return(Vec2 from_pos, Vec2 to_pos, gfx::Control* marker_parent,
                                        double duration, const std::string& title,
                                        const std::string& status_text) {
  play_path(from_pos, to_pos, marker_parent, duration, RETURN_LIFT, false, title, status_text);
}

void WastelandJourneyLayer::play_camp(Vec2 pos, gfx::Control* marker_parent, double duration,
                                      const std::string& title, const std::string& status_text) {
  play_in_place(pos, marker_parent, duration, true, title, status_text);
}

void WastelandJourneyLayer::play_scout(Vec2 pos, gfx::Control* marker_parent, double duration,
                                       const std::string& title, const std::string& status_text) {
  play_in_place(pos, marker_parent, duration, false, title, status_text);
}

void WastelandJourneyLayer::play_path(Vec2 from, Vec2 to, gfx::Control* parent, double duration, float lift,
                                      bool dust, const std::string& title, const std::string& status_text) {
  // Stops the old phase before its pieces go, so no earlier step can move a new marker or write to
  // the progress bar. open() follows and resets the counters before the first step.
  kill_tweens();
  remove_pieces();
  open(title, status_text);
  if (parent != nullptr) {
    // No marker picture packaged: the squad's seal.
    auto* m = parent->add_child(std::make_unique<GlyphDisc>("队", "JourneyMarker"));
    m->set_size({64, 64});
    m->set_font(UIStyle::serif_bold_font(), 32);
    m->set_disc_color(UIStyle::COLOR_STAMP_RED);
    m->set_color(UIStyle::COLOR_CARD_PAPER);
    // Raises the marker above siblings with a lower z index in the caller's parent.
    m->set_z_index(5);
    marker_ = centred(m, from);
  }
  // A return passes `dust` as false and leaves no clouds.
  const int clouds = dust ? dust_count(duration) : 0;
  phase_tween_ = create_tween();
  // Captures the path by value, because it runs on later frames, after this call has returned.
  auto step = [this, from, to, lift, clouds, parent](float t) {
    const Vec2 at = path_point(from, to, lift, t);
    if (marker_ != nullptr) centred(marker_, at);
    // The loop also catches up when one frame passes several marks. With 4 clouds the marks are t
    // = 0.2, 0.4, 0.6 and 0.8; a jump from 0.1 to 0.5 spawns two at the same point.
    progress_->set_value(t * 100.0);
    // A cloud for each k / (n + 1) of the way passed, where the marker is then.
    while (dust_spawned_ < clouds && t >= float(dust_spawned_ + 1) / float(clouds + 1)) {
      ++dust_spawned_;
      UIParticleLib::create_dust_cloud(parent, at);
    }
  };
  // Without a tween the journey jumps to its end: full progress, the marker at the target and the
  // clouds all spawned there, then close().
  if (!phase_tween_) {
    step(1.f);
    close();
    return;
  }
  // The lower bound gives a zero or negative duration a short positive run.
  phase_tween_->tween_method<float>(step, 0.f, 1.f, std::max(duration, 0.01));
  phase_tween_->tween_callback([this, to, parent] {
    // Puts the marker exactly on the target before the sparkle; close() then removes it.
    if (marker_ != nullptr) centred(marker_, to);
    UIParticleLib::create_success_sparkle(parent, to);
    close();
  });
}

void WastelandJourneyLayer::play_in_place(Vec2 pos, gfx::Control* parent, double duration, bool camp,
                                          const std::string& title, const std::string& status_text) {
  kill_tweens();
  remove_pieces();
  open(title, status_text);
  gfx::Control* piece = nullptr;
  if (parent != nullptr && camp) {
    auto* fire = parent->add_child(std::make_unique<GlyphDisc>("火", "JourneyCampfire"));
    fire->set_size({72, 72});
    fire->set_font(UIStyle::serif_bold_font(), 36);
    fire->set_disc_color(UIStyle::COLOR_MAP_CAMPFIRE);
    fire->set_color(UIStyle::COLOR_FAMINE_RED);
    campfire_ = piece = fire;
  } else if (parent != nullptr) {
    auto* ring = parent->add_child(std::make_unique<gfx::Panel>("JourneyScoutRing"));
    ring->set_size({80, 80});
    // Radius 40 is half of the 80 side, so the square panel shows as a circle.
    ring->set_style(PaperPanel::board({.fill = UIStyle::COLOR_GRAIN_GOLD.with_alpha(0.25f),
                                       .border = UIStyle::COLOR_GRAIN_GOLD,
                                       .border_width = 3,
                                       .radius = 40}));
    scout_ring_ = piece = ring;
  }
  if (piece != nullptr) {
    piece->set_mouse_filter(gfx::MouseFilter::Ignore);
    // Scaling works around the pivot; with it in the middle the piece pulses in place instead of
    // growing away from its corner.
    piece->set_pivot_offset(piece->size() * 0.5f);
    piece->set_z_index(5);
    centred(piece, pos);
    // Made on the piece rather than on the layer. One pulse lasts 1.0 s for the fire and 1.2 s for
    // the ring, and repeats until close(), skip() or a new phase kills it.
    piece_tween_ = piece->create_tween();
    if (piece_tween_) {
      piece_tween_->set_loops(0);
      const float grow = camp ? 1.12f : 1.4f;
      const double half = camp ? 0.5 : 0.6;
      piece_tween_->tween_property(piece, gfx::ControlProperty::Scale, Vec2{grow, grow}, half);
      piece_tween_->tween_property(piece, gfx::ControlProperty::Scale, Vec2{1, 1}, half);
    }
  }
  // Zero for a scout. The loop below tests the count before it divides by it, so no division by
  // zero occurs.
  const int beats = camp ? camp_beats(duration) : 0;
  phase_tween_ = create_tween();
  const double d = std::max(duration, 0.01);
  auto step = [this, pos, parent, beats, d](float t) {
    // With d = 1.8 and 4 beats the puffs come at 0, 0.45, 0.9 and 1.35 s, so none falls on the
    // end. The 1e-6 absorbs rounding in t * d.
    progress_->set_value(t * 100.0);
    // Beat i at i / b of the time: smoke, and an ember 0.12 s after it.
    while (smoke_spawned_ < beats && t * d + 1e-6 >= d * smoke_spawned_ / beats) {
      ++smoke_spawned_;
      UIParticleLib::create_smoke_puff(parent, {pos.x, pos.y + 6});
      // Held only in a local, so kill_tweens() does not reach it: an ember already due is not
      // cancelled with the phase.
      if (auto ember = create_tween()) {
        ember->tween_interval(0.12);
        ember->tween_callback([parent, pos] {
          UIParticleLib::create_ember_particle(parent, {pos.x, pos.y + 4});
        });
      }
    }
  };
  if (!phase_tween_) {
    close();
    return;
  }
  // Beat 0 is due at time 0, so the first puff appears within this call instead of on the tween's
  // first frame.
  step(0.f);
  phase_tween_->tween_method<float>(step, 0.f, 1.f, d);
  phase_tween_->tween_callback([this, pos, parent] {
    UIParticleLib::create_success_sparkle(parent, pos);
    close();
  });
}

// ============================================================================
// Closing and skip
// ============================================================================

void WastelandJourneyLayer::remove_pieces() {
  // The caller's parent holds these pieces and frees them later, so they are hidden at once and
  // the members cleared; calling this with nothing on the map does nothing.
  for (gfx::Control** piece : {&marker_, &campfire_, &scout_ring_}) {
    if (*piece != nullptr) {
      (*piece)->hide();
      (*piece)->queue_free();
    }
    *piece = nullptr;
  }
}

void WastelandJourneyLayer::close() {
  // Dropping active_ first makes a second close(), or a skip() during the exit, return without
  // doing anything.
  if (!active_) return;
  active_ = false;
  closing_ = true;
  // Only the reference is dropped: the usual caller is this tween's own last callback.
  phase_tween_ = nullptr;
  if (piece_tween_) piece_tween_->kill();
  piece_tween_ = nullptr;
  remove_pieces();
  banner_tween_ = create_tween();
  // Emits last, so a listener that starts the next phase from `finished` does not have its banner
  // hidden again by this function.
  auto done = [this] {
    closing_ = false;
    banner_->hide();
    hide();
    finished.emit();
  };
  if (!banner_tween_) {
    done();
    return;
  }
  // Not parallel, unlike the entrance: 0.15 s of fade, then 0.15 s of slide, then `done`, so
  // `finished` comes about 0.3 s after close().
  banner_tween_->tween_property(banner_, gfx::ControlProperty::Alpha, 0.f, CLOSE_STEP_SECONDS);
  banner_tween_->tween_method<float>(
      [this](float top) {
        banner_->set_offset(gfx::Side::Top, top);
        banner_->set_offset(gfx::Side::Bottom, top + BANNER_HEIGHT);
      },
      BANNER_TOP, BANNER_HIDDEN_TOP, CLOSE_STEP_SECONDS);
  banner_tween_->tween_callback(done);
}

void WastelandJourneyLayer::skip() {
  if (!active_ || closing_) return;
  // Kills the phase tween before anything else, so its final callback cannot reach close() and
  // emit a second time. The state is settled and the layer hidden before the emit, for the same
  // reason as in close().
  kill_tweens();
  progress_->set_value(100);
  active_ = false;
  remove_pieces();
  banner_->hide();
  hide();
  finished.emit();
}

}  // namespace tv::ui
