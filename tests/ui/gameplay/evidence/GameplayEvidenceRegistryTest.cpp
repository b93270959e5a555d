// Evidence registry: which rules record for a command, the entries they write,
// the capped and indexed section, the beat query and the grain-market
// investigation's gate.

#include "ui/gameplay/evidence/GameplayEvidenceRegistry.h"

#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

// The text must be valid JSON, because the parse result is dereferenced without a check.
Value J(const char* text) { return *parse_json(text); }

// Builds the state the tests start from; just the active beat varies. Its other values come back
// in the expectations: absolute_day 4 becomes an entry's day, revision 1 its
// mainline_flow_revision, and "choice_active" its recorded_during_phase. The empty contracts list
// and the "woke" flag feed the state_match rows.
Value state_at_beat(const std::string& beat) {
  Value state = J(R"({"calendar_clock":{"absolute_day":4,"shichen":3},"story_flags":{"woke":true},
                      "market":{"contracts":[]},"unlocks":{"market":true},"weather":"drought_heat"})");
  state["mainline_flow"] = Value{{"revision", 1}, {"active_beat_id", beat}, {"phase", "choice_active"}};
  return state;
}

// Calls rule_matches directly, with no registry or stored section, so a failing row points at the
// matching itself. Each row pairs one rule with one command, and most conditions have a row that
// holds and one that fails.
TEST(GameplayEvidenceRegistryTest, RuleMatchingTable) {
  struct Row {
    const char* name;
    const char* rule;
    // Set to a beat other than the rule's to test the two relaxing keys. With b2 active and a rule
    // for b1, either key alone still refuses; the rule matches only when require_active_beat is
    // false and allow_future_beat_evidence is true.
    const char* active_beat;
    // Values are compared as text, so a rule's "2" matches a command's 2.0 and "true" matches
    // true. A key the command lacks reads as empty text, which is why a rule asking for an empty
    // origin matches a command without one.
    const char* command;
    // Matters to the result_match rows alone; the others pass an empty object. A rule wanting
    // direction "short" refuses a result that says "buy".
    const char* result;
    bool matches;
  } rows[] = {
      {"type differs", R"({"source_command":"market.sell"})", "b1", R"({"type":"market.buy"})", "{}", false},
      {"active beat required and held", R"({"source_command":"x","beat_id":"b1"})", "b1", R"({"type":"x"})",
       "{}", true},
      {"active beat required, other active", R"({"source_command":"x","beat_id":"b1"})", "b2",
       R"({"type":"x"})", "{}", false},
      {"require_active_beat false alone",
       R"({"source_command":"x","beat_id":"b1","require_active_beat":false})", "b2", R"({"type":"x"})", "{}",
       false},
      {"allow_future alone", R"({"source_command":"x","beat_id":"b1","allow_future_beat_evidence":true})",
       "b2", R"({"type":"x"})", "{}", false},
      {"both relaxed",
       R"({"source_command":"x","beat_id":"b1","require_active_beat":false,"allow_future_beat_evidence":true})",
       "b2", R"({"type":"x"})", "{}", true},
      {"no beat records anywhere", R"({"source_command":"x"})", "b9", R"({"type":"x"})", "{}", true},
      {"match compares as text", R"({"source_command":"x","match":{"plot_id":"2","ok":"true"}})", "b1",
       R"({"type":"x","plot_id":2.0,"ok":true})", "{}", true},
      {"match value differs", R"({"source_command":"x","match":{"plot_id":3}})", "b1",
       R"({"type":"x","plot_id":2})", "{}", false},
      {"missing command key reads empty", R"({"source_command":"x","match":{"origin":""}})", "b1",
       R"({"type":"x"})", "{}", true},
      {"result_match differs", R"({"source_command":"x","result_match":{"direction":"short"}})", "b1",
       R"({"type":"x"})", R"({"direction":"buy"})", false},
      {"result_match holds", R"({"source_command":"x","result_match":{"direction":"short"}})", "b1",
       R"({"type":"x"})", R"({"direction":"short"})", true},
      {"contracts empty wanted", R"({"source_command":"x","state_match":{"market_contracts_empty":true}})",
       "b1", R"({"type":"x"})", "{}", true},
      {"contracts open not wanted",
       R"({"source_command":"x","state_match":{"market_contracts_empty":false}})", "b1", R"({"type":"x"})",
       "{}", false},
      {"flag present", R"({"source_command":"x","state_match":{"story_flag_present":["woke"]}})", "b1",
       R"({"type":"x"})", "{}", true},
      {"flag present missing",
       R"({"source_command":"x","state_match":{"story_flag_present":["woke","fed"]}})", "b1",
       R"({"type":"x"})", "{}", false},
      {"flag absent but set", R"({"source_command":"x","state_match":{"story_flag_absent":"woke"}})", "b1",
       R"({"type":"x"})", "{}", false},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row name tells
  // which one broke.
  for (const Row& row : rows) {
    const bool got = GameplayEvidenceRegistry::rule_matches(J(row.rule), state_at_beat(row.active_beat),
                                                            J(row.command), J(row.result));
    EXPECT_EQ(got, row.matches) << row.name;
  }
}

TEST(GameplayEvidenceRegistryTest, ObservationWritesOneEntryPerMatchingRuleInOrder) {
  // The plain string among the rules checks that a rule which is not a record is passed over
  // without stopping those after it. The two farm.plant rules differ in what they leave out:
  // ev_first takes its choice from the command, and ev_second has no beat.
  const GameplayEvidenceRegistry registry(J(R"({"rules":[
      {"id":"ev_first","source_command":"farm.plant","beat_id":"b1","action_id":"rule_action","title":"规则标题",
       "payload":{"kind":"seed","crop":"old"},"payload_from_command":["crop","missing"],
       "payload_from_result":["crop"],"payload_from_state":["weather"]},
      "not a rule",
      {"id":"ev_second","source_command":"farm.plant","choice_id":"sow_early"},
      {"id":"ev_other","source_command":"market.sell"}]})"));
  const Value state = state_at_beat("b1");
  // The crop is "millet" here, "old" in the rule and "sorghum" in the result, so the payload shows
  // which source was written last.
  const Value command = J(R"({"type":"farm.plant","crop":"millet","mainline_choice_id":"cmd_choice"})");
  const Value result = J(R"({"success":true,"title":"下种","crop":"sorghum"})");

  // The first argument is empty, yet the entry comes out complete: day, beat and phase are read
  // from the second one.
  const Value out = registry.observe_command(Value::object(), state, command, result);
  const Value& entries = out["gameplay_evidence"]["entries"];
  // Stops the test on a wrong count, since the lines below index entries 0 and 1.
  ASSERT_EQ(entries.size(), 2u);
  const Value& first = entries[0];
  EXPECT_EQ(first["id"], "ev_first");
  EXPECT_EQ(first["beat_id"], "b1");
  EXPECT_EQ(first["source_command"], "farm.plant");
  EXPECT_EQ(first["action_id"], "rule_action");
  EXPECT_EQ(first["choice_id"], "cmd_choice");
  EXPECT_EQ(first["day"], 4);
  EXPECT_EQ(first["recorded_during_beat_id"], "b1");
  EXPECT_EQ(first["recorded_during_phase"], "choice_active");
  EXPECT_EQ(first["mainline_flow_revision"], 1);
  EXPECT_EQ(first["title"], "下种");  // the result's title wins over the rule's
  // Rule payload, then command keys, then result keys, then state keys.
  EXPECT_EQ(first["payload"], J(R"({"kind":"seed","crop":"sorghum","weather":"drought_heat"})"));
  EXPECT_EQ(entries[1]["choice_id"], "sow_early");  // the rule's choice wins
  EXPECT_EQ(entries[1]["beat_id"], "");
  const Value& section = out["gameplay_evidence"];
  // ev_second has no beat, so it is missing from by_beat, but it can still be found through
  // latest_by_id.
  EXPECT_EQ(section["by_beat"], J(R"({"b1":["ev_first"]})"));
  EXPECT_EQ(section["latest_by_id"]["ev_second"]["id"], "ev_second");

  // A failed or blocked command records nothing, even when a rule names it.
  EXPECT_TRUE(
      registry.observe_command(Value::object(), state, command, J(R"({"success":false,"blocked":true})"))
          .empty());
  // No rule matched: nothing.
  EXPECT_TRUE(registry.observe_command(Value::object(), state, J(R"({"type":"rest"})"), result).empty());
}

