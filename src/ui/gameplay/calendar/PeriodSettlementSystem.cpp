/*
 * Turns the command for one month into a single bundle of effects, and supplies the forecast page
 * that shows the same month beforehand. A command passes check_advance, then build_advance works
 * out the four policies, has MonthlyDomainPlans compute the month, and _period_effects lays out
 * the result. If an interruption blocks the month, settle leaves a pending record in the state;
 * the next successful command, or resume_after_interruption, builds the month from that record,
 * and apply_period_result erases it. On the reading side a forecast is made whole, or finished
 * from a kept draft, and build_snapshot_from turns it into the overview page.
 */
#include "ui/gameplay/calendar/PeriodSettlementSystem.h"

#include <utility>

#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

using namespace kit;

namespace {

// --- Player-facing texts -----------------------------------------------------------
constexpr const char* PREVIEW_TITLE = "月度结算";
constexpr const char* PREVIEW_BODY = "把一月的田地、工坊、贸易、庄防和民心合成一页账。";
constexpr const char* RAID_TITLE = "夜袭未落账";
constexpr const char* RAID_BODY = "庄门前还有夜袭账要结，不能跳过战斗和战后抉择。";
constexpr const char* RAID_EMPHASIS = "夜袭";
constexpr const char* STORY_TITLE = "关键事件未处理";
constexpr const char* STORY_BODY = "这桩剧情事件仍在等你拍板，月度经营必须等它落定。";
constexpr const char* STORY_EMPHASIS = "剧情事件";
constexpr const char* REFUSED_TITLE = "月中变故未处理";
constexpr const char* REFUSED_BODY = "还有必须先处理的危机，不能直接结算整月。";
constexpr const char* REFUSED_EMPHASIS = "变故";
constexpr const char* NO_RECORD_TITLE = "无待恢复月结";
constexpr const char* NO_RECORD_BODY = "没有待恢复的月度结算。";
constexpr const char* STILL_BLOCKED_TITLE = "中断未解决";
constexpr const char* STILL_BLOCKED_BODY = "还有必须先处理的危机，不能恢复月结。";
constexpr const char* OVERVIEW_TITLE = "月度议事厅";
constexpr const char* LOCKED_TITLE = "议事厅未开";
constexpr const char* LOCKED_BODY = "头三十日还得逐日求生，熬过第三十日的总复盘，月度议事才会开门。";
constexpr const char* LOCKED_EMPHASIS = "议事厅未开";

// The id recorded when the calendar names no policy. It matches none of the legacy cases in
// effective_policies, so such a month runs on the stored or default category options.
constexpr const char* DEFAULT_POLICY_ID = "production_focus";
// Runs in parallel with CATEGORY_DEFAULTS: the same index gives a category and its default, so
// "trade" at index 1 falls back to "internal_stability". A new category needs an entry in both
// arrays and a higher loop bound in effective_policies.
const char* const CATEGORIES[] = {"production", "trade", "staff", "defense"};
const char* const CATEGORY_DEFAULTS[] = {"grain_focus", "internal_stability", "careful_work", "hold_walls"};

// An absent or null "active_policy" gives the default id. The id is a label for the history entry
// and the overview; the month itself is computed from the category policies.
std::string policy_id_of(const Value& state) {
  const Value* v = find(dict_ref(state, "calendar"), "active_policy");
  return v != nullptr && !v->is_null() ? text_of(*v) : std::string(DEFAULT_POLICY_ID);
}

// A missing dictionary, an empty one and a value of another type all count as "nothing there",
// which is how interruptions, story events and pending records are tested below.
bool non_empty_dict(const Value& v) { return v.is_object() && !v.empty(); }

// The month jump is taken where the calendar offers the council (from the
// thirtieth day on): before it the survival days are played one by one, or a
// jump would skip them.
bool council_open(const Value& state) {
  const Value& calendar = dict_ref(state, "calendar");
  // Either sign is enough. A settled month writes turn_unit "day" back together with
  // monthly_unlocked true, so after the first one it is the flag that keeps the council open.
  return get_bool(calendar, "monthly_unlocked") || get_string(calendar, "turn_unit") == "month";
}

// The one write this module makes itself. The hub settles commands on its
// live state, so the record lands where the hub and a later resume read it.
Value& live_state(const Value& state) { return const_cast<Value&>(state); }

}  // namespace

