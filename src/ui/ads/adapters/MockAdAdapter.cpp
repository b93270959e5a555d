/*
 * Plays a scripted ad back-end: the public fields choose readiness and outcome, and show_rewarded
 * emits the matching signal before returning. Readiness is not used up by a show, so it stays
 * until changed by hand.
 */
#include "ui/ads/adapters/MockAdAdapter.h"

#include "ui/ads/AdResult.h"

namespace tv {

Value MockAdAdapter::initialize(const Value& /*config*/) {
  ++initialize_calls;
  return AdResult::ok();
}

void MockAdAdapter::preload_rewarded(const std::string& placement_id) {
  // When not ready, the preload stays silent and reports no failure.
  if (rewarded_ready) rewarded_loaded.emit(placement_id);
}

bool MockAdAdapter::is_rewarded_ready(const std::string& /*placement_id*/) { return rewarded_ready; }

Value MockAdAdapter::show_rewarded(const std::string& placement_id) {
  if (!rewarded_ready) return AdResult::error("not_ready", "激励广告尚未加载");
  if (next_outcome == "complete") {
    rewarded_completed.emit(placement_id, next_transaction_id);
  } else if (next_outcome == "close") {
    rewarded_closed.emit(placement_id);
  } else if (next_outcome == "fail") {
    rewarded_failed.emit(placement_id, failure_code);
  }
  // The show counts as started, so even a "fail" outcome returns ok; the failure travels by signal
  // alone.
  return AdResult::ok(Value{{"placement_id", placement_id}});
}

void MockAdAdapter::emit_duplicate_completion(const std::string& placement_id,
                                              const std::string& transaction_id) {
  rewarded_completed.emit(placement_id, transaction_id);
}

}  // namespace tv
