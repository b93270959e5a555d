#include "ui/screens/quest/QuestJournalScreen.h"

// Sections: art rules · construction · set-up and refresh · entries and the
// selection · cards and the detail · commands · routes and sounds.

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
#include "ui/components/kit/PopupShell.h"
#include "ui/components/story/SideStoryDialoguePanel.h"
#include "ui/components/story/StoryActionPopup.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/screens/story/RouteRequest.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

using gfx::Color;

constexpr const char* NOT_INJECTED = "[QuestJournalScreen] GameDataCenter not injected";
constexpr const char* STAMP_RED_HEX = "#C83A2E";
constexpr Color TAB_ACTIVE_TEXT = Color::hex(0xFFF1D4);

struct ArtRow {
  std::vector<const char*> keywords;
  const char* role;
  const char* glyph;
};

QuestJournalScreen::Art pick(const std::vector<ArtRow>& rows, const std::string& text) {
  for (const ArtRow& row : rows)
    for (const char* k : row.keywords)
      if (text.find(k) != std::string::npos) return {row.role, row.glyph};
  return {rows.back().role, rows.back().glyph};
}

std::string entry_id(const Value& entry) {
  if (!entry.is_object()) return {};
  if (has(entry, "id")) return ViewReads::text(entry, "id", "");
  return ViewReads::text(entry, "quest_id", "");
}

void silent(gfx::Button* b) { b->set_meta("ui_sound", "silent"); }

}  // namespace

// ============================================================================
// Art rules
// ============================================================================

QuestJournalScreen::Art QuestJournalScreen::quest_art(const std::string& text) {
  static const std::vector<ArtRow> rows{
      {{"围墙", "wall"}, "wall_fence", "墙"},
      {{"工棚", "worker_shed"}, "worker_house", "棚"},
      {{"防", "夜袭"}, "watchtower", "防"},
      {{"工坊", "肥皂", "窑"}, "kiln_workshop", "坊"},
      {{"仓", "账簿"}, "granary", "仓"},
      {{"田", "地", "播种", "红薯"}, "farm_plot", "田"},
      {{"肥", "粪"}, "manure", "肥"},
      {{"水"}, "water", "水"},
      {{"草根", "野根"}, "wild_roots", "根"},
      {{"木"}, "wood", "木"},
      {{"粮", "订单", "售"}, "grain_sack", "粮"},
      {{}, "village_scroll", "事"},
  };
  return pick(rows, text);
}

QuestJournalScreen::Art QuestJournalScreen::objective_art(const std::string& text) {
  static const std::vector<ArtRow> rows{
      {{"围墙", "防线"}, "wall_fence", "墙"},
      {{"木"}, "wood_bundle", "木"},
      {{"劳力", "招募", "岗位", "村民"}, "labour", "工"},
      {{"田", "地", "播种", "收获"}, "farm_plot", "田"},
      {{"水"}, "water_bowl", "水"},
      {{"肥", "粪"}, "manure", "肥"},
      {{"研究", "看懂"}, "knowledge_seal", "知"},
      {{"工坊", "制作", "开炉"}, "scaffold", "造"},
      {{}, "village_scroll", "事"},
  };
  return pick(rows, text);
}

QuestJournalScreen::Art QuestJournalScreen::reward_art(const std::string& text) {
  static const std::vector<ArtRow> rows{
      {{"木"}, "wood_bundle", "木"},       {{"粮", "保鲜"}, "grain_sack", "粮"},
      {{"信任"}, "trust_seal", "信"},      {{"农田", "地力"}, "farm_plot", "田"},
      {{"防御"}, "watchtower", "防"},      {{"工坊"}, "kiln_workshop", "坊"},
      {{"荒滩"}, "village_scroll", "滩"},  {{"村", "认可", "风评", "望"}, "trust_seal", "望"},
      {{"银", "钱"}, "copper_coin", "钱"}, {{"建", "产业", "解锁"}, "manor_house", "建"},
      {{"肥", "农"}, "farm_plot", "农"},   {{}, "trust_seal", "信"},
  };
  return pick(rows, text);
}

