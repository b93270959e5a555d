/*
 * Turns one state snapshot into the dictionary that the defence page draws. read() gathers the
 * manor, the raid, the costs and their stand-by values into one Reads, and the header, chip,
 * event, action and log builders work from that, so a fallback is decided in one place.
 * build_defense_view runs the builders and picks the guide's action last, because that choice
 * searches the finished action list. build_phase_workspace needs only the raid dictionary and can
 * be called on its own. Nothing here carries out an order: buttons and slot options hold command
 * dictionaries for the caller to send.
 */
#include "ui/view_models/defence/DefenseViewModel.h"

// Sections: texts · reads · header and chips · nodes · battle event · actions ·
// battle log · workspace · the view.

#include <algorithm>
#include <vector>

#include "engine/core/Text.h"
#include "ui/view_models/ViewReads.h"

namespace tv {
namespace {

using R = ViewReads;

// ============================================================================
// Texts the manor module does not give
// ============================================================================

constexpr const char* EMPTY_RAID_BODY =
    "院墙外还没有实报。先查门闩、粮仓和守夜名册，别让一家人摸黑撞上乱局。";
// Used only when a raid awaiting its aftermath has neither an aftermath_body nor a plain body.
constexpr const char* AFTERMATH_FALLBACK_BODY = "院门外的脚步散了，但战后账还没落。";
// Serves twice: alone as the arrival text, and as the %s inside HINT_WAITING. A change of wording
// here shows in both places.
constexpr const char* ETA_DAY = "第%d日黄昏";
constexpr const char* ETA_TONIGHT = "今夜";
// The template already says 黄昏 after its %s, so it takes next_raid_text (第12日) and not a text made
// with ETA_DAY, which would repeat the word. RETURN_DESC follows the same rule.
constexpr const char* STANDBY_BODY = "上一股来敌已退。下一股预计%s黄昏逼近，安定期先顾好家里的日子。";
constexpr const char* RETURN_DESC = "上一股来敌已退。下一股预计%s黄昏逼近；趁空囤粮、修墙、稳士气。";
constexpr const char* SENTRY_LINE = "今夜还没有确切敌情，只能先把院门、粮仓和守夜名册查一遍。";
constexpr const char* HINT_OUTER_EMPTY = "(外防线空虚，匪兵正迫近)";
constexpr const char* HINT_AT_CALTROPS = "(敌人已接近拒马)";
constexpr const char* HINT_AFTERMATH = "(夜袭已过，战后账待落)";
// A deployment made before the raid's day: the manor refuses the first wave
// until then, in these words.
constexpr const char* STAGE_WAITING = "防线已排";
constexpr const char* HINT_WAITING = "(防线已排，%s迎第一波)";
constexpr const char* NIGHT_NOT_YET = "火把还没压到院外，守夜阵可以先排，第一波不能提前开打。";

// ============================================================================
// Reads
// ============================================================================

bool is_one_of(std::string_view s, std::initializer_list<std::string_view> set) {
  for (std::string_view x : set)
    if (s == x) return true;
  return false;
}

/// A trimmed text, its fallback when it is absent or blank.
std::string trimmed(const Value& dict, std::string_view key, std::string_view fallback) {
  std::string t = trim(R::text(dict, key));
  return t.empty() ? std::string(fallback) : t;
}

Value command_of(const Value& row) { return R::copy_dict(row, "command"); }

/// Everything the view derives once from the snapshot.
struct Reads {
  // Borrowed, as is overview: both point into the caller's snapshot and are dereferenced without a
  // null check. Use a Reads only as read() returns it, and only while that snapshot is alive.
  const Value* snapshot = nullptr;
  // An owned copy, unlike overview, because read() may replace it with placeholder values.
  Value manor = Value::object();
  const Value* overview = nullptr;
  Value raid = Value::object();
  // Whether the snapshot held a manor or an overview at all. The chips use it to show 未明 or 待探
  // instead of a number that came from a placeholder.
  bool defence_data = false;
  bool raid_data = false;
  std::string stage;
  bool prepared = false, aftermath = false, standby = false, ready = false;
  bool before_raid_day = false;  // today is before the raid's day: no first wave yet
  // The bare day, 第12日, or 待探 when no positive raid day is known; the texts that use it add their
  // own words around it.
  std::string next_raid_text;
  int64_t enemies = 0, wave_number = 1, energy = 0, prepare_cost = 8, repair_cost = 4;
  bool powder = false;
  int64_t durability = 0, morale = 0;
  double food = 0.0;

