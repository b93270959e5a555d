// FarmScreen. Sections: texts and rows; building; route focus and refresh;
// plots and tools; dew and rewarded ads; popups and toasts.

#include "ui/screens/farm/FarmScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/animation/UIAnimationLib.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/ads/AdRewardEntryButton.h"
#include "ui/components/ads/RewardedAdConfirmDialog.h"
#include "ui/components/farm/FarmCollapsibleLogRow.h"
#include "ui/components/farm/FarmPlotDetailCard.h"
#include "ui/components/farm/FarmPlotVisual.h"
#include "ui/components/farm/FarmResultPopup.h"
#include "ui/components/farm/FarmSceneCanvas.h"
#include "ui/components/farm/FarmToolBar.h"
#include "ui/components/farm/SeedSelectionDialog.h"
#include "ui/components/farm/SuihuaBottleBar.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/status/TopStatusBar.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/guide_targets/GuideTargetIds.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/routing/RewardOutcomeRoute.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/farm/FarmViewModel.h"

namespace tv::ui {
namespace {

using R = ViewReads;

// The entry is built with the one-round texts; the farm's offer shows the
// ten-day stay, and a stay under way its hint.
constexpr const char* LABOR_BUILT_TITLE = "乡邻帮工·巡田一轮";
// Both LABOR_BUILT texts serve only the entry's construction. apply_labor puts the offer title or
// the stay's hint in their place before it makes the entry visible.
constexpr const char* LABOR_BUILT_CLAIMED = "帮工今日已巡田";
constexpr const char* LABOR_OFFER_TITLE = "乡邻帮工·驻场一旬";
// Stands in when a stay is under way but the view's `labor_ad` section brings no hint of its own.
constexpr const char* LABOR_CLAIMED = "帮工驻场中";
constexpr const char* LABOR_CONFIRM_BODY =
    "看一段广告，请乡邻驻场一旬：每天清晨替你巡田，浇水施肥照做，不耗你的体力与时辰；浇地的水、下地的粪肥照账"
    "扣，"
    "当日劳作账记清楚。";
// Shared by the dew and labour failure cards when the result carries no message.
constexpr const char* AD_FAILED_DEFAULT = "广告暂时无法播放，请稍后再试";
}  // namespace

// ============================================================================
// Texts and rows
// ============================================================================

std::string FarmScreen::labor_toast(const Value& result) {
  // Only work that was done gets a part, and the parts are joined with "、". With watered = 3 and
  // manured = 0 the middle reads "今日浇水 3 垄"; with both at 0 there are no parts and the plain
  // "今日巡田完成" takes their place.
  std::vector<std::string> parts;
  const int64_t watered = R::whole(result, "watered");
  if (watered > 0) parts.push_back(fmt("今日浇水 %d 垄", watered));
  if (R::whole(result, "manured") > 0) parts.push_back("堆肥 1 垄");
  const std::string done = parts.empty() ? std::string("今日巡田完成") : join(parts, "、");
  return fmt("帮工驻场一旬：%s，此后每天清晨替你巡田", done);
}

// ============================================================================
// Building
// ============================================================================

namespace {

// The window onto the field: the scene keeps its width and its own shape (no
// bars beside a shrunk picture when the page's other rows take height); what
// does not fit is the sky, cut away above the plots, which stay in view.
class FieldWindow : public gfx::Control {
 public:
  explicit FieldWindow(FarmSceneCanvas* canvas) : Control("FieldWindow"), canvas_(canvas) {
    // The canvas is often taller than this window once scaled to its width, so without clipping
    // the cut-away sky would paint over the rows above.
    set_clip_contents(true);
    set_mouse_filter(gfx::MouseFilter::Ignore);
  }
  void _resized() override { place(); }
  void _ready() override { place(); }
  // Runs on ready and again on each resize, because the scale depends on the window's current
  // size. It changes only the canvas's position and size, never the window's own.
  void place() {
    const gfx::Vec2 s = size();
    // Before layout the window can have no usable size; leaving here avoids giving the canvas a
    // zero scale. The next resize calls place() again.
    if (canvas_ == nullptr || s.x <= 1 || s.y <= 1) return;
    const float design_w = FarmSceneCanvas::DESIGN_WIDTH, design_h = FarmSceneCanvas::DESIGN_HEIGHT;
    const gfx::Rect2 band = canvas_->plots_band();
    // As wide as the window, unless even the plots' band would not fit its height then.
    float scale = s.x / design_w;
    const float band_h = band.size.y + 2 * BAND_ROOM;
    // Height takes over only when the plots' band would be cut. For a band 400 design pixels high,
    // band_h is 400 + 2 * 12 = 424; in a window 212 high the scale may be at most 0.5, and the
    // scene then ends up narrower than the window.
    if (band_h * scale > s.y) scale = s.y / band_h;
    const gfx::Vec2 shown{design_w * scale, design_h * scale};
    const float band_mid = (band.pos.y + band.size.y / 2) * scale;
    // Aims the band's middle at the window's middle, then clamps so that no gap opens above or
    // below the picture. With a window 480 high, a picture 900 high and the band's middle at 700,
    // the wish is 240 - 700 = -460, held at 480 - 900 = -420, so the picture's foot meets the
    // window's. The min with 0 keeps the lower bound from passing the upper one when the picture
    // is shorter than the window, which std::clamp does not allow.
    const float y = std::clamp(s.y / 2 - band_mid, std::min(0.f, s.y - shown.y), 0.f);
    // A scene as wide as the window gets x = 0; one shrunk to save its band is centred. A picture
    // that fits the height entirely is centred vertically too, and y is ignored.
    canvas_->set_position({(s.x - shown.x) / 2, shown.y <= s.y ? (s.y - shown.y) / 2 : y});
    canvas_->set_size(shown);
  }

