/*
 * Shows the travel map page: a header, the map with its filters and tools, a sliding drawer about
 * the chosen place, the station dialog and the journey animation. setup() stores the page's data
 * in view_ and refills header, map and drawer from it; later handlers read view_ again instead of
 * keeping their own copies. Presses leave as signals, except station and recall commands, which
 * pass through the dialog first. drawer_visible_ and drawer_hiding_ together track the drawer's
 * motion, and relayout() works out the geometry that the drawer and the map cover share.
 */
#include "ui/components/explore/WorldMapOverlay.h"

// Sections: tables and helpers · building · update · drawer content and slots ·
// drawer motion · transitions and feedback · layout.

#include <algorithm>
#include <set>

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ProgressBar.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/explore/WastelandJourneyLayer.h"
#include "ui/components/explore/WastelandMapCard.h"
#include "ui/components/explore/WastelandStationModal.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/kit/StandInPlaces.h"
#include "ui/gameplay/weather/IWeatherSystem.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

using R = ViewReads;
using gfx::Color;
using gfx::Vec2;

constexpr const char* IDEO_SPACE = "\u3000";
// Indexed like slots_ and display_actions_: 0 for going or returning, 1 for scouting or camping, 2
// for stationing.
constexpr const char* SLOT_NAMES[3] = {"PrimaryAction", "SecondaryAction", "StationAction"};
constexpr const char* NO_STATION = "驻守：未安排｜可派1名空闲队友驻守1/3/5日";
constexpr const char* NO_COST = "当前驻点，无需消耗";

// The palette token a view names (the view model passes colours by token name).
Color token_color(const Value& v, Color fallback) {
  // A value that is not a string, or a token missing from this list, gives the fallback, so a
  // newly used colour token has to be added here to take effect.
  if (!v.is_string()) return fallback;
  const std::string name = v.get<std::string>();
  if (name == "COLOR_LIFE_GREEN") return UIStyle::COLOR_LIFE_GREEN;
  if (name == "COLOR_INK") return UIStyle::COLOR_INK;
  if (name == "COLOR_FAMINE_RED") return UIStyle::COLOR_FAMINE_RED;
  if (name == "COLOR_CRACKED_EARTH") return UIStyle::COLOR_CRACKED_EARTH;
  if (name == "COLOR_CARD_PAPER") return UIStyle::COLOR_CARD_PAPER;
  if (name == "COLOR_GRAIN_GOLD") return UIStyle::COLOR_GRAIN_GOLD;
  if (name == "COLOR_MUD_WALL") return UIStyle::COLOR_MUD_WALL;
  return fallback;
}

// The map's dark boards in a gold line (an idle filter's line is old wood, the drawer's board warmer).
gfx::StyleBoxFlat dark_gold(float radius = 12, Color border = UIStyle::COLOR_GRAIN_GOLD,
                            Color fill = UIStyle::COLOR_FRAME_DARK) {
  return PaperPanel::board({.fill = fill, .border = border, .border_width = 3, .radius = radius});
}

void tool_look(gfx::Button* b) {
  ButtonLook::uniform(dark_gold(10)).text(UIStyle::COLOR_GRAIN_GOLD).apply(b);
}

// The result depends on the action alone; the slot index does not affect it.
std::string slot_type(int slot, const Value& action) {
  const std::string type = R::text(action, "action_btn_type");
  (void)slot;
  return type;
}

bool is_type(const Value& action, std::initializer_list<const char*> types) {
  const std::string t = R::text(action, "action_btn_type");
  for (const char* want : types)
    if (t == want) return true;
  return false;
}

}  // namespace

// ============================================================================
// Tables and helpers
// ============================================================================

const std::vector<WorldMapOverlay::Filter>& WorldMapOverlay::FILTERS() {
  // Built once on first use and shared by reference afterwards. The order is the order on the
  // rail, and the count matters: relayout() sizes the rail for six buttons.
  static const std::vector<Filter> filters{{"all", "全部地点"},    {"survival", "生存资源"},
                                           {"gather", "采集生产"}, {"trade", "交易据点"},
                                           {"danger", "危险区域"}, {"story", "剧情地点"}};
  return filters;
}

// Works on a copy, so the view's full map is still there for the next filter. "all" returns the
// copy whole; any other filter replaces nodes and routes and leaves the remaining keys alone.
Value WorldMapOverlay::filter_map_data(const Value& map_data, const std::string& filter_id) {
  Value out = map_data.is_object() ? map_data : Value::object();
  if (filter_id == "all") return out;
  const std::string current = R::text(out, "current_node_id");
  const std::string selected = R::text(out, "selected_node_id");
  Value nodes = Value::array();
  std::set<std::string> kept;
  for (const Value& n : R::list(out, "nodes")) {
    if (!n.is_object()) continue;
    const std::string id = R::text(n, "id");
    // A node without a category counts as "story". The current and the selected node stay whatever
    // their category, so the player's position and target do not vanish; the empty-id check stops
    // unnamed nodes from slipping in when no node is selected.
    if (R::text(n, "category", "story") == filter_id || (!id.empty() && (id == current || id == selected))) {
      nodes.push_back(n);
      kept.insert(id);
    }
  }
  Value routes = Value::array();
  for (const Value& r : R::list(out, "routes")) {
    // A route needs both ends on the map. With A to B and B to C, filtering out B removes both
    // lines even if A and C stay.
    if (r.is_object() && kept.count(R::text(r, "from")) && kept.count(R::text(r, "to"))) routes.push_back(r);
  }
  out["nodes"] = std::move(nodes);
  out["routes"] = std::move(routes);
  return out;
}

// Three quarters of a second per unit, held between 0.75 and 2.2: 1 gives 0.75, 2 gives 1.5, and 3
// would give 2.25 but is cut to 2.2.
double WorldMapOverlay::journey_seconds(int64_t delta) {
  if (delta <= 0) return 0.75;
  return std::clamp(0.75 * double(delta), 0.75, 2.2);
}

void WorldMapOverlay::play(const char* key) {
  // Without an audio manager the cue is simply skipped, so the page also works silently.
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->play_ui_semantic(key);
}

// ============================================================================
// Building
// ============================================================================

WorldMapOverlay::WorldMapOverlay() : Control("WorldMapOverlay") {
  set_full_rect();
  build();
}

