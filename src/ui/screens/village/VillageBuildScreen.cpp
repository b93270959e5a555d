/*
 * Runs the manor building page: the page's own selection, category and method are written into a
 * copy of the hub's snapshot, a view is built from that copy, and the bands, map and workbench are
 * redrawn from the view. Presses change the selection or send a manor command, then refresh, so
 * what is drawn comes from a snapshot taken after the command. A build that starts or completes
 * also locks the main button until the map's feedback ends or times out. Layout is worked out
 * separately from the screen size, and the guide's target is chosen again after each redraw.
 */
#include "ui/screens/village/VillageBuildScreen.h"
#include "ui/screens/village/VillageBuildScreenParts.h"

// Sections: rules · building · refresh and view · workbench · layout ·
// commands and presses · build feedback (the popups and the guide: VillageBuildScreenPopups.cpp).

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/GridContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/buttons/ActionChoiceList.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/components/status/TopStatusBar.h"
#include "ui/components/story/StoryTextCard.h"
#include "ui/components/village/BuildModalShell.h"
#include "ui/components/village/BuildingDetailCard.h"
#include "ui/components/village/ConstructionMaterialPopup.h"
#include "ui/components/village/ConstructionQueuePanel.h"
#include "ui/components/village/MapDragViewport.h"
#include "ui/components/village/VillageArt.h"
#include "ui/components/village/VillageBuildMapCard.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/guide_targets/GuideTargetIds.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/routing/AppRouter.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/village/VillageBuildViewModel.h"

