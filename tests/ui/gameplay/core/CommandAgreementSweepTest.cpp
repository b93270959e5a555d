// Every command every module of a real chapter handles, swept over a few
// states reached by real play: a button the preview offers must not be refused
// by the settle, a button it greys out must not go through, and a greyed-out
// button gives the very reason the settle would give (its title, body and
// words), or the words of its own its rules give it (named below). The rolls
// are fixed, so a command whose outcome turns on a roll is named below with why.
//
// The arguments come from the game itself: every command record the snapshot
// offers (action cards, rows, popups), those records' arguments tried on the
// module's other types, each argument key with an id nobody has, and no
// arguments at all.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "engine/core/Value.h"
#include "ui/gameplay/action/IChapter1ActionDirector.h"
#include "ui/gameplay/calendar/ICalendarSystem.h"
#include "ui/gameplay/calendar/IPeriodSettlementSystem.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/core/PreviewWords.h"
#include "ui/gameplay/longform/Chapter1HouseholdEvents.h"
#include "ui/gameplay/longform/IChapter1LongformSystem.h"
#include "ui/gameplay/mainline/IMainlineInterruptionStack.h"
#include "ui/gameplay/milestone/IMilestoneDetector.h"
#include "ui/gameplay/roster/IRosterSystem.h"
#include "ui/gameplay/run/IRunLifecycleSystem.h"
#include "ui/gameplay/squad/ISquadSystem.h"
#include "ui/gameplay/storage/IStorageSystem.h"
#include "ui/gameplay/survival/IFamineSurvivalSystem.h"
#include "ui/gameplay/survival/IHouseholdHealthSystem.h"
#include "ui/gameplay/weather/IWeatherSystem.h"
#include "ui/gameplay/xinhuo/IXinhuoSystem.h"

