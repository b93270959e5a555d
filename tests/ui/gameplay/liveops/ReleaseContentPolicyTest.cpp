/*
 * Checks the rules that decide which of four content features a build opens. A raw configuration
 * is normalised first, and anything malformed falls back to a closed one; the resulting state then
 * decides whether a content pack is read, validated and delivered. The same state gates player
 * commands, which are first matched to a feature by type, id or the current game state. "shadow"
 * is the middle case throughout: its pack is validated, but nothing is delivered and its commands
 * stay refused. One test runs the shipped configurations and packs through these rules and checks
 * that their ids fit together.
 */
#include "ui/gameplay/liveops/ReleaseContentPolicy.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "engine/core/Value.h"

namespace tv {
namespace {

using P = ReleaseContentPolicy;

// The parse result is used without a check, so the literals passed in must be valid JSON. Broken
// JSON is tested through files instead.
Value J(const char* text) { return *parse_json(text); }

// The arguments are pieces of JSON pasted in as they stand, not values. A text therefore needs its
// own quotes: "1.5" becomes a number, while the row for a wave given as text passes the quotes
// along with the 2. The channel is fixed to the accepted one, so a row can spoil a single part.
Value config_with(const char* features, const char* versions, const char* wave = "1") {
  return J((std::string(R"({"channel": "tap", "release_wave": )") + wave + R"(, "features": )" + features +
            R"(, "content_version": )" + versions + "}")
               .c_str());
}

// --- Normalisation -------------------------------------------------------------

TEST(ReleaseContentPolicyTest, BadConfigurationsCloseEveryFeature) {
  // One bad part closes the whole configuration and not just the feature it touches. Most rows
  // carry a tea feature that would be open on its own, so the result can only come from the flaw
  // the row names.
  struct Row {
    const char* name;
    Value config;
  };
  const Row rows[] = {
      {"not a dictionary", J(R"(["tap"])")},
      {"empty", J("{}")},
      {"other channel", J(R"({"channel": "ios", "release_wave": 1, "features": {"week4_tea_requests": "on"},
                              "content_version": {"week4_tea_requests": 1}})")},
      {"channel not text", J(R"({"channel": 1, "release_wave": 1, "features": {}, "content_version": {}})")},
      {"features not a dictionary", config_with(R"(["week4_tea_requests"])", R"({"week4_tea_requests": 1})")},
      {"versions missing",
       J(R"({"channel": "tap", "release_wave": 1, "features": {"week4_tea_requests": "on"}})")},
      {"fractional wave",
       config_with(R"({"week4_tea_requests": "on"})", R"({"week4_tea_requests": 1})", "1.5")},
      {"negative wave", config_with(R"({"week4_tea_requests": "on"})", R"({"week4_tea_requests": 1})", "-1")},
      {"wave as text",
       config_with(R"({"week4_tea_requests": "on"})", R"({"week4_tea_requests": 1})", R"("2")")},
  };
  for (const auto& row : rows) {
    // Comparing the written form holds the full shape of the result, including the order of its
    // keys. Nothing of the bad input, such as its wave or channel, may show through.
    EXPECT_EQ(canonical_json(P::normalize_config(row.config)), canonical_json(P::closed_config()))
        << row.name;
  }
  // The closed form still lists every feature with "off" and version 0, so a reader finds the same
  // keys whether a configuration was accepted or not. It is also what the rows above are compared
  // with, so its exact text is fixed here.
  const Value closed = P::closed_config();
  EXPECT_EQ(
      canonical_json(closed),
      R"({"channel":"tap","release_wave":0,"features":{"week4_tea_requests":"off","week2_industry_orders":"off",)"
      R"("week3_wasteland_story":"off","month1_raid_trials":"off"},"content_version":{"week4_tea_requests":0,)"
      R"("week2_industry_orders":0,"week3_wasteland_story":0,"month1_raid_trials":0}})");
}

// Here the configuration as a whole is valid, so each feature is judged by itself. One that fails
// is closed alone, and its neighbours keep their state.
TEST(ReleaseContentPolicyTest, EachFeatureOpensOnlyWithAValidStateAndVersion) {
  const Value config = P::normalize_config(config_with(
      R"({"world_hub_v1": "on", "week4_tea_requests": "on", "week2_industry_orders": "ON",
          "week3_wasteland_story": "shadow", "month1_raid_trials": "on"})",
      R"({"world_hub_v1": 1, "week4_tea_requests": 3.0, "week2_industry_orders": 1,
          "week3_wasteland_story": 2, "month1_raid_trials": 0})",
      "2.0"));
  EXPECT_EQ(config["release_wave"], Value(2));
  // A whole real number is accepted and turned into an integer, so 2.0 becomes 2. The type is
  // checked separately because a comparison of numbers need not tell the two apart.
  EXPECT_TRUE(config["release_wave"].is_number_integer());
  // world_hub_v1 is not the policy's; "ON" and version 0 stay closed.
  EXPECT_EQ(canonical_json(config["features"]),
            R"({"week4_tea_requests":"on","week2_industry_orders":"off","week3_wasteland_story":"shadow",)"
            R"("month1_raid_trials":"off"})");
  // A feature that is closed loses its version too: the industry orders were given version 1 but
  // fail on "ON", so they end with 0. The tea version 3.0 is kept as 3.
  EXPECT_EQ(
      canonical_json(config["content_version"]),
      R"({"week4_tea_requests":3,"week2_industry_orders":0,"week3_wasteland_story":2,"month1_raid_trials":0})");
  EXPECT_TRUE(config["content_version"]["week4_tea_requests"].is_number_integer());

  // State and version are raw JSON, so the rows can also give a wrong type, such as true for the
  // state or a quoted "1" for the version.
  struct Row {
    const char* name;
    const char* state;
    const char* version;
    const char* expected;
  };
  // The state is matched exactly, with no change of case, and the version must be a whole number
  // above zero. An unknown state is treated as "off" and never as the nearest valid one.
  const Row rows[] = {
      {"on v1", R"("on")", "1", "on"},
      {"shadow v1", R"("shadow")", "1", "shadow"},
      {"off v1", R"("off")", "1", "off"},
      {"upper case", R"("Shadow")", "1", "off"},
      {"fractional version", R"("on")", "1.5", "off"},
      {"negative version", R"("on")", "-1", "off"},
      {"version as text", R"("on")", R"("1")", "off"},
      {"state not text", "true", "1", "off"},
  };
  for (const auto& row : rows) {
    const Value c = P::normalize_config(
        config_with((std::string(R"({"week2_industry_orders": )") + row.state + "}").c_str(),
                    (std::string(R"({"week2_industry_orders": )") + row.version + "}").c_str()));
    EXPECT_EQ(P::feature_state(c, P::INDUSTRY_ORDERS), row.expected) << row.name;
  }
}

