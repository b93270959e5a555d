/*
 * Works out how much of an item is free to spend. reserved_count() adds up the claims found in the
 * state, available_count() takes them off the raw count, and missing_items() compares the result
 * with a cost; can_pay() only asks whether that list is empty. Everything is recomputed from the
 * state on each call, so nothing is cached or written. With 10 held, 2 worn and 3 promised to an
 * order, 5 are free, and a cost of 7 is missing 2.
 */
#include "ui/gameplay/core/InventoryReservationResolver.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "ui/gameplay/core/FoodEconomyResolver.h"

namespace tv {

namespace {

// Stages in which committed goods stay held; any other stage text, or none, releases them.
constexpr std::array<std::string_view, 5> RAID_HOLDING_STAGES = {"warning", "prepared", "deployment", "ready",
                                                                 "wave_choice"};

}  // namespace

int64_t InventoryReservationResolver::raw_count(const Value& state, const std::string& item_id) {
  return std::max<int64_t>(0, get_int(dict_ref(state, "inventory"), item_id));
}

bool InventoryReservationResolver::night_raid_active(const Value& night_raid) {
  if (!night_raid.is_object() || night_raid.empty()) return false;
  // Settled wins over the stage: a settled raid holds nothing even if its stage is still in the
  // list.
  if (get_bool(night_raid, "settled")) return false;
  const std::string_view stage = text_ref(night_raid, "stage");
  return std::find(RAID_HOLDING_STAGES.begin(), RAID_HOLDING_STAGES.end(), stage) !=
         RAID_HOLDING_STAGES.end();
}

namespace {

// number_text(v) == text, without building the text when `v` is already one.
bool reads_as(const Value& v, const std::string& text) {
  return v.is_string() ? v.get_ref<const std::string&>() == text : number_text(v) == text;
}

}  // namespace

// Has to stay in step with raw_count() and reserved_count(): a claim read from another section
// needs that section added here, or a read model relying on the list would miss its changes.
const std::vector<std::string_view>& InventoryReservationResolver::sections_read() {
  static const std::vector<std::string_view> sections = {"inventory", "squad", "manor", "trade",
                                                         "inventory_reservations"};
  return sections;
}

// The one static object outlives every call, so default arguments can bind to it by reference.
const Value& InventoryReservationResolver::no_options() {
  static const Value none = Value::object();
  return none;
}

int64_t InventoryReservationResolver::reserved_count(const Value& state, const std::string& item_id,
                                                     const Value& options) {
  int64_t total = 0;
  if (!get_bool(options, "ignore_squad_equipment")) {
    const Value& equipment = dict_ref(dict_ref(state, "squad"), "equipment");
    if (equipment.is_object()) {
      for (const auto& member : equipment.get_ref<const Value::object_t&>()) {
        const Value& slots = member.second;
        if (!slots.is_object()) continue;
        for (const auto& slot : slots.get_ref<const Value::object_t&>()) {
          // Each filled slot claims one unit, so the same item worn by two members counts twice.
          if (!slot.second.is_null() && reads_as(slot.second, item_id)) ++total;
        }
      }
    }
  }
  if (!get_bool(options, "ignore_raid_committed")) {
    const Value& raid = dict_ref(dict_ref(state, "manor"), "night_raid");
    if (night_raid_active(raid)) {
      total += std::max<int64_t>(0, get_int(dict_ref(raid, "committed_items"), item_id));
    }
  }
  if (!get_bool(options, "ignore_trade_orders")) {
    const std::string_view skipped_order = text_ref(options, "ignore_trade_order_id");
    // Stands in for the id of an order that has none, so both cases are compared as text.
    static const Value no_id;
    for (const Value& order : array_ref(dict_ref(state, "trade"), "accepted_orders")) {
      if (!order.is_object()) continue;
      if (!skipped_order.empty()) {
        const Value* id = find(order, "id");
        if (number_text(id != nullptr ? *id : no_id) == skipped_order) continue;
      }
      // An order without a status counts as accepted; one with another status holds nothing back.
      if (text_ref(order, "status", "accepted") != "accepted") continue;
      total += get_int(dict_ref(order, "items"), item_id);
    }
  }
  if (!get_bool(options, "ignore_future_reservations")) {
    total += std::max<int64_t>(0, get_int(dict_ref(state, "inventory_reservations"), item_id));
  }
  return std::max<int64_t>(0, total);
}

int64_t InventoryReservationResolver::available_count(const Value& state, const std::string& item_id,
                                                      const Value& options) {
  // A harvest purpose hands the question to FoodEconomyResolver, and the ignore options then play
  // no part.
  if (!text_ref(options, "harvest_purpose").empty()) {
    return FoodEconomyResolver::available_weight(state, item_id);
  }
  // Claims can exceed the stock: 3 held and 5 reserved gives 0, not -2.
  return std::max<int64_t>(0, raw_count(state, item_id) - reserved_count(state, item_id, options));
}

bool InventoryReservationResolver::can_pay(const Value& state, const Value& cost, const Value& options) {
  return missing_items(state, cost, options).empty();
}

Value InventoryReservationResolver::missing_items(const Value& state, const Value& cost,
                                                  const Value& options) {
  Value missing = Value::object();
  if (!cost.is_object()) return missing;
  for (const auto& [id, amount] : cost.items()) {
    const int64_t wanted = as_int(amount);
    const int64_t available = available_count(state, id, options);
    // Only shortfalls are listed, so a cost that is no object or fully covered gives an empty map,
    // which can_pay() reads as payable.
    if (available < wanted) missing[id] = wanted - available;
  }
  return missing;
}

}  // namespace tv
