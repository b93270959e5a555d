// RosterSystem. Sections:
//   1. The command table, jobs and texts
//   2. Small helpers
//   3. Construction, configuration lookups and the section's normal form
//   4. The guest book: pages, beds and checks
//   5. Jobs: ratios, effects and texts
//   6. The commands: previews and builds
//   7. The day settlement
//   8. Change applier, story joining and the read model

#include "ui/gameplay/roster/RosterSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Text.h"
#include "ui/gameplay/core/InventoryReservationResolver.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

using namespace kit;

// ============================================================================
// 1. The command table, jobs and texts
// ============================================================================

// No roster command takes a roll; opening the guest book is never refused.
const CommandTable<RosterSystem>& RosterSystem::command_table() {
  using M = RosterSystem;
  // Each row gives the command id, its check, its build and its preview. The builds do not repeat
  // what the checks refuse: build_hire appends the candidate without asking whether they are owned
  // already, and build_refresh lays a page without asking whether one is due. A new row therefore
  // needs a check that covers every assumption its build makes.
  static const CommandTable<M> table{
      {"roster.view_guest_book", nullptr, &M::build_view, &M::preview_view},
      {"roster.refresh_candidates", &M::check_refresh, &M::build_refresh, &M::preview_refresh},
      {"roster.rewarded_refresh_candidates", &M::check_rewarded, &M::build_rewarded, &M::preview_rewarded},
      {"roster.hire_candidate", &M::check_hire, &M::build_hire, &M::preview_hire},
      {"roster.assign_job", &M::check_assign, &M::build_assign, &M::preview_assign},
      {"roster.release_member", &M::check_release, &M::build_release, &M::preview_release},
  };
  return table;
}

namespace {

// A stored state outside this list is treated as unknown by ensure_roster_defaults before the
// owned and candidate rules are applied. A new state has to be added here, or the next
// normalisation drops it.
const std::vector<std::string> MEMBER_STATES = {"unknown", "known", "recruitable", "hired", "active"};

// The id is what `assignments` stores and also the key looked up under a member's configured
// `job_effects`, so renaming one breaks both saved sections and the catalog. The other two fields
// are display texts.
struct JobDef {
  const char* id;
  const char* name;
  const char* description;
};
// The order is that of the job cards in _member_view, whose probe of _assign_block also takes the
// first entry, so the list must not be empty. Reserve is a real entry and can be assigned by
// command, though work_ratio normally gives it 0.
const std::vector<JobDef> JOBS = {{"farm", "农田", "看水肥和轮作"},
                                  {"workshop", "工坊", "照看炉火工单"},
                                  {"counting_house", "账房", "核价、少缴税"},
                                  {"patrol", "巡防", "守夜、看脚印"},
                                  {"reserve", "待命", "先歇在庄里"}};

// The labelled effect keys; every key but the grain is always present in the sum.
const std::vector<std::pair<std::string, std::string>> EFFECT_LABELS = {
    {"daily_grain_output", "添粮%d"},     {"farm_yield_bonus", "增产+%d%%"},
    {"farm_fertility_save", "护肥%d"},    {"workshop_minutes_bonus", "工时+%d分"},
    {"trade_tax_reduction", "税磨-%d%%"}, {"patrol_guard_bonus", "守备+%d"},
    {"medical_recovery_bonus", "疗伤+%d"}};

// The order decides what is eaten first: daily_effects empties the first item before it touches
// the next. One unit of each counts as one ration.
const std::vector<std::string> RATION_ITEMS = {"millet_grain", "sweet_potato", "dried_sweet_potato",
                                               "radish"};

constexpr const char* DEFAULT_MEMBER_NAME = "未命名庄民";
constexpr const char* DEFAULT_JOIN_TEXT = "若条件合适，便可请他入庄。";
constexpr const char* DEFAULT_BLOCKED_TEXT = "还缺一份口粮或器物。";
// Shown in a member view when the station has no node name or an empty one.
constexpr const char* DEFAULT_STATION_NAME = "荒野驻点";
// Used in two roles: the loyalty of a member who has none configured, and the threshold in
// tolerance_of. The comparison there is strict, so 55 keeps the full patience while 54 cuts it to
// two unpaid days. Changing the number moves both.
constexpr int64_t DEFAULT_LOYALTY = 55;
// Stands in for a missing configured health, which work_ratio uses as the baseline it divides by.
constexpr int64_t DEFAULT_HEALTH = 70;
// The hiring, the daily countdown and the contract text all fall back to this one length, so a
// short contract without configured days reads the same in all three.
constexpr int64_t DEFAULT_CONTRACT_DAYS = 5;

// Previews.
constexpr const char* VIEW_TITLE = "打开来客簿";
constexpr const char* VIEW_PREVIEW_BODY = "翻开茶馆掌柜递来的名册，先看今日投帖的人。";
constexpr const char* REFRESH_PREVIEW_TITLE = "翻看来客簿";
constexpr const char* REFRESH_PREVIEW_BODY = "三日一换，今日来客能先看条件。";
constexpr const char* REWARDED_PREVIEW_TITLE = "广告翻新来客簿";
constexpr const char* REWARDED_PREVIEW_BODY = "看一段广告，茶馆掌柜立刻再摊一页新来客。";
constexpr const char* HIRE_PREVIEW_TITLE = "招入人手";
constexpr const char* ASSIGN_PREVIEW_TITLE = "安排岗位";
constexpr const char* ASSIGN_PREVIEW_BODY = "一人一岗，先让本事落到生产与巡防上。";
constexpr const char* RELEASE_TITLE = "结清离庄";
constexpr const char* RELEASE_PREVIEW_BODY = "驻守中的队友需先从行图召回；空闲后才能结清雇约。";

// Guest book.
constexpr const char* VIEW_RESULT_TITLE = "来客簿打开";
constexpr const char* VIEW_EMPTY_BODY = "茶馆来客簿翻到最后也没新帖，今日先稳住庄中薪粮。";
constexpr const char* VIEW_REFRESHED_BODY =
    "茶馆掌柜把来投的人名摆到案上。今日有%d人可议，招下的人要吃饭、拿薪、占铺。";
constexpr const char* VIEW_SAME_BODY = "你重新翻开三日内这页来客簿，今日仍是这几位投帖人。";
constexpr const char* REFRESH_RESULT_TITLE = "来客簿翻新";
constexpr const char* REFRESH_RESULT_BODY =
    "茶馆掌柜把今日来投的人名摆到案上，有人求饭，有人求个能活的去处。";
constexpr const char* REFRESH_NOT_DUE_TITLE = "今日已翻";
constexpr const char* REFRESH_NOT_DUE_BODY = "茶馆掌柜今日已经摊过来客簿，三日未到不会凭空又添新人。";
constexpr const char* REWARDED_RESULT_BODY =
    "掌柜把新一页来客摆到案上：三位新面孔，有人求饭，有人求个能活的去处。";
// The same sentence for a page that brings another number of new people.
constexpr const char* REWARDED_COUNT_BODY =
    "掌柜把新一页来客摆到案上：%s位新面孔，有人求饭，有人求个能活的去处。";
constexpr const char* REWARD_EMPHASIS = "广告奖励";
constexpr const char* NO_RECEIPT_TITLE = "奖励凭据缺失";
constexpr const char* NO_RECEIPT_BODY = "只有广告完成回调才能提前翻新来客簿。";
constexpr const char* HONOURED_TITLE = "奖励已经到账";
constexpr const char* HONOURED_BODY = "同一笔广告交易不能重复翻新。";
constexpr const char* AD_USED_TITLE = "今日已翻新";
constexpr const char* AD_USED_BODY = "今天已经用广告提前翻过一页，明日再来。";
constexpr const char* FREE_DUE_TITLE = "今日本可免费换新";
constexpr const char* FREE_DUE_BODY = "三日之期已到，直接换一批即可，不必看广告。";
// Our own refusal: no later page would bring anyone not already on the table.
constexpr const char* NO_NEW_FACES_TITLE = "暂无新面孔";
constexpr const char* NO_NEW_FACES_BODY = "茶馆近几日来投的仍是案上这几位，翻不出新面孔。";
// Our own refusal: the ad service has no completed, unconsumed record of the id.
constexpr const char* UNCONFIRMED_TITLE = "广告凭据无效";
constexpr const char* UNCONFIRMED_BODY = "广告服务没有这次观看完成且未领取的记录，不能提前翻新来客簿。";

constexpr const char* SUMMARY_EMPTY_TITLE = "今日无人投帖";
constexpr const char* SUMMARY_EMPTY_BODY = "茶馆来客簿暂空，先稳住庄中薪粮。";
constexpr const char* SUMMARY_TITLE = "茶馆来客";
constexpr const char* SUMMARY_BODY = "今日有%d名来客可议，招下的人要吃饭、拿薪、占铺。";

// Hiring.
constexpr const char* HIRE_RESULT_TITLE = "茶馆招贤";
constexpr const char* HIRE_RESULT_BODY =
    "%s接过沈家的安身钱，先在庄里住下。每日薪饷%d文、口粮%d份、水%d份，都要从账上过。";

// Release.
constexpr const char* RELEASE_RESULT_BODY = "%s收拾行囊离开，沈家少了一份薪饷，也少了一份本事。";

// Jobs.
constexpr const char* ASSIGN_RESULT_TITLE = "岗位落定";
constexpr const char* ASSIGN_RESULT_BODY = "%s被安排到%s%s，往后每日都会把本事落在庄里的账页上。";
constexpr const char* EFFECT_IDLE = "暂歇";
constexpr const char* EFFECT_HELPING = "帮衬照看";
constexpr const char* EFFECT_NONE = "眼下使不上力";
constexpr const char* JOB_CARD_COST = "一人一岗";

// The day settlement.
constexpr const char* WAGES_TITLE = "庄中薪饷落账";
constexpr const char* WAGES_PAID_BODY = "今日薪饷%d文、口粮%d份、水%d份写入账页。银粮足，人心才肯留在庄里。";
constexpr const char* WAGES_UNPAID_BODY = "今日银粮没能按时发齐，欠薪的人先退到待命，拖久了就会离庄。";
constexpr const char* EXPIRY_WARNING = "%s的短工合约只剩一日。";
constexpr const char* DEPARTURE_LINE = "%s已结清或忍不下欠账，离开了庄中名册。";

// ============================================================================
// 2. Small helpers
// ============================================================================

void remove_id(Value& list, const std::string& id) {
  // The list is rebuilt rather than erased from in place, which drops every copy of the id and
  // keeps the order of the rest. An id that is not there leaves the entries as they were.
  Value out = Value::array();
  for (const Value& v : list) {
    if (text_of(v) != id) out.push_back(v);
  }
  list = std::move(out);
}

// A passing preview says `blocked` false beside its offer; a refused one shows
// nothing of its own (the table shows the refusal).
Value preview_of(const Verdict& verdict, const std::string& title, const std::string& body) {
  if (verdict) return Value::object();
  return Value{{"blocked", false}, {"title", title}, {"body", body}};
}

/// A success whose result is also its narration, so the hub logs it.
Value succeeded(Value effects, const std::string& title, const std::string& body, Value emphasis) {
  return accepted_with_narration(std::move(effects), success_result(title, body, std::move(emphasis)));
}

/// value × ratio to the nearest whole number, halves away from zero; a value
/// whose whole part is above 0 brings at least 1 while the ratio is above 0.
int64_t scaled(double value, double ratio) {
  // With value 3 and ratio 0.5 this gives 1.5, so 2. With value 1 and ratio 0.4 it rounds to 0 and
  // the next line lifts it to 1. A value of 0.4 at full ratio stays 0, because its whole part is
  // 0.
  int64_t v = round_to_int(value * ratio);
  if (ratio > 0.0 && std::trunc(value) > 0.0 && v < 1) v = 1;
  return v;
}

// The pointer leads into the static JOBS list, so it stays valid for the whole run. Null means the
// id is no job, which _assign_block turns into a refusal.
const JobDef* job_def(const std::string& id) {
  for (const JobDef& j : JOBS) {
    if (id == j.id) return &j;
  }
  return nullptr;
}

std::string job_name(const std::string& id) {
  // An unknown id falls back to the reserve's name, so a stale job in a stored section still shows
  // a readable text.
  const JobDef* j = job_def(id);
  return j != nullptr ? j->name : "待命";
}

std::string joined(const std::vector<std::string>& names) { return join(names, "、"); }

int64_t today_of(const Value& state) { return TimeProgressionSystem::absolute_day_from_state(state); }

bool holds_station(const Value& state, const std::string& id) {
  // The station has to be active as well: a member id left in an inactive station record does not
  // tie the member down.
  const Value& station = dict_ref(dict_ref(state, "explore"), "station");
  return get_bool(station, "active") && member_text(station, "member_id") == id;
}

bool squad_out_with(const Value& state, const std::string& id) {
  // This is the wider of the two expedition tests: being an active member of a squad marked "out"
  // is enough. _assign_block uses it to refuse a change of job, while work_ratio asks
  // on_expedition, which also needs a pending expedition.
  const Value& squad = dict_ref(state, "squad");
  return get_string(squad, "expedition_status") == "out" &&
         list_has_text(get_value(squad, "active_member_ids"), id);
}

bool on_expedition(const Value& state, const std::string& id) {
  const Value& squad = dict_ref(state, "squad");
  // The pending record may be stored as null, {}, [] or "" when there is none, so each of these
  // counts as not set. Any other value, even a number, counts as an expedition under way.
  const Value pending = get_value(squad, "pending_expedition");
  const bool pending_set = !(pending.is_null() || (pending.is_object() && pending.empty()) ||
                             (pending.is_array() && pending.empty()) ||
                             (pending.is_string() && pending.get<std::string>().empty()));
  return squad_out_with(state, id) && pending_set;
}

// A raid that holds its defenders names the member in a slot.
bool raid_defender(const Value& state, const std::string& id) {
  const Value& raid = dict_ref(dict_ref(state, "manor"), "night_raid");
  // Slots are read only while the raid is active, so names left in the slots of a finished raid do
  // not keep anyone from work.
  if (!InventoryReservationResolver::night_raid_active(raid)) return false;
  const Value& slots = dict_ref(raid, "defender_slots");
  for (const auto& [slot, holder] : slots.items()) {
    if (text_of(holder) == id) return true;
  }
  return false;
}

}  // namespace

