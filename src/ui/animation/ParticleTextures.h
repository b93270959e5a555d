#pragma once
// ParticleTextures: the pictures of the one-shot effects. A packaged file of
// the particle folder wins; a file we do not ship is drawn here instead, in
// white (the effects tint it), so every effect shows: soft smoke, a spark,
// a dirt clump, a star, a flame, a slash, a ring, a sparkle, a twirl, a
// flare, a scorch mark and a copper coin.
//
// Invariants: one texture per file name, made once and shared; a file name
// outside the groups below has no picture (nullptr).

#include <string>
#include <string_view>

#include "engine/gfx/Texture.h"

namespace tv::ui {

class ParticleTextures {
 public:
  static constexpr const char* PARTICLE_DIR = "assets/images/transparent/particles/";
  static constexpr int STAND_IN_SIZE = 64;

  ParticleTextures() = delete;

  /// The packaged path of a particle file ("smoke_01.png" -> PARTICLE_DIR + it).
  static std::string packaged(std::string_view file);
  /// The group a particle file belongs to ("smoke_03.png" -> "smoke"; "" for none).
  static std::string group_of(std::string_view file_or_path);
  /// The drawn picture of a group ("smoke", "spark", … "coin"); nullptr for an unknown group.
  static gfx::TextureRef stand_in(std::string_view group);
};

}  // namespace tv::ui
