/*
 * Turns one material record into a list of source rows and reports the route of a chosen row. The
 * static rules derive each row's texts and button card from its source record alone; render clears
 * the list and has add_source build the rows and fill the id-to-button table. A tap lands on the
 * row, on_row_input finds the button through that table, and either emits its pressed signal or
 * gives the blocked feedback. The route leaves through the button's action_selected handler, which
 * reads it back from the card data.
 */
#include "ui/components/world_hub/ResourceSourcePopup.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/Tween.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/components/kit/HomePopupStyle.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/status/ResourceChip.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

using R = ViewReads;

struct RouteLook {
  const char* route;
  const char* title;
  const char* icon;
};
// Searched from the top by action_title and icon_text. A route that is not listed, such as
// "village_home", gets their general gathering title and icon.
constexpr RouteLook ROUTE_LOOKS[] = {
    {"general_store", "前往百货铺", "货"}, {"squad_formation", "前往远征", "行"},
    {"workshop", "前往工坊", "工"},        {"farm_field", "前往农田", "田"},
    {"inventory", "前往仓库", "仓"},       {"wasteland_map", "前往地图", "行"},
};

bool unlocked(const Value& s) { return R::flag(s, "unlocked"); }
bool available(const Value& s) { return R::flag(s, "available"); }
// Three cases hang on this number: -1, also used when the key is missing, means no daily count, 0
// means used up, and a positive number is what is left today.
int64_t remaining(const Value& s) { return R::whole(s, "remaining_today", -1); }
// An explicit navigable key overrules available, so a source that yields nothing right now can
// still lead the player to its place.
bool navigable(const Value& s) { return has(s, "navigable") ? R::flag(s, "navigable") : available(s); }

}  // namespace

// ============================================================================
// The row rules
// ============================================================================

std::string ResourceSourcePopup::status_text(const Value& s) {
  // The order of the checks decides which reason is shown: not unlocked comes before used up, and
  // used up before blocked. A source that is both locked and used up therefore shows its unlock
  // text.
  if (!unlocked(s)) return R::text(s, "unlock_text", "尚未开放");
  if (remaining(s) == 0) return "今日已经取过";
  if (!available(s)) return R::text(s, "blocked_title", "当前受阻");
  // With 3 visits left the text is "今日还可前往 3 次"; with no daily count it is "可重复经营". A profession
  // bonus is appended after a bar.
  const std::string base =
      remaining(s) > 0 ? fmt("今日还可前往 %d 次", remaining(s)) : std::string("可重复经营");
  const std::string bonus = R::text(s, "profession_bonus_text");
  return bonus.empty() ? base : fmt("%s ｜ %s", base, bonus);
}

std::string ResourceSourcePopup::action_description(const Value& s) {
  if (!unlocked(s)) return R::text(s, "unlock_text", "这条来源尚未开放");
  if (remaining(s) == 0) return "今日次数已用尽，明日再来";
  if (!available(s)) {
    // Once the record has a blocked_body key, blocked_title is not consulted.
    if (has(s, "blocked_body")) return R::text(s, "blocked_body");
    return R::text(s, "blocked_title", "当前条件未齐");
  }
  return "只带你前往对应地点，不直接发放物资";
}

std::string ResourceSourcePopup::cost_text(const Value& s) {
  if (!unlocked(s)) return R::text(s, "unlock_text");
  if (remaining(s) == 0) return "今日次数已用完";
  // A blocked source still shows its yield here, since available is not checked; the block is told
  // by the status and the description.
  return R::text(s, "yield_text");
}

std::string ResourceSourcePopup::action_title(const std::string& route) {
  for (const RouteLook& r : ROUTE_LOOKS)
    if (route == r.route) return r.title;
  return "前往采集";
}

std::string ResourceSourcePopup::icon_text(const std::string& route) {
  for (const RouteLook& r : ROUTE_LOOKS)
    if (route == r.route) return r.icon;
  return "材";
}

Value ResourceSourcePopup::route_params(const Value& s) {
  const std::string route = R::text(s, "target_route");
  // The target is told what to focus on; without a focus_id the source's own id serves.
  Value params{{"focus_id", R::text(s, "focus_id", R::text(s, "source_id"))}};
  if (route == "village_home" && R::text(R::section(s, "command"), "type") == "resource.collect")
    params["open_local_gathering"] = true;
  if (route == "general_store") params["active_tab"] = "material";
  return params;
}

