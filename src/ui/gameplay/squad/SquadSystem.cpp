// Sections: the command table and texts; construction; member and slot rules;
// result forms; the batched preview and the expedition rows; formation
// commands (checks, previews, builds); daily recovery; the section's apply,
// slot refresh and defaults.

#include "ui/gameplay/squad/SquadSystem.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/core/Text.h"
#include "ui/gameplay/core/InventoryReservationResolver.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/squad/SquadExpeditions.h"
#include "ui/gameplay/squad/SquadReadModel.h"

namespace tv {

using namespace kit;

// Only the resolution takes rolls; the departure costs two shichen.
const CommandTable<SquadSystem>& SquadSystem::command_table() {
  using M = SquadSystem;
  // A row ties a command type to its check, its build and its preview. The builds lean on their
  // checks: build_change indexes two swap slots and build_formation dereferences a lookup without
  // testing again. A new command therefore needs a check that refuses whatever its build can't
  // handle. As a function-local static, the table is made once, on the first call.
  static const CommandTable<SquadSystem> table{
      {"squad.recruit", &M::check_recruit, &M::build_recruit, &M::preview_recruit},
      {"squad.auto_fill", &M::check_auto_fill, &M::build_auto_fill, &M::preview_auto_fill},
      {"squad.auto_supply", &M::check_auto_supply, &M::build_auto_supply, &M::preview_auto_supply},
      {"squad.equip", &M::check_equip, &M::build_equip, &M::preview_equip},
      {"squad.change_position", &M::check_change, &M::build_change, &M::preview_change},
      {"squad.assign_position", &M::check_assign, &M::build_assign, &M::preview_assign},
      {"squad.bench", &M::check_bench, &M::build_bench, &M::preview_bench},
      {"squad.select_task", &M::check_select_task, &M::build_select_task, &M::preview_select_task},
      {"squad.select_formation", &M::check_formation, &M::build_formation, &M::preview_formation},
      {"squad.start_expedition", &M::check_start, &M::build_start, &M::preview_start},
      {"squad.resolve_expedition", &M::check_resolve, &M::build_resolve, &M::preview_resolve},
  };
  return table;
}

namespace {

// --- Texts ---------------------------------------------------------------------

constexpr const char* RECRUIT_OK_TITLE = "可编入队伍";
constexpr const char* RECRUIT_OK_BODY = "后备人手还能补进队列。";
constexpr const char* RECRUIT_FULL_TITLE = "队列已满";
constexpr const char* RECRUIT_FULL_BODY = "院前能站人的位置已经排满，想再多站一人得先把名望提上去。";
constexpr const char* RECRUIT_NONE_TITLE = "眼下无人可编";
constexpr const char* RECRUIT_NONE_BODY = "院里能走远路的人都已经在队里，想添新脸得先去茶馆招贤。";
// The phrase also stands word for word in the body above; reword the two together.
constexpr const char* RECRUIT_NONE_EMPHASIS = "茶馆招贤";
constexpr const char* SLOT_UNKNOWN_TITLE = "位置不明";
constexpr const char* SLOT_UNKNOWN_BODY = "这个站位还没画进沈家的阵图。";
constexpr const char* SLOT_CLOSED_TITLE = "阵位未开";
constexpr const char* SLOT_CLOSED_BODY = "这个阵位还在名望门槛之后，先把庄上名声再往上做。";
constexpr const char* SLOT_TAKEN_TITLE = "阵位已有队员";
constexpr const char* SLOT_TAKEN_BODY = "这个位置已经有人，先点空位或调整现有队员的站位。";
constexpr const char* RECRUIT_TITLE = "编入队伍";
// Texts with %s are filled through fmt, so the number and order of the placeholders are a contract
// with the call. This one takes the recruit's name.
constexpr const char* RECRUIT_LOG = "%s背起小包站进队伍，院门前终于多了一双能看人心的眼。";

constexpr const char* FILL_TITLE = "补齐队列";
constexpr const char* FILL_BODY = "把已在名册、能走远路的人手喊到院门前。";
constexpr const char* FILL_DONE_TITLE = "队列补齐";
constexpr const char* FILL_LOG = "%s被喊到院门前，队伍短板先补上。";
constexpr const char* FILL_FULL_TITLE = "人手已齐";
constexpr const char* FILL_FULL_BODY = "院门前的位置已经排满，想再多站一人得先把名望提上去。";
constexpr const char* FILL_FULL_EMPHASIS = "位置已经排满";
constexpr const char* FILL_NONE_TITLE = "无人可补";
constexpr const char* FILL_NONE_BODY = "能离家的青壮不多，剩下的人还得守灶、看仓、照顾丫丫。";
constexpr const char* FILL_NONE_EMPHASIS = "守灶";

constexpr const char* PICK_MEMBER_TITLE = "尚未点选队员";
constexpr const char* PICK_MEMBER_EMPHASIS = "点选队员";
constexpr const char* BENCH_PICK_BODY = "先点选一位在队的伙伴，再让其下阵歇脚。";
constexpr const char* BENCH_LAST_TITLE = "最后一人";
constexpr const char* BENCH_LAST_BODY = "院门前至少要留一人看路，不能把队伍下空。";
constexpr const char* BENCH_OK_TITLE = "可下阵歇脚";
constexpr const char* BENCH_TITLE = "下阵歇脚";
constexpr const char* BENCH_LOG = "%s退回院中歇脚，行囊里的器物都归了仓。";

constexpr const char* ASSIGN_OK_TITLE = "安置站位";
constexpr const char* ASSIGN_OK_BODY = "把这位伙伴挪到指定的前后排。";
constexpr const char* ASSIGN_PICK_BODY = "先点选一位在队的伙伴，再点站位格安置。";
constexpr const char* ASSIGN_UNKNOWN_EMPHASIS = "站位";
constexpr const char* ASSIGN_LOCKED_TITLE = "位置未开";
constexpr const char* ASSIGN_LOCKED_BODY = "%s号位还得等庄园扩建才能站人。";
constexpr const char* ASSIGN_LOCKED_EMPHASIS = "庄园扩建";
constexpr const char* ASSIGN_SAME_TITLE = "已在此位";
constexpr const char* ASSIGN_SAME_BODY = "%s本就站在这处，不必再挪。";
constexpr const char* ASSIGN_SAME_EMPHASIS = "原地";
constexpr const char* POSITION_TITLE = "调整站位";
// Takes four values: the mover, the displaced member, the mover again, then one of the two SWAP
// phrases.
constexpr const char* ASSIGN_SWAP_LOG = "%s与%s换了站位，%s顶到%s。";
// Takes the mover, the target slot number and one of the two MOVE phrases.
constexpr const char* ASSIGN_MOVE_LOG = "%s站进%s号位，%s。";
constexpr const char* SWAP_FRONT = "前排挡风";
constexpr const char* SWAP_BACK = "后排看路";
constexpr const char* MOVE_FRONT = "前排替众人挡风";
constexpr const char* MOVE_BACK = "后排看路照应";

constexpr const char* CHANGE_PREVIEW_BODY = "前排挡风，后排看路，阵脚要先摆稳。";
constexpr const char* CHANGE_NONE_TITLE = "阵位未成";
constexpr const char* CHANGE_NONE_BODY = "人手太少，前后排还摆不出真正的照应。";
constexpr const char* CHANGE_NONE_EMPHASIS = "人手太少";
constexpr const char* CHANGE_TITLE = "阵位调稳";
constexpr const char* CHANGE_LOG = "%s退后看路，%s顶到前排，队伍脚步比方才稳了些。";

constexpr const char* FORMATION_OK_TITLE = "切换阵法";
constexpr const char* FORMATION_OK_BODY = "调整队伍阵形。";
constexpr const char* FORMATION_MISSING_TITLE = "阵法不存在";
constexpr const char* FORMATION_MISSING_BODY = "这个阵法不可用。";
constexpr const char* FORMATION_TITLE = "阵法切换：%s";
constexpr const char* FORMATION_FALLBACK_NAME = "阵法";

constexpr const char* EQUIP_OK_TITLE = "可更换装备";
constexpr const char* EQUIP_OK_BODY = "工坊器物能立刻分到队员手里。";
constexpr const char* EQUIP_NONE_TITLE = "工坊还没交活";
constexpr const char* EQUIP_NONE_BODY =
    "仓里没有能分给远征队的水囊、长矛或药包。先让工坊落成一件，再谈换装。";
constexpr const char* EQUIP_NONE_EMPHASIS = "工坊";
constexpr const char* EQUIP_TITLE = "更换装备";
constexpr const char* EQUIP_LOG = "%s分到%s，%s";
constexpr const char* EQUIP_FALLBACK_NAME = "器物";
constexpr const char* EQUIP_FALLBACK_STORY = "队伍走路更有底了。";

constexpr const char* SUPPLY_OK_TITLE = "可以补给";
constexpr const char* SUPPLY_OK_BODY = "按器物用途和空缺站位，把仓中可用装备一次分到队员手里。";
constexpr const char* SUPPLY_NONE_TITLE = "暂无器物可补";
constexpr const char* SUPPLY_NONE_BODY = "仓中器物已分完，或每位队员的对应装备位都已占用。";
constexpr const char* SUPPLY_TITLE = "补给落定";
constexpr const char* SUPPLY_LOG = "一键补给已落定：%s。";
// Recipient first, then the item; supply_into makes one such note per item handed out, and the
// notes are joined into SUPPLY_LOG.
constexpr const char* SUPPLY_NOTE = "%s·%s";

constexpr const char* SLOT_OPENED_LOG = "名望渐隆，沈家院前可再多站一人。";

constexpr const char* RECOVERY_TITLE = "伤势恢复";
constexpr const char* RECOVERY_LOG = "%s的伤势又稳了一截。";
// Goes on the end of the narration body only; the line kept in the squad log stays without it.
constexpr const char* RECOVERY_TAIL = "荒年里好得慢，但有人照看，总比硬拖着强。";

// With the bonus between 0 and its cap of 4, a hurt member gains 4 to 8 health per daily run,
// before the limit of their own base health.
constexpr int64_t BASE_RECOVERY = 4;
constexpr int64_t MAX_RECOVERY_BONUS = 4;

// --- Small helpers -------------------------------------------------------------

std::string joined(const std::vector<std::string>& parts, const char* sep = "、") {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    // The separator goes before each part but the first, so one part stands alone and an empty
    // list gives an empty string.
    if (i > 0) out += sep;
    out += parts[i];
  }
  return out;
}

// A slot id as a whole number; anything that is not a number reads as 0.
int64_t slot_number(const Value& slot) {
  // A number with a fraction reads as 0 instead of being rounded to a neighbouring slot.
  if (is_number(slot)) return is_whole(slot) ? as_int(slot) : 0;
  if (slot.is_string()) {
    const std::string s = slot.get<std::string>();
    // At most nine digits pass, which keeps std::stoll below from overflowing and throwing.
    if (s.empty() || s.size() > 9) return 0;
    for (char c : s) {
      // Signs, spaces and decimal points fail here too, so "-3" reads as 0 while "03" reads as 3.
      // Slots count from 1, which leaves 0 free to mean "no such slot".
      if (c < '0' || c > '9') return 0;
    }
    return std::stoll(s);
  }
  return 0;
}

std::string position_of(const Value& squad, const std::string& slot) {
  // An empty string is the mark of a vacant slot. Code that clears a slot writes "" and keeps the
  // key, so the occupancy tests here need no separate case for it.
  return kit::text_of(get_value(dict_ref(squad, "positions"), slot));
}

bool slot_empty(const Value& squad, const std::string& slot) { return position_of(squad, slot).empty(); }

// The first slot (1..6) holding the member, "" for none.
std::string slot_of_member(const Value& squad, const std::string& id) {
  // Pass a real id: an empty one would match the first vacant slot. check_assign meets this by
  // testing is_active first, which refuses an empty id.
  for (const auto& slot : SquadSystem::SLOT_ORDER()) {
    if (position_of(squad, slot) == id) return slot;
  }
  return "";
}

// The first open, empty slot; "" for none.
std::string first_free_slot(const Value& squad) {
  // Lowest number first. With slots 3 to 6 locked and slot 1 taken, the answer is "2".
  for (const auto& slot : SquadSystem::SLOT_ORDER()) {
    if (!SquadSystem::slot_locked(squad, slot) && slot_empty(squad, slot)) return slot;
  }
  return "";
}

// The member's equipment slots, made a dictionary when damaged.
Value& gear_of(Value& squad, const std::string& id) {
  // Indexing creates the member's entry when there is none. The equipment table itself must
  // already be an object, which squad_state sees to by replacing a mistyped one.
  Value& slots = squad["equipment"][id];
  if (!slots.is_object()) slots = Value::object();
  return slots;
}

void place_in_first_free_slot(Value& squad, const std::string& id) {
  // With no open slot left nothing is written, and the member stays active without a position.
  const std::string slot = first_free_slot(squad);
  if (!slot.empty()) squad["positions"][slot] = id;
}

// The fresh value decides what kind is wanted. Numbers of different types count as the same kind,
// and a fresh value that is neither object, array, string nor number accepts whatever is stored.
bool same_kind(const Value& stored, const Value& fresh) {
  if (fresh.is_object()) return stored.is_object();
  if (fresh.is_array()) return stored.is_array();
  if (fresh.is_string()) return stored.is_string();
  if (is_number(fresh)) return is_number(stored);
  return true;
}

// What a preview shows beside "available"; `mark_blocked`: a refused one says so.
// The offer a passing row shows; a refused row shows the table's refusal.
Value offer_of(const Verdict& verdict, const std::string& title, const std::string& body) {
  // A Verdict tests true when it holds a refusal, since the checks return {} to pass. So this
  // branch is the refused row, and the offer below is for the passing one.
  if (verdict) return Value::object();
  return Value{{"title", title}, {"body", body}};
}

std::string equip_slot_of(const Value& def) { return get_string(def, "slot"); }

// Member to receive an item for the equipment slot ("" for none).
std::string equip_target(const Value& squad, const std::string& equip_slot, const std::string& requested) {
  const Value& equipment = dict_ref(squad, "equipment");
  // A member is free when this one equipment slot is empty; gear in their other slots doesn't
  // matter.
  auto free_for = [&](const std::string& id) {
    return kit::text_of(get_value(dict_ref(equipment, id), equip_slot)).empty();
  };
  // The requested member is a preference, not a demand. If they are not active or already carry
  // something in this slot, the search falls through to the first active member who is free, so
  // the item may go to someone else.
  if (!requested.empty() && SquadSystem::is_active(squad, requested) && free_for(requested)) return requested;
  for (const auto& id : SquadSystem::active_ids(squad)) {
    if (free_for(id)) return id;
  }
  return "";
}

}  // namespace

