// Sections: the command table and texts; helpers; construction; sections and timeline;
// protocol (event and population commands); command observer; food and water
// (morning consumption, ledgers); spoilage; day close; summaries.

#include "ui/gameplay/longform/Chapter1LongformSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/FoodEconomyResolver.h"
#include "ui/gameplay/core/InventoryAllocationResolver.h"
#include "ui/gameplay/core/WaterEconomyResolver.h"
#include "ui/gameplay/longform/Chapter1HouseholdEvents.h"
#include "ui/gameplay/longform/Chapter1PopulationActions.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

using namespace kit;

// Only the wilderness hunt's bones take a roll; nothing here costs time.
const CommandTable<Chapter1LongformSystem>& Chapter1LongformSystem::command_table() {
  // Built on the first call and shared by every instance. The three population commands use the
  // same handlers, which tell them apart by the command's `type`, so a further command of that
  // kind needs a row here and a rule for its type in Chapter1PopulationActions.
  static const CommandTable<Chapter1LongformSystem> table{
      {"chapter1.resolve_event", &Chapter1LongformSystem::check_event, &Chapter1LongformSystem::build_event,
       &Chapter1LongformSystem::preview_event},
      {"chapter1.train_craftsman", &Chapter1LongformSystem::check_population,
       &Chapter1LongformSystem::build_population, &Chapter1LongformSystem::preview_population},
      {"chapter1.appoint_steward", &Chapter1LongformSystem::check_population,
       &Chapter1LongformSystem::build_population, &Chapter1LongformSystem::preview_population},
      {"chapter1.recruit_worker", &Chapter1LongformSystem::check_population,
       &Chapter1LongformSystem::build_population, &Chapter1LongformSystem::preview_population},
  };
  return table;
}

namespace {
// The keys of a fresh score table. The order here decides nothing: ties between routes are settled
// by `route_tie_priority` in the config, read in `summary_record`.
const std::vector<std::string> ROUTES = {"food_guardian", "market_operator", "defense_builder",
                                         "people_leader", "hard_survivor"};
// Only these tags are looked up in the config's `tag_loss_rates`. A rate configured for a tag
// outside this list has no effect, and an item carrying none of them does not spoil.
const std::vector<std::string> RATED_TAGS = {"fresh_meat",  "fresh_leaf",       "fresh_root", "fresh_gourd",
                                             "cooked_food", "cooked_preserved", "dry_staple"};
// The groups that make up a headcount. `sick` is not among them, so a worker whom the day close
// moves to `sick` leaves the total: 4 family and 3 workers count 7, and 6 after one of the workers
// falls ill.
const std::vector<std::string> POPULATION_KEYS = {"family", "refugees",  "workers",
                                                  "guards", "craftsmen", "stewards"};

// --- Player-facing texts ---------------------------------------------------------
constexpr const char* MISSED_TITLE = "事已错过";
constexpr const char* MISSED_BODY = "账页上没有这桩待决之事，不能凭空落笔。";
constexpr const char* EVENT_TITLE_DEFAULT = "待决之事";
constexpr const char* EVENT_BODY_DEFAULT = "这桩事须由你当场拿定主意。";
constexpr const char* WATER_ROW_FAMILY = "家人用度";
constexpr const char* WATER_ROW_MEMBER = "队员·";
constexpr const char* WATER_ROW_DROUGHT = "大旱加耗";
constexpr const char* WATER_ROW_WELL = "水井减免";
constexpr const char* SOURCE_WELL = "自家井口";
constexpr const char* SOURCE_VILLAGE = "村口挑水";
// The placeholders are filled in the order source, supply, need, shortage by `water_summary`.
// Reordering or dropping one here means changing that call with it; the same holds for the four
// texts below that take values.
constexpr const char* WATER_SHORT =
    "%s入库%d升，全家吃用%d升，水缸见底，今日少了%d升用水，病弱和怨气都要找上门。";
constexpr const char* WATER_DIRTY = "%s入库%d升，清水不够，家人掺着%d升黄土浑水解渴，肠胃风险往上顶。";
constexpr const char* WATER_SURPLUS = "%s入库%d升，全家吃用%d升，水缸攒下%d升。";
constexpr const char* WATER_EVEN = "%s入库%d升，全家吃用%d升，水缸刚好接上。";
constexpr const char* WATER_DEFICIT = "%s入库%d升，不够全家吃用%d升，水缸又少了%d升。";
constexpr const char* WATER_NONE = "家中无井也无挑水，全靠缸里的存水过活。";
constexpr const char* FOOD_ROW_FAMILY = "家人三餐";
constexpr const char* FOOD_ROW_COMPANION = "同伴·";
constexpr const char* DIRTY_WATER_NAME = "黄土浑水";
constexpr const char* RAW_MEAT_NAME = "生肉";
constexpr const char* STORAGE_LOG_LINE = "日终按口粮账补足家人漏餐，并结清庄园人口用粮。";
// The last placeholder receives a suffix that brings its own punctuation. Without mitigation it
// opens with a comma and closes the sentence itself; with mitigation
// `settle_spoilage_after_storage` starts it with a full stop. A stop added here would therefore be
// doubled.
constexpr const char* SPOIL_STORY = "%s在仓中继续走水变味，坏掉了%d单位%s";
constexpr const char* SPOIL_NO_MITIGATION = "，但粮仓仍需扩建。";
constexpr const char* SPOIL_MITIGATED = "，损失比最坏时少了一截。";
constexpr const char* SPOIL_WAREHOUSE = "粮仓垫高了粮袋";
constexpr const char* SPOIL_WINDOW = "透光小窗散掉了闷气";
constexpr const char* SPOIL_TITLE = "仓角返潮";
// Also used as a filter: `daily_summary_text` passes over log entries with exactly this title, so
// that a day close does not quote an earlier day close as one of the day's events.
constexpr const char* DAY_CLOSE_TITLE = "荒年日账";
constexpr const char* SUMMARY_IMAGE = "assets/images/transparent/10_storylines/final.png";

// --- Helpers ------------------------------------------------------------------------

double round1(double x) { return round_half_away(x * 10.0) / 10.0; }

// Goes through `round1` before printing, so `%.1f` receives a value already at one decimal and the
// text shows the same figure as the fields that are stored through `round1`.
std::string one_decimal(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", round1(x));
  return buf;
}

// Callers hand this text to `fmt` even where the pattern says `%d` or `%.0f`. That works with
// `fmt` alone; the same arguments given to a printf function would be undefined behaviour.
std::string whole_text(double x) { return std::to_string(round_to_int(x)); }

// Reads a number as a whole one: a missing or non-numeric member gives `def`, a float is rounded
// instead of being refused, and an integer is taken as it is.
int64_t whole(const Value& dict, const char* key, int64_t def = 0) {
  const Value* v = find(dict, key);
  if (v == nullptr || !is_number(*v)) return def;
  return v->is_number_float() ? round_to_int(v->get<double>()) : as_int(*v, def);
}

// A negative rule in the config reads as 0, so a per-member water need or a drought surcharge
// written as a negative cannot lower the total. The default goes through the same floor.
int64_t floored(const Value& dict, const char* key, int64_t def) {
  return std::max<int64_t>(0, whole(dict, key, def));
}

int64_t population_total(const Value& population) {
  int64_t total = 0;
  for (const std::string& key : POPULATION_KEYS) total += get_int(population, key);
  return total;
}

// Sums whatever numeric members the section holds, not a fixed list of meters, so a new meter
// joins the daily row by itself. The sum is kept as a double and rounded once at the end, so
// fractions are not lost meter by meter.
int64_t threat_total(const Value& threat) {
  double total = 0.0;
  for (const auto& [key, value] : threat.items()) {
    if (is_number(value)) total += as_float(value);
  }
  return round_to_int(total);
}

// The level comes back as stored, with no floor. Callers that must not work with a negative level,
// such as the warehouse and barracks reductions, clamp it themselves.
int64_t building_level(const Value& state, const std::string& id) {
  return get_int(dict_ref(dict_ref(state, "manor"), "building_levels"), id);
}

// A substring test, so an id such as `drought_heat` matches, and so would a new weather id that
// merely contains `dry` or `heat`. A match adds the drought row to the day's water need.
bool is_drought(const std::string& weather) {
  return weather.find("drought") != std::string::npos || weather.find("dry") != std::string::npos ||
         weather.find("heat") != std::string::npos;
}

// The long-form change's member of lists that grow by rows (the applier's name).
constexpr const char* APPEND_ROWS = "_append_rows";

// The range of a threat meter. Moves are added first and clamped afterwards, so a rise of 8 on 96
// stores 100 and the excess is lost, not carried to the next day.
int64_t clamp100(int64_t v) { return std::clamp<int64_t>(v, 0, 100); }

// The stored list's last rows and the new one, at most `limit`: the rows that
// would be dropped are never copied.
Value bounded_with(const Value* stored, Value entry, size_t limit) {
  Value list = Value::array();
  const size_t held = stored != nullptr && stored->is_array() ? stored->size() : 0;
  // One place is set aside for the new entry. With 5 rows held and a limit of 3, 2 are kept: rows
  // 3 and 4 are copied and the entry follows, oldest first. A limit of 0 keeps none, and the loop
  // at the end then removes the entry too, which leaves an empty list.
  const size_t kept = limit == 0 ? 0 : std::min(held, limit - 1);
  auto& rows = list.get_ref<Value::array_t&>();
  rows.reserve(kept + 1);
  for (size_t i = held - kept; i < held; ++i) rows.push_back((*stored)[i]);
  rows.push_back(std::move(entry));
  while (rows.size() > limit) rows.erase(rows.begin());
  return list;
}

// Compares bytes and is case-sensitive. That is enough for the Chinese words passed in, because in
// valid UTF-8 one character's bytes cannot match in the middle of another character.
bool contains(const std::string& text, std::initializer_list<const char*> words) {
  for (const char* word : words) {
    if (text.find(word) != std::string::npos) return true;
  }
  return false;
}

// Pressure ladder shared by the threat texts: <25, 25..49, 50..74, >=75.
const char* ladder(int64_t value, const char* calm, const char* warning, const char* crisis,
                   const char* outbreak) {
  // Tested from the highest step down. In the opposite order a value of 80 would already be caught
  // by the 25 step. A negative value falls through to the calm text.
  if (value >= 75) return outbreak;
  if (value >= 50) return crisis;
  if (value >= 25) return warning;
  return calm;
}

// The edges matter: exactly 1.0 is already the second text, exactly 3.0 the third, and 12.0 still
// belongs to the third. The day close uses the same 1.0 and 3.0 as the limits for raising and
// easing famine pressure.
std::string food_days_text(double days) {
  if (days < 1.0) return "粮袋薄到撑不过明晚";
  if (days < 3.0) return "仓中口粮只够紧着锅灶过几日";
  if (days <= 12.0) return "仓中已有一段能安家的口粮";
  return "仓中粮袋鼓起，足够撑过这一段荒日";
}

// The first match wins, so guards outrank workers: a manor with 2 guards and 5 workers is
// described by its guards. The headcount line is reached only when neither group is large enough.
std::string population_text(const Value& population) {
  if (get_int(population, "guards") >= 2) return "院里已有守夜人替沈家看门";
  if (get_int(population, "workers") >= 3) return "工棚里已有几双能夯墙的手";
  if (population_total(population) > 3) return "院里添了投奔沈家的饭碗";
  return "屋里仍是家人彼此撑着";
}

std::string silver_text(int64_t silver) {
  if (silver >= 800) return "钱袋沉得能支起大事";
  if (silver >= 300) return "钱袋尚能周转几笔硬账";
  if (silver >= 120) return "手头现银只够谨慎落子";
  return "钱袋薄得经不起大风浪";
}

// The top step, 45, is also where the daily goodwill for a well-stocked store ends: `settle_day`
// gives no attitude gain at or above it.
std::string attitude_text(int64_t attitude) {
  if (attitude >= 45) return "村口已有不少人替沈家说话";
  if (attitude >= 10) return "村口闲话开始转向沈家";
  if (attitude >= -20) return "村口仍在观望沈家";
  return "村口冷眼还没散去";
}

std::string pressure_text(const std::string& meter, int64_t v) {
  if (meter == "famine_pressure")
    return ladder(v, "灶边尚能压住", "粮袋风声已经不稳", "断炊阴影逼到锅边", "饥荒已经压在屋檐上");
  if (meter == "liu_pressure") {
    return ladder(v, "刘家暂且没有逼近", "刘家的人开始盯着荒滩", "刘家旧契已经压到门前",
                  "刘家把沈家记成眼中硬钉");
  }
  if (meter == "bandit_threat")
    return ladder(v, "山路暂时安静", "山路脚印渐密", "山匪风声逼近院门", "黑风山已经听见沈家的名");
  if (meter == "official_attention") {
    return ladder(v, "县里尚未记名", "县里账房听见了沈家", "县衙查账人已经起身", "县衙名册翻到了沈家");
  }
  // Reached by `public_unrest` and also by a meter name not tested above, so a newly added meter
  // would speak with the unrest texts until it has a branch of its own.
  return ladder(v, "村口怨气尚可压住", "村口闲话变硬", "村口怨气已经压不住", "偷粮逃工就在眼前");
}

std::string threat_story_text(const Value& threat) {
  std::string best = "famine_pressure";
  int64_t best_value = -1;
  for (const char* meter :
       {"famine_pressure", "liu_pressure", "bandit_threat", "official_attention", "public_unrest"}) {
    const int64_t v = get_int(threat, meter);
    // Strictly greater, so on a tie the meter named earlier stays: liu_pressure 40 and
    // bandit_threat 40 tell the liu_pressure story. Starting from -1 lets the first meter win with
    // 0 when nothing presses yet.
    if (v > best_value) {
      best = meter;
      best_value = v;
    }
  }
  return pressure_text(best, std::max<int64_t>(0, best_value));
}

// An unknown route gets the same tag as `hard_survivor`, which is also the route `summary_record`
// starts from, so the tag is not left empty.
std::string route_tag(const std::string& route) {
  if (route == "food_guardian") return "稳粮守家";
  if (route == "market_operator") return "粮市做局";
  if (route == "defense_builder") return "防御扩张";
  if (route == "people_leader") return "开仓聚民";
  return "险中过夜";
}

}  // namespace

