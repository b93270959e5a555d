/*
 * Shows the kitchen page and drives a cooking session by sending commands to the hub. refresh
 * rebuilds view_ from the hub's snapshot and pushes it into the widgets; the other methods read
 * view_ and leave the session's state to the hub. A normal run goes from begin through the timed
 * preparation and the held heat step to complete and serve; a quick cook sends the same steps
 * after one timer. lock_ keeps input out during a dispatch, a quick cook and the serving
 * transition. Timers and tweens are only feedback or triggers, and leaving the tree settles the
 * session.
 */
#include "ui/screens/cooking/CookingScreen.h"

// Sections: construction and layout · set-up, binding and refresh · recipe
// choice and the unknown-recipe dialog · slots, batches and packing · the
// interaction (begin, preparation, heat, serving, quick cook, leaving) ·
// per-frame update · messages.

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/CenterContainer.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Panel.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ProgressBar.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/animation/UIParticleLib.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/cooking/CookingTransition.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/kit/StandInItemIcons.h"
#include "ui/gameplay/cooking/CookingHeatTiming.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/guide_targets/GuideTargetIds.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/routing/AppRouter.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/cooking/CookingViewModel.h"

#include "ui/components/kit/StandInPicture.h"
#include "ui/components/kit/StandInScenes.h"

namespace tv::ui {
namespace {

using gfx::Color;
using gfx::Vec2;
using Timing = CookingHeatTiming;
using VM = CookingViewModel;

constexpr const char* POT_SOUND = "res://assets/audio/sfx/interact/metalPot2.ogg";
constexpr const char* FLAME_SOUND = "res://assets/audio/sfx/interact/fire_crackle.ogg";
constexpr Color WARM_BORDER = UIStyle::COLOR_COOKING_WARM_LINE;
constexpr Color AMBER = UIStyle::COLOR_COOKING_AMBER;
constexpr Color MUTED = UIStyle::COLOR_COOKING_MUTED;
constexpr Color BRIGHT = UIStyle::COLOR_COOKING_BRIGHT;

// Pins a control to fractions of its parent with no pixel offsets, so the box scales with the
// page: 0.315 to 0.685 on a page 1000 wide gives 370 px. The offsets are cleared after the anchors
// so that nothing from an earlier layout shifts the box.
void place(gfx::Control* c, float x0, float x1, float y0, float y1) {
  c->set_anchor(gfx::Side::Left, x0);
  c->set_anchor(gfx::Side::Right, x1);
  c->set_anchor(gfx::Side::Top, y0);
  c->set_anchor(gfx::Side::Bottom, y1);
  for (gfx::Side s : {gfx::Side::Left, gfx::Side::Top, gfx::Side::Right, gfx::Side::Bottom})
    c->set_offset(s, 0);
}

// The kitchen's boards: the kit's flat board with a warm border and a 10 px margin.
gfx::StyleBoxFlat kitchen_board(Color fill, Color border, float border_width, float radius) {
  return PaperPanel::board(
      {.fill = fill, .border = border, .border_width = border_width, .radius = radius, .margin = 10});
}

// Drawn over the painting: clear at rest, warm on hover and press.
ButtonLook clear_look() {
  return ButtonLook::of(PaperPanel::board({.fill = UIStyle::COLOR_COOKING_CLEAR, .radius = 22, .margin = 10}))
      .hover(PaperPanel::board({.fill = UIStyle::COLOR_COOKING_CLEAR_HOVER, .radius = 22, .margin = 10}))
      .pressed(PaperPanel::board({.fill = UIStyle::COLOR_COOKING_CLEAR_PRESSED, .radius = 22, .margin = 10}))
      .disabled(PaperPanel::board({.fill = UIStyle::COLOR_COOKING_CLEAR_OFF, .radius = 22, .margin = 10}))
      .text(BRIGHT)
      .disabled_text(MUTED);
}

gfx::Button* clear_button(gfx::Control* parent, const char* name, const char* text, int size) {
  auto* b = parent->make_child<gfx::Button>(text, name);
  // The size asked for is only a wish: anything below the readable minimum is raised to it.
  b->set_font(UIStyle::sans_bold_font(), std::max(size, UIStyle::FONT_MIN_READABLE));
  clear_look().apply(b);
  return b;
}

// The dark panel's four states with their words, all tinted by `tint` (the chosen batch's pale gold).
ButtonLook dark_look(Color tint = {1, 1, 1, 1}) {
  // The tint multiplies fills, lines and words alike in all four states. White therefore leaves
  // the colours as they are, and refresh_batch_controls can mark the chosen batch without a second
  // set of styles.
  return ButtonLook::of(kitchen_board(UIStyle::COLOR_COOKING_PANEL * tint, WARM_BORDER * tint, 2, 14))
      .hover(kitchen_board(UIStyle::COLOR_COOKING_PANEL_HOVER * tint, WARM_BORDER * tint, 2, 14))
      .pressed(kitchen_board(UIStyle::COLOR_COOKING_PANEL_PRESSED * tint, AMBER * tint, 3, 14))
      .disabled(kitchen_board(UIStyle::COLOR_COOKING_PANEL_OFF * tint,
                              UIStyle::COLOR_COOKING_PANEL_OFF_LINE * tint, 2, 14))
      .text(BRIGHT * tint)
      .disabled_text(MUTED * tint);
}

// A slot's look: its line amber and strong when it holds an ingredient of the dish, else faint.
ButtonLook slot_look(bool required) {
  // The line is 4 px for an ingredient of the dish and 1 px otherwise, in the normal and the
  // disabled state, so a needed ingredient stands out even when its slot is disabled.
  const float width = required ? 4.f : 1.f;
  return dark_look()
      .normal(kitchen_board(UIStyle::COLOR_COOKING_PANEL, required ? AMBER : UIStyle::COLOR_COOKING_SLOT_LINE,
                            width, 14))
      .disabled(kitchen_board(UIStyle::COLOR_COOKING_PANEL_OFF,
                              required ? AMBER : UIStyle::COLOR_COOKING_SLOT_OFF_LINE, width, 14));
}

// A dark panel with a warm border, dimmed when disabled.
gfx::Button* dark_button(gfx::Control* parent, const std::string& name, const std::string& text, int size) {
  auto* b = parent->make_child<gfx::Button>(text, name);
  b->set_font(UIStyle::sans_bold_font(), std::max(size, UIStyle::FONT_MIN_READABLE));
  dark_look().apply(b);
  return b;
}

// The kitchen painting is not packaged: the kit paints the stove with its fire and the dish in the pot.
class KitchenBackdrop : public StandInPicture {
 public:
  KitchenBackdrop() : StandInPicture("kitchen", Value::object(), "CookingBackdrop") {}
};

}  // namespace

// ============================================================================
// Construction and layout
// ============================================================================

CookingScreen::CookingScreen() : gfx::Control("CookingScreen") {
  set_full_rect();
  set_mouse_filter(gfx::MouseFilter::Stop);
  set_meta(RoutedScreen::OWNS_PAGE_BACK_META, true);
}

CookingScreen::~CookingScreen() {
  *alive_ = false;
  // If the screen is still connected, the hub is used here, so it must outlive that connection.
  // After _exit_tree the connection id is 0 and this does nothing.
  unbind();
  end_lifetime();
}

void CookingScreen::build() {
  built_ = true;
  auto* backdrop = add_child(std::make_unique<KitchenBackdrop>());
  backdrop->set_full_rect();
  backdrop_ = backdrop;

  resources_ = make_child<gfx::Label>(VM::placeholder_resource_text(), "ResourceBar");
  resources_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE);
  resources_->set_color(BRIGHT);
  resources_->set_h_align(gfx::HAlign::Center);
  resources_->set_v_align(gfx::VAlign::Center);