namespace tv {
namespace {

using preview_words::own_preview_words;
using preview_words::OWN_PREVIEW_WORDS;

// Outcomes that turn on a roll: the check lets them through, the roll decides.
const std::map<std::string, const char*> ROLL_DEPENDENT = {
    {"survival.execute_action", "a survival action succeeds by its success rate against a roll"},
};

// Types of modules whose commands are not rows of a command table yet, and
// whose preview and settle still disagree in these states. Converting the
// module removes its types here; any other type that disagrees fails.
const std::set<std::string> NOT_YET_CONVERTED = {};

const char* const UNKNOWN_ID = "no_such_id";

// Argument keys tried with an unknown id on every type, besides the keys the
// game's own commands carry.
const char* const ARGUMENT_KEYS[] = {
    "item_id",       "ticket_id",    "building_id", "member_id",     "slot_id",      "node_id",
    "choice_id",     "plot_id",      "recipe_id",   "source_id",     "action_id",    "order_id",
    "quest_id",      "trial_id",     "tactic_id",   "category_id",   "crop_id",      "tool_id",
    "holding_id",    "formation_id", "task_id",     "equipment_id",  "candidate_id", "job_id",
    "policy_id",     "event_id",     "request_id",  "commission_id", "craftsman_id", "venture_id",
    "checkpoint_id", "session_id",   "animal_id",   "crisis_id"};

struct Fixture {
  std::string name;
  std::unique_ptr<GameDataCenter> hub;
};

Value release_all_on() {
  const auto text = files::read_text("res://config/release/internal_all_on.json");
  const auto parsed = text ? parse_json(*text) : std::nullopt;
  return parsed ? *parsed : Value::object();
}

std::unique_ptr<GameDataCenter> new_hub() {
  Value rolls = Value::array();
  for (int i = 0; i < 64; ++i) rolls.push_back(0.05 + 0.9 * ((i * 37) % 64) / 64.0);
  return GameDataCenter::new_chapter1(
      Value{{"weather_seed", 17}, {"roll_sequence", rolls}, {"release_config", release_all_on()}});
}

Value survival(const char* id) { return Value{{"type", "survival.execute_action"}, {"action_id", id}}; }

void play_day(GameDataCenter& hub) {
  for (const Value& command :
       {Value{{"type", "resource.collect"}, {"source_id", "dry_brush_wood"}}, survival("daily_water_plan"),
        Value{{"type", "resource.collect"}, {"source_id", "well_water"}}, survival("identify_wild_greens"),
        Value{{"type", "story.advance"}}, survival("daily_food_plan"), survival("rest_conserve")}) {
    hub.dispatch(command);
  }
}

// Every command record somewhere in `v`, in walk order: a dictionary with a
// dotted "type" that is not a logged result.
void collect_commands(const Value& v, std::vector<Value>& out) {
  if (v.is_object()) {
    const Value* type = find(v, "type");
    if (type != nullptr && type->is_string() && type->get<std::string>().find('.') != std::string::npos &&
        !has(v, "success"))
      out.push_back(v);
    for (const auto& [key, child] : v.items()) {
      if (!ends_with(key, "_log")) collect_commands(child, out);
    }
  } else if (v.is_array()) {
    for (const Value& child : v) collect_commands(child, out);
  }
}

// The first command the snapshot offers of that type, or null.
Value offered(GameDataCenter& hub, const std::string& type) {
  std::vector<Value> found;
  collect_commands(*hub.snapshot(), found);
  for (const Value& command : found) {
    if (get_string(command, "type") == type) return command;
  }
  return Value();
}

// Empty when a preview and its settle agree: the same availability, and a
// refused preview says what the refused settle says (its words, and its
// emphasis where the preview shows one), unless it says the words of its own
// its rules give it.
std::string disagreement(const Value& preview, const Value& result, const std::string& type = "") {
  const bool available = get_bool(preview, "available");
  if (available != get_bool(result, "success"))
    return std::string("preview available=") + (available ? "true" : "false") + " | settle " +
           get_string(result, "title");
  if (available) return "";
  if (own_preview_words(type, preview)) return "";
  for (const char* key : {"title", "body", "blocked", "emphasis"}) {
    const Value* shown = find(preview, key);
    const Value* said = find(result, key);
    if (shown == nullptr && (said == nullptr || std::string_view(key) == "emphasis")) continue;
    if (shown != nullptr && said != nullptr && *shown == *said) continue;
    return std::string("preview ") + key + " " + (shown != nullptr ? canonical_json(*shown) : "missing") +
           " | settle " + (said != nullptr ? canonical_json(*said) : "missing");
  }
  return "";
}

std::string raid_stage(const GameDataCenter& hub) {
  return get_string(dict_ref(dict_ref(hub.state(), "manor"), "night_raid"), "stage");
}

std::vector<Fixture> fixtures() {
  std::vector<Fixture> out;
  out.push_back({"new game", new_hub()});

  auto mid = new_hub();
  for (int day = 0; day < 3; ++day) play_day(*mid);
  // A pawn ticket on the books, so the ticket rows meet a real id.
  if (const Value pledge = offered(*mid, "pawn.pledge"); pledge.is_object()) mid->dispatch(pledge);
  // The same household spent: no strength, no hands, no money.
  auto spent = new_hub();
  spent->replace_state(mid->state());
  spent->apply_effects(
      Value{{"resource_set", Value{{"energy", 0}, {"labor", 0}}},
            {"currency_change",
             Value{{"silver_wen", -get_int(dict_ref(mid->state(), "market"), "silver_wen", 0)}}}});
  out.push_back({"a few days in", std::move(mid)});
  out.push_back({"spent", std::move(spent)});

  auto month = new_hub();
  for (int day = 0; day < 2; ++day) play_day(*month);
  month->apply_effects(Value{{"set_flag", "chapter1_first_hour_complete"}});
  out.push_back({"month mode", std::move(month)});

  // The raid falls due on its night; the household deploys; then the first wave comes.
  auto raid = new_hub();
  // The household is kept fed and watered on the way, so the run does not end first.
  for (int day = 0; day < 24 && raid_stage(*raid) != "deployment"; ++day) {
    raid->apply_effects(Value{{"inventory_change", Value{{"clean_water", 12}, {"sweet_potato", 6}}},
                              {"resource_change", Value{{"grain_sheng", 4}, {"household_satiety", 40}}}});
    play_day(*raid);
  }
  raid->dispatch(Value{{"type", "manor.auto_deploy"}});
  auto wave = new_hub();
  wave->replace_state(raid->state());
  out.push_back({"raid night", std::move(raid)});
  wave->dispatch(Value{{"type", "manor.begin_raid"}});
  out.push_back({"raid wave", std::move(wave)});
  return out;
}

// The argument variants of one type (see the top of the file), without repeats.
std::vector<Value> variants(const std::string& type, const std::vector<Value>& offered_by_module) {
  std::vector<Value> out;
  std::set<std::string> seen;
  auto add = [&](Value command) {
    command["type"] = type;
    if (seen.insert(canonical_json(command)).second) out.push_back(std::move(command));
  };
  add(Value::object());
  std::set<std::string> keys(std::begin(ARGUMENT_KEYS), std::end(ARGUMENT_KEYS));
  for (const Value& command : offered_by_module) {
    add(command);
    for (const auto& [key, value] : command.items()) {
      if (key != "type") keys.insert(key);
    }
  }
  for (const std::string& key : keys) add(Value{{key, UNKNOWN_ID}});
  // Amounts at their edges.
  for (const Value& command : offered_by_module) {
    for (const char* key : {"amount", "count"}) {
      if (!has(command, key)) continue;
      for (const int64_t edge : {int64_t{0}, int64_t{-1}, int64_t{99999}}) {
        Value edged = command;
        edged[key] = edge;
        add(std::move(edged));
      }
    }
  }
  return out;
}

class CommandAgreementSweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
  }
};