WorldMapOverlay::~WorldMapOverlay() {
  // The tween's callbacks capture this object, so it is stopped before the members go away.
  if (drawer_tween_) drawer_tween_->kill();
  end_lifetime();
}

// Creates every part once; later updates change these parts or refill the rows inside them.
// relayout() stands at the end because it places header, map, drawer and feedback and needs all of
// them to exist.
void WorldMapOverlay::build() {
  auto* backdrop = add_child(std::make_unique<gfx::ColorRect>(UIStyle::COLOR_BG_PAPER, "ParchmentBackdrop"));
  backdrop->set_full_rect();
  backdrop->set_mouse_filter(gfx::MouseFilter::Ignore);
  backdrop_ = backdrop;
  build_map();
  build_header();
  build_drawer();
  feedback_ =
      KitText::add(this, TextRole::Tag, "", "FeedbackLabel")->sized(30)->tinted(UIStyle::COLOR_GRAIN_GOLD);
  feedback_->set_h_align(gfx::HAlign::Center);
  feedback_->set_outline(5, UIStyle::COLOR_INK);
  feedback_->set_autowrap(true);
  feedback_->set_max_lines(2);
  // Layers on the page are ordered by number: the drawer at 130, this message at 150 and the
  // station dialog at 170, so a message shows over the drawer but under the dialog.
  feedback_->set_z_index(150);
  modal_ = add_child(std::make_unique<WastelandStationModal>());
  modal_->set_z_index(170);
  // The dialog's finished action leaves by the same signal as a direct press, so a listener
  // handles both alike.
  modal_->action_chosen.connect(this, [this](const Value& action) { action_requested.emit(action); });
  journey_ = add_child(std::make_unique<WastelandJourneyLayer>());
  journey_->set_name("WorldMapJourneyLayer");
  journey_->set_z_index(JOURNEY_Z);
  drawer_->hide();
  relayout();
}

// The weather, date and status texts are left empty here and filled by apply_header(). The sizes
// are those of a wide page; fit_to_width() changes them when the page turns narrow.
void WorldMapOverlay::build_header() {
  header_ = add_child(std::make_unique<gfx::PanelContainer>("HeaderPanel"));
  header_->set_style(PaperPanel::parchment(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_CARD_PAPER, 0));
  auto* margin = header_->add_child(std::make_unique<gfx::MarginContainer>("HeaderMargin"));
  margin->set_margin_all(12);
  auto* column = margin->add_child(std::make_unique<gfx::VBoxContainer>("HeaderVBox"));
  column->set_separation(8);
  auto* top = column->add_child(std::make_unique<gfx::HBoxContainer>("HeaderTop"));
  top->set_separation(14);
  back_ = top->add_child(std::make_unique<gfx::Button>("← 返回", "BackButton"));
  back_->set_font(UIStyle::serif_bold_font(), UIStyle::FONT_BODY);
  back_->set_custom_minimum_size({150, 72});
  back_->set_meta("ui_sound", "dismiss");
  back_->set_focus_mode(gfx::FocusMode::None);
  back_->pressed.connect(this, [this] { back_requested.emit(); });
  auto* title_art = top->add_child(std::make_unique<gfx::TextureRect>(nullptr, "TitleTexture"));
  // The art slot has no texture and stays hidden; the title is shown as text beside it.
  title_art->hide();
  title_ = KitText::add(top, TextRole::Title, "", "TitleLabel")->sized(48);
  title_->set_text("烬原行图");
  title_->set_v_align(gfx::VAlign::Center);
  auto* status = top->add_child(std::make_unique<gfx::VBoxContainer>("HeaderStatus"));
  status->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  status->set_separation(2);
  auto* weather_row = status->add_child(std::make_unique<gfx::HBoxContainer>("WeatherRow"));
  weather_row->set_separation(8);
  weather_row->set_alignment(gfx::BoxAlignment::End);
  weather_icon_ = weather_row->add_child(std::make_unique<GlyphDisc>("", "WeatherIcon"));
  weather_icon_->set_custom_minimum_size({40, 40});
  weather_icon_->set_font(UIStyle::serif_bold_font(), UIStyle::FONT_MIN_READABLE);
  weather_icon_->set_disc_color(UIStyle::COLOR_GRAIN_GOLD);
  weather_icon_->set_color(UIStyle::COLOR_INK);
  weather_ = KitText::add(weather_row, TextRole::Tag, "", "WeatherLabel");
  day_ = KitText::add(status, TextRole::Tag, "", "DayLabel")->tinted(UIStyle::COLOR_MUD_WALL);
  day_->set_h_align(gfx::HAlign::Right);
  // The date shares its row with the back button and the title, so on a wide page a long one is
  // shortened instead of pushing them aside.
  day_->set_ellipsis(true);
  day_->set_clip_text(true);
  status_row_ = column->add_child(std::make_unique<gfx::HBoxContainer>("StatusRow"));
  status_row_->set_separation(8);
}

