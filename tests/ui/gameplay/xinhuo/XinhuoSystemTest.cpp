// The xinhuo module's commands over a small library: every refusal in its
// order and in agreement with the preview, what an accepted command spends
// and stores, the day's rare stock, the dew of each settled day, the reward
// commands' gaps and transaction checks, the starter items and the read model.

#include "ui/gameplay/xinhuo/XinhuoSystem.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {
namespace {

// A small library where entries differ by the fields they leave out. glass has no quantity and
// gives 1, bandage has no max_purchases and so no limit, and an entry without a batch opens with
// the first one. The last two paid entries are malformed on purpose and must be skipped. The pool
// of two is smaller than the three daily slots.
Value fixture_library() {
  return *parse_json(R"({
    "starter_items": [{"id": "starter_bottle", "item_id": "suihua_bottle", "name": "岁华瓶", "quantity": 1}],
    "free_sources": [{"id": "free_millet_seed", "item_id": "millet_seed", "name": "陈粟种源", "quantity": 3},
                     {"id": "late_seed", "name": "晚种", "batch": 3}],
    "paid_items": [
      {"id": "glass", "item_id": "magnifying_glass", "name": "放大镜", "cost": 2, "effect": "看得清"},
      {"id": "later", "name": "后来的", "cost": 1, "batch": 2},
      {"id": "tablet", "item_id": "water_purification_tablet", "name": "净水片", "quantity": 2, "cost": 1,
       "purchase_type": "consumable", "max_purchases": 2},
      {"id": "bandage", "name": "绷带", "cost": 1, "purchase_type": "consumable"},
      "not an entry", {"name": "no id"}
    ],
    "rare_materials": {
      "daily_slots": 3,
      "silver_exchange": {"points_cost": 1, "silver_wen": 2000},
      "knowledge_exchange": {"points_cost": 2, "knowledge_points": 150},
      "material_pool": [{"item_id": "saltpeter", "name": "硝石", "quantity": 2, "points_cost": 1},
                        {"item_id": "sulfur", "name": "硫磺", "points_cost": 3}]
    }
  })");
}

// The xinhuo record is stored as given, unlike in the milestone tests, so the module has to cope
// with partial and out-of-range records by itself. With no record given the game is asleep.
Value state_on(int64_t day, Value xinhuo = Value::object()) {
  return Value{{"calendar_clock", Value{{"absolute_day", day}, {"shichen", 2}}},
               {"story_flags", Value::object()},
               {"inventory", Value::object()},
               {"market", Value{{"silver_wen", 0}}},
               {"xinhuo", std::move(xinhuo)}};
}

// The starting bottle holds one drop of three, so it can be refilled, and batch 1 is open. Keys in
// extra replace these defaults.
Value awake(int64_t points, Value extra = Value::object()) {
  Value x = Value{{"activated", true}, {"unlocked_batch", 1}, {"points", points}, {"dew_current", 1}};
  for (const auto& [k, v] : extra.items()) x[k] = v;
  return x;
}

// Pass key and value together or leave both out; a key alone would store a null pointer as text.
Value cmd(const char* type, const char* key = nullptr, const char* value = nullptr) {
  Value c = Value{{"type", type}};
  if (key != nullptr) c[key] = value;
  return c;
}

class XinhuoSystemTest : public ::testing::Test {
 protected:
  // The names are reset so that nothing loaded by an earlier test carries over. Both reward checks
  // look the id up in confirmed, so a test controls which receipts count by what that set holds.
  void SetUp() override {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
    sys.set_reward_checks([this](const std::string& id) { return confirmed.count(id) > 0; },
                          [this](const std::string& id) { return confirmed.count(id) > 0; });
  }
  // settle needs a list for rolls, but no test here reads it, so a new one is made for each call
  // and dropped.
  Value settle(const Value& state, const Value& command) const {
    Value rolls = Value::array();
    return sys.settle(state, command, rolls);
  }
  // What the hub would do with the effects this module produces.
  void apply(Value& state, const Value& effects) const {
    // Inventory changes are amounts to add, not new totals, and an item not yet held counts from
    // 0.
    for (const auto& [id, delta] : dict_ref(effects, "inventory_change").items())
      state["inventory"][id] = get_int(state["inventory"], id) + as_int(delta);
    state["market"]["silver_wen"] =
        get_int(state["market"], "silver_wen") + get_int(dict_ref(effects, "currency_change"), "silver_wen");
    // The section change goes through the module's own applier, so its floors, caps and lists hold
    // here too. Other effects, such as knowledge_points_gain and narration, are not applied by
    // this helper.
    if (has(effects, "xinhuo_change")) sys.apply_section_change(state, effects.at("xinhuo_change"));
  }
  // Settles, checks the preview agreed, and applies what was accepted.
  Value run(Value& state, const Value& command) const {
    // The preview is asked on the same state before settling. Asked after the effects were
    // applied, it would judge the next purchase and not this one.
    const bool offered = get_bool(sys.preview(state, command), "available");
    const Value out = settle(state, command);
    EXPECT_EQ(offered, get_bool(out["result"], "success")) << command;
    // A refused command has empty effects, so applying without a check leaves the state as it was.
    apply(state, out["effects"]);
    return out["result"];
  }