// The configuration is passed in raw here, without normalising it first. The two questions must
// give the same cautious answers on such input as on a normalised one.
TEST(ReleaseContentPolicyTest, FeatureStateAnswersOffOutsideTheFourAndForJunk) {
  const Value raw =
      config_with(R"({"world_hub_v1": "on", "week4_tea_requests": "on", "month1_raid_trials": 7})",
                  R"({"world_hub_v1": 1, "week4_tea_requests": 1})");
  // This feature is "on" with a valid version in the configuration, and still answers "off"
  // because it is not one of the four the policy knows.
  EXPECT_EQ(P::feature_state(raw, "world_hub_v1"), "off");
  EXPECT_EQ(P::feature_state(raw, "unknown_feature"), "off");
  EXPECT_EQ(P::feature_state(raw, P::TEA_REQUESTS), "on");
  // Both parts are unusable: the state is a number and there is no version. The other feature in
  // the same configuration stays open.
  EXPECT_EQ(P::feature_state(raw, P::RAID_TRIALS), "off");
  EXPECT_EQ(P::feature_state(J("[]"), P::TEA_REQUESTS), "off");
  EXPECT_EQ(P::content_version(raw, P::TEA_REQUESTS), 1);
  EXPECT_EQ(P::content_version(raw, P::RAID_TRIALS), 0);
}