// The card and both button groups live in one region, so they share its coordinates and move
// together when relayout() places it.
void WorldMapOverlay::build_map() {
  map_region_ = add_child(std::make_unique<gfx::Control>("MapRegion"));
  map_region_->set_mouse_filter(gfx::MouseFilter::Ignore);
  card_ = map_region_->add_child(std::make_unique<WastelandMapCard>());
  card_->node_selected.connect(this, [this](const std::string& id) { node_selected.emit(id); });
  card_->map_background_clicked.connect(this, [this] {
    // A tap on bare ground matters only while the drawer is open or opening. Without the second
    // test, a tap during the exit would start the exit over and play its sound again.
    if (!drawer_visible_ || drawer_hiding_) return;
    play("dismiss");
    hide_destination_drawer();
    // The view goes back to where the squad stands, not to the place that was selected.
    card_->restore_default_view(current_node_id());
  });
  // Placed by hand (place_rails): a column over the map on a wide page, a row above it on a narrow one.
  filter_rail_ = map_region_->add_child(std::make_unique<gfx::Control>("FilterRail"));
  filter_rail_->set_mouse_filter(gfx::MouseFilter::Ignore);
  filter_rail_->set_z_index(FILTER_Z);
  tools_ = map_region_->add_child(std::make_unique<gfx::Control>("MapTools"));
  tools_->set_mouse_filter(gfx::MouseFilter::Ignore);
  tools_->set_z_index(FILTER_Z);
  // Tools are marked silent because their handlers play their own cues, and zooming does so only
  // under a condition.
  auto tool = [this](const char* text, const char* name) {
    auto* b = tools_->add_child(std::make_unique<gfx::Button>(text, name));
    b->set_font(UIStyle::serif_bold_font(), UIStyle::FONT_MIN_READABLE);
    b->set_meta("ui_sound", "silent");
    b->set_focus_mode(gfx::FocusMode::None);
    tool_look(b);
    return b;
  };
  tool("放大", "ZoomInButton")->pressed.connect(this, [this] {
    // The cue depends on what zoom_by() returns, so a press it answers with false stays quiet.
    if (card_->zoom_by(ZOOM_STEP)) play("switch");
  });
  tool("归位", "CenterMapButton")->pressed.connect(this, [this] {
    // Unlike closing the drawer, this centres on the selected place.
    card_->reset_zoom_and_center(selected_node_id());
    play("popup");
  });
  tool("缩小", "ZoomOutButton")->pressed.connect(this, [this] {
    if (card_->zoom_by(-ZOOM_STEP)) play("switch");
  });
  // Has to follow the creation of the tools, because it ends in place_rails(), which lays out both
  // groups.
  rebuild_filters();
}

// Rebuilds all the buttons, since the active one differs in frame, disc and text colours. Called
// once while the page is built and again after each change of filter.
void WorldMapOverlay::rebuild_filters() {
  for (tv::Node* child : filter_rail_->get_children()) {
    // The old buttons stay in the tree until the queued free happens. Renaming frees their names
    // for the new ones, and hiding them makes place_rails() pass them over.
    child->set_name("Leaving" + child->name());
    if (auto* c = dynamic_cast<gfx::Control*>(child)) c->hide();
    child->queue_free();
  }
  for (const Filter& f : FILTERS()) {
    auto* b = filter_rail_->add_child(std::make_unique<gfx::Button>("", std::string("Filter_") + f.id));
    b->set_focus_mode(gfx::FocusMode::None);
    b->set_meta("ui_sound", "silent");
    const bool active = active_filter_ == f.id;
    ButtonLook::of(dark_gold(10, active ? UIStyle::COLOR_GRAIN_GOLD : UIStyle::COLOR_OLD_WOOD)).apply(b);
    auto* content = b->add_child(std::make_unique<gfx::HBoxContainer>("Content"));
    content->set_full_rect(8);
    content->set_separation(8);
    // The content covers the button's face, so it lets the pointer through to the button beneath.
    content->set_mouse_filter(gfx::MouseFilter::Ignore);
    // The first character of the title serves as the icon, and on a narrow page it is all that
    // remains of the button's wording.
    auto* icon = content->add_child(std::make_unique<GlyphDisc>(text_substr(f.title, 0, 1), "FilterIcon"));
    icon->set_custom_minimum_size({42, 42});
    icon->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
    icon->set_font(UIStyle::serif_bold_font(), UIStyle::FONT_MIN_READABLE);
    icon->set_disc_color(active ? UIStyle::COLOR_GRAIN_GOLD : UIStyle::COLOR_OLD_WOOD);
    icon->set_color(active ? UIStyle::COLOR_INK : UIStyle::COLOR_CARD_PAPER);
    gfx::Label* text = KitText::add(content, TextRole::Tag, "", "FilterLabel")
                           ->tinted(active ? UIStyle::COLOR_GRAIN_GOLD : UIStyle::COLOR_CARD_PAPER);
    text->set_text(f.title);
    text->set_v_align(gfx::VAlign::Center);
    text->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
    // An owned string goes into the handler, which outlives this loop.
    const std::string id = f.id;
    b->pressed.connect(this, [this, id] { select_filter(id); });
  }
  // The new buttons have no position until this runs, and on a narrow page their labels still have
  // to be hidden.
  place_rails();
}

