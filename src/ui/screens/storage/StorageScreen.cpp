/*
 * Draws the storage page from a view built out of hub snapshots and turns presses into navigation,
 * dialogs or hub commands. The node tree is built once; each refresh takes a fresh snapshot,
 * compares its processing queue with the last one seen, rebuilds view_ and pushes it into the
 * existing widgets. Card and bottom buttons meet in handle_action, and commands sent from there or
 * from a dialog refresh the page before their toast appears. The fireseed library, its
 * first-unlock announcement and its news share view_, so they have to run after a refresh and hold
 * back for one another.
 */
#include "ui/screens/storage/StorageScreen.h"

// Sections: construction · set-up and refresh · applying the view · actions ·
// dialogs and finished batches · the fireseed library · toasts.

#include "engine/core/Log.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/GridContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ProgressBar.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/components/feedback/ToastBand.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/milestone/MilestonePopup.h"
#include "ui/components/navigation/ParchmentTabButton.h"
#include "ui/components/status/TopStatusBar.h"
#include "ui/components/storage/StorageDialog.h"
#include "ui/components/storage/StorageItemCard.h"
#include "ui/components/storage/StorageLook.h"
#include "ui/components/storage/StorageQueueItem.h"
#include "ui/components/xinhuo/XinhuoCinematicOverlay.h"
#include "ui/components/xinhuo/XinhuoLibraryPopup.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/storage/StorageReadModel.h"
#include "ui/routing/AppRouter.h"
#include "ui/routing/RewardOutcomeRoute.h"
#include "ui/routing/RouteTable.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/storage/StorageViewModel.h"
#include "ui/view_models/xinhuo/XinhuoLibraryViewModel.h"

namespace tv::ui {
namespace {

using VM = StorageViewModel;

// Runs parallel to VM::tab_names(): build() uses the same index for both, so a tab name added
// there needs a node name here at the same position, or the loop reads past the end of this array.
constexpr const char* TAB_NODE_NAMES[] = {"TabAll",  "TabFood",     "TabMaterial", "TabMilitary",
                                          "TabHerb", "TabContract", "TabXinhuo"};

// The type sits one level down, inside the action's command. Callers treat an empty result as an
// action with nothing to dispatch.
std::string command_type(const Value& action) { return get_string(dict_ref(action, "command"), "type"); }

}  // namespace

// ============================================================================
// Construction
// ============================================================================

StorageScreen::StorageScreen() : gfx::Control("StorageScreen") {
  set_full_rect();
  set_mouse_filter(gfx::MouseFilter::Ignore);
  build();
}

// Called from the destructor body, so it runs while the members of this class still exist.
StorageScreen::~StorageScreen() { end_lifetime(); }

// Runs from the constructor, before a hub or a view exists, so it creates only the fixed frame and
// empty labels. The parents own the nodes and the members are plain pointers into that tree.
// Cards, queue items and bottom buttons are added later by the render methods.
void StorageScreen::build() {
  // The warehouse picture is not packaged: a dim wall of old wood behind the paper cards.
  auto* bg = make_child<gfx::ColorRect>(UIStyle::darkened(UIStyle::COLOR_OLD_WOOD, 0.1f), "PageBg");
  bg->set_full_rect();
  bg->set_mouse_filter(gfx::MouseFilter::Ignore);

  auto* column = make_child<gfx::VBoxContainer>("Column");
  column->set_full_rect();
  column->set_separation(12);
  column->set_mouse_filter(gfx::MouseFilter::Ignore);
  top_ = column->add_child(std::make_unique<TopStatusBar>());
  top_->set_name("TopStatusBar");
  // Room under the date band for the lower edge of the router's floating back button.
  top_->set_separation(14);
  // The band holds that button (208 x 92, 16 px down) whole.
  if (auto* band = top_->get_node_as<gfx::Control>("HeaderPanel")) band->set_custom_minimum_size({0, 116});

  auto* scroll = column->make_child<gfx::ScrollContainer>("Scroll");
  // With sideways scrolling off, the content has to fit the page width, which is why fit_to_page()
  // changes column counts instead of letting rows run on.
  scroll->set_horizontal_enabled(false);
  scroll->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  auto* margin = scroll->make_child<gfx::VBoxContainer>("Content");
  margin->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  margin->set_separation(18);

  auto* hero = margin->make_child<gfx::PanelContainer>("HeroPreview");
  hero->set_style(PaperPanel::margined(
      UIStyle::parchment_style(UIStyle::COLOR_GRAIN_GOLD, UIStyle::COLOR_MUD_WALL), 36, 22));
  hero->set_custom_minimum_size({0, 150});
  hero->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* hero_row = hero->make_child<gfx::HBoxContainer>("HeroTexture");
  hero_row->set_separation(24);
  // The title badge stands in as the store's seal: the header already names the page.
  auto* logo = hero_row->add_child(std::make_unique<GlyphDisc>("库", "TitleLogo"));
  logo->set_custom_minimum_size({104, 104});
  logo->set_square(true);
  logo->set_font(UIStyle::brush_title_font(), 64);
  logo->set_color(UIStyle::COLOR_CARD_PAPER);
  logo->set_disc_color(UIStyle::COLOR_STAMP_RED);
  logo->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  // A gap pushes the caption to the right: a right-aligned label as wide as
  // its row asks for that width, and the page could never narrow again.
  auto* gap = hero_row->make_child<gfx::Control>("HeroGap");
  gap->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  gap->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* hero_sub = hero_row->make_child<gfx::Label>("粮袋 · 水囊 · 柴草", "HeroCaption");
  hero_sub->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_BODY);
  hero_sub->set_color(UIStyle::COLOR_CARD_PAPER);
  hero_sub->set_v_align(gfx::VAlign::Center);

