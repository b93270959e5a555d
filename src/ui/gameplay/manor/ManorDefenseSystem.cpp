/*
 * Answers the manor's commands, advances its works day by day and turns the stored section into
 * the record the manor screen draws. Checks and builds leave the state untouched: a build returns
 * effects, and the section applier lays their manor_change over the section. Levels and costs come
 * from _catalog, while the night commands go to _raid. The queue ties the parts together:
 * build_upgrade fills a slot, daily_effects ages it, and build_complete_upgrade empties it and
 * raises the level. Those two builds do not repeat their checks' tests, so the check must have
 * accepted the same state first.
 */
#include "ui/gameplay/manor/ManorDefenseSystem.h"

// Sections: the command table; texts and small helpers; construction and
// state; the commands (checks, previews, builds); the day step; the section
// applier; the read model.

#include <algorithm>
#include <array>
#include <cmath>
#include "ui/gameplay/core/InventoryReservationResolver.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

using namespace kit;

// The raid's twelve commands share one check and one build in ManorNightRaid.
const CommandTable<ManorDefenseSystem>& ManorDefenseSystem::command_table() {
  using M = ManorDefenseSystem;
  // The columns are the command type, its check, its build and its preview, with nullptr where a
  // command has none. The table holds member pointers and no instance data, so one static copy
  // built on first use serves all instances.
  static const CommandTable<M> table{
      {"manor.select_building", nullptr, &M::build_select_building, nullptr},
      {"manor.select_category", nullptr, &M::build_select_category, nullptr},
      {"manor.upgrade", &M::check_upgrade, &M::build_upgrade, &M::preview_works},
      {"manor.repair", &M::check_repair, &M::build_repair, &M::preview_works},
      {"manor.complete_upgrade", &M::check_complete_upgrade, &M::build_complete_upgrade, nullptr},
      {"manor.mark_build_guide_seen", nullptr, &M::build_mark_guide_seen, nullptr},
      {"manor.prepare_defense", &M::check_raid, &M::build_raid, &M::preview_raid},
      {"manor.assign_defender", &M::check_raid, &M::build_raid, &M::preview_raid},
      {"manor.remove_defender", &M::check_raid, &M::build_raid, &M::preview_raid},
      {"manor.assign_defense_node", &M::check_raid, &M::build_raid, &M::preview_raid},
      {"manor.remove_defense_node", &M::check_raid, &M::build_raid, &M::preview_raid},
      {"manor.commit_defense_item", &M::check_raid, &M::build_raid, &M::preview_raid},
      {"manor.remove_defense_item", &M::check_raid, &M::build_raid, &M::preview_raid},
      {"manor.auto_deploy", &M::check_raid, &M::build_raid, &M::preview_raid},
      {"manor.begin_raid", &M::check_raid, &M::build_raid, &M::preview_raid},
      {"manor.start_raid_trial", &M::check_raid, &M::build_raid, &M::preview_raid},
      {"manor.resolve_wave", &M::check_raid, &M::build_raid, &M::preview_raid},
      {"manor.resolve_aftermath", &M::check_raid, &M::build_raid, &M::preview_raid},
  };
  return table;
}

namespace {

// Ends in a slash because _top_status appends bare file names to it.
constexpr const char* RESOURCE_DIR = "assets/images/transparent/32_village_build_v3/resources/";
constexpr const char* BLUEPRINT_IMAGE =
    "assets/images/transparent/09_construction/012_building_part_blueprint_scroll.png";
constexpr const char* LABOR_ICON = "assets/images/transparent/01_defense/042_icon_crowd.png";
constexpr const char* ENERGY_ICON = "assets/images/transparent/23_assetV2/asset2.0_075.png";
// Used as the status icon of the plot that cannot be built on yet, not for queue slots.
constexpr const char* LOCKED_SLOT_ICON = "assets/images/transparent/07_workshop/039_queue_slot_locked.png";
constexpr const char* PATH_CONNECTOR = "assets/images/transparent/04_prestige/029_progress_bar_split.png";

// Display order of the material cost rows in _cost_items; a material not named here is still
// shown, after these. The array size is written out, so removing a name without lowering the 10
// leaves a nullptr at the end, which the loop would then use as a key.
constexpr std::array<const char*, 10> MATERIAL_ORDER = {
    "wood_bundle", "stone_chunk",   "cloth",       "scrap_iron", "moldy_rope",
    "wood_ash",    "wall_material", "fired_brick", "quicklime",  "charcoal"};
// Order of the nodes in the snapshot's tech_path. Unlike the materials above, a building missing
// from this list gets no node there at all. The size must match the names here too.
constexpr std::array<const char*, 10> PATH_ORDER = {"house", "warehouse",   "workshop",   "farm",     "well",
                                                    "forge", "observatory", "watchtower", "barracks", "wall"};

// The id is compared with a building's category, so it must be spelled as the catalogue spells it.
// The asset is a bare file name that build_snapshot puts behind CONSTRUCTION_DIR.
struct Tab {
  const char* id;
  const char* label;
  const char* asset;
};
constexpr std::array<Tab, 5> TABS = {{{"house", "民居", "house_complete.png"},
                                      {"production", "生产", "workshop_complete.png"},
                                      {"defense", "防御", "watchtower_complete.png"},
                                      {"livelihood", "民生", "well_complete.png"},
                                      {"wonder", "奇观", "observatory_complete.png"}}};

// The one day count for works: build_upgrade stamps started_day with it and daily_effects
// subtracts that stamp from it, so both must keep reading the same clock.
int64_t today(const Value& state) { return TimeProgressionSystem::absolute_day_from_state(state); }

// --- Player-facing texts of the repairs ---------------------------------------------
constexpr const char* NOTHING_TO_REPAIR_TITLE = "无处可修";
constexpr const char* NOTHING_TO_REPAIR_BODY = "这处建筑还没落成，谈不上修补。";

// The command's building: `def` when the key is absent; a number or a record
// in its place names no building ("").
std::string building_arg(const Value& command, const char* def) {
  // Absent and malformed are kept apart on purpose of the result: with the default "wall", a
  // command without the key is judged as the wall, while one carrying the number 7 yields "" for
  // the catalogue lookup.
  const Value* v = find(command, "building_id");
  if (v == nullptr) return def;
  return v->is_string() ? v->get<std::string>() : std::string();
}

}  // namespace

// ============================================================================
// Construction and state
// ============================================================================

ManorDefenseSystem::ManorDefenseSystem(const Value& balance, const Value& tech_effect_configs,
                                       const Value& workshop_output_effects, const Value& raid_trial_content)
    : _catalog(balance, tech_effect_configs, workshop_output_effects),
      _raid(_catalog, get_array(raid_trial_content, "trial_templates")) {}

// Both lookups are taken over by move. The weather text may be left unset, in which case
// _top_status falls back to a safe label; the manor effect goes straight to the raid.
void ManorDefenseSystem::set_weather_lookups(ManorNightRaid::WeatherEffectFn manor_effect,
                                             WeatherTextFn weather_text) {
  _raid.set_weather_effect(std::move(manor_effect));
  _weather_text = std::move(weather_text);
}

