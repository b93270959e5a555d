/*
 * Runs the quest journal inside a started game and checks what the player reads, which actions
 * reach the game and which routes are asked for. The fixture keeps a fake router that records
 * routes, and reaches later points of the story by editing a save and loading it into a fresh
 * game. Tests set up the game first and open the journal after that. A second fixture repeats the
 * reading checks on a small phone, and the last test needs no screen at all.
 */
#include "ui/screens/quest/QuestJournalScreen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/TextFinder.h"
#include "ui/components/FakeRouter.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/kit/IconProbe.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/story/SideStoryDialoguePanel.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/harness/GameScreenFixture.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/sweep/SweepChecks.h"
#include "ui/view_models/quest/QuestJournalViewModel.h"

namespace tv::ui::test {
namespace {

using ::testing::Contains;
using ::testing::Not;

// The base class owns the harness and the game; this one adds the router and the open journal.
// Both pointers are null until set, and TearDown relies on that.
class QuestJournalScreenTest : public test::GameScreenFixture {
 protected:
  explicit QuestJournalScreenTest(gfx::Size2i size = ScreenHarness::PORTRAIT)
      : GameScreenFixture(Value::object(), size) {}
  void SetUp() override {
    GameScreenFixture::SetUp();
    // A skip inside the base's SetUp returns only from that function, so it has to be asked about
    // here before anything is mounted.
    if (IsSkipped()) return;
    router = h.mount(std::make_unique<FakeRouter>());
  }
  // Also runs after a skipped or failed SetUp, which is why each pointer and the harness are
  // checked first. The last frame lets the queued frees take place while the harness still exists.
  void TearDown() override {
    if (journal != nullptr) journal->queue_free();
    if (router != nullptr) router->queue_free();
    if (h.ok()) h.frame();
  }
  /// A game whose first meal is behind it: two side quests wait.
  void with_side_quests() {
    hub->dispatch(Value{{"type", "mainline.consume_story"}});
    Value save = hub->to_save();
    // Replaces the whole list of finished quests, so whatever the game had completed before is
    // dropped and first_meal alone remains.
    save["state"]["quest_state"]["completed_ids"] = Value::array({"first_meal"});
    // The edited save goes into a newly started game, so the side quests come from loading and not
    // from leftovers of the game the save was taken from.
    start_game(Value::object());
    ASSERT_TRUE(get_bool(hub->load_save(save), "success"));
  }
  QuestJournalScreen* open(Value params = Value::object(), bool modal = false) {
    // Named in full because this class's own open hides the base's. The callback lets the journal
    // be made modal as part of opening it.
    journal = GameScreenFixture::open<QuestJournalScreen>(params, [&](QuestJournalScreen& j) {
      if (modal) j.configure_modal();
    });
    h.frames(2);
    return journal;
  }
  // Answers false for a path that finds no button, the same as for a disabled one.
  bool button_enabled(const char* path) const {
    auto* b = dynamic_cast<gfx::Button*>(h.find(path));
    return b != nullptr && !b->disabled();
  }

