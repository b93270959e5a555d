// Sections: texts and fixed lists; small helpers; gate, cost, load, risk and
// score; task selection; departure; resolution.

#include "ui/gameplay/squad/SquadExpeditions.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/core/Text.h"
#include "ui/gameplay/core/FoodEconomyResolver.h"
#include "ui/gameplay/core/InventoryReservationResolver.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/RollBuffer.h"
#include "ui/gameplay/squad/SquadSystem.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

using namespace kit;

namespace {

// --- Texts ------------------------------------------------------------------------
constexpr const char* SELECT_MISSING_TITLE = "去处未定";
// Body texts with %s or %d are filled by fmt and replace_d. A changed sentence must keep the same
// placeholders, because the callers supply a fixed set of values for them.
constexpr const char* SELECT_MISSING_BODY = "远征册上没有这项任务。";
constexpr const char* SELECT_OUT_TITLE = "队伍尚在途中";
constexpr const char* SELECT_OUT_BODY = "等当前队伍归来后再改远征账页。";
constexpr const char* SELECT_TITLE = "选定%s";
constexpr const char* SELECT_BODY = "人数、补给、风险与归期已经翻到这一页。";

constexpr const char* GATE_NO_TASK_TITLE = "去处未定";
constexpr const char* GATE_NO_TASK_BODY = "远征册上还没有能执行的任务。";
constexpr const char* GATE_OUT_TITLE = "队伍尚在途中";
constexpr const char* GATE_OUT_BODY = "上一趟远路尚未到归期，不能重复派队。";
constexpr const char* GATE_STATION_TITLE = "队员正在驻守";
constexpr const char* GATE_STATION_BODY = "%s仍在%s驻守，先从行图召回或调整队伍。";
constexpr const char* GATE_DAY_TITLE = "任务尚未开放";
constexpr const char* GATE_DAY_BODY = "这条路线要到第%d日才会写入远征册。";
constexpr const char* GATE_FLAG_TITLE = "路线尚未查明";
constexpr const char* GATE_FLAG_BODY = "先完成黑风山探子抉择，确认矿脉位置后才能折返采掘。";
constexpr const char* GATE_COOL_TITLE = "任务冷却中";
// Takes two fillers in two passes: replace_d puts the remaining shichen into %d, then fmt puts the
// formatted end time into %s.
constexpr const char* GATE_COOL_BODY = "这条路线还需休整%d时辰，%s后可再出发。";
constexpr const char* GATE_FEW_TITLE = "人手不足";
constexpr const char* GATE_FEW_BODY = "这趟路至少要有人看路、有人护前、有人照应伤口，眼下队伍撑不起。";
constexpr const char* GATE_HURT_TITLE = "伤势未稳";
constexpr const char* GATE_HURT_BODY = "%s还属重伤，不能硬跟远路。";
constexpr const char* GATE_UNPAID_TITLE = "欠薪压心";
constexpr const char* GATE_UNPAID_BODY = "%s已欠薪两日，不会再跟着出远门。";
constexpr const char* GATE_GUARD_TITLE = "有人正在守夜";
constexpr const char* GATE_GUARD_BODY = "%s已经压在今夜防线，不能同时跟队出远门。";
constexpr const char* GATE_ENERGY_TITLE = "脚下发虚";
constexpr const char* GATE_ENERGY_BODY = "队伍还没出门，你已经看出众人脚步发飘，先歇口气再走。";
constexpr const char* GATE_GRAIN_TITLE = "口粮不够";
constexpr const char* GATE_GRAIN_BODY = "连路上的薄糊都凑不出来，不能让队伍空着肚子往荒野里走。";
constexpr const char* GATE_SUPPLY_TITLE = "补给短缺";
constexpr const char* GATE_SUPPLY_BODY = "%s还没备好，这趟路一旦见血就难收场。";
constexpr const char* GATE_LOAD_TITLE = "行囊过沉";
constexpr const char* GATE_LOAD_BODY = "东西再多也背不动，先减轻行囊或换能扛的人。";

constexpr const char* START_OUT_TITLE = "队伍未归";
constexpr const char* START_OUT_BODY = "上一趟远路还没收账，不能再把第二支队伍派出去。";
constexpr const char* START_MISSING_TITLE = "去处未定";
constexpr const char* START_MISSING_BODY = "这条路还没画进沈家的远征册。";
constexpr const char* START_OK_TITLE = "可以出发";
constexpr const char* START_OK_BODY = "人手、补给和路线都已对上，队伍能踏出院门。";
constexpr const char* DEPART_TITLE = "队伍出发";
constexpr const char* DEPART_LOG = "队伍踏出院门，先把这趟路记进行图。";
constexpr const char* DEPART_BODY = "队伍踏出院门。";
constexpr const char* DEPART_RISK_LINE = "器物在身，原本刺手的风险被压低了一截。";
constexpr const char* SUPPLY_LINE_NONE = "远征队只带走一点路上应急物。";
constexpr const char* SUPPLY_LINE = "%s随队出门，仓簿上先少了一笔。";

constexpr const char* RESOLVE_NONE_TITLE = "尚无远征可结";
constexpr const char* RESOLVE_NONE_BODY = "队伍还没走出院门，仓簿上自然无从结算。";
constexpr const char* RESOLVE_EARLY_TITLE = "队伍尚在途中";
constexpr const char* RESOLVE_EARLY_BODY = "预计%s归来，还需%d时辰，不能提前结算。";
constexpr const char* RESOLVE_LOST_TITLE = "远征账页缺失";
constexpr const char* RESOLVE_LOST_BODY = "这趟路的目的地底页丢了，不能胡乱结算。";
// Shorter wording for the preview of a refused resolution. check_resolve attaches it with
// with_preview_words, while the settle keeps the fuller sentence.
constexpr const char* RESOLVE_NONE_PREVIEW_BODY = "队伍还没走出院门。";
constexpr const char* RESOLVE_EARLY_PREVIEW_BODY = "预计%s归来，还需%d时辰。";
constexpr const char* RESOLVE_OK_TITLE = "队伍已经归来";
constexpr const char* RESOLVE_OK_BODY = "可以把这趟远路的所得和伤损记进账簿。";
constexpr const char* RETURN_LOG = "队伍回到院门前，把所得和伤损都摊在账上。";
constexpr const char* SUCCESS_TITLE = "远征归来";
constexpr const char* PARTIAL_TITLE = "险中带回";
constexpr const char* FAILURE_TITLE = "险路折回";
// The first %s is the trip's log line and the second the joined item names, so both reward bodies
// must keep that order.
constexpr const char* REWARD_BODY_SUCCESS = "%s\n%s都被记入沈家的仓簿。";
constexpr const char* REWARD_BODY_OTHER = "%s\n只护回%s，伤损也得写在账上。";
constexpr const char* STORAGE_EMPTY = "队伍空手折回，仓边只多了一声叹息。";
constexpr const char* STORAGE_LINE = "%s入仓，%s。";
constexpr const char* STORAGE_SUCCESS_TAIL = "远路没有白走";
constexpr const char* STORAGE_OTHER_TAIL = "先护住这一点所得";

// Stands in both when a task has no destination and when the stored text is empty.
constexpr const char* DEFAULT_DESTINATION = "远路";
constexpr const char* DEFAULT_TARGET_NODE = "riverbed";
constexpr const char* STATION_FALLBACK_NAME = "驻点";

constexpr const char* SCOUT = "斥候";
constexpr const char* GUARD = "护卫";
// Two profession words for the same easing of injuries: build_resolve accepts either of them when
// it lowers the health loss after a failure.
constexpr const char* HEALER_A = "医师";
constexpr const char* HEALER_B = "医者";
constexpr const char* LABOUR_A = "劳工";
constexpr const char* LABOUR_B = "工队";

// Order matters. A triggered scout find adds one to the first of these items that the rewards
// already hold and then stops, so moving an entry changes which item gains.
const std::vector<std::string> RARE_ITEMS = {"scrap_iron", "limestone", "saltpeter", "tallow", "sulfur"};
// Order does not matter here: with a labourer in the party, each of these items already in a
// successful haul gains one.
const std::vector<std::string> LABOUR_ITEMS = {"wood_bundle", "stone_chunk", "clay_lump"};
// The order in which stocked food is eaten once loose grain runs out. Entries near the front are
// used up first, so the preserved foods and rations at the end are touched last.
const std::vector<std::string> GRAIN_ORDER = {
    "wild_roots",   "reed_root",          "radish",     "sweet_potato",   "processed_wild_roots",
    "millet_grain", "dried_sweet_potato", "dried_meat", "military_ration"};
// Fixes the order of the equipment sentences in the departure text, so it does not depend on who
// wears what or on the order of the equipment map.
const std::vector<std::string> EQUIPMENT_STORY_ORDER = {"simple_spear", "wooden_shield", "water_bag",
                                                        "simple_bow", "herbal_pack"};

// --- Small helpers ------------------------------------------------------------------

std::string replace_d(std::string pattern, int64_t n) {
  // Replaces the first %d and leaves other text alone, including a %s meant for a later fmt call.
  // A pattern without %d comes back unchanged.
  const size_t at = pattern.find("%d");
  if (at != std::string::npos) pattern.replace(at, 2, std::to_string(n));
  return pattern;
}

std::string joined(const std::vector<std::string>& parts, const char* sep = "、") {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += sep;
    out += parts[i];
  }
  return out;
}

