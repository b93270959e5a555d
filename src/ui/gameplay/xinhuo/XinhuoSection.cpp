/*
 * Builds, repairs and updates the xinhuo record inside the game state. Readers get the stored
 * record itself when its shape is right and a repaired copy otherwise, while updates arrive as one
 * change object whose known keys are applied in a fixed sequence. The shape test and the repair
 * use the same default record and field lists but state their number ranges separately, so those
 * ranges must be kept equal. The sequence matters where keys touch the same field: absolute values
 * come before deltas, and the rare-material day before the day's purchase.
 */
#include "ui/gameplay/xinhuo/XinhuoSection.h"

#include <algorithm>
#include <limits>
#include <string>

#include "ui/gameplay/core/ModuleKit.h"

namespace tv {

namespace {

using kit::list_has_text;
using kit::text_of;

constexpr const char* ARRAY_FIELDS[] = {
    "redeemed_item_ids",         "free_claimed_item_ids",         "pending_toasts",
    "daily_practice_categories", "processed_reward_transactions", "rare_material_purchased"};
constexpr const char* DICT_FIELDS[] = {"purchase_counts", "earned_milestones"};
// daily_practice_acc counts qualifying days and is not a day itself; it is listed here because it
// is stored the same way, as an integer that replaces the old value.
constexpr const char* DAY_FIELDS[] = {
    "dew_last_condense_day", "daily_practice_day", "daily_practice_rewarded_day",
    "daily_practice_acc",    "dew_ad_claim_day",   "point_ad_claim_day"};
constexpr const char* FLAG_FIELDS[] = {"activated", "first_unlock_pending", "library_vo_played"};

// "Set as a boolean": a bool as it is, a number by whether it is 0.
bool truth(const Value& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (is_number(v)) return as_float(v) != 0.0;
  // Text, null and containers count as false.
  return false;
}

// Appends the id's text when it is new and not empty.
void append_unique(Value& list, const Value& id) {
  const std::string text = text_of(id);
  if (!text.empty() && !list_has_text(list, text)) list.push_back(text);
}

// A null pointer means the change had no such key and does nothing. A single value and a list are
// both accepted, so a lookup result can be handed over directly.
void append_each(Value& list, const Value* ids) {
  if (ids == nullptr) return;
  if (ids->is_array()) {
    for (const Value& id : *ids) append_unique(list, id);
  } else {
    append_unique(list, *ids);
  }
}

void add_toast(Value& record, const Value& toast) {
  if (!toast.is_object()) return;
  const int64_t seq = get_int(record, "toast_seq") + 1;
  record["toast_seq"] = seq;
  Value copy = toast;
  // The id comes from the rising sequence, so it stays distinct after older toasts have dropped
  // off. An id already in the given toast is overwritten.
  copy["id"] = XinhuoSection::TOAST_ID_PREFIX + std::to_string(seq);
  Value toasts = Value::array({std::move(copy)});
  // The new toast is in the list already, so with 8 pending only the newest 7 follow it and the
  // last one falls away.
  for (const Value& old : array_ref(record, "pending_toasts")) {
    if (static_cast<int64_t>(toasts.size()) >= XinhuoSection::TOAST_LIMIT) break;
    toasts.push_back(old);
  }
  record["pending_toasts"] = std::move(toasts);
}

}  // namespace

// Also the pattern for normalize and in_form, which compare a record's keys with these position by
// position. A field added here is filled into older records with its default when they are next
// normalised.
Value XinhuoSection::initial_record() {
  return Value{{"activated", false},
               {"first_unlock_pending", false},
               {"points", 0},
               {"dew_current", 0},
               {"dew_max", DEW_MAX},
               {"dew_last_condense_day", 0},
               {"redeemed_item_ids", Value::array()},
               {"purchase_counts", Value::object()},
               {"free_claimed_item_ids", Value::array()},
               {"earned_milestones", Value::object()},
               {"unlocked_batch", 0},
               {"pending_toasts", Value::array()},
               {"toast_seq", 0},
               {"library_vo_played", false},
               {"daily_practice_day", 0},
               {"daily_practice_categories", Value::array()},
               {"daily_practice_rewarded_day", 0},
               {"daily_practice_acc", 0},
               {"dew_ad_claim_day", 0},
               {"point_ad_claim_day", 0},
               {"processed_reward_transactions", Value::array()},
               {"rare_material_day", 0},
               {"rare_material_purchased", Value::array()}};
}

Value XinhuoSection::normalize(Value record) {
  if (!record.is_object()) {
    record = initial_record();
    return record;
  }
  // The defaults are read, never built per call: a settled record has every key.
  static const Value defaults = initial_record();
  // A settled record holds the defaults' keys in their order: one walk tells.
  bool settled = record.size() >= defaults.size();
  // The size test above keeps this iterator from running off a shorter record; the walk stops at
  // the first key that differs.
  auto r = record.cbegin();
  for (auto d = defaults.cbegin(); settled && d != defaults.cend(); ++d, ++r) settled = d.key() == r.key();
  if (!settled) {
    for (const auto& [key, value] : defaults.items()) {
      if (!has(record, key)) record[key] = value;
    }
  }
  // Every key is there now: looked up, and written only when it is not in form already.
  for (const char* key : ARRAY_FIELDS) {
    if (Value* v = find(record, key); !v->is_array()) *v = Value::array();
  }
  for (const char* key : DICT_FIELDS) {
    if (Value* v = find(record, key); !v->is_object()) *v = Value::object();
  }
  // Writes only when the value is out of range or held in another numeric form: a dew_current of 5
  // becomes 3. Unsigned values are tested apart because is_number_integer accepts them too, and
  // they are rewritten as signed.
  auto whole_within = [&record](const char* key, int64_t lo, int64_t hi) {
    Value* v = find(record, key);
    const int64_t want = std::clamp<int64_t>(get_int(record, key), lo, hi);
    if (!v->is_number_integer() || v->is_number_unsigned() || v->get<int64_t>() != want) *v = want;
  };
  constexpr int64_t NO_CAP = std::numeric_limits<int64_t>::max();
  whole_within("points", 0, NO_CAP);
  // Both bounds are equal, so whatever maximum is stored is pinned to DEW_MAX.
  whole_within("dew_max", DEW_MAX, DEW_MAX);
  whole_within("dew_current", 0, DEW_MAX);
  whole_within("unlocked_batch", 0, MAX_BATCH);
  whole_within("toast_seq", 0, NO_CAP);
  whole_within("rare_material_day", 0, NO_CAP);
  return record;
}

// Uses tests alone, without copying the record, so read and apply_change can skip the repair for a
// record that needs none.
bool XinhuoSection::in_form(const Value& record) {
  if (!record.is_object()) return false;
  static const Value defaults = initial_record();
  if (record.size() < defaults.size()) return false;
  auto r = record.cbegin();
  for (auto d = defaults.cbegin(); d != defaults.cend(); ++d, ++r)
    if (d.key() != r.key()) return false;
  // The key walk has shown each default field to be present, so the results of find are
  // dereferenced without a null test.
  for (const char* key : ARRAY_FIELDS)
    if (!find(record, key)->is_array()) return false;
  for (const char* key : DICT_FIELDS)
    if (!find(record, key)->is_object()) return false;
  auto whole_within = [&record](const char* key, int64_t lo, int64_t hi) {
    const Value* v = find(record, key);
    return v->is_number_integer() && !v->is_number_unsigned() && v->get<int64_t>() >= lo &&
           v->get<int64_t>() <= hi;
  };
  constexpr int64_t NO_CAP = std::numeric_limits<int64_t>::max();
  return whole_within("points", 0, NO_CAP) && whole_within("dew_max", DEW_MAX, DEW_MAX) &&
         whole_within("dew_current", 0, DEW_MAX) && whole_within("unlocked_batch", 0, MAX_BATCH) &&
         whole_within("toast_seq", 0, NO_CAP) && whole_within("rare_material_day", 0, NO_CAP);
}

// The reference points into either `state` or `scratch`, so both must live as long as it is used
// and the section must not be changed meanwhile.
const Value& XinhuoSection::read(const Value& state, Value& scratch) {
  const Value& stored = dict_ref(state, "xinhuo");
  if (in_form(stored)) return stored;
  scratch = normalize(stored);
  return scratch;
}

void XinhuoSection::apply_change(Value& state, const Value& change) {
  // Worked in place: the section is only ever rewritten here.
  Value& r = state["xinhuo"];
  // A record in form is what normalising gives back: left where it lies.
  if (!in_form(r)) r = normalize(std::move(r));
  // Normalising comes first, so even a change that is not an object leaves the section in form.
  if (!change.is_object()) return;
  auto at = [&change](const char* key) { return find(change, key); };
  // 1. Flags.
  for (const char* key : FLAG_FIELDS) {
    // An absent key leaves its flag alone; a key present as false clears it, which is how the
    // first-unlock notice is lowered.
    if (const Value* v = at(key)) r[key] = truth(*v);
  }
  // 2. Points, never below 0.
  if (const Value* v = at("points")) r["points"] = std::max<int64_t>(0, as_int(*v));
  // Runs after an absolute points value: 5 with a delta of -7 ends at 0, not -2.
  if (const Value* v = at("points_delta"))
    r["points"] = std::max<int64_t>(0, get_int(r, "points") + as_int(*v));
  // 3. Dew, within the bottle.
  if (const Value* v = at("dew_current")) r["dew_current"] = std::clamp<int64_t>(as_int(*v), 0, DEW_MAX);
  if (const Value* v = at("dew_delta"))
    r["dew_current"] = std::clamp<int64_t>(get_int(r, "dew_current") + as_int(*v), 0, DEW_MAX);
  // 4-5. Days and the day's practice.
  for (const char* key : DAY_FIELDS) {
    if (const Value* v = at(key)) r[key] = as_int(*v);
  }
  if (const Value* v = at("daily_practice_categories"); v != nullptr && v->is_array())
    r["daily_practice_categories"] = *v;
  // 6. Batches only open further.
  if (const Value* v = at("unlocked_batch"))
    r["unlocked_batch"] = std::max(get_int(r, "unlocked_batch"), as_int(*v));
  // 7-8. Library records.
  if (const Value* v = at("redeemed_item_id")) append_unique(r["redeemed_item_ids"], *v);
  // Counts each purchase, repeats included, unlike the id lists, where a second append of the same
  // id does nothing.
  if (const Value* v = at("purchase_item_id"); v != nullptr && !text_of(*v).empty()) {
    const std::string id = text_of(*v);
    r["purchase_counts"][id] = get_int(r["purchase_counts"], id) + 1;
  }
  if (const Value* v = at("redeemed_item_ids"); v != nullptr && v->is_array())
    append_each(r["redeemed_item_ids"], v);
  append_each(r["free_claimed_item_ids"], at("free_claimed_item_id"));
  if (const Value* v = at("free_claimed_item_ids"); v != nullptr && v->is_array())
    append_each(r["free_claimed_item_ids"], v);
  // 9. Milestones.
  if (const Value* v = at("earned_milestone_id"); v != nullptr && !text_of(*v).empty())
    r["earned_milestones"][text_of(*v)] = true;
  if (const Value* v = at("earned_milestone_ids"); v != nullptr && v->is_array()) {
    for (const Value& id : *v) {
      if (!text_of(id).empty()) r["earned_milestones"][text_of(id)] = true;
    }
  }
  // 10. Processed reward transactions, the newest kept.
  if (const Value* v = at("processed_reward_transaction")) {
    Value& processed = r["processed_reward_transactions"];
    // New ids go to the back, so trimming from the front drops the oldest once a 65th arrives.
    append_unique(processed, *v);
    while (static_cast<int64_t>(processed.size()) > TRANSACTION_LIMIT) processed.erase(processed.begin());
  }
  // 11. The day's rare purchases.
  if (const Value* v = at("rare_material_day")) {
    const int64_t day = as_int(*v);
    // The list belongs to one day and is emptied before the purchase below is added. Swapping the
    // two steps would wipe out the purchase that came with the new day.
    if (day != get_int(r, "rare_material_day")) r["rare_material_purchased"] = Value::array();
    r["rare_material_day"] = day;
  }
  if (const Value* v = at("rare_material_purchase")) append_unique(r["rare_material_purchased"], *v);
  // 12. Toasts, newest first.
  if (const Value* v = at("append_toast")) add_toast(r, *v);
  if (const Value* v = at("append_toasts"); v != nullptr && v->is_array()) {
    // Each toast is put in front in turn, so the last one of the array ends up first.
    for (const Value& toast : *v) add_toast(r, toast);
  }
  // 13. ("earned_milestones_data" rides along for the dispatcher only.)
  if (!in_form(r)) r = normalize(std::move(r));
}

}  // namespace tv