// --- Construction --------------------------------------------------------------------

Chapter1LongformSystem::Chapter1LongformSystem(const Value& config, const Value& item_catalog,
                                               const Value& roster_config)
    : _config(config.is_object() ? config : Value::object()),
      _items(FoodEconomyResolver::build_item_table(item_catalog)),
      _members(Value::object()) {
  // Keeps the ids in catalogue order, each at its first appearance. This is the order in which
  // goods are eaten when the config gives no `food_consumption_order`, so moving items in the
  // catalogue can change what a household consumes first.
  for (const Value& entry : array_ref(item_catalog, "items")) {
    const std::string id = get_string(entry, "id");
    if (!id.empty() && std::find(_item_order.begin(), _item_order.end(), id) == _item_order.end()) {
      _item_order.push_back(id);
    }
  }
  const Value& rates = dict_ref(dict_ref(_config, "spoilage"), "tag_loss_rates");
  for (const auto& [id, record] : _items.items()) {
    if (!record.is_object()) continue;
    const Value& tags = array_ref(record, "tags");
    auto tagged = [&](std::string_view tag) {
      for (const Value& t : tags) {
        if (t.is_string() && t.get_ref<const std::string&>() == tag) return true;
      }
      return false;
    };
    // `preserved` outranks the rated tags: an item that has it gets no base rate whatever else it
    // carries. The match is on the whole tag, so `cooked_preserved` is a different tag and is
    // still rated.
    if (tagged("preserved")) continue;
    double base = 0.0;
    for (const std::string& tag : RATED_TAGS) {
      // Several rated tags do not add up; the highest rate counts. Tags rated 0.05 and 0.15 give
      // the item 0.15.
      if (tagged(tag)) base = std::max(base, get_float(rates, tag));
    }
    // Only positive rates are stored. Later code reads a missing entry as "does not spoil", so the
    // rules and the catalogue must be final when the system is constructed.
    if (base > 0.0) _spoil_base.emplace(id, base);
  }
  reserve_members(_members, array_ref(roster_config, "members").size());
  for (const Value& member : array_ref(roster_config, "members")) {
    const std::string id = get_string(member, "id");
    // A member without an id is skipped, and a repeated id replaces the earlier record. The whole
    // record is kept because rations, water need and name are read from it later.
    if (!id.empty()) _members[id] = member;
  }
}

Value Chapter1LongformSystem::default_route_scores() {
  Value scores = Value::object();
  for (const std::string& route : ROUTES) scores[route] = 0;
  return scores;
}

// When this is false the settlements, the command observer and the water ledger answer with an
// empty record, and the spoilage forecast with an empty list. The plain need figures,
// `daily_food_need` and `daily_water_need`, do not ask and still return numbers.
bool Chapter1LongformSystem::enabled() const { return get_bool(_config, "enabled"); }

const Value& Chapter1LongformSystem::water_config() const { return dict_ref(_config, "water"); }

const Value& Chapter1LongformSystem::item(const std::string& id) const {
  // One shared empty record stands in for an unknown id, so callers can read members without a
  // null test. What comes back is a reference, either to this record or into the item table, and
  // not a copy.
  static const Value none = Value::object();
  const Value* record = _item_index.find(_items, id);
  return record != nullptr && record->is_object() ? *record : none;
}

// --- Sections and timeline --------------------------------------------------------------

int64_t Chapter1LongformSystem::longform_day(const Value& state) {
  const Value* start = find(state, "longform_start_day");
  if (start == nullptr || !is_number(*start)) return 0;
  // The start day itself is day 1: a start on absolute day 4 makes absolute day 10 long-form day
  // 7. A start day still ahead is held at 1, so 0 keeps the single meaning "not started".
  return std::max<int64_t>(1, TimeProgressionSystem::absolute_day_from_state(state) - as_int(*start) + 1);
}

bool Chapter1LongformSystem::longform_active(const Value& state) {
  // Both parts are required. `longform_day` looks at the start day alone and can return a positive
  // day while the flag is still unset, so a caller that acts on the day tests this as well, as
  // `settle_day` does.
  return get_bool(dict_ref(state, "story_flags"), "chapter1_first_hour_complete") &&
         has(state, "longform_start_day");
}

std::string Chapter1LongformSystem::phase_id_for_day(int64_t day) const {
  const Value* milestones = find(_config, "phase_milestones");
  if (milestones != nullptr && milestones->is_array()) {
    for (const Value& entry : *milestones) {
      if (!entry.is_object()) continue;
      // The rows are taken in the order they are written and the first whose end is not before
      // `day` wins, so they must be listed by rising `end_day`. A row without an end matches up to
      // day 999999 and hides whatever follows it.
      if (get_int(entry, "end_day", 999999) >= day) return get_string(entry, "id", "regional_power");
    }
  } else if (milestones != nullptr && milestones->is_object()) {
    // In this form the phases are keys with lists of end days, so the key order says nothing about
    // time. Flattening and sorting restores it: {a: [7, 14], b: [3]} becomes 3 b, 7 a, 14 a, and
    // day 5 falls in a.
    std::vector<std::pair<int64_t, std::string>> pairs;
    for (const auto& [phase, days] : milestones->items()) {
      if (!days.is_array()) continue;
      for (const Value& end : days) {
        if (is_number(end)) pairs.emplace_back(as_int(end), phase);
      }
    }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [end, phase] : pairs) {
      if (day <= end) return phase;
    }
  }
  // Used when the config has no milestones, and also when the day lies past the last configured
  // end. Day 0, a long form not yet started, gives the first phase.
  if (day <= 3) return "survival";
  if (day <= 7) return "first_growth";
  if (day <= 14) return "refugee_pressure";
  if (day <= 21) return "manor_conflict";
  return "regional_power";
}

// Worked out on an empty record, which has no companions and no buildings. The missing weather is
// read as `drought_heat`, so with the water rules on the starting need already includes the
// drought surcharge.
Value Chapter1LongformSystem::initial_state() const { return initial_sections(Value::object()); }

Value Chapter1LongformSystem::initial_sections(const Value& state) const {
  const double need = daily_food_need(state);
  const int64_t water_need = daily_water_need(state);
  const int64_t base_water = get_int(_config, "base_daily_water_need", 3);
  // Without a configured amount the camp starts with four days of the base need: a base of 3 gives
  // 12. A negative setting is raised to 0.
  const int64_t camp_water =
      std::max<int64_t>(0, get_int(water_config(), "initial_camp_water", base_water * 4));
  Value economy = Value::object();
  economy["daily_food_need"] = need;
  economy["food_remainder"] = 0.0;
  // `food_days_of` reads `food_remainder` from the section under construction, not from the state,
  // so the remainder has to be written before this line.
  economy["food_days"] = food_days_of(state, economy, need);
  economy["camp_water"] = camp_water;
  // The divisor is held at 1 or more because with the water rules off the need is the configured
  // base, which may be 0. A stock of 12 against a need of 5 reads 2.4 days.
  economy["water_days"] = round1(static_cast<double>(camp_water) / std::max<int64_t>(1, water_need));
  economy["daily_water_need"] = water_need;
  economy["last_water_shortage"] = 0;
  economy["last_water_summary"] = "";
  economy["daily_labor_income"] = 0;
  economy["fresh_food_risk"] = 0;
  economy["last_spoilage_day"] = 0;
  economy["last_spoilage_summary"] = "";
  economy["spoilage_total_loss"] = 0;
  economy["spoilage_events"] = Value::array();
  economy["last_summary"] = "";
  economy["daily_summaries"] = Value::array();

  Value phase = Value::object();
  // Stamps the current revision, so that a phase created here does not pass for an old one in
  // `needs_timeline_reconcile` and get its progress reset.
  phase["timeline_revision"] = TIMELINE_REVISION;
  phase["phase_id"] = phase_id_for_day(longform_day(state));
  phase["milestones"] = Value::object();
  phase["route_scores"] = default_route_scores();
  phase["phase_summaries"] = Value::array();
  phase["final_title"] = "";
  phase["final_tags"] = Value::array();
  return Value{{"economy", std::move(economy)},
               {"population", get_dict(_config, "population_initial")},
               {"threat", get_dict(_config, "threat_initial")},
               {"chapter1_phase", std::move(phase)}};
}

Value Chapter1LongformSystem::ensure_sections(const Value& state) const {
  const Value defaults = initial_sections(state);
  Value out = Value::object();
  for (const auto& [key, value] : defaults.items()) {
    const Value* current = find(state, key);
    // The choice is made per section, not per key. A section that exists as a record is returned
    // just as it is, even if some of its keys are missing, which is why readers elsewhere still
    // give their own defaults, such as 20 for `famine_pressure`.
    out[key] = current != nullptr && current->is_object() ? *current : value;
  }
  return out;
}

bool Chapter1LongformSystem::needs_timeline_reconcile(const Value& state) const {
  // A phase with no revision at all reads as 0 and counts as older than a positive current
  // revision. After `reconcile_longform_start` has stamped its result the test fails, so the reset
  // is not repeated.
  return get_int(dict_ref(state, "chapter1_phase"), "timeline_revision", 0) < TIMELINE_REVISION;
}

// Returns a phase set back to the first long-form day. Summaries, titles and the waiting event go;
// milestones outside the low-food group stay, with the scores they earned. The erased keys
// disappear only if the result takes the place of the stored phase, since a merge key by key would
// leave them.
Value Chapter1LongformSystem::reconcile_longform_start(const Value& state) const {
  Value phase = get_dict(state, "chapter1_phase");
  // Taken out of the phase's copy and put back below: copied once, not twice.
  Value* held_milestones = find(phase, "milestones");
  // After this move the `milestones` member inside `phase` is an emptied value. It must not be
  // read until `kept` is stored in its place below.
  Value milestones = held_milestones != nullptr && held_milestones->is_object() ? std::move(*held_milestones)
                                                                                : Value::object();
  Value kept = Value::object();
  int64_t stale = 0;
  for (const auto& [key, value] : milestones.items()) {
    // A prefix test: `rfind` with position 0 can match only at the start. The prefix has to stay
    // in step with the keys `settle_day` builds, such as `low_food_phase_7`.
    if (key.rfind("low_food_phase_", 0) == 0) {
      ++stale;
    } else {
      kept[key] = value;
    }
  }
  if (stale > 0) {
    Value scores = has(phase, "route_scores") && phase["route_scores"].is_object() ? phase["route_scores"]
                                                                                   : default_route_scores();
    for (const auto& [route, delta] :
         dict_ref(dict_ref(_config, "route_score_rules"), "low_food_phase").items()) {
      // Undoes `apply_route_rule` once per dropped mark. If the rule gives a route 2 points and
      // three low-food marks are removed, that route loses 6. Without this a repeated checkpoint
      // would score the same rule twice.
      scores[route] = get_int(scores, route) - as_int(delta) * stale;
    }
    phase["route_scores"] = std::move(scores);
  }
  phase["milestones"] = std::move(kept);
  phase["phase_id"] = phase_id_for_day(1);
  phase["timeline_revision"] = TIMELINE_REVISION;
  phase["phase_summaries"] = Value::array();
  phase["final_title"] = "";
  phase["final_tags"] = Value::array();
  phase.erase("pending_event");
  phase.erase("latest_summary");
  return phase;
}

void Chapter1LongformSystem::apply_route_rule(Value& phase, const std::string& rule_id) const {
  const Value& rule = dict_ref(dict_ref(_config, "route_score_rules"), rule_id);
  // A missing or empty rule is logged and leaves the scores alone. The callers set their milestone
  // before they come here, so the milestone stays marked and the rule will not be tried again for
  // it.
  if (rule.empty()) {
    log::warning("Chapter1LongformSystem: missing route score rule " + rule_id);
    return;
  }
  Value& scores = ensure_dict(phase, "route_scores");
  for (const auto& [route, delta] : rule.items()) scores[route] = get_int(scores, route) + as_int(delta);
}

// --- Protocol ------------------------------------------------------------------------------

namespace {

// The first whole sentences of a body that fit `limit` characters, without their closing stop (the line
// adds its own); a body with no sentence end that short keeps its start and says it goes on.
std::string opening_sentences(const std::string& body, size_t limit) {
  if (text_length(body) <= limit) return body;
  // The cut is made in characters, while the search below works in byte offsets. Searching inside
  // the cut text keeps the two apart: a stop that is found there already lies within the limit.
  const std::string head = text_left(body, limit);
  size_t end = std::string::npos;
  for (const char* stop : {"。", "！", "？"}) {
    const size_t at = head.rfind(stop);
    // Keeps the last of the three kinds of stop. With a limit of 4, "甲。乙。丙" is cut to "甲。乙。",
    // whose last stop is at byte 9, so the result is "甲。乙".
    if (at != std::string::npos && (end == std::string::npos || at > end)) end = at;
  }
  // A position of 0 would mean that the text opens with a stop and the result would be empty; such
  // a text goes on to the shortened form with an ellipsis.
  if (end != std::string::npos && end > 0) return head.substr(0, end);
  return head + "……";
}

// The pointer leads into the event held by the state, so it is usable only while that state is
// neither changed nor destroyed. Null means that the event offers no such choice.
const Value* pending_option(const Value& event, const std::string& choice_id) {
  for (const Value& option : array_ref(event, "options")) {
    if (get_string(option, "id") == choice_id) return &option;
  }
  return nullptr;
}

// The pending event the command names, or null.
const Value* named_pending_event(const Value& state, const Value& command) {
  const Value& event = dict_ref(dict_ref(state, "chapter1_phase"), "pending_event");
  // The test for an empty event comes first. With nothing pending and a command that names no
  // event, both ids would read as the same empty text and the comparison would let the command
  // through.
  if (event.empty() || get_string(event, "id") != get_string(command, "event_id")) return nullptr;
  return &event;
}

}  // namespace