// ============================================================================
// 3. Construction, configuration lookups and the section's normal form
// ============================================================================

RosterSystem::RosterSystem(const Value& config) : _config(config.is_object() ? config : Value::object()) {
  // The order of the catalog becomes _order, and that order decides which candidates share a page,
  // the order of `member_states` and the order in which story members join. Reordering the catalog
  // therefore changes the pages players see.
  for (const Value& member : array_ref(_config, "members")) {
    if (!member.is_object()) continue;
    const std::string id = member_text(member, "id");
    if (id.empty()) continue;
    // A repeated id overwrites the earlier record but still gets a second place in _order. Loops
    // over _order have to allow for that, as candidate_ids_for_day does by checking the page it is
    // filling.
    _members[id] = member;
    _order.push_back(id);
  }
}

const Value& RosterSystem::_member(const std::string& id) const {
  // Unknown ids get one shared empty object, so callers can read fields with their defaults and
  // keep the reference without a null test. An id is recognised as configured through _configured,
  // not by looking at this result.
  static const Value EMPTY = Value::object();
  auto it = _members.find(id);
  return it != _members.end() ? it->second : EMPTY;
}

bool RosterSystem::_configured(const std::string& id) const { return _members.count(id) > 0; }

std::string RosterSystem::_name(const std::string& id) const {
  return PlayerFacingNames::display_name(id, get_string(_member(id), "name"), DEFAULT_MEMBER_NAME);
}

namespace {

std::string role_type(const Value& m) { return get_string(m, "role_type", "hireable"); }

bool candidate_enabled(const Value& m) {
  // An explicit flag wins over the role, also when it is false. Without one, the role decides, and
  // a member with no role counts as hireable.
  if (has(m, "candidate_enabled")) return get_bool(m, "candidate_enabled");
  return role_type(m) == "hireable";
}

bool releasable(const Value& m) {
  if (has(m, "releasable")) return get_bool(m, "releasable");
  return role_type(m) == "hireable";
}

int64_t daily_water_of(const Value& m) {
  // Without a configured amount, anyone who draws a wage or a ration also takes one share of
  // water, and anyone who draws neither takes none. A configured 0 is kept as 0.
  if (has(m, "daily_water")) return get_int(m, "daily_water");
  return get_int(m, "daily_wage") > 0 || get_int(m, "daily_ration") > 0 ? 1 : 0;
}

// Money at hiring; a catalog may write it as {silver_wen: n}.
int64_t hire_cost_of(const Value& m) {
  // Both spellings are floored at 0, so a negative cost in the catalog cannot turn a hiring into
  // income. _hire_block tests this same figure and build_hire deducts it, which keeps the test and
  // the payment in step.
  const Value& cost = value_ref(m, "hire_cost");
  if (cost.is_object()) return std::max<int64_t>(0, get_int(cost, "silver_wen"));
  return std::max<int64_t>(0, as_int(cost));
}

Value hire_items_of(const Value& m) {
  Value out = Value::object();
  // Entries with an empty id, a count that is no number, or a count of 0 or less are dropped. The
  // check, the payment and the text all read this filtered list, so they agree on what is asked.
  for (const auto& [item, count] : dict_ref(m, "hire_items").items()) {
    if (!item.empty() && is_number(count) && as_int(count) > 0) out[item] = as_int(count);
  }
  return out;
}

bool has_contract(const Value& roster, const std::string& id) {
  // An empty record counts as no contract. daily_effects relies on this to leave members who
  // joined without one, such as story companions, out of wages, rations and arrears.
  const Value& c = dict_ref(dict_ref(roster, "contracts"), id);
  return c.is_object() && !c.empty();
}

/// The contract's value, else the member's configured one.
int64_t contract_or_member(const Value& contract, const char* key, int64_t member_value) {
  // Presence decides, not size: a contract that says 0 is honoured as 0 and does not fall through
  // to the member's configured value.
  return has(contract, key) ? get_int(contract, key) : member_value;
}

}  // namespace

Value RosterSystem::initial_state() const { return initial_state_with_squad(Value::object(), true); }