  auto* summary = margin->make_child<gfx::PanelContainer>("SummaryCard");
  summary->set_style(PaperPanel::margined(
      UIStyle::parchment_style(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_CARD_PAPER), 18 + 14, 18 + 8));
  summary->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* srow = summary->make_child<gfx::HBoxContainer>("SummaryRow");
  srow->set_separation(22);
  auto* house = srow->add_child(
      std::make_unique<StandInIcon>(StandInIcons::key("thing", "warehouse"), "WarehouseIcon"));
  house->set_image_path(StorageReadModel::ICON_WAREHOUSE);
  house->set_custom_minimum_size({104, 104});
  house->set_v_size_flags(gfx::SIZE_SHRINK_BEGIN);
  house_ = house;
  auto* left = srow->make_child<gfx::VBoxContainer>("CapacityColumn");
  capacity_column_ = left;
  // Wide enough for "100/100｜尚有空" on one line under its label.
  left->set_custom_minimum_size({300, 0});
  left->set_separation(10);
  capacity_ = KitText::add(left, TextRole::Heading, "", "SummaryCapacity")
                  ->sized(UIStyle::FONT_BODY)
                  ->tinted(UIStyle::COLOR_INK)
                  ->wrapping();
  capacity_->set_font_size(32);
  capacity_bar_ = left->make_child<gfx::ProgressBar>("CapacityProgress");
  // apply_view() feeds this bar capacity_pct, so that value has to be a percentage: 45 fills a
  // little under half, while 0.45 would look empty.
  capacity_bar_->set_range(0, 100);
  capacity_bar_->set_custom_minimum_size({0, 18});
  StorageLook::style_bar(capacity_bar_, 5);
  auto* lines = srow->make_child<gfx::VBoxContainer>("SummaryLines");
  lines->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  lines->set_separation(8);
  consumption_ = KitText::add(lines, TextRole::Heading, "", "LabelConsumption")
                     ->sized(UIStyle::FONT_BODY)
                     ->tinted(UIStyle::COLOR_INK)
                     ->wrapping();
  main_grain_ = KitText::add(lines, TextRole::Heading, "", "LabelMainGrain")
                    ->sized(UIStyle::FONT_BODY)
                    ->tinted(UIStyle::COLOR_INK)
                    ->wrapping();
  status_ = KitText::add(lines, TextRole::Heading, "", "LabelStatus")
                ->sized(UIStyle::FONT_BODY)
                ->tinted(UIStyle::COLOR_INK)
                ->wrapping();
  spoilage_ = KitText::add(lines, TextRole::Heading, "", "LabelSpoilage")
                  ->sized(UIStyle::FONT_BODY)
                  ->tinted(UIStyle::COLOR_INK)
                  ->wrapping();
  spoilage_->set_color(UIStyle::COLOR_FAMINE_RED);
  spoilage_->hide();