// --- Tables -----------------------------------------------------------------------

const std::vector<std::string>& SquadSystem::FRONT_SLOTS() {
  // build_assign tests n <= 2 for the front row instead of reading this list; change both
  // together.
  static const std::vector<std::string> v = {"1", "2"};
  return v;
}
const std::vector<std::string>& SquadSystem::BACK_SLOTS() {
  static const std::vector<std::string> v = {"3", "4", "5", "6"};
  return v;
}
const std::vector<std::string>& SquadSystem::SLOT_ORDER() {
  // This order settles which free slot fills first and which two occupied slots a quick swap
  // picks.
  static const std::vector<std::string> v = {"1", "2", "3", "4", "5", "6"};
  return v;
}
const std::vector<std::string>& SquadSystem::EQUIPMENT_SLOT_ORDER() {
  static const std::vector<std::string> v = {"weapon", "armor", "bag"};
  return v;
}
const std::vector<std::string>& SquadSystem::AUTO_EQUIP_ORDER() {
  // Doubles as a priority list. Where two of these share an equipment slot, the earlier one
  // reaches the members first. An item not listed here is left out of the hand-out and can be worn
  // only when squad.equip names it.
  static const std::vector<std::string> v = {"simple_spear", "wooden_shield", "water_bag", "simple_bow",
                                             "herbal_pack"};
  return v;
}
const std::vector<int64_t>& SquadSystem::PRESTIGE_SLOT_UNLOCK_THRESHOLDS() {
  // Must stay ascending, because both readers walk it from the front and stop at the first
  // threshold that settles the answer. Four steps on top of the two slots open from the start make
  // six.
  static const std::vector<int64_t> v = {30, 80, 150, 250};
  return v;
}

// --- Construction -------------------------------------------------------------------

