/*
 * Lists the day's labours as cards in a scrolling popup and turns a press on one into a route or a
 * command for the owner to carry out. A view comes in through setup, is unpacked by apply_view and
 * drawn by render, which rebuilds the whole list. The static card rules read an action and return
 * its order, texts and state without touching the popup, so they can be used on their own. While a
 * focus names an open labour, the popup also borrows the mainline guide target for that card's
 * button and hands it back when it leaves the tree.
 */
#include "ui/screens/world_hub/LocalGatheringPopup.h"

#include "ui/view_models/world_hub/HubCrisisCardModel.h"

// Sections: the card rules · construction · rendering · cards.

#include <algorithm>
#include <vector>

#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/kit/HomePopupStyle.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/world_hub/HubIcon.h"
#include "ui/guide_targets/GuideTargetIds.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

using R = ViewReads;

// What the popup knows by itself about a labour: its place in the list and its picture. Everything
// else on a card comes from the action.
struct LaborRow {
  const char* id;
  int rank;
  const char* thumb;
};
const LaborRow LABOR_ROWS[] = {
    {"starter_hearth_ash", 0, "assets/images/transparent/29_v3ui/v3_004.png"},
    {"river_water", 1, "assets/images/transparent/29_v3ui/v3_005.png"},
    {"village_firewood", 2, "assets/images/transparent/29_v3ui/v3_006.png"},
    {"riverbed_wild_roots", 3, "assets/images/transparent/29_v3ui/v3_001.png"},
    {"hillside_herbs", 4, "assets/images/transparent/23_assetV2/asset2.0_078.png"},
    {"hillside_stone", 5, "assets/images/transparent/32_village_build_v3/resources/stone_chunk.png"},
    {"river_clay", 6, "assets/images/transparent/31_market_v3/items/market_clay_lump.png"},
    {"river_sand", 7, "assets/images/transparent/31_market_v3/items/market_fine_sand.png"},
    {"well_water", 8, "assets/images/transparent/29_v3ui/v3_005.png"},
    {"household_manure", 9, "assets/images/transparent/29_v3ui/v3_002.png"},
    {"prepare_household_compost", 10, "assets/images/transparent/29_v3ui/v3_002.png"},
    {"hunting", 11,
     "assets/images/transparent/30_food_chain/scenes/hunting_rabbit_unarmed_environment_v3.png"},
};
// For labours without a row above, so a new id still gets a picture.
constexpr const char* DEFAULT_THUMB = "assets/images/transparent/23_assetV2/asset2.0_024.png";

const Value& dict_or_empty(const Value& v, std::string_view key) { return R::section(v, key); }

// Everything but buttons lets the pointer through, so a drag over a card's
// text or picture reaches the scroll container.
void make_drag_through(gfx::Control* c) {
  // The walk stops at a button without going into its children, so the button and its contents
  // keep their own pointer behaviour. A child that is not a Control arrives here as null and ends
  // its branch.
  if (c == nullptr || dynamic_cast<gfx::Button*>(c) != nullptr) return;
  c->set_mouse_filter(gfx::MouseFilter::Ignore);
  for (Node* child : c->get_children()) make_drag_through(dynamic_cast<gfx::Control*>(child));
}

}  // namespace

// ============================================================================
// The card rules
// ============================================================================

int LocalGatheringPopup::labor_order(const std::string& id) {
  for (const LaborRow& row : LABOR_ROWS)
    if (id == row.id) return row.rank;
  // Behind all listed ranks, which end at 11. Several unlisted labours share this rank and are
  // then ordered by title.
  return 100;
}

std::string LocalGatheringPopup::thumb_path(const std::string& id) {
  for (const LaborRow& row : LABOR_ROWS)
    if (id == row.id) return row.thumb;
  return DEFAULT_THUMB;
}

