// The store's read model: what the storage page shows for a state.

#include "ui/gameplay/storage/StorageReadModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "ui/gameplay/storage/StorageSystem.h"

namespace tv {
namespace {

// Builds a store over a small catalog in which the entries differ in the fields the cards react
// to. With the default empty balance the store falls back on its own figures, such as the capacity
// of 8 seen below.
StorageSystem fixture_store(Value balance = Value::object()) {
  Value items = Value::array();
  items.push_back({{"id", "sweet_potato"},
                   {"name", "红薯"},
                   {"category", "粮食"},
                   {"inventory_unit", "jin"},
                   {"ration_jin", 2},
                   {"ration_value_per_jin", 0.5},
                   {"ration", {{"satiety", 12}}},
                   {"tags", {"edible"}},
                   {"amount_texts", {"还没入仓", "薄薄一袋", "够吃几顿"}}});
  // Has a ration but stays without buttons until the roots_processed flag is set.
  items.push_back({{"id", "wild_roots"},
                   {"name", "苦黑草根"},
                   {"category", "粮食"},
                   {"inventory_unit", "jin"},
                   {"ration", {{"satiety", 6}}}});
  // The ration is empty, yet the drink tag still lets the card offer a serving.
  items.push_back({{"id", "clean_water"},
                   {"name", "干净井水"},
                   {"category", "水"},
                   {"tags", {"drink"}},
                   {"ration", Value::object()}});
  items.push_back({{"id", "spear"}, {"name", "长矛"}, {"category", "军备"}});
  // Its category is none of the page's own, which exercises the fallback to 材料.
  items.push_back({{"id", "odd_thing"}, {"name", "怪东西"}, {"category", "奇物"}});
  items.push_back({{"id", "herbal_pack"},
                   {"name", "草药包"},
                   {"category", "药草"},
                   {"health_treatment", {{"health", 8}}}});
  items.push_back(
      {{"id", "water_purification_tablet"}, {"name", "净水片"}, {"category", "火种"}, {"tags", {"xinhuo"}}});
  items.push_back({{"id", "dirty_water"}, {"name", "黄土浑水"}, {"category", "水"}, {"tags", {"drink"}}});
  // The one recipe needs rack level 1, so a state without a rack level keeps the drying card
  // locked.
  const Value drying = {{"recipes",
                         {{{"id", "dry_sweet_potato"},
                           {"input", {{"sweet_potato", 15}}},
                           {"output", {{"dried_sweet_potato", 5}}},
                           {"required_drying_rack_level", 1}}}}};
  return StorageSystem(Value{{"items", items}}, balance, drying, Value::object());
}

TEST(StorageReadModelTest, AnEmptyStateReadsAsAColdStore) {
  const StorageSystem store = fixture_store();
  const Value view = store.build_snapshot(Value::object());
  // Chips are addressed by position: 0 is money, 1 capacity, 2 the days of food left, 3 the risk.
  const Value& chips = view["top"]["chips"];
  EXPECT_EQ(view["top"]["weather_text"], "第1日 · 大旱 / 酷热 42℃");
  EXPECT_EQ(chips[2]["value"], "1日｜再熬一晚");
  EXPECT_EQ(chips[2]["status"], "warning");
  EXPECT_EQ(chips[3]["value"], "风险高｜缺水");
  EXPECT_EQ(chips[3]["sub"], "仓里没水｜掰开算");
  EXPECT_EQ(chips[0]["value"], "0文｜空着");
  EXPECT_EQ(chips[1]["value"], "0/8｜空仓");
  EXPECT_EQ(view["bottom_actions"][0]["id"], "storage_build_counting_house");
  EXPECT_EQ(view["summary"]["main_grain"], "0.5升｜麦麸糊");
  EXPECT_EQ(view["summary"]["today_consumption"], "消耗按人口结算｜先喂丫丫");
  ASSERT_EQ(view["categories"].size(), 6u);
  // The grain card leads the food list although the fixture catalog has no such item; it is drawn
  // from the state's grain_sheng. Catalog foods therefore start at index 1.
  EXPECT_EQ(view["categories"]["粮食"][0]["id"], "grain_sheng");
  EXPECT_EQ(view["categories"]["粮食"][0]["status_text"], "状态: 危急");
  // An item with no stock still gets a card, with a text saying so.
  EXPECT_EQ(view["categories"]["药草"][0]["amount_text"], "还没入仓");
  EXPECT_EQ(view["categories"]["军备"].back()["name"], "院门防线");
  // With no contracts the list holds this ledger card; once there are contracts, their own rows
  // take its place.
  EXPECT_EQ(view["categories"]["契约"][0]["name"], "粮契账页");
}

// Risks are tried in a fixed order and the first that applies is shown: no food, water of 3 or
// less, overload, tight food, cramped space, then the low-risk line. Each row is built so that the
// earlier risks don't apply, except the first, where food and water are both gone and food wins.
TEST(StorageReadModelTest, RiskRowsInOrder) {
  const StorageSystem store = fixture_store();
  struct Case {
    const char* name;
    double grain;
    int64_t water;
    int64_t base_capacity;
    int64_t potatoes;
    const char* title;
    const char* sub;
  };
  // Grain and water take one slot each. Against a capacity of 1 that is one slot over, and against
  // 100 it leaves 98% free. With 100 potatoes the use is 1 + 1 + 2 = 4 of 5, exactly 80%, which
  // still passes; potato 101 opens a third slot and makes it 5 of 5. The low-risk text gives the
  // free share (20%), the cramped text the used share (100%).
  const std::vector<Case> cases = {
      {"no food beats no water", 0.0, 0, 8, 0, "风险高｜断粮", "能入口的存粮已见底"},
      {"three water", 20.0, 3, 8, 0, "风险高｜缺水", "水3升｜掰开算"},
      {"four water passes on", 20.0, 4, 100, 0, "风险低｜待补", "仓容98%｜粮偏少"},
      {"overloaded", 20.0, 4, 1, 0, "风险高｜超载", "多压1格｜先整理"},
      {"tight food", 4.0, 4, 100, 0, "风险中｜粮紧", "口粮只够2日｜早做打算"},
      // One slot of grain, one of water, potatoes at 50 a slot, against 5.
      {"80 percent is not cramped", 20.0, 4, 5, 100, "风险低｜待补", "仓容20%｜粮偏少"},
      {"above 80 percent is cramped", 20.0, 4, 5, 101, "风险中｜逼仄", "仓容100%｜易受潮"},
  };
  for (const Case& c : cases) {
    Value state = {{"grain_sheng", c.grain},
                   {"inventory", {{"clean_water", c.water}, {"sweet_potato", c.potatoes}}},
                   {"storage", {{"base_capacity", c.base_capacity}}}};
    const Value view = store.build_snapshot(state);
    // The summary title and the chip's sub line must describe the same risk, so both are checked
    // per row. The overload record is printed on failure to show how the slots were counted.
    EXPECT_EQ(view["summary"]["storage_status"], c.title) << c.name << view["storage_overload"];
    EXPECT_EQ(view["top"]["chips"][3]["sub"], c.sub) << c.name << view["storage_overload"];
  }
}

TEST(StorageReadModelTest, TextRules) {
  // A thousand wen make one silver and the remainder is dropped, so 1500 reads as 1银, while 999 is
  // still given in wen.
  EXPECT_EQ(StorageReadModel::money_text(1500), "1银｜尚厚");
  EXPECT_EQ(StorageReadModel::money_text(999), "999文｜几串");
  EXPECT_EQ(StorageReadModel::money_text(0), "0文｜空着");
  // Minutes split into hours and a rest: 90 is 1 hour 30. A part that is zero is left out, as with
  // 120 and 45.
  EXPECT_EQ(StorageReadModel::queue_time_text(90), "剩余 1时30分");
  EXPECT_EQ(StorageReadModel::queue_time_text(120), "剩余 2时");
  EXPECT_EQ(StorageReadModel::queue_time_text(45), "剩余 45分");
  // One used slot reads as empty even when it is the whole capacity, so this label doesn't follow
  // the share used; 8 of 8 is nearly full.
  EXPECT_EQ(StorageReadModel::capacity_text(1, 1), "1/1｜空仓");
  EXPECT_EQ(StorageReadModel::capacity_text(8, 8), "8/8｜快满");
  // Over the capacity it says so instead of "nearly full".
  EXPECT_EQ(StorageReadModel::capacity_text(9, 8), "9/8｜超载");
  EXPECT_EQ(StorageReadModel::weather_text("cloudy_wind"), "阴云压城");
  // A category the page doesn't know falls to 材料, while 菜肴 and 器物 are mapped on purpose to food
  // and arms.
  EXPECT_EQ(StorageReadModel::storage_category_of("奇物"), "材料");
  EXPECT_EQ(StorageReadModel::storage_category_of("菜肴"), "粮食");
  EXPECT_EQ(StorageReadModel::storage_category_of("器物"), "军备");
}

// The first card offers the next thing to build: the counting house at level 0, then the rack
// until it reaches level 3, and after that organizing. With facilities off, the rack is skipped
// even at level 0.
TEST(StorageReadModelTest, FirstBottomCard) {
  struct Case {
    const char* name;
    int64_t counting_house;
    bool facilities;
    int64_t rack;
    const char* id;
  };
  for (const Case& c : std::vector<Case>{{"counting house first", 0, true, 0, "storage_build_counting_house"},
                                         {"rack next", 1, true, 1, "storage_build_drying_rack"},
                                         {"rack done", 1, true, 3, "storage_organize"},
                                         {"facilities off", 1, false, 0, "storage_organize"}}) {
    // The facilities switch is part of the balance handed to the constructor, so each case needs
    // its own store.
    const StorageSystem store = fixture_store(Value{{"longform_facilities_enabled", c.facilities}});
    const Value state = {{"market", {{"counting_house_level", c.counting_house}}},
                         {"storage", {{"drying_rack_level", c.rack}}}};
    EXPECT_EQ(store.build_snapshot(state)["bottom_actions"][0]["id"], c.id) << c.name;
  }
}

TEST(StorageReadModelTest, ItemCardsAndButtons) {
  const StorageSystem store = fixture_store();
  // Shichen 5 falls in the noon slot, which is marked as served, so ordinary food has to wait
  // while drinks do not. The contract rows leave out fields on purpose to reach the defaults.
  const Value state = {{"inventory",
                        {{"sweet_potato", 7},
                         {"wild_roots", 2},
                         {"odd_thing", 1},
                         {"spear", 1},
                         {"herbal_pack", 1},
                         {"clean_water", 2},
                         {"water_purification_tablet", 1},
                         {"dirty_water", 2}}},
                       {"calendar_clock", {{"absolute_day", 2}, {"shichen", 5}}},
                       {"storage", {{"drying_rack_level", 1}, {"meal_slots", {{"noon", true}}}}},
                       {"market",
                        {{"contracts",
                          {{{"type", "buy"}, {"amount", 2}},
                           {{"type", "buy"}, {"amount", 0}},
                           {{"type", "buy"}},
                           {{"type", "short"}, {"commodity", "potato"}}}}}}};
  const Value cats = store.build_snapshot(state)["categories"];
  const Value& potato = cats["粮食"][1];
  EXPECT_EQ(potato["id"], "sweet_potato");
  EXPECT_EQ(potato["amount_text"], "7斤｜约1筐｜够吃几顿");
  EXPECT_EQ(potato["support_text"], "可支撑全庄 3日｜能入口的救命粮");
  ASSERT_EQ(potato["buttons"].size(), 2u);
  EXPECT_EQ(potato["buttons"][0]["title"], "下一顿再做");  // the noon meal is already served
  EXPECT_EQ(potato["buttons"][0]["state"], "locked");
  EXPECT_EQ(potato["buttons"][1]["title"], "制作干粮");
  // The roots are in stock and have a ration, so the missing story flag is what keeps the buttons
  // away.
  EXPECT_TRUE(cats["粮食"][2]["buttons"].empty()) << "roots before roots_processed";
  EXPECT_EQ(cats["材料"][1]["id"], "odd_thing") << "an unlisted category is a material";
  // Drinks are served whatever the meal slot.
  bool water_found = false;
  // Water has no list of its own and is filed under 材料. The card is looked up by id, and the flag
  // makes the test fail if it is absent instead of passing with nothing checked.
  for (const Value& card : cats["材料"]) {
    if (card["id"] != "clean_water") continue;
    water_found = true;
    EXPECT_EQ(card["buttons"][0]["title"], "分一碗干净水");
    EXPECT_EQ(card["buttons"][0]["state"], "available");
  }
  EXPECT_TRUE(water_found);
  EXPECT_EQ(cats["军备"][0]["buttons"][0]["route"], "defense_event");
  // The health_treatment entry is what gives the herb card its primary treatment button.
  EXPECT_EQ(cats["药草"][0]["buttons"][0]["title"], "清除病症并回血");
  EXPECT_EQ(cats["药草"][0]["buttons"][0]["type"], "primary");
  const Value& tablet = cats["火种"].back();
  EXPECT_EQ(tablet["status"], "positive");
  // The button id joins the action and the item id, so renaming the item changes it too.
  EXPECT_EQ(tablet["buttons"][0]["id"], "purify_water_purification_tablet");
  EXPECT_EQ(tablet["buttons"][0]["state"], "locked");
  EXPECT_EQ(tablet["buttons"][1]["title"], "不可出售");
  // Contracts of the same type and commodity are merged into one row. An amount of 0 or none
  // counts as 1, so the buys add up to 2 + 1 + 1 = 4, and a missing commodity reads as millet.
  ASSERT_EQ(cats["契约"].size(), 2u);
  EXPECT_EQ(cats["契约"][0]["name"], "粟米看涨粮契 ×4");
  EXPECT_EQ(cats["契约"][1]["name"], "红薯看跌粮契 ×1");
}

// The item card for water ignores meal slots, but the bottom ration card does not: at shichen 1,
// with the morning meal served, it locks even though water is what it would hand out.
TEST(StorageReadModelTest, RationCardWaitsForTheNextMealEvenForADrink) {
  const StorageSystem store = fixture_store();
  const Value state = {{"inventory", {{"clean_water", 5}}},
                       {"calendar_clock", {{"absolute_day", 2}, {"shichen", 1}}},
                       {"storage", {{"meal_slots", {{"morning", true}}}}}};
  const Value view = store.build_snapshot(state);
  const Value& ration = view["bottom_actions"][1];
  EXPECT_EQ(ration["title"], "等待下一顿");
  EXPECT_EQ(ration["state"], "locked");
  // A locked card still carries its full command, including the chosen item.
  EXPECT_EQ(ration["command"]["item_id"], "clean_water");
  const Value& drying = view["bottom_actions"][2];
  EXPECT_EQ(drying["state"], "locked");
  // There are no potatoes in this state either, yet the reason given is the missing rack, so the
  // rack is what the player hears about first.
  EXPECT_EQ(drying["disabled_reason"], "鲜薯不能直接堆在仓角，先把晒棚搭起来再切片上架。");
}

// The page works out the meal rule and the ration once; the grain card, the
// ration bottom card and the food cards must still say what the rule says,
// and the category lists alone must read the same as on the page.
TEST(StorageReadModelTest, EveryCardFollowsTheOneMealRule) {
  const StorageSystem store = fixture_store();
  struct Row {
    const char* name;
    Value inventory;
    Value meal_slots;
    int64_t satiety;
    bool can_serve;
  };
  // A served slot at satiety 50 stays closed, but once all three are served a satiety of 40 opens
  // one more meal. In the last row the slot is open and the lock comes from having only a spear in
  // stock.
  const std::vector<Row> rows = {
      {"the slot is open", Value{{"sweet_potato", 7}}, Value::object(), 50, true},
      {"the slot is served", Value{{"sweet_potato", 7}}, Value{{"noon", true}}, 50, false},
      {"all three served, hungry: one extra meal", Value{{"sweet_potato", 7}},
       Value{{"morning", true}, {"noon", true}, {"evening", true}}, 40, true},
      {"nothing to serve", Value{{"spear", 1}}, Value::object(), 50, false},
  };
  for (const Row& row : rows) {
    // Both satiety fields get the row's figure, so adults and child are equally hungry and neither
    // one alone decides the outcome.
    const Value state = {{"inventory", row.inventory},
                         {"satiety", row.satiety},
                         {"child_satiety", row.satiety},
                         {"calendar_clock", {{"absolute_day", 2}, {"shichen", 5}}},
                         {"storage", {{"meal_slots", row.meal_slots}}}};
    const Value view = store.build_snapshot(state);
    // The page passes along what it has already worked out, while a read model asked directly has
    // to work it out itself; comparing the whole lists catches any drift between the two paths.
    EXPECT_EQ(view["categories"], StorageReadModel(store).categories(state)) << row.name;
    const Value& grain_button = view["categories"]["粮食"][0]["buttons"][0];
    const Value& ration_card = view["bottom_actions"][1];
    const char* expected = row.can_serve ? "available" : "locked";
    EXPECT_EQ(grain_button["state"], expected) << row.name;
    EXPECT_EQ(ration_card["state"], expected) << row.name;
    // Compared with the store's own choice instead of a fixed id, so the check also holds for the
    // row with nothing to serve.
    EXPECT_EQ(ration_card["command"]["item_id"], store.choose_ration_item(state, "")) << row.name;
    for (const Value& card : view["categories"]["粮食"]) {
      if (card["id"] != "sweet_potato") continue;
      EXPECT_EQ(card["buttons"][0]["state"], expected) << row.name;
    }
  }
}

}  // namespace
}  // namespace tv
