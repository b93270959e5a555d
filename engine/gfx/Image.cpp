/*
 * Loads, saves and edits pixel buffers stored without padding between rows. Both load() and
 * decode() let SDL_image produce a surface and pass it to from_surface(), which converts it to
 * RGBA8 and copies it out. The pixel operations support both formats, and resized(), fill() and
 * the R8 branch of save_png() are built on pixel() and set_pixel(), which do the bounds checks.
 */
#include "engine/gfx/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/core/Files.h"

namespace tv::gfx {

namespace {

// Converts any SDL surface to tightly packed RGBA8 rows.
std::optional<Image> from_surface(SDL_Surface* surf) {
  // Takes ownership of surf, which is freed whether or not the conversion succeeds. A null surface
  // is how a failed SDL_image load arrives here.
  if (!surf) return std::nullopt;
  // On little-endian machines ABGR8888 puts the bytes in memory as R, G, B, A, the order pixel()
  // reads.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(surf);
  if (!rgba) return std::nullopt;
  Image img(rgba->w, rgba->h);
  SDL_LockSurface(rgba);
  // Copied row by row because an SDL surface's pitch may be larger than width * 4.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(img.data() + size_t(y) * rgba->w * 4,
                static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch, size_t(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return img;
}

}  // namespace

std::optional<std::string> resolve_asset_path(std::string_view path) {
  if (path.empty()) return std::nullopt;
  for (std::string_view root : {std::string_view("res://"), std::string_view("user://")})
    if (path.substr(0, root.size()) == root && !files::is_safe_relative(path.substr(root.size())))
      return std::nullopt;
  return files::globalize(path);
}

Image::Image(int w, int h, PixelFormat format)
    : w_(std::max(0, w)),
      h_(std::max(0, h)),
      format_(format),
      data_(size_t(w_) * h_ * (format == PixelFormat::RGBA8 ? 4 : 1), 0) {}

std::optional<Image> Image::load(std::string_view path) {
  auto full = resolve_asset_path(path);
  if (!full || !files::exists(*full) || files::is_dir(*full)) return std::nullopt;
  return from_surface(IMG_Load(full->c_str()));
}

std::optional<Image> Image::decode(const void* data, size_t size) {
  if (!data || size == 0) return std::nullopt;
  SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
  if (!rw) return std::nullopt;
  // The 1 makes SDL_image close rw, even when decoding fails.
  return from_surface(IMG_Load_RW(rw, 1));
}

bool Image::save_png(std::string_view path) const {
  if (empty()) return false;
  Image rgba = *this;
  if (format_ == PixelFormat::R8) {
    rgba = Image(w_, h_);
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) rgba.set_pixel(x, y, pixel(x, y));
  }
  // The surface borrows rgba's pixels instead of copying them, so rgba must outlive it.
  SDL_Surface* surf =
      SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w_, h_, 32, w_ * 4, SDL_PIXELFORMAT_ABGR8888);
  if (!surf) return false;
  std::string full = files::globalize(path);
  bool ok = IMG_SavePNG(surf, full.c_str()) == 0;
  SDL_FreeSurface(surf);
  return ok;
}

Pixel Image::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return {};
  if (format_ == PixelFormat::R8) {
    uint8_t a = data_[size_t(y) * w_ + x];
    return {255, 255, 255, a};
  }
  const uint8_t* p = &data_[(size_t(y) * w_ + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Image::set_pixel(int x, int y, Pixel p) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  if (format_ == PixelFormat::R8) {
    data_[size_t(y) * w_ + x] = p.a;
    return;
  }
  uint8_t* d = &data_[(size_t(y) * w_ + x) * 4];
  d[0] = p.r;
  d[1] = p.g;
  d[2] = p.b;
  d[3] = p.a;
}

void Image::fill(Pixel p) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) set_pixel(x, y, p);
}

void Image::blit(const Image& src, int x, int y) {
  if (src.format_ != format_) return;
  int bpp = bytes_per_pixel();
  // The visible part is found in destination coordinates, then shifted back into src: a 10 wide
  // source at x = -3 fills columns 0..6 from its columns 3..9.
  int x0 = std::max(0, x), y0 = std::max(0, y);
  int x1 = std::min(w_, x + src.w_), y1 = std::min(h_, y + src.h_);
  // A negative width would turn into a huge size_t in memcpy. Rows need no such check, as the loop
  // simply does not run.
  if (x1 <= x0) return;
  for (int yy = y0; yy < y1; ++yy)
    std::memcpy(&data_[(size_t(yy) * w_ + x0) * bpp], &src.data_[(size_t(yy - y) * src.w_ + (x0 - x)) * bpp],
                size_t(x1 - x0) * bpp);
}

Image Image::resized(int w, int h) const {
  Image out(w, h, format_);
  if (empty() || out.empty()) return out;
  // Scales indices in 64 bits so the product cannot overflow. Halving a width of 4 samples columns
  // 0 and 2; doubling a width of 2 samples 0, 0, 1, 1.
  for (int y = 0; y < out.h_; ++y)
    for (int x = 0; x < out.w_; ++x)
      out.set_pixel(x, y, pixel(int(int64_t(x) * w_ / out.w_), int(int64_t(y) * h_ / out.h_)));
  return out;
}

}  // namespace tv::gfx