TEST_F(CommandAgreementSweepTest, PreviewAgreesWithSettle) {
  std::vector<std::string> disagreements;
  std::set<std::string> still_disagreeing;
  size_t compared = 0;
  for (Fixture& f : fixtures()) {
    GameDataCenter& hub = *f.hub;
    std::vector<Value> found;
    collect_commands(*hub.snapshot(), found);
    collect_commands(*hub.snapshot_home(), found);
    for (GameModule* module : hub.dispatch_order()) {
      const std::vector<std::string>& types = module->handled();
      std::vector<Value> offered_by_module;
      for (const Value& command : found) {
        const std::string type = get_string(command, "type");
        if (std::find(types.begin(), types.end(), type) != types.end()) offered_by_module.push_back(command);
      }
      for (const std::string& type : types) {
        if (ROLL_DEPENDENT.count(type) != 0) continue;
        for (const Value& command : variants(type, offered_by_module)) {
          const Value preview = module->preview(hub.state(), command);
          Value rolls = hub.roll_array();
          const Value settled = module->settle(hub.state(), command, rolls);
          const Value& result = dict_ref(settled, "result");
          ++compared;
          const std::string why = disagreement(preview, result, type);
          if (why.empty()) continue;
          if (NOT_YET_CONVERTED.count(type) != 0) {
            still_disagreeing.insert(type);
            continue;
          }
          disagreements.push_back(f.name + " | " + canonical_json(command) + " | " + why);
        }
      }
    }
  }
  EXPECT_GT(compared, 500u);
  std::string report;
  for (const std::string& line : disagreements) report += "\n  " + line;
  EXPECT_TRUE(disagreements.empty()) << disagreements.size() << " disagreements:" << report;
  // A listed type that agrees everywhere now has done its part: take it off the list.
  for (const std::string& type : NOT_YET_CONVERTED)
    EXPECT_EQ(still_disagreeing.count(type), 1u) << type << " agrees now: remove it from NOT_YET_CONVERTED";
}

// --- Bad ids and amounts -------------------------------------------------------------

// The values no id and no amount may take: a negative, a fraction, a number no
// count of the game comes near, and an id nobody has.
const Value BAD_VALUES[] = {Value(-5), Value(2.5), Value(1e15), Value(UNKNOWN_ID)};

// Fields that name a thing or count one, besides every key ending in "_id".
const std::set<std::string> NAMED_FIELDS = {"amount",    "count",    "quantity", "batch",
                                            "commodity", "category", "slot"};

// Good values of fields the played states never put in a command, so that a
// field read only when present is found to be read.
const std::map<std::string, std::vector<Value>> GOOD_VALUES = {
    {"category_id", {Value("production"), Value("defense")}},
    {"building_id", {Value("wall"), Value("well")}},
    {"amount", {Value(1), Value(2)}},
};

