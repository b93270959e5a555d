// The packaged chapter, read as a release build reads it, holds no dead end:
// every venture line can climb to its last stage, every workshop recipe sits
// under a tab of its own words, every item that a recipe, order, venture or
// quest asks for can be had somewhere, every venture objective can tick, and
// every flag, state value and evidence that an ending, beat, quest or
// objective waits on is written somewhere.
//
// "Can be had" is a closure over the content: what a new game holds, what the
// gathering sources, the store, the map, hunts, expeditions, harvests and the
// fireseed library hand out, what any effect block adds, and whatever a recipe
// makes from goods that can be had.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/Chapter1ContentLoader.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/screens/workshop/WorkshopScreen.h"

namespace tv {
namespace {

// The order carries meaning: a stage's position is its rank, from clue at 0 to scale at 4, and the
// entry before it is the stage a line must stand on to step up. A stage inserted or moved here
// changes the rank comparisons in the tests below as well as the neighbour lookups.
const std::vector<std::string> STAGES = {"clue", "research", "prototype", "proof", "scale"};

// A name outside STAGES, the empty one included, ranks -1, below clue. A test of the form "rank <=
// proof" therefore takes an unknown stage as already reached, and code that indexes with the rank
// has to rule out -1 first.
int stage_rank(const std::string& stage) {
  for (size_t i = 0; i < STAGES.size(); ++i)
    if (STAGES[i] == stage) return static_cast<int>(i);
  return -1;
}

// Tells whether an amount, in one of the shapes the content uses, can be more than nothing. A
// range counts by its best case: [0, 3] is positive, [0, 0] is not. An object is searched to its
// full depth, so {"min": 0, "max": 2} is positive, while an array is searched for plain numbers
// just one level down. A string gives false.
bool positive(const Value& v) {
  if (is_number(v)) return as_float(v) > 0.0;
  if (v.is_array()) {
    for (const Value& x : v)
      if (is_number(x) && as_float(x) > 0.0) return true;
  }
  if (v.is_object()) {
    for (const auto& [k, x] : v.items())
      if (positive(x)) return true;
  }
  return false;
}

// One loaded variant of the packaged chapter with the closure worked out over it. `had` holds
// names without amounts, so one piece of a good counts the same as a hundred, and nothing is ever
// taken out again when a recipe uses it.
struct Chapter {
  std::string name;
  Chapter1Content content;
  Value inventory;  // a new game's
  std::set<std::string> catalog;
  std::set<std::string> had;

