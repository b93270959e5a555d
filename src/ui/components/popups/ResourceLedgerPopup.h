#pragma once
// ResourceLedgerPopup: the modal ledger of one household resource — stock,
// daily income and spending, the daily total and an outlook line — laid out
// from a view it is given; it computes nothing. The world hub opens it for
// the food or the water figure of its heads-up display.
//
// Invariants:
//  - The tree is built once, when the popup first enters the scene tree
//    (margins from the viewport size then); it covers its parent with a dim
//    backdrop and takes every pointer event.
//  - setup before the popup is ready keeps a deep copy (a later one replaces
//    it) and applies it once ready; afterwards it replaces the shown view.
//  - The list area is as tall as its cards, at most 42 % of the viewport
//    height at the setup; taller lists scroll, by a finger drag too.
//  - Closing (either button, a press on the backdrop outside the panel, the
//    cancel action) emits `closed` once and frees the popup at the end of the
//    frame.
// Parts by name: Dim, CenterMargin, DialogPanel, Content, HeaderRow,
// ResourceIcon, TitleLabel, CloseXButton, ScrollArea,
// Sections, SectionCard, OutlookCard, OutlookLabel, CloseButton.

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/tokens/UIStyle.h"

namespace tv::gfx {
class Button;
class ColorRect;
class Label;
class MarginContainer;
class PanelContainer;
class TextureRect;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class StandInIcon;

class ResourceLedgerPopup : public KitWidget<PopupShell> {
 public:
  static constexpr gfx::Color TONE_GOOD = UIStyle::COLOR_RESOURCE_LEDGER_GOOD;
  static constexpr gfx::Color TONE_BAD = UIStyle::COLOR_RESOURCE_LEDGER_BAD;
  static constexpr gfx::Color TONE_NORMAL = UIStyle::COLOR_RESOURCE_LEDGER_NORMAL;
  static constexpr const char* DEFAULT_TITLE = "明细";
  static constexpr const char* DEFAULT_TOTAL_LABEL = "合计";
  static constexpr float LIST_HEIGHT_RATIO = 0.42f;

  /// "good", "bad", anything else normal.
  static gfx::Color tone_color(std::string_view tone);

  ResourceLedgerPopup();

  /// The list area's height cap (0.42 x the viewport height at the last setup).
  float list_height_cap() const { return list_cap_; }

  Signal<> closed;

 protected:
  void _enter_tree() override;
  void apply_view(const Value& data) override;

 private:
  class ScrollArea;
  void build();
  void add_section(const Value& section);
  void close();

  bool built_ = false, closing_ = false;
  float list_cap_ = 0;
  gfx::MarginContainer* margin_ = nullptr;
  gfx::PanelContainer* panel_ = nullptr;
  StandInIcon* icon_ = nullptr;
  gfx::Label* title_ = nullptr;
  ScrollArea* scroll_ = nullptr;
  gfx::VBoxContainer* sections_ = nullptr;
  gfx::PanelContainer* outlook_ = nullptr;
  gfx::Label* outlook_label_ = nullptr;
};

}  // namespace tv::ui