// The event must be the one pending; then the choice's own refusal rows.
Verdict Chapter1LongformSystem::check_event(const Value& state, const Value& command) const {
  const Value* event = named_pending_event(state, command);
  // Covers a command that arrives late: its event has been settled already, or a different one is
  // now waiting. The further rules are asked only about the event that is really pending.
  if (event == nullptr) return refusal(MISSED_TITLE, MISSED_BODY);
  return Chapter1HouseholdEvents::check(*this, state, get_string(*event, "id"),
                                        get_string(command, "choice_id"));
}

// The preview names the event before the choice is written; a refused choice
// gives the table's refusal (its words only: no emphasis).
Value Chapter1LongformSystem::preview_event(const Value& state, const Value& command,
                                            const Verdict& verdict) const {
  if (verdict) return Value{{"blocked", true}};
  // The pointer is not tested here because `check_event` has already refused a missing event, and
  // that refusal leaves through the line above. The preview therefore needs the verdict that was
  // made for this same state and command.
  const Value* event = named_pending_event(state, command);
  const Value* option = pending_option(*event, get_string(command, "choice_id"));
  const std::string event_body = get_string(*event, "body", EVENT_BODY_DEFAULT);
  // An option without a `desc`, or a choice that the event's record does not list, shows the
  // event's own body, so the preview has a text in each case.
  return Value{{"title", get_string(*event, "title", EVENT_TITLE_DEFAULT)},
               {"body", option != nullptr ? get_string(*option, "desc", event_body) : event_body}};
}

Value Chapter1LongformSystem::build_event(const Value& state, const Value& command, Value& rolls) const {
  // Trusts the two ids as the command gives them and repeats none of the tests in `check_event`,
  // so it is to be called only after that check has passed on the same state.
  return Chapter1HouseholdEvents::resolve(*this, state, get_string(command, "event_id"),
                                          get_string(command, "choice_id"), rolls);
}

Verdict Chapter1LongformSystem::check_population(const Value& state, const Value& command) const {
  return Chapter1PopulationActions::check(state, get_string(command, "type"));
}

// The action's own texts while it can be taken; a refused one shows its refusal.
Value Chapter1LongformSystem::preview_population(const Value& /*state*/, const Value& command,
                                                 const Verdict& verdict) const {
  // Unlike the event preview, a refusal here gives an empty record with no `blocked` member.
  if (verdict) return Value::object();
  return Chapter1PopulationActions::preview(get_string(command, "type"));
}

Value Chapter1LongformSystem::build_population(const Value& state, const Value& command,
                                               Value& /*rolls*/) const {
  return Chapter1PopulationActions::build(*this, state, get_string(command, "type"));
}

// --- Command observer ---------------------------------------------------------------------

Value Chapter1LongformSystem::observe_command(const Value& before, const Value& state, const Value& command,
                                              const Value& result) const {
  // Compares the state before and after a command that succeeded, and returns the milestones,
  // threat moves and attitude change that follow from it. Neither state is written; a failed
  // command marks nothing.
  if (!enabled() || !get_bool(result, "success")) return Value::object();
  const std::string type = get_string(command, "type");
  // Most commands mark nothing: the phase and the threat are read where they
  // lie and copied only once something is written.
  const Value& stored_phase = dict_ref(state, "chapter1_phase");
  const Value& stored_milestones = dict_ref(stored_phase, "milestones");
  Value phase;
  Value milestones;
  bool phase_owned = false;
  // Makes the working copy on the first write and does nothing on later calls. Until
  // `phase["milestones"]` is restored near the end, the milestones live in the separate variable
  // and the member inside `phase` is an emptied value.
  auto own_phase = [&] {
    if (phase_owned) return;
    phase_owned = true;
    phase = stored_phase;
    // Taken out of the phase's copy and put back below: copied once, not twice.
    Value* held = find(phase, "milestones");
    milestones = held != nullptr && held->is_object() ? std::move(*held) : Value::object();
    if (!has(phase, "route_scores") || !phase["route_scores"].is_object())
      phase["route_scores"] = default_route_scores();
  };
  auto marked = [&](const std::string& key) {
    // Once the copy exists it must be the one asked, because a mark made earlier in this same call
    // is not in the stored milestones.
    return get_bool(phase_owned ? milestones : stored_milestones, key);
  };
  Value threat;
  bool threat_moved = false;
  bool changed = false;
  int64_t attitude_delta = 0;
  bool attitude_changed = false;

  auto mark = [&](const std::string& key, const char* rule) {
    // This early return is what makes a route rule score once per run: a second sweet potato
    // harvest finds its key and adds no points.
    if (marked(key)) return false;
    own_phase();
    milestones[key] = true;
    changed = true;
    if (rule != nullptr) apply_route_rule(phase, rule);
    return true;
  };
  auto move = [&](const char* meter, int64_t delta, int64_t fallback) {
    // The threat is copied on the first move only. Copying it again for each meter would throw
    // away the moves already made, such as the unrest rise when a rumour goes on to raise
    // `official_attention`.
    if (!threat_moved) threat = get_dict(state, "threat");
    threat_moved = true;
    threat[meter] = clamp100(get_int(threat, meter, fallback) + delta);
    changed = true;
  };

  if (type == "farm.harvest_plot" && get_string(result, "title").find("红薯") != std::string::npos) {
    mark("first_sweet_potato_harvest", "first_sweet_potato_harvest");
  } else if (type == "market.spread_rumor") {
    // No rule is given, so the rumour by itself scores no route; its mark is what later lets a
    // profitable short count as `market_panic_profit`. The threat and attitude moves below stand
    // outside the mark and are repeated with every rumour.
    mark("market_panic_committed", nullptr);
    move("public_unrest", 8, 10);
    move("official_attention", 2, 0);
    move("liu_pressure", 4, 10);
    attitude_delta = -4;
    attitude_changed = true;
  } else if (type == "market.close_ticket" && get_string(result, "direction") == "short" &&
             get_float(result, "profit") > 0.0) {
    mark("first_profitable_short", "first_profitable_short");
    // Asks for a rumour marked by an earlier command. A short closed at a profit before any rumour
    // earns the first mark alone, and a later one can still earn this mark.
    if (marked("market_panic_committed")) mark("market_panic_profit", "market_panic_profit");
  } else if (type == "market.stabilize" && !marked("first_market_stabilized")) {
    // The branch condition already asks whether this is marked, so the relief below comes once per
    // run. Without that test every stabilising command would take another 8 off the unrest and add
    // 4 to the attitude.
    mark("first_market_stabilized", "first_market_stabilized");
    move("public_unrest", -8, 0);
    move("official_attention", -2, 0);
    move("liu_pressure", -2, 0);
    attitude_delta = 4;
    attitude_changed = true;
  } else if (type == "manor.complete_upgrade" && get_string(command, "building_id") == "wall" &&
             building_level(state, "wall") > building_level(before, "wall")) {
    // The level is compared before and after, so the milestone follows a wall that has really
    // risen and not just a command that reported success.
    mark("first_wall_completed", "first_wall_completed");
  } else if (type == "manor.prepare_defense" &&
             get_bool(dict_ref(dict_ref(state, "manor"), "night_raid"), "prepared")) {
    mark("raid_prepared", nullptr);
  }
  // Stands outside the chain above, so a rise in guards counts whatever command caused it. The new
  // headcount is part of the key: going from 1 to 3 marks `guards_recruited_3` alone, and
  // returning to 3 after a loss scores nothing more.
  const int64_t guards_after = get_int(dict_ref(state, "population"), "guards");
  if (guards_after > get_int(dict_ref(before, "population"), "guards")) {
    mark("guards_recruited_" + std::to_string(guards_after), "guards_recruited");
  }
  if (!changed && !attitude_changed) return Value::object();

  // Needed when the threat moved but nothing was marked, as with a second rumour. Without it the
  // line below would store a null over the milestones.
  own_phase();
  phase["milestones"] = std::move(milestones);
  // The change merges each section into the stored one: a section sent as it
  // is stored writes nothing, so it goes only where it would create or
  // replace one (missing, or not a record).
  auto stored_record = [&](const char* key) {
    const Value* held = find(state, key);
    return held != nullptr && held->is_object();
  };
  Value change = Value::object();
  if (!stored_record("economy")) change["economy"] = Value::object();
  if (!stored_record("population")) change["population"] = Value::object();
  if (threat_moved) {
    change["threat"] = std::move(threat);
  } else if (!stored_record("threat")) {
    change["threat"] = Value::object();
  }
  change["chapter1_phase"] = std::move(phase);
  Value effects = Value::object();
  effects["chapter1_longform_change"] = std::move(change);
  if (attitude_changed) effects["npc_change"] = Value{{"village_attitude", attitude_delta}};
  return effects;
}

// --- Food and water: needs -----------------------------------------------------------------

double Chapter1LongformSystem::household_food_need() const {
  const double base = get_float(_config, "base_daily_food_need", 0.0);
  // A configured need of 0 or less counts as not set and falls back to the resolver's figure, so
  // the household's food need cannot be switched off with a zero here.
  return base > 0.0 ? base : FoodEconomyResolver::household_daily_need();
}

std::vector<std::string> Chapter1LongformSystem::companions(const Value& state) const {
  const Value& roster = dict_ref(state, "roster");
  const Value& contracts = dict_ref(roster, "contracts");
  std::vector<std::string> out;
  for (const Value& id : array_ref(roster, "owned_member_ids")) {
    if (!id.is_string()) continue;
    const std::string member = id.get<std::string>();
    // A member under contract is left out even if also owned, because contract rations are
    // reported by `hired_rations`. Repeated ids are taken once and the roster's order is kept.
    if (!has(contracts, member) && std::find(out.begin(), out.end(), member) == out.end())
      out.push_back(member);
  }
  return out;
}

double Chapter1LongformSystem::daily_food_need(const Value& state) const {
  double companion_need = 0.0;
  for (const std::string& id : companions(state))
    companion_need += get_int(dict_ref(_members, id), "daily_ration");
  return round1(household_food_need() + round1(companion_need));
}

double Chapter1LongformSystem::food_days_of(const Value& state, const Value& economy, double need) const {
  // Three kinds of food are put on one scale: the ration value of the goods, the loose grain, and
  // the value left over from units eaten in part. The economy is a separate argument because
  // `initial_sections` asks before its section belongs to any state.
  const double value = _food_values.total(dict_ref(state, "inventory")) + get_float(state, "grain_sheng") +
                       get_float(economy, "food_remainder");
  // The divisor is at least 0.1, so a need of 0 gives a large number of days and no division by
  // zero.
  return round1(value / std::max(need, 0.1));
}

Value Chapter1LongformSystem::water_need_breakdown(const Value& state) const {
  const Value& water = water_config();
  const int64_t base = get_int(_config, "base_daily_water_need", 3);
  Value items = Value::array();
  // With the water rules off there is a single row and no members, drought or well. The total is
  // floored at 1 here, while `daily_water_need` returns the configured base as it stands.
  if (!get_bool(water, "enabled", true)) {
    const int64_t total = std::max<int64_t>(1, base);
    items.push_back(Value{{"label", WATER_ROW_FAMILY}, {"amount", total}});
    return Value{{"total", total}, {"items", std::move(items)}};
  }
  const int64_t total = water_need_sum(state, &items);
  return Value{{"total", total}, {"items", std::move(items)}};
}

// One routine serves both the bare number and the rows, so the two cannot drift apart. With
// `items` null it skips the names and the sorting but must arrive at the same sum; a new part of
// the need should go through `row` to count in both.
int64_t Chapter1LongformSystem::water_need_sum(const Value& state, Value* items) const {
  const Value& water = water_config();
  const int64_t base = get_int(_config, "base_daily_water_need", 3);
  int64_t sum = 0;
  auto row = [&](const std::string& label, int64_t amount) {
    if (items != nullptr) items->push_back(std::move(kit::Record(2)("label", label)("amount", amount).v));
    sum += amount;
  };
  row(WATER_ROW_FAMILY, get_int(water, "family_need", base));

  // Water members: paid contracts and companions that drink, once each, by name
  // (the names only when the rows are asked for).
  const Value& roster = dict_ref(state, "roster");
  std::set<std::string> seen;
  std::vector<std::string> names;
  auto name_of = [&](const std::string& id) { return get_string(dict_ref(_members, id), "name", id); };
  for (const auto& [id, contract] : dict_ref(roster, "contracts").items()) {
    if (!contract.is_object() || contract.empty()) continue;
    // A contract that pays neither wage nor ration is not counted as a drinker here. Its member
    // can still enter through the companions below only if `companions` lists them, which it does
    // not do for an id under contract.
    if (get_float(contract, "daily_wage") <= 0.0 && get_float(contract, "daily_ration") <= 0.0) continue;
    // The insert stands on the left so that it runs in both modes. Behind the test of `items` the
    // set would stay empty when only the number is wanted, and the members would be missing from
    // the sum.
    if (seen.insert(id).second && items != nullptr) names.push_back(name_of(id));
  }
  for (const std::string& id : companions(state)) {
    // The water test comes before the insert, so a companion who drinks nothing does not enter
    // `seen`, whose size is the number of members charged below.
    if (get_int(dict_ref(_members, id), "daily_water") > 0 && seen.insert(id).second && items != nullptr)
      names.push_back(name_of(id));
  }
  const int64_t per_member = floored(water, "roster_need", 1);
  if (items != nullptr) {
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) row(WATER_ROW_MEMBER + name, per_member);
  } else {
    // The same amount as the rows would give: `per_member` for each id in the set. Three ids at 1
    // add 3, however many names coincide.
    sum += per_member * static_cast<int64_t>(seen.size());
  }
  if (is_drought(get_string(state, "weather", "drought_heat")))
    row(WATER_ROW_DROUGHT, floored(water, "drought_extra_need", 0));
  // For example, a family need of 3, two members at 1, a drought surcharge of 2 and a well of
  // level 2 at 1 per level give 3 + 2 + 2 - 2 = 5.
  const int64_t reduction =
      building_level(state, "well") * get_int(water, "well_need_reduction_per_level", 0);
  if (reduction > 0) row(WATER_ROW_WELL, -reduction);
  // The floor applies to the total and not to the rows. If the well took 9 from a need of 7, the
  // rows would add up to -2 while the total returned is 1; other code can divide by it.
  return std::max<int64_t>(1, sum);
}

