#include "ui/components/market/MarketArt.h"

#include <algorithm>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/StyleBox.h"
#include "engine/gfx/TextureRect.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/market/MarketHubViewModel.h"

namespace tv::ui {
namespace {

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string first_character(std::string_view text) {
  if (text.empty()) return "货";
  size_t n = 1;
  const auto c = static_cast<unsigned char>(text[0]);
  if (c >= 0xF0)
    n = 4;
  else if (c >= 0xE0)
    n = 3;
  else if (c >= 0xC0)
    n = 2;
  return std::string(text.substr(0, std::min(n, text.size())));
}

}  // namespace

MarketArt::MarketArt(std::string_view path, std::string_view caption, Kind kind, Fit fit, std::string name)
    : gfx::Control(std::move(name)), caption_(caption), kind_(kind), fit_(fit) {
  set_mouse_filter(gfx::MouseFilter::Ignore);
  set_clip_contents(true);
  const std::string resolved = resolve(path);
  // Missing art is expected here (stand-ins), so a missing file is not worth a warning.
  const std::string packaged = UIStyle::packaged_path(resolved);
  if (!packaged.empty() && files::exists(packaged)) texture_ = UIStyle::load_texture(packaged);
  if (texture_ != nullptr || caption_.empty()) return;
  label_ =
      make_child<gfx::Label>(kind_ == Kind::Disc ? first_character(caption_) : caption_, "StandInCaption");
  label_->set_mouse_filter(gfx::MouseFilter::Ignore);
  label_->set_h_align(gfx::HAlign::Center);
  label_->set_v_align(gfx::VAlign::Center);
  switch (kind_) {
    case Kind::Disc:
      label_->set_font(UIStyle::serif_bold_font(), 44);
      label_->set_color(UIStyle::COLOR_CARD_PAPER);
      break;
    case Kind::Band:
      label_->set_font(UIStyle::brush_title_font(), 64);
      label_->set_color(UIStyle::COLOR_GRAIN_GOLD);
      label_->set_outline(4, UIStyle::COLOR_OLD_WOOD);
      break;
    case Kind::Seal:
      label_->set_font(UIStyle::serif_bold_font(), 56);
      label_->set_color(UIStyle::COLOR_CARD_PAPER);
      break;
  }
  place_caption();
}

MarketArt::~MarketArt() { end_lifetime(); }

std::string MarketArt::resolve(std::string_view path) {
  if (path.empty()) return {};
  if (starts_with(path, "res://") || starts_with(path, "assets/")) return std::string(path);
  return std::string(MarketHubViewModel::MARKET_ART_DIR) + std::string(path);
}

void MarketArt::_resized() { place_caption(); }

void MarketArt::set_caption_span(float from, float to) {
  caption_from_ = std::clamp(from, 0.f, 1.f);
  caption_to_ = std::clamp(to, caption_from_, 1.f);
  place_caption();
}

void MarketArt::place_caption() {
  if (label_ == nullptr) return;
  label_->set_anchors_preset(gfx::LayoutPreset::TopLeft);
  label_->set_position({size().x * caption_from_, 0});
  label_->set_size({size().x * (caption_to_ - caption_from_), size().y});
  if (kind_ == Kind::Disc) {
    // The character fills about half of the disc.
    const float d = std::min(size().x, size().y);
    label_->set_font_size(std::max(UIStyle::FONT_MIN_READABLE, int(d * 0.42f)));
  }
}

void MarketArt::draw(gfx::Canvas& canvas) {
  const gfx::Vec2 s = size();
  if (texture_ != nullptr) {
    gfx::Rect2 dst;
    gfx::Rect2 src;
    gfx::TextureRect::place(
        fit_ == Fit::Cover ? gfx::StretchMode::KeepAspectCovered : gfx::StretchMode::KeepAspectCentered, s,
        texture_->size(), dst, src);
    canvas.draw_texture_rect(texture_, dst, src);
    return;
  }
  switch (kind_) {
    case Kind::Disc: {
      const float r = std::min(s.x, s.y) * 0.42f;
      const gfx::Vec2 c{s.x / 2, s.y / 2};
      canvas.draw_circle(c, r + 4, UIStyle::COLOR_GRAIN_GOLD);
      canvas.draw_circle(c, r, UIStyle::COLOR_MUD_WALL);
      canvas.draw_circle(c, r * 0.82f, UIStyle::COLOR_CRACKED_EARTH);
      break;
    }
    case Kind::Band: {
      // A dusk sky over the cracked earth, with the market's rooftops as a row of dark blocks.
      const int bands = 8;
      for (int i = 0; i < bands; ++i) {
        const float t = float(i) / float(bands - 1);
        const gfx::Color top = UIStyle::COLOR_CRACKED_EARTH;
        const gfx::Color low = UIStyle::COLOR_OLD_WOOD;
        const gfx::Color c{top.r + (low.r - top.r) * t, top.g + (low.g - top.g) * t,
                           top.b + (low.b - top.b) * t, 1};
        canvas.draw_rect({{0, s.y * t * 0.875f}, {s.x, s.y / bands + 1}}, c);
      }
      const float roof = s.y * 0.72f;
      for (float x = 0; x < s.x; x += 180) {
        const float h = 60 + float(int(x) % 3) * 28;
        canvas.draw_rect({{x + 12, roof - h}, {150, h + s.y}}, UIStyle::COLOR_FRAME_DARK);
        canvas.draw_rect({{x, roof - h - 10}, {174, 14}}, UIStyle::COLOR_MUD_WALL);
      }
      break;
    }
    case Kind::Seal: {
      gfx::StyleBoxFlat seal;
      seal.bg_color = {UIStyle::COLOR_STAMP_RED.r, UIStyle::COLOR_STAMP_RED.g, UIStyle::COLOR_STAMP_RED.b,
                       0.9f};
      seal.set_border_width_all(8);
      seal.border_color = UIStyle::COLOR_FAMINE_RED;
      seal.set_corner_radius_all(18);
      canvas.draw_style_box(seal, {{0, 0}, s});
      break;
    }
  }
}

}  // namespace tv::ui
