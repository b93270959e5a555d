// Chapter1Composition: the composition root of chapter 1. The only file that
// names the concrete module classes: it constructs each with its slice of the
// loaded content, joins the modules that call each other, and hands the hub
// its read services. Everything else knows modules through the protocol.

#include "ui/gameplay/core/Chapter1Composition.h"

#include <utility>

#include "ui/gameplay/action/Chapter1ActionDirector.h"
#include "ui/gameplay/calendar/CalendarSystem.h"
#include "ui/gameplay/calendar/PeriodSettlementSystem.h"
#include "ui/gameplay/cooking/CookingSystem.h"
#include "ui/gameplay/core/Chapter1ContentLoader.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/evidence/GameplayEvidenceRegistry.h"
#include "ui/gameplay/explore/ExploreSystem.h"
#include "ui/gameplay/farm/FarmSystem.h"
#include "ui/gameplay/hunting/HuntingSystem.h"
#include "ui/gameplay/longform/Chapter1LongformSystem.h"
#include "ui/gameplay/mainline/Chapter1MainlineFlowSystem.h"
#include "ui/gameplay/mainline/MainlineInterruptionStack.h"
#include "ui/gameplay/manor/ManorDefenseSystem.h"
#include "ui/gameplay/manor/ManorLevelEffects.h"
#include "ui/gameplay/market/MarketSystem.h"
#include "ui/gameplay/milestone/MilestoneDetector.h"
#include "ui/gameplay/objective/ActiveObjectiveResolver.h"
#include "ui/gameplay/pawn/PawnSystem.h"
#include "ui/gameplay/quest/Chapter1QuestSystem.h"
#include "ui/gameplay/reputation/ReputationSystem.h"
#include "ui/gameplay/resource/ResourceEconomySystem.h"
#include "ui/gameplay/roster/RosterSystem.h"
#include "ui/gameplay/run/RunLifecycleSystem.h"
#include "ui/gameplay/squad/SquadSystem.h"
#include "ui/gameplay/storage/StorageSystem.h"
#include "ui/gameplay/story/StoryEventNodeEngine.h"
#include "ui/gameplay/survival/FamineSurvivalSystem.h"
#include "ui/gameplay/survival/HouseholdHealthSystem.h"
#include "ui/gameplay/tea/TeaCommissionSystem.h"
#include "ui/gameplay/tech/TechTreeSystem.h"
#include "ui/gameplay/trade/TradeSystem.h"
#include "ui/gameplay/venture/VentureSystem.h"
#include "ui/gameplay/weather/WeatherSystem.h"
#include "ui/gameplay/workshop/WorkshopSystem.h"
#include "ui/gameplay/xinhuo/XinhuoSystem.h"