int64_t Chapter1LongformSystem::daily_water_need(const Value& state) const {
  if (!get_bool(water_config(), "enabled", true)) return get_int(_config, "base_daily_water_need", 3);
  return water_need_sum(state, nullptr);
}

// --- Food and water: settlements ----------------------------------------------------------

namespace {

// The day's water in numbers, for a need already worked out.
struct WaterDay {
  int64_t supply = 0;
  int64_t clean_left = 0;  // clean water after the supply and the drinking
  int64_t dirty_left = 0;
  int64_t dirty_used = 0;
  int64_t shortage = 0;
  // The net change of the clean stock over the day, with supply and drinking together. It is
  // positive when the well gives more than is drunk and negative when the stock is drawn down.
  int64_t clean_change = 0;
};

// Clean water is drunk first, then dirty, and what is still open is the shortage. With 2 clean, 3
// dirty, a supply of 4 and a need of 10: 6 clean and 3 dirty are drunk, 1 is short, and the clean
// stock changes by -2. Both stocks must come in as 0 or more; the callers see to that.
WaterDay water_day(const Value& water, int64_t clean, int64_t dirty, int64_t well, int64_t need) {
  WaterDay day;
  day.supply = WaterEconomyResolver::well_daily_supply(water, well);
  // The day's supply is added before anyone drinks, so an empty jar with a sufficient well causes
  // no shortage.
  const int64_t clean_after_supply = clean + day.supply;
  const int64_t clean_used = std::min(clean_after_supply, need);
  const int64_t rest = need - clean_used;
  day.dirty_used = std::min(dirty, rest);
  day.shortage = std::max<int64_t>(0, rest - day.dirty_used);
  day.clean_left = clean_after_supply - clean_used;
  day.dirty_left = dirty - day.dirty_used;
  day.clean_change = day.clean_left - clean;
  return day;
}

std::string water_summary(const char* source, const WaterDay& day, int64_t need) {
  const int64_t supply = day.supply;
  // Shortage is tested first because dirty water is used up before a shortage can arise, so on
  // such a day the dirty-water line would often fit too and hide the worse news.
  if (day.shortage > 0) return fmt(WATER_SHORT, source, supply, need, day.shortage);
  if (day.dirty_used > 0) return fmt(WATER_DIRTY, source, supply, day.dirty_used);
  if (supply > need) return fmt(WATER_SURPLUS, source, supply, need, supply - need);
  if (supply == need) return fmt(WATER_EVEN, source, supply, need);
  // Here nothing is short and no dirty water was drunk, so the difference between need and supply
  // came wholly from the clean stock, and that is the amount the text reports as lost.
  if (supply > 0) return fmt(WATER_DEFICIT, source, supply, need, need - supply);
  return WATER_NONE;
}

}  // namespace

Value Chapter1LongformSystem::water_settlement(const Value& state) const {
  return water_settlement(state, true);
}

Value Chapter1LongformSystem::water_settlement(const Value& state, bool with_change) const {
  const Value& water = water_config();
  const Value& inventory = dict_ref(state, "inventory");
  const int64_t clean = std::max<int64_t>(0, get_int(inventory, "clean_water"));
  const int64_t dirty = std::max<int64_t>(0, get_int(inventory, "dirty_water"));
  const int64_t well = building_level(state, "well");
  const char* source = well > 0 ? SOURCE_WELL : SOURCE_VILLAGE;
  // Key by key with room: every key is new to the record.
  kit::Record answer(with_change ? 8 : 7);
  // With the rules off nothing is supplied or drunk: the stock is reported as it is, the shortage
  // is 0 and the summary is empty. The members are the same as in the normal answer, so readers
  // need no second case.
  if (!get_bool(water, "enabled", true)) {
    answer("daily_water_need", get_int(_config, "base_daily_water_need", 3))("daily_water_supply", 0)(
        "supply_source", source)("camp_water", clean + dirty)("shortage", 0)("dirty_water_used", 0)("summary",
                                                                                                    "");
    if (with_change) answer("inventory_change", Value::object());
    return std::move(answer.v);
  }
  const int64_t need = daily_water_need(state);
  const WaterDay day = water_day(water, clean, dirty, well, need);
  const int64_t supply = day.supply;
  std::string summary = water_summary(source, day, need);
  answer("daily_water_need", need)("daily_water_supply", supply)("supply_source", source)(
      "camp_water", day.clean_left + day.dirty_left)("shortage", day.shortage)(
      "dirty_water_used", day.dirty_used)("summary", std::move(summary));
  if (with_change) {
    Value change = Value::object();
    // A change of 0 is left out, so a day on which supply equals need sends no entry for clean
    // water at all.
    if (day.clean_change != 0) change["clean_water"] = day.clean_change;
    if (day.dirty_used > 0) change["dirty_water"] = -day.dirty_used;
    answer("inventory_change", std::move(change));
  }
  return std::move(answer.v);
}

// Works out what is eaten for `need` and returns the stocks that remain, without writing the
// state. Payment goes in a fixed order: rations already served, the carried remainder, loose
// grain, then goods. What none of them covers is the shortage.
Value Chapter1LongformSystem::food_consumption(const Value& state, double need) const {
  const Value& storage = dict_ref(state, "storage");
  const double wanted = std::max(0.0, need);
  double reserve = std::max(0.0, get_float(dict_ref(state, "economy"), "food_remainder"));
  const double served =
      get_float(storage, "household_food_served_value") + get_float(storage, "population_food_served_value");
  const double unserved = std::max(0.0, wanted - served);
  // Must stand before the reserve is lowered below, as both start from the old reserve. With a
  // need of 4 and 1 served, 3 are open: a reserve of 0.5 leaves 2.5 to find and nothing carried,
  // while a reserve of 5 leaves nothing to find and 2 carried.
  double remaining = std::max(0.0, unserved - reserve);
  // The remainder pays only what the day's rations left open; value that was
  // not needed stays carried.
  reserve = std::max(0.0, reserve - unserved);

  double grain = std::max(0.0, get_float(state, "grain_sheng"));
  const double grain_used = std::min(grain, remaining);
  grain -= grain_used;
  remaining -= grain_used;

  Value inventory = get_dict(state, "inventory");
  double risky_value = 0.0;
  int64_t risky_risk = 0;
  const Value* order_v = find(_config, "food_consumption_order");
  // The goods in hand first: the record is looked up only for what the stock holds.
  const auto eat = [&](const std::string& id) {
    // Loose grain has been paid from the state's own field above, so an entry with this name in
    // the consumption order is skipped here.
    if (id == "grain_sheng") return;
    // Read from the working copy, so an id listed twice in the order finds only what its first
    // turn left.
    const int64_t amount = get_int(inventory, id);
    if (amount <= 0) return;
    const Value& record = item(id);
    const double unit = FoodEconomyResolver::ration_value_per_jin(record);
    if (unit <= 0.0) return;
    // The slack keeps float noise (0.6 / 0.2) from costing an extra unit.
    const int64_t used = std::min<int64_t>(amount, static_cast<int64_t>(std::ceil(remaining / unit - 1e-9)));
    if (used <= 0) return;
    if (amount - used <= 0) {
      inventory.erase(id);
    } else {
      inventory[id] = amount - used;
    }
    const double supplied = static_cast<double>(used) * unit;
    // Goods are eaten in whole units and the excess is carried as value. With 2.5 open and a unit
    // worth 2, two units are taken, 4 is supplied and 1.5 goes to the reserve, which pays towards
    // a later day.
    if (supplied > remaining) reserve += supplied - remaining;
    remaining = std::max(0.0, remaining - supplied);
    const int64_t risk = get_int(record, "health_risk");
    if (risk > 0) {
      // The value of risky goods adds up, but of their risks only the highest is kept. The caller
      // scales that one risk by the share of the day's need that was risky.
      risky_value += supplied;
      risky_risk = std::max(risky_risk, risk);
    }
  };
  if (order_v != nullptr && order_v->is_array()) {
    // When the config gives an order it is also a limit: goods it does not name are not eaten,
    // even on a day that ends short. They still count in `remaining_food` if they have a ration
    // value.
    for (const Value& id : *order_v) {
      // What is left below 0.001 is treated as rounding noise, so that a trace of need does not
      // cost a whole unit of the next item.
      if (remaining <= 0.001) break;
      if (id.is_string()) eat(id.get_ref<const std::string&>());
    }
  } else {
    for (const std::string& id : _item_order) {
      if (remaining <= 0.001) break;
      eat(id);
    }
  }
  const double left = grain + reserve + _food_values.total(inventory);
  // Key by key with room: a braced list copies the goods again.
  return std::move(kit::Record(7)("grain_sheng", round1(grain))("inventory", std::move(inventory))(
                       "shortage", round1(remaining))("food_remainder", round1(reserve))(
                       "risky_value_consumed", round1(risky_value))("risky_health_risk", risky_risk)(
                       "remaining_food", round1(left))
                       .v);
}

// Settles one day's eating and drinking into effects. The shortage it finds is stored as
// `pending_food_shortage` for `settle_day`, which turns it into pressure and text later, so the
// day close depends on these effects having been applied.
Value Chapter1LongformSystem::settle_consumption_before_production(const Value& state) const {
  if (!enabled()) return Value::object();
  const double household_need = household_food_need();
  const double need = daily_food_need(state);
  Value eaten = food_consumption(state, need);
  const double shortage = get_float(eaten, "shortage");
  // What the household's own meals left open today. Rations served to the rest of the population
  // do not reduce it, as it decides only the family's satiety below.
  const double gap =
      std::max(0.0, household_need - get_float(dict_ref(state, "storage"), "household_food_served_value"));
  // The day's water as numbers (what `water_settlement` would record), read before the goods move.
  const Value& water_rules = water_config();
  const bool water_on = get_bool(water_rules, "enabled", true);
  const Value& held_goods = dict_ref(state, "inventory");
  const int64_t clean = std::max<int64_t>(0, get_int(held_goods, "clean_water"));
  const int64_t dirty = std::max<int64_t>(0, get_int(held_goods, "dirty_water"));
  const int64_t well = building_level(state, "well");
  const int64_t water_need =
      water_on ? daily_water_need(state) : get_int(_config, "base_daily_water_need", 3);
  WaterDay water;
  if (water_on) {
    water = water_day(water_rules, clean, dirty, well, water_need);
  } else {
    // With the water rules off nobody drinks, so the camp keeps its full stock and the other
    // numbers stay at their zero defaults.
    water.clean_left = clean;
    water.dirty_left = dirty;
  }
  const int64_t camp_water = water.clean_left + water.dirty_left;

  // Only the keys it writes are sent: the change merges them into the section.
  // Each written once into a fresh record: appended without a search.
  Value economy = Value::object();
  // Nine members follow, each under a different name. `add_member` does not look for an existing
  // key, so a name added twice would stand in the record twice; a tenth member should raise this
  // number too.
  reserve_members(economy, 9);
  add_member(economy, "daily_food_need", need);
  add_member(economy, "daily_water_need", water_need);
  add_member(economy, "last_well_supply", water.supply);
  add_member(economy, "camp_water", camp_water);
  add_member(economy, "last_water_shortage", water.shortage);
  add_member(
      economy, "last_water_summary",
      water_on ? water_summary(well > 0 ? SOURCE_WELL : SOURCE_VILLAGE, water, water_need) : std::string());
  add_member(economy, "water_days",
             round1(static_cast<double>(camp_water) / std::max<int64_t>(1, water_need)));
  add_member(economy, "food_remainder", value_ref(eaten, "food_remainder"));
  add_member(economy, "pending_food_shortage", shortage);

  // From here on `eaten` no longer holds its goods. The reads of it that follow take other
  // members, which the move has not touched.
  Value inventory = std::move(eaten["inventory"]);  // the day's goods, moved out of the reckoning
  // The water's change, clean first, as the settlement lists it.
  const auto drink = [&inventory](const char* id, int64_t delta) {
    const int64_t next = get_int(inventory, id) + delta;
    // A stock that reaches 0 is removed rather than kept as a zero entry, in the same way as food
    // that is eaten up.
    if (next <= 0) {
      inventory.erase(id);
    } else if (Value* held = find(inventory, id)) {
      *held = next;
    } else {
      inventory[id] = next;
    }
  };
  // The water is changed in the goods left after the meal. Because the whole inventory is sent as
  // one set, taking the water from the state's old goods would bring the eaten food back.
  if (water.clean_change != 0) drink("clean_water", water.clean_change);
  if (water.dirty_used > 0) drink("dirty_water", -water.dirty_used);

  // Built key by key: a braced record copies every pair it is given.
  Value effects = Value::object();
  reserve_members(effects, 6);
  effects["resource_set"] = std::move(kit::Record(1)("grain_sheng", value_ref(eaten, "grain_sheng")).v);
  effects["inventory_set"] = std::move(inventory);
  // Opens a new ration day: the meal slots are free again and the served values return to 0. Those
  // values have been read for today's account above, so a second run on the updated state would
  // charge the full need again.
  effects["storage_change"] = std::move(
      kit::Record(7)("ration_day", TimeProgressionSystem::absolute_day_from_state(state))(
          "meal_slots", std::move(kit::Record(3)("morning", false)("noon", false)("evening", false).v))(
          "extra_meal_used", false)("household_food_served_value", 0.0)("population_food_served_value", 0.0)(
          "ration_relation_awarded", false)("append_storage_log", STORAGE_LOG_LINE)
          .v);
  effects["chapter1_longform_change"] = std::move(kit::Record(1)("economy", std::move(economy)).v);

  if (gap > 0.0) {
    // The shortage is laid first on the other eaters. With a household need of 3, a total need of
    // 4, a gap of 2 and a shortage of 1.5, the others bear 1 and the household 0.5, so 1.5 of its
    // gap was made good.
    const double other_need = std::max(0.0, need - household_need);
    const double household_shortage = std::max(0.0, shortage - other_need);
    const double supplied = std::clamp(gap - household_shortage, 0.0, household_need);
    // A whole day's need made good is worth 30 points, in proportion and rounded up: 1.5 of 3
    // gives 15. The small slack keeps float noise from adding a point to an exact result.
    const int64_t recovery =
        static_cast<int64_t>(std::ceil(30.0 * supplied / std::max(household_need, 0.1) - 1e-9));
    if (recovery > 0) effects["resource_change"] = Value{{"household_satiety", recovery}};
  }
  Value health = Value::object();
  const int64_t dirty_risk = floored(water_config(), "dirty_drink_gut_risk", 8);
  if (water.dirty_used > 0 && dirty_risk > 0) {
    health["gut_risk"] = dirty_risk;
    health["unsafe_item"] = DIRTY_WATER_NAME;
  }
  const double risky = get_float(eaten, "risky_value_consumed");
  const int64_t risk = get_int(eaten, "risky_health_risk");
  if (risky > 0.0 && risk > 0) {
    // The value eaten can exceed the need, since goods go in whole units, so the share is held at
    // 1. If 1 of a need of 4 was risky at risk 20, the share is 0.25 and 5 is added; the least
    // that is added is 1.
    const double share = std::clamp(risky / std::max(need, 0.1), 0.0, 1.0);
    const int64_t added = std::max<int64_t>(1, round_to_int(static_cast<double>(risk) * share));
    // Adds to the risk from dirty water when there was any, so 8 from the water and 5 from the
    // food give 13, with 100 as the ceiling.
    health["gut_risk"] = std::min<int64_t>(100, get_int(health, "gut_risk") + added);
    // Only one cause can be named. Dirty water was written first and keeps its place when both
    // apply, although the risk counts both.
    if (!has(health, "unsafe_item")) health["unsafe_item"] = RAW_MEAT_NAME;
  }
  if (!health.empty()) effects["household_health_change"] = std::move(health);
  return effects;
}