float QuestJournalScreen::page_scale(float window_width) {
  if (window_width <= 1.f) window_width = 1080.f;
  const float width = std::min(941.f, 0.88f * window_width);
  return std::clamp(width / 930.f, 0.48f, 1.0f);
}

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

gfx::Vec2 QuestJournalScreen::window_size() const {
  // The area the page is shown in: the router's screen area, or the whole window.
  if (size().x > 1 && size().y > 1) return size();
  if (viewport() != nullptr && viewport()->size().x > 1 && viewport()->size().y > 1)
    return viewport()->size();
  return {1080, 1920};
}

void QuestJournalScreen::place_page() {
  if (bounds_ == nullptr) return;
  const gfx::Vec2 area = window_size();
  const float width = std::min(941.f, 0.88f * area.x);
  const float height = std::min(width * 1672.f / 941.f, 0.88f * area.y);
  // Held at the centre, so the page stays centred whatever size the area takes later.
  for (gfx::Side side : {gfx::Side::Left, gfx::Side::Top, gfx::Side::Right, gfx::Side::Bottom})
    bounds_->set_anchor(side, 0.5f);
  bounds_->set_offset(gfx::Side::Left, -width / 2.f);
  bounds_->set_offset(gfx::Side::Right, width / 2.f);
  bounds_->set_offset(gfx::Side::Top, -height / 2.f);
  bounds_->set_offset(gfx::Side::Bottom, height / 2.f);
}

float QuestJournalScreen::scale_for_area() const { return page_scale(window_size().x); }

void QuestJournalScreen::_resized() {
  place_page();
  if (!built_ || std::abs(scale_for_area() - scale_) < 0.005f || rebuild_queued_ || get_tree() == nullptr)
    return;
  // Sizes and fonts follow the page scale: a new scale builds the page again.
  rebuild_queued_ = true;
  get_tree()->call_deferred([life = lifetime(), this] {
    if (life.expired()) return;
    rebuild_queued_ = false;
    while (get_child_count() > 0) remove_child(get_child(0));
    tabs_.clear();
    build();
    if (hub_ != nullptr) refresh();
  });
}