  // The test framework builds a new fixture for each test, so no test sees a library or a set of
  // receipts that another has used.
  XinhuoSystem sys{fixture_library()};
  std::set<std::string> confirmed = {"ad-1", "ad-2", "ad-3"};
};

TEST_F(XinhuoSystemTest, EveryRefusalNamesItsReasonAndChangesNothing) {
  struct Row {
    const char* name;
    Value xinhuo;
    int64_t day;
    Value command;
    const char* title;
    const char* word;
  };
  // Nine points cover any price in the library, so in these rows the refusal cannot come from the
  // balance.
  const Value owned = awake(9, Value{{"redeemed_item_ids", Value::array({"glass"})}});
  // Two purchases equal the tablet's max_purchases of 2, so the next one is over the limit.
  const Value bought = awake(9, Value{{"purchase_counts", Value{{"tablet", 2}}}});
  const Value claimed = awake(9, Value{{"free_claimed_item_ids", Value::array({"free_millet_seed"})}});
  const Value processed = awake(0, Value{{"processed_reward_transactions", Value::array({"ad-1"})}});
  // The claim day equals the day used by the rows. Both daily refusals depend on that match.
  const Value refilled = awake(0, Value{{"dew_ad_claim_day", 8}});
  const Value relieved = awake(0, Value{{"point_ad_claim_day", 8}});
  const Value material_bought =
      awake(9, Value{{"rare_material_day", 8}, {"rare_material_purchased", Value::array({"saltpeter"})}});
  // ad-1 is in confirmed, so when this command is refused the cause is the record and not the
  // receipt.
  const Value refill = cmd("xinhuo.rewarded_refill_dew", "transaction_id", "ad-1");
  const Value relief = cmd("xinhuo.rewarded_relief_points", "transaction_id", "ad-1");
  // Each row breaks the rule it is named for. sulfur costs 3 against a balance of 2 and is certain
  // to be in stock, since the whole pool fits the slots. With unlocked_batch at 0 nothing is on
  // offer, so no price is out of reach and there is nothing for relief to mend.
  const std::vector<Row> rows = {
      {"redeem asleep", Value::object(), 8, cmd("xinhuo.redeem", "item_id", "glass"), "薪火未醒", "薪火未醒"},
      {"redeem unknown", awake(9), 8, cmd("xinhuo.redeem", "item_id", "nothing"), "火种缺页", "没有这件"},
      {"redeem a later batch", awake(9), 8, cmd("xinhuo.redeem", "item_id", "later"), "尚未开放", "尚未开放"},
      {"redeem twice", owned, 8, cmd("xinhuo.redeem", "item_id", "glass"), "已经拥有", "不能重复"},
      {"a third limited consumable", bought, 8, cmd("xinhuo.redeem", "item_id", "tablet"), "本批已兑完",
       "库存已尽"},
      {"redeem short", awake(1), 8, cmd("xinhuo.redeem", "item_id", "glass"), "薪火点不足", "点数不足"},
      {"claim asleep", Value::object(), 8, cmd("xinhuo.claim_free_source", "source_id", "free_millet_seed"),
       "薪火未醒", "薪火未醒"},
      {"claim unknown", awake(9), 8, cmd("xinhuo.claim_free_source", "source_id", "x"), "种源缺页",
       "没有种源"},
      {"claim a later batch", awake(9), 8, cmd("xinhuo.claim_free_source", "source_id", "late_seed"),
       "剧情未解锁", "剧情未解锁"},
      {"claim twice", claimed, 8, cmd("xinhuo.claim_free_source", "source_id", "free_millet_seed"),
       "已经领取", "只能一次"},
      {"silver asleep", Value::object(), 8, cmd("xinhuo.redeem_silver"), "薪火未醒", "薪火未醒"},
      {"silver short", awake(0), 8, cmd("xinhuo.redeem_silver"), "薪火点不足", "点数不足"},
      {"knowledge short", awake(1), 8, cmd("xinhuo.redeem_knowledge"), "薪火点不足", "点数不足"},
      {"material not stocked", awake(9), 8, cmd("xinhuo.redeem_material", "item_id", "iron"), "今日未上架",
       "今日未上架"},
      {"material bought today", material_bought, 8, cmd("xinhuo.redeem_material", "item_id", "saltpeter"),
       "今日已兑", "今日已兑"},
      {"material short", awake(2), 8, cmd("xinhuo.redeem_material", "item_id", "sulfur"), "薪火点不足",
       "点数不足"},
      {"refill without a receipt", awake(0), 8, cmd("xinhuo.rewarded_refill_dew", "transaction_id", "  "),
       "奖励凭据缺失", "凭据缺失"},
      {"refill rewarded before", processed, 8, refill, "奖励已经到账", "不可重复"},
      {"refill asleep", Value::object(), 8, refill, "薪火未醒", "薪火未醒"},
      {"refill a full bottle", awake(0, Value{{"dew_current", 3}}), 8, refill, "岁华露已满", "已经满了"},
      {"refill twice a day", refilled, 8, refill, "已补过", "已补过"},
      {"refill of an unconfirmed ad", awake(0), 8,
       cmd("xinhuo.rewarded_refill_dew", "transaction_id", "forged"), "广告凭据无效", "广告奖励"},
      {"relief rewarded before", processed, 8, relief, "奖励已经到账", "不可重复"},
      {"relief with points left", awake(1), 8, relief, "薪火尚未断链", "仍有点数"},
      {"relief twice a day", relieved, 8, relief, "今日已保底", "今日已领取"},
      {"relief with nothing out of reach", awake(0, Value{{"unlocked_batch", 0}}), 8, relief, "暂无断链",
       "无需保底"},
  };
  for (const Row& row : rows) {
    const Value state = state_on(row.day, row.xinhuo);
    const Value preview = sys.preview(state, row.command);
    EXPECT_FALSE(get_bool(preview, "available")) << row.name;
    const Value out = settle(state, row.command);
    // The effects must be empty as a whole, so a refusal cannot leave a toast or a narration
    // behind either.
    EXPECT_EQ(out["effects"], Value::object()) << row.name;
    EXPECT_EQ(out["result"]["success"], false) << row.name;
    EXPECT_EQ(out["result"]["title"], row.title) << row.name;
    EXPECT_EQ(out["result"]["emphasis"], Value::array({row.word})) << row.name;
    if (row.command["type"] != "xinhuo.acknowledge_first_unlock") {
      // Preview and settle must refuse with the same title and word; otherwise a player would read
      // one reason before acting and another after it.
      EXPECT_EQ(preview["title"], row.title) << row.name;
      EXPECT_EQ(preview["emphasis_text"], row.word) << row.name;
    }
  }
}

