// The rewarded-video entry: what each state shows and whether a tap asks,
// the two forms, and the once-only exposure report on coming into view.

#include "ui/components/ads/AdRewardEntryButton.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/Label.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::Not;

struct Mounted {
  explicit Mounted(AdRewardEntryButton* b) : button(b) {}
  AdRewardEntryButton* button;
  int presses = 0;
  std::vector<std::string> reports;
};

// The handlers hold a reference to m, so it must stay at the same address, neither copied
// elsewhere nor gone, for as long as the button can emit.
void watch(Mounted& m) {
  m.button->pressed.connect([&m] { ++m.presses; });
  m.button->exposure_reported.connect([&m](const std::string& id) { m.reports.push_back(id); });
}

// Hiding comes before mounting, so a hidden button enters the tree without ever having been in
// view. No container sizes it: the width is fixed and the height is the button's own minimum,
// which lets the form decide it.
AdRewardEntryButton* mount(ScreenHarness& h, const Value& config, bool hidden = false) {
  auto button = AdRewardEntryButton::create(config);
  if (hidden) button->hide();
  auto* b = h.mount(std::move(button));
  b->set_position({60, 200});
  b->set_size({900, b->get_minimum_size().y});
  return b;
}

TEST(AdRewardEntryButtonTest, DefaultEntryIsAvailableRegularAndPulsesWithoutReporting) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  // Mounted hidden so that watch() is connected before the first show; a report sent on coming
  // into view would otherwise go unheard and the empty list would prove nothing. The empty config
  // leaves every text to the button's defaults.
  Mounted m{mount(h, Value::object(), true)};
  watch(m);
  m.button->show();
  h.frames(2);
  EXPECT_EQ(m.button->entry_state(), "available");
  EXPECT_FALSE(m.button->compact());
  EXPECT_GE(m.button->size().y, AdRewardEntryButton::REGULAR_HEIGHT);
  const auto texts = h.visible_texts();
  EXPECT_THAT(texts, Contains("看广告领奖励"));
  EXPECT_THAT(texts, Contains("广告"));
  EXPECT_THAT(texts, Contains("免费"));
  EXPECT_TRUE(m.button->pulsing());
  EXPECT_TRUE(m.reports.empty()) << "no placement, no report";
  ASSERT_TRUE(h.tap_text("看广告领奖励"));
  EXPECT_EQ(m.presses, 1);
  // A state change stops the pulse and leaves the plain tint under the dimming.
  m.button->set_entry_state("claimed");
  EXPECT_FALSE(m.button->pulsing());
  EXPECT_EQ(m.button->modulate(), (gfx::Color{1, 1, 1, AdRewardEntryButton::DIMMED_ALPHA}));
}

TEST(AdRewardEntryButtonTest, EachStateShowsItsTextAndOnlyAvailableTakesATap) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  struct Case {
    const char* state;
    const char* label;
    const char* shown;
    float alpha;
    bool pressable;
  };
  // The rows fix which text wins. A label passed with the state beats claimed_text, as the fourth
  // row shows; without one, claimed and disabled both fall back to claimed_text. Loading shows its
  // own text although claimed_text is set.
  const Case cases[] = {
      {"available", "", "请乡邻帮工", 1.f, true},
      {"loading", "", "广告拉取中…", AdRewardEntryButton::LOADING_ALPHA, false},
      {"claimed", "", "帮工已在田里", AdRewardEntryButton::DIMMED_ALPHA, false},
      {"claimed", "帮工驻场中", "帮工驻场中", AdRewardEntryButton::DIMMED_ALPHA, false},
      {"disabled", "", "帮工已在田里", AdRewardEntryButton::DIMMED_ALPHA, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " " + c.label);
    Mounted m{mount(h, Value{{"title", "请乡邻帮工"}, {"claimed_text", "帮工已在田里"}, {"compact", true}})};
    watch(m);
    m.button->set_entry_state(c.state, c.label);
    h.frames(1);
    EXPECT_EQ(m.button->title_text(), c.shown);
    EXPECT_THAT(h.visible_texts(), Contains(c.shown));
    EXPECT_FLOAT_EQ(m.button->modulate().a, c.alpha);
    h.tap(m.button);
    EXPECT_EQ(m.presses, c.pressable ? 1 : 0);
    // Every round mounts at the same spot, and claimed_text is expected in more than one row. A
    // button left over could take the next tap or supply the text looked for. The frame lets the
    // deferred removal happen while m, which the handlers refer to, still exists.
    m.button->queue_free();
    h.frames(1);
  }
}

