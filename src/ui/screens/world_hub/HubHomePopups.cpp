/*
 * Builds two home dialogs on one shared frame: a rest confirmation that previews the cost of the
 * night or the ten days, and a status page of the household. In both, the constructor makes only
 * the frame, and apply_view rebuilds the cards and buttons from a view value, with fallbacks for
 * what the view lacks. The rest dialog also sizes its scroll area to the phone, again after each
 * layout change, so that its buttons stay on screen. Each dialog ends through one guarded method
 * that emits its result, hides the popup and queues it for deletion; the rest command is emitted,
 * not dispatched here.
 */
#include "ui/screens/world_hub/HubHomePopups.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/kit/HomePopupStyle.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/world_hub/HubIcon.h"
#include "ui/guide_targets/GuideTargetIds.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

using gfx::Color;
using R = ViewReads;

// The dialog of both popups over the shell's dim: the margins by the viewport, the frame, the title row
// with the close cross. Returns the content column.
gfx::VBoxContainer* dialog(PopupShell* popup, const char* title, gfx::Label** title_out) {
  // place_margins and fit_scroll look these nodes up by name, so CenterMargin and the DialogPanel
  // inside it must keep their names and nesting.
  auto* margin = popup->make_child<gfx::MarginContainer>("CenterMargin");
  margin->set_full_rect();
  margin->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* panel = margin->make_child<gfx::PanelContainer>("DialogPanel");
  panel->set_style(HomePopupStyle::dialog_panel(28));
  panel->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  auto* column = panel->make_child<gfx::VBoxContainer>("DialogColumn");
  column->set_separation(16);
  auto* header = column->make_child<gfx::HBoxContainer>("HeaderRow");
  auto* t = KitText::add(header, TextRole::Title, title, "TitleLabel")->sized(56)->wrapping();
  t->set_outline(2, UIStyle::COLOR_INK);
  t->set_autowrap(false);
  t->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  if (title_out != nullptr) *title_out = t;
  popup->add_close_button(header, "CloseXButton");
  return column;
}

// The space kept above and below the dialog on a phone `height` high.
float top_margin(float height) { return height <= 1400 ? 32 : height <= 2000 ? 240 : 280; }
// The limits are inclusive: a height of 1400 keeps 32 above and below, 1800 keeps 240 and 160, and
// 2001 keeps 280 and 220.
float bottom_margin(float height) { return height <= 1400 ? 32 : height <= 2000 ? 160 : 220; }

// Needs the viewport's size, so it does nothing until the popup has one; that is why it runs on
// ready and not in the constructors.
void place_margins(gfx::Control* popup) {
  auto* margin = popup->get_node_as<gfx::MarginContainer>("CenterMargin");
  if (margin == nullptr || popup->viewport() == nullptr) return;
  const gfx::Vec2 vp = popup->viewport()->viewport_size();
  const float side = vp.x <= 720 ? 32 : 86;
  margin->set_margin(gfx::Side::Left, side);
  margin->set_margin(gfx::Side::Right, side);
  margin->set_margin(gfx::Side::Top, top_margin(vp.y));
  margin->set_margin(gfx::Side::Bottom, bottom_margin(vp.y));
}

// A short phone (1400 high or less) lays the rest popup out compact.
constexpr float COMPACT_HEIGHT = 1400;
constexpr float COMPACT_CARD_MARGIN_Y = 8;
constexpr float COMPACT_RESULTS_MIN_HEIGHT = 340;

// The style is a local copy, so the tighter top and bottom margins of a compact card stay with
// that card.
gfx::PanelContainer* card(gfx::Control* parent, const char* node, bool compact = false) {
  auto* c = parent->make_child<gfx::PanelContainer>(node);
  gfx::StyleBoxFlat box = HomePopupStyle::inner_card(false);
  if (compact) {
    box.content_margin[int(gfx::Side::Top)] = COMPACT_CARD_MARGIN_Y;
    box.content_margin[int(gfx::Side::Bottom)] = COMPACT_CARD_MARGIN_Y;
  }
  c->set_style(box);
  return c;
}

// An unknown or empty status falls through to red, as does the "danger" used by the fallback texts
// below.
Color status_color(const std::string& status) {
  if (status == "positive") return UIStyle::COLOR_LIFE_GREEN;
  if (status == "warning") return UIStyle::COLOR_STATUS_WARNING;
  return UIStyle::COLOR_FAMINE_RED;
}

}  // namespace