bool LocalGatheringPopup::is_focused(const Value& action, const std::string& focus_id) {
  // Without a focus no card stands out; the test also keeps an empty entry in focus_ids from
  // matching an empty focus.
  if (focus_id.empty()) return false;
  // The hub asks for the water by the jar's focus; the household's water is
  // fetched at the muddy hollow, whose labour carries its own source's focus.
  const bool water = focus_id == HubCrisisCardModel::WATER_FOCUS;
  for (const Value& id : R::list(action, "focus_ids")) {
    // Entries of another type are passed over, as the string reference below can be taken from a
    // string only.
    if (!id.is_string()) continue;
    const std::string& f = id.get_ref<const std::string&>();
    // The water match goes one way: asking for the jar's focus accepts the source's, but asking
    // for the source's does not accept the jar's.
    if (f == focus_id || (water && f == HubCrisisCardModel::WATER_SOURCE_FOCUS)) return true;
  }
  return false;
}

Value LocalGatheringPopup::sorted_actions(const Value& overview, const std::string& focus_id) {
  std::vector<Value> actions;
  // Entries that are not objects are left out here, so the card code can take each action for an
  // object.
  for (const Value& a : R::list(overview, "actions"))
    if (a.is_object()) actions.push_back(a);
  // Three keys in turn: focused first, then rank, then title. With the focus on hillside_stone,
  // rank 5, it comes before starter_hearth_ash, rank 0. The stable sort leaves actions that tie on
  // all three in the overview's order.
  std::stable_sort(actions.begin(), actions.end(), [&focus_id](const Value& a, const Value& b) {
    const bool fa = is_focused(a, focus_id), fb = is_focused(b, focus_id);
    if (fa != fb) return fa;
    const int ra = labor_order(R::text(a, "id")), rb = labor_order(R::text(b, "id"));
    if (ra != rb) return ra < rb;
    // UTF-8 byte order is code-point order.
    return R::text(a, "title", "今日劳作") < R::text(b, "title", "今日劳作");
  });
  // Begun as an array, so that an overview without actions gives an empty list and not a null
  // value.
  Value out = Value::array();
  for (Value& a : actions) out.push_back(std::move(a));
  return out;
}

std::string LocalGatheringPopup::yield_line(const Value& action) {
  std::vector<std::string> lines;
  for (const Value& line : R::list(action, "yield_lines")) {
    if (!line.is_string()) continue;
    // Trimmed before the test, so a line of blanks is dropped and leaves no stray separator.
    std::string t = trim(line.get<std::string>());
    if (!t.empty()) lines.push_back(std::move(t));
  }
  // The label stays even when no line is left, so the card's row of text is there for every
  // labour.
  return "产出: " + join(lines, "｜");
}

std::string LocalGatheringPopup::cost_and_limit_text(const Value& action) {
  const Value& cost = dict_or_empty(action, "cost");
  const int64_t energy = R::whole(cost, "energy", 0), hours = R::whole(cost, "hours", 0);
  std::vector<std::string> parts;
  // Energy is mentioned even when there is none to pay, whereas hours are left out at zero. Energy
  // 2, 1 hour and "daily" with daily_times 3 give "体力 2 · 1时辰 · 每日3次"; any repeat other than
  // "daily" and "once" adds nothing.
  parts.push_back(energy <= 0 ? "无体力消耗" : fmt("体力 %d", energy));
  if (hours > 0) parts.push_back(fmt("%d时辰", hours));
  const std::string repeat = R::text(action, "repeat");
  if (repeat == "daily") {
    // A count of zero or less is read as one, so the text cannot promise no times a day.
    const int64_t times = std::max<int64_t>(1, R::whole(action, "daily_times", 1));
    parts.push_back(times == 1 ? std::string("每日一次") : fmt("每日%d次", times));
  } else if (repeat == "once") {
    parts.push_back("仅可一次");
  }
  return join(parts, " · ");
}

std::string LocalGatheringPopup::combined_bonus_text(const Value& action) {
  std::vector<std::string> parts;
  // The order of the keys is the order on the card, the profession's bonus before the item's.
  for (const char* key : {"profession_bonus_text", "item_bonus_text"}) {
    std::string t = R::text(action, key);
    if (!t.empty()) parts.push_back(std::move(t));
  }
  return join(parts, " · ");
}

bool LocalGatheringPopup::used_up_today(const Value& action) {
  // The default of -1 means "not told": an action without remaining_today is not taken for used up
  // unless its state says so. An available action is not used up, whatever the other fields say.
  return !R::flag(action, "available") && (R::text(action, "acquisition_state") == "exhausted" ||
                                           R::whole(action, "remaining_today", -1) == 0);
}

