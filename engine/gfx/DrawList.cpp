#include "engine/gfx/DrawList.h"

namespace tv::gfx {

bool DrawCommand::same_state(const DrawCommand& o) const {
  if (blend != o.blend || material != o.material || clip_enabled != o.clip_enabled) return false;
  if (offscreen != o.offscreen) return false;
  if (texture && o.texture && texture != o.texture) return false;
  if (atlas && o.atlas && atlas != o.atlas) return false;
  return !clip_enabled || clip == o.clip;
}

}  // namespace tv::gfx
