// TechTreeSystem. Sections: the command table; texts; small helpers;
// construction and the shared rules (node state, requirements, costs,
// materials, calibration); the completion step and the effects map; the six
// commands (checks, previews, builds); research by time; the section's
// applier, initial state and rebuild on a restart.

#include "ui/gameplay/tech/TechTreeSystem.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/tech/TechTreeReadModel.h"

namespace tv {

using namespace kit;

// None of the six takes a roll or costs time.
const CommandTable<TechTreeSystem>& TechTreeSystem::command_table() {
  // Each row pairs a command type with its check, its build and an optional preview; select and
  // pause pass nullptr and have no preview. The builds dereference what the checks have proved
  // present, so a build must run only after its own check has passed on the same state.
  static const CommandTable<TechTreeSystem> table{
      {"tech.select_node", &TechTreeSystem::check_select, &TechTreeSystem::build_select, nullptr},
      {"tech.start_research", &TechTreeSystem::check_start, &TechTreeSystem::build_start,
       &TechTreeSystem::preview_start},
      {"tech.complete_research", &TechTreeSystem::check_complete, &TechTreeSystem::build_complete,
       &TechTreeSystem::preview_research},
      {"tech.accelerate_research", &TechTreeSystem::check_accelerate, &TechTreeSystem::build_accelerate,
       &TechTreeSystem::preview_research},
      {"tech.pause_research", &TechTreeSystem::check_pause, &TechTreeSystem::build_pause, nullptr},
      {"tech.apply_fireseed_insight", &TechTreeSystem::check_fireseed, &TechTreeSystem::build_fireseed,
       &TechTreeSystem::preview_fireseed},
  };
  return table;
}

namespace {

// --- Player-facing texts -------------------------------------------------------
constexpr const char* PLAIN_NAME = "法子";
// Stands in for a missing node name in the start and calibration texts; the completion, time and
// acceleration texts use PLAIN_NAME instead.
constexpr const char* THIS_NAME = "这项法子";

constexpr const char* UNKNOWN_TITLE = "知识未明";
constexpr const char* SELECT_UNKNOWN_BODY = "这条法子还没写进账图，暂时无从推演。";
constexpr const char* SELECT_UNKNOWN_EMPHASIS = "账图";
constexpr const char* START_UNKNOWN_BODY = "这条法子还没写进账图，暂时无从研究。";
constexpr const char* START_UNKNOWN_EMPHASIS = "无从研究";
constexpr const char* COMPLETE_UNKNOWN_BODY = "这条法子还没写进账图，暂时无从落地。";
constexpr const char* COMPLETE_UNKNOWN_EMPHASIS = "无从落地";
constexpr const char* KNOWN_TITLE = "已经会了";
constexpr const char* START_KNOWN_BODY = "这项法子已经刻进沈家的账本，不必重复耗心力。";
constexpr const char* COMPLETE_KNOWN_BODY = "这项法子已经刻进沈家的账本，不必重复落地。";
constexpr const char* RUNNING_TITLE = "正在推演";
constexpr const char* RUNNING_BODY = "这项法子已经摊在桌上，先把当前推演走完。";
constexpr const char* NOT_READY_TITLE = "条件未齐";
constexpr const char* THIN_TITLE = "脑中线索不够";
constexpr const char* THIN_BODY = "这项法子还差几段关键记忆，硬想只会误事。";
constexpr const char* THIN_EMPHASIS = "线索不够";
constexpr const char* SHORT_TITLE = "材料未齐";
constexpr const char* NONE_TITLE = "没有研究";
constexpr const char* COMPLETE_NONE_BODY = "桌上没有正在推演的账页，谈不上落地。";
constexpr const char* WRONG_PAGE_TITLE = "账页不对";
constexpr const char* WRONG_PAGE_BODY = "眼下摊开的不是这项法子，不能跳着落地。";
constexpr const char* UNRIPE_TITLE = "火候未到";
constexpr const char* UNRIPE_BODY = "火候未到，这项法子还没拆成村民能照做的步骤，贸然开口只会误事。";
constexpr const char* ACCELERATE_NONE_BODY = "你还没选定要推演的法子，银钱也催不出空白。";
constexpr const char* POOR_TITLE = "银钱不够";
constexpr const char* POOR_BODY = "请人试料、买纸买炭都要钱，眼下还催不起。";
constexpr const char* PAUSE_NONE_BODY = "桌上没有正在推演的账页。";
constexpr const char* CALIBRATED_TITLE = "本页已经校准";
constexpr const char* CALIBRATED_BODY = "同一项研究只能借火种校准一次，剩下的步骤仍要在烬原里亲手试出来。";
constexpr const char* CALIBRATED_EMPHASIS = "只能一次";
constexpr const char* UNFIT_TITLE = "火种不合用";
constexpr const char* UNFIT_BODY = "这件现代器物尚未入仓，或不适合校准当前研究。";
constexpr const char* UNFIT_EMPHASIS = "火种";
constexpr const char* NO_FIRESEED_TITLE = "没有可用火种";
constexpr const char* NO_FIRESEED_BODY = "先在火种库取得现代器物并让它入仓生效。";
constexpr const char* NO_FIRESEED_EMPHASIS = "火种库";

constexpr const char* SELECT_TITLE = "翻开知识页";
constexpr const char* SELECT_BODY = "你把账图翻到这一项，先看它能救哪一处急。";
constexpr const char* SELECT_EMPHASIS = "知识页";
constexpr const char* START_TITLE = "开始推演";
// A fresh start tells two versions: this one goes to the narration, START_BODY to the command's
// result. A resumed start uses RESUME_BODY for both.
constexpr const char* START_NARRATION_BODY = "你把%s写在纸上，旁人看不懂，只看见你眼里有了定数。";
constexpr const char* START_BODY = "你把%s写在纸上，先拆成古人能照做的步骤。";
constexpr const char* RESUME_TITLE = "接着推演";
constexpr const char* RESUME_BODY = "你把压在砚台下的%s重新摊开，接着先前的步骤往下推。";
constexpr const char* DROPS_NOTE = "换题会丢下%s的推演进度，已付的知识与材料不退。";
constexpr const char* TIME_LOG = "%s推演：随时间又拆出几步能让村民照做的土办法。";
constexpr const char* TIME_TITLE = "推演推进";
constexpr const char* TIME_BODY = "%s随这%d个时辰继续推进。";
constexpr const char* TIME_EMPHASIS = "%d个时辰";
constexpr const char* ACCELERATE_LOG = "%s加速：银钱换来纸炭试料，步骤又清楚几分。";
constexpr const char* ACCELERATE_TITLE = "加速推演";
constexpr const char* ACCELERATE_BODY = "你花钱买来纸炭和试料，%s离落地又近了一截。";
constexpr const char* PAUSE_TITLE = "暂缓推演";
constexpr const char* PAUSE_BODY = "你把这页先压在砚台下，等材料和人手再齐些。";
constexpr const char* PAUSE_EMPHASIS = "暂缓";
constexpr const char* RESUME_PAUSE_TITLE = "继续推演";
constexpr const char* RESUME_PAUSE_BODY = "你把账页重新摊开，继续拆解村民能照做的步骤。";
constexpr const char* RESUME_PAUSE_EMPHASIS = "继续";
constexpr const char* COMPLETE_LOG = "%s落地：%s";
constexpr const char* COMPLETE_TITLE_SUFFIX = "落地";
// complete_node picks this or COMPLETE_FAST_BODY inside a single fmt call, so both must take the
// node's name first and its effect text second.
constexpr const char* COMPLETE_BODY = "你把%s拆成古人听得懂的步骤。%s";
constexpr const char* COMPLETE_FAST_BODY = "你花钱买来纸炭和试料，连夜把%s试成了。%s";
constexpr const char* DEFAULT_EFFECT_TEXT = "这项法子会改变沈家的活路。";
constexpr const char* MANOR_DEFENSE_STATE = "现代法子已入营建账，院墙多了一分底气";
constexpr const char* CALIBRATE_LOG = "%s校准：%s把模糊步骤量成了古人也能照做的尺度。";
constexpr const char* CALIBRATE_FINISH_BODY = "%s把最后一处误差照了出来，%s已经能落地验证。";
constexpr const char* CALIBRATE_NARRATION_TITLE = "火种照进账页";
constexpr const char* CALIBRATE_NARRATION_BODY = "%s没有凭空变出成品，只把%s的试错路缩短了一截。";
constexpr const char* CALIBRATE_NARRATION_EMPHASIS = "缩短试错";
constexpr const char* CALIBRATE_TITLE = "火种校准完成";
// The 35 is written into the text rather than formatted from FIRESEED_PROGRESS, so the two have to
// be changed together. The doubled percent sign is for fmt; CALIBRATE_EMPHASIS never passes
// through fmt and has a single one.
constexpr const char* CALIBRATE_BODY = "%s把当前研究推进了35%%，成品仍要在对应系统亲手做出来。";
constexpr const char* CALIBRATE_EMPHASIS = "35%";
constexpr const char* FIRESEED_FALLBACK_NAME = "现代器物";

constexpr const char* PREVIEW_START_FALLBACK = "研究";
constexpr const char* PREVIEW_RESEARCH_TITLE = "当前研究";
constexpr const char* PREVIEW_RUNNING_BODY = "账页上已有研究在推进。";
constexpr const char* PREVIEW_READY_BODY = "这项法子已经能落地。";
constexpr const char* PREVIEW_FIRESEED_TITLE = "以火种校准";
constexpr const char* PREVIEW_FIRESEED_BODY = "把现代器物的尺度与观察法译成当前工艺步骤。";
constexpr const char* RESUME_COST_TEXT = "已付过 · 接着推演";

constexpr const char* HINT_TECH = "先悟透%s（%s）";
constexpr const char* HINT_TECH_FALLBACK = "前置法子";
constexpr const char* HINT_PRESTIGE = "村里还没相信你";
constexpr const char* HINT_STORY_DEFAULT = "还缺一条剧情线索";
constexpr const char* HINT_ITEM = "还缺%s";
constexpr const char* HINT_BUILD = "%s要立起来";
constexpr const char* HINT_BUILD_LEVEL = "%s要升到%d级";
constexpr const char* HINT_BUILDING_FALLBACK = "建筑";
constexpr const char* HINT_MANOR_ANY = "先把外防线立起来";
constexpr const char* HINT_ALL_MET = "条件已齐，可以推演。";
constexpr const char* CATEGORY_FALLBACK = "现代知识";
constexpr const char* MATERIAL_FALLBACK = "未命名材料";
constexpr const char* MISSING_HINT = "这项法子还缺%s，先去仓里或荒地把料凑齐。";
constexpr const char* MATERIALS_READY_HINT = "材料已经齐了，只差你下定心。";
constexpr const char* COST_KNOWLEDGE = "知识点 %d";
constexpr const char* COST_HOURS = "推演 %d 时辰";
constexpr const char* COST_MATERIALS = "备齐几样土料";
constexpr const char* COST_NONE = "无需额外消耗";

// The fixed Chinese names of materials that recipes of old wrote by name.
const std::vector<std::pair<const char*, const char*>>& FIXED_MATERIAL_NAMES() {
  // Several names may lead to one item, as 木材 and 木柴 both do to wood_bundle. These rows are the
  // weakest aliases: the constructor loads them first, and the catalogue may overwrite them.
  static const std::vector<std::pair<const char*, const char*>> rows = {
      {"草木灰", "wood_ash"},  {"粪肥", "manure"},      {"木桶", "water_bucket"}, {"麻绳", "moldy_rope"},
      {"木材", "wood_bundle"}, {"木柴", "wood_bundle"}, {"废铁", "scrap_iron"},   {"石料", "stone_chunk"},
      {"黏土", "clay_lump"},   {"木炭", "charcoal"},    {"骨粉", "bone_meal"},    {"油脂", "tallow"},
      {"石灰石", "limestone"}, {"细砂", "fine_sand"},   {"碎石", "stone_chip"},   {"硝石", "saltpeter"},
      {"硫磺", "sulfur"},
  };
  return rows;
}

// --- Small helpers ----------------------------------------------------------------

std::string node_id_of(const Value& node) { return member_text(node, "id"); }

bool completed(const Value& section, const std::string& id) {
  return list_has_text(value_ref(section, "completed_nodes"), id);
}

// An empty id is how the section says that no research is under way; complete_node writes it back
// to that when a node lands.
std::string current_of(const Value& section) { return member_text(section, "current_research_id"); }

// Progress is a fraction of the whole research, from 0.0 to 1.0, not a count of 时辰.
double progress_of(const Value& section) { return get_float(section, "progress", 0.0); }

// The research line's buttons are titled "当前研究" greyed out or not; the
// line under it says how far the research stands.
std::string research_line(const Value& section) {
  return progress_of(section) < 1.0 ? PREVIEW_RUNNING_BODY : PREVIEW_READY_BODY;
}

// Gives a refusal the same title and status line that preview_research writes for an allowed
// command, so the button reads alike in both cases. An empty verdict means allowed and passes
// through untouched.
Verdict on_research_line(Verdict verdict, const Value& section) {
  if (!verdict) return verdict;
  return with_preview_words(std::move(*verdict), PREVIEW_RESEARCH_TITLE, research_line(section));
}

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

// A node that names no unlock of its own gets "tech_" plus its id, so a node `kiln` unlocks
// `tech_kiln`. rebirth_state_from_unlocks looks for that prefix, so changing it here would cut
// restarts off from what was learned.
std::string unlock_of(const Value& node) {
  return member_text_or(dict_ref(node, "effects"), "unlock", "tech_" + node_id_of(node));
}

// The newest line comes first. The log is rebuilt from the new line and then the old ones until
// RESEARCH_LOG_LIMIT is reached, so the oldest entries fall off the end.
void push_log(Value& section, const std::string& line) {
  Value log = Value::array();
  log.push_back(line);
  for (const Value& entry : array_ref(section, "research_log")) {
    if (static_cast<int64_t>(log.size()) >= TechTreeSystem::RESEARCH_LOG_LIMIT) break;
    log.push_back(entry);
  }
  section["research_log"] = std::move(log);
}

Value narration(const std::string& title, const std::string& body, Value emphasis) {
  return Value{{"title", title}, {"body", body}, {"emphasis", std::move(emphasis)}};
}

// A building that is absent from the levels counts as level 0, the same as one not yet built.
int64_t building_level(const Value& state, const std::string& id) {
  return get_int(dict_ref(dict_ref(state, "manor"), "building_levels"), id, 0);
}

// A blank flag name is never set, so a `story_flag` requirement left blank keeps its node locked.
bool flag_set(const Value& state, const std::string& flag) {
  return !flag.empty() && get_bool(dict_ref(state, "story_flags"), flag);
}

}  // namespace

// ============================================================================
// Construction and the shared rules
// ============================================================================

TechTreeSystem::TechTreeSystem(const Value& tech_data, const Value& item_catalog)
    : _data(tech_data.is_object() ? tech_data : Value::object()),
      _index(Value::object()),
      _aliases(Value::object()),
      _names(Value::object()),
      _rows(std::make_shared<RowsSlot>()) {
  // Makes `nodes` an array whatever the data held, so the positions stored in `_index` below
  // always refer to a real list.
  if (!value_ref(_data, "nodes").is_array()) _data["nodes"] = Value::array();
  const Value& list = array_ref(_data, "nodes");
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string id = node_id_of(list[i]);
    // Positions are those in the full list, counting the entries skipped here, because node() uses
    // them to index that list directly. When two nodes share an id, the later one is the one
    // found.
    if (list[i].is_object() && !id.empty()) _index[id] = static_cast<int64_t>(i);
  }
  // Aliases are laid down from weakest to strongest, each step overwriting the one before: the
  // fixed names, the catalogue's legacy aliases, then each item's own id and display name.
  // Changing the order would let an old alias hide a current item.
  for (const auto& [name, id] : FIXED_MATERIAL_NAMES()) _aliases[name] = id;
  for (const auto& [alias, id] : dict_ref(item_catalog, "legacy_aliases").items()) {
    if (id.is_string()) _aliases[alias] = id;
  }
  for (const Value& item : array_ref(item_catalog, "items")) {
    const std::string id = member_text(item, "id");
    if (!item.is_object() || id.empty()) continue;
    // The name registered as an alias is the one shown to the player, not the raw catalogue name,
    // so material_name and material_item_id agree on it.
    const std::string name = PlayerFacingNames::display_name(id, get_string(item, "name"));
    _aliases[id] = id;
    _aliases[name] = id;
    _names[id] = name;
  }
}