Value RosterSystem::initial_state_with_squad(const Value& squad_section, bool include_squad_members) const {
  // Squad members come first and the configured starters after them; the cleaning pass below keeps
  // the first mention of an id, so that order survives when someone is in both lists.
  Value owned = Value::array();
  if (include_squad_members) {
    for (const Value& v : array_ref(squad_section, "active_member_ids")) owned.push_back(v);
  }
  for (const Value& v : array_ref(_config, "initial_owned_member_ids")) owned.push_back(v);
  // Clean: text ids, no empties, no repeats.
  Value clean = Value::array();
  for (const Value& v : owned) {
    const std::string id = text_of(v);
    if (!id.empty() && !list_has_text(clean, id)) clean.push_back(id);
  }
  Value states = Value::object();
  // Anyone owned at the start is "active" rather than "hired", although no job is assigned yet.
  // ensure_roster_defaults keeps that: an owned member stored as active stays active while in
  // reserve.
  for (const std::string& id : _order) states[id] = list_has_text(clean, id) ? "active" : "unknown";
  Value s = Value{{"owned_member_ids", clean},
                  {"member_states", std::move(states)},
                  {"candidate_ids", Value::array()},
                  {"contracts", Value::object()},
                  {"assignments", Value::object()},
                  {"unpaid_days", Value::object()},
                  {"guest_book_seen", false},
                  {"last_refresh_day", 0},
                  {"ad_refresh_day", 0},
                  {"processed_reward_transactions", Value::array()},
                  {"beds_used", 0}};
  // Counted last, because _beds_used reads the owned list and the contracts from the finished
  // record.
  s["beds_used"] = _beds_used(s);
  return s;
}

Value RosterSystem::ensure_state_defaults(const Value& section, const Value& state) const {
  // The squad is folded in here, so a save that lists a companion in the squad alone still gets
  // them on the roster.
  return ensure_roster_defaults(section, dict_ref(state, "squad"), true);
}

Value RosterSystem::ensure_roster_defaults(Value s, const Value& squad_section,
                                           bool include_squad_members) const {
  if (!s.is_object()) s = Value::object();
  // The fresh record is built only when something is missing or of the wrong kind.
  static const std::vector<std::string> keys = [this] {
    std::vector<std::string> out;
    const Value fresh = initial_state();
    for (const auto& [key, value] : fresh.items()) out.push_back(key);
    return out;
  }();
  // The key test has to come first: indexing a missing key on this non-const record would add it
  // as null. Once every key is known to exist, the two kinds can be read without changing the
  // record.
  const bool whole =
      std::all_of(keys.begin(), keys.end(), [&s](const std::string& key) { return has(s, key); }) &&
      s["owned_member_ids"].is_array() && s["member_states"].is_object();
  if (!whole) {
    const Value initial = initial_state_with_squad(squad_section, include_squad_members);
    // Gaps are filled and values already stored are kept, so an older section gains new keys
    // without losing its own. Keys the fresh record does not know, such as `job_effects`, pass
    // through untouched.
    for (const auto& [key, value] : initial.items()) {
      if (!has(s, key)) s[key] = value;
    }
    if (!s["owned_member_ids"].is_array()) s["owned_member_ids"] = initial["owned_member_ids"];
    if (!s["member_states"].is_object()) s["member_states"] = initial["member_states"];
  }
  // Every key exists by now, so these loops replace values of the wrong kind and add nothing. An
  // unreadable list or record is emptied, not converted.
  for (const char* key : {"candidate_ids", "processed_reward_transactions"}) {
    if (!s[key].is_array()) s[key] = Value::array();
  }
  for (const char* key : {"contracts", "assignments", "unpaid_days"}) {
    if (!s[key].is_object()) s[key] = Value::object();
  }

  // 1. The owned list: text ids, no empties, no repeats; then the squad's.
  // Rebuilt only when it is not in that form already (it is, after the first pass).
  auto owned_is_clean = [&]() {
    // Each entry is compared with those before it, which costs the square of the length but
    // allocates nothing; for a short roster that is cheaper than rebuilding the list on every
    // read. With the squad included, a squad member missing from the list also counts as unclean.
    const Value& held = array_ref(s, "owned_member_ids");
    for (auto it = held.begin(); it != held.end(); ++it) {
      if (!it->is_string() || it->get_ref<const std::string&>().empty()) return false;
      for (auto prior = held.begin(); prior != it; ++prior)
        if (*prior == *it) return false;
    }
    if (!include_squad_members) return true;
    for (const Value& v : array_ref(squad_section, "active_member_ids")) {
      const std::string id = text_of(v);
      if (!id.empty() && !list_has_text(held, id)) return false;
    }
    return true;
  };
  if (!owned_is_clean()) {
    Value owned = Value::array();
    // Entries are turned into text before comparison, so a number and its text form collapse into
    // one id. The squad's members are appended after the owned ones, which leaves the existing
    // order alone.
    for (const Value& v : s["owned_member_ids"]) {
      const std::string id = text_of(v);
      if (!id.empty() && !list_has_text(owned, id)) owned.push_back(id);
    }
    if (include_squad_members) {
      for (const Value& v : array_ref(squad_section, "active_member_ids")) {
        const std::string id = text_of(v);
        if (!id.empty() && !list_has_text(owned, id)) owned.push_back(id);
      }
    }
    s["owned_member_ids"] = std::move(owned);
  }
  // Taken after the list may have been replaced, and kept while the states are worked out. No key
  // is added to the section in between, so the references stay good.
  const Value& owned_ids = array_ref(s, "owned_member_ids");
  const Value& assignments = dict_ref(s, "assignments");
  const Value& candidates = array_ref(s, "candidate_ids");

  // 2. Member states, one per configured member, in configuration order;
  // the stored record is kept when it already reads so.
  const Value& stored = dict_ref(s, "member_states");
  std::vector<std::string> wanted;
  wanted.reserve(_order.size());
  // Equal sizes are the precondition for walking `at` beside _order: the iterator moves once per
  // member while the records still match, so it cannot run past the end.
  bool same = stored.size() == _order.size();
  auto at = stored.begin();
  for (const std::string& id : _order) {
    std::string st = get_string(stored, id, "unknown");
    if (std::find(MEMBER_STATES.begin(), MEMBER_STATES.end(), st) == MEMBER_STATES.end()) st = "unknown";
    // Ownership outranks the guest book, so someone in both lists reads as owned. An owned member
    // is active when stored so or when holding a job: "known" with a farm job becomes active, and
    // "known" in reserve becomes hired. Members in neither list keep their stored state.
    if (list_has_text(owned_ids, id)) {
      const std::string job = get_string(assignments, id, "reserve");
      st = (st == "active" || job != "reserve") ? "active" : "hired";
    } else if (list_has_text(candidates, id)) {
      st = "recruitable";
    }
    if (same) {
      // The key is compared as well as the text, so a record with the right states in another
      // order is rewritten in configuration order.
      same = at.key() == id && at.value().is_string() && at.value().get_ref<const std::string&>() == st;
      ++at;
    }
    wanted.push_back(std::move(st));
  }
  if (!same) {
    Value states = Value::object();
    reserve_members(states, _order.size());
    for (size_t i = 0; i < _order.size(); ++i) states[_order[i]] = std::move(wanted[i]);
    s["member_states"] = std::move(states);
  }
  s["beds_used"] = _beds_used(s);
  return s;
}

Value RosterSystem::_normalized(const Value& state) const {
  // The section is passed by value, so what comes back is a copy and the caller may change it
  // while the state stays as it was. Squad members are not folded in here; ensure_state_defaults
  // and apply_section_change do that.
  return ensure_roster_defaults(dict_ref(state, "roster"), dict_ref(state, "squad"), false);
}

// ============================================================================
// 4. The guest book: pages, beds and checks
// ============================================================================

Value RosterSystem::candidate_ids_for_day(int64_t day, const Value& owned_member_ids) const {
  Value out = Value::array();
  const int64_t n = static_cast<int64_t>(_order.size());
  if (n == 0) return out;
  // The interval is held at 1 or more because it is a divisor below. A count of 0 or less is let
  // through and yields an empty page.
  const int64_t interval = std::max<int64_t>(1, get_int(_config, "refresh_interval_days", 3));
  const int64_t count = get_int(_config, "daily_candidate_count", 3);
  const int64_t offset = day - 1;
  // Division is rounded down for days before day 1 too, so windows keep an equal length. With an
  // interval of 3, days 1 to 3 fall in window 0 and days 4 to 6 in window 1, while day 0 gives
  // -((1 + 2) / 3) = -1.
  const int64_t window = offset >= 0 ? offset / interval : -((-offset + interval - 1) / interval);
  // Each window starts `count` places further along the list, wrapped round. With 10 members and a
  // count of 3, windows 0 and 1 start at 0 and 3, and window -1 gives -3, which the added n turns
  // into 7 so the index is not negative.
  const int64_t start = (((window * count) % n) + n) % n;
  // At most one turn of the list is walked. People who are owned, not for hire or already on the
  // page are passed over and the next in line takes the place, so the page is short only when the
  // whole list has too few to offer. The result depends on the day, the catalog and the owned
  // list, with no roll, so it can be worked out again for the same page.
  for (int64_t k = 0; k < n && static_cast<int64_t>(out.size()) < count; ++k) {
    const std::string& id = _order[static_cast<size_t>((start + k) % n)];
    if (!candidate_enabled(_member(id)) || list_has_text(owned_member_ids, id) || list_has_text(out, id))
      continue;
    out.push_back(id);
  }
  return out;
}

bool RosterSystem::_refresh_due(const Value& roster, int64_t today) const {
  // A day of 0 means the book was not opened yet, so a page is due at once. Otherwise the count
  // runs from the last page laid: with an interval of 3, a page of day 4 is due for change on day
  // 7.
  const int64_t last = get_int(roster, "last_refresh_day");
  return last <= 0 || today - last >= get_int(_config, "refresh_interval_days", 3);
}

