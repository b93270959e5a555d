/*
 * Shows one step at a time of a pointing tour: a dimmed screen with a hole at the target, a frame
 * round the hole, and a card whose tail points at it. setup_step() takes in the step and its
 * target, refresh_target_rect() turns the target into a padded rectangle in the coach's own space,
 * and layout() places every piece from that rectangle. _process() measures again while there is a
 * target, so the pieces follow one that moves or scrolls. A press in the hole and a press on the
 * next button both end in complete_step(), which reports once and then stays shut until the next
 * setup_step().
 */
#include "ui/guide/SystemGuideCoach.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/Button.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/TextureCache.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/guide/TargetBox.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using gfx::Color;
using gfx::Rect2;
using gfx::Vec2;

}  // namespace

// The cyan frame on the target: fill, outline and four corner brackets.
class SystemGuideCoach::Frame : public gfx::Control {
 public:
  Frame() : Control("TargetHighlight") { set_mouse_filter(gfx::MouseFilter::Ignore); }
  void draw(gfx::Canvas& c) override {
    const Vec2 s = size();
    c.draw_rect({{4, 4}, s - Vec2{8, 8}}, UIStyle::COLOR_COACH_GLOW, true);
    c.draw_rect({{0, 0}, s}, CYAN, false, 4.f);
    const float arm = 26.f, w = 7.f;
    // Corners and directions share an index, and each direction points inward: the top right
    // corner {s.x, 0} goes with {-1, 1}, so its arms run 26 left and 26 down.
    const Vec2 corners[4] = {{0, 0}, {s.x, 0}, {s.x, s.y}, {0, s.y}};
    const Vec2 dirs[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
      const Vec2 p = corners[i], d = dirs[i];
      c.draw_line(p, p + Vec2{arm * d.x, 0}, UIStyle::COLOR_COACH_BRACKET, w, true);
      c.draw_line(p, p + Vec2{0, arm * d.y}, UIStyle::COLOR_COACH_BRACKET, w, true);
    }
  }
};

// The pointer triangle between the card and the target.
class SystemGuideCoach::Tail : public gfx::Control {
 public:
  Tail() : Control("Tail") {
    set_mouse_filter(gfx::MouseFilter::Ignore);
    set_size({56, 30});
  }
  // True when the card is above the target, so the tip is at the bottom; layout() sets it.
  bool down = true;
  void draw(gfx::Canvas& c) override {
    const Vec2 s = size();
    Vec2 pts[3];
    if (down) {
      pts[0] = {0, 0}, pts[1] = {s.x, 0}, pts[2] = {s.x * 0.5f, s.y};
    } else {
      pts[0] = {s.x * 0.5f, 0}, pts[1] = {s.x, s.y}, pts[2] = {0, s.y};
    }
    const Color fills[3] = {PANEL_BG, PANEL_BG, PANEL_BG};
    c.draw_polygon(pts, fills);
    const Color edge{CYAN.r, CYAN.g, CYAN.b, 0.9f};
    // Only the two slanted sides get an outline. The base stays open because layout() tucks it 2
    // units into the card, and a line there would cut the tail off from it.
    const Vec2 tip = down ? pts[2] : pts[0];
    const Vec2 a = down ? pts[0] : pts[2];
    const Vec2 b = down ? pts[1] : pts[1];
    c.draw_line(a, tip, edge, 3.f, true);
    c.draw_line(b, tip, edge, 3.f, true);
  }
};

// The ring behind the portrait.
class SystemGuideCoach::Ring : public gfx::Control {
 public:
  Ring() : Control("AvatarRing") { set_mouse_filter(gfx::MouseFilter::Ignore); }
  void draw(gfx::Canvas& c) override {
    const Vec2 centre = size() * 0.5f;
    // The shorter side sets the radius, so the ring stays a circle in an oblong area. At 132 by
    // 132 the disc has radius 66 and the arcs 64 and 56.
    const float r = std::min(size().x, size().y) * 0.5f;
    c.draw_circle(centre, r, UIStyle::COLOR_COACH_RING_DISC);
    c.draw_arc(centre, r - 2, 0, 6.2831853f, CYAN, 4.f, true);
    c.draw_arc(centre, r - 10, 0, 6.2831853f, UIStyle::COLOR_COACH_RING_INNER, 2.f, true);
  }
};

SystemGuideCoach::SystemGuideCoach() : Control(NODE_NAME) { build(); }

