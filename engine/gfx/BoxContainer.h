#pragma once
// Children in a row (HBox) or a column (VBox), `separation` apart. Children
// with the expand flag on the box's axis share the room left over by their
// stretch ratios (none gets less than its minimum); without expanding
// children the group is aligned at the begin, centre or end.

#include "engine/gfx/Container.h"

namespace tv::gfx {

enum class BoxAlignment : uint8_t { Begin, Center, End };

class BoxContainer : public Container {
 public:
  BoxContainer(bool vertical, std::string name);

  bool vertical() const { return vertical_; }
  void set_separation(float s);
  float separation() const { return separation_; }
  void set_alignment(BoxAlignment a);
  BoxAlignment alignment() const { return alignment_; }

  Vec2 get_minimum_size() const override;
  void sort_children() override;

 private:
  bool vertical_;
  float separation_ = 4;
  BoxAlignment alignment_ = BoxAlignment::Begin;
};

}  // namespace tv::gfx