// Lays out the drawer from title to action buttons, with placeholder wording at most;
// apply_drawer() fills it from the view. It is not positioned here, since its resting place comes
// from relayout().
void WorldMapOverlay::build_drawer() {
  drawer_ = add_child(std::make_unique<gfx::PanelContainer>("DetailPanel"));
  drawer_->set_style(dark_gold(18, UIStyle::COLOR_GRAIN_GOLD, UIStyle::COLOR_MAP_DRAWER_FILL));
  drawer_->set_z_index(130);
  auto* margin = drawer_->add_child(std::make_unique<gfx::MarginContainer>("DetailMargin"));
  margin->set_margin_all(18);
  auto* column = margin->add_child(std::make_unique<gfx::VBoxContainer>("DetailVBox"));
  column->set_separation(8);
  auto* title_row = column->add_child(std::make_unique<gfx::HBoxContainer>("TitleRow"));
  title_row->set_separation(12);
  location_title_ = KitText::add(title_row, TextRole::Heading, "", "LocationTitle")
                        ->sized(39)
                        ->tinted(UIStyle::COLOR_CARD_PAPER);
  location_title_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  location_title_->set_ellipsis(true);
  location_title_->set_clip_text(true);
  enter_location_ = title_row->add_child(std::make_unique<gfx::Button>("进入地点", "EnterLocationButton"));
  enter_location_->set_font(UIStyle::serif_bold_font(), UIStyle::FONT_MIN_READABLE);
  enter_location_->set_custom_minimum_size({170, 56});
  enter_location_->set_focus_mode(gfx::FocusMode::None);
  tool_look(enter_location_);
  enter_location_->pressed.connect(this, [this] {
    // The place is looked up at the moment of the press, so the button follows the latest view
    // without being reconnected.
    const std::string id = R::text(R::section(view_, "destination_info"), "node_id");
    if (!id.empty()) location_requested.emit(id);
  });
  danger_ = KitText::add(column, TextRole::Tag, "", "DangerLabel")->tinted(UIStyle::COLOR_CARD_PAPER);
  auto* body = column->add_child(std::make_unique<gfx::HBoxContainer>("DetailBody"));
  body->set_separation(14);
  thumbnail_ = body->add_child(std::make_unique<StandInIcon>("", "SceneThumbnail"));
  thumbnail_->set_custom_minimum_size(narrow_ ? Vec2{120, 120} : Vec2{176, 176});
  auto* info = body->add_child(std::make_unique<gfx::VBoxContainer>("InfoVBox"));
  info->set_separation(4);
  info->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  // Single-line texts that shorten with an ellipsis by default; the description alone is switched
  // to wrapping below.
  auto line = [info](const char* name, Color color) {
    gfx::Label* l = KitText::add(info, TextRole::Body, "", name)->tinted(color);
    l->set_ellipsis(true);
    l->set_clip_text(true);
    l->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    return l;
  };
  tagline_ = line("SceneTagline", UIStyle::COLOR_STORY_GOLD);
  tagline_->set_text("地点用途");
  description_ = line("LocationDescription", UIStyle::COLOR_CARD_PAPER);
  description_->set_autowrap(true);
  description_->set_max_lines(2);
  // Two lines of room: a clipped label asks for one line and drew its second over the cost.
  description_->set_custom_minimum_size({0, 96});
  cost_ = line("TravelCostLabel", UIStyle::COLOR_CARD_PAPER_DARK);
  reward_ = line("RewardLabel", UIStyle::COLOR_CARD_PAPER_DARK);
  auto* station_panel = column->add_child(std::make_unique<gfx::PanelContainer>("StationStatusPanel"));
  station_panel->set_style(PaperPanel::board({.fill = UIStyle::COLOR_FRAME_DARK_2,
                                              .border = UIStyle::COLOR_OLD_WOOD,
                                              .border_width = 2,
                                              .radius = 10,
                                              .margin = 10}));
  auto* station_column = station_panel->add_child(std::make_unique<gfx::VBoxContainer>("StationColumn"));
  station_column->set_separation(4);
  station_line_ = KitText::add(station_column, TextRole::Body, "", "StationStatusLabel")
                      ->tinted(UIStyle::COLOR_CARD_PAPER);
  station_line_->set_autowrap(true);
  station_line_->set_max_lines(2);
  station_line_->set_ellipsis(true);
  station_progress_ = station_column->add_child(std::make_unique<gfx::ProgressBar>("StationProgress"));
  // The bar runs from 0 to 100, while the view gives progress as a fraction; apply_station_line()
  // converts.
  station_progress_->set_range(0, 100);
  station_progress_->set_show_percentage(false);
  station_progress_->set_custom_minimum_size({0, 10});
  station_progress_->set_fill_style(PaperPanel::board({.fill = UIStyle::COLOR_GRAIN_GOLD}));
  station_progress_->hide();
  auto* grid = column->add_child(std::make_unique<gfx::HBoxContainer>("ActionGrid"));
  grid->set_separation(12);
  // The three buttons are permanent and only refilled or hidden. Each handler captures its index
  // and ignores the value it is handed, because that is the restyled card; press_slot() takes the
  // original action from display_actions_.
  for (int i = 0; i < 3; ++i) {
    ActionChoiceButton* slot = grid->add_child(ActionChoiceButton::instantiate());
    slot->set_name(SLOT_NAMES[i]);
    slot->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    slot->set_custom_minimum_size({0, 66});
    slot->action_selected.connect(this, [this, i](const Value&) { press_slot(i); });
    slot->hide();
    slots_[i] = slot;
  }
}

// ============================================================================
// Update
// ============================================================================

void WorldMapOverlay::setup(const Value& view_data) {
  // Replaced before anything is drawn, because the three steps below and the deferred check all
  // read view_.
  view_ = view_data.is_object() ? view_data : Value::object();
  apply_header();
  redraw_map();
  apply_drawer();
  // Runs after this update has finished and reads view_ at that time, so with two quick updates it
  // sees the later one. The sound plays only if the dialog really opened.
  call_deferred([this] {
    if (modal_->check_result(R::section(R::section(view_, "destination_info"), "station"))) play("popup");
  });
}

// Rewrites the weather and date and rebuilds the status chips from nothing, so chips that left the
// view leave the header too.
void WorldMapOverlay::apply_header() {
  const Value& header = R::section(view_, "header");
  // Without the view's weather, the map's own default key in the weather's words.
  const std::string weather =
      R::text(header, "weather_text", IWeatherSystem::weather_text_for_weather("drought_heat"));
  weather_->set_text(weather);
  weather_icon_->set_text(text_substr(weather, 0, 1));
  day_->set_text(R::text(header, "day_text", "第1日 · 午后"));
  for (tv::Node* child : status_row_->get_children()) {
    // The leaving chips give up their numbered names at once, since the new ones start again from
    // "StatusChip_0".
    child->set_name("Leaving" + child->name());
    if (auto* c = dynamic_cast<gfx::Control*>(child)) c->hide();
    child->queue_free();
  }
  // Advances only for valid entries, so the chip names run without gaps even when the list holds
  // something that is not an object.
  int index = 0;
  for (const Value& chip : R::list(view_, "status_row")) {
    if (!chip.is_object()) continue;
    auto* panel = status_row_->add_child(
        std::make_unique<gfx::PanelContainer>("StatusChip_" + std::to_string(index++)));
    panel->set_style(PaperPanel::reshaped(
        PaperPanel::parchment(UIStyle::COLOR_CRACKED_EARTH, UIStyle::COLOR_CARD_PAPER_DARK, 6),
        {.shadow_size = 0}));
    // Every chip expands with the same ratio, so they share the row's spare width equally however
    // many there are.
    panel->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    panel->set_stretch_ratio(1);
    auto* row = panel->add_child(std::make_unique<gfx::HBoxContainer>("ChipRow"));
    row->set_separation(6);
    const std::string title = R::text(chip, "title", "物资");
    auto* icon = row->add_child(std::make_unique<GlyphDisc>(text_substr(title, 0, 1), "ChipIcon"));
    icon->set_custom_minimum_size({44, 44});
    icon->set_font(UIStyle::serif_bold_font(), UIStyle::FONT_MIN_READABLE);
    icon->set_disc_color(UIStyle::COLOR_MUD_WALL);
    icon->set_color(UIStyle::COLOR_CARD_PAPER);
    // A narrow chip gives its value the icon's room: the title already names it.
    icon->set_visible(!narrow_);
    auto* texts = row->add_child(std::make_unique<gfx::VBoxContainer>("ChipTexts"));
    texts->set_separation(0);
    texts->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    gfx::Label* t = KitText::add(texts, TextRole::Tag, "", "ChipTitle")->tinted(UIStyle::COLOR_MUD_WALL);
    t->set_text(title);
    gfx::Label* v = KitText::add(texts, TextRole::Tag, "", "ChipValue");
    v->set_text(R::text(chip, "value", "0"));
    v->set_ellipsis(true);
    v->set_clip_text(true);
  }
}

