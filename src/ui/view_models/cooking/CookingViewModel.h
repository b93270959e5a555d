#pragma once
// CookingViewModel: the cooking page's view from the snapshot's cooking
// overview, and the texts the page lays out from it: the resource line, the
// recipe paper, the twelve ingredient slots, the batch notice and the lines of
// the stove's timing bar. Pure and static.

#include <string>

#include "engine/core/Value.h"

namespace tv {

class CookingViewModel {
 public:
  static constexpr int64_t SLOT_COUNT = 12;
  static constexpr const char* IDEOGRAPHIC_SPACE = "\u3000";
  static constexpr const char* PAPER_TOOLTIP = "点击查看解锁条件并前往薪火天工录";
  static constexpr const char* EMPTY_PAPER_NAME = "未知菜肴";
  static constexpr const char* EMPTY_PAPER_TEXT = "研究灶火知识并亲手见过原料后，菜谱会逐页显现。";
  static constexpr const char* NO_PACKABLE = "先选一道能备成行粮的菜。";
  static constexpr const char* HEAT_HINT = "按住主按钮添柴，火候进入亮区后再松手。";

  /// {recipes, selected, selected_recipe_id, ingredients, ingredient_slots, steps,
  ///  active_session, resources, packaging_unlocked, day, objective}; every default without an overview.
  static Value build_view(const Value& snapshot);

  /// The stove's part in the active objective: {recipe_id} while the objective's
  /// next step sends the player here, or is a dish whose card points at a supply
  /// first (its recipe: the card's focus here, else "" for whatever is on the
  /// paper); {} when it is met or is another page's.
  static Value objective(const Value& snapshot);
  /// The control that does the objective's next thing on the page: "action" (begin,
  /// and the main button through preparation, heat and serving), "batch1" when
  /// only a smaller pot can begin, "previous" or "next" to turn back to the
  /// objective's recipe, or "" when the page has nothing to give (stock short).
  /// `can_begin[b - 1]`: whether the begin of b batches would be accepted.
  static std::string mainline_control(const Value& view, int64_t chosen_batch, const bool (&can_begin)[3]);

  /// "余粮 3.2　肉 0　水 2　柴 1　盐 0" (compact: "粮 3.2　肉0…").
  static std::string resource_text(const Value& resources, bool compact);
  /// The line before the first refresh: "粮 0　肉 0　水 0　柴 0　盐 0".
  static std::string placeholder_resource_text();
  /// The selected card's name with its default.
  static std::string dish_name(const Value& card);
  /// The recipe paper's description by the card's status (two lines once it can be cooked).
  static std::string recipe_description(const Value& card, bool compact);
  static std::string mastery_label(const Value& card);
  static bool can_quick_cook(const Value& card);

  /// Twelve slots: {index, shelf ("left", "right", "bonus"), shown, unlocked, enabled, required,
  /// name, amount, icon, amount_text, tooltip}.
  static Value slots(const Value& view, bool compact);
  /// "本次准备%d批，完整操作只需进行一遍。"
  static std::string batch_notice(int64_t batch);
  /// The main button: "开始烹饪" without a session, "备料中…" at step 0, else "按住添柴　松手定火".
  static std::string main_button_text(const Value& session);
  /// "火候 %d%%　亮区松手" for a heat value 0..1.
  static std::string heat_label(double heat);
  /// "熟练烹制 %.1f秒".
  static std::string quick_label(double seconds_left);
  /// A command result's text: its body, else its title.
  static std::string result_text(const Value& result);
};

}  // namespace tv