  const Value& recipes() const { return array_ref(content.workshop_config, "recipes"); }
};

// Keys whose {item: amount} maps hand goods to the household.
bool producer_key(const std::string& key) {
  // A key added here widens the closure for every content part that load() walks, so it belongs
  // only if its map gives goods; a map of costs listed here would make its items look obtainable.
  static const std::set<std::string> keys = {
      "inventory_change",   "add_item",           "first_visit_rewards",
      "daily_rewards",      "completion_rewards", "rewards",
      "reward_items",       "first_reward_items", "partial_reward_items",
      "reward_item_ranges", "seed_return",        "inventory_ensure_min"};
  return keys.count(key) > 0;
}

// Walks a content tree and adds to `out` the goods it hands over. `parent` is the key the current
// value stands under; an array passes it on unchanged, so {"rewards": [{"x": 2}]} is read like
// {"rewards": {"x": 2}}.
void collect_produced(const Value& v, const std::string& parent, const std::set<std::string>& catalog,
                      std::set<std::string>& out) {
  if (v.is_object()) {
    for (const auto& [key, x] : v.items()) {
      // Reward maps can also hold keys that are no goods, so a key must be in the catalogue; fuel
      // is let through by name. A zero amount hands over nothing.
      if (producer_key(parent) && (catalog.count(key) > 0 || key == "fuel") && positive(x)) out.insert(key);
      if ((key == "item_id" || key == "harvest_item_id") && x.is_string()) out.insert(x.get<std::string>());
      // A grouping level inside a reward map must not hide the goods below it. In {"rewards":
      // {"bonus": {"x": 2}}}, "bonus" is no catalogue item and holds an object, so "rewards" stays
      // the parent and x is counted. In other cases the key itself becomes the parent, which ends
      // the producer's reach.
      collect_produced(x, producer_key(parent) && x.is_object() && catalog.count(key) == 0 ? parent : key,
                       catalog, out);
    }
  } else if (v.is_array()) {
    for (const Value& x : v) collect_produced(x, parent, catalog, out);
  }
}

// True when each item with a positive amount is in the closure. Entries of zero are passed over,
// and an empty map asks for nothing and gives true, so a caller for whom a missing map means
// trouble must test for that itself.
bool all_had(const Chapter& ch, const Value& needs) {
  for (const auto& [item, amount] : needs.items()) {
    if (!positive(amount)) continue;
    // Fuel is a need that several goods meet: fuel itself, a wood bundle or charcoal will do.
    // Other items must be had under their own name.
    if (item == "fuel" ? !(ch.had.count("fuel") || ch.had.count("wood_bundle") || ch.had.count("charcoal"))
                       : ch.had.count(item) == 0)
      return false;
  }
  return true;
}

// Adds every output of `recipes` whose inputs can be had; true when it added one.
bool make_from(Chapter& ch, const Value& recipes, std::initializer_list<const char*> input_keys) {
  bool grew = false;
  for (const Value& recipe : recipes) {
    if (!recipe.is_object()) continue;
    bool ok = true;
    // Each of the named input maps has to be covered, as with a cooking recipe that draws on both
    // ingredients and supplies; one uncovered map rules the recipe out for this pass.
    for (const char* key : input_keys) ok = ok && all_had(ch, dict_ref(recipe, key));
    if (!ok) continue;
    for (const auto& [item, amount] : dict_ref(recipe, "output").items()) {
      // insert().second is true just for a name that was not there yet. Reporting an output that
      // was already held would keep load()'s loop running for ever.
      if (positive(amount) && ch.had.insert(item).second) grew = true;
    }
  }
  return grew;
}

// Builds the closure in a fixed order: the catalogue, then what is held, bought or handed out,
// then what recipes make from that. The resource root comes before all of it because the loader
// reads the packaged files through it.
Chapter load(const std::string& name, const Value& release_config) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  Chapter ch;
  ch.name = name;
  ch.content = Chapter1ContentLoader("android_demo", release_config).load_all();
  // The game is a temporary that ends with this statement, so its inventory is taken into the
  // chapter here and no reference into its state is kept.
  ch.inventory =
      get_dict(GameDataCenter::new_chapter1(Value{{"release_config", release_config}})->state(), "inventory");
  // This has to be filled before collect_produced runs, since a reward map's key counts as an item
  // by being in this set.
  for (const Value& item : array_ref(ch.content.item_catalog, "items"))
    if (item.is_object()) ch.catalog.insert(get_string(item, "id"));

  for (const auto& [item, count] : ch.inventory.items())
    if (positive(count)) ch.had.insert(item);
  for (const Value& id : ch.content.buyable_item_ids)
    if (id.is_string()) ch.had.insert(id.get<std::string>());
  const Chapter1Content& c = ch.content;
  // The workshop, cooking and drying tables are not in this list: what they put out counts only
  // once their inputs can be had, which the loop below settles.
  for (const Value* part : {&c.resource_sources, &c.explore_config, &c.hunting, &c.squad_config, &c.crops,
                            &c.xinhuo_library, &c.actions, &c.beats, &c.quests, &c.story_nodes, &c.scripts,
                            &c.endings, &c.ventures_for_venture, &c.tea_pack, &c.wasteland_pack, &c.balance})
    collect_produced(*part, "", ch.catalog, ch.had);

