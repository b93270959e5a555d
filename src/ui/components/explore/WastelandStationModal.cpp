/*
 * Runs one dialog in three modes: choosing who is stationed and for how long, confirming a recall,
 * and acknowledging a finished station. open_for_action() or check_result() stores the action to
 * send in pending_, sets the panel's span, and has show_common() reset the selection and show the
 * dialog. In assign mode the candidate and day buttons change member_ and duration_, and
 * apply_selection() then refreshes looks, preview and the confirm button. confirm() completes the
 * action, closes the dialog and emits; close() drops the pending action.
 */
#include "ui/components/explore/WastelandStationModal.h"

// Sections: looks · building · opening · selection · confirm and close.

#include <algorithm>

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

using R = ViewReads;
using gfx::Color;

constexpr const char* ASSIGN_TITLE = "安排短期驻守";
constexpr const char* RECALL_TITLE = "提前召回驻守队友";
constexpr const char* ASSIGN_SUMMARY =
    "只列出沈家名册中的队友；任职、编队、远征、守夜、重伤或欠薪者会明确标记。";
// The placeholders are filled by position in open_for_action(): member, place, days left. Changing
// their order means changing that call too.
constexpr const char* RECALL_SUMMARY = "%s正在%s驻守，尚余%d日。召回后保留已送达物资，但失去驻满奖励。";
constexpr const char* RESULT_SUMMARY = "%s在%s驻守%d/%d日，%s。";
constexpr const char* NO_CANDIDATES = "当前没有可派驻的队友。先从名册招募队友，并确保其处于空闲后备状态。";
constexpr const char* IDEO_SPACE = "\u3000";

// A choice: paper in a gold frame when chosen, dark wood otherwise, grey when it cannot be chosen.
void apply_look(gfx::Button* b, bool selected) {
  // Both looks start from the same border width, radius and margin, so only colours differ between
  // chosen, unchosen and disabled.
  const Board base{.border_width = 3, .radius = 8, .margin = 10};
  Board look = base;
  look.fill = selected ? UIStyle::COLOR_CARD_PAPER : UIStyle::COLOR_FRAME_DARK_2;
  look.border = selected ? UIStyle::COLOR_GRAIN_GOLD : UIStyle::COLOR_OLD_WOOD;
  Board off = base;
  off.fill = UIStyle::COLOR_DISABLED;
  off.border = UIStyle::COLOR_OLD_WOOD;
  ButtonLook::of(PaperPanel::board(look))
      .disabled(PaperPanel::board(off))
      .text(selected ? UIStyle::COLOR_INK : UIStyle::COLOR_CARD_PAPER)
      .disabled_text(UIStyle::COLOR_CARD_PAPER_DARK)
      .apply(b);
}

// Buttons start in the unchosen look; whoever needs the chosen one applies it afterwards, as the
// constructor does for confirm and apply_selection() does for the choices.
gfx::Button* modal_button(gfx::Control* parent, const std::string& text, const std::string& name,
                          float height) {
  auto* b = parent->add_child(std::make_unique<gfx::Button>(text, name));
  b->set_font(UIStyle::serif_bold_font(), UIStyle::FONT_MIN_READABLE);
  b->set_custom_minimum_size({0, height});
  b->set_focus_mode(gfx::FocusMode::None);
  apply_look(b, false);
  return b;
}

// queue_free() leaves the old children in place for a while, so they are hidden at once and
// renamed. The new buttons can then take names such as "Duration_1" without meeting the old ones.
void clear_children(gfx::Control* parent) {
  for (tv::Node* child : parent->get_children()) {
    if (auto* c = dynamic_cast<gfx::Control*>(child)) c->hide();
    child->set_name("Leaving" + child->name());
    child->queue_free();
  }
}

}  // namespace

// ============================================================================
// Building
// ============================================================================

