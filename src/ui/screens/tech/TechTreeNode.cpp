/*
 * Turns one node record into a card. The constructor builds the children at the wide size; the
 * page then calls set_card_size for its layout and setup for the record, which fills in words and
 * colours, takes the frame name from frame_for and lets apply_frame choose a picture or a drawn
 * board. A press goes from the touch area through the pulse to `pressed`. Both animations share
 * anim_, so starting one kills the other, and leaving the tree puts scale and tint back.
 */
#include "ui/screens/tech/TechTreeNode.h"

#include <cmath>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/workshop/WorkshopIcon.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

namespace {

// The node's own drawn emblem when the kit draws it; else the picture's path decides.
std::string tech_key(const std::string& id) {
  // An empty key tells the icon that there is no drawn emblem for this id.
  const std::string key = StandInIcons::key("tech", id);
  return StandInIcons::knows(key) ? key : std::string();
}

const gfx::Color NAME = UIStyle::COLOR_TECH_NODE_NAME;
const gfx::Color NAME_SELECTED = UIStyle::COLOR_TECH_NODE_SELECTED;
const gfx::Color GREEN = UIStyle::COLOR_TECH_NODE_AVAILABLE;
const gfx::Color AMBER = UIStyle::COLOR_TECH_NODE_RESEARCHING;
const gfx::Color MUTED = UIStyle::COLOR_TECH_NODE_MUTED;

// The frame pictures are not packaged: each frame is drawn in its own colours.
Board frame_board(const std::string& frame) {
  // The starting colours serve "locked" and names not listed below, so an unexpected state still
  // gets a frame.
  Board b{.fill = UIStyle::COLOR_TECH_NODE_FILL,
          .border = UIStyle::COLOR_TECH_EDGE,
          .border_width = 5,
          .radius = 22};
  if (frame == "available") b.border = GREEN, b.fill = UIStyle::COLOR_TECH_NODE_AVAILABLE_FILL;
  if (frame == "researching") b.border = AMBER, b.fill = UIStyle::COLOR_TECH_NODE_RESEARCHING_FILL;
  if (frame == "completed")
    b.border = UIStyle::COLOR_TECH_LINE_GREEN, b.fill = UIStyle::COLOR_TECH_NODE_COMPLETED_FILL;
  if (frame == "selected") b.border = NAME_SELECTED, b.fill = UIStyle::COLOR_TECH_NODE_SELECTED_FILL;
  return b;
}

}  // namespace

TechTreeNode::TechTreeNode() : gfx::Control("TechNode") {
  // The card and its decoration let the pointer through; the touch area, added last and so on top,
  // is the part that takes the press.
  set_mouse_filter(gfx::MouseFilter::Ignore);
  frame_box_ = make_child<gfx::PanelContainer>("Frame");
  frame_box_->set_mouse_filter(gfx::MouseFilter::Ignore);
  icon_ = add_child(std::make_unique<WorkshopIcon>("Icon"));
  icon_->set_disc_color(UIStyle::COLOR_TECH_NODE_DISC);
  texts_ = make_child<gfx::VBoxContainer>("Texts");
  texts_->set_separation(0);
  texts_->set_mouse_filter(gfx::MouseFilter::Ignore);
  name_ = texts_->make_child<gfx::Label>("", "NameLabel");
  state_ = texts_->make_child<gfx::Label>("", "StateLabel");
  for (gfx::Label* l : {name_, state_}) {
    l->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE + 12);
    l->set_outline(5, UIStyle::COLOR_TECH_NODE_OUTLINE);
    l->set_h_align(gfx::HAlign::Center);
    l->set_mouse_filter(gfx::MouseFilter::Ignore);
    l->set_ellipsis(true);
    l->set_clip_text(true);
  }
  touch_ = make_child<gfx::Button>("", "TouchArea");
  touch_->set_full_rect();
  touch_->set_focus_mode(gfx::FocusMode::None);
  ButtonLook::bare().apply(touch_);
  // The pulse starts before the signal goes out, so the card answers the finger whatever the
  // listener then does.
  touch_->pressed.connect(this, [this] {
    play_selection_feedback();
    pressed.emit();
  });
  set_card_size({210, 270}, 155, 124, UIStyle::FONT_MIN_READABLE + 4);
}

// Frame and icon are centred across the card and the words fill what is left below. For 210×270
// with areas 155 and 124, the frame starts at x 27.5, the icon at (43, 15.5), and the words at y
// 157 with a height of 113.
void TechTreeNode::set_card_size(gfx::Vec2 size, float icon_area, float icon, int text_size) {
  icon_area_ = icon_area;
  set_custom_minimum_size(size);
  set_size(size);
  set_pivot_offset(size / 2.f);
  frame_box_->set_position({(size.x - icon_area) / 2, 0});
  frame_box_->set_size({icon_area, icon_area});
  icon_->set_position({(size.x - icon) / 2, (icon_area - icon) / 2});
  icon_->set_size({icon, icon});
  icon_->set_glyph_size(int(icon * 0.5f));
  name_->set_font_size(text_size);
  state_->set_font_size(text_size);
  texts_->set_position({0, icon_area + 2});
  texts_->set_size({size.x, size.y - icon_area - 2});
}

// Uses the icon area, not the icon's own size: a 210 wide card with an area of 155 gives (105,
// 77.5).
gfx::Vec2 TechTreeNode::icon_centre() const { return {size().x / 2, icon_area_ / 2}; }

