// HuntingSystem. Sections: the command table; texts; construction and the
// section's normal form; tools, cooldowns and the begin gate; the commands
// (begin, strike, resolve and escape, abandon, track refresh) with their
// previews; the capture chance and rolls; the day step, the change key and the
// read model.

#include "ui/gameplay/hunting/HuntingSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/core/Random.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

using namespace kit;

// Only the resolve takes rolls; nothing here moves the clock.
const CommandTable<HuntingSystem>& HuntingSystem::command_table() {
  using H = HuntingSystem;
  // Built once, on the first call. Each row ties a command name to its check, its build and its
  // preview. The builds count on their check having passed: build_begin, for one, dereferences the
  // animal without testing it, so a new row needs a check that covers whatever its build takes for
  // granted.
  static const CommandTable<HuntingSystem> table{
      {"hunting.begin", &H::check_begin, &H::build_begin, &H::preview_begin},
      {"hunting.act", &H::check_act, &H::build_act, &H::preview_act},
      {"hunting.resolve", &H::check_resolve, &H::build_resolve, &H::preview_resolve},
      {"hunting.escape", &H::check_escape, &H::build_escape, &H::preview_escape},
      {"hunting.abandon", &H::check_abandon, &H::build_abandon, &H::preview_abandon},
      {"hunting.track_refresh", &H::check_refresh, &H::build_refresh, &H::preview_refresh},
  };
  return table;
}