// Fields a module does not judge, with why.
const std::map<std::string, const char*> NOT_THE_MODULES = {
    {"transaction_id", "the ad service's record of completed videos judges it, at the hub's gate"},
    {"expected_stage_id", "the action director's stale-context check reads it, before any module"},
    {"action_revision", "the action director's stale-context check reads it, before any module"},
};

// Fields that name a thing the command makes: an id nobody has is the point.
const std::map<std::pair<std::string, std::string>, const char*> NEW_IDS = {
    {{"market.open_ticket", "ticket_id"}, "names the contract it opens; a held id gets a fresh one"},
};

Value packaged(const std::string& name);

int64_t ticket_limit() {
  return get_int(dict_ref(packaged("balance_chapter1.json"), "market"), "ticket_slider_max_amount", 50);
}

// A whole count held within least..most; no whole number, no count: refused.
std::optional<Value> held_within(const Value& bad, int64_t least, int64_t most) {
  if (!is_whole(bad)) return std::nullopt;
  return Value(std::clamp<int64_t>(as_int(bad), least, most));
}

// Fields whose rules hold any value to one they name, with the rule: a bad
// value must settle exactly as the value it is held to (none: refused).
struct HeldRule {
  const char* why;
  std::function<std::optional<Value>(const Value& bad)> held_to;
};
const std::map<std::pair<std::string, std::string>, HeldRule> HELD_BY_RULE = {
    {{"market.open_ticket", "amount"},
     {"a contract's size is held within 1 to the slider's limit",
      [](const Value& bad) { return held_within(bad, 1, ticket_limit()); }}},
    {{"market.open_ticket", "commodity"},
     {"a grain the desk has no name for is millet",
      [](const Value&) { return std::optional<Value>("millet"); }}},
    {{"cooking.begin", "batch"},
     {"a stove's batches are clamped to 1..3", [](const Value& bad) { return held_within(bad, 1, 3); }}},
    {{"manor.select_building", "building_id"},
     {"a building the catalogue lacks opens the house",
      [](const Value&) { return std::optional<Value>("house"); }}},
    {{"manor.select_category", "category_id"},
     {"any category is stored as named",
      [](const Value& bad) { return std::optional<Value>(kit::id_text(bad)); }}},
    {{"story.select_branch_choice", "choice_id"},
     {"any choice named is recorded as named",
      [](const Value& bad) { return std::optional<Value>(kit::id_text(bad)); }}},
};

bool judged_field(const std::string& key) {
  return NOT_THE_MODULES.count(key) == 0 && (ends_with(key, "_id") || NAMED_FIELDS.count(key) != 0);
}

struct Settled {
  bool success;
  std::string effects;
  std::string title;
};

Settled settle_once(GameModule& module, const GameDataCenter& hub, const Value& command) {
  Value rolls = hub.roll_array();
  const Value settled = module.settle(hub.state(), command, rolls);
  return {get_bool(dict_ref(settled, "result"), "success"), canonical_json(dict_ref(settled, "effects")),
          get_string(dict_ref(settled, "result"), "title")};
}

