#pragma once
// WorkshopEventBus: carries the workshop page's events ("workshop.action",
// "workshop.back_to_village", "workshop.select_recipe") from its buttons back
// to the page. One shared bus, made on first use, for the rest of the
// process; a listener's connection ends when the listener is freed.

#include "engine/core/Signal.h"
#include "engine/core/Value.h"

namespace tv::ui {

class WorkshopEventBus {
 public:
  static WorkshopEventBus& instance();
  /// Emits `workshop_event` on the shared bus.
  static void emit_event(const Value& event_data);

  Signal<const Value&> workshop_event;

 private:
  WorkshopEventBus() = default;
};

}  // namespace tv::ui