// Besides starting a new game, this record is the list of defaults: ensure_state_defaults fills in
// the keys found here, and the readers use it whenever the section is missing or empty. A new
// top-level key of the section belongs here.
Value ManorDefenseSystem::initial_state() const {
  Value m = Value::object();
  m["rank"] = "破屋小院";
  m["defense_state"] = "篱墙未成";
  m["farmland_mu"] = 0;
  m["labor_count"] = 1;
  m["selected_building_id"] = "house";
  m["active_category"] = "house";
  m["build_guide_seen"] = false;
  m["building_levels"] = _catalog.initial_levels();
  // The raid is given the record as it stands at this point, so building_levels has to be set
  // first; queue and defense_log are not in it yet.
  m["night_raid"] = _raid.initial_raid(m);
  // The number of slots is the number of works that can run at once. Nothing here appends a slot
  // later: an upgrade overwrites a free one and completion puts an idle one back.
  m["queue"] = Value::array({ManorBuildingCatalog::idle_slot(), ManorBuildingCatalog::idle_slot()});
  m["defense_log"] = Value::array();
  return m;
}

// Completes a loaded section one level deep. A key that exists keeps its value even if that value
// is empty or partial, so a section holding building_levels = {} keeps the empty record, while one
// without defense_log gains an empty log.
Value ManorDefenseSystem::ensure_state_defaults(const Value& section, const Value& state) const {
  (void)state;
  if (!section.is_object() || section.empty()) return initial_state();
  Value out = section;
  const Value fresh = initial_state();
  for (const auto& [key, value] : fresh.items()) {
    if (!out.contains(key)) out[key] = value;
  }
  return out;
}

// Returns a copy, which build_complete_upgrade then edits freely. Callers that just read should
// prefer _state_with_manor, which copies only when the section is empty.
Value ManorDefenseSystem::_manor(const Value& state) const {
  const Value& section = dict_ref(state, "manor");
  return section.empty() ? initial_state() : section;
}

// The result refers either to state or to scratch, so both must outlive it; callers declare
// scratch in their own scope for that reason. Scratch stays untouched when the state already has a
// filled section.
const Value& ManorDefenseSystem::_state_with_manor(const Value& state, Value& scratch) const {
  if (!dict_ref(state, "manor").empty()) return state;
  scratch = state;
  scratch["manor"] = initial_state();
  return scratch;
}

// ============================================================================
// The commands
// ============================================================================

// A row's words while it passes; a refused row shows its refusal.
Value ManorDefenseSystem::preview_works(const Value&, const Value&, const Verdict& verdict) const {
  // A Verdict that tests true carries a refusal, and an empty one, as returned by `return {}` in
  // the checks, means the command passes. The empty record here therefore leaves the refusal's own
  // words alone.
  if (verdict) return Value::object();
  return Value{{"title", "营建推演"}, {"body", "先看粮袋和人手，再决定这处工事能不能动。"}};
}

// Goes through the same default section as build_raid, so a state without a manor is judged on
// exactly the record the build would start from.
Verdict ManorDefenseSystem::check_raid(const Value& state, const Value& command) const {
  Value scratch;
  const Value& s = _state_with_manor(state, scratch);
  return _raid.check(s, dict_ref(s, "manor"), command);
}

Value ManorDefenseSystem::build_raid(const Value& state, const Value& command, Value& /*rolls*/) const {
  Value scratch;
  const Value& s = _state_with_manor(state, scratch);
  return _raid.build(s, dict_ref(s, "manor"), command);
}

// The night command's words while it passes; its costs either way.
Value ManorDefenseSystem::preview_raid(const Value&, const Value& command, const Verdict& verdict) const {
  Value out = _raid.preview_texts(get_string(command, "type"));
  // Only the two wording keys are dropped on refusal; whatever else preview_texts supplied, such
  // as the costs, remains in the record.
  if (verdict) {
    out.erase("title");
    out.erase("body");
  }
  return out;
}

// Sends a change of one key, which is enough because the applier leaves the section's other keys
// alone. From then on _education reports auto_show as false.
Value ManorDefenseSystem::build_mark_guide_seen(const Value&, const Value&, Value&) const {
  return Value{{"effects", Value{{"manor_change", Value{{"build_guide_seen", true}}}}},
               {"result", Value{{"success", true},
                                {"feedback_mode", "silent"},
                                {"title", "营建门道已记下"},
                                {"body", "粮账、人手和开工物资都已写进营建账。"}}}};
}

// A building the catalogue lacks opens the house.
Value ManorDefenseSystem::build_select_building(const Value&, const Value& command, Value&) const {
  std::string id = building_arg(command, "house");
  if (!_catalog.contains(id)) id = "house";
  // The dereference relies on the fallback above having an entry, so a balance that supplies its
  // own buildings has to include "house".
  const std::string category = get_string(*_catalog.entry(id), "category", "house");
  const Value result{{"success", true},
                     {"title", "查看营建"},
                     {"body", "你摊开村中草图，先看这处屋基。"},
                     {"emphasis", words({"屋基"})}};
  // Selection and tab are written together because build_snapshot lets the tab win: if the tab
  // stayed on "defense" while the house was selected, the screen would jump to the first defence
  // building.
  return accepted_with_narration(
      Value{{"manor_change", Value{{"selected_building_id", id}, {"active_category", category}}}}, result);
}

// Any category is stored; one whose tab holds no building opens the house.
// A value that names no id (a flag, a record, blank) is the default tab.
Value ManorDefenseSystem::build_select_category(const Value&, const Value& command, Value&) const {
  std::string category = member_id(command, "category_id");
  if (category.empty()) category = "house";
  std::string selected = "house";
  // The first match in catalogue order is the one opened, the same rule build_snapshot applies. If
  // no building matches, the house stays selected under the empty tab, and the snapshot keeps it
  // because it finds no better match either.
  for (const auto& [id, e] : _catalog.buildings().items()) {
    if (get_string(e, "category") == category) {
      selected = id;
      break;
    }
  }
  const Value result{{"success", true},
                     {"title", "翻到账页"},
                     {"body", "你把营建账翻到这一类，心里重新排了轻重。"},
                     {"emphasis", words({"轻重"})}};
  return accepted_with_narration(
      Value{{"manor_change", Value{{"active_category", category}, {"selected_building_id", selected}}}},
      result);
}

namespace {

// Folds every value but "rush" into "normal". The check and the build both read the method through
// here, so the costs tested are those of the method that is later charged.
std::string upgrade_method(const Value& command) {
  const std::string method = get_string(command, "method", "normal");
  return method == "rush" ? method : "normal";
}

}  // namespace

Verdict ManorDefenseSystem::check_upgrade(const Value& state, const Value& command) const {
  const std::string id = get_string(command, "building_id");
  // Must stay ahead of the rest: build_upgrade dereferences the catalogue entry, and this refusal
  // is what guarantees that there is one.
  if (_catalog.entry(id) == nullptr) return refusal("地基未明", "这处营建还没落在账图上，不能凭空开工。");
  Value scratch;
  const Value& working = _state_with_manor(state, scratch);
  return _catalog.upgrade_block(working, dict_ref(working, "manor"), id, upgrade_method(command));
}

