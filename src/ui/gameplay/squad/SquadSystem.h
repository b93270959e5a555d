#pragma once
// SquadSystem: the six-slot party at the manor gate. Owns the `squad` section:
// who stands in the squad and where, what each member carries, health and
// growth of every member, morale, the chosen formation and task, and the record
// of expeditions. Eleven "squad." commands; expeditions live in SquadExpeditions,
// the `squad_overview` read model in SquadReadModel.
//
// Invariants:
//  - Holds no game state after construction. Preview and settle never write;
//    the section is written only by `apply_section_change` ("squad_change") and
//    by `refresh_slots_by_prestige`.
//  - Every operation works on the normalised read of the section: missing or
//    mistyped fields take fresh values and story-locked members are dropped.
//  - Equipped items stay in the inventory; they only count as reserved.
//  - Only the expedition resolution takes rolls; slots never close once open.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/gameplay/core/TableModule.h"
#include "ui/gameplay/squad/ISquadSystem.h"

namespace tv {

class SquadSystem : public TableModule<SquadSystem, ISquadSystem> {
 public:
  static constexpr int64_t LOG_LIMIT = 10;
  static constexpr int64_t SLOT_COUNT = 6;
  static constexpr int64_t FRESH_MEMBER_HEALTH = 60;
  static constexpr int64_t BASE_MEMBER_HEALTH = 70;
  static constexpr int64_t DEFAULT_MAX_ACTIVE_SLOTS = 5;
  static constexpr int64_t DEFAULT_MORALE = 60;
  static constexpr int64_t DEFAULT_PRESTIGE_OFFSET = 30;
  static constexpr const char* DEFAULT_FORMATION_ID = "yu_lin";
  static constexpr const char* UNNAMED_MEMBER = "未命名队员";
  static constexpr const char* INITIAL_LOG = "队伍名册还是空的，先在剧情或来客簿中认识愿意同行的人。";

  static const std::vector<std::string>& FRONT_SLOTS();
  static const std::vector<std::string>& BACK_SLOTS();
  static const std::vector<std::string>& SLOT_ORDER();
  static const std::vector<std::string>& EQUIPMENT_SLOT_ORDER();
  static const std::vector<std::string>& AUTO_EQUIP_ORDER();
  static const std::vector<int64_t>& PRESTIGE_SLOT_UNLOCK_THRESHOLDS();

  /// The squad configuration (squad_chapter1.json with the catalog merged and
  /// `balance.prestige_offset` set), the merged item catalog and the balance's
  /// `workshop_output_effects`; each may be empty.
  /// The data is taken by value: a caller done with it moves it in.
  explicit SquadSystem(Value squad_config = Value::object(), const Value& item_catalog = Value::object(),
                       const Value& workshop_output_effects = Value::object());

  // --- Module protocol ---------------------------------------------------------
  /// One row per command: its check, its build and its preview texts.
  static const CommandTable<SquadSystem>& command_table();
  Value initial_state() const override;
  /// Load normalisation: missing fields, per-member entries, int slot locks.
  Value ensure_state_defaults(const Value& section, const Value& state) const override;
  /// The rows' previews, the section normalised once for every selection and
  /// departure among `commands`.
  std::vector<Value> preview_each(const Value& state,
                                  const std::vector<const Value*>& commands) const override;
  /// Daily recovery of hurt members; `balance` is not read.
  Value daily_effects(const Value& state, const Value& balance) const override;
  /// `squad_overview` (see SquadReadModel).
  Value build_snapshot(const Value& state) const override;
  const SectionReads& overview_reads() const override;
  /// One "squad_change": replace_state, remove_member_id or plain keys, then
  /// health deltas and log lines.
  void apply_section_change(Value& state, const Value& change) const override;
  void refresh_slots_by_prestige(Value& state) const override;

  // --- Configuration -------------------------------------------------------------
  /// Configured member entries in the configured member order.
  const Value& members() const { return _members; }
  bool is_configured(const std::string& id) const;
  /// The member's entry, or an empty one.
  const Value& member_entry(const std::string& id) const;
  std::string member_name(const std::string& id) const;
  /// The level daily recovery heals up to (configured health, else 70; 1..100).
  int64_t base_member_health(const std::string& id) const;
  /// Stored health clamped to 1..100, else the configured health, else 60.
  int64_t current_health(const Value& squad, const std::string& id) const;
  const Value& equipment_def(const std::string& id) const;
  /// The formation entry, or nullptr.
  const Value* formation(const std::string& id) const;
  /// Tasks in file order (entries with an id only).
  const Value& tasks() const { return _tasks; }
  /// The task entry, or nullptr.
  const Value* task(const std::string& id) const;
  std::string default_task_id() const;
  const Value& bonds() const { return _bonds; }
  const Value& config() const { return _config; }
  /// Each task's reward rows as the read model shows them, in task order:
  /// they read the configuration and the item table alone, so they are made
  /// on first use and kept for the module's life.
  const std::vector<Value>& task_reward_rows() const;
  const Value& balance() const { return _balance; }
  const Value& workshop_output_effects() const { return _workshop_effects; }
  /// id -> catalog entry, in catalog order.
  const Value& item_table() const { return _items; }
  std::string item_name(const std::string& id) const;
  int64_t balance_int(const char* key, int64_t def) const;
  double squad_balance_real(const char* map, const char* key, double def) const;