std::string LocalGatheringPopup::sub_line(const Value& action) {
  // A bonus takes the line even on a blocked card; the reason for the block then shows on the
  // button alone.
  const std::string bonus = combined_bonus_text(action);
  if (!bonus.empty()) return bonus;
  if (R::flag(action, "available")) return "可立即执行";
  // Done for the day: it is open, only its times are spent.
  if (used_up_today(action)) return USED_UP_BODY;
  const std::string body = R::text(action, "blocked_body", "当前条件未齐。");
  // Reached with an empty body when the action carries one that is blank; the title then stands
  // in, so the line still says something.
  return !body.empty() ? body : R::text(action, "blocked_title", "当前受阻");
}

bool LocalGatheringPopup::sub_line_alert(const Value& action) {
  // Follows the branches of sub_line: the calm colour is left for the plain "可立即执行", while a bonus
  // or a block gets the stronger one. A change to one of the two needs the other looked at.
  return !combined_bonus_text(action).empty() || !R::flag(action, "available");
}

std::string LocalGatheringPopup::button_text(const Value& action) {
  if (R::flag(action, "available")) {
    // A labour that leads to another page is named as a way there, before its title or id is
    // considered.
    if (!R::text(action, "target_route").empty()) return "前往";
    const std::string title = R::text(action, "title", "今日劳作");
    if (title.find("收取") != std::string::npos || R::text(action, "id") == "prepare_household_compost")
      return "收取";
    return "执行";
  }
  // Comes before the unlock and blocked texts, since a labour done for the day is not locked and
  // should not read as if it were.
  if (used_up_today(action)) return USED_UP_BUTTON;
  const std::string unlock = R::text(action, "unlock_text");
  if (!unlock.empty()) return unlock;
  const std::string blocked = R::text(action, "blocked_title", "当前受阻");
  // The general title tells the player nothing on a button, so it is replaced by the lack of
  // stamina; a specific title is kept, cut to six characters to fit.
  if (blocked.empty() || blocked == "当前受阻") return "体力不足";
  return text_left(blocked, 6);
}

std::string LocalGatheringPopup::info_text(const Value& overview) {
  // The defaults make a whole line even from an empty overview: "第1日 · 午后" with stamina 2 and 6
  // hours left.
  return fmt("第%d日 · %s       体力 %d · 剩余 %d时辰", R::whole(overview, "day", 1),
             R::text(overview, "period_name", "午后"), R::whole(overview, "energy", 2),
             R::whole(overview, "remaining_hours", 6));
}

// ============================================================================
// Construction
// ============================================================================

LocalGatheringPopup::LocalGatheringPopup() : KitWidget(NODE_NAME) {
  // Passes a dismissal on as closed, so the owner can listen to that one signal whichever way the
  // popup was dismissed.
  dismissed.connect(this, [this] { closed.emit(); });
  safe_margin_ = make_child<gfx::MarginContainer>("SafeMargin");
  safe_margin_->set_full_rect();
  // The margin covers the full area but lets the pointer through, while the card below stops it; a
  // press beside the card is thus told apart from one on it.
  safe_margin_->set_mouse_filter(gfx::MouseFilter::Ignore);
  card_panel_ = safe_margin_->make_child<gfx::PanelContainer>("CardPanel");
  card_panel_->set_mouse_filter(gfx::MouseFilter::Stop);
  auto* vbox = card_panel_->make_child<gfx::VBoxContainer>("CardVBox");
  vbox->set_separation(14);
  vbox->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* header = vbox->make_child<gfx::HBoxContainer>("HeaderRow");
  header->set_mouse_filter(gfx::MouseFilter::Ignore);
  title_ = KitText::add(header, TextRole::Title, DEFAULT_TITLE, "TitleLabel")->sized(56);
  title_->set_outline(2, UIStyle::COLOR_INK);
  title_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  close_x_ = header->make_child<gfx::Button>("×", "CloseXButton");
  bind_close(close_x_);
  summary_ = KitText::add(vbox, TextRole::Body, SUMMARY_TEXT, "SummaryLabel")
                 ->tinted(UIStyle::COLOR_MUD_WALL)
                 ->wrapping();
  scroll_ = vbox->make_child<gfx::ScrollContainer>("ScrollArea");
  scroll_->set_horizontal_enabled(false);
  // The scroll area takes the height that is left, so the header and the close button stay in
  // place while the list alone scrolls.
  scroll_->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  list_ = scroll_->make_child<gfx::VBoxContainer>("SourceList");
  list_->set_separation(14);
  list_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  close_ = vbox->make_child<gfx::Button>(CLOSE_TEXT, "CloseButton");
  close_->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
  bind_close(close_);
}

