// The sweep's checks on small screens that each show one fault a player could
// meet, and on a clean one that shows none.

#include "ui/sweep/SweepChecks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/gfx/Button.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Panel.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/Tween.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/kit/StandInPicture.h"
#include "ui/components/kit/StandInPlaces.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

TEST(SweepLatinTest, OnlyIdsAndStrayLettersAreFaults) {
  struct Case {
    const char* text;
    std::vector<std::string> faults;
  };
  const Case cases[] = {
      {"第1日 · 拂晓 · 晴热", {}},
      {"TapTap 登录", {}},
      {"OpenID 摘要", {}},
      {"TapTap 登录用于账号恢复、实名防沉迷与 TapDB 事件归属。", {}},
      // The account page shows the open id cut to its ends on purpose.
      {"已登录：烬原测试客\nOpenID 摘要：mock...und7", {}},
      {"路程 3 km，负重 5kg，午后 42℃", {}},
      {"第II卷 · 烬原", {}},
      {"vuz关系 +2", {"id\tvuz"}},
      {"quest.first_meal 已完成", {"id\tquest.first_meal"}},
      {"week4_tea_requests", {"id\tweek4_tea_requests"}},
      {"herbalist", {"id\therbalist"}},
      {"展开 v", {"latin\tv"}},
      {"HP 20/20", {"latin\tHP"}},
      {"摘要：mock...und7", {"id\tmock...und7"}},
  };
  for (const Case& c : cases) EXPECT_EQ(sweep::latin_faults(c.text), c.faults) << c.text;
}

TEST(SweepEllipsisTest, AnEllipsisWrittenIntoTheWordsIsOneAPlayerSees) {
  struct Case {
    const char* text;
    bool seen;
  };
  const Case cases[] = {
      {"干粮…｜粮1", true},
      {"先去村庄…", true},
      {"...", true},
      {"正在登录 TapTap……", false},  // a sentence trailing off
      {"粮仓账目：余粮 202 斤", false},
      {"已登录：烬原测试客\nOpenID 摘要：mock...und7", false},
  };
  for (const Case& c : cases) EXPECT_EQ(sweep::written_ellipsis(c.text), c.seen) << c.text;
}

TEST(SweepContrastTest, TheRatioIsWcags) {
  EXPECT_NEAR(sweep::contrast_ratio({0, 0, 0, 1}, {1, 1, 1, 1}), 21.f, 0.01f);
  EXPECT_NEAR(sweep::contrast_ratio({1, 1, 1, 1}, {1, 1, 1, 1}), 1.f, 0.01f);
  // Ink on the card paper reads; pale straw on it does not.
  EXPECT_GT(sweep::contrast_ratio(gfx::Color::hex(0x2B1D12), gfx::Color::hex(0xE6C994)), 4.5f);
  EXPECT_LT(sweep::contrast_ratio(gfx::Color::hex(0xF0D890), gfx::Color::hex(0xE6C994)), 1.5f);
}

// A card of a page's own kind, as a list shows one a row.
class HeroCard : public gfx::PanelContainer {
 public:
  explicit HeroCard(const std::string& name) : PanelContainer(name) {}
};

// A node's disc of a page's own drawing.
class Disc : public gfx::Control {
 public:
  explicit Disc(gfx::Vec2 centre) : Control("Disc"), centre_(centre) {}
  void draw(gfx::Canvas& canvas) override { canvas.draw_circle(centre_, 40, gfx::Color::hex(0x6B4A2B)); }

 private:
  gfx::Vec2 centre_;
};

// A line of a page's own drawing (a link between two nodes of a tree).
class Link : public gfx::Control {
 public:
  Link(gfx::Vec2 a, gfx::Vec2 b) : Control("Link"), a_(a), b_(b) {}
  void draw(gfx::Canvas& canvas) override { canvas.draw_line(a_, b_, gfx::Color::hex(0x6B4A2B), 3.f); }

 private:
  gfx::Vec2 a_, b_;
};

