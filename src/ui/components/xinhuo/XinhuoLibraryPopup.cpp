/*
 * Turns an overview into tabs, cards and a detail, and turns presses into signals. Data takes one
 * path: apply stores the overview, rebuild_entries derives the active tab's entries and the
 * selected key, request_icons starts the missing loads, and render writes the parts. Prepare stops
 * before that last step, so the entries can for a while be newer than the cards on screen. Icons
 * that finish loading later go straight to the cards by path. Whatever changes the relief button
 * or the popup's visibility must end in update_exposure, which compares with the last state to
 * report each appearance once.
 */
#include "ui/components/xinhuo/XinhuoLibraryPopup.h"

// Sections: construction · the overview in · rendering · presses.

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/GridContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/TextureCache.h"
#include "engine/gfx/Tween.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/components/story/TypewriterLabel.h"
#include "ui/components/xinhuo/XinhuoLibraryItemCard.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/xinhuo/XinhuoLibraryViewModel.h"

namespace tv::ui {
namespace {

using VM = XinhuoLibraryViewModel;

// Room above the cabinet for the router's floating back button.
constexpr float TOP_CLEARANCE = 128.f;
// Under this width the shelf's thirds are a glyph short of a five-character name: the frame keeps
// closer to the page's sides and the cards closer together.
constexpr float NARROW_WIDTH = 900.f;

// The pressed box is derived from the kind's normal one, while the disabled box is shared by all
// kinds. Only "primary" gets paper-coloured words; any other kind writes in ink.
void style_button(gfx::Button* b, const std::string& kind, int font_size) {
  b->set_focus_mode(gfx::FocusMode::None);
  b->set_font(UIStyle::sans_bold_font(), font_size);
  const gfx::StyleBoxFlat normal = UIStyle::button_style(kind);
  ButtonLook::of(normal)
      .pressed(PaperPanel::reshaped(normal, {.lighten = -0.12f}))
      .disabled(UIStyle::button_style("disabled"))
      .text(kind == "primary" ? UIStyle::COLOR_CARD_PAPER : UIStyle::COLOR_INK)
      .disabled_text(UIStyle::COLOR_DISABLED)
      .apply(b);
}

// One box and one ink serve all the button's states, so a tab's look depends on nothing but
// whether it is active. It has to be called again for both tabs at each switch.
void style_tab(gfx::Button* b, bool active) {
  const gfx::StyleBox box = PaperPanel::reshaped(
      PaperPanel::parchment(UIStyle::COLOR_GRAIN_GOLD,
                            active ? UIStyle::COLOR_OLD_WOOD : UIStyle::COLOR_CARD_PAPER, 8),
      {.radius = 16.f});
  const gfx::Color ink = active ? UIStyle::COLOR_CARD_PAPER : UIStyle::COLOR_OLD_WOOD;
  ButtonLook::uniform(box).text(ink).disabled_text(ink).apply(b);
}

}  // namespace

// ============================================================================
// Construction
// ============================================================================

XinhuoLibraryPopup::XinhuoLibraryPopup()
    : KitWidget(NODE_NAME, UIStyle::COLOR_XINHUO_LIBRARY_DIM.with_alpha(BACKDROP_ALPHA), "Backdrop") {
  set_dim_dismisses(true);
  set_z_index(40);
  // Built while constructing, so the parts exist before any overview or resize needs them; then
  // hidden until show_library.
  build();
  hide();
}

// Runs while the members still exist. Icon loads may end after the popup is gone, and their
// callbacks test the lifetime before they touch it.
XinhuoLibraryPopup::~XinhuoLibraryPopup() { end_lifetime(); }

// Needs the frame and the grid from build. A width of 0, before layout, counts as wide; 899 is
// narrow and 900 is not. Narrow spends 12 + 12 + 2 × 6 = 36 on sides and gaps instead of 24 + 24 +
// 2 × 14 = 76, which leaves the three cards 40 more to share.
void XinhuoLibraryPopup::_resized() {
  const bool narrow = size().x > 0 && size().x < NARROW_WIDTH;
  frame_->set_margin(gfx::Side::Left, narrow ? 12 : 24);
  frame_->set_margin(gfx::Side::Right, narrow ? 12 : 24);
  grid_->set_h_separation(narrow ? 6 : 14);
}

void XinhuoLibraryPopup::build() {
  auto* frame = frame_ = make_child<gfx::MarginContainer>("Frame");
  frame->set_full_rect();
  frame->set_margin(gfx::Side::Left, 24);
  frame->set_margin(gfx::Side::Right, 24);
  frame->set_margin(gfx::Side::Top, TOP_CLEARANCE);
  frame->set_margin(gfx::Side::Bottom, 32);
  frame->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* panel = frame->make_child<gfx::PanelContainer>("LibraryPanel");
  panel->set_style(PaperPanel::margined(PaperPanel::style_of(PaperKind::DarkGold), 26, 26));
  // The panel keeps the presses that land on it, while the frame around it ignores them, so a
  // press beside the panel can reach the backdrop and close the popup.
  panel->set_mouse_filter(gfx::MouseFilter::Stop);
  auto* column = panel->make_child<gfx::VBoxContainer>("Column");
  column->set_separation(14);

  auto* header = column->make_child<gfx::HBoxContainer>("Header");
  header->set_separation(12);
  // An empty box as wide as the close button, 84, so that the title between them is centred on the
  // panel and not on the room left over. Change both sizes together.
  auto* left = header->make_child<gfx::Control>("HeaderBalance");
  left->set_custom_minimum_size({84, 84});
  left->set_mouse_filter(gfx::MouseFilter::Ignore);
  // The library's title picture, drawn: the name in gold brush strokes.
  auto* title = header->make_child<gfx::Label>("火种库", "Title");
  title->set_font(UIStyle::brush_title_font(), 76);
  title->set_color(UIStyle::COLOR_GRAIN_GOLD);
  title->set_outline(4, UIStyle::COLOR_OLD_WOOD);
  title->set_h_align(gfx::HAlign::Center);
  title->set_v_align(gfx::VAlign::Center);
  title->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  title->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* close = header->make_child<gfx::Button>("×", "CloseButton");
  close->set_custom_minimum_size({84, 84});
  close->set_tooltip_text("关闭火种库");
  style_button(close, "secondary", 44);
  bind_close(close);

  auto* tabs = column->make_child<gfx::HBoxContainer>("Tabs");
  tabs->set_separation(16);
  tab_tech_ = tabs->make_child<gfx::Button>("现代科技", "TabTech");
  tab_rare_ = tabs->make_child<gfx::Button>("稀有材料", "TabRare");
  for (gfx::Button* tab : {tab_tech_, tab_rare_}) {
    tab->set_custom_minimum_size({0, 80});
    tab->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    tab->set_focus_mode(gfx::FocusMode::None);
    tab->set_font(UIStyle::sans_bold_font(), 34);
  }
  // The tabs only name their target; select_tab decides whether anything changes and restyles
  // both.
  tab_tech_->pressed.connect(this, [this] { select_tab(VM::TAB_TECH); });
  tab_rare_->pressed.connect(this, [this] { select_tab(VM::TAB_RARE); });

  system_line_ = column->add_child(std::make_unique<TypewriterLabel>());
  system_line_->set_name("SystemLine");
  system_line_->chars_per_second = CHARS_PER_SECOND;
  system_line_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE);
  system_line_->set_color(UIStyle::COLOR_XINHUO_SYSTEM_LINE);
  system_line_->set_autowrap(true);
  system_line_->set_mouse_filter(gfx::MouseFilter::Ignore);

