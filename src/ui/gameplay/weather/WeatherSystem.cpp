/*
 * Maps a day number to a weather key through a repeating sequence, then looks that key up in an
 * effect table to get texts, modifiers, hints and story hooks. The constructor settles the table,
 * the sequence, the shift and a set of ready-made forecast rows in that order, and the const
 * methods only read them afterwards. A second, process-wide table behind a mutex answers the
 * static lookups, so callers without a module instance can ask about a weather. That table is
 * replaced whenever a module is constructed with a non-empty `effects` map, while the instance
 * keeps reading its own copy.
 */
#include "ui/gameplay/weather/WeatherSystem.h"

#include <algorithm>
#include <mutex>

#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

using namespace kit;

// The day's weather follows from the day alone: looking at the sky costs
// nothing, takes no roll and is never refused.
const CommandTable<WeatherSystem>& WeatherSystem::command_table() {
  static const CommandTable<WeatherSystem> table{
      {"weather.advance", nullptr, &WeatherSystem::build_advance, &WeatherSystem::preview_advance},
  };
  return table;
}

namespace {

// --- Player-facing texts -------------------------------------------------------
constexpr const char* PREVIEW_TITLE = "查看天象";
constexpr const char* PREVIEW_BODY = "你按云脚、风向和井壁潮痕推算接下来三日天色。";
constexpr const char* RESULT_TITLE = "天象推演";
// The words in RESULT_EMPHASIS occur in this body verbatim, and build_advance sends both together,
// so edit the two as a pair.
constexpr const char* RESULT_BODY = "你把三日风向记在账页边，粮市和田垄都要跟着变。";
constexpr const char* RESULT_EMPHASIS = "三日风向";

// Without any configured sequence the days run through this cycle, unshifted.
const std::vector<std::string> BUILTIN_CYCLE = {"drought_heat", "drought_dry", "cloudy_wind",
                                                "storm_coming", "relief_rain", "clear_after_rain"};
// Counts the asked day itself, so a forecast is that day and the next two. weather_change_for_key
// overwrites entry 0 and relies on this being at least 1.
constexpr int64_t FORECAST_DAYS = 3;

// The % operator keeps the sign of the dividend, so a negative seed would give a negative index.
// Here -1 with modulus 6 gives 5. A modulus of zero or less returns 0 instead of dividing by it.
int64_t posmod(int64_t value, int64_t modulus) {
  if (modulus <= 0) return 0;
  const int64_t r = value % modulus;
  return r < 0 ? r + modulus : r;
}

// Flat source row for one weather. The rows in make_builtin_effects fill it by position, so a
// field added, removed or moved here must change in the same place in every row; several
// neighbours share a type and would swap without a compile error.
struct EntryRow {
  const char* key;
  const char* text;
  std::vector<const char*> tags;
  int64_t price;
  int64_t panic;
  int64_t water;
  double yield;
  int64_t raid;
  const char* tool;
  const char* news;
  const char* risk;
  std::vector<const char*> hooks;
  const char* farm_hint;
  const char* farm_record;
  const char* yield_text;
  const char* market_hint;
  const char* manor_body;
  const char* prepare_text;
};

Value text_list(const std::vector<const char*>& items) {
  Value out = Value::array();
  for (const char* item : items) out.push_back(item);
  return out;
}

// Spreads one row over the nested sections. Some numbers are written twice, partly under different
// names: `water` becomes effects.farm_water_pressure and farm_effect.water_pressure, and `price`
// goes to both effects and market_effect. Taking both from the same field keeps the sections in
// agreement.
Value build_entry(const EntryRow& r) {
  Value entry = Value::object();
  entry["text"] = r.text;
  entry["effects"] =
      Value{{"tags", text_list(r.tags)},      {"price_modifier", r.price},      {"panic_delta", r.panic},
            {"farm_water_pressure", r.water}, {"farm_yield_modifier", r.yield}, {"raid_risk_delta", r.raid}};
  entry["farm_effect"] =
      Value{{"hint", r.farm_hint},       {"record", r.farm_record},   {"recommended_tool", r.tool},
            {"water_pressure", r.water}, {"yield_modifier", r.yield}, {"yield_text", r.yield_text}};
  entry["market_effect"] = Value{
      {"hint", r.market_hint}, {"price_modifier", r.price}, {"panic_delta", r.panic}, {"news_tag", r.news}};
  entry["manor_effect"] = Value{{"risk_text", r.risk},
                                {"body", r.manor_body},
                                {"raid_risk_delta", r.raid},
                                {"prepare_text", r.prepare_text}};
  entry["story_hooks"] = text_list(r.hooks);
  return entry;
}

// The "unknown" row has to stay: lookup and entry_of index it without a check as their last
// resort. Keys must be unique, since a second row with the same key would replace the first.
Value make_builtin_effects() {
  const EntryRow rows[] = {
      {"drought_heat",
       "大旱 / 酷热 42℃",
       {"drought", "heat"},
       20,
       1,
       2,
       -0.08,
       1,
       "water",
       "drought",
       "极高",
       {"drought_crisis", "heat_wave"},
       "田垄还在发白，先救最缺水的红薯藤。",
       "酷热压着地皮，最发白的地垄要先浇水。",
       "旱意咬藤，收成要先保命。",
       "旱意压着粮价往上拱，米商都在捂仓。",
       "旱夜脚步声传得远，西山流寇更容易摸到院门。",
       "热风里木刺干硬，拒马扎下去更像一排硬骨头。"},
      {"drought_dry",
       "大旱 / 干风",
       {"drought", "wind"},
       16,
       1,
       2,
       -0.06,
       1,
       "water",
       "drought",
       "高",
       {"drought_crisis", "dry_wind"},
       "干风刮过，藤叶会先软下去。",
       "干风把土皮刮得发白，浅沟保水比硬浇更要紧。",
       "干风耗水，红薯藤只能慢慢撑。",
       "干风把旱象吹进米铺，粮价仍被人心往上推。",
       "干风掩住脚印，夜里巡墙要多看两遍。",
       "干风里火星易走，拒马外还得压住柴草。"},
      {"cloudy_wind",
       "阴云压城",
       {"cloud", "wind"},
       8,
       0,
       1,
       0.0,
       0,
       "inspect",
       "uncertain",
       "高",
       {"weather_uncertain"},
       "看云脚再下锄，别和天抢错了时辰。",
       "阴云压着日头，田里暂时没那么烫。",
       "云影遮日，藤叶能少受一阵炙烤。",
       "天象未明，粮价只随人心起伏。",
       "风声遮住远处动静，夜里仍不能松守。",
       "风大时拒马要压稳，别让木刺自己松了。"},
      {"storm_coming",
       "暴雨将至",
       {"storm", "rain_coming"},
       34,
       2,
       0,
       -0.04,
       1,
       "till",
       "storm",
       "乱",
       {"storm_warning", "weather_forecast_payoff"},
       "雨前要理沟，别让水一来冲坏新垄。",
       "云脚压低，雨前先理沟，别让新垄被一夜冲塌。",
       "雨能救旱，也能冲坏没理好的垄。",
       "暴雨消息搅乱多空，粮市今夜会很凶。",
       "暴雨前山道混乱，流寇未必敢来，却更容易趁乱贴近。",
       "雨前木刺要斜扎深些，泥一软就会松。"},
      {"relief_rain",
       "救命细雨",
       {"rain", "relief"},
       -42,
       -1,
       -1,
       0.08,
       -1,
       "inspect",
       "rain_relief",
       "中",
       {"rain_relief"},
       "土皮终于压住，红薯藤能缓一口气。",
       "细雨压住干白土皮，红薯藤像缓过一口气。",
       "救命雨落下，藤叶重新挺起来。",
       "雨水压住恐慌，高价粮契开始松动。",
       "雨声压住脚步，流寇也怕泥路陷腿。",
       "雨夜守门要防滑，拒马却能借泥扎得更牢。"},
      {"clear_after_rain",
       "雨后放晴",
       {"clear", "after_rain"},
       -24,
       -1,
       -1,
       0.06,
       -1,
       "inspect",
       "after_rain",
       "中",
       {"after_rain"},
       "雨后先看根边，能补苗就别耽搁。",
       "雨后土色转润，红薯藤终于能往深处扎根。",
       "雨后地气回暖，荒滩多了一点盼头。",
       "雨后抢粮声散，高价粮契开始露怯。",
       "泥路拖慢脚步，今夜流寇不敢跑得太急。",
       "雨后木桩好夯，正适合补牢院门。"},
      {"unknown",
       "天机未明",
       {"unknown"},
       0,
       0,
       0,
       0.0,
       0,
       "inspect",
       "unknown",
       "高",
       {},
       "看云脚再下锄，别和天抢错了时辰。",
       "天色还没露底，田里先按常法照看。",
       "天机未明，先稳住眼前地垄。",
       "天象未明，粮价只随人心起伏。",
       "山道消息未明，守夜仍要紧。",
       "天色看不清时，先把院门守稳。"},
  };
  Value table = Value::object();
  for (const EntryRow& row : rows) table[row.key] = build_entry(row);
  return table;
}

// The process-wide shared table (empty: the built-in table serves).
std::mutex& shared_mutex() {
  // A function-local static is built on first use, so the mutex is ready even for a call made
  // during the start-up of another source file.
  static std::mutex m;
  return m;
}
// Hands out a bare reference without locking. Callers hold shared_mutex for as long as they use
// it, because configure_shared_effects may replace the whole value.
Value& shared_table() {
  static Value table = Value::object();
  return table;
}

// The entry of a key in `table` (the built-in table while `table` is empty);
// a key the table lacks reads as its "unknown" entry, else the built-in one.
const Value& lookup(const Value& table, const std::string& key) {
  // The fallback is chosen for the table as a whole, not per key. If `table` holds only
  // "storm_coming", then "relief_rain" reads as that table's "unknown" or the built-in "unknown",
  // not as the built-in "relief_rain". The result is a reference into the table, so a caller
  // passing the shared one must keep its lock.
  const Value& t = table.is_object() && !table.empty() ? table : WeatherSystem::builtin_effects();
  if (const Value* e = find(t, key); e != nullptr && e->is_object()) return *e;
  if (const Value* e = find(t, WeatherSystem::UNKNOWN_WEATHER); e != nullptr && e->is_object()) return *e;
  return WeatherSystem::builtin_effects()[WeatherSystem::UNKNOWN_WEATHER];
}

Value shared_entry(const std::string& key) {
  std::lock_guard<std::mutex> lock(shared_mutex());
  // The entry is copied into the return value before the lock is released, so the caller's copy
  // survives a later change of the shared table.
  return lookup(shared_table(), key);
}

// One number of a shared entry's market effect, read under the lock without
// copying the entry: the market asks for it every day and every price.
int64_t shared_market_number(const std::string& key, std::string_view field) {
  std::lock_guard<std::mutex> lock(shared_mutex());
  // A missing number reads as 0, which leaves a price or panic sum unchanged.
  return get_int(dict_ref(lookup(shared_table(), key), "market_effect"), field, 0);
}

Value sub_map(const Value& entry, const char* key) { return get_dict(entry, key); }

// A sequence taken from a template: a map's `sequence`, an array itself, else empty.
Value template_sequence(const Value& tpl) {
  // Lets a template be written either as a bare list of keys or as a map that carries the list
  // beside other fields. Anything else gives an empty list, which sends the constructor to the
  // section's own `sequence`.
  if (tpl.is_object()) return get_array(tpl, "sequence");
  if (tpl.is_array()) return tpl;
  return Value::array();
}

}  // namespace

