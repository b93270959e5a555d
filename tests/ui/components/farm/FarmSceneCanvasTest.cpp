// The farm scene on its own: the packaged layout's slots, runtime plots bound
// to slots by their place in the holding, the fit of the design area, and the
// feedback of a worked plot ending on its after-state.

#include "ui/components/farm/FarmSceneCanvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/gfx/Image.h"
#include "ui/components/farm/FarmPlotVisual.h"
#include "ui/components/farm/FarmToolBar.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/GuideWidgetHooks.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;

Value plot_record(int id, int slot, Value extra = Value::object()) {
  Value p{{"id", id}, {"selectable", true}};
  if (slot > 0) p["holding_slot"] = slot;
  for (const auto& [k, v] : extra.items()) p[k] = v;
  return p;
}

FarmSceneCanvas* mount_canvas(ScreenHarness& h, gfx::Vec2 size = {1080, 960}) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto* canvas = h.mount(std::make_unique<FarmSceneCanvas>());
  canvas->set_size(size);
  h.frames(2);
  return canvas;
}

TEST(FarmSceneCanvasTest, PlotsFindTheirSlotsByPlaceInTheHolding) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  FarmSceneCanvas* canvas = mount_canvas(h);
  ASSERT_NE(canvas->slot(6), nullptr) << "the packaged layout holds six slots";

  // A second holding: ids 7 to 12 drawn in slots 1 to 6.
  Value plots = Value::array();
  for (int i = 1; i <= 6; ++i) plots.push_back(plot_record(6 + i, i, Value{{"selected", i == 2}}));
  canvas->apply_view(plots);
  EXPECT_EQ(canvas->get_plot(7), canvas->slot(1));
  EXPECT_EQ(canvas->get_plot(12), canvas->slot(6));
  EXPECT_EQ(canvas->get_plot(1), nullptr);
  EXPECT_EQ(canvas->selected_plot_id(), 8);
  std::vector<int> taps;
  canvas->plot_clicked.connect([&](int id) { taps.push_back(id); });
  ASSERT_TRUE(h.tap(canvas->slot(3)->tap_area()));
  EXPECT_EQ(taps, (std::vector<int>{9}));

  // No slot key: the place in the list, counted from 1; a slot past the layout is not drawn.
  canvas->apply_view(Value::array({plot_record(40, 0), plot_record(41, 0), plot_record(42, 9)}));
  EXPECT_EQ(canvas->get_plot(41), canvas->slot(2));
  EXPECT_EQ(canvas->get_plot(42), nullptr);

  // Selection moves only the outlines; 0 and the same plot change nothing.
  canvas->apply_view(Value::array({plot_record(1, 1, Value{{"selected", true}}), plot_record(2, 2)}));
  canvas->apply_selection(0);
  canvas->apply_selection(1);
  EXPECT_TRUE(canvas->slot(1)->selection()->is_visible());
  canvas->apply_selection(2);
  EXPECT_FALSE(canvas->slot(1)->selection()->is_visible());
  EXPECT_TRUE(canvas->slot(2)->selection()->is_visible());
}

TEST(FarmSceneCanvasTest, EachDrawnPlotIsTheGuideTargetOfItsId) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  install_guide_widget_hooks();
  struct Reset {
    ~Reset() {
      GuideTargetRegistry::widgets().clear();
      FarmToolBar::set_guide_hooks({});
    }
  } reset;
  const auto target = [](const char* id) { return GuideTargetRegistry::widgets().get_registered_target(id); };
  FarmSceneCanvas* canvas = mount_canvas(h);
  EXPECT_EQ(target("farm_plot_1"), canvas->slot(1));

  // A second holding: the slots point at their new plots, and the old ids are gone.
  Value plots = Value::array();
  for (int i = 1; i <= 6; ++i) plots.push_back(plot_record(6 + i, i));
  canvas->apply_view(plots);
  EXPECT_EQ(target("farm_plot_9"), canvas->slot(3));
  EXPECT_EQ(target("farm_plot_1"), nullptr);

  // A page kept aside takes its targets with it and brings them back.
  Node* parent = canvas->get_parent();
  std::unique_ptr<Node> kept = parent->remove_child(canvas);
  EXPECT_EQ(target("farm_plot_9"), nullptr);
  parent->add_child(std::move(kept));
  EXPECT_EQ(target("farm_plot_9"), canvas->slot(3));
}

TEST(FarmSceneCanvasTest, TheDesignAreaKeepsItsShape) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  FarmSceneCanvas* canvas = mount_canvas(h, {1080, 1920});
  EXPECT_FLOAT_EQ(canvas->design_scale(), 1.f);
  EXPECT_FLOAT_EQ(canvas->design_area()->position().y, 480.f) << "equal bars above and below";
  canvas->set_size({540, 480});
  h.frames(1);
  EXPECT_FLOAT_EQ(canvas->design_scale(), 0.5f);
  EXPECT_FLOAT_EQ(canvas->design_area()->position().x, 0.f);
}