  paper_ = make_child<gfx::Panel>("RecipePaper");
  paper_->set_style(UIStyle::parchment_style(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_CARD_PAPER));
  paper_->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* paper_row = paper_->make_child<gfx::HBoxContainer>("PaperRow");
  paper_row->set_full_rect(18);
  paper_row->set_separation(18);
  dish_art_ = paper_row->add_child(std::make_unique<GlyphDisc>("", "DishArt"));
  dish_art_->set_custom_minimum_size({142, 142});
  dish_art_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  dish_art_->set_font(UIStyle::brush_title_font(), 72);
  dish_art_->set_color(UIStyle::COLOR_CARD_PAPER);
  dish_art_->set_disc_color(UIStyle::COLOR_MUD_WALL);
  dish_drawing_ = dish_art_->add_child(std::make_unique<StandInIcon>("", "DishDrawing"));
  dish_drawing_->set_full_rect();
  auto* paper_text = paper_row->make_child<gfx::VBoxContainer>("PaperText");
  paper_text->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  paper_text->set_alignment(gfx::BoxAlignment::Center);
  paper_text->set_separation(4);
  dish_name_ = paper_text->make_child<gfx::Label>(VM::EMPTY_PAPER_NAME, "DishName");
  dish_name_->set_font(UIStyle::brush_title_font(), 40);
  dish_name_->set_color(UIStyle::COLOR_INK);
  description_ = paper_text->make_child<gfx::Label>(VM::EMPTY_PAPER_TEXT, "RecipeDescription");
  description_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE);
  description_->set_color(UIStyle::COLOR_MUD_WALL);
  description_->set_autowrap(true);
  description_->set_max_lines(3);
  description_->set_ellipsis(true);

  paper_button_ = make_child<gfx::Button>("", "RecipePaperButton");
  ButtonLook::of(PaperPanel::board({.fill = UIStyle::COLOR_COOKING_NONE, .radius = 18, .margin = 10}))
      .hover(PaperPanel::board({.fill = UIStyle::COLOR_COOKING_PAPER_HOVER, .radius = 18, .margin = 10}))
      .pressed(PaperPanel::board({.fill = UIStyle::COLOR_COOKING_PAPER_PRESSED, .radius = 18, .margin = 10}))
      .apply(paper_button_);
  paper_button_->set_default_cursor_shape(gfx::CursorShape::PointingHand);
  paper_button_->pressed.connect(this, [this] {
    // A missing status counts as unknown, so before the first refresh has filled view_ a press
    // also opens the dialog. For a known recipe the paper does nothing.
    if (get_string(dict_ref(view_, "selected"), "status", "unknown") == "unknown") open_unknown_dialog();
  });
  prev_ = clear_button(this, "PreviousRecipeButton", "‹", 56);
  prev_->set_tooltip_text("上一张菜谱");
  prev_->pressed.connect(this, [this] { turn_recipe(-1); });
  next_ = clear_button(this, "NextRecipeButton", "›", 56);
  next_->set_tooltip_text("下一张菜谱");
  next_->pressed.connect(this, [this] { turn_recipe(1); });

  left_rail_ = make_child<gfx::VBoxContainer>("IngredientLeftRail");
  right_rail_ = make_child<gfx::VBoxContainer>("IngredientRightRail");
  bonus_rail_ = make_child<gfx::HBoxContainer>("IngredientBonusRail");
  bonus_rail_->set_alignment(gfx::BoxAlignment::Center);
  for (gfx::BoxContainer* rail :
       std::initializer_list<gfx::BoxContainer*>{left_rail_, right_rail_, bonus_rail_}) {
    rail->set_separation(10);
    rail->set_mouse_filter(gfx::MouseFilter::Ignore);
  }
  for (size_t i = 0; i < slots_.size(); ++i) {
    const int n = int(i) + 1;
    // Slots 1 to 10 alternate between the rails, odd on the left and even on the right, and later
    // ones go to the bonus rail: 1 left, 2 right, 11 bonus.
    gfx::Control* rail = n > 10 ? static_cast<gfx::Control*>(bonus_rail_)
                                : (n % 2 == 1 ? static_cast<gfx::Control*>(left_rail_) : right_rail_);
    gfx::Button* slot = dark_button(rail, fmt("Slot%d", int64_t(n)), "", 28);
    slot->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
    slot->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    slot->set_clip_contents(true);
    slots_[i] = slot;
  }

  glow_ = make_child<gfx::Panel>("CookingFireGlow");
  glow_->set_style(PaperPanel::board({.fill = UIStyle::COLOR_COOKING_FIRE_GLOW, .radius = 120}));
  glow_->set_mouse_filter(gfx::MouseFilter::Ignore);
  glow_->hide();
  effects_ = make_child<gfx::Control>("Effects");
  effects_->set_full_rect();
  effects_->set_mouse_filter(gfx::MouseFilter::Ignore);

  batch_row_ = make_child<gfx::HBoxContainer>("CookingBatchSelector");
  batch_row_->set_separation(14);
  batch_row_->set_alignment(gfx::BoxAlignment::Center);
  for (int b = 1; b <= 3; ++b) {
    gfx::Button* button = dark_button(batch_row_, fmt("Batch%d", int64_t(b)), fmt("%d批", int64_t(b)), 28);
    // The three batch buttons and the quick button all expand, so the visible ones share the row
    // evenly; when the quick button is hidden the rest take its room.
    button->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    button->pressed.connect(this, [this, b] { choose_batch(b); });
    batch_buttons_[size_t(b - 1)] = button;
  }
  quick_ = dark_button(batch_row_, "QuickButton", "熟练", 28);
  quick_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  quick_->set_tooltip_text("熟练菜谱可在1.5秒内按普通品质完成");
  quick_->pressed.connect(this, [this] { start_quick_cook(); });

  timing_bar_ = make_child<gfx::ProgressBar>("CookingTimingProgress");
  timing_bar_->set_range(0, 100);
  timing_bar_->set_background_style(kitchen_board(UIStyle::COLOR_COOKING_TRACK, WARM_BORDER, 2, 8));
  timing_bar_->set_fill_style(
      PaperPanel::board({.fill = UIStyle::COLOR_COOKING_HEAT, .radius = 8, .margin = 10}));
  timing_target_ = make_child<gfx::Panel>("CookingTimingTarget");
  timing_target_->set_style(
      kitchen_board(UIStyle::COLOR_COOKING_WINDOW, UIStyle::COLOR_COOKING_WINDOW_LINE, 3, 6));
  timing_target_->set_mouse_filter(gfx::MouseFilter::Ignore);
  timing_label_ = make_child<gfx::Label>("", "CookingTimingLabel");
  timing_label_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE);
  timing_label_->set_color(BRIGHT);
  timing_label_->set_h_align(gfx::HAlign::Center);
  timing_label_->set_v_align(gfx::VAlign::Center);
  for (gfx::Control* c : std::initializer_list<gfx::Control*>{timing_bar_, timing_target_, timing_label_})
    c->hide();

  auto* steps = make_child<gfx::HBoxContainer>("CookingSteps");
  steps->set_alignment(gfx::BoxAlignment::Center);
  steps->set_separation(60);
  steps->set_mouse_filter(gfx::MouseFilter::Ignore);
  const char* step_names[] = {"备料下锅", "掌火出锅"};
  for (size_t i = 0; i < steps_.size(); ++i) {
    steps_[i] = steps->make_child<gfx::Label>(step_names[i], fmt("Step%d", int64_t(i)));
    steps_[i]->set_font(UIStyle::sans_bold_font(), 32);
    steps_[i]->set_color(MUTED);
    steps_[i]->set_v_align(gfx::VAlign::Center);
  }

  action_ = clear_button(this, "CookingActionButton", "开始烹饪", 40);
  ButtonLook look = clear_look();
  look.normal(kitchen_board(UIStyle::COLOR_COOKING_ACTION, AMBER, 3, 28)).apply(action_);
  // Press and release are handled apart because the heat step measures how long the button is
  // held. Starting and finishing a session happen on the release.
  action_->button_down.connect(this, [this] { on_main_down(); });
  action_->button_up.connect(this, [this] { on_main_up(); });
  back_ = clear_button(this, "BackButton", "‹ 返回", 32);
  back_->pressed.connect(this, [this] { go_back(); });
  pack_ = clear_button(this, "PackButton", "包裹", 32);
  pack_->pressed.connect(this, [this] { pack(); });

  notice_ = make_child<gfx::Label>("", "CookingNotice");
  notice_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE);
  notice_->set_color(BRIGHT);
  notice_->set_autowrap(true);
  notice_->set_max_lines(2);
  notice_->set_h_align(gfx::HAlign::Center);
  notice_->set_v_align(gfx::VAlign::Center);
  notice_->hide();

  transition_ = add_child(std::make_unique<CookingTransition>());
  // Ends the lock that serve took when it started the transition. The refresh must come after the
  // lock is cleared, or it would disable the buttons again.
  transition_->transition_finished.connect(this, [this] {
    lock_ = false;
    refresh();
  });
}

