#pragma once
// HubPopupHost: the world hub's "ModalHost", the parent of every popup and
// modal page the hub shows over itself — the labour popup, the family status,
// the village management, a household event, the water and food ledgers, the
// household ledger and quest journal pages, and the card of a popup not built
// yet. It builds each from a fresh snapshot through its view model and hands
// what the player asks for back to the hub (Host): a command to dispatch, a
// route to open, a result to show.
//
// Invariants: "a modal is open" means the host has a child; at most one
// popup opens at a time (the two modal pages, once open, take a new set-up);
// the hub's underlay is hidden while any is open and shown again after the
// last one leaves.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Value.h"
#include "engine/gfx/Control.h"

namespace tv {
class GameDataCenter;
}

namespace tv::ui {

class HubPopupHost : public gfx::Control {
 public:
  static constexpr const char* NODE_NAME = "ModalHost";
  static constexpr int Z_MODAL = 220;

  /// What the host asks of the hub.
  struct Host {
    std::function<GameDataCenter*()> game;
    std::function<void(const Value& command, bool from_labour)> dispatch;
    std::function<void(const std::string& route, const Value& params)> navigate;
    std::function<void(const Value& result)> show_result;
    std::function<Value()> route_state;
    std::function<void(bool visible)> set_underlay;
  };

  HubPopupHost();
  ~HubPopupHost() override;
  void set_host(Host host) { host_ = std::move(host); }

  bool modal_open() const;
  gfx::Control* modal_child(std::string_view name) const;
  /// Marks a popup the hub added itself (the rest) as one of the host's.
  void track_modal(gfx::Control* popup);

  void open_local_gathering(const std::string& focus);
  void open_family_status_popup();
  void open_village_management_popup(const std::string& mode, const std::string& focus);
  void open_household_event_popup();
  void open_ledger_popup(bool water);
  void open_modal_page(const std::string& route, const Value& params);
  void show_missing_popup(const std::string& name);

 private:
  GameDataCenter* game() const { return host_.game ? host_.game() : nullptr; }
  void on_modal_route_requested(const std::string& route, const Value& params);
  void restore_underlay_if_empty();
  /// Takes a popup out now and frees it at the end of the frame: it may be the one whose signal runs.
  void discard(Node* child);

  Host host_;
};

}  // namespace tv::ui
