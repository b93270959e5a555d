/*
 * Derives prestige stage, village mood, supporters and gossip from the state, and answers four
 * commands by which the player works on the village's opinion. The constructor fixes thresholds,
 * speakers and texts from balance and templates, and later calls only read them. For the three
 * word commands, check_word refuses through blocked_reason, then preview_word and build_word take
 * their content from action_spec. The builders don't touch the state: they return effects and a
 * result for the caller to apply. build_word can't refuse, so the check has to come before it.
 */
#include "ui/gameplay/reputation/ReputationSystem.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

using namespace kit;

// None takes a roll or costs time.
const CommandTable<ReputationSystem>& ReputationSystem::command_table() {
  // The type strings must stay equal to the SHOW_HARVEST, REPLY_GOSSIP and COMFORT_QINGYI
  // constants below, since specs and gates are chosen by comparing with those. A null check means
  // the command has no gate of its own.
  static const CommandTable<ReputationSystem> table{
      {"reputation.show_harvest", &ReputationSystem::check_word, &ReputationSystem::build_word,
       &ReputationSystem::preview_word},
      {"reputation.reply_gossip", &ReputationSystem::check_word, &ReputationSystem::build_word,
       &ReputationSystem::preview_word},
      {"reputation.comfort_qingyi", &ReputationSystem::check_word, &ReputationSystem::build_word,
       &ReputationSystem::preview_word},
      {"reputation.view_supporters", nullptr, &ReputationSystem::build_supporters,
       &ReputationSystem::preview_supporters},
  };
  return table;
}