// A map of a page's own: a clipped view whose content the finger pans, as the wasteland's does.
class PanView : public gfx::Control {
 public:
  PanView() : Control("PanView") {
    set_clip_contents(true);
    set_mouse_filter(gfx::MouseFilter::Stop);
    content = make_child<gfx::Control>("Land");
    content->set_mouse_filter(gfx::MouseFilter::Ignore);
  }
  void _gui_input(const gfx::InputEvent& e) override {
    if (e.is_pointer_press()) {
      press_ = e.position;
      at_press_ = content->position();
    } else if (e.is_pointer_motion()) {
      content->set_position(at_press_ + (e.position - press_));
    }
    accept_event();
  }
  gfx::Control* content = nullptr;

 private:
  gfx::Vec2 press_, at_press_;
};

class SweepChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    page = h.mount(std::make_unique<gfx::Control>("Page"));
    page->set_full_rect();
  }
  gfx::Label* label(const char* name, const std::string& text, gfx::Rect2 r, gfx::Control* parent = nullptr) {
    auto* l = (parent != nullptr ? parent : page)->make_child<gfx::Label>(text, name);
    l->set_font(gfx::FontRole::SerifRegular, 28);
    l->set_rect(r);
    return l;
  }
  gfx::Panel* panel(const char* name, gfx::Rect2 r, gfx::Control* parent = nullptr) {
    auto* p = (parent != nullptr ? parent : page)->make_child<gfx::Panel>(name);
    gfx::StyleBoxFlat box;
    box.bg_color = gfx::Color::hex(0xE6C994);
    box.set_border_width_all(3);
    box.border_color = gfx::Color::hex(0x6B4A2B);
    p->set_style(box);
    p->set_rect(r);
    return p;
  }
  std::vector<std::string> faults() {
    h.frames(2);
    return sweep::screen_faults(h.viewport());
  }
  std::vector<gfx::SeenText> seen() { return gfx::TextFinder::seen_texts(&h.viewport()); }
  /// The screen as a player sees it now.
  gfx::Image picture() {
    h.frames(2);
    // One file a case: the cases run side by side.
    auto image = gfx::Image::load(h.screenshot(
        std::string("sweep_checks_") + ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    return image ? *image : gfx::Image(1, 1);
  }
  ScreenHarness h;
  gfx::Control* page = nullptr;
};

TEST_F(SweepChecksTest, ACleanPageHasNoFault) {
  auto* card = panel("Card", {40, 40, 1000, 500});
  auto* title = card->make_child<gfx::Label>("粮仓账目", "Title");
  title->set_rect({24, 24, 600, 50});
  auto* line = card->make_child<gfx::Label>("余粮 202 斤，饮水 21 升，可撑十日。", "Line");
  line->set_rect({24, 100, 900, 50});
  auto* pause = card->make_child<gfx::Label>("井边的人散了……", "Pause");  // a sentence trailing off
  pause->set_rect({24, 200, 600, 50});
  auto* sell = card->make_child<gfx::Button>("出售", "Sell");
  sell->set_rect({24, 380, 200, 80});
  // Two rows of one list say their label each; the one card a row does not say it twice.
  auto* list = page->make_child<gfx::VBoxContainer>("List");
  list->set_rect({40, 600, 1000, 300});
  for (const char* price : {"粟米 63文", "红薯 45文"}) {
    auto* row = list->add_child(std::make_unique<HeroCard>("Row"));
    row->set_custom_minimum_size({1000, 120});
    auto* words = row->make_child<gfx::VBoxContainer>("Words");
    words->make_child<gfx::Label>("现货买入价格", "What");
    words->make_child<gfx::Label>(price, "Price");
  }
  EXPECT_THAT(faults(), IsEmpty());
}

TEST_F(SweepChecksTest, EachFaultIsNamedWithItsText) {
  label("Day", "第1日 · 拂晓 · 晴热", {40, 40, 160, 50})->set_ellipsis(true);
  label("Edge", "四十二度的热风", {1000, 140, 200, 50});
  panel("Tag", {40, 240, 120, 80})
      ->make_child<gfx::Label>("确认落账并离开当铺", "Long")
      ->set_position({10, 10});
  label("First", "粮食", {40, 360, 200, 50});
  label("Second", "饮水", {80, 370, 200, 50});
  label("Under", "半遮的字条", {40, 460, 300, 50});
  panel("Badge", {120, 440, 300, 90});
  label("Name", "vuz", {600, 360, 100, 50});
  // A box too narrow for two characters: the breaker cannot give the last line a second one.
  label("Orphan", "封存", {600, 460, 40, 100})->set_autowrap(true);
  // However long the line, a cut hides what it says.
  label("Summary", "连日大旱，村口的老井见了底，挑水的人天不亮就排起了长队，谁也不敢多说一句话。",
        {40, 600, 500, 50})
      ->set_ellipsis(true);
  label("Written", "干粮…｜粮1", {600, 600, 300, 50});
  // The last line one character and its full stop.
  label("Stop", "封进。", {40, 700, 40, 100})->set_autowrap(true);
  // Drawn at three quarters of its size: 21 units high.
  label("Plot", "薯田三号", {600, 700, 300, 50})->set_scale({0.75f, 0.75f});
  // A trend across the border line of the card it stands on.
  panel("GrainCard", {40, 860, 400, 200});
  label("Trend", "持平", {400, 900, 120, 50});
  // A chip the screen's edge cuts, and one its clipping row cuts.
  panel("ChipFive", {980, 860, 200, 100});
  auto* row = page->make_child<gfx::Control>("ChipRow");
  row->set_rect({540, 1100, 300, 100});
  row->set_clip_contents(true);
  panel("ChipFour", {200, 0, 200, 100}, row);
  // The page's title, and its hero's caption saying it again.
  label("Title", "烬原仓库", {40, 1240, 300, 50});
  label("Caption", "烬原仓库", {600, 1400, 300, 50});
  // A guide's card over the thing it points at.
  auto* guide = page->make_child<gfx::Control>("GuideOverlay");
  guide->set_rect({40, 1500, 1000, 400});
  panel("TargetHighlight", {0, 0, 300, 100}, guide)->set_mouse_filter(gfx::MouseFilter::Ignore);
  panel("GuideCard", {200, 50, 700, 300}, guide);
  EXPECT_THAT(faults(),
              UnorderedElementsAreArray(std::vector<std::string>{
                  "ellipsis\t第1日 · 拂晓 · 晴热",
                  "edge\t四十二度的热风",
                  "outside\t确认落账并离开当铺",
                  "overlap\t粮食 / 饮水",
                  "covered\tViewport/Page/Badge over 半遮的字条",
                  "id\tvuz",
                  "orphan\t封存",
                  "ellipsis\t连日大旱，村口的老井见了底，挑水的人天不亮就排起了长队，谁也不敢多说一句话。",
                  "ellipsis\t干粮…｜粮1",
                  "orphan\t封进。",
                  "small\t薯田三号",
                  "border\t持平",
                  "cut\tViewport/Page/ChipFive",
                  "cut\tPage/ChipRow/ChipFour",
                  "twice\t烬原仓库",
                  "hides\tGuideCard over its target",
              }));
}

TEST_F(SweepChecksTest, APageThatScrollsDownCutsNothingAtItsFootButStillAtItsSide) {
  auto* scroll = page->make_child<gfx::ScrollContainer>("Scroll");
  scroll->set_full_rect();
  scroll->set_horizontal_enabled(false);
  auto* column = scroll->make_child<gfx::Control>("Column");
  column->set_custom_minimum_size({1080, 2600});
  label("Heading", "秋收账目", {40, 40, 400, 50}, column);
  // Past the screen's foot: a drag up brings it in.
  panel("Foot", {40, 1800, 1000, 300}, column)
      ->make_child<gfx::Label>("余粮 202 斤", "Grain")
      ->set_position({24, 24});
  // Past its right edge, on a page that never scrolls sideways.
  panel("Wide", {900, 300, 400, 120}, column)
      ->make_child<gfx::Label>("饮水", "Water")
      ->set_position({24, 24});
  EXPECT_THAT(faults(), ElementsAre("cut\t饮水"));
}

// A row of guest cards that scrolls sideways: on a page that scrolls down, what runs past the
// screen's foot comes into view with the page; on a page that stands still it is cut.
TEST_F(SweepChecksTest, ACardRunningPastTheFootIsCutOnlyWhereNoScrollBringsItIn) {
  auto guests = [&](gfx::Control* parent, const char* name, float left, const char* guest) {
    auto* row = parent->make_child<gfx::ScrollContainer>(name);
    row->set_rect({0, 1700, 1080, 400});
    row->set_vertical_enabled(false);
    auto* strip = row->make_child<gfx::Control>("Strip");
    strip->set_custom_minimum_size({1500, 400});
    panel("Card", {left, 0, 400, 400}, strip)->make_child<gfx::Label>(guest, "Name")->set_position({24, 24});
  };
  auto* scroll = page->make_child<gfx::ScrollContainer>("Scroll");
  scroll->set_full_rect();
  scroll->set_horizontal_enabled(false);
  auto* column = scroll->make_child<gfx::Control>("Column");
  column->set_custom_minimum_size({1080, 2600});
  guests(column, "ScrolledRow", 40, "石头");
  guests(page, "StillRow", 600, "老窦");
  EXPECT_THAT(faults(), ElementsAre("cut\t老窦"));
}

// The sweep opens a popup from its button as a player does: a button a list or a map has
// scrolled away is dragged into view first; one pushed off a page that does not move is lost.
TEST_F(SweepChecksTest, AButtonScrolledAwayIsDraggedIntoViewBeforeItIsTapped) {
  int pawned = 0, stationed = 0;
  auto* list = page->make_child<gfx::ScrollContainer>("List");
  list->set_rect({0, 0, 1080, 900});
  list->set_horizontal_enabled(false);
  auto* column = list->make_child<gfx::Control>("Column");
  column->set_custom_minimum_size({1080, 2400});
  auto* pawn = column->make_child<gfx::Button>("典当", "Pawn");
  pawn->set_rect({40, 2200, 300, 90});
  pawn->pressed.connect([&] { ++pawned; });
  auto* map = page->add_child(std::make_unique<PanView>());
  map->set_rect({0, 960, 1080, 900});
  map->content->set_rect({0, 0, 2000, 2000});
  auto* post = map->content->make_child<gfx::Button>("荒野驿站", "Post");
  post->set_rect({1500, 1400, 300, 90});
  post->pressed.connect([&] { ++stationed; });
  page->make_child<gfx::Button>("接下订单", "Order")->set_rect({1200, 100, 300, 90});
  h.frames(2);
  for (const char* opener : {"典当", "荒野驿站"}) {
    ASSERT_TRUE(h.reveal_text(opener)) << opener;
    EXPECT_TRUE(h.tap_text(opener)) << opener;
  }
  EXPECT_EQ(pawned, 1);
  EXPECT_EQ(stationed, 1);
  EXPECT_FALSE(h.reveal_text("接下订单")) << "off a page that does not move";
}

TEST_F(SweepChecksTest, ACardShownTwiceInAListIsOneThingTwice) {
  auto* list = page->make_child<gfx::VBoxContainer>("List");
  list->set_rect({40, 40, 1000, 600});
  for (int i = 0; i < 2; ++i) {
    auto* card = list->add_child(std::make_unique<HeroCard>("Hero"));
    card->set_custom_minimum_size({1000, 200});
    auto* words = card->make_child<gfx::VBoxContainer>("Words");
    words->make_child<gfx::Label>("青漪", "Name");
    words->make_child<gfx::Label>("好感达到 25/100", "Bond");
  }
  EXPECT_THAT(faults(), ElementsAre("twice\t好感达到 25/100"));
}

// Lines that rows of one list each say on purpose, beside the same words standing for one fact
// said twice: a rule that lets the rows through must still find the repeat.
TEST_F(SweepChecksTest, RowsOfOneListRepeatTheirLinesWhileOneFactSaidTwiceIsFound) {
  using Build = std::function<void(gfx::Control*)>;
  // A row of grain cards, each a button named after its grain, as the market lays them out.
  auto grain_cards = [](gfx::Control* area, std::vector<std::pair<const char*, const char*>> grains) {
    auto* cards = area->make_child<gfx::HBoxContainer>("GrainCards");
    cards->set_rect({40, 40, 1000, 400});
    for (const auto& [name, id] : grains) {
      auto* card = cards->make_child<gfx::Button>("", std::string("GrainCard_") + id);
      card->set_custom_minimum_size({480, 400});
      auto* col = card->make_child<gfx::VBoxContainer>("Column");
      col->set_full_rect(18);
      col->make_child<gfx::Label>(name, "Name");
      col->make_child<gfx::Label>("现货买入 41文 / 斤", "Price");
      col->make_child<gfx::Label>("涨31文", "Trend");
    }
  };
  // The six places of a formation: rows of its grid, each under its own title.
  auto slot_grid = [](gfx::Control* area, bool numbered) {
    auto* grid = area->make_child<gfx::VBoxContainer>("SlotGrid");
    grid->set_rect({40, 40, 1000, 900});
    int index = 0;
    for (const char* row : {"FrontRow", "MiddleRow"}) {
      grid->make_child<gfx::Label>(std::string(row) == "FrontRow" ? "前阵" : "中阵", "RowTitle");
      auto* cells = grid->make_child<gfx::HBoxContainer>(row);
      for (int k = 0; k < 2; ++k) {
        auto* slot = cells->make_child<gfx::Button>("", "PositionSlot_" + std::to_string(++index));
        slot->set_custom_minimum_size({400, 300});
        auto* box = slot->make_child<gfx::VBoxContainer>("Box");
        box->set_full_rect(10);
        if (numbered) box->make_child<gfx::Label>("第" + std::to_string(index) + "位", "SlotNumber");
        box->make_child<gfx::Label>("点击选人", "EmptyHint");
      }
    }
  };
  // What a building's level gives now and after its upgrade, one panel each side of the arrow.
  auto before_after = [](gfx::Control* area, const char* now, const char* next) {
    auto* preview = area->make_child<gfx::HBoxContainer>("Preview");
    preview->set_rect({40, 40, 1000, 200});
    for (auto [name, value] : {std::pair{"CurrentPanel", now}, std::pair{"NextPanel", next}}) {
      auto* panel = preview->make_child<gfx::PanelContainer>(name);
      panel->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
      auto* row = panel->make_child<gfx::VBoxContainer>("Rows")->make_child<gfx::HBoxContainer>("EffectRow");
      row->make_child<gfx::Label>("城墙耐久", "EffectLabel")->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
      row->make_child<gfx::Label>(value, "EffectValue");
    }
  };
  struct Case {
    const char* what;
    Build build;
    std::vector<std::string> faults;
  };
  const std::vector<Case> cases = {
      {"two grains at one price and one trend, a card each",
       [&](gfx::Control* area) {
         grain_cards(area, {{"粟米", "millet"}, {"高粱", "sorghum"}});
       },
       {}},
      {"the price board saying a card's price again",
       [&](gfx::Control* area) {
         grain_cards(area, {{"粟米", "millet"}, {"高粱", "sorghum"}});
         area->make_child<gfx::Label>("现货买入 41文 / 斤", "BoardPrice")->set_rect({40, 600, 500, 50});
       },
       {"twice\t现货买入 41文 / 斤"}},
      {"empty places of a grid whose rows have titles of their own",
       [&](gfx::Control* area) { slot_grid(area, true); },
       {}},
      {"the grid's hint said again under it",
       [&](gfx::Control* area) {
         slot_grid(area, true);
         area->make_child<gfx::Label>("点击选人", "Footer")->set_rect({40, 1200, 300, 50});
       },
       {"twice\t点击选人"}},
      {"empty cells that show nothing but the same words",
       [&](gfx::Control* area) { slot_grid(area, false); },
       {"twice\t点击选人"}},
      {"one label beside the level's value now and after the upgrade",
       [&](gfx::Control* area) { before_after(area, "76", "94"); },
       {}},
      {"one label beside the same value on both sides",
       [&](gfx::Control* area) { before_after(area, "76", "76"); },
       {"twice\t城墙耐久"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* area = page->make_child<gfx::Control>("Area");
    area->set_full_rect();
    c.build(area);
    EXPECT_THAT(faults(), UnorderedElementsAreArray(c.faults));
    area->queue_free();
    h.frames(1);
  }
}

TEST_F(SweepChecksTest, APanelWithNothingAcrossMostOfItStandsEmpty) {
  // A confirmation: its question at the top, its buttons at the bottom, and nothing between.
  auto* dialog = panel("Dialog", {110, 500, 860, 960});
  dialog->make_child<gfx::Label>("典当救急", "Title")->set_rect({40, 30, 400, 60});
  dialog->make_child<gfx::Button>("确认落账", "Confirm")->set_rect({460, 840, 360, 90});
  panel("Blank", {40, 40, 1000, 300});  // a quarter of the screen is 518 400: this one is small enough
  EXPECT_THAT(faults(), ElementsAre("empty\tViewport/Page/Dialog"));
}

TEST_F(SweepChecksTest, APictureFillingItsFrameIsWhatTheFrameHoldsButABackdropIsNot) {
  // What fills a large frame edge to edge: a drawn picture is its content, a backdrop leaves it empty.
  struct Case {
    const char* what;
    std::function<gfx::Control*(gfx::Control*)> fill;
    bool empty;
  };
  const std::vector<Case> cases = {
      {"a drawn scene",
       [](gfx::Control* f) -> gfx::Control* {
         return f->make_child<StandInPicture>("story_scene", Value::object(), "Scene");
       },
       false},
      {"a drawn place icon",
       [](gfx::Control* f) -> gfx::Control* {
         return f->make_child<StandInIcon>(StandInPlaces::key("fog"), "Scene");
       },
       false},
      {"an icon with nothing to draw",
       [](gfx::Control* f) -> gfx::Control* { return f->make_child<StandInIcon>("", "Scene"); }, true},
      {"a flat backdrop",
       [](gfx::Control* f) -> gfx::Control* {
         return f->make_child<gfx::ColorRect>(gfx::Color::hex(0x8A6A44), "Backdrop");
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* frame = panel("SceneFrame", {40, 200, 1000, 900});
    c.fill(frame)->set_rect({0, 0, 1000, 900});
    if (c.empty)
      EXPECT_THAT(faults(), ElementsAre("empty\tViewport/Page/SceneFrame"));
    else
      EXPECT_THAT(faults(), IsEmpty());
    frame->queue_free();
    h.frames(1);
  }
}

TEST_F(SweepChecksTest, WhatLiesUnderAPopupsDimmerNeitherOverlapsNorCovers) {
  label("PageTitle", "临安县集市", {80, 580, 300, 50});  // its end under the popup's edge
  page->make_child<gfx::ColorRect>(gfx::Color{0, 0, 0, 0.55f}, "Dim")->set_full_rect();
  auto* popup = panel("Popup", {200, 560, 680, 400});
  popup->make_child<gfx::Label>("典当", "Title")->set_rect({20, 20, 200, 50});
  popup->make_child<gfx::Label>("物品：布料　可得：59文　赎回：76文", "Terms")->set_rect({20, 100, 640, 50});
  popup->make_child<gfx::Label>("期限：7日　过期：物品归当铺", "Due")->set_rect({20, 180, 640, 50});
  popup->make_child<gfx::Button>("确认落账", "Confirm")->set_rect({20, 280, 300, 90});
  EXPECT_THAT(faults(), IsEmpty());
}

TEST_F(SweepChecksTest, ALineThroughAWordIsStruckUnlessACardLiesBetween) {
  // Two nodes of a tree and the link between them: one node's name on the bare page, the
  // other's on its card, drawn over the link.
  page->add_child(std::make_unique<Link>(gfx::Vec2{40, 125}, gfx::Vec2{1040, 125}));
  page->add_child(std::make_unique<Link>(gfx::Vec2{40, 425}, gfx::Vec2{1040, 425}));
  label("Bare", "农家积肥", {100, 100, 300, 50});
  auto* node = panel("Node", {500, 350, 400, 150});
  label("Carded", "简易化肥", {50, 50, 300, 50}, node);
  // A place's glyph on its disc, the route running under the disc.
  page->add_child(std::make_unique<Link>(gfx::Vec2{40, 625}, gfx::Vec2{1040, 625}));
  page->add_child(std::make_unique<Disc>(gfx::Vec2{540, 625}));
  label("Glyph", "井", {524, 600, 40, 50});
  // A rule under a word, along its foot, is its underline.
  page->add_child(std::make_unique<Link>(gfx::Vec2{100, 748}, gfx::Vec2{400, 748}));
  label("Underlined", "去集市", {100, 700, 300, 50});
  h.frames(2);
  EXPECT_THAT(sweep::stroke_faults(h.app().build_draw_list(1.f), seen()), ElementsAre("struck\t农家积肥"));
}

TEST_F(SweepChecksTest, BodyTextPaleOnItsPaperHasTooLittleContrast) {
  panel("Paper", {40, 40, 1000, 600});
  label("Ink", "余粮二百斤", {100, 100, 400, 50})->set_color(gfx::Color::hex(0x2B1D12));
  label("Straw", "可撑十日", {100, 200, 400, 50})->set_color(gfx::Color::hex(0xF0D890));
  // Pale words with a dark outline read on any paper.
  auto* outlined = label("Outlined", "后山一号田", {100, 300, 400, 50});
  outlined->set_color(gfx::Color::hex(0xF0D890));
  outlined->set_outline(4, gfx::Color::hex(0x2B1D12));
  // A title is not body text.
  label("Title", "粮仓", {100, 400, 400, 80})->set_font_size(56);
  const gfx::Image shot = picture();
  const std::vector<std::string> found = sweep::contrast_faults(seen(), shot);
  ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(found);
  EXPECT_THAT(found[0], ::testing::StartsWith("contrast\t可撑十日 (1."));
}

TEST_F(SweepChecksTest, APageWithAFlatBandOfNothingStandsEmpty) {
  page->make_child<gfx::ColorRect>(gfx::Color::hex(0x2A2018), "Room")->set_full_rect();
  label("Title", "家 · 屋内", {40, 40, 400, 60})->set_color(gfx::Color::hex(0xE6C994));
  page->make_child<gfx::Button>("今日劳作", "Labor")->set_rect({40, 1700, 400, 120});
  EXPECT_THAT(sweep::empty_page_faults(h.viewport(), picture()), ElementsAre("empty\tpage"));
  // The same page over a painted room: the band shows what is there.
  auto* scene = page->make_child<StandInPicture>("story_scene", Value::object(), "Scene");
  scene->set_rect({0, 0, 1080, 1920});
  page->move_child(scene, 1);
  EXPECT_THAT(sweep::empty_page_faults(h.viewport(), picture()), IsEmpty());
}

TEST_F(SweepChecksTest, APageAtRestRunsOnlyTheEndlessEffectsItDeclares) {
  // What still runs once the page has rested twenty seconds.
  struct Run {
    int loops;       // 0: without end
    double seconds;  // one loop
    int frame_rate;  // 0: the display's
  };
  struct Case {
    const char* what;
    std::vector<Run> tweens;
    std::vector<std::string> faults;
  };
  const std::vector<Case> cases = {
      {"nothing runs", {}, {}},
      // A card's button pulsing and its embers rising until the player confirms, at their slower rate.
      {"an endless pulse at the rate it declares", {{0, 1.4, 20}}, {}},
      {"embers rising at their rate, each a short flight", {{0, 0.15, 20}, {1, 2.5, 20}}, {}},
      {"a fade stuck mid-way", {{1, 60, 0}}, {"busy\ta tween"}},
      {"an endless loop at the display's rate", {{0, 0.5, 0}}, {"busy\ta tween"}},
      {"a fade stuck mid-way beside a declared pulse", {{0, 1.4, 20}, {1, 60, 0}}, {"busy\ta tween"}},
  };
  auto* button = page->make_child<gfx::Button>("我知道了", "Confirm");
  button->set_rect({340, 1200, 400, 100});
  for (const Case& c : cases) {
    gfx::Tween::kill_all();
    for (const Run& r : c.tweens) {
      gfx::Tween::Ref t = gfx::Tween::create(button);
      t->set_loops(r.loops);
      t->set_frame_rate(r.frame_rate);
      t->tween_property(button, gfx::ControlProperty::Alpha, 0.5f, r.seconds / 2);
      t->tween_property(button, gfx::ControlProperty::Alpha, 1.f, r.seconds / 2);
    }
    h.frames(40, 0.5);
    EXPECT_EQ(sweep::busy_faults(h.app(), h.tree()), c.faults) << c.what;
  }
  gfx::Tween::kill_all();
}

// A tall phone's page whose list holds two people: the scroll view keeps the room under them
// for the rows the game adds later; the same band left by a layout that stands still, or by a
// scroll view with no list in it, is an empty page.
TEST_F(SweepChecksTest, ABandUnderAShortListInItsScrollViewIsNoEmptyPage) {
  enum class Holder { Scroll, Column, EmptyScroll };
  struct Case {
    const char* what;
    Holder holder;
    bool empty;
  };
  const Case cases[] = {
      {"two people in the list a scroll view holds", Holder::Scroll, false},
      {"the same two in a column that does not scroll", Holder::Column, true},
      {"a scroll view with its heading and no list", Holder::EmptyScroll, true},
  };
  for (const Case& c : cases) {
    auto* book = page->make_child<gfx::Control>("Book");
    book->set_full_rect();
    book->make_child<gfx::ColorRect>(gfx::Color::hex(0xE6C994), "Paper")->set_full_rect();
    auto* column = book->make_child<gfx::VBoxContainer>("Column");
    column->set_rect({40, 40, 1000, 1740});
    column->set_separation(16);
    label("Title", "人物名册", {0, 0, 400, 60}, column)->set_color(gfx::Color::hex(0x2B1D12));
    gfx::Control* holder = column;
    if (c.holder != Holder::Column) {
      auto* scroll = column->make_child<gfx::ScrollContainer>("Scroll");
      scroll->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
      scroll->set_horizontal_enabled(false);
      holder = scroll->make_child<gfx::VBoxContainer>("ScrollContent");
      holder->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    }
    label("ListHeader", "结识之人", {0, 0, 400, 50}, holder)->set_color(gfx::Color::hex(0x2B1D12));
    if (c.holder != Holder::EmptyScroll) {
      auto* list = holder->make_child<gfx::VBoxContainer>("RelationsList");
      list->set_separation(14);
      for (const char* who : {"丫丫", "老窦"}) {
        gfx::Panel* row = panel("Row", {0, 0, 1000, 340}, list);
        row->set_name(std::string("BtnRelation_") + who);
        row->set_custom_minimum_size({0, 340});
        label("Name", who, {24, 24, 300, 50}, row)->set_color(gfx::Color::hex(0x2B1D12));
      }
    }
    if (c.holder == Holder::Column)
      column->make_child<gfx::Control>("Spring")->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
    auto* bar = column->make_child<gfx::HBoxContainer>("BottomActionsBar");
    bar->make_child<gfx::Button>("编队", "BtnEnterSquadFormation")->set_custom_minimum_size({228, 78});
    if (c.empty)
      EXPECT_THAT(sweep::empty_page_faults(h.viewport(), picture()), ElementsAre("empty\tpage")) << c.what;
    else
      EXPECT_THAT(sweep::empty_page_faults(h.viewport(), picture()), IsEmpty()) << c.what;
    page->remove_child(book);
  }
}

TEST(SweepPictureTest, AlmostOneColourIsBlankUnlessItCarriesItsLine) {
  gfx::Image black(100, 200);
  black.fill({0, 0, 0, 255});
  EXPECT_THAT(sweep::picture_faults(black, false), ElementsAre("blank\t#000000"));
  EXPECT_THAT(sweep::picture_faults(black, true), ElementsAre("blank\t#000000"));
  // A hint on black: a line of white across 2% of it.
  for (int x = 0; x < 100; ++x)
    for (int y = 100; y < 104; ++y) black.set_pixel(x, y, {255, 255, 255, 255});
  EXPECT_THAT(sweep::picture_faults(black, true), IsEmpty());
  EXPECT_THAT(sweep::picture_faults(black, false), ElementsAre("blank\t#000000"));
  gfx::Image page(100, 200);
  page.fill({230, 201, 148, 255});
  for (int y = 0; y < 200; y += 10)
    for (int x = 10; x < 90; ++x) page.set_pixel(x, y, {26, 20, 15, 255});
  EXPECT_THAT(sweep::picture_faults(page, true), IsEmpty());
}

}  // namespace
}  // namespace tv::ui::test