void QuestJournalScreen::build() {
  built_ = true;
  scale_ = scale_for_area();

  auto* mask = make_child<PopupShell>("MaskOverlay", Color{0.08f, 0.05f, 0.03f, 0.72f});
  mask->dismissed.connect(this, [this] { close(); });
  bounds_ = make_child<gfx::Control>("JournalBounds");
  place_page();
  book_ = bounds_->make_child<gfx::PanelContainer>("ParchmentChroniclePanel");
  book_->set_full_rect();
  book_->set_clip_contents(true);
  gfx::StyleBoxFlat paper = UIStyle::parchment_style(UIStyle::COLOR_OLD_WOOD, UIStyle::COLOR_CARD_PAPER);
  paper.content_margin = {std::round(54 * scale_), std::round(48 * scale_), std::round(54 * scale_),
                          std::round(44 * scale_)};
  book_->set_style(paper);
  auto* column = book_->make_child<gfx::VBoxContainer>("Column");
  column->set_separation(std::round(14 * scale_));

  // Header: the new-quest notice, the title, the close button.
  auto* header = column->make_child<gfx::HBoxContainer>("ChronicleHeader");
  header->set_custom_minimum_size({0, 96 * scale_});
  auto* notice_box = header->make_child<gfx::PanelContainer>("NewQuestNoticeBox");
  gfx::StyleBoxFlat red = UIStyle::parchment_style(UIStyle::COLOR_STAMP_RED, UIStyle::COLOR_STAMP_RED);
  red.set_corner_radius_all(10);
  red.content_margin = {10, 4, 10, 4};
  notice_box->set_style(red);
  notice_box->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  notice_box->set_custom_minimum_size({150 * scale_, 0});
  notice_ =
      KitText::add(notice_box, TextRole::Tag, "", "NewQuestNotice")->sized(fs(17))->tinted({1, 1, 1, 1});
  auto* title =
      KitText::add(header, TextRole::Title, "烬原纪事", "ChronicleTitle")->sized(std::lround(68 * scale_));
  title->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  title->set_h_align(gfx::HAlign::Center);
  title->set_v_align(gfx::VAlign::Center);
  auto* close_button = header->make_child<gfx::Button>("×", "CloseButton");
  close_button->set_font(UIStyle::sans_bold_font(), fs(40));
  close_button->set_custom_minimum_size({56 * scale_ + 16, 56 * scale_ + 16});
  gfx::StyleBoxFlat ring = UIStyle::parchment_style(UIStyle::COLOR_INK, Color{0, 0, 0, 0});
  ring.set_corner_radius_all(40);
  ring.shadow_size = 0;
  ButtonLook::of(ring)
      .text(UIStyle::COLOR_INK)
      .hover_text(UIStyle::COLOR_STAMP_RED)
      .pressed_text(UIStyle::COLOR_STAMP_RED)
      .apply(close_button);
  close_button->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  silent(close_button);
  mask->bind_close(close_button);

  // Tabs.
  auto* tab_row = column->make_child<gfx::HBoxContainer>("ChronicleTabs");
  tab_row->set_separation(8);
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
  auto arrow = [&](const char* text, const char* name, int step) {
    auto* b = section->make_child<gfx::Button>(text, name);
    b->set_font(UIStyle::brush_title_font(), std::lround(52 * scale_));
    b->set_custom_minimum_size({42 * scale_ + 20, 72 * scale_});
    ButtonLook::bare()
        .text(UIStyle::COLOR_OLD_WOOD)
        .hover_text(UIStyle::COLOR_STAMP_RED)
        .pressed_text(UIStyle::COLOR_STAMP_RED)
        .disabled_text(Color{0.24f, 0.16f, 0.12f, 0.62f})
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
    const std::string arc = get_string(payload, "arc_id"), scene = get_string(payload, "scene_id");
    if (!arc.empty() && !scene.empty())
      hub_->dispatch(Value{{"type", "story.mark_side_scene_read"},
                           {"arc_id", arc},
                           {"scene_id", scene},
                           {"feedback_mode", "page_custom"}});
    refresh();
  });
  objective_section_ = detail_->make_child<gfx::VBoxContainer>("ObjectiveSection");
  KitText::add(objective_section_, TextRole::Subtitle, "任务目标", "Header")
      ->sized(fs(34))
      ->tinted(UIStyle::COLOR_STAMP_RED);
  objective_list_ = objective_section_->make_child<gfx::VBoxContainer>("ObjectiveList");
  objective_list_->set_separation(8);
  reward_section_ = detail_->make_child<gfx::VBoxContainer>("RewardSection");
  KitText::add(reward_section_, TextRole::Subtitle, "任务奖励", "Header")
      ->sized(fs(34))
      ->tinted(UIStyle::COLOR_STAMP_RED);
  reward_cards_ = reward_section_->make_child<gfx::HBoxContainer>("RewardCards");
  reward_cards_->set_alignment(gfx::BoxAlignment::Center);
  actions_ = detail_->make_child<gfx::HBoxContainer>("JournalActions");
  actions_->set_alignment(gfx::BoxAlignment::Center);
  actions_->set_separation(16);
  auto action = [&](const char* text, const char* name, bool primary) {
    auto* b = actions_->make_child<gfx::Button>(text, name);
    b->set_font(UIStyle::sans_bold_font(), fs(30));
    b->set_custom_minimum_size({520 * scale_, 76 * scale_ + 8});
    ButtonLook::kind(primary ? "primary" : "secondary")
        .disabled(UIStyle::button_style("disabled"))
        .text(primary ? Color{1, 1, 1, 1} : UIStyle::COLOR_INK)
        .pressed_text(primary ? Color::hex(0xFFE7BC) : UIStyle::COLOR_STAMP_RED)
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

  popup_ = make_child<StoryActionPopup>();
  popup_->set_z_index(120);
}

// ============================================================================
// Set-up and refresh
// ============================================================================

void QuestJournalScreen::setup(const Value& params) {
  if (GameDataCenter* given = hub_of(params)) hub_ = given;
  if (has(params, "focus_id")) selected_id_ = ViewReads::text(params, "focus_id", "");
  const std::string tab = ViewReads::text(params, "active_tab", "");
  if (tab == "main" || tab == "side" || tab == "completed") tab_ = tab;
  if (built_ && hub_ != nullptr) refresh();
}

