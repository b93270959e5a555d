#pragma once
// TeaHouseViewModel: the tea house page's view from a full snapshot: the
// header (money, prestige, energy), the guest book with its free and rewarded
// refresh, and the gossip section with the reputation actions and the day's
// commission card. Pure and static; the commands in it are the caller's to send.

#include <cstdint>
#include <string>

#include "engine/core/Value.h"

namespace tv {

class TeaHouseViewModel {
 public:
  static constexpr int64_t REFRESH_INTERVAL_DAYS = 3;

  /// {header, guest_book, gossip}.
  /// Keys: header, guest_book, gossip, guest_book_view_due (opening the book is to be recorded).
  static Value build_tea_house_view(const Value& snapshot);
  /// "9999" below ten thousand, else "%d.%d万" cut toward zero.
  static std::string compact_number(int64_t value);
};

}  // namespace tv