namespace {

// --- Player-facing texts -------------------------------------------------------
constexpr const char* ANIMAL_DEFAULT_NAME = "猎物";

constexpr const char* GROUND_BUSY_TITLE = "猎场尚未收尾";
constexpr const char* GROUND_BUSY_BODY = "先处理眼前这只猎物。";
constexpr const char* UNKNOWN_ANIMAL_TITLE = "猎物未见";
constexpr const char* UNKNOWN_ANIMAL_BODY = "这片林地还没有这种猎物。";
constexpr const char* HUNTED_TITLE = "今日已猎过";
// Texts with placeholders are filled by position, so a reworded text must keep its marks in the
// order the call passes them. This one takes the animal's name alone.
constexpr const char* HUNTED_BODY = "%s的踪迹已经惊散，明日再来。";
constexpr const char* HIDING_TITLE = "兽踪未现";
constexpr const char* HIDING_BODY = "%s惊遁入深山，约%d日后才会再露踪迹。";
constexpr const char* RESTING_TITLE = "今日猎场已歇";
constexpr const char* RESTING_BODY = "脚印和气味已经被惊散，明日再来。";
// The day comes first and the name second here, the other way round from HIDING_BODY, though both
// appear under HIDING_TITLE.
constexpr const char* LOCKED_BODY = "第%d日后，这片林地才会出现%s踪迹。";
constexpr const char* STORM_TITLE = "暴雨封山";
constexpr const char* STORM_BODY = "雨声盖住脚印和弓弦，今日不能进猎场。";
constexpr const char* NO_TOOL_TITLE = "猎具不足";
constexpr const char* NO_TOOL_BODY = "%s不能徒手捕捉，先在工坊备好弓或长矛。";
constexpr const char* ENTER_TITLE = "进入猎场";
// Tool name first, then the animal's name.
constexpr const char* ENTER_BODY = "携带%s追踪%s。";

constexpr const char* BEGIN_TITLE = "发现%s";
constexpr const char* BEGIN_BODY_UNARMED = "野兔在草间急转，连续点按压低它的体力，别让警觉先涨满。";
constexpr const char* BEGIN_BODY_BOW = "按住蓄力，稳在合适区间后松手放箭。";
constexpr const char* BEGIN_BODY_SPEAR = "等它逼近再举矛，时机比蛮力更重要。";

constexpr const char* EMPTY_GROUND_TITLE = "猎场空着";
constexpr const char* MISMATCH_TITLE = "猎场账不符";
constexpr const char* ACT_IDLE_BODY = "先寻找一只可以追捕的猎物。";
constexpr const char* ACT_MISMATCH_BODY = "这次出手不属于当前猎物。";
constexpr const char* ACT_SPENT_TITLE = "猎物已经力竭";
constexpr const char* ACT_SPENT_BODY = "不要继续出手，直接结算猎获。";
constexpr const char* ACT_PREVIEW_TITLE = "捕捉猎物";
constexpr const char* ACT_PREVIEW_BODY = "看准猎物动作再出手。";
constexpr const char* ACT_TITLE = "出手命中";
constexpr const char* ACT_BODY = "%s体力降到%d/%d。";
constexpr const char* ACT_EMPHASIS = "命中";

constexpr const char* PAID_TITLE = "猎获已经入仓";
constexpr const char* PAID_BODY = "这次狩猎已经结算，不能重复领取。";
constexpr const char* RESOLVE_IDLE_BODY = "当前没有可以结算的猎物。";
constexpr const char* RESOLVE_MISMATCH_BODY = "这次结算不属于当前猎物。";
constexpr const char* STRUGGLING_TITLE = "猎物仍在挣扎";
constexpr const char* STRUGGLING_BODY = "先把捕捉进度完成，或选择放弃。";
constexpr const char* RESOLVE_PREVIEW_TITLE = "狩猎结算";
constexpr const char* RESOLVE_PREVIEW_BODY = "猎物体力已经耗尽，可以收取猎获。";
constexpr const char* ESCAPE_PREVIEW_TITLE = "猎物逃脱";
constexpr const char* ESCAPE_PREVIEW_BODY = "追捕时间已尽，按失败结果收尾。";
constexpr const char* CAPTURE_TITLE = "%s捕获";
constexpr const char* CAPTURE_BODY = "%s已经收拾入袋：%s。";
constexpr const char* CAPTURE_EMPHASIS = "猎获入仓";
constexpr const char* ESCAPED_TITLE = "猎物逃脱";
constexpr const char* ESCAPED_EMPHASIS = "逃脱";
// Filled in the order alert, name, health left, full health, quality word. The doubled percent
// sign prints one literal percent after the alert figure.
constexpr const char* ALERT_TEXT = "警觉达到%d%%，%s被惊急挣开；还剩%d/%d体力。%s，但出手太密会把猎物逼逃。";
constexpr const char* TIME_TEXT = "追捕时间耗尽，%s还剩%d/%d体力。%s，但没在倒计时内压到可收网。";
// Filled in the order name, quality word, chance, roll, joined factors. Chance and roll arrive as
// whole percentages, so 0.516 reads as 52.
constexpr const char* LOST_ROLL_TEXT =
    "%s体力已被压空，但最后收网没稳住。%s，捕获把握%d%%，本次随机数%d%%高过把握；主要受%s影响。";
constexpr const char* QUALITY_SHARP = "命中很准";
constexpr const char* QUALITY_STEADY = "命中尚稳";
constexpr const char* QUALITY_OFF = "时机偏了";
constexpr const char* FACTOR_TIMING = "出手时机偏";
constexpr const char* FACTOR_NEAR = "命中未至最准";
constexpr const char* FACTOR_TOOL_WEAK = "%s收网把握偏低";
constexpr const char* FACTOR_TOOL_RISK = "%s仍有挣脱风险";
constexpr const char* FACTOR_FATIGUE = "连续出猎疲劳";
constexpr const char* FACTOR_INJURY = "伤势拖累";
constexpr const char* FACTOR_RAIN = "雨天干扰";
constexpr const char* FACTOR_NONE = "猎物临门挣脱";

constexpr const char* ABANDON_IDLE_BODY = "没有需要放弃的追猎。";
constexpr const char* ABANDON_MISMATCH_BODY = "这次放弃不属于当前猎物。";
constexpr const char* ABANDON_PREVIEW_TITLE = "放弃追猎";
constexpr const char* ABANDON_PREVIEW_BODY = "保住自己，今日机会仍会消耗。";
constexpr const char* ABANDON_TITLE = "收手回撤";
constexpr const char* ABANDON_BODY = "你没有冒险追深，今日猎场机会已经用掉。";
constexpr const char* ABANDON_EMPHASIS = "安全回撤";

constexpr const char* NO_RECEIPT_TITLE = "奖励凭据缺失";
constexpr const char* NO_RECEIPT_BODY = "只有广告完成回调才能刷新兽踪。";
constexpr const char* HONOURED_TITLE = "奖励已经到账";
constexpr const char* HONOURED_BODY = "同一笔广告交易不能重复刷新。";
constexpr const char* REFRESH_BUSY_BODY = "先把眼前这只猎物处理完，再来看广告刷新。";
constexpr const char* TRACKS_FULL_TITLE = "今日兽踪俱全";
constexpr const char* TRACKS_FULL_BODY = "今天的野兽踪迹都还在，无需刷新。";
constexpr const char* UNCONFIRMED_TITLE = "广告凭据无效";
constexpr const char* UNCONFIRMED_BODY = "广告服务没有这次观看完成且未领取的记录，不能刷新兽踪。";
constexpr const char* REFRESH_PREVIEW_TITLE = "刷新今日兽踪";
constexpr const char* REFRESH_PREVIEW_BODY = "三种猎物的踪迹将全部重新出现，每种都可再猎一次。";
constexpr const char* REFRESH_TITLE = "今日兽踪刷新";
constexpr const char* REFRESH_BODY = "野兔、山鸡、野猪的踪迹重新现于后山，每种都可再猎一次。";

constexpr const char* CARD_HUNTED = "今日已经猎过%s，明日再来。";
constexpr const char* CARD_HIDING = "%s惊遁入深山，约%d日后再现踪迹。";

// --- Tools -----------------------------------------------------------------------
struct Tool {
  // The key under which an animal's "tools" record lists its base capture chance for this tool.
  // For the bow and the spear it is also the inventory key.
  const char* id;
  const char* name;
  // Picks the opening text in build_begin and the damage formula in build_act. The session stores
  // it at the start, so later strikes don't look the tool up again.
  const char* mode;
};
// The pair "bow_and_spear" has the mode "bow", so it strikes by the bow's damage formula. What
// sets it apart from the plain bow is the base chance an animal lists for it.
constexpr Tool TOOLS[] = {{"unarmed", "双手", "unarmed"},
                          {"simple_bow", "简易弓", "bow"},
                          {"simple_spear", "长矛", "spear"},
                          {"bow_and_spear", "弓与长矛", "bow"}};
constexpr const char* OTHER_TOOL_NAME = "猎具";
// The order a begin looks for a usable tool when none is asked for.
constexpr const char* TOOL_PREFERENCE[] = {"bow_and_spear", "simple_bow", "simple_spear", "unarmed"};

// The pair is not an inventory item of its own: it counts as usable when at least one bow and one
// spear are held. Bare hands need nothing, and an id outside these four is refused.
bool tool_usable(const Value& state, const std::string& tool) {
  const Value& inventory = dict_ref(state, "inventory");
  const bool bow = get_int(inventory, "simple_bow", 0) > 0;
  const bool spear = get_int(inventory, "simple_spear", 0) > 0;
  if (tool == "unarmed") return true;
  if (tool == "simple_bow") return bow;
  if (tool == "simple_spear") return spear;
  if (tool == "bow_and_spear") return bow && spear;
  return false;
}

// Weather that shuts the hunting ground when a hunt begins. "heavy_rain" belongs here and not to
// rainy(), so the two groups don't overlap: plain rain lets a hunt start and lowers its chance
// instead.
bool closing_weather(const std::string& w) { return w == "storm" || w == "rainstorm" || w == "heavy_rain"; }
bool rainy(const std::string& w) { return w == "rain" || w == "light_rain"; }

// A state without weather reads as "drought_heat", which neither closes the ground nor moves the
// capture chance.
std::string weather_of(const Value& state) { return get_string(state, "weather", "drought_heat"); }

int64_t today_of(const Value& state) { return TimeProgressionSystem::absolute_day_from_state(state); }

// An empty record is the mark for "no hunt". Resolve, escape and abandon end a hunt by writing an
// empty object, not by removing the key.
bool hunt_open(const Value& section) { return !dict_ref(section, "active_session").empty(); }

// The section's keys that must hold a record, and those that must hold a list.
constexpr std::array<const char*, 3> SECTION_RECORDS = {"active_session", "first_capture_flags",
                                                        "animal_attempt_days"};
constexpr std::array<const char*, 3> SECTION_LISTS = {"completed_session_ids", "daily_hunted_animals",
                                                      "processed_reward_transactions"};

// A new day's tracks wait while a hunt is still open.
bool day_reset_due(const Value& section, int64_t day) {
  // A section without "attempt_day" falls back to `day` itself and so is not due. The test is for
  // a different day, not a later one, so a clock that went back also counts as a new day.
  return get_int(section, "attempt_day", day) != day && !hunt_open(section);
}

// Appends `id` unless there, then keeps the newest `limit`.
Value bounded_append(const Value& list, const std::string& id, size_t limit) {
  // Anything but a list starts a fresh one. An id already present keeps its old place and is not
  // moved to the end. With a limit of 3, [a, b, c] plus d becomes [b, c, d], while [a, b, c] plus
  // a stays as it is.
  Value out = list.is_array() ? list : Value::array();
  if (!list_has_text(out, id)) out.push_back(id);
  while (out.size() > limit) out.erase(out.begin());
  return out;
}

Value hunting_result(const std::string& title, const std::string& body, Value emphasis) {
  return success_result(title, body, std::move(emphasis));
}

double average_quality(const Value& session) {
  // The divisor is at least 1, so a session without a strike averages 0 and does not divide by
  // zero. Two strikes of 0.8 and 1.0 give 1.8 / 2 = 0.9.
  return get_float(session, "quality_total", 0.0) /
         static_cast<double>(std::max<int64_t>(1, get_int(session, "action_count", 0)));
}

std::string session_name(const Value& session) {
  const std::string name = get_string(session, "animal_name");
  return name.empty() ? std::string(ANIMAL_DEFAULT_NAME) : name;
}

const char* quality_word(double average) {
  // The limits 0.92 and 0.72 also decide the timing factors in close_hunt. Change both places
  // together, or a lost hunt could be called sharp and still be blamed on its timing. An average
  // of 0.8 reads as steady.
  if (average >= 0.92) return QUALITY_SHARP;
  if (average >= 0.72) return QUALITY_STEADY;
  return QUALITY_OFF;
}

}  // namespace