void CookingScreen::layout() {
  if (!built_) return;
  // Before the first layout the control has no width of its own, so the size of its parent decides
  // which arrangement is used.
  const Vec2 s = size().x > 0 ? size() : parent_size_for_anchors();
  // Either side alone can make the page compact: 1080 by 1500 is compact for its height, 800 by
  // 1700 for its width.
  compact_ = s.x < 900 || s.y < 1600;
  if (compact_) {
    place(resources_, 0.04f, 0.96f, 0.008f, 0.047f);
    // Down into the window's band: at a narrow page's width the ingredients and the effect each wrap
    // to two lines, and the paper holds all four.
    place(paper_, 0.12f, 0.88f, 0.055f, 0.245f);
  } else {
    place(resources_, 0.04f, 0.96f, 0.012f, 0.055f);
    // Taller than the painting's paper: without the painting the three text lines need the room.
    place(paper_, 0.15f, 0.85f, 0.066f, 0.215f);
  }
  dish_art_->set_custom_minimum_size(compact_ ? Vec2{96, 96} : Vec2{142, 142});
  dish_name_->set_font_size(compact_ ? 30 : 40);
  // A compact paper: closer to its edges and its lines closer together.
  if (auto* row = paper_->get_node_as<gfx::Control>("PaperRow")) {
    row->set_full_rect(compact_ ? 14 : 18);
    if (compact_) {
      row->set_offset(gfx::Side::Top, 6);
      row->set_offset(gfx::Side::Bottom, -6);
    }
  }
  description_->set_line_spacing(compact_ ? -4 : 0);
  // Ingredients with their supplies can take two lines before the effect line, which a narrow page
  // wraps too.
  description_->set_max_lines(4);
  place(prev_, 0.095f, 0.165f, 0.075f, 0.158f);
  place(next_, 0.835f, 0.905f, 0.075f, 0.158f);
  // The button covers the paper only between the arrows: they end at 0.165 and start at 0.835, it
  // runs from 0.17 to 0.83, so a tap on an arrow never lands on the paper. Its height follows the
  // paper's in both arrangements.
  place(paper_button_, 0.17f, 0.83f, 0.066f, compact_ ? 0.245f : 0.215f);
  place(left_rail_, 0.015f, 0.235f, 0.305f, 0.72f);
  place(right_rail_, 0.765f, 0.985f, 0.305f, 0.72f);
  place(bonus_rail_, 0.28f, 0.72f, 0.685f, 0.742f);
  place(glow_, 0.36f, 0.64f, 0.51f, 0.68f);
  place(batch_row_, 0.25f, 0.75f, 0.748f, 0.798f);
  place(timing_bar_, 0.3f, 0.7f, 0.748f, 0.766f);
  // The bright window spans HEAT_TARGET_MIN..MAX of the bar, a little taller than it.
  place(timing_target_, 0.3f + 0.4f * float(Timing::HEAT_TARGET_MIN),
        0.3f + 0.4f * float(Timing::HEAT_TARGET_MAX), 0.746f, 0.768f);
  place(timing_label_, 0.14f, 0.86f, 0.766f, 0.822f);
  place(get_node_as<gfx::Control>("CookingSteps"), 0.115f, 0.885f, 0.823f, 0.892f);
  place(action_, 0.315f, 0.685f, 0.895f, 0.995f);
  place(back_, 0.035f, 0.245f, 0.912f, 0.978f);
  place(pack_, 0.755f, 0.965f, 0.912f, 0.978f);
  // The notice lies over the band of the batch row and the timing widgets, from 0.748 down. They
  // cannot be shown together, which is why show_notice_text hides the others and follow_session
  // keeps the row hidden under a notice.
  place(notice_, 0.09f, 0.91f, 0.748f, 0.822f);
}

