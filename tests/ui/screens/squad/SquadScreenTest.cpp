// The role book as a player uses it, on the real router and a real game:
// tabs, selecting people by tap (a drag only scrolls), the portrait that
// follows the selection, each person once by name (the travelling wife in the
// family), setting a job, the jobs focus, the sketch popup, and
// the ways to the formation page and back.

#include "ui/screens/squad/SquadScreen.h"

#include <gmock/gmock.h>

#include "engine/gfx/ScrollContainer.h"
#include "ui/components/kit/IconProbe.h"
#include "ui/routing/RouterFixture.h"
#include "ui/screens/squad/SquadFormationScreen.h"

namespace tv::ui::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

class SquadScreenTest : public RouterFixture {
 protected:
  void SetUp() override {
    RouterFixture::SetUp();
    if (IsSkipped()) return;
    // The fixture stands a probe on this route; the real page replaces it here.
    gfx::LayoutRegistry::shared().add(SquadScreen::LAYOUT_PATH,
                                      [] { return std::make_unique<SquadScreen>(); });
  }
  GameDataCenter* hub() const { return router->game_data_center(); }
  void open(const Value& params = Value::object()) {
    router->navigate_to("role_book", params);
    h.frames(3);
    page = dynamic_cast<SquadScreen*>(router->current_screen());
    ASSERT_NE(page, nullptr);
  }
  std::string text_of(const char* node) const {
    auto* l = dynamic_cast<gfx::Label*>(page->find_child(node, true));
    return l != nullptr ? l->text() : std::string();
  }
  // What the detail card's portrait frame shows, as a player sees it.
  gfx::Image portrait_seen(const char* shot) {
    auto* frame = dynamic_cast<gfx::Control*>(page->find_child("PortraitFrame", true));
    return frame != nullptr ? test::cut(h.screenshot(shot), frame->global_rect()) : gfx::Image(1, 1);
  }
  gfx::Control* row(const std::string& name) const {
    return dynamic_cast<gfx::Control*>(page->find_child("BtnRelation_" + name, true));
  }

  SquadScreen* page = nullptr;
};

TEST_F(SquadScreenTest, TheFamilyTabOpensOnTheFirstPersonAndTapsSelectOthers) {
  open();
  EXPECT_EQ(page->active_tab(), "family");
  EXPECT_EQ(text_of("SummaryLabel"), "已结识 5人 · 同行中 1人 · 可同行 1人");
  EXPECT_EQ(text_of("NameLabel"), "青漪");
  EXPECT_EQ(text_of("IdentityLabel"), "发妻 · 家人");
  EXPECT_THAT(h.visible_texts(), Contains("家人 · 幺妹")) << "the list row puts the scope first";
  EXPECT_EQ(text_of("RelationValue"), "好感 5/100");
  EXPECT_THAT(h.visible_texts(), Contains("同行中")) << "the wife travels with the squad";
  const gfx::Image wife = portrait_seen("role_book_portrait_wife");
  EXPECT_GE(test::colour_count(wife), 30u) << "no portrait is packaged: her drawn bust shows";
  EXPECT_TRUE(h.texts_outside_screen().empty()) << testing::PrintToString(h.texts_outside_screen());
  EXPECT_TRUE(h.overlapping_texts().empty()) << testing::PrintToString(h.overlapping_texts());
  h.screenshot("role_book_family");

  ASSERT_TRUE(h.tap(row("丫丫")));
  EXPECT_EQ(page->selected_name(), "丫丫");
  EXPECT_EQ(text_of("IdentityLabel"), "幺妹 · 家人");
  const gfx::Image sister = portrait_seen("role_book_portrait_sister");
  EXPECT_GE(test::colour_count(sister), 30u);
  EXPECT_GE((test::colour_hash(wife) ^ test::colour_hash(sister)).count(), 8u)
      << "the new person's own bust, never the last portrait";

  ASSERT_TRUE(h.tap_text("人脉"));
  EXPECT_EQ(page->selected_name(), "王老汉") << "a tab press starts at its first person";
  EXPECT_EQ(text_of("RelationValue"), "好感 -30/100");

  // A drag over the list scrolls and selects nothing.
  auto* scroll = dynamic_cast<gfx::ScrollContainer*>(page->find_child("Scroll", true));
  const gfx::Rect2 r = row("李婶")->global_rect();
  const gfx::Vec2 at{r.pos.x + r.size.x / 2, r.pos.y + 40};
  h.drag(at, {at.x, at.y - 300}, 10);
  EXPECT_EQ(page->selected_name(), "王老汉");
  EXPECT_GT(scroll->scroll().y, 0.f);
}

