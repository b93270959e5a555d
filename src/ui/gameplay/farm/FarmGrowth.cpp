// FarmGrowth. Sections: texts and the built-in weather table; stages and
// icons; techniques and weather; the daily growth step.

#include "ui/gameplay/farm/FarmGrowth.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"

namespace tv {

using kit::member_text;
using kit::member_text_or;
using Farm = FarmSection;

namespace {

// Shown when a crop has no usable stage entry, so a plot's text is not left blank by a crop
// without stage texts.
constexpr const char* DEFAULT_STAGE_NAME = "成长中";
constexpr const char* DEFAULT_STAGE_PROGRESS = "藤叶还在找水";
// The %s takes the crop's name. night() falls back to this line when the ripening crop has no
// mature_record of its own.
constexpr const char* MATURE_RECORD = "%s藤蔓压住土皮，成熟作物已经能进仓。";
constexpr const char* DROUGHT_PROGRESS = "旱意咬藤，明日先补水。";
constexpr const char* REMAINING_NOTE = "（还需%d日）";
constexpr const char* PAUSE_PROGRESS = "最后一桶水先给了家人，这垄苗今日只顾保根。";

constexpr const char* SAVING_HINT = "浅沟把水引到根边，旱意没以前那样咬藤。";
constexpr const char* SAVING_RECORD = "简易灌溉把水送到根边，最干的垄也没立刻裂开。";
constexpr const char* SAVING_WATER_TEXT = "浅沟保住根边水";
constexpr const char* THIRSTY_WATER_TEXT = "田垄缺水发白";
constexpr const char* RAIN_WATER_TEXT = "雨水压住土皮";
constexpr const char* STEADY_WATER_TEXT = "水痕暂时稳住";
constexpr const char* RESILIENCE_TEXT = "盐碱气被草木灰压住，根须能往深处走。";

// Fallback table, built once on first use and handed out by reference. The pressure column drives
// the later choices: above 1 reads as thirsty, below 0 as rain, and the water-saving technique can
// lower a positive value by one step.
const Value& builtin_weather_farm_effects() {
  static const Value table = [] {
    auto row = [](const char* hint, const char* record, const char* tool, int64_t pressure, double yield,
                  const char* yield_text) {
      return Value{{"hint", hint},
                   {"record", record},
                   {"recommended_tool", tool},
                   {"water_pressure", pressure},
                   {"yield_modifier", yield},
                   {"yield_text", yield_text}};
    };
    Value t = Value::object();
    t["drought_heat"] = row("田垄还在发白，先救最缺水的红薯藤。", "酷热压着地皮，最发白的地垄要先浇水。",
                            "water", 2, -0.08, "旱意咬藤，收成要先保命。");
    t["drought_dry"] = row("干风刮过，藤叶会先软下去。", "干风把土皮刮得发白，浅沟保水比硬浇更要紧。",
                           "water", 2, -0.06, "干风耗水，红薯藤只能慢慢撑。");
    t["cloudy_wind"] = row("看云脚再下锄，别和天抢错了时辰。", "阴云压着日头，田里暂时没那么烫。", "inspect",
                           1, 0.0, "云影遮日，藤叶能少受一阵炙烤。");
    t["storm_coming"] = row("雨前要理沟，别让水一来冲坏新垄。", "云脚压低，雨前先理沟，别让新垄被一夜冲塌。",
                            "till", 0, -0.04, "雨能救旱，也能冲坏没理好的垄。");
    t["relief_rain"] = row("土皮终于压住，红薯藤能缓一口气。", "细雨压住干白土皮，红薯藤像缓过一口气。",
                           "inspect", -1, 0.08, "救命雨落下，藤叶重新挺起来。");
    t["clear_after_rain"] = row("雨后先看根边，能补苗就别耽搁。", "雨后土色转润，红薯藤终于能往深处扎根。",
                                "inspect", -1, 0.06, "雨后地气回暖，荒滩多了一点盼头。");
    t["unknown"] = row("看云脚再下锄，别和天抢错了时辰。", "天色还没露底，田里先按常法照看。", "inspect", 0,
                       0.0, "天机未明，先稳住眼前地垄。");
    return t;
  }();
  return table;
}

// An empty weather key counts as drought_heat, not as unknown, so in that case drought_blocks()
// can hold crops back.
std::string weather_key_of(const Value& state) {
  const std::string key = get_string(state, "weather");
  return key.empty() ? "drought_heat" : key;
}

/// The effect's number: a bare number, or its `value`.
double effect_value(const Value& entry) {
  return is_number(entry) ? as_float(entry) : get_float(entry, "value", 0.0);
}

// Without a speedup the days pass through unchanged, so callers clamp them to at least 1 first. A
// speedup of 0.2 turns 60 days into 60 * 0.8 = 48, and one of 1.0 or more still leaves one day.
int64_t sped_up(int64_t days, const Value* speedup) {
  if (speedup == nullptr) return days;
  return std::max<int64_t>(1, round_to_int(static_cast<double>(days) * (1.0 - effect_value(*speedup))));
}

}  // namespace

// The configured weather effects are read once here, while the catalog and section are kept as
// references and must outlive this object.
FarmGrowth::FarmGrowth(const FarmCatalog& catalog, const FarmSection& section)
    : _catalog(catalog),
      _section(section),
      _weather_effects(get_dict(dict_ref(catalog.balance(), "weather"), "effects")) {}

// ============================================================================
// Stages and icons
// ============================================================================

Value FarmGrowth::stage_entry(const Value& c, int64_t day) const {
  const Value& texts = array_ref(c, "stage_texts");
  // Null tells stage_name() and stage_progress() to use their default texts; both test for an
  // object before reading the entry.
  if (texts.empty()) return nullptr;
  const int64_t g = std::max<int64_t>(1, get_int(c, "growth_days", 2));
  const int64_t n = static_cast<int64_t>(texts.size());
  const bool ripe = day >= g;
  const double ratio = std::clamp(static_cast<double>(day) / static_cast<double>(g), 0.0, 1.0);
  // The growth period is cut into n equal parts. With four texts and 60 days, day 30 gives index
  // 2, day 45 gives 3 but is held at 2 until ripe, and day 60 computes 4 and is capped at 3. Days
  // below zero land on index 0, and a single text serves every day.
  int64_t index = std::min<int64_t>(n - 1, static_cast<int64_t>(std::floor(ratio * static_cast<double>(n))));
  // The last text is the ripe one.
  if (!ripe) index = std::min<int64_t>(index, std::max<int64_t>(0, n - 2));
  return texts[index];
}

std::string FarmGrowth::stage_name(const Value& c, int64_t day) const {
  const Value entry = stage_entry(c, day);
  return entry.is_object() ? member_text_or(entry, "stage", DEFAULT_STAGE_NAME) : DEFAULT_STAGE_NAME;
}

std::string FarmGrowth::stage_progress(const Value& c, int64_t day) const {
  const Value entry = stage_entry(c, day);
  const Value* progress = entry.is_object() ? find(entry, "progress") : nullptr;
  if (progress == nullptr || !progress->is_string() || progress->get<std::string>().empty())
    return DEFAULT_STAGE_PROGRESS;
  return progress->get<std::string>();
}

// A crop's own icon for the phase wins, and the sweet potato art stands in for a crop that has
// none.
std::string FarmGrowth::crop_icon(const Value& c, const std::string& phase) const {
  if (phase == "seed") return member_text_or(c, "seed_icon", FarmCatalog::art("sweet_potato_seed.png"));
  if (phase == "harvest")
    return member_text_or(c, "harvest_icon", FarmCatalog::art("sweet_potato_harvest.png"));
  return member_text_or(c, "growth_icon", FarmCatalog::art("sweet_potato_growing.png"));
}

std::string FarmGrowth::remaining_note(int64_t days) { return fmt(REMAINING_NOTE, days); }

// ============================================================================
// Techniques and weather
// ============================================================================

Value FarmGrowth::tech_effects(const Value& state, const Value& farm) const {
  // Starts from the effects stored on the farm and lays the tech tree's over them, so for the same
  // effect key the tech tree's entry replaces the farm's.
  Value effects = get_dict(farm, "tech_effects");
  const Value* entries = find(dict_ref(state, "tech_tree"), "effects");
  // Entries of other modules are dropped, as are entries without an effect_key, which could not be
  // looked up later.
  auto take = [&effects](const Value& entry) {
    if (!entry.is_object() || get_string(entry, "module") != "farm") return;
    const std::string key = member_text(entry, "effect_key");
    if (!key.empty()) effects[key] = entry;
  };
  // The tree may hold its effects as a list or as an object. For an object the outer keys are
  // ignored and each entry's own effect_key names it.
  if (entries != nullptr && entries->is_array()) {
    for (const Value& e : *entries) take(e);
  } else if (entries != nullptr && entries->is_object()) {
    for (const auto& [key, e] : entries->items()) take(e);
  }
  return effects;
}

int64_t FarmGrowth::effective_growth_days(const Value& c, const Value& state) const {
  const int64_t days = std::max<int64_t>(1, get_int(c, "growth_days", 60));
  // Kept in a named local because find() returns a pointer into it. The same clamp, default of 60
  // and sped_up() are used in night(), so change both together or the growth days answered here
  // will differ from those the nightly step applies.
  const Value tech = tech_effects(state, _section.of(state));
  return sped_up(days, find(tech, "crop_growth_speedup"));
}

Value FarmGrowth::farm_effect_for_weather(const std::string& weather_key) const {
  // A weather key missing from the configured table, or whose entry is not an object, falls to
  // that table's "unknown" entry. If that is unusable too, control drops through to the built-in
  // table.
  if (!_weather_effects.empty()) {
    const Value* entry = find(_weather_effects, weather_key);
    if (entry == nullptr || !entry->is_object()) entry = find(_weather_effects, "unknown");
    if (entry != nullptr && entry->is_object()) return get_dict(*entry, "farm_effect");
  }
  const Value& builtin = builtin_weather_farm_effects();
  const Value* entry = find(builtin, weather_key);
  // The table is const, so this lookup cannot create a row: "unknown" must stay in the built-in
  // table.
  return entry != nullptr ? *entry : builtin["unknown"];
}

Value FarmGrowth::weather_effect(const Value& state, const Value& tech) const {
  Value effect = farm_effect_for_weather(weather_key_of(state));
  // Read before any change, so the branches below judge the weather's original pressure. With
  // water saving, 2 becomes 1 and 1 becomes 0, and the hint, record and water text are swapped as
  // well. Rain or zero pressure takes the else branch even with the technique.
  const int64_t pressure = get_int(effect, "water_pressure");
  if (has(tech, "drought_water_saving") && pressure > 0) {
    effect["water_pressure"] = std::max<int64_t>(0, pressure - 1);
    effect["hint"] = SAVING_HINT;
    effect["record"] = SAVING_RECORD;
    effect["water_text"] = SAVING_WATER_TEXT;
  } else {
    effect["water_text"] = pressure > 1   ? THIRSTY_WATER_TEXT
                           : pressure < 0 ? RAIN_WATER_TEXT
                                          : STEADY_WATER_TEXT;
  }
  if (has(tech, "alkali_soil_control")) effect["crop_resilience"] = RESILIENCE_TEXT;
  // Stored as a plain number whether the technique gives a bare number or an object with a value.
  if (const Value* bonus = find(tech, "farm_yield_bonus")) effect["yield_bonus"] = effect_value(*bonus);
  return effect;
}

bool FarmGrowth::drought_blocks(const Value& state, const Value& farm, const Value& plot, const Value& c,
                                int64_t dry_days) const {
  // The allowances do not add up: the largest of the crop's own, the field kit's and the
  // technique's single day applies. drought_stage_grace is consulted only when drought_grace_days
  // is absent, so an explicit 0 there is respected.
  const Value* grace_value = find(c, "drought_grace_days");
  if (grace_value == nullptr) grace_value = find(c, "drought_stage_grace");
  int64_t grace = std::max<int64_t>(0, grace_value != nullptr ? as_int(*grace_value) : 0);
  if (member_text(plot, "tool_state") == "field_kit")
    grace = std::max(grace, get_int(_catalog.field_kit(), "drought_growth_grace", 0));
  if (has(tech_effects(state, farm), "drought_water_saving")) grace = std::max<int64_t>(grace, 1);
  const std::string weather = weather_key_of(state);
  // Outside the two drought weathers nothing is blocked, however many dry days the plot has
  // gathered.
  if (weather != "drought_heat" && weather != "drought_dry") return false;
  // night() passes the count it has just worked out, because the plot still holds the previous
  // night's. Any negative argument reads the stored one.
  const int64_t dry = dry_days < 0 ? get_int(plot, "consecutive_dry_days") : dry_days;
  // Strictly greater: with a grace of 1, the first dry day still grows and the second blocks.
  return dry > grace;
}

Value FarmGrowth::tasks_with_weather(const Value& tasks, const Value& weather) const {
  Value out = Value::array();
  const std::string recommended = get_string(weather, "recommended_tool");
  const std::string hint = get_string(weather, "hint");
  const int64_t pressure = get_int(weather, "water_pressure");
  static const Value no_tasks = Value::array();
  // Both arms are references: a temporary arm would copy the whole list.
  for (const Value& entry : tasks.is_array() ? tasks : no_tasks) {
    // Works on a copy, leaving the stored task unchanged. Entries that are not objects are passed
    // on as they are, so the list keeps its length and order.
    Value task = entry;
    if (!task.is_object()) {
      out.push_back(task);
      continue;
    }
    const std::string id = member_text(task, "id");
    if (!recommended.empty() && id == recommended) {
      // Only a pending task is promoted, so one in another state keeps it, though its time and
      // description still change.
      if (member_text(task, "state") == "pending") task["state"] = "recommended";
      task["remaining_time"] = "天色催着先做";
      if (!hint.empty()) task["description"] = hint;
    }
    // Runs after the general hint and overwrites its description for these cases. The hint
    // therefore survives for a recommended inspect task when the pressure is not negative, as with
    // cloudy_wind in the built-in table.
    if (recommended == "till" && id == "till") {
      task["task_name"] = "雨前理沟";
      task["description"] = "暴雨将至，先把浅沟理出来，别让新垄被一夜冲塌。";
    } else if (recommended == "water" && id == "water") {
      task["task_name"] = "先救缺水垄";
      task["description"] = "旱意咬藤，水要先落到最发白的地垄。";
    } else if (pressure < 0 && id == "inspect") {
      task["task_name"] = "雨后看根";
      task["description"] = "雨水刚压住土皮，先看哪垄能补苗。";
    }
    out.push_back(std::move(task));
  }
  return out;
}

// ============================================================================
// The daily growth step
// ============================================================================

Value FarmGrowth::night(const Value& state, const Value& farm) const {
  const int64_t today = Farm::today(state);
  const Value tech = tech_effects(state, farm);
  // Points into tech, which must stay alive for the whole loop. It is looked up once because the
  // techniques are the same for every plot.
  const Value* speedup = find(tech, "crop_growth_speedup");
  const Value& plots = array_ref(farm, "plots");
  // Room made first: a growing record copies the updates already in it.
  Value updates = Value::object();
  reserve_members(updates, plots.size());
  std::string ripening_line;
  for (const Value& plot : plots) {
    // Empty and ripe plots get no update, nor do plots whose crop id the catalog does not know, so
    // a missing key in the result means the plot is unchanged.
    if (!Farm::planted(plot) || Farm::ripe(plot)) continue;
    const Value* c = _catalog.crop(member_text(plot, "crop_id"));
    if (c == nullptr) continue;
    const std::string key = std::to_string(Farm::plot_id(plot));
    const int64_t delay = std::max<int64_t>(0, get_int(plot, "growth_delay_days"));
    // A paused night spends one day of the delay and adds one to growth_days_delayed. The calendar
    // moves on by a day too, so the two cancel out: a delay of 2 costs two nights, and effective
    // growth resumes where it stood. Stage and dry count are left alone, and the drought rule is
    // skipped.
    if (delay > 0) {
      updates[key] =
          Value{{"growth_delay_days", delay - 1},
                {"growth_days_delayed", std::max<int64_t>(0, get_int(plot, "growth_days_delayed")) + 1},
                {"water_state", "dry"},
                {"progress", PAUSE_PROGRESS}};
      continue;
    }
    const int64_t g = sped_up(std::max<int64_t>(1, get_int(*c, "growth_days", 60)), speedup);
    // A plot without a planted day counts as planted today, giving zero elapsed days.
    const int64_t planted = has(plot, "planted_day") ? get_int(plot, "planted_day") : today;
    const int64_t elapsed = std::max<int64_t>(0, today - planted);
    // Watered on the day just ended.
    const bool watered = get_int(plot, "last_watered_day") == std::max<int64_t>(1, today - 1);
    // The step expects today to be the new day already. If today is 8, a plot last watered on day
    // 7 resets to 0, while one last watered on day 6 gains a dry day.
    const int64_t dry = watered ? 0 : get_int(plot, "consecutive_dry_days") + 1;
    const bool blocked = drought_blocks(state, farm, plot, *c, dry);
    // A blocked night is written back as a lasting delay, not just a skipped step, so growth is
    // recomputed from the planting day each night without regaining the lost days.
    const int64_t delayed = std::max<int64_t>(0, get_int(plot, "growth_days_delayed")) + (blocked ? 1 : 0);
    // For example, 30 days since planting plus 20 accelerated minus 2 delayed gives 48, enough to
    // ripen a crop whose 60 days were sped up to 48.
    const int64_t effective =
        elapsed + std::max<int64_t>(0, get_int(plot, "growth_acceleration_days")) - delayed;
    // The stored stage is clamped to the present growth length, which may have shrunk since it was
    // written if a speedup was gained.
    const int64_t current = std::clamp<int64_t>(get_int(plot, "growth_stage"), 0, g);
    // Each key written once into a fresh record: appended without a search.
    Value update = Value::object();
    // Two shared members plus eight from either branch make ten. Adjust the count when a branch
    // gains a member, and keep the names distinct, since add_member is used here without a search
    // for an existing one.
    reserve_members(update, 10);
    add_member(update, "consecutive_dry_days", dry);
    add_member(update, "growth_days_delayed", delayed);
    // Tested after tonight's delay is counted, so drought can put off ripening, yet a blocked plot
    // that still has enough days ripens.
    if (effective >= g) {
      add_member(update, "growth_stage", g);
      add_member(update, "harvest_ready", true);
      add_member(update, "stage", "可收获");
      add_member(update, "progress", stage_progress(*c, g));
      add_member(update, "state", "harvestable");
      add_member(update, "texture_type", "harvest");
      add_member(update, "crop_icon", crop_icon(*c, "harvest"));
      add_member(update, "water_state", "dry");
      // Only the first plot to ripen, in plot order, supplies the night's line, even when several
      // ripen together.
      if (ripening_line.empty())
        ripening_line = member_text_or(*c, "mature_record",
                                       fmt(MATURE_RECORD, member_text_or(*c, "name", DEFAULT_CROP_NAME)));
    } else {
      // Taking the larger value keeps the stage from falling when delays outweigh progress: a
      // stored stage of 20 with 18 effective days stays at 20.
      const int64_t stage = std::max(current, std::clamp<int64_t>(effective, 0, g));
      const int64_t remaining = std::max<int64_t>(0, g - stage);
      std::string progress = blocked ? std::string(DROUGHT_PROGRESS) : stage_progress(*c, stage);
      // The days-left note is withheld under drought, where the progress line asks for water, and
      // when the stored stage has already reached the full length.
      if (!blocked && remaining > 0) progress += remaining_note(remaining);
      add_member(update, "growth_stage", stage);
      add_member(update, "progress", std::move(progress));
      add_member(update, "stage", stage_name(*c, stage));
      add_member(update, "state", "normal");
      add_member(update, "texture_type", "growing");
      add_member(update, "crop_icon", crop_icon(*c, "growing"));
      // Both outcomes leave the plot dry for the new day, so yesterday's watering does not carry
      // over in water_state.
      add_member(update, "water_state", "dry");
      add_member(update, "remaining_days", remaining);
    }
    updates[key] = std::move(update);
  }
  // Key by key: a braced record would copy every plot's update.
  Value out = Value::object();
  reserve_members(out, 2);
  out["plot_updates"] = std::move(updates);
  out["ripening_line"] = std::move(ripening_line);
  return out;
}

}  // namespace tv
