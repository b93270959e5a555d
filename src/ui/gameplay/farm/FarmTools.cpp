// FarmTools. Sections: the tool rows; texts; rows, entries and costs; water;
// the command (refusals, narration, plot changes, build); the tool bar.

#include "ui/gameplay/farm/FarmTools.h"

#include <algorithm>
#include <vector>

#include "engine/core/Text.h"
#include "ui/gameplay/core/WaterEconomyResolver.h"

namespace tv {

using namespace kit;
using Farm = FarmSection;

namespace {

// A crop that names no water cost takes this many units a watering; the pump
// lifts water without spilling, the sealing ring only stops the leaks.
constexpr int64_t DEFAULT_WATER_UNITS = 3;
// The two savings never add up, as the pump is tested first. On the default of 3 units the pump
// leaves 1 and the ring leaves 2.
constexpr int64_t PUMP_SAVES = 2;
constexpr int64_t RING_SAVES = 1;
// Shared by the light tools. Tilling has a title of its own, because its strength is tested at
// another point.
constexpr const char* TIRED_TITLE = "气力不够";
constexpr const char* TIRED_EMPHASIS = "体力";

// ============================================================================
// The tool rows
// ============================================================================

const FarmToolRow TOOL_ROWS[] = {
    {.id = FarmTools::MANURE,
     .title = "施堆肥",
     .description = "把农家肥翻进瘦土",
     .icon = "status_fertilizer.png",
     .material = "manure",
     .material_name = "粪肥",
     .material_count = 2,
     .energy = 3,
     .shichen = 1,
     .technique = "farmyard_manure",
     .untaught = {"还不会配农家肥",
                  "粪肥直接埋根会烧苗，先去技艺账图研究农家肥的分层腐熟法。",
                  {"农家肥", "技艺账图"}},
     .short_stock = {"农家肥不足", "肥堆还没攒够%s份粪肥，眼下不能下到根边。", {"粪肥不足"}},
     .tired = {TIRED_TITLE, "翻肥要%s份体力，先歇口气再来。", {TIRED_EMPHASIS}},
     .said = {"农家肥入垄",
              "你把分层腐熟的粪肥翻进瘦土，村民第一次看见臭泥也能按章法变成地力。",
              "农家肥翻进根层，瘦土颜色沉了下来。",
              "堆肥已经入土",
              {"农家肥", "地力"}}},
    {.id = FarmTools::ASH,
     .title = "施草木灰",
     .description = "压住盐碱气",
     .icon = "tool_ash.png",
     .material = "wood_ash",
     .material_name = "草木灰",
     .material_count = 2,
     .energy = 2,
     .shichen = 1,
     .short_stock = {"草木灰不足", "灶膛里没有攒够草木灰，施不下去。", {"草木灰不足"}},
     .tired = {TIRED_TITLE, "施灰要%s份体力，先歇口气再来。", {TIRED_EMPHASIS}},
     .said = {"草木灰入垄",
              "你把灶膛里攒下的草木灰撒进地垄，白花花的盐碱气被压住了一层。",
              "草木灰压住盐碱气，红薯藤像松了口气。",
              "草木灰已入土",
              {"草木灰", "盐碱气"}}},
    {.id = FarmTools::WATER,
     .title = "手动浇水",
     .description = "救回发白田垄",
     .icon = "tool_water.png",
     .material = WaterEconomyResolver::DIRTY_WATER,
     .material_name = WaterEconomyResolver::DIRTY_WATER_NAME,
     .material_count = DEFAULT_WATER_UNITS,
     .irrigation = true,
     .energy = 3,
     .shichen = 1,
     .short_stock = {"水源不足",
                     "仓里黄土浑水和家用水都不足，先去今日劳作完成河床取水。",
                     {"黄土浑水", "河床取水"}},
     .tired = {TIRED_TITLE, "浇水要%s份体力，先歇口气再来。", {TIRED_EMPHASIS}},
     .said = {"浑水救苗",
              "一桶浑水浇进田垄，干白土皮终于压了下去，叶尖也软了些。",
              "一桶浑水压下干白土皮，叶尖暂时缓过来了。",
              "水痕还没散",
              {"一桶浑水", "叶尖"}}},
    // Tilling takes a hand from the manor: strength and hands are counted
    // before the soil is looked at.
    {.id = FarmTools::TILL,
     .title = "开垦荒地",
     .description = "翻出能下苗的土",
     .icon = "tool_till.png",
     .energy = 5,
     .labor = 1,
     .shichen = 2,
     .tired = {"体力不足", "浑身发虚，抡不动锄头，先歇一歇再说。", {"体力不足"}},
     .short_hands = {"劳力不足", "庄里空不出人手帮你翻土，硬开新垄只会把人拖垮。", {"劳力不足"}},
     .said = {"翻开硬土",
              "你把硬土一锄锄翻开，底下竟还藏着一点湿色，可以试着下苗。",
              "硬土被翻开，新垄露出一点能养苗的湿色。",
              "新垄待下苗",
              {"硬土", "湿色"}}},
    {.id = FarmTools::COMPOUND,
     .title = "施复合肥",
     .description = "一份顶住整垄肥力",
     .icon = "status_fertilizer.png",
     .material = "compound_fertilizer",
     .material_name = "土法复合肥",
     .material_count = 1,
     .energy = 3,
     .shichen = 1,
     .technique = "simple_fertilizer",
     .untaught = {"复合肥法尚未落地", "先在技艺账图完成简易化肥研究。", {"简易化肥"}},
     .short_stock = {"复合肥不足", "工坊还没有配出可下地的土法复合肥。", {"土法复合肥"}},
     .tired = {TIRED_TITLE, "施复合肥要%s份体力，先歇口气再来。", {TIRED_EMPHASIS}},
     .said = {"复合肥压进根层",
              "草木灰、粪肥和骨粉按配比压进根层，瘦地一次吃足整套肥力。",
              "土法复合肥入垄，地力直接抬到丰沃线。",
              "复合肥效正在起",
              {"土法复合肥", "丰沃线"}}},
    // A close look costs a little strength and no time.
    {.id = FarmTools::INSPECT,
     .title = "查看详情",
     .description = "细看藤叶水痕",
     .icon = "tool_detail.png",
     .energy = 1,
     .tired = {TIRED_TITLE, "弯腰看苗也要花%s份体力，先缓口气。", {TIRED_EMPHASIS}},
     .said = {"细看藤叶",
              "你蹲下摸了摸藤叶和水痕，哪垄能收苗、哪垄缺水，心里有了数。",
              "你摸清了藤叶水痕，下一步农事不再全凭猜。",
              "已看过藤叶",
              {"藤叶", "水痕"}}},
};

// Picks rows by their place in TOOL_ROWS: manure, ash, water, tilling. Reordering that table
// changes the bar without an error, so new rows belong after these four. Compound fertiliser
// reaches the bar only by replacing manure in bar_row.
const FarmToolRow* const BASE_ROWS[FarmTools::BASE_ROW_COUNT] = {&TOOL_ROWS[0], &TOOL_ROWS[1], &TOOL_ROWS[2],
                                                                 &TOOL_ROWS[3]};

// Water and tilling read differently with the devices held.
const FarmToolRow::Said PUMP_SAID = {
    "手摇泵连续提水",
    "轴承稳住转动，标准铁件咬合泵体，两份水就把整垄浇透；原本要五份水的活像被系统硬生生折半。",
    "手摇泵只耗两份水便浇透整垄。",
    "泵出的水痕还亮着",
    {"手摇泵", "水耗 2"}};
const FarmToolRow::Said RING_SAID = {
    "密封管路浇水",
    "橡胶密封圈压住木管漏口，只用三份水便把整垄浇透，村民第一次看见水不再一路漏进泥里。",
    "密封圈堵住漏口，三份水浇透整垄。",
    "管路水痕还没散",
    {"橡胶密封圈", "水耗 3"}};
// The body and the record are null on purpose: the body comes from the field kit's configuration,
// and the record then repeats that body. Code that reads a Said directly has to allow for both
// nulls.
const FarmToolRow::Said KIT_TILL_SAID = {"套具开垦", nullptr, nullptr, "套具整过新垄", {"垦荒套具", "新垄"}};

// ============================================================================
// Texts
// ============================================================================

constexpr const char* NO_PLOT_TITLE = "先选地垄";
constexpr const char* NO_PLOT_BODY = "眼前还没落定是哪块地，先点一块能下手的地垄。";
constexpr const char* RESERVED_TITLE = "待扩种";
// The %s takes the name of the holding that lists the plot.
constexpr const char* RESERVED_BODY = "这格已归入%s；先完成第一垄试种并留足壮苗，扩种条件齐备后即可开垦。";
constexpr const char* ROOTED_TITLE = "不能乱翻";
constexpr const char* ROOTED_BODY = "这垄已有藤叶压土，现在下锄只会伤根。";
constexpr const char* UNSETTLED_TITLE = "土势未稳";
constexpr const char* UNSETTLED_BODY = "这垄还不适合翻开，先看水痕和肥力。";
constexpr const char* NO_SEEDLING_TITLE = "水不能空浇";
constexpr const char* NO_SEEDLING_BODY = "没有活苗等水，水囊里的每一口都得落在刀刃上。";
constexpr const char* UNKNOWN_TITLE = "农具未备";
constexpr const char* UNKNOWN_BODY = "这件农具还没备好，先从眼前地垄下手。";
// Stands in on the tool bar when a refusal brings no body, so a locked tool still shows a reason.
constexpr const char* LOCKED_DEFAULT = "这块地垄暂不能这样处理。";
constexpr const char* COST_SENTENCE = "这一手下去，";
// Used when the field kit's configuration gives no till_text.
constexpr const char* FIELD_KIT_TILL_TEXT = "垦荒套具撬开硬土，新垄终于不是全靠蛮力硬啃。";

// A row that names one word leaves the second slot null, and null slots are skipped, so {"体力"}
// gives a list of one. The parameter's type fixes the length at two; a third word needs the type
// changed here and in the row.
Value emphasis_of(const char* const (&list)[2]) {
  Value out = Value::array();
  for (const char* w : list) {
    if (w != nullptr) out.push_back(w);
  }
  return out;
}

// The count goes in as a spoken word: two missing shares of manure read \"两份\", three of strength
// \"三份\".
Refusal refusal_of(const FarmToolRow::Refuse& r, int64_t count) {
  return refusal(r.title, fmt(r.body, Farm::count_word(count)), emphasis_of(r.emphasis));
}

// Counts the inventory only, as the pump does; the sealing ring is the one device that also counts
// when held as a buff.
bool field_kit_held(const Value& state) { return Farm::held(state, "field_kit") > 0; }
bool pump_held(const Value& state) { return Farm::held(state, "hand_pump") > 0; }

}  // namespace

// Both parts are kept by reference and must outlive the tools.
FarmTools::FarmTools(const FarmCatalog& catalog, const FarmSection& section)
    : _catalog(catalog), _section(section) {}

// ============================================================================
// Rows, entries and costs
// ============================================================================

const FarmToolRow* FarmTools::row(const std::string& tool_id) {
  // Compares the text of the ids and answers nullptr for an unknown tool. check turns that into a
  // refusal, while offer and build dereference the answer and so must run only after check has
  // accepted the same command.
  for (const FarmToolRow& r : TOOL_ROWS) {
    if (tool_id == r.id) return &r;
  }
  return nullptr;
}

const FarmToolRow* const* FarmTools::base_rows() { return BASE_ROWS; }

// Static because the farm's section needs these chores before any FarmTools exists. Each task's id
// is a tool's id: build marks a chore done by comparing the two, and the icon lookup here
// dereferences the row, so an id missing from TOOL_ROWS would break construction.
Value FarmTools::initial_tasks() {
  auto task = [](const char* id, const char* name, const char* description) {
    return Value{{"id", id},
                 {"task_name", name},
                 {"description", description},
                 {"icon", FarmCatalog::art(row(id)->icon)},
                 {"state", "pending"},
                 {"remaining_time", "等你下手"}};
  };
  return Value::array({task(ASH, "施草木灰", "用灶灰压住盐碱气，让红薯藤缓过劲。"),
                       task(WATER, "浇一桶水", "把干白土皮压下去，先救叶尖。"),
                       task(TILL, "开垦新垄", "翻开硬土，给红薯苗留下一条活路。"),
                       task(INSPECT, "查看藤叶", "辨清哪垄缺水、哪垄能收苗。")});
}

// Water's name and units come from the caller, since the source and the devices change them; other
// materials come from the row. Three units of water and 3 strength give \"黄土浑水 ×3 · 体力 3\".
std::string FarmTools::cost_text(const FarmToolRow& r, const std::string& water_name, int64_t water_units) {
  std::vector<std::string> parts;
  if (r.irrigation) {
    parts.push_back(water_name + " ×" + std::to_string(water_units));
  } else if (r.material_count > 0) {
    parts.push_back(std::string(r.material_name) + " ×" + std::to_string(r.material_count));
  }
  // Beside labour, strength is counted out the same way ("体力 ×5 · 劳力 ×1").
  parts.push_back((r.labor > 0 ? "体力 ×" : "体力 ") + std::to_string(r.energy));
  if (r.labor > 0) parts.push_back("劳力 ×" + std::to_string(r.labor));
  return join(parts, " · ");
}

Value FarmTools::entry(const FarmToolRow& r) {
  // Room for the state and the reason the bar adds: a growth copies the members.
  Value e = Value::object();
  // Seven members: the five set here, then the state and disabled_reason that bar_row may add.
  reserve_members(e, 7);
  e["id"] = r.id;
  e["title"] = r.title;
  e["description"] = r.description;
  e["icon"] = FarmCatalog::art(r.icon);
  // For watering this is the row's default of 3 units of muddy water; bar_row overwrites it with
  // the current source and cost.
  e["cost"] = cost_text(r, r.material_name != nullptr ? r.material_name : "", r.material_count);
  return e;
}

// ============================================================================
// Water
// ============================================================================

bool FarmTools::sealing_ring_held(const Value& state) {
  return Farm::held(state, "sealing_ring") > 0 || Farm::buff_held(state, "sealing_ring");
}

int64_t FarmTools::water_cost_in(const Value& state, const Value& farm) const {
  // A plot without a crop costs the default, as an empty crop record does.
  static const Value NO_CROP = Value::object();
  // The selected id may match no plot, and a planted crop may be unknown to the catalog. Both end
  // in the default cost.
  const Value* plot = Farm::plot(farm, Farm::selected_plot_id(farm));
  const Value* the_crop =
      plot != nullptr && Farm::planted(*plot) ? _catalog.crop(member_text(*plot, "crop_id")) : nullptr;
  // Passes the empty record, never null: null would tell water_cost to normalise the farm and look
  // up the selected plot a second time.
  return water_cost(state, the_crop != nullptr ? the_crop : &NO_CROP);
}

int64_t FarmTools::water_cost(const Value& state, const Value* c) const {
  const Value* the_crop = c;
  // A null crop means the caller wants the selected plot's crop, so the section is normalised for
  // the lookup. Callers that already hold a normalised farm use water_cost_in and skip that copy.
  if (the_crop == nullptr) {
    const Value farm = _section.of(state);
    const Value* plot = Farm::plot(farm, Farm::selected_plot_id(farm));
    if (plot != nullptr && Farm::planted(*plot)) the_crop = _catalog.crop(member_text(*plot, "crop_id"));
  }
  // The floor applies before the savings too, so a configured cost of 0 or less counts as 1.
  int64_t cost = std::max<int64_t>(1, the_crop != nullptr
                                          ? get_int(*the_crop, "water_cost_per_action", DEFAULT_WATER_UNITS)
                                          : DEFAULT_WATER_UNITS);
  if (pump_held(state)) {
    cost -= PUMP_SAVES;
  } else if (sealing_ring_held(state)) {
    cost -= RING_SAVES;
  }
  // Watering always takes at least one unit: a crop that needs 2 would come to 0 with the pump and
  // is charged 1. A crop that needs 5 costs 3 with the pump and 4 with the ring.
  return std::max<int64_t>(1, cost);
}

Value FarmTools::water_supply(const Value& state) const {
  return WaterEconomyResolver::irrigation_supply(state, water_cost(state));
}

// ============================================================================
// The command
// ============================================================================

Verdict FarmTools::block_reason(const Value& state, const Value& farm, const Value* plot,
                                const FarmToolRow& r, const Value* supply) const {
  // The first reason found is the one shown, so the order of the tests is part of the rule: the
  // plot, its lock, the technique, the material, then strength and hands for tilling, and the soil
  // last.
  if (plot == nullptr) return refusal(NO_PLOT_TITLE, NO_PLOT_BODY, words({NO_PLOT_TITLE}));
  if (member_text(*plot, "state") == "locked") {
    // The lookup also finds holdings that are still locked, and holding_name supplies the default
    // name if no holding lists the plot.
    const std::string name = Farm::holding_name(Farm::holding_for_plot(farm, Farm::plot_id(*plot)));
    return refusal(RESERVED_TITLE, fmt(RESERVED_BODY, name), words({"田产已归属", RESERVED_TITLE}));
  }
  if (r.technique != nullptr && !Farm::tech_completed(state, r.technique)) return refusal_of(r.untaught, 0);
  if (r.irrigation) {
    // Callers that have worked out the supply pass it in; with null it is computed here from the
    // state, which normalises the farm again.
    if (!get_bool(supply != nullptr ? *supply : water_supply(state), "available"))
      return refusal_of(r.short_stock, 0);
  } else if (r.material_count > 0 && Farm::held(state, r.material) < r.material_count) {
    return refusal_of(r.short_stock, r.material_count);
  }
  // Only tools that take labour are tested for strength here. The others are tested at the end of
  // check, so the tool bar, which calls this function alone, does not lock a light tool for want
  // of strength.
  if (r.labor > 0) {
    if (get_float(state, "energy", 0.0) < static_cast<double>(r.energy)) return refusal_of(r.tired, r.energy);
    if (get_float(state, "labor", 0.0) < static_cast<double>(r.labor))
      return refusal_of(r.short_hands, r.labor);
  }
  const std::string id = r.id;
  if (id == TILL && (Farm::planted(*plot) || Farm::ripe(*plot)))
    return refusal(ROOTED_TITLE, ROOTED_BODY, words({"伤根"}));
  // Bare soil in any other state is refused as well, such as a plot whose state is still
  // \"watered\".
  if (id == TILL && member_text(*plot, "state") != "normal" &&
      member_text(*plot, "state") != "locked_tillable")
    return refusal(UNSETTLED_TITLE, UNSETTLED_BODY, words({UNSETTLED_TITLE}));
  // Needs a crop that is still growing; a ripe one is refused just like an empty plot.
  if (id == WATER && (!Farm::planted(*plot) || Farm::ripe(*plot)))
    return refusal(NO_SEEDLING_TITLE, NO_SEEDLING_BODY, words({"活苗"}));
  return {};
}

Verdict FarmTools::check(const Value& state, const Value& command) const {
  const FarmToolRow* r = row(Farm::text_arg(command, "tool_id", ""));
  if (r == nullptr) return refusal(UNKNOWN_TITLE, UNKNOWN_BODY, words({UNKNOWN_TITLE}));
  // A stored farm in form is read where it lies.
  Value scratch;
  // The reference points either into the state or at scratch, so scratch has to live as long as
  // the farm is used.
  const Value& farm = _section.read(state, scratch);
  // The watering's supply read off the farm already in form, not brought to form again.
  const Value supply =
      r->irrigation ? WaterEconomyResolver::irrigation_supply(state, water_cost_in(state, farm)) : Value();
  if (Verdict v = block_reason(state, farm, Farm::plot(farm, Farm::selected_plot_id(farm)), *r,
                               r->irrigation ? &supply : nullptr))
    return v;
  // The light tools find out last that the worker is worn out.
  if (r->labor == 0 && get_float(state, "energy", 0.0) < static_cast<double>(r->energy))
    return refusal_of(r->tired, r->energy);
  return {};
}

Value FarmTools::offer(const Value& command) const {
  // Needs no null test because a refused command never reaches its offer.
  const FarmToolRow& r = *row(Farm::text_arg(command, "tool_id", ""));
  return Value{{"blocked", false}, {"tool", entry(r)}, {"title", r.title}, {"body", r.description}};
}

Value FarmTools::_narration(const Value& state, const FarmToolRow& r, const Value& supply,
                            int64_t water_cost) const {
  const std::string id = r.id;
  // The row's own words are the default. The devices are tested in the same order as in
  // water_cost, pump before ring, so the story told matches the saving applied.
  const FarmToolRow::Said* said = &r.said;
  std::string body;
  if (id == WATER && pump_held(state)) {
    said = &PUMP_SAID;
  } else if (id == WATER && sealing_ring_held(state)) {
    said = &RING_SAID;
  } else if (id == TILL && field_kit_held(state)) {
    said = &KIT_TILL_SAID;
    body = member_text_or(_catalog.field_kit(), "till_text", FIELD_KIT_TILL_TEXT);
  }
  if (body.empty()) body = said->body;
  std::vector<std::string> costs;
  if (r.irrigation) {
    // The supply names the water actually drawn, which need not be the muddy water the row names.
    costs.push_back(get_string(supply, "name", WaterEconomyResolver::DIRTY_WATER_NAME) + "×" +
                    std::to_string(water_cost));
  } else if (r.material_count > 0) {
    costs.push_back(std::string(r.material_name) + "×" + std::to_string(r.material_count));
  }
  costs.push_back("体力×" + std::to_string(r.energy));
  if (r.labor > 0) costs.push_back("劳力×" + std::to_string(r.labor));
  // The record falls back to the body when the chosen text has none, as with the tilling kit.
  return Value{{"title", said->title},
               {"body", body},
               {"record", said->record != nullptr ? std::string(said->record) : body},
               {"task_note", said->task_note},
               {"emphasis", emphasis_of(said->emphasis)},
               {"cost_names", words(costs)}};
}

Value FarmTools::plot_update(const Value& state, const Value& plot, const std::string& tool) const {
  // A plot without a fertility value is reckoned at 70.
  const int64_t fertility = get_int(plot, "fertility", 70);
  auto fertilized = [](int64_t value, const char* stage, const char* progress) {
    // The value is held within 0 to 100 and its state name is taken from the clamped number, so
    // the two always agree: manure on 85 gives 115, stored as 100.
    const int64_t f = std::clamp<int64_t>(value, 0, 100);
    return Value{{"stage", stage},    {"progress", progress},
                 {"fertility", f},    {"fertility_state", Farm::fertility_state_for_value(f)},
                 {"state", "normal"}, {"texture_type", "growing"}};
  };
  if (tool == MANURE)
    return fertilized(fertility + 30, "地力回醒", "腐熟肥压进根层，瘦土终于有了能养下一茬的颜色");
  if (tool == ASH) return fertilized(fertility + 20, "肥力回暖", "草木灰压住盐碱气，瘦地往回暖了一截");
  if (tool == COMPOUND) {
    // Sets the top value whatever the soil had before, unlike manure and ash, which add 30 and 20.
    Value u = fertilized(100, "复合肥效", "灰、粪与骨粉各司其职，根层肥力一次抬足");
    u["compound_fertilized"] = true;
    return u;
  }
  if (tool == WATER) {
    const int64_t today = Farm::today(state);
    // Watering twice in a day counts one watered day.
    const bool already = get_int(plot, "last_watered_day") == today;
    // A plot with 2 watered days goes to 3 on the day's first watering and stays at 3 on the
    // second; the dry count returns to 0 each time.
    return Value{{"stage", "已浇水"},
                 {"progress", "田垄不再发白"},
                 {"water_state", "watered"},
                 {"state", "watered"},
                 {"texture_type", "growing"},
                 {"last_watered_day", today},
                 {"watered_day_count", get_int(plot, "watered_day_count") + (already ? 0 : 1)},
                 {"consecutive_dry_days", 0}};
  }
  if (tool == TILL) {
    // Clears the crop's fields but sends no fertility, so the update itself asks for no change to
    // the soil's richness.
    Value u = Value{{"crop", "无"},
                    {"crop_id", ""},
                    {"harvest_ready", false},
                    {"stage", "已翻土"},
                    {"progress", "能试着下苗"},
                    {"state", "normal"},
                    {"texture_type", "dry"},
                    {"crop_icon", ""}};
    // The kit overrides the stage and the progress only after the common fields are set, so both
    // ways of tilling clear the crop alike.
    if (field_kit_held(state)) {
      u["stage"] = "套具整垄";
      u["progress"] = "硬土被撬开，根路比旧垄松";
      u["tool_state"] = "field_kit";
    }
    return u;
  }
  if (tool == INSPECT) return Value{{"progress", "藤叶水痕已看清"}};
  return Value::object();
}

Value FarmTools::build(const Value& state, const Value& command) const {
  // Relies on check having accepted this command on this state: neither the row nor the selected
  // plot is tested for null before it is dereferenced.
  const FarmToolRow& r = *row(Farm::text_arg(command, "tool_id", ""));
  const std::string tool = r.id;
  Value scratch;
  const Value& farm = _section.read(state, scratch);
  const int64_t plot_id = Farm::selected_plot_id(farm);
  const Value& plot = *Farm::plot(farm, plot_id);
  // The watering's cost and supply, worked out once on the farm in form.
  const int64_t water = r.irrigation ? water_cost_in(state, farm) : 0;
  const Value supply = r.irrigation ? WaterEconomyResolver::irrigation_supply(state, water) : Value();
  const Value n = _narration(state, r, supply, water);

  // Plot updates are keyed by the plot's id as text, so plot 3 goes under \"3\", the same form the
  // daily step merges by.
  Value farm_change =
      Value{{"append_growth_record", get_string(n, "record")},
            {"plot_updates", Value{{std::to_string(plot_id), plot_update(state, plot, tool)}}}};
  // A tool without a standing task (compost, compound fertiliser) marks none.
  for (const Value& task : array_ref(farm, "tasks")) {
    if (member_text(task, "id") == tool) {
      farm_change["task_updates"] =
          Value{{tool, Value{{"state", "done"}, {"remaining_time", get_string(n, "task_note")}}}};
      break;
    }
  }
  Value effects = Value{{"farm_change", std::move(farm_change)}};
  Value inventory = Value::object();
  if (r.irrigation) {
    // The supply decides which item pays, and its whole cost comes from that one item. The muddy
    // water's id is used only if the supply names none.
    inventory[member_text_or(supply, "item_id", WaterEconomyResolver::DIRTY_WATER)] = -water;
  } else if (r.material_count > 0) {
    inventory[r.material] = -r.material_count;
  }
  // Tilling and inspecting use no material, so they send no inventory change at all.
  if (!inventory.empty()) effects["inventory_change"] = std::move(inventory);
  Value resources = Value{{"energy", -r.energy}};
  if (r.labor > 0) resources["labor"] = -r.labor;
  effects["resource_change"] = std::move(resources);
  // Inspecting has 0 shichen and so sends no time change.
  if (r.shichen > 0) effects["time_change"] = Value{{"shichen", r.shichen}};
  std::vector<std::string> costs;
  for (const Value& c : array_ref(n, "cost_names")) costs.push_back(text_of(c));
  // Only the logged narration names what the work took.
  effects["narration"] =
      Value{{"title", get_string(n, "title")},
            {"body", get_string(n, "body") + "\n" + COST_SENTENCE + join(costs, "、") + "。"},
            {"emphasis", get_array(n, "emphasis")}};
  // The result shown at once carries the plain body, without the sentence about costs that the
  // logged narration adds.
  Value result = Value{{"success", true},
                       {"blocked", false},
                       {"title", get_string(n, "title")},
                       {"body", get_string(n, "body")},
                       {"emphasis", get_array(n, "emphasis")}};
  return accepted(std::move(effects), std::move(result));
}

// ============================================================================
// The tool bar
// ============================================================================

Value FarmTools::bar_row(const Value& state, const Value& farm, const Value* plot, const FarmToolRow& base,
                         int64_t water_cost, const Value& supply) const {
  // A pointer, so the row can be swapped below; the entry, the special texts and the block reason
  // then all follow the tool really offered.
  const FarmToolRow* r = &base;
  // Once the simple fertiliser is learned, compound fertiliser takes compost's place.
  if (std::string(r->id) == MANURE && Farm::tech_completed(state, "simple_fertilizer")) r = row(COMPOUND);
  Value out = entry(*r);
  const std::string id = r->id;
  if (id == WATER) {
    out["cost"] =
        cost_text(*r, get_string(supply, "name", WaterEconomyResolver::DIRTY_WATER_NAME), water_cost);
    if (pump_held(state)) {
      out["title"] = "手摇泵灌溉";
      out["description"] = "连续提水，一垄只耗1份";
    } else if (sealing_ring_held(state)) {
      out["title"] = "密封管路浇水";
      out["description"] = "堵住漏口，一垄只耗2份";
    }
  } else if (id == TILL && field_kit_held(state)) {
    out["title"] = "套具开垦";
    out["description"] = "撬开硬土，给新苗留好根路";
  }
  // The supply is passed for every tool but read only for watering. Using the same block_reason as
  // check keeps the bar's reasons in the command's own words.
  const Verdict block = block_reason(state, farm, plot, *r, &supply);
  out["state"] = block ? "locked" : "available";
  if (block) out["disabled_reason"] = block->body.empty() ? std::string(LOCKED_DEFAULT) : block->body;
  return out;
}

}  // namespace tv
