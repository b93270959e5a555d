#pragma once
// XinhuoSection: the `xinhuo` section of the game state — its defaults, its
// normalising and its one writer, the "xinhuo_change" applier.
//
// Invariants:
//  - `normalize` answers a normalised deep copy and never fails: every field is
//    present and of its kind, points and counters never below 0, the dew within
//    0..DEW_MAX and the open batch within 0..MAX_BATCH.
//  - `apply_change` is the only code that writes the section. It works on the
//    normalised record in place, applies the change's keys in their fixed order (unknown
//    keys ignored) and stores the record normalised again.
//  - Id lists only grow, never hold "" and never hold an id twice; toasts and
//    processed transactions keep only their newest TOAST_LIMIT and
//    TRANSACTION_LIMIT entries.

#include <cstdint>

#include "engine/core/Value.h"

namespace tv {

class XinhuoSection {
 public:
  static constexpr int64_t DEW_MAX = 3;
  static constexpr int64_t MAX_BATCH = 4;
  static constexpr int64_t TOAST_LIMIT = 8;
  static constexpr int64_t TRANSACTION_LIMIT = 64;
  static constexpr const char* TOAST_ID_PREFIX = "xinhuo_toast_";

  /// A fresh record: asleep, no points, an empty bottle.
  static Value initial_record();
  /// The record brought to form (pass a copy to keep it as it was); anything
  /// but a dictionary gives the fresh record.
  static Value normalize(Value record);
  /// The state's section, normalised.
  static Value of(const Value& state) { return normalize(dict_ref(state, "xinhuo")); }
  /// True when `normalize` would give the record back unchanged.
  static bool in_form(const Value& record);
  /// The state's section as `of` gives it, read in place when already in form
  /// (it always is once stored): `scratch` holds the normalised copy otherwise.
  static const Value& read(const Value& state, Value& scratch);
  /// "xinhuo_change": the keys in their fixed order, then the record stored normalised.
  static void apply_change(Value& state, const Value& change);
};

}  // namespace tv