// The table is built on the first call and shared by all instances. Its rows hold member
// functions, so preview and settle pass *this along with the command.
const CommandTable<PeriodSettlementSystem>& PeriodSettlementSystem::command_table() {
  static const CommandTable<PeriodSettlementSystem> table{
      {"calendar.advance_period", &PeriodSettlementSystem::check_advance,
       &PeriodSettlementSystem::build_advance, &PeriodSettlementSystem::preview_advance},
  };
  return table;
}

PeriodSettlementSystem::PeriodSettlementSystem(const Value& venture_config,
                                               MonthlyDomainPlans::FarmPlanFn farm_plan,
                                               MonthlyDomainPlans::PawnPlanFn pawn_plan)
    : _plans(MonthlyDomainPlans::build_adapters(venture_config), std::move(farm_plan), std::move(pawn_plan)) {
}

const std::vector<std::string>& PeriodSettlementSystem::handled() const { return command_table().handled(); }

bool PeriodSettlementSystem::can_handle(const std::string& type) const {
  return command_table().row(type) != nullptr;
}

// --- Policies and interruptions --------------------------------------------------------

Value PeriodSettlementSystem::effective_policies(const Value& state) {
  const Value& calendar = dict_ref(state, "calendar");
  const Value& stored = dict_ref(calendar, "period_policies");
  Value policies = Value::object();
  for (size_t i = 0; i < 4; ++i) {
    // A stored null is treated like a missing option and takes the default, so after this loop all
    // four categories have a value.
    const Value* v = find(stored, CATEGORIES[i]);
    policies[CATEGORIES[i]] = v != nullptr && !v->is_null() ? text_of(*v) : std::string(CATEGORY_DEFAULTS[i]);
  }
  // The legacy single policy fills only a category that has no stored value.
  const std::string active = get_string(calendar, "active_policy");
  // Tests the stored policies and not the result, because the loop above has already given the
  // result a value for every category. With active_policy "trade_focus" and no stored trade
  // option, trade goes from "internal_stability" to "external_trade"; a stored trade option stays
  // as it is.
  auto fill = [&stored, &policies](const char* category, const char* option) {
    if (!has(stored, category)) policies[category] = option;
  };
  if (active == "trade_focus") fill("trade", "external_trade");
  if (active == "defense_focus") fill("defense", "hold_walls");
  if (active == "relief_focus") fill("staff", "settle_people");
  return policies;
}

// Looks for a blocker in a fixed order and returns the first: the one the calendar holds, then an
// unfinished night raid, then a pending story event. An empty object means the way is clear. It
// works on the state alone, so the check, the settle, the resume and the overview agree on what
// blocks the month.
Value PeriodSettlementSystem::_active_interruption(const Value& state) {
  const Value& stored = dict_ref(dict_ref(state, "calendar"), "interruption");
  // A held interruption wins over the live conditions and is returned as stored, even if the raid
  // or event behind it is already over. It stops blocking only when the calendar's entry is empty
  // or no longer an object.
  if (non_empty_dict(stored)) return stored;
  const Value& raid = dict_ref(dict_ref(state, "manor"), "night_raid");
  const std::string stage = get_string(raid, "stage");
  // Either flag blocks by itself, whatever the stage; without a flag only the three listed stages
  // do. With no raid in the state the flags read false and the stage reads empty, so nothing
  // blocks.
  if (get_bool(raid, "aftermath_pending") || get_bool(raid, "requires_player_action") ||
      stage == "deployment" || stage == "ready" || stage == "wave_choice") {
    return Value{{"id", "active_raid"},
                 {"title", RAID_TITLE},
                 {"body", RAID_BODY},
                 {"emphasis", Value::array({RAID_EMPHASIS})}};
  }
  const Value& event = dict_ref(dict_ref(state, "chapter1_phase"), "pending_event");
  if (non_empty_dict(event)) {
    // The event's own title is shown when it has one; the body is the same for every event.
    const std::string title = get_string(event, "title");
    return Value{{"id", "forced_story"},
                 {"title", title.empty() ? std::string(STORY_TITLE) : title},
                 {"body", STORY_BODY},
                 {"emphasis", Value::array({STORY_EMPHASIS})}};
  }
  return Value::object();
}

