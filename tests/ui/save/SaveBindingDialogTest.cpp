// The save-binding dialog after a sign-in with the local mock platform: asked
// only of a guest game that was played, what it offers with cloud save off and
// on, binding the guest game into the account's slot 1 (the slot that is then
// played), postponing, and the back key.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Md5.h"
#include "engine/gfx/Label.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/gameplay/core/Chapter1InitialState.h"
#include "ui/platform/PlatformAdapter.h"
#include "ui/platform/PlatformResult.h"
#include "ui/platform/PlatformService.h"
#include "ui/platform/adapters/MockPlatformAdapter.h"
#include "ui/routing/RouterFixture.h"
#include "ui/save/SaveBindingDialog.h"

namespace tv::ui::test {
namespace {

// A back-end whose archive list answers only when the test says so.
class LateListAdapter final : public PlatformAdapter {
 public:
  // The slot belongs to the test and must outlive the adapter, which writes the waiting callback
  // through this pointer.
  explicit LateListAdapter(Done* held) : held_(held) {}
  void setup(const Value&) override {}
  bool is_available() const override { return true; }
  Value initialize(const Value&) override { return PlatformResult::ok(); }
  void login(const Value&, Done done) override {
    // The account is stored before the callback runs, so a caller that asks for the current
    // account from inside it already finds the sign-in.
    account_ = Value{{"logged_in", true}, {"open_id", "late_open_id"}};
    done(PlatformResult::ok("完成", account_));
  }
  Value get_current_account() override { return PlatformResult::ok("完成", account_); }
  Value logout() override { return PlatformResult::ok(); }
  Value start_compliance(const std::string&) override { return PlatformResult::ok(); }
  Value get_compliance_status() override { return PlatformResult::ok(); }
  Value open_rep_url(const std::string&) override { return PlatformResult::ok(); }
  Value set_analytics_user(const std::string&) override { return PlatformResult::ok(); }
  Value clear_analytics_user() override { return PlatformResult::ok(); }
  Value track_event(const std::string&, const Value&) override { return PlatformResult::ok(); }
  void create_archive(const Value&, const Value&, Done done) override { done(PlatformResult::ok()); }
  // Nothing is answered here. The callback is moved out to the test, which calls it when it likes;
  // a second request would replace the first.
  void list_archives(Done done) override { *held_ = std::move(done); }
  void download_archive(const std::string&, const std::string&, Done done) override {
    done(PlatformResult::ok());
  }
  void update_archive(const std::string&, const Value&, const Value&, Done done) override {
    done(PlatformResult::ok());
  }
  void delete_archive(const std::string&, Done done) override { done(PlatformResult::ok()); }
  std::string adapter_name() const override { return "late"; }

 private:
  Done* held_;
  Value account_{{"logged_in", false}};
};

// The two configs differ in cloud save alone, so a difference in what the dialog offers comes from
// that switch.
Value mock_config(bool cloud) {
  return Value{{"profile", "editor_dev"},
               {"gameplay_build_profile", "android_demo"},
               {"platform_enabled", true},
               {"privacy_gate_enabled", true},
               {"tap_client_id", "test-id"},
               {"tap_client_token", "test-token"},
               {"tap_region", "CN"},
               {"tap_login_enabled", true},
               {"require_login_for_gameplay", true},
               {"tap_compliance_enabled", false},
               {"cloud_save_enabled", cloud}};
}

class SaveBindingDialogTest : public RouterFixture {
 protected:
  // Declaring the constructor below takes away the implicit default one, which TEST_F needs to
  // build the fixture.
  SaveBindingDialogTest() = default;
  explicit SaveBindingDialogTest(gfx::Size2i phone) : RouterFixture(phone) {}
  // Without the platform flag the base's own set-up is used, which gives a guest game. Tests raise
  // the flag and restart to come back through here with a platform that signs in.
  void before_router() override {
    if (with_platform) {
      const std::filesystem::path path = h.user_dir().file("platform_config.json");
      std::ofstream(path) << compact_json(mock_config(cloud));
      // The two runtime flags always swap together: {false, true} for the local mock, {true,
      // false} for the Android road, where the factory below supplies the adapter.
      auto service =
          std::make_unique<PlatformService>(PlatformConfig::Runtime{late_list, !late_list}, path.string());
      if (late_list) {
        // The lambda captures the address of the fixture's slot, so an adapter made later by the
        // factory still hands its callback to this test.
        PlatformAdapter::Done* held = &held_list;
        service->set_android_adapter_factory([held] { return std::make_unique<LateListAdapter>(held); });
      }
      // Consent comes after the factory is set, so the service has it in place before it may go on
      // to sign in.
      service->accept_privacy();
      PlatformService* platform = h.tree().root()->add_child(std::move(service));
      // As the app wires them: the session follows the account's sign-in.
      auto wired = std::make_unique<GameSession>();
      wired->set_platform(platform->session_platform());
      h.tree().root()->add_child(std::move(wired));
      return;
    }
    RouterFixture::before_router();
  }
  /// A guest game with a known seed played into its second day, then the boot that signs in.
  void boot_with_guest_save(bool cloud_on) {
    // The seed serves as a mark: a game found later with 3333 is this guest's game and not a fresh
    // one.
    session->reset_chapter1(Value{{"weather_seed", 3333}});
    // The waking story first: the night's rest waits for it.
    session->center()->dispatch(Value{{"type", "mainline.consume_story"}});
    // This rest carries the game from day 1 to day 2, the day the dialog later quotes. A refused
    // action would leave nothing to inherit, so it stops the set-up.
    ASSERT_TRUE(get_bool(session->center()->dispatch(
                             Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}}),
                         "success"));
    // The restart builds the session anew, so only what has reached the disk is still there after
    // it.
    ASSERT_TRUE(session->persist_current());
    // The flags are read while the app is being wired, so they must be set before restart().
    with_platform = true;
    cloud = cloud_on;
    restart();
  }

