// The formation page as a player uses it, on the real router and a real game:
// cycling tasks by button and swipe, filling an empty slot from the member
// picker, selecting and equipping, a locked slot, departing and settling the
// return, the formation picker, and the way back with an empty history.

#include "ui/screens/squad/SquadFormationScreen.h"

#include <gmock/gmock.h>

#include "engine/gfx/Button.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/TextFinder.h"
#include "ui/components/kit/IconProbe.h"
#include "ui/components/kit/PictureProbe.h"
#include "ui/components/kit/PlaceProbe.h"
#include "ui/routing/RouterFixture.h"
#include "ui/sweep/SweepChecks.h"

namespace tv::ui::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

class SquadFormationScreenTest : public RouterFixture {
 protected:
  GameDataCenter* hub() const { return router->game_data_center(); }
  /// Edits the live state, then (re)opens the page.
  template <class Edit>
  void open_with(Edit edit) {
    Value state = hub()->state();
    edit(state);
    hub()->replace_state(state);
    open();
  }
  void open(const Value& params = Value::object()) {
    router->navigate_to("squad_formation", params);
    h.frames(3);
    page = dynamic_cast<SquadFormationScreen*>(router->current_screen());
    ASSERT_NE(page, nullptr);
  }
  const Value& squad() const { return hub()->state()["squad"]; }
  std::string popup_title() const {
    auto* title = dynamic_cast<gfx::Label*>(page->find_child("PopupTitle", true));
    return page->popup_open() && title != nullptr ? title->text() : std::string();
  }
  bool close_popup() { return h.tap(dynamic_cast<gfx::Control*>(page->find_child("PopupCloseBtn", true))); }
  gfx::Control* slot(int n) const {
    return dynamic_cast<gfx::Control*>(page->find_child("PositionSlot_" + std::to_string(n), true));
  }

  SquadFormationScreen* page = nullptr;
};

TEST_F(SquadFormationScreenTest, ANewGameShowsItsSquadTaskAndLockedSlots) {
  open();
  EXPECT_EQ(route(), "squad_formation");
  const auto texts = h.visible_texts();
  for (const char* seen : {"行伍编队", "干河床", "风险2", "◷  行程  0.5日", "预计奖励", "浑水一囊×3",
                           "木料×2", "青漪", "空位", "名望30开", "鱼鳞阵", "出发远行", "1/2"})
    EXPECT_THAT(texts, Contains(seen)) << seen;
  EXPECT_TRUE(h.texts_outside_screen().empty()) << testing::PrintToString(h.texts_outside_screen());
  EXPECT_TRUE(h.overlapping_texts().empty()) << testing::PrintToString(h.overlapping_texts());
  h.screenshot("squad_formation_new_game");

  ASSERT_TRUE(h.tap(slot(3)));
  EXPECT_EQ(popup_title(), "阵位未开");
  EXPECT_TRUE(h.find_text("这个3号阵位需要达到名望30开才能启用。"));
  // While the popup shows the page below takes no taps.
  h.tap_text("出发远行");
  EXPECT_EQ(get_string(squad(), "expedition_status"), "idle");
  EXPECT_EQ(popup_title(), "阵位未开");
  ASSERT_TRUE(close_popup());
  EXPECT_FALSE(page->popup_open());
}

// No task pictures ship: the card draws each destination, the dry riverbed unlike the old beacon tower.
TEST_F(SquadFormationScreenTest, TheTaskCardDrawsItsDestination) {
  open();
  auto picture = [&](const char* shot) {
    auto* band = dynamic_cast<gfx::Control*>(page->find_child("TaskPreviewPlaceholder", true));
    EXPECT_TRUE(h.is_seen(band)) << shot;
    return seen_picture(h, band, shot);
  };
  const gfx::Image riverbed = picture("squad_task_riverbed");
  ASSERT_TRUE(h.tap(dynamic_cast<gfx::Control*>(page->find_child("TaskNext", true))));
  ASSERT_EQ(get_string(squad(), "selected_task_id"), "ruin_salvage");
  const gfx::Image beacon = picture("squad_task_beacon");
  EXPECT_GE(colour_count(riverbed), 16u) << "the riverbed is a flat band";
  EXPECT_GE(colour_count(beacon), 16u) << "the beacon tower is a flat band";
  EXPECT_GE((colour_hash(riverbed) ^ colour_hash(beacon)).count(), 8u) << "two destinations look alike";
}

TEST_F(SquadFormationScreenTest, TasksCycleByButtonAndBySwipe) {
  open();
  ASSERT_TRUE(h.tap(dynamic_cast<gfx::Control*>(page->find_child("TaskNext", true))));
  EXPECT_EQ(get_string(squad(), "selected_task_id"), "ruin_salvage");
  EXPECT_TRUE(h.find_text("旧烽台"));
  EXPECT_TRUE(h.find_text("人数、补给、风险与归期已经翻到这一页。")) << "the feedback strip shows the body";

  // A leftward swipe over the card goes on to the next task, once per press.
  auto* card = dynamic_cast<gfx::Control*>(page->find_child("TaskCard", true));
  const gfx::Rect2 r = card->global_rect();
  const gfx::Vec2 mid{r.pos.x + r.size.x / 2, r.pos.y + r.size.y / 2};
  h.drag(mid, {mid.x - 400, mid.y}, 10);
  EXPECT_EQ(get_string(squad(), "selected_task_id"), "hunting_trip");
  h.drag(mid, {mid.x + 400, mid.y}, 10);
  EXPECT_EQ(get_string(squad(), "selected_task_id"), "ruin_salvage");
  EXPECT_FALSE(page->popup_open());
}