  auto* bar = column->make_child<gfx::HBoxContainer>("StatusBar");
  bar->set_separation(16);
  points_ = KitText::add(bar, TextRole::Tag, "", "PointsLabel")
                ->sized(30)
                ->tinted(UIStyle::COLOR_CARD_PAPER)
                ->expanding();
  // At the bar's right end by the points taking the rest, not by aligning it right: a
  // right-aligned label is laid out at its box's width, and a narrow first layout cut its end.
  practice_ =
      KitText::add(bar, TextRole::Tag, "", "PracticeLabel")->sized(30)->tinted(UIStyle::COLOR_CARD_PAPER);

  relief_ = column->make_child<gfx::Button>("", "ReliefButton");
  relief_->set_custom_minimum_size({0, 80});
  style_button(relief_, "secondary", 30);
  relief_->pressed.connect(this, [this] { on_relief_pressed(); });
  // Hidden until an overview says it is visible; render_relief decides that from then on.
  relief_->hide();

  scroll_ = column->make_child<gfx::ScrollContainer>("CardScroll");
  scroll_->set_horizontal_enabled(false);
  // The scroll takes the height the other rows leave, so a longer detail text makes the card area
  // shorter and does not push the action row out.
  scroll_->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  grid_ = scroll_->make_child<gfx::GridContainer>("CardGrid");
  grid_->set_columns(3);
  grid_->set_h_separation(14);
  grid_->set_v_separation(14);
  grid_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);

  auto* detail = column->make_child<gfx::PanelContainer>("Detail");
  detail->set_style(PaperPanel::margined(
      UIStyle::parchment_style(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_CARD_PAPER), 28, 20));
  detail->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* detail_column = detail->make_child<gfx::VBoxContainer>("DetailColumn");
  detail_column->set_separation(10);
  detail_title_ = detail_column->make_child<gfx::Label>("", "DetailTitle");
  detail_title_->set_font(UIStyle::serif_bold_font(), 36);
  detail_title_->set_color(UIStyle::COLOR_INK);
  detail_title_->set_autowrap(true);
  detail_title_->set_max_lines(2);
  detail_body_ = detail_column->make_child<gfx::Label>("", "DetailBody");
  detail_body_->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_MIN_READABLE);
  detail_body_->set_color(UIStyle::COLOR_INK);
  detail_body_->set_autowrap(true);
  detail_body_->set_line_spacing(4);
  // Nine lines at most, then an ellipsis: without a limit a long text would take its height from
  // the cards.
  detail_body_->set_max_lines(9);
  detail_body_->set_ellipsis(true);

  auto* row = column->make_child<gfx::HBoxContainer>("ActionRow");
  row->set_separation(24);
  // The two buttons' pictures carry their words; the stand-ins write them.
  auto* cancel = row->make_child<gfx::Button>("稍后再议", "CancelButton");
  action_ = row->make_child<gfx::Button>("兑换", "ActionButton");
  for (gfx::Button* b : {cancel, action_}) {
    b->set_custom_minimum_size({0, 96});
    b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  }
  style_button(cancel, "secondary", UIStyle::FONT_BUTTON);
  style_button(action_, "primary", UIStyle::FONT_BUTTON);
  bind_close(cancel);
  action_->pressed.connect(this, [this] { on_action_pressed(); });
  // Styles the tabs and fills the detail from the still empty entries, so the parts have a defined
  // look before the first overview. Both need the buttons and labels made above.
  render_tabs();
  render_detail();
}

