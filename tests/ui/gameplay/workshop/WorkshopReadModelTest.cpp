// The workshop overview read from a small workshop: which recipe is shown, the
// recipe rows and their statuses, material rows with what a tool saved, names
// and pictures, the rates and times shown, the header counts; and the duration
// texts of work minutes.

#include "ui/gameplay/workshop/WorkshopReadModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorkshopFixtures.h"
#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/workshop/WorkshopQueue.h"
#include "ui/gameplay/workshop/WorkshopSystem.h"

namespace tv {
namespace {

using namespace workshop_test;

class WorkshopReadModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
  }

  WorkshopSystem ws = fixture_workshop();

  // Returns a reference into the overview, which must outlive its use. An id not listed gives one
  // static empty map, so the result never dangles.
  static const Value& row(const Value& overview, const char* id) {
    for (const Value& r : array_ref(overview, "recipes")) {
      if (get_string(r, "id") == id) return r;
    }
    static const Value none = Value::object();
    return none;
  }
};

TEST_F(WorkshopReadModelTest, TheShownRecipeIsOneThatCanStart) {
  struct Case {
    const char* name;
    int64_t level;
    const char* stored;
    const char* shown;
  };
  // The household can pay for brick, so only the missing workshop displaces it in the first case.
  // In the last, gated falls to its unmet requirements, and the first recipe is shown instead.
  for (const Case c : {Case{"no workshop: the default, all locked", 0, "brick", "rope_bag"},
                       Case{"a stored selection that can start", 1, "brick", "brick"},
                       Case{"a stored selection that cannot", 1, "gated", "rope_bag"}}) {
    Value state = household(c.level);
    state["workshop"] = ws.initial_state();
    state["workshop"]["selected_recipe_id"] = c.stored;
    const Value o = ws.build_snapshot(state);
    EXPECT_EQ(o["selected_recipe_id"], c.shown) << c.name;
    EXPECT_EQ(state["workshop"]["selected_recipe_id"], c.stored) << c.name << ": nothing is written back";
    EXPECT_EQ(get_bool(o, "built"), c.level > 0) << c.name;
  }
  // This state has no "workshop" entry at all, so the overview must also build without one.
  const Value closed = ws.build_snapshot(household(0));
  for (const Value& r : closed["recipes"]) {
    EXPECT_EQ(r["status"], "locked") << r["id"];
    EXPECT_EQ(r["status_text"], "土灶和木案还没搭起，先去村庄营建一级工坊。");
  }
}

TEST_F(WorkshopReadModelTest, RowsAndTheDetailShowRatesTimesAndMaterials) {
  Value state = household();
  state["inventory"] = J(R"({"cloth": 3, "fuel": 1, "small_balance": 1})");
  // The single fuel is reserved, so 1 - 1 = 0 is available to a recipe.
  state["inventory_reservations"] = J(R"({"fuel": 1})");
  state["squad"]["active_member_ids"] = Value::array({"gong"});
  state["workshop"] = ws.initial_state();
  // This recipe lacks fuel and is still the one shown below: missing materials do not displace a
  // stored selection, while unmet requirements do.
  state["workshop"]["selected_recipe_id"] = "scaled";
  const Value o = ws.build_snapshot(state);

  const Value& plain = row(o, "rope_bag");
  EXPECT_EQ(plain["status"], "craftable");
  EXPECT_EQ(plain["success_text"], "100%（基础 80%）");
  EXPECT_EQ(plain["time_text"], "7时辰半") << "90 minutes less the craftsman's 15, at 10 a shichen";
  EXPECT_EQ(row(o, "brick")["status"], "insufficient");
  EXPECT_EQ(row(o, "brick")["status_text"], "材料不足");
  EXPECT_EQ(row(o, "brick")["material_icons"], J(R"(["", ""])"))
      << "the catalog's picture, even an empty one";
  // Several of this recipe's requirements are unmet, but the row carries a single sentence.
  EXPECT_EQ(row(o, "gated")["status_text"], "先把关联现代知识落地。");

  const Value& shown = o["selected_recipe"];
  EXPECT_EQ(shown["id"], "scaled");
  EXPECT_EQ(shown["craftsman_time_saved"], 15);
  EXPECT_EQ(shown["thermometer_time_saved"], 0);
  EXPECT_EQ(shown["fireseed_effect_text"], "小型天平：主料节省 1 份");
  EXPECT_EQ(shown["quality_odds"], J(R"({"common": 60, "uncommon": 30, "excellent": 8, "legendary": 2})"));
  // The balance saved one cloth, the craftsman one fuel; the fuel in the store is promised elsewhere.
  EXPECT_EQ(shown["materials"], J(R"([
    {"id": "fuel", "item_id": "fuel", "name": "柴炭燃料", "current": 0, "required": 1, "base_required": 2,
     "saved": 1, "icon_path": ""},
    {"id": "cloth", "item_id": "cloth", "name": "布料", "current": 3, "required": 3, "base_required": 4,
     "saved": 1, "icon_path": "cloth.png"}])"));
  // The header counts what lies in the store, so fuel reads 1 here and 0 in the material row,
  // which subtracts the reservation. Items not in the store read 0.
  EXPECT_EQ(o["resources"], J(R"({"wood": 0, "stone": 0, "iron": 0, "cloth": 3, "herb": 0, "fuel": 1,
                                  "labor": 10, "labor_max": 20})"));
  EXPECT_EQ(o["logs"], Value::array());
  EXPECT_EQ(o["work_minutes_per_shichen"], 10);
  EXPECT_FALSE(get_bool(o, "rewarded_complete_available"));
  EXPECT_EQ(o["ad_queue_slot"],
            J(R"({"present": false, "alive": false, "minutes_left": 0, "state": "locked"})"));
}