const Value& WeatherSystem::builtin_effects() {
  static const Value table = make_builtin_effects();
  return table;
}

// The steps depend on each other: the section feeds the effects and the sequence, the shift needs
// the sequence's length, and the forecast rows need both the final effects and the final sequence.
WeatherSystem::WeatherSystem(const Value& balance, int64_t weather_seed) {
  const Value* section = find(balance, "weather");
  // A `weather` object wins. Otherwise the value counts as a section itself if it has one of the
  // three keys tested below, and failing that an empty section leaves the built-in table and cycle
  // in use.
  if (section != nullptr && section->is_object()) {
    _balance = *section;
  } else if (balance.is_object() &&
             (has(balance, "sequence_templates") || has(balance, "sequence") || has(balance, "effects"))) {
    _balance = balance;
  } else {
    _balance = Value::object();
  }
  _effects = get_dict(_balance, "effects");
  // An empty table is not published, so a module without `effects` leaves the shared table as it
  // was.
  if (!_effects.empty()) configure_shared_effects(_effects);

  const Value templates = get_array(_balance, "sequence_templates");
  const int64_t count = static_cast<int64_t>(templates.size());
  _sequence = Value::array();
  if (count > 0) {
    int64_t index = get_int(_balance, "default_sequence_template_index", 0);
    // A non-zero seed overrides the configured index: seed 7 with three templates picks index 1.
    // The configured index is wrapped as well on the next line, so -1 picks the last template
    // instead of reading outside the array.
    if (weather_seed != 0) index = posmod(weather_seed, count);
    _sequence = template_sequence(templates[static_cast<size_t>(posmod(index, count))]);
  }
  // Covers both a balance without templates and a chosen template that holds no keys.
  if (_sequence.empty()) _sequence = get_array(_balance, "sequence");

  const int64_t max_shift = get_int(_balance, "random_shift_days", 0);
  if (weather_seed != 0 && max_shift > 0) {
    const int64_t length = std::max<int64_t>(1, static_cast<int64_t>(_sequence.size()));
    // Dividing by the length first makes the shift move once per full run of seeds, while the
    // template choice above uses the seed directly. With length 6 and a maximum of 2, seed 25
    // gives 25 / 6 = 4, then 4 mod 3 = 1. The result lies between 0 and max_shift, both included.
    _shift = posmod(weather_seed / length, max_shift + 1);
  }

  _forecast_rows = Value::object();
  // Uses the same fallback as weather_key_for_day, so the rows kept here match the keys that the
  // days can produce.
  const Value& sequence = _sequence.empty() ? array_ref(_balance, "sequence") : _sequence;
  auto keep_row = [this](const std::string& key) {
    // A key that repeats in the sequence is built once. Day 0 is a placeholder that forecast_entry
    // replaces in its copy.
    if (!has(_forecast_rows, key)) _forecast_rows[key] = _build_forecast_entry(0, key);
  };
  for (const Value& key : sequence) keep_row(text_of(key));
  if (sequence.empty()) {
    for (const std::string& key : BUILTIN_CYCLE) keep_row(key);
  }
}

