/*
 * Carries a market page through its whole cycle: setup records focus and tab, refresh_view builds
 * view_ from the hub's snapshot, and rebuild_page throws the content host away and lets the page
 * fill a new one. The popup, confirmation and transaction layers are built once in the constructor
 * and outlive those rebuilds. A pressed command button goes to request_confirmation, which
 * previews the command and keeps it in pending_command_; confirm_pending_command dispatches it,
 * and the animation then reveals the stored result, refreshes the page and frees action_busy_. The
 * guide is pointed anew after each rebuild, from the controls noted while building.
 */
#include "ui/screens/market/MarketPageFrame.h"

// Sections: construction and the route · refresh and rebuild · the guide ·
// navigation · frame (top bar, hero) · buttons of the confirmation road ·
// confirmation and transaction · the information popup's shell.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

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
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/LayoutBoxes.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/components/kit/WoodButton.h"
#include "ui/components/market/MarketArt.h"
#include "ui/components/market/MarketSlider.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/guide_targets/GuideTargetIds.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/routing/AppRouter.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/market/MarketHubViewModel.h"

namespace tv::ui {
namespace {

using gfx::Color;
using gfx::Vec2;
using namespace boxes;
using R = ViewReads;

// One row per page id. source_height feeds hero_height; the 0 of the overview row gives a band of
// no height.
struct HeroInfo {
  const char* page;
  const char* short_title;
  float source_height;
};
constexpr HeroInfo HEROES[] = {{"overview", "集市", 0},
                               {"grain_market", "粮市", 610},
                               {"general_store", "百货铺", 750},
                               {"trade_orders", "牙行", 815},
                               {"pawn_shop", "当铺", 734}};

}  // namespace

// ============================================================================
// Construction and the route
// ============================================================================

MarketPageFrame::MarketPageFrame(std::string node_name, std::string page_id)
    : gfx::Control(std::move(node_name)), page_id_(std::move(page_id)) {
  set_full_rect();
  set_mouse_filter(gfx::MouseFilter::Ignore);
  set_focus_mode(gfx::FocusMode::None);
  set_clip_contents(true);
  set_meta(RoutedScreen::OWNS_PAGE_BACK_META, true);
  // The content host comes first and the layers after it, so that popups and the toast stand later
  // in the child order than the page they cover.
  content_host_ = new_content_host();
  build_info_popup_layer();
  build_modal_layer();
  build_animation_layer();
}

MarketPageFrame::~MarketPageFrame() { end_lifetime(); }

std::string MarketPageFrame::short_title(const std::string& page_id) {
  for (const HeroInfo& h : HEROES)
    if (page_id == h.page) return h.short_title;
  return MarketHubViewModel::DEFAULT_TITLE;
}

// Scales the page's source height with the viewport width: the grain market's 610 on a 1080 wide
// viewport gives 610 * 1080 / 841, about 783. A page id missing from the table uses 680, about 873
// at that width.
float MarketPageFrame::hero_height(const std::string& page_id, float viewport_width) {
  float source = 680;
  for (const HeroInfo& h : HEROES)
    if (page_id == h.page) source = h.source_height;
  return source * viewport_width / 841.f;
}

void MarketPageFrame::_ready() { refresh_view(); }

// A null hub is ignored and an earlier one kept. Setting the hub does not refresh by itself: a
// page already in the tree shows it at its next refresh_view.
void MarketPageFrame::set_game_data_center(GameDataCenter* hub) {
  if (hub != nullptr) hub_ = hub;
}

// Params without focus_id keep the present focus, and the same id again leaves focus_applied_ as
// it is, so a repeated setup does not apply the selection twice. Outside the tree or without a hub
// the values are merely stored and after_setup is not called; _ready does the first refresh later.
void MarketPageFrame::setup(const Value& params) {
  const std::string requested = has(params, "focus_id") ? R::text(params, "focus_id") : focus_id_;
  if (requested != focus_id_) focus_applied_ = false;
  focus_id_ = requested;
  if (has(params, "active_tab")) accept_tab(R::text(params, "active_tab"));
  if (!is_inside_tree() || hub_ == nullptr) return;
  refresh_view();
  after_setup();
}

// The params have the form setup reads back, so the route can be restored with its focus;
// add_route_state lets the page add its own entries.
std::optional<Value> MarketPageFrame::get_route_state_params() const {
  Value params{{"focus_id", focus_id_}};
  add_route_state(params);
  return params;
}

// Closes one layer per call. With a confirmation opened from an info popup, the first back closes
// the confirmation, which shows the popup again; the second closes the popup; the third reaches
// handle_page_back.
bool MarketPageFrame::handle_system_back() {
  if (info_popup_open()) {
    close_info_popup();
    return true;
  }
  if (confirmation_open()) {
    close_confirmation();
    return true;
  }
  return handle_page_back();
}

bool MarketPageFrame::handle_page_back() {
  back_to_market();
  return true;
}

bool MarketPageFrame::confirmation_open() const {
  return modal_layer_ != nullptr && modal_layer_->is_visible();
}
bool MarketPageFrame::info_popup_open() const { return info_layer_ != nullptr && info_layer_->is_visible(); }

// Without a tree the call is dropped, not kept for later. The weak pointer is taken now and tested
// when the call runs, because calls such as the one in refresh_view capture a bare this.
void MarketPageFrame::defer(std::function<void()> call) {
  if (get_tree() == nullptr) return;
  // At the end of this frame, after the rebuild that asked for it; dropped with the page.
  std::weak_ptr<void> life = lifetime();
  get_tree()->call_deferred([life, call = std::move(call)] {
    if (!life.expired()) call();
  });
}

float MarketPageFrame::viewport_width() const {
  if (const gfx::Viewport* vp = viewport()) return vp->viewport_size().x;
  return float(UIStyle::PAGE_WIDTH);
}

float MarketPageFrame::viewport_height() const {
  if (const gfx::Viewport* vp = viewport()) return vp->viewport_size().y;
  return float(UIStyle::PAGE_HEIGHT);
}

// ============================================================================
// Refresh and rebuild
// ============================================================================

void MarketPageFrame::refresh_view() {
  if (hub_ == nullptr) {
    rebuild_page();
    return;
  }
  view_ = MarketHubViewModel::build(*hub_->snapshot(), page_id_, focus_id_);
  bool applied = false;
  // A focus id is applied once, until setup brings another or forget_focus clears it. The
  // selection has to be made before rebuild_page so that the page is built with it;
  // after_focus_applied runs at the end of the frame, against the rebuilt controls.
  if (!focus_applied_ && !focus_id_.empty()) {
    apply_focus_selection();
    focus_applied_ = true;
    applied = true;
  }
  after_view_refreshed();
  rebuild_page();
  if (applied) defer([this] { after_focus_applied(); });
}

// Clears the id in the built view too, since view_ was made with the old one and would go on
// naming it until the next refresh.
void MarketPageFrame::forget_focus() {
  focus_id_.clear();
  focus_applied_ = false;
  view_["focus_id"] = "";
}

bool MarketPageFrame::view_lists(const char* key, const std::string& id) const {
  for (const Value& row : R::list(view_, key))
    if (row.is_object() && R::text(row, "id") == id) return true;
  return false;
}

gfx::Control* MarketPageFrame::new_content_host() {
  auto* host = make_child<gfx::Control>("ContentHost");
  host->set_full_rect();
  host->set_mouse_filter(gfx::MouseFilter::Ignore);
  // A new child is added last, which would put a rebuilt page over the popups; index 0 keeps it
  // behind them.
  move_child(host, 0);
  return host;
}

// The old content may hold the very button whose press led here, hence discard and not a plain
// delete. The candidates are cleared with it, as they point at the old controls, and the guide can
// be pointed only after build_content has noted the new ones.
void MarketPageFrame::rebuild_page() {
  ++rebuild_generation_;
  discard(content_host_);
  content_host_ = new_content_host();
  guide_candidates_.clear();
  build_content();
  point_guide_at_objective();
}

void MarketPageFrame::build_content() {
  if (hub_ == nullptr) {
    auto* bg = content_host_->make_child<gfx::ColorRect>(UIStyle::COLOR_MARKET_BG, "Unavailable");
    bg->set_full_rect();
    bg->set_mouse_filter(gfx::MouseFilter::Ignore);
    gfx::Label* l = KitText::add(bg, TextRole::Heading, UNAVAILABLE_TEXT)->tinted(UIStyle::COLOR_MARKET_TEXT);
    l->set_full_rect();
    l->set_h_align(gfx::HAlign::Center);
    l->set_v_align(gfx::VAlign::Center);
    return;
  }
  build_page(content_host_);
}

// ============================================================================
// The guide: the control that answers the current objective holds the mainline action
// ============================================================================

std::string MarketPageFrame::command_key(const Value& command) {
  // The first id found decides, in the order order_id, ticket_id, item_id: a command of type
  // market.open_ticket with ticket_id t1 gives market.open_ticket:t1. Amounts and other fields are
  // left out, so a button matches the objective whatever quantity it asks for.
  std::string key = R::text(command, "type");
  for (std::string_view k : {"order_id", "ticket_id", "item_id"})
    if (has(command, k)) return key + ":" + R::text(command, k);
  return key;
}

// Null controls and empty or non-object commands are dropped, so an entry in the list has a
// command behind it. Entries hold bare pointers, meant to last until the next rebuild.
void MarketPageFrame::note_guide_candidate(const Value& command, gfx::Control* control) {
  if (control != nullptr && command.is_object() && !command.empty())
    guide_candidates_.emplace_back(command_key(command), control);
}

// Follows the first mainline card that is an object and ignores the later ones. The first noted
// control with the same key wins; with no match the page may offer a control through
// way_to_objective, and a null there leaves the guide without a target.
void MarketPageFrame::point_guide_at_objective() {
  gfx::Control* pick = nullptr;
  for (const Value& card : R::list(view_, "mainline_actions")) {
    if (!card.is_object()) continue;
    const Value& command = R::section(card, "command");
    const std::string key = command_key(command);
    for (const auto& [k, control] : guide_candidates_) {
      if (k == key) {
        pick = control;
        break;
      }
    }
    if (pick == nullptr) pick = way_to_objective(command);
    break;
  }
  GuideTargetRegistry& guide = GuideTargetRegistry::widgets();
  // Only our own entry is taken back: the hub's card may hold the id by now.
  if (!guide_pointed_life_.expired() && guide_pointed_ != pick)
    guide.unregister_target(guide_ids::MAINLINE_ACTION, guide_pointed_);
  // The lifetime is kept beside the bare pointer: a rebuild may free the control, and the pointer
  // may be used only while the lifetime has not expired.
  guide_pointed_ = pick;
  guide_pointed_life_ = pick != nullptr ? pick->lifetime() : std::weak_ptr<void>{};
  if (pick == nullptr) return;
  guide.register_target(guide_ids::MAINLINE_ACTION, pick);
  // A fresh page starts at the top; the objective's control may lie below the fold.
  if (content_host_->find_child("PageScroll") == nullptr || get_tree() == nullptr) return;
  const int generation = rebuild_generation_;
  get_tree()->call_after_frames(2, [this, generation] {
    if (generation != rebuild_generation_ || guide_pointed_life_.expired()) return;
    if (auto* page = dynamic_cast<gfx::ScrollContainer*>(content_host_->find_child("PageScroll")))
      page->ensure_control_visible(guide_pointed_);
  });
}

// ============================================================================
// Navigation
// ============================================================================

void MarketPageFrame::navigate(const std::string& route, const Value& params, bool save_history) {
  if (AppRouter* router = AppRouter::find(this)) router->navigate_to(route, params, save_history);
}

void MarketPageFrame::back_to_market() {
  if (AppRouter* router = AppRouter::find(this)) router->go_back_or_default("market");
}

void MarketPageFrame::return_home() {
  navigate("world_hub", Value{{"layer", "home"}, {"_reset_navigation_root", true}}, false);
}

// ============================================================================
// Frame: top bar, hero
// ============================================================================

gfx::VBoxContainer* MarketPageFrame::build_sub_page_frame(gfx::Control* host) {
  auto* bg = host->make_child<gfx::ColorRect>(UIStyle::COLOR_MARKET_BG, "Background");
  bg->set_full_rect();
  bg->set_mouse_filter(gfx::MouseFilter::Ignore);
  gfx::VBoxContainer* column = vbox(host, 0, "PageColumn");
  column->set_full_rect();
  build_top_bar(column, false);
  return column;
}

// A negative hero_band asks for the page's own height from hero_height; zero or more is used as
// given. hero, when not null, receives the band so that the page can reach it.
gfx::VBoxContainer* MarketPageFrame::build_sub_page(gfx::Control* host, float hero_band,
                                                    gfx::Control** hero) {
  if (hero_band < 0) hero_band = hero_height(page_id_, viewport_width());
  return build_scrolling_body(build_sub_page_frame(host), hero_band, hero);
}

// Returns the inner Sections column, where the page puts its parts, not the scroll itself. The
// scroll must keep the name PageScroll, since point_guide_at_objective looks it up by that name to
// bring the objective's control into view.
gfx::VBoxContainer* MarketPageFrame::build_scrolling_body(gfx::VBoxContainer* column, float hero_band,
                                                          gfx::Control** hero) {
  auto* scroll = column->make_child<gfx::ScrollContainer>("PageScroll");
  scroll->set_horizontal_enabled(false);
  fill(scroll);
  gfx::VBoxContainer* body = vbox(scroll, 18, "PageBody");
  body->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  body->set_custom_minimum_size({0, 1700});
  gfx::Control* band = build_hero(body, hero_band);
  if (hero != nullptr) *hero = band;
  gfx::MarginContainer* section = margins(body, 26, 12, 26, 28, "SectionMargin");
  return vbox(section, 18, "Sections");
}

// One bar for two places: with overlay it is anchored across the top of its parent and gets its
// height from the bottom offset; without it the parent column lays it out, with a minimum height
// of 116. The back button belongs to the second form; the overview leaves by its home button.
gfx::Control* MarketPageFrame::build_top_bar(gfx::Control* parent, bool overlay) {
  const bool small = compact();
  const float side = small ? 4 : 10;
  gfx::PanelContainer* bar = panel(
      parent,
      PaperPanel::margined(PaperPanel::framed({0.09f, 0.07f, 0.05f, 0.92f}, UIStyle::COLOR_MARKET_LINE, 2, 0),
                           side, overlay ? 22.f : 8.f, overlay ? 12.f : 8.f),
      "TopBar");
  bar->set_custom_minimum_size({0, overlay ? (small ? 156.f : 144.f) : 116.f});
  if (overlay) {
    bar->set_anchors_preset(gfx::LayoutPreset::TopWide);
    bar->set_offset(gfx::Side::Bottom, small ? 156.f : 144.f);
  }
  gfx::HBoxContainer* row = hbox(bar, small ? 4 : 6, "TopBarRow");
  row->set_alignment(gfx::BoxAlignment::Center);
  if (!overlay) {
    // Stand-in for the back-arrow picture.
    gfx::Button* back = WoodButton::add(row, "返回", 28, true, "BackButton");
    back->set_custom_minimum_size({96, 92});
    back->set_tooltip_text("返回集市");
    back->pressed.connect(this, [this] { back_to_market(); });
    // The button is new after each rebuild, so the guide has to be given the new one each time.
    GuideTargetRegistry::widgets().register_target(guide_ids::PAGE_BACK, back);
  }
  gfx::Label* title =
      KitText::add(row, TextRole::Heading,
                   small ? short_title(page_id_) : R::text(view_, "title", MarketHubViewModel::DEFAULT_TITLE),
                   "Title")
          ->sized(small ? 28 : 34)
          ->tinted(UIStyle::COLOR_MARKET_GOLD);
  title->set_custom_minimum_size({small ? 136.f : 220.f, 86});
  title->set_v_align(gfx::VAlign::Center);
  title->set_ellipsis(true);
  title->set_clip_text(true);
  static const std::array<const char*, 4> CHIP_CAPTIONS{"银", "粮", "水", "柴"};
  size_t index = 0;
  for (const Value& chip : R::list(view_, "status")) {
    if (!chip.is_object()) continue;
    const bool silver = R::text(chip, "id") == "silver";
    // On a narrow phone four chips share what the back button and the title leave: their own
    // margins stay thin so the figures, not the padding, get the room.
    gfx::PanelContainer* c = panel(row,
                                   PaperPanel::framed(UIStyle::COLOR_MARKET_PANEL, UIStyle::COLOR_MARKET_LINE,
                                                      1, 10, small ? 3 : 18, small ? 6 : 14),
                                   "StatusChip");
    // With silver and three others the minimum widths come to 166 + 3 * 74 = 388 on a compact page
    // and 166 + 3 * 108 = 490 otherwise, before gaps. Widening a chip takes room from the title
    // and the back button in the same row.
    c->set_custom_minimum_size({silver ? 166.f : (small ? 74.f : 108.f), 76});
    c->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    // Money reads longest ("4银500文"): its chip takes the larger share.
    c->set_stretch_ratio(silver ? 1.9f : 1.f);
    gfx::HBoxContainer* inner = hbox(c, small ? 2 : 6);
    inner->set_alignment(gfx::BoxAlignment::Center);
    // Captions go by position, counting object chips, so a skipped entry does not shift them. The
    // chip's id has no part in it, and from the fourth chip on the last caption repeats, which
    // keeps the index inside the array.
    auto* icon = inner->add(std::make_unique<MarketArt>(
        R::text(chip, "icon"), CHIP_CAPTIONS[std::min<size_t>(index, 3)], MarketArt::Kind::Disc));
    icon->set_custom_minimum_size(small ? Vec2{28, 32} : Vec2{34, 36});
    gfx::Label* value = KitText::add(inner, TextRole::Heading, R::text(chip, "label", "0"))
                            ->sized(28)
                            ->tinted(UIStyle::COLOR_MARKET_TEXT);
    value->set_custom_minimum_size({silver ? 120.f : (small ? 48.f : 64.f), 0});
    value->set_v_align(gfx::VAlign::Center);
    value->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    value->set_ellipsis(true);
    value->set_clip_text(true);
    ++index;
  }
  return bar;
}

// Backing, picture and veil are added in drawing order: the backing shows where the picture does
// not paint, and the veil tints both. Clipping holds them to the given height.
gfx::Control* MarketPageFrame::build_hero(gfx::Control* parent, float height) {
  auto* hero = parent->make_child<gfx::Control>("Hero");
  hero->set_custom_minimum_size({0, height});
  hero->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  hero->set_clip_contents(true);
  hero->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* backing = hero->make_child<gfx::ColorRect>(UIStyle::COLOR_FRAME_DARK, "Backing");
  backing->set_full_rect();
  backing->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* picture =
      // The shop's sign reads its short name: the bar above already gives the full title.
      hero->add(std::make_unique<MarketArt>(R::text(view_, "hero"), short_title(page_id_),
                                            MarketArt::Kind::Band, MarketArt::Fit::Cover, "HeroArt"));
  picture->set_full_rect();
  auto* veil = hero->make_child<gfx::ColorRect>(UIStyle::COLOR_MARKET_HERO_VEIL, "Veil");
  veil->set_full_rect();
  veil->set_mouse_filter(gfx::MouseFilter::Ignore);
  return hero;
}

// ============================================================================
// Buttons of the confirmation road
// ============================================================================

float MarketPageFrame::button_room() const { return compact() ? 8.f : 18.f; }

// The row follows the order of tabs; ids is merely a filter, so a tab whose id is not in it is
// left out. A tab without a title and with a count of 3 reads 分页 · 3项. press is copied into the
// handler, so the caller's function object need not outlive the call.
void MarketPageFrame::build_tab_row(gfx::Control* parent, const Value& tabs, const std::string& active_id,
                                    std::initializer_list<std::string_view> ids,
                                    const std::function<void(const std::string&)>& press) {
  gfx::HBoxContainer* row = hbox(parent, 5, "TabRow");
  for (const Value& t : tabs) {
    if (!t.is_object()) continue;
    const std::string id = R::text(t, "id");
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) continue;
    const std::string hint =
        R::text(t, "title", "分页") + " · " + std::to_string(R::whole(t, "count")) + "项";
    auto* b = row->make_child<gfx::Button>(hint, "Tab_" + id);
    b->set_font(UIStyle::serif_bold_font(), 30);
    b->set_custom_minimum_size({0, 88});
    b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    b->set_focus_mode(gfx::FocusMode::None);
    b->set_tooltip_text(hint);
    WoodButton::tab(id == active_id, button_room()).apply(b);
    b->pressed.connect(this, [press, id] { press(id); });
  }
}