// A rewarded page turns ahead: today's window is already on the table, so it
// lays the first later window that brings someone not on it, or nothing.
Value RosterSystem::_rewarded_page(const Value& roster, int64_t today) const {
  const int64_t interval = std::max<int64_t>(1, get_int(_config, "refresh_interval_days", 3));
  const Value& stored = array_ref(roster, "candidate_ids");
  const Value& owned = array_ref(roster, "owned_member_ids");
  // The windows' starting places repeat after at most one turn of the list.
  const int64_t turns = std::max<int64_t>(1, static_cast<int64_t>(_order.size()));
  // Adding whole intervals jumps from window to window: on day 2 with an interval of 3, the tries
  // are days 5, 8, 11 and so on. One new face is enough for a page to be taken, so it may still
  // repeat people who are on the table. With an empty catalog the single try finds nothing and the
  // empty result becomes a refusal in _rewarded_block.
  for (int64_t k = 1; k <= turns; ++k) {
    Value page = candidate_ids_for_day(today + k * interval, owned);
    for (const Value& id : page)
      if (!list_has_text(stored, text_of(id))) return page;
  }
  return Value::array();
}

void RosterSystem::_refresh_page(Value& roster, int64_t today) const {
  // Needs a normalised section: `candidate_ids` and `member_states` must exist already, since
  // adding a key to the record could move the list that the next line is looping over.
  roster["candidate_ids"] = candidate_ids_for_day(today, roster["owned_member_ids"]);
  for (const Value& v : roster["candidate_ids"]) roster["member_states"][text_of(v)] = "recruitable";
  roster["last_refresh_day"] = today;
}

int64_t RosterSystem::bed_capacity(const Value& state) const {
  // House levels count from the second on, shed levels from the first. With the default numbers, a
  // house of level 2 and a shed of level 1 give 5 + 1 × 2 + 1 × 3 = 10 beds; a house of level 0 or
  // 1 adds none.
  const Value& levels = dict_ref(dict_ref(state, "manor"), "building_levels");
  return get_int(_config, "base_beds", 5) +
         std::max<int64_t>(0, get_int(levels, "house") - 1) * get_int(_config, "beds_per_house_level", 2) +
         get_int(levels, "worker_shed") * get_int(_config, "beds_per_shed_level", 3);
}

int64_t RosterSystem::_beds_used(const Value& roster) const {
  int64_t used = 0;
  const Value& contracts = dict_ref(roster, "contracts");
  for (const Value& v : array_ref(roster, "owned_member_ids")) {
    const std::string id = text_of(v);
    const Value& c = dict_ref(contracts, id);
    // The need agreed in the contract goes first, so changing the catalog does not alter the beds
    // of people already hired. Members without a contract use the configured need, and an id the
    // catalog does not know takes one bed.
    used += has(c, "bed_need") ? get_int(c, "bed_need") : get_int(_member(id), "bed_need", 1);
  }
  return used;
}

Verdict RosterSystem::_hire_block(const Value& state, const Value& roster, const std::string& id) const {
  // The order of the tests is the order of the answers: the first that fails is the one the player
  // reads, so a stranger is named as such before money or beds are mentioned. The roster must be
  // normalised, because `beds_used` is read from it and not counted again.
  if (!_configured(id)) return refusal("没有此人", "来客簿上没有这位。", words({"来客簿"}));
  const Value& m = _member(id);
  const std::string name = _name(id);
  if (!candidate_enabled(m))
    return refusal("不可招募", fmt("%s不是茶馆投帖的雇佣角色。", name), words({"来客簿"}));
  if (list_has_text(array_ref(roster, "owned_member_ids"), id))
    return refusal("已在庄中", fmt("%s已经是沈家人手，不必再招。", name), words({name}));
  const int64_t today = today_of(state);
  // A page that is due but not yet laid also counts, since build_snapshot already shows it.
  // build_hire follows the same rule and lays that page before hiring from it.
  const bool on_page =
      list_has_text(array_ref(roster, "candidate_ids"), id) ||
      (_refresh_due(roster, today) &&
       list_has_text(candidate_ids_for_day(today, array_ref(roster, "owned_member_ids")), id));
  if (!on_page) return refusal("今日不在茶馆", "这位今日没有到茶馆投帖。", words({"今日"}));
  if (get_int(dict_ref(state, "market"), "silver_wen") < hire_cost_of(m))
    return refusal("安身钱不足", fmt("钱袋里凑不出%s的安身钱。", name), words({"安身钱"}));
  // Filling the last bed is allowed: 9 used and a need of 1 pass at a capacity of 10, while a need
  // of 2 is refused.
  if (get_int(roster, "beds_used") + get_int(m, "bed_need", 1) > bed_capacity(state))
    return refusal("床位不够", "庄里铺位压满，再招人会让人睡在灶边。", words({"床位"}));
  if (!InventoryReservationResolver::can_pay(state, hire_items_of(m)))
    return refusal("投奔条件未齐", get_string(m, "blocked_text", DEFAULT_BLOCKED_TEXT), words({"条件"}));
  if (get_int(state, "prestige") < get_int(m, "prestige_required"))
    return refusal("名望未到", "你的名声还压不住这位的顾虑。", words({"名望"}));
  return {};
}

Verdict RosterSystem::_release_block(const Value& state, const Value& roster, const std::string& id) const {
  // Ownership is tested first, so the later texts can speak of a person who is on the roster.
  // Being releasable is a matter of role or an explicit flag, and having a contract is not asked
  // for.
  if (id.empty() || !list_has_text(array_ref(roster, "owned_member_ids"), id))
    return refusal("并非庄中人", "这人不在沈家名册上，谈不上结清离庄。", words({"名册"}));
  const std::string name = _name(id);
  if (!releasable(_member(id)))
    return refusal("不能遣散", fmt("%s是第一章核心同伴，不能按雇工合约结清离庄。", name),
                   words({"核心同伴"}));
  if (holds_station(state, id))
    return refusal("正在驻守", fmt("%s仍在荒野驻点，必须先从行图召回。", name), words({"先召回"}));
  return {};
}

Verdict RosterSystem::_rewarded_block(const Value& state, const Value& roster,
                                      const std::string& transaction) const {
  const Value emphasis = words({REWARD_EMPHASIS});
  if (transaction.empty()) return refusal(NO_RECEIPT_TITLE, NO_RECEIPT_BODY, emphasis);
  // A transaction already honoured is reported before the daily limit, so repeating a callback on
  // the same day says the reward has arrived and not that today's turn is used up.
  if (list_has_text(array_ref(roster, "processed_reward_transactions"), transaction))
    return refusal(HONOURED_TITLE, HONOURED_BODY, emphasis);
  const int64_t today = today_of(state);
  if (get_int(roster, "ad_refresh_day") == today) return refusal(AD_USED_TITLE, AD_USED_BODY, emphasis);
  // When a free page is due, the rewarded one is refused, so an advertisement is not spent on what
  // the player can have for nothing.
  if (_refresh_due(roster, today)) return refusal(FREE_DUE_TITLE, FREE_DUE_BODY, emphasis);
  // With no check installed every reward is refused. The page is tried after it, so build_rewarded
  // starts from a confirmed transaction and a page that is not empty.
  if (!_reward_check || !_reward_check(transaction))
    return refusal(UNCONFIRMED_TITLE, UNCONFIRMED_BODY, emphasis);
  if (_rewarded_page(roster, today).empty()) return refusal(NO_NEW_FACES_TITLE, NO_NEW_FACES_BODY, emphasis);
  return {};
}

// ============================================================================
// 5. Jobs: ratios, effects and texts
// ============================================================================

double RosterSystem::work_ratio(const Value& state, const Value& roster, const std::string& id,
                                bool ignore_assignment) const {
  // The tests run from absent to impaired: not owned, in reserve, unpaid, away, defending or
  // stationed gives 0, injury or low health gives half, and the rest full output.
  // `ignore_assignment` lifts the reserve test alone, so the job cards can show what an idle
  // member would bring.
  if (!list_has_text(value_ref(roster, "owned_member_ids"), id)) return 0.0;
  const std::string job = get_string(dict_ref(roster, "assignments"), id, "reserve");
  if (job == "reserve" && !ignore_assignment) return 0.0;
  if (get_int(dict_ref(roster, "unpaid_days"), id) > 0) return 0.0;
  if (on_expedition(state, id) || raid_defender(state, id) || holds_station(state, id)) return 0.0;
  const Value& raid = dict_ref(dict_ref(state, "manor"), "night_raid");
  if (list_has_text(value_ref(raid, "injured_member_ids"), id)) return 0.5;
  // Held at 1 or more because it is a divisor. It also serves as the current health when the squad
  // has no figure for the member.
  const double base =
      static_cast<double>(std::max<int64_t>(1, get_int(_member(id), "health", DEFAULT_HEALTH)));
  const double health =
      std::clamp(get_float(dict_ref(dict_ref(state, "squad"), "member_health"), id, base), 1.0, 100.0);
  // Health is judged against the member's own baseline. With a baseline of 70, a health of 27
  // gives about 0.39 and half output, while 28 gives exactly 0.4 and full output.
  if (health / base < 0.4) return 0.5;
  return 1.0;
}

Value RosterSystem::job_effects_of(const Value& state, const Value& roster) const {
  Value sum = Value::object();
  // Labelled keys start at 0 so readers find them when nobody works. Grain is left out here and
  // appears once a member at work brings some.
  for (const auto& [key, label] : EFFECT_LABELS) {
    if (key != "daily_grain_output") sum[key] = 0;
  }
  for (const auto& [id, job] : dict_ref(roster, "assignments").items()) {
    const double ratio = work_ratio(state, roster, id);
    if (ratio <= 0.0) continue;
    const Value& effects = dict_ref(dict_ref(_member(id), "job_effects"), text_of(job));
    for (const auto& [key, value] : effects.items()) {
      if (!is_number(value)) continue;
      // Rounding is done per member before adding: two members with a bonus of 1, both at half
      // strength, give 1 + 1 = 2 and not 1. Effects without a label are summed too.
      sum[key] = get_int(sum, key) + scaled(as_float(value), ratio);
    }
  }
  return sum;
}