// ============================================================================
// Protocol
// ============================================================================

Value WeatherSystem::preview_advance(const Value&, const Value&, const Verdict&) const {
  return Value{{"title", PREVIEW_TITLE}, {"body", PREVIEW_BODY}};
}

// Puts a weather a story effect set back to the sequence's key for today, and
// rebuilds the stored forecast and tags.
Value WeatherSystem::build_advance(const Value& state, const Value& /*command*/, Value& /*rolls*/) const {
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(state);
  Value effects = Value::object();
  effects["weather_change"] = weather_change_for_day(today);
  return accepted_with_narration(std::move(effects),
                                 success_result(RESULT_TITLE, RESULT_BODY, words({RESULT_EMPHASIS})));
}

const SectionReads& WeatherSystem::overview_reads() const {
  static const SectionReads reads = section_reads(
      {"weather", "weather_forecast", "weather_tag", "weather_tags", "weather_seed"}, {&clock_reads()});
  return reads;
}

const SectionReads& WeatherSystem::overview_watched() const { return clock_reads(); }

Value WeatherSystem::overview_watch(const Value& state) const {
  return TimeProgressionSystem::absolute_day_from_state(state);
}

Value WeatherSystem::build_snapshot(const Value& state) const {
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(state);
  std::string current = get_string(state, "weather");
  // A weather stored in the state wins, so one set by a story effect is shown. The sequence is
  // asked only when nothing is stored.
  if (current.empty()) current = weather_key_for_day(today);
  // The reference stays valid through the method, since neither the instance table nor the
  // built-in one changes after construction.
  const Value& entry = entry_of(current);
  // Room made first and each key appended: a record that grows copies every
  // member it holds, the forecast's rows among them.
  Value out = Value::object();
  reserve_members(out, 11);
  add_member(out, "current", current);
  add_member(out, "current_text", weather_text(current));
  add_member(out, "forecast", initial_forecast(today));
  add_member(out, "effects", sub_map(entry, "effects"));
  add_member(out, "farm_effect", sub_map(entry, "farm_effect"));
  add_member(out, "market_effect", sub_map(entry, "market_effect"));
  add_member(out, "manor_effect", sub_map(entry, "manor_effect"));
  add_member(out, "story_hooks", get_array(entry, "story_hooks"));
  add_member(out, "market_hint", market_hint(current));
  add_member(out, "farm_hint", farm_hint(current));
  return out;
}

