#include "ui/routing/RoutedScreen.h"

#include <cstdint>

namespace tv::ui {

// The hub rides in the params as its address: screens read it back with
// hub_of, and nothing ever writes route params to disk with it (history
// entries come from get_route_state_params, which never holds it).
GameDataCenter* RoutedScreen::hub_of(const Value& params) {
  const Value* v = find(params, GAME_DATA_CENTER_KEY);
  if (v == nullptr || !v->is_number_unsigned()) return nullptr;
  return reinterpret_cast<GameDataCenter*>(static_cast<uintptr_t>(v->get<uint64_t>()));
}

Value RoutedScreen::hub_value(GameDataCenter* hub) {
  return Value(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(hub)));
}

}  // namespace tv::ui
