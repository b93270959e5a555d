#pragma once
// Maps a packaged layout path ("res://ui/.../x.tscn") to the C++ function that
// builds the same named node tree, so code that instances a layout by path
// gets the nodes its get_node paths expect. "res://a.tscn" and "a.tscn" name
// the same layout.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/Control.h"

namespace tv::gfx {

class LayoutRegistry {
 public:
  using Builder = std::function<std::unique_ptr<Control>()>;

  static LayoutRegistry& shared();

  /// Registers (or replaces) the builder of `path`. False for an empty path
  /// or builder.
  bool add(std::string_view path, Builder builder);
  bool has(std::string_view path) const;
  /// A new tree for `path`, marked as a scene root; nullptr (logged) when none
  /// is registered or the builder made nothing.
  std::unique_ptr<Control> instantiate(std::string_view path) const;
  /// Registered paths in their normal form, sorted.
  std::vector<std::string> paths() const;
  void remove(std::string_view path);

  /// The normal form of a layout path (without "res://").
  static std::string normalize(std::string_view path);

 private:
  std::map<std::string, Builder, std::less<>> builders_;
};

}  // namespace tv::gfx