void CookingScreen::_resized() {
  const bool was = compact_;
  layout();
  // The new anchors alone are enough for most resizes. Only a change between compact and full
  // needs a refresh, because the resource, recipe and slot texts are built for one or the other.
  if (was != compact_) refresh();
}

// ============================================================================
// Set-up, binding and refresh
// ============================================================================

void CookingScreen::_enter_tree() {
  // Cleared first, since refresh returns at once while it is set. The widgets are built only on
  // the first entry; later entries lay them out again and refresh them.
  torn_down_ = false;
  if (!built_) build();
  layout();
  refresh();
}

void CookingScreen::_exit_tree() {
  // Set before the session is settled: the commands sent next can make the hub report a change,
  // and refresh must not touch the page while it leaves. The hub is let go last, because settling
  // still needs it.
  torn_down_ = true;
  settle_before_leaving();
  stop_transient_feedback();
  unbind();
}

void CookingScreen::setup(const Value& params) {
  const Value* focus = find(params, "focus_id");
  focus_id_ = focus && focus->is_string() ? focus->get<std::string>() : std::string();
  // _exit_tree drops the connection but keeps hub_, so binding the same hub again restores the
  // connection when the page is set up anew.
  bind(hub_);
  apply_route_focus();
  refresh();
}

void CookingScreen::bind(GameDataCenter* hub) {
  // Nothing is done only if the very same hub is still connected. The same hub with a dropped
  // connection goes on to connect again, and a new hub replaces the old one after unbind, so
  // refresh never hangs on two connections.
  if (hub == hub_ && hub_ != nullptr && state_connection_ != 0 &&
      hub_->state_changed.is_connected(state_connection_))
    return;
  unbind();
  hub_ = hub;
  if (hub_ != nullptr) state_connection_ = hub_->state_changed.connect(this, [this] { refresh(); });
}

void CookingScreen::unbind() {
  if (hub_ != nullptr && state_connection_ != 0) hub_->state_changed.disconnect(state_connection_);
  // 0 means not connected. hub_ stays set, so commands can still be sent and a later bind can
  // reconnect.
  state_connection_ = 0;
}

void CookingScreen::apply_route_focus() {
  if (hub_ == nullptr || focus_id_.empty()) return;
  // Builds a view of its own, because setup calls this before refresh and view_ may be empty or
  // old. Only an id found in the recipe list is selected; any other focus is ignored.
  const Value v = VM::build_view(*hub_->snapshot());
  for (const Value& card : array_ref(v, "recipes"))
    if (get_string(card, "id") == focus_id_) {
      hub_->dispatch(Value{{"type", "cooking.select_recipe"}, {"recipe_id", focus_id_}});
      return;
    }
}

void CookingScreen::refresh() {
  // setup can call this before the page has entered the tree and been built. It then returns, and
  // the refresh in _enter_tree does the work.
  if (torn_down_ || hub_ == nullptr || !built_) return;
  // Replaces the whole view, so references into the old one, such as what session() returned, end
  // here. Code that dispatches should take what it needs out of view_ first, as the hub's signal
  // leads back to this line.
  view_ = VM::build_view(*hub_->snapshot());
  const std::string selected_id = get_string(view_, "selected_recipe_id");
  const Value& recipes = array_ref(view_, "recipes");
  for (size_t i = 0; i < recipes.size(); ++i)
    if (get_string(recipes[i], "id") == selected_id) {
      // index_ follows the hub's selection, so the arrows go on from the recipe that is really
      // selected. If the id is not in the list, the old index stays.
      index_ = int64_t(i);
      break;
    }
  const Value& card = dict_ref(view_, "selected");
  resources_->set_text(VM::resource_text(dict_ref(view_, "resources"), compact_));
  dish_name_->set_text(VM::dish_name(card));
  // The pot holds the dish in its colours (plain porridge while the recipe is unknown).
  if (backdrop_ != nullptr)
    backdrop_->set_scene(
        "kitchen", Value{{"pot", StandInScenes::dish_colors(get_string(card, "status", "unknown") == "unknown"
                                                                ? std::string()
                                                                : VM::dish_name(card))}});
  description_->set_text(VM::recipe_description(card, compact_));
  const bool unknown = get_string(card, "status", "unknown") == "unknown";
  // The dish art is not packaged: a known dish is the kit's drawing of it (its first character on a disc
  // only for a dish nobody drew).
  const std::string dish = get_string(card, "id");
  const bool drawn = StandInItemIcons::knows(dish);
  dish_art_->set_visible(!unknown);
  dish_drawing_->set_key(drawn ? StandInIcons::key("item", dish) : std::string());
  // The drawing and the letter exclude each other: a drawn dish gets an empty text on a colourless
  // disc, any other the first character of its name on the brown disc.
  dish_art_->set_text(drawn ? std::string() : text_cut(VM::dish_name(card), 1, ""));
  dish_art_->set_disc_color(drawn ? UIStyle::COLOR_COOKING_NONE : UIStyle::COLOR_MUD_WALL);
  paper_button_->set_tooltip_text(unknown ? VM::PAPER_TOOLTIP : "");
  rebuild_slots();
  // The order matters from here: follow_session settles which controls are visible, and
  // refresh_batch_controls fills can_begin_, which point_guide reads last.
  follow_session();
  refresh_steps();
  refresh_batch_controls();
  pack_->set_disabled(!get_bool(view_, "packaging_unlocked"));
  point_guide();
}

void CookingScreen::point_guide() {
  GuideTargetRegistry& guide = GuideTargetRegistry::widgets();
  guide.register_target(guide_ids::PAGE_BACK, back_);
  // The view model names the control to point at from the state, the chosen batch and which
  // batches can begin. Any other name than the four below gives null, and then no control carries
  // the mainline target.
  const std::string control = VM::mainline_control(view_, batch_, can_begin_);
  gfx::Control* pick = control == "action"     ? static_cast<gfx::Control*>(action_)
                       : control == "batch1"   ? batch_buttons_[0]
                       : control == "previous" ? prev_
                       : control == "next"     ? next_
                                               : nullptr;
  // The other candidates are taken off before the pick is registered, so a target left over from
  // the last refresh does not compete with the new one.
  for (gfx::Control* own : std::initializer_list<gfx::Control*>{action_, batch_buttons_[0], prev_, next_})
    if (own != pick) guide.unregister_target(guide_ids::MAINLINE_ACTION, own);
  if (pick != nullptr) guide.register_target(guide_ids::MAINLINE_ACTION, pick);
}