std::string RosterSystem::_effect_text(const std::string& id, const std::string& job, double ratio) const {
  // Reserve is answered first, whatever the catalog holds for it. After that, a job with no
  // configured effects reads as general help, while one whose effects come to nothing, for
  // instance at ratio 0, reads as of no use at present.
  if (job == "reserve") return EFFECT_IDLE;
  const Value& effects = dict_ref(dict_ref(_member(id), "job_effects"), job);
  if (!effects.is_object() || effects.empty()) return EFFECT_HELPING;
  std::vector<std::string> parts;
  for (const auto& [key, value] : effects.items()) {
    if (!is_number(value) || as_float(value) <= 0.0 || ratio <= 0.0) continue;
    // A key without a label adds no text. For example, `farm_yield_bonus` 5 at ratio 0.5 is scaled
    // to 3 and shown as "增产+3%"; the parts follow the order of the member's own effects.
    for (const auto& [label_key, label] : EFFECT_LABELS) {
      if (label_key == key) parts.push_back(fmt(label, std::max<int64_t>(1, scaled(as_float(value), ratio))));
    }
  }
  return parts.empty() ? EFFECT_NONE : join(parts, "·");
}

Verdict RosterSystem::_assign_block(const Value& state, const Value& roster, const std::string& id,
                                    const std::string& job) const {
  if (id.empty() || !list_has_text(array_ref(roster, "owned_member_ids"), id))
    return refusal("并非庄中人", "先招入名册，才能安排岗位。", words({"名册"}));
  // This is the one test that depends on the job; the others look at the member. _member_view
  // counts on that when it asks once for all cards, so a new rule for a single job would have to
  // change that call as well.
  if (job_def(job) == nullptr) return refusal("没有此岗", "这份差事还没写进庄中规矩。", words({"差事"}));
  const std::string name = _name(id);
  if (holds_station(state, id))
    return refusal("正在驻守", fmt("%s人在荒野驻点，先召回才能换岗。", name), words({"驻守"}));
  if (squad_out_with(state, id))
    return refusal("人在远路", fmt("%s正在外头，不能同时在庄里当差。", name), words({"远路"}));
  if (raid_defender(state, id))
    return refusal("正在守夜", fmt("%s已压在防线名册上，不能换岗。", name), words({"守夜"}));
  // One unpaid day still lets the member take a post, though work_ratio gives 0 until the arrears
  // are cleared. The refusal starts at two days.
  if (get_int(dict_ref(roster, "unpaid_days"), id) >= 2)
    return refusal("欠薪压心", fmt("%s已欠薪两日，眼下不会接新差事。", name), words({"欠薪两日"}));
  return {};
}

// Grain the listed assignments bring, with ratios taken from `ratio_roster`.
int64_t RosterSystem::_grain_output(const Value& state, const Value& ratio_roster,
                                    const Value& assignments) const {
  int64_t total = 0;
  // The assignments come separately from the roster the ratios are read from, but work_ratio looks
  // up the job in that roster. Both must therefore describe the same day, or a member in reserve
  // there brings nothing.
  for (const auto& [id, job] : assignments.items()) {
    const Value& effects = dict_ref(dict_ref(_member(id), "job_effects"), text_of(job));
    const Value* grain = find(effects, "daily_grain_output");
    if (grain == nullptr || !is_number(*grain)) continue;
    const double ratio = work_ratio(state, ratio_roster, id);
    if (ratio > 0.0) total += scaled(as_float(*grain), ratio);
  }
  return total;
}

Value RosterSystem::_duty(const Value& state, const Value& roster) const {
  int64_t on_duty = 0;
  for (const auto& [id, job] : dict_ref(roster, "assignments").items()) {
    // Holding a post is not enough to be counted: a member who is unpaid, away, defending or
    // stationed has ratio 0 and is left out, while one at half strength counts in full.
    if (text_of(job) != "reserve" && work_ratio(state, roster, id) > 0.0) ++on_duty;
  }
  const int64_t grain = _grain_output(state, roster, dict_ref(roster, "assignments"));
  std::string text = on_duty > 0 ? fmt("在岗%d人", on_duty) : std::string("尚无人接岗");
  if (grain > 0) text += fmt("·今日添粮%d份", grain);
  return Value{{"on_duty", on_duty}, {"daily_grain_output", grain}, {"text", text}};
}