namespace tv::ui {

using gfx::Color;
using gfx::Vec2;
using R = ViewReads;
using VM = VillageBuildViewModel;
using village_build::art;
using village_build::not_enough;

namespace {

// The whole list of types dispatch_manor lets through. A command whose type is absent here never
// reaches the hub and comes back as an empty object, so a new manor command needs an entry.
constexpr const char* MANOR_COMMAND_TYPES[] = {
    "manor.select_building",
    "manor.select_category",
    "manor.upgrade",
    "manor.repair",
    "manor.prepare_defense",
    "manor.complete_upgrade",
    "manor.mark_build_guide_seen",
};

// The header and resource bands: a dark strip with a bronze line under it.
gfx::StyleBoxFlat band_style() {
  // Only the fourth side has a width, which draws the line under the band and leaves the other
  // edges bare.
  return PaperPanel::board({.fill = UIStyle::COLOR_BUILD_PAGE_BAND,
                            .border = UIStyle::COLOR_BUILD_PAGE_BAND_LINE,
                            .border_sides = std::array<float, 4>{0, 0, 0, 2}});
}

// The main button: a gold pill that glows when the build is ready, a dark one otherwise.
void style_pill(gfx::Button* b, bool ready, bool compact) {
  const float margin = compact ? 3 : 8;  // two lines in the narrow page's 100 px
  // Both looks share border width, radius and margin, so the label keeps its place when the button
  // turns from dark to gold; only colours and the glow differ.
  const gfx::StyleBoxFlat pill = ready ? PaperPanel::board({.fill = UIStyle::COLOR_GRAIN_GOLD,
                                                            .border = UIStyle::COLOR_BUILD_PAGE_PILL_LINE,
                                                            .border_width = 2,
                                                            .radius = 40,
                                                            .margin = margin,
                                                            .shadow_size = 10,
                                                            .shadow = UIStyle::COLOR_BUILD_PAGE_PILL_GLOW})
                                       : PaperPanel::board({.fill = UIStyle::COLOR_FRAME_DARK_2,
                                                            .border = UIStyle::COLOR_MUD_WALL,
                                                            .border_width = 2,
                                                            .radius = 40,
                                                            .margin = margin});
  // The disabled text gets the same ink as the enabled one, so the lock during build feedback does
  // not recolour the label.
  const Color ink = ready ? UIStyle::COLOR_INK : UIStyle::COLOR_STORY_MUTED;
  ButtonLook::uniform(pill).text(ink).disabled_text(ink).apply(b);
}

// The workbench: a dark board in a bronze line; its inner margins follow the layout.
gfx::StyleBoxFlat workbench_style() {
  // No margin is set here: apply_layout wraps the style again with the margins of the narrow or
  // the wide page.
  return PaperPanel::board({.fill = UIStyle::COLOR_BUILD_PAGE_BENCH,
                            .border = UIStyle::COLOR_BUILD_PAGE_BENCH_LINE,
                            .border_width = 2,
                            .radius = 14});
}

// A working slot stands out by a gold line of 2 px, an idle one has a thin line of 1 px.
// render_slots gives the first to a button and the second to a plain panel.
gfx::StyleBoxFlat slot_style(bool busy) {
  return PaperPanel::board(
      {.fill = busy ? UIStyle::COLOR_BUILD_PAGE_SLOT_BUSY : UIStyle::COLOR_BUILD_PAGE_SLOT_IDLE,
       .border = busy ? UIStyle::COLOR_GRAIN_GOLD : UIStyle::COLOR_MUD_WALL,
       .border_width = busy ? 2.f : 1.f,
       .radius = 8,
       .margin = 6});
}

}  // namespace

// ============================================================================
// Rules
// ============================================================================

bool VillageBuildScreen::is_manor_command(const std::string& type) {
  // Compares a std::string with each entry, so the match is by content and must be exact: a longer
  // type that merely begins like an entry is refused.
  return std::any_of(std::begin(MANOR_COMMAND_TYPES), std::end(MANOR_COMMAND_TYPES),
                     [&](const char* t) { return type == t; });
}

// Sorts the workbench into one of six modes; the first test that holds wins. The button's text,
// the press handler and the guide all ask here, so they agree on what the button will do. An empty
// workbench falls through every test and gives "ready".
std::string VillageBuildScreen::primary_mode(const Value& wb) {
  const Value& action = R::section(wb, "primary_action");
  const std::string type = R::text(R::section(action, "command"), "type");
  // Once the command is to complete the work, costs no longer matter. A missing state counts as
  // locked here and gives "waiting", the opposite of the default used at the end of the method.
  if (type == "manor.complete_upgrade")
    return R::text(action, "state", "locked") == "available" ? "complete" : "waiting";
  // Either sign is enough: an action id beginning with "max_" or the selected building's own flag.
  if (starts_with(R::text(action, "id"), "max_") || R::flag(R::section(wb, "selected"), "is_max_level"))
    return "maxed";
  // Materials are searched through the whole list before conditions are looked at, so list order
  // does not matter: with labour short in the first row and wood short in the second, the mode is
  // still "missing_material".
  const Value& costs = R::list(wb, "costs");
  for (const Value& c : costs)
    if (c.is_object() && not_enough(c) && !R::flag(c, "is_condition")) return "missing_material";
  for (const Value& c : costs)
    if (c.is_object() && not_enough(c) && R::flag(c, "is_condition")) return "condition";
  // Costs may all be met while the action is held back for another reason; that also reads as
  // "condition". A missing state counts as available.
  if (R::text(action, "state", "available") != "available") return "condition";
  return "ready";
}

// Puts the wood and labour needs on the button's second line: needs of 20 and 2 give "木材20 · 劳力2".
// Other costs are left out, and with neither present the result is empty, which makes the button a
// single line.
std::string VillageBuildScreen::primary_cost_hint(const Value& costs) {
  std::vector<std::string> parts;
  for (const Value& c : costs) {
    // The rows are picked by their displayed label, so changing either label where the costs are
    // made would silently drop that row from the hint.
    const std::string label = R::text(c, "label");
    if (label == "木材" || label == "劳力") parts.push_back(label + R::text(c, "need"));
  }
  return join(parts, " · ");
}

// Words for the start of a build: 3 days give "工期3日", while zero or a negative number gives "已动土"
// with no length named.
std::string VillageBuildScreen::duration_hint(const Value& before) {
  int64_t days = 0;
  // Tests for the key, not its value: a duration_days of 0 is used as it stands, even when
  // build_days holds 4.
  if (before.contains("duration_days"))
    days = R::whole(before, "duration_days");
  else
    days = R::whole(before, "build_days");
  return days > 0 ? fmt("工期%d日", days) : std::string("已动土");
}

// Picks the icon by characters found anywhere in the weather text. Rain and thunder are tested
// before cloud, so "阴有雨" shows rain and not cloud.
std::string VillageBuildScreen::weather_asset(const std::string& w) {
  const auto has = [&](const char* s) { return w.find(s) != std::string::npos; };
  // Within wet weather, 雷 or 暴 turns rain into storm: "小雨" gives the rain icon, "暴雨" and "雷阵雨" the
  // storm icon.
  if (has("雨") || has("雷"))
    return art(has("雷") || has("暴") ? "icons/weather_storm.png" : "icons/weather_rain.png");
  if (has("云") || has("阴")) return art("icons/weather_cloudy.png");
  // Also the result for an empty text, which matches the "晴" that apply_view then gives the
  // picture as its name.
  return art("icons/weather_sunny.png");
}

// Chooses where to send the player for unmet conditions. The first row labelled 劳力 or 体力 decides,
// even when other rows stand before it; a list with neither leads to the role book, and an empty
// list to the village home without a focus.
Value VillageBuildScreen::condition_navigation(const Value& unmet) {
  for (const Value& row : unmet) {
    const std::string label = R::text(row, "label");
    // Labour carries a focus on recruiting, while 体力 opens the same route with no focus. With both
    // unmet, whichever comes first in the list is followed.
    if (label == "劳力")
      return Value{{"route", "village_home"}, {"params", {{"focus_id", "recruit_worker"}}}};
    if (label == "体力") return Value{{"route", "village_home"}, {"params", Value::object()}};
  }
  if (!unmet.empty()) return Value{{"route", "role_book"}, {"params", Value::object()}};
  return Value{{"route", "village_home"}, {"params", Value::object()}};
}

// Names the one thing the guide should point at next, as a kind and an id that point_guide turns
// into a widget. The order is building, then method, then main button; "none" takes the pointer
// away.
Value VillageBuildScreen::guide_step(const Value& view, const std::string& method_id) {
  const Value none{{"kind", "none"}, {"id", ""}};
  const std::string building = R::text(view, "mainline_building");
  if (building.empty()) return none;
  // The mainline building has to be selected first, because the workbench read below describes the
  // selected building and not the mainline one.
  if (R::text(R::section(view, "selected_building"), "id") != building)
    return Value{{"kind", "hotspot"}, {"id", building}};
  const Value& wb = R::section(view, "workbench");
  const std::string mode = primary_mode(wb);
  if (mode == "waiting" || mode == "maxed") return none;  // nothing to press here until the work is done
  // Materials first: the button opens where they are found.
  if (mode != "complete" && mode != "missing_material" &&
      !R::flag(R::section(wb, "construction_status"), "is_constructing")) {
    // The quickest method, so that the objective can be met today; its hands
    // come first when they are short (the condition popup leads to them).
    std::string fastest;
    // The zero is no real bound: the first method is taken because fastest is still empty, and
    // only later ones are compared. Days of 3, 1 and 1 choose the second method, since a tie keeps
    // the earlier one.
    int64_t best = 0;
    for (const Value& m : R::list(wb, "methods")) {
      if (!m.is_object()) continue;
      // A method that gives no days counts as 0, and so wins over those with a positive number.
      const int64_t days = R::whole(m, "days_required", 0);
      if (fastest.empty() || days < best) fastest = R::text(m, "id"), best = days;
    }
    // With the quickest method already chosen, or none on offer, the guide goes on to the main
    // button.
    if (!fastest.empty() && fastest != method_id) return Value{{"kind", "method"}, {"id", fastest}};
  }
  return Value{{"kind", "primary"}, {"id", ""}};
}

// ============================================================================
// Building
// ============================================================================

VillageBuildScreen::VillageBuildScreen() : Control("VillageBuildScreen") {
  set_full_rect();
  set_clip_contents(true);
  set_meta(RoutedScreen::OWNS_PAGE_BACK_META, true);
  // The widgets are made in the constructor, before a hub or parameters exist, so setup, refresh
  // and apply_layout can use the member pointers without null checks.
  build();
}

VillageBuildScreen::~VillageBuildScreen() = default;

// Makes the fixed frame of the page once; the texts put in here are only placeholders until
// apply_view runs. The order of adding to main_ is the order of the bands from top to bottom. The
// parents own the widgets, and the members are plain pointers into the tree.
void VillageBuildScreen::build() {
  auto* bg = add_child(std::make_unique<gfx::ColorRect>(UIStyle::COLOR_BUILD_PAGE, "Backdrop"));
  bg->set_full_rect();
  bg->set_mouse_filter(gfx::MouseFilter::Ignore);
  safe_ = add_child(std::make_unique<gfx::MarginContainer>("SafeAreaMargin"));
  safe_->set_full_rect();
  main_ = safe_->add_child(std::make_unique<gfx::VBoxContainer>("MainVBox"));
  main_->set_separation(8);

  // Header band: back, title, day and weather.
  header_band_ = main_->add_child(std::make_unique<gfx::PanelContainer>("HeaderBand"));
  header_band_->set_style(band_style());
  auto* header = header_band_->add_child(std::make_unique<gfx::HBoxContainer>("HeaderRow"));
  header->set_separation(28);
  back_ = VillageArt::button(header, "BackButton", "←", "dark", {128, 128});
  back_->set_font(UIStyle::sans_bold_font(), 44);
  back_->set_tooltip_text("返回");
  back_->pressed.connect(this, [this] { go_back(); });
  auto* title_block = header->add_child(std::make_unique<gfx::VBoxContainer>("TitleBlock"));
  title_block->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  title_block->set_alignment(gfx::BoxAlignment::Center);
  title_ = KitText::add(title_block, TextRole::Body, VM::page_title(), "TitleLabel")
               ->sized(44)
               ->tinted(UIStyle::COLOR_GRAIN_GOLD);
  title_->set_font_role(UIStyle::serif_bold_font());
  subtitle_ = KitText::add(title_block, TextRole::Body, VM::PAGE_SUBTITLE, "SubtitleLabel")
                  ->tinted(UIStyle::COLOR_STORY_MUTED);
  weather_block_ = header->add_child(std::make_unique<gfx::HBoxContainer>("WeatherBlock"));
  // The member has a more general type than the box just created, hence the cast; it holds only
  // while this widget is made as an HBoxContainer.
  static_cast<gfx::HBoxContainer*>(weather_block_)->set_separation(10);
  // An empty holder with a fixed size: apply_view clears it and puts a new picture in, so the
  // texts beside it do not shift.
  weather_icon_holder_ = weather_block_->add_child(std::make_unique<gfx::Control>("WeatherIcon"));
  weather_icon_holder_->set_custom_minimum_size({56, 56});
  weather_icon_holder_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  auto* dw = weather_block_->add_child(std::make_unique<gfx::VBoxContainer>("DayWeather"));
  dw->set_alignment(gfx::BoxAlignment::Center);
  day_ = KitText::add(dw, TextRole::Body, "", "DayLabel")->tinted(UIStyle::COLOR_STORY_TEXT);
  weather_ = KitText::add(dw, TextRole::Body, "", "WeatherLabel")->tinted(UIStyle::COLOR_STORY_MUTED);

  // The status bar's chips are the resource band's; the bar itself stays out of the way.
  status_bar_ = main_->add_child(std::make_unique<TopStatusBar>());
  status_bar_->set_name("TopStatusBar");
  // Hidden, it is skipped when apply_layout adds up the bands' heights, so it costs the map no
  // room, though apply_view still feeds it.
  status_bar_->hide();

  resource_band_ = main_->add_child(std::make_unique<gfx::PanelContainer>("ResourceBand"));
  resource_band_->set_style(band_style());
  resources_ = resource_band_->add_child(std::make_unique<gfx::GridContainer>("ResourceGrid"));
  resources_->set_columns(4);
  resources_->set_h_separation(12);

  objective_band_ = main_->add_child(std::make_unique<gfx::PanelContainer>("ObjectiveBand"));
  objective_band_->set_style(PaperPanel::margined(
      PaperPanel::reshaped(PaperPanel::parchment(UIStyle::COLOR_GRAIN_GOLD, UIStyle::COLOR_CARD_PAPER, 0),
                           {.radius = 10}),
      22, 6));
  auto* orow = objective_band_->add_child(std::make_unique<gfx::HBoxContainer>("ObjectiveRow"));
  orow->set_separation(16);
  objective_title_ = KitText::add(orow, TextRole::Body, VM::IDLE_OBJECTIVE, "ObjectiveTitle");
  objective_title_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  // Ellipsis and clipping together let a long objective shorten itself, so that it does not push
  // the status out of the band.
  objective_title_->set_ellipsis(true);
  objective_title_->set_clip_text(true);
  objective_status_ =
      KitText::add(orow, TextRole::Body, "待开工", "ObjectiveStatus")->tinted(UIStyle::COLOR_STAMP_RED);

  auto* tabs_margin = main_->add_child(std::make_unique<gfx::MarginContainer>("CategoryTabsMargin"));
  tabs_margin->set_margin(gfx::Side::Left, 12);
  tabs_margin->set_margin(gfx::Side::Right, 12);
  tabs_ = tabs_margin->add_child(std::make_unique<gfx::HBoxContainer>("CategoryTabs"));
  tabs_->set_separation(8);

  map_ = main_->add_child(std::make_unique<VillageBuildMapCard>());
  map_->building_selected.connect(this, [this](const std::string& id) { on_building_selected(id); });
  // The costs are read from view_ at the moment of the press, not captured here, so they are those
  // of the latest refresh.
  map_->material_guidance_requested.connect(this, [this](const Value& cost) {
    show_missing_material_popup(R::list(R::section(view_, "workbench"), "costs"), cost);
  });
  // Only raises a flag. _process sees it and ends the feedback there, so the refresh that sets up
  // the map again does not run inside the map's own signal.
  map_->build_feedback_finished.connect(this, [this](const std::string&) { feedback_done_ = true; });

  // Workbench.
  workbench_ = main_->add_child(std::make_unique<gfx::PanelContainer>("Workbench"));
  workbench_->set_style(workbench_style());
  auto* wc = workbench_->add_child(std::make_unique<gfx::VBoxContainer>("WorkbenchColumn"));
  wc->set_separation(12);
  auto* wt = wc->add_child(std::make_unique<gfx::HBoxContainer>("WorkbenchTitleRow"));
  bench_title_ = KitText::add(wt, TextRole::Body, "营建 · 营建工台", "WorkbenchTitle")
                     ->sized(38)
                     ->tinted(UIStyle::COLOR_GRAIN_GOLD);
  bench_title_->set_font_role(UIStyle::serif_bold_font());
  bench_title_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  bench_title_->set_clip_text(true);
  bench_counter_ =
      KitText::add(wt, TextRole::Body, "施工队列 0/2", "QueueCounter")->tinted(UIStyle::COLOR_STORY_TEXT);
  steps_ = wc->add_child(std::make_unique<gfx::HBoxContainer>("StepRow"));
  steps_->hide();
  slots_ = wc->add_child(std::make_unique<gfx::HBoxContainer>("WorkerSlots"));
  slots_->set_separation(12);
  preview_ = wc->add_child(std::make_unique<gfx::HBoxContainer>("EffectPreview"));
  preview_->set_separation(8);
  methods_ = wc->add_child(std::make_unique<gfx::HBoxContainer>("MethodRow"));
  methods_->set_separation(10);
  action_row_ = wc->add_child(std::make_unique<gfx::HBoxContainer>("ActionRow"));
  action_row_->set_alignment(gfx::BoxAlignment::Center);
  second_back_ = VillageArt::button(action_row_, "SecondBackButton", "返回", "dark", {0, 0});
  second_back_->hide();
  second_back_->set_mouse_filter(gfx::MouseFilter::Ignore);
  guide_button_ = VillageArt::button(action_row_, "GuideButton", "营建簿", "dark", {160, 100});
  guide_button_->pressed.connect(this, [this] { show_build_guide(); });
  primary_ = action_row_->add_child(std::make_unique<gfx::Button>("落槌开工", "PrimaryBuildButton"));
  primary_->set_font(UIStyle::serif_bold_font(), 30);
  primary_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  primary_->pressed.connect(this, [this] { on_primary(); });
  // A first look only; update_primary_button styles the pill again from the mode and the page's
  // width.
  style_pill(primary_, true, false);
  detail_button_ = VillageArt::button(action_row_, "DetailButton", "工事详情", "dark", {160, 100});
  detail_button_->pressed.connect(this, [this] { show_detail_layer(true); });

  // The building's details, its other actions and the queue, over the page when asked for.
  detail_layer_ = add_child(std::make_unique<BuildModalShell>("DetailLayer", 0.7f, "关闭"));
  // The layer is a child of the screen and not of main_, so it lies over the bands and its height
  // stays out of the sum in apply_layout.
  detail_layer_->set_title("工事详情");
  detail_layer_->set_z_index(40);
  detail_layer_->dismissed.connect(this, [this] { show_detail_layer(false); });
  detail_card_ = detail_layer_->content()->add_child(std::make_unique<BuildingDetailCard>());
  action_list_ = detail_layer_->content()->add_child(std::make_unique<ActionChoiceList>());
  action_list_->set_name("ActionChoiceList");
  // A locked action reports its press too: on_action sends its command, and if the hub blocks it
  // the player is shown the reason.
  action_list_->emit_locked_actions = true;
  action_list_->action_selected.connect(this, [this](const Value& a) { on_action(a); });
  queue_panel_ = detail_layer_->content()->add_child(std::make_unique<ConstructionQueuePanel>());
  tech_path_ = detail_layer_->content()->add_child(std::make_unique<gfx::Control>("BuildTechPathPanel"));
  tech_path_->hide();
  detail_layer_->hide();
}

// Runs on every entry to the tree. Only the first one fills the page; a later one lays it out,
// registers the back button again and keeps the view it already has.
void VillageBuildScreen::_enter_tree() {
  apply_layout();
  // Leaving the tree took this page's entries out of the guide's registry.
  GuideTargetRegistry::widgets().register_target(guide_ids::PAGE_BACK, back_);
  if (built_) {
    // The guide is pointed again from the held view, without a new snapshot; fresh data comes with
    // the next setup or refresh.
    if (hub_ != nullptr) point_guide();
    return;
  }
  // Set before the hub is tested, so a page entered without a hub can still be filled later: setup
  // refreshes once this flag is true.
  built_ = true;
  if (hub_ == nullptr) {
    log::warning(NO_HUB_WARNING);
    return;
  }
  refresh();
}

void VillageBuildScreen::_exit_tree() {
  // Leaving in the middle of a build's feedback unlocks the button and drops the pending
  // follow-up. Without it the page would come back still locked, and a completion popup could open
  // on a page that was left.
  end_feedback(false);
  map_->cancel_build_feedback();
}

void VillageBuildScreen::_resized() { apply_layout(); }

gfx::Control* VillageBuildScreen::get_atmosphere_target() { return map_; }

void VillageBuildScreen::on_route_activated() {
  // Undoes on_route_deactivated: the back button's entry returns, and point_guide chooses the
  // mainline target anew, now that the page is in front.
  GuideTargetRegistry::widgets().register_target(guide_ids::PAGE_BACK, back_);
  if (built_ && hub_ != nullptr) point_guide();
}

void VillageBuildScreen::on_route_deactivated() {
  // Hidden in the cache, the page holds none of the guide's entries.
  GuideTargetRegistry& guide = GuideTargetRegistry::widgets();
  guide.unregister_target(guide_ids::PAGE_BACK, back_);
  if (guide_pick_ != nullptr) guide.unregister_target(guide_ids::MAINLINE_ACTION, guide_pick_);
  // Forgotten as well as withdrawn, so that the next point_guide does not try to withdraw the same
  // widget again.
  guide_pick_ = nullptr;
  // Null for both only withdraws the card button now registered, if there is one, and puts nothing
  // in its place.
  register_card(nullptr, nullptr);
}

// Takes a building to focus from the route. The local selection is set before the hub is tested,
// so it is kept even when no hub is there yet and the next refresh uses it.
void VillageBuildScreen::setup(const Value& params) {
  const std::string focus = R::text(params, "focus_id");
  // Parameters without a focus leave focus_id_ as it was, and the line below then selects that
  // building again.
  if (!focus.empty()) focus_id_ = focus;
  if (!focus_id_.empty()) selected_id_ = focus_id_;
  if (hub_ == nullptr) {
    log::warning(NO_HUB_WARNING);
    return;
  }
  // Sent before the refresh, so the snapshot read there is taken after the hub has handled the
  // selection.
  if (!focus_id_.empty())
    dispatch_manor(Value{{"type", "manor.select_building"}, {"building_id", focus_id_}});
  // Before the first entry nothing is refreshed here; _enter_tree does it once the page is in the
  // tree.
  if (built_) refresh();
}

gfx::Control* VillageBuildScreen::open_modal() const { return modal_; }

// ============================================================================
// Refresh and view
// ============================================================================

void VillageBuildScreen::refresh() {
  // Without a hub the old view and widgets stay as they are.
  if (hub_ == nullptr) return;
  Value snapshot = *hub_->snapshot();  // our own copy: the cached snapshot is shared
  // Replaces whatever the snapshot holds under this key with the page's own choices. A chosen
  // method in particular is known only here until an upgrade is sent, so the view could not show
  // it otherwise.
  snapshot["manor_ui"] = Value{{"selected_building_id", selected_id_},
                               {"active_category", category_},
                               {"selected_method_id", method_id_}};
  view_ = VM::build_view(snapshot);
  apply_view();
}

// Hands view_ out to the widgets. The map and the method buttons are set up before the guide is
// pointed, because point_guide looks its target up among them.
void VillageBuildScreen::apply_view() {
  status_bar_->setup(R::section(view_, "top_status"));
  const Value& header = R::section(view_, "header");
  title_->set_text(R::text(header, "title", VM::page_title()));
  subtitle_->set_text(R::text(header, "subtitle", VM::PAGE_SUBTITLE));
  day_->set_text(R::text(header, "day_text"));
  weather_->set_text(R::text(header, "weather_text"));
  VillageArt::clear(weather_icon_holder_);
  const std::string weather_text = R::text(header, "weather_text");
  VillageArt::picture(weather_icon_holder_, "Icon", weather_asset(weather_text),
                      weather_text.empty() ? "晴" : weather_text, 56, UIStyle::COLOR_STATUS_WARNING)
      ->set_full_rect();
  render_resources(R::list(header, "resources"));
  const Value& objective = R::section(view_, "objective");
  objective_title_->set_text(R::text(objective, "title", VM::IDLE_OBJECTIVE));
  objective_status_->set_text(R::text(objective, "status", "待开工"));

  const Value& wb = R::section(view_, "workbench");
  // A copy, because the queue and the selected building are added to it for the map; view_ keeps
  // its own shape.
  Value scene = R::copy_dict(view_, "scene");
  scene["queue"] = R::copy_dict(view_, "queue");
  const Value& wsel = R::section(wb, "selected");
  // The workbench's record of the selected building is preferred, and the page's general one
  // stands in when it is empty.
  scene["selected_building"] = wsel.empty() ? R::copy_dict(view_, "selected_building") : wsel;
  // The view may settle on another building than the one asked for, for instance when none was
  // chosen yet. Taking its id back keeps the next refresh and command on the building that is
  // shown; the id from selected_building, read just below, has the last word.
  if (!R::text(scene, "selected_building_id").empty()) selected_id_ = R::text(scene, "selected_building_id");
  map_->setup(scene);
  const std::string shown = R::text(R::section(view_, "selected_building"), "id");
  if (!shown.empty()) selected_id_ = shown;

  render_workbench();
  render_tabs(R::list(view_, "category_tabs"));
  detail_card_->setup(R::section(view_, "selected_building"));
  // Copied so that the layout flag can be added to each row without altering view_.
  Value actions = R::list(view_, "actions");
  for (Value& a : actions)
    if (a.is_object()) a["narrow_stack_layout"] = true;  // long refusals read under the title
  action_list_->setup(actions);
  queue_panel_->setup(R::section(view_, "queue"));
  tech_path_->hide();
  // Last, since the method buttons were replaced above and the guide must get one of the new ones.
  point_guide();
}

// Turns guide_step's answer into a registered widget. guide_pick_ remembers which one, because
// withdrawing an entry needs the widget as well as the id. With no step or no matching widget the
// entry is withdrawn.
void VillageBuildScreen::point_guide() {
  GuideTargetRegistry& guide = GuideTargetRegistry::widgets();
  // A hidden (cached) page points at nothing: the guide works on the page in front.
  const Value step = is_visible_in_tree() ? guide_step(view_, method_id_) : Value::object();
  // Dropped first, so that a request left from an earlier step cannot make _process move the map
  // back to a building no longer wanted.
  centre_pending_.clear();
  const std::string kind = R::text(step, "kind"), id = R::text(step, "id");
  gfx::Control* pick = nullptr;
  if (kind == "primary") {
    pick = primary_;
  } else if (kind == "method") {
    // The button can be missing, as the row holds no method buttons while work is under way; null
    // then withdraws the entry.
    const auto it = method_buttons_.find(id);
    pick = it != method_buttons_.end() ? it->second : nullptr;
  } else if (kind == "hotspot") {
    // Depends on the map naming its hotspots "BuildNode_" plus the building id. If the hotspot is
    // not there yet, the pending id set below still lets _process look for it again.
    pick = dynamic_cast<gfx::Control*>(map_->map_frame()->find_child("BuildNode_" + id, true));
    centre_pending_ = id;  // in view, once the map has laid out and centred on its selection
  }
  if (pick == nullptr) {
    if (guide_pick_ != nullptr) guide.unregister_target(guide_ids::MAINLINE_ACTION, guide_pick_);
    guide_pick_ = nullptr;
    return;
  }
  guide.register_target(guide_ids::MAINLINE_ACTION, pick);
  guide_pick_ = pick;
}

// Keeps at most one card button registered: the earlier one is withdrawn before the new one is
// stored, and a null button leaves none.
void VillageBuildScreen::register_card(const char* target_id, gfx::Control* button) {
  if (card_button_ != nullptr) GuideTargetRegistry::widgets().unregister_target(card_target_, card_button_);
  card_button_ = button;
  card_target_ = target_id;
  if (button != nullptr) GuideTargetRegistry::widgets().register_target(target_id, button);
}

void VillageBuildScreen::render_resources(const Value& chips) {
  VillageArt::clear(resources_);
  for (const Value& c : chips) {
    if (!c.is_object()) continue;
    auto* cell = resources_->add_child(std::make_unique<gfx::HBoxContainer>("ResourceCell"));
    cell->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    cell->set_separation(8);
    const std::string title = R::text(c, "title", "资源");
    VillageArt::picture(cell, "ResourceIcon", R::text(c, "icon"), title, 54, UIStyle::COLOR_MUD_WALL);
    auto* col = cell->add_child(std::make_unique<gfx::VBoxContainer>("ResourceTexts"));
    col->set_alignment(gfx::BoxAlignment::Center);
    col->set_separation(0);
    KitText::add(col, TextRole::Body, title, "ResourceTitle")->tinted(UIStyle::COLOR_STORY_MUTED);
    std::string value = R::text(c, "value", "0");
    // The limit is added only when there is one: 120 with a maximum of 200 reads "120/200", and
    // without a maximum just "120".
    if (!R::text(c, "max").empty()) value += "/" + R::text(c, "max");
    KitText::add(col, TextRole::Tag, value, "ResourceValue")
        ->tinted(R::text(c, "status") == "warning" ? UIStyle::COLOR_STAMP_RED : UIStyle::COLOR_STORY_TEXT);
  }
}

void VillageBuildScreen::render_tabs(const Value& tabs) {
  VillageArt::clear(tabs_);
  for (const Value& t : tabs) {
    if (!t.is_object()) continue;
    const std::string id = R::text(t, "id");
    // The open category in the selected method's look, so the row says which one the map is on.
    gfx::Button* b =
        VillageArt::button(tabs_, "Tab_" + id, R::text(t, "label"), R::flag(t, "active") ? "yellow" : "dark",
                           {0, compact_ ? 56.f : 64.f}, compact_ ? 4.f : 0.f);
    b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    // The id is captured by value, because the row it was read from may be gone when the press
    // comes. The same holds for the slots and methods below.
    b->pressed.connect(this, [this, id] { on_category(id); });
  }
  const bool shown = tabs_->get_child_count() > 0;
  // Only a real change calls for a new layout. apply_layout can itself call render_tabs when the
  // width class changes, so this test and the one there keep the two from calling each other
  // without end: the second pass finds nothing changed.
  const bool changed = shown != tabs_->is_visible();
  tabs_->set_visible(shown);
  if (changed) apply_layout();  // the map gives the row its room, or takes it back
}

// ============================================================================
// Workbench
// ============================================================================

void VillageBuildScreen::render_workbench() {
  // Reads only view_, so apply_layout can call it again after a width change without a new
  // snapshot.
  const Value& wb = R::section(view_, "workbench");
  const Value& selected = R::section(wb, "selected");
  bench_title_->set_text(fmt("%s · 营建工台", R::text(selected, "name", "营建")));
  bench_counter_->set_text(
      fmt("施工队列 %d/%d", R::whole(wb, "busy_count", 0), R::whole(wb, "slot_count", 2)));
  VillageArt::clear(steps_);
  steps_->hide();
  render_slots(R::list(wb, "slots"));
  render_effect_preview(selected);
  render_methods(wb);
  update_primary_button(wb);
}

// Draws at most two slots. Rows that are not objects are skipped without counting, so a null
// followed by three slots still shows the first two of those three.
void VillageBuildScreen::render_slots(const Value& slots) {
  VillageArt::clear(slots_);
  int shown = 0;
  for (const Value& s : slots) {
    if (shown >= 2) break;
    if (!s.is_object()) continue;
    ++shown;
    const bool busy = R::flag(s, "busy");
    const std::string building = R::text(s, "building_id");
    gfx::Control* slot = nullptr;
    // A working slot is a button that leads to its site; an idle one is a panel that takes no
    // presses, since there is nothing to go to.
    if (busy) {
      auto* b = slots_->add_child(std::make_unique<gfx::Button>("", fmt("WorkerSlot%d", int64_t(shown))));
      ButtonLook::of(slot_style(true)).apply(b);
      b->set_tooltip_text("点击查看该工地");
      b->pressed.connect(this, [this, building] { on_worker_slot(building); });
      slot = b;
    } else {
      auto* p = slots_->add_child(std::make_unique<gfx::PanelContainer>(fmt("WorkerSlot%d", int64_t(shown))));
      p->set_style(slot_style(false));
      p->set_mouse_filter(gfx::MouseFilter::Ignore);
      slot = p;
    }
    slot->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    slot->set_custom_minimum_size({0, compact_ ? 58.f : 68.f});
    auto* row = slot->add_child(std::make_unique<gfx::HBoxContainer>("SlotRow"));
    row->set_full_rect(6);
    row->set_separation(8);
    // The row lies over the button, so it must let presses through to it.
    row->set_mouse_filter(gfx::MouseFilter::Ignore);
    const std::string name = R::text(s, "name", "空闲队列");
    // A busy slot shows its building in scaffolding; an idle one the add mark.
    const float side = compact_ ? 40 : 48;
    // The scaffolding needs to know which building it stands for. A busy slot without an id falls
    // back to the ordinary picture under the slot's name.
    gfx::Control* icon = busy && !building.empty()
                             ? VillageArt::building(row, "SlotIcon", R::text(s, "icon"), building,
                                                    StandInBuildings::State::Scaffold, 0,
                                                    {std::round(side * StandInBuildings::ASPECT), side})
                             : VillageArt::picture(row, "SlotIcon", R::text(s, "icon", art("icons/add.png")),
                                                   busy ? name : "＋", side,
                                                   busy ? UIStyle::COLOR_STAMP_RED : UIStyle::COLOR_MUD_WALL);
    icon->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
    gfx::Label* n = KitText::add(row, TextRole::Body, name, "SlotName")->tinted(UIStyle::COLOR_STORY_TEXT);
    n->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    n->set_ellipsis(true);
    n->set_clip_text(true);
    n->set_v_align(gfx::VAlign::Center);
    gfx::Label* st = KitText::add(row, TextRole::Body, R::text(s, "state", "空闲"), "SlotState")
                         ->tinted(busy ? UIStyle::COLOR_GRAIN_GOLD : UIStyle::COLOR_STORY_MUTED);
    st->set_v_align(gfx::VAlign::Center);
  }
}

void VillageBuildScreen::render_effect_preview(const Value& selected) {
  VillageArt::clear(preview_);
  const Value& rows = R::section(selected, "effect_rows");
  Value current = R::list(rows, "current"), next = R::list(rows, "next");
  // With no rows for the current level both sides are replaced, even if the next level has rows,
  // so a lone sentence is never set against a table of figures.
  if (current.empty()) {
    current = Value::array({Value{{"label", "当前效果"}, {"value_text", R::text(selected, "effect")}}});
    next = Value::array({Value{{"label", "升级预览"}, {"value_text", R::text(selected, "upgrade_effect")}}});
  }
  const int64_t level = R::whole(selected, "current_level", 0);
  // Draws one side of the comparison. Both calls below share it, so the two panels keep the same
  // build; a gain is added only to rows that carry a delta.
  auto panel = [this](const char* name, const std::string& title, const Value& list) {
    auto* p = preview_->add_child(std::make_unique<gfx::PanelContainer>(name));
    p->set_style(
        PaperPanel::board({.fill = UIStyle::COLOR_BUILD_PAGE_EFFECT_PANEL, .radius = 8, .margin = 10}));
    p->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    auto* col = p->add_child(std::make_unique<gfx::VBoxContainer>("Rows"));
    col->set_separation(4);
    KitText::add(col, TextRole::Body, title, "PanelTitle")->tinted(UIStyle::COLOR_GRAIN_GOLD);
    for (const Value& r : list) {
      if (!r.is_object()) continue;
      auto* row = col->add_child(std::make_unique<gfx::HBoxContainer>("EffectRow"));
      gfx::Label* l = KitText::add(row, TextRole::Body, R::text(r, "label"), "EffectLabel")
                          ->tinted(UIStyle::COLOR_STORY_MUTED);
      l->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
      l->set_ellipsis(true);
      l->set_clip_text(true);
      KitText::add(row, TextRole::Body, R::text(r, "value_text"), "EffectValue")
          ->tinted(UIStyle::COLOR_STORY_TEXT);
      const std::string delta = R::text(r, "delta_text");
      if (!delta.empty()) {
        row->set_separation(14);
        KitText::add(row, TextRole::Body, delta, "EffectDelta")->tinted(UIStyle::COLOR_BUILD_PAGE_GAIN);
      }
    }
  };
  panel("CurrentPanel", fmt("当前 %d级", level), current);
  gfx::Label* arrow =
      KitText::add(preview_, TextRole::Body, "→", "Arrow")->sized(30)->tinted(UIStyle::COLOR_GRAIN_GOLD);
  arrow->set_custom_minimum_size({30, 0});
  arrow->set_v_align(gfx::VAlign::Center);
  panel("NextPanel",
        R::flag(selected, "is_max_level") ? std::string("已臻完善")
                                          : fmt("升至 %d级", R::whole(selected, "target_level", level + 1)),
        next);
}

void VillageBuildScreen::render_methods(const Value& wb) {
  VillageArt::clear(methods_);
  // The map holds pointers to the buttons just cleared, so it must be emptied with them, or
  // point_guide could pick up one that is gone.
  method_buttons_.clear();
  const Value& selected = R::section(wb, "selected");
  Value status = R::copy_dict(wb, "construction_status");
  // The workbench's own status comes first; the selected building's is used when that is empty.
  if (status.empty()) status = R::copy_dict(selected, "construction_status");
  const float prefix_w = compact_ ? 58.f : 68.f;
  // While work is under way the method can no longer be chosen, so one line of progress takes the
  // place of the buttons and method_buttons_ stays empty.
  if (R::flag(status, "is_constructing")) {
    KitText::add(methods_, TextRole::Body, "状态", "MethodPrefix")
        ->tinted(UIStyle::COLOR_STORY_MUTED)
        ->set_custom_minimum_size({prefix_w, 0});
    gfx::Label* line = KitText::add(methods_, TextRole::Body,
                                    fmt("当前%s · %s（工法 %s）", R::text(status, "status_text", "施工中"),
                                        R::text(status, "remaining_time_text", "正在施工推进中"),
                                        R::text(status, "method_label", "稳扎稳打")),
                                    "ConstructionLine")
                           ->tinted(UIStyle::COLOR_GRAIN_GOLD);
    line->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    line->set_ellipsis(true);
    line->set_clip_text(true);
    methods_->show();
    return;
  }
  const Value& methods = R::list(wb, "methods");
  methods_->set_visible(!methods.empty());
  if (methods.empty()) return;
  KitText::add(methods_, TextRole::Body, "工法", "MethodPrefix")
      ->tinted(UIStyle::COLOR_STORY_MUTED)
      ->set_custom_minimum_size({prefix_w, 0});
  for (const Value& m : methods) {
    if (!m.is_object()) continue;
    // A method without an id counts as "normal", the value to which selecting another building
    // resets method_id_.
    const std::string id = R::text(m, "id", "normal");
    const bool on = id == method_id_;
    gfx::Button* b =
        VillageArt::button(methods_, "Method_" + id, R::text(m, "label", "工法"), on ? "yellow" : "dark",
                           {0, compact_ ? 56.f : 64.f}, compact_ ? 4.f : 0.f);
    b->set_tooltip_text(R::text(m, "description"));
    b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    b->pressed.connect(this, [this, id] { on_method(id); });
    method_buttons_[id] = b;
  }
}

// Writes the main button's words for the mode primary_mode gives, so that text and press agree. A
// ready build needing 20 wood and 2 labour reads "落槌开工" over "木材20 · 劳力2".
void VillageBuildScreen::update_primary_button(const Value& wb) {
  const std::string mode = primary_mode(wb);
  const Value& action = R::section(wb, "primary_action");
  const std::string type = R::text(R::section(action, "command"), "type");
  // Only the modes for missing materials and unmet conditions use this title: an upgrade keeps its
  // fixed wording there, any other action brings its own.
  const std::string title =
      type == "manor.upgrade" ? std::string("落槌开工") : R::text(action, "title", "验收落成");
  std::string first, second;
  if (mode == "complete") {
    first = "验收落成", second = "木石已稳";
  } else if (mode == "waiting") {
    first = "等待木石沉稳", second = "工期未到";
  } else if (mode == "maxed") {
    first = "本章已达满级", second = "无需继续投入";
  } else if (mode == "missing_material") {
    first = title, second = "查看缺少材料";
  } else if (mode == "condition") {
    first = title, second = "条件未齐";
  } else {
    first = "落槌开工", second = primary_cost_hint(R::list(wb, "costs"));
  }
  primary_->set_text(second.empty() ? first : first + "\n" + second);
  style_pill(primary_, mode == "ready" || mode == "complete", compact_);
  // Only running feedback disables the button. Short materials or unmet conditions leave it open
  // to presses, because the press is what shows the player the popup with what is lacking. Reading
  // the flag here also keeps a refresh during feedback from unlocking it.
  primary_->set_disabled(feedback_busy_);
}

// ============================================================================
// Layout
// ============================================================================

void VillageBuildScreen::apply_layout() {
  // Sizes every band from the screen. It runs on entry, on each resize and when the tab row
  // appears or goes. The nominal heights come first; the map's final height is then cut to what
  // the other bands really need.
  Vec2 screen = size();
  // Before its first layout the control has no size of its own, so the viewport's is used. If that
  // is unknown too, nothing is changed and a later resize does the work.
  if ((screen.x <= 1 || screen.y <= 1) && viewport() != nullptr) screen = viewport()->size();
  if (screen.x <= 1 || screen.y <= 1) return;
  const bool was_compact = compact_;
  compact_ = screen.x < 760;
  // Before the first view there are no rows to rebuild. compact_ already has its new value here,
  // so a nested call from render_tabs does not come through this branch again.
  if (compact_ != was_compact && !view_.empty()) {
    // The rows that size by the page's width are built anew at the new width.
    render_workbench();
    render_tabs(R::list(view_, "category_tabs"));
  }
  // Measured against 1080 by 1920 and never above 1, so larger screens do not widen the top inset:
  // 720 by 1280 gives about 0.67.
  const float scale = std::clamp(std::min(screen.x / 1080.f, screen.y / 1920.f), 0.5f, 1.0f);
  const float safe_top = std::max(18.f, std::round(42 * scale));
  // At full scale the safe top is 42 and the inset 29. At 720 by 1280 the safe top is 28, whose
  // share rounds to 20, and the floor of 22 applies.
  const float inset = std::max(22.f, std::round(0.7f * safe_top));
  const float core = compact_ ? 102 : 116, resource = compact_ ? 86 : 96, objective = compact_ ? 58 : 64;
  const float header = inset + core + 12;
  const float tabs = tabs_->is_visible() ? 64 + 8 : 0;
  // For 1080 by 1920 with tabs shown: the header is 29 + 116 + 12 = 157, and with 96, 64, 24 and
  // 72 the sum is 413.
  const float chrome = header + resource + objective + 24 + tabs;
  // On a 1920 px high wide page 0.31 gives 595, lifted to the floor of 596. On a 1280 px high
  // narrow page 0.43 gives 550, lifted to 560.
  float workbench = std::clamp(screen.y * (compact_ ? 0.43f : 0.31f), compact_ ? 560.f : 596.f, 640.f);
  // The height the map would like: 1920 - 413 - 596 - 40 = 871 on the wide page. On the 720 by
  // 1280 page only 256 is left, so the floor of 320 is asked for; the real room below may still
  // cut it.
  const float map = std::max(compact_ ? 320.f : 640.f,
                             std::max(1.f, screen.y - chrome) - workbench - (compact_ ? 88.f : 40.f));
  header_band_->set_style(
      PaperPanel::margined(band_style(), compact_ ? 20.f : 28.f, inset, compact_ ? 12.f : 18.f, 10));
  header_band_->set_custom_minimum_size({0, header});
  // The cast relies on the back button being a direct child of the header row. The title's parent
  // and the workbench's first child, used further down, are tied to build's structure in the same
  // way.
  static_cast<gfx::HBoxContainer*>(back_->get_parent())->set_separation(compact_ ? 28 : 52);
  back_->set_custom_minimum_size(compact_ ? Vec2{108, 108} : Vec2{128, 128});
  title_->set_font_size(compact_ ? 38 : 44);
  // The narrow page gives up the subtitle and the weather, so that the back button and title have
  // the row to themselves.
  subtitle_->set_visible(!compact_);
  weather_block_->set_visible(!compact_);
  static_cast<gfx::Control*>(title_->get_parent())->set_custom_minimum_size({compact_ ? 210.f : 320.f, 0});
  resource_band_->set_style(PaperPanel::margined(band_style(), 16, 8));
  resource_band_->set_custom_minimum_size({0, resource});
  objective_band_->set_custom_minimum_size({0, objective});

  workbench_->set_style(compact_ ? PaperPanel::margined(workbench_style(), 16, 12)
                                 : PaperPanel::margined(workbench_style(), 22, 18, 20));
  static_cast<gfx::VBoxContainer*>(workbench_->get_child(0))->set_separation(compact_ ? 8 : 12);
  action_row_->set_separation(compact_ ? 12 : 24);
  primary_->set_custom_minimum_size(compact_ ? Vec2{300, 100} : Vec2{360, 122});
  primary_->set_font(UIStyle::serif_bold_font(), compact_ ? UIStyle::FONT_MIN_READABLE : 30);
  // The pill's margin depends on the width, so it is styled again. With an empty view_, as on the
  // first entry, the mode is "ready" and the button shows one line.
  update_primary_button(R::section(view_, "workbench"));
  guide_button_->set_custom_minimum_size(compact_ ? Vec2{124, 84} : Vec2{160, 100});
  detail_button_->set_custom_minimum_size(compact_ ? Vec2{124, 84} : Vec2{160, 100});
  if (compact_) {
    // A narrow phone's workbench is as tall as its rows, so that the map above it has the room to
    // show a name clear of its info panel.
    workbench_->set_custom_minimum_size({0, 0});
    // The fixed minimum was cleared just before, so the combined minimum is what the rows
    // themselves ask for. It can only lower the height: rows of 500 against 560 give 500, rows of
    // 600 leave 560.
    workbench = std::min(workbench, workbench_->get_combined_minimum_size().y);
  }
  workbench_->set_custom_minimum_size({0, workbench});

  // The map takes what the other bands leave as their texts lay out (a band's words may need more than
  // its nominal height): the page never runs past the screen's foot.
  float others = 0;
  int shown = 0;
  for (tv::Node* child : main_->get_children()) {
    auto* c = dynamic_cast<gfx::Control*>(child);
    // Hidden bands take no room and no gap, and the map is left out because its height is what is
    // being worked out.
    if (c == nullptr || !c->is_visible() || c == map_) continue;
    others += c->get_combined_minimum_size().y;
    ++shown;
  }
  // With the map as one more child there is one gap for each other band: five bands and a
  // separation of 8 take 40 px besides their heights.
  const float room = screen.y - others - float(shown) * main_->separation();
  // The real room wins over the wished height and its floors: a wish of 320 with 280 left gives
  // 280. At least 1 px remains when the bands fill the screen.
  const float map_h = std::max(1.f, std::min(map, room));
  map_->set_compact(compact_);
  map_->set_custom_minimum_size({0, map_h});
  // The inner frame gets the same height as the card, so both must be changed together.
  map_->map_frame()->set_custom_minimum_size({0, map_h});
}

// ============================================================================
// Commands and presses
// ============================================================================

Value VillageBuildScreen::dispatch_manor(const Value& command) {
  // The page's single way to the hub for commands. With no hub or a foreign type the empty object
  // is neither blocked nor a success, so on_primary starts no feedback and on_action shows no
  // popup.
  if (hub_ == nullptr || !is_manor_command(R::text(command, "type"))) return Value::object();
  return hub_->dispatch(command);
}

void VillageBuildScreen::on_building_selected(const std::string& tapped) {
  // An empty plot has no building of its own to select, so each of them leads to the warehouse:
  // "empty_2" selects "warehouse".
  const std::string id = starts_with(tapped, "empty") ? std::string("warehouse") : tapped;
  selected_id_ = id;
  // The method was chosen for the previous building, so it goes back to the default.
  method_id_ = "normal";
  dispatch_manor(Value{{"type", "manor.select_building"}, {"building_id", id}});
  refresh();
}

void VillageBuildScreen::on_worker_slot(const std::string& building) {
  if (building.empty()) return;
  // A press on the slot of the building already selected only moves the map, which keeps the
  // chosen method.
  if (building != selected_id_) {
    selected_id_ = building;
    method_id_ = "normal";
    dispatch_manor(Value{{"type", "manor.select_building"}, {"building_id", building}});
    refresh();
  }
  // After the refresh, since that sets the map up again and the centring has to come last.
  map_->center_on_building(building);
}

void VillageBuildScreen::on_method(const std::string& id) {
  // Pressing the chosen method again would only rebuild the same page.
  if (id == method_id_) return;
  // Kept on the page alone; the hub learns of it when on_primary adds it to an upgrade command.
  method_id_ = id;
  refresh();
}

void VillageBuildScreen::on_category(const std::string& id) {
  category_ = id;
  dispatch_manor(Value{{"type", "manor.select_category"}, {"category_id", id}});
  refresh();
}

// Runs an action from the details layer. The refresh comes before the popup, so the popup gets the
// workbench as it stands after the command.
void VillageBuildScreen::on_action(const Value& action) {
  const Value& command = R::section(action, "command");
  if (command.empty()) return;
  const Value result = dispatch_manor(command);
  refresh();
  if (R::flag(result, "blocked")) show_condition_popup(R::section(view_, "workbench"), result);
}

void VillageBuildScreen::on_primary() {
  // Copies are taken because refresh replaces view_ further down, while the values read from it
  // are still needed.
  const Value wb = R::copy_dict(view_, "workbench");
  const std::string mode = primary_mode(wb);
  // These modes send nothing: the press explains what is missing. They are checked before the
  // feedback lock, which only guards real commands.
  if (mode == "missing_material") {
    show_missing_material_popup(R::list(wb, "costs"));
    return;
  }
  if (mode == "condition" || mode == "waiting") {
    show_condition_popup(wb);
    return;
  }
  Value command = R::copy_dict(R::section(wb, "primary_action"), "command");
  // An action with no command, as a building at its top level may have, ends in the condition
  // popup too.
  if (command.empty()) {
    show_condition_popup(wb);
    return;
  }
  if (feedback_busy_) return;
  const std::string type = R::text(command, "type");
  if (type == "manor.upgrade") {
    // The method goes only with an upgrade, and it is the one highlighted in the method row.
    command["method"] = method_id_;
    // The pivot is moved to the middle so that the button shrinks in place and not towards a
    // corner: down to 0.94 in 0.08 s and back in 0.16 s.
    primary_->set_pivot_offset(primary_->size() * 0.5f);
    gfx::Tween::Ref t = primary_->create_tween();
    t->tween_property(primary_, gfx::ControlProperty::Scale, Vec2{0.94f, 0.94f}, 0.08);
    t->tween_property(primary_, gfx::ControlProperty::Scale, Vec2{1, 1}, 0.16)
        .set_trans(gfx::Trans::Back)
        .set_ease(gfx::Ease::Out);
  }
  // The building as it was before the command. The refresh below already shows the new state,
  // while the start label and the completion popup need the old one.
  const Value before = R::copy_dict(wb, "selected");
  std::string building = R::text(before, "id");
  if (building.empty()) building = selected_id_;
  const Value result = dispatch_manor(command);
  refresh();
  if (R::flag(result, "blocked")) {
    show_condition_popup(R::section(view_, "workbench"), result);
    return;
  }
  // A result that is neither blocked nor a success, such as the empty one from dispatch_manor,
  // ends quietly after the refresh.
  if (!R::flag(result, "success")) return;
  if (type == "manor.upgrade") {
    play_feedback(building, "start", Value{{"label", "开工 · " + duration_hint(before)}}, nullptr);
  } else if (type == "manor.complete_upgrade") {
    // The completion popup waits for the map's feedback. The lambda holds its own copies of both
    // values, as it runs some frames after this method has returned.
    play_feedback(building, "completion", Value{{"label", R::text(before, "name", "工坊") + "落成！"}},
                  [this, before, result] { show_completion_popup(before, result); });
  }
}

// ============================================================================
// Build feedback
// ============================================================================

void VillageBuildScreen::play_feedback(const std::string& building, const std::string& kind,
                                       const Value& context, std::function<void()> after) {
  // The flags are reset before the map starts, so a finish reported while play_build_feedback is
  // still running is not wiped out. The button is locked directly, because the last refresh ran
  // before the lock was set.
  feedback_busy_ = true;
  feedback_done_ = false;
  feedback_elapsed_ = 0;
  feedback_after_ = std::move(after);
  primary_->set_disabled(true);
  map_->center_on_building(building);
  map_->play_build_feedback(building, kind, context);
}

void VillageBuildScreen::_process(double delta) {
  // Centring needs a map with a real size, so the request waits, frame by frame, until its
  // viewport has been laid out.
  if (!centre_pending_.empty() && map_->viewport()->size().x > 1) {
    // The map may have rebuilt its hotspots since: point at the one it shows now.
    const std::string id = std::move(centre_pending_);
    // A string that was moved from has no guaranteed content, so it is emptied by hand; otherwise
    // the map could be centred again on the next frame.
    centre_pending_.clear();
    map_->center_on_building(id);
    if (auto* hotspot = dynamic_cast<gfx::Control*>(map_->map_frame()->find_child("BuildNode_" + id, true));
        hotspot != nullptr) {
      GuideTargetRegistry::widgets().register_target(guide_ids::MAINLINE_ACTION, hotspot);
      guide_pick_ = hotspot;
    }
  }
  if (!feedback_busy_) return;
  feedback_elapsed_ += delta;
  // The time limit is the way out when the map never reports its end; without it the main button
  // would stay locked.
  if (feedback_done_ || feedback_elapsed_ >= FEEDBACK_WAIT_LIMIT) end_feedback(true);
}

// Closes the feedback once; further calls return at the first test. With run_after false it only
// unlocks the button and drops the follow-up.
void VillageBuildScreen::end_feedback(bool run_after) {
  if (!feedback_busy_) return;
  // Cleared before the refresh, because update_primary_button disables the button for as long as
  // this flag is set.
  feedback_busy_ = false;
  primary_->set_disabled(false);
  // Moved out and cleared before it runs, so that a follow-up which starts new feedback does not
  // have its own follow-up wiped.
  std::function<void()> after = std::move(feedback_after_);
  feedback_after_ = nullptr;
  if (!run_after || !is_inside_tree()) return;
  // Refreshed first, so that the follow-up's popup opens over a page that already shows the
  // finished work.
  refresh();
  if (after) after();
}

void VillageBuildScreen::navigate(const std::string& route, const Value& params) {
  // An empty route, or a page with no router to be found, leaves the player where they are.
  if (route.empty()) return;
  if (AppRouter* router = AppRouter::find(this)) router->navigate_to(route, params, true);
}

void VillageBuildScreen::go_back() {
  // With no history (opened straight onto the route) the village overview stands in.
  if (AppRouter* router = AppRouter::find(this)) router->go_back_or_default("village_overview");
}

}  // namespace tv::ui