// --- Protocol -----------------------------------------------------------------------------

Verdict PeriodSettlementSystem::check_advance(const Value& state, const Value&) const {
  // The closed council is tested before interruptions, so an early attempt is told about the
  // thirty days and not about a raid. settle keeps the same order and records nothing while the
  // council is closed.
  if (!council_open(state)) return refusal(LOCKED_TITLE, LOCKED_BODY, words({LOCKED_EMPHASIS}));
  const Value interruption = _active_interruption(state);
  if (!interruption.empty()) {
    const std::string title = get_string(interruption, "title");
    const std::string body = get_string(interruption, "body");
    const Value& emphasis = array_ref(interruption, "emphasis");
    // Each part falls back by itself, since an interruption held by the calendar may lack any of
    // them. One with a title but no body keeps its title and gets the general body.
    return refusal(title.empty() ? std::string(REFUSED_TITLE) : title,
                   body.empty() ? std::string(REFUSED_BODY) : body,
                   emphasis.empty() ? words({REFUSED_EMPHASIS}) : emphasis);
  }
  // A record that lost its snapshot has nothing to resume.
  if (has(state, PENDING_KEY) && !non_empty_dict(get_value(state, PENDING_KEY)))
    return refusal(NO_RECORD_TITLE, NO_RECORD_BODY);
  // An empty verdict means no objection. A usable pending record also ends here, so the ordinary
  // command can resume a month.
  return {};
}

// The month's page while it can be settled; a closed council or an
// interruption greys it out with the settle's own refusal.
Value PeriodSettlementSystem::preview_advance(const Value&, const Value&, const Verdict& verdict) const {
  // A verdict that tests true is a refusal here, so the page is filled only when check_advance
  // found no objection.
  if (verdict) return Value::object();
  return Value{{"title", PREVIEW_TITLE}, {"body", PREVIEW_BODY}};
}

// Takes nothing from the rolls, so the command draws no random numbers of its own here.
Value PeriodSettlementSystem::build_advance(const Value& state, const Value&, Value& /*rolls*/) const {
  // A pending record takes over from a fresh month. The check has already refused if an
  // interruption still stands or the record is empty, so the wait is over by the time this runs.
  if (has(state, PENDING_KEY)) return _resume_from_record(state);
  const std::string policy_id = policy_id_of(state);
  const Value policies = effective_policies(state);
  const Value month = preview_settlement(state, policies);
  Value effects = _period_effects(state, policy_id, policies, month);
  // This refers into effects, so the result has to be built from it before effects is moved away
  // in the return.
  const Value& narration = dict_ref(effects, "narration");
  Value result = success_result(get_string(narration, "title"), get_string(narration, "body"),
                                get_array(narration, "emphasis"));
  return accepted(std::move(effects), std::move(result));
}

Value PeriodSettlementSystem::preview(const Value& state, const Value& command) const {
  return command_table().preview(*this, state, command);
}

