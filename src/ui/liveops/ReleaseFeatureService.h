#pragma once
// ReleaseFeatureService: the process-wide node that reads the packaged release
// configuration once and hands copies of it to whoever starts a hub.
//
// Invariants:
//  - The configuration starts closed (channel "tap", wave 0, no features) and
//    is replaced only by a load: when the node first enters the tree, and by
//    reload_config_for_testing in a debug build. A file that is missing,
//    malformed or of another channel leaves it closed, silently.
//  - After a good load every one of the five feature ids is present; a feature
//    whose version is not a whole number > 0 is "off".
//  - Nothing outside reads the stored record itself: config_snapshot() hands
//    out deep copies, so a hub's copy never changes under it.
//  - The test hooks (reload, replaceable pack reader) work only in a debug
//    build; a release build closes or clears instead.
// Main thread only, like every node.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Value.h"
#include "ui/gameplay/liveops/ReleaseContentPolicy.h"

namespace tv {

class ReleaseFeatureService : public Node {
 public:
  static constexpr const char* NODE_NAME = "ReleaseFeatureService";
  /// Read by release builds.
  static constexpr const char* DEFAULT_CONFIG_PATH = "res://config/release/tap_release.json";
  /// Read by debug builds.
  static constexpr const char* INTERNAL_CONFIG_PATH = "res://config/release/internal_all_on.json";
  static constexpr const char* LOG_FORMAT = "ReleaseFeatureService: config=%s debug=%s wave=%d features=[%s]";
  static constexpr const char* WORLD_HUB = "world_hub_v1";

  /// world_hub_v1 followed by the policy's four features.
  static const std::vector<std::string>& FEATURE_IDS();
  /// {channel "tap", release_wave 0, features {}, content_version {}}.
  static Value closed_config();

  /// `debug_build` picks the file read at start-up and unlocks the test hooks.
  explicit ReleaseFeatureService(bool debug_build = default_debug_build());

  /// The service mounted directly under `root` (by name), or nullptr.
  static ReleaseFeatureService* find_under(const Node* root);
  /// What a new hub is started with: the service's snapshot when it is mounted
  /// under `root`, else the policy's closed configuration.
  static Value release_config_snapshot(const Node* root);

  // --- Reading -------------------------------------------------------------------
  /// "off" for an unknown id or an invalid stored state; otherwise the state.
  std::string feature_state(std::string_view feature_id) const;
  bool is_enabled(std::string_view feature_id) const;
  bool is_shadow_enabled(std::string_view feature_id) const;
  /// The stored wave when whole (raised to at least 0), else 0.
  int64_t release_wave() const;
  /// The stored version when a whole number > 0, else 0 (also for unknown ids).
  int64_t content_version(std::string_view feature_id) const;
  /// A deep copy of the current configuration.
  Value config_snapshot() const;
  /// The path of the file last read ("" before any load).
  const std::string& active_config_path() const { return _active_config_path; }
  bool debug_build() const { return _debug_build; }
  /// The start-up log line for the current configuration.
  std::string log_line() const;

  // --- Content packs ---------------------------------------------------------------
  /// {feature_state, validated, active, content} as ReleaseContentPolicy::load_pack,
  /// with this service's state and version, read through the test reader when set.
  Value load_content_pack(std::string_view feature_id, const std::string& path) const;

  // --- Test hooks (debug builds only) ---------------------------------------------
  /// Debug: loads `path` and answers whether it was valid. Release: closes the
  /// configuration and answers false.
  bool reload_config_for_testing(const std::string& path);
  /// Debug: keeps `reader` for pack reading and answers true. Release: clears
  /// the reader and answers false.
  bool set_content_reader_for_testing(ReleaseContentPolicy::PackReader reader);

 protected:
  void _enter_tree() override;

 private:
  static bool default_debug_build();
  bool _load_config(const std::string& path);

  bool _debug_build = false;
  bool _started = false;
  Value _config;
  std::string _active_config_path;
  ReleaseContentPolicy::PackReader _content_reader;
};

}  // namespace tv