Value Chapter1LongformSystem::preview_water_settlement(const Value& state) const {
  if (!enabled()) return Value::object();
  return water_settlement(state, false);
}

// Shows the stocks as they are now, before the day's drinking: `camp_water` here is clean plus
// dirty in hand, whereas `water_settlement` reports under the same name what will be left
// afterwards.
Value Chapter1LongformSystem::water_ledger(const Value& state) const {
  if (!enabled()) return Value::object();
  // The need is the breakdown's total; the day's numbers are worked out from it
  // alone (the settlement's record and text are not needed here).
  Value breakdown = water_need_breakdown(state);
  const Value& water = water_config();
  const Value& inventory = dict_ref(state, "inventory");
  const int64_t clean = std::max<int64_t>(0, get_int(inventory, "clean_water"));
  const int64_t dirty = std::max<int64_t>(0, get_int(inventory, "dirty_water"));
  const int64_t well = building_level(state, "well");
  const int64_t need = get_int(breakdown, "total");
  WaterDay day;
  if (get_bool(water, "enabled", true)) day = water_day(water, clean, dirty, well, need);
  // The rows are moved out of the breakdown only now, after its total has been read; the breakdown
  // is not used again.
  Value* items = find(breakdown, "items");
  return std::move(
      kit::Record(10)("clean_water", clean)("dirty_water", dirty)("camp_water", clean + dirty)(
          "daily_supply", day.supply)("supply_source", well > 0 ? SOURCE_WELL : SOURCE_VILLAGE)(
          "daily_need", need)("need_items", items != nullptr ? std::move(*items) : Value())(
          "daily_balance", day.supply - need)("shortage", day.shortage)("dirty_water_used", day.dirty_used)
          .v);
}

Value Chapter1LongformSystem::food_need_breakdown(const Value& state) const {
  Value items = Value::array();
  const double household = round1(household_food_need());
  items.push_back(std::move(kit::Record(2)("label", FOOD_ROW_FAMILY)("amount", household).v));
  double total = household;
  // Rations summed by name, in the order each name first comes (a few companions at most).
  std::vector<std::pair<std::string, int64_t>> by_name;
  for (const std::string& id : companions(state)) {
    const Value& member = dict_ref(_members, id);
    std::string name = get_string(member, "name", id);
    const int64_t ration = get_int(member, "daily_ration");
    // Companions who share a name are joined in one row with their rations added, so two of the
    // same name at 1 and 2 appear as a single row of 3.
    const auto held = std::find_if(by_name.begin(), by_name.end(),
                                   [&name](const auto& entry) { return entry.first == name; });
    if (held == by_name.end()) {
      by_name.emplace_back(std::move(name), ration);
    } else {
      held->second += ration;
    }
  }
  for (const auto& [name, ration] : by_name) {
    // Someone with no ration gets no row, so the list shows just those who add to the total.
    if (ration <= 0) continue;
    items.push_back(std::move(kit::Record(2)("label", FOOD_ROW_COMPANION + name)("amount", ration).v));
    total += static_cast<double>(ration);
  }
  return std::move(kit::Record(2)("total", round1(total))("items", std::move(items)).v);
}

const SectionReads& Chapter1LongformSystem::overview_reads() const {
  // The water ledger, the food need and the hired rations (the home's panels).
  static const SectionReads reads = section_reads({"_day_start_snapshot",
                                                   "_story_preview",
                                                   "chapter1_phase",
                                                   "cooking",
                                                   "economy",
                                                   "event_log",
                                                   "grain_sheng",
                                                   "inventory",
                                                   "labor",
                                                   "labor_max",
                                                   "longform_start_day",
                                                   "manor",
                                                   "market",
                                                   "npc_affections",
                                                   "population",
                                                   "prestige",
                                                   "roster",
                                                   "squad",
                                                   "storage",
                                                   "story_flags",
                                                   "threat",
                                                   "unlocks",
                                                   "village_attitude",
                                                   "weather",
                                                   "workshop"},
                                                  {&clock_reads(), &household_reads()});
  return reads;
}

Value Chapter1LongformSystem::hired_rations(const Value& state) const {
  int64_t total = 0;
  std::vector<std::string> names;
  for (const auto& [id, contract] : dict_ref(dict_ref(state, "roster"), "contracts").items()) {
    if (!contract.is_object() || contract.empty()) continue;
    const Value& member = dict_ref(_members, id);
    // The contract's own ration decides as soon as it is present, even when it is 0; then the
    // member is skipped. The roster's figure serves contracts that do not mention one.
    const int64_t ration =
        has(contract, "daily_ration") ? get_int(contract, "daily_ration") : get_int(member, "daily_ration");
    if (ration <= 0) continue;
    total += ration;
    names.push_back(get_string(member, "name", id));
  }
  std::sort(names.begin(), names.end());
  Value list = Value::array();
  for (const std::string& name : names) list.push_back(name);
  return Value{{"total", total}, {"names", std::move(list)}};
}

// --- Spoilage -------------------------------------------------------------------------------

double Chapter1LongformSystem::spoilage_rate(const Value& state, const std::string& item_id) const {
  return spoilage_rate(item_id, spoilage_reduction(state));
}

double Chapter1LongformSystem::spoilage_reduction(const Value& state) const {
  const Value& spoilage = dict_ref(_config, "spoilage");
  // The reductions add up and are taken off the rate itself, not as a percentage of it. With the
  // default rules, three warehouse levels and the window give 3 x 0.02 + 0.05 = 0.11.
  double reduction = static_cast<double>(std::max<int64_t>(0, building_level(state, "warehouse"))) *
                     get_float(spoilage, "warehouse_loss_reduction_per_level", 0.02);
  if (get_bool(dict_ref(state, "storage"), "glass_window_installed")) {
    reduction += get_float(spoilage, "glass_window_loss_reduction", 0.05);
  }
  return reduction;
}

double Chapter1LongformSystem::spoilage_rate(const std::string& item_id, double reduction) const {
  // The tags' rate is the catalogue's and the rules' alone: worked out once, at construction.
  const auto found = _spoil_base.find(item_id);
  if (found == _spoil_base.end()) return 0.0;
  const double base = found->second;
  // Rates are tenths and hundredths: settle float noise so 0.05 - 0.06 reads 0.
  const double rate = std::round((base - reduction) * 1e9) / 1e9;
  // A reduction larger than the base stops at 0, so goods cannot grow. The upper bound keeps a
  // negative reduction from the config from making an item spoil faster than its tags say. A base
  // of 0.15 less 0.11 leaves 0.04.
  return std::clamp(rate, 0.0, base);
}

int64_t Chapter1LongformSystem::grace_days(const std::string& item_id) const {
  const Value& graces = dict_ref(dict_ref(_config, "spoilage"), "tag_grace_days");
  int64_t grace = 0;
  for (const Value& tag : array_ref(item(item_id), "tags")) {
    // The longest grace among the item's tags counts. All its tags are looked up here, not just
    // the rated ones, so a tag without a loss rate can still lengthen the grace.
    if (tag.is_string()) grace = std::max(grace, get_int(graces, tag.get_ref<const std::string&>()));
  }
  return grace;
}

Value Chapter1LongformSystem::settle_spoilage_after_storage(const Value& state) const {
  if (!enabled() || !get_bool(dict_ref(_config, "spoilage"), "enabled")) return Value::object();
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(state);
  // The guard against settling twice: the first run writes today's number even when nothing is
  // lost, so a second run on the same day returns nothing and does not add to the remainders
  // again.
  if (get_int(dict_ref(state, "economy"), "last_spoilage_day") == today) return Value::object();
  // Only the keys it writes are sent: the change merges them into the section.
  const Value& held_economy = dict_ref(state, "economy");
  Value economy = Value::object();
  const Value& storage = dict_ref(state, "storage");
  Value first_seen = get_dict(storage, "spoilage_first_seen_days");
  Value remainders = get_dict(storage, "spoilage_remainders");
  // The goods are copied at the first loss only: most days nothing is lost.
  Value inventory;
  bool inventory_copied = false;
  auto stock = [&]() -> Value& {
    // The flag is needed besides the value, because the store may be lent out or emptied during
    // the loop; asking whether `inventory` is empty could copy the old goods back over the losses.
    if (!inventory_copied) inventory = get_dict(state, "inventory");
    inventory_copied = true;
    return inventory;
  };
  Value lost = Value::object();
  Value rates = Value::object();
  Value by_purpose = Value::object();
  Value allocations = get_dict(storage, "inventory_allocations");
  int64_t total_loss = 0;

  // The store's mitigation is the same for every item: read once, not per item.
  const double reduction = spoilage_reduction(state);
  // Walked as the state holds it while `inventory` is rewritten.
  for (const auto& [id, count_v] : dict_ref(state, "inventory").items()) {
    const int64_t count = as_int(count_v);
    if (count <= 0) continue;
    const double rate = spoilage_rate(id, reduction);
    if (rate <= 0.0) {
      // An item that does not spoil at present loses its history. If its rate rises above 0 again
      // later, it is treated as newly seen and gets its full grace.
      first_seen.erase(id);
      remainders.erase(id);
      continue;
    }
    if (!has(first_seen, id)) {
      // The first day only starts the clock. Even with a grace of 0 the earliest loss comes at the
      // next settlement.
      first_seen[id] = today;
      continue;
    }
    // With a grace of 3 and a first sight on day 10, days 11 and 12 pass without loss and day 13
    // is the first that counts.
    if (today - get_int(first_seen, id) < grace_days(id)) {
      remainders.erase(id);
      continue;
    }
    // Fractions are saved up until they make a whole unit. Four units at 0.15 give 0.6, so nothing
    // is lost on the first day; on the next 0.6 + 0.6 = 1.2 costs one unit and 0.2 is carried.
    const double accumulated = get_float(remainders, id) + static_cast<double>(count) * rate;
    // Slack for float noise: 0.85 + 8 x 0.15 must give 2, not 1.
    const int64_t loss = std::clamp<int64_t>(static_cast<int64_t>(std::floor(accumulated + 1e-9)), 0, count);
    remainders[id] = std::max(0.0, accumulated - static_cast<double>(loss));
    // Recorded before the test for a loss, so the event's rates also list goods that were past
    // their grace but gave up no whole unit today.
    rates[id] = rate;
    if (loss <= 0) continue;
    // The resolver reads the goods held alone: a record of them, not a copy of the game.
    // Lent to it and taken back, not copied for every item lost.
    Value held = Value::object();
    // `inventory` is an emptied value from here until it is taken back two lines on. Nothing
    // between may call `stock()`, because the flag says that the goods are already copied.
    held["inventory"] = std::move(stock());
    const Value applied = InventoryAllocationResolver::apply_proportional_loss(held, id, loss);
    inventory = std::move(held["inventory"]);
    const int64_t after = get_int(applied, "inventory_after");
    // When the last unit is gone its clock and its saved fraction go with it, so goods of the same
    // kind added later start with a fresh grace.
    if (after <= 0) {
      stock().erase(id);
      first_seen.erase(id);
      remainders.erase(id);
    } else {
      stock()[id] = after;
    }
    allocations = get_dict(applied, "inventory_allocations");
    lost[id] = loss;
    by_purpose[id] = get_dict(applied, "lost_by_purpose");
    total_loss += loss;
  }

  // Cooked-meal qualities follow the units that are left.
  Value queues = lost.empty() ? Value() : get_dict(dict_ref(state, "cooking"), "meal_quality_queues");
  bool trimmed = false;
  for (const auto& [id, loss_v] : lost.items()) {
    Value* queue = find(queues, id);
    if (queue == nullptr || !queue->is_array()) continue;
    const size_t before_size = queue->size();
    // The lost meals are taken from the front of the queue; the loop further down then cuts the
    // back until the queue is no longer than the stock. A queue of 5 with 1 lost and 3 left first
    // drops to 4, then to 3.
    const size_t drop = std::min(queue->size(), static_cast<size_t>(as_int(loss_v)));
    queue->erase(queue->begin(), queue->begin() + static_cast<std::ptrdiff_t>(drop));
    // The working goods can be read directly here: this loop has something to walk only after a
    // loss, and the first loss filled the copy.
    const size_t left = static_cast<size_t>(std::max<int64_t>(0, get_int(inventory, id)));
    while (queue->size() > left) queue->erase(queue->end() - 1);
    trimmed = trimmed || queue->size() != before_size;
  }

  reserve_members(economy, 5);
  // Written before the two outcomes part, because the guard at the top needs the day in both.
  economy["last_spoilage_day"] = today;
  Value effects = Value::object();
  reserve_members(effects, 5);
  // Built key by key: a braced record copies every pair it is given.
  if (total_loss <= 0) {
    // The clocks and fractions are sent even on a day without loss, otherwise the grace would not
    // run out. There is no `inventory_set` on this path: the goods were not copied, and sending
    // the empty value would clear the store.
    effects["storage_change"] = std::move(
        kit::Record(3)("inventory_allocations", std::move(allocations))(
            "spoilage_remainders", std::move(remainders))("spoilage_first_seen_days", std::move(first_seen))
            .v);
    effects["chapter1_longform_change"] = std::move(kit::Record(1)("economy", std::move(economy)).v);
    return effects;
  }

  std::string subject;
  // Only these two goods are named. Both together read "鲜薯和萝卜", one alone gives its own name, and
  // a loss that includes neither is called "鲜粮". The number in the story is the total over all
  // goods, named or not.
  if (has(lost, "sweet_potato")) subject = "鲜薯";
  if (has(lost, "radish")) subject += subject.empty() ? "萝卜" : "和萝卜";
  if (subject.empty()) subject = "鲜粮";
  const int64_t warehouse = std::max<int64_t>(0, building_level(state, "warehouse"));
  const bool window = get_bool(storage, "glass_window_installed");
  std::vector<std::string> mitigations;
  if (warehouse > 0) mitigations.push_back(SPOIL_WAREHOUSE);
  if (window) mitigations.push_back(SPOIL_WINDOW);
  std::string suffix = SPOIL_NO_MITIGATION;
  if (!mitigations.empty()) {
    // Replaces the default suffix instead of adding to it: a full stop to end the loss sentence,
    // then the mitigations joined by commas, then the closing clause.
    suffix = "。";
    for (size_t i = 0; i < mitigations.size(); ++i) suffix += (i ? "，" : "") + mitigations[i];
    suffix += SPOIL_MITIGATED;
  }
  const std::string story = fmt(SPOIL_STORY, subject, total_loss, suffix);

  Value log_lines = Value::array({story});
  for (const Value& line : array_ref(storage, "storage_log")) {
    // The new story already stands in the list, so it counts towards the limit. This log runs
    // newest first and drops from its end, while `spoilage_events` below runs oldest first and
    // drops from its start.
    if (log_lines.size() >= STORAGE_LOG_LIMIT) break;
    log_lines.push_back(line);
  }
  economy["spoilage_events"] = bounded_with(
      find(held_economy, "spoilage_events"),
      // Key by key: a braced record would copy the lost items, rates and purposes.
      std::move(
          kit::Record(8)("day", today)("type", "food_spoilage")("lost_items", std::move(lost))(
              "lost_total", total_loss)("rates", std::move(rates))("lost_by_purpose", std::move(by_purpose))(
              "mitigation", kit::Record(2)("warehouse_level", warehouse)("glass_window", window).v)("story",
                                                                                                    story)
              .v),
      SPOILAGE_EVENT_LIMIT);
  // The old total comes from the stored section. The fresh `economy` holds just the keys that are
  // sent and would read as nothing.
  economy["spoilage_total_loss"] = get_int(held_economy, "spoilage_total_loss") + total_loss;
  economy["last_spoilage_summary"] = story;
  economy["last_summary"] = get_string(held_economy, "last_summary") + story;

  effects["inventory_set"] = std::move(inventory);
  effects["storage_change"] = std::move(
      kit::Record(4)("storage_log", std::move(log_lines))("inventory_allocations", std::move(allocations))(
          "spoilage_remainders", std::move(remainders))("spoilage_first_seen_days", std::move(first_seen))
          .v);
  effects["chapter1_longform_change"] = std::move(kit::Record(1)("economy", std::move(economy)).v);
  effects["narration"] =
      Value{{"title", SPOIL_TITLE}, {"body", story}, {"emphasis", Value::array({"返潮", "粮仓"})}};
  // Sent only when a queue really became shorter. A loss of goods without a meal queue leaves the
  // cooking section alone.
  if (trimmed) effects["cooking_change"] = Value{{"meal_quality_queues", std::move(queues)}};
  return effects;
}

