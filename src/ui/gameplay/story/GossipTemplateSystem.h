#pragma once
// GossipTemplateSystem: the villagers' attitudes turned into a few gossip lines
// by the fixed rules (built-in speakers and bounds, no milestone gossip). The
// game's gossip feed reads the reputation module; this is the plain form of
// the same templates.

#include <string>

#include "engine/core/Value.h"

namespace tv {

class GossipTemplateSystem {
 public:
  static constexpr const char* SILENT_LINE = "村头一时无话。";
  static constexpr int64_t DEFAULT_ATTITUDE = -30;

  /// `templates` in the form of chapter1_gossip_templates.json ({"npcs": {name: template}}).
  explicit GossipTemplateSystem(const Value& templates);

  /// The gossip entries for the state's current day:
  /// [{avatar_text, avatar, speaker, content, time, sentiment}].
  Value generate(const Value& state) const;

  /// "mock", "doubt", "neutral", "support" or "worship" for an attitude.
  static std::string tier_for(int64_t attitude);

 private:
  Value _npcs = Value::object();
};

}  // namespace tv