namespace {

// --- Ids -------------------------------------------------------------------------
constexpr const char* SHOW_HARVEST = "reputation.show_harvest";
constexpr const char* REPLY_GOSSIP = "reputation.reply_gossip";
constexpr const char* COMFORT_QINGYI = "reputation.comfort_qingyi";
constexpr const char* SUPPORTERS_FLAG = "reputation_supporters_seen";

// --- Player-facing texts -------------------------------------------------------
constexpr const char* SHOW_HARVEST_TITLE = "红薯摆上茶案";
constexpr const char* SHOW_HARVEST_SOURCE = "展示红薯成果";
constexpr const char* SHOW_HARVEST_BODY =
    "你把刚起出的红薯摆到茶案上，土腥气里带着甜。王老汉半天没笑出来，只盯着薯皮发怔。";
constexpr const char* REPLY_GOSSIP_TITLE = "把闲话接回正道";
constexpr const char* REPLY_GOSSIP_SOURCE = "回应村民传闻";
constexpr const char* REPLY_GOSSIP_BODY =
    "你没和碎嘴人争急，只把草木灰、浅沟和薯苗的道理拆开说。茶馆里有人低下头，开始把嘲笑咽回去。";
constexpr const char* COMFORT_TITLE = "清漪眼里的戒备松了";
constexpr const char* COMFORT_SOURCE = "安抚%s";  // the wife
constexpr const char* COMFORT_BODY =
    "你没有拿名声压她，只把今晚的粮、水和后路一件件说清。%s沉默良久，终于把%s往你身边推近半步。";  // the
                                                                                                   // wife,
                                                                                                   // the
                                                                                                   // child
constexpr const char* EMPTY_SPEC_TITLE = "茶馆传声";
// The EMPTY_SPEC texts fill in for a spec that lacks a title, body or source, which can happen
// when balance replaces the built-in one.
constexpr const char* EMPTY_SPEC_BODY = "你在茶馆里把话递出去。";
constexpr const char* EMPTY_SPEC_SOURCE = "村头茶馆";

constexpr const char* REASON_ONCE_A_DAY = "今日这阵风已经借过，再说只会让茶客起疑。";
constexpr const char* REASON_NO_HARVEST = "手里还没有能堵住闲话的红薯实物，先让荒滩结出看得见的证据。";
constexpr const char* REASON_NO_ENERGY = "你眼前发虚，连一句稳话都撑不住，先留一口气。";
constexpr const char* REFUSED_TITLE = "暂不能借风";
constexpr const char* REFUSED_EMPHASIS = "暂不能";
constexpr const char* SUPPORTERS_PREVIEW_TITLE = "查看支持者";
constexpr const char* SUPPORTERS_TITLE = "愿听你说的人";
constexpr const char* SUPPORTERS_EMPHASIS = "愿听你说";
constexpr const char* SUPPORTERS_TAIL = "愿意先听你把荒年的活路说完。";
constexpr const char* NO_SUPPORTERS_BODY =
    "茶馆里还没有人敢明着站出来，但那些忽然安静下来的眼神，已经不全是嘲笑。";

constexpr const char* MOOD_HOSTILE = "村里仍把你当败家子的笑话。";
constexpr const char* MOOD_SHIFTING = "村头闲话开始松动，仍没人敢先站出来。";
constexpr const char* MOOD_HOPEFUL = "有人开始小声说，沈家也许真有转机。";
constexpr const char* MOOD_TURNED = "村里风向已变，越来越多人等着看你下一步。";

constexpr const char* GOSSIP_TITLE = "村里闲话";
// Said by a villager who has a template but no text line for the tier. A milestone without lines
// is left out instead.
constexpr const char* SILENT_LINE = "村头一时无话。";
constexpr const char* DEFAULT_SPEAKER = "村民";
constexpr const char* DEFAULT_AVATAR_TEXT = "民";
constexpr const char* TIME_JUST_NOW = "刚刚";
constexpr const char* TIME_DAYS_AGO = "%d日前";
constexpr const char* TIME_HOURS_AGO = "%d时前";

// Holds only the fixed texts of a stage; the numeric threshold lives in _thresholds because
// balance can replace it.
struct Stage {
  const char* name;
  const char* threshold_text;
};
// Entries run from lowest to highest and share their index with _thresholds, so the order matters
// to both prestige_stage and the ladder built in the constructor.
constexpr Stage STAGES[4] = {
    {"败家子", "旧名声"}, {"名声初显", "有人改口"}, {"名声小有", "村头松动"}, {"庄园主", "可立门户"}};

// --- Small helpers ---------------------------------------------------------------

Value built_in_spec(const std::string& type) {
  // The delta is what build_word reports, while npc_change travels as a separate effect. In the
  // three specs here delta equals the village_attitude change (8, 4 and 2), so change both numbers
  // together or the player is told a different figure.
  if (type == SHOW_HARVEST) {
    return Value{{"title", SHOW_HARVEST_TITLE},
                 {"source", SHOW_HARVEST_SOURCE},
                 {"delta", 8},
                 {"flag", "reputation_harvest_shown"},
                 {"npc_change", Value{{"village_attitude", 8}, {"王老汉", 6}, {"李婶", 4}}},
                 {"body", SHOW_HARVEST_BODY},
                 {"emphasis", Value::array({"红薯", "半天没笑"})}};
  }
  if (type == REPLY_GOSSIP) {
    return Value{{"title", REPLY_GOSSIP_TITLE},
                 {"source", REPLY_GOSSIP_SOURCE},
                 {"delta", 4},
                 {"flag", "reputation_gossip_replied"},
                 {"npc_change", Value{{"village_attitude", 4}, {"李婶", 5}}},
                 {"resource_change", Value{{"energy", -2}}},
                 {"body", REPLY_GOSSIP_BODY},
                 {"emphasis", Value::array({"拆开说", "咽回去"})}};
  }
  // The affection change is keyed by the raw id "vuz"; only the texts go through
  // PlayerFacingNames.
  if (type == COMFORT_QINGYI) {
    return Value{{"title", COMFORT_TITLE},
                 {"source", fmt(COMFORT_SOURCE, PlayerFacingNames::person_name("vuz"))},
                 {"delta", 2},
                 {"flag", "reputation_qingyi_comforted"},
                 {"npc_change", Value{{"village_attitude", 2}, {"vuz", 9}}},
                 {"resource_change", Value{{"energy", -2}}},
                 {"body", fmt(COMFORT_BODY, PlayerFacingNames::person_name("vuz"),
                              PlayerFacingNames::person_name("doz"))},
                 {"emphasis", Value::array({"一件件说清", "半步"})}};
  }
  return Value::object();
}

// A value that is present but not a number gives the default as well, so a malformed balance entry
// can't turn into a threshold.
int64_t whole_or(const Value& table, const char* key, int64_t def) {
  const Value* v = find(table, key);
  return v != nullptr && is_number(*v) ? as_int(*v) : def;
}

std::vector<std::string> name_list(const Value& table, const char* key, std::vector<std::string> def) {
  const Value* v = find(table, key);
  // Only an absent or non-array value brings the default back. An empty array is taken as it
  // stands, so balance can leave a day without speakers.
  if (v == nullptr || !v->is_array()) return def;
  std::vector<std::string> out;
  for (const Value& entry : *v) {
    if (entry.is_string()) out.push_back(entry.get<std::string>());
  }
  return out;
}

// Gossip has no neutral sentiment: a neutral speaker is shown as "doubt", and the other four tiers
// keep their names.
std::string sentiment_of_tier(const std::string& tier) { return tier == "neutral" ? "doubt" : tier; }

// The n-th of a list's text lines, counted round; null where it holds none.
// Read in place: the gossip picks one line a speaker, never the whole pool.
const std::string* line_at(const Value& list, size_t n) {
  size_t count = 0;
  for (const Value& entry : list) count += entry.is_string() ? 1 : 0;
  if (count == 0) return nullptr;
  // With 3 text lines, n = 7 leaves 1 and picks the second one. Entries that aren't text are
  // skipped in both loops, so the count and the walk agree and the walk finds a line whenever
  // count is above 0.
  size_t left = n % count;
  for (const Value& entry : list) {
    if (!entry.is_string()) continue;
    if (left-- == 0) return &entry.get_ref<const std::string&>();
  }
  return nullptr;
}

// The template record may be empty, as for a milestone speaker unknown to the templates; the
// avatar text then falls back to the default and the avatar is empty.
Value entry_for(const Value& template_record, const std::string& speaker, const std::string& line,
                const std::string& time, const std::string& sentiment) {
  // Room made first and each key appended: no search of the keys before.
  Value e = Value::object();
  reserve_members(e, 6);
  add_member(e, "avatar_text", get_string(template_record, "avatar_text", DEFAULT_AVATAR_TEXT));
  add_member(e, "avatar", get_string(template_record, "avatar", ""));
  add_member(e, "speaker", speaker);
  add_member(e, "content", line);
  add_member(e, "time", time);
  add_member(e, "sentiment", sentiment);
  return e;
}

}  // namespace

