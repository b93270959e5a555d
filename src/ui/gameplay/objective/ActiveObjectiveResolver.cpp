/*
 * Turns the game state and several read models into one flat payload for the banner. `resolve`
 * first settles on a quest entry, then a fixed order of cases decides which builder runs. The
 * quest and mainline builders take the quest's own call to action or a default, match it to a bar
 * card and make sure it has a title; the event and raid builders use fixed calls. Each builder
 * writes its own members first and then calls `add_shared`, which lifts parts of the finished call
 * to the top level, so the call must be final by then. `resolve_tracked_side` reuses the quest
 * builder with an empty context and overrides the labels.
 */
#include "ui/gameplay/objective/ActiveObjectiveResolver.h"

#include <vector>

#include "ui/gameplay/quest/Chapter1QuestSystem.h"

namespace tv {
namespace {

// --- Player-facing texts ---------------------------------------------------------
constexpr const char* MAINLINE_FALLBACK_CTA = "处理主线急务";
constexpr const char* MAINLINE_TITLE_FALLBACK = "当前主线";
constexpr const char* MAINLINE_DESC_FALLBACK = "按当前主线急务继续推进。";
constexpr const char* CONDITIONS_MISSING = "这一步还差些条件，先看看缺什么，或到对应的页面走一趟。";
constexpr const char* CHOICE_TITLE = "进入剧情抉择";
constexpr const char* CHOICE_DESC = "回到当前剧情，由你亲自决定接下来的路。";
constexpr const char* EVENT_TITLE = "院外有人叩门";
constexpr const char* EVENT_BODY = "这桩事须由你当场拿定主意。";
constexpr const char* EVENT_CTA = "前往抉择";
constexpr const char* RAID_REASON = "先把守夜、布阵和战后账处理完。";
constexpr const char* RAID_CTA = "前往防务";
constexpr const char* CHECK_DEFAULT = "完成目标";
constexpr const char* WAIT_TITLE = "先歇一夜";
constexpr const char* WAIT_DESC = "这一段主线还没到时候：日子照常过，歇到它来。";

struct RouteText {
  const char* route;
  const char* text;
};
// Searched in order by `route_text`. A route without a row, such as "story_cinematic" or the empty
// route of the waiting call, gets the caller's fallback instead.
constexpr RouteText ROUTE_TEXTS[] = {
    {"farm_field", "前往后山"},    {"inventory", "前往仓库"},       {"village_home", "回家处理"},
    {"defense_event", "前往防务"}, {"tea_house", "前往茶馆"},       {"role_book", "查看人物"},
    {"workshop", "前往工坊"},      {"tech_tree", "前往技艺"},       {"quest_journal", "查看纪事"},
    {"market", "前往集市"},        {"grain_market", "前往粮市"},    {"general_store", "前往百货铺"},
    {"trade_orders", "前往牙行"},  {"pawn_shop", "前往当铺"},       {"village_build", "前往营建"},
    {"wasteland_map", "前往行图"}, {"squad_formation", "前往编队"},
};

// `quest_type` wins over the older-style `type` key, and an entry with neither counts as "main",
// so an untyped quest can still fill the banner.
std::string quest_kind(const Value& quest) {
  std::string t = get_string(quest, "quest_type");
  if (t.empty()) t = get_string(quest, "type", "main");
  return t;
}

bool is_side(const Value& quest) { return quest_kind(quest) == "side"; }

// The object test comes first because a default-constructed Value is null and a non-empty string
// or list is no quest entry; `resolve` relies on this for its still unset `rebuilt`.
bool non_empty(const Value& v) { return v.is_object() && !v.empty(); }

std::string type_label(const std::string& source, const std::string& scope) {
  if (source == "side") return "支线任务";
  if (source == "interruption") return "当日急报";
  return scope == "village" ? "村庄要务" : "当前急务";
}

// Button text of last resort: it is used when the call has no title and its route has no row in
// ROUTE_TEXTS. Sources other than side and interruption differ by scope alone.
std::string default_call_text(const std::string& source, const std::string& scope) {
  if (source == "side") return "继续支线";
  if (source == "interruption") return EVENT_CTA;
  return scope == "village" ? "前往处理" : "处理急务";
}

// The members every payload has before the shared ones (the shared ones follow).
constexpr size_t SHARED_MEMBERS = 13;

// Shared fields of every payload, from the call, the mainline read model and the context.
// The payload holds none of them yet: each is appended without a search.
void add_shared(Value& p, const Value& cta, const Value& mainline, const Value& ctx) {
  add_member(p, "revision", ActiveObjectiveResolver::PAYLOAD_REVISION);
  // The title is copied, not linked, so `cta_text` agrees with the button just when the title
  // fallback has already run.
  add_member(p, "cta_text", get_string(cta, "title"));
  add_member(p, "target_route", get_string(cta, "target_route"));
  add_member(p, "target_action_id", get_string(cta, "action_id"));
  add_member(p, "focus_id", get_string(cta, "focus_id"));
  add_member(p, "params", get_dict(cta, "params"));
  add_member(p, "beat_id", get_string(mainline, "active_beat_id"));
  add_member(p, "mainline_phase", get_string(mainline, "phase"));
  add_member(p, "pending_story_id", get_string(mainline, "pending_story_id"));
  add_member(p, "stage_id", get_string(ctx, "stage_id"));
  add_member(p, "stage_source", get_string(ctx, "stage_source"));
  add_member(p, "longform_phase_id", get_string(ctx, "longform_phase_id"));
  add_member(p, "pending_event_id", get_string(ctx, "pending_event_id"));
}

// An objective's payload, its own members moved in, in the order screens read
// them, with room for the shared ones. The twelve texts: source, its label,
// quest id, quest type, scope, title, description, progress text, type label,
// blocked reason, status, current objective id.
Value objective_payload(Value (&texts)[12], Value& progress, Value& checklist, Value& cta) {
  // Pointers let the loop below move each value into the payload in this order. The caller's
  // texts, progress, checklist and call are therefore moved-from afterwards; callers read the call
  // back out of the payload.
  const std::pair<const char*, Value*> members[] = {{"source", &texts[0]},
                                                    {"source_label", &texts[1]},
                                                    {"quest_id", &texts[2]},
                                                    {"quest_type", &texts[3]},
                                                    {"scope", &texts[4]},
                                                    {"title", &texts[5]},
                                                    {"description", &texts[6]},
                                                    {"objective", &progress},
                                                    {"checklist", &checklist},
                                                    {"progress_text", &texts[7]},
                                                    {"cta", &cta},
                                                    {"type_label", &texts[8]},
                                                    {"blocked_reason", &texts[9]},
                                                    {"status", &texts[10]},
                                                    {"current_objective_id", &texts[11]}};
  Value p = Value::object();
  // Room for 15 own and 13 shared members, 28 in all. Callers pass `add_shared` a reference to the
  // payload's own `cta`, and that reference must survive the appends, so SHARED_MEMBERS has to
  // grow with any member added there.
  reserve_members(p, std::size(members) + SHARED_MEMBERS);
  for (const auto& [key, value] : members) add_member(p, key, std::move(*value));
  return p;
}

// Matches the call to the bar's card for the same action, so both show the same thing.
Value resolve_against_bar(Value cta, const Value& mainline, const Value& bar) {
  // A story choice keeps its own call, since its params carry the beat and script ids. Without a
  // bar there is nothing to match against.
  if (get_string(cta, "action_id") == "read_mainline_choice" || !bar.is_array() || bar.empty()) return cta;
  std::vector<std::string> candidates;
  // Keeps the ids in order of preference, without blanks or repeats.
  auto add = [&candidates](const std::string& id) {
    if (id.empty()) return;
    for (const std::string& c : candidates) {
      if (c == id) return;
    }
    candidates.push_back(id);
  };
  // While a story waits to be read, its reading card is the sole candidate, so the call's own
  // action cannot win over it.
  if (get_string(mainline, "phase") == "story_pending") {
    add("read_mainline_story");
  } else {
    add(get_string(cta, "action_id"));
    for (const Value& v : array_ref(cta, "candidate_action_ids")) add(as_string(v));
    for (const Value& v : array_ref(mainline, "objective_action_ids")) add(as_string(v));
  }
  const Value* card = nullptr;
  // Candidates form the outer loop, so their order beats the bar's. With candidates a, b and a bar
  // showing b, a, the card of a is taken. Among cards with the same id the first one counts.
  for (const std::string& id : candidates) {
    for (const Value& c : bar) {
      if (get_string(c, "id") == id) {
        card = &c;
        break;
      }
    }
    if (card != nullptr) break;
  }
  // Without a match the call goes back whole, its candidate hints included.
  if (card == nullptr) return cta;
  Value out = std::move(cta);
  out["action_id"] = get_string(*card, "id");
  // A key the card lacks leaves the call's own value in place, so the result can mix both.
  for (const char* key : {"title", "description", "execute_mode", "target_route", "focus_id", "params",
                          "state", "disabled_reason", "available", "recommended", "cost", "icon_text"}) {
    if (const Value* v = find(*card, key)) out[key] = *v;
  }
  const bool locked = get_string(*card, "state") == "locked" || get_string(*card, "type") == "disabled";
  // A card's non-empty command replaces the call's. A locked card without one removes the call's
  // command, or the banner could run what the bar shows as locked. An open card without one leaves
  // the call's command alone.
  if (non_empty(dict_ref(*card, "command"))) {
    out["command"] = (*card)["command"];
  } else if (locked) {
    out.erase("command");
  }
  // These members only steer the matching and have no use once a card is chosen.
  out.erase("dynamic_action_id");
  out.erase("candidate_action_ids");
  out.erase("preference");
  return out;
}

// Builds a call from the quest's own target fields; `target_action_id` is preferred to
// `action_id`. The title comes from the route, with `call_text` for routes that have no text.
Value quest_default_call(const Value& objective, const std::string& call_text) {
  const std::string route = get_string(objective, "target_route");
  std::string action = get_string(objective, "target_action_id");
  if (action.empty()) action = get_string(objective, "action_id");
  return Value{{"title", ActiveObjectiveResolver::route_text(route, call_text)},
               {"target_route", route},
               {"action_id", action},
               {"focus_id", get_string(objective, "focus_id")},
               {"params", get_dict(objective, "params")}};
}

Value mainline_default_call(const Value& mainline, bool choice_form) {
  const std::string beat_id = get_string(mainline, "active_beat_id");
  // The choice form needs no objective action: it opens the cinematic and passes the beat and
  // script ids in params.
  if (choice_form) {
    return Value{
        {"title", CHOICE_TITLE},
        {"description", CHOICE_DESC},
        {"target_route", "story_cinematic"},
        {"action_id", "read_mainline_choice"},
        {"focus_id", ""},
        {"params", Value{{"mainline_choice", true},
                         {"beat_id", beat_id},
                         {"script_id", get_string(dict_ref(mainline, "current_beat"), "choice_script_id")}}}};
  }
  // The first objective action alone picks the route. No action, or one not named below, leads to
  // "village_home".
  const Value& ids = array_ref(mainline, "objective_action_ids");
  const std::string action = ids.empty() ? std::string() : as_string(ids.front());
  std::string route = "village_home";
  std::string focus;
  Value params = Value::object();
  // Both actions open the contracts tab. Just "inspect_weather_and_price" also sets
  // "weather_market", once inside params and once as the call's focus.
  if (action == "inspect_weather_and_price" || action == "settle_market_contracts") {
    route = "grain_market";
    params["active_tab"] = "contracts";
    if (action == "inspect_weather_and_price") {
      params["focus_id"] = "weather_market";
      focus = "weather_market";
    }
  } else if (action == "prepare_night_defense" || action == "survive_night_raid") {
    route = "defense_event";
  }
  return Value{{"title", ActiveObjectiveResolver::route_text(route, MAINLINE_FALLBACK_CTA)},
               {"target_route", route},
               {"action_id", action},
               {"focus_id", focus},
               {"params", params}};
}

// The quest payload; `bar_resolution` false for the tracked side quest.
Value quest_payload(const Value& objective, const Value& ctx, const Value& mainline, const Value& bar,
                    bool bar_resolution) {
  // Any kind other than "side" and "daily" is presented as mainline, which also steers the label
  // and the default button text.
  const std::string kind = quest_kind(objective);
  const std::string source = kind == "side" ? "side" : kind == "daily" ? "daily" : "mainline";
  const std::string scope = get_string(objective, "scope", "home");
  const std::string call_text = default_call_text(source, scope);
  Value cta = get_dict(objective, "cta");
  // The default is built before the bar is consulted, so a built call is matched just like the
  // quest's own.
  if (cta.empty()) cta = quest_default_call(objective, call_text);
  if (bar_resolution) cta = resolve_against_bar(std::move(cta), mainline, bar);
  // Runs after the matching, because the card may have changed the route the text is taken from.
  if (get_string(cta, "title").empty())
    cta["title"] = ActiveObjectiveResolver::route_text(get_string(cta, "target_route"), call_text);

  Value progress = get_dict(objective, "objective");
  std::string blocked = get_string(ctx, "reason");
  // A reason from the context blocks the quest outright. Otherwise it is blocked when work remains
  // and the call leads nowhere, with neither a command nor a route.
  if (blocked.empty()) {
    // The defaults make an entry without counts unfinished: 0 of 1. With done 3 and total 3 it is
    // finished, and a missing route no longer blocks it.
    const bool unfinished = get_int(progress, "done", 0) < get_int(progress, "total", 1);
    const bool actionable =
        !cta.empty() && (non_empty(dict_ref(cta, "command")) || !get_string(cta, "target_route").empty());
    if (unfinished && !actionable) blocked = CONDITIONS_MISSING;
  }
  // Must be read before `objective_payload` moves `progress` away.
  Value checklist = ActiveObjectiveResolver::checklist(progress);
  // `objective_payload` reads these by position, so the order here has to match its member list.
  Value texts[] = {source,
                   ActiveObjectiveResolver::source_label(source),
                   get_string(objective, "id"),
                   get_string(objective, "quest_type", get_string(objective, "type", "main")),
                   scope,
                   get_string(objective, "title"),
                   get_string(objective, "description"),
                   get_string(objective, "progress_text"),
                   type_label(source, scope),
                   blocked,
                   blocked.empty() ? "available" : "blocked",
                   get_string(objective, "current_objective_id")};
  Value p = objective_payload(texts, progress, checklist, cta);
  // The local `cta` was moved into the payload, so the shared members are read from there.
  add_shared(p, dict_ref(p, "cta"), mainline, ctx);
  return p;
}

// `quest` may be null when a beat is active but no quest entry is usable; the texts then come from
// the beat and the fallbacks.
Value mainline_payload(const Value* quest, const Value& ctx, const Value& mainline, const Value& bar) {
  Value cta = quest != nullptr ? get_dict(*quest, "cta") : Value::object();
  Value progress = quest != nullptr ? get_dict(*quest, "objective") : Value::object();
  const Value& beat = dict_ref(mainline, "current_beat");
  // The phase alone is not enough: a choice without a script id has nothing to open and takes the
  // ordinary call.
  const bool choice_form =
      get_string(mainline, "phase") == "choice_active" && !get_string(beat, "choice_script_id").empty();
  // The beat's quest has not opened yet (it waits for its day): the way on is the night.
  const bool quest_waits = quest == nullptr && !get_string(beat, "quest_id").empty() &&
                           array_ref(mainline, "objective_action_ids").empty();
  // A live choice replaces even the quest's own call. Next comes the quest's call, then resting
  // while the quest waits, then the default by objective action.
  if (choice_form) {
    cta = mainline_default_call(mainline, true);
  } else if (cta.empty() && quest_waits) {
    cta = Value{{"title", WAIT_TITLE}, {"description", WAIT_DESC}, {"target_route", ""},
                {"action_id", "rest"}, {"focus_id", ""},           {"params", Value::object()}};
  } else if (cta.empty()) {
    cta = mainline_default_call(mainline, false);
  }
  // The waiting call goes through the matching too, so a bar card with the id "rest" supplies its
  // title and state.
  cta = resolve_against_bar(std::move(cta), mainline, bar);
  if (get_string(cta, "title").empty()) {
    cta["title"] =
        ActiveObjectiveResolver::route_text(get_string(cta, "target_route"), MAINLINE_FALLBACK_CTA);
  }
  // A named empty object, so `q` can refer to it for the rest of the function and the reads below
  // need no null checks.
  const Value none = Value::object();
  const Value& q = quest != nullptr ? *quest : none;
  // The beat's title comes before the quest's, so the banner follows the story step even when the
  // quest entry is a home or village one.
  std::string title = get_string(beat, "title");
  if (title.empty()) title = get_string(q, "title");
  if (title.empty()) title = MAINLINE_TITLE_FALLBACK;
  const std::string reason = get_string(ctx, "reason");
  // Stricter than `quest_payload`: a reason blocks here just when an event is pending too. A
  // reason alone is still sent as `blocked_reason`, with the status "available".
  const bool blocked = !reason.empty() && !get_string(ctx, "pending_event_id").empty();
  Value checklist = ActiveObjectiveResolver::checklist(progress);
  Value texts[] = {
      "mainline",
      "主线",
      has(mainline, "active_quest_id") ? get_string(mainline, "active_quest_id") : get_string(q, "id"),
      "main",
      quest != nullptr ? get_string(q, "scope", "home") : std::string("home"),
      title,
      quest != nullptr ? get_string(q, "description") : std::string(MAINLINE_DESC_FALLBACK),
      get_string(q, "progress_text"),
      MAINLINE_TITLE_FALLBACK,
      reason,
      blocked ? "blocked" : "available",
      get_string(q, "current_objective_id")};
  Value p = objective_payload(texts, progress, checklist, cta);
  add_shared(p, dict_ref(p, "cta"), mainline, ctx);
  return p;
}

Value event_payload(const Value& state, const Value& ctx, const Value& mainline) {
  const Value& event = dict_ref(dict_ref(state, "chapter1_phase"), "pending_event");
  // An empty result tells the screen there is no event to show, even though the context named one
  // as its source.
  if (event.empty()) return Value::object();
  const std::string event_id = get_string(event, "id");
  const Value cta{{"title", EVENT_CTA},
                  {"target_route", "village_home"},
                  {"action_id", ""},
                  {"focus_id", ""},
                  {"params", Value::object()}};
  Value p{{"source", "interruption"},
          {"source_label", "插曲"},
          {"quest_id", event_id},
          {"quest_type", "event"},
          {"scope", "home"},
          {"title", get_string(event, "title", EVENT_TITLE)},
          {"description", get_string(event, "body", EVENT_BODY)},
          {"objective", Value::object()},
          {"checklist", Value::array()},
          {"progress_text", "待你当场决断"},
          {"cta", cta},
          {"type_label", "当日急报"},
          {"blocked_reason", get_string(ctx, "reason")},
          {"status", "blocked"}};
  add_shared(p, cta, mainline, ctx);
  // Set after `add_shared`, which appends this key without looking for it; setting it earlier
  // would leave two. The event's own id replaces the one from the context.
  p["pending_event_id"] = event_id;
  return p;
}

// Needs nothing from the raid itself: the context's reason, or the standard sentence, serves as
// both description and blocked reason.
Value raid_payload(const Value& ctx, const Value& mainline) {
  std::string reason = get_string(ctx, "reason");
  if (reason.empty()) reason = RAID_REASON;
  const Value cta{{"title", RAID_CTA},
                  {"target_route", "defense_event"},
                  {"action_id", "handle_active_raid"},
                  {"focus_id", ""},
                  {"params", Value::object()}};
  Value p{{"source", "interruption"},
          {"source_label", "插曲"},
          {"quest_id", "handle_active_raid"},
          {"quest_type", "event"},
          {"scope", "village"},
          {"title", "处理庄园夜袭"},
          {"description", reason},
          {"objective", Value::object()},
          {"checklist", Value::array()},
          {"progress_text", "先把防务落账"},
          {"cta", cta},
          {"type_label", "守庄急务"},
          {"blocked_reason", reason},
          {"status", "blocked"}};
  add_shared(p, cta, mainline, ctx);
  return p;
}

}  // namespace

std::string ActiveObjectiveResolver::route_text(const std::string& route, const std::string& fallback) {
  for (const RouteText& rt : ROUTE_TEXTS) {
    if (route == rt.route) return rt.text;
  }
  return fallback;
}

std::string ActiveObjectiveResolver::source_label(const std::string& source) {
  if (source == "mainline") return "主线";
  if (source == "side") return "支线";
  if (source == "interruption") return "插曲";
  if (source == "village") return "村庄";
  return "待定";
}

Value ActiveObjectiveResolver::checklist(const Value& objective) {
  Value rows = Value::array();
  const Value& items = array_ref(objective, "items");
  rows.get_ref<Value::array_t&>().reserve(items.size());
  // Entries that are not dictionaries are skipped, so there can be fewer rows than items.
  for (const Value& item : items) {
    if (!item.is_object()) continue;
    const bool completed = get_bool(item, "completed", false);
    // The text of the first key present, else of the second.
    auto either_text = [&item](const char* first, const char* second, const std::string& def) {
      if (has(item, first)) return get_string(item, first);
      if (has(item, second)) return get_string(item, second);
      return def;
    };
    // Together with the clamp below the target is at least 1, which lets a screen divide by it: a
    // missing target gives 1, and so does 0 or -2.
    const int64_t target = has(item, "target") ? get_int(item, "target", 1) : 1;
    // Each member moved into a row with room for all six (a braced list copies each once more).
    Value row = Value::object();
    reserve_members(row, 6);
    add_member(row, "id", either_text("id", "name", ""));
    add_member(row, "name", either_text("name", "text", CHECK_DEFAULT));
    add_member(row, "text", either_text("text", "name", CHECK_DEFAULT));
    // Without a count the flag stands in for it: a completed item with no numbers shows 1 of 1, an
    // open one 0 of 1.
    add_member(row, "current", has(item, "current") ? get_value(item, "current") : Value(completed ? 1 : 0));
    add_member(row, "target", target < 1 ? 1 : target);
    add_member(row, "completed", completed);
    rows.push_back(std::move(row));
  }
  return rows;
}

Value ActiveObjectiveResolver::resolve(const Value& state, const Chapter1QuestSystem* quest_system,
                                       const Value& quest_state, const Value& action_context,
                                       const Value& mainline, const Value& resolved_actions) const {
  // The quest snapshot's entry is read where it lies; only a rebuilt one is held here.
  Value rebuilt;
  const Value* q = nullptr;
  // The objective rebuilt from the state is preferred to the snapshot. `q` may point into
  // `rebuilt`, which lives until the function returns.
  if (quest_system != nullptr) {
    rebuilt = quest_system->active_objective_for_state(state);
    if (non_empty(rebuilt) && !is_side(rebuilt)) q = &rebuilt;
  }
  // Also reached when the rebuilt objective was a side quest, which does not belong in this slot.
  // The main entry is tried first, then home, then village.
  if (q == nullptr) {
    for (const char* key : {"active_main", "active_home", "active_village"}) {
      const Value& o = dict_ref(quest_state, key);
      if (non_empty(o) && !is_side(o)) {
        q = &o;
        break;
      }
    }
  }
  const std::string source = get_string(action_context, "stage_source");

  // An unfinished mainline beat outranks pending events and raids; those show up just through the
  // context's reason and event id.
  if (!get_string(mainline, "active_beat_id").empty() && get_string(mainline, "phase") != "complete") {
    return mainline_payload(q, action_context, mainline, resolved_actions);
  }
  // When the pending event belongs to the active quest, the quest is shown and the event appears
  // as its blocked reason. Without a quest entry the event itself is shown.
  if (source == "pending_event" && get_bool(action_context, "matches_active_quest") && q != nullptr) {
    return quest_payload(*q, action_context, mainline, resolved_actions, true);
  }
  if (source == "pending_event") return event_payload(state, action_context, mainline);
  if (source == "raid") return raid_payload(action_context, mainline);
  if (q != nullptr) return quest_payload(*q, action_context, mainline, resolved_actions, true);
  return Value::object();
}

Value ActiveObjectiveResolver::resolve_tracked_side(const Value&, const Value& quest_state) const {
  const Value& entry = dict_ref(quest_state, "tracked_side");
  if (entry.empty()) return Value::object();
  // The empty context and bar mean no outside reason can block the quest and its call is not
  // matched to a card.
  Value p = quest_payload(entry, Value::object(), Value::object(), Value::array(), false);
  p["source"] = "side";
  p["source_label"] = "支线";
  p["type_label"] = "追踪支线";
  // Replaces whatever status the quest builder worked out; `blocked_reason` keeps its text.
  p["status"] = "active";
  return p;
}

}  // namespace tv
