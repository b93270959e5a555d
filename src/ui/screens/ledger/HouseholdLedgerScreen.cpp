/*
 * Builds the household ledger as a paper panel with three tabs and turns presses on it into game
 * commands and route changes. Data flows one way: refresh takes a snapshot from the hub, has the
 * view model turn it into view_, and rebuilds the content list from the section named by
 * active_tab_. Commands go back through the hub, and a successful purchase or manager change ends
 * in another refresh. Sizes are baked into the parts through ui_scale_ when they are made, so a
 * change of scale remakes the whole shell. The same screen serves as a routed page or, with modal_
 * set, as a dialog that reports through signals instead of using the router.
 */
#include "ui/screens/ledger/HouseholdLedgerScreen.h"

// Sections: helpers · shell and set-up · refresh and layout · tab content ·
// presses · the manager popup · closing, toasts and feedback.

#include <algorithm>
#include <cmath>

#include "engine/core/SceneTree.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/CenterContainer.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/feedback/BlockedFeedbackHelper.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/components/ledger/HoldingUnlockFrame.h"
#include "ui/components/ledger/LedgerArt.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/routing/AppRouter.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/ledger/HouseholdLedgerViewModel.h"

namespace tv::ui {
namespace {

using gfx::Color;
using R = ViewReads;

// These ids are also the section keys looked up in view_, the node name suffixes and the values
// compared in rebuild_content, so a changed id must change in all of those places.
constexpr const char* TAB_IDS[] = {"land", "industry", "rights"};
// Parallel to TAB_IDS: entry i is the caption of tab i, and build_shell walks both with a fixed
// count of 3.
constexpr const char* TAB_TEXTS[] = {"田产", "产业", "契产与权益"};
constexpr const char* IDEOGRAPHIC_SPACE = "\u3000";

// For buttons whose handlers choose their own sound through play, such as "page_turn" for a tab or
// "coin" for a purchase. The meta value marks the button itself as silent.
void mark_silent(gfx::Button* b) { b->set_meta("ui_sound", "silent"); }

// Everything but the buttons lets the pointer through, so a row's open area
// under its content takes the press.
void pass_through(gfx::Control* c) {
  // Returns before the children are visited, so a button keeps its own mouse filter and so does
  // everything inside it. This is what lets the manager button in a land row take its own press
  // while the words around it do not.
  if (dynamic_cast<gfx::Button*>(c) != nullptr) return;
  c->set_mouse_filter(gfx::MouseFilter::Ignore);
  // The walk covers only the children present now. Call it after a row's content is complete,
  // because anything added later keeps its default filter and could cover the open area.
  for (tv::Node* child : c->get_children())
    if (auto* cc = dynamic_cast<gfx::Control*>(child)) pass_through(cc);
}

void discard(gfx::Control* c) {
  // Freed at the end of the frame: the button reporting this press may be inside.
  c->hide();
  // The old node stays in the tree until it is freed, so it gives up its name here. A replacement
  // made in the same frame, such as a new "LedgerPanel", can then use that name without a clash.
  c->set_name("Leaving" + c->name());
  c->queue_free();
}

}  // namespace

// ============================================================================
// Shell and set-up
// ============================================================================

HouseholdLedgerScreen::HouseholdLedgerScreen() : Control("HouseholdLedgerScreen") {
  set_full_rect();
  set_meta(RoutedScreen::OWNS_PAGE_BACK_META, true);
}

HouseholdLedgerScreen::~HouseholdLedgerScreen() = default;

// Only sets the flag. build_shell reads it once to decide on the backdrop, so call this before the
// screen enters the tree; the close and row handlers read it again at each press.
void HouseholdLedgerScreen::configure_modal() { modal_ = true; }

gfx::Control* HouseholdLedgerScreen::ledger_panel() const { return panel_; }

// Takes 90 percent of the viewport width, capped by MAX_WIDTH and then by the page. For a viewport
// 1080 wide the share is 972; if MAX_WIDTH allows that and the page is 960 wide, the result is
// 960. A page width of 1 or less means "not known yet" and sets no limit.
float HouseholdLedgerScreen::width_for(gfx::Vec2 vp, float page_width) {
  // A viewport that has not been measured yet would give a panel of almost no width, so a 1080 by
  // 1920 portrait screen is assumed instead.
  if (vp.x <= 1 || vp.y <= 1) vp = {1080, 1920};
  float w = std::min(MAX_WIDTH, 0.9f * vp.x);
  // On a small phone the router's safe area leaves the page narrower than that.
  if (page_width > 1) w = std::min(w, page_width);
  return std::round(w);
}

// The ratio of the real panel width to the design width. It stops at 1, so a wide window does not
// enlarge the parts, and at MIN_SCALE, below which the parts stop shrinking even if the panel gets
// narrower.
float HouseholdLedgerScreen::scale_for(gfx::Vec2 vp, float page_width) {
  return std::clamp(width_for(vp, page_width) / BASE_WIDTH, MIN_SCALE, 1.0f);
}

// Before the first layout the screen has no size of its own, so the parent's width is used. If
// that is not known either, the result is 0, which width_for treats as no limit.
float HouseholdLedgerScreen::page_width() const {
  if (size().x > 1) return size().x;
  const auto* parent = dynamic_cast<const gfx::Control*>(get_parent());
  return parent != nullptr && parent->size().x > 1 ? parent->size().x : 0.f;
}

// Scales a font size but never returns less than FONT_MIN_READABLE. On a small screen text
// therefore shrinks less than the boxes made with px, which is why so many labels are set to wrap.
int HouseholdLedgerScreen::fs(int base) const {
  return std::max<int>(UIStyle::FONT_MIN_READABLE, int(std::lround(base * ui_scale_)));
}

// Scales a design length and rounds it to a whole number: at a ui_scale_ of 0.5, px(72) gives 36
// and px(9) gives 5.
float HouseholdLedgerScreen::px(float base) const { return std::round(base * ui_scale_); }

// Works before or after the shell exists: earlier calls only store the parameters for the refresh
// in _enter_tree, later ones refresh at once. Parameters that are not an object count as empty,
// and without an "active_tab" key the current tab is kept.
void HouseholdLedgerScreen::setup(const Value& params) {
  params_ = params.is_object() ? params : Value::object();
  if (has(params_, "active_tab")) active_tab_ = R::text(params_, "active_tab");
  // Written back so that params_ and active_tab_ agree even when the caller named no tab.
  params_["active_tab"] = active_tab_;
  if (built_) refresh();
}

// Uses the same "active_tab" key that setup reads, so handing this value back to setup reopens the
// ledger on the tab it was left on.
std::optional<Value> HouseholdLedgerScreen::get_route_state_params() const {
  return Value{{"active_tab", active_tab_}};
}

void HouseholdLedgerScreen::_enter_tree() {
  Control::_enter_tree();
  // Entering the tree a second time keeps the parts, the chosen tab and the view that are already
  // there.
  if (built_) return;
  // Whatever a layout placed inside goes: the ledger builds itself.
  while (get_child_count() > 0) remove_child(get_child(0));
  // The order matters: the shell makes the nodes, apply_layout gives the panel its place, and
  // refresh then needs content_ and tabs_ to fill. If hub_ is null the refresh does nothing and
  // the framed but empty ledger remains.
  build_shell();
  apply_layout(true);
  refresh();
}

// Makes everything that outlives a refresh: backdrop, veil, panel, header, tabs and the empty
// content list. It also runs again from apply_layout after a change of scale, so each member
// pointer to a part must be reassigned here or cleared there.
void HouseholdLedgerScreen::build_shell() {
  built_ = true;
  // Must come before the first px or fs call, because those results are stored in the parts as
  // they are made. With no viewport the previous scale stays in use.
  if (gfx::Viewport* vp = viewport()) ui_scale_ = scale_for(vp->viewport_size(), page_width());

  if (!modal_) {
    // The page backdrop: a darkened wall stands in for the picture.
    auto* backdrop = add_child(std::make_unique<gfx::ColorRect>(UIStyle::COLOR_OLD_WOOD, "PageBackdrop"));
    backdrop->set_full_rect();
    backdrop->set_mouse_filter(gfx::MouseFilter::Ignore);
  }
  // Swallows every press that misses the ledger, so a press beside it closes nothing; the back key closes
  // the manager popup first, then the ledger.
  auto* veil = add_child(std::make_unique<PopupShell>("Veil", UIStyle::COLOR_LEDGER_VEIL));
  veil->dismissed.connect(this, [this] { on_close_pressed(); });

  panel_ = add_child(std::make_unique<gfx::PanelContainer>("LedgerPanel"));
  auto* column = panel_->add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  column->set_separation(px(18));

  auto* header = column->add_child(std::make_unique<gfx::HBoxContainer>("Header"));
  header->set_separation(px(12));
  // An empty block as wide as the close button on the other side. Without it the expanding title
  // would be centred in the space left of the button rather than on the panel.
  auto* left_pad = header->add_child(std::make_unique<gfx::Control>("HeaderPad"));
  left_pad->set_custom_minimum_size({px(72), 0});
  title_ = header->add_child(std::make_unique<gfx::Label>("家业账簿", "TitleLabel"));
  title_->set_font(UIStyle::brush_title_font(), fs(UIStyle::FONT_PAGE_TITLE + 12));
  title_->set_color(UIStyle::COLOR_INK);
  title_->set_h_align(gfx::HAlign::Center);
  title_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  close_ = header->add_child(std::make_unique<gfx::Button>("×", "CloseButton"));
  close_->set_tooltip_text("关闭家业账簿");
  close_->set_font(UIStyle::sans_bold_font(), fs(44));
  close_->set_custom_minimum_size({px(72), px(72)});
  mark_silent(close_);
  close_->pressed.connect(this, [this] { on_close_pressed(); });

  auto* tabs = column->add_child(std::make_unique<gfx::HBoxContainer>("Tabs"));
  tabs->set_separation(px(12));
  // After a rebuild the old pointers refer to buttons that are waiting to be freed. The list is
  // emptied and refilled in the order of TAB_IDS, which restyle_tabs relies on when it matches
  // them by index.
  tabs_.clear();
  for (size_t i = 0; i < 3; ++i) {
    auto* tab =
        tabs->add_child(std::make_unique<gfx::Button>(TAB_TEXTS[i], std::string("Tab_") + TAB_IDS[i]));
    tab->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    tab->set_custom_minimum_size({0, px(84)});
    tab->set_font(UIStyle::serif_bold_font(), fs(UIStyle::FONT_BUTTON));
    tab->set_focus_mode(gfx::FocusMode::None);
    mark_silent(tab);
    // A copy of its own for the handler, which runs long after this loop has ended.
    const std::string id = TAB_IDS[i];
    tab->pressed.connect(this, [this, id] { on_tab_pressed(id); });
    tabs_.push_back(tab);
  }

  scroll_ = column->add_child(std::make_unique<gfx::ScrollContainer>("ContentScroll"));
  // The scroll takes the height left under the header and tabs. With sideways scrolling off, the
  // list is held to the panel's width and long texts wrap instead of running out.
  scroll_->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  scroll_->set_horizontal_enabled(false);
  content_ = scroll_->add_child(std::make_unique<gfx::VBoxContainer>("ContentList"));
  content_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  content_->set_separation(px(16));
  // Gives the tabs their look straight away, since without a hub no refresh follows to do it.
  restyle_tabs();
}

// ============================================================================
// Refresh and layout
// ============================================================================

void HouseholdLedgerScreen::refresh() {
  // Without a built shell there is no content_ to fill. Setup may call for a refresh only once
  // built_ is set, and _enter_tree does the first one itself.
  if (hub_ == nullptr || !built_) return;
  Value params = params_;
  params["active_tab"] = active_tab_;
  view_ = HouseholdLedgerViewModel::build_view(*hub_->snapshot(), params);
  // The view model has the last word on the tab: the id is read back from the view, with "land" as
  // the fallback. Sections are looked up by this id, so tab style, content and params_ all have to
  // follow it from here on.
  active_tab_ = R::text(view_, "active_tab", "land");
  params_["active_tab"] = active_tab_;
  restyle_tabs();
  rebuild_content();
  // No rescale here, because refresh also runs inside tab and purchase presses, while the pressed
  // button is still in use.
  apply_layout(false);
}

void HouseholdLedgerScreen::restyle_tabs() {
  for (size_t i = 0; i < tabs_.size(); ++i) {
    // Compares text with text, since active_tab_ is a string; an id that matches none of the three
    // leaves all tabs in the inactive look.
    const bool active = active_tab_ == TAB_IDS[i];
    ButtonLook::of(UIStyle::red_tab_style(active))
        .text(active ? UIStyle::COLOR_CARD_PAPER : UIStyle::COLOR_INK)
        .apply(tabs_[i]);
  }
}

void HouseholdLedgerScreen::_resized() {
  // Several size changes before the deferred call runs lead to one layout. The flag is cleared
  // before apply_layout, so a resize that arrives during that layout can queue another.
  if (!built_ || layout_queued_) return;
  layout_queued_ = true;
  call_deferred([this] {
    layout_queued_ = false;
    apply_layout(true);
  });
}

// Sizes and centres the panel, and with allow_rescale also remakes all parts when the scale has
// changed. Pass true only from deferred or first-time calls; refresh and the follow-up after a
// content rebuild pass false and keep ui_scale_.
void HouseholdLedgerScreen::apply_layout(bool allow_rescale) {
  if (panel_ == nullptr) return;
  gfx::Vec2 vp = viewport() != nullptr ? viewport()->viewport_size() : gfx::Vec2{1080, 1920};
  // Repeats the check made in width_for because the height limit further down uses vp.y directly.
  if (vp.x <= 1 || vp.y <= 1) vp = {1080, 1920};
  const float scale = scale_for(vp, page_width());
  // The small tolerance keeps rounding noise from tearing the screen down: 0.9 against 0.90005
  // counts as the same scale.
  if (allow_rescale && std::fabs(scale - ui_scale_) > 1e-4f) {
    // Sizes are fixed when the parts are made: a new scale makes them again.
    // Never from a press (the pressed button is among the parts); the old ones
    // are freed after the frame.
    ui_scale_ = scale;
    for (tv::Node* child : get_children())
      if (auto* c = dynamic_cast<gfx::Control*>(child)) discard(c);
    // The old parts still exist but no longer count. panel_ and manager_popup_ are cleared so that
    // nothing acts on nodes due to be freed; an open manager popup is lost here and has to be
    // opened again.
    built_ = false;
    panel_ = nullptr;
    manager_popup_ = nullptr;
    build_shell();
    // Refills from the view already held instead of calling refresh, which would fetch a new
    // snapshot and call back into this method. On the first build view_ is still empty and
    // _enter_tree does the filling.
    if (hub_ != nullptr && !view_.empty()) {
      restyle_tabs();
      rebuild_content();
    }
  }
  const float w = width_for(vp, page_width());
  // The design height at the current scale, but at most 94 percent of the viewport: for a height
  // of 1920 that limit is 1804.8, rounded to 1805.
  float h = std::round(std::min(BASE_HEIGHT * ui_scale_, 0.94f * vp.y));
  if (content_ != nullptr && scroll_ != nullptr) {
    // No taller than what the tab holds: the list scrolls, so count the list, not the scroll.
    const float needed = panel_->get_combined_minimum_size().y - scroll_->get_combined_minimum_size().y +
                         content_->get_combined_minimum_size().y;
    // Only ever lowers the height. As an example, a panel minimum of 500 that includes 40 for the
    // scroll, with a list of 900, needs 500 - 40 + 900 = 1360. A longer list stays at the limit
    // above and scrolls.
    if (needed > 1) h = std::min(h, std::ceil(needed));
  }
  // Centred on the page the ledger is shown in (the router's shell or the hub's modal layer).
  panel_->set_anchors_preset(gfx::LayoutPreset::Center);
  // The second offset is what is left after the first is rounded, so the total stays exact: a
  // width of 905 gives -453 and 452. Rounding both halves alone would give 906.
  panel_->set_offset(gfx::Side::Left, -std::round(w / 2));
  panel_->set_offset(gfx::Side::Right, w - std::round(w / 2));
  panel_->set_offset(gfx::Side::Top, -std::round(h / 2));
  panel_->set_offset(gfx::Side::Bottom, h - std::round(h / 2));
  // Set again on each layout, so the paper margins always belong to the current scale.
  panel_->set_style(PaperPanel::margined(
      PaperPanel::parchment(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_CARD_PAPER, 0), px(54), px(48), px(46)));
}

// ============================================================================
// Tab content
// ============================================================================

void HouseholdLedgerScreen::rebuild_content() {
  // Only the list's children go; the scroll and the list itself stay. This runs during tab presses
  // and after commands, so the old rows are discarded rather than deleted on the spot.
  for (tv::Node* child : content_->get_children())
    if (auto* c = dynamic_cast<gfx::Control*>(child)) discard(c);
  const Value& tab = R::section(view_, active_tab_);
  add_summary(content_, tab);
  const Value& entries = R::list(tab, "entries");
  if (active_tab_ == "land") {
    for (const Value& row : entries)
      if (row.is_object()) add_land_row(content_, row);
    // The offer to open a new field comes after the fields, and only when the view allows it. The
    // press still asks the hub again, since the state may have moved on.
    if (R::flag(tab, "can_purchase")) add_purchase_entry(content_, tab);
  } else if (active_tab_ == "industry") {
    for (const Value& row : entries)
      if (row.is_object()) add_industry_row(content_, row);
  } else {
    // Any id other than "land" or "industry" ends up in this branch, so a fourth tab would need a
    // branch of its own.
    if (entries.empty()) {
      auto* empty = content_->add_child(
          std::make_unique<gfx::Label>(R::text(tab, "empty_text", "尚无契产与权益。"), "RightsEmpty"));
      empty->set_font(UIStyle::serif_regular_font(), fs(UIStyle::FONT_BODY));
      empty->set_color(UIStyle::COLOR_OLD_WOOD);
      empty->set_h_align(gfx::HAlign::Center);
      empty->set_autowrap(true);
    }
    for (const Value& row : entries)
      if (row.is_object()) add_rights_row(content_, row);
    const Value& benefits = R::list(tab, "benefits");
    if (!benefits.empty()) add_benefits(content_, benefits);
  }
  auto* strip = content_->add_child(std::make_unique<gfx::Control>("BottomStrip"));
  strip->set_custom_minimum_size({0, px(24)});
  // The page fits what the tab holds once its wrapped lines are laid out.
  if (get_tree() != nullptr)
    get_tree()->call_after_frames(
        1,
        [life = lifetime(), this] {
          // The screen may be gone by the time this runs, so the lifetime token is checked before
          // any member is touched.
          if (!life.expired()) apply_layout(false);
        },
        this);
}

// The top shared by all three tabs: title, a row of figures and the heading of the list below. The
// texts come from the tab's section, so the tabs need no code of their own here.
void HouseholdLedgerScreen::add_summary(gfx::VBoxContainer* list, const Value& tab) {
  auto* title = list->add_child(std::make_unique<gfx::Label>(
      "⌁  " + R::text(tab, "summary_title", "家业总览") + "  ⌁", "SectionTitle"));
  title->set_font(UIStyle::serif_bold_font(), fs(UIStyle::FONT_SECTION_TITLE));
  title->set_color(UIStyle::COLOR_MUD_WALL);
  title->set_h_align(gfx::HAlign::Center);

  auto* metrics = list->add_child(std::make_unique<gfx::HBoxContainer>("MetricsPanel"));
  metrics->set_separation(px(6));
  for (const Value& m : R::list(tab, "metrics")) {
    if (!m.is_object()) continue;
    auto* cell = metrics->add_child(std::make_unique<gfx::PanelContainer>("Metric_" + R::text(m, "id")));
    cell->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    // Five captions of four characters share the row: the cells keep their margins slim.
    cell->set_style(
        PaperPanel::parchment(UIStyle::COLOR_CRACKED_EARTH, UIStyle::COLOR_CARD_PAPER_DARK, px(6)));
    auto* stack = cell->add_child(std::make_unique<gfx::VBoxContainer>("Stack"));
    stack->set_separation(px(6));
    const std::string caption = R::text(m, "title", "家业");
    auto* cap = stack->add_child(std::make_unique<gfx::Label>(caption, "Caption"));
    cap->set_font(UIStyle::serif_regular_font(), fs(26));
    cap->set_color(UIStyle::COLOR_MUD_WALL);
    cap->set_h_align(gfx::HAlign::Center);
    cap->set_autowrap(true);
    LedgerArt::add_icon(stack, R::text(m, "icon"), caption, px(56), UIStyle::COLOR_MUD_WALL);
    auto* value = stack->add_child(std::make_unique<gfx::Label>(R::text(m, "value", "0"), "Value"));
    value->set_font(UIStyle::sans_bold_font(), fs(30));
    value->set_color(UIStyle::COLOR_INK);
    value->set_h_align(gfx::HAlign::Center);
    value->set_autowrap(true);
  }

  auto* heading = list->add_child(std::make_unique<gfx::HBoxContainer>("ListHeading"));
  heading->set_separation(px(12));
  auto* lt = heading->add_child(
      std::make_unique<gfx::Label>("⌁  " + R::text(tab, "list_title", "家业清单"), "ListTitle"));
  lt->set_font(UIStyle::serif_bold_font(), fs(UIStyle::FONT_BODY + 4));
  lt->set_color(UIStyle::COLOR_INK);
  lt->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  const std::string hint = R::text(tab, "list_hint");
  // An empty hint adds no label. When there is one it expands and aligns right, which leaves the
  // list title at its natural width on the left.
  if (!hint.empty()) {
    auto* h = heading->add_child(std::make_unique<gfx::Label>(hint, "ListHint"));
    h->set_font(UIStyle::serif_regular_font(), fs(UIStyle::FONT_MIN_READABLE));
    h->set_color(UIStyle::COLOR_OLD_WOOD);
    h->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    h->set_h_align(gfx::HAlign::Right);
    h->set_autowrap(true);
    h->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  }
}

namespace {

// A row: the frame, an open area over the whole of it, and its content on top.
struct RowParts {
  // Plain pointers into the tree, which owns the nodes. They are meant for use while the row is
  // being filled, since the next refresh discards it.
  gfx::PanelContainer* frame;
  gfx::Button* open_area;
  gfx::MarginContainer* inner;
  gfx::HBoxContainer* line;
};

// The open area is added before the inner box so that the content lies over it. The caller fills
// the line, calls pass_through on the inner box and then connects the open area; without that pass
// the content would catch presses meant for the row.
RowParts make_row(gfx::VBoxContainer* list, const std::string& name, float pad, float gap) {
  auto* frame = list->add_child(std::make_unique<gfx::PanelContainer>(name));
  frame->set_style(PaperPanel::parchment(UIStyle::COLOR_CRACKED_EARTH, UIStyle::COLOR_CARD_PAPER_DARK, 0));
  auto* open = frame->add_child(std::make_unique<gfx::Button>("", "OpenArea"));
  ButtonLook::bare().apply(open);
  auto* inner = frame->add_child(std::make_unique<gfx::MarginContainer>("Inner"));
  inner->set_margin_all(pad);
  auto* line = inner->add_child(std::make_unique<gfx::HBoxContainer>("Line"));
  line->set_separation(gap);
  return {frame, open, inner, line};
}

// A small framed caption: the plain style, or the locked one for "未解锁".
gfx::PanelContainer* state_tag(gfx::Control* parent, const std::string& text, bool locked, int size,
                               float pad) {
  auto* tag = parent->add_child(std::make_unique<gfx::PanelContainer>("StateTag"));
  tag->set_style(PaperPanel::parchment(
      locked ? UIStyle::COLOR_CRACKED_EARTH : UIStyle::COLOR_MUD_WALL,
      locked ? UIStyle::COLOR_LEDGER_TAG_LOCKED : UIStyle::COLOR_LEDGER_TAG_PLAIN, pad));
  auto* l = tag->add_child(std::make_unique<gfx::Label>(text, "Text"));
  l->set_font(UIStyle::sans_bold_font(), size);
  l->set_color(locked ? UIStyle::COLOR_OLD_WOOD : UIStyle::COLOR_INK);
  // Left aligned: a centred single line would measure no width here.
  l->set_autowrap(false);
  tag->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
  return tag;
}

}  // namespace

// A land row has two targets: the manager button opens the popup, and the rest of the row opens
// the entry's route.
void HouseholdLedgerScreen::add_land_row(gfx::VBoxContainer* list, const Value& row) {
  RowParts parts = make_row(list, "LandRow_" + R::text(row, "id"), px(16), px(14));
  const std::string name = R::text(row, "name", "田地");
  LedgerArt::add_icon(parts.line, R::text(row, "icon"), name, px(96), UIStyle::COLOR_LIFE_GREEN);
  auto* words = parts.line->add_child(std::make_unique<gfx::VBoxContainer>("Words"));
  words->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  words->set_separation(px(4));
  KitText::add(words, TextRole::Heading, name, "Name")
      ->sized(fs(UIStyle::FONT_BODY + 4))
      ->tinted(UIStyle::COLOR_INK)
      ->wrapping();
  KitText::add(words, TextRole::Body,
               R::text(row, "location_text") + IDEOGRAPHIC_SPACE + R::text(row, "size_text"), "Place")
      ->sized(fs(UIStyle::FONT_MIN_READABLE))
      ->tinted(UIStyle::COLOR_MUD_WALL)
      ->wrapping();
  KitText::add(words, TextRole::Body, R::text(row, "crop_text"), "Crop")
      ->sized(fs(UIStyle::FONT_MIN_READABLE))
      ->tinted(UIStyle::COLOR_MUD_WALL)
      ->wrapping();

  auto* side = parts.line->add_child(std::make_unique<gfx::VBoxContainer>("Side"));
  side->set_separation(px(8));
  side->set_alignment(gfx::BoxAlignment::Center);
  state_tag(side, R::text(row, "state_text"), false, fs(UIStyle::FONT_MIN_READABLE), px(6));
  // The manager button: the portrait of the one in post (a disc with the first
  // character of the name while no portrait is packaged), else "+".
  const std::string avatar = R::text(row, "manager_avatar");
  const std::string manager = R::text(row, "manager_name");
  // Either sign is enough. A name without a packaged portrait shows the disc, a portrait without a
  // name shows the picture with the general word 管理员 in the tooltip, and with neither the button
  // becomes the "+" for a vacant post.
  const bool in_post = LedgerArt::has_image(avatar) || !manager.empty();
  auto* button = side->add_child(std::make_unique<gfx::Button>("", "ManagerButton"));
  button->set_custom_minimum_size({px(84), px(84)});
  button->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
  button->set_focus_mode(gfx::FocusMode::None);
  mark_silent(button);
  // The radius is half of the 84 side, which turns the square button into a circle; change the two
  // together.
  const gfx::StyleBox round =
      PaperPanel::reshaped(PaperPanel::parchment(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_CARD_PAPER, 0),
                           {.border_width = 2.f, .radius = px(42)});
  ButtonLook::of(round).text(UIStyle::COLOR_MUD_WALL).apply(button);
  if (in_post) {
    button->set_tooltip_text("已部署：" + (manager.empty() ? std::string("管理员") : manager) +
                             "（点击更换）");
    auto* face = LedgerArt::add_icon(button, avatar, manager.empty() ? "管" : manager, px(84),
                                     UIStyle::COLOR_OLD_WOOD, true);
    face->set_full_rect();
  } else {
    button->set_tooltip_text("部署田产管理员");
    button->set_text("+");
    button->set_font(UIStyle::sans_bold_font(), fs(36));
  }
  // The row refers into view_, which the next refresh replaces. Both handlers therefore hold a
  // value of their own.
  const Value copy = row;
  button->pressed.connect(this, [this, copy] { open_manager_popup(copy); });

  auto* more = KitText::add(parts.line, TextRole::Tag, "›", "More")
                   ->sized(fs(44))
                   ->tinted(UIStyle::COLOR_MUD_WALL)
                   ->wrapping();
  more->set_autowrap(false);
  more->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);