TEST_F(SquadScreenTest, ACompanionIsGivenAJobFromTheDetailCard) {
  // The boy from the guest book is the household's first hired hand.
  for (const Value& command : {Value{{"type", "roster.view_guest_book"}},
                               Value{{"type", "roster.hire_candidate"}, {"candidate_id", "shi_tou"}}})
    ASSERT_TRUE(get_bool(hub()->dispatch(command), "success")) << canonical_json(command);
  open(Value{{"focus_id", "roster_jobs"}});
  EXPECT_EQ(page->active_tab(), "companion");
  EXPECT_EQ(page->selected_name(), "石头") << "the first hired person with a usable job";
  EXPECT_THAT(h.visible_texts(), Contains("庄中岗位"));
  EXPECT_THAT(h.visible_texts(), Contains("添粮2·增产+5%"));
  EXPECT_THAT(h.visible_texts(), Contains("岗位：待命"));

  auto* farm = dynamic_cast<gfx::Control*>(page->find_child("BtnRosterJob_assign_shi_tou_farm", true));
  ASSERT_TRUE(h.tap(farm));
  EXPECT_EQ(get_string(hub()->state()["roster"]["assignments"], "shi_tou"), "farm");
  EXPECT_TRUE(page->popup_open());
  EXPECT_EQ(text_of("PopupTitle"), "岗位落定");
  ASSERT_TRUE(h.tap_text("收起"));
  EXPECT_FALSE(page->popup_open());
  EXPECT_EQ(page->selected_name(), "石头") << "the same person stays selected";
  EXPECT_THAT(h.visible_texts(), Contains("岗位：农田·添粮2·增产+5%"));
  h.screenshot("role_book_companion_job");
}

// The travelling wife is one card, in the family; the companions' tab does
// not list her again.
TEST_F(SquadScreenTest, TheTravellingWifeIsListedOnceInTheFamily) {
  open();
  EXPECT_EQ(page->selected_name(), "青漪");
  EXPECT_EQ(text_of("NameLabel"), "青漪") << "on the family's card";
  ASSERT_TRUE(h.tap_text("同伴"));
  EXPECT_EQ(row("青漪"), nullptr);
  EXPECT_THAT(h.visible_texts(), Contains("此分类下尚无结识之人。"));
}

// The person on the card is not listed again beneath it; picking another puts the first back in the list.
TEST_F(SquadScreenTest, ThePersonOnTheCardIsNotListedAgain) {
  open();
  auto said = [&](const std::string& name) {
    int n = 0;
    for (const std::string& t : h.visible_texts()) n += t == name;
    return n;
  };
  EXPECT_EQ(said("青漪"), 1) << testing::PrintToString(h.visible_texts());
  EXPECT_EQ(row("青漪"), nullptr);
  ASSERT_TRUE(h.tap(row("丫丫")));
  EXPECT_EQ(said("丫丫"), 1) << testing::PrintToString(h.visible_texts());
  EXPECT_EQ(row("丫丫"), nullptr);
  EXPECT_NE(row("青漪"), nullptr) << "the wife back in the list";
}

TEST_F(SquadScreenTest, TheSketchPopupHoldsTheDescription) {
  open();
  ASSERT_TRUE(h.tap_text("人物志"));
  EXPECT_EQ(text_of("PopupTitle"), "青漪 · 人物志");
  EXPECT_NE(text_of("PopupText").find("【人物羁绊】\n落难随行的冷清发妻"), std::string::npos);
  EXPECT_NE(text_of("PopupText").find("青漪 目前对你持「好感：+5/100｜松动」态度。"), std::string::npos);
  // Under the popup the list takes no taps.
  h.tap(row("丫丫"));
  EXPECT_EQ(page->selected_name(), "青漪");
}

TEST_F(SquadScreenTest, TheFormationButtonOpensTheFormationPageAndBackReturns) {
  open();
  ASSERT_TRUE(h.tap_text("编队"));
  h.frames(2);
  EXPECT_EQ(route(), "squad_formation");
  EXPECT_THAT(history_names(), ElementsAre("role_book"));
  ASSERT_NE(dynamic_cast<SquadFormationScreen*>(router->current_screen()), nullptr);
  ASSERT_TRUE(h.tap_text("‹ 返回"));
  h.frames(2);
  EXPECT_EQ(route(), "role_book");
  // From the role book with no history, back leads to the manor.
  ASSERT_TRUE(h.tap_text("‹ 返回"));
  h.frames(2);
  EXPECT_EQ(route(), "world_hub");
  EXPECT_EQ(get_string(shown()->last_params(), "layer"), "manor");
}

}  // namespace
}  // namespace tv::ui::test
