#include "ui/components/kit/StandInPicture.h"

#include <algorithm>
#include <list>
#include <map>
#include <utility>

#include "engine/core/Files.h"
#include "engine/core/SceneTree.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/TextureRect.h"
#include "ui/components/kit/StandInPainter.h"
#include "ui/components/kit/StandInScenes.h"
#include "ui/settings/FontScaleServiceNode.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

// A few screenfuls of stand-ins: scenes of 2 MB and icons of a few KB share it by their size, and older
// pictures make room. A picture a widget still holds stays alive with it.
constexpr size_t CACHE_BYTES = size_t(96) << 20;
// Half the design density: the pictures are washes, and a full page stays at 2 MB.
constexpr float DENSITY = 0.5f;

// The two containers hold the same keys. Each entry keeps the iterator of its key in the list, so
// a hit moves to the front without a search; list iterators stay valid through that.
struct Cache {
  std::list<std::string> order;  // most recent first
  std::map<std::string, std::pair<gfx::TextureRef, std::list<std::string>::iterator>> entries;
  size_t bytes = 0;
  // Counts misses and never goes down, so a picture evicted and made again counts twice.
  int painted = 0;
};

// Uses the texture's own size at four bytes a pixel: 500 x 400 counts as 800,000 bytes.
size_t bytes_of(const gfx::TextureRef& t) { return size_t(t->width()) * size_t(t->height()) * 4; }

Cache& cache() {
  // Kept for the whole run: freeing textures after the renderer's own statics are gone is not safe.
  static auto* const c = new Cache();
  return *c;
}

gfx::FontRole face(gfx::FontRole role) {
  switch (role) {
    case gfx::FontRole::Brush:
      return UIStyle::brush_title_font();
    case gfx::FontRole::Kaiti:
      return UIStyle::brush_subtitle_font();
    case gfx::FontRole::SansBold:
      return UIStyle::sans_bold_font();
    case gfx::FontRole::SerifBold:
      return UIStyle::serif_bold_font();
    default:
      return UIStyle::serif_regular_font();
  }
}

// The lead byte of a UTF-8 character tells its length: 0xE4 lies between 0xE0 and 0xF0, so three
// bytes stay together. Line breaks go between characters, with none at either end.
std::string one_per_line(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (!out.empty()) out += '\n';
    out += text.substr(i, n);
    i += n;
  }
  return out;
}

}  // namespace

StandInPicture::StandInPicture(std::string scene, Value params, std::string name)
    : gfx::Control(std::move(name)), scene_(std::move(scene)), params_(std::move(params)) {
  set_mouse_filter(gfx::MouseFilter::Ignore);
  set_clip_contents(true);
  rebuild_captions();
}

StandInPicture::~StandInPicture() { end_lifetime(); }

gfx::TextureRef StandInPicture::picture(const std::string& scene, const Value& params, gfx::Vec2 size) {
  // Rounding lets 299.8 and 300.2 share the key for 300, and the floor of 1 keeps a zero size
  // paintable.
  const int w = std::max(1, int(size.x + 0.5f)), h = std::max(1, int(size.y + 0.5f));
  return cached(scene + '|' + params.dump() + '|' + std::to_string(w) + 'x' + std::to_string(h), [&] {
    StandInPainter painter(float(w), float(h), DENSITY);
    StandInScenes::paint(scene, params, painter);
    return painter.image();
  });
}

gfx::TextureRef StandInPicture::cached(const std::string& key, const std::function<gfx::Image()>& make) {
  Cache& c = cache();
  if (auto found = c.entries.find(key); found != c.entries.end()) {
    c.order.splice(c.order.begin(), c.order, found->second.second);
    return found->second.first;
  }
  // The picture is made before anything is recorded, so an exception from make() leaves the cache
  // as it was.
  gfx::TextureRef tex = gfx::Texture::from_image(make());
  ++c.painted;
  c.order.push_front(key);
  c.entries.emplace(key, std::make_pair(tex, c.order.begin()));
  c.bytes += bytes_of(tex);
  // Drops pictures from the old end until the total fits. The newest stays even if it alone
  // exceeds the limit. The size must be subtracted before the entry is erased.
  while (c.bytes > CACHE_BYTES && c.entries.size() > 1) {
    auto last = c.entries.find(c.order.back());
    c.bytes -= bytes_of(last->second.first);
    c.entries.erase(last);
    c.order.pop_back();
  }
  return tex;
}

int StandInPicture::painted_count() { return cache().painted; }