std::optional<Value> QuestJournalScreen::get_route_state_params() const {
  return Value{{"active_tab", tab_}, {"focus_id", selected_id_}};
}

void QuestJournalScreen::_enter_tree() {
  if (!built_) build();
  if (hub_ == nullptr) {
    log::warning(NOT_INJECTED);
    return;
  }
  refresh();
}

void QuestJournalScreen::refresh() {
  if (hub_ == nullptr || !built_) return;
  snapshot_ = *hub_->snapshot();
  quest_state_ = ViewReads::copy_dict(snapshot_, "quest_state");
  const Value& fresh = ViewReads::list(quest_state_, "new_available_side_ids");
  notice_->set_text(fmt("新支线 %d", int64_t(fresh.size())));
  notice_->parent_control()->set_visible(!fresh.empty());
  restyle_tabs();
  rebuild_list();
  if (tab_ == "side") hub_->dispatch(Value{{"type", "quest.mark_available_seen"}});
}

void QuestJournalScreen::restyle_tabs() {
  const std::vector<std::string> keys{"main", "side", "completed"};
  for (size_t i = 0; i < tabs_.size(); ++i) {
    const bool active = keys[i] == tab_;
    ButtonLook::of(UIStyle::red_tab_style(active))
        .text(active ? TAB_ACTIVE_TEXT : UIStyle::COLOR_INK)
        .apply(tabs_[i]);
  }
}

// ============================================================================
// Entries and the selection
// ============================================================================

Value QuestJournalScreen::canonical_main_entry() const {
  const Value& flags = ViewReads::section(snapshot_, "story_flags");
  if (ViewReads::flag(flags, "chapter1_day30_summary_completed")) {
    const Value& calendar = ViewReads::section(snapshot_, "calendar_overview");
    const Value& policy = ViewReads::section(calendar, "ten_day_policy_view");
    std::string title = ViewReads::text(policy, "title", "本旬侧重");
    if (title.empty()) title = "待定旬策";
    return Value{
        {"id", "monthly_ten_day"},
        {"quest_type", "main"},
        {"status", "active"},
        {"title", title},
        {"description", ViewReads::text(policy, "body", "先开议事厅定下本旬侧重，再安排这一旬营生。")},
        {"objective_text", ViewReads::text(calendar, "turn_text", "月度经营")}};
  }
  Value entry = ViewReads::copy_dict(quest_state_, "active_main");
  const Value& objective = ViewReads::section(snapshot_, "active_objective");
  if (objective.empty() || ViewReads::text(objective, "source", "") != "mainline") return entry;
  for (auto it = objective.begin(); it != objective.end(); ++it) entry[it.key()] = it.value();
  const std::string quest = ViewReads::text(objective, "quest_id", ""),
                    beat = ViewReads::text(objective, "beat_id", "");
  if (!quest.empty()) {
    entry["id"] = quest;
  } else if (!beat.empty()) {
    entry["id"] = beat;
  }
  entry["quest_type"] = "main";
  entry["status"] = "active";
  return entry;
}

Value QuestJournalScreen::entries_for_tab(const std::string& tab) const {
  Value out = Value::array();
  if (tab == "main") {
    for (const Value& e : ViewReads::list(quest_state_, "completed_quests")) {
      if (!e.is_object() || ViewReads::text(e, "quest_type", "main") == "side") continue;
      Value copy = e;
      copy["status"] = "completed";
      out.push_back(copy);
    }
    const Value main = canonical_main_entry();
    if (!main.empty()) {
      Value copy = main;
      copy["status"] = "active";
      out.push_back(copy);
    }
  } else if (tab == "side") {
    for (const char* key : {"available_side_quests", "active_side_quests"})
      for (const Value& e : ViewReads::list(quest_state_, key)) out.push_back(e);
  } else {
    for (const Value& e : ViewReads::list(quest_state_, "completed_quests")) out.push_back(e);
  }
  return out;
}

std::string QuestJournalScreen::preferred_entry_id() const {
  if (tab_ == "main") {
    const Value main = canonical_main_entry();
    if (!main.empty()) return entry_id(main);
  }
  for (const Value& e : entries_)
    if (e.is_object() && get_string(e, "status") == "active") return entry_id(e);
  return entries_.empty() ? std::string() : entry_id(entries_[0]);
}

