/*
 * Builds an action card that is itself a button and restyles it from a Value. The constructor
 * creates the parts once; apply_view copies the view into fields, from which the style, the
 * objective highlight and the tooltip are then derived. Styling waits until the card is in the
 * tree or ready, so _on_ready repeats it for a view applied early. A press arrives through the
 * engine's signal or through a deferred fallback in _gui_input, and both end in emit_selected. The
 * content height is cached between layout passes and dropped when placing or styling may have
 * changed it.
 */
#include "ui/components/buttons/ActionChoiceButton.h"

// Sections: tables · construction · setup · look · objective highlight ·
// press and pointer.

#include <cmath>

#include "engine/core/Text.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/LayoutRegistry.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/Panel.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using gfx::Color;
using gfx::Rect2;
using gfx::Side;
using gfx::Vec2;

const Color ON_FILL = UIStyle::COLOR_ACTION_ON_FILL;

// ============================================================================
// Tables
// ============================================================================

constexpr const char* ASSET_DIR = "assets/images/transparent/23_assetV2/";
constexpr const char* COIN_DIR = "assets/images/transparent/36_currency/";

// Every character of `chars` leads to the same file by itself: 草 and 菜 share one picture. `coin`
// picks the currency folder instead of the general one.
struct IconRow {
  const char* chars;
  const char* file;
  bool coin;
};
// Searched from the top, so a character entered in two rows would take the upper one.
const IconRow ICONS[] = {
    {"草菜", "asset2.0_078.png", false},
    {"糊薯", "asset2.0_081.png", false},
    {"粮", "resource_grain_sack.png", false},
    {"粥水", "resource_water_bowl.png", false},
    {"滴井", "asset2.0_077.png", false},
    {"土旱", "asset2.0_079.png", false},
    {"田", "building_farm_plot.png", false},
    {"晒生", "asset2.0_074.png", false},
    {"屋", "building_worker_house.png", false},
    {"仓", "building_granary_storehouse.png", false},
    {"庄", "building_manor_house.png", false},
    {"墙", "building_wall_fence.png", false},
    {"窑", "building_kiln_workshop.png", false},
    {"筑", "badge_construction_fence_hammer.png", false},
    {"具工修", "icon_construction_scaffold_tools.png", false},
    {"材", "asset2.0_082.png", false},
    {"御守", "building_watchtower_defense.png", false},
    {"兵", "status_military_readiness.png", false},
    {"队治", "asset2.0_025.png", false},
    {"俘", "badge_defense_shield.png", false},
    {"报账", "asset2.0_024.png", false},
    {"言", "icon_labor_assignment_duo.png", false},
    {"谣", "asset2.0_045.png", false},
    {"民", "status_village_support.png", false},
    {"情", "asset2.0_044.png", false},
    {"伴契刘", "seal_family_trust.png", false},
    {"价钱", "copper_coin.png", true},
    {"银", "silver_ingot.png", true},
    {"金", "gold_ingot.png", true},
    {"局择", "asset2.0_018.png", false},
    {"书", "icon_recruit_villagers.png", false},
    {"技", "asset2.0_028.png", false},
    {"席", "asset2.0_072.png", false},
    {"行", "asset2.0_027.png", false},
    {"卷", "asset2.0_031.png", false},
};

// The icon character on a seal-red disc: the stand-in when the icon art is missing.
class IconGlyph : public gfx::Label {
 public:
  IconGlyph() : Label("", "IconLabel") {
    set_autowrap(false);
    set_h_align(gfx::HAlign::Center);
    set_v_align(gfx::VAlign::Center);
  }
  void draw(gfx::Canvas& cv) override {
    const Vec2 s = size();
    const float r = std::min(s.x, s.y) / 2;
    cv.draw_circle(s * 0.5f, r, UIStyle::COLOR_STAMP_RED);
    // The ring lies 3 px inside the disc's edge; the label's own drawing comes last so that the
    // character ends up on top of both.
    cv.draw_arc(s * 0.5f, r - 3, 0, 6.2831853f, UIStyle::COLOR_CARD_PAPER.with_alpha(0.6f), 2);
    Label::draw(cv);
  }
};

