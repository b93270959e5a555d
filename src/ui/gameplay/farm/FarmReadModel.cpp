// FarmReadModel. Sections: texts and small helpers; the tool bar; the overview.

#include "ui/gameplay/farm/FarmReadModel.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/WaterEconomyResolver.h"

namespace tv {

using namespace kit;
using Farm = FarmSection;

namespace {

constexpr const char* TECH_DEFAULT_RECORD = "农家肥让地垄多了一线生机。";
constexpr const char* TECH_DEFAULT_TAG = "土法肥力已入垄";
constexpr const char* FIELD_KIT_STAT = "垦荒套具已备：新垄收成能多翻出一把粮";
// Takes the number of weak plots through fmt, as the rich line below does with its own count.
constexpr const char* WEAK_STAT = "瘦地%d垄：再连作会明显减产";
constexpr const char* RICH_STAT = "沃土%d垄：收成能多抬一口";
constexpr const char* STEADY_STAT = "肥力平稳：轮作和草木灰能守住后劲";
constexpr const char* INSPECT_LOCKED_DEFAULT = "这块地垄暂不能查看。";
// Limits the crop notes only; the weather, technique, tool and soil lines are added after them
// without a cap.
constexpr size_t SHOWN_CROP_STATS = 3;

// Drops empty lines and lines already in the list, so a record that the stored log holds is not
// shown twice. With front set the line goes to the top, which means the last one added this way is
// shown first.
void add_unless_present(Value& list, const std::string& line, bool front = false) {
  if (line.empty() || list_has_text(list, line)) return;
  if (front) {
    list.insert(list.begin(), line);
  } else {
    list.push_back(line);
  }
}

Value gossip_row(const char* avatar, const char* speaker, const char* content, const char* time,
                 const char* sentiment) {
  return Record(5)("avatar_text", avatar)("speaker", speaker)("content", content)("time", time)("sentiment",
                                                                                                sentiment)
      .v;
}

// Built in place: a list from braces copies every record it is given.
Value gossip_rows(const char* doubt, const char* support) {
  // The speakers are fixed, so the order of the arguments matters: the first text goes to the
  // doubter, the second to the supporter.
  Value rows = Value::array();
  rows.push_back(gossip_row("王", "王老汉", doubt, "1时前", "doubt"));
  rows.push_back(gossip_row("李", "李婶", support, "2时前", "support"));
  return rows;
}

}  // namespace

FarmReadModel::FarmReadModel(const FarmCatalog& catalog, const FarmSection& section, const FarmGrowth& growth,
                             const FarmHoldings& holdings, const FarmTools& tools, const FarmHarvest& harvest,
                             const FarmDew& dew)
    : _catalog(catalog),
      _section(section),
      _growth(growth),
      _holdings(holdings),
      _tools(tools),
      _harvest(harvest),
      _dew(dew) {}

// ============================================================================
// The tool bar
// ============================================================================

Value FarmReadModel::_tool_bar(const Value& state, const Value& farm, int64_t water_cost,
                               const Value& supply) const {
  // The bar takes one of two shapes: sow and inspect for a plot that can be sown, or the base
  // tools followed by one last row, which is harvest for a ripe plot and inspect otherwise.
  Value rows = Value::array();
  const Value* plot = Farm::plot(farm, Farm::selected_plot_id(farm));
  const FarmToolRow& inspect = *FarmTools::row(FarmTools::INSPECT);
  if (_harvest.any_plantable(state, plot)) {
    rows.push_back(
        Value{{"id", "sow"},
              {"title", "下种"},
              {"description", "选一种种子下进新垄"},
              {"icon", FarmCatalog::art("sweet_potato_seed.png")},
              {"cost", fmt("体力 %d · 种子 %d", FarmHarvest::PLANT_ENERGY, FarmHarvest::PLANT_SEEDS)},
              {"state", "available"}});
    // No block check is made here: beside sowing, inspect is offered outright.
    Value look = FarmTools::entry(inspect);
    look["state"] = "available";
    rows.push_back(std::move(look));
    return rows;
  }
  const FarmToolRow* const* base = FarmTools::base_rows();
  for (int i = 0; i < FarmTools::BASE_ROW_COUNT; ++i)
    rows.push_back(_tools.bar_row(state, farm, plot, *base[i], water_cost, supply));
  if (plot != nullptr && Farm::ripe(*plot)) {
    // A ripe plot without a crop_id is treated as sweet potato. The title takes the catalog name
    // first, then the plot's own crop text, then the default name.
    const Value& c = _catalog.crop_or_empty(member_text_or(*plot, "crop_id", "sweet_potato"));
    rows.push_back(Value{
        {"id", "harvest"},
        {"title",
         "起" + member_text_or(c, "name", member_text_or(*plot, "crop", FarmGrowth::DEFAULT_CROP_NAME))},
        {"description", "把成熟收成收入仓边"},
        {"icon", _growth.crop_icon(c, "harvest")},
        {"cost", fmt("体力 %d", FarmHarvest::HARVEST_ENERGY)},
        {"state", "available"}});
  } else {
    Value look = FarmTools::entry(inspect);
    // With no plot to inspect the verdict stays empty, so the row is shown as available.
    const Verdict block = plot != nullptr ? _tools.block_reason(state, farm, plot, inspect) : Verdict();
    look["state"] = block ? "locked" : "available";
    // A locked row carries a reason even when the verdict's body is empty.
    if (block)
      look["disabled_reason"] = block->body.empty() ? std::string(INSPECT_LOCKED_DEFAULT) : block->body;
    rows.push_back(std::move(look));
  }
  return rows;
}

// ============================================================================
// The overview
// ============================================================================

Value FarmReadModel::build(const Value& state) const {
  // A stored section already in form is read where it lies; only one that
  // normalising would change is copied.
  const Value& stored = dict_ref(state, "farm");
  const bool in_form = _section.in_form(stored);
  // farm refers either to the stored section or to this value, so both must stay alive and
  // unchanged until the record is built.
  const Value normalized = in_form ? Value() : _section.normalize(stored);
  const Value& farm = in_form ? stored : normalized;
  // Works on a copy: the lines added below are for display and do not reach the stored log.
  Value records = get_array(farm, "growth_records");
  const std::string active_id = member_text_or(farm, "active_holding_id", "holding_1");
  Value plots = _holdings.plots_for_holding(state, farm, active_id);

  // Crop stats: the first crops with a note, then the day's lines.
  Value stats = Value::array();
  for (const auto& id : _catalog.crop_order()) {
    const Value& c = *_catalog.crop(id);
    const std::string text = member_text(c, "strategy_text");
    if (text.empty()) continue;
    if (stats.size() < SHOWN_CROP_STATS)
      stats.push_back(member_text_or(c, "strategy_tag", "农事") + "：" + text);
  }
  // Has to run before the day's lines are added, or a weather line would hide that no crop had a
  // note.
  if (stats.empty()) stats = Value::array({"荒滩待苗", "先保水，再谈收成"});
  // Techniques come first because the weather effect takes them as input.
  Value tech = _growth.tech_effects(state, farm);
  Value weather = _growth.weather_effect(state, tech);
  add_unless_present(records, get_string(weather, "record"), true);
  add_unless_present(stats, get_string(weather, "yield_text"));
  // The key's presence is enough; its value is not looked at. The record falls back from the
  // configured text to the farm's soil text and then to the default.
  if (has(tech, "farm_yield_bonus")) {
    const Value& config = dict_ref(_catalog.tech_effect_configs(), "farm_yield_bonus");
    std::string line = member_text(config, "farm_record");
    if (line.empty()) line = member_text(farm, "soil_bonus_text");
    if (line.empty()) line = TECH_DEFAULT_RECORD;
    // Added after the weather record and also at the front, so a new line here stands above it.
    add_unless_present(records, line, true);
    add_unless_present(stats, member_text_or(config, "crop_tag", TECH_DEFAULT_TAG));
  }
  if (Farm::held(state, "field_kit") > 0) add_unless_present(stats, FIELD_KIT_STAT);
  int64_t weak = 0, rich = 0;
  for (const Value& p : plots) {
    // A plot at 29 counts as weak and one at 80 as rich; 30 to 79 is neither, and so is a plot
    // with no fertility stored, which is read as 70.
    const int64_t f = get_int(p, "fertility", 70);
    weak += f < 30 ? 1 : 0;
    rich += f >= 80 ? 1 : 0;
  }
  // Weak soil takes precedence: one weak plot and three rich ones give the weak line.
  add_unless_present(stats, weak > 0   ? fmt(WEAK_STAT, weak)
                            : rich > 0 ? fmt(RICH_STAT, rich)
                                       : std::string(STEADY_STAT));

  // Growth summary, log name and icon.
  int64_t ripe = 0, growing = 0, empty = 0;
  std::vector<std::string> names;
  std::string ripe_icon, growth_icon;
  for (const Value& p : plots) {
    const Value& def = _catalog.crop_or_empty(member_text_or(p, "crop_id", "sweet_potato"));
    // Ripe is tested first so that a ripe plot is not counted as growing too. A locked plot with
    // no crop falls in none of the three counts.
    if (Farm::ripe(p)) {
      ++ripe;
      if (ripe_icon.empty()) ripe_icon = _growth.crop_icon(def, "harvest");
    } else if (Farm::planted(p)) {
      ++growing;
    } else if (member_text(p, "state") != "locked") {
      ++empty;
    }
    // Stands outside the chain above, so a ripe plot can supply this icon too; it is used only
    // when no ripe icon was found.
    if (Farm::planted(p) && growth_icon.empty()) growth_icon = _growth.crop_icon(def, "growing");
    const std::string name = member_text(p, "crop");
    if (!name.empty() && name != "无" && std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(name);
  }
  Value summary;
  // The first match wins. Two growing plots and one empty give the third text, since the second
  // needs three growing; two growing and none empty give the last.
  if (ripe > 0) {
    summary = Value{{"title", "有薯可起"}, {"body", "土皮被藤蔓压住，成熟薯块已经能进仓。"}};
  } else if (growing >= 3) {
    summary = Value{{"title", "藤叶铺开"}, {"body", "几条地垄都见了绿，村里人开始把话咽回去。"}};
  } else if (empty > 0) {
    summary = Value{{"title", "新垄待苗"}, {"body", "硬土已经翻开，只差几根能活的红薯苗。"}};
  } else {
    summary = Value{{"title", "荒滩等一口水"}, {"body", "红薯藤还在和盐碱气较劲，先稳住水痕和肥力。"}};
  }
  std::string crop_name = "待下苗";
  if (names.size() == 1) crop_name = names[0];
  if (names.size() > 1) {
    // The min matters: resizing two names straight to three would add an empty one and leave a
    // trailing separator. Four names are cut to the first three in plot order.
    names.resize(std::min<size_t>(3, names.size()));
    crop_name = join(names, " / ");
  }
  const std::string log_icon = !ripe_icon.empty()     ? ripe_icon
                               : !growth_icon.empty() ? growth_icon
                                                      : FarmCatalog::art("sweet_potato_seed.png");

  // Gossip over the active plots (all plots when the holding shows none).
  const Value& gossip_plots = plots.empty() ? array_ref(farm, "plots") : plots;
  bool planted = false, sprouted = false, thirsty = false, ripe_any = false;
  for (const Value& p : gossip_plots) {
    // Bare plots are skipped, so all four flags stay false when nothing is planted.
    if (!Farm::planted(p)) continue;
    planted = true;
    sprouted = sprouted || get_int(p, "growth_stage") >= 1;
    // One dry plot is enough to set this, but a ripe plot is left out.
    thirsty = thirsty || (member_text(p, "water_state") != "watered" && !Farm::ripe(p));
    ripe_any = ripe_any || Farm::ripe(p);
  }
  Value gossip;
  // Once the first-harvest flag is set it decides the gossip, whatever the plots look like. Before
  // that the order is ripe, thirsty, sprouted, planted, bare: a field with one ripe and one dry
  // plot gets the ripe pair.
  if (get_bool(dict_ref(state, "story_flags"), FarmHarvest::FIRST_HARVEST_FLAG)) {
    gossip = gossip_rows("下地才三日，二百斤红薯就真从盐碱地起出来了——村里人都在数指头。",
                         "岁华露把两个月的日头压进三天，沈家的法子已经从秤上落进了人心。");
  } else if (ripe_any) {
    gossip = gossip_rows("藤蔓已经压住土皮，薯块就在垄下，今日真能起粮。",
                         "先别踩地边，沈家这第一垄就差收进仓里。");
  } else if (thirsty) {
    gossip = gossip_rows("叶尖发蔫，盐碱地正缺水，今日再不压水就要停长。",
                         "苗已经出了，能不能熬过旱气还得看下一桶水。");
  } else if (sprouted) {
    gossip = gossip_rows("第一垄真冒了绿，沈家的法子这才有了第一份证据。",
                         "小芽刚出土，离收成还远，先把水肥守住。");
  } else if (planted) {
    gossip = gossip_rows("种苗刚埋进白霜土，眼下还看不见半点绿。", "先等它扎根，别拿尚未出苗的事当成丰收。");
  } else {
    gossip = gossip_rows("沈家那块白霜地还空着，锄头能不能啃进去都难说。",
                         "先把第一垄土翻开再说，荒年里哪有凭空长粮的。");
  }

  // Irrigation water.
  const int64_t water_cost = _tools.water_cost_in(state, farm);
  // The same cost and supply feed both this block and the tool bar, so the two agree on where the
  // water comes from.
  const Value supply = WaterEconomyResolver::irrigation_supply(state, water_cost);
  Value irrigation = Value{{"source", member_text_or(supply, "source", "inventory")},
                           {"item_id", member_text_or(supply, "item_id", WaterEconomyResolver::DIRTY_WATER)},
                           {"name", member_text_or(supply, "name", WaterEconomyResolver::DIRTY_WATER_NAME)},
                           {"amount", get_int(supply, "amount")},
                           {"dirty_water_amount", Farm::held(state, WaterEconomyResolver::DIRTY_WATER)},
                           {"clean_water_amount", Farm::held(state, WaterEconomyResolver::CLEAN_WATER)},
                           {"cost_per_plot", water_cost}};
  const int64_t owned = static_cast<int64_t>(array_ref(farm, "holdings").size());
  const int64_t max_holdings = _holdings.max_holdings();
  const int64_t selected = Farm::selected_plot_id(farm);
  // The readers below take the state with the normalised section; when normalising
  // changed nothing the state itself is that state, and the copy is skipped.
  Value patched;
  // Testing in_form first spares the full comparison when the section was read in place.
  if (!in_form && !identical_values(farm, value_ref(state, "farm"))) {
    patched = state;
    patched["farm"] = farm;
  }
  const Value& scoped = patched.is_null() ? state : patched;
  // Key by key into a record with room for all: a braced list grows as it is
  // built, and every growth copies the large members already in it.
  Value out = Value::object();
  // 17 is the number of keys set below; a new key calls for raising it.
  reserve_members(out, 17);
  out["selected_plot_id"] = selected;
  out["irrigation_water"] = std::move(irrigation);
  out["active_holding_id"] = active_id;
  out["holdings"] = _holdings.holding_rows(state, farm);
  out["max_holdings"] = max_holdings;
  // At the limit there is no next deed and the value is an empty object. With a limit of 4, owning
  // 2 gives the price of the third deed.
  out["next_holding_cost"] = owned < max_holdings ? _holdings.purchase_cost(owned) : Value::object();
  // The harvest rows read the plots before they are moved into the record.
  Value harvest_actions = _harvest.harvest_actions(plots);
  // gossip_plots may refer to plots, so whatever reads either of them has to come before this
  // move.
  out["plots"] = std::move(plots);
  // Reads weather, so it must stay ahead of the line that moves weather into the record.
  out["tasks"] = _growth.tasks_with_weather(array_ref(farm, "tasks"), weather);
  // The tool bar, the actions and the labor view get scoped, so what they read from the state
  // matches the farm passed beside it.
  out["tools"] = _tool_bar(scoped, farm, water_cost, supply);
  out["actions"] = _harvest.actions_for_selected(scoped, farm, selected);
  out["harvest_actions"] = std::move(harvest_actions);
  out["crop_growth_summary"] = std::move(summary);
  out["weather_effect"] = std::move(weather);
  out["tech_effects"] = std::move(tech);
  out["growth_log"] = Value{{"records", std::move(records)},
                            {"crop_name", crop_name},
                            {"crop_icon", log_icon},
                            {"crop_stats", std::move(stats)}};
  out["gossip"] = std::move(gossip);
  out["labor_ad"] = _dew.labor_ad_view(scoped, farm);
  return out;
}

}  // namespace tv
