// The source ledger of a material: each source's status, reason, cost and
// route, one choice per tap whether it came as a touch, a mouse press or both,
// and the blocked feedback of a locked row.

#include <gmock/gmock.h>

#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/components/world_hub/ResourceSourcePopup.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui::test {
namespace {

// Builds source records from one open, unlimited river source plus the fields a test wants to
// change, then checks them at two levels. The static functions of ResourceSourcePopup are tested
// as a table of status, description, cost and route. The mounted popup is then tapped, and its
// route_requested signal is collected to show that one tap gives one choice and a locked row gives
// none. Locked rows answer with a toast instead, so the fixture mounts a toast layer too.
Value source(Value extra) {
  Value s{{"source_id", "river_clay"},
          {"unlocked", true},
          {"available", true},
          {"remaining_today", -1},
          {"title", "河滩黏土"},
          {"yield_text", "黏土 1～2份"},
          {"target_route", "village_home"},
          {"command", {{"type", "resource.collect"}}}};
  // A key already in the base record is replaced and a new one is added, so source({}) is the
  // plain river source.
  for (const auto& [k, v] : extra.items()) s[k] = v;
  return s;
}

TEST(ResourceSourcePopupRules, StatusDescriptionCostAndRouteOfEachKindOfSource) {
  struct Row {
    const char* name;
    Value source;
    const char* status;
    const char* description;
    const char* cost;
  };
  // The kinds are ranked. A locked source uses unlock_text for all three answers. A
  // remaining_today of 0 means used up even while available is true, and -1 means no limit. A
  // blocked source that can still be visited keeps its yield as the cost text. A bonus is added
  // after the count, as in 2 次 ｜ 匠人加成.
  const Row rows[] = {
      {"locked", source({{"unlocked", false}, {"available", false}, {"unlock_text", "第3日开放"}}),
       "第3日开放", "第3日开放", "第3日开放"},
      {"used up today", source({{"remaining_today", 0}}), "今日已经取过", "今日次数已用尽，明日再来",
       "今日次数已用完"},
      {"blocked but navigable",
       source({{"available", false},
               {"navigable", true},
               {"blocked_title", "缺料"},
               {"blocked_body", "先备齐陶土"}}),
       "缺料", "先备齐陶土", "黏土 1～2份"},
      {"two left with a bonus", source({{"remaining_today", 2}, {"profession_bonus_text", "匠人加成"}}),
       "今日还可前往 2 次 ｜ 匠人加成", "只带你前往对应地点，不直接发放物资", "黏土 1～2份"},
      {"no daily limit", source({}), "可重复经营", "只带你前往对应地点，不直接发放物资", "黏土 1～2份"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ResourceSourcePopup::status_text(row.source), row.status) << row.name;
    EXPECT_EQ(ResourceSourcePopup::action_description(row.source), row.description) << row.name;
    EXPECT_EQ(ResourceSourcePopup::cost_text(row.source), row.cost) << row.name;
  }
  // The focus falls back to source_id when no focus_id is given. The gathering flag depends on the
  // command: resource.collect sets it, workshop.craft does not.
  EXPECT_EQ(ResourceSourcePopup::route_params(source({})),
            (Value{{"focus_id", "river_clay"}, {"open_local_gathering", true}}));
  EXPECT_EQ(ResourceSourcePopup::route_params(source({{"command", {{"type", "workshop.craft"}}}})),
            (Value{{"focus_id", "river_clay"}}));
  // The route counts too. This source still carries resource.collect, but the general store gets
  // the material tab in place of the gathering flag, and the given focus_id wins over source_id.
  EXPECT_EQ(
      ResourceSourcePopup::route_params(source({{"target_route", "general_store"}, {"focus_id", "clay"}})),
      (Value{{"focus_id", "clay"}, {"active_tab", "material"}}));
  EXPECT_EQ(ResourceSourcePopup::action_title("workshop"), "前往工坊");
  EXPECT_EQ(ResourceSourcePopup::action_title("village_home"), "前往采集");
}

class ResourceSourcePopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    h.install_services();
    toasts = h.mount(std::make_unique<GlobalToastLayer>());
    popup = h.mount(std::make_unique<ResourceSourcePopup>());
    // One open source, one locked, and a plain string that the popup must skip, which is why two
    // actions are counted and not three.
    popup->setup(Value{{"item_id", "clay"},
                       {"name", "黏土"},
                       {"current", 1},
                       {"required", 4},
                       {"sources", Value::array({source({}),
                                                 source({{"source_id", "kiln"},
                                                         {"unlocked", false},
                                                         {"available", false},
                                                         {"unlock_text", "第3日开放"}}),
                                                 "not a source"})}});
    popup->route_requested.connect(popup, [this](const std::string& route, const Value& params) {
      routes.push_back(route);
      last_params = params;
    });
    // The rows need a layout before row_centre can give a real position to tap.
    h.frames(3);
  }
  // The path spells out every node from the popup down to the list, so renaming or rewrapping one
  // of them breaks this lookup. Rows are named SourceRow_ followed by the source's id.
  gfx::Vec2 row_centre(const char* name) const {
    const gfx::Rect2 r = h.find(std::string("ResourceSourcePopup/") +
                                "CenterMargin/DialogPanel/DialogColumn/SourceScroll/SourceList/" + name)
                             ->global_rect();
    return r.pos + r.size * 0.5f;
  }

  ScreenHarness h;
  GlobalToastLayer* toasts = nullptr;
  ResourceSourcePopup* popup = nullptr;
  std::vector<std::string> routes;
  Value last_params;
};