// ============================================================================
// Recipe choice and the unknown-recipe dialog
// ============================================================================

void CookingScreen::turn_recipe(int delta) {
  const Value& recipes = array_ref(view_, "recipes");
  // The recipe cannot change while a session runs. The empty test also protects the division
  // below, which uses the list's length.
  if (recipes.empty() || hub_ == nullptr || session_running()) return;
  const int64_t n = int64_t(recipes.size());
  // Wraps both ways. With 5 recipes, a step back from 0 gives -1 % 5 = -1, then 4; a step on from
  // 4 gives 0. The second + n is needed because % keeps the sign of a negative number.
  index_ = ((index_ + delta) % n + n) % n;
  hub_->dispatch(
      Value{{"type", "cooking.select_recipe"}, {"recipe_id", get_string(recipes[size_t(index_)], "id")}});
}

void CookingScreen::open_unknown_dialog() {
  // One dialog at a time: dialog_ is set while it is open and cleared by close_unknown_dialog.
  if (dialog_ != nullptr) return;
  // A press beside the card closes nothing: the cancel button and the back key do.
  auto* shell = make_child<PopupShell>("UnknownRecipeDialog", UIStyle::COLOR_COOKING_DIALOG_DIM, "Scrim");
  dialog_ = shell;
  dialog_->set_z_index(150);
  // The closing is deferred so that the shell has finished sending its own signal before it is
  // taken down.
  shell->dismissed.connect(this, [this] { call_deferred([this] { close_unknown_dialog(); }); });
  auto* center = dialog_->make_child<gfx::CenterContainer>("Center");
  center->set_full_rect();
  center->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* card = center->make_child<gfx::PanelContainer>("Card");
  card->set_style(
      PaperPanel::margined(kitchen_board(UIStyle::COLOR_COOKING_DIALOG, WARM_BORDER, 3, 22), 40, 40));
  // Keeps 40 px free on each side of a narrow page: 720 wide gives a card of 640, while from 900
  // on it stays 820.
  card->set_custom_minimum_size({std::min(820.f, size().x - 80), 0});
  auto* column = card->make_child<gfx::VBoxContainer>("Column");
  column->set_separation(26);
  auto* title = column->make_child<gfx::Label>("未解锁菜肴", "Title");
  title->set_font(UIStyle::brush_title_font(), 52);
  title->set_color(AMBER);
  title->set_h_align(gfx::HAlign::Center);
  auto* body = column->make_child<gfx::Label>(
      "需前往【薪火天工录】研究对应的灶火与烹饪科技，方可在烹饪纸页上显现此菜谱。", "Body");
  body->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE);
  body->set_color(BRIGHT);
  body->set_autowrap(true);
  auto* row = column->make_child<gfx::HBoxContainer>("Buttons");
  row->set_separation(20);
  gfx::Button* cancel = dark_button(row, "CancelButton", "取消", 32);
  gfx::Button* go = dark_button(row, "GoButton", "前往薪火天工录", 32);
  for (gfx::Button* b : {cancel, go}) {
    b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    b->set_custom_minimum_size({0, 88});
  }
  shell->bind_close(cancel);
  go->pressed.connect(this, [this] {
    // Closing and leaving are put off together, because the pressed button belongs to the dialog
    // that is being closed.
    call_deferred([this] {
      close_unknown_dialog();
      go_to_tech_tree();
    });
  });
}

void CookingScreen::close_unknown_dialog() {
  if (dialog_ == nullptr) return;
  dialog_->queue_free();
  // Cleared at once although the node goes later, so the dialog can be opened again and a second
  // close finds nothing to do.
  dialog_ = nullptr;
}

void CookingScreen::go_to_tech_tree() {
  // The session is settled while the page is still bound and in the tree, before the router is
  // asked to move on. _exit_tree settles again, for the ways out that do not come through here.
  settle_before_leaving();
  Value params = Value::object();
  if (const std::string tech = get_string(dict_ref(view_, "selected"), "tech_id"); !tech.empty())
    params["focus_id"] = tech;
  if (AppRouter* router = AppRouter::find(this)) router->navigate_to("tech_tree", params, true);
}

void CookingScreen::go_back() {
  settle_before_leaving();
  if (AppRouter* router = AppRouter::find(this)) router->go_back_or_default("world_hub");
}

// ============================================================================
// Slots, batches and packing
// ============================================================================

void CookingScreen::rebuild_slots() {
  const Value slots = VM::slots(view_, compact_);
  for (size_t i = 0; i < slots_.size(); ++i) {
    // The entries match the widgets by position, so VM::slots must give at least as many as there
    // are slot buttons; those not needed come with "shown" off.
    const Value& s = slots[i];
    gfx::Button* b = slots_[i];
    const bool enabled = get_bool(s, "enabled");
    b->set_visible(get_bool(s, "shown"));
    b->set_disabled(!enabled);
    b->set_modulate(enabled ? UIStyle::COLOR_NO_TINT : UIStyle::COLOR_COOKING_SLOT_DIM);
    std::string text = get_string(s, "name");
    // The amount is a second line and only for an enabled slot; a disabled one shows its name
    // alone, dimmed.
    if (enabled) text += "\n" + get_string(s, "amount_text");
    b->set_text(text);
    b->set_tooltip_text(get_string(s, "tooltip"));
    slot_look(get_bool(s, "required")).apply(b);
  }
}

void CookingScreen::refresh_batch_controls() {
  if (!built_) return;
  const std::string recipe = get_string(view_, "selected_recipe_id");
  auto available = [&](int64_t b) {
    if (hub_ == nullptr || recipe.empty()) return false;
    // Asks the hub with the same command that begin sends, so a button is enabled by the rule that
    // decides the real start. Without a hub or a selected recipe no batch is available.
    return get_bool(hub_->preview(Timing::begin_command(recipe, b)), "available");
  };
  const bool running = session_running();
  for (int64_t b = 1; b <= 3; ++b) {
    gfx::Button* button = batch_buttons_[size_t(b - 1)];
    // Kept apart from the disabled state, because a running session and the lock disable the
    // buttons too. The quick button and point_guide need the plain answer to whether a batch can
    // begin.
    can_begin_[b - 1] = available(b);
    button->set_disabled(running || lock_ || !can_begin_[b - 1]);
    dark_look(b == batch_ ? UIStyle::COLOR_COOKING_CHOSEN_TINT : UIStyle::COLOR_NO_TINT).apply(button);
  }
  const bool mastered = get_string(dict_ref(view_, "selected"), "status") == "mastered";
  quick_->set_visible(!running && mastered);
  // batch_ stays within 1 to 3 through the clamp in choose_batch, so the index is within the
  // array.
  quick_->set_disabled(lock_ || !can_begin_[batch_ - 1]);
}

