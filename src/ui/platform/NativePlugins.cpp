/*
 * Keeps two name-to-pointer tables, one for tap plugins and one for ad hosts, behind static
 * functions. Registration and lookup share the two small templates below, so both tables treat
 * null and unknown names alike.
 */
#include "ui/platform/NativePlugins.h"

#include <map>

namespace tv {

namespace {

// Built on first use, so a registration that runs during static initialisation still finds a
// constructed map.
std::map<std::string, TapPluginHost*>& tap_plugins() {
  static std::map<std::string, TapPluginHost*> plugins;
  return plugins;
}

std::map<std::string, RewardedAdHost*>& ad_hosts() {
  static std::map<std::string, RewardedAdHost*> hosts;
  return hosts;
}

template <class T>
T* lookup(const std::map<std::string, T*>& map, const std::string& name) {
  const auto it = map.find(name);
  return it == map.end() ? nullptr : it->second;
}

template <class T>
void put(std::map<std::string, T*>& map, const std::string& name, T* host) {
  // Registering null removes the name, so lookup needs no separate case for an entry without a
  // host.
  if (host == nullptr) {
    map.erase(name);
  } else {
    map[name] = host;
  }
}

}  // namespace

void NativePlugins::register_tap_plugin(const std::string& name, TapPluginHost* host) {
  put(tap_plugins(), name, host);
}

TapPluginHost* NativePlugins::tap_plugin(const std::string& name) { return lookup(tap_plugins(), name); }

void NativePlugins::register_ad_host(const std::string& name, RewardedAdHost* host) {
  put(ad_hosts(), name, host);
}

RewardedAdHost* NativePlugins::ad_host(const std::string& name) { return lookup(ad_hosts(), name); }

void NativePlugins::clear() {
  tap_plugins().clear();
  ad_hosts().clear();
}

}  // namespace tv