// Builds the look alone and connects no press, for callers that attach their own. A disabled
// button carries its reason as an extra line, unless the title already contains that text.
gfx::Button* MarketPageFrame::command_look_button(gfx::Control* parent, const std::string& title,
                                                  bool enabled, const std::string& node_name,
                                                  const std::string& disabled_reason) {
  std::string text = title;
  const std::string reason = trim(disabled_reason);
  if (!enabled && !reason.empty() && title.find(reason) == std::string::npos) text += "\n" + reason;
  const float room = button_room();
  gfx::Button* b = WoodButton::add(parent, text, 28, true, "CommandButton", room);
  b->set_name(node_name);
  b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  int lines = 0;
  // Counts the lines that hold text, so that an empty one does not add height. For A, newline, B,
  // newline the loop finds two and stops after the empty tail, giving a height of 86; a title, a
  // price and a reason make three, giving 118.
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    if (end > start) ++lines;
    start = end + 1;
  }
  b->set_custom_minimum_size({0, lines >= 3 ? 118.f : 86.f});
  b->set_tooltip_text(!enabled ? reason : replace_all(text, "\n", " · "));
  WoodButton::look(WoodTone::Go, room).apply(b);
  b->set_disabled(!enabled);
  return b;
}

// The press opens the confirmation and does not dispatch. command and title are copied into the
// handler, as the view they came from may be rebuilt. A disabled button is not noted for the
// guide, so an objective answered solely by it falls to way_to_objective.
gfx::Button* MarketPageFrame::command_button(gfx::Control* parent, const std::string& title,
                                             const Value& command, bool enabled, const std::string& node_name,
                                             const std::string& disabled_reason) {
  gfx::Button* b = command_look_button(parent, title, enabled, node_name, disabled_reason);
  b->pressed.connect(this, [this, command, title] { request_confirmation(command, title); });
  if (enabled) note_guide_candidate(command, b);
  return b;
}