Value Chapter1LongformSystem::spoilage_forecast(const Value& state) const {
  Value rows = Value::array();
  if (!enabled() || !get_bool(dict_ref(_config, "spoilage"), "enabled")) return rows;
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(state);
  const Value& first_seen = dict_ref(dict_ref(state, "storage"), "spoilage_first_seen_days");
  std::vector<Value> list;
  const double reduction = spoilage_reduction(state);
  for (const auto& [id, count_v] : dict_ref(state, "inventory").items()) {
    const int64_t count = as_int(count_v);
    const double rate = spoilage_rate(id, reduction);
    if (count <= 0 || rate <= 0.0) continue;
    const int64_t grace = grace_days(id);
    // An item without a first-seen day is taken as seen today, so 0 days have passed and its full
    // grace is shown, though nothing is written to start its clock. With a grace of 3 and 2 days
    // passed, one day is left.
    const int64_t elapsed = std::max<int64_t>(0, today - get_int(first_seen, id, today));
    list.push_back(Value{{"item_id", id},
                         {"name", get_string(item(id), "name", id)},
                         {"amount", count},
                         {"rate", rate},
                         {"grace_days", grace},
                         {"elapsed", elapsed},
                         {"days_left", elapsed < grace ? grace - elapsed : -1}});
  }
  // Goods past their grace carry -1 and therefore come first, followed by those with the fewest
  // days left. Equal values keep the order of the inventory.
  std::stable_sort(list.begin(), list.end(), [](const Value& a, const Value& b) {
    return get_int(a, "days_left") < get_int(b, "days_left");
  });
  for (Value& row : list) rows.push_back(std::move(row));
  return rows;
}

// --- Day close --------------------------------------------------------------------------------

Value Chapter1LongformSystem::settle_day_after_production(const Value& state) const {
  return settle_day(state, true);
}

// Differs from the form above in one point: the new daily row is sent alone with its limit, under
// a separate member, and the stored list is neither read nor copied.
Value Chapter1LongformSystem::settle_day_appending_rows(const Value& state) const {
  return settle_day(state, false);
}

