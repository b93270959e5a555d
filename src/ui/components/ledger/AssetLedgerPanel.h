#pragma once
// AssetLedgerPanel: the summary card of everything the household owns, for
// pages outside the ledger: a heading, a line of text, the holdings in
// sections (land as small cells, industries and rights as rows) and the one
// button "打开家业账簿". It builds nothing from the game state: its host hands
// it a ready summary and opens the ledger when asked.
//
// Invariants:
//  - The heading, the body line, the list and the button are made once; the
//    button's text never changes and its press always asks for "land".
//  - Every setup replaces the whole list: nothing of an earlier summary stays.
//  - Sections win over flat entries; the empty line shows only when there
//    are neither.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"

namespace tv::gfx {
class Button;
class Label;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class AssetLedgerPanel : public gfx::PanelContainer {
 public:
  static constexpr const char* OPEN_TEXT = "打开家业账簿";

  AssetLedgerPanel();
  ~AssetLedgerPanel() override;

  void setup(const Value& data);

  Signal<const std::string&> open_requested;

 protected:
  void _enter_tree() override;

 private:
  void make_parts();
  void add_section(const Value& section);
  void add_row(gfx::Control* parent, const Value& row);
  void add_land_cells(gfx::Control* parent, const Value& entries);
  void add_empty(gfx::Control* parent, const std::string& text);

  gfx::Label* title_ = nullptr;
  gfx::Label* body_ = nullptr;
  gfx::VBoxContainer* list_ = nullptr;
  gfx::Button* open_ = nullptr;
};

}  // namespace tv::ui
