/*
 * Shows a titled list of sections over a dimmed screen, with an optional outlook line and two
 * buttons that close it. The frame is built once on entering the tree, and apply_view then
 * replaces the section cards and updates the rest in place. The list's height limit, list_cap_, is
 * shared: the popup computes it from the viewport and the nested ScrollArea reads it when
 * measured. Closing emits closed once and then queues the popup for deletion.
 */
#include "ui/components/popups/ResourceLedgerPopup.h"

// Sections: the list area · building · applying a view · closing.

#include <algorithm>
#include <cmath>

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/kit/HomePopupStyle.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using gfx::Color;
using gfx::Vec2;

// Everything inside the list lets the pointer through to the list area, buttons excepted.
void pass_pointer(tv::Node* n) {
  // A button is skipped with its whole subtree, so its own parts keep their settings. The walk
  // touches only nodes that exist now and leaves the starting node itself alone.
  for (tv::Node* child : n->get_children()) {
    if (dynamic_cast<gfx::Button*>(child) != nullptr) continue;
    if (auto* c = dynamic_cast<gfx::Control*>(child)) c->set_mouse_filter(gfx::MouseFilter::Ignore);
    pass_pointer(child);
  }
}

// A detail line: the label takes the room and wraps, the value sits at the right.
void add_line(gfx::VBoxContainer* column, const std::string& label, const std::string& value, int size,
              Color color, const char* name) {
  auto* row = column->add_child(std::make_unique<gfx::HBoxContainer>(name));
  row->set_separation(12);
  gfx::Label* left = KitText::add(row, TextRole::Body, label, "LineLabel")
                         ->in_font(gfx::FontRole::SansRegular)
                         ->sized(size)
                         ->tinted(color)
                         ->wrapping();
  left->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  // The label takes the room, so the value already sits at the right edge.
  KitText::add(row, TextRole::Body, value, "LineValue")
      ->in_font(gfx::FontRole::SansRegular)
      ->sized(size)
      ->tinted(color);
}

}  // namespace

// ============================================================================
// The list area
// ============================================================================

// As tall as its cards up to the cap; a finger drag moves it from 18 px on
// (no fling), the wheel and mouse drag as in any scroll container.
class ResourceLedgerPopup::ScrollArea : public gfx::ScrollContainer {
 public:
  // The owner is borrowed, not owned. Its limit is read at each measurement, so a new value counts
  // from the next layout on.
  explicit ScrollArea(const ResourceLedgerPopup* owner) : ScrollContainer("ScrollArea"), owner_(owner) {}

  Vec2 get_minimum_size() const override {
    Control* c = content();
    if (c == nullptr || !c->is_visible()) return {};
    const float h = c->get_combined_minimum_size().y;
    // With a cap of 900, cards 400 high give 400, and cards 1300 high give 900 with the rest
    // scrolled. The inner max keeps the upper bound from going below 0, which std::clamp does not
    // allow. Width is reported as 0, leaving it to the parent.
    return {0, std::clamp(h, 0.f, std::max(0.f, owner_->list_cap_))};
  }

 protected:
  bool _intercept_pointer(const gfx::InputEvent& e) override {
    // Touch is left to _gui_input below, so the base class's own interception does not compete
    // with the finger drag.
    if (e.is_touch()) return false;
    return ScrollContainer::_intercept_pointer(e);
  }
  void _gui_input(const gfx::InputEvent& e) override {
    if (!e.is_touch()) return ScrollContainer::_gui_input(e);
    if (e.type == gfx::InputType::TouchPress) {
      // Press and release arrive as the same event type; the release sets this to false and ends
      // the drag. Neither is accepted here.
      dragging_ = e.pressed;
      press_ = e.position;
      start_ = scroll().y;
      return;
    }
    if (!dragging_) return;
    // Measured from the press point in any direction and tested on each move, so a finger that
    // comes back within the threshold leaves the list where it was.
    if ((e.position - press_).length() < gfx::kDragThreshold) return;
    // Computed from the start rather than step by step, so rounding does not add up. Start 100,
    // press at 500, finger at 470 gives 130: moving up scrolls down.
    const float y = std::clamp(start_ + press_.y - e.position.y, 0.f, max_scroll().y);
    set_v_scroll(std::trunc(y));
    accept_event();
  }

 private:
  const ResourceLedgerPopup* owner_;
  bool dragging_ = false;
  Vec2 press_{};
  float start_ = 0;
};

// An unknown or missing tone reads as normal, so a view need not name one.
Color ResourceLedgerPopup::tone_color(std::string_view tone) {
  if (tone == "good") return TONE_GOOD;
  if (tone == "bad") return TONE_BAD;
  return TONE_NORMAL;
}