ReputationSystem::ReputationSystem(Value templates, const Value& balance, Value milestone_gossip)
    : _npcs(Value::object()),
      _milestones(milestone_gossip.is_object() ? std::move(milestone_gossip) : Value::object()),
      _action_specs(get_dict(balance, "action_specs")) {
  // templates was passed by value, so its npcs table can be moved out. Without a usable table no
  // villager speaks, because generate_gossip skips names that have no template.
  if (Value* npcs = find(templates, "npcs"); npcs != nullptr && npcs->is_object()) _npcs = std::move(*npcs);
  const Value thresholds = get_array(balance, "stage_thresholds");
  // The thresholds are replaced as a set or not at all: fewer than four, or a non-number among the
  // first four, keeps the values already in _thresholds. Entries after the fourth are ignored.
  if (thresholds.size() >= 4 &&
      std::all_of(thresholds.begin(), thresholds.begin() + 4, [](const Value& v) { return is_number(v); })) {
    for (size_t i = 0; i < 4; ++i) _thresholds[i] = as_int(thresholds[i]);
  }
  // The ladder reads the thresholds alone, fixed from here on: made once, copied into each overview.
  _stage_thresholds = Value::array();
  _stages = Value::array();
  for (size_t i = 0; i < 4; ++i) {
    _stage_thresholds.push_back(_thresholds[i]);
    Value stage = Value::object();
    reserve_members(stage, 3);
    add_member(stage, "name", STAGES[i].name);
    add_member(stage, "threshold", _thresholds[i]);
    add_member(stage, "threshold_text", STAGES[i].threshold_text);
    _stages.push_back(std::move(stage));
  }
  _offset = whole_or(balance, "prestige_offset", DEFAULT_PRESTIGE_OFFSET);
  const Value& npcs = dict_ref(balance, "gossip_npcs");
  _day1_speakers = name_list(npcs, "day1", {"王老汉", "李婶"});
  _day2_extra = name_list(npcs, "day2_extra", {"赵管家"});
  const Value& mood = dict_ref(balance, "village_mood_thresholds");
  // Each member is passed as its own default, so a key absent from balance keeps the value the
  // member was initialised with.
  _hostile_below = whole_or(mood, "hostile_below", _hostile_below);
  _shifting_below = whole_or(mood, "shifting_below", _shifting_below);
  _hopeful_below = whole_or(mood, "hopeful_below", _hopeful_below);
  const Value& tiers = dict_ref(balance, "attitude_tiers");
  _mock_below = whole_or(tiers, "mock_below", _mock_below);
  _doubt_below = whole_or(tiers, "doubt_below", _doubt_below);
  _neutral_below = whole_or(tiers, "neutral_below", _neutral_below);
  _support_below = whole_or(tiers, "support_below", _support_below);
}

