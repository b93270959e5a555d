// Finding controls by the text a player sees, through the real frame loop, and
// listing every text a player reads with what cuts or covers it.

#include "engine/gfx/TextFinder.h"

#include <gtest/gtest.h>

#include "OffscreenApp.h"
#include "engine/core/Value.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Panel.h"
#include "engine/gfx/RichTextLabel.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/TextureButton.h"
#include "engine/gfx/VBoxContainer.h"

namespace tv::gfx {
namespace {

// A small screen: a title, two buttons, and the texts a player cannot see.
struct FinderScreen : testing::Test {
  void SetUp() override {
    // A skip raised in SetUp also keeps the test body from running, so the null go and scroll are
    // not used.
    if (!a.ok()) GTEST_SKIP() << "no offscreen app";
    auto* col = a.ui().add_child(std::make_unique<VBoxContainer>("Column"));
    col->set_full_rect();
    col->make_child<Label>("烬原纪事", "Title");
    go = col->make_child<Button>("继续", "Continue");
    // This text begins with the whole text of the button above, which is what tells an exact match
    // from a contained one.
    col->make_child<Button>("继续游戏", "ContinueGame");
    col->make_child<RichTextLabel>("[color=#b02a20]粮仓[/color]已满", "Rich");
    col->make_child<Label>("藏起来的字", "Hidden")->hide();
    auto* faded = col->make_child<Label>("淡出的字", "Faded");
    // The label stays shown and keeps its place in the column. Only its zero alpha makes it
    // unreadable, so the finder has to look at opacity as well as at the visible flag.
    faded->set_modulate({1, 1, 1, 0});
    scroll = col->make_child<ScrollContainer>("Scroll");
    // The view is exactly one 80 px row high, so the second row starts at its bottom edge or lower
    // and is wholly clipped until something scrolls.
    scroll->set_custom_minimum_size({1080, 80});
    auto* list = scroll->make_child<VBoxContainer>("List");
    list->make_child<Label>("第一行", "First")->set_custom_minimum_size({0, 80});
    list->make_child<Label>("滚出视野", "Below")->set_custom_minimum_size({0, 80});
    a.step();
  }
  // The tree inside the app owns every control. The two pointers below only refer into it and are
  // valid as long as the app is.
  test::OffscreenApp a;
  Button* go = nullptr;
  ScrollContainer* scroll = nullptr;
};

TEST_F(FinderScreen, FindsWhatAPlayerSeesAndNothingElse) {
  struct Case {
    const char* text;
    TextMatch match;
    std::vector<std::string> found;  // node names
  };
  // Names are compared as an ordered list, so with several matches the expected order is the order
  // in which the controls were added. White space round the searched text is ignored in an exact
  // match.
  const Case cases[] = {
      {"继续", TextMatch::Exact, {"Continue"}},
      {"  继续\n", TextMatch::Exact, {"Continue"}},
      {"继续", TextMatch::Contains, {"Continue", "ContinueGame"}},
      {"粮仓已满", TextMatch::Exact, {"Rich"}},  // markup is not text
      {"藏起来的字", TextMatch::Exact, {}},      // hidden
      {"淡出的字", TextMatch::Exact, {}},        // faded out
      {"第一行", TextMatch::Exact, {"First"}},
      {"滚出视野", TextMatch::Exact, {}},  // clipped by its scroll container
      {"", TextMatch::Contains, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> names;
    for (Control* found : TextFinder::find_all(&a.ui(), c.text, c.match)) names.push_back(found->name());
    EXPECT_EQ(names, c.found) << "'" << c.text << "'";
  }
  // The same rules apply when listing: the hidden, faded and scrolled-out labels are missing, and
  // the rich text appears without its tags.
  const std::vector<std::string> texts = {"烬原纪事", "继续", "继续游戏", "粮仓已满", "第一行"};
  EXPECT_EQ(TextFinder::visible_texts(&a.ui()), texts);
}

TEST_F(FinderScreen, ScrollingBringsARowIntoViewAndATapLandsOnTheFoundButton) {
  // The offset equals one row's height, so the first row at 0 to 80 leaves the view at the top and
  // the second moves in. The step after it runs a frame with the new offset before the finder is
  // asked again.
  scroll->set_v_scroll(80);
  a.step();
  EXPECT_EQ(TextFinder::find(&a.ui(), "第一行"), nullptr);
  ASSERT_NE(TextFinder::find(&a.ui(), "滚出视野"), nullptr);

  int presses = 0;
  go->pressed.connect([&] { ++presses; });
  Control* found = TextFinder::find(&a.ui(), "继续");
  ASSERT_EQ(found, go);
  Vec2 at = TextFinder::tap_point(found);
  // A tap is delivered by position, not to a control, so the point has to hit the button itself in
  // the viewport's own hit test before the press count means anything.
  EXPECT_EQ(a.ui().control_at(at), go);
  a.tap(at);
  EXPECT_EQ(presses, 1);
  // A control that cannot be tapped gives -1, -1 instead of a point, so a caller has to check for
  // it before tapping.
  EXPECT_EQ(TextFinder::tap_point(a.ui().get_node_as<Control>("Column/Hidden")), Vec2(-1, -1));
}

// One text of each kind a player meets: whole, cut by its own ellipsis or
// clip, by a clipping box, by a scroll view, by the screen's edge, under a
// panel drawn above it (part or all), under a popup's dimmer, under a scrim's
// pieces round a cut-out (across two of them, or half in the cut-out).
struct CutScreen : testing::Test {
  Label* label(const char* name, const char* text, Vec2 at, Control* parent = nullptr) {
    // Without a parent the label goes straight under the root. The cast gives both arms of the
    // conditional the same pointer type.
    Control* host = parent != nullptr ? parent : static_cast<Control*>(&a.ui());
    auto* l = host->make_child<Label>(text, name);
    l->set_font(FontRole::SansRegular, 28);
    l->set_position(at);
    return l;
  }
  Panel* opaque_panel(const char* name, Rect2 r) {
    auto* p = a.ui().make_child<Panel>(name);
    StyleBoxFlat box;
    // The full alpha is what makes this panel count as a cover. The half-transparent ColorRects
    // further down only dim what lies under them.
    box.bg_color = {0.9f, 0.8f, 0.6f, 1.f};
    p->set_style(box);
    p->set_rect(r);
    return p;
  }
  // Creation order matters here: a later sibling is drawn above an earlier one, so each cover has
  // to be made after the label it is meant to cover.
  void SetUp() override {
    if (!a.ok()) GTEST_SKIP() << "no offscreen app";
    label("Whole", "第1日 · 拂晓", {40, 40});
    auto* ellipsis = label("Ellipsis", "黄土浑水还能喝三天", {40, 120});
    ellipsis->set_ellipsis(true);
    // Nine characters at 28 px need about 250 px, so 120 px forces the ellipsis.
    ellipsis->set_size({120, 40});
    auto* own_clip = label("OwnClip", "典当铺今日收货", {40, 200});
    own_clip->set_clip_text(true);
    own_clip->set_size({90, 40});
    auto* box = a.ui().make_child<Control>("ClipBox");
    box->set_clip_contents(true);
    box->set_rect({40, 280, 100, 60});
    label("InClipBox", "古代遗迹在北边", {0, 0}, box);
    auto* scroll = a.ui().make_child<ScrollContainer>("Scroll");
    // The rows are 40 high and the view 60: the first row fits whole, while the second shows 20 px
    // at most and is cut by the scroll view.
    scroll->set_rect({40, 380, 600, 60});
    auto* list = scroll->make_child<VBoxContainer>("List");
    list->make_child<Label>("第一行", "Row1")->set_custom_minimum_size({0, 40});
    list->make_child<Label>("半截的第二行", "Row2")->set_custom_minimum_size({0, 40});
    // Seven characters from x 1000 need about 196 px and run past the screen's right edge at 1080.
    label("AtEdge", "四十二度的热风", {1000, 480});
    label("UnderAll", "压在底下的字", {40, 560});
    opaque_panel("WholeCover", {20, 540, 600, 80});
    label("UnderPart", "半遮的字条", {40, 660});
    // The text spans about x 40 to 180 and the panel starts at 100, so the first two characters
    // stay readable.
    opaque_panel("HalfCover", {100, 640, 400, 80});
    label("Dimmed", "暗下去的页面", {40, 760});
    a.ui().make_child<ColorRect>(Color{0, 0, 0, 0.5f}, "Dimmer")->set_rect({0, 740, 1080, 80});
    // A scrim in pieces round a cut-out at {600, 1100, 300, 200}.
    label("UnderTwoPieces", "分两块暗下去", {40, 1080});
    // This one spans about x 500 to 668 and the cut-out starts at 600, so part of it stays bright
    // and it must not count as dimmed. The label before it straddles y 1100 instead, where two
    // pieces together cover all of it.
    label("HalfInHole", "半在亮处的字", {500, 1180});
    // Two lines over the cut-out's row: the box of the text reaches into it, the short second line's ink does
    // not.
    auto* short_last = label("ShortLastLine", "上一行写得满满当当的字句，下行短", {300, 0});
    short_last->set_autowrap(true);
    short_last->set_size({440, 0});
    const auto& lines = short_last->text_layout().lines();
    // These checks pin the geometry the case depends on. With a font of other widths the lines
    // could break elsewhere, and the case would no longer test a short line beside the cut-out.
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_LT(short_last->drawn_text()->rect.end().x, 300 + 440);
    ASSERT_GT(lines[0].width, 310);  // the first line runs on over the cut-out's left edge (x 600)
    ASSERT_LT(lines[1].width, 290);  // the second stops short of it
    // The label still stands at y 0, so the drawn text's own y is its offset inside the label.
    // Taking that and the second line's top away puts the second line at 1096, with the first
    // above the cut-out's top edge at 1100 and the second reaching down beside it.
    short_last->set_position({300, 1100 - lines[1].top - short_last->drawn_text()->rect.pos.y - 4});
    // The four pieces lie above, left of, right of and below the cut-out without overlapping, so
    // no spot is dimmed twice.
    const Rect2 pieces[] = {
        {0, 1000, 1080, 100}, {0, 1100, 600, 200}, {900, 1100, 180, 200}, {0, 1300, 1080, 100}};
    for (const Rect2& r : pieces)
      a.ui().make_child<ColorRect>(Color{0, 0, 0, 0.6f}, "ScrimPiece")->set_rect(r);
    auto* button = a.ui().make_child<Button>("出售", "Sell");
    button->set_rect({40, 860, 200, 100});
    a.ui().make_child<TextureButton>(nullptr, "Picture")->set_rect({300, 860, 100, 100});
    // A TextureButton can be reached as a Button and given a text, but it shows its picture, so
    // that text must not be listed.
    a.ui().get_node_as<Button>("Picture")->set_text("只是图");
    a.step();
    a.step();
  }
  // The result points into the given vector, which has to outlive it. A null result means the text
  // was not listed.
  const SeenText* seen(const std::vector<SeenText>& all, const char* name) {
    for (const SeenText& t : all)
      if (t.control->name() == name) return &t;
    return nullptr;
  }
  test::OffscreenApp a;
};

TEST_F(CutScreen, EveryTextSaysWhatCutsOrCoversIt) {
  const std::vector<SeenText> all = TextFinder::seen_texts(&a.ui());
  struct Case {
    const char* name;
    bool listed, by_control, by_clip, by_scroll, by_screen, dimmed;
    const char* covered_by;
  };
  // Covers come in three strengths: a text wholly under an opaque panel is not listed at all, one
  // partly under it names the panel, and one wholly under a see-through layer is only marked
  // dimmed.
  const Case cases[] = {
      {"Whole", true, false, false, false, false, false, nullptr},
      {"Ellipsis", true, true, false, false, false, false, nullptr},
      {"OwnClip", true, true, false, false, false, false, nullptr},
      {"InClipBox", true, false, true, false, false, false, nullptr},
      {"Row1", true, false, false, false, false, false, nullptr},
      {"Row2", true, false, false, true, false, false, nullptr},
      {"AtEdge", true, false, false, false, true, false, nullptr},
      {"UnderAll", false, false, false, false, false, false, nullptr},
      {"UnderPart", true, false, false, false, false, false, "HalfCover"},
      {"Dimmed", true, false, false, false, false, true, nullptr},
      {"UnderTwoPieces", true, false, false, false, false, true, nullptr},
      {"HalfInHole", true, false, false, false, false, false, nullptr},
      {"ShortLastLine", true, false, false, false, false, true, nullptr},
      {"Sell", true, false, false, false, false, false, nullptr},
      {"Picture", false, false, false, false, false, false, nullptr},
  };
  for (const Case& c : cases) {
    const SeenText* t = seen(all, c.name);
    ASSERT_EQ(t != nullptr, c.listed) << c.name;
    // For a control that should be missing, the check above was the whole test, and there is no
    // entry to read.
    if (t == nullptr) continue;
    EXPECT_EQ(t->cut_by_control, c.by_control) << c.name;
    EXPECT_EQ(t->cut_by_clip, c.by_clip) << c.name;
    EXPECT_EQ(t->cut_by_scroll, c.by_scroll) << c.name;
    EXPECT_EQ(t->cut_by_screen, c.by_screen) << c.name;
    // Only the four kinds of cut make a text clipped. Being covered or dimmed does not.
    EXPECT_EQ(t->clipped(), c.by_control || c.by_clip || c.by_scroll || c.by_screen) << c.name;
    EXPECT_EQ(t->dimmed, c.dimmed) << c.name;
    // Comparing names, with a dash for no cover, avoids reading through a null pointer and shows
    // the wrong cover's name when the check fails.
    EXPECT_EQ(t->covered_by != nullptr ? t->covered_by->name() : std::string("-"),
              c.covered_by != nullptr ? c.covered_by : "-")
        << c.name;
  }
  // Where the ink is: inside the button's box, and the whole of a cut text.
  const SeenText* sell = seen(all, "Sell");
  EXPECT_GE(sell->rect.pos.x, sell->box.pos.x);
  EXPECT_LE(sell->rect.end().x, sell->box.end().x);
  EXPECT_GT(sell->rect.size.x, 40);
  const SeenText* edge = seen(all, "AtEdge");
  // The ink rect keeps the full extent of the text, even off the screen, while the shown rect is
  // only the part that is left.
  EXPECT_GT(edge->rect.end().x, 1080);
  EXPECT_LE(edge->shown.end().x, 1080);
}

TEST_F(CutScreen, TheListIsOneJsonObjectALine) {
  const std::vector<SeenText> all = TextFinder::seen_texts(&a.ui());
  const std::string text = TextFinder::json_lines(all);
  std::vector<Value> lines;
  size_t at = 0;
  // Each pass takes the text up to the next newline and parses it alone, so an object spread over
  // two lines fails, and so does a last line without its newline.
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "every line ends";
    auto parsed = parse_json(text.substr(at, end - at));
    ASSERT_TRUE(parsed.has_value()) << text.substr(at, end - at);
    lines.push_back(*parsed);
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), all.size());
  // Entries follow the order in which SetUp adds the labels, so index 0 is Whole and index 1 is
  // Ellipsis. A readable control added before them would shift both.
  const Value& ellipsis = lines[1];
  EXPECT_EQ(get_string(ellipsis, "text"), "黄土浑水还能喝三天");
  EXPECT_TRUE(get_bool(ellipsis, "clipped"));
  ASSERT_EQ(array_ref(ellipsis, "rect").size(), 4u);
  // The rect is written as an array that starts with x and y, here the place where the label was
  // put.
  EXPECT_EQ(array_ref(ellipsis, "rect")[0], 40);
  EXPECT_EQ(array_ref(ellipsis, "rect")[1], 120);
  EXPECT_FALSE(get_bool(lines[0], "clipped"));
}

}  // namespace
}  // namespace tv::gfx