  const Value& cooking = array_ref(c.cooking_recipes_for_cooking, "recipes");
  const Value& drying = array_ref(c.drying_recipes, "recipes");
  // Repeats until a whole pass adds nothing, because a dish may need a workshop good and a
  // workshop recipe a dried one. The first call resets `grew` for the pass; the other two stand
  // left of the || so that they run even when an earlier call has already added something. The
  // loop ends because the outputs are finite in number and `had` never shrinks.
  for (bool grew = true; grew;) {
    grew = make_from(ch, ch.recipes(), {"materials"});
    grew = make_from(ch, cooking, {"ingredients", "supplies"}) || grew;
    grew = make_from(ch, drying, {"input"}) || grew;
  }
  return ch;
}

// Loaded once, on first use, and kept for the rest of the run, so the tests share the cost, and
// pointers and references into a chapter stay valid. The tests read these chapters and must not
// depend on which of them ran first.
const std::vector<Chapter>& chapters() {
  static const std::vector<Chapter> all = [] {
    // Needed here although load() sets it too: the release file is read to make load()'s argument,
    // before load()'s body runs.
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    std::vector<Chapter> out;
    out.push_back(load("features off", Value::object()));
    out.push_back(load("release", Chapter1ContentLoader::load_json("res://config/release/tap_release.json")));
    return out;
  }();
  return all;
}

// Gives the first recipe with this id, or null when there is none. The pointer leads into the
// chapter's own content and is good for as long as the chapter lives.
const Value* recipe_by_id(const Chapter& ch, const std::string& id) {
  for (const Value& r : ch.recipes())
    if (r.is_object() && get_string(r, "id") == id) return &r;
  return nullptr;
}

// The stage a choice of the line needs, as the venture rules read it.
std::string choice_stage(const Value& choice) {
  // The first non-empty answer wins: `stage`, then `current_stage`, then the stage just before the
  // one the choice leads to. A choice with nothing but advance_to "proof" (rank 3) thus needs
  // "prototype" (rank 2). One that leads to clue or to an unknown stage gives the empty string, as
  // nothing comes before it.
  if (std::string s = get_string(choice, "stage"); !s.empty()) return s;
  if (std::string s = get_string(choice, "current_stage"); !s.empty()) return s;
  const int to = stage_rank(get_string(choice, "advance_to"));
  return to > 0 ? STAGES[static_cast<size_t>(to - 1)] : "";
}

// Whether some choice takes the line to `stage` from the stage directly before it with goods that
// can be had. For "research" the choice has to stand at "clue"; one that leaps from clue to
// prototype is no step to prototype here. `stage` must be a known stage other than clue, or the
// index below falls outside STAGES. Of the requirements only the inventory is judged.
bool choice_steps_to(const Chapter& ch, const Value& line, const std::string& stage) {
  for (const Value& choice : array_ref(line, "choices")) {
    if (get_string(choice, "advance_to") != stage) continue;
    if (choice_stage(choice) != STAGES[static_cast<size_t>(stage_rank(stage) - 1)]) continue;
    if (all_had(ch, dict_ref(dict_ref(choice, "requirements"), "inventory"))) return true;
  }
  return false;
}

// Takes each line through its four steps. Each step has a regular way (technology, prototype
// recipe, proof arc, trade order) and a second one through a choice, and either is enough. The
// checks do not stop the test, so one run names every place where a line is stuck.
TEST(PackagedContentReachabilityTest, EveryVentureLineReachesScale) {
  for (const Chapter& ch : chapters()) {
    SCOPED_TRACE(ch.name);
    const Value& arcs = dict_ref(ch.content.story_nodes, "side_arcs");
    const Value& tech_nodes = ch.content.tech_tree;
    for (const Value& line : array_ref(ch.content.ventures_for_venture, "ventures")) {
      const std::string id = get_string(line, "id");
      SCOPED_TRACE(id);
      EXPECT_FALSE(dict_ref(line, "clue_trigger").empty()) << "nothing reveals the line";

      const std::string tech = get_string(line, "tech_id");
      // Looks for the id in quotes anywhere in the serialized tree, whatever the tree's shape. The
      // quotes keep an id from matching inside a longer one: "loom" is not found in "loom_wide".
      // An empty id is ruled out first, as a pair of bare quotes could match an empty string in
      // the tree.
      const bool tech_known =
          !tech.empty() && canonical_json(tech_nodes).find("\"" + tech + "\"") != std::string::npos;
      EXPECT_TRUE(tech_known || choice_steps_to(ch, line, "research")) << "stuck at clue";

      const std::string proto = get_string(line, "prototype_recipe_id");
      const Value* recipe = recipe_by_id(ch, proto);
      const bool craftable = recipe != nullptr && all_had(ch, dict_ref(*recipe, "materials"));
      // The prototype recipe is what carries a line out of research, so it must not ask for a
      // later stage of that same line: a recipe gated at "prototype" (rank 2 against 1) could
      // never be made in time. Stages asked of other lines are not weighed here.
      bool stage_ok = true;
      if (recipe != nullptr) {
        for (const auto& [venture, stage] :
             dict_ref(dict_ref(*recipe, "requirements"), "venture_stage").items())
          if (venture == id && stage_rank(kit::text_of(stage)) > stage_rank("research")) stage_ok = false;
      }
      EXPECT_TRUE((craftable && stage_ok) || choice_steps_to(ch, line, "prototype")) << "stuck at research";

      const std::string item = get_string(line, "prototype_item_id");
      // An empty arc means the line names none that exists, and then the regular way to proof is
      // closed. An arc that requires no item needs only the prototype in hand.
      const Value& arc = dict_ref(arcs, get_string(line, "proof_arc_id"));
      const std::string arc_item = get_string(arc, "required_item_id");
      EXPECT_TRUE(
          (ch.had.count(item) > 0 && !arc.empty() && (arc_item.empty() || ch.had.count(arc_item) > 0)) ||
          choice_steps_to(ch, line, "proof"))
          << "stuck at prototype: " << item << " / " << arc_item;

      const std::string good = get_string(line, "trade_good_id");
      bool ordered = false;
      for (const Value& order : array_ref(ch.content.trade_config, "order_templates")) {
        const Value& needs = dict_ref(dict_ref(order, "requirements"), "venture_stage");
        // An order that opens at scale cannot be what brings the line to scale. It counts when it
        // asks nothing of this line or a stage of rank 3 or lower. The contains test goes first so
        // that needs[id] is read only when the key exists.
        const bool open_at_proof =
            !needs.contains(id) || stage_rank(kit::text_of(needs[id])) <= stage_rank("proof");
        const Value* wanted = find(dict_ref(order, "items"), good);
        // It is not enough that the order takes the line's good: the whole order must be fillable,
        // so its other goods have to be within reach too.
        if (open_at_proof && wanted != nullptr && positive(*wanted) && all_had(ch, dict_ref(order, "items")))
          ordered = true;
      }
      EXPECT_TRUE(ordered || choice_steps_to(ch, line, "scale")) << "stuck at proof: no order takes " << good;
    }
  }
}

TEST(PackagedContentReachabilityTest, EveryRecipeSitsUnderATabOfItsOwnWords) {
  for (const Chapter& ch : chapters()) {
    SCOPED_TRACE(ch.name);
    for (const Value& recipe : ch.recipes()) {
      const std::string tag = get_string(recipe, "tag");
      bool listed = false;
      // The tag has to equal one of a tab's words exactly; a tag that merely contains such a word
      // does not count.
      for (const ui::WorkshopScreen::Tab& tab : ui::WorkshopScreen::tabs())
        for (const std::string& word : tab.tags) listed = listed || word == tag;
      EXPECT_TRUE(listed) << get_string(recipe, "id") << " is tagged " << tag;
    }
  }
}

TEST(PackagedContentReachabilityTest, EveryAskedForItemCanBeHad) {
  for (const Chapter& ch : chapters()) {
    SCOPED_TRACE(ch.name);
    // Checks the items one by one, so a failure names the missing good and who asks for it. Going
    // through all_had keeps the rule that wood or charcoal serves as fuel, and the amount can be 1
    // because the closure knows no quantities.
    auto expect_had = [&](const Value& needs, const std::string& who) {
      for (const auto& [item, amount] : needs.items())
        if (positive(amount)) {
          EXPECT_TRUE(all_had(ch, Value{{item, 1}})) << who << " asks for " << item;
        }
    };
    for (const Value& recipe : ch.recipes())
      expect_had(dict_ref(recipe, "materials"), get_string(recipe, "id"));
    for (const Value& order : array_ref(ch.content.trade_config, "order_templates"))
      expect_had(dict_ref(order, "items"), get_string(order, "id"));
    for (const Value& line : array_ref(ch.content.ventures_for_venture, "ventures")) {
      const std::string id = get_string(line, "id");
      for (const char* key : {"prototype_item_id", "trade_good_id"})
        expect_had(Value{{get_string(line, key), 1}}, id);
      for (const auto& [objective, needs] : dict_ref(line, "objective_inventory").items())
        expect_had(needs, id + "." + objective);
      for (const Value& choice : array_ref(line, "choices"))
        expect_had(dict_ref(dict_ref(choice, "requirements"), "inventory"),
                   id + "." + get_string(choice, "id"));
    }
    for (const auto& [arc_id, arc] : dict_ref(ch.content.story_nodes, "side_arcs").items()) {
      const std::string item = get_string(arc, "required_item_id");
      if (!item.empty()) expect_had(Value{{item, 1}}, arc_id);
    }
    for (const Value& quest : array_ref(ch.content.quests, "quests")) {
      for (const Value& objective : array_ref(quest, "objectives")) {
        const std::string item = get_string(objective, "item_id");
        // Only objective types that begin with "inventory" ask the player to hold the item; rfind
        // from position 0 is a test for that beginning. An item id on another type of objective is
        // not taken as a need.
        if (!item.empty() && get_string(objective, "type").rfind("inventory", 0) == 0)
          expect_had(Value{{item, 1}}, get_string(quest, "id"));
      }
    }
  }
}

// Goods a recipe's output is made from, through every recipe that makes them.
std::set<std::string> made_from(const Chapter& ch, const std::string& item) {
  // `out` is both the answer and the record of what has been followed, so recipes that lead back
  // to each other still come to an end. If A is made from B and B from C, the answer for A is B
  // and C. A itself appears only if one of its own inputs is made from it. Only workshop recipes
  // are followed.
  std::set<std::string> out;
  std::vector<std::string> todo = {item};
  while (!todo.empty()) {
    const std::string next = todo.back();
    todo.pop_back();
    for (const Value& recipe : ch.recipes()) {
      const Value* made = find(dict_ref(recipe, "output"), next);
      if (made == nullptr || !positive(*made)) continue;
      for (const auto& [input, amount] : dict_ref(recipe, "materials").items())
        if (out.insert(input).second) todo.push_back(input);
    }
  }
  return out;
}

TEST(PackagedContentReachabilityTest, EveryVentureObjectiveCanTick) {
  // The objective walk stops at the first objective whose goods are held, so
  // an objective listed after one whose goods it is made from never ticks
  // while those goods are stocked.
  for (const Chapter& ch : chapters()) {
    SCOPED_TRACE(ch.name);
    for (const Value& line : array_ref(ch.content.ventures_for_venture, "ventures")) {
      const Value& walk = dict_ref(line, "objective_inventory");
      // The goods of the objectives before the current one, in the order in which items() yields
      // them, which stands here for the order of the walk.
      std::vector<std::string> earlier_goods;
      for (const auto& [objective, needs] : walk.items()) {
        EXPECT_FALSE(needs.empty()) << objective << " has no condition";
        for (const auto& [good, amount] : needs.items()) {
          const std::set<std::string> inputs = made_from(ch, good);
          for (const std::string& earlier : earlier_goods)
            EXPECT_EQ(inputs.count(earlier), 0u)
                << get_string(line, "id") << "." << objective << " is shadowed by " << earlier;
        }
        // Added only after all of this objective's goods have been checked: goods asked for
        // together may be made from one another without shadowing their own objective.
        for (const auto& [good, amount] : needs.items()) earlier_goods.push_back(good);
      }
    }
  }
}

// --- What conditions read, and what writes it -----------------------------------

// Every text the game core's own sources spell out: the flags, state keys,
// event ids and outcomes its modules write (and read) by name.
const std::set<std::string>& core_literals() {
  static const std::set<std::string> all = [] {
    namespace fs = std::filesystem;
    std::set<std::string> out;
    // The sources are found next to the resource directory, so the test needs the source tree at
    // run time, and the iterator throws if the folder is not there. The directory must be given
    // without a trailing slash, or parent_path() would only strip the slash.
    const fs::path root = fs::path(TOLVASH_TEST_RES_DIR).parent_path() / "src" / "ui" / "gameplay";
    // Matches a literal only if all of it is letters, digits and underscores, so "a.b" or a
    // sentence adds nothing. The raw string needs its `re` delimiter because the pattern itself
    // contains a closing parenthesis followed by a quote.
    const std::regex literal(R"re("([A-Za-z0-9_]+)")re");
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      // The regex iterators point into this string, so it must be a named one that outlives the
      // loop, not a temporary.
      const std::string source = text.str();
      for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end; ++it)
        out.insert((*it)[1].str());
    }
    return out;
  }();
  return all;
}

