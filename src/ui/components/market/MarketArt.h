#pragma once
// MarketArt: a picture of the market pages. It draws its packaged image when
// the file exists; otherwise a stand-in in the kit's palette that says what the
// picture is for: the kit's drawing of an item or token it draws (StandInIcons),
// else an icon disc with the first character of its caption, the kit's painted scene (StandInPicture: the
// street for the square, the shop's front with its sign and wares for heroes and shop fronts) or a red seal
// with the caption (stamps). It never draws an empty or magenta box and takes no pointer input.

#include <string>
#include <string_view>

#include "engine/gfx/Control.h"
#include "engine/gfx/Texture.h"

namespace tv::gfx {
class Label;
}

namespace tv::ui {

class StandInIcon;
class StandInPicture;

class MarketArt : public gfx::Control {
 public:
  enum class Kind { Disc, Band, Seal };
  enum class Fit { Contain, Cover };

  MarketArt(std::string_view path, std::string_view caption, Kind kind, Fit fit = Fit::Contain,
            std::string name = "MarketArt");
  ~MarketArt() override;

  /// A picture under `parent` filling its share both ways, at least `min_height` tall.
  static MarketArt* add(gfx::Control* parent, std::string_view path, std::string_view caption, Kind kind,
                        float min_height, Fit fit = Fit::Contain);
  /// A view art path: relative to the market art folder unless it already names a packaged file.
  static std::string resolve(std::string_view path);
  bool has_image() const { return texture_ != nullptr; }
  /// Keeps the stand-in's caption within a horizontal share of the picture (a board may cover the rest).
  void set_caption_span(float from, float to);
  /// Keeps the stand-in's passers-by out of a share of the picture (fractions) where the page sets a control.
  void set_keep_clear(gfx::Rect2 share);
  const std::string& caption() const { return caption_; }

 protected:
  void draw(gfx::Canvas& canvas) override;
  void _resized() override;

 private:
  void place_caption();

  gfx::TextureRef texture_;
  std::string caption_;
  Kind kind_;
  Fit fit_;
  float caption_from_ = 0;
  float caption_to_ = 1;
  gfx::Label* label_ = nullptr;
  StandInPicture* picture_ = nullptr;
  StandInIcon* drawing_ = nullptr;
};

}  // namespace tv::ui