void CookingScreen::choose_batch(int64_t batch) {
  if (session_running() || lock_) return;
  batch_ = std::clamp<int64_t>(batch, 1, 3);
  // Comes before point_guide so that the tint, the quick button and the guide all follow the new
  // batch. The notice then hides the batch row until its time is up.
  refresh_batch_controls();
  refresh_steps();
  show_notice_text(VM::batch_notice(batch_));
  point_guide();
}

void CookingScreen::pack() {
  const Value& output = dict_ref(dict_ref(view_, "selected"), "output");
  // The command takes the first key of "output" as the item, so an absent or empty output has to
  // be turned away here, with a notice.
  if (!output.is_object() || output.empty()) {
    show_notice_text(VM::NO_PACKABLE);
    return;
  }
  if (hub_ == nullptr) return;
  show_result(hub_->dispatch(Value{{"type", "cooking.pack_meal"}, {"item_id", output.begin().key()}}));
}

// ============================================================================
// The interaction
// ============================================================================

const Value& CookingScreen::session() const { return dict_ref(view_, "active_session"); }
// An empty or absent session object in view_ means that nothing is cooking. The answer is as fresh
// as the last refresh.
bool CookingScreen::session_running() const { return !session().empty(); }
// Microseconds to seconds: 1500000 ticks are 1.5. Every start and end time on this page uses this
// one clock, so they can be subtracted from each other.
double CookingScreen::now_seconds() const { return double(Clock::ticks_usec()) / 1e6; }

void CookingScreen::follow_session() {
  if (!session_running()) {
    followed_id_.clear();
    followed_step_ = -1;
    holding_ = false;
    // During a quick cook the timing widgets belong to start_quick_cook and stay, even if a
    // refresh sees no session yet.
    if (quick_end_ == 0) {
      timing_bar_->hide();
      timing_target_->hide();
      timing_label_->hide();
    }
    batch_row_->set_visible(quick_end_ == 0 && !notice_->is_visible());
    return;
  }
  // A running session takes the notice's place, and the expiry time is dropped with it, so
  // is_animating does not go on for a message that is no longer shown.
  notice_->hide();
  notice_end_ = 0;
  const std::string id = get_string(session(), "id");
  if (id != followed_id_) {
    followed_id_ = id;
    // Forgetting the step makes a new session's first step count as a change, even when the last
    // session stopped at the same step.
    followed_step_ = -1;
  }
  const int64_t step = get_int(session(), "step_index", 0);
  if (step != followed_step_) {
    followed_step_ = step;
    // The step's time runs from when this page first sees it, so a session found already in
    // preparation starts its bar at 0. Later refreshes in the same step do not restart it.
    step_started_ = now_seconds();
    // The flag allows one preparation timer at a time; auto_prep clears it when the timer fires.
    // Without a tree there is no timer to ask for.
    if (step == 0 && !prep_pending_ && get_tree() != nullptr) {
      prep_pending_ = true;
      auto timer = get_tree()->create_timer(Timing::AUTO_PREP_SECONDS);
      // The timer can outlast the screen, so the handler first checks a flag that the destructor
      // turns false.
      std::weak_ptr<bool> alive = alive_;
      timer->timeout.connect(this, [this, alive] {
        if (alive.lock() && *alive.lock()) auto_prep();
      });
    }
    // The heat step starts without a hold, so only a press made during this step is timed.
    if (step == 1) holding_ = false;
  }
  timing_bar_->show();
  timing_label_->show();
  timing_target_->set_visible(step == 1);
  batch_row_->hide();
}

void CookingScreen::refresh_steps() {
  const bool running = session_running();
  const int64_t at = get_int(session(), "step_index", 0);
  for (size_t i = 0; i < steps_.size(); ++i) {
    Color c = MUTED;
    // Steps that are done turn amber, the current one bright, the rest muted. At step 1 that is
    // amber and bright; at step 2 both are amber; without a session all are muted.
    if (running) c = int64_t(i) < at ? AMBER : (int64_t(i) == at ? BRIGHT : MUTED);
    steps_[i]->set_color(c);
  }
  action_->set_text(VM::main_button_text(session()));
  action_->set_disabled(lock_);
}

void CookingScreen::on_main_down() {
  if (lock_) return;
  // Only the heat step reacts to the press itself. In the other steps, and without a session, the
  // release decides.
  if (session_running() && get_int(session(), "step_index", 0) == 1) {
    holding_ = true;
    hold_started_ = now_seconds();
    glow_->show();
    glow_->set_modulate(UIStyle::COLOR_COOKING_GLOW_HOLD);
    // Scaling works around the pivot, and its middle makes the glow grow evenly instead of away
    // from a corner.
    glow_->set_pivot_offset(glow_->size() * 0.5f);
    glow_to(1.f, {1.08f, 1.12f}, 0.26, false);
    sparks(UIStyle::COLOR_COOKING_SPARK_HEAT);
  }
}

void CookingScreen::on_main_up() {
  if (lock_ || hub_ == nullptr) return;
  if (!session_running()) {
    begin(false);
    return;
  }
  // In step 0 a release does nothing, as the timer moves preparation on. From step 2 on it sends
  // the completion, which lets the player finish a session whose heat step went through but whose
  // completion did not.
  const int64_t step = get_int(session(), "step_index", 0);
  if (step == 1)
    heat_release();
  else if (step >= 2)
    complete();
}

void CookingScreen::_input(const gfx::InputEvent& e) {
  // A release anywhere ends the hold, not only over the main button.
  if (!holding_ || lock_ || hub_ == nullptr || !e.is_pointer_release()) return;
  if (session_running() && get_int(session(), "step_index", 0) == 1) heat_release();
}

void CookingScreen::heat_release() {
  // A release without a timed press has no duration to score, so the player gets a hint and the
  // session stays in this step.
  if (!holding_) {
    show_feedback(VM::HEAT_HINT);
    return;
  }
  // The same formula that _process shows on the bar, so the score belongs to the heat the player
  // saw at the release.
  const double heat = Timing::heat_value(now_seconds() - hold_started_);
  holding_ = false;
  const double score = Timing::window_score(heat);
  glow_to(0.f, {1.f, 1.f}, 0.28, true);
  sparks(UIStyle::COLOR_COOKING_SPARK_HEAT);
  if (auto* audio = AudioManagerClass::find(this))
    audio->play_sfx(FLAME_SOUND, -4.f, float(Timing::flame_pitch(score)));
  const Value r = guarded_step("heat", score);
  // A refused step, or the empty result guarded_step gives while locked, has no success, so the
  // session is not completed on it.
  if (get_bool(r, "success")) complete();
}