TEST_F(XinhuoSystemTest, RedeemingStoresTheItemAndCountsIt) {
  Value s = state_on(8, awake(5));
  // The command's item_id names the library entry. The entry glass has its own item_id,
  // magnifying_glass, and that is what reaches the store.
  const Value preview = sys.preview(s, cmd("xinhuo.redeem", "item_id", "glass"));
  EXPECT_EQ(preview["title"], "兑换放大镜");
  EXPECT_EQ(preview["body"], "看得清");
  EXPECT_EQ(preview["cost"], 2);
  const Value out = settle(s, cmd("xinhuo.redeem", "item_id", "glass"));
  EXPECT_EQ(out["effects"]["inventory_change"], (Value{{"magnifying_glass", 1}}));
  // The whole change is compared, so an extra field would fail here. A permanent item is both
  // counted as a purchase and listed as redeemed.
  EXPECT_EQ(out["effects"]["xinhuo_change"],
            (Value{{"points_delta", -2},
                   {"purchase_item_id", "glass"},
                   {"redeemed_item_id", "glass"},
                   {"append_toast", Value{{"title", "火种兑换完成"}, {"body", "放大镜 ×1 已存入仓库"}}}}));
  EXPECT_EQ(out["result"]["title"], "火种入仓");
  EXPECT_EQ(out["result"]["emphasis"], Value::array({"放大镜", "登记入仓"}));
  // The narration repeats the result's text, so the two cannot tell the player different things.
  EXPECT_EQ(out["effects"]["narration"]["body"], out["result"]["body"]);
  apply(s, out["effects"]);
  const Value view = sys.build_snapshot(s)["paid_items"][0];
  EXPECT_EQ(view["purchase_count"], 1);
  EXPECT_EQ(view["status_text"], "已拥有");
  // The balance was 5 and the entry cost 2.
  EXPECT_EQ(s["xinhuo"]["points"], 3);

  // A consumable without a limit never runs out; one with a limit of 2 stops at 2.
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(get_bool(run(s, cmd("xinhuo.redeem", "item_id", "bandage")), "success"));
  // Three bandages at 1 point each used up the remaining 3, so the balance is refilled. Two
  // tablets then cost 2, and the third is refused with 3 points left, which shows the limit at
  // work and not the price.
  s["xinhuo"]["points"] = 5;
  for (int i = 0; i < 3; ++i) run(s, cmd("xinhuo.redeem", "item_id", "tablet"));
  // Two accepted purchases of 2 tablets each make 4; the refused third adds none.
  EXPECT_EQ(s["inventory"]["water_purification_tablet"], 4);
  // Index 2 is the tablet, since views keep the library's order.
  EXPECT_EQ(sys.build_snapshot(s)["paid_items"][2]["status_text"], "本批已兑完");
  EXPECT_EQ(s["xinhuo"]["redeemed_item_ids"], Value::array({"glass"}))
      << "consumables are counted, not owned";
}