// Returns a pointer into `_data`, or nullptr for an unknown id. Empty ids are never indexed, so
// looking up "no current research" also gives nullptr, and callers rely on that.
const Value* TechTreeSystem::node(const std::string& id) const {
  const Value* at = find(_index, id);
  if (at == nullptr) return nullptr;
  return &array_ref(_data, "nodes")[static_cast<size_t>(as_int(*at))];
}

// Hands back a copy that the builders can edit freely before sending it out as `tech_change`. A
// section that is missing, empty or not an object is replaced by the initial state, so a state
// without one still works.
Value TechTreeSystem::section_of(const Value& state) const {
  const Value* section = find(state, "tech_tree");
  if (section != nullptr && section->is_object() && !section->empty()) return *section;
  return initial_state();
}

// Accepts a null node, so callers can pass the result of node() straight in and still get a
// readable name.
std::string TechTreeSystem::node_name(const Value* n, const char* fallback) const {
  const std::string name = n != nullptr ? member_text(*n, "name") : "";
  return name.empty() ? fallback : name;
}

// The tests run in order of strength: completed, then under way, then shelved, then requirements.
// "available" says nothing about price; knowledge and materials are tested apart, in check_start
// and can_afford, so a node can be available and still be refused.
std::string TechTreeSystem::node_state(const Value& state, const Value& section, const Value& n) const {
  const std::string id = node_id_of(n);
  if (completed(section, id)) return "unlocked";
  if (!id.empty() && current_of(section) == id) return "researching";
  // A shelved research is paid for: it can always be taken up again.
  if (shelved_progress(section, id)) return "available";
  return requirements_met(state, section, n) ? "available" : "locked";
}

