/*
 * Supplies the default answers of a back-end without ads: initializing and showing are refused,
 * nothing is ever ready, and no signal is emitted.
 */
#include "ui/ads/adapters/AdAdapter.h"

#include "ui/ads/AdResult.h"

namespace tv {

AdAdapter::~AdAdapter() { end_lifetime(); }

Value AdAdapter::initialize(const Value& /*config*/) {
  return AdResult::error("unavailable", "广告渠道尚未接入");
}

void AdAdapter::preload_rewarded(const std::string& /*placement_id*/) {}

bool AdAdapter::is_rewarded_ready(const std::string& /*placement_id*/) { return false; }

Value AdAdapter::show_rewarded(const std::string& /*placement_id*/) {
  return AdResult::error("unavailable", "激励广告暂不可用");
}

// The call is virtual, so an override of preload_rewarded also serves kick_reload.
void AdAdapter::kick_reload(const std::string& placement_id) { preload_rewarded(placement_id); }

}  // namespace tv