// --- Packs -----------------------------------------------------------------------

class ReleaseContentPolicyPackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so it needs an array it can write to and not a
    // string literal. Each test gets its own directory, so runs side by side do not meet.
    char pattern[] = "/tmp/tolvash-packs-XXXXXX";
    dir_ = ::mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Returns the full path, so that a file can be written right where its path is needed in a list.
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = files::join_path(dir_, name);
    files::write_text(path, text);
    return path;
  }
  std::string dir_;
};

// Validation and delivery are two answers. A pack is validated when the feature is not off and the
// pack names that feature and its version; it is active only if the state is also "on". The row
// for shadow shows the gap: validated is true, active is false and the content stays empty.
TEST_F(ReleaseContentPolicyPackTest, ShadowValidatesWithoutDeliveringAndOffReadsNothing) {
  const Value config = P::normalize_config(config_with(
      R"({"week4_tea_requests": "on", "week2_industry_orders": "shadow", "week3_wasteland_story": "off"})",
      R"({"week4_tea_requests": 1, "week2_industry_orders": 1, "week3_wasteland_story": 1})"));
  struct Row {
    const char* name;
    const char* feature;
    Value pack;
    const char* state;
    bool validated;
    bool active;
    // How often the reader is called. A closed or unknown feature must not touch its file at all,
    // so 0 is expected there, and 1 even where the pack is then rejected.
    int reads;
  };
  // Feature and version must both match the configuration. A pack of version 2 is rejected where 1
  // is configured, so newer content does not open by itself, while 1.0 counts as 1.
  const Row rows[] = {
      {"on, matching pack", P::TEA_REQUESTS,
       J(R"({"release_feature": "week4_tea_requests", "content_version": 1, "request_templates": [{"id": "a"}]})"),
       "on", true, true, 1},
      {"whole real version", P::TEA_REQUESTS,
       J(R"({"release_feature": "week4_tea_requests", "content_version": 1.0})"), "on", true, true, 1},
      {"shadow, matching pack", P::INDUSTRY_ORDERS,
       J(R"({"release_feature": "week2_industry_orders", "content_version": 1, "recipes": [{"id": "r"}]})"),
       "shadow", true, false, 1},
      {"off is never read", P::WASTELAND_STORY,
       J(R"({"release_feature": "week3_wasteland_story", "content_version": 1})"), "off", false, false, 0},
      {"pack of another feature", P::INDUSTRY_ORDERS,
       J(R"({"release_feature": "week3_wasteland_story", "content_version": 1})"), "shadow", false, false, 1},
      {"newer pack version", P::TEA_REQUESTS,
       J(R"({"release_feature": "week4_tea_requests", "content_version": 2})"), "on", false, false, 1},
      {"fractional pack version", P::TEA_REQUESTS,
       J(R"({"release_feature": "week4_tea_requests", "content_version": 1.5})"), "on", false, false, 1},
      {"pack without version", P::TEA_REQUESTS, J(R"({"release_feature": "week4_tea_requests"})"), "on",
       false, false, 1},
      {"empty pack", P::TEA_REQUESTS, J("{}"), "on", false, false, 1},
      {"reader answers an array", P::TEA_REQUESTS, J(R"([{"release_feature": "week4_tea_requests"}])"), "on",
       false, false, 1},
      {"feature outside the four", "world_hub_v1",
       J(R"({"release_feature": "world_hub_v1", "content_version": 1})"), "off", false, false, 0},
  };
  for (const auto& row : rows) {
    int reads = 0;
    // The reader passed in takes the place of the file, so the pack can be any value and the calls
    // can be counted. The path must reach it unchanged.
    const Value answer = P::load_pack(config, row.feature, "pack.json", [&](const std::string& path) {
      ++reads;
      EXPECT_EQ(path, "pack.json");
      return row.pack;
    });
    EXPECT_EQ(get_string(answer, "feature_state"), row.state) << row.name;
    EXPECT_EQ(get_bool(answer, "validated"), row.validated) << row.name;
    EXPECT_EQ(get_bool(answer, "active"), row.active) << row.name;
    EXPECT_EQ(reads, row.reads) << row.name;
    // An active pack is handed over exactly as it was read, with its 1.0 left as 1.0. In the other
    // cases the content is an empty object, so a caller can look for its lists without checking
    // first.
    if (row.active) {
      EXPECT_EQ(canonical_json(answer["content"]), canonical_json(row.pack)) << row.name;
    } else {
      EXPECT_EQ(answer["content"], object()) << row.name;
    }
  }
}

