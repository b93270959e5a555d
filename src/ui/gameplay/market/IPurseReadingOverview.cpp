/*
 * Copies the market section with its purse left out, and tests such a copy against a newer state
 * without building another one.
 */
#include "ui/gameplay/market/IPurseReadingOverview.h"

namespace tv {

Value IPurseReadingOverview::market_but_purse(const Value& state) {
  const Value& market = dict_ref(state, "market");
  Value out = Value::object();
  if (!market.is_object()) return out;
  reserve_members(out, market.size());
  for (const auto& [key, value] : market.items())
    if (key != "silver_wen") add_member(out, key, value);
  return out;
}

bool IPurseReadingOverview::market_but_purse_holds(const Value& seen, const Value& state) {
  const Value& market = dict_ref(state, "market");
  if (!market.is_object() || !seen.is_object()) return !market.is_object() && seen.empty();
  const auto& was = seen.get_ref<const Value::object_t&>();
  auto at = was.begin();
  for (const auto& [key, value] : market.get_ref<const Value::object_t&>()) {
    // The purse is skipped without moving `at`, so both walks stay in step; the other keys must
    // match in order as well as value.
    if (key == "silver_wen") continue;
    if (at == was.end() || at->first != key || !identical_values(at->second, value)) return false;
    ++at;
  }
  return at == was.end();
}

}  // namespace tv