  pass_through(parts.inner);
  // A row opens only when it is not locked and has somewhere to go. The manager button does not
  // depend on this, so a manager can be placed on a field whose row cannot be opened.
  const bool enabled = !R::flag(row, "locked") && !R::text(row, "target_route").empty();
  parts.open_area->set_disabled(!enabled);
  parts.open_area->pressed.connect(this, [this, copy] { on_entry_pressed(copy); });
}

// A tall press area with the drawn frame and caption laid over one full-size button. The height is
// given here because button, frame and centre all stretch to the entry.
void HouseholdLedgerScreen::add_purchase_entry(gfx::VBoxContainer* list, const Value& tab) {
  auto* entry = list->add_child(std::make_unique<gfx::Control>("UnlockNewHolding"));
  entry->set_custom_minimum_size({0, px(120)});
  auto* button = entry->add_child(std::make_unique<gfx::Button>("", "PurchaseHoldingButton"));
  button->set_full_rect();
  ButtonLook::bare().apply(button);
  mark_silent(button);
  button->pressed.connect(this, [this] { on_purchase_holding_pressed(); });
  auto* frame = entry->add_child(std::make_unique<HoldingUnlockFrame>());
  frame->set_full_rect();
  auto* centre = entry->add_child(std::make_unique<gfx::CenterContainer>("Centre"));
  centre->set_full_rect();
  auto* line = centre->add_child(std::make_unique<gfx::HBoxContainer>("Line"));
  line->set_separation(px(14));
  auto* plus = line->add_child(std::make_unique<GlyphDisc>("+", "PlusDisc"));
  plus->set_custom_minimum_size({px(60), px(60)});
  plus->set_font(UIStyle::sans_bold_font(), fs(36));
  plus->set_disc_color(UIStyle::COLOR_MUD_WALL);
  plus->set_color(UIStyle::COLOR_CARD_PAPER);
  auto* text = KitText::add(line, TextRole::Heading, "开垦新田", "Text")
                   ->sized(fs(UIStyle::FONT_BUTTON))
                   ->tinted(UIStyle::COLOR_MUD_WALL)
                   ->wrapping();
  text->set_autowrap(false);
  text->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  auto* cost =
      KitText::add(line, TextRole::Body, "· " + R::text(tab, "purchase_cost_text", "钱粮足后可开垦"), "Cost")
          ->sized(fs(UIStyle::FONT_BODY))
          ->tinted(UIStyle::COLOR_OLD_WOOD)
          ->wrapping();
  cost->set_autowrap(false);
  cost->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  // The centre box covers the whole entry, so it has to let the pointer through along with its
  // words, or the button beneath would never be pressed.
  pass_through(centre);
}

