// The wasteland map page's view: an empty snapshot's defaults, the weather,
// danger and art tables, morale from the squad, and a real game whose party
// has marked the dry riverbed.

#include "ui/view_models/explore/WastelandMapViewModel.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {
namespace {

using VM = WastelandMapViewModel;

TEST(WastelandMapViewModelTest, AnEmptySnapshotReadsItsDefaults) {
  const Value view = VM::build_map_view(Value::object());
  EXPECT_EQ(view["map_data"]["current_node_id"], "village");
  EXPECT_EQ(view["map_data"]["selected_node_id"], "village");
  EXPECT_EQ(view["header"]["day_text"], "第1日 · 尚余12时辰");
  EXPECT_EQ(view["header"]["weather_text"], "大旱 / 酷热 42℃");
  // Title and value are joined so that one comparison covers the wording, the number of chips and
  // their order.
  std::vector<std::string> chips;
  for (const Value& c : view["status_row"])
    chips.push_back(get_string(c, "title") + ":" + get_string(c, "value"));
  EXPECT_EQ(chips,
            (std::vector<std::string>{"食物:还没入囊", "水源:水囊空响", "体力:34/100", "士气:73/100"}));
  EXPECT_EQ(view["map_data"]["map_canvas_size"], (Value{{"x", 941}, {"y", 1672}}));
  EXPECT_EQ(view["destination_info"]["danger_desc"], "【未知 · 迷雾】");
  EXPECT_EQ(view["destination_info"]["first_visit_reward_text"], VM::NO_FIRST_VISIT_REWARD);
  EXPECT_TRUE(view["actions"].empty());
}

TEST(WastelandMapViewModelTest, TablesAndReads) {
  // The weather's own words; the map's pictures by key.
  EXPECT_EQ(VM::weather("relief_rain")["text"], "救命细雨");
  // Rain has words of its own but shares the sunny picture. The blizzard line shows that the icons
  // do differ elsewhere, so the equality here is not just one icon for everything.
  EXPECT_EQ(VM::weather("relief_rain")["icon"], VM::weather("sunny")["icon"]);
  EXPECT_NE(VM::weather("blizzard")["icon"], VM::weather("sunny")["icon"]);
  EXPECT_EQ(VM::weather("whatever")["text"], "天机未明");
  EXPECT_EQ(VM::danger("danger")["color"], "COLOR_FAMINE_RED");
  EXPECT_FALSE(VM::map_icon("unknown").empty());
  // The two lookups answer "unknown" differently: map_icon still gives something to draw, while
  // preview_image gives an empty string that its caller has to be ready for.
  EXPECT_EQ(VM::preview_image("unknown"), "");
  // A reward entry with amount 0 counts as no reward, so the text is the same as for a place
  // without one.
  EXPECT_EQ(VM::first_visit_reward_text(Value{{"a", 0}}), VM::NO_FIRST_VISIT_REWARD);

  // Morale is given twice with different numbers, 12 at the top and 41/100 under the squad, so the
  // chip shows which one was read. Energy is a bare 51 and has to come out as "51/100", while the
  // squad's text already carries its own scale.
  const Value snapshot{
      {"energy", 51},
      {"morale", 12},
      {"clock_overview", {{"header_text", "第4日 · 午时"}, {"current_shichen", 7}, {"shichen_left", 5}}},
      {"squad_overview", {{"status_overview", {{"morale", "41/100"}}}}},
      {"explore_overview",
       {{"nodes",
         Value::array({Value{{"id", "hut"}, {"icon", "屋"}}, Value{{"id", "riverbed"}, {"icon", "河"}}})},
        {"supplies", Value::array({Value{{"name", "浑水"}, {"value", "2囊"}}})}}}};
  const Value view = VM::build_map_view(snapshot);
  // The clock's header text is kept as it is and the hours left are added behind it.
  EXPECT_EQ(view["header"]["day_text"], "第4日 · 午时 · 尚余5时辰");
  EXPECT_EQ(view["status_row"][1]["value"], "2囊");
  EXPECT_EQ(view["status_row"][2]["value"], "51/100");
  EXPECT_EQ(view["status_row"][3]["value"], "41/100") << "the squad's morale comes first";
  EXPECT_EQ(view["map_data"]["nodes"][0]["map_icon"], "屋") << "outside the table a node keeps its own icon";
  EXPECT_EQ(view["map_data"]["nodes"][1]["map_icon"], VM::map_icon("riverbed"));
}

TEST(WastelandMapViewModelTest, ARealGameMarksTheRiverbed) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  // A fixed weather seed keeps the game the same from run to run.
  auto hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 17}});
  // Selecting a node marks it as the destination without moving the party. That is why is_current
  // is false below and a "go" action is offered.
  ASSERT_TRUE(get_bool(hub->dispatch({{"type", "explore.select_node"}, {"node_id", "riverbed"}}), "success"));
  const Value view = VM::build_map_view(*hub->snapshot());
  const Value& dest = view["destination_info"];
  EXPECT_EQ(dest["name"], "干涸河床");
  EXPECT_EQ(dest["danger_desc"], "【庇护所 · 安全】");
  EXPECT_FALSE(get_bool(dest, "is_current"));
  // Rewards are joined by a full-width space, written as an escape because it is hard to tell from
  // an ordinary one.
  EXPECT_EQ(dest["first_visit_reward_text"], "黄土浑水 ×2\u3000芦苇根 ×1");
  EXPECT_EQ(dest["preview_image"], VM::preview_image("riverbed"));
  ASSERT_EQ(view["actions"].size(), 2u);
  EXPECT_EQ(view["actions"][0]["action_btn_type"], "go");
  // The travel command carries no node id; the destination is not part of it, so the node has to
  // be selected beforehand.
  EXPECT_EQ(view["actions"][0]["command"], (Value{{"type", "explore.travel"}}));
  EXPECT_FALSE(get_string(view["actions"][0], "texture").empty());
  EXPECT_EQ(view["status_row"][0]["title"], "食物");
  EXPECT_NE(get_string(view["status_row"][0], "value"), "还没入囊") << "the overview's food row is read";
  // A lower bound, so that adding routes to the map does not break the test.
  EXPECT_GE(view["map_data"]["routes"].size(), 10u);
}

