// The venture detail page as a player meets it in a real game: a locked line
// whose buttons do nothing, the proof shown in place and the used action gone
// from the rebuilt page, a refused step explained in the story panel, and the
// route reached through the router and left by its back button.

#include "ui/screens/venture/VentureDetailScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/TextFinder.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/kit/IconProbe.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/story/StoryActionPopup.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/harness/GameScreenFixture.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/RouterFixture.h"
#include "ui/sweep/SweepChecks.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;

bool sees(const ScreenHarness& h, const std::string& text) {
  for (const std::string& t : h.visible_texts())
    if (t.find(text) != std::string::npos) return true;
  return false;
}

class VentureDetailScreenTest : public test::GameScreenFixture {
 protected:
  void SetUp() override {
    GameScreenFixture::SetUp();
    if (IsSkipped()) return;
    Value state = hub->state();
    state["manor"]["building_levels"]["workshop"] = 1;
    hub->replace_state(state);
  }
  void TearDown() override {
    if (screen != nullptr) h.viewport().remove_child(screen);
  }
  void open() {
    screen = GameScreenFixture::open<VentureDetailScreen>();
    h.frames(3);
  }
  // The soap line brought to the prototype stage by the game's own commands.
  void to_prototype() {
    hub->apply_effects(Value{{"inventory_change", Value{{"wood_ash", 3}}}});
    hub->dispatch(Value{{"type", "venture.focus"}, {"venture_id", "soap"}});
    hub->dispatch(Value{{"type", "venture.resolve_stage_choice"}, {"choice_id", "ash_water_trial"}});
    hub->apply_effects(Value{{"inventory_change", Value{{"tallow", 2}, {"wood_ash", 2}, {"fuel", 1}}}});
    hub->dispatch(Value{{"type", "workshop.craft"}, {"recipe_id", "rough_soap"}});
    ASSERT_EQ(get_string(hub->state()["ventures"]["ventures"]["soap"], "stage"), "prototype");
    sent.clear();
  }

  VentureDetailScreen* screen = nullptr;
};

TEST_F(VentureDetailScreenTest, ALockedLineShowsItsWaitAndItsButtonsDoNothing) {
  open();
  EXPECT_TRUE(sees(h, "产业传奇 · 草木灰皂"));
  EXPECT_TRUE(sees(h, "本阶段目标"));
  EXPECT_TRUE(sees(h, "攒够草木灰"));
  EXPECT_TRUE(sees(h, "关键材料"));
  EXPECT_TRUE(sees(h, "以灰为水，以油成皂"));
  h.tap_text("等待线索");
  h.tap_text("查看支线");
  h.frames(2);
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(h.texts_outside_screen().empty());
  EXPECT_TRUE(h.overlapping_texts().empty());
  h.screenshot("venture_detail_locked");
}

// The proof arc plays in place, and the page is rebuilt before it shows, so
// "当众证明" cannot be pressed a second time.
TEST_F(VentureDetailScreenTest, TheProofShowsInPlaceAndTheUsedActionIsGone) {
  to_prototype();
  hub->apply_effects(Value{{"inventory_change", Value{{"soap_bar", 1}}}});
  open();
  ASSERT_TRUE(h.tap_text("当众证明"));
  h.frames(3);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(get_string(sent[0], "type"), "story.complete_side_arc");
  EXPECT_EQ(get_string(sent[0], "feedback_mode"), "page_custom");
  EXPECT_EQ(get_string(hub->state()["ventures"]["ventures"]["soap"], "stage"), "proof");
  EXPECT_TRUE(screen->side_story_popup()->is_shown());
  EXPECT_TRUE(sees(h, "产业支线"));
  EXPECT_TRUE(sees(h, "第一块灰皂凝在木模里"));
  h.advance(0.8);
  ASSERT_TRUE(h.tap_text("记下了"));
  h.advance(0.3);
  EXPECT_FALSE(screen->side_story_popup()->is_shown());
  EXPECT_FALSE(sees(h, "当众证明"));
  EXPECT_TRUE(sees(h, "去工坊做标准商品"));
  h.screenshot("venture_detail_proof");
}

TEST_F(VentureDetailScreenTest, ARefusedProofIsExplainedInTheStoryPanel) {
  to_prototype();
  hub->apply_effects(Value{{"inventory_change", Value{{"soap_bar", 1}}}});
  open();
  // The sample goes missing after the page was drawn: the story engine refuses.
  hub->apply_effects(Value{{"inventory_change", Value{{"soap_bar", -1}}}});
  ASSERT_TRUE(h.tap_text("当众证明"));
  h.frames(3);
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_FALSE(screen->side_story_popup()->is_shown());
  EXPECT_TRUE(sees(h, "要让草木灰皂落定，先得让工坊做出一件肥皂块。"));
}