SystemGuideCoach::~SystemGuideCoach() {
  end_lifetime();
  // The tween works on the raw frame_ pointer, so it is stopped here, before the base class
  // destroys the children.
  if (pulse_) pulse_->kill();
}

void SystemGuideCoach::build() {
  // GuideOverlay ignores the mouse at its root to let presses through its cut-out; here the root
  // stops them. That also covers the time after complete_step() has turned watch_presses_ off,
  // when _input() no longer takes a press on the target.
  set_mouse_filter(gfx::MouseFilter::Stop);
  dim_.build(*this, SCRIM);
  frame_ = add_child(std::make_unique<Frame>());
  frame_->hide();

  card_ = make_child<gfx::PanelContainer>("CoachCard");
  card_->set_style(PaperPanel::board({.fill = PANEL_BG,
                                      .border = CYAN,
                                      .border_width = 3,
                                      .radius = 26,
                                      .margin_x = 26,
                                      .margin_y = 22,
                                      .shadow_size = 14,
                                      .shadow = UIStyle::COLOR_COACH_SHADOW}));
  card_->set_mouse_filter(gfx::MouseFilter::Stop);
  auto* row = card_->make_child<gfx::HBoxContainer>("Row");
  row->set_separation(22);
  auto* avatar_col = row->make_child<gfx::VBoxContainer>("AvatarColumn");
  avatar_col->set_separation(8);
  auto* area = avatar_col->make_child<gfx::Control>("AvatarArea");
  area->set_custom_minimum_size({AVATAR_SIZE, AVATAR_SIZE});
  area->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* ring = area->add_child(std::make_unique<Ring>());
  ring->set_full_rect();
  auto* portrait = area->make_child<gfx::TextureRect>(nullptr, "Avatar");
  portrait->set_full_rect(8);
  portrait->set_mouse_filter(gfx::MouseFilter::Ignore);
  portrait->set_expand(true);
  portrait->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  if (auto tex = gfx::TextureCache::shared().load(SHEN_LIN_PORTRAIT)) {
    portrait->set_texture(tex);
  } else {
    // No portrait packaged: the guide's initial on the ring.
    auto* glyph = area->make_child<gfx::Label>("祖", "AvatarGlyph");
    glyph->set_full_rect();
    glyph->set_font(UIStyle::brush_title_font(), 64);
    glyph->set_color(CYAN_TEXT);
    glyph->set_h_align(gfx::HAlign::Center);
    glyph->set_v_align(gfx::VAlign::Center);
  }
  auto* name = avatar_col->make_child<gfx::Label>(GUIDE_NAME, "NameLabel");
  name->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE);
  name->set_color(CYAN);
  name->set_h_align(gfx::HAlign::Center);

  auto* text_col = row->make_child<gfx::VBoxContainer>("TextColumn");
  text_col->set_separation(14);
  text_col->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  auto* head = text_col->make_child<gfx::HBoxContainer>("Head");
  head->set_separation(12);
  // Placeholder numbers; setup_step() writes the real index and total.
  step_label_ = head->make_child<gfx::Label>("薪火引导 1/3", "StepLabel");
  step_label_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE);
  step_label_->set_color(CYAN);
  auto* gap = head->make_child<gfx::Control>("Gap");
  gap->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  gap->set_mouse_filter(gfx::MouseFilter::Ignore);
  skip_ = head->make_child<gfx::Button>(SKIP_TEXT, "SkipButton");
  skip_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE);
  ButtonLook::uniform(gfx::StyleBoxEmpty{{8, 8, 8, 8}})
      .text(UIStyle::COLOR_COACH_SKIP_TEXT)
      .hover_text(CYAN_TEXT)
      .pressed_text(CYAN)
      .apply(skip_);
  skip_->pressed.connect(this, [this] { skipped.emit(); });
  body_ = text_col->make_child<gfx::Label>("", "BodyLabel");
  body_->set_autowrap(true);
  body_->set_font(UIStyle::sans_bold_font(), 30);
  body_->set_color(CYAN_TEXT);
  auto* end_row = text_col->make_child<gfx::HBoxContainer>("NextRow");
  end_row->set_alignment(gfx::BoxAlignment::End);
  next_ = end_row->make_child<gfx::Button>(NEXT_TEXT, "NextButton");
  next_->set_custom_minimum_size({220, 64});
  next_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_BUTTON);
  ButtonLook::of(PaperPanel::board({.fill = CYAN, .radius = 14, .margin = 8}))
      .hover(PaperPanel::board({.fill = UIStyle::lightened(CYAN, 0.2f), .radius = 14, .margin = 8}))
      .pressed(PaperPanel::board({.fill = CYAN_DEEP, .radius = 14, .margin = 8}))
      .text(UIStyle::COLOR_COACH_NEXT_TEXT)
      .apply(next_);
  next_->pressed.connect(this, [this] { complete_step(); });

  tail_ = add_child(std::make_unique<Tail>());
  tail_->hide();
}