// --- Prestige, tiers and mood --------------------------------------------------------

int64_t ReputationSystem::prestige_from_state(const Value& state) const {
  // A stored 0 is a real value and is returned, whereas a negative or non-numeric one leads to the
  // derived figure.
  if (const Value* stored = find(state, "prestige");
      stored != nullptr && is_number(*stored) && as_int(*stored) >= 0) {
    return as_int(*stored);
  }
  // With an offset of 50, an attitude of -30 gives 20, and one of -80 is held at 0, so prestige is
  // not negative on either path.
  return std::max<int64_t>(0, get_int(state, "village_attitude", DEFAULT_VILLAGE_ATTITUDE) + _offset);
}

std::string ReputationSystem::prestige_stage(int64_t prestige) const {
  // The first threshold is not tested, since everything under the second belongs to the lowest
  // stage. With thresholds 0, 20, 50 and 80, a prestige of 19 is still the first stage and 20 is
  // the second. The values must ascend, or a stage can't be reached.
  if (prestige < _thresholds[1]) return STAGES[0].name;
  if (prestige < _thresholds[2]) return STAGES[1].name;
  if (prestige < _thresholds[3]) return STAGES[2].name;
  return STAGES[3].name;
}

// Each bound is exclusive and tested from the low end, so they have to ascend. With bounds -20, 0,
// 30 and 60, an attitude of 29 is neutral, 30 is support and 60 is worship.
std::string ReputationSystem::attitude_tier(int64_t attitude) const {
  if (attitude < _mock_below) return "mock";
  if (attitude < _doubt_below) return "doubt";
  if (attitude < _neutral_below) return "neutral";
  if (attitude < _support_below) return "support";
  return "worship";
}

// Reads the village's attitude alone, with bounds of its own; the affections of single villagers
// and the tier bounds play no part.
std::string ReputationSystem::village_mood(const Value& state) const {
  const int64_t attitude = get_int(state, "village_attitude", DEFAULT_VILLAGE_ATTITUDE);
  if (attitude < _hostile_below) return MOOD_HOSTILE;
  if (attitude < _shifting_below) return MOOD_SHIFTING;
  if (attitude < _hopeful_below) return MOOD_HOPEFUL;
  return MOOD_TURNED;
}

int64_t ReputationSystem::attitude_of(const Value& state, const std::string& name) const {
  return attitude_from(state, find(dict_ref(state, "npc_affections"), name));
}

// A villager without a numeric affection is judged by the village's attitude. build_snapshot and
// supporters_body apply the same rule inline, with the village value read once, so a change here
// belongs there too.
int64_t ReputationSystem::attitude_from(const Value& state, const Value* own) {
  if (own != nullptr && is_number(*own)) return as_int(*own);
  return get_int(state, "village_attitude", DEFAULT_VILLAGE_ATTITUDE);
}

// --- Gossip ------------------------------------------------------------------------------

