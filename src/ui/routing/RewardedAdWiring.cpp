/*
 * Carries a reward request from a screen's signal to a coordinator and the outcome back to the
 * screen then current. wire_screen makes or rebinds the coordinators and connects the signals;
 * request and hand_back are the two ends of the path. The factory table is shared by the whole
 * process, while coordinators belong to one wiring object, so factories must be registered before
 * the first screen that needs them is wired. The ad funnel runs separately, from the ad service to
 * the platform's event tracking, once start_ads succeeds.
 */
#include "ui/routing/RewardedAdWiring.h"

#include "engine/gfx/Control.h"
#include "ui/ads/AdService.h"
#include "ui/ads/RewardedRewindCoordinator.h"
#include "ui/platform/PlatformService.h"

namespace tv::ui {
namespace {

// The table is built on first use, so register_factory works before a wiring object exists. A
// family's enum value is its index, and an empty entry means no factory is registered.
std::array<RewardCoordinator::Factory, RewardedAdWiring::FAMILY_COUNT>& factories() {
  static std::array<RewardCoordinator::Factory, RewardedAdWiring::FAMILY_COUNT> table;
  return table;
}

// wire_screen visits just the families listed here. A new family needs an entry here, a name in
// family_name and a larger FAMILY_COUNT, since the enum value indexes arrays of that size:
// FarmLabor is 4, the last index of 5.
constexpr RewardFamily FAMILIES[] = {RewardFamily::Xinhuo, RewardFamily::Hunting, RewardFamily::Roster,
                                     RewardFamily::Workshop, RewardFamily::FarmLabor};

}  // namespace

const char* RewardedAdWiring::family_name(RewardFamily family) {
  switch (family) {
    case RewardFamily::Xinhuo:
      return "xinhuo";
    case RewardFamily::Hunting:
      return "hunting";
    case RewardFamily::Roster:
      return "roster";
    case RewardFamily::Workshop:
      return "workshop";
    case RewardFamily::FarmLabor:
      return "farm_labor";
  }
  return "";
}

// FarmLabor gives "rewarded_wired_farm_labor". Names must differ between families, or wiring one
// would mark another as wired on the same control.
std::string RewardedAdWiring::wired_meta(RewardFamily family) {
  return std::string("rewarded_wired_") + family_name(family);
}

// A second registration replaces the first, but a coordinator already made from the old factory
// stays in its slot.
void RewardedAdWiring::register_factory(RewardFamily family, RewardCoordinator::Factory factory) {
  factories()[size_t(family)] = std::move(factory);
}

void RewardedAdWiring::clear_factories_for_tests() {
  for (auto& f : factories()) f = nullptr;
}

RewardedAdWiring::RewardedAdWiring(AdService* ads, PlatformService* platform, CurrentScreenFn current_screen,
                                   RewardCoordinator::SaveFn save)
    : ads_(ads), platform_(platform), current_screen_(std::move(current_screen)), save_(std::move(save)) {}

// Connections are owned by the wiring (the services may be gone when it goes).
RewardedAdWiring::~RewardedAdWiring() { end_lifetime(); }

// Null until wire_screen has made the family's coordinator. The wiring keeps ownership.
RewardCoordinator* RewardedAdWiring::coordinator(RewardFamily family) const {
  return coordinators_[size_t(family)].get();
}

// May be called again: a start that is not ok returns before anything is connected, so a later
// call with consent can still succeed. A repeated successful call preloads again, but the stored
// connection id keeps each funnel event from being tracked twice.
void RewardedAdWiring::start_ads(bool privacy_accepted) {
  if (ads_ == nullptr) return;
  const Value started = ads_->initialize_after_privacy(privacy_accepted);
  if (!get_bool(started, "ok")) return;
  ads_->preload_all_enabled();
  if (funnel_connection_ == 0) {
    funnel_connection_ = ads_->funnel_event.connect(
        this, [this](const std::string& p, const std::string& s, const std::string& c, const Value& e) {
          on_funnel_event(p, s, c, e);
        });
  }
}

// The extra fields are copied last, so one named "stage" or "code" replaces the value set from the
// arguments. An extra that is not an object is ignored.
void RewardedAdWiring::on_funnel_event(const std::string& placement_id, const std::string& stage,
                                       const std::string& code, const Value& extra) {
  if (platform_ == nullptr) return;
  Value properties{{"placement_id", placement_id}, {"stage", stage}, {"code", code}};
  if (extra.is_object())
    for (const auto& [key, value] : extra.items()) properties[key] = value;
  platform_->track_event("ad_funnel", properties);
}

Value RewardedAdWiring::ending_ad_context() const {
  if (ads_ == nullptr) return Value{{"rewarded_ready", false}};
  return Value{{"rewarded_ready", ads_->is_rewarded_ready(ads_->rewarded_placement_id())}};
}

void RewardedAdWiring::hub_replaced(GameDataCenter* hub) {
  hub_ = hub;
  // A coordinator left on a replaced hub would dispatch into a freed one.
  for (auto& c : coordinators_)
    if (c) c->rebind(hub, save_);
  // A rewind still holding a checkpoint id is kept, because dropping it would lose the reward
  // being waited for. An idle one goes, and the next chapter ending makes another.
  if (rewind_ && rewind_->pending_checkpoint_id().empty()) rewind_.reset();
}

void RewardedAdWiring::wire_screen(const std::string& route, gfx::Control* control, RoutedScreen* screen,
                                   GameDataCenter* hub) {
  if (screen == nullptr) return;
  hub_ = hub;
  if (route == "chapter_ending") {
    if (Signal<const std::string&>* asked = screen->rewind_request_signal()) {
      // Decides whether the old coordinator serves this screen too. Only an idle or absent one is
      // replaced, which also destroys the previous object.
      const bool waiting = rewind_ && !rewind_->pending_checkpoint_id().empty();
      if (!waiting) {
        rewind_ = std::make_unique<RewardedRewindCoordinator>(ads_, hub, save_);
        // A result whose "success" is not true is not emitted further.
        rewind_->rewind_completed.connect(this, [this](const Value& result) {
          if (get_bool(result, "success")) rewind_succeeded.emit(result);
        });
        rewind_->rewind_request_failed.connect(this, [this](const Value& result) {
          // The screen is looked up when the result arrives, not captured here, because the player
          // may have moved to another screen during the video.
          if (RoutedScreen* now = current_screen_()) now->on_rewarded_rewind_request_failed(result);
        });
        rewind_->rewind_closed.connect(this, [this] {
          if (RoutedScreen* now = current_screen_()) now->on_rewarded_rewind_closed();
        });
      }
      RewardedRewindCoordinator* target = rewind_.get();
      // The screen's signal can outlive this coordinator, which a later entry or a hub replacement
      // may destroy. The weak handle turns a leftover handler into a no-op instead of a call
      // through a dangling pointer.
      std::weak_ptr<void> alive = target->lifetime();
      asked->connect(target, [target, alive](const std::string& checkpoint) {
        if (!alive.expired()) target->request_rewind(checkpoint);
      });
    }
  }
  for (RewardFamily family : FAMILIES) {
    Signal<const std::string&>* asked = screen->reward_request_signal(family);
    if (asked == nullptr) continue;
    auto& slot = coordinators_[size_t(family)];
    // The outcome signals are connected only when the coordinator is made. Connecting them on
    // every entry would hand each outcome back several times.
    if (!slot) {
      // Without a factory the slot stays empty and the next entry tries again. The screen's signal
      // is still connected below, so its request gets the "unavailable" answer.
      if (const auto& make = factories()[size_t(family)]) slot = make(ads_, hub, save_);
      if (slot) {
        slot->reward_completed.connect(this, [this, family](const std::string&, const Value& r) {
          hand_back(family, RewardOutcome::Completed, r);
        });
        slot->reward_request_failed.connect(this, [this, family](const std::string&, const Value& r) {
          hand_back(family, RewardOutcome::Failed, r);
        });
        slot->reward_closed.connect(
            this, [this, family](const std::string&) { hand_back(family, RewardOutcome::Closed, Value()); });
      }
    } else {
      slot->rebind(hub, save_);
    }
    const std::string meta = wired_meta(family);
    // Tested after the rebind above, so a screen that is already wired still has its coordinator
    // moved to the current hub.
    if (control != nullptr && control->get_meta(meta, false) == Value(true)) continue;
    if (control != nullptr) control->set_meta(meta, true);
    // The handler captures the family, not the coordinator, so request finds whatever the slot
    // holds when the player asks.
    asked->connect(this, [this, family](const std::string& kind) { request(family, kind); });
  }
  if (Signal<const std::string&>* exposed = screen->ad_entry_exposed_signal()) {
    const std::string meta = "ad_entry_exposed_wired";
    const bool wired = control != nullptr && control->get_meta(meta, false) == Value(true);
    if (ads_ != nullptr && !wired) {
      if (control != nullptr) control->set_meta(meta, true);
      AdService* ads = ads_;
      exposed->connect(ads, [ads](const std::string& placement) { ads->track_entry_shown(placement); });
    }
  }
}

void RewardedAdWiring::request(RewardFamily family, const std::string& kind) {
  if (RewardCoordinator* c = coordinator(family)) {
    c->request_reward(kind);
    return;
  }
  // The refusal takes the same path as a real failure, so a screen needs one failure handler for
  // both.
  hand_back(family, RewardOutcome::Failed,
            Value{{"ok", false}, {"code", "unavailable"}, {"message", UNAVAILABLE_MESSAGE}});
}

// With no current screen the outcome is dropped. The family goes along because the current screen
// may not be the one that asked.
void RewardedAdWiring::hand_back(RewardFamily family, RewardOutcome outcome, const Value& result) {
  if (RoutedScreen* now = current_screen_()) now->on_reward_outcome(family, outcome, result);
}

}  // namespace tv::ui