// ============================================================================
// Days and forecasts
// ============================================================================

std::string WeatherSystem::weather_key_for_day(int64_t absolute_day) const {
  // Days count from 1, and anything lower reads as day 1.
  const int64_t day = std::max<int64_t>(absolute_day, 1);
  const Value& sequence = _sequence.empty() ? array_ref(_balance, "sequence") : _sequence;
  if (!sequence.empty()) {
    const int64_t length = static_cast<int64_t>(sequence.size());
    // Day 1 with no shift is the first key. With six keys and a shift of 2, day 5 gives (5 - 1 +
    // 2) mod 6 = 0, so the sequence starts over there.
    return text_of(sequence[static_cast<size_t>(posmod(day - 1 + _shift, length))]);
  }
  // Day 8 gives 7 mod 6 = 1, which is "drought_dry".
  return BUILTIN_CYCLE[static_cast<size_t>(posmod(day - 1, static_cast<int64_t>(BUILTIN_CYCLE.size())))];
}

Value WeatherSystem::forecast_entry(int64_t absolute_day, const std::string& key) const {
  if (const Value* kept = find(_forecast_rows, key)) {
    // The kept row is shared by all days with this key, so the day is written into a copy. A key
    // outside the sequence, such as one passed to weather_change_for_key, has no kept row and is
    // built from the table below.
    Value row = *kept;
    row["day"] = absolute_day;
    return row;
  }
  return _build_forecast_entry(absolute_day, key);
}