WastelandStationModal::WastelandStationModal() : PopupShell("StationModalDim", UIStyle::COLOR_MAP_MODAL_DIM) {
  // Dismissal goes through close() and not a bare hide(), so the pending action is dropped as
  // well.
  dismissed.connect(this, [this] { close(); });
  panel_ = add_child(std::make_unique<gfx::PanelContainer>("StationModalPanel"));
  panel_->set_style(PaperPanel::parchment(UIStyle::COLOR_GRAIN_GOLD, UIStyle::COLOR_CARD_PAPER, 0));
  auto* margin = panel_->add_child(std::make_unique<gfx::MarginContainer>("Margin"));
  margin->set_margin_all(28);
  auto* column = margin->add_child(std::make_unique<gfx::VBoxContainer>("VBox"));
  column->set_separation(14);
  title_ = KitText::add(column, TextRole::Heading, "", "StationModalTitle")
               ->sized(40)
               ->tinted(UIStyle::COLOR_INK)
               ->wrapping();
  summary_ = KitText::add(column, TextRole::Body, "", "StationModalSummary")->wrapping();
  scroll_ = column->add_child(std::make_unique<gfx::ScrollContainer>("StationCandidateScroll"));
  scroll_->set_horizontal_enabled(false);
  // The candidate list takes the spare height, so a long roster scrolls while the term buttons and
  // the confirm row keep their room.
  scroll_->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  list_ = scroll_->add_child(std::make_unique<gfx::VBoxContainer>("StationCandidateList"));
  list_->set_separation(10);
  list_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  duration_title_ = KitText::add(column, TextRole::Heading, "", "StationDurationTitle")
                        ->sized(30)
                        ->tinted(UIStyle::COLOR_INK)
                        ->wrapping();
  duration_title_->set_text("驻守天数");
  duration_row_ = column->add_child(std::make_unique<gfx::HBoxContainer>("StationDurationRow"));
  duration_row_->set_separation(12);
  preview_ = KitText::add(column, TextRole::Body, "", "StationRewardPreview")->wrapping();
  auto* buttons = column->add_child(std::make_unique<gfx::HBoxContainer>("StationButtons"));
  buttons->set_separation(16);
  cancel_ = modal_button(buttons, "暂不安排", "StationCancelButton", 76);
  cancel_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  bind_close(cancel_);
  confirm_ = modal_button(buttons, "确认驻守", "StationConfirmButton", 76);
  confirm_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  // Confirm wears the chosen look permanently; it is not in either button map, so
  // apply_selection() changes whether it is enabled but not its colours.
  apply_look(confirm_, true);
  confirm_->pressed.connect(this, [this] { confirm(); });
  // Being visible is what counts as open, so the dialog must start hidden or check_result() would
  // refuse to show anything.
  hide();
}

WastelandStationModal::~WastelandStationModal() { end_lifetime(); }

void WastelandStationModal::_resized() { place_panel(); }

// Takes 88% of the page width up to 900, centred: a page 1000 wide gives 880 at x 60, one 1200
// wide gives 900 at x 150. Height comes from span_; {0.24, 0.76} on a page 2000 high puts the top
// at 480 and makes the panel 1040 tall.
void WastelandStationModal::place_panel() {
  const gfx::Vec2 s = size();
  const float width = std::min(s.x * 0.88f, 900.f);
  panel_->set_rect({{(s.x - width) / 2, s.y * span_.first}, {width, s.y * (span_.second - span_.first)}});
}

// ============================================================================
// Opening
// ============================================================================

void WastelandStationModal::show_common(Mode mode) {
  mode_ = mode;
  // Cleared before the candidates are built, because build_candidates() preselects someone only
  // while member_ is empty.
  member_.clear();
  duration_ = 3;
  clear_children(list_);
  clear_children(duration_row_);
  // The maps hold plain pointers to the buttons just queued for freeing; keeping the entries would
  // let apply_selection() touch dead buttons.
  member_buttons_.clear();
  duration_buttons_.clear();
  const bool assign = mode == Mode::Assign;
  scroll_->set_visible(assign);
  duration_title_->set_visible(assign);
  duration_row_->set_visible(assign);
  cancel_->set_visible(mode != Mode::Result);
  show();
  // Relies on the caller having set span_ before this call, since the panel is placed from it
  // here.
  place_panel();
}