// Puts the work in a free slot and charges for it, but leaves the building's level alone; that
// rises only in build_complete_upgrade. The costs are worked out for level + 1, so a building at
// level 1 pays the price of level 2.
Value ManorDefenseSystem::build_upgrade(const Value& state, const Value& command, Value&) const {
  const std::string id = get_string(command, "building_id");
  const Value* entry = _catalog.entry(id);
  const std::string method_id = upgrade_method(command);
  Value scratch;
  const Value& working = _state_with_manor(state, scratch);
  const Value& manor_in = dict_ref(working, "manor");
  // Edits go to this copy, while the method below is still worked out from the untouched section
  // in `working`.
  Value manor = manor_in;
  const int64_t from = _catalog.level(manor, id);
  const int64_t to = from + 1;
  const ManorBuildingCatalog::Method m = _catalog.method(working, id, method_id);
  const Value materials = _catalog.upgrade_materials(id, to);
  const int64_t silver = _catalog.upgrade_silver(to);
  // A method that needs no days starts ready, with progress 1.0, yet it still occupies its slot
  // until the player completes it.
  const bool ready = m.days_required <= 0;
  const std::string name = get_string(*entry, "name");
  Value slot = Value::object();
  // The slot keeps its own id, method, day count and levels, so the later steps work from what was
  // agreed at the start. A default applies there only where a key is absent.
  slot["id"] = "upgrade_" + id;
  slot["name"] = name + "开工";
  slot["state"] = ready ? "待验收" : "进行中";
  slot["time"] = ready ? "赶工已毕，等你验收" : "还要等木石沉稳";
  slot["hint"] = get_string(*entry, "effect");
  slot["icon"] = ManorBuildingCatalog::image_for(id, "building");
  slot["image_state"] = "building";
  slot["uses_state_images"] = ManorBuildingCatalog::uses_state_images(id);
  slot["progress"] = ready ? 1.0 : 0.0;
  slot["started_day"] = today(state);
  slot["days_required"] = m.days_required;
  slot["ready"] = ready;
  slot["method"] = m.id;
  slot["method_label"] = m.label;
  slot["building_id"] = id;
  slot["from_level"] = from;
  slot["to_level"] = to;
  // free_slot answers -1 when the queue is full, and the cast would turn that into a huge index.
  // This line therefore needs a free slot to exist by the time the build runs.
  manor["queue"][static_cast<size_t>(ManorBuildingCatalog::free_slot(manor))] = std::move(slot);
  manor["selected_building_id"] = id;
  manor["active_category"] = get_string(*entry, "category", "house");
  if (id == "wall" || id == "watchtower") manor["defense_state"] = "篱墙拒马正在加固";
  manor["rank"] = "修缮中的小院";

  Value effects = Value::object();
  // Changes are signed, so costs go in as negatives: a labour cost of 3 becomes -3. The energy key
  // is left out when the method costs none.
  Value resources{{"labor", -m.labor_cost}};
  if (m.energy_cost > 0) resources["energy"] = -m.energy_cost;
  effects["resource_change"] = resources;
  effects["currency_change"] = Value{{"silver_wen", -silver}};
  Value items = Value::object();
  // Materials with a count of zero or less are skipped, so no empty or positive change slips in.
  // With 12 wood_bundle and 0 charcoal the record holds just wood_bundle = -12, and with nothing
  // to take inventory_change is omitted altogether.
  for (const auto& [item, count] : materials.items()) {
    if (as_int(count) > 0) items[item] = -as_int(count);
  }
  if (!items.empty()) effects["inventory_change"] = items;
  // Carries the whole edited section, since queue, selection, category and rank change in one go.
  effects["manor_change"] = manor;
  const std::string shown = name.empty() ? "这处屋基" : name;
  const Value result{
      {"success", true},
      {"title", "营建开工"},
      {"body", "你按" + m.label + "把人手和木料排上账页，" + shown + "终于不再只是纸上的念想。"},
      {"emphasis", words({name.empty() ? "屋基" : name})}};
  return accepted_with_narration(std::move(effects), result);
}

// Tells two cases apart: the building has no slot at all, or its slot is not ready yet. A negative
// index must be refused before the queue is read, because the cast below has no meaning for -1.
Verdict ManorDefenseSystem::check_complete_upgrade(const Value& state, const Value& command) const {
  const Value manor = _manor(state);
  const int64_t index = ManorBuildingCatalog::queue_index(manor, get_string(command, "building_id"));
  if (index < 0) return refusal("无工可验", "这处屋基还没排进营建队列，不能凭空说落成。");
  if (!ManorBuildingCatalog::slot_ready(manor["queue"][static_cast<size_t>(index)], today(state))) {
    return refusal("工期未到", "木石还在吃力，贸然验收只会把新墙压坏。");
  }
  return {};
}

// Turns a finished slot into a level: the level is written, the slot becomes idle again, and the
// whole section is returned as one change so that the two cannot drift apart. No cost is charged
// here, as build_upgrade already took it.
Value ManorDefenseSystem::build_complete_upgrade(const Value& state, const Value& command, Value&) const {
  const std::string id = get_string(command, "building_id");
  Value manor = _manor(state);
  const int64_t index = ManorBuildingCatalog::queue_index(manor, id);
  // Copied out rather than referenced, so its values do not depend on the queue entry that is
  // replaced below.
  const Value slot = manor["queue"][static_cast<size_t>(index)];
  // The slot's own target counts, not the current level plus one, which is just the default for a
  // slot without to_level. The cap keeps it within the catalogue: a slot aiming at 4 for a
  // building whose maximum is 3 ends at 3.
  const int64_t target =
      std::min(get_int(slot, "to_level", _catalog.level(manor, id) + 1), _catalog.max_level(id));
  // A missing or malformed levels record is replaced first, since writing a member by building id
  // needs an object.
  if (!manor["building_levels"].is_object()) manor["building_levels"] = Value::object();
  manor["building_levels"][id] = target;
  manor["queue"][static_cast<size_t>(index)] = ManorBuildingCatalog::idle_slot();
  const Value* entry = _catalog.entry(id);
  // The name falls back in steps, so the message never shows empty brackets: the catalogue's name
  // first, then a generic one. The entry may be null here, unlike in build_upgrade, because the
  // check asks the queue and not the catalogue.
  std::string fallback = entry != nullptr ? get_string(*entry, "name") : "";
  if (fallback.empty()) fallback = "未命名建筑";
  const std::string name =
      PlayerFacingNames::display_name(id, entry != nullptr ? get_string(*entry, "name") : "", fallback);
  const Value result{{"success", true},
                     {"title", "营建落成"},
                     {"body", "【" + name + "】修筑落成！木石稳靠，村庄又固一分。"},
                     {"emphasis", words({name})}};
  return accepted_with_narration(Value{{"manor_change", manor}}, result);
}

Verdict ManorDefenseSystem::check_repair(const Value& state, const Value& command) const {
  // A command without a building repairs the wall. The building is tested before the energy, so an
  // unknown one is refused for that reason even when the player is also exhausted.
  if (!_catalog.contains(building_arg(command, "wall")))
    return refusal(NOTHING_TO_REPAIR_TITLE, NOTHING_TO_REPAIR_BODY);
  // Having exactly the cost is enough: with a cost of 5, energy 5 passes and 4 is refused.
  if (get_int(state, "energy", 0) < _catalog.repair_energy())
    return refusal("气力不足", "你连木桩都扶不稳，先把这一口气缓过来。");
  return {};
}

// Ignores the command: the building matters to the check alone, and the effect is the same for
// whichever one was named. It spends energy and rewrites the defence text, without touching levels
// or the queue.
Value ManorDefenseSystem::build_repair(const Value&, const Value&, Value&) const {
  const int64_t cost = _catalog.repair_energy();
  const Value result{{"success", true},
                     {"title", "补牢修隙"},
                     {"body", "你把松动的木桩重新夯紧，夜里风钻进来的缝少了一些。"},
                     {"emphasis", words({"木桩", "缝"})}};
  return accepted_with_narration(Value{{"resource_change", Value{{"energy", -cost}}},
                                       {"manor_change", Value{{"defense_state", "篱墙缝隙已补"}}}},
                                 result);
}

// ============================================================================
// Day step
// ============================================================================