TEST_F(SquadFormationScreenTest, AFocusIdOpensOnThatTaskAndAnUnknownOneKeepsTheSelection) {
  open(Value{{"focus_id", "hunting_trip"}});
  EXPECT_EQ(get_string(squad(), "selected_task_id"), "hunting_trip");
  EXPECT_TRUE(h.find_text("北坡林缘"));
  EXPECT_FALSE(page->popup_open());
  open(Value{{"focus_id", "no_such_task"}});
  EXPECT_EQ(get_string(squad(), "selected_task_id"), "hunting_trip");
}

TEST_F(SquadFormationScreenTest, AnEmptySlotOpensThePickerAndRecruitsTheChosenMember) {
  open_with([](Value& s) { s["roster"]["owned_member_ids"].push_back("shi_tou"); });
  ASSERT_TRUE(h.tap(slot(2)));
  EXPECT_EQ(popup_title(), "选择上阵队员");
  EXPECT_TRUE(h.find_text("点选一位队员加入第2号阵位："));
  h.screenshot("squad_formation_member_picker");
  ASSERT_TRUE(h.tap_text("石头"));
  EXPECT_FALSE(page->popup_open());
  EXPECT_EQ(squad()["positions"]["2"], "shi_tou");
  EXPECT_THAT(h.visible_texts(), Contains("2/2"));
  EXPECT_TRUE(h.find_text("石头背起小包站进队伍", true)) << "the feedback strip reports the join";

  // With nobody left to call the picker says so.
  open_with([](Value& s) { s["squad"]["positions"]["2"] = ""; });
  ASSERT_TRUE(h.tap(slot(2)));
  EXPECT_EQ(popup_title(), "选择上阵队员") << "石头 is in the squad without a slot";
  ASSERT_TRUE(h.tap_text("石头"));
  EXPECT_EQ(squad()["positions"]["2"], "shi_tou");
  ASSERT_TRUE(h.tap(slot(2)));  // select, so the next empty-slot tap would move
  ASSERT_TRUE(h.tap(slot(2)));  // and again: cleared
  EXPECT_EQ(page->selected_member_id(), "");
}

TEST_F(SquadFormationScreenTest, SelectingAMemberEquipsAndMovesIt) {
  open_with([](Value& s) { s["inventory"]["simple_spear"] = 1; });
  ASSERT_TRUE(h.tap(slot(1)));
  EXPECT_EQ(page->selected_member_id(), "vuz");
  EXPECT_TRUE(h.find_text("已选 青漪"));
  h.screenshot("squad_formation_selected");
  EXPECT_FALSE(h.find_text("下阵歇脚")) << "a squad of one cannot bench";
  ASSERT_TRUE(h.tap_text("分配器物"));
  EXPECT_EQ(squad()["equipment"]["vuz"]["weapon"], "simple_spear");
  EXPECT_EQ(page->selected_member_id(), "vuz") << "equipping keeps the selection";
  ASSERT_TRUE(h.tap(slot(2)));
  EXPECT_EQ(squad()["positions"]["2"], "vuz");
  EXPECT_EQ(page->selected_member_id(), "") << "a move clears the selection";
  ASSERT_TRUE(h.tap(slot(2)));
  ASSERT_TRUE(h.tap_text("分配器物"));
  EXPECT_EQ(popup_title(), "工坊还没交活") << "a refusal opens the popup";
  EXPECT_EQ(page->selected_member_id(), "vuz") << "and keeps the selection";
}

TEST_F(SquadFormationScreenTest, DepartingSendsThePartyOutAndTheReturnIsSettledOnThePage) {
  open();
  ASSERT_TRUE(h.tap_text("出发远行"));
  EXPECT_EQ(get_string(squad(), "expedition_status"), "out");
  h.tap_text("出发远行");  // pressed again while the button settles: nothing more
  EXPECT_EQ(get_int(squad()["task_usage"]["riverbed_water"], "attempts"), 1);
  EXPECT_EQ(route(), "squad_formation") << "the page leaves once the button has settled";
  h.advance(0.5);
  EXPECT_EQ(route(), "world_hub") << "the map is the world hub's world layer";
  EXPECT_EQ(get_string(shown()->last_params(), "layer"), "world");
  EXPECT_TRUE(router->history_stack().empty()) << "the departure leaves no way back to the page";
  open();
  EXPECT_TRUE(h.find_text("尚在途中"));
  ASSERT_TRUE(h.tap_text("尚在途中"));
  EXPECT_EQ(popup_title(), "队伍尚在途中");
  ASSERT_TRUE(close_popup());

  open_with([](Value& s) { s["calendar_clock"]["shichen"] = 11; });
  ASSERT_TRUE(h.tap_text("归队结算"));
  EXPECT_THAT(popup_title(), ::testing::AnyOf("远征归来", "险中带回", "险路折回"));
  h.screenshot("squad_formation_return");
  EXPECT_NE(get_string(squad(), "expedition_status"), "out");
  ASSERT_TRUE(close_popup());
  EXPECT_TRUE(h.find_text("出发远行"));
}