// A stored prestige of zero or more is used as it is. Otherwise it is derived from the village's
// attitude plus an offset, floored at 0: with an offset of 50, an attitude of -30 gives 20 and one
// of -60 gives 0.
int64_t TechTreeSystem::prestige_for_requirements(const Value& state) const {
  const Value* prestige = find(state, "prestige");
  if (prestige != nullptr && is_number(*prestige) && as_int(*prestige) >= 0) return as_int(*prestige);
  const int64_t offset = get_int(_data, "prestige_offset", DEFAULT_PRESTIGE_OFFSET);
  return std::max<int64_t>(0, get_int(state, "village_attitude", -30) + offset);
}

// Every kind of requirement present must hold, and a kind that is absent is skipped, so a node
// without requirements passes. requirement_hint repeats the same tests to explain a failure; a new
// kind has to be added to both, or a locked node would claim that its conditions are met.
bool TechTreeSystem::requirements_met(const Value& state, const Value& section, const Value& n) const {
  const Value& req = dict_ref(n, "requirements");
  if (const Value* tech = find(req, "tech")) {
    for (const std::string& id : id_list(*tech)) {
      if (!completed(section, id)) return false;
    }
  }
  if (const Value* prestige = find(req, "prestige");
      prestige != nullptr && prestige_for_requirements(state) < as_int(*prestige))
    return false;
  if (has(req, "story_flag") && !flag_set(state, member_text(req, "story_flag"))) return false;
  if (const Value* any = find(req, "story_flag_any")) {
    // One set flag out of the list is enough. A list that is present but empty has no flag to
    // satisfy it, so it blocks the node rather than being ignored; `manor_any` behaves the same
    // way.
    const std::vector<std::string> flags = id_list(*any);
    if (std::none_of(flags.begin(), flags.end(), [&](const std::string& f) { return flag_set(state, f); }))
      return false;
  }
  // Items are only required to be in stock here. What a start really takes comes from the node's
  // `cost`, in build_start.
  for (const auto& [key, count] : dict_ref(req, "item").items()) {
    if (inventory_amount(state, key, material_item_id(key)) < as_int(count)) return false;
  }
  for (const auto& [building, level] : dict_ref(req, "manor_building").items()) {
    if (building_level(state, building) < as_int(level)) return false;
  }
  if (const Value* any = find(req, "manor_any")) {
    const std::vector<std::string> buildings = id_list(*any);
    if (std::none_of(buildings.begin(), buildings.end(),
                     [&](const std::string& b) { return building_level(state, b) > 0; }))
      return false;
  }
  return true;
}

