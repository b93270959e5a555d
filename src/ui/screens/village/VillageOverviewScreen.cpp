/*
 * Lays out the village page once, in build() from the constructor, and keeps raw pointers to the
 * parts that change. refresh() then takes a snapshot from the hub, turns it into view_, and pours
 * that into the status bar, banners, map and ledger before the three render_ methods rebuild their
 * cards from the same view_. The first entry into the tree and each setup() inside it trigger a
 * refresh, provided a hub has been set. Width matters throughout: narrow() switches the map's
 * scale, the column counts and the stacking. Taps from buttons, banners, map and ledger end in
 * navigate(), which hands a route and its parameters to the router.
 */
#include "ui/screens/village/VillageOverviewScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/GridContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Panel.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ProgressBar.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/ledger/AssetLedgerPanel.h"
#include "ui/components/status/TopStatusBar.h"
#include "ui/components/village/VillageArt.h"
#include "ui/components/village/VillageOverviewMapCard.h"
#include "ui/components/world_hub/ObjectiveBanner.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/routing/AppRouter.h"
#include "ui/routing/AppShell.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/village/VillageViewModel.h"

namespace tv::ui {

using gfx::Color;
using gfx::Vec2;
using R = ViewReads;

namespace {

// One row of the button grid at the page's foot. kind names the button and also picks its style
// through governance_button_style(), so a new row needs a kind that function knows. An empty layer
// means the route is opened without a "layer" parameter.
struct Governance {
  const char* kind;
  const char* label;
  const char* route;
  const char* layer;
  const char* icon;
  const char* glyph;
};
constexpr Governance GOVERNANCE[] = {
    {"labor", "分配岗位", "role_book", "",
     "assets/images/transparent/23_assetV2/icon_labor_assignment_duo.png", "岗"},
    {"build", "查看营建", "village_build", "",
     "assets/images/transparent/23_assetV2/icon_construction_scaffold_tools.png", "营"},
    {"recruit", "茶馆招贤", "tea_house", "",
     "assets/images/transparent/23_assetV2/icon_recruit_villagers.png", "贤"},
    {"affairs", "处理村务", "world_hub", "home",
     "assets/images/transparent/23_assetV2/icon_village_affairs_scroll.png", "务"},
};

// Both the labour card and the risk panel take their background from here, so the 16 and 12
// margins stay equal between them.
gfx::StyleBox texture_panel() { return PaperPanel::margined(UIStyle::parchment_texture_stylebox(), 16, 12); }

// The name label expands and takes the spare width, which pushes the value to the row's right end;
// values of different lengths therefore still line up on that side.
void stat_line(gfx::Control* parent, const std::string& name, const std::string& value,
               Color color = UIStyle::COLOR_INK) {
  auto* row = parent->add_child(std::make_unique<gfx::HBoxContainer>("StatLine"));
  gfx::Label* n = KitText::add(row, TextRole::Body, name, "StatName")->tinted(UIStyle::COLOR_OLD_WOOD);
  n->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  KitText::add(row, TextRole::Tag, value, "StatValue")->tinted(color);
}

}  // namespace

// Zero and negative counts give the plain label; 3 gives "查看烬原纪事 · 新支线 3".
std::string VillageOverviewScreen::journal_text(int64_t n) {
  return n > 0 ? fmt("查看烬原纪事 · 新支线 %d", n) : std::string("查看烬原纪事");
}

// Building here, before a hub can be set, means refresh() and the render methods can use the part
// pointers without checking them.
VillageOverviewScreen::VillageOverviewScreen() : Control("VillageOverviewScreen") {
  set_full_rect();
  build();
}

VillageOverviewScreen::~VillageOverviewScreen() = default;

// Runs once. Children are owned by the tree through add_child(), and the members are only borrowed
// pointers to them. Order counts: the frame is added before the shell so that it lies behind, and
// the content children stand down the page in the order they are added.
void VillageOverviewScreen::build() {
  auto* frame = add_child(std::make_unique<gfx::Panel>("VillageFrameBack"));
  frame->set_full_rect();
  // The frame covers the whole rect, so it is kept out of mouse handling and stays pure
  // decoration.
  frame->set_mouse_filter(gfx::MouseFilter::Ignore);
  frame->set_style(PaperPanel::board({.fill = UIStyle::COLOR_VILLAGE_FRAME,
                                      .border = UIStyle::COLOR_VILLAGE_FRAME_LINE,
                                      .border_width = 6,
                                      .radius = 28,
                                      .margin = 12,
                                      .shadow_size = 18,
                                      .shadow = UIStyle::COLOR_VILLAGE_FRAME_SHADOW,
                                      .shadow_offset = {0, 8}}));

  auto* shell = add_child(std::make_unique<AppShell>());
  gfx::VBoxContainer* main = shell->get_content_root();
  scroll_ = main->add_child(std::make_unique<gfx::ScrollContainer>("Scroll"));
  scroll_->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  // With sideways scrolling off, the content has to fit the page's width, which is why the narrow
  // layouts below stack things instead of running on.
  scroll_->set_horizontal_enabled(false);
  auto* content = scroll_->add_child(std::make_unique<gfx::VBoxContainer>("ContentVBox"));
  content->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  content->set_separation(12);

  // Room under the router's back button, which stands over the page's top corner.
  content->add_child(std::make_unique<gfx::Control>("TopSpacer"))->set_custom_minimum_size({0, 16});
  status_bar_ = content->add_child(std::make_unique<TopStatusBar>());
  status_bar_->set_name("TopStatusBar");
  // The day line has a row of its own: beside the back button and the weather it would be cut.
  day_line_ = KitText::add(content, TextRole::Heading, "", "DayLine")
                  ->tinted(UIStyle::COLOR_GRAIN_GOLD)
                  ->aligned(gfx::HAlign::Center);
  title_header_ = content->add_child(std::make_unique<gfx::PanelContainer>("TitleHeader"));
  title_header_->hide();

  auto* slot = content->add_child(std::make_unique<gfx::VBoxContainer>("ObjectiveSlot"));
  slot->set_separation(10);
  main_banner_ = slot->add_child(std::make_unique<ObjectiveBanner>());
  main_banner_->set_name("ObjectiveBanner");
  side_banner_ = slot->add_child(std::make_unique<ObjectiveBanner>());
  side_banner_->set_name("TrackedSideObjectiveBanner");
  // Both banners report through on_cta(), so the main objective and the tracked side quest follow
  // the same path to the router.
  for (ObjectiveBanner* b : {main_banner_, side_banner_})
    b->cta_pressed.connect(
        this, [this](const std::string& route, const std::string& action, const std::string& focus,
                     const Value& params) { on_cta(route, action, focus, params); });
  journal_ = slot->add_child(std::make_unique<gfx::Button>("", "QuestJournalButton"));
  journal_->set_custom_minimum_size({0, 58});
  ButtonLook::kind("secondary").text(UIStyle::COLOR_INK).apply(journal_);
  journal_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE);
  // The journal is opened on its side quests, matching the count of new ones that journal_text()
  // puts on this button.
  journal_->pressed.connect(this, [this] { navigate("quest_journal", Value{{"active_tab", "side"}}); });