TEST_F(SquadFormationScreenTest, FormationsSwitchAndTheHelpExplainsThem) {
  open();
  ASSERT_TRUE(h.tap_text("锋矢阵"));
  EXPECT_EQ(get_string(squad(), "selected_formation_id"), "feng_shi");
  // 锋矢阵 draws slot 1 alone in front.
  EXPECT_TRUE(page->find_child("FrontRowContainer", true)->get_child_count() == 1);
  ASSERT_TRUE(h.tap_text("？ 阵法说明"));
  EXPECT_EQ(popup_title(), "阵法系统说明");
  EXPECT_TRUE(h.find_text("克制关系"));
  EXPECT_TRUE(h.find_text("· 雁行阵：克  探路；被克  野兽", true)) << "our tasks' tags read in Chinese";
  h.screenshot("squad_formation_help");
  ASSERT_TRUE(h.tap_text("收起"));
  EXPECT_EQ(SquadFormationScreen::counter_text(
                Value::array({Value{{"name", "甲阵"}, {"counters", Value::array({"ambush", "odd_tag"})}},
                              Value{{"name", "乙阵"}}})),
            "· 甲阵：克  埋伏、odd_tag\n· 乙阵：无克制关系，稳定均衡");
}

// The weather chip names the day's weather in the weather's own words, ending
// on a whole word where the line is longer than the chip; its popup gives the
// whole line.
TEST_F(SquadFormationScreenTest, TheWeatherChipNamesTheDaysWeather) {
  struct Row {
    const char* key;
    const char* chip;
    const char* whole;
  };
  const Row rows[] = {{"drought_heat", "☀  大旱 / 酷热", "大旱 / 酷热 42℃"},
                      {"cloudy_wind", "☀  阴云压城", "阴云压城"},
                      {"relief_rain", "☀  救命细雨", "救命细雨"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    open_with([&](Value& state) { state["weather"] = r.key; });
    ASSERT_TRUE(h.tap_text(r.chip));
    EXPECT_TRUE(h.find_text(std::string("当前天候：") + r.whole, true));
    ASSERT_TRUE(close_popup());
  }
}

// Every word on the page reads against what lies under it at 4.5:1: the rows' titles, and the task's
// status whether the party may go or the stores cannot feed it.
TEST_F(SquadFormationScreenTest, ItsWordsReadOnTheirPaper) {
  struct Case {
    const char* name;
    bool starve;
    const char* status;  // the task's status line, when one is shown
  };
  for (const Case& c : {Case{"fed", false, ""}, Case{"starved", true, "口粮不够"}}) {
    SCOPED_TRACE(c.name);
    open_with([&](Value& state) {
      if (!c.starve) return;
      state["grain_sheng"] = 0;
      state["inventory"] = Value::object();
    });
    if (*c.status != 0) {
      ASSERT_THAT(h.visible_texts(), Contains(c.status));
    }
    for (const char* row : {"前阵", "中阵", "后阵"}) EXPECT_THAT(h.visible_texts(), Contains(row));
    const auto picture = gfx::Image::load(h.screenshot(std::string("squad_formation_words_") + c.name));
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(sweep::contrast_faults(gfx::TextFinder::seen_texts(&h.viewport()), *picture),
              std::vector<std::string>{});
  }
}

TEST_F(SquadFormationScreenTest, BackLeadsHomeEvenWithAnEmptyHistory) {
  open();
  ASSERT_TRUE(router->history_stack().empty());
  ASSERT_TRUE(h.tap_text("‹ 返回"));
  EXPECT_EQ(route(), "world_hub");
}

}  // namespace
}  // namespace tv::ui::test

namespace tv::ui::test {
namespace {

// Shown on its own, without a game: the empty view, and every command says
// the squad book is not open.
TEST(SquadFormationScreenAloneTest, WithoutAGameTheEmptyViewShowsAndCommandsExplain) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* page = h.mount(std::make_unique<SquadFormationScreen>());
  h.frames(2);
  EXPECT_TRUE(h.find_text("远路未定"));
  EXPECT_TRUE(h.find_text("☀  天色难测"));
  ASSERT_TRUE(h.tap_text("一键补给"));
  EXPECT_TRUE(page->popup_open());
  EXPECT_TRUE(h.find_text("沈家的队伍册还没摊开，暂不能调派人手。"));
  page->queue_free();
  h.frame();
}

}  // namespace
}  // namespace tv::ui::test