// Works in steps that build on each other: shortages and needs, labour, food days, threats,
// milestones, phase and event, then the texts. Later steps read values written by earlier ones, so
// the order is part of the result. The state itself stays unchanged.
Value Chapter1LongformSystem::settle_day(const Value& state, bool rows_whole) const {
  if (!enabled()) return Value::object();
  // Read where they lie; only the keys the day close writes are sent back
  // (the merge keeps the rest). The threat is small and every key of it is
  // read and most rewritten, so it is the one section worked on as a copy.
  const Value& stored_economy = dict_ref(state, "economy");
  const Value& stored_population = dict_ref(state, "population");
  // Each economy key is written once into a fresh record: appended without a search.
  Value economy = Value::object();
  reserve_members(economy, 10);
  Value threat = get_dict(state, "threat");
  // Room for the five meters the steps below may add when the stored section lacks them, on top of
  // what it already holds.
  reserve_members(threat, threat.size() + 5);
  // The population is copied only on the day water sickness moves people.
  Value population_copy;
  const Value* population = &stored_population;
  // The phase keys this day close reads back: the milestones and route
  // scores, kept at hand and sent only when a mark moves them (or they were
  // never held as records).
  const Value& stored_phase = dict_ref(state, "chapter1_phase");
  const Value* stored_scores = find(stored_phase, "route_scores");
  const Value* stored_milestones = find(stored_phase, "milestones");
  const bool scores_held = stored_scores != nullptr && stored_scores->is_object();
  const bool milestones_held = stored_milestones != nullptr && stored_milestones->is_object();
  Value phase = Value::object();
  reserve_members(phase, 8);
  // Both records must exist before the first mark: `mark` writes into the milestones and
  // `apply_route_rule` into the scores. If no mark follows they are taken out again before
  // sending.
  phase["route_scores"] = scores_held ? *stored_scores : default_route_scores();
  phase["milestones"] = milestones_held ? *stored_milestones : Value::object();
  const Value& water = water_config();
  const Value& buildings = dict_ref(_config, "building_daily_effects");
  const Value& inventory = dict_ref(state, "inventory");
  const Value& unlocks = dict_ref(state, "unlocks");
  const bool soap = get_bool(unlocks, "venture_soap_scaled");

  // 1. The morning's shortages and fresh needs.
  const double shortage = get_float(stored_economy, "pending_food_shortage");
  // Both shortages were found by `settle_consumption_before_production` and are read from the
  // stored section, since the fresh one does not hold them.
  const int64_t water_shortage = get_int(stored_economy, "last_water_shortage");
  // The section is merged key by key, so the held shortage is cleared rather than erased.
  add_member(economy, "pending_food_shortage", 0.0);
  add_member(economy, "last_food_shortage", shortage);
  const double need = daily_food_need(state);
  const int64_t water_need = daily_water_need(state);
  add_member(economy, "daily_food_need", need);
  add_member(economy, "daily_water_need", water_need);
  // The stock is the stored `camp_water`, while the need is worked out anew from the present
  // roster, weather and well, so the days can differ from those stored at the morning's
  // settlement.
  add_member(economy, "water_days",
             round1(get_float(stored_economy, "camp_water") / std::max<int64_t>(1, water_need)));

  // 2. Labour.
  const int64_t unrest_now = get_int(threat, "public_unrest", 10);
  // Taken from the unrest as it stood before today's change further down, so a rise made by this
  // day close costs labour from the next one on.
  const int64_t unrest_penalty = unrest_now >= 80   ? 8
                                 : unrest_now >= 60 ? 5
                                 : unrest_now >= 40 ? 3
                                 : unrest_now >= 20 ? 1
                                                    : 0;
  int64_t building_bonus = 0;
  for (const auto& [id, effect] : buildings.items()) {
    building_bonus +=
        std::max<int64_t>(0, building_level(state, id)) * get_int(effect, "labor_income_bonus_per_level");
  }
  // With 3 workers, 1 craftsman, 1 sick, unrest 45 and no building bonus: 6 + 12 + 2 - 2 - 3 = 15.
  // The result is floored at 0 and stored uncapped as income; the labour granted at the end is
  // limited to `labor_max`.
  const int64_t labour = std::max<int64_t>(
      0, 6 + 4 * get_int(stored_population, "workers") + 2 * get_int(stored_population, "craftsmen") +
             2 * get_int(stored_population, "stewards") + building_bonus -
             2 * get_int(stored_population, "sick") - unrest_penalty);
  add_member(economy, "daily_labor_income", labour);

  // 3-4. Food days and fresh-food risk.
  const double food_days = food_days_of(state, stored_economy, need);
  // The days were worked out with the stored section because it holds the `food_remainder`; the
  // fresh `economy` does not, and using it would leave out the carried value.
  add_member(economy, "food_days", food_days);
  const int64_t fresh =
      get_int(inventory, "sweet_potato") + get_int(inventory, "radish") + get_int(inventory, "wild_greens");
  // The cap of 100 is applied before the drying rack is subtracted. With 20 fresh units the
  // product 160 becomes 100, and a rack of level 3 brings it to 88, so the rack helps however full
  // the store is.
  add_member(economy, "fresh_food_risk",
             std::max<int64_t>(0, std::min<int64_t>(100, 8 * fresh) -
                                      4 * get_int(dict_ref(state, "storage"), "drying_rack_level")));

  // 5. Threats.
  int64_t famine = food_days < 1.0 ? 8 : food_days >= 3.0 ? -3 : 1;
  // These add to the step chosen from the food days. Below one day of food, with a food shortage
  // and a water shortage at the default rule, famine pressure rises by 8 + 4 + 4 = 16.
  if (shortage > 0.0) famine += 4;
  if (water_shortage > 0) famine += get_int(water, "shortage_famine_pressure", 4);
  threat["famine_pressure"] = clamp100(get_int(threat, "famine_pressure", 20) + famine);

  const int64_t attitude = get_int(state, "village_attitude", -35);
  // A state without a village attitude reads as -35 and therefore counts as hostile, which adds 4.
  // The reductions that follow can turn the day's change negative; the clamp then stops the meter
  // at 0.
  int64_t unrest = attitude < -20 ? 4 : -1;
  unrest -= building_level(state, "worker_shed") *
            get_int(dict_ref(buildings, "worker_shed"), "unrest_reduction_per_level", 2);
  if (soap) unrest -= 1;
  if (water_shortage > 0) unrest += get_int(water, "shortage_public_unrest", 3);
  const int64_t barracks = std::max<int64_t>(0, building_level(state, "barracks"));
  const int64_t watchtower = std::max<int64_t>(0, building_level(state, "watchtower"));
  unrest -= barracks * get_int(dict_ref(buildings, "barracks"), "public_unrest_reduction_per_level", 0);
  threat["public_unrest"] = clamp100(get_int(threat, "public_unrest", 10) + unrest);

  if (water_shortage > 0 && !stored_population.empty()) {
    const int64_t every = std::max<int64_t>(1, get_int(water, "shortage_sick_every_units", 3));
    // Division rounded up, so even a small shortage makes someone ill: 4 units at one person per 3
    // give 2. With soap one fewer falls ill, which can bring the number to 0.
    int64_t count = (water_shortage + every - 1) / every;
    if (soap) count = std::max<int64_t>(0, count - 1);
    // The groups are used up in this order, and people are taken from the next one only when those
    // before it are exhausted. `family` is not in the list, so water sickness does not touch it
    // here. Anyone still to be taken after the last group is dropped.
    for (const char* group : {"workers", "craftsmen", "stewards", "guards", "refugees"}) {
      if (count <= 0) break;
      const int64_t taken = std::min(count, std::max<int64_t>(0, get_int(*population, group)));
      if (taken <= 0) continue;
      // The copy is made with the first person moved and `population` is turned to it, so the
      // counts read afterwards are the new ones. The pointer also tells the end of the method
      // whether the section has to be sent.
      if (population != &population_copy) {
        population_copy = get_dict(state, "population");
        reserve_members(population_copy, population_copy.size() + 1);
        population = &population_copy;
      }
      population_copy[group] = get_int(population_copy, group) - taken;
      population_copy["sick"] = get_int(population_copy, "sick") + taken;
      count -= taken;
    }
  }
  const int64_t counting_house = get_int(dict_ref(state, "market"), "counting_house_level");
  if (counting_house > 0) {
    // Lowered and floored before the rise for great wealth below, and the order shows: attention 1
    // with a counting house of level 3 becomes 0, and then 2 when the silver is above 600. The
    // other way round it would end at 0.
    threat["official_attention"] =
        std::max<int64_t>(0, get_int(threat, "official_attention") - counting_house);
  }
  const int64_t bandits =
      -watchtower * get_int(dict_ref(buildings, "watchtower"), "bandit_threat_reduction_per_level", 0) -
      barracks * get_int(dict_ref(buildings, "barracks"), "bandit_threat_reduction_per_level", 0);
  // Without a reduction nothing is written, so this line does not create the meter in a section
  // that lacks it.
  if (bandits != 0) threat["bandit_threat"] = clamp100(get_int(threat, "bandit_threat") + bandits);
  if (get_int(dict_ref(state, "market"), "silver_wen") > 600) {
    threat["official_attention"] = clamp100(get_int(threat, "official_attention") + 2);
    threat["liu_pressure"] = clamp100(get_int(threat, "liu_pressure", 10) + 1);
  }

  // 6. Milestones.
  Value& milestones = phase["milestones"];
  bool marked = false;
  // Sets a milestone once and scores its rule with it. `milestones` refers into `phase`, and
  // `apply_route_rule` writes to `route_scores`, which is already there, so no member is added to
  // `phase` while the reference is in use.
  auto mark = [&](const std::string& key, const char* rule) {
    if (get_bool(milestones, key)) return;
    milestones[key] = true;
    marked = true;
    apply_route_rule(phase, rule);
  };
  const bool active = longform_active(state);
  const int64_t lf_day = longform_day(state);
  if (food_days >= 5.0) mark("five_food_days_secured", "five_food_days_secured");
  if (get_int(inventory, "dried_sweet_potato") > 0)
    mark("first_dried_sweet_potato_stored", "first_dried_sweet_potato_stored");
  if (active && (lf_day == 7 || lf_day == 14 || lf_day == 21 || lf_day == 30) && food_days < 1.0) {
    // One mark per checkpoint day, so a run can score this rule up to four times.
    // `reconcile_longform_start` recognises these keys by their beginning and takes the points
    // back, so the two must change together.
    mark("low_food_phase_" + std::to_string(lf_day), "low_food_phase");
  }
  if (get_int(dict_ref(state, "npc_affections"), "vuz") < 0)
    mark("qingyi_relation_broken", "qingyi_relation_broken");

  // 7-8. Phase, then the household event and the phase summary, read from the
  // state with the updated sections in place of its own (nothing is copied).
  Rewritten rewritten{&economy, population, &threat, &phase};
  if (active) {
    // The phase goes into the change only if it differs from the stored one or none is stored.
    // Code below that needs the phase id must therefore look in the stored section as well, as the
    // daily row does.
    std::string phase_id = phase_id_for_day(lf_day);
    if (const Value* held = find(stored_phase, "phase_id");
        held == nullptr || !held->is_string() || held->get_ref<const std::string&>() != phase_id)
      phase["phase_id"] = std::move(phase_id);
    // A waiting event stays as it is: a new one is raised only when none waits.
    if (dict_ref(stored_phase, "pending_event").empty())
      Chapter1HouseholdEvents::ensure_pending_event(phase, state, threat, *population, economy);
    // Comes after the threats, food days and milestones, because the summary record reads them
    // from the rewritten sections. On days that are not checkpoints the call returns at once.
    write_phase_summary(state, rewritten, phase);
  }

  // 9-11. Summary text and the daily row.
  const std::string summary = daily_summary_text(state, shortage, rewritten);
  // Added after the text has been built, which reads `food_days` and `water_days` from this same
  // record; both must be in it before the text is made.
  add_member(economy, "last_summary", summary);
  // The row built key by key with room for all (a braced list copies every pair).
  kit::Record row(9);
  // The total loss is read from the stored section because this method does not rewrite it,
  // whereas the food and water days come from the fresh one.
  row("day", TimeProgressionSystem::absolute_day_from_state(state))(
      "phase_id", get_string(has(phase, "phase_id") ? phase : stored_phase, "phase_id", "survival"))(
      "food_days", get_float(economy, "food_days"))("water_days", get_float(economy, "water_days"))(
      "silver_wen", get_int(dict_ref(state, "market"), "silver_wen"))(
      "population", population_total(*population))("threat_total", threat_total(threat))(
      "spoilage_total_loss", get_int(stored_economy, "spoilage_total_loss"))("summary", summary);
  Value appended;
  if (rows_whole) {
    economy["daily_summaries"] =
        bounded_with(find(stored_economy, "daily_summaries"), std::move(row.v), DAILY_SUMMARY_LIMIT);
  } else {
    // The row travels in an array with the limit beside it, so the list can be extended and cut
    // where it is stored without its older rows being sent.
    Value rows = Value::array();
    rows.push_back(std::move(row.v));
    appended = Value::object();
    appended["economy"]["daily_summaries"] = std::move(
        kit::Record(2)("rows", std::move(rows))("limit", static_cast<int64_t>(DAILY_SUMMARY_LIMIT)).v);
  }

  // 12-13. Emphasis and effects.
  Value emphasis = Value::array({"口粮"});
  if (shortage > 0.0) emphasis.push_back("见底");
  if (food_days >= 5.0) emphasis.push_back("充裕");
  if (get_int(threat, "public_unrest") >= 50) emphasis.push_back("怨气");
  // Looks for the words in the finished text. They come from the last part of
  // `daily_summary_text`, so rewording that line there would silently end this emphasis.
  if (summary.find("当务之急") != std::string::npos) emphasis.push_back("当务之急");
  Value effects = Value::object();
  reserve_members(effects, 4);
  effects["resource_set"] = Value{{"labor", std::min(labour, get_int(state, "labor_max", 100))}};
  // Taken out of the records (the builder hands back a reference).
  // Milestones and scores that held as records and took no mark stay where they are.
  if (!marked) {
    // What was stored and did not change need not be sent back. If one of the two was missing or
    // was no record, its default stays in and is thereby created.
    if (milestones_held) phase.erase("milestones");
    if (scores_held) phase.erase("route_scores");
  }
  Value& change = effects["chapter1_longform_change"] = Value::object();
  reserve_members(change, 5);
  change["economy"] = std::move(economy);
  // A state without a population record is given one, as a merge of the whole section would.
  if (population == &population_copy) {
    change["population"] = std::move(population_copy);
  } else if (const Value* held = find(state, "population"); held == nullptr || !held->is_object()) {
    change["population"] = Value::object();
  }
  change["threat"] = std::move(threat);
  change["chapter1_phase"] = std::move(phase);
  // After the sections: a list the economy did not hold yet lands last, as
  // the whole list would.
  if (!rows_whole) add_member(change, APPEND_ROWS, std::move(appended));
  effects["narration"] =
      std::move(kit::Record(3)("title", DAY_CLOSE_TITLE)("body", summary)("emphasis", std::move(emphasis))).v;
  if (food_days >= 5.0 && attitude < 45) {
    // The gain is 3 a day but does not pass 45: an attitude of 43 gets 2. Above that only other
    // events can raise it.
    effects["npc_change"] = Value{{"village_attitude", std::min<int64_t>(3, 45 - attitude)}};
  }
  return effects;
}

// --- Summaries ----------------------------------------------------------------------------------

namespace {

const Value& rewritten_or(const Value& state, const Value* rewritten, std::string_view key) {
  // A null pointer means that the section was not rewritten. This lets the same text builders
  // serve the day close, with its unsent sections, and a finished state that is read as it is.
  return rewritten != nullptr ? *rewritten : dict_ref(state, key);
}

}  // namespace

std::string Chapter1LongformSystem::daily_summary_text(const Value& state, double food_shortage,
                                                       const Rewritten& rewritten) const {
  const Value& economy = rewritten_or(state, rewritten.economy, "economy");
  const Value& population = rewritten_or(state, rewritten.population, "population");
  const Value& threat = rewritten_or(state, rewritten.threat, "threat");
  const double food_days = get_float(economy, "food_days");
  const double water_days = get_float(economy, "water_days");
  std::vector<std::string> lines;

  // The first matching line opens the text, worst case first. A food shortage found in the morning
  // outweighs the present food days, so it is named even if the store has been refilled since.
  if (food_shortage > 0.0) {
    lines.push_back("今日口粮见底，灶边连明晚都未必撑得到。");
  } else if (water_days < 1.0 && food_days < 2.0) {
    lines.push_back("水粮双双告急，沈家上下绷紧了弦。");
  } else if (food_days < 2.0) {
    lines.push_back(fmt("粮袋日渐单薄，仅余约 %.1f 日用度，须得加紧筹谋。", one_decimal(food_days)));
  } else {
    lines.push_back(fmt("今日沈家尚可维持，仓中约撑 %.1f 日。", one_decimal(food_days)));
  }

  // Against the values at day start (the current value where none was recorded).
  const Value& start = dict_ref(state, "_day_start_snapshot");
  auto start_of = [&](const char* key, double current) {
    const Value* v = find(start, key);
    // Without a recorded start the current value is returned, so the difference is 0 and the item
    // stays out, instead of the whole stock being reported as a gain.
    return v != nullptr && is_number(*v) ? as_float(*v) : current;
  };
  std::vector<std::string> items;
  const double grain = get_float(state, "grain_sheng");
  const double grain_delta = grain - start_of("grain_sheng", grain);
  // Each item has a threshold below which the change is not mentioned: 1 for grain, half a day for
  // food, 50 for silver, 5 for prestige and 3 for attitude. The headcount has none, since every
  // person counts.
  if (std::abs(grain_delta) >= 1.0) {
    items.push_back(fmt(grain_delta > 0 ? "入粮%.0f升" : "耗粮%.0f升", whole_text(std::abs(grain_delta))));
  }
  const double days_delta = food_days - start_of("food_days", food_days);
  if (std::abs(days_delta) >= 0.5) {
    items.push_back(
        fmt(days_delta > 0 ? "存粮多撑%.1f日" : "存粮少了%.1f日", one_decimal(std::abs(days_delta))));
  }
  const double silver = static_cast<double>(get_int(dict_ref(state, "market"), "silver_wen"));
  const double silver_delta = silver - start_of("silver_wen", silver);
  if (std::abs(silver_delta) >= 50.0) {
    items.push_back(fmt(silver_delta > 0 ? "进账%d文" : "花出%d文", whole_text(std::abs(silver_delta))));
  }
  const double people = static_cast<double>(population_total(population));
  const double people_start = start_of("population_total", people);
  // A recorded start of 0 people is treated as unknown, so the whole household is not announced as
  // newcomers.
  if (people != people_start && people_start > 0) {
    items.push_back(fmt(people > people_start ? "添了%d口人" : "少了%d口人",
                        whole_text(std::abs(people - people_start))));
  }
  const double prestige = static_cast<double>(get_int(state, "prestige"));
  const double prestige_delta = prestige - start_of("prestige", prestige);
  if (std::abs(prestige_delta) >= 5.0) items.push_back(prestige_delta > 0 ? "名望渐长" : "名声受损");
  const double attitude = static_cast<double>(get_int(state, "village_attitude", -35));
  const double attitude_delta = attitude - start_of("village_attitude", attitude);
  if (std::abs(attitude_delta) >= 3.0) items.push_back(attitude_delta > 0 ? "村人态度稍缓" : "村中闲话又起");
  if (!items.empty()) {
    std::string line = "今日账上：";
    for (size_t i = 0; i < items.size(); ++i) line += (i ? "，" : "") + items[i];
    lines.push_back(line + "。");
  }

  // Today's two newest events, as phrases (an entry without a phrase still
  // counts as one of the two).
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(state);
  std::vector<std::string> phrases;
  const Value& log_entries = array_ref(state, "event_log");
  int taken = 0;
  // The log is walked from its end, where the newest entries stand. Entries of other days are
  // passed over and not counted, so the walk goes on until two of today's are found or the log is
  // at its start.
  for (auto it = log_entries.rbegin(); it != log_entries.rend() && taken < 2; ++it) {
    if (get_int(*it, "day") != today) continue;
    const std::string title = get_string(*it, "title");
    if (title == DAY_CLOSE_TITLE) continue;
    ++taken;
    const std::string body = get_string(*it, "body");
    std::string phrase;
    // The chain goes by words in the title and the first match decides, so narrow tests belong
    // before broad ones: the single character 造 in the workshop test would otherwise catch titles
    // meant for a branch above it.
    if (title.find("红薯") != std::string::npos && contains(title, {"收获", "丰收"})) {
      phrase = "地里刨出了红薯，总算没白忙";
    } else if (contains(title, {"草根", "野根"})) {
      phrase = "找回了能入口的草根";
    } else if (contains(title, {"Spoilage", "仓角", "返潮", "霉变"})) {
      phrase = "存粮受了损，仓中又少了一角";
    } else if (contains(title, {"第一餐", "饭香"})) {
      phrase = "全家吃上了热饭";
    } else if (contains(title, {"开市", "粮市"})) {
      phrase = "粮市上有了新动静";
    } else if (contains(title, {"以工代赈", "招募"})) {
      phrase = "人手添了几个";
    } else if (contains(title, {"墙体", "筑墙", "升级"})) {
      phrase = "庄园又添了新气象";
    } else if (contains(title, {"匪", "夜袭", "防御"})) {
      phrase = "院外闹了一场，好在挡住了";
    } else if (contains(title, {"远行", "远征", "队伍"})) {
      phrase = "队伍出了门，且等消息";
    } else if (contains(title, {" Crafting", "造", "工坊"})) {
      phrase = "工坊里出了新物件";
    } else if (contains(title, {"故事", "剧情"})) {
      phrase = title;
    } else if (text_length(body) > 8) {
      // For titles no branch knows, the opening sentences of the body serve, up to 32 characters.
      // A body of 8 characters or fewer is passed over in favour of a title longer than 4, and if
      // neither is long enough the event gives no phrase.
      phrase = opening_sentences(body, 32);
    } else if (text_length(title) > 4) {
      phrase = title;
    }
    if (!phrase.empty()) phrases.push_back(phrase);
  }
  if (!phrases.empty()) {
    std::string line = "今日之事：";
    for (size_t i = 0; i < phrases.size(); ++i) line += (i ? "；" : "") + phrases[i];
    lines.push_back(line + "。");
  }

  // The morning's water line is not the day close's to rewrite: read where it is kept.
  std::string tail = get_string(dict_ref(state, "economy"), "last_water_summary");
  // High unrest replaces the water line; the two are not both shown. The value is the one after
  // today's change, since the rewritten threat is used.
  if (get_int(threat, "public_unrest") >= 50) tail = "村口怨气已经压不住，明日若不安顿人心，院门外还会生事。";
  const int64_t sick = get_int(population, "sick");
  const int64_t total = population_total(population);
  if (!tail.empty()) {
    std::string line = "沈家眼下共" + std::to_string(total) + "口人";
    if (sick > 0) line += "，其中病弱" + std::to_string(sick) + "人";
    lines.push_back(line + "。" + tail);
  } else if (sick > 0) {
    // Reached when there is no closing line at all, for instance with the water rules off and calm
    // unrest. Without any sick the headcount is then left out altogether.
    lines.push_back(fmt("沈家%d口人中病弱%d人，明日仍要先顾吃水与锅灶。", total, sick));
  }

  const Value& preview = dict_ref(state, "_story_preview");
  // A goal is named only when the preview says outright that its node is not available; a preview
  // without that member is read as available and adds nothing.
  if (!preview.empty() && !get_bool(preview, "available", true)) {
    const Value& node = dict_ref(preview, "node");
    const std::string title = get_string(node, "title");
    const std::string body = get_string(node, "body");
    // This one title is a general notice that says nothing about what is lacking, so the body is
    // used in its place. The ellipsis follows only if the body was really cut at 36 characters.
    if (!title.empty() && title != "还缺关键条件") {
      lines.push_back("明日当务之急：" + title);
    } else if (!body.empty()) {
      lines.push_back("明日当务之急：" + text_left(body, 36) + (text_length(body) > 36 ? "……" : ""));
    }
  }
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  return text;
}

