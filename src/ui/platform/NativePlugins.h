#pragma once
// NativePlugins: the named native host objects that the Android launcher
// registers before the first frame (the TapTap plugin, the ad SDK host). The
// registry does not own them; the launcher keeps them alive for the process
// and removes one before destroying it. Elsewhere the registry stays empty,
// so every lookup answers nullptr. Main thread only.

#include <string>

namespace tv {

class RewardedAdHost;
class TapPluginHost;

class NativePlugins {
 public:
  static void register_tap_plugin(const std::string& name, TapPluginHost* host);
  static TapPluginHost* tap_plugin(const std::string& name);
  static void register_ad_host(const std::string& name, RewardedAdHost* host);
  static RewardedAdHost* ad_host(const std::string& name);
  /// Drops every registration.
  static void clear();
};

}  // namespace tv