// Locked by any of three things: enabled false, state locked, or type disabled. The command type
// then picks the form: market.open_ticket becomes a choice card, other types a wood button whose
// second line is the cost.
gfx::Control* MarketPageFrame::action_button(gfx::Control* parent, const Value& action) {
  const bool enabled = R::flag(action, "enabled", true) &&
                       R::text(action, "state", "available") != "locked" &&
                       R::text(action, "type", "secondary") != "disabled";
  const Value& command = R::section(action, "command");
  if (R::text(command, "type") != "market.open_ticket") {
    std::string title = R::text(action, "title", "执行");
    const std::string cost = R::text(action, "cost");
    if (!cost.empty()) title += "\n" + cost;
    gfx::Button* b =
        command_button(parent, title, command, enabled, "Action_" + R::text(action, "id", "action"),
                       R::text(action, "disabled_reason"));
    // Applied after command_button has given the button its Go look, so the danger look replaces
    // it.
    if (R::text(action, "type") == "danger") WoodButton::look(WoodTone::Danger, button_room()).apply(b);
    return b;
  }
  // The action is copied so that the card's state can be overwritten with the result worked out
  // above; otherwise a card locked by its enabled flag could still read as available.
  Value card = action;
  card["state"] = enabled ? "available" : "locked";
  card["grid_layout"] = true;
  card["narrow_stack_layout"] = true;
  card["bg_texture"] = "";
  auto* b = parent->add(ActionChoiceButton::instantiate());
  b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  b->emit_locked_actions = false;
  b->setup(card);
  if (enabled) note_guide_candidate(command, b);
  const std::string fallback = R::text(action, "title", "执行");
  // The card may send back a command of its own, which then takes precedence; an empty one means
  // the action's command is used.
  b->action_selected.connect(this, [this, command, fallback](const Value& selected) {
    const Value& chosen = R::section(selected, "command");
    request_confirmation(chosen.empty() ? command : chosen, R::text(selected, "title", fallback));
  });
  return b;
}

