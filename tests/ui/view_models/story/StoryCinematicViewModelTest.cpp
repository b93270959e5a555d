/*
 * Checks how a story script is turned into the view of one page: text cut to fit, video intros,
 * choices, voices, reading times and the right to skip. Most tests build a small script with
 * script_of and pass it through view_of, and page_lengths asks for each page in turn to measure
 * the cut. The last two tests start a new game instead, for which the resource root must be set
 * first. One follows a script from waking to the chronicle through a command, the other turns a
 * refused preview into a locked choice.
 */
#include "ui/view_models/story/StoryCinematicViewModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace tv {
namespace {

using VM = StoryCinematicViewModel;

// The count is in characters, not bytes: c is one UTF-8 character that may take several bytes, so
// the size of the result is not n.
std::string chars(size_t n, const char* c = "字") {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += c;
  return s;
}
// A sentence of n code points ending in "。".
std::string sentence(size_t n) { return chars(n - 1) + "。"; }

// The extra fields are written last, so they can add to the script or replace one of its three
// standard fields.
Value script_of(Value pages, Value extra = Value::object()) {
  Value script{{"script_id", "test_script"}, {"node_id", "test_node"}, {"pages", std::move(pages)}};
  for (auto it = extra.begin(); it != extra.end(); ++it) script[it.key()] = it.value();
  return script;
}

// The params are a copy. Their script and page_index are overwritten here, while other keys, such
// as mainline_choice, pass through to the view.
Value view_of(const Value& script, int64_t page = 0, Value params = Value::object()) {
  params["script"] = script;
  params["page_index"] = page;
  return VM::build_view(Value{{"story", Value::object()}}, params);
}

// The page count comes from the view of page 0, then each page is built anew. Lengths are counted
// in code points to match the limit, and paragraph breaks are not part of them.
std::vector<size_t> page_lengths(const Value& script) {
  std::vector<size_t> out;
  const int64_t count = get_int(view_of(script), "page_count");
  for (int64_t i = 0; i < count; ++i) {
    const Value view = view_of(script, i);
    size_t n = 0;
    for (const Value& p : view["paragraphs"]) n += text_length(p.get<std::string>());
    out.push_back(n);
  }
  return out;
}

TEST(StoryCinematicViewModelTest, PagesHoldAtMostFiftySixCharactersCutAtSentenceEnds) {
  struct Row {
    const char* name;
    Value paragraphs;
    Value voice_lines;
    std::vector<size_t> expected;
  };
  // Sentences of 20 and 30 fill 50, and 10 more would make 60, over the limit of 56, so they move
  // on. 30 + 26 is exactly 56 and still fits; 30 + 27 does not. Text without a sentence end is cut
  // hard: 130 = 56 + 56 + 18. The two spoken lines would fit together at 10 characters but have
  // different speakers' lines behind them; in the last row both paragraphs belong to one line and
  // join as 3 + 4.
  const std::vector<Row> rows{
      {"three sentences 20+30+10",
       Value::array({sentence(20) + sentence(30) + sentence(10)}),
       Value::array(),
       {50, 10}},
      {"30 and 26 share a page", Value::array({sentence(30), sentence(26)}), Value::array(), {56}},
      {"30 and 27 do not", Value::array({sentence(30), sentence(27)}), Value::array(), {30, 27}},
      {"130 characters without an end", Value::array({chars(130)}), Value::array(), {56, 56, 18}},
      {"blank paragraphs are skipped", Value::array({"  ", sentence(10), ""}), Value::array(), {10}},
      {"a change of voice line starts a page",
       Value::array({"甲说的话。", "乙说的话。"}),
       Value::array({Value{{"speaker", "铁牛"}, {"text", "甲说的话。"}},
                     Value{{"speaker", "李婶"}, {"text", "乙说的话。"}}}),
       {5, 5}},
      {"two short paragraphs of one voice line share a page",
       Value::array({"甲说。", "甲又说。"}),
       Value::array({Value{{"speaker", "铁牛"}, {"text", "甲说。甲又说。"}}}),
       {7}},
  };
  for (const Row& row : rows) {
    const Value script =
        script_of(Value::array({Value{{"paragraphs", row.paragraphs}, {"voice_lines", row.voice_lines}}}));
    // Comparing whole vectors checks the number of pages along with their lengths.
    EXPECT_EQ(page_lengths(script), row.expected) << row.name;
  }
}

TEST(StoryCinematicViewModelTest, SentencesKeepOneClosingMark) {
  // A closing quote right after the full stop belongs to the sentence it closes; otherwise the
  // next one would begin with a stray mark.
  EXPECT_EQ(VM::split_into_sentences("“走吧。”他说。"), (std::vector<std::string>{"“走吧。”", "他说。"}));
  // After the full stop one closing mark is taken and no more, so the bracket opens the next
  // piece.
  EXPECT_EQ(VM::split_into_sentences("好。”）然后"), (std::vector<std::string>{"好。”", "）然后"}));
  // Western stops and the ellipsis do not end a sentence here, so the text stays in one piece.
  EXPECT_EQ(VM::split_into_sentences("Yes. No! 真的…"), (std::vector<std::string>{"Yes. No! 真的…"}));
}

TEST(StoryCinematicViewModelTest, AVideoPageWithTextOpensWithAnIntroAndTheChoicesSitOnTheLastPage) {
  // Four choices go in, one more than is offered, and those after the first have no title, to
  // bring out the fallback.
  const Value choices = Value::array({Value{{"choice_id", "a"}, {"title", "甲"}}, Value{{"choice_id", "b"}},
                                      Value{{"choice_id", "c"}}, Value{{"choice_id", "d"}}});
  const Value script =
      script_of(Value::array({Value{{"video_path", "assets/videos/x.ogv"},
                                    {"paragraphs", Value::array({sentence(40), sentence(40)})},
                                    {"choices", choices}}}));
  const Value intro = view_of(script, 0);
  // One intro page for the film, then two text pages, because 40 + 40 is 80 and does not fit into
  // 56.
  EXPECT_EQ(intro["page_count"], 3);
  EXPECT_TRUE(intro["is_video_intro"].get<bool>());
  EXPECT_EQ(intro["display_variant"], "video_intro");
  EXPECT_TRUE(intro["paragraphs"].empty());
  EXPECT_TRUE(intro["choices"].empty());
  EXPECT_EQ(intro["scene"]["video_path"], "assets/videos/x.ogv");
  // The choices wait for the last page, so the reader cannot answer before the text is through.
  // The video path stays with the intro, so the text pages do not play it again.
  EXPECT_TRUE(view_of(script, 1)["choices"].empty());
  EXPECT_EQ(view_of(script, 1)["scene"]["video_path"], "");
  const Value last = view_of(script, 2);
  ASSERT_EQ(last["choices"].size(), 3u) << "a fourth choice is not offered";
  // The script's choice_id becomes id in the view.
  EXPECT_EQ(last["choices"][0]["id"], "a");
  EXPECT_EQ(last["choices"][1]["title"], "继续");
  EXPECT_EQ(last["display_variant"], "choice_node");
  // A page with choices needs an answer, so it must not turn by itself.
  EXPECT_FALSE(last["controls"]["can_auto_read"].get<bool>());

  // With no text to follow there is no separate intro: the page itself carries the film and is the
  // single one.
  const Value film_only = script_of(Value::array({Value{{"video_path", "assets/videos/x.ogv"}}}));
  EXPECT_EQ(view_of(film_only)["page_count"], 1);
  EXPECT_FALSE(view_of(film_only)["is_video_intro"].get<bool>());
  EXPECT_EQ(view_of(film_only)["scene"]["video_path"], "assets/videos/x.ogv");
}

TEST(StoryCinematicViewModelTest, AVoiceLineSpanningTwoPagesIsHeardOnTheFirstOnly) {
  // The 80 characters are cut into two pages of 40, while one voice line covers them both.
  const std::string line = sentence(40) + sentence(40);
  const Value script = script_of(Value::array(
      {Value{{"paragraphs", Value::array({line})},
             {"voice_lines",
              Value::array({Value{{"speaker", "李木匠"}, {"text", line}, {"audio_path", "a.ogg"}}})}}}));
  const Value first = view_of(script, 0), second = view_of(script, 1);
  EXPECT_EQ(first["dialogue"]["speaker"], "李木匠");
  EXPECT_EQ(first["dialogue"]["avatar"], "assets/images/transparent/00_npc/body/npc_022_Half.png");
  EXPECT_EQ(first["display_variant"], "character_dialogue");
  // has_line says the script gives this page a voice line; enabled says it can be played. The two
  // differ here because the audio file is not there.
  EXPECT_TRUE(first["voice"]["has_line"].get<bool>());
  EXPECT_FALSE(first["voice"]["enabled"].get<bool>()) << "a voice file that is not packaged reads silently";
  EXPECT_EQ(first["voice"]["label"], "静读");
  // The second page has no voice line left to start, so it falls back to the narrator, without an
  // avatar and with the narration layout.
  EXPECT_EQ(second["dialogue"]["speaker"], "旁白");
  EXPECT_FALSE(second["dialogue"]["show_avatar"].get<bool>());
  EXPECT_EQ(second["display_variant"], "narration_cg");
}

TEST(StoryCinematicViewModelTest, SpeakersTimesAndReadingSecondsFollowTheirTables) {
  // An empty speaker and the narrator have no picture, but a name missing from the table gets a
  // general portrait, not an empty path.
  EXPECT_EQ(VM::avatar_for_speaker(""), "");
  EXPECT_EQ(VM::avatar_for_speaker("旁白"), "");
  EXPECT_EQ(VM::avatar_for_speaker("陌生人"), "assets/images/transparent/00_npc/body/OldMan2_Half.png");
  EXPECT_EQ(VM::avatar_for_speaker("系统"), VM::SYSTEM_PORTRAIT);
  EXPECT_EQ(VM::format_time_cost(5), "5时辰");
  // Twelve shichen make a day: 14 is 1 day and 2 left over. An even day drops the zero part, and a
  // cost of 0 gives no text.
  EXPECT_EQ(VM::format_time_cost(14), "1日2时辰");
  EXPECT_EQ(VM::format_time_cost(12), "1日");
  EXPECT_EQ(VM::format_time_cost(0), "");
  EXPECT_EQ(VM::time_text(75), "01:15");
  // Minutes are not carried over into hours, so 3725 seconds read as 62:05.
  EXPECT_EQ(VM::time_text(62 * 60 + 5), "62:05");
  EXPECT_DOUBLE_EQ(VM::auto_seconds_for_text(""), 3.0);
  EXPECT_DOUBLE_EQ(VM::auto_seconds_for_text(chars(10)), 3.0);
  EXPECT_NEAR(VM::auto_seconds_for_text(chars(90)), 6.8, 1e-9);
  EXPECT_DOUBLE_EQ(VM::auto_seconds_for_text(chars(300)), 10.0);
  EXPECT_NEAR(VM::auto_seconds_for_text(chars(20) + "\n\n" + chars(16)), 3.8, 1e-9);
}

TEST(StoryCinematicViewModelTest, PageIndexClampsAndAnEmptyScriptStillGivesAView) {
  // Two sentences of 50 cannot share a page, which gives two pages and a last index of 1. Both -3
  // and 9 have to be brought back into that range.
  const Value script =
      script_of(Value::array({Value{{"paragraphs", Value::array({sentence(50), sentence(50)})}}}),
                Value{{"duration_seconds", 90}});
  EXPECT_EQ(view_of(script, -3)["page_index"], 0);
  EXPECT_EQ(view_of(script, 9)["page_index"], 1);
  // The first page starts at zero elapsed time, and the 90 seconds of the script are shown as
  // 01:30.
  EXPECT_EQ(view_of(script, 0)["time_text"], "00:00 / 01:30");
  EXPECT_EQ(view_of(script, 1)["page_text"], "2 / 2");
  const Value empty = view_of(script_of(Value::array(), Value{{"duration_seconds", 30}}));
  // The count stays at 0 while the page text reads "1 / 1", so code that loops over pages must use
  // the count. Progress is full and the whole duration counts as elapsed.
  EXPECT_EQ(empty["page_count"], 0);
  EXPECT_EQ(empty["page_text"], "1 / 1");
  EXPECT_DOUBLE_EQ(empty["progress"].get<double>(), 1.0);
  EXPECT_EQ(empty["elapsed_seconds"], 30);
  // A script without titles gets these fallback headings, so neither field is blank.
  EXPECT_EQ(empty["title"], "烬原纪事");
  EXPECT_EQ(empty["section_title"], "未写下的长卷");

  const Value choiceless = script_of(Value::array({Value{{"paragraphs", Value::array({"一句。"})}}}));
  EXPECT_EQ(view_of(choiceless, 0, Value{{"mainline_choice", true}})["page_count"], 1)
      << "without choice pages the mainline filter keeps every page";
}

TEST(StoryCinematicViewModelTest, SkipNeedsAScriptReadOnceAndANodeThatAllowsIt) {
  // Holds three things that bear on skipping: the scripts already read, a current node that
  // forbids it, and the scenes read in one side-story arc.
  const Value story{
      {"read_story_script_ids", Value::array({"seen"})},
      {"current_node", Value{{"story_mode", Value{{"can_skip", false}}}}},
      {"side_story", Value{{"arc_states", Value{{"arc", Value{{"read_scene_ids", Value::array({"s1"})}}}}}}}};
  // The story model is taken by value, so each call can use its own variant. The script has no
  // pages, as the skip flag does not depend on them.
  auto can_skip = [&](Value story_model, const std::string& id, Value context = Value::object()) {
    Value params{{"script", Value{{"script_id", id}, {"pages", Value::array()}}},
                 {"side_story_context", context}};
    return VM::build_view(Value{{"story", std::move(story_model)}}, params)["controls"]["can_skip"]
        .get<bool>();
  };
  Value allowing = story;
  // With no current node there is nothing that forbids skipping, so the checks that follow depend
  // on what was read.
  allowing.erase("current_node");
  EXPECT_TRUE(can_skip(allowing, "seen"));
  EXPECT_FALSE(can_skip(allowing, "unseen"));
  // An empty script id does not count as read.
  EXPECT_FALSE(can_skip(allowing, ""));
  EXPECT_FALSE(can_skip(story, "seen")) << "the node forbids skipping";
  // With a side-story context the arc's read scenes decide, and the script id is not needed.
  EXPECT_TRUE(can_skip(allowing, "", Value{{"arc_id", "arc"}, {"scene_id", "s1"}}));
  // The reverse case: the script id is on the read list, but scene s2 is not, and the scene has
  // the last word.
  EXPECT_FALSE(can_skip(allowing, "seen", Value{{"arc_id", "arc"}, {"scene_id", "s2"}}));
}

TEST(StoryCinematicViewModelTest, ANewGameShowsTheWakingStoryAndReadingItUnlocksSkipAndTheChronicle) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1();
  // No script is passed in, so the view has to find the one to show in the story snapshot itself.
  const Value before = VM::build_view(hub->snapshot_story());
  ASSERT_FALSE(before["script_id"].get<std::string>().empty());
  EXPECT_GT(before["page_count"].get<int64_t>(), 1);
  EXPECT_FALSE(before["controls"]["can_skip"].get<bool>());
  // Goes through each page of the real script, so an overlong page in the game's own text fails
  // here with its page number.
  for (int64_t i = 0; i < before["page_count"].get<int64_t>(); ++i) {
    const Value page = VM::build_view(hub->snapshot_story(), Value{{"page_index", i}});
    size_t n = 0;
    for (const Value& p : page["paragraphs"]) n += text_length(p.get<std::string>());
    EXPECT_LE(n, VM::PAGE_CHARS) << "page " << i;
  }
  const std::string script_id = before["script_id"].get<std::string>();
  // The command is filled with the ids the view itself gave out, which also checks that the view
  // hands on what the command needs.
  const Value read = hub->dispatch(
      Value{{"type", "story.mark_script_read"}, {"script_id", script_id}, {"node_id", before["node_id"]}});
  ASSERT_TRUE(get_bool(read, "success")) << read.dump();
  const Value after = VM::build_view(hub->snapshot_story());
  bool listed = false;
  // Each chronicle row carries its script, so the test looks for the id just read instead of
  // counting on a position in the list.
  for (const Value& row : after["chronicle"])
    if (row["script"]["script_id"] == script_id) listed = true;
  EXPECT_TRUE(listed);
  // Passing a script from the chronicle through the params is how an old story is opened again.
  // The row comes from the earlier view if that had one, otherwise from the later view.
  const Value replay =
      VM::build_view(hub->snapshot_story(),
                     Value{{"script", before["chronicle"].empty() ? after["chronicle"][0]["script"]
                                                                  : before["chronicle"][0]["script"]}});
  EXPECT_TRUE(replay["controls"]["can_skip"].get<bool>());
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

TEST(StoryCinematicViewModelRefusals, ARefusedChoiceSaysWhy) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1();
  // A household with no grain and nothing to eat has no ration to spare: the
  // steady-people pledge is refused.
  Value save = hub->to_save();
  save["state"]["grain_sheng"] = 0;
  // Replacing the whole inventory, not editing single items, removes every food the new game may
  // have started with.
  save["state"]["inventory"] = Value{{"wood_bundle", 6}};
  // Without this check a save that failed to load would leave the preview to run on the untouched
  // game, where the pledge might be allowed.
  ASSERT_TRUE(get_bool(hub->load_save(save), "success"));
  const Value preview =
      hub->preview(Value{{"type", "market.commit_strategy"}, {"choice_id", "steady_people"}});
  ASSERT_TRUE(get_bool(preview, "blocked"));
  const Value choice{{"id", "steady_people"}, {"title", "先稳民心"}, {"cost", "村里人记你一份情"}};
  // The choice keeps its title, but its state becomes locked and the refusal's text takes the
  // place of the cost, so the reason shows where the price stood.
  const Value closed = VM::refused_choice(choice, preview);
  EXPECT_EQ(closed["state"], "locked");
  EXPECT_EQ(closed["disabled_reason"], "稳民路线要先拿出一份可入口的口粮，眼下锅里还凑不出赈粥。");
  EXPECT_EQ(closed["cost"], closed["disabled_reason"]);
  EXPECT_EQ(closed["title"], "先稳民心");

  struct Row {
    Value refusal;
    const char* reason;
  };
  // Fallbacks for a refusal without a usable body: one made of spaces counts as empty and the
  // title is used; with no title either, a fixed sentence stands in, so a closed choice still
  // gives a reason.
  const Row rows[] = {
      {Value{{"title", "粮市策略落账"}, {"body", "  "}}, "粮市策略落账"},
      {Value::object(), "选择暂时办不成"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(VM::refused_choice(choice, row.refusal)["disabled_reason"], row.reason);
}

}  // namespace
}  // namespace tv
