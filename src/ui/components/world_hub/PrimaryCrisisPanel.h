#pragma once
// PrimaryCrisisPanel: the card on the world hub that names the one matter the
// household should deal with now — eyebrow, title, body, a task icon and one
// large red action button. It shows the hub view's crisis record and reports
// every press of its button with the action; for a locked action with a
// reason it also shows a warning toast. It dispatches nothing.
//
// Invariants:
//  - Every setup replaces everything shown; a setup before ready is kept.
//  - The reported action is a copy of the record's action with `title`,
//    `description` (the trimmed lock reason, "" for none), `type`,
//    `icon_text`, `bg_texture` and `suppress_native_content` set; every other
//    key passes unchanged.
//  - The button's width follows its title (button_size), 66 high when
//    available and 88 when locked, so the reason fits under the title.
// Nodes by name: TaskIcon, EyebrowLabel, TitleLabel, BodyLabel, ActionButton
// (its overlay WorldHubCrisisOverlay with Title and Reason).

#include <functional>
#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"
#include "ui/components/kit/KitWidget.h"

namespace tv::gfx {
class Label;
}

namespace tv::ui {

class ActionChoiceButton;
class HubIcon;

class PrimaryCrisisPanel : public KitWidget<gfx::PanelContainer> {
 public:
  static constexpr gfx::Vec2 CRISIS_BUTTON_MIN_SIZE{360, 66};
  static constexpr gfx::Vec2 CRISIS_BUTTON_LOCKED_SIZE{360, 88};
  static constexpr float CRISIS_BUTTON_MAX_WIDTH = 460;
  static constexpr float CRISIS_BUTTON_TEXT_PADDING = 72;
  static constexpr int CRISIS_BUTTON_TITLE_FONT_SIZE = 28;
  static constexpr const char* CARD_TEXTURE = "assets/images/world_hub/interact/crisis_card_large.png";
  static constexpr const char* BUTTON_TEXTURE = "assets/images/world_hub/interact/crisis_button_red.png";
  static constexpr const char* DEFAULT_ICON =
      "assets/images/transparent/23_assetV2/badge_warning_triangle.png";

  /// The button size for a title: its measured width (else 28 per character)
  /// plus the padding, held to 360..460; the height by the locked flag.
  static gfx::Vec2 button_size(const std::string& title, bool locked,
                               const std::function<float(const std::string&)>& measure = {});
  /// Whether a crisis action counts as locked.
  static bool is_locked_action(const Value& action);

  explicit PrimaryCrisisPanel(std::string name = "PrimaryCrisisPanel");

  /// The button data the last setup handed to the button.
  const Value& button_data() const { return button_data_; }
  bool action_locked() const { return locked_; }
  ActionChoiceButton* action_button() const { return button_; }

  Signal<const Value&> action_requested;

 protected:
  void _on_ready() override;
  void apply_view(const Value& data) override;

 private:
  void apply_button_look();
  void on_pressed(const Value& data);

  HubIcon* icon_ = nullptr;
  gfx::Label* eyebrow_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Label* body_ = nullptr;
  ActionChoiceButton* button_ = nullptr;
  gfx::Control* overlay_ = nullptr;
  gfx::Label* overlay_title_ = nullptr;
  gfx::Label* overlay_reason_ = nullptr;
  Value button_data_ = Value::object();
  bool locked_ = false;
};

}  // namespace tv::ui
