/*
 * Builds the popups and modal pages the hub hosts. Each popup kind has one replaceable factory
 * slot, and its make function falls back to a built-in panel when the slot is empty or the factory
 * returns null. Pages come from the layout registry instead, looked up by route.
 */
#include "ui/screens/world_hub/WorldHubPopups.h"

#include "engine/gfx/LayoutRegistry.h"
#include "ui/components/village/VillageManagementPopup.h"
#include "ui/routing/RouteTable.h"
#include "ui/routing/RoutedScreen.h"
#include "ui/screens/world_hub/HubHomePopups.h"

namespace tv::ui {
namespace {

// The static is built on the first call, so an area may register during static initialisation,
// whatever the order of the translation units.
WorldHubPopups::RestFactory& rest_slot() {
  static WorldHubPopups::RestFactory f;
  return f;
}
WorldHubPopups::FamilyFactory& family_slot() {
  static WorldHubPopups::FamilyFactory f;
  return f;
}
WorldHubPopups::VillageFactory& village_slot() {
  static WorldHubPopups::VillageFactory f;
  return f;
}

}  // namespace

void WorldHubPopups::set_rest_factory(RestFactory factory) { rest_slot() = std::move(factory); }
void WorldHubPopups::set_family_factory(FamilyFactory factory) { family_slot() = std::move(factory); }
void WorldHubPopups::set_village_factory(VillageFactory factory) { village_slot() = std::move(factory); }

std::unique_ptr<HubRestPopupBase> WorldHubPopups::make_rest_popup() {
  // Calling an empty std::function throws, so the slot is tested before it is called.
  if (rest_slot())
    if (auto made = rest_slot()()) return made;
  return std::make_unique<HubRestPanel>();
}

std::unique_ptr<HubFamilyStatusPopupBase> WorldHubPopups::make_family_popup() {
  if (family_slot())
    if (auto made = family_slot()()) return made;
  return std::make_unique<HubFamilyStatusPanel>();
}

std::unique_ptr<HubVillageManagementPopupBase> WorldHubPopups::make_village_popup() {
  if (village_slot())
    if (auto made = village_slot()()) return made;
  return std::make_unique<VillageManagementPopup>();
}

std::unique_ptr<gfx::Control> WorldHubPopups::make_modal_page(const std::string& route) {
  const std::string path = RouteTable::scene_path(route);
  gfx::LayoutRegistry& registry = gfx::LayoutRegistry::shared();
  if (path.empty() || !registry.has(path)) return nullptr;
  // The casts below need a live object, so the page is built first; a rejected one is destroyed on
  // return.
  std::unique_ptr<gfx::Control> page = registry.instantiate(path);
  // Only a page that offers its modal form is hosted; anything else opens as its route.
  if (dynamic_cast<HubModalPage*>(page.get()) == nullptr ||
      dynamic_cast<RoutedScreen*>(page.get()) == nullptr)
    return nullptr;
  return page;
}

}  // namespace tv::ui