LocalGatheringPopup::~LocalGatheringPopup() { end_lifetime(); }

void LocalGatheringPopup::_on_ready() {
  const float h = viewport() != nullptr ? viewport()->viewport_size().y : float(UIStyle::PAGE_HEIGHT);
  const bool small = h <= COMPACT_VIEWPORT_HEIGHT;
  // The small test has to be asked first in the choices below, since a small height also passes
  // the test for mid. In the tallest class a viewport 2400 high leaves the card 2400 - 390 - 378 =
  // 1632.
  const bool mid = h <= 2000;
  const float side = small ? 24 : mid ? 56 : 86;
  const float top = small ? 128 : mid ? 220 : 390;
  const float bottom = small ? 96 : mid ? 180 : 378;
  safe_margin_->set_margin(gfx::Side::Left, side);
  safe_margin_->set_margin(gfx::Side::Right, side);
  safe_margin_->set_margin(gfx::Side::Top, top);
  safe_margin_->set_margin(gfx::Side::Bottom, bottom);
  card_panel_->set_style(HomePopupStyle::dialog_panel(28));
  HomePopupStyle::apply_close_button(close_x_);
  HomePopupStyle::apply_stamp_button(close_, true);
  close_->set_custom_minimum_size({360, 80});
  // With no view given so far, the empty overview is drawn, so the popup opens with its notice and
  // default texts instead of a bare panel.
  if (!has_early_view()) render();
}

void LocalGatheringPopup::setup(const Value& overview, const std::string& focus_id) {
  // The base takes a single value, so both arguments travel in one object; apply_view reads them
  // back under the same two keys.
  KitWidget::setup(Value{{"overview", overview}, {"focus_id", focus_id}});
}

void LocalGatheringPopup::apply_view(const Value& view) {
  overview_ = R::copy_dict(view, "overview");
  focus_ = R::text(view, "focus_id", "");
  render();
}

// ============================================================================
// Rendering
// ============================================================================

void LocalGatheringPopup::render() {
  // Holds plain pointers to buttons of the cards removed next, so it has to be emptied along with
  // them.
  open_buttons_.clear();
  for (Node* child : list_->get_children()) list_->remove_child(child);
  title_->set_text(R::text(overview_, "title", DEFAULT_TITLE));
  summary_->set_text(SUMMARY_TEXT);
  add_urgent_notice_card();
  add_info_bar_card(overview_);
  const float h = viewport() != nullptr ? viewport()->viewport_size().y : float(UIStyle::PAGE_HEIGHT);
  GuideTargetRegistry& guide = GuideTargetRegistry::widgets();
  // The earlier rendering's claim on the guide target is given up before new cards are made.
  // point_guide claims it again, or leaves it free when no focused card is open.
  if (guide_pick_ != nullptr) guide.unregister_target(guide_ids::MAINLINE_ACTION, guide_pick_);
  guide_pick_ = nullptr;
  for (const Value& action : sorted_actions(overview_, focus_))
    add_action_card(action, h <= COMPACT_VIEWPORT_HEIGHT);
  // Done last, when the cards are complete, because the filter is set node by node on what exists
  // at that moment.
  for (Node* child : list_->get_children()) make_drag_through(dynamic_cast<gfx::Control*>(child));
  point_guide();
}