// Unlike requirements_met, which stops at the first failure, this walks through every requirement
// and gathers one phrase for each that is unmet. The phrases are joined into a single sentence for
// the refusal's body.
std::string TechTreeSystem::requirement_hint(const Value& state, const Value& section, const Value& n) const {
  const Value& req = dict_ref(n, "requirements");
  std::vector<std::string> hints;
  if (const Value* tech = find(req, "tech")) {
    for (const std::string& id : id_list(*tech)) {
      if (completed(section, id)) continue;
      const Value* parent = node(id);
      const std::string category = parent != nullptr ? member_text(*parent, "category") : "";
      hints.push_back(fmt(HINT_TECH, node_name(parent, HINT_TECH_FALLBACK), category_name(category)));
    }
  }
  if (const Value* prestige = find(req, "prestige");
      prestige != nullptr && prestige_for_requirements(state) < as_int(*prestige))
    hints.emplace_back(HINT_PRESTIGE);
  // The node's own story hint serves both the single flag and the any-of list, so a node failing
  // both shows the same phrase twice.
  const std::string story_hint = member_text_or(req, "story_hint", HINT_STORY_DEFAULT);
  if (has(req, "story_flag") && !flag_set(state, member_text(req, "story_flag"))) hints.push_back(story_hint);
  if (const Value* any = find(req, "story_flag_any")) {
    const std::vector<std::string> flags = id_list(*any);
    if (std::none_of(flags.begin(), flags.end(), [&](const std::string& f) { return flag_set(state, f); }))
      hints.push_back(story_hint);
  }
  for (const auto& [key, count] : dict_ref(req, "item").items()) {
    if (inventory_amount(state, key, material_item_id(key)) < as_int(count))
      hints.push_back(fmt(HINT_ITEM, material_name(key)));
  }
  for (const auto& [building, level] : dict_ref(req, "manor_building").items()) {
    if (building_level(state, building) >= as_int(level)) continue;
    const std::string name = PlayerFacingNames::display_name(building, "", HINT_BUILDING_FALLBACK);
    // Level 1 or less reads as "build it", anything higher as "raise it to": a required level of 1
    // gives 要立起来, a level of 3 gives 要升到3级.
    hints.push_back(as_int(level) <= 1 ? fmt(HINT_BUILD, name) : fmt(HINT_BUILD_LEVEL, name, as_int(level)));
  }
  if (const Value* any = find(req, "manor_any")) {
    const std::vector<std::string> buildings = id_list(*any);
    if (std::none_of(buildings.begin(), buildings.end(),
                     [&](const std::string& b) { return building_level(state, b) > 0; }))
      hints.emplace_back(HINT_MANOR_ANY);
  }
  // Reached with no phrase only when each test passed, so this text doubles as the hint for a node
  // that is ready.
  if (hints.empty()) return HINT_ALL_MET;
  return join(hints, "，") + "。";
}

int64_t TechTreeSystem::knowledge_cost(const Value& n) {
  return get_int(dict_ref(n, "cost"), "knowledge", 0);
}

// Never less than 1, because advance_time_effects divides by it. A node with no hours, or with
// zero, therefore takes one 时辰.
int64_t TechTreeSystem::duration(const Value& n) {
  return std::max<int64_t>(1, get_int(dict_ref(n, "cost"), "hours", 1));
}

// The keys are as the data wrote them: item ids, legacy aliases or Chinese names. Pass them
// through material_item_id before touching the inventory.
const Value& TechTreeSystem::materials_of(const Value& n) {
  return dict_ref(dict_ref(n, "cost"), "materials");
}

std::string TechTreeSystem::cost_text(const Value& n) const {
  std::vector<std::string> parts;
  if (knowledge_cost(n) > 0) parts.push_back(fmt(COST_KNOWLEDGE, knowledge_cost(n)));
  // Reads the raw hours with 0 as the default, not duration(), so a node that states no hours
  // shows no time in its cost although it still takes one 时辰.
  const int64_t hours = get_int(dict_ref(n, "cost"), "hours", 0);
  if (hours > 0) parts.push_back(fmt(COST_HOURS, hours));
  if (!materials_of(n).empty()) parts.emplace_back(COST_MATERIALS);
  return parts.empty() ? COST_NONE : join(parts, " · ");
}

// A key with no alias is returned unchanged and treated as an item id, so an item missing from the
// catalogue can still be counted and paid.
std::string TechTreeSystem::material_item_id(const std::string& key) const {
  const Value* id = find(_aliases, key);
  return id != nullptr && id->is_string() ? id->get<std::string>() : key;
}

// Tries the catalogue name of the resolved item first. Only when there is none is the raw key
// offered to safe_label, with a generic label as the last resort.
std::string TechTreeSystem::material_name(const std::string& key) const {
  const Value* name = find(_names, material_item_id(key));
  if (name != nullptr && name->is_string()) return name->get<std::string>();
  return PlayerFacingNames::safe_label(key, MATERIAL_FALLBACK);
}

int64_t TechTreeSystem::inventory_amount(const Value& state, const std::string& key,
                                         const std::string& item_id) {
  const Value& inventory = dict_ref(state, "inventory");
  // An entry under the resolved id decides alone, even at zero; the key as written is tried only
  // when that entry is absent. The two are never added: with `wood_bundle` at 0 and 木材 at 5, the
  // key 木材 counts as 0.
  if (const Value* held = find(inventory, item_id)) return as_int(*held);
  return get_int(inventory, key, 0);
}

bool TechTreeSystem::materials_sufficient(const Value& state, const Value& n) const {
  for (const auto& [key, count] : materials_of(n).items()) {
    if (inventory_amount(state, key, material_item_id(key)) < as_int(count)) return false;
  }
  return true;
}

// A shelved research was paid for when it was first started, so it is affordable whatever the
// stock. check_start applies the same exemption before it looks at knowledge and materials.
bool TechTreeSystem::can_afford(const Value& state, const Value& section, const Value& n) const {
  if (shelved_progress(section, node_id_of(n))) return true;
  return get_int(section, "knowledge_points", 0) >= knowledge_cost(n) && materials_sufficient(state, n);
}

std::string TechTreeSystem::missing_material_hint(const Value& state, const Value& n) const {
  std::vector<std::string> missing;
  for (const auto& [key, count] : materials_of(n).items()) {
    if (inventory_amount(state, key, material_item_id(key)) < as_int(count))
      missing.push_back(material_name(key));
  }
  if (missing.empty()) return MATERIALS_READY_HINT;
  return fmt(MISSING_HINT, join(missing, "、"));
}

std::string TechTreeSystem::effect_text(const Value& n) const {
  return member_text_or(dict_ref(n, "effects"), "effect_text", DEFAULT_EFFECT_TEXT);
}

std::string TechTreeSystem::category_name(const std::string& category_id) const {
  for (const Value& category : array_ref(_data, "categories")) {
    // The test for an empty id keeps a node without a category from matching a category record
    // that has no id either; both then read as the fallback name.
    if (!category_id.empty() && member_text(category, "id") == category_id)
      return member_text_or(category, "name", CATEGORY_FALLBACK);
  }
  return CATEGORY_FALLBACK;
}

// An empty result means the node isn't shelved, while 0.0 means it is shelved with nothing done
// yet. Test for presence, not for the number: a shelf at 0.0 still makes the start free. The saved
// value is clamped to between 0 and 1.
std::optional<double> TechTreeSystem::shelved_progress(const Value& section, const std::string& node_id) {
  const Value* progress = find(dict_ref(section, "shelved_research"), node_id);
  if (progress == nullptr || node_id.empty()) return std::nullopt;
  return clamp01(as_float(*progress));
}

int64_t TechTreeSystem::accelerate_base_cost() const {
  return get_int(_data, "accelerate_silver_cost", DEFAULT_ACCELERATE_SILVER_COST);
}

double TechTreeSystem::accelerate_progress() const {
  return get_float(_data, "accelerate_progress", DEFAULT_ACCELERATE_PROGRESS);
}

