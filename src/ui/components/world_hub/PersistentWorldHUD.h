#pragma once
// PersistentWorldHUD: the status panel at the top of the world hub on every
// layer — the operator (the avatar is the button that switches operator), the
// day and the time left, the weather, the household's food, water, health,
// energy and money, and the chronicle button with its alert badge. It shows
// the hub view's `hud` section and reports four taps; it changes nothing.
//
// Invariants:
//  - Every setup rewrites every text, tooltip, colour and the badge from its
//    data (missing keys take their defaults); only the money icon may stay
//    from an earlier call when the new one is not packaged.
//  - A setup before the HUD is ready is kept and applied once it is.
//  - The food and water figures answer a primary press at once (not the
//    release); no other figure takes the pointer.
//  - The owner may move ChronicleButton elsewhere; the HUD keeps driving it.
// Nodes by name: OperatorButton (OperatorAvatar), OperatorNameLabel,
// OperatorHintLabel, DateLabel, RemainingLabel, WeatherRow, WeatherIcon,
// WeatherLabel, FoodLabel/FoodIcon, WaterLabel/WaterIcon,
// HealthLabel/HealthIcon, EnergyLabel/EnergyIcon, SilverLabel/SilverIcon,
// ChronicleButton (ChronicleIcon, ChronicleAlert); the chronicle button sits
// at Margin/VBox/HeaderRow/ChronicleButton until the owner moves it.
// On a narrow phone (`set_narrow`) the date and the time left take a line
// each, the weather a row of its own under them, and the figures two rows
// (FiguresRow, FiguresRow2), so that every word stays whole inside the panel.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/world_hub/HubIcon.h"

namespace tv::gfx {
class Button;
class Label;
class HBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class PersistentWorldHUD : public KitWidget<gfx::PanelContainer> {
 public:
  // A word, not a person: the hub view always names the operator from the catalogue.
  static constexpr const char* DEFAULT_OPERATOR = "当家";
  static constexpr const char* DEFAULT_AVATAR = "assets/images/transparent/00_npc/000_ShenLin.png";
  static constexpr const char* SUN_ICON = "assets/images/transparent/02_survival/045_weather_sun.png";
  static constexpr const char* FOOD_ICON = "assets/images/world_hub/interact/pack7_hud_icon_grain.png";
  static constexpr const char* WATER_ICON = "assets/images/world_hub/interact/pack7_hud_icon_water.png";
  static constexpr const char* HEALTH_ICON = "assets/images/world_hub/interact/action_icon_family.png";
  static constexpr const char* ENERGY_ICON = "assets/images/world_hub/interact/pack7_hud_icon_heart.png";
  static constexpr const char* COPPER_ICON = "assets/images/transparent/36_currency/copper_coin.png";
  static constexpr const char* CHRONICLE_ICON = "assets/images/world_hub/interact/pack7_hud_chronicle.png";
  static constexpr const char* ALERT_ICON = "assets/images/world_hub/interact/pack_manor_alert_small.png";
  static constexpr const char* FOOD_TOOLTIP = "点开看存粮与每日吃用明细";
  static constexpr const char* WATER_TOOLTIP = "点开看水缸存水与每日进出明细";

  explicit PersistentWorldHUD(std::string name = "PersistentWorldHUD");

  gfx::Button* chronicle_button() const { return chronicle_; }
  gfx::Button* operator_button() const { return operator_button_; }
  gfx::Control* chronicle_alert() const { return alert_; }
  /// Lays the panel out for a page under 900 wide (true) or a wide one; a
  /// narrow panel keeps `corner` free at the right of its figures for a shortcut.
  void set_narrow(bool narrow, float corner = 0);
  /// Where that corner is (global; empty on a wide panel).
  gfx::Rect2 shortcut_corner() const;
  bool narrow() const { return narrow_; }

  Signal<> operator_switch_requested;
  Signal<> chronicle_requested;
  Signal<> food_ledger_requested;
  Signal<> water_ledger_requested;

 protected:
  void _on_ready() override;
  void apply_view(const Value& data) override;
  bool shows_defaults_at_ready() const override { return true; }

 private:
  gfx::Label* figure(gfx::HBoxContainer* row, const char* icon_node, const char* label_node, const char* icon,
                     const char* glyph);
  void make_pressable(gfx::Label* label, Signal<>& request);
  void show_date();
  static void move_to(gfx::Control* node, gfx::Control* parent, int index);

  bool narrow_ = false;
  std::string day_time_;
  std::string remaining_time_;
  gfx::Control* vbox_ = nullptr;
  gfx::Control* date_column_ = nullptr;
  gfx::Control* figures_ = nullptr;
  gfx::Control* figures2_ = nullptr;
  gfx::Control* corner_ = nullptr;
  gfx::Control* corner2_ = nullptr;

  gfx::Button* operator_button_ = nullptr;
  HubIcon* avatar_ = nullptr;
  gfx::Label* name_ = nullptr;
  gfx::Label* hint_ = nullptr;
  gfx::Label* date_ = nullptr;
  gfx::Label* remaining_ = nullptr;
  gfx::Control* weather_row_ = nullptr;
  HubIcon* weather_icon_ = nullptr;
  gfx::Label* weather_ = nullptr;
  gfx::Label* food_ = nullptr;
  gfx::Label* water_ = nullptr;
  gfx::Label* health_ = nullptr;
  gfx::Label* energy_ = nullptr;
  gfx::Label* silver_ = nullptr;
  HubIcon* silver_icon_ = nullptr;
  gfx::Button* chronicle_ = nullptr;
  HubIcon* alert_ = nullptr;
};

}  // namespace tv::ui
