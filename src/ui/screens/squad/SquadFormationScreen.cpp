/*
 * Builds the squad page once and then redraws it from a view made out of the hub's snapshot.
 * _ready() calls build() for the fixed nodes, and refresh() replaces view_ and lets apply_view()
 * fill those nodes again. A press that changes the squad goes through dispatch(), which sends the
 * command to the hub, refreshes, and reports the result in the popup or the feedback strip.
 * _process() keeps the selection banner at its card and counts the feedback strip down. Without a
 * hub the page still draws, from an empty view.
 */
#include "ui/screens/squad/SquadFormationScreen.h"
#include "ui/screens/squad/SquadFormationParts.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/CenterContainer.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/GestureArea.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/Panel.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/Tween.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/common/BaseFontSize.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/kit/StandInPlaces.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/routing/AppRouter.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/squad/SquadFormationViewModel.h"

namespace tv::ui {
namespace {

using R = ViewReads;
using gfx::Color;
using gfx::Vec2;
using namespace formation_page;

}  // namespace

// ============================================================================
// Set-up and layout
// ============================================================================

SquadFormationScreen::SquadFormationScreen() : gfx::Control("SquadFormationScreen") {
  set_full_rect();
  set_meta(OWNS_PAGE_BACK_META, true);
}

SquadFormationScreen::~SquadFormationScreen() { end_lifetime(); }

// Slots per row from front to back. Each layout adds up to six (1 + 3 + 2, 3 + 2 + 1, 2 + 2 + 2),
// so a change of formation moves slots between rows without adding or losing one. An id that is
// not named here, yu_lin included, gets the even split.
std::array<int, 3> SquadFormationScreen::row_sizes(const std::string& formation_id) {
  if (formation_id == "feng_shi") return {1, 3, 2};
  if (formation_id == "yan_xing") return {3, 2, 1};
  return {2, 2, 2};
}

std::string SquadFormationScreen::slot_unlock_text(int64_t slot) {
  static const int64_t prestige[] = {30, 80, 150, 250};
  // Slots 3 to 6 map to entries 0 to 3: slot 4 reads prestige[1] and gives 80. The range check
  // keeps the index inside the table; other slots get the text without a number.
  if (slot >= 3 && slot <= 6) return fmt("名望%d开", prestige[slot - 3]);
  return "名望再升";
}

// Gives one line per formation for the help popup. Entries that are not objects are skipped, so
// there may be fewer lines than entries.
std::string SquadFormationScreen::counter_text(const Value& formations) {
  std::vector<std::string> lines;
  for (const Value& f : formations) {
    if (!f.is_object()) continue;
    std::vector<std::string> parts;
    if (!R::list(f, "counters").empty()) parts.push_back("克  " + tag_list(R::list(f, "counters")));
    if (!R::list(f, "countered_by").empty()) parts.push_back("被克  " + tag_list(R::list(f, "countered_by")));
    if (parts.empty()) parts.push_back("无克制关系，稳定均衡");
    lines.push_back(fmt("· %s：%s", R::text(f, "name", "阵法"), join(parts, "；")));
  }
  return join(lines, "\n");
}

// May come before or after _ready(). Before, it only stores the id, which _ready() then selects;
// after, it selects the task and redraws at once if there is a hub. An empty id keeps the one
// stored earlier.
void SquadFormationScreen::setup(const Value& params) {
  const std::string focus = R::text(params, "focus_id");
  if (!focus.empty()) focus_id_ = focus;
  if (!is_inside_tree() || !built_) return;
  if (hub_ != nullptr) {
    select_focus_task();
    refresh();
  }
}

void SquadFormationScreen::_ready() {
  build();
  built_ = true;
  if (hub_ == nullptr) {
    log::warning("[SquadFormationScreen] GameDataCenter not injected, view may be empty");
    // An empty object in place of a snapshot lets the populate methods run on their fallback
    // texts.
    view_ = SquadFormationViewModel::build_formation_view(Value::object());
    apply_view();
    return;
  }
  select_focus_task();
  refresh();
}

void SquadFormationScreen::build() {
  set_mouse_filter(gfx::MouseFilter::Ignore);
  const gfx::Viewport* vp = viewport();
  const float page_w = vp != nullptr ? vp->viewport_size().x : float(UIStyle::PAGE_WIDTH);
  // A width of 1 or less does not count as narrow and gives the wide layout. narrow_ must be set
  // before the nodes below are made, as their sizes are picked from it, and the populate methods
  // read it again at each redraw.
  narrow_ = page_w > 1 && page_w < NARROW_WIDTH;
  auto* bg = add_child(std::make_unique<gfx::ColorRect>(UIStyle::COLOR_BG_PAPER, "PageBackground"));
  bg->set_full_rect();
  bg->set_mouse_filter(gfx::MouseFilter::Ignore);

  scroll_ = add_child(std::make_unique<gfx::ScrollContainer>("PageScroll"));
  scroll_->set_full_rect();
  // Ends the scroll area where the dock begins, so the dock does not cover the last content.
  scroll_->set_offset(gfx::Side::Bottom, -DOCK_HEIGHT);
  scroll_->set_horizontal_enabled(false);
  auto* margin = scroll_->add_child(std::make_unique<gfx::MarginContainer>("ScaleHost"));
  margin->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  for (auto side : {gfx::Side::Left, gfx::Side::Right}) margin->set_margin(side, narrow_ ? 16 : 40);
  margin->set_margin(gfx::Side::Top, 36);
  margin->set_margin(gfx::Side::Bottom, 120);
  auto* canvas = margin->add_child(std::make_unique<gfx::VBoxContainer>("DesignCanvas"));
  canvas->set_separation(22);

  // Header: back, title, weather.
  auto* header = canvas->add_child(std::make_unique<gfx::HBoxContainer>("Header"));
  header->set_separation(18);
  auto* back = button(header, "‹ 返回", "BackButton");
  back->pressed.connect(this, [this] { go_back(); });
  auto* titles = header->add_child(std::make_unique<gfx::VBoxContainer>("Titles"));
  titles->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  auto* title = KitText::add(titles, TextRole::Body, TITLE, "TitleLabel")->sized(UIStyle::FONT_PAGE_TITLE);
  title->set_font(UIStyle::brush_title_font(), UIStyle::FONT_PAGE_TITLE);
  BaseFontSize::set(title, UIStyle::FONT_PAGE_TITLE);
  KitText::add(titles, TextRole::Body, SUBTITLE, "SubtitleLabel")
      ->tinted(UIStyle::COLOR_MUD_WALL)
      ->set_autowrap(narrow_);
  weather_ = button(header, "☀  天色难测", "WeatherButton");
  weather_->pressed.connect(this, [this] {
    // Read from view_ at the press, not at build time, so the popup shows the current weather, and
    // in full where the chip cuts it.
    const std::string text = R::text(view_, "weather_text", "天色难测");
    show_popup(R::text(view_, "day_text", "行旅天气"),
               fmt("当前天候：%s\n\n酷热和旱风会让远路更难走，出发前请核对水源、医药和负重。", text));
  });

  // Resource strip.
  resources_ = canvas->add_child(std::make_unique<gfx::HBoxContainer>("ResourceLayer"));
  resources_->set_separation(narrow_ ? 6 : 10);

  // Task card between its two arrows; a swipe over it cycles the task.
  auto* task_layer = canvas->add_child(std::make_unique<gfx::HBoxContainer>("TaskLayer"));
  task_layer->set_separation(10);
  task_prev_ = button(task_layer, "‹", "TaskPrev", "secondary", 44);
  task_prev_->set_custom_minimum_size({narrow_ ? 56.f : 80.f, 0});
  task_prev_->pressed.connect(this, [this] { on_task_cycle(-1); });
  auto* card = panel(task_layer, "TaskCard", UIStyle::parchment_style());
  card->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  // populate_task() empties this box alone. The gesture area is its sibling and so keeps its
  // handlers through each redraw.
  task_body_ = card->add_child(std::make_unique<gfx::VBoxContainer>("TaskBody"));
  task_body_->set_separation(12);
  task_gesture_ = card->add_child(std::make_unique<gfx::GestureArea>("TaskGestureArea"));
  task_gesture_->set_full_rect();
  task_gesture_->drag_started.connect(this, [this](Vec2) { swipe_used_ = false; });
  task_gesture_->dragged.connect(this, [this](Vec2, Vec2 moved) {
    // Only sideways movement past the threshold counts. Without swipe_used_, each further dragged
    // signal of the same press would cycle again; drag_started clears it for the next one.
    if (swipe_used_ || std::abs(moved.x) <= TASK_SWIPE_THRESHOLD) return;
    swipe_used_ = true;  // one press cycles at most once
    // A drag to the right brings the previous task, one to the left the next.
    on_task_cycle(moved.x > 0 ? -1 : 1);
  });
  task_next_ = button(task_layer, "›", "TaskNext", "secondary", 44);
  task_next_->set_custom_minimum_size({narrow_ ? 56.f : 80.f, 0});
  task_next_->pressed.connect(this, [this] { on_task_cycle(1); });

  // The formation column beside the slot grid; over it on a narrow page.
  gfx::BoxContainer* formation_box =
      narrow_ ? static_cast<gfx::BoxContainer*>(
                    canvas->add_child(std::make_unique<gfx::VBoxContainer>("FormationArea")))
              : canvas->add_child(std::make_unique<gfx::HBoxContainer>("FormationArea"));
  formation_box->set_separation(18);
  formation_layer_ = formation_box->add_child(std::make_unique<gfx::VBoxContainer>("FormationLayer"));
  formation_layer_->set_separation(14);
  formation_layer_->set_custom_minimum_size({narrow_ ? 0.f : 200.f, 0});
  auto* grid = formation_box->add_child(std::make_unique<gfx::VBoxContainer>("SlotGrid"));
  grid->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  grid->set_separation(10);
  static const char* ROW_NODES[] = {"FrontRowContainer", "MiddleRowContainer", "BackRowContainer"};
  for (int i = 0; i < 3; ++i) {
    row_titles_[i] = KitText::add(grid, TextRole::Heading, ROW_NAMES[i], "RowTitle")
                         ->sized(28)
                         ->tinted(ROW_TITLE_COLORS[i]);
    row_titles_[i]->set_h_align(gfx::HAlign::Center);
    rows_[i] = grid->add_child(std::make_unique<gfx::HBoxContainer>(ROW_NODES[i]));
    rows_[i]->set_unique_name_in_scene(true);
    rows_[i]->set_alignment(gfx::BoxAlignment::Center);
    rows_[i]->set_separation(14);
  }

  log_ = KitText::add(canvas, TextRole::Body, "", "LatestLog")->tinted(UIStyle::COLOR_MUD_WALL);
  log_->set_autowrap(true);

  // The action dock along the bottom.
  auto* dock = panel(this, "ActionDock",
                     PaperPanel::board({.fill = UIStyle::COLOR_FORMATION_DOCK,
                                        .border = UIStyle::COLOR_OLD_WOOD,
                                        .border_width = 2,
                                        .radius = 0,
                                        .margin = 18}));
  dock->set_anchors_preset(gfx::LayoutPreset::BottomWide);
  // The dock is anchored to the bottom edge, so this offset sets its height; the scroll area above
  // stops at the same line.
  dock->set_offset(gfx::Side::Top, -DOCK_HEIGHT);
  auto* dock_row = dock->add_child(std::make_unique<gfx::HBoxContainer>("ActionDockBackground"));
  dock_row->set_separation(narrow_ ? 10 : 18);
  dock_row->set_alignment(gfx::BoxAlignment::Center);
  btn_supply_ = button(dock_row, "一键补给", "BtnAutoSupply");
  btn_supply_->pressed.connect(this, [this] { on_supply(); });
  btn_position_ = button(dock_row, "调整站位", "BtnPosition");
  btn_position_->pressed.connect(this, [this] { on_position(); });
  // The text is left empty because the label below covers the whole button and carries the words.
  btn_depart_ = button(dock_row, "", "BtnDepart", "primary", 43);
  btn_depart_->set_custom_minimum_size({narrow_ ? 230.f : 380.f, 100});
  depart_label_ = KitText::add(btn_depart_, TextRole::Heading, "出发远行", "Label")
                      ->sized(43)
                      ->tinted(UIStyle::COLOR_CARD_PAPER);
  depart_label_->set_full_rect();
  depart_label_->set_h_align(gfx::HAlign::Center);
  depart_label_->set_v_align(gfx::VAlign::Center);
  btn_depart_->pressed.connect(this, [this] { on_depart(); });
  for (gfx::Button* b : {btn_supply_, btn_position_})
    b->set_custom_minimum_size({narrow_ ? 170.f : 250.f, 100});

  // The selection banner, just above the dock.
  auto* overlay = add_child(std::make_unique<gfx::Control>("SelectionOverlay"));
  overlay->set_full_rect();
  overlay->set_mouse_filter(gfx::MouseFilter::Ignore);
  banner_ = panel(overlay, "SelectionBanner",
                  PaperPanel::board({.fill = UIStyle::COLOR_CARD_PAPER,
                                     .border = UIStyle::COLOR_GRAIN_GOLD,
                                     .border_width = 3,
                                     .radius = 18,
                                     .margin = 14}));
  // place_banner() sets position and size from the page's top left corner, so the banner must not
  // be anchored to another edge.
  banner_->set_anchors_preset(gfx::LayoutPreset::TopLeft);
  auto* sel_row = banner_->add_child(std::make_unique<gfx::HBoxContainer>("SelectionRow"));
  sel_row->set_separation(14);
  banner_label_ =
      KitText::add(sel_row, TextRole::Heading, "", "SelectionLabel")->sized(32)->tinted(UIStyle::COLOR_INK);
  banner_label_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  banner_label_->set_v_align(gfx::VAlign::Center);
  button(sel_row, "分配器物", "BtnEquip")->pressed.connect(this, [this] { on_equip(); });
  btn_bench_ = button(sel_row, "下阵歇脚", "BtnBench");
  btn_bench_->pressed.connect(this, [this] { on_bench(); });
  button(sel_row, "取消", "BtnCancelSelection")->pressed.connect(this, [this] { on_member_selected(""); });
  banner_->hide();

  // The feedback strip.
  feedback_ = panel(this, "FeedbackToast",
                    PaperPanel::board({.fill = UIStyle::COLOR_FORMATION_FEEDBACK,
                                       .border = UIStyle::COLOR_STORY_GOLD,
                                       .border_width = 2,
                                       .radius = 14,
                                       .margin = 12}));
  feedback_->set_anchors_preset(gfx::LayoutPreset::BottomWide);
  feedback_->set_offset(gfx::Side::Left, 170);
  feedback_->set_offset(gfx::Side::Right, -170);
  // Both offsets count up from the bottom edge: the strip runs from 290 to 228 above it, so it is
  // 62 high and clears the dock by 78.
  feedback_->set_offset(gfx::Side::Top, -DOCK_HEIGHT - 78 - 62);
  feedback_->set_offset(gfx::Side::Bottom, -DOCK_HEIGHT - 78);
  feedback_label_ =
      KitText::add(feedback_, TextRole::Body, "", "FeedbackLabel")->tinted(UIStyle::COLOR_STORY_TEXT);
  feedback_label_->set_h_align(gfx::HAlign::Center);
  feedback_label_->set_ellipsis(true);
  feedback_label_->set_max_lines(1);
  feedback_->set_mouse_filter(gfx::MouseFilter::Ignore);
  feedback_->hide();

  // The page's own popup: it stops all input below while it shows.
  popup_ = add_child(std::make_unique<PopupShell>("DetailPopupOverlay", UIStyle::COLOR_PEOPLE_POPUP_DIM));
  popup_->dismissed.connect(this, [this] { close_popup(); });
  auto* center = popup_->add_child(std::make_unique<gfx::CenterContainer>("Center"));
  center->set_full_rect();
  auto* popup_card = panel(center, "PopupCard", UIStyle::parchment_style(UIStyle::COLOR_OLD_WOOD));
  // As wide as the page allows: 86 % of it, from 440 to 800.
  const float popup_w = std::clamp(0.86f * page_w, 440.f, 800.f);
  popup_card->set_custom_minimum_size({popup_w, 360});
  auto* popup_margin = popup_card->add_child(std::make_unique<gfx::MarginContainer>("Margin"));
  for (auto side : {gfx::Side::Left, gfx::Side::Right, gfx::Side::Top, gfx::Side::Bottom})
    popup_margin->set_margin(side, 20);
  auto* popup_box = popup_margin->add_child(std::make_unique<gfx::VBoxContainer>("VBox"));
  popup_box->set_separation(18);
  popup_title_ = KitText::add(popup_box, TextRole::Body, POPUP_DEFAULT_TITLE, "PopupTitle")
                     ->sized(UIStyle::FONT_SECTION_TITLE);
  popup_title_->set_font(UIStyle::brush_subtitle_font(), UIStyle::FONT_SECTION_TITLE + 4);
  popup_title_->set_h_align(gfx::HAlign::Center);
  popup_text_ = KitText::add(popup_box, TextRole::Body, POPUP_DEFAULT_TEXT, "PopupText")->sized(30);
  popup_text_->set_autowrap(true);
  // Narrower than the card by 120 to leave room around the text; show_formation_help() sizes its
  // list by the same width. A page 720 wide gives a card of 619.2 and an inner width of 499.2.
  popup_inner_w_ = popup_w - 120;
  popup_text_->set_custom_minimum_size({popup_inner_w_, 0});
  // Holds content beyond the plain message. show_popup() and close_popup() both empty it, so a
  // caller must add its nodes after show_popup().
  popup_extra_ = popup_box->add_child(std::make_unique<gfx::VBoxContainer>("PopupExtra"));
  popup_extra_->set_separation(10);
  popup_close_ = button(popup_box, POPUP_CLOSE, "PopupCloseBtn", "primary");
  popup_->bind_close(popup_close_);
  popup_->hide();
}

// ============================================================================
// Refresh and dispatch
// ============================================================================

void SquadFormationScreen::select_focus_task() {
  // refresh() does not call this, so a task picked later is not replaced by the focus task at the
  // next redraw.
  if (hub_ == nullptr || focus_id_.empty()) return;
  const Value command{{"type", "squad.select_task"}, {"task_id", focus_id_}};
  // The hub is asked first, so a focus on a task that is not available leaves the current choice
  // alone, without a message.
  if (get_bool(hub_->preview(command), "available")) hub_->dispatch(command);
}

// Replaces view_ as a whole. A reference into the old view must not be used after this call, nor
// after dispatch(), which makes it; copy ids and texts out first.
void SquadFormationScreen::refresh() {
  view_ =
      SquadFormationViewModel::build_formation_view(hub_ != nullptr ? *hub_->snapshot() : Value::object());
  apply_view();
}

// Needs build() to have run, since it writes to the nodes without checking them. The cleared
// containers get new children each time, so a pointer to a reward card or a formation button must
// not be kept across a redraw.
void SquadFormationScreen::apply_view() {
  populate_weather();
  populate_resources();
  populate_task();
  populate_formations();
  populate_positions();
  update_depart_label();
  update_selection();
  log_->set_text(R::text(view_, "latest_log"));
}

// Returns the hub's result, so the caller can look at success itself. A blocked result opens the
// popup, a success shows the strip, and one that is neither is returned without a message. With
// blocking_success the popup opens whatever the result says.
Value SquadFormationScreen::dispatch(const Value& command, bool blocking_success) {
  if (hub_ == nullptr) {
    show_popup(NO_CENTER_TITLE, NO_CENTER_BODY);
    // Shaped like a refusal from the hub, so a caller that checks success needs no case of its own
    // for a missing hub.
    return Value{{"success", false}, {"blocked", true}};
  }
  const Value result = hub_->dispatch(command);
  // Comes before the message, so the page under the popup already shows the new state; it runs
  // after a refusal too.
  refresh();
  if (get_bool(result, "blocked") || blocking_success) {
    show_popup(R::text(result, "title", POPUP_DEFAULT_TITLE), R::text(result, "body", POPUP_DEFAULT_TEXT));
  } else if (get_bool(result, "success")) {
    std::string text = R::text(result, "body");
    // Body first, then title, then a fixed line, so a success is not reported with a blank strip.
    if (text.empty()) text = R::text(result, "title");
    show_feedback(text.empty() ? std::string("队伍册已更新") : text);
  }
  return result;
}

bool SquadFormationScreen::popup_open() const { return popup_ != nullptr && popup_->is_visible(); }

void SquadFormationScreen::show_popup(const std::string& title, const std::string& message) {
  // Removes what an earlier popup, such as the help list, has added, and the next line resets the
  // button's text. A caller that wants to change either must do so after this call.
  clear(popup_extra_);
  popup_close_->set_text(POPUP_CLOSE);
  popup_title_->set_text(title);
  popup_text_->set_text(message);
  // Only short messages on one line are centred: 46 characters still are, 47 or a line break go to
  // the left.
  const bool left = message.find('\n') != std::string::npos || text_length(message) > 46;
  popup_text_->set_h_align(left ? gfx::HAlign::Left : gfx::HAlign::Center);
  popup_->show();
}

void SquadFormationScreen::close_popup() {
  clear(popup_extra_);
  popup_title_->set_text(POPUP_DEFAULT_TITLE);
  popup_text_->set_text(POPUP_DEFAULT_TEXT);
  popup_close_->set_text(POPUP_CLOSE);
  popup_->hide();
}

void SquadFormationScreen::show_feedback(const std::string& message) {
  feedback_label_->set_text(message);
  // An earlier message may be half faded when this one arrives, so full opacity is set again.
  feedback_->set_modulate({1, 1, 1, 1});
  feedback_->show();
  // The count is 1.71 in total; _process() runs it down and fades the strip during the last 0.22.
  // A new message starts it afresh, so messages replace each other and do not queue.
  feedback_left_ = 0.14 + 1.35 + 0.22;
}

void SquadFormationScreen::place_banner() {
  if (!banner_->is_visible()) return;
  const Vec2 screen = size();
  const float margin = 18.f;
  const Vec2 min = banner_->get_combined_minimum_size();
  // At least 640 wide, but within both margins. A page 720 wide allows 684, so content that needs
  // less than 640 gets 640; a page 600 wide allows 564, and the banner takes that even if its
  // content asks for more.
  const Vec2 box{std::min(std::max(min.x, 640.f), screen.x - 2 * margin), min.y};
  gfx::Control* card = nullptr;
  const Value& positions = R::section(view_, "positions");
  for (const char* key : {"front_row", "back_row"})
    for (const Value& slot : R::list(positions, key))
      if (R::text(R::section(slot, "member"), "id") == selected_) {
        auto it = slot_cards_.find(R::whole(slot, "index"));
        if (it != slot_cards_.end()) card = it->second;
      }
  // The place used when no card is found for the selected member: centred at the top.
  Vec2 at{(screen.x - box.x) / 2, margin};
  if (card != nullptr) {
    // Above the selected card, or below it when above would leave the screen.
    const gfx::Rect2 r = card->global_rect();
    // The card's rectangle is in global coordinates while the banner is placed in the page's own,
    // so both corners are converted first.
    const Vec2 top = to_local(r.pos), bottom = to_local(r.end());
    at = {(top.x + bottom.x - box.x) / 2, top.y - box.y - margin};
    // With a banner 80 high and a card whose top is at 60, at.y is 60 - 80 - 18 = -38, so the
    // banner goes 18 below the card instead.
    if (at.y < margin) at.y = bottom.y + margin;
  }
  // std::clamp needs a lower limit that does not exceed the upper one; the inner max sees to that
  // on a page too small for the banner. A card centred at 104 on a 720 page with a 640 banner
  // gives 104 - 320 = -216, which becomes 18.
  at.x = std::clamp(at.x, margin, std::max(margin, screen.x - box.x - margin));
  at.y = std::clamp(at.y, margin, std::max(margin, screen.y - DOCK_HEIGHT - box.y - margin));
  banner_->set_position(at);
  banner_->set_size(box);
}

void SquadFormationScreen::_process(double delta) {
  // The banner follows its card as the page scrolls.
  place_banner();
  // The banner is placed before this return, as it has to follow its card even when no message is
  // showing.
  if (feedback_left_ <= 0) return;
  feedback_left_ -= delta;
  if (feedback_left_ <= 0) {
    feedback_->hide();
  } else if (feedback_left_ < 0.22) {
    // Opacity falls in line with the time left: 0.11 of 0.22 gives 0.5.
    feedback_->set_modulate({1, 1, 1, static_cast<float>(feedback_left_ / 0.22)});
  }
}

void SquadFormationScreen::play(const char* sound_key) {
  // Without an audio manager the page is simply silent.
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->play_ui_semantic(sound_key);
}

void SquadFormationScreen::go_back() {
  // Opened on its own (a focus link, a fresh start) the page still leads home.
  if (AppRouter* router = AppRouter::find(this)) router->go_back_or_default(DEFAULT_BACK_ROUTE);
}

// ============================================================================
// Weather, resources, task card
// ============================================================================

void SquadFormationScreen::populate_weather() {
  std::string text = R::text(view_, "weather_text", "天色难测");
  // Both separators become a slash with spaces around it, which also gives the cut below a place
  // to end.
  text = replace_all(replace_all(text, "｜", " / "), "·", " / ");
  // The chip holds nine characters; a longer line ends on its last whole word ("42℃" is not cut to "4").
  if (text_length(text) > 9) {
    std::string cut = text_left(text, 9);
    // A space as the tenth character means that the cut already ends on a whole word. Otherwise it
    // goes back to the last space: "abc def ghij" gives "abc def g" and then "abc def". A text
    // with no space in its first nine characters stays cut at nine.
    if (text_substr(text, 9, 1) != " ")
      if (const size_t space = cut.rfind(' '); space != std::string::npos) cut.resize(space);
    cut = trim(cut);
    // The cut may leave a separator hanging: "ab cd / efgh" becomes "ab cd /" and then "ab cd".
    if (!cut.empty() && cut.back() == '/') cut = trim(cut.substr(0, cut.size() - 1));
    text = cut;
  }
  weather_->set_text("☀  " + text);
}

void SquadFormationScreen::populate_resources() {
  clear(resources_);
  int shown = 0;
  for (const Value& item : R::list(view_, "resource_items")) {
    // Tests the value before the increment, so five chips are built and a sixth item ends the
    // loop.
    if (shown++ == 5) break;
    auto* chip = panel(resources_, "ResourceItem",
                       PaperPanel::board({.fill = UIStyle::COLOR_CARD_PAPER,
                                          .border = UIStyle::COLOR_MUD_WALL,
                                          .border_width = 2,
                                          .radius = 12,
                                          .margin = narrow_ ? 4.f : 10.f}));
    chip->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    chip->set_tooltip_text(R::text(item, "hint"));
    auto* box = chip->add_child(std::make_unique<gfx::VBoxContainer>("Box"));
    auto* t = KitText::add(box, TextRole::Body, R::text(item, "title", "物资"), "Title")
                  ->tinted(UIStyle::COLOR_MUD_WALL);
    t->set_h_align(gfx::HAlign::Center);
    auto* v = KitText::add(box, TextRole::Heading, R::text(item, "value"), "Value")
                  ->sized(narrow_ ? UIStyle::FONT_MIN_READABLE : 30)
                  ->tinted(UIStyle::COLOR_INK);
    v->set_h_align(gfx::HAlign::Center);
  }
}

void SquadFormationScreen::populate_task() {
  clear(task_body_);
  const Value& task = R::section(view_, "task");
  const std::string destination = R::text(task, "destination", "远路未定");

  // The scene picture, or the place drawn by its kind (a dry riverbed, a beacon tower, a forest edge).
  const std::string preview = R::text(task, "preview_image");
  // tex is null both for a task without a picture and for a picture that does not load; either way
  // the drawn place is shown.
  gfx::TextureRef tex = preview.empty() ? nullptr : UIStyle::load_texture(preview);
  if (tex) {
    auto* pic = task_body_->add_child(std::make_unique<gfx::TextureRect>(tex, "TaskPreviewBg"));
    pic->set_expand(true);
    pic->set_stretch_mode(gfx::StretchMode::KeepAspectCovered);
    pic->set_custom_minimum_size({0, 200});
  } else {
    auto* band = panel(task_body_, "TaskPreviewPlaceholder",
                       PaperPanel::board({.fill = UIStyle::COLOR_OLD_WOOD,
                                          .border = UIStyle::COLOR_MUD_WALL,
                                          .border_width = 2,
                                          .radius = 6,
                                          .margin = 3}));
    band->set_custom_minimum_size({0, 170});
    const std::string kind =
        StandInPlaces::kind_of_task(R::text(task, "id"), R::text(task, "target_node_id"));
    auto* scene = band->add_child(std::make_unique<StandInIcon>(StandInPlaces::key(kind), "TaskPlace"));
    scene->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    scene->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  }

  auto* head = task_body_->add_child(std::make_unique<gfx::HBoxContainer>("TaskHead"));
  head->set_separation(16);
  auto* dest = KitText::add(head, TextRole::Heading, destination, "TaskDestination")
                   ->sized(text_length(destination) <= 5 ? 44 : 34)
                   ->tinted(UIStyle::COLOR_INK);
  dest->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  auto* badge = panel(head, "RiskBadge",
                      PaperPanel::board({.fill = UIStyle::COLOR_FAMINE_RED,
                                         .border = UIStyle::COLOR_OLD_WOOD,
                                         .border_width = 2,
                                         .radius = 8,
                                         .margin = 8}));
  KitText::add(badge, TextRole::Heading, R::text(task, "risk_badge_text", "风险?"), "RiskText")
      ->sized(28)
      ->tinted(UIStyle::COLOR_CARD_PAPER);
  auto* info = button(head, "ⓘ", "TaskInfoButton", "secondary", 32);
  info->pressed.connect(this, [this] { show_task_details(); });

  // Falls back from the journey text to the distance and then to a fixed word, so the line is not
  // left blank.
  std::string journey = R::text(task, "journey_text");
  if (journey.empty()) journey = R::text(task, "distance");
  if (journey.empty()) journey = "待定";
  KitText::add(task_body_, TextRole::Body, "◷  行程  " + journey, "TaskJourney")
      ->sized(30)
      ->tinted(UIStyle::COLOR_MUD_WALL);
  const std::string status = R::text(task, "status_text");
  if (!status.empty())
    KitText::add(task_body_, TextRole::Body, status, "TaskStatus")
        ->tinted(R::flag(task, "available") ? UIStyle::COLOR_LIFE_GREEN : UIStyle::COLOR_FAMINE_RED);

  auto* heading = KitText::add(task_body_, TextRole::Heading, "预计奖励", "RewardHeading")
                      ->sized(30)
                      ->tinted(UIStyle::COLOR_INK);
  heading->set_tooltip_text(R::text(task, "target"));
  auto* rewards = task_body_->add_child(std::make_unique<gfx::HBoxContainer>("Rewards"));
  rewards->set_separation(12);
  int index = 0;
  for (const Value& reward : R::list(task, "rewards")) {
    // Three rewards at most are shown, named RewardCard_0 to RewardCard_2.
    if (index == 3) break;
    const std::string name = replace_all(R::text(reward, "name", "物资"), " x", "×");
    auto* card = button(rewards, "", fmt("RewardCard_%d", index++).c_str(), "secondary", 28);
    // The button's own text is empty, so its width is worked out from the name: 粮食×3 has four
    // characters and gives 100 + 4 × 30 = 220.
    card->set_custom_minimum_size({100.f + 30.f * static_cast<float>(text_length(name)), 84});
    auto* row = card->add_child(std::make_unique<gfx::HBoxContainer>("Row"));
    row->set_full_rect(10);
    row->set_separation(8);
    portrait(row, R::text(reward, "icon"), name, 56);
    KitText::add(row, TextRole::Body, name, "RewardName");
    // Must follow the filling of the row, because it sets the filter on the children present now.
    // Presses on the picture or the name then reach the card button.
    ignore_pointer(row);
    const std::string desc = R::text(reward, "desc");
    // Name and description are captured as copies, since the loop's own strings are gone by the
    // time the card is pressed.
    card->pressed.connect(this, [this, name, desc] {
      Node* root = get_tree() != nullptr ? get_tree()->root() : nullptr;
      GlobalToastLayer* toast = GlobalToastLayer::find_in_tree(root);
      // When the tree has no toast layer, the page adds one as its own child.
      if (toast == nullptr) toast = add_child(std::make_unique<GlobalToastLayer>());
      toast->show_titled_message(name, desc.empty() ? name : desc, "info");
    });
  }

  const bool several = R::list(view_, "tasks").size() > 1;
  task_prev_->set_disabled(!several);
  task_next_->set_disabled(!several);
}

// The text holds line breaks, so show_popup() sets it to the left. The supply part falls back to
// the status text, and the bonus part is left out when empty.
void SquadFormationScreen::show_task_details() {
  const Value& task = R::section(view_, "task");
  std::string supply = R::text(task, "supply_text");
  if (supply.empty()) supply = R::text(task, "status_text");
  std::string body = fmt("【目标】\n%s\n【补给】\n%s", R::text(task, "target"), supply);
  const std::string scout = R::text(task, "scout_bonus_text");
  if (!scout.empty()) body += "\n【加成】\n" + scout;
  show_popup(R::text(task, "destination", "远征详情"), body);
}

// Steps through the tasks in the given direction and selects the first one that the hub calls
// available. It wraps round at both ends and shows a popup when a full round finds none.
void SquadFormationScreen::on_task_cycle(int direction) {
  if (hub_ == nullptr) return;
  const Value& tasks = R::list(view_, "tasks");
  if (tasks.empty()) return;
  const int64_t n = static_cast<int64_t>(tasks.size());
  const std::string current = R::text(R::section(view_, "task"), "id");
  // Stays 0 when the current task is not in the list, so the search then counts from the first
  // entry.
  int64_t at = 0;
  for (int64_t i = 0; i < n; ++i)
    if (R::text(tasks[static_cast<size_t>(i)], "id") == current) {
      at = i;
      break;
    }
  for (int64_t step = 1; step <= n; ++step) {
    // In C++ the remainder of a negative number is not positive, hence the added n: with three
    // tasks, at 0 and direction -1, step 1 gives -1 and then 2, the last task. Step n comes back
    // to the starting task itself.
    const int64_t k = (((at + direction * step) % n) + n) % n;
    const std::string id = R::text(tasks[static_cast<size_t>(k)], "id");
    const Value command{{"type", "squad.select_task"}, {"task_id", id}};
    if (!get_bool(hub_->preview(command), "available")) continue;
    play("switch");
    // This replaces view_, which the task list was read from, so the loop must not go on after it;
    // id was copied out before.
    dispatch(command);
    return;
  }
  show_popup(NO_ROUTE_TITLE, NO_ROUTE_BODY);
}

// ============================================================================
// Formations
// ============================================================================

void SquadFormationScreen::populate_formations() {
  clear(formation_layer_);
  // A narrow page keeps the help beside the title, in sight over the dock, not under the formations.
  gfx::Control* head = formation_layer_;
  if (narrow_) {
    auto* row = formation_layer_->add_child(std::make_unique<gfx::HBoxContainer>("FormationHead"));
    row->set_separation(16);
    head = row;
  }
  gfx::Label* title =
      KitText::add(head, TextRole::Heading, "阵法", "FormationTitle")->sized(30)->tinted(UIStyle::COLOR_INK);
  title->set_h_size_flags(narrow_ ? gfx::SIZE_EXPAND_FILL : gfx::SIZE_FILL);
  int count = 0;
  const Value& formations = R::list(view_, "formations");
  // A narrow page sets the formations side by side, each taking a share of the row.
  gfx::Control* into = formation_layer_;
  if (narrow_) {
    auto* row = formation_layer_->add_child(std::make_unique<gfx::HBoxContainer>("FormationRow"));
    row->set_separation(10);
    into = row;
  }
  // The outer loop fixes the order of the buttons, whatever order the view lists the formations
  // in. An entry with an id outside KNOWN_FORMATIONS gets no button but still appears in the help.
  for (const char* known : KNOWN_FORMATIONS) {
    for (const Value& f : formations) {
      if (R::text(f, "id") != known) continue;
      ++count;
      const bool on = R::flag(f, "is_selected");
      auto* hot = button(into, R::text(f, "name", "阵法"), fmt("Formation_%s", known).c_str(),
                         on ? "primary" : "secondary", 30);
      // With no minimum width and the expand flag, the buttons of a narrow page divide the row
      // between them.
      hot->set_custom_minimum_size({narrow_ ? 0.f : 200.f, 90});
      hot->set_h_size_flags(narrow_ ? gfx::SIZE_EXPAND_FILL : gfx::SIZE_FILL);
      const Value& stats = R::section(f, "display_stats");
      hot->set_tooltip_text(fmt("%s\n%s\n\n攻击力：%s\n防御力：%s\n生存力：%s", R::text(f, "name", "阵法"),
                                R::text(f, "description"), R::text(stats, "attack", "±0%"),
                                R::text(stats, "defense", "±0%"), R::text(stats, "survival", "±0%")));
      if (on) {
        // Applied after button() has set its look, so that the gold border of the selected
        // formation replaces it.
        ButtonLook::of(PaperPanel::reshaped(UIStyle::button_style("primary"),
                                            {.border = UIStyle::COLOR_GRAIN_GOLD, .border_width = 4}))
            .pressed(UIStyle::button_style("secondary"))
            .text(UIStyle::COLOR_CARD_PAPER)
            .apply(hot);
      }
      const std::string id = known;
      hot->pressed.connect(this, [this, id] {
        if (hub_ == nullptr) return;
        // The sound plays only on success; a blocked result has already opened the popup inside
        // dispatch(). The new selection is drawn by the refresh in there, not here.
        if (get_bool(dispatch(Value{{"type", "squad.select_formation"}, {"formation_id", id}}), "success"))
          play("switch");
      });
    }
  }
  auto* help = button(narrow_ ? head : formation_layer_, "？ 阵法说明", "FormationHelp", "secondary", 28);
  help->pressed.connect(this, [this] { show_formation_help(); });
  log::info(fmt("[阵法] 已创建 %d 个阵法热区，当前选中: %s", static_cast<int64_t>(formations.size()),
                R::text(view_, "selected_formation_id")));
  (void)count;
}

// Opens the ordinary popup first and then adds to it. show_popup() empties popup_extra_ and resets
// the close button, so the other order would lose both the list and the button's text.
void SquadFormationScreen::show_formation_help() {
  const Value formations = R::list(view_, "formations");
  show_popup(HELP_TITLE, HELP_TEXT);
  popup_close_->set_text("收起");
  auto* scroll = popup_extra_->add_child(std::make_unique<gfx::ScrollContainer>("HelpScroll"));
  scroll->set_horizontal_enabled(false);
  // The list takes 52 % of the viewport's height and scrolls inside the popup when it is longer.
  // Without a viewport 1920 is used, which gives 998.4.
  const float vh = viewport() != nullptr ? viewport()->size().y : 1920.f;
  scroll->set_custom_minimum_size({popup_inner_w_, 0.52f * vh});
  auto* list = scroll->add_child(std::make_unique<gfx::VBoxContainer>("HelpList"));
  list->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  list->set_separation(10);
  auto section = [this, list](const std::string& title, const std::string& text) {
    auto* card = panel(list, "HelpCard",
                       PaperPanel::board({.fill = UIStyle::COLOR_CARD_PAPER_DARK,
                                          .border = UIStyle::COLOR_MUD_WALL,
                                          .border_width = 2,
                                          .radius = 10,
                                          .margin = 12}));
    auto* box = card->add_child(std::make_unique<gfx::VBoxContainer>("Box"));
    KitText::add(box, TextRole::Heading, title, "HelpTitle")->sized(30)->tinted(UIStyle::COLOR_INK);
    auto* body = KitText::add(box, TextRole::Body, text, "HelpText")->tinted(UIStyle::COLOR_MUD_WALL);
    body->set_autowrap(true);
    // A wrapped text needs a width before its height can be worked out; 60 is left for the card
    // around it. A popup 800 wide has an inner width of 680 and so a text width of 620.
    body->set_custom_minimum_size({popup_inner_w_ - 60, 0});
  };
  for (const Value& f : formations) {
    if (!f.is_object()) continue;
    const Value& stats = R::section(f, "display_stats");
    section(R::text(f, "name", "阵法"),
            fmt("%s\n攻击 %s\u3000防御 %s\u3000生存 %s", R::text(f, "description"),
                R::text(stats, "attack", "±0%"), R::text(stats, "defense", "±0%"),
                R::text(stats, "survival", "±0%")));
  }
  // The last two cards are added outside the loop, so the tips show even when the view holds no
  // formations.
  section("克制关系", counter_text(formations));
  section("使用技巧", HELP_TIPS);
}

}  // namespace tv::ui
