// The fireseed library's view from real xinhuo overviews: the two tabs'
// entries and the selection kept over a redeem, the locked shelf before the
// first meal, the card and detail lines of each kind of entry, the empty
// library and the relief button once the points run out.

#include "ui/view_models/xinhuo/XinhuoLibraryViewModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {
namespace {

using VM = XinhuoLibraryViewModel;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Text that does not parse becomes a null Value, so a slip in a literal shows up as a failed
// expectation and not as a throw here.
Value J(std::string_view text) { return parse_json(text).value_or(Value()); }

// GoogleTest builds a new fixture object for each test, so a point spent or a flag set in one test
// is not seen by the next.
class XinhuoLibraryViewModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
    hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 17}});
  }
  // The first meal is eaten; the next successful command wakes the library.
  void wake() {
    // A failed ASSERT returns from wake() alone: the calling test still runs on, and its later
    // failures then follow from this one.
    ASSERT_TRUE(
        hub->apply_effects(Value{{"set_flag", Value::array({"first_meal_done", "first_water_secured"})}}));
    ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "xinhuo.mark_library_vo_played"}}), "success"));
  }
  // Returns a copy out of a snapshot asked for at the call. A Value kept from before a dispatch
  // therefore stays as it was, and a test must call this again to see what the command changed.
  Value overview() const { return hub->snapshot_for_screen("storage")->at("xinhuo_overview"); }
  // Collapses neighbours of one type: free, free, paid reads as free, paid. A type that came back
  // after another one would be listed twice, so the ElementsAre checks hold the grouping as well
  // as the order.
  static std::vector<std::string> types_of(const Value& entries) {
    std::vector<std::string> out;
    for (const Value& e : entries)
      if (out.empty() || out.back() != get_string(e, "entry_type"))
        out.push_back(get_string(e, "entry_type"));
    return out;
  }

  std::unique_ptr<GameDataCenter> hub;
};

TEST_F(XinhuoLibraryViewModelTest, TabsHoldTheirEntriesAndTheSelectionSurvivesARedeem) {
  wake();
  const Value tech = VM::entries(overview(), VM::TAB_TECH);
  EXPECT_THAT(types_of(tech), ElementsAre("starter", "free", "paid"));
  const Value rare = VM::entries(overview(), VM::TAB_RARE);
  EXPECT_THAT(types_of(rare), ElementsAre("rare_silver", "rare_knowledge", "rare_material"));
  // One silver entry, one knowledge entry, then one entry for each material in the overview.
  EXPECT_EQ(rare.size(), 2u + array_ref(overview()["rare_materials"], "materials").size());

  // The starter bottle is owned, not offered: the first claimable source is picked.
  const std::string first = VM::pick_selection(tech, "");
  // A selection key is the entry type and the id joined by a colon.
  EXPECT_EQ(first, "free:free_sweet_potato_slips");
  EXPECT_EQ(VM::pick_selection(tech, "paid:magnifying_glass"), "paid:magnifying_glass");
  // A key that is not in the tab falls back to the same pick as no key at all; with no entries the
  // answer is the empty key, even when an old one is passed.
  EXPECT_EQ(VM::pick_selection(tech, "paid:no_such_item"), first);
  EXPECT_EQ(VM::pick_selection(Value::array(), first), "");

  // The magnifying glass is redeemed: the rebuilt tab keeps it selected and shows it owned.
  const Value* glass = VM::find_entry(tech, "paid:magnifying_glass");
  ASSERT_NE(glass, nullptr);
  // The entry carries its own redeem command, sent here unchanged. The pointer leads into tech,
  // which must stay alive and unmodified while it is used.
  ASSERT_TRUE(get_bool(hub->dispatch((*glass)["command"]), "success"));
  const Value after = VM::entries(overview(), VM::TAB_TECH);
  ASSERT_EQ(VM::pick_selection(after, "paid:magnifying_glass"), "paid:magnifying_glass");
  const Value detail = VM::detail(VM::find_entry(after, "paid:magnifying_glass"));
  EXPECT_EQ(detail["title"], "放大镜  ×1");
  EXPECT_THAT(get_string(detail, "body"), HasSubstr("状态：已拥有"));
  EXPECT_EQ(detail["action_enabled"], false);
  // The glass costs 1 point, so the single point in hand after waking goes to 0.
  EXPECT_EQ(VM::status(overview())["points_text"], "当前薪火：0");
}