// Builds one row of the task gate. A single emphasis word is wrapped into an array, so readers
// such as refusal_from can rely on a list.
Value gate(const std::string& title, const std::string& body, const Value& emphasis) {
  return Value{{"title", title},
               {"body", body},
               {"emphasis", emphasis.is_array() ? emphasis : Value::array({emphasis})}};
}

// Turns a non-empty gate row into a refusal. An empty row means the gate passed, so callers must
// test for that before they come here.
Verdict refusal_from(const Value& reason) {
  return refusal(get_string(reason, "title"), get_string(reason, "body"), get_array(reason, "emphasis"));
}

// The offer a passing row shows; a refused row shows the table's refusal.
Value offer_of(const Verdict& verdict, const std::string& title, const std::string& body) {
  // A Verdict is true when it holds a refusal, so this branch is the refused case. An empty
  // verdict, as the checks return with {}, goes on to the offer.
  if (verdict) return Value::object();
  return Value{{"title", title}, {"body", body}};
}

// Absolute count of shichen, the one clock for departure, return and cooldown stamps. All of them
// can therefore be compared and subtracted directly.
int64_t now_of(const Value& state) { return TimeProgressionSystem::absolute_shichen_from_state(state); }

std::string profession_of(const SquadSystem& sys, const std::string& id) {
  return get_string(sys.member_entry(id), "profession");
}

// Every item id worn anywhere in the equipment map, once per slot.
std::vector<std::string> worn_items(const Value& squad) {
  // An item worn by two members appears twice, so its load and its risk reduction are also counted
  // twice by the callers.
  std::vector<std::string> out;
  for (const auto& [member, slots] : dict_ref(squad, "equipment").items()) {
    if (!slots.is_object()) continue;
    for (const auto& [slot, item] : slots.items()) {
      const std::string id = kit::text_of(item);
      if (!id.empty()) out.push_back(id);
    }
  }
  return out;
}

// Like worn_items but for one member; an unknown member gives an empty list. Power bonuses use
// this one, because they belong to the wearer and not to the party.
std::vector<std::string> member_worn_items(const Value& squad, const std::string& id) {
  std::vector<std::string> out;
  for (const auto& [slot, item] : dict_ref(dict_ref(squad, "equipment"), id).items()) {
    const std::string item_id = kit::text_of(item);
    if (!item_id.empty()) out.push_back(item_id);
  }
  return out;
}

std::string destination_of(const Value& task) {
  const std::string d = get_string(task, "destination", DEFAULT_DESTINATION);
  return d.empty() ? std::string(DEFAULT_DESTINATION) : d;
}

std::string task_id_of(const Value& task) { return member_text(task, "id"); }

bool raid_holds(const Value& raid) { return InventoryReservationResolver::night_raid_active(raid); }

// A uniform source outside the roll buffer, seeded afresh for every failure.
class InjuryDraw {
 public:
  InjuryDraw() {
    std::random_device device;
    // Two 32-bit draws are joined into one 64-bit seed, the first in the upper half.
    _state = (static_cast<uint64_t>(device()) << 32) ^ device();
  }
  // One step of the SplitMix64 generator: the state advances by a fixed odd constant and the
  // result is mixed from a copy. The top 53 bits, scaled by 2 to the power of minus 53, give a
  // double from 0 up to but not including 1.
  double next() {
    uint64_t z = (_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
  }

 private:
  // Advances on each call of next, so the row draw and the later member draw within one failure
  // are separate values.
  uint64_t _state = 0;
};

}  // namespace

// --- Time, tracks -------------------------------------------------------------------------

std::string SquadExpeditions::time_text(int64_t absolute_shichen) {
  // Negative times are shown as the start of day one. Days count from 1 and shichen from 0, with
  // 12 to a day: 30 gives 30 / 12 + 1 = day 3 and 30 % 12 = shichen 6.
  const int64_t t = std::max<int64_t>(0, absolute_shichen);
  return "第" + std::to_string(t / 12 + 1) + "日第" + std::to_string(t % 12) + "时辰";
}

std::string SquadExpeditions::proficiency_track(const std::string& task_id) {
  // Maps a task id to the skill its party trains. A new task falls into "exploration" unless it is
  // added here. The returned names become keys in member_proficiency, so renaming one would leave
  // the stored progress under the old key.
  if (task_id == "ruin_salvage" || task_id == "post_probe") return "salvage";
  if (task_id == "hunting_trip") return "hunting";
  if (task_id == "limestone_cave" || task_id == "saltpeter_cellar") return "mining";
  return "exploration";
}

bool SquadExpeditions::profession_active(const SquadSystem& sys, const Value& squad, const char* a,
                                         const char* b) {
  // Looks at active members and stops at the first match, so a second member of the same
  // profession adds nothing. The second name b may be null when one word is enough.
  for (const auto& id : SquadSystem::active_ids(squad)) {
    const std::string p = profession_of(sys, id);
    if (p == a || (b != nullptr && p == b)) return true;
  }
  return false;
}

// --- Cost, load, risk, score ------------------------------------------------------------------

