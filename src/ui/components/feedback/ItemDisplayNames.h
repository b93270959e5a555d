/*
 * Gives feedback code a static entry point to the player-facing naming and formatting functions.
 * The bodies are plain forwards, while the default arguments are declared here and filled in at
 * the call site, before the forward happens.
 */
#pragma once
// ItemDisplayNames: the feedback layer's face of PlayerFacingNames; every
// operation forwards unchanged, defaults included.

#include <string>
#include <string_view>

#include "engine/core/Value.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv::ui {

class ItemDisplayNames {
 public:
  // An alias rather than a second literal, so both classes share one fallback text.
  static constexpr const char* UNKNOWN_ITEM_NAME = PlayerFacingNames::UNKNOWN_ITEM_NAME;
  // Static use alone: deleting the constructor rules out instances.
  ItemDisplayNames() = delete;

  static std::string name_of(std::string_view item_id, std::string_view fallback = UNKNOWN_ITEM_NAME);
  // Falls back to UNKNOWN_LABEL, not the UNKNOWN_ITEM_NAME used by name_of and display_name.
  static std::string safe_label(std::string_view raw_key,
                                std::string_view fallback = PlayerFacingNames::UNKNOWN_LABEL);
  static std::string display_name(std::string_view item_id, std::string_view candidate_name = "",
                                  std::string_view fallback = UNKNOWN_ITEM_NAME);
  static std::string format_amounts(const Value& amounts, std::string_view unit = "",
                                    std::string_view separator = "、");
  static std::string format_money_wen(int64_t value, bool compact = false, bool with_sign = false);
  static std::string format_money_delta_wen(int64_t delta, bool compact = false);
  static std::string currency_icon_for_wen(int64_t value);
  static bool contains_internal_id(std::string_view text);
};

}  // namespace tv::ui