void LocalGatheringPopup::point_guide() {
  // Opened for a call (a focus), the popup holds what answers it: the card it names.
  gfx::Control* pick = nullptr;
  // The buttons stand in card order and the first focused one wins. Locked cards are not in the
  // list, so a focused labour that cannot be done now gets no guide.
  for (const auto& [focused, button] : open_buttons_)
    if (focused) {
      pick = button;
      break;
    }
  if (pick == nullptr) return;
  GuideTargetRegistry& guide = GuideTargetRegistry::widgets();
  // The earlier holder is noted once and kept over later renderings, so that what is handed back
  // at the end is the hub's target and not a button of this popup.
  if (taken_over_ == nullptr) {
    taken_over_ = guide.get_registered_target(guide_ids::MAINLINE_ACTION);
    // The target belongs to someone else and may go while the popup is open; the weak reference
    // tells _exit_tree whether the pointer can still be used.
    taken_over_life_ = taken_over_ != nullptr ? taken_over_->lifetime() : std::weak_ptr<void>{};
  }
  guide.register_target(guide_ids::MAINLINE_ACTION, pick);
  guide_pick_ = pick;
}

void LocalGatheringPopup::_exit_tree() {
  KitWidget::_exit_tree();
  // Without a pick nothing was borrowed, so there is nothing to hand back.
  if (guide_pick_ == nullptr) return;
  GuideTargetRegistry& guide = GuideTargetRegistry::widgets();
  guide.unregister_target(guide_ids::MAINLINE_ACTION, guide_pick_);
  // Asked after the popup's own entry is gone. The old target returns only if it still lives and
  // nobody else has claimed the place meanwhile.
  if (!taken_over_life_.expired() && guide.get_registered_target(guide_ids::MAINLINE_ACTION) == nullptr)
    guide.register_target(guide_ids::MAINLINE_ACTION, taken_over_);
  guide_pick_ = nullptr;
  taken_over_ = nullptr;
}

void LocalGatheringPopup::add_urgent_notice_card() {
  // Its texts are fixed and do not depend on the overview, so it heads the list at each rendering.
  auto* card = list_->make_child<gfx::PanelContainer>("UrgentNoticeCard");
  card->set_style(HomePopupStyle::warning_card());
  auto* row = card->make_child<gfx::HBoxContainer>("UrgentRow");
  row->set_separation(16);
  auto* icon = row->make_child<HubIcon>("UrgentIcon", "!");
  icon->set_custom_minimum_size({64, 64});
  icon->set_disc_color(UIStyle::COLOR_FAMINE_RED);
  icon->set_picture(URGENT_ICON, "!");
  auto* texts = row->make_child<gfx::VBoxContainer>("UrgentTexts");
  texts->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  KitText::add(texts, TextRole::Tag, URGENT_TITLE, "UrgentNoticeTitle")
      ->tinted(UIStyle::COLOR_FAMINE_RED)
      ->wrapping();
  KitText::add(texts, TextRole::Body, URGENT_BODY, "UrgentNoticeBody")
      ->sized(24)
      ->tinted(UIStyle::COLOR_MUD_WALL)
      ->wrapping();
}

void LocalGatheringPopup::add_info_bar_card(const Value& overview) {
  auto* card = list_->make_child<gfx::PanelContainer>("DayEnergyInfoCard");
  card->set_style(HomePopupStyle::soft_row());
  auto* l = KitText::add(card, TextRole::Tag, info_text(overview), "DayEnergyLabel")
                ->tinted(UIStyle::COLOR_OLD_WOOD)
                ->wrapping();
  l->set_h_align(gfx::HAlign::Center);
}