// Starts from a section that is exactly full, so one more entry must push out one old entry.
TEST(GameplayEvidenceRegistryTest, CapPushesOutOldestAndReindexes) {
  const GameplayEvidenceRegistry registry(
      J(R"({"rules":[{"id":"ev_new","source_command":"x","beat_id":"b1"}]})"));
  Value state = state_at_beat("b1");
  Value entries = Value::array();
  // The oldest entry has an id and a beat that no other entry shares. Once it is gone, both must
  // vanish from the indexes, which adding to the old indexes would not achieve.
  entries.push_back(Value{{"id", "ev_old"}, {"beat_id", "b_old"}});
  // Adds 79 entries numbered 1 to 79, which with ev_old makes 80. The new one would be the 81st,
  // so ev_old drops out and number 1 moves to the front.
  for (int i = 1; i < 80; ++i) entries.push_back(Value{{"id", "ev_mid"}, {"beat_id", "b1"}, {"n", i}});
  state["gameplay_evidence"] = Value{{"revision", 2}, {"entries", entries}};

  const Value section = registry.observe_command(Value::object(), state, J(R"({"type":"x"})"),
                                                 J(R"({"success":true})"))["gameplay_evidence"];
  ASSERT_EQ(section["entries"].size(), GameplayEvidenceRegistry::MAX_ENTRIES);
  EXPECT_EQ(section["entries"][0]["n"], 1);
  EXPECT_EQ(section["entries"].back()["id"], "ev_new");
  EXPECT_FALSE(section["by_beat"].contains("b_old"));
  EXPECT_FALSE(section["latest_by_id"].contains("ev_old"));
  // The 79 ev_mid entries give a single id in the list: a beat's index holds each id once, however
  // often it was recorded.
  EXPECT_EQ(section["by_beat"]["b1"], J(R"(["ev_mid","ev_new"])"));
  EXPECT_EQ(section["latest_by_id"]["ev_mid"]["n"], 79);  // the newest wins
}