  auto* area = content->add_child(std::make_unique<gfx::Control>("MapArea"));
  // A first height for the map; refresh() replaces it with one scaled to the page's real width.
  area->set_custom_minimum_size({0, MAP_HEIGHT});
  map_area_ = area;
  map_ = area->add_child(std::make_unique<VillageOverviewMapCard>());
  map_->set_full_rect();
  // The map reports a route alone, so an empty object stands in for the parameters.
  map_->route_selected.connect(this, [this](const std::string& route) { navigate(route, Value::object()); });

  labor_card_ = content->add_child(std::make_unique<gfx::PanelContainer>("LaborConstructionCard"));
  risk_panel_ = content->add_child(std::make_unique<gfx::PanelContainer>("RiskOverviewPanel"));
  ledger_ = content->add_child(std::make_unique<AssetLedgerPanel>());
  // The tab that was tapped in the ledger travels along, so the household page can open on it.
  ledger_->open_requested.connect(this, [this](const std::string& tab) {
    navigate("household_ledger", Value{{"active_tab", tab}});
  });
  governance_ = content->add_child(std::make_unique<gfx::GridContainer>("BottomActionsGrid"));
  governance_->set_h_separation(10);
  governance_->set_v_separation(10);
}

gfx::Control* VillageOverviewScreen::get_atmosphere_target() { return map_; }