// ============================================================================
// The overview in
// ============================================================================

void XinhuoLibraryPopup::apply_view(const Value& overview) { apply(overview, true); }

// Starts the icon loads ahead of the opening. The cards, texts and relief button keep showing the
// former overview until the next apply_view or tab switch renders.
void XinhuoLibraryPopup::prepare(const Value& overview) { apply(overview, false); }

void XinhuoLibraryPopup::apply(const Value& overview, bool render_now) {
  // Anything that is not an object becomes an empty one, so the code after this can read fields
  // without checking.
  overview_ = overview.is_object() ? overview : Value::object();
  // The order matters: the icons and the cards are both taken from the entries made here.
  rebuild_entries();
  request_icons();
  if (render_now) render();
}

// The old key goes in and the key to show comes out, so this must run whenever the overview or the
// tab changes; otherwise the selection could name an entry that is no longer listed.
void XinhuoLibraryPopup::rebuild_entries() {
  entries_ = VM::entries(overview_, active_tab_);
  selected_key_ = VM::pick_selection(entries_, selected_key_);
}

// Asks for the pictures of the active tab only; the other tab's are asked for when select_tab
// switches to it.
void XinhuoLibraryPopup::request_icons() {
  for (const Value& entry : entries_) {
    const std::string icon = get_string(entry, "icon");
    // Two forms of the path are in use: the cache and the waiting set go by the packaged one,
    // while the cards compare the one written in the entry. Mixing them up would make apply_icon
    // ignore the picture.
    const std::string path = UIStyle::packaged_path(icon);
    // Two entries with the same icon, or a second overview during the load, lead to a single load.
    if (path.empty() || icons_waiting_.count(path) != 0) continue;
    gfx::TextureCache& cache = gfx::TextureCache::shared();
    if (cache.is_cached(path) || !gfx::TextureCache::exists(path)) continue;
    // Marked before the load is asked for, so the callback's erase cannot come ahead of it.
    icons_waiting_.insert(path);
    // The frame loop polls the cache; a card still showing this icon gets it when the load ends.
    cache.preload(path, [this, life = lifetime(), icon, path](gfx::TextureRef texture) {
      // This test comes first because everything below uses the popup's members.
      if (life.expired()) return;
      // Taken off the list even when the load failed, so a later overview or tab switch can ask
      // again.
      icons_waiting_.erase(path);
      if (texture == nullptr) return;
      // Offered to each card: several may share the icon, and a card with another path ignores it.
      // The cards may have been rebuilt since the load began, which is why none is captured.
      for (XinhuoLibraryItemCard* card : cards_) card->apply_icon(icon, texture);
    });
  }
}

