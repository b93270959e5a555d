#pragma once
// StorageDialog: a modal card over the storage page (the drying confirm and
// the finished-batch popup): a dimmed backdrop, a text card (title, seal,
// body with its emphasis words in red) and a list of actions. It dispatches
// nothing: a chosen action is reported, and the host closes the dialog.
//
// Invariants: hidden until opened; opening again replaces the card and the
// actions; opening fades in over the card-in time; a press on the backdrop
// or the back key plays the dismiss sound, closes and reports `dismissed`;
// closing is at once.
// Parts by name: Dim, <card name> (Title, Seal, Body), <list name>.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/components/kit/PopupShell.h"

namespace tv::gfx {
class ColorRect;
class Label;
class PanelContainer;
class RichTextLabel;
}  // namespace tv::gfx

namespace tv::ui {

class ActionChoiceList;
class GlyphDisc;

class StorageDialog : public PopupShell {
 public:
  StorageDialog(std::string name, const std::string& card_name, const std::string& list_name);

  /// Shows the card {title, body, emphasis, seal_type, max_visible_lines, actions}.
  void open(const Value& card);
  void close();
  bool is_open() const { return is_visible(); }
  /// The body with its emphasis marked up (what the card shows).
  static std::string marked_body(const std::string& body, const Value& emphasis);

  /// A press on the backdrop or the back key: the dismiss sound, closed, then `dismissed`.
  void dismiss() override;

  Signal<const Value&> action_selected;

 protected:
  bool takes_back_key() const override { return is_open(); }

 private:
  gfx::PanelContainer* card_ = nullptr;
  gfx::Label* title_ = nullptr;
  GlyphDisc* seal_ = nullptr;
  gfx::RichTextLabel* body_ = nullptr;
  ActionChoiceList* actions_ = nullptr;
};

}  // namespace tv::ui
