#pragma once
// RoleBookViewModel: the role book page's view from one snapshot: the people
// the household knows in three scopes (family, companions, the village
// network) with their relation values, hearts, tags, next stage and what it
// still needs, how each stands towards the travelling squad, and for hired
// people their job and the roster's job actions.
//
// Merges three sources: the named characters of `character_overview` (a fixed
// fallback list when it has none), `squad_overview`'s name lists and
// `roster_overview`'s owned and discoverable members. Every source names a
// person by the name the character catalogue gives them, so one person is one
// card: a roster member already listed as a character (the wife, who also
// travels) is that card, marked by the squad's names, never a second one.
// Six story companions stay "待结识" until their unlock flag is set. Pure and
// static: never dispatches, never changes the snapshot.

#include <cstdint>
#include <string>

#include "engine/core/Value.h"

namespace tv {

class RoleBookViewModel {
 public:
  static constexpr const char* TAG_ASSET_DIR = "assets/images/transparent/11_common/";
  static constexpr const char* PORTRAIT_DIR = "assets/images/transparent/00_npc/3d/";

  static Value build_role_book_view(const Value& snapshot);

  /// 挚友, 友好, 信任, 怀疑 or 敌对 by affection.
  static std::string relationship_tag(int64_t affection);
  /// Five characters of "♥" and "♡".
  static std::string heart_string(int64_t affection);
  /// The tag picture of a tag text (with or without "当前关系："); 信任's for any other text.
  static std::string tag_asset_for(const std::string& tag);
  /// The calendar date with a suffix after " · ".
  static std::string header_text(const Value& snapshot, const std::string& suffix, int64_t fallback_day);
};

}  // namespace tv