  auto* tabs = margin->make_child<gfx::GridContainer>("Tabs");
  tabs_grid_ = tabs;
  tabs->set_columns(7);
  tabs->set_h_separation(6);
  tabs->set_v_separation(6);
  for (size_t i = 0; i < VM::tab_names().size(); ++i) {
    auto* tab = tabs->add_child(std::make_unique<ParchmentTabButton>());
    tab->set_name(TAB_NODE_NAMES[i]);
    tab->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    tab->set_custom_minimum_size({0, 76});
    // The id that comes back is the tab's name, because render_tabs() sets id and title to the
    // same string. select_category() can therefore store it directly as the category.
    tab->tab_selected.connect(this, [this](const std::string& id) { select_category(id); });
    tabs_.push_back(tab);
  }
  // Tabs need just the name list and category_, so they can be drawn before the first snapshot.
  // The item list, queue and bottom actions have to wait for apply_view().
  render_tabs();

  items_ = margin->make_child<gfx::VBoxContainer>("ItemListVBox");
  items_->set_separation(14);

  auto* queue = margin->make_child<gfx::VBoxContainer>("QueueSection");
  queue->set_separation(10);
  queue_section_ = queue;
  auto* qheader = queue->make_child<gfx::Label>("晒架上的批次", "QueueHeader");
  qheader->set_font(UIStyle::kaiti_title_font(), 32);
  qheader->set_color(UIStyle::COLOR_CARD_PAPER);
  auto* qscroll = queue->make_child<gfx::ScrollContainer>("QueueScroll");
  // The batches stand in one row that scrolls sideways inside the page's vertical scroll, so a
  // long queue does not make the page taller.
  qscroll->set_vertical_enabled(false);
  qscroll->set_custom_minimum_size({0, 150});
  queue_list_ = qscroll->make_child<gfx::HBoxContainer>("QueueList");
  queue_list_->set_separation(14);
  queue->hide();

  // The list ends above a toast that finds no free place over it.
  column->add_child(std::make_unique<ToastBand>());
  bottom_row_ = column->make_child<gfx::GridContainer>("BottomActionRow");
  bottom_row_->set_columns(BOTTOM_COLUMNS);
  bottom_row_->set_h_separation(10);
  bottom_row_->set_v_separation(10);
  bottom_row_->set_custom_minimum_size({0, 96});

  // Both dialogs are children of the screen, not of the column, so they take no room in its
  // layout. The confirm dialog hands its choice on to on_confirm_choice(); the harvest dialog just
  // reports, so whatever is chosen there closes it.
  confirm_ = add_child(std::make_unique<StorageDialog>("ConfirmPopup", "ConfirmCard", "ConfirmActionList"));
  confirm_->action_selected.connect(this, [this](const Value& a) { on_confirm_choice(a); });
  harvest_ = add_child(std::make_unique<StorageDialog>("HarvestPopup", "HarvestCard", "HarvestActionList"));
  harvest_->action_selected.connect(this, [this](const Value&) { harvest_->close(); });
}

// ============================================================================
// Set-up and refresh
// ============================================================================

void StorageScreen::use_hub(GameDataCenter* hub) {
  // A null hub is ignored and does not clear the one in use, and passing the same hub again keeps
  // the remembered queue and toast id. Nothing is refreshed here; the new hub is first read by the
  // next refresh().
  if (hub == nullptr || hub == hub_) return;
  // Another game: its rack and its toasts owe nothing to what this page saw of the last one.
  if (hub_ != nullptr) {
    last_seen_queue_ = Value::array();
    last_toast_id_.clear();
  }
  hub_ = hub;
}

void StorageScreen::setup(const Value& params) {
  // Stored before the hub check, so a focus given while there is no hub is kept for a later
  // render. Params without a string focus_id leave an earlier one in place.
  if (const Value* focus = find(params, "focus_id"); focus && focus->is_string())
    focus_id_ = focus->get<std::string>();
  if (hub_ == nullptr) {
    log::warning(NO_HUB_WARNING);
    return;
  }
  // setup() and _enter_tree() can both run in one frame. Whichever refreshes first records the
  // frame number and the other then skips its refresh. Outside the tree nothing is drawn here, and
  // _enter_tree() does the refresh later.
  const bool refreshed_this_frame = get_tree() && get_tree()->frame_count() == last_refresh_frame_;
  if (is_inside_tree() && !refreshed_this_frame) refresh();
  // Entering the tree refreshed already: a focus handed over in the same frame still lights its button.
  else if (is_inside_tree() && !focus_id_.empty())
    render_bottom_actions();
  // Deferred because open_library() reads xinhuo_overview from view_, and a setup() outside the
  // tree has not filled that yet.
  if (get_bool(params, "open_xinhuo")) call_deferred([this] { open_library(); });
}