// The check, then the build; a month refused by an interruption also records
// it: the calendar holds it until it is resolved, and the record keeps the
// policies of this moment for the resume.
Value PeriodSettlementSystem::settle(const Value& state, const Value& command, Value& rolls) const {
  Value out = command_table().settle(*this, state, command, rolls);
  // Other commands and a closed council keep the table's answer unchanged: no record is written
  // and no effect is added.
  if (!can_handle(get_string(command, "type")) || !council_open(state)) return out;
  Value interruption = _active_interruption(state);
  if (interruption.empty()) return out;
  // Taken at the moment of this refusal. A further refused attempt replaces the whole record, so
  // the policies in force at the latest attempt are the ones a resume uses.
  Value snapshot = Value{{"period_policies", effective_policies(state)}, {"policy_id", policy_id_of(state)}};
  // The key is assigned, not merged, so nothing of an older record survives. Of these fields the
  // resume reads only the snapshot; the two step lists play no part in how it computes the month.
  live_state(state)[PENDING_KEY] =
      Value{{"completed_steps", Value::array({"interruption_check"})},
            {"remaining_steps", Value::array({"apply_effects", "advance_calendar"})},
            {"snapshot", std::move(snapshot)}};
  // Applied although refused.
  out["effects"] = Value{{"calendar_change", Value{{"interruption", std::move(interruption)}}}};
  return out;
}

// Real settlements use this as well as previews: build_advance and _resume_from_record both take
// their month from here. Empty policies, or a value that is no object, are replaced by the
// effective ones.
Value PeriodSettlementSystem::preview_settlement(const Value& state, const Value& policies) const {
  if (non_empty_dict(policies)) return _plans._settle_policy_bundle(state, policies);
  return _plans._settle_policy_bundle(state, effective_policies(state));
}

// Differs from preview_settlement only in passing false as the last argument, as month_draft does
// too. The read model goes through here and settlements do not, so a change to one path does not
// reach the other.
Value PeriodSettlementSystem::forecast_settlement(const Value& state, const Value& policies) const {
  if (non_empty_dict(policies)) return _plans._settle_policy_bundle(state, policies, false);
  return _plans._settle_policy_bundle(state, effective_policies(state), false);
}

// Returns the resumed month's effects without applying them. The record stays in the state until
// apply_period_result runs, so a caller that drops the result can still resume later.
Value PeriodSettlementSystem::resume_after_interruption(Value& state) const {
  // The order picks the message: no record at all is reported first, then a blocker that still
  // stands, and only then a record that is present but empty.
  if (!has(state, PENDING_KEY)) return refused(refusal(NO_RECORD_TITLE, NO_RECORD_BODY));
  if (!_active_interruption(state).empty()) return refused(refusal(STILL_BLOCKED_TITLE, STILL_BLOCKED_BODY));
  if (!non_empty_dict(get_value(state, PENDING_KEY)))
    return refused(refusal(NO_RECORD_TITLE, NO_RECORD_BODY));
  return _resume_from_record(state);
}

// The record itself goes when the month it kept lands (apply_period_result).
Value PeriodSettlementSystem::_resume_from_record(const Value& state) const {
  const Value& snapshot = dict_ref(dict_ref(state, PENDING_KEY), "snapshot");
  const Value* stored_id = find(snapshot, "policy_id");
  const std::string policy_id =
      stored_id != nullptr && !stored_id->is_null() ? text_of(*stored_id) : std::string(DEFAULT_POLICY_ID);
  // Only the policies and the policy id come from the time of the refusal. Stock, silver and the
  // date are read from the state as it is now, and a record without policies falls back to the
  // current ones.
  const Value stored_policies = get_dict(snapshot, "period_policies");
  const Value policies = non_empty_dict(stored_policies) ? stored_policies : effective_policies(state);
  const Value month = preview_settlement(state, policies);
  Value effects = _period_effects(state, policy_id, policies, month);
  const Value& narration = dict_ref(effects, "narration");
  Value result = success_result(get_string(narration, "title"), get_string(narration, "body"),
                                get_array(narration, "emphasis"));
  // Marks the result so that a caller can tell a resumed month from a fresh one; the effects have
  // the same shape in both cases.
  result["resumed_from_interruption"] = true;
  return accepted(std::move(effects), std::move(result));
}

