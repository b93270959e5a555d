// Sections: texts; preconditions; check and preview; the three builds.

#include "ui/gameplay/longform/Chapter1PopulationActions.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "ui/gameplay/longform/Chapter1LongformSystem.h"

namespace tv {

using namespace kit;

namespace {

// handles() compares these strings whole. check() lets an unknown type pass, and preview() and
// build() treat anything that is neither TRAIN nor APPOINT as a recruit, so callers need handles()
// to filter first.
constexpr const char* TRAIN = "chapter1.train_craftsman";
constexpr const char* APPOINT = "chapter1.appoint_steward";
constexpr const char* RECRUIT = "chapter1.recruit_worker";

// --- Player-facing texts ---------------------------------------------------------
constexpr const char* TRAIN_PREVIEW_TITLE = "训练工匠";
constexpr const char* TRAIN_PREVIEW_BODY =
    "工坊能把肯学手艺的壮劳力养成工匠，但得先有工坊、银钱和一名愿意转职的人。";
constexpr const char* APPOINT_PREVIEW_TITLE = "任命管事";
constexpr const char* APPOINT_PREVIEW_BODY = "账房要有人管，先把识账的人立起来，仓储和民怨才会少走弯路。";
constexpr const char* RECRUIT_PREVIEW_TITLE = "招募劳力";
// The 200 and the 4 are typed into this text, into RECRUIT_POOR_BODY and RECRUIT_BODY, and into
// the emphasis words in build(). A change to WORKER_COST or WORKER_LABOR_GAIN has to be carried to
// each of them by hand.
constexpr const char* RECRUIT_PREVIEW_BODY =
    "花200文请一名愿意做活的流民入庄，立刻补回4点可用劳力；此后每日口粮增加一人量。";

constexpr const char* TRAIN_REFUSED_TITLE = "工匠难成";
constexpr const char* TRAIN_REFUSED_BODY = "要训练工匠，得先有工坊、足够银钱和一名肯转手艺的人。";
constexpr const char* TRAIN_TITLE = "工坊里多了一双手艺";
// The %s takes the craftsman's name, which build() fills in through fmt.
constexpr const char* TRAIN_BODY =
    "你拿出银钱和时间，请%s带着一名肯学手艺的壮劳力进工坊。往后炉前终于有人主事，庄上也不只靠蛮力吃饭。";
constexpr const char* TRAIN_EMPHASIS = "炉前主事";
// Stands in when the workshop has no unknown craftsman record, or when the chosen record's name is
// empty.
constexpr const char* NEW_CRAFTSMAN_NAME = "庄上新匠";

constexpr const char* APPOINT_REFUSED_TITLE = "暂难任命";
constexpr const char* APPOINT_REFUSED_BODY = "要任命管事，得先有账房和足够民望，再有人愿意管账。";
constexpr const char* APPOINT_TITLE = "账房里添了管事";
constexpr const char* APPOINT_BODY =
    "你把账页、口粮和仓簿交给了能管账的人。往后仓储少些混乱，村口闲话也不至于一口咬死沈家。";

constexpr const char* RECRUIT_FULL_TITLE = "安置位已满";
constexpr const char* RECRUIT_FULL_BODY = "先扩建住屋或工棚，腾出安置位后才能招募新的劳力。";
constexpr const char* RECRUIT_POOR_TITLE = "银钱不够招人";
constexpr const char* RECRUIT_POOR_BODY = "招一名劳力要留出200文，眼下钱袋还差一些。";
constexpr const char* RECRUIT_TITLE = "庄上添了一名劳力";
constexpr const char* RECRUIT_BODY =
    "你花200文请下一名肯做活的人。庄上多一双手，眼下立刻补回4点可用劳力；庄上人的吃用由庄上自行打理，不动家中"
    "的粮缸水缸。";

// The groups that take up room. A kind of resident missing from this list would live on the estate
// without counting against population_capacity().
const char* const POPULATION_KEYS[] = {"family", "refugees", "workers", "guards", "craftsmen", "stewards"};

// --- Preconditions ----------------------------------------------------------------

int64_t silver(const Value& state) { return get_int(dict_ref(state, "market"), "silver_wen"); }

int64_t population_total(const Value& state) {
  const Value& population = dict_ref(state, "population");
  int64_t total = 0;
  for (const char* key : POPULATION_KEYS) total += get_int(population, key);
  return total;
}

int64_t people(const Value& state, const char* key) { return get_int(dict_ref(state, "population"), key); }

// `def` is the level assumed when the manor has no entry for the building: 0 for the workshop and
// worker shed, 1 for the house.
int64_t building(const Value& state, const char* id, int64_t def) {
  return get_int(dict_ref(dict_ref(state, "manor"), "building_levels"), id, def);
}

// The level can be kept in the workshop section or among the manor's buildings, and the higher one
// counts. Within the section `level` wins over `workshop_level` whenever it is present, even if
// lower: level 0, workshop_level 3 and a manor level of 1 give 1.
int64_t workshop_level(const Value& state) {
  const Value& workshop = dict_ref(state, "workshop");
  const int64_t own =
      has(workshop, "level") ? get_int(workshop, "level") : get_int(workshop, "workshop_level");
  return std::max(own, building(state, "workshop", 0));
}

// Training turns a worker into a craftsman, so asking for two leaves at least one worker behind.
// The craftsmen test closes the action as soon as the estate has one.
bool can_train(const Value& state) {
  return silver(state) >= Chapter1PopulationActions::CRAFTSMAN_COST && people(state, "workers") >= 2 &&
         workshop_level(state) >= 1 && people(state, "craftsmen") <= 0;
}

// Refused once a steward is in post. Unlike training, it asks for no workers, because build()
// takes none away.
bool can_appoint(const Value& state) {
  return silver(state) >= Chapter1PopulationActions::STEWARD_COST &&
         get_int(dict_ref(state, "market"), "counting_house_level") >= 1 &&
         get_int(state, "village_attitude") >= 10 && people(state, "stewards") <= 0;
}

// Strictly below, so that one more person still fits: 11 of 12 has room, 12 of 12 has not.
bool has_room(const Value& state) {
  return population_total(state) < Chapter1PopulationActions::population_capacity(state);
}

bool can_recruit(const Value& state) {
  return silver(state) >= Chapter1PopulationActions::WORKER_COST && has_room(state);
}

// The whole market section with the price taken off. There is no floor at zero, so the result
// stays non-negative only because check() has compared the silver with the same cost.
Value paid_market(const Value& state, int64_t price) {
  Value market = get_dict(state, "market");
  market["silver_wen"] = silver(state) - price;
  return market;
}

// Returns a copy of the phase section with the deltas added to its route scores. Scores that are
// missing or not an object are first replaced by the zeroed defaults, so a delta of 2 then gives
// 2.
Value scored_phase(const Value& state, std::initializer_list<std::pair<const char*, int64_t>> deltas) {
  Value phase = get_dict(state, "chapter1_phase");
  if (!has(phase, "route_scores") || !phase["route_scores"].is_object()) {
    phase["route_scores"] = Chapter1LongformSystem::default_route_scores();
  }
  Value& scores = phase["route_scores"];
  for (const auto& [route, delta] : deltas) scores[route] = get_int(scores, route) + delta;
  return phase;
}

// Keeps the meter within 0 to 100: an unrest of 3 lowered by 4 ends at 0, not -1.
void lower(Value& section, const char* key, int64_t amount) {
  section[key] = std::clamp<int64_t>(get_int(section, key) - amount, 0, 100);
}

Value success(const std::string& title, const std::string& body, Value emphasis) {
  return Value{{"success", true},
               {"blocked", false},
               {"title", title},
               {"body", body},
               {"emphasis", std::move(emphasis)}};
}

}  // namespace

bool Chapter1PopulationActions::handles(const std::string& type) {
  return type == TRAIN || type == APPOINT || type == RECRUIT;
}

// With no shed and the default house level this is 8 + 0 + 4 = 12; one shed level raises it to 18.
// A house recorded at level 0 adds nothing.
int64_t Chapter1PopulationActions::population_capacity(const Value& state) {
  return 8 + 6 * building(state, "worker_shed", 0) + 4 * building(state, "house", 1);
}

// --- Check and preview ------------------------------------------------------------------

// Room is named first for a recruit: silver does not help while the estate is full.
Verdict Chapter1PopulationActions::check(const Value& state, const std::string& type) {
  if (type == TRAIN && !can_train(state)) return refusal(TRAIN_REFUSED_TITLE, TRAIN_REFUSED_BODY);
  if (type == APPOINT && !can_appoint(state)) return refusal(APPOINT_REFUSED_TITLE, APPOINT_REFUSED_BODY);
  if (type == RECRUIT) {
    if (!has_room(state)) return refusal(RECRUIT_FULL_TITLE, RECRUIT_FULL_BODY);
    // Room has already been confirmed above, so only the silver can fail here.
    if (!can_recruit(state)) return refusal(RECRUIT_POOR_TITLE, RECRUIT_POOR_BODY);
  }
  return {};
}

Value Chapter1PopulationActions::preview(const std::string& type) {
  if (type == TRAIN) return Value{{"title", TRAIN_PREVIEW_TITLE}, {"body", TRAIN_PREVIEW_BODY}};
  if (type == APPOINT) return Value{{"title", APPOINT_PREVIEW_TITLE}, {"body", APPOINT_PREVIEW_BODY}};
  return Value{{"title", RECRUIT_PREVIEW_TITLE}, {"body", RECRUIT_PREVIEW_BODY}};
}

// --- Builds -------------------------------------------------------------------------------

Value Chapter1PopulationActions::build(const Chapter1LongformSystem& economy, const Value& state,
                                       const std::string& type) {
  // Edited copies of the sections; the state stays untouched and the changes leave through
  // `effects`.
  Value population = get_dict(state, "population");
  Value economy_section = get_dict(state, "economy");
  Value threat = get_dict(state, "threat");
  Value effects = Value::object();

  if (type == TRAIN) {
    // One person changes trade, so the headcount stays the same and no free room is needed.
    population["workers"] = std::max<int64_t>(0, get_int(population, "workers") - 1);
    population["craftsmen"] = get_int(population, "craftsmen") + 1;
    economy_section["daily_labor_income"] = get_int(economy_section, "daily_labor_income") + 2;
    lower(threat, "public_unrest", 1);
    // The workshop's first unknown craftsman record is the one who takes the post.
    std::string name = NEW_CRAFTSMAN_NAME;
    const Value* roster = find(dict_ref(state, "workshop"), "craftsmen");
    if (roster != nullptr && roster->is_array()) {
      // Copied before editing, since the roster pointer leads into the const state.
      Value craftsmen = *roster;
      for (Value& record : craftsmen) {
        // A record without a `state` counts as unknown and can be hired.
        if (!record.is_object() || get_string(record, "state", "unknown") != "unknown") continue;
        record["state"] = "hired";
        name = get_string(record, "name", NEW_CRAFTSMAN_NAME);
        if (name.empty()) name = NEW_CRAFTSMAN_NAME;
        // The list is moved away here while the loop is still over it, so the name must be read
        // before this line and the break must follow it. Without a match no workshop change is
        // sent, yet the population still gains its craftsman.
        effects["workshop_change"] = Value{{"craftsmen", std::move(craftsmen)}};
        break;
      }
    }
    effects["market_change"] = paid_market(state, CRAFTSMAN_COST);
    effects["chapter1_longform_change"] =
        Value{{"population", std::move(population)},
              {"economy", std::move(economy_section)},
              {"threat", std::move(threat)},
              {"chapter1_phase", scored_phase(state, {{"people_leader", 2}, {"food_guardian", 1}})}};
    const Value result = success(TRAIN_TITLE, fmt(TRAIN_BODY, name), words({name, TRAIN_EMPHASIS}));
    effects["narration"] = result;
    return accepted(std::move(effects), result);
  }

  if (type == APPOINT) {
    // The steward is an additional person, not a converted worker.
    population["stewards"] = get_int(population, "stewards") + 1;
    economy_section["daily_labor_income"] = get_int(economy_section, "daily_labor_income") + 1;
    lower(threat, "public_unrest", 4);
    lower(threat, "official_attention", 2);
    effects["market_change"] = paid_market(state, STEWARD_COST);
    effects["chapter1_longform_change"] =
        Value{{"population", std::move(population)},
              {"economy", std::move(economy_section)},
              {"threat", std::move(threat)},
              {"chapter1_phase", scored_phase(state, {{"people_leader", 2}, {"market_operator", 1}})}};
    const Value result = success(APPOINT_TITLE, APPOINT_BODY, words({"管账", "仓储少些混乱"}));
    effects["narration"] = result;
    return accepted(std::move(effects), result);
  }

  // The recruit.
  population["workers"] = get_int(population, "workers") + 1;
  // The gain enters twice: here as daily income, and below as labor granted at once through
  // `resource_change`.
  economy_section["daily_labor_income"] = get_int(economy_section, "daily_labor_income") + WORKER_LABOR_GAIN;
  // The household needs do not count workers; recomputed so the section stays current.
  economy_section["daily_food_need"] = economy.daily_food_need(state);
  // Both needs are computed from the state before the recruit joins, which is right only while
  // workers stay outside the household needs.
  economy_section["daily_water_need"] = economy.daily_water_need(state);
  effects["market_change"] = paid_market(state, WORKER_COST);
  effects["resource_change"] = Value{{"labor", WORKER_LABOR_GAIN}};
  effects["chapter1_longform_change"] =
      Value{{"population", std::move(population)}, {"economy", std::move(economy_section)}};
  // Unlike the other two actions, a recruit adds no `narration` effect; its text travels only in
  // the result.
  return accepted(std::move(effects), success(RECRUIT_TITLE, RECRUIT_BODY, words({"200文", "4点可用劳力"})));
}

}  // namespace tv