Value CookingScreen::begin(bool quick) {
  // Both callers have checked hub_ already; begin itself uses it without a test. The lock covers
  // the dispatch, so nothing else can start from a refresh during it.
  lock_ = true;
  const Value r = hub_->dispatch(Timing::begin_command(get_string(view_, "selected_recipe_id"), batch_));
  const bool ok = get_bool(r, "success");
  // A quick cook that has started keeps the lock until finish_quick_cook or serve's transition
  // releases it. In all other cases the main button has to work again at once.
  if (!(quick && ok)) lock_ = false;
  show_result(r);
  if (ok) {
    if (auto* audio = AudioManagerClass::find(this)) audio->play_sfx(POT_SOUND, -5.f, 0.92f);
    action_->set_pivot_offset(action_->size() * 0.5f);
    auto t = action_->create_tween();
    t->tween_property(action_, gfx::ControlProperty::Scale, Vec2{0.94f, 0.94f}, 0.08);
    t->tween_property(action_, gfx::ControlProperty::Scale, Vec2{1.f, 1.f}, 0.16)
        .set_trans(gfx::Trans::Back)
        .set_ease(gfx::Ease::Out);
    // Kept in the list so that stop_transient_feedback can kill the tween if the page leaves
    // before it ends.
    tweens_.push_back(t);
  }
  refresh_steps();
  return r;
}

Value CookingScreen::guarded_step(const std::string& step, double performance) {
  // While locked or without a hub nothing is sent. An auto_prep that fires during a quick cook
  // ends here, so its step does not mix with those of finish_quick_cook.
  if (lock_ || hub_ == nullptr) return Value::object();
  lock_ = true;
  const Value r = hub_->dispatch(Timing::step_command(get_string(session(), "id"), step, performance));
  lock_ = false;
  show_result(r);
  // A refresh during the dispatch saw the lock and disabled the main button, so it has to be
  // updated again now that the lock is off.
  refresh_steps();
  return r;
}

void CookingScreen::auto_prep() {
  prep_pending_ = false;
  // The timer may fire after the page has left or the session has ended, and then there is nothing
  // to prepare.
  if (torn_down_ || hub_ == nullptr || !session_running()) return;
  guarded_step("prep", Timing::PREP_PERFORMANCE);
}

void CookingScreen::complete() {
  // The id is copied out before the dispatch, which can lead to a refresh that replaces view_.
  const std::string id = get_string(session(), "id");
  if (lock_ || id.empty() || hub_ == nullptr) return;
  lock_ = true;
  const Value r = hub_->dispatch(Value{{"type", "cooking.complete"}, {"session_id", id}});
  lock_ = false;
  show_result(r);
  // serve takes the lock again for the transition, so the two refreshes after it show the controls
  // disabled until transition_finished.
  if (get_bool(r, "success")) serve(r);
  refresh_steps();
  refresh_batch_controls();
}

void CookingScreen::serve(const Value& result) {
  std::string quality = get_string(result, "quality");
  // A result without a quality counts as the ordinary one, so the transition has a word to show
  // and the plain pot sound is chosen below.
  if (quality.empty()) quality = "普通";
  lock_ = true;
  transition_->play_transition(quality, VM::dish_name(dict_ref(view_, "selected")));
  glow_->hide();
  pop_dish();
  sparks(UIStyle::COLOR_COOKING_SPARK_SERVE);
  if (auto* audio = AudioManagerClass::find(this)) {
    if (quality == "可口" || quality == "火候正好")
      audio->play_success();
    else
      audio->play_metal_pot();
  }
}

void CookingScreen::start_quick_cook() {
  // Quick cooking is only for a mastered recipe. The check is repeated here, since the button's
  // visibility is only as fresh as the last refresh.
  if (lock_ || get_string(dict_ref(view_, "selected"), "status") != "mastered" || hub_ == nullptr) return;
  const Value r = begin(true);
  if (!get_bool(r, "success")) return;
  const std::string sid = get_string(r, "session_id");
  // A quick_end_ above 0 marks the quick cook as running: _process draws its countdown and
  // show_result uses the timing label for messages.
  quick_end_ = now_seconds() + Timing::QUICK_COOK_SECONDS;
  // The quick feedback: bar and label, no window, no batch row, a steady half glow.
  timing_bar_->show();
  timing_label_->show();
  timing_target_->hide();
  batch_row_->hide();
  glow_->show();
  glow_->set_modulate(UIStyle::COLOR_COOKING_GLOW_QUICK);
  dish_art_->set_pivot_offset(dish_art_->size() * 0.5f);
  auto pulse = dish_art_->create_tween();
  // Three loops of 0.24 + 0.26 seconds make 1.5 seconds, the time the quick button's tooltip
  // promises.
  pulse->set_loops(3);
  pulse->tween_property(dish_art_, gfx::ControlProperty::Scale, Vec2{1.08f, 1.08f}, 0.24);
  pulse->tween_property(dish_art_, gfx::ControlProperty::Scale, Vec2{1.f, 1.f}, 0.26);
  tweens_.push_back(pulse);
  sparks(UIStyle::COLOR_COOKING_SPARK_QUICK);
  if (get_tree() == nullptr) return;
  auto timer = get_tree()->create_timer(Timing::QUICK_COOK_SECONDS);
  std::weak_ptr<bool> alive = alive_;
  // The session's id travels with the timer, so finish_quick_cook can tell whether the session it
  // was started for is still the current one.
  timer->timeout.connect(this, [this, alive, sid] {
    if (alive.lock() && *alive.lock()) finish_quick_cook(sid);
  });
}

void CookingScreen::finish_quick_cook(const std::string& session_id) {
  if (torn_down_ || hub_ == nullptr) return;
  auto stop = [this] {
    lock_ = false;
    quick_end_ = 0;
    glow_->hide();
  };
  // Another session, or none, means the steps are not sent: only the page's own quick state is
  // cleared.
  if (get_string(session(), "id") != session_id) {
    stop();
    return;
  }
  // The steps go out in session order with one fixed performance. The first refusal ends the run
  // with its message, and the completion is not sent.
  for (const char* step : {"prep", "heat"}) {
    const Value r = hub_->dispatch(Timing::step_command(session_id, step, Timing::QUICK_PERFORMANCE));
    if (!get_bool(r, "success")) {
      stop();
      show_result(r);
      return;
    }
  }
  const Value r = hub_->dispatch(Value{{"type", "cooking.complete"}, {"session_id", session_id}});
  // Has to come before serve, which takes the lock for the transition; the other way round the
  // input would be free while it plays. show_result also needs quick_end_ back at 0 to choose the
  // right place for its text.
  stop();
  show_result(r);
  if (get_bool(r, "success")) serve(r);
  follow_session();
  refresh_steps();
  refresh_batch_controls();
}