// Feeds normalize_section sections of the wrong shape and expects a usable one each time: revision
// 2, an entries list and both indexes as objects.
TEST(GameplayEvidenceRegistryTest, NormalisationRepairsMalformedSections) {
  struct Row {
    const char* name;
    const char* raw;
    // Counts the entries that survive. In the third row, the empty id, the number 5 and the record
    // without an id are dropped, leaving "ok". Its empty beat does not disqualify it; it merely
    // stays out of by_beat.
    size_t entries;
  } rows[] = {
      {"not a record", R"("broken")", 0},
      {"wrong kinds", R"({"revision":7,"entries":{},"by_beat":[],"latest_by_id":3})", 0},
      {"entries without id and non-records dropped",
       R"({"entries":[{"id":""},5,{"beat_id":"b"},{"id":"ok","beat_id":""}],"by_beat":{"stale":["x"]}})", 1},
      {"the indexes stored ahead of the entries, no revision, a key of its own",
       R"({"latest_by_id":{"x":1},"by_beat":{"b":["x"]},"note":"kept","entries":[{"id":"x","beat_id":"b"}]})",
       1},
  };
  // No rules are needed, because build_snapshot works on what is already stored.
  const GameplayEvidenceRegistry registry(Value::object());
  for (const Row& row : rows) {
    const Value section = GameplayEvidenceRegistry::normalize_section(J(row.raw));
    // The overview is the section in normal form, key for key and in order.
    EXPECT_EQ(compact_json(registry.build_snapshot(Value{{"gameplay_evidence", J(row.raw)}})),
              compact_json(section))
        << row.name;
    // Holds for a stored 7 as well as for a missing revision: the number is set, not carried over.
    EXPECT_EQ(section["revision"], 2) << row.name;
    EXPECT_EQ(section["entries"].size(), row.entries) << row.name;
    EXPECT_TRUE(section["by_beat"].is_object() && section["latest_by_id"].is_object()) << row.name;
    // The "stale" beat was in the stored index but in no entry, so its absence shows that the
    // index is made from the entries.
    EXPECT_FALSE(section["by_beat"].contains("stale")) << row.name;
    EXPECT_FALSE(section["by_beat"].contains("")) << row.name;
  }
}