  // --- Member and slot rules ------------------------------------------------------
  /// The section as every rule sees it (defaults filled, story-locked dropped).
  Value squad_state(const Value& state) const;
  bool story_unlocked(const Value& state, const std::string& id) const;
  std::vector<std::string> owned_member_order(const Value& state) const;
  static bool member_stationed(const Value& state, const std::string& id);
  static std::vector<std::string> active_ids(const Value& squad);
  static bool is_active(const Value& squad, const std::string& id);
  static int64_t slot_cap(const Value& squad);
  static bool slot_locked(const Value& squad, const std::string& slot_id);
  std::vector<std::string> eligible_member_ids(const Value& state, const Value& squad) const;
  std::vector<std::string> locked_member_ids(const Value& state, const Value& squad) const;
  /// The member a recruit would take ("" for none).
  std::string next_reserve_member(const Value& state, const Value& squad, const std::string& requested) const;
  int64_t prestige(const Value& state) const;
  /// The next slot threshold above the prestige, -1 once all are reached.
  int64_t next_unlock_prestige(const Value& state) const;
  /// Member ids wearing the item anywhere in the equipment map, counted per slot.
  static int64_t worn_count(const Value& squad, const std::string& item_id);
  static bool anyone_wears(const Value& squad, const std::string& item_id);
  static void push_log(Value& squad, const std::string& text);

  // --- Result forms -----------------------------------------------------------------
  /// {"squad_change": squad, "narration"} with the result {"success": true,
  /// "blocked": false, "title", "body", "emphasis"} (a word becomes [word]).
  static Value success_with_squad_change(const Value& squad, const std::string& title,
                                         const std::string& body, const Value& emphasis);

 private:
  Value _fresh_fields() const;
  void _fill_missing(Value& squad, bool repair_types) const;
  kit::Verdict check_recruit(const Value& state, const Value& command) const;
  kit::Verdict check_auto_fill(const Value& state, const Value& command) const;
  kit::Verdict check_auto_supply(const Value& state, const Value& command) const;
  kit::Verdict check_equip(const Value& state, const Value& command) const;
  kit::Verdict check_change(const Value& state, const Value& command) const;
  kit::Verdict check_assign(const Value& state, const Value& command) const;
  kit::Verdict check_bench(const Value& state, const Value& command) const;
  kit::Verdict check_select_task(const Value& state, const Value& command) const;
  kit::Verdict check_formation(const Value& state, const Value& command) const;
  kit::Verdict check_start(const Value& state, const Value& command) const;
  kit::Verdict check_resolve(const Value& state, const Value& command) const;
  Value build_recruit(const Value& state, const Value& command, Value& rolls) const;
  Value build_auto_fill(const Value& state, const Value& command, Value& rolls) const;
  Value build_auto_supply(const Value& state, const Value& command, Value& rolls) const;
  Value build_equip(const Value& state, const Value& command, Value& rolls) const;
  Value build_change(const Value& state, const Value& command, Value& rolls) const;
  Value build_assign(const Value& state, const Value& command, Value& rolls) const;
  Value build_bench(const Value& state, const Value& command, Value& rolls) const;
  Value build_select_task(const Value& state, const Value& command, Value& rolls) const;
  Value build_formation(const Value& state, const Value& command, Value& rolls) const;
  Value build_start(const Value& state, const Value& command, Value& rolls) const;
  Value build_resolve(const Value& state, const Value& command, Value& rolls) const;
  Value preview_recruit(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_auto_fill(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_auto_supply(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_equip(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_change(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_assign(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_bench(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_select_task(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_formation(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_start(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_resolve(const Value& state, const Value& command, const kit::Verdict& verdict) const;

  Value _config;
  Value _members = Value::array();
  Value _member_index = Value::object();  // id -> index in _members
  Value _equipment = Value::object();
  Value _formations = Value::array();
  Value _tasks = Value::array();
  Value _bonds = Value::array();
  Value _initial = Value::object();
  Value _balance = Value::object();
  Value _items = Value::object();
  Value _workshop_effects = Value::object();
  struct RowsSlot;
  std::shared_ptr<RowsSlot> _rows;
  // The fresh section, built once from the config: every normalised read fills from it.
  Value _fresh = Value::object();
};

}  // namespace tv
