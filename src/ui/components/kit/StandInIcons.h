#pragma once
// StandInIcons: the drawn stand-ins of small things a page names a picture
// for and that no art ships for: an item in the store, a thing in the hub's
// rooms, an action of the store, a research node, a person's bust. Each is
// named by a key "family/id" ("item/sweet_potato", "thing/stove",
// "action/make_room", "tech/glass_making", "portrait/vuz") and painted by
// StandInPainter in the tokens' palette over a clear ground.
//
// Families are registered by id: the kit registers its own on first use,
// and other kit files add theirs (the village maps' buildings) with
// add_family from a static registrar in their source. A painter gets the
// id, the key's parameters and a painter whose whole picture it fills (a
// square for the families that ask for one); it never reads game state.
//
// Invariants:
//  - Painting is deterministic and reads only the key, its parameters and
//    the picture's size.
//  - Every key paints something: an id a family does not know gets that
//    family's plain stand-in with a mark worked out from the id, and an
//    unknown family the plain parcel; never an empty or magenta box.
//  - Pictures are painted once per key, parameters and size into the one
//    shared cache of stand-ins (StandInPicture::cached).
//
// Sections: families · keys and pictures · the icon widget.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/Texture.h"

namespace tv::ui {

class StandInPainter;

// --- families ----------------------------------------------------------------

/// One family of drawn pictures: what the gallery calls it, the ids it draws (the gallery shows them all,
/// the tests look at each) and how one is painted.
struct IconFamily {
  std::string id;     ///< the key's first part: "item", "thing", "building", …
  std::string title;  ///< the gallery's heading, Chinese
  /// Whether its pictures are square (icons) or take the shape of their box (busts in tall frames).
  bool square = true;
  std::function<std::vector<std::string>()> ids;
  /// The player-facing name of an id for the gallery's caption ("" lets the gallery leave it out).
  std::function<std::string(const std::string& id)> name;
  std::function<void(const std::string& id, const Value& params, StandInPainter& p)> paint;
  /// Whether an id has a picture of its own, where more ids than the gallery's list do (a locked action
  /// draws as the open one); empty means the ids above.
  std::function<bool(const std::string& id)> knows = {};
};

class StandInIcons {
 public:
  StandInIcons() = delete;

  // --- families ---------------------------------------------------------------
  /// Adds a family, or replaces the one of the same id. Returns true, so a source can register from a
  /// static: `const bool registered = StandInIcons::add_family({...});`.
  static bool add_family(IconFamily family);
  /// The family of `id`, or null.
  static const IconFamily* family(std::string_view id);
  /// Every family, the kit's own first, then in the order they were added.
  static std::vector<const IconFamily*> families();

  // --- keys and pictures ------------------------------------------------------
  static std::string key(std::string_view family, std::string_view id);
  /// Paints `key` over the painter's whole picture.
  static void paint(std::string_view key, const Value& params, StandInPainter& p);
  /// The picture of `key` at `size` design pixels, painted on first use and then shared.
  static gfx::TextureRef picture(std::string_view key, gfx::Vec2 size, const Value& params = Value());
  /// Whether `key`'s family draws its id as a picture of its own (not the family's plain stand-in).
  static bool knows(std::string_view key);

  /// The key of the drawn stand-in of a picture path the game names ("…/06_storage/cart.png" is
  /// "thing/cart", "…/00_npc/001_GuQingYi.png" is "portrait/vuz"), or "" when nothing is drawn for it.
  static std::string key_for_picture(std::string_view path);
  /// The key of an item's (or a store card's) drawn icon: the item's own when it is drawn ("free_" sources
  /// draw their seed), else the picture its view names, else the parcel of its id; "" with neither.
  static std::string item_key(std::string_view item_id, std::string_view icon_path = {});
  /// The key of a person's drawn bust from their id or the name a page shows ("vuz" or "青漪": the same
  /// bust); anyone else gets a look of their own worked out from what is given.
  static std::string portrait_key(std::string_view person);
  /// The key of the drawn sign of a day's weather from its words ("雷雨" a storm, "小雨" rain, "晴转多云"
  /// a sun behind a cloud, "阴" or "多云" a cloud, anything else the sun); "" for no words.
  static std::string weather_key(std::string_view weather_text);
  /// The packaged picture at `path` when the file is there; else the stand-in of `key` (of the path's own
  /// key when `key` is empty) painted at `size`; null when there is neither.
  static gfx::TextureRef picture_or_stand_in(std::string_view path, std::string_view key, gfx::Vec2 size);
};

// --- the icon widget -------------------------------------------------------------

/// A drawn icon on a page: the packaged picture when the page names one and the file is there, else the
/// stand-in of its key. A square family's picture is the largest square of the box, centred.
///
/// Invariants: it takes no pointer input; its texture is painted once per key and size and kept, so an
/// idle frame uploads nothing; with an empty key and no picture it draws nothing.
class StandInIcon : public gfx::Control {
 public:
  explicit StandInIcon(std::string key = {}, std::string name = "StandInIcon");
  ~StandInIcon() override;

  /// Another key (and parameters); "" draws nothing unless a picture is shown.
  void set_key(std::string key, Value params = Value());
  const std::string& key() const { return key_; }
  /// The packaged picture at `path` instead of the stand-in when the file exists ("" for none).
  void set_image_path(std::string_view path);
  bool shows_image() const { return image_ != nullptr; }
  /// Whether something is drawn (a picture, or a stand-in of a non-empty key).
  bool shows_something() const { return image_ != nullptr || !key_.empty(); }

 protected:
  void draw(gfx::Canvas& canvas) override;

 private:
  gfx::Rect2 square_rect() const;

  std::string key_;
  Value params_;
  gfx::TextureRef image_;
  gfx::TextureRef painted_;
  gfx::Vec2 painted_size_;
};

}  // namespace tv::ui