// A missing viewport counts as width 0, and any width of 1 or less is treated as not yet known.
// The design width then stands in, which keeps the divisions and scales in refresh() from working
// with zero.
float VillageOverviewScreen::page_width() const {
  const gfx::Viewport* vp = viewport();
  const float w = vp != nullptr ? vp->viewport_size().x : 0.f;
  return w > 1 ? w : float(UIStyle::PAGE_WIDTH);
}

// Acts on the first entry alone. entered_ is set before the hub is checked, so later entries
// return at once, even after a first one without a hub, and new content then comes through
// setup().
void VillageOverviewScreen::_enter_tree() {
  if (entered_) return;
  entered_ = true;
  if (hub_ == nullptr) {
    log::warning(NO_HUB_WARNING);
    return;
  }
  refresh();
}

// The parameters are not used. Called before the page is in the tree, this draws nothing and
// leaves the first drawing to _enter_tree(); inside the tree it rebuilds at once from a new
// snapshot.
void VillageOverviewScreen::setup(const Value& /*params*/) {
  if (hub_ == nullptr) {
    log::warning(NO_HUB_WARNING);
    return;
  }
  if (is_inside_tree()) refresh();
}

// view_ must be replaced before anything else here, because the render methods take no arguments
// and read it directly. The const references taken from view_ below hold only until the next
// refresh.
void VillageOverviewScreen::refresh() {
  if (hub_ == nullptr) return;
  view_ = VillageViewModel::build_village_view(*hub_->snapshot());
  // A copy of its own, since the keys set below are instructions for the status bar and should not
  // end up in view_data().
  Value top = R::copy_dict(view_, "top");
  top["show_header"] = true;
  // The day text is read out first and blanked on the next line, so that the date stands in its
  // own row and the status bar does not show it a second time.
  day_line_->set_text(R::text(top, "day_text"));
  top["day_text"] = "";
  // A narrow page reads its four chips in two rows, and its map drawn to its width.
  const float scale = std::min(1.f, page_width() / float(UIStyle::PAGE_WIDTH));
  if (narrow()) {
    top["max_columns"] = 2;
    top["weather_below"] = true;
  }
  status_bar_->setup(top);
  if (narrow()) {
    // A 720 page gives f = 1 and so the header's narrow values unchanged. An 810 page gives f =
    // 1.125: map scale 1.125, picture width 123.75, and a height of 967.5 that rounds to 968.
    const float f = page_width() / 720.f;
    map_->map_scale = NARROW_MAP_SCALE * f;
    map_->picture_width = NARROW_PICTURE_WIDTH * f;
    map_area_->set_custom_minimum_size({0, std::round(NARROW_MAP_HEIGHT * f)});
  } else {
    // scale is capped at 1, so a page wider than the design width keeps the design map instead of
    // enlarging it. picture_width goes back to 0 here because an earlier refresh may have run
    // while the page was narrow.
    map_->map_scale = MAP_SCALE * scale;
    map_->picture_width = 0;
    map_area_->set_custom_minimum_size({0, std::round(MAP_HEIGHT * scale)});
  }
  // Called after the scale and picture width are assigned, so the map card already holds this
  // page's sizes when its buildings arrive.
  map_->setup(Value{{"buildings", R::list(view_, "buildings")},
                    {"background_path", VillageOverviewMapCard::BG_PATH},
                    {"static_layout", true}});
  // An empty section means there is no such objective, and the banner is taken away rather than
  // shown blank. The side quest below follows the same rule on its own, so either banner can stand
  // without the other.
  const Value& active = R::section(view_, "active_objective");
  if (active.empty())
    main_banner_->hide_banner();
  else
    main_banner_->show_active_objective(active);
  const Value& side = R::section(view_, "tracked_side_objective");
  if (side.empty())
    side_banner_->hide_banner();
  else
    side_banner_->show_active_objective(side);
  journal_->set_text(journal_text(R::whole(view_, "new_side_count")));
  title_header_->hide();
  ledger_->setup(R::section(view_, "asset_ledger"));
  render_labor_construction();
  render_risks();
  render_governance();
  // Each refresh shows the page from its top. The second reset runs deferred, so an offset that
  // shifts while the rebuilt content settles is put back as well.
  scroll_->set_scroll({0, 0});
  call_deferred([this] { scroll_->set_scroll({0, 0}); });
}