bool starts_with_build(const std::string& type) { return starts_with(type, "build_"); }

}  // namespace

// The button's content margin: each time it places the content, the height
// the content needs may have changed, so the button measures it again.
class ActionChoiceButton::ContentMargin : public gfx::MarginContainer {
 public:
  explicit ContentMargin(ActionChoiceButton* owner) : MarginContainer("Margin"), owner_(owner) {}
  void sort_children() override {
    MarginContainer::sort_children();
    // A negative height means "not measured"; the next get_minimum_size fills it in.
    owner_->content_min_height_ = -1;
  }

 private:
  ActionChoiceButton* owner_;
};

std::string ActionChoiceButton::icon_image_for(std::string_view icon_text) {
  // The search is for a substring, so the length has to be checked first: an empty text would be
  // found in the first row, and a text of two neighbouring characters would match as well.
  // Whatever is not found gets the default picture.
  if (text_length(icon_text) == 1) {
    for (const IconRow& row : ICONS)
      if (std::string_view(row.chars).find(icon_text) != std::string_view::npos)
        return std::string(row.coin ? COIN_DIR : ASSET_DIR) + row.file;
  }
  return DEFAULT_ICON_IMAGE;
}

std::unique_ptr<ActionChoiceButton> ActionChoiceButton::instantiate() {
  auto& registry = gfx::LayoutRegistry::shared();
  // The button registers itself as its own layout only where none is registered yet, so a layout
  // added earlier under this path is used instead.
  if (!registry.has(LAYOUT_PATH))
    registry.add(LAYOUT_PATH, [] { return std::make_unique<ActionChoiceButton>(); });
  std::unique_ptr<gfx::Control> made = registry.instantiate(LAYOUT_PATH);
  if (auto* button = dynamic_cast<ActionChoiceButton*>(made.get())) {
    // Ownership passes from the Control pointer to the button pointer: release comes first so that
    // the object never has two owners. If the layout made some other type, the cast fails, that
    // object is destroyed with `made`, and a plain button is returned.
    made.release();
    return std::unique_ptr<ActionChoiceButton>(button);
  }
  return std::make_unique<ActionChoiceButton>();
}

// ============================================================================
// Construction
// ============================================================================

ActionChoiceButton::ActionChoiceButton() : KitWidget("", "ActionChoiceButton") {
  set_custom_minimum_size({0, float(UIStyle::BUTTON_HEIGHT)});
  set_focus_style(gfx::StyleBox{gfx::StyleBoxEmpty{}});
  build_parts();
  pressed.connect(this, [this] { on_press(); });
}

void ActionChoiceButton::build_parts() {
  // The tree owns the parts and the members only point at them. The order of adding is the order
  // in the row: icon, texts, cost, arrow. Icon and arrow each come as a picture and a character
  // side by side, and _apply_type_style picks which of the two shows.
  margin_ = add_child(std::make_unique<ContentMargin>(this));
  margin_->set_full_rect();
  hbox_ = margin_->add_child(std::make_unique<gfx::HBoxContainer>("HBox"));
  icon_ = hbox_->add_child(std::make_unique<gfx::TextureRect>(nullptr, "Icon"));
  icon_->set_expand(true);
  icon_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  icon_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  icon_label_ = hbox_->add_child(std::make_unique<IconGlyph>());
  icon_label_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  text_vbox_ = hbox_->add_child(std::make_unique<gfx::VBoxContainer>("TextVBox"));
  text_vbox_->set_alignment(gfx::BoxAlignment::Center);
  title_ = text_vbox_->add_child(std::make_unique<gfx::Label>("", "TitleLabel"));
  desc_ = text_vbox_->add_child(std::make_unique<gfx::Label>("", "DescLabel"));
  cost_ = hbox_->add_child(std::make_unique<gfx::Label>("", "CostLabel"));
  cost_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  arrow_ = hbox_->add_child(std::make_unique<gfx::TextureRect>(nullptr, "Arrow"));
  arrow_->set_expand(true);
  arrow_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  arrow_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  arrow_label_ = hbox_->add_child(std::make_unique<gfx::Label>("▶", "ArrowLabel"));
  arrow_label_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  arrow_label_->set_font(UIStyle::sans_bold_font(), 28);
  arrow_label_->set_autowrap(false);
  arrow_label_->set_color(UIStyle::COLOR_FAMINE_RED);
}