std::string TechTreeNode::frame_for(const Value& data) {
  // Selection hides the state in the frame, so a selected card tells its state through the state
  // line alone.
  if (get_bool(data, "selected")) return "selected";
  const std::string state = get_string(data, "state", "locked");
  return state == "unlocked" ? "completed" : state;
}

std::string TechTreeNode::state_line(const Value& data) {
  const std::string state = get_string(data, "state", "locked");
  if (state == "unlocked") return "1/1";
  if (state == "researching") return "研究中";
  // A record without `can_afford` counts as affordable, here as in setup(), so the words and the
  // colour agree.
  if (state == "available") return get_bool(data, "can_afford", true) ? "可研究" : "条件未齐";
  return get_string(data, "state_text", "待解锁");
}

void TechTreeNode::setup(const Value& data) {
  id_ = get_string(data, "id");
  set_name("TechNode_" + id_);
  // Read before selected_ is overwritten; the pulse at the end needs both the old and the new
  // value.
  const bool was_selected = selected_;
  selected_ = get_bool(data, "selected");
  const Value* parents = find(data, "parents");
  // Anything but an array becomes an empty one, so the page can walk parents() without checking
  // its type.
  parents_ = parents != nullptr && parents->is_array() ? *parents : Value::array();
  const std::string state = get_string(data, "state", "locked");
  const bool affordable = get_bool(data, "can_afford", true);
  const std::string name = get_string(data, "name", "未载录");
  const std::string line = state_line(data);
  name_->set_text(name);
  state_->set_text(line);
  // The labels cut long text with an ellipsis; the tooltip carries the full name and state.
  touch_->set_tooltip_text(fmt("%s｜%s", name, line));
  icon_->set_icon(get_string(data, "icon"), name, tech_key(id_));
  const bool dim = state == "locked" || !affordable;
  icon_->set_modulate(dim ? UIStyle::COLOR_TECH_NODE_ICON_DIM : UIStyle::COLOR_NO_TINT);
  frame_ = frame_for(data);
  apply_frame();
  name_->set_color(selected_ ? NAME_SELECTED : NAME);
  // Later lines override earlier ones: grey by default, green for unlocked or affordable, amber
  // for researching or available but not affordable, and amber again for a selected card whatever
  // its state.
  gfx::Color c = MUTED;
  if (state == "unlocked" || (state == "available" && affordable)) c = GREEN;
  if (state == "researching" || (state == "available" && !affordable)) c = AMBER;
  if (selected_) c = AMBER;
  state_->set_color(c);
  if (selected_ && !was_selected && is_inside_tree()) play_selection_feedback();
}

void TechTreeNode::apply_frame() {
  // A frame picture we ship wins; a missing one falls back to the locked picture, then to the drawn frame.
  const std::string path = std::string(FRAME_DIR) + frame_ + ".png";
  // The state goes straight into the file name, so a state without its own picture takes the same
  // fallback path.
  const std::string locked = std::string(FRAME_DIR) + "locked.png";
  if (UIStyle::load_texture(path)) {
    frame_box_->set_style(UIStyle::texture_stylebox(path, 24.f, 0.f));
  } else if (UIStyle::load_texture(locked)) {
    frame_box_->set_style(UIStyle::texture_stylebox(locked, 24.f, 0.f));
  } else {
    frame_box_->set_style(PaperPanel::board(frame_board(frame_)));
  }
}

void TechTreeNode::play_selection_feedback() {
  if (!is_inside_tree()) return;
  if (anim_) anim_->kill();
  // The pivot follows the current size, so the card grows around its centre rather than from a
  // corner.
  set_pivot_offset(size() / 2.f);
  anim_ = create_tween();
  // A 210×270 card grows to about 221.6×284.9, some 7.4 beyond its upper and lower edges, and is
  // back at full rest after 0.28 seconds.
  anim_->tween_property(this, gfx::ControlProperty::Scale, gfx::Vec2{1.055f, 1.055f}, 0.12)
      .set_trans(gfx::Trans::Cubic)
      .set_ease(gfx::Ease::Out);
  anim_->tween_property(this, gfx::ControlProperty::Scale, gfx::Vec2{1.f, 1.f}, 0.16)
      .set_trans(gfx::Trans::Cubic)
      .set_ease(gfx::Ease::Out);
}

void TechTreeNode::play_research_ignition() {
  if (!is_inside_tree()) return;
  if (anim_) anim_->kill();
  // A pulse killed halfway would leave the card enlarged, as this animation changes the tint and
  // not the scale.
  set_scale({1, 1});
  anim_ = create_tween();
  anim_->tween_property(this, gfx::ControlProperty::Modulate, UIStyle::COLOR_TECH_NODE_IGNITION, 0.16)
      .set_trans(gfx::Trans::Sine)
      .set_ease(gfx::Ease::Out);
  anim_->tween_property(this, gfx::ControlProperty::Modulate, UIStyle::COLOR_NO_TINT, 0.3)
      .set_trans(gfx::Trans::Sine)
      .set_ease(gfx::Ease::Out);
}

void TechTreeNode::_exit_tree() {
  if (anim_) anim_->kill();
  anim_.reset();
  // A killed animation stops where it was, so a card that comes back into the tree would otherwise
  // keep a half-grown scale or a tint.
  set_scale({1, 1});
  set_modulate(UIStyle::COLOR_NO_TINT);
}

}  // namespace tv::ui