SquadSystem::SquadSystem(Value squad_config, const Value& item_catalog, const Value& workshop_output_effects)
    : _config(squad_config.is_object() ? std::move(squad_config) : Value::object()),
      _rows(std::make_shared<RowsSlot>()) {
  for (const Value& entry : array_ref(_config, "members")) {
    if (!entry.is_object()) continue;
    const std::string id = member_text(entry, "id");
    // The first entry with an id wins; later duplicates are dropped, so _members holds unique,
    // non-empty ids.
    if (id.empty() || has(_member_index, id)) continue;
    // Taken before the push, so the size is exactly the position the entry is about to get.
    _member_index[id] = static_cast<int64_t>(_members.size());
    _members.push_back(entry);
  }
  _equipment = get_dict(_config, "equipment");
  for (const Value& entry : array_ref(_config, "formations")) {
    // Duplicate ids are kept here and among the tasks, but the lookups return the first match, so
    // a later twin is never found by id.
    if (entry.is_object() && !member_text(entry, "id").empty()) _formations.push_back(entry);
  }
  for (const Value& entry : array_ref(_config, "tasks")) {
    if (entry.is_object() && !member_text(entry, "id").empty()) _tasks.push_back(entry);
  }
  _bonds = get_array(_config, "bonds");
  _initial = get_dict(_config, "initial");
  _balance = get_dict(_config, "balance");
  // Room up front: a growing table copies the records already in it.
  reserve_members(_items, array_ref(item_catalog, "items").size());
  for (const Value& entry : array_ref(item_catalog, "items")) {
    if (!entry.is_object()) continue;
    const std::string id = member_text(entry, "id");
    // Unlike the members, a later catalog entry with the same id replaces the earlier one.
    if (!id.empty()) _items[id] = entry;
  }
  if (workshop_output_effects.is_object()) _workshop_effects = workshop_output_effects;
  // Has to come last: the fresh section is made from _members, _tasks and _initial, all filled
  // above.
  _fresh = _fresh_fields();
}

bool SquadSystem::is_configured(const std::string& id) const { return !id.empty() && has(_member_index, id); }

const Value& SquadSystem::member_entry(const std::string& id) const {
  static const Value empty = Value::object();
  const Value* index = find(_member_index, id);
  // An unknown id gives a shared empty object, so callers can read fields with defaults and need
  // no null test. The reference is into this system's own table or that static, not a copy.
  return index != nullptr ? _members[static_cast<size_t>(as_int(*index))] : empty;
}

std::string SquadSystem::member_name(const std::string& id) const {
  return PlayerFacingNames::display_name(id, get_string(member_entry(id), "name"), UNNAMED_MEMBER);
}

int64_t SquadSystem::base_member_health(const std::string& id) const {
  // This is the ceiling daily recovery heals up to. A configured 120 counts as 100 and a
  // configured 0 as 1.
  return std::clamp<int64_t>(get_int(member_entry(id), "health", BASE_MEMBER_HEALTH), 1, 100);
}

int64_t SquadSystem::current_health(const Value& squad, const std::string& id) const {
  // A stored number wins over the configuration but is held to 1..100 on the way out, so a damaged
  // save can't show a dead or overfull member. The stored value itself isn't changed.
  const Value* stored = find(dict_ref(squad, "member_health"), id);
  if (stored != nullptr && is_number(*stored)) return std::clamp<int64_t>(as_int(*stored), 1, 100);
  // Uses the same fallback as _fresh_fields, not the one in base_member_health, so a member with
  // no stored health reads like one in a new section.
  return std::clamp<int64_t>(get_int(member_entry(id), "health", FRESH_MEMBER_HEALTH), 1, 100);
}

const Value& SquadSystem::equipment_def(const std::string& id) const { return dict_ref(_equipment, id); }

const Value* SquadSystem::formation(const std::string& id) const {
  // The pointer is into _formations and lives as long as this system. An empty id finds nothing,
  // because entries without an id were left out during construction.
  for (const Value& entry : _formations) {
    if (member_text(entry, "id") == id) return &entry;
  }
  return nullptr;
}

const Value* SquadSystem::task(const std::string& id) const {
  if (id.empty()) return nullptr;
  for (const Value& entry : _tasks) {
    if (member_text(entry, "id") == id) return &entry;
  }
  return nullptr;
}

std::string SquadSystem::default_task_id() const {
  // The first configured task, or an empty string when none is configured; task() answers nullptr
  // for that.
  return _tasks.empty() ? "" : member_text(_tasks[0], "id");
}

std::string SquadSystem::item_name(const std::string& id) const {
  const Value* entry = find(_items, id);
  if (entry != nullptr) return PlayerFacingNames::display_name(id, get_string(*entry, "name"));
  return PlayerFacingNames::name_of(id);
}

int64_t SquadSystem::balance_int(const char* key, int64_t def) const { return get_int(_balance, key, def); }

double SquadSystem::squad_balance_real(const char* map, const char* key, double def) const {
  // Looks in a named map under the balance table's "squad" entry, two levels below where
  // balance_int reads.
  return get_float(dict_ref(dict_ref(_balance, "squad"), map), key, def);
}

// --- Member and slot rules ------------------------------------------------------------

bool SquadSystem::story_unlocked(const Value& state, const std::string& id) const {
  // An id the configuration doesn't know counts as unlocked. Because of this, squad_state keeps an
  // active member whose entry is no longer configured instead of dropping them from the party.
  if (!is_configured(id)) return true;
  const std::string key = get_string(member_entry(id), "story_unlock_key");
  // No key means no story lock; otherwise the flag must be set among the state's unlocks.
  return key.empty() || get_bool(dict_ref(state, "unlocks"), key);
}

std::vector<std::string> SquadSystem::owned_member_order(const Value& state) const {
  std::vector<std::string> out;
  const Value& roster = dict_ref(state, "roster");
  const Value* owned = find(roster, "owned_member_ids");
  // Walks the configuration, not the roster, so the result has configuration order whatever order
  // the members were acquired in. Recruiting and auto-fill pick by this order.
  for (const Value& entry : _members) {
    const std::string id = member_text(entry, "id");
    // A roster with no ownership list at all counts every configured member as owned, without
    // asking for story unlocks.
    if (owned == nullptr) {
      out.push_back(id);
      continue;
    }
    // A list that is present but not an array owns nobody, in contrast to a missing one.
    if (!owned->is_array()) continue;
    bool listed = false;
    for (const Value& o : *owned) listed = listed || kit::text_of(o) == id;
    if (listed && story_unlocked(state, id)) out.push_back(id);
  }
  return out;
}

bool SquadSystem::member_stationed(const Value& state, const std::string& id) {
  const Value& station = dict_ref(dict_ref(state, "explore"), "station");
  // The stored member id counts only while the station is active, so an id left behind after it
  // ends doesn't keep that member from being recruited.
  return get_bool(station, "active") && !id.empty() && member_text(station, "member_id") == id;
}

std::vector<std::string> SquadSystem::active_ids(const Value& squad) {
  std::vector<std::string> out;
  for (const Value& v : array_ref(squad, "active_member_ids")) {
    const std::string id = kit::text_of(v);
    // Empty ids are skipped, so they take up no place when the party is counted against slot_cap.
    if (!id.empty()) out.push_back(id);
  }
  return out;
}

bool SquadSystem::is_active(const Value& squad, const std::string& id) {
  if (id.empty()) return false;
  for (const Value& v : array_ref(squad, "active_member_ids")) {
    if (kit::text_of(v) == id) return true;
  }
  return false;
}

int64_t SquadSystem::slot_cap(const Value& squad) {
  // Counts the entries in the locked list, not distinct slots. With six slots and four entries the
  // cap is 2; even a list that locks everything leaves room for one.
  return std::max<int64_t>(1, SLOT_COUNT - static_cast<int64_t>(array_ref(squad, "locked_slots").size()));
}

bool SquadSystem::slot_locked(const Value& squad, const std::string& slot_id) {
  // Both sides go through slot_number, so the text "3" matches a stored 3 as well as a stored "3".
  const int64_t n = slot_number(Value(slot_id));
  // Without this, an unreadable slot id would match an unreadable locked entry, since both read as
  // 0. Callers that take a slot from a command must check its range themselves, because 0 comes
  // back as not locked.
  if (n == 0) return false;
  for (const Value& v : array_ref(squad, "locked_slots")) {
    if (slot_number(v) == n) return true;
  }
  return false;
}

std::vector<std::string> SquadSystem::eligible_member_ids(const Value& state, const Value& squad) const {
  std::vector<std::string> out;
  // A full party makes nobody eligible, however many reserves are waiting.
  if (static_cast<int64_t>(active_ids(squad).size()) >= slot_cap(squad)) return out;
  for (const auto& id : owned_member_order(state)) {
    if (!is_active(squad, id) && !member_stationed(state, id)) out.push_back(id);
  }
  return out;
}