void StandInPicture::set_image_path(std::string_view path, Fit fit) {
  fit_ = fit;
  image_ = nullptr;
  const std::string packaged = path.empty() ? std::string() : UIStyle::packaged_path(path);
  // A missing picture is what a stand-in is for: no warning.
  if (!packaged.empty() && files::exists(packaged)) image_ = UIStyle::load_texture(packaged);
  for (gfx::Label* l : captions_) l->set_visible(image_ == nullptr);
  queue_redraw();
}

void StandInPicture::set_scene(std::string scene, Value params) {
  if (scene == scene_ && params == params_) return;
  scene_ = std::move(scene);
  params_ = std::move(params);
  rebuild_captions();
  queue_redraw();
}

void StandInPicture::set_caption_span(float from, float to) {
  // The end is clamped against the start, so the span can't be negative: (0.8, 0.3) becomes 0.8 to
  // 0.8, a width of zero.
  span_from_ = std::clamp(from, 0.f, 1.f);
  span_to_ = std::clamp(to, span_from_, 1.f);
  place_captions();
}

void StandInPicture::rebuild_captions() {
  for (gfx::Label* l : captions_) l->queue_free();
  // Forgets the pointers at once, so later placing can't touch a label already queued for freeing.
  captions_.clear();
  int i = 0;
  for (const StandInCaption& c : StandInScenes::captions(scene_, params_)) {
    if (c.text.empty()) continue;
    auto* l =
        make_child<gfx::Label>(c.vertical ? one_per_line(c.text) : c.text, "Caption" + std::to_string(i++));
    l->set_mouse_filter(gfx::MouseFilter::Ignore);
    l->set_h_align(gfx::HAlign::Center);
    l->set_v_align(gfx::VAlign::Center);
    l->set_font_role(face(c.font));
    l->set_color(c.color);
    if (c.outline.a > 0) l->set_outline(3, c.outline);
    l->set_visible(image_ == nullptr);
    captions_.push_back(l);
  }
  place_captions();
}

void StandInPicture::place_captions() {
  const auto list = StandInScenes::captions(scene_, params_);
  const gfx::Vec2 s = size();
  float font_scale = 1.f;
  if (get_tree() != nullptr)
    if (auto* fonts = dynamic_cast<FontScaleServiceNode*>(
            get_tree()->root()->find_child(FontScaleServiceNode::NODE_NAME, true)))
      font_scale = std::max(1.f, float(fonts->get_scale()));
  // Counts labels, not captions, because captions without text have no label.
  size_t li = 0;
  for (const StandInCaption& c : list) {
    if (c.text.empty()) continue;
    if (li >= captions_.size()) break;
    gfx::Label* l = captions_[li++];
    // Squeeze the caption's box into the span the page leaves free.
    const float span = span_to_ - span_from_;
    // With width 400, a span of 0.5 to 1 and a caption at 0.2, x is 400 * (0.5 + 0.2 * 0.5) = 240.
    const float x = s.x * (span_from_ + c.area.pos.x * span);
    l->set_anchors_preset(gfx::LayoutPreset::TopLeft);
    l->set_position({x, s.y * c.area.pos.y});
    l->set_size({s.x * c.area.size.x * span, s.y * c.area.size.y});
    const float by_height = s.y * c.size;
    // Horizontal text is taken as three bytes a character: 12 bytes give 4 characters, so a box
    // 400 wide allows 400 / 4 * 0.95 = 95. Vertical text is one character wide.
    const float by_width = s.x * c.area.size.x * span /
                           float(std::max<size_t>(1, c.vertical ? 1 : (c.text.size() + 2) / 3)) * 0.95f;
    // The player's font preset enlarges the caption after this: its width must hold the shown size.
    const int px = int(std::min(by_height, by_width / font_scale));
    l->set_font_size(std::max(UIStyle::FONT_MIN_READABLE, px));
  }
}

void StandInPicture::_resized() { place_captions(); }

void StandInPicture::draw(gfx::Canvas& canvas) {
  const gfx::Vec2 s = size();
  if (s.x < 1 || s.y < 1) return;
  if (image_ != nullptr) {
    gfx::Rect2 dst, src;
    gfx::TextureRect::place(
        fit_ == Fit::Cover ? gfx::StretchMode::KeepAspectCovered : gfx::StretchMode::KeepAspectCentered, s,
        image_->size(), dst, src);
    canvas.draw_texture_rect(image_, dst, src);
    return;
  }
  canvas.draw_texture_rect(picture(scene_, params_, s), {{0, 0}, s});
  // Even at full dusk the veil's alpha is 0.55, so the picture still shows through. A loaded image
  // has returned above and gets no veil.
  if (dusk_ > 0.01f) canvas.draw_rect({{0, 0}, s}, gfx::Color{0.05f, 0.04f, 0.08f, 0.55f * dusk_});
}

}  // namespace tv::ui