std::vector<std::string> ReputationSystem::speakers(int64_t day) const {
  std::vector<std::string> out = _day1_speakers;
  // Extra speakers join from the second day on. One who is already in the first list is skipped,
  // so the extras bring no second line from the same person.
  if (day >= 2) {
    for (const auto& name : _day2_extra) {
      if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    }
  }
  return out;
}

Value ReputationSystem::generate_gossip(const Value& state) const {
  // Lines are picked from the day and the position in the list, not at random, so repeated calls
  // on an unchanged state give the same gossip.
  const int64_t day = TimeProgressionSystem::absolute_day_from_state(state);
  Value entries = Value::array();
  for (const Value& item : array_ref(state, "recent_milestone_gossip")) {
    const Value& record = dict_ref(_milestones, get_string(item, "milestone_id"));
    if (record.empty()) continue;
    // The last valid day is included: with 3 valid days, a milestone of day 5 is still told on day
    // 8 (age 3) and gone on day 9.
    const int64_t age = day - get_int(item, "trigger_day", 0);
    // A trigger day after today (a rewound clock) has nothing to say yet.
    if (age < 0 || age > whole_or(record, "valid_days_after", DEFAULT_VALID_DAYS_AFTER)) continue;
    // The age chooses the line, so the story moves on daily and starts over when its lines run
    // out: with two lines, ages 0, 1 and 2 give the first, the second and the first again.
    const std::string* line = line_at(array_ref(record, "lines"), static_cast<size_t>(age));
    if (line == nullptr) continue;
    // The milestone's own record names the speaker first, then the state's item, then the default
    // villager.
    std::string speaker = get_string(record, "speaker");
    if (speaker.empty()) speaker = get_string(item, "speaker");
    if (speaker.empty()) speaker = DEFAULT_SPEAKER;
    const std::string time = age == 0 ? std::string(TIME_JUST_NOW) : fmt(TIME_DAYS_AGO, age);
    const std::string sentiment = get_string(record, "sentiment", "doubt");
    entries.push_back(entry_for(dict_ref(_npcs, speaker), speaker, *line, time, sentiment));
  }
  // Taken before villagers are added, because their hours continue from it: after 2 milestone
  // lines the first villager spoke 3 hours ago and the second 4.
  const int64_t milestone_count = static_cast<int64_t>(entries.size());

  const std::vector<std::string> names = speakers(day);
  for (size_t i = 0; i < names.size(); ++i) {
    const Value& tmpl = dict_ref(_npcs, names[i]);
    if (tmpl.empty()) continue;
    const std::string tier = attitude_tier(attitude_of(state, names[i]));
    const Value* list = find(tmpl, tier);
    // Only a tier without an array falls back to the neutral lines. An empty array counts as given
    // and leads to the silent line, and the sentiment follows the real tier in either case.
    if (list == nullptr || !list->is_array()) list = find(tmpl, "neutral");
    // Adding the position keeps neighbours from using the same index: on day 3 with four lines
    // each, the first speaker takes the last line and the second wraps round to the first.
    const std::string* picked = list != nullptr && list->is_array()
                                    ? line_at(*list, static_cast<size_t>(day + static_cast<int64_t>(i)))
                                    : nullptr;
    entries.push_back(entry_for(tmpl, names[i], picked != nullptr ? *picked : std::string(SILENT_LINE),
                                fmt(TIME_HOURS_AGO, static_cast<int64_t>(i) + 1 + milestone_count),
                                sentiment_of_tier(tier)));
  }
  return entries;
}

// --- Read model ----------------------------------------------------------------------------

const SectionReads& ReputationSystem::overview_reads() const {
  // The prestige, tiers, mood and gossip; the log, energy, goods and events
  // are read by the words' gates, not the overview.
  static const SectionReads reads = section_reads(
      {"npc_affections", "prestige", "recent_milestone_gossip", "village_attitude"}, {&clock_reads()});
  // A section newly read by build_snapshot or generate_gossip has to be added to this list;
  // clock_reads stands for the day lookup.
  return reads;
}