std::string RosterSystem::chinese_number(int64_t n) {
  static const char* const DIGITS[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
  // Numerals cover 0 to 10, the bounds of the table; 12 comes out as "12" and a negative number in
  // digits too.
  if (n >= 0 && n <= 10) return DIGITS[n];
  return std::to_string(n);
}

std::string RosterSystem::_contract_text(const std::string& id, const Value& contract) const {
  const Value& m = _member(id);
  const int64_t days = get_int(m, "contract_days", DEFAULT_CONTRACT_DAYS);
  // A signed contract outranks the catalog, and its text shows the days left, such as "短工二日" for
  // 2. Without one, the configured text is used, and failing that a text made from the configured
  // type and length, which is how candidates show their terms.
  if (contract.is_object() && !contract.empty()) {
    if (get_string(contract, "type", "short") == "short")
      return fmt("短工%s日", chinese_number(get_int(contract, "remaining_days", days)));
    return "长期家臣";
  }
  if (has(m, "contract_text")) return get_string(m, "contract_text");
  const std::string type = get_string(m, "contract_type", "short");
  if (type == "short") return fmt("短工%s日", chinese_number(days));
  if (type == "long") return "长期家臣";
  return "待议约";
}

std::string RosterSystem::_hire_items_text(const std::string& id) const {
  static const Value NAMES = Value{{"dried_sweet_potato", "耐放干粮"},
                                   {"millet_grain", "陈粟"},
                                   {"herbal_pack", "草药包"},
                                   {"water_bag", "水囊"},
                                   {"sweet_potato", "红薯"}};
  std::vector<std::string> parts;
  // Kept in a local because hire_items_of returns a new object; looping over the items of the
  // temporary directly could leave the loop reading freed data.
  const Value items = hire_items_of(_member(id));
  for (const auto& [item, count] : items.items()) {
    // The wording in NAMES goes before the general item name, so two `millet_grain` read "陈粟2份".
    const std::string name = has(NAMES, item) ? get_string(NAMES, item) : PlayerFacingNames::name_of(item);
    parts.push_back(fmt("%s%d份", name, count));
  }
  return parts.empty() ? std::string("无随身物资") : join(parts, "、");
}

// ============================================================================
// 6. Protocol: preview and settle
// ============================================================================

Verdict RosterSystem::check_refresh(const Value& state, const Value& /*command*/) const {
  // Asks the same question as build_view, which lays a due page by itself. Opening the book on a
  // due day therefore uses up the free refresh, and this command is then refused until the next
  // interval.
  if (!_refresh_due(_normalized(state), today_of(state)))
    return refusal(REFRESH_NOT_DUE_TITLE, REFRESH_NOT_DUE_BODY, words({"三日未到"}));
  return {};
}

// Trimmed once: the same id is checked and stored.
Verdict RosterSystem::check_rewarded(const Value& state, const Value& command) const {
  return _rewarded_block(state, _normalized(state), trim(member_text(command, "transaction_id")));
}

Verdict RosterSystem::check_hire(const Value& state, const Value& command) const {
  return _hire_block(state, _normalized(state), member_text(command, "candidate_id"));
}

Verdict RosterSystem::check_assign(const Value& state, const Value& command) const {
  return _assign_block(state, _normalized(state), member_text(command, "member_id"), job_of(command));
}

Verdict RosterSystem::check_release(const Value& state, const Value& command) const {
  return _release_block(state, _normalized(state), member_text(command, "member_id"));
}

std::string RosterSystem::job_of(const Value& command) {
  // The check and the build both read the job through here, so a command without `job_id` is
  // judged and carried out alike as a move to reserve.
  const std::string job = member_text(command, "job_id");
  return job.empty() ? std::string("reserve") : job;
}

Value RosterSystem::preview_view(const Value&, const Value&, const Verdict& verdict) const {
  return preview_of(verdict, VIEW_TITLE, VIEW_PREVIEW_BODY);
}

Value RosterSystem::preview_refresh(const Value&, const Value&, const Verdict& verdict) const {
  return preview_of(verdict, REFRESH_PREVIEW_TITLE, REFRESH_PREVIEW_BODY);
}

Value RosterSystem::preview_rewarded(const Value&, const Value&, const Verdict& verdict) const {
  return preview_of(verdict, REWARDED_PREVIEW_TITLE, REWARDED_PREVIEW_BODY);
}

Value RosterSystem::preview_hire(const Value&, const Value& command, const Verdict& verdict) const {
  // An unknown candidate yields the default text through the empty record, but check_hire has
  // refused by then and preview_of returns an empty object.
  return preview_of(
      verdict, HIRE_PREVIEW_TITLE,
      get_string(_member(member_text(command, "candidate_id")), "join_text", DEFAULT_JOIN_TEXT));
}

Value RosterSystem::preview_assign(const Value&, const Value&, const Verdict& verdict) const {
  return preview_of(verdict, ASSIGN_PREVIEW_TITLE, ASSIGN_PREVIEW_BODY);
}

Value RosterSystem::preview_release(const Value&, const Value&, const Verdict& verdict) const {
  return preview_of(verdict, RELEASE_TITLE, RELEASE_PREVIEW_BODY);
}

Value RosterSystem::build_view(const Value& state, const Value& /*command*/, Value& /*rolls*/) const {
  Value roster = _normalized(state);
  const int64_t today = today_of(state);
  // Remembered before the page is laid, since _refresh_page sets the last day to today and the
  // question would then answer no. The body below needs to know whether the page is new.
  const bool refreshed = _refresh_due(roster, today);
  if (refreshed) _refresh_page(roster, today);
  roster["guest_book_seen"] = true;
  // Counted before the roster is moved into the effects. An empty page takes its own text first,
  // whether or not it was just laid.
  const int64_t count = static_cast<int64_t>(roster["candidate_ids"].size());
  const std::string body = count == 0  ? std::string(VIEW_EMPTY_BODY)
                           : refreshed ? fmt(VIEW_REFRESHED_BODY, count)
                                       : std::string(VIEW_SAME_BODY);
  return succeeded(Value{{"roster_change", std::move(roster)}}, VIEW_RESULT_TITLE, body,
                   words({"来客簿", "投帖人"}));
}

Value RosterSystem::build_refresh(const Value& state, const Value& /*command*/, Value& /*rolls*/) const {
  Value roster = _normalized(state);
  // Laying the page sets the last refresh day to today, so a second refresh on the same day is
  // refused when the interval is 1 or more.
  _refresh_page(roster, today_of(state));
  roster["guest_book_seen"] = true;
  return succeeded(Value{{"roster_change", std::move(roster)}}, REFRESH_RESULT_TITLE, REFRESH_RESULT_BODY,
                   words({"来投的人名"}));
}

Value RosterSystem::build_rewarded(const Value& state, const Value& command, Value& /*rolls*/) const {
  Value roster = _normalized(state);
  const std::string transaction = trim(member_text(command, "transaction_id"));
  const int64_t today = today_of(state);
  Value& processed = roster["processed_reward_transactions"];
  if (!list_has_text(processed, transaction)) processed.push_back(transaction);
  // New transactions are appended, so the front holds the oldest and the list is trimmed from
  // there. This keeps the saved section from growing with every advertisement.
  while (static_cast<int64_t>(processed.size()) > MAX_PROCESSED_TRANSACTIONS)
    processed.erase(processed.begin());
  roster["ad_refresh_day"] = today;
  // The page and the count of new faces are both measured against the candidates still on the
  // table, so they must be worked out before `candidate_ids` is replaced below.
  Value page = _rewarded_page(roster, today);
  int64_t fresh = 0;
  for (const Value& id : page)
    if (!list_has_text(array_ref(roster, "candidate_ids"), text_of(id))) ++fresh;
  for (const Value& id : page) roster["member_states"][text_of(id)] = "recruitable";
  roster["candidate_ids"] = std::move(page);
  // Restarts the wait for a free page: a rewarded page on day 5 with an interval of 3 puts the
  // next free one on day 8.
  roster["last_refresh_day"] = today;
  roster["guest_book_seen"] = true;
  // Two is written "两" before a measure word, which chinese_number does not give, so it has its
  // own case. A page of three where one person was on the table already counts 2.
  const std::string body = fresh == 3   ? std::string(REWARDED_RESULT_BODY)
                           : fresh == 2 ? fmt(REWARDED_COUNT_BODY, "两")
                                        : fmt(REWARDED_COUNT_BODY, chinese_number(fresh));
  return succeeded(Value{{"roster_change", std::move(roster)}}, REFRESH_RESULT_TITLE, body,
                   words({"新面孔", "广告翻新"}));
}

Value RosterSystem::build_hire(const Value& state, const Value& command, Value& /*rolls*/) const {
  Value roster = _normalized(state);
  const std::string id = member_text(command, "candidate_id");
  const Value& m = _member(id);
  const int64_t today = today_of(state);
  // Lays the due page when the candidate is found there and not on the stored one. It is drawn
  // before the candidate joins the owned list, so it matches the page that was offered; drawn
  // afterwards, it would pass them over and bring in a substitute.
  if (!list_has_text(array_ref(roster, "candidate_ids"), id) && _refresh_due(roster, today)) {
    roster["candidate_ids"] = candidate_ids_for_day(today, roster["owned_member_ids"]);
    roster["last_refresh_day"] = today;
  }
  roster["owned_member_ids"].push_back(id);
  roster["member_states"][id] = "hired";
  remove_id(roster["candidate_ids"], id);

  // The type asked for in the command goes first, then the configured one, then "short", which
  // also covers a type configured as empty text.
  std::string type = trim(member_text(command, "contract_type"));
  if (type.empty()) type = get_string(m, "contract_type", "short");
  if (type.empty()) type = "short";
  const int64_t wage = get_int(m, "daily_wage");
  const int64_t ration = get_int(m, "daily_ration");
  const int64_t water = daily_water_of(m);
  // The terms are copied into the contract, and daily_effects and _beds_used read them from there
  // first, so later changes to the catalog leave people already hired on their old terms. A type
  // other than "short" gets -1 days and is passed over by the daily countdown.
  roster["contracts"][id] =
      Value{{"type", type},
            {"start_day", today},
            {"remaining_days", type == "short" ? get_int(m, "contract_days", DEFAULT_CONTRACT_DAYS) : -1},
            {"daily_wage", wage},
            {"daily_ration", ration},
            {"daily_water", water},
            {"bed_need", get_int(m, "bed_need", 1)},
            {"loyalty", get_int(m, "loyalty", DEFAULT_LOYALTY)}};
  roster["assignments"][id] = "reserve";
  // Recounted after both the owned list and the contract are written, as the new member's bed is
  // taken from the contract.
  roster["beds_used"] = _beds_used(roster);

  Value effects = Value::object();
  effects["currency_change"] = Value{{"silver_wen", -hire_cost_of(m)}};
  const Value items = hire_items_of(m);
  if (!items.empty()) {
    Value change = Value::object();
    // Effects carry changes and not new totals, so what is paid is written as a negative count: an
    // asked 2 becomes -2.
    for (const auto& [item, count] : items.items()) change[item] = -as_int(count);
    effects["inventory_change"] = std::move(change);
  }
  effects["roster_change"] = std::move(roster);
  const std::string name = _name(id);
  return succeeded(std::move(effects), HIRE_RESULT_TITLE, fmt(HIRE_RESULT_BODY, name, wage, ration, water),
                   words({name, "薪饷"}));
}

Value RosterSystem::build_assign(const Value& state, const Value& command, Value& /*rolls*/) const {
  Value roster = _normalized(state);
  const std::string id = member_text(command, "member_id");
  const std::string job = job_of(command);
  // Written before work_ratio is asked: a member coming from reserve would otherwise be rated 0
  // and the text would say they are of no use.
  roster["assignments"][id] = job;
  roster["member_states"][id] = job == "reserve" ? "hired" : "active";
  const std::string text = _effect_text(id, job, work_ratio(state, roster, id));
  // The bracket is left out for reserve, and where the member brings nothing now, so the sentence
  // ends with the job's name.
  const std::string suffix = (job == "reserve" || text == EFFECT_NONE) ? std::string() : fmt("（%s）", text);
  const std::string name = _name(id);
  return succeeded(Value{{"roster_change", std::move(roster)}}, ASSIGN_RESULT_TITLE,
                   fmt(ASSIGN_RESULT_BODY, name, job_name(job), suffix), words({name, job_name(job)}));
}

// Nothing is paid back and no arrears are settled: the hub carries out the departure.
Value RosterSystem::build_release(const Value& /*state*/, const Value& command, Value& /*rolls*/) const {
  const std::string id = member_text(command, "member_id");
  const std::string name = _name(id);
  // No roster_change is sent, unlike in daily_effects, which takes leavers off the section itself.
  // The reason text sets this departure apart from "unpaid" and "contract_expired".
  Value effects =
      Value{{"member_departure", Value::array({Value{{"member_id", id}, {"reason", "release"}}})}};
  return succeeded(std::move(effects), RELEASE_TITLE, fmt(RELEASE_RESULT_BODY, name), words({name}));
}

// ============================================================================
// 7. The day settlement
// ============================================================================

namespace {

int64_t tolerance_of(const Value& member, const Value& contract) {
  // A configured patience wins over type and loyalty and may be as low as 1, which means leaving
  // on the first unpaid day. Otherwise a short contract bears 3 days and any other 4, and loyalty
  // under 55 brings either down to 2.
  if (has(member, "unpaid_tolerance_days"))
    return std::max<int64_t>(1, get_int(member, "unpaid_tolerance_days"));
  int64_t t = get_string(contract, "type", "short") == "short" ? 3 : 4;
  const int64_t loyalty =
      has(contract, "loyalty") ? get_int(contract, "loyalty") : get_int(member, "loyalty", DEFAULT_LOYALTY);
  if (loyalty < DEFAULT_LOYALTY) t = 2;
  return std::max<int64_t>(2, t);
}

}  // namespace

Value RosterSystem::daily_effects(const Value& state, const Value& /*balance*/) const {
  Value roster = _normalized(state);
  // What the day's grain is counted from: yesterday's assignments and arrears.
  const Value before_assignments = roster["assignments"];
  // Copied before wages are settled, because a paid day clears the arrears. Counting grain from
  // the cleared record would credit members who were still unpaid, and so idle, on the day that
  // ended.
  Value before_unpaid = roster["unpaid_days"];
  const int64_t today = today_of(state);
  // The book turns its page by itself only after it has been opened once; until then the last day
  // is 0 and the first page is left to the player. The page is laid before anyone leaves, so a
  // person leaving today is still owned then and does not turn up on it.
  const bool refreshed = get_int(roster, "last_refresh_day") > 0 && _refresh_due(roster, today);
  if (refreshed) _refresh_page(roster, today);

  std::vector<std::string> contracted;
  for (const Value& v : roster["owned_member_ids"]) {
    const std::string id = text_of(v);
    if (has_contract(roster, id)) contracted.push_back(id);
  }

  Value effects = Value::object();
  reserve_members(effects, 6);  // room for all: a growing record copies the roster already in it
  Value inventory = Value::object();
  std::vector<std::string> unpaid_leavers, expired_leavers, warned;
  int64_t wage_total = 0, ration_total = 0, water_total = 0;
  bool paid = false;
  if (!contracted.empty()) {
    for (const std::string& id : contracted) {
      const Value& c = roster["contracts"][id];
      const Value& m = _member(id);
      // Totals follow the terms in each contract, with the catalog filling in a key the contract
      // lacks.
      wage_total += contract_or_member(c, "daily_wage", get_int(m, "daily_wage"));
      ration_total += contract_or_member(c, "daily_ration", get_int(m, "daily_ration"));
      water_total += contract_or_member(c, "daily_water", daily_water_of(m));
    }
    int64_t stock = 0;
    for (const std::string& item : RATION_ITEMS)
      stock += InventoryReservationResolver::available_count(state, item);
    // Payment is all or nothing: the purse must cover every wage and the stores every ration, or
    // nobody is paid and nothing is taken. The grain brought in today is added later, so it does
    // not count towards today's rations.
    paid = get_int(dict_ref(state, "market"), "silver_wen") >= wage_total && stock >= ration_total;
    if (paid) {
      effects["currency_change"] = Value{{"silver_wen", -wage_total}};
      int64_t left = std::max<int64_t>(0, ration_total);
      for (const std::string& item : RATION_ITEMS) {
        if (left <= 0) break;
        // For 7 rations with 4 millet and 5 sweet potatoes, it takes 4 and then 3 and stops. The
        // stock test above used the same counts, so the rations are covered when the loop ends.
        const int64_t take = std::min(left, InventoryReservationResolver::available_count(state, item));
        if (take > 0) inventory[item] = -take;
        left -= take;
      }
      // One paid day clears the whole count of arrears, however long it was; the wages missed
      // earlier are not made up.
      for (const std::string& id : contracted) roster["unpaid_days"][id] = 0;
    } else {
      for (const std::string& id : contracted) {
        // The count is raised before it is compared, so a patience of 3 means leaving on the third
        // unpaid day in a row. Everyone under contract goes into reserve and has to be assigned
        // again after payment.
        const int64_t days = get_int(dict_ref(roster, "unpaid_days"), id) + 1;
        roster["unpaid_days"][id] = days;
        roster["assignments"][id] = "reserve";
        if (days >= tolerance_of(_member(id), roster["contracts"][id])) unpaid_leavers.push_back(id);
      }
      // The village's attitude falls by one for the day, however many people went unpaid.
      effects["npc_change"] = Value{{"village_attitude", -1}};
    }
    for (const std::string& id : contracted) {
      // Someone already leaving for want of pay is skipped, so nobody is in both lists and gets
      // two departures.
      if (std::find(unpaid_leavers.begin(), unpaid_leavers.end(), id) != unpaid_leavers.end()) continue;
      Value& c = roster["contracts"][id];
      if (get_string(c, "type", "short") != "short") continue;
      // Contracts run down on unpaid days as well. With 2 days left the result is 1, which is
      // stored and warned about; with 1 left it is 0 and the member leaves, so the 0 need not be
      // stored.
      const int64_t remaining =
          get_int(c, "remaining_days", get_int(_member(id), "contract_days", DEFAULT_CONTRACT_DAYS)) - 1;
      if (remaining <= 0) {
        expired_leavers.push_back(id);
      } else {
        c["remaining_days"] = remaining;
        if (remaining == 1) warned.push_back(_name(id));
      }
    }
  }

  Value departures = Value::array();
  std::vector<std::string> leaving_names;
  // The two lists are told apart by address to choose the reason. Unpaid leavers come first, and
  // the narration names people in this order.
  for (const auto* list : {&unpaid_leavers, &expired_leavers}) {
    for (const std::string& id : *list) {
      remove_id(roster["owned_member_ids"], id);
      // All three records go along with the owned entry, so that hiring the person again later
      // does not start with an old job, contract or arrears.
      for (const char* key : {"assignments", "contracts", "unpaid_days"}) roster[key].erase(id);
      roster["member_states"][id] = "known";
      departures.push_back(
          Value{{"member_id", id}, {"reason", list == &unpaid_leavers ? "unpaid" : "contract_expired"}});
      leaving_names.push_back(_name(id));
    }
  }

  // Grain of the day just ended: yesterday's assignments and arrears, today's owned list.
  // Built only when someone held a job; member by member, the arrears moved in.
  int64_t grain = 0;
  if (!before_assignments.empty()) {
    Value ratio_roster = Value::object();
    reserve_members(ratio_roster, 3);
    // Today's list, with the leavers already gone, makes work_ratio give them 0: someone who
    // leaves this morning brings no grain from yesterday's post.
    ratio_roster["owned_member_ids"] = roster["owned_member_ids"];
    ratio_roster["assignments"] = before_assignments;
    ratio_roster["unpaid_days"] = std::move(before_unpaid);
    grain = _grain_output(state, ratio_roster, before_assignments);
  }
  // Added to what the rations took from the same item, so one net change is sent: 3 eaten and 5
  // brought in give +2.
  if (grain > 0) inventory["sweet_potato"] = get_int(inventory, "sweet_potato") + grain;
  if (!inventory.empty()) effects["inventory_change"] = std::move(inventory);

  // Without contracts there are no arrears, countdowns or departures, and without a new page the
  // candidates are unchanged, so there is no section to send back.
  if (!refreshed && contracted.empty()) return effects;  // only grain, or nothing
  roster["beds_used"] = _beds_used(roster);
  effects["roster_change"] = std::move(roster);
  if (!departures.empty()) effects["member_departure"] = std::move(departures);
  if (!contracted.empty()) {
    std::string body =
        paid ? fmt(WAGES_PAID_BODY, wage_total, ration_total, water_total) : std::string(WAGES_UNPAID_BODY);
    if (!warned.empty()) body += fmt(EXPIRY_WARNING, joined(warned));
    if (!leaving_names.empty()) body += fmt(DEPARTURE_LINE, joined(leaving_names));
    effects["narration"] =
        Value{{"title", WAGES_TITLE}, {"body", body}, {"emphasis", words({"薪饷", "口粮"})}};
  }
  return effects;
}

// ============================================================================
// 8. Change applier, story joining and the read model
// ============================================================================

void RosterSystem::apply_section_change(Value& state, const Value& change) const {
  // Worked in place. The roster is taken first: adding it may move the
  // state's members, and the squad is read by reference after it.
  Value& roster = state["roster"];
  const Value& squad = dict_ref(state, "squad");
  // Brings the stored section to form before the change is laid over it. The section is moved out
  // while this runs, which works because ensure_roster_defaults reads its arguments and not the
  // state.
  roster = ensure_roster_defaults(std::move(roster), squad, false);
  if (change.is_object()) {
    // Each key of the change replaces the stored value whole; nested records are not merged. A
    // change to one assignment must therefore carry all of them, as the builds do by sending the
    // full section.
    for (const auto& [key, value] : change.items()) roster[key] = value;
  }
  // The second pass repairs whatever the change brought in, adds squad members missing from the
  // owned list and recounts the beds.
  roster = ensure_roster_defaults(std::move(roster), squad, true);
  // Worked out last, because it depends on the final assignments, arrears and owned list.
  roster["job_effects"] = job_effects_of(state, roster);
}

void RosterSystem::refresh_runtime_effects(Value& state) const {
  Value& roster = state["roster"];
  // The effects also depend on the squad, the raid and the station, which change without a roster
  // change; this recomputes them then. Squad members are not folded in, so the owned list gains
  // nobody here.
  roster = ensure_roster_defaults(std::move(roster), dict_ref(state, "squad"), false);
  roster["job_effects"] = job_effects_of(state, roster);
}

Value RosterSystem::reconcile_story_unlocks(Value& state) const {
  Value roster = _normalized(state);
  const Value& unlocks = dict_ref(state, "unlocks");
  Value joined_ids = Value::array();
  for (const std::string& id : _order) {
    const Value& m = _member(id);
    const std::string key = get_string(m, "story_unlock_key");
    // Members without a key are not tied to the story and are passed over, as are those whose
    // unlock is not set yet.
    if (key.empty() || !get_bool(unlocks, key)) continue;
    const std::string role = role_type(m);
    if (role == "core" || role == "starter") {
      // The push is guarded, so running this again adds nobody twice and returns an empty list. No
      // contract is written for those who join, so the day settlement asks no wages for them.
      if (!list_has_text(array_ref(roster, "owned_member_ids"), id)) {
        roster["owned_member_ids"].push_back(id);
        if (!list_has_text(joined_ids, id)) joined_ids.push_back(id);
      }
      roster["member_states"][id] = "active";
    } else if (!list_has_text(array_ref(roster, "owned_member_ids"), id) &&
               !list_has_text(array_ref(roster, "candidate_ids"), id)) {
      // Others are not taken in by the story; they merely become known. Those already owned or on
      // the page are left alone, as "known" would hide their further state.
      roster["member_states"][id] = "known";
    }
  }
  roster["beds_used"] = _beds_used(roster);
  // The finished copy goes back whole. It may add the key to the state and move its members, so
  // `unlocks` must not be used after this line.
  state["roster"] = std::move(roster);
  return joined_ids;
}

Value RosterSystem::_member_view(const Value& state, const Value& roster, const std::string& id,
                                 bool owned) const {
  const Value& m = _member(id);
  const Value& contract = dict_ref(dict_ref(roster, "contracts"), id);
  const int64_t today = today_of(state);
  // Room for every key up front: a growing record copies the members it holds.
  Value v = Value::object();
  reserve_members(v, 32);
  add_member(v, "id", id);
  add_member(v, "name", _name(id));
  for (const char* key : {"origin", "profession", "portrait", "trait", "flaw", "requirement_text"})
    add_member(v, key, get_string(m, key));
  add_member(v, "hire_cost", hire_cost_of(m));
  add_member(v, "daily_wage", get_int(m, "daily_wage"));
  add_member(v, "daily_ration", get_int(m, "daily_ration"));
  add_member(v, "bed_need", get_int(m, "bed_need", 1));
  add_member(v, "daily_water", daily_water_of(m));
  add_member(
      v, "loyalty",
      has(contract, "loyalty") ? get_int(contract, "loyalty") : get_int(m, "loyalty", DEFAULT_LOYALTY));
  add_member(v, "hire_items_text", _hire_items_text(id));
  add_member(v, "daily_cost_text",
             fmt("%d文 / %d份口粮 / %d份水 / %d铺", v["daily_wage"], v["daily_ration"], v["daily_water"],
                 v["bed_need"]));
  add_member(v, "contract_text", _contract_text(id, contract));
  // A stationed member is shown at the station while the stored job stays as it is, so the view
  // returns to that job once they are recalled.
  const bool stationed = holds_station(state, id);
  const Value& station = dict_ref(dict_ref(state, "explore"), "station");
  const std::string job = get_string(dict_ref(roster, "assignments"), id, "reserve");
  add_member(v, "assignment", stationed ? std::string("station") : job);
  add_member(v, "assignment_text",
             stationed ? fmt("驻守·%s", get_string(station, "node_name", DEFAULT_STATION_NAME).empty()
                                            ? std::string(DEFAULT_STATION_NAME)
                                            : get_string(station, "node_name", DEFAULT_STATION_NAME))
                       : job_name(job));
  // Left empty for the station and the reserve, where no job effect applies; otherwise it uses the
  // real ratio, unlike the cards further down.
  add_member(
      v, "assignment_effect_text",
      (stationed || job == "reserve") ? std::string() : _effect_text(id, job, work_ratio(state, roster, id)));
  add_member(v, "stationed", stationed);
  // With an end on day 12 and today day 9 this shows 3; an end that has passed shows 0 and not a
  // negative number.
  add_member(v, "station_remaining_days",
             stationed ? std::max<int64_t>(0, get_int(station, "end_day") - today) : 0);
  add_member(v, "member_state",
             get_string(dict_ref(roster, "member_states"), id, owned ? "hired" : "recruitable"));
  add_member(v, "owned", owned);
  _gate_hire(v, state, roster, id);
  add_member(v, "hire_action", Value{{"type", "roster.hire_candidate"}, {"candidate_id", id}});
  Value cards = Value::array();
  // The assignment is ignored, so a member in reserve sees what each post would bring. People not
  // yet owned still get 0, and their cards are locked by the block below.
  const double free_ratio = work_ratio(state, roster, id, true);
  // Every listed job exists, so what blocks a job here is the member's, the
  // same for each card: asked once.
  const Verdict block = _assign_block(state, roster, id, JOBS.front().id);
  const bool ok = !block.has_value();
  const std::string block_tag = block ? block->title : std::string();
  const std::string block_reason = block ? block->body : std::string();
  for (const JobDef& j : JOBS) {
    // Key by key into records with room for all: a braced list grows as it is
    // built, copying the members already in it at every growth.
    Value command = Value::object();
    reserve_members(command, 3);
    add_member(command, "type", "roster.assign_job");
    add_member(command, "member_id", id);
    add_member(command, "job_id", j.id);
    Value card = Value::object();
    reserve_members(card, 10);
    // The member and the job together make the card's id, so cards of different members do not
    // clash in one list.
    add_member(card, "id", "assign_" + id + "_" + j.id);
    add_member(card, "title", j.name);
    add_member(card, "description", j.description);
    add_member(card, "effect_text", _effect_text(id, j.id, free_ratio));
    add_member(card, "block_tag", block_tag);
    add_member(card, "cost", JOB_CARD_COST);
    add_member(card, "type", ok ? "secondary" : "disabled");
    add_member(card, "state", ok ? "available" : "locked");
    add_member(card, "disabled_reason", block_reason);
    add_member(card, "command", std::move(command));
    cards.push_back(std::move(card));
  }
  add_member(v, "job_actions", std::move(cards));
  return v;
}

// A member view's hire gate: the one piece of the overview that reads the purse.
void RosterSystem::_gate_hire(Value& view, const Value& state, const Value& roster,
                              const std::string& id) const {
  const Verdict hire_block = _hire_block(state, roster, id);
  // Written by key, so the same method fills a new view and overwrites the gate of an existing
  // one. Both keys are set each time, which clears an old reason once hiring becomes possible.
  view["can_hire"] = !hire_block.has_value();
  view["disabled_reason"] = hire_block ? hire_block->body : std::string();
}

const SectionReads& RosterSystem::overview_watched() const {
  // Matches what refresh_overview can bring up to date: it redoes the hire gates and nothing else.
  // Another section may be added here only if everything the views read from it is refreshed there
  // too.
  static const SectionReads watched = {"market"};
  return watched;
}

void RosterSystem::refresh_overview(Value& overview, const Value& state) const {
  const Value roster = _normalized(state);
  // All three lists hold member views, and each carries a gate, so leaving one out would keep an
  // outdated answer after the purse changes. A list that is missing is skipped, and the section is
  // normalised once for all views.
  for (const char* list : {"owned_members", "discoverable_members", "candidates"}) {
    Value* views = find(overview, list);
    if (views == nullptr || !views->is_array()) continue;
    for (Value& view : *views) _gate_hire(view, state, roster, get_string(view, "id"));
  }
}

const SectionReads& RosterSystem::overview_reads() const {
  // Of the market it reads the purse alone, in each member's hire gate.
  static const SectionReads reads =
      section_reads({"market", "roster", "explore", "manor", "prestige", "squad", "unlocks", "story_flags"},
                    {&clock_reads(), &InventoryReservationResolver::sections_read()});
  return reads;
}

Value RosterSystem::build_snapshot(const Value& state) const {
  const Value roster = _normalized(state);
  const int64_t today = today_of(state);
  const Value& owned = array_ref(roster, "owned_member_ids");
  // A due page is worked out for display and not stored, as reading the overview must not change
  // the state. build_view later lays the same page when the day and the owned list are unchanged.
  const Value page =
      _refresh_due(roster, today) ? candidate_ids_for_day(today, owned) : get_array(roster, "candidate_ids");

  Value owned_views = Value::array();
  for (const Value& v : owned) owned_views.push_back(_member_view(state, roster, text_of(v), true));
  Value discoverable = Value::array();
  for (const std::string& id : _order) {
    // These are the people tied to the story who have not joined; those on the stored page are
    // left out because they are shown among the candidates.
    if (get_string(_member(id), "story_unlock_key").empty() || list_has_text(owned, id) ||
        list_has_text(array_ref(roster, "candidate_ids"), id))
      continue;
    Value view = _member_view(state, roster, id, false);
    // Replaces the state from _member_view, whose fallback for someone not owned is "recruitable";
    // a person not met yet must read "unknown".
    view["member_state"] = get_string(dict_ref(roster, "member_states"), id, "unknown");
    discoverable.push_back(std::move(view));
  }
  Value candidates = Value::array();
  for (const Value& v : page) {
    const std::string id = text_of(v);
    // A stored page can still name someone who has since joined through the story, as
    // reconcile_story_unlocks does not touch the candidates. They are filtered here, and the
    // summary counts the filtered list.
    if (!list_has_text(owned, id)) candidates.push_back(_member_view(state, roster, id, false));
  }
  const int64_t used = get_int(roster, "beds_used");
  const int64_t capacity = bed_capacity(state);
  const int64_t count = static_cast<int64_t>(candidates.size());

  Value out = Value::object();
  reserve_members(out, 12);
  out["owned_members"] = std::move(owned_views);
  out["discoverable_members"] = std::move(discoverable);
  out["candidates"] = std::move(candidates);
  out["assignments"] = get_dict(roster, "assignments");
  out["contracts"] = get_dict(roster, "contracts");
  out["unpaid_days"] = get_dict(roster, "unpaid_days");
  out["member_states"] = get_dict(roster, "member_states");
  out["beds"] = Value{{"used", used}, {"capacity", capacity}, {"text", fmt("%d/%d铺", used, capacity)}};
  // Computed from the present state and not read from the stored `job_effects`, so an injury or a
  // departure since the last change shows at once.
  out["job_effects"] = job_effects_of(state, roster);
  out["duty"] = _duty(state, roster);
  out["summary"] = count == 0 ? Value{{"title", SUMMARY_EMPTY_TITLE}, {"body", SUMMARY_EMPTY_BODY}}
                              : Value{{"title", SUMMARY_TITLE}, {"body", fmt(SUMMARY_BODY, count)}};
  return out;
}

}  // namespace tv
