/*
 * Checks how a font preset turns base text sizes into shown sizes, and how the preset is read from
 * and written to the settings file. The first test calls the static rules directly. The fixture
 * tests share a temporary user folder and a scene tree, where mount() adds the service and then a
 * viewport that holds the text controls. A settings file meant to decide the starting preset has
 * to be written before mount().
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Value.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/RichTextLabel.h"
#include "engine/gfx/Theme.h"
#include "engine/gfx/Viewport.h"
#include "ui/harness/TempUserDir.h"
#include "ui/settings/FontScaleServiceNode.h"

namespace tv::ui {
namespace {

using gfx::Label;

// The floor is applied to the base before the scale, so the smallest result grows with the preset:
// base 16 becomes 28, then 28 * 1.15 = 32.2 gives 32 and 28 * 1.3 = 36.4 gives 36. Results round
// to the nearest whole size, and a half goes up: 30 * 1.15 = 34.5 gives 35.
TEST(FontScaleRuleTest, BaseSizesScaleWithAFloorOf28) {
  struct Row {
    int base, small, medium, large;
  } rows[] = {
      {16, 28, 32, 36}, {20, 28, 32, 36}, {24, 28, 32, 36}, {28, 28, 32, 36},
      {30, 30, 35, 39}, {32, 32, 37, 42}, {36, 36, 41, 47}, {44, 44, 51, 57},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(FontScaleServiceNode::scaled_size(r.base, 1.0), r.small) << r.base;
    EXPECT_EQ(FontScaleServiceNode::scaled_size(r.base, 1.15), r.medium) << r.base;
    EXPECT_EQ(FontScaleServiceNode::scaled_size(r.base, 1.3), r.large) << r.base;
  }
  // Names are trimmed and lowercased before they are matched; an unknown name falls back to medium
  // in both the name and the scale.
  EXPECT_EQ(FontScaleServiceNode::normalize_preset("  LARGE "), "large");
  EXPECT_EQ(FontScaleServiceNode::normalize_preset("huge"), "medium");
  EXPECT_EQ(FontScaleServiceNode::scale_for_preset("huge"), 1.15);
}

// A tree with the service and a viewport; frames run the end-of-frame batch.
class FontScaleServiceTest : public ::testing::Test {
 protected:
  void mount() {
    // The tree takes ownership; the fixture keeps plain pointers that are valid only while the
    // tree lives.
    service = tree.root()->add_child(std::make_unique<FontScaleServiceNode>());
    viewport = tree.root()->add_child(std::make_unique<gfx::Viewport>());
    frame();
  }
  void frame() { tree.process_frame(1.0 / 60); }
  Label* add_label(int size) {
    auto* label = viewport->add_child(std::make_unique<Label>("文字"));
    label->set_font_size(size);
    return label;
  }
  // Reads the file itself, not the service's state, so it proves what was persisted. A missing or
  // unparsable file gives a default Value.
  Value stored() {
    auto text = files::read_text(FontScaleServiceNode::SETTINGS_PATH);
    return text ? parse_json(*text).value_or(Value()) : Value();
  }

  // Declared before the tree, so the folder is set up first and outlives the nodes when the
  // fixture is torn down.
  test::TempUserDir user;
  SceneTree tree;
  FontScaleServiceNode* service = nullptr;
  gfx::Viewport* viewport = nullptr;
};

// Sizes are checked right after each change, with no frame run in between. If a switch scaled the
// shown size instead of the base, the label at 32 would go to 42 on large (32 * 1.3 = 41.6), not
// to 36.
TEST_F(FontScaleServiceTest, TextFollowsThePresetAndSwitchesNeverCompound) {
  mount();
  EXPECT_EQ(service->get_preset(), "medium");
  Label* label = add_label(20);
  auto* rich = viewport->add_child(std::make_unique<gfx::RichTextLabel>("[b]粗[/b]"));
  rich->set_font_size(36);
  auto* button = viewport->add_child(std::make_unique<gfx::Button>("按钮"));
  button->set_font(gfx::FontRole::SansBold, 32);
  EXPECT_EQ(label->font_size(), 32);
  EXPECT_EQ(rich->font_size(), 41);
  EXPECT_EQ(button->font_size(), 37);

  service->set_preset("large");
  EXPECT_EQ(label->font_size(), 36);
  EXPECT_EQ(rich->font_size(), 47);
  service->set_preset("small");
  EXPECT_EQ(label->font_size(), 28);
  EXPECT_EQ(rich->font_size(), 36);
  EXPECT_EQ(button->font_size(), 32);
  service->set_preset("large");
  EXPECT_EQ(label->font_size(), 36);
  EXPECT_EQ(rich->font_size(), 47);
  EXPECT_EQ(label->base_font_size(), 20);  // the base is never lost
}

TEST_F(FontScaleServiceTest, SizesSetInCodeAreBasesAndKeepTheFloor) {
  mount();
  Label* label = add_label(28);
  frame();
  label->set_font_size(40);  // set by code after it was shown: still a base
  EXPECT_EQ(label->font_size(), 46);
  service->set_preset("small");
  EXPECT_EQ(label->font_size(), 40);
  // A base of 12 is under the floor: it shows as 28 on small and 36 on large.
  service->set_base_font_size(label, FontScaleServiceNode::STANDARD_FONT_ITEM, 12);
  EXPECT_EQ(label->font_size(), 28);
  service->set_preset("large");
  EXPECT_EQ(label->font_size(), 36);
  // A subtree with a theme of its own that scales follows the preset too.
  auto* overlay = viewport->add_child(std::make_unique<gfx::Control>("Overlay"));
  auto theme = std::make_shared<gfx::Theme>();
  // A scale unlike any preset's tells the two apart: 30 shows as 39 under large (1.3), where this
  // theme's own 2.0 would give 60.
  theme->set_font_scaling({2.0, 10});
  overlay->set_theme(theme);
  Label* inner = overlay->add_child(std::make_unique<Label>("设置"));
  inner->set_font_size(30);
  service->apply_subtree(overlay);
  EXPECT_EQ(inner->font_size(), 39);
  EXPECT_EQ(theme->font_scaling()->scale, 2.0);  // the theme it was given is left as it was
}

TEST_F(FontScaleServiceTest, PresetChangesSignalOnceAndAreStoredWhole) {
  std::filesystem::create_directories(user.path());
  ASSERT_TRUE(files::write_text(FontScaleServiceNode::SETTINGS_PATH,
                                R"({"music_enabled":false,"volume":0.4,"font_size":"large"})"));
  mount();
  EXPECT_EQ(service->get_preset(), "large");
  std::vector<std::pair<std::string, double>> seen;
  service->font_size_changed.connect([&](const std::string& p, double s) { seen.emplace_back(p, s); });

  service->set_preset("large");  // the same name: stored again, no signal
  service->set_preset(" Small ");
  service->set_preset("giant");  // unknown: medium
  // Stops the test here if a signal is missing, since the next lines index into the list.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::pair<std::string, double>{"small", 1.0}));
  EXPECT_EQ(seen[1], (std::pair<std::string, double>{"medium", 1.15}));
  Value file = stored();
  EXPECT_EQ(get_string(file, "font_size"), "medium");
  // The fallback is true, so a save that dropped this key would fail here.
  EXPECT_FALSE(get_bool(file, "music_enabled", true));
  EXPECT_EQ(get_float(file, "volume"), 0.4);
  // Saving may leave nothing but the settings file in the folder, so a leftover temporary file
  // fails the test.
  for (const auto& entry : std::filesystem::directory_iterator(user.path()))
    EXPECT_EQ(entry.path().filename(), "main_menu_settings.json") << "left behind: " << entry.path();
  service->set_preset("small", /*persist=*/false);
  EXPECT_EQ(get_string(stored(), "font_size"), "medium");
}