std::vector<std::string> SquadSystem::locked_member_ids(const Value& state, const Value& squad) const {
  // Whoever is neither active nor eligible counts as locked. When the party is full the eligible
  // list is empty, so all configured members outside the party land here.
  const auto eligible = eligible_member_ids(state, squad);
  std::vector<std::string> out;
  for (const Value& entry : _members) {
    const std::string id = member_text(entry, "id");
    if (is_active(squad, id)) continue;
    if (std::find(eligible.begin(), eligible.end(), id) != eligible.end()) continue;
    out.push_back(id);
  }
  return out;
}

std::string SquadSystem::next_reserve_member(const Value& state, const Value& squad,
                                             const std::string& requested) const {
  const auto owned = owned_member_order(state);
  auto free = [&](const std::string& id) { return !is_active(squad, id) && !member_stationed(state, id); };
  // A named member is answered with that member or with nothing; no one else is put in their
  // place. Only a call without a name takes the first free owned member.
  if (!requested.empty()) {
    const bool is_owned = std::find(owned.begin(), owned.end(), requested) != owned.end();
    return is_configured(requested) && is_owned && free(requested) ? requested : "";
  }
  for (const auto& id : owned) {
    if (free(id)) return id;
  }
  return "";
}

int64_t SquadSystem::prestige(const Value& state) const {
  // A stored prestige counts if it is a number of at least 0. Otherwise it is derived from the
  // village attitude plus the offset, never below 0: attitude -10 with an offset of 30 gives 20,
  // and attitude -50 gives 0.
  const Value* p = find(state, "prestige");
  if (p != nullptr && is_number(*p) && as_int(*p) >= 0) return as_int(*p);
  const int64_t attitude = get_int(state, "village_attitude", -30);
  return std::max<int64_t>(0, attitude + balance_int("prestige_offset", DEFAULT_PRESTIGE_OFFSET));
}

int64_t SquadSystem::next_unlock_prestige(const Value& state) const {
  const int64_t p = prestige(state);
  for (int64_t t : PRESTIGE_SLOT_UNLOCK_THRESHOLDS()) {
    // Strictly greater, because a slot opens on reaching its threshold. At exactly 80 the next one
    // is 150; from 250 on there is none and the answer is -1.
    if (t > p) return t;
  }
  return -1;
}

int64_t SquadSystem::worn_count(const Value& squad, const std::string& item_id) {
  int64_t n = 0;
  // Goes through every member with an equipment entry, active or not, so gear held by someone
  // outside the party still counts as in use.
  for (const auto& [member, slots] : dict_ref(squad, "equipment").items()) {
    if (!slots.is_object()) continue;
    for (const auto& [slot, item] : slots.items()) n += kit::text_of(item) == item_id ? 1 : 0;
  }
  return n;
}

bool SquadSystem::anyone_wears(const Value& squad, const std::string& item_id) {
  return worn_count(squad, item_id) > 0;
}

void SquadSystem::push_log(Value& squad, const std::string& text) {
  // Comes before the empty-text return, so a mistyped log is made an array even when there is
  // nothing to add.
  if (!squad["logs"].is_array()) squad["logs"] = Value::array();
  if (text.empty()) return;
  Value& logs = squad["logs"];
  // Newest first; once the limit is passed, the oldest lines fall off the far end.
  logs.insert(logs.begin(), text);
  while (static_cast<int64_t>(logs.size()) > LOG_LIMIT) logs.erase(logs.end() - 1);
}

// --- Result forms -------------------------------------------------------------------------

Value SquadSystem::success_with_squad_change(const Value& squad, const std::string& title,
                                             const std::string& body, const Value& emphasis) {
  // Callers may pass a single word or a ready list; a single value is wrapped so that readers get
  // a list either way.
  const Value emph = emphasis.is_array() ? emphasis : Value::array({emphasis});
  // The whole section goes out as the change, with the same texts in the narration and in the
  // result. The squad is copied here, so changes the caller makes afterwards don't reach the
  // answer.
  Value effects{{"squad_change", squad},
                {"narration", {{"title", title}, {"body", body}, {"emphasis", emph}}}};
  Value result{{"success", true}, {"blocked", false}, {"title", title}, {"body", body}, {"emphasis", emph}};
  return Value{{"effects", std::move(effects)}, {"result", std::move(result)}};
}

// --- Section: fresh values and the normalised read ---------------------------------------

Value SquadSystem::_fresh_fields() const {
  // This object also serves as the pattern for repair: _fill_missing takes both its keys and the
  // expected kinds from it. A new section field must be added here, with a value of the right
  // kind, or older saves won't receive it.
  Value s = Value::object();
  s["active_member_ids"] = get_array(_initial, "active_member_ids");
  s["positions"] = get_dict(_initial, "positions");
  s["equipment"] = get_dict(_initial, "equipment");
  Value health = Value::object(), experience = Value::object(), proficiency = Value::object(),
        carry = Value::object(), injuries = Value::object();
  for (const Value& entry : _members) {
    const std::string id = member_text(entry, "id");
    // Stored as configured, without limits; current_health clamps it when it is read.
    health[id] = get_int(entry, "health", FRESH_MEMBER_HEALTH);
    experience[id] = 0;
    proficiency[id] = Value::object();
    carry[id] = 0;
    injuries[id] = "healthy";
  }
  s["member_health"] = std::move(health);
  s["member_experience"] = std::move(experience);
  s["member_proficiency"] = std::move(proficiency);
  s["member_carry_bonus"] = std::move(carry);
  s["member_injuries"] = std::move(injuries);
  const std::string task = get_string(_initial, "selected_task_id");
  s["selected_task_id"] = task.empty() ? default_task_id() : task;
  const std::string formation = get_string(_initial, "selected_formation_id");
  s["selected_formation_id"] = formation.empty() ? std::string(DEFAULT_FORMATION_ID) : formation;
  s["max_active_slots"] = get_int(_initial, "max_active_slots", DEFAULT_MAX_ACTIVE_SLOTS);
  Value locked = Value::array();
  // Stored as whole numbers even if the configuration writes them as text.
  for (const Value& v : array_ref(_initial, "locked_slots")) locked.push_back(slot_number(v));
  s["locked_slots"] = std::move(locked);
  s["morale"] = get_int(_initial, "morale", DEFAULT_MORALE);
  s["expedition_status"] = "idle";
  s["pending_expedition"] = Value::object();
  s["task_usage"] = Value::object();
  s["last_completed_at"] = -1;
  s["expedition_departed_at"] = -1;
  s["expedition_return_at"] = -1;
  s["cooldown_state"] = Value::object();
  s["last_result"] = Value::object();
  s["logs"] = Value::array({INITIAL_LOG});
  return s;
}

Value SquadSystem::initial_state() const { return _fresh; }

void SquadSystem::_fill_missing(Value& squad, bool repair_types) const {
  if (!squad.is_object()) squad = Value::object();
  const Value& fresh = _fresh;
  // Works on the top level only, and leaves keys the fresh section doesn't know as they are. With
  // `repair_types` a value of the wrong kind is replaced by the fresh one, so its old content is
  // lost.
  for (const auto& [key, value] : fresh.items()) {
    Value* stored = find(squad, key);
    if (stored == nullptr || (repair_types && !same_kind(*stored, value))) squad[key] = value;
  }
}

Value SquadSystem::squad_state(const Value& state) const {
  const Value& stored = dict_ref(state, "squad");
  if (stored.empty()) return initial_state();
  // Works on a copy. Checks and previews can call this freely, and a build's edits reach the state
  // only through the effects it returns.
  Value squad = stored;
  _fill_missing(squad, true);
  // Members whose story unlock is gone leave the party; their gear stays reserved.
  Value kept = Value::array();
  bool dropped = false;
  for (const Value& v : squad["active_member_ids"]) {
    // Runs on each read, so a member stays out of the normalised party as long as their unlock is
    // missing, whatever the saved list says.
    if (story_unlocked(state, kit::text_of(v))) {
      kept.push_back(v);
    } else {
      dropped = true;
    }
  }
  if (dropped) {
    // Must come before the position loop, because is_active there reads the shortened list. In the
    // old order the dropped members would still pass as active and keep their slots.
    squad["active_member_ids"] = kept;
    for (auto& [slot, member] : squad["positions"].items()) {
      if (!is_active(squad, kit::text_of(member))) member = "";
    }
  }
  return squad;
}

