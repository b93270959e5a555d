/*
 * Checks the quest journal's view by building it from a snapshot plus a tab and a selected id,
 * then reading the cards, entries, detail and buttons that come back. One test runs all played
 * scenes through the three tabs for rules that hold whatever the story. The others expect exact
 * results from a new game, a month-mode game with completed quests added, and a small hand-written
 * snapshot. All of them build the view through view_of.
 */
#include "ui/view_models/quest/QuestJournalViewModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/view_models/ViewModelGames.h"

namespace tv {
namespace {

using Model = QuestJournalViewModel;

// Calls that give no id leave the choice of entry to the view; the side tab below then picks the
// active quest.
Value view_of(const Value& snapshot, const std::string& tab, const std::string& selected = "") {
  return Model::build_view(snapshot, Value{{"active_tab", tab}, {"selected_id", selected}});
}

// Keeps the cards in their order on screen, so a comparison also checks which one is in the
// middle.
std::vector<std::string> card_titles(const Value& view) {
  std::vector<std::string> out;
  for (const Value& c : view["cards"]) out.push_back(get_string(c, "title"));
  return out;
}

TEST(QuestJournalViewModelTest, EveryPlayedGameShowsThreeCardsAroundAChosenEntryWithNoIds) {
  for (const games::Scene* scene : games::all()) {
    for (const char* tab : {"main", "side", "completed"}) {
      SCOPED_TRACE(scene->name + " / " + tab);
      const Value view = view_of(scene->full, tab, "no_such_quest");
      EXPECT_EQ(view["active_tab"], tab);
      // An empty tab has no cards and no selected entry, so the checks after this block would have
      // nothing to index and are skipped.
      if (get_bool(view, "empty")) {
        EXPECT_TRUE(view["cards"].empty());
        EXPECT_FALSE(get_bool(view["detail"], "visible"));
        EXPECT_FALSE(get_bool(view, "prev_enabled"));
        EXPECT_FALSE(get_bool(view, "next_enabled"));
        continue;
      }
      // Stops the test on failure, because the middle card is indexed next. The chosen entry is
      // always that middle one.
      ASSERT_EQ(view["cards"].size(), 3u);
      EXPECT_TRUE(get_bool(view["cards"][1], "selected"));
      // A negative index would become a huge number in this cast, so the single upper bound below
      // catches it too.
      const size_t index = size_t(get_int(view, "selected_index"));
      ASSERT_LT(index, view["entries"].size());
      EXPECT_EQ(Model::entry_id(view["entries"][index]), get_string(view, "selected_id"))
          << "an unknown focus picks an entry of the tab";
      // The first entry has nothing before it and the last nothing after it. With two entries and
      // index 0, only next is enabled.
      EXPECT_EQ(get_bool(view, "prev_enabled"), index > 0);
      EXPECT_EQ(get_bool(view, "next_enabled"), index + 1 < view["entries"].size());
      Value shown = view;
      shown.erase("entries");  // the raw entries are the screen's bookkeeping, not what it shows
      // The call holds a command with ids such as an arc_id, which is meant for the game and would
      // trip the id check below.
      shown["detail"].erase("call");
      std::vector<std::string> texts;
      games::collect_texts(shown, texts);
      for (const std::string& t : texts) EXPECT_FALSE(games::holds_id(t)) << t;
    }
  }
}

TEST(QuestJournalViewModelTest, TheMainlineStandsBetweenSealedPagesAndOffersItsCall) {
  const Value& snap = games::new_game().full;
  const Value view = view_of(snap, "main");
  const Value& objective = snap["active_objective"];
  // The comparisons below only make sense for a mainline objective, so the test stops if a new
  // game starts with another kind.
  ASSERT_EQ(get_string(objective, "source"), "mainline");
  EXPECT_EQ(view["cards"][1]["title"], objective["title"]);
  // The single entry stands in the middle with no neighbours, so the sides are filled with a
  // sealed page and a locked next one.
  EXPECT_EQ(view["cards"][0]["title"], "上一页已封存");
  EXPECT_EQ(view["cards"][0]["badge"], "锁");
  EXPECT_EQ(view["cards"][2]["title"], "下一道纪事");
  EXPECT_TRUE(get_bool(view["cards"][2], "locked"));
  const Value& detail = view["detail"];
  EXPECT_TRUE(get_bool(detail, "cta_visible"));
  EXPECT_EQ(detail["cta_text"], get_string(objective["cta"], "title"));
  EXPECT_FALSE(get_bool(detail, "accept_visible"));
  EXPECT_FALSE(get_bool(detail, "track_visible"));

  const Value done = view_of(snap, "completed");
  EXPECT_TRUE(get_bool(done, "empty"));
  EXPECT_EQ(done["empty_text"], Model::EMPTY_TAB_TEXT);
}

TEST(QuestJournalViewModelTest, InMonthModeTheTenDayEmphasisEndsTheMainTabBesideTickedQuests) {
  Value snap = games::month_mode().full;
  // The first quest has no quest_type and still counts as a main one; the second is marked side
  // and stays out of the main tab.
  snap["quest_state"]["completed_quests"] = Value::array(
      {Value{{"id", "build_wall"}, {"title", "立起篱墙"}}, Value{{"id", "side_x"}, {"quest_type", "side"}}});
  const Value view = view_of(snap, "main", "no_such_quest");
  const Value& entries = view["entries"];
  ASSERT_EQ(entries.size(), 2u) << "the main quest done, not the side one, then the emphasis";
  EXPECT_EQ(entries[1]["id"], "monthly_ten_day");
  EXPECT_EQ(view["selected_id"], "monthly_ten_day") << "preferred over the completed quests before it";
  EXPECT_EQ(view["cards"][0]["badge"], "✓");
  EXPECT_FALSE(get_bool(view["detail"], "cta_visible"));
  EXPECT_EQ(view["cards"][2]["title"], "下一道纪事");
}

TEST(QuestJournalViewModelTest, ObjectivesRewardsAndButtonsFollowTheEntry) {
  // The active quest is listed second, its scene list starts with an empty id, and the objectives
  // lack different fields, so each default gets used.
  const Value snap = *parse_json(R"({
    "quest_state": {
      "new_available_side_ids": ["side_a"],
      "available_side_quests": [{"id": "side_a", "quest_type": "side", "status": "available", "title": "晒柴"}],
      "active_side_quests": [{
        "id": "side_b", "quest_type": "side", "status": "active", "tracked": true, "title": "采药",
        "story_intro_id": "herbs_arc",
        "cta": {"title": "去后山", "target_route": "wasteland_map"},
        "rewards_preview": ["木料 +2 · 银钱 +10", "村望 +3", "粮 +1", "多余"],
        "objective": {"items": [
          {"text": "砍木", "completed": true, "target": 5},
          {"text": "收获", "current": 3},
          {"name": "挑水", "target": 4, "current": 2},
          {"text": "招募", "target": 2}]}}]},
    "side_story_state": {"arc_states": {"herbs_arc": {"pending_scene_ids": ["", "scene_2"]}}}
  })");

