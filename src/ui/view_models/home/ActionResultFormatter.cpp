/*
 * Turns a command's result into the flat view the result popup draws. `format` settles an empty
 * result first, then takes title, badge, body and picture from the top-level keys and passes
 * `changes` to `effect_chips`. There each section's change records are cut to whole deltas, zero
 * deltas are dropped and the rest become chips, with labels from the resource table, the fixed
 * texts or the catalogue names. No state is kept between calls, so the public methods can be
 * called alone and in any order.
 */
#include "ui/view_models/home/ActionResultFormatter.h"

#include "engine/core/Text.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/view_models/ViewReads.h"

namespace tv {

namespace {

using R = ViewReads;

// --- Player-facing texts -------------------------------------------------------
constexpr const char* EMPTY_BADGE = "无发现";
constexpr const char* EMPTY_BODY = "你暂时没有得到新的发现，仍停留在家，重新斟酌下一步。";
constexpr const char* BADGE_FAILURE = "行动失利";
constexpr const char* BADGE_PARTIAL = "险中得手";
constexpr const char* BADGE_MILESTONE = "收获颇丰";
constexpr const char* BADGE_DONE = "行动完成";
constexpr const char* BADGE_HANDLED = "已处置";
constexpr const char* BADGE_TROUBLE = "遇到困难";

constexpr const char* TIME_LABEL = "时辰推进";
// Carries its own plus sign because the time chip is built without `chip` and only for a positive
// count.
constexpr const char* TIME_VALUE = "+%d时辰";
constexpr const char* RELATION_SUFFIX = "关系";
constexpr const char* PERSON_FALLBACK = "乡邻";
constexpr const char* MONEY_LABEL = "银钱";
constexpr const char* MORALE_LABEL = "士气";
constexpr const char* MEMBER_HEALTH_LABEL = "队员生命";
constexpr const char* KNOWLEDGE_LABEL = "知识点";

constexpr const char* SCENE_ROOTS = "assets/images/transparent/28_particlepack/particle_012.png";
constexpr const char* SCENE_TOXIC_ROOTS = "assets/images/transparent/28_particlepack/particle_021.png";
constexpr const char* SCENE_OTHER = "assets/images/transparent/28_particlepack/particle_017.png";

// Ties a key of `resources` to its chip. A key without a row here gives no chip, so a new resource
// needs a row to be seen.
struct ResourceRow {
  const char* key;
  const char* label;
  const char* icon;
  bool worse_when_up = false;  // a rise of this one is a loss for the household
};
// The road fills `resources` with these keys only (and the clock's, which get no chip).
constexpr ResourceRow RESOURCES[] = {
    {"grain_sheng", "余粮", "assets/images/transparent/23_assetV2/resource_grain_sack.png"},
    {"household_satiety", "家人饱腹", "assets/images/transparent/23_assetV2/asset2.0_073.png"},
    {"household_health", "家人健康", "assets/images/transparent/23_assetV2/building_worker_house.png"},
    {"water", "饮水", "assets/images/transparent/23_assetV2/resource_water_bowl.png"},
    {"gut_risk", "肠胃风险", "assets/images/transparent/07_workshop/028_icon_herb.png", true},
    {"illness_stage", "病症程度", "assets/images/transparent/07_workshop/028_icon_herb.png", true},
    {"energy", "体力", "assets/images/transparent/23_assetV2/asset2.0_071.png"},
    {"village_attitude", "村望", "assets/images/transparent/23_assetV2/asset2.0_047.png"},
    {"labor", "可调劳力", "assets/images/transparent/23_assetV2/asset2.0_046.png"},
};

// The change of a {before, after, delta} record as a whole number, cut toward zero.
int64_t whole_delta(const Value& change) { return R::whole(change, "delta"); }

// `to_string` writes the minus itself, so only a gain needs a sign added: 3 gives "+3", -3 gives
// "-3".
std::string signed_text(int64_t amount) {
  return amount > 0 ? "+" + std::to_string(amount) : std::to_string(amount);
}

// `positive` follows the sign alone. Callers drop zero amounts beforehand, since a zero would come
// out as "0" and not positive.
Value chip(const std::string& icon, const std::string& label, int64_t amount) {
  return Value{{"icon", icon}, {"label", label}, {"value", signed_text(amount)}, {"positive", amount > 0}};
}

// A person's name as the chip shows it: the village's people are their own
// keys; the household's ids ("vuz", "doz") and member ids get their catalogue
// names.
std::string person_name(const std::string& key) { return PlayerFacingNames::name_of(key, PERSON_FALLBACK); }

}  // namespace

// A value that is not an object is treated like an empty result. `DEFAULT_SCENE` is used only on
// that path; any other result gets its picture from `scene_image`.
Value ActionResultFormatter::format(const Value& result) {
  if (!result.is_object() || result.empty()) {
    return Value{{"title", DEFAULT_TITLE},
                 {"badge", EMPTY_BADGE},
                 {"body", EMPTY_BODY},
                 {"effects", Value::array()},
                 {"scene_image", DEFAULT_SCENE}};
  }
  const std::string action_id = R::text(result, "action_id");
  Value view = Value::object();
  view["title"] = R::text(result, "title", DEFAULT_TITLE);
  view["badge"] = badge(result);
  // The presence of `body` decides, not its content: an empty `body` still wins over `text`.
  view["body"] = has(result, "body") ? R::text(result, "body") : R::text(result, "text");
  view["effects"] = effect_chips(R::section(result, "changes"));
  view["scene_image"] = scene_image(action_id);
  view["action_id"] = action_id;
  return view;
}

// `outcome` outranks the `success` flag, which counts only for "neutral" and for a missing or
// unknown outcome. So "partial" with `success` false still gives `BADGE_PARTIAL`.
std::string ActionResultFormatter::badge(const Value& result) {
  const std::string outcome = R::text(result, "outcome");
  const bool success = R::flag(result, "success");
  if (outcome == "failure") return BADGE_FAILURE;
  if (outcome == "partial") return BADGE_PARTIAL;
  // Severity matters only here; a critical failure has already returned `BADGE_FAILURE`.
  if (outcome == "success") return R::text(result, "severity") == "critical" ? BADGE_MILESTONE : BADGE_DONE;
  if (outcome == "neutral") return success ? BADGE_HANDLED : BADGE_TROUBLE;
  return success ? BADGE_DONE : BADGE_TROUBLE;
}

// Each block appends to the same array, so moving a block changes the order the player sees.
Value ActionResultFormatter::effect_chips(const Value& changes) {
  Value chips = Value::array();
  // The elapsed time is a plain number, not a before/after/delta record, so it is read without
  // `whole_delta`.
  const int64_t shichen = R::whole(R::section(changes, "clock"), "elapsed_shichen");
  if (shichen > 0) {
    chips.push_back(Value{
        {"icon", ICON_TIME}, {"label", TIME_LABEL}, {"value", fmt(TIME_VALUE, shichen)}, {"positive", true}});
  }
  // Chips follow the order of `resources`, not of the table. The inner loop runs on after a match,
  // so table keys must stay unique or a change would show twice.
  for (const auto& [key, change] : R::section(changes, "resources").items()) {
    if (!change.is_object()) continue;
    const int64_t amount = whole_delta(change);
    if (amount == 0) continue;
    for (const ResourceRow& row : RESOURCES) {
      if (key != row.key) continue;
      Value c = chip(row.icon, row.label, amount);
      // Green for what is good for the household: a sickness easing, not rising.
      if (row.worse_when_up) c["positive"] = amount < 0;
      // Only the flag is flipped, never the number: `gut_risk` up by 8 shows "+8" with `positive`
      // false, down by 15 shows "-15" with `positive` true.
      chips.push_back(std::move(c));
    }
  }
  for (const auto& [person, change] : R::section(changes, "npc").items()) {
    const int64_t amount = whole_delta(change);
    if (amount != 0) chips.push_back(chip(ICON_FAMILY_TRUST, person_name(person) + RELATION_SUFFIX, amount));
  }
  for (const auto& [item, change] : R::section(changes, "inventory").items()) {
    const int64_t amount = whole_delta(change);
    if (amount != 0) chips.push_back(chip(ICON_KNOWLEDGE, item_label(item), amount));
  }
  // The icon is chosen from the signed amount, so spending passes a negative number to
  // `currency_icon_for_wen`.
  if (const Value* silver = find(changes, "silver_wen"); silver != nullptr) {
    const int64_t amount = whole_delta(*silver);
    if (amount != 0)
      chips.push_back(chip(PlayerFacingNames::currency_icon_for_wen(amount), MONEY_LABEL, amount));
  }
  const Value& squad = R::section(changes, "squad");
  if (const int64_t morale = whole_delta(R::section(squad, "morale")); morale != 0) {
    chips.push_back(chip(ICON_MORALE, MORALE_LABEL, morale));
  }
  // Members are not summed: losses of 5 and 3 give two chips under the same label, "-5" and "-3".
  for (const auto& [member, record] : R::section(squad, "members").items()) {
    const int64_t amount = whole_delta(R::section(record, "health"));
    if (amount != 0) chips.push_back(chip(ICON_MORALE, MEMBER_HEALTH_LABEL, amount));
  }
  // The points sit one level deeper, under `tech`, and are a delta record like the others.
  if (const int64_t points = whole_delta(R::section(R::section(changes, "tech"), "knowledge_points"));
      points != 0) {
    chips.push_back(chip(ICON_KNOWLEDGE, KNOWLEDGE_LABEL, points));
  }
  return chips;
}

// Passes no fallback word, unlike `person_name`.
std::string ActionResultFormatter::item_label(const std::string& item_id) {
  return PlayerFacingNames::name_of(item_id);
}

// Ids are matched whole; any other id, an empty one included, gets `SCENE_OTHER`.
std::string ActionResultFormatter::scene_image(const std::string& action_id) {
  if (action_id == "scavenge_grass_roots") return SCENE_ROOTS;
  if (action_id == "process_toxic_roots") return SCENE_TOXIC_ROOTS;
  return SCENE_OTHER;
}

}  // namespace tv