void ActionChoiceButton::_enter_tree() {
  // Presses and drags reach the button itself.
  std::function<void(Node*)> pass = [&](Node* n) {
    // Walks all descendants, not just the direct children, because the labels sit three levels
    // down. apply_view runs it again, so parts added since the card entered the tree are covered
    // too.
    for (Node* child : n->get_children()) {
      if (auto* c = dynamic_cast<gfx::Control*>(child)) c->set_mouse_filter(gfx::MouseFilter::Ignore);
      pass(child);
    }
  };
  pass(this);
}

void ActionChoiceButton::_on_ready() { _apply_type_style(); }

Vec2 ActionChoiceButton::get_minimum_size() const {
  Vec2 own = Button::get_minimum_size();
  if (margin_ != nullptr && margin_->is_visible()) {
    // Measured once per placing of the content: layout asks many times a pass.
    if (content_min_height_ < 0) content_min_height_ = std::ceil(margin_->get_combined_minimum_size().y);
    // Only the height follows the content; a long text does not widen the card. The measured
    // height is rounded up, so 83.2 becomes 84 and the last row of pixels is not cut.
    own.y = std::max(own.y, content_min_height_);
  }
  return own;
}

// ============================================================================
// Setup
// ============================================================================

void ActionChoiceButton::apply_view(const Value& view) {
  const Value& data = view.is_object() ? view : Value::object();
  action_data = data;
  _enter_tree();
  icon_label_->set_text(get_string(data, "icon_text", "行"));
  title_->set_text(get_string(data, "title"));
  desc_->set_text(get_string(data, "description"));
  // Set afresh with each view: on a locked card _apply_type_style replaces this text with the
  // reason, and the next view must bring the real cost back.
  cost_->set_text(get_string(data, "cost"));
  button_type = get_string(data, "type", "secondary");
  action_state = get_string(data, "state", "available");
  custom_texture_path = get_string(data, "bg_texture");
  compact_layout = get_bool(data, "compact_layout");
  grid_layout = get_bool(data, "grid_layout");
  narrow_stack_layout = get_bool(data, "narrow_stack_layout");
  readable_font = get_bool(data, "readable_font");
  world_hub_card = get_bool(data, "world_hub_card");
  suppress_native_content = get_bool(data, "suppress_native_content");
  is_objective = get_bool(data, "is_objective");
  // A negative boost counts as 0, so the setting can enlarge the title but not shrink it.
  font_boost = std::max<int>(0, int(get_int(data, "font_boost", 0)));
  // Needs button_type and action_state from above, and has to come before rebuild_objective, which
  // shows nothing on a disabled card. With emit_locked_actions a locked card stays enabled so that
  // its press can still be reported.
  set_disabled(is_locked() && !emit_locked_actions);
  _apply_type_style();
  rebuild_objective();
  fill_tooltip();
  queue_layout();
}

bool ActionChoiceButton::is_locked() const { return button_type == "disabled" || action_state == "locked"; }

void ActionChoiceButton::fill_tooltip() {
  // A tooltip the host or the layout set stays; ours follows the card.
  if (!tooltip_text().empty() && tooltip_text() != own_tooltip_) return;
  std::string tip;
  if (is_locked()) {
    // A reason made of blanks counts as none and gives way to the standard text.
    tip = trim(get_string(action_data, "disabled_reason"));
    if (tip.empty()) tip = LOCKED_TOOLTIP;
  } else {
    tip = get_string(action_data, "description");
  }
  set_tooltip_text(tip);
  // Remembered so that the next call can tell this text from one set elsewhere; without it the
  // first description would stay for good.
  own_tooltip_ = tip;
}

// ============================================================================
// Look
// ============================================================================

