#pragma once
// StandInTable: what every family of drawn stand-ins shares: its table of
// rows (an id, most a player-facing name, how it is painted), found by id and
// listed in the table's order, and the few painting helpers each family's
// painters lean on (the colour shifts and the picture's frame in fractions).
//
// Invariants: a table is filled once and never changes; the first row of an
// id wins; an id no row holds is found as null, so each family decides what
// it draws for it.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/Types.h"
#include "ui/components/kit/StandInPainter.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

template <class Row>
class StandInTable {
 public:
  StandInTable(std::initializer_list<Row> rows) : rows_(rows) {
    for (size_t i = 0; i < rows_.size(); ++i) {
      const std::string id(rows_[i].id);
      if (index_.emplace(id, i).second) ids_.push_back(id);
    }
  }

  /// The row of `id`, or null.
  const Row* find(std::string_view id) const {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : &rows_[it->second];
  }
  bool knows(std::string_view id) const { return find(id) != nullptr; }
  /// Every id, in the table's order.
  const std::vector<std::string>& ids() const { return ids_; }
  /// The row's name, or "" for an id no row holds.
  std::string name(std::string_view id) const {
    const Row* row = find(id);
    return row == nullptr ? std::string() : std::string(row->name);
  }

  auto begin() const { return rows_.begin(); }
  auto end() const { return rows_.end(); }

 private:
  std::vector<Row> rows_;
  std::map<std::string, size_t, std::less<>> index_;
  std::vector<std::string> ids_;
};

namespace stand_in {

inline gfx::Color hex(uint32_t v) { return gfx::Color::hex(v); }
inline gfx::Color shade(gfx::Color c, float f) { return UIStyle::darkened(c, f); }
inline gfx::Color light(gfx::Color c, float f) { return UIStyle::lightened(c, f); }

/// A square picture's frame: points, boxes and lengths as fractions of it.
struct Frame {
  StandInPainter& p;
  gfx::Vec2 at(float x, float y) const { return p.at(x, y); }
  gfx::Rect2 r(float x, float y, float w, float h) const { return p.area(x, y, w, h); }
  float u(float f) const { return p.unit() * f; }
};

}  // namespace stand_in
}  // namespace tv::ui
