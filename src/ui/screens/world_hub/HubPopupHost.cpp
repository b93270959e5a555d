/*
 * Opens popups and modal pages over the hub as children of one full-size control and relays what
 * they ask for to the callbacks in host_. An opener checks that no other popup is up, builds and
 * names the new one, connects its signals, fills it from the current game state and passes it to
 * track_modal. The child count is the shared state: modal_open reads it, discard lowers it, and
 * the hub's underlay follows it. Call set_host before opening anything, because track_modal calls
 * host_.set_underlay directly and only the game callback is checked for being empty.
 */
#include "ui/screens/world_hub/HubPopupHost.h"

#include <memory>

#include "engine/core/SceneTree.h"
#include "ui/components/cards/StandardErrorCard.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/components/popups/ResourceLedgerPopup.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/routing/AppRouter.h"
#include "ui/routing/RoutedScreen.h"
#include "ui/screens/world_hub/HouseholdEventPopup.h"
#include "ui/screens/world_hub/LocalGatheringPopup.h"
#include "ui/screens/world_hub/WorldHubPopups.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/home/SurvivalViewModel.h"
#include "ui/view_models/world_hub/WorldHubViewModel.h"

namespace tv::ui {
namespace {

using R = ViewReads;

}  // namespace

HubPopupHost::HubPopupHost() : gfx::Control(NODE_NAME) {
  set_full_rect();
  // The host spans the whole hub, so it must let the pointer through or the hub would get no input
  // while no popup is open.
  set_mouse_filter(gfx::MouseFilter::Ignore);
}

HubPopupHost::~HubPopupHost() { end_lifetime(); }

// The child leaves the tree at once, so the child count is right as soon as this returns. The
// lambda's shared_ptr then keeps the object alive until the deferred call has run, which lets a
// popup's own signal handler call this without destroying the closure it is running in. A child
// that remove_child does not hand back is skipped.
void HubPopupHost::discard(Node* child) {
  std::shared_ptr<Node> held = remove_child(child);
  if (held) call_deferred([held] {});
}

void HubPopupHost::open_local_gathering(const std::string& focus) {
  if (game() == nullptr || modal_open()) return;
  auto made = std::make_unique<LocalGatheringPopup>();
  made->set_name(LocalGatheringPopup::NODE_NAME);
  LocalGatheringPopup* popup = add_child(std::move(made));
  popup->closed.connect(this, [this, popup] { discard(popup); });
  popup->action_requested.connect(this, [this](const Value& command) {
    if (!command.is_object() || command.empty() || game() == nullptr) return;
    Value c = command;
    // The signal's command is const, so a copy carries the feedback mode. The popup stays open
    // after the dispatch.
    c["feedback_mode"] = "page_custom";
    host_.dispatch(c, true);
  });
  popup->route_requested.connect(this, [this, popup](const std::string& route, const Value& params) {
    if (route.empty()) return;
    // The copy is taken before the popup is removed, so what the hub receives does not depend on
    // it. The popup goes first, which leaves the host empty when navigation starts.
    const Value p = params;
    discard(popup);
    host_.navigate(route, p);
  });
  track_modal(popup);
  const Value home_view = SurvivalViewModel::build_home_view(*game()->snapshot_home());
  popup->setup(R::section(home_view, "local_collection_overview"), focus);
}

// No closed handler is connected: the hub's own panel frees itself when it closes, and the
// tree_exiting hook set by track_modal then brings the underlay back.
void HubPopupHost::open_family_status_popup() {
  if (game() == nullptr || modal_open()) return;
  std::unique_ptr<HubFamilyStatusPopupBase> made = WorldHubPopups::make_family_popup();
  made->set_name("HomeFamilyStatusPopup");
  HubFamilyStatusPopupBase* popup = add_child(std::move(made));
  track_modal(popup);
  popup->setup(SurvivalViewModel::build_family_status_view(*game()->snapshot_home()));
}

void HubPopupHost::open_village_management_popup(const std::string& mode, const std::string& focus) {
  if (game() == nullptr || modal_open()) return;
  std::unique_ptr<HubVillageManagementPopupBase> made = WorldHubPopups::make_village_popup();
  if (!made) {
    show_missing_popup("VillageManagementPopup");
    return;
  }
  made->set_name("VillageManagementPopup");
  // Any mode other than "village_risk" falls back to the labour view, so an empty or unknown mode
  // still opens a valid page.
  const std::string shown_mode = mode == "village_risk" ? "village_risk" : "population_labor";
  made->setup(shown_mode, *game()->snapshot());
  HubVillageManagementPopupBase* popup = add_child(std::move(made));
  popup->action_requested.connect(this, [this, popup](const Value& command) {
    if (!command.is_object() || command.empty() || game() == nullptr) return;
    Value c = command;
    c["feedback_mode"] = "page_custom";
    host_.dispatch(c, false);
    // The refresh waits until the popup's signal has finished, because setup may rebuild the
    // controls that sent it. By then the popup may be gone, so the captured pointer is only
    // compared with the current child and is used only if they match. The refresh shows
    // "population_labor" whichever mode was opened.
    call_deferred([this, popup] {
      if (modal_child("VillageManagementPopup") == popup && game() != nullptr)
        popup->setup("population_labor", *game()->snapshot());
    });
  });
  popup->navigate_requested.connect(
      this, [this](const std::string& route, const Value& params) { host_.navigate(route, params); });
  track_modal(popup);
  if (focus == "recruit_worker")
    call_deferred([this, popup] {
      if (modal_child("VillageManagementPopup") == popup) popup->focus_recruit_worker();
    });
}

// Does nothing when the chapter has no pending event. Each option is previewed against the game
// before the popup is filled.
void HubPopupHost::open_household_event_popup() {
  if (game() == nullptr || modal_open()) return;
  const Value& home = *game()->snapshot_home();
  const Value event = R::section(R::section(home, "chapter1_phase"), "pending_event");
  if (event.empty()) return;
  Value options = HouseholdEventPopup::option_cards(home, SurvivalViewModel::build_home_view(home));
  // An option the household cannot pay today is shown closed, with the game's reason.
  for (Value& card : options) {
    const Value preview = game()->preview(R::section(card, "command"));
    if (!R::flag(preview, "blocked")) continue;
    card["state"] = "locked";
    card["type"] = "disabled";
    // The title stands in when the preview has no body. The same text also replaces the cost, so a
    // closed card shows its reason where the price would be.
    card["disabled_reason"] = R::text(preview, "body", R::text(preview, "title"));
    card["cost"] = card["disabled_reason"];
  }
  auto made = std::make_unique<HouseholdEventPopup>();
  HouseholdEventPopup* popup = add_child(std::move(made));
  popup->closed.connect(this, [this, popup] { discard(popup); });
  popup->option_chosen.connect(this, [this, popup](const Value& command) {
    if (!command.is_object() || command.empty() || game() == nullptr) return;
    Value c = command;
    c["feedback_mode"] = "page_custom";
    // Dispatched straight to the game, not through host_.dispatch, because the result decides
    // whether the popup closes.
    const Value result = game()->dispatch(c);
    // A refused choice leaves the event open to choose again.
    if (R::flag(result, "success")) discard(popup);
    host_.show_result(result);
  });
  track_modal(popup);
  popup->setup(event, options);
}

// Works without a game too: the view is then built from an empty object, and an empty view opens
// nothing.
void HubPopupHost::open_ledger_popup(bool water) {
  if (modal_open()) return;
  const Value empty = Value::object();
  const Value& snapshot = game() != nullptr ? *game()->snapshot_home() : empty;
  const Value view = water ? WorldHubViewModel::build_water_ledger_view(snapshot)
                           : WorldHubViewModel::build_food_ledger_view(snapshot);
  if (view.empty()) return;
  auto made = std::make_unique<ResourceLedgerPopup>();
  made->set_name("ResourceLedgerPopup");
  ResourceLedgerPopup* popup = add_child(std::move(made));
  track_modal(popup);
  popup->setup(view);
}

void HubPopupHost::open_modal_page(const std::string& route, const Value& params_in) {
  if (game() == nullptr) return;
  // Every route except "household_ledger" gets the journal's node name. Asking for a page that is
  // already open only sets it up again; asking for the journal while the ledger is open finds no
  // child of that name and stops at modal_open.
  const char* node = route == "household_ledger" ? "HouseholdLedgerPopup" : "QuestJournalPopup";
  Value params = params_in.is_object() ? params_in : Value::object();
  if (gfx::Control* open = modal_child(node)) {
    if (auto* routed = dynamic_cast<RoutedScreen*>(open)) {
      routed->set_game_data_center(game());
      routed->setup(params);
    }
    return;
  }
  if (modal_open()) return;
  std::unique_ptr<gfx::Control> page = WorldHubPopups::make_modal_page(route);
  if (!page) {
    // The page is not built as a modal yet: it opens as its own route.
    Value route_params = params_in.is_object() ? params_in : Value::object();
    if (AppRouter* router = AppRouter::find(this)) router->navigate_to(route, route_params, true);
    return;
  }
  page->set_name(node);
  // A page from the factory must be both a HubModalPage and a RoutedScreen, since both pointers
  // are used directly below.
  auto* modal = dynamic_cast<HubModalPage*>(page.get());
  auto* routed = dynamic_cast<RoutedScreen*>(page.get());
  modal->configure_modal();
  gfx::Control* shown = add_child(std::move(page));
  modal->modal_closed().connect(this, [this, shown] { discard(shown); });
  modal->modal_route_requested().connect(
      this, [this](const std::string& r, const Value& p) { on_modal_route_requested(r, p); });
  routed->set_game_data_center(game());
  routed->setup(params);
  track_modal(shown);
}

void HubPopupHost::on_modal_route_requested(const std::string& route, const Value& params_in) {
  if (route.empty()) return;
  Value params = params_in.is_object() ? params_in : Value::object();
  if (route == "story_cinematic") {
    // The cinematic is told to come back to the hub in its present state. Other routes get their
    // params unchanged.
    params["return_route"] = "world_hub";
    params["return_params"] = host_.route_state();
  }
  if (AppRouter* router = AppRouter::find(this)) router->navigate_to(route, params, true);
}

void HubPopupHost::show_missing_popup(const std::string& name) {
  // A popup whose area is not built yet: the error card, which a tap puts away.
  auto* holder = make_child<PopupShell>("Missing" + name);
  holder->set_dim_dismisses(true);
  auto* card = holder->make_child<StandardErrorCard>();
  // Offsets of 380 and 160 either side of the centre give 760 by 320, the same as the minimum
  // size. Change them together.
  card->set_anchors_preset(gfx::LayoutPreset::Center);
  card->set_custom_minimum_size({760, 320});
  card->set_offset(gfx::Side::Left, -380);
  card->set_offset(gfx::Side::Right, 380);
  card->set_offset(gfx::Side::Top, -160);
  card->set_offset(gfx::Side::Bottom, 160);
  // Taps on the card have to pass through to the shell behind it, which does the dismissing.
  card->set_mouse_filter(gfx::MouseFilter::Ignore);
  card->setup(
      Value{{"title", "暂未开放"}, {"message", "这处还在筹建，稍后再来。"}, {"detail", "轻点任意处返回"}});
  holder->dismissed.connect(this, [this, holder] { discard(holder); });
  track_modal(holder);
}

// Null when no child has that name or the match is not a Control.
gfx::Control* HubPopupHost::modal_child(std::string_view name) const {
  return dynamic_cast<gfx::Control*>(find_child(name, false));
}

// There is no separate flag, so any child added to this host counts as an open popup and blocks
// the openers.
bool HubPopupHost::modal_open() const { return get_child_count() > 0; }

void HubPopupHost::track_modal(gfx::Control* popup) {
  popup->set_z_index(Z_MODAL);
  host_.set_underlay(false);
  // The signal fires while the popup is still a child, so counting children there would still find
  // it. The deferred check runs after the removal, and if another popup has opened by then the
  // underlay stays hidden.
  popup->tree_exiting.connect(
      this, [this] { call_deferred([this] { restore_underlay_if_empty(); }); }, CONNECT_ONE_SHOT);
}

void HubPopupHost::restore_underlay_if_empty() {
  if (!modal_open()) host_.set_underlay(true);
}

}  // namespace tv::ui
