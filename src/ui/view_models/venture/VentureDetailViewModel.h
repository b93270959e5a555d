#pragma once
// VentureDetailViewModel: the venture detail page's view from a full snapshot
// and the route's `venture_id`: header, five-step stage chain, objectives,
// key materials against stock, benefits, the stage's story and up to two
// actions. Pure and static apart from reading the packaged venture and recipe
// files (as packaged; a missing or broken file counts as empty).

#include <string>

#include "engine/core/Value.h"

namespace tv {

class VentureDetailViewModel {
 public:
  /// Always every key: venture_id, title, subtitle, seal_texture, back_texture,
  /// hero_image, hero_poem, stage_steps, objectives, materials, benefits, story, actions.
  static Value build_view(const Value& snapshot, const Value& params = Value::object());
  /// This page's own stage label ("推演", "扬名", ...; "未发现" for anything else).
  static std::string stage_label(const std::string& stage);
};

}  // namespace tv