Value ManorDefenseSystem::daily_effects(const Value& state, const Value& balance) const {
  // The stored section is read in place; the change carries only the keys the
  // day rewrites (the applier lays them over the section).
  const Value& stored = dict_ref(state, "manor");
  // Declared outside the test because `manor` may refer to it for the rest of the method; a
  // temporary inside a branch would be gone too early.
  Value fresh;
  if (stored.empty()) fresh = initial_state();
  const Value& manor = stored.empty() ? fresh : stored;
  const int64_t day = today(state);
  Value change = Value::object();
  reserve_members(change, 4);  // the queue, the raid, the defence line, the log
  const Value& queue = array_ref(manor, "queue");
  // Decides whether the queue is rewritten at all. With only idle slots, or slots naming buildings
  // the catalogue lacks, the queue key stays out of the change and the stored queue is left as it
  // is.
  const bool any_work = std::any_of(queue.begin(), queue.end(), [this](const Value& slot) {
    const std::string id = ManorBuildingCatalog::slot_building(slot);
    return !id.empty() && _catalog.contains(id);
  });
  if (any_work) {
    Value rewritten = queue;
    // Progress is recomputed from the days on every step instead of being added to, so running the
    // step twice on one day gives the same slot. Slots that name no known building pass through
    // unchanged.
    for (Value& slot : rewritten) {
      const std::string id = ManorBuildingCatalog::slot_building(slot);
      if (id.empty() || !_catalog.contains(id)) continue;
      // These defaults rebuild a slot that lacks some of its keys: the current level as the start,
      // one above it as the target, and the catalogue's duration for that target. The target is
      // capped first because the duration is looked up by it.
      const int64_t from = get_int(slot, "from_level", _catalog.level(manor, id));
      const int64_t to = std::min(get_int(slot, "to_level", from + 1), _catalog.max_level(id));
      const int64_t days =
          std::max<int64_t>(0, get_int(slot, "days_required", _catalog.upgrade_days(id, to)));
      const double old_progress = std::clamp(get_float(slot, "progress", 0.0), 0.0, 1.0);
      // Without a start day, one is worked back from the progress, rounding the days already done
      // up. On day 10, with progress 0.5 of 3 days, ceil(1.5) = 2 puts the start on day 8;
      // progress 1.0 puts it on day 7, so the work counts as finished at once.
      const int64_t started =
          get_int(slot, "started_day",
                  day - static_cast<int64_t>(std::ceil(old_progress * static_cast<double>(days))));
      slot["from_level"] = from;
      slot["to_level"] = to;
      slot["days_required"] = days;
      slot["started_day"] = started;
      slot["id"] = "upgrade_" + id;
      slot["building_id"] = id;
      slot["method"] = get_string(slot, "method", "normal");
      slot["method_label"] = get_string(slot, "method_label", "稳扎稳打");
      // A start day later than today counts as no time passed, so the progress cannot turn
      // negative.
      const int64_t elapsed = std::max<int64_t>(0, day - started);
      const bool ready = elapsed >= days;
      // Unfinished work stops at 0.95, so a progress of 1.0 can be read as ready. One day of 4
      // gives 0.25, while 39 of 40 would be 0.975 and is held at 0.95.
      slot["progress"] =
          ready ? 1.0
                : std::clamp(static_cast<double>(elapsed) / static_cast<double>(std::max<int64_t>(days, 1)),
                             0.0, 0.95);
      slot["ready"] = ready;
      slot["state"] = ready ? "待验收" : "进行中";
      slot["time"] = ready ? "木石已稳" : "还要等木石沉稳";
    }
    change["queue"] = std::move(rewritten);
  }

  // The raid reads the state with this manor in it: the stored section is, bar
  // the queue it never reads; only a fresh one needs a state that holds it.
  Value narration;
  if (!stored.empty()) {
    // The raid gets the same change record and may add its own keys next to the queue; that is why
    // `change` is tested for being empty only after this call.
    narration = _raid.daily_step(state, manor, day, balance, change);
  } else {
    Value raid_state = state;
    raid_state["manor"] = manor;
    narration = _raid.daily_step(raid_state, manor, day, balance, change);
  }
  Value effects = Value::object();
  reserve_members(effects, 2);
  if (!change.empty()) effects["manor_change"] = std::move(change);
  // The raid's narration is passed on only when it is a record; any other value means there is
  // nothing to tell today.
  if (narration.is_object()) effects["narration"] = std::move(narration);
  return effects;
}

// ============================================================================
// Section applier
// ============================================================================

void ManorDefenseSystem::apply_section_change(Value& state, const Value& change) const {
  // Access by key works only on records, so anything else is left as it is, without an error.
  if (!state.is_object() || !change.is_object()) return;
  // A partial change onto a missing section lands on a fresh record, never on an empty one.
  Value& manor = state["manor"];
  if (!manor.is_object() || manor.empty()) manor = initial_state();
  // Replaces whole top-level values and does not merge deeper. A change that carries
  // building_levels or queue must therefore hold all of it, not just the entry that moved; keys
  // the change does not name survive.
  for (const auto& [key, value] : change.items()) manor[key] = value;
}

void ManorDefenseSystem::take_section_change(Value& state, Value&& change) const {
  if (!state.is_object() || !change.is_object()) return;
  // Handed over: the raid's warning and its wave actions move in, not copied.
  Value& manor = state["manor"];
  if (!manor.is_object() || manor.empty()) manor = initial_state();
  // The same result as apply_section_change, but the values are moved out, so the caller must not
  // read `change` afterwards.
  for (auto it = change.begin(); it != change.end(); ++it) manor[it.key()] = std::move(it.value());
}

// ============================================================================
// Read model
// ============================================================================

// The keys _buildings_with_state may add to a building's record.
constexpr size_t BUILDING_STATE_KEYS = 10;

// Lays the manor's current state over the catalogue's fixed records: level text, state text, icon
// and picture. The result keeps the catalogue's order and ids; build_snapshot makes it once and
// derives the scene, the card, the queue view and the tech path from it.
Value ManorDefenseSystem::_buildings_with_state(const Value& manor) const {
  // Room up front: a growing record copies every member it holds.
  Value out = Value::object();
  reserve_members(out, _catalog.buildings().size());
  const std::string defense_state = get_string(manor, "defense_state");
  const bool wall_building = defense_state.find("篱墙") != std::string::npos;
  for (const auto& [id, raw] : _catalog.buildings().items()) {
    // The copy is built with room for the state keys: one pass, no regrowth.
    Value e = Value::object();
    if (raw.is_object()) {
      auto& members = e.get_ref<Value::object_t&>();
      members.reserve(raw.size() + BUILDING_STATE_KEYS);
      // Appended directly, without looking for an existing key: the source is itself a record, so
      // its keys are already unique.
      for (const auto& member : raw.get_ref<const Value::object_t&>())
        members.emplace_back(member.first, member.second);
    } else {
      e = raw;
    }
    const int64_t level = _catalog.level(manor, id);
    // The unbuilt workshop gets its own wording, so this test has to come before the general one
    // for unbuilt buildings, which would catch it too.
    if (level <= 0 && id == "workshop") {
      e["level"] = "可建造";
      e["status_icon"] = ManorBuildingCatalog::ICON_START;
      e["state_text"] = "土灶和木案还没搭起，现代土法暂时无处落地。";
      e["effect"] = "建成后可劈柴制燃料、烧炭，并制作器具与产业样品。";
      e["upgrade_title"] = "修筑预览：土法工坊";
      e["upgrade_effect"] = "燃料加工开启 · 器具与产业试制开启";
      e["time"] = "工期一日";
    } else if (level <= 0) {
      e["level"] = "尚未建成";
      e["status_icon"] = ManorBuildingCatalog::ICON_START;
    } else {
      // These texts replace the catalogue's own state_text at the levels named; at other levels
      // the catalogue's words stay.
      e["level"] = ManorBuildingCatalog::level_text(level);
      e["status_icon"] = ManorBuildingCatalog::ICON_COMPLETE;
      if (id == "wall") e["state_text"] = "篱墙高筑，流寇不易攀折。";
      if (id == "house" && level == 3) e["state_text"] = "瓦密梁稳，各处不再透风漏雨。";
      if (id == "well" && level == 2) e["state_text"] = "深井出水清冽，水位不再轻易退下。";
    }
    if (id == "wall" && wall_building && !has(dict_ref(manor, "building_levels"), "wall")) {
      e["level"] = "修筑中";
      e["status_icon"] = ManorBuildingCatalog::ICON_BUILDING;
      e["state_text"] = defense_state;
    }
    // The picture starts from the level and a running work overrides it. A level 2 house being
    // upgraded still shows its level 2 text, but with the building picture.
    std::string visual = level > 0 ? "complete" : "start";
    if (ManorBuildingCatalog::queue_index(manor, id) >= 0 || (id == "wall" && wall_building))
      visual = "building";
    e["image_state"] = visual;
    e["uses_state_images"] = ManorBuildingCatalog::uses_state_images(id);
    e["image"] = ManorBuildingCatalog::image_for(id, visual);
    // Set last so that the icon agrees with the picture, overriding what the level branches chose.
    // A complete building keeps the icon it already has.
    if (visual == "building")
      e["status_icon"] = ManorBuildingCatalog::ICON_BUILDING;
    else if (visual == "start")
      e["status_icon"] = ManorBuildingCatalog::ICON_START;
    else if (get_string(e, "status_icon").empty())
      e["status_icon"] = ManorBuildingCatalog::ICON_COMPLETE;
    out[id] = std::move(e);
  }
  return out;
}

