// The account page: the masked open id, which buttons a player is offered in
// each account state and what each sends, and what update_state rewrites.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/gfx/TextFinder.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/screens/platform/AccountGateScreen.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Up to eight characters are shown whole; from nine on, the first four and last four stay, so
// "abcdefghi" loses only its e. The last row has nine characters but far more bytes, which shows
// that the count and the cuts go by character and never split one.
TEST(AccountGateScreen, MasksTheOpenId) {
  struct Row {
    const char* open_id;
    const char* shown;
  } rows[] = {{"", "未返回"},
              {"a", "a"},
              {"abcdefgh", "abcdefgh"},
              {"abcdefghi", "abcd...fghi"},
              {"mock_open_id_0001", "mock...0001"},
              {"玩家甲乙丙丁戊己庚", "玩家甲乙...丁戊己庚"}};
  for (const Row& r : rows) EXPECT_EQ(AccountGateScreen::masked_open_id(r.open_id), r.shown) << r.open_id;
}

// Writes down the page's signals in the order they come. The handlers hold a pointer to this
// object, so it must stay where it is and outlive every tap on the page it listens to.
struct Sent {
  std::vector<std::string> signals;
  void listen(AccountGateScreen* page) {
    page->login_requested.connect(page, [this] { signals.push_back("login"); });
    page->continue_requested.connect(page, [this] { signals.push_back("continue"); });
    page->rep_requested.connect(page, [this] { signals.push_back("rep"); });
    page->logout_requested.connect(page, [this] { signals.push_back("logout"); });
    // Kind and link are joined by a space, so a link that is not configured leaves "privacy " with
    // the space at its end.
    page->legal_requested.connect(page, [this](const std::string& kind, const std::string& url) {
      signals.push_back(kind + " " + url);
    });
  }
};