// The side story of a line under way plays beat by beat in the page's
// dialogue panel, and its end is written down once.
TEST_F(VentureDetailScreenTest, TheSideStoryPlaysInTheDialoguePanelAndIsMarkedReadAtItsEnd) {
  hub->apply_effects(Value{{"inventory_change", Value{{"wood_ash", 3}}}});
  hub->dispatch(Value{{"type", "venture.focus"}, {"venture_id", "soap"}});
  ASSERT_NE(get_string(hub->state()["ventures"]["ventures"]["soap"], "stage"), "locked");
  sent.clear();
  open();
  ASSERT_TRUE(h.tap_text("查看支线"));
  h.frames(3);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(get_string(sent[0], "type"), "story.play_side_arc");
  EXPECT_FALSE(screen->side_story_popup()->is_shown());
  EXPECT_TRUE(sees(h, "灶膛里的草木灰越积越多"));
  ASSERT_TRUE(h.tap_text("继续听下去"));
  h.frames(2);
  EXPECT_TRUE(sees(h, "灰水去油，再加猪油熬"));
  EXPECT_TRUE(h.texts_outside_screen().empty());
  h.screenshot("venture_detail_side_story");
  ASSERT_TRUE(h.tap_text("记下这段旁事"));
  h.frames(3);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(get_string(sent[1], "type"), "story.mark_side_scene_read");
  EXPECT_EQ(get_string(sent[1], "scene_id"), "soap_arc_accept");
  EXPECT_FALSE(sees(h, "灰水去油，再加猪油熬"));
  EXPECT_TRUE(sees(h, "查看支线")) << "the page is drawn again";
}

// Every picture the page names is drawn as what it names: each material of the soap recipe as that item,
// zu's bust beside the story, the cards' heading things; not a character on a disc.
TEST_F(VentureDetailScreenTest, ItsPicturesAreTheThingsTheyName) {
  open();
  h.frames(2);
  struct Row {
    const char* part;
    std::vector<std::string> keys;
  };
  const std::vector<Row> rows = {
      {"MaterialIcon", {"item/tallow", "item/wood_ash", "item/fuel"}},
      {"StoryPortrait", {StandInIcons::portrait_key("zu")}},
      {"HeadingIcon", {"thing/ledger_scroll", "thing/cart", "thing/copper_coin"}},
  };
  const std::string shot = h.screenshot("venture_detail_pictures");
  for (const Row& row : rows) {
    const std::vector<gfx::Control*> icons = test::controls_named(screen, row.part);
    ASSERT_EQ(icons.size(), row.keys.size()) << row.part;
    for (size_t i = 0; i < icons.size(); ++i) {
      const auto* icon = dynamic_cast<const StandInIcon*>(icons[i]);
      ASSERT_NE(icon, nullptr) << row.part;
      EXPECT_EQ(icon->key(), row.keys[i]) << row.part;
      EXPECT_TRUE(StandInIcons::knows(icon->key())) << icon->key();
      EXPECT_TRUE(test::picture_drawn_at(shot, icons[i]->global_rect())) << row.part << " " << i;
    }
  }
  std::vector<const GlyphDisc*> discs;
  std::vector<const tv::Node*> todo{screen};
  while (!todo.empty()) {
    const tv::Node* n = todo.back();
    todo.pop_back();
    if (const auto* d = dynamic_cast<const GlyphDisc*>(n); d != nullptr && h.is_seen(d)) discs.push_back(d);
    for (const tv::Node* c : n->get_children()) todo.push_back(c);
  }
  EXPECT_TRUE(discs.empty()) << "a character on a disc: " << discs.front()->text();
}

// Every text reads on what lies under it: the stock against its need on the material cards, a return
// not yet earned, whether the line is locked or under way.
TEST_F(VentureDetailScreenTest, EveryTextReadsOnWhatLiesBehindIt) {
  for (const bool under_way : {false, true}) {
    if (under_way) to_prototype();
    open();
    const std::string shot = h.screenshot(under_way ? "venture_detail_prototype" : "venture_detail_locked");
    const auto picture = gfx::Image::load(shot);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(test::sweep::contrast_faults(gfx::TextFinder::seen_texts(&h.viewport()), *picture),
              std::vector<std::string>{})
        << (under_way ? "under way" : "locked");
    h.viewport().remove_child(screen);
    screen = nullptr;
  }
}

// A 720-wide phone lays the page out at its own size: the stage rail runs across the top and every
// text and card stays on the screen, in each stage of the line.
class VentureDetailSmallPhoneTest : public test::GameScreenFixture {
 protected:
  VentureDetailSmallPhoneTest() : GameScreenFixture(Value::object(), ScreenHarness::PHONE_SMALL) {}
};

