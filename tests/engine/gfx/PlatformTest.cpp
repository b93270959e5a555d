// Opening links: only https links and packaged pages reach the system.

#include "engine/gfx/Platform.h"

#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace tv::gfx {
namespace {

// Drives Platform through a recording opener and a recording log sink, so each URL can be judged
// by three things: the return value, what reached the opener and what was logged. The resource
// root and the log sink are shared outside the Platform object, so the test swaps them in before
// the calls and puts them back afterwards. A second, smaller test covers the orientation a
// Platform remembers.
TEST(PlatformTest, OnlyHttpsLinksAndPackagedPagesReachTheOpener) {
  // A packaged root of our own with one page in it.
  const std::string root = std::string(TOLVASH_BINARY_DIR) + "/platform_test_res";
  files::make_dirs(root + "/ui/legal");
  ASSERT_TRUE(files::write_text(root + "/ui/legal/sdk_list_test_page.html", "<html>SDK</html>"));
  files::set_res_root(root);
  std::vector<std::string> opened, logged;
  Platform platform;
  // This opener reports success, so a false from open_url in the table below comes from the URL
  // being refused.
  platform.set_opener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  log::Sink old = log::set_sink([&](log::Level, const std::string& l) { logged.push_back(l); });
  struct Case {
    const char* url;
    bool opens;
  };
  const Case cases[] = {
      {"https://www.taptap.cn/privacy", true},
      {"HTTPS://example.com", true},
      {"https://example.com:8443/a?b=c#d", true},
      {"res://ui/legal/sdk_list_test_page.html", true},
      {"http://example.com", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"intent://scan#Intent;end", false},
      {"https://", false},
      {"https:///path", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--help", false},
      {"res://../etc/passwd", false},
      {"res://ui/legal/missing.html", false},
      {"res://ui/legal", false},  // a folder is no page
      {"", false},
  };
  for (const auto& c : cases) {
    // Both records are emptied per case, so the counts below belong to one URL: 1 opened and 0
    // logged, or the reverse.
    opened.clear();
    logged.clear();
    EXPECT_EQ(platform.open_url(c.url), c.opens) << c.url;
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
    EXPECT_EQ(logged.size(), c.opens ? 0u : 1u) << c.url << ": a refusal is logged";
  }
  // The recording sink holds a reference to the local `logged`, so it must not outlive this test.
  log::set_sink(old);
  opened.clear();
  platform.open_url("res://ui/legal/sdk_list_test_page.html");
  ASSERT_EQ(opened.size(), 1u);
  // rfind with position 0 matches only at the start, making this a prefix check.
  EXPECT_EQ(opened[0].rfind("file:///", 0), 0u) << opened[0];
  EXPECT_NE(opened[0].find("/platform_test_res/ui/legal/sdk_list_test_page.html"), std::string::npos);
  files::set_res_root("");

  // An opener that fails makes open_url fail too.
  platform.set_opener([](const std::string&) { return false; });
  log::Sink quiet = log::set_sink([](log::Level, const std::string&) {});
  EXPECT_FALSE(platform.open_url("https://example.com"));
  log::set_sink(quiet);
}

TEST(PlatformTest, OrientationRequestsAreKeptOnDesktop) {
  Platform platform;
  EXPECT_FALSE(platform.is_mobile());
  EXPECT_EQ(platform.requested_orientation(), Orientation::Portrait);
  // Portrait was checked first, so Landscape here can only come from this request.
  platform.request_orientation(Orientation::Landscape);
  EXPECT_EQ(platform.requested_orientation(), Orientation::Landscape);
}

}  // namespace
}  // namespace tv::gfx