// The base price plus a quarter of the node's knowledge cost, rounded: with a base of 40 and a
// cost of 12 it is 40 + 3 = 43. A null node pays the base alone. The check, the build and the
// preview all ask here, so the price shown is the price taken.
int64_t TechTreeSystem::accelerate_price(const Value* n) const {
  const int64_t knowledge = n != nullptr ? knowledge_cost(*n) : 0;
  return accelerate_base_cost() + round_to_int(static_cast<double>(knowledge) * 0.25);
}

// Finds the item that would calibrate the current research: the first in the node's own list that
// the player has. Nothing is returned when no research is under way, when this node was calibrated
// before, or when the node lists no items.
std::optional<TechTreeSystem::FireseedItem> TechTreeSystem::fireseed_item(const Value& state,
                                                                          const Value& section) const {
  const std::string current = current_of(section);
  if (current.empty() || list_has_text(value_ref(section, "fireseed_insight_nodes"), current))
    return std::nullopt;
  const Value* n = node(current);
  const Value* items = n != nullptr ? find(*n, "fireseed_calibration_items") : nullptr;
  if (items == nullptr || !items->is_array()) return std::nullopt;
  for (const Value& entry : *items) {
    const std::string id = text_of(entry);
    if (id.empty()) continue;
    // An item counts whether it lies in the inventory or is present among `xinhuo_buffs`.
    // Calibration only needs it to be there; build_fireseed takes nothing away.
    if (get_float(dict_ref(state, "inventory"), id) > 0.0 ||
        get_float(dict_ref(state, "xinhuo_buffs"), id) > 0.0) {
      const std::string name = material_name(id);
      // material_name answers an unknown id with the generic material label, which would read
      // oddly in a calibration text, so that one label is swapped for a more fitting one.
      return FireseedItem{id, name == MATERIAL_FALLBACK ? FIRESEED_FALLBACK_NAME : name};
    }
  }
  return std::nullopt;
}

// ============================================================================
// Completion and the effects map
// ============================================================================

Value TechTreeSystem::effects_from_completed(const Value& completed_ids) const {
  // The map is always rebuilt from the whole list of completed nodes, never patched, so it can't
  // drift from that list. Ids the data no longer holds and nodes without an `effect_key`
  // contribute nothing.
  Value out = Value::object();
  if (!completed_ids.is_array()) return out;
  for (const Value& entry : completed_ids) {
    const std::string id = text_of(entry);
    const Value* n = node(id);
    if (n == nullptr) continue;
    const Value& effects = dict_ref(*n, "effects");
    const std::string key = member_text(effects, "effect_key");
    if (key.empty()) continue;
    const std::string module = member_text(effects, "module");
    Value value = get_value(effects, "effect_value");
    Value tags = Value::array();
    auto add_tag = [&tags](const std::string& tag) {
      if (!tag.empty() && !list_has_text(tags, tag)) tags.push_back(tag);
    };
    const Value* earlier = find(out, key);
    // Numeric effects under one key add up: nodes giving 0.1 and 0.2 leave 0.3, with the tags of
    // both. A value that isn't a number replaces the earlier one instead, and the earlier tags go
    // with it.
    if (earlier != nullptr && is_number(value)) {
      value = as_float(get_value(*earlier, "value")) + as_float(value);
      for (const Value& tag : array_ref(*earlier, "tags")) add_tag(text_of(tag));
    }
    for (const Value& tag : array_ref(effects, "tags")) add_tag(text_of(tag));
    add_tag(module);
    add_tag(id);
    add_tag(key);
    // Only the value and the tags carry over from earlier nodes. The text, module and unlock are
    // those of the last completed node with this key, so the order of completion shows here.
    out[key] =
        Record(6)("effect_key", key)("text", member_text(effects, "effect_text"))("value", std::move(value))(
            "module", module)("tags", std::move(tags))("unlock", unlock_of(*n))
            .v;
  }
  return out;
}

// The last word on whether a node may land: it must exist and not be completed already.
// complete_node asks it, and the checks ask it whenever their command would finish the research,
// so a check can't promise a completion that the build then refuses.
Verdict TechTreeSystem::completion_refusal(const Value& section, const std::string& node_id) const {
  if (node(node_id) == nullptr)
    return refusal(UNKNOWN_TITLE, COMPLETE_UNKNOWN_BODY, words({COMPLETE_UNKNOWN_EMPHASIS}));
  if (completed(section, node_id)) return refusal(KNOWN_TITLE, COMPLETE_KNOWN_BODY);
  return {};
}

// The single path by which a node lands, shared by the complete command, acceleration, calibration
// and passing time. It works on the section it is given, not the one in the state, so whatever the
// caller has already changed in it is kept in the result.
Value TechTreeSystem::complete_node(const Value& /*state*/, const Value& section_in,
                                    const std::string& node_id, bool accelerated) const {
  if (const Verdict verdict = completion_refusal(section_in, node_id)) return refused(*verdict);
  const Value& n = *node(node_id);
  const std::string name = node_name(&n, PLAIN_NAME);
  const std::string text = effect_text(n);
  Value section = section_in;
  Value done = get_array(section, "completed_nodes");
  done.push_back(node_id);
  section["completed_nodes"] = done;
  section["current_research_id"] = "";
  section["selected_node_id"] = node_id;
  section["progress"] = 1.0;
  section["paused"] = false;
  // Comes after the new node has joined the list, so the map passed on to the farm, market or
  // manor below already includes it.
  section["effects"] = effects_from_completed(done);
  push_log(section, fmt(COMPLETE_LOG, name, text));

  const std::string title = name + COMPLETE_TITLE_SUFFIX;
  const std::string body = fmt(accelerated ? COMPLETE_FAST_BODY : COMPLETE_BODY, name, text);
  Value effects = Value::object();
  // The section is copied rather than moved, because its effects map is read again below for the
  // module changes.
  effects["tech_change"] = section;
  effects["unlock"] = unlock_of(n);
  effects["narration"] = narration(title, body, words({name}));
  const Value& node_effects = dict_ref(n, "effects");
  // Items the node grants on landing. This is a gain only: the materials were taken when the
  // research was started.
  if (const Value& gift = dict_ref(node_effects, "inventory_change"); !gift.empty())
    effects["inventory_change"] = gift;
  const std::string module = member_text(node_effects, "module");
  // Farm, market and manor each get the whole effects map in their own change; a node of another
  // module changes the tech section alone. The farm also gets a field of its own for the keys
  // tested below, and a missing value there is sent as 0.0.
  if (module == "farm") {
    Value farm = Value{{"soil_bonus_text", text}, {"tech_effects", section["effects"]}};
    const std::string key = member_text(node_effects, "effect_key");
    const Value* value = find(node_effects, "effect_value");
    if (key == "farm_yield_bonus") farm["yield_bonus"] = value != nullptr ? *value : Value(0.0);
    if (key == "drought_water_saving") farm["water_saving"] = value != nullptr ? *value : Value(0.0);
    if (key == "alkali_soil_control" || key == "soil_recovery" || key == "modern_crop_seeded")
      farm["crop_resilience"] = text;
    effects["farm_change"] = std::move(farm);
  } else if (module == "market") {
    effects["market_change"] = Value{{"tech_effects", section["effects"]}};
  } else if (module == "manor") {
    effects["manor_change"] =
        Value{{"tech_effects", section["effects"]}, {"defense_state", MANOR_DEFENSE_STATE}};
  }
  return accepted(std::move(effects), success_result(title, body, words({name})));
}