// ============================================================================
// Building
// ============================================================================

ResourceLedgerPopup::ResourceLedgerPopup()
    : KitWidget("ResourceLedgerPopup", UIStyle::COLOR_RESOURCE_LEDGER_SCRIM) {
  // A press beside the panel, the crosses and the back key close it.
  set_dim_dismisses(true);
  // Routed through close, so its guard also covers a dismissal that follows a button press.
  dismissed.connect(this, [this] { close(); });
}

void ResourceLedgerPopup::_enter_tree() {
  // A popup that leaves the tree and enters it again keeps its widgets instead of gaining a second
  // set.
  if (!built_) build();
}

void ResourceLedgerPopup::build() {
  built_ = true;
  // The page size stands in when there is no viewport to ask.
  const Vec2 vp = viewport() ? viewport()->viewport_size() : Vec2{UIStyle::PAGE_WIDTH, UIStyle::PAGE_HEIGHT};

  margin_ = add_child(std::make_unique<gfx::MarginContainer>("CenterMargin"));
  margin_->set_full_rect();
  // The margin covers the whole screen; without this it would catch the presses beside the panel
  // that are meant to dismiss.
  margin_->set_mouse_filter(gfx::MouseFilter::Ignore);
  // A 720 px wide screen leaves 640 for the panel and a 1080 px one leaves 840. In height, 1700
  // leaves 1400 and 1920 also leaves 1400. These margins are set once here and are not updated by
  // a later view.
  const float side = vp.x <= 720 ? 40.f : 120.f;
  const float ends = vp.y <= 1700 ? 150.f : 260.f;
  margin_->set_margin(gfx::Side::Left, side);
  margin_->set_margin(gfx::Side::Right, side);
  margin_->set_margin(gfx::Side::Top, ends);
  margin_->set_margin(gfx::Side::Bottom, ends);

  panel_ = margin_->add_child(std::make_unique<gfx::PanelContainer>("DialogPanel"));
  // Keeps the panel as tall as its content and centred, instead of stretched between the margins.
  panel_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  panel_->set_style(HomePopupStyle::dialog_panel(24.f));
  auto* content = panel_->add_child(std::make_unique<gfx::VBoxContainer>("Content"));
  content->set_separation(14);

  auto* header = content->add_child(std::make_unique<gfx::HBoxContainer>("HeaderRow"));
  header->set_separation(16);
  icon_ = header->add_child(std::make_unique<StandInIcon>("", "ResourceIcon"));
  icon_->set_custom_minimum_size({72, 72});
  icon_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  icon_->hide();
  title_ = KitText::add(header, TextRole::Body, DEFAULT_TITLE, "TitleLabel")
               ->in_font(gfx::FontRole::SansRegular)
               ->sized(52);
  // Replaces the font role given in the chain above, so it must stay after it.
  title_->set_font_role(UIStyle::brush_title_font());
  title_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  title_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  title_->set_clip_text(true);
  title_->set_ellipsis(true);
  auto* close_x = header->add_child(std::make_unique<gfx::Button>("✕", "CloseXButton"));
  close_x->set_focus_mode(gfx::FocusMode::None);
  HomePopupStyle::apply_close_button(close_x);
  close_x->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  bind_close(close_x);

  scroll_ = content->add_child(std::make_unique<ScrollArea>(this));
  scroll_->set_horizontal_enabled(false);
  sections_ = scroll_->add_child(std::make_unique<gfx::VBoxContainer>("Sections"));
  sections_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  sections_->set_separation(14);

  outlook_ = content->add_child(std::make_unique<gfx::PanelContainer>("OutlookCard"));
  outlook_->set_style(PaperPanel::margined(HomePopupStyle::soft_row(), 18, 12));
  outlook_label_ = KitText::add(outlook_, TextRole::Body, "", "OutlookLabel")
                       ->in_font(gfx::FontRole::SansRegular)
                       ->sized(26)
                       ->tinted(TONE_NORMAL)
                       ->wrapping();
  outlook_label_->set_font_role(UIStyle::serif_regular_font());
  outlook_->hide();

  auto* ok = content->add_child(std::make_unique<gfx::Button>("知道了", "CloseButton"));
  ok->set_focus_mode(gfx::FocusMode::None);
  ok->set_custom_minimum_size({300, 76});
  ok->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
  HomePopupStyle::apply_stamp_button(ok, true, 34);
  bind_close(ok);

  // A first limit for layouts that happen before a view arrives; apply_view computes it again.
  list_cap_ = vp.y * LIST_HEIGHT_RATIO;
}