Value ReputationSystem::build_snapshot(const Value& state) const {
  const int64_t prestige = prestige_from_state(state);
  // Neutral villagers appear in neither list. The names are the raw keys of npc_affections, unlike
  // supporters_body, which passes them through safe_label.
  Value supporters = Value::array();
  Value doubters = Value::array();
  const int64_t village = get_int(state, "village_attitude", DEFAULT_VILLAGE_ATTITUDE);
  for (const auto& [name, value] : dict_ref(state, "npc_affections").items()) {
    // The value in hand: a lookup by name per entry is quadratic in a wide map.
    const std::string tier = attitude_tier(is_number(value) ? as_int(value) : village);
    if (tier == "support" || tier == "worship") supporters.push_back(name);
    if (tier == "mock" || tier == "doubt") doubters.push_back(name);
  }
  // Room made first and each key appended: a growing record copies every member it holds.
  Value out = Value::object();
  reserve_members(out, 8);
  add_member(out, "prestige", prestige);
  add_member(out, "stage", prestige_stage(prestige));
  // The ladder goes in as the copy prepared by the constructor; only the stage name and the
  // prestige depend on the state.
  add_member(out, "stage_thresholds", _stage_thresholds);
  add_member(out, "stages", _stages);
  add_member(out, "village_mood", village_mood(state));
  add_member(out, "supporters", std::move(supporters));
  add_member(out, "doubters", std::move(doubters));
  Value gossip = Value::object();
  reserve_members(gossip, 2);
  add_member(gossip, "title", GOSSIP_TITLE);
  add_member(gossip, "entries", generate_gossip(state));
  add_member(out, "gossip", std::move(gossip));
  return out;
}

// --- Commands --------------------------------------------------------------------------------

Value ReputationSystem::action_spec(const std::string& type) const {
  // An entry in balance replaces the built-in spec whole, with no merging of keys. One that is not
  // a record gives an empty spec: the command still succeeds, with the fallback texts, a delta of
  // 0 and no flag.
  if (const Value* replaced = find(_action_specs, type)) {
    return replaced->is_object() ? *replaced : Value::object();
  }
  return built_in_spec(type);
}

// Returns the first reason that applies, or an empty text when the command may run, which
// check_word relies on. The daily rule is tested first, so its reason hides a lack of harvest or
// energy.
std::string ReputationSystem::blocked_reason(const Value& state, const std::string& type) const {
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(state);
  // The limit is per command type: showing the harvest today does not stop a reply to gossip on
  // the same day.
  for (const Value& event : array_ref(state, "reputation_events")) {
    if (get_string(event, "command") == type && get_int(event, "day", 0) == today) return REASON_ONCE_A_DAY;
  }
  if (type == SHOW_HARVEST) {
    // Any one proof will do: the story flag, potatoes in stock or a successful harvest in the log.
    // Having sold or eaten the stock therefore doesn't block the command once the flag is set. The
    // log is walked last and only until a proof turns up.
    bool proof = get_bool(dict_ref(state, "story_flags"), "sweet_potato_harvested") ||
                 get_int(dict_ref(state, "inventory"), "sweet_potato") > 0;
    for (const Value& record : array_ref(state, "action_log")) {
      if (proof) break;
      proof = get_string(record, "type") == "farm.harvest_plot" && get_bool(record, "success");
    }
    if (!proof) return REASON_NO_HARVEST;
  }
  // The gate goes by command type and MIN_ENERGY, not by the spec's resource_change, so altering
  // the cost in balance does not move it. Showing the harvest has no energy gate.
  if ((type == REPLY_GOSSIP || type == COMFORT_QINGYI) && get_int(state, "energy", 0) < MIN_ENERGY) {
    return REASON_NO_ENERGY;
  }
  return "";
}

