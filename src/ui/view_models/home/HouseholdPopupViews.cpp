#include "ui/view_models/home/HouseholdPopupViews.h"

#include <algorithm>
#include <string>

#include "engine/core/Text.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"
#include "ui/view_models/ViewReads.h"

namespace tv {

namespace {

using R = ViewReads;

// --- Player-facing texts -------------------------------------------------------
constexpr const char* PLAYER_NAME = "%s（你）";  // the player
constexpr const char* PLAYER_SPENT = "力竭";
constexpr const char* PLAYER_TIRED = "疲惫";
constexpr const char* PLAYER_FRESH = "充沛";
constexpr const char* PLAYER_SPENT_DESC = "当前多数劳作会因体力不足而无法执行。";
constexpr const char* PLAYER_DESC = "体力可用，可安排生存或劳作行动。";
constexpr const char* FAMILY_NAME = "家人饱腹";
constexpr const char* FAMILY_STARVING = "断粮";
constexpr const char* FAMILY_HUNGRY = "半饥";
constexpr const char* FAMILY_FED = "温饱";
constexpr const char* FAMILY_DESC = "家人健康%d｜家人饮水%d｜断粮%d/3｜缺水%d/3｜%s";
constexpr const char* ILLNESS_TEXT = "病症%d级";
constexpr const char* GUT_RISK_TEXT = "肠胃风险%d/100";
constexpr const char* VUZ = "vuz";
constexpr const char* VUZ_DESC = "部分生存行动与歇息结果会改变关系值。";

constexpr const char* FATAL_WARNING = "这一夜过后家人健康将归0，沈家这一梦就此断了。先补上水粮再歇。";
constexpr const char* SUPPLY_NOTE_DAY = "明日%s供水+%d";
constexpr const char* SUPPLY_NOTE_MONTH = "下一旬%s供水+%d";
constexpr const char* SUPPLY_VILLAGE = "村口挑水";
constexpr const char* SUPPLY_WELL = "井口";

constexpr const char* BOTH_TITLE = "水粮告急";
constexpr const char* BOTH_BODY =
    "家中口粮与水缸存水均不足！跨日后断粮、缺水会共同伤害家人健康，预计 %d→%d；健康归0将立即结束本梦。";
constexpr const char* FOOD_TITLE = "断粮警告";
constexpr const char* FOOD_BODY =
    "家中口粮不足，本次跨日预计断粮第%d/3天，家人健康 %d→%d；补充家人饱腹可清空倒计时。";
constexpr const char* WATER_TITLE = "缺水警告";
constexpr const char* WATER_BODY =
    "水缸存水见底，本次跨日预计缺水第%d/3天，家人健康 "
    "%d→%d；黄浑水和干净水都能补水，但黄浑水会增加肠胃风险。";
constexpr const char* HEALTH_TITLE = "健康风险预警";
constexpr const char* HEALTH_BODY = "%s；跨日预计家人健康 %d→%d。可用退热草药降一级病症，草药包可清除病症。";
constexpr const char* NOTE_TITLE = "确认前请注意";
constexpr const char* NOTE_DAY =
    "歇息会立即跨日结算，家庭消耗与家人状态会变化；%s关系按实际行动结算。";  // the wife
constexpr const char* NOTE_MONTH =
    "推进一旬会立即跨十日结算，家中粮草、人口与威胁都照常按日结算。若粮水不济，十日的消耗会更快伤及家人。";

// --- The household's rules of one day's settlement, as the forecast reckons them --
constexpr int64_t DEFAULT_ENERGY = 2;
constexpr int64_t DEFAULT_FULLNESS = 18;
constexpr int64_t DEFAULT_HEALTH = 100;
constexpr int64_t DEFAULT_REGARD = 5;
constexpr double DEFAULT_WATER_DAYS = 6.3;
constexpr int64_t REST_ENERGY = 60;
constexpr int64_t REST_FULLNESS_COST = 10;
constexpr int64_t LEAN_DAY_FULLNESS_COST = 15;
constexpr int64_t WANT_LIMIT_DAYS = 3;
constexpr int64_t GUT_RISK_WARNING = 75;
constexpr int64_t RESTORED_HEALTH = 8;

int64_t clamp(int64_t v, int64_t lo, int64_t hi) { return std::min(hi, std::max(lo, v)); }

std::string risk_text(int64_t illness_stage, int64_t gut_risk) {
  return illness_stage > 0 ? fmt(ILLNESS_TEXT, illness_stage) : fmt(GUT_RISK_TEXT, gut_risk);
}

int64_t energy_of(const Value& snapshot) {
  return has(snapshot, "energy") ? R::whole(snapshot, "energy", DEFAULT_ENERGY)
                                 : R::whole(R::section(snapshot, "player"), "energy", DEFAULT_ENERGY);
}

// The reason on the home bar's locked rest card, "" when the bar offers the rest.
std::string rest_lock_reason(const Value& snapshot) {
  for (const Value& card : R::list(snapshot, "actions")) {
    if (!card.is_object() || R::text(card, "id") != "rest_conserve") continue;
    if (R::text(card, "state") != "locked" && R::text(card, "type") != "disabled") return "";
    const std::string reason = R::text(card, "disabled_reason");
    return reason.empty() ? R::text(card, "cost_text", "暂不能行动") : reason;
  }
  return "";
}

// Something unsafe eaten or drunk since the last settlement.
bool has_unsafe_intake(const Value& snapshot) {
  const Value* intake = find(snapshot, "unsafe_intake_today");
  return intake != nullptr && intake->is_array() && !intake->empty();
}

int64_t regard_of_vuz(const Value& snapshot) {
  return R::whole(R::section(snapshot, "npc_affections"), "vuz", DEFAULT_REGARD);
}

// The configured relation change of the rest, as a successful rest applies it.
int64_t rest_relation_change(const Value& snapshot) {
  for (const Value& action : R::list(R::section(snapshot, "survival_overview"), "actions")) {
    if (!action.is_object() || R::text(action, "id") != "rest_conserve") continue;
    return R::whole(R::section(R::section(action, "on_success"), "npc_change"), "vuz", 0);
  }
  return 0;
}

Value person(const std::string& name, const char* amount_key, int64_t amount, const char* badge,
             const char* status, const std::string& desc, const char* avatar) {
  return Value{{"name", name},           {amount_key, amount}, {"badge", badge},
               {"badge_status", status}, {"desc", desc},       {"avatar", avatar}};
}

}  // namespace

Value HouseholdPopupViews::family_status(const Value& snapshot) {
  const Value& overview = R::section(snapshot, "household_health_overview");
  auto health_field = [&](const char* overview_key, const char* state_key, int64_t fallback) {
    return has(overview, overview_key) ? R::whole(overview, overview_key, fallback)
                                       : R::whole(snapshot, state_key, fallback);
  };
  const int64_t health = health_field("health", "household_health", DEFAULT_HEALTH);
  const int64_t gut_risk = health_field("gut_risk", "gut_risk", 0);
  const int64_t illness = health_field("illness_stage", "illness_stage", 0);
  const int64_t starving_days = health_field("starvation_days", "household_starvation_days", 0);
  const int64_t thirsty_days = health_field("dehydration_days", "dehydration_days", 0);
  const int64_t water = R::whole(snapshot, "water", 0);
  const int64_t energy = energy_of(snapshot);
  const int64_t fullness = has(snapshot, "child_satiety")
                               ? R::whole(snapshot, "child_satiety", DEFAULT_FULLNESS)
                               : R::whole(snapshot, "child_hunger", DEFAULT_FULLNESS);
  const int64_t regard = regard_of_vuz(snapshot);

  Value view = Value::object();
  view["household_health"] = health;
  view["gut_risk"] = gut_risk;
  view["illness_stage"] = illness;
  const std::string player_name = fmt(PLAYER_NAME, PlayerFacingNames::person_name("zu"));
  if (energy <= 20) {
    view["player"] =
        person(player_name, "energy", energy, PLAYER_SPENT, "danger", PLAYER_SPENT_DESC, AVATAR_ZU);
  } else {
    const bool tired = energy <= 50;
    view["player"] = person(player_name, "energy", energy, tired ? PLAYER_TIRED : PLAYER_FRESH,
                            tired ? "warning" : "positive", PLAYER_DESC, AVATAR_ZU);
  }
  const std::string family_desc =
      fmt(FAMILY_DESC, health, water, starving_days, thirsty_days, risk_text(illness, gut_risk));
  const char* family_badge = fullness <= 0 ? FAMILY_STARVING : fullness <= 50 ? FAMILY_HUNGRY : FAMILY_FED;
  const char* family_status = fullness <= 0 ? "danger" : fullness <= 50 ? "warning" : "positive";
  view["yaya"] =
      person(FAMILY_NAME, "satiety", fullness, family_badge, family_status, family_desc, AVATAR_FAMILY);
  const char* regard_badge = regard <= -25 ? "戒备"
                             : regard <= 0 ? "观望"
                             : regard < 30 ? "松动"
                             : regard < 70 ? "亲近"
                                           : "信赖";
  const char* regard_status = regard <= 0 ? "danger" : regard < 30 ? "warning" : "positive";
  view["gu"] = person(PlayerFacingNames::person_name(VUZ), "affection", regard, regard_badge, regard_status,
                      VUZ_DESC, AVATAR_VUZ);
  return view;
}

Value HouseholdPopupViews::rest_popup(const Value& snapshot) {
  const Value& flags = R::section(snapshot, "story_flags");
  const bool monthly = R::flag(flags, TimeProgressionSystem::MONTH_MODE_FLAG) ||
                       R::flag(R::section(snapshot, "clock_overview"), "month_mode");
  const int64_t day = R::whole(snapshot, "day", 1);
  const int64_t energy = energy_of(snapshot);
  const int64_t fullness =
      has(snapshot, "household_satiety") ? R::whole(snapshot, "household_satiety", DEFAULT_FULLNESS)
      : has(snapshot, "child_satiety")   ? R::whole(snapshot, "child_satiety", DEFAULT_FULLNESS)
                                         : R::whole(snapshot, "child_hunger", DEFAULT_FULLNESS);
  const int64_t health = R::whole(snapshot, "household_health", DEFAULT_HEALTH);
  const int64_t gut_risk = clamp(R::whole(snapshot, "gut_risk", 0), 0, 100);
  const int64_t illness = clamp(R::whole(snapshot, "illness_stage", 0), 0, 2);
  const int64_t starving_days = std::max<int64_t>(0, has(snapshot, "household_starvation_days")
                                                         ? R::whole(snapshot, "household_starvation_days", 0)
                                                         : R::whole(snapshot, "child_starvation_days", 0));
  const int64_t thirsty_days = R::whole(snapshot, "dehydration_days", 0);
  const Value& economy = R::section(snapshot, "economy");
  const double food_days = R::real(economy, "food_days", 0.0);
  const double water_days = R::real(economy, "water_days", DEFAULT_WATER_DAYS);
  const Value& preview = R::section(economy, "water_settlement_preview");

  // 1-2. The beat the confirmation reaches and the energy after it.
  const std::string target_beat =
      monthly ? TimeProgressionSystem::month_beat_text(day + TimeProgressionSystem::days_to_next_beat(day))
              : "";
  const int64_t next_energy = monthly ? 100 : std::min<int64_t>(100, energy + REST_ENERGY);

  // 3-4. Food and water of the coming settlement.
  int64_t fullness_after = std::max<int64_t>(0, fullness - REST_FULLNESS_COST);
  if (food_days < 1.0) fullness_after -= LEAN_DAY_FULLNESS_COST;
  fullness_after = clamp(fullness_after, 0, 100);
  const bool food_short = fullness_after <= 0;
  const int64_t starving_after = food_short ? std::min(WANT_LIMIT_DAYS, starving_days + 1) : 0;
  const bool water_short = preview.empty() ? water_days < 1.0 : R::whole(preview, "shortage") > 0;
  const int64_t thirsty_after = water_short ? std::min(WANT_LIMIT_DAYS, thirsty_days + 1) : 0;

  // 5. What the well or the carrying brings.
  std::string supply_note;
  if (!preview.empty() && R::whole(preview, "daily_water_supply") > 0) {
    const std::string source =
        R::text(preview, "summary").find("村口") != std::string::npos ? SUPPLY_VILLAGE : SUPPLY_WELL;
    supply_note =
        fmt(monthly ? SUPPLY_NOTE_MONTH : SUPPLY_NOTE_DAY, source, R::whole(preview, "daily_water_supply"));
  }

  // 6. Health after the settlement.
  const int64_t longest_want = std::max(starving_after, thirsty_after);
  int64_t want_damage = 0;
  if (starving_after >= WANT_LIMIT_DAYS || thirsty_after >= WANT_LIMIT_DAYS) {
    want_damage = health;
  } else if (food_short && water_short) {
    want_damage = longest_want == 1 ? 30 : 35;
  } else if (food_short || water_short) {
    want_damage = longest_want == 1 ? 20 : 30;
  }
  const int64_t illness_cost = illness == 1 ? 12 : illness == 2 ? 20 : 0;
  // The night mends only a clean day: muddy water drunk in the morning, or
  // anything unsafe already eaten today, keeps the settlement from restoring.
  const bool unsafe_day = R::whole(preview, "dirty_water_used") > 0 || has_unsafe_intake(snapshot);
  const int64_t restored = !food_short && !water_short && illness == 0 && !unsafe_day ? RESTORED_HEALTH : 0;
  const int64_t projected = clamp(health - want_damage - illness_cost + restored, 0, 100);
  const bool fatal_night = health > 0 && projected == 0;

  // 7. The warning, or the general note.
  bool visible = true;
  std::string title;
  std::string body;
  if (food_short && water_short) {
    title = BOTH_TITLE;
    body = fmt(BOTH_BODY, health, projected);
  } else if (food_short) {
    title = FOOD_TITLE;
    body = fmt(FOOD_BODY, starving_after, health, projected);
  } else if (water_short) {
    title = WATER_TITLE;
    body = fmt(WATER_BODY, thirsty_after, health, projected);
  } else if (illness > 0 || gut_risk >= GUT_RISK_WARNING) {
    title = HEALTH_TITLE;
    body = fmt(HEALTH_BODY, risk_text(illness, gut_risk), health, projected);
  } else {
    visible = false;
    title = NOTE_TITLE;
    body = monthly ? std::string(NOTE_MONTH) : fmt(NOTE_DAY, PlayerFacingNames::person_name(VUZ));
  }

  // 8. The relation change of a successful rest.
  const int64_t relation_change = rest_relation_change(snapshot);

  Value view = Value::object();
  view["current_energy"] = energy;
  view["next_energy"] = next_energy;
  view["monthly_advance"] = monthly;
  view["monthly_target_beat"] = target_beat;
  view["current_household_health"] = health;
  view["projected_household_health"] = projected;
  view["household_health_change"] = projected - health;
  view["yaya_avatar"] = AVATAR_FAMILY;
  view["gu_relation_change"] = relation_change;
  view["gu_next_relation"] = regard_of_vuz(snapshot) + relation_change;
  view["gu_avatar"] = AVATAR_VUZ;
  view["well_supply_note"] = supply_note;
  view["starvation_warning_visible"] = visible;
  view["starvation_warning_title"] = title;
  view["starvation_warning_body"] = body;
  // The home bar's rest card decides whether tonight's rest is open at all.
  const std::string locked = rest_lock_reason(snapshot);
  view["rest_locked"] = !locked.empty();
  view["rest_locked_reason"] = locked;
  view["fatal_night"] = fatal_night;
  view["fatal_warning"] = fatal_night ? FATAL_WARNING : "";
  return view;
}

}  // namespace tv
