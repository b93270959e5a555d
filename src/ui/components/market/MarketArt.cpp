#include "ui/components/market/MarketArt.h"

#include <algorithm>
#include <memory>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/StyleBox.h"
#include "engine/gfx/TextureRect.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/kit/StandInPicture.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/market/MarketHubViewModel.h"

namespace tv::ui {
namespace {

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Takes one UTF-8 character by reading its length from the lead byte: "粮市" starts with 0xE7, so n
// is 3 and the result is "粮". The `min` keeps a text cut off inside a character from being read
// past its end. An empty text gives "货", so the result is never empty.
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

// The kit's scene for a market picture: the street for the square, else the front of the shop the path names.
Value band_scene(std::string_view path, std::string_view caption, std::string& scene) {
  struct Shop {
    const char* stem;
    const char* shop;
  };
  static constexpr Shop SHOPS[] = {{"grain_market", "grain"},
                                   {"general_store", "general_store"},
                                   {"trade_orders", "broker"},
                                   {"pawn_shop", "pawn"}};
  // The stem may stand anywhere in the path and the first row that matches wins. A path containing
  // "pawn_shop" gives the scene "shop_front" with shop "pawn" and the caption as its sign; a path
  // that matches no row gets the square, which has no parameters and so no sign.
  for (const Shop& s : SHOPS)
    if (path.find(s.stem) != std::string_view::npos) {
      scene = "shop_front";
      return Value{{"shop", s.shop}, {"sign", std::string(caption)}};
    }
  scene = "market_square";
  return Value::object();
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
  // With a texture no child is made, so `label_`, `picture_` and `drawing_` stay null and the
  // caption and keep-clear setters have nothing to move.
  if (texture_ != nullptr) return;
  if (kind_ == Kind::Band) {
    std::string scene;
    // The scene is filled in through the last argument, so this call has to come before `scene` is
    // used to make the picture.
    Value params = band_scene(path, caption_, scene);
    picture_ = make_child<StandInPicture>(scene, std::move(params), "StandInScene");
    picture_->set_full_rect();
    return;
  }
  // An item, a coin or a token the kit draws (the bolt of cloth, the sack of millet) stands in as itself.
  if (kind_ == Kind::Disc) {
    // An empty key means the kit has no drawing for this path; control then falls through to the
    // captioned disc.
    if (const std::string key = StandInIcons::key_for_picture(resolved); !key.empty()) {
      drawing_ = make_child<StandInIcon>(key, "StandInDrawing");
      drawing_->set_full_rect();
      return;
    }
  }
  // Without a caption `label_` stays null, yet `draw` still paints the bare disc or seal.
  if (caption_.empty()) return;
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
    case Kind::Band:  // painted by the kit's scene above
    case Kind::Seal:
      label_->set_font(UIStyle::serif_bold_font(), 56);
      label_->set_color(UIStyle::COLOR_CARD_PAPER);
      break;
  }
  // Places the caption with whatever size the control has now; `_resized` repeats it when the size
  // changes.
  place_caption();
}

MarketArt::~MarketArt() { end_lifetime(); }

MarketArt* MarketArt::add(gfx::Control* parent, std::string_view path, std::string_view caption, Kind kind,
                          float min_height, Fit fit) {
  // The parent takes over ownership here; the returned pointer is for further setup and must not
  // be deleted by the caller.
  auto* a = parent->add(std::make_unique<MarketArt>(path, caption, kind, fit));
  a->set_custom_minimum_size({0, min_height});
  a->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  a->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  return a;
}

std::string MarketArt::resolve(std::string_view path) {
  if (path.empty()) return {};
  if (starts_with(path, "res://") || starts_with(path, "assets/")) return std::string(path);
  return std::string(MarketHubViewModel::MARKET_ART_DIR) + std::string(path);
}

void MarketArt::_resized() { place_caption(); }

// `from` is limited first and then serves as the lower bound for `to`, so the span never has a
// negative width: (0.6, 0.3) becomes 0.6 to 0.6, an empty span. The values are stored even when
// there is no scene, because `place_caption` uses them for the label too.
void MarketArt::set_caption_span(float from, float to) {
  caption_from_ = std::clamp(from, 0.f, 1.f);
  caption_to_ = std::clamp(to, caption_from_, 1.f);
  if (picture_ != nullptr) {
    // The shop's sign moves with its words into the free share.
    Value params = picture_->params();
    // The square has no sign and gets no span. The four numbers are x, y, width and height as
    // fractions: a span from 0.4 to 1 becomes 0.4, 0, 0.6, 1.
    if (params.is_object() && params.contains("sign"))
      params["sign_span"] = Value::array({caption_from_, 0, caption_to_ - caption_from_, 1});
    picture_->set_scene(picture_->scene(), std::move(params));
    picture_->set_caption_span(caption_from_, caption_to_);
  }
  place_caption();
}

// Affects painted scenes alone. Like `set_caption_span`, it edits a copy of the picture's current
// parameters and hands the whole set back, so a sign or span set earlier is carried along.
void MarketArt::set_keep_clear(gfx::Rect2 share) {
  if (picture_ == nullptr) return;
  Value params = picture_->params().is_object() ? picture_->params() : Value::object();
  params["keep_clear"] = Value::array({share.pos.x, share.pos.y, share.size.x, share.size.y});
  picture_->set_scene(picture_->scene(), std::move(params));
}

void MarketArt::place_caption() {
  if (label_ == nullptr) return;
  label_->set_anchors_preset(gfx::LayoutPreset::TopLeft);
  label_->set_position({size().x * caption_from_, 0});
  label_->set_size({size().x * (caption_to_ - caption_from_), size().y});
  // The size follows the shorter side and replaces the 44 set in the constructor: a disc control
  // of 200 × 120 gives d = 120 and a font size of 50. `FONT_MIN_READABLE` is the floor for small
  // discs.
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
    // Fills in `dst` and `src`, which have to be known before the texture is drawn.
    gfx::TextureRect::place(
        fit_ == Fit::Cover ? gfx::StretchMode::KeepAspectCovered : gfx::StretchMode::KeepAspectCentered, s,
        texture_->size(), dst, src);
    canvas.draw_texture_rect(texture_, dst, src);
    return;
  }
  switch (kind_) {
    case Kind::Disc: {
      if (drawing_ != nullptr) break;  // the drawing paints itself
      // Three circles laid over each other form a gold rim, a ring and the centre. On a 100 × 100
      // control their radii are 46, 42 and about 34; the rim stays inside the control as long as
      // the shorter side is at least 50.
      const float r = std::min(s.x, s.y) * 0.42f;
      const gfx::Vec2 c{s.x / 2, s.y / 2};
      canvas.draw_circle(c, r + 4, UIStyle::COLOR_GRAIN_GOLD);
      canvas.draw_circle(c, r, UIStyle::COLOR_MUD_WALL);
      canvas.draw_circle(c, r * 0.82f, UIStyle::COLOR_CRACKED_EARTH);
      break;
    }
    case Kind::Band:
      break;  // the kit's scene draws itself
    case Kind::Seal: {
      canvas.draw_style_box(PaperPanel::board({.fill = UIStyle::COLOR_STAMP_RED.with_alpha(0.9f),
                                               .border = UIStyle::COLOR_FAMINE_RED,
                                               .border_width = 8,
                                               .radius = 18}),
                            {{0, 0}, s});
      break;
    }
  }
}

}  // namespace tv::ui
