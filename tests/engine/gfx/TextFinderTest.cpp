// Finding controls by the text a player sees, through the real frame loop.

#include "engine/gfx/TextFinder.h"

#include <gtest/gtest.h>

#include "OffscreenApp.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/RichTextLabel.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"

namespace tv::gfx {
namespace {

// A small screen: a title, two buttons, and the texts a player cannot see.
struct FinderScreen : testing::Test {
  void SetUp() override {
    if (!a.ok()) GTEST_SKIP() << "no offscreen app";
    auto* col = a.ui().add_child(std::make_unique<VBoxContainer>("Column"));
    col->set_full_rect();
    col->make_child<Label>("烬原纪事", "Title");
    go = col->make_child<Button>("继续", "Continue");
    col->make_child<Button>("继续游戏", "ContinueGame");
    col->make_child<RichTextLabel>("[color=#b02a20]粮仓[/color]已满", "Rich");
    col->make_child<Label>("藏起来的字", "Hidden")->hide();
    auto* faded = col->make_child<Label>("淡出的字", "Faded");
    faded->set_modulate({1, 1, 1, 0});
    scroll = col->make_child<ScrollContainer>("Scroll");
    scroll->set_custom_minimum_size({1080, 80});
    auto* list = scroll->make_child<VBoxContainer>("List");
    list->make_child<Label>("第一行", "First")->set_custom_minimum_size({0, 80});
    list->make_child<Label>("滚出视野", "Below")->set_custom_minimum_size({0, 80});
    a.step();
  }
  test::OffscreenApp a;
  Button* go = nullptr;
  ScrollContainer* scroll = nullptr;
};

TEST_F(FinderScreen, FindsWhatAPlayerSeesAndNothingElse) {
  struct Case {
    const char* text;
    TextMatch match;
    std::vector<std::string> found;  // node names
  };
  const Case cases[] = {
      {"继续", TextMatch::Exact, {"Continue"}},
      {"  继续\n", TextMatch::Exact, {"Continue"}},
      {"继续", TextMatch::Contains, {"Continue", "ContinueGame"}},
      {"粮仓已满", TextMatch::Exact, {"Rich"}},  // markup is not text
      {"藏起来的字", TextMatch::Exact, {}},      // hidden
      {"淡出的字", TextMatch::Exact, {}},        // faded out
      {"第一行", TextMatch::Exact, {"First"}},
      {"滚出视野", TextMatch::Exact, {}},  // clipped by its scroll container
      {"", TextMatch::Contains, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> names;
    for (Control* found : TextFinder::find_all(&a.ui(), c.text, c.match)) names.push_back(found->name());
    EXPECT_EQ(names, c.found) << "'" << c.text << "'";
  }
  const std::vector<std::string> texts = {"烬原纪事", "继续", "继续游戏", "粮仓已满", "第一行"};
  EXPECT_EQ(TextFinder::visible_texts(&a.ui()), texts);
}

TEST_F(FinderScreen, ScrollingBringsARowIntoViewAndATapLandsOnTheFoundButton) {
  scroll->set_v_scroll(80);
  a.step();
  EXPECT_EQ(TextFinder::find(&a.ui(), "第一行"), nullptr);
  ASSERT_NE(TextFinder::find(&a.ui(), "滚出视野"), nullptr);

  int presses = 0;
  go->pressed.connect([&] { ++presses; });
  Control* found = TextFinder::find(&a.ui(), "继续");
  ASSERT_EQ(found, go);
  Vec2 at = TextFinder::tap_point(found);
  EXPECT_EQ(a.ui().control_at(at), go);
  a.tap(at);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(TextFinder::tap_point(a.ui().get_node_as<Control>("Column/Hidden")), Vec2(-1, -1));
}

}  // namespace
}  // namespace tv::gfx
