// A greyed-out button says what its own rules give it where they give the
// preview other words than the settle: the stove's four buttons keep their
// titles, the research line keeps "当前研究", a full rack asks to wait for a
// batch, the departure answers with the task gate's first rows, and the
// return says it shorter. Preview
// and settle still agree that the command is refused; each says its own words.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {
namespace {

class RefusedPreviewWordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
  }
};

// A new game moved to day 20, edited as the row needs.
std::unique_ptr<GameDataCenter> hub_with(const std::function<void(Value&)>& edit) {
  // The fixed weather seed gives each row the same starting weather, so differences come from the
  // row's edit.
  auto hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 7}});
  Value state = hub->state();
  // The day is stored in two places, the calendar clock and the state itself, and both are moved
  // so that they agree.
  state["calendar_clock"]["absolute_day"] = 20;
  state["day"] = 20;
  if (edit) edit(state);
  hub->replace_state(std::move(state));
  return hub;
}

// With twelve shichen to a day, 228 is 19 × 12, the start of day 20, where hub_with puts the
// clock. The return at 100000 is then 99772 shichen away. Dividing 100000 by 12 gives 8333 whole
// days and 4 over, hence day 8334, shichen 4 in the expected text.
void party_out(Value& s) {
  s["squad"]["pending_expedition"] =
      Value{{"task_id", "riverbed_water"}, {"return_at", 100000}, {"departed_at", 228}};
  s["squad"]["expedition_status"] = "out";
}

// All 90 minutes are still to run, so the batch is unfinished and keeps its place on the rack.
Value processing_entry() {
  return Value{{"id", "process_wild_roots_20_1"},
               {"recipe_id", "process_wild_roots"},
               {"remaining_minutes", 90},
               {"total_minutes", 90},
               {"kind", "plant"},
               {"source_purpose", "free"}};
}