  // Asked of the router each time and not kept, since the dialog goes away during the tests; null
  // when none is open.
  SaveBindingDialog* dialog() const { return router->save_binding_dialog(); }
  // Takes the button's node name, not its text, and looks it up by its full path in the dialog, so
  // moving the buttons in the tree breaks these taps. Gives false when no dialog is open.
  bool tap_choice(const char* node) {
    return dialog() != nullptr &&
           h.tap(dialog()->get_node_as<gfx::Control>(
               std::string("CenterContainer/PanelContainer/MarginContainer/VBoxContainer/"
                           "ButtonsVBox/") +
               node));
  }
  // Despite the name these are node names, in the order of the dialog's list. With no dialog the
  // list is empty, so a comparison fails plainly and does not crash.
  std::vector<std::string> choice_titles() const {
    std::vector<std::string> names;
    if (dialog() != nullptr)
      for (ActionChoiceButton* b : dialog()->buttons()) names.push_back(b->name());
    return names;
  }
  // The account's folder is named by the hash of its open id, and the binding always lands in
  // slot_01 inside it.
  std::filesystem::path account_slot1() const {
    return h.user_dir().file("saves/tap_" + md5_hex(MockPlatformAdapter::TEST_OPEN_ID) +
                             "/slot_01/chapter1_save.json");
  }

  // These switches take effect at the next restart(), not when they are set.
  bool with_platform = false;
  bool cloud = false;
  bool late_list = false;  // the Android road with a back-end that answers late
  PlatformAdapter::Done held_list;
};

TEST_F(SaveBindingDialogTest, ANewPlayersFirstSignInAsksNothing) {
  with_platform = true;
  restart();  // empty user data: the first launch
  // Checked first, since a missing dialog would prove nothing if the sign-in itself had not
  // happened.
  EXPECT_TRUE(router->boot_gate()->state().logged_in);
  h.frame();
  EXPECT_EQ(dialog(), nullptr) << "no game was played, so there is nothing to inherit";
  EXPECT_FALSE(h.find_text(SaveBindingDialog::TITLE_TEXT, true));
  EXPECT_NE(session->save_path().find("tap_"), std::string::npos) << "the account's own slot is played";
  EXPECT_EQ(route(), "main_menu");
}

TEST_F(SaveBindingDialogTest, BindingPlaysTheAccountsSlotOneWhereTheGuestGameWent) {
  boot_with_guest_save(false);
  ASSERT_NE(dialog(), nullptr) << "offered right after the sign-in";
  EXPECT_EQ(dialog()->openid_hash(), md5_hex(MockPlatformAdapter::TEST_OPEN_ID));
  EXPECT_THAT(choice_titles(), ::testing::ElementsAre("BindButton", "PostponeButton"));
  EXPECT_TRUE(h.find_text("本地游客进度 - 求生天数: 2天", true)) << "the day the guest reached";
  EXPECT_FALSE(h.find_text("云端云存档", true)) << "no cloud line with cloud save off";
  // Another slot was made active meanwhile: the copy still goes to slot 1, and slot 1 is played.
  session->select_slot("slot_02");
  ASSERT_TRUE(tap_choice("BindButton"));
  EXPECT_TRUE(h.find_text(SaveBindingDialog::MSG_BOUND, true));
  EXPECT_THAT(choice_titles(), ::testing::ElementsAre("ContinueButton"));
  EXPECT_TRUE(std::filesystem::exists(account_slot1()));
  // Three things must agree after the binding: the active slot is back from slot_02 to slot_01,
  // the router and the session hold the same game, and that game carries the guest's seed.
  EXPECT_EQ(session->active_slot_id(), "slot_01");
  EXPECT_EQ(router->game_data_center(), session->center());
  EXPECT_EQ(Chapter1InitialState::weather_seed_of(router->game_data_center()->state()), 3333);
  EXPECT_TRUE(get_bool(dialog()->last_operation_result(), "ok"));
  // A finished binding does not close the dialog: it shows its outcome with a single button, and
  // the tap on that button ends it.
  ASSERT_TRUE(tap_choice("ContinueButton"));
  h.frame();
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(route(), "main_menu");
}

