#pragma once
// SuihuaBottleBar: the suihua bottle strip — the bottle, three dew ticks, its
// title, status and dew count, the drip button that spends one drop on the
// selected plot and the rewarded-ad refill button.
//
// Invariants:
//  - visible false hides the bar and keeps every old text and command.
//  - The drip button is always pressable: when the view says it cannot act
//    it reports the refusal instead ("暂不能催生" with the status line).
//  - The refill entry reports itself shown once per setup while it is
//    visible and available, and again when the bar comes back into view.
// Parts by name: Bottle, BottleGlyph, Tick1..Tick3, TitleLabel, StatusLabel,
// DewLabel, AccelerateButton, AdButton.

#include <array>
#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "ui/components/cards/BaseParchmentCard.h"
#include "ui/tokens/UIStyle.h"

namespace tv::gfx {
class Button;
class Label;
class TextureRect;
}  // namespace tv::gfx

namespace tv::ui {

class GlyphDisc;
class StandInIcon;

class SuihuaBottleBar : public BaseParchmentCard {
 public:
  static constexpr gfx::Color TICK_LIT = UIStyle::COLOR_FARM_DEW_LIT;
  static constexpr gfx::Color TICK_DARK = UIStyle::COLOR_FARM_DEW_DARK;
  static constexpr const char* DEFAULT_PLACEMENT = "suihua_refill_daily";

  SuihuaBottleBar();

  void setup(const Value& data);
  /// A smaller bottle and narrower buttons, for a page too narrow for the design's row.
  void set_compact(bool compact);
  bool can_accelerate() const { return can_accelerate_; }
  gfx::Color tick_color(int index) const;
  gfx::Button* accelerate_button() const { return accelerate_; }
  gfx::Button* ad_button() const { return ad_button_; }

  Signal<const Value&> accelerate_requested;
  Signal<> rewarded_refill_requested;
  Signal<const std::string&> ad_entry_exposed;
  Signal<const std::string&, const std::string&> blocked_feedback_requested;

 protected:
  void _visibility_changed() override;

 private:
  void check_exposure();
  void on_accelerate();
  void on_ad();

  Value command_ = Value::object();
  Value ad_ = Value::object();
  std::string refusal_;
  std::string placement_ = DEFAULT_PLACEMENT;
  bool can_accelerate_ = false;
  bool exposed_ = false;
  gfx::Control* bottle_box_ = nullptr;
  gfx::TextureRect* bottle_ = nullptr;
  StandInIcon* bottle_glyph_ = nullptr;
  std::array<GlyphDisc*, 3> ticks_{};
  gfx::Label* title_ = nullptr;
  gfx::Label* status_ = nullptr;
  gfx::Label* dew_ = nullptr;
  gfx::Button* accelerate_ = nullptr;
  gfx::Button* ad_button_ = nullptr;
};

}  // namespace tv::ui
