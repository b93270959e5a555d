/*
 * Shows the kept story entries in a centred panel and reports presses through two signals, leaving
 * the replaying and the closing to its owner. set_entries rebuilds the list and then calls fit,
 * which sizes the panel from the list's minimum height. That height can change once text has
 * wrapped, so fit also runs a frame later and on each resize.
 */
#include "ui/screens/story/StoryChronicleOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/screens/story/StoryReaderParts.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

StoryChronicleOverlay::StoryChronicleOverlay() : PopupShell("ChronicleOverlay", UIStyle::COLOR_SCRIM_DEEP) {
  story_parts::as_overlay(this, 320);
  panel_ = make_child<gfx::PanelContainer>("ChroniclePanel");
  panel_->set_style(UIStyle::story_panel_style());
  panel_->set_full_rect(MARGIN);
  auto* column = panel_->make_child<gfx::VBoxContainer>("Column");
  column->set_separation(16);
  auto* title = KitText::add(column, TextRole::Title, "烬原纪事", "ChronicleTitle")
                    ->sized(56)
                    ->tinted(UIStyle::COLOR_STORY_GOLD);
  title->set_h_align(gfx::HAlign::Center);
  scroll_ = column->make_child<gfx::ScrollContainer>("Scroll");
  scroll_->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  scroll_->set_horizontal_enabled(false);
  list_ = scroll_->make_child<gfx::VBoxContainer>("List");
  list_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  list_->set_separation(12);
  auto* fold = story_parts::button(column, "收起", "CloseChronicle");
  fold->set_custom_minimum_size({0, 96});
  fold->pressed.connect(this, [this] { fold_requested.emit(); });
}

StoryChronicleOverlay::~StoryChronicleOverlay() { end_lifetime(); }

void StoryChronicleOverlay::set_entries(const Value& entries) {
  PaperPanel::clear_contents(list_);
  if (!entries.is_array() || entries.empty()) {
    // One sentence a line, unwrapped: the line's height is known before the panel is laid out. A
    // small phone's panel is narrower than the second sentence: it breaks at its comma.
    std::string text = replace_all(EMPTY_TEXT, "。读", "。\n读");
    if (viewport() != nullptr && viewport()->viewport_size().x < NARROW_WIDTH)
      text = replace_all(text, "，", "，\n");
    KitText::add(list_, TextRole::Body, text, "EmptyChronicle")
        ->sized(30)
        ->tinted(UIStyle::COLOR_STORY_MUTED);
  }
  // The counter only makes the button names distinct: Entry0, Entry1 and so on.
  int n = 0;
  for (const Value& entry : entries.is_array() ? entries : Value::array()) {
    std::vector<std::string> line;
    // Empty parts are left out, so an entry with only a volume title shows no stray separator.
    for (const char* key : {"volume_title", "status_text"})
      if (!get_string(entry, key).empty()) line.push_back(get_string(entry, key));
    auto* b = story_parts::button(list_, get_string(entry, "title") + "\n" + join(line, " · "),
                                  ("Entry" + std::to_string(n++)).c_str(), 30);
    b->set_custom_minimum_size({0, 120});
    // The handler keeps its own copy of the script, since `entries` may be gone when the button is
    // pressed.
    const Value script = get_dict(entry, "script");
    b->set_disabled(script.empty());
    b->pressed.connect(this, [this, script] { replay_requested.emit(script); });
  }
  fit();
  // A wrapped line knows its height after a layout: fit once more then.
  if (get_tree() != nullptr)
    get_tree()->call_after_frames(
        1,
        [life = lifetime(), this] {
          // The overlay may be destroyed within that frame, so the lifetime is checked before any
          // member is touched.
          if (!life.expired()) fit();
        },
        this);
}

void StoryChronicleOverlay::_resized() { fit(); }

void StoryChronicleOverlay::fit() {
  // The list scrolls, so its own height counts, not the scroll's.
  const float room = std::max(0.f, size().y - 2 * MARGIN);
  // Swaps the scroll's minimum for the list's: a panel minimum of 300 with a scroll minimum of 20
  // and a list of 520 needs 800.
  const float needed = panel_->get_combined_minimum_size().y - scroll_->get_combined_minimum_size().y +
                       list_->get_combined_minimum_size().y;
  // Before the first layout the size can be 0, which leaves no room to limit by, so the needed
  // height is used as it is. On a page 1920 high the limit is 1920 - 144 = 1776.
  const float height = room > 0 ? std::min(room, std::ceil(needed)) : std::ceil(needed);
  // Both edges hang on the middle line, so a height of 800 gives offsets of -400 and 400 and the
  // panel stays centred.
  panel_->set_anchor(gfx::Side::Top, 0.5f);
  panel_->set_anchor(gfx::Side::Bottom, 0.5f);
  panel_->set_offset(gfx::Side::Top, -height / 2.f);
  panel_->set_offset(gfx::Side::Bottom, height / 2.f);
}

}  // namespace tv::ui