// On a 720 phone each choice's words keep the card's width: the cost goes under them instead of
// standing in a column of its own that left the title and its line a few characters a row.
class SaveBindingDialogPhoneTest : public SaveBindingDialogTest {
 protected:
  SaveBindingDialogPhoneTest() : SaveBindingDialogTest(ScreenHarness::PHONE_SMALL) {}
};

TEST_F(SaveBindingDialogPhoneTest, EachChoiceReadsInAFewWholeLines) {
  boot_with_guest_save(true);
  ASSERT_NE(dialog(), nullptr);
  // Line counts depend on the width each label is given, so the layout gets its frames before
  // anything is measured.
  h.frames(2);
  ASSERT_EQ(choice_titles().size(), 3u);
  for (ActionChoiceButton* b : dialog()->buttons()) {
    auto* title = b->get_node_as<gfx::Label>("Margin/HBox/TextVBox/TitleLabel");
    auto* desc = b->get_node_as<gfx::Label>("Margin/HBox/TextVBox/DescLabel");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(title->line_count(), 1) << title->text() << " in " << title->size().x;
    EXPECT_LE(desc->line_count(), 2) << desc->text() << " in " << desc->size().x;
    // Each card must lie between 0 and the phone's height of 1280, so three cards with wrapped
    // text still fit.
    const gfx::Rect2 r = b->global_rect();
    EXPECT_GE(r.pos.y, 0) << b->name();
    EXPECT_LE(r.end().y, 1280) << b->name() << " stays on the screen";
  }
  EXPECT_TRUE(h.find_text("绑定", true));
  EXPECT_TRUE(h.find_text("稍后", true));
}

TEST_F(SaveBindingDialogTest, PostponingKeepsTheGuestGameAndCopiesNothing) {
  boot_with_guest_save(false);
  ASSERT_NE(dialog(), nullptr);
  // Kept to compare the object itself: postponing must leave the very same game in play, not an
  // equal one loaded again.
  GameDataCenter* guest = session->center();
  ASSERT_TRUE(tap_choice("PostponeButton"));
  h.frame();
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(account_slot1()));
  EXPECT_EQ(session->center(), guest);
  EXPECT_NE(session->save_path().find("unbound"), std::string::npos);
}

TEST_F(SaveBindingDialogTest, WithCloudOnAndNoArchiveTheDownloadIsOfferedDisabled) {
  boot_with_guest_save(true);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_THAT(choice_titles(), ::testing::ElementsAre("BindButton", "CloudButton", "PostponeButton"));
  EXPECT_TRUE(h.find_text("云端云存档 - 无存盘", true));
  EXPECT_THAT(h.texts_outside_screen(), ::testing::IsEmpty());
  EXPECT_NE(h.screenshot("save_binding_dialog"), "");
  // The list runs bind, cloud, postpone, so index 1 is the cloud choice. It is shown but locked,
  // as there is no archive to fetch.
  EXPECT_TRUE(dialog()->buttons()[1]->is_locked());
  // The back key closes the dialog first, and only the dialog.
  router->handle_system_back();
  h.frame();
  EXPECT_EQ(dialog(), nullptr);
  // The same key press must not pass through to the menu beneath and open its dialog as well.
  EXPECT_EQ(router->progress_reset_dialog(), nullptr);
  EXPECT_EQ(route(), "main_menu");
}

TEST_F(SaveBindingDialogTest, OpeningARouteDirectlyAsksNoBindingQuestion) {
  // Set before the boot, because the restart inside it is what opens the route.
  initial_route = "inventory";
  boot_with_guest_save(false);
  EXPECT_EQ(route(), "inventory");
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_NE(session->save_path().find("unbound"), std::string::npos) << "the guest game stays";
}

TEST_F(SaveBindingDialogTest, AnArchiveListArrivingAfterTheDialogClosedTouchesNothing) {
  late_list = true;
  boot_with_guest_save(true);
  ASSERT_NE(dialog(), nullptr) << router->boot_gate()->platform_status().dump();
  // A filled slot proves that the dialog has asked for the list and is still waiting; until the
  // answer comes it offers no buttons.
  ASSERT_TRUE(held_list) << "the dialog waits for the list";
  EXPECT_TRUE(dialog()->buttons().empty());
  router->handle_system_back();
  h.frame();
  ASSERT_EQ(dialog(), nullptr);
  // The answer comes when the dialog that asked is gone, so the callback must cope without it. An
  // empty archive list is a normal, successful answer.
  held_list(PlatformResult::ok("完成", Value{{"archives", Value::array()}}));
  h.frame();
  EXPECT_EQ(route(), "main_menu");
}

}  // namespace
}  // namespace tv::ui::test