TEST_F(XinhuoSystemTest, LibraryViewsFollowTheRecord) {
  Value s = state_on(8, Value::object());
  Value o = sys.build_snapshot(s);
  // Asleep: nothing open, the starter bottle shown as owned, nothing in the store.
  EXPECT_EQ(o["paid_items"].size(), 4u) << "entries without an id are skipped";
  EXPECT_EQ(o["paid_items"][0]["status_text"], "剧情未开放");
  EXPECT_EQ(o["free_sources"][0]["status_text"], "剧情未解锁");
  EXPECT_EQ(o["starter_items"][0]["status_text"], "已获得");
  EXPECT_EQ(o["rare_materials"]["silver_exchange"]["status_text"], "薪火未醒");
  // The view shows the bottle as owned, yet while the system sleeps no stock is asked for.
  EXPECT_EQ(sys.reconcile_starter_items(s), Value::object());

  // One point separates the cases: glass costs 2 and is short, bandage costs 1 and can be bought,
  // and later stays shut because it belongs to batch 2.
  s["xinhuo"] = awake(1);
  o = sys.build_snapshot(s);
  EXPECT_EQ(o["paid_items"][0]["status_text"], "薪火点不足");
  EXPECT_EQ(o["paid_items"][1]["status_text"], "剧情未开放");
  EXPECT_EQ(o["paid_items"][3]["status_text"], "可兑换");
  // The view carries the finished command, with the entry's id in item_id, so a caller can send it
  // back unchanged.
  EXPECT_EQ(o["paid_items"][3]["command"], (Value{{"type", "xinhuo.redeem"}, {"item_id", "bandage"}}));
  EXPECT_EQ(o["free_sources"][0]["status_text"], "可领取");
  EXPECT_EQ(o["starter_items"][0]["current_effect"],
            "岁华露 1/3｜每日凝一滴、一旬盈满一瓶，每滴缩短植物1/3生长时间");
  EXPECT_EQ(o["dew_text"], "1/3 滴");
  EXPECT_EQ(o["rules"]["exchange_text"], "不设整章总兑换次数");
  // Awake, the bottle is owed to the store until it is there.
  EXPECT_EQ(sys.reconcile_starter_items(s), (Value{{"inventory_ensure_min", Value{{"suihua_bottle", 1}}}}));
  s["inventory"]["suihua_bottle"] = 1;
  EXPECT_EQ(sys.reconcile_starter_items(s), Value::object());
}