// The card disappears only when labour and construction are both empty. With one of them present
// both columns keep their titles, and the empty side just has no rows.
void VillageOverviewScreen::render_labor_construction() {
  const Value& labor = R::section(view_, "labor_allocation");
  const Value& build = R::section(view_, "construction");
  if (labor.empty() && build.empty()) {
    labor_card_->hide();
    return;
  }
  labor_card_->show();
  // Earlier columns have to go before new ones are added, or each refresh would append another set
  // to the card.
  VillageArt::clear(labor_card_);
  labor_card_->set_style(texture_panel());
  // Side by side on a wide page; one over the other on a narrow one, each its full width.
  gfx::BoxContainer* columns =
      narrow() ? static_cast<gfx::BoxContainer*>(
                     labor_card_->add_child(std::make_unique<gfx::VBoxContainer>("Columns")))
               : labor_card_->add_child(std::make_unique<gfx::HBoxContainer>("Columns"));
  columns->set_separation(18);
  // Makes a titled column and returns it, so the caller can go on adding rows under the title and
  // its gold rule. Both columns expand, which shares the width between them when they stand side
  // by side.
  auto column = [&](const char* name, const char* title) {
    auto* col = columns->add_child(std::make_unique<gfx::VBoxContainer>(name));
    col->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    col->set_separation(6);
    gfx::Label* t = KitText::add(col, TextRole::Body, title, "PanelTitle");
    t->set_font_role(UIStyle::brush_subtitle_font());
    auto* rule = col->add_child(std::make_unique<gfx::ColorRect>(UIStyle::COLOR_GRAIN_GOLD, "TitleRule"));
    rule->set_custom_minimum_size({0, 2});
    return col;
  };
  gfx::VBoxContainer* left = column("LaborColumn", "劳力与分配");
  auto* divider = columns->add_child(
      std::make_unique<gfx::ColorRect>(UIStyle::lightened(UIStyle::COLOR_MUD_WALL, 0.28f), "Divider"));
  // The rule turns with the layout: 2 high and as wide as the card between stacked columns, 2 wide
  // and as high as the card between columns standing side by side. It is added between the two
  // column() calls because that order is its position.
  divider->set_custom_minimum_size(narrow() ? Vec2{0, 2} : Vec2{2, 0});
  gfx::VBoxContainer* right = column("ConstructionColumn", "营建与建议");
  if (!labor.empty()) {
    stat_line(left, "总人口", fmt("%d人", R::whole(labor, "total_pop")));
    stat_line(left, "可工作", fmt("%d人", R::whole(labor, "work_pop")));
    stat_line(left, "已分配", fmt("%d点", R::whole(labor, "allocated")));
    stat_line(left, "空闲劳力", fmt("%d点", R::whole(labor, "idle")), UIStyle::COLOR_LIFE_GREEN);
    // Duty at the manor is optional: without the section there is no row at all. With it, a count
    // above zero makes the row green; otherwise it is brown, with "尚无人接岗" supplied as the default
    // text.
    const Value& duty = R::section(labor, "roster_duty");
    if (!duty.empty()) {
      if (R::whole(duty, "on_duty") > 0)
        stat_line(left, "庄中岗位", R::text(duty, "text"), UIStyle::COLOR_LIFE_GREEN);
      else
        stat_line(left, "庄中岗位", R::text(duty, "text", "尚无人接岗"), UIStyle::COLOR_OLD_WOOD);
    }
    auto* grid = left->add_child(std::make_unique<gfx::GridContainer>("OccupationGrid"));
    grid->set_columns(2);
    grid->set_h_separation(8);
    grid->set_v_separation(5);
    for (const Value& o : R::list(labor, "occupations")) {
      // Entries that are not objects and trades nobody works in get no pill, so the two-column
      // grid closes up without gaps.
      if (!o.is_object() || R::whole(o, "count") <= 0) continue;
      auto* pill = grid->add_child(std::make_unique<gfx::PanelContainer>("OccupationPill"));
      pill->set_style(PaperPanel::margined(
          PaperPanel::reshaped(
              UIStyle::parchment_style(UIStyle::COLOR_CRACKED_EARTH, UIStyle::COLOR_VILLAGE_OCCUPATION_PILL),
              {.border_width = 1, .radius = 8}),
          8, 2));
      pill->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
      pill->set_custom_minimum_size({0, 34});
      gfx::Label* l = KitText::add(pill, TextRole::Body,
                                   fmt("%s %d人", R::text(o, "name"), R::whole(o, "count")), "OccupationText")
                          ->tinted(UIStyle::COLOR_OLD_WOOD);
      l->set_h_align(gfx::HAlign::Center);
    }
  }
  if (!build.empty()) {
    // Clamped so the bar stays within its range: 1.3 is drawn as 100 and -0.2 as 0.
    const double progress = std::clamp(R::real(build, "progress", 0.0), 0.0, 1.0);
    gfx::Label* text =
        KitText::add(right, TextRole::Body, R::text(build, "text", "暂无在建项目"), "ConstructionText")
            ->wrapping();
    text->set_custom_minimum_size({0, 44});
    auto* bar = right->add_child(std::make_unique<gfx::ProgressBar>("ConstructionProgress"));
    bar->set_range(0, 100);
    bar->set_value(progress * 100);
    bar->set_show_percentage(false);
    bar->set_background_style(PaperPanel::board({.fill = UIStyle::COLOR_CARD_PAPER_DARK, .radius = 6}));
    bar->set_fill_style(PaperPanel::board({.fill = UIStyle::COLOR_LIFE_GREEN, .radius = 6}));
    bar->set_custom_minimum_size({0, 12});
    // The number is rounded while the bar keeps the fraction: 0.456 fills 45.6 and reads "46%".
    // The colour tests the progress itself, not the rounded figure, so 0.997 reads "100%" but
    // stays brown until the work reaches 1.0.
    KitText::add(right, TextRole::Tag, fmt("完工进度 %d%%", round_to_int(progress * 100)),
                 "ConstructionPercent")
        ->tinted(R::real(build, "progress") >= 1.0 ? UIStyle::COLOR_LIFE_GREEN : UIStyle::COLOR_OLD_WOOD);
    const std::string rec = R::text(build, "recommendation");
    if (!rec.empty())
      KitText::add(right, TextRole::Body, rec, "Recommendation")
          ->tinted(UIStyle::COLOR_STAMP_RED)
          ->wrapping();
    auto* go = right->add_child(std::make_unique<gfx::Button>("前往营建 →", "GoBuildButton"));
    go->set_font(UIStyle::brush_subtitle_font(), UIStyle::FONT_MIN_READABLE);
    ButtonLook::stamp("primary").text(UIStyle::COLOR_CARD_PAPER).apply(go);
    go->set_custom_minimum_size({160, 48});
    go->set_h_size_flags(gfx::SIZE_SHRINK_END);
    go->pressed.connect(this, [this] { navigate("village_build", Value::object()); });
  }
}

