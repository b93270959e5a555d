// The settings popup changes what is heard: its volume slider moves the
// levels of the music, the ambience and the next effect, its switches stop
// the music and silence the effects. Heard through the recording output, on
// the packaged sounds.

#include <gtest/gtest.h>

#include "engine/gfx/HSlider.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/audio/FakeAudioOutput.h"
#include "ui/components/settings/SettingsPopup.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui::test {
namespace {

using A = AudioManagerClass;
constexpr float kEps = 0.05f;

int channel_of(const FakeAudioOutput& out, const std::string& path) {
  for (auto it = out.starts.rbegin(); it != out.starts.rend(); ++it)
    if (it->path == "res://" + path) return it->channel;
  return -1;
}

TEST(SettingsVolumesTest, TheSliderAndTheSwitchesChangeWhatIsHeard) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto out = std::make_shared<FakeAudioOutput>();
  h.install_services(out);
  A* audio = h.audio();
  audio->set_screen_bgm("main_menu");
  audio->set_atmosphere_context("farm_field", "drought_heat", "dawn");
  SettingsPopup* popup = h.mount(std::make_unique<SettingsPopup>());
  popup->open();
  h.frames(120);  // every fade-in has ended

  const int music = channel_of(*out, A::BGM_MAIN_MENU), ambience = channel_of(*out, A::AMBIENT_OUTDOOR);
  ASSERT_GE(music, 0);
  ASSERT_GE(ambience, 0);
  // No settings file: the stored volume 0.85 holds.
  EXPECT_NEAR(out->channels[music].volume_db, A::linear_to_db(0.85f), kEps);
  EXPECT_NEAR(out->channels[ambience].volume_db, A::linear_to_db(0.85f * 0.6f), kEps);

  // Dragging the volume down to a quarter.
  gfx::HSlider* slider = popup->volume_slider();
  const gfx::Rect2 r = slider->global_rect();
  const float y = r.pos.y + r.size.y / 2;
  h.drag({r.pos.x + r.size.x * 0.85f, y}, {r.pos.x + r.size.x * 0.25f, y});
  const float v = float(slider->value());
  ASSERT_LT(v, 0.5f);
  ASSERT_GT(v, 0.05f);
  EXPECT_NEAR(out->channels[music].volume_db, A::linear_to_db(v), kEps);
  EXPECT_NEAR(out->channels[ambience].volume_db, A::linear_to_db(v * 0.6f), kEps);
  // The next tap's click sounds at the new level.
  out->starts.clear();
  ASSERT_TRUE(h.tap_text("中"));
  ASSERT_EQ(out->started_files(), std::vector<std::string>{"sfx/ui/click2.ogg"});
  EXPECT_NEAR(out->starts[0].volume_db, A::linear_to_db(v) - 2, kEps);

  // Effects off: a tap is silent, the music and the ambience go on.
  ASSERT_TRUE(h.tap_text("音效"));
  out->starts.clear();
  h.frames(4);
  ASSERT_TRUE(h.tap_text("大"));
  EXPECT_TRUE(out->starts.empty());
  EXPECT_TRUE(out->channels[music].playing);
  EXPECT_TRUE(out->channels[ambience].playing);

  // Music off: it stops at once.
  ASSERT_TRUE(h.tap_text("背景音乐"));
  EXPECT_FALSE(out->channels[music].playing);

  // The slider to nothing: the ambience is silent too.
  h.drag({r.pos.x + r.size.x * 0.25f, y}, {r.pos.x - 40, y});
  EXPECT_EQ(slider->value(), 0.0);
  EXPECT_LE(out->channels[ambience].volume_db, -80.f + kEps);
}

}  // namespace
}  // namespace tv::ui::test