void SystemGuideCoach::_ready() { layout(); }

void SystemGuideCoach::_exit_tree() {
  if (pulse_) pulse_->kill();
  // Dropping the handle leaves nothing for the destructor to kill. Only setup_step() starts a
  // pulse, so a coach put back into the tree has a still frame until its next step.
  pulse_.reset();
}

void SystemGuideCoach::close() {
  if (get_parent() != nullptr) queue_free();
}

void SystemGuideCoach::setup_step(const Value& step, Node* target, int index, int total) {
  step_label_->set_text("薪火引导 " + std::to_string(index) + "/" + std::to_string(total));
  body_->set_text(get_string(step, "text"));
  completing_ = false;
  target_ = target;
  target_life_ = target != nullptr ? target->lifetime() : std::weak_ptr<void>{};
  if (auto* c = dynamic_cast<gfx::Control*>(target)) {
    // Scrolls the nearest scroll container before the target is measured, so the cut-out is taken
    // from where the target ends up. The walk stops there; containers further out are not
    // scrolled.
    for (Node* p = c->get_parent(); p != nullptr; p = p->get_parent()) {
      if (auto* scroll = dynamic_cast<gfx::ScrollContainer*>(p)) {
        scroll->ensure_control_visible(c);
        break;
      }
    }
  }
  // Forced, so the new step's rectangle is stored even if it equals the last one. Layout waits
  // until the end of this method, since showing or hiding the next button changes the card's
  // height.
  refresh_target_rect(true);
  // Decided by the measured result and not by the pointer: a target that is passed in but hidden
  // or outside the tree counts as none, and the step gets the next button instead.
  watch_presses_ = has_target_;
  next_->set_visible(!has_target_);
  if (pulse_) pulse_->kill();
  // A killed pulse can leave the frame partway to the pulse colour, so each step starts from
  // white.
  frame_->set_modulate(UIStyle::COLOR_PEOPLE_WHITE);
  if (has_target_) {
    pulse_ = frame_->create_tween();
    pulse_->set_loops(0);
    // Out to the pulse colour and back to white, 0.55 seconds each way, so the cycle ends on the
    // colour it began with and repeats without a jump.
    pulse_->tween_property(frame_, gfx::ControlProperty::Modulate, UIStyle::COLOR_COACH_PULSE, 0.55)
        .set_trans(gfx::Trans::Sine)
        .set_ease(gfx::Ease::InOut);
    pulse_->tween_property(frame_, gfx::ControlProperty::Modulate, UIStyle::COLOR_PEOPLE_WHITE, 0.55)
        .set_trans(gfx::Trans::Sine)
        .set_ease(gfx::Ease::InOut);
  }
  layout();
  // A second pass for sizes that settle only after this call, such as the height of the newly
  // wrapped text.
  call_deferred([this] { layout(); });
}

void SystemGuideCoach::_process(double) {
  if (target_ != nullptr || has_target_) refresh_target_rect(false);
  // A wrapped text knows its height only once laid out at the card's width.
  if (std::abs(card_->get_combined_minimum_size().y - card_->size().y) > 0.5f) layout();
}

void SystemGuideCoach::refresh_target_rect(bool force) {
  // The lifetime is checked before the cast below, because a dynamic_cast on a freed node is
  // undefined behaviour.
  if (target_ != nullptr && target_life_.expired()) {
    target_ = nullptr;
    force = true;
  }
  bool has = false;
  Rect2 rect{};
  if (auto* c = dynamic_cast<gfx::Control*>(target_);
      c != nullptr && c->is_inside_tree() && c->is_visible_in_tree()) {
    const Rect2 g = on_screen_box(*c);
    // From screen space to the coach's own, grown by the padding on each side. With the coach at
    // the origin, a 300 by 80 target at (100, 200) gives a 324 by 104 rectangle at (88, 188).
    rect = {g.pos - global_position() - Vec2{TARGET_PADDING, TARGET_PADDING},
            g.size + Vec2{TARGET_PADDING * 2, TARGET_PADDING * 2}};
    has = true;
  }
  if (!force && has == has_target_ && rect == target_rect_) return;
  has_target_ = has;
  target_rect_ = has ? rect : Rect2{};
  if (!force) layout();
}

