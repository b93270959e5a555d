#pragma once
// AdResult: the answer form of every ad operation: {"ok", "code", "message"}
// plus operation-specific keys such as "placement_id". Stateless.

#include <string>

#include "engine/core/Value.h"

namespace tv {

class AdResult {
 public:
  /// {"ok": true} merged with `extra` (its keys win).
  static Value ok(const Value& extra = Value::object());
  /// {"ok": false, "code", "message"}.
  static Value error(const std::string& code, const std::string& message);
  /// The text before the first ':' ("load_failed:timeout" -> "load_failed").
  static std::string base_code(const std::string& code);
};

}  // namespace tv
