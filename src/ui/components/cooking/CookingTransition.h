#pragma once
// CookingTransition: the full-screen card that announces a served pot: the
// screen dims, a warm glow lights, a parchment card reads "<dish> · 出锅" over
// the quality in brush letters, a seal drops on it, five puffs of steam rise,
// then everything fades and `transition_finished` is emitted, 1.16 s after
// the show began.
//
// Invariants:
//  - Built once, when it enters the tree; a show only resets parts and
//    starts tweens, each tracked so a replay, finish_immediately or leaving
//    the tree kills them all.
//  - While it plays it takes every press; at rest it is hidden and lets input through.
//  - `transition_finished` comes once per show that is not cut short by a
//    replay or by leaving the tree; finish_immediately finishes at once and
//    does nothing when already finished.
//  - The seal and the steam textures are not packaged: a red seal with a
//    character and soft drawn puffs stand in.
// Parts by name: Scrim, WarmGlow, SteamPuff0..4, CardShadow, Card, RecipeLabel,
// QualityLabel, Seal.

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/Tween.h"

namespace tv::gfx {
class ColorRect;
class Label;
class Panel;
}  // namespace tv::gfx

namespace tv::ui {

class GlyphDisc;

class CookingTransition : public gfx::Control {
 public:
  static constexpr double DURATION = 1.16;
  /// The colour of a quality tier ("普通" for any other text).
  static gfx::Color quality_color(const std::string& quality);
  /// The card's rect for a screen of `size`: min(560, 0.82 W) by 264 around 0.435 H.
  static gfx::Rect2 card_rect(gfx::Vec2 size);

  CookingTransition();
  ~CookingTransition() override;

  void play_transition(const std::string& quality, const std::string& recipe_name);
  void finish_immediately();
  bool is_playing() const { return is_visible() && !finished_; }
  std::string recipe_text() const;
  std::string quality_text() const;

  Signal<> transition_finished;

 protected:
  void _enter_tree() override;
  void _exit_tree() override;
  void _resized() override;
  void _gui_input(const gfx::InputEvent& e) override;

 private:
  class Puff;
  void build();
  void layout();
  gfx::Tween& track();
  void kill_tweens();
  void finish();

  bool built_ = false;
  bool finished_ = false;
  std::vector<gfx::Tween::Ref> tweens_;
  gfx::ColorRect* scrim_ = nullptr;
  gfx::Panel* glow_ = nullptr;
  std::array<Puff*, 5> puffs_{};
  gfx::Panel* shadow_ = nullptr;
  gfx::Panel* card_ = nullptr;
  gfx::Label* recipe_ = nullptr;
  gfx::Label* quality_ = nullptr;
  GlyphDisc* seal_ = nullptr;
};

}  // namespace tv::ui