// Two separate conditions shape the row: "unlocked" chooses the icon colour, the tag and whether
// the stage track or the lock hint is shown, while "locked" and "target_route" decide whether it
// can be pressed.
void HouseholdLedgerScreen::add_industry_row(gfx::VBoxContainer* list, const Value& row) {
  RowParts parts = make_row(list, "IndustryRow_" + R::text(row, "id"), px(16), px(14));
  const bool unlocked = R::flag(row, "unlocked");
  const std::string name = R::text(row, "name", "经营产业");
  gfx::Control* icon =
      LedgerArt::add_icon(parts.line, R::text(row, "icon"), name, px(96),
                          unlocked ? UIStyle::COLOR_STAMP_RED : UIStyle::COLOR_CRACKED_EARTH);
  // Keeps the icon at the top, beside the name, as the stage track makes the words column tall.
  if (icon != nullptr) icon->set_v_size_flags(gfx::SIZE_SHRINK_BEGIN);
  auto* words = parts.line->add_child(std::make_unique<gfx::VBoxContainer>("Words"));
  words->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  words->set_separation(px(6));
  auto* title_line = words->add_child(std::make_unique<gfx::HBoxContainer>("TitleLine"));
  title_line->set_separation(px(10));
  auto* n = KitText::add(title_line, TextRole::Heading, name, "Name")
                ->sized(fs(UIStyle::FONT_BODY + 4))
                ->tinted(UIStyle::COLOR_INK)
                ->wrapping();
  n->set_autowrap(false);
  auto* tag = KitText::add(title_line, TextRole::Body, R::text(row, "tag", "产业"), "Tag")
                  ->sized(fs(UIStyle::FONT_MIN_READABLE))
                  ->tinted(UIStyle::COLOR_OLD_WOOD)
                  ->wrapping();
  tag->set_autowrap(false);
  tag->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  KitText::add(words, TextRole::Body, R::text(row, "summary"), "Summary")
      ->sized(fs(UIStyle::FONT_MIN_READABLE))
      ->tinted(UIStyle::COLOR_MUD_WALL)
      ->wrapping();
  if (unlocked) {
    KitText::add(words, TextRole::Tag, "当前阶段：" + R::text(row, "stage_text", "未解锁"), "StageLine")
        ->sized(fs(UIStyle::FONT_BODY))
        ->tinted(UIStyle::COLOR_STAMP_RED)
        ->wrapping();
    // The stage track: the current step in stamp red, the rest in ink.
    auto* track = words->add_child(std::make_unique<gfx::HBoxContainer>("StageTrack"));
    track->set_separation(px(4));
    // The fallback of -1 matches no step, since i starts at 0, and leaves the whole track in ink.
    // With an index of 1 the second step is the red one.
    const int64_t index = R::whole(row, "stage_index", -1);
    int64_t i = 0;
    for (const Value& step : R::list(row, "stage_steps")) {
      const Color color = i == index ? UIStyle::COLOR_STAMP_RED : UIStyle::COLOR_INK;
      auto* col = track->add_child(std::make_unique<gfx::VBoxContainer>("Step_" + std::to_string(i)));
      col->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
      auto* dot = KitText::add(col, TextRole::Tag, "●", "Dot")
                      ->sized(fs(UIStyle::FONT_MIN_READABLE))
                      ->tinted(color)
                      ->wrapping();
      dot->set_h_align(gfx::HAlign::Center);
      // A step that is not text still gets its dot and an empty caption. Skipping it without
      // counting would shift the later steps against stage_index.
      auto* t = KitText::add(col, TextRole::Body, step.is_string() ? step.get<std::string>() : std::string(),
                             "Text")
                    ->sized(fs(UIStyle::FONT_MIN_READABLE))
                    ->tinted(color)
                    ->wrapping();
      t->set_h_align(gfx::HAlign::Center);
      ++i;
    }
  } else {
    KitText::add(words, TextRole::Body, R::text(row, "lock_hint", "等待产业线索"), "LockHint")
        ->sized(fs(UIStyle::FONT_MIN_READABLE))
        ->wrapping();
  }
  auto* side = parts.line->add_child(std::make_unique<gfx::VBoxContainer>("Side"));
  side->set_alignment(gfx::BoxAlignment::Center);
  state_tag(side, unlocked ? "已解锁" : "未解锁", !unlocked, fs(UIStyle::FONT_MIN_READABLE), px(6));

  pass_through(parts.inner);
  const bool enabled = !R::flag(row, "locked") && !R::text(row, "target_route").empty();
  parts.open_area->set_disabled(!enabled);
  const Value copy = row;
  parts.open_area->pressed.connect(this, [this, copy] { on_entry_pressed(copy); });
}