// ============================================================================
// The commands
// ============================================================================

Verdict TechTreeSystem::check_select(const Value& /*state*/, const Value& command) const {
  if (node(member_text(command, "node_id")) == nullptr)
    return refusal(UNKNOWN_TITLE, SELECT_UNKNOWN_BODY, words({SELECT_UNKNOWN_EMPHASIS}));
  return {};
}

Value TechTreeSystem::build_select(const Value& /*state*/, const Value& command, Value& /*rolls*/) const {
  // One key is enough, since apply_section_change merges it into the section and leaves the rest,
  // including a research under way, as it was.
  Value effects = Value{{"tech_change", Value{{"selected_node_id", member_text(command, "node_id")}}}};
  return accepted(std::move(effects), success_result(SELECT_TITLE, SELECT_BODY, words({SELECT_EMPHASIS})));
}

// The node is the command's own node_id: a start never falls back to the selection.
Verdict TechTreeSystem::check_start(const Value& state, const Value& command) const {
  const Value* n = node(member_text(command, "node_id"));
  if (n == nullptr) return refusal(UNKNOWN_TITLE, START_UNKNOWN_BODY, words({START_UNKNOWN_EMPHASIS}));
  const Value section = section_of(state);
  // The order decides which reason the player reads: already known, already running, requirements,
  // knowledge, and last materials. A shelved node leaves before the two costs because they were
  // paid earlier.
  const std::string node_state_now = node_state(state, section, *n);
  if (node_state_now == "unlocked") return refusal(KNOWN_TITLE, START_KNOWN_BODY);
  if (node_state_now == "researching") return refusal(RUNNING_TITLE, RUNNING_BODY);
  if (node_state_now != "available") return refusal(NOT_READY_TITLE, requirement_hint(state, section, *n));
  if (shelved_progress(section, node_id_of(*n))) return {};
  if (get_int(section, "knowledge_points", 0) < knowledge_cost(*n))
    return refusal(THIN_TITLE, THIN_BODY, words({THIN_EMPHASIS}));
  if (!materials_sufficient(state, *n)) return refusal(SHORT_TITLE, missing_material_hint(state, *n));
  return {};
}

// Relies on check_start for a node that exists and can be paid for. It sends back the whole
// section plus, for a fresh start, an inventory change with the materials taken.
Value TechTreeSystem::build_start(const Value& state, const Value& command, Value& /*rolls*/) const {
  const std::string id = member_text(command, "node_id");
  const Value& n = *node(id);
  const std::string name = node_name(&n, THIS_NAME);
  Value section = section_of(state);
  Value shelf = get_dict(section, "shelved_research");
  // Read while the node is still on the shelf. Its presence decides everything that follows: the
  // starting progress, whether anything is paid and which texts are told.
  const std::optional<double> resume = shelved_progress(section, id);
  // A research under way on another node is dropped with its progress, and
  // what was paid for it is not refunded. Only shelves kept in older saves
  // still resume.
  shelf.erase(id);
  section["selected_node_id"] = id;
  section["current_research_id"] = id;
  section["progress"] = resume.value_or(0.0);
  section["paused"] = false;
  section["shelved_research"] = std::move(shelf);

  // A resumed research was paid for when it was first started.
  Value paid = Value::object();
  if (!resume) {
    section["knowledge_points"] = get_int(section, "knowledge_points", 0) - knowledge_cost(n);
    for (const auto& [key, count] : materials_of(n).items()) {
      const std::string item = material_item_id(key);
      // Amounts are negative, as this is a change to the stock. They gather under the resolved id,
      // so two keys naming one item make one entry: 2 of one and 3 of the other give -5.
      paid[item] = get_int(paid, item, 0) - as_int(count);
    }
  }
  Value effects = Value{{"tech_change", std::move(section)}};
  if (!paid.empty()) effects["inventory_change"] = std::move(paid);
  const std::string title = resume ? RESUME_TITLE : START_TITLE;
  const std::string told = resume ? fmt(RESUME_BODY, name) : fmt(START_NARRATION_BODY, name);
  const std::string body = resume ? fmt(RESUME_BODY, name) : fmt(START_BODY, name);
  effects["narration"] = narration(title, told, words({name}));
  return accepted(std::move(effects), success_result(title, body, words({name})));
}

// The node's name and summary while it can be started (a refused start shows
// its refusal); its cost, state and what it drops either way.
Value TechTreeSystem::preview_start(const Value& state, const Value& command, const Verdict& verdict) const {
  const Value* n = node(member_text(command, "node_id"));
  if (n == nullptr) return Value::object();
  const Value section = section_of(state);
  const std::string node_state_now = node_state(state, section, *n);
  const bool resumes = shelved_progress(section, node_id_of(*n)).has_value();
  // Starting this node drops the research under way: the preview names it.
  const std::string previous = current_of(section);
  // Filled even when the start is refused, so the player can see what a change of topic would
  // lose. It stays empty when nothing is under way or when this node is itself the current one.
  const std::string drops = !previous.empty() && previous != node_id_of(*n)
                                ? fmt(DROPS_NOTE, node_name(node(previous), THIS_NAME))
                                : "";
  Value out{{"blocked", verdict.has_value()}};
  if (!verdict) {
    out["title"] = node_name(n, PREVIEW_START_FALLBACK);
    out["body"] = member_text(*n, "summary");
  }
  // A resumable node shows that it is already paid instead of its price, in line with build_start,
  // which charges nothing for it.
  out["cost"] = resumes ? RESUME_COST_TEXT : cost_text(*n);
  out["state"] = node_state_now;
  out["drops_research_text"] = drops;
  return out;
}

// A completion may leave out the node and then means the research under way. A given node is still
// compared with the current one in complete_verdict, so naming another can't land it.
std::string TechTreeSystem::complete_target(const Value& section, const Value& command) {
  const std::string given = member_text(command, "node_id");
  return given.empty() ? current_of(section) : given;
}

Verdict TechTreeSystem::check_complete(const Value& state, const Value& command) const {
  const Value section = section_of(state);
  return on_research_line(complete_verdict(section, command), section);
}

Verdict TechTreeSystem::complete_verdict(const Value& section, const Value& command) const {
  const std::string target = complete_target(section, command);
  if (target.empty()) return refusal(NONE_TITLE, COMPLETE_NONE_BODY);
  if (target != current_of(section)) return refusal(WRONG_PAGE_TITLE, WRONG_PAGE_BODY);
  // Compared with exactly 1.0, as in research_line, so the button says "ready to land" just when
  // this test lets the command through.
  if (progress_of(section) < 1.0) return refusal(UNRIPE_TITLE, UNRIPE_BODY);
  return completion_refusal(section, target);
}

Value TechTreeSystem::build_complete(const Value& state, const Value& command, Value& /*rolls*/) const {
  const Value section = section_of(state);
  return complete_node(state, section, complete_target(section, command), false);
}

