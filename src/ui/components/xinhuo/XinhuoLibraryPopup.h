#pragma once
// XinhuoLibraryPopup: the full-screen fireseed library "火种库" over the
// storage page. Two tabs (modern tools, rare materials) of item cards in
// three columns, the system line typed out, the points and today's practice,
// the relief ad button, the selected entry's detail and the cancel and
// action buttons.
//
// Invariants:
//  - Shows only the xinhuo overview it was last given; holds no game state
//    and dispatches nothing: the action button reports the entry's command
//    (`claim_requested` for a free source, `redeem_requested` otherwise) and
//    the host sends it, then calls setup with a fresh overview.
//  - A setup before it is ready is kept and applied once it is.
//  - After a rebuild the selection stays on the same entry while it exists,
//    else moves to the first available entry, else the first.
//  - Cards are reused while the entry keys are the same, so the grid keeps
//    its scroll; otherwise every card is built again.
//  - `ad_entry_exposed` is reported each time the relief button comes into
//    view enabled; a press disables it until the next setup or feedback.
//  - Closing (close button, cancel button, backdrop, back key) hides it and reports
//    `dismissed`; hide_library hides it without a report.
//  - Pictures we do not have are drawn: the title in brush script, the
//    buttons as stamps with the words their images carry, an icon as the
//    name's first character on a disc.
// Parts by name: Backdrop, Frame, LibraryPanel, Column, Header, Title,
// CloseButton, Tabs, TabTech, TabRare, SystemLine, StatusBar, PointsLabel,
// PracticeLabel, ReliefButton, CardScroll, CardGrid, Detail, DetailTitle,
// DetailBody, ActionRow, CancelButton, ActionButton.

#include <set>
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/PopupShell.h"

namespace tv::gfx {
class Button;
class GridContainer;
class MarginContainer;
class Label;
class ScrollContainer;
}  // namespace tv::gfx

namespace tv::ui {

class TypewriterLabel;
class XinhuoLibraryItemCard;

class XinhuoLibraryPopup : public KitWidget<PopupShell> {
 public:
  static constexpr const char* NODE_NAME = "XinhuoLibraryPopup";
  static constexpr double CHARS_PER_SECOND = 30.0;
  static constexpr float BACKDROP_ALPHA = 0.58f;

  XinhuoLibraryPopup();
  ~XinhuoLibraryPopup() override;

  /// The same without showing anything yet.
  void prepare(const Value& overview);
  /// setup, then shows the popup fading in and types the system line.
  void show_library(const Value& overview);
  void hide_library();
  bool is_open() const { return is_visible(); }
  /// The library's first-opening voice, when the audio manager has one.
  void play_first_open_voice();
  /// After an ad that paid nothing: the message on the system line, the relief button as the overview says.
  void show_rewarded_feedback(const Value& result);

  /// Switches tab ("tech" or "rare"); the active one does nothing.
  void select_tab(const std::string& tab);
  /// Selects the entry with `key` when it is on the active tab.
  void select_entry(const std::string& key);
  const std::string& active_tab() const { return active_tab_; }
  const std::string& selected_key() const { return selected_key_; }
  gfx::ScrollContainer* card_scroll() const { return scroll_; }

  Signal<const Value&> redeem_requested;
  Signal<const Value&> claim_requested;
  Signal<> rewarded_relief_requested;
  Signal<const std::string&> ad_entry_exposed;
  /// The player's way out (the backdrop, the cross, cancel, the back key): hides, then emits dismissed.
  void dismiss() override;

 protected:
  /// Keeps a copy of the overview, rebuilds the entries, asks for their icons and shows them.
  void apply_view(const Value& overview) override;
  void _resized() override;

 private:
  void build();
  void apply(const Value& overview, bool render_now);
  void rebuild_entries();
  void request_icons();
  void render();
  void render_tabs();
  void render_cards();
  void render_detail();
  void render_relief();
  void update_exposure();
  void on_action_pressed();
  void on_relief_pressed();

  Value overview_ = Value::object();
  Value entries_ = Value::array();
  std::string active_tab_ = "tech";
  std::string selected_key_;
  bool relief_exposed_ = false;
  std::set<std::string> icons_waiting_;

  gfx::MarginContainer* frame_ = nullptr;
  gfx::Button* tab_tech_ = nullptr;
  gfx::Button* tab_rare_ = nullptr;
  TypewriterLabel* system_line_ = nullptr;
  gfx::Label* points_ = nullptr;
  gfx::Label* practice_ = nullptr;
  gfx::Button* relief_ = nullptr;
  gfx::ScrollContainer* scroll_ = nullptr;
  gfx::GridContainer* grid_ = nullptr;
  std::vector<XinhuoLibraryItemCard*> cards_;
  gfx::Label* detail_title_ = nullptr;
  gfx::Label* detail_body_ = nullptr;
  gfx::Button* action_ = nullptr;
};

}  // namespace tv::ui