// A crop we ship no picture for is drawn as plants that grow with it: the
// further it has grown, the more of the bed is green; a bed of bare soil is
// never what a growing crop looks like.
TEST(FarmSceneCanvasTest, AGrowingCropIsDrawnAsPlantsThatGrowWithIt) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  FarmSceneCanvas* canvas = mount_canvas(h);
  int last = -1;
  for (int percent : {0, 10, 45, 60, 90}) {
    SCOPED_TRACE(percent);
    canvas->apply_view(Value::array(
        {plot_record(1, 1,
                     Value{{"is_tilled", true},
                           {"crop_id", "tomato"},
                           {"crop", "番茄"},
                           {"crop_icon", "res://assets/images/transparent/20_farm/tomato_growing.png"},
                           {"growth_progress", percent}})}));
    h.frames(2);
    const std::string shot = h.screenshot("farm_crop_" + std::to_string(percent));
    auto picture = gfx::Image::load(shot);
    ASSERT_TRUE(picture.has_value());
    const gfx::Rect2 bed = canvas->get_plot(1)->crop()->global_rect();
    const float sx = float(picture->width()) / 1080.f, sy = float(picture->height()) / 1920.f;
    int green = 0;
    for (int y = int(bed.pos.y * sy); y < int(bed.end().y * sy); ++y)
      for (int x = int(bed.pos.x * sx); x < int((bed.end().x - 56) * sx); ++x) {  // the seal at its end aside
        const gfx::Pixel p = picture->pixel(x, y);
        green += p.g > p.r + 20 && p.g > p.b + 20 ? 1 : 0;
      }
    EXPECT_GT(green, last) << "more of the bed is green as the crop grows";
    last = green;
  }
}

TEST(FarmSceneCanvasTest, AMissingLayoutLeavesAnEmptyScene) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* canvas = h.mount(std::make_unique<FarmSceneCanvas>("res://ui/screens/farm/no_such_layout.json"));
  canvas->apply_view(Value::array({plot_record(1, 1)}));
  EXPECT_EQ(canvas->get_plot(1), nullptr);
}

TEST(FarmSceneCanvasTest, FeedbackEndsOnTheAfterStateAndDropsASecondRequest) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  FarmSceneCanvas* canvas = mount_canvas(h);
  canvas->apply_view(Value::array({plot_record(1, 1)}));
  FarmPlotVisual* plot = canvas->get_plot(1);
  std::vector<std::string> finished;
  plot->action_feedback_finished.connect([&](int, const std::string& id) { finished.push_back(id); });

  const Value sown =
      plot_record(1, 1, Value{{"is_tilled", true}, {"crop_icon", "res://x/slip.png"}, {"crop", "红薯"}});
  plot->play_action_feedback("plant_sweet_potato", Value{{"after_plot", sown}});
  EXPECT_EQ(plot->active_action_id(), "plant");
  // A second request while the first plays is dropped with its after-state.
  plot->play_action_feedback("water", Value{{"after_plot", plot_record(1, 1, Value{{"is_watered", true}})}});
  EXPECT_EQ(plot->active_action_id(), "plant");
  h.advance(1.0);
  EXPECT_FALSE(plot->is_action_busy());
  EXPECT_EQ(finished, (std::vector<std::string>{"plant"}));
  EXPECT_EQ(plot->reveal_progress("tilled"), 1.f);
  EXPECT_EQ(plot->reveal_progress("wet"), 0.f);
  EXPECT_TRUE(h.is_seen(plot->crop()));

  // Harvest lifts the crop out: the after-state has none.
  plot->play_action_feedback("harvest", Value{{"after_plot", plot_record(1, 1, Value{{"is_tilled", true}})}});
  h.advance(1.2);
  EXPECT_FALSE(h.is_seen(plot->crop()));

  // No clip for manure: the after-state at once, and the finished report.
  plot->play_action_feedback("manure", Value{{"after_plot", plot_record(1, 1, Value{{"has_ash", true}})}});
  EXPECT_FALSE(plot->is_action_busy());
  EXPECT_EQ(plot->reveal_progress("ash"), 1.f);
  EXPECT_EQ(finished.back(), "manure");

  // A cancelled close look keeps the outline where it was and reports nothing.
  plot->set_selected(true);
  plot->play_action_feedback("inspect", Value::object());
  h.frames(3);
  const float reached = plot->selection()->modulate().a;
  plot->cancel_action(false);
  EXPECT_FALSE(plot->is_action_busy());
  EXPECT_FLOAT_EQ(plot->selection()->modulate().a, reached);
  EXPECT_LT(reached, 1.f);
  EXPECT_EQ(finished.back(), "manure");

  // Forced to its end, a water feedback shows the wet ground at once.
  plot->play_action_feedback("water", Value{{"after_plot", plot_record(1, 1, Value{{"is_watered", true}})}});
  h.frames(2);
  EXPECT_LT(plot->reveal_progress("wet"), 1.f);
  canvas->cancel_all_actions(true);
  EXPECT_EQ(plot->reveal_progress("wet"), 1.f);
}

}  // namespace
}  // namespace tv::ui
