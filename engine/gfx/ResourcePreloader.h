#pragma once
// Loads a set of pictures on background threads while frames keep running.
// Paths are decoded by the texture cache's loader; results come back only when
// the main thread polls (the frame loop polls the shared cache every frame,
// or call poll()). Missing files count as done and are listed in failed().
// Destroying the preloader before the loads finish is safe: late results
// still land in the cache and nothing calls back into the dead object.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/gfx/TextureCache.h"

namespace tv::gfx {

class ResourcePreloader {
 public:
  explicit ResourcePreloader(TextureCache& cache = TextureCache::shared());
  ~ResourcePreloader();
  ResourcePreloader(const ResourcePreloader&) = delete;
  ResourcePreloader& operator=(const ResourcePreloader&) = delete;

  /// Starts loading `path` (a path already asked for is not asked again).
  void add(std::string_view path);
  void add_all(const std::vector<std::string>& paths);
  /// Hands finished loads over; returns how many finished in this call.
  int poll();

  int total() const;
  int done() const;
  /// done / total (1 when nothing was asked).
  float progress() const;
  bool finished() const { return done() == total(); }
  const std::vector<std::string>& failed() const;

  /// Emitted with each path as it finishes (true when it loaded).
  tv::Signal<const std::string&, bool> loaded;
  /// Emitted once every asked path has finished.
  tv::Signal<> all_loaded;

 private:
  struct State;
  TextureCache& cache_;
  std::shared_ptr<State> state_;
};

}  // namespace tv::gfx