// Lists what the next level costs, with stock beside need: materials first, then labour, then
// energy. The target is the current level plus one, so _selected_card calls this only for a
// building below its maximum.
Value ManorDefenseSystem::_cost_items(const Value& state, const Value& manor, const std::string& id) const {
  Value items = Value::array();
  const int64_t target = _catalog.level(manor, id) + 1;
  const Value materials = _catalog.upgrade_materials(id, target);
  std::vector<std::string> order;
  for (const char* m : MATERIAL_ORDER) {
    if (has(materials, m)) order.emplace_back(m);
  }
  // Appends the materials that MATERIAL_ORDER does not name, in the order the record gives them,
  // so a newly configured material still gets its row.
  for (const auto& [m, v] : materials.items()) {
    if (std::find(order.begin(), order.end(), m) == order.end()) order.push_back(m);
  }
  // Stock equal to the need is enough. With a need of 12, a stock of 12 is "positive" and 11 is
  // "danger"; a need of 0 is "normal" whatever the stock.
  auto status = [](int64_t need, double stock) {
    if (need <= 0) return "normal";
    return stock >= static_cast<double>(need) ? "positive" : "danger";
  };
  for (const std::string& m : order) {
    const int64_t need = get_int(materials, m, 0);
    if (need <= 0) continue;
    const int64_t stock = InventoryReservationResolver::available_count(state, m);
    // The text is compact from 10000 up; the count travels beside it so readers compare numbers.
    items.push_back(Record(8)("item_id", m)("label", PlayerFacingNames::display_name(m, "", "营建材料"))(
                        "need", std::to_string(need))(
                        "stock", ManorBuildingCatalog::compact_count(static_cast<double>(stock)))(
                        "stock_count", stock)("icon", ManorBuildingCatalog::material_icon(m))(
                        "status", status(need, static_cast<double>(stock)))(
                        "source", ManorBuildingCatalog::material_source(m))
                        .v);
  }
  // The labour and energy rows show the normal method's costs; the figures for "rush" appear in
  // the card's methods instead.
  const ManorBuildingCatalog::Method normal = _catalog.method(state, manor, id, "normal");
  const int64_t labor = get_int(state, "labor", 0);
  items.push_back(Record(7)("item_id", "labor")("label", "劳力")("need", std::to_string(normal.labor_cost))(
                      "stock", std::to_string(labor))("icon", LABOR_ICON)(
                      "status", status(normal.labor_cost, static_cast<double>(labor)))(
                      "source", "次日按庄户岗位、建筑、病患和动荡重新结算")
                      .v);
  // Energy gets a row only when it costs something, whereas the labour row is shown even at 0.
  if (normal.energy_cost > 0) {
    const int64_t energy = get_int(state, "energy", 34);
    items.push_back(Value{{"item_id", "energy"},
                          {"label", "体力"},
                          {"need", std::to_string(normal.energy_cost)},
                          {"stock", std::to_string(energy)},
                          {"icon", ENERGY_ICON},
                          {"status", status(normal.energy_cost, static_cast<double>(energy))},
                          {"source", "休息、进食与跨日恢复"}});
  }
  return items;
}

// Builds the rows shown as prerequisites, from the balance when it has a list for this building,
// else from the table below. Nothing here is tested against the state; the rows are text and
// icons.
Value ManorDefenseSystem::_requirements(const std::string& id) const {
  auto icon_for = [](const std::string& title, const std::string& name) -> std::string {
    const std::string dir = ManorBuildingCatalog::CONSTRUCTION_DIR;
    // The title is tested before the name, so a technology row gets the blueprint even if its name
    // mentions a building. The name tests look for a part of the text and the first hit wins; a
    // name without a match also ends at the blueprint.
    if (title.find("科技") != std::string::npos) return BLUEPRINT_IMAGE;
    if (name.find("官署") != std::string::npos || name.find("仓库") != std::string::npos)
      return dir + "warehouse_complete.png";
    if (name.find("民居") != std::string::npos) return dir + "house_complete.png";
    if (name.find("工坊") != std::string::npos) return dir + "workshop_complete.png";
    if (name.find("农田") != std::string::npos) return dir + "farm_complete.png";
    if (name.find("铁匠铺") != std::string::npos) return dir + "forge_complete.png";
    if (name.find("兵营") != std::string::npos) return dir + "barracks_complete.png";
    if (name.find("观星台") != std::string::npos) return dir + "observatory_complete.png";
    if (name.find("哨塔") != std::string::npos || name.find("瞭望塔") != std::string::npos)
      return dir + "watchtower_complete.png";
    return BLUEPRINT_IMAGE;
  };
  // Read in place: the whole requirements table is not copied for one building.
  const Value* configured = &dict_ref(_catalog.balance(), "building_requirements");
  if (configured->empty())
    configured = &dict_ref(dict_ref(_catalog.balance(), "manor"), "building_requirements");
  Value rows = Value::array();
  // A configured list settles the matter even when it is empty: the building then shows no
  // requirements, and the table below is not consulted. Entries that are not records are skipped.
  if (const Value* list = find(*configured, id); list != nullptr && list->is_array()) {
    for (const Value& r : *list) {
      if (!r.is_object()) continue;
      Value row = Value::object();
      reserve_members(row, r.size() + 1);
      for (const auto& [key, value] : r.items()) add_member(row, key, value);
      // Set after the copy, so the icon derived from title and name replaces one the configuration
      // may carry.
      row["icon"] = icon_for(get_string(r, "title"), get_string(r, "name"));
      rows.push_back(std::move(row));
    }
    return rows;
  }
  struct Req {
    const char* building;
    const char* t1;
    const char* n1;
    const char* l1;
    const char* t2;
    const char* n2;
    const char* l2;
  };
  static const std::array<Req, 10> FALLBACK = {{
      {"house", "前置条件", "官署", "等级 1", "前置科技", "营建术", "等级 1"},
      {"warehouse", "前置条件", "民居", "等级 2", "前置科技", "夯土仓", "等级 1"},
      {"workshop", "前置条件", "仓库", "等级 1", "前置科技", "木作术", "等级 1"},
      {"well", "前置条件", "民居", "等级 1", "前置科技", "深井法", "等级 1"},
      {"watchtower", "前置条件", "工坊", "等级 1", "前置科技", "拒马阵", "等级 1"},
      {"wall", "前置条件", "工坊", "等级 1", "前置科技", "拒马阵", "等级 1"},
      {"farm", "前置条件", "工坊", "等级 1", "前置科技", "浅沟垄作", "等级 1"},
      {"forge", "前置条件", "工坊", "等级 1", "前置材料", "废铁", "三束以上"},
      {"observatory", "前置条件", "民居", "等级 2", "前置科技", "看云测雨", "等级 1"},
      {"barracks", "前置条件", "瞭望塔", "等级 1", "前置科技", "轮值守夜", "等级 1"},
  }};
  // A building that is in neither source ends up with an empty list.
  for (const Req& r : FALLBACK) {
    if (id != r.building) continue;
    rows.push_back(Value{{"title", r.t1}, {"name", r.n1}, {"level", r.l1}, {"icon", icon_for(r.t1, r.n1)}});
    // The forge's second requirement is a material, which icon_for would not recognise and would
    // show as a blueprint, so its icon is named here.
    const std::string icon2 = id == "forge" ? "assets/images/transparent/07_workshop/010_icon_scrap_iron.png"
                                            : icon_for(r.t2, r.n2);
    rows.push_back(Value{{"title", r.t2}, {"name", r.n2}, {"level", r.l2}, {"icon", icon2}});
  }
  return rows;
}

