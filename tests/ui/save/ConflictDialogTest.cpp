// The cloud-conflict dialog: what each side's column says, a set-up given
// before the dialog is shown, and, in play with the mock cloud, a newer cloud
// save offered, taken or declined, with what the player is told.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "services/cloud/CloudSaveCoordinator.h"
#include "services/save/SaveRepository.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/platform/PlatformService.h"
#include "ui/routing/RouterFixture.h"
#include "ui/save/ConflictDialog.h"

namespace tv::ui::test {
namespace {

// Ids with a name of their own get it, and two ids may share one. An empty route has its own
// wording. In any other id the word "route" is replaced wherever it stands, so "route_c_route"
// becomes "流派_c_流派", while "farming" has nothing to replace and comes back unchanged.
TEST(ConflictDialogTest, RouteAndTimeLabels) {
  const std::pair<const char*, const char*> routes[] = {
      {"route_a", "开局流派"}, {"chapter1_flow", "开局流派"},    {"route_b", "资源流派"},
      {"", "未踏出村"},        {"route_c_route", "流派_c_流派"}, {"farming", "farming"}};
  for (const auto& [route, label] : routes) EXPECT_EQ(ConflictDialog::route_label(route), label) << route;
  EXPECT_EQ(ConflictDialog::time_label(0), "无记录");
  // The expected text is the UTC reading of 1700000000, so a label made in the machine's own time
  // zone would fail here on most machines.
  EXPECT_EQ(ConflictDialog::time_label(1700000000), "2023-11-14T22:13:20");
}

TEST(ConflictDialogTest, ASetUpBeforeShowingIsCopiedAndShownOnceReady) {
  ScreenHarness h;
  // 125 seconds must read as 2 minutes, since only whole minutes are shown. The cloud side below
  // leaves out both its play time and its update time, which must read as 0 minutes and as no
  // record.
  Value local{{"day", 12}, {"route", "route_a"}, {"playtime_seconds", 125}, {"updated_at", 1700000000}};
  Value cloud{{"day", 9}, {"route", "route_b"}};
  auto dialog = std::make_unique<ConflictDialog>();
  // The values arrive while the dialog is not yet in the tree, so it has to keep them until its
  // labels can be filled.
  dialog->setup(local, cloud, Value{{"uuid", "u1"}});
  local["day"] = 99;  // the caller's later change does not reach it
  // The harness takes ownership here; the raw pointer is for looking at the dialog afterwards.
  ConflictDialog* shown = h.mount(std::move(dialog));
  h.frame();
  for (const char* text :
       {"本地天数: 12天", "本地流派: 开局流派", "本地时长: 2分钟", "本地时间: 2023-11-14T22:13:20",
        "云端天数: 9天", "云端流派: 资源流派", "云端时长: 0分钟", "云端时间: 无记录"})
    EXPECT_TRUE(h.find_text(text)) << text;
  EXPECT_TRUE(h.find_text(ConflictDialog::BODY_TEXT));
  EXPECT_EQ(get_string(shown->cloud_archive(), "uuid"), "u1");
  int later = 0;
  shown->dismiss_selected.connect([&] { ++later; });
  ASSERT_TRUE(h.tap_text("暂不处理"));
  EXPECT_EQ(later, 1);
  EXPECT_TRUE(h.overlapping_texts().empty());
  EXPECT_TRUE(h.texts_outside_screen().empty());
  EXPECT_NE(h.screenshot("conflict_dialog"), "");
}

// The app as it boots with cloud save on: the mock platform signs in, the
// session follows the account and hands its saves to the coordinator.
class CloudChoiceTest : public RouterFixture {
 protected:
  void before_router() override {
    const std::filesystem::path path = h.user_dir().file("platform_config.json");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the service below is given its path.
    std::ofstream(path) << compact_json(Value{{"profile", "editor_dev"},
                                              {"platform_enabled", true},
                                              {"privacy_gate_enabled", true},
                                              {"tap_client_id", "test-id"},
                                              {"tap_client_token", "test-token"},
                                              {"tap_region", "CN"},
                                              {"tap_login_enabled", true},
                                              {"require_login_for_gameplay", true},
                                              {"tap_compliance_enabled", false},
                                              {"cloud_save_enabled", true}});
    auto service = std::make_unique<PlatformService>(PlatformConfig::Runtime{false, true}, path.string());
    // The config turns the privacy gate on, so consent is given here, before the router boots and
    // signs in.
    service->accept_privacy();
    platform = h.tree().root()->add_child(std::move(service));
    cloud = h.tree().root()->add_child(std::make_unique<CloudSaveCoordinator>());
    // The session gets its platform and its coordinator before it joins the tree, so it never
    // stands there half wired.
    auto wired = std::make_unique<GameSession>();
    wired->set_platform(platform->session_platform());
    wired->set_cloud_sync(cloud);
    h.tree().root()->add_child(std::move(wired));
  }
  /// In play, synced once; then another device saves day `day` to this slot's
  /// archive, and the app loses focus (which uploads).
  void play_while_the_cloud_moves_on(int64_t day) {
    router->enter_gameplay_home();
    h.frames(20);
    ASSERT_EQ(route(), "world_hub");
    Value answer;
    // This first upload gives the cloud a copy both sides agree on. The answer is read on the next
    // line, which works only because the callback runs before the call returns.
    cloud->upload_local_to_cloud(true, Value::object(), [&](const Value& r) { answer = r; });
    ASSERT_TRUE(get_bool(answer, "ok")) << answer.dump();
    Value save = session->save_current();
    // The day is held in two places in the state; both are changed so that the edited save agrees
    // with itself.
    save["state"]["day"] = day;
    save["state"]["calendar_clock"]["absolute_day"] = day;
    // The summary is made from the edited save, so the archive's description and its content name
    // the same day.
    Value meta = SaveRepository::summary_from_save(SaveRepository::ensure_save_envelope(save));
    meta["slot_id"] = "slot_01";
    // Writing straight to the platform goes round the coordinator, which is how the change comes
    // to look like another device's.
    platform->update_archive("mock_cloud_slot_01", meta, save, [&](const Value& r) { answer = r; });
    ASSERT_TRUE(get_bool(answer, "ok")) << answer.dump();
    session->on_focus_lost();
    h.frames(3);
  }
  // Reads the game being played, not the file on disk; a state without a day counts as day 1.
  int64_t live_day() const { return get_int(router->game_data_center()->state(), "day", 1); }