// ============================================================================
// Rest
// ============================================================================

Value HubRestPanel::rest_command() {
  // Takes nothing from the view, so the daily and the ten-day rest emit the same command; only the
  // wording on screen differs.
  return Value{
      {"type", "survival.execute_action"}, {"action_id", "rest_conserve"}, {"feedback_mode", "page_custom"}};
}

std::string HubRestPanel::confirm_text(bool monthly, bool warning) {
  if (monthly) return warning ? "仍要推进一旬" : "推进一旬";
  return warning ? "仍要歇息" : "确认歇息";
}

// Makes the frame, the empty scroll column and the empty button row, which apply_view fills. The
// button row is a sibling of the scroll area, not a child, so scrolling never moves it.
HubRestPanel::HubRestPanel() : KitWidget("HomeRestPopup") {
  gfx::VBoxContainer* column = dialog(this, "歇息一下", &title_);
  // The cards scroll where the phone is too short for them all; the buttons stay under them, on screen.
  scroll_ = column->make_child<gfx::ScrollContainer>("ScrollArea");
  scroll_->set_horizontal_enabled(false);
  content_ = scroll_->make_child<gfx::VBoxContainer>("ScrollColumn");
  content_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  content_->set_separation(16);
  // Wrapped lines know their height only once laid out at the card's width: fit again then.
  content_->resized.connect(this, [this] { call_deferred([this] { fit_scroll(); }); });
  // The fit is deferred because it changes the scroll area's minimum size, which should not happen
  // in the middle of the layout pass that reports the resize.
  scroll_->resized.connect(this, [this] { call_deferred([this] { fit_scroll(); }); });
  // Once the player moves the cards, they stay where the player left them.
  scroll_->scroll_started.connect(this, [this] { show_warning_ = false; });
  add_drag_scroll(scroll_);
  buttons_ = column->make_child<gfx::HBoxContainer>("ButtonRow");
  buttons_->set_separation(24);
  buttons_->set_alignment(gfx::BoxAlignment::Center);
  // Dismissing the popup counts as declining: it goes through the same guarded finish as a
  // confirmation.
  dismissed.connect(this, [this] { finish(false); });
}

void HubRestPanel::_on_ready() {
  place_margins(this);
  fit_scroll();
}

void HubRestPanel::_resized() {
  place_margins(this);
  fit_scroll();
}

// As tall as the cards, up to what the phone leaves between the margins beside the title and buttons.
void HubRestPanel::fit_scroll() {
  // Also called from apply_view, which may run before the popup has a viewport; _on_ready then
  // does the fit.
  if (viewport() == nullptr) return;
  auto* panel = get_node_as<gfx::Control>("CenterMargin/DialogPanel");
  if (panel == nullptr) return;
  const float height = viewport()->viewport_size().y;
  // The panel's minimum height includes the scroll area's current one, so the difference is what
  // the title, buttons and frame need, whatever height was set before. With a phone 1400 high and
  // 300 of that, room is 1400 - 32 - 32 - 300 = 1036: cards of 1200 scroll within 1036, cards of
  // 800 get 800.
  const float chrome = panel->get_combined_minimum_size().y - scroll_->get_combined_minimum_size().y;
  const float room = height - top_margin(height) - bottom_margin(height) - chrome;
  const float wanted = std::max(0.f, std::min(content_->get_combined_minimum_size().y, room));
  // Writing only a changed height lets the cycle of resize, deferred fit and new resize come to
  // rest.
  if (scroll_->custom_minimum_size().y != wanted) scroll_->set_custom_minimum_size({0, wanted});
  // A warning is what the player must read before confirming: it is kept in view as the cards settle.
  if (show_warning_)
    if (auto* card = content_->get_node_as<gfx::Control>("WarningCard"))
      scroll_->ensure_control_visible(card);
}

