#pragma once
// WorldHubPopups: where the world hub gets the popups and pages it hosts over
// itself (their contracts: HubPopupContracts). The home popups (family status, rest),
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
#include "ui/components/world_hub/HubPopupContracts.h"

namespace tv::ui {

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