// An observation writes the stored section repaired with its entry added, in
// whatever form the section was stored: the same section, key for key and in
// order, as repairing it first and adding the entry after.
TEST(GameplayEvidenceRegistryTest, AnObservationWritesTheRepairedSectionWithItsEntry) {
  // Mixes two malformed items with 80 sound ones, and one without an id follows at the end. The
  // malformed ones must not count towards the cap: after repair 80 remain, and the observation
  // then pushes out number 0, not a sound entry too many.
  Value over_cap = J(R"({"revision":2,"entries":[{"id":""},7]})");
  for (int i = 0; i < 80; ++i)
    over_cap["entries"].push_back(Value{{"id", "ev_mid"}, {"beat_id", "b1"}, {"n", i}});
  over_cap["entries"].push_back(Value{{"beat_id", "b1"}});
  const Value rows[] = {
      J(R"("broken")"),
      J(R"({"revision":7,"entries":{},"by_beat":[],"latest_by_id":3})"),
      J(R"({"entries":[{"id":""},5,{"beat_id":"b"},{"id":"ok","beat_id":""}],"by_beat":{"stale":["x"]}})"),
      J(R"({"latest_by_id":{"x":1},"by_beat":{"b":["x"]},"note":"kept","entries":[{"id":"x","beat_id":"b"}]})"),
      over_cap,
  };
  const GameplayEvidenceRegistry registry(
      J(R"({"rules":[{"id":"ev_new","source_command":"x","beat_id":"b1"}]})"));
  for (const Value& raw : rows) {
    // Shortens the label, as the section over the cap would print at great length. This 80 is a
    // number of characters, not of entries.
    SCOPED_TRACE(compact_json(raw).substr(0, 80));
    Value state = state_at_beat("b1");
    state["gameplay_evidence"] = raw;
    const Value observed = registry.observe_command(Value::object(), state, J(R"({"type":"x"})"),
                                                    J(R"({"success":true})"))["gameplay_evidence"];
    // Guards the calls to back() below, which need a non-empty list.
    ASSERT_FALSE(observed["entries"].empty());
    EXPECT_EQ(observed["entries"].back()["id"], "ev_new");
    Value expected = GameplayEvidenceRegistry::normalize_section(raw);
    // The entry is borrowed from the observed section, so this test compares everything around it;
    // its own fields are checked in the test of matching rules. For the section over the cap this
    // makes 81 entries, and reindex is expected to trim them again.
    expected["entries"].push_back(observed["entries"].back());
    GameplayEvidenceRegistry::reindex(expected);
    EXPECT_EQ(compact_json(observed), compact_json(expected));
    EXPECT_LE(observed["entries"].size(), GameplayEvidenceRegistry::MAX_ENTRIES);
  }
}