void LocalGatheringPopup::add_action_card(const Value& action, bool compact) {
  const std::string id = R::text(action, "id");
  const bool available = R::flag(action, "available");
  auto* card = list_->make_child<gfx::PanelContainer>("LaborCard_" + id);
  card->set_style(HomePopupStyle::inner_card(is_focused(action, focus_)));
  // Compact cards are taller because their narrower text column wraps into more lines.
  card->set_custom_minimum_size({0, compact ? 320.f : 220.f});
  auto* row = card->make_child<gfx::HBoxContainer>("LaborRow");
  row->set_separation(18);
  auto* frame = row->make_child<gfx::PanelContainer>("LaborThumbFrame");
  frame->set_style(HomePopupStyle::soft_row());
  // A slimmer picture leaves the texts room for a whole line of yield.
  frame->set_custom_minimum_size(compact ? gfx::Vec2{132, 296} : gfx::Vec2{160, 172});
  frame->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  const std::string title = R::text(action, "title", "今日劳作");
  auto* picture = frame->make_child<HubIcon>("LaborIllustration", text_left(title, 1));
  // Smaller than its frame by 8 both ways in either size, 132 - 124 and 296 - 288, so the frame
  // shows round the picture. Change the two sizes together.
  picture->set_custom_minimum_size(compact ? gfx::Vec2{124, 288} : gfx::Vec2{152, 164});
  picture->set_square(true);
  picture->set_disc_color(available ? UIStyle::COLOR_LIFE_GREEN : UIStyle::COLOR_DISABLED);
  picture->set_picture(thumb_path(id), text_left(title, 1));
  auto* texts = row->make_child<gfx::VBoxContainer>("LaborTexts");
  texts->set_separation(6);
  texts->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  texts->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  auto* t = KitText::add(texts, TextRole::Title, title, "LaborTitle")->sized(34)->wrapping();
  t->set_clip_text(compact);
  KitText::add(texts, TextRole::Body, yield_line(action), "LaborYield")
      ->sized(24)
      ->tinted(UIStyle::COLOR_OLD_WOOD)
      ->wrapping();
  KitText::add(texts, TextRole::Tag, cost_and_limit_text(action), "LaborDetail")
      ->sized(22)
      ->tinted(UIStyle::COLOR_MUD_WALL)
      ->wrapping();
  KitText::add(texts, TextRole::Body, sub_line(action), "LaborSubText")
      ->sized(22)
      ->tinted(sub_line_alert(action) ? UIStyle::COLOR_HUB_LABOR_SUB_ALERT : UIStyle::COLOR_HUB_LABOR_SUB)
      ->wrapping();

  std::unique_ptr<ActionChoiceButton> made = ActionChoiceButton::instantiate();
  made->set_name("LaborActionButton");
  ActionChoiceButton* button = row->add_child(std::move(made));
  // A copy, since the fields set below are meant for the button; the action that is sent on must
  // not carry them.
  Value data = action;
  data["suppress_native_content"] = true;
  // The button's own lock would read the overview's state; the popup decides by `available`.
  data["type"] = available ? "secondary" : "disabled";
  data["state"] = available ? "available" : "locked";
  // The text, font and sizes are set after this call, so that the popup's choices have the last
  // word over what setup derives from the data.
  button->setup(data);
  button->set_text(button_text(action));
  button->set_font(UIStyle::brush_title_font(), 28);
  button->set_clip_contents(true);
  button->set_custom_minimum_size(compact ? gfx::Vec2{112, 80} : gfx::Vec2{154, 80});
  button->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  button->set_disabled(!available);
  HomePopupStyle::apply_labor_action_button(button, available);
  // The button re-applies its own type style when it enters the tree; the
  // labour stamp goes on again after that.
  call_deferred([button, available, alive = button->lifetime()] {
    // The list may have been rebuilt before the deferred call runs, in which case the button is
    // gone and its plain pointer must not be used.
    if (alive.expired()) return;
    HomePopupStyle::apply_labor_action_button(button, available);
  });
  if (available) {
    // The value the button sends is ignored, as it comes from the altered data; the lambda holds
    // its own copy of the original action.
    button->action_selected.connect(this, [this, action](const Value&) { on_card_pressed(action); });
    open_buttons_.emplace_back(is_focused(action, focus_), button);
  }
}

void LocalGatheringPopup::on_card_pressed(const Value& action) {
  const std::string route = R::text(action, "target_route");
  // A route wins over a command: an action carrying both asks for the page and its command is not
  // sent.
  if (!route.empty()) {
    route_requested.emit(route, R::copy_dict(action, "params"));
    return;
  }
  const Value& command = R::section(action, "command");
  // An action with neither a route nor a command emits nothing, so the owner does not get an empty
  // request.
  if (!command.empty()) action_requested.emit(command);
}

}  // namespace tv::ui