// What the library keeps of its entries between builds holds no game: one
// module asked for an asleep game, an awake one and one that bought and
// claimed, in turn and back again, answers each as a fresh module.
TEST_F(XinhuoSystemTest, OneModuleShowsEachGameItsOwnLibrary) {
  std::vector<Value> games{state_on(8, Value::object())};
  Value awake_game = state_on(8, Value::object());
  awake_game["xinhuo"] = awake(1);
  games.push_back(awake_game);
  Value spent = awake_game;
  // The record is written by hand to differ from the awake game in purchases, redemptions and
  // claims, so the views of both must differ as well.
  spent["xinhuo"]["purchase_counts"] = Value{{"bandage", 2}};
  spent["xinhuo"]["redeemed_item_ids"] = Value::array({"bandage"});
  // The id is taken from a view of the awake game, so the claim matches an entry the library
  // really shows.
  spent["xinhuo"]["free_claimed_item_ids"] =
      Value::array({get_string(sys.build_snapshot(awake_game)["free_sources"][0], "id")});
  games.push_back(spent);

  std::vector<std::string> alone;
  // A new module for each game gives the reference answer, as it has served no other game.
  for (const Value& game : games)
    alone.push_back(compact_json(XinhuoSystem{fixture_library()}.build_snapshot(game)));
  // The second pass asks for the first game again after the last one. Anything kept from the game
  // that bought and claimed would show up there.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < games.size(); ++i) {
      SCOPED_TRACE("game " + std::to_string(i) + ", pass " + std::to_string(pass));
      EXPECT_EQ(compact_json(sys.build_snapshot(games[i])), alone[i]);
    }
  }
  // If the games looked alike, the comparisons above would pass even with mixed-up answers, so the
  // views are shown to differ.
  EXPECT_NE(alone[0], alone[1]);
  EXPECT_NE(alone[1], alone[2]);
}

TEST_F(XinhuoSystemTest, ExchangesForSilverKnowledgeAndTheDaysMaterials) {
  Value s = state_on(8, awake(9));
  // 2000 文 is written as 2 两. An amount that is not a whole number of thousands, such as 1500,
  // stays in 文.
  EXPECT_EQ(sys.preview(s, cmd("xinhuo.redeem_silver"))["body"], "1 薪火点兑换 2 两银子。");
  Value r = run(s, cmd("xinhuo.redeem_silver"));
  EXPECT_EQ(r["body"], "用 1 薪火点换得 2 两银子。");
  EXPECT_EQ(r["emphasis"], Value::array({"2000 文"}));
  EXPECT_EQ(s["market"]["silver_wen"], 2000);
  // This is settled but not applied, so the balance stays at 8 after the silver and the material
  // below is paid from that.
  const Value knowledge = settle(s, cmd("xinhuo.redeem_knowledge"));
  // Knowledge leaves as an effect of its own beside the xinhuo change, for whoever applies the
  // effects to add to the research.
  EXPECT_EQ(knowledge["effects"]["knowledge_points_gain"], 150);
  EXPECT_EQ(knowledge["result"]["body"], "用 2 薪火点唤醒了现代记忆，获得 150 知识点。");
  EXPECT_EQ(XinhuoLibrary::silver_text(1500), "1500 文");
  EXPECT_EQ(XinhuoLibrary::silver_text(999), "999 文");

  // A pool of two with three slots stocks both; each once a day.
  const Value materials = sys.build_snapshot(s)["rare_materials"]["materials"];
  ASSERT_EQ(materials.size(), 2u);
  EXPECT_EQ(sys.preview(s, cmd("xinhuo.redeem_material", "item_id", "saltpeter"))["body"],
            "1 薪火点兑换 硝石 ×2，材料将直接存入仓库。");
  r = run(s, cmd("xinhuo.redeem_material", "item_id", "saltpeter"));
  EXPECT_EQ(r["emphasis"], Value::array({"硝石", "×2"}));
  EXPECT_EQ(s["inventory"]["saltpeter"], 2);
  // run also checks the preview, so the second purchase has to be refused in both places.
  EXPECT_FALSE(get_bool(run(s, cmd("xinhuo.redeem_material", "item_id", "saltpeter")), "success"));
  const Value after = sys.build_snapshot(s);
  // The entry is found by its id and not by its place in the list, so the check does not lean on
  // the order of the day's draw.
  for (const Value& m : after["rare_materials"]["materials"]) {
    if (m["id"] == "saltpeter") {
      EXPECT_EQ(m["status_text"], "今日已兑");
    }
  }
  // The next day yesterday's purchase no longer counts.
  s["calendar_clock"]["absolute_day"] = 9;
  EXPECT_TRUE(get_bool(run(s, cmd("xinhuo.redeem_material", "item_id", "saltpeter")), "success"));
  // The day 8 entry was cleared when the day 9 purchase was recorded. Had the list simply grown,
  // saltpeter would stand in it twice or the purchase would have left no trace of its day.
  EXPECT_EQ(s["xinhuo"]["rare_material_purchased"], Value::array({"saltpeter"}));
}