// Assembles the detail card of one building. _actions and _education read it afterwards, relying
// on its id, is_max_level, costs and methods, so a key renamed here has to be renamed there as
// well.
Value ManorDefenseSystem::_selected_card(const Value& state, const Value& manor, const Value& buildings,
                                         const std::string& id) const {
  const Value& b = dict_ref(buildings, id);
  Value card = Value::object();
  // Room for its keys and the level effect rows the hub attaches: no growth copies.
  reserve_members(card, 20);
  for (const char* key : {"id", "name", "level", "image", "image_state", "uses_state_images", "state_text",
                          "effect", "upgrade_title", "upgrade_effect", "time", "requirement"}) {
    // A key the building lacks becomes "", so the card has the same keys for all buildings.
    card[key] = get_value(b, key, "");
  }
  const int64_t current = _catalog.level(manor, id);
  const int64_t top = _catalog.max_level(id);
  // A level above the maximum counts as finished too. At 2 of 3 the target is 3; at 3 of 3 the
  // target stays 3, and methods and costs are empty lists.
  const bool at_max = current >= top;
  card["current_level"] = current;
  card["target_level"] = at_max ? current : current + 1;
  card["max_level"] = top;
  card["is_max_level"] = at_max;
  card["requirements"] = _requirements(id);
  Value methods = Value::array();
  if (at_max) {
    card["upgrade_title"] = "本章已达最高等级";
    card["upgrade_effect"] = "三级工事已经完整落成，无需继续投入材料。";
    card["costs"] = Value::array();
  } else {
    // The order is part of the contract: _education reads entry 0 as the normal method and entry 1
    // as the rush.
    methods.push_back(_catalog.method(state, manor, id, "normal").to_value());
    methods.push_back(_catalog.method(state, manor, id, "rush").to_value());
    card["costs"] = _cost_items(state, manor, id);
  }
  card["methods"] = std::move(methods);
  return card;
}

// Offers one of three sets for the selected building: complete and defend while it has a slot, a
// single locked card at the maximum level, otherwise upgrade, repair and defend. The slot is
// tested first, so a running work hides the upgrade card.
Value ManorDefenseSystem::_actions(const Value& state, const Value& manor, const Value& card) const {
  const std::string id = get_string(card, "id");
  const int64_t prepare = _catalog.prepare_energy();
  Value out = Value::array();
  auto card_of = [](const std::string& cid, const std::string& type, const char* icon,
                    const std::string& title, const std::string& desc, const std::string& cost,
                    const std::string& kind, const char* st, const std::string& reason,
                    const std::string& building) {
    Record command(3);
    // The building id is added only when given; the defence card concerns the whole manor and
    // sends the bare command type.
    command("type", type);
    if (!building.empty()) command("building_id", building);
    // The kind decides `enabled`, so a card is locked by passing "disabled" as its kind; state and
    // reason are passed separately and must agree with it.
    return Record(10)("id", cid)("command", std::move(command.v))("icon_text", icon)("title", title)(
               "description", desc)("cost", cost)("type", kind)("state", st)("enabled", kind != "disabled")(
               "disabled_reason", reason)
        .v;
  };
  const int64_t index = ManorBuildingCatalog::queue_index(manor, id);
  if (index >= 0) {
    const Value& slot = manor["queue"][static_cast<size_t>(index)];
    // Reads the flag and progress as build_upgrade or the last day step left them. One of the two
    // is enough.
    const bool ready = get_bool(slot, "ready") || get_float(slot, "progress", 0.0) >= 1.0;
    out.push_back(card_of("complete_" + id, "manor.complete_upgrade", "成", "验收落成",
                          ready ? "木石已稳，带家人看一眼新工事" : "木石还在吃力，先等一日",
                          ready ? "进度100%｜可验收" : "进度未满｜等木石",
                          ready ? "build_upgrade" : "disabled", ready ? "available" : "locked",
                          ready ? "" : "工期未到，不能验收", id));
    out.push_back(card_of("defense_" + id, "manor.prepare_defense", "御", "布置拒马",
                          "夜袭前把第一道硬骨头立起来", "体力" + std::to_string(prepare) + "｜守夜布置",
                          "build_tech", "available", "", ""));
    return out;
  }
  if (get_bool(card, "is_max_level")) {
    // Its id starts with "max_", so refresh_overview, which looks for "upgrade_", leaves this card
    // locked.
    out.push_back(card_of("max_" + id, "manor.upgrade", "成", "已达满级", "本章三级工事已经完整落成",
                          "无需继续投入", "disabled", "locked",
                          "这处工事已达到本章最高等级 " + std::to_string(_catalog.max_level(id)) + " 级。",
                          id));
    return out;
  }
  const ManorBuildingCatalog::Method normal = _catalog.method(state, manor, id, "normal");
  const std::string cost = normal.energy_cost > 0
                               ? "体力" + std::to_string(normal.energy_cost) + " · 劳力" +
                                     std::to_string(normal.labor_cost) + "｜材料见上方账页"
                               : "劳力" + std::to_string(normal.labor_cost) + "｜材料见上方账页";
  Value upgrade = card_of("upgrade_" + id, "manor.upgrade", "屋", "升级", get_string(card, "upgrade_effect"),
                          cost, "build_upgrade", "available", "", id);
  // The availability passed above is provisional; the gate overwrites it with the real verdict.
  _gate_upgrade(upgrade, state, manor, id);
  // Added after the card is built, because card_of knows only type and building. It names the same
  // method the gate has just tested.
  upgrade["command"]["method"] = "normal";
  out.push_back(std::move(upgrade));
  out.push_back(card_of("repair_" + id, "manor.repair", "工", "修补", "补牢危处，先让家人睡稳",
                        "体力" + std::to_string(_catalog.repair_energy()), "build_secondary", "available", "",
                        id));
  out.push_back(card_of("defense_" + id, "manor.prepare_defense", "御", "防御", "夜袭前把拒马立起来",
                        "体力" + std::to_string(prepare), "build_tech", "available", "", ""));
  return out;
}

