#include "ui/screens/workshop/WorkshopEventBus.h"

namespace tv::ui {

WorkshopEventBus& WorkshopEventBus::instance() {
  static WorkshopEventBus* bus = new WorkshopEventBus();  // lives to the end of the process
  return *bus;
}

void WorkshopEventBus::emit_event(const Value& event_data) { instance().workshop_event.emit(event_data); }

}  // namespace tv::ui
