/*
 * Keeps the reader's landscape answers in a small JSON file and draws the panel that asks for
 * them. The two halves do not call each other: a button press only emits `answered`, so storing
 * the answer and closing the panel fall to whoever listens.
 */
#include "ui/screens/story/StoryLandscapePrompt.h"

#include <optional>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/KitText.h"
#include "ui/screens/story/StoryReaderParts.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

// A file that cannot be read, does not parse or has a non-object root yields the default
// preferences, with no error reported.
StoryReaderPreferences StoryReaderPreferences::load() {
  StoryReaderPreferences out;
  if (const auto text = files::read_player_file(PATH)) {
    const std::optional<Value> data = parse_json(*text);
    if (data && data->is_object()) {
      out.prompt_answered = get_bool(*data, "prompt_answered");
      out.prefers_landscape = get_bool(*data, "prefers_landscape");
      // Entries that are not strings are dropped one by one; the rest of the list still loads.
      for (const Value& v : array_ref(*data, "prompted_videos"))
        if (v.is_string()) out.prompted_videos.insert(v.get<std::string>());
    }
  }
  return out;
}

// Rewrites the whole file from the three fields, so any other key in it is lost. A failed write is
// only logged; the caller gets no result.
void StoryReaderPreferences::write() const {
  Value videos = Value::array();
  for (const std::string& v : prompted_videos) videos.push_back(v);
  const Value data{{"prompt_answered", prompt_answered},
                   {"prefers_landscape", prefers_landscape},
                   {"prompted_videos", videos}};
  if (!files::write_atomic(PATH, data.dump(2)))
    log::warning("[StoryCinematicScreen] preferences not written: " + std::string(PATH));
}

void StoryReaderPreferences::reset() {
  if (files::exists(PATH)) files::remove_file(PATH);
}

StoryLandscapePrompt::StoryLandscapePrompt() : PopupShell("LandscapePrompt", UIStyle::COLOR_SCRIM) {
  story_parts::as_overlay(this, 500);
  auto* panel = story_parts::centred_panel(this, "PromptPanel", 860);
  auto* column = panel->make_child<gfx::VBoxContainer>("Column");
  column->set_separation(24);
  auto* title = KitText::add(column, TextRole::Title, TITLE, "PromptTitle")
                    ->sized(52)
                    ->tinted(UIStyle::COLOR_STORY_GOLD);
  title->set_h_align(gfx::HAlign::Center);
  KitText::add(column, TextRole::Body, BODY, "PromptBody")
      ->sized(30)
      ->tinted(UIStyle::COLOR_STORY_TEXT)
      ->wrapping();
  auto* row = column->make_child<gfx::HBoxContainer>("Buttons");
  row->set_separation(24);
  // `true` comes first, so the landscape button is added before the portrait one.
  for (const bool landscape : {true, false}) {
    auto* b = story_parts::button(row, landscape ? "切换横屏" : "保持竖屏",
                                  landscape ? "LandscapeYes" : "LandscapeNo");
    b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    b->set_custom_minimum_size({0, 96});
    // `landscape` is captured by value because the loop variable is gone by the time of the press;
    // "LandscapeNo" thus emits false.
    b->pressed.connect(this, [this, landscape] { answered.emit(landscape); });
  }
}

StoryLandscapePrompt::~StoryLandscapePrompt() { end_lifetime(); }

}  // namespace tv::ui
