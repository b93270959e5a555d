/*
 * Drives choice cards through simulated touches and checks what they select, show and sound like,
 * first as single buttons and then as a list. The base fixture builds a scrolling column over a
 * fake audio output; cards chosen there are appended to one shared vector, and sounds are counted
 * from the output's record. The list fixture adds a map that mirrors which nodes are registered as
 * guide targets. Tests mount their cards first and then run frames, because taps and size checks
 * depend on a finished layout.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/gfx/Label.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/audio/FakeAudioOutput.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/buttons/ActionChoiceList.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/harness/TempResDir.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;

// A screen of one column: buttons (or a list) in a tall scroll container.
class ActionChoiceTest : public ::testing::Test {
 protected:
  // The services are installed before any button exists, so presses in the tests already reach the
  // fake output.
  ActionChoiceTest() : res({"assets/audio/sfx/ui/click2.ogg"}) {
    out = std::make_shared<test::FakeAudioOutput>();
    h.install_services(out);
    scroll = h.mount(std::make_unique<gfx::ScrollContainer>("Scroll"));
    scroll->set_full_rect();
    column = scroll->add_child(std::make_unique<gfx::VBoxContainer>("Column"));
    column->set_separation(40);
  }
  // The locked-card flag is set before the card is applied. The returned pointer is owned by the
  // column and stays usable while the button remains there.
  ActionChoiceButton* add(const Value& card, bool emit_locked = false) {
    auto* b = column->add_child(ActionChoiceButton::instantiate());
    b->emit_locked_actions = emit_locked;
    b->setup(card);
    b->action_selected.connect([this](const Value& c) { selected.push_back(c); });
    return b;
  }
  // A tall spacer makes the column longer than the screen; without it the container would have
  // nothing to scroll.
  void spacer(float height) {
    auto* s = column->add_child(std::make_unique<gfx::Control>("Spacer"));
    s->set_custom_minimum_size({10, height});
  }
  // Counts all sounds started, not just clicks, so an unexpected extra sound also fails a test
  // that expects one.
  size_t clicks() const { return out->starts.size(); }

  // Members are built in this order and destroyed in reverse, so the resource directory exists
  // before the harness starts and outlives it.
  test::TempResDir res;
  ScreenHarness h;
  std::shared_ptr<test::FakeAudioOutput> out;
  gfx::ScrollContainer* scroll = nullptr;
  gfx::VBoxContainer* column = nullptr;
  std::vector<Value> selected;
};

TEST_F(ActionChoiceTest, ATapSelectsTheCardOnceWithOneClick) {
  TV_REQUIRE_SCREEN(h);
  add({{"id", "water"},
       {"title", "打水"},
       {"description", "去井边"},
       {"command", {{"type", "survival.fetch_water"}}}});
  h.frames(2);
  EXPECT_THAT(h.visible_texts(), Contains("打水"));
  ASSERT_TRUE(h.tap_text("打水"));
  h.frames(2);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(get_string(selected[0], "id"), "water");
  EXPECT_EQ(get_string(selected[0]["command"], "type"),
            "survival.fetch_water");  // the card travels untouched
  EXPECT_EQ(clicks(), 1u);            // its own click and the manager's for the press are one sound
}

TEST_F(ActionChoiceTest, LockedCardsSayWhyAndStayQuietUnlessTheHostAsks) {
  TV_REQUIRE_SCREEN(h);
  ActionChoiceButton* locked = add({{"id", "a"}, {"title", "修渠"}, {"state", "locked"}});
  // This card is locked through its type rather than its state, and its reason is padded with
  // spaces. The text expected below has none, so the reason must be trimmed before it is shown.
  ActionChoiceButton* reported =
      add({{"id", "b"}, {"title", "开荒"}, {"type", "disabled"}, {"disabled_reason", " 缺人手 "}}, true);
  h.frames(2);
  EXPECT_THAT(h.visible_texts(), Contains("暂不能执行"));
  EXPECT_THAT(h.visible_texts(), Contains("缺人手"));
  EXPECT_EQ(locked->tooltip_text(), ActionChoiceButton::LOCKED_TOOLTIP);
  EXPECT_EQ(locked->stamp_family(), "disabled");
  h.tap_text("修渠");
  h.frames(1);
  EXPECT_TRUE(selected.empty());
  h.tap_text("开荒");
  h.frames(1);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(get_string(selected[0], "id"), "b");
  EXPECT_EQ(reported->scale(), (gfx::Vec2{1, 1}));  // no press animation for a locked card
}

TEST_F(ActionChoiceTest, ADragInsideTheScrollScrollsAndNeverFires) {
  TV_REQUIRE_SCREEN(h);
  ActionChoiceButton* b = add({{"id", "a"}, {"title", "晒粮"}});
  spacer(3000);
  h.frames(2);
  // The centre is taken while the scroll is at zero. It can serve the second drag only because the
  // scroll is set back to zero first.
  const gfx::Vec2 at = b->global_rect().pos + b->size() * 0.5f;
  h.drag(at, at - gfx::Vec2{0, 200});
  h.frames(2);
  EXPECT_TRUE(selected.empty());
  // The finger moves 200 but only more than 150 is required, which leaves room for travel spent
  // before scrolling begins.
  EXPECT_GT(scroll->scroll().y, 150);
  scroll->set_v_scroll(0);
  h.frames(1);
  h.drag(at, at - gfx::Vec2{0, 10});  // short of the threshold: a tap
  h.frames(1);
  EXPECT_EQ(selected.size(), 1u);
}

TEST_F(ActionChoiceTest, AReusedButtonNeverKeepsAStaleTooltipNorAStaleHighlight) {
  TV_REQUIRE_SCREEN(h);
  ActionChoiceButton* b = add({{"title", "甲"}, {"description", "第一张"}, {"is_objective", true}});
  h.frames(1);
  b->setup({{"title", "乙"}, {"description", "第二张"}, {"is_objective", true}});
  h.frames(1);
  EXPECT_EQ(b->tooltip_text(), "第二张");
  // Children are counted instead of looked up by name, since a lookup would find one frame and
  // miss a duplicate left by the first setup.
  int frames_found = 0;
  for (tv::Node* c : b->get_children()) frames_found += c->name() == "ObjectiveFrame";
  EXPECT_EQ(frames_found, 1);
  EXPECT_NE(b->find_child("ObjectiveTag", false), nullptr);
  // A card with neither description nor objective must clear what the earlier cards left: the
  // frame, the tag and the tooltip that setup itself had written.
  b->setup({{"title", "丙"}});
  h.frames(1);
  EXPECT_EQ(b->objective_frame(), nullptr);
  EXPECT_EQ(b->find_child("ObjectiveTag", false), nullptr);
  EXPECT_EQ(b->tooltip_text(), "");
  b->set_tooltip_text("主人家写的");
  b->setup({{"title", "丁"}, {"description", "第四张"}});
  EXPECT_EQ(b->tooltip_text(), "主人家写的");  // a host's tooltip stays
}

TEST_F(ActionChoiceTest, CardsPickTheirLookFromTypeStateAndLayout) {
  TV_REQUIRE_SCREEN(h);
  // One row gives a card, the stamp family it must get and its exact minimum height. Where type
  // and state both name a look, the type wins: build_upgrade with a recommended state stays
  // build_upgrade.
  struct Row {
    Value card;
    const char* family;
    float min_height;
  } rows[] = {
      {Value::object(), "normal", 100},
      {{{"type", "primary"}}, "primary", 100},
      {{{"state", "danger"}}, "danger", 100},
      {{{"type", "build_upgrade"}, {"state", "recommended"}}, "build_upgrade", 100},
      {{{"state", "recommended"}}, "recommended", 100},
      {{{"state", "attempted"}, {"compact_layout", true}}, "attempted", 96},
      {{{"type", "disabled"}, {"world_hub_card", true}}, "disabled", 168},
      {{{"grid_layout", true}, {"title", "图"}}, "normal", 180},
      // Image only, even with the image missing: the content hides, the height stays as it was.
      {{{"grid_layout", true}, {"title", "图"}, {"bg_texture", "assets/images/none.png"}}, "normal", 100},
      {{{"narrow_stack_layout", true}, {"cost", "三文"}}, "normal", 208},
  };
  for (const Row& r : rows) {
    ActionChoiceButton* b = add(r.card);
    // The actual size is known only after a layout pass, so a frame runs before it is compared.
    h.frames(1);
    EXPECT_EQ(b->stamp_family(), r.family) << r.card.dump();
    EXPECT_GE(b->size().y, r.min_height) << r.card.dump();
    // The laid-out height may exceed the minimum, but the requested minimum must match exactly, so
    // a compact card asking for 100 instead of 96 fails here.
    EXPECT_EQ(b->custom_minimum_size().y, r.min_height) << r.card.dump();
    if (has(r.card, "bg_texture")) {
      EXPECT_FALSE(b->get_node_as<gfx::Control>("Margin/HBox/TextVBox/TitleLabel")->is_visible());
    }
  }
  // An empty card shows the 行 seal (its art is not packaged, so the character on its disc).
  EXPECT_EQ(ActionChoiceButton::icon_image_for("行"),
            "assets/images/transparent/23_assetV2/asset2.0_027.png");
  EXPECT_EQ(ActionChoiceButton::icon_image_for("1"), ActionChoiceButton::DEFAULT_ICON_IMAGE);
  EXPECT_EQ(ActionChoiceButton::icon_image_for("银"),
            "assets/images/transparent/36_currency/silver_ingot.png");
  EXPECT_EQ(ActionChoiceButton::icon_image_for("粮仓"), ActionChoiceButton::DEFAULT_ICON_IMAGE);
}

// Reuses the column and the selection vector, and records guide targets by id. A later
// registration under the same id overwrites the earlier one, as the list test relies on.
class ActionChoiceListTest : public ActionChoiceTest {
 protected:
  void SetUp() override {
    ActionChoiceList::set_guide_target_hooks({[this](const std::string& id, tv::Node* n) { targets[id] = n; },
                                              [this](const std::string& id) { targets.erase(id); }});
  }
  // The hooks are set on the class, not on one list, and they capture this fixture. They must be
  // cleared here, or a later list could call into a destroyed test.
  void TearDown() override { ActionChoiceList::set_guide_target_hooks({}); }
  ActionChoiceList* make_list() {
    auto* list = column->add_child(std::make_unique<ActionChoiceList>());
    list->action_selected.connect([this](const Value& c) { selected.push_back(c); });
    return list;
  }
  std::map<std::string, tv::Node*> targets;
};

TEST_F(ActionChoiceListTest, FourButtonsAtMostWithTheirGuideTargets) {
  TV_REQUIRE_SCREEN(h);
  ActionChoiceList* list = make_list();
  // Six cards go in and four buttons come out. The first and third share id a, the second has no
  // id and so adds no action target, and the first three share a route. That leaves action_a,
  // farm_tab and action_d.
  list->setup(Value::array({{{"id", "a"}, {"title", "甲"}, {"target_route", "farm_field"}},
                            {{"title", "乙"}, {"target_route", "farm_field"}},
                            {{"id", "a"}, {"title", "丙"}, {"target_route", "farm_field"}},
                            {{"id", "d"}, {"title", "丁"}},
                            {{"id", "e"}, {"title", "戊"}},
                            {{"id", "f"}, {"title", "己"}}}));
  h.frames(2);
  auto buttons = list->buttons();
  ASSERT_EQ(buttons.size(), 4u);
  EXPECT_EQ(targets.size(), 3u);               // action_a, farm_tab, action_d
  EXPECT_EQ(targets["action_a"], buttons[2]);  // the later card with the same id wins
  // The route target follows the opposite rule to the ids: of the three cards with this route, the
  // first keeps it.
  EXPECT_EQ(targets["farm_tab"], buttons[0]);
  // Uses count because indexing the map would insert an empty entry for a missing id.
  EXPECT_EQ(targets.count("action_e"), 0u);
  EXPECT_NE(buttons[0]->name(), buttons[2]->name());
  EXPECT_EQ(h.find_text("戊"), nullptr);

  ASSERT_TRUE(h.tap_text("丁"));
  h.frames(1);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(get_string(selected[0], "id"), "d");
  // The host refills the list from inside the selection: the old buttons go, nothing breaks.
  list->action_selected.connect([list](const Value&) { list->setup(Value::array()); });
  h.tap_text("甲");
  h.frames(2);
  EXPECT_TRUE(list->buttons().empty());
  // The map empties only through the unregister hook, so the refill must have withdrawn all three
  // targets along with the buttons.
  EXPECT_TRUE(targets.empty());
}

TEST_F(ActionChoiceListTest, ATapInTheGapSelectsTheButtonUnderTheRelease) {
  TV_REQUIRE_SCREEN(h);
  ActionChoiceList* list = make_list();
  list->setup(
      Value::array({{{"id", "a"}, {"title", "甲"}}, {{"id", "b"}, {"title", "乙"}, {"state", "locked"}}}));
  h.frames(2);
  auto buttons = list->buttons();
  const gfx::Rect2 first = buttons[0]->global_rect();
  // The press lands 5 below the first button's bottom edge and the release 10 higher. With the
  // edge at y 300, that is a press at 305 in the gap and a release at 295, inside the button.
  const gfx::Vec2 gap{first.pos.x + 40, first.end().y + 5};
  auto& vp = h.viewport();
  vp.push_input(gfx::InputEvent::touch(gap, true));
  vp.push_input(gfx::InputEvent::touch(gap - gfx::Vec2{0, 10}, false));  // released over the first button
  h.frames(1);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(get_string(selected[0], "id"), "a");
  EXPECT_EQ(clicks(), 0u);  // the list's fallback gives no press feedback
  // Mirrors the first case from the other side: pressed 5 above the locked button and released 5
  // inside it. The selection count must stay at 1, so the fallback respects the lock too.
  const gfx::Vec2 gap2{first.pos.x + 40, buttons[1]->global_rect().pos.y - 5};
  vp.push_input(gfx::InputEvent::touch(gap2, true));
  vp.push_input(gfx::InputEvent::touch(gap2 + gfx::Vec2{0, 10}, false));  // over the locked one
  h.frames(1);
  EXPECT_EQ(selected.size(), 1u);
}

}  // namespace
}  // namespace tv::ui