// What a module keeps from its book between builds holds no game: one module
// asked for games that differ in level, store, tools and crew, in turn and
// back again, answers each as a module that never saw the others.
TEST_F(WorkshopReadModelTest, OneModuleShowsEachGameItsOwnRows) {
  std::vector<Value> games;
  for (int64_t level : {0, 1}) {
    Value game = household(level);
    game["workshop"] = ws.initial_state();
    games.push_back(game);
  }
  // A copy, so the changes leave the plain level-1 game in the list as it was.
  Value tooled = games[1];
  tooled["inventory"] = J(R"({"cloth": 3, "fuel": 4, "small_balance": 1})");
  tooled["inventory_reservations"] = J(R"({"fuel": 1})");
  tooled["squad"]["active_member_ids"] = Value::array({"gong"});
  tooled["workshop"]["selected_recipe_id"] = "scaled";
  games.push_back(tooled);

  std::vector<std::string> alone;
  // Each expected text comes from a fresh module that has seen one game only. Comparing the whole
  // overview as text catches a leak in any field.
  for (const Value& game : games) alone.push_back(compact_json(fixture_workshop().build_snapshot(game)));
  // The second pass matters: it asks for the unbuilt workshop right after the one with tools and
  // crew, where anything kept from the latter would show.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < games.size(); ++i) {
      SCOPED_TRACE("game " + std::to_string(i) + ", pass " + std::to_string(pass));
      EXPECT_EQ(compact_json(ws.build_snapshot(games[i])), alone[i]);
    }
  }
  // If the games looked alike, a mix-up between them would go unnoticed.
  EXPECT_NE(alone[0], alone[1]);
  EXPECT_NE(alone[1], alone[2]);
}

TEST_F(WorkshopReadModelTest, MaterialNamesAndPicturesFallBackInOrder) {
  const WorkshopRecipeBook& book = ws.book();
  struct Case {
    const char* id;
    const char* name;
    const char* icon;
  };
  // The catalog comes first, and its empty picture for fuel counts as an answer. Items it lacks
  // still get a name, and either a picture of their own, as tallow does, or the common slot
  // picture.
  for (const Case c : {Case{"cloth", "布料", "cloth.png"}, Case{"fuel", "柴炭燃料", ""},
                       Case{"tallow", "油脂", "assets/images/workshop/material_tallow.png"},
                       Case{"millet_grain", "粟谷", "assets/images/workshop/item_slot.png"}}) {
    EXPECT_EQ(book.material_name(c.id), c.name) << c.id;
    EXPECT_EQ(book.material_icon(c.id), c.icon) << c.id;
  }
}

TEST_F(WorkshopReadModelTest, WorkMinutesReadAsDurations) {
  // At the default 10 minutes a shichen, a day is 120. Under a day the text keeps halves: 15
  // minutes is 1.5 shichen. From a day on it counts whole shichen, with an exact half going up:
  // 125 minutes is 12.5, read as 13, one day and one; 175 is 17.5, read as 18, a day and a half.
  for (const auto& [minutes, text] : std::vector<std::pair<int64_t, const char*>>{{0, "即将落成"},
                                                                                  {2, "不足半时辰"},
                                                                                  {5, "半个时辰"},
                                                                                  {15, "1时辰半"},
                                                                                  {90, "9时辰"},
                                                                                  {118, "1天"},
                                                                                  {125, "1天1时辰"},
                                                                                  {175, "1天半"},
                                                                                  {185, "1天7时辰"}})
    EXPECT_EQ(WorkshopSystem::format_work_duration(minutes), text) << minutes;
  EXPECT_EQ(WorkshopSystem::format_work_duration(3, 0), "3时辰") << "a rate below one counts as one";
  EXPECT_EQ(WorkshopQueue::time_left_text(45, 10), "余4时辰半｜快到收尾");
  // 120 minutes still belongs to the middle phrase and 121 to the slow one. The duration is the
  // same in both, since 12.1 shichen rounds down to one day.
  EXPECT_EQ(WorkshopQueue::time_left_text(120, 10), "余1天｜还要守炉");
  EXPECT_EQ(WorkshopQueue::time_left_text(121, 10), "余1天｜得慢慢磨");
  EXPECT_EQ(WorkshopQueue::minutes_text(0, 10), "立刻落成");
  // A slower workshop reads the same minutes as longer.
  const WorkshopSystem slow = fixture_workshop(J(R"({"daily_minutes": 60})"));
  EXPECT_EQ(get_string(row(slow.build_snapshot(household()), "rope_bag"), "time_text"), "1天半");
}

}  // namespace
}  // namespace tv
