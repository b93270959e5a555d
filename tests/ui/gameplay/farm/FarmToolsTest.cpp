// Each farm tool's costs as the player meets them: the tool bar's cost text,
// the cost sentence of the logged narration, the stock and strength the
// settle takes, and the refusal of a worker one point of strength short —
// which the preview and the settle must give alike.

#include "ui/gameplay/farm/FarmTools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "ui/gameplay/farm/FarmSystem.h"

namespace tv {
namespace {

Value J(const char* text) { return *parse_json(text); }

FarmSystem make_farm() {
  return FarmSystem(Value::object(), J(R"({"crops": [{"id": "sweet_potato", "name": "红薯", "growth_days": 60,
                                                       "seed_item_id": "sweet_potato_slips"}]})"));
}

// Day 5, plot 1 selected and growing sweet potato, nothing in store.
Value field_state(const FarmSystem& farm) {
  Value s = Value::object();
  s["calendar_clock"] = Value{{"absolute_day", 5}, {"shichen", 2}};
  s["weather"] = "cloudy_wind";
  s["energy"] = 50;
  s["labor"] = 5;
  s["inventory"] = Value::object();
  s["farm"] = farm.initial_state();
  Value& plot = s["farm"]["plots"][0];
  plot["crop_id"] = "sweet_potato";
  plot["crop"] = "红薯";
  plot["state"] = "normal";
  plot["harvest_ready"] = false;
  return s;
}

Value settle(const FarmSystem& farm, const Value& state, const Value& command) {
  Value rolls = Value::array();
  return farm.settle(state, command, rolls);
}

struct ToolCase {
  const char* tool;
  Value setup;  // top-level state fields over the field state
  Value plot;   // fields over plot 1
  int64_t energy;
  Value inventory_change;  // null: none
  int64_t shichen;         // 0: no time passes
  const char* cost_sentence;
  const char* tired_title;
  const char* tired_body;
};

TEST(FarmToolsTest, EachToolTakesWhatItsCostsSayAndRefusesAWorkerShortOfThem) {
  const FarmSystem farm = make_farm();
  const std::vector<ToolCase> cases = {
      {"manure", J(R"({"inventory": {"manure": 2}, "tech_tree": {"completed_nodes": ["farmyard_manure"]}})"),
       J("{}"), 3, J(R"({"manure": -2})"), 1, "这一手下去，粪肥×2、体力×3。", "气力不够",
       "翻肥要三份体力，先歇口气再来。"},
      {"ash", J(R"({"inventory": {"wood_ash": 2}})"), J("{}"), 2, J(R"({"wood_ash": -2})"), 1,
       "这一手下去，草木灰×2、体力×2。", "气力不够", "施灰要两份体力，先歇口气再来。"},
      {"water", J(R"({"inventory": {"dirty_water": 3}})"), J("{}"), 3, J(R"({"dirty_water": -3})"), 1,
       "这一手下去，黄土浑水×3、体力×3。", "气力不够", "浇水要三份体力，先歇口气再来。"},
      {"compound_fertilizer",
       J(R"({"inventory": {"compound_fertilizer": 1}, "tech_tree": {"completed_nodes": ["simple_fertilizer"]}})"),
       J("{}"), 3, J(R"({"compound_fertilizer": -1})"), 1, "这一手下去，土法复合肥×1、体力×3。", "气力不够",
       "施复合肥要三份体力，先歇口气再来。"},
      {"till", J("{}"), J(R"({"crop_id": "", "crop": "无"})"), 5, J("null"), 2,
       "这一手下去，体力×5、劳力×1。", "体力不足", "浑身发虚，抡不动锄头，先歇一歇再说。"},
      {"inspect", J("{}"), J("{}"), 1, J("null"), 0, "这一手下去，体力×1。", "气力不够",
       "弯腰看苗也要花一份体力，先缓口气。"},
  };
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.tool);
    Value state = field_state(farm);
    for (const auto& [k, v] : c.setup.items()) state[k] = v;
    for (const auto& [k, v] : c.plot.items()) state["farm"]["plots"][0][k] = v;
    const Value command = Value{{"type", "farm.apply_tool"}, {"tool_id", c.tool}};

    // Strength to the point: it goes through and takes exactly that.
    state["energy"] = c.energy;
    EXPECT_TRUE(get_bool(farm.preview(state, command), "available"));
    const Value done = settle(farm, state, command);
    ASSERT_TRUE(get_bool(done["result"], "success")) << done;
    const Value& e = done["effects"];
    EXPECT_EQ(e["resource_change"]["energy"], -c.energy);
    if (c.inventory_change.is_null()) {
      EXPECT_FALSE(has(e, "inventory_change"));
    } else {
      EXPECT_EQ(e["inventory_change"], c.inventory_change);
    }
    if (c.shichen == 0) {
      EXPECT_FALSE(has(e, "time_change"));
    } else {
      EXPECT_EQ(e["time_change"]["shichen"], c.shichen);
    }
    const std::string body = get_string(e["narration"], "body");
    EXPECT_EQ(body.substr(body.rfind('\n') + 1), c.cost_sentence);

    // One short: the preview greys it out with the settle's own refusal.
    state["energy"] = c.energy - 1;
    const Value preview = farm.preview(state, command);
    const Value refused = settle(farm, state, command);
    EXPECT_FALSE(get_bool(preview, "available"));
    EXPECT_EQ(preview["title"], c.tired_title);
    EXPECT_EQ(preview["body"], c.tired_body);
    EXPECT_EQ(refused["result"]["title"], c.tired_title);
    EXPECT_EQ(refused["result"]["body"], c.tired_body);
    EXPECT_TRUE(refused["effects"].empty());
  }
}

TEST(FarmToolsTest, TheToolBarShowsEachToolsCostsAndCountsTheStockShort) {
  const FarmSystem farm = make_farm();
  Value state = field_state(farm);
  state["inventory"]["manure"] = 1;
  state["tech_tree"]["completed_nodes"] = J(R"(["farmyard_manure"])");
  const Value tools = farm.build_snapshot(state)["tools"];
  std::vector<std::string> costs;
  for (const Value& t : tools) costs.push_back(get_string(t, "cost"));
  EXPECT_EQ(costs, (std::vector<std::string>{"粪肥 ×2 · 体力 3", "草木灰 ×2 · 体力 2", "黄土浑水 ×3 · 体力 3",
                                             "体力 ×5 · 劳力 ×1", "体力 1"}));
  // One of the two heaps of manure: the bar and the command say how many it takes.
  EXPECT_EQ(tools[0]["state"], "locked");
  EXPECT_EQ(tools[0]["disabled_reason"], "肥堆还没攒够两份粪肥，眼下不能下到根边。");
  const Value refused = settle(farm, state, J(R"({"type": "farm.apply_tool", "tool_id": "manure"})"));
  EXPECT_EQ(refused["result"]["body"], tools[0]["disabled_reason"]);

  // With the simple fertiliser learned, compound fertiliser takes compost's place.
  state["tech_tree"]["completed_nodes"].push_back("simple_fertilizer");
  EXPECT_EQ(farm.build_snapshot(state)["tools"][0]["cost"], "土法复合肥 ×1 · 体力 3");
  // Water follows the crop's need and the water that pays it.
  state["inventory"] = J(R"({"clean_water": 5, "hand_pump": 1})");
  EXPECT_EQ(farm.build_snapshot(state)["tools"][2]["cost"], "干净井水 ×1 · 体力 3");
}

}  // namespace
}  // namespace tv