void HubRestPanel::apply_view(const Value& view) {
  // The cards and the buttons are rebuilt from the view.
  while (content_->get_child_count() > 0) content_->remove_child(content_->get_child(-1));
  while (buttons_->get_child_count() > 0) buttons_->remove_child(buttons_->get_child(-1));
  // Compactness is settled once per apply_view, and is false without a viewport. A later resize
  // adjusts margins and scroll height but does not rebuild the cards.
  const bool compact = viewport() != nullptr && viewport()->viewport_size().y <= COMPACT_HEIGHT;
  const bool monthly = R::flag(view, "monthly_advance");
  const bool warning = R::flag(view, "starvation_warning_visible");
  // The title follows the target text, whereas the labels and the confirm button follow
  // monthly_advance.
  if (!R::text(view, "monthly_target_beat").empty()) title_->set_text("推进一旬");
  const int64_t energy = R::whole(view, "current_energy", 2);
  // A view without a forecast falls back to the current energy and so shows a change of 0; 40 now
  // and 65 next reads +25.
  const int64_t next = R::whole(view, "next_energy", energy);
  auto* energy_card = card(content_, "EnergyCard", compact);
  auto* energy_col = energy_card->make_child<gfx::VBoxContainer>("EnergyColumn");
  KitText::add(energy_col, TextRole::Tag, fmt("当前 %d/100", energy), "EnergyCurrentLabel")->wrapping();
  KitText::add(energy_col, TextRole::Tag,
               fmt("%s %d/100（+%d）", monthly ? "旬后" : "次日", next, next - energy), "EnergyNextLabel")
      ->tinted(UIStyle::COLOR_LIFE_GREEN)
      ->wrapping();

  // What stops the night, or what it would cost, before anything else.
  const struct {
    bool shown;
    const char* node;
    const char* title;
    std::string body;
  } alerts[] = {
      {R::flag(view, "rest_locked"), "RestLockedCard", "此刻还歇不下", R::text(view, "rest_locked_reason")},
      {R::flag(view, "fatal_night"), "FatalNightCard", "这一夜熬不过去", R::text(view, "fatal_warning")},
  };
  // A raised flag without its text draws no card. The rest lock still disables the confirm button
  // below, since that reads the flag alone.
  for (const auto& alert : alerts) {
    if (!alert.shown || alert.body.empty()) continue;
    auto* box = content_->make_child<gfx::PanelContainer>(alert.node);
    box->set_style(HomePopupStyle::warning_card());
    auto* alert_col = box->make_child<gfx::VBoxContainer>("AlertColumn");
    KitText::add(alert_col, TextRole::Tag, alert.title, "AlertTitle")
        ->tinted(UIStyle::COLOR_FAMINE_RED)
        ->wrapping();
    KitText::add(alert_col, TextRole::Body, alert.body, "AlertBody")
        ->sized(24)
        ->tinted(UIStyle::COLOR_MUD_WALL)
        ->wrapping();
  }

  auto* results = card(content_, "OverdayResultsCard", compact);
  if (compact) results->set_custom_minimum_size({0, COMPACT_RESULTS_MIN_HEIGHT});
  auto* col = results->make_child<gfx::VBoxContainer>("ResultsColumn");
  col->set_separation(8);
  KitText::add(col, TextRole::Title, "家人健康", "YayaTitle")->sized(32)->wrapping();
  const int64_t change = R::whole(view, "household_health_change", 0);
  // The forecast falls back to the current health, and that to 100, so a view with only a current
  // health of 80 shows 80.
  const int64_t projected =
      R::whole(view, "projected_household_health", R::whole(view, "current_household_health", 100));
  // Only the plus sign has to be added, as a negative number prints its own minus. No change reads
  // +0 and is green.
  KitText::add(col, TextRole::Tag, fmt("健康 %s%d", change >= 0 ? "+" : "", change), "YayaSatietyChange")
      ->sized(26)
      ->tinted(change < 0 ? UIStyle::COLOR_FAMINE_RED : UIStyle::COLOR_LIFE_GREEN)
      ->wrapping();
  KitText::add(col, TextRole::Tag, fmt("跨%s后 %d/100", monthly ? "旬" : "日", projected), "YayaSatietyValue")
      ->sized(26)
      ->tinted(UIStyle::COLOR_MUD_WALL)
      ->wrapping();
  const int64_t relation = R::whole(view, "gu_relation_change", 0);
  // Unlike health, an unchanged relation gets its own wording and a muted colour instead of +0.
  KitText::add(col, TextRole::Tag,
               relation == 0 ? std::string("关系不变") : fmt("关系 %s%d", relation > 0 ? "+" : "", relation),
               "GuRelationChange")
      ->sized(26)
      ->tinted(relation == 0  ? UIStyle::COLOR_STORY_MUTED
               : relation > 0 ? UIStyle::COLOR_LIFE_GREEN
                              : UIStyle::COLOR_FAMINE_RED)
      ->wrapping();
  KitText::add(col, TextRole::Tag, fmt("关系值 %d", R::whole(view, "gu_next_relation", 0)), "GuRelationValue")
      ->sized(26)
      ->tinted(UIStyle::COLOR_MUD_WALL)
      ->wrapping();
  const std::string note = R::text(view, "well_supply_note");
  KitText::add(col, TextRole::Body,
               note.empty() ? std::string("口粮、饮水与压力照常结算") : note + "｜口粮与压力照常结算",
               "ConsumeNote")
      ->sized(24)
      ->tinted(UIStyle::COLOR_OLD_WOOD)
      ->wrapping();

  // This card is shown in every view, with general text when the view brings none; the starvation
  // flag only changes the confirm label and whether the card is scrolled into view. fit_scroll
  // finds it by this node name.
  auto* warn = content_->make_child<gfx::PanelContainer>("WarningCard");
  gfx::StyleBoxFlat warn_box = HomePopupStyle::warning_card();
  if (compact) {
    warn_box.content_margin[int(gfx::Side::Top)] = COMPACT_CARD_MARGIN_Y;
    warn_box.content_margin[int(gfx::Side::Bottom)] = COMPACT_CARD_MARGIN_Y;
  }
  warn->set_style(warn_box);
  auto* warn_col = warn->make_child<gfx::VBoxContainer>("WarnColumn");
  KitText::add(warn_col, TextRole::Tag, R::text(view, "starvation_warning_title", "确认前请注意"),
               "WarnTitle")
      ->tinted(UIStyle::COLOR_FAMINE_RED)
      ->wrapping();
  KitText::add(warn_col, TextRole::Body,
               R::text(view, "starvation_warning_body",
                       "歇息会立即跨日结算，家庭消耗与家人状态会变化；家人关系按实际行动结算。"),
               "WarnBody")
      ->sized(24)
      ->tinted(UIStyle::COLOR_MUD_WALL)
      ->wrapping();

  auto* cancel = buttons_->make_child<gfx::Button>("再想想", "CancelButton");
  HomePopupStyle::apply_stamp_button(cancel, false);
  cancel->set_custom_minimum_size({260, 88});
  bind_close(cancel);
  confirm_ = buttons_->make_child<gfx::Button>(confirm_text(monthly, warning), "ConfirmButton");
  HomePopupStyle::apply_stamp_button(confirm_, true);
  confirm_->set_custom_minimum_size({300, 88});
  // A rest the home bar shows locked cannot be confirmed here: the card above says why.
  locked_ = R::flag(view, "rest_locked");
  confirm_->set_disabled(locked_);
  if (locked_) confirm_->set_tooltip_text(R::text(view, "rest_locked_reason"));
  confirm_->pressed.connect(this, [this] { finish(true); });
  // Each rebuild makes a new confirm button, so the guide target is registered here and not once
  // in the constructor.
  GuideTargetRegistry::widgets().register_target(guide_ids::CONFIRM_CARD, confirm_);
  // Must be set before the fit, which reads it to decide whether to scroll to the warning. A new
  // view turns this on again even after the player has scrolled.
  show_warning_ = warning;
  fit_scroll();
}