Value SquadSystem::ensure_state_defaults(const Value& section, const Value& /*state*/) const {
  Value squad = section.is_object() ? section : Value::object();
  // Fills in missing keys only. A top-level value of the wrong kind mostly stays in the section,
  // and squad_state replaces it when the section is read.
  _fill_missing(squad, false);
  const Value& fresh = _fresh;
  for (const char* key : {"member_health", "member_experience", "member_proficiency", "member_carry_bonus",
                          "member_injuries"}) {
    // The fill above doesn't look inside a table that exists, so a member added to the
    // configuration after the save was made would have no entry. This loop adds the missing
    // members one by one and keeps stored values.
    Value table = squad[key].is_object() ? squad[key] : Value::object();
    for (const auto& [id, value] : fresh[key].items()) {
      if (!has(table, id)) table[id] = value;
    }
    squad[key] = std::move(table);
  }
  Value locked = Value::array();
  for (const Value& v : array_ref(squad, "locked_slots")) locked.push_back(slot_number(v));
  squad["locked_slots"] = std::move(locked);
  return squad;
}

// --- Protocol ---------------------------------------------------------------------------------

// The batch answers as the rows do, with the section normalised once for
// every selection and departure among `commands`.
std::vector<Value> SquadSystem::preview_each(const Value& state,
                                             const std::vector<const Value*>& commands) const {
  std::vector<Value> out;
  out.reserve(commands.size());
  Value squad;  // made on the first selection or departure
  for (const Value* command : commands) {
    const std::string_view type = text_ref(*command, "type");
    const bool start = type == "squad.start_expedition";
    if (!start && type != "squad.select_task") {
      // Other command types take the ordinary single preview, so the answers stay in the order of
      // `commands`, one for one.
      out.push_back(preview(state, *command));
      continue;
    }
    // Null means "not made yet": squad_state returns an object, so this happens at most once per
    // batch. Sharing the result is sound because the state is const here and the previews only
    // read it.
    if (squad.is_null()) squad = squad_state(state);
    const Verdict verdict = start ? SquadExpeditions::check_start_in(*this, state, squad, *command)
                                  : SquadExpeditions::check_select_in(*this, squad, *command);
    Value extras = start ? SquadExpeditions::preview_start_in(*this, state, squad, *command, verdict)
                         : SquadExpeditions::preview_select_in(*this, *command, verdict);
    out.push_back(row_preview(verdict, std::move(extras)));
  }
  return out;
}

// --- Expedition rows (SquadExpeditions holds the rules) --------------------------------------

Verdict SquadSystem::check_select_task(const Value& state, const Value& command) const {
  // The `_in` forms take a section that is already normalised. The single-command path makes one
  // for each call, while preview_each hands the same one to all its rows.
  return SquadExpeditions::check_select_in(*this, squad_state(state), command);
}
Value SquadSystem::preview_select_task(const Value&, const Value& command, const Verdict& verdict) const {
  return SquadExpeditions::preview_select_in(*this, command, verdict);
}
Value SquadSystem::build_select_task(const Value& state, const Value& command, Value& /*rolls*/) const {
  return SquadExpeditions::build_select(*this, state, command);
}
Verdict SquadSystem::check_start(const Value& state, const Value& command) const {
  return SquadExpeditions::check_start_in(*this, state, squad_state(state), command);
}
Value SquadSystem::preview_start(const Value& state, const Value& command, const Verdict& verdict) const {
  return SquadExpeditions::preview_start_in(*this, state, squad_state(state), command, verdict);
}
Value SquadSystem::build_start(const Value& state, const Value& command, Value& /*rolls*/) const {
  return SquadExpeditions::build_start(*this, state, command);
}
Verdict SquadSystem::check_resolve(const Value& state, const Value& command) const {
  return SquadExpeditions::check_resolve(*this, state, command);
}
Value SquadSystem::preview_resolve(const Value& state, const Value& command, const Verdict& verdict) const {
  return SquadExpeditions::preview_resolve(*this, state, command, verdict);
}
Value SquadSystem::build_resolve(const Value& state, const Value& command, Value& rolls) const {
  return SquadExpeditions::build_resolve(*this, state, command, rolls);
}

// --- Formation commands ----------------------------------------------------------------------

namespace {

// Both ids are filled together or both are empty, so testing one is enough to know whether a
// choice was found.
struct EquipChoice {
  std::string equipment_id;
  std::string member_id;
};

// The first candidate that is defined, available and has a taker.
EquipChoice equipment_choice(const SquadSystem& sys, const Value& state, const Value& squad,
                             const std::string& equipment_id, const std::string& member_id) {
  std::vector<std::string> candidates;
  // A named item is the only candidate. If it can't be given the answer is empty, and the
  // automatic list isn't tried instead.
  if (!equipment_id.empty()) {
    candidates.push_back(equipment_id);
  } else {
    candidates = SquadSystem::AUTO_EQUIP_ORDER();
  }
  for (const auto& id : candidates) {
    const Value& def = sys.equipment_def(id);
    // Items without a definition are passed over, since the definition names the equipment slot
    // they go into.
    if (!def.is_object() || def.empty()) continue;
    if (InventoryReservationResolver::available_count(state, id) <= 0) continue;
    const std::string target = equip_target(squad, equip_slot_of(def), member_id);
    if (!target.empty()) return {id, target};
  }
  return {};
}

// The slot a recruit asks for refuses it: {title, body} or empty.
Value recruit_slot_block(const Value& squad, const Value* slot) {
  // Asking for no slot is allowed: a missing, null or empty value means the recruit takes the
  // first free one.
  if (slot == nullptr || slot->is_null() || kit::text_of(*slot).empty()) return Value::object();
  const int64_t n = slot_number(*slot);
  // Unreadable text arrives here as 0 and is refused as an unknown slot. This has to come before
  // the lock test, which would call slot 0 open.
  if (n < 1 || n > SquadSystem::SLOT_COUNT)
    return Value{{"title", SLOT_UNKNOWN_TITLE}, {"body", SLOT_UNKNOWN_BODY}};
  // Brings the request to the form used as a key in the positions, so "03" is looked up as "3".
  const std::string id = std::to_string(n);
  if (SquadSystem::slot_locked(squad, id))
    return Value{{"title", SLOT_CLOSED_TITLE}, {"body", SLOT_CLOSED_BODY}};
  if (!slot_empty(squad, id)) return Value{{"title", SLOT_TAKEN_TITLE}, {"body", SLOT_TAKEN_BODY}};
  return Value::object();
}

}  // namespace

namespace {

std::string member_of(const Value& command) { return member_text(command, "member_id"); }

int64_t active_count(const Value& squad) {
  return static_cast<int64_t>(SquadSystem::active_ids(squad).size());
}

// A successful formation command: its log line, the last result and the section.
Value finished(Value& squad, const std::string& title, const std::string& log, const Value& emphasis) {
  // The log line and the last result must be in the squad before the next call copies it into the
  // effects. Added later, they would be missing from the saved section.
  SquadSystem::push_log(squad, log);
  squad["last_result"] = Value{{"title", title}, {"body", log}};
  return SquadSystem::success_with_squad_change(squad, title, log, emphasis);
}

// The two slots a quick swap exchanges: 2 and 5 when both hold someone (locked
// or not), else the first two open slots that do; fewer than two: no swap.
std::vector<std::string> swap_pair(const Value& squad) {
  // The preferred swap takes one slot from the front row and one from the back.
  if (!slot_empty(squad, "2") && !slot_empty(squad, "5")) return {"2", "5"};
  std::vector<std::string> pair;
  for (const auto& slot : SquadSystem::SLOT_ORDER()) {
    // Collected in slot order, so the lower number comes first. With 1, 2 and 3 open and occupied
    // but 5 vacant, the pair is 1 and 2.
    if (!slot_empty(squad, slot) && !SquadSystem::slot_locked(squad, slot)) pair.push_back(slot);
    if (pair.size() == 2) break;
  }
  return pair;
}

// Hands out everything that fits into `squad`; the notes of what went to whom.
std::vector<std::string> supply_into(const SquadSystem& sys, const Value& state, Value& squad) {
  std::vector<std::string> notes;
  for (const auto& id : SquadSystem::AUTO_EQUIP_ORDER()) {
    const Value& def = sys.equipment_def(id);
    if (!def.is_object() || def.empty()) continue;
    // Read once from the state, which doesn't change during the hand-out; the loop counts it down
    // itself.
    int64_t limit = InventoryReservationResolver::available_count(state, id);
    const std::string slot = equip_slot_of(def);
    // Two limits hold at once: what was available at the start, and the stock not yet worn in the
    // edited squad. With 3 in stock, 1 worn and 2 available, the first gift leaves 3 - 2 = 1
    // unworn and a limit of 1. The second brings both to 0 and the loop ends.
    while (limit > 0 &&
           InventoryReservationResolver::raw_count(state, id) - SquadSystem::worn_count(squad, id) > 0) {
      const std::string target = equip_target(squad, slot, "");
      // No active member has this equipment slot free, so the rest of this item stays in store and
      // the next item gets its turn.
      if (target.empty()) break;
      // Filling the slot is what moves the loop along: the next equip_target call sees this member
      // as taken and goes on to the next one.
      gear_of(squad, target)[slot] = id;
      std::string item = get_string(def, "name", EQUIP_FALLBACK_NAME);
      notes.push_back(
          fmt(SUPPLY_NOTE, sys.member_name(target), item.empty() ? std::string(EQUIP_FALLBACK_NAME) : item));
      --limit;
    }
  }
  return notes;
}

}  // namespace