// Any command type other than the recall one opens assign mode. The order counts: pending_,
// candidates_ and span_ are set before show_common(), and the texts and buttons after it has
// cleared the old ones.
void WastelandStationModal::open_for_action(const Value& action, const Value& station) {
  pending_ = action.is_object() ? action : Value::object();
  const bool recall = R::text(R::section(pending_, "command"), "type") == "explore.recall_station";
  // A filtered copy is kept as a member because the contract limits are looked up again at each
  // selection, after this call has returned.
  candidates_ = Value::array();
  for (const Value& c : R::list(station, "candidates"))
    if (c.is_object()) candidates_.push_back(c);
  if (recall) {
    span_ = {0.3f, 0.66f};
  } else {
    // More than three candidates get a taller panel, 60% of the page height instead of 52%.
    span_ = candidates_.size() > 3 ? std::pair{0.2f, 0.8f} : std::pair{0.24f, 0.76f};
  }
  show_common(recall ? Mode::Recall : Mode::Assign);
  if (recall) {
    title_->set_text(RECALL_TITLE);
    summary_->set_text(fmt(RECALL_SUMMARY, R::text(station, "member_name", "队友"),
                           R::text(station, "node_name", "驻点"), R::whole(station, "remaining_days")));
    preview_->set_text(R::text(station, "yield_text") + "｜" + R::text(station, "bonus_text"));
    confirm_->set_text("确认召回");
    // Recall does not run apply_selection(), so a confirm button left disabled by an earlier
    // assign opening has to be enabled here.
    confirm_->set_disabled(false);
    return;
  }
  title_->set_text(ASSIGN_TITLE);
  const std::string hint = R::text(station, "assign_hint");
  summary_->set_text(hint.empty() ? ASSIGN_SUMMARY : hint);
  confirm_->set_text("确认驻守");
  build_candidates(candidates_);
  build_durations();
  // Comes last: it paints the buttons built above and decides whether confirm is enabled for the
  // preselected member and the default term of 3 days.
  apply_selection();
}

// Returns true only when it has really opened the dialog, so the caller can tie a sound to it. An
// open dialog is left alone, so a result does not wipe a choice in progress.
bool WastelandStationModal::check_result(const Value& station) {
  if (is_open()) return false;
  const Value& last = R::section(station, "last_result");
  if (last.empty() || !R::flag(last, "unread")) return false;
  // No action card exists for this mode, so the acknowledgement is put together here; confirm()
  // sends it unchanged.
  pending_ =
      Value{{"action_btn_type", "station"}, {"command", {{"type", "explore.acknowledge_station_result"}}}};
  span_ = {0.36f, 0.59f};
  show_common(Mode::Result);
  const std::string status = R::text(last, "status");
  // Any status besides the two named ones reads as a plain return of the member.
  title_->set_text(status == "completed"  ? "驻守已结算"
                   : status == "departed" ? "驻守意外中止"
                                          : "队友已返队");
  summary_->set_text(fmt(RESULT_SUMMARY, R::text(last, "member_name", "队友"),
                         R::text(last, "node_name", "驻点"), R::whole(last, "days_served"),
                         R::whole(last, "duration_days"),
                         status == "departed" ? "已离开沈家名册" : "现已回到空闲名册"));
  // Whether the full-term bonus was earned is judged by the rewards section having entries, not by
  // the status text.
  const bool bonus = !R::section(last, "completion_rewards").empty();
  preview_->set_text("每日送达合计：" + R::text(last, "reward_text", "暂无") +
                     (bonus ? "；驻满奖励" + R::text(last, "completion_reward_text", "暂无")
                            : std::string("；未获得驻满奖励")));
  confirm_->set_text("收下结算");
  confirm_->set_disabled(false);
  return true;
}

// With no candidates a notice takes the list's place and member_ stays empty, which keeps confirm
// disabled.
void WastelandStationModal::build_candidates(const Value& candidates) {
  if (candidates.empty()) {
    gfx::Label* empty = KitText::add(list_, TextRole::Body, "", "StationNoCandidates")->wrapping();
    empty->set_text(NO_CANDIDATES);
    return;
  }
  for (const Value& c : candidates) {
    const std::string id = R::text(c, "id");
    const bool available = R::flag(c, "available");
    const std::string text = R::text(c, "name", "队友") + IDEO_SPACE +
                             (available ? std::string("空闲可派") : R::text(c, "blocked_reason", "不可派出"));
    gfx::Button* b = modal_button(list_, text, "Candidate_" + id, 76);
    b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    b->set_disabled(!available);
    // The id is captured by value: the loop's variables are gone by the time the button is
    // pressed.
    b->pressed.connect(this, [this, id] {
      member_ = id;
      apply_selection();
    });
    member_buttons_[id] = b;
    // The first available candidate is preselected. If the first is blocked and the second and
    // third are free, the second is chosen.
    if (member_.empty() && available) member_ = id;
  }
}