// Reads the shapes in which content lists names: one string, an array of them, or an object keyed
// by name. In an object an entry of false is left out: {"a": true, "b": false, "c": 2} gives a and
// c.
void add_names(const Value& v, std::set<std::string>& out) {
  if (v.is_string()) out.insert(v.get<std::string>());
  if (v.is_array())
    for (const Value& x : v) add_names(x, out);
  if (v.is_object())
    for (const auto& [k, x] : v.items())
      if (!x.is_boolean() || x.get<bool>()) out.insert(k);
}

// Flags the content sets (effect blocks, quest completions) and state keys its
// effect blocks write.
struct ContentWrites {
  std::set<std::string> flags;
  std::set<std::string> keys;
};

// A key counts by its ending and must have something before it: "inventory_change" does, a bare
// "_change" does not. "set_flag" has no such ending, as flags are gathered separately.
bool writes_keys(const std::string& key) {
  auto ends = [&key](const char* tail) {
    const std::string t = tail;
    return key.size() > t.size() && key.compare(key.size() - t.size(), t.size(), t) == 0;
  };
  return ends("_change") || ends("_set") || ends("_delta") || key == "manor_delta";
}

void collect_writes(const Value& v, ContentWrites& out) {
  if (v.is_array())
    for (const Value& x : v) collect_writes(x, out);
  if (!v.is_object()) return;
  for (const auto& [key, x] : v.items()) {
    if (key == "set_flag" || key == "completion_flags") add_names(x, out.flags);
    if (writes_keys(key) && x.is_object()) {
      // Two levels are recorded, since an effect may name a thing and then the field of it that
      // changes: {"x_change": {"a": {"b": 1}}} gives both a and b.
      for (const auto& [k, inner] : x.items()) {
        out.keys.insert(k);
        if (inner.is_object())
          for (const auto& [kk, unused] : inner.items()) out.keys.insert(kk);
      }
    }
    // Goes down whether or not the key matched, since effect blocks can lie at any depth of a
    // part.
    collect_writes(x, out);
  }
}

