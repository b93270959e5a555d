/*
 * Plays two headless games once and freezes copies of their home and full snapshots at six points.
 * The first game is played from its start and gives the first three scenes; a save taken from it
 * on the first day, edited and loaded into a second game, gives the three month scenes. All six
 * live in one static that the first call of an accessor builds. The text functions flatten a view
 * into a list of strings and look for id-shaped words in them.
 */
#include "ViewModelGames.h"

#include <memory>
#include <regex>
#include <set>

#include "engine/core/Files.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv::games {

namespace {

// Both snapshots are copied into the scene's own Values, so a command dispatched to the same hub
// afterwards cannot change a scene already taken.
Scene take(const std::string& name, GameDataCenter& hub) {
  return Scene{name, *hub.snapshot_home(), *hub.snapshot()};
}

Value rest() { return Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}}; }

struct Scenes {
  Scene new_game, first_day, crisis, month_mode, month_policy, month_event;

  Scenes() {
    // The root comes first because the games below are built from the packaged content.
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    auto daily = GameDataCenter::new_chapter1();
    new_game = take("new game", *daily);
    daily->dispatch(Value{{"type", "mainline.consume_story"}});
    first_day = take("first day", *daily);
    // The first hour is too long to play here: its end is what a save of a
    // player who finished it holds, the flag (the load writes the final
    // summary and turns month mode on), the council sitting (as it does from
    // the thirtieth day; the day's close that ends "month event" shuts it
    // again, the day being early) and stores to live through a beat.
    Value save = daily->to_save();
    // This rest must stay after to_save(): the save holds the first day, so the month scenes start
    // from there and not from the crisis this rest brings on.
    daily->dispatch(rest());
    crisis = take("crisis", *daily);

    auto monthly = GameDataCenter::new_chapter1();
    Value& state = save["state"];
    state["story_flags"]["chapter1_first_hour_complete"] = true;
    state["inventory"]["sweet_potato"] = 80;
    state["inventory"]["clean_water"] = 80;
    state["calendar"]["monthly_unlocked"] = true;
    monthly->load_save(save);
    month_mode = take("month mode", *monthly);
    monthly->dispatch(Value{
        {"type", "calendar.set_ten_day_policy"}, {"category", "production"}, {"policy_id", "grain_focus"}});
    month_policy = take("month policy", *monthly);
    monthly->dispatch(rest());
    month_event = take("month event", *monthly);
  }
};

// The static is built on the first call and lives until the program ends, so the references and
// pointers handed out stay valid across tests.
const Scenes& scenes() {
  static const Scenes built;
  return built;
}

// A string under one of these keys is collected even without Chinese in it. That is what catches a
// raw id put where a name belongs, since an id has no Chinese and would be passed over otherwise.
const std::set<std::string>& text_keys() {
  static const std::set<std::string> keys = {"title",
                                             "description",
                                             "cost",
                                             "body",
                                             "eyebrow",
                                             "label",
                                             "value",
                                             "text",
                                             "name",
                                             "desc",
                                             "badge",
                                             "disabled_reason",
                                             "cta_text",
                                             "type_label",
                                             "progress_text",
                                             "note",
                                             "summary",
                                             "caption",
                                             "date_text",
                                             "turn_text",
                                             "day_time",
                                             "remaining_time",
                                             "weather_text",
                                             "food_text",
                                             "water_text",
                                             "health_text",
                                             "health_tooltip",
                                             "energy_text",
                                             "silver_text",
                                             "operator_name",
                                             "hero_caption",
                                             "active_title",
                                             "active_body",
                                             "active_cost",
                                             "monthly_target_beat",
                                             "well_supply_note",
                                             "starvation_warning_title",
                                             "starvation_warning_body",
                                             "npc_name"};
  return keys;
}

// Walks the value depth first. An array hands its own `shown` on to its items, while an object
// decides it afresh for each member from that member's key: {"title": ["wild_roots"]} is
// collected, {"title": {"id": "wild_roots"}} is not. Numbers, booleans and nulls add nothing.
void collect(const Value& v, bool shown, std::vector<std::string>& out) {
  if (v.is_string()) {
    const std::string& text = v.get_ref<const std::string&>();
    // Picture paths sit beside the texts (a risk badge, an icon) and are no text.
    const bool path = text.rfind("assets/", 0) == 0 || text.rfind("res://", 0) == 0;
    if (!path && (shown || PlayerFacingNames::contains_chinese(text))) out.push_back(text);
  } else if (v.is_object()) {
    for (const auto& [key, member] : v.items()) collect(member, text_keys().count(key) > 0, out);
  } else if (v.is_array()) {
    for (const Value& item : v) collect(item, shown, out);
  }
}

}  // namespace

const Scene& new_game() { return scenes().new_game; }
const Scene& first_day() { return scenes().first_day; }
const Scene& crisis() { return scenes().crisis; }
const Scene& month_mode() { return scenes().month_mode; }
const Scene& month_policy() { return scenes().month_policy; }
const Scene& month_event() { return scenes().month_event; }

std::vector<const Scene*> all() {
  return {&new_game(), &first_day(), &crisis(), &month_mode(), &month_policy(), &month_event()};
}

void collect_texts(const Value& view, std::vector<std::string>& out) { collect(view, false, out); }

// Searches anywhere in the text, so an id in the middle of a Chinese sentence is found. The shape
// needs lowercase letters right before an underscore and a lowercase letter, digit or underscore
// after it: "wild_roots" matches, while "2_3" and a one-word id such as "fuel" do not.
bool holds_id(const std::string& text) {
  static const std::regex id_like("[a-z]+_[a-z0-9_]+");
  return std::regex_search(text, id_like);
}

}  // namespace tv::games