// A stored index is appended to only when it is what a reindex gives; any
// other index is made anew. Either way the observation writes the same
// section as repairing the stored one and indexing it with the entry added.
TEST(GameplayEvidenceRegistryTest, AStoredIndexIsAppendedToOnlyWhenItIsWhatAReindexGives) {
  // The indexes should come out as b1 with a and b, b2 with a, and the newest a as number 3. Id a
  // sits under two beats and c under none, which gives the rows below something to get wrong.
  const Value in_form = GameplayEvidenceRegistry::normalize_section(J(R"({"entries":[
      {"id":"a","beat_id":"b1","n":1},{"id":"b","beat_id":"b1","n":2},
      {"id":"a","beat_id":"b2","n":3},{"id":"c","n":4}],"note":"kept"})"));
  // Copies in_form for each call, so a row carries one change and does not affect the next. The
  // path starts at the section's root: "/entries/3/id" reaches the fourth entry, the one with id
  // c.
  auto with = [&in_form](const char* pointer, const char* value) {
    Value section = in_form;
    section[Value::json_pointer(pointer)] = J(value);
    return section;
  };
  // Puts b in first and then copies the rest, giving the same contents in another key order. An
  // equality that ignores order would miss this, but the written section would differ as text.
  Value latest_reordered = in_form;
  latest_reordered["latest_by_id"] = J(R"({"b":{"id":"b","beat_id":"b1","n":2}})");
  for (const auto& [id, entry] : in_form["latest_by_id"].items())
    if (id != "b") latest_reordered["latest_by_id"][id] = entry;
  Value beats_reordered = in_form;
  beats_reordered["by_beat"] = J(R"({"b2":["a"],"b1":["a","b"]})");
  // This section is in normal form and is refused all the same: a new entry pushes out the oldest,
  // whose traces would stay in an index that was merely added to.
  Value full = J(R"({"revision":2,"entries":[]})");
  for (int i = 0; i < 80; ++i) full["entries"].push_back(Value{{"id", "ev_" + std::to_string(i)}, {"n", i}});
  full = GameplayEvidenceRegistry::normalize_section(full);
  // A missing revision still allows appending, as does an older one, because the revision says
  // nothing about whether the indexes fit the entries.
  Value no_revision = in_form;
  no_revision.erase("revision");

  struct Row {
    const char* name;
    Value raw;
    // Tells whether index_in_form should accept the stored indexes. One row stores 3.0 where the
    // entry has 3: equal as numbers but different once printed, so it counts as out of form.
    bool appended;
  } rows[] = {
      {"in form", in_form, true},
      {"an older revision", with("/revision", "1"), true},
      {"no revision", no_revision, true},
      {"a newest entry out of date", with("/latest_by_id/a/n", "1"), false},
      {"a newest entry's number stored as a real", with("/latest_by_id/a/n", "3.0"), false},
      {"the newest entries in another order", latest_reordered, false},
      {"an id not indexed", with("/latest_by_id", R"({"a":{"id":"a","beat_id":"b2","n":3}})"), false},
      {"a beat holding an id not its own", with("/by_beat/b2", R"(["a","c"])"), false},
      {"a beat's ids in another order", with("/by_beat/b1", R"(["b","a"])"), false},
      {"a beat's id stored as a number", with("/by_beat/b2", "[7]"), false},
      {"a beat left out", with("/by_beat", R"({"b1":["a","b"]})"), false},
      {"the beats in another order", beats_reordered, false},
      {"an entry without an id", with("/entries/3/id", R"("")"), false},
      {"an index of the wrong kind", with("/by_beat", "[]"), false},
      {"at the cap", full, false},
  };
  // Of the three rules only the first leaves an entry while b1 is active. Its id a is already
  // indexed, so appending also has to replace the newest a, not just add a new id.
  const GameplayEvidenceRegistry registry(J(R"({"rules":[{"id":"a","source_command":"x","beat_id":"b1"},
      {"source_command":"x","beat_id":"b1"},{"id":"d","source_command":"x","beat_id":"b3"}]})"));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Checks the choice itself; the comparison below cannot, since both ways must write the same
    // section.
    EXPECT_EQ(GameplayEvidenceRegistry::index_in_form(row.raw, 3), row.appended);
    Value state = state_at_beat("b1");
    state["gameplay_evidence"] = row.raw;
    const Value observed = registry.observe_command(Value::object(), state, J(R"({"type":"x"})"),
                                                    J(R"({"success":true})"))["gameplay_evidence"];
    const Value& entries = observed["entries"];
    ASSERT_GE(entries.size(), 1u);
    EXPECT_EQ(entries.back()["id"], "a");  // the rule without an id and the other beat's keep nothing
    Value expected = GameplayEvidenceRegistry::normalize_section(row.raw);
    expected["entries"].push_back(entries.back());
    GameplayEvidenceRegistry::reindex(expected);
    // Compares the printed form, so key order and the kind of number count as well as the values.
    EXPECT_EQ(compact_json(observed), compact_json(expected));
  }
}

TEST(GameplayEvidenceRegistryTest, LatestForBeat) {
  const GameplayEvidenceRegistry registry(Value::object());
  Value state = state_at_beat("b1");
  // Stored without a revision or indexes, so the queries have to manage with the entries alone.
  state["gameplay_evidence"] = J(R"({"entries":[
      {"id":"a","beat_id":"b1","n":1},
      {"id":"b","beat_id":"b1","n":2},
      {"id":"a","beat_id":"b1","n":3,"success":false},
      {"id":"c","beat_id":"b2","n":4}]})");
  EXPECT_EQ(registry.latest_for_beat(state, "b1")["n"], 2);  // newest of the beat, any id, failures skipped
  // The list narrows the search to id a. Number 3 is newer but marked as failed, so the answer
  // falls back to number 1.
  EXPECT_EQ(registry.latest_for_beat(state, "b1", J(R"(["a"])"))["n"], 1);
  // A beat without evidence gives an empty value, so callers test for empty.
  EXPECT_TRUE(registry.latest_for_beat(state, "b3").empty());
  EXPECT_TRUE(registry.has_evidence(state, "b2", "c"));
  // Id c exists, but under b2: the beat and the id must match on the same entry.
  EXPECT_FALSE(registry.has_evidence(state, "b1", "c"));
}