 private:
  static constexpr float BAND_ROOM = 12;  // design pixels kept above and below the plots
  FarmSceneCanvas* canvas_;
};

}  // namespace

// Builds the whole page once and wires the widgets' signals to the handlers. The tree owns the
// widgets and the members are plain pointers into it. No farm data is read here: the widgets get
// their content from apply_view, first reached through setup() and refresh().
FarmScreen::FarmScreen() : Control("FarmScreen") {
  set_full_rect();
  auto* paper = add_child(std::make_unique<gfx::ColorRect>(UIStyle::COLOR_BG_PAPER, "Background"));
  paper->set_full_rect();
  paper->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* main = add_child(std::make_unique<gfx::VBoxContainer>("MainVBox"));
  main->set_full_rect();
  main->set_separation(10);
  header_ = main->add_child(std::make_unique<TopStatusBar>());
  // The band holds the router's floating back button (208 x 92, 16 px down) whole.
  if (auto* band = header_->get_node_as<gfx::Control>("HeaderPanel")) band->set_custom_minimum_size({0, 116});
  // The rows under the header: on a short page they scroll rather than run past its foot.
  rows_scroll_ = main->add_child(std::make_unique<gfx::ScrollContainer>("RowsScroll"));
  rows_scroll_->set_horizontal_enabled(false);
  // Off at first; apply_view switches vertical scrolling on for a narrow page and off again for a
  // wide one.
  rows_scroll_->set_vertical_enabled(false);
  rows_scroll_->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  auto* rows = rows_scroll_->add_child(std::make_unique<gfx::VBoxContainer>("Rows"));
  rows->set_separation(10);
  rows->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  rows->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  viewport_ = rows->add_child(std::make_unique<gfx::PanelContainer>("FarmViewport"));
  viewport_->set_style(PaperPanel::reshaped(UIStyle::asset_v2_card_style(false, 6), {.radius = 12}));
  viewport_->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  // A starting value for a full-height page; apply_view lowers it in proportion on a shorter one.
  viewport_->set_custom_minimum_size({0, 480});
  auto canvas = std::make_unique<FarmSceneCanvas>();
  // The plain pointer is taken now because the move into the window below leaves the unique_ptr
  // empty, while the field window and this screen both go on using the canvas.
  canvas_ = canvas.get();
  auto* window = viewport_->add_child(std::make_unique<FieldWindow>(canvas_));
  window->add_child(std::move(canvas));
  canvas_->plot_clicked.connect(this, [this](int id) { on_plot_clicked(id); });
  detail_ = rows->add_child(std::make_unique<FarmPlotDetailCard>());
  detail_->harvest_requested.connect(this, [this](int id) { on_harvest_requested(id); });
  // Created hidden: it reports itself shown when a refresh first brings it into view.
  labor_ = rows->add_child(AdRewardEntryButton::create(Value{{"placement_id", LABOR_PLACEMENT},
                                                             {"title", LABOR_BUILT_TITLE},
                                                             {"claimed_text", LABOR_BUILT_CLAIMED},
                                                             {"compact", true},
                                                             {"show_ad_badge", false}}));
  labor_->set_name("LaborEntry");
  labor_->hide();
  labor_->pressed.connect(this, [this] { on_labor_pressed(); });
  // The labour entry and the bottle report exposures through the same signal, the one
  // ad_entry_exposed_signal() hands out; the id tells them apart.
  labor_->exposure_reported.connect(this, [this](const std::string& id) { ad_entry_exposed.emit(id); });
  bottle_ = rows->add_child(std::make_unique<SuihuaBottleBar>());
  bottle_->accelerate_requested.connect(this, [this](const Value& c) { on_accelerate_requested(c); });
  bottle_->rewarded_refill_requested.connect(this,
                                             [this] { rewarded_xinhuo_requested.emit("suihua_refill"); });
  bottle_->ad_entry_exposed.connect(this, [this](const std::string& id) { ad_entry_exposed.emit(id); });
  bottle_->blocked_feedback_requested.connect(
      this, [this](const std::string& title, const std::string& body) { show_failure(title, body); });
  tools_ = rows->add_child(std::make_unique<FarmToolBar>());
  tools_->tool_clicked.connect(this, [this](const std::string& id) { on_tool_clicked(id); });
  task_log_ = rows->add_child(std::make_unique<FarmCollapsibleLogRow>("TaskLogRow"));
  harvest_log_ = rows->add_child(std::make_unique<FarmCollapsibleLogRow>("HarvestLogRow"));

  // The popups are children of the screen, not of the rows, so they neither scroll nor take layout
  // space. Their z-indexes set the stacking: result card 100, seed dialog 110, labour confirmation
  // 120.
  popup_ = add_child(std::make_unique<FarmResultPopup>());
  popup_->set_z_index(100);
  seeds_ = add_child(std::make_unique<SeedSelectionDialog>());
  seeds_->set_z_index(110);
  seeds_->hide();
  seeds_->seed_selected.connect(this, [this](const std::string& crop) { on_seed_selected(crop); });
  // The seed dialog is built once and reused, so cancelling only hides it; on_tool_clicked sets it
  // up afresh before each showing.
  seeds_->cancelled.connect(this, [this] { seeds_->hide(); });
}

FarmScreen::~FarmScreen() = default;

gfx::Control* FarmScreen::get_atmosphere_target() { return viewport_; }

Signal<const std::string&>* FarmScreen::reward_request_signal(RewardFamily family) {
  // Hands out the signal this screen emits when it wants an ad of that family. Families the farm
  // does not offer get nullptr, so a caller has to check.
  if (family == RewardFamily::Xinhuo) return &rewarded_xinhuo_requested;
  if (family == RewardFamily::FarmLabor) return &rewarded_farm_labor_requested;
  return nullptr;
}

void FarmScreen::_exit_tree() {
  // Running plot feedback is cancelled before the base class handles the exit, while the screen's
  // members are still in place.
  canvas_->cancel_all_actions(true);
  Control::_exit_tree();
}

// ============================================================================
// Route focus and refresh
// ============================================================================

void FarmScreen::setup(const Value& params) {
  focus_id_ = R::text(params, "focus_id");
  // "Plant a crop" comes with the crop: the page focuses that crop's bed and seed.
  if (focus_id_ == "plant_crop" && !R::text(params, "crop_id").empty())
    focus_id_ = R::text(params, "crop_id");
  // The two focus ids outlast this call: every later build_view receives them, so the page keeps
  // its focus until the next setup() replaces them.
  focus_action_id_ = R::text(params, "focus_action_id");
  holding_id_ = R::text(params, "holding_id");
  if (hub_ == nullptr) {
    log::warning("[FarmScreen] GameDataCenter not injected, view may be empty");
    return;
  }
  // Focus goes first, since it may change the active holding and the selected plot; the view built
  // by refresh() then already shows both.
  apply_focus();
  refresh();
}

Value FarmScreen::snapshot() const {
  // Without a hub the snapshot is an empty object, not an error.
  if (hub_ == nullptr) return Value::object();
  return *hub_->snapshot_for_screen("farm");
}

void FarmScreen::apply_focus() {
  // Needs a hub: setup() calls this only after its null check. The holding is switched before the
  // plot is looked up, because the focus plot is searched for in the active holding's snapshot.
  Value snap = snapshot();
  if (!holding_id_.empty() && holding_id_ != FarmViewModel::active_holding_id(snap)) {
    const Value result = hub_->dispatch(Value{{"type", "farm.select_holding"}, {"holding_id", holding_id_}});
    // The old snapshot describes the previous holding, so it is read again after a switch. If the
    // switch is refused, the focus is still tried in the holding that stayed active.
    if (R::flag(result, "success")) snap = snapshot();
  }
  const int64_t target = FarmViewModel::focus_plot_id(snap, focus_id_, focus_action_id_);
  // A target of 0 or less means there is no plot to focus, and the present selection stands. A
  // plot already selected is not dispatched again.
  if (target > 0 && target != FarmViewModel::selected_plot_id(snap))
    hub_->dispatch(Value{{"type", "farm.select_plot"}, {"plot_id", target}});
}

void FarmScreen::refresh() {
  if (hub_ == nullptr) return;
  // Plot id 0 defers nothing: every plot takes its new look at once.
  apply_view(FarmViewModel::build_view(snapshot(), focus_id_, focus_action_id_), 0, false);
}

Value FarmScreen::plot_entry(const Value& view, int plot_id) const {
  // Looks the plot up by its id, not by its place in the list. An unknown id gives an empty
  // object, which apply_view tests for before it touches the detail card.
  for (const Value& p : R::list(view, "plots"))
    if (R::whole(p, "id") == plot_id) return p;
  return Value::object();
}

void FarmScreen::apply_view(const Value& view, int deferred_plot_id, bool selection_only) {
  // All the widgets are fed from here, whichever handler caused the change. The view is kept
  // because on_tool_clicked later reads the objective's crop from it. `deferred_plot_id` names the
  // plot that holds its old look while feedback plays; `selection_only` spares the canvas a full
  // plot update, while the other rows are still set up in full.
  view_ = view;
  // A phone narrower than the design page: the tools and the plot's card close up, and the field
  // gives up height so that the page's rows still reach the screen's foot.
  const gfx::Viewport* vp = viewport();
  // Outside a tree there is no viewport, so the design page of 1080 x 1920 is assumed, which
  // counts as wide.
  const gfx::Vec2 page = vp != nullptr ? vp->viewport_size() : gfx::Vec2{1080, 1920};
  // The limit is exclusive: a page 899 wide is narrow, one exactly 900 wide is not.
  const bool narrow = page.x < NARROW_PAGE;
  tools_->set_compact(narrow);
  detail_->set_compact(narrow);
  bottle_->set_compact(narrow);
  // A narrow page keeps each log line whole and scrolls when the rows outgrow it.
  rows_scroll_->set_vertical_enabled(narrow);
  // The field's minimum shrinks with the page's height and never grows past 480: at three quarters
  // of PAGE_HEIGHT it is 360, on a taller page still 480.
  viewport_->set_custom_minimum_size(
      {0, std::round(480.f * std::min(1.f, page.y / float(UIStyle::PAGE_HEIGHT)))});
  // The router's back button floats over the band's left end on this route.
  Value top = R::copy_dict(view, "top");
  // Layout flags are added to a copy, so they do not end up in the view that is kept.
  top["reserve_back_space"] = true;
  // The date, the weather and the four chips' words each need their whole line:
  // the weather goes under the date, the chips two to a row.
  top["weather_below"] = true;
  // A narrow page gives each chip its own row.
  top["max_columns"] = narrow ? 1 : 2;
  header_->setup(top);
  const int selected = static_cast<int>(R::whole(view, "selected_plot_id", 1));
  if (selection_only) {
    canvas_->apply_selection(selected);
  } else {
    canvas_->apply_view(R::list(view, "plots"), deferred_plot_id);
  }
  const Value entry = plot_entry(view, selected);
  // If the selected plot is not in the list, the card keeps what it showed before.
  if (!entry.empty()) detail_->setup(entry);

  const Value& tasks = R::list(view, "tasks");
  int64_t pending = 0;
  std::vector<std::string> lines;
  for (const Value& t : tasks) {
    // The summary counts only pending tasks, while the details list every one. Two tasks with one
    // pending give "1 项进行中" above two lines.
    if (R::text(t, "state") == "pending") ++pending;
    std::string body = R::text(t, "description");
    if (body.empty()) body = R::text(t, "body");
    if (body.empty()) body = "待处理";
    lines.push_back(fmt("%s：%s", R::text(t, "task_name", "农事"), body));
  }
  task_log_->setup(
      Value{{"icon", FarmViewModel::DETAIL_TOOL_ART},
            {"summary", fmt("当前安排：%d 项进行中（点击展开）", pending)},
            {"details", lines.empty() ? std::string("眼前没有急活，先看田间水痕。") : join(lines, "\n")}});

  tools_->setup(R::list(view, "tools"));
  // Kept for the seed dialog, which opens later from a tool tap without building a new view.
  cached_actions_ = R::list(view, "actions");

  const Value& log = R::section(view, "growth_log");
  const Value& records = R::list(log, "records");
  // The summary line prefers the harvest summary, then the growth log's crop name, then "暂无收获".
  // The notes below it take strings only; entries of another type are skipped.
  const std::string first = R::text(view, "harvest_summary", R::text(log, "crop_name", "暂无收获"));
  std::vector<std::string> notes;
  for (const Value& r : records)
    if (r.is_string()) notes.push_back("· " + r.get<std::string>());
  for (const Value& s : R::list(log, "crop_stats"))
    if (s.is_string()) notes.push_back("· " + s.get<std::string>());
  harvest_log_->setup(Value{
      {"icon", R::text(log, "crop_icon", HARVEST_ART)},
      {"summary", fmt("今日收获：%s（点击展开）", first)},
      {"details", notes.empty() ? std::string("今日还没有新收成，先稳住水痕与肥力。") : join(notes, "\n")}});

  bottle_->setup(R::section(view, "suihua"));
  apply_labor(R::section(view, "labor_ad"));
  // Last on purpose: the guide points at controls of the canvas, the tools and the bottle, which
  // have just been given this view.
  point_guide_at_objective(view, entry);
}

void FarmScreen::point_guide_at_objective(const Value& view, const Value& selected_plot) {
  // The guide follows the objective onto this page, one control at a time:
  // the plot to work, then till, plant, water, dew and the harvest. With
  // nothing here for it, the entry goes, and the guide points the way home.
  GuideTargetRegistry& guide = GuideTargetRegistry::widgets();
  // The former entry is withdrawn before any early return below, so the guide cannot stay on a
  // control whose step is done. Passing guided_ names the entry as this page's own.
  if (guided_ != nullptr) guide.unregister_target(guide_ids::MAINLINE_ACTION, guided_);
  guided_ = nullptr;
  const std::string crop = R::text(view, "objective_crop");
  if (crop.empty()) return;
  const auto grows = [&crop](const Value& p) { return R::text(p, "crop_id") == crop; };
  // A bed counts as empty only if it has no crop, nothing to harvest and is not locked; a locked
  // plot is therefore never suggested for planting.
  const auto empty_bed = [](const Value& p) {
    return R::text(p, "crop_id").empty() && !R::flag(p, "harvestable") && !R::flag(p, "locked");
  };
  const auto tool = [&guide](const std::string& id) { return guide.get_registered_target("tool_" + id); };
  // Stays null when no step can be taken now, for instance a watered, unripe crop with no dew to
  // give; then nothing is registered.
  Node* pick = nullptr;
  if (grows(selected_plot)) {
    // Dew first while it can go in; a dry bed refuses it, so water that first.
    const Value& bottle = R::section(view, "suihua");
    // The button's own flag is not enough: the hub is also asked by preview, which tells whether
    // the dew command would be blocked, without dispatching it.
    const bool dew_takes = R::flag(bottle, "can_accelerate") && hub_ != nullptr &&
                           !R::flag(hub_->preview(R::section(bottle, "command")), "blocked");
    if (R::flag(selected_plot, "harvestable")) {
      pick = tool("harvest");
    } else if (dew_takes) {
      pick = bottle_->accelerate_button();
    } else if (!R::flag(selected_plot, "is_watered") && hub_ != nullptr &&
               !R::flag(hub_->preview(Value{{"type", "farm.apply_tool"}, {"tool_id", "water"}}), "blocked")) {
      pick = tool("water");
    }
  } else if (crop != "sweet_potato" && empty_bed(selected_plot)) {
    // An empty selected bed is used before beds elsewhere are considered. Tilling comes before
    // seed, and a direct "plant_" tool is preferred to the general sowing tool when one is
    // registered. For `sweet_potato` empty beds are left out, here and in the loop below.
    if (R::flag(selected_plot, "tillable")) {
      pick = tool("till");
    } else if ((pick = tool("plant_" + crop)) == nullptr) {
      pick = tool("sow");  // the seed dialog then offers the crop first
    }
  } else {
    // Another bed holds the work: point at it.
    for (const Value& p : R::list(view, "plots")) {
      // An empty bed is held only until one growing the crop turns up, which ends the search. With
      // plot 2 empty and plot 4 growing the crop, the guide lands on plot 4.
      if (grows(p) || (crop != "sweet_potato" && empty_bed(p))) {
        pick = guide.get_registered_target("farm_plot_" + std::to_string(R::whole(p, "id")));
        if (grows(p)) break;
      }
    }
  }
  if (pick == nullptr) return;
  guide.register_target(guide_ids::MAINLINE_ACTION, pick);
  guided_ = pick;
}

void FarmScreen::apply_labor(const Value& labor) {
  // An open offer wins over a stay. When neither holds, the entry keeps its last state, which does
  // not show because it is hidden below.
  const bool available = R::flag(labor, "available");
  const bool staying = R::flag(labor, "claimed_today");
  if (available) {
    labor_->set_entry_state("available", LABOR_OFFER_TITLE);
  } else if (staying) {
    labor_->set_entry_state("claimed", R::text(labor, "hint", LABOR_CLAIMED));
  }
  // With ads switched off the entry is hidden even during a stay.
  labor_->set_visible(R::flag(labor, "ads_enabled") && (available || staying));
}

// ============================================================================
// Plots and tools
// ============================================================================

int FarmScreen::selected_plot(const Value& snap) const {
  return static_cast<int>(FarmViewModel::selected_plot_id(snap));
}

void FarmScreen::on_plot_clicked(int plot_id) {
  if (hub_ == nullptr) return;
  const uint64_t started = Clock::ticks_usec();
  // Selecting is sent without a preview. A refusal is shown as a result card, and the page keeps
  // its present view.
  const Value result = hub_->dispatch(Value{{"type", "farm.select_plot"}, {"plot_id", plot_id}});
  if (!R::flag(result, "success")) {
    show_result(result);
    return;
  }
  const Value view = FarmViewModel::build_view(snapshot(), focus_id_, focus_action_id_);
  apply_view(view, 0, true);
  // The close look starts only on an idle plot, so touching a plot that is still playing a tool's
  // feedback does not replace that feedback.
  if (FarmPlotVisual* visual = canvas_->get_plot(plot_id); visual != nullptr && !visual->is_action_busy())
    visual->play_action_feedback("inspect", Value{{"after_plot", plot_entry(view, plot_id)}});
#ifndef NDEBUG
  log::info(fmt("[FARM_PERF] select_plot id=%d handler_usec=%d", plot_id,
                static_cast<int64_t>(Clock::ticks_usec() - started)));
#else
  (void)started;
#endif
}

bool FarmScreen::ready_for_action(int plot_id) {
  // Besides the wait, this proves the plot is on the canvas; on_tool_clicked relies on it and uses
  // the visual without a null check.
  if (canvas_->get_plot(plot_id) == nullptr) return false;
  // A plot with no entry has had no successful command yet and is ready. With a tick at 1000 ms, a
  // tap at 1249 is refused and one at 1250 goes through.
  const auto tick = ticks_.find(plot_id);
  return tick == ticks_.end() ||
         Clock::ticks_msec() - tick->second >= static_cast<uint64_t>(PLOT_ACTION_DEBOUNCE_MSEC);
}

void FarmScreen::on_tool_clicked(std::string tool_id) {
  if (hub_ == nullptr || tool_id.empty()) return;
  const int plot_id = selected_plot(snapshot());
  if (!ready_for_action(plot_id)) return;
  FarmPlotVisual* visual = canvas_->get_plot(plot_id);
  if (visual->is_action_busy()) {
    // Only a close look gives way to a tool; any other running feedback swallows the tap.
    if (visual->active_action_id() != "inspect") return;
    visual->cancel_action(false);
  }
  // Sowing sends nothing yet: it opens the dialog, and the command follows from on_seed_selected.
  // The wait is not started either, as only run_command records a tick.
  if (tool_id == "sow") {
    seeds_->setup(plot_id > 0 ? fmt("第%d垄", plot_id) : std::string(), cached_actions_,
                  R::text(view_, "objective_crop"));
    seeds_->show();
    if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->play_ui_popup();
    return;
  }
  Value command;
  if (tool_id == "harvest") {
    command = Value{{"type", "farm.harvest_plot"}, {"plot_id", plot_id}};
  } else if (starts_with(tool_id, "plant_")) {
    // The 6 is the length of "plant_", so what follows it is the crop id: "plant_sweet_potato"
    // gives "sweet_potato". The command names no plot; plot_id serves this screen's wait and
    // feedback.
    command = Value{{"type", "farm.plant_crop"}, {"crop_id", tool_id.substr(6)}};
  } else {
    command = Value{{"type", "farm.apply_tool"}, {"tool_id", tool_id}};
  }
  run_command(plot_id, command, tool_id, "农事");
}

void FarmScreen::on_seed_selected(std::string crop_id) {
  // Closed before any check, so the dialog goes away even when the planting is then refused.
  seeds_->hide();
  if (hub_ == nullptr || crop_id.empty()) return;
  const int plot_id = selected_plot(snapshot());
  if (!ready_for_action(plot_id)) return;
  // The feedback id takes the same "plant_" form as a direct planting tool, so both ways of
  // planting ask for the same feedback.
  run_command(plot_id, Value{{"type", "farm.plant_crop"}, {"crop_id", crop_id}}, "plant_" + crop_id, "下种");
}

void FarmScreen::on_harvest_requested(int plot_id) {
  // The card's id must match the plot selected in a fresh snapshot; a request for another plot is
  // dropped.
  if (hub_ == nullptr || plot_id <= 0 || plot_id != selected_plot(snapshot())) return;
  // Goes through the tool path to share its wait and its busy check.
  on_tool_clicked("harvest");
}

bool FarmScreen::previewed(const Value& command, const std::string& default_title) {
  const Value preview = hub_->preview(command);
  // Only an explicit `available` lets the command through; otherwise the refusal is explained here
  // and callers simply return.
  if (R::flag(preview, "available")) return true;
  const Value action{{"title", R::text(preview, "title", default_title)}, {"command", command}};
  // The screen passes itself as host, so a fallback text comes back through _show_blocked_fallback
  // and appears on the result card.
  BlockedFeedbackHelper::show_blocked_feedback(this, hub_, action, preview);
  return false;
}

void FarmScreen::run_command(int plot_id, const Value& request, const std::string& feedback_id,
                             const std::string& default_title) {
  // The result card is this screen's answer: the app's toasts stay out of it.
  Value command = request;
  command["feedback_mode"] = "page_custom";
  // Has to be read before the dispatch, since the plot's feedback is given the state on both sides
  // of the change.
  const Value before = snapshot();
  if (!previewed(command, default_title)) return;
  const Value result = hub_->dispatch(command);
  // A command that passed its preview can still fail, so the result is checked on its own.
  if (!R::flag(result, "success")) {
    show_result(result);
    return;
  }
  // Recorded only after success, so a refused tool can be tried again at once.
  ticks_[plot_id] = Clock::ticks_msec();
  const Value after = snapshot();
  const Value view = FarmViewModel::build_view(after, focus_id_, focus_action_id_);
  // The worked plot is passed as the deferred one; the feedback below then carries it to its new
  // state through `after_plot`.
  apply_view(view, plot_id, false);
  if (FarmPlotVisual* visual = canvas_->get_plot(plot_id)) {
    visual->play_action_feedback(feedback_id, Value{{"before", before},
                                                    {"after", after},
                                                    {"result", result},
                                                    {"after_plot", plot_entry(view, plot_id)}});
  }
  show_result(result, FarmViewModel::change_rows(after, result));
}

// ============================================================================
// Dew and rewarded ads
// ============================================================================

void FarmScreen::on_accelerate_requested(const Value& request) {
  if (hub_ == nullptr || !request.is_object()) return;
  Value command = request;
  command["feedback_mode"] = "page_custom";
  if (!previewed(command, "岁华瓶")) return;
  const Value result = hub_->dispatch(command);
  if (!R::flag(result, "success")) {
    show_result(result);
    return;
  }
  // The plot comes from the bottle's command, not from the current selection.
  const int plot_id = static_cast<int>(R::whole(command, "plot_id"));
  FarmPlotVisual* visual = canvas_->get_plot(plot_id);
  // Both ends of the flight are in this screen's coordinates, because the drop is added to the
  // screen: hence the subtraction of its global position. The start lies 54 px in from the bottle
  // bar's left edge, at half its height.
  const gfx::Vec2 from =
      bottle_->global_position() - global_position() + gfx::Vec2{54, bottle_->size().y / 2};
  // Used when the canvas has no such plot: the drop then rises 160 px straight up.
  gfx::Vec2 to{from.x, from.y - 160};
  if (visual != nullptr) {
    const gfx::Transform2D t = visual->global_transform();
    // The plot's centre goes through its global transform, so scaling and offsets between plot and
    // screen are included.
    to = t.apply(visual->size() * 0.5f) - global_position();
  }
  UIAnimationLib::resource_fly(DEW_ART, from, to, this, 0.72);
  const Value after = snapshot();
  const Value view = FarmViewModel::build_view(after, focus_id_, focus_action_id_);
  apply_view(view, plot_id, false);
  if (visual != nullptr)
    visual->play_action_feedback("inspect", Value{{"after_plot", plot_entry(view, plot_id)}});
  show_result(result, FarmViewModel::change_rows(after, result));
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->play_xinhuo_arrive();
}

void FarmScreen::on_labor_pressed() {
  // One confirmation at a time: further presses are ignored until either answer clears the
  // pointer.
  if (labor_confirm_ != nullptr) return;
  labor_confirm_ = add_child(RewardedAdConfirmDialog::create(Value{{"title", "请帮工驻场"},
                                                                   {"body", LABOR_CONFIRM_BODY},
                                                                   {"confirm_text", "请他驻场"},
                                                                   {"cancel_text", "再想想"}}));
  labor_confirm_->set_name("LaborConfirmDialog");
  labor_confirm_->set_z_index(120);
  // The dialog frees itself after either answer; it is forgotten before acting.
  labor_confirm_->confirmed.connect(this, [this] {
    labor_confirm_ = nullptr;
    // Only asks for the ad. The labour itself is reported later through on_reward_outcome.
    rewarded_farm_labor_requested.emit("farm_labor");
  });
  labor_confirm_->cancelled.connect(this, [this] { labor_confirm_ = nullptr; });
}

void FarmScreen::on_reward_outcome(RewardFamily family, RewardOutcome outcome, const Value& result) {
  // Each call pairs the family it answers for with the one that arrived, and names that family's
  // completed, failed and closed handlers. A new rewarded offer needs a call here and a case in
  // reward_request_signal.
  route_reward_outcome(this, RewardFamily::Xinhuo, family, outcome, result,
                       &FarmScreen::on_rewarded_xinhuo_completed, &FarmScreen::on_rewarded_xinhuo_failed,
                       &FarmScreen::on_rewarded_xinhuo_closed);
  route_reward_outcome(this, RewardFamily::FarmLabor, family, outcome, result,
                       &FarmScreen::on_rewarded_labor_completed, &FarmScreen::on_rewarded_labor_failed,
                       &FarmScreen::on_rewarded_labor_closed);
}

void FarmScreen::on_rewarded_xinhuo_completed(const Value& result) {
  // The page is refreshed before the result is judged: a completed ad can still carry an
  // unsuccessful result, and the rows should show the hub's present state either way.
  refresh();
  if (R::flag(result, "success")) {
    show_toast("岁华露已补满 3/3 滴");
  } else {
    show_result(result);
  }
}

void FarmScreen::on_rewarded_xinhuo_failed(const Value& result) {
  // A failed or closed ad leaves the view as it was; only a completed one refreshes it.
  show_failure("岁华露未补满", R::text(result, "message", AD_FAILED_DEFAULT));
}

void FarmScreen::on_rewarded_xinhuo_closed() {
  show_failure("广告未完成", "完整观看后才会补满岁华露，本次没有扣除或发放资源。");
}

void FarmScreen::on_rewarded_labor_completed(const Value& result) {
  refresh();
  // As with the dew, success gets a brief toast and anything else the full result card.
  if (R::flag(result, "success")) {
    show_toast(labor_toast(result));
  } else {
    show_result(result);
  }
}

void FarmScreen::on_rewarded_labor_failed(const Value& result) {
  show_failure("帮工没有下地", R::text(result, "message", AD_FAILED_DEFAULT));
}

void FarmScreen::on_rewarded_labor_closed() {
  show_failure("广告未完成", "完整观看后帮工才会下地，本次没有扣除或发放资源。");
}

// ============================================================================
// Popups and toasts
// ============================================================================

void FarmScreen::show_result(const Value& result, const Value& rows) {
  // An empty or non-object result opens no card, so handlers can pass on what they received
  // unchecked.
  if (!result.is_object() || result.empty()) return;
  popup_->show_result(result, rows);
}

void FarmScreen::show_failure(const std::string& title, const std::string& body) {
  // Shapes the texts as an unsuccessful result, so screen messages and hub refusals share one
  // popup.
  popup_->show_result(Value{{"success", false}, {"title", title}, {"body", body}});
}

void FarmScreen::_show_blocked_fallback(const std::string& text) { show_failure("暂不能下手", text); }

void FarmScreen::show_toast(const std::string& text) {
  GlobalToastLayer::find_or_add(*this, own_toasts_)->show_message(text, "success");
}

}  // namespace tv::ui
