// SurvivalViewModel. Sections: texts and tables; the action bar (the
// director's cards, the ledger entries, event options, the month entry, the
// labour entry); the urgent card; the home view; the other builders, which
// live in ActionResultFormatter and HouseholdPopupViews.

#include "ui/view_models/home/SurvivalViewModel.h"

#include <string>
#include <vector>

#include "engine/core/Text.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/home/ActionResultFormatter.h"
#include "ui/view_models/home/HouseholdPopupViews.h"
#include "ui/view_models/objective/ActiveObjectiveViewModel.h"

namespace tv {

namespace {

using R = ViewReads;

// --- Player-facing texts -------------------------------------------------------
constexpr const char* LOCKED_COST = "暂不能行动";

// The final texts serve a replay summary marked final; the recap texts below serve a summary of a
// single day.
constexpr const char* FINAL_LEDGER_TITLE = "翻看第三十日总账";
constexpr const char* FINAL_LEDGER_DESC = "结清日账，准备转入月度经营";
constexpr const char* FINAL_LEDGER_COST = "第30日总复盘";
constexpr const char* RECAP_TITLE = "翻看阶段账页";
constexpr const char* RECAP_DESC = "看清这一路得失，再安排下一程";
// Filled with the summary's day, so a summary of day 14 reads 第14日复盘. The placeholder must stay,
// as phase_recap_list passes one number.
constexpr const char* RECAP_COST = "第%d日复盘";
constexpr const char* LEDGER_ICON = "卷";

constexpr const char* MONTH_LEDGER_TITLE = "翻看经营总账";
constexpr const char* MONTH_LEDGER_DESC = "回看第一章账页，或从总账进入月度议事";
constexpr const char* MONTH_LEDGER_COST = "第一章总复盘";

constexpr const char* OPTION_TITLE = "落笔处置";
constexpr const char* OPTION_DESC = "按眼下情势处置。";
constexpr const char* OPTION_COST = "此事会写进沈家账页";  // an option the action bar names no cost for
constexpr const char* OPTION_ICON = "夜";

constexpr const char* LABOUR_ICON = "作";
constexpr const char* LABOUR_TITLE = "翻看今日劳作账";
constexpr const char* LABOUR_DESC = "拾柴、取水、采药和近处材料都在这里安排";
constexpr const char* LABOUR_COST = "查看不耗时辰";

constexpr const char* URGENT_MONTH_TITLE = "本旬经营";
// Filled by month_text with the policy's title first and its body second, so a rewording must keep
// that order.
constexpr const char* URGENT_MONTH_POLICY = "本旬侧重「%s」：%s\n按这个侧重安排这一旬的营生。";
constexpr const char* URGENT_MONTH_NO_POLICY =
    "新的一旬开始了。先到月度议事定下本旬侧重，再安排这一旬的营生。";
constexpr const char* URGENT_MONTH_PATH = "\n沈家已走上%s。";
constexpr const char* URGENT_REPLAY_TITLE = "关键选择回看";
constexpr const char* URGENT_REPLAY_LINE = "%s：%s";
constexpr const char* URGENT_REPLAY_CHOICE = "这一笔";
constexpr const char* URGENT_REPLAY_CONSEQUENCE = "这条选择已经写进沈家的账页。";
constexpr const char* URGENT_REPLAY_BODY = "这一轮账页已经合上，下一轮可以换条活法。";
constexpr const char* URGENT_EVENT_TITLE = "今日须决";
constexpr const char* URGENT_EVENT_BODY = "这桩事不能拖到明日。";
constexpr const char* URGENT_TITLE = "今日急事";
constexpr const char* URGENT_QUIET_BODY =
    "天色已经偏西，家里只剩半升麦麸。\n%s仍在发抖，%s看着你，等你做出今日抉择。";  // the child, the wife

// The three lines go with food for less than one, two and three days. urgent_lines picks at most
// one of them.
constexpr const char* FOOD_LINE_1 = "粮袋撑不过明晚，先开仓分一口粮，或去荒野寻粮。";
constexpr const char* FOOD_LINE_2 = "仓中口粮只够紧着吃一两日，照看农田或开仓补粮。";
constexpr const char* FOOD_LINE_3 = "仓中口粮撑不过三两日，先顾农田再做明天的活。";
constexpr const char* WATER_LINE_1 = "庄上水缸快要见底，先分水浇关键垄，或去荒野取水。";
constexpr const char* WATER_LINE_2 = "水缸只够一两日，浇关键垄要紧，别把水撒在地皮上。";
constexpr const char* ROOTS_LINE = "野草根已经护回家，下一步必须把毒性处理干净，再给丫丫熬第一口热糊。";
constexpr const char* STORY_GOAL_LINE = "先活下来，再谈明日的庄园。";
constexpr const char* REFUGEE_WAIT_LINE = "流民求粥大约在第 8 日左右到来，建议先备好一两日余粮。";
constexpr const char* BANDIT_WAIT_LINE = "山路脚印大约在第 15 日后逼近，建议先把院墙和守夜人备好。";

struct ThreatLine {
  const char* meter;
  const char* text;
};
// The row order is the priority: urgent_lines stops at the first meter that reaches the limit.
// With famine_pressure at 70 and bandit_threat at 90, only the famine line shows.
constexpr ThreatLine THREAT_LINES[] = {
    {"famine_pressure", "饥荒已经压在屋檐上，先稳粮仓再谈其它。"},
    {"bandit_threat", "黑风山风声逼近院门，先修墙守夜再睡。"},
    {"liu_pressure", "刘家的人开始盯着荒滩，先摸清来意再落子。"},
    {"official_attention", "县里账房听见沈家，先把账页理清楚。"},
    {"public_unrest", "村口怨气压到院门，先稳工队人心再做活。"},
};
// The limit is inclusive: 65.0 already brings the line, 64.9 does not.
constexpr double THREAT_LINE_AT = 65.0;

struct MonthPath {
  const char* flag;
  const char* name;
};
// Earlier rows win here too: month_text names just the first path whose flag is set.
constexpr MonthPath MONTH_PATHS[] = {
    {"monthly_path_royal", "皇商线"},
    {"monthly_path_warlord", "霸主线"},
    {"monthly_path_politics", "从政线"},
};

// The length up to which the labour entry is simply appended. It is no cap on the bar: a list that
// is already longer keeps its length.
constexpr size_t BAR_SLOTS = 4;
// Counts the cards that follow the recap entry, so a recap bar holds at most 1 + 3 = 4 entries,
// which equals BAR_SLOTS.
constexpr size_t REPLAY_PICKS = 3;
// One less than REPLAY_PICKS, so that emergency cards can't take the slot rest_conserve needs.
constexpr size_t REPLAY_DEADLOCK_PICKS = 2;

// An exact match. The type test comes before the typed reference, so entries that are not strings
// are passed over.
bool list_has_text(const Value& list, const std::string& text) {
  for (const Value& entry : list) {
    if (entry.is_string() && entry.get_ref<const std::string&>() == text) return true;
  }
  return false;
}

// The summary the ledger entries and the urgent card read: the snapshot's own,
// else the one the story overview carries.
const Value& replay_summary(const Value& snapshot) {
  // The presence of the key decides, not its content: an empty summary at the top level still
  // hides the story's one.
  if (has(snapshot, "chapter1_replay_summary")) return R::section(snapshot, "chapter1_replay_summary");
  return R::section(R::section(snapshot, "story"), "chapter1_replay_summary");
}

// Month mode hangs on this story flag alone; the day number plays no part.
bool month_mode(const Value& snapshot) {
  return R::flag(R::section(snapshot, "story_flags"), "chapter1_day30_summary_completed");
}

// --- The action bar ---------------------------------------------------------------

// The director's cards as the bar shows them, the emergency set first.
Value base_list(const Value& actions) {
  // Two lists keep the incoming order within each group. From A, B (deadlock_only) and C
  // (deadlock_only but locked) comes B, A, C, since a locked card gives no way out and stays with
  // the others.
  Value first = Value::array();
  Value others = Value::array();
  for (const Value& record : actions) {
    if (!record.is_object()) continue;
    // Works on a copy, because the fields changed below belong to the snapshot.
    Value card = record;
    card.erase("bg_texture");
    // A card without a state counts as available.
    const bool locked = R::text(card, "state", "available") == "locked";
    if (locked) {
      // For a locked card the type is overwritten and the cost line gives the reason for the lock
      // instead of a price.
      card["type"] = "disabled";
      card["cost"] = R::text(card, "disabled_reason", LOCKED_COST);
    } else {
      // A cost_text key takes precedence over cost as soon as it is present.
      card["cost"] = has(card, "cost_text") ? R::text(card, "cost_text") : R::text(card, "cost");
    }
    if (has(card, "description")) card["description"] = R::shorten(R::text(card, "description"));
    (R::flag(card, "deadlock_only") && !locked ? first : others).push_back(std::move(card));
  }
  for (Value& card : others) first.push_back(std::move(card));
  return first;
}

// Every entry made here leads to chapter_ending. protected_entry knows ledger entries by that
// route, so changing it would let the labour entry push them off the bar.
Value ledger_entry(const char* id, const char* title, const char* description, const std::string& cost,
                   const char* type) {
  return Value{
      {"id", id},     {"title", title},       {"description", description},       {"cost", cost},
      {"type", type}, {"state", "available"}, {"target_route", "chapter_ending"}, {"icon_text", LEDGER_ICON}};
}

// The recap entry and at most three cards: the emergency set, the rest, then the rest of the list.
Value phase_recap_list(const Value& base, const Value& summary) {
  // Picks in three passes with falling priority. With three open emergency cards d1, d2, d3 and
  // rest_conserve, the result is recap, d1, d2, rest_conserve. With a, b, c and rest_conserve and
  // no emergency, it is recap, rest_conserve, a, b.
  Value list = Value::array();
  list.push_back(ledger_entry("view_phase_recap", RECAP_TITLE, RECAP_DESC,
                              fmt(RECAP_COST, R::whole(summary, "summary_day", 7)), "primary"));
  // One mark for each position in base, so a later pass can't add a card twice. Positions are used
  // rather than ids, so cards with equal ids stay distinct.
  std::vector<bool> picked(base.size(), false);
  size_t count = 0;
  // Checks nothing itself: each caller must first make sure that the card is unpicked and the
  // limit not yet reached.
  auto pick = [&](size_t i) {
    picked[i] = true;
    ++count;
    list.push_back(base[i]);
  };
  // Locked emergency cards are left to the last pass, where they compete like any other card.
  for (size_t i = 0; i < base.size() && count < REPLAY_DEADLOCK_PICKS; ++i) {
    if (R::flag(base[i], "deadlock_only") && R::text(base[i], "state", "available") != "locked") pick(i);
  }
  // Takes the first rest_conserve card, even a locked one, and leaves the other slots to the final
  // pass.
  for (size_t i = 0; i < base.size() && count < REPLAY_PICKS; ++i) {
    if (!picked[i] && R::text(base[i], "id") == "rest_conserve") {
      pick(i);
      break;
    }
  }
  // Fills what is left in the order of base; a base shorter than the limit simply gives a shorter
  // bar.
  for (size_t i = 0; i < base.size() && count < REPLAY_PICKS; ++i) {
    if (!picked[i]) pick(i);
  }
  return list;
}

// The options' costs and discs are the action bar's: the action context names them.
Value event_option_list(const Value& event, const Value& faces) {
  Value list = Value::array();
  const std::string event_id = R::text(event, "id");
  for (const Value& option : R::list(event, "options")) {
    if (!option.is_object()) continue;
    const std::string choice_id = R::text(option, "id");
    // Looked up by choice id. An option without a face still gets an entry, with the default cost
    // line and icon.
    const Value& face = R::section(faces, choice_id);
    // The id joins event and choice, as in chapter1_refugee_arrival_ plus the choice id, while the
    // command carries both separately, so nobody has to split the id. The type is worked out
    // before the push, so the first option kept is primary and later ones are secondary.
    list.push_back(Value{
        {"id", "chapter1_" + event_id + "_" + choice_id},
        {"title", R::text(option, "title", OPTION_TITLE)},
        {"description", R::shorten(R::text(option, "desc", OPTION_DESC))},
        {"cost", R::text(face, "cost", OPTION_COST)},
        {"type", list.empty() ? "primary" : "secondary"},
        {"state", "available"},
        {"icon_text", R::text(face, "icon_text", OPTION_ICON)},
        {"command", {{"type", "chapter1.resolve_event"}, {"event_id", event_id}, {"choice_id", choice_id}}}});
  }
  return list;
}

// Makes sure the bar has a view_ending entry with the month's texts. An entry already there is
// reworded in place and keeps its position and type; otherwise a secondary one goes to the front.
void apply_month_ledger(Value& list) {
  bool found = false;
  for (Value& entry : list) {
    if (R::text(entry, "id") != "view_ending") continue;
    entry["title"] = MONTH_LEDGER_TITLE;
    entry["description"] = MONTH_LEDGER_DESC;
    entry["cost"] = MONTH_LEDGER_COST;
    found = true;
  }
  if (found) return;
  Value entry =
      ledger_entry("view_ending", MONTH_LEDGER_TITLE, MONTH_LEDGER_DESC, MONTH_LEDGER_COST, "secondary");
  // Inserting lengthens the list by one, which is why this step runs before place_labour_entry
  // measures it.
  list.insert(list.begin(), std::move(entry));
}

// Tells whether an entry must keep its slot when the labour entry looks for one. A single reason
// is enough: an objective's id, one of the two fixed ids, the ledger route or a recommendation.
bool protected_entry(const Value& entry, const Value& objective_ids) {
  const std::string id = R::text(entry, "id");
  // A card the game recommends (the herb tea against a sickness) is never
  // pushed off the bar for the labour ledger: nothing else would offer it.
  const bool recommended = R::flag(entry, "recommended") || R::text(entry, "state") == "recommended";
  // The objective ids come from the snapshot, so which cards are protected can change from one
  // snapshot to the next.
  return list_has_text(objective_ids, id) || id == "rest_conserve" || id == "read_mainline_story" ||
         R::text(entry, "target_route") == "chapter_ending" || recommended;
}

// Adds the labour entry at most once. With fewer than four entries it is appended; otherwise it
// replaces the last unprotected one, so a full bar never grows here.
void place_labour_entry(Value& list, const Value& objective_ids) {
  for (const Value& entry : list) {
    // An entry with this id is left as it is, wherever it stands.
    if (R::text(entry, "id") == SurvivalViewModel::LABOUR_ENTRY_ID) return;
  }
  Value labour = Value{{"id", SurvivalViewModel::LABOUR_ENTRY_ID},
                       {"icon_text", LABOUR_ICON},
                       {"title", LABOUR_TITLE},
                       {"description", LABOUR_DESC},
                       {"cost", LABOUR_COST},
                       {"type", "secondary"},
                       {"state", "available"}};
  if (list.size() < BAR_SLOTS) {
    list.push_back(std::move(labour));
    return;
  }
  // Counts down with the decrement inside the condition, so the unsigned index ends cleanly at
  // zero. In a bar of five whose last entry is protected, the fourth gives way if it is
  // unprotected. If every entry is protected, the list stays unchanged and the labour entry is
  // left out.
  for (size_t i = list.size(); i-- > 0;) {
    if (!protected_entry(list[i], objective_ids)) {
      list[i] = std::move(labour);
      return;
    }
  }
}

// --- The urgent card ---------------------------------------------------------------

std::string month_text(const Value& snapshot) {
  const Value& policy = R::section(R::section(snapshot, "calendar_overview"), "ten_day_policy_view");
  // An empty policy means no focus has been set for these ten days, and the text then asks for
  // one.
  std::string text = policy.empty()
                         ? std::string(URGENT_MONTH_NO_POLICY)
                         : fmt(URGENT_MONTH_POLICY, R::text(policy, "title"), R::text(policy, "body"));
  const Value& flags = R::section(snapshot, "story_flags");
  // The path sentence brings its own leading line break, so it can be appended to either text.
  for (const MonthPath& path : MONTH_PATHS) {
    if (R::flag(flags, path.flag)) {
      text += fmt(URGENT_MONTH_PATH, path.name);
      break;
    }
  }
  return text;
}

// Gives up to three key choices, one to a line, each with its consequence. The summary's body is
// used only when no choice could be listed.
std::string replay_text(const Value& summary) {
  std::vector<std::string> lines;
  for (const Value& entry : R::list(summary, "key_choices")) {
    if (!entry.is_object()) continue;
    lines.push_back(fmt(URGENT_REPLAY_LINE, R::text(entry, "choice", URGENT_REPLAY_CHOICE),
                        R::text(entry, "consequence", URGENT_REPLAY_CONSEQUENCE)));
    // Counts the lines made, not the entries read, so a malformed entry doesn't use up one of the
    // three.
    if (lines.size() == 3) break;
  }
  if (lines.empty()) return R::text(summary, "body", URGENT_REPLAY_BODY);
  return join(lines, "\n");
}

// Collects the day's lines in a fixed order: food, water, one threat, the roots or the story goal,
// then one warning of what is coming. The caller joins them as they stand, so this order is the
// order on the card.
std::vector<std::string> urgent_lines(const Value& snapshot) {
  std::vector<std::string> lines;
  const Value& economy = R::section(snapshot, "economy");
  const double food_days = R::real(economy, "food_days");
  // The limits are exclusive: 2.5 days gives the third line, and exactly 3.0 gives none.
  if (food_days < 1.0) {
    lines.push_back(FOOD_LINE_1);
  } else if (food_days < 2.0) {
    lines.push_back(FOOD_LINE_2);
  } else if (food_days < 3.0) {
    lines.push_back(FOOD_LINE_3);
  }
  // Water has two steps where food has three, so from 2.0 days on there is no water line.
  const double water_days = R::real(economy, "water_days");
  if (water_days < 1.0) {
    lines.push_back(WATER_LINE_1);
  } else if (water_days < 2.0) {
    lines.push_back(WATER_LINE_2);
  }
  const Value& threat = R::section(snapshot, "threat");
  for (const ThreatLine& row : THREAT_LINES) {
    if (R::real(threat, row.meter) >= THREAT_LINE_AT) {
      lines.push_back(row.text);
      break;
    }
  }
  // Once the roots are found, their line takes the place of the story goal; the two never appear
  // together.
  if (R::flag(R::section(snapshot, "story_flags"), "found_wild_roots")) {
    lines.push_back(ROOTS_LINE);
  } else {
    const Value& node = R::section(R::section(snapshot, "story"), "current_node");
    const std::string goal = R::text(node, "overlay_text", STORY_GOAL_LINE);
    // An empty goal is dropped, as it would otherwise leave a blank line on the card.
    if (!goal.empty()) lines.push_back(goal);
  }
  const int64_t day = R::whole(snapshot, "day", 1);
  const Value& resolved = R::list(R::section(snapshot, "chapter1_phase"), "resolved_threat_events");
  const bool refugees_done = list_has_text(resolved, "refugee_arrival");
  // At most one of the two warnings shows. On day 5 it is the refugee line, or the bandit line if
  // the refugees are already resolved. On day 10 with the refugees unresolved there is neither.
  if (day < 8 && !refugees_done) {
    lines.push_back(REFUGEE_WAIT_LINE);
  } else if (day < 15 && refugees_done && !list_has_text(resolved, "bandit_warning")) {
    lines.push_back(BANDIT_WAIT_LINE);
  }
  return lines;
}

}  // namespace

// --- The action bar ------------------------------------------------------------------

Value SurvivalViewModel::_build_actions(const Value& snapshot) {
  // Chooses one source for the bar: the final ledger, the day's recap, the event's options or the
  // plain cards. The month ledger and the labour entry are then applied to whichever list came
  // out.
  const Value& summary = replay_summary(snapshot);
  const int64_t day = R::whole(snapshot, "day", 1);
  const bool final_summary = R::flag(summary, "is_final");
  // A final summary shows on any day, others only on their own day. A summary without a day is
  // taken as today's and therefore shows.
  const bool replay_shown =
      R::flag(summary, "available") && (final_summary || R::whole(summary, "summary_day", day) == day);
  const Value& event = R::section(R::section(snapshot, "chapter1_phase"), "pending_event");

  // Always an array, even without actions, so the branches below can test it for emptiness and
  // walk through it.
  const Value base = base_list(R::list(snapshot, "actions"));
  Value list;
  if (replay_shown && final_summary) {
    list = Value::array();
    // All cards follow the ledger entry here, without the limit that the recap list has.
    list.push_back(
        ledger_entry("view_ending", FINAL_LEDGER_TITLE, FINAL_LEDGER_DESC, FINAL_LEDGER_COST, "primary"));
    for (const Value& card : base) list.push_back(card);
  } else if (replay_shown) {
    list = phase_recap_list(base, summary);
  } else if (!event.empty() && base.empty()) {
    list = event_option_list(event, R::section(R::section(snapshot, "action_context"), "event_options"));
  } else {
    list = base;
  }
  // The ledger has to come first. Three cards plus the ledger make four, and the labour entry then
  // replaces one of them; the other way round the bar would end up with five.
  if (month_mode(snapshot)) apply_month_ledger(list);
  place_labour_entry(list, R::list(snapshot, "objective_action_ids"));
  return list;
}

// --- The urgent card ---------------------------------------------------------------

bool SurvivalViewModel::council_sits(const Value& snapshot) {
  // The command type is what counts, so the council is recognised whatever id or title the action
  // has.
  for (const Value& a : R::list(R::section(snapshot, "calendar_overview"), "actions"))
    if (a.is_object() && R::text(R::section(a, "command"), "type") == "calendar.advance_period") return true;
  return false;
}

Value SurvivalViewModel::_build_today_urgent(const Value& snapshot) {
  // The month's card sends the player to the council: not before it sits.
  if (month_mode(snapshot) && council_sits(snapshot))
    return Value{{"title", URGENT_MONTH_TITLE}, {"body", month_text(snapshot)}};
  // From here the order is the priority: a summary hides a pending event, and an event hides the
  // daily lines. Availability alone decides for the summary, without the comparison of days that
  // the action bar makes.
  const Value& summary = replay_summary(snapshot);
  if (R::flag(summary, "available"))
    return Value{{"title", URGENT_REPLAY_TITLE}, {"body", replay_text(summary)}};
  const Value& event = R::section(R::section(snapshot, "chapter1_phase"), "pending_event");
  if (!event.empty())
    return Value{{"title", URGENT_EVENT_TITLE}, {"body", R::text(event, "body", URGENT_EVENT_BODY)}};
  // With no line at all, the quiet text fills the card. It takes the child's name first and the
  // wife's second.
  const std::vector<std::string> lines = urgent_lines(snapshot);
  return Value{{"title", URGENT_TITLE},
               {"body", lines.empty() ? fmt(URGENT_QUIET_BODY, PlayerFacingNames::person_name("doz"),
                                            PlayerFacingNames::person_name("vuz"))
                                      : join(lines, "\n")}};
}

// --- The views ---------------------------------------------------------------------

Value SurvivalViewModel::build_home_view(const Value& snapshot) {
  Value view = Value::object();
  view["actions"] = _build_actions(snapshot);
  view["active_objective"] = ActiveObjectiveViewModel::build_active_objective_view(
      snapshot, ActiveObjectiveViewModel::DEFAULT_TYPE_LABEL, ActiveObjectiveViewModel::DEFAULT_CTA_TEXT);
  view["today_urgent"] = _build_today_urgent(snapshot);
  // Only the number goes into the view, as a signed integer; the ids themselves stay in the
  // snapshot.
  view["new_side_count"] =
      static_cast<int64_t>(R::list(R::section(snapshot, "quest_state"), "new_available_side_ids").size());
  view["local_collection_overview"] = R::copy_dict(snapshot, "local_collection_overview");
  return view;
}

Value SurvivalViewModel::format_action_result(const Value& result) {
  return ActionResultFormatter::format(result);
}

Value SurvivalViewModel::build_family_status_view(const Value& snapshot) {
  return HouseholdPopupViews::family_status(snapshot);
}

Value SurvivalViewModel::build_rest_popup_view(const Value& snapshot) {
  return HouseholdPopupViews::rest_popup(snapshot);
}

}  // namespace tv