// --- squad.recruit ---

Verdict SquadSystem::check_recruit(const Value& state, const Value& command) const {
  const Value squad = squad_state(state);
  // Three gates in this order: someone to call, the slot asked for, room in the party. The first
  // one that fails supplies the text, so with no reserve left the player reads that even if the
  // party is also full.
  if (next_reserve_member(state, squad, member_of(command)).empty())
    return refusal(RECRUIT_NONE_TITLE, RECRUIT_NONE_BODY, words({RECRUIT_NONE_EMPHASIS}));
  const Value block = recruit_slot_block(squad, find(command, "slot"));
  if (!block.empty()) return refusal(get_string(block, "title"), get_string(block, "body"), words({"阵位"}));
  if (active_count(squad) >= slot_cap(squad))
    return refusal(RECRUIT_FULL_TITLE, RECRUIT_FULL_BODY, words({RECRUIT_FULL_TITLE}));
  return {};
}

// A full squad is named first, then a refused slot, then nobody to call.
Value SquadSystem::preview_recruit(const Value&, const Value&, const Verdict& verdict) const {
  return offer_of(verdict, RECRUIT_OK_TITLE, RECRUIT_OK_BODY);
}

Value SquadSystem::build_recruit(const Value& state, const Value& command, Value& /*rolls*/) const {
  Value squad = squad_state(state);
  // Same inputs as in the check, so the same member comes out. Nothing here guards against an
  // empty pick; that is the check's job.
  const std::string pick = next_reserve_member(state, squad, member_of(command));
  squad["active_member_ids"].push_back(pick);
  const Value* slot = find(command, "slot");
  if (slot != nullptr && !kit::text_of(*slot).empty()) {
    // Written under the normalised number, the same key recruit_slot_block found open and vacant.
    squad["positions"][std::to_string(slot_number(*slot))] = pick;
  } else {
    place_in_first_free_slot(squad, pick);
  }
  const std::string name = member_name(pick);
  return finished(squad, RECRUIT_TITLE, fmt(RECRUIT_LOG, name), name);
}

// --- squad.auto_fill ---

// Someone is added exactly when there is room and the reserve pick finds a member.
Verdict SquadSystem::check_auto_fill(const Value& state, const Value&) const {
  const Value squad = squad_state(state);
  if (active_count(squad) >= slot_cap(squad))
    return refusal(FILL_FULL_TITLE, FILL_FULL_BODY, words({FILL_FULL_EMPHASIS}));
  // The empty request asks for any free owned member, using the same conditions as the loop in
  // build_auto_fill.
  if (next_reserve_member(state, squad, "").empty())
    return refusal(FILL_NONE_TITLE, FILL_NONE_BODY, words({FILL_NONE_EMPHASIS}));
  return {};
}

Value SquadSystem::preview_auto_fill(const Value&, const Value&, const Verdict& verdict) const {
  return offer_of(verdict, FILL_TITLE, FILL_BODY);
}

Value SquadSystem::build_auto_fill(const Value& state, const Value&, Value& /*rolls*/) const {
  Value squad = squad_state(state);
  const int64_t active = active_count(squad);
  const int64_t cap = slot_cap(squad);
  std::vector<std::string> added;
  for (const auto& id : owned_member_order(state)) {
    // `active` was counted before the loop and the newcomers are counted through `added`, so
    // nobody counts twice although the list in `squad` is growing. With 2 active and a cap of 4,
    // the loop stops after two additions.
    if (active + static_cast<int64_t>(added.size()) >= cap) break;
    if (is_active(squad, id) || member_stationed(state, id)) continue;
    squad["active_member_ids"].push_back(id);
    added.push_back(id);
  }
  std::vector<std::string> names;
  for (const auto& id : added) {
    // Positions are given in the order of joining, so the first one added gets the lowest free
    // slot.
    place_in_first_free_slot(squad, id);
    names.push_back(member_name(id));
  }
  return finished(squad, FILL_DONE_TITLE, fmt(FILL_LOG, joined(names)), words(names));
}

// --- squad.bench ---

Verdict SquadSystem::check_bench(const Value& state, const Value& command) const {
  const Value squad = squad_state(state);
  // is_active refuses an empty id as well, so a command without a member gets the same "pick
  // someone" answer.
  if (!is_active(squad, member_of(command)))
    return refusal(PICK_MEMBER_TITLE, BENCH_PICK_BODY, words({PICK_MEMBER_EMPHASIS}));
  if (active_count(squad) <= 1) return refusal(BENCH_LAST_TITLE, BENCH_LAST_BODY, words({BENCH_LAST_TITLE}));
  return {};
}

Value SquadSystem::preview_bench(const Value&, const Value& command, const Verdict& verdict) const {
  // offer_of would return the same empty object; leaving early skips building a text nobody sees.
  if (verdict) return Value::object();
  return offer_of(verdict, BENCH_OK_TITLE, fmt(BENCH_LOG, member_name(member_of(command))));
}

Value SquadSystem::build_bench(const Value& state, const Value& command, Value& /*rolls*/) const {
  Value squad = squad_state(state);
  const std::string member_id = member_of(command);
  Value kept = Value::array();
  for (const Value& v : squad["active_member_ids"]) {
    // Rebuilding the list removes the member even if the id is in it more than once.
    if (kit::text_of(v) != member_id) kept.push_back(v);
  }
  squad["active_member_ids"] = std::move(kept);
  for (auto& [slot, member] : squad["positions"].items()) {
    if (kit::text_of(member) == member_id) member = "";
  }
  // Dropping the entry is what gives the gear back: worn_count no longer sees it, so a later
  // hand-out can give the items to others. Stock counts aren't touched.
  squad["equipment"].erase(member_id);
  // A benched member no longer stands guard tonight either.
  Value raid = get_dict(dict_ref(state, "manor"), "night_raid");
  bool freed = false;
  // Indexing a copy that lacks this key adds a null entry. That never leaves the method, because
  // `raid` is sent only when a member was removed, and that needs an object here.
  if (raid["defender_slots"].is_object()) {
    for (auto& [slot, member] : raid["defender_slots"].items()) {
      if (kit::text_of(member) == member_id) {
        member = "";
        freed = true;
      }
    }
  }
  const std::string name = member_name(member_id);
  Value out = finished(squad, BENCH_TITLE, fmt(BENCH_LOG, name), name);
  // The raid belongs to the manor section, so it travels as a separate effect beside the squad
  // change, and only when a guard post was actually cleared.
  if (freed) out["effects"]["manor_change"] = Value{{"night_raid", std::move(raid)}};
  return out;
}

// --- squad.assign_position ---

Verdict SquadSystem::check_assign(const Value& state, const Value& command) const {
  const Value squad = squad_state(state);
  const std::string member_id = member_of(command);
  if (!is_active(squad, member_id))
    return refusal(PICK_MEMBER_TITLE, ASSIGN_PICK_BODY, words({PICK_MEMBER_EMPHASIS}));
  const int64_t n = slot_number(get_value(command, "slot"));
  // Has to precede the lock test, because slot_locked answers false for 0 and for numbers that are
  // not in its list.
  if (n < 1 || n > SLOT_COUNT)
    return refusal(SLOT_UNKNOWN_TITLE, SLOT_UNKNOWN_BODY, words({ASSIGN_UNKNOWN_EMPHASIS}));
  const std::string target = std::to_string(n);
  if (slot_locked(squad, target))
    return refusal(ASSIGN_LOCKED_TITLE, fmt(ASSIGN_LOCKED_BODY, target), words({ASSIGN_LOCKED_EMPHASIS}));
  // An active member without a position has an empty slot here, which differs from any target, so
  // placing them for the first time is allowed.
  if (slot_of_member(squad, member_id) == target)
    return refusal(ASSIGN_SAME_TITLE, fmt(ASSIGN_SAME_BODY, member_name(member_id)),
                   words({ASSIGN_SAME_EMPHASIS}));
  return {};
}