Value ResourceSourcePopup::button_card(const Value& s) {
  const std::string route = R::text(s, "target_route");
  const std::string description = action_description(s);
  // Type and state follow navigable, not available. With available false and navigable true the
  // chip warns and the description gives the obstacle, yet the button stays open.
  const bool open = navigable(s);
  return Value{{"id", R::text(s, "source_id")},
               {"icon_text", icon_text(route)},
               {"title", action_title(route)},
               {"description", description},
               {"disabled_reason", description},
               {"cost", cost_text(s)},
               {"type", open ? "secondary" : "disabled"},
               {"state", open ? "available" : "locked"},
               {"target_route", route},
               {"params", route_params(s)}};
}

// ============================================================================
// The popup
// ============================================================================

ResourceSourcePopup::ResourceSourcePopup() : KitWidget("ResourceSourcePopup") {
  dismissed.connect(this, [this] { closed.emit(); });
  auto* margin = make_child<gfx::MarginContainer>("CenterMargin");
  margin->set_full_rect();
  margin->set_margin(gfx::Side::Left, 56);
  margin->set_margin(gfx::Side::Right, 56);
  margin->set_margin(gfx::Side::Top, 220);
  margin->set_margin(gfx::Side::Bottom, 180);
  // The margin spans the whole popup, so it must ignore the pointer or it would take presses meant
  // for what lies around the panel.
  margin->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* panel = margin->make_child<gfx::PanelContainer>("DialogPanel");
  panel->set_style(HomePopupStyle::dialog_panel(28));
  auto* column = panel->make_child<gfx::VBoxContainer>("DialogColumn");
  column->set_separation(16);
  title_ = KitText::add(column, TextRole::Title, "", "TitleLabel")->sized(48)->wrapping();
  summary_ = KitText::add(column, TextRole::Caption, "", "SummaryLabel")->wrapping();
  auto* scroll = column->make_child<gfx::ScrollContainer>("SourceScroll");
  scroll->set_horizontal_enabled(false);
  scroll->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  list_ = scroll->make_child<gfx::VBoxContainer>("SourceList");
  list_->set_separation(14);
  list_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  std::unique_ptr<ActionChoiceButton> close = ActionChoiceButton::instantiate();
  close->set_name("CloseButton");
  // The close button sits in the column beside the scroll area, not in list_, so render leaves it
  // in place and one setup in _on_ready is enough.
  close_ = column->add_child(std::move(close));
}

void ResourceSourcePopup::_on_ready() {
  close_->setup(Value{{"id", "close_resource_sources"},
                      {"icon_text", "卷"},
                      {"title", "收起来源账"},
                      {"description", "回到当前材料需求"},
                      {"type", "secondary"}});
  close_->action_selected.connect(this, [this](const Value&) { dismiss(); });
}

void ResourceSourcePopup::apply_view(const Value& material) {
  // Anything but an object becomes an empty record, which renders as zero counts and the empty
  // notice.
  material_ = material.is_object() ? material : Value::object();
  render();
}

bool ResourceSourcePopup::is_source_locked(const std::string& source_id) const {
  auto it = buttons_.find(source_id);
  // An id without a row counts as locked. activate_source relies on this: after the check its at()
  // cannot throw.
  return it == buttons_.end() || it->second->disabled() || it->second->is_locked();
}

void ResourceSourcePopup::activate_source(const std::string& source_id) {
  if (is_source_locked(source_id)) return;
  buttons_.at(source_id)->pressed.emit();
}

void ResourceSourcePopup::render() {
  for (Node* child : list_->get_children()) {
    // The deferred lambda holds the last reference, so a row whose own signal led to this render
    // is not destroyed while its handler is still running.
    std::shared_ptr<Node> held = list_->remove_child(child);
    call_deferred([held] {});
  }
  // The table holds plain pointers into the rows just removed, so it must be emptied before new
  // rows fill it; it also stays empty when the notice is shown.
  buttons_.clear();
  const std::string name = PlayerFacingNames::display_name(
      R::text(material_, "item_id"), R::text(material_, "name", R::text(material_, "label")), "这项材料");
  title_->set_text(fmt("%s · 获取来源", name));
  summary_->set_text(
      fmt(SUMMARY_FORMAT, R::whole(material_, "current", 0), R::whole(material_, "required", 0)));
  const Value& sources = R::list(material_, "sources");
  if (sources.empty()) {
    auto* notice = list_->make_child<gfx::Label>(EMPTY_TEXT, "EmptyNotice");
    notice->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_BODY);
    notice->set_color(UIStyle::COLOR_STAMP_RED);
    notice->set_autowrap(true);
    return;
  }
  for (const Value& source : sources)
    if (source.is_object()) add_source(source);
}