// What one condition object of the run's endings reads: its flags, and the
// state keys (or values) that must be kept by someone.
void ending_reads(const Value& c, std::set<std::string>& flags, std::set<std::string>& keys) {
  // The parts of "any" and "all" are gathered alike, so even one alternative among several needs a
  // writer for everything it reads.
  if (!c.is_object()) return;
  for (const char* nest : {"any", "all"})
    for (const Value& part : array_ref(c, nest)) ending_reads(part, flags, keys);
  // Pairs each numeric condition with the state key behind it. The pairs are spelled out because
  // cutting off the ending would not always give the key: open_ticket_min reads "tickets". A new
  // kind of numeric condition goes unchecked until it has a row here.
  static const std::vector<std::pair<const char*, const char*>> scalar = {
      {"critical_days_min", "critical_days"},
      {"child_starvation_days_min", "child_starvation_days"},
      {"household_health_max", "household_health"},
      {"household_starvation_days_min", "household_starvation_days"},
      {"dehydration_days_min", "dehydration_days"},
      {"illness_stage_min", "illness_stage"},
      {"village_attitude_max", "village_attitude"},
      {"silver_wen_max", "silver_wen"},
      {"forfeited_ticket_min", "forfeited"},
      {"forfeiture_history_min", "forfeiture_history"},
      {"open_ticket_min", "tickets"},
      {"defense_score_max", "defense_score"}};
  for (const auto& [cond, key] : scalar)
    if (has(c, cond)) keys.insert(key);
  for (const char* map : {"npc_affection_max", "threat_min"})
    for (const auto& [k, unused] : dict_ref(c, map).items()) keys.insert(k);
  // For these two the condition's value is what someone must write, an event id or an outcome, so
  // the value is gathered and not the key.
  for (const char* text : {"pending_longform_event", "night_raid_outcome_equals"})
    if (const std::string v = get_string(c, text); !v.empty()) keys.insert(v);
  for (const char* key : {"story_flag_present", "story_flag_absent"})
    if (const Value* v = find(c, key)) add_names(*v, flags);
}