// For display only: no open area is made and nothing is connected, so the row is built directly
// instead of through make_row.
void HouseholdLedgerScreen::add_rights_row(gfx::VBoxContainer* list, const Value& row) {
  auto* frame = list->add_child(std::make_unique<gfx::PanelContainer>("RightsRow_" + R::text(row, "id")));
  frame->set_style(
      PaperPanel::parchment(UIStyle::COLOR_CRACKED_EARTH, UIStyle::COLOR_CARD_PAPER_DARK, px(16)));
  auto* line = frame->add_child(std::make_unique<gfx::HBoxContainer>("Line"));
  line->set_separation(px(14));
  const std::string name = R::text(row, "name", "契产权益");
  LedgerArt::add_icon(line, R::text(row, "icon"), name, px(96), UIStyle::COLOR_MUD_WALL);
  auto* words = line->add_child(std::make_unique<gfx::VBoxContainer>("Words"));
  words->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  words->set_separation(px(4));
  KitText::add(words, TextRole::Heading, name, "Name")
      ->sized(fs(UIStyle::FONT_BODY + 4))
      ->tinted(UIStyle::COLOR_INK)
      ->wrapping();
  KitText::add(words, TextRole::Tag, R::text(row, "amount_text", "持有1份"), "Amount")
      ->sized(fs(UIStyle::FONT_BODY))
      ->tinted(UIStyle::COLOR_STAMP_RED)
      ->wrapping();
  KitText::add(words, TextRole::Body, "效果：" + R::text(row, "effect_text", "持续生效"), "Effect")
      ->sized(fs(UIStyle::FONT_MIN_READABLE))
      ->tinted(UIStyle::COLOR_LEDGER_EFFECT)
      ->wrapping();
  auto* side = line->add_child(std::make_unique<gfx::VBoxContainer>("Side"));
  side->set_alignment(gfx::BoxAlignment::Center);
  state_tag(side, "已持有", false, fs(UIStyle::FONT_MIN_READABLE), px(6));
}

