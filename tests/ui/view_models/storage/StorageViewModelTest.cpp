// The storage page's view and texts: the empty view, a real new game's
// storage snapshot, the spoilage line, the tab filter, the bottom buttons, the
// two drying dialogs from real previews, and finished batches named by their
// own names after a real drying run.

#include "ui/view_models/storage/StorageViewModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {
namespace {

using ::testing::ElementsAre;

// Keeps the order of the cards, so callers can check which card comes first as well as which are
// there.
std::vector<std::string> names_of(const Value& cards) {
  std::vector<std::string> out;
  for (const Value& c : cards) out.push_back(get_string(c, "name"));
  return out;
}

// The resource root is set and the names are reset before the game is created, and each caller
// gets a game of its own, so changes made in one test do not reach the next.
std::unique_ptr<GameDataCenter> new_hub() {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  return GameDataCenter::new_chapter1(Value{{"weather_seed", 17}});
}

TEST(StorageViewModelTest, EmptyViewShowsTheGrainCardAndLocksEveryAction) {
  const Value view = StorageViewModel::build_view(Value{{"storage_overview", Value::object()}});
  EXPECT_FALSE(has(view, "xinhuo_overview"));
  // The "全部" tab still has the grain card when the overview is empty, whereas a tab with no cards
  // of its own gives an empty list, as the next line shows.
  EXPECT_THAT(names_of(StorageViewModel::cards_for(view, "全部")), ElementsAre("家中口粮"));
  EXPECT_TRUE(StorageViewModel::cards_for(view, "火种").empty());
  const Value buttons = StorageViewModel::bottom_buttons(view);
  ASSERT_EQ(buttons.size(), 4u);
  for (const Value& b : buttons) {
    EXPECT_EQ(b["card"]["state"], "locked");
    EXPECT_EQ(b["card"]["description"], "") << "a compact button shows its icon and title only";
  }
  // A tooltip is the reason, a line break and the cost. This action has no cost text, so the line
  // break is left at the end.
  EXPECT_EQ(buttons[1]["tooltip"], "家里只剩救命粮，不能随意分配。\n");
  const Value lines = StorageViewModel::summary_lines(view);
  // With nothing in the overview the capacity falls back to 0 of 8, and the status line warns of
  // high risk though no spoilage line is shown.
  EXPECT_EQ(lines["capacity"], "仓容\n0/8｜空仓");
  EXPECT_EQ(lines["status"], "仓储状态：风险高｜空仓待补");
  EXPECT_EQ(lines["spoilage"], "");
}

TEST(StorageViewModelTest, ARealSnapshotKeepsItsCardsAndAddsTheXinhuoOverview) {
  auto hub = new_hub();
  const Value& snapshot = *hub->snapshot_for_screen("storage");
  const Value view = StorageViewModel::build_view(snapshot);
  EXPECT_TRUE(view["xinhuo_overview"].is_object());
  EXPECT_EQ(view["top"]["day_text"], "烬原仓库");
  const Value all = StorageViewModel::cards_for(view, "全部");
  ASSERT_FALSE(all.empty());
  // The grain card leads the list here just as it does in the empty view.
  EXPECT_EQ(all[0]["name"], "家中口粮");
  const std::vector<std::string> names = names_of(all);
  // Neither the empty contract page nor the gate reads as a placeholder.
  EXPECT_THAT(names, ::testing::Contains("粮契账页"));
  EXPECT_THAT(names, ::testing::Contains("院门防线"));
  // The cards of a real game are checked one by one, so a new card whose texts look like a
  // placeholder fails here under its own name.
  for (const Value& c : all) EXPECT_FALSE(StorageViewModel::is_placeholder(c)) << get_string(c, "name");
  EXPECT_EQ(StorageViewModel::cards_for(view, "火种")[0]["name"], "火种库");
  // An unknown tab name gives no cards; it does not fall back to showing everything.
  EXPECT_TRUE(StorageViewModel::cards_for(view, "不存在").empty());
  EXPECT_EQ(view["first_unlock_pending"], false);
}

TEST(StorageViewModelTest, TheOwedFirstUnlockCinematicRidesInTheView) {
  auto hub = new_hub();
  // The state is edited as a copy, so the flag reaches the game when replace_state hands the copy
  // back. The snapshot has to be asked for after that.
  Value state = hub->state();
  state["xinhuo"]["first_unlock_pending"] = true;
  hub->replace_state(std::move(state));
  EXPECT_EQ(StorageViewModel::build_view(*hub->snapshot_for_screen("storage"))["first_unlock_pending"], true);
  // The flag sits under xinhuo, beside the storage overview, so it has to be carried over even
  // when the overview is empty and the rest of the view is made of defaults.
  const Value bare{{"storage_overview", Value::object()}, {"xinhuo", Value{{"first_unlock_pending", true}}}};
  EXPECT_EQ(StorageViewModel::build_view(bare)["first_unlock_pending"], true) << "the empty view too";
}

TEST(StorageViewModelTest, SpoilageWarningNamesAtMostTwoNamedEntries) {
  struct Row {
    const char* name;
    Value forecast;
    std::string expected;
  };
  const Value potato{{"name", "红薯"}, {"days_left", 2}};
  const Value rotting{{"name", "野兔肉"}, {"days_left", -1}};
  const Value radish{{"name", "旱萝卜"}, {"days_left", 3}};
  const Value nameless{{"name", ""}, {"days_left", 0}};
  // Entries are taken in the order given, not by urgency: in the second row the rotting meat comes
  // third and is dropped. The third row shows that a nameless entry does not use up one of the two
  // places, and that a negative days_left becomes the rotting sentence, not a number. With no
  // named entry left, the whole line is empty, heading included.
  const Row rows[] = {
      {"empty", Value::array(), ""},
      {"three named", Value::array({potato, radish, rotting}), "鲜货放不久｜红薯还能放2天；旱萝卜还能放3天"},
      {"nameless skipped", Value::array({nameless, rotting, radish}),
       "鲜货放不久｜野兔肉正在腐坏，建议尽快做成干粮或下锅；旱萝卜还能放3天"},
      {"only nameless", Value::array({nameless}), ""},
  };
  for (const Row& row : rows)
    EXPECT_EQ(StorageViewModel::spoilage_warning(row.forecast), row.expected) << row.name;
}

TEST(StorageViewModelTest, BottomButtonsShowFourAndTheirTooltips) {
  Value actions = Value::array();
  // Five actions are made so that the cut to four can be seen. The fourth one, index 3, is the
  // dangerous one and is still within the cut.
  for (int i = 0; i < 5; ++i)
    actions.push_back(Value{{"id", fmt("a%d", i)},
                            {"title", "整理仓库"},
                            {"description", "粮袋水囊分开放好"},
                            {"cost", "体力2｜整理仓角"},
                            {"type", i == 3 ? "danger" : "primary"},
                            {"state", "available"}});
  // Locking the second action puts its disabled_reason where the description was, while the cost
  // line below it stays.
  actions[1]["state"] = "locked";
  actions[1]["disabled_reason"] = "你眼前发虚";
  const Value buttons = StorageViewModel::bottom_buttons(Value{{"bottom_actions", actions}});
  ASSERT_EQ(buttons.size(), 4u);
  EXPECT_EQ(buttons[0]["tooltip"], "粮袋水囊分开放好\n体力2｜整理仓角");
  EXPECT_EQ(buttons[1]["tooltip"], "你眼前发虚\n体力2｜整理仓角");
  // The action's type picks the background picture, so the danger action must get a texture with
  // that word in its path.
  EXPECT_THAT(get_string(buttons[3]["card"], "bg_texture"), ::testing::HasSubstr("danger"));
  EXPECT_TRUE(get_bool(buttons[0]["card"], "compact_layout"));
}

TEST(StorageViewModelTest, TimeTexts) {
  // An hour here is sixty minutes: 135 gives 2 hours and 15 minutes. A part that is zero is left
  // out, as with 120 and 59, and a negative time is held at "0分" so the text is never blank.
  const std::pair<int64_t, const char*> rows[] = {{135, "2时15分"}, {120, "2时"}, {59, "59分"}, {-5, "0分"}};
  for (const auto& [minutes, text] : rows) EXPECT_EQ(StorageViewModel::time_text(minutes), text) << minutes;
}

TEST(StorageViewModelTest, RackDialogFromARealPreviewAndItsDefaults) {
  auto hub = new_hub();
  const Value command{{"type", "storage.build_drying_rack"}};
  const Value preview = hub->preview(command);
  // The second argument is the present rack level. At 0 the dialog speaks of building; at 1,
  // further down, of strengthening.
  const Value dialog = StorageViewModel::rack_confirm(preview, 0, command);
  EXPECT_EQ(dialog["title"], "搭起晒棚");
  EXPECT_THAT(get_string(dialog, "body"), ::testing::HasSubstr("1级晒棚让翻晒时间缩短0%，鲜粮腐坏降低4%。"));
  EXPECT_EQ(dialog["actions"][0]["command"], command) << "confirming dispatches the very command";
  EXPECT_EQ(dialog["actions"][1]["command"]["type"], "ui.cancel_confirm");

  // This preview holds nothing but the target level, so the costs of 4, 1 and 6 in the description
  // come from the dialog's own defaults.
  const Value bare = StorageViewModel::rack_confirm(Value{{"target_level", 2}}, 1, command);
  EXPECT_EQ(bare["title"], "加固晒棚到2级");
  EXPECT_EQ(bare["emphasis"][1], "2级");
  EXPECT_EQ(bare["actions"][0]["description"], "消耗柴草木料×4、布料×1、劳力×6");
}

TEST(StorageViewModelTest, ProcessingDialogNamesInputsFuelAndTime) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  const Value command{{"type", "storage.start_processing"}, {"recipe_id", "dry_sweet_potato"}};
  // The input mixes a real item with the fuel entry, which the dialog names with a fixed word and
  // explains in a closing sentence.
  const Value preview{{"available", true},
                      {"recipe_name", "红薯晾晒"},
                      {"body", "把红薯切片上架。"},
                      {"input", {{"sweet_potato", 15}, {"fuel", 1}}},
                      {"output", {{"dried_sweet_potato", 5}}},
                      {"processing_minutes", 135}};
  const Value dialog = StorageViewModel::processing_confirm(preview, command);
  EXPECT_EQ(dialog["title"], "红薯晾晒");
  // The 135 processing minutes go through the same hour-and-minute wording as TimeTexts checks.
  EXPECT_THAT(dialog["emphasis"], ElementsAre("红薯晾晒", "2时15分"));
  // The potato's name is looked up, not written out, so a change of its display name does not
  // break the cost checks below.
  const std::string potato = PlayerFacingNames::name_of("sweet_potato");
  EXPECT_EQ(dialog["actions"][0]["description"], potato + "×15、柴×1");
  EXPECT_THAT(get_string(dialog, "body"), ::testing::EndsWith("翻晒越快。 柴火可用柴炭或柴草。"));