TEST_F(XinhuoLibraryViewModelTest, BeforeTheFirstMealTheShelfIsLockedAndSaysWhy) {
  // No wake() here: the tabs list their entries even while the library sleeps.
  const Value tech = VM::entries(overview(), VM::TAB_TECH);
  const Value* glass = VM::find_entry(tech, "paid:magnifying_glass");
  ASSERT_NE(glass, nullptr);
  const Value card = VM::card(*glass, false);
  EXPECT_EQ(card["locked"], true);
  EXPECT_EQ(card["tone"], "locked");
  EXPECT_EQ(card["status_text"], "完成第一锅草根糊，薪火系统降临");
  const Value detail = VM::detail(glass);
  const std::string body = get_string(detail, "body");
  EXPECT_THAT(body, HasSubstr("开放条件：完成第一锅草根糊，薪火系统降临\n兑换消耗：1薪火点"));
  EXPECT_THAT(body, HasSubstr("仿制状态：现代母件，当前不可仿制"));
  // For a locked entry the opening condition takes the place of the closing status line, so the
  // reason is not given twice.
  EXPECT_THAT(body, Not(HasSubstr("状态：剧情未开放")));
  EXPECT_EQ(detail["action_visible"], true);
  EXPECT_EQ(detail["action_enabled"], false);

  const Value rare = VM::entries(overview(), VM::TAB_RARE);
  // Stops the test before rare[0], which may not be read on an empty array.
  ASSERT_FALSE(rare.empty());
  EXPECT_EQ(VM::detail(&rare[0])["body"], "状态：薪火未醒");
}

// Each kind of entry, as its card and its detail read.
TEST(XinhuoLibraryViewModelLines, CardsAndDetailsOfEachKind) {
  struct Row {
    const char* name;
    const char* entry;
    const char* cost_effect;  // "cost|effect" of the card
    const char* title;
    const char* body;
    bool action_visible, action_enabled;
  };
  // The rows also pin what happens to absent or odd fields. Silver without points_cost costs 1.
  // 2000 wen reads as 2 taels, while 1500 is no whole number of taels and stays in wen. The free
  // source shows cost 0 although its entry says 5. A starter prefers current_effect to effect, and
  // its card cuts that text at the bar. The planned replica has no entry_type and reads as a paid
  // item.
  const Row rows[] = {
      {"silver in taels",
       R"({"entry_type":"rare_silver","id":"silver_exchange","name":"兑换银钱","points_cost":2,"silver_wen":2000,
           "status":"available","status_text":"可兑换","available":true})",
       "2|换 2 两银子（2000 文）", "兑换银钱",
       "兑换消耗：2 薪火点\n兑换所得：2 两银子（2000 文）\n银钱不设兑换次数限制\n状态：可兑换", true, true},
      {"silver in wen",
       R"({"entry_type":"rare_silver","id":"s","name":"兑换银钱","silver_wen":1500,"status":"insufficient","status_text":"薪火点不足"})",
       "1|换 1500 文", "兑换银钱",
       "兑换消耗：1 薪火点\n兑换所得：1500 文\n银钱不设兑换次数限制\n状态：薪火点不足", true, false},
      {"knowledge",
       R"({"entry_type":"rare_knowledge","id":"knowledge_100","name":"知识点","status":"available","status_text":"可兑换","available":true})",
       "1|+100 知识点", "知识点",
       "兑换消耗：1 薪火点\n兑换所得：100 知识点\n糟糕，某个关键的现代知识忘了？薪火系统帮你回忆。\n"
       "可用于薪火天工录科技树解锁\n知识点不设兑换次数限制\n状态：可兑换",
       true, true},
      {"material bought today",
       R"({"entry_type":"rare_material","id":"iron_ore","name":"铁矿石","quantity":2,"points_cost":3,"status":"owned","status_text":"今日已兑"})",
       "3|×2 份", "铁矿石  ×2",
       "兑换消耗：3 薪火点\n兑换所得：2 份，直接存入仓库\n每日限购 1 次，次日刷新\n状态：今日已兑", true,
       false},
      {"free source",
       R"({"entry_type":"free","id":"f","name":"陈粟种源","quantity":3,"cost":5,"effect":"粟谷路线初始种源","status":"available","status_text":"可领取","available":true})",
       "0|粟谷路线初始种源", "陈粟种源  ×3", "免费领取\n当前强化：粟谷路线初始种源\n状态：可领取", true,
       true},
      {"starter",
       R"({"entry_type":"starter","id":"b","name":"岁华瓶","effect":"凝露","current_effect":"岁华露 1/3","status":"owned","status_text":"已获得"})",
       "0|岁华露 1/3", "岁华瓶  ×1", "系统初始装备\n当前强化：岁华露 1/3\n状态：已获得", false, false},
      {"starter with its whole line: the card keeps the dew count, the detail the line",
       R"({"entry_type":"starter","id":"b","name":"岁华瓶","current_effect":"岁华露 2/3｜每日凝一滴","status":"owned","status_text":"已获得"})",
       "0|岁华露 2/3", "岁华瓶  ×1", "系统初始装备\n当前强化：岁华露 2/3｜每日凝一滴\n状态：已获得", false,
       false},
      {"planned replica",
       R"({"id":"p","name":"玻璃温度计","cost":2,"related_tech":"制玻","next_unlock":"下一批","replica_status":"planned","status":"available","status_text":"可兑换","available":true})",
       "2|", "玻璃温度计  ×1",
       "兑换消耗：2薪火点\n关联科技：制玻\n仿制状态：后续科技线计划，当前尚无本地配方\n继续解锁：下一批\n状态"
       "：可兑换",
       true, true},
      {"locked in a later batch",
       R"({"entry_type":"paid","id":"q","name":"弹簧钢片","cost":4,"batch":3,"replica_status":"available","status":"locked","status_text":"剧情未开放"})",
       "4|", "弹簧钢片  ×1",
       "开放条件：完成任一工业科技研究\n兑换消耗：4薪火点\n仿制状态：本章已有本地生产路线", true, false},
  };
  for (const Row& row : rows) {
    // Names the row in a failure message; the checks below are EXPECTs, so one bad row does not
    // hide the rest.
    SCOPED_TRACE(row.name);
    const Value entry = J(row.entry);
    const Value card = VM::card(entry, false);
    // An entry without an effect leaves nothing after the bar, as in "4|".
    EXPECT_EQ(std::to_string(get_int(card, "cost")) + "|" + get_string(card, "effect"), row.cost_effect);
    const Value detail = VM::detail(&entry);
    EXPECT_EQ(detail["title"], row.title);
    EXPECT_EQ(detail["body"], row.body);
    EXPECT_EQ(detail["action_visible"], row.action_visible);
    EXPECT_EQ(detail["action_enabled"], row.action_enabled);
  }
  // Batch 3 has a condition of its own in the last row above; 7 gets this general one.
  EXPECT_EQ(VM::batch_text(7), "推进文明里程碑");
  // Selection wins over the owned state when the tone is chosen, and an empty name is accepted.
  EXPECT_EQ(VM::card(J(R"({"name":"","status":"owned"})"), true)["tone"], "selected");
  // The glyph is the first whole character, which takes three bytes in UTF-8, so cutting by bytes
  // would break it.
  EXPECT_EQ(VM::card(J(R"({"name":"放大镜","status":"insufficient"})"), false)["glyph"], "放");
}