TEST_F(VentureDetailSmallPhoneTest, EveryTextAndCardStaysOnTheScreen) {
  for (const char* venture : {"soap", "salt", "wine"}) {
    auto s = std::make_unique<VentureDetailScreen>();
    s->set_game_data_center(hub.get());
    VentureDetailScreen* screen = h.mount(std::move(s));
    screen->setup(Value{{"venture_id", venture}});
    h.frames(3);
    EXPECT_TRUE(h.texts_outside_screen().empty()) << venture << ": " << h.texts_outside_screen().front();
    for (const char* part : {"StageRail", "HeroCard", "ObjectivesCard", "MaterialsCard", "BenefitsCard",
                             "StoryPanel", "ActionRow"}) {
      const gfx::Control* found = nullptr;
      std::vector<const tv::Node*> todo{screen};
      while (!todo.empty() && found == nullptr) {
        const tv::Node* n = todo.back();
        todo.pop_back();
        const auto* c = dynamic_cast<const gfx::Control*>(n);
        if (c != nullptr && c->name().rfind(part, 0) == 0 && c->is_visible_in_tree()) found = c;
        for (const tv::Node* k : n->get_children()) todo.push_back(k);
      }
      ASSERT_NE(found, nullptr) << part;
      EXPECT_LE(found->global_rect().end().x, 720.5f) << venture << " " << part;
    }
    h.screenshot(std::string("venture_detail_720_") + venture);
    h.viewport().remove_child(screen);
  }
}

// The page's actions are in view without scrolling on a short phone, and a long phone's extra height
// goes to the page, not to a bare band under it.
class VentureDetailShortPhoneTest : public test::GameScreenFixture {
 protected:
  VentureDetailShortPhoneTest() : GameScreenFixture(Value::object(), ScreenHarness::PHONE_SMALL) {}
};
class VentureDetailLongPhoneTest : public test::GameScreenFixture {
 protected:
  VentureDetailLongPhoneTest() : GameScreenFixture(Value::object(), ScreenHarness::PHONE_LONG) {}
};

TEST_F(VentureDetailShortPhoneTest, ItsActionsAreInViewWithoutScrolling) {
  for (const char* venture : {"soap", "salt", "wine"}) {
    VentureDetailScreen* screen =
        GameScreenFixture::open<VentureDetailScreen>(Value{{"venture_id", venture}});
    h.frames(3);
    const gfx::Control* side = h.find_text("查看支线");
    ASSERT_NE(side, nullptr) << venture;
    EXPECT_LE(side->global_rect().end().y, 1280.5f) << venture;
    EXPECT_GE(side->global_rect().pos.y, 0.f) << venture;
    // Every line reads whole, the header's too, and it names no sky it does not know.
    for (const std::string& f : test::sweep::screen_faults(h.viewport()))
      EXPECT_TRUE(f.rfind("clip\t", 0) != 0 && f.rfind("ellipsis\t", 0) != 0) << venture << ": " << f;
    EXPECT_EQ(h.find_text("酷热", true), nullptr) << venture;
    h.viewport().remove_child(screen);
  }
}

TEST_F(VentureDetailLongPhoneTest, LeavesNoBareBandUnderThePage) {
  VentureDetailScreen* screen = GameScreenFixture::open<VentureDetailScreen>(Value{{"venture_id", "soap"}});
  h.frames(3);
  const auto picture = gfx::Image::load(h.screenshot("venture_detail_2400"));
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(test::sweep::empty_page_faults(h.viewport(), *picture), std::vector<std::string>{});
  h.viewport().remove_child(screen);
}

class VentureDetailRouteTest : public test::RouterFixture {};

TEST_F(VentureDetailRouteTest, ReachedByNameAndLeftByItsBackButton) {
  router->navigate_to("world_hub", Value::object(), false);
  h.frames(3);
  router->navigate_to(VentureDetailScreen::ROUTE, Value{{"venture_id", "salt"}}, true);
  h.frames(4);
  ASSERT_EQ(route(), VentureDetailScreen::ROUTE);
  ASSERT_NE(dynamic_cast<VentureDetailScreen*>(router->current_screen()), nullptr);
  EXPECT_TRUE(sees(h, "产业传奇 · 晒卤精盐"));
  EXPECT_FALSE(sees(h, "酷热")) << "the line's page names no sky it does not know";
  ASSERT_TRUE(h.tap_text("← 返回"));
  h.frames(4);
  EXPECT_EQ(route(), "world_hub");
}

}  // namespace
}  // namespace tv::ui