  Value no_fuel = preview;
  // The key stays but its amount is 0. The cost list then drops the fuel, while the sentence on
  // what can serve as fuel remains in the body.
  no_fuel["input"]["fuel"] = 0;
  const Value d2 = StorageViewModel::processing_confirm(no_fuel, command);
  EXPECT_EQ(d2["actions"][0]["description"], potato + "×15");
  EXPECT_THAT(get_string(d2, "body"), ::testing::EndsWith(" 柴火可用柴炭或柴草。"))
      << "fuel named, even at 0";
}

// A real batch dries to the end: the popup names the batch itself, not the
// store's newest log line.
TEST(StorageViewModelTest, FinishedBatchesAreNamedByTheirOwnNames) {
  auto hub = new_hub();
  // Stocks the potatoes and wood and raises the rack to level 2, so that the start command below
  // is accepted. The assertion stops the test here if that setup fails.
  ASSERT_TRUE(hub->apply_effects(Value{{"inventory_change", {{"sweet_potato", 30}, {"wood_bundle", 10}}},
                                       {"storage_change", {{"drying_rack_level", 2}}}}));
  const Value start{{"type", "storage.start_processing"},
                    {"recipe_id", "dry_sweet_potato"},
                    {"item_id", "sweet_potato"},
                    {"source_purpose", "free"}};
  ASSERT_TRUE(get_bool(hub->dispatch(start), "success"));
  // The queue is kept as a value from before time moves on. Finished batches are found by
  // comparing this earlier list with a later one, so it must not change with the game.
  const Value seen = StorageViewModel::queue_entries(*hub->snapshot_for_screen("storage"));
  ASSERT_EQ(seen.size(), 1u);
  const std::string batch_name = get_string(seen[0], "name");
  ASSERT_FALSE(batch_name.empty());

  // Comparing a list with itself finds nothing finished, since each batch is still in the queue.
  EXPECT_TRUE(StorageViewModel::finished_names(seen, seen).empty());
  // Moves the clock by 4 shichen, enough for this batch to leave the queue.
  ASSERT_TRUE(hub->apply_effects(Value{{"time_change", {{"shichen", 4}}}}));
  const Value& after = *hub->snapshot_for_screen("storage");
  const Value now = StorageViewModel::queue_entries(after);
  EXPECT_TRUE(now.empty());
  const std::vector<std::string> names = StorageViewModel::finished_names(seen, now);
  // The batch was in the earlier list and is gone from the later one, so it counts as finished,
  // and its name comes from the earlier entry.
  EXPECT_THAT(names, ElementsAre(batch_name));
  const Value popup = StorageViewModel::harvest_popup(names);
  EXPECT_EQ(popup["title"], "晒制落成");
  EXPECT_THAT(get_string(popup, "body"), ::testing::StartsWith(batch_name + "晒透入仓"));
  EXPECT_EQ(popup["actions"][0]["command"]["type"], "ui.dismiss_harvest");

  // Against an empty later list both batches are finished. The one with an empty name gets the
  // general label "仓储加工" so the popup has something to call it.
  const Value two = Value::array({Value{{"id", "a"}, {"name", ""}}, Value{{"id", "b"}, {"name", "薯干"}}});
  EXPECT_THAT(StorageViewModel::finished_names(two, Value::array()), ElementsAre("仓储加工", "薯干"));
  // With no finished names the result is null, not a popup with an empty body, which lets a caller
  // tell that there is nothing to show.
  EXPECT_TRUE(StorageViewModel::harvest_popup({}).is_null());
}

}  // namespace
}  // namespace tv