// ============================================================================
// Construction and the section's normal form
// ============================================================================

HuntingSystem::HuntingSystem(const Value& config, const Value& item_catalog) {
  // A missing or fractional value leaves the member at the default it was declared with.
  const Value* attempts = find(config, "daily_attempts");
  if (attempts != nullptr && is_whole(*attempts)) _daily_attempts = as_int(*attempts);
  for (const Value& a : array_ref(config, "animals")) {
    // The first entry of an id wins: animal() searches the list being built, so a later duplicate
    // is dropped, as are entries that are not objects or have no id. Every stored animal therefore
    // has an id that finds it again.
    if (a.is_object() && !member_text(a, "id").empty() && animal(member_text(a, "id")) == nullptr)
      _animals.push_back(a);
  }
  for (const Value& item : array_ref(item_catalog, "items")) {
    const std::string id = item.is_object() ? member_text(item, "id") : std::string();
    if (!id.empty()) _item_names[id] = get_string(item, "name");
  }
  // Only the keys are kept, so the day passed here does not matter. Taking them from the initial
  // state makes in_shape ask for the same keys that normalized fills in; a field added to the
  // initial state reaches both.
  const Value first = initial_state_for_day(1);
  for (const auto& [key, value] : first.items()) _section_keys.push_back(key);
}

Value HuntingSystem::initial_state_for_day(int64_t day) const {
  // Attempts, attempt day, fatigue and the hunted list start over each day. Skill, injury, the
  // session counter, the capture flags, the id lists and the cooldown days last.
  // "animal_attempt_days" maps an animal's id to the day it was last hunted.
  return Value{{"daily_attempts_remaining", _daily_attempts},
               {"attempt_day", day},
               {"hunting_skill", 0},
               {"active_session", Value::object()},
               {"session_counter", 0},
               {"completed_session_ids", Value::array()},
               {"first_capture_flags", Value::object()},
               {"recent_fatigue", 0},
               {"injury_level", 0},
               {"daily_hunted_animals", Value::array()},
               {"animal_attempt_days", Value::object()},
               {"processed_reward_transactions", Value::array()}};
}

// Works on a copy in three steps whose order matters. Missing keys are filled first, then records
// and lists of the wrong type are replaced, and only then is the day looked at, since that test
// reads the open session. The reset leaves cooldown days, skill and injury alone, so a cooldown of
// several days runs on through it. Keys it does not know are kept.
Value HuntingSystem::normalized(const Value& section, int64_t day, bool daily_reset) const {
  Value out = section.is_object() ? section : Value::object();
  const Value fresh = initial_state_for_day(day);
  for (const auto& [key, value] : fresh.items()) {
    if (!has(out, key)) out[key] = value;
  }
  for (const char* key : SECTION_RECORDS) {
    if (!out[key].is_object()) out[key] = Value::object();
  }
  for (const char* key : SECTION_LISTS) {
    if (!out[key].is_array()) out[key] = Value::array();
  }
  if (daily_reset && day_reset_due(out, day)) {
    out["attempt_day"] = day;
    out["daily_attempts_remaining"] = _daily_attempts;
    out["recent_fatigue"] = 0;
    out["daily_hunted_animals"] = Value::array();
  }
  return out;
}

Value HuntingSystem::ensure_state_defaults(const Value& section, const Value& state) const {
  // The false holds back the daily reset: this fills gaps and repairs types but leaves yesterday's
  // attempts and hunted list as they are.
  return normalized(section, today_of(state), false);
}

Value HuntingSystem::section(const Value& state) const {
  // Returns a copy, so a command can read or alter it without touching the state. The builds
  // return a "hunting_change" with the fields that differ, and apply_section_change writes such a
  // change back.
  return normalized(value_ref(state, "hunting"), today_of(state));
}

// Tells whether a section can be read in place, without the copy that normalized makes. It checks
// that the keys exist and that records and lists have their type; the types of the number fields
// are not checked.
bool HuntingSystem::in_shape(const Value& own) const {
  if (!own.is_object()) return false;
  for (const std::string& key : _section_keys)
    if (!has(own, key)) return false;
  for (const char* key : SECTION_RECORDS)
    if (!value_ref(own, key).is_object()) return false;
  for (const char* key : SECTION_LISTS)
    if (!value_ref(own, key).is_array()) return false;
  return true;
}

// ============================================================================
// Animals, tools, cooldowns and the begin gate
// ============================================================================

const Value* HuntingSystem::animal(const std::string& id) const {
  // The result points into _animals, so it stays good only while that list is unchanged. Unknown
  // ids give nullptr, and callers that skip the test rely on an earlier check.
  for (const Value& a : _animals) {
    if (member_text(a, "id") == id) return &a;
  }
  return nullptr;
}

std::string HuntingSystem::animal_name(const std::string& id) const {
  // Two cases end in the default name: an id that is not in the list, and an animal whose own name
  // is empty.
  const Value* a = animal(id);
  const std::string name = a != nullptr ? get_string(*a, "name") : std::string();
  return name.empty() ? std::string(ANIMAL_DEFAULT_NAME) : name;
}

std::string HuntingSystem::item_name(const std::string& item_id) const {
  return PlayerFacingNames::display_name(item_id, get_string(_item_names, item_id));
}

std::string HuntingSystem::tool_name(const std::string& tool_id) {
  for (const Tool& t : TOOLS) {
    if (tool_id == t.id) return t.name;
  }
  return OTHER_TOOL_NAME;
}

std::string HuntingSystem::tool_mode(const std::string& tool_id) {
  for (const Tool& t : TOOLS) {
    if (tool_id == t.id) return t.mode;
  }
  // An unknown tool gives an empty mode, which build_act treats like bare hands: one point of
  // damage.
  return "";
}

std::string HuntingSystem::choose_tool(const Value& state, const Value& a,
                                       const std::string& preferred) const {
  // A tool must pass two tests: the animal lists it, and the player holds it. A preferred tool
  // that fails either one is passed over without a refusal and the usual order decides. Asking for
  // the bow with only a spear in store gives the spear, if the animal lists it. Bare hands come
  // last and only for animals that list them; an empty result means that nothing fits.
  const Value& tools = dict_ref(a, "tools");
  if (!preferred.empty() && has(tools, preferred) && tool_usable(state, preferred)) return preferred;
  for (const char* tool : TOOL_PREFERENCE) {
    if (has(tools, tool) && tool_usable(state, tool)) return tool;
  }
  return "";
}

