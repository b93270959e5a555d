#pragma once
// LedgerArt: the pictures of the household ledger's rows and cells. The view
// names packaged images relative to the art folder; when one is not packaged,
// the kit's drawing of what it shows stands in for it (a person's bust for a
// portrait), a disc with the entry's first character only for a picture
// nobody drew, and an empty path leaves the place empty.

#include <string>

#include "engine/gfx/Control.h"

namespace tv::ui {

class LedgerArt {
 public:
  LedgerArt() = delete;
  static constexpr const char* ART_DIR = "assets/images/transparent/";

  /// The full packaged path of a view's image path ("" stays "").
  static std::string packaged_path(const std::string& path);
  /// Adds the picture (or its drawing, or a disc showing `name`'s first character) to
  /// `parent` at `side` x `side`; nullptr, and nothing added, when `path` is empty
  /// unless `stand_in_when_empty` (a portrait that must show somebody).
  static gfx::Control* add_icon(gfx::Control* parent, const std::string& path, const std::string& name,
                                float side, gfx::Color disc, bool stand_in_when_empty = false);
  /// Whether `path` names a packaged image.
  static bool has_image(const std::string& path);
  /// The key of the kit's drawing that stands in for `path` ("" for none); a person (`person`) is always
  /// drawn, as the bust of `name` when the path names nobody the kit knows.
  static std::string drawn_key(const std::string& path, const std::string& name, bool person);
  /// The character a stand-in disc shows: what a known picture shows, else `name`'s first character.
  static std::string stand_in_glyph(const std::string& path, const std::string& name);
  /// The first character of a text ("" for "").
  static std::string first_char(const std::string& text);
};

}  // namespace tv::ui
