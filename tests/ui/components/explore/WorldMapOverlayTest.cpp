// The map page fed small views: the defaults of a view without a destination,
// the category filter that keeps the squad's place and its destination, the
// station line in its four states, the journey times, and a station action
// that goes out through the modal with the member and the term.

#include "ui/components/explore/WorldMapOverlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/components/explore/WastelandStationModal.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;

// Matches any part of a visible text, so a case may give only the start of a line.
bool sees(const ScreenHarness& h, const std::string& text) {
  for (const std::string& t : h.visible_texts())
    if (t.find(text) != std::string::npos) return true;
  return false;
}

Value node(const char* id, const char* category) {
  Value n{{"id", id}, {"name", id}, {"pos", {100, 100}}};
  // An empty category leaves the key out altogether, which is how the filter meets a node without
  // one.
  if (*category) n["category"] = category;
  return n;
}

// The current and the selected node pass whatever their category, and nodes keep their order from
// the map. A route stays only if both its ends do: under "danger" the market is dropped, so market
// to salt goes with it and two routes remain. The entry that is not a dictionary is dropped by
// each of these filters.
TEST(WorldMapOverlayFilterTest, AFilterKeepsItsCategoryAndTheSquadsTwoPlaces) {
  const Value map{{"current_node_id", "home"},
                  {"selected_node_id", "well"},
                  {"nodes", Value::array({node("home", "survival"), node("well", ""), node("salt", "danger"),
                                          node("market", "trade"), Value("broken")})},
                  {"routes", Value::array({Value{{"from", "home"}, {"to", "well"}},
                                           Value{{"from", "home"}, {"to", "salt"}},
                                           Value{{"from", "market"}, {"to", "salt"}}})}};
  struct Case {
    const char* filter;
    std::vector<std::string> nodes;
    size_t routes;
  };
  const Case cases[] = {{"danger", {"home", "well", "salt"}, 2},
                        {"story", {"home", "well"}, 1},  // no category reads as story
                        {"trade", {"home", "well", "market"}, 1}};
  for (const Case& c : cases) {
    const Value out = WorldMapOverlay::filter_map_data(map, c.filter);
    std::vector<std::string> ids;
    for (const Value& n : out["nodes"]) ids.push_back(get_string(n, "id"));
    EXPECT_EQ(ids, c.nodes) << c.filter;
    EXPECT_EQ(out["routes"].size(), c.routes) << c.filter;
  }
  EXPECT_EQ(WorldMapOverlay::filter_map_data(map, "all"), map) << "everything, broken entries included";
  struct Seconds {
    int64_t delta;
    double seconds;
  };
  // One, two and three steps have their own times, and zero or a negative delta falls back to the
  // time of one step.
  for (const Seconds& s :
       {Seconds{1, 0.75}, Seconds{2, 1.5}, Seconds{3, 2.2}, Seconds{0, 0.75}, Seconds{-9, 0.75}})
    EXPECT_DOUBLE_EQ(WorldMapOverlay::journey_seconds(s.delta), s.seconds) << s.delta;
}

class WorldMapOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    h.install_services();
    page = h.mount(std::make_unique<WorldMapOverlay>());
    // The whole action is kept, so tests can compare the command it carries.
    page->action_requested.connect([this](const Value& a) { requested.push_back(a); });
  }
  void TearDown() override {
    if (page != nullptr) h.viewport().remove_child(page);
  }
  // Sets the page up, opens the drawer and runs 0.3 s of frames so that its texts are on screen.
  // It may be called again on the same page, and each call replaces the view.
  void show(const Value& view) {
    page->setup(view);
    page->show_destination_drawer();
    h.frames(6, 0.05);
  }
  ScreenHarness h;
  WorldMapOverlay* page = nullptr;
  std::vector<Value> requested;
};

TEST_F(WorldMapOverlayTest, AViewWithoutADestinationShowsTheDefaults) {
  show(Value::object());
  for (const char* text :
       {"未选地点", "【未知 · 迷雾】", "地点用途", "先在行图上选定一处地点。", "首访：发现地点与路线",
        "消耗：当前驻点，无需消耗", "驻守：未安排｜可派1名空闲队友驻守1/3/5日", "大旱 / 酷热 42℃"})
    EXPECT_TRUE(sees(h, text)) << text;
  EXPECT_FALSE(sees(h, "前往探索"));
  EXPECT_FALSE(sees(h, "进入地点")) << "only the place where the squad stands is entered";
}

// An active station is compared with the destination "well": the same node gives the member and
// the day count, another node gives that node's name and the days left. Without an active station,
// the last result for this node is told, and failing that the line says nothing is arranged.
TEST_F(WorldMapOverlayTest, TheStationLineFollowsTheStation) {
  struct Case {
    const char* name;
    Value station;
    const char* line;
  };
  const Case cases[] = {
      {"here",
       Value{{"active", true},
             {"node_id", "well"},
             {"member_name", "青漪"},
             {"elapsed_days", 1},
             {"duration_days", 3},
             {"remaining_days", 2},
             {"yield_text", "每日 浑水×1"},
             {"bonus_text", "驻满追加 芦苇根×2"},
             {"progress", 0.33}},
       "驻守中｜青漪｜第1/3日｜尚余2日"},
      {"elsewhere",
       Value{{"active", true}, {"node_id", "salt"}, {"node_name", "白碱滩"}, {"remaining_days", 4}},
       "已有驻守｜队友正在白碱滩｜尚余4日"},
      {"ended here",
       Value{{"active", false},
             {"last_result",
              {{"node_id", "well"},
               {"status", "recalled"},
               {"member_name", "青漪"},
               {"days_served", 1},
               {"duration_days", 3},
               {"reward_text", "浑水×1"}}}},
       "上次驻守已召回｜青漪驻守1/3日｜已送达浑水×1"},
      {"none", Value{{"active", false}}, "驻守：未安排"},
  };
  for (const Case& c : cases) {
    show(Value{{"destination_info", {{"node_id", "well"}, {"name", "老井"}, {"station", c.station}}}});
    // The "none" case gives only the opening words, as the full line goes on to the offer of
    // sending someone.
    EXPECT_TRUE(sees(h, c.line)) << c.name;
  }
}