// Each row holds one refused command and two pairs of words, for the preview and for the settle.
// Some pairs share the title and differ in the body alone, so both parts are compared. A row
// without an edit runs on the plain day-20 game.
TEST_F(RefusedPreviewWordsTest, EachRefusedPreviewSaysItsOwnWords) {
  struct Row {
    const char* name;
    std::function<void(Value&)> edit;
    Value command;
    const char* preview_title;
    const char* preview_body;
    const char* settle_title;
    const char* settle_body;
  };
  const Row rows[] = {
      {"leaving a cold stove", nullptr, Value{{"type", "cooking.cancel"}}, "离开灶台",
       "点火前返料，点火后会按普通品质收尾。", "锅灶空着", "当前没有需要收尾的烹饪。"},
      {"a step with nothing on the stove", nullptr, Value{{"type", "cooking.advance_step"}}, "继续烹饪",
       "按灶台步骤继续操作。", "锅灶空着", "先选一道菜并开始烹饪。"},
      {"serving with nothing on the stove", nullptr, Value{{"type", "cooking.complete"}}, "出锅",
       "把火候定下，盛出这一锅。", "锅灶空着", "当前没有可以出锅的菜。"},
      {"a recipe the stove has no page for", nullptr,
       Value{{"type", "cooking.select_recipe"}, {"recipe_id", "no_such_recipe"}}, "翻看菜谱",
       "把这道菜的用料摆到灶边。", "菜谱未见", "这道菜还没有写进灶台边的纸页。"},
      {"landing with no research", nullptr, Value{{"type", "tech.complete_research"}}, "当前研究",
       "账页上已有研究在推进。", "没有研究", "桌上没有正在推演的账页，谈不上落地。"},
      {"landing after the last research landed", [](Value& s) { s["tech_tree"]["progress"] = 1.0; },
       Value{{"type", "tech.complete_research"}}, "当前研究", "这项法子已经能落地。", "没有研究",
       "桌上没有正在推演的账页，谈不上落地。"},
      {"hurrying no research", nullptr, Value{{"type", "tech.accelerate_research"}}, "当前研究",
       "账页上已有研究在推进。", "没有研究", "你还没选定要推演的法子，银钱也催不出空白。"},
      {"no rack to dry on", nullptr,
       Value{{"type", "storage.start_processing"}, {"recipe_id", "process_wild_roots"}}, "晒棚已经满了",
       "当前晒棚只能同时处理0个批次，等一批完成再上架。", "晒棚已经满了", "当前晒棚只能同时处理0个批次。"},
      {"a full rack",
       [](Value& s) {
         // One level gives room for one batch, and the single entry below fills it. The row before
         // this one leaves the rack unbuilt, which is why its text speaks of 0 batches.
         s["storage"]["drying_rack_level"] = 1;
         s["storage"]["processing_queue"] = Value::array({processing_entry()});
       },
       Value{{"type", "storage.start_processing"}, {"recipe_id", "process_wild_roots"}}, "晒棚已经满了",
       "当前晒棚只能同时处理1个批次，等一批完成再上架。", "晒棚已经满了", "当前晒棚只能同时处理1个批次。"},
      {"a second party while one is out", party_out, Value{{"type", "squad.start_expedition"}},
       "队伍尚在途中", "上一趟远路尚未到归期，不能重复派队。", "队伍未归",
       "上一趟远路还没收账，不能再把第二支队伍派出去。"},
      {"a task the book lacks", nullptr,
       Value{{"type", "squad.start_expedition"}, {"task_id", "no_such_task"}}, "去处未定",
       "远征册上还没有能执行的任务。", "去处未定", "这条路还没画进沈家的远征册。"},
      {"settling with no party out", nullptr, Value{{"type", "squad.resolve_expedition"}}, "尚无远征可结",
       "队伍还没走出院门。", "尚无远征可结", "队伍还没走出院门，仓簿上自然无从结算。"},
      {"settling a party not yet due", party_out, Value{{"type", "squad.resolve_expedition"}}, "队伍尚在途中",
       "预计第8334日第4时辰归来，还需99772时辰。", "队伍尚在途中",
       "预计第8334日第4时辰归来，还需99772时辰，不能提前结算。"},
      // The gate asks for the task first, the settle for the party first.
      {"a task the book lacks while a party is out", party_out,
       Value{{"type", "squad.start_expedition"}, {"task_id", "no_such_task"}}, "去处未定",
       "远征册上还没有能执行的任务。", "队伍未归", "上一趟远路还没收账，不能再把第二支队伍派出去。"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new game for each row keeps one row's edit or command from reaching the next.
    auto hub = hub_with(row.edit);
    const Value preview = hub->preview(row.command);
    EXPECT_FALSE(get_bool(preview, "available"));
    EXPECT_EQ(get_string(preview, "title"), row.preview_title);
    EXPECT_EQ(get_string(preview, "body"), row.preview_body);
    // This has to be a copy taken before the dispatch. A reference to the live state would compare
    // the state with itself below and pass whatever the command changed.
    const Value before = hub->state();
    const Value result = hub->dispatch(row.command);
    EXPECT_FALSE(get_bool(result, "success"));
    EXPECT_EQ(get_string(result, "title"), row.settle_title);
    EXPECT_EQ(get_string(result, "body"), row.settle_body);
    // A refusal must cost nothing: neither the stores nor the squad may differ after the command.
    EXPECT_EQ(dict_ref(hub->state(), "storage"), dict_ref(before, "storage"));
    EXPECT_EQ(dict_ref(hub->state(), "squad"), dict_ref(before, "squad"));
  }
}

// Every expedition row of the material sources gives the gate's reason, as the
// departure's preview does, never the settle's: a task the book lacks first,
// then the party out.
TEST_F(RefusedPreviewWordsTest, ExpeditionSourceRowsGiveTheGatesReason) {
  // The same walk runs with the party home and with it away, because the reason for a refusal
  // depends on that. Each source row is held against a preview of the command the row itself
  // carries, so the two cannot drift apart unnoticed.
  for (const bool out : {false, true}) {
    SCOPED_TRACE(out ? "a party out" : "the party home");
    auto hub = hub_with(out ? std::function<void(Value&)>(party_out) : nullptr);
    size_t rows = 0;
    const Value& items = dict_ref(dict_ref(*hub->snapshot(), "resource_source_overview"), "items");
    for (const auto& [item_id, item] : items.items()) {
      for (const Value& source : array_ref(item, "sources")) {
        const Value& command = dict_ref(source, "command");
        // Locked sources and those that lead to other commands are passed over, as the gate's
        // words are compared for unlocked expeditions alone.
        if (get_string(command, "type") != "squad.start_expedition" || !get_bool(source, "unlocked"))
          continue;
        SCOPED_TRACE(get_string(source, "source_id"));
        ++rows;
        const Value preview = hub->preview(command);
        EXPECT_EQ(get_bool(source, "available"), get_bool(preview, "available"));
        // An open row has no refusal to compare, so the check ends once both sides agree that it
        // is available.
        if (get_bool(preview, "available")) continue;
        EXPECT_EQ(get_string(source, "blocked_title"), get_string(preview, "title"));
        EXPECT_EQ(get_string(source, "blocked_body"), get_string(preview, "body"));
        const std::string title = get_string(source, "blocked_title");
        // These two texts belong to the settle. Finding either in a row would mean that it was
        // filled from the wrong set of rules.
        EXPECT_NE(title, "队伍未归");
        EXPECT_NE(get_string(source, "blocked_body"), "这条路还没画进沈家的远征册。");
        if (title == "队伍尚在途中") {
          // The party can be named as the reason only when one is really away.
          EXPECT_TRUE(out);
          EXPECT_EQ(get_string(source, "blocked_body"), "上一趟远路尚未到归期，不能重复派队。");
        } else if (title == "去处未定") {
          EXPECT_EQ(get_string(source, "blocked_body"), "远征册上还没有能执行的任务。");
        }
      }
    }
    // Without this a snapshot lacking expedition sources would pass, since the checks above would
    // never run.
    EXPECT_GT(rows, 0u);
  }
}

}  // namespace
}  // namespace tv