// Takes its state from the enabled and available flags, both true when absent. is_buy picks the
// tone and nothing else: buying and selling reach the same request_confirmation.
gfx::Button* MarketPageFrame::grain_action_button(gfx::Control* parent, const Value& action, bool is_buy) {
  const bool enabled = R::flag(action, "enabled", true) && R::flag(action, "available", true);
  const std::string title = R::text(action, "title", "操作");
  const std::string reason = trim(R::text(action, "disabled_reason"));
  const std::string cost = trim(R::text(action, "cost"));
  std::string text = title;
  // A disabled button shows its reason in place of its price.
  if (!enabled && !reason.empty())
    text += "\n" + reason;
  else if (!cost.empty())
    text += "\n" + cost;
  const float room = button_room();
  gfx::Button* b = WoodButton::add(parent, text, 28, true, "GrainAction", room);
  b->set_name("GrainAction_" + R::text(action, "id", "action"));
  b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  b->set_custom_minimum_size({0, 108});
  b->set_tooltip_text(!enabled ? reason : replace_all(text, "\n", " · "));
  if (is_buy)
    WoodButton::look(WoodTone::Go, room).apply(b);
  else
    WoodButton::look(WoodTone::Sell, room).apply(b);
  b->set_disabled(!enabled);
  const Value command = R::section(action, "command");
  b->pressed.connect(this, [this, command, title] { request_confirmation(command, title); });
  return b;
}