void CookingScreen::settle_before_leaving() {
  if (hub_ == nullptr || !session_running()) return;
  // The full list of commands is made before the first one is sent, because a dispatch can lead to
  // a refresh that replaces the session it was made from.
  const Value commands = Timing::leave_commands(session());
  for (const Value& command : commands) hub_->dispatch(command);
}

void CookingScreen::stop_transient_feedback() {
  for (auto& t : tweens_)
    if (t) t->kill();
  tweens_.clear();
  if (glow_) glow_->hide();
  // With the hold forgotten, a pointer release that comes after the page has left is not scored.
  holding_ = false;
}

void CookingScreen::glow_to(float alpha, Vec2 scale, double seconds, bool hide_after) {
  auto t = glow_->create_tween();
  // Alpha and scale run side by side; in sequence the glow would fade first and change its size
  // only afterwards.
  t->set_parallel(true);
  t->tween_property(glow_, gfx::ControlProperty::Alpha, alpha, seconds).set_trans(gfx::Trans::Sine);
  t->tween_property(glow_, gfx::ControlProperty::Scale, scale, seconds).set_trans(gfx::Trans::Sine);
  if (hide_after) t->finished.connect(this, [this] { glow_->hide(); });
  tweens_.push_back(t);
}

void CookingScreen::sparks(Color color) {
  const Vec2 s = size();
  // The burst sits in the middle of the page at 0.59 of its height, within the fire glow's band of
  // 0.51 to 0.68: on 1080 by 2000 that is (540, 1180).
  UIParticleLib::create_spark_burst(effects_, {s.x * 0.5f, s.y * 0.59f}, color);
}

void CookingScreen::pop_dish() {
  dish_art_->set_pivot_offset(dish_art_->size() * 0.5f);
  // The jump to 0.72 gives the pop its start: from there the dish overshoots to 1.18 and settles
  // at its normal size.
  dish_art_->set_scale({0.72f, 0.72f});
  auto t = dish_art_->create_tween();
  t->tween_property(dish_art_, gfx::ControlProperty::Scale, Vec2{1.18f, 1.18f}, 0.22)
      .set_trans(gfx::Trans::Back)
      .set_ease(gfx::Ease::Out);
  t->tween_property(dish_art_, gfx::ControlProperty::Scale, Vec2{1.f, 1.f}, 0.3);
  tweens_.push_back(t);
}

// ============================================================================
// Per-frame update
// ============================================================================

bool CookingScreen::is_animating() const {
  if (torn_down_ || !built_) return false;
  // Lists what changes with time alone: the quick countdown, a notice about to expire, a hold and
  // a feedback text. The line below adds the preparation bar; a heat step waiting for a press
  // counts as still.
  if (quick_end_ > 0 || notice_end_ > 0 || holding_ || now_seconds() < feedback_end_) return true;
  return session_running() && get_int(session(), "step_index", 0) == 0;
}

void CookingScreen::_process(double delta) {
  (void)delta;
  if (torn_down_ || !built_) return;
  const double now = now_seconds();
  if (quick_end_ > 0) {
    const double left = std::max(0.0, quick_end_ - now);
    // The bar fills as the time runs out: with half the time left it stands at 50. The remaining
    // time is held at 0 or more, so a late timer leaves the bar at 100.
    timing_bar_->set_value((1.0 - left / Timing::QUICK_COOK_SECONDS) * 100.0);
    timing_label_->set_text(VM::quick_label(left));
    // The quick cook has a session too, so without this return the preparation text below would
    // overwrite the countdown.
    return;
  }
  if (!session_running()) {
    // When the notice's time is up the batch row gets its place back. Its buttons are refreshed
    // because the state may have changed while they were hidden.
    if (notice_->is_visible() && notice_end_ > 0 && now >= notice_end_) {
      notice_->hide();
      notice_end_ = 0;
      batch_row_->show();
      refresh_batch_controls();
    }
    return;
  }
  const int64_t step = get_int(session(), "step_index", 0);
  if (step == 0) {
    // Held at 100 when the timer comes late, and the bar never steps the session itself: that is
    // left to auto_prep.
    timing_bar_->set_value(std::clamp((now - step_started_) / Timing::AUTO_PREP_SECONDS, 0.0, 1.0) * 100.0);
    timing_label_->set_text("备料中…");
  } else if (step == 1 && holding_) {
    const double heat = Timing::heat_value(now - hold_started_);
    timing_bar_->set_value(heat * 100.0);
    timing_label_->set_text(VM::heat_label(heat));
  } else if (step == 1) {
    timing_bar_->set_value(0);
    timing_label_->set_text("按住主按钮添柴看火");
  }
  // Last on purpose: a feedback text covers the step's own text until its time is up, and then the
  // step's text returns by itself.
  if (!feedback_.empty() && now < feedback_end_) timing_label_->set_text(feedback_);
}

// ============================================================================
// Messages
// ============================================================================

void CookingScreen::show_notice_text(const std::string& text) {
  if (text.empty()) {
    notice_->hide();
    return;
  }
  notice_->set_text(text);
  notice_->show();
  notice_end_ = now_seconds() + double(NOTICE_MS) / 1000.0;
  // The row and the timing widgets share the notice's place. The row comes back through _process
  // or follow_session, the timing widgets only with the next session or quick cook.
  batch_row_->hide();
  timing_bar_->hide();
  timing_target_->hide();
  timing_label_->hide();
  // A feedback text still running is dropped, so it cannot turn up in the timing label of a
  // session started soon after.
  feedback_.clear();
  feedback_end_ = 0;
}

void CookingScreen::show_feedback(const std::string& text) {
  feedback_ = text;
  feedback_end_ = now_seconds() + double(FEEDBACK_MS) / 1000.0;
  notice_->hide();
  // Shows the text at once if the label is visible; otherwise _process puts it there while its
  // time lasts.
  if (timing_label_->is_visible() && !text.empty()) timing_label_->set_text(text);
}

void CookingScreen::show_result(const Value& result) {
  const std::string text = VM::result_text(result);
  // During a session the batch row's place belongs to the timing widgets, so a result goes into
  // their label; with nothing cooking it becomes a notice.
  if (session_running() || quick_end_ > 0)
    show_feedback(text);
  else
    show_notice_text(text);
}

std::string CookingScreen::timing_text() const {
  // A hidden label reads as empty, so old text left in it is not reported; the pointer test covers
  // the time before the page is built.
  return timing_label_ && timing_label_->is_visible() ? timing_label_->text() : std::string();
}

std::string CookingScreen::notice_text() const {
  return notice_ && notice_->is_visible() ? notice_->text() : std::string();
}

}  // namespace tv::ui
