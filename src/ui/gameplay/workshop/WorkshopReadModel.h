#pragma once
// WorkshopReadModel: `workshop_overview`, the workshop screen's read model: the
// shown recipe in detail, one row per recipe, the queue with the temporary
// slot read against the wall clock, the craftsmen the household knows, the log
// and the store counts of the header. Pure: it writes nothing back, not even
// the refreshed temporary slot or a newly arrived craftsman.

#include <string>

#include "engine/core/Value.h"

namespace tv {

class WorkshopSystem;

class WorkshopReadModel {
 public:
  explicit WorkshopReadModel(const WorkshopSystem& system) : _sys(system) {}

  /// The whole overview of `state`, as of the wall clock now.
  Value build(const Value& state) const;

 private:
  /// The stored selection while its requirements hold, else the first recipe
  /// whose requirements hold, else the default recipe.
  std::string shown_recipe_id(const Value& state, const Value& section) const;
  Value material_rows(const Value& state, const Value& recipe) const;
  Value recipe_row(const Value& state, const Value& recipe) const;
  Value selected_recipe(const Value& state, const Value& recipe) const;
  std::string success_text(const Value& state, const Value& recipe) const;

  const WorkshopSystem& _sys;
};

}  // namespace tv
