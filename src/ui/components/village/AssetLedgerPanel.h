#pragma once
// AssetLedgerPanel: the household ledger in short — its title and body, then
// one block per section (land as cells of name and acreage, industries and
// rights as rows), or the plain entries, or the empty text — with a button
// that asks for the full ledger.
//
// Invariants: display only; the button emits open_requested("land") and
// navigates nowhere itself.
// Parts by name: TitleLabel, BodyLabel, Sections, OpenLedgerButton.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"

namespace tv::gfx {
class Label;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class AssetLedgerPanel : public gfx::PanelContainer {
 public:
  AssetLedgerPanel();
  void setup(const Value& data);
  Signal<const std::string&> open_requested;

 private:
  gfx::Label* title_ = nullptr;
  gfx::Label* body_ = nullptr;
  gfx::VBoxContainer* sections_ = nullptr;
};

}  // namespace tv::ui