  FakeRouter* router = nullptr;
  QuestJournalScreen* journal = nullptr;
};

constexpr const char* CAROUSEL =
    "QuestJournalScreen/JournalBounds/ParchmentChroniclePanel/Column/QuestCarouselSection/";

/// The close button is the ring it is drawn as: as tall as it is wide, at every phone's scale.
void expect_round_close(const ScreenHarness& h) {
  auto* close =
      h.find("QuestJournalScreen/JournalBounds/ParchmentChroniclePanel/Column/ChronicleHeader/CloseButton");
  ASSERT_NE(close, nullptr);
  const auto r = close->global_rect();
  // One pixel of difference is allowed, since a scaled size need not come out whole.
  EXPECT_NEAR(r.size.x, r.size.y, 1.0f) << "the close ring is " << r.size.x << " x " << r.size.y;
}

TEST_F(QuestJournalScreenTest, TheMainTabShowsTheMainlineBetweenSealedPagesAndItsCallOpensTheReader) {
  open();
  EXPECT_EQ(journal->active_tab(), "main");
  EXPECT_THAT(h.visible_texts(), Contains("烬原纪事"));
  EXPECT_THAT(h.visible_texts(), Contains("当前任务"));
  EXPECT_THAT(h.visible_texts(), Contains("上一页已封存"));
  EXPECT_THAT(h.visible_texts(), Contains("下一道纪事"));
  // In a fresh game the mainline is the only entry, so neither side has a page to turn to and both
  // arrows are off.
  EXPECT_FALSE(button_enabled((std::string(CAROUSEL) + "PreviousQuestButton").c_str()));
  EXPECT_FALSE(button_enabled((std::string(CAROUSEL) + "NextQuestButton").c_str()));
  // Title and call are read from the game's snapshot and not written out here, so the test holds
  // when the story's words change.
  const std::string title = get_string((*hub->snapshot())["active_objective"], "title");
  ASSERT_FALSE(title.empty());
  EXPECT_THAT(h.visible_texts(), Contains(title));
  EXPECT_TRUE(h.texts_outside_screen().empty()) << ::testing::PrintToString(h.texts_outside_screen());
  h.screenshot("quest_journal_main");
  const std::string cta = get_string((*hub->snapshot())["active_objective"]["cta"], "title");
  ASSERT_TRUE(h.tap_text(cta));
  // The whole list is compared, so a second route asked for by the same tap would fail as well.
  EXPECT_EQ(router->routes, (std::vector<std::string>{"story_cinematic+"}))
      << "the journal stays behind the reader";
  EXPECT_EQ(count("mainline.consume_story"), 0) << "the journal opens the story, it does not consume it";

  ASSERT_TRUE(h.tap_text("已完成"));
  EXPECT_THAT(h.visible_texts(), Contains(QuestJournalScreen::EMPTY_TAB_TEXT));
  EXPECT_THAT(h.visible_texts(), Not(Contains(cta)));
  // With no entry on the tab there is nothing to select, and the id left from the main tab must
  // not linger.
  EXPECT_EQ(journal->selected_id(), "");
}

// The journal's pictures are the things its keyword rules name, drawn: the sealed pages the worker shed
// or the field under a lock, every objective and reward a drawing of its own kind; no character discs.
TEST_F(QuestJournalScreenTest, ItsPicturesAreDrawnThingsNotCharacters) {
  struct Case {
    const char* tab;
    // One picture per tab. The main tab opens on its last entry, so only the page after it is
    // sealed; the side tab opens on the first of its two quests, so only the page before it is.
    std::vector<std::string> sealed;  // the sealed pages' pictures
  };
  for (const Case& c : {Case{"main", {"thing/field"}}, Case{"side", {"building/worker_shed"}}}) {
    with_side_quests();
    open(Value{{"active_tab", c.tab}});
    const std::string shot = h.screenshot(std::string("quest_journal_pictures_") + c.tab);
    std::vector<std::string> sealed;
    for (gfx::Control* art : test::controls_named(journal, "Art")) {
      const auto* icon = dynamic_cast<const StandInIcon*>(art);
      ASSERT_NE(icon, nullptr) << c.tab;
      EXPECT_TRUE(StandInIcons::knows(icon->key())) << icon->key();
      const std::vector<gfx::Control*> badge = test::controls_named(art, "Badge");
      // The badge tells the two sorts apart: a badge that is itself a drawn icon is the lock of a
      // sealed page, while a finished quest carries a disc. Only art without the lock is looked
      // for in the screenshot.
      if (!badge.empty() && dynamic_cast<const StandInIcon*>(badge[0]) != nullptr) {
        EXPECT_EQ(dynamic_cast<const StandInIcon*>(badge[0])->key(), "thing/lock");
        sealed.push_back(icon->key());
      } else {
        EXPECT_TRUE(test::picture_drawn_at(shot, art->global_rect())) << c.tab << " " << icon->key();
      }
    }
    EXPECT_EQ(sealed, c.sealed) << c.tab;
    std::vector<gfx::Control*> icons = test::controls_named(journal, "Icon");
    if (std::string(c.tab) == "side") {
      EXPECT_FALSE(icons.empty()) << "a side quest's objectives and rewards";
    }
    for (gfx::Control* ic : icons) {
      const auto* icon = dynamic_cast<const StandInIcon*>(ic);
      ASSERT_NE(icon, nullptr);
      EXPECT_TRUE(StandInIcons::knows(icon->key())) << icon->key();
    }
    // Walks the journal's whole tree with a list in place of recursion, so a disc is found however
    // deep it sits.
    std::vector<const tv::Node*> todo{journal};
    while (!todo.empty()) {
      const tv::Node* n = todo.back();
      todo.pop_back();
      if (const auto* d = dynamic_cast<const GlyphDisc*>(n)) {
        EXPECT_EQ(d->text(), "✓") << "only the done badge is a disc";
      }
      for (const tv::Node* child : n->get_children()) todo.push_back(child);
    }
    journal->queue_free();
    // Cleared so that TearDown does not free the same journal again; the next case opens its own.
    journal = nullptr;
    h.frame();
  }
}

TEST_F(QuestJournalScreenTest, SideQuestsAreAnnouncedAcceptedAndTracked) {
  with_side_quests();
  open();
  // The count is announced while the main tab is still open, before the player has looked at the
  // side quests.
  EXPECT_THAT(h.visible_texts(), Contains("新支线 2"));
  ASSERT_TRUE(h.tap_text("支线"));
  // Opening the tab marks the waiting quests as seen, in a single action for both of them.
  EXPECT_EQ(count("quest.mark_available_seen"), 1);
  ASSERT_EQ(journal->current_entries().size(), 2u);
  const std::string first = journal->selected_id();
  EXPECT_EQ(first, get_string(journal->current_entries()[0], "id"));
  EXPECT_TRUE(button_enabled((std::string(CAROUSEL) + "NextQuestButton").c_str()));
  h.screenshot("quest_journal_side");
  ASSERT_TRUE(h.tap_text("接下这桩事"));
  EXPECT_EQ(count("quest.accept_side"), 1);
  // Accepting reorders the list, so the selection has to follow the quest's id and not its place.
  EXPECT_EQ(journal->selected_id(), first) << "the accepted quest stays selected";
  EXPECT_THAT(h.visible_texts(), Not(Contains("接下这桩事")));
  EXPECT_THAT(h.visible_texts(), Contains("取消追踪")) << "the first accepted quest is tracked";
  EXPECT_THAT(h.visible_texts(), Not(Contains("新支线 2")));
  ASSERT_TRUE(h.tap_text("取消追踪"));
  EXPECT_EQ(count("quest.untrack_side"), 1);
  EXPECT_THAT(h.visible_texts(), Contains("追踪此支线"));

  // The accepted quest moved behind the available one.
  ASSERT_TRUE(h.tap_path(std::string(CAROUSEL) + "PreviousQuestButton"));
  EXPECT_NE(journal->selected_id(), first);
  // The same two keys that open takes, so the journal can be opened again on the tab and quest it
  // was left at.
  EXPECT_EQ(journal->get_route_state_params(),
            (Value{{"active_tab", "side"}, {"focus_id", journal->selected_id()}}));
}

TEST_F(QuestJournalScreenTest, AFocusOutsideTheTabPicksThePreferredEntryAndTheModalPageAsksItsHost) {
  with_side_quests();
  open(Value{{"active_tab", "main"}, {"focus_id", "no_such_quest"}}, true);
  ASSERT_GE(journal->current_entries().size(), 2u) << "completed main quests, then the mainline";
  // Finished main quests come first and the mainline last, so the preferred entry is the last one
  // and not the first.
  const Value& last = journal->current_entries()[journal->current_entries().size() - 1];
  EXPECT_EQ(journal->selected_id(), get_string(last, "id"))
      << "the mainline, though completed quests stand before it";
  EXPECT_THAT(h.visible_texts(), Contains("✓")) << "a completed main quest beside it carries the check";
  std::vector<std::string> asked;
  journal->route_requested.connect([&](const std::string& route, const Value&) { asked.push_back(route); });
  int closed = 0;
  journal->closed.connect([&] { ++closed; });
  const std::string cta = get_string((*hub->snapshot())["active_objective"]["cta"], "title");
  // The story may offer no call at this point, or not show it on the page; the route check runs
  // only when there is something to tap.
  if (!cta.empty() && h.find_text(cta) != nullptr) {
    h.tap_text(cta);
    EXPECT_FALSE(asked.empty());
    EXPECT_TRUE(router->routes.empty()) << "the modal page leaves routes to its host";
  }
  ASSERT_TRUE(h.tap_text("×"));
  EXPECT_EQ(closed, 1);
}

TEST_F(QuestJournalScreenTest, AcceptingASideQuestWithAnIntroArcPlaysItsSceneInTheJournal) {
  // The packaged quests name no intro arcs yet: a copy of the content links one.
  namespace fs = std::filesystem;
  // The process id in the name keeps test runs going on at the same time out of each other's copy;
  // a leftover with the same name is cleared first.
  const fs::path root = fs::temp_directory_path() / ("tolvash_journal_res_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::copy(TOLVASH_TEST_RES_DIR, root, fs::copy_options::recursive);
  const fs::path quests = root / "ui/gameplay/data/chapter1_quests.json";
  Value data = *parse_json(*files::read_text(quests.string()));
  for (Value& q : data["quests"])
    if (q["id"] == "side_dry_firewood") q["story_intro_id"] = "herbs_for_vuz_arc";
  ASSERT_TRUE(files::write_text(quests.string(), data.dump()));
  // The root has to be switched before the game starts, because the quests are read at that point.
  // with_side_quests starts the game again, so it too has to run before the root is put back.
  files::set_res_root(root.string());
  start_game(Value::object());
  with_side_quests();
  // The root is shared by the whole process, so it is restored before the copy is deleted. Nothing
  // between the switch and this line may leave the test early, or later tests would read from the
  // copy.
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  fs::remove_all(root);

  open(Value{{"active_tab", "side"}, {"focus_id", "side_dry_firewood"}});
  ASSERT_EQ(journal->selected_id(), "side_dry_firewood");
  ASSERT_TRUE(h.tap_text("接下这桩事"));
  // Accepting is enough to start the arc; the player does not have to ask for it.
  EXPECT_EQ(count("story.play_side_arc"), 1);
  ASSERT_TRUE(journal->dialogue_panel()->is_visible()) << "the intro plays in the journal";
  EXPECT_THAT(h.visible_texts(), Contains("继续听下去"));
  h.screenshot("quest_journal_side_dialogue");
  ASSERT_TRUE(h.tap_text("继续听下去"));
  // A choice is one text made of its label and its description, so the words to tap include the
  // line break.
  ASSERT_TRUE(h.tap_text("陪她上山\n你放下手里的活，陪青漪一起上山。"));
  EXPECT_EQ(count("story.select_side_choice"), 1);
  EXPECT_THAT(h.visible_texts(), Contains("天黑前，青漪背着一篓草药回来了，裙角沾满了泥。"));
  ASSERT_TRUE(h.tap_text("记下这段旁事"));
  EXPECT_EQ(count("story.mark_side_scene_read"), 1);
  // Reading the scene to its end closes the panel and leaves the journal underneath it open.
  EXPECT_FALSE(journal->dialogue_panel()->is_visible());
}

TEST_F(QuestJournalScreenTest, InMonthModeTheMainlineIsTheTenDayEmphasisWithoutACall) {
  hub->dispatch(Value{{"type", "mainline.consume_story"}});
  Value save = hub->to_save();
  save["state"]["story_flags"]["chapter1_first_hour_complete"] = true;
  start_game(Value::object());
  ASSERT_TRUE(get_bool(hub->load_save(save), "success"));
  // The test writes only the first-hour flag into the save. This other flag has to be there after
  // the load, or the journal would not be in the state the test is about.
  ASSERT_TRUE(get_bool((*hub->snapshot())["story_flags"], "chapter1_day30_summary_completed"));
  open();
  const Value& entries = journal->current_entries();
  ASSERT_FALSE(entries.empty());
  // The mainline stands last among the entries, and in this mode the ten-day emphasis takes its
  // place.
  const Value& last = entries[entries.size() - 1];
  EXPECT_EQ(last["id"], "monthly_ten_day");
  EXPECT_EQ(journal->selected_id(), "monthly_ten_day");
  EXPECT_THAT(h.visible_texts(), Contains(last["title"].get<std::string>()));
  EXPECT_THAT(h.visible_texts(), Not(Contains("前往处理")));
}

// The close button is the circular ring it is meant to be on the design page (the narrow case below
// checks a 720 phone).
TEST_F(QuestJournalScreenTest, TheCloseButtonIsARing) {
  open();
  expect_round_close(h);
}

// The detail's section headers read against the paper, on a quest with objectives and rewards.
TEST_F(QuestJournalScreenTest, TheDetailsHeadersReadAgainstThePaper) {
  with_side_quests();
  open();
  journal->select_tab("side");
  h.frames(2);
  // Both headers must be on the page first; otherwise the contrast check could pass without having
  // read them.
  ASSERT_THAT(h.visible_texts(), Contains("任务目标"));
  ASSERT_THAT(h.visible_texts(), Contains("任务奖励"));
  const auto picture = gfx::Image::load(h.screenshot("quest_journal_headers"));
  ASSERT_TRUE(picture.has_value());
  // The places of the texts come from the live screen and the colours from the picture just saved,
  // so no frame may run between the two.
  EXPECT_EQ(test::sweep::contrast_faults(gfx::TextFinder::seen_texts(&h.viewport()), *picture),
            std::vector<std::string>{});
}

// On a 720 phone the journal lays itself out for its own width: on every tab, with a quest of each
// kind selected, no text is cut by the page, a card or the screen, and the arrows still turn the pages.
class QuestJournalNarrowTest : public QuestJournalScreenTest {
 protected:
  QuestJournalNarrowTest() : QuestJournalScreenTest(ScreenHarness::PHONE_SMALL) {}
  // Each fault is a line that starts with its kind, followed by a tab. Only the kinds that mean
  // lost or misplaced words are kept, so other faults of the sweep do not fail these tests.
  std::vector<std::string> cut_texts() {
    std::vector<std::string> out;
    for (const std::string& f : test::sweep::screen_faults(h.viewport())) {
      const std::string kind = f.substr(0, f.find('\t'));
      if (kind == "cut" || kind == "clip" || kind == "ellipsis" || kind == "edge" || kind == "outside")
        out.push_back(f);
    }
    return out;
  }
};

TEST_F(QuestJournalNarrowTest, EveryTabReadsWholeAndTheArrowsTurnToTheNeighbours) {
  with_side_quests();
  open();
  for (const char* tab : {"main", "side", "completed"}) {
    SCOPED_TRACE(tab);
    journal->select_tab(tab);
    h.frames(3);
    EXPECT_EQ(cut_texts(), std::vector<std::string>{});
  }
  h.screenshot("quest_journal_narrow_completed");
  expect_round_close(h);
  // The side tab holds two quests: the second is one arrow away, and reads whole too.
  journal->select_tab("side");
  h.frames(2);
  const std::string first = journal->selected_id();
  ASSERT_TRUE(h.tap_path(std::string(CAROUSEL) + "NextQuestButton"));
  h.frames(3);
  EXPECT_NE(journal->selected_id(), first);
  // Turning the page brings in another quest with texts of its own length, so the cut check is
  // made again.
  EXPECT_EQ(cut_texts(), std::vector<std::string>{});
  h.screenshot("quest_journal_narrow_side");
}

TEST(QuestJournalArtTest, TheFirstRowWithAKeywordDecides) {
  using Model = QuestJournalViewModel;
  struct Row {
    // A plain function pointer lets one table cover the three rules, which share the same form.
    Model::Art (*rule)(const std::string&);
    const char* text;
    const char* role;
  };
  const std::vector<Row> rows{
      {Model::reward_art, "木料 +2 · 银钱 +10", "wood_bundle"},
      {Model::reward_art, "村望 +3", "trust_seal"},
      {Model::reward_art, "什么都没有", "trust_seal"},
      {Model::quest_art, "build_wall 开一块田", "wall_fence"},
      {Model::quest_art, "无关的话", "village_scroll"},
      {Model::objective_art, "招募两名村民", "labour"},
      {Model::objective_art, "收获第一垄", "farm_plot"},
  };
  // "木料 +2 · 银钱 +10" names two rewards and still gets one picture, the wood bundle. Text without a
  // keyword gets a fallback: the trust seal for a reward, the village scroll for a quest.
  for (const Row& row : rows) EXPECT_EQ(row.rule(row.text).role, row.role) << row.text;
  EXPECT_FLOAT_EQ(QuestJournalScreen::page_scale(1080), 1.0f);
  // Not the bare ratio to the design width: 400 / 1080 is about 0.37, yet the page is scaled by
  // 0.48. A width of zero, below, gives full scale and so never shrinks the page to nothing.
  EXPECT_FLOAT_EQ(QuestJournalScreen::page_scale(400), 0.48f);
  EXPECT_FLOAT_EQ(QuestJournalScreen::page_scale(0), 1.0f);
}

}  // namespace
}  // namespace tv::ui::test