int64_t SquadExpeditions::equipment_energy_discount(const SquadSystem& sys, const Value& squad) {
  int64_t discount = 0;
  const Value& effects = sys.workshop_output_effects();
  // anyone_wears answers yes or no, so several water bags give the discount once. It has two
  // sources, the equipment definition and the workshop effects, and a negative value in either
  // counts as zero so that it cannot raise the cost.
  if (SquadSystem::anyone_wears(squad, "water_bag")) {
    discount += std::max<int64_t>(0, get_int(sys.equipment_def("water_bag"), "energy_discount", 0));
    discount += std::max<int64_t>(0, get_int(dict_ref(effects, "water_bag"), "travel_energy_discount", 0));
  }
  if (SquadSystem::anyone_wears(squad, "simple_bow")) {
    discount +=
        std::max<int64_t>(0, get_int(dict_ref(effects, "simple_bow"), "high_risk_travel_energy_discount", 0));
  }
  return discount;
}

int64_t SquadExpeditions::meal_bonus(const Value& state) {
  // The stored bonus from cooking is held to 0..4, so an odd saved value can neither raise the
  // cost nor cut it by more than 4. A departure that costs energy sets it back to zero through
  // supply_cost_effects.
  return std::clamp<int64_t>(get_int(dict_ref(state, "cooking"), "next_expedition_energy_bonus", 0), 0, 4);
}

int64_t SquadExpeditions::energy_cost(const SquadSystem& sys, const Value& state, const Value& squad,
                                      const Value& task) {
  const int64_t base = get_int(dict_ref(task, "supply_cost"), "energy", 0);
  // At least 1 energy is due, however large the discounts. A base of 8 with a gear discount of 2
  // and a meal bonus of 4 costs 2; a base of 5 with the same discounts would be -1 and costs 1.
  return std::max<int64_t>(1, base - equipment_energy_discount(sys, squad) - meal_bonus(state));
}

int64_t SquadExpeditions::load_used(const SquadSystem& sys, const Value& squad) {
  // With the default balance a party of three uses 22 + 6 * 3 = 40 before gear. The load of worn
  // items is added on top, once per worn piece.
  int64_t used =
      sys.balance_int("base_expedition_load", 22) +
      sys.balance_int("member_load", 6) * static_cast<int64_t>(SquadSystem::active_ids(squad).size());
  for (const auto& item : worn_items(squad)) used += get_int(sys.equipment_def(item), "load", 0);
  return used;
}

int64_t SquadExpeditions::load_limit(const SquadSystem& sys, const Value& squad) {
  // Each active member adds their own carry and the bonus earned through experience, which
  // build_resolve writes to member_carry_bonus. Trips therefore raise the limit over time.
  int64_t limit = sys.balance_int("base_load_limit", 54);
  for (const auto& id : SquadSystem::active_ids(squad)) {
    limit +=
        get_int(sys.member_entry(id), "carry", 0) + get_int(dict_ref(squad, "member_carry_bonus"), id, 0);
  }
  // Keeps the limit positive even when negative carry values would pull it to zero or below.
  return std::max<int64_t>(1, limit);
}

Value SquadExpeditions::risk_data(const SquadSystem& sys, const Value& squad, const Value& task) {
  // Reductions from all worn items add up, and a negative one is ignored so that no item can raise
  // the risk.
  int64_t reduction = 0;
  for (const auto& item : worn_items(squad)) {
    reduction += std::max<int64_t>(0, get_int(sys.equipment_def(item), "risk_reduction", 0));
  }
  // The effective risk stops at zero, so surplus reduction is lost and the threshold does not fall
  // below its base. With the default balance, risk 4 and reduction 1 give level 3 and a threshold
  // of 52 + 3 * 7 = 73.
  const int64_t effective = std::max<int64_t>(0, get_int(task, "risk", 1) - reduction);
  const double threshold =
      sys.squad_balance_real("risk_threshold", "base", 52.0) +
      static_cast<double>(effective) * sys.squad_balance_real("risk_threshold", "per_risk_level", 7.0);
  return Value{{"reduction", reduction}, {"effective_risk", effective}, {"threshold", threshold}};
}

int64_t SquadExpeditions::member_power(const SquadSystem& sys, const Value& squad, const std::string& id) {
  // A member without a power entry counts as 40. Gear bonuses are added before the clamp to
  // 1..120, so gear cannot lift anyone above 120.
  int64_t power = get_int(sys.member_entry(id), "power", 40);
  for (const auto& item : member_worn_items(squad, id))
    power += get_int(sys.equipment_def(item), "power_bonus", 0);
  return std::clamp<int64_t>(power, 1, 120);
}

double SquadExpeditions::success_score(const SquadSystem& sys, const Value& squad, const Value& task) {
  const auto active = SquadSystem::active_ids(squad);
  // Returning early avoids dividing by a party size of zero in the averages below.
  if (active.empty()) return 0.0;
  double power = 0.0, health = 0.0;
  for (const auto& id : active) {
    power += static_cast<double>(member_power(sys, squad, id));
    health += static_cast<double>(sys.current_health(squad, id));
  }
  const double n = static_cast<double>(active.size());
  power /= n;
  health /= n;
  const double morale = static_cast<double>(get_int(squad, "morale", SquadSystem::DEFAULT_MORALE));
  // Power and health are party averages, while the member count adds a flat amount per head. With
  // the default weights, power 60, health 90, morale 70 and three members give 27 + 22.5 + 14 + 9
  // = 72.5.
  double score = power * sys.squad_balance_real("success_weights", "power", 0.45) +
                 health * sys.squad_balance_real("success_weights", "health", 0.25) +
                 morale * sys.squad_balance_real("success_weights", "morale", 0.2) +
                 n * sys.squad_balance_real("success_weights", "member_count", 3.0);
  for (const Value& bond : sys.bonds()) {
    const Value& pair = array_ref(bond, "members");
    // A bond counts when its first two members are both active. Entries with fewer than two names
    // are skipped, which keeps the two index reads below in range.
    if (pair.size() < 2) continue;
    if (SquadSystem::is_active(squad, kit::text_of(pair[0])) &&
        SquadSystem::is_active(squad, kit::text_of(pair[1]))) {
      score += get_float(bond, "success_bonus", 0.0);
    }
  }
  const std::string formation_id =
      get_string(squad, "selected_formation_id", SquadSystem::DEFAULT_FORMATION_ID);
  const Value* formation = sys.formation(formation_id);
  // An unknown formation ends the score here, so the tag, profession and slot bonuses further down
  // are left out as well.
  if (formation == nullptr) return score;
  // Formation bonuses are fractions of the averages: average power 60 with a power_bonus of 0.1
  // adds 60 * 0.1 * 0.45 = 2.7 points.
  score += power * get_float(*formation, "power_bonus", 0.0) * 0.45 +
           morale * get_float(*formation, "morale_bonus", 0.0) * 0.2;
  auto listed = [](const Value& list, const std::string& tag) {
    if (!list.is_array()) return false;  // a temporary arm would copy the list
    for (const Value& v : list) {
      if (kit::text_of(v) == tag) return true;
    }
    return false;
  };
  // Each task tag is judged separately and the results add up, so two countered tags and one that
  // counters the formation give +10. A tag found in both lists counts as an advantage, because
  // that list is tested first.
  for (const Value& tag : array_ref(task, "tags")) {
    const std::string t = kit::text_of(tag);
    if (listed(get_value(*formation, "counters"), t)) {
      score += 10.0;
    } else if (listed(get_value(*formation, "countered_by"), t)) {
      score -= 10.0;
    }
  }
  // The two pairs exclude each other, since one formation is selected at a time, so this adds 5 at
  // most once.
  if ((formation_id == "yan_xing" && profession_active(sys, squad, SCOUT)) ||
      (formation_id == "feng_shi" && profession_active(sys, squad, GUARD))) {
    score += 5.0;
  }
  const Value& positions = dict_ref(squad, "positions");
  // Slot bonuses count per slot, unlike the profession test above: two guards in front slots add 5
  // in total. Empty slots are passed over.
  for (const auto& slot : SquadSystem::FRONT_SLOTS()) {
    const std::string id = kit::text_of(get_value(positions, slot));
    if (!id.empty() && profession_of(sys, id) == GUARD) score += 2.5;
  }
  for (const auto& slot : SquadSystem::BACK_SLOTS()) {
    const std::string id = kit::text_of(get_value(positions, slot));
    if (id.empty()) continue;
    const std::string p = profession_of(sys, id);
    if (p == SCOUT) score += 3.0;
    if (p == HEALER_A) score += 2.0;
  }
  return score;
}

