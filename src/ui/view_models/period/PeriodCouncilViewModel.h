#pragma once
// PeriodCouncilViewModel: the monthly council's view — the four month policies,
// the emphasis of the current ten-day beat, the risk and income forecast of the
// month and the two closing actions — from one snapshot.
//
// Invariants:
//  - Static; reads only the snapshot it is given, plus the weather's display
//    text and whether a packaged picture exists. Changes nothing.
//  - Always three risk items, at most four projected rows and both actions.
//  - The ten-day options always carry a `calendar.set_ten_day_policy` command;
//    the month options keep the calendar's own `calendar.set_period_policy`.

#include <string>

#include "engine/core/Value.h"

namespace tv {

class PeriodCouncilViewModel {
 public:
  static constexpr const char* TITLE_IMAGE = "assets/images/transparent/26_yuedu/yuedu_title.png";
  static constexpr const char* SUBTITLE_SEAL = "assets/images/transparent/26_yuedu/yuedu_seal.png";
  static constexpr const char* BACK_TEXTURE = "assets/images/transparent/26_yuedu/yuedu_back.png";
  static constexpr const char* CONFIRM_TEXTURE = "assets/images/transparent/26_yuedu/yuedu_confirm.png";
  static constexpr const char* RETURN_TEXTURE = "assets/images/transparent/26_yuedu/yuedu_return.png";
  static constexpr const char* RISK_HIGH_BADGE = "assets/images/transparent/26_yuedu/yuedu_risk_high.png";
  static constexpr const char* RISK_MIDDLE_BADGE = "assets/images/transparent/26_yuedu/yuedu_risk_middle.png";
  static constexpr const char* RISK_LOW_BADGE = "assets/images/transparent/26_yuedu/yuedu_risk_low.png";

  /// The council view (keys in the screen's order).
  static Value build_view(const Value& snapshot);

  static Value _weather_forecast(const Value& snapshot);
  /// The first council picture that is packaged, else "".
  static std::string _hero_image(const Value& snapshot);
  static std::string _hero_caption();
  static Value _policy_groups(const Value& groups);
  static Value _ten_day_section(const Value& calendar);
  static Value _risk_items(const Value& raw_items);
  static std::string _risk_badge(const std::string& level);
  static Value _projected_changes(const Value& raw_items);
  static Value _silver_summary(const Value& forecast);
  static std::string _summary_text(const Value& forecast);
  /// "+12份", "-50文", "0文".
  static std::string _signed_amount(int64_t value, const std::string& unit);
};

}  // namespace tv
