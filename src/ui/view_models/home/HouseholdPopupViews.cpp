#include "ui/view_models/home/HouseholdPopupViews.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Text.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/view_models/ViewReads.h"

namespace tv {

namespace {

using R = ViewReads;

constexpr const char* MONTH_MODE_FLAG = "chapter1_day30_summary_completed";  // a story flag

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
    "推进一旬会逐日结算到下一旬，家中粮草、人口与威胁都照常按日结算；哪一日家人健康下滑或命线告急，就停在那一"
    "日。";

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
constexpr const char* DROUGHT_NEED_LABEL = "大旱加耗";  // the water ledger's row for a dry day's extra
constexpr int64_t DAILY_FULLNESS_DECAY = 15;
constexpr int64_t FED_DAY_FULLNESS = 30;
constexpr int64_t DIRTY_DRINK_GUT_RISK = 8;
constexpr int64_t GUT_RISK_RELIEF = 15;
constexpr int64_t GUT_RISK_OUTBREAK = 100;
constexpr int64_t GUT_RISK_AFTER_OUTBREAK = 40;

int64_t want_damage_of(bool food_short, bool water_short, int64_t starving, int64_t thirsty, int64_t health) {
  if (starving >= WANT_LIMIT_DAYS || thirsty >= WANT_LIMIT_DAYS) return health;
  const int64_t longest = std::max(starving, thirsty);
  if (food_short && water_short) return longest == 1 ? 30 : 35;
  if (food_short || water_short) return longest == 1 ? 20 : 30;
  return 0;
}

int64_t illness_cost_of(int64_t stage) { return stage == 1 ? 12 : stage >= 2 ? 20 : 0; }

// The household after the first night of a rest, and what the days after it
// read: the month's rest goes on day by day to the next beat while the
// household's health holds, and stops on the first day it falls.
struct Household {
  int64_t health, fullness, starving, thirsty, gut_risk, illness;
  int64_t clean, dirty;  // water held after the morning's drinking
  double food;           // food value left in the stores
};

// The morning's meal: the night takes its fullness, the meal gives it back as
// far as the stores reach the family (the companions' share is the first to
// go short).
int64_t fullness_after_meal(int64_t fullness, double& food, double need, double family_need) {
  const double eaten = std::min(food, need);
  food -= eaten;
  const double family_fed =
      std::clamp(family_need - std::max(0.0, need - eaten - (need - family_need)), 0.0, family_need);
  const int64_t recovery =
      static_cast<int64_t>(std::ceil(FED_DAY_FULLNESS * family_fed / std::max(family_need, 0.1) - 1e-9));
  return std::clamp<int64_t>(fullness - DAILY_FULLNESS_DECAY + std::max<int64_t>(0, recovery), 0, 100);
}

// The days after the first, as the day's settlement reckons them with the
// water need and supply of the coming day; answers the days settled and the
// household at their end.
// The water the household needs on each coming day: the drought's extra on
// the days the weather forecast (the last day it lists, beyond it) is dry.
struct WaterNeed {
  int64_t base = 3, drought_extra = 0;
  std::vector<bool> dry;  // by day of the rest, from the first
  int64_t on(int64_t rest_day) const {
    const bool d =
        dry.empty() ? false : dry[static_cast<size_t>(std::min<int64_t>(rest_day, dry.size()) - 1)];
    return std::max<int64_t>(1, base + (d ? drought_extra : 0));
  }
};

int64_t later_days(Household& h, int64_t span, const WaterNeed& water, int64_t supply, double food_need,
                   double family_need) {
  int64_t settled = 1;
  while (settled < span) {
    ++settled;
    const int64_t need = water.on(settled);
    // The morning: water from the supply, the clean water, then the muddy.
    int64_t clean = h.clean + supply;
    const int64_t clean_used = std::min(clean, need);
    clean -= clean_used;
    const int64_t rest = need - clean_used;
    const int64_t dirty_used = std::min(h.dirty, rest);
    h.clean = clean;
    h.dirty -= dirty_used;
    const bool water_short = rest - dirty_used > 0;
    if (dirty_used > 0) h.gut_risk = std::min<int64_t>(GUT_RISK_OUTBREAK, h.gut_risk + DIRTY_DRINK_GUT_RISK);
    // The family eats while the stores last.
    h.fullness = fullness_after_meal(h.fullness, h.food, food_need, family_need);
    const bool food_short = h.fullness <= 0;
    h.starving = food_short ? std::min(WANT_LIMIT_DAYS, h.starving + 1) : 0;
    h.thirsty = water_short ? std::min(WANT_LIMIT_DAYS, h.thirsty + 1) : 0;
    if (h.gut_risk >= GUT_RISK_OUTBREAK) {
      h.illness = std::min<int64_t>(2, h.illness + 1);
      h.gut_risk = GUT_RISK_AFTER_OUTBREAK;
    }
    const bool safe = !food_short && !water_short && h.illness == 0 && dirty_used == 0;
    const int64_t next = std::clamp<int64_t>(
        h.health - want_damage_of(food_short, water_short, h.starving, h.thirsty, h.health) -
            illness_cost_of(h.illness) + (safe ? RESTORED_HEALTH : 0),
        0, 100);
    if (safe) h.gut_risk = std::max<int64_t>(0, h.gut_risk - GUT_RISK_RELIEF);
    const bool fell = next < h.health;
    h.health = next;
    if (fell) break;
  }
  return settled;
}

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
  const Value& clock = R::section(snapshot, "clock_overview");
  const bool monthly = R::flag(flags, MONTH_MODE_FLAG) || R::flag(clock, "month_mode");
  // The clock says how far a rest in month mode runs: to the next ten-day beat.
  const int64_t days_to_beat = std::max<int64_t>(1, R::whole(clock, "days_to_next_beat", 1));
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
  const std::string target_beat = monthly ? R::text(clock, "next_beat_text") : "";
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
  const int64_t want_damage = want_damage_of(food_short, water_short, starving_after, thirsty_after, health);
  const int64_t illness_cost = illness_cost_of(illness);
  // The night mends only a clean day: muddy water drunk in the morning, or
  // anything unsafe already eaten today, keeps the settlement from restoring.
  const bool unsafe_day = R::whole(preview, "dirty_water_used") > 0 || has_unsafe_intake(snapshot);
  const int64_t restored = !food_short && !water_short && illness == 0 && !unsafe_day ? RESTORED_HEALTH : 0;
  const int64_t first_night = clamp(health - want_damage - illness_cost + restored, 0, 100);
  const bool fatal_night = health > 0 && first_night == 0;