// Every handled type of a real chapter, each id and amount field it reads,
// with each bad value: none may go through, but where the field's rule holds
// it to a value (HELD_BY_RULE), and then it settles exactly as that value. A field counts as read when a good
// value of it settles otherwise than the command without it, or when an id
// nobody has is refused where the command without it goes through; a bad
// value that goes through where the command without it is refused, that
// settles otherwise than without it, or that settles like no value at all
// where the field is read, is a bad value taken.
TEST_F(CommandAgreementSweepTest, BadIdsAndAmountsAreNeverTaken) {
  std::set<std::string> taken;
  size_t tried = 0;
  for (Fixture& f : fixtures()) {
    GameDataCenter& hub = *f.hub;
    std::vector<Value> found;
    collect_commands(*hub.snapshot(), found);
    collect_commands(*hub.snapshot_home(), found);
    std::map<std::string, std::vector<Value>> goods = GOOD_VALUES;
    for (const Value& command : found) {
      for (const auto& [key, value] : command.items()) {
        if (key == "type" || !judged_field(key)) continue;
        std::vector<Value>& list = goods[key];
        if (list.size() < 4 && std::find(list.begin(), list.end(), value) == list.end())
          list.push_back(value);
      }
    }
    for (GameModule* module : hub.dispatch_order()) {
      std::vector<Value> offered_by_module;
      std::set<std::string> fields(std::begin(ARGUMENT_KEYS), std::end(ARGUMENT_KEYS));
      fields.insert(NAMED_FIELDS.begin(), NAMED_FIELDS.end());
      for (const Value& command : found) {
        if (!module->can_handle(get_string(command, "type"))) continue;
        offered_by_module.push_back(command);
        for (const auto& [key, value] : command.items()) fields.insert(key);
      }
      for (const std::string& type : module->handled()) {
        // The commands as the game sends them, their siblings' arguments, and
        // none; two of each set of argument names are enough.
        std::vector<Value> bases = {Value{{"type", type}}};
        std::map<std::string, int> per_shape;
        for (Value command : offered_by_module) {
          const bool own = get_string(command, "type") == type;
          command["type"] = type;
          std::string shape = own ? "own" : "sibling";
          for (const auto& [key, value] : command.items()) shape += "," + key;
          if (++per_shape[shape] > 2) continue;
          bases.push_back(std::move(command));
        }
        for (const Value& base : bases) {
          for (const std::string& field : fields) {
            if (field == "type" || !judged_field(field)) continue;
            Value without = base;
            without.erase(field);
            const Settled absent = settle_once(*module, hub, without);
            bool read = false;
            for (const Value& good : goods[field]) {
              Value with = without;
              with[field] = good;
              const Settled s = settle_once(*module, hub, with);
              read = read || s.success != absent.success || s.effects != absent.effects;
            }
            // An id nobody has that is refused where no id goes through: the field is judged.
            Value unknown = without;
            unknown[field] = UNKNOWN_ID;
            read = read || (absent.success && !settle_once(*module, hub, unknown).success);
            const auto rule = HELD_BY_RULE.find({type, field});
            for (const Value& bad : BAD_VALUES) {
              if (bad == Value(UNKNOWN_ID) && NEW_IDS.count({type, field}) != 0) continue;
              Value with = without;
              with[field] = bad;
              const Settled s = settle_once(*module, hub, with);
              ++tried;
              if (rule != HELD_BY_RULE.end()) {
                if (const std::optional<Value> held = rule->second.held_to(bad)) {
                  Value as_held = without;
                  as_held[field] = *held;
                  const Settled h = settle_once(*module, hub, as_held);
                  if (s.success != h.success || s.effects != h.effects || s.title != h.title)
                    taken.insert(type + " " + field + "=" + canonical_json(bad) + " | " + f.name +
                                 " | not held to " + canonical_json(*held) + " | " + s.title);
                  continue;
                }
              }
              if (!s.success) continue;
              const bool through = !absent.success || s.effects != absent.effects || read;
              if (!through) continue;
              Value shown = with;
              taken.insert(type + " " + field + "=" + canonical_json(bad) + " | " + f.name + " | " +
                           canonical_json(shown) + " | " + s.title);
            }
          }
        }
      }
    }
  }
  EXPECT_GT(tried, 1000u);
  std::string report;
  for (const std::string& line : taken) report += "\n  " + line;
  EXPECT_TRUE(taken.empty()) << taken.size() << " bad values taken:" << report;
}

