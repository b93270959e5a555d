/*
 * Builds textures around CPU pixels or as bare GPU targets, records which rectangle still needs
 * uploading, and hands dead GL names back to their owner. The factories give each texture its id
 * from one atomic counter. mark_dirty raises the revision and grows the pending rectangle, which
 * dirty_region reports until clear_dirty. Destruction makes no GL call: it puts the name in a
 * mutex-guarded queue that the owning renderer drains.
 */
#include "engine/gfx/Texture.h"

#include <mutex>
#include <utility>
#include <vector>

namespace tv::gfx {

namespace {
std::atomic<uint64_t> g_next_id{1};
std::mutex g_delete_mutex;
std::vector<std::pair<uint32_t, unsigned>> g_delete_queue;  // (owner, name)
}  // namespace

void queue_gl_texture_delete(unsigned name, uint32_t owner) {
  if (name == 0) return;
  std::lock_guard lock(g_delete_mutex);
  g_delete_queue.emplace_back(owner, name);
}

std::vector<unsigned> take_queued_gl_texture_deletes(uint32_t owner) {
  std::lock_guard lock(g_delete_mutex);
  std::vector<unsigned> out;
  // The predicate collects as it erases, so one pass under the lock both returns this owner's
  // names and leaves other owners' entries queued.
  std::erase_if(g_delete_queue, [&](const auto& e) {
    if (e.first != owner) return false;
    out.push_back(e.second);
    return true;
  });
  return out;
}

void discard_queued_gl_texture_deletes(uint32_t owner) {
  std::lock_guard lock(g_delete_mutex);
  std::erase_if(g_delete_queue, [&](const auto& e) { return e.first == owner; });
}

TextureRef Texture::from_image(Image image, std::string source_path) {
  TextureRef t(new Texture());
  t->id_ = g_next_id++;
  t->w_ = image.width();
  t->h_ = image.height();
  t->format_ = image.format();
  t->image_ = std::move(image);
  t->source_path_ = std::move(source_path);
  // Must follow the move into image_, since mark_dirty does nothing without CPU pixels. dirty_
  // starts true with a zero rectangle, so the merge branch widens it to the whole image.
  t->mark_dirty();
  return t;
}

TextureRef Texture::create(int w, int h, PixelFormat format) { return from_image(Image(w, h, format)); }

TextureRef Texture::gpu_only(int w, int h) {
  TextureRef t(new Texture());
  t->id_ = g_next_id++;
  t->w_ = w;
  t->h_ = h;
  t->dirty_ = false;
  return t;
}

Texture::~Texture() { queue_gl_texture_delete(gl_name_, gl_owner_); }

bool Texture::is_opaque() const {
  if (opaque_revision_ == revision_) return opaque_;
  // Stored before the scan so that a false result from an early return is remembered too.
  opaque_revision_ = revision_;
  opaque_ = false;
  if (format_ != PixelFormat::RGBA8 || image_.empty() || image_.width() != w_ || image_.height() != h_)
    return opaque_;
  const uint8_t* px = image_.data();
  const size_t n = size_t(w_) * size_t(h_);
  for (size_t i = 0; i < n; ++i)
    if (px[i * 4 + 3] != 255) return opaque_;
  opaque_ = true;
  return opaque_;
}

void Texture::mark_dirty() { mark_dirty(0, 0, w_, h_); }

void Texture::mark_dirty(int x, int y, int w, int h) {
  if (!has_cpu_pixels()) return;
  // Clipped to the texture: x = -5, w = 20 on a 10 pixel wide texture leaves 0..10. A region
  // wholly outside changes neither the revision nor the rectangle.
  int x0 = std::max(0, x), y0 = std::max(0, y), x1 = std::min(w_, x + w), y1 = std::min(h_, y + h);
  if (x1 <= x0 || y1 <= y0) return;
  ++revision_;
  if (!dirty_) {
    dirty_ = true;
    dx0_ = x0;
    dy0_ = y0;
    dx1_ = x1;
    dy1_ = y1;
    return;
  }
  // One bounding box is kept: 2x2 marks at (0,0) and (8,8) become a single 10x10 upload.
  dx0_ = std::min(dx0_, x0);
  dy0_ = std::min(dy0_, y0);
  dx1_ = std::max(dx1_, x1);
  dy1_ = std::max(dy1_, y1);
}

std::optional<Rect2> Texture::dirty_region() const {
  if (!dirty_ || !has_cpu_pixels()) return std::nullopt;
  return Rect2(float(dx0_), float(dy0_), float(dx1_ - dx0_), float(dy1_ - dy0_));
}

}  // namespace tv::gfx