TEST_F(XinhuoSystemTest, TheRareStockIsAPureFunctionOfTheDay) {
  Value pool = Value::array();
  for (const char* id : {"a", "b", "c", "d", "e", "f", "g", "h"}) pool.push_back(Value{{"item_id", id}});
  // daily_slots is left out, and the size check below shows that three slots are then used.
  Value library = Value{{"rare_materials", Value{{"material_pool", pool}}}};
  // Two libraries built from the same data must draw alike. A draw that leaned on shared or
  // earlier random state would part them, and a reloaded game would show other goods.
  const XinhuoLibrary one(library), other(library);
  std::set<std::string> stocks;
  for (int64_t day = 1; day <= 12; ++day) {
    // Eight entries for three slots force a real choice, unlike the small pool used in the other
    // tests.
    const Value stock = one.rare_stock(day);
    ASSERT_EQ(stock, other.rare_stock(day)) << day;
    ASSERT_EQ(stock.size(), 3u) << day;
    std::set<std::string> ids;
    for (const Value& e : stock) ids.insert(e["item_id"].get<std::string>());
    EXPECT_EQ(ids.size(), 3u) << "drawn without replacement, day " << day;
    stocks.insert(stock.dump());
  }
  // Twelve days need not give twelve different stocks, so a repeat is allowed; more than six
  // different ones is enough to show that the day matters. The order within a stock counts as a
  // difference.
  EXPECT_GT(stocks.size(), 6u) << "days draw afresh";
  // A slot count of 0 is taken as written and does not fall back to the default used above.
  library["rare_materials"]["daily_slots"] = 0;
  EXPECT_EQ(XinhuoLibrary(library).rare_stock(3), Value::array());
}

TEST_F(XinhuoSystemTest, DewCondensesADayAndMakesUpSkippedDays) {
  struct Row {
    const char* name;
    int64_t drops, last, today;
    Value expected_drops;  // null: unchanged
    const char* toast;     // nullptr: none
  };
  // Drops grow by the days since the last condensing, up to 3. From day 11 to 14 three are due,
  // but a bottle holding 2 takes 1, and the toast names that 1. A last day of 0 means no
  // condensing yet and gives one drop, not six. Stored counts are put in range first, so -2
  // becomes 0 and then 1.
  const std::vector<Row> rows = {
      {"the next morning", 1, 10, 11, 2, "清晨瓶底聚起一滴浅金岁华露，当前 2/3 滴。"},
      {"after a jump of three days", 2, 11, 14, 3, "积攒的岁月凝成1滴浅金岁华露，当前 3/3 滴。"},
      {"an empty bottle after a month", 0, 5, 35, 3, "积攒的岁月凝成3滴浅金岁华露，当前 3/3 滴。"},
      {"never condensed", 0, 0, 6, 1, "清晨瓶底聚起一滴浅金岁华露，当前 1/3 滴。"},
      {"a full bottle", 3, 10, 11, Value(), nullptr},
      {"a stored bottle past its cap counts as full", 7, 10, 11, Value(), nullptr},
      {"a stored count below empty counts as empty", -2, 10, 11, 1,
       "清晨瓶底聚起一滴浅金岁华露，当前 1/3 滴。"},
  };
  for (const Row& row : rows) {
    const Value s =
        state_on(row.today, awake(0, Value{{"dew_current", row.drops}, {"dew_last_condense_day", row.last}}));
    const Value change = sys.daily_effects(s, Value::object())["xinhuo_change"];
    // The day is stamped even when the bottle is full. Otherwise full days would pile up and
    // refill the bottle at once after a drop was used.
    EXPECT_EQ(change["dew_last_condense_day"], row.today) << row.name;
    // A missing key reads as null, so the rows with a null expectation check that no count is
    // written at all.
    EXPECT_EQ(get_value(change, "dew_current"), row.expected_drops) << row.name;
    if (row.toast != nullptr) {
      EXPECT_EQ(change["append_toast"]["body"], row.toast) << row.name;
    } else {
      EXPECT_FALSE(has(change, "append_toast")) << row.name;
    }
  }
  // While the system sleeps a new day has no effect, not even a stamp of the day.
  EXPECT_EQ(sys.daily_effects(state_on(4), Value::object()), Value::object());
}