// ============================================================================
// Confirmation and transaction
// ============================================================================

Value MarketPageFrame::preview_of(const Value& command) const {
  if (hub_ == nullptr) return Value{{"available", false}, {"blocked", true}};
  return hub_->preview(command);
}

// Built once and kept hidden until request_confirmation fills and shows it. What the shell reports
// as dismissed ends in close_confirmation; the confirm button has its own handler, which leads to
// the dispatch.
void MarketPageFrame::build_modal_layer() {
  modal_layer_ = make_child<PopupShell>("ConfirmationLayer", UIStyle::COLOR_MARKET_CARD_DIM);
  modal_layer_->dismissed.connect(this, [this] { close_confirmation(); });
  // The card is as tall as what it shows, centred: a fixed band stood mostly blank.
  gfx::VBoxContainer* place = vbox(modal_layer_, 0, "ConfirmationPlace");
  place->set_anchor(gfx::Side::Left, 0.10f);
  place->set_anchor(gfx::Side::Right, 0.90f);
  place->set_anchor(gfx::Side::Top, 0.06f);
  place->set_anchor(gfx::Side::Bottom, 0.94f);
  place->set_alignment(gfx::BoxAlignment::Center);
  gfx::PanelContainer* card = panel(place, PaperPanel::paper_card(44, 38), "ConfirmationCard");
  card->set_mouse_filter(gfx::MouseFilter::Stop);
  card->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  gfx::VBoxContainer* col = vbox(card, 22);
  modal_title_ = KitText::add(col, TextRole::Heading, "确认交易")
                     ->sized(42)
                     ->tinted(UIStyle::COLOR_INK)
                     ->wrapping()
                     ->expanding();
  modal_title_->set_h_align(gfx::HAlign::Center);
  modal_body_ =
      KitText::add(col, TextRole::Body, "账房会在确认后统一结算。")->sized(30)->wrapping()->expanding();
  modal_ledger_ = panel(col, PaperPanel::ledger_line(), "ConfirmationLedger");
  modal_ledger_->hide();
  gfx::VBoxContainer* qbox = vbox(col, 10, "QuantityBox");
  modal_quantity_box_ = qbox;
  modal_quantity_label_ = KitText::add(qbox, TextRole::Heading, "")
                              ->sized(30)
                              ->tinted(UIStyle::COLOR_INK)
                              ->wrapping()
                              ->expanding();
  modal_slider_ = qbox->make_child<MarketSlider>("ConfirmationSlider");
  modal_slider_->value_changed.connect(this, [this](double v) {
    // An empty pending command means that configure_modal_quantity is setting the slider, or that
    // nothing is being asked, and the change is ignored. Otherwise the value is rounded and held
    // between 1 and max_amount, 3.6 becoming 4, and the preview is asked again for the new amount.
    if (pending_command_.empty()) return;
    const int64_t max_amount = std::max<int64_t>(1, R::whole(pending_command_, "max_amount", 1));
    pending_command_["amount"] = std::clamp<int64_t>(int64_t(std::llround(v)), 1, max_amount);
    refresh_modal(preview_of(pending_command_));
  });
  modal_total_label_ = KitText::add(qbox, TextRole::Heading, "")
                           ->sized(30)
                           ->tinted(UIStyle::COLOR_MARKET_RED_ON_PAPER)
                           ->wrapping()
                           ->expanding();
  gfx::HBoxContainer* buttons = hbox(col, 18, "ConfirmationButtons");
  auto* cancel = buttons->make_child<gfx::Button>(CANCEL_TEXT, "CancelButton");
  auto* confirm = buttons->make_child<gfx::Button>(CONFIRM_TEXT, "ConfirmButton");
  for (gfx::Button* b : {cancel, confirm}) {
    b->set_font(UIStyle::serif_bold_font(), 32);
    b->set_custom_minimum_size({0, 82});
    b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  }
  WoodButton::look(WoodTone::Paper).apply(cancel);
  WoodButton::look(WoodTone::Seal).apply(confirm);
  modal_confirm_ = confirm;
  modal_layer_->bind_close(cancel);
  confirm->pressed.connect(this, [this] { confirm_pending_command(); });
  modal_layer_->hide();
}

// The layer covers the page but ignores the pointer, so the page can still be pressed under a
// toast. The toast sits here and not in the content host, which lets it survive the refresh_view
// that follows a trade.
void MarketPageFrame::build_animation_layer() {
  anim_layer_ = make_child<gfx::Control>("TransactionLayer");
  anim_layer_->set_full_rect();
  anim_layer_->set_mouse_filter(gfx::MouseFilter::Ignore);
  anim_layer_->set_canvas_layer(120);
  toast_ =
      panel(anim_layer_, PaperPanel::framed(UIStyle::COLOR_MARKET_TOAST, UIStyle::COLOR_GRAIN_GOLD, 3, 16),
            "ResultToast");
  toast_->set_anchor(gfx::Side::Left, 0.12f);
  toast_->set_anchor(gfx::Side::Right, 0.88f);
  toast_->set_anchor(gfx::Side::Top, 0.72f);
  toast_->set_anchor(gfx::Side::Bottom, 0.88f);
  gfx::VBoxContainer* col = vbox(toast_, 8);
  col->set_alignment(gfx::BoxAlignment::Center);
  toast_title_ = KitText::add(col, TextRole::Heading, "")
                     ->sized(34)
                     ->tinted(UIStyle::COLOR_MARKET_GOLD)
                     ->wrapping()
                     ->expanding();
  toast_title_->set_h_align(gfx::HAlign::Center);
  toast_body_ =
      KitText::add(col, TextRole::Body, "")->tinted(UIStyle::COLOR_MARKET_TEXT)->wrapping()->expanding();
  toast_body_->set_h_align(gfx::HAlign::Center);
  toast_->hide();
}

