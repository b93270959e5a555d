// XinhuoMilestones. Sections: the tables (practice categories, milestones);
// readers of the two states; the merged change; the observation in its order.

#include "ui/gameplay/xinhuo/XinhuoMilestones.h"

#include <algorithm>
#include <set>

#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"
#include "ui/gameplay/xinhuo/XinhuoSection.h"

namespace tv {

using kit::list_has_text;
using kit::member_text;

namespace {

// --- Tables ----------------------------------------------------------------------

struct Practice {
  const char* type;
  const char* category;
};

// A category is saved in the record's daily list as this text and told apart by it, so these
// strings are stored data and not only labels. CRAFT is also assigned directly in observe when a
// workshop job delivers.
constexpr const char* FARMING = "农耕";
constexpr const char* CRAFT = "加工";

// Matched on the whole command type. A type without a row yields no category of its own and so
// adds nothing to the day's practice by itself.
constexpr Practice PRACTICE_COMMAND_CATEGORIES[] = {
    {"farm.apply_tool", FARMING},
    {"farm.plant_crop", FARMING},
    {"farm.harvest_plot", FARMING},
    {"farm.use_suihua_dew", FARMING},
    {"storage.start_processing", CRAFT},
    {"workshop.rush", CRAFT},
    {"resource.prepare_household_compost", CRAFT},
    {"explore.travel", "探索"},
    {"explore.scout", "探索"},
    {"explore.camp", "探索"},
    {"explore.return_village", "探索"},
    {"explore.resolve_event_choice", "探索"},
    {"explore.complete_event_chain", "探索"},
    {"squad.resolve_expedition", "探索"},
    {"market.buy_spot_grain", "交易"},
    {"market.buy_material", "交易"},
    {"trade.sell_spot_goods", "交易"},
    {"trade.fulfill_order", "交易"},
    {"pawn.pledge", "交易"},
    {"pawn.redeem", "交易"},
    {"manor.upgrade", "营建防务"},
    {"manor.repair", "营建防务"},
    {"manor.prepare_defense", "营建防务"},
    {"manor.commit_defense_item", "营建防务"},
    {"manor.begin_raid", "营建防务"},
    {"manor.resolve_wave", "营建防务"},
    {"manor.complete_upgrade", "营建防务"},
    {"manor.resolve_aftermath", "营建防务"},
    {"manor.start_raid_trial", "营建防务"},
    {"tech.start_research", "科研"},
    {"tech.complete_research", "科研"},
    {"tech.accelerate_research", "科研"},
    {"tech.apply_fireseed_insight", "科研"},
    {"roster.hire_candidate", "救助协作"},
    {"roster.assign_job", "救助协作"},
    {"tea.accept_request", "救助协作"},
    {"tea.resolve_request_choice", "救助协作"},
    {"tea.complete_request", "救助协作"},
};

struct Milestone {
  const char* id;
  const char* title;
  const char* body;
  const char* tier;
};

// Compared by text in observe: the milestone with this id is the one that also switches the system
// on and sets the first drop of dew.
constexpr const char* ACTIVATION_ID = "first_grassroot_paste";
constexpr const char* MILESTONE_TITLE = "文明里程碑";

struct FlagMilestone {
  Milestone m;
  const char* flag;
};

// Rows are tested without asking whether the system is awake or the command succeeded. The story
// flag in `after` is enough, so a flag set earlier still earns its milestone as long as the id is
// not recorded.
constexpr FlagMilestone FLAG_MILESTONES[] = {
    {{ACTIVATION_ID, "薪火系统已激活", "检测到首次文明火种行为", "S"}, "first_meal_done"},
    {{"warehouse_ledger", "薪火点增加", "第一张仓库账本建立", "A"}, "warehouse_ledger_started"},
    {{"work_relief", "薪火点增加", "以工代赈制度建立", "A"}, "work_relief_started"},
    {{"first_defense_win", "薪火点增加", "第一场庄园防御胜利", "A"}, "first_defense_won"},
};

struct CommandMilestone {
  Milestone m;
  // Any one of these types earns the milestone; the check stops at the first match.
  std::initializer_list<const char*> types;
};

const CommandMilestone SOWING = {{"first_sowing", MILESTONE_TITLE, "第一粒种子真正落进田垄", "A"},
                                 {"farm.plant_crop"}};
const CommandMilestone HARVEST = {{"first_harvest", MILESTONE_TITLE, "第一次正式收成写入仓账", "A"},
                                  {"farm.harvest_plot"}};
const CommandMilestone TRADE = {{"first_trade", MILESTONE_TITLE, "第一笔经营交易真正落账", "A"},
                                {"trade.sell_spot_goods", "trade.fulfill_order", "market.buy_spot_grain",
                                 "market.buy_material", "pawn.pledge", "pawn.redeem"}};
const CommandMilestone EXPLORATION = {
    {"first_exploration", MILESTONE_TITLE, "第一次把未知路线变成可用情报", "A"},
    {"explore.travel", "explore.scout", "squad.resolve_expedition"}};

// These three come from comparing the two states, not from a command type, so any command that
// ripens a plot, delivers a job or finishes a node can earn them.
constexpr Milestone CROP_MATURE = {"first_crop_mature", MILESTONE_TITLE, "第一块作物真正成熟", "B"};
constexpr Milestone PROCESSING = {"first_processing", MILESTONE_TITLE, "第一件工坊成品真正入仓", "A"};
constexpr Milestone RESEARCH = {"first_research", MILESTONE_TITLE, "第一项现代知识落成土法", "A"};
constexpr int64_t SURVIVAL_DAYS[] = {7, 14, 21};
// Day 7 gives survival_day_7. The formatted id is what the record keeps, so a changed pattern
// would let days already rewarded be earned again.
constexpr const char* SURVIVAL_ID = "survival_day_%d";
constexpr const char* SURVIVAL_TITLE = "生存里程碑";
constexpr const char* SURVIVAL_BODY = "沈家撑过第%d日";
constexpr Milestone DAY30 = {"chapter1_day30_civilization", "第一章文明成果", "第三十日阶段成果已结算", "S"};
constexpr int64_t DAY30_SUMMARY_DAY = 30;

// Toast lines: the flag and command milestones end on a line of their own.
constexpr const char* POINTS_LINE = "\n薪火点 +%d";
// The +1 is literal here while POINTS_LINE formats MILESTONE_POINTS, so a new milestone value
// needs this text changed as well.
constexpr const char* POINTS_TAIL = "，薪火点 +1";
constexpr const char* PRACTICE_TITLE = "今日文明实践";
constexpr const char* PRACTICE_BODY = "农耕、工艺与经营彼此接上，薪火点 +%d。";

constexpr const char* BATCH_2_FLAGS[] = {"sweet_potato_harvested",
                                         "first_sweet_potato_story_harvest_settled"};
constexpr const char* BATCH_3_NODES[] = {"simple_fertilizer", "glass_making", "grain_fermentation",
                                         "iron_smelting"};
constexpr const char* BATCH_4_FLAG = "black_wind_intel_found";
constexpr const char* BATCH_4_NODE = "black_powder";

// --- Readers -------------------------------------------------------------------------

bool flag_on(const Value& state, const char* flag) { return get_bool(dict_ref(state, "story_flags"), flag); }

bool any_ripe(const Value& state) {
  for (const Value& plot : array_ref(dict_ref(state, "farm"), "plots")) {
    if (plot.is_object() && get_bool(plot, "harvest_ready")) return true;
  }
  return false;
}

// Jobs in any other state are left out, so a job drops out of this count either by leaving the
// queue or by changing its state in place.
int64_t working_jobs(const Value& state) {
  int64_t n = 0;
  for (const Value& job : array_ref(dict_ref(state, "workshop"), "queue")) {
    const std::string s = member_text(job, "state");
    if (s == "active" || s == "queued") ++n;
  }
  return n;
}

bool some_stock_rose(const Value& before, const Value& after) {
  const Value& old = dict_ref(before, "inventory");
  // Walks the later inventory and looks only for gains: an item going from 3 to 5 answers true,
  // while one that shrank or vanished is passed over.
  for (const auto& [id, count] : dict_ref(after, "inventory").items()) {
    if (as_float(count) > get_float(old, id)) return true;
  }
  return false;
}

// A workshop job finished into the store.
bool workshop_delivered(const Value& before, const Value& after) {
  // Both halves are needed, since a shorter queue alone shows no product and a higher stock alone
  // may be a purchase or a harvest. Two open jobs becoming one while some item goes from 0 to 4
  // counts as a delivery.
  return working_jobs(after) < working_jobs(before) && some_stock_rose(before, after);
}

const Value& completed_nodes(const Value& state) {
  return array_ref(dict_ref(state, "tech_tree"), "completed_nodes");
}

// --- The merged change ---------------------------------------------------------------

class Change {
 public:
  // Keeps a reference to the record, not a copy, so the record, or the scratch value behind it,
  // must outlive this object.
  explicit Change(const Value& record) : _earned(record) {}

