/*
 * Derives the village overview page from one snapshot. build_village_view first gathers
 * population, labour, supplies and mood into a Figures record with defaults filled in; the chips,
 * the places on the map, the construction line and the labour panel draw on that record. The asset
 * ledger, the risk rows and the mainline call read the snapshot's sections themselves. The risk
 * summary is computed from the finished risk rows, so those must be built first. Building levels
 * and the manor queue are read in several places, with slightly different tests for what counts as
 * queued work.
 */
#include "ui/view_models/village/VillageViewModel.h"

#include <algorithm>
#include <vector>

#include "engine/core/Text.h"
#include "ui/gameplay/core/FoodEconomyResolver.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/defence/DefenseViewModel.h"
#include "ui/view_models/objective/ActiveObjectiveViewModel.h"

namespace tv {
namespace {

using R = ViewReads;

std::string asset(std::string_view path) { return "assets/images/transparent/" + std::string(path); }

const char* const CHIP_BG = "23_assetV2/asset2.0_041.png";

// Numbers settled once by build_village_view, with missing fields already replaced by defaults.
// The record has to start zeroed, because `allocated` is summed up entry by entry.
struct Figures {
  int64_t family, refugees, workers, guards, craftsmen, stewards, sick;
  int64_t total, work_pop, capacity, labor, labor_max, allocated, idle;
  double food_days, water_days;
  int64_t attitude, child_satiety, day;
  int64_t bandit;
};

// Level 0 means not built, which is also the answer for an absent building unless the caller
// passes another default.
int64_t level_of(const Value& levels, const char* id, int64_t absent = 0) {
  return R::whole(levels, id, absent);
}

// Takes `building_id`, else `id`, and cuts the prefix from either; 8 is the length of "upgrade_",
// so "upgrade_well" gives "well". An id without the prefix comes back whole.
std::string queue_building(const Value& entry) {
  std::string id = R::text(entry, "building_id");
  if (id.empty()) id = R::text(entry, "id");
  return starts_with(id, "upgrade_") ? id.substr(8) : id;
}
// Includes entries still waiting to be scheduled, so their labour already counts as allocated.
bool unfinished(const Value& entry) { return !R::flag(entry, "ready"); }
// Narrower than unfinished(): an entry in state "待安排" is queued but not yet being built, and so
// does not show as construction in progress.
bool under_way(const Value& entry) { return unfinished(entry) && R::text(entry, "state") != "待安排"; }

// Each bound belongs to the band above it: -30 is 怀恨, 0 is 半信 and 30 is 大贤.
std::string attitude_word(int64_t a) {
  if (a < -30) return "唾弃";
  if (a < 0) return "怀恨";
  if (a < 30) return "半信";
  return "大贤";
}

Value chip(const char* icon_text, const char* title, std::string value, std::string sub, const char* status,
           const char* icon) {
  return Value{{"icon_text", icon_text},  {"title", title},   {"value", std::move(value)},
               {"sub", std::move(sub)},   {"status", status}, {"bg_texture", asset(CHIP_BG)},
               {"icon_path", asset(icon)}};
}

Value top_chips(const Figures& f) {
  Value chips = Value::array();
  chips.push_back(chip("口", "村庄人口", fmt("%d/%d", f.total, f.capacity),
                       f.sick > 0 ? fmt("%d人染病", f.sick) : std::string("安定"),
                       f.sick > 0 ? "warning" : "positive", "23_assetV2/asset2.0_048.png"));
  // Idle points are the good case here; with none left the chip turns to a warning.
  chips.push_back(chip("劳", "劳力储备", fmt("%d/%d", f.labor, f.labor_max),
                       fmt("已分配%d点｜空闲%d点", f.allocated, f.idle), f.idle > 0 ? "positive" : "warning",
                       "23_assetV2/asset2.0_029.png"));
  // The text has one bound and the colour two: 2.0 days reads 粮水告急 as a warning, 1.4 days reads
  // the same as danger, and from 3.0 days on both are favourable.
  chips.push_back(chip("储", "公共粮储", fmt("%.1f天", f.food_days),
                       f.food_days >= 3.0 ? "保供粮水" : "粮水告急",
                       f.food_days < 1.5 ? "danger" : (f.food_days < 3.0 ? "warning" : "positive"),
                       "23_assetV2/resource_grain_sack.png"));
  // The colour bounds are not those of attitude_word: -25 and -10 both read 怀恨, but the first is
  // danger and the second a warning.
  chips.push_back(chip("心", "村望/民心", fmt("%d", f.attitude), attitude_word(f.attitude),
                       f.attitude < -20 ? "danger" : (f.attitude < 0 ? "warning" : "positive"),
                       "23_assetV2/asset2.0_044.png"));
  return chips;
}

// `label` owns its text because the technology status formats a count into it. The other members
// are bare pointers, so they must be given string literals or something that lives as long.
struct Status {
  const char* key;
  std::string label;
  const char* detail;
  const char* icon;
};

// The prefix brings its own trailing space, and level_text drops it at level 0. Both icons are
// passed as paths below the shared image folder and completed here.
Value place(const char* id, const char* name, const char* desc, const char* route, double x, double y,
            const char* icon, const char* prefix, int64_t level, const Status& s) {
  return Value{{"id", id},
               {"name", name},
               {"desc", desc},
               {"level", level},
               {"level_text", VillageViewModel::level_text(prefix, level)},
               {"icon_path", asset(icon)},
               {"target_route", route},
               {"map_position", {{"x", x}, {"y", y}}},
               {"status_key", s.key},
               {"status_label", s.label},
               {"status_detail", s.detail},
               {"status_icon", asset(s.icon)}};
}

// Builds the seven map places in a fixed order. Each status is a chain tested from the top, where
// the first match wins, so moving a condition changes which message hides the others.
Value places(const Figures& f, const Value& levels, const Value& queue, int64_t tech_count) {
  bool workshop_queued = false, any_under_way = false;
  for (const Value& e : queue) {
    if (!e.is_object()) continue;
    // A workshop entry counts here even while it waits to be scheduled; the general flag on the
    // next line needs work that has begun.
    if (unfinished(e) && queue_building(e) == "workshop") workshop_queued = true;
    if (under_way(e)) any_under_way = true;
  }
  const int64_t house = level_of(levels, "house"), wall = level_of(levels, "wall"),
                farm = level_of(levels, "farm"), workshop = level_of(levels, "workshop"),
                barracks = level_of(levels, "barracks"), warehouse = level_of(levels, "warehouse");
  // The tea house has no entry in the building levels; a village attitude above 0 counts as level
  // 1, anything else as 0.
  const int64_t tea = f.attitude > 0 ? 1 : 0;

  // Any one of the three is enough for the alarm. The default child satiety of 18 lies within the
  // bound of 20, so a snapshot without that figure shows the home in danger.
  const Status home =
      f.food_days < 1.0 || f.water_days < 1.0 || f.child_satiety <= 20
          ? Status{"danger", "家中告急", "粮水不足，先稳住家人", "23_assetV2/resource_grain_sack.png"}
          : Status{"normal", "家人暂稳", "可回家安排今日行动", "23_assetV2/building_worker_house.png"};
  const Status tech = tech_count == 0 ? Status{"warning", "待推演", "现代知识尚未落地",
                                               "23_assetV2/icon_village_affairs_scroll.png"}
                                      : Status{"normal", fmt("已落地%d项", tech_count), "继续推演土法科技",
                                               "23_assetV2/icon_village_affairs_scroll.png"};
  // Work in progress hides the missing warehouse, which shows again once nothing is under way.
  const Status manor =
      any_under_way ? Status{"warning", "营建中", "劳力正在修筑", "23_assetV2/asset2.0_096.png"}
      : warehouse == 0 ? Status{"warning", "仓容待补", "先修仓库稳住粮水", "23_assetV2/asset2.0_096.png"}
                       : Status{"normal", "仓容可管", "查看营建与仓储", "23_assetV2/asset2.0_096.png"};
  // Drought comes before the level test, so with under 1.5 days of water even an uncleared farm
  // shows 农田缺水 instead of 可开垦.
  const Status farm_s =
      f.water_days < 1.5
          ? Status{"danger", "农田缺水", "旱气重，需先补水", "23_assetV2/resource_water_bowl.png"}
      : farm == 0 ? Status{"buildable", "可开垦", "后山荒滩可试种", "23_assetV2/building_farm_plot.png"}
                  : Status{"normal", "田垄可看", "查看作物与荒滩进度", "23_assetV2/building_farm_plot.png"};
  const char* ws_icon = "23_assetV2/building_granary_storehouse.png";
  const Status workshop_s = workshop_queued ? Status{"warning", "工坊队列", "有物件正在赶制", ws_icon}
                            : workshop == 0 ? Status{"buildable", "工坊可建", "建成后制水囊药包", ws_icon}
                                            : Status{"normal", "工坊可用", "可制作土法工具", ws_icon};
  const Status tea_s =
      f.attitude < 0 ? Status{"warning", "闲话未平", "村口仍在观望", "23_assetV2/seal_knowledge_mark.png"}
                     : Status{"normal", "可听风声", "茶馆闲话可用", "23_assetV2/seal_family_trust.png"};
  // A bandit threat of 70 or more outranks missing barracks; it is the same bound from which
  // risk_level says 高.
  const Status defense =
      f.bandit >= 70 ? Status{"danger", "夜袭风险", "防线需立刻处理", "23_assetV2/asset2.0_045.png"}
      : barracks == 0 ? Status{"buildable", "防线可建", "先布拒马哨塔", "23_assetV2/building_wall_fence.png"}
                      : Status{"normal", "防线低险", "查看庄园防务", "23_assetV2/building_wall_fence.png"};

  Value out = Value::array();
  out.push_back(place("build_home", "家", "家人状态、余粮、今日抉择", "world_hub", 0.5, 0.55,
                      "23_assetV2/asset2.0_019.png", "民居 ", house, home));
  out.push_back(place("build_tech", "现代知识", "格物致知，降维破局", "tech_tree", 0.7, 0.31,
                      "23_assetV2/icon_village_affairs_scroll.png", "科技 ", tech_count, tech));
  // The level shown for this place is the wall's, while its status looks at the queue and the
  // warehouse.
  out.push_back(place("build_manor", "村庄营建", "筑墙积粮，守住家人", "village_build", 0.56, 0.39,
                      "23_assetV2/asset2.0_096.png", "防御墙 ", wall, manor));
  out.push_back(place("build_farm", "后山荒滩", "红薯藤爬，丰收有望", "farm_field", 0.24, 0.62,
                      "23_assetV2/building_farm_plot.png", "垦荒 ", farm, farm_s));
  out.push_back(place("build_workshop", "土法工坊", "水囊药包，反哺经营", "workshop", 0.76, 0.4, ws_icon,
                      "工坊 ", workshop, workshop_s));
  out.push_back(place("build_tea", "村头茶馆", "流言飞语，反转风评", "tea_house", 0.27, 0.3,
                      "23_assetV2/asset2.0_093.png", "茶馆 ", tea, tea_s));
  out.push_back(place("build_defense", "防御哨塔", "拒马陷阱，守卫家眷", "defense_event", 0.76, 0.62,
                      "23_assetV2/building_wall_fence.png", "营房 ", barracks, defense));
  return out;
}

// Reports the first piece of work under way in queue order and, independently of it, one
// recommendation for what to build next.
Value construction(const Value& queue, const Value& levels, const Figures& f, const Value& snapshot) {
  std::string text = "暂无在建项目";
  double progress = 0.0;
  for (const Value& e : queue) {
    if (!e.is_object() || !under_way(e)) continue;
    const std::string id = queue_building(e);
    // Placeholder slots and entries without an id are passed over, so a real job later in the
    // queue is still found.
    if (id.empty() || id == "idle_slot") continue;
    text = "正在建设：" + VillageViewModel::building_name(id);
    progress = R::real(e, "progress", 0.0);
    break;
  }
  const Value& objective = R::section(snapshot, "active_objective");
  // The objective may carry its name under either key; `id` wins when both are filled.
  std::string objective_id = R::text(objective, "id");
  if (objective_id.empty()) objective_id = R::text(objective, "quest_id");
  const int64_t shed = level_of(levels, "worker_shed");
  std::string rec;
  // The first match wins. On day 5 without a workshop or a shed the workshop is advised, unless
  // the active objective asks for the shed. The default of one worker does not trigger the shed
  // rule, which needs more than one or a refugee.
  if (objective_id == "build_worker_shed" && shed == 0)
    rec = "推荐建设：工棚 (可增加安置壮劳力)";
  else if (f.day >= 4 && level_of(levels, "workshop") == 0)
    rec = "推荐建设：土法工坊 (可制作水囊药包)";
  else if (shed == 0 && (f.refugees >= 1 || f.workers > 1))
    rec = "推荐建设：工棚 (可增加安置壮劳力)";
  else if (level_of(levels, "barracks") == 0)
    rec = "推荐建设：护院营房 (可守御村落降风险)";
  else if (level_of(levels, "warehouse") < 2)
    rec = "推荐建设：升级仓库 (提升储粮储物空间)";
  else
    rec = "推荐建设：简陋住屋 (增加人口容量)";
  return Value{{"text", text}, {"progress", progress}, {"recommendation", rec}};
}

// Turns the four threat figures into rows in a fixed order. Each row's `fallback` applies when the
// threat section lacks that figure.
Value risks(const Value& threat) {
  struct Row {
    const char* title;
    const char* key;
    int64_t fallback;
    const char* detail;
    const char* icon;
  };
  static const Row ROWS[] = {
      {"口粮负担", "famine_pressure", 20, "村庄口粮供需压力与负担情况。",
       "23_assetV2/resource_grain_sack.png"},
      {"民心波动", "public_unrest", 10, "村民情绪与满意度的稳定程度。", "01_defense/042_icon_crowd.png"},
      {"豪强压力", "liu_pressure", 10, "周边豪强对村庄的干预与挤压程度。",
       "01_defense/037_icon_crossed_swords.png"},
      {"夜袭风险", "bandit_threat", 10, "遭受夜间袭扰的潜在威胁程度。", "01_defense/043_icon_skull.png"},
  };
  Value out = Value::array();
  for (const Row& r : ROWS) {
    // The number leaves here only as percentage text; risk_summary parses it back out of `value`,
    // so a change of that format has to be made in both places.
    const int64_t p = R::whole(threat, r.key, r.fallback);
    const std::string level = VillageViewModel::risk_level(p);
    out.push_back(Value{{"title", r.title},
                        {"value", fmt("%d%%", p)},
                        {"desc", level},
                        {"level", level},
                        {"detail", r.detail},
                        {"icon_path", asset(r.icon)}});
  }
  return out;
}

// Names the worst risk. For rows of 20, 10, 45 and 45 the third wins, since a tie keeps the
// earlier row; the judgement is 村庄尚稳但有隐患 and the attention text "豪强压力 45% · 中".
Value risk_summary(const Value& list) {
  int64_t best = INT64_MIN;
  const Value* winner = nullptr;
  for (const Value& r : list) {
    std::string v = R::text(r, "value");
    if (ends_with(v, "%")) v.pop_back();
    const int64_t n = std::atoll(v.c_str());
    // Testing for no winner first lets the first row in whatever its number, so a null `winner`
    // afterwards means exactly that the list was empty.
    if (winner == nullptr || n > best) {
      best = n;
      winner = &r;
    }
  }
  if (winner == nullptr) return Value{{"judgement", "村庄整体稳定"}, {"attention", ""}};
  // These bounds are finer than those of risk_level, so the two can read differently: 27 is 低 on
  // its row yet 村庄总体可控 here, while 24 is 村庄整体稳定.
  const char* judgement = best >= 70   ? "村庄局势告急"
                          : best >= 40 ? "村庄尚稳但有隐患"
                          : best >= 25 ? "村庄总体可控"
                                       : "村庄整体稳定";
  // A negative figure is shown as 0%, though the judgement above was made from the number as it
  // came.
  return Value{{"judgement", judgement},
               {"attention", fmt("%s %d%% · %s", R::text(*winner, "title"), std::max<int64_t>(0, best),
                                 R::text(*winner, "level"))}};
}

// The keys common to land, industries and rights. Land and rights add a numeric `amount`
// afterwards; industries do not, so readers cannot count on that key.
Value ledger_entry(const std::string& id, const std::string& name, const std::string& amount_text,
                   const std::string& effect, const std::string& icon, const char* kind) {
  return Value{{"id", id},     {"name", name}, {"amount_text", amount_text}, {"effect_text", effect},
               {"icon", icon}, {"kind", kind}};
}

Value asset_ledger(const Value& snapshot) {
  // Land: the active holding's plots; the farm section only when the read model is malformed.
  const Value* plots = nullptr;
  // `plots` may point at this empty list, so it has to outlive the branches below; being static,
  // it does.
  static const Value none = Value::array();
  // Three cases: no overview, or one without `plots`, means no land; a proper list is used; an
  // overview or `plots` of the wrong kind sends the reading to the `farm` section.
  if (const Value* fo = find(snapshot, "farm_overview")) {
    const Value* p = fo->is_object() ? find(*fo, "plots") : nullptr;
    if (!fo->is_object() || (p != nullptr && !p->is_array()))
      plots = &R::list(R::section(snapshot, "farm"), "plots");
    else
      plots = p != nullptr ? p : &none;
  } else {
    plots = &none;
  }
  int64_t waste = 0, cultivated = 0, fertile = 0, irrigated = 0, planted = 0;
  for (const Value& plot : *plots) {
    if (!plot.is_object()) continue;
    // A plot without a state reads as locked and is therefore counted as wasteland.
    const std::string state = R::text(plot, "state", "locked");
    const bool is_waste = state == "locked" || state == "locked_tillable";
    if (is_waste) {
      ++waste;
    } else {
      ++cultivated;
      // Missing fertility reads as 70, below the bound of 80, so soil of unknown quality is not
      // called fertile. The state "ash" qualifies whatever the number.
      if (R::whole(plot, "fertility", 70) >= 80 || R::text(plot, "fertility_state") == "ash") ++fertile;
      if (R::text(plot, "water_state", "dry") == "watered") ++irrigated;
    }
    // Counted outside the branch, so the figures overlap: a watered plot with fertility 85 and a
    // crop adds one each to cultivated, fertile, irrigated and planted. Only wasteland and
    // cultivated split the plots between them.
    if (!R::text(plot, "crop_id").empty()) ++planted;
  }
  const std::string land_icon = asset("09_construction/farm_complete.png");
  Value land = Value::array();
  // Each plot is counted as one 亩; the number goes out both as text and as `amount`.
  auto land_row = [&](const char* id, const char* name, const char* effect, int64_t n) {
    Value e = ledger_entry(id, name, fmt("%d亩", n), effect, land_icon, "land");
    e["amount"] = n;
    land.push_back(std::move(e));
  };
  // All five rows are written even at 0亩, so the land section keeps its shape for a household
  // without fields.
  land_row("wasteland", "荒地", "尚待开垦的地块", waste);
  land_row("cultivated", "已开垦", "已经翻整、可以耕作", cultivated);
  land_row("fertile", "良田", "肥力达到良田标准", fertile);
  land_row("irrigated", "已灌溉", "当前已经浇水", irrigated);
  land_row("planted", "当前种植", "当前已有作物", planted);

  Value industries = Value::array();
  const Value* vo = find(snapshot, "venture_overview");
  if (vo != nullptr && vo->is_object())
    if (const Value* list = find(*vo, "ventures"); list != nullptr && list->is_array())
      for (const Value& v : *list) {
        // Ventures not yet unlocked stay out of the ledger, as do those without an id on the lines
        // below.
        if (!v.is_object() || !R::flag(v, "unlocked")) continue;
        const std::string id = R::text(v, "id");
        if (id.empty()) continue;
        std::string name = id == "soap"   ? "肥皂产业"
                           : id == "salt" ? "制盐产业"
                           : id == "wine" ? "酿酒产业"
                                          : "";
        // The three known ids keep their fixed names over whatever the snapshot calls them; the
        // snapshot's `name` serves for other ventures.
        if (name.empty()) name = R::text(v, "name", "经营产业");
        const char* icon = id == "soap"   ? "25_chanye/chanye_016.png"
                           : id == "salt" ? "25_chanye/chanye_032.png"
                           : id == "wine" ? "25_chanye/chanye_038.png"
                                          : "25_chanye/chanye_028.png";
        industries.push_back(ledger_entry(id, name, R::text(v, "stage_text", "已开线"),
                                          R::text(v, "tag", "持续经营"), asset(icon), "industry"));
      }

  Value rights = Value::array();
  const Value* po = find(snapshot, "pawn_overview");
  if (po != nullptr && po->is_object())
    if (const Value* list = find(*po, "assets"); list != nullptr && list->is_array())
      for (const Value& a : *list) {
        if (!a.is_object()) continue;
        const int64_t amount = R::whole(a, "amount");
        // Nothing is held at zero or below, so such an asset gets no row.
        if (amount <= 0) continue;
        // An icon given by the asset is taken as a complete path; only the default is placed under
        // the shared image folder.
        Value e = ledger_entry(
            R::text(a, "id"), R::text(a, "name", "契产"), fmt("持有%d份", amount),
            R::text(a, "effect_text", "持有期间持续生效"),
            R::text(a, "icon", asset("09_construction/012_building_part_blueprint_scroll.png")), "right");
        e["amount"] = amount;
        rights.push_back(std::move(e));
      }

  Value entries = Value::array();
  // The flat `entries` list repeats the rows of the sections in the same order, as copies, so both
  // forms have to be built from the finished lists.
  for (const Value* part : {&land, &industries, &rights})
    for (const Value& e : *part) entries.push_back(e);
  return Value{
      {"title", "家业账簿"},
      {"body", "田产、经营产业与契产权益，只记沈家当前真实家业。"},
      {"sections",
       Value::array(
           {Value{{"id", "land"}, {"title", "田产"}, {"entries", land}, {"empty_text", "尚无可登记田产。"}},
            Value{{"id", "industries"},
                  {"title", "产业"},
                  {"entries", industries},
                  {"empty_text", "尚未开办产业；肥皂、制盐与酿酒会随真实线索入账。"}},
            Value{{"id", "rights"},
                  {"title", "契产与权益"},
                  {"entries", rights},
                  {"empty_text", "尚无契产与权益；只有实际取得后才会登记，当前不可购买。"}}})},
      {"entries", entries},
      {"empty_text", "尚无可登记家业。"}};
}

}  // namespace

// Only exactly 0 reads as unbuilt, and the prefix is then dropped: "工坊 " with 2 gives "工坊 2级",
// with 0 just "未建造".
std::string VillageViewModel::level_text(std::string_view prefix, int64_t level) {
  if (level == 0) return "未建造";
  return std::string(prefix) + fmt("%d级", level);
}

// The bounds belong to the upper band: 29 is 低, 30 is 中 and 70 is 高.
std::string VillageViewModel::risk_level(int64_t p) { return p < 30 ? "低" : (p < 70 ? "中" : "高"); }

std::string VillageViewModel::building_name(const std::string& id) {
  static const std::pair<const char*, const char*> NAMES[] = {
      {"house", "民居"},      {"warehouse", "仓库"}, {"workshop", "土法工坊"}, {"farm", "后山农田"},
      {"forge", "铁匠铺"},    {"well", "深井"},      {"worker_shed", "工棚"},  {"barracks", "兵营"},
      {"watchtower", "哨塔"}, {"wall", "围墙"},
  };
  for (const auto& [key, name] : NAMES)
    if (id == key) return name;
  // Ids outside the table are handed on with a generic label as the fallback, so this text is what
  // keeps an unknown building from being left without a name.
  return PlayerFacingNames::safe_label(id, "未命名建筑");
}

// Sections and lists are read by reference and left unchanged. All figures, including the
// allocated and idle labour, must be settled before the first part of the view is built from them.
Value VillageViewModel::build_village_view(const Value& s) {
  const Value& pop = R::section(s, "population");
  const Value& economy = R::section(s, "economy");
  const Value& manor = R::section(s, "manor");
  const Value& levels = R::section(manor, "building_levels");
  const Value& queue = R::list(manor, "queue");
  const Value& threat = R::section(s, "threat");

  Figures f{};
  f.family = R::whole(pop, "family", 3);
  f.refugees = R::whole(pop, "refugees", 0);
  f.workers = R::whole(pop, "workers", 1);
  f.guards = R::whole(pop, "guards", 0);
  f.craftsmen = R::whole(pop, "craftsmen", 0);
  f.stewards = R::whole(pop, "stewards", 0);
  f.sick = R::whole(pop, "sick", 0);
  // The sick are not added, because they are treated as part of the other groups: family 3,
  // workers 2 and sick 1 give a total of 5 and a working population of 4.
  f.total = f.family + f.refugees + f.workers + f.guards + f.craftsmen + f.stewards;
  f.work_pop = std::max<int64_t>(0, f.total - f.sick);
  // An unlisted house counts as level 1 here, so a bare village holds 8 + 0 + 4 = 12; one shed and
  // a level 2 house give 8 + 6 + 8 = 22. The house's place on the map uses 0 as its default
  // instead.
  f.capacity = 8 + 6 * level_of(levels, "worker_shed") + 4 * level_of(levels, "house", 1);
  f.labor = R::whole(s, "labor", 3);
  f.labor_max = R::whole(s, "labor_max", 4);
  for (const Value& e : queue) {
    if (!e.is_object() || !unfinished(e)) continue;
    // `labor` wins by being present, even at 0; `labor_cost` is read only when that key is
    // missing.
    f.allocated += e.contains("labor") ? R::whole(e, "labor") : R::whole(e, "labor_cost");
  }
  // Labour can be overcommitted: 3 points with 5 allocated show 0 idle, not -2.
  f.idle = std::max<int64_t>(0, f.labor - f.allocated);
  f.food_days = R::real(economy, "food_days", 0.0);
  f.water_days = R::real(economy, "water_days", 0.0);
  // The presence of the key picks the field, so a malformed `village_attitude` gives the default
  // and does not fall through to `attitude`. The default of -30 reads as 怀恨.
  f.attitude =
      s.contains("village_attitude") ? R::whole(s, "village_attitude", -30) : R::whole(s, "attitude", -30);
  // The same rule by presence; `child_hunger` is taken over unconverted, on the scale where a low
  // number raises the alarm at home.
  f.child_satiety =
      s.contains("child_satiety") ? R::whole(s, "child_satiety", 18) : R::whole(s, "child_hunger", 18);
  f.day = R::whole(s, "day", 1);
  f.bandit = R::whole(threat, "bandit_threat", 10);
  const int64_t tech_count = int64_t(R::list(R::section(s, "tech_tree"), "completed_nodes").size());

  Value view = Value::object();
  view["top"] = Value{{"day_text", DefenseViewModel::header_text(s, "村庄总览", f.day)},
                      {"weather_text", R::weather_text(s)},
                      {"chips", top_chips(f)}};

  // An empty objective must stay empty, so the default picture is added only to one that has
  // content; otherwise the page could not tell that there is none.
  Value active = ActiveObjectiveViewModel::build_active_objective_view(s, "村庄要务", "前往处理");
  if (!active.empty() && R::text(active, "side_image").empty())
    active["side_image"] = asset("23_assetV2/icon_labor_assignment_duo.png");
  view["active_objective"] = std::move(active);
  view["tracked_side_objective"] = ActiveObjectiveViewModel::build_objective_view(
      s, "tracked_side_objective", "追踪支线", "前往处理", false);
  view["new_side_count"] = int64_t(R::list(R::section(s, "quest_state"), "new_available_side_ids").size());
  view["asset_ledger"] = asset_ledger(s);
  view["buildings"] = places(f, levels, queue, tech_count);

  // The sick are listed beside the groups they already belong to, so these counts add up to more
  // than `total_pop` as soon as anyone is ill.
  Value occupations = Value::array();
  for (const auto& [name, count] : std::vector<std::pair<const char*, int64_t>>{{"家人", f.family},
                                                                                {"流民", f.refugees},
                                                                                {"劳工", f.workers},
                                                                                {"工匠", f.craftsmen},
                                                                                {"管事", f.stewards},
                                                                                {"护卫", f.guards},
                                                                                {"病患", f.sick}})
    occupations.push_back(Value{{"name", name}, {"count", count}});
  // In the recruit preview the button text and `silver_cost` come from one constant, so the price
  // shown and the price given cannot drift apart.
  view["labor_allocation"] = Value{{"total_pop", f.total},
                                   {"capacity", f.capacity},
                                   {"work_pop", f.work_pop},
                                   {"available", f.labor},
                                   {"max", f.labor_max},
                                   {"allocated", f.allocated},
                                   {"idle", f.idle},
                                   {"sick", f.sick},
                                   {"roster_duty", R::copy_dict(R::section(s, "roster_overview"), "duty")},
                                   {"occupations", std::move(occupations)},
                                   {"recruit_preview",
                                    {{"silver_cost", RECRUIT_SILVER_COST},
                                     {"daily_food_increase", FoodEconomyResolver::NEED_WORKER},
                                     {"labor_gain", RECRUIT_LABOR_GAIN},
                                     {"button_text", fmt("招募劳力 · %d文", RECRUIT_SILVER_COST)}}}};
  view["construction"] = construction(queue, levels, f, s);
  view["risks"] = risks(threat);
  // Reads the rows stored on the line before, so the summary judges exactly the numbers the page
  // lists.
  view["risk_summary"] = risk_summary(view["risks"]);
  view["mainline_call"] = mainline_call(s);
  return view;
}

Value VillageViewModel::mainline_call(const Value& snapshot) {
  // A pointer, since it may be aimed at a second source: an empty `cta` on the active objective
  // gives way to that of the active main quest. The two are not merged, so a partly filled first
  // one is used with its gaps.
  const Value* cta = &R::section(R::section(snapshot, "active_objective"), "cta");
  if (cta->empty()) cta = &R::section(R::section(R::section(snapshot, "quest_state"), "active_main"), "cta");
  // The four keys are present even when no call exists, with empty texts;
  // VillageBuildViewModel::mainline_building relies on this when it compares the route.
  return Value{{"target_route", R::text(*cta, "target_route")},
               {"focus_id", R::text(*cta, "focus_id")},
               {"action_id", R::text(*cta, "action_id")},
               {"command_type", R::text(R::section(*cta, "command"), "type")}};
}

}  // namespace tv
