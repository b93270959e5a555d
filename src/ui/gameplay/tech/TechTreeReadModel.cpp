// TechTreeReadModel. Sections: texts; the fixed text rules (mood, progress,
// states, tiers, time left, industrial chain); node snapshots and materials;
// the selected node, its costs and its action cards; the research under way;
// the whole overview.

#include "ui/gameplay/tech/TechTreeReadModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/tech/TechTreeSystem.h"

namespace tv {

using namespace kit;

namespace {

// --- Player-facing texts -------------------------------------------------------
constexpr const char* TITLE = "薪火天工录";
constexpr const char* SUBTITLE = "薪火降世，智启天工";
constexpr const char* RESEARCH_TITLE = "当前研究";
constexpr const char* IDLE_NAME = "尚未开题";
constexpr const char* IDLE_BODY = "先选一条能立刻救命的现代法子。";
constexpr const char* IDLE_PROGRESS = "等你落笔";
constexpr const char* COST_TITLE = "研究消耗";
constexpr const char* EFFECT_TITLE = "研究效果";
constexpr const char* DEFAULT_EFFECT_TEXT = "这项法子会改变沈家的活路。";
constexpr const char* CATEGORY_FALLBACK = "现代知识";
constexpr const char* NEAR_DONE = "近在眼前";
constexpr const char* SHICHEN_LEFT = "%d 个时辰";
constexpr const char* PAUSED_PREFIX = "已暂停｜";
constexpr const char* CALIBRATION_PREFIX = "可用火种校准：";

constexpr const char* COST_KNOWLEDGE_LABEL = "知识点";
constexpr const char* COST_KNOWLEDGE_VALUE = "%d 缕思路";
constexpr const char* COST_HOURS_LABEL = "推演时长";
constexpr const char* COST_HOURS_VALUE = "%d 个时辰";
// Amount held first, then amount required: holding 3 of 5 prints 3/5.
constexpr const char* COST_MATERIAL_VALUE = "%d/%d 份";
constexpr const char* COST_NONE_LABEL = "心力";
constexpr const char* COST_NONE_VALUE = "已经记在脑中";

constexpr const char* START_TITLE = "开始研究";
constexpr const char* START_DESCRIPTION = "把现代法子拆成村民能照做的土办法";
constexpr const char* START_LOCKED_TITLE = "条件未齐";
constexpr const char* SHORT_BOTH = "脑中线索不够，材料也还没凑齐";
constexpr const char* SHORT_KNOWLEDGE = "脑中线索不够，还差几段关键记忆";
constexpr const char* RESUME_COST = "已付过 · 接着推演";
constexpr const char* ACCELERATE_TITLE = "加速研究";
constexpr const char* ACCELERATE_DESCRIPTION = "买纸请匠，让法子更快能落地";
// The price and the percentage are filled in from the tech system; `%%` prints one percent sign.
constexpr const char* ACCELERATE_COST = "%s｜加速%d%%";
constexpr const char* COMPLETE_TITLE = "落地成法";
constexpr const char* COMPLETE_DESCRIPTION = "把推演结果交给家人和村民照做";
constexpr const char* COMPLETE_COST = "进度100%｜可落地";
constexpr const char* CALIBRATE_TITLE = "用%s校准";
constexpr const char* CALIBRATE_FALLBACK = "火种";
constexpr const char* CALIBRATE_DESCRIPTION = "借现代器物减少一次试错，但不直接获得成品";
// Unlike the acceleration card, the limit and the percentage are written out in the text, so they
// must be kept in step with the rule by hand.
constexpr const char* CALIBRATE_COST = "每项研究限一次｜推进35%";
constexpr const char* PAUSE_TITLE = "暂停研究";
constexpr const char* PAUSE_DESCRIPTION = "先保命，等材料齐了再继续";
constexpr const char* RESUME_TITLE = "继续研究";
constexpr const char* RESUME_DESCRIPTION = "把账页重新摊开，继续拆解步骤";
constexpr const char* PAUSE_COST = "%s｜不额外消耗";
constexpr const char* DONE_TITLE = "已写入账图";
constexpr const char* DONE_COST = "100%｜已生效";
constexpr const char* DONE_REASON = "这项现代法子已经能用了";
constexpr const char* LOCKED_TITLE = "条件未齐";
constexpr const char* LOCKED_COST = "0%｜先补前置";

std::string node_id_of(const Value& node) { return member_text(node, "id"); }

// Room is made for seven members though six are set: the seventh is the "command" or
// "disabled_reason" that enabled() or disabled() adds.
Value card(const std::string& id, const char* title, const std::string& description, const std::string& cost,
           const char* icon_text, const char* type) {
  return Record(7)("id", id)("title", title)("description", description)("cost", cost)(
             "icon_text", icon_text)("type", type)
      .v;
}

// `actions` passes each card through either this or disabled(), so a card carries a command or a
// reason, not both.
Value enabled(Value c, Value command) {
  c["command"] = std::move(command);
  return c;
}

Value disabled(Value c, const std::string& reason) {
  c["disabled_reason"] = reason;
  return c;
}

// Anything but a list gives an empty text. Empty entries are dropped before joining, so no
// separator stands beside a gap.
std::string joined_texts(const Value& list, const char* separator) {
  std::vector<std::string> parts;
  if (list.is_array()) {
    for (const Value& entry : list) {
      const std::string text = text_of(entry);
      if (!text.empty()) parts.push_back(text);
    }
  }
  return join(parts, separator);
}

}  // namespace

// ============================================================================
// The fixed text rules
// ============================================================================

std::string TechTreeReadModel::knowledge_text(int64_t points) {
  // The bounds are tested from the highest down, so the order matters: 1000 gives the first text,
  // 999 the second, 399 the third, and 0 or less the last.
  if (points >= 1000) return "脑中还有整卷现代课本";
  if (points >= 400) return "还够推演几条活路";
  if (points >= 1) return "只剩几段关键记忆";
  return "脑中线索暂时断了";
}

// Up to 1 completed node gives the first text, 2 to 4 the second, 5 or more the third.
std::string TechTreeReadModel::progress_text(int64_t completed) {
  if (completed <= 1) return "现代法子刚开头";
  if (completed <= 4) return "几条土法已能救命";
  return "科技庄园初见骨架";
}

// A state not named here, the locked one included, reads as not unlocked, just as `actions` treats
// it in its last branch.
std::string TechTreeReadModel::state_text(const std::string& node_state) {
  if (node_state == "unlocked") return "已落地";
  if (node_state == "available") return "可研究";
  if (node_state == "researching") return "推演中";
  return "未解锁";
}

std::string TechTreeReadModel::tier_title(int64_t tier) {
  switch (tier) {
    case 1:
      return "一阶 · 生存得粮";
    case 2:
      return "二阶 · 改良增产";
    case 3:
      return "三阶 · 生产自给";
    case 4:
      return "四阶 · 进阶制造";
    case 5:
      return "五阶 · 军备防御";
    default:
      return "未分阶";
  }
}

// Gives the share still to do as whole hours, rounded up: progress 0.25 of a duration of 10 leaves
// 7.5, shown as 8. From the completion threshold on, the near-done text is returned before the
// pause prefix is considered, so a paused research that is nearly done shows no pause mark.
std::string TechTreeReadModel::remaining_text(double progress, int64_t duration, bool paused) {
  const double done = std::clamp(progress, 0.0, 1.0);
  if (done >= TechTreeSystem::COMPLETION_THRESHOLD) return NEAR_DONE;
  // The 1e-9 absorbs floating-point noise: (1 - 0.7) * 10 comes out a hair above 3 and would
  // otherwise round up to 4. A duration below 1 counts as 1, and the result is at least 1, so the
  // text does not show zero hours left.
  const auto left = std::max<int64_t>(
      1, static_cast<int64_t>(
             std::ceil((1.0 - done) * static_cast<double>(std::max<int64_t>(1, duration)) - 1e-9)));
  return (paused ? std::string(PAUSED_PREFIX) : std::string()) + fmt(SHICHEN_LEFT, left);
}

std::string TechTreeReadModel::industrial_chain_text(const Value& chain) {
  if (!chain.is_object()) return "";
  std::vector<std::string> lines;
  // The order of the rows is the order of the lines shown. Each row pairs its label with its own
  // separator, and a row without texts is left out together with its label.
  const std::pair<const char*, std::pair<const char*, const char*>> rows[] = {
      {"local_materials", {"本地原料：", "、"}},
      {"base_outputs", {"土法产物：", "、"}},
      {"fireseed_enhancements", {"火种强化：", "；"}},
      {"usage", {"玩法出口：", "；"}},
  };
  for (const auto& [key, form] : rows) {
    const std::string text = joined_texts(value_ref(chain, key), form.second);
    if (!text.empty()) lines.push_back(form.first + text);
  }
  return join(lines, "\n");
}

std::string TechTreeReadModel::calibration_text(const Value& node) const {
  std::vector<std::string> names;
  for (const Value& item : array_ref(node, "fireseed_calibration_items")) {
    const std::string id = text_of(item);
    if (!id.empty()) names.push_back(_sys.material_name(id));
  }
  // Without a single named item the prefix is dropped too, so the text is empty.
  return names.empty() ? "" : CALIBRATION_PREFIX + join(names, "、");
}

// ============================================================================
// Nodes and materials
// ============================================================================

TechTreeRows TechTreeRows::build(const TechTreeSystem& system) {
  // Works out once, from the tech data alone, the part of a node's snapshot that does not depend
  // on the player's state. node_snapshot adds the rest, such as state, affordability and amounts
  // held, on each call.
  const TechTreeReadModel model(system);
  TechTreeRows rows;
  // One row for every entry of the node list, malformed ones included, so that index i means the
  // same node in both lists. row_of and `build` depend on this.
  rows.nodes.resize(system.nodes().size());
  for (size_t i = 0; i < rows.nodes.size(); ++i) {
    const Value& node = system.nodes()[i];
    // An entry that is not an object keeps its default row; skipping it without shifting the
    // others preserves the matching of indexes.
    if (!node.is_object()) continue;
    Node& row = rows.nodes[i];
    row.id = node_id_of(node);
    row.name = member_text(node, "name");
    row.summary = member_text(node, "summary");
    row.icon = member_text(node, "icon");
    row.category = member_text(node, "category");
    row.tier = get_int(node, "tier", 1);
    row.cost_text = system.cost_text(node);
    row.effect_text = system.effect_text(node);
    row.calibration_text = model.calibration_text(node);
    row.parents = Value::array();
    for (const std::string& parent : id_list(value_ref(dict_ref(node, "requirements"), "tech")))
      row.parents.push_back(parent);
    // The data's own key is kept beside the item id because inventory_amount needs both to count
    // what the player holds.
    for (const auto& [key, count] : TechTreeSystem::materials_of(node).items())
      row.materials.push_back({key, system.material_item_id(key), system.material_name(key), as_int(count)});
  }
  return rows;
}

// The row is found by the node's address: the third element of the list lies two places after the
// first and gives index 2. The argument must therefore be a reference to an element of
// `_sys.nodes()` itself; an equal copy held elsewhere would give a meaningless index.
const TechTreeRows::Node& TechTreeReadModel::row_of(const Value& node) const {
  const Value& list = _sys.nodes();
  return _sys.read_model_rows().nodes[static_cast<size_t>(&node - &list[0])];
}

// Labels and required amounts come from the prepared row; only the amount held is looked up in the
// state.
Value TechTreeReadModel::materials(const Value& state, const TechTreeRows::Node& row) {
  Value out = Value::array();
  out.get_ref<Value::array_t&>().reserve(row.materials.size());
  for (const TechTreeRows::Material& m : row.materials) {
    // Room for the two keys the hub attaches (the item's sources and state).
    Value material = Value::object();
    reserve_members(material, 6);
    add_member(material, "item_id", m.item_id);
    add_member(material, "label", m.label);
    add_member(material, "current", TechTreeSystem::inventory_amount(state, m.key, m.item_id));
    add_member(material, "required", m.required);
    out.push_back(std::move(material));
  }
  return out;
}

Value TechTreeReadModel::node_snapshot(const Value& state, const Value& section, const Value& node,
                                       const TechTreeRows::Node& row, const std::string& selected_id) const {
  // Requires a row filled by TechTreeRows::build, where the id is a text. `build` ensures this by
  // skipping entries that are not objects before it calls here.
  const std::string& id = row.id.get_ref<const std::string&>();
  const std::string node_state = _sys.node_state(state, section, node);
  Value out = Value::object();
  reserve_members(out, 15);
  add_member(out, "id", row.id);
  add_member(out, "name", row.name);
  add_member(out, "summary", row.summary);
  add_member(out, "icon", row.icon);
  add_member(out, "category", row.category);
  add_member(out, "tier", row.tier);
  add_member(out, "state", node_state);
  // Affordability is worked out only for an available node; in the other states the flag is simply
  // true, so it must not be read as "can be started" without looking at "state".
  add_member(out, "can_afford", node_state != "available" || _sys.can_afford(state, section, node));
  // `build` clears the selected id when no node fits; the test for an empty id keeps a node
  // without one from then counting as selected.
  add_member(out, "selected", !id.empty() && id == selected_id);
  add_member(out, "requirement_text", _sys.requirement_hint(state, section, node));
  add_member(out, "cost_text", row.cost_text);
  add_member(out, "materials", materials(state, row));
  add_member(out, "effect_text", row.effect_text);
  add_member(out, "fireseed_calibration_text", row.calibration_text);
  add_member(out, "parents", row.parents);
  return out;
}

// ============================================================================
// The selected node: detail, costs, action cards
// ============================================================================

Value TechTreeReadModel::selected_detail(const Value& state, const Value& section, const Value& node) const {
  // The detail repeats much of node_snapshot but for display: here "category" is the readable
  // name, while the snapshot carries the raw id that `build` counts by.
  const std::string node_state = _sys.node_state(state, section, node);
  // A chain that is missing or malformed appears as an empty object with an empty text, so the
  // reader finds both members either way.
  const Value& chain = value_ref(node, "industrial_chain");
  return Record(15)("id", node_id_of(node))("name", member_text(node, "name"))(
             "summary", member_text(node, "summary"))("icon", member_text(node, "icon"))(
             "tier_text", tier_title(get_int(node, "tier", 1)))(
             "category", _sys.category_name(member_text(node, "category")))("state", node_state)(
             "state_text", state_text(node_state))("requirement_text",
                                                   _sys.requirement_hint(state, section, node))(
             "cost_text", _sys.cost_text(node))("materials", materials(state, row_of(node)))(
             "effect_text", _sys.effect_text(node))("fireseed_calibration_text", calibration_text(node))(
             "industrial_chain", chain.is_object() ? chain : Value::object())("industrial_chain_text",
                                                                              industrial_chain_text(chain))
      .v;
}

// Lists knowledge, then hours, then materials, leaving out a zero knowledge or hours cost. `node`
// may be null, when nothing is selected; the fallback entry at the end then fills the list.
Value TechTreeReadModel::cost_items(const Value& state, const Value* node) const {
  Value items = Value::array();
  if (node != nullptr) {
    const int64_t knowledge = TechTreeSystem::knowledge_cost(*node);
    if (knowledge > 0) {
      items.push_back(Record(3)("label", COST_KNOWLEDGE_LABEL)("value", fmt(COST_KNOWLEDGE_VALUE, knowledge))(
                          "status", "normal")
                          .v);
    }
    const int64_t hours = get_int(dict_ref(*node, "cost"), "hours", 0);
    if (hours > 0) {
      items.push_back(
          Record(3)("label", COST_HOURS_LABEL)("value", fmt(COST_HOURS_VALUE, hours))("status", "warning").v);
    }
    for (const auto& [key, count] : TechTreeSystem::materials_of(*node).items()) {
      // The same key is resolved to an item id for counting and to a name for display, as in the
      // prepared rows.
      const std::string item = _sys.material_item_id(key);
      const std::string name = _sys.material_name(key);
      const int64_t current = TechTreeSystem::inventory_amount(state, key, item);
      const int64_t required = as_int(count);
      // Room for the two keys the hub attaches.
      items.push_back(Record(9)("item_id", item)("label", name)("name", name)(
                          "value", fmt(COST_MATERIAL_VALUE, current, required))("current", current)(
                          "required", required)("status", current >= required ? "positive" : "warning")
                          .v);
    }
  }
  // The list is not returned empty: a node that costs nothing, or no node at all, yields one entry
  // saying that nothing more is needed.
  if (items.empty())
    items.push_back(Record(3)("label", COST_NONE_LABEL)("value", COST_NONE_VALUE)("status", "positive").v);
  return items;
}

// Builds the cards for the one state the node is in. Each branch adds at least one card, so the
// player sees either something to do or a reason why not. The node id is part of every card id,
// which keeps the cards of different nodes apart.
Value TechTreeReadModel::actions(const Value& state, const Value& section, const Value& node) const {
  const std::string id = node_id_of(node);
  const std::string node_state = _sys.node_state(state, section, node);
  Value out = Value::array();
  if (node_state == "available") {
    // Progress kept from an earlier attempt means the price has been paid, so the card says so
    // instead of listing the cost again.
    const bool resumes = TechTreeSystem::shelved_progress(section, id).has_value();
    const std::string cost = resumes ? RESUME_COST : _sys.cost_text(node);
    if (_sys.can_afford(state, section, node)) {
      out.push_back(enabled(card("start_" + id, START_TITLE, START_DESCRIPTION, cost, "研", "primary"),
                            Value{{"type", "tech.start_research"}, {"node_id", id}}));
    } else {
      // Reached only when can_afford refused. The two shortages are tested separately to pick the
      // reason: both, knowledge alone, or otherwise the hint about the materials. That reason
      // serves as the card's description and as its disabled_reason.
      const bool thin = get_int(section, "knowledge_points", 0) < TechTreeSystem::knowledge_cost(node);
      const bool short_of = !_sys.materials_sufficient(state, node);
      const std::string reason = thin && short_of ? SHORT_BOTH
                                 : thin           ? SHORT_KNOWLEDGE
                                                  : _sys.missing_material_hint(state, node);
      out.push_back(
          disabled(card("start_" + id, START_LOCKED_TITLE, reason, cost, "锁", "disabled"), reason));
    }
  } else if (node_state == "researching") {
    const bool paused = get_bool(section, "paused");
    // Acceleration is offered only while the research is running; the completion, calibration and
    // pause cards below do not depend on this.
    if (!paused) {
      // The card names the price the acceleration really takes, surcharge included.
      const auto percent = static_cast<int64_t>(std::floor(_sys.accelerate_progress() * 100.0 + 1e-9));
      const std::string price = PlayerFacingNames::format_money_wen(_sys.accelerate_price(&node));
      // The percentage was rounded down after adding 1e-9: a step of 0.29 times 100 is stored as
      // slightly under 29 and would otherwise be shown as 28.
      out.push_back(enabled(card("accelerate_" + id, ACCELERATE_TITLE, ACCELERATE_DESCRIPTION,
                                 fmt(ACCELERATE_COST, price, percent), "催", "primary"),
                            Value{{"type", "tech.accelerate_research"}}));
    }
    // Offered on top of the other cards once the stored progress is full, during a pause as well.
    if (get_float(section, "progress", 0.0) >= 1.0) {
      out.push_back(enabled(
          card("complete_" + id, COMPLETE_TITLE, COMPLETE_DESCRIPTION, COMPLETE_COST, "成", "primary"),
          Value{{"type", "tech.complete_research"}, {"node_id", id}}));
    }
    // The card exists only when the system names a usable item, and the command carries that
    // item's id rather than the node's.
    if (const auto item = _sys.fireseed_item(state, section)) {
      const std::string title = fmt(CALIBRATE_TITLE, item->name.empty() ? CALIBRATE_FALLBACK : item->name);
      // card() takes its title as a C string, so the title built from the item's name is set
      // afterwards over the empty one.
      Value c = card("fireseed_insight_" + id, "", CALIBRATE_DESCRIPTION, CALIBRATE_COST, "火", "secondary");
      c["title"] = title;
      out.push_back(
          enabled(std::move(c), Value{{"type", "tech.apply_fireseed_insight"}, {"item_id", item->id}}));
    }
    const std::string zero = fmt(PAUSE_COST, PlayerFacingNames::format_money_wen(0));
    // One command serves both directions: the card keeps its id and its command, and only the
    // wording and the icon change with the paused flag.
    out.push_back(enabled(paused
                              ? card("pause_" + id, RESUME_TITLE, RESUME_DESCRIPTION, zero, "续", "secondary")
                              : card("pause_" + id, PAUSE_TITLE, PAUSE_DESCRIPTION, zero, "停", "secondary"),
                          Value{{"type", "tech.pause_research"}}));
  } else if (node_state == "unlocked") {
    // Even a finished node gets a card, disabled, whose description shows the effect now in force.
    out.push_back(
        disabled(card("completed_" + id, DONE_TITLE, _sys.effect_text(node), DONE_COST, "成", "disabled"),
                 DONE_REASON));
  } else {
    // Every remaining state lands here and is shown as locked, with the same hint as description
    // and as reason.
    const std::string hint = _sys.requirement_hint(state, section, node);
    out.push_back(disabled(card("locked_" + id, LOCKED_TITLE, hint, LOCKED_COST, "锁", "disabled"), hint));
  }
  return out;
}

// ============================================================================
// The research under way
// ============================================================================

Value TechTreeReadModel::current_research(const Value& section) const {
  const std::string current = member_text(section, "current_research_id");
  const Value* node = _sys.node(current);
  // An empty id and one that the tech data no longer knows both end here. The idle record has
  // neither "id", "paused" nor "icon", so a reader must not expect them.
  if (node == nullptr) {
    return Record(5)("title", RESEARCH_TITLE)("name", IDLE_NAME)("body", IDLE_BODY)(
               "progress_text", IDLE_PROGRESS)("progress", 0.0)
        .v;
  }
  const double progress = get_float(section, "progress", 0.0);
  const bool paused = get_bool(section, "paused");
  // "progress" is passed on as stored; only remaining_text limits it to 0..1 for its wording.
  return Record(8)("title", RESEARCH_TITLE)("id", current)("name", member_text(*node, "name"))(
             "body", member_text(*node, "summary"))(
             "progress_text", remaining_text(progress, TechTreeSystem::duration(*node), paused))(
             "progress", progress)("paused", paused)("icon", member_text(*node, "icon"))
      .v;
}

// ============================================================================
// The overview
// ============================================================================

Value TechTreeReadModel::build(const Value& state) const {
  // Works on the system's view of the section, and the same one goes to every helper below, so
  // states, costs and actions in one overview agree with each other.
  const Value section = _sys.section_of(state);
  const std::string fallback = _sys.default_selected_node_id();
  const std::string stored =
      has(section, "selected_node_id") ? member_text(section, "selected_node_id") : fallback;
  // The selection is settled in two steps: an unknown stored id gives way to the default node, and
  // if that is unknown too the id is cleared and the overview goes without a selected node.
  std::string selected_id = _sys.node(stored) != nullptr ? stored : fallback;
  if (_sys.node(selected_id) == nullptr) selected_id.clear();
  // The active category follows the stored id, not the one chosen above. With an unknown stored id
  // the default node is selected, yet the active category is DEFAULT_CATEGORY_ID.
  const Value* stored_node = _sys.node(stored);
  std::string active = stored_node != nullptr ? member_text(*stored_node, "category") : "";
  if (active.empty()) active = TechTreeSystem::DEFAULT_CATEGORY_ID;

  Value nodes = Value::array();
  // An ordered map, so the tier groups come out in ascending order however the data lists its
  // nodes; within a tier the nodes keep the data's order.
  std::map<int64_t, Value> tiers;
  std::map<std::string, std::array<int64_t, 3>> counts;  // category -> {completed, total, available}
  const Value& data_nodes = _sys.nodes();
  const TechTreeRows& rows = _sys.read_model_rows();
  // Goes by index because rows.nodes[i] belongs to data_nodes[i]; an entry skipped here must still
  // use up its index.
  for (size_t i = 0; i < data_nodes.size(); ++i) {
    const Value& node = data_nodes[i];
    if (!node.is_object()) continue;
    Value snap = node_snapshot(state, section, node, rows.nodes[i], selected_id);
    const std::string node_state = get_string(snap, "state");
    auto& count = counts[get_string(snap, "category")];
    count[0] += node_state == "unlocked" ? 1 : 0;
    count[1] += 1;
    count[2] += node_state == "available" ? 1 : 0;
    auto [tier, inserted] = tiers.try_emplace(get_int(snap, "tier", 1), Value::array());
    // The tier group takes a copy and the flat list then takes the original. The order matters:
    // after the move the snapshot has nothing left to copy.
    tier->second.push_back(snap);
    nodes.push_back(std::move(snap));
  }
  Value tier_groups = Value::array();
  for (auto& [tier, members] : tiers) {
    tier_groups.push_back(Record(3)("tier", tier)("title", tier_title(tier))("nodes", std::move(members)).v);
  }
  Value categories = Value::array();
  // The categories follow the data's own list. A node whose category is not in it still appears
  // among the nodes and tiers, but no category entry counts it.
  for (const Value& category : array_ref(_sys.data(), "categories")) {
    const std::string id = member_text(category, "id");
    // Indexing adds a row of zeros for a category without nodes, so it is listed with counts of 0
    // instead of being lost.
    const auto& count = counts[id];
    categories.push_back(
        Record(7)("id", id)("label", member_text(category, "name"))("seal", member_text(category, "seal"))(
            "active", id == active)("completed_count", count[0])("total_count", count[1])("available_count",
                                                                                          count[2])
            .v);
  }

  // Null only when neither the stored nor the default node exists. Each use below has its own
  // answer to that: an empty detail, the default effect text and category, no actions, and the
  // fallback entry in the cost list.
  const Value* selected = _sys.node(selected_id);
  const int64_t knowledge = get_int(section, "knowledge_points", 0);
  // Counts the section's own list of completed nodes, while the category counts above come from
  // each node's computed state.
  const int64_t completed_count = static_cast<int64_t>(array_ref(section, "completed_nodes").size());
  const Value& effects = value_ref(section, "effects");
  Value research_effect =
      Record(3)("title", EFFECT_TITLE)(
          "body", selected != nullptr ? _sys.effect_text(*selected) : DEFAULT_EFFECT_TEXT)(
          "module_text",
          selected != nullptr ? _sys.category_name(member_text(*selected, "category")) : CATEGORY_FALLBACK)
          .v;
  // The members do not depend on what is selected or under research; only their contents do. A
  // reader can thus rely on all of them being present, with empty objects or lists where there is
  // nothing to show.
  return Record(16)("title", TITLE)("subtitle", SUBTITLE)("knowledge_text_value", knowledge)(
             "knowledge_text", knowledge_text(knowledge))("progress_text", progress_text(completed_count))(
             "categories", std::move(categories))("nodes", std::move(nodes))("tiers", std::move(tier_groups))(
             "selected_node", selected != nullptr
                                  ? selected_detail(state, section, *selected)
                                  : Value::object())("current_research", current_research(section))(
             "research_cost", Value{{"title", COST_TITLE}, {"items", cost_items(state, selected)}})(
             "research_effect", std::move(research_effect))(
             "actions", selected != nullptr ? actions(state, section, *selected) : Value::array())(
             "effects", effects.is_object() ? effects : Value::object())("completed_count", completed_count)(
             "total_count", static_cast<int64_t>(_sys.distinct_node_count()))
      .v;
}

}  // namespace tv