// An empty list hides the panel; otherwise its tiles are rebuilt from scratch.
void VillageOverviewScreen::render_risks() {
  const Value& risks = R::list(view_, "risks");
  if (risks.empty()) {
    risk_panel_->hide();
    return;
  }
  risk_panel_->show();
  VillageArt::clear(risk_panel_);
  risk_panel_->set_style(texture_panel());
  auto* col = risk_panel_->add_child(std::make_unique<gfx::VBoxContainer>("RiskColumn"));
  col->set_separation(8);
  KitText::add(col, TextRole::Body, "村庄风险概览", "RiskTitle")
      ->set_font_role(UIStyle::brush_subtitle_font());
  auto* row = col->add_child(std::make_unique<gfx::GridContainer>("RiskTiles"));
  row->set_h_separation(10);
  row->set_v_separation(10);
  int tiles = 0;
  // The tiles are counted before any is made because the grid's column count depends on them.
  // Entries that are not objects are left out here and in the loop below alike. Five risks stand
  // in one row of five on a wide page and in three rows of two columns on a narrow one.
  for (const Value& r : risks) tiles += r.is_object() ? 1 : 0;
  row->set_columns(narrow() ? std::min(tiles, 2) : std::max(tiles, 1));
  for (const Value& r : risks) {
    if (!r.is_object()) continue;
    auto* tile = row->add_child(std::make_unique<gfx::PanelContainer>("RiskTile"));
    tile->set_style(PaperPanel::margined(
        PaperPanel::reshaped(
            UIStyle::parchment_style(UIStyle::COLOR_CRACKED_EARTH, UIStyle::COLOR_VILLAGE_RISK_TILE),
            {.border_width = 2, .radius = 8}),
        8, 7));
    tile->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    auto* tc = tile->add_child(std::make_unique<gfx::VBoxContainer>("TileColumn"));
    tc->set_separation(3);
    tc->set_alignment(gfx::BoxAlignment::Center);
    const std::string title = R::text(r, "title");
    VillageArt::picture(tc, "RiskIcon", R::text(r, "icon_path"), title, 44, UIStyle::COLOR_FAMINE_RED)
        ->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
    KitText::add(tc, TextRole::Body, title, "RiskName")
        ->tinted(UIStyle::COLOR_OLD_WOOD)
        ->set_h_align(gfx::HAlign::Center);
    // Value and description are joined before the test, so a warning word in either one turns the
    // whole line red. The test is a plain substring search: "高" counts wherever it occurs in the
    // line.
    const std::string line = R::text(r, "value") + " " + R::text(r, "desc");
    const bool hot = line.find("危急") != std::string::npos || line.find("高") != std::string::npos ||
                     line.find("不稳") != std::string::npos;
    KitText::add(tc, TextRole::Tag, line, "RiskValue")
        ->tinted(hot ? UIStyle::COLOR_STAMP_RED : UIStyle::COLOR_INK)
        ->set_h_align(gfx::HAlign::Center);
  }
}

