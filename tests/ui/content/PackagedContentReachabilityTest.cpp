// The packaged chapter, read as a release build reads it, holds no dead end:
// every venture line can climb to its last stage, every workshop recipe sits
// under a tab of its own words, every item that a recipe, order, venture or
// quest asks for can be had somewhere, and every venture objective can tick.
//
// "Can be had" is a closure over the content: what a new game holds, what the
// gathering sources, the store, the map, hunts, expeditions, harvests and the
// fireseed library hand out, what any effect block adds, and whatever a recipe
// makes from goods that can be had.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "ui/gameplay/core/Chapter1ContentLoader.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/screens/workshop/WorkshopScreen.h"

namespace tv {
namespace {

const std::vector<std::string> STAGES = {"clue", "research", "prototype", "proof", "scale"};

int stage_rank(const std::string& stage) {
  for (size_t i = 0; i < STAGES.size(); ++i)
    if (STAGES[i] == stage) return static_cast<int>(i);
  return -1;
}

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
  static const std::set<std::string> keys = {
      "inventory_change",   "add_item",           "first_visit_rewards",
      "daily_rewards",      "completion_rewards", "rewards",
      "reward_items",       "first_reward_items", "partial_reward_items",
      "reward_item_ranges", "seed_return",        "inventory_ensure_min"};
  return keys.count(key) > 0;
}

void collect_produced(const Value& v, const std::string& parent, const std::set<std::string>& catalog,
                      std::set<std::string>& out) {
  if (v.is_object()) {
    for (const auto& [key, x] : v.items()) {
      if (producer_key(parent) && (catalog.count(key) > 0 || key == "fuel") && positive(x)) out.insert(key);
      if ((key == "item_id" || key == "harvest_item_id") && x.is_string()) out.insert(x.get<std::string>());
      collect_produced(x, producer_key(parent) && x.is_object() && catalog.count(key) == 0 ? parent : key,
                       catalog, out);
    }
  } else if (v.is_array()) {
    for (const Value& x : v) collect_produced(x, parent, catalog, out);
  }
}

bool all_had(const Chapter& ch, const Value& needs) {
  for (const auto& [item, amount] : needs.items()) {
    if (!positive(amount)) continue;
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
    for (const char* key : input_keys) ok = ok && all_had(ch, dict_ref(recipe, key));
    if (!ok) continue;
    for (const auto& [item, amount] : dict_ref(recipe, "output").items()) {
      if (positive(amount) && ch.had.insert(item).second) grew = true;
    }
  }
  return grew;
}

Chapter load(const std::string& name, const Value& release_config) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  Chapter ch;
  ch.name = name;
  ch.content = Chapter1ContentLoader("android_demo", release_config).load_all();
  ch.inventory =
      get_dict(GameDataCenter::new_chapter1(Value{{"release_config", release_config}})->state(), "inventory");
  for (const Value& item : array_ref(ch.content.item_catalog, "items"))
    if (item.is_object()) ch.catalog.insert(get_string(item, "id"));

  for (const auto& [item, count] : ch.inventory.items())
    if (positive(count)) ch.had.insert(item);
  for (const Value& id : ch.content.buyable_item_ids)
    if (id.is_string()) ch.had.insert(id.get<std::string>());
  const Chapter1Content& c = ch.content;
  for (const Value* part : {&c.resource_sources, &c.explore_config, &c.hunting, &c.squad_config, &c.crops,
                            &c.xinhuo_library, &c.actions, &c.beats, &c.quests, &c.story_nodes, &c.scripts,
                            &c.endings, &c.ventures_for_venture, &c.tea_pack, &c.wasteland_pack, &c.balance})
    collect_produced(*part, "", ch.catalog, ch.had);

  const Value& cooking = array_ref(c.cooking_recipes_for_cooking, "recipes");
  const Value& drying = array_ref(c.drying_recipes, "recipes");
  for (bool grew = true; grew;) {
    grew = make_from(ch, ch.recipes(), {"materials"});
    grew = make_from(ch, cooking, {"ingredients", "supplies"}) || grew;
    grew = make_from(ch, drying, {"input"}) || grew;
  }
  return ch;
}