TEST_F(ResourceSourcePopupTest, OneTapChoosesOnceAsTouchAsMouseAndAsBoth) {
  EXPECT_TRUE(h.find_text("黏土 · 获取来源"));
  EXPECT_TRUE(h.find_text("手头 1 份｜需要 4 份。这里只指路，不会直接把物资写进仓里。"));
  EXPECT_EQ(popup->get_source_action_count(), 2);
  const gfx::Vec2 at = row_centre("SourceRow_river_clay");
  h.tap_at(at);
  h.frames(2);
  ASSERT_EQ(routes.size(), 1u);
  EXPECT_EQ(routes[0], "village_home");
  EXPECT_EQ(last_params, (Value{{"focus_id", "river_clay"}, {"open_local_gathering", true}}));
  // A touch and the mouse press some platforms copy from it: still one choice.
  h.frames(36);  // past the same-tap window
  // Both presses come before either release, at the same point, so the popup has two complete taps
  // to choose from and must take one.
  h.viewport().push_input(gfx::InputEvent::touch(at, true));
  h.viewport().push_input(gfx::InputEvent::mouse_button(at, true));
  h.viewport().push_input(gfx::InputEvent::touch(at, false));
  h.viewport().push_input(gfx::InputEvent::mouse_button(at, false));
  h.frames(2);
  // Two in all: one from the first tap and one from the doubled one. A third would mean touch and
  // mouse were each counted.
  EXPECT_EQ(routes.size(), 2u);
  // A mouse alone, later, is a tap of its own.
  h.frames(36);  // past the same-tap window
  h.viewport().push_input(gfx::InputEvent::mouse_button(at, true));
  h.viewport().push_input(gfx::InputEvent::mouse_button(at, false));
  h.frames(2);
  EXPECT_EQ(routes.size(), 3u);
}

TEST_F(ResourceSourcePopupTest, ALockedRowNeverEmitsAndSaysWhyInAToast) {
  EXPECT_TRUE(popup->is_source_locked("kiln"));
  // A direct call and a real tap are both tried, since each has to refuse a locked source.
  popup->activate_source("kiln");
  h.tap_at(row_centre("SourceRow_kiln"));
  h.frames(2);
  EXPECT_TRUE(routes.empty());
  EXPECT_TRUE(h.find_text("前往采集暂时办不成：第3日开放", true));
  // The refused tries must not block an open source afterwards.
  popup->activate_source("river_clay");
  h.frames(2);
  EXPECT_EQ(routes.size(), 1u);
  // A setup without sources clears the rows of the one before and shows a line of its own.
  popup->setup(Value{{"item_id", "clay"}});
  h.frames(2);
  EXPECT_TRUE(h.find_text("这项材料尚未查到可执行来源。"));
  EXPECT_EQ(popup->get_source_action_count(), 0);
}

}  // namespace
}  // namespace tv::ui::test
