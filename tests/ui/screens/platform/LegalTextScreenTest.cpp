// The legal text page: how a packaged page becomes plain text, what the page
// shows for each kind of link, and what the player sees and taps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Files.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/harness/TempResDir.h"
#include "ui/screens/platform/LegalTextScreen.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::IsEmpty;

// Break tags and the closing tags of p, li and h1 to h3 become line ends, other tags vanish, and
// entities are decoded after that. This order keeps "&lt;br&gt;" as the words "<br>". The
// ampersand has to be decoded last: done first, it would turn "&amp;lt;" into "&lt;" and then into
// "<". In "a < b <i>c" the first bracket takes everything up to the next closing one, which leaves
// "a c".
TEST(LegalTextScreen, PageToTextBreaksStripsAndDecodesOnce) {
  struct Row {
    const char* name;
    const char* html;
    const char* text;
  } rows[] = {
      {"break tags", "甲<br>乙<br/>丙<br />丁", "甲\n乙\n丙\n丁"},
      {"closing tags end lines", "<h1>题</h1><p>一</p><ul><li>二</li></ul><h2>三</h2><h3>四</h3>",
       "题\n一\n二\n三\n四"},
      {"upper case only loses the tag", "甲<BR>乙</P>丙", "甲乙丙"},
      {"carriage returns go, ends are trimmed", "  \r\n<p>条款\r</p>\n  ", "条款"},
      {"entities decode in one pass each", "&lt;b&gt; &quot;引&quot; &#39;号&#39; &amp;",
       "<b> \"引\" '号' &"},
      {"an escaped entity stays escaped", "&amp;lt;", "&lt;"},
      {"other entities stay", "甲&nbsp;乙&copy;", "甲&nbsp;乙&copy;"},
      {"style and script text stays, tags go", "<style>p{color:red}</style><script>x=1</script>正文",
       "p{color:red}x=1正文"},
      {"a bracket without an end is text", "a < b", "a < b"},
      {"an empty pair is text", "x <> y", "x <> y"},
      {"a tag runs to the next closing bracket", "a < b <i>c", "a c"},
      {"a decoded bracket is not a tag again", "&lt;br&gt;", "<br>"},
  };
  for (const Row& r : rows) EXPECT_EQ(LegalTextScreen::page_to_text(r.html), r.text) << r.name;
}

TEST(LegalTextScreen, BodyByLinkReadsOnlyPackagedPages) {
  test::TempResDir res({"legal/sdk.html"});
  { std::ofstream(files::globalize("res://legal/sdk.html")) << "<p>TapTap SDK &amp; 广告 SDK</p>"; }
  // A file outside the packaged root that a crafted link could reach.
  const std::string outside_name = res.path().filename().string() + "_outside.html";
  const std::filesystem::path outside = res.path().parent_path() / outside_name;
  // The unnamed stream closes at the end of this statement, so the text is on disk before any link
  // is followed.
  std::ofstream(outside) << "<p>不该显示</p>";
  const std::string escape = "res://../" + outside_name;
  struct Row {
    // Borrowed characters: one row points into `escape`, which therefore has to outlive the table.
    const char* url;
    std::string body;
  } rows[] = {
      {"", LegalTextScreen::BODY_UNCONFIGURED},
      {"res://legal/sdk.html", "TapTap SDK & 广告 SDK"},
      {"res://legal/missing.html",
       std::string(LegalTextScreen::BODY_UNAVAILABLE) + "res://legal/missing.html"},
      {escape.c_str(), std::string(LegalTextScreen::BODY_UNAVAILABLE) + escape},
      {"https://example.com/p",
       "正式 HTTPS 页面将在运营后台配置后打开：\nhttps://example.com/p\n\n"
       "当前包内保留本地法律文本作为离线入口。"},
      {"http://example.com/p",
       "正式 HTTPS 页面将在运营后台配置后打开：\nhttp://example.com/p\n\n"
       "当前包内保留本地法律文本作为离线入口。"},
      {"legal/sdk.html", std::string(LegalTextScreen::BODY_UNAVAILABLE) + "legal/sdk.html"},
      {"file:///etc/passwd", std::string(LegalTextScreen::BODY_UNAVAILABLE) + "file:///etc/passwd"},
  };
  for (const Row& r : rows) EXPECT_EQ(LegalTextScreen::body_for_url(r.url), r.body) << r.url;
  // This file is outside the temporary root, so the test removes it itself. The checks above do
  // not stop the test on failure, so this line is still reached.
  std::filesystem::remove(outside);
}

TEST(LegalTextScreen, ShowsThePackagedPageAndReturnsOnTap) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  h.install_services();
  auto* page = h.mount(std::make_unique<LegalTextScreen>());
  int closes = 0;
  page->close_requested.connect(page, [&] { ++closes; });
  h.frames(2);
  // Not set up: the default title and source, no body.
  EXPECT_THAT(h.visible_texts(), Contains("法律文本"));
  EXPECT_THAT(h.visible_texts(), Contains("来源：本地文本"));

  // The page is already on screen with its defaults; setup must replace the title, the source line
  // and the body in place.
  page->setup(Value{{"title", "第三方 SDK 清单"}, {"url", "res://legal/third-party-sdks/index.html"}});
  h.frames(3);
  EXPECT_THAT(h.visible_texts(), Contains("第三方 SDK 清单"));
  EXPECT_THAT(h.visible_texts(), Contains("来源：res://legal/third-party-sdks/index.html"));
  EXPECT_NE(h.find_text("TapTap SDK", true), nullptr);
  // A heading tag left in the body would mean that the page was shown without being turned into
  // plain text.
  EXPECT_EQ(h.find_text("<h1>", true), nullptr);
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());
  h.screenshot("legal_text_screen");

  ASSERT_TRUE(h.tap_text("返回"));
  h.frame();
  // The page only reports the tap and stays mounted; taking it down is up to whoever shows it,
  // here the line below.
  EXPECT_EQ(closes, 1);
  h.viewport().remove_child(page);
}

}  // namespace
}  // namespace tv::ui
