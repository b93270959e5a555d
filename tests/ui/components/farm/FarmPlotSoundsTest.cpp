// Each worked plot is heard as its own work: the hoe's dirt, the bucket's
// splash, the harvest's crop.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "ui/audio/FakeAudioOutput.h"
#include "ui/components/farm/FarmPlotVisual.h"
#include "ui/components/farm/FarmSceneCanvas.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;

TEST(FarmPlotSoundsTest, EachWorkIsHeardAsItself) {
  struct Row {
    const char* action;
    const char* sound;  // under assets/audio/sfx/
  };
  const Row rows[] = {
      {"till", "interact/dirt_footstep.ogg"},   {"water", "interact/water_splash.ogg"},
      {"ash", "interact/dirt_footstep.ogg"},    {"plant_sweet_potato", "interact/dirt_footstep.ogg"},
      {"harvest", "interact/harvest_crop.ogg"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.action);
    // A fresh harness for each row gives each action an idle plot. A plot still playing one
    // action's feedback drops the next request, so a shared plot could lose a row's sound.
    ScreenHarness h;
    TV_REQUIRE_SCREEN(h);
    auto out = std::make_shared<test::FakeAudioOutput>();
    h.install_services(out);
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    auto* canvas = h.mount(std::make_unique<FarmSceneCanvas>());
    canvas->set_size({1080, 960});
    h.frames(2);
    // get_plot looks plots up by id, so id 1 has to be bound to a slot before the test can ask for
    // it.
    canvas->apply_view(Value::array({Value{{"id", 1}, {"holding_slot", 1}, {"selectable", true}}}));
    h.frames(2);
    FarmPlotVisual* plot = canvas->get_plot(1);
    ASSERT_NE(plot, nullptr);
    // Sounds started while the scene was mounted and bound must not count towards the action.
    out->starts.clear();
    plot->play_action_feedback(row.action, Value::object());
    h.advance(2.0);
    bool heard = false;
    // Any match passes, whatever else started and in whatever order. The "water" row looks for
    // "sfx/interact/water_splash.ogg".
    for (const std::string& file : out->started_files())
      heard = heard || file == std::string("sfx/") + row.sound;
    EXPECT_TRUE(heard) << "heard: " << ::testing::PrintToString(out->started_files());
  }
}

}  // namespace
}  // namespace tv::ui
