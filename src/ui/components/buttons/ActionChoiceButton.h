#pragma once
// ActionChoiceButton: the shared button of one offered action (an action
// card): icon, title, description and cost on a stamp or image background; a
// locked action greys out and says why; an objective action gets a pulsing
// gold frame; a press shrinks it briefly, clicks, and reports the card with
// `action_selected`. The host decides what the action does.
//
// Invariants:
//  - `action_selected` carries the button's deep copy of its last card and is
//    emitted once per accepted press: a tap the engine also reports as a
//    press, or a fallback press at the end of the frame, never both.
//  - A locked action (type "disabled" or state "locked") is natively
//    disabled and ignores the pointer unless `emit_locked_actions` is on.
//  - A press that turned into a drag inside a scroll container scrolls it and
//    never fires.
//  - A tooltip set by the layout or the host stays; one the button filled
//    from its card is filled anew at each setup, so a reused button never
//    shows the tooltip of an earlier card.
//  - Missing images fall back: the icon character on a disc, the arrow glyph,
//    the stamp style; a missing part of the layout is skipped.
// Parts by name: Margin, HBox, Icon, IconLabel, TextVBox, TitleLabel,
// DescLabel, CostLabel, Arrow, ArrowLabel.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Tween.h"
#include "ui/components/kit/KitWidget.h"

namespace tv::gfx {
class BoxContainer;
class Label;
class MarginContainer;
class Panel;
class ScrollContainer;
class TextureRect;
}  // namespace tv::gfx

namespace tv::ui {

class ActionChoiceButton : public KitWidget<gfx::Button> {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/components/buttons/ActionChoiceButton";
  /// The kit's one drag threshold: a press that moved further scrolls, and is no tap.
  static constexpr float SCROLL_DRAG_THRESHOLD = gfx::kDragThreshold;
  static constexpr const char* ARROW_IMAGE = "assets/images/transparent/04_prestige/043_arrow_btn_red.png";
  static constexpr const char* DEFAULT_ICON_IMAGE =
      "assets/images/transparent/23_assetV2/seal_knowledge_mark.png";
  static constexpr const char* LOCKED_TOOLTIP = "当前条件尚未满足，先看看还缺什么。";
  static constexpr const char* LOCKED_COST = "暂不能执行";

  /// The packaged icon image of an icon character (the seal for anything else).
  static std::string icon_image_for(std::string_view icon_text);
  /// A new button from the registered layout (registers it on first use).
  static std::unique_ptr<ActionChoiceButton> instantiate();

  ActionChoiceButton();

  /// Rebuilds the look from the current fields.
  void _apply_type_style();

  // The card's values; some hosts set them directly before _apply_type_style.
  Value action_data = Value::object();
  std::string button_type = "secondary";
  std::string action_state = "available";
  std::string custom_texture_path;
  bool compact_layout = false, grid_layout = false, narrow_stack_layout = false, readable_font = false,
       world_hub_card = false, suppress_native_content = false, is_objective = false;
  int font_boost = 0;
  /// Set by the host: a locked button stays pressable and reports its card.
  bool emit_locked_actions = false;

  bool is_locked() const;
  /// The stamp family the look uses ("disabled", "danger", "primary", "build_…", "recommended", …).
  std::string stamp_family() const;
  gfx::Control* objective_frame() const { return objective_frame_; }

  Signal<const Value&> action_selected;

  gfx::Vec2 get_minimum_size() const override;

 protected:
  void _enter_tree() override;
  void _on_ready() override;
  /// Shows one action card (setup keeps it until ready when the button is not yet in the tree).
  void apply_view(const Value& data) override;
  void _gui_input(const gfx::InputEvent& e) override;
  void _pointer_cancelled() override;
  void _process(double delta) override;

 private:
  class ContentMargin;
  void build_parts();
  void rebuild_objective();
  void place_objective_tag();
  void fill_tooltip();
  void on_press();
  void emit_selected();

  gfx::MarginContainer* margin_ = nullptr;
  gfx::BoxContainer* hbox_ = nullptr;
  gfx::TextureRect* icon_ = nullptr;
  gfx::Label* icon_label_ = nullptr;
  gfx::BoxContainer* text_vbox_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Label* desc_ = nullptr;
  gfx::Label* cost_ = nullptr;
  gfx::TextureRect* arrow_ = nullptr;
  gfx::Label* arrow_label_ = nullptr;
  gfx::Control* objective_frame_ = nullptr;
  gfx::Control* objective_tag_ = nullptr;
  gfx::Tween::Ref objective_pulse_;
  gfx::Tween::Ref press_tween_;

  bool cost_moved_ = false;
  std::string own_tooltip_;  // the tooltip this button filled itself

  // Press tracking (viewport coordinates).
  bool pointer_down_ = false, dragging_ = false;
  gfx::Vec2 press_pos_{};
  gfx::ScrollContainer* press_scroll_ = nullptr;
  std::weak_ptr<void> press_scroll_alive_;
  float press_scroll_y_ = 0;
  bool emitted_since_release_ = false;
  mutable float content_min_height_ = -1;  // the content's height, until it is placed again
};

}  // namespace tv::ui
