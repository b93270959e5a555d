/*
 * Keeps the "calendar" section of the game state: the date mirror, the standing policies, the
 * ten-day policy, the readiness of the monthly council and the history. A policy command passes
 * its check, then its build method returns a calendar_change instead of touching the state;
 * daily_effects proposes date and readiness updates in the same form. apply_calendar_change merges
 * such a change, while sync_clock_mirror writes the day straight into the state, so the two share
 * the writing. Reads and writes of the section go through _defaulted, which fills in what is
 * absent. The snapshot methods turn the section, the fixed policy tables and a settlement forecast
 * into a view, reusing parts of an earlier view where they still hold.
 */
#include "ui/gameplay/calendar/CalendarSystem.h"

#include <algorithm>
#include <cassert>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

// Sections: the command table and texts; the policy tables; small helpers; protocol
// (checks, previews, builds); the day step, the clock mirror and the applier; the read
// model.

namespace tv {

using namespace kit;

// None takes a roll or costs time.
const CommandTable<CalendarSystem>& CalendarSystem::command_table() {
  // Each row ties a command type to its check, build and preview. The build methods look the
  // policy up again without testing the result, so a command must have passed the check of its own
  // row first.
  static const CommandTable<CalendarSystem> table{
      {"calendar.set_period_policy", &CalendarSystem::check_period_policy,
       &CalendarSystem::build_period_policy, &CalendarSystem::preview_period_policy},
      {"calendar.set_ten_day_policy", &CalendarSystem::check_ten_day_policy,
       &CalendarSystem::build_ten_day_policy, &CalendarSystem::preview_ten_day_policy},
      {"calendar.resolve_interruption", &CalendarSystem::check_resolve_interruption,
       &CalendarSystem::build_resolve_interruption, &CalendarSystem::preview_resolve_interruption},
  };
  return table;
}

namespace {

// --- Player-facing texts -----------------------------------------------------------
constexpr const char* PERIOD_SET_TITLE = "月策已定";
constexpr const char* PERIOD_UNKNOWN_TITLE = "月策未明";
constexpr const char* PERIOD_UNKNOWN_BODY = "这条月度策略还没有写进议事厅。";
constexpr const char* PERIOD_UNKNOWN_EMPHASIS = "月策";
constexpr const char* TEN_DAY_SET_TITLE = "旬策已定";
constexpr const char* TEN_DAY_UNKNOWN_TITLE = "旬策未明";
constexpr const char* TEN_DAY_UNKNOWN_BODY = "这条旬策还没有写进议事厅。";
constexpr const char* TEN_DAY_UNKNOWN_EMPHASIS = "旬策";
constexpr const char* RESOLVED_TITLE = "变故落定";
constexpr const char* RESOLVED_BODY = "议事厅把这桩变故记入月账，庄园经营继续往下走。";
constexpr const char* RESOLVED_EMPHASIS = "月账";
constexpr const char* NO_INTERRUPTION_TITLE = "无月中变故";
constexpr const char* NO_INTERRUPTION_BODY = "本月没有需要额外拍板的打断事件。";
constexpr const char* NO_INTERRUPTION_EMPHASIS = "没有";
constexpr const char* PREVIEW_PERIOD_TITLE = "议定月策";
constexpr const char* PREVIEW_PERIOD_BODY = "本月庄园按这条策略调度。";
constexpr const char* PREVIEW_TEN_DAY_TITLE = "议定旬策";
constexpr const char* PREVIEW_TEN_DAY_BODY = "本旬庄园按这个侧重调度。";
constexpr const char* PREVIEW_RESOLVE_TITLE = "处理月中变故";
constexpr const char* PREVIEW_RESOLVE_BODY = "先把打断经营的变故落定。";
// This and the two turn texts are fmt patterns with one integer slot each; _build supplies a day
// for the daily ones and a beat index for the monthly one.
constexpr const char* DAY_TEXT = "第%d日";
constexpr const char* TURN_TEXT_MONTHLY = "月度经营 · 第%d旬";
constexpr const char* TURN_TEXT_DAILY = "逐日求生 · 第%d日";
constexpr const char* COUNCIL_TITLE = "召开月度议事";
constexpr const char* COUNCIL_DESCRIPTION = "按当前月策结算田地、工坊、订单和威胁";
constexpr const char* COUNCIL_COST = "不触发30次日结";
constexpr const char* COUNCIL_ICON_TEXT = "议";
constexpr const char* LEVEL_HIGH = "偏高";
constexpr const char* LEVEL_MEDIUM = "中等";
constexpr const char* LEVEL_LOW = "偏低";
constexpr const char* VENTURE_NONE = "未成";
constexpr const char* UNPAID_SUFFIX = "（欠款%d文）";

// --- Policy tables ------------------------------------------------------------------
struct Option {
  const char* id;
  const char* title;
  const char* body;
  const char* cost;
};
// One policy category with exactly three options. The card cache is indexed by the same group and
// option positions, so both are walked in table order.
struct Group {
  const char* category;
  const char* title;
  const char* icon;
  const char* texture;
  Option options[3];
};
// Option ids are unique across the groups, which lets lookup_policy find one without a category.
// The category names must equal the keys of DEFAULT_PERIOD_POLICIES, since _build_cards uses them
// to read the stored choice and its default.
const Group GROUPS[] = {
    {"production",
     "生产方针",
     "assets/images/transparent/26_yuedu/yuedu_009.png",
     "assets/images/transparent/26_yuedu/yuedu_004.png",
     {{"grain_focus", "主攻粮食", "田垄优先，先把仓底压实。", "红薯入仓更稳"},
      {"mixed_crops", "粮肥并行", "红薯、肥料和工坊材料均衡推进。", "收益均衡"},
      {"workshop_focus", "工坊试制", "腾出人手烧灰、制器，推产业速度。", "肥皂与器物更快"}}},
    {"trade",
     "商贸方针",
     "assets/images/transparent/26_yuedu/yuedu_010.png",
     "assets/images/transparent/26_yuedu/yuedu_005.png",
     {{"internal_stability", "稳守内需", "少走险市，先稳庄内周转。", "风险低，银钱平稳"},
      {"external_trade", "外市开路", "把肥皂、薯干和余货送进市口。", "钱快，官面注意上升"},
      {"stockpile", "囤货待价", "少出货，多压库存等好价。", "少赚现钱，抗风险"}}},
    {"staff",
     "人事方针",
     "assets/images/transparent/26_yuedu/yuedu_011.png",
     "assets/images/transparent/26_yuedu/yuedu_006.png",
     {{"careful_work", "精耕细作", "熟手守关键活，少出错。", "稳定产出"},
      {"hire_workers", "短雇帮工", "花钱雇一批能干粗活的人。", "产出高，银钱少"},
      {"settle_people", "收拢流民", "以工换粮，让愿意留下的人入庄。", "民望升，耗粮"}}},
    {"defense",
     "防务方针",
     "assets/images/transparent/26_yuedu/yuedu_012.png",
     "assets/images/transparent/26_yuedu/yuedu_007.png",
     {{"hold_walls", "固守城防", "修墙守夜，先让庄门稳住。", "夜袭风险下降"},
      {"patrol_out", "外巡探路", "派人看山路和陌生脚印。", "提前发现风险"},
      {"train_militia", "操练民勇", "少做一笔工，多练一晚阵。", "防线更硬"}}},
};

// A second id for a category and option pair. Each target must be an option id listed in that
// category in GROUPS: lookup_policy calls itself with the pair and relies on finding it there.
struct Alias {
  const char* id;
  const char* category;
  const char* target;
};
// In card order.
const Alias ALIASES[] = {
    {"production_focus", "production", "grain_focus"},
    {"trade_focus", "trade", "external_trade"},
    {"defense_focus", "defense", "hold_walls"},
    {"relief_focus", "staff", "settle_people"},
};

// A fixed risk text plus the key under the state's "threat" record whose number sets its level.
struct Risk {
  const char* title;
  const char* body;
  const char* field;
};
const Risk RISKS[] = {
    {"粮市目光", "官仓与刘家会盯着大宗出货。", "official_attention"},
    {"夜袭影子", "黑风山会闻着粮味探庄。", "bandit_threat"},
    {"庄内人心", "流民和帮工要靠饭与规矩压住。", "public_unrest"},
};

constexpr const char* ICON_GRAIN = "assets/images/transparent/26_yuedu/yuedu_020.png";
constexpr const char* ICON_SILVER = "assets/images/transparent/26_yuedu/yuedu_021.png";
constexpr const char* ICON_VENTURE = "assets/images/transparent/25_chanye/chanye_016.png";
// A plain label copied into the source member of each projected item; it selects no code here.
constexpr const char* PREVIEW_SOURCE = "PeriodSettlementSystem.preview_settlement";

// --- Small helpers --------------------------------------------------------------------

// The narration is the result itself.
Value settled_policy(const char* title, const std::string& body, const std::string& emphasis, Value change) {
  return accepted_with_narration(Value{{"calendar_change", std::move(change)}},
                                 success_result(title, body, words({emphasis})));
}

// Gives the alias id stored as active_policy. An option without its own alias falls back to the
// alias of its category: trade with external_trade matches the table and gives trade_focus, and
// trade with stockpile finds no row but gives trade_focus too. The exact option therefore has to
// be read from period_policies.
std::string legacy_id_for(const std::string& category, const std::string& option_id) {
  for (const Alias& a : ALIASES) {
    if (category == a.category && option_id == a.target) return a.id;
  }
  if (category == "trade") return "trade_focus";
  if (category == "staff") return "relief_focus";
  if (category == "defense") return "defense_focus";
  return "production_focus";
}

const Alias* alias_of(const std::string& id) {
  for (const Alias& a : ALIASES) {
    if (id == a.id) return &a;
  }
  return nullptr;
}

// Both bounds are inclusive: 70 is high, 69 and 35 are medium, 34 and anything below, negatives
// included, is low.
std::string level_of(int64_t value) {
  if (value >= 70) return LEVEL_HIGH;
  if (value >= 35) return LEVEL_MEDIUM;
  return LEVEL_LOW;
}

// A positive amount needs its plus sign added, while a negative one already prints its own minus:
// 12 gives "+12", -3 gives "-3" and 0 gives a bare "0", each followed by the unit.
std::string signed_amount(int64_t amount, const char* unit) {
  if (amount > 0) return fmt("+%d%s", amount, unit);
  if (amount < 0) return fmt("%d%s", amount, unit);
  return fmt("0%s", unit);
}

// The default stands in for a key that is absent or holds something other than a number. A stored
// 0 counts as present and is returned, which matters where calls are nested as fallbacks.
int64_t number_or(const Value& dict, const char* key, int64_t def) {
  const Value* v = find(dict, key);
  return v != nullptr && is_number(*v) ? as_int(*v) : def;
}

// A record written over where it lies: kept as it is when it holds exactly
// `keys` in that order (its members then written in place), else emptied to
// be filled anew in that order. Either way it ends as a fresh build would.
Value& record_over(Value& slot, std::initializer_list<const char*> keys) {
  // Equal size is checked first so that the walk below can step both lists together without
  // running past the end of either.
  bool same = slot.is_object() && slot.size() == keys.size();
  if (same) {
    auto member = slot.items().begin();
    for (const char* key : keys) {
      if (member.key() != key) {
        same = false;
        break;
      }
      ++member;
    }
  }
  if (!same) {
    slot = Value::object();
    // Room for all the keys is made here so that Members can append them without moving the
    // members already placed.
    reserve_members(slot, keys.size());
  }
  return slot;
}

// A record_over record's members, asked in the order its keys were listed: a
// kept record of that shape has each where it lies, a new one has it appended
// into the room made. Neither searches the keys.
class Members {
 public:
  // Keeps a pointer into the record, not a copy, so the record must outlive this object and must
  // not be reassigned or resized by others while members are being asked for.
  explicit Members(Value& record) : _m(&record.get_ref<Value::object_t&>()) {}
  Value& operator()(const char* key) {
    if (_i < _m->size()) {
      auto& member = *(_m->begin() + static_cast<std::ptrdiff_t>(_i++));
      // The position alone picks the member; the key is merely compared here, and assert drops out
      // when NDEBUG is defined. Callers must therefore ask in exactly the order given to
      // record_over, or a value lands under another key.
      assert(member.first == key && "asked out of the listed order");
      return member.second;
    }
    // The index moves along with the append so that it stays equal to the size. Without this the
    // next call would find the index below the size and hand back the member just added.
    ++_i;
    _m->emplace_back(key, Value());
    return _m->back().second;
  }