  // In month mode the rest runs on to the next beat unless the first day
  // already takes health: the forecast follows it to the day it stops.
  int64_t projected = first_night;
  int64_t forecast_days = 1;
  if (monthly && first_night >= health) {
    // The water held: the home record's water ledger, else the stores.
    const Value& ledger = R::section(snapshot, "water_ledger");
    const Value& inventory = ledger.empty() ? R::section(snapshot, "inventory") : ledger;
    const int64_t need = std::max<int64_t>(1, R::whole(preview, "daily_water_need", 3));
    WaterNeed water;
    water.base = need;
    for (const Value& row : R::list(ledger, "need_items")) {
      if (R::text(row, "label") == DROUGHT_NEED_LABEL) water.drought_extra = R::whole(row, "amount");
    }
    water.base = need - water.drought_extra;
    for (const Value& forecast : R::list(snapshot, "weather_forecast")) {
      if (R::whole(forecast, "day") <= day) continue;
      const std::string w = R::text(forecast, "weather");
      water.dry.push_back(w.find("drought") != std::string::npos || w.find("dry") != std::string::npos ||
                          w.find("heat") != std::string::npos);
    }
    const int64_t supply = std::max<int64_t>(0, R::whole(preview, "daily_water_supply", 0));
    // The first morning's drinking, as the water preview reckons it.
    int64_t clean = std::max<int64_t>(0, R::whole(inventory, "clean_water", 0)) + supply;
    const int64_t clean_used = std::min(clean, need);
    clean -= clean_used;
    const int64_t dirty_used =
        std::min(std::max<int64_t>(0, R::whole(inventory, "dirty_water", 0)), need - clean_used);
    // The stores' food, and what the family and the whole table eat a day.
    const double food_need = std::max(0.1, R::real(economy, "daily_food_need", 2.7));
    const Value& breakdown = R::list(R::section(snapshot, "food_need_breakdown"), "items");
    const double family_need =
        std::min(food_need, breakdown.empty() ? 2.7 : R::real(breakdown[0], "amount", 2.7));
    const Value& food_overview = R::section(snapshot, "food_overview");
    double food =
        std::max(0.0, has(food_overview, "total_food_value") ? R::real(food_overview, "total_food_value", 0.0)
                                                             : food_days * food_need);
    const int64_t fed_fullness = fullness_after_meal(fullness, food, food_need, family_need);
    Household h{
        first_night,
        fed_fullness,
        starving_after,
        thirsty_after,
        clamp(gut_risk + (dirty_used > 0 ? DIRTY_DRINK_GUT_RISK : 0) - (restored > 0 ? GUT_RISK_RELIEF : 0),
              0, GUT_RISK_OUTBREAK),
        illness,
        clean,
        std::max<int64_t>(0, R::whole(inventory, "dirty_water", 0)) - dirty_used,
        food};
    forecast_days = later_days(h, days_to_beat, water, supply, food_need, family_need);
    projected = h.health;
  }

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
  view["forecast_days"] = forecast_days;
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