// --- The task gate ------------------------------------------------------------------------------

Value SquadExpeditions::block_reason(const SquadSystem& sys, const Value& state, const Value& squad,
                                     const Value* task) {
  // Must stay the first test, because the rows below dereference the task. The rows run in a fixed
  // order and the first one that applies is returned; an empty object at the end means the party
  // may leave.
  if (task == nullptr) return gate(GATE_NO_TASK_TITLE, GATE_NO_TASK_BODY, "未定");
  // A non-empty pending_expedition is the mark of a party on the road. build_start fills it and
  // build_resolve empties it, so one trip can run at a time.
  if (!dict_ref(squad, "pending_expedition").empty())
    return gate(GATE_OUT_TITLE, GATE_OUT_BODY, "尚未到归期");
  const auto active = SquadSystem::active_ids(squad);
  const Value& station = dict_ref(dict_ref(state, "explore"), "station");
  if (get_bool(station, "active")) {
    const std::string id = member_text(station, "member_id");
    // A garrison blocks the trip if the stationed member is in the active party. Anyone else may
    // stay at the post while the party travels.
    if (SquadSystem::is_active(squad, id)) {
      std::string place = get_string(station, "node_name", STATION_FALLBACK_NAME);
      if (place.empty()) place = STATION_FALLBACK_NAME;
      return gate(GATE_STATION_TITLE, fmt(GATE_STATION_BODY, sys.member_name(id), place), "驻守");
    }
  }
  const int64_t unlock_day = get_int(*task, "unlock_day", 1);
  // The unlock day itself is already open: with unlock_day 5, day 4 is refused and day 5 passes. A
  // task without the field is open from day 1.
  if (TimeProgressionSystem::absolute_day_from_state(state) < unlock_day) {
    const std::string day_word = replace_d("第%d日", unlock_day);
    return gate(GATE_DAY_TITLE, replace_d(GATE_DAY_BODY, unlock_day), day_word);
  }
  const std::string flag = get_string(*task, "required_story_flag");
  // A task that names no flag skips this test. The refusal text speaks of one particular story
  // choice, so a task gated by a different flag would still show that wording.
  if (!flag.empty() && !get_bool(dict_ref(state, "story_flags"), flag)) {
    return gate(GATE_FLAG_TITLE, GATE_FLAG_BODY, "矿脉位置");
  }
  const int64_t now = now_of(state);
  const Value& usage = dict_ref(dict_ref(squad, "task_usage"), task_id_of(*task));
  const Value* until = find(usage, "cooldown_until");
  // The cooldown ends at the stored moment itself: with cooldown_until 112, the time 111 leaves 1
  // shichen to wait and 112 passes. A missing or non-numeric stamp means no cooldown. The stamp is
  // written by build_resolve when a trip is settled.
  if (until != nullptr && is_number(*until) && as_int(*until) > now) {
    const int64_t left = as_int(*until) - now;
    return gate(GATE_COOL_TITLE, fmt(replace_d(GATE_COOL_BODY, left), time_text(as_int(*until))), "休整");
  }
  if (static_cast<int64_t>(active.size()) < get_int(*task, "min_members", 1)) {
    return gate(GATE_FEW_TITLE, GATE_FEW_BODY, GATE_FEW_TITLE);
  }
  // Builds a row that names each listed member and highlights the first. The list must not be
  // empty, since names.front() is read; the callers test for this first.
  auto named_gate = [&](const std::vector<std::string>& ids, const char* title, const char* body,
                        const char* word) {
    std::vector<std::string> names;
    for (const auto& id : ids) names.push_back(sys.member_name(id));
    return gate(title, fmt(body, joined(names)), Value::array({word, names.front()}));
  };
  std::vector<std::string> hurt, unpaid, guarding;
  const Value& unpaid_days = dict_ref(dict_ref(state, "roster"), "unpaid_days");
  // Both lists are filled completely before either is judged, so the message can name everyone
  // concerned. If there are injured and unpaid members at once, the injured are reported first.
  for (const auto& id : active) {
    if (sys.current_health(squad, id) < MIN_EXPEDITION_HEALTH) hurt.push_back(id);
    if (get_int(unpaid_days, id, 0) >= UNPAID_DAYS_LIMIT) unpaid.push_back(id);
  }
  if (!hurt.empty()) return named_gate(hurt, GATE_HURT_TITLE, GATE_HURT_BODY, "重伤");
  if (!unpaid.empty()) return named_gate(unpaid, GATE_UNPAID_TITLE, GATE_UNPAID_BODY, "欠薪两日");
  const Value& raid = dict_ref(dict_ref(state, "manor"), "night_raid");
  // Defender slots matter while a night raid is active; otherwise old slot entries do not hold
  // anyone back.
  if (raid_holds(raid)) {
    for (const auto& [slot, member] : dict_ref(raid, "defender_slots").items()) {
      const std::string id = kit::text_of(member);
      // The search in guarding keeps a member who fills two defender slots from being named twice.
      if (SquadSystem::is_active(squad, id) &&
          std::find(guarding.begin(), guarding.end(), id) == guarding.end()) {
        guarding.push_back(id);
      }
    }
  }
  if (!guarding.empty()) return named_gate(guarding, GATE_GUARD_TITLE, GATE_GUARD_BODY, "守夜");
  // Uses the same energy_cost as the deduction in supply_cost_effects, so the amount tested here
  // is the amount charged there. Keep both on that function.
  if (get_int(state, "energy", 0) < energy_cost(sys, state, squad, *task)) {
    return gate(GATE_ENERGY_TITLE, GATE_ENERGY_BODY, "脚步发飘");
  }
  const Value& cost = dict_ref(*task, "supply_cost");
  const double grain_need = get_float(cost, "grain_sheng", 0.0);
  // Loose grain and the food value of the stock are pooled, so a household with no loose grain can
  // still pass on stored food. A negative grain figure counts as zero and does not eat into the
  // food value.
  const double food = std::max(0.0, get_float(state, "grain_sheng", 0.0)) +
                      FoodEconomyResolver::total_food_value(dict_ref(state, "inventory"), sys.item_table());
  // The small tolerance keeps floating-point rounding in the summed food values from refusing a
  // party that has just enough.
  if (food + 0.0001 < grain_need) return gate(GATE_GRAIN_TITLE, GATE_GRAIN_BODY, "口粮");
  for (const auto& [key, amount] : cost.items()) {
    // These two keys were judged above. The remaining keys of supply_cost are read as item ids
    // with whole counts, and the first one in short supply is named in the refusal.
    if (key == "energy" || key == "grain_sheng") continue;
    if (InventoryReservationResolver::available_count(state, key) < as_int(amount)) {
      const std::string name = sys.item_name(key);
      return gate(GATE_SUPPLY_TITLE, fmt(GATE_SUPPLY_BODY, name), name);
    }
  }
  // A load equal to the limit is still allowed.
  if (load_used(sys, squad) > load_limit(sys, squad)) return gate(GATE_LOAD_TITLE, GATE_LOAD_BODY, "背不动");
  return Value::object();
}