// The constructor calls this while it fills _forecast_rows, so it must work from the effect table
// alone and not read those rows.
Value WeatherSystem::_build_forecast_entry(int64_t absolute_day, const std::string& key) const {
  const Value& entry = entry_of(key);
  return Value{{"day", absolute_day},
               {"weather", key},
               {"text", weather_text(key)},
               {"effects", sub_map(entry, "effects")},
               {"market_hint", market_hint(key)},
               {"farm_hint", farm_hint(key)}};
}

Value WeatherSystem::initial_forecast(int64_t absolute_day) const {
  Value out = Value::array();
  for (int64_t i = 0; i < FORECAST_DAYS; ++i) {
    // Each day is resolved separately, so the forecast runs over the end of the sequence. On the
    // built-in cycle, day 6 gives "clear_after_rain", "drought_heat", "drought_dry".
    out.push_back(forecast_entry(absolute_day + i, weather_key_for_day(absolute_day + i)));
  }
  return out;
}

Value WeatherSystem::weather_change_for_day(int64_t absolute_day) const {
  return Value{{"weather", weather_key_for_day(absolute_day)},
               {"weather_forecast", initial_forecast(absolute_day)}};
}

Value WeatherSystem::weather_change_for_key(int64_t absolute_day, const std::string& key) const {
  Value forecast = initial_forecast(absolute_day);
  // Only the first day is overridden, and the two after it still follow the sequence. Going
  // through forecast_entry keeps text, effects and hints in line with the new key.
  forecast[0] = forecast_entry(absolute_day, key);
  return Value{{"weather", key}, {"weather_forecast", std::move(forecast)}};
}