TEST(AccountGateScreen, OffersWhatTheAccountStateAllowsAndReportsEachTap) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  h.install_services();
  // The token is there only to prove that it never reaches the page; the search for "never-shown"
  // below relies on it.
  const Value links{{"privacy_policy_url", "https://example.com/privacy"},
                    {"user_agreement_url", "res://legal/user-agreement/index.html"},
                    {"tap_client_token", "never-shown"}};
  struct Row {
    const char* name;
    Value params;
    // The two lists need not name every button. A row with nothing in `offered` is not tapped, so
    // its `sent` must be empty too.
    std::vector<const char*> offered, absent;
    std::vector<std::string> sent;  // tapping `offered` in order
    std::vector<const char*> seen;
  } rows[] = {
      {"logged in",
       {{"platform_config", links},
        {"account", {{"logged_in", true}, {"open_id", "mock_open_id_0001"}, {"display_name", "烬原测试客"}}}},
       {"进入游戏", "TapTap 社区", "退出登录", "隐私政策", "用户协议"},
       {"TapTap 登录", "本地试玩"},
       {"continue", "rep", "logout", "privacy https://example.com/privacy",
        "agreement res://legal/user-agreement/index.html"},
       {"已登录：烬原测试客\nOpenID 摘要：mock...0001", AccountGateScreen::DEFAULT_STATUS, "继续", "非强制",
        "可重登"}},
      {"logged out, login required",
       {{"platform_config", links}, {"requires_login", true}, {"message", "请先登录。"}},
       {"TapTap 登录", "隐私政策", "用户协议"},
       {"本地试玩", "进入游戏", "退出登录"},
       {"login", "privacy https://example.com/privacy", "agreement res://legal/user-agreement/index.html"},
       {AccountGateScreen::LOGGED_OUT_TEXT, "请先登录。", "必需"}},
      {"logged out, local play allowed, no links configured",
       Value::object(),
       {"TapTap 登录", "本地试玩", "隐私政策", "用户协议"},
       {"进入游戏"},
       {"login", "continue", "privacy ", "agreement "},
       {"可跳过", "开发"}},
      {"logged in without a name",
       {{"account", {{"logged_in", true}, {"open_id", ""}, {"display_name", ""}}}},
       {},
       {"TapTap 登录"},
       {},
       {"已登录：TapTap 玩家\nOpenID 摘要：未返回"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto* page = h.mount(std::make_unique<AccountGateScreen>());
    page->setup(r.params);
    Sent sent;
    sent.listen(page);
    h.frames(2);
    // Contains compares whole texts, so the account line has to match as one text, with its line
    // break between name and id.
    for (const char* text : r.seen) EXPECT_THAT(h.visible_texts(), Contains(text));
    for (const char* text : r.absent) EXPECT_EQ(h.find_text(text), nullptr) << text;
    // The second argument also finds the words inside a longer text, so the token would be caught
    // in the middle of a line as well.
    EXPECT_EQ(h.find_text("never-shown", true), nullptr);
    EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
    EXPECT_THAT(h.overlapping_texts(), IsEmpty());
    if (std::string(r.name) == "logged in") h.screenshot("account_gate_screen");
    for (const char* text : r.offered) {
      // A missing button ends the test here, since the list of signals below would no longer match
      // the taps.
      ASSERT_TRUE(h.tap_text(text)) << text;
      h.frame();
    }
    // Comparing the whole list fails on a signal that is missing, doubled or out of order, not
    // just on a wrong one.
    EXPECT_EQ(sent.signals, r.sent);
    // Without this the next row would find the words of this row's page too, and its checks for
    // absent buttons would fail.
    h.viewport().remove_child(page);
  }
}

TEST(AccountGateScreen, UpdateStateRewritesTheTextsButKeepsTheButtons) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  h.install_services();
  // Shown without setup: an empty account, login not required.
  auto* page = h.mount(std::make_unique<AccountGateScreen>());
  h.frames(2);
  EXPECT_THAT(h.visible_texts(), Contains(AccountGateScreen::LOGGED_OUT_TEXT));
  EXPECT_NE(h.find_text("本地试玩"), nullptr);

  // update_state takes the account itself, while setup expects it under the key "account".
  page->update_state(Value{{"logged_in", true}, {"open_id", "abcdefghi"}, {"display_name", "沈家"}});
  h.frames(2);
  EXPECT_THAT(h.visible_texts(), Contains("已登录：沈家\nOpenID 摘要：abcd...fghi"));
  // Only a build shows the default line; the buttons stay those of the last build.
  EXPECT_THAT(h.visible_texts(), Not(Contains(AccountGateScreen::DEFAULT_STATUS)));
  // The account now says logged in, yet the login button is still offered, since update_state
  // leaves the buttons alone.
  EXPECT_NE(h.find_text("TapTap 登录"), nullptr);
  EXPECT_EQ(h.find_text("退出登录"), nullptr);

  // A rebuild from inside a button's own press leaves one set of buttons.
  Sent sent;
  sent.listen(page);
  // The pressed button is one of those the rebuild replaces, so setup runs while that button's
  // press is still being reported. The page has to survive this.
  page->login_requested.connect(page, [page] {
    page->setup(Value{{"account", {{"logged_in", true}, {"open_id", "x"}, {"display_name", "沈家"}}}});
  });
  ASSERT_TRUE(h.tap_text("TapTap 登录"));
  h.frames(2);
  EXPECT_THAT(sent.signals, ElementsAre("login"));
  EXPECT_EQ(h.find_text("TapTap 登录"), nullptr);
  ASSERT_TRUE(h.tap_text("退出登录"));
  h.frame();
  // The listeners were connected to the page before the rebuild and still hear the new button,
  // once per tap.
  EXPECT_THAT(sent.signals, ElementsAre("login", "logout"));
  h.viewport().remove_child(page);
}

// On a phone narrower than the design page each button's tag goes under its words: no words cut to "…".
TEST(AccountGateScreen, EveryButtonKeepsItsWordsWholeOnEachPhone) {
  for (const gfx::Size2i size : {ScreenHarness::PORTRAIT, ScreenHarness::PHONE_SMALL}) {
    // The screen size is fixed when the harness is built, so each phone gets a harness of its own.
    ScreenHarness h(size);
    TV_REQUIRE_SCREEN(h);
    h.install_services();
    const std::string phone = std::to_string(size.w) + "x" + std::to_string(size.h);
    auto* page = h.mount(std::make_unique<AccountGateScreen>());
    page->setup(Value{{"account", {{"logged_in", true}, {"open_id", "mock_open_id_0001"}}}});
    h.frames(3);
    // Collects the words themselves, so a failure prints which text was cut and not just that one
    // was.
    std::vector<std::string> cut;
    for (const gfx::SeenText& t : gfx::TextFinder::seen_texts(&h.viewport()))
      if (t.cut_by_control) cut.push_back(t.text);
    EXPECT_THAT(cut, IsEmpty()) << phone;
    h.screenshot("account_gate_" + phone);
    // The tag still reads beside its button's words.
    EXPECT_NE(h.find_text("继续"), nullptr) << phone;
    EXPECT_TRUE(h.tap_text("合规通过后进入沈家旧屋")) << phone;
    h.viewport().remove_child(page);
  }
}

}  // namespace
}  // namespace tv::ui