// Builds the record of one checkpoint and writes nothing. The scores come in as an argument
// because the first-hour ending is judged on zeros and not on the phase's own scores.
Value Chapter1LongformSystem::summary_record(const Value& state, const Rewritten& rewritten, int64_t day,
                                             const Value& scores, bool first_hour_final) const {
  const Value& economy = rewritten_or(state, rewritten.economy, "economy");
  const Value& population = rewritten_or(state, rewritten.population, "population");
  const Value& threat = rewritten_or(state, rewritten.threat, "threat");
  const Value& phase = rewritten_or(state, rewritten.phase, "chapter1_phase");

  std::string route = "hard_survivor";
  const Value* priority = find(_config, "route_tie_priority");
  if (priority == nullptr || !priority->is_array()) {
    log::error("Chapter1LongformSystem: missing route_tie_priority in config!");
  } else {
    int64_t best = -999999;
    for (const Value& id : *priority) {
      if (!id.is_string()) continue;
      const int64_t score = get_int(scores, id.get<std::string>());
      // Strictly greater, so on equal scores the route listed first in the priority wins: with 3
      // points each, the earlier of two routes is taken. The low start value lets a negative best
      // score win too. A route missing from the list cannot be chosen.
      if (score > best) {
        best = score;
        route = id.get<std::string>();
      }
    }
  }
  const std::string tag = route_tag(route);
  std::string main_title = "荒年行路";
  if (day == 30) {
    const Value& templates = dict_ref(_config, "phase_summary_templates");
    // On the last day the title comes from the config, with the `hard_survivor` template and then
    // a fixed text as fallbacks. The other checkpoints name two routes each and share one title
    // among the rest; on any further day the title set above stands.
    main_title = get_string(templates, route, get_string(templates, "hard_survivor", "险中过夜者"));
  } else if (day == 7) {
    main_title = route == "food_guardian" ? "荒滩见绿" : route == "market_operator" ? "粮市初窥" : "破屋撑命";
  } else if (day == 14) {
    main_title = route == "market_operator" ? "霉账看破" : route == "people_leader" ? "流民来投" : "粮仓初立";
  } else if (day == 21) {
    main_title = route == "defense_builder" ? "守夜成队" : route == "people_leader" ? "民心可用" : "刘家翻脸";
  }
  const double food_days = get_float(economy, "food_days");
  const std::string food_text = food_days_text(food_days);
  const std::string story_text = threat_story_text(threat);
  const std::string body = fmt("走到第%d日，%s，%s。%s，沈家的每一笔得失都已经写进下一段路。", day, food_text,
                               population_text(population), story_text);
  Value risks = Value::array();
  if (day >= 30) {
    risks.push_back("刘家、县衙与黑风山都已听见沈家的名，第二章不会再给安静日子。");
  } else {
    if (get_int(threat, "famine_pressure") >= 50) risks.push_back("粮袋仍薄，下一阶段先防断炊。");
    if (get_int(threat, "bandit_threat") >= 40) risks.push_back("山路脚印渐密，院墙和守夜人不能再拖。");
    // Stands in when neither warning applied, so the list of risks is not empty. From day 30 on
    // the fixed line above takes the place of all of them.
    if (risks.empty()) risks.push_back("眼下尚能压住，但发展越快，盯上沈家的人也会越多。");
  }
  Value secondary = Value::array();
  if (get_int(threat, "liu_pressure") >= 70) secondary.push_back("刘家眼中钉");
  if (get_int(threat, "official_attention") >= 60) secondary.push_back("县衙已记名");
  if (get_int(threat, "bandit_threat") >= 70) secondary.push_back("黑风山将至");

  // Key choices: the household events first, then the milestone lines.
  const Value& milestones = dict_ref(phase, "milestones");
  // The order of adding is the order of importance, because the list is cut to five from its end.
  // With four event choices only the first of the milestone lines still fits.
  Value choices = Chapter1HouseholdEvents::key_choices(milestones);
  auto choice = [&](const char* id, const char* title, const std::string& picked,
                    const std::string& consequence, const std::string& tone) {
    choices.push_back(Value{
        {"id", id}, {"title", title}, {"choice", picked}, {"consequence", consequence}, {"tone", tone}});
  };
  if (get_bool(milestones, "first_sweet_potato_harvest")) {
    choice("first_sweet_potato_harvest", "农田路线", "收下第一垄红薯", "荒滩第一回把能救命的粮吐回沈家仓边。",
           "guardian");
  }
  if (get_bool(milestones, "first_dried_sweet_potato_stored")) {
    choice("first_dried_sweet_potato_stored", "仓储路线", "先晒成耐储干粮",
           "鲜薯没有全堆在仓角，后半月的断炊风险被压低。", "guardian");
  }
  if (get_bool(milestones, "first_profitable_short")) {
    choice("first_profitable_short", "粮市路线", "盈利平掉第一张空契",
           "你把雨声和谣风写成铜钱，钱袋沉了，代价也跟着进门。", "market");
  }
  // A defence score of 20 counts as well as the milestone, so a manor fortified by other means
  // gets this line without a marked wall.
  if (get_bool(milestones, "first_wall_completed") ||
      get_int(dict_ref(state, "manor"), "defense_score") >= 20) {
    choice("first_wall_completed", "防御路线", "先把院墙立起来",
           "木石和人手压进院门，黑风山来时沈家不再赤手。", "defense");
  }
  // Never rewritten by a day close: read where it is kept.
  const int64_t spoiled = get_int(dict_ref(state, "economy"), "spoilage_total_loss");
  if (spoiled > 0) {
    choice("food_spoilage", "仓储代价", "鲜粮堆得太满",
           fmt("仓角返潮坏掉了%d份鲜粮，粮仓和晒棚成了下一笔硬账。", spoiled), "cost");
  }
  // Only when no event, milestone or spoilage gave a line is a general one written, so
  // `key_choices` has at least one row.
  if (choices.empty()) {
    std::string text;
    if (day <= 7) {
      text = "这一阶段最要紧的事仍是撑过断粮断水，把第一口可持续的粮种下去。";
    } else if (route == "food_guardian") {
      text = "你把粮食和仓储放在前头，沈家后续的底气来自锅灶。";
    } else if (route == "market_operator") {
      text = "你把风声、账页和粮价压在一起，沈家的钱袋更沉，外头的眼睛也更多。";
    } else if (route == "defense_builder") {
      text = "你把木石和人手先压进防线，粮袋吃紧，但院门更稳。";
    } else if (route == "people_leader") {
      text = "你把人心聚到沈家门前，饭碗变多，村口冷眼也少了。";
    } else {
      text = fmt("%s，%s。下一阶段先补最薄的那条命门。", food_text, story_text);
    }
    choice("phase_default", "阶段账页", tag, text, route);
  }
  while (choices.size() > 5) choices.erase(choices.end() - 1);

  Value record = Value::object();
  record["available"] = true;
  record["summary_day"] = day;
  record["is_final"] = first_hour_final || day == 30;
  record["route_id"] = route;
  record["ending_type"] = route;
  // The last day of the long form is written out in words, the others in figures, as in "第7日 · ".
  // A first-hour ending that falls on day 30 keeps the figures.
  record["title"] =
      (day == 30 && !first_hour_final ? std::string("第三十日 · ") : "第" + std::to_string(day) + "日 · ") +
      main_title;
  record["main_title"] = main_title;
  record["body"] = body;
  record["gains"] = Value::array({food_text, population_text(population),
                                  silver_text(get_int(dict_ref(state, "market"), "silver_wen"))});
  record["costs"] = Value::array({pressure_text("famine_pressure", get_int(threat, "famine_pressure")),
                                  attitude_text(get_int(state, "village_attitude")),
                                  pressure_text("liu_pressure", get_int(threat, "liu_pressure"))});
  record["next_risks"] = std::move(risks);
  record["scores"] = scores;
  record["strategy_tags"] = Value::array({tag});
  record["secondary_tags"] = std::move(secondary);
  record["key_choices"] = std::move(choices);
  record["vertical_tag"] = tag;
  record["overlay_text"] = main_title;
  record["image"] = SUMMARY_IMAGE;
  return record;
}

void Chapter1LongformSystem::write_phase_summary(const Value& state, const Rewritten& rewritten,
                                                 Value& phase) const {
  const int64_t day = longform_day(state);
  // The four checkpoint days, the same as for the low-food marks in `settle_day`; a change to one
  // list needs the same change in the other. Day 0, a long form not started, leaves here as well.
  if (day != 7 && day != 14 && day != 21 && day != 30) return;
  // The day close hands in the phase without its summaries: they are read where they are kept.
  const Value& stored = has(phase, "phase_summaries") ? phase : dict_ref(state, "chapter1_phase");
  // A checkpoint that already has a record is not written again, so repeating the day close adds
  // no second summary and does not replace the first with newer figures. At most `latest_summary`
  // is pointed back to it.
  for (const Value& entry : array_ref(stored, "phase_summaries")) {
    if (get_int(entry, "summary_day") != day) continue;
    // Already the latest where it is kept: nothing to send.
    if (const Value* latest = find(stored, "latest_summary");
        &stored != &phase && latest != nullptr && identical_values(*latest, entry))
      return;
    phase["latest_summary"] = entry;
    return;
  }
  Value summaries = get_array(stored, "phase_summaries");
  const Value scores = has(phase, "route_scores") && phase["route_scores"].is_object()
                           ? phase["route_scores"]
                           : default_route_scores();
  // A copy of the pointers, not of the sections. Setting the phase to the one being written makes
  // the record see milestones marked during this same day close.
  Rewritten with_phase = rewritten;
  with_phase.phase = &phase;
  Value record = summary_record(state, with_phase, day, scores, false);
  // The record is copied here and moved away only in the last line, because the final title and
  // tags are still read from it in between.
  summaries.push_back(record);
  phase["phase_summaries"] = std::move(summaries);
  if (day == 30) {
    phase["final_title"] = record["main_title"];
    phase["final_tags"] = record["secondary_tags"];
  }
  phase["latest_summary"] = std::move(record);
}

// Writes the closing record of the first hour straight into the state, unlike the day close, which
// returns effects. It is kept as `latest_summary` but not added to `phase_summaries`, so it does
// not count as a checkpoint there.
void Chapter1LongformSystem::write_first_hour_final_summary(Value& state) const {
  const int64_t day = TimeProgressionSystem::absolute_day_from_state(state);
  // No section is rewritten, so everything is read from the state. With all scores at 0 the tie
  // rule decides, and the first known route in the config's priority list names the ending. The
  // day is the absolute one, not the long-form day.
  Value record = summary_record(state, Rewritten{}, day, default_route_scores(), true);
  Value phase = get_dict(state, "chapter1_phase");
  phase["final_title"] = record["main_title"];
  phase["final_tags"] = record["secondary_tags"];
  phase["latest_summary"] = std::move(record);
  state["chapter1_phase"] = std::move(phase);
}

}  // namespace tv