// --- Selecting a task ------------------------------------------------------------------------------

Verdict SquadExpeditions::check_select_in(const SquadSystem& sys, const Value& squad, const Value& command) {
  // An unknown task is reported before a party still out, so a bad id gets the missing-task answer
  // even while a trip is running.
  if (sys.task(member_text(command, "task_id")) == nullptr)
    return refusal(SELECT_MISSING_TITLE, SELECT_MISSING_BODY);
  // Locks the selection during a trip. resolving_task_id falls back on selected_task_id, which
  // would point to the wrong task if the choice could change before the return.
  if (!dict_ref(squad, "pending_expedition").empty()) return refusal(SELECT_OUT_TITLE, SELECT_OUT_BODY);
  return {};
}

namespace {

std::string select_title(const Value& task) {
  std::string destination = get_string(task, "destination", "任务");
  if (destination.empty()) destination = "任务";
  return fmt(SELECT_TITLE, destination);
}

}  // namespace

Value SquadExpeditions::preview_select_in(const SquadSystem& sys, const Value& command,
                                          const Verdict& verdict) {
  // A refused selection may name no task at all.
  if (verdict) return Value::object();
  // The task lookup is dereferenced without a test. This holds because check_select_in has already
  // refused unknown ids and a refused verdict returns above.
  return offer_of(verdict, select_title(*sys.task(member_text(command, "task_id"))), SELECT_BODY);
}

// Silent on success: the page shows the chosen task itself.
Value SquadExpeditions::build_select(const SquadSystem& sys, const Value& state, const Value& command) {
  Value squad = sys.squad_state(state);
  const std::string id = member_text(command, "task_id");
  // The id is the one change, but the squad section is handed back whole. This step relies on
  // check_select_in having passed, since the title below dereferences the task.
  squad["selected_task_id"] = id;
  Value result{{"success", true},
               {"blocked", false},
               {"available", true},
               {"title", select_title(*sys.task(id))},
               {"body", SELECT_BODY}};
  return accepted(Value{{"squad_change", squad}}, std::move(result));
}

// --- Departure ------------------------------------------------------------------------------------------

namespace {

const Value* departure_task(const SquadSystem& sys, const Value& squad, const Value& command) {
  // The task comes from the command, then from the saved selection, then from the default. The
  // next source is used when an id is empty, not when it is unknown: an unknown id gives null, and
  // check_start_in refuses it.
  std::string id = member_text(command, "task_id");
  if (id.empty()) id = get_string(squad, "selected_task_id");
  if (id.empty()) id = sys.default_task_id();
  return sys.task(id);
}

// {resource_change, inventory_change, cooking_change} of a departure's supplies.
Value supply_cost_effects(const SquadSystem& sys, const Value& state, const Value& squad, const Value& task) {
  // Costs are collected as negative changes and nothing is deducted here. Empty groups are left
  // out of the result, so a task without item costs yields no inventory_change.
  Value resources = Value::object();
  Value inventory = Value::object();
  Value out = Value::object();
  const Value& cost = dict_ref(task, "supply_cost");
  const Value& stock = dict_ref(state, "inventory");
  for (const auto& [key, amount] : cost.items()) {
    if (key == "energy") {
      resources["energy"] = -SquadExpeditions::energy_cost(sys, state, squad, task);
    } else if (key == "grain_sheng") {
      // Loose grain pays first and the rest is covered from stocked food. With a need of 5 and 2
      // loose, 3 remain; if four wild_roots are worth 0.5 each, all four go and 1 is left for the
      // next food in the order.
      double need = std::max(0.0, as_float(amount));
      const double loose = std::min(std::max(0.0, get_float(state, "grain_sheng", 0.0)), need);
      if (loose > 0.0) resources["grain_sheng"] = number_value(-loose);
      double remaining = need - loose;
      for (const auto& id : GRAIN_ORDER) {
        // Stops once what is left is only rounding residue, so that no whole unit of food is spent
        // on it.
        if (remaining <= 0.001) break;
        const double value =
            FoodEconomyResolver::ration_value_per_jin(FoodEconomyResolver::item_record(sys.item_table(), id));
        const int64_t held = get_int(stock, id, 0);
        if (value <= 0.0 || held <= 0) continue;
        // Food is taken in whole units, rounded up, and surplus value is not returned: 3 remaining
        // at 1.5 per unit takes 2, while 3.2 takes 3. Subtracting 1e-9 keeps an exact quotient
        // with a tiny rounding error from costing one more unit.
        const int64_t used =
            std::min<int64_t>(held, static_cast<int64_t>(std::ceil(remaining / value - 1e-9)));
        if (used <= 0) continue;
        remaining = std::max(0.0, remaining - static_cast<double>(used) * value);
        // Adds to an entry already made for this item, so a food that is also a listed supply gets
        // one combined deduction. The branch for plain items below does the same.
        inventory[id] = get_int(inventory, id, 0) - used;
      }
    } else {
      inventory[key] = get_int(inventory, key, 0) - as_int(amount);
    }
  }
  if (!resources.empty()) out["resource_change"] = std::move(resources);
  if (!inventory.empty()) out["inventory_change"] = std::move(inventory);
  // Clears the meal bonus when the trip costs energy and a bonus existed. A trip with no base
  // energy cost leaves the meal for a later departure.
  if (get_int(cost, "energy", 0) > 0 && SquadExpeditions::meal_bonus(state) > 0) {
    out["cooking_change"] = Value{{"next_expedition_energy_bonus", 0}};
  }
  return out;
}

}  // namespace

// A party still out or a task the book lacks: the settle answers in its own
// order and words, the preview with the gate's first rows (no task, then the
// party out), as every other row of the gate is shown.
Verdict SquadExpeditions::check_start_in(const SquadSystem& sys, const Value& state, const Value& squad,
                                         const Value& command) {
  const bool out = !dict_ref(squad, "pending_expedition").empty();
  const Value* task = departure_task(sys, squad, command);
  if (out || task == nullptr) {
    Refusal settled = out ? refusal(START_OUT_TITLE, START_OUT_BODY, words({"未归"}))
                          : refusal(START_MISSING_TITLE, START_MISSING_BODY, words({"远征册"}));
    // This row cannot be empty here, because a missing task and a party still out are the first
    // two rows of the gate. When both apply, the preview speaks of the missing task and the settle
    // of the party on the road.
    const Value gate_row = block_reason(sys, state, squad, task);
    return with_preview_words(std::move(settled), get_string(gate_row, "title"), get_string(gate_row, "body"),
                              get_array(gate_row, "emphasis"));
  }
  // An empty object means that every row passed.
  const Value reason = block_reason(sys, state, squad, task);
  if (!reason.empty()) return refusal_from(reason);
  return {};
}

Value SquadExpeditions::preview_start_in(const SquadSystem&, const Value&, const Value&, const Value&,
                                         const Verdict& verdict) {
  return offer_of(verdict, START_OK_TITLE, START_OK_BODY);
}

