// HubCrisisCardModel. Sections: texts and alert tables; picking the
// recommended action; one builder per source; the record; alerts and the
// chronicle request.

#include "ui/view_models/world_hub/HubCrisisCardModel.h"

#include <algorithm>

#include <string_view>

#include "engine/core/Text.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/home/SurvivalViewModel.h"

namespace tv {

namespace {

using R = ViewReads;

// --- Player-facing texts -------------------------------------------------------
constexpr const char* RUN_EYEBROW = "命运节点";
constexpr const char* RUN_TITLE = "命线将断";
constexpr const char* RUN_BODY = "局势已经逼到门口。";
constexpr const char* MONTH_EYEBROW = "月度经营";
constexpr const char* MONTH_PENDING_TITLE = "本旬尚未议定侧重";
constexpr const char* MONTH_PENDING_BODY = "先开本月议事厅定下本旬侧重，再安排这一旬的营生。";
// The %s takes the policy's title, or MONTH_POLICY_DEFAULT when it has none, so an untitled policy
// reads "本旬经营 · 本旬侧重".
constexpr const char* MONTH_POLICY_TITLE = "本旬经营 · %s";
constexpr const char* MONTH_POLICY_DEFAULT = "本旬侧重";
constexpr const char* MONTH_POLICY_BODY = "按既定侧重营生。";
constexpr const char* MAINLINE_EYEBROW = "当前主线";
constexpr const char* MAINLINE_ACTION_TITLE = "立即处理";
constexpr const char* MAINLINE_ACTION_DESC = "推进当前主线任务。";
constexpr const char* MAINLINE_TITLE = "烬原纪事";
// The %s takes the current beat's title, then the objective's, then MAINLINE_STORY_NAME. Keep
// exactly one %s, since mainline_record passes one argument.
constexpr const char* MAINLINE_STORY_BODY = "%s已解锁，点击播放当前主线剧情。";
constexpr const char* MAINLINE_STORY_NAME = "主线剧情";
constexpr const char* MAINLINE_BODY = "按当前主线任务继续推进。";
constexpr const char* OBJECTIVE_EYEBROW = "当前任务";
constexpr const char* OBJECTIVE_ACTION_DESC = "前往处理当前任务";
constexpr const char* OBJECTIVE_LOCKED_DESC = "当前任务的前置条件还没凑齐。";
constexpr const char* OBJECTIVE_TITLE = "眼前急务";
constexpr const char* OBJECTIVE_BODY = "这件事不能再拖。";
constexpr const char* URGENT_EYEBROW = "今日危机";
constexpr const char* URGENT_TITLE = "今日急事";
constexpr const char* URGENT_BODY = "先处理眼前最要紧的生存问题。";
constexpr const char* ADVICE_EYEBROW = "今日建议";
constexpr const char* ADVICE_TITLE = "安排今日行动";
constexpr const char* ADVICE_BODY = "先做一件能让家里撑下去的事。";
constexpr const char* FALLBACK_EYEBROW = "烬原纪事";
constexpr const char* FALLBACK_TITLE = "翻开今日账页";
constexpr const char* FALLBACK_BODY = "查看当前主线、支线与尚未完成的急务。";
constexpr const char* CHRONICLE_TITLE = "查看烬原纪事";
constexpr const char* CHRONICLE_DESC = "核对当前主线与支线";
constexpr const char* RAID_WAIT_TITLE = "歇到夜袭那晚";
constexpr const char* RAID_WAIT_DESC = "守夜阵已排好，第一波要等天黑才来：先歇下，攒足体力再守。";
constexpr const char* WATER_FIRST_TITLE = "先去挑水";
constexpr const char* WATER_TOMORROW_TITLE = "明日再挑水";
constexpr const char* WATER_TOMORROW_DESC = "今日的水已经挑尽，苗要等明早的水：先歇下，攒回力气。";
constexpr const char* WATER_FIRST_DESC = "地里的苗干得发白，仓里的水不够浇一垄：先去今日劳作账挑水。";
constexpr const char* COUNCIL_TITLE = "召开议事";
constexpr const char* COUNCIL_DESC = "打开月度议事厅，查看与调整方略";

// --- Alert tables ---------------------------------------------------------------
struct AlertRow {
  // A row matches when the looked-up key equals one of `keys` exactly, and then all of its
  // `hotspots` are added. An initializer_list does not own its elements: the rows are safe to read
  // later because the tables live at namespace scope, and a row whose braces were local to a
  // function would dangle.
  std::initializer_list<std::string_view> keys;
  std::initializer_list<std::string_view> hotspots;
};
// Looked up by the action's focus_id and then by its id, so the keys mix places, goods and action
// names. There is no prefix matching: "plot_3" lights the farm, while "plot_4" would need its own
// key.
const AlertRow ALERTS_BY_FOCUS[] = {
    {{"water", "well_water"}, {"water_jar"}},
    {{"river_water", "dirty_water"}, {"water_jar", "riverbed"}},
    {{"grain", "food", "warehouse", "organized_level"}, {"warehouse"}},
    {{"starter_hearth_ash"}, {"stove"}},
    {{"riverbed", "dried_river", "riverbed_sweep"}, {"riverbed"}},
    {{"back_mountain", "mountain_herbs"}, {"back_mountain"}},
    {{"wilderness", "abandoned", "ruins"}, {"wilderness"}},
    {{"plot_1", "plot_2", "plot_3", "harvest", "water_plot", "till_plot", "plant_crop"}, {"farm"}},
    {{"brick_firing", "wall_material", "crude_salt", "salt_pack"}, {"workshop"}},
    {{"materials", "orders", "contracts"}, {"trade"}},
    {{"weather_market"}, {"trade", "county"}},
    {{"wall"}, {"construction"}},
};
// Consulted only when ALERTS_BY_FOCUS gave nothing, because a route says less than a focus. A
// route may light two hotspots, as "market" does with trade and county.
const AlertRow ALERTS_BY_ROUTE[] = {
    {{"inventory"}, {"warehouse"}},
    {{"farm", "farm_field"}, {"farm"}},
    {{"workshop"}, {"workshop"}},
    {{"village_build"}, {"construction"}},
    {{"market", "grain_market", "general_store", "trade_orders", "pawn_shop"}, {"trade", "county"}},
    {{"tea_house"}, {"tea_house"}},
    {{"wasteland_map"}, {"riverbed", "wilderness"}},
    {{"hunting"}, {"back_mountain"}},
    {{"role_book"}, {"roster"}},
};

// N is deduced from the array, so the two tables can differ in length. Results are added to `ids`
// across calls; it must be an array holding only strings, since the duplicate check reads each
// entry as one.
template <size_t N>
void add_alerts(const AlertRow (&table)[N], const std::string& key, Value& ids) {
  if (key.empty()) return;
  // The scan does not stop at the first matching row, so a key placed in two rows would gather the
  // hotspots of both, in table order.
  for (const AlertRow& row : table) {
    bool match = false;
    for (std::string_view k : row.keys) match = match || k == key;
    if (!match) continue;
    for (std::string_view id : row.hotspots) {
      // Keeps each hotspot once over several calls. With focus_id "river_water" and id
      // "riverbed_sweep", the first call adds water_jar and riverbed, and the second finds
      // riverbed already there.
      bool seen = false;
      for (const Value& existing : ids) seen = seen || existing.get_ref<const std::string&>() == id;
      if (!seen) ids.push_back(std::string(id));
    }
  }
}

bool closed(const Value& action) { return R::closed_state(R::text(action, "state")); }

// An empty object counts as no command. This matters because mainline_record and objective_record
// write a "command" key even when neither the cta nor the objective supplies one.
bool command_present(const Value& action) {
  const Value* command = find(action, "command");
  return command != nullptr && command->is_object() && !command->empty();
}

// Fills the texts common to all cards; the caller adds "action" and, for some sources, "icon". The
// `source` word is more than a label: "fallback_route" is compared again when alerts and chronicle
// requests are decided, so rename it in all those places together.
Value record(const char* source, const std::string& eyebrow, const std::string& title,
             const std::string& body) {
  return Value{{"source", source}, {"eyebrow", eyebrow}, {"title", title}, {"body", body}};
}

// --- Sources ---------------------------------------------------------------------

Value run_record(const Value& crisis) {
  Value out = record("run_lifecycle", RUN_EYEBROW, R::text(crisis, "title", RUN_TITLE),
                     R::text(crisis, "body", RUN_BODY));
  out["icon"] = HubCrisisCardModel::DEFAULT_ICON;
  Value action = Value::object();
  // Takes the first choice marked available. A choice without a state reads as locked, so for the
  // states [none, "available"] the second one is taken.
  const Value& choices = R::list(crisis, "choices");
  for (const Value& choice : choices) {
    if (choice.is_object() && R::text(choice, "state", "locked") == "available") {
      action = choice;
      break;
    }
  }
  // With nothing available the first choice is still shown, carrying its own state along. The
  // action stays {} only when there are no choices or the first is not an object.
  if (action.empty() && !choices.empty() && choices[0].is_object()) action = choices[0];
  out["action"] = std::move(action);
  out["crisis_id"] = R::text(crisis, "id");
  return out;
}

Value month_record(const Value& snapshot) {
  const Value& calendar = R::section(snapshot, "calendar_overview");
  const Value& policy = R::section(calendar, "ten_day_policy_view");
  // An empty policy section means no focus has been set for these ten days. Both wordings lead to
  // the same council action, so only the source and the texts differ.
  Value out = policy.empty()
                  ? record("monthly_pending_policy", MONTH_EYEBROW, MONTH_PENDING_TITLE, MONTH_PENDING_BODY)
                  : record("monthly_ten_day", R::text(calendar, "turn_text", MONTH_EYEBROW),
                           fmt(MONTH_POLICY_TITLE, R::text(policy, "title", MONTH_POLICY_DEFAULT)),
                           R::text(policy, "body", MONTH_POLICY_BODY));
  out["icon"] = HubCrisisCardModel::DEFAULT_ICON;
  out["action"] = HubCrisisCardModel::council_action();
  return out;
}

// The mainline objective: the active one when it is the mainline's (or a story
// waits), else the first main quest entry; {} when there is none.
Value mainline_objective(const Value& snapshot, const Value& objective, const std::string& pending_story) {
  // A waiting story makes any active objective count as the mainline's, whatever source it names.
  if (!objective.empty() && (R::text(objective, "source") == "mainline" ||
                             R::text(objective, "source_label") == "主线" || !pending_story.empty())) {
    return objective;
  }
  const Value& quests = R::section(snapshot, "quest_state");
  // The order is the priority. active_main is accepted whatever its type says, while the home and
  // village entries must be of kind "main".
  for (const char* key : {"active_main", "active_home", "active_village"}) {
    const Value& entry = R::section(quests, key);
    if (entry.empty()) continue;
    // quest_type goes before type, and an entry with neither counts as "main". So an active_home
    // entry of type "side" is passed over, but one with no type at all is taken.
    const std::string kind =
        has(entry, "quest_type") ? R::text(entry, "quest_type") : R::text(entry, "type", "main");
    if (std::string_view(key) == "active_main" || kind == "main") return entry;
  }
  return Value::object();
}

// C's value, else M's, else the fallback ("A, else B" on each).
std::string cta_or(const Value& cta, const Value& objective, const char* key, const std::string& fallback) {
  // When the cta has the key its text is returned as it stands; an empty text there does not send
  // the lookup on to the objective.
  if (has(cta, key)) return R::text(cta, key);
  return R::text(objective, key, fallback);
}

Value dict_of(const Value& cta, const Value& objective, const char* key) {
  // A value found in the cta settles the matter even when it is not an object: the result is then
  // {}, not the objective's dictionary.
  if (const Value* v = find(cta, key); v != nullptr) return v->is_object() ? *v : Value::object();
  return R::copy_dict(objective, key);
}

Value mainline_record(const Value& snapshot, const Value& survival_view) {
  const Value& mainline = R::section(snapshot, "mainline");
  const Value& objective = R::section(survival_view, "active_objective");
  const std::string pending = has(mainline, "pending_story_id") ? R::text(mainline, "pending_story_id")
                                                                : R::text(objective, "pending_story_id");
  // Held by value because the result may be a fresh {} or a copy of a quest entry; `c` below is
  // read out of it, so `m` has to outlive `c`.
  const Value m = mainline_objective(snapshot, objective, pending);
  // Returning {} is the signal build relies on to move on to the active objective and the later
  // sources.
  if (m.empty()) return Value::object();
  const Value& c = R::section(m, "cta");

  // The id comes from the cta, then from the objective, and last from the waiting story itself.
  std::string id = has(c, "action_id")
                       ? R::text(c, "action_id")
                       : R::text(m, "target_action_id", pending.empty() ? "" : "read_mainline_story");
  Value action = Value::object();
  action["id"] = id;
  action["title"] = has(c, "title") ? R::text(c, "title") : R::text(m, "cta_text", MAINLINE_ACTION_TITLE);
  action["description"] = has(c, "description")     ? R::text(c, "description")
                          : has(m, "progress_text") ? R::text(m, "progress_text")
                                                    : R::text(m, "description", MAINLINE_ACTION_DESC);
  // A mainline call without a mode is taken as navigation; objective_record works its mode out
  // from the route and command instead.
  action["execute_mode"] = cta_or(c, m, "execute_mode", "navigate");
  action["command"] = dict_of(c, m, "command");
  action["target_route"] = cta_or(c, m, "target_route", "");
  action["focus_id"] = cta_or(c, m, "focus_id", "");
  action["params"] = dict_of(c, m, "params");
  action["type"] = "primary";
  action["quest_source"] = "mainline";
  action["pending_story_id"] = pending;
  // Runs after the fields are copied so that the story overrides them: a cta that navigates to
  // "farm_field" still ends as "cinematic" on "story_cinematic". The focus and params are left as
  // copied. The id alone also triggers this, with pending_story_id then empty.
  if (!pending.empty() || id == "read_mainline_story") {
    action["id"] = "read_mainline_story";
    action["execute_mode"] = "cinematic";
    action["target_route"] = "story_cinematic";
    action["command"] = Value{{"type", "mainline.consume_story"}, {"feedback_mode", "page_custom"}};
  }

  const Value& beat = R::section(mainline, "current_beat");
  // Tested for emptiness and not just presence, so a blank objective title gives way to the beat's
  // title and then to MAINLINE_TITLE.
  const std::string m_title = R::text(m, "title");
  const std::string title = !m_title.empty() ? m_title : R::text(beat, "title", MAINLINE_TITLE);
  std::string body;
  if (!pending.empty()) {
    body = fmt(MAINLINE_STORY_BODY,
               has(beat, "title") ? R::text(beat, "title") : R::text(m, "title", MAINLINE_STORY_NAME));
  } else {
    // A blank description does not fall back to progress_text; it goes straight to MAINLINE_BODY
    // through the check below.
    body = has(m, "description") ? R::text(m, "description") : R::text(m, "progress_text");
    if (body.empty()) body = MAINLINE_BODY;
  }
  Value out = record("mainline", MAINLINE_EYEBROW, title, body);
  out["icon"] = HubCrisisCardModel::DEFAULT_ICON;
  out["action"] = std::move(action);
  out["quest_id"] = has(m, "quest_id") ? R::text(m, "quest_id")
                    : has(m, "id")     ? R::text(m, "id")
                                       : R::text(mainline, "active_quest_id");
  return out;
}

// Derives a missing mode. A route without a command gives "navigate"; a route with a command, or
// no route at all, gives "direct". objective_record depends on this when it decides whether to
// build a command from the id.
std::string resolved_mode(const Value& c, const Value& a) {
  const std::string mode = cta_or(c, a, "execute_mode", "");
  if (!mode.empty()) return mode;
  const bool routed = !cta_or(c, a, "target_route", "").empty();
  return routed && dict_of(c, a, "command").empty() ? "navigate" : "direct";
}

// Expects a non-empty active_objective, which build checks first. The action is assembled,
// possibly locked, possibly replaced by `recommended`, and only then worded, so the card's texts
// describe the action finally chosen.
Value objective_record(const Value& survival_view, const Value& recommended) {
  const Value& a = R::section(survival_view, "active_objective");
  const Value& c = R::section(a, "cta");
  Value action = Value::object();
  const std::string id = has(c, "action_id") ? R::text(c, "action_id") : R::text(a, "target_action_id");
  action["id"] = id;
  action["title"] = has(c, "title") ? R::text(c, "title") : R::text(a, "cta_text", MAINLINE_ACTION_TITLE);
  action["description"] =
      has(c, "description") ? R::text(c, "description") : R::text(a, "progress_text", OBJECTIVE_ACTION_DESC);
  action["execute_mode"] = resolved_mode(c, a);
  action["command"] = dict_of(c, a, "command");
  action["target_route"] = cta_or(c, a, "target_route", "");
  action["focus_id"] = cta_or(c, a, "focus_id", "");
  action["params"] = dict_of(c, a, "params");
  action["type"] = "primary";

  // An objective that names only an id becomes runnable here. For id "mend_roof" with no route or
  // command, resolved_mode gives "direct" and the command becomes survival.execute_action with
  // that action_id.
  if (action["execute_mode"] != "navigate" && action["command"].empty() && !id.empty()) {
    action["command"] = Value{{"type", "survival.execute_action"}, {"action_id", id}};
  }
  if (!id.empty()) {
    // The home's entry with the same id decides whether the objective can be carried out now. Only
    // the first match is read, so the home's list order matters if an id occurs twice.
    for (const Value& home : R::list(survival_view, "actions")) {
      if (!home.is_object() || R::text(home, "id") != id) continue;
      if (R::text(home, "state") == "locked" || R::text(home, "type") == "disabled") {
        // Trimmed so that a reason made only of spaces counts as none and the description falls to
        // the objective's progress text.
        const std::string reason = trim(R::text(home, "disabled_reason"));
        action["state"] = "locked";
        action["type"] = "secondary";
        action["disabled_reason"] = reason;
        action["description"] = !reason.empty() ? reason : R::text(a, "progress_text", OBJECTIVE_LOCKED_DESC);
      }
      break;
    }
  }
  // The home's pick replaces the whole action, including any lock just set, in two cases: it is
  // the more concrete step, or the objective offers neither id nor route and so leads nowhere.
  if (HubCrisisCardModel::more_concrete(recommended, action) ||
      (id.empty() && R::text(action, "target_route").empty() && !recommended.empty())) {
    action = recommended;
  }

  // The body prefers the action's own description and uses the objective's when the two are equal
  // or the action's is empty. With description D, progress text P and no cta description, the
  // action carries P, so the body is P.
  const std::string description = R::text(action, "description");
  const std::string objective_description =
      has(a, "description") ? R::text(a, "description") : R::text(a, "progress_text");
  std::string body;
  if (!description.empty() && description != objective_description) {
    body = description;
  } else {
    body = !objective_description.empty() ? objective_description : std::string(OBJECTIVE_BODY);
  }
  Value out =
      record("active_objective", R::text(a, "type_label", OBJECTIVE_EYEBROW),
             has(action, "title") ? R::text(action, "title") : R::text(a, "title", OBJECTIVE_TITLE), body);
  // The icon and title are read before the move on the next line, which leaves `action` without
  // usable contents.
  out["icon"] = R::text(action, "icon", HubCrisisCardModel::DEFAULT_ICON);
  out["action"] = std::move(action);
  return out;
}

}  // namespace

// --- The record ---------------------------------------------------------------------

Value HubCrisisCardModel::build(const Value& snapshot, const Value& survival_view) {
  // Computed once as a copy and shared by the sources below, so every fallback offers the same
  // pick.
  const Value recommended_pick = recommended_action(R::list(survival_view, "actions"));
  // The first three sources; the mainline gives {} when it has no objective.
  Value out = Value::object();
  // The order of the branches is the priority: a pending run crisis hides the council, and the
  // council hides the mainline. The crisis and council records are never empty, so the later
  // sources only get a turn when the mainline yields {}.
  const Value& run_crisis = R::section(R::section(snapshot, "run_overview"), "pending_crisis");
  if (!run_crisis.empty()) {
    out = run_record(run_crisis);
    // A remedy that sends the player home to gather is carried out here, by
    // the chore the home offers (or, with the day's chores done, the night that
    // brings them back): on the hub its route would change nothing.
    const Value& remedy = R::section(out, "action");
    // `to` is a copy and `remedy` refers into `out`, so both must be read before the action is
    // replaced.
    const std::string to = R::text(remedy, "target_route");
    if ((to == "village_home" || to == "world_hub") && R::text(remedy, "execute_mode") == "navigate" &&
        live_survival_action(recommended_pick))
      out["action"] = recommended_pick;
  } else if (R::flag(R::section(snapshot, "story_flags"), "chapter1_day30_summary_completed") &&
             council_open(snapshot)) {
    out = month_record(snapshot);
  } else {
    // The raid step goes first because it may turn the action into a rest, which the chore step
    // can then replace. Running the chore step a second time changes nothing, and a {} record
    // passes through both untouched.
    out = mainline_record(snapshot, survival_view);
    follow_the_raid(out, snapshot, survival_view);
    prefer_chores_to_the_night(out, survival_view);
  }
  // From here on each branch requires `out` to be empty, so a record already built is kept and
  // goes straight to the labour check at the end.
  const Value& urgent = R::section(survival_view, "today_urgent");
  if (out.empty() && !R::section(survival_view, "active_objective").empty()) {
    out = objective_record(survival_view, recommended_pick);
  } else if (out.empty() && !urgent.empty()) {
    out = record("today_urgent", URGENT_EYEBROW, R::text(urgent, "title", URGENT_TITLE),
                 R::text(urgent, "body", URGENT_BODY));
    out["action"] = recommended_pick.empty() ? chronicle_action() : recommended_pick;
  } else if (out.empty() && !recommended_pick.empty()) {
    out = record("recommended_action", ADVICE_EYEBROW, R::text(recommended_pick, "title", ADVICE_TITLE),
                 R::text(recommended_pick, "description", ADVICE_BODY));
    out["action"] = recommended_pick;
  } else if (out.empty()) {
    out = record("fallback_route", FALLBACK_EYEBROW, FALLBACK_TITLE, FALLBACK_BODY);
    out["action"] = chronicle_action();
  }
  // The labour entry is the hub's own popup, not a command of the game.
  Value& action = out["action"];
  // Checked after all sources because several can deliver this entry: recommended_action does not
  // count it as live, yet may still return it as the first recommended or first open action.
  if (action.is_object() && R::text(action, "id") == SurvivalViewModel::LABOUR_ENTRY_ID) {
    action["execute_mode"] = "modal";
    action.erase("command");
  }
  return out;
}

void HubCrisisCardModel::follow_the_raid(Value& record, const Value& snapshot, const Value& survival_view) {
  // The raid is set and waits for its night: the way on is the night, not its page.
  if (R::text(R::section(record, "action"), "id") != RAID_ACTION_ID || !raid_waits_for_night(snapshot))
    return;
  // Replaces the whole action, so no route, focus or params of the raid page remain. The id "rest"
  // is what lets the next call swap in a chore.
  record["action"] = Value{{"id", "rest"},
                           {"title", RAID_WAIT_TITLE},
                           {"description", RAID_WAIT_DESC},
                           {"execute_mode", "direct"},
                           {"type", "primary"},
                           {"quest_source", "mainline"}};
  prefer_chores_to_the_night(record, survival_view);
}

void HubCrisisCardModel::prefer_chores_to_the_night(Value& record, const Value& survival_view) {
  // A mainline that only waits for the night is no reason to go thirsty or
  // hungry: a chore the home recommends comes before the rest.
  if (R::text(R::section(record, "action"), "id") != "rest") return;
  // The first action in list order that is both recommended and live wins. If there is none, the
  // rest stays on the card.
  for (const Value& a : R::list(survival_view, "actions")) {
    if (!a.is_object() || !recommended(a) || !live_survival_action(a)) continue;
    const std::string id = R::text(a, "id");
    // The night's own entries are skipped, otherwise one rest would simply replace another and
    // hide a chore further down the list.
    if (id == "rest" || id == "rest_conserve") continue;
    record["action"] = a;
    return;
  }
}

void HubCrisisCardModel::follow_the_field(Value& record, const Value& snapshot) {
  // A reference into the record, so the assignments below change the card itself. Each new action
  // reads quest_source from the old one while it is being built, before the old one is
  // overwritten.
  Value& action = record["action"];
  // A call to lift the crop needs no water (the story's first lifting comes before the crop is ripe).
  if (R::text(action, "target_route") != "farm_field" || R::text(action, "focus_id") == "harvest") return;
  const Value& farm = R::section(snapshot, "farm_overview");
  const Value& water = R::section(farm, "irrigation_water");
  // Having enough for one plot ends the step. The need is at least 1 even when the cost is given
  // as 0: with cost 3, an amount of 2 goes on and 3 returns; with cost 0, an amount of 0 goes on.
  if (water.empty() || R::whole(water, "amount") >= std::max<int64_t>(1, R::whole(water, "cost_per_plot", 1)))
    return;
  // The crop the call names (any crop when it names none) stands dry: watering is the way on.
  // A ripe bed of it is work the field can do now.
  const std::string crop = R::text(R::section(action, "params"), "crop_id");
  bool dry = false;
  for (const Value& p : R::list(farm, "plots")) {
    const std::string grows = R::text(p, "crop_id");
    // Unplanted plots and, when the call names a crop, plots of other crops have no say.
    if (grows.empty() || (!crop.empty() && grows != crop)) continue;
    // One ripe bed settles it even after a dry one has been seen, so `dry` is acted on only once
    // the whole list has been read.
    if (R::flag(p, "harvest_ready")) return;
    // Anything but "watered" counts as dry, including a plot with no water_state.
    dry = dry || R::text(p, "water_state", "dry") != "watered";
  }
  // Also the way out when no plot matched at all.
  if (!dry) return;
  if (!water_to_fetch(snapshot)) {
    // The day's water is fetched and poured: the next comes with the morning.
    action = Value{{"id", "rest"},
                   {"title", WATER_TOMORROW_TITLE},
                   {"description", WATER_TOMORROW_DESC},
                   {"execute_mode", "direct"},
                   {"type", "primary"},
                   {"quest_source", R::text(action, "quest_source")}};
    return;
  }
  // Points at the chore popup with the water focus instead of the field. Its mode is already
  // "modal" and it carries no command, the same shape build gives the labour entry.
  action = Value{{"id", "labor"},
                 {"title", WATER_FIRST_TITLE},
                 {"description", WATER_FIRST_DESC},
                 {"focus_id", WATER_FOCUS},
                 {"execute_mode", "modal"},
                 {"type", "primary"},
                 {"quest_source", R::text(action, "quest_source")}};
}

// True as soon as one available collection action lists either water focus. Entries that are not
// strings are skipped before being read as strings.
bool HubCrisisCardModel::water_to_fetch(const Value& snapshot) {
  for (const Value& a : R::list(R::section(snapshot, "local_collection_overview"), "actions")) {
    if (!a.is_object() || !R::flag(a, "available")) continue;
    for (const Value& f : R::list(a, "focus_ids"))
      if (f.is_string() && (f.get_ref<const std::string&>() == WATER_FOCUS ||
                            f.get_ref<const std::string&>() == WATER_SOURCE_FOCUS))
        return true;
  }
  return false;
}

// Delegates so that the hub and the survival view follow one rule for when the council sits.
bool HubCrisisCardModel::council_open(const Value& snapshot) {
  return SurvivalViewModel::council_sits(snapshot);
}

bool HubCrisisCardModel::raid_waits_for_night(const Value& snapshot) {
  const Value& raid = R::section(R::section(snapshot, "manor_overview"), "night_raid");
  // A raid that is over, or whose aftermath is still to be dealt with, has nothing to wait for.
  if (raid.empty() || R::flag(raid, "settled") || R::flag(raid, "aftermath_pending")) return false;
  const std::string stage = R::text(raid, "stage");
  // In these stages the raid needs the player now, so the card must keep its own action.
  if (stage == "wave_choice" || stage == "active") return false;
  // Strictly later than today: on day 12 a raid set for day 14 waits, while one set for day 12
  // does not, and its action stays on the card. Preparation and deployment must both be done, or
  // resting would skip them.
  return R::flag(raid, "prepared") && R::flag(raid, "deployment_ready") &&
         R::whole(raid, "next_raid_day") > R::whole(snapshot, "day", 1);
}

// --- Picking the recommended action ---------------------------------------------------

bool HubCrisisCardModel::recommended(const Value& action) {
  // The mark may be a flag or a state, so both are read; testing only one would miss actions
  // marked the other way.
  return R::flag(action, "recommended") || R::text(action, "state") == "recommended";
}

// Two shapes count as live. With a command, its type alone decides and route and mode are ignored;
// without one, the action needs an id, no route and the mode "direct", which is also the default.
bool HubCrisisCardModel::live_survival_action(const Value& action) {
  if (closed(action)) return false;
  if (command_present(action)) {
    return R::text(R::section(action, "command"), "type") == "survival.execute_action";
  }
  const std::string mode = R::text(action, "execute_mode", "direct");
  return !R::text(action, "id").empty() && R::text(action, "target_route").empty() && mode == "direct";
}

// A live and recommended action is returned at once. Otherwise the first live one wins, then the
// first recommended, then the first not closed. For [open with a route, live, recommended with a
// route] the second is returned, even though the third is recommended.
Value HubCrisisCardModel::recommended_action(const Value& actions) {
  const Value* first_live = nullptr;
  const Value* first_recommended = nullptr;
  const Value* first_open = nullptr;
  for (const Value& action : actions) {
    if (!action.is_object()) continue;
    // The labour ledger lists the day's optional chores; it moves nothing on by itself.
    const bool live =
        live_survival_action(action) && R::text(action, "id") != SurvivalViewModel::LABOUR_ENTRY_ID;
    if (live && recommended(action)) return action;
    if (live && first_live == nullptr) first_live = &action;
    if (recommended(action) && first_recommended == nullptr) first_recommended = &action;
    if (!closed(action) && first_open == nullptr) first_open = &action;
  }
  // The pointers refer into `actions`, so the pick is copied out before returning; {} means that
  // nothing qualified.
  for (const Value* pick : {first_live, first_recommended, first_open}) {
    if (pick != nullptr) return *pick;
  }
  return Value::object();
}

bool HubCrisisCardModel::more_concrete(const Value& candidate, const Value& objective_action) {
  if (candidate.empty() || R::text(candidate, "id").empty() || closed(candidate)) return false;
  // An objective with a route already sends the player somewhere definite, so the candidate does
  // not displace it.
  if (!R::text(objective_action, "target_route").empty()) return false;
  const std::string id = R::text(objective_action, "id");
  // These ids name a general place or a pause, not a task. An objective "home" yields to any open
  // candidate with an id, whereas "mend_roof" yields only to a recommended one.
  const bool generic =
      id.empty() || id == "open_chronicle" || id == "home" || id == "family" || id == "labor" || id == "rest";
  return generic || recommended(candidate);
}

// Its route is the one action_requests_chronicle looks for. No execute_mode is set, so
// alert_hotspot_ids reads it as "direct" and lights nothing.
Value HubCrisisCardModel::chronicle_action() {
  return Value{{"id", "open_chronicle"},
               {"title", CHRONICLE_TITLE},
               {"description", CHRONICLE_DESC},
               {"target_route", "quest_journal"},
               {"type", "primary"}};
}

// Although it navigates, neither its id nor its route is a key in the alert tables, so the council
// card lights no hotspot.
Value HubCrisisCardModel::council_action() {
  return Value{{"id", "monthly_council"},
               {"title", COUNCIL_TITLE},
               {"description", COUNCIL_DESC},
               {"execute_mode", "navigate"},
               {"target_route", "period_council"},
               {"type", "primary"},
               {"state", "available"},
               {"icon_text", "议"}};
}

// --- Alerts and the chronicle -------------------------------------------------------

Value HubCrisisCardModel::alert_hotspot_ids(const Value& crisis) {
  Value ids = Value::array();
  const Value& action = R::section(crisis, "action");
  if (action.empty() || R::text(crisis, "source") == "fallback_route") return ids;
  // Only navigation leads to a place on the map; popups, cinematics and direct commands light
  // nothing, nor does a missing mode, which reads as "direct".
  if (closed(action) || R::text(action, "execute_mode", "direct") != "navigate") return ids;
  // Focus and id both contribute, and the route counts only if they found nothing. With route
  // "market", focus "grain" gives just warehouse, while an unknown focus and id give trade and
  // county.
  add_alerts(ALERTS_BY_FOCUS, R::text(action, "focus_id"), ids);
  add_alerts(ALERTS_BY_FOCUS, R::text(action, "id"), ids);
  if (ids.empty()) add_alerts(ALERTS_BY_ROUTE, R::text(action, "target_route"), ids);
  return ids;
}

bool HubCrisisCardModel::action_requests_chronicle(const Value& action, const std::string& crisis_source) {
  // The fallback card is refused even though its own action leads to quest_journal, so the source
  // has to be passed along with the action.
  if (!action.is_object() || action.empty() || crisis_source == "fallback_route") return false;
  if (closed(action)) return false;
  return R::text(action, "target_route") == "quest_journal";
}

}  // namespace tv