TEST(WastelandMapViewModelTest, TheStationSaysWhatToDoWhenNobodyCanBeSent) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  // A new game: the one member stands in the party, which cannot be emptied.
  auto hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 17}});
  const Value station = VM::build_map_view(*hub->snapshot())["destination_info"]["station"];
  // An empty candidate list gives an empty hint, as the last row of the table below shows, so the
  // list is checked before the wording.
  ASSERT_FALSE(station["candidates"].empty());
  EXPECT_EQ(station["assign_hint"],
            "能派的人都编在出行队伍里，队伍又不能一个人都不留。先去茶馆招一名帮手，再派人驻守。");

  struct Row {
    const char* name;
    Value candidates;
    const char* hint;
  };
  // These candidates hold just the two fields that station_view gets to choose its hint from:
  // whether someone is available, and the reason when not.
  const Value in_party{{"available", false}, {"blocked_reason", "已编入出行队伍"}};
  const Value working{{"available", false}, {"blocked_reason", "正在庄中任职"}};
  const Value free{{"available", true}, {"blocked_reason", ""}};
  // One available candidate is enough to silence the hint. When nobody is free, a single member
  // working in the manor changes the advice: waiting for them to finish becomes a way out, which
  // it is not when everybody stands in the party, as in the new game above.
  const Row rows[] = {
      {"one free hand", Value::array({in_party, free}), ""},
      {"busy elsewhere", Value::array({in_party, working}),
       "眼下没有空闲的人手：等在任的人卸下差事，或去茶馆再招一人。"},
      {"nobody owned", Value::array(), ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(VM::station_view(Value{{"candidates", row.candidates}})["assign_hint"], row.hint) << row.name;
  }
}

}  // namespace
}  // namespace tv
