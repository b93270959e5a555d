/*
 * Runs the story appliers on small in-memory states and checks what they leave behind. The first
 * table holds state, effect value and expected result as JSON text, with apply_key choosing the
 * applier by effect key; a second table does the same for the records built from a command and its
 * result. The separate tests cover what one row can't show: log bounds, text limits, members
 * joining and leaving, and the first-hour hand-over. An EffectApplyContext is built over a test's
 * state and the appliers write through it, so the outcome is read from that same variable. Where
 * an applier relies on another module, the test first sets a lambda in ctx.hooks that stands in
 * for it and counts or captures the calls.
 */
#include "ui/gameplay/core/StoryLogAppliers.h"

#include <gtest/gtest.h>

#include "engine/core/Text.h"

#include <string>

#include "engine/core/Value.h"

namespace tv {
namespace {

// The text must be valid JSON, as the parse result is dereferenced without a check.
Value J(const char* text) { return *parse_json(text); }

// Only the top level is a subset check: state keys that the row doesn't name are ignored, but each
// named value is compared whole, so an extra key nested inside it fails. A missing key ends the
// check for that row, leaving its later keys uncompared.
void expect_subset(const Value& state, const Value& expected, const std::string& row) {
  for (const auto& [key, want] : expected.items()) {
    const Value* got = find(state, key);
    ASSERT_NE(got, nullptr) << row << ": missing " << key;
    EXPECT_TRUE(values_equal(*got, want))
        << row << ": " << key << " is " << canonical_json(*got) << ", want " << canonical_json(want);
  }
}

// Returns void because FAIL() needs that. Each branch returns its applier's void call, so the end
// is reached only when no key matched. A new effect key in the table needs a branch here.
void apply_key(EffectApplyContext& ctx, const std::string& key, const Value& value) {
  using S = StoryLogAppliers;
  if (key == "set_flag") return S::apply_set_flag(ctx, value);
  if (key == "unlock") return S::apply_unlock(ctx, value);
  if (key == "story_script_change") return S::apply_story_script_change(ctx, value);
  if (key == "story_side_change") return S::apply_story_side_change(ctx, value);
  if (key == "milestone_gossip") return S::apply_milestone_gossip(ctx, value);
  if (key == "narration") return S::append_event_log(ctx, value);
  if (key == "member_departure") return S::apply_member_departure(ctx, value);
  // This leaves only the helper. The calling test goes on to compare the state, so a mistyped key
  // may report a second failure there.
  FAIL() << "no applier for " << key;
}

// The name also becomes part of the test's name, so it must be unique in its table and use only
// letters, digits and underscores.
struct StoryCase {
  const char* name;
  const char* state;
  const char* key;
  const char* value;
  // Lists just the top-level keys to check, each with its complete value.
  const char* expected;
};

class StoryLogAppliersTable : public ::testing::TestWithParam<StoryCase> {};

TEST_P(StoryLogAppliersTable, AppliesEffectToState) {
  const StoryCase& c = GetParam();
  Value state = J(c.state);
  // The context works on this variable, so the state must be declared first and outlive it.
  EffectApplyContext ctx(state);
  apply_key(ctx, c.key, J(c.value));
  expect_subset(state, J(c.expected), c.name);
}

// Some rows turn on small conversions. The chronicle entry with node_id 1 matches the stored "1"
// and replaces it in place, so v goes from 1 to 2 and entry b stays second. A choice id of 3 is
// stored as "3". The narration's own day 99 and hours 0 give way to the clock's 3 and 7. A log
// entry made without a clock gets day 1. A list stored as the text "broken" becomes an empty list.
// In the departure list, "junk" and the empty id are passed over while zu is still handled.
const StoryCase kCases[] = {
    {"flags_from_list", R"({})", "set_flag", R"(["a", "b"])", R"({"story_flags": {"a": true, "b": true}})"},
    {"same_flag_twice", R"({"story_flags": {"a": true}})", "set_flag", R"("a")",
     R"({"story_flags": {"a": true}})"},
    {"unlock_without_roster", R"({})", "unlock", R"("tech_clean_water_knowledge")",
     R"({"unlocks": {"tech_clean_water_knowledge": true}})"},
    {"script_already_read_then_skipped",
     R"({"read_story_script_ids": ["s1"], "skipped_story_script_ids": []})", "story_script_change",
     R"({"read_script_id": "s1", "skipped": true, "read_node_id": "n1"})",
     R"({"read_story_script_ids": ["s1"], "skipped_story_script_ids": ["s1"], "read_story_node_ids": ["n1"],
         "skipped_story_node_ids": ["n1"], "story_branch_choices": {}, "reputation_events": []})"},
    {"script_choice_and_summary", R"({"read_story_script_ids": "broken"})", "story_script_change",
     R"({"selected_choice_id": "c2", "selected_script_id": "s3", "pending_summary": {"title": "夜谈"}})",
     R"({"read_story_script_ids": [], "selected_story_choice_id": "c2", "story_branch_choices": {"s3": "c2"},
         "pending_story_summary": {"title": "夜谈"}})"},
    {"chronicle_upsert_in_place",
     R"({"story_chronicle_entries": [{"script_id": "a", "node_id": "1", "v": 1}, {"script_id": "b", "node_id": "1"}]})",
     "story_script_change", R"({"chronicle_entry": {"script_id": "a", "node_id": 1, "v": 2}})",
     R"({"story_chronicle_entries": [{"script_id": "a", "node_id": 1, "v": 2}, {"script_id": "b", "node_id": "1"}]})"},
    {"side_completed_clears_active_arc",
     R"({"calendar_clock": {"absolute_day": 8}, "side_story_state": {"active_arc_id": "arc1"}})",
     "story_side_change", R"({"arc_id": "arc1", "completed": true, "scene_id": "s9"})",
     R"({"side_story_state": {"active_arc_id": "", "read_arc_ids": ["arc1"], "completed_arc_ids": ["arc1"],
         "active_scene_id": "s9",
         "arc_states": {"arc1": {"read_scene_ids": [], "pending_scene_ids": [], "selected_choices": {},
                                 "last_scene_id": "s9"}},
         "arc_log": [{"arc_id": "arc1", "scene_id": "s9", "title": "经营侧线", "body": "", "completed": true,
                      "day": 8}]}})"},
    {"side_no_activate_keeps_active_arc", R"({"side_story_state": {"active_arc_id": "other"}})",
     "story_side_change",
     R"({"arc_id": "arc2", "activate_arc": false, "pending_scene_id": "p1", "read_scene_id": "r1",
         "selected_choice_key": "k", "selected_choice_id": 3, "title": "井边"})",
     R"({"side_story_state": {"active_arc_id": "other", "read_arc_ids": ["arc2"],
         "arc_states": {"arc2": {"read_scene_ids": ["r1"], "pending_scene_ids": ["p1"],
                                 "selected_choices": {"k": "3"}, "last_scene_id": ""}},
         "arc_log": [{"arc_id": "arc2", "scene_id": "", "title": "井边", "body": "", "completed": false,
                      "day": 1}]}})"},
    {"side_without_arc_does_nothing", R"({"side_story_state": {"x": 1}})", "story_side_change",
     R"({"scene_id": "s"})", R"({"side_story_state": {"x": 1}})"},
    {"gossip_second_for_same_milestone_ignored",
     R"({"recent_milestone_gossip": [{"milestone_id": "m1", "trigger_day": 1, "speaker": "村民"}]})",
     "milestone_gossip", R"({"milestone_id": "m1", "speaker": "李婶"})",
     R"({"recent_milestone_gossip": [{"milestone_id": "m1", "trigger_day": 1, "speaker": "村民"}]})"},
    {"gossip_default_speaker", R"({"calendar_clock": {"absolute_day": 5}})", "milestone_gossip",
     R"({"milestone_id": "m2"})",
     R"({"recent_milestone_gossip": [{"milestone_id": "m2", "trigger_day": 5, "speaker": "村民"}]})"},
    {"narration_stamped_with_clock", R"({"calendar_clock": {"absolute_day": 3, "shichen": 7}})", "narration",
     R"({"title": "粮市过夜", "day": 99, "hours_passed": 0, "surface": true})",
     R"({"event_log": [{"title": "粮市过夜", "day": 3, "hours_passed": 7, "surface": true}]})"},
    {"departure_of_unowned_member",
     R"({"roster": {"owned_member_ids": ["vuz"], "member_states": {"zu": "hired"}, "assignments": {"zu": "farm"}},
         "manor": {"night_raid": {"defender_slots": {"gate": "zu", "wall": "vuz"}}}})",
     "member_departure", R"([{"member_id": "zu", "reason": "release"}, "junk", {"member_id": ""}])",
     R"({"roster": {"owned_member_ids": ["vuz"], "member_states": {"zu": "known"}, "assignments": {}},
         "manor": {"night_raid": {"defender_slots": {"gate": "", "wall": "vuz"}}}})"},
};