void StorageScreen::_enter_tree() {
  if (hub_ == nullptr) {
    log::warning(NO_HUB_WARNING);
    return;
  }
  // Without a tree there is no frame number to compare, so the condition falls through to a
  // refresh.
  if (!(get_tree() && get_tree()->frame_count() == last_refresh_frame_)) refresh();
}

// The order matters. The queue check compares the new snapshot with the one remembered from the
// last refresh, apply_view() draws from the view_ just built, and check_first_unlock() reads its
// flag from that same view_. The local shared_ptr keeps the snapshot alive through all of it. The
// frame number is written last, for the guards in setup() and _enter_tree().
void StorageScreen::refresh() {
  if (hub_ == nullptr) return;
  std::shared_ptr<const Value> snapshot = hub_->snapshot_for_screen("storage");
  check_finished_batches(*snapshot);
  view_ = VM::build_view(*snapshot);
  apply_view();
  check_first_unlock();
  if (get_tree()) last_refresh_frame_ = get_tree()->frame_count();
}

// ============================================================================
// Applying the view
// ============================================================================

void StorageScreen::fit_to_page() {
  // A phone narrower than the design page: the tabs, the actions and each card's buttons take
  // two rows rather than running past the right edge.
  const gfx::Viewport* vp = viewport();
  const float page_w = vp != nullptr ? vp->viewport_size().x : float(UIStyle::PAGE_WIDTH);
  // A width of 1 or less counts as a viewport that has no real size yet and gets the wide layout.
  // The limit itself is wide too: a page exactly NARROW_WIDTH across keeps seven tab columns.
  narrow_ = page_w > 1 && page_w < NARROW_WIDTH;
  // Seven tabs in four columns make rows of four and three.
  tabs_grid_->set_columns(narrow_ ? 4 : 7);
  bottom_row_->set_columns(narrow_ ? 2 : BOTTOM_COLUMNS);
  // The summary's lines keep room for a dozen characters: the warehouse picture gives way.
  house_->set_visible(!narrow_);
  capacity_column_->set_custom_minimum_size({narrow_ ? 220.f : 300.f, 0});
}

void StorageScreen::apply_view() {
  // Has to come first: narrow_ is read further down for the chips per row and by render_items()
  // for compact cards.
  fit_to_page();
  Value top = get_dict(view_, "top");
  // The router floats its back button over this page's header: keep the date clear of it.
  if (AppRouter::find(this) != nullptr && !RouteTable::hides_page_back_button("inventory"))
    top["reserve_back_space"] = true;
  // The title and the day's weather each need their whole line: the weather goes under the
  // title. Each chip's value is a number and its word: two chips to a row keep both whole.
  top["weather_below"] = true;
  // A narrow page gives each chip its own row.
  top["max_columns"] = narrow_ ? 1 : 2;
  top_->setup(top);
  // One call prepares every summary text, so the labels below all describe the same view.
  const Value lines = VM::summary_lines(view_);
  capacity_->set_text(get_string(lines, "capacity"));
  capacity_bar_->set_value(get_float(lines, "capacity_pct"));
  consumption_->set_text(get_string(lines, "consumption"));
  main_grain_->set_text(get_string(lines, "main_grain"));
  status_->set_text(get_string(lines, "status"));
  status_->set_color(UIStyle::text_color_for_status(get_string(lines, "status_type")));
  const std::string spoil = get_string(lines, "spoilage");
  spoilage_->set_text(spoil);
  // The spoilage line takes up room only when there is a warning; an empty text hides the label
  // again after an earlier one.
  spoilage_->set_visible(!spoil.empty());
  render_tabs();
  render_items();
  render_queue();
  render_bottom_actions();
  show_xinhuo_toast();
}

void StorageScreen::render_tabs() {
  const auto& names = VM::tab_names();
  for (size_t i = 0; i < tabs_.size(); ++i)
    tabs_[i]->setup(Value{{"id", names[i]},
                          {"title", names[i]},
                          {"active", names[i] == category_},
                          {"tooltip", fmt("查看%s库存", names[i])}});
}

// Switching tabs filters the view already held and asks the hub for nothing. Pressing the active
// tab returns early, so the list does not fade in again without a change.
void StorageScreen::select_category(const std::string& category) {
  if (category == category_) return;
  category_ = category;
  render_tabs();
  render_items();
  // The new cards are already in place when the list is made transparent, so the fade of 0.15
  // seconds reveals them and never shows the old category.
  items_->set_modulate({1, 1, 1, 0});
  items_->create_tween()->tween_property(items_, gfx::ControlProperty::Alpha, 1.f, 0.15);
}

