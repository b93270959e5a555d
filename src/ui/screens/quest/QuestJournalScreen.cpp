/*
 * Draws the quest journal as a centred parchment page and sends the player's taps to the hub or to
 * other routes. build makes the lasting controls at one scale; refresh takes a snapshot from the
 * hub, and show_view turns it into view_, which fills the tabs, cards, detail and buttons. Turning
 * a tab or card calls show_view on the snapshot in hand, while accepting, tracking and story
 * choices dispatch a command and then refresh. A change of scale drops the controls and builds
 * them again, but tab_ and selected_id_ live on in the screen.
 */
#include "ui/screens/quest/QuestJournalScreen.h"

// Sections: construction · set-up and refresh · showing the view · taps ·
// routes and sounds. What the page shows comes from QuestJournalViewModel.

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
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
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/story/SideStoryDialoguePanel.h"
#include "ui/components/story/StoryActionPopup.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/screens/story/RouteRequest.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/quest/QuestJournalViewModel.h"

namespace tv::ui {
namespace {

using gfx::Color;

constexpr const char* NOT_INJECTED = "[QuestJournalScreen] GameDataCenter not injected";
constexpr const char* STAMP_RED_HEX = "#C83A2E";
constexpr Color TAB_ACTIVE_TEXT = UIStyle::COLOR_QUEST_TAB_ACTIVE_TEXT;

// For buttons whose handlers choose their own sound through play(), such as "page_turn" for a tab
// or "stamp" for an accepted quest.
void silent(gfx::Button* b) { b->set_meta("ui_sound", "silent"); }

// The drawn picture of an art role the journal's keyword rules choose.
std::string art_key(const std::string& role) {
  // Several roles may share a picture, as "wood" and "wood_bundle" do. A role that is not listed
  // falls through to the ledger scroll, so a new role still gets a picture before it has a row
  // here.
  static const std::pair<const char*, const char*> KEYS[] = {
      {"wall_fence", "building/wall"},
      {"worker_house", "building/worker_shed"},
      {"watchtower", "building/watchtower"},
      {"kiln_workshop", "building/workshop"},
      {"granary", "building/warehouse"},
      {"farm_plot", "thing/field"},
      {"manure", "item/manure"},
      {"water", "thing/water_jar"},
      {"wild_roots", "item/wild_roots"},
      {"wood", "item/wood_bundle"},
      {"wood_bundle", "item/wood_bundle"},
      {"grain_sack", "item/grain"},
      {"labour", "action/labor"},
      {"water_bowl", "thing/water_bowl"},
      {"knowledge_seal", "thing/knowledge_seal"},
      {"scaffold", "building/workshop@scaffold"},
      {"trust_seal", "thing/family_seal"},
      {"copper_coin", "thing/copper_coin"},
      {"manor_house", "building/house"},
      {"village_scroll", "thing/ledger_scroll"},
  };
  for (const auto& [r, key] : KEYS)
    if (role == r) return key;
  return "thing/ledger_scroll";
}

}  // namespace

// The scale is the page width over 930, held within 0.48..1. A window 1080 wide gives 950.4, cut
// to 941, and so 1.0; 720 gives 633.6 and about 0.68; 480 gives 422.4, which would be 0.45 and is
// raised to 0.48. A width of 1 or less means the size is not known yet and counts as 1080.
float QuestJournalScreen::page_scale(float window_width) {
  if (window_width <= 1.f) window_width = 1080.f;
  const float width = std::min(941.f, 0.88f * window_width);
  return std::clamp(width / 930.f, 0.48f, 1.0f);
}

// Scales a font size but stops at the readable minimum. On a small page texts therefore shrink
// less than the boxes around them, which is why some widths are worked out from fs() rather than
// from scale_ alone.
int QuestJournalScreen::fs(int base) const {
  return std::max(int(std::lround(float(base) * scale_)), UIStyle::FONT_MIN_READABLE);
}

// ============================================================================
// Construction
// ============================================================================

QuestJournalScreen::QuestJournalScreen() : gfx::Control("QuestJournalScreen") {
  set_full_rect();
  set_mouse_filter(gfx::MouseFilter::Stop);
  set_meta(RoutedScreen::OWNS_PAGE_BACK_META, true);
}

QuestJournalScreen::~QuestJournalScreen() { end_lifetime(); }

// Sizes of 1 or less count as not laid out yet. The last fallback lets build pick a scale before
// any real size is known; _resized corrects it later.
gfx::Vec2 QuestJournalScreen::window_size() const {
  // The area the page is shown in: the router's screen area, or the whole window.
  if (size().x > 1 && size().y > 1) return size();
  if (viewport() != nullptr && viewport()->size().x > 1 && viewport()->size().y > 1)
    return viewport()->size();
  return {1080, 1920};
}

// Sets the page's size and centre. In an area of 1080 by 1920 the width is 941 and the height is
// the smaller of 1672 (the page's proportion) and 1689.6 (0.88 of the area), then cut further if
// the content needs less. build calls this before book_ exists, so the content step has to be
// skipped then.
void QuestJournalScreen::place_page() {
  if (bounds_ == nullptr) return;
  const gfx::Vec2 area = window_size();
  const float width = std::min(941.f, 0.88f * area.x);
  float height = std::min(width * 1672.f / 941.f, 0.88f * area.y);
  if (book_ != nullptr && detail_ != nullptr) {
    // No taller than what it holds: the detail scrolls, so count its content, not the scroll.
    float needed = book_->get_combined_minimum_size().y;
    // Swaps the scroll's own minimum for the full height of its content. A hidden detail adds
    // nothing, so an empty tab gives a short page. detail_ is assigned after detail_scroll_, so
    // the test of detail_ above covers both.
    if (detail_scroll_->is_visible())
      needed += detail_->get_combined_minimum_size().y - detail_scroll_->get_combined_minimum_size().y;
    height = std::min(height, std::ceil(needed));
  }
  // Held at the centre, so the page stays centred whatever size the area takes later.
  for (gfx::Side side : {gfx::Side::Left, gfx::Side::Top, gfx::Side::Right, gfx::Side::Bottom})
    bounds_->set_anchor(side, 0.5f);
  // Offsets count from the anchors at the centre: a width of 941 runs from -470.5 to 470.5.
  bounds_->set_offset(gfx::Side::Left, -width / 2.f);
  bounds_->set_offset(gfx::Side::Right, width / 2.f);
  bounds_->set_offset(gfx::Side::Top, -height / 2.f);
  bounds_->set_offset(gfx::Side::Bottom, height / 2.f);
}

const Value& QuestJournalScreen::current_entries() const { return ViewReads::list(view_, "entries"); }

float QuestJournalScreen::scale_for_area() const { return page_scale(window_size().x); }

bool QuestJournalScreen::narrow() const { return window_size().x < NARROW_PAGE; }

// Every resize places the page again, but only a scale change of at least 0.005 rebuilds it.
// rebuild_queued_ merges a run of resizes into one rebuild, which reads the scale when it runs and
// so uses the latest size.
void QuestJournalScreen::_resized() {
  place_page();
  if (!built_ || std::abs(scale_for_area() - scale_) < 0.005f || rebuild_queued_ || get_tree() == nullptr)
    return;
  // Sizes and fonts follow the page scale: a new scale builds the page again.
  rebuild_queued_ = true;
  // The controls are removed in a deferred call, outside the resize callback that asked for it.
  // The screen may be gone by then, hence the lifetime test before any member is touched.
  get_tree()->call_deferred([life = lifetime(), this] {
    if (life.expired()) return;
    rebuild_queued_ = false;
    while (get_child_count() > 0) remove_child(get_child(0));
    // build appends to tabs_, so the old pointers must go first; otherwise restyle_tabs would
    // reach removed buttons.
    tabs_.clear();
    build();
    // build leaves the texts, cards and rewards empty; the refresh fills them for the tab and
    // quest that were open.
    if (hub_ != nullptr) refresh();
  });
}

void QuestJournalScreen::build() {
  built_ = true;
  // Set before any control is made, since fs() and the sizes below read it. It stays as it is
  // until the next build, so controls added later by show_cards and show_detail match the ones
  // made here.
  scale_ = scale_for_area();
  // A rebuild starts from nothing: the last page's controls are gone.
  book_ = nullptr;
  // With these null, the place_page call further down skips its content step instead of measuring
  // a removed detail.
  detail_ = nullptr;
  detail_scroll_ = nullptr;

  auto* mask = make_child<PopupShell>("MaskOverlay", UIStyle::COLOR_QUEST_MASK);
  mask->dismissed.connect(this, [this] { close(); });
  bounds_ = make_child<gfx::Control>("JournalBounds");
  place_page();
  book_ = bounds_->make_child<gfx::PanelContainer>("ParchmentChroniclePanel");
  book_->set_full_rect();
  book_->set_clip_contents(true);
  book_->set_style(
      PaperPanel::margined(UIStyle::parchment_style(UIStyle::COLOR_OLD_WOOD, UIStyle::COLOR_CARD_PAPER),
                           std::round(54 * scale_), std::round(48 * scale_), std::round(44 * scale_)));
  auto* column = book_->make_child<gfx::VBoxContainer>("Column");
  column->set_separation(std::round(14 * scale_));

  // Header: the new-quest notice, the title, the close button.
  auto* header = column->make_child<gfx::HBoxContainer>("ChronicleHeader");
  header->set_custom_minimum_size({0, 96 * scale_});
  auto* notice_box = header->make_child<gfx::PanelContainer>("NewQuestNoticeBox");
  notice_box->set_style(PaperPanel::margined(
      PaperPanel::reshaped(UIStyle::parchment_style(UIStyle::COLOR_STAMP_RED, UIStyle::COLOR_STAMP_RED),
                           {.radius = 10}),
      10, 4));
  notice_box->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  notice_box->set_custom_minimum_size({150 * scale_, 0});
  notice_ = KitText::add(notice_box, TextRole::Tag, "", "NewQuestNotice")
                ->sized(fs(17))
                ->tinted(UIStyle::COLOR_PEOPLE_WHITE);
  // Sized without the readable floor that fs() applies: at the smallest scale, 0.48, it is still
  // 33.
  auto* title =
      KitText::add(header, TextRole::Title, "烬原纪事", "ChronicleTitle")->sized(std::lround(68 * scale_));
  title->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  title->set_h_align(gfx::HAlign::Center);
  title->set_v_align(gfx::VAlign::Center);
  auto* close_button = header->make_child<gfx::Button>("×", "CloseButton");
  close_button->set_font(UIStyle::sans_bold_font(), fs(40));
  close_button->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  // A ring with nothing inside, as wide as it is tall: no padding, and when the "×" asks for more
  // room than the ring's size the ring grows both ways, never into an oval.
  auto ring_look = [](float side) {
    return ButtonLook::of(PaperPanel::board({.fill = UIStyle::COLOR_PEOPLE_CLEAR,
                                             .border = UIStyle::COLOR_INK,
                                             .border_width = 3,
                                             .radius = side / 2,
                                             .margin = 0,
                                             .shadow = UIStyle::COLOR_SHADOW,
                                             .shadow_offset = {0, 3}}))
        .text(UIStyle::COLOR_INK)
        .hover_text(UIStyle::COLOR_STAMP_RED)
        .pressed_text(UIStyle::COLOR_STAMP_RED);
  };
  // Applied twice on purpose. The first look removes the padding so that the button's minimum size
  // can be measured; the second takes its radius from the final side. At scale 1 the ring starts
  // at 72; if the "×" needed 80 in height, the side would become 80 and the radius 40.
  ring_look(56 * scale_ + 16).apply(close_button);
  const gfx::Vec2 needed = close_button->get_minimum_size();
  const float ring = std::max({56 * scale_ + 16, needed.x, needed.y});
  ring_look(ring).apply(close_button);
  close_button->set_custom_minimum_size({ring, ring});
  silent(close_button);
  mask->bind_close(close_button);

  // Tabs.
  auto* tab_row = column->make_child<gfx::HBoxContainer>("ChronicleTabs");
  tab_row->set_separation(8);
  // restyle_tabs matches these buttons to the view's "tabs" by position, so the order here must be
  // the order the view model gives. The keys are the values that tab_ and setup accept.
  const std::vector<std::pair<const char*, const char*>> tabs{
      {"main", "主线"}, {"side", "支线"}, {"completed", "已完成"}};
  for (const auto& [key, text] : tabs) {
    auto* b = tab_row->make_child<gfx::Button>(text, (std::string("Tab_") + key).c_str());
    b->set_font(UIStyle::sans_bold_font(), fs(30));
    b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    b->set_custom_minimum_size({0, 58 * scale_ + 12});
    silent(b);
    const std::string tab = key;
    b->pressed.connect(this, [this, tab] { select_tab(tab); });
    tabs_.push_back(b);
  }

  // Carousel.
  auto* section = column->make_child<gfx::HBoxContainer>("QuestCarouselSection");
  section->set_alignment(gfx::BoxAlignment::Center);
  // Makes one arrow; step is -1 for the previous quest and 1 for the next. The carousel is created
  // between the two calls, which puts it between the arrows in the row.
  auto arrow = [&](const char* text, const char* name, int step) {
    auto* b = section->make_child<gfx::Button>(text, name);
    b->set_font(UIStyle::brush_title_font(), std::lround(52 * scale_));
    b->set_custom_minimum_size({42 * scale_ + 20, 72 * scale_});
    ButtonLook::bare()
        .text(UIStyle::COLOR_OLD_WOOD)
        .hover_text(UIStyle::COLOR_STAMP_RED)
        .pressed_text(UIStyle::COLOR_STAMP_RED)
        .disabled_text(UIStyle::COLOR_QUEST_ARROW_DISABLED)
        .apply(b);
    b->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
    silent(b);
    b->pressed.connect(this, [this, step] { step_carousel(step); });
    return b;
  };
  prev_ = arrow("‹", "PreviousQuestButton", -1);
  carousel_ = section->make_child<gfx::HBoxContainer>("QuestCarousel");
  carousel_->set_separation(10 * scale_);
  carousel_->set_alignment(gfx::BoxAlignment::Center);
  next_ = arrow("›", "NextQuestButton", 1);
  dots_ = column->make_child<gfx::HBoxContainer>("QuestPageDots");
  dots_->set_alignment(gfx::BoxAlignment::Center);
  dots_->set_separation(12);

  // Detail.
  detail_scroll_ = column->make_child<gfx::ScrollContainer>("JournalDetailScroll");
  detail_scroll_->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  detail_scroll_->set_horizontal_enabled(false);
  detail_scroll_->set_show_bars(false);
  detail_ = detail_scroll_->make_child<gfx::VBoxContainer>("TaskDetailPanel");
  detail_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  detail_->set_separation(std::round(16 * scale_));
  task_title_ = KitText::add(detail_, TextRole::Title, "", "TaskTitle")->sized(fs(48));
  task_title_->set_h_align(gfx::HAlign::Center);
  task_title_->set_autowrap(true);
  task_background_ = KitText::add(detail_, TextRole::Body, "", "TaskBackground")
                         ->sized(fs(30))
                         ->tinted(UIStyle::COLOR_OLD_WOOD);
  task_background_->set_h_align(gfx::HAlign::Center);
  task_background_->set_autowrap(true);
  panel_ = detail_->make_child<SideStoryDialoguePanel>();
  // The answer goes to the panel before the refresh, so the open scene moves on from the result
  // itself and the rest of the page then follows the new snapshot.
  panel_->choice_requested.connect(this, [this](const Value& payload) {
    if (hub_ == nullptr) return;
    Value command = payload;
    command["type"] = "story.select_side_choice";
    command["feedback_mode"] = "page_custom";
    const Value result = hub_->dispatch(command);
    panel_->apply_choice_result(result);
    refresh();
  });
  panel_->scene_finished.connect(this, [this](const Value& payload) {
    if (hub_ == nullptr) return;
    // Both ids are needed to mark a scene as read. A payload without them sends no command, yet
    // the page is still refreshed.
    const std::string arc = get_string(payload, "arc_id"), scene = get_string(payload, "scene_id");
    if (!arc.empty() && !scene.empty())
      hub_->dispatch(Value{{"type", "story.mark_side_scene_read"},
                           {"arc_id", arc},
                           {"scene_id", scene},
                           {"feedback_mode", "page_custom"}});
    refresh();
  });
  // The headers take the deep red: stamp red on this paper is too faint to read.
  objective_section_ = detail_->make_child<gfx::VBoxContainer>("ObjectiveSection");
  KitText::add(objective_section_, TextRole::Subtitle, "任务目标", "Header")
      ->sized(fs(34))
      ->tinted(UIStyle::COLOR_FAMINE_RED);
  // The list is a box of its own below the header, so show_detail can clear the rows and leave the
  // header in place. The reward cards are set up the same way.
  objective_list_ = objective_section_->make_child<gfx::VBoxContainer>("ObjectiveList");
  objective_list_->set_separation(8);
  reward_section_ = detail_->make_child<gfx::VBoxContainer>("RewardSection");
  KitText::add(reward_section_, TextRole::Subtitle, "任务奖励", "Header")
      ->sized(fs(34))
      ->tinted(UIStyle::COLOR_FAMINE_RED);
  reward_cards_ = reward_section_->make_child<gfx::HBoxContainer>("RewardCards");
  reward_cards_->set_alignment(gfx::BoxAlignment::Center);
  actions_ = detail_->make_child<gfx::HBoxContainer>("JournalActions");
  actions_->set_alignment(gfx::BoxAlignment::Center);
  actions_->set_separation(16);
  // The width given here holds only until show_detail runs, which sets it again from the number of
  // buttons in view.
  auto action = [&](const char* text, const char* name, bool primary) {
    auto* b = actions_->make_child<gfx::Button>(text, name);
    b->set_font(UIStyle::sans_bold_font(), fs(30));
    b->set_custom_minimum_size({520 * scale_, 76 * scale_ + 8});
    ButtonLook::kind(primary ? "primary" : "secondary")
        .disabled(UIStyle::button_style("disabled"))
        .text(primary ? UIStyle::COLOR_PEOPLE_WHITE : UIStyle::COLOR_INK)
        .pressed_text(primary ? UIStyle::COLOR_QUEST_PRIMARY_PRESSED_TEXT : UIStyle::COLOR_STAMP_RED)
        .apply(b);
    silent(b);
    return b;
  };
  accept_ = action("接下这桩事", "AcceptQuestButton", true);
  accept_->pressed.connect(this, [this] { on_accept(); });
  track_ = action("追踪此支线", "TrackQuestButton", false);
  track_->pressed.connect(this, [this] { on_track(); });
  cta_ = action("前往处理", "QuestCtaButton", true);
  cta_->pressed.connect(this, [this] { on_cta(); });

  // Added after the page and raised by its z index, so the popup lies over the book.
  popup_ = make_child<StoryActionPopup>();
  popup_->set_z_index(120);
}

// ============================================================================
// Set-up and refresh
// ============================================================================

void QuestJournalScreen::setup(const Value& params) {
  // Replaced only when the key is present, so a setup without it keeps the current selection. An
  // unknown tab name is likewise ignored and tab_ stays.
  if (has(params, "focus_id")) selected_id_ = ViewReads::text(params, "focus_id", "");
  const std::string tab = ViewReads::text(params, "active_tab", "");
  if (tab == "main" || tab == "side" || tab == "completed") tab_ = tab;
  // Opened on the side quests, the player is looking at the new ones.
  if (tab == "side") mark_side_seen();
  // Before the page is built or the hub is set there is nothing to fill; the values are kept and
  // _enter_tree shows them.
  if (built_ && hub_ != nullptr) refresh();
}

// Uses the same two keys that setup reads, so handing these parameters back to setup restores the
// tab and the selected quest.
std::optional<Value> QuestJournalScreen::get_route_state_params() const {
  return Value{{"active_tab", tab_}, {"focus_id", selected_id_}};
}

// Controls are built on the first entry only; a later entry keeps them and just refreshes. Without
// a hub the empty page stays up and a warning is logged.
void QuestJournalScreen::_enter_tree() {
  if (!built_) build();
  if (hub_ == nullptr) {
    log::warning(NOT_INJECTED);
    return;
  }
  refresh();
}

// The one place that takes a new snapshot. Call it after a command that changes quests or stories;
// show_view alone would go on drawing the old state.
void QuestJournalScreen::refresh() {
  if (hub_ == nullptr || !built_) return;
  snapshot_ = hub_->snapshot();
  show_view();
}

void QuestJournalScreen::show_view() {
  if (snapshot_ == nullptr) return;
  // The view's own tab and selection are written back to the members. After select_tab has cleared
  // the id, this is how selected_id_ comes to name the quest the view settled on, which accepting
  // and tracking then use.
  view_ = QuestJournalViewModel::build_view(*snapshot_,
                                            Value{{"active_tab", tab_}, {"selected_id", selected_id_}});
  tab_ = get_string(view_, "active_tab");
  selected_id_ = get_string(view_, "selected_id");
  const Value& notice = ViewReads::section(view_, "notice");
  notice_->set_text(get_string(notice, "text"));
  // The notice's red box is the label's parent; hiding only the label would leave an empty box in
  // the header.
  notice_->parent_control()->set_visible(get_bool(notice, "visible"));
  restyle_tabs();
  show_cards();
  show_detail();
  place_page();
  // Wrapped texts know their height after a layout: fit the page to them then.
  if (get_tree() != nullptr)
    get_tree()->call_after_frames(
        1,
        [life = lifetime(), this] {
          if (!life.expired()) place_page();
        },
        this);
}

void QuestJournalScreen::restyle_tabs() {
  const Value& tabs = ViewReads::list(view_, "tabs");
  // Stops at the shorter of the two lists, so a view with fewer tabs leaves the remaining buttons
  // as they were.
  for (size_t i = 0; i < tabs_.size() && i < tabs.size(); ++i) {
    const bool active = get_bool(tabs[i], "active");
    ButtonLook::of(UIStyle::red_tab_style(active))
        .text(active ? TAB_ACTIVE_TEXT : UIStyle::COLOR_INK)
        .apply(tabs_[i]);
  }
}

// ============================================================================
// Showing the view
// ============================================================================

void QuestJournalScreen::show_cards() {
  // Cards and dots are made afresh for each view, so no pointer to a card should be kept beyond
  // it.
  PaperPanel::clear_contents(carousel_);
  PaperPanel::clear_contents(dots_);
  if (get_bool(view_, "empty")) {
    auto* empty = KitText::add(carousel_, TextRole::Body, get_string(view_, "empty_text"), "EmptyCarousel")
                      ->sized(fs(30))
                      ->tinted(UIStyle::COLOR_MUD_WALL);
    empty->set_custom_minimum_size({0, 292 * scale_});
    empty->set_v_align(gfx::VAlign::Center);
  } else {
    // Three cards at the readable floor are wider than a narrow page: it shows the current one,
    // and the arrows turn to its neighbours.
    for (const Value& card : ViewReads::list(view_, "cards"))
      if (!narrow() || get_int(card, "relative_index") == 0) build_card(card);
    // Three dots whatever the number of quests, with the middle one red: they mark the current
    // card between its neighbours and do not count pages.
    for (int i = 0; i < 3; ++i)
      KitText::add(dots_, TextRole::Tag, "●", "Dot")
          ->sized(fs(14))
          ->tinted(i == 1 ? UIStyle::COLOR_STAMP_RED : UIStyle::COLOR_CRACKED_EARTH);
  }
  // Set for an empty view too, so the arrows follow the view in both branches.
  prev_->set_disabled(!get_bool(view_, "prev_enabled"));
  next_->set_disabled(!get_bool(view_, "next_enabled"));
}

// Builds one slot of the carousel as a button with its contents laid over it. The slot's place
// gives the name: relative index 0, the current quest, becomes "QuestCard1". A side card's width
// has a floor taken from its font: at a font size of 22 that is 22 × 7 + 12 = 166, whatever the
// scale.
void QuestJournalScreen::build_card(const Value& view) {
  const int relative_index = int(get_int(view, "relative_index"));
  const bool locked = get_bool(view, "locked");
  const bool selected = get_bool(view, "selected");
  auto* card =
      carousel_->make_child<gfx::Button>("", ("QuestCard" + std::to_string(relative_index + 1)).c_str());
  // Fonts stop at the readable floor while cards scale: a side card keeps room for six characters.
  const float side_width = std::max(SIDE_CARD_WIDTH * scale_, float(fs(22)) * 7.f + 12.f);
  // On a narrow page this card stands alone, so its width does not shrink with the scale; its
  // height still does.
  const float selected_width = narrow() ? NARROW_CARD_WIDTH : 250 * scale_;
  card->set_custom_minimum_size(selected ? gfx::Vec2{selected_width, 310 * scale_}
                                         : gfx::Vec2{side_width, 292 * scale_});
  const gfx::StyleBox paper =
      UIStyle::parchment_style(selected ? UIStyle::COLOR_OLD_WOOD : UIStyle::COLOR_CRACKED_EARTH,
                               selected ? UIStyle::COLOR_CARD_PAPER : UIStyle::COLOR_CARD_PAPER_DARK);
  ButtonLook::uniform(selected ? PaperPanel::reshaped(paper, {.border_width = 5}) : paper).apply(card);
  // A locked card is disabled here and gets no handler at the end, so it can neither be tapped nor
  // become the selection.
  card->set_disabled(locked);
  if (locked) card->set_modulate({1, 1, 1, 0.7f});
  card->set_meta("ui_sound", "silent");
  auto* column = card->make_child<gfx::VBoxContainer>("Column");
  column->set_full_rect(6);
  column->set_alignment(gfx::BoxAlignment::Center);
  // The column covers the button, so it has to let taps through to it.
  column->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* cap = KitText::add(column, TextRole::Tag, get_string(view, "caption"), "SlotCaption")
                  ->sized(fs(selected ? 22 : 21))
                  ->tinted(selected ? TAB_ACTIVE_TEXT : UIStyle::COLOR_OLD_WOOD);
  cap->set_h_align(gfx::HAlign::Center);
  // No ribbon art: the current slot's caption is set in stamp red.
  if (selected) cap->set_color(UIStyle::COLOR_STAMP_RED);
  auto* disc = column->make_child<StandInIcon>(art_key(get_string(view, "art")), "Art");
  disc->set_custom_minimum_size({96 * scale_, 96 * scale_});
  disc->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
  // A sealed page's picture is faded, as its card is.
  if (locked) disc->set_modulate({1, 1, 1, 0.75f});
  const std::string badge_text = get_string(view, "badge");
  if (locked) {
    auto* lock = disc->make_child<StandInIcon>("thing/lock", "Badge");
    for (gfx::Side side : {gfx::Side::Left, gfx::Side::Right}) lock->set_anchor(side, 1.f);
    for (gfx::Side side : {gfx::Side::Top, gfx::Side::Bottom}) lock->set_anchor(side, 0.5f);
    // Measured from the middle of the picture's right edge: 14 inside and 22 outside make a width
    // of 36, and 18 up and down make the same height. The badge below uses the same numbers, so
    // lock and badge sit in the same spot.
    lock->set_offset(gfx::Side::Left, -14);
    lock->set_offset(gfx::Side::Right, 22);
    lock->set_offset(gfx::Side::Top, -18);
    lock->set_offset(gfx::Side::Bottom, 18);
  } else if (!badge_text.empty()) {
    // Beside the picture's right edge, level with its middle: clear of the caption and the title.
    auto* badge = disc->make_child<GlyphDisc>(badge_text, "Badge");
    for (gfx::Side side : {gfx::Side::Left, gfx::Side::Right}) badge->set_anchor(side, 1.f);
    for (gfx::Side side : {gfx::Side::Top, gfx::Side::Bottom}) badge->set_anchor(side, 0.5f);
    badge->set_offset(gfx::Side::Left, -14);
    badge->set_offset(gfx::Side::Right, 22);
    badge->set_offset(gfx::Side::Top, -18);
    badge->set_offset(gfx::Side::Bottom, 18);
    // Not scaled, because the disc around it keeps its 36 by 36 at every page scale.
    badge->set_font(UIStyle::sans_bold_font(), 22);
    badge->set_color(UIStyle::COLOR_QUEST_DONE_MARK);
    badge->set_disc_color(locked ? UIStyle::COLOR_MUD_WALL : UIStyle::COLOR_QUEST_DONE_BADGE);
    badge->set_mouse_filter(gfx::MouseFilter::Ignore);
  }
  auto* title = KitText::add(column, TextRole::Tag, get_string(view, "title"), "CardTitle")
                    ->sized(fs(selected ? 24 : 22));
  title->set_h_align(gfx::HAlign::Center);
  title->set_autowrap(true);
  // Keeps a minimum height for the title, so short and wrapped titles disturb the column less.
  title->set_custom_minimum_size({0, 44});
  if (!locked) {
    // Copied into the handler, because show_view replaces view_, the data this card was read from.
    const std::string id = get_string(view, "id");
    card->pressed.connect(this, [this, id] {
      play("click");
      selected_id_ = id;
      show_view();
      // A newly chosen quest is read from its top, not from where the last one was left.
      detail_scroll_->set_v_scroll(0);
    });
  }
}

void QuestJournalScreen::show_detail() {
  // Cleared before the visibility test, so a hidden detail holds no rows of the previous quest.
  PaperPanel::clear_contents(objective_list_);
  PaperPanel::clear_contents(reward_cards_);
  const Value& d = ViewReads::section(view_, "detail");
  // Leaving early keeps the old title and button states, but they sit inside the hidden scroll.
  // The next visible detail sets them all again.
  if (!get_bool(d, "visible")) {
    detail_scroll_->hide();
    return;
  }
  detail_scroll_->show();
  task_title_->set_text(get_string(d, "title"));
  task_background_->set_text(get_string(d, "description"));

  const Value& objectives = ViewReads::list(d, "objectives");
  for (const Value& item : objectives) {
    auto* row = objective_list_->make_child<gfx::HBoxContainer>("ObjectiveRow");
    row->set_custom_minimum_size({0, 58 * scale_});
    row->set_separation(12);
    auto* icon = row->make_child<StandInIcon>(art_key(get_string(item, "art")), "Icon");
    icon->set_custom_minimum_size({48 * scale_ + 8, 48 * scale_ + 8});
    auto* t = KitText::add(row, TextRole::Tag, get_string(item, "text"), "Text")->sized(fs(24));
    t->set_autowrap(true);
    t->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    // "done" is green and "started" is brown; any other tone, an empty one included, gets the
    // muted colour of a goal not begun.
    const std::string tone = get_string(item, "tone");
    auto* p = KitText::add(row, TextRole::Tag, get_string(item, "progress"), "Progress")
                  ->sized(fs(22))
                  ->tinted(tone == "done"
                               ? UIStyle::COLOR_LIFE_GREEN
                               : (tone == "started" ? UIStyle::COLOR_OLD_WOOD : UIStyle::COLOR_MUD_WALL));
    // The minimum width keeps short progress texts in one right-aligned column, while the
    // objective's text takes the rest of the row.
    p->set_custom_minimum_size({92, 0});
    p->set_h_align(gfx::HAlign::Right);
  }
  // Hides the header along with the list, so a quest without objectives shows no bare heading.
  objective_section_->set_visible(!objectives.empty());

  const Value& rewards = ViewReads::list(d, "rewards");
  for (const Value& r : rewards) {
    auto* card = reward_cards_->make_child<gfx::VBoxContainer>("RewardCard");
    card->set_custom_minimum_size({240 * scale_, 132 * scale_});
    auto* icon = card->make_child<StandInIcon>(art_key(get_string(r, "art")), "Icon");
    icon->set_custom_minimum_size({64 * scale_, 64 * scale_});
    icon->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
    auto* t = KitText::add(card, TextRole::Tag, get_string(r, "text"), "Text")->sized(fs(22));
    t->set_h_align(gfx::HAlign::Center);
    t->set_autowrap(true);
  }
  reward_section_->set_visible(!rewards.empty());

  accept_->set_visible(get_bool(d, "accept_visible"));
  track_->set_visible(get_bool(d, "track_visible"));
  track_->set_text(get_string(d, "track_text"));
  cta_->set_visible(get_bool(d, "cta_visible"));
  cta_->set_text(get_string(d, "cta_text"));
  // Counts the flags set just above. One button gets a width of 520, two or more get 360 each:
  // accept and track together take 360 + 16 + 360 = 736 at scale 1.
  const int shown = int(accept_->is_visible()) + int(track_->is_visible()) + int(cta_->is_visible());
  actions_->set_visible(shown > 0);
  for (gfx::Button* b : {accept_, track_, cta_})
    b->set_custom_minimum_size({(shown <= 1 ? 520.f : 360.f) * scale_, 76 * scale_ + 8});
  // A floor for the detail's height, larger when rewards are shown. place_page measures it, so a
  // quest with little text still gets a page of reasonable height, and show_view must call
  // place_page after this method.
  detail_->set_custom_minimum_size({0, (reward_section_->is_visible() ? 560.f : 440.f) * scale_});
}

// ============================================================================
// Taps
// ============================================================================

void QuestJournalScreen::select_tab(const std::string& tab) {
  // A tap on the open tab changes nothing: no sound, and the selection and scroll position stay.
  if (tab == tab_) return;
  play("page_turn");
  tab_ = tab;
  // The old id belongs to the tab being left; empty, it lets the view choose, and show_view stores
  // that choice.
  selected_id_.clear();
  show_view();
  detail_scroll_->set_v_scroll(0);
  // Here the tab is drawn first and the mark sent after it; setup sends the mark before it
  // refreshes.
  if (tab_ == "side") mark_side_seen();
}

void QuestJournalScreen::mark_side_seen() {
  if (hub_ != nullptr) hub_->dispatch(Value{{"type", "quest.mark_available_seen"}});
}

void QuestJournalScreen::step_carousel(int step) {
  const Value& entries = ViewReads::list(view_, "entries");
  // Needed before the clamp: with no entries its upper bound would be -1, below the lower one,
  // which std::clamp does not allow.
  if (entries.empty()) return;
  const int index = int(get_int(view_, "selected_index"));
  // With five entries and index 4, a step of 1 gives 5, held at 4; that equals the index, so the
  // tap ends without a sound or a redraw.
  const int next = std::clamp(index + step, 0, int(entries.size()) - 1);
  if (next == index) return;
  play("page_turn");
  selected_id_ = QuestJournalViewModel::entry_id(entries[size_t(next)]);
  show_view();
}

void QuestJournalScreen::on_accept() {
  const Value& d = ViewReads::section(view_, "detail");
  if (hub_ == nullptr || selected_id_.empty()) return;
  // Copied now, because d refers into view_ and refresh replaces that.
  const std::string intro = get_string(d, "story_intro_id");
  const Value result = hub_->dispatch(
      Value{{"type", "quest.accept_side"}, {"quest_id", selected_id_}, {"feedback_mode", "page_custom"}});
  Value arc_result = Value::object();
  const bool ok = get_bool(result, "success");
  // The intro is played only for a quest that was really accepted. Otherwise arc_result stays an
  // empty object, which present_side_story ignores.
  if (ok && !intro.empty())
    arc_result = hub_->dispatch(
        Value{{"type", "story.play_side_arc"}, {"arc_id", intro}, {"feedback_mode", "page_custom"}});
  // Comes after both commands, so the page shows their joint outcome before the scene or popup is
  // presented.
  refresh();
  play(ok ? "stamp" : "blocked");
  present_side_story(arc_result, "支线接取");
}

void QuestJournalScreen::on_track() {
  if (hub_ == nullptr) return;
  // Read from the view before the command, since it decides which of the two is sent. Untracking
  // names no quest; tracking names the selected one.
  const bool tracked = get_bool(ViewReads::section(view_, "detail"), "tracked");
  const Value result = tracked
                           ? hub_->dispatch(Value{{"type", "quest.untrack_side"}})
                           : hub_->dispatch(Value{{"type", "quest.track_side"}, {"quest_id", selected_id_}});
  refresh();
  play(get_bool(result, "success") ? "switch" : "blocked");
}

void QuestJournalScreen::on_cta() {
  play("click");
  // call and command are copies, so they outlast the refresh below, which replaces view_. The
  // cases are then tried in order: the main story, a command for this page, and last a route to
  // another page.
  const Value call = ViewReads::copy_dict(ViewReads::section(view_, "detail"), "call");
  Value command = ViewReads::copy_dict(call, "command");
  const std::string target = ViewReads::text(call, "target_route", "");
  // The command is not dispatched here. The cinematic route takes over and is told to come back to
  // the main tab.
  if (get_string(command, "type") == "mainline.consume_story") {
    request_route("story_cinematic",
                  Value{{"return_route", "quest_journal"}, {"return_params", Value{{"active_tab", "main"}}}});
    return;
  }
  // An entry that names this page but carries no command skips this branch and is handled as an
  // ordinary route.
  if (target == "quest_journal" && !command.empty()) {
    if (hub_ == nullptr) return;
    command["feedback_mode"] = "page_custom";
    const Value result = hub_->dispatch(command);
    refresh();
    const std::string type = get_string(command, "type");
    if (type == "story.play_side_arc" || type == "story.complete_side_arc" ||
        type == "story.play_side_scene") {
      present_side_story(result, "支线剧情");
    } else if (!get_bool(result, "success")) {
      // Looks for a reason in order: the body, or the title when there is no body key; then
      // disabled_reason; then the fallback. An empty body does not bring in the title. The last
      // test catches a disabled_reason that is present but empty.
      std::string reason = has(result, "body") ? get_string(result, "body") : get_string(result, "title");
      if (reason.empty()) reason = ViewReads::text(result, "disabled_reason", BLOCKED_FALLBACK);
      if (reason.empty()) reason = BLOCKED_FALLBACK;
      RouteRequest::toast(this, reason, "warning");
    }
    return;
  }
  if (!target.empty()) {
    // The two focus keys are written over whatever params held, and are empty strings when the
    // call gives none. An empty target requests no route.
    Value params = ViewReads::copy_dict(call, "params");
    params["focus_id"] = ViewReads::text(call, "focus_id", "");
    params["focus_action_id"] = ViewReads::text(call, "action_id", "");
    request_route(target, params);
  }
}

// Chooses where a story result appears: in the page's dialogue panel, on the cinematic route, or
// in the popup. badge is used by the popup only.
void QuestJournalScreen::present_side_story(const Value& result, const std::string& badge) {
  if (result.empty() || !get_bool(result, "success")) return;
  const Value& scene = ViewReads::section(result, "scene");
  // The result's own presentation wins over the scene's, and "popup" is used when neither names
  // one.
  std::string presentation = ViewReads::text(result, "presentation", "");
  if (presentation.empty()) presentation = ViewReads::text(scene, "presentation", "popup");
  if (!scene.empty() && presentation == "journal_dialogue") {
    panel_->show_scene(scene);
    return;
  }
  const Value& script = ViewReads::section(result, "cinematic_script");
  // A cinematic needs its script; without one, or without a scene, the result still reaches the
  // player through the popup.
  if (!scene.empty() && presentation == "cinematic" && !script.empty()) {
    // Returns to the side tab with the same quest selected, and passes the arc and scene ids along
    // with the script.
    request_route("story_cinematic",
                  Value{{"script", script},
                        {"return_route", "quest_journal"},
                        {"return_params", Value{{"active_tab", "side"}, {"focus_id", selected_id_}}},
                        {"side_story_context", Value{{"arc_id", get_string(scene, "arc_id")},
                                                     {"scene_id", get_string(scene, "scene_id")}}}});
    return;
  }
  popup_->show_action(Value{{"title", ViewReads::text(result, "title", "支线纪事")},
                            {"badge", badge},
                            {"badge_color", STAMP_RED_HEX},
                            {"body", ViewReads::text(result, "body", "这段旁事已经写入纪事。")},
                            {"confirm_text", "记下了"}});
}

// ============================================================================
// Routes and sounds
// ============================================================================

void QuestJournalScreen::request_route(const std::string& target, const Value& params) {
  // A modal journal leaves navigation to its host through the signal; otherwise the screen asks
  // for the route itself.
  if (modal_) {
    route_requested.emit(target, params);
    return;
  }
  RouteRequest::navigate(this, target, params, true);
}

void QuestJournalScreen::close() {
  // Played first, while the screen is still in place: play looks for the audio manager from this
  // screen, which the lines below may cause to be removed.
  play("book_close");
  if (modal_) {
    closed.emit();
    return;
  }
  RouteRequest::go_back_or_default(this, "village_overview");
}

void QuestJournalScreen::play(const char* key) const {
  // Without an audio manager the sound is skipped, so callers need no check of their own.
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->play_ui_semantic(key);
}

}  // namespace tv::ui
