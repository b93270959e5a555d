#pragma once
// WorkshopReadModel: `workshop_overview`, the workshop screen's read model: the
// shown recipe in detail, one row per recipe, the queue with the temporary
// slot read against the wall clock, the craftsmen the household knows, the log
// and the store counts of the header. Pure: it writes nothing back, not even
// the refreshed temporary slot or a newly arrived craftsman.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Value.h"

namespace tv {

class WorkshopRecipeBook;
class WorkshopSystem;

/// The parts of each recipe's row that depend on the recipe book alone, in
/// the order of the book's recipes.
struct WorkshopRows {
  struct Recipe {
    Value id, name, icon, tag, material_icons, base_time_minutes, base_output;
  };
  std::vector<Recipe> recipes;

  static WorkshopRows build(const WorkshopRecipeBook& book);
};

class WorkshopReadModel {
 public:
  explicit WorkshopReadModel(const WorkshopSystem& system) : _sys(system) {}

  /// The whole overview of `state`, as of the wall clock now.
  Value build(const Value& state) const;

 private:
  /// Each item's count left after reservations, worked out once per build.
  class Counts {
   public:
    explicit Counts(const Value& state) : _state(state) {}
    int64_t available(const std::string& item_id);

   private:
    const Value& _state;
    std::vector<std::pair<std::string, int64_t>> _seen;
  };

  /// The stored selection while its requirements hold, else the first recipe
  /// whose requirements hold, else the default recipe.
  std::string shown_recipe_id(const Value& state, const Value& section) const;
  Value material_rows(const Value& state, const Value& recipe, Counts& counts) const;
  Value recipe_row(const Value& state, const Value& recipe, const WorkshopRows::Recipe& row,
                   Counts& counts) const;
  Value selected_recipe(const Value& state, const Value& recipe, Counts& counts) const;
  std::string success_text(const Value& state, const Value& recipe) const;

  const WorkshopSystem& _sys;
};

}  // namespace tv