 private:
  Value::object_t* _m;
  size_t _i = 0;
};

// A text written over a text where it lies (its room reused).
void text_over(Value& slot, std::string_view text) {
  if (slot.is_string()) {
    std::string& held = slot.get_ref<std::string&>();
    // Equal text is left alone, and differing text is assigned into the held string so that its
    // buffer can serve again.
    if (held != text) held.assign(text);
    return;
  }
  slot = std::string(text);
}

// An array of `n` members: a kept one of another length is made anew, `n` nulls.
void array_over(Value& slot, size_t n) {
  // Members of a kept array stay with their old contents, which is what record_over needs to write
  // into them. The nulls of a new array fail its is_object test and are built from scratch.
  if (slot.is_array() && slot.size() == n) return;
  slot = Value::array();
  for (size_t i = 0; i < n; ++i) slot.push_back(Value());
}

}  // namespace

// ============================================================================
// Tables
// ============================================================================

const Value& CalendarSystem::DEFAULT_PERIOD_POLICIES() {
  // The key order matters as well as the values: _projected_changes lists its policies in this
  // order before comparing them with those of a forecast.
  static const Value defaults = Value{{"production", "grain_focus"},
                                      {"trade", "internal_stability"},
                                      {"staff", "careful_work"},
                                      {"defense", "hold_walls"}};
  return defaults;
}

Value CalendarSystem::lookup_policy(const std::string& category, const std::string& policy_id) {
  for (const Group& g : GROUPS) {
    // An empty category lets every group through; a given one limits the search to its own group,
    // so an option id paired with the wrong category is not found here.
    if (!category.empty() && category != g.category) continue;
    for (const Option& o : g.options) {
      if (policy_id != o.id) continue;
      return Value{{"id", o.id},     {"title", o.title},       {"body", o.body},
                   {"cost", o.cost}, {"category", g.category}, {"group_title", g.title},
                   {"icon", g.icon}};
    }
  }
  // The alias brings its own category and overrides the one passed in: category "trade" with id
  // "production_focus" yields grain_focus under production. The nested call ends in the loop above
  // because each alias target is a listed option. An id found in neither table gives {}, which
  // callers test with empty().
  if (const Alias* a = alias_of(policy_id)) return lookup_policy(a->category, a->target);
  return Value::object();
}

bool CalendarSystem::monthly_ready(const Value& state) {
  // Day 30 and the first-hour flag are both required, even when the month mode flag is already
  // set. After that either the flag suffices, or a final summary for day 30 or later: a final
  // summary for day 29 leaves the council closed.
  if (TimeProgressionSystem::absolute_day_from_state(state) < 30) return false;
  const Value& flags = dict_ref(state, "story_flags");
  if (!get_bool(flags, "chapter1_first_hour_complete")) return false;
  if (get_bool(flags, TimeProgressionSystem::MONTH_MODE_FLAG)) return true;
  const Value& summary = dict_ref(dict_ref(state, "chapter1_phase"), "latest_summary");
  return get_bool(summary, "is_final") && get_int(summary, "summary_day", 0) >= 30;
}

// ============================================================================
// Section and defaults
// ============================================================================

namespace {

// The first day's calendar never changes: built once, not on every read.
const Value& first_calendar() {
  // The order of these keys is the one _defaulted compares a stored section against.
  // ten_day_category is not among them, so it is absent until build_ten_day_policy or a new beat
  // adds it.
  static const Value calendar = Value{{"era", "chapter1_daily"},
                                      {"year", 1},
                                      {"month", 1},
                                      {"day_of_month", 1},
                                      {"absolute_day", 1},
                                      {"turn_unit", "day"},
                                      {"turn_index", 1},
                                      {"active_policy", "production_focus"},
                                      {"period_policies", CalendarSystem::DEFAULT_PERIOD_POLICIES()},
                                      {"ten_day_policy", ""},
                                      {"ten_day_index", 0},
                                      {"monthly_unlocked", false},
                                      {"pending_transition", false},
                                      {"interruption", Value::object()},
                                      {"history", Value::array()}};
  return calendar;
}

}  // namespace

Value CalendarSystem::initial_state() const { return first_calendar(); }

Value CalendarSystem::ensure_state_defaults(const Value& section_in, const Value& /*state*/) const {
  // Anything but an object is replaced by an empty one, which _defaulted then fills to the
  // complete first calendar.
  return _defaulted(section_in.is_object() ? section_in : Value::object());
}

Value CalendarSystem::_defaulted(Value section_in) const {
  Value section = section_in.is_object() ? std::move(section_in) : Value::object();
  // A stored section leads with the first calendar's keys in their order once
  // it was defaulted: that is one walk, not a search for each key.
  const auto& want = first_calendar().get_ref<const Value::object_t&>();
  const auto& have = section.get_ref<const Value::object_t&>();
  // The size test guards the walk below, which steps through both records with one end check and
  // would otherwise run past a shorter section.
  bool leads = have.size() >= want.size();
  for (auto h = have.begin(), w = want.begin(); leads && w != want.end(); ++h, ++w)
    leads = h->first == w->first;
  if (!leads) {
    // Absent keys are added at the end and existing ones keep their place and value. A section
    // whose keys stand in another order is not rearranged, so it takes this slower search on each
    // read.
    for (const auto& [key, value] : first_calendar().items()) {
      if (!has(section, key)) section[key] = value;
    }
  }
  // Having the key is not enough: the rest of the class treats these three members as an array and
  // two records, so a value of another type is replaced by its default.
  if (!section["history"].is_array()) section["history"] = Value::array();
  if (!section["interruption"].is_object()) section["interruption"] = Value::object();
  Value& policies = section["period_policies"];
  if (!policies.is_object()) policies = DEFAULT_PERIOD_POLICIES();
  // Fills in categories one by one, so a record holding just a trade choice keeps it and gains the
  // other three defaults. Option ids are not checked here; an unknown one survives and simply
  // matches no card in _build_cards.
  for (const auto& [category, option] : DEFAULT_PERIOD_POLICIES().items()) {
    if (!has(policies, category)) policies[category] = option;
  }
  return section;
}

Value CalendarSystem::_section(const Value& state) const {
  // The result is a copy, so changing it leaves the state alone until it is stored back under
  // "calendar".
  return _defaulted(get_value(state, "calendar"));  // one copy, defaulted in place
}

// ============================================================================
// Protocol
// ============================================================================

Verdict CalendarSystem::check_period_policy(const Value&, const Value& command) const {
  // An empty result from lookup_policy means the id names neither an option nor an alias. The
  // default Verdict returned below counts as a pass: the previews treat a set verdict as a
  // refusal.
  if (lookup_policy(member_text(command, "category"), get_string(command, "policy_id")).empty())
    return refusal(PERIOD_UNKNOWN_TITLE, PERIOD_UNKNOWN_BODY, words({PERIOD_UNKNOWN_EMPHASIS}));
  return {};
}

// Uses the same lookup as the period policy, so any option of any category can also serve as a
// ten-day policy; the difference is in the refusal texts.
Verdict CalendarSystem::check_ten_day_policy(const Value&, const Value& command) const {
  if (lookup_policy(member_text(command, "category"), get_string(command, "policy_id")).empty())
    return refusal(TEN_DAY_UNKNOWN_TITLE, TEN_DAY_UNKNOWN_BODY, words({TEN_DAY_UNKNOWN_EMPHASIS}));
  return {};
}

Verdict CalendarSystem::check_resolve_interruption(const Value& state, const Value&) const {
  // _defaulted turns an absent or malformed interruption into {}, so both cases are refused like a
  // resolved one.
  if (dict_ref(_section(state), "interruption").empty())
    return refusal(NO_INTERRUPTION_TITLE, NO_INTERRUPTION_BODY, words({NO_INTERRUPTION_EMPHASIS}));
  return {};
}

// Each row's offer while it passes; a refused row shows its refusal.
Value CalendarSystem::preview_period_policy(const Value&, const Value&, const Verdict& verdict) const {
  if (verdict) return Value::object();
  return Value{{"title", PREVIEW_PERIOD_TITLE}, {"body", PREVIEW_PERIOD_BODY}};
}

Value CalendarSystem::preview_ten_day_policy(const Value&, const Value&, const Verdict& verdict) const {
  if (verdict) return Value::object();
  return Value{{"title", PREVIEW_TEN_DAY_TITLE}, {"body", PREVIEW_TEN_DAY_BODY}};
}

Value CalendarSystem::preview_resolve_interruption(const Value&, const Value&, const Verdict& verdict) const {
  if (verdict) return Value::object();
  return Value{{"title", PREVIEW_RESOLVE_TITLE}, {"body", PREVIEW_RESOLVE_BODY}};
}

Value CalendarSystem::build_period_policy(const Value& state, const Value& command, Value& /*rolls*/) const {
  // Relies on check_period_policy having passed: an unknown id would leave found empty, and
  // nothing below tests for that.
  const Value found = lookup_policy(member_text(command, "category"), get_string(command, "policy_id"));
  // Stored as the option found: an alias id or a stray category never
  // reaches the policies the settlement acts on.
  const std::string category = get_string(found, "category");
  const std::string option = get_string(found, "id");
  // All the categories are sent, not just the altered one, because apply_calendar_change replaces
  // period_policies as a whole. If trade alone were sent, defaulting would then reset the other
  // three categories to their default options, losing the player's choices.
  Value policies = get_dict(_section(state), "period_policies");
  policies[category] = option;
  Value change =
      Value{{"active_policy", legacy_id_for(category, option)}, {"period_policies", std::move(policies)}};
  return settled_policy(PERIOD_SET_TITLE, get_string(found, "body"), get_string(found, "title"),
                        std::move(change));
}

Value CalendarSystem::build_ten_day_policy(const Value& state, const Value& command, Value& /*rolls*/) const {
  // As in build_period_policy, the lookup is repeated without a test, so the check must have
  // passed. The category is stored beside the id because _build_cards needs both to find the
  // option again.
  const Value found = lookup_policy(member_text(command, "category"), get_string(command, "policy_id"));
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(state);
  // The index marks the beat the policy was set in. daily_effects compares it with the current
  // beat, so a stale index here would make the next day step in month mode clear the policy just
  // chosen.
  Value change = Value{{"ten_day_policy", get_string(found, "id")},
                       {"ten_day_category", get_string(found, "category")},
                       {"ten_day_index", TimeProgressionSystem::beat_index(today)}};
  return settled_policy(TEN_DAY_SET_TITLE, get_string(found, "body"), get_string(found, "title"),
                        std::move(change));
}

Value CalendarSystem::build_resolve_interruption(const Value&, const Value&, Value& /*rolls*/) const {
  // An empty record is the resolved state that check_resolve_interruption looks for, so a second
  // resolve is refused once this change has been applied.
  return settled_policy(RESOLVED_TITLE, RESOLVED_BODY, RESOLVED_EMPHASIS,
                        Value{{"interruption", Value::object()}});
}

// ============================================================================
// Day step, clock mirror and applier
// ============================================================================

Value CalendarSystem::daily_effects(const Value& state, const Value& /*balance*/) const {
  // Works on a copy and reports the differences; the state itself is not altered here.
  Value section = _section(state);
  const int64_t d = TimeProgressionSystem::absolute_day_from_state(state);
  const bool by_day = get_string(section, "turn_unit") == "day";
  bool changed = false;

  // 1. Date mirror.
  const Value ym = TimeProgressionSystem::absolute_year_month(d);
  // Counted in days, the turn is the absolute day. With any other turn unit the stored index is
  // used, so that it compares equal to itself and is left as it is.
  const int64_t turn_index = by_day ? d : get_int(section, "turn_index", 1);
  // Comparing before writing keeps changed false when sync_clock_mirror has already brought the
  // date up to the current day, so no needless change is sent.
  if (get_int(section, "absolute_day") != d ||
      get_int(section, "day_of_month") != TimeProgressionSystem::day_of_month(d) ||
      get_int(section, "year") != get_int(ym, "year") || get_int(section, "month") != get_int(ym, "month") ||
      get_int(section, "turn_index") != turn_index) {
    // Set so that the section is consistent in itself, but apply_calendar_change skips this key;
    // the stored day moves through sync_clock_mirror.
    section["absolute_day"] = d;
    section["day_of_month"] = TimeProgressionSystem::day_of_month(d);
    section["year"] = get_int(ym, "year");
    section["month"] = get_int(ym, "month");
    section["turn_index"] = turn_index;
    changed = true;
  }

  // 2-3. The council's readiness.
  if (by_day) {
    const bool ready = monthly_ready(state);
    // Both flags follow monthly_ready in either direction, so they are also withdrawn if its
    // conditions stop holding. With another turn unit they keep their stored values.
    if (get_bool(section, "monthly_unlocked") != ready || get_bool(section, "pending_transition") != ready) {
      section["monthly_unlocked"] = ready;
      section["pending_transition"] = ready;
      changed = true;
    }
  }

  // 4. A new beat: in month mode the ten-day policy lasts only its beat.
  const int64_t beat = TimeProgressionSystem::beat_index(d);
  if (beat != get_int(section, "ten_day_index", 0)) {
    // Outside month mode the policy stays in force across beats and just the index advances. Id
    // and category are cleared together so that no category is left behind without a policy.
    if (TimeProgressionSystem::monthly_active_from_state(state)) {
      section["ten_day_policy"] = "";
      section["ten_day_category"] = "";
    }
    // Stored in both modes; otherwise the comparison above would fire again on every later day of
    // the beat.
    section["ten_day_index"] = beat;
    changed = true;
  }

  if (!changed) return Value::object();
  // The whole section is sent, history included, and applying it overwrites each stored key but
  // absolute_day. It should be applied before other calendar changes are made to the state it was
  // read from, since those would be replaced by the older values.
  return Value{{"calendar_change", std::move(section)}};
}

void CalendarSystem::sync_clock_mirror(Value& state) const {
  if (!state.is_object()) return;
  Value section = _section(state);
  const int64_t d = TimeProgressionSystem::absolute_day_from_state(state);
  // The day is mirrored whatever the turn unit, while the date fields and turn index follow just
  // when turns are counted in days. Council readiness and the beat index are not touched here;
  // daily_effects handles those.
  section["absolute_day"] = d;
  if (get_string(section, "turn_unit") == "day") {
    const Value ym = TimeProgressionSystem::absolute_year_month(d);
    section["day_of_month"] = TimeProgressionSystem::day_of_month(d);
    section["year"] = get_int(ym, "year");
    section["month"] = get_int(ym, "month");
    section["turn_index"] = d;
  }
  state["calendar"] = std::move(section);
}

void CalendarSystem::apply_calendar_change(Value& state, const Value& change) const {
  if (!state.is_object() || !change.is_object()) return;
  Value section = _section(state);
  for (const auto& [key, value] : change.items()) {
    if (key == "absolute_day") continue;  // only the clock mirror writes it
    // A request rather than a field: the continue statements below keep it from being stored as a
    // key of the section. An entry that is not an object is ignored.
    if (key == "append_history") {
      if (!value.is_object()) continue;
      Value& history = section["history"];
      if (!history.is_array()) history = Value::array();
      // New entries go in front and trimming takes from the back, so with the history at
      // HISTORY_LIMIT one more entry pushes out the oldest. Keys are handled in order: a "history"
      // key later in the same change would replace the list including this entry.
      history.insert(history.begin(), value);
      while (static_cast<int64_t>(history.size()) > HISTORY_LIMIT) history.erase(history.end() - 1);
      continue;
    }
    // Replaces the value as a whole; nested records are not merged, so a change must carry them
    // complete.
    section[key] = value;
  }
  // Defaulted once more because the change may have put a value of the wrong type under history,
  // interruption or period_policies.
  state["calendar"] = ensure_state_defaults(section, state);
}

// ============================================================================
// Read model
// ============================================================================

namespace {

Value option_card(const Group& g, const Option& o, bool active) {
  return Value{
      {"id", o.id},
      {"category", g.category},
      {"title", o.title},
      {"body", o.body},
      {"cost", o.cost},
      {"active", active},
      {"command",
       Value{{"type", "calendar.set_period_policy"}, {"category", g.category}, {"policy_id", o.id}}}};
}

// The card of a legacy alias (or of an option id stored in its place); {} when it names no policy.
Value build_legacy_card(const std::string& id, const std::string& active_policy) {
  // With an empty category every group is searched before the aliases. The card keeps the id it
  // was asked for, while its command carries the resolved pair: "trade_focus" shows that id but
  // sends category trade with policy external_trade.
  const Value found = CalendarSystem::lookup_policy("", id);
  if (found.empty()) return Value::object();
  return Value{{"id", id},
               {"title", get_string(found, "title")},
               {"body", get_string(found, "body")},
               {"cost", get_string(found, "cost")},
               {"active", id == active_policy},
               {"command", Value{{"type", "calendar.set_period_policy"},
                                 {"category", get_string(found, "category")},
                                 {"policy_id", get_string(found, "id")}}}};
}

// The cards follow from the fixed tables alone: built once, each read copies
// one and sets whether it is the active one.
struct CardTables {
  // Indexed by position in GROUPS and then in its options, the way _build_cards reads it.
  std::vector<std::vector<Value>> options;            // per group, per option; inactive
  std::vector<std::pair<std::string, Value>> legacy;  // every id that names a policy; inactive
};

const CardTables& card_tables() {
  static const CardTables tables = [] {
    CardTables t;
    for (const Group& g : GROUPS) {
      std::vector<Value> cards;
      for (const Option& o : g.options) {
        cards.push_back(option_card(g, o, false));
        // Option ids get a card too, next to the aliases, so that a stored active_policy holding
        // either kind of id is found. With 12 options and 4 aliases the list has 16 entries. An
        // empty active id marks them all inactive, as none of these ids is empty.
        t.legacy.emplace_back(o.id, build_legacy_card(o.id, ""));
      }
      t.options.push_back(std::move(cards));
    }
    for (const Alias& a : ALIASES) t.legacy.emplace_back(a.id, build_legacy_card(a.id, ""));
    return t;
  }();
  return tables;
}

Value legacy_card(const std::string& id, const std::string& active_policy) {
  for (const auto& [known, card] : card_tables().legacy) {
    if (known != id) continue;
    // A copy, because the cached card is shared by all reads and must stay inactive.
    Value out = card;
    out["active"] = id == active_policy;
    return out;
  }
  // Only the tables' ids name a policy; anything else gives no card.
  return build_legacy_card(id, active_policy);
}

}  // namespace

// period may be null. The declared reads then fall back to any_reads, and the projection shows
// zero figures as there is no module to ask. A non-null module must be usable already, since
// overview_reads is called right here.
CalendarSystem::CalendarSystem(const IPeriodSettlementSystem* period)
    : _period(period),
      _reads(section_reads(
          {}, {&reads_but_forecast(), period != nullptr ? &period->overview_reads() : &any_reads()})) {}

Value CalendarSystem::build_snapshot(const Value& state) const { return _build(state, nullptr); }

Value CalendarSystem::build_snapshot_with(const Value& state,
                                          const IPeriodSettlementSystem::MonthForecast& forecast) const {
  return _build(state, &forecast);
}

namespace {

// The view's keys that hold policy cards, and what of the section they read.
constexpr const char* CARD_KEYS[] = {"active_policy", "policy_groups", "policies", "ten_day_policy_view"};
// Must name each section field that the cards depend on. A field left out could change while the
// comparison still finds the reads equal, and outdated cards would be carried over.
constexpr const char* CARD_READS[] = {"active_policy", "period_policies", "ten_day_policy",
                                      "ten_day_category"};

Value card_reads(const Value& section) {
  Value reads = Value::object();
  reserve_members(reads, std::size(CARD_READS));
  for (const char* key : CARD_READS) reads[key] = get_value(section, key);
  return reads;
}

}  // namespace

void CalendarSystem::remake_snapshot_with(Value& view, Value& cards_read, const Value& state,
                                          const IPeriodSettlementSystem::MonthForecast& forecast) const {
  // The old view is both source and target: _build moves usable parts out of it, and its result
  // replaces what remains. view and cards_read belong together, since the second records the
  // policies from which the cards in the first were made; pass the same pair on each call.
  view = _build(state, &forecast, &view, &cards_read);
}

Value CalendarSystem::_build(const Value& state, const IPeriodSettlementSystem::MonthForecast* forecast,
                             Value* kept, Value* cards_read) const {
  Value section = _section(state);
  // The cards follow from the stored policies alone: a kept view's are moved
  // over while those read the same (the clock's mirror moves the section daily).
  Value* kept_cards[std::size(CARD_KEYS)] = {};
  if (cards_read != nullptr) {
    Value reads = card_reads(section);
    // The kept cards are used if the stored policies equal those of the last build and all four
    // card keys are present. On a first call, with nothing matching in cards_read, every card is
    // built.
    bool same = kept != nullptr && kept->is_object() && identical_values(*cards_read, reads);
    for (size_t i = 0; same && i < std::size(CARD_KEYS); ++i) {
      kept_cards[i] = find(*kept, CARD_KEYS[i]);
      same = kept_cards[i] != nullptr;
    }
    // All or nothing: the code below tests just kept_cards[0] before using all four, so finding
    // some of them must count as finding none.
    if (!same) std::fill(std::begin(kept_cards), std::end(kept_cards), nullptr);
    *cards_read = std::move(reads);
  }
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(state);
  const bool month_mode = TimeProgressionSystem::monthly_active_from_state(state);
  // Room for every key up front: a growing record copies the members it holds.
  // Each key is appended: they are distinct, and a lookup by name searches the
  // keys set before.
  Value view = Value::object();
  // The 22 keys added below fit into this room. Raise the number if the view gains more keys than
  // it allows.
  reserve_members(view, 24);
  for (const char* key : {"era", "year", "month", "day_of_month", "turn_unit", "turn_index",
                          "monthly_unlocked", "pending_transition", "ten_day_policy", "ten_day_index"}) {
    add_member(view, key, get_value(section, key));
  }
  // The section is this call's own copy and nothing below reads its history: moved.
  Value* history = find(section, "history");
  add_member(view, "history", history != nullptr ? std::move(*history) : Value());
  add_member(view, "absolute_day", today);

  const std::string active_policy = get_string(section, "active_policy");
  add_member(
      view, "active_policy",
      kept_cards[0] != nullptr ? std::move(*kept_cards[0]) : legacy_card(active_policy, active_policy));
  // The section keeps its own policies because _build_cards and _projected_changes still read
  // them. refresh_forecast later relies on this same key in the view.
  add_member(view, "period_policies", dict_ref(section, "period_policies"));
  if (kept_cards[0] != nullptr) {
    add_member(view, "policy_groups", std::move(*kept_cards[1]));
    add_member(view, "policies", std::move(*kept_cards[2]));
    add_member(view, "ten_day_policy_view", std::move(*kept_cards[3]));
  } else {
    _build_cards(view, section, active_policy);
  }

  // The risks and the projection are written over the kept view's where they lie.
  Value* kept_risks = kept != nullptr && kept->is_object() ? find(*kept, "risk_forecast") : nullptr;
  Value* kept_projection = kept != nullptr && kept->is_object() ? find(*kept, "projected_changes") : nullptr;
  // Moved out of the kept view so that the writers can reuse its arrays and strings. With no kept
  // view they receive null and create the records themselves.
  Value risks = kept_risks != nullptr ? std::move(*kept_risks) : Value();
  _risk_forecast(risks, state);
  add_member(view, "risk_forecast", std::move(risks));
  Value projection = kept_projection != nullptr ? std::move(*kept_projection) : Value();
  _projected_changes(projection, state, section, forecast);
  add_member(view, "projected_changes", std::move(projection));

  // The mirrored day feeds date_text, while turn_text and absolute_day use the clock in the state.
  // sync_clock_mirror has to run after the clock moves and before this for the texts to name the
  // same day.
  const int64_t stored_day = get_int(section, "absolute_day", 1);
  add_member(view, "date_text",
             month_mode ? TimeProgressionSystem::month_beat_text(stored_day) : fmt(DAY_TEXT, stored_day));
  add_member(view, "turn_text",
             month_mode ? fmt(TURN_TEXT_MONTHLY, TimeProgressionSystem::beat_index(today))
                        : fmt(TURN_TEXT_DAILY, today));

  Value actions = Value::array();
  // A section already counting in months offers the council even if monthly_unlocked is false. In
  // all other cases the list is empty unless daily_effects has set that flag.
  if (get_bool(section, "monthly_unlocked") || get_string(section, "turn_unit") == "month") {
    actions.push_back(Value{{"id", "advance_period"},
                            {"title", COUNCIL_TITLE},
                            {"description", COUNCIL_DESCRIPTION},
                            {"cost", COUNCIL_COST},
                            {"type", "primary"},
                            {"state", "available"},
                            {"command", Value{{"type", "calendar.advance_period"}}},
                            {"icon_text", COUNCIL_ICON_TEXT}});
  }
  add_member(view, "actions", std::move(actions));
  return view;
}

// The policy groups, the legacy cards and the ten-day policy's card.
void CalendarSystem::_build_cards(Value& view, const Value& section, const std::string& active_policy) {
  const Value& stored = dict_ref(section, "period_policies");
  Value groups = Value::array();
  const CardTables& tables = card_tables();
  for (size_t gi = 0; gi < std::size(GROUPS); ++gi) {
    const Group& g = GROUPS[gi];
    // A category without a stored choice shows its default. A stored id that matches no option
    // leaves the group's active record as {} and all three cards inactive.
    const std::string chosen =
        get_string(stored, g.category, get_string(DEFAULT_PERIOD_POLICIES(), g.category));
    Value options = Value::array();
    Value active = Value::object();
    for (size_t oi = 0; oi < std::size(g.options); ++oi) {
      const Option& o = g.options[oi];
      Value card = tables.options[gi][oi];
      if (chosen == o.id) {
        // Marked before it is copied, so that the group's active record and the entry in its
        // options list both say true. The copy must also come before the card is moved into the
        // list.
        card["active"] = true;
        active = card;
      }
      options.push_back(std::move(card));
    }
    Value group = Value::object();
    reserve_members(group, 6);  // a braced list grows member by member, copying the cards
    group["category"] = g.category;
    group["title"] = g.title;
    group["icon"] = g.icon;
    group["card_texture"] = g.texture;
    group["active"] = std::move(active);
    group["options"] = std::move(options);
    groups.push_back(std::move(group));
  }
  view["policy_groups"] = std::move(groups);

  Value legacy = Value::array();
  // Compared by alias id: if active_policy holds a plain option id such as "stockpile", none of
  // these four cards is active.
  for (const Alias& a : ALIASES) legacy.push_back(legacy_card(a.id, active_policy));
  view["policies"] = std::move(legacy);

  Value ten_day = Value::object();
  const std::string ten_day_id = get_string(section, "ten_day_policy");
  // An empty id means that no ten-day policy is in force, and the view gets {}.
  if (!ten_day_id.empty()) {
    std::string category = get_string(section, "ten_day_category");
    // The lookup is then limited to production: "mixed_crops" without a category is found, while
    // "stockpile" is not and leaves the card as {}.
    if (category.empty()) category = "production";
    const Value found = lookup_policy(category, ten_day_id);
    if (!found.empty()) {
      ten_day = Value{{"id", get_string(found, "id")},
                      {"category", get_string(found, "category")},
                      {"title", get_string(found, "title")},
                      {"body", get_string(found, "body")},
                      {"cost", get_string(found, "cost")},
                      {"command", Value{{"type", "calendar.set_ten_day_policy"},
                                        {"category", get_string(found, "category")},
                                        {"policy_id", get_string(found, "id")}}}};
    }
  }
  view["ten_day_policy_view"] = std::move(ten_day);
}

void CalendarSystem::_risk_forecast(Value& risks, const Value& state) {
  const Value& threat = dict_ref(state, "threat");
  array_over(risks, std::size(RISKS));
  size_t i = 0;
  for (const Risk& r : RISKS) {
    // Each array slot belongs to the RISKS row at the same position. The keys listed here and
    // those asked for below must stay in the same order, as Members goes by position.
    Members risk(record_over(risks[i++], {"title", "body", "level"}));
    text_over(risk("title"), r.title);
    text_over(risk("body"), r.body);
    // A threat value that is absent counts as 0 and so reads as low.
    text_over(risk("level"), level_of(get_int(threat, r.field, 0)));
  }
}

void CalendarSystem::refresh_forecast(Value& view, const Value& state,
                                      const IPeriodSettlementSystem::MonthForecast& forecast) const {
  Value* risks = find(view, "risk_forecast");
  Value* projected = find(view, "projected_changes");
  // Without both members there is nothing to write over, so the whole view is built again.
  // Otherwise just these two change, and the cards, date texts and actions stay as they were.
  if (risks == nullptr || projected == nullptr) {
    view = build_snapshot_with(state, forecast);
    return;
  }
  _risk_forecast(*risks, state);
  // The projection reads the section's policies alone, which the view holds as stored.
  _projected_changes(*projected, state, view, &forecast);
}

void CalendarSystem::_projected_changes(Value& out, const Value& state, const Value& section,
                                        const IPeriodSettlementSystem::MonthForecast* forecast) const {
  Value policies = Value::object();
  const Value& stored = dict_ref(section, "period_policies");
  // Starts from the default categories, so the record has exactly those four in a fixed order,
  // with gaps filled and stray stored categories left out. The comparison with the forecast's
  // policies depends on that shape.
  for (const auto& [category, option] : DEFAULT_PERIOD_POLICIES().items()) {
    policies[category] = get_value(stored, category, option);
  }
  // The snapshot's forecast is read in place when our own period module
  // worked it out for exactly these policies (same keys, order and values).
  const bool shared = forecast != nullptr && _period != nullptr && forecast->source == _period &&
                      forecast->policies == policies;
  Value own = Value::object();
  // Worked out here when the forecast is absent, comes from another module or was made for other
  // policies. With no period module own stays {}, and every figure below becomes 0.
  if (!shared && _period != nullptr) own = _period->forecast_settlement(state, policies);
  // A reference in both cases: own and the caller's forecast must stay alive and unchanged until
  // the items are written.
  const Value& preview = shared ? forecast->month : own;

  const int64_t silver_wen = number_or(preview, "silver_wen", 0);
  // Takes the first number present among the actual delta, the affordable delta and silver_wen.
  // With silver_wen 120 and an affordable delta of 80 it is 80; with silver_wen alone it is 120.
  const int64_t actual =
      number_or(preview, "actual_silver_delta", number_or(preview, "affordable_silver_delta", silver_wen));
  const int64_t unpaid = number_or(preview, "unpaid_cost", 0);
  const int64_t grain = number_or(preview, "grain_gain", 0);
  const int64_t soap = number_or(preview, "soap_gain", 0);
  const Value& gains = dict_ref(preview, "venture_gains");

  std::vector<std::string> parts;
  int64_t gain_total = 0;
  for (const auto& [key, amount] : gains.items()) {
    const int64_t n = as_int(amount);
    // The total includes every gain, while the text lists just the nonzero ones. Gains of 2, 0 and
    // 3 give an amount of 5 and two named parts; +2 and -2 give an amount of 0 and still two
    // parts.
    gain_total += n;
    if (n != 0) parts.push_back(PlayerFacingNames::name_of(key, key) + signed_amount(n, "份"));
  }
  std::string silver_text = signed_amount(actual, "文");
  // The debt is appended to the figure, not subtracted from it: an actual delta of -50 with 20
  // unpaid shows -50 followed by the suffix for 20.
  if (unpaid > 0) silver_text += fmt(UNPAID_SUFFIX, unpaid);

  // Each item written over the kept one where it lies: on a new day only its
  // figures move, and a new record of twelve members a day is what this spares.
  array_over(out, 4);
  // Writes the seven members common to all four items, in the order id, label, icon, value,
  // amount, source, field. Each key list must therefore begin with these seven, followed by the
  // item's own keys.
  auto item = [](Value& slot, std::initializer_list<const char*> keys, const char* id, const char* label,
                 const char* icon, std::string_view value, int64_t amount) {
    Members v(record_over(slot, keys));
    text_over(v("id"), id);
    text_over(v("label"), label);
    text_over(v("icon"), icon);
    text_over(v("value"), value);
    v("amount") = amount;
    text_over(v("source"), PREVIEW_SOURCE);
    text_over(v("field"), id);
    // Returned by value together with its position, so the caller carries on at the eighth key
    // without naming the first seven again.
    return v;
  };
  Members grain_item = item(out[0], {"id", "label", "icon", "value", "amount", "source", "field", "unit"},
                            "grain_gain", "粮食", ICON_GRAIN, signed_amount(grain, "份"), grain);
  text_over(grain_item("unit"), "份");
  Members silver_item =
      item(out[1],
           {"id", "label", "icon", "value", "amount", "source", "field", "unit", "requested_silver_delta",
            "affordable_silver_delta", "actual_silver_delta", "unpaid_cost"},
           "actual_silver_delta", "银钱", ICON_SILVER, silver_text, actual);
  text_over(silver_item("unit"), "文");
  // Absent figures are filled from those already known: with silver_wen 120, an actual delta of 50
  // and nothing else, requested shows 120 and affordable shows 50.
  silver_item("requested_silver_delta") = number_or(preview, "requested_silver_delta", silver_wen);
  silver_item("affordable_silver_delta") = number_or(preview, "affordable_silver_delta", actual);
  silver_item("actual_silver_delta") = actual;
  silver_item("unpaid_cost") = unpaid;
  Members venture_item = item(
      out[2], {"id", "label", "icon", "value", "amount", "source", "field", "venture_gains"}, "venture_gains",
      "产业", ICON_VENTURE, parts.empty() ? std::string(VENTURE_NONE) : join(parts, "、"), gain_total);
  Value& kept_gains = venture_item("venture_gains");
  // Compared first so that unchanged gains are not copied again. In a new record the member starts
  // as null, which differs from any record, so it is filled.
  if (!identical_values(kept_gains, gains)) kept_gains = gains;
  Members soap_item = item(out[3], {"id", "label", "icon", "value", "amount", "source", "field", "unit"},
                           "soap_gain", "肥皂", ICON_VENTURE, signed_amount(soap, "块"), soap);
  text_over(soap_item("unit"), "块");
}

}  // namespace tv