void QuestJournalScreen::rebuild_list() {
  for (int64_t i = int64_t(carousel_->get_child_count()) - 1; i >= 0; --i)
    carousel_->get_child(i)->queue_free();
  for (int64_t i = int64_t(dots_->get_child_count()) - 1; i >= 0; --i) dots_->get_child(i)->queue_free();
  entries_ = entries_for_tab(tab_);
  if (entries_.empty()) {
    auto* empty = KitText::add(carousel_, TextRole::Body, EMPTY_TAB_TEXT, "EmptyCarousel")
                      ->sized(fs(30))
                      ->tinted(UIStyle::COLOR_MUD_WALL);
    empty->set_custom_minimum_size({0, 292 * scale_});
    empty->set_v_align(gfx::VAlign::Center);
    prev_->set_disabled(true);
    next_->set_disabled(true);
    selected_id_.clear();
    selected_ = Value::object();
    render_detail();
    return;
  }
  bool found = false;
  for (const Value& e : entries_)
    if (!selected_id_.empty() && entry_id(e) == selected_id_) found = true;
  if (!found) selected_id_ = preferred_entry_id();
  int index = 0;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entry_id(entries_[i]) == selected_id_) {
      index = int(i);
      break;
    }
  for (int rel = -1; rel <= 1; ++rel) {
    const int at = index + rel;
    const bool inside = at >= 0 && size_t(at) < entries_.size() && entries_[size_t(at)].is_object();
    if (inside) {
      build_card(entries_[size_t(at)], rel);
    } else {
      build_card(Value{{"id", fmt("__locked_%d", int64_t(rel))},
                       {"title", rel < 0 ? "上一页已封存" : "下一道纪事"},
                       {"description", EMPTY_TAB_TEXT},
                       {"locked", true},
                       {"status", "locked"},
                       {"art_path", rel < 0 ? "worker_house" : "farm_plot"}},
                 rel);
    }
  }
  for (int i = 0; i < 3; ++i)
    KitText::add(dots_, TextRole::Tag, "●", "Dot")
        ->sized(fs(14))
        ->tinted(i == 1 ? UIStyle::COLOR_STAMP_RED : UIStyle::COLOR_CRACKED_EARTH);
  prev_->set_disabled(index == 0);
  next_->set_disabled(size_t(index) + 1 >= entries_.size());
  selected_ = entries_[size_t(index)];
  render_detail();
}

void QuestJournalScreen::select_tab(const std::string& tab) {
  if (tab == tab_) return;
  play("page_turn");
  tab_ = tab;
  selected_id_.clear();
  restyle_tabs();
  rebuild_list();
  detail_scroll_->set_v_scroll(0);
  if (tab_ == "side" && hub_ != nullptr) hub_->dispatch(Value{{"type", "quest.mark_available_seen"}});
}

void QuestJournalScreen::step_carousel(int step) {
  if (entries_.empty()) return;
  int index = 0;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entry_id(entries_[i]) == selected_id_) index = int(i);
  const int next = std::clamp(index + step, 0, int(entries_.size()) - 1);
  if (next == index) return;
  play("page_turn");
  selected_id_ = entry_id(entries_[size_t(next)]);
  rebuild_list();
}

// ============================================================================
// Cards and the detail
// ============================================================================