// Emits exactly one of the two signals, once. A confirmation while locked returns before done_ is
// set, so the popup can still be closed afterwards.
void HubRestPanel::finish(bool confirmed) {
  if (done_ || (confirmed && locked_)) return;
  done_ = true;
  if (confirmed) {
    // The signal goes out before the popup is hidden and queued for deletion, and done_ is already
    // set, so a listener that closes the popup in reply causes no second signal.
    rest_confirmed.emit(rest_command());
  } else {
    closed.emit();
  }
  hide();
  queue_free();
}

// ============================================================================
// Family status
// ============================================================================

std::string HubFamilyStatusPanel::affection_marks(int64_t affection) {
  // Maps the score to 0 to 5 filled marks: -50 gives none, 0 gives one, 5 gives two, 30 gives
  // three, and 70 or more gives five.
  const int filled = affection <= -50 ? 0
                     : affection <= 0 ? 1
                     : affection < 30 ? 2
                     : affection < 50 ? 3
                     : affection < 70 ? 4
                                      : 5;
  std::vector<std::string> marks;
  for (int i = 0; i < 5; ++i) marks.push_back(i < filled ? "◆" : "◇");
  return join(marks, " ");
}

// Here content_ is the whole dialog column, header included, and the title is never changed, so no
// pointer to it is asked for.
HubFamilyStatusPanel::HubFamilyStatusPanel() : KitWidget("HomeFamilyStatusPopup") {
  content_ = dialog(this, "家人近况", nullptr);
  dismissed.connect(this, [this] { close(); });
}