void XinhuoLibraryPopup::show_library(const Value& overview) {
  // Read before show(), which would make it true every time. It keeps a refresh of the open
  // library from fading in again.
  const bool was_open = is_visible();
  show();
  setup(overview);
  if (!was_open) {
    // Starts from transparent, so the tween to 1 is seen as a fade.
    set_modulate({1, 1, 1, 0});
    create_tween()->tween_property(this, gfx::ControlProperty::Alpha, 1.f, UIStyle::MOTION_CARD_IN);
  }
  // Typed at each call, also when the library was already open.
  system_line_->start_typing(VM::SYSTEM_LINE);
  // Covers the case where setup has not rendered yet. After a render that already reported the
  // button this changes nothing, since the state is the same.
  update_exposure();
}

void XinhuoLibraryPopup::hide_library() {
  hide();
  // Clears the remembered exposure, so the next opening reports the relief button again.
  update_exposure();
}

void XinhuoLibraryPopup::play_first_open_voice() {
  // Without an audio manager the opening is simply silent.
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->play_xinhuo_library_first();
}

void XinhuoLibraryPopup::show_rewarded_feedback(const Value& result) {
  system_line_->start_typing(VM::feedback_line(result));
  // Reads the overview kept from before the ad, which undoes the loading text and the disabling
  // done by on_relief_pressed.
  render_relief();
}

// ============================================================================
// Rendering
// ============================================================================

void XinhuoLibraryPopup::render() {
  render_tabs();
  const Value status = VM::status(overview_);
  points_->set_text(get_string(status, "points_text"));
  practice_->set_text(get_string(status, "practice_text"));
  render_relief();
  render_cards();
  render_detail();
}

void XinhuoLibraryPopup::render_tabs() {
  style_tab(tab_tech_, active_tab_ == VM::TAB_TECH);
  style_tab(tab_rare_, active_tab_ == VM::TAB_RARE);
}

// Writes text, enabled state and visibility together and checks the exposure last, when all of
// them are settled; a check in between could report a state that never shows.
void XinhuoLibraryPopup::render_relief() {
  const Value relief = VM::relief(overview_);
  relief_->set_text(get_string(relief, "text"));
  relief_->set_disabled(!get_bool(relief, "enabled"));
  relief_->set_visible(get_bool(relief, "visible"));
  update_exposure();
}

// Reports only the step from not exposed to exposed. Opening with an enabled button emits once,
// and further renders emit nothing. A press disables it and sets the flag back to false, so
// feedback that enables it again emits a second time.
void XinhuoLibraryPopup::update_exposure() {
  const bool exposed = is_visible() && relief_->is_visible() && !relief_->disabled();
  if (exposed && !relief_exposed_) ad_entry_exposed.emit(VM::RELIEF_PLACEMENT);
  relief_exposed_ = exposed;
}

