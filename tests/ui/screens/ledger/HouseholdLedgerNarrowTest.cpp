// The household ledger on a 720 phone, met as a player meets it in the whole
// app (the router's safe area round the page): the book stands inside the page
// it is shown in, its title and every tab whole, nothing cut at the sides.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/harness/NarrowPhoneApp.h"
#include "ui/screens/ledger/HouseholdLedgerScreen.h"

namespace tv::ui::test {
namespace {

TEST(HouseholdLedgerNarrowTest, TheBookStandsInsideThePageWithItsTitleWhole) {
  NarrowPhoneApp phone("new_game", 1);
  ScreenHarness& h = phone.h;
  TV_REQUIRE_SCREEN(h);
  auto* page = dynamic_cast<HouseholdLedgerScreen*>(phone.open("household_ledger"));
  ASSERT_NE(page, nullptr);
  const gfx::Rect2 area = page->global_rect();
  const gfx::Rect2 book = page->ledger_panel()->global_rect();
  EXPECT_GE(book.pos.x, area.pos.x - 0.5f) << "the book runs past the page's left side";
  EXPECT_LE(book.end().x, area.end().x + 0.5f) << "the book runs past the page's right side";
  EXPECT_TRUE(phone.cut_faults().empty()) << testing::PrintToString(phone.cut_faults());
  for (const char* text : {"家业账簿", "田产", "产业", "契产与权益"})
    EXPECT_TRUE(h.is_seen(h.find_text(text))) << text;
  EXPECT_NE(h.screenshot("household_ledger_narrow_phone"), "");
}

}  // namespace
}  // namespace tv::ui::test