// The upgrade card's gate: the one piece of the overview that reads the purse.
void ManorDefenseSystem::_gate_upgrade(Value& card, const Value& state, const Value& manor,
                                       const std::string& id) const {
  // Both the snapshot and refresh_overview set the card through here, so it looks the same
  // whichever of them wrote it last. All four keys are written in both cases, so a card locked
  // earlier loses its old reason once the upgrade is possible.
  const auto block = _catalog.upgrade_block(state, manor, id, "normal");
  card["type"] = block ? "disabled" : "build_upgrade";
  card["state"] = block ? "locked" : "available";
  card["enabled"] = !block;
  card["disabled_reason"] = block ? block->body : "";
}

// Writes the three-step guide from the card's own figures, so its numbers match what the screen
// shows. It must run while the card is still filled, before build_snapshot moves it away.
Value ManorDefenseSystem::_education(const Value& state, const Value& manor, const Value& card) const {
  std::string name = get_string(card, "name");
  if (name.empty()) name = "这处工事";
  const bool at_max = get_bool(card, "is_max_level");
  std::vector<std::string> parts;
  // Only materials go into the sentence; labour and energy rows are left out, and labour is spoken
  // of separately. A row with need 12 and stock 5 reads as its label, ×12, the 5 in hand and the
  // shortage note.
  for (const Value& c : array_ref(card, "costs")) {
    const std::string item = get_string(c, "item_id");
    if (item == "labor" || item == "energy") continue;
    parts.push_back(get_string(c, "label") + "×" + get_string(c, "need") + "（现有" + get_string(c, "stock") +
                    (get_string(c, "status") == "danger" ? "，缺口）" : "）"));
  }
  std::string cost;
  for (const auto& p : parts) cost += (cost.empty() ? "" : "、") + p;
  if (cost.empty()) cost = "无需材料";
  const Value& methods = array_ref(card, "methods");
  // At the maximum level the methods list is empty; the size test then answers "0" instead of
  // reading past the end.
  auto method_num = [&methods](size_t i, const char* key) {
    return i < methods.size() ? std::to_string(get_int(methods[i], key, 0)) : std::string("0");
  };
  const std::string labor = std::to_string(get_int(state, "labor", 0));
  const std::string labor_max = std::to_string(get_int(state, "labor_max", 100));
  std::string step1, step2;
  // The step at the maximum level needs its own wording because there is no next level, no method
  // and no cost to quote.
  if (!at_max) {
    step1 = "拖动画卷查看村庄全景，轻点黑金建筑热点即可换工地。当前选中" + name + "：" +
            std::to_string(get_int(card, "current_level", 0)) + "级→" +
            std::to_string(get_int(card, "target_level", 1)) + "级，" + get_string(card, "upgrade_effect") +
            "。工台会随所选建筑显示真实等级、升级效果和耗材。";
    step2 = "红字表示缺口，点击开工可查看实际获取途径。稳扎稳打耗劳力" + method_num(0, "labor_cost") +
            "、工期" + method_num(0, "days_required") + "日；赶工耗劳力" + method_num(1, "labor_cost") +
            "、工期" + method_num(1, "days_required") + "日。本次升级需要：" + cost + "；现有劳力" + labor +
            "/" + labor_max + "。";
  } else {
    step1 = "拖动画卷查看村庄全景，轻点黑金建筑热点即可换工地。" + name + "已是本章最高" +
            std::to_string(get_int(card, "max_level", 3)) + "级工事，无需再投入木石人手。";
    step2 =
        "已达满级的工事不会再消耗材料和劳力，换一处未满级的工地即可继续扩建。红字表示缺口，点击开工可查看实际"
        "获取途径。现有劳力" +
        labor + "/" + labor_max + "。";
  }
  const std::string step3 =
      "落槌开工只会扣除本次真实成本并占用施工队列，不会立刻升级。跨日推进到100%"
      "后进入待验收；亲自点击“验收落成”，" +
      name + "的等级、效果和施工队列释放才会正式结算。";
  return Value{{"title", "营建门道"},
               {"auto_show", !get_bool(manor, "build_guide_seen")},
               {"steps", Value::array({Value{{"title", "点选工地"}, {"body", step1}},
                                       Value{{"title", "备料派工"}, {"body", step2}},
                                       Value{{"title", "开工验收"}, {"body", step3}}})}};
}

Value ManorDefenseSystem::_top_status(const Value& state) const {
  const std::string weather = get_string(state, "weather", "drought_heat");
  // The lookup may never have been set, and calling an empty function would throw, so it is tested
  // first.
  const std::string weather_text =
      _weather_text ? _weather_text(weather) : PlayerFacingNames::safe_label(weather, "天机未明");
  const int64_t energy = get_int(state, "energy", 34);
  const int64_t labor = get_int(state, "labor", energy);
  const std::string dir = RESOURCE_DIR;
  auto count_text = [&state](const char* item) {
    return ManorBuildingCatalog::compact_count(
        static_cast<double>(InventoryReservationResolver::available_count(state, item)));
  };
  Value chips = Value::array();
  chips.push_back(Record(6)("id", "wood")("title", "木材")("value", count_text("wood_bundle"))("max", "")(
                      "icon", dir + "wood_bundle.png")("status", "normal")
                      .v);
  chips.push_back(Record(6)("id", "stone")("title", "石料")("value", count_text("stone_chunk"))("max", "")(
                      "icon", dir + "stone_chunk.png")("status", "normal")
                      .v);
  // The chip turns to a warning below 10 labour, and the energy chip below 20; exactly 10 and 20
  // are still positive.
  chips.push_back(Record(6)("id", "labor")("title", "劳力")("value", std::to_string(labor))(
                      "max", std::to_string(get_int(state, "labor_max", 100)))("icon", dir + "labor.png")(
                      "status", labor >= 10 ? "positive" : "warning")
                      .v);
  chips.push_back(Record(6)("id", "energy")("title", "体力")("value", std::to_string(energy))("max", "100")(
                      "icon", dir + "energy.png")("status", energy >= 20 ? "positive" : "warning")
                      .v);
  return Record(3)("day_text", "第" + std::to_string(today(state)) + "日")("weather_text", weather_text)(
             "chips", std::move(chips))
      .v;
}

Value ManorDefenseSystem::_queue_view(const Value& manor, const Value& buildings) const {
  Value items = Value::array();
  // Each slot is taken by value because the picture keys are added to it, while the stored queue
  // has to stay as it is. Idle slots and unknown buildings are passed on unadorned, so positions
  // match the stored queue.
  for (Value slot : array_ref(manor, "queue")) {
    const std::string id = ManorBuildingCatalog::slot_building(slot);
    if (!id.empty() && has(buildings, id)) {
      slot["icon"] = ManorBuildingCatalog::image_for(id, "building");
      slot["image"] = ManorBuildingCatalog::image_for(id, "building");
      slot["image_state"] = "building";
      slot["uses_state_images"] = ManorBuildingCatalog::uses_state_images(id);
    }
    items.push_back(std::move(slot));
  }
  return Value{{"title", "建设队列 1/2"}, {"items", std::move(items)}};
}

// A filled section is read in place; only an empty one needs a patched copy of the state.
const Value& ManorDefenseSystem::_readable_state(const Value& state_in, Value& patched) const {
  // The returned reference may point into `patched`, so the caller has to keep that variable alive
  // as long as it reads the state.
  if (!dict_ref(state_in, "manor").empty()) return state_in;
  patched = state_in;
  patched["manor"] = initial_state();
  return patched;
}

const SectionReads& ManorDefenseSystem::overview_watched() const {
  static const SectionReads watched = {"market"};
  return watched;
}