Value PeriodSettlementSystem::_period_effects(const Value& state, const std::string& policy_id,
                                              const Value& policies, const Value& month) {
  const Value& calendar = dict_ref(state, "calendar");
  // The day the period ends on: a month started on absolute day 31 is recorded under day 61.
  const int64_t target_day = TimeProgressionSystem::absolute_day_from_state(state) + PERIOD_DAYS;
  const std::string turn_unit = get_string(calendar, "turn_unit", "day");
  int64_t year = 1;
  int64_t month_index = 1;
  // A calendar counted in days derives year and month from the target day. Any other unit steps on
  // from the stored month by one.
  if (turn_unit == "day") {
    const Value ym = TimeProgressionSystem::absolute_year_month(target_day);
    year = get_int(ym, "year", 1);
    month_index = get_int(ym, "month", 1);
  } else {
    year = get_int(calendar, "year", 1);
    month_index = get_int(calendar, "month", 1) + 1;
    // Carries the month into the next year: a stored month equal to MONTHS_PER_YEAR goes one past
    // it here and becomes month 1 of the following year.
    while (month_index > TimeProgressionSystem::MONTHS_PER_YEAR) {
      month_index -= TimeProgressionSystem::MONTHS_PER_YEAR;
      year += 1;
    }
  }
  // Counting in days restarts the index at 1, while other units count on, so a stored index of 4
  // becomes 5.
  const int64_t turn_index = turn_unit == "day" ? 1 : get_int(calendar, "turn_index", 1) + 1;
  const int64_t actual = get_int(month, "actual_silver_delta", 0);

  // One entry serves twice, as the line appended to the calendar's history and as the
  // period_result shown later as the last result, so a field added here appears in both.
  Value entry = Value::object();
  entry["year"] = year;
  entry["month"] = month_index;
  entry["absolute_day"] = target_day;
  entry["policy_id"] = policy_id;
  entry["period_policies"] = policies;
  entry["policy_summary"] = get_array(month, "policy_summary");
  entry["title"] = get_string(month, "title");
  entry["body"] = get_string(month, "body");
  // In a settled entry silver_wen is the actual change. The forecast in build_snapshot_from puts
  // the requested change under the same name.
  entry["silver_wen"] = actual;
  entry["requested_silver_delta"] = get_int(month, "requested_silver_delta", 0);
  entry["affordable_silver_delta"] = get_int(month, "affordable_silver_delta", 0);
  entry["actual_silver_delta"] = actual;
  entry["unpaid_cost"] = get_int(month, "unpaid_cost", 0);
  entry["staff_unpaid_this_period"] = get_int(month, "staff_unpaid_this_period", 0);
  entry["staff_departed"] = get_array(month, "staff_departed");
  entry["grain_gain"] = get_int(month, "grain_gain", 0);
  entry["soap_gain"] = get_int(month, "soap_gain", 0);
  entry["venture_gains"] = get_dict(month, "venture_gains");

  Value effects = Value::object();
  // The number of days must match the offset used for target_day, or the clock and the recorded
  // date would part; both use PERIOD_DAYS.
  effects["time_change"] = Value{{"mode", "aggregate_period"}, {"days", PERIOD_DAYS}};
  effects["calendar_change"] =
      Value{{"era", "manor_monthly"},   {"turn_unit", "day"},          {"year", year},
            {"month", month_index},     {"day_of_month", 1},           {"turn_index", turn_index},
            {"monthly_unlocked", true}, {"pending_transition", false}, {"append_history", entry}};
  effects["period_result"] = entry;
  effects["narration"] = Value{{"title", get_string(month, "title")},
                               {"body", get_string(month, "body")},
                               {"emphasis", get_array(month, "emphasis")}};
  // Empty domain changes are left out: an applier gets only real work.
  for (const char* key : {"inventory_change", "currency_change", "chapter1_longform_change",
                          "resource_change", "trade_change", "roster_change", "farm_change", "manor_change",
                          "pawn_change", "storage_change", "npc_change", "member_departure"}) {
    // A domain's change passes only under a key listed above, so a new kind of change from the
    // month computation must be added to that list to reach the effects. Plain numbers and strings
    // under these keys are dropped as well.
    const Value* v = find(month, key);
    if (v != nullptr && (v->is_object() || v->is_array()) && !v->empty()) effects[key] = *v;
  }
  return effects;
}

