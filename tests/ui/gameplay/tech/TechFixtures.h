#pragma once
// A small tech tree the tech tests share, and its item catalog.

#include "engine/core/Value.h"

namespace tv::tech_test {

inline Value J(const char* text) { return *parse_json(text); }

// Six nodes: a farm node with a material by its Chinese name, its follower, a
// costly farm node with the same effect key, a market node behind prestige, a
// manor node behind an empty outer line, and an untiered secret behind a story
// flag whose unlock a restart must not bring back.
inline Value fixture_data() {
  return J(R"({
    "categories": [{"id": "survival_agriculture", "name": "农事活路", "seal": "农"},
                   {"id": "trade_ledger", "name": "商贸账房", "seal": "商"}],
    "initial_knowledge_points": 100,
    "default_selected_node_id": "manure",
    "prestige_offset": 30,
    "nodes": [
      {"id": "manure", "name": "农家积肥", "category": "survival_agriculture", "tier": 1, "summary": "粪土沤熟。",
       "cost": {"knowledge": 10, "hours": 4, "materials": {"草木灰": 1}},
       "effects": {"module": "farm", "effect_key": "soil_recovery", "effect_value": 1,
                   "effect_text": "瘦田养回肥力", "tags": ["farm"]},
       "fireseed_calibration_items": ["", "small_balance", "glass_thermometer"]},
      {"id": "compost", "name": "复合肥", "category": "survival_agriculture", "tier": 2,
       "requirements": {"tech": ["manure"]}, "cost": {"knowledge": 30, "hours": 0},
       "effects": {"module": "farm", "effect_key": "farm_yield_bonus", "effect_value": 0.05,
                   "effect_text": "再增半成"}},
      {"id": "seeds", "name": "选种", "category": "survival_agriculture", "tier": 1,
       "cost": {"knowledge": 50, "hours": 3},
       "effects": {"module": "farm", "effect_key": "farm_yield_bonus", "effect_value": 0.1,
                   "effect_text": "增产一成"}},
      {"id": "ledger", "name": "复式记账", "category": "trade_ledger", "tier": 2,
       "requirements": {"prestige": 5}, "cost": {"knowledge": 0, "hours": 2},
       "effects": {"module": "market", "effect_key": "contract_risk_reading", "effect_value": 1,
                   "effect_text": "粮契风险露底"}},
      {"id": "bastion", "name": "棱堡", "category": "defense_works", "tier": 4,
       "requirements": {"manor_any": []}, "cost": {"knowledge": 20, "hours": 6},
       "effects": {"module": "manor", "effect_key": "bastion_defense", "effect_text": "外线稳了"}},
      {"id": "secret", "name": "秘方", "tier": 7,
       "requirements": {"story_flag": "found_book", "story_hint": "还没找到旧书"},
       "cost": {"knowledge": 5, "hours": 1}, "effects": {"effect_key": "secret", "unlock": "memory_secret"}}
    ]})");
}

inline Value fixture_catalog() {
  return J(R"({"items": [{"id": "wood_ash", "name": "草木灰"}, {"id": "small_balance", "name": "小型天平"},
                         {"id": "glass_thermometer", "name": "玻璃温度计"}]})");
}

}  // namespace tv::tech_test
