#pragma once
// ActionResultFormatter: a dispatched command's result as the hub's result
// popup shows it — title, a badge word for how it went, the body, one chip per
// changed quantity (green for a gain, red for a loss) and a picture.
//
// Static and pure: reads only the result. Labels never show an id: resources
// have the popup's own short labels; items and people are named as the
// catalogue names them (PlayerFacingNames), as on every other page.

#include <string>

#include "engine/core/Value.h"

namespace tv {

class ActionResultFormatter {
 public:
  static constexpr const char* DEFAULT_TITLE = "行动结果";
  static constexpr const char* DEFAULT_SCENE = "assets/images/transparent/10_storylines/vertical/CG_000.png";
  static constexpr const char* ICON_TIME = "assets/images/transparent/23_assetV2/asset2.0_072.png";
  static constexpr const char* ICON_FAMILY_TRUST =
      "assets/images/transparent/23_assetV2/seal_family_trust.png";
  static constexpr const char* ICON_KNOWLEDGE =
      "assets/images/transparent/23_assetV2/seal_knowledge_mark.png";
  static constexpr const char* ICON_MORALE = "assets/images/transparent/23_assetV2/asset2.0_096.png";

  /// {title, badge, body, effects, scene_image, action_id}; an empty result
  /// gives the fixed "nothing found" view without `action_id`.
  static Value format(const Value& result);
  static std::string badge(const Value& result);
  /// The chips of `changes`, in the fixed order: time, resources, people,
  /// items, money, squad morale, squad members, knowledge.
  static Value effect_chips(const Value& changes);
  /// An item's name as the catalogue gives it.
  static std::string item_label(const std::string& item_id);
  static std::string scene_image(const std::string& action_id);
};

}  // namespace tv