TEST_F(WorldMapOverlayTest, AStationGoesOutThroughTheModalWithTheMemberAndTerm) {
  // The command here is only the base of what goes out; the modal adds the member and the term.
  // Completion rewards are keyed by the number of days written as text.
  const Value station_card{
      {"id", "action_station"},
      {"title", "安排驻守"},
      {"type", "secondary"},
      {"state", "available"},
      {"action_btn_type", "station"},
      {"command", {{"type", "explore.station"}, {"feedback_mode", "page_custom"}}},
      {"daily_reward_text", "黄土浑水×1"},
      {"completion_reward_texts", {{"1", "无额外奖励"}, {"3", "芦苇根×2"}, {"5", "芦苇根×3"}}}};
  // The first candidate is unavailable and must still be listed with the reason, while the second
  // can go but for two days at most. Together they test both the opening choice and the limit on
  // the term.
  const Value candidates = Value::array(
      {Value{{"id", "busy"}, {"name", "阿满"}, {"available", false}, {"blocked_reason", "正在庄园守夜"}},
       Value{{"id", "short"}, {"name", "石头"}, {"available", true}, {"max_duration_days", 2}}});
  show(Value{{"destination_info", {{"node_id", "well"}, {"station", {{"candidates", candidates}}}}},
             {"actions", Value::array({station_card})}});
  ASSERT_TRUE(h.tap_text("安排驻守"));
  h.frames(2);
  WastelandStationModal* modal = page->station_modal();
  ASSERT_TRUE(modal->is_open());
  EXPECT_TRUE(sees(h, "阿满\u3000正在庄园守夜"));
  EXPECT_EQ(modal->selected_member_id(), "short") << "the first member free to go";
  // A two-day contract does not cover the opening three days.
  EXPECT_EQ(modal->preview_text(), "每日黄土浑水×1｜驻满奖励芦苇根×2｜契约不足");
  EXPECT_FALSE(modal->confirm_enabled());
  ASSERT_TRUE(h.tap_text("1日"));
  EXPECT_EQ(modal->preview_text(), "每日黄土浑水×1｜驻满奖励无额外奖励｜到期自动返队");
  // Five days is over the limit too, so a choice that was valid a moment ago must lock the button
  // again.
  ASSERT_TRUE(h.tap_text("5日"));
  EXPECT_FALSE(modal->confirm_enabled());
  // Back to the one term that fits, since the confirm below needs an enabled button.
  ASSERT_TRUE(h.tap_text("1日"));
  ASSERT_TRUE(h.tap_text("确认驻守"));
  h.frames(2);
  EXPECT_FALSE(modal->is_open());
  ASSERT_EQ(requested.size(), 1u);
  // The comparison is exact: both fields of the card's command survive, and the term is sent as
  // the number 1, not as the text on its button.
  EXPECT_EQ(requested[0]["command"], (Value{{"type", "explore.station"},
                                            {"feedback_mode", "page_custom"},
                                            {"member_id", "short"},
                                            {"duration_days", 1}}));
}

// The unread flag alone opens the modal during setup, without a tap. The destination is "village",
// yet the text names the place stored in the result. Serving 2 of 5 days is short of the term, so
// only the daily deliveries are summed up and no completion reward is given.
TEST_F(WorldMapOverlayTest, AnUnreadResultOpensByItselfAndIsAcknowledged) {
  const Value last{{"status", "departed"}, {"member_name", "石头"}, {"node_name", "老井"},
                   {"days_served", 2},     {"duration_days", 5},    {"reward_text", "浑水×2"},
                   {"unread", true}};
  show(Value{{"destination_info", {{"node_id", "village"}, {"station", {{"last_result", last}}}}}});
  ASSERT_TRUE(page->station_modal()->is_open());
  EXPECT_EQ(page->station_modal()->mode(), WastelandStationModal::Mode::Result);
  EXPECT_TRUE(sees(h, "驻守意外中止"));
  EXPECT_TRUE(sees(h, "石头在老井驻守2/5日，已离开沈家名册。"));
  EXPECT_TRUE(sees(h, "每日送达合计：浑水×2；未获得驻满奖励"));
  EXPECT_FALSE(sees(h, "暂不安排")) << "a result is only taken note of";
  ASSERT_TRUE(h.tap_text("收下结算"));
  h.frames(2);
  ASSERT_EQ(requested.size(), 1u);
  // The acknowledgement carries its type and nothing else, neither member nor place.
  EXPECT_EQ(requested[0]["command"], (Value{{"type", "explore.acknowledge_station_result"}}));
}

}  // namespace
}  // namespace tv::ui