void XinhuoLibraryPopup::render_cards() {
  bool same = cards_.size() == entries_.size();
  // Compares key by key in order, so the same entries in another order also count as different and
  // are rebuilt.
  for (size_t i = 0; same && i < cards_.size(); ++i) same = cards_[i]->key() == VM::key_of(entries_[i]);
  if (!same) {
    for (XinhuoLibraryItemCard* card : cards_) {
      // Hidden at once because queue_free only queues the removal; the old cards would otherwise
      // stand in the grid beside the new ones for a moment.
      card->hide();
      card->queue_free();
    }
    // The pointers go before the cards do, so an icon callback that comes later cannot reach a
    // card about to be freed.
    cards_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) {
      auto* card = grid_->add_child(std::make_unique<XinhuoLibraryItemCard>());
      card->set_name(fmt("ItemCard%d", int64_t(i)));
      card->card_selected.connect(this, [this](const std::string& key) { select_entry(key); });
      cards_.push_back(card);
    }
    // A new set of cards starts at the top; the old scroll offset belonged to another list.
    scroll_->set_v_scroll(0);
  }
  gfx::TextureCache& cache = gfx::TextureCache::shared();
  for (size_t i = 0; i < cards_.size(); ++i) {
    const Value& entry = entries_[i];
    // Reused cards are set up too, since cost, status or selection may have changed under the same
    // key. Cards and entries have equal length here, so one index serves both.
    cards_[i]->setup(VM::card(entry, VM::key_of(entry) == selected_key_));
    const std::string path = UIStyle::packaged_path(get_string(entry, "icon"));
    // Comes after setup, which drops the picture when the path changes. Icons not cached yet
    // arrive through the callback of request_icons.
    if (!path.empty() && cache.is_cached(path))
      cards_[i]->apply_icon(get_string(entry, "icon"), cache.load(path));
  }
}

void XinhuoLibraryPopup::render_detail() {
  // With no entry selected, as during build, the lookup finds none and the detail is made from
  // that.
  const Value detail = VM::detail(VM::find_entry(entries_, selected_key_));
  detail_title_->set_text(get_string(detail, "title"));
  detail_body_->set_text(get_string(detail, "body"));
  action_->set_visible(get_bool(detail, "action_visible"));
  action_->set_disabled(!get_bool(detail, "action_enabled"));
}

// ============================================================================
// Presses
// ============================================================================

void XinhuoLibraryPopup::select_tab(const std::string& tab) {
  // An unknown name is ignored as well, so active_tab_ stays one of the two the view model knows.
  if (tab == active_tab_ || (tab != VM::TAB_TECH && tab != VM::TAB_RARE)) return;
  active_tab_ = tab;
  // The stored overview is enough for a switch; the host is not asked. A selected key that the new
  // tab lacks is replaced here, before anything is drawn.
  rebuild_entries();
  request_icons();
  render();
}

void XinhuoLibraryPopup::select_entry(const std::string& key) {
  // A key that is not on the active tab is ignored, so the detail cannot show an entry the grid
  // does not list.
  if (key == selected_key_ || VM::find_entry(entries_, key) == nullptr) return;
  selected_key_ = key;
  // Bounded by both lists because prepare may have changed the entries without the cards. Each
  // card is set up again, which takes the gold frame off the old one and puts it on the new; the
  // scroll and the loaded pictures stay.
  for (size_t i = 0; i < cards_.size() && i < entries_.size(); ++i)
    cards_[i]->setup(VM::card(entries_[i], VM::key_of(entries_[i]) == selected_key_));
  render_detail();
}

void XinhuoLibraryPopup::dismiss() {
  // A second way out pressed after closing plays no sound and reports nothing.
  if (!is_visible()) return;
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->play_ui_semantic("dismiss");
  // Hidden before the base reports the dismissal, so a listener already finds the library closed.
  hide_library();
  PopupShell::dismiss();
}

void XinhuoLibraryPopup::on_action_pressed() {
  const Value* entry = VM::find_entry(entries_, selected_key_);
  // The entry is tested again here and not just through the button's disabled state, which dates
  // from the last render and may be older than the entries after a prepare.
  if (entry == nullptr || !get_bool(*entry, "available")) return;
  const std::string type = get_string(*entry, "entry_type");
  // Starter entries report no command, even when marked available.
  if (type == "starter") return;
  // Held in a Value of its own: a listener may call setup during the signal, which replaces the
  // entries that the pointer above looks into.
  const Value command = value_ref(*entry, "command");
  if (!command.is_object() || command.empty()) return;
  if (type == "free")
    claim_requested.emit(command);
  else
    redeem_requested.emit(command);
}

void XinhuoLibraryPopup::on_relief_pressed() {
  // The button is disabled before the signal goes out, which stops a second request, and a
  // listener that answers at once with setup or feedback has the last word on its state.
  relief_->set_disabled(true);
  relief_->set_text(VM::RELIEF_LOADING);
  // Records that the button is no longer exposed, so its return to enabled counts as a new
  // appearance.
  update_exposure();
  rewarded_relief_requested.emit();
}

}  // namespace tv::ui