TEST_F(ReleaseContentPolicyPackTest, UnreadablePackFilesAreSilentlyEmpty) {
  const Value config =
      P::normalize_config(config_with(R"({"week4_tea_requests": "on"})", R"({"week4_tea_requests": 1})"));
  const std::string good =
      write("good.json",
            R"({"release_feature": "week4_tea_requests", "content_version": 1, "request_templates": []})");
  // The good file comes first to show that the configuration and the default reader work. Without
  // it, the failures below could have some other cause.
  EXPECT_TRUE(get_bool(P::load_pack(config, P::TEA_REQUESTS, good), "active"));
  // Each of these is something the file reader cannot turn into a pack: no file, text cut off in
  // the middle, or valid JSON of the wrong kind. They end alike, with an answer that is not
  // validated and no error for the caller to handle.
  for (const std::string& path :
       {files::join_path(dir_, "missing.json"), write("broken.json", R"({"release_)"),
        write("array.json", "[1, 2]"), std::string()}) {
    const Value answer = P::load_pack(config, P::TEA_REQUESTS, path);
    EXPECT_FALSE(get_bool(answer, "validated")) << path;
    EXPECT_EQ(answer["content"], object()) << path;
  }
}

// The shipped configurations and packs must agree with the rules above, or
// the content would be closed silently in the build.
TEST(ReleaseContentPolicyTest, ShippedPacksValidateUnderBothConfigurations) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  // The configurations go through the same file reader as the packs, so an unreadable one ends up
  // as a closed configuration. The checks on states and wave below would then fail.
  const Value all_on = P::normalize_config(P::read_pack_file("res://config/release/internal_all_on.json"));
  const Value release = P::normalize_config(P::read_pack_file("res://config/release/tap_release.json"));
  // The feature list comes from the policy itself, so a feature added there is tested here at once
  // and needs a pack and an entry in the configuration for internal use.
  for (const auto& id : P::FEATURE_IDS()) {
    const Value on = P::load_pack(all_on, id, P::pack_path(id));
    EXPECT_EQ(get_string(on, "feature_state"), "on") << id;
    EXPECT_TRUE(get_bool(on, "active")) << id;
    const Value shipped = P::load_pack(release, id, P::pack_path(id));
    // The release configuration may leave a feature off, and its pack is then not read. For any
    // other state the shipped pack must fit the configured version, also in shadow, where a
    // mismatch would not show in the game.
    EXPECT_EQ(get_bool(shipped, "validated"), P::feature_state(release, id) != "off") << id;
  }
  // A closed configuration has wave 0, so this shows that the release file was accepted and not
  // quietly replaced by the closed form.
  EXPECT_GE(get_int(release, "release_wave"), 1);

  // Every list the set-up joins is present, made of records with ids, and
  // the gate's prefixes mark the entries they must.
  auto content = [&](const char* id) { return P::load_pack(all_on, id, P::pack_path(id))["content"]; };
  auto ids_of = [](const Value& list) {
    std::vector<std::string> ids;
    for (const auto& entry : list) ids.push_back(get_string(entry, "id"));
    return ids;
  };
  const Value tea = content(P::TEA_REQUESTS);
  // The lists are checked for content before they are walked. A loop over a missing or empty list
  // would run no checks and pass.
  ASSERT_FALSE(array_ref(tea, "request_templates").empty());
  for (const auto& t : array_ref(tea, "request_templates")) {
    EXPECT_TRUE(contains_cjk(get_string(t, "title")));
    EXPECT_FALSE(array_ref(t, "choices").empty());
  }
  const Value industry = content(P::INDUSTRY_ORDERS);
  ASSERT_FALSE(array_ref(industry, "recipes").empty());
  ASSERT_FALSE(array_ref(industry, "order_templates").empty());
  for (const auto& id : ids_of(array_ref(industry, "recipes")))
    EXPECT_TRUE(starts_with(id, P::INDUSTRY_ID_PREFIX)) << id;
  // The gate can know an order by the start of its id or by its release_feature mark. The shipped
  // orders must carry both, so an order is recognised from the command alone and also where it is
  // looked up in the lists.
  for (const auto& order : array_ref(industry, "order_templates")) {
    EXPECT_TRUE(starts_with(get_string(order, "id"), P::INDUSTRY_ID_PREFIX));
    EXPECT_EQ(get_string(order, "release_feature"), P::INDUSTRY_ORDERS);
  }
  const Value wasteland = content(P::WASTELAND_STORY);
  ASSERT_FALSE(array_ref(wasteland, "nodes").empty());
  ASSERT_FALSE(array_ref(wasteland, "routes").empty());
  ASSERT_FALSE(array_ref(wasteland, "event_chains").empty());
  // The chain ids are gathered first, because the actions on the nodes refer to them. An action
  // that starts a chain must name one from this same pack.
  std::set<std::string> chain_ids;
  for (const auto& id : ids_of(array_ref(wasteland, "event_chains"))) chain_ids.insert(id);
  for (const auto& node : array_ref(wasteland, "nodes")) {
    EXPECT_TRUE(starts_with(get_string(node, "id"), P::WASTELAND_NODE_PREFIX));
    for (const auto& action : array_ref(node, "scene_actions")) {
      const Value& command = dict_ref(action, "command");
      // Other commands have no chain to name, so they are passed over.
      if (get_string(command, "type") == "explore.start_event_chain") {
        EXPECT_EQ(chain_ids.count(get_string(command, "chain_id")), 1u);
      }
    }
  }
  const Value trials = content(P::RAID_TRIALS);
  ASSERT_FALSE(array_ref(trials, "trial_templates").empty());
  // Trials need an id but no special prefix, since the gate knows them by the command's type.
  for (const auto& id : ids_of(array_ref(trials, "trial_templates"))) EXPECT_FALSE(id.empty());

  // Every item a pack names exists in the chapter's catalogs.
  std::set<std::string> items;
  // The chapter's items are spread over two catalogs, and an id may come from either, so both are
  // put into one set.
  for (const char* file : {"res://ui/gameplay/data/item_catalog_chapter1.json",
                           "res://ui/gameplay/data/food_chain_items_chapter1.json"}) {
    const Value catalog = P::read_pack_file(file);
    for (const auto& item : array_ref(catalog, "items")) items.insert(get_string(item, "id"));
  }
  // Unknown ids are collected instead of failing one at a time, so a single run names all of them
  // in the message at the end.
  std::vector<std::string> missing;
  auto check_items = [&](const Value& map) {
    // The keys of these maps are the item ids. The counts are not looked at here.
    for (const auto& [id, count] : map.items()) {
      if (!items.count(id)) missing.push_back(id);
    }
  };
  // Tea requests name items in two places, in what completing them pays and in what each choice
  // asks for.
  for (const auto& t : array_ref(tea, "request_templates")) {
    check_items(dict_ref(dict_ref(t, "completion_effects"), "inventory_change"));
    for (const auto& c : array_ref(t, "choices")) check_items(dict_ref(c, "items"));
  }
  for (const auto& r : array_ref(industry, "recipes")) {
    check_items(dict_ref(r, "materials"));
    check_items(dict_ref(r, "output"));
  }
  for (const auto& o : array_ref(industry, "order_templates")) check_items(dict_ref(o, "items"));
  for (const auto& n : array_ref(wasteland, "nodes")) check_items(dict_ref(n, "first_visit_rewards"));
  EXPECT_TRUE(missing.empty()) << join(missing, ", ");
}