TEST(AdRewardEntryButtonTest, CompactFormAndBadgeSwitch) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* compact = mount(h, Value{{"title", "刷新来客簿"}, {"subtitle", "换一批来客"}, {"compact", true}});
  h.frames(2);
  EXPECT_FALSE(compact->pulsing()) << "a compact entry never pulses";
  EXPECT_LT(compact->size().y, AdRewardEntryButton::REGULAR_HEIGHT);
  auto texts = h.visible_texts();
  EXPECT_THAT(texts, Contains("刷新来客簿"));
  EXPECT_THAT(texts, Contains("广告"));
  EXPECT_THAT(texts, Not(Contains("换一批来客"))) << "no subtitle in the compact form";
  EXPECT_THAT(texts, Not(Contains("免费")));
  // The second entry goes to the same place, and its checks for missing texts would fail on the
  // first one's badge if that stayed.
  compact->queue_free();

  mount(h, Value{{"title", "看广告加开工位"}, {"subtitle", "多打造一件"}, {"show_ad_badge", false}});
  h.frames(2);
  texts = h.visible_texts();
  EXPECT_THAT(texts, Contains("多打造一件"));
  // Contains compares whole texts, so the title, which has the same two characters inside it, does
  // not count as a badge. Switching the badge off takes the "free" mark away as well.
  EXPECT_THAT(texts, Not(Contains("广告")));
  EXPECT_THAT(texts, Not(Contains("免费")));
}

TEST(AdRewardEntryButtonTest, ExposureIsReportedOnceOnComingIntoViewUntilReset) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* holder = h.mount(std::make_unique<gfx::Control>("Holder"));
  holder->set_full_rect();
  // The holder is hidden before the button joins it, so the button, itself visible, is still out
  // of view until the holder is shown.
  holder->hide();
  auto button = AdRewardEntryButton::create(Value{{"placement_id", "farm_labor_daily"}});
  Mounted m{holder->add_child(std::move(button))};
  watch(m);
  h.frames(1);
  EXPECT_TRUE(m.reports.empty()) << "creating and setting up report nothing";
  holder->show();  // an ancestor brings it into view
  // Checked with no frame in between: the report is sent during show() itself.
  EXPECT_EQ(m.reports, std::vector<std::string>{"farm_labor_daily"});
  holder->hide();
  holder->show();
  m.button->hide();
  m.button->show();
  EXPECT_EQ(m.reports.size(), 1u) << "once until reset";
  // The reset only allows another report and sends none; the button has to leave view and come
  // back, which brings the count to 2.
  m.button->reset_exposure();
  m.button->hide();
  m.button->show();
  EXPECT_EQ(m.reports.size(), 2u);

  // Shown while claimed: nothing; available again: only at the next change of view.
  m.button->reset_exposure();
  m.button->set_entry_state("claimed");
  m.button->hide();
  m.button->show();
  EXPECT_EQ(m.reports.size(), 2u);
  // Being shown while claimed did not use up the report allowed by the reset. Turning available
  // while already in view sends nothing either, so the count stays at 2 until the next hide and
  // show makes it 3.
  m.button->set_entry_state("available");
  EXPECT_EQ(m.reports.size(), 2u);
  m.button->hide();
  m.button->show();
  EXPECT_EQ(m.reports.size(), 3u);
}

}  // namespace
}  // namespace tv::ui
