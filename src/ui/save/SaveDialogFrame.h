#pragma once
// SaveDialogFrame: the frame the save dialogs share: on the dialog's popup
// shell (the dim, "Backdrop", that swallows the pointer), a parchment panel in
// the centre whose column holds the title and the description, as wide as the
// dialog asks and no wider than the screen less the popups' side gap. The nodes
// carry the names the dialogs are looked up by:
// CenterContainer/PanelContainer/MarginContainer/VBoxContainer/{TitleLabel, DescLabel}.

#include <string>

#include "engine/gfx/Control.h"

namespace tv::gfx {
class Button;
class Label;
class PanelContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class PopupShell;

class SaveDialogFrame {
 public:
  gfx::PanelContainer* panel = nullptr;
  gfx::VBoxContainer* column = nullptr;
  gfx::Label* title = nullptr;
  gfx::Label* desc = nullptr;

  /// Builds the frame on `root`, the dialog's shell.
  static SaveDialogFrame build(PopupShell& root, const std::string& title_text, float panel_width);
  /// A popup button in the kit's look ("red", "yellow"), 1.8 x the button font.
  static gfx::Button* popup_button(gfx::Control* parent, const char* name, const std::string& text,
                                   std::string_view color);
};

}  // namespace tv::ui