std::string ActionChoiceButton::stamp_family() const {
  // The first match wins, so the order is the priority: a locked card looks disabled whatever its
  // type, and a "build_" card in state "danger" takes the danger stamp. A build type is itself the
  // name of its stamp family.
  if (is_locked()) return "disabled";
  if (button_type == "danger" || action_state == "danger") return "danger";
  if (button_type == "primary") return "primary";
  if (starts_with_build(button_type)) return button_type;
  if (action_state == "recommended") return "recommended";
  if (action_state == "attempted") return "attempted";
  return "normal";
}

void ActionChoiceButton::_apply_type_style() {
  if (!is_inside_tree() && !is_node_ready()) return;
  const bool locked = is_locked();
  const bool build = starts_with_build(button_type);
  // In a grid, a card with its own picture shows that picture alone: no texts, no icon and no
  // content margin.
  const bool image_only = grid_layout && !custom_texture_path.empty();
  const bool hide_content = image_only || suppress_native_content;
  // Sets all parts alike first; the sections below then hide single ones again, such as the arrow
  // of a compact card.
  for (gfx::Control* c : {static_cast<gfx::Control*>(icon_), static_cast<gfx::Control*>(icon_label_),
                          static_cast<gfx::Control*>(title_), static_cast<gfx::Control*>(desc_),
                          static_cast<gfx::Control*>(cost_), static_cast<gfx::Control*>(arrow_),
                          static_cast<gfx::Control*>(arrow_label_)})
    c->set_visible(!hide_content);

  // Content margins and spacing.
  std::array<float, 4> m{22, 10, 18, 10};  // left, top, right, bottom
  float row_gap = 14, text_gap = 0;
  // Where several layout flags are set, the first in this chain counts: world hub card, then grid,
  // then compact. The icon size below follows the same order.
  if (world_hub_card) {
    m = {14, 10, 14, 10};
    row_gap = 10;
    text_gap = 2;
  } else if (grid_layout) {
    m = {8, 10, 8, 10};
    row_gap = 6;
    text_gap = 2;
  } else if (compact_layout) {
    m = {10, 10, 8, 10};
    row_gap = 7;
  }
  if (image_only) m = {0, 0, 0, 0};
  margin_->set_margin(Side::Left, m[0]);
  margin_->set_margin(Side::Top, m[1]);
  margin_->set_margin(Side::Right, m[2]);
  margin_->set_margin(Side::Bottom, m[3]);
  if (!hide_content) {
    hbox_->set_separation(row_gap);
    hbox_->set_alignment(world_hub_card ? gfx::BoxAlignment::Center : gfx::BoxAlignment::Begin);
    // Once the cost line sits under the texts the gap stays 6, or each restyling would pull the
    // lines together again.
    text_vbox_->set_separation(cost_moved_ ? 6 : text_gap);
    text_vbox_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  }

  // Background.
  const bool custom = !custom_texture_path.empty() && UIStyle::load_texture(custom_texture_path) != nullptr;
  // A path whose picture does not load counts as no custom background, and the card gets the stamp
  // of its family instead.
  if (custom) {
    const gfx::StyleBox box = PaperPanel::margined(
        PaperPanel::picture_or(custom_texture_path, 24, 14, 0, gfx::StyleBoxEmpty{}), 24, 14);
    ButtonLook::uniform(box)
        .hover(PaperPanel::tinted(box, UIStyle::COLOR_ACTION_PICTURE_HOVER, false))
        .pressed(PaperPanel::tinted(box, UIStyle::COLOR_ACTION_PICTURE_PRESSED, false))
        .apply(this);
  } else {
    ButtonLook::stamp(stamp_family()).apply(this);
  }
  // Has to leave here: the code below would make the title and the icon visible again.
  if (hide_content) return;

  // Icon: the given image, else the table's, else the kit's drawing of the action or of that image, else
  // the character on its disc.
  const std::string given = get_string(action_data, "icon");
  // The label's text serves as the key into the icon table even while the label itself is hidden
  // behind a picture.
  const std::string icon_path = !given.empty() ? given : icon_image_for(icon_label_->text());
  const float icon_size = world_hub_card ? 108 : grid_layout ? 44 : compact_layout ? 40 : 56;
  const std::string action_key = StandInIcons::key("action", get_string(action_data, "id"));
  gfx::TextureRef icon_tex = StandInIcons::picture_or_stand_in(
      icon_path, StandInIcons::knows(action_key) ? action_key : std::string(), {icon_size, icon_size});
  icon_->set_texture(icon_tex);
  // Exactly one of the two shows: the picture if there is one, else the character, in the same
  // square so that the texts do not shift.
  icon_->set_visible(icon_tex != nullptr);
  icon_->set_custom_minimum_size({icon_size, icon_size});
  icon_label_->set_visible(icon_tex == nullptr);
  icon_label_->set_custom_minimum_size({icon_size, icon_size});
  // The character takes 55 % of the square, cut to a whole size: 56 gives 30, 44 gives 24, 108
  // gives 59.
  icon_label_->set_font(UIStyle::brush_title_font(), int(icon_size * 0.55f));
  icon_label_->set_color(UIStyle::COLOR_CARD_PAPER);

  // Arrow.
  gfx::TextureRef arrow_tex = UIStyle::load_texture(ARROW_IMAGE);
  const bool arrow_shown = !(world_hub_card || compact_layout);
  const float arrow_size = grid_layout ? 28 : 40;
  arrow_->set_texture(arrow_tex);
  arrow_->set_visible(arrow_tex != nullptr && arrow_shown);
  if (!compact_layout) arrow_->set_custom_minimum_size({arrow_size, arrow_size});
  arrow_label_->set_visible(arrow_tex == nullptr && arrow_shown);

  // Text.
  title_->show();
  desc_->set_visible(!(world_hub_card || compact_layout));
  const int readable = UIStyle::FONT_MIN_READABLE;
  // This order differs from the margins above: readable_font and narrow_stack_layout come before
  // the grid, so a readable grid card gets the readable size + 2 and not 22. The build size of 30
  // is reached only when no layout flag is set.
  int title_size = world_hub_card        ? 36
                   : readable_font       ? readable + 2
                   : narrow_stack_layout ? readable
                   : grid_layout         ? 22
                   : compact_layout      ? readable
                   : build               ? 30
                                         : 26;
  // Enlarges the title alone; description and cost keep their sizes.
  title_size += font_boost;
  const int desc_size = world_hub_card                           ? 24
                        : build                                  ? 20
                        : (readable_font || narrow_stack_layout) ? readable
                        : grid_layout                            ? 17
                                                                 : 18;
  const int cost_size = (build && !grid_layout) ? 18 : (narrow_stack_layout || readable_font) ? readable : 16;
  // Reserves a column for the cost, so that short costs do not give cards in a list different text
  // widths. In the narrow stack the cost is a line under the texts and takes their full width
  // instead.
  const float cost_min_width = narrow_stack_layout ? 0 : grid_layout ? 100 : readable_font ? 220 : 180;

  Color title_color = UIStyle::COLOR_INK, detail_color = UIStyle::COLOR_MUD_WALL;
  bool filled = false;
  float outline = 0;
  const bool dark_text = get_bool(action_data, "dark_text_on_custom_texture");
  // A light picture can ask for dark words; otherwise words on a picture are pale and the title
  // gets a 2 px outline to stand out from it.
  if (custom && dark_text) {
    title_color = UIStyle::COLOR_INK;
    detail_color = UIStyle::COLOR_MUD_WALL;
  } else if (custom) {
    title_color = UIStyle::COLOR_CARD_PAPER;
    detail_color = UIStyle::COLOR_CARD_PAPER_DARK;
    outline = 2;
  } else if (build || button_type == "primary" || button_type == "danger" || action_state == "danger") {
    // On a stamp's filled red or green the words are a near-white paper: the card papers read pink there.
    title_color = ON_FILL;
    detail_color = ON_FILL;
    filled = true;
  } else if (locked) {
    title_color = UIStyle::COLOR_MUD_WALL;
    detail_color = UIStyle::COLOR_DISABLED;
  }
  if (locked) detail_color = UIStyle::COLOR_DISABLED;
  title_->set_font(readable_font ? UIStyle::sans_bold_font() : UIStyle::kaiti_title_font(), title_size);
  title_->set_color(title_color);
  title_->set_outline(outline, UIStyle::COLOR_ACTION_TITLE_OUTLINE);
  // The arrow on a filled stamp takes its words' colour: red on red cannot be seen.
  arrow_label_->set_color(filled && !locked ? title_color : UIStyle::COLOR_FAMINE_RED);
  desc_->set_font(UIStyle::serif_regular_font(), desc_size);
  desc_->set_color(detail_color);
  cost_->set_font(UIStyle::sans_bold_font(), cost_size);
  cost_->set_color(detail_color);
  // Title and description either wrap or stay on one line that ends in an ellipsis, never both.
  const bool wraps = grid_layout || narrow_stack_layout || readable_font;
  for (gfx::Label* l : {title_, desc_}) {
    l->set_autowrap(wraps);
    l->set_clip_text(!wraps);
    l->set_ellipsis(!wraps);
    l->set_max_lines(0);
  }
  title_->set_h_align(world_hub_card ? gfx::HAlign::Center : gfx::HAlign::Left);
  cost_->set_autowrap(true);
  cost_->set_clip_text(false);
  cost_->set_h_align(narrow_stack_layout ? gfx::HAlign::Left : gfx::HAlign::Right);
  cost_->set_h_size_flags(narrow_stack_layout ? gfx::SIZE_EXPAND_FILL : gfx::SIZE_FILL);
  cost_->set_custom_minimum_size({cost_min_width, 0});
  if (locked) {
    std::string reason = trim(get_string(action_data, "disabled_reason"));
    cost_->set_text(reason.empty() ? LOCKED_COST : reason);
  }
  // Decided after the text is final: a card without a cost still shows this line once locking has
  // put a reason into it.
  cost_->set_visible(!(world_hub_card || compact_layout) && !cost_->text().empty());

  if (narrow_stack_layout && !cost_moved_) {
    // The cost line moves under the texts once.
    cost_moved_ = true;
    // remove_child hands back ownership, and passing it on keeps the same label alive, so cost_
    // stays valid. Dropping the result would destroy the label. cost_moved_ stops later calls from
    // looking for it in hbox_, where it no longer is.
    std::unique_ptr<tv::Node> moved = hbox_->remove_child(cost_);
    text_vbox_->add_child_node(std::move(moved));
    text_vbox_->set_separation(6);
  }

  // The height uses the title's order of flags: a readable grid card gets 148, not 180. It is a
  // lower bound; get_minimum_size goes above it when the content needs more.
  const float min_h = world_hub_card        ? 168
                      : readable_font       ? 148
                      : narrow_stack_layout ? 208
                      : grid_layout         ? 180
                      : compact_layout      ? 96
                                            : float(UIStyle::BUTTON_HEIGHT);
  set_custom_minimum_size({custom_minimum_size().x, min_h});
  // Fonts, margins and texts have changed, so the measured height no longer holds.
  content_min_height_ = -1;
}