// Widgets are pooled: one is created when the index reaches the pool's end, and surplus ones are
// hidden, not destroyed. With five cards and then three, widgets 0 to 2 are set up again and 3 and
// 4 are hidden; a later fourth card reuses widget 3. Entries that are not objects do not advance
// the index, so they leave no gap.
void StorageScreen::render_items() {
  const Value cards = VM::cards_for(view_, category_);
  size_t i = 0;
  for (const Value& card : cards) {
    if (!card.is_object()) continue;
    if (i == cards_.size()) {
      auto* widget = items_->add_child(std::make_unique<StorageItemCard>());
      widget->set_name(fmt("ItemCard%d", int64_t(i)));
      // Connected once, when the widget is created, and so it must not capture the card: the same
      // widget shows other items later. The action and name arrive with the signal. An empty
      // action has nothing to run and is answered with a toast naming the item.
      widget->action_triggered.connect(this, [this](const Value& action, const std::string& name) {
        if (!action.is_object() || action.empty()) {
          toast(fmt("账房还没腾出手，%s只能先记在仓簿边上。", name));
          return;
        }
        handle_action(action);
      });
      cards_.push_back(widget);
    }
    cards_[i]->show();
    cards_[i]->set_compact(narrow_);
    cards_[i]->setup(card);
    ++i;
  }
  for (; i < cards_.size(); ++i) cards_[i]->hide();
}

void StorageScreen::render_queue() {
  const Value& queue = array_ref(view_, "processing_queue");
  // The whole section, header included, disappears while nothing is being processed. The widgets
  // below are pooled in the same way as the item cards.
  queue_section_->set_visible(!queue.empty());
  size_t i = 0;
  for (const Value& entry : queue) {
    if (i == queue_items_.size()) {
      auto* widget = queue_list_->add_child(std::make_unique<StorageQueueItem>());
      widget->set_name(fmt("QueueItem%d", int64_t(i)));
      widget->clicked.connect(this, [this](const std::string& name) {
        toast(fmt("%s正在仓库晒架上推进，等日头走完这一轮便能入仓。", name));
      });
      queue_items_.push_back(widget);
    }
    queue_items_[i]->show();
    queue_items_[i]->setup(entry);
    ++i;
  }
  for (; i < queue_items_.size(); ++i) queue_items_[i]->hide();
}

void StorageScreen::render_bottom_actions() {
  const Value buttons = VM::bottom_buttons(view_);
  size_t i = 0;
  for (const Value& entry : buttons) {
    if (i == bottom_buttons_.size()) {
      auto* b = bottom_row_->add_child(ActionChoiceButton::instantiate());
      b->set_name(fmt("BottomAction%d", int64_t(i)));
      b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
      b->set_custom_minimum_size({0, 84});
      b->set_focus_mode(gfx::FocusMode::None);
      // Lets a locked button send its action as well, so that handle_action() can answer the press
      // with the blocked feedback instead of silence.
      b->emit_locked_actions = true;
      b->action_selected.connect(this, [this](const Value& action) { handle_action(action); });
      bottom_buttons_.push_back(b);
    }
    ActionChoiceButton* b = bottom_buttons_[i];
    b->show();
    b->setup(entry["card"]);
    b->set_tooltip_text(get_string(entry, "tooltip"));
    // The id is cleared before the flash starts, so the button lights up once and not again on
    // later refreshes. When no button matches, the id stays and is tried again at the next render.
    if (!focus_id_.empty() && focus_id_ == get_string(entry["card"], "id")) {
      focus_id_.clear();
      b->set_modulate(UIStyle::COLOR_STORAGE_FOCUS_FLASH);
      b->create_tween()->tween_property(b, gfx::ControlProperty::Modulate, UIStyle::COLOR_NO_TINT, 0.8);
    }
    ++i;
  }
  for (; i < bottom_buttons_.size(); ++i) bottom_buttons_[i]->hide();
}

// ============================================================================
// Actions
// ============================================================================