// One strip whose entries share the width equally. Each shows its name and value on one label, so
// an entry with neither reads "回流 +0".
void HouseholdLedgerScreen::add_benefits(gfx::VBoxContainer* list, const Value& benefits) {
  auto* panel = list->add_child(std::make_unique<gfx::PanelContainer>("BenefitsPanel"));
  panel->set_style(PaperPanel::parchment(UIStyle::COLOR_GRAIN_GOLD, UIStyle::COLOR_CARD_PAPER, px(16)));
  auto* column = panel->add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  column->set_separation(px(10));
  auto* title = KitText::add(column, TextRole::Heading, "当前权益回流", "Title")
                    ->sized(fs(UIStyle::FONT_BODY + 4))
                    ->tinted(UIStyle::COLOR_INK)
                    ->wrapping();
  title->set_h_align(gfx::HAlign::Center);
  auto* items = column->add_child(std::make_unique<gfx::HBoxContainer>("Items"));
  items->set_separation(px(10));
  for (const Value& b : benefits) {
    if (!b.is_object()) continue;
    auto* item = items->add_child(std::make_unique<gfx::VBoxContainer>("Benefit"));
    item->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    item->set_separation(px(6));
    const std::string name = R::text(b, "name", "回流");
    LedgerArt::add_icon(item, R::text(b, "icon"), name, px(56), UIStyle::COLOR_MUD_WALL);
    auto* t = KitText::add(item, TextRole::Tag, name + " " + R::text(b, "value", "+0"), "Text")
                  ->sized(fs(UIStyle::FONT_MIN_READABLE))
                  ->wrapping();
    t->set_h_align(gfx::HAlign::Center);
  }
}