// Decides between toast and card. An empty command, a missing hub or a running action is ignored;
// a command whose preview is unavailable gets a toast with the body or reason given, and the
// pending command stays as it was.
void MarketPageFrame::request_confirmation(const Value& command_in, const std::string& fallback_title) {
  if (action_busy_ || !command_in.is_object() || command_in.empty() || hub_ == nullptr) return;
  // Asked with the amount the slider will hold it to: the market refuses an
  // amount outside its range rather than guessing one.
  Value command = command_in;
  // For slider commands a missing amount counts as 1 and the rest is clamped: with a maximum of
  // 12, an amount of 0 becomes 1 and 40 becomes 12. std::clamp needs that maximum to be at least
  // 1.
  if (MarketHubViewModel::uses_quantity_slider(R::text(command, "type")))
    command["amount"] =
        std::clamp<int64_t>(R::whole(command, "amount", 1), 1, MarketHubViewModel::quantity_max(command));
  const Value preview = preview_of(command);
  if (!MarketHubViewModel::preview_available(preview)) {
    std::string body = R::text(preview, "body");
    if (body.empty()) body = R::text(preview, "disabled_reason");
    if (body.empty()) body = "眼下条件还没凑齐。";
    show_result(R::text(preview, "title", "条件不满足"), body, false);
    return;
  }
  pending_command_ = command;
  const std::string title = R::text(preview, "title");
  // Titles of command buttons can hold a cost on a second line; the fallback joins the lines with
  // a dot to read as one title.
  modal_title_->set_text(title.empty() ? replace_all(fallback_title, "\n", " · ") : title);
  const std::string body = R::text(preview, "body");
  modal_body_->set_text(body.empty() ? "确认后由账房统一结算，结果只会落账一次。" : body);
  modal_confirm_->set_disabled(false);
  // First the quantity box, which may write its limits into the pending command, then a fresh
  // preview of that command. For a command without a slider this second call is the one that fills
  // the ledger and sets the confirm button.
  configure_modal_quantity(preview);
  refresh_modal(preview_of(pending_command_));
  // Remembered so that close_confirmation can bring the popup back. Confirming clears the flag,
  // and the popup then stays hidden.
  info_visible_before_modal_ = info_popup_open();
  if (info_visible_before_modal_) info_layer_->hide();
  modal_layer_->show();
  modal_confirm_->grab_focus();
  GuideTargetRegistry::widgets().register_target(guide_ids::CONFIRM_CARD, modal_confirm_);
}

void MarketPageFrame::configure_modal_quantity(const Value& preview) {
  if (!MarketHubViewModel::uses_quantity_slider(R::text(pending_command_, "type"))) {
    modal_quantity_box_->hide();
    return;
  }
  const int64_t max_amount = MarketHubViewModel::quantity_max(pending_command_);
  const int64_t amount =
      std::clamp<int64_t>(std::max<int64_t>(1, R::whole(pending_command_, "amount", 1)), 1, max_amount);
  // Amount and maximum are written into the command itself, where the slider's handler and
  // refresh_modal read them.
  pending_command_["amount"] = amount;
  pending_command_["max_amount"] = max_amount;
  // Set without raising a change: the card is refreshed once below.
  const Value pending = pending_command_;
  // With the command empty, the slider's value_changed handler returns at its first line, so
  // set_range and set_value cannot overwrite the amount. The saved command must be back before
  // refresh_modal reads it.
  pending_command_ = Value::object();
  modal_slider_->set_range(1, double(max_amount));
  modal_slider_->set_step(1);
  modal_slider_->set_value(double(amount));
  pending_command_ = pending;
  modal_slider_->set_locked(max_amount <= 1);
  modal_quantity_box_->show();
  refresh_modal(preview);
}

// Rewrites the card from one preview and the pending command, at opening and at slider changes. An
// empty title or body in the preview leaves the text already shown, while the ledger and the
// confirm button follow the new preview in full, so a slider move can disable confirming or allow
// it again.
void MarketPageFrame::refresh_modal(const Value& preview) {
  const std::string type = R::text(pending_command_, "type");
  const bool selling = type == "trade.sell_spot_goods";
  const std::string unit = type == "market.open_ticket" ? "石" : R::text(pending_command_, "unit_name", "份");
  // The figure shown below is paid_wen if the preview has it, else the quote's net_wen for a sale,
  // else cost. A delivery with paid_wen 620 thus reads 可得 followed by the text for 620, and a
  // purchase with cost 300 reads 结算总价 with 300.
  const Value& quote = R::section(preview, "quote");
  // A sale or a delivery shows all it pays, a quest's reward included, and says so.
  const int64_t wen = has(preview, "paid_wen") ? R::whole(preview, "paid_wen")
                      : selling                ? R::whole(quote, "net_wen")
                                               : R::whole(preview, "cost");
  const std::string bonus = R::text(preview, "quest_bonus_text");
  const std::string unit_price =
      (selling ? " · 折合" + PlayerFacingNames::format_money_wen(R::whole(quote, "unit_price")) + "/" + unit
               : "") +
      (bonus.empty() ? "" : "（" + bonus + "）");
  const int64_t amount = R::whole(pending_command_, "amount", 1);
  const int64_t max_amount = R::whole(pending_command_, "max_amount", 1);
  modal_quantity_label_->set_text("数量：" + std::to_string(amount) + unit +
                                  (selling ? " / 可售" : " / 今日最多") + std::to_string(max_amount) + unit);
  modal_total_label_->set_text(std::string(selling || has(preview, "paid_wen") ? "可得" : "结算总价") + "：" +
                               PlayerFacingNames::format_money_wen(wen) + unit_price);
  if (const std::string t = R::text(preview, "title"); !t.empty()) modal_title_->set_text(t);
  if (const std::string b = R::text(preview, "body"); !b.empty()) modal_body_->set_text(b);
  refresh_modal_ledger(preview);
  modal_confirm_->set_disabled(!MarketHubViewModel::preview_available(preview));
}