void QuestJournalScreen::build_card(const Value& entry, int relative_index) {
  const bool locked = get_bool(entry, "locked");
  const bool selected = relative_index == 0 && !locked;
  auto* card =
      carousel_->make_child<gfx::Button>("", ("QuestCard" + std::to_string(relative_index + 1)).c_str());
  card->set_custom_minimum_size(selected ? gfx::Vec2{250 * scale_, 310 * scale_}
                                         : gfx::Vec2{205 * scale_, 292 * scale_});
  gfx::StyleBoxFlat paper =
      UIStyle::parchment_style(selected ? UIStyle::COLOR_OLD_WOOD : UIStyle::COLOR_CRACKED_EARTH,
                               selected ? UIStyle::COLOR_CARD_PAPER : UIStyle::COLOR_CARD_PAPER_DARK);
  if (selected) paper.set_border_width_all(5);
  ButtonLook::uniform(paper).apply(card);
  card->set_disabled(locked);
  if (locked) card->set_modulate({1, 1, 1, 0.7f});
  card->set_meta("ui_sound", "silent");
  auto* column = card->make_child<gfx::VBoxContainer>("Column");
  column->set_full_rect(10);
  column->set_alignment(gfx::BoxAlignment::Center);
  column->set_mouse_filter(gfx::MouseFilter::Ignore);
  const char* caption = relative_index == 0 ? "当前任务" : (relative_index < 0 ? "上一道任务" : "下一道任务");
  auto* cap = KitText::add(column, TextRole::Tag, caption, "SlotCaption")
                  ->sized(fs(selected ? 22 : 21))
                  ->tinted(selected ? TAB_ACTIVE_TEXT : UIStyle::COLOR_OLD_WOOD);
  cap->set_h_align(gfx::HAlign::Center);
  // No ribbon art: the current slot's caption is set in stamp red.
  if (selected) cap->set_color(UIStyle::COLOR_STAMP_RED);
  const std::string art_text = has(entry, "art_path")
                                   ? get_string(entry, "art_path")
                                   : get_string(entry, "id") + " " + get_string(entry, "title") + " " +
                                         get_string(entry, "description");
  const Art art =
      locked ? Art{get_string(entry, "art_path"), relative_index < 0 ? "棚" : "田"} : quest_art(art_text);
  auto* disc = column->make_child<GlyphDisc>(art.glyph, "Art");
  disc->set_custom_minimum_size({96 * scale_, 96 * scale_});
  disc->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
  disc->set_font(UIStyle::brush_title_font(), std::lround(52 * scale_));
  disc->set_color(UIStyle::COLOR_CARD_PAPER);
  disc->set_disc_color(locked ? UIStyle::COLOR_DISABLED : UIStyle::COLOR_OLD_WOOD);
  disc->set_mouse_filter(gfx::MouseFilter::Ignore);
  if (locked || get_string(entry, "status") == "completed") {
    auto* badge = disc->make_child<GlyphDisc>(locked ? "锁" : "✓", "Badge");
    badge->set_anchors_preset(gfx::LayoutPreset::BottomRight);
    badge->set_offset(gfx::Side::Left, -36);
    badge->set_offset(gfx::Side::Top, -36);
    badge->set_font(UIStyle::sans_bold_font(), 22);
    badge->set_color(Color::hex(0xF2E1B8));
    badge->set_disc_color(locked ? UIStyle::COLOR_MUD_WALL : Color::hex(0x52623B));
    badge->set_mouse_filter(gfx::MouseFilter::Ignore);
  }
  auto* title =
      KitText::add(column, TextRole::Tag, ViewReads::text(entry, "title", "未命名纪事"), "CardTitle")
          ->sized(fs(selected ? 24 : 22));
  title->set_h_align(gfx::HAlign::Center);
  title->set_autowrap(true);
  title->set_custom_minimum_size({0, 44});
  if (!locked) {
    const std::string id = entry_id(entry);
    card->pressed.connect(this, [this, id] {
      play("click");
      selected_id_ = id;
      rebuild_list();
      detail_scroll_->set_v_scroll(0);
    });
  }
}

Value QuestJournalScreen::pending_story_cta(const Value& entry) const {
  const Value& arcs = ViewReads::section(ViewReads::section(snapshot_, "side_story_state"), "arc_states");
  std::vector<std::string> seen;
  for (const char* key : {"story_intro_id", "story_complete_id"}) {
    const std::string arc = ViewReads::text(entry, key, "");
    if (arc.empty() || std::find(seen.begin(), seen.end(), arc) != seen.end()) continue;
    seen.push_back(arc);
    for (const Value& scene : ViewReads::list(ViewReads::section(arcs, arc), "pending_scene_ids")) {
      if (!scene.is_string() || scene.get<std::string>().empty()) continue;
      return Value{
          {"action_id", "resume_side_scene"},
          {"title", "继续未读剧情"},
          {"command", Value{{"type", "story.play_side_scene"}, {"arc_id", arc}, {"scene_id", scene}}},
          {"target_route", "quest_journal"},
          {"focus_id", entry_id(entry)}};
    }
  }
  return Value::object();
}