  // Ids earned during this observation are tested too, because the stored record does not change
  // until the effects are applied.
  bool earned(const std::string& id) const {
    return get_bool(dict_ref(_earned, "earned_milestones"), id) || _new.count(id) > 0;
  }

  // Writes a milestone three ways: its id for the section to remember, its data for the result,
  // and a toast. Id and body are passed apart from `m` because the survival days format them at
  // run time; only title and tier are taken from `m`. Nothing here refuses a repeat, so callers
  // ask earned() first.
  void earn(const Milestone& m, const std::string& id, const std::string& body, const char* suffix) {
    _new.insert(id);
    append("earned_milestone_ids", id);
    append("earned_milestones_data", Value{{"id", id},
                                           {"title", m.title},
                                           {"body", body},
                                           {"points", XinhuoMilestones::MILESTONE_POINTS},
                                           {"tier", m.tier}});
    add_points(XinhuoMilestones::MILESTONE_POINTS);
    toast(m.title, body + suffix);
  }
  // Adds to what earlier steps put in: two milestones and one practice point in the same command
  // leave as a single points_delta of 3.
  void add_points(int64_t n) { _v["points_delta"] = get_int(_v, "points_delta") + n; }
  void raise_batch(int64_t batch) { _v["unlocked_batch"] = std::max(get_int(_v, "unlocked_batch"), batch); }
  void toast(const std::string& title, const std::string& body) {
    append("append_toasts", Value{{"title", title}, {"body", body}});
  }
  void set(const char* key, Value value) { _v[key] = std::move(value); }
  // Callable only on an rvalue because it moves the collected keys out, so it has to be the last
  // use of the object. With nothing collected it answers an empty object, not an empty
  // xinhuo_change.
  Value effects() && {
    if (_v.empty()) return Value::object();
    return Value{{"xinhuo_change", std::move(_v)}};
  }