// ============================================================================
// Presses
// ============================================================================

void HouseholdLedgerScreen::on_tab_pressed(const std::string& tab) {
  // Pressing the open tab does nothing: no sound, no rebuild, and the list keeps its scroll
  // position.
  if (tab == active_tab_) return;
  play("page_turn");
  active_tab_ = tab;
  params_["active_tab"] = tab;
  refresh();
  // The scroll survives the refresh and would keep the last tab's offset, so the new tab is sent
  // back to its top.
  if (scroll_ != nullptr) scroll_->set_v_scroll(0);
}

// Runs the row's optional command first and opens the route only if that succeeds. A row without a
// command, or a screen without a hub, goes straight to the route.
void HouseholdLedgerScreen::on_entry_pressed(const Value& row) {
  const std::string target = R::text(row, "target_route");
  if (target.empty()) return;
  const Value& command = R::section(row, "command");
  if (!command.empty() && hub_ != nullptr) {
    Value sent = command;
    // Added to a copy, so the command stored with the row stays as the view model made it. The
    // failure is then shown by this screen through blocked.
    sent["feedback_mode"] = "page_custom";
    const Value result = hub_->dispatch(sent);
    if (!R::flag(result, "success")) {
      blocked(sent, R::text(result, "title", "暂时无法打开"),
              R::text(result, "body", "这项家业眼下无法打开。"), result);
      return;
    }
  }
  const Value params = R::copy_dict(row, "route_params");
  // A modal ledger does not navigate by itself: it hands the target and parameters to whoever
  // listens to route_requested.
  if (modal_) {
    route_requested.emit(target, params);
    return;
  }
  if (AppRouter* router = AppRouter::find(this)) router->navigate_to(target, params, true);
}