void WorldMapOverlay::redraw_map() {
  // Filters the untouched data in view_ every time, so switching from one filter to another brings
  // back places the first had left out.
  card_->setup(filter_map_data(R::section(view_, "map_data"), active_filter_));
}

void WorldMapOverlay::select_filter(const std::string& filter_id) {
  // Pressing the active filter does nothing, which saves a redraw and a needless sound.
  if (filter_id == active_filter_) return;
  active_filter_ = filter_id;
  play("switch");
  redraw_map();
  // Put off because this runs inside the press of one of the buttons to be replaced; the rail is
  // rebuilt once that press is over.
  call_deferred([this] { rebuild_filters(); });
}

std::string WorldMapOverlay::selected_node_id() const {
  return R::text(R::section(view_, "map_data"), "selected_node_id");
}

std::string WorldMapOverlay::current_node_id() const {
  return R::text(R::section(view_, "map_data"), "current_node_id");
}

// Gives the first action of that type, or an empty object when there is none, so callers test
// empty() instead of a pointer.
Value WorldMapOverlay::action_for_type(const std::string& action_type) const {
  for (const Value& a : R::list(view_, "actions"))
    if (a.is_object() && R::text(a, "action_btn_type") == action_type) return a;
  return Value::object();
}

// ============================================================================
// Drawer content and slots
// ============================================================================

void WorldMapOverlay::apply_drawer() {
  // When nothing is selected the section has no entries, and the fallback texts below make up a
  // drawer that asks for a choice.
  const Value& info = R::section(view_, "destination_info");
  location_title_->set_text(R::text(info, "name", "未选地点"));
  std::string danger = R::text(info, "danger_desc", "【未知 · 迷雾】");
  if (R::flag(info, "is_current")) danger += " · 当前所在地";
  danger_->set_text(danger);
  Color color =
      token_color(has(info, "danger_color") ? info["danger_color"] : Value(), UIStyle::COLOR_CARD_PAPER);
  // Ink would vanish against the drawer's dark board, so it turns into the paper colour. The
  // checks after it adjust two further tokens for the same background.
  if (color == UIStyle::COLOR_INK) color = UIStyle::COLOR_CARD_PAPER;
  // The famine red reads too dark on the drawer; it stays red, lifted.
  if (color == UIStyle::COLOR_FAMINE_RED) color = UIStyle::COLOR_STAMP_RED;
  if (color == UIStyle::COLOR_LIFE_GREEN) color = UIStyle::lightened(UIStyle::COLOR_LIFE_GREEN, 0.45f);
  danger_->set_color(color);
  std::string description = R::text(info, "description", "先在行图上选定一处地点。");
  std::string tagline = R::text(info, "scene_tagline");
  if (!tagline.empty()) {
    // The full stop takes three bytes in UTF-8, hence the 3. It is cut so the joining semicolon
    // does not follow it: a tagline "旧井。" and a description "水浅。" become "旧井；水浅。".
    if (tagline.size() >= 3 && tagline.compare(tagline.size() - 3, 3, "。") == 0)
      tagline.resize(tagline.size() - 3);
    description = tagline + "；" + description;
  }
  description_->set_text(description);
  reward_->set_text("首访：" + R::text(info, "first_visit_reward_text", "发现地点与路线"));
  const std::string picture =
      has(info, "preview_image") ? R::text(info, "preview_image") : R::text(info, "scene_image");
  // The place's packaged picture, else the place drawn by its kind.
  thumbnail_->set_visible(!picture.empty() || !R::text(info, "scene_image").empty());
  // The kind is set whether or not a picture is named, so the drawn place belongs to this node and
  // not to the one shown before.
  thumbnail_->set_key(StandInPlaces::key(StandInPlaces::kind_of_location(R::text(info, "node_id"))));
  thumbnail_->set_image_path(picture);
  // The cost comes from the "go" action alone; when the view offers none, the line says that
  // nothing is spent.
  const Value go = action_for_type("go");
  cost_->set_text("消耗：" + (go.empty() ? std::string(NO_COST) : R::text(go, "cost")));
  // Entering is offered only for the place where the squad already is, and only if it has an id,
  // since the button's handler sends nothing without one.
  enter_location_->set_visible(R::flag(info, "is_current") && !R::text(info, "node_id").empty());
  apply_station_line();
  apply_slots();
  // A narrow drawer is as tall as this place's lines.
  if (narrow_) relayout();
}

// Tries four cases and the first match wins: a station running here, one running elsewhere, a past
// result for this place, and none at all. A running station therefore hides the last result.
void WorldMapOverlay::apply_station_line() {
  const Value& info = R::section(view_, "destination_info");
  const Value& station = R::section(info, "station");
  const std::string here = R::text(info, "node_id");
  // Hidden first, so the three cases that return or end without progress need not hide the bar
  // themselves.
  station_progress_->hide();
  if (R::flag(station, "active") && R::text(station, "node_id") == here) {
    station_line_->set_text(fmt("驻守中｜%s｜第%d/%d日｜尚余%d日\n%s｜%s",
                                R::text(station, "member_name", "队友"), R::whole(station, "elapsed_days"),
                                R::whole(station, "duration_days", 1), R::whole(station, "remaining_days"),
                                R::text(station, "yield_text"), R::text(station, "bonus_text")));
    station_progress_->show();
    // A fraction of 0.4 fills 40 of the bar's 100.
    station_progress_->set_value(R::real(station, "progress") * 100.0);
    return;
  }
  if (R::flag(station, "active")) {
    station_line_->set_text(fmt("已有驻守｜%s正在%s｜尚余%d日", R::text(station, "member_name", "队友"),
                                R::text(station, "node_name", "驻点"), R::whole(station, "remaining_days")));
    return;
  }
  const Value& last = R::section(station, "last_result");
  // A result that belongs to another place is passed over, so its days and rewards do not appear
  // under the wrong name.
  if (!last.empty() && R::text(last, "node_id") == here) {
    station_line_->set_text(fmt("上次驻守%s｜%s驻守%d/%d日｜已送达%s",
                                R::text(last, "status") == "completed" ? "已完成" : "已召回",
                                R::text(last, "member_name", "队友"), R::whole(last, "days_served"),
                                R::whole(last, "duration_days"), R::text(last, "reward_text", "暂无")));
    return;
  }
  station_line_->set_text(NO_STATION);
}

