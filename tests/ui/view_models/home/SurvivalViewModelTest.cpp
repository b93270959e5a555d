// The home view: the action bar, the urgent card and the copied sections, from
// real games and over tables of the bar's and the card's rules.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ViewModelGames.h"
#include "engine/core/Text.h"
#include "ui/view_models/home/SurvivalViewModel.h"

namespace tv {
namespace {

using VM = SurvivalViewModel;

// Keeps the order, so the tests that compare these lists also check the place of each card on the
// bar.
std::vector<std::string> ids(const Value& actions) {
  std::vector<std::string> out;
  for (const Value& action : actions) out.push_back(get_string(action, "id"));
  return out;
}

// Returns a pointer into the given array, or null if no card has the id. The array must outlive
// the pointer, which is why callers keep the actions in a local and do not pass a temporary.
const Value* card(const Value& actions, const std::string& id) {
  for (const Value& action : actions) {
    if (get_string(action, "id") == id) return &action;
  }
  return nullptr;
}

// A plain, open card that nothing protects. The extra keys are written after the defaults, so they
// can add a state or a route and also replace a default such as the description.
Value card_of(const std::string& id, Value extra = Value::object()) {
  Value c = Value{{"id", id}, {"title", "示例"}, {"description", "做一件事"}, {"cost_text", "体力1"}};
  for (const auto& [key, value] : extra.items()) c[key] = value;
  return c;
}

// A real daily snapshot whose bar and objective ids are replaced.
Value daily_with_bar(Value actions, Value objective_ids = Value::array()) {
  // Works on a copy of the first day, so economy, story and clock stay real while only the bar and
  // the objective differ.
  Value snapshot = games::first_day().home;
  snapshot["actions"] = std::move(actions);
  snapshot["objective_action_ids"] = std::move(objective_ids);
  return snapshot;
}

// This line and the next are what the first-day games and an empty snapshot both give: missing
// stocks read like stocks that are nearly gone.
constexpr const char* FOOD_1 = "粮袋撑不过明晚，先开仓分一口粮，或去荒野寻粮。";
constexpr const char* WATER_1 = "庄上水缸快要见底，先分水浇关键垄，或去荒野取水。";
constexpr const char* REFUGEE_WAIT = "流民求粥大约在第 8 日左右到来，建议先备好一两日余粮。";

TEST(SurvivalViewModelTest, RealGamesGiveTheirBarAndUrgentCard) {
  struct Row {
    const games::Scene& scene;
    std::vector<std::string> ids;
    const char* urgent_title;
    std::string urgent_body;
  };
  // The order is part of the rule: food, water, the story's goal, then the wait for the next
  // event, one to a line.
  const std::string daily_urgent = join({FOOD_1, WATER_1, "先看清家里还剩什么", REFUGEE_WAIT}, "\n");
  const Row rows[] = {
      {games::new_game(),
       {"beg_water", "read_mainline_story", "rest_conserve", "open_local_gathering"},
       "今日急事",
       daily_urgent},
      // The navigating storehouse card gives way to the labour entry; the rest stays.
      {games::first_day(),
       {"beg_water", "daily_food_plan", "open_local_gathering", "rest_conserve"},
       "今日急事",
       daily_urgent},
      // The herb tea the game recommends keeps its place; the labour entry takes none.
      {games::month_mode(),
       {"view_ending", "daily_water_plan", "daily_food_plan", "brew_herb_tea", "rest_conserve"},
       "本旬经营",
       "新的一旬开始了。先到月度议事定下本旬侧重，再安排这一旬的营生。"},
      {games::month_policy(),
       {"view_ending", "daily_water_plan", "daily_food_plan", "brew_herb_tea", "rest_conserve"},
       "本旬经营",
       "本旬侧重「主攻粮食」：田垄优先，先把仓底压实。\n按这个侧重安排这一旬的营生。"},
      // Month mode before the council sits (the day is early): the card does not send the player
      // to it, and reads as outside month mode.
      {games::month_event(),
       {"view_ending", "chapter1_refugee_arrival_relief", "chapter1_refugee_arrival_recruit_workers",
        "open_local_gathering", "rest_conserve"},
       "关键选择回看",
       "鲜粮堆得太满：仓角返潮坏掉了11份鲜粮，粮仓和晒棚成了下一笔硬账。"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scene.name);
    const Value view = VM::build_home_view(row.scene.home);
    // Compares the whole bar in order, so a card that moves fails just like one that is missing.
    EXPECT_EQ(ids(view["actions"]), row.ids);
    EXPECT_EQ(view["today_urgent"]["title"], row.urgent_title);
    EXPECT_EQ(view["today_urgent"]["body"], row.urgent_body);
    EXPECT_EQ(view["new_side_count"], 0);
    EXPECT_EQ(view["local_collection_overview"], row.scene.home["local_collection_overview"]);
    EXPECT_FALSE(view["active_objective"].empty());
    for (const Value& action : view["actions"]) {
      EXPECT_FALSE(has(action, "bg_texture"));
      // The bound is 20 and not the 18 that cards are cut to, because the labour entry has a fixed
      // text of 19 characters that is not cut.
      EXPECT_LE(text_length(get_string(action, "description")), 20u) << action["id"];
    }
  }
}

TEST(SurvivalViewModelTest, RealCardsAreRewrittenForTheBar) {
  // Before the waking story is read the rest is locked with the director's reason.
  const Value day_one = VM::build_home_view(games::new_game().home)["actions"];
  const Value* rest = card(day_one, "rest_conserve");
  // Stops the test before the pointer is used if the bar has lost its rest card.
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ((*rest)["type"], "disabled");
  // On a locked card the reason takes the place of the cost, so the player reads why and not how
  // much.
  EXPECT_EQ((*rest)["cost"], (*rest)["disabled_reason"]);
  EXPECT_EQ((*card(day_one, "beg_water"))["cost"], "体力4 · 1时辰");

  // The ledger of the first hour leads the month; a long description is cut.
  const Value month = VM::build_home_view(games::month_mode().home)["actions"];
  // Compared as a whole object, so the ledger card must have exactly these keys; a picture or
  // command added to it would fail here.
  EXPECT_EQ(month[0], (Value{{"id", "view_ending"},
                             {"title", "翻看经营总账"},
                             {"description", "回看第一章账页，或从总账进入月度议事"},
                             {"cost", "第一章总复盘"},
                             {"type", "primary"},
                             {"state", "available"},
                             {"target_route", "chapter_ending"},
                             {"icon_text", "卷"}}));
  // Cut to 17 characters and an ellipsis, 18 in all.
  EXPECT_EQ((*card(month, "daily_water_plan"))["description"], "挑着旧木桶去村口井边排队，挑回两担…");
  // Without the final summary on show the month ledger is put first as a secondary card.
  EXPECT_EQ(VM::build_home_view(games::month_event().home)["actions"][0]["type"], "secondary");
}

TEST(SurvivalViewModelTest, AnEmptySnapshotGivesTheLabourEntryAndTheDefaultUrgentLines) {
  const Value view = VM::build_home_view(Value::object());
  // An empty bar still gets one card, so the player is not left without a way on.
  EXPECT_EQ(view["actions"], Value::array({Value{{"id", "open_local_gathering"},
                                                 {"icon_text", "作"},
                                                 {"title", "翻看今日劳作账"},
                                                 {"description", "拾柴、取水、采药和近处材料都在这里安排"},
                                                 {"cost", "查看不耗时辰"},
                                                 {"type", "secondary"},
                                                 {"state", "available"}}}));
  EXPECT_EQ(view["active_objective"], Value::object());
  EXPECT_EQ(view["new_side_count"], 0);
  EXPECT_EQ(view["local_collection_overview"], Value::object());
  // Four lines even without data; the third is a default goal that stands in for the one a story
  // node would give.
  EXPECT_EQ(view["today_urgent"],
            (Value{{"title", "今日急事"},
                   {"body", join({FOOD_1, WATER_1, "先活下来，再谈明日的庄园。", REFUGEE_WAIT}, "\n")}}));
}

TEST(SurvivalViewModelTest, TheLabourEntryTakesTheLastUnprotectedSlot) {
  struct Row {
    const char* name;
    Value actions;
    Value objective_ids;
    std::vector<std::string> expected;
  };
  // In the second row the search runs from the end: the rest is kept, c belongs to the objective,
  // so b is the first card free to go and the entry takes its place. In the third row each card is
  // kept for its own reason: objective, story id, chapter ending route, rest id. In the last row
  // the locked emergency card stays where it was, since moving it up would lead the bar with a
  // card that can't be used.
  const Row rows[] = {
      {"appended to a short bar",
       Value::array({card_of("a"), card_of("b")}),
       Value::array(),
       {"a", "b", "open_local_gathering"}},
      {"the objective's card and the rest are kept",
       Value::array({card_of("a"), card_of("b"), card_of("c"), card_of("rest_conserve")}),
       Value::array({"c"}),
       {"a", "open_local_gathering", "c", "rest_conserve"}},
      {"a full bar of protected cards gets none",
       Value::array({card_of("a"), card_of("read_mainline_story"),
                     card_of("c", {{"target_route", "chapter_ending"}}), card_of("rest_conserve")}),
       Value::array({"a"}),
       {"a", "read_mainline_story", "c", "rest_conserve"}},
      // The herb tea the game recommends against a sickness is offered nowhere else.
      {"a recommended card keeps its place",
       Value::array({card_of("a"), card_of("b"), card_of("tea", {{"state", "recommended"}}),
                     card_of("rest_conserve")}),
       Value::array(),
       {"a", "open_local_gathering", "tea", "rest_conserve"}},
      {"a bar that has it is left alone",
       Value::array({card_of("a"), card_of("open_local_gathering"), card_of("c"), card_of("d")}),
       Value::array(),
       {"a", "open_local_gathering", "c", "d"}},
      {"the emergency set goes first",
       Value::array({card_of("a"), card_of("sos", {{"deadlock_only", true}}),
                     card_of("locked_sos", {{"deadlock_only", true}, {"state", "locked"}})}),
       Value::array(),
       {"sos", "a", "locked_sos", "open_local_gathering"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ids(VM::build_home_view(daily_with_bar(row.actions, row.objective_ids))["actions"]),
              row.expected);
  }
}

TEST(SurvivalViewModelTest, CardTextsForTheBar) {
  struct Row {
    const char* name;
    Value record;
    const char* key;
    Value expected;
  };
  const std::string eighteen = "一二三四五六七八九十一二三四五六七八";
  // For the reason and for cost_text it is the presence of the key that counts: an empty one is
  // shown as it stands, and only a missing one falls back to 暂不能行动 or to the cost. The length
  // counts characters and not bytes, as 18 Chinese characters pass whole.
  const Row rows[] = {
      {"18 characters stay whole", card_of("a", {{"description", eighteen}}), "description", eighteen},
      {"19 are cut to 17 and an ellipsis", card_of("a", {{"description", eighteen + "九"}}), "description",
       "一二三四五六七八九十一二三四五六七…"},
      {"a line break is a blank", card_of("a", {{"description", "先挑水\n再生火"}}), "description",
       "先挑水 再生火"},
      {"locked without a reason", Value{{"id", "a"}, {"state", "locked"}, {"cost", "体力2"}}, "cost",
       "暂不能行动"},
      {"locked is disabled", Value{{"id", "a"}, {"state", "locked"}}, "type", "disabled"},
      {"an empty reason stays empty", Value{{"id", "a"}, {"state", "locked"}, {"disabled_reason", ""}},
       "cost", ""},
      {"an empty cost text wins over the cost", Value{{"id", "a"}, {"cost_text", ""}, {"cost", "体力2"}},
       "cost", ""},
      {"the cost without a cost text", Value{{"id", "a"}, {"cost", "体力2"}}, "cost", "体力2"},
      {"no picture", Value{{"id", "a"}, {"bg_texture", "x.png"}}, "bg_texture", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The bar holds the row's card alone, so the labour entry is appended after it and index 0 is
    // the card under test.
    const Value actions = VM::build_home_view(daily_with_bar(Value::array({row.record})))["actions"];
    // The last row expects null for a picture that was in the record, which shows that the key is
    // dropped and not passed on.
    EXPECT_EQ(get_value(actions[0], row.key), row.expected);
  }
}

TEST(SurvivalViewModelTest, PhaseSummariesShowOnTheirDayAndTheChoicesAfter) {
  // The refugees' game holds the real day-7 summary of the household.
  Value snapshot = games::month_event().home;
  // Copied before the snapshot is edited, so the expected lines at the end come from the real
  // summary.
  const Value summary = snapshot["chapter1_replay_summary"];
  // The rest of the test depends on the scene holding an interim summary of day 7; if the scene
  // changes, it stops here and not at a puzzling bar.
  ASSERT_EQ(summary["summary_day"], 7);
  ASSERT_FALSE(get_bool(summary, "is_final"));
  // With this flag set the bar would lead with the chapter's final ledger, as it does for the same
  // scene in the tests above.
  snapshot["story_flags"]["chapter1_day30_summary_completed"] = false;
  // Emptied so that neither the event's options nor its text can take part.
  snapshot["chapter1_phase"]["pending_event"] = Value::object();
  snapshot["actions"] = Value::array({card_of("a"), card_of("sos", {{"deadlock_only", true}}), card_of("b"),
                                      card_of("rest_conserve"), card_of("c")});
  // On day 7 the recap leads, the emergency card follows, and a, b and c all give way. On day 8
  // the recap is gone, a and b are back, and the labour entry takes the place of c, the last card
  // that is not protected.
  snapshot["day"] = 7;
  const Value on_the_day = VM::build_home_view(snapshot);
  EXPECT_EQ(ids(on_the_day["actions"]),
            (std::vector<std::string>{"view_phase_recap", "sos", "rest_conserve", "open_local_gathering"}));
  EXPECT_EQ(on_the_day["actions"][0]["cost"], "第7日复盘");
  EXPECT_EQ(on_the_day["actions"][0]["target_route"], "chapter_ending");

  // Only the day changes, so the differences between the two views come from it alone.
  snapshot["day"] = 8;
  const Value after = VM::build_home_view(snapshot);
  EXPECT_EQ(ids(after["actions"]),
            (std::vector<std::string>{"sos", "a", "b", "rest_conserve", "open_local_gathering"}));
  EXPECT_EQ(after["today_urgent"]["title"], "关键选择回看");
  // Builds the expected lines from the summary's choices with the default texts of the view, and
  // stops at three because the card shows no more than that.
  std::vector<std::string> lines;
  for (const Value& choice : summary["key_choices"]) {
    lines.push_back(get_string(choice, "choice", "这一笔") + "：" +
                    get_string(choice, "consequence", "这条选择已经写进沈家的账页。"));
    if (lines.size() == 3) break;
  }
  EXPECT_EQ(after["today_urgent"]["body"], join(lines, "\n"));
}

TEST(SurvivalViewModelTest, APendingEventWithAnEmptyBarOffersItsOptions) {
  Value snapshot = games::month_event().home;
  snapshot["story_flags"]["chapter1_day30_summary_completed"] = false;
  // Marked as not available, so the summary gives neither a recap card nor choices and the event
  // is left to fill the urgent card.
  snapshot["chapter1_replay_summary"] = Value{{"available", false}};
  // The options are offered only when the bar is empty; the single card set further down is enough
  // to keep them off.
  snapshot["actions"] = Value::array();
  const Value view = VM::build_home_view(snapshot);
  const Value& first = view["actions"][0];
  EXPECT_EQ(first["id"], "chapter1_refugee_arrival_relief");
  // The first option is the primary card and the second a secondary one, so the order of the
  // options decides which stands out.
  EXPECT_EQ(first["type"], "primary");
  EXPECT_EQ(first["cost"], "耗一锅口粮");
  EXPECT_EQ(first["icon_text"], "民");
  // The command carries the event and the choice separately, though the card's id joins them:
  // chapter1_, refugee_arrival, relief.
  EXPECT_EQ(
      first["command"],
      (Value{{"type", "chapter1.resolve_event"}, {"event_id", "refugee_arrival"}, {"choice_id", "relief"}}));
  EXPECT_EQ(view["actions"][1]["type"], "secondary");
  EXPECT_EQ(view["actions"][2]["id"], "chapter1_refugee_arrival_refuse");
  EXPECT_EQ(view["actions"][2]["icon_text"], "门");
  EXPECT_EQ(view["actions"][2]["cost"], "省粮，折村望");
  // The labour entry comes after the three options and pushes none of them out.
  EXPECT_EQ(view["actions"][3]["id"], "open_local_gathering");
  EXPECT_EQ(view["today_urgent"],
            (Value{{"title", "今日须决"}, {"body", snapshot["chapter1_phase"]["pending_event"]["body"]}}));

  // With the director's own cards the bar stays theirs.
  snapshot["actions"] = Value::array({card_of("a")});
  EXPECT_EQ(ids(VM::build_home_view(snapshot)["actions"]),
            (std::vector<std::string>{"a", "open_local_gathering"}));
}

TEST(SurvivalViewModelTest, UrgentLines) {
  struct Row {
    const char* name;
    Value economy;
    Value threat;
    std::vector<std::string> lines;
  };
  const Value calm = Value{{"food_days", 9.0}, {"water_days", 9.0}};
  // The limits are strict for stocks and inclusive for threats: 2.99 days of food warns and 3.0
  // does not, while a famine pressure of 65 warns and 64 does not. One threat line is shown at
  // most here: famine at 70 is named before bandits at 90, because the order of the meters decides
  // and not their height.
  const Row rows[] = {
      {"food below three days",
       Value{{"food_days", 2.99}, {"water_days", 9.0}},
       Value::object(),
       {"仓中口粮撑不过三两日，先顾农田再做明天的活。"}},
      {"food at three days", Value{{"food_days", 3.0}, {"water_days", 9.0}}, Value::object(), {}},
      {"food below two days",
       Value{{"food_days", 1.5}, {"water_days", 9.0}},
       Value::object(),
       {"仓中口粮只够紧着吃一两日，照看农田或开仓补粮。"}},
      {"water below two days",
       Value{{"food_days", 9.0}, {"water_days", 1.0}},
       Value::object(),
       {"水缸只够一两日，浇关键垄要紧，别把水撒在地皮上。"}},
      {"famine at 64", calm, Value{{"famine_pressure", 64}}, {}},
      {"famine at 65", calm, Value{{"famine_pressure", 65}}, {"饥荒已经压在屋檐上，先稳粮仓再谈其它。"}},
      {"the first meter in order",
       calm,
       Value{{"bandit_threat", 90}, {"famine_pressure", 70}},
       {"饥荒已经压在屋檐上，先稳粮仓再谈其它。"}},
      {"unrest", calm, Value{{"public_unrest", 80}}, {"村口怨气压到院门，先稳工队人心再做活。"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Value snapshot = games::first_day().home;
    snapshot["economy"] = row.economy;
    snapshot["threat"] = row.threat;
    std::vector<std::string> lines = row.lines;
    // The goal and the wait close the text in each row, so the rows list only what comes before
    // them. A row without lines therefore proves that its stocks and threats add nothing.
    lines.push_back("先看清家里还剩什么");
    lines.push_back(REFUGEE_WAIT);
    EXPECT_EQ(VM::build_home_view(snapshot)["today_urgent"]["body"], join(lines, "\n"));
  }

  // The story's goal, the roots brought home, and the wait for the mountain men.
  Value snapshot = games::first_day().home;
  // Stocks and threats are quieted first, so the bodies below show the story and event lines
  // alone.
  snapshot["economy"] = calm;
  snapshot["threat"] = Value::object();
  snapshot["story"]["current_node"]["overlay_text"] = "";
  snapshot["day"] = 9;
  // With the refugees settled the wait moves on to the mountain men, named for day 15 while it is
  // still day 9.
  snapshot["chapter1_phase"]["resolved_threat_events"] = Value::array({"refugee_arrival"});
  EXPECT_EQ(VM::build_home_view(snapshot)["today_urgent"]["body"],
            "山路脚印大约在第 15 日后逼近，建议先把院墙和守夜人备好。");
  snapshot["story_flags"]["found_wild_roots"] = true;
  // Past day 15 the wait line is gone as well, which leaves the roots as the one thing to say.
  snapshot["day"] = 20;
  EXPECT_EQ(VM::build_home_view(snapshot)["today_urgent"]["body"],
            "野草根已经护回家，下一步必须把毒性处理干净，再给丫丫熬第一口热糊。");
  snapshot["story_flags"]["found_wild_roots"] = false;
  // When no rule gives a line the card falls back to a fixed scene text of two lines, so it is
  // never blank here.
  EXPECT_EQ(VM::build_home_view(snapshot)["today_urgent"]["body"],
            "天色已经偏西，家里只剩半升麦麸。\n丫丫仍在发抖，青漪看着你，等你做出今日抉择。");
}

TEST(SurvivalViewModelTest, MonthTextNamesTheHouseholdsPath) {
  // The path line comes third, after the two lines of the month's focus that the real scene
  // already gives.
  Value snapshot = games::month_policy().home;
  snapshot["story_flags"]["monthly_path_warlord"] = true;
  // Two paths are set on purpose: a single one is named, and the warlord's goes before the
  // political one.
  snapshot["story_flags"]["monthly_path_politics"] = true;
  EXPECT_EQ(
      VM::build_home_view(snapshot)["today_urgent"]["body"],
      "本旬侧重「主攻粮食」：田垄优先，先把仓底压实。\n按这个侧重安排这一旬的营生。\n沈家已走上霸主线。");
}

}  // namespace
}  // namespace tv
