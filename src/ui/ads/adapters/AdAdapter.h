#pragma once
// AdAdapter: what the ad service asks of an ad back-end, and the back-end that
// is never available. Outcomes come back through the four signals, possibly
// during the call that caused them. Main thread only.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"

namespace tv {

class AdAdapter : public Trackable {
 public:
  AdAdapter() = default;
  virtual ~AdAdapter();
  AdAdapter(const AdAdapter&) = delete;
  AdAdapter& operator=(const AdAdapter&) = delete;

  /// Base: "unavailable", "广告渠道尚未接入".
  virtual Value initialize(const Value& config);
  /// Base: does nothing.
  virtual void preload_rewarded(const std::string& placement_id);
  /// Base: false.
  virtual bool is_rewarded_ready(const std::string& placement_id);
  /// Base: "unavailable", "激励广告暂不可用".
  virtual Value show_rewarded(const std::string& placement_id);
  /// Whether the back-end reloads at once when a player asks for an unloaded video.
  virtual bool offers_kick_reload() const { return false; }
  virtual void kick_reload(const std::string& placement_id);

  Signal<const std::string&> rewarded_loaded;
  /// placement id, the back-end's own transaction id.
  Signal<const std::string&, const std::string&> rewarded_completed;
  Signal<const std::string&> rewarded_closed;
  /// placement id, code (may carry ':' and a detail).
  Signal<const std::string&, const std::string&> rewarded_failed;
};

}  // namespace tv
