/*
 * Passes item naming, label, amount and money formatting calls straight to PlayerFacingNames and
 * returns its results as they come. No state is kept and no argument is altered, so a change to
 * wording or number format belongs in PlayerFacingNames and reaches callers of both classes.
 */
#include "ui/components/feedback/ItemDisplayNames.h"

namespace tv::ui {

std::string ItemDisplayNames::name_of(std::string_view id, std::string_view fallback) {
  return PlayerFacingNames::name_of(id, fallback);
}
std::string ItemDisplayNames::safe_label(std::string_view key, std::string_view fallback) {
  return PlayerFacingNames::safe_label(key, fallback);
}
std::string ItemDisplayNames::display_name(std::string_view id, std::string_view candidate,
                                           std::string_view fallback) {
  return PlayerFacingNames::display_name(id, candidate, fallback);
}
// The unit and separator go on as views without a copy, so the text behind them must live until
// the call returns.
std::string ItemDisplayNames::format_amounts(const Value& amounts, std::string_view unit,
                                             std::string_view separator) {
  return PlayerFacingNames::format_amounts(amounts, unit, separator);
}
std::string ItemDisplayNames::format_money_wen(int64_t value, bool compact, bool with_sign) {
  return PlayerFacingNames::format_money_wen(value, compact, with_sign);
}
std::string ItemDisplayNames::format_money_delta_wen(int64_t delta, bool compact) {
  return PlayerFacingNames::format_money_delta_wen(delta, compact);
}
std::string ItemDisplayNames::currency_icon_for_wen(int64_t value) {
  return PlayerFacingNames::currency_icon_for_wen(value);
}
// Tests the text and reports the result; it neither cleans nor replaces anything.
bool ItemDisplayNames::contains_internal_id(std::string_view text) {
  return PlayerFacingNames::contains_internal_id(text);
}

}  // namespace tv::ui