void StorageScreen::handle_action(const Value& action) {
  // The tests run from the strongest to the weakest. A blocked action is explained even if it has
  // a route or command, and a route wins over a command, so an action carrying both navigates and
  // dispatches nothing.
  if (BlockedFeedbackHelper::is_blocked(action)) {
    BlockedFeedbackHelper::show_blocked_feedback(this, hub_, action);
    return;
  }
  if (const std::string route = get_string(action, "route"); !route.empty()) {
    lead_to(route, get_dict(action, "params"));
    return;
  }
  const Value& command = dict_ref(action, "command");
  const std::string type = command_type(action);
  // An action with neither a route nor a typed command cannot do anything, so it gets the blocked
  // feedback as well and the press is still answered.
  if (!command.is_object() || command.empty() || type.empty()) {
    BlockedFeedbackHelper::show_blocked_feedback(this, hub_, action);
    return;
  }
  if (type == VM::OPEN_LIBRARY) return open_library();
  // These two commands are not sent from here. Each opens a confirm dialog first, and
  // on_confirm_choice() dispatches what the player accepts.
  if (type == "storage.build_drying_rack") return open_rack_confirm(action);
  if (type == "storage.start_processing") return open_processing_confirm(action);
  if (starts_with(type, "ui.")) return;  // the page's own, never dispatched
  dispatch_and_toast(command, VM::DEFAULT_RESULT_BODY);
}

void StorageScreen::dispatch_and_toast(const Value& command, const char* fallback) {
  if (hub_ == nullptr) return;
  // The refresh comes between the command and its toast, so the page already shows the new stock
  // when the message appears. That refresh may itself open the harvest dialog or show library
  // news.
  const Value result = hub_->dispatch(command);
  refresh();
  // The default argument covers a result without a body, and the emptiness test covers a body that
  // is present but blank. In both cases the fallback is shown.
  toast(get_string(result, "body", fallback).empty() ? fallback : get_string(result, "body", fallback));
}

void StorageScreen::lead_to(const std::string& route, const Value& params) {
  if (AppRouter* router = AppRouter::find(this)) {
    router->navigate_to(route, params, true);
    return;
  }
  toast(VM::NO_ROUTER);
}

void StorageScreen::_show_blocked_fallback(const std::string& text) { toast(text, "条件提醒", "warning"); }

// ============================================================================
// Dialogs and finished batches
// ============================================================================

void StorageScreen::open_rack_confirm(const Value& action) {
  if (hub_ == nullptr) return;
  const Value& command = dict_ref(action, "command");
  // The preview asks the hub whether the command would go through. If not, the player gets the
  // reason as a toast and no dialog opens; the fixed text stands in when the preview gives no
  // reason.
  const Value preview = hub_->preview(command);
  if (!get_bool(preview, "available")) {
    toast(get_string(preview, "body").empty() ? VM::RACK_REFUSED : get_string(preview, "body"));
    return;
  }
  // The level is read from a new snapshot, not from view_, and counts as 0 when it is missing. The
  // temporary snapshot lives until the end of this statement and what is kept is a plain number,
  // so nothing points into it afterwards.
  const int64_t level =
      get_int(dict_ref(*hub_->snapshot_for_screen("storage"), "storage"), "drying_rack_level", 0);
  confirm_->open(VM::rack_confirm(preview, level, command));
}

void StorageScreen::open_processing_confirm(const Value& action) {
  if (hub_ == nullptr) return;
  const Value& command = dict_ref(action, "command");
  const Value preview = hub_->preview(command);
  if (!get_bool(preview, "available")) {
    toast(get_string(preview, "body").empty() ? VM::PROCESS_REFUSED : get_string(preview, "body"));
    return;
  }
  // The preview supplies what the dialog shows, and the command goes along so that a confirmed
  // choice can be dispatched.
  confirm_->open(VM::processing_confirm(preview, command));
}

void StorageScreen::on_confirm_choice(const Value& action) {
  const std::string type = command_type(action);
  // Closed before anything is dispatched, for a cancel as well as a confirmation, so the refresh
  // and its toast, or a harvest dialog, do not meet an open confirm card.
  confirm_->close();
  if (type == VM::CANCEL_CONFIRM || type.empty()) return;
  dispatch_and_toast(action["command"], VM::DEFAULT_RESULT_BODY);
}