void WorldMapOverlay::apply_slots() {
  // Emptied first, because the loop below treats a filled slot as taken; leftovers from the last
  // view would keep the new actions out.
  for (Value& a : display_actions_) a = Value::object();
  // Away from home the camp and the return take the go and scout slots.
  for (const Value& a : R::list(view_, "actions")) {
    if (!a.is_object()) continue;
    int slot = -1;
    if (is_type(a, {"go", "return"})) slot = 0;
    if (is_type(a, {"scout", "camp"})) slot = 1;
    if (is_type(a, {"station"})) slot = 2;
    // Unknown types have no slot and are dropped. When two actions want the same slot, as with
    // "go" and "return", the one listed first keeps it.
    if (slot < 0 || !display_actions_[slot].empty()) continue;
    display_actions_[slot] = a;
  }
  for (int i = 0; i < 3; ++i) {
    const Value& action = display_actions_[i];
    if (action.empty()) {
      slots_[i]->hide();
      continue;
    }
    // Styling goes onto a copy. The entry in display_actions_ stays as the view sent it, because
    // that is what a press sends on.
    Value card = action;
    card["compact_layout"] = true;
    card["description"] = "";
    card["cost"] = "";
    const std::string type = slot_type(i, action);
    // "go" and "scout" get a short fixed title, while the others keep the title the view gave them
    // and receive only an icon character.
    if (type == "go") {
      card["title"] = "前往探索";
      card["icon_text"] = "行";
    } else if (type == "scout") {
      card["title"] = "派人哨探";
      card["icon_text"] = "报";
    } else if (type == "return") {
      card["icon_text"] = "归";
    } else if (type == "camp") {
      card["icon_text"] = "营";
    } else {
      card["icon_text"] = "守";
    }
    slots_[i]->setup(card);
    slots_[i]->show();
  }
}

void WorldMapOverlay::press_slot(int slot) {
  // A copy: the host's refresh replaces the slots while it handles the request.
  const Value action = display_actions_[slot];
  if (action.empty()) return;
  // A locked or disabled card may still be shown in its slot, but pressing it sends nothing.
  if (R::text(action, "state") == "locked" || R::text(action, "type") == "disabled") return;
  const std::string command = R::text(R::section(action, "command"), "type");
  const Value& station = R::section(R::section(view_, "destination_info"), "station");
  // The decision rests on the command and not on the slot: these two need a choice or a
  // confirmation first, and the dialog then emits the action itself.
  if (command == "explore.station" || command == "explore.recall_station") {
    modal_->open_for_action(action, station);
    return;
  }
  action_requested.emit(action);
}

// ============================================================================
// Drawer motion
// ============================================================================

void WorldMapOverlay::place_drawer(float slide, float alpha) {
  // Remembering the offset lets a new slide start from where an interrupted one stopped.
  drawer_slide_ = slide;
  drawer_->set_rect({{drawer_rest_.pos.x, drawer_rest_.pos.y + slide}, drawer_rest_.size});
  drawer_->set_modulate({1, 1, 1, alpha});
}

void WorldMapOverlay::cover_map(bool covered) {
  // The drawer's resting place in the map's own coordinates.
  const Vec2 map_at = map_region_->position() + card_->position();
  // An empty rect tells the card that nothing covers it any more. With the region at y 258, the
  // card at 0 and the drawer resting at 1200, the cover starts at 942.
  card_->set_bottom_cover(covered ? gfx::Rect2{drawer_rest_.pos - map_at, drawer_rest_.size} : gfx::Rect2{});
}

// Safe to call at any stage: a hidden drawer slides in, a leaving one turns back, and an open one
// stays put while the map moves to the selected place.
void WorldMapOverlay::show_destination_drawer() {
  if (!drawer_visible_ || drawer_hiding_) {
    // Read before show(), which would make the answer false. Only a hidden drawer is put at the
    // start of the slide; one caught while leaving goes on from its present offset and alpha, so
    // it does not jump.
    const bool was_hidden = !drawer_->is_visible();
    drawer_visible_ = true;
    drawer_hiding_ = false;
    if (drawer_tween_) drawer_tween_->kill();
    if (was_hidden) place_drawer(DRAWER_SLIDE, 0.f);
    drawer_->show();
    // Uses the resting place and not the sliding one, so the map learns the final cover before the
    // deferred focus below runs.
    cover_map(true);
    drawer_tween_ = create_tween();
    if (drawer_tween_) {
      drawer_tween_->set_parallel(true);
      // The slide passes the drawer's present alpha back in, because place_drawer() sets both; a
      // fixed value would undo the fade running beside it.
      drawer_tween_
          ->tween_method<float>([this](float s) { place_drawer(s, drawer_->modulate().a); }, drawer_slide_,
                                0.f, DRAWER_SECONDS)
          .set_trans(gfx::Trans::Cubic)
          .set_ease(gfx::Ease::Out);
      drawer_tween_->tween_property(drawer_, gfx::ControlProperty::Alpha, 1.f, DRAWER_FADE_SECONDS);
    } else {
      place_drawer(0, 1);
    }
  }
  // The selected id is read when this runs, not when it is queued, so an update in between is
  // respected.
  call_deferred([this] {
    const std::string id = selected_node_id();
    if (!id.empty()) focus_node(id);
  });
}

