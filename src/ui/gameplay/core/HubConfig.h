#pragma once
// HubConfig: what one hub is set up with and keeps for its life (the build
// profile, the release and ads configurations, the content slices the hub
// itself reads). A changed configuration takes effect with the next hub.

#include <cstdint>
#include <string>

#include "engine/core/Value.h"

namespace tv {

/// Configuration fixed for the life of one hub.
struct HubConfig {
  std::string build_profile = "android_demo";  // sanitised by the hub
  Value release_config = Value::object();      // normalised by the hub (closed when invalid)
  Value ads_config = Value::object();          // normalised by the hub
  Value balance = Value::object();             // balance_chapter1.json
  Value item_catalog = Value::object();        // merged {items, legacy_aliases}
  Value roster_config = Value::object();
  Value food_items = Value::object();  // item id -> item record of the merged catalog
  int64_t weather_seed = 0;            // kept in the state too, so a reload draws the same weather
};

}  // namespace tv