  const Value first = view_of(snap, "side");
  EXPECT_EQ(first["notice"], (Value{{"visible", true}, {"text", "新支线 1"}}));
  EXPECT_EQ(first["selected_id"], "side_b") << "the first active entry is preferred";
  // The chosen side_b takes the middle, side_a before it the left, and a filler the right.
  EXPECT_EQ(card_titles(first), (std::vector<std::string>{"晒柴", "采药", "下一道纪事"}));

  const Value& d = first["detail"];
  struct Row {
    const char* progress;
    const char* tone;
    const char* glyph;
  };
  // The completed item has no current count and shows its target, 5/5. The second has current 3
  // and no target: the target becomes 1 and the count is held to it, yet the tone stays started
  // because completed is not set. The last has no current and shows 0/2.
  const std::vector<Row> rows{
      {"5/5", "done", "木"}, {"1/1", "started", "田"}, {"2/4", "started", "水"}, {"0/2", "none", "工"}};
  ASSERT_EQ(d["objectives"].size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(d["objectives"][i]["progress"], rows[i].progress) << i;
    EXPECT_EQ(d["objectives"][i]["tone"], rows[i].tone) << i;
    EXPECT_EQ(d["objectives"][i]["glyph"], rows[i].glyph) << i;
  }
  ASSERT_EQ(d["rewards"].size(), 3u) << "three reward cards at most";
  // The first reward names both wood and silver, and the picture follows the wood.
  EXPECT_EQ(d["rewards"][0]["glyph"], "木") << "the first keyword row wins";
  EXPECT_TRUE(get_bool(d, "track_visible"));
  EXPECT_EQ(d["track_text"], "取消追踪");
  EXPECT_FALSE(get_bool(d, "accept_visible"));
  EXPECT_EQ(d["cta_text"], "继续未读剧情") << "an unread scene comes before the entry's own call";
  // The empty id at the head of the pending list is passed over, so the command names scene_2.
  EXPECT_EQ(d["call"]["command"],
            (Value{{"type", "story.play_side_scene"}, {"arc_id", "herbs_arc"}, {"scene_id", "scene_2"}}));

  // Choosing side_a moves the window by one: the same two entries now fill the middle and right.
  // An available quest offers accepting, not a call.
  const Value other = view_of(snap, "side", "side_a");
  EXPECT_EQ(card_titles(other), (std::vector<std::string>{"上一页已封存", "晒柴", "采药"}));
  EXPECT_TRUE(get_bool(other["detail"], "accept_visible"));
  EXPECT_FALSE(get_bool(other["detail"], "cta_visible"));
  EXPECT_FALSE(get_bool(other, "prev_enabled"));
  EXPECT_TRUE(get_bool(other, "next_enabled"));
}

}  // namespace
}  // namespace tv