int64_t HuntingSystem::cooldown_left(const Value& section, const std::string& animal_id,
                                     int64_t today) const {
  const Value* a = animal(animal_id);
  // Unknown animals, and a configured cooldown below 1, count as one day.
  const int64_t cooldown = std::max<int64_t>(1, a != nullptr ? get_int(*a, "cooldown_days", 1) : 1);
  // A one-day cooldown needs no count here, because the list of animals hunted today already
  // blocks the rest of that day.
  if (cooldown == 1) return 0;
  const Value& days = dict_ref(section, "animal_attempt_days");
  // An animal with no entry is free. Without this test the fallback day 0 would count as a hunt:
  // on day 1, a cooldown of 3 would leave 2 days to wait.
  if (!has(days, animal_id)) return 0;
  // With a cooldown of 3 and a hunt on day 5, this gives 3 on day 5, 2 on day 6, 1 on day 7 and 0
  // from day 8 on.
  return std::max<int64_t>(0, cooldown - (today - get_int(days, animal_id, 0)));
}

HuntingSystem::Gate HuntingSystem::animal_gate(const Value& state, const std::string& animal_id,
                                               const std::string& preferred) const {
  Gate gate;
  // The id must belong to a known animal, as the pointer is used without a test. begin_gate
  // refuses unknown ids before it calls this, and the snapshots pass ids taken from _animals.
  const Value& a = *animal(animal_id);
  const std::string name = animal_name(animal_id);
  const int64_t unlock_day = get_int(a, "unlock_day", 1);
  if (today_of(state) < unlock_day) {
    // The only branch that marks the day as not come yet. A storm or a missing tool refuses the
    // hunt too but leaves this flag alone, so preview_begin can tell the cases apart.
    gate.day_unlocked = false;
    gate.refusal = refusal(HIDING_TITLE, fmt(LOCKED_BODY, unlock_day, name));
  } else if (closing_weather(weather_of(state))) {
    gate.refusal = refusal(STORM_TITLE, STORM_BODY);
  } else if (const std::string tool = choose_tool(state, a, preferred); tool.empty()) {
    gate.refusal = refusal(NO_TOOL_TITLE, fmt(NO_TOOL_BODY, name));
  } else {
    // The tool is set only when nothing refuses. build_begin stores this choice in the session, so
    // it may differ from the one the command asked for.
    gate.tool_id = tool;
    gate.title = ENTER_TITLE;
    gate.body = fmt(ENTER_BODY, tool_name(tool), name);
  }
  if (gate.refusal) {
    // A refused gate shows its refusal's words, so that previews and cards can read title and body
    // without asking which case it was.
    gate.title = gate.refusal->title;
    gate.body = gate.refusal->body;
  }
  return gate;
}

HuntingSystem::Gate HuntingSystem::begin_gate(const Value& state, const Value& command) const {
  // Refusals about the ground come first, from the widest to the narrowest, and then those of
  // animal_gate. The first match wins: an animal hunted today gets the "hunted" text even though
  // its cooldown is running as well. The unknown-animal row has to stay ahead of animal_gate,
  // which dereferences the animal.
  const Value s = section(state);
  const std::string id = member_text_or(command, "animal_id", DEFAULT_ANIMAL);
  const std::string name = animal_name(id);
  Verdict ground;
  if (hunt_open(s)) {
    ground = refusal(GROUND_BUSY_TITLE, GROUND_BUSY_BODY);
  } else if (animal(id) == nullptr) {
    ground = refusal(UNKNOWN_ANIMAL_TITLE, UNKNOWN_ANIMAL_BODY);
  } else if (list_has_text(value_ref(s, "daily_hunted_animals"), id)) {
    ground = refusal(HUNTED_TITLE, fmt(HUNTED_BODY, name));
  } else if (const int64_t left = cooldown_left(s, id, today_of(state)); left > 0) {
    ground = refusal(HIDING_TITLE, fmt(HIDING_BODY, name, left));
  } else if (get_int(s, "daily_attempts_remaining", 0) <= 0) {
    ground = refusal(RESTING_TITLE, RESTING_BODY);
  }
  if (ground) {
    Gate gate;
    // Marks a refusal by the ground, as opposed to one by the animal's day, the weather or the
    // tools. preview_begin then leaves out the day and tool fields, which were not worked out.
    gate.blocked = true;
    gate.title = ground->title;
    gate.body = ground->body;
    // Moved last, because title and body are read from the same refusal just above.
    gate.refusal = std::move(ground);
    return gate;
  }
  return animal_gate(state, id, member_text(command, "tool_id"));
}

// The open hunt's refusals shared by strike, resolve, escape and abandon: no
// hunt, or another hunt's id.
Verdict HuntingSystem::open_hunt_refusal(const Value& s, const Value& command, const char* idle_body,
                                         const char* mismatch_body) const {
  const Value& session = dict_ref(s, "active_session");
  if (session.empty()) return refusal(EMPTY_GROUND_TITLE, idle_body);
  // A command without a session id is taken to mean the hunt now open. Only an id that is given
  // and differs is refused.
  const std::string asked = member_text(command, "session_id");
  if (!asked.empty() && asked != member_text(session, "id")) return refusal(MISMATCH_TITLE, mismatch_body);
  return {};
}

// ============================================================================
// Begin
// ============================================================================

Verdict HuntingSystem::check_begin(const Value& state, const Value& command) const {
  return begin_gate(state, command).refusal;
}

// The gate's words (a refusal's own when refused); beside them, past the
// ground's refusals, whether the animal's day has come and the tool it takes.
Value HuntingSystem::preview_begin(const Value& state, const Value& command, const Verdict&) const {
  // Runs the gate again instead of using the verdict passed in, because it needs the title, the
  // tool and the day flag, not just the refusal.
  const Gate gate = begin_gate(state, command);
  Value out{{"title", gate.title}, {"body", gate.body}};
  if (gate.blocked) return out;
  out["day_unlocked"] = gate.day_unlocked;
  if (!gate.refusal) out["tool_id"] = gate.tool_id;
  return out;
}

