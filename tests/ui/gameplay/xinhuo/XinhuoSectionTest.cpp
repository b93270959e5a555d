// The xinhuo record: a broken save repaired on load, and the change applier's
// floors, caps and one-way lists.

#include "ui/gameplay/xinhuo/XinhuoSection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace tv {
namespace {

// The record goes in raw, without normalising, so a row can start from a broken one and show that
// apply_change repairs it first.
Value applied(Value record, const Value& change) {
  Value state = Value{{"xinhuo", std::move(record)}};
  XinhuoSection::apply_change(state, change);
  return state["xinhuo"];
}

TEST(XinhuoSectionTest, ABrokenRecordLoadsRepaired) {
  // Anything that is not a record is replaced by a fresh one as a whole.
  EXPECT_EQ(XinhuoSection::normalize("junk"), XinhuoSection::initial_record());
  // Numbers out of range are pulled to the nearest bound, for example 7 drops to 3 and batch 9 to
  // 4. A value of the wrong kind is replaced by an empty one, so the lone string does not become a
  // list of one. Good values such as activated and day 12 are kept.
  const Value r = XinhuoSection::normalize(Value{{"activated", true},
                                                 {"points", -4},
                                                 {"dew_current", 7},
                                                 {"dew_max", 9},
                                                 {"unlocked_batch", 9},
                                                 {"toast_seq", -2},
                                                 {"redeemed_item_ids", "magnifying_glass"},
                                                 {"earned_milestones", Value::array()},
                                                 {"daily_practice_day", 12}});
  EXPECT_EQ(r["activated"], true);
  EXPECT_EQ(r["points"], 0);
  EXPECT_EQ(r["dew_current"], 3);
  EXPECT_EQ(r["dew_max"], 3);
  EXPECT_EQ(r["unlocked_batch"], 4);
  EXPECT_EQ(r["toast_seq"], 0);
  EXPECT_EQ(r["redeemed_item_ids"], Value::array());
  EXPECT_EQ(r["earned_milestones"], Value::object());
  EXPECT_EQ(r["daily_practice_day"], 12);
  // Every field of a fresh record is present.
  const Value fresh = XinhuoSection::initial_record();
  // Fields the saved record lacked are filled in, so readers need not test for them one by one.
  for (const auto& [key, value] : fresh.items()) EXPECT_TRUE(has(r, key)) << key;

  // A record with every key in place is still held to its floors, caps and kinds.
  Value whole = fresh;
  whole["points"] = -1;
  // A real that holds a whole number, which must come back as an integer of the same value.
  whole["dew_current"] = 2.0;
  whole["dew_max"] = 5;
  whole["pending_toasts"] = "x";
  whole["purchase_counts"] = 3;
  const Value held = XinhuoSection::normalize(whole);
  EXPECT_EQ(held["points"], 0);
  // The kind is checked apart from the value, since the comparison with 2 below is about the
  // number.
  EXPECT_TRUE(held["dew_current"].is_number_integer());
  EXPECT_EQ(held["dew_current"], 2);
  EXPECT_EQ(held["dew_max"], 3);
  EXPECT_EQ(held["pending_toasts"], Value::array());
  EXPECT_EQ(held["purchase_counts"], Value::object());
  // One key gone from the end of a whole record comes back after the others.
  Value short_one = fresh;
  // Keys that are present keep their places and a missing one is appended, so activated moves to
  // the end while the number of keys stays the same.
  short_one.erase("activated");
  const Value refilled = XinhuoSection::normalize(short_one);
  std::vector<std::string> keys;
  for (const auto& [key, value] : refilled.items()) keys.push_back(key);
  EXPECT_EQ(keys.back(), "activated");
  EXPECT_EQ(keys.size(), fresh.size());
}

// The section is read in place only when normalising would give it back as it
// is: every record out of form in one field is read as its normalised copy.
TEST(XinhuoSectionTest, ARecordIsReadInPlaceOnlyWhenAlreadyInForm) {
  const Value fresh = XinhuoSection::initial_record();
  // Copies the fresh record and changes one field, so each case that is out of form has a single
  // reason for it.
  auto with = [&fresh](const char* key, Value v) {
    Value r = fresh;
    r[key] = std::move(v);
    return r;
  };
  // Holds the same keys as a fresh record with activated moved to the end. Order counts as form,
  // because a normalised record has a settled key order.
  Value reordered = fresh;
  reordered.erase("activated");
  reordered["activated"] = false;
  Value short_one = fresh;
  short_one.erase("rare_material_purchased");
  // A key the section does not know may follow the known ones; normalising keeps it, so the record
  // can still be read in place.
  Value extra = with("activated", true);
  extra["legacy_note"] = "x";
  struct Case {
    const char* name;
    Value record;
    bool in_form;
  };
  // The real 4.0 and the unsigned 4 are both in range, yet out of form: the stored kind must be
  // the one that normalising would give, not just an equal number.
  const std::vector<Case> cases = {
      {"fresh", fresh, true},
      {"settled, awake, an extra key after", extra, true},
      {"points below 0", with("points", -1), false},
      {"points as a real", with("points", 4.0), false},
      {"points unsigned", with("points", Value(static_cast<uint64_t>(4))), false},
      {"dew above the bottle", with("dew_current", 4), false},
      {"dew below 0", with("dew_current", -1), false},
      {"dew max moved", with("dew_max", 5), false},
      {"batch past the last", with("unlocked_batch", 5), false},
      {"toast seq below 0", with("toast_seq", -3), false},
      {"rare day below 0", with("rare_material_day", -1), false},
      {"toasts not a list", with("pending_toasts", "x"), false},
      {"practice not a list", with("daily_practice_categories", Value::object()), false},
      {"milestones not a record", with("earned_milestones", Value::array()), false},
      {"purchases not a record", with("purchase_counts", 3), false},
      {"keys out of order", reordered, false},
      {"a key missing", short_one, false},
      {"not a record", "junk", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XinhuoSection::in_form(c.record), c.in_form) << c.name;
    // Whatever is read in place is what normalising gives back.
    if (c.in_form) {
      // For these records normalising changes nothing, which is what makes it right to skip the
      // copy.
      EXPECT_EQ(XinhuoSection::normalize(c.record), c.record) << c.name;
    }
    const Value state = Value{{"xinhuo", c.record}};
    // read may return a reference to this value when the record needs repair, so it has to live as
    // long as the reference is used.
    Value scratch;
    const Value& read = XinhuoSection::read(state, scratch);
    EXPECT_EQ(read, XinhuoSection::of(state)) << c.name;
    // Comparing addresses tells a read in place from an equal copy, which the value check above
    // cannot do.
    EXPECT_EQ(&read == &state["xinhuo"], c.in_form) << c.name;
  }
}

TEST(XinhuoSectionTest, ChangesKeepTheirFloorsAndCaps) {
  struct Row {
    const char* name;
    Value record;
    Value change;
    const char* key;
    Value expected;
  };
  // The order of steps decides several rows. Points are set and then moved: 0 becomes 5, then 3.
  // Repair comes before the change: 7 stored drops become 3 and then 2, whereas 7 - 1 capped
  // afterwards would give 3. In the same way -4 points are floored to 0 before 2 are added. A new
  // rare_material_day clears the old purchases before the new one is listed.
  const std::vector<Row> rows = {
      {"set then add", Value::object(), Value{{"points", 5}, {"points_delta", -2}}, "points", 3},
      {"a spend past the balance stops at 0", Value{{"points", 2}}, Value{{"points_delta", -5}}, "points", 0},
      {"drops stay in the bottle", Value{{"dew_current", 2}}, Value{{"dew_delta", 4}}, "dew_current", 3},
      {"the farm's drop from an empty bottle", Value::object(), Value{{"dew_delta", -1}}, "dew_current", 0},
      {"batches only open further", Value{{"unlocked_batch", 3}}, Value{{"unlocked_batch", 1}},
       "unlocked_batch", 3},
      {"flags are set as booleans", Value::object(), Value{{"first_unlock_pending", 1}},
       "first_unlock_pending", true},
      {"a repeated redemption is listed once", Value{{"redeemed_item_ids", Value::array({"seed_jar"})}},
       Value{{"redeemed_item_id", "seed_jar"}, {"redeemed_item_ids", Value::array({"seed_jar", "", "x"})}},
       "redeemed_item_ids", Value::array({"seed_jar", "x"})},
      {"every purchase is counted", Value{{"purchase_counts", Value{{"glass_pane", 2}}}},
       Value{{"purchase_item_id", "glass_pane"}}, "purchase_counts", Value{{"glass_pane", 3}}},
      {"an empty id is never recorded", Value::object(), Value{{"free_claimed_item_id", ""}},
       "free_claimed_item_ids", Value::array()},
      {"a new day's purchase starts the list afresh",
       Value{{"rare_material_day", 4}, {"rare_material_purchased", Value::array({"sulfur", "saltpeter"})}},
       Value{{"rare_material_day", 5}, {"rare_material_purchase", "sulfur"}}, "rare_material_purchased",
       Value::array({"sulfur"})},
      {"the same day's purchases accumulate",
       Value{{"rare_material_day", 5}, {"rare_material_purchased", Value::array({"saltpeter"})}},
       Value{{"rare_material_day", 5}, {"rare_material_purchase", "sulfur"}}, "rare_material_purchased",
       Value::array({"saltpeter", "sulfur"})},
      {"milestones are marked", Value::object(),
       Value{{"earned_milestone_id", "first_trade"},
             {"earned_milestone_ids", Value::array({"first_harvest"})}},
       "earned_milestones", Value{{"first_trade", true}, {"first_harvest", true}}},
      {"a stored bottle past its cap is clamped before the change", Value{{"dew_current", 7}},
       Value{{"dew_delta", -1}}, "dew_current", 2},
      {"a stored balance below 0 is floored before the change", Value{{"points", -4}},
       Value{{"points_delta", 2}}, "points", 2},
      {"a broken record starts afresh under the change", "junk", Value{{"points_delta", 2}}, "points", 2},
      {"a broken record is repaired even by an empty change", Value{{"dew_current", 9}}, Value::object(),
       "dew_current", 3},
      // From a record in form, which is changed where it lies.
      {"a batch past the last opens only the last", XinhuoSection::initial_record(),
       Value{{"unlocked_batch", 9}}, "unlocked_batch", 4},
      {"a spend from a record in form stops at 0", XinhuoSection::initial_record(),
       Value{{"points_delta", -3}}, "points", 0},
  };
  // Each row works on its own copy of the record, so no row depends on an earlier one.
  for (const Row& row : rows) EXPECT_EQ(applied(row.record, row.change)[row.key], row.expected) << row.name;
}

TEST(XinhuoSectionTest, TenToastsLeaveTheEightNewestNumberedInOrder) {
  Value toasts = Value::array();
  // The bodies carry the order of arrival: the single toast is 0 and the list brings 1 to 9.
  for (int i = 1; i <= 9; ++i) toasts.push_back(Value{{"title", "t"}, {"body", std::to_string(i)}});
  const Value r =
      applied(Value{{"toast_seq", 4}},
              Value{{"append_toast", Value{{"title", "t"}, {"body", "0"}}}, {"append_toasts", toasts}});
  ASSERT_EQ(r["pending_toasts"].size(), 8u);
  // Numbering goes on from the stored 4. The single toast takes 5 and the list takes 6 to 14, so
  // ten toasts end at 14 even though two of them are dropped.
  EXPECT_EQ(r["toast_seq"], 14);
  // The newest toast stands first. Ids 14 down to 7 remain, and 5 and 6, with bodies 0 and 1, fall
  // off the end.
  EXPECT_EQ(r["pending_toasts"][0], (Value{{"title", "t"}, {"body", "9"}, {"id", "xinhuo_toast_14"}}));
  EXPECT_EQ(r["pending_toasts"][7]["id"], "xinhuo_toast_7");
}

TEST(XinhuoSectionTest, TheSixtyFifthTransactionPushesOutTheFirst) {
  // Each pass feeds the record back in, so the list grows as it would over many rewards.
  Value r = XinhuoSection::initial_record();
  for (int i = 1; i <= 65; ++i)
    r = applied(r, Value{{"processed_reward_transaction", "ad-" + std::to_string(i)}});
  ASSERT_EQ(r["processed_reward_transactions"].size(), 64u);
  // This list runs oldest first, the opposite of the toasts. With 65 ids and room for 64, ad-1
  // leaves the front and ad-65 stands at index 63.
  EXPECT_EQ(r["processed_reward_transactions"][0], "ad-2");
  EXPECT_EQ(r["processed_reward_transactions"][63], "ad-65");
  // A known id is not stored twice.
  EXPECT_EQ(applied(r, Value{{"processed_reward_transaction", "ad-65"}})["processed_reward_transactions"],
            r["processed_reward_transactions"]);
}

}  // namespace
}  // namespace tv
