/*
 * Decides which staged features are open and whether their content and commands may pass.
 * Configuration goes through normalize_config, which starts closed and opens features one by one;
 * feature_state and content_version check again what they read back. A pack travels from load_pack
 * through a reader to check_pack, which compares it with the configured state and version.
 * Commands take another path: the type picks a table row, the row's test looks at the command and
 * the game state, and is_command_allowed asks whether the feature found is on. A new feature
 * therefore needs its id in FEATURE_IDS, a PACKS row and rows for the commands it gates.
 */
#include "ui/gameplay/liveops/ReleaseContentPolicy.h"

#include <cmath>
#include <limits>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"

namespace tv {

namespace {

// The "_v1" in a file name is plain text here. Whether a pack is accepted depends on the
// content_version inside the file, compared in check_pack, so a newer pack under the same name
// still needs the configured version raised.
struct PackEntry {
  const char* feature_id;
  const char* file_name;
};

// The pack file of each feature, in the policy's feature order.
constexpr PackEntry PACKS[] = {
    {ReleaseContentPolicy::TEA_REQUESTS, "week4_tea_requests_v1.json"},
    {ReleaseContentPolicy::INDUSTRY_ORDERS, "week2_industry_orders_v1.json"},
    {ReleaseContentPolicy::WASTELAND_STORY, "week3_wasteland_story_v1.json"},
    {ReleaseContentPolicy::RAID_TRIALS, "month1_raid_trials_v1.json"},
};

// The answer that load_pack and check_pack give for whatever does not pass. It already carries the
// state, so a failed check can return it as it stands and callers find the same four keys on every
// path.
Value empty_pack_answer(const std::string& state) {
  Value answer = object();
  answer["feature_state"] = state;
  answer["validated"] = false;
  answer["active"] = false;
  answer["content"] = object();
  return answer;
}

bool begins_with_industry(const std::string& id) {
  return starts_with(id, ReleaseContentPolicy::INDUSTRY_ID_PREFIX);
}

}  // namespace

// --- Lists ---------------------------------------------------------------------

const std::vector<std::string>& ReleaseContentPolicy::FEATURE_IDS() {
  // Built on first use and kept for the life of the program, so the returned reference stays
  // valid. An id absent from this list reads as off with version 0, because feature_state and
  // content_version both ask is_policy_feature first.
  static const std::vector<std::string> ids = {TEA_REQUESTS, INDUSTRY_ORDERS, WASTELAND_STORY, RAID_TRIALS};
  return ids;
}

const std::vector<std::string>& ReleaseContentPolicy::VALID_STATES() {
  static const std::vector<std::string> states = {FEATURE_OFF, FEATURE_SHADOW, FEATURE_ON};
  return states;
}

bool ReleaseContentPolicy::is_valid_state(const Value& state) {
  // get_ref below is valid only for a string, so the kind is tested before the text. The
  // comparison is exact.
  if (!state.is_string()) return false;
  const std::string& s = state.get_ref<const std::string&>();
  for (const auto& valid : VALID_STATES()) {
    if (s == valid) return true;
  }
  return false;
}

bool ReleaseContentPolicy::is_policy_feature(std::string_view feature_id) {
  for (const auto& id : FEATURE_IDS()) {
    if (id == feature_id) return true;
  }
  return false;
}

bool ReleaseContentPolicy::whole_number(const Value& value, int64_t& out) {
  // Unsigned has to be tested before is_number_integer, which is true for unsigned values as well.
  // Taken as int64_t, a value above the signed maximum would come out negative instead of being
  // refused.
  if (value.is_number_unsigned()) {
    const uint64_t u = value.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    out = static_cast<int64_t>(u);
    return true;
  }
  if (value.is_number_integer()) {
    out = value.get<int64_t>();
    return true;
  }
  if (value.is_number_float()) {
    // 3.0 gives 3, while 3.5, NaN and infinity are refused. The range is tested before the cast
    // because converting a real outside int64 is undefined. On a refusal `out` keeps what the
    // caller put there.
    const double d = value.get<double>();
    // 2^63 is the first real past int64; anything below fits.
    if (!std::isfinite(d) || std::floor(d) != d || d >= 9223372036854775808.0 || d < -9223372036854775808.0) {
      return false;
    }
    out = static_cast<int64_t>(d);
    return true;
  }
  return false;
}

// --- Configuration ---------------------------------------------------------------

Value ReleaseContentPolicy::closed_config() {
  Value config = object();
  config["channel"] = CHANNEL;
  config["release_wave"] = 0;
  Value features = object();
  Value versions = object();
  for (const auto& id : FEATURE_IDS()) {
    features[id] = FEATURE_OFF;
    versions[id] = 0;
  }
  config["features"] = std::move(features);
  config["content_version"] = std::move(versions);
  return config;
}

Value ReleaseContentPolicy::normalize_config(const Value& value) {
  // The early returns below hand back this value untouched. The wave is written only after the
  // last root check, so a bad root cannot leave a half-opened configuration.
  Value config = closed_config();
  if (!value.is_object()) return config;
  const Value* channel = find(value, "channel");
  if (channel == nullptr || !channel->is_string() || channel->get_ref<const std::string&>() != CHANNEL)
    return config;
  const Value* features = find(value, "features");
  const Value* versions = find(value, "content_version");
  if (features == nullptr || !features->is_object() || versions == nullptr || !versions->is_object()) {
    return config;
  }
  int64_t wave = 0;
  const Value* wave_value = find(value, "release_wave");
  if (wave_value == nullptr || !whole_number(*wave_value, wave) || wave < 0) return config;

  config["release_wave"] = wave;
  for (const auto& id : FEATURE_IDS()) {
    const Value* state = find(*features, id);
    const Value* version = find(*versions, id);
    int64_t whole_version = 0;
    // State and version are taken together or not at all. With industry "on" at version 2 and tea
    // "on" at version 0, industry becomes on with 2 while tea stays off with 0; the loop goes on,
    // so one bad entry does not close the others.
    if (state == nullptr || !is_valid_state(*state)) continue;
    if (version == nullptr || !whole_number(*version, whole_version) || whole_version <= 0) continue;
    config["features"][id] = *state;
    // The converted number is stored, not the raw value, so a configured 2.0 becomes the integer
    // 2.
    config["content_version"][id] = whole_version;
  }
  return config;
}

std::string ReleaseContentPolicy::feature_state(const Value& config, std::string_view feature_id) {
  if (!is_policy_feature(feature_id)) return FEATURE_OFF;
  const Value* state = find(dict_ref(config, "features"), feature_id);
  if (state == nullptr || !is_valid_state(*state)) return FEATURE_OFF;
  return state->get<std::string>();
}

bool ReleaseContentPolicy::is_feature_on(const Value& config, std::string_view feature_id) {
  return feature_state(config, feature_id) == FEATURE_ON;
}

int64_t ReleaseContentPolicy::content_version(const Value& config, std::string_view feature_id) {
  if (!is_policy_feature(feature_id)) return 0;
  const Value* version = find(dict_ref(config, "content_version"), feature_id);
  int64_t whole = 0;
  if (version == nullptr || !whole_number(*version, whole) || whole <= 0) return 0;
  return whole;
}

// --- Content packs -----------------------------------------------------------------

std::string ReleaseContentPolicy::pack_file_name(std::string_view feature_id) {
  for (const auto& entry : PACKS) {
    if (feature_id == entry.feature_id) return entry.file_name;
  }
  return {};
}

std::string ReleaseContentPolicy::pack_path(std::string_view feature_id) {
  const std::string file = pack_file_name(feature_id);
  return file.empty() ? std::string() : std::string(LIVEOPS_DATA_DIR) + file;
}

Value ReleaseContentPolicy::read_pack_file(const std::string& path) {
  if (path.empty()) return object();
  const auto text = files::read_text(path);
  if (!text) return object();
  auto parsed = parse_json(*text);
  if (!parsed || !parsed->is_object()) return object();
  return std::move(*parsed);
}

Value ReleaseContentPolicy::check_pack(std::string_view feature_id, const std::string& state,
                                       int64_t expected_version, const Value& pack) {
  Value answer = empty_pack_answer(state);
  if (state == FEATURE_OFF) return answer;
  // An empty object is also what read_pack_file gives for any failure, so a missing file ends
  // here: the state is reported but nothing is validated.
  if (!pack.is_object() || pack.empty()) return answer;
  const Value* named = find(pack, "release_feature");
  if (named == nullptr || !named->is_string() || named->get_ref<const std::string&>() != feature_id)
    return answer;
  // A fractional or non-numeric version is a different pack, not version 1.
  int64_t pack_version = 0;
  const Value* version = find(pack, "content_version");
  if (version != nullptr && !whole_number(*version, pack_version)) return answer;
  // A pack without a version reaches this line with pack_version 0 and fails here. The test for
  // expected_version <= 0 is needed as well: a configuration that skipped normalize_config can say
  // "on" with no version, and 0 would otherwise match 0.
  if (expected_version <= 0 || pack_version != expected_version) return answer;
  answer["validated"] = true;
  if (state == FEATURE_ON) {
    answer["active"] = true;
    // The copy keeps the answer independent of the caller's pack. For "shadow" this block is
    // skipped, so the answer has validated true, active false and empty content.
    answer["content"] = deep_copy(pack);
  }
  return answer;
}

Value ReleaseContentPolicy::load_pack(const Value& config, std::string_view feature_id,
                                      const std::string& path) {
  // The empty reader makes the other overload fall back to read_pack_file.
  return load_pack(config, feature_id, path, PackReader());
}

Value ReleaseContentPolicy::load_pack(const Value& config, std::string_view feature_id,
                                      const std::string& path, const PackReader& reader) {
  const std::string state = feature_state(config, feature_id);
  // Returns before the reader is called, so an off feature costs no file access and a supplied
  // reader is not invoked either.
  if (state == FEATURE_OFF) return empty_pack_answer(state);
  Value pack = reader ? reader(path) : read_pack_file(path);
  if (!pack.is_object()) pack = object();
  return check_pack(feature_id, state, content_version(config, feature_id), pack);
}

// --- Command gate ------------------------------------------------------------------

namespace {

// Whether a command of a row's type belongs to the row's feature; null: always.
using BelongsFn = bool (*)(const Value& command, const Value& state);

// A recipe_id key, even an empty one, speaks for the command; else the workshop's selection.
bool recipe_is_industry(const Value& command, const Value& state) {
  // A present but empty recipe_id gives false even while an industry recipe is selected in the
  // workshop; the selection counts only when the key is absent.
  const Value* recipe = find(command, "recipe_id");
  return begins_with_industry(recipe != nullptr
                                  ? kit::text_of(*recipe)
                                  : get_string(dict_ref(state, "workshop"), "selected_recipe_id"));
}

// A rush speeds every running or waiting craft, so one industry craft in the queue is enough.
bool queue_holds_industry(const Value&, const Value& state) {
  for (const Value& entry : array_ref(dict_ref(state, "workshop"), "queue")) {
    const std::string slot_state = get_string(entry, "state");
    // Crafts in any other state are passed over, so a finished industry craft does not bring a
    // rush under the gate.
    if (slot_state != "active" && slot_state != "queued") continue;
    const Value* recipe = find(entry, "recipe_id");
    // The entry's own id stands in only when it has no recipe_id key.
    if (begins_with_industry(recipe != nullptr ? kit::text_of(*recipe) : get_string(entry, "id")))
      return true;
  }
  return false;
}

// By its id, or by the order record of that id on the books.
bool order_is_industry(const Value& command, const Value& state) {
  const std::string order_id = kit::member_text(command, "order_id");
  if (begins_with_industry(order_id)) return true;
  const Value& trade = dict_ref(state, "trade");
  // An order whose id lacks the prefix can still belong to the feature through its record, so both
  // lists are searched for the same id with the industry mark.
  for (const char* list : {"daily_orders", "accepted_orders"}) {
    for (const Value& order : array_ref(trade, list)) {
      if (kit::member_text(order, "id") == order_id &&
          get_string(order, "release_feature") == ReleaseContentPolicy::INDUSTRY_ORDERS)
        return true;
    }
  }
  return false;
}

// The node the command names, the selected node or the node the party stands on.
bool node_is_story(const Value& command, const Value& state) {
  const Value& explore = dict_ref(state, "explore");
  for (const std::string& node_id :
       {kit::member_text(command, "node_id"), get_string(explore, "selected_node_id"),
        get_string(explore, "current_node_id")}) {
    // One match among the three is enough: a command naming an ordinary node is still gated while
    // the selected or current node is a story node.
    if (starts_with(node_id, ReleaseContentPolicy::WASTELAND_NODE_PREFIX)) return true;
  }
  return false;
}

// `type` is compared whole, and `belongs` runs only after it matched, so each test can assume its
// own kind of command.
struct FeatureRow {
  const char* type;
  const char* feature;
  BelongsFn belongs;
};

// The commands each feature gates; a type appears once.
const FeatureRow FEATURE_OF_COMMAND[] = {
    {"tea.accept_request", ReleaseContentPolicy::TEA_REQUESTS, nullptr},
    {"tea.resolve_request_choice", ReleaseContentPolicy::TEA_REQUESTS, nullptr},
    {"tea.complete_request", ReleaseContentPolicy::TEA_REQUESTS, nullptr},
    {"workshop.select_recipe", ReleaseContentPolicy::INDUSTRY_ORDERS, &recipe_is_industry},
    {"workshop.craft", ReleaseContentPolicy::INDUSTRY_ORDERS, &recipe_is_industry},
    {"workshop.rush", ReleaseContentPolicy::INDUSTRY_ORDERS, &queue_holds_industry},
    {"trade.accept_order", ReleaseContentPolicy::INDUSTRY_ORDERS, &order_is_industry},
    {"trade.fulfill_order", ReleaseContentPolicy::INDUSTRY_ORDERS, &order_is_industry},
    {"trade.abandon_order", ReleaseContentPolicy::INDUSTRY_ORDERS, &order_is_industry},
    {"explore.start_event_chain", ReleaseContentPolicy::WASTELAND_STORY, nullptr},
    {"explore.resolve_event_choice", ReleaseContentPolicy::WASTELAND_STORY, nullptr},
    {"explore.complete_event_chain", ReleaseContentPolicy::WASTELAND_STORY, nullptr},
    {"manor.start_raid_trial", ReleaseContentPolicy::RAID_TRIALS, nullptr},
    {"explore.select_node", ReleaseContentPolicy::WASTELAND_STORY, &node_is_story},
    {"explore.travel", ReleaseContentPolicy::WASTELAND_STORY, &node_is_story},
    {"explore.scout", ReleaseContentPolicy::WASTELAND_STORY, &node_is_story},
};

}  // namespace

std::string ReleaseContentPolicy::release_feature_for_command(const Value& command, const Value& state) {
  const std::string_view type = text_ref(command, "type");
  for (const FeatureRow& row : FEATURE_OF_COMMAND) {
    if (type != row.type) continue;
    // The first row of the type decides and the search ends. For example, "workshop.craft" with an
    // ordinary recipe gives "" here, which the caller reads as ungated.
    return row.belongs == nullptr || row.belongs(command, state) ? row.feature : "";
  }
  return {};
}

bool ReleaseContentPolicy::is_command_allowed(const Value& config, const Value& command, const Value& state) {
  const std::string feature = release_feature_for_command(command, state);
  // An ungated command passes whatever the configuration says, so even a fully closed
  // configuration leaves the ordinary game playable.
  return feature.empty() || is_feature_on(config, feature);
}

Value ReleaseContentPolicy::release_gate_refusal() {
  return kit::unavailable_result(kit::refusal(GATE_TITLE, GATE_BODY, kit::words({GATE_EMPHASIS})));
}

Value ReleaseContentPolicy::paused_recipe_prefixes(const Value& config) {
  // "shadow" pauses too, since is_feature_on accepts nothing but "on".
  return is_feature_on(config, INDUSTRY_ORDERS) ? array() : Value::array({INDUSTRY_ID_PREFIX});
}

Value ReleaseContentPolicy::paused_release_features(const Value& config) {
  return is_feature_on(config, INDUSTRY_ORDERS) ? array() : Value::array({INDUSTRY_ORDERS});
}

}  // namespace tv