void StorageScreen::check_finished_batches(const Value& snapshot) {
  if (hub_ == nullptr) return;
  const Value current = VM::queue_entries(snapshot);
  // With nothing remembered, no batch can have finished, so the current queue just becomes the
  // baseline. If the rack was empty and now holds two batches, this refresh stores the two and the
  // next one compares against them.
  if (last_seen_queue_.empty()) {
    last_seen_queue_ = current;
    return;
  }
  const std::vector<std::string> names = VM::finished_names(last_seen_queue_, current);
  // The baseline moves on before the early return, so a finished batch is announced once and not
  // at every following refresh.
  last_seen_queue_ = current;
  if (names.empty()) return;
  harvest_->open(VM::harvest_popup(names));
}

// ============================================================================
// The fireseed library
// ============================================================================

void StorageScreen::ensure_overlays() {
  // Both overlays are created on first need and kept. The null checks make repeated calls
  // harmless, and the signals are connected a single time.
  if (library_ == nullptr) {
    library_ = add_child(std::make_unique<XinhuoLibraryPopup>());
    library_->redeem_requested.connect(this, [this](const Value& c) { on_library_command(c, false); });
    library_->claim_requested.connect(this, [this](const Value& c) { on_library_command(c, true); });
    // The page does not settle the reward itself. It passes the request out through its own
    // signal, and the outcome comes back through on_reward_outcome().
    library_->rewarded_relief_requested.connect(this,
                                                [this] { rewarded_xinhuo_requested.emit("xinhuo_relief"); });
    library_->ad_entry_exposed.connect(this, [this](const std::string& p) { ad_entry_exposed.emit(p); });
    // News held for the announcement waits until the library it opened is closed.
    library_->dismissed.connect(this, [this] {
      if (!held_toast_.empty()) show_xinhuo_toast_of(held_toast_);
      held_toast_ = Value::object();
    });
  }
  if (cinematic_ == nullptr) {
    cinematic_ = add_child(std::make_unique<XinhuoCinematicOverlay>());
    cinematic_->set_name("XinhuoCinematicOverlay");
    cinematic_->set_z_index(200);
    // The acknowledgement goes first so that refresh() reads the state it leaves: were
    // first_unlock_pending still set there, check_first_unlock() would start the announcement
    // again. The library opens last because it draws from the refreshed view_.
    cinematic_->cinematic_finished.connect(this, [this] {
      if (hub_ == nullptr) return;
      // Putting the announcement away changes nothing a player holds: no result toast over the
      // library it opens.
      hub_->dispatch(Value{{"type", "xinhuo.acknowledge_first_unlock"}, {"feedback_mode", "silent"}});
      refresh();
      open_library();
    });
  }
}

bool StorageScreen::holds_system_intro() const {
  // An announcement that is still closing counts too, so news is not shown over its last moments
  // before the library follows.
  if (cinematic_ != nullptr && (cinematic_->is_playing() || cinematic_->is_closing())) return true;
  return library_ != nullptr && library_->is_open();
}

void StorageScreen::open_library() {
  ensure_overlays();
  // This is a reference into view_, so the flag written at the end stays in the page's view.
  // Opening the library again before the next refresh then neither repeats the voice nor sends the
  // command twice.
  Value& overview = ensure_dict(view_, "xinhuo_overview");
  library_->show_library(overview);
  if (hub_ != nullptr && !get_bool(overview, "library_vo_played")) {
    library_->play_first_open_voice();
    // Bookkeeping of the first opening: nothing for a toast to report.
    hub_->dispatch(Value{{"type", "xinhuo.mark_library_vo_played"}, {"feedback_mode", "silent"}});
    overview["library_vo_played"] = true;
  }
}

void StorageScreen::refresh_library() {
  // Draws from view_, so callers run refresh() first. A closed library is left alone, since
  // show_library() hands it the overview when it opens.
  if (library_ != nullptr && library_->is_open()) library_->setup(get_dict(view_, "xinhuo_overview"));
}

void StorageScreen::on_library_command(const Value& command, bool claim) {
  if (hub_ == nullptr || !command.is_object() || get_string(command, "type").empty()) return;
  // The popup holds no state: it is set up again from the snapshot the command left.
  dispatch_and_toast(command, claim ? "基础种源已经入仓。" : "火种库已经重记一笔。");
  refresh_library();
}

void StorageScreen::check_first_unlock() {
  if (hub_ == nullptr) return;
  // Reached from each refresh and, while waiting for a drawer, from _process(). The overlays are
  // built only once an unlock is pending.
  if (!get_bool(view_, "first_unlock_pending")) return;
  ensure_overlays();
  // A milestone drawer the same moment opened lies above every page: the
  // announcement starts once it has gone, not under it.
  if (!cinematic_->is_playing() && milestone_drawer_showing()) {
    unlock_waits_for_drawer_ = true;
    return;
  }
  unlock_waits_for_drawer_ = false;
  cinematic_->play();  // ignored while it plays
}

