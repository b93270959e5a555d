#pragma once
// MockAdAdapter: a scripted ad back-end. Its readiness and the outcome of the
// next show are set by hand; a show reports its outcome before it returns.
// Tests use it, and desktop runs use it ready and completing in place of the
// SDK that only phones have.

#include <cstdint>
#include <string>

#include "ui/ads/adapters/AdAdapter.h"

namespace tv {

class MockAdAdapter final : public AdAdapter {
 public:
  int64_t initialize_calls = 0;
  bool rewarded_ready = false;
  /// "complete", "close" or "fail"; anything else reports nothing.
  std::string next_outcome = "complete";
  std::string next_transaction_id = "mock-transaction";
  std::string failure_code = "mock_failure";

  Value initialize(const Value& config) override;
  void preload_rewarded(const std::string& placement_id) override;
  bool is_rewarded_ready(const std::string& placement_id) override;
  Value show_rewarded(const std::string& placement_id) override;
  /// Delivers a completion without a show, as a misbehaving SDK might.
  void emit_duplicate_completion(const std::string& placement_id, const std::string& transaction_id);
};

}  // namespace tv
