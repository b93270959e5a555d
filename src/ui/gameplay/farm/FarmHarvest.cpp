// FarmHarvest. Sections: texts; rules (planting, yield, fertility); action
// rows; selecting a plot; planting; harvest.

#include "ui/gameplay/farm/FarmHarvest.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Text.h"

namespace tv {

using namespace kit;
using Farm = FarmSection;

namespace {

// Turns farm state and a command into refusals, previews and effect records for selecting,
// planting and harvesting a plot; the state is read and never written here. A check looks up the
// plot and refuses or passes, and the matching build dereferences the same lookups untested, so it
// may run only after its check has passed. Planting takes the selected plot, while harvesting
// takes the plot the command names or else the selected one. The plot update written at harvest
// keeps the soil and the last crop, which the next planting reads for its rotation count.
constexpr const char* SELECT_RESERVED_TITLE = "查看预留荒垄";
constexpr const char* SELECT_TITLE = "查看地垄";
constexpr const char* SELECT_RESERVED_PREVIEW = "这格已经归入%s，眼下先查看扩种条件。";
constexpr const char* SELECT_PREVIEW = "查看这格地垄的土色、水痕和作物状态。";
constexpr const char* NO_DEED_TITLE = "田契未找到";
constexpr const char* SELECT_UNKNOWN_BODY = "这格地垄没有登记在当前田产名下，请从家业账簿重新进入对应田产。";
constexpr const char* SELECT_RESERVED_BODY = "这格已经归入%s；先完成第一垄试种并留足壮苗，再来扩种。";
constexpr const char* SELECT_BODY = "你蹲到这块地垄前，土色、藤叶和水痕都落进眼里。";

constexpr const char* PLANT_REFUSED_TITLE = "暂不能下苗";
constexpr const char* PLANT_REFUSED_BODY = "这垄土还没理顺，或仓里没有能下地的%s。";
constexpr const char* PLANT_TITLE = "红薯苗入垄";
constexpr const char* PLANT_BODY = "你把红薯苗斜插进新垄，等它从荒滩里缓过来。";
constexpr const char* PLANT_RECORD = "红薯苗入垄，荒滩多了一点绿。";
constexpr const char* PLANTED_STAGE = "刚下苗";

constexpr const char* HARVEST_NOT_READY_TITLE = "还不到起垄";
constexpr const char* HARVEST_NOT_READY_BODY = "藤叶还没把土压实，现在起薯只会伤根。";
constexpr const char* HARVEST_PREVIEW_TITLE = "起垄收成";
constexpr const char* HARVEST_DESCRIPTION = "把成熟收成收入仓边";
constexpr const char* HARVEST_TITLE = "红薯起垄";
constexpr const char* HARVEST_BODY = "锄尖翻开土皮，几块红薯滚进掌心。";
constexpr const char* HARVEST_RECORD = "红薯从荒滩土里起出，屋里第一次闻见甜气。";
// The crop name comes first, then the fertility left after the harvest, so the number shown is the
// same one stored in the plot update.
constexpr const char* HARVESTED_PROGRESS = "%s已经入仓，肥力落到%d/100，下一茬要看轮作和灰肥。";
// The placeholder takes the amount already spelled out in Chinese numerals, not a number;
// build_harvest picks that word.
constexpr const char* FIRST_HARVEST_BODY =
    "藤根下的薯块一筐接一筐抬回院里，整整%s斤直接写入沈家主账。沈家当场搭出两格简易薯仓，鲜薯一次接进仓，"
    "旁页记下用途计划，仓里的红薯全部可以直接使用。";
// The leading space separates this sentence from the body it is appended to; the compound and
// manager texts below carry one for the same reason.
constexpr const char* FIRST_HARVEST_BONUS = " 当初那桶水先压进苗根，如今多收八十斤。";
constexpr const char* FIRST_HARVEST_LOG =
    "第一批二百斤红薯由农田收获一次入账；沈家补建两格简易薯仓并记入仓容，旁页记录用途计划，不锁定实体库存。";
constexpr const char* FIRST_HARVEST_NOTE =
    "二百斤全部进入共享库存；家庭、留种、晒制、交易、赈济和工赈只记录计划，不限制实际使用。";
constexpr const char* COMPOUND_BONUS_TEXT = " 本茬复合肥已兑现，收成额外增加10%。";
constexpr const char* MANAGER_BONUS_TEXT = " 田产管事%s在岗帮衬，这一茬多收约%d斤。";
// Has no leading space, unlike the bonus texts above, because it also stands alone as the growth
// record; build_harvest puts the space in when it appends the text to the body.
constexpr const char* FIELD_KIT_HARVEST_TEXT = "这垄土是用套具整过的，起垄时多翻出一把能救命的粮。";

// The first story harvest: 200 jin, 80 more when the first water went to the seedlings.
constexpr int64_t FIRST_HARVEST_JIN = 200;
constexpr int64_t SAVED_SEEDLINGS_JIN = 80;

// 0 or none: the selected plot; a negative or broken id names no plot.
int64_t harvest_plot_id(const Value& farm, const Value& command) {
  // The id is read with a default of 0, so a command without a plot id and one that says 0 end the
  // same way. Check, offer and build all resolve the plot through here and therefore agree on
  // which plot is meant.
  const int64_t id = Farm::whole_arg(command, "plot_id", 0);
  return id != 0 ? id : Farm::selected_plot_id(farm);
}

bool seed_jar_held(const Value& state) {
  // Holding the jar as an item and holding it as a buff are alternatives: having both still
  // answers a single true, so the seed return grows by one, not two.
  return Farm::held(state, "seed_jar") > 0 || Farm::buff_held(state, "seed_jar");
}

// The ledger's six reservations add up to the 200 jin; they are a plan only.
Value first_harvest_ledger() {
  // Takes no argument, so the figures are the same for whichever plot settles the story. The
  // reservations are 70 + 40 + 40 + 20 + 20 + 10 = 200; change one and another has to move with
  // it, or the sum no longer matches the total.
  return Value{{"title", "第一批红薯丰收账"},
               {"gross_harvest_jin", FIRST_HARVEST_JIN},
               {"total_jin", FIRST_HARVEST_JIN},
               {"compound_fertilizer_bonus_jin", 0},
               {"free_food_jin", FIRST_HARVEST_JIN},
               {"reserved", Value{{"household", 70},
                                  {"seed", 40},
                                  {"drying", 40},
                                  {"trade", 20},
                                  {"relief", 20},
                                  {"work_ration", 10}}},
               {"emergency_food_days", 9},
               {"unit_note", FIRST_HARVEST_NOTE},
               {"source", "first_story_farm_harvest"},
               {"settled_once", true}};
}

}  // namespace

// The four collaborators are kept as references, not copies, so they have to outlive this object.
FarmHarvest::FarmHarvest(const FarmCatalog& catalog, const FarmSection& section, const FarmGrowth& growth,
                         const FarmHoldings& holdings)
    : _catalog(catalog), _section(section), _growth(growth), _holdings(holdings) {}

// ============================================================================
// Rules
// ============================================================================

// A reserved or unbroken strip must be tilled first; a ripe crop still stands.
bool FarmHarvest::can_plant(const Value& state, const Value* plot, const Value* c) const {
  // Both pointers may be null: callers pass catalog and plot lookups straight in, and an unknown
  // crop or plot simply cannot be planted.
  if (plot == nullptr || c == nullptr) return false;
  const std::string st = member_text(*plot, "state");
  if (st == "locked" || st == "locked_tillable") return false;
  if (Farm::planted(*plot)) return false;
  // The buff and the tech node are optional gates. An empty id means the crop has no such
  // requirement; when both are given, both must be met.
  const std::string buff = member_text(*c, "requires_xinhuo_buff");
  if (!buff.empty() && !Farm::buff_held(state, buff)) return false;
  const std::string node = member_text(*c, "requires_tech_node");
  if (!node.empty() && !Farm::tech_completed(state, node)) return false;
  const std::string seed = member_text(*c, "seed_item_id");
  // A crop without a seed item can never be planted, since there would be nothing to take from the
  // stores. The count is compared with the same PLANT_SEEDS that build_plant deducts, so an
  // accepted planting does not overdraw the seed.
  return !seed.empty() && Farm::held(state, seed) >= PLANT_SEEDS;
}

// Stops at the first crop that fits, so it answers whether there is a choice without building the
// action rows.
bool FarmHarvest::any_plantable(const Value& state, const Value* plot) const {
  for (const auto& id : _catalog.crop_order()) {
    if (can_plant(state, plot, _catalog.crop(id))) return true;
  }
  return false;
}

int64_t FarmHarvest::harvest_yield(const Value& state, const Value& plot, const Value& c,
                                   bool with_manager) const {
  // Normalises the farm section on each call. A caller that already holds the normalised section,
  // or asks for several yields, should use harvest_yield_in instead.
  return harvest_yield_in(state, _section.of(state), plot, c, with_manager);
}

int64_t FarmHarvest::harvest_yield_in(const Value& state, const Value& farm, const Value& plot,
                                      const Value& c, bool with_manager) const {
  // Flat bonuses are added first and the multiplier is applied to the whole sum. Base 3 on rich,
  // watered soil gives 3 + 1 + 1 = 5 with the default bonuses; with a multiplier of 1.15 that is
  // 5.75, which rounds to 6.
  double amount = static_cast<double>(get_int(c, "base_yield", 3));
  const std::string fertility_state = member_text(plot, "fertility_state");
  if (fertility_state == "rich" || fertility_state == "ash")
    amount += static_cast<double>(get_int(c, "fertility_bonus_yield", 1));
  if (member_text(plot, "water_state") == "watered")
    amount += static_cast<double>(get_int(c, "water_bonus_yield", 1));
  if (member_text(plot, "tool_state") == "field_kit")
    amount += static_cast<double>(get_int(_catalog.field_kit(), "harvest_bonus_yield", 1));
  // The tech effects go into the weather lookup, so what the farm has researched can shape the
  // weather figures. Modifier and bonus are fractions added to 1.0: -0.2 and 0.05 make 0.85.
  const Value weather = _growth.weather_effect(state, _growth.tech_effects(state, farm));
  double multiplier =
      1.0 + get_float(weather, "yield_modifier", 0.0) + get_float(weather, "yield_bonus", 0.0);
  // Too few watered days scale down everything gathered so far. The clamp keeps the catalog's
  // factor between 0.1 and 1.0, so drought can neither raise the yield nor wipe it out. A
  // requirement of 0 or less is treated as none.
  if (get_int(plot, "watered_day_count") < std::max<int64_t>(0, get_int(c, "required_watered_days", 0))) {
    multiplier *= std::clamp(get_float(c, "drought_yield_multiplier", 0.7), 0.1, 1.0);
  }
  // The manager's percentage is added after the drought factor, so drought does not shrink it: 0.7
  // with a 20 percent manager gives 0.9, not 0.84. The fertility factor below does scale it, so
  // moving this step changes yields.
  if (with_manager) {
    multiplier +=
        static_cast<double>(get_int(_holdings.manager_effects_for_plot(state, farm, Farm::plot_id(plot)),
                                    "farm_yield_bonus")) /
        100.0;
  }
  // Exactly 80 is rich soil for the bonus above but gets no factor here.
  const int64_t fertility = get_int(plot, "fertility", 70);
  // Soil from 30 to 80 inclusive gets no factor; 29 is the first value that is penalised and 81
  // the first that gains.
  if (fertility < 30) {
    multiplier *= 0.7;
  } else if (fertility > 80) {
    multiplier *= 1.15;
  }
  // Two floors apply: the multiplier never drops below 0.1, and the rounded result never below 1,
  // so a ripe plot yields something even when the penalties pile up.
  return std::max<int64_t>(1, round_to_int(amount * std::max(0.1, multiplier)));
}

int64_t FarmHarvest::fertility_loss(const Value& state, const Value& farm, const Value& plot,
                                    const Value& c) const {
  // A negative cost in the catalog counts as 0. With cost 15, a second crop in a row (+5), a
  // manager saving 3 and a restore of 20, the steps run 15, 20, 17, -3: the soil gains 3.
  int64_t loss = std::max<int64_t>(0, get_int(c, "fertility_cost", 15));
  if (get_int(plot, "consecutive_crop_count", 1) > 1) loss += 5;
  // The manager's saving stops at zero loss, so a manager alone cannot make a harvest enrich the
  // soil. The crop's own restore is subtracted after this floor, and that is what can turn the
  // result negative.
  loss = std::max<int64_t>(
      0, loss - get_int(_holdings.manager_effects_for_plot(state, farm, Farm::plot_id(plot)),
                        "farm_fertility_save"));
  return loss - std::max<int64_t>(0, get_int(c, "fertility_restore_on_harvest", 0));
}

// ============================================================================
// Action rows
// ============================================================================

Value FarmHarvest::_plant_action(const Value& c) const {
  // The command names the crop but no plot, so the planting lands on whichever plot is selected
  // when the command runs. A harvest row, in contrast, carries its plot id.
  return Value{{"id", "plant_" + member_text(c, "id")},
               {"title", "下" + member_text_or(c, "name", FarmGrowth::DEFAULT_CROP_NAME)},
               {"description", member_text_or(c, "strategy_text", "把种子下进新垄")},
               {"icon", _growth.crop_icon(c, "seed")},
               {"cost", member_text_or(c, "strategy_tag", "农事") + "路线"},
               {"type", "secondary"},
               {"state", "available"},
               {"command", Value{{"type", "farm.plant_crop"}, {"crop_id", member_text(c, "id")}}}};
}

Value FarmHarvest::_harvest_action(const Value& plot, const std::string& id) const {
  // A plot without a crop id is read as sweet potato, as build_harvest does. An id the catalog
  // lacks still gives a card, built from the fallback texts.
  const Value& c = _catalog.crop_or_empty(member_text_or(plot, "crop_id", "sweet_potato"));
  return Value{{"id", id},
               {"title", "起" + member_text_or(c, "name", FarmGrowth::DEFAULT_CROP_NAME)},
               {"description", HARVEST_DESCRIPTION},
               {"icon", _growth.crop_icon(c, "harvest")},
               {"cost", member_text_or(c, "strategy_tag", "收成") + "路线兑现"},
               {"type", "primary"},
               {"state", "available"},
               {"command", Value{{"type", "farm.harvest_plot"}, {"plot_id", Farm::plot_id(plot)}}}};
}

Value FarmHarvest::harvest_actions(const Value& plots) const {
  Value out = Value::array();
  // The plot id is part of the row id, which keeps the cards distinct when several plots are ripe
  // at once.
  for (const Value& plot : plots) {
    if (Farm::ripe(plot))
      out.push_back(_harvest_action(plot, "harvest_plot_" + std::to_string(Farm::plot_id(plot))));
  }
  return out;
}

Value FarmHarvest::actions_for_selected(const Value& state, const Value& farm, int64_t selected) const {
  Value out = Value::array();
  const Value* plot = Farm::plot(farm, selected);
  if (plot == nullptr) return out;
  // A ripe plot offers its harvest and nothing else. One that is planted but not yet ripe falls
  // through to the loop, where can_plant refuses every crop, so the result is an empty array.
  if (Farm::ripe(*plot)) {
    out.push_back(_harvest_action(*plot, "harvest_selected"));
    return out;
  }
  for (const auto& id : _catalog.crop_order()) {
    const Value* c = _catalog.crop(id);
    if (can_plant(state, plot, c)) out.push_back(_plant_action(*c));
  }
  return out;
}

// ============================================================================
// Selecting a plot
// ============================================================================

// Reserved plots can be selected and looked at; tools and planting refuse them.
Verdict FarmHarvest::check_select(const Value& state, const Value& command) const {
  const Value farm = _section.of(state);
  const int64_t id = Farm::whole_arg(command, "plot_id", 0);
  // Both lookups must succeed, because build_select dereferences the plot and its holding. An id
  // of 0 is not replaced by the selected plot here as it is for a harvest.
  if (Farm::plot(farm, id) == nullptr || Farm::holding_for_plot(farm, id) == nullptr)
    return refusal(NO_DEED_TITLE, SELECT_UNKNOWN_BODY, words({NO_DEED_TITLE}));
  return {};
}

Value FarmHarvest::preview_select(const Value& state, const Value& command, const Verdict& verdict) const {
  const Value farm = _section.of(state);
  const int64_t id = Farm::whole_arg(command, "plot_id", 0);
  // Runs for refused commands too, so both lookups may fail here and the gate is tested only when
  // the plot exists.
  const Value* plot = Farm::plot(farm, id);
  const Value* holding = plot != nullptr ? Farm::holding_for_plot(farm, id) : nullptr;
  // Only "locked" gets the reserved wording. A "locked_tillable" strip is previewed like an
  // ordinary plot, although can_plant turns both down.
  const bool gated = plot != nullptr && member_text(*plot, "state") == "locked";
  Value out{{"blocked", verdict.has_value()}, {"owned", !verdict.has_value()}, {"progression_gated", gated}};
  // The plot's words while it can be picked; a refused pick shows its refusal.
  if (!verdict) {
    out["title"] = gated ? SELECT_RESERVED_TITLE : SELECT_TITLE;
    out["body"] =
        gated ? fmt(SELECT_RESERVED_PREVIEW, Farm::holding_name(holding)) : std::string(SELECT_PREVIEW);
  }
  return out;
}

Value FarmHarvest::build_select(const Value& state, const Value& command) const {
  const Value farm = _section.of(state);
  const int64_t id = Farm::whole_arg(command, "plot_id", 0);
  const Value& plot = *Farm::plot(farm, id);
  const Value& holding = *Farm::holding_for_plot(farm, id);
  const bool gated = member_text(plot, "state") == "locked";
  const std::string name = Farm::holding_name(&holding);
  // The active holding moves together with the selected plot; updating the plot alone could leave
  // the view open on a holding that does not contain it.
  Value effects =
      Value{{"farm_change", Value{{"active_holding_id", member_text_or(holding, "id", "holding_1")},
                                  {"selected_plot_id", id}}}};
  Value result = Value{{"success", true},
                       {"blocked", false},
                       {"title", gated ? SELECT_RESERVED_TITLE : SELECT_TITLE},
                       {"body", gated ? fmt(SELECT_RESERVED_BODY, name) : std::string(SELECT_BODY)},
                       {"emphasis", gated ? words({"田产已归属", "待扩种"}) : words({"这块地垄"})}};
  return accepted(std::move(effects), std::move(result));
}

// ============================================================================
// Planting
// ============================================================================

Value FarmHarvest::_plant_plot_update(const Value& c, int64_t day, const Value& source) const {
  const std::string id = member_text(c, "id");
  const std::string last = member_text(source, "last_crop_id");
  // The same crop again on the same soil counts toward the rotation penalty.
  const int64_t count = !last.empty() && last == id ? get_int(source, "consecutive_crop_count", 0) + 1 : 1;
  const int64_t fertility = std::clamp<int64_t>(get_int(source, "fertility", 70), 0, 100);
  // Growth and watering counters start afresh, while fertility, last crop and tool mark come from
  // the old plot. The tool mark has to survive, since harvest_yield_in reads it for the field kit
  // bonus. The compound mark is cleared, so a fertilising counts only if it happens after the
  // planting.
  return Value{{"crop", member_text_or(c, "name", FarmGrowth::DEFAULT_CROP_NAME)},
               {"crop_id", id},
               {"planted_day", day},
               {"growth_stage", 0},
               {"growth_acceleration_days", 0},
               {"growth_days_delayed", 0},
               {"watered_day_count", 0},
               {"consecutive_dry_days", 0},
               {"last_watered_day", 0},
               {"growth_days", std::max<int64_t>(1, get_int(c, "growth_days", 2))},
               {"water_state", "dry"},
               // Derived from the soil kept, as every read of the section derives it.
               {"fertility_state", Farm::fertility_state_for_value(fertility)},
               {"harvest_ready", false},
               {"stage", PLANTED_STAGE},
               {"progress", _growth.stage_progress(c, 0)},
               {"state", "normal"},
               {"texture_type", "growing"},
               {"crop_icon", _growth.crop_icon(c, "growing")},
               {"tool_state", member_text(source, "tool_state")},
               {"compound_fertilized", false},
               {"fertility", fertility},
               {"last_crop_id", last},
               {"consecutive_crop_count", count}};
}

Verdict FarmHarvest::check_plant(const Value& state, const Value& command) const {
  const Value farm = _section.of(state);
  const Value* c = _catalog.crop(Farm::text_arg(command, "crop_id", "sweet_potato"));
  // The plot comes from the selection, not the command; build_plant resolves it the same way, so
  // the plot tested is the plot planted.
  const Value* plot = Farm::plot(farm, Farm::selected_plot_id(farm));
  if (c == nullptr || plot == nullptr || !can_plant(state, plot, c)) {
    const std::string name = c != nullptr ? member_text_or(*c, "name", "种子") : "种子";
    return refusal(PLANT_REFUSED_TITLE, fmt(PLANT_REFUSED_BODY, name), words({name}));
  }
  return {};
}

Value FarmHarvest::offer_plant(const Value& command) const {
  // Dereferences the crop without a test and sees no state, so it relies on check_plant having
  // accepted the same command.
  const Value& c = *_catalog.crop(Farm::text_arg(command, "crop_id", "sweet_potato"));
  return Value{{"blocked", false},
               {"title", member_text_or(c, "plant_title", PLANT_TITLE)},
               {"body", member_text_or(c, "plant_body", PLANT_BODY)},
               {"cost", Value{{"energy", PLANT_ENERGY}, {member_text(c, "seed_item_id"), PLANT_SEEDS}}}};
}

Value FarmHarvest::build_plant(const Value& state, const Value& command) const {
  const Value farm = _section.of(state);
  const std::string crop_id = Farm::text_arg(command, "crop_id", "sweet_potato");
  const Value& c = *_catalog.crop(crop_id);
  const int64_t plot_id = Farm::selected_plot_id(farm);
  const Value& plot = *Farm::plot(farm, plot_id);
  const std::string name = member_text_or(c, "name", "红薯");
  // A local copy of the counts is raised by one and the whole map goes into the farm change, so
  // the effect carries new totals and not an increment.
  Value counts = get_dict(farm, "planted_crop_counts");
  counts[crop_id] = get_int(counts, crop_id) + 1;
  const Value narration = Value{{"title", member_text_or(c, "plant_title", PLANT_TITLE)},
                                {"body", member_text_or(c, "plant_body", PLANT_BODY)},
                                {"emphasis", words({name, "新垄"})}};
  // Costs are written as negative changes, using the constants the offer shows. The plot update is
  // keyed by the plot id as text, and the old plot is read only to build it.
  Value effects = Value{
      {"inventory_change", Value{{member_text(c, "seed_item_id"), -PLANT_SEEDS}}},
      {"resource_change", Value{{"energy", -PLANT_ENERGY}}},
      {"farm_change", Value{{"append_growth_record", member_text_or(c, "plant_record", PLANT_RECORD)},
                            {"planted_crop_counts", std::move(counts)},
                            {"plot_updates", Value{{std::to_string(plot_id),
                                                    _plant_plot_update(c, Farm::today(state), plot)}}}}},
      {"time_change", Value{{"shichen", PLANT_SHICHEN}}},
      {"narration", narration}};
  Value result = Value{{"success", true},
                       {"blocked", false},
                       {"title", narration["title"]},
                       {"body", narration["body"]},
                       {"emphasis", narration["emphasis"]}};
  return accepted(std::move(effects), std::move(result));
}

// ============================================================================
// Harvest
// ============================================================================

Verdict FarmHarvest::check_harvest_in(const Value& farm, const Value& command) const {
  const Value* plot = Farm::plot(farm, harvest_plot_id(farm, command));
  // The null test has to come first, since an id that names no plot gets the same refusal as a
  // crop that is not ripe.
  if (plot == nullptr || !Farm::ripe(*plot))
    return refusal(HARVEST_NOT_READY_TITLE, HARVEST_NOT_READY_BODY, words({"还不到"}));
  return {};
}

Value FarmHarvest::offer_harvest_in(const Value& farm, const Value& command) const {
  return Value{{"blocked", false},
               {"plot", *Farm::plot(farm, harvest_plot_id(farm, command))},
               {"title", HARVEST_PREVIEW_TITLE},
               {"body", HARVEST_DESCRIPTION}};
}

// Works out the harvest in a fixed order: yield, stores, seeds, ledger, texts, then the plot
// update. The old plot is read throughout and only replaced through the returned effects, so the
// marks that the update clears can still be used for the texts and the yield.
Value FarmHarvest::build_harvest(const Value& state, const Value& command) const {
  const Value farm = _section.of(state);
  const int64_t plot_id = harvest_plot_id(farm, command);
  const Value& plot = *Farm::plot(farm, plot_id);
  const std::string crop_id = member_text_or(plot, "crop_id", "sweet_potato");
  const Value& c = _catalog.crop_or_empty(crop_id);
  const std::string name = member_text_or(c, "name", "红薯");
  // The section in form once for the harvest: each yield asked reads it.
  const int64_t normal = harvest_yield_in(state, farm, plot, c, true);
  const Value& flags = dict_ref(state, "story_flags");
  // The story branch depends on this flag being unset, and the effects below set it, so a later
  // sweet potato harvest goes by the formula. Another crop harvested first leaves the story
  // waiting.
  const bool first_story = crop_id == "sweet_potato" && !get_bool(flags, FIRST_HARVEST_FLAG);
  // The first story harvest takes no compound or manager bonus.
  int64_t manager_bonus = 0;
  std::string manager_name;
  bool compound = false;
  if (!first_story) {
    // The bonus is the difference between two rounded yields, so the text reports whole jin
    // actually gained. With 5 before the multiplier, fertility factor 1.15 and a 20 percent
    // manager, 6.9 rounds to 7 and 5.75 to 6, a bonus of 1. A small percentage can round away to
    // 0, and then no manager is named.
    manager_bonus = std::max<int64_t>(0, normal - harvest_yield_in(state, farm, plot, c, false));
    if (manager_bonus > 0) manager_name = _holdings.manager_name_for_plot(state, farm, plot_id);
    compound = get_bool(plot, "compound_fertilized");
  }
  const bool saved_seedlings = first_story && get_bool(flags, "seedlings_saved_first");
  // The story amount is 200 or 280 whatever the plot would yield. The compound bonus is rounded
  // separately: a normal yield of 7 adds 1 and gives 8, while 4 adds 0.4, which rounds to nothing.
  const int64_t amount = first_story ? FIRST_HARVEST_JIN + (saved_seedlings ? SAVED_SEEDLINGS_JIN : 0)
                         : compound  ? normal + round_to_int(0.1 * static_cast<double>(normal))
                                     : normal;
  const std::string harvest_item = member_text_or(c, "harvest_item_id", "sweet_potato");
  Value inventory = Value::object();
  inventory[harvest_item] = amount;
  // Residue follows the plot's own yield, even on the story harvest.
  inventory["crop_residue"] =
      get_int(inventory, "crop_residue") +
      std::max<int64_t>(1, static_cast<int64_t>(std::ceil(static_cast<double>(normal) / 3.0)));
  const Value& seed_return = dict_ref(c, "seed_return");
  // One farming professional in the active squad is enough, and several still add only one seed,
  // because the loop merely keeps a yes.
  bool farmer = false;
  for (const Value& id : array_ref(dict_ref(state, "squad"), "active_member_ids"))
    farmer = farmer || _catalog.profession(text_of(id)) == "农师";
  const bool jar = seed_jar_held(state);
  for (const auto& [seed, count] : seed_return.items()) {
    // The farmer and the jar each add one to every seed listed: a listed 1 becomes 3 with both. A
    // crop that lists no seeds gets none from either. Adding to the existing entry matters when
    // the seed is the harvested item itself, as plain assignment would lose the yield.
    const int64_t n = as_int(count) + (farmer ? 1 : 0) + (jar ? 1 : 0);
    if (n != 0) inventory[seed] = get_int(inventory, seed) + n;
  }
  Value ledger = Value::object();
  // Built after yield, residue and seeds are all in, so the ledger covers each item gained.
  // Entries that are not positive are left out, because they are no acquisition.
  for (const auto& [item, n] : inventory.items()) {
    if (as_int(n) > 0) ledger[item] = Value{{"farm", as_int(n)}};
  }
  Value counts = get_dict(farm, "harvested_crop_counts");
  counts[crop_id] = get_int(counts, crop_id) + 1;
  Value npc = Value{{"village_attitude", 5}, {"王老汉", 2}, {"李婶", 2}};
  if (first_story && get_bool(flags, "family_watered_first")) {
    npc["vuz"] = 3;
    npc["doz"] = 3;
  }

  // Narration.
  std::string title, body;
  Value emphasis;
  const bool kit_plot = member_text(plot, "tool_state") == "field_kit";
  const std::string kit_text = member_text_or(_catalog.field_kit(), "harvest_text", FIELD_KIT_HARVEST_TEXT);
  if (first_story) {
    // These words repeat the story constants in writing; changing FIRST_HARVEST_JIN or
    // SAVED_SEEDLINGS_JIN means changing them here too.
    const std::string n = saved_seedlings ? "二百八十" : "二百";
    title = n + "斤红薯起垄";
    body = fmt(FIRST_HARVEST_BODY, n);
    if (saved_seedlings) body += FIRST_HARVEST_BONUS;
    emphasis = words({n + "斤", "丰收账", "简易薯仓"});
  } else {
    title = member_text_or(c, "harvest_title", HARVEST_TITLE);
    body = member_text_or(c, "harvest_body", HARVEST_BODY);
    if (kit_plot) body += " " + kit_text;
    emphasis = compound ? words({name, "本茬 +10%", "灶台"}) : words({name, "灶台"});
    if (compound) body += COMPOUND_BONUS_TEXT;
    if (manager_bonus > 0) {
      body += fmt(MANAGER_BONUS_TEXT, manager_name, manager_bonus);
      if (!list_has_text(emphasis, "管事加成")) emphasis.push_back("管事加成");
    }
  }
  // The kit's sentence replaces the crop's own record, and does so on the story harvest as well,
  // whose body text leaves it out.
  const std::string record = kit_plot ? kit_text : member_text_or(c, "harvest_record", HARVEST_RECORD);

  // The field kit's mark ends with the harvest; fertility, last crop and the rotation count stay.
  const int64_t fertility =
      std::clamp<int64_t>(get_int(plot, "fertility", 70) - fertility_loss(state, farm, plot, c), 0, 100);
  // The state goes back to "normal", so can_plant does not take the strip for reserved or untilled
  // ground. The harvested crop becomes the last crop, which the next planting compares with its
  // own id to count repeats.
  Value update = Value{{"crop", "无"},
                       {"crop_id", ""},
                       {"planted_day", 0},
                       {"growth_stage", 0},
                       {"growth_acceleration_days", 0},
                       {"growth_days_delayed", 0},
                       {"watered_day_count", 0},
                       {"consecutive_dry_days", 0},
                       {"last_watered_day", 0},
                       {"harvest_ready", false},
                       {"stage", "已收获"},
                       {"progress", fmt(HARVESTED_PROGRESS, name, fertility)},
                       {"state", "normal"},
                       {"texture_type", "dry"},
                       {"crop_icon", ""},
                       {"tool_state", ""},
                       {"compound_fertilized", false},
                       {"fertility", fertility},
                       {"fertility_state", Farm::fertility_state_for_value(fertility)},
                       {"last_crop_id", crop_id},
                       {"consecutive_crop_count", get_int(plot, "consecutive_crop_count", 1)}};

  const Value narration = Value{{"title", title}, {"body", body}, {"emphasis", emphasis}};
  Value effects =
      Value{{"inventory_change", inventory},
            {"acquisition_ledger_change", std::move(ledger)},
            {"resource_change", Value{{"energy", -HARVEST_ENERGY}}},
            {"farm_change", Value{{"append_growth_record", record},
                                  {"harvested_crop_counts", std::move(counts)},
                                  {"plot_updates", Value{{std::to_string(plot_id), std::move(update)}}}}},
            {"npc_change", std::move(npc)},
            {"time_change", Value{{"shichen", HARVEST_SHICHEN}}},
            {"narration", narration}};
  if (first_story) {
    // The flag travels in the same effects as the goods and the ledger; without it the next sweet
    // potato harvest would pay the story amount again. The capacity gain of 2 matches the two
    // storage cells the story text describes.
    effects["set_flag"] = FIRST_HARVEST_FLAG;
    effects["storage_change"] = Value{{"harvest_ledger", Value{{"first_harvest", first_harvest_ledger()}}},
                                      {"append_storage_log", FIRST_HARVEST_LOG},
                                      {"upgrade_capacity_bonus_delta", 2}};
  }
  Value result =
      Value{{"success", true}, {"blocked", false}, {"title", title}, {"body", body}, {"emphasis", emphasis}};
  return accepted(std::move(effects), std::move(result));
}

}  // namespace tv
