// WorkshopViewModel. Sections: art and texts; the header; the shown recipe;
// queue and craftsman rows; bottom actions; the view.

#include "ui/view_models/workshop/WorkshopViewModel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/time/WorkDurationText.h"
#include "ui/view_models/ViewReads.h"

namespace tv {
namespace {

using R = ViewReads;

// --- Art ------------------------------------------------------------------------
constexpr const char* ART = "assets/images/transparent/07_workshop/";
// Root for the material and quality icons, while art() prefixes the other root. File names are
// appended to both without a separator, so the trailing slash has to stay.
constexpr const char* ICONS = "assets/images/transparent/34_workshop_v3/";

std::string art(const char* file) { return std::string(ART) + file; }

const char* const SLOT_IDLE = "slot_idle.png";
const char* const SLOT_ACTIVE = "slot_active.png";
const char* const SLOT_QUEUED = "slot_queued.png";
const char* const SLOT_LOCKED = "slot_locked.png";
const char* const SLOT_DONE = "slot_done.png";
const char* const BADGE_WORKING = "badge_working.png";
const char* const BADGE_RESTING = "badge_resting.png";
const char* const PROFESSION_SLOT = "profession_slot.png";
const char* const RECIPE_CARD_LARGE = "recipe_card_large.png";
const char* const RECIPE_CARD_MEDIUM = "recipe_card_medium.png";
const char* const PROGRESS_LONG = "progress_bar_long.png";

// Pairs an item id with an icon path relative to ICONS. material_icon_path adds the root when it
// finds a match.
struct MaterialIcon {
  const char* id;
  const char* file;
};
// Searched from the top by material_icon_path, so a duplicate id further down would never be
// reached. An id not listed here gets RECIPE_ICON_FALLBACK. The chips in resource_chips look up
// their icons through these ids too, so removing a row also changes the header.
constexpr MaterialIcon MATERIAL_ICONS[] = {
    {"wood_bundle", "icons/res_wood.png"}, {"scrap_iron", "icons/res_iron.png"},
    {"cloth", "icons/res_cloth.png"},      {"wild_herbs", "items/herb_pack.png"},
    {"moldy_rope", "items/rope.png"},      {"fuel", "items/fuel_bundle.png"},
    {"charcoal", "items/charcoal.png"},    {"stone", "icons/res_stone.png"},
};

// --- Texts ----------------------------------------------------------------------
constexpr const char* TITLE = "匠作工坊";
constexpr const char* SUBTITLE_EMPTY = "器物有灵，巧手生财";
constexpr const char* SUBTITLE_FULL = "器物有灵，巧手生财 | 取材适器，以工养村";
constexpr const char* SEAL = "巧作";
constexpr const char* NO_CRAFT_REASON_UNBUILT = "先营建一级工坊，土灶和木案落成后才能开炉。";
// A fmt pattern that bottom_actions fills with one material name. The text must keep exactly one
// %s.
constexpr const char* NO_CRAFT_REASON_SHORT = "还缺%s，先补足再开炉。";

// --- Small reads ----------------------------------------------------------------

std::string header_text(const Value& snapshot, const std::string& suffix, int64_t fallback_day) {
  // The date is taken from the first source that yields text: the clock's header unless month_mode
  // is set, then the calendar's date_text, then the day number. With neither text present,
  // fallback_day 12 and the suffix 匠作工坊 give "第12日 · 匠作工坊".
  const Value& clock = R::section(snapshot, "clock_overview");
  std::string date;
  if (!clock.empty() && !R::flag(clock, "month_mode")) date = R::text(clock, "header_text");
  if (date.empty()) date = R::text(R::section(snapshot, "calendar_overview"), "date_text");
  if (date.empty()) date = fmt("第%d日", fallback_day);
  return suffix.empty() ? date : date + " · " + suffix;
}

std::string duration(int64_t minutes, int64_t per_shichen) {
  return WorkDurationText::of(minutes, per_shichen);
}

// A real boolean in "built" decides on its own, even against the level: built false with level 2
// counts as unbuilt. If the key is missing or holds another type, any level above 0 counts as
// built.
bool workshop_built(const Value& overview) {
  if (const Value* built = find(overview, "built"); built != nullptr && built->is_boolean())
    return built->get<bool>();
  return R::whole(overview, "level", 0) > 0;
}

// ============================================================================
// The header
// ============================================================================

const char* chip_status(int64_t value) {
  // Bands for whole counts: 0 and below is danger, 1 to 5 is warning, 6 and up is normal. The
  // tests run from low to high, so the second one relies on the first having returned.
  if (value <= 0) return "danger";
  if (value < 6) return "warning";
  return "normal";
}

// The shown value and the judged number are separate parameters because the labour chip shows text
// such as "12/100", while its status has to come from the plain count 12.
Value stock_chip(const std::string& icon, const char* title, const Value& value, int64_t judged) {
  return Value{
      {"icon_path", icon}, {"title", title}, {"value", value}, {"sub", ""}, {"status", chip_status(judged)}};
}

// Counts are read under short keys such as "wood", but icons are looked up by item id such as
// "wood_bundle"; the two names are not interchangeable. A count missing from the resources reads
// as 0, so its chip still appears, with the danger status.
Value resource_chips(const Value& overview) {
  const Value& res = R::section(overview, "resources");
  auto count = [&](const char* key) { return R::whole(res, key, 0); };
  const int64_t labor = count("labor");
  Value chips = Value::array();
  chips.push_back(
      stock_chip(WorkshopViewModel::material_icon_path("wood_bundle"), "木材", count("wood"), count("wood")));
  chips.push_back(
      stock_chip(WorkshopViewModel::material_icon_path("scrap_iron"), "废铁", count("iron"), count("iron")));
  chips.push_back(
      stock_chip(WorkshopViewModel::material_icon_path("cloth"), "布料", count("cloth"), count("cloth")));
  chips.push_back(
      stock_chip(WorkshopViewModel::material_icon_path("wild_herbs"), "草药", count("herb"), count("herb")));
  // Labour is the one chip with a ceiling in its text, 100 when labor_max is absent. The ceiling
  // plays no part in the status: 5 of 100 and 5 of 8 are both a warning.
  chips.push_back(stock_chip(WorkshopViewModel::LABOR_ICON, "人力",
                             fmt("%d/%d", labor, R::whole(res, "labor_max", 100)), labor));
  chips.push_back(
      stock_chip(WorkshopViewModel::material_icon_path("fuel"), "燃料", count("fuel"), count("fuel")));
  chips.push_back(
      stock_chip(WorkshopViewModel::material_icon_path("stone"), "石料", count("stone"), count("stone")));
  return chips;
}

// ============================================================================
// The shown recipe
// ============================================================================

Value enrich_selected(const Value& overview, int64_t per_shichen) {
  // Works on a copy, since the overview is const and the texts below are rewritten for display. An
  // empty recipe goes back unchanged, with no art keys added, because bottom_actions tests
  // selected.empty() to keep crafting off.
  Value recipe = R::copy_dict(overview, "selected_recipe");
  if (recipe.empty()) return recipe;
  recipe["card_bg"] = art(RECIPE_CARD_LARGE);
  recipe["icon_bg"] = art(RECIPE_CARD_MEDIUM);
  // "desc" serves as the fallback for "description". The fireseed effect goes on a line of its own
  // below it, and the joined text is stored under "description" whichever key supplied it.
  std::string description = R::text(recipe, "description", R::text(recipe, "desc"));
  const std::string fireseed = R::text(recipe, "fireseed_effect_text");
  if (!fireseed.empty()) description += "\n火种强化：" + fireseed;
  recipe["description"] = description;
  // Makes sure the key exists as text even when the recipe carries none. The value survives unless
  // the block below finds a shortened time and replaces it.
  recipe["time_text"] = R::text(recipe, "time_text");

  const int64_t actual_raw = R::whole(recipe, "actual_time_minutes", 0);
  const int64_t base = R::whole(recipe, "base_time_minutes", actual_raw);
  // A recipe without an actual time counts as taking its base time. With base 60 and no actual,
  // actual_raw is 0; comparing against that would announce a saving of the whole 60 minutes. Using
  // base instead makes the two equal, so the block below is skipped.
  const int64_t actual = has(recipe, "actual_time_minutes") ? actual_raw : base;
  // Runs when the work really got shorter. With base 60, actual 40 and craftsman_time_saved 20,
  // the text shows the durations of 60 and 40 and names the craftsman's 20 in brackets. The listed
  // savings are shown as given and are not checked against the difference.
  if (base > actual) {
    std::vector<std::string> savings;
    if (const int64_t s = R::whole(recipe, "craftsman_time_saved", 0); s > 0)
      savings.push_back("工匠省" + duration(s, per_shichen));
    if (const int64_t s = R::whole(recipe, "thermometer_time_saved", 0); s > 0)
      savings.push_back("温度计省" + duration(s, per_shichen));
    std::string text = fmt("基础%s → 实际%s", duration(base, per_shichen), duration(actual, per_shichen));
    // A cut that no listed modifier explains (the drill) gives no empty brackets.
    if (!savings.empty()) text += "（" + join(savings, "、") + "）";
    recipe["time_text"] = text;
  }
  // The pointer leads into the local recipe, so the new row names are part of what is returned. A
  // recipe without a materials array passes through untouched.
  if (Value* rows = find(recipe, "materials"); rows != nullptr && rows->is_array()) {
    for (Value& row : *rows) {
      // Rows without a saving keep their plain name. With base_required 10, required 8 and saved
      // 2, the name gains "基础10 → 实际8（节省2）". "required" is therefore the amount after the saving,
      // the same figure bottom_actions compares with the stock.
      if (!row.is_object() || R::whole(row, "saved", 0) <= 0) continue;
      row["name"] = fmt("%s｜基础%d → 实际%d（节省%d）", R::text(row, "name", "材料"),
                        R::whole(row, "base_required", R::whole(row, "required", 0)),
                        R::whole(row, "required", 0), R::whole(row, "saved", 0));
    }
  }
  recipe["success_text"] = R::text(recipe, "success_text");
  return recipe;
}

// ============================================================================
// Queue and craftsman rows
// ============================================================================

Value queue_row(const Value& slot, size_t index, int64_t per_shichen, int64_t now) {
  // A slot with no state is treated as idle. The state is passed on unchanged in the row, where
  // bottom_actions later looks for "active".
  const std::string state = R::text(slot, "state", "idle");
  const bool ad = R::flag(slot, "ad_slot");
  int64_t ad_minutes = 0;
  if (ad) {
    // Expiry and now are both in seconds. The rest is turned into minutes and rounded, so 150
    // seconds left gives 2.5 and shows 3, while 20 seconds shows 0. An expired slot, or one
    // without an expiry, would come out negative and is held at 0.
    const double left = (R::real(slot, "ad_expires_at", 0.0) - double(now)) / 60.0;
    ad_minutes = std::max<int64_t>(0, int64_t(round_half_away(left)));
  }
  // Clamped once here because both the progress bar value and the queued percentage below use it.
  const double progress = std::clamp(R::real(slot, "progress", 0.0), 0.0, 1.0);
  const int64_t efficiency = R::whole(slot, "efficiency", 100);
  const std::string name = R::text(slot, "name");
  // Starting values for the branches below, which override just what differs. A state that matches
  // none of them keeps the idle background and the slot's own name, with both texts empty.
  std::string bg = art(SLOT_IDLE), shown = name, time_text, efficiency_text;
  if (state == "active") {
    // An active slot uses its own icon as the background when it has one, and the generic active
    // art otherwise. The same icon is also sent separately under "icon", with a different
    // fallback.
    bg = R::text(slot, "icon").empty() ? art(SLOT_ACTIVE) : R::text(slot, "icon");
    shown = R::text(slot, "name", "空闲中");
    time_text = "剩余 " + duration(R::whole(slot, "time_left", 0), per_shichen);
    const std::string craftsman = R::text(slot, "craftsman_name");
    efficiency_text =
        craftsman.empty() ? fmt("效率 %d%%", efficiency) : fmt("%s掌炉｜效率 %d%%", craftsman, efficiency);
  } else if (state == "queued") {
    bg = art(SLOT_QUEUED);
    // The cast cuts off the fraction, so progress 0.999 reads 99% and 100% appears only at a full
    // 1.0.
    time_text = fmt("等炉火｜进度 %d%%", int64_t(progress * 100.0));
    efficiency_text = fmt("等炉火｜%d%%", efficiency);
  } else if (state == "idle") {
    // An idle ad slot gets a fixed name and its remaining minutes. An ordinary idle slot keeps its
    // own name and just reports that it is free.
    if (ad) shown = "临时工位";
    time_text = ad ? fmt("广告工位｜剩余 %d 分钟", ad_minutes) : "空闲中";
  } else if (state == "locked") {
    bg = art(SLOT_LOCKED);
    // Ordinary locked slots show the unlock level as both name and time text, with level 3 assumed
    // when none is given. A locked ad slot is opened by watching an ad, so the level text is left
    // out there.
    const std::string unlock = fmt("%d级工坊解锁", R::whole(slot, "unlock_level", 3));
    shown = ad ? "临时工位" : unlock;
    time_text = ad ? "看广告·加开1小时工位" : unlock;
  } else if (state == "done") {
    bg = art(SLOT_DONE);
    time_text = "刚落成";
    efficiency_text = "已落成入仓";
  }
  const std::string icon = R::text(slot, "icon");
  // "index" counts from 1 for display, so the slot at list position 0 becomes 1.
  return Value{{"index", int64_t(index + 1)},
               {"name", shown},
               {"time_text", time_text},
               {"progress", progress},
               {"efficiency_text", efficiency_text},
               {"state", state},
               {"icon", icon.empty() ? WorkshopViewModel::RECIPE_ICON_FALLBACK : icon},
               {"slot_bg", bg},
               {"progress_bg", art(PROGRESS_LONG)},
               {"is_ad_slot", ad},
               {"ad_minutes_left", ad_minutes},
               {"id", R::text(slot, "id")}};
}

// Turns one craftsman entry into a display row. An entry with no state counts as locked and
// becomes a placeholder with the id "locked" and an empty command, so it offers nothing to assign.
// bottom_actions reads the is_locked flag set here to decide whether training is offered.
Value craftsman_row(const Value& c, const std::string& assigned_id) {
  const std::string state = R::text(c, "state", "locked");
  if (state == "locked") {
    return Value{{"id", "locked"},
                 {"name", "未解锁"},
                 {"skill_text", ""},
                 {"efficiency_text", ""},
                 {"info", fmt("%d级工坊解锁", R::whole(c, "unlock_level", 4))},
                 {"portrait", ""},
                 {"portrait_bg", art(SLOT_LOCKED)},
                 {"state_badge", art(BADGE_RESTING)},
                 {"state_label", "待启用"},
                 {"is_locked", true},
                 {"state", "locked"},
                 {"command", Value::object()}};
  }
  const std::string id = R::text(c, "id");
  // Either the craftsman's own state or a match with the assigned id marks the one in charge. The
  // check for an empty assigned id matters: without it, a craftsman lacking an id would equal
  // "nobody assigned" and be shown as in charge.
  const bool assigned = state == "主事" || (!assigned_id.empty() && id == assigned_id);
  const char* label = assigned ? "主事" : "待命";
  // "state" carries the display label, not the state that was read, so an unlocked row holds one
  // of two values, 主事 or 待命. The assign command is attached in both cases.
  return Value{{"id", id},
               {"name", R::text(c, "name")},
               {"skill_text", fmt("匠艺 %d", R::whole(c, "skill", 0))},
               {"efficiency_text", fmt("效率 +%d%%", R::whole(c, "efficiency", 0))},
               {"info", assigned ? "主事炉前" : "手艺能稳住炉火"},
               {"portrait", R::text(c, "portrait")},
               {"portrait_bg", art(PROFESSION_SLOT)},
               {"state_badge", art(assigned ? BADGE_WORKING : BADGE_RESTING)},
               {"state_label", label},
               {"is_locked", false},
               {"state", label},
               {"command", Value{{"type", "workshop.assign_craftsman"}, {"craftsman_id", id}}}};
}

// These figures are fixed and do not depend on the recipe, the craftsman or the snapshot. They add
// up to 100 (60 + 30 + 8 + 2), so changing one means adjusting another. "color" also forms the
// icon's file name: "common" leads to quality_common.png.
Value quality_chips() {
  Value chips = Value::array();
  const struct {
    const char* label;
    int value;
    const char* color;
  } rows[] = {
      {"凡品", 60, "common"}, {"良品", 30, "uncommon"}, {"精良", 8, "excellent"}, {"传世", 2, "legendary"}};
  for (const auto& r : rows)
    chips.push_back(Value{{"label", r.label},
                          {"value", r.value},
                          {"icon_path", std::string(ICONS) + "icons/quality_" + r.color + ".png"},
                          {"color", r.color}});
  return chips;
}

// ============================================================================
// Bottom actions
// ============================================================================

Value bottom_actions(const Value& snapshot, const Value& overview, const Value& selected,
                     const Value& craftsmen, const Value& queue) {
  // Actions are appended in display order: build, train, craft, soap, rush. Craft is added every
  // time, enabled or not; the others appear under their own conditions. craftsmen and queue must
  // be the finished rows from craftsman_row and queue_row, because the tests read fields set
  // there.
  const bool built = workshop_built(overview);
  Value actions = Value::array();
  if (!built) {
    actions.push_back(Value{{"id", "build_workshop"},
                            {"title", "先营建土法工坊"},
                            {"description", "搭起土灶与木案后，燃料、器具和产业样品才能真正开工"},
                            {"cost", "木料6｜石料2｜劳力8｜工期1日"},
                            {"icon_text", "建"},
                            {"type", "primary"},
                            {"state", "recommended"},
                            {"enabled", true},
                            {"target_route", "village_build"},
                            {"params", Value{{"focus_id", "workshop"}}}});
  }
  // An empty craftsman list gives false, the same as a list holding nothing but locked rows.
  const bool any_unlocked = std::any_of(craftsmen.begin(), craftsmen.end(),
                                        [](const Value& c) { return !R::flag(c, "is_locked"); });
  const Value& population = R::section(snapshot, "population");
  // Both sources must agree that there is no craftsman: no unlocked row and a population count of
  // 0. One trained craftsman in the population is enough to hide the offer.
  if (!any_unlocked && R::whole(population, "craftsmen", 0) <= 0) {
    // Training needs the workshop, 80 wen and 2 workers, although it costs one worker, so at least
    // one remains. With 80 wen and 2 workers it is enabled; 79 wen or 1 worker disables it. The
    // numbers are repeated in the cost and disabled_reason texts and have to change together.
    const bool can_train = built && R::whole(R::section(snapshot, "market"), "silver_wen", 0) >= 80 &&
                           R::whole(population, "workers", 0) >= 2;
    Value train{{"id", "train_craftsman"},
                {"title", "培养掌炉工匠"},
                {"description", "从庄上劳工中选一人学艺，让工坊有专人稳住炉火"},
                {"cost", "现银80文｜劳工1人"},
                {"icon_text", "匠"},
                {"type", can_train ? "secondary" : "disabled"},
                {"state", can_train ? "available" : "locked"},
                {"enabled", can_train},
                {"command", Value{{"type", "chapter1.train_craftsman"}}}};
    if (!can_train) train["disabled_reason"] = "需一级工坊、80文现银和至少2名劳工。";
    actions.push_back(std::move(train));
  }

  const Value& materials = R::list(selected, "materials");
  std::string reason;
  if (!built) {
    reason = NO_CRAFT_REASON_UNBUILT;
  } else {
    // Stops at the first material that falls short, so the reason names one even if several are
    // missing. With 3 in stock and 5 required that row is reported; equal amounts pass. A row
    // without a required amount needs 0.
    for (const Value& m : materials) {
      if (R::whole(m, "current", 0) >= R::whole(m, "required", 0)) continue;
      const std::string id = R::text(m, "item_id", R::text(m, "id"));
      // The label comes before the name, since enrich_selected may have added the saving figures
      // to the name.
      const std::string candidate = R::text(m, "label", R::text(m, "name"));
      reason = fmt(NO_CRAFT_REASON_SHORT, PlayerFacingNames::display_name(id, candidate, "未命名材料"));
      break;
    }
  }
  // The recipe test is separate because an empty selection has no materials and so produces no
  // reason. Without it, a built workshop with nothing selected would offer an enabled craft button
  // with an empty recipe_id.
  const bool craftable = built && !selected.empty() && reason.empty();
  actions.push_back(
      Value{{"id", "craft"},
            {"title", "开始制作"},
            {"description", "消耗工料并开始工坊打造"},
            {"cost", fmt("材料%d项｜见需求栏", int64_t(materials.size()))},
            {"icon_text", "制"},
            {"type", craftable ? "primary" : "disabled"},
            {"state", craftable ? "available" : "locked"},
            {"enabled", craftable},
            {"disabled_reason", craftable ? "" : reason},
            {"command", Value{{"type", "workshop.craft"}, {"recipe_id", R::text(selected, "id")}}}});

  // Looks through the whole recipe list, as the locked soap recipe is usually not the selected
  // one. The link to the venture is left out when rough_soap itself is selected or is not locked.
  bool soap_locked = false;
  for (const Value& r : R::list(overview, "recipes"))
    soap_locked = soap_locked || (R::text(r, "id") == "rough_soap" && R::text(r, "status") == "locked");
  if (R::text(selected, "id") != "rough_soap" && soap_locked) {
    actions.push_back(Value{{"id", "open_soap_venture"},
                            {"title", "查看肥皂产业"},
                            {"description", "配方受产业阶段限制，先看当前阻断"},
                            {"cost", "产业传奇 · 肥皂"},
                            {"icon_text", "业"},
                            {"type", "secondary"},
                            {"state", "available"},
                            {"enabled", true},
                            {"target_route", "venture_detail"},
                            {"params", Value{{"venture_id", "soap"}}},
                            {"command", Value{{"type", "venture.focus"}, {"venture_id", "soap"}}}});
  }
  const bool any_active =
      std::any_of(queue.begin(), queue.end(), [](const Value& q) { return R::text(q, "state") == "active"; });
  // A single button however many slots are active. Its command names no slot, so the choice of
  // which work to finish is not made here.
  if (any_active) {
    actions.push_back(Value{{"id", "rush"},
                            {"title", "广告加急落成"},
                            {"description", "看一段广告，炉上器物当场落成，且这一批必成"},
                            {"cost", "免费｜看一段广告"},
                            {"icon_text", "催"},
                            {"type", "primary"},
                            {"state", "available"},
                            {"enabled", true},
                            {"ad_rewarded", true},
                            {"placement_kind", "workshop_complete"},
                            {"placement_id", "workshop_complete"},
                            {"command", Value{{"type", "workshop.rewarded_complete"}}}});
  }
  return actions;
}

}  // namespace

// ============================================================================
// The view
// ============================================================================

std::string WorkshopViewModel::material_icon_path(const std::string& material_id) {
  // The fallback is returned as it stands, without the ICONS root, so it must already be a
  // complete path.
  for (const MaterialIcon& m : MATERIAL_ICONS)
    if (material_id == m.id) return std::string(ICONS) + m.file;
  return RECIPE_ICON_FALLBACK;
}

Value WorkshopViewModel::build_view(const Value& snapshot, int64_t now_unix) {
  const Value& overview = R::section(snapshot, "workshop_overview");
  // Without an overview the view keeps the same sections as the full one, filled with empty lists,
  // so a reader of those keys needs no special case. work_minutes_per_shichen is left out;
  // duration_of supplies its own default for it.
  if (overview.empty()) {
    return Value{{"title", TITLE},
                 {"subtitle", SUBTITLE_EMPTY},
                 {"seal_text", SEAL},
                 {"level_text", "匠棚待开"},
                 {"header", Value{{"day_text", header_text(snapshot, TITLE, R::whole(snapshot, "day", 1))},
                                  {"weather_text", R::weather_text(snapshot)},
                                  {"show_header", true},
                                  {"chips", Value::array()}}},
                 {"recipes", Value::array()},
                 {"selected_recipe", Value::object()},
                 {"queue", Value::array()},
                 {"craftsmen", Value::array()},
                 {"quality_chips", Value::array()},
                 {"logs", Value::array()},
                 {"bottom_actions", Value::array()}};
  }
  // A negative now_unix means "read the clock"; 0 and above is used as given, which makes the ad
  // countdown repeatable for a fixed time.
  const int64_t now = now_unix >= 0 ? now_unix : static_cast<int64_t>(std::floor(Clock::unix_time()));
  // Held at 1 or more, so a zero or negative setting never reaches the duration texts built below.
  const int64_t per_shichen = std::max<int64_t>(
      1, R::whole(overview, "work_minutes_per_shichen", WorkDurationText::DEFAULT_MINUTES_PER_SHICHEN));
  const bool built = workshop_built(overview);

  Value queue = Value::array();
  const Value& slots = R::list(overview, "queue");
  for (size_t i = 0; i < slots.size(); ++i) queue.push_back(queue_row(slots[i], i, per_shichen, now));
  Value craftsmen = Value::array();
  const std::string assigned = R::text(overview, "assigned_craftsman_id");
  for (const Value& c : R::list(overview, "craftsmen"))
    if (c.is_object()) craftsmen.push_back(craftsman_row(c, assigned));
  // This order matters: the actions read the selected recipe, the craftsman rows and the queue
  // rows, so all three must be complete first. They are moved into the result afterwards and must
  // not be read after that.
  Value selected = enrich_selected(overview, per_shichen);
  Value actions = bottom_actions(snapshot, overview, selected, craftsmen, queue);

  return Value{{"title", TITLE},
               {"subtitle", SUBTITLE_FULL},
               {"seal_text", SEAL},
               {"level_text", built ? fmt("工坊等级 %d级", R::whole(overview, "level", 0)) : "工坊尚未营建"},
               {"header", Value{{"day_text", header_text(snapshot, TITLE, R::whole(snapshot, "day", 37))},
                                {"weather_text", R::weather_text(snapshot)},
                                {"show_header", true},
                                {"chips", resource_chips(overview)}}},
               {"recipes", R::list(overview, "recipes")},
               {"selected_recipe", std::move(selected)},
               {"work_minutes_per_shichen", R::whole(overview, "work_minutes_per_shichen", 10)},
               {"queue", std::move(queue)},
               {"craftsmen", std::move(craftsmen)},
               {"quality_chips", quality_chips()},
               {"logs", R::list(overview, "logs")},
               {"bottom_actions", std::move(actions)}};
}

// Gives the duration text for one recipe of an already built view, using the view's own minutes
// per shichen. With base 60 and actual 40 the tooltip shows both durations. If base is missing it
// takes the actual value, so nothing was saved and the tooltip stays empty.
Value WorkshopViewModel::duration_of(const Value& recipe, const Value& view) {
  const int64_t per =
      R::whole(view, "work_minutes_per_shichen", WorkDurationText::DEFAULT_MINUTES_PER_SHICHEN);
  const int64_t actual = R::whole(recipe, "actual_time_minutes", 0);
  const int64_t base = R::whole(recipe, "base_time_minutes", actual);
  const std::string text = WorkDurationText::of(actual, per);
  return Value{
      {"text", text},
      {"tooltip",
       base > actual ? fmt("基础 %s，工匠加成后 %s", WorkDurationText::of(base, per), text) : std::string()}};
}

}  // namespace tv
