// The household summary card as its host fills it: the defaults of an empty
// summary, sections winning over flat rows, land as cells, a second setup
// replacing the first, and the one button always asking for the land tab.

#include "ui/components/ledger/AssetLedgerPanel.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::Not;

// Mounts one panel and records each tab it asks for. The viewport owns the panel and `panel` only
// points at it; TearDown takes it out while `asked`, which the connected lambda writes to, is
// still alive.
class AssetLedgerPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    panel = h.mount(std::make_unique<AssetLedgerPanel>());
    panel->set_size({900, 1200});
    panel->open_requested.connect([this](const std::string& tab) { asked.push_back(tab); });
  }
  void TearDown() override {
    // GoogleTest runs TearDown even when SetUp stopped early, and then no panel was mounted.
    if (panel != nullptr) h.viewport().remove_child(panel);
  }
  // Fills the same panel again on each call, so the texts returned also show whatever an earlier
  // setup failed to clear. The frames let the new content settle before it is read.
  std::vector<std::string> shown(const Value& data) {
    panel->setup(data);
    h.frames(2);
    return h.visible_texts();
  }

  ScreenHarness h;
  AssetLedgerPanel* panel = nullptr;
  std::vector<std::string> asked;
};

TEST_F(AssetLedgerPanelTest, WhatASummaryShows) {
  const Value land{
      {"id", "land"},
      {"title", "田产"},
      {"entries", Value::array({Value{{"id", "wasteland"}, {"name", "荒地"}, {"amount_text", "1亩"}},
                                Value{{"id", "planted"}, {"name", "当前种植"}, {"amount_text", "0亩"}}})}};
  // The icon path names no picture, and the entry's texts must show all the same. It gives no line
  // on how long the right lasts, so 持有期间持续生效 has to come from the panel.
  const Value rights{{"id", "rights"},
                     {"title", "契产与权益"},
                     {"entries", Value::array({Value{{"id", "well_share"},
                                                     {"name", "井份"},
                                                     {"amount_text", "持有2份"},
                                                     {"icon", "no/such/image.png"}}})}};
  struct Row {
    const char* name;
    Value data;
    std::vector<const char*> seen;
    std::vector<const char*> unseen;
  };
  // Missing pieces fall back one by one: a section without entries says 尚无登记。, and a flat row
  // without an amount reads 持有1份. The bare 3 among the flat rows is no object and must not disturb
  // the row beside it.
  const Row rows[] = {
      {"empty",
       Value::object(),
       {"家业账簿", "田产、产业与契产权益统一登记。", "尚无长期契产。", "打开家业账簿"},
       {}},
      {"no body line",
       Value{{"body", ""}, {"empty_text", "空空如也"}},
       {"空空如也"},
       {"田产、产业与契产权益统一登记。"}},
      {"sections win over rows",
       Value{{"sections",
              Value::array({land, rights,
                            Value{{"id", "industries"}, {"title", "产业"}, {"empty_text", "尚未开办产业"}}})},
             {"entries", Value::array({Value{{"name", "不该出现"}}})},
             {"empty_text", "也不该出现"}},
       {"田产", "荒地", "1亩", "当前种植", "井份", "持有2份", "持有期间持续生效", "尚未开办产业"},
       {"不该出现", "也不该出现"}},
      {"a land section without entries",
       Value{{"sections", Value::array({Value{{"id", "land"}}})}},
       {"尚无登记。"},
       {}},
      {"flat rows",
       Value{{"entries", Value::array({Value{{"name", "石灰窑"}}, 3})}},
       {"石灰窑", "持有1份"},
       {"尚无长期契产。"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<std::string> texts = shown(row.data);
    for (const char* t : row.seen) EXPECT_THAT(texts, Contains(t));
    for (const char* t : row.unseen) EXPECT_THAT(texts, Not(Contains(t)));
  }
  // The land cells stand as tiles, never as rows; the later setup left nothing of the earlier ones.
  panel->setup(rows[2].data);
  // The loop ended on the flat rows, so the sections are set up again before their cells are
  // looked for.
  h.frames(2);
  EXPECT_NE(panel->find_child("LandCells", true), nullptr);
  EXPECT_EQ(panel->find_child("Row_wasteland", true), nullptr);
  EXPECT_THAT(shown(Value{{"body", "第二回"}}), Not(Contains("井份")));
}

TEST_F(AssetLedgerPanelTest, TheButtonAlwaysAsksForTheLandTab) {
  // Only a rights section is given, so the land tab cannot have been taken from the data.
  shown(Value{{"sections", Value::array({Value{{"id", "rights"}, {"title", "契产与权益"}}})}});
  ASSERT_TRUE(h.tap_text("打开家业账簿"));
  ASSERT_TRUE(h.tap_text("打开家业账簿"));
  EXPECT_EQ(asked, (std::vector<std::string>{"land", "land"}));
}

}  // namespace
}  // namespace tv::ui