void WorldMapOverlay::hide_destination_drawer() {
  if (!drawer_visible_) return;
  // drawer_visible_ stays true until the exit ends. The second flag is what marks the drawer as
  // leaving, and show_destination_drawer() uses it to turn it round.
  drawer_hiding_ = true;
  if (drawer_tween_) drawer_tween_->kill();
  drawer_tween_ = create_tween();
  // Ends the exit in one place for both paths, animated or not. The drawer is returned to its
  // resting offset and full alpha only after it is hidden, so the reset is not seen.
  auto done = [this] {
    drawer_visible_ = false;
    drawer_hiding_ = false;
    drawer_->hide();
    cover_map(false);
    place_drawer(0, 1);
  };
  if (!drawer_tween_) {
    done();
    return;
  }
  drawer_tween_->set_parallel(true);
  drawer_tween_
      ->tween_method<float>([this](float s) { place_drawer(s, drawer_->modulate().a); }, drawer_slide_,
                            DRAWER_SLIDE, DRAWER_SECONDS)
      .set_trans(gfx::Trans::Cubic)
      .set_ease(gfx::Ease::In);
  drawer_tween_->tween_property(drawer_, gfx::ControlProperty::Alpha, 0.f, DRAWER_FADE_SECONDS);
  // The slide and the fade run side by side; chain() makes the callback wait for both, so the
  // drawer is not hidden halfway.
  drawer_tween_->chain().tween_callback(done);
}

void WorldMapOverlay::focus_node(const std::string& node_id) {
  card_->focus_on_node(node_id);
  // The flash is put off until after the focus call, and the id is copied because the caller's
  // string may be gone by then.
  call_deferred([this, node_id] { card_->flash_focus(node_id); });
}

// ============================================================================
// Transitions and feedback
// ============================================================================

void WorldMapOverlay::play_action_transition(const std::string& action_type, const Value& result,
                                             const std::string& old_current_id,
                                             const std::string& old_selected_id) {
  play(action_type == "go" || action_type == "return" ? "footstep" : "switch");
  // Captures the type and the id by value, since it may run long after this call, when the journey
  // ends.
  auto finish = [this, action_type, old_selected_id] {
    play("success");
    journey_finished.emit(action_type, old_selected_id);
  };
  const bool journey =
      action_type == "go" || action_type == "scout" || action_type == "camp" || action_type == "return";
  // Other action types have no animation, so they report completion straight away and without the
  // success sound; stationing adds a stamp sound.
  if (!journey) {
    if (action_type == "station") play("stamp");
    journey_finished.emit(action_type, old_selected_id);
    return;
  }
  if (journey_ == nullptr) {
    finish();
    return;
  }
  // Digs the hours passed out of the action's result; their delta sets how long the animation
  // lasts.
  const Value& hours = R::section(R::section(R::section(result, "changes"), "resources"), "hours_passed");
  const double seconds = journey_seconds(R::whole(hours, "delta"));
  const std::string title = R::text(result, "title", "烬原行路");
  const std::string status = R::text(result, "body", "风沙压着脚印，队伍沿行图缓缓推进。");
  gfx::Control* parent = card_->get_marker_parent();
  // Connected before playback starts so the end cannot be missed, and for one signal only, or each
  // later journey would report completion for the earlier ones too.
  journey_->finished.connect(this, finish, CONNECT_ONE_SHOT);
  // Positions come from the ids handed in, not from view_. Going runs from the old current place
  // to the old selected one, scouting happens at the selected place, camping at the current one,
  // and returning ends at the node "village".
  if (action_type == "go")
    journey_->play_travel(card_->get_node_position(old_current_id), card_->get_node_position(old_selected_id),
                          parent, seconds, title, status);
  else if (action_type == "scout")
    journey_->play_scout(card_->get_node_position(old_selected_id), parent, seconds, title, status);
  else if (action_type == "camp")
    journey_->play_camp(card_->get_node_position(old_current_id), parent, seconds, title, status);
  else
    journey_->play_return(card_->get_node_position(old_current_id), card_->get_node_position("village"),
                          parent, seconds, title, status);
}

void WorldMapOverlay::show_feedback(const std::string& title, const std::string& body, bool danger) {
  play(danger ? "blocked" : "message");
  // Title and body are joined by a full-width space; with no body the title stands alone, without
  // a trailing gap.
  feedback_->set_text(body.empty() ? title : title + IDEO_SPACE + body);
  feedback_->set_color(danger ? UIStyle::COLOR_STAMP_RED : UIStyle::COLOR_GRAIN_GOLD);
  if (auto timer = create_tween()) {
    timer->tween_interval(FEEDBACK_SECONDS);
    timer->tween_callback([this] { feedback_->set_text(""); });
  }
}

// ============================================================================
// Layout
// ============================================================================

void WorldMapOverlay::set_embedded_mode(bool enabled) {
  // Embedding removes the back button and reserves room at the foot of the page, so everything has
  // to be placed anew.
  embedded_ = enabled;
  back_->set_visible(!enabled);
  relayout();
}

void WorldMapOverlay::_resized() { relayout(); }

// Applies the sizes that depend on narrow_ to parts that already exist. relayout() calls it only
// when the page crosses the width limit; chips and filters built later read narrow_ for
// themselves.
void WorldMapOverlay::fit_to_width() {
  // The back button and title give the date its room beside them.
  back_->set_custom_minimum_size(narrow_ ? Vec2{100, 60} : Vec2{150, 72});
  title_->sized(narrow_ ? 30 : 48);
  if (auto* top = dynamic_cast<gfx::BoxContainer*>(title_->get_parent()))
    top->set_separation(narrow_ ? 8 : 14);
  // The date may take two lines beside the title; the header grows to hold them.
  day_->set_autowrap(narrow_);
  day_->set_max_lines(narrow_ ? 2 : 1);
  day_->set_clip_text(!narrow_);
  description_->set_max_lines(narrow_ ? 3 : 2);
  description_->set_custom_minimum_size({0, narrow_ ? 144.f : 96.f});
  thumbnail_->set_custom_minimum_size(narrow_ ? Vec2{120, 120} : Vec2{176, 176});
  // Chips are rebuilt with every update, but a change of width can come between two updates, so
  // the present ones are adjusted here.
  for (tv::Node* chip : status_row_->get_children())
    if (auto* icon = dynamic_cast<gfx::Control*>(chip->find_child("ChipIcon", true)))
      icon->set_visible(!narrow_);
}