// Serves both the complete and the accelerate buttons. When refused it leaves out the title and
// body, because on_research_line has already put them on the refusal.
Value TechTreeSystem::preview_research(const Value& state, const Value& command,
                                       const Verdict& verdict) const {
  const Value section = section_of(state);
  Value out = Value{{"blocked", verdict.has_value()}};
  if (!verdict) {
    out["title"] = PREVIEW_RESEARCH_TITLE;
    out["body"] = research_line(section);
  }
  // What the acceleration will really take, surcharge included.
  if (text_ref(command, "type") == "tech.accelerate_research" && !current_of(section).empty())
    out["price_wen"] = accelerate_price(node(current_of(section)));
  return out;
}

// A research whose node the data no longer holds can never land: paying to
// hurry it would be money thrown away.
Verdict TechTreeSystem::check_accelerate(const Value& state, const Value& /*command*/) const {
  const Value section = section_of(state);
  return on_research_line(accelerate_verdict(state, section), section);
}

Verdict TechTreeSystem::accelerate_verdict(const Value& state, const Value& section) const {
  const std::string current = current_of(section);
  if (current.empty()) return refusal(NONE_TITLE, ACCELERATE_NONE_BODY);
  const Value* n = node(current);
  // The node is unknown at this point, so completion_refusal is sure to refuse, with the "unknown"
  // text.
  if (n == nullptr) return completion_refusal(section, current);
  if (get_int(dict_ref(state, "market"), "silver_wen", 0) < accelerate_price(n))
    return refusal(POOR_TITLE, POOR_BODY);
  // Repeats the sum build_accelerate makes: if this push would finish the research, the landing
  // must be allowed as well. Keep the two in step, or silver could be taken for a completion that
  // is then refused.
  if (clamp01(progress_of(section) + accelerate_progress()) >= COMPLETION_THRESHOLD)
    return completion_refusal(section, current);
  return {};
}

Value TechTreeSystem::build_accelerate(const Value& state, const Value& /*command*/, Value& /*rolls*/) const {
  Value section = section_of(state);
  const std::string current = current_of(section);
  const Value* n = node(current);
  const std::string name = node_name(n, PLAIN_NAME);
  const int64_t price = accelerate_price(n);
  // Starts from the whole market section, so the change sent out carries every market field along
  // with the reduced silver.
  Value market = get_dict(state, "market");
  market["silver_wen"] = get_int(market, "silver_wen", 0) - price;
  const double next = clamp01(progress_of(section) + accelerate_progress());
  if (next >= COMPLETION_THRESHOLD) {
    section["progress"] = 1.0;
    Value out = complete_node(state, section, current, true);
    Value& effects = out["effects"];
    // One market change both pays and carries a market node's effects.
    if (const Value* change = find(effects, "market_change")) {
      // The completion's fields are laid over the paid market. complete_node puts only
      // `tech_effects` there, so the reduced silver survives; a `silver_wen` added there would
      // undo the payment.
      for (const auto& [key, value] : change->items()) market[key] = value;
    }
    effects["market_change"] = std::move(market);
    return out;
  }
  section["progress"] = next;
  // Paying to hurry a paused research also sets it going again.
  section["paused"] = false;
  push_log(section, fmt(ACCELERATE_LOG, name));
  const std::string body = fmt(ACCELERATE_BODY, name);
  Value effects = Value{{"tech_change", std::move(section)},
                        {"market_change", std::move(market)},
                        {"narration", narration(ACCELERATE_TITLE, body, words({name}))}};
  return accepted(std::move(effects), success_result(ACCELERATE_TITLE, body, words({name})));
}

Verdict TechTreeSystem::check_pause(const Value& state, const Value& /*command*/) const {
  if (current_of(section_of(state)).empty()) return refusal(NONE_TITLE, PAUSE_NONE_BODY);
  return {};
}

// One command both pauses and resumes, by flipping the flag. Progress is left alone;
// advance_time_effects simply skips a paused research.
Value TechTreeSystem::build_pause(const Value& state, const Value& /*command*/, Value& /*rolls*/) const {
  Value section = section_of(state);
  const bool was_paused = get_bool(section, "paused");
  section["paused"] = !was_paused;
  Value result = was_paused
                     ? success_result(RESUME_PAUSE_TITLE, RESUME_PAUSE_BODY, words({RESUME_PAUSE_EMPHASIS}))
                     : success_result(PAUSE_TITLE, PAUSE_BODY, words({PAUSE_EMPHASIS}));
  return accepted(Value{{"tech_change", std::move(section)}}, std::move(result));
}

Verdict TechTreeSystem::check_fireseed(const Value& state, const Value& command) const {
  const Value section = section_of(state);
  const std::string current = current_of(section);
  // Must come before the item is looked up: fireseed_item also returns nothing for a calibrated
  // node, and the player would then be told to fetch an item instead of that the one use is spent.
  if (!current.empty() && list_has_text(value_ref(section, "fireseed_insight_nodes"), current))
    return refusal(CALIBRATED_TITLE, CALIBRATED_BODY, words({CALIBRATED_EMPHASIS}));
  const std::optional<FireseedItem> item = fireseed_item(state, section);
  const std::string asked = member_text(command, "item_id");
  // A named item must be the very one fireseed_item picks, the first held in the node's list.
  // Another held item further down that list is turned away too.
  if (!asked.empty() && (!item || item->id != asked))
    return refusal(UNFIT_TITLE, UNFIT_BODY, words({UNFIT_EMPHASIS}));
  if (!item) return refusal(NO_FIRESEED_TITLE, NO_FIRESEED_BODY, words({NO_FIRESEED_EMPHASIS}));
  // The same sum as in build_fireseed, compared with 1.0. If calibration would finish the
  // research, the node must also be allowed to land.
  if (clamp01(progress_of(section) + FIRESEED_PROGRESS) >= 1.0) return completion_refusal(section, current);
  return {};
}

Value TechTreeSystem::build_fireseed(const Value& state, const Value& /*command*/, Value& /*rolls*/) const {
  Value section = section_of(state);
  const std::string current = current_of(section);
  // Has to be fetched before the node joins `fireseed_insight_nodes` below, because from then on
  // fireseed_item returns nothing. check_fireseed has proved that an item exists.
  const FireseedItem item = *fireseed_item(state, section);
  const Value* n = node(current);
  Value calibrated = get_array(section, "fireseed_insight_nodes");
  calibrated.push_back(current);
  section["fireseed_insight_nodes"] = std::move(calibrated);
  const double next = clamp01(progress_of(section) + FIRESEED_PROGRESS);
  section["progress"] = next;
  push_log(section, fmt(CALIBRATE_LOG, item.name, node_name(n, THIS_NAME)));
  if (next >= 1.0) {
    // The edited section goes in, so the calibration mark and its log line are kept, with the
    // landing's line above it. Only the result's body is replaced; the title and the narration
    // remain those of a normal completion.
    Value out = complete_node(state, section, current, false);
    out["result"]["body"] = fmt(CALIBRATE_FINISH_BODY, item.name, node_name(n, THIS_NAME));
    out["result"]["fireseed_item_id"] = item.id;
    return out;
  }
  const std::string name = node_name(n, THIS_NAME);
  Value effects =
      Value{{"tech_change", std::move(section)},
            {"narration", narration(CALIBRATE_NARRATION_TITLE, fmt(CALIBRATE_NARRATION_BODY, item.name, name),
                                    words({item.name, CALIBRATE_NARRATION_EMPHASIS}))}};
  Value result =
      success_result(CALIBRATE_TITLE, fmt(CALIBRATE_BODY, item.name), words({item.name, CALIBRATE_EMPHASIS}));
  result["blocked"] = false;
  result["fireseed_item_id"] = item.id;
  return accepted(std::move(effects), std::move(result));
}