// ============================================================================
// Applying a view
// ============================================================================

void ResourceLedgerPopup::apply_view(const Value& data) {
  const std::string title = get_string(data, "title");
  title_->set_text(title.empty() ? DEFAULT_TITLE : title);

  const std::string icon = get_string(data, "icon");
  // The packaged icon, else the drawing of what it names (the water bowl, the grain sack).
  icon_->set_key(StandInIcons::key_for_picture(icon));
  icon_->set_image_path(icon);
  // Asked only after both key and path are set, since either may give the icon something to show.
  icon_->set_visible(icon_->shows_something());

  for (tv::Node* card : sections_->get_children()) {
    // queue_free removes the card later, so it is hidden at once; otherwise old and new cards
    // would show and take room together.
    if (auto* c = dynamic_cast<gfx::Control*>(card)) c->hide();
    card->queue_free();
  }
  for (const Value& section : array_ref(data, "sections"))
    if (section.is_object() && !section.empty()) add_section(section);
  // Runs after the cards are added, because new children do not inherit the setting.
  pass_pointer(sections_);

  const Value* outlook = find(data, "outlook");
  // An outlook without text stays hidden, even when it carries a tone.
  const bool show_outlook =
      outlook != nullptr && outlook->is_object() && !get_string(*outlook, "text").empty();
  outlook_->set_visible(show_outlook);
  if (show_outlook) {
    outlook_label_->set_text(get_string(*outlook, "text"));
    outlook_label_->set_color(tone_color(get_string(*outlook, "tone")));
  }

  // Picks up a changed screen size; without a viewport the earlier limit stands.
  if (viewport() != nullptr) list_cap_ = viewport()->viewport_size().y * LIST_HEIGHT_RATIO;
  scroll_->set_v_scroll(0);
  // list_cap_ is a plain number that no widget watches, so the list has to be told to measure
  // again.
  scroll_->queue_layout();
}

// Adds one card in the order title, rows, total, note. The total is set slightly larger, 28
// against 26, to stand out from the rows.
void ResourceLedgerPopup::add_section(const Value& section) {
  auto* card = sections_->add_child(std::make_unique<gfx::PanelContainer>("SectionCard"));
  card->set_style(HomePopupStyle::inner_card(false));
  auto* column = card->add_child(std::make_unique<gfx::VBoxContainer>("SectionColumn"));
  column->set_separation(8);

  gfx::Label* title = KitText::add(column, TextRole::Body, get_string(section, "title"), "SectionTitle")
                          ->in_font(gfx::FontRole::SansRegular)
                          ->tinted(UIStyle::COLOR_OLD_WOOD)
                          ->wrapping();
  title->set_font_role(UIStyle::sans_bold_font());

  const Value* rows = find(section, "rows");
  int row_count = 0;
  if (rows != nullptr && rows->is_array()) {
    for (const Value& row : *rows) {
      // Entries that are not objects are skipped and not counted, so a list of only such entries
      // counts as empty.
      if (!row.is_object()) continue;
      add_line(column, get_string(row, "label"), get_string(row, "value"), 26,
               tone_color(get_string(row, "tone")), "DetailLine");
      ++row_count;
    }
  }
  const Value* total = find(section, "total");
  // An empty total object counts as none, which prevents a line with a default label and no value.
  const bool has_total = total != nullptr && total->is_object() && !total->empty();
  const std::string note = get_string(section, "note");
  // The dash marks a section with nothing under its title. A note or a total alone is enough to
  // leave it out.
  if (row_count == 0 && note.empty() && !has_total)
    KitText::add(column, TextRole::Body, "—", "EmptyDash")
        ->in_font(gfx::FontRole::SansRegular)
        ->sized(26)
        ->tinted(UIStyle::COLOR_STORY_MUTED);
  if (has_total)
    add_line(column, get_string(*total, "label", DEFAULT_TOTAL_LABEL), get_string(*total, "value"), 28,
             UIStyle::COLOR_INK, "TotalLine");
  if (!note.empty())
    KitText::add(column, TextRole::Body, note, "SectionNote")
        ->in_font(gfx::FontRole::SansRegular)
        ->sized(26)
        ->tinted(UIStyle::COLOR_STORY_MUTED)
        ->wrapping();
}

// ============================================================================
// Closing
// ============================================================================

void ResourceLedgerPopup::close() {
  if (closing_) return;
  // Set before the signal goes out, so a handler that calls close again returns at once and closed
  // is not emitted twice.
  closing_ = true;
  closed.emit();
  // Deletion is deferred, so the handlers of closed and the button press that led here finish
  // while the popup still exists.
  queue_free();
}

}  // namespace tv::ui