Value HuntingSystem::build_begin(const Value& state, const Value& command, Value&) const {
  const Value s = section(state);
  // The gate is worked out a second time for the tool it chose. On the same state and command it
  // gives the answer check_begin saw, so the tool is set by the time it is used here.
  const Gate gate = begin_gate(state, command);
  const std::string id = member_text_or(command, "animal_id", DEFAULT_ANIMAL);
  const Value& a = *animal(id);
  const std::string name = animal_name(id);
  const int64_t today = today_of(state);
  // The daily reset does not touch the counter, so a later hunt gets a new id. With a stored
  // counter of 3 on day 12 the id is "hunt_12_4". Ids have to differ, because the completed list
  // and the fallback rolls both go by them.
  const int64_t counter = get_int(s, "session_counter", 0) + 1;
  const std::string session_id = fmt("hunt_%d_%d", today, counter);
  const std::string mode = tool_mode(gate.tool_id);
  const int64_t health = get_int(a, "health", 1);
  // The session holds its own copy of name, tool, mode, health and escape time. "fatigue_level"
  // takes the fatigue from before this hunt: the first hunt of a day has 0, the second 1. The
  // change below then raises "recent_fatigue" for the next one.
  const Value session{{"id", session_id},
                      {"animal_id", id},
                      {"animal_name", name},
                      {"tool_id", gate.tool_id},
                      {"mode", mode},
                      {"health", health},
                      {"max_health", health},
                      {"escape_seconds", get_int(a, "escape_seconds", 10)},
                      {"action_count", 0},
                      {"quality_total", 0.0},
                      {"fatigue_level", std::max<int64_t>(0, get_int(s, "recent_fatigue", 0))},
                      {"ready_to_resolve", health <= 0}};
  // The cooldown starts when the hunt begins, whatever its outcome. The whole record is copied and
  // sent, because a change replaces each key as a whole.
  Value days = get_dict(s, "animal_attempt_days");
  days[id] = today;
  // The attempt is spent here and not at the end, so closing a hunt takes no further attempt.
  // SIZE_MAX means the hunted list has no cap of its own; the daily reset or a track refresh
  // empties it.
  Value change{
      {"active_session", session},
      {"session_counter", counter},
      {"daily_attempts_remaining", std::max<int64_t>(0, get_int(s, "daily_attempts_remaining", 0) - 1)},
      {"recent_fatigue", get_int(s, "recent_fatigue", 0) + 1},
      {"daily_hunted_animals", bounded_append(value_ref(s, "daily_hunted_animals"), id, SIZE_MAX)},
      {"animal_attempt_days", std::move(days)}};
  const char* body = mode == "unarmed" ? BEGIN_BODY_UNARMED
                     : mode == "bow"   ? BEGIN_BODY_BOW
                                       : BEGIN_BODY_SPEAR;
  Value result = hunting_result(fmt(BEGIN_TITLE, name), body, words({name, tool_name(gate.tool_id)}));
  result["session_id"] = session_id;
  Value out = accepted_with_narration(Value{{"hunting_change", std::move(change)}}, std::move(result));
  return out;
}

// ============================================================================
// Strike
// ============================================================================

Verdict HuntingSystem::check_act(const Value& state, const Value& command) const {
  const Value s = section(state);
  if (Verdict v = open_hunt_refusal(s, command, ACT_IDLE_BODY, ACT_MISMATCH_BODY)) return v;
  // Once health is 0, only the closing commands move the hunt on. A further strike would still
  // change the average quality, and with it the capture chance.
  if (get_int(dict_ref(s, "active_session"), "health", 0) <= 0)
    return refusal(ACT_SPENT_TITLE, ACT_SPENT_BODY);
  return {};
}

namespace {

// The offer while the row passes; a refused row shows the table's refusal.
Value titled_preview(const Verdict& verdict, const char* title, const char* body) {
  if (verdict) return Value::object();
  return Value{{"title", title}, {"body", body}};
}

}  // namespace

Value HuntingSystem::preview_act(const Value&, const Value&, const Verdict& verdict) const {
  return titled_preview(verdict, ACT_PREVIEW_TITLE, ACT_PREVIEW_BODY);
}

Value HuntingSystem::build_act(const Value& state, const Value& command, Value&) const {
  const Value s = section(state);
  Value session = get_dict(s, "active_session");
  // The quality comes with the command, so it is held to 0..1 before it sets the damage or enters
  // the average.
  const double q = std::clamp(get_float(command, "quality", DEFAULT_QUALITY), 0.0, 1.0);
  const std::string mode = get_string(session, "mode");
  // A bow does 4 to 11, a spear 3 to 9, anything else 1. A bow shot of quality 0.8 gives 4 + 5.6 =
  // 9.6, rounded to 10. For bare hands the quality does not change the damage, but it still counts
  // towards the capture chance.
  const int64_t damage = mode == "bow"     ? round_to_int(4.0 + 7.0 * q)
                         : mode == "spear" ? round_to_int(3.0 + 6.0 * q)
                                           : 1;
  // Health stops at 0: 6 left and a hit of 10 gives 0, not -4. The result still reports the full
  // 10 as damage.
  const int64_t health = std::max<int64_t>(0, get_int(session, "health", 0) - damage);
  session["health"] = health;
  session["action_count"] = get_int(session, "action_count", 0) + 1;
  session["quality_total"] = get_float(session, "quality_total", 0.0) + q;
  // Follows from health and is stored for readers of the session. check_resolve tests the health
  // itself, so the two must be written together.
  session["ready_to_resolve"] = health <= 0;
  const std::string id = member_text(session, "id");
  const std::string name = session_name(session);
  Value result = hunting_result(ACT_TITLE, fmt(ACT_BODY, name, health, get_int(session, "max_health", 1)),
                                words({ACT_EMPHASIS}));
  result["session_id"] = id;
  result["damage"] = damage;
  result["ready_to_resolve"] = health <= 0;
  // The effects hold only the changed session. Unlike begin and abandon, a strike passes no
  // narration along.
  return accepted(Value{{"hunting_change", Value{{"active_session", std::move(session)}}}},
                  std::move(result));
}

// ============================================================================
// Resolve and escape
// ============================================================================

Verdict HuntingSystem::check_resolve(const Value& state, const Value& command) const {
  const Value s = section(state);
  const std::string asked = member_text(command, "session_id");
  // This has to come before the shared refusals: a repeated resolve finds the ground empty and
  // would otherwise be told that there is nothing to settle. While another hunt is open, an old id
  // gets the mismatch refusal instead.
  if (!hunt_open(s) && !asked.empty() && list_has_text(value_ref(s, "completed_session_ids"), asked))
    return refusal(PAID_TITLE, PAID_BODY);
  if (Verdict v = open_hunt_refusal(s, command, RESOLVE_IDLE_BODY, RESOLVE_MISMATCH_BODY)) return v;
  if (get_int(dict_ref(s, "active_session"), "health", 0) > 0)
    return refusal(STRUGGLING_TITLE, STRUGGLING_BODY);
  return {};
}

Verdict HuntingSystem::check_escape(const Value& state, const Value& command) const {
  const Value s = section(state);
  const std::string asked = member_text(command, "session_id");
  if (!hunt_open(s) && !asked.empty() && list_has_text(value_ref(s, "completed_session_ids"), asked))
    return refusal(PAID_TITLE, PAID_BODY);
  // No test of health, unlike check_resolve: the animal can get away at any point of an open hunt.
  return open_hunt_refusal(s, command, RESOLVE_IDLE_BODY, RESOLVE_MISMATCH_BODY);
}

Value HuntingSystem::preview_resolve(const Value&, const Value&, const Verdict& verdict) const {
  return titled_preview(verdict, RESOLVE_PREVIEW_TITLE, RESOLVE_PREVIEW_BODY);
}

Value HuntingSystem::preview_escape(const Value&, const Value&, const Verdict& verdict) const {
  return titled_preview(verdict, ESCAPE_PREVIEW_TITLE, ESCAPE_PREVIEW_BODY);
}

Value HuntingSystem::build_resolve(const Value& state, const Value& command, Value& rolls) const {
  return close_hunt(state, command, rolls, false);
}

Value HuntingSystem::build_escape(const Value& state, const Value& command, Value& rolls) const {
  return close_hunt(state, command, rolls, true);
}