// ============================================================================
// Objective highlight
// ============================================================================

void ActionChoiceButton::rebuild_objective() {
  // The pulse animates the frame, so it is stopped before the frame is destroyed. Old parts are
  // cleared before the check below, which lets a card that is no longer an objective lose its
  // highlight and keeps repeated views from stacking frames.
  if (objective_pulse_) objective_pulse_->kill();
  objective_pulse_ = nullptr;
  for (gfx::Control** part : {&objective_frame_, &objective_tag_}) {
    if (*part != nullptr) remove_child(*part);  // destroyed here: nothing of it is on the stack
    *part = nullptr;
  }
  if (!is_objective || disabled() || !is_inside_tree()) return;
  auto* frame = add_child(std::make_unique<gfx::Panel>("ObjectiveFrame"));
  frame->set_style(PaperPanel::board({.fill = UIStyle::COLOR_CLEAR,
                                      .border = UIStyle::COLOR_GRAIN_GOLD,
                                      .border_width = 3,
                                      .hollow = true,
                                      .radius = 14,
                                      .margin = 0}));
  frame->set_full_rect();
  frame->set_mouse_filter(gfx::MouseFilter::Ignore);
  frame->set_z_index(1);
  objective_frame_ = frame;
  objective_pulse_ = frame->create_tween();
  objective_pulse_->set_loops(0);
  // 0.9 s each way moves the opacity under 2 % a frame at 30 frames a second:
  // no visible step, and half the frames of the display's rate for as long
  // as the card shows.
  objective_pulse_->set_frame_rate(30);
  objective_pulse_->tween_property(frame, gfx::ControlProperty::Alpha, 0.45f, 0.9, 1.f);
  objective_pulse_->tween_property(frame, gfx::ControlProperty::Alpha, 1.f, 0.9);

  auto* tag = add_child(std::make_unique<gfx::Label>("关键", "ObjectiveTag"));
  tag->set_font(UIStyle::sans_bold_font(), 14);
  tag->set_color(UIStyle::COLOR_ACTION_OBJECTIVE_TAG);
  tag->set_outline(2, UIStyle::COLOR_ACTION_OBJECTIVE_TAG_OUTLINE);
  tag->set_autowrap(false);
  tag->set_h_align(gfx::HAlign::Left);  // measured by its text, so its box can fit it
  tag->set_v_align(gfx::VAlign::Center);
  // Both side anchors lie on the card's right edge, so the offsets set in place_objective_tag
  // count from there and the tag follows when the card changes width.
  tag->set_anchor(Side::Left, 1);
  tag->set_anchor(Side::Right, 1);
  tag->set_mouse_filter(gfx::MouseFilter::Ignore);
  tag->set_z_index(2);
  objective_tag_ = tag;
  place_objective_tag();
}

