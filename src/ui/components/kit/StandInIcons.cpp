#include "ui/components/kit/StandInIcons.h"

#include <algorithm>
#include <memory>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/TextureRect.h"
#include "ui/components/kit/StandInItemIcons.h"
#include "ui/components/kit/StandInPainter.h"
#include "ui/components/kit/StandInPicture.h"
#include "ui/components/kit/StandInShapes.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

// Icons are small and looked at closely: painted at the design's own density, where the scenes take half.
constexpr float ICON_DENSITY = 1.f;

struct Registry {
  std::vector<std::unique_ptr<IconFamily>> families;
  size_t kit_count = 0;
};

IconFamily item_family() {
  return {.id = "item",
          .title = "物品",
          .square = true,
          .ids = [] { return StandInItemIcons::ids(); },
          .name = [](const std::string& id) { return PlayerFacingNames::name_of(id, ""); },
          .paint = [](const std::string& id, const Value&,
                      StandInPainter& p) { StandInItemIcons::paint(id, p); }};
}

Registry& registry() {
  static auto* const r = [] {
    auto* out = new Registry();
    for (IconFamily f : {item_family()}) out->families.push_back(std::make_unique<IconFamily>(std::move(f)));
    out->kit_count = out->families.size();
    return out;
  }();
  return *r;
}

std::pair<std::string_view, std::string_view> split(std::string_view key) {
  const size_t slash = key.find('/');
  if (slash == std::string_view::npos) return {key, {}};
  return {key.substr(0, slash), key.substr(slash + 1)};
}

// Whatever a key names that nobody draws: a paper parcel tied with string.
void plain_parcel(std::string_view key, StandInPainter& p) { StandInItemIcons::paint(key, p); }

}  // namespace

// ============================================================================
// Families
// ============================================================================

bool StandInIcons::add_family(IconFamily family) {
  Registry& r = registry();
  for (auto& f : r.families)
    if (f->id == family.id) {
      *f = std::move(family);
      return true;
    }
  r.families.push_back(std::make_unique<IconFamily>(std::move(family)));
  return true;
}

const IconFamily* StandInIcons::family(std::string_view id) {
  for (const auto& f : registry().families)
    if (f->id == id) return f.get();
  return nullptr;
}

std::vector<const IconFamily*> StandInIcons::families() {
  std::vector<const IconFamily*> out;
  for (const auto& f : registry().families) out.push_back(f.get());
  return out;
}

// ============================================================================
// Keys and pictures
// ============================================================================

std::string StandInIcons::key(std::string_view family, std::string_view id) {
  return std::string(family) + "/" + std::string(id);
}

void StandInIcons::paint(std::string_view key, const Value& params, StandInPainter& p) {
  const auto [family_id, id] = split(key);
  const IconFamily* f = family(family_id);
  if (f == nullptr || !f->paint) return plain_parcel(key, p);
  f->paint(std::string(id), params, p);
}

gfx::TextureRef StandInIcons::picture(std::string_view key, gfx::Vec2 size, const Value& params) {
  const int w = std::max(1, int(size.x + 0.5f)), h = std::max(1, int(size.y + 0.5f));
  const std::string cache_key = "icon|" + std::string(key) + '|' +
                                (params.is_null() ? std::string() : params.dump()) + '|' + std::to_string(w) +
                                'x' + std::to_string(h);
  return StandInPicture::cached(cache_key, [&] {
    StandInPainter painter(float(w), float(h), ICON_DENSITY);
    paint(key, params, painter);
    return painter.image();
  });
}

bool StandInIcons::knows(std::string_view key) {
  const auto [family_id, id] = split(key);
  const IconFamily* f = family(family_id);
  if (f == nullptr || !f->ids) return false;
  const std::vector<std::string> ids = f->ids();
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// ============================================================================
// The icon widget
// ============================================================================

StandInIcon::StandInIcon(std::string key, std::string name)
    : gfx::Control(std::move(name)), key_(std::move(key)) {
  set_mouse_filter(gfx::MouseFilter::Ignore);
}

StandInIcon::~StandInIcon() { end_lifetime(); }

void StandInIcon::set_key(std::string key, Value params) {
  if (key == key_ && params == params_) return;
  key_ = std::move(key);
  params_ = std::move(params);
  painted_ = nullptr;
  queue_redraw();
}

void StandInIcon::set_image_path(std::string_view path) {
  gfx::TextureRef found;
  const std::string packaged = path.empty() ? std::string() : UIStyle::packaged_path(path);
  // A missing picture is what a stand-in is for: no warning.
  if (!packaged.empty() && files::exists(packaged)) found = UIStyle::load_texture(packaged);
  if (found == image_) return;
  image_ = std::move(found);
  queue_redraw();
}

gfx::Rect2 StandInIcon::square_rect() const {
  const gfx::Vec2 s = size();
  const IconFamily* f = StandInIcons::family(split(key_).first);
  if (f != nullptr && !f->square) return {{0, 0}, s};
  const float side = std::min(s.x, s.y);
  return {{(s.x - side) / 2, (s.y - side) / 2}, {side, side}};
}

void StandInIcon::draw(gfx::Canvas& canvas) {
  const gfx::Vec2 s = size();
  if (s.x < 1 || s.y < 1) return;
  if (image_ != nullptr) {
    gfx::Rect2 dst, src;
    gfx::TextureRect::place(gfx::StretchMode::KeepAspectCentered, s, image_->size(), dst, src);
    canvas.draw_texture_rect(image_, dst, src);
    return;
  }
  if (key_.empty()) return;
  const gfx::Rect2 r = square_rect();
  // The painting is kept with the widget, so a frame that changes nothing paints and uploads nothing.
  if (painted_ == nullptr || painted_size_.x != r.size.x || painted_size_.y != r.size.y) {
    painted_ = StandInIcons::picture(key_, r.size, params_);
    painted_size_ = r.size;
  }
  canvas.draw_texture_rect(painted_, r);
}

}  // namespace tv::ui
