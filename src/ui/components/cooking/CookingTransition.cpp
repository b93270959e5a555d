/*
 * Plays a short serving show over the screen: a scrim darkens it, a parchment card with recipe,
 * quality and seal pops in, steam puffs rise, and everything fades. The children are built once,
 * on entering the tree or at the first play. play_transition puts them in their starting pose and
 * lays all steps on one parallel tween, where delays alone set the order. The callback at DURATION
 * and finish_immediately both end in finish, which hides the overlay, lets the pointer through
 * again and emits transition_finished.
 */
#include "ui/components/cooking/CookingTransition.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Text.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Panel.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

using gfx::Color;
using gfx::ControlProperty;
using gfx::Ease;
using gfx::Trans;
using gfx::Vec2;

// A soft warm puff: overlapping discs whose edges fade, in the fixed smoke colour.
class CookingTransition::Puff : public gfx::Control {
 public:
  explicit Puff(std::string name) : gfx::Control(std::move(name)) {
    set_mouse_filter(gfx::MouseFilter::Ignore);
  }
  void draw(gfx::Canvas& canvas) override {
    const Vec2 c = size() * 0.5f;
    const float r = std::min(size().x, size().y) * 0.5f;
    // The discs share a centre, so their alpha builds up inwards: the middle lies under six layers
    // of 0.12, about 1 - 0.88^6 = 0.54 opaque, while the rim has one. The smaller discs, shifted
    // up and to the right, keep the puff from looking perfectly round.
    for (int ring = 6; ring >= 1; --ring) {
      const float f = float(ring) / 6.f;
      canvas.draw_circle(c, r * f, UIStyle::COLOR_COOKING_STEAM.with_alpha(0.12f));
      canvas.draw_circle(c + Vec2{r * 0.28f * f, -r * 0.2f * f}, r * 0.55f * f,
                         UIStyle::COLOR_COOKING_STEAM.with_alpha(0.08f));
    }
  }
};

// Matches the exact wording; any other text, including an empty one, gets the plain colour.
Color CookingTransition::quality_color(const std::string& quality) {
  if (quality == "火候正好") return UIStyle::COLOR_COOKING_QUALITY_PERFECT;
  if (quality == "可口") return UIStyle::COLOR_COOKING_QUALITY_TASTY;
  if (quality == "将就") return UIStyle::COLOR_COOKING_QUALITY_MAKESHIFT;
  return UIStyle::COLOR_COOKING_QUALITY_PLAIN;
}

// The width is 82% of the area up to 560, a cap reached at about 683. The card's centre sits at
// 43.5% of the height: an area of 400 x 800 gives a width of 328 at x = 36 and a top of 348 - 132
// = 216.
gfx::Rect2 CookingTransition::card_rect(Vec2 size) {
  const float w = std::min(560.f, 0.82f * size.x);
  return {{(size.x - w) / 2, 0.435f * size.y - 132}, {w, 264}};
}

CookingTransition::CookingTransition() : gfx::Control("CookingTransition") {
  set_full_rect();
  set_z_index(200);
  set_mouse_filter(gfx::MouseFilter::Ignore);
  hide();
}

CookingTransition::~CookingTransition() { end_lifetime(); }

void CookingTransition::_enter_tree() {
  // Re-entering the tree keeps the children made the first time and only lays them out again.
  if (!built_) build();
  layout();
}

void CookingTransition::_exit_tree() {
  // Leaving the screen cuts the show short without a signal.
  kill_tweens();
}

void CookingTransition::_resized() {
  // A resize can come before build, when the children layout writes to are still null.
  if (built_) layout();
}

void CookingTransition::_gui_input(const gfx::InputEvent& e) {
  // While the show is visible it swallows pointer events, so taps do not act on the screen below.
  if (is_visible() && e.is_pointer()) accept_event();
}