// The farm at work, which the played states above barely reach: strips opened
// and planted, stores in, and the worker fresh, nearly spent and spent.
TEST_F(CommandAgreementSweepTest, TheFarmAgreesOnAWorkedField) {
  auto hub = new_hub();
  hub->apply_effects(
      Value{{"inventory_change",
             Value{{"sweet_potato_slips", 4}, {"dirty_water", 20}, {"wood_ash", 4}, {"manure", 4}}},
            {"resource_change", Value{{"energy", 100}, {"labor", 5}}}});
  for (int plot_id : {1, 2}) {
    hub->dispatch(Value{{"type", "farm.select_plot"}, {"plot_id", plot_id}});
    hub->dispatch(Value{{"type", "farm.apply_tool"}, {"tool_id", "till"}});
    hub->dispatch(Value{{"type", "farm.plant_crop"}, {"crop_id", "sweet_potato"}});
  }
  GameModule* farm = nullptr;
  for (GameModule* module : hub->dispatch_order()) {
    if (module->can_handle("farm.apply_tool")) farm = module;
  }
  ASSERT_NE(farm, nullptr);
  std::vector<std::string> disagreements;
  for (int energy : {40, 2, 0}) {
    Value state = hub->state();
    state["energy"] = energy;
    hub->replace_state(state);
    std::vector<Value> found;
    collect_commands(*hub->snapshot_for_screen("farm"), found);
    std::vector<Value> offered_by_farm;
    for (const Value& command : found) {
      if (farm->can_handle(get_string(command, "type"))) offered_by_farm.push_back(command);
    }
    for (const std::string& type : farm->handled()) {
      std::vector<Value> commands = variants(type, offered_by_farm);
      if (type == "farm.apply_tool") {
        for (const char* tool : {"manure", "ash", "water", "till", "compound_fertilizer", "inspect"})
          commands.push_back(Value{{"type", type}, {"tool_id", tool}});
      }
      for (const Value& command : commands) {
        const Value preview = farm->preview(hub->state(), command);
        Value rolls = hub->roll_array();
        const Value settled = farm->settle(hub->state(), command, rolls);
        const std::string why = disagreement(preview, dict_ref(settled, "result"), type);
        if (why.empty()) continue;
        disagreements.push_back("energy " + std::to_string(energy) + " | " + canonical_json(command) + " | " +
                                why);
      }
    }
  }
  std::string report;
  for (const std::string& line : disagreements) report += "\n  " + line;
  EXPECT_TRUE(disagreements.empty()) << disagreements.size() << " disagreements:" << report;
}

// Every household event pending, with the household well stocked and with its
// larder, purse and hands empty: a choice the settle refuses for what it lacks
// must not be offered, and one it carries out must not be greyed out.
TEST_F(CommandAgreementSweepTest, EveryHouseholdChoiceAgreesStockedOrShort) {
  auto hub = new_hub();
  hub->apply_effects(Value{{"set_flag", "chapter1_first_hour_complete"}});
  const Value base = hub->state();
  GameModule* longform = nullptr;
  for (GameModule* module : hub->dispatch_order()) {
    if (module->can_handle("chapter1.resolve_event")) longform = module;
  }
  ASSERT_NE(longform, nullptr);
  std::vector<std::string> disagreements;
  size_t offered = 0, refused = 0;
  for (const std::string& event_id : Chapter1HouseholdEvents::event_ids()) {
    const Value record = Chapter1HouseholdEvents::event_record(event_id);
    for (const bool stocked : {true, false}) {
      Value state = base;
      state["chapter1_phase"]["pending_event"] = record;
      state["market"]["silver_wen"] = stocked ? 1000 : 0;
      state["market"]["counting_house_level"] = stocked ? 2 : 0;
      state["labor"] = stocked ? 40 : 0;
      state["grain_sheng"] = stocked ? 40 : 0;
      state["village_attitude"] = stocked ? 20 : -10;
      state["inventory"] =
          stocked ? Value{{"wood_bundle", 9}, {"stone_chunk", 9}, {"wild_herbs", 3}} : Value::object();
      state["population"]["guards"] = stocked ? 3 : 0;
      state["population"]["sick"] = 2;
      state["economy"]["food_remainder"] = 0;
      state["storage"]["household_food_served_value"] = 0;
      state["storage"]["population_food_served_value"] = 0;
      hub->replace_state(state);
      std::vector<Value> found;
      collect_commands(*hub->snapshot_home(), found);
      std::vector<Value> commands;
      for (const Value& command : found) {
        if (get_string(command, "type") == "chapter1.resolve_event") commands.push_back(command);
      }
      for (const Value& option : array_ref(record, "options")) {
        commands.push_back(Value{{"type", "chapter1.resolve_event"},
                                 {"event_id", event_id},
                                 {"choice_id", get_string(option, "id")}});
      }
      commands.push_back(
          Value{{"type", "chapter1.resolve_event"}, {"event_id", event_id}, {"choice_id", UNKNOWN_ID}});
      for (const Value& command : commands) {
        const Value preview = longform->preview(hub->state(), command);
        Value rolls = hub->roll_array();
        const Value result = dict_ref(longform->settle(hub->state(), command, rolls), "result");
        (get_bool(preview, "available") ? offered : refused) += 1;
        const std::string why = disagreement(preview, result);
        if (why.empty()) continue;
        disagreements.push_back(std::string(stocked ? "stocked" : "short") + " | " + canonical_json(command) +
                                " | " + why);
      }
    }
  }
  EXPECT_GT(offered, 0u);
  EXPECT_GT(refused, Chapter1HouseholdEvents::event_ids().size() * 2);  // more than the unknown choices
  std::string report;
  for (const std::string& line : disagreements) report += "\n  " + line;
  EXPECT_TRUE(disagreements.empty()) << disagreements.size() << " disagreements:" << report;
}

