#include "ui/guide/GuideOverlay.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/Button.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/Panel.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/guide/TargetBox.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

gfx::Rect2 bounding(const gfx::Rect2& a, const gfx::Rect2& b) {
  const gfx::Vec2 lo{std::min(a.pos.x, b.pos.x), std::min(a.pos.y, b.pos.y)};
  const gfx::Vec2 hi{std::max(a.end().x, b.end().x), std::max(a.end().y, b.end().y)};
  return {lo, hi - lo};
}

// The card a target sits on (the mainline card round its button): the step
// talks about what that card says, so the guide's card keeps off it too. A
// board as large as half the screen is the page's, not the target's.
const gfx::Control* holding_card(const gfx::Control& target, gfx::Vec2 screen) {
  for (const gfx::Control* p = target.parent_control(); p != nullptr; p = p->parent_control()) {
    if (dynamic_cast<const gfx::PanelContainer*>(p) == nullptr &&
        dynamic_cast<const gfx::Panel*>(p) == nullptr)
      continue;
    const gfx::Rect2 box = on_screen_box(*p);
    if (box.size.y * 2.f > screen.y || box.size.x > screen.x + 1.f) return nullptr;
    return p;
  }
  return nullptr;
}

// The card the target is drawn over when none holds it: the router's back
// button floats over the page's date band, and a card put just under the
// button lay over the band's second line on a narrow phone. The nearest
// panel drawn beneath the target's centre, of the same size limits.
const gfx::Control* card_beneath(const gfx::Control& target, const gfx::Control& overlay, gfx::Vec2 screen) {
  gfx::Viewport* vp = target.viewport();
  if (vp == nullptr) return nullptr;
  const gfx::Rect2 box = on_screen_box(target);
  const gfx::Vec2 centre = box.pos + box.size * 0.5f;
  const gfx::Control* found = nullptr;
  for (const gfx::Control* c : vp->controls_in_draw_order()) {
    if (c == &target) break;
    if (c == &overlay || overlay.is_ancestor_of(c) || !c->is_visible_in_tree()) continue;
    if (dynamic_cast<const gfx::PanelContainer*>(c) == nullptr &&
        dynamic_cast<const gfx::Panel*>(c) == nullptr)
      continue;
    const gfx::Rect2 r = on_screen_box(*c);
    if (r.size.y * 2.f > screen.y || r.size.x > screen.x + 1.f || !r.has_point(centre)) continue;
    found = c;
  }
  return found;
}

void style_button(gfx::Button* b, const char* kind) {
  b->set_custom_minimum_size({0, float(UIStyle::SMALL_BUTTON_HEIGHT)});
  b->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_BUTTON);
  ButtonLook::stamp(kind).text(UIStyle::COLOR_INK).disabled_text(UIStyle::COLOR_DISABLED).apply(b);
}

}  // namespace

GuideOverlay::GuideOverlay() : Control(NODE_NAME) { build(); }

GuideOverlay::~GuideOverlay() { end_lifetime(); }

void GuideOverlay::build() {
  set_full_rect();
  set_mouse_filter(gfx::MouseFilter::Ignore);
  blocker_ = make_child<gfx::ColorRect>(SCRIM_COLOR, "Blocker");
  blocker_->set_full_rect();
  blocker_->set_color(SCRIM_COLOR);
  blocker_->set_mouse_filter(gfx::MouseFilter::Stop);
  dim_.build(*this, SCRIM_COLOR);
  highlight_ = make_child<gfx::Panel>("TargetHighlight");
  highlight_->set_style(PaperPanel::board({.fill = UIStyle::COLOR_GUIDE_FRAME_FILL,
                                           .border = UIStyle::COLOR_GRAIN_GOLD,
                                           .border_width = 4,
                                           .radius = 18}));
  highlight_->set_mouse_filter(gfx::MouseFilter::Ignore);
  highlight_->hide();

  card_ = make_child<gfx::PanelContainer>("GuideCard");
  card_->set_style(UIStyle::parchment_style(UIStyle::COLOR_STAMP_RED, UIStyle::COLOR_CARD_PAPER));
  card_->set_mouse_filter(gfx::MouseFilter::Stop);
  auto* margin = card_->make_child<gfx::MarginContainer>("Margin");
  margin->set_margin_all(28);
  auto* box = margin->make_child<gfx::VBoxContainer>("VBox");
  box->set_separation(14);
  title_ = box->make_child<gfx::Label>("", "TitleLabel");
  title_->set_font(UIStyle::brush_title_font(), UIStyle::FONT_SECTION_TITLE);
  title_->set_color(UIStyle::COLOR_INK);
  body_ = box->make_child<gfx::Label>("", "BodyLabel");
  body_->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_BODY);
  body_->set_color(UIStyle::COLOR_MUD_WALL);
  body_->set_autowrap(true);
  body_->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  hint_ = box->make_child<gfx::Label>("", "TargetLabel");
  hint_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_CAPTION);
  hint_->set_color(UIStyle::COLOR_FAMINE_RED);
  hint_->set_autowrap(true);
  auto* buttons = box->make_child<gfx::HBoxContainer>("Buttons");
  buttons->set_separation(20);
  buttons->set_alignment(gfx::BoxAlignment::Center);
  next_ = buttons->make_child<gfx::Button>(NEXT_TEXT, "NextButton");
  skip_ = buttons->make_child<gfx::Button>(SKIP_TEXT, "SkipButton");
  style_button(next_, "primary");
  style_button(skip_, "secondary");
  next_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  skip_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  next_->pressed.connect(this, [this] { next_requested.emit(); });
  skip_->pressed.connect(this, [this] { skip_guide(); });
  card_->set_size({CARD_WIDTH, CARD_HEIGHT});
  built_ = true;
  layout();
}

