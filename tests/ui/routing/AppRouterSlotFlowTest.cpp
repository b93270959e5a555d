// The menu's ways into a slot: the save-slot dialog on Start and Continue, a
// new game in another slot, continuing each slot, and an old save that must
// restart its chapter (backed up once, however often the player looks).

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ui/gameplay/core/Chapter1InitialState.h"
#include "ui/gameplay/core/GameSaveCodec.h"
#include "ui/routing/MenuOverlayHost.h"
#include "ui/routing/RouterFixture.h"
#include "ui/save/SaveSlotDialog.h"

namespace tv::ui::test {
namespace {

class AppRouterSlotFlowTest : public RouterFixture {
 protected:
  std::filesystem::path slot_file(const char* slot) const {
    return h.user_dir().file(std::string("saves/unbound/") + slot + "/chapter1_save.json");
  }
  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  int64_t seed() const { return Chapter1InitialState::weather_seed_of(router->game_data_center()->state()); }
  bool start_enabled() const {
    auto* start = dynamic_cast<gfx::Button*>(router->current_screen()->find_child("StartButton", true));
    return start != nullptr && !start->disabled();
  }
};

TEST_F(AppRouterSlotFlowTest, TheDialogListsTheThreeSlotsAndCancelGivesTheMenuBack) {
  session->persist_current();
  ASSERT_TRUE(h.tap_text("开始游戏"));
  ASSERT_NE(router->save_slot_dialog(), nullptr);
  EXPECT_TRUE(h.find_text(SaveSlotDialog::BODY_NEW));
  EXPECT_TRUE(h.find_text("第1日 · 0分钟 · ", true));  // slot 1 holds the save
  EXPECT_TRUE(h.find_text("续写"));
  const std::vector<std::string> texts = h.visible_texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), SaveSlotDialog::EMPTY_SLOT_TEXT), 2);
  EXPECT_FALSE(start_enabled()) << "the menu is blocked under the dialog";
  EXPECT_THAT(h.texts_outside_screen(), ::testing::IsEmpty());
  EXPECT_NE(h.screenshot("save_slot_dialog"), "");
  // Start, Continue and Quit asked for while it is open do nothing.
  router->continue_game_from_menu();
  router->quit_from_menu();
  EXPECT_NE(router->save_slot_dialog(), nullptr);
  EXPECT_EQ(router->progress_reset_dialog(), nullptr);
  ASSERT_TRUE(h.tap_text(SaveSlotDialog::CANCEL_TEXT));
  EXPECT_FALSE(router->menu_overlay_host()->is_open());
  EXPECT_EQ(route(), "main_menu");
  EXPECT_TRUE(start_enabled());
  ASSERT_TRUE(h.tap_text("继续游戏"));
  EXPECT_TRUE(h.find_text(SaveSlotDialog::BODY_CONTINUE));
}

TEST_F(AppRouterSlotFlowTest, EachSlotKeepsItsOwnGameAndContinueFindsIt) {
  session->reset_chapter1(Value{{"weather_seed", 1111}});
  router->main_menu_start_options = Value{{"weather_seed", 2222}};
  // A new game in the empty slot 2 starts at once and leaves slot 1 alone.
  ASSERT_TRUE(h.tap_text("开始游戏"));
  ASSERT_TRUE(pick_slot(2));
  EXPECT_EQ(route(), "headphone_hint");
  EXPECT_EQ(session->active_slot_id(), "slot_02");
  EXPECT_TRUE(std::filesystem::exists(slot_file("slot_02")));
  EXPECT_EQ(seed(), 2222);

  router->enter_main_menu();
  h.frame();
  ASSERT_TRUE(h.tap_text("继续游戏"));
  ASSERT_TRUE(pick_slot(1));
  EXPECT_EQ(route(), "world_hub");
  EXPECT_EQ(session->active_slot_id(), "slot_01");
  EXPECT_EQ(seed(), 1111);

  // Continuing the slot already active keeps its hub as it is.
  GameDataCenter* hub = router->game_data_center();
  router->enter_main_menu();
  h.frame();
  ASSERT_TRUE(h.tap_text("继续游戏"));
  ASSERT_TRUE(pick_slot(1));
  EXPECT_EQ(router->game_data_center(), hub);

  router->enter_main_menu();
  h.frame();
  ASSERT_TRUE(h.tap_text("继续游戏"));
  ASSERT_TRUE(pick_slot(2));
  EXPECT_EQ(route(), "world_hub");
  EXPECT_EQ(seed(), 2222);
}

TEST_F(AppRouterSlotFlowTest, ANewGameOverASlotsSaveAsksAndCancelKeepsThatSlotActive) {
  session->select_slot("slot_03");
  session->persist_current();
  session->select_slot("slot_01");
  router->set_game_data_center(session->center());
  ASSERT_TRUE(h.tap_text("开始游戏"));
  ASSERT_TRUE(pick_slot(3));
  EXPECT_EQ(dialog_title(), "抹去旧账？");
  ASSERT_TRUE(h.tap_text("取消"));
  EXPECT_EQ(route(), "main_menu");
  EXPECT_EQ(session->active_slot_id(), "slot_03");
  EXPECT_EQ(router->game_data_center(), session->center());
}

TEST_F(AppRouterSlotFlowTest, AnOldSaveIsBackedUpOnceBeforeTheChapterRestarts) {
  const Value old_save{{"version", 5}, {"state", Value{{"day", 17}}}};
  ASSERT_TRUE(get_bool(session->save_record_to_slot("slot_01", old_save), "ok"));
  const std::filesystem::path file = slot_file("slot_01");
  const std::filesystem::path backup =
      h.user_dir().file("saves/unbound/slot_01/chapter1_save.prereset.bak.json");
  const std::string old_text = read(file);

  ASSERT_TRUE(h.tap_text("继续游戏"));
  ASSERT_TRUE(pick_slot(1));
  EXPECT_EQ(dialog_title(), GameSaveCodec::RESET_TITLE);
  EXPECT_TRUE(h.find_text("旧档已备份为 .prereset.bak.json", true));
  EXPECT_TRUE(h.find_text("确认重开本章"));
  EXPECT_THAT(h.texts_outside_screen(), ::testing::IsEmpty());
  EXPECT_NE(h.screenshot("progress_reset_dialog"), "");
  ASSERT_TRUE(std::filesystem::exists(backup));
  EXPECT_EQ(read(backup), old_text);
  ASSERT_TRUE(h.tap_text("取消"));
  EXPECT_EQ(route(), "main_menu");

  // The fresh chapter is written over the old file; a second look keeps the backup.
  session->persist_current();
  ASSERT_NE(read(file), old_text);
  ASSERT_TRUE(h.tap_text("继续游戏"));
  ASSERT_TRUE(pick_slot(1));
  EXPECT_EQ(read(backup), old_text);
  ASSERT_TRUE(h.tap_text("确认重开本章"));
  EXPECT_EQ(route(), "world_hub");
  EXPECT_TRUE(router->history_stack().empty());
}

}  // namespace
}  // namespace tv::ui::test