// Updates the upgrade card of an existing overview in place, without building a new snapshot. The
// set of cards stays the same, so a change of level, queue or selection still needs
// build_snapshot.
void ManorDefenseSystem::refresh_overview(Value& overview, const Value& state_in) const {
  Value patched;
  const Value& state = _readable_state(state_in, patched);
  const Value& manor = dict_ref(state, "manor");
  // The building comes from the overview and not from the state, because the card to update
  // belongs to the building that was selected when the overview was made.
  const std::string id = get_string(dict_ref(overview, "selected_building"), "id");
  Value* actions = find(overview, "actions");
  if (actions == nullptr || !actions->is_array()) return;
  const std::string card_id = "upgrade_" + id;
  // Finding no such card is normal: a building with a running work or at its maximum level has
  // none, and the overview then stays as it is.
  for (Value& card : *actions) {
    if (get_string(card, "id") == card_id) _gate_upgrade(card, state, manor, id);
  }
}

const SectionReads& ManorDefenseSystem::overview_reads() const {
  // Has to name the state keys that build_snapshot and its helpers read; the clock's and the
  // inventory's own lists are merged in. A helper that starts reading another key needs it added
  // here.
  static const SectionReads reads = section_reads(
      {"market", "manor", "manor_ui", "explore", "labor", "labor_max", "population", "roster", "squad",
       "story_flags", "tech_tree", "unlocks", "weather", "xinhuo_buffs", "energy", "inventory"},
      {&clock_reads(), &InventoryReservationResolver::sections_read()});
  return reads;
}

// Settles the selection first, then derives every part from the same buildings record and the same
// card, so that scene, tabs, actions and guide agree with each other. The state is only read.
Value ManorDefenseSystem::build_snapshot(const Value& state_in) const {
  Value patched;
  const Value& state = _readable_state(state_in, patched);
  const Value& manor = dict_ref(state, "manor");
  const Value buildings = _buildings_with_state(manor);

  // Selection: the screen's own choice when it passes one, else the section's.
  const Value& ui = dict_ref(state, "manor_ui");
  std::string selected =
      get_string(ui, "selected_building_id", get_string(manor, "selected_building_id", "house"));
  const std::string category =
      get_string(ui, "active_category", get_string(manor, "active_category", "house"));
  if (!has(buildings, selected)) selected = "house";
  // The tab has the last word: a selected building of another category gives way to the first one
  // of that tab. With the well selected and a tab holding only the wall, the wall is shown; a tab
  // without buildings keeps the selection.
  if (get_string(dict_ref(buildings, selected), "category") != category) {
    for (const auto& [id, b] : buildings.items()) {
      if (get_string(b, "category") == category) {
        selected = id;
        break;
      }
    }
  }

  Value out = Value::object();
  reserve_members(out, 13);  // the record's keys below: no growth copies of its large members
  // The weather text is copied out before the record is moved, since the scene below needs it as
  // well.
  Value top = _top_status(state);
  const Value weather_text = get_value(top, "weather_text", "");
  out["top_status"] = std::move(top);

  Value nodes = Value::array();
  for (const auto& [id, b] : buildings.items()) {
    Value node = Value::object();
    reserve_members(node, 9);
    for (const char* key : {"id", "name", "level", "image", "image_state", "uses_state_images", "status_icon",
                            "position", "state_text"}) {
      node[key] = get_value(b, key, "");
    }
    nodes.push_back(std::move(node));
  }
  // The two plots not yet built on, key by key (a braced list copies every member).
  auto empty_plot = [](const char* id, const char* name, const char* level, const char* image,
                       const char* icon, int64_t x, int64_t y, const char* text) {
    return Record(9)("id", id)("name", name)("level", level)("image", image)("image_state", "start")(
               "uses_state_images", false)("status_icon", icon)("position", Record(2)("x", x)("y", y).v)(
               "state_text", text)
        .v;
  };
  // These two plots exist only in the scene. Their ids are not looked up in the buildings record,
  // so their texts and positions are given in full here.
  nodes.push_back(empty_plot("empty_1", "可建造", "待规划", BLUEPRINT_IMAGE, ManorBuildingCatalog::ICON_START,
                             610, 415, "这块荒地平整后，可修民生建筑。"));
  nodes.push_back(empty_plot("empty_2", "荒地", "未开", ManorBuildingCatalog::QUEUE_SLOT_IMAGE,
                             LOCKED_SLOT_ICON, 330, 435, "地基还没夯实，暂时不能动工。"));
  Value queue = _queue_view(manor, buildings);
  Value legend = Value::array();
  legend.get_ref<Value::array_t&>().reserve(4);
  for (const auto& [label, icon] : {std::pair{"待开工", ManorBuildingCatalog::ICON_START},
                                    std::pair{"建造中", ManorBuildingCatalog::ICON_BUILDING},
                                    std::pair{"待修缮", ManorBuildingCatalog::ICON_ATTENTION},
                                    std::pair{"已稳固", ManorBuildingCatalog::ICON_COMPLETE}})
    legend.push_back(Record(2)("label", label)("icon", icon).v);
  // The scene gets its own copy of the queue items, because the queue record itself is moved into
  // the result further down.
  out["scene"] =
      Record(7)("title", "村庄营建")("subtitle", "筑屋修垒，百业渐兴")("weather_text", weather_text)(
          "selected_building_id", selected)("buildings", std::move(nodes))(
          "queue", get_value(queue, "items", Value::array()))("legend", std::move(legend))
          .v;
  Value tabs = Value::array();
  for (const Tab& t : TABS) {
    tabs.push_back(Record(4)("id", t.id)("label", t.label)(
                       "asset", std::string(ManorBuildingCatalog::CONSTRUCTION_DIR) + t.asset)(
                       "active", category == t.id)
                       .v);
  }
  out["category_tabs"] = std::move(tabs);
  Value card = _selected_card(state, manor, buildings, selected);
  out["selected_building"] = Value();  // its place; the card itself is moved in once read below
  out["queue"] = std::move(queue);

  Value path_nodes = Value::array();
  // Shows only the active tab's buildings, in PATH_ORDER; one the catalogue lacks is passed over.
  for (const char* id : PATH_ORDER) {
    const Value* b = find(buildings, id);
    if (b == nullptr || get_string(*b, "category") != category) continue;
    const std::string level = get_string(*b, "level");
    path_nodes.push_back(
        Record(5)("id", id)("name", get_string(*b, "name"))("level", level)("image", get_string(*b, "image"))(
            "state", selected == id                              ? "available"
                     : level.find("可建造") == std::string::npos ? "unlocked"
                                                                 : "locked")
            .v);
  }
  out["tech_path"] =
      Record(3)("title", "营建图谱")("connector", PATH_CONNECTOR)("nodes", std::move(path_nodes)).v;
  out["actions"] = _actions(state, manor, card);
  // Gets the state that is sure to hold a manor section, not the raw input, so that it agrees with
  // the manor record passed beside it.
  out["night_raid"] = _raid.overview(state, manor);
  out["action_costs"] =
      Record(2)("repair_energy", _catalog.repair_energy())("prepare_energy", _catalog.prepare_energy()).v;
  out["trial_templates"] = _raid.trial_views(manor);
  out["defense_log"] = get_array(manor, "defense_log");
  out["prosperity_percent"] = _catalog.prosperity_percent(state, manor);
  out["education"] = _education(state, manor, card);
  // The last step on purpose of the move: _actions and _education have read the card by now, and
  // the null set earlier has kept its place among the keys.
  out["selected_building"] = std::move(card);
  return out;
}

}  // namespace tv