double HuntingSystem::success_chance(const Value& s, const Value& session, const std::string& weather) const {
  const Value* a = animal(member_text(session, "animal_id"));
  const Value& tools = a != nullptr ? dict_ref(*a, "tools") : Value::object();
  // The base chance is the number the animal lists for the session's tool. An unknown animal or an
  // unlisted tool gives 0.2, and close_hunt uses the same fallback when it names the reasons for a
  // loss.
  const double base = get_float(tools, member_text(session, "tool_id"), 0.2);
  const double avg = average_quality(session);
  // A session without its own fatigue level falls back to the section's count, less 1, because
  // beginning this hunt has already added itself to that count.
  const int64_t fatigue = has(session, "fatigue_level")
                              ? get_int(session, "fatigue_level", 0)
                              : std::max<int64_t>(0, get_int(s, "recent_fatigue", 0) - 1);
  double weather_term = 0.0;
  if (weather == "clear" || weather == "sunny") weather_term = 0.05;
  if (rainy(weather)) weather_term = -0.08;
  // Quality moves the chance from -0.15 at average 0 to +0.12 at average 1. With base 0.6, average
  // 0.8, skill 2, injury 1, fatigue 1 and rain, this is 0.6 + 0.066 + 0.04 - 0.06 - 0.05 - 0.08 =
  // 0.516.
  const double chance = base + (-0.15 + 0.27 * avg) +
                        0.02 * static_cast<double>(get_int(s, "hunting_skill", 0)) -
                        0.06 * static_cast<double>(get_int(s, "injury_level", 0)) -
                        0.05 * static_cast<double>(fatigue) + weather_term;
  // The limits apply to the finished sum, so a large skill can still make up for injury and
  // fatigue before the cap cuts in.
  return std::clamp(chance, MIN_CHANCE, MAX_CHANCE);
}

double HuntingSystem::take_roll(Value& rolls, const std::string& session_id, int64_t salt) {
  // Given rolls are used from the front and removed from the caller's list, so the order of the
  // calls decides which roll serves which purpose.
  if (rolls.is_array() && !rolls.empty()) {
    const double roll = as_float(rolls.front(), 0.0);
    rolls.erase(rolls.begin());
    // Kept just below 1: the loot formula multiplies the roll by the number of possible amounts,
    // and a full 1.0 would land one past the last.
    return std::clamp(roll, 0.0, 0.999999);
  }
  // With no rolls given, the roll comes from the session id and the salt, so the same hunt gets
  // the same result each time it is worked out. The salt separates the rolls of one hunt: 0 is the
  // capture, 1 and up the loot. A hash of 1234567 gives 0.234567.
  const uint32_t hashed = stable_hash(fmt("%s:%d", session_id, salt));
  return static_cast<double>(hashed % 1000000u) / 1000000.0;
}

Value HuntingSystem::close_hunt(const Value& state, const Value& command, Value& rolls, bool escape) const {
  Value s = section(state);
  const Value session = get_dict(s, "active_session");
  const std::string id = member_text(session, "id");
  const std::string animal_id = member_text(session, "animal_id");
  const std::string name = session_name(session);
  const std::string weather = weather_of(state);
  const double chance = success_chance(s, session, weather);
  // An escape takes no roll from the list and reports 1.0. The capture below also tests the flag,
  // so it does not depend on that number.
  const double roll = escape ? 1.0 : take_roll(rolls, id, 0);
  // Strictly less: a roll equal to the chance loses.
  const bool captured = !escape && roll < chance;
  const double avg = std::clamp(average_quality(session), 0.0, 1.0);
  const int64_t health = std::max<int64_t>(0, get_int(session, "health", 0));
  const int64_t max_health = std::max<int64_t>(1, get_int(session, "max_health", 1));
  const Value* a = animal(animal_id);

  Value rewards = Value::object();
  Value flags = get_dict(s, "first_capture_flags");
  int64_t injury = get_int(s, "injury_level", 0);
  int64_t energy = 0;
  std::string reason;
  std::string title;
  std::string body;
  Value emphasis;
  if (captured) {
    int64_t salt = 1;
    std::vector<std::string> parts;
    const Value loot = a != nullptr ? get_dict(*a, "rewards") : Value::object();
    for (const auto& [item, range] : loot.items()) {
      // A reward is either a [low, high] pair or a single number; a single number serves as both
      // ends.
      const int64_t lo = range.is_array() && !range.empty() ? as_int(range[0]) : as_int(range);
      const int64_t hi = range.is_array() && range.size() > 1 ? as_int(range[1]) : lo;
      // Each item takes its roll even if its amount turns out to be 0, so the items after it keep
      // their own rolls and salts. Adding a reward to an animal can therefore shift the rolls of
      // the items that follow.
      const double r = take_roll(rolls, id, salt++);
      // Spreads the roll evenly over the whole amounts from low to high. For [2, 4] a roll of 0.5
      // gives 2 + floor(1.5) = 3, and 0.999999 gives 4. The upper bound is never below `lo`, which
      // std::clamp requires; a reversed pair such as [3, 1] ends at 3.
      const int64_t amount = std::clamp<int64_t>(
          lo + static_cast<int64_t>(std::floor(r * static_cast<double>(hi - lo + 1))), lo, std::max(lo, hi));
      // Amounts of 0 appear neither in the rewards nor in the text.
      if (amount <= 0) continue;
      rewards[item] = amount;
      parts.push_back(item_name(item) + std::to_string(amount));
    }
    flags[animal_id] = true;
    title = fmt(CAPTURE_TITLE, name);
    body = fmt(CAPTURE_BODY, name, join(parts, "、"));
    emphasis = words({name, CAPTURE_EMPHASIS});
  } else {
    // From here on the lost roll and the escape share one path: the texts differ, but both end
    // with the animal's failure costs.
    const char* word = quality_word(avg);
    if (!escape) {
      reason = "capture_check";
      std::vector<std::string> factors;
      if (avg < 0.72)
        factors.emplace_back(FACTOR_TIMING);
      else if (avg < 0.92)
        factors.emplace_back(FACTOR_NEAR);
      const Value& tools = a != nullptr ? dict_ref(*a, "tools") : Value::object();
      const double base = get_float(tools, member_text(session, "tool_id"), 0.2);
      const std::string tool = tool_name(member_text(session, "tool_id"));
      // Below 0.65 the tool is called weak, from 0.65 up to 0.8 risky, and from 0.8 on it is not
      // mentioned. A base of 0.7 is risky.
      if (base < 0.65)
        factors.push_back(fmt(FACTOR_TOOL_WEAK, tool));
      else if (base < 0.8)
        factors.push_back(fmt(FACTOR_TOOL_RISK, tool));
      if (get_int(session, "fatigue_level", 0) > 0) factors.emplace_back(FACTOR_FATIGUE);
      // Still the injury from before this loss, the one the chance was reckoned with; this hunt's
      // own injury is added further down.
      if (injury > 0) factors.emplace_back(FACTOR_INJURY);
      if (rainy(weather)) factors.emplace_back(FACTOR_RAIN);
      // Keeps the text from ending in an empty list when nothing stood out and the roll alone
      // decided.
      if (factors.empty()) factors.emplace_back(FACTOR_NONE);
      body = fmt(LOST_ROLL_TEXT, name, word, round_to_int(chance * 100.0), round_to_int(roll * 100.0),
                 join(factors, "、"));
    } else if (member_text(command, "reason") == "alert") {
      reason = "alert";
      // The alert serves the text only and is held to 0..100; a command without it shows 100.
      const int64_t alert = std::clamp<int64_t>(get_int(command, "alert", 100), 0, 100);
      body = fmt(ALERT_TEXT, alert, name, health, max_health, word);
    } else {
      // Any reason other than "alert", a missing one included, counts as time running out.
      reason = "time";
      body = fmt(TIME_TEXT, name, health, max_health, word);
    }
    title = ESCAPED_TITLE;
    emphasis = words({ESCAPED_EMPHASIS});
    const Value& failure = a != nullptr ? dict_ref(*a, "failure") : Value::object();
    // Passed on with the sign the animal's record gives it. An animal without a failure record
    // costs no energy and adds no injury.
    energy = get_int(failure, "energy", 0);
    injury = std::clamp<int64_t>(injury + get_int(failure, "injury", 0), 0, MAX_INJURY_LEVEL);
  }

  // Writing the empty session and the completed id in one change is what lets check_resolve and
  // check_escape recognise a repeat. The completed list is capped, so an id pushed out of it gets
  // the empty-ground refusal instead. Only a capture raises the skill.
  Value change{{"active_session", Value::object()},
               {"completed_session_ids",
                bounded_append(value_ref(s, "completed_session_ids"), id, COMPLETED_SESSIONS_LIMIT)},
               {"first_capture_flags", std::move(flags)},
               {"hunting_skill", get_int(s, "hunting_skill", 0) + (captured ? 1 : 0)},
               {"injury_level", injury}};
  // `emphasis` is moved into the result here, so the narration below reads it back from there.
  Value result = hunting_result(title, body, std::move(emphasis));
  result["blocked"] = false;
  result["outcome"] = captured ? "captured" : "escaped";
  result["hunt_success"] = captured;
  result["session_id"] = id;
  result["failure_reason"] = reason;
  result["remaining_health"] = get_int(session, "health", 0);
  result["max_health"] = get_int(session, "max_health", 1);
  result["quality_average"] = avg;
  result["chance"] = chance;
  result["roll"] = roll;
  // Copied, not moved, because the inventory change below still needs the rewards. That later move
  // has to stay after this line.
  result["rewards"] = rewards;
  Value effects{{"hunting_change", std::move(change)},
                {"narration", success_result(title, body, get_value(result, "emphasis"))}};
  // Empty rewards and zero energy add no effect at all, so an escape leaves the inventory out of
  // the change.
  if (!rewards.empty()) effects["inventory_change"] = std::move(rewards);
  if (energy != 0) effects["resource_change"] = Value{{"energy", energy}};
  return accepted(std::move(effects), std::move(result));
}