void QuestJournalScreen::render_detail() {
  for (gfx::VBoxContainer* list : {objective_list_}) {
    for (int64_t i = int64_t(list->get_child_count()) - 1; i >= 0; --i) list->get_child(i)->queue_free();
  }
  for (int64_t i = int64_t(reward_cards_->get_child_count()) - 1; i >= 0; --i)
    reward_cards_->get_child(i)->queue_free();
  if (selected_.empty()) {
    detail_scroll_->hide();
    pending_cta_ = Value::object();
    return;
  }
  detail_scroll_->show();
  const Value& e = selected_;
  task_title_->set_text(ViewReads::text(e, "title", ""));
  task_background_->set_text(ViewReads::text(e, "description", ""));

  int objectives = 0;
  for (const Value& item : ViewReads::list(ViewReads::section(e, "objective"), "items")) {
    if (!item.is_object()) continue;
    ++objectives;
    auto* row = objective_list_->make_child<gfx::HBoxContainer>("ObjectiveRow");
    row->set_custom_minimum_size({0, 58 * scale_});
    row->set_separation(12);
    const std::string text =
        has(item, "text") ? get_string(item, "text") : ViewReads::text(item, "name", "完成目标");
    auto* icon = row->make_child<GlyphDisc>(objective_art(text).glyph, "Icon");
    icon->set_custom_minimum_size({48 * scale_ + 8, 48 * scale_ + 8});
    icon->set_font(UIStyle::brush_title_font(), fs(26));
    icon->set_color(UIStyle::COLOR_CARD_PAPER);
    icon->set_disc_color(UIStyle::COLOR_OLD_WOOD);
    auto* t = KitText::add(row, TextRole::Tag, text.empty() ? "完成目标" : text, "Text")->sized(fs(24));
    t->set_autowrap(true);
    t->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    const bool done = get_bool(item, "completed");
    const int64_t target = std::max<int64_t>(get_int(item, "target", 1), 1);
    const int64_t current = std::max<int64_t>(get_int(item, "current", done ? 1 : 0), 0);
    const std::string progress =
        done ? fmt("%d/%d", target, target) : fmt("%d/%d", std::min(current, target), target);
    auto* p = KitText::add(row, TextRole::Tag, progress, "Progress")
                  ->sized(fs(22))
                  ->tinted(done ? UIStyle::COLOR_LIFE_GREEN
                                : (current > 0 ? UIStyle::COLOR_OLD_WOOD : UIStyle::COLOR_MUD_WALL));
    p->set_custom_minimum_size({92, 0});
    p->set_h_align(gfx::HAlign::Right);
  }
  objective_section_->set_visible(objectives > 0);

  int rewards = 0;
  for (const Value& r : ViewReads::list(e, "rewards_preview")) {
    if (rewards >= 3) break;
    if (!r.is_string()) continue;
    ++rewards;
    auto* card = reward_cards_->make_child<gfx::VBoxContainer>("RewardCard");
    card->set_custom_minimum_size({240 * scale_, 132 * scale_});
    auto* icon = card->make_child<GlyphDisc>(reward_art(r.get<std::string>()).glyph, "Icon");
    icon->set_custom_minimum_size({64 * scale_, 64 * scale_});
    icon->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
    icon->set_font(UIStyle::brush_title_font(), fs(30));
    icon->set_color(UIStyle::COLOR_CARD_PAPER);
    icon->set_disc_color(UIStyle::COLOR_GRAIN_GOLD);
    auto* t = KitText::add(card, TextRole::Tag, r.get<std::string>(), "Text")->sized(fs(22));
    t->set_h_align(gfx::HAlign::Center);
    t->set_autowrap(true);
  }
  reward_section_->set_visible(rewards > 0);

  const std::string status = get_string(e, "status");
  const bool side = get_string(e, "quest_type") == "side" || tab_ == "side";
  accept_->set_visible(side && status == "available");
  track_->set_visible(side && status == "active");
  track_->set_text(get_bool(e, "tracked") ? "取消追踪" : "追踪此支线");
  pending_cta_ = pending_story_cta(e);
  const Value& cta = ViewReads::section(e, "cta");
  const bool show_cta = !pending_cta_.empty() || (status == "active" && !cta.empty());
  cta_->set_visible(show_cta);
  cta_->set_text(!pending_cta_.empty() ? get_string(pending_cta_, "title")
                                       : ViewReads::text(cta, "title", "前往处理"));
  const int shown = int(accept_->is_visible()) + int(track_->is_visible()) + int(cta_->is_visible());
  actions_->set_visible(shown > 0);
  for (gfx::Button* b : {accept_, track_, cta_})
    b->set_custom_minimum_size({(shown <= 1 ? 520.f : 360.f) * scale_, 76 * scale_ + 8});
  detail_->set_custom_minimum_size({0, (reward_section_->is_visible() ? 560.f : 440.f) * scale_});
}

