/*
 * Reads one release configuration file, chosen by build kind, and answers which features are on,
 * in shadow or off. _load_config() checks the file and builds a normalised record in _config; the
 * state, version and wave readers work from that record and fall back to off or 0.
 * load_content_pack() combines a feature's state and version with a pack file and leaves the
 * verdict to ReleaseContentPolicy.
 */
#include "ui/liveops/ReleaseFeatureService.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Text.h"

namespace tv {

const std::vector<std::string>& ReleaseFeatureService::FEATURE_IDS() {
  // Built once. The order, with the world hub first, is also the order of the features in the log
  // line.
  static const std::vector<std::string> ids = [] {
    std::vector<std::string> all = {WORLD_HUB};
    for (const auto& id : ReleaseContentPolicy::FEATURE_IDS()) all.push_back(id);
    return all;
  }();
  return ids;
}

// The features and versions are empty objects rather than absent, so lookups on a closed
// configuration find no entry and answer off or 0.
Value ReleaseFeatureService::closed_config() {
  Value config = object();
  config["channel"] = ReleaseContentPolicy::CHANNEL;
  config["release_wave"] = 0;
  config["features"] = object();
  config["content_version"] = object();
  return config;
}

bool ReleaseFeatureService::default_debug_build() { return project_settings::is_debug_build(); }

ReleaseFeatureService::ReleaseFeatureService(bool debug_build)
    : Node(NODE_NAME), _debug_build(debug_build), _config(closed_config()) {}

ReleaseFeatureService* ReleaseFeatureService::find_under(const Node* root) {
  if (root == nullptr) return nullptr;
  // The false limits the search to direct children, and the cast gives nullptr when a node of that
  // name has another type.
  return dynamic_cast<ReleaseFeatureService*>(root->find_child(NODE_NAME, false));
}

Value ReleaseFeatureService::release_config_snapshot(const Node* root) {
  const ReleaseFeatureService* service = find_under(root);
  if (service == nullptr) return ReleaseContentPolicy::closed_config();
  Value snapshot = service->config_snapshot();
  return snapshot.is_object() ? snapshot : ReleaseContentPolicy::closed_config();
}

void ReleaseFeatureService::_enter_tree() {
  // The configuration is read once per process; re-entering the tree keeps it.
  if (_started) return;
  // Set before loading, so a failed load is not repeated when the node enters a tree again.
  _started = true;
  _load_config(_debug_build ? INTERNAL_CONFIG_PATH : DEFAULT_CONFIG_PATH);
  log::info(log_line());
}

bool ReleaseFeatureService::_load_config(const std::string& path) {
  // Recorded before the file is checked, so the log line names the file even when it was rejected.
  _active_config_path = path;
  const Value root = ReleaseContentPolicy::read_pack_file(path);
  int64_t wave = 0;
  const Value* channel = find(root, "channel");
  const Value* wave_value = find(root, "release_wave");
  const Value* features = find(root, "features");
  const Value* versions = find(root, "content_version");
  // Each null check stands before the use of its pointer, so the order of these conditions
  // matters. whole_number() also fills wave, which is used only once everything has passed.
  const bool valid = !root.empty() && channel != nullptr && channel->is_string() &&
                     channel->get_ref<const std::string&>() == ReleaseContentPolicy::CHANNEL &&
                     features != nullptr && features->is_object() && versions != nullptr &&
                     versions->is_object() && wave_value != nullptr &&
                     ReleaseContentPolicy::whole_number(*wave_value, wave) && wave >= 0;
  if (!valid) {
    // A failed reload discards an earlier good configuration too, instead of keeping it.
    _config = closed_config();
    return false;
  }
  // Built aside and moved into _config at the end. Only the known ids are copied over, so unknown
  // features in the file are dropped.
  Value config = closed_config();
  config["release_wave"] = wave;
  for (const auto& id : FEATURE_IDS()) {
    int64_t version = 0;
    const Value* version_value = find(*versions, id);
    if (version_value == nullptr || !ReleaseContentPolicy::whole_number(*version_value, version) ||
        version <= 0) {
      // Resets what whole_number() may have written: a version of -1 is stored as 0.
      version = 0;
    }
    const Value* state = find(*features, id);
    // Both parts must hold. Version 2 with FEATURE_ON is stored as on; version 0 with FEATURE_ON
    // becomes off; version 3 with an invalid state becomes off but keeps its 3.
    const bool open = version > 0 && state != nullptr && ReleaseContentPolicy::is_valid_state(*state);
    config["features"][id] =
        open ? state->get<std::string>() : std::string(ReleaseContentPolicy::FEATURE_OFF);
    config["content_version"][id] = version;
  }
  _config = std::move(config);
  return true;
}

std::string ReleaseFeatureService::feature_state(std::string_view feature_id) const {
  // An id outside the fixed list is off whatever the record holds.
  bool known = false;
  for (const auto& id : FEATURE_IDS()) known = known || id == feature_id;
  if (!known) return ReleaseContentPolicy::FEATURE_OFF;
  const Value* state = find(dict_ref(_config, "features"), feature_id);
  if (state == nullptr || !ReleaseContentPolicy::is_valid_state(*state))
    return ReleaseContentPolicy::FEATURE_OFF;
  return state->get<std::string>();
}

bool ReleaseFeatureService::is_enabled(std::string_view feature_id) const {
  // A feature in shadow is not enabled, so code that must tell shadow from off has to ask
  // is_shadow_enabled() as well.
  return feature_state(feature_id) == ReleaseContentPolicy::FEATURE_ON;
}

bool ReleaseFeatureService::is_shadow_enabled(std::string_view feature_id) const {
  return feature_state(feature_id) == ReleaseContentPolicy::FEATURE_SHADOW;
}

int64_t ReleaseFeatureService::release_wave() const {
  int64_t wave = 0;
  const Value* value = find(_config, "release_wave");
  if (value == nullptr || !ReleaseContentPolicy::whole_number(*value, wave)) return 0;
  return wave < 0 ? 0 : wave;
}

int64_t ReleaseFeatureService::content_version(std::string_view feature_id) const {
  bool known = false;
  for (const auto& id : FEATURE_IDS()) known = known || id == feature_id;
  if (!known) return 0;
  int64_t version = 0;
  const Value* value = find(dict_ref(_config, "content_version"), feature_id);
  if (value == nullptr || !ReleaseContentPolicy::whole_number(*value, version) || version <= 0) return 0;
  return version;
}

// A plain copy might share nested objects with the stored record; the deep copy lets the receiver
// change its own freely.
Value ReleaseFeatureService::config_snapshot() const { return deep_copy(_config); }

std::string ReleaseFeatureService::log_line() const {
  std::vector<std::string> entries;
  // States go through feature_state(), so the log shows what callers are told, including off for
  // each feature of a closed configuration.
  for (const auto& id : FEATURE_IDS()) entries.push_back(id + "=" + feature_state(id));
  return fmt(LOG_FORMAT, _active_config_path, _debug_build ? "true" : "false", release_wave(),
             join(entries, ", "));
}

Value ReleaseFeatureService::load_content_pack(std::string_view feature_id, const std::string& path) const {
  const std::string state = feature_state(feature_id);
  if (state == ReleaseContentPolicy::FEATURE_OFF) {
    // An off feature never has its file read; the policy gets version 0 and an empty pack and
    // still shapes the result, so callers see the same form in each case.
    return ReleaseContentPolicy::check_pack(feature_id, state, 0, object());
  }
  Value pack = _content_reader ? _content_reader(path) : ReleaseContentPolicy::read_pack_file(path);
  // Anything but an object, from either reader, is treated as an empty pack for the policy to
  // judge.
  if (!pack.is_object()) pack = object();
  return ReleaseContentPolicy::check_pack(feature_id, state, content_version(feature_id), pack);
}

bool ReleaseFeatureService::reload_config_for_testing(const std::string& path) {
  if (!_debug_build) {
    // In a release build calling this closes the configuration that start-up loaded, so it is not
    // a harmless no-op there.
    _config = closed_config();
    return false;
  }
  return _load_config(path);
}

bool ReleaseFeatureService::set_content_reader_for_testing(ReleaseContentPolicy::PackReader reader) {
  if (!_debug_build) {
    _content_reader = nullptr;
    return false;
  }
  // An empty reader is accepted and brings back reading from the pack file.
  _content_reader = std::move(reader);
  return true;
}

}  // namespace tv
