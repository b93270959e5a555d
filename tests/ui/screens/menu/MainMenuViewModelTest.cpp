/*
 * Checks the values the main menu is drawn from without building a control or a screen. Each call
 * takes plain numbers or a Value and returns a Value, whose fields are then compared with the
 * expected ones. Layout and platform status are checked from tables, and a row's name is printed
 * with its failure. No state passes from one test to the next.
 */
#include "ui/screens/menu/MainMenuViewModel.h"

#include <gtest/gtest.h>

namespace tv::ui {
namespace {

Value rect(double x, double y, double w, double h) { return Value::array({x, y, w, h}); }

// The assertion leaves only this helper, so the caller goes on with its other checks; it also
// keeps the loop from indexing something that is no array. The 0.01 tolerance lets a row give two
// decimals, such as 82.67 for 124 × 2/3.
void expect_rect(const Value& got, const Value& want, const char* what, const char* row) {
  ASSERT_TRUE(got.is_array()) << row << " " << what;
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(as_float(got[i]), as_float(want[i]), 0.01) << row << " " << what;
}

// On the tall phone y grows by 2400/1920 = 1.25, so 124 becomes 155, while sizes keep the smaller
// scale, 1. On the small phone both scales are 2/3, so a width of 530 becomes 353.33. A size of
// zero falls back to the design page.
TEST(MainMenuViewModelTest, TheLayoutScalesPositionsPerAxisAndSizesByTheSmallerScale) {
  struct Row {
    const char* name;
    double w, h;
    Value title, stack;
    double button_w, button_h;
    // A whole number, cut and not rounded: 16 × 2/3 is 10.67 and gives 10.
    int64_t gap;
  } rows[] = {
      {"design", 1080, 1920, rect(84, 124, 912, 293), rect(276, 1018, 530, 610), 530, 176, 16},
      {"tall phone", 1080, 2400, rect(84, 155, 912, 293), rect(276, 1272.5, 530, 610), 530, 176, 16},
      {"small phone", 720, 1280, rect(56, 82.67, 608, 195.33), rect(184, 678.67, 353.33, 406.67), 353.33,
       117.33, 10},
      {"no size", 0, 0, rect(84, 124, 912, 293), rect(276, 1018, 530, 610), 530, 176, 16},
  };
  for (const Row& r : rows) {
    const Value layout = MainMenuViewModel::responsive_layout(r.w, r.h);
    expect_rect(layout["title_rect"], r.title, "title", r.name);
    expect_rect(layout["button_stack_rect"], r.stack, "stack", r.name);
    EXPECT_NEAR(as_float(layout["button_size"][0]), r.button_w, 0.01) << r.name;
    EXPECT_NEAR(as_float(layout["button_size"][1]), r.button_h, 0.01) << r.name;
    EXPECT_EQ(get_int(layout, "button_gap"), r.gap) << r.name;
  }
}

TEST(MainMenuViewModelTest, AStatusViewShowsWhatTheStatusAsksFor) {
  struct Row {
    const char* name;
    Value status;
    // A message or a call for attention makes the panel visible. Attention also offers consent
    // unless the status says otherwise, and it stops the message from hiding by itself.
    bool visible, privacy, retry, auto_hide;
    double start_alpha;
  } rows[] = {
      {"nothing to say", Value::object(), false, false, false, false, 1.0},
      {"a passing message", {{"message", "已登录"}}, true, false, false, true, 1.0},
      {"attention keeps it and offers consent",
       {{"message", "请同意"}, {"requires_attention", true}},
       true,
       true,
       false,
       false,
       1.0},
      {"attention without text", {{"requires_attention", true}}, true, true, false, false, 1.0},
      {"retry only",
       {{"requires_attention", true}, {"privacy_button_visible", false}, {"retry_button_visible", true}},
       true,
       false,
       true,
       false,
       1.0},
      {"not ready dims start", {{"ready", false}}, false, false, false, false, 0.76},
  };
  for (const Row& r : rows) {
    const Value view = MainMenuViewModel::platform_status_view(r.status);
    EXPECT_EQ(get_bool(view, "visible"), r.visible) << r.name;
    EXPECT_EQ(get_bool(view, "privacy_button_visible"), r.privacy) << r.name;
    EXPECT_EQ(get_bool(view, "retry_button_visible"), r.retry) << r.name;
    EXPECT_EQ(get_bool(view, "auto_hide"), r.auto_hide) << r.name;
    // Index 3 is the alpha of the colour.
    EXPECT_NEAR(as_float(view["start_modulate"][3]), r.start_alpha, 1e-6) << r.name;
    EXPECT_EQ(get_string(view, "privacy_button_text"), "□ 同意，打开查看协议内容") << r.name;
  }
}

TEST(MainMenuViewModelTest, TheViewNamesTheMenuArtwork) {
  const Value view = MainMenuViewModel::build_view(Value{{"platform_ready", false}});
  const Value& assets = view["assets"];
  ASSERT_EQ(assets["backgrounds"].size(), 5u);
  EXPECT_EQ(assets["backgrounds"][4], "assets/images/transparent/22_menu/MenuBg4.png");
  EXPECT_EQ(assets["buttons"]["start"]["pressed"], "assets/images/transparent/22_menu/start2.png");
  EXPECT_EQ(assets["buttons"]["quit"]["normal"], "assets/images/transparent/22_menu/exit.png");
  EXPECT_EQ(assets["buttons"]["quit"]["pressed"], "");
  // The flag goes in as platform_ready and comes out as ready inside platform_status.
  EXPECT_FALSE(get_bool(view["platform_status"], "ready"));
}

}  // namespace
}  // namespace tv::ui