// Preview and build both use this text, so they agree for the same state. Names are joined in the
// order of the affections table, and the tail completes the sentence.
Value ReputationSystem::supporters_body(const Value& state) const {
  std::vector<std::string> names;
  const int64_t village = get_int(state, "village_attitude", DEFAULT_VILLAGE_ATTITUDE);
  for (const auto& [name, value] : dict_ref(state, "npc_affections").items()) {
    // The value in hand: a lookup by name per entry is quadratic in a wide map.
    const std::string tier = attitude_tier(is_number(value) ? as_int(value) : village);
    if (tier == "support" || tier == "worship") names.push_back(PlayerFacingNames::safe_label(name, name));
  }
  if (names.empty()) return NO_SUPPORTERS_BODY;
  return join(names, "、") + SUPPORTERS_TAIL;
}

Verdict ReputationSystem::check_word(const Value& state, const Value& command) const {
  const std::string reason = blocked_reason(state, get_string(command, "type"));
  // An empty verdict means the command is allowed; a filled one is always a refusal, and
  // preview_word tests it that way.
  if (reason.empty()) return {};
  return refusal(REFUSED_TITLE, reason, words({REFUSED_EMPHASIS}));
}

Value ReputationSystem::preview_word(const Value& /*state*/, const Value& command,
                                     const Verdict& verdict) const {
  if (verdict) return refused_preview(*verdict);
  const Value spec = action_spec(get_string(command, "type"));
  return Value{{"title", get_string(spec, "title", EMPTY_SPEC_TITLE)},
               {"body", get_string(spec, "body", EMPTY_SPEC_BODY)},
               {"emphasis", get_array(spec, "emphasis")}};
}

// Works from the command's type alone and reads no state, so calling it without check_word would
// get round the daily, harvest and energy rules.
Value ReputationSystem::build_word(const Value& /*state*/, const Value& command, Value& /*rolls*/) const {
  const std::string type = get_string(command, "type");
  const Value spec = action_spec(type);
  const std::string title = get_string(spec, "title", EMPTY_SPEC_TITLE);
  const std::string body = get_string(spec, "body", EMPTY_SPEC_BODY);
  const Value emphasis = get_array(spec, "emphasis");
  const int64_t delta = whole_or(spec, "delta", 0);
  Value result = Value{{"success", true}, {"blocked", false},     {"title", title},
                       {"body", body},    {"emphasis", emphasis}, {"reputation_delta", delta}};
  Value effects = Value::object();
  // Set even when the spec has no changes, whereas set_flag and resource_change appear only when
  // the spec gives them.
  effects["npc_change"] = get_dict(spec, "npc_change");
  // blocked_reason recognises a repeat by an event's command and day. The command is set here but
  // the day is not, so it has to be put in when the event is stored.
  effects["reputation_event"] =
      Value{{"command", type}, {"title", title}, {"source", get_string(spec, "source", EMPTY_SPEC_SOURCE)},
            {"delta", delta},  {"body", body},   {"emphasis", emphasis}};
  if (const std::string flag = get_string(spec, "flag"); !flag.empty()) effects["set_flag"] = flag;
  // The narration is a copy of the result, so it must be taken before the result is moved into
  // accepted below.
  effects["narration"] = result;
  if (const Value change = get_dict(spec, "resource_change"); !change.empty())
    effects["resource_change"] = change;
  return accepted(std::move(effects), std::move(result));
}

// Never refused, not even by the once-a-day rule, and records no event.
Value ReputationSystem::preview_supporters(const Value& state, const Value& /*command*/,
                                           const Verdict& /*verdict*/) const {
  return Value{{"title", SUPPORTERS_PREVIEW_TITLE},
               {"body", supporters_body(state)},
               {"emphasis", Value::array({SUPPORTERS_EMPHASIS})}};
}

Value ReputationSystem::build_supporters(const Value& state, const Value& /*command*/,
                                         Value& /*rolls*/) const {
  Value result = Value{{"success", true},
                       {"blocked", false},
                       {"title", SUPPORTERS_TITLE},
                       {"body", supporters_body(state)},
                       {"emphasis", Value::array({SUPPORTERS_EMPHASIS})}};
  // Only a flag and the narration are passed on: looking at supporters changes no attitude and
  // costs no energy.
  Value effects = Value::object();
  effects["set_flag"] = SUPPORTERS_FLAG;
  effects["narration"] = result;
  return accepted(std::move(effects), std::move(result));
}

}  // namespace tv