void VillageOverviewScreen::render_governance() {
  VillageArt::clear(governance_);
  // The four entries of GOVERNANCE fill one row on a wide page and two rows of two on a narrow
  // one.
  governance_->set_columns(narrow() ? 2 : 4);
  for (const Governance& g : GOVERNANCE) {
    auto* b = governance_->add_child(std::make_unique<gfx::Button>("", std::string("Governance_") + g.kind));
    b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    b->set_custom_minimum_size({0, 104});
    // Hover and pressed share the same highlighted style, so pressing a button under the pointer
    // does not change its look again.
    ButtonLook::of(UIStyle::governance_button_style(g.kind))
        .hover(UIStyle::governance_button_style(g.kind, true))
        .pressed(UIStyle::governance_button_style(g.kind, true))
        .apply(b);
    auto* col = b->add_child(std::make_unique<gfx::VBoxContainer>("Column"));
    col->set_full_rect(6);
    col->set_alignment(gfx::BoxAlignment::Center);
    col->set_separation(2);
    // This column covers nearly the whole button; unless it ignores the mouse, it would take the
    // clicks meant for the button beneath it.
    col->set_mouse_filter(gfx::MouseFilter::Ignore);
    VillageArt::picture(col, "Icon", g.icon, g.glyph, 40, UIStyle::COLOR_OLD_WOOD)
        ->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
    gfx::Label* l = KitText::add(col, TextRole::Body, g.label, "Label")->tinted(UIStyle::COLOR_CARD_PAPER);
    l->set_font_role(UIStyle::brush_subtitle_font());
    l->set_h_align(gfx::HAlign::Center);
    const std::string route = g.route;
    // "affairs" yields {"layer": "home"} and the other three an empty object. The click handler
    // captures route and params by value, as both are locals of this loop.
    const Value params = *g.layer ? Value{{"layer", g.layer}} : Value::object();
    b->pressed.connect(this, [this, route, params] { navigate(route, params); });
  }
}

// Folds the banner's two ids into the parameters. Route "world_hub" with action "a1", an empty
// focus and no parameters becomes {"focus_action_id": "a1"}. A non-empty id overwrites a value
// already under its key, while an empty one leaves that key alone.
void VillageOverviewScreen::on_cta(const std::string& route, const std::string& action_id,
                                   const std::string& focus_id, const Value& params) {
  Value p = params.is_object() ? params : Value::object();
  if (!action_id.empty()) p["focus_action_id"] = action_id;
  if (!focus_id.empty()) p["focus_id"] = focus_id;
  navigate(route, p);
}

// The single way out of this page. An empty route does nothing, and so does a tap when no router
// is found from this node.
void VillageOverviewScreen::navigate(const std::string& route, const Value& params) {
  if (route.empty()) return;
  if (AppRouter* router = AppRouter::find(this)) router->navigate_to(route, params, true);
}

}  // namespace tv::ui