// Every term stays pressable whatever the member's contract allows; a term that is too long shows
// up in the preview text and disables confirm.
void WastelandStationModal::build_durations() {
  for (int days : {1, 3, 5}) {
    gfx::Button* b =
        modal_button(duration_row_, std::to_string(days) + "日", "Duration_" + std::to_string(days), 72);
    b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    b->pressed.connect(this, [this, days] {
      duration_ = days;
      apply_selection();
    });
    duration_buttons_[days] = b;
  }
}

// ============================================================================
// Selection
// ============================================================================

namespace {
// Gives 0 for no member or an id not in the list, so even the shortest term of 1 day exceeds the
// limit.
int64_t max_days_of(const Value& candidates, const std::string& member) {
  for (const Value& c : candidates)
    if (!member.empty() && R::text(c, "id") == member) return R::whole(c, "max_duration_days");
  return 0;
}
}  // namespace

// Recall and result have nothing to choose and are always confirmable. For assign, a member whose
// limit is 3 days passes with a term of 1 or 3 and fails with 5.
bool WastelandStationModal::confirm_enabled() const {
  if (mode_ != Mode::Assign) return true;
  return !member_.empty() && duration_ <= max_days_of(candidates_, member_);
}

std::string WastelandStationModal::preview_text() const { return preview_->text(); }

// The single place that brings the view in line with member_ and duration_; each handler that
// changes one of them must call it afterwards.
void WastelandStationModal::apply_selection() {
  for (auto& [id, b] : member_buttons_) apply_look(b, id == member_);
  for (auto& [days, b] : duration_buttons_) apply_look(b, days == duration_);
  confirm_->set_disabled(!confirm_enabled());
  std::string daily = R::text(pending_, "daily_reward_text");
  // The action's cost text stands in only when the daily text is absent. If the text chosen is
  // empty, the general wording replaces it.
  if (!has(pending_, "daily_reward_text")) daily = R::text(pending_, "cost", "按日送回地点物资");
  if (daily.empty()) daily = "按日送回地点物资";
  // Bonus texts are keyed by the term written as a string, so 3 days looks up "3".
  const std::string bonus =
      R::text(R::section(pending_, "completion_reward_texts"), std::to_string(duration_), "无额外奖励");
  // With no member selected the limit is 0, so the preview shows the short-contract wording then
  // too.
  const bool short_contract = duration_ > max_days_of(candidates_, member_);
  preview_->set_text("每日" + daily + "｜驻满奖励" + bonus + "｜" +
                     (short_contract ? "契约不足" : "到期自动返队"));
}

// ============================================================================
// Confirm and close
// ============================================================================

void WastelandStationModal::confirm() {
  // Checked here as well as on the button, because confirm() is public and can be called without a
  // press.
  if (!is_open() || !confirm_enabled()) return;
  // Copied first, since close() empties pending_ before the signal goes out.
  Value action = pending_;
  if (mode_ == Mode::Assign) {
    // The member and the term are added to the command the view supplied, so its other fields
    // travel along.
    Value command = R::copy_dict(action, "command");
    command["member_id"] = member_;
    command["duration_days"] = duration_;
    action["command"] = command;
  }
  // Closing comes before the signal, so a handler that opens the dialog again does not have it
  // closed under it.
  close();
  action_chosen.emit(action);
}

void WastelandStationModal::close() {
  hide();
  // Result mode hides cancel; it is put back here so the dialog does not keep that mode's shape.
  cancel_->show();
  pending_ = Value::object();
  if (mode_ == Mode::Result) mode_ = Mode::Assign;
}

}  // namespace tv::ui