  int64_t level(std::string_view building) const {
    return R::whole(R::section(manor, "building_levels"), building);
  }
};

// Fills a Reads from top to bottom, and later steps lean on earlier ones: the stage needs the
// raid, durability needs the manor after its placeholder, and morale needs the prepared flag.
Reads read(const Value& snapshot) {
  Reads r;
  r.snapshot = &snapshot;
  r.overview = &R::section(snapshot, "manor_overview");
  r.manor = R::copy_dict(snapshot, "manor");
  // Must be taken before the placeholder below fills the manor; after it, the manor is never empty
  // and an unknown estate would be shown as a real one.
  r.defence_data = !r.manor.empty() || !r.overview->empty();
  // A missing manor becomes one with no buildings and an unfinished fence. The durability rules
  // below then give it 35.
  if (r.manor.empty()) {
    r.manor = Value{{"building_levels", Value::object()},
                    {"defense_state", "篱墙未成"},
                    {"night_raid", Value::object()},
                    {"defense_log", Value::array()}};
  }
  // One source wins whole and the two are never merged: if the overview has a night_raid, fields
  // found only in the manor's raid are ignored.
  r.raid = has(*r.overview, "night_raid") ? R::copy_dict(*r.overview, "night_raid")
                                          : R::copy_dict(r.manor, "night_raid");
  r.raid_data = !r.raid.empty();
  // A raid without a stage counts as warning, so an empty raid still gets the early deployment
  // buttons rather than the fallback set.
  r.stage = R::text(r.raid, "stage", "warning");
  r.prepared = R::flag(r.raid, "prepared");
  r.aftermath = R::flag(r.raid, "aftermath_pending");
  // Standby asks for the settled flag, the settled stage and no pending aftermath, so standby and
  // aftermath can never both be true. Later branches rely on that.
  r.standby = R::flag(r.raid, "settled") && r.stage == "settled" && !r.aftermath;
  r.ready = R::flag(r.raid, "deployment_ready");
  const int64_t next_day = R::whole(r.raid, "next_raid_day");
  // With the raid on day 12, this is true on day 11 and false from day 12 on. It closes the
  // begin_raid button even when the deployment is ready.
  r.before_raid_day = r.raid_data && !R::flag(r.raid, "settled") && next_day > R::whole(snapshot, "day", 1);
  r.next_raid_text = next_day > 0 ? fmt("第%d日", next_day) : std::string("待探");
  r.enemies = R::whole(r.raid, "enemy_count");
  // wave_index counts from zero, so index 0 is wave 1. An explicit wave_number is taken as it
  // stands, without the extra one.
  r.wave_number =
      has(r.raid, "wave_number") ? R::whole(r.raid, "wave_number") : R::whole(r.raid, "wave_index") + 1;
  r.energy = R::whole(snapshot, "energy");
  const Value& costs = R::section(*r.overview, "action_costs");
  // Both costs are held to at least 1, so a given cost of 0 is shown and checked as 1. The
  // defaults are 8 and 4.
  r.prepare_cost = std::max<int64_t>(1, R::whole(costs, "prepare_energy", 8));
  r.repair_cost = std::max<int64_t>(1, R::whole(costs, "repair_energy", 4));

  const Value& tech = R::section(snapshot, "tech_tree");
  bool completed = false;
  // Three independent signs open the powder trap: the finished research node, the unlock flag, or
  // a powder_trap entry in the research effects, whose value is not looked at. Entries that are
  // not strings are skipped before the typed read.
  for (const Value& id : R::list(tech, "completed_nodes"))
    completed = completed || (id.is_string() && id.get<std::string>() == "black_powder");
  r.powder = completed || R::flag(R::section(snapshot, "unlocks"), "tech_black_powder") ||
             has(R::section(tech, "effects"), "powder_trap");

  const std::string defense_state = R::text(r.manor, "defense_state");
  // The first match decides: the manor's own number, then a built wall (100), then the wording of
  // defense_state (90 or 35). Any other wording leaves 0. The state texts are compared literally,
  // so they must match what the manor writes.
  if (has(r.manor, "durability")) {
    r.durability = R::whole(r.manor, "durability");
  } else if (r.level("wall") >= 1) {
    r.durability = 100;
  } else if (defense_state == "篱墙缝隙已补") {
    r.durability = 90;
  } else if (defense_state == "篱墙未成") {
    r.durability = 35;
  }
  // The raid's own wall value comes last so that it overrides the estimate: a built wall gives
  // 100, but a wall_hp of 60 makes it 60.
  if (has(r.raid, "wall_hp")) r.durability = R::whole(r.raid, "wall_hp");
  // Without a stored morale it is estimated: 95 once prepared, else 60 at high or extreme risk and
  // 74 below that. A raid with no risk text counts as 高 and gives 60.
  if (has(r.manor, "morale")) {
    r.morale = R::whole(r.manor, "morale");
  } else if (r.prepared) {
    r.morale = 95;
  } else {
    const std::string risk = R::text(r.raid, "risk", "高");
    r.morale = risk == "高" || risk == "极高" ? 60 : 74;
  }
  // As with the wall, the guards' morale inside the raid replaces whatever was found above.
  if (has(r.raid, "guard_morale")) r.morale = R::whole(r.raid, "guard_morale");

  // The total food value is preferred because it can count more than grain; the plain grain figure
  // serves only when the overview or that key is absent.
  if (const Value& food = value_ref(snapshot, "food_overview");
      food.is_object() && has(food, "total_food_value"))
    r.food = R::real(food, "total_food_value");
  else
    r.food = R::real(snapshot, "grain_sheng");
  // Returning by value is fine for the two pointers, since they refer to the snapshot and not to
  // this local object.
  return r;
}

// ============================================================================
// Header and chips
// ============================================================================

Value chip(const char* icon, const char* title, std::string value, std::string sub, const char* status) {
  return Value{{"icon_text", icon}, {"title", title}, {"value", value}, {"sub", sub}, {"status", status}};
}

// The raid's own variant title is preferred over a guess from the head count. Without one, 31
// raiders are 成队来敌 and 30 are still 散兵流寇. A count of zero or less hides the title too.
std::string enemy_line(const Reads& r) {
  if (r.enemies <= 0) return "情报待探";
  const std::string variant = trim(R::text(r.raid, "variant_title"));
  if (!variant.empty()) return variant;
  return r.enemies > 30 ? "成队来敌" : "散兵流寇";
}

// Builds the four chips in a fixed order. Caption and colour have separate limits: durability 45
// reads 危墙待筑 in the warning colour, and 60 reads 院门已固 in that same colour. The colour follows the
// number even when the value is shown as unknown.
Value chips(const Reads& r) {
  Value out = Value::array();
  const int64_t d = r.durability, m = r.morale;
  out.push_back(chip("庄园", "庄园耐久", r.defence_data ? fmt("%d%%", d) : std::string("未明"),
                     !r.defence_data ? "情报未明"
                     : d < 50        ? "危墙待筑"
                                     : "院门已固",
                     d < 40   ? "danger"
                     : d < 80 ? "warning"
                              : "positive"));
  // Morale 85 is already positive but keeps the caption 整装守夜; 众志成城 starts at 90.
  out.push_back(chip("士气", "守卫士气", r.defence_data ? fmt("%d/100", m) : std::string("待探"),
                     !r.defence_data ? "待探人心"
                     : m < 50        ? "人心惶惶"
                     : m >= 90       ? "众志成城"
                                     : "整装守夜",
                     m < 50   ? "danger"
                     : m < 80 ? "warning"
                              : "positive"));
  // Exactly 2.0 is enough; only less than that counts as short.
  const bool short_food = r.food < 2.0;
  out.push_back(chip("粮草", "粮草储备", fmt("%.1f升", r.food), short_food ? "支撑短缺" : "饱食守备",
                     short_food ? "danger" : "positive"));
  // During standby the enemy count belongs to the raid that has left, so the chip shows the
  // retreat and the next raid day instead of the number.
  if (r.standby) {
    out.push_back(chip("敌人", "来袭敌人", "已退", fmt("%s再来", r.next_raid_text), "positive"));
  } else {
    out.push_back(chip("敌人", "来袭敌人", r.enemies > 0 ? fmt("%d人", r.enemies) : std::string("未明"),
                       enemy_line(r), "danger"));
  }
  return out;
}

// ============================================================================
// Node badges
// ============================================================================

Value node(const char* id, const char* name, const char* level, const char* badge, int x, int y,
           const char* state) {
  return Value{{"id", id},
               {"name", name},
               {"level", level},
               {"badge", std::string(DefenseViewModel::NODE_BADGE_DIR) + badge},
               {"position", Value{{"x", x}, {"y", y}}},
               {"state", state}};
}

// The level texts are picked from fixed labels by building and research state; they are not the
// building's number printed out. The caltrop badge follows the wall, and the granary badge follows
// the warehouse and is active at any level.
Value nodes(const Reads& r) {
  const bool wall = r.level("wall") >= 1;
  Value out = Value::array();
  out.push_back(node("caltrop", "拒马", wall ? "Lv.2" : "Lv.1", "asset2.0_100.png", 180, 150,
                     wall ? "active" : "available"));
  out.push_back(node("powder_trap", "火药陷坑", r.powder ? "Lv.2" : "未研", "asset2.0_102.png", 620, 150,
                     r.powder ? "active" : "locked"));
  out.push_back(node("watchtower", "瞭望塔", r.level("watchtower") >= 2 ? "Lv.3" : "Lv.1", "asset2.0_105.png",
                     230, 310, r.level("watchtower") >= 1 ? "active" : "available"));
  out.push_back(node("granary_shift", "粮仓", r.level("warehouse") >= 2 ? "Lv.2" : "Lv.1", "asset2.0_104.png",
                     610, 310, "active"));
  return out;
}

// ============================================================================
// Battle event
// ============================================================================

std::string stage_name(const Reads& r) {
  // The aftermath flag is asked before the stage, so a raid with its aftermath pending reads 战后落账
  // whatever its stage says. An unknown stage falls through to 防务筹备.
  if (r.aftermath || r.standby || r.stage == "settled") return "战后落账";
  if (r.stage == "warning") return "敌情预警";
  if (r.stage == "prepared") return "拒马已布";
  if (r.stage == "deployment") return "布阵待定";
  if (r.stage == "ready") return r.before_raid_day ? STAGE_WAITING : "可迎第一波";
  if (r.stage == "wave_choice") return fmt("第%d波决策", r.wave_number);
  return "防务筹备";
}

std::string stage_hint(const Reads& r) {
  // Has to come before the settled test: standby also has the stage settled and would otherwise
  // show the hint about unsettled accounts.
  if (r.standby) return "";
  if (r.aftermath || r.stage == "settled") return HINT_AFTERMATH;
  if (r.stage == "deployment") return "(火把已近，先排守夜阵)";
  // The inner fmt makes the day text and the outer one sets it into the hint, so day 12 gives
  // (防线已排，第12日黄昏迎第一波).
  if (r.stage == "ready")
    return r.before_raid_day ? fmt(HINT_WAITING, fmt(ETA_DAY, R::whole(r.raid, "next_raid_day")))
                             : std::string("(防线已排，可迎第一波)");
  if (r.stage == "wave_choice") return "(敌人压上来，必须下令)";
  // Reached by warning, prepared and unknown stages alike; here the prepared flag decides and not
  // the stage name.
  return r.prepared ? HINT_AT_CALTROPS : HINT_OUTER_EMPTY;
}

// Picks the text from the most specific state to the least: no raid, aftermath, wave choice,
// deployment, then the raid's own body. The sentence built from variant and direction is used only
// when that body is blank.
std::string raid_body(const Reads& r) {
  const std::string variant = trimmed(r.raid, "variant_title", "来敌");
  const std::string direction = trimmed(r.raid, "direction", "外防线");
  if (!r.raid_data) return EMPTY_RAID_BODY;
  if (r.aftermath) {
    // The presence of the key decides, so an empty aftermath_body is returned empty and does not
    // fall back to body.
    if (has(r.raid, "aftermath_body")) return R::text(r.raid, "aftermath_body");
    return R::text(r.raid, "body", AFTERMATH_FALLBACK_BODY);
  }
  if (r.stage == "wave_choice")
    return fmt("第%d波已经压到%s，按当前防线决定这一轮战法。", R::whole(r.raid, "wave_index") + 1, direction);
  if (r.stage == "deployment" || r.stage == "ready")
    return fmt("%s约%d人从%s逼近，预计%d波。", variant, r.enemies, direction, R::whole(r.raid, "waves"));
  const std::string body = trim(R::text(r.raid, "body"));
  if (!body.empty()) return body;
  return fmt("%s正从%s逼近，目标多半是粮仓和院门。", variant, direction);
}

// In the aftermath the module's own title wins; otherwise the raid's title is put behind 战后抉择 · so
// that the heading still names the raid. A blank title leaves the prefix words alone.
std::string event_title(const Reads& r) {
  if (r.standby) return "休整待敌";
  if (r.aftermath) {
    const std::string own = trim(R::text(r.raid, "aftermath_title"));
    if (!own.empty()) return own;
    const std::string title = trim(R::text(r.raid, "title"));
    return title.empty() ? std::string("战后抉择") : "战后抉择 · " + title;
  }
  return r.raid_data ? "夜袭预警" : "敌情未明";
}

Value detail(const char* label, std::string value, const char* status) {
  return Value{{"label", label}, {"value", value}, {"status", status}};
}

// "第%d日黄昏" while the raid waits for its day, "今夜" once the day has come;
// "" once the fight began, after it, or without a raid.
std::string raid_eta_text(const Reads& r) {
  if (!r.raid_data || r.standby || r.aftermath || R::flag(r.raid, "settled")) return "";
  if (r.stage == "wave_choice") return "";
  const int64_t next_day = R::whole(r.raid, "next_raid_day");
  // A raid without a known day promises nothing, and the empty text also drops the extra row from
  // the event details.
  if (next_day <= 0) return "";
  const int64_t today = R::whole(*r.snapshot, "day", 1);
  // For a raid on day 12, day 11 gives 第12日黄昏. Day 12 and any later day give 今夜, so an overdue
  // raid never names a past day.
  return today < next_day ? fmt(ETA_DAY, next_day) : std::string(ETA_TONIGHT);
}

Value battle_event(const Reads& r) {
  Value details = Value::array();
  details.push_back(
      detail("敌人人数", r.enemies > 0 ? fmt("%d人", r.enemies) : std::string("未明"), "danger"));
  details.push_back(detail(
      "预计波次", r.raid_data ? fmt("%d波", R::whole(r.raid, "waves")) : std::string("未明"), "normal"));
  details.push_back(
      detail("袭击方向", r.raid_data ? R::text(r.raid, "direction", "未明") : std::string("未明"), "normal"));
  details.push_back(
      detail("当前阶段", stage_name(r), R::flag(r.raid, "requires_player_action") ? "warning" : "normal"));
  // Before the first wave the page says when the raiders come.
  const std::string eta = raid_eta_text(r);
  // Four detail rows are fixed and this fifth one is optional, so a layout must accept both
  // lengths.
  if (!eta.empty()) details.push_back(detail("来犯时日", eta, "warning"));
  // Hands on the raw stage, finer than the phase in build_defense_view: the stage ready stays
  // ready here but is folded into deployment there.
  const std::string phase = r.aftermath ? "aftermath" : r.standby ? "standby" : r.stage;
  // victory means only that the outcome is not breach, so it is also true while a raid has no
  // outcome yet. In standby the body and the threat are replaced, because the raid dictionary
  // still describes the enemy that left.
  return Value{{"title", event_title(r)},
               {"body", r.standby ? fmt(STANDBY_BODY, r.next_raid_text) : raid_body(r)},
               {"threat", r.standby ? std::string("安") : R::text(r.raid, "risk", "未明")},
               {"threat_hint", stage_hint(r)},
               {"raid_eta_text", eta},
               {"details", details},
               {"phase", phase},
               {"wave_num", r.wave_number},
               {"direction", R::text(r.raid, "direction", "西山小路")},
               {"enemy_count", r.enemies},
               {"victory", R::text(r.raid, "outcome") != "breach"}};
}

// ============================================================================
// Actions
// ============================================================================

Value action(int64_t index, const char* id, const char* icon, const char* title, const char* desc,
             std::string cost, const char* type, Value command, bool enabled, std::string reason) {
  // A null icon leaves the icon_text key out altogether instead of storing an empty text. The
  // disabled reason is stored for enabled actions too, so enabled must be read first.
  Value a{{"index", index}, {"id", id}};
  if (icon != nullptr) a["icon_text"] = icon;
  a["title"] = title;
  a["desc"] = desc;
  a["cost_desc"] = cost;
  a["type"] = type;
  a["command"] = std::move(command);
  a["enabled"] = enabled;
  a["disabled_reason"] = std::move(reason);
  return a;
}

// Gives three buttons. The first changes with the stage: caltrops during warning and prepared, the
// order to begin the raid in deployment and ready. The other two stay the same.
Value deployment_actions(const Reads& r) {
  Value out = Value::array();
  const bool early = r.stage == "warning" || r.stage == "prepared";
  // Both conditions must hold. When the button is closed, lack of energy is named first: 3 energy
  // against a cost of 8 reads 体力不足 even if the caltrops already stand.
  const bool can_prepare = !r.prepared && r.energy >= r.prepare_cost;
  if (early) {
    out.push_back(action(int64_t(out.size()), "prepare_caltrops", "拒", "布置拒马",
                         "先把第一道硬骨头立到院门外", fmt("体力%d｜现有%d/100", r.prepare_cost, r.energy),
                         "primary", Value{{"type", "manor.prepare_defense"}}, can_prepare,
                         r.energy < r.prepare_cost ? "体力不足" : "拒马已布置"));
  } else {
    // Needs a ready deployment and the raid's day. Before that day the date is the reason given,
    // even if posts are empty too, since filling them would not open the button.
    out.push_back(action(int64_t(out.size()), "begin_raid", "战", "确认军令，迎第一波",
                         "让来敌撞上你亲手排好的守夜人和工事", "", "danger",
                         Value{{"type", "manor.begin_raid"}}, r.ready && !r.before_raid_day,
                         r.before_raid_day ? NIGHT_NOT_YET : "至少点一名守夜人，并选一处工事"));
  }
  out.push_back(action(int64_t(out.size()), "auto_deploy", "阵", "托管排阵",
                       "按当前战力快速填满空缺，之后仍可手动调整", "", "secondary",
                       Value{{"type", "manor.auto_deploy"}}, true, "战线已动"));
  // The command names the building warehouse, the same key whose level drives the granary badge in
  // nodes().
  out.push_back(action(int64_t(out.size()), "reinforce_granary", "修", "加固粮仓",
                       "趁战前补牢仓门，减少被掠风险", fmt("体力%d｜现有%d/100", r.repair_cost, r.energy),
                       "secondary", Value{{"type", "manor.repair"}, {"building_id", "warehouse"}},
                       r.energy >= r.repair_cost, r.energy < r.repair_cost ? "体力不足" : "战线已动"));
  return out;
}

/// The first four dictionary entries of a module-given list as dock actions.
Value module_actions(const Value& list, const char* icon_fallback, const char* title, const char* cost) {
  Value out = Value::array();
  int64_t index = 0;
  for (const Value& row : list) {
    if (out.size() >= 4) break;
    // The index advances before the type check, so it remains the row's position in the module's
    // list: with a dictionary, a text and a dictionary, the two actions get 0 and 2.
    const int64_t i = index++;
    if (!row.is_object()) continue;
    Value a{{"index", i}, {"id", R::text(row, "id")}};
    if (icon_fallback != nullptr) a["icon_text"] = R::text(row, "icon_text", icon_fallback);
    a["title"] = R::text(row, "title", title);
    a["desc"] = R::text(row, "description");
    a["cost_desc"] = R::text(row, "cost", cost);
    a["type"] = R::text(row, "type", "secondary");
    a["command"] = command_of(row);
    // A row that says nothing about enabled is open. Trial templates take the opposite default and
    // must say so themselves.
    a["enabled"] = R::flag(row, "enabled", true);
    a["disabled_reason"] = R::text(row, "disabled_reason");
    out.push_back(std::move(a));
  }
  return out;
}

// Turns each dictionary template into an action. The index advances only for kept rows, and there
// is no limit here; actions() cuts the list.
Value trial_actions(const Value& templates) {
  Value out = Value::array();
  int64_t index = 0;
  for (const Value& t : templates) {
    if (!t.is_object()) continue;
    const bool enabled = R::flag(t, "enabled");
    out.push_back(action(index++, "", "试", "", "",
                         fmt("%s｜%d人｜%d波", R::text(t, "risk", "未知"), R::whole(t, "enemy_count"),
                             R::whole(t, "waves", 1)),
                         enabled ? "primary" : "disabled", command_of(t), enabled,
                         enabled ? std::string() : std::string("当前夜袭尚未落定")));
    // The action is first made with empty texts and then filled from the template. The reference
    // points into out and is good only until the next push_back.
    Value& a = out.back();
    a["id"] = R::text(t, "id", "raid_trial");
    a["title"] = R::text(t, "title", "夜袭试炼");
    a["desc"] = R::text(t, "description", "按正式庄园夜袭流程迎敌。");
  }
  return out;
}

// Serves the stages that no other branch of actions() claims, such as active, or settled without
// the settled flag.
Value fallback_actions(const Reads& r) {
  const Value& defenders = R::list(r.raid, "available_defenders");
  std::string first;
  // The emptiness test must come first, since the first element is read right after it. Without a
  // usable defender the id stays empty and the guard button is closed.
  const bool has_first = !defenders.empty() && defenders[0].is_object();
  if (has_first) first = R::text(defenders[0], "id");
  const int64_t powder = R::whole(R::section(*r.snapshot, "inventory"), "rough_black_powder");
  Value out = Value::array();
  out.push_back(action(0, "prepare_caltrops", nullptr, "布置拒马", "提升阻挡效果，延缓敌人推进",
                       fmt("消耗体力 %d｜现有 %d/100", r.prepare_cost, r.energy), "danger",
                       Value{{"type", "manor.prepare_defense"}}, !r.prepared && r.energy >= r.prepare_cost,
                       r.energy < r.prepare_cost ? "体力不足" : "拒马已布置妥当"));
  // Open only with the line not yet prepared, the research done and at least one unit in stock.
  // Missing research is named before missing stock.
  out.push_back(action(
      1, "detonate_mine", nullptr, "引爆火药雷", "对范围敌人造成大量伤害",
      fmt("粗制黑火药 ×1｜现有 %d", powder), "danger",
      Value{{"type", "manor.commit_defense_item"}, {"item_id", "rough_black_powder"}, {"count", 1}},
      !r.prepared && r.powder && powder >= 1, !r.powder ? "尚未在科技树解锁【土法火药】" : "粗制黑火药不足"));
  // Always proposes the first available defender for the gate. The 10 morale is a threshold for
  // the button; the command itself carries no morale amount.
  out.push_back(action(2, "deploy_guard", nullptr, "调派护卫", "增援薄弱方向，提升守卫强度",
                       fmt("士气需 10｜现有 %d/100", r.morale), "secondary",
                       Value{{"type", "manor.assign_defender"}, {"member_id", first}, {"slot_id", "gate"}},
                       !r.prepared && has_first && r.morale >= 10,
                       !has_first      ? "暂无可用守夜人"
                       : r.morale < 10 ? "士气低落"
                                       : "拒马已布置妥当"));
  out.push_back(action(3, "reinforce_granary", nullptr, "加固粮仓", "提升粮仓防御，防止被掠夺",
                       fmt("消耗体力 %d｜现有 %d/100", r.repair_cost, r.energy), "primary",
                       Value{{"type", "manor.repair"}, {"building_id", "warehouse"}},
                       r.energy >= r.repair_cost, r.energy < r.repair_cost ? "体力不足" : ""));
  return out;
}

// Chooses one base set by state, puts the raid trials in front where they are allowed, and cuts
// the result to four. The aftermath is tested first, so its choices win over any stage.
Value actions(const Reads& r) {
  Value chosen;
  if (r.aftermath) {
    chosen = module_actions(R::list(r.raid, "aftermath_choices"), nullptr, "战后处置", "落下战后账");
  } else if (r.standby) {
    // The way home carries an empty command, so its id is what tells the page what to do.
    chosen = Value::array(
        {action(0, "return_home", "归", "回村休整", "", "", "primary", Value::object(), true, "")});
    chosen[0]["desc"] = fmt(RETURN_DESC, r.next_raid_text);
  } else if (r.stage == "wave_choice") {
    chosen = module_actions(R::list(r.raid, "wave_actions"), "令", "临场命令", "波次决策");
  } else if (is_one_of(r.stage, {"deployment", "ready", "prepared", "warning"})) {
    chosen = deployment_actions(r);
  } else {
    chosen = fallback_actions(r);
  }
  const Value& templates = R::list(*r.overview, "trial_templates");
  Value out = Value::array();
  // Trials are offered only while no fight is being set up or fought, and not over an open
  // aftermath. They come first, so the cut falls on the base set: two trials and three deployment
  // buttons make five, and 加固粮仓 drops out.
  if (!templates.empty() && !r.aftermath &&
      !is_one_of(r.stage, {"deployment", "ready", "wave_choice", "active"}))
    out = trial_actions(templates);
  for (Value& a : chosen) out.push_back(std::move(a));
  while (out.size() > 4) out.erase(out.size() - 1);
  return out;
}

// The dock action that moves the raid on, for the guide's pointer: ready the
// defence, fill the posts, meet the wave once its night has come, then each
// wave's and the aftermath's first open order. None while the night is still
// to come ("" sends the player home to wait) or after the raid.
std::string mainline_action_id(const Reads& r, const Value& actions) {
  // True only when the button is in the final list and enabled, so an action removed by the limit
  // of four is never pointed at.
  const auto open = [&actions](std::string_view id) {
    for (const Value& a : actions)
      if (R::text(a, "id") == id && R::flag(a, "enabled", true)) return true;
    return false;
  };
  if (r.standby) return "";
  // Here the ids come from the module and cannot be listed in advance, so the first enabled action
  // with a non-empty id is taken in list order.
  if (r.aftermath || r.stage == "wave_choice") {
    for (const Value& a : actions)
      if (R::flag(a, "enabled", true) && !R::text(a, "id").empty()) return R::text(a, "id");
    return "";
  }
  // The order is the rule: caltrops, then posts, then the fight. In the warning stage with 3
  // energy and a cost of 8 the caltrops are closed, so an unready defence is sent to auto_deploy.
  if (open("prepare_caltrops")) return "prepare_caltrops";
  if (!r.ready && open("auto_deploy")) return "auto_deploy";
  return open("begin_raid") ? "begin_raid" : "";
}

std::string action_title(const Reads& r) {
  if (r.standby) return "休整待敌";
  if (r.aftermath) return "落下战后账";
  if (r.stage == "wave_choice") return "本波军令";
  return "确认守夜安排";
}

// ============================================================================
// Battle log
// ============================================================================

Value log_line(const char* avatar, const char* speaker, std::string content, std::string time,
               const char* sentiment) {
  return Value{{"avatar_text", avatar},
               {"speaker", speaker},
               {"content", content},
               {"time", time},
               {"sentiment", sentiment}};
}

bool contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

// Shows the manor's own log when it holds any text line; otherwise it writes one line for no raid,
// or a scout's and a guard's line from the raid's figures.
Value battle_logs(const Reads& r) {
  Value out = Value::array();
  // Hour times 100 plus minute. The log entries are bare texts, so their times are made here, two
  // minutes apart: the first is 22:10 and the second 22:12.
  int64_t clock = 2210;
  for (const Value& line : R::list(r.manor, "defense_log")) {
    if (!line.is_string()) continue;
    const std::string text = line.get<std::string>();
    const std::string time = fmt("%02d:%02d", clock / 100, clock % 100);
    clock += 2;
    // The first match wins, so a line naming both 火药 and 拒马 is shown as an explosion. Moving a
    // branch changes how such mixed lines look.
    if (contains(text, "火药") || contains(text, "雷"))
      out.push_back(log_line("爆", "守卫", text, time, "fear"));
    else if (contains(text, "流寇") || contains(text, "土匪"))
      out.push_back(log_line("匪", "侦察", text, time, "mock"));
    else if (contains(text, "拒马"))
      out.push_back(log_line("防", "战报", text, time, "doubt"));
    else
      out.push_back(log_line("守", "守卫", text, time, "support"));
  }
  // One real entry is enough to leave out all the composed lines below; the two kinds are never
  // mixed.
  if (!out.empty()) return out;
  if (!r.raid_data) {
    out.push_back(log_line("哨", "哨棚", SENTRY_LINE, "未时", "doubt"));
    return out;
  }
  const std::string variant = trimmed(r.raid, "variant_title", "来敌");
  const std::string direction = trimmed(r.raid, "direction", "外防线");
  const int64_t waves = R::whole(r.raid, "waves");
  out.push_back(log_line("匪", "侦察",
                         r.enemies > 0 ? fmt("%s约%d人，从%s逼近。", variant, r.enemies, direction)
                                       : fmt("%s从%s逼近，人数还在估。", variant, direction),
                         "22:10", "mock"));
  // The wave choice and the settled stage are asked before the wave count, because a forecast for
  // tonight would no longer fit once the fight has begun.
  std::string guard;
  if (r.stage == "wave_choice")
    guard = fmt("第%d波已经压上来，必须立刻下令。", R::whole(r.raid, "wave_index") + 1);
  else if (r.stage == "settled")
    guard = "院门外脚步散了，战后账还等着落。";
  else if (waves > 0)
    guard = fmt("今夜预计%d波，先把守夜人和工事排定。", waves);
  else
    guard = "波次还看不清，先把守夜人和工事排定。";
  out.push_back(log_line("守", "守夜", guard, "22:12", "support"));
  return out;
}

// The cards are the same for every raid and do not depend on its result. The view always carries
// them, and show_rewards tells the page when to display them.
Value rewards() {
  const std::string dir = DefenseViewModel::REWARD_DIR;
  return Value::array(
      {Value{
           {"name", "俘虏流寇"}, {"value", "约3人可收编"}, {"texture", dir + "020_reward_card_bandits.png"}},
       Value{{"name", "庄园名望"},
             {"value", "战后风评微涨"},
             {"texture", dir + "021_reward_card_prestige.png"}}});
}

// ============================================================================
// Workspace
// ============================================================================

Value option(std::string id, std::string title, std::string description, std::string cost, const char* icon,
             const char* type, bool enabled, Value command) {
  return Value{
      {"id", id},          {"title", title}, {"description", description}, {"cost", cost},
      {"icon_text", icon}, {"type", type},   {"enabled", enabled},         {"command", std::move(command)}};
}

// Copies the slot and adds what its popup needs. Every dictionary entry among the available
// defenders becomes an option, with no check here for one who already holds another post.
Value defender_slot(const Value& slot, const Value& defenders) {
  Value out = slot;
  const std::string slot_id = R::text(slot, "id");
  Value options = Value::array();
  for (const Value& c : defenders) {
    if (!c.is_object()) continue;
    // The fit is looked up per candidate and per slot, so the same person can show a different
    // bonus in each popup.
    const Value& fit = R::section(R::section(c, "slot_fits"), slot_id);
    const int64_t bonus = R::whole(fit, "bonus");
    const std::string id = R::text(c, "id");
    // A negative bonus is printed as +0, while the button type uses the real number: -3 gives +0
    // and secondary, 2 gives +2 and primary.
    options.push_back(
        option(id, R::text(c, "name", "守夜人"),
               fmt("%s；%s", R::text(c, "power_text", "守备待估"), R::text(fit, "text", "平常适配")),
               fmt("岗位加成 +%d", std::max<int64_t>(bonus, 0)), "将", bonus > 0 ? "primary" : "secondary",
               true, Value{{"type", "manor.assign_defender"}, {"member_id", id}, {"slot_id", slot_id}}));
  }
  const bool filled = R::flag(slot, "filled");
  out["value"] = R::text(slot, "member_name", "未安排");
  out["detail"] = filled ? fmt("%s｜守备 %d+%d", R::text(slot, "fit_text", "点击点将"),
                               R::whole(slot, "power"), R::whole(slot, "fit_bonus"))
                         : std::string("点击选择守夜人");
  out["options"] = std::move(options);
  // An empty slot gets an empty command, so a caller can tell from the command alone that there is
  // nothing to remove.
  out["remove_command"] =
      filled ? Value{{"type", "manor.remove_defender"}, {"slot_id", slot_id}} : Value::object();
  return out;
}

// Works like defender_slot, except that unavailable nodes stay in the list as disabled options, so
// the player sees what could be built and why it is closed.
Value node_slot(const Value& slot, const Value& nodes) {
  Value out = slot;
  const std::string slot_id = R::text(slot, "id");
  Value options = Value::array();
  for (const Value& k : nodes) {
    if (!k.is_object()) continue;
    const std::string id = R::text(k, "id");
    const bool enabled = R::flag(k, "available", true);
    Value o = option(id, R::text(k, "name", "防御工事"), DefenseViewModel::node_tactic_hint(id),
                     fmt("守备 +%d", R::whole(k, "bonus")), "防", enabled ? "primary" : "disabled", enabled,
                     Value{{"type", "manor.assign_defense_node"}, {"node_id", id}, {"slot_id", slot_id}});
    // Set on every option, open ones included; only a disabled option should show it. The powder
    // trap names its missing material, the others share one text.
    o["disabled_reason"] = id == "powder_trap" ? "需要粗制黑火药" : "工事尚未备好";
    options.push_back(std::move(o));
  }
  const bool filled = R::flag(slot, "filled");
  out["value"] = R::text(slot, "node_name", "未布置");
  out["detail"] = filled ? fmt("守备 +%d", R::whole(slot, "bonus")) : std::string("点击选择工事");
  out["options"] = std::move(options);
  out["remove_command"] =
      filled ? Value{{"type", "manor.remove_defense_node"}, {"slot_id", slot_id}} : Value::object();
  return out;
}

// Gathers all supplies into one slot with two kinds of option: first commit one more of an item,
// then take one back. Each press moves a single unit.
Value supply_slot(const Value& raid) {
  Value options = Value::array();
  for (const Value& item : R::list(raid, "available_items")) {
    if (!item.is_object()) continue;
    // Whether the option is open depends on the available count and not on the stock figure
    // printed beside it.
    Value o =
        option(R::text(item, "id"), fmt("提交%s", R::text(item, "name", "守夜物资")),
               fmt("库存 %d；已提交 %d", R::whole(item, "stock"), R::whole(item, "committed")),
               fmt("守备 +%d", R::whole(item, "bonus")), "备", "secondary", R::whole(item, "available") > 0,
               Value{{"type", "manor.commit_defense_item"}, {"item_id", R::text(item, "id")}, {"count", 1}});
    o["disabled_reason"] = "可用库存不足";
    options.push_back(std::move(o));
  }
  std::vector<std::string> held;
  for (const Value& item : R::list(raid, "committed_items")) {
    if (!item.is_object()) continue;
    // The prefix keeps the two options of one item apart: rough_black_powder commits a unit and
    // remove_rough_black_powder takes one back. The command still carries the plain item id.
    options.push_back(
        option("remove_" + R::text(item, "id"), fmt("收回%s", R::text(item, "name", "守夜物资")),
               fmt("已在防线边备下 %d 份", R::whole(item, "count")), "归还仓账", "回", "secondary", true,
               Value{{"type", "manor.remove_defense_item"}, {"item_id", R::text(item, "id")}, {"count", 1}}));
    held.push_back(fmt("%s×%d", R::text(item, "name", "物资"), R::whole(item, "count")));
  }
  // The slot counts as filled once anything is committed, and its value joins name and count, as
  // in 物资×2、物资×1.
  return Value{{"id", "supplies"},
               {"name", "守夜物资"},
               {"value", held.empty() ? std::string("暂未提交") : join(held, "、")},
               {"detail", "点击增减备战物资"},
               {"filled", !held.empty()},
               {"options", std::move(options)}};
}

}  // namespace

// A public member, so it is defined outside the unnamed namespace, which is closed before it and
// opened again after. Unknown ids get a general sentence, so a new node still has a hint.
std::string DefenseViewModel::node_tactic_hint(std::string_view node_id) {
  if (node_id == "caltrop") return "解锁诱敌撞拒马，压低敌军胆气";
  if (node_id == "watchtower") return "解锁高处压制，提前打乱来路";
  if (node_id == "powder_trap") return "配合黑火药解锁火药震慑";
  if (node_id == "wall_line") return "加厚第一道墙线，适合稳守";
  if (node_id == "granary_shift") return "提前转移粮袋，降低被掠风险";
  return "改变守备分与逐波战术";
}

namespace {

Value slot_brief(const Value& raid) {
  Value lines = Value::array();
  // Either score is enough to show the line, which then prints both.
  if (has(raid, "defense_score") || has(raid, "enemy_pressure"))
    lines.push_back(
        fmt("今夜守备 %d ｜ 敌势 %d", R::whole(raid, "defense_score"), R::whole(raid, "enemy_pressure")));
  const Value& outlook = R::section(raid, "outlook");
  if (!outlook.empty()) lines.push_back(R::text(outlook, "label", "未明") + "：" + R::text(outlook, "body"));
  lines.push_back("人选的守备与岗位加成都记进守备；守备压过敌势越多，今夜越稳。");
  return lines;
}

}  // namespace

// Works from the raid alone and derives phase and wave again by the same rules as read() and
// build_defense_view. A change to the phase rules must be made in both places, or the page and its
// workspace will disagree.
Value DefenseViewModel::build_phase_workspace(const Value& raid) {
  const std::string stage = R::text(raid, "stage", "warning");
  const std::string phase = R::flag(raid, "aftermath_pending")               ? "aftermath"
                            : R::flag(raid, "settled") && stage == "settled" ? "standby"
                            : stage == "wave_choice"                         ? "wave"
                                                                             : "deployment";
  const int64_t wave =
      has(raid, "wave_number") ? R::whole(raid, "wave_number") : R::whole(raid, "wave_index") + 1;
  Value defenders = Value::array();
  for (const Value& s : R::list(raid, "defender_slots"))
    if (s.is_object()) defenders.push_back(defender_slot(s, R::list(raid, "available_defenders")));
  Value node_slots = Value::array();
  for (const Value& s : R::list(raid, "defense_nodes"))
    if (s.is_object()) node_slots.push_back(node_slot(s, R::list(raid, "available_nodes")));

  Value out = Value::object();
  out["phase"] = phase;
  // Only deployment allows changes. That phase also takes in warning, prepared, ready and unknown
  // stages, being the last case above.
  out["editable"] = phase == "deployment";
  out["title"] = phase == "aftermath" ? std::string("战后处置")
                 : phase == "wave"    ? fmt("第%d波军令", wave)
                                      : std::string("守夜军令簿");
  // What a choice weighs against: tonight's defence, the enemy and the outlook, shown in each slot's popup.
  const Value brief = slot_brief(raid);
  // Has to run before the two lists are moved into out; afterwards they would no longer hold the
  // slots. Each slot gets its own copy of the brief.
  for (Value* list : {&defenders, &node_slots})
    for (Value& slot : *list) slot["brief"] = brief;
  out["defender_slots"] = std::move(defenders);
  out["node_slots"] = std::move(node_slots);
  out["supply_slot"] = supply_slot(raid);
  out["supply_slot"]["brief"] = brief;
  // These numbers are written even when the raid lacks them, so the page finds every key in every
  // phase.
  for (const char* key : {"defense_score", "enemy_pressure", "next_raid_day"}) out[key] = R::whole(raid, key);
  out["outlook"] = R::copy_dict(raid, "outlook");
  for (const char* key : {"wall_hp", "guard_morale", "enemy_morale"}) out[key] = R::whole(raid, key);
  // Prefers the title written for the aftermath and otherwise takes the raid's own title. The body
  // below follows the same pattern with result_text.
  out["aftermath_title"] =
      has(raid, "aftermath_title") ? R::text(raid, "aftermath_title") : R::text(raid, "title", "战后落账");
  out["aftermath_body"] = has(raid, "aftermath_body") ? R::text(raid, "aftermath_body")
                                                      : R::text(raid, "result_text", "战果正在清点。");
  return out;
}

// Tries the clock's header, then the calendar's date, then the plain day count. A blank text
// passes on to the next source, so the date is never empty.
std::string DefenseViewModel::header_text(const Value& snapshot, std::string_view suffix,
                                          int64_t fallback_day) {
  std::string date;
  const Value& clock = R::section(snapshot, "clock_overview");
  // A clock in month mode is passed over, and the calendar's date is tried instead.
  if (!clock.empty() && !R::flag(clock, "month_mode")) date = R::text(clock, "header_text");
  if (date.empty()) date = R::text(R::section(snapshot, "calendar_overview"), "date_text");
  if (date.empty()) date = fmt("第%d日", fallback_day);
  // The separator appears only with a suffix: day 5 without clock or calendar gives 第5日 · 夜袭, or
  // 第5日 alone.
  return suffix.empty() ? date : date + " · " + std::string(suffix);
}

Value DefenseViewModel::build_defense_view(const Value& snapshot) {
  // Everything below reads through this value, which borrows the snapshot. The view holds no
  // pointer back to it.
  const Reads r = read(snapshot);
  Value view = Value::object();
  view["day_text"] = header_text(snapshot, "夜袭", R::whole(snapshot, "day", 1));
  view["weather_text"] = R::weather_text(snapshot);
  view["chips"] = chips(r);
  view["nodes"] = nodes(r);
  view["battle_event"] = battle_event(r);
  // Folds all stages into four phases for the page. The order matters: aftermath and standby come
  // before the stage test, as in build_phase_workspace.
  view["phase"] = r.aftermath                ? "aftermath"
                  : r.standby                ? "standby"
                  : r.stage == "wave_choice" ? "wave"
                                             : "deployment";
  view["workspace"] = build_phase_workspace(r.raid);
  view["actions"] = actions(r);
  // Must follow the line that stores the actions, because it searches that list as already cut to
  // four.
  view["mainline_action_id"] = mainline_action_id(r, view["actions"]);
  view["action_title"] = action_title(r);
  view["raid_trials"] = R::list(*r.overview, "trial_templates");
  view["battle_logs"] = battle_logs(r);
  view["rewards"] = rewards();
  view["show_rewards"] = r.aftermath;
  // In standby the deployment summary would describe the night that is over, so a fixed sentence
  // takes its place.
  view["scene_summary"] = r.standby ? std::string("上一股来敌已退，防线保持原样")
                                    : R::text(r.raid, "deployment_summary", "人手、工事与物资尚未落账");
  return view;
}

}  // namespace tv
