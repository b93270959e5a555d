/*
 * Looks up layout builders in a map keyed by normalized path. add, has, instantiate and remove all
 * pass their path through normalize first, so different spellings of a path reach one entry. A
 * builder has to be added before instantiate can find it, and each instantiate call runs the
 * builder again.
 */
#include "engine/gfx/LayoutRegistry.h"

#include "engine/core/Log.h"

namespace tv::gfx {

LayoutRegistry& LayoutRegistry::shared() {
  static LayoutRegistry registry;
  return registry;
}

std::string LayoutRegistry::normalize(std::string_view path) {
  constexpr std::string_view kRes = "res://";
  if (path.substr(0, kRes.size()) == kRes) path.remove_prefix(kRes.size());
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return std::string(path);
}

bool LayoutRegistry::add(std::string_view path, Builder builder) {
  std::string key = normalize(path);
  if (key.empty() || !builder) {
    tv::log::error("[LAYOUT] refused to register an empty layout path or builder");
    return false;
  }
  builders_.insert_or_assign(std::move(key), std::move(builder));
  return true;
}

bool LayoutRegistry::has(std::string_view path) const { return builders_.count(normalize(path)) > 0; }

std::unique_ptr<Control> LayoutRegistry::instantiate(std::string_view path) const {
  auto it = builders_.find(normalize(path));
  if (it == builders_.end()) {
    tv::log::error("[LAYOUT] no builder for " + std::string(path));
    return nullptr;
  }
  auto tree = it->second();
  if (!tree) {
    tv::log::error("[LAYOUT] the builder of " + std::string(path) + " made nothing");
    return tree;
  }
  tree->set_scene_root(true);  // its "%Name" lookups stay inside it
  return tree;
}

std::vector<std::string> LayoutRegistry::paths() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : builders_) out.push_back(k);
  return out;
}

void LayoutRegistry::remove(std::string_view path) { builders_.erase(normalize(path)); }

}  // namespace tv::gfx
