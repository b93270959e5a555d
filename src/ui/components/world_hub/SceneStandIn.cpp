/*
 * Hands the chosen kind to StandInPicture as the "room" of its "hub_room" scene and remembers it,
 * so repeating a kind changes nothing.
 */
#include "ui/components/world_hub/SceneStandIn.h"

#include <utility>

namespace tv::ui {

// The base is built before kind_, so it copies `kind` before the move takes it.
SceneStandIn::SceneStandIn(std::string kind, std::string name)
    : StandInPicture("hub_room", Value{{"room", kind}}, std::move(name)), kind_(std::move(kind)) {}

void SceneStandIn::set_kind(std::string kind) {
  if (kind == kind_) return;
  kind_ = std::move(kind);
  set_scene("hub_room", Value{{"room", kind_}});
}

}  // namespace tv::ui