namespace tv {

// Every module class the game has, constructed in the set-up order with its
// slice of the content. A slot whose class the game does not have yet stays
// empty. A slice no later module reads is moved into its module, not copied.
GameModules Chapter1Composition::construct_modules(Chapter1Content& c, int64_t weather_seed) {
  GameModules m;
  m.survival = std::make_unique<FamineSurvivalSystem>(c.actions, c.balance);
  m.weather = std::make_unique<WeatherSystem>(c.balance, weather_seed);
  auto market =
      std::make_unique<MarketSystem>(c.market_balance, dict_ref(c.balance, "tech_effects"),
                                     c.resource_sources, c.squad_config, weather_seed, c.item_catalog);
  const MarketSystem* market_ptr = market.get();
  m.market = std::move(market);
  m.household_health = std::make_unique<HouseholdHealthSystem>();
  // The flow reads the story nodes first, so the story engine can take them over.
  m.mainline = std::make_unique<Chapter1MainlineFlowSystem>(c.beats, c.story_nodes, c.quests);
  m.story =
      std::make_unique<StoryEventNodeEngine>(std::move(c.story_nodes), c.scene_assets, std::move(c.scripts));
  m.reputation = std::make_unique<ReputationSystem>(
      std::move(c.gossip_templates), dict_ref(c.balance, "reputation"), std::move(c.gossip_responses));
  m.resource_economy = std::make_unique<ResourceEconomySystem>(c.resource_sources, c.squad_config);
  m.longform = std::make_unique<Chapter1LongformSystem>(dict_ref(c.balance, "chapter1_longform"),
                                                        c.item_catalog, c.roster_config);
  m.interruption_stack = std::make_unique<MainlineInterruptionStack>();
  m.run_lifecycle = std::make_unique<RunLifecycleSystem>(std::move(c.endings));
  auto manor = std::make_unique<ManorDefenseSystem>(
      dict_ref(c.balance, "manor"), dict_ref(c.balance, "tech_effects"),
      dict_ref(c.balance, "workshop_output_effects"), c.raid_trials_pack);
  manor->set_weather_lookups(&WeatherSystem::manor_effect_for_weather,
                             &WeatherSystem::weather_text_for_weather);
  m.manor = std::move(manor);
  auto trade = std::make_unique<TradeSystem>(std::move(c.trade_config), c.item_catalog,
                                             c.paused_release_features, c.resource_sources, c.market_balance,
                                             dict_ref(c.balance, "tech_effects"));
  // Sale prices follow the market's spot price.
  trade->set_spot_buy_cost([market_ptr](const Value& s, const std::string& id, int64_t n) {
    return market_ptr->_spot_grain_cost(s, id, n);
  });
  m.trade = std::move(trade);
  m.tea = std::make_unique<TeaCommissionSystem>(std::move(c.tea_pack));
  m.venture = std::make_unique<VentureSystem>(std::move(c.ventures_for_venture));
  auto pawn = std::make_unique<PawnSystem>(std::move(c.pawn), c.item_catalog);
  MonthlyDomainPlans::PawnPlanFn pawn_plan = [p = pawn.get()](const Value& s, int64_t days) {
    return p->aggregate_period_effects(s, days);
  };
  m.pawn = std::move(pawn);
  // The rewarded labour round refuses until set_reward_checks hands it a check.
  auto farm = std::make_unique<FarmSystem>(dict_ref(c.balance, "tech_effects"), std::move(c.crops), c.balance,
                                           c.squad_config, c.roster_config, c.item_catalog);
  MonthlyDomainPlans::FarmPlanFn farm_plan = [f = farm.get()](const Value& s, int64_t start, int64_t end) {
    return f->monthly_plan(s, start, end);
  };
  m.farm = std::move(farm);
  auto period = std::make_unique<PeriodSettlementSystem>(c.ventures_for_period, std::move(farm_plan),
                                                         std::move(pawn_plan));
  m.calendar = std::make_unique<CalendarSystem>(period.get());
  m.period = std::move(period);
  m.evidence = std::make_unique<GameplayEvidenceRegistry>(std::move(c.evidence_rules));
  m.tech = std::make_unique<TechTreeSystem>(c.tech_tree, c.item_catalog);
  // Its rewarded slot and instant finish refuse until set_reward_checks hands them checks.
  m.workshop = std::make_unique<WorkshopSystem>(std::move(c.workshop_config), dict_ref(c.balance, "workshop"),
                                                c.paused_recipe_prefixes, c.squad_config, c.item_catalog);
  // Likewise the rewarded guest-book refresh.
  m.roster = std::make_unique<RosterSystem>(c.roster_config);
  m.squad = std::make_unique<SquadSystem>(std::move(c.squad_config), c.item_catalog,
                                          dict_ref(c.balance, "workshop_output_effects"));
  m.explore = std::make_unique<ExploreSystem>(
      c.explore_config, c.item_catalog, dict_ref(c.balance, "workshop_output_effects"), c.roster_config);
  // Likewise the rewarded track refresh.
  m.hunting = std::make_unique<HuntingSystem>(c.hunting, c.item_catalog);
  m.cooking = std::make_unique<CookingSystem>(std::move(c.cooking_recipes_for_cooking), c.item_catalog,
                                              c.buyable_item_ids);
  m.storage = std::make_unique<StorageSystem>(c.item_catalog, dict_ref(c.balance, "storage"),
                                              std::move(c.drying_recipes), c.cooking_recipes_for_storage);
  // The dew refill and the relief point refuse until set_reward_checks hands them checks.
  m.xinhuo = std::make_unique<XinhuoSystem>(c.xinhuo_library);
  auto quest = std::make_unique<Chapter1QuestSystem>(c.quests, c.tech_tree);
  auto director = std::make_unique<Chapter1ActionDirector>(std::move(c.actions), std::move(c.action_stages),
                                                           std::move(c.beats));
  director->set_quest_system(quest.get());
  quest->set_story_node_order(director->story_node_order());
  m.quest = std::move(quest);
  m.action_director = std::move(director);
  return m;
}

void Chapter1Composition::make_content_tables(const GameModules& m) {
  if (const auto* story = dynamic_cast<const StoryEventNodeEngine*>(m.story.get()))
    story->make_content_tables();
  if (const auto* tech = dynamic_cast<const TechTreeSystem*>(m.tech.get())) tech->read_model_rows();
  if (const auto* explore = dynamic_cast<const ExploreSystem*>(m.explore.get())) explore->node_base_views();
  if (const auto* xinhuo = dynamic_cast<const XinhuoSystem*>(m.xinhuo.get())) xinhuo->make_content_tables();
  if (const auto* squad = dynamic_cast<const SquadSystem*>(m.squad.get())) squad->task_reward_rows();
  if (const auto* workshop = dynamic_cast<const WorkshopSystem*>(m.workshop.get()))
    workshop->read_model_rows();
}

// The snapshot's read services: the action director's stage, bar and
// objective ids, and the objective resolver. The modules outlive the services
// (both belong to the hub).
HubSnapshotBuilder::Services Chapter1Composition::read_services(const GameModules& m) {
  HubSnapshotBuilder::Services services;
  const IChapter1ActionDirector* director = m.action_director.get();
  if (director != nullptr) {
    services.action_context = [director](const Value& state, const Value* quest_snapshot) {
      return director->resolve_action_context_in(state, quest_snapshot);
    };
    services.home_actions = [director](const Value& state, const Value& survival, const Value& gate) {
      return director->build_home_actions(state, survival, gate);
    };
    services.objective_action_ids = [director](const Value& state) {
      return director->get_objective_action_ids(state);
    };
    services.home_actions_in_context = [director](const Value& state, const Value& context, const Value* ids,
                                                  const Value& survival, const Value& gate,
                                                  const Value* quest_snapshot) {
      return director->build_home_actions_in_context(state, context, ids, survival, gate, quest_snapshot);
    };
    services.objective_action_ids_in_context = [director](const Value& state, const Value& context,
                                                          const Value* quest_snapshot) {
      return director->objective_action_ids_in_context(state, context, quest_snapshot);
    };
    services.reads_story_gate = [director](const Value& context) {
      return director->reads_story_gate(context);
    };
  }
  if (m.manor) services.level_effect_comparison = &ManorLevelEffects::build_comparison;
  // The quest snapshot handed in is the quest system's section of this very
  // state, so the resolver reads the active quest off it (without the quest
  // system) instead of building it again.
  services.active_objective = [](const Value& state, const Value& quest_snapshot, const Value& context,
                                 const Value& mainline, const Value& actions) {
    return ActiveObjectiveResolver().resolve(state, nullptr, quest_snapshot, context, mainline, actions);
  };
  services.tracked_side_objective = [](const Value& state, const Value& quest_snapshot) {
    return ActiveObjectiveResolver().resolve_tracked_side(state, quest_snapshot);
  };
  return services;
}

// The hub's own half of the set-up (state, rolls) is GameDataCenter::_start_new_game.
std::unique_ptr<GameDataCenter> GameDataCenter::new_chapter1(const Value& options_in) {
  const Value options = options_in.is_object() ? options_in : Value::object();
  HubConfig config = _chapter1_config(options);
  Chapter1Content content = Chapter1ContentLoader(config.build_profile, config.release_config).load_all();
  GameModules modules = Chapter1Composition::construct_modules(content, config.weather_seed);
  Chapter1Composition::make_content_tables(modules);
  // The modules hold their own copies; what the hub keeps is moved out of the
  // content rather than copied.
  config.balance = std::move(content.balance);
  config.item_catalog = std::move(content.item_catalog);
  config.food_items = std::move(content.food_items);
  config.roster_config = std::move(content.roster_config);
  modules.milestone_detector = std::make_unique<MilestoneDetector>();
  auto hub = std::make_unique<GameDataCenter>(std::move(modules), Value::object(), std::move(config));
  hub->set_read_services(Chapter1Composition::read_services(hub->modules()));
  hub->_start_new_game(options);
  return hub;
}

// The rewarding modules are concrete classes: handing them their checks is wiring, so it lives here.
void GameDataCenter::set_reward_checks(const RewardCheckSource& source) {
  auto check = [&source](const char* kind) {
    return source ? source(kind) : std::function<bool(const std::string&)>();
  };
  if (auto* farm = dynamic_cast<FarmSystem*>(_m.farm.get())) farm->set_reward_check(check("farm_labor"));
  if (auto* roster = dynamic_cast<RosterSystem*>(_m.roster.get()))
    roster->set_reward_check(check("roster_refresh"));
  if (auto* run = dynamic_cast<RunLifecycleSystem*>(_m.run_lifecycle.get()))
    run->set_reward_check(check("rewind"));
  if (auto* workshop = dynamic_cast<WorkshopSystem*>(_m.workshop.get()))
    workshop->set_reward_checks(check("workshop_queue_slot"), check("workshop_complete"));
  if (auto* xinhuo = dynamic_cast<XinhuoSystem*>(_m.xinhuo.get()))
    xinhuo->set_reward_checks(check("suihua_refill"), check("xinhuo_relief"));
  if (auto* hunting = dynamic_cast<HuntingSystem*>(_m.hunting.get()))
    hunting->set_reward_check(check("hunting_refresh"));
}

}  // namespace tv