// --- Read model and applier -------------------------------------------------------------------

IPeriodSettlementSystem::MonthForecast PeriodSettlementSystem::month_forecast(const Value& state) const {
  MonthForecast f;
  // Marks who made the forecast; build_snapshot_from compares this pointer and computes afresh
  // when it is another's.
  f.source = this;
  f.policies = effective_policies(state);
  f.month = forecast_settlement(state, f.policies);
  return f;
}

Value PeriodSettlementSystem::month_draft(const Value& state) const {
  Value policies = effective_policies(state);
  // The draft is worked out before policies is moved into the result, as it still reads them. Both
  // are kept together so that a later finish reports the policies the draft was made with.
  Value draft = _plans._month_draft(state, policies, false);
  Value out = Value::object();
  reserve_members(out, 2);
  out["policies"] = std::move(policies);
  out["draft"] = std::move(draft);
  return out;
}

namespace {

// A forecast out of a kept draft, its month finished by `finish`; a draft out
// of form is worked out afresh.
template <typename Finish>
IPeriodSettlementSystem::MonthForecast forecast_from_draft(const PeriodSettlementSystem& period,
                                                           const Value& state, const Value& draft,
                                                           Finish&& finish) {
  // The outer value is the pair made by month_draft, and the unfinished month sits under its inner
  // "draft" key.
  const Value* month = find(draft, "draft");
  if (month == nullptr || !month->is_object()) return period.month_forecast(state);
  IPeriodSettlementSystem::MonthForecast f;
  f.source = &period;
  // Copied from the draft and not worked out from the state, so the page names the policies that
  // produced these figures even if the calendar has changed since.
  f.policies = value_ref(draft, "policies");
  f.month = finish(*month);
  return f;
}

}  // namespace

// The draft stays kept for the next build: read in place, not copied whole.
IPeriodSettlementSystem::MonthForecast PeriodSettlementSystem::month_forecast_from(const Value& state,
                                                                                   const Value& draft) const {
  // The finish reads the current state while the draft keeps its earlier figures, so the caller
  // must replace the draft once anything it was built from has changed.
  return forecast_from_draft(*this, state, draft,
                             [&](const Value& month) { return _plans._finish_month_in_place(state, month); });
}

// Finishes the month through a static function, so the plans held by this object are not involved.
// A malformed draft still yields a complete forecast from month_forecast.
IPeriodSettlementSystem::MonthForecast PeriodSettlementSystem::month_figures_from(const Value& state,
                                                                                  const Value& draft) const {
  return forecast_from_draft(*this, state, draft, [&](const Value& month) {
    return MonthlyDomainPlans::_month_figures_in_place(state, month);
  });
}

// These sections must cover everything build_snapshot reads, including calendar, manor and
// chapter1_phase for the interruption and period_result for the last result. A new read there or
// in the month computation needs its section added here.
const SectionReads& PeriodSettlementSystem::overview_reads() const {
  // The month forecast and the period's own record.
  static const SectionReads reads = section_reads({"calendar",
                                                   "period_result",
                                                   "chapter1_phase",
                                                   "farm",
                                                   "inventory",
                                                   "manor",
                                                   "market",
                                                   "population",
                                                   "roster",
                                                   "squad",
                                                   "labor",
                                                   "staff_unpaid_accumulated",
                                                   "staff_ration_shortage_accumulated",
                                                   "story_flags",
                                                   "threat",
                                                   "trade",
                                                   "unlocks",
                                                   "ventures",
                                                   "cooking",
                                                   "storage",
                                                   "grain_sheng",
                                                   "economy",
                                                   "weather"},
                                                  {&clock_reads()});
  return reads;
}