// ============================================================================
// Abandon
// ============================================================================

Verdict HuntingSystem::check_abandon(const Value& state, const Value& command) const {
  return open_hunt_refusal(section(state), command, ABANDON_IDLE_BODY, ABANDON_MISMATCH_BODY);
}

Value HuntingSystem::preview_abandon(const Value&, const Value&, const Verdict& verdict) const {
  return titled_preview(verdict, ABANDON_PREVIEW_TITLE, ABANDON_PREVIEW_BODY);
}

// Nothing is paid and nothing is charged, and the hunt is not recorded as closed.
Value HuntingSystem::build_abandon(const Value& state, const Value&, Value&) const {
  // The section is a temporary that lasts only to the end of this statement, so the id is kept as
  // a string of its own and not as a reference into it.
  const std::string id = member_text(dict_ref(section(state), "active_session"), "id");
  Value result = hunting_result(ABANDON_TITLE, ABANDON_BODY, words({ABANDON_EMPHASIS}));
  result["session_id"] = id;
  // Only the session is cleared. The attempt, the fatigue, the hunted mark and the cooldown day
  // were written when the hunt began, and they stay.
  return accepted_with_narration(Value{{"hunting_change", Value{{"active_session", Value::object()}}}},
                                 std::move(result));
}

// ============================================================================
// Track refresh
// ============================================================================

// The id is trimmed once, and that text is both checked and stored; it pays
// only when the ad service recorded it as watched and not yet used.
Verdict HuntingSystem::check_refresh(const Value& state, const Value& command) const {
  const Value s = section(state);
  const std::string transaction = trim(member_text(command, "transaction_id"));
  if (transaction.empty()) return refusal(NO_RECEIPT_TITLE, NO_RECEIPT_BODY);
  // Asked before the reward check, so a transaction already paid out gets its own text instead of
  // the "unconfirmed" one.
  if (list_has_text(value_ref(s, "processed_reward_transactions"), transaction))
    return refusal(HONOURED_TITLE, HONOURED_BODY);
  if (hunt_open(s)) return refusal(GROUND_BUSY_TITLE, REFRESH_BUSY_BODY);
  // Refused only when both hold: nothing hunted today and no attempt missing. One hunted animal or
  // one spent attempt is enough to let the refresh through.
  if (array_ref(s, "daily_hunted_animals").empty() &&
      get_int(s, "daily_attempts_remaining", 0) >= _daily_attempts)
    return refusal(TRACKS_FULL_TITLE, TRACKS_FULL_BODY);
  // With no reward check installed every refresh is refused. The call comes last, so the service
  // is asked only when nothing else stands in the way.
  if (!_reward_check || !_reward_check(transaction)) return refusal(UNCONFIRMED_TITLE, UNCONFIRMED_BODY);
  return {};
}

Value HuntingSystem::preview_refresh(const Value&, const Value&, const Verdict& verdict) const {
  return titled_preview(verdict, REFRESH_PREVIEW_TITLE, REFRESH_PREVIEW_BODY);
}

Value HuntingSystem::build_refresh(const Value& state, const Value& command, Value&) const {
  const Value s = section(state);
  // Trimmed the same way as in check_refresh; otherwise " a1" and "a1" would be stored as two
  // transactions.
  const std::string transaction = trim(member_text(command, "transaction_id"));
  // Attempts are set to the full daily number, not added to what is left. Emptying the attempt
  // days also lifts cooldowns of several days, which the daily reset does not do. Fatigue, skill
  // and injury stay as they are.
  Value change{{"daily_attempts_remaining", _daily_attempts},
               {"daily_hunted_animals", Value::array()},
               {"animal_attempt_days", Value::object()},
               {"processed_reward_transactions", bounded_append(value_ref(s, "processed_reward_transactions"),
                                                                transaction, PROCESSED_TRANSACTIONS_LIMIT)}};
  return accepted_with_narration(
      Value{{"hunting_change", std::move(change)}},
      hunting_result(REFRESH_TITLE, REFRESH_BODY, words({"兽踪刷新", "每种一次"})));
}

// ============================================================================
// The day step, the change key and the read model
// ============================================================================