// Uses the row name as the test suffix, so a failing row can be picked out and run alone by name.
INSTANTIATE_TEST_SUITE_P(Rows, StoryLogAppliersTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The three logs differ in both length and direction: events keep 50 and gossip keeps 10, both
// oldest first, while the arc log keeps 12 with the newest first. Each loop adds exactly one entry
// more than its log holds.
TEST(StoryLogAppliersTest, LogsKeepTheirBoundsAndOrder) {
  Value state = J(R"({"calendar_clock": {"absolute_day": 2, "shichen": 1}})");
  EffectApplyContext ctx(state);
  for (int i = 0; i < 51; ++i) StoryLogAppliers::append_event_log(ctx, Value{{"n", i}});
  ASSERT_EQ(state["event_log"].size(), 50u);
  EXPECT_EQ(get_int(state["event_log"][0], "n"), 1);  // oldest first, the first one dropped
  EXPECT_EQ(get_int(state["event_log"][49], "n"), 50);

  // Scenes "0" to "12" make thirteen entries. New ones go in at the front, so "0" drops off the
  // back, leaving "12" at index 0 and "1" at index 11.
  for (int i = 0; i < 13; ++i) {
    StoryLogAppliers::apply_story_side_change(ctx, Value{{"arc_id", "arc"}, {"scene_id", std::to_string(i)}});
  }
  // Taken after the loop, so no later insertion can move the array under this reference.
  const Value& arc_log = state["side_story_state"]["arc_log"];
  ASSERT_EQ(arc_log.size(), 12u);
  EXPECT_EQ(arc_log[0]["scene_id"], "12");  // newest first
  EXPECT_EQ(arc_log[11]["scene_id"], "1");

  // The ids must differ, because a second gossip for the same milestone is ignored and the log
  // would never fill. With m0 to m10 added, m0 is the one dropped.
  for (int i = 0; i < 11; ++i) {
    StoryLogAppliers::apply_milestone_gossip(ctx, Value{{"milestone_id", "m" + std::to_string(i)}});
  }
  ASSERT_EQ(state["recent_milestone_gossip"].size(), 10u);
  EXPECT_EQ(state["recent_milestone_gossip"][0]["milestone_id"], "m1");
}

// Inputs are the state, the command and the command's result, since a record draws on all three.
struct ActionCase {
  const char* name;
  const char* state;
  const char* command;
  const char* result;
  const char* expected;  // the whole record
};

class ActionRecordTable : public ::testing::TestWithParam<ActionCase> {};

// Compares the whole record, unlike the subset check above, so a field that shouldn't have been
// copied fails the row as well as a missing one.
TEST_P(ActionRecordTable, BuildsRecord) {
  const ActionCase& c = GetParam();
  const Value record = StoryLogAppliers::build_action_record(J(c.state), J(c.command), J(c.result));
  EXPECT_EQ(canonical_json(record), canonical_json(J(c.expected))) << c.name;
}

// The rows trace how fields are filled in. A harvest without a plot takes affected_plot_id 2 from
// the farm's selected plot, while an explicit plot_id of 3.0 wins over that selection and is
// stored as 3. A slot_index of 1 becomes the text "1". A result with advanced set counts as
// success, and its title comes from the node when it has none of its own. Plot 0 is copied but
// gives no affected plot. Without a clock, the day is 1 and the hours are 0.
const ActionCase kActionCases[] = {
    {"harvest_without_plot_uses_selected",
     R"({"calendar_clock": {"absolute_day": 4, "shichen": 6}, "farm": {"selected_plot_id": 2}})",
     R"({"type": "farm.harvest_plot", "crop_id": "sweet_potato"})", R"({"success": true, "title": "收红薯"})",
     R"({"type": "farm.harvest_plot", "day": 4, "hours_passed": 6, "success": true, "blocked": false,
         "crop_id": "sweet_potato", "affected_plot_id": 2, "title": "收红薯"})"},
    {"explicit_plot", R"({"farm": {"selected_plot_id": 2}})",
     R"({"type": "farm.harvest_plot", "plot_id": 3.0, "slot_index": 1})",
     R"({"success": false, "blocked": true})",
     R"({"type": "farm.harvest_plot", "day": 1, "hours_passed": 0, "success": false, "blocked": true,
         "slot_index": "1", "plot_id": 3, "affected_plot_id": 3})"},
    {"advanced_counts_as_success_node_title", R"({})", R"({"type": "story.advance", "node_id": "wake"})",
     R"({"advanced": true, "node": {"title": "醒来"}})",
     R"({"type": "story.advance", "day": 1, "hours_passed": 0, "success": true, "blocked": false,
         "node_id": "wake", "title": "醒来"})"},
    {"zero_plot_not_affected", R"({})", R"({"type": "market.buy", "plot_id": 0})", R"({})",
     R"({"type": "market.buy", "day": 1, "hours_passed": 0, "success": false, "blocked": false, "plot_id": 0})"},
};

