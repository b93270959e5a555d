#pragma once
// A CPU-side picture: 8-bit RGBA (or single-channel alpha) rows, top row first.
// Loading goes through SDL2_image (PNG, JPEG); a missing or unreadable file is
// reported by an empty optional, never by an exception.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/Types.h"

namespace tv::gfx {

enum class PixelFormat : uint8_t { RGBA8, R8 };

/// The file path for an asset path. "res://" and "user://" paths must stay
/// under their root (no "..", no absolute or empty remainder); other paths
/// (tools, tests) pass through. nullopt when refused or empty.
std::optional<std::string> resolve_asset_path(std::string_view path);

struct Pixel {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Pixel&) const = default;
};

class Image {
 public:
  Image() = default;
  /// A w x h image cleared to zero.
  Image(int w, int h, PixelFormat format = PixelFormat::RGBA8);

  /// Loads PNG or JPEG ("res://", "user://" or a plain path) as RGBA8.
  static std::optional<Image> load(std::string_view path);
  /// Decodes an in-memory PNG/JPEG as RGBA8.
  static std::optional<Image> decode(const void* data, size_t size);

  /// Writes an RGBA8 image as PNG (creates no folders). False on failure.
  bool save_png(std::string_view path) const;

  int width() const { return w_; }
  int height() const { return h_; }
  Size2i size() const { return {w_, h_}; }
  bool empty() const { return w_ <= 0 || h_ <= 0; }
  PixelFormat format() const { return format_; }
  int bytes_per_pixel() const { return format_ == PixelFormat::RGBA8 ? 4 : 1; }

  uint8_t* data() { return data_.data(); }
  const uint8_t* data() const { return data_.data(); }
  size_t byte_size() const { return data_.size(); }

  /// Pixel at (x, y); outside the image gives all zero. R8 images report the
  /// value as white with that alpha.
  Pixel pixel(int x, int y) const;
  void set_pixel(int x, int y, Pixel p);
  /// Fills every pixel.
  void fill(Pixel p);
  /// Copies `src` (same format) with its top-left corner at (x, y), clipped.
  void blit(const Image& src, int x, int y);
  /// Nearest-neighbour resize (thumbnails, capture at other sizes).
  Image resized(int w, int h) const;

 private:
  int w_ = 0, h_ = 0;
  PixelFormat format_ = PixelFormat::RGBA8;
  std::vector<uint8_t> data_;
};

}  // namespace tv::gfx