TEST(XinhuoLibraryViewModelLines, AnEmptyLibraryAndItsDefaults) {
  const Value empty = Value::object();
  EXPECT_TRUE(VM::entries(empty, VM::TAB_TECH).empty());
  EXPECT_TRUE(VM::entries(empty, VM::TAB_RARE).empty());
  // A null entry stands for no selection and gives the general storage notice.
  const Value detail = VM::detail(nullptr);
  EXPECT_EQ(detail["title"], "火种物品将直接存入仓库");
  EXPECT_EQ(detail["body"], "不可出售｜不可典当｜不可拆解");
  EXPECT_EQ(detail["action_enabled"], false);
  // Whole objects are compared, so an extra key would fail as well as a wrong text.
  EXPECT_EQ(VM::status(empty), J(R"({"points_text":"当前薪火：0","practice_text":"今日文明实践：0/3"})"));
  EXPECT_EQ(VM::relief(empty), J(R"({"visible":false,"enabled":false,"text":"▶ 看广告·续 1 点薪火"})"));
  // The message is trimmed first: blanks alone count as no message and bring the fallback, while
  // real text loses its outer spaces.
  EXPECT_EQ(VM::feedback_line(Value{{"message", "  "}}), "【火种库】广告暂时无法播放，请稍后再试");
  EXPECT_EQ(VM::feedback_line(Value{{"message", " 广告已关闭 "}}), "【火种库】广告已关闭");
}

TEST_F(XinhuoLibraryViewModelTest, TheReliefButtonShowsOnceThePointsRunOut) {
  wake();
  EXPECT_EQ(VM::relief(overview())["visible"], false) << "a point is still in hand";
  ASSERT_TRUE(
      get_bool(hub->dispatch(Value{{"type", "xinhuo.redeem"}, {"item_id", "magnifying_glass"}}), "success"));
  // Read anew after the redeem, since the button follows the points in the overview it is given:
  // hidden at 1, shown and enabled at 0.
  const Value relief = VM::relief(overview());
  EXPECT_EQ(relief["visible"], true);
  EXPECT_EQ(relief["enabled"], true);
  // The awake library's label is shorter than the default one an empty overview gives.
  EXPECT_EQ(relief["text"], "▶ 看广告续 1 点");
}

}  // namespace
}  // namespace tv