 private:
  void append(const char* key, Value value) { ensure_array(_v, key).push_back(std::move(value)); }

  const Value& _earned;
  std::set<std::string> _new;
  Value _v = Value::object();
};

}  // namespace

std::string XinhuoMilestones::practice_category(const Value& command) {
  const std::string type = member_text(command, "type");
  // Inspecting shares its type with real tool work, so it is ruled out before the table would call
  // it farming.
  if (type == "farm.apply_tool" && member_text(command, "tool_id") == "inspect") return {};
  for (const Practice& p : PRACTICE_COMMAND_CATEGORIES) {
    if (type == p.type) return p.category;
  }
  return {};
}

Value XinhuoMilestones::observe(const Value& before, const Value& after, const Value& command,
                                const Value& result) {
  Value scratch;
  const Value& record = XinhuoSection::read(after, scratch);
  // Read once, before the change exists, and not refreshed when step 1 wakes the system; steps 2,
  // 4, 7 and 8 rely on this old value.
  const bool awake = get_bool(record, "activated");
  const bool succeeded = get_bool(result, "success") && !get_bool(result, "blocked");
  const std::string type = member_text(command, "type");
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(after);
  Change change(record);
  // Found once: each lookup walks the whole state.
  const Value& flags = dict_ref(after, "story_flags");
  const Value& nodes = completed_nodes(after);

  // 1. Flag milestones; the first wakes the system.
  for (const FlagMilestone& f : FLAG_MILESTONES) {
    if (!get_bool(flags, f.flag) || change.earned(f.m.id)) continue;
    change.earn(f.m, f.m.id, f.m.body, fmt(POINTS_LINE, MILESTONE_POINTS).c_str());
    if (std::string(f.m.id) != ACTIVATION_ID) continue;
    change.set("activated", true);
    change.raise_batch(1);
    // Drops already in the bottle are kept: 0 becomes 1, 2 stays 2.
    change.set("dew_current", std::max<int64_t>(1, get_int(record, "dew_current")));
    // Marking today as condensed gives daily_effects a gap of 0 for the same day, so the waking
    // drop is not followed by a second one.
    change.set("dew_last_condense_day", today);
    if (!awake) change.set("first_unlock_pending", true);
  }
  // 2 and 4. Command milestones count only once the system was awake.
  auto by_command = [&](const CommandMilestone& c) {
    if (!succeeded || !awake || change.earned(c.m.id)) return;
    for (const char* t : c.types) {
      if (type == t) {
        change.earn(c.m, c.m.id, c.m.body, fmt(POINTS_LINE, MILESTONE_POINTS).c_str());
        return;
      }
    }
  };
  by_command(SOWING);
  by_command(HARVEST);
  // 3. What the command changed.
  const bool delivered = workshop_delivered(before, after);
  // Earned on the passage from no ripe plot to at least one. If another plot was ripe before the
  // command, a new ripening does not qualify.
  if (!change.earned(CROP_MATURE.id) && !any_ripe(before) && any_ripe(after))
    change.earn(CROP_MATURE, CROP_MATURE.id, CROP_MATURE.body, POINTS_TAIL);
  if (!change.earned(PROCESSING.id) && delivered)
    change.earn(PROCESSING, PROCESSING.id, PROCESSING.body, POINTS_TAIL);
  // Only the lengths are compared, so this relies on the completed list growing when a node is
  // finished.
  if (!change.earned(RESEARCH.id) && nodes.size() > completed_nodes(before).size())
    change.earn(RESEARCH, RESEARCH.id, RESEARCH.body, POINTS_TAIL);
  by_command(TRADE);
  by_command(EXPLORATION);
  // 5. Survival days, found by the command that crossed the day.
  if (today > TimeProgressionSystem::absolute_day_from_state(before)) {
    // Each threshold up to today is tested, so a jump over several is made good: going from day 6
    // to day 15 earns days 7 and 14, two points, while 21 waits.
    for (int64_t day : SURVIVAL_DAYS) {
      if (today < day) continue;  // the id's text only for a day reached
      const std::string id = fmt(SURVIVAL_ID, day);
      if (change.earned(id)) continue;
      change.earn(Milestone{"", SURVIVAL_TITLE, "", "B"}, id, fmt(SURVIVAL_BODY, day), POINTS_TAIL);
    }
  }
  // 6. The thirtieth day's summary.
  const Value& summary = dict_ref(dict_ref(after, "chapter1_phase"), "latest_summary");
  const bool month_flag_now = get_bool(flags, TimeProgressionSystem::MONTH_MODE_FLAG) &&
                              !flag_on(before, TimeProgressionSystem::MONTH_MODE_FLAG);
  // Unlike the month flag this is not compared with `before` and may hold for many commands; the
  // earned test makes it count once.
  const bool final_summary =
      get_bool(summary, "is_final") && get_int(summary, "summary_day") >= DAY30_SUMMARY_DAY;
  if (!change.earned(DAY30.id) && (month_flag_now || final_summary))
    change.earn(DAY30, DAY30.id, DAY30.body, POINTS_TAIL);

  // 7. The day's practice.
  std::string category = practice_category(command);
  // A delivery replaces the command's own category, so a farming command during which a job
  // finishes counts as craft.
  if (delivered) category = CRAFT;
  if (succeeded && awake && type != "workshop.craft" && !category.empty()) {
    // A list from another day is dropped instead of extended, which starts each new day at zero
    // categories without a separate reset.
    Value list = get_int(record, "daily_practice_day") == today
                     ? get_array(record, "daily_practice_categories")
                     : Value::array();
    if (!list_has_text(list, category)) {
      list.push_back(category);
      // With a threshold of 3 the third distinct category reaches it. A fourth still enters the
      // list, but the rewarded day then equals today and bars a second count.
      const bool reached = static_cast<int64_t>(list.size()) >= DAILY_PRACTICE_THRESHOLD &&
                           get_int(record, "daily_practice_rewarded_day") != today;
      change.set("daily_practice_day", today);
      change.set("daily_practice_categories", std::move(list));
      if (reached) {
        int64_t acc = get_int(record, "daily_practice_acc") + 1;
        change.set("daily_practice_rewarded_day", today);
        // With an interval of 2, the first qualifying day stores 1 and pays nothing; the next
        // reaches 2, pays and stores 0. Days below the threshold leave the counter alone, so the
        // two need not be consecutive.
        if (acc >= DAILY_PRACTICE_INTERVAL) {
          acc = 0;
          change.add_points(DAILY_PRACTICE_POINTS);
          change.toast(PRACTICE_TITLE, fmt(PRACTICE_BODY, DAILY_PRACTICE_POINTS));
        }
        change.set("daily_practice_acc", acc);
      }
    }
  }

  // 8. Library batches open as the story and the research advance.
  if (awake) {
    const int64_t current = get_int(record, "unlocked_batch");
    // Starts at the open batch and is only raised, so conditions may be met out of order: batch 1
    // with glass_making completed goes straight to 3, even with no batch 2 flag on.
    int64_t target = current;
    for (const char* flag : BATCH_2_FLAGS) {
      if (get_bool(flags, flag)) target = std::max<int64_t>(target, 2);
    }
    for (const char* node : BATCH_3_NODES) {
      if (list_has_text(nodes, node)) target = std::max<int64_t>(target, 3);
    }
    if (get_bool(flags, BATCH_4_FLAG) || list_has_text(nodes, BATCH_4_NODE))
      target = std::max<int64_t>(target, 4);
    if (target > current) change.raise_batch(target);
  }
  return std::move(change).effects();
}

}  // namespace tv