INSTANTIATE_TEST_SUITE_P(Rows, ActionRecordTable, ::testing::ValuesIn(kActionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StoryLogAppliersTest, ActionLogKeepsFifty) {
  Value state = Value::object();
  EffectApplyContext ctx(state);
  // Types t0 to t51 are two more than the log keeps, so t0 and t1 go and t2 comes first. The empty
  // result shows that a command is logged even when nothing is known of its outcome.
  for (int i = 0; i < 52; ++i) {
    StoryLogAppliers::record_action(ctx, Value{{"type", "t" + std::to_string(i)}}, Value::object());
  }
  ASSERT_EQ(state["action_log"].size(), 50u);
  EXPECT_EQ(state["action_log"][0]["type"], "t2");
}

// Found by attack: refused commands were logged with the full text of every
// copied key, so 1,000 commands with 40 KB fields made a 52 MB save. Logged
// texts are cut (never inside a character) and a record stays small whatever
// the command carries.
TEST(StoryLogAppliersTest, ActionRecordsStaySmallWhateverTheCommandCarries) {
  // Far longer than any text limit, and reused below for many keys at once, so both the limit on
  // one text and the limit on a whole record come into play.
  const std::string huge_id(40000, 'x');
  std::string chinese;
  // Each of these characters takes three bytes in UTF-8, 900 bytes in all, so a cut made by byte
  // count could land inside one.
  for (int i = 0; i < 300; ++i) chinese += "粮";
  Value command = Value{{"type", std::string(100000, 't')}, {"item_id", chinese}, {"choice_id", huge_id}};
  for (const char* key : {"action_id", "tool_id", "node_id", "script_id", "member_id", "recipe_id", "arc_id"})
    command[key] = huge_id;
  // An array where an id is expected: the size bound must also hold for values that aren't plain
  // strings.
  command["order_id"] = Value::array({huge_id, huge_id});
  const Value result = Value{{"success", false}, {"blocked", true}, {"title", huge_id}};

  Value state = Value::object();
  EffectApplyContext ctx(state);
  // Ten more than the log keeps, so it is full and each record left in it came from this oversized
  // command.
  for (int i = 0; i < 60; ++i) StoryLogAppliers::record_action(ctx, command, result);
  const Value& log = state["action_log"];
  ASSERT_EQ(log.size(), 50u);
  const Value& record = log[0];
  // This allows 8 KB a record on average, 409,600 bytes in all. It measures the serialised log, so
  // it also covers values that the text loop below skips.
  EXPECT_LT(canonical_json(log).size(), 50u * 8 * 1024) << "the whole log stays within a few hundred KB";
  size_t texts = 0;
  // Only string members are measured here, and the type check has to come before get_ref, which
  // requires the value to hold a string.
  for (const auto& [key, value] : record.items()) {
    if (!value.is_string()) continue;
    const std::string& text = value.get_ref<const std::string&>();
    EXPECT_TRUE(utf8_valid(text)) << key << " was cut inside a character";
    EXPECT_LE(text_length(text), StoryLogAppliers::ACTION_TEXT_LIMIT + 1) << key;
    texts += text_length(text);
  }
  // The two limits work together: one holds each text, the other holds their sum, so a command
  // with many fields that each fit can't add up to a large record.
  EXPECT_LE(texts, StoryLogAppliers::ACTION_RECORD_TEXT_LIMIT + 30);
  // An exact match with text_cut shows that the id keeps its beginning and is cut by the shared
  // helper's rule.
  EXPECT_EQ(record["item_id"], text_cut(chinese, StoryLogAppliers::ACTION_TEXT_LIMIT));
  EXPECT_TRUE(starts_with(get_string(record, "type"), "ttt"));

  // Ordinary ids are kept as they are.
  const Value plain = StoryLogAppliers::build_action_record(
      Value::object(), Value{{"type", "farm.plant_crop"}, {"crop_id", "sweet_potato"}},
      Value{{"title", "下种"}});
  // Short values must come through unchanged, since the cutting applies only past the limits.
  EXPECT_EQ(plain["crop_id"], "sweet_potato");
  EXPECT_EQ(plain["title"], "下种");
}

// Roster and squad stand-ins that follow the module rules the appliers rely on:
// members in roster order join when their story unlock is open; the squad's
// change operation replaces plain keys and removes a departing member.
class MembersTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the hooks, the state and the call count
  // start afresh. The lambdas capture this, which is sound because the context holding them is a
  // member of the same object.
  void SetUp() override {
    ctx.hooks.roster_reconcile_story_unlocks = [this](Value& s) {
      Value joined = Value::array();
      Value& roster = ensure_dict(s, "roster");
      for (const Value& member : roster_config["members"]) {
        const std::string id = member["id"];
        // A closed or missing unlock leaves the member out altogether: neither owned nor given a
        // state.
        if (!get_bool(dict_ref(s, "unlocks"), get_string(member, "story_unlock_key"))) continue;
        Value& owned = ensure_array(roster, "owned_member_ids");
        // Guards against owning a member twice. One who is already owned isn't reported as joined
        // again, so a repeated unlock doesn't ask for a second squad place.
        if (std::find(owned.begin(), owned.end(), Value(id)) == owned.end()) {
          owned.push_back(id);
          joined.push_back(id);
        }
        // Runs for each unlocked member, new or not. The applier can still lower this to "hired"
        // afterwards when the squad has no room.
        ensure_dict(roster, "member_states")[id] = "active";
      }
      // Holds only the ids added in this call; an empty array means that nobody new came.
      return joined;
    };
    // A change is either a removal or a set of plain keys, never both: the removal branch returns
    // before any other key is read.
    ctx.hooks.squad_apply_change = [this](Value& s, const Value& change) {
      ++squad_calls;
      Value& squad = ensure_dict(s, "squad");
      if (has(change, "remove_member_id")) {
        const std::string id = change["remove_member_id"];
        // Builds a new list instead of erasing from the one being walked.
        Value kept = Value::array();
        for (const Value& m : array_ref(squad, "active_member_ids")) {
          if (m != id) kept.push_back(m);
        }
        squad["active_member_ids"] = kept;
        // The slot keeps its key and only the holder is blanked. The loop variable refers into the
        // squad, so assigning to it changes the state itself.
        for (auto& [slot, holder] : ensure_dict(squad, "positions").items()) {
          if (holder == id) holder = "";
        }
        ensure_dict(squad, "equipment").erase(id);
        return;
      }
      // Each key replaces the old value whole, so a change to the active list or the positions
      // must carry the complete new value, not just the added member.
      for (const auto& [key, value] : change.items()) squad[key] = value;
    };
  }

  Value roster_config = J(R"({"members": [{"id": "doz", "story_unlock_key": "unlock_doz"},
                                          {"id": "zu", "story_unlock_key": "unlock_zu"}]})");
  // Five slots at most, with 1 and 2 taken and 3 locked, so 4 is the first one open to a newcomer
  // and 5 the only other.
  Value state = J(R"({"roster": {"owned_member_ids": ["vuz"], "member_states": {"vuz": "active"}},
                      "squad": {"active_member_ids": ["vuz", "a"], "positions": {"1": "vuz", "2": "a"},
                                "locked_slots": [3], "max_active_slots": 5}})");
  // Members are initialised in the order they are declared, so this has to stay below the state it
  // is built over.
  EffectApplyContext ctx{state};
  int squad_calls = 0;
};