// Only a hunt open across midnight needs this: without one the normal form
// already reads the new day as reset.
Value HuntingSystem::daily_effects(const Value& state, const Value&) const {
  const int64_t today = today_of(state);
  // Read in place: the normal form keeps another day only while a hunt is open.
  const Value& held = value_ref(state, "hunting");
  // A section without "attempt_day" reads as today's and gives no effect.
  if (get_int(held, "attempt_day", today) == today || !hunt_open(held)) return Value::object();
  // The same four fields that normalized resets, so a field added to one belongs in the other. The
  // open session is not in the change and goes on with the fatigue it began with.
  return Value{{"hunting_change", Value{{"attempt_day", today},
                                        {"daily_attempts_remaining", _daily_attempts},
                                        {"recent_fatigue", 0},
                                        {"daily_hunted_animals", Value::array()}}}};
}

void HuntingSystem::apply_section_change(Value& state, const Value& change) const {
  Value s = section(state);
  if (change.is_object()) {
    // Each key is replaced whole, not merged. A change to "active_session" must carry the full
    // record, and an empty one closes the hunt. A change that is not an object leaves only the
    // normalising.
    for (const auto& [key, value] : change.items()) s[key] = value;
  }
  // Normalised again after the change, because closing a hunt can make a waiting reset due: a hunt
  // from day 4 closed on day 5 holds the reset back until its session is empty.
  state["hunting"] = normalized(s, today_of(state));
}

const SectionReads& HuntingSystem::overview_reads() const {
  // Built once and shared. A snapshot that comes to read another section of the state needs that
  // section added here too.
  static const SectionReads reads = section_reads(
      {"hunting", "inventory", "weather", "energy", "story_flags", "unlocks", "squad", "roster"},
      {&clock_reads()});
  return reads;
}

HuntingSystem::Card HuntingSystem::card_of(const Value& state, const Value& s, const Value& hunted,
                                           const Value& a, const std::string& id, int64_t today,
                                           int64_t attempts) const {
  // Applies the conditions of begin_gate to one card, except for an open hunt, which `available`
  // does not take into account. The hunted list and the attempts are passed in, so the caller can
  // hand over the values of a new day without changing the section.
  Card card;
  card.gate = animal_gate(state, id, "");
  card.hunted = list_has_text(hunted, id);
  card.left = cooldown_left(s, id, today);
  card.unlocked = today >= get_int(a, "unlock_day", 1);
  // All four must hold: the gate lets the animal through, an attempt is left, it was not hunted
  // today and no cooldown runs.
  card.available = !card.gate.refusal && attempts > 0 && !card.hunted && card.left == 0;
  // Starts with the gate's text, which for an open gate is the one about entering. Hunted today
  // replaces it, and otherwise a running cooldown does.
  card.blocked_text = card.gate.body;
  // The name only where a text shows it: most cards wait on the gate's body.
  if (card.hunted)
    card.blocked_text = fmt(CARD_HUNTED, animal_name(id));
  else if (card.left > 0)
    card.blocked_text = fmt(CARD_HIDING, animal_name(id), card.left);
  return card;
}

// The panel's few values of each card: no names, tools or texts it does not show.
Value HuntingSystem::collection_snapshot(const Value& state) const {
  // A section in shape is read where it lies, a new day's reset read as done:
  // every panel after a rest would copy it otherwise.
  static const Value none_hunted = Value::array();
  const int64_t today = today_of(state);
  // Declared out here because `s` may point to it until the end of the method.
  Value copy;
  const Value* s = &value_ref(state, "hunting");
  bool reset = false;
  if (in_shape(*s)) {
    // The reset is only noted, not written. The two values it would change for the cards are
    // swapped in below; the section itself stays as it lies in the state.
    reset = day_reset_due(*s, today);
  } else {
    copy = section(state);
    s = &copy;
  }
  const int64_t attempts = reset ? _daily_attempts : get_int(*s, "daily_attempts_remaining", 0);
  const Value& hunted = reset ? none_hunted : value_ref(*s, "daily_hunted_animals");
  Value animals = Value::array();
  auto& cards = animals.get_ref<Value::array_t&>();
  cards.reserve(_animals.size());
  for (const Value& a : _animals) {
    const std::string id = member_text(a, "id");
    // On a new day `*s` still holds yesterday's values, which does no harm: card_of reads only the
    // cooldown days from it, and the reset leaves those alone.
    Card card = card_of(state, *s, hunted, a, id, today, attempts);
    // Fresh records of distinct keys: appended without a search each.
    Value& out = cards.emplace_back(Value::object());
    reserve_members(out, 3);
    add_member(out, "unlocked", card.unlocked);
    add_member(out, "available", card.available);
    add_member(out, "blocked_text", std::move(card.blocked_text));
  }
  Value out = Value::object();
  reserve_members(out, 2);
  add_member(out, "daily_attempts_remaining", attempts);
  add_member(out, "animals", std::move(animals));
  return out;
}

Value HuntingSystem::build_snapshot(const Value& state) const {
  // Works on the normalised copy, so a new day's reset is already in the values read below and
  // needs no special case as in collection_snapshot.
  const Value s = section(state);
  const int64_t today = today_of(state);
  const int64_t attempts = get_int(s, "daily_attempts_remaining", 0);
  Value animals = Value::array();
  for (const Value& a : _animals) {
    const std::string id = member_text(a, "id");
    const std::string name = animal_name(id);
    Card card = card_of(state, s, value_ref(s, "daily_hunted_animals"), a, id, today, attempts);
    std::vector<std::string> tool_names;
    // Lists every tool the animal can be hunted with, held or not. The one that would be used now
    // is "tool_id", which stays empty while the gate refuses.
    for (const auto& [tool, chance] : dict_ref(a, "tools").items()) tool_names.push_back(tool_name(tool));
    animals.push_back(Value{{"id", id},
                            {"name", name},
                            {"unlocked", card.unlocked},
                            {"available", card.available},
                            {"health", get_int(a, "health", 1)},
                            {"escape_seconds", get_int(a, "escape_seconds", 10)},
                            {"tool_id", card.gate.tool_id},
                            {"mode", card.gate.refusal ? std::string() : tool_mode(card.gate.tool_id)},
                            {"tool_text", join(tool_names, " / ")},
                            {"hunted_today", card.hunted},
                            {"cooldown_days_left", card.left},
                            {"blocked_text", std::move(card.blocked_text)}});
  }
  const Value& inventory = dict_ref(state, "inventory");
  // The three tools a player can own. The pair of bow and spear is missing because it follows from
  // holding both.
  Value tools = Value::array({Value{{"id", "unarmed"}, {"name", tool_name("unarmed")}, {"owned", true}},
                              Value{{"id", "simple_bow"},
                                    {"name", tool_name("simple_bow")},
                                    {"owned", get_int(inventory, "simple_bow", 0) > 0}},
                              Value{{"id", "simple_spear"},
                                    {"name", tool_name("simple_spear")},
                                    {"owned", get_int(inventory, "simple_spear", 0) > 0}}});
  return Value{{"daily_attempts_remaining", attempts},
               {"hunting_skill", get_int(s, "hunting_skill", 0)},
               {"injury_level", get_int(s, "injury_level", 0)},
               {"animals", std::move(animals)},
               {"active_session", get_dict(s, "active_session")},
               {"tools", std::move(tools)},
               {"weather", weather_of(state)}};
}

}  // namespace tv