TEST_F(XinhuoSystemTest, RefillsOnceADayThenOnceATenDay) {
  Value s = state_on(8, awake(0));
  // The spaces around the id matter: confirmed holds only the bare ad-1, so the command passes
  // only if the id is trimmed before it is checked.
  Value r = run(s, cmd("xinhuo.rewarded_refill_dew", "transaction_id", " ad-1 "));
  EXPECT_EQ(r["title"], "岁华露已补满");
  EXPECT_EQ(s["xinhuo"]["dew_current"], 3);
  EXPECT_EQ(s["xinhuo"]["processed_reward_transactions"], Value::array({"ad-1"}))
      << "trimmed before it is stored";
  // A full bottle has nothing to refill, so the offer is hidden and not merely disabled.
  EXPECT_EQ(sys.build_snapshot(s)["dew_ad"]["visible"], false);
  s["xinhuo"]["dew_current"] = 1;
  Value dew_ad = sys.build_snapshot(s)["dew_ad"];
  EXPECT_EQ(dew_ad, (Value{{"placement", "suihua_refill"},
                           {"visible", true},
                           {"available", false},
                           {"claimed_today", true},
                           {"label", "今日已补满"}}));
  // Both refusals hold for ad-1 here, and the used receipt is named first. The unused ad-2 gets
  // past that test and meets the daily limit.
  EXPECT_EQ(run(s, cmd("xinhuo.rewarded_refill_dew", "transaction_id", "ad-1"))["title"], "奖励已经到账");
  EXPECT_EQ(run(s, cmd("xinhuo.rewarded_refill_dew", "transaction_id", "ad-2"))["title"], "已补过");
  // The refused ad-2 was not used up on day 8, so the same receipt is accepted the next day.
  s["calendar_clock"]["absolute_day"] = 9;
  EXPECT_EQ(sys.preview(s, cmd("xinhuo.rewarded_refill_dew", "transaction_id", "ad-2"))["body"],
            "广告完整结束后补至三滴，每日只成功领取一次。");
  EXPECT_TRUE(get_bool(run(s, cmd("xinhuo.rewarded_refill_dew", "transaction_id", "ad-2")), "success"));

  // In month mode a refill on day 40 holds until day 50.
  s["story_flags"]["chapter1_day30_summary_completed"] = true;
  // Days 49 and 50 stand on the two sides of the limit for a refill on day 40. The bottle is
  // emptied as well, so fullness cannot be the reason for a refusal.
  s["xinhuo"]["dew_ad_claim_day"] = 40;
  s["xinhuo"]["dew_current"] = 0;
  s["calendar_clock"]["absolute_day"] = 49;
  EXPECT_EQ(sys.build_snapshot(s)["dew_ad"]["label"], "本旬已补满");
  EXPECT_EQ(settle(s, cmd("xinhuo.rewarded_refill_dew", "transaction_id", "ad-3"))["result"]["body"],
            "一旬只补一次岁华露，露珠得等下一旬才肯落满。");
  s["calendar_clock"]["absolute_day"] = 50;
  EXPECT_TRUE(get_bool(run(s, cmd("xinhuo.rewarded_refill_dew", "transaction_id", "ad-3")), "success"));

  // Without a reward check nothing is granted.
  XinhuoSystem unchecked{fixture_library()};
  Value rolls = Value::array();
  s["calendar_clock"]["absolute_day"] = 70;
  s["xinhuo"]["dew_current"] = 0;
  EXPECT_EQ(unchecked.settle(s, cmd("xinhuo.rewarded_refill_dew", "transaction_id", "ad-9"),
                             rolls)["result"]["title"],
            "广告凭据无效");
}

