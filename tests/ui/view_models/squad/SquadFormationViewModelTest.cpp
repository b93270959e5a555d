// The formation page's view: the empty view, the texts it adds to members,
// the task, formations and bonds on a small overview, and a real game whose
// formation is switched through the command road.

#include "ui/view_models/squad/SquadFormationViewModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {
namespace {

using VM = SquadFormationViewModel;

// The parse result is dereferenced unchecked, so the text handed in must be valid JSON.
Value J(const char* text) { return *parse_json(text); }

TEST(SquadFormationViewModelTest, WithoutASquadOverviewTheEmptyViewShows) {
  // Two inputs must lead to the same view: a snapshot with no squad_overview key at all, and one
  // whose overview is an empty object.
  for (const Value& snapshot : {Value::object(), Value{{"squad_overview", Value::object()}}}) {
    const Value view = VM::build_formation_view(snapshot);
    EXPECT_EQ(view, VM::empty_view());
    EXPECT_EQ(view["member_count_text"], "0/0");
    EXPECT_EQ(view["day_text"], "行伍未整");
    EXPECT_EQ(view["task"]["destination"], "远路未定");
    std::vector<std::string> items;
    // Joining title and value lets one comparison pin the wording, the number and the order of the
    // resource items.
    for (const Value& item : view["resource_items"])
      items.push_back(get_string(item, "title") + ":" + get_string(item, "value"));
    EXPECT_EQ(items,
              (std::vector<std::string>{"食物:待点", "水源:待查", "医药:待查", "负重:未称", "人数:未点"}));
    // The empty view leaves the formations key out altogether; it does not hold an empty array.
    EXPECT_FALSE(has(view, "formations"));
  }
}

TEST(SquadFormationViewModelTest, MembersTaskFormationsAndBondsGainTheirTexts) {
  // Member a carries each field the texts read, while b has just an id and a name to bring out the
  // defaults. The bare string and the 7 stand for entries of the wrong type inside otherwise good
  // lists.
  const Value snapshot{{"squad_overview", J(R"({
    "squad_members": [
      {"id": "a", "name": "甲", "characteristic": "识百草\n夜里咳嗽", "experience": 45,
       "experience_to_next_carry": 5, "base_carry": 2, "carry_bonus": 0, "total_carry": 2,
       "proficiency": {"exploration": 2, "salvage": 1.0}},
      {"id": "b", "name": "乙"}, "not a member"],
    "eligible_members": [{"id": "c", "name": "丙", "characteristic": "手脚勤快"}],
    "current_slot_cap": 3,
    "task": {"id": "no_such_task", "distance": "半程", "scout_rare_chance_percent": 35, "risk_skulls": 4},
    "formations": [{"id": "yu_lin"}, {"id": "feng_shi"}, {"id": "odd"}],
    "bonds": [
      {"left_name": " 顾清漪 ", "right_name": "老窦", "effect_text": "同队激活：远征成功 +4",
       "effect_value": "+4", "active": false},
      {"left_name": "甲", "right_name": "乙", "effect_text": "士气判定 医治效率 谈判成功率",
       "effect_value": "+2", "buff_desc": "互相照应", "active": true},
      7]
  })")}};
  const Value view = VM::build_formation_view(snapshot);

  const Value& a = view["squad_members"][0];
  EXPECT_EQ(a["experience_text"], "远征经验 45｜距负重成长还差 5");
  EXPECT_EQ(a["carry_text"], "负重 2 基础 + 0 成长 = 2");
  // Proficiency counts are summed across kinds, and an integer and a floating count mix: 2 + 1.0
  // prints as 3, with no decimals.
  EXPECT_EQ(a["proficiency_text"], "职业熟练 3 次");
  // The short trait is the first line of the characteristic, so the cough after the line break is
  // left out.
  EXPECT_EQ(a["short_trait"], "识百草");
  // The member's own text stays in front, then come a line break and the three texts above joined
  // by "｜".
  EXPECT_EQ(a["characteristic"],
            "识百草\n夜里咳嗽\n远征经验 45｜距负重成长还差 5｜负重 2 基础 + 0 成长 = 2｜职业熟练 3 次");
  const Value& b = view["squad_members"][1];
  // Missing numbers have defaults: no experience reads as 0, and the distance to the next carry
  // growth as 50.
  EXPECT_EQ(b["experience_text"], "远征经验 0｜距负重成长还差 50");
  EXPECT_EQ(b["proficiency_text"], "职业熟练 0 次");
  EXPECT_EQ(b["short_trait"], "");
  // The line break is added even when the member has no characteristic, so the text starts with
  // it.
  EXPECT_TRUE(starts_with(get_string(b, "characteristic"), "\n"));
  EXPECT_EQ(view["squad_members"][2], "not a member") << "entries that are not members pass untouched";
  EXPECT_EQ(view["eligible_members"][0]["short_trait"], "手脚勤快");
  // The squad list has three entries when the bare string is counted, and the slot cap is 3.
  EXPECT_EQ(view["member_count_text"], "3/3");

  const Value& task = view["task"];
  EXPECT_EQ(task["scout_bonus_text"], "斥候稀有 +35%");
  EXPECT_EQ(task["journey_text"], "半程") << "a distance without a bar is the whole journey";
  EXPECT_EQ(task["risk_badge_text"], "风险4");
  EXPECT_EQ(task["preview_image"], "") << "no scene picture is packaged";

  // The overview names no selected formation, yet the view still settles on one, and the flags
  // below must agree with that id: one true, the rest false.
  EXPECT_EQ(view["selected_formation_id"], "yu_lin");
  std::vector<bool> flags;
  for (const Value& f : view["formations"]) flags.push_back(get_bool(f, "is_selected"));
  EXPECT_EQ(flags, (std::vector<bool>{true, false, false}));

  ASSERT_EQ(view["bonds"].size(), 2u) << "entries that are not bonds are dropped";
  // An inactive bond shows who is needed. The names are trimmed and shortened first, so " 顾清漪 "
  // becomes 清漪, while 老窦 already has two characters.
  EXPECT_EQ(view["bonds"][0]["formation_text"], "需清漪+老窦");
  // The leading "同队激活：" of the effect text gives way to a condition naming both members; the
  // effect itself is kept.
  EXPECT_EQ(view["bonds"][0]["unlock_text"], "清漪与老窦同在队伍时激活：远征成功 +4");
  // An active bond shows its gain instead: each effect phrase shrinks to a two-character word and
  // effect_value is put at the end.
  EXPECT_EQ(view["bonds"][1]["formation_text"], "士气 医效 谈判 +2");
  // This bond has a buff_desc, and that text is used as it stands in place of a built sentence.
  EXPECT_EQ(view["bonds"][1]["unlock_text"], "互相照应");

  EXPECT_EQ(VM::build_formation_view(snapshot), view) << "building twice gives the same view";
}

TEST(SquadFormationViewModelTest, NamesShortenToTheirLastTwoCharacters) {
  struct Row {
    const char* in;
    const char* out;
  };
  // Length is counted in characters, not bytes: 顾清漪 is three characters and loses the first. Outer
  // spaces go before counting, and shorter or empty names come back whole.
  for (const Row& row : std::vector<Row>{{" 阿祖 ", "阿祖"}, {"窦", "窦"}, {"顾清漪", "清漪"}, {"", ""}})
    EXPECT_EQ(VM::compact_member_name(row.in), row.out) << row.in;
}

TEST(SquadFormationViewModelTest, ARealGameShowsItsSquadAndFollowsAFormationSwitch) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  auto hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 17}});
  // Taken as a copy, since a reference could end up comparing the snapshot with itself and miss a
  // write.
  const Value before = *hub->snapshot();
  const Value view = VM::build_formation_view(before);
  EXPECT_EQ(*hub->snapshot(), before) << "the snapshot is only read";

  EXPECT_EQ(view["member_count_text"], "1/2");
  ASSERT_EQ(view["squad_members"].size(), 1u);
  EXPECT_EQ(view["squad_members"][0]["name"], "青漪");
  EXPECT_EQ(view["positions"]["front_row"][0]["member"]["id"], "vuz");
  EXPECT_TRUE(get_bool(view["positions"]["back_row"][0], "locked"));
  EXPECT_EQ(view["task"]["id"], "riverbed_water");
  EXPECT_EQ(view["task"]["journey_text"], "0.5日");
  EXPECT_EQ(view["task"]["risk_badge_text"], "风险2");
  // Index 4 is the head-count item, last in the list. It must tell the same 1/2 as
  // member_count_text, and its hint follows from the open slot.
  EXPECT_EQ(view["resource_items"][4]["value"], "1/2");
  EXPECT_EQ(view["resource_items"][4]["hint"], "尚可补人");
  EXPECT_EQ(view["selected_formation_id"], "yu_lin");

  const Value result = hub->dispatch(Value{{"type", "squad.select_formation"}, {"formation_id", "feng_shi"}});
  ASSERT_TRUE(get_bool(result, "success"));
  EXPECT_EQ(result["title"], "阵法切换：锋矢阵");
  // The view has to be built again from a new snapshot, because the one made before the command is
  // a separate value that still marks yu_lin.
  const Value after = VM::build_formation_view(*hub->snapshot());
  // Comparing each flag with the id test checks both halves of the switch: feng_shi gains the mark
  // and the former choice loses it.
  for (const Value& f : after["formations"])
    EXPECT_EQ(get_bool(f, "is_selected"), get_string(f, "id") == "feng_shi") << get_string(f, "id");
  EXPECT_EQ(after["bonds"][0]["formation_text"], "需青漪+老窦");
}

}  // namespace
}  // namespace tv
