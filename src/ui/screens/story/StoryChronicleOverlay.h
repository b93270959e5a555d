#pragma once
// StoryChronicleOverlay: the story reader's history ("史"), one button per
// chronicle entry that replays its script, or a line saying none is kept
// yet. The panel is as tall as what it lists, up to the page.

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "ui/components/kit/PopupShell.h"

namespace tv::gfx {
class PanelContainer;
class ScrollContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class StoryChronicleOverlay : public PopupShell {
 public:
  static constexpr const char* EMPTY_TEXT = "尚无可回看的纪事。读完或跳过本段后，会在这里留下记录。";
  /// The page's margin around the panel.
  static constexpr float MARGIN = 72.f;
  /// Under this page width the empty list's second sentence breaks at its comma.
  static constexpr float NARROW_WIDTH = 900.f;

  StoryChronicleOverlay();
  ~StoryChronicleOverlay() override;

  /// Lists the view's chronicle entries (`title`, `volume_title`, `status_text`, `script`).
  void set_entries(const Value& entries);

  /// An entry pressed: its whole script.
  Signal<const Value&> replay_requested;
  /// "收起" pressed.
  Signal<> fold_requested;

 protected:
  void _resized() override;

 private:
  void fit();

  gfx::PanelContainer* panel_ = nullptr;
  gfx::ScrollContainer* scroll_ = nullptr;
  gfx::VBoxContainer* list_ = nullptr;
};

}  // namespace tv::ui