TEST_F(XinhuoSystemTest, ReliefMendsABrokenChainOnceADay) {
  // One open item costs more than nothing: the chain is broken at 0 points.
  Value s = state_on(8, awake(0));
  // At 0 points the open entries, priced from 1 upwards, are all out of reach, and no relief has
  // been taken on day 8.
  const Value relief_ad = sys.build_snapshot(s)["point_relief_ad"];
  EXPECT_EQ(relief_ad, (Value{{"placement", "xinhuo_relief"},
                              {"visible", true},
                              {"available", true},
                              {"claimed_today", false},
                              {"label", "看广告续 1 点"}}));
  const Value r = run(s, cmd("xinhuo.rewarded_relief_points", "transaction_id", "ad-1"));
  EXPECT_EQ(r["emphasis"], Value::array({"薪火点 +1", "每日一次"}));
  EXPECT_EQ(s["xinhuo"]["points"], 1);
  // With 1 point in hand the chain is no longer broken, so the offer goes away.
  EXPECT_EQ(sys.build_snapshot(s)["point_relief_ad"]["visible"], false);
  // Spent again the same day: shown, but not offered.
  s["xinhuo"]["points"] = 0;
  EXPECT_EQ(sys.build_snapshot(s)["point_relief_ad"]["label"], "今日已领取");
  EXPECT_EQ(sys.build_snapshot(s)["point_relief_ad"]["available"], false);
}

TEST_F(XinhuoSystemTest, TheCinematicAndTheVoiceLineAreMarkedOnce) {
  Value s = state_on(3, awake(1, Value{{"first_unlock_pending", true}}));
  EXPECT_TRUE(get_bool(run(s, cmd("xinhuo.acknowledge_first_unlock")), "success"));
  EXPECT_EQ(s["xinhuo"]["first_unlock_pending"], false);
  // Nothing owed: a wordless refusal whose reason the caller reads.
  EXPECT_FALSE(get_bool(sys.preview(s, cmd("xinhuo.acknowledge_first_unlock")), "available"));
  const Value again = settle(s, cmd("xinhuo.acknowledge_first_unlock"));
  EXPECT_EQ(again["effects"], Value::object());
  EXPECT_EQ(again["result"], (Value{{"success", false}, {"blocked", true}, {"reason", "no_pending"}}));
  // The whole result is compared: marking the voice line succeeds without any text for the player.
  EXPECT_EQ(run(s, cmd("xinhuo.mark_library_vo_played")), (Value{{"success", true}}));
  EXPECT_EQ(s["xinhuo"]["library_vo_played"], true);
  // Marking it again is still a success with a note added, unlike the cinematic, whose second
  // acknowledgement is refused. A caller may therefore repeat this command freely.
  EXPECT_EQ(run(s, cmd("xinhuo.mark_library_vo_played")),
            (Value{{"success", true}, {"already_played", true}}));
}

TEST_F(XinhuoSystemTest, TheDaysPracticeIsShownForTodayOnly) {
  // Two categories are stored for day 6, which is today, so the view shows 2 of 3. The last reward
  // was on day 5, so today's is still open.
  Value s = state_on(6, awake(0, Value{{"daily_practice_day", 6},
                                       {"daily_practice_categories", Value::array({"农耕", "交易"})},
                                       {"daily_practice_rewarded_day", 5}}));
  EXPECT_EQ(sys.build_snapshot(s)["daily_practice"], (Value{{"categories", Value::array({"农耕", "交易"})},
                                                            {"current", 2},
                                                            {"required", 3},
                                                            {"rewarded_today", false}}));
  // Only the calendar moves, and the stored list still has two entries. The view must compare
  // daily_practice_day with today and count 0.
  s["calendar_clock"]["absolute_day"] = 7;
  EXPECT_EQ(sys.build_snapshot(s)["daily_practice"]["current"], 0);
}

}  // namespace
}  // namespace tv
