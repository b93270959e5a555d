#pragma once
// StandInPicture: a picture on a page. When the page names a packaged image and
// the file is there, it draws that image; otherwise it draws the game's own
// stand-in of the scene it is given (StandInScenes, painted by StandInPainter)
// with the scene's captions (the shop's sign, the room's name) laid over it as
// texts a player reads.
//
// Invariants:
//  - A stand-in is painted once per scene, parameters and size and kept in a
//    shared cache, so a frame draws one textured quad; the same scene at the
//    same size on two pages shares one texture.
//  - It never draws an empty or magenta box and takes no pointer input.
//  - Captions are plain labels in the kit's brush font: the harness's visible
//    texts read them, and they follow the picture's size.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/Texture.h"

namespace tv::gfx {
class Label;
}

namespace tv::ui {

class StandInPicture : public gfx::Control {
 public:
  enum class Fit { Contain, Cover };

  explicit StandInPicture(std::string scene, Value params = Value::object(),
                          std::string name = "StandInPicture");
  ~StandInPicture() override;

  /// Draws the packaged image at `path` instead of the stand-in when the file exists ("" for none).
  void set_image_path(std::string_view path, Fit fit = Fit::Cover);
  bool has_image() const { return image_ != nullptr; }
  /// Another scene (or the same with other parameters); captions follow.
  void set_scene(std::string scene, Value params = Value::object());
  const std::string& scene() const { return scene_; }
  const Value& params() const { return params_; }
  /// Keeps the captions within a horizontal share of the picture (a board may cover the rest).
  void set_caption_span(float from, float to);
  /// A dark veil over the stand-in, 0 (none) to 1 (night).
  void set_dusk(float amount) { dusk_ = amount; }

  /// The stand-in of `scene` at `size` design pixels, painted on first use and then shared.
  static gfx::TextureRef picture(const std::string& scene, const Value& params, gfx::Vec2 size);
  /// A picture kept in the same shared cache under `key`, made by `make` on first use (pictures with
  /// recipes of their own, such as the farm's plots).
  static gfx::TextureRef cached(const std::string& key, const std::function<gfx::Image()>& make);
  /// How many stand-ins were painted so far (a repaint is a cache miss).
  static int painted_count();

 protected:
  void draw(gfx::Canvas& canvas) override;
  void _resized() override;

 private:
  void rebuild_captions();
  void place_captions();

  std::string scene_;
  Value params_;
  gfx::TextureRef image_;
  Fit fit_ = Fit::Cover;
  float span_from_ = 0, span_to_ = 1;
  float dusk_ = 0;
  std::vector<gfx::Label*> captions_;
};

}  // namespace tv::ui
