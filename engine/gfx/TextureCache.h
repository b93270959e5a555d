#pragma once
// Loaded textures by path. Loading is synchronous (`load`) or threaded
// (`preload` + `poll` once a frame on the main thread). A missing or unreadable
// file yields nullptr and is remembered as missing until `clear`.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/gfx/Texture.h"

namespace tv::gfx {

class TextureCache {
 public:
  TextureCache();
  ~TextureCache();

  /// The process-wide cache used by controls that load by path.
  static TextureCache& shared();

  /// The texture at `path` ("res://…", "user://…" or a plain path); nullptr
  /// when the file is missing or not a PNG/JPEG. Cached by path.
  TextureRef load(std::string_view path);
  /// True when a file exists at the path (no decoding).
  static bool exists(std::string_view path);
  /// True when `path` is already decoded and cached.
  bool is_cached(std::string_view path) const;

  /// Starts decoding `path` on a background thread. `done` (may be empty) is
  /// called from `poll` on the calling thread with the texture or nullptr.
  void preload(std::string_view path, std::function<void(TextureRef)> done = {});
  /// Hands finished preloads to their callbacks; returns how many finished.
  int poll();
  /// Number of preloads still running or waiting for `poll`.
  int pending() const;

  /// Drops every cached texture and missing-file record.
  void clear();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tv::gfx