// ============================================================================
// Commands
// ============================================================================

void QuestJournalScreen::on_accept() {
  if (hub_ == nullptr || selected_id_.empty()) return;
  const Value entry = selected_;
  const Value result = hub_->dispatch(
      Value{{"type", "quest.accept_side"}, {"quest_id", selected_id_}, {"feedback_mode", "page_custom"}});
  Value arc_result = Value::object();
  const bool ok = get_bool(result, "success");
  if (ok && !ViewReads::text(entry, "story_intro_id", "").empty())
    arc_result = hub_->dispatch(Value{{"type", "story.play_side_arc"},
                                      {"arc_id", get_string(entry, "story_intro_id")},
                                      {"feedback_mode", "page_custom"}});
  refresh();
  play(ok ? "stamp" : "blocked");
  present_side_story(arc_result, "支线接取");
}

void QuestJournalScreen::on_track() {
  if (hub_ == nullptr) return;
  const Value result = get_bool(selected_, "tracked")
                           ? hub_->dispatch(Value{{"type", "quest.untrack_side"}})
                           : hub_->dispatch(Value{{"type", "quest.track_side"}, {"quest_id", selected_id_}});
  refresh();
  play(get_bool(result, "success") ? "switch" : "blocked");
}

void QuestJournalScreen::on_cta() {
  play("click");
  const Value call = !pending_cta_.empty() ? pending_cta_ : ViewReads::copy_dict(selected_, "cta");
  Value command = ViewReads::copy_dict(call, "command");
  const std::string target = ViewReads::text(call, "target_route", "");
  if (get_string(command, "type") == "mainline.consume_story") {
    request_route("story_cinematic",
                  Value{{"return_route", "quest_journal"}, {"return_params", Value{{"active_tab", "main"}}}});
    return;
  }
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
      std::string reason = has(result, "body") ? get_string(result, "body") : get_string(result, "title");
      if (reason.empty()) reason = ViewReads::text(result, "disabled_reason", BLOCKED_FALLBACK);
      if (reason.empty()) reason = BLOCKED_FALLBACK;
      RouteRequest::toast(this, reason, "warning");
    }
    return;
  }
  if (!target.empty()) {
    Value params = ViewReads::copy_dict(call, "params");
    params["focus_id"] = ViewReads::text(call, "focus_id", "");
    params["focus_action_id"] = ViewReads::text(call, "action_id", "");
    request_route(target, params);
  }
}

void QuestJournalScreen::present_side_story(const Value& result, const std::string& badge) {
  if (result.empty() || !get_bool(result, "success")) return;
  const Value& scene = ViewReads::section(result, "scene");
  std::string presentation = ViewReads::text(result, "presentation", "");
  if (presentation.empty()) presentation = ViewReads::text(scene, "presentation", "popup");
  if (!scene.empty() && presentation == "journal_dialogue") {
    panel_->show_scene(scene);
    return;
  }
  const Value& script = ViewReads::section(result, "cinematic_script");
  if (!scene.empty() && presentation == "cinematic" && !script.empty()) {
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
  if (modal_) {
    route_requested.emit(target, params);
    return;
  }
  RouteRequest::navigate(this, target, params, true);
}

void QuestJournalScreen::close() {
  play("book_close");
  if (modal_) {
    closed.emit();
    return;
  }
  RouteRequest::go_back_or_default(this, "village_overview");
}

void QuestJournalScreen::play(const char* key) const {
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->play_ui_semantic(key);
}

}  // namespace tv::ui