// Throws away the old rows and builds them again from confirmation_ledger, which is given the
// view, the command and the preview. With no rows the panel is hidden, so the card does not show
// an empty frame.
void MarketPageFrame::refresh_modal_ledger(const Value& preview) {
  for (Node* child : modal_ledger_->get_children())
    if (auto* c = dynamic_cast<gfx::Control*>(child)) discard(c);
  const Value rows = MarketHubViewModel::confirmation_ledger(view_, pending_command_, preview);
  modal_ledger_->set_visible(!rows.empty());
  gfx::VBoxContainer* col = vbox(modal_ledger_, 8, "LedgerRows");
  for (const Value& row : rows) {
    const std::string kind = R::text(row, "kind");
    gfx::HBoxContainer* line = hbox(col, 16, "LedgerRow");
    KitText::add(line, TextRole::Caption, R::text(row, "label"))
        ->sized(30)
        ->set_custom_minimum_size({120, 0});
    KitText::add(line, TextRole::Heading, R::text(row, "value"))
        ->sized(30)
        ->tinted(kind == "give"  ? UIStyle::COLOR_MARKET_RED_ON_PAPER
                 : kind == "get" ? UIStyle::COLOR_LIFE_GREEN
                                 : UIStyle::COLOR_INK)
        ->wrapping()
        ->expanding();
  }
}

// Leaves without touching the hub. Emptying the command also silences the slider's handler, and
// the info popup returns if it was hidden for this card.
void MarketPageFrame::close_confirmation() {
  GuideTargetRegistry::widgets().unregister_target(guide_ids::CONFIRM_CARD, modal_confirm_);
  pending_command_ = Value::object();
  modal_quantity_box_->hide();
  modal_layer_->hide();
  if (info_visible_before_modal_) info_layer_->show();
  info_visible_before_modal_ = false;
}

// An empty command or a running action is refused, so a second press cannot dispatch twice.
// action_busy_ is set before the dispatch and stays set until finish_transaction, at the end of
// the animation.
void MarketPageFrame::confirm_pending_command() {
  if (pending_command_.empty() || action_busy_) return;
  action_busy_ = true;
  command_dispatched_ = false;
  committed_result_ = Value::object();
  transaction_revealed_ = false;
  modal_confirm_->set_disabled(true);
  modal_layer_->hide();
  GuideTargetRegistry::widgets().unregister_target(guide_ids::CONFIRM_CARD, modal_confirm_);
  info_visible_before_modal_ = false;
  // Copied out before the member is emptied, as the dispatch and the animation still need it.
  const Value command = pending_command_;
  pending_command_ = Value::object();
  // The state changes here, at once; the animation only delays the display.
  if (!command_dispatched_ && hub_ != nullptr) {
    command_dispatched_ = true;
    committed_result_ = hub_->dispatch(command);
  }
  play_transaction_animation(command);
}

// Shows the trade with a token that rises and a stamp that lands after it, and drives the rest by
// timed callbacks: reveal_transaction at REVEAL_SECONDS, finish_transaction at
// TRANSACTION_SECONDS. Both rely on the result that confirm_pending_command has already stored.
void MarketPageFrame::play_transaction_animation(const Value& command) {
  const std::string type = R::text(command, "type");
  const bool pays = type.find("buy") != std::string::npos || type.find("redeem") != std::string::npos;
  const Value* delta = find_path(committed_result_, {"changes", "silver_wen", "delta"});
  // The coin icon goes by size alone: a delta of -350 gives 350. A result without a silver delta
  // gives 0.
  const int64_t paid = delta != nullptr ? std::llabs(as_int(*delta)) : 0;
  const std::string token_art =
      pays ? PlayerFacingNames::currency_icon_for_wen(paid) : std::string(MarketHubViewModel::GRAIN_BAG_ICON);
  const std::string stamp_art = type == "pawn.pledge"   ? "effects/pawn_stamp.png"
                                : type == "pawn.redeem" ? "effects/redeem_stamp.png"
                                                        : "effects/transaction_stamp.png";
  const std::string stamp_caption = type == "pawn.pledge" ? "当" : type == "pawn.redeem" ? "赎" : "落账";
  const Vec2 vp = viewport() != nullptr ? viewport()->viewport_size() : Vec2{1080, 1920};
  auto* token = anim_layer_->add(std::make_unique<MarketArt>(
      token_art, pays ? "钱" : "粮", MarketArt::Kind::Disc, MarketArt::Fit::Contain, "Token"));
  token->set_anchors_preset(gfx::LayoutPreset::TopLeft);
  token->set_position({vp.x * 0.44f, vp.y * 0.72f});
  token->set_size({126, 126});
  token->set_pivot_offset({63, 63});
  token->set_modulate(UIStyle::COLOR_FADED);
  auto* stamp = anim_layer_->add(std::make_unique<MarketArt>(stamp_art, stamp_caption, MarketArt::Kind::Seal,
                                                             MarketArt::Fit::Contain, "Stamp"));
  stamp->set_anchors_preset(gfx::LayoutPreset::TopLeft);
  // The box runs from 0.36 to 0.64 across and from 0.38 to 0.62 down, centred on the viewport. The
  // pivot is half its size, so the stamp shrinks from 1.65 to 1 about that centre.
  stamp->set_position({vp.x * 0.36f, vp.y * 0.38f});
  stamp->set_size({vp.x * 0.28f, vp.y * 0.24f});
  stamp->set_pivot_offset({vp.x * 0.14f, vp.y * 0.12f});
  stamp->set_scale({1.65f, 1.65f});
  stamp->set_modulate(UIStyle::COLOR_FADED);
  move_child(anim_layer_, -1);
  // The toast goes to the end of its layer, after the new token and stamp, so they do not cover
  // it.
  toast_->get_parent()->move_child(toast_, -1);

  transaction_tween_ = create_tween();
  gfx::Tween& tw = *transaction_tween_;
  // In parallel mode the steps start together and set_delay alone orders them. The token takes
  // 0.28 s to arrive, the stamp starts at 0.28, and both fade from 0.86 to 1.00.
  tw.set_parallel(true);
  tw.tween_property(token, gfx::ControlProperty::Alpha, 1.f, 0.08);
  tw.tween_property(token, gfx::ControlProperty::Position, Vec2{vp.x * 0.44f, vp.y * 0.43f}, 0.28)
      .set_trans(gfx::Trans::Quad)
      .set_ease(gfx::Ease::InOut);
  tw.tween_property(token, gfx::ControlProperty::Scale, Vec2{0.78f, 0.78f}, 0.28)
      .set_trans(gfx::Trans::Quad)
      .set_ease(gfx::Ease::In);
  tw.tween_property(stamp, gfx::ControlProperty::Alpha, 1.f, 0.10)
      .set_delay(0.28)
      .set_trans(gfx::Trans::Quad)
      .set_ease(gfx::Ease::Out);
  tw.tween_property(stamp, gfx::ControlProperty::Scale, Vec2{1.f, 1.f}, 0.20)
      .set_delay(0.28)
      .set_trans(gfx::Trans::Back)
      .set_ease(gfx::Ease::Out);
  tw.tween_callback([this] { reveal_transaction(); }).set_delay(REVEAL_SECONDS);
  tw.tween_property(token, gfx::ControlProperty::Alpha, 0.f, 0.14).set_delay(0.86);
  tw.tween_property(stamp, gfx::ControlProperty::Alpha, 0.f, 0.14).set_delay(0.86);
  tw.tween_callback([this, token, stamp] {
      discard(token);
      discard(stamp);
      finish_transaction();
    }).set_delay(TRANSACTION_SECONDS);
}