Value packaged(const std::string& name) {
  const auto text = files::read_text("res://ui/gameplay/data/" + name);
  const auto parsed = text ? parse_json(*text) : std::nullopt;
  return parsed ? *parsed : Value::object();
}

// The story's arguments: every script, node, side arc, scene, beat and side
// choice of the chapter, the monthly choices, and a flag or a record where an
// id belongs. The played states above offer none of them.
std::vector<Value> story_arguments() {
  std::vector<Value> out = {Value::object(), Value{{"arc_id", true}},
                            Value{{"choice_id", Value{{"id", "x"}}}}, Value{{"script_id", UNKNOWN_ID}},
                            Value{{"arc_id", UNKNOWN_ID}}};
  const Value nodes = packaged("chapter1_story_nodes.json");
  for (const Value& node : array_ref(nodes, "nodes")) {
    out.push_back(Value{{"node_id", get_string(node, "id")}});
    out.push_back(Value{{"script_id", get_string(node, "script_ref")}, {"node_id", get_string(node, "id")}});
  }
  out.push_back(Value{{"script_id", "node:wake"}});
  // Held by name: a range-for keeps only the outer temporary alive.
  const Value monthly = packaged("chapter1_monthly_story_script.json");
  for (const Value& script : array_ref(monthly, "scripts")) {
    out.push_back(Value{{"script_id", get_string(script, "script_id")}});
    for (const Value& page : array_ref(script, "pages")) {
      for (const Value& choice : array_ref(page, "choices"))
        out.push_back(
            Value{{"script_id", get_string(script, "script_id")}, {"choice_id", choice["choice_id"]}});
    }
  }
  for (const auto& [arc_id, arc] : dict_ref(nodes, "side_arcs").items()) {
    out.push_back(Value{{"arc_id", arc_id}});
    for (const auto& [key, scene] : dict_ref(arc, "scenes").items()) {
      out.push_back(Value{{"arc_id", arc_id}, {"scene_key", key}});
      out.push_back(Value{{"arc_id", arc_id}, {"scene_id", get_string(scene, "scene_id")}});
      for (const Value& beat : array_ref(scene, "beats")) {
        for (const Value& choice : array_ref(beat, "choices")) {
          out.push_back(Value{{"arc_id", arc_id},
                              {"scene_id", get_string(scene, "scene_id")},
                              {"beat_id", beat["beat_id"]},
                              {"choice_id", choice["choice_id"]}});
        }
      }
    }
  }
  return out;
}