// ============================================================================
// Lookups
// ============================================================================

const Value& WeatherSystem::entry_of(const std::string& key) const {
  // Same fallback order as lookup, but on the instance table, which needs no lock. The returned
  // reference must not outlive the module.
  const Value& t = _effects.empty() ? builtin_effects() : _effects;
  if (const Value* e = find(t, key); e != nullptr && e->is_object()) return *e;
  if (const Value* e = find(t, UNKNOWN_WEATHER); e != nullptr && e->is_object()) return *e;
  return builtin_effects()[UNKNOWN_WEATHER];
}

Value WeatherSystem::weather_effect(const std::string& key) const { return entry_of(key); }

Value WeatherSystem::story_hooks_for_weather(const std::string& key) const {
  return get_array(entry_of(key), "story_hooks");
}

std::string WeatherSystem::weather_text(const std::string& key) const {
  // The default serves an entry that has no `text`. A missing key has already become the "unknown"
  // entry by then.
  return get_string(entry_of(key), "text", DEFAULT_TEXT);
}

std::string WeatherSystem::market_hint(const std::string& key) const {
  return get_string(dict_ref(entry_of(key), "market_effect"), "hint", DEFAULT_MARKET_HINT);
}

std::string WeatherSystem::farm_hint(const std::string& key) const {
  return get_string(dict_ref(entry_of(key), "farm_effect"), "hint", DEFAULT_FARM_HINT);
}

void WeatherSystem::configure_shared_effects(const Value& effects) {
  std::lock_guard<std::mutex> lock(shared_mutex());
  // Replaces the table whole, without merging. A value that is not an object stores an empty
  // table, which brings the built-in one back for the static lookups.
  shared_table() = effects.is_object() ? effects : Value::object();
}

void WeatherSystem::reset_shared_effects_for_testing() { configure_shared_effects(Value::object()); }

Value WeatherSystem::farm_effect_for_weather(const std::string& key) {
  return sub_map(shared_entry(key), "farm_effect");
}

Value WeatherSystem::market_effect_for_weather(const std::string& key) {
  return sub_map(shared_entry(key), "market_effect");
}

Value WeatherSystem::manor_effect_for_weather(const std::string& key) {
  return sub_map(shared_entry(key), "manor_effect");
}

int64_t WeatherSystem::price_modifier_for_weather(const std::string& key) {
  // With the built-in table, "relief_rain" gives -42 and "storm_coming" gives 34.
  return shared_market_number(key, "price_modifier");
}

int64_t WeatherSystem::panic_delta_for_weather(const std::string& key) {
  return shared_market_number(key, "panic_delta");
}

std::string IWeatherSystem::weather_text_for_weather(const std::string& key) {
  return get_string(shared_entry(key), "text", WeatherSystem::DEFAULT_TEXT);
}

std::vector<std::string> IWeatherSystem::weather_keys() {
  std::lock_guard<std::mutex> lock(shared_mutex());
  // `t` may refer to the shared table itself, so the lock is held until the loop ends. The keys
  // are copied out as strings and stay valid afterwards.
  const Value& t = shared_table().empty() ? WeatherSystem::builtin_effects() : shared_table();
  std::vector<std::string> keys;
  for (const auto& [key, entry] : t.items())
    if (key != WeatherSystem::UNKNOWN_WEATHER && entry.is_object()) keys.push_back(key);
  return keys;
}

bool IWeatherSystem::is_weather_key(const std::string& key) {
  // "unknown" is an entry in the built-in table, so it has to be turned away by name before the
  // search. The remaining test matches the filter in weather_keys, so both agree on which keys
  // count.
  if (key == WeatherSystem::UNKNOWN_WEATHER) return false;
  std::lock_guard<std::mutex> lock(shared_mutex());
  const Value& t = shared_table().empty() ? WeatherSystem::builtin_effects() : shared_table();
  const Value* entry = find(t, key);
  return entry != nullptr && entry->is_object();
}

}  // namespace tv