TEST(PackagedContentReachabilityTest, EveryFlagStateAndEvidenceAConditionReadsHasAWriter) {
  for (const Chapter& ch : chapters()) {
    SCOPED_TRACE(ch.name);
    const Chapter1Content& c = ch.content;
    ContentWrites writes;
    // Reaches further than the closure's list in load(), taking in trade, the tech tree and the
    // raid trials, because these can write flags and state as well.
    for (const Value* part :
         {&c.actions, &c.beats, &c.quests, &c.story_nodes, &c.scripts, &c.endings, &c.resource_sources,
          &c.explore_config, &c.hunting, &c.squad_config, &c.xinhuo_library, &c.ventures_for_venture,
          &c.tea_pack, &c.wasteland_pack, &c.balance, &c.trade_config, &c.tech_tree, &c.raid_trials_pack})
      collect_writes(*part, writes);
    // Completing a quest counts as writing a flag joined from its id, so quest "q1" gives
    // "quest_completed_q1"; the walk over the content does not yield such joined names.
    for (const Value& quest : array_ref(c.quests, "quests"))
      writes.flags.insert("quest_completed_" + get_string(quest, "id"));
    const std::set<std::string>& code = core_literals();
    auto flag_written = [&](const std::string& f) { return writes.flags.count(f) > 0 || code.count(f) > 0; };
    auto key_written = [&](const std::string& k) { return writes.keys.count(k) > 0 || code.count(k) > 0; };

    for (const Value& ending : array_ref(c.endings, "endings")) {
      std::set<std::string> flags, keys;
      for (const char* cond : {"warning_conditions", "ending_conditions"})
        ending_reads(dict_ref(ending, cond), flags, keys);
      for (const std::string& f : flags)
        EXPECT_TRUE(flag_written(f)) << get_string(ending, "id") << " reads " << f;
      for (const std::string& k : keys)
        EXPECT_TRUE(key_written(k)) << get_string(ending, "id") << " reads " << k;
    }

    for (const Value& quest : array_ref(c.quests, "quests")) {
      const std::string id = get_string(quest, "id");
      std::set<std::string> flags;
      // A flag that must be absent needs a writer just as much: if nothing could set it, the
      // condition would hold for ever and decide nothing.
      for (const char* key : {"story_flag_present", "story_flag_absent"})
        if (const Value* v = find(dict_ref(quest, "active_when"), key)) add_names(*v, flags);
      std::set<std::string> keys;
      for (const Value& objective : array_ref(quest, "objectives")) {
        const std::string type = get_string(objective, "type");
        if (type == "story_flag") flags.insert(get_string(objective, "flag"));
        for (const char* key : {"resource", "field", "group"})
          if (const std::string k = get_string(objective, key); !k.empty()) keys.insert(k);
        const std::string path = get_string(dict_ref(objective, "state_match"), "path");
        // Cuts the path at its dots and keeps the parts that are names: "rooms.0.level" gives
        // rooms and level, as a part that starts with a digit is taken for an index. After the
        // last part `at` becomes npos and ends the loop; an empty path never enters it.
        for (size_t at = 0; !path.empty() && at != std::string::npos;) {
          const size_t dot = path.find('.', at);
          const std::string part = path.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
          if (!part.empty() && !std::isdigit(static_cast<unsigned char>(part[0]))) keys.insert(part);
          at = dot == std::string::npos ? dot : dot + 1;
        }
      }
      for (const std::string& f : flags) EXPECT_TRUE(flag_written(f)) << id << " reads " << f;
      for (const std::string& k : keys) EXPECT_TRUE(key_written(k)) << id << " reads " << k;
    }

    // A beat waits on evidence its rules record (two beats also read the raid).
    std::set<std::string> recorded;
    for (const Value& rule : array_ref(c.evidence_rules, "rules")) recorded.insert(get_string(rule, "id"));
    for (const Value& beat : array_ref(c.beats, "beats")) {
      std::set<std::string> needed;
      add_names(get_value(beat, "required_evidence_ids"), needed);
      // The evidence of every branch is gathered, so a beat cannot get stuck on a branch that is
      // seldom taken.
      for (const auto& [branch, ids] : dict_ref(beat, "evidence_by_branch").items()) add_names(ids, needed);
      for (const std::string& e : needed)
        EXPECT_TRUE(recorded.count(e) > 0 || code.count(e) > 0)
            << get_string(beat, "id") << " waits on " << e;
    }
  }
}