void WorldMapOverlay::place_rails() {
  // Lays the visible children end to end along one axis. Wide filters, 70 high with a gap of 8,
  // land at y 0, 78 and 156; narrow ones run along x instead.
  auto place = [](gfx::Control* rail, bool across, Vec2 size, float gap) {
    float at = 0;
    for (tv::Node* child : rail->get_children()) {
      auto* b = dynamic_cast<gfx::Control*>(child);
      // Old filter buttons waiting to be freed are hidden; counting them would push the new ones
      // down the rail.
      if (b == nullptr || !b->is_visible()) continue;
      b->set_custom_minimum_size(size);
      b->set_rect({across ? Vec2{at, 0} : Vec2{0, at}, size});
      at += (across ? size.x : size.y) + gap;
    }
  };
  // A narrow filter is its icon alone; the active one is marked gold as on a wide page.
  for (tv::Node* child : filter_rail_->get_children())
    if (auto* label = dynamic_cast<gfx::Control*>(child->find_child("FilterLabel", true)))
      label->set_visible(!narrow_);
  place(filter_rail_, narrow_, narrow_ ? Vec2{FILTER_W, STRIP_H} : Vec2{216, 70}, narrow_ ? 6.f : 8.f);
  place(tools_, narrow_, narrow_ ? Vec2{84, STRIP_H} : Vec2{96, 48}, narrow_ ? 6.f : 8.f);
}

// Works out every rect from the page size, top to bottom: header, drawer, map region, then the
// parts inside the region. It can be repeated freely, and runs on resize, on a change of embedding
// and after a narrow drawer gets new texts.
void WorldMapOverlay::relayout() {
  const float w = size().x, h = size().y;
  // Before the page has a real size the sums would give negative rects, so nothing is placed yet.
  if (w <= 1 || h <= 1) return;
  const bool narrow = w < NARROW_WIDTH;
  // Settled before anything is measured, because the minimum heights of header and drawer used
  // below depend on the narrow or wide sizes.
  if (narrow != narrow_) {
    narrow_ = narrow;
    fit_to_width();
  }
  // Height kept free at the foot of an embedded page; the drawer and the map both end above it.
  const float c = embedded_ ? (narrow ? 171.f : 182.f) : 0.f;
  const float side = narrow ? 6.f : 8.f;
  const float header_top = narrow ? 12.f : 18.f;
  // A narrow header is as tall as its rows, so nothing below starts under its chips.
  const float header_bottom = std::max(std::clamp(0.13f * h, 200.f, 250.f),
                                       narrow ? header_top + header_->get_combined_minimum_size().y : 0.f);
  // On a wide page 1800 high, 0.13 gives a bottom edge of 234 and so a header 216 tall; at 1000
  // high the 130 is raised to the minimum of 200.
  header_->set_rect({{side, header_top}, {w - 2 * side, header_bottom - header_top}});
  // The drawer's nominal height, a share of the page within fixed limits. On a wide embedded page
  // 1800 high it is 486.
  const float d = embedded_ ? std::clamp(h * (narrow ? 0.285f : 0.27f), 430.f, 560.f)
                            : std::clamp(h * (narrow ? 0.31f : 0.295f), 500.f, 620.f);
  // A narrow drawer takes the page's width: at the readable text size its lines need it.
  const float drawer_w = narrow ? w - 36.f : std::clamp(std::clamp(0.68f * w, 560.f, 760.f), 0.f, w - 36.f);
  // With that page the bottom is 1800 - 182 = 1618 and the top 1800 - (182 + 486 + 6) = 1126. A
  // narrow drawer may grow past the nominal height when its texts need more.
  const float drawer_bottom = h - (embedded_ ? c : 12.f);
  const float drawer_top =
      h - (c + (narrow ? std::max(d, drawer_->get_combined_minimum_size().y - 6.f) : d) + 6);
  drawer_rest_ = {{(w - drawer_w) / 2, drawer_top}, {drawer_w, drawer_bottom - drawer_top}};
  // A running slide is left alone: its next step calls place_drawer(), which already uses the new
  // resting place. Setting it here would make the drawer jump to the end.
  if (!drawer_tween_ || !drawer_tween_->is_valid()) place_drawer(0, drawer_->modulate().a);
  const float map_top = header_bottom + 8;
  // Embedded, the map stops above the nominal drawer, at 1118 in the example. Otherwise it runs
  // down behind the drawer to 12 above the page's foot.
  const float map_bottom = embedded_ ? h - (c + d + 14) : h - 12;
  map_region_->set_rect({{side, map_top}, {w - 2 * side, map_bottom - map_top}});
  const float region_w = w - 2 * side, region_h = map_bottom - map_top;
  if (narrow) {
    // The strip above the map: filters from the left, tools from the right; nothing lies on the places.
    card_->set_rect({{0, STRIP_H + 8}, {region_w, region_h - STRIP_H - 8}});
    // Six buttons and five gaps of 6, the same sizes place_rails() uses; a new filter or another
    // gap has to be changed in both places.
    filter_rail_->set_rect({{0, 0}, {6 * FILTER_W + 5 * 6, STRIP_H}});
    tools_->set_rect({{region_w - (3 * 84 + 2 * 6), 0}, {3 * 84 + 2 * 6, STRIP_H}});
  } else {
    card_->set_rect({{0, 0}, {region_w, region_h}});
    // Embedded, the tools end 14 above the region's foot; otherwise they are lifted by the
    // drawer's height and 68 more, because the region then reaches behind the drawer.
    const float tools_bottom = region_h - (embedded_ ? 14.f : d + 68.f);
    // On the left, under the filters: the map's eastern places (the ruins, the marsh) lie along the right
    // edge.
    tools_->set_rect({{10, tools_bottom - 168.f}, {96, 168.f}});
    // Room for six filters of 70 and five gaps of 8, 460 in all.
    filter_rail_->set_rect({{10, 12}, {216, 6 * 70 + 5 * 8}});
  }
  // Comes after narrow_ is settled, since it alone decides whether the buttons run across or down.
  place_rails();
  // The cover was computed from the old resting place and the old card position, so an open drawer
  // has to report it again.
  if (drawer_visible_) cover_map(true);
  // Hangs off the drawer's top edge: 96 tall and starting 110 above it, the message keeps 14 clear
  // of the drawer.
  feedback_->set_rect({{40, drawer_top - 110}, {w - 80, 96}});
}

}  // namespace tv::ui
