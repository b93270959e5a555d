#pragma once
// Chapter1Composition: the composition root of chapter 1 — the one place that
// includes the concrete modules and builds the chapter from its loaded content
// (GameDataCenter::new_chapter1 is defined beside it). The hub, the session,
// the runner and the screens know the modules only through the protocol.

#include <cstdint>

#include "ui/gameplay/core/GameModules.h"
#include "ui/gameplay/core/HubSnapshotBuilder.h"

namespace tv {

struct Chapter1Content;

class Chapter1Composition {
 public:
  /// Every module class the game has, constructed in the set-up order with its
  /// slice of the content; a slice no later module reads is moved in.
  static GameModules construct_modules(Chapter1Content& content, int64_t weather_seed);
  /// Makes the tables the modules draw from their content alone (kept for
  /// their life, made lazily otherwise): the hub is built at launch, so the
  /// first record after a load no longer pays for them. The content is final
  /// by then (the modules are built from it and change none of it).
  static void make_content_tables(const GameModules& modules);
  /// The snapshot's read services over those modules (which outlive them).
  static HubSnapshotBuilder::Services read_services(const GameModules& modules);
};

}  // namespace tv
