#pragma once
// HubPopupContracts: what the world hub asks of the popups and pages it hosts
// over itself — the rest and family popups, the village management popup and
// the modal pages — so that the areas that build them need not know the hub.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "ui/components/kit/PopupShell.h"

namespace tv::ui {

/// The rest popup (HomeRestPopup): shows the rest view; on confirmation it
/// emits the rest command and frees itself; on cancel it emits closed and
/// frees itself.
class HubRestPopupBase : public PopupShell {
 public:
  using PopupShell::PopupShell;
  virtual void setup(const Value& view) = 0;
  Signal<const Value&> rest_confirmed;
  Signal<> closed;
};

/// The family status popup (HomeFamilyStatusPopup): closing emits closed and frees it.
class HubFamilyStatusPopupBase : public PopupShell {
 public:
  using PopupShell::PopupShell;
  virtual void setup(const Value& view) = 0;
  Signal<> closed;
};

/// The village management popup: mode "village_risk" or "population_labor".
class HubVillageManagementPopupBase : public PopupShell {
 public:
  using PopupShell::PopupShell;
  virtual void setup(const std::string& mode, const Value& view) = 0;
  virtual void focus_recruit_worker() {}
  Signal<const Value&> action_requested;
  Signal<const std::string&, const Value&> navigate_requested;
  Signal<> closed;
};

/// A page the hub shows over itself (the household ledger, the quest journal):
/// a RoutedScreen that also offers its modal form. In that form its back
/// control emits modal_closed and its links modal_route_requested instead of
/// navigating.
class HubModalPage {
 public:
  virtual ~HubModalPage() = default;
  virtual void configure_modal() = 0;
  virtual Signal<>& modal_closed() = 0;
  virtual Signal<const std::string&, const Value&>& modal_route_requested() = 0;
};

}  // namespace tv::ui
