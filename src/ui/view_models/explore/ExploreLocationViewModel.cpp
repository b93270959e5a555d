/*
 * Builds the page view of one wasteland place by finding its node in the snapshot's
 * `explore_overview` and deriving display texts and up to two action cards from it. The node
 * search comes first, since a miss returns early with a short result that carries `found`,
 * `location` and `actions` alone. Whether the party stands at the place is then worked out once,
 * and that answer both locks the cards and ends the danger line. The source data is copied before
 * a card is altered, so the snapshot stays as it was.
 */
#include "ui/view_models/explore/ExploreLocationViewModel.h"

#include <vector>

#include "engine/core/Text.h"
#include "ui/view_models/ViewReads.h"

namespace tv {
namespace {

using R = ViewReads;

constexpr const char* IDEO_SPACE = "\u3000";

// A level outside the three known words, the empty string included, falls through to "未知", so a
// node without a danger level still gets a readable line.
const char* danger_word(const std::string& level) {
  if (level == "safe") return "安全";
  if (level == "neutral") return "中危";
  if (level == "danger") return "高危";
  return "未知";
}

}  // namespace

Value ExploreLocationViewModel::build_location_view(const Value& snapshot, const std::string& location_id) {
  const Value& explore = R::section(snapshot, "explore_overview");
  Value location = Value::object();
  for (const Value& n : R::list(explore, "nodes"))
    if (n.is_object() && R::text(n, "id") == location_id) {
      location = n;
      break;
    }
  // An empty object doubles as the "no match" mark. A caller has to test `found` before reading
  // name, danger or supplies, because this result leaves those keys out.
  if (location.empty()) return Value{{"found", false}, {"location", location}, {"actions", Value::array()}};

  const bool arrived = R::text(explore, "current_node_id") == location_id;
  const std::string name = R::text(location, "name", "未命名地点");
  const std::string level = R::text(location, "danger_level");
  std::vector<std::string> parts;
  for (const Value& s : R::list(location, "supplies")) {
    if (!s.is_object()) continue;
    // A supply row without a `name` shows its raw `item_id`, and one without that either reads
    // "物资". The amount works the same way: `amount`, then `amount_text`, then "可寻".
    const std::string item = has(s, "name") ? R::text(s, "name") : R::text(s, "item_id", "物资");
    const std::string amount = has(s, "amount") ? R::text(s, "amount") : R::text(s, "amount_text", "可寻");
    parts.push_back(item + " · " + amount);
  }
  Value actions = Value::array();
  const Value& scene = R::list(location, "scene_actions");
  // The limit counts slots, not usable cards: a broken entry in slot 0 still uses up one of the
  // two.
  for (size_t i = 0; i < scene.size() && i < 2; ++i) {
    if (!scene[i].is_object()) {
      // A null holds the place of an entry that is not an object, so the second action keeps index
      // 1 instead of sliding into the first slot.
      actions.push_back(Value());
      continue;
    }
    Value card = scene[i];
    if (!has(card, "icon_text")) card["icon_text"] = "行";
    card["compact_layout"] = true;
    // These writes replace whatever state the card came with, so an action that was open in the
    // read model still shows locked until the party arrives.
    if (!arrived) {
      card["state"] = "locked";
      card["type"] = "disabled";
      card["disabled_reason"] = "尚未抵达此处";
    }
    actions.push_back(std::move(card));
  }
  // The word is used twice below, alone and at the head of the danger line: level "danger" before
  // arrival gives "高危 · 尚未抵达".
  const std::string word = danger_word(level);
  return Value{{"found", true},
               {"arrived", arrived},
               {"location", location},
               {"name", name},
               {"tagline", R::text(location, "scene_tagline", "独立地点场景")},
               {"description",
                has(location, "description") ? R::text(location, "description") : R::text(location, "desc")},
               {"danger_level", level},
               {"danger_word", word},
               {"danger_line", word + std::string(" · ") + (arrived ? "已抵达" : "尚未抵达")},
               {"scene_image", R::text(location, "scene_image")},
               {"glyph", text_substr(name, 0, 1)},
               {"supplies_text", parts.empty() ? std::string("可处理：地点事件与路线情报")
                                               : "可处理：" + join(parts, IDEO_SPACE)},
               {"actions", std::move(actions)}};
}

}  // namespace tv
