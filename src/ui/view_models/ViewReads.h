#pragma once
// ViewReads: how every view model reads a snapshot.
//
// The rules are those of the hub's views: "A, else B" takes B only where the
// key A is absent, so a present empty text, empty list or zero is kept; a
// section that is absent or not a dictionary reads as an empty one; whole
// numbers are cut toward zero. Nothing here throws or copies more than the
// value it returns.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace tv {

class ViewReads {
 public:
  /// The member when it is a dictionary, else a shared empty one.
  static const Value& section(const Value& dict, std::string_view key);
  /// The member when it is a list, else a shared empty one.
  static const Value& list(const Value& dict, std::string_view key);
  /// A present text as it is (an empty one included), a present number in its
  /// text form; an absent key, null or any other kind gives the fallback.
  static std::string text(const Value& dict, std::string_view key, std::string_view fallback = "");
  /// A present number cut toward zero; anything else gives the fallback.
  static int64_t whole(const Value& dict, std::string_view key, int64_t fallback = 0);
  static double real(const Value& dict, std::string_view key, double fallback = 0.0);
  static bool flag(const Value& dict, std::string_view key, bool fallback = false);
  /// True when the key is absent, null, or holds "", {} or [].
  static bool blank(const Value& dict, std::string_view key);
  /// A deep copy of the member when it is a dictionary, else an empty one.
  static Value copy_dict(const Value& dict, std::string_view key);

  /// The day's weather in the weather's own words, as every page names it:
  /// the weather read model's `current_text`, else the weather module's words
  /// for `weather_key` (for the snapshot's own `weather`, "drought_heat" when
  /// it has none, in the first form).
  static std::string weather_text(const Value& snapshot);
  static std::string weather_text(const Value& snapshot, const std::string& weather_key);

  /// Line breaks become blanks; a text longer than `limit` code points keeps
  /// its first `limit - 1` and ends in "…".
  static std::string shorten(std::string_view text, size_t limit = 18);
  /// "locked", "attempted" and "disabled" close an action.
  static bool closed_state(std::string_view state);
};

}  // namespace tv
