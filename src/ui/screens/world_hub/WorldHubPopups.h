#pragma once
// WorldHubPopups: what the world hub asks of the popups and pages it hosts
// over itself, and where it gets them. The home popups (family status, rest),
// the village management popup and the two modal pages (household ledger,
// quest journal) belong to their own areas; each area hands the hub its
// popup by registering a factory here (or, for a page, its layout under the
// route's path). Until one is registered the hub uses its own plain popup
// for the family status and the rest, the village area's management popup,
// and opens a page's route through the router.
//
// Invariants: a factory may be replaced or cleared at any time; make_* never
// fails (it falls back as above).

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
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

class WorldHubPopups {
 public:
  WorldHubPopups() = delete;
  using RestFactory = std::function<std::unique_ptr<HubRestPopupBase>()>;
  using FamilyFactory = std::function<std::unique_ptr<HubFamilyStatusPopupBase>()>;
  using VillageFactory = std::function<std::unique_ptr<HubVillageManagementPopupBase>()>;

  static void set_rest_factory(RestFactory factory);
  static void set_family_factory(FamilyFactory factory);
  static void set_village_factory(VillageFactory factory);

  /// The registered popup, else the hub's own.
  static std::unique_ptr<HubRestPopupBase> make_rest_popup();
  static std::unique_ptr<HubFamilyStatusPopupBase> make_family_popup();
  /// The registered popup, else the village management popup.
  static std::unique_ptr<HubVillageManagementPopupBase> make_village_popup();
  /// The page of `route` built from its registered layout when it offers the
  /// modal form; nullptr otherwise (the route is then opened through the router).
  static std::unique_ptr<gfx::Control> make_modal_page(const std::string& route);
};

}  // namespace tv::ui