void HubFamilyStatusPanel::_on_ready() { place_margins(this); }

// Removes from the end down to one child: the first is the header row with the title and close
// cross, which has to survive each rebuild.
void HubFamilyStatusPanel::apply_view(const Value& view) {
  while (content_->get_child_count() > 1) content_->remove_child(content_->get_child(-1));
  auto* summary = card(content_, "SummaryCard");
  // An illness replaces the gut risk in the summary: stage 2 shows the illness level, stage 0
  // shows the risk out of 100.
  const int64_t stage = R::whole(view, "illness_stage", 0);
  KitText::add(
      summary, TextRole::Tag,
      fmt("家人健康 %d/100　　%s", R::whole(view, "household_health", 100),
          stage > 0 ? fmt("病症%d级", stage) : fmt("肠胃风险 %d/100", R::whole(view, "gut_risk", 0))),
      "SummaryLabel")
      ->wrapping();
  struct Person {
    const char* node;
    const char* key;
    const char* name;
    const char* badge;
    const char* status;
    const char* desc;
    const char* person;  ///< whose bust stands in for a missing portrait
  };
  // The view names each person from the catalogue; without it, a kinship word.
  const Person people[] = {
      {"PlayerCard", "player", "当家（你）", "力竭", "danger", "当前多数劳作会因体力不足而无法执行。", "zu"},
      {"YayaCard", "yaya", "幺妹", "极饿", "danger", "饱腹、饮水与健康均归家人。", "doz"},
      {"GuCard", "gu", "发妻", "松动", "warning", "部分生存行动与歇息结果会改变关系值。", "vuz"},
  };
  // The table order is the order on screen. Each text is taken from the person's section of the
  // view, and from the table where that has none.
  for (const Person& p : people) {
    const Value& who = R::section(view, p.key);
    auto* c = card(content_, p.node);
    auto* row = c->make_child<gfx::HBoxContainer>("PersonRow");
    row->set_separation(16);
    const std::string name = R::text(who, "name", p.name);
    auto* avatar = row->make_child<HubIcon>("Avatar", text_left(name, 1));
    avatar->set_custom_minimum_size({96, 96});
    avatar->set_stand_in(StandInIcons::key("portrait", p.person));
    avatar->set_picture(R::text(who, "avatar"), text_left(name, 1));
    auto* col = row->make_child<gfx::VBoxContainer>("PersonColumn");
    col->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    const std::string status = R::text(who, "badge_status", p.status);
    std::string value;
    // Each person is measured by a different value. The keys are C strings, so they are wrapped in
    // string_view to compare their characters and not their addresses.
    if (std::string_view(p.key) == "player") value = fmt("体力 %d/100", R::whole(who, "energy", 2));
    if (std::string_view(p.key) == "yaya") value = fmt("饱腹 %d/100", R::whole(who, "satiety", 18));
    if (std::string_view(p.key) == "gu") {
      const int64_t affection = R::whole(who, "affection", 5);
      value = fmt("%d  %s", affection, affection_marks(affection));
    }
    // The badge status colours this line only; the value and the description below keep their own
    // colours.
    KitText::add(col, TextRole::Tag, fmt("%s · %s", name, R::text(who, "badge", p.badge)), "NameLabel")
        ->tinted(status_color(status))
        ->wrapping();
    KitText::add(col, TextRole::Tag, value, "ValueLabel")->sized(26)->wrapping();
    KitText::add(col, TextRole::Body, R::text(who, "desc", p.desc), "DescLabel")
        ->sized(24)
        ->tinted(UIStyle::COLOR_MUD_WALL)
        ->wrapping();
  }
  // Belongs to the rebuilt part, so it is made anew after the person cards and stays at the
  // bottom.
  auto* close_button = content_->make_child<gfx::Button>("收起", "BottomCloseButton");
  HomePopupStyle::apply_stamp_button(close_button, true);
  close_button->set_custom_minimum_size({330, 80});
  close_button->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
  bind_close(close_button);
}

// The cross, the bottom button and other dismissals may overlap; done_ lets the first one through,
// so closed is emitted once.
void HubFamilyStatusPanel::close() {
  if (done_) return;
  done_ = true;
  closed.emit();
  hide();
  queue_free();
}

}  // namespace tv::ui