// Every story type with every story argument, over a fresh story, one well into
// its side arcs (a scene read, a side choice made, the soap sample in store,
// scripts read and skipped, a monthly choice made) and one whose mainline holds
// a pending story.
TEST_F(CommandAgreementSweepTest, TheStoryAgreesOverItsScriptsArcsAndScenes) {
  std::vector<Fixture> fixtures;
  fixtures.push_back({"new game", new_hub()});
  auto told = new_hub();
  told->apply_effects(Value{{"inventory_change", Value{{"soap_bar", 1}}}});
  const char* const arc = "herbs_for_vuz_arc";
  const char* const scene = "herbs_for_vuz_accept";
  for (const Value& command :
       {Value{{"type", "story.play_side_arc"}, {"arc_id", arc}},
        Value{{"type", "story.select_side_choice"},
              {"arc_id", arc},
              {"scene_id", scene},
              {"beat_id", "b2"},
              {"choice_id", "go_together"}},
        Value{{"type", "story.mark_side_scene_read"}, {"arc_id", arc}, {"scene_id", scene}},
        Value{{"type", "story.mark_script_read"}},
        Value{{"type", "story.skip_script"}, {"script_id", "ch1_act03_first_meal"}},
        Value{{"type", "story.select_branch_choice"}, {"choice_id", "month2_market_coup"}}}) {
    ASSERT_TRUE(get_bool(told->dispatch(command), "success")) << canonical_json(command);
  }
  fixtures.push_back({"side arcs under way", std::move(told)});
  auto pending = new_hub();
  Value state = pending->state();
  state["mainline_flow"]["phase"] = "story_pending";
  state["mainline_flow"]["pending_story_ids"] = Value::array({"first_water"});
  pending->replace_state(state);
  fixtures.push_back({"pending story", std::move(pending)});

  const std::vector<Value> arguments = story_arguments();
  std::vector<std::string> disagreements;
  for (Fixture& f : fixtures) {
    GameDataCenter& hub = *f.hub;
    GameModule* story = nullptr;
    for (GameModule* module : hub.dispatch_order()) {
      if (module->can_handle("story.play_side_arc")) story = module;
    }
    ASSERT_NE(story, nullptr);
    for (const std::string& type : story->handled()) {
      for (Value command : arguments) {
        command["type"] = type;
        const Value preview = story->preview(hub.state(), command);
        Value rolls = hub.roll_array();
        const Value settled = story->settle(hub.state(), command, rolls);
        const bool success = get_bool(dict_ref(settled, "result"), "success");
        std::string why = disagreement(preview, dict_ref(settled, "result"));
        if (why.empty() && !success && !dict_ref(settled, "effects").empty()) why = "a refusal with effects";
        if (why.empty()) continue;
        disagreements.push_back(f.name + " | " + canonical_json(command) + " | " + why);
      }
    }
  }
  std::string report;
  for (const std::string& line : disagreements) report += "\n  " + line;
  EXPECT_TRUE(disagreements.empty()) << disagreements.size() << " disagreements:" << report;
}

TEST_F(CommandAgreementSweepTest, TheExceptionListsNameHandledTypes) {
  auto hub = new_hub();
  std::set<std::string> handled;
  for (GameModule* module : hub->dispatch_order()) {
    for (const std::string& type : module->handled()) handled.insert(type);
  }
  for (const auto& [type, why] : ROLL_DEPENDENT) EXPECT_EQ(handled.count(type), 1u) << type << ": " << why;
  for (const auto& [type, words] : OWN_PREVIEW_WORDS) EXPECT_EQ(handled.count(type), 1u) << type;
  for (const auto& [key, why] : NEW_IDS) EXPECT_EQ(handled.count(key.first), 1u) << key.first << ": " << why;
  for (const auto& [key, rule] : HELD_BY_RULE)
    EXPECT_EQ(handled.count(key.first), 1u) << key.first << ": " << rule.why;
  for (const std::string& type : NOT_YET_CONVERTED) EXPECT_EQ(handled.count(type), 1u) << type;
}

// A type two modules claim would be settled by the first and silently lost to the second.
TEST_F(CommandAgreementSweepTest, TheHandledTablesAreDisjoint) {
  auto hub = new_hub();
  std::map<std::string, size_t> owner;
  const std::vector<GameModule*>& modules = hub->dispatch_order();
  ASSERT_GE(modules.size(), 20u);
  for (size_t i = 0; i < modules.size(); ++i) {
    for (const std::string& type : modules[i]->handled()) {
      const auto [it, fresh] = owner.emplace(type, i);
      EXPECT_TRUE(fresh) << type << " is handled by modules " << it->second << " and " << i;
      EXPECT_TRUE(modules[i]->can_handle(type)) << type;
    }
  }
}

}  // namespace
}  // namespace tv
