#pragma once
// The gathering module's service the hub reads beside its overview: the rows
// of the home's collection panel, built without the whole source view.

#include "ui/gameplay/core/GameModule.h"

namespace tv {

class IResourceEconomySystem : public GameModule {
 public:
  /// The overview's shape holding only the near-home gathering rows.
  virtual Value collection_snapshot(const Value& state) const = 0;
};

}  // namespace tv
