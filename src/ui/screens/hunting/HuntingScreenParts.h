#pragma once
// What the hunting page's two source files share: the three modes of a hunt and
// the pin that places a control by fractions of its parent.

#include <string>

#include "engine/gfx/Control.h"
#include "ui/components/hunting/HuntTiming.h"

namespace tv::ui::hunting_page {

using T = HuntTiming;

constexpr const char* SP = "\u3000";

struct ModeRow {
  const char* mode;
  const char* line;
  const char* dial;
  const char* hint;
  double window_min, window_max;
  double lands_after, unlock_after;
};
constexpr ModeRow MODES[] = {
    {"unarmed", "徒手追捕", "亮区出手", "观察停顿节奏", T::UNARMED_TARGET_MIN, T::UNARMED_TARGET_MAX, 0.08,
     0.30},
    {"spear", "长矛截击", "点击出矛", "指针进亮区再刺", T::SPEAR_TARGET_MIN, T::SPEAR_TARGET_MAX, 0.28, 0.44},
    {"bow", "弓箭蓄力", "按住蓄力", "按住蓄力　松手放箭", T::BOW_STABLE_MIN, T::BOW_STABLE_MAX, 0.28, 0.44},
};

inline const ModeRow& mode_row(const std::string& mode) {
  for (const ModeRow& m : MODES)
    if (mode == m.mode) return m;
  return MODES[0];
}

// Pins a control to fractions of its parent.
inline void place(gfx::Control* c, float l, float t, float r, float b) {
  c->set_anchor(gfx::Side::Left, l);
  c->set_anchor(gfx::Side::Top, t);
  c->set_anchor(gfx::Side::Right, r);
  c->set_anchor(gfx::Side::Bottom, b);
  for (gfx::Side s : {gfx::Side::Left, gfx::Side::Top, gfx::Side::Right, gfx::Side::Bottom})
    c->set_offset(s, 0);
}

}  // namespace tv::ui::hunting_page