TEST(GameplayEvidenceRegistryTest, InvestigationGate) {
  const GameplayEvidenceRegistry registry(Value::object());
  // Satisfies every condition of the gate: the right beat, an unlocked market and a price history.
  // Each refusal can then be traced to what its row takes away.
  const Value ready = [] {
    Value s = state_at_beat("beat_weather_market_plan");
    s["market"]["price_history"] = J(R"([{"day":1,"wheat_price":30},{"day":2,"wheat_price":38}])");
    return s;
  }();
  const Value good = J(R"({"type":"weather_market.investigate","action_id":"inspect_weather_and_price",
                           "origin":"grain_market_page"})");
  // Takes its value by copy, so ready and good stay as they are. It sets top-level keys only,
  // which is why the nested market changes below are made by hand.
  auto with = [](Value v, const char* key, Value x) {
    v[key] = std::move(x);
    return v;
  };
  Value closed = ready;
  closed["unlocks"]["market"] = false;
  Value no_history = ready;
  no_history["market"]["price_history"] = Value::array();
  struct Row {
    const char* name;
    Value state;
    Value command;
    // The title identifies which check refused. The first row's state has no price history either,
    // yet expects the title for the wrong beat, so the beat has to be checked before the price. A
    // snapshot of 0 in the command is taken as given and refused, although the history offers 38.
    const char* title;
  } rows[] = {
      {"other beat", state_at_beat("beat_first_field"), good, "时机未到"},
      {"home page origin", ready, with(good, "origin", "village_home"), "先到行情页调查"},
      {"market locked", closed, good, "粮市未开"},
      {"snapshot 0 beats history", ready, with(good, "wheat_price_snapshot", 0), "缺少粮价"},
      {"no price anywhere", no_history, good, "缺少粮价"},
  };
  // settle takes the rolls by mutable reference, so it needs a named variable even though the list
  // is empty.
  Value rolls = Value::array();
  for (const Row& row : rows) {
    const Value preview = registry.preview(row.state, row.command);
    EXPECT_FALSE(preview["available"].get<bool>()) << row.name;
    EXPECT_EQ(preview["title"], row.title) << row.name;
    // Sends the refused command through settle as well: the gate must hold there too, with the
    // same title as the preview and no effects, in case a command is settled without being
    // previewed.
    const Value settled = registry.settle(row.state, row.command, rolls);
    EXPECT_TRUE(settled["effects"].empty()) << row.name;
    EXPECT_EQ(settled["result"]["title"], row.title) << row.name;
    EXPECT_TRUE(settled["result"]["blocked"].get<bool>()) << row.name;
  }

  EXPECT_TRUE(registry.preview(ready, good)["available"].get<bool>());
  const Value settled = registry.settle(ready, good, rolls);
  EXPECT_EQ(settled["result"]["title"], "天象与粮价合到账上");
  EXPECT_EQ(settled["result"]["wheat_price"], 38);  // the newest history record
  EXPECT_EQ(settled["result"]["weather_id"], "drought_heat");
  // Neither the state nor the command mentions a panic level, so this is the value reported
  // without one.
  EXPECT_EQ(settled["result"]["panic_level"], "low");
  ASSERT_EQ(settled["effects"].size(), 1u);  // the narration only: no time, no stock
  EXPECT_EQ(settled["effects"]["narration"]["title"], "天象与粮价合到账上");
  // A snapshot in the command wins over the history, so 41 is reported and not 38. Together with
  // the row for snapshot 0 this covers both a usable and an unusable one.
  EXPECT_EQ(registry.settle(ready, with(good, "wheat_price_snapshot", 41), rolls)["result"]["wheat_price"],
            41);

  // Types the registry does not handle are refused.
  EXPECT_FALSE(registry.preview(ready, J(R"({"type":"market.buy"})"))["available"].get<bool>());
  // settle has to refuse by itself here too, with the state otherwise ready, so the command type
  // alone decides.
  EXPECT_FALSE(registry.settle(ready, J(R"({"type":"market.buy"})"), rolls)["result"]["success"].get<bool>());
}

}  // namespace
}  // namespace tv