Value SquadSystem::preview_assign(const Value&, const Value&, const Verdict& verdict) const {
  return offer_of(verdict, ASSIGN_OK_TITLE, ASSIGN_OK_BODY);
}

Value SquadSystem::build_assign(const Value& state, const Value& command, Value& /*rolls*/) const {
  Value squad = squad_state(state);
  const std::string member_id = member_of(command);
  const int64_t n = slot_number(get_value(command, "slot"));
  const std::string target = std::to_string(n);
  const std::string name = member_name(member_id);
  const std::string from = slot_of_member(squad, member_id);
  // Both the old slot and the occupant are read before anything is written; after the next line
  // the target no longer tells who stood there.
  const std::string occupant = position_of(squad, target);
  squad["positions"][target] = member_id;
  // One write serves both cases. Moving A from 1 to 3 where B stands puts B in 1; if 3 was vacant,
  // the empty occupant text clears slot 1.
  if (!from.empty()) squad["positions"][from] = occupant;
  const bool front = n <= 2;
  std::string log;
  if (!occupant.empty()) {
    log = fmt(ASSIGN_SWAP_LOG, name, member_name(occupant), name, front ? SWAP_FRONT : SWAP_BACK);
  } else {
    log = fmt(ASSIGN_MOVE_LOG, name, target, front ? MOVE_FRONT : MOVE_BACK);
  }
  return finished(squad, POSITION_TITLE, log, name);
}

// --- squad.change_position ---

Verdict SquadSystem::check_change(const Value& state, const Value&) const {
  // The same pair search as in the build, so a passing check means the build will find its two
  // slots.
  if (swap_pair(squad_state(state)).size() < 2)
    return refusal(CHANGE_NONE_TITLE, CHANGE_NONE_BODY, words({CHANGE_NONE_EMPHASIS}));
  return {};
}

Value SquadSystem::preview_change(const Value&, const Value&, const Verdict& verdict) const {
  return offer_of(verdict, POSITION_TITLE, CHANGE_PREVIEW_BODY);
}

Value SquadSystem::build_change(const Value& state, const Value&, Value& /*rolls*/) const {
  Value squad = squad_state(state);
  // Both entries are used without a size test, which holds only because check_change refuses fewer
  // than two.
  const std::vector<std::string> pair = swap_pair(squad);
  // Both ids are read first; writing one slot before reading the other would put the same member
  // in both.
  const std::string first = position_of(squad, pair[0]);
  const std::string second = position_of(squad, pair[1]);
  squad["positions"][pair[0]] = second;
  squad["positions"][pair[1]] = first;
  return finished(squad, CHANGE_TITLE, fmt(CHANGE_LOG, member_name(first), member_name(second)),
                  words({"前排", "后排"}));
}

// --- squad.select_formation ---

Verdict SquadSystem::check_formation(const Value&, const Value& command) const {
  // A missing or empty formation id ends here too, since no formation is stored without an id.
  if (formation(member_text(command, "formation_id")) == nullptr)
    return refusal(FORMATION_MISSING_TITLE, FORMATION_MISSING_BODY);
  return {};
}

Value SquadSystem::preview_formation(const Value&, const Value&, const Verdict& verdict) const {
  return offer_of(verdict, FORMATION_OK_TITLE, FORMATION_OK_BODY);
}

// No log line and no last result: a formation is chosen, not done.
Value SquadSystem::build_formation(const Value& state, const Value& command, Value& /*rolls*/) const {
  Value squad = squad_state(state);
  const std::string id = member_text(command, "formation_id");
  // Dereferenced without a test: check_formation has already refused ids that find nothing.
  const Value& entry = *formation(id);
  squad["selected_formation_id"] = id;
  // The default here is for a missing name; the test for an empty string below catches one that is
  // present but blank.
  const std::string name = get_string(entry, "name", FORMATION_FALLBACK_NAME);
  Value result{{"success", true},
               {"blocked", false},
               {"title", fmt(FORMATION_TITLE, name.empty() ? std::string(FORMATION_FALLBACK_NAME) : name)},
               {"body", get_string(entry, "description")}};
  return accepted(Value{{"squad_change", squad}}, std::move(result));
}

// --- squad.equip ---

Verdict SquadSystem::check_equip(const Value& state, const Value& command) const {
  const EquipChoice choice = equipment_choice(*this, state, squad_state(state),
                                              member_text(command, "equipment_id"), member_of(command));
  if (choice.equipment_id.empty())
    return refusal(EQUIP_NONE_TITLE, EQUIP_NONE_BODY, words({EQUIP_NONE_EMPHASIS}));
  return {};
}

Value SquadSystem::preview_equip(const Value&, const Value&, const Verdict& verdict) const {
  return offer_of(verdict, EQUIP_OK_TITLE, EQUIP_OK_BODY);
}

Value SquadSystem::build_equip(const Value& state, const Value& command, Value& /*rolls*/) const {
  Value squad = squad_state(state);
  // The choice is made again from the same state and command, so it matches what the check
  // accepted. The receiver may differ from the member named in the command, which is why the log
  // uses `choice.member_id`.
  const EquipChoice choice =
      equipment_choice(*this, state, squad, member_text(command, "equipment_id"), member_of(command));
  const Value& def = equipment_def(choice.equipment_id);
  gear_of(squad, choice.member_id)[equip_slot_of(def)] = choice.equipment_id;
  std::string item = get_string(def, "name", EQUIP_FALLBACK_NAME);
  if (item.empty()) item = EQUIP_FALLBACK_NAME;
  std::string story = get_string(def, "story_text", EQUIP_FALLBACK_STORY);
  if (story.empty()) story = EQUIP_FALLBACK_STORY;
  return finished(squad, EQUIP_TITLE, fmt(EQUIP_LOG, member_name(choice.member_id), item, story), item);
}

// --- squad.auto_supply ---

// Refused exactly when the hand-out gives nobody anything.
Verdict SquadSystem::check_auto_supply(const Value& state, const Value&) const {
  // A trial run: the hand-out fills a local copy that is then thrown away. Since the build calls
  // the same function, the check can't promise something the build doesn't deliver.
  Value squad = squad_state(state);
  if (supply_into(*this, state, squad).empty())
    return refusal(SUPPLY_NONE_TITLE, SUPPLY_NONE_BODY, words({"工坊", "装备位"}));
  return {};
}

Value SquadSystem::preview_auto_supply(const Value&, const Value&, const Verdict& verdict) const {
  return offer_of(verdict, SUPPLY_OK_TITLE, SUPPLY_OK_BODY);
}

Value SquadSystem::build_auto_supply(const Value& state, const Value&, Value& /*rolls*/) const {
  Value squad = squad_state(state);
  const std::vector<std::string> notes = supply_into(*this, state, squad);
  return finished(squad, SUPPLY_TITLE, fmt(SUPPLY_LOG, joined(notes)), words(notes));
}

// --- Daily recovery -------------------------------------------------------------------------------