// Slots 1 and 2 are held and 3 is locked, so doz lands in 4 and is added at the end of the active
// list.
TEST_F(MembersTest, UnlockedCoreMemberTakesFirstFreeUnlockedSlot) {
  StoryLogAppliers::apply_unlock(ctx, Value("unlock_doz"));
  EXPECT_EQ(state["squad"]["positions"]["4"], "doz");
  EXPECT_EQ(canonical_json(state["squad"]["active_member_ids"]), R"(["vuz","a","doz"])");
  EXPECT_EQ(state["roster"]["member_states"]["doz"], "active");
  // The position and the active list must arrive in one change, so the squad isn't left with one
  // updated and not the other.
  EXPECT_EQ(squad_calls, 1);
}

TEST_F(MembersTest, NoFreeSlotLeavesMemberHired) {
  state["squad"]["positions"] = J(R"({"1": "vuz", "2": "a", "4": "b", "5": "c"})");
  // The unlock is given as a list this time, a form apply_unlock accepts as well as a bare string.
  StoryLogAppliers::apply_unlock(ctx, J(R"(["unlock_doz"])"));
  EXPECT_EQ(state["roster"]["member_states"]["doz"], "hired");
  EXPECT_EQ(canonical_json(state["squad"]["active_member_ids"]), R"(["vuz","a"])");
}

