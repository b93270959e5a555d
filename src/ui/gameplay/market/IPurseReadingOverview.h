#pragma once
// IPurseReadingOverview: a module overview that reads the purse (the market's
// `silver_wen`) in a few of its pieces only: a gate's "银钱不够", a chip, a
// purchase limit. Most taps move the purse and little else, so the hub keeps
// such an overview while what it reads besides holds and has only those
// pieces worked out again.

#include "engine/core/Value.h"

namespace tv {

class IPurseReadingOverview {
 public:
  virtual ~IPurseReadingOverview() = default;
  /// What the overview reads of the market besides the purse, as one value
  /// (null: nothing). While it holds, the overview of a state differs from
  /// the kept one in the purse's pieces alone.
  virtual Value market_reads(const Value& /*state*/) const { return Value(); }
  /// Whether `market_reads(state)` would give `seen`.
  virtual bool market_reads_hold(const Value& seen, const Value& state) const {
    return identical_values(seen, market_reads(state));
  }
  /// The purse's pieces of `overview` (this module's overview of a state that
  /// differs from `state` in its purse at most) worked out again for `state`.
  virtual void refresh_purse(Value& overview, const Value& state) const = 0;

  /// The market section but its purse, for an overview that reads the rest whole.
  static Value market_but_purse(const Value& state);
  /// Whether the market but its purse is `seen` (as `market_but_purse` gave
  /// it), compared where it lies.
  static bool market_but_purse_holds(const Value& seen, const Value& state);
};

}  // namespace tv