Value SquadSystem::daily_effects(const Value& state, const Value& /*balance*/) const {
  // Only the two tables are read: each as `squad_state` would give it (a fresh
  // one for a missing or mistyped table), without copying the whole section.
  const Value& stored = dict_ref(state, "squad");
  // Taken by reference, so the saved section or the fresh one is used where it lies.
  const Value& squad = stored.is_object() && !stored.empty() ? stored : _fresh;
  const auto table = [&](const char* key) -> const Value* {
    const Value* held = find(squad, key);
    const Value* fresh = find(_fresh, key);
    // The same rule _fill_missing applies with repair on. The result is null only when neither
    // section has the key.
    if (fresh != nullptr && (held == nullptr || !same_kind(*held, *fresh))) return fresh;
    return held;
  };
  const Value* held_health = table("member_health");
  if (held_health == nullptr || !held_health->is_object() || held_health->empty()) return Value::object();
  // Most days nobody is hurt: nothing is copied unless someone heals.
  bool hurt = false;
  for (const auto& [id, value] : held_health->items()) {
    // Someone without a numeric entry counts as being at base health, so they are not healed and
    // their entry is left alone.
    const int64_t base = base_member_health(id);
    if (std::clamp<int64_t>(is_number(value) ? as_int(value) : base, 1, 100) < base) {
      hurt = true;
      break;
    }
  }
  if (!hurt) return Value::object();
  // Copied whole, since the effect must carry the full table: apply_section_change replaces a
  // key's value and doesn't merge into it.
  Value health = *held_health;
  const Value* held_injuries = table("member_injuries");
  Value injuries = held_injuries != nullptr && held_injuries->is_object() ? *held_injuries : Value::object();
  const double bonus = std::max(
      0.0, get_float(dict_ref(dict_ref(state, "roster"), "job_effects"), "medical_recovery_bonus", 0.0));
  // Each started 4 points of bonus add 1. A bonus of 6 gives ceil(1.5) = 2 and a recovery of 6; a
  // bonus of 20 gives 5, capped to 4, so 8. A negative bonus was already raised to 0.
  const int64_t recovery =
      BASE_RECOVERY + std::min<int64_t>(MAX_RECOVERY_BONUS, static_cast<int64_t>(std::ceil(bonus / 4.0)));
  std::vector<std::string> healed;
  for (auto& [id, value] : health.items()) {
    const int64_t base = base_member_health(id);
    const int64_t current = std::clamp<int64_t>(is_number(value) ? as_int(value) : base, 1, 100);
    if (current >= base) continue;
    // Never past the base: with base 80, current 77 and recovery 6, the result is 80, not 83.
    const int64_t next = std::min(base, current + recovery);
    value = next;
    // The injury mark goes only when base health is reached; until then it stays as it was,
    // however much was healed.
    if (next >= base) injuries[id] = "healthy";
    healed.push_back(member_name(id));
  }
  if (healed.empty()) return Value::object();
  // Shortens only the list of names in the message. Everyone healed above keeps the gain.
  if (healed.size() > 3) healed.resize(3);
  const std::string log = fmt(RECOVERY_LOG, joined(healed));
  return Value{
      {"squad_change", {{"member_health", health}, {"member_injuries", injuries}, {"append_log", log}}},
      {"narration",
       {{"title", RECOVERY_TITLE},
        {"body", log + RECOVERY_TAIL},
        {"emphasis", Value::array({"伤势", "照看"})}}}};
}

const SectionReads& SquadSystem::overview_reads() const {
  // Joins the sections named here with those read by the clock and the reservation resolver. The
  // list is made once and the same object is returned on later calls.
  static const SectionReads reads =
      section_reads({"squad", "roster", "cooking", "energy", "explore", "grain_sheng", "inventory", "manor",
                     "prestige", "story_flags", "unlocks", "village_attitude", "weather", "xinhuo_buffs"},
                    {&clock_reads(), &InventoryReservationResolver::sections_read()});
  return reads;
}

Value SquadSystem::build_snapshot(const Value& state) const { return SquadReadModel::build(*this, state); }

// --- Apply, slot refresh --------------------------------------------------------------------------

void SquadSystem::apply_section_change(Value& state, const Value& change) const {
  if (!state.is_object()) state = Value::object();
  // Starts from the normalised section, so even an empty change writes back a repaired one.
  Value squad = squad_state(state);
  if (change.is_object()) {
    // The three forms exclude each other: a full replacement wins over a removal, and plain fields
    // are merged only when neither applies. Health deltas and log lines are handled afterwards
    // whichever form was used.
    const Value* replace = find(change, "replace_state");
    const Value* remove = find(change, "remove_member_id");
    if (replace != nullptr && replace->is_object()) {
      squad = *replace;
      _fill_missing(squad, true);
    } else if (remove != nullptr) {
      const std::string id = kit::text_of(*remove);
      Value kept = Value::array();
      for (const Value& v : squad["active_member_ids"]) {
        if (kit::text_of(v) != id) kept.push_back(v);
      }
      squad["active_member_ids"] = std::move(kept);
      for (auto& [slot, member] : squad["positions"].items()) {
        if (kit::text_of(member) == id) member = "";
      }
      // Removes the party place, the position and the gear, but leaves the entries for health,
      // experience and injuries.
      squad["equipment"].erase(id);
    } else {
      for (const auto& [key, value] : change.items()) {
        // These keys are instructions, not fields. Without the skip they would be saved in the
        // section as data.
        if (key == "append_log" || key == "append_logs" || key == "remove_member_id" ||
            key == "member_health_delta") {
          continue;
        }
        // Replaces the whole value under the key. A change that sends a table with one member in
        // it would drop the others, so senders must pass complete tables.
        squad[key] = value;
      }
    }
    // Applied after the merge, so a change carrying both a health table and a delta adds the delta
    // to the new table.
    const Value& deltas = dict_ref(change, "member_health_delta");
    if (!deltas.empty()) {
      if (!squad["member_health"].is_object()) squad["member_health"] = Value::object();
      for (const auto& [id, delta] : deltas.items()) {
        const Value* stored = find(squad["member_health"], id);
        // Someone with no stored health starts from base health, not from 0.
        const int64_t from =
            stored != nullptr && is_number(*stored) ? as_int(*stored) : base_member_health(id);
        // The floor is 1: a stored 30 with a delta of -40 ends at 1, so damage through this path
        // never brings a member to 0.
        squad["member_health"][id] = std::clamp<int64_t>(from + as_int(delta), 1, 100);
      }
    }
    if (const Value* line = find(change, "append_log"); line != nullptr && line->is_string()) {
      push_log(squad, line->get<std::string>());
    }
    // Lines go in one at a time at the front of the log, after the single line above, so the last
    // one in this list ends up on top.
    for (const Value& line : array_ref(change, "append_logs")) {
      if (line.is_string()) push_log(squad, line.get<std::string>());
    }
  }
  // A second repair, because the merge stores values without looking at their kind; a text sent as
  // "positions", for instance, is replaced by the fresh table here.
  _fill_missing(squad, true);
  state["squad"] = std::move(squad);
}

void SquadSystem::refresh_slots_by_prestige(Value& state) const {
  // A state without a squad section is left without one; this method never creates it.
  if (!state.is_object() || dict_ref(state, "squad").empty()) return;
  const int64_t p = prestige(state);
  int64_t open = 2;
  for (int64_t t : PRESTIGE_SLOT_UNLOCK_THRESHOLDS()) {
    // Stopping at the first unreached threshold relies on the ascending order. Prestige 150 passes
    // 30, 80 and 150, so five slots are open and only slot 6 may stay locked.
    if (p < t) break;
    ++open;
  }
  // Most commands open no slot: a stored list (which the rebuilt section keeps as
  // it is) that still locks only closed slots needs no rebuild.
  if (const Value* stored = find(dict_ref(state, "squad"), "locked_slots");
      stored != nullptr && stored->is_array()) {
    const bool opens = std::any_of(stored->begin(), stored->end(), [open](const Value& v) {
      const int64_t n = slot_number(v);
      // The exact opposite of the keep test in the loop below. The two must change together, or
      // this shortcut would skip a rebuild that is needed.
      return !(n > open && n <= SLOT_COUNT);
    });
    if (!opens) return;
  }
  Value squad = squad_state(state);
  Value kept = Value::array();
  int64_t removed = 0;
  for (const Value& v : squad["locked_slots"]) {
    const int64_t n = slot_number(v);
    // Entries are only ever taken out. If prestige falls again nothing is added, so an opened slot
    // stays open as far as this method goes.
    if (n > open && n <= SLOT_COUNT) {
      kept.push_back(v);
    } else {
      ++removed;
    }
  }
  if (removed == 0) return;
  squad["locked_slots"] = std::move(kept);
  // One line per entry removed, so a jump across two thresholds announces two places.
  for (int64_t i = 0; i < removed; ++i) push_log(squad, SLOT_OPENED_LOG);
  state["squad"] = std::move(squad);
}

// std::once_flag can be neither copied nor moved. Holding it behind a shared pointer keeps that
// limit off the system itself, and copies share one set of rows.
struct SquadSystem::RowsSlot {
  std::once_flag once;
  std::vector<Value> rewards;
};

const std::vector<Value>& SquadSystem::task_reward_rows() const {
  // The rows are made from the system alone, without a game state, so one set serves for its whole
  // life. With several threads calling, one builds and the others wait; if the build throws, the
  // next call tries again.
  std::call_once(_rows->once, [this] { _rows->rewards = SquadReadModel::task_reward_rows(*this); });
  return _rows->rewards;
}

}  // namespace tv
