#pragma once
// AdRewardEntryButton: the one look of every rewarded-video entry — an ink
// plate with a gold border, the gold-ingot icon, a title (and in the regular
// form a subtitle) and the red "广告" seal — in four states: available,
// loading, claimed and disabled. Only "available" can be pressed. It never
// talks to the ad service: the host screen turns its press into a reward
// request and forwards its exposure report.
//
// Invariants:
//  - Exposure is reported at most once until reset_exposure(), and only on a
//    visibility change (its own or an ancestor's) that leaves it seen while
//    "available" with a placement id; setup and state changes never report.
//  - The pulse runs only in the regular form while "available" and in the
//    tree; stopping it restores the plain tint.
//  - Inner parts let taps through to the button.
// Parts by name: Content, Icon, TextColumn (TitleLabel, SubtitleLabel),
// BadgeColumn (AdSeal/SealLabel, FreeLabel).

#include <memory>
#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Tween.h"

namespace tv::gfx {
class Control;
class Label;
class TextureRect;
}  // namespace tv::gfx

namespace tv::ui {

class AdRewardEntryButton : public gfx::Button {
 public:
  static constexpr double PULSE_HALF_SECONDS = 0.7;
  static constexpr float REGULAR_HEIGHT = 108;
  static constexpr float COMPACT_HEIGHT = 72;
  static constexpr float LOADING_ALPHA = 0.85f;
  static constexpr float DIMMED_ALPHA = 0.55f;
  static constexpr const char* DEFAULT_TITLE = "看广告领奖励";
  static constexpr const char* DEFAULT_CLAIMED = "今日已领取";
  static constexpr const char* LOADING_TEXT = "广告拉取中…";
  static constexpr const char* ICON_PATH = "assets/images/transparent/36_currency/gold_ingot.png";

  static std::unique_ptr<AdRewardEntryButton> create(const Value& config);
  /// Dresses a plain button as an entry (plate, border, text colours); no states, no report, no badge.
  static void apply_entry_style(gfx::Button* button);

  AdRewardEntryButton();
  ~AdRewardEntryButton() override;

  /// Reads the configuration, builds the content and sets "available". Once per button.
  void setup(const Value& config);
  void set_entry_state(const std::string& state, const std::string& label = {});
  void reset_exposure() { exposure_reported_ = false; }

  const std::string& placement_id() const { return placement_id_; }
  bool compact() const { return compact_; }
  const std::string& entry_state() const { return entry_state_; }
  const std::string& title_text() const;
  bool pulsing() const { return pulse_ && pulse_->is_valid(); }
  gfx::Label* title_label() const { return title_; }

  Signal<const std::string&> exposure_reported;

 protected:
  void _visibility_changed() override;
  void _enter_tree() override;
  void _exit_tree() override;

 private:
  void start_pulse();
  void stop_pulse();

  std::string placement_id_;
  std::string title_text_ = DEFAULT_TITLE;
  std::string claimed_text_ = DEFAULT_CLAIMED;
  std::string entry_state_;
  bool compact_ = false;
  bool exposure_reported_ = false;
  gfx::Control* content_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Tween::Ref pulse_;
};

}  // namespace tv::ui