Value TechTreeSystem::preview_fireseed(const Value& /*state*/, const Value& /*command*/,
                                       const Verdict& verdict) const {
  // A refused calibration previews as an empty object, without even the `blocked` flag that the
  // other previews set.
  if (verdict) return Value::object();
  return Value{{"blocked", false}, {"title", PREVIEW_FIRESEED_TITLE}, {"body", PREVIEW_FIRESEED_BODY}};
}

// ============================================================================
// Research by time
// ============================================================================

Value TechTreeSystem::advance_time_effects(const Value& state, int64_t elapsed_shichen) const {
  // An empty object means that time changes nothing here. The same answer is given when no
  // research is under way, when it is paused, and when its node is gone from the data.
  if (elapsed_shichen <= 0) return Value::object();
  Value section = section_of(state);
  const std::string current = current_of(section);
  const Value* n = node(current);
  if (current.empty() || get_bool(section, "paused") || n == nullptr) return Value::object();
  const double before = clamp01(progress_of(section));
  // Each 时辰 adds an equal share of the duration: with a duration of 8, two 时辰 take 0.5 to 0.75. A
  // long wait is clamped at 1.0, and the time left over isn't carried to another research.
  const double after =
      clamp01(before + static_cast<double>(elapsed_shichen) / static_cast<double>(duration(*n)));
  // Adding up fractions can stop just short of 1.0, as ten steps of 0.1 do in floating point. The
  // finish is therefore tested against COMPLETION_THRESHOLD, and the progress is then set to
  // exactly 1.0.
  if (after >= COMPLETION_THRESHOLD) {
    section["progress"] = 1.0;
    Value out = complete_node(state, section, current, false);
    // complete_node refuses a node that is already completed. The answer is then empty, so neither
    // the raised progress nor a refusal text leaves this method.
    if (!get_bool(dict_ref(out, "result"), "success")) return Value::object();
    Value effects = std::move(out["effects"]);
    // Set only when a research lands; the narration of an ordinary advance below goes without it.
    effects["narration"]["surface"] = true;
    return effects;
  }
  const std::string name = node_name(n, PLAIN_NAME);
  section["progress"] = after;
  push_log(section, fmt(TIME_LOG, name));
  return Value{{"tech_change", std::move(section)},
               {"narration", narration(TIME_TITLE, fmt(TIME_BODY, name, elapsed_shichen),
                                       words({name, fmt(TIME_EMPHASIS, elapsed_shichen)}))}};
}

// ============================================================================
// The section: applier, initial state, rebuild on a restart, read model
// ============================================================================

void TechTreeSystem::apply_section_change(Value& state, const Value& change) const {
  Value section = section_of(state);
  if (change.is_object()) {
    // A shallow merge: each key given replaces the old value whole, lists and maps included. That
    // is why the builders send the complete log, shelf and completed list rather than just the new
    // entry.
    for (const auto& [key, value] : change.items()) section[key] = value;
  }
  state["tech_tree"] = std::move(section);
}

Value TechTreeSystem::initial_state() const {
  Value done = Value::array();
  for (const std::string& id : id_list(value_ref(_data, "initial_unlocked"), true)) done.push_back(id);
  // Computed before `done` is moved into the record below; nodes unlocked from the outset thus
  // have their effects from the first moment.
  Value effects = effects_from_completed(done);
  return Record(10)("knowledge_points", get_int(_data, "initial_knowledge_points", 0))(
             "selected_node_id", get_string(_data, "default_selected_node_id", "seed_selection"))(
             "current_research_id", "")("progress", 0.0)("completed_nodes", std::move(done))("paused", false)(
             "effects", std::move(effects))("research_log", Value::array())(
             "fireseed_insight_nodes", Value::array())("shelved_research", Value::object())
      .v;
}

// Rebuilds the section from the unlocks that survived a restart. Completed nodes return with their
// effects, while research under way, the log, shelves and calibrations are cleared.
Value TechTreeSystem::rebirth_state_from_unlocks(const Value& unlocks) const {
  Value section = initial_state();
  Value done = get_array(section, "completed_nodes");
  int64_t spent = 0;
  // Nodes unlocked from the outset are charged against the starting knowledge as well, not just
  // the recovered ones.
  for (const Value& id : done) {
    if (const Value* n = node(text_of(id))) spent += knowledge_cost(*n);
  }
  for (const Value& n : nodes()) {
    const std::string id = node_id_of(n);
    if (id.empty()) continue;
    const std::string unlock = unlock_of(n);
    // Only unlocks that begin with "tech_" are recovered; a node whose data names another kind of
    // unlock isn't restored. The list test keeps a node that is unlocked from the outset from
    // being added and charged twice.
    if (!starts_with(unlock, "tech_") || !get_bool(unlocks, unlock) || list_has_text(done, id)) continue;
    done.push_back(id);
    spent += knowledge_cost(n);
  }
  section["completed_nodes"] = done;
  section["current_research_id"] = "";
  section["progress"] = 0.0;
  section["paused"] = false;
  section["research_log"] = Value::array();
  section["fireseed_insight_nodes"] = Value::array();
  section["shelved_research"] = Value::object();
  section["selected_node_id"] = done.empty() ? default_selected_node_id() : text_of(done.back());
  section["effects"] = effects_from_completed(done);
  // Recovered nodes use up the starting knowledge: 10 points with nodes costing 2 and 5 leave 3.
  // If they cost more than there is, the result stops at 0.
  section["knowledge_points"] = std::max<int64_t>(0, get_int(_data, "initial_knowledge_points", 0) - spent);
  return section;
}

// Holds the read-model rows, which are built once on first use. A once_flag can be neither copied
// nor moved, so the slot sits behind the shared pointer `_rows`.
struct TechTreeSystem::RowsSlot {
  std::once_flag once;
  std::unique_ptr<const TechTreeRows> rows;
};

const TechTreeRows& TechTreeSystem::read_model_rows() const {
  // Callers arriving together wait for one build, and later ones get the finished rows. If the
  // build throws, the flag stays unset and the next call tries again. The rows are never
  // refreshed, so they may depend only on the tech data and catalogue, not on a game state.
  std::call_once(_rows->once,
                 [this] { _rows->rows = std::make_unique<const TechTreeRows>(TechTreeRows::build(*this)); });
  return *_rows->rows;
}

const SectionReads& TechTreeSystem::overview_reads() const {
  // Names the parts of the state the overview draws on. Prestige, attitude, story flags, manor and
  // inventory come in through the requirement tests, and `xinhuo_buffs` through the search for a
  // calibration item, so a rule that reads another part needs it listed here.
  static const SectionReads reads =
      section_reads({"tech_tree", "inventory", "manor", "prestige", "story_flags", "unlocks",
                     "village_attitude", "xinhuo_buffs"},
                    {&clock_reads()});
  return reads;
}

Value TechTreeSystem::build_snapshot(const Value& state) const {
  return TechTreeReadModel(*this).build(state);
}

}  // namespace tv