void ResourceSourcePopup::add_source(const Value& source) {
  const std::string id = R::text(source, "source_id");
  auto* row = list_->make_child<gfx::VBoxContainer>("SourceRow_" + id);
  row->set_separation(6);
  // The row takes the pointer and its chip and button ignore it, so the whole row is one tap
  // target and a press on a locked button still reaches on_row_input.
  row->set_mouse_filter(gfx::MouseFilter::Stop);
  std::unique_ptr<ResourceChip> chip = ResourceChip::instantiate();
  chip->set_name("SourceChip");
  ResourceChip* shown_chip = row->add_child(std::move(chip));
  shown_chip->setup(Value{{"icon_text", "材"},
                          {"title", R::text(source, "title", "物资来源")},
                          {"value", R::text(source, "yield_text", "产量待核")},
                          {"sub", status_text(source)},
                          {"status", available(source) ? "positive" : "warning"}});
  shown_chip->set_mouse_filter(gfx::MouseFilter::Ignore);
  std::unique_ptr<ActionChoiceButton> made = ActionChoiceButton::instantiate();
  made->set_name("SourceButton");
  ActionChoiceButton* button = row->add_child(std::move(made));
  button->setup(button_card(source));
  button->set_mouse_filter(gfx::MouseFilter::Ignore);
  button->action_selected.connect(this, [this](const Value& data) {
    const std::string route = R::text(data, "target_route");
    // A card without a target route ends here, so the host is never asked to navigate to an empty
    // route.
    if (route.empty()) return;
    route_requested.emit(route, R::copy_dict(data, "params"));
  });
  // Taps find their button by id, so ids must be distinct within one material: a repeated id
  // leaves only the later row's button in the table.
  buttons_[id] = button;
  row->gui_input.connect(this, [this, id, row](const gfx::InputEvent& e) { on_row_input(id, row, e); });
}

void ResourceSourcePopup::on_row_input(const std::string& source_id, gfx::Control* row,
                                       const gfx::InputEvent& e) {
  if (!e.is_pointer_press()) return;
  // Accepted before the tap is judged, so the second event of a pair is consumed as well.
  accept_event();
  // A touch and the mouse press copied from it are one tap.
  const bool touch = e.is_touch();
  const uint64_t now = Clock::ticks_msec();
  // A touch at 1000 ms followed by a mouse press at 1020 ms in the same spot is one tap: the kinds
  // differ, 20 is within 500 and the distance is 0. Two touches 100 ms apart are the same kind and
  // count twice. The remembered press belongs to the popup, not to a row, so a pair that straddles
  // two rows also counts once. pressed_once_ keeps the zero start values from passing for an
  // earlier press.
  const bool same_tap = pressed_once_ && touch != last_touch_ && now - last_press_ms_ <= SAME_TAP_MS &&
                        (e.position - last_press_pos_).length() <= SAME_TAP_PX;
  pressed_once_ = true;
  last_touch_ = touch;
  last_press_ms_ = now;
  last_press_pos_ = e.position;
  if (same_tap) return;
  auto it = buttons_.find(source_id);
  if (it == buttons_.end()) return;
  ActionChoiceButton* button = it->second;
  if (button->disabled() || button->is_locked()) {
    show_blocked_feedback(row, button);
    return;
  }
  button->pressed.emit();
}

void ResourceSourcePopup::show_blocked_feedback(gfx::Control* row, ActionChoiceButton* button) {
  auto tint = row->create_tween();
  tint->tween_property(row, gfx::ControlProperty::Modulate, UIStyle::COLOR_REFUSED_FLASH, 0.1);
  // The second step brings the row back to no tint; without it the row would stay in the refusal
  // colour.
  tint->tween_property(row, gfx::ControlProperty::Modulate, UIStyle::COLOR_NO_TINT, 0.25);
  const std::string title = get_string(button->action_data, "title", "这条来源");
  // This is the description button_card stored under disabled_reason. A used-up farm row gives
  // "前往农田暂时办不成：今日次数已用尽，明日再来". The defaults here cover missing keys, the checks in the message
  // cover empty strings.
  const std::string reason = get_string(button->action_data, "disabled_reason", "当前条件未齐");
  if (get_tree() != nullptr)
    if (GlobalToastLayer* toast = GlobalToastLayer::find_in_tree(get_tree()->root()))
      toast->show_message(fmt("%s暂时办不成：%s", title.empty() ? std::string("这条来源") : title,
                              reason.empty() ? std::string("当前条件未齐") : reason),
                          "warning");
  // Toast and sound are independent: if either helper is not found, the other and the tint still
  // happen.
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->play_blocked();
}

}  // namespace tv::ui