Value SquadExpeditions::build_start(const SquadSystem& sys, const Value& state, const Value& command) {
  Value squad = sys.squad_state(state);
  // Dereferenced without a test, so check_start_in must have passed for the same state and
  // command. Both use departure_task and therefore agree on the task.
  const Value& task = *departure_task(sys, squad, command);
  const std::string task_id = task_id_of(task);
  const Value supplies = supply_cost_effects(sys, state, squad, task);
  const Value risk = risk_data(sys, squad, task);
  // Score and threshold are fixed at departure, before the morale gain below, and stored with the
  // trip. build_resolve reads these stored numbers, so later changes to gear, health or morale do
  // not alter the odds of a party on the road.
  const double score = success_score(sys, squad, task);
  const double threshold = as_float(risk["threshold"]);
  const int64_t now = now_of(state);
  const int64_t duration = get_int(task, "duration_hours", 6);
  // Counted from the current time, before the time_change effect of this same departure. Leaving
  // at 100 with a duration of 6 gives a return at 106.
  const int64_t return_at = now + duration;
  std::string target = get_string(task, "target_node_id", DEFAULT_TARGET_NODE);
  if (target.empty()) target = DEFAULT_TARGET_NODE;

  std::vector<std::string> stories;
  for (const auto& item : EQUIPMENT_STORY_ORDER) {
    // One sentence per kind of item, however many members wear it. Items without a story text are
    // left out, which avoids stray spaces in the joined line.
    if (!SquadSystem::anyone_wears(squad, item)) continue;
    const std::string story = get_string(sys.equipment_def(item), "story_text");
    if (!story.empty()) stories.push_back(story);
  }
  const std::string equipment_text = joined(stories, " ");

  squad["selected_task_id"] = task_id;
  // The record of the running trip. Its presence blocks a new departure and a new selection, and
  // its task_id, return_at, score and threshold are what the resolution works from.
  squad["pending_expedition"] = Value{{"task_id", task_id},
                                      {"target_node_id", target},
                                      {"risk", get_int(task, "risk", 1)},
                                      {"effective_risk", risk["effective_risk"]},
                                      {"score", score},
                                      {"threshold", threshold},
                                      {"predicted_success", score >= threshold},
                                      {"started_day", TimeProgressionSystem::absolute_day_from_state(state)},
                                      {"departed_at", now},
                                      {"return_at", return_at},
                                      {"duration_hours", duration},
                                      {"equipment_text", equipment_text}};
  // Creates the usage record on first use and replaces a stored value that is not an object.
  // Attempts are counted on leaving, while completions and the cooldown wait for the return.
  Value& usage = squad["task_usage"][task_id];
  if (!usage.is_object()) usage = Value::object();
  usage["attempts"] = get_int(usage, "attempts", 0) + 1;
  usage["last_started_at"] = now;
  squad["expedition_status"] = "out";
  squad["expedition_departed_at"] = now;
  // A second copy of the return time outside the pending record; return_time falls back on it when
  // the record has no numeric return_at.
  squad["expedition_return_at"] = return_at;
  // The gain for leaving is clamped to the balance range: with the default balance, morale 99 plus
  // 2 becomes 100.
  squad["morale"] =
      std::clamp<int64_t>(get_int(squad, "morale", 60) + sys.balance_int("depart_morale_gain", 2),
                          sys.balance_int("min_morale", 0), sys.balance_int("max_morale", 100));

  std::string log = get_string(task, "depart_log");
  // Taken before the fallback below replaces log, because the narration and the log have different
  // default sentences. With a depart_log both show the same text.
  const std::string body_first = log.empty() ? std::string(DEPART_BODY) : log;
  if (log.empty()) log = DEPART_LOG;
  SquadSystem::push_log(squad, log);
  squad["last_result"] = Value{{"title", DEPART_TITLE}, {"body", log}};

  std::string body = body_first;
  if (!equipment_text.empty()) body += "\n" + equipment_text;
  if (as_int(risk["reduction"]) > 0) body += std::string("\n") + DEPART_RISK_LINE;

  const Value& cost = dict_ref(task, "supply_cost");
  std::vector<std::string> carried;
  if (get_float(cost, "grain_sheng", 0.0) > 0.0) carried.push_back("薄粮");
  if (get_int(cost, "wild_herbs", 0) > 0) carried.push_back("退热草药");
  const std::string storage_line =
      carried.empty() ? std::string(SUPPLY_LINE_NONE) : fmt(SUPPLY_LINE, joined(carried));

  const std::string destination = destination_of(task);
  const Value emphasis = Value::array({destination});
  Value effects = Value::object();
  // The squad is copied into the effects here, so edits to it must come before this line to be
  // kept.
  effects["squad_change"] = squad;
  // The party's target becomes both the current and the selected node on the map, and is added to
  // the visited and scouted nodes on leaving, without waiting for the outcome.
  effects["explore_change"] = Value{{"current_node_id", target},
                                    {"selected_node_id", target},
                                    {"add_visited_node_id", target},
                                    {"add_scouted_node_id", target},
                                    {"append_travel_log", log}};
  effects["storage_change"] = Value{{"append_storage_log", storage_line}};
  effects["time_change"] = Value{{"shichen", DEPARTURE_SHICHEN}};
  effects["narration"] = Value{{"title", DEPART_TITLE}, {"body", body}, {"emphasis", emphasis}};
  // The cost groups use the keys resource_change, inventory_change and cooking_change. None of
  // them is set above, so nothing is overwritten; a new effect under one of these names would be
  // replaced here.
  for (const auto& [key, value] : supplies.items()) effects[key] = value;
  Value result{{"success", true}, {"blocked", false},     {"title", DEPART_TITLE},
               {"body", body},    {"emphasis", emphasis}, {"navigate_to", "wasteland_map"}};
  return accepted(std::move(effects), std::move(result));
}

// --- Resolution ------------------------------------------------------------------------------------------

namespace {

int64_t return_time(const Value& squad) {
  const Value& pending = dict_ref(squad, "pending_expedition");
  // The pending record has priority over the copy in the squad section. With neither present the
  // result is -1, which check_resolve takes as no due time, so the party can be settled at once.
  if (const Value* at = find(pending, "return_at"); at != nullptr && is_number(*at)) return as_int(*at);
  return get_int(squad, "expedition_return_at", -1);
}

}  // namespace

namespace {

std::string resolving_task_id(const Value& squad) {
  // The selected task is a usable fallback because build_start writes it together with the pending
  // record and check_select_in refuses changes during the trip.
  std::string id = member_text(dict_ref(squad, "pending_expedition"), "task_id");
  return id.empty() ? get_string(squad, "selected_task_id") : id;
}

}  // namespace

// Nothing out and a party not yet due: the preview says it shorter than the settle.
Verdict SquadExpeditions::check_resolve(const SquadSystem& sys, const Value& state, const Value&) {
  const Value squad = sys.squad_state(state);
  if (dict_ref(squad, "pending_expedition").empty())
    return with_preview_words(refusal(RESOLVE_NONE_TITLE, RESOLVE_NONE_BODY, words({"无从结算"})),
                              RESOLVE_NONE_TITLE, RESOLVE_NONE_PREVIEW_BODY);
  const int64_t at = return_time(squad);
  const int64_t now = now_of(state);
  // The return moment itself counts as arrived: with a return at 106, the time 100 leaves 6
  // shichen and 106 can be settled. A negative value skips the wait.
  if (at >= 0 && now < at)
    return with_preview_words(
        refusal(RESOLVE_EARLY_TITLE, fmt(replace_d(RESOLVE_EARLY_BODY, at - now), time_text(at)),
                words({"尚在途中"})),
        RESOLVE_EARLY_TITLE, fmt(replace_d(RESOLVE_EARLY_PREVIEW_BODY, at - now), time_text(at)));
  // A task gone from the list cannot be settled; the party stays out.
  if (sys.task(resolving_task_id(squad)) == nullptr)
    return refusal(RESOLVE_LOST_TITLE, RESOLVE_LOST_BODY, words({"账页"}));
  return {};
}