void GuideOverlay::_ready() { layout(); }

void GuideOverlay::_resized() {
  layout();
  queue_redraw();
}

void GuideOverlay::_process(double delta) {
  beneath_age_ += delta;
  if (target_ != nullptr || has_target_) refresh_target_rect(false);
  // A wrapped body knows its height only once laid out at the card's width.
  if (std::abs(card_height() - card_->size().y) > 0.5f) layout();
}

void GuideOverlay::setup_step(const Value& step, Node* target) {
  title_->set_text(get_string(step, "title", DEFAULT_TITLE));
  body_->set_text(get_string(step, "body", DEFAULT_BODY));
  const std::string hint = get_string(step, "target_hint");
  hint_->set_text(hint);
  hint_->set_visible(!hint.empty());
  const bool waits = step.is_object() && step.contains("wait");
  next_->set_visible(!waits);
  configure_buttons(waits);
  set_target(target);
}

void GuideOverlay::configure_buttons(bool waits) {
  const int64_t token = ++skip_token_;
  if (waits) {
    skip_->set_disabled(true);
    skip_->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
    skip_->set_custom_minimum_size({260, float(UIStyle::SMALL_BUTTON_HEIGHT)});
    // A tap that set the step up must not also skip it.
    call_deferred([this, token] {
      if (token == skip_token_) skip_->set_disabled(false);
    });
  } else {
    skip_->set_disabled(false);
    skip_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    skip_->set_custom_minimum_size({0, float(UIStyle::SMALL_BUTTON_HEIGHT)});
    next_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  }
}

void GuideOverlay::set_target(Node* target) {
  target_ = target;
  target_life_ = target != nullptr ? target->lifetime() : std::weak_ptr<void>{};
  refresh_target_rect(true);
}

Node* GuideOverlay::target() const { return target_life_.expired() ? nullptr : target_; }

void GuideOverlay::refresh_target_rect(bool force) {
  if (target_ != nullptr && target_life_.expired()) target_ = nullptr;
  bool has = false;
  gfx::Rect2 rect{};
  gfx::Rect2 context{};
  if (auto* c = dynamic_cast<gfx::Control*>(target_);
      c != nullptr && c->is_inside_tree() && c->is_visible_in_tree()) {
    const gfx::Rect2 g = on_screen_box(*c);
    const gfx::Vec2 origin = global_position();
    rect = {g.pos - origin - gfx::Vec2{TARGET_PADDING, TARGET_PADDING},
            g.size + gfx::Vec2{TARGET_PADDING * 2, TARGET_PADDING * 2}};
    has = true;
    const gfx::Control* holder = holding_card(*c, screen_size());
    if (holder == nullptr) {
      // The draw order is the whole tree's: looked for again when the target moves, and a few
      // times a second for the page coming in under a button that stays.
      if (force || !(rect == target_rect_) || !has_target_ || beneath_age_ >= BENEATH_LOOK_SECONDS) {
        beneath_age_ = 0;
        const gfx::Control* under = card_beneath(*c, *this, screen_size());
        beneath_ = under;
        beneath_life_ = under != nullptr ? under->lifetime() : std::weak_ptr<void>{};
      }
      if (!beneath_life_.expired() && beneath_->is_visible_in_tree()) holder = beneath_;
    }
    if (holder != nullptr) {
      const gfx::Rect2 h = on_screen_box(*holder);
      context = bounding(rect, {h.pos - origin, h.size});
    } else {
      context = rect;
    }
  }
  if (!force && has == has_target_ && rect == target_rect_ && context == context_rect_) return;
  has_target_ = has;
  target_rect_ = has ? rect : gfx::Rect2{};
  context_rect_ = has ? context : gfx::Rect2{};
  layout();
  queue_redraw();
}