// A source that sends the squad out names a task of the squad's list that
// brings its item home, the formation page opens on that task, and the row
// does not open before the task does.
TEST(PackagedContentReachabilityTest, EveryExpeditionSourceNamesATaskThatBringsItsItem) {
  for (const Chapter& ch : chapters()) {
    SCOPED_TRACE(ch.name);
    int sources = 0;
    for (const Value& source : array_ref(ch.content.resource_sources, "sources")) {
      const Value& command = dict_ref(source, "command");
      if (get_string(command, "type") != "squad.start_expedition") continue;
      ++sources;
      const std::string id = get_string(source, "id");
      const std::string task_id = get_string(command, "task_id");
      const Value* task = nullptr;
      for (const Value& t : array_ref(ch.content.squad_config, "tasks"))
        if (get_string(t, "id") == task_id) task = &t;
      // Stops the test here instead of carrying on, because the checks below read through `task`.
      ASSERT_NE(task, nullptr) << id << " sends the squad to " << task_id << ", which is no task";
      EXPECT_EQ(get_string(source, "focus_id"), task_id) << id;
      const std::string item = get_string(source, "item_id");
      bool brings = false;
      // Any of the three reward maps will do, and only the presence of the item is asked for, not
      // its amount.
      for (const char* rewards : {"reward_items", "first_reward_items", "reward_item_ranges"})
        brings = brings || has(dict_ref(*task, rewards), item);
      EXPECT_TRUE(brings) << id << ": " << task_id << " brings no " << item;
      // A missing day counts as day 1 on both sides. A source that opens on day 5 for a task of
      // day 4 is fine; one of day 3 would offer a task that is still closed.
      EXPECT_GE(get_int(dict_ref(source, "unlock"), "day", 1), get_int(*task, "unlock_day", 1)) << id;
    }
    // Without this the test would pass with nothing checked if no source sent the squad out any
    // more.
    EXPECT_GT(sources, 0);
  }
}

