#pragma once
// The gathering module's service the hub reads beside its overview: the rows
// of the home's collection panel, built without the whole source view.

#include <functional>
#include <optional>

#include "ui/gameplay/core/GameModule.h"

namespace tv {

class IResourceEconomySystem : public GameModule {
 public:
  /// The overview's shape holding only the near-home gathering rows.
  virtual Value collection_snapshot(const Value& state) const = 0;
  /// What those rows read of the goods (the bonus items in hand), for a
  /// caller that keeps them across writes of the inventory while it holds.
  virtual Value collection_goods_read(const Value& state) const { return get_dict(state, "inventory"); }
  /// What those rows read of the party (whose professions give a bonus), for the same caller.
  virtual Value collection_party_read(const Value& state) const { return get_dict(state, "squad"); }
  /// What those rows read of the day (null: the day itself), and every
  /// row's count left today in their order (null: not known, so the caller
  /// keeps them only while the gathering record holds), for a caller that
  /// keeps them across a new day or a gathering.
  virtual Value collection_day_read(const Value& /*state*/) const { return Value(); }
  virtual Value collection_remaining(const Value& /*state*/) const { return Value(); }
  /// The items whose rows moved between two day reads while no row was lost
  /// (null: not known, so the caller builds the rows anew; a row found counts
  /// only for a caller that hands `found`, which it then sets), and those
  /// items' rows alone (`collection_snapshot`'s `items` holding only them).
  virtual Value collection_items_moved(const Value& /*before*/, const Value& /*now*/,
                                       bool* /*found*/ = nullptr) const {
    return Value();
  }
  virtual Value collection_items(const Value& /*state*/, const Value& /*ids*/) const { return Value(); }
  /// What the gate of one of those rows' commands reads of the state, as a
  /// small value whose holding means its answer through the game's road holds
  /// (null: not known, so the caller asks it).
  virtual Value collection_gate_read(const Value& /*state*/, const Value& /*command*/) const {
    return Value();
  }
  /// Reads `collection_gate_read` gives for many commands of one state, the
  /// state's sections looked up once (valid while `state` lives unwritten).
  virtual std::function<Value(const Value& command)> collection_gate_reader(const Value& state) const {
    return [this, &state](const Value& command) { return collection_gate_read(state, command); };
  }
  /// The same for the household compost's gate (null: not known).
  virtual Value collection_heap_read(const Value& /*state*/) const { return Value(); }
  /// `ensure_state_defaults` on a section the caller hands over (a day's
  /// change), which a module may fill in place instead of copying.
  virtual Value ensure_taken_state_defaults(Value&& section, const Value& state) const {
    return ensure_state_defaults(section, state);
  }
  /// The new day's reset written into the stored section where it lies, as
  /// `daily_effects` and its change would leave it: true when it wrote, false
  /// when the day was already reset; empty when it is not done here (the
  /// caller then goes through `daily_effects`).
  virtual std::optional<bool> start_day_in_place(Value& /*state*/) const { return std::nullopt; }
};

}  // namespace tv