// Runs once per dispatch, which transaction_revealed_ ensures. The page is refreshed here and not
// at the dispatch, so the new figures appear together with the toast. A result counts as a success
// when success is set and blocked is not.
void MarketPageFrame::reveal_transaction() {
  if (transaction_revealed_ || !command_dispatched_) return;
  transaction_revealed_ = true;
  const bool success = R::flag(committed_result_, "success") && !R::flag(committed_result_, "blocked");
  show_result(R::text(committed_result_, "title", "账房回报"),
              R::text(committed_result_, "body", "交易已经落账。"), success);
  refresh_view();
}

// Frees action_busy_, which lets request_confirmation take the next command, and clears the stored
// result before it.
void MarketPageFrame::finish_transaction() {
  action_busy_ = false;
  command_dispatched_ = false;
  committed_result_ = Value::object();
  transaction_revealed_ = false;
}

// Serves both a refused preview and a finished trade. The steps run one after another, so the
// toast stays for 0.12 + 1.45 + 0.24 = 1.81 s in all.
void MarketPageFrame::show_result(const std::string& title, const std::string& body, bool success) {
  toast_title_->set_text(title);
  toast_title_->set_color(success ? UIStyle::COLOR_MARKET_GOLD : UIStyle::COLOR_MARKET_SALMON);
  toast_body_->set_text(body);
  toast_->show();
  toast_->set_modulate(UIStyle::COLOR_FADED);
  // Without the kill, an earlier toast's tween would go on fading and could hide the new message
  // too soon.
  if (toast_tween_) toast_tween_->kill();
  toast_tween_ = create_tween();
  toast_tween_->tween_property(toast_, gfx::ControlProperty::Alpha, 1.f, 0.12);
  toast_tween_->tween_interval(1.45);
  toast_tween_->tween_property(toast_, gfx::ControlProperty::Alpha, 0.f, 0.24);
  toast_tween_->tween_callback([this] { toast_->hide(); });
}

// ============================================================================
// Info popups
// ============================================================================

void MarketPageFrame::build_info_popup_layer() {
  info_layer_ = make_child<PopupShell>("InfoPopupLayer", UIStyle::COLOR_MARKET_INFO_DIM);
  info_layer_->dismissed.connect(this, [this] { close_info_popup(); });
  gfx::PanelContainer* card = panel(info_layer_, PaperPanel::paper_card(36, 30), "InfoCard");
  card->set_mouse_filter(gfx::MouseFilter::Stop);
  card->set_anchor(gfx::Side::Left, 0.06f);
  card->set_anchor(gfx::Side::Right, 0.94f);
  card->set_anchor(gfx::Side::Top, 0.16f);
  card->set_anchor(gfx::Side::Bottom, 0.82f);
  gfx::VBoxContainer* col = vbox(card, 16);
  info_title_ = KitText::add(col, TextRole::Heading, "账页")
                    ->sized(40)
                    ->tinted(UIStyle::COLOR_INK)
                    ->wrapping()
                    ->expanding();
  info_title_->set_h_align(gfx::HAlign::Center);
  info_scroll_ = col->make_child<gfx::ScrollContainer>("InfoScroll");
  info_scroll_->set_horizontal_enabled(false);
  fill(info_scroll_);
  info_content_ = vbox(info_scroll_, 14, "InfoContent");
  info_content_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  auto* close = col->make_child<gfx::Button>("收起账页", "CloseInfoButton");
  close->set_font(UIStyle::serif_bold_font(), 32);
  close->set_custom_minimum_size({0, 82});
  WoodButton::look(WoodTone::Paper).apply(close);
  info_layer_->bind_close(close);
  info_layer_->hide();
}

// Clears what the last opening left, goes back to the top and fades the layer in. True means
// info_content_ is ready for the caller's controls, which have to be added after this call; false
// means there is no layer.
bool MarketPageFrame::open_info_popup(const std::string& title) {
  if (info_layer_ == nullptr) return false;
  info_title_->set_text(title);
  for (Node* child : info_content_->get_children())
    if (auto* c = dynamic_cast<gfx::Control*>(child)) discard(c);
  info_scroll_->set_v_scroll(0);
  info_layer_->show();
  info_layer_->set_modulate(UIStyle::COLOR_FADED);
  info_tween_ = create_tween();
  info_tween_->tween_property(info_layer_, gfx::ControlProperty::Alpha, 1.f, UIStyle::MOTION_CARD_IN);
  return true;
}

// The fade is stopped and the full tint restored, so closing in the middle of the fade does not
// leave the layer half transparent.
void MarketPageFrame::close_info_popup() {
  if (info_tween_) info_tween_->kill();
  info_layer_->set_modulate(UIStyle::COLOR_NO_TINT);
  info_layer_->hide();
}

}  // namespace tv::ui