Value SquadExpeditions::preview_resolve(const SquadSystem&, const Value&, const Value&,
                                        const Verdict& verdict) {
  return offer_of(verdict, RESOLVE_OK_TITLE, RESOLVE_OK_BODY);
}

Value SquadExpeditions::build_resolve(const SquadSystem& sys, const Value& state, const Value& command,
                                      Value& rolls) {
  Value squad = sys.squad_state(state);
  // A copy, because the record in the squad is emptied further down. The task id is likewise read
  // before that happens.
  const Value pending = get_dict(squad, "pending_expedition");
  const int64_t now = now_of(state);
  const std::string task_id = resolving_task_id(squad);
  const Value& task = *sys.task(task_id);
  Value& usage = squad["task_usage"][task_id];
  if (!usage.is_object()) usage = Value::object();
  // Completions rise for each settled trip, whatever its outcome, so a task whose first trip
  // failed no longer counts as first on the next one.
  const bool first = get_int(usage, "completions", 0) == 0;

  // Outcome: forced, guaranteed first, or one roll against the stored score.
  std::string outcome;
  const std::string forced = get_string(command, "force_outcome");
  // A forced outcome wins over the guarantee and the roll, and takes no value from the buffer. Any
  // other text is ignored and the normal rules apply.
  if (forced == "success" || forced == "partial" || forced == "failure") {
    outcome = forced;
  } else if (get_bool(task, "first_completion_guaranteed") && first) {
    outcome = "success";
  } else {
    // Rolls are taken in a fixed order: the outcome, then one per reward range, then the scout
    // find. Adding or moving a draw shifts which value each later step receives.
    const double r = RollBuffer::take(rolls, 0.0);
    // Each point of score above the threshold adds half a percent. With success_rate 70, score 80
    // and threshold 73 the rate is 0.70 + 7 * 0.005 = 0.735. The clamp leaves at least a 5 percent
    // chance either way.
    const double rate =
        std::clamp(get_float(task, "success_rate", 70.0) / 100.0 +
                       (get_float(pending, "score", 0.0) - get_float(pending, "threshold", 0.0)) * 0.005,
                   0.05, 0.95);
    // Partial results fill the band above the success rate. With a rate of 0.735 and partial_rate
    // 20 the ceiling is 0.935: a roll of 0.5 succeeds, 0.8 is partial and 0.95 fails. The cap of
    // 0.99 keeps room for failure at any rate.
    const double ceiling = std::min(0.99, rate + get_float(task, "partial_rate", 20.0) / 100.0);
    outcome = r < rate ? "success" : (r < ceiling ? "partial" : "failure");
  }
  const bool success = outcome == "success";

  Value rewards = Value::object();
  if (success) {
    // The special first rewards apply if the task lists some; otherwise a first success receives
    // the ordinary items at their fixed counts.
    rewards = first && !dict_ref(task, "first_reward_items").empty() ? get_dict(task, "first_reward_items")
                                                                     : get_dict(task, "reward_items");
  } else {
    rewards = get_dict(task, outcome == "partial" ? "partial_reward_items" : "failure_reward_items");
  }
  // Ranges are rolled on repeat successes, so the amounts of a first success are predictable. A
  // rolled count replaces the fixed one for the same item.
  if (success && !first) {
    for (const auto& [item, range] : dict_ref(task, "reward_item_ranges").items()) {
      if (!range.is_object()) continue;
      const int64_t lo = get_int(range, "min", get_int(rewards, item, 0));
      // A maximum below the minimum is raised to it, so the range cannot be inverted.
      const int64_t hi = std::max(lo, get_int(range, "max", lo));
      const double r = RollBuffer::take(rolls, 0.0);
      // Gives each whole number in the range an equal share of the roll: with 2 to 4 and a roll of
      // 0.5, 2 + floor(0.5 * 3) = 3. The clamp below catches a roll of exactly 1, which would
      // otherwise give 5.
      const int64_t count = lo + static_cast<int64_t>(std::floor(r * static_cast<double>(hi - lo + 1)));
      rewards[item] = std::clamp(count, lo, hi);
    }
  }
  const bool scout = profession_active(sys, squad, SCOUT);
  bool rare_triggered = false;
  if (success) {
    // Drawn on each success, before the scout test, so the number of rolls used does not depend on
    // who is in the party.
    const double r = RollBuffer::take(rolls, 1.0);
    if (scout && r < SCOUT_RARE_CHANCE) {
      for (const auto& item : RARE_ITEMS) {
        // The find adds to an item the trip already yields and does not bring in a new kind.
        if (!has(rewards, item)) continue;
        rare_triggered = get_int(rewards, item, 0) > 0;
        rewards[item] = get_int(rewards, item, 0) + 1;
        break;
      }
    }
    if (profession_active(sys, squad, LABOUR_A, LABOUR_B)) {
      for (const auto& item : LABOUR_ITEMS) {
        if (has(rewards, item)) rewards[item] = get_int(rewards, item, 0) + 1;
      }
    }
  }

  // With the default balance a success gives 5 morale and a failure takes 9; the loss of 2 for a
  // partial result is fixed here and not read from the balance.
  const int64_t morale_delta = success                ? sys.balance_int("success_morale_gain", 5)
                               : outcome == "partial" ? -2
                                                      : -sys.balance_int("failure_morale_loss", 9);
  squad["morale"] = std::clamp<int64_t>(get_int(squad, "morale", 60) + morale_delta,
                                        sys.balance_int("min_morale", 0), sys.balance_int("max_morale", 100));

  const auto active = SquadSystem::active_ids(squad);
  // Injuries follow a failure; a partial result costs morale but no health.
  if (outcome == "failure") {
    InjuryDraw draw;
    const Value* formation =
        sys.formation(get_string(squad, "selected_formation_id", SquadSystem::DEFAULT_FORMATION_ID));
    const double front_weight =
        formation != nullptr ? get_float(*formation, "injury_front_weight", 0.6) : 0.6;
    // The first draw picks the row by the formation's front weight. With 0.6, a draw of 0.3 hits
    // the front and 0.8 the back. The first occupied slot of that row is then the target, so slot
    // order decides who is hurt.
    const auto& row = draw.next() < front_weight ? SquadSystem::FRONT_SLOTS() : SquadSystem::BACK_SLOTS();
    std::string target;
    for (const auto& slot : row) {
      target = kit::text_of(get_value(dict_ref(squad, "positions"), slot));
      if (!target.empty()) break;
    }
    // If the chosen row is empty, any active member may be hit. The upper bound on the index keeps
    // it inside the list, and the test for an empty party keeps size() - 1 from wrapping around.
    if (target.empty() && !active.empty()) {
      const size_t pick =
          std::min(active.size() - 1, static_cast<size_t>(draw.next() * static_cast<double>(active.size())));
      target = active[pick];
    }
    if (!target.empty()) {
      int64_t loss = sys.balance_int("injury_loss", 14);
      // A healer saves 4 and a suture needle 6, each with a floor of 4. From the default loss of
      // 14, a healer alone leaves 10, a needle alone 8 and both together 4.
      if (profession_active(sys, squad, HEALER_A, HEALER_B)) loss = std::max<int64_t>(4, loss - 4);
      const Value& buffs = dict_ref(state, "xinhuo_buffs");
      // One needle is enough, whether counted in the buffs or in stock, and further ones do not
      // add up. It is not used up here.
      const bool suture = get_int(buffs, "suture_needle", 0) > 0 ||
                          get_int(buffs, "steel_suture_needle", 0) > 0 ||
                          InventoryReservationResolver::raw_count(state, "suture_needle") > 0 ||
                          InventoryReservationResolver::raw_count(state, "steel_suture_needle") > 0;
      if (suture) loss = std::max<int64_t>(4, loss - 6);
      // Health stays at 1 or more, so a failed trip does not kill: 10 health with a loss of 14
      // becomes 1.
      squad["member_health"][target] = std::max<int64_t>(1, sys.current_health(squad, target) - loss);
    }
    for (const auto& id : active) {
      // Runs after the loss is written, so the new victim is included. Active members who were
      // already below their base health are marked too; a member with no stored health counts as
      // 100.
      const int64_t stored = get_int(dict_ref(squad, "member_health"), id, 100);
      if (stored < sys.base_member_health(id)) squad["member_injuries"][id] = "injured";
    }
  }

  // The track depends on the task and is the same for the whole party.
  const std::string track = proficiency_track(task_id);
  Value progression = Value::array();
  for (const auto& id : active) {
    // A partial result and a failure both give 5, so each trip advances the active members.
    const int64_t gained = success ? 10 : 5;
    const int64_t before = get_int(dict_ref(squad, "member_experience"), id, 0);
    const int64_t after = before + gained;
    Value& prof = squad["member_proficiency"][id];
    if (!prof.is_object()) prof = Value::object();
    const int64_t prof_before = get_int(prof, track, 0);
    prof[track] = prof_before + 1;
    // The old values are read before the new ones are stored, because the progression report shows
    // both.
    const int64_t carry_before = get_int(dict_ref(squad, "member_carry_bonus"), id, 0);
    // The carry bonus is derived anew from total experience and overwrites the stored one, so a
    // bonus written from elsewhere would not last past the next trip. If a point took 50
    // experience, going from 45 to 55 would raise the bonus from 0 to 1.
    const int64_t carry_after = after / EXPERIENCE_PER_CARRY;
    squad["member_experience"][id] = after;
    squad["member_carry_bonus"][id] = carry_after;
    // Left over toward the next carry point. At exactly zero a full step is still ahead, so the
    // report shows the whole amount and not 0.
    const int64_t rest = after % EXPERIENCE_PER_CARRY;
    progression.push_back(
        Value{{"member_id", id},
              {"member_name", sys.member_name(id)},
              {"experience_gained", gained},
              {"experience_before", before},
              {"experience_after", after},
              {"proficiency_track", track},
              {"proficiency_before", prof_before},
              {"proficiency_after", prof_before + 1},
              {"carry_bonus_before", carry_before},
              {"carry_bonus_after", carry_after},
              {"experience_to_next_carry", rest == 0 ? EXPERIENCE_PER_CARRY : EXPERIENCE_PER_CARRY - rest}});
  }

  const int64_t cooldown_hours = get_int(task, "cooldown_hours", 12);
  // The cooldown starts when the trip is settled, not when the party was due, so settling late
  // also delays the next departure.
  const int64_t cooldown_until = now + cooldown_hours;
  usage["completions"] = get_int(usage, "completions", 0) + 1;
  usage["successes"] = get_int(usage, "successes", 0) + (success ? 1 : 0);
  usage["last_completed_at"] = now;
  usage["last_outcome"] = outcome;
  usage["cooldown_until"] = cooldown_until;
  squad["last_completed_at"] = now;
  // A second record of the cooldown. The task gate does not read it; it goes by cooldown_until in
  // task_usage, so the two must be written together.
  squad["cooldown_state"][task_id] =
      Value{{"cooldown_until", cooldown_until}, {"remaining_hours", cooldown_hours}};
  // Emptying the record is what marks the party as home and lets the gate and the selection open
  // again.
  squad["pending_expedition"] = Value::object();
  squad["expedition_status"] =
      success ? "returned" : (outcome == "partial" ? "partial_returned" : "risk_returned");

  // Each outcome has its own text key in the task, and a missing or empty one falls back on the
  // common return line.
  const char* log_key = success ? "success_log" : (outcome == "partial" ? "partial_log" : "failure_log");
  std::string log = get_string(task, log_key);
  if (log.empty()) log = RETURN_LOG;
  const std::string title = success ? SUCCESS_TITLE : (outcome == "partial" ? PARTIAL_TITLE : FAILURE_TITLE);
  SquadSystem::push_log(squad, log);
  squad["last_result"] = Value{{"title", title},
                               {"body", log},
                               {"success", success},
                               {"outcome", outcome},
                               {"progression", progression},
                               {"scout_rare_chance_percent", scout ? SCOUT_RARE_CHANCE_PERCENT : 0},
                               {"scout_rare_triggered", rare_triggered}};

  std::vector<std::string> names;
  Value inventory = Value::object();
  Value ledger = Value::object();
  for (const auto& [item, count] : rewards.items()) {
    names.push_back(sys.item_name(item));
    const int64_t n = as_int(count);
    // Stock and ledger receive positive counts, and the same number goes to both so that the
    // ledger's expedition source matches what was added.
    if (n > 0) {
      inventory[item] = n;
      ledger[item] = Value{{"expedition", n}};
    }
  }
  std::string body = log;
  std::string storage_line = STORAGE_EMPTY;
  // Without any reward the body is the log alone and the storage line keeps its empty-handed text.
  if (!names.empty()) {
    body = fmt(success ? REWARD_BODY_SUCCESS : REWARD_BODY_OTHER, log, joined(names));
    storage_line = fmt(STORAGE_LINE, joined(names), success ? STORAGE_SUCCESS_TAIL : STORAGE_OTHER_TAIL);
  }

  const Value emphasis = Value::array({destination_of(task)});
  Value effects = Value::object();
  // Copied after the last edit to the squad; changes made below this line would not be saved.
  effects["squad_change"] = squad;
  effects["explore_change"] = Value{{"append_travel_log", log}};
  effects["storage_change"] = Value{{"append_storage_log", storage_line}};
  effects["narration"] = Value{{"title", title}, {"body", body}, {"emphasis", emphasis}};
  // A trip that brings nothing leaves both effects out, so stock and ledger are changed together
  // or not at all.
  if (!inventory.empty()) {
    effects["inventory_change"] = std::move(inventory);
    effects["acquisition_ledger_change"] = std::move(ledger);
  }
  // Here success says that the settlement went through, which also holds for a failed trip. How
  // the trip went is in expedition_success and outcome.
  Value result{{"success", true}, {"blocked", false}, {"outcome", outcome},  {"expedition_success", success},
               {"title", title},  {"body", body},     {"emphasis", emphasis}};
  return Value{{"effects", std::move(effects)}, {"result", std::move(result)}};
}

}  // namespace tv