TEST_F(FontScaleServiceTest, BrokenOrMissingSettingsGiveMedium) {
  // The empty entry writes nothing and so covers the missing file. It has to come first, because
  // later entries leave a file behind.
  for (const char* content : {"", "not json", "[1,2]", R"({"font_size":7})", R"({"font_size":"tiny"})"}) {
    if (*content) {
      ASSERT_TRUE(files::write_text(FontScaleServiceNode::SETTINGS_PATH, content));
    }
    EXPECT_EQ(FontScaleServiceNode::read_stored_preset(), "medium") << content;
  }
  // A file that is not an object is replaced by one holding the preset.
  mount();
  service->set_preset("large");
  EXPECT_EQ(stored(), Value({{"font_size", "large"}}));
}

// A settings file larger than memory (sparse) is never read: it is moved
// aside, the player plays on the default size, and the next choice is stored.
TEST_F(FontScaleServiceTest, ASettingsFileLargerThanMemoryIsMovedAsideUnread) {
  // truncate() is a system call and needs the real path on disk; it also needs the file to exist,
  // hence the empty write first.
  const std::string real = files::globalize(FontScaleServiceNode::SETTINGS_PATH);
  ASSERT_TRUE(files::write_text(real, ""));
  // Extends the file to 100 GiB without writing data. The LL suffix matters: 100 << 30 does not
  // fit in a 32-bit int.
  ASSERT_EQ(::truncate(real.c_str(), 100LL << 30), 0);
  EXPECT_EQ(FontScaleServiceNode::read_stored_preset(), "medium");
  // A file that is gone counts as -1, so both a missing file and a smaller one pass.
  EXPECT_NE(files::file_size(real).value_or(-1), 100LL << 30) << "no longer in the way";
  mount();
  service->set_preset("large");
  EXPECT_EQ(stored(), Value({{"font_size", "large"}}));
}

TEST_F(FontScaleServiceTest, AFailedWriteIsReportedAndThePresetStillApplies) {
  mount();
  Label* label = add_label(28);
  frame();
  // A folder where the file should be makes every write fail.
  std::filesystem::create_directories(user.file("main_menu_settings.json"));
  std::vector<std::string> errors;
  auto old = log::set_sink([&](log::Level level, const std::string& text) {
    if (level == log::Level::Error) errors.push_back(text);
  });
  service->set_preset("large");
  // The old sink goes back before the checks: the temporary one refers to the local errors list,
  // and a failing ASSERT would return with it still installed.
  log::set_sink(old);
  EXPECT_EQ(label->font_size(), 36);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "[FONT_SCALE] Unable to persist font preset");
}

}  // namespace
}  // namespace tv::ui