// The key opens no member in the roster configuration, so the reconcile hook returns an empty list
// and the squad must not be touched at all.
TEST_F(MembersTest, UnlockBringingNobodySkipsTheSquad) {
  StoryLogAppliers::apply_unlock(ctx, Value("unrelated"));
  EXPECT_EQ(squad_calls, 0);
}

// A departing member can be referred to from several sections at once. This sets up zu in the
// roster, a squad slot and an active station, then checks that each of them lets go.
TEST_F(MembersTest, DepartureEndsStationAndClearsEverywhere) {
  state["calendar_clock"] = J(R"({"absolute_day": 12, "shichen": 0})");
  state["roster"]["owned_member_ids"].push_back("zu");
  state["roster"]["contracts"] = J(R"({"zu": {"type": "short"}})");
  state["roster"]["unpaid_days"] = J(R"({"zu": 2})");
  state["squad"]["positions"]["2"] = "zu";
  state["explore"] =
      J(R"({"station": {"active": true, "member_id": "zu", "member_name": "阿竹", "node_id": "salt_flat",
                                       "start_day": 3, "last_yield_day": 20, "duration_days": 5,
                                       "delivered_rewards": {"crude_salt": 4}},
                           "travel_log": []})");
  // The lambdas below fill these by reference, so the departure has to run within this test body.
  Value farm_change;
  Value explore_change;
  int runtime_refreshes = 0;
  ctx.hooks.farm_apply_change = [&](Value&, const Value& change) { farm_change = change; };
  ctx.hooks.explore_apply_change = [&](Value& s, const Value& change) {
    explore_change = change;
    s["explore"]["station"] = change["station"];
  };
  ctx.hooks.roster_refresh_runtime_effects = [&](Value&) { ++runtime_refreshes; };

  // A single object here, where the table row passes a list; both forms are accepted.
  StoryLogAppliers::apply_member_departure(ctx, J(R"({"member_id": "zu", "reason": "unpaid"})"));

  EXPECT_EQ(canonical_json(state["roster"]["owned_member_ids"]), R"(["vuz"])");
  EXPECT_FALSE(has(state["roster"]["contracts"], "zu"));
  EXPECT_FALSE(has(state["roster"]["unpaid_days"], "zu"));
  // The member stays on record as "known" rather than vanishing from the roster's states.
  EXPECT_EQ(state["roster"]["member_states"]["zu"], "known");
  EXPECT_EQ(state["squad"]["positions"]["2"], "");
  // The farm is handed the leaver's id and does its own clearing, so the applier needn't know
  // which plots that member managed.
  EXPECT_EQ(get_string(farm_change, "clear_manager_id"), "zu");
  const Value& result = explore_change["station_last_result"];
  EXPECT_EQ(result["status"], "departed");
  EXPECT_EQ(get_int(result, "days_served"), 5);  // 17 days since the start, held to the term
  // Comes from the clock's day 12, not from the station's last_yield_day of 20.
  EXPECT_EQ(get_int(result, "completed_day"), 12);
  // The station carries a node_id but no name for it, so the result falls back to a general label
  // instead of showing the raw id.
  EXPECT_EQ(result["node_name"], "驻点");
  // Goods already delivered stay credited after an early end, while the completion reward below
  // reads as none.
  EXPECT_EQ(canonical_json(result["delivered_rewards"]), R"({"crude_salt":4})");
  EXPECT_EQ(result["reward_text"], "已送达物资保留");
  EXPECT_EQ(result["completion_reward_text"], "暂无");
  EXPECT_TRUE(get_bool(result, "unread"));
  // The line is put together from the station's member_name and the same wording as reward_text,
  // so a change to either text has to be made here too.
  EXPECT_EQ(explore_change["append_travel_log"], "阿竹因合约或欠薪离庄，驻守中止，已送达物资保留。");
  EXPECT_EQ(runtime_refreshes, 1);
}