void CookingTransition::build() {
  built_ = true;
  // Children are added from back to front: scrim, glow, puffs, shadow, card. The steam thus rises
  // behind the card.
  scrim_ = make_child<gfx::ColorRect>(UIStyle::COLOR_COOKING_SERVE_SCRIM, "Scrim");
  scrim_->set_full_rect();
  scrim_->set_mouse_filter(gfx::MouseFilter::Ignore);
  glow_ = make_child<gfx::Panel>("WarmGlow");
  glow_->set_style(PaperPanel::board({.fill = UIStyle::COLOR_COOKING_SERVE_GLOW, .radius = 140}));
  glow_->set_mouse_filter(gfx::MouseFilter::Ignore);
  for (size_t i = 0; i < puffs_.size(); ++i) {
    puffs_[i] = add_child(std::make_unique<Puff>(fmt("SteamPuff%d", int64_t(i))));
    puffs_[i]->hide();
  }
  shadow_ = make_child<gfx::Panel>("CardShadow");
  shadow_->set_style(PaperPanel::board({.fill = UIStyle::COLOR_COOKING_SERVE_SHADOW, .radius = 8}));
  shadow_->set_mouse_filter(gfx::MouseFilter::Ignore);
  card_ = make_child<gfx::Panel>("Card");
  card_->set_style(UIStyle::parchment_texture_stylebox());
  card_->set_mouse_filter(gfx::MouseFilter::Ignore);
  // The labels and the seal are children of the card, so their positions count from its corner and
  // its scaling carries them along.
  recipe_ = card_->make_child<gfx::Label>("", "RecipeLabel");
  recipe_->set_font(UIStyle::sans_bold_font(), 30);
  recipe_->set_color(UIStyle::COLOR_INK);
  recipe_->set_outline(2, UIStyle::COLOR_COOKING_SERVE_RECIPE_OUTLINE);
  quality_ = card_->make_child<gfx::Label>("", "QualityLabel");
  quality_->set_font(UIStyle::brush_title_font(), 60);
  quality_->set_outline(4, UIStyle::COLOR_COOKING_SERVE_QUALITY_OUTLINE);
  for (gfx::Label* l : {recipe_, quality_}) {
    l->set_h_align(gfx::HAlign::Center);
    l->set_v_align(gfx::VAlign::Center);
    l->set_mouse_filter(gfx::MouseFilter::Ignore);
  }
  seal_ = card_->add_child(std::make_unique<GlyphDisc>("印", "Seal"));
  seal_->set_square(true);
  seal_->set_font(UIStyle::brush_title_font(), 44);
  seal_->set_color(UIStyle::COLOR_CARD_PAPER);
  seal_->set_disc_color(UIStyle::COLOR_STAMP_RED);
}

void CookingTransition::layout() {
  Vec2 s = size();
  // Before the first layout pass the control may have no size yet; the parent's size stands in.
  if (s.x <= 0 || s.y <= 0) s = parent_size_for_anchors();
  const gfx::Rect2 card = card_rect(s);
  card_->set_anchors_preset(gfx::LayoutPreset::TopLeft);
  card_->set_position(card.pos);
  card_->set_size(card.size);
  // The pivot in the middle makes the card grow from its centre when play_transition scales it
  // from 0.94 to 1.
  card_->set_pivot_offset(card.size * 0.5f);
  shadow_->set_anchors_preset(gfx::LayoutPreset::TopLeft);
  shadow_->set_position(card.pos + Vec2{0, 10});
  shadow_->set_size(card.size);
  glow_->set_anchors_preset(gfx::LayoutPreset::TopLeft);
  glow_->set_position({0.5f * s.x - 170, 0.46f * s.y - 135});
  glow_->set_size({340, 270});
  recipe_->set_position({30, 44});
  recipe_->set_size({card.size.x - 60, 44});
  quality_->set_position({30, 96});
  quality_->set_size({card.size.x - 60, 82});
  // This resting place, (456, 22) on a card 560 wide, is also where the seal's tween in
  // play_transition ends; change the two together.
  seal_->set_position({card.size.x - 104, 22});
  seal_->set_size({78, 84});
  seal_->set_pivot_offset({39, 42});
}