// --- Gate ------------------------------------------------------------------------

TEST(ReleaseContentPolicyTest, CommandsAreMatchedToTheirFeature) {
  const Value state = J(R"({
    "workshop": {"selected_recipe_id": "week2_industry_soap_batch",
                 "queue": [{"state": "done", "recipe_id": "week2_industry_soap_batch"}]},
    "trade": {"daily_orders": [{"id": "inn_d3", "release_feature": "week2_industry_orders"}],
              "accepted_orders": [{"id": "late_d2", "release_feature": "week2_industry_orders"},
                                  {"id": "plain_d2"}, {"id": 7, "release_feature": "week2_industry_orders"},
                                  {"id": 8}]},
    "explore": {"selected_node_id": "village", "current_node_id": "village"}
  })");
  // The finished slot is replaced by a waiting one that carries its recipe under "id" instead of
  // "recipe_id". Both keys must be understood, and only a slot that is not finished makes a rush
  // belong to the feature.
  Value rushing = state;
  rushing["workshop"]["queue"] = J(R"([{"state": "queued", "id": "week2_industry_salt_pack"}])");
  Value standing = state;
  // Only the place the player stands on is changed; the selected node stays the village. A scout
  // matched in this state can therefore have been matched only by the current node.
  standing["explore"]["current_node_id"] = "week3_story_old_beacon";

  struct Row {
    const char* name;
    Value command;
    // Points at one of the three states above, which must outlive the table.
    const Value* state;
    const char* feature;
  };
  // A recipe_id that is present counts even when it is empty, so such a craft does not fall back
  // on the selected industry recipe. With no recipe_id at all, the selection decides. Orders are
  // found by prefix first or else by their mark in the daily and accepted lists: inn_d3 and
  // late_d2 are matched, plain_d2 is not.
  const Row rows[] = {
      {"tea accept", J(R"({"type": "tea.accept_request"})"), &state, P::TEA_REQUESTS},
      {"tea complete", J(R"({"type": "tea.complete_request"})"), &state, P::TEA_REQUESTS},
      {"craft industry recipe", J(R"({"type": "workshop.craft", "recipe_id": "week2_industry_salt_pack"})"),
       &state, P::INDUSTRY_ORDERS},
      {"craft: empty recipe_id hides the selection", J(R"({"type": "workshop.craft", "recipe_id": ""})"),
       &state, ""},
      {"select by the selected recipe", J(R"({"type": "workshop.select_recipe"})"), &state,
       P::INDUSTRY_ORDERS},
      {"craft a plain recipe", J(R"({"type": "workshop.craft", "recipe_id": "water_bag"})"), &state, ""},
      {"rush: finished industry slot", J(R"({"type": "workshop.rush"})"), &state, ""},
      {"rush: queued industry slot by id", J(R"({"type": "workshop.rush"})"), &rushing, P::INDUSTRY_ORDERS},
      {"order id prefix", J(R"({"type": "trade.fulfill_order", "order_id": "week2_industry_soap_order_d4"})"),
       &state, P::INDUSTRY_ORDERS},
      {"listed order of the feature", J(R"({"type": "trade.accept_order", "order_id": "inn_d3"})"), &state,
       P::INDUSTRY_ORDERS},
      {"accepted order of the feature", J(R"({"type": "trade.abandon_order", "order_id": "late_d2"})"),
       &state, P::INDUSTRY_ORDERS},
      {"plain order", J(R"({"type": "trade.accept_order", "order_id": "plain_d2"})"), &state, ""},
      // Ids are compared as text: a numbered order is found by its number, and only that order.
      {"numbered order of the feature", J(R"({"type": "trade.fulfill_order", "order_id": 7})"), &state,
       P::INDUSTRY_ORDERS},
      {"another numbered order", J(R"({"type": "trade.fulfill_order", "order_id": 8})"), &state, ""},
      {"event chain", J(R"({"type": "explore.resolve_event_choice", "choice_id": "x"})"), &state,
       P::WASTELAND_STORY},
      {"raid trial", J(R"({"type": "manor.start_raid_trial", "trial_id": "t"})"), &state, P::RAID_TRIALS},
      {"travel to a story node", J(R"({"type": "explore.travel", "node_id": "week3_story_old_beacon"})"),
       &state, P::WASTELAND_STORY},
      {"scout while standing on one", J(R"({"type": "explore.scout"})"), &standing, P::WASTELAND_STORY},
      {"travel elsewhere", J(R"({"type": "explore.travel", "node_id": "old_well"})"), &state, ""},
      {"unrelated type", J(R"({"type": "farm.plant_crop"})"), &state, ""},
      {"no type", J("{}"), &state, ""},
  };
  // In shadow a gated command must be refused just as it is when closed. Players notice no
  // difference between the two; only the pack is checked behind the scenes.
  const Value shadow = P::normalize_config(config_with(
      R"({"week4_tea_requests": "shadow", "week2_industry_orders": "shadow", "week3_wasteland_story": "shadow",
          "month1_raid_trials": "shadow"})",
      R"({"week4_tea_requests": 1, "week2_industry_orders": 1, "week3_wasteland_story": 1, "month1_raid_trials": 1})"));
  const Value on = P::normalize_config(config_with(
      R"({"week4_tea_requests": "on", "week2_industry_orders": "on", "week3_wasteland_story": "on",
          "month1_raid_trials": "on"})",
      R"({"week4_tea_requests": 1, "week2_industry_orders": 1, "week3_wasteland_story": 1, "month1_raid_trials": 1})"));
  // Every command is tried under three configurations. One without a feature passes under all of
  // them, so the gate never stands in the way of ordinary play. One with a feature passes only
  // when that feature is "on".
  for (const auto& row : rows) {
    EXPECT_EQ(P::release_feature_for_command(row.command, *row.state), row.feature) << row.name;
    const bool gated = std::string(row.feature).size() > 0;
    EXPECT_EQ(P::is_command_allowed(shadow, row.command, *row.state), !gated) << row.name;
    EXPECT_EQ(P::is_command_allowed(P::closed_config(), row.command, *row.state), !gated) << row.name;
    EXPECT_TRUE(P::is_command_allowed(on, row.command, *row.state)) << row.name;
  }

  // The refusal has the fields both a preview and a settled command are read by, success and
  // available, so one value can answer either. Its text is shown to the player and is fixed here
  // word for word.
  const Value refusal = P::release_gate_refusal();
  EXPECT_EQ(
      canonical_json(refusal),
      R"({"success":false,"blocked":true,"available":false,"title":"玩法尚未开放",)"
      R"("body":"这页增量玩法还没有随当前版本正式开放，旧账会保留，但不能生成或结算新内容。","emphasis":["尚未开放"]})");
}

// Both lists answer what to hold back while the industry orders are not open, once by the start of
// the recipe id and once by the feature's name. Shadow pauses them as "off" does, and only "on"
// gives empty lists.
TEST(ReleaseContentPolicyTest, IndustryOrdersPauseUnlessOn) {
  for (const char* state : {"off", "shadow", "on"}) {
    const Value config = P::normalize_config(
        config_with((std::string(R"({"week2_industry_orders": ")") + state + "\"}").c_str(),
                    R"({"week2_industry_orders": 1})"));
    const bool on = std::string(state) == "on";
    EXPECT_EQ(canonical_json(P::paused_recipe_prefixes(config)), on ? "[]" : R"(["week2_industry_"])")
        << state;
    EXPECT_EQ(canonical_json(P::paused_release_features(config)), on ? "[]" : R"(["week2_industry_orders"])")
        << state;
  }
}

}  // namespace
}  // namespace tv
