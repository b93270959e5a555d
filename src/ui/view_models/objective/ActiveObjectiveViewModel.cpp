/*
 * Turns an objective payload of the snapshot into a complete view by filling only what the payload
 * leaves blank or malformed. The public builder asks for the active objective and permits a
 * substitute, which is taken from the quest entries or built from a pending event. The shared
 * builder then settles the button first, because the route, action, focus and params of the view
 * are filled from that button afterwards. Label, description and checklist follow and depend only
 * on the payload itself. Nothing is kept between calls.
 */
#include "ui/view_models/objective/ActiveObjectiveViewModel.h"

#include <algorithm>

#include "ui/view_models/ViewReads.h"

namespace tv {

namespace {

using R = ViewReads;

// --- Player-facing texts -------------------------------------------------------
constexpr const char* LABEL_INTERRUPTION = "当日急报";
constexpr const char* LABEL_SIDE = "支线任务";
constexpr const char* LABEL_VILLAGE = "村庄要务";
// Stands in for a checklist item that carries neither a name nor a text.
constexpr const char* CHECKLIST_DEFAULT = "完成目标";

constexpr const char* INTERRUPTION_SOURCE_LABEL = "插曲";
// This title and the body below serve only events without their own; the other interruption texts
// are the same for any event.
constexpr const char* INTERRUPTION_TITLE = "院外有人叩门";
constexpr const char* INTERRUPTION_BODY = "这桩事须由你当场拿定主意。";
constexpr const char* INTERRUPTION_CTA = "前往抉择";
constexpr const char* INTERRUPTION_PROGRESS = "待你当场决断";

struct RouteText {
  const char* route;
  const char* text;
};
// Matched by exact route name. A route without a row here keeps the caller's fallback text, so a
// new route needs a row only if it wants its own wording.
constexpr RouteText ROUTE_TEXTS[] = {
    {"farm_field", "前往后山"},    {"inventory", "前往仓库"}, {"village_home", "回家处理"},
    {"defense_event", "前往防务"}, {"tea_house", "前往茶馆"}, {"role_book", "查看人物"},
    {"workshop", "前往工坊"},      {"tech_tree", "前往技艺"},
};

// Shapes a pending event like an objective payload, so the shared builder can treat it as one. It
// brings its own button and button text, since the route table would give village_home the text
// "回家处理" instead.
Value interruption_payload(const Value& event) {
  Value cta = {{"title", INTERRUPTION_CTA},
               {"target_route", "village_home"},
               {"action_id", ""},
               {"focus_id", ""},
               {"params", Value::object()}};
  return Value{{"revision", 1},
               {"source", "interruption"},
               {"source_label", INTERRUPTION_SOURCE_LABEL},
               {"quest_id", R::text(event, "id")},
               {"title", R::text(event, "title", INTERRUPTION_TITLE)},
               {"description", R::text(event, "body", INTERRUPTION_BODY)},
               {"checklist", Value::array()},
               {"cta", std::move(cta)},
               {"cta_text", INTERRUPTION_CTA},
               {"target_route", "village_home"},
               {"target_action_id", ""},
               {"focus_id", ""},
               {"params", Value::object()},
               {"type_label", LABEL_INTERRUPTION},
               {"blocked_reason", ""},
               {"objective", Value::object()},
               {"progress_text", INTERRUPTION_PROGRESS}};
}

}  // namespace

Value ActiveObjectiveViewModel::build_active_objective_view(const Value& snapshot,
                                                            const std::string& fallback_type_label,
                                                            const std::string& fallback_cta_text) {
  // Only this entry passes true for the legacy fallback; a caller of the shared builder that omits
  // the flag gets {} when its key holds nothing.
  return build_objective_view(snapshot, "active_objective", fallback_type_label, fallback_cta_text, true);
}

Value ActiveObjectiveViewModel::build_objective_view(const Value& snapshot, const std::string& source_key,
                                                     const std::string& fallback_type_label,
                                                     const std::string& fallback_cta_text,
                                                     bool allow_legacy) {
  Value view = R::section(snapshot, source_key);
  // The substitute is sought only when the payload is empty, so a present objective is never mixed
  // with quest or event data.
  if (view.empty() && allow_legacy) view = _legacy_payload(snapshot);
  if (view.empty()) return Value::object();

  // A button that is not an object is rebuilt as well, because the steps below read its fields by
  // key.
  if (R::blank(view, "cta") || !view["cta"].is_object()) {
    const Value& params = R::section(view, "params");
    // A known route decides the title ahead of the payload's cta_text: target_route "inventory"
    // gives "前往仓库" whatever cta_text says. An unknown route takes cta_text, then the caller's
    // fallback.
    view["cta"] = Value{{"title", _route_cta_text(R::text(view, "target_route"),
                                                  R::text(view, "cta_text", fallback_cta_text))},
                        {"target_route", R::text(view, "target_route")},
                        {"action_id", has(view, "target_action_id") ? R::text(view, "target_action_id")
                                                                    : R::text(view, "action_id")},
                        {"focus_id", R::text(view, "focus_id")},
                        {"params", params}};
  }
  // Held by value, because the assignments below may add keys to view and a reference into it
  // might not survive that.
  const Value cta = view["cta"];

  // From here the flat keys are filled from the button, for readers that do not look inside cta.
  // Values the payload already has are left alone, so the two can differ.
  if (R::blank(view, "cta_text")) {
    view["cta_text"] =
        _route_cta_text(R::text(cta, "target_route"), R::text(cta, "title", fallback_cta_text));
  }
  if (R::blank(view, "target_route")) view["target_route"] = R::text(cta, "target_route");
  if (R::blank(view, "target_action_id")) {
    // The button's action wins over the payload's own action_id, which is read only if the button
    // has no such key.
    view["target_action_id"] = has(cta, "action_id") ? R::text(cta, "action_id") : R::text(view, "action_id");
  }
  if (R::blank(view, "focus_id")) view["focus_id"] = R::text(cta, "focus_id");
  // Missing, empty and non-object params are all replaced by the button's; non-empty params of the
  // payload stay.
  if (!view.contains("params") || (view["params"].is_object() && view["params"].empty()) ||
      !view["params"].is_object()) {
    view["params"] = R::section(cta, "params");
  }

  if (R::blank(view, "type_label")) {
    // The source is tested before the scope, so a side objective with scope "village" is labelled
    // "支线任务", not "村庄要务". Without a scope it counts as "home" and gets the caller's label.
    const std::string source = R::text(view, "source");
    if (source == "interruption") {
      view["type_label"] = LABEL_INTERRUPTION;
    } else if (source == "side") {
      view["type_label"] = LABEL_SIDE;
    } else if (R::text(view, "scope", "home") == "village") {
      view["type_label"] = LABEL_VILLAGE;
    } else {
      view["type_label"] = fallback_type_label;
    }
  }

  if (R::blank(view, "description")) {
    // A blocked objective without a description shows why it is blocked. With no reason either,
    // the key is still written, so readers find it.
    const std::string reason = R::text(view, "blocked_reason");
    view["description"] = reason.empty() ? R::text(view, "description") : reason;
  }

  if (R::blank(view, "checklist") || !view["checklist"].is_array()) {
    Value checklist = Value::array();
    // Entries that are not objects are dropped, so the checklist may be shorter than the items
    // list. No objective or no items gives an empty array.
    for (const Value& item : R::list(R::section(view, "objective"), "items")) {
      if (item.is_object()) checklist.push_back(_checklist_entry(item));
    }
    view["checklist"] = std::move(checklist);
  }
  return view;
}

std::string ActiveObjectiveViewModel::_route_cta_text(const std::string& route, const std::string& fallback) {
  for (const RouteText& row : ROUTE_TEXTS) {
    if (route == row.route) return row.text;
  }
  return fallback;
}

Value ActiveObjectiveViewModel::_legacy_payload(const Value& snapshot) {
  const Value& quests = R::section(snapshot, "quest_state");
  // The order is the priority: main, then home, then village, and the first non-empty entry is
  // returned as it stands. The pending event is looked at only when all three are empty.
  for (const char* key : {"active_main", "active_home", "active_village"}) {
    const Value& entry = R::section(quests, key);
    if (!entry.empty()) return entry;
  }
  const Value& event = R::section(R::section(snapshot, "chapter1_phase"), "pending_event");
  if (!event.empty()) return interruption_payload(event);
  return Value::object();
}

Value ActiveObjectiveViewModel::_checklist_entry(const Value& item) {
  const bool completed = R::flag(item, "completed");
  // Name and text stand in for one another: an item with only the text "收粮" gets it as name, text
  // and id alike.
  const std::string name = R::text(item, "name", R::text(item, "text", CHECKLIST_DEFAULT));
  // An item known only by its text is still told apart by it.
  return Value{{"id", R::text(item, "id", R::text(item, "name", R::text(item, "text")))},
               {"name", name},
               {"text", R::text(item, "text", R::text(item, "name", CHECKLIST_DEFAULT))},
               {"current", R::whole(item, "current", completed ? 1 : 0)},
               {"target", std::max<int64_t>(1, R::whole(item, "target", 1))},
               {"completed", completed}};
}

}  // namespace tv