// A quest that any order completes says so: its words name no one order's
// buyer (nor the kind of house it is) and none of that order's goods.
TEST(PackagedContentReachabilityTest, AQuestAnyOrderCompletesNamesNoOneOrder) {
  for (const Chapter& ch : chapters()) {
    SCOPED_TRACE(ch.name);
    std::vector<Value> orders;
    for (const Value& order : array_ref(ch.content.trade_config, "order_templates")) orders.push_back(order);
    // The first order of the tutorial stands outside the template list, so it is added by hand to
    // have its buyer and goods checked too.
    orders.push_back(dict_ref(ch.content.trade_config, "tutorial_first_order"));
    for (const Value& quest : array_ref(ch.content.quests, "quests")) {
      bool any_order = false;
      for (const Value& objective : array_ref(quest, "objectives")) {
        const std::string type = get_string(objective, "type");
        // One counting objective without an order id is enough to make the quest open to any
        // order. An objective tied to an order may name that order, so it does not bring the quest
        // under this rule.
        any_order = any_order || ((type == "trade_order_accepted_count_at_least" ||
                                   type == "trade_order_fulfilled_count_at_least") &&
                                  get_string(objective, "order_id").empty());
      }
      if (!any_order) continue;
      const std::string words = get_string(quest, "title") + get_string(quest, "description");
      for (const Value& order : orders) {
        std::vector<std::string> names;
        const std::string buyer = get_string(order, "buyer");
        // An empty name must stay out of the list, because find() reports an empty string at
        // position 0 of any text and the check below would fail for every quest.
        if (!buyer.empty()) names.push_back(buyer);
        // The last two characters of a longer name are checked on their own, so that words which
        // mention just the kind of house are caught too. A buyer of five gives characters 3 and 4;
        // one of two is already in the list whole.
        if (text_length(buyer) > 2) names.push_back(text_substr(buyer, text_length(buyer) - 2, 2));
        for (const auto& [item, amount] : dict_ref(order, "items").items())
          names.push_back(PlayerFacingNames::name_of(item));
        for (const std::string& name : names)
          EXPECT_EQ(words.find(name), std::string::npos)
              << get_string(quest, "id") << " names " << name << " of " << get_string(order, "id");
      }
    }
  }
}

}  // namespace
}  // namespace tv