void ActionChoiceButton::place_objective_tag() {
  // At least 28 px like every text, the tag no longer fits a 40 x 18 corner:
  // it sits on the top edge at the right, 6 px in, clear of the row's content.
  if (objective_tag_ == nullptr) return;
  const Vec2 m = objective_tag_->get_combined_minimum_size();
  // The box fits the measured text but is at least 40 x 18. A text of 52 x 28 gets left -58, right
  // -6, top -14 and bottom 14, so half of it stands above the card.
  const Vec2 box{std::max(40.f, m.x), std::max(18.f, m.y)};
  objective_tag_->set_offset(Side::Left, -6 - box.x);
  objective_tag_->set_offset(Side::Right, -6);
  objective_tag_->set_offset(Side::Top, -std::round(box.y / 2));
  // Takes the rounded half from the full height, so an odd height is kept: 29 gives top -15 and
  // bottom 14.
  objective_tag_->set_offset(Side::Bottom, box.y - std::round(box.y / 2));
}

// Repeated each frame, so a change in the tag's measured size is picked up; without a tag it
// returns at once.
void ActionChoiceButton::_process(double) { place_objective_tag(); }

// ============================================================================
// Press and pointer
// ============================================================================

void ActionChoiceButton::emit_selected() {
  // Set before the signal goes out, so the deferred fallback of the same release knows that the
  // press has been reported.
  emitted_since_release_ = true;
  // A copy, because a listener may apply a new view to this card and so replace action_data while
  // other listeners are still being called.
  const Value card = action_data;
  action_selected.emit(card);
}

