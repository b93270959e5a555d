/*
 * Keeps decoded textures by path and loads them either on the calling thread or on one worker. A
 * preload travels from jobs through the worker to results, and poll then stores it in the cache
 * and runs its callback. One mutex guards all of this shared state, but it is released for
 * decoding and for callbacks. Until poll runs, a finished preload is not visible to load or
 * is_cached.
 */
#include "engine/gfx/TextureCache.h"

#include <condition_variable>
#include <deque>
#include <thread>

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace tv::gfx {

// One loader thread decodes queued paths; finished results wait in `done`
// until the main thread polls, so callbacks never run on the loader thread.
struct TextureCache::Impl {
  struct Job {
    std::string path;
    std::function<void(TextureRef)> done;
  };
  struct Result {
    std::string path;
    TextureRef tex;
    std::function<void(TextureRef)> done;
  };

  mutable std::mutex mutex;
  std::unordered_map<std::string, TextureRef> cache;  // nullptr = known missing
  std::deque<Job> jobs;
  std::vector<Result> results;
  int running = 0;
  std::condition_variable cv;
  std::thread worker;
  bool stopping = false;

  void run() {
    std::unique_lock lock(mutex);
    for (;;) {
      cv.wait(lock, [&] { return stopping || !jobs.empty(); });
      // Stopping is tested before the queue, so jobs still waiting at shutdown are dropped and
      // their callbacks never run.
      if (stopping) return;
      Job job = std::move(jobs.front());
      jobs.pop_front();
      ++running;
      // Decoding happens unlocked so that load, poll and further preloads are not held up by a
      // slow file.
      lock.unlock();
      TextureRef tex;
      if (auto img = Image::load(job.path)) tex = Texture::from_image(std::move(*img), job.path);
      lock.lock();
      --running;
      results.push_back({job.path, tex, std::move(job.done)});
    }
  }
};

TextureCache::TextureCache() : impl_(std::make_unique<Impl>()) {}

TextureCache::~TextureCache() {
  {
    std::lock_guard lock(impl_->mutex);
    // Set under the mutex so the worker cannot miss it between testing its condition and going to
    // sleep. The join then waits for a decode already under way.
    impl_->stopping = true;
  }
  impl_->cv.notify_all();
  if (impl_->worker.joinable()) impl_->worker.join();
}

TextureCache& TextureCache::shared() {
  static TextureCache cache;
  return cache;
}

TextureRef TextureCache::load(std::string_view path) {
  std::string key(path);
  {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->cache.find(key);
    if (it != impl_->cache.end()) return it->second;
  }
  TextureRef tex;
  if (auto img = Image::load(key)) {
    tex = Texture::from_image(std::move(*img), key);
  } else if (!key.empty()) {
    log::warning("[gfx] texture not loaded: " + key);
  }
  std::lock_guard lock(impl_->mutex);
  // A failed load stores nullptr, so the next call returns at the lookup without touching the disk
  // or logging again.
  impl_->cache[key] = tex;
  return tex;
}

bool TextureCache::exists(std::string_view path) {
  auto full = resolve_asset_path(path);
  return full && files::exists(*full) && !files::is_dir(*full);
}

bool TextureCache::is_cached(std::string_view path) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->cache.find(std::string(path));
  return it != impl_->cache.end() && it->second != nullptr;
}

void TextureCache::preload(std::string_view path, std::function<void(TextureRef)> done) {
  std::lock_guard lock(impl_->mutex);
  std::string key(path);
  auto it = impl_->cache.find(key);
  if (it != impl_->cache.end()) {
    // Even a path already cached, or known missing, goes through results, so the callback runs in
    // a later poll and never inside preload.
    impl_->results.push_back({key, it->second, std::move(done)});
    return;
  }
  impl_->jobs.push_back({key, std::move(done)});
  // The thread starts with the first preload that needs decoding; it waits on the mutex until this
  // call returns.
  if (!impl_->worker.joinable()) impl_->worker = std::thread([this] { impl_->run(); });
  impl_->cv.notify_one();
}

int TextureCache::poll() {
  std::vector<Impl::Result> ready;
  {
    std::lock_guard lock(impl_->mutex);
    // Swapping empties the shared list in one step. Callbacks run after the lock is gone, so they
    // may call load or preload without deadlocking; what they queue waits for another poll.
    ready.swap(impl_->results);
    for (auto& r : ready) {
      auto& slot = impl_->cache[r.path];
      if (!slot) slot = r.tex;  // keep a texture a synchronous load already made
      r.tex = slot;
    }
  }
  for (auto& r : ready)
    if (r.done) r.done(r.tex);
  return int(ready.size());
}

int TextureCache::pending() const {
  std::lock_guard lock(impl_->mutex);
  // A job moves from jobs to running to results under the mutex, so it is counted exactly once at
  // any moment.
  return int(impl_->jobs.size() + impl_->results.size()) + impl_->running;
}

void TextureCache::clear() {
  std::lock_guard lock(impl_->mutex);
  impl_->cache.clear();
}

}  // namespace tv::gfx
