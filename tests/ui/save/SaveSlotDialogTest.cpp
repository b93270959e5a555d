// The save-slot dialog on its own: the line each slot shows, the defaults of
// a thin entry, and what a tap on a slot reports.

#include <gtest/gtest.h>

#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/save/SaveSlotDialog.h"

namespace tv::ui::test {
namespace {

// Play time is cut to whole minutes, so 59 seconds give 0 and 3600 give 60. The route is trimmed
// before it is judged, so one of blanks alone reads the same as none, and a missing day counts as
// 1.
TEST(SaveSlotDialogTest, SummaryLineTable) {
  struct Row {
    Value summary;
    const char* line;
  } rows[] = {
      {Value{{"day", 12}, {"playtime_seconds", 59}, {"route", "route_a"}}, "第12日 · 0分钟 · route_a"},
      {Value{{"day", 3}, {"playtime_seconds", 3600}, {"route", "  chapter1_flow "}},
       "第3日 · 60分钟 · chapter1_flow"},
      {Value{{"route", "   "}}, "第1日 · 0分钟 · 未定路线"},
      {Value::object(), "第1日 · 0分钟 · 未定路线"},
  };
  for (const Row& r : rows) EXPECT_EQ(SaveSlotDialog::summary_line(r.summary), r.line) << r.summary.dump();
}

TEST(SaveSlotDialogTest, ATapReportsTheSlotOnceWithTheEntrysValues) {
  ScreenHarness h;
  auto* dialog = h.mount(std::make_unique<SaveSlotDialog>());
  // The second entry does not say whether it exists, which must count as an empty slot.
  dialog->setup(
      Value::array({Value{{"exists", true}, {"summary", Value{{"day", 4}}}}, Value{{"slot_id", "slot_02"}},
                    Value{{"slot_id", "slot_03"}, {"exists", false}}}),
      "new");
  h.frame();
  EXPECT_TRUE(h.find_text(SaveSlotDialog::BODY_NEW));
  ASSERT_EQ(dialog->slot_buttons().size(), 3u);
  EXPECT_EQ(dialog->slot_buttons()[0]->name(), "SlotButton_slot_01");  // no id: slot 1
  EXPECT_TRUE(h.find_text("第4日 · 0分钟 · 未定路线"));
  std::vector<std::pair<std::string, bool>> picked;
  // Each report is kept in order, so the comparison below also catches a tap reported twice. The
  // empty slot 2 can still be picked when a new game is started.
  dialog->slot_selected.connect([&](const std::string& id, bool exists) { picked.emplace_back(id, exists); });
  ASSERT_TRUE(h.tap_text("档案 1"));
  ASSERT_TRUE(h.tap_text("档案 2"));
  EXPECT_EQ(picked, (std::vector<std::pair<std::string, bool>>{{"slot_01", true}, {"slot_02", false}}));
  // A second set-up replaces the list.
  dialog->setup(Value::array({Value{{"slot_id", "slot_03"}}}), "continue");
  h.frame();
  EXPECT_TRUE(h.find_text(SaveSlotDialog::BODY_CONTINUE));
  // The old buttons must be gone, not merely joined by the new one: slot 2 is no longer found and
  // one button is left.
  EXPECT_EQ(h.find_text("档案 2"), nullptr);
  EXPECT_EQ(dialog->slot_buttons().size(), 1u);
}

}  // namespace
}  // namespace tv::ui::test