const std::vector<Chapter>& chapters() {
  static const std::vector<Chapter> all = [] {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    std::vector<Chapter> out;
    out.push_back(load("features off", Value::object()));
    out.push_back(load("release", Chapter1ContentLoader::load_json("res://config/release/tap_release.json")));
    return out;
  }();
  return all;
}

const Value* recipe_by_id(const Chapter& ch, const std::string& id) {
  for (const Value& r : ch.recipes())
    if (r.is_object() && get_string(r, "id") == id) return &r;
  return nullptr;
}

// The stage a choice of the line needs, as the venture rules read it.
std::string choice_stage(const Value& choice) {
  if (std::string s = get_string(choice, "stage"); !s.empty()) return s;
  if (std::string s = get_string(choice, "current_stage"); !s.empty()) return s;
  const int to = stage_rank(get_string(choice, "advance_to"));
  return to > 0 ? STAGES[static_cast<size_t>(to - 1)] : "";
}

bool choice_steps_to(const Chapter& ch, const Value& line, const std::string& stage) {
  for (const Value& choice : array_ref(line, "choices")) {
    if (get_string(choice, "advance_to") != stage) continue;
    if (choice_stage(choice) != STAGES[static_cast<size_t>(stage_rank(stage) - 1)]) continue;
    if (all_had(ch, dict_ref(dict_ref(choice, "requirements"), "inventory"))) return true;
  }
  return false;
}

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
      const bool tech_known =
          !tech.empty() && canonical_json(tech_nodes).find("\"" + tech + "\"") != std::string::npos;
      EXPECT_TRUE(tech_known || choice_steps_to(ch, line, "research")) << "stuck at clue";

      const std::string proto = get_string(line, "prototype_recipe_id");
      const Value* recipe = recipe_by_id(ch, proto);
      const bool craftable = recipe != nullptr && all_had(ch, dict_ref(*recipe, "materials"));
      bool stage_ok = true;
      if (recipe != nullptr) {
        for (const auto& [venture, stage] :
             dict_ref(dict_ref(*recipe, "requirements"), "venture_stage").items())
          if (venture == id && stage_rank(kit::text_of(stage)) > stage_rank("research")) stage_ok = false;
      }
      EXPECT_TRUE((craftable && stage_ok) || choice_steps_to(ch, line, "prototype")) << "stuck at research";

      const std::string item = get_string(line, "prototype_item_id");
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
        const bool open_at_proof =
            !needs.contains(id) || stage_rank(kit::text_of(needs[id])) <= stage_rank("proof");
        const Value* wanted = find(dict_ref(order, "items"), good);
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
      for (const ui::WorkshopScreen::Tab& tab : ui::WorkshopScreen::tabs())
        for (const std::string& word : tab.tags) listed = listed || word == tag;
      EXPECT_TRUE(listed) << get_string(recipe, "id") << " is tagged " << tag;
    }
  }
}

TEST(PackagedContentReachabilityTest, EveryAskedForItemCanBeHad) {
  for (const Chapter& ch : chapters()) {
    SCOPED_TRACE(ch.name);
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
        if (!item.empty() && get_string(objective, "type").rfind("inventory", 0) == 0)
          expect_had(Value{{item, 1}}, get_string(quest, "id"));
      }
    }
  }
}

// Goods a recipe's output is made from, through every recipe that makes them.
std::set<std::string> made_from(const Chapter& ch, const std::string& item) {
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
      std::vector<std::string> earlier_goods;
      for (const auto& [objective, needs] : walk.items()) {
        EXPECT_FALSE(needs.empty()) << objective << " has no condition";
        for (const auto& [good, amount] : needs.items()) {
          const std::set<std::string> inputs = made_from(ch, good);
          for (const std::string& earlier : earlier_goods)
            EXPECT_EQ(inputs.count(earlier), 0u)
                << get_string(line, "id") << "." << objective << " is shadowed by " << earlier;
        }
        for (const auto& [good, amount] : needs.items()) earlier_goods.push_back(good);
      }
    }
  }
}

}  // namespace
}  // namespace tv