// Asks twice: the preview can refuse before anything is changed, and the dispatch can still refuse
// afterwards. Each refusal is explained with its own result, and only a successful dispatch plays
// the coin, refreshes the list and shows the toast.
void HouseholdLedgerScreen::on_purchase_holding_pressed() {
  if (hub_ == nullptr) return;
  const Value command{{"type", "farm.purchase_holding"}};
  const Value preview = hub_->preview(command);
  if (!R::flag(preview, "available")) {
    blocked(command, R::text(preview, "title", "开垦新田"), R::text(preview, "body", "钱粮不足。"), preview);
    return;
  }
  const Value result = hub_->dispatch(command);
  if (R::flag(result, "success")) {
    play("coin");
    refresh();
    show_ledger_toast(R::text(result, "title", "新田入账"));
  } else {
    blocked(command, R::text(result, "title", "不能开垦"), R::text(result, "body", "暂不能开垦。"), result);
  }
}

// ============================================================================
// The manager popup
// ============================================================================

void HouseholdLedgerScreen::open_manager_popup(const Value& row) {
  play("popup");
  // At most one popup is open. The old one goes silently, because the opening sound has already
  // been played.
  if (manager_popup_ != nullptr) close_manager_popup(false);
  auto* layer = add_child(
      std::make_unique<PopupShell>("HoldingManagerPopup", UIStyle::COLOR_LEDGER_POPUP_VEIL, "Veil"));
  // Set as soon as the layer exists, since on_close_pressed looks at this pointer to decide
  // whether the popup or the whole ledger closes.
  manager_popup_ = layer;
  layer->dismissed.connect(this, [this] { close_manager_popup(true); });
  auto* centre = layer->add_child(std::make_unique<gfx::CenterContainer>("Centre"));
  centre->set_full_rect();
  // The centre box fills the layer, so without this it would catch the presses beside the panel
  // before the veil could treat them as a dismissal.
  centre->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* panel = centre->add_child(std::make_unique<gfx::PanelContainer>("Panel"));
  panel->set_style(PaperPanel::parchment(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_CARD_PAPER, px(32)));
  panel->set_custom_minimum_size({px(820), 0});
  auto* column = panel->add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  column->set_separation(px(16));

  auto* head = column->add_child(std::make_unique<gfx::HBoxContainer>("Header"));
  auto* title = KitText::add(head, TextRole::Heading, "部署田产管理员", "Title")
                    ->sized(fs(UIStyle::FONT_SECTION_TITLE))
                    ->tinted(UIStyle::COLOR_INK)
                    ->wrapping();
  title->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  auto* close = head->add_child(std::make_unique<gfx::Button>("×", "CloseButton"));
  close->set_font(UIStyle::sans_bold_font(), fs(40));
  close->set_custom_minimum_size({px(72), px(72)});
  mark_silent(close);
  // The cross goes through the layer, so it ends in the same dismissed handler as the veil, with
  // the same sound.
  layer->bind_close(close);
  KitText::add(column, TextRole::Body,
               R::text(row, "name", "田产") + "：点击角色头像即可把增产本事落到这亩田。", "Hint")
      ->sized(fs(UIStyle::FONT_MIN_READABLE))
      ->tinted(UIStyle::COLOR_MUD_WALL)
      ->wrapping();

  // Kept as a separate string because the candidate and clear handlers capture it by value and run
  // after this method has returned.
  const std::string holding = R::text(row, "holding_id");
  auto* scroll = column->add_child(std::make_unique<gfx::ScrollContainer>("ManagerCandidates"));
  scroll->set_horizontal_enabled(false);
  auto* list = scroll->add_child(std::make_unique<gfx::VBoxContainer>("List"));
  list->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  list->set_separation(px(10));
  // Candidates come from the "land" section of the view, not from the row, so each field offers
  // the same people.
  const Value& candidates = R::list(R::section(view_, "land"), "manager_candidates");
  size_t shown = 0;
  for (const Value& c : candidates) {
    if (!c.is_object()) continue;
    // Counts only the rows really made; the empty notice and the list height both depend on it, so
    // malformed entries must not be included.
    ++shown;
    const std::string id = R::text(c, "id");
    // A row that grows with its texts; the open area under them takes the press.
    RowParts parts = make_row(list, "Candidate_" + id, px(12), px(14));
    gfx::Button* button = parts.open_area;
    mark_silent(button);
    gfx::MarginContainer* inner = parts.inner;
    gfx::HBoxContainer* line = parts.line;
    const std::string name = R::text(c, "name", "庄民");
    const std::string portrait = R::text(c, "portrait");
    LedgerArt::add_icon(line, portrait, name, px(84), UIStyle::COLOR_OLD_WOOD, true);
    auto* words = line->add_child(std::make_unique<gfx::VBoxContainer>("Words"));
    words->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    words->set_alignment(gfx::BoxAlignment::Center);
    KitText::add(words, TextRole::Heading, name, "Name")
        ->sized(fs(UIStyle::FONT_BODY + 2))
        ->tinted(UIStyle::COLOR_INK)
        ->wrapping();
    KitText::add(words, TextRole::Body,
                 "当前：" + R::text(c, "assignment_text", "待命") + IDEOGRAPHIC_SPACE + "·" +
                     IDEOGRAPHIC_SPACE + R::text(c, "bonus_text", "可增产"),
                 "Line")
        ->sized(fs(UIStyle::FONT_MIN_READABLE))
        ->tinted(UIStyle::COLOR_MUD_WALL)
        ->wrapping();
    auto* more = KitText::add(line, TextRole::Tag, "›", "More")
                     ->sized(fs(40))
                     ->tinted(UIStyle::COLOR_MUD_WALL)
                     ->wrapping();
    more->set_autowrap(false);
    more->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
    pass_through(inner);
    button->pressed.connect(this, [this, holding, id] { on_manager_selected(holding, id); });
  }
  if (shown == 0) {
    auto* none = KitText::add(list, TextRole::Body, "暂无入册角色，先去名册招人。", "NoCandidates")
                     ->sized(fs(UIStyle::FONT_BODY))
                     ->tinted(UIStyle::COLOR_OLD_WOOD)
                     ->wrapping();
    none->set_h_align(gfx::HAlign::Center);
  }
  // Allows 190 per candidate up to 640, then the list scrolls. At scale 1, two candidates give 380
  // and four would give 760, cut to 640. No candidates count as one, which leaves room for the
  // notice.
  scroll->set_custom_minimum_size({0, std::min(px(640), px(float(std::max<size_t>(shown, 1)) * 190.f))});

  auto* clear = column->add_child(std::make_unique<gfx::Button>("撤下管理员", "ClearHoldingManager"));
  clear->set_custom_minimum_size({0, px(88)});
  clear->set_font(UIStyle::serif_bold_font(), fs(UIStyle::FONT_BUTTON));
  mark_silent(clear);
  ButtonLook::of(UIStyle::button_style("danger")).text(UIStyle::COLOR_CARD_PAPER).apply(clear);
  // An empty member id stands for removing the manager, so clearing the post uses the same
  // preview, dispatch and feedback as filling it.
  clear->pressed.connect(this, [this, holding] { on_manager_selected(holding, ""); });
}

