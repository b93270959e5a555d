/*
 * Counts requested picture loads against finished ones and signals progress. Each load's callback
 * holds only a weak pointer to the shared State, so a result arriving after destruction finds it
 * gone and does nothing more here.
 */
#include "engine/gfx/ResourcePreloader.h"

#include <algorithm>

namespace tv::gfx {

struct ResourcePreloader::State {
  ResourcePreloader* owner = nullptr;  // cleared by the destructor
  std::vector<std::string> asked, failed;
  int done = 0;
};

ResourcePreloader::ResourcePreloader(TextureCache& cache) : cache_(cache), state_(std::make_shared<State>()) {
  state_->owner = this;
}

ResourcePreloader::~ResourcePreloader() { state_->owner = nullptr; }

void ResourcePreloader::add(std::string_view path) {
  std::string p(path);
  if (std::find(state_->asked.begin(), state_->asked.end(), p) != state_->asked.end()) return;
  // Recorded before the load is requested, so the total already includes this path whenever its
  // callback runs.
  state_->asked.push_back(p);
  std::weak_ptr<State> weak = state_;
  cache_.preload(p, [weak, p](TextureRef tex) {
    auto st = weak.lock();
    if (!st) return;
    ++st->done;
    if (!tex) st->failed.push_back(p);
    if (ResourcePreloader* self = st->owner) {
      self->loaded.emit(p, tex != nullptr);
      // The owner is read again because a loaded handler may have destroyed the preloader. The
      // total is also read afresh, so paths added by that handler postpone all_loaded.
      if (st->owner && st->done == int(st->asked.size())) self->all_loaded.emit();
    }
  });
}

void ResourcePreloader::add_all(const std::vector<std::string>& paths) {
  for (const auto& p : paths) add(p);
}

int ResourcePreloader::poll() {
  int before = state_->done;
  cache_.poll();
  return state_->done - before;
}

int ResourcePreloader::total() const { return int(state_->asked.size()); }
int ResourcePreloader::done() const { return state_->done; }

float ResourcePreloader::progress() const {
  return state_->asked.empty() ? 1.f : float(state_->done) / float(state_->asked.size());
}

const std::vector<std::string>& ResourcePreloader::failed() const { return state_->failed; }

}  // namespace tv::gfx