void ActionChoiceButton::on_press() {
  // A locked card reports its press at most; it neither moves nor clicks.
  if (is_locked()) {
    if (emit_locked_actions) emit_selected();
    return;
  }
  // A quick second press would otherwise leave two animations pulling at the same scale. The new
  // one also ends at 1, so the card cannot stay shrunk.
  if (press_tween_) press_tween_->kill();
  // Set on each press since the size may have changed; the card then shrinks toward its middle and
  // not toward a corner.
  set_pivot_offset(size() * 0.5f);
  press_tween_ = create_tween();
  press_tween_->tween_property(this, gfx::ControlProperty::Scale, Vec2{0.96f, 0.96f},
                               UIStyle::MOTION_BUTTON_PRESS);
  press_tween_->tween_property(this, gfx::ControlProperty::Scale, Vec2{1, 1}, UIStyle::MOTION_BUTTON_PRESS);
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->play_ui_click();
  // Comes last, so this method touches no member after the listeners have run.
  emit_selected();
}

void ActionChoiceButton::_gui_input(const gfx::InputEvent& e) {
  if (is_locked() && !emit_locked_actions) return;
  // Distances are measured in global coordinates: while the list scrolls, the card moves along
  // with the finger and its local position would hardly change.
  const Vec2 at = e.position + global_position();
  if (e.is_pointer_press()) {
    pointer_down_ = Rect2({}, size()).has_point(e.position);
    press_pos_ = at;
    dragging_ = false;
    press_scroll_ = nullptr;
    // Finds the nearest scroll container around the card, which is the one a drag will move, and
    // notes where its scroll stood at the press.
    for (tv::Node* p = get_parent(); p != nullptr; p = p->get_parent()) {
      if (auto* scroll = dynamic_cast<gfx::ScrollContainer*>(p)) {
        press_scroll_ = scroll;
        // Lets a later move notice that the container has been destroyed since the press, before
        // the pointer is used.
        press_scroll_alive_ = scroll->lifetime();
        press_scroll_y_ = std::round(scroll->scroll().y);
        break;
      }
    }
  } else if (e.type == gfx::InputType::TouchMove && pointer_down_ && press_scroll_ != nullptr &&
             !press_scroll_alive_.expired()) {
    // Shorter moves go on to Button and can still end as a press. Once dragging_ is set it holds
    // until the release, even if the finger returns to its starting point.
    if ((at - press_pos_).length() >= SCROLL_DRAG_THRESHOLD && press_scroll_->max_scroll().y > 0) {
      dragging_ = true;
      // Computed from the press and not from the last move, so rounding does not add up. With the
      // scroll at 120, a finger that went from y 400 to 340 gives 120 + 400 - 340 = 180, kept
      // within the scroll range.
      const float y = std::clamp(press_scroll_y_ + press_pos_.y - at.y, 0.f, press_scroll_->max_scroll().y);
      press_scroll_->set_v_scroll(std::floor(y));
      accept_event();
      return;
    }
  } else if (e.is_pointer_release() && pointer_down_) {
    pointer_down_ = false;
    // The release that ends a drag is turned into a cancel and not passed to Button, so scrolling
    // the list does not choose the card under the finger.
    if (dragging_) {
      dragging_ = false;
      press_scroll_ = nullptr;
      _pointer_cancelled();
      accept_event();
      return;
    }
    press_scroll_ = nullptr;
    // Cleared before Button sees the release, because its press may be emitted inside that call
    // and sets the flag again.
    emitted_since_release_ = false;
    // The fallback asks for a release on the card and close to where the press began; a longer
    // slide is left to Button's own judgement.
    const bool tap =
        Rect2({}, size()).has_point(e.position) && (at - press_pos_).length() <= SCROLL_DRAG_THRESHOLD;
    Button::_gui_input(e);  // the engine's own press, when it comes, runs first
    if (tap) {
      // A fallback press at the end of the frame, unless the engine's press came.
      call_deferred([this] {
        // Both checks belong here, at the end of the frame: the engine's press may have come in
        // the meantime, or a new view may have locked the card.
        if (emitted_since_release_) return;
        if (is_locked() && !emit_locked_actions) return;
        if (is_locked()) {
          emit_selected();
        } else {
          on_press();
        }
      });
    }
    // Button has already had this release; going on would hand it over a second time.
    return;
  }
  Button::_gui_input(e);
}

// Forgets the press and the container before Button does its own part, so that later moves are not
// taken for a drag.
void ActionChoiceButton::_pointer_cancelled() {
  pointer_down_ = false;
  dragging_ = false;
  press_scroll_ = nullptr;
  Button::_pointer_cancelled();
}

}  // namespace tv::ui
