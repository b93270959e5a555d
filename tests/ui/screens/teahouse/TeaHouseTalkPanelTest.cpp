// The hall's talk on the tea house's second page, in a real game: the day's
// commission taken from available to completed by its cards (a choice whose
// goods are missing only explains), and, with the commissions switched off,
// no card but the reputation actions, of which a locked one only explains.

#include "ui/screens/teahouse/TeaHouseTalkPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/harness/GameScreenFixture.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/screens/teahouse/TeaHouseScreen.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;

// Ends in a slash so that a card's own path can be appended directly. It spells out the whole node
// chain, so renaming or re-nesting a node on the way breaks the taps that use it.
constexpr const char* TALK =
    "TeaHouseScreen/MainScroll/ContentMargin/PageVBox/TeaHouseTalkPanel/Column/Body/";

// A file that cannot be read or parsed gives an empty object, not a failure here. A broken config
// therefore shows up only later, in the expectations of the test that asked for it.
Value release_all_on() {
  const auto text = files::read_text("res://config/release/internal_all_on.json");
  const auto parsed = text ? parse_json(*text) : std::nullopt;
  return parsed ? *parsed : Value::object();
}

class TeaHouseTalkPanelTest : public test::GameScreenFixture {
 protected:
  // The screen is still null when the test stopped before the page was opened.
  void TearDown() override {
    if (screen != nullptr) h.viewport().remove_child(screen);
  }
  // The game starts first, so the page is built on the given options. The log is cleared after the
  // page has settled, because a first visit sends roster.view_guest_book by itself; from here the
  // tests count commands from zero. A failed ASSERT leaves only this helper, and the calling test
  // runs on.
  void open(Value options) {
    start_game(options);
    screen = GameScreenFixture::open<TeaHouseScreen>();
    h.frames(3);
    sent.clear();
    ASSERT_TRUE(h.tap_text("茶馆闲话"));
    h.frames(2);
    ASSERT_EQ(screen->active_page(), "gossip");
  }
  bool sees(const std::string& text) const { return h.find_text(text, true) != nullptr; }
  // Looked up in the hub's state on each call, so a check after a tap sees what the command
  // stored, not what the card says.
  const Value& commission() const {
    return hub->state()["feature_progress"]["week4_tea_requests"]["runtime"]["active_commission"];
  }

  TeaHouseScreen* screen = nullptr;
};

// The steps depend on their order: the stored status goes from accepted to resolved to completed,
// and each tap needs the card the previous step left behind.
TEST_F(TeaHouseTalkPanelTest, TheDaysCommissionRunsFromAvailableToCompletedThroughItsCards) {
  open(Value{{"release_config", release_all_on()}});
  EXPECT_TRUE(sees("断粮的货郎"));
  EXPECT_TRUE(sees("待接"));
  EXPECT_TRUE(sees("茶馆闲话"));
  EXPECT_TRUE(h.texts_outside_screen().empty());
  EXPECT_TRUE(h.overlapping_texts().empty());
  h.screenshot("tea_house_talk_commission");

  ASSERT_TRUE(
      h.tap_path(std::string(TALK) + "TeaCommission/Column/CommissionActions/Action_tea_accept_request"));
  h.frames(2);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(get_string(sent[0], "type"), "tea.accept_request");
  EXPECT_EQ(get_string(commission(), "status"), "accepted");
  ASSERT_TRUE(screen->result_popup()->is_visible());
  ASSERT_TRUE(h.tap_text("知道了"));
  h.frames(2);

  // Two red potatoes are not in store: the choice explains and sends nothing.
  EXPECT_TRUE(sees("需红薯2份，仓中0份"));
  ASSERT_TRUE(h.tap_text("分两个红薯"));
  h.frames(2);
  EXPECT_TRUE(sees("眼下办不了"));
  EXPECT_TRUE(sees("物资尚未备齐"));
  // Still the one command from the acceptance; a refused choice that was dispatched would make it
  // two.
  EXPECT_EQ(sent.size(), 1u);
  ASSERT_TRUE(h.tap_text("知道了"));
  h.frames(2);

  ASSERT_TRUE(h.tap_text("指去县里粥棚"));
  h.frames(2);
  // The log was not cleared after the acceptance, so this choice is the second entry, sent[1].
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(get_string(sent[1], "choice_id"), "point_to_relief");
  EXPECT_EQ(get_string(commission(), "status"), "resolved");
  ASSERT_TRUE(h.tap_text("知道了"));
  h.frames(2);

  // Taken before the follow-up is heard, so the reward is checked as a gain of one whatever the
  // store held at the start.
  const int64_t salt = get_int(hub->state()["inventory"], "crude_salt");
  ASSERT_TRUE(h.tap_text("听取后续"));
  h.frames(2);
  EXPECT_EQ(get_string(commission(), "status"), "completed");
  EXPECT_EQ(get_int(hub->state()["inventory"], "crude_salt"), salt + 1);
  EXPECT_TRUE(sees("几日后，掌柜说货郎托人捎回一小包粗盐"));
  ASSERT_TRUE(h.tap_text("知道了"));
  h.frames(2);
  EXPECT_TRUE(sees("已了结"));
  EXPECT_EQ(h.find_text("听取后续"), nullptr) << "a completed commission offers nothing more";
}

TEST_F(TeaHouseTalkPanelTest, WithCommissionsOffOnlyTheTalkShowsAndALockedActionOnlyExplains) {
  open(Value::object());
  EXPECT_EQ(h.find_text("断粮的货郎"), nullptr);
  EXPECT_TRUE(sees("旧日骂名未散"));
  ASSERT_TRUE(h.tap_text("展示红薯成果"));
  h.frames(2);
  EXPECT_TRUE(sees("眼下办不了"));
  EXPECT_TRUE(sees("等红薯起垄后再说"));
  // Empty since open() cleared it, so neither the change of tab nor the locked card sent a
  // command.
  EXPECT_TRUE(sent.empty());
  ASSERT_TRUE(h.tap_text("知道了"));
  h.frames(2);
  // The counterpart to the locked card: an action that is open does send its command, and exactly
  // one.
  ASSERT_TRUE(h.tap_text("查看支持者"));
  h.frames(2);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(get_string(sent[0], "type"), "reputation.view_supporters");
  EXPECT_TRUE(screen->result_popup()->is_visible());

  // Back on the guest book, the talk is gone from view.
  ASSERT_TRUE(h.tap_text("知道了"));
  h.frames(2);
  ASSERT_TRUE(h.tap_text("来客簿"));
  h.frames(2);
  EXPECT_EQ(h.find_text("查看支持者"), nullptr);
  EXPECT_TRUE(sees("庄中铺位"));
}

}  // namespace
}  // namespace tv::ui