bool StorageScreen::milestone_drawer_showing() const {
  if (get_tree() == nullptr) return false;
  // The drawer is found by node name anywhere under the root. If it is absent, or the node has
  // another type, the cast yields null and the announcement need not wait.
  auto* drawer = dynamic_cast<MilestonePopup*>(get_tree()->root()->find_child("GlobalMilestonePopup", true));
  return drawer != nullptr && drawer->is_showing();
}

void StorageScreen::_process(double) {
  // The flag is tested first, so the search through the whole tree happens only in frames where an
  // announcement is waiting.
  if (unlock_waits_for_drawer_ && !milestone_drawer_showing()) check_first_unlock();
}

Signal<const std::string&>* StorageScreen::reward_request_signal(RewardFamily family) {
  // Null tells the caller that this page has no request signal for the family.
  return family == RewardFamily::Xinhuo ? &rewarded_xinhuo_requested : nullptr;
}

void StorageScreen::on_reward_outcome(RewardFamily family, RewardOutcome outcome, const Value& result) {
  // Passes both the family this page serves and the family of the outcome, with one handler each
  // for completed, failed and closed.
  route_reward_outcome(this, RewardFamily::Xinhuo, family, outcome, result,
                       &StorageScreen::on_rewarded_xinhuo_completed,
                       &StorageScreen::on_rewarded_xinhuo_failed, &StorageScreen::on_rewarded_xinhuo_closed);
}

void StorageScreen::on_rewarded_xinhuo_completed(const Value& result) {
  // refresh() must precede refresh_library(), which reads the rebuilt view_; in the other order an
  // open library would show the state from before the reward.
  refresh();
  refresh_library();
  const std::string body = get_string(result, "body");
  toast(body.empty() ? "薪火点保底已经结算。" : body);
}

void StorageScreen::on_rewarded_xinhuo_failed(const Value& result) {
  // Trimmed so that a message of spaces counts as none and gets the standard text. An open library
  // shows the message inside the popup as well as in the toast.
  std::string message = trim(get_string(result, "message"));
  if (message.empty()) message = XinhuoLibraryViewModel::AD_FAILED;
  if (library_ != nullptr && library_->is_open())
    library_->show_rewarded_feedback(Value{{"message", message}});
  toast(message);
}

void StorageScreen::on_rewarded_xinhuo_closed() {
  // Closing early takes the same path as a failure, differing just in the message.
  on_rewarded_xinhuo_failed(Value{{"message", XinhuoLibraryViewModel::AD_CLOSED}});
}

// ============================================================================
// Toasts
// ============================================================================

GlobalToastLayer* StorageScreen::toast_layer() { return GlobalToastLayer::find_or_add(*this, own_toasts_); }

void StorageScreen::toast(const std::string& body, const std::string& title, const std::string& severity) {
  // The layer is looked up for each toast instead of being remembered.
  toast_layer()->show_titled_message(title, body, severity);
}

void StorageScreen::show_xinhuo_toast() {
  const Value& toasts = array_ref(dict_ref(view_, "xinhuo_overview"), "pending_toasts");
  // Only the front entry is considered at each refresh. With a and b pending, a is shown first,
  // and b gets its turn once it has moved to the front. An entry without an id is skipped because
  // a repeat could not be recognised.
  if (toasts.empty() || !toasts[0].is_object()) return;
  const std::string id = get_string(toasts[0], "id");
  if (id.empty() || id == last_toast_id_) return;
  // Recorded even when the entry is held back below, so the refreshes that follow do not bring the
  // same news up a second time.
  last_toast_id_ = id;
  // The announcement and the library it opens come first: their news is shown once they have closed.
  if (get_bool(view_, "first_unlock_pending") || holds_system_intro()) {
    held_toast_ = toasts[0];
    return;
  }
  show_xinhuo_toast_of(toasts[0]);
}

void StorageScreen::show_xinhuo_toast_of(const Value& entry) {
  // Title and body fall back separately, so an entry with just one of them still gives a complete
  // toast.
  const std::string title = get_string(entry, "title");
  const std::string body = get_string(entry, "body");
  toast(body.empty() ? "火种库状态已更新。" : body, title.empty() ? "薪火系统" : title, "critical");
}

}  // namespace tv::ui