Vec2 SystemGuideCoach::screen_size() const {
  // The viewport comes first because layout() sets the coach's own size from this result; size()
  // serves only while there is no viewport.
  if (const gfx::Viewport* vp = viewport()) return vp->size();
  return size();
}

void SystemGuideCoach::layout() {
  const Vec2 screen = screen_size();
  if (screen.x <= 1 || screen.y <= 1) return;
  set_position({0, 0});
  set_size(screen);
  dim_.clear();
  frame_->set_visible(has_target_);
  if (has_target_) {
    frame_->set_position(target_rect_.pos);
    frame_->set_size(target_rect_.size);
    dim_.cover(screen, target_rect_);
  } else {
    dim_.dim_all(screen);
  }
  // The card and its tail.
  const float w = std::min(920.f, screen.x - 72.f);
  // The width is set before measuring because the wrapped text's height depends on it. On a 1080
  // wide screen w is 920; on a 720 wide one it is 648, which leaves 36 at each side.
  card_->set_size({w, 0});
  const float h = card_->get_combined_minimum_size().y;
  card_->set_size({w, h});
  // Without a target this stays an empty rectangle at the origin, so the y below comes to 0 + 46
  // and the card sits near the top, centred across the screen.
  const Rect2 t = has_target_ ? target_rect_ : Rect2{};
  const Vec2 anchor = has_target_ ? t.pos + t.size * 0.5f : screen * 0.5f;
  // The card goes on the side of the target with room for it, so it never
  // lies over what it points at.
  bool above = has_target_ && anchor.y > 0.52f * screen.y;
  if (has_target_) {
    // 46 is the gap between card and target, 36 the margin to the screen's edge; the y computed
    // below uses the same two numbers.
    const float room_above = t.pos.y - 46.f - 36.f;
    const float room_below = screen.y - t.end().y - 46.f - 36.f;
    if (above && room_above < h && room_below > room_above) above = false;
    // Example with a screen 1920 high, a card of 300 and a target from 400 to 1560: the centre,
    // 980, is short of 998.4, so the card starts out below. There is room for 278 there and 318
    // above, so it moves above, to y = 54.
    if (!above && room_below < h && room_above > room_below) above = true;
  }
  tail_down_ = above;
  // The inner max keeps the upper bound from falling under 36, as std::clamp needs low <= high. At
  // 1080 wide with a card of 920, x runs from 36 to 124.
  const float x = std::clamp(anchor.x - w * 0.5f, 36.f, std::max(36.f, screen.x - w - 36.f));
  float y = above ? t.pos.y - h - 46.f : t.end().y + 46.f;
  // A card too tall for the screen is held at the top margin.
  y = std::clamp(y, 36.f, std::max(36.f, screen.y - h - 36.f));
  card_->set_position({x, y});
  tail_->set_visible(has_target_);
  if (has_target_) {
    tail_->down = above;
    // Centres the 56 wide tail on the target but keeps it 18 inside the card's ends. For a card at
    // x = 36 and 920 wide the range is 54 to 882, so a target centred at 60 gets its tail at 54,
    // not 32.
    const float tx = std::clamp(anchor.x - 28.f, x + 18.f, std::max(x + 18.f, x + w - 56.f - 18.f));
    tail_->set_position({tx, above ? y + h - 2.f : y - 30.f + 2.f});
  }
  // Put last among the children so that the tail's base is drawn over the card's border.
  move_child(tail_, -1);
}

void SystemGuideCoach::_input(const gfx::InputEvent& e) {
  if (!watch_presses_ || !has_target_ || !e.is_pointer_press()) return;
  // Brought into the space of target_rect_, which includes the padding, so a press up to 12
  // outside the control still counts.
  const Vec2 local = e.position - global_position();
  if (!target_rect_.has_point(local)) return;
  accept_event();  // the target itself is not operated through the coach
  complete_step();
}

void SystemGuideCoach::complete_step() {
  // A double tap, or a press on top of one already taken, reports the step once; setup_step()
  // opens the latch again.
  if (completing_) return;
  completing_ = true;
  watch_presses_ = false;
  // Deferred so that a listener can set up the next step or close the coach outside the press
  // handler that led here.
  call_deferred([this] { step_completed.emit(); });
}

}  // namespace tv::ui