// Leaves out market, threat and economy compared with overview_reads. A draft may start to depend
// on one of them only if this list, or the market members below, names it.
const SectionReads& PeriodSettlementSystem::month_draft_reads() const {
  // The economy is not read (nearly every change of goods rewrites it).
  static const SectionReads reads = section_reads({"calendar",
                                                   "period_result",
                                                   "chapter1_phase",
                                                   "farm",
                                                   "inventory",
                                                   "manor",
                                                   "population",
                                                   "roster",
                                                   "squad",
                                                   "labor",
                                                   "staff_unpaid_accumulated",
                                                   "staff_ration_shortage_accumulated",
                                                   "story_flags",
                                                   "trade",
                                                   "unlocks",
                                                   "ventures",
                                                   "cooking",
                                                   "storage",
                                                   "grain_sheng",
                                                   "weather"},
                                                  {&clock_reads()});
  return reads;
}

// Of the market the draft reads the counting house alone (the sales' bonus);
// the purse is the finish's. The rest of it moves with every day's goods.
const std::vector<std::string>* PeriodSettlementSystem::month_draft_market_members() const {
  static const std::vector<std::string> members = {"counting_house_level"};
  return &members;
}

Value PeriodSettlementSystem::build_snapshot(const Value& state) const {
  return build_snapshot_from(state, month_forecast(state));
}

// Takes the forecast by value because its policies and lists are moved out on the way. Callers
// that still need theirs must pass a copy.
Value PeriodSettlementSystem::build_snapshot_from(const Value& state, MonthForecast f) const {
  // Another module's forecast is not ours to show.
  if (f.source != this) f = month_forecast(state);
  Value& policies = f.policies;
  // Read once, to the end: its lists and changes are moved into the forecast.
  Value& month = f.month;
  // A missing key or a value of the wrong type gives an empty object, so the page always has the
  // field. Each key can be taken only once, since the value left in the month has been moved from.
  auto take_dict = [&month](const char* key) {
    Value* v = find(month, key);
    return v != nullptr && v->is_object() ? std::move(*v) : Value::object();
  };
  auto take_array = [&month](const char* key) {
    Value* v = find(month, key);
    return v != nullptr && v->is_array() ? std::move(*v) : Value::array();
  };
  Value forecast = Value::object();
  reserve_members(forecast, 18);
  forecast["title"] = get_string(month, "title");
  forecast["body"] = get_string(month, "body");
  forecast["silver_wen"] = get_int(month, "requested_silver_delta", 0);
  for (const char* key : {"requested_silver_delta", "affordable_silver_delta", "unpaid_cost",
                          "actual_silver_delta", "staff_unpaid_this_period"}) {
    forecast[key] = get_int(month, key, 0);
  }
  forecast["staff_departed"] = take_array("staff_departed");
  forecast["grain_gain"] = get_int(month, "grain_gain", 0);
  forecast["soap_gain"] = get_int(month, "soap_gain", 0);
  for (const char* key : {"venture_gains", "inventory_change", "currency_change", "resource_change"}) {
    forecast[key] = take_dict(key);
  }
  forecast["member_departure"] = take_array("member_departure");
  // Read from the live state and not from the month, so the page can show the figures and the
  // blocker side by side.
  forecast["interruption"] = _active_interruption(state);

  Value overview = Value::object();
  reserve_members(overview, 6);
  overview["title"] = OVERVIEW_TITLE;
  overview["policy_id"] = policy_id_of(state);
  overview["period_policies"] = std::move(policies);
  overview["policy_summary"] = take_array("policy_summary");
  overview["forecast"] = std::move(forecast);
  // Shows what apply_period_result stored last, and stays empty until a first month has been
  // settled.
  overview["last_result"] = get_dict(state, "period_result");
  return overview;
}

// A settled month ends any wait for one.
void PeriodSettlementSystem::apply_period_result(Value& state, const Value& change) const {
  // A state that is no object is left untouched, since it can hold neither the result nor the
  // record.
  if (!state.is_object()) return;
  // A change that is no object is stored as an empty result, and the pending record is still
  // erased. The calendar's held interruption is not touched here.
  state["period_result"] = change.is_object() ? change : Value::object();
  state.erase(PENDING_KEY);
}

}  // namespace tv
