#include "engine/gfx/DrawList.h"

#include <cstring>
#include <type_traits>

namespace tv::gfx {

bool DrawCommand::same_state(const DrawCommand& o) const {
  if (blend != o.blend || material != o.material || clip_enabled != o.clip_enabled) return false;
  if (offscreen != o.offscreen) return false;
  if (texture && o.texture && texture != o.texture) return false;
  if (atlas && o.atlas && atlas != o.atlas) return false;
  return !clip_enabled || clip == o.clip;
}

namespace {

static_assert(std::is_trivially_copyable_v<Vertex> && sizeof(Vertex) % sizeof(float) == 0,
              "vertices are compared as bytes: floats only, no padding");

void collect_revisions(const DrawList& list, std::vector<uint64_t>& out) {
  for (const DrawCommand& c : list.commands) {
    out.push_back(c.texture ? c.texture->revision() : 0);
    out.push_back(c.atlas ? c.atlas->revision() : 0);
    if (!c.material) continue;
    out.push_back(c.material->revision());
    for (const auto& [name, tex] : c.material->textures()) out.push_back(tex ? tex->revision() : 0);
  }
  for (const DrawList::Offscreen& o : list.offscreens)
    if (o.list) collect_revisions(*o.list, out);
}

bool same_command(const DrawCommand& a, const DrawCommand& b) {
  return a.texture == b.texture && a.atlas == b.atlas && a.blend == b.blend && a.material == b.material &&
         a.clip_enabled == b.clip_enabled && (!a.clip_enabled || a.clip == b.clip) && a.layer == b.layer &&
         a.z == b.z && a.offscreen == b.offscreen && a.first_index == b.first_index &&
         a.index_count == b.index_count;
}

template <class T>
bool same_bytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool same_lists(const DrawList& a, const DrawList& b) {
  if (a.commands.size() != b.commands.size() || a.offscreens.size() != b.offscreens.size()) return false;
  if (!same_bytes(a.indices, b.indices) || !same_bytes(a.vertices, b.vertices)) return false;
  for (size_t i = 0; i < a.commands.size(); ++i)
    if (!same_command(a.commands[i], b.commands[i])) return false;
  for (size_t i = 0; i < a.offscreens.size(); ++i) {
    const DrawList::Offscreen& x = a.offscreens[i];
    const DrawList::Offscreen& y = b.offscreens[i];
    if (!(x.pixels == y.pixels) || x.scale != y.scale || bool(x.list) != bool(y.list)) return false;
    if (x.list && !same_lists(*x.list, *y.list)) return false;
  }
  return true;
}

}  // namespace

std::vector<uint64_t> content_revisions(const DrawList& list) {
  std::vector<uint64_t> out;
  collect_revisions(list, out);
  return out;
}

bool same_picture(const DrawList& a, const std::vector<uint64_t>& ra, const DrawList& b,
                  const std::vector<uint64_t>& rb) {
  return ra == rb && same_lists(a, b);
}

}  // namespace tv::gfx
