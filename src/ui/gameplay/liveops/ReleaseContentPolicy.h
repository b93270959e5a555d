#pragma once
// Static rules for the content that ships switched off and opens in stages.
//
// Invariants:
//  - Every answer closes by default: a configuration that is missing, of the
//    wrong channel or malformed gives every feature "off" with version 0, and a
//    feature whose state or version is not valid is "off" on its own.
//  - A feature is delivered only when it is "on". A "shadow" feature's pack is
//    read and checked but its content never leaves here; an "off" feature's
//    pack is not even read.
//  - Nothing here logs: a bad configuration or pack closes silently.
// Stateless; safe from any thread.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"

namespace tv {

class ReleaseContentPolicy {
 public:
  static constexpr const char* FEATURE_OFF = "off";
  static constexpr const char* FEATURE_SHADOW = "shadow";
  static constexpr const char* FEATURE_ON = "on";
  static constexpr const char* CHANNEL = "tap";

  static constexpr const char* TEA_REQUESTS = "week4_tea_requests";
  static constexpr const char* INDUSTRY_ORDERS = "week2_industry_orders";
  static constexpr const char* WASTELAND_STORY = "week3_wasteland_story";
  static constexpr const char* RAID_TRIALS = "month1_raid_trials";

  /// Recipe and order ids of the industry feature begin with this.
  static constexpr const char* INDUSTRY_ID_PREFIX = "week2_industry_";
  /// Explore node ids of the wasteland story begin with this.
  static constexpr const char* WASTELAND_NODE_PREFIX = "week3_story_";
  /// Packaged folder of the content packs.
  static constexpr const char* LIVEOPS_DATA_DIR = "res://ui/gameplay/data/liveops/";

  // The refusal of a command whose feature is not "on".
  static constexpr const char* GATE_TITLE = "玩法尚未开放";
  static constexpr const char* GATE_BODY =
      "这页增量玩法还没有随当前版本正式开放，旧账会保留，但不能生成或结算新内容。";
  static constexpr const char* GATE_EMPHASIS = "尚未开放";

  /// The four features this policy knows, in this order: tea, industry,
  /// wasteland, raid trials.
  static const std::vector<std::string>& FEATURE_IDS();
  /// "off", "shadow", "on".
  static const std::vector<std::string>& VALID_STATES();

  // --- Configuration -----------------------------------------------------------
  /// {channel "tap", release_wave 0, features: each id "off", content_version: each id 0}.
  static Value closed_config();
  /// The closed configuration with whatever `value` validly opens: the root must
  /// be a dictionary of channel "tap", dictionaries `features` and
  /// `content_version` and a whole `release_wave` >= 0, else it stays closed;
  /// then each feature takes its state and version only when the state is valid
  /// and the version a whole number > 0.
  static Value normalize_config(const Value& value);
  /// The feature's state in `config`; "off" for an id outside the four and for
  /// anything that is not exactly a valid state ("ON" too).
  static std::string feature_state(const Value& config, std::string_view feature_id);
  static bool is_feature_on(const Value& config, std::string_view feature_id);
  /// The configured pack version of the feature; 0 when absent or not a whole number > 0.
  static int64_t content_version(const Value& config, std::string_view feature_id);

  static bool is_valid_state(const Value& state);
  static bool is_policy_feature(std::string_view feature_id);
  /// True for an integer or a finite whole real that fits int64; its value in `out`.
  static bool whole_number(const Value& value, int64_t& out);

  // --- Content packs -------------------------------------------------------------
  /// "week4_tea_requests_v1.json" and so on; "" for an id outside the four.
  static std::string pack_file_name(std::string_view feature_id);
  /// The pack's packaged path (LIVEOPS_DATA_DIR + file name); "" for an unknown id.
  static std::string pack_path(std::string_view feature_id);
  /// The JSON object in the file; an empty object for an empty path, a missing or
  /// unreadable file, malformed JSON or a root that is not an object.
  static Value read_pack_file(const std::string& path);

  using PackReader = std::function<Value(const std::string& path)>;
  /// {feature_state, validated, active, content}. Off: nothing read. Otherwise
  /// the pack must name this feature in `release_feature` and carry the
  /// configured `content_version` (a whole number); then it is validated, and
  /// only an "on" feature is active with a deep copy of the pack as content.
  static Value load_pack(const Value& config, std::string_view feature_id, const std::string& path);
  /// The same, reading through `reader` (a non-object answer counts as empty).
  static Value load_pack(const Value& config, std::string_view feature_id, const std::string& path,
                         const PackReader& reader);
  /// The shared checks of a pack already read, against a state and an expected
  /// version: {feature_state, validated, active, content}.
  static Value check_pack(std::string_view feature_id, const std::string& state, int64_t expected_version,
                          const Value& pack);

  // --- What the hub gates and pauses ---------------------------------------------
  /// The release feature a command belongs to, "" for none. `state` is the game
  /// state: workshop, trade and explore commands are judged by their sections.
  static std::string release_feature_for_command(const Value& command, const Value& state);
  /// False when the command belongs to a feature that is not "on" ("shadow"
  /// refuses as "off" does).
  static bool is_command_allowed(const Value& config, const Value& command, const Value& state);
  /// {success false, blocked true, available false, title, body, emphasis}.
  static Value release_gate_refusal();
  /// Recipe prefixes the workshop holds still: empty while industry orders are
  /// "on", else ["week2_industry_"].
  static Value paused_recipe_prefixes(const Value& config);
  /// Release features whose trade orders stay frozen: empty while industry
  /// orders are "on", else ["week2_industry_orders"].
  static Value paused_release_features(const Value& config);
};

}  // namespace tv