// Steps on a parallel tween all count their delays from the same start. The reference is kept so
// that kill_tweens can stop it.
gfx::Tween& CookingTransition::track() {
  gfx::Tween::Ref t = create_tween();
  t->set_parallel(true);
  tweens_.push_back(t);
  return *t;
}

void CookingTransition::kill_tweens() {
  for (auto& t : tweens_)
    if (t) t->kill();
  tweens_.clear();
}

std::string CookingTransition::recipe_text() const { return recipe_ ? recipe_->text() : std::string(); }
std::string CookingTransition::quality_text() const { return quality_ ? quality_->text() : std::string(); }

void CookingTransition::play_transition(const std::string& quality, const std::string& recipe_name) {
  if (!built_) build();
  // A replay drops the running show without its signal. The old tween must go first, or its finish
  // callback would cut the new show short.
  kill_tweens();
  finished_ = false;
  // Gives the card its current size, which card_w below is read from.
  layout();
  const Vec2 s = size().x > 0 ? size() : parent_size_for_anchors();
  const float card_w = card_->size().x;
  recipe_->set_text(fmt("%s · 出锅", recipe_name));
  quality_->set_text(quality);
  const Color q = quality_color(quality);
  quality_->set_color(UIStyle::darkened(q, 0.22f));

  // From here to show() everything is put in its starting pose, since an earlier play may have
  // left the parts faded, moved or scaled. The seal starts at y = -6, 28 above its resting place,
  // and drops in.
  scrim_->set_color(UIStyle::COLOR_COOKING_SERVE_SCRIM);
  glow_->set_modulate(UIStyle::COLOR_COOKING_SERVE_GLOW_TINT);
  card_->set_modulate({1, 1, 1, 0});
  card_->set_scale({0.94f, 0.94f});
  shadow_->set_modulate({1, 1, 1, 0});
  seal_->set_modulate({1, 1, 1, 0});
  seal_->set_position({card_w - 104, -6});
  seal_->set_scale({1.1f, 1.1f});
  quality_->set_position({30, 96});
  for (Puff* p : puffs_) p->hide();
  show();
  // Blocks the pointer for the length of the show; finish sets it back to Ignore.
  set_mouse_filter(gfx::MouseFilter::Stop);

  // In seconds: the scrim is up at 0.10, card and seal have landed at 0.26, the quality text
  // settles at 0.36, and the fade-out runs from 0.82 to 1.16.
  gfx::Tween& t = track();
  gfx::ColorRect* scrim = scrim_;
  t.tween_method<float>(
      [scrim](float a) { scrim->set_color(UIStyle::COLOR_COOKING_SERVE_SCRIM.with_alpha(a)); }, 0.f, 0.48f,
      0.10);
  t.tween_property(card_, ControlProperty::Alpha, 1.f, 0.16)
      .set_delay(0.10)
      .set_trans(Trans::Sine)
      .set_ease(Ease::Out);
  t.tween_property(card_, ControlProperty::Scale, Vec2{1, 1}, 0.16)
      .set_delay(0.10)
      .set_trans(Trans::Back)
      .set_ease(Ease::Out);
  t.tween_property(shadow_, ControlProperty::Alpha, 1.f, 0.16).set_delay(0.10);
  t.tween_property(seal_, ControlProperty::Alpha, 1.f, 0.14).set_delay(0.12);
  t.tween_property(seal_, ControlProperty::Position, Vec2{card_w - 104, 22}, 0.14)
      .set_delay(0.12)
      .set_trans(Trans::Back)
      .set_ease(Ease::Out);
  t.tween_property(seal_, ControlProperty::Scale, Vec2{1, 1}, 0.14)
      .set_delay(0.12)
      .set_trans(Trans::Back)
      .set_ease(Ease::Out);
  t.tween_property(quality_, ControlProperty::Position, Vec2{30, 92}, 0.16)
      .set_delay(0.20)
      .set_trans(Trans::Sine)
      .set_ease(Ease::Out);
  // The second alpha step on the same card. Its delay has to stay beyond 0.26, where the first one
  // ends, or both would write the alpha at once.
  t.tween_property(card_, ControlProperty::Alpha, 0.f, 0.34)
      .set_delay(0.82)
      .set_trans(Trans::Sine)
      .set_ease(Ease::In);
  t.tween_property(shadow_, ControlProperty::Alpha, 0.f, 0.30).set_delay(0.82);
  t.tween_property(seal_, ControlProperty::Alpha, 0.f, 0.24).set_delay(0.82);
  t.tween_property(glow_, ControlProperty::Alpha, 0.f, 0.30).set_delay(0.82);
  t.tween_method<float>(
       [scrim](float a) { scrim->set_color(UIStyle::COLOR_COOKING_SERVE_SCRIM.with_alpha(a)); }, 0.48f, 0.f,
       0.34)
      .set_delay(0.82);
  // Counted from the start of the show, not from the last step, so a longer fade-out needs a
  // DURATION that still covers it.
  t.tween_callback([this] { finish(); }).set_delay(DURATION);

  for (size_t i = 0; i < puffs_.size(); ++i) {
    Puff* p = puffs_[i];
    // Spreads the puffs sideways in steps of 36: i = 0 starts at -72, i = 2 at the middle. Taking
    // off 54, half the puff's size, centres each on its point, and the outer ones start slightly
    // lower, by 5.76 at -72.
    const float lateral = -72.f + 36.f * float(i);
    const Vec2 at{0.5f * s.x + lateral - 54, 0.49f * s.y + 12 + 0.08f * std::fabs(lateral)};
    p->set_anchors_preset(gfx::LayoutPreset::TopLeft);
    p->set_position(at);
    p->set_size({108, 108});
    p->set_pivot_offset({54, 54});
    p->set_scale({0.48f, 0.48f});
    p->set_modulate({1, 1, 1, 0});
    p->show();
    // Each puff starts 0.035 after the one before, so they rise one after another.
    const double wait = 0.2 + 0.035 * double(i);
    t.tween_property(p, ControlProperty::Alpha, 0.46f, 0.14).set_delay(wait);
    // Puffs fan out as they rise, and later ones climb higher: i = 0 moves 20.16 to the left and
    // 98 up, i = 2 goes straight up by 122.
    t.tween_property(p, ControlProperty::Position, at + Vec2{0.28f * lateral, -98.f - 12.f * float(i)}, 0.56)
        .set_delay(wait)
        .set_trans(Trans::Sine)
        .set_ease(Ease::Out);
    t.tween_property(p, ControlProperty::Scale, Vec2{1.12f, 1.12f}, 0.56)
        .set_delay(wait)
        .set_trans(Trans::Sine)
        .set_ease(Ease::Out);
    // Fading begins when the rise ends: i = 0 is gone at 0.2 + 0.56 + 0.26 = 1.02.
    t.tween_property(p, ControlProperty::Alpha, 0.f, 0.26).set_delay(wait + 0.56);
  }
}

// Skips to the end through the same finish, so listeners still get transition_finished. The tweens
// are killed first so that their own callback cannot follow.
void CookingTransition::finish_immediately() {
  if (finished_) return;
  kill_tweens();
  finish();
}

void CookingTransition::finish() {
  if (finished_) return;
  finished_ = true;
  // The pointers are null when the show ends before build has run.
  for (Puff* p : puffs_)
    if (p) p->hide();
  set_mouse_filter(gfx::MouseFilter::Ignore);
  hide();
  // Emitted last, with the overlay already hidden and marked finished, so a listener that starts
  // another play from here does not have it undone by the lines above.
  transition_finished.emit();
}

}  // namespace tv::ui