// Can be called with no popup open. The sound is for a dismissal by the player; replacing the
// popup or finishing a choice passes false, as those have sounds or feedback of their own.
void HouseholdLedgerScreen::close_manager_popup(bool with_sound) {
  if (manager_popup_ == nullptr) return;
  if (with_sound) play("dismiss");
  discard(manager_popup_);
  manager_popup_ = nullptr;
}

void HouseholdLedgerScreen::on_manager_selected(const std::string& holding_id, const std::string& member_id) {
  if (hub_ == nullptr) return;
  // Both ids are copied into the command first. They are references to values held by the pressed
  // button's handler, and that button belongs to the popup closed below.
  const Value command{
      {"type", "farm.assign_holding_manager"}, {"holding_id", holding_id}, {"member_id", member_id}};
  const Value preview = hub_->preview(command);
  if (!R::flag(preview, "available")) {
    // The popup stays open for another choice.
    blocked(command, R::text(preview, "title", "暂不能部署"), R::text(preview, "body", "暂不能部署。"),
            preview);
    return;
  }
  const Value result = hub_->dispatch(command);
  // Closes whether the dispatch succeeded or not, unlike a refused preview. It comes before the
  // refresh and the feedback, so neither happens beneath an open popup.
  close_manager_popup(false);
  if (R::flag(result, "success")) {
    play("stamp");
    refresh();
    show_ledger_toast(R::text(result, "title", "管理员已落定"));
  } else {
    blocked(command, R::text(result, "title", "暂不能部署"), R::text(result, "body", "暂不能部署。"), result);
  }
}

// ============================================================================
// Closing, toasts and feedback
// ============================================================================

void HouseholdLedgerScreen::on_close_pressed() {
  // The close button and the veil both arrive here, so one step back closes the popup and leaves
  // the ledger open; the next one closes the ledger.
  if (manager_popup_ != nullptr) {
    close_manager_popup(true);
    return;
  }
  play("book_close");
  if (modal_) {
    // The screen does not remove itself in modal use; taking it down is left to the listener of
    // closed.
    closed.emit();
    return;
  }
  // As a page it returns through the router, with CLOSE_ROUTE as the default to go to. If no
  // router is found, nothing happens.
  if (AppRouter* router = AppRouter::find(this)) router->go_back_or_default(CLOSE_ROUTE);
}

// The kind is fixed to "success", so call it only after a command has gone through; refusals
// belong in blocked.
void HouseholdLedgerScreen::show_ledger_toast(const std::string& text) {
  GlobalToastLayer::find_or_add(*this, own_toasts_)->show_message(text, "success");
}

// Packs the refused command with its title and reason for the shared helper, and passes the hub's
// full answer beside them. Each caller has checked hub_ by this point, so keep that check in any
// new one.
void HouseholdLedgerScreen::blocked(const Value& command, const std::string& title, const std::string& reason,
                                    const Value& result) {
  BlockedFeedbackHelper::show_blocked_feedback(
      this, hub_, Value{{"command", command}, {"title", title}, {"disabled_reason", reason}}, result);
}

// Silent when no audio manager is found, so handlers can call it without a check.
void HouseholdLedgerScreen::play(const char* key) {
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->play_ui_semantic(key);
}

}  // namespace tv::ui