  // Both nodes are owned by the tree; these pointers only refer to them.
  PlatformService* platform = nullptr;
  CloudSaveCoordinator* cloud = nullptr;
};

TEST_F(CloudChoiceTest, ANewerCloudSaveIsOfferedAndTakingItPlaysIt) {
  play_while_the_cloud_moves_on(8);
  ASSERT_NE(router->conflict_dialog(), nullptr) << "the player is offered the newer cloud save";
  EXPECT_TRUE(h.find_text("本地天数: 1天"));
  EXPECT_TRUE(h.find_text("云端天数: 8天"));
  EXPECT_TRUE(h.texts_outside_screen().empty());
  EXPECT_NE(h.screenshot("conflict_dialog_newer_cloud"), "");
  // Counted before the tap, so a larger number afterwards shows that the page was set up again
  // with the loaded game.
  const size_t setups = shown()->setups.size();
  ASSERT_TRUE(h.tap_text("使用云端并覆盖本地"));
  h.frames(20);
  EXPECT_EQ(router->conflict_dialog(), nullptr);
  EXPECT_EQ(live_day(), 8);
  // Read back from the disk, so a load that changed only the game in memory would fail here.
  EXPECT_EQ(get_int(dict_ref(SaveRepository::read_save_file(session->save_path()), "save")["state"], "day"),
            8)
      << "the slot's file holds it";
  EXPECT_TRUE(h.find_text(ConflictDialog::OUTCOME_CLOUD_LOADED));
  ASSERT_EQ(route(), "world_hub");
  EXPECT_GT(shown()->setups.size(), setups) << "the page reads the loaded game";
}

TEST_F(CloudChoiceTest, DecliningKeepsTheLocalGameSaysSoAndIsNotAskedAgain) {
  play_while_the_cloud_moves_on(8);
  ASSERT_NE(router->conflict_dialog(), nullptr);
  ASSERT_TRUE(h.tap_text("暂不处理"));
  h.frames(10);
  EXPECT_EQ(router->conflict_dialog(), nullptr);
  EXPECT_EQ(live_day(), 1);
  EXPECT_TRUE(h.find_text(ConflictDialog::OUTCOME_DISMISSED));
  EXPECT_NE(h.screenshot("conflict_dialog_declined"), "");
  EXPECT_EQ(route(), "world_hub");
  // The same trigger that brought the dialog up the first time, with the cloud save unchanged
  // since it was declined.
  session->on_focus_lost();
  h.frames(3);
  EXPECT_EQ(router->conflict_dialog(), nullptr) << "the same cloud save is not offered twice";
}

}  // namespace
}  // namespace tv::ui::test