// The hand-over is called after every flag, so it must do nothing before the first hour is
// complete and must not repeat its work afterwards.
TEST(StoryLogAppliersTest, FirstHourHandoverRunsOnceAndCompletesLater) {
  Value state = J(R"({"calendar_clock": {"absolute_day": 9, "shichen": 4}, "story_flags": {}})");
  EffectApplyContext ctx(state);
  int summaries = 0;
  ctx.hooks.longform_reconcile_start = [](const Value&) { return J(R"({"phase_id": "survival"})"); };
  ctx.hooks.longform_write_first_hour_final_summary = [&](Value&) { ++summaries; };

  StoryLogAppliers::apply_set_flag(ctx, Value("other"));
  StoryLogAppliers::first_hour_handover(ctx);
  // An unrelated flag must leave no trace, since a start day written too early would be kept later
  // on.
  EXPECT_FALSE(has(state, "longform_start_day"));

  StoryLogAppliers::apply_set_flag(ctx, Value("chapter1_first_hour_complete"));
  StoryLogAppliers::first_hour_handover(ctx);
  // The start day is taken from the clock at the moment of the hand-over, here day 9.
  EXPECT_EQ(get_int(state, "longform_start_day"), 9);
  EXPECT_EQ(state["chapter1_phase"]["phase_id"], "survival");
  EXPECT_TRUE(get_bool(state["story_flags"], "chapter1_day30_summary_completed"));

  StoryLogAppliers::apply_set_flag(ctx, Value("later"));
  StoryLogAppliers::first_hour_handover(ctx);
  // Three hand-over calls have run by now but only the second wrote a summary; the completed flag
  // it set holds the third one back.
  EXPECT_EQ(summaries, 1);

  // A save where the flag was set but the hand-over never ran is completed by any later flag.
  Value saved = J(R"({"story_flags": {"chapter1_first_hour_complete": true}, "longform_start_day": 2})");
  // This context has no hooks set, so the hand-over must also finish when those modules aren't
  // connected.
  EffectApplyContext later(saved);
  StoryLogAppliers::apply_set_flag(later, Value("x"));
  StoryLogAppliers::first_hour_handover(later);
  // A start day already in the save is kept, so finishing the hand-over late doesn't move the
  // beginning of the long game.
  EXPECT_EQ(get_int(saved, "longform_start_day"), 2);
  EXPECT_TRUE(get_bool(saved["story_flags"], "chapter1_day30_summary_completed"));
}

}  // namespace
}  // namespace tv