float GuideOverlay::card_height() const {
  return std::max(CARD_HEIGHT, card_->get_combined_minimum_size().y);
}

gfx::Vec2 GuideOverlay::screen_size() const {
  if (size().x > 1 && size().y > 1) return size();
  if (const gfx::Viewport* vp = viewport()) return vp->size();
  return {1080, 1920};
}

void GuideOverlay::set_frame_only(bool on) {
  if (frame_only_ == on) return;
  frame_only_ = on;
  layout();
  queue_redraw();
}

void GuideOverlay::layout() {
  if (!built_) return;
  const gfx::Vec2 screen = screen_size();
  blocker_->set_visible(!has_target_ && !frame_only_);
  dim_.clear();
  highlight_->hide();
  card_->set_visible(!frame_only_);
  if (frame_only_) {
    // Over a card of its own (a result, a confirmation) the guide only frames
    // its button: the card holds what the step is about and must be read.
    if (has_target_) {
      const gfx::Rect2 cut = target_rect_.intersection({{0, 0}, screen});
      highlight_->set_position(cut.pos);
      highlight_->set_size(cut.size);
      highlight_->set_visible(!cut.empty());
    }
    return;
  }
  const float card_w = std::min(CARD_WIDTH, screen.x - 2 * CARD_EDGE);
  card_->set_size({card_w, 0});
  // A long body makes the card taller than its usual height.
  const float card_h = card_height();
  card_->set_size({card_w, card_h});
  const float card_x = (screen.x - card_w) * 0.5f;
  auto place_bottom = [&] { card_->set_position({card_x, screen.y - card_h - CARD_EDGE}); };
  if (!has_target_) {
    place_bottom();
    return;
  }
  const gfx::Rect2 cut = target_rect_.intersection({{0, 0}, screen});
  if (cut.empty()) {
    blocker_->show();
    return;  // the card keeps its place
  }
  dim_.cover(screen, cut);
  highlight_->set_position(cut.pos);
  highlight_->set_size(cut.size);
  highlight_->show();
  // The card goes beside the cut-out, never over it: just under a target in
  // the upper half, just above one in the lower half, so neither the status
  // bar at the top nor a tool row at the foot lies under the card for long.
  // Beside the card the target sits on when there is room for it on one side,
  // else beside the target alone.
  auto room = [&](const gfx::Rect2& keep) {
    return std::pair{keep.pos.y - CARD_GAP - CARD_EDGE, screen.y - keep.end().y - CARD_GAP - CARD_EDGE};
  };
  gfx::Rect2 keep = context_rect_.intersection({{0, 0}, screen});
  if (keep.empty()) keep = cut;
  if (const auto [above, under] = room(keep); above < card_h && under < card_h) keep = cut;
  const auto [room_above, room_below] = room(keep);
  const float centre_y = target_rect_.pos.y + target_rect_.size.y * 0.5f;
  bool below = centre_y < screen.y * 0.5f;
  if (below && room_below < card_h && room_above > room_below) below = false;
  if (!below && room_above < card_h && room_below > room_above) below = true;
  float y = below ? keep.end().y + CARD_GAP : keep.pos.y - CARD_GAP - card_h;
  y = std::clamp(y, CARD_EDGE, std::max(CARD_EDGE, screen.y - card_h - CARD_EDGE));
  card_->set_position({card_x, y});
}

void GuideOverlay::draw(gfx::Canvas& canvas) {
  if (!has_target_) return;
  const gfx::Rect2 r = target_rect_;
  canvas.draw_rect({r.pos - gfx::Vec2{6, 6}, r.size + gfx::Vec2{12, 12}}, UIStyle::COLOR_GUIDE_GLOW, true);
  canvas.draw_rect(r, UIStyle::COLOR_GRAIN_GOLD, false, 4.f);
}

bool GuideOverlay::is_position_blocked(gfx::Vec2 pos) const {
  if (!is_visible_in_tree() || frame_only_) return false;
  if (has_target_ && target_rect_.has_point(pos)) return false;
  return true;
}

void GuideOverlay::skip_guide() {
  if (skip_->disabled()) return;
  skip_requested.emit();
}

void GuideOverlay::close_guide() {
  if (get_parent() != nullptr) queue_free();
}

}  // namespace tv::ui
