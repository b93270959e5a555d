/*
 * Builds the home screen's cards, at most MAX_CARDS, from the state, the director's action
 * context, the survival module's offers and the story gate. build gathers these in a Ctx and takes
 * one of three ways: the options of a pending event, the bar of a waiting story, or the ordinary
 * bar of urgent, quest, stage and rest cards. On a full ordinary bar a management warning may
 * replace one card at the end. Cards and commands are stamped with stage id and revision, which
 * the director checks when a command comes back. A card builder returns null for "no card", and a
 * locked or navigating card carries no command.
 */
#include "ui/gameplay/action/HomeActionBar.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "ui/gameplay/action/Chapter1ActionDirector.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/core/WaterEconomyResolver.h"
#include "ui/gameplay/quest/Chapter1QuestSystem.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {
namespace {

// --- Player-facing texts ---------------------------------------------------------
constexpr const char* REST_ID = "rest_conserve";
constexpr const char* STORY_ID = "read_mainline_story";
constexpr const char* RAID_ID = "handle_active_raid";
// The action records' own marks, for the director alone.
constexpr std::string_view DIRECTOR_ONLY = "director_only";
constexpr std::string_view CHOICE_ID = "mainline_choice_id";
constexpr const char* MONTH_REST_TITLE = "推进一旬";
constexpr const char* MONTH_REST_DESC = "合上这一旬的账页，岁月往前十日，家中粮草与人口照常结算";
constexpr const char* MONTH_REST_COST = "推进到下一旬";
constexpr const char* STORY_GATE_DEFAULT = "这段纪事还未到落页的时候。";
constexpr const char* REST_AFTER_STORY = "先看完眼前这段剧情，再收束今日事务。";
constexpr const char* REST_AFTER_EVENT = "先处置眼前急报，再收束今日事务。";
constexpr const char* MATERIAL_SHORT = "材料还不够，暂不能执行。";
constexpr const char* FALLBACK_QUEST_LOCKED = "这个急务必须去对应页面用真实控件完成。";
constexpr const char* EVENT_OPTION_TITLE = "落笔处置";
constexpr const char* EVENT_OPTION_DESC = "按眼下情势处置。";
constexpr const char* EVENT_OPTION_COST = "此事会写进沈家账页";

// A cost with a `person` is a format their catalogue name fills.
struct OptionCost {
  const char* event;
  const char* option;
  const char* cost;
  const char* person = nullptr;
};
// Texts for display: a number changed here changes what the player reads, and no resource is taken
// in this code. A pair of event and option without a row gets EVENT_OPTION_COST.
constexpr OptionCost OPTION_COSTS[] = {
    {"refugee_arrival", "relief", "耗一锅口粮"},
    {"refugee_arrival", "recruit_workers", "添人也添饭碗"},
    {"refugee_arrival", "refuse", "省粮，折村望"},
    {"bandit_warning", "fortify", "木料4 · 石料2 · 劳力4"},
    {"bandit_warning", "bribe_scouts", "银钱80文"},
    {"bandit_warning", "share_rations", "干粮2份"},
    {"bandit_warning", "ignore", "省下物资，夜险更重"},
    {"liu_rent", "pay_rent", "银钱120文"},
    {"liu_rent", "public_resist", "需村口声势"},
    {"liu_rent", "market_trick", "县里会听见风声"},
    {"official_audit", "bribe_clerk", "银钱160文"},
    {"official_audit", "show_books", "需账房开账"},
    {"official_audit", "offer_grain", "交一份官粮"},
    {"family_conflict", "comfort_family", "%s关系稳住院里", "vuz"},
    {"family_conflict", "share_food", "耗一碗热糊"},
    {"family_conflict", "strict_rules", "省粮，伤家人心"},
    {"public_unrest", "share_food", "耗一锅稠粥"},
    {"public_unrest", "public_accounting", "县刘耳目更近"},
    {"public_unrest", "strict_rules", "省粮，折村望"},
};

// The face of a warning card. It leads to a page through its route and has no command to run.
struct Pressure {
  const char* id;
  const char* title;
  const char* description;
  const char* route;
  const char* icon;
};
constexpr Pressure P_FOOD{"management_food", "粮袋撑不过明晚", "先开仓分一口粮，或去荒野寻粮。", "inventory",
                          "粮"};
constexpr Pressure P_FOOD_WARN{"management_food_warn", "仓中口粮只够一两日",
                               "照看农田或开仓，别等断炊再找粮。", "farm_field", "田"};
constexpr Pressure P_WATER{"management_water", "庄上水缸快要见底", "先分水浇关键垄，或去荒野取水。",
                           "inventory", "水"};
struct ThreatPressure {
  const char* key;
  Pressure p;
};
// The order of the rows is their precedence, not the height of the values. With famine_pressure at
// 65 and bandit_threat at 90 the famine card is chosen, because its row is reached first.
constexpr ThreatPressure THREAT_PRESSURES[] = {
    {"famine_pressure", {"management_famine", "饥荒已经压在屋檐上", "先稳粮仓再谈其它。", "inventory", "灾"}},
    {"bandit_threat", {"management_bandit", "黑风山风声逼近院门", "先修墙守夜再睡。", "village_build", "匪"}},
    {"liu_pressure", {"management_liu", "刘家的人开始盯着荒滩", "先摸清来意再落子。", "tea_house", "刘"}},
    {"official_attention", {"management_official", "县里账房听见沈家", "先把账页理清楚。", "market", "县"}},
    {"public_unrest", {"management_unrest", "村口怨气压到院门", "先稳工队人心再做活。", "tea_house", "怨"}},
};
constexpr Pressure P_GATHER{"management_gather", "木料燃料都偏紧", "去荒野砍几捆柴，回来还能烧炭。",
                            "wasteland_map", "材"};
// Inclusive: a threat of exactly 65 counts, 64 does not.
constexpr int64_t THREAT_PRESSURE_AT = 65;
// The bar's own urgency line, apart from the survival module's deadlock threshold.
constexpr int64_t URGENT_SUPPLY_AT = 8;

// Either mark is enough, since they can arrive apart: a survival entry may bring the locked state
// without touching the record's type.
bool is_locked(const Value& card) {
  return get_string(card, "state") == "locked" || get_string(card, "type") == "disabled";
}

bool on_bar(const Value& bar, const std::string& id) {
  for (const Value& c : bar) {
    if (get_string(c, "id") == id) return true;
  }
  return false;
}

// `card[key] = value` (a member in place, else appended) without making a key text to look it up.
void put(Value& card, std::string_view key, Value value) {
  if (Value* held = find(card, key)) {
    *held = std::move(value);
  } else {
    add_member(card, key, std::move(value));
  }
}

// The reason replaces the cost as well, so the player reads it where the price would stand.
// "enabled" is left alone: a caller that locks a finished card must set it to false itself, while
// build_card works it out after its own lock.
void lock_card(Value& card, const std::string& reason) {
  put(card, "state", "locked");
  put(card, "type", "disabled");
  put(card, "disabled_reason", reason);
  put(card, "cost", reason);
  put(card, "cost_text", reason);
  card.erase("command");
}

// The management pressure the state puts on the bar, if any.
const Pressure* pressure_of(const Value& state) {
  const Value& economy = dict_ref(state, "economy");
  // Missing figures count as 99 days, so a state without an economy raises no supply warning.
  const double food_days = get_float(economy, "food_days", 99.0);
  const double water_days = get_float(economy, "water_days", 99.0);
  const Pressure* p = nullptr;
  // One warning at most, with food ahead of water: 1.5 days of food and 0.5 days of water give the
  // food warning. Threats are looked at only when neither supply is short.
  if (food_days < 1.0) {
    p = &P_FOOD;
  } else if (food_days < 2.0) {
    p = &P_FOOD_WARN;
  } else if (water_days < 1.0) {
    p = &P_WATER;
  } else {
    const Value& threat = dict_ref(state, "threat");
    for (const ThreatPressure& tp : THREAT_PRESSURES) {
      if (get_int(threat, tp.key, 0) >= THREAT_PRESSURE_AT) {
        p = &tp.p;
        break;
      }
    }
    const Value& inventory = dict_ref(state, "inventory");
    // Comes last, and both stocks must be low: 3 bundles of wood with 1 fuel raise the card, 3
    // bundles with 2 fuel do not.
    if (p == nullptr && get_int(inventory, "wood_bundle", 0) < 4 && get_int(inventory, "fuel", 0) < 2)
      p = &P_GATHER;
  }
  return p;
}

// Leaves the stamp to the caller. The card is given as available because it only opens a page.
Value pressure_card(const Pressure& p) {
  Value card{
      {"id", p.id},      {"icon_text", p.icon},   {"title", p.title},       {"description", p.description},
      {"cost", "经营"},  {"cost_text", "经营"},   {"type", "danger"},       {"state", "available"},
      {"enabled", true}, {"disabled_reason", ""}, {"target_route", p.route}};
  return card;
}

}  // namespace

std::string HomeActionBar::event_option_cost(const std::string& event, const std::string& option) {
  for (const OptionCost& oc : OPTION_COSTS) {
    if (event != oc.event || option != oc.option) continue;
    return oc.person != nullptr ? fmt(oc.cost, PlayerFacingNames::person_name(oc.person))
                                : std::string(oc.cost);
  }
  return EVENT_OPTION_COST;
}

// The named events have fixed icons, apart from refugee_arrival, where refusing has its own. Any
// other event falls to the last line, where the option alone decides.
std::string HomeActionBar::event_option_icon(const std::string& event, const std::string& option) {
  if (event == "refugee_arrival") return option == "refuse" ? "门" : "民";
  if (event == "liu_rent") return "刘";
  if (event == "official_audit") return "县";
  if (event == "family_conflict") return "家";
  if (event == "public_unrest") return "怨";
  return option == "fortify" || option == "share_rations" ? "守" : "夜";
}

// Keyed by option id for the action context. pending_event_bar takes its cost and icon from the
// same two functions, so the faces in the context and the cards on the bar agree.
Value HomeActionBar::event_option_faces(const Value& pending_event) {
  const std::string event_id = get_string(pending_event, "id");
  Value faces = Value::object();
  for (const Value& option : array_ref(pending_event, "options")) {
    if (!option.is_object()) continue;
    const std::string option_id = get_string(option, "id");
    faces[option_id] = Value{{"cost", event_option_cost(event_id, option_id)},
                             {"icon_text", event_option_icon(event_id, option_id)}};
  }
  return faces;
}

// Lives for one build and mostly borrows: the state, context, stage and survival list must outlive
// it. Members are initialised in order of declaration, so stage_id and revision, which are read
// from context, have to stay below it.
struct HomeActionBar::Ctx {
  const Value& state;
  const Value& context;  // the director's action context, read in place
  const Value& stage;    // the director's stage record, read in place
  bool monthly = false;
  const Value& survival;                 // the survival overview's actions, read in place
  const Value* quest_section = nullptr;  // the quest snapshot of this state, when the caller holds it
  // The stamp every card carries, read off the context once per bar.
  std::string stage_id = get_string(context, "stage_id");
  int64_t revision = get_int(context, "revision", 1);

  void stamp(Value& card) const {
    put(card, "expected_stage_id", stage_id);
    put(card, "action_revision", revision);
  }
  // Null means that the survival module said nothing about the action. An entry may also describe
  // a locked action, so callers look at its state before taking it as an offer.
  const Value* survival_entry(const std::string& id) const {
    for (const Value& e : survival) {
      if (get_string(e, "id") == id) return &e;
    }
    return nullptr;
  }
  // Without an active beat the answer is no, which keeps beat scopes from opening an action
  // outside the mainline.
  bool beat_scope_open(const Value& record) const {
    const std::string beat = get_string(context, "active_beat_id");
    return !beat.empty() && kit::list_has_text(array_ref(record, "beat_scopes"), beat);
  }
};

// Needs the mainline as source, a waiting story, and a phase in which it is read or chosen. The
// director passes this on, so a caller can learn beforehand whether the gate will be looked at.
bool HomeActionBar::reads_story_gate(const Value& action_context) {
  const std::string_view phase = text_ref(action_context, "mainline_phase");
  return text_ref(action_context, "stage_source") == "mainline" &&
         !text_ref(action_context, "pending_story_id").empty() &&
         (phase == "story_pending" || phase == "choice_active");
}

// --- Texts --------------------------------------------------------------------------

std::string HomeActionBar::shichen_text(int64_t shichen) {
  // Nothing to show for zero or a negative time; apply_choice_time_cost takes the empty text as
  // "no time cost".
  if (shichen <= 0) return {};
  // Splits into whole days and a rest and leaves out the part that is zero: SHICHEN_PER_DAY gives
  // "1日", one more gives "1日1时辰".
  const int64_t days = shichen / TimeProgressionSystem::SHICHEN_PER_DAY;
  const int64_t rest = shichen % TimeProgressionSystem::SHICHEN_PER_DAY;
  if (days == 0) return std::to_string(rest) + "时辰";
  if (rest == 0) return std::to_string(days) + "日";
  return std::to_string(days) + "日" + std::to_string(rest) + "时辰";
}

std::string HomeActionBar::shorten(const std::string& text, size_t limit) {
  // Counted in code points, not bytes, so a Chinese character counts as one and is not cut in
  // half.
  std::u32string cps = utf8_decode(text);
  for (char32_t& c : cps) {
    if (c == U'\n' || c == U'\r') c = U' ';
  }
  // The ellipsis counts towards the limit: 30 characters at limit 24 become 23 plus the ellipsis.
  // A limit of 0 means no cut, and the test also keeps limit - 1 from wrapping round.
  if (cps.size() > limit && limit > 0) {
    cps.resize(limit - 1);
    cps.push_back(U'…');
  }
  return utf8_encode(cps);
}

// --- One card -------------------------------------------------------------------------

void HomeActionBar::apply_choice_time_cost(const Ctx& c, const Value& record, Value& card) const {
  if (get_string(c.context, "stage_source") != "mainline") return;
  const Value* beat = _director.beat(get_string(c.context, "active_beat_id"));
  if (beat == nullptr) return;
  // Read from the record, because build_card leaves this mark off the card. Without it the
  // choice_id of the card's command is used, so the command must still be on the card when this
  // runs.
  std::string choice = get_string(record, "mainline_choice_id");
  if (choice.empty()) choice = get_string(dict_ref(card, "command"), "choice_id");
  if (choice.empty()) return;
  const Value& block = dict_ref(dict_ref(*beat, "choice_effects"), choice);
  const std::string time = shichen_text(get_int(dict_ref(block, "time_change"), "shichen", 0));
  if (time.empty()) return;
  std::string base = get_string(card, "cost_text");
  if (base.empty()) base = get_string(card, "cost");
  std::string shown;
  if (base.empty()) {
    shown = time;
  } else if (base.find(time) != std::string::npos) {
    // A cost that already names the time is kept, so it is not shown twice: "3时辰" added to "木料2"
    // gives "木料2 · 3时辰", and to that text adds nothing.
    shown = base;
  } else {
    shown = base + " · " + time;
  }
  // Both cost keys get the same text, so a card reads alike whichever of them is shown.
  card["cost"] = shown;
  card["cost_text"] = shown;
}

Value HomeActionBar::build_card(const Ctx& c, const std::string& id) const {
  // Written out here, so it needs no action record and skips the survival entry and the rest
  // rules. It navigates and therefore has no command.
  if (id == RAID_ID) {
    Value card{{"id", RAID_ID},
               {"icon_text", "守"},
               {"title", "处理庄园夜袭"},
               {"description", "先把守夜阵、波次命令或战后账处理完。"},
               {"cost", "前往防务"},
               {"cost_text", "前往防务"},
               {"type", "danger"},
               {"state", "danger"},
               {"enabled", true},
               {"disabled_reason", ""},
               {"execute_mode", "navigate"},
               {"target_route", "defense_event"},
               {"focus_id", ""},
               {"params", Value::object()}};
    c.stamp(card);
    return card;
  }
  const Value* record = _director.action_record(id);
  // An unknown id gives a null value, which callers must test before they use the card. quest_card
  // answers it with a fallback card, the others leave the action out.
  if (record == nullptr) return nullptr;
  // Copied member by member into a record with room for what the card adds:
  // a plain copy grows as keys are added, and every growth copies it again.
  Value card = Value::object();
  reserve_members(card, record->size() + 10);
  if (record->is_object()) {
    // The director's own marks stay off the card: skipped here rather than erased after.
    for (const auto& [key, value] : record->items()) {
      const std::string_view k = key;
      if (k != DIRECTOR_ONLY && k != CHOICE_ID) add_member(card, key, value);
    }
  }
  const Value* entry = c.survival_entry(id);
  const bool scope_open = c.beat_scope_open(*record);
  // A deadlock_only action appears only if the active beat names it in its scopes or the survival
  // module offers it unlocked. An entry without a state is no offer here.
  if (get_bool(*record, "deadlock_only")) {
    const bool offered = entry != nullptr && has(*entry, "state") && get_string(*entry, "state") != "locked";
    if (!scope_open && !offered) return nullptr;
  }
  if (entry != nullptr) {
    // Only these three keys come from the survival entry; title, cost and the rest remain the
    // record's. This has to precede the rest lock below, or an "available" from the entry would
    // reopen a card that the stage keeps shut.
    for (const char* key : {"success_rate", "state", "disabled_reason"}) {
      if (const Value* v = find(*entry, key)) put(card, key, *v);
    }
  }
  if (!has(card, "state")) add_member(card, "state", "available");
  const bool is_rest = id == REST_ID;
  if (is_rest && get_bool(c.stage, "lock_rest")) {
    lock_card(card, get_string(c.stage, "locked_rest_reason", "这桩事今日必须先处理完。"));
  }
  if (is_rest && c.monthly) {
    put(card, "title", MONTH_REST_TITLE);
    put(card, "description", MONTH_REST_DESC);
    // A locked rest card keeps its reason as its shown cost.
    if (!is_locked(card)) put(card, "cost_text", MONTH_REST_COST);
  }
  c.stamp(card);
  // Asked of the record, since the copy above left the mark off the card.
  const bool director_only = get_bool(*record, "director_only");
  const bool has_route = !get_string(*record, "target_route").empty();
  // A mode in the record wins. Without one, only a director_only action with a route navigates; a
  // route alone leaves the card direct.
  if (!has(card, "execute_mode"))
    add_member(card, "execute_mode", has_route && director_only ? "navigate" : "direct");
  if (!has(card, "cost")) {
    if (const Value* cost_text = find(card, "cost_text")) add_member(card, "cost", Value(*cost_text));
  }
  apply_choice_time_cost(c, *record, card);
  // The default command is for plain survival actions. A record that is director_only or has a
  // route must bring its own command, or its card has none.
  if (!has(card, "command") && !director_only && !has_route) {
    // With room for the stamp it takes below (a braced list of two grows, copying both, at the stamp).
    Value command = Value::object();
    reserve_members(command, 4);
    add_member(command, "type", "survival.execute_action");
    add_member(command, "action_id", id);
    add_member(card, "command", std::move(command));
  }
  // The card is the record's own copy: its command is stamped where it lies.
  if (Value* cmd = find(card, "command"); cmd != nullptr && cmd->is_object()) {
    // The command needs a stamp of its own, because validate_command_context reads the command and
    // not the card around it.
    c.stamp(*cmd);
  } else {
    card.erase("command");
  }
  // Checked this late because state and execute_mode are settled only now. A card that cannot run
  // here must not carry a command.
  if (is_locked(card) || get_string(card, "execute_mode") == "navigate") card.erase("command");
  // Worked out from the lock, so an "enabled" in the record has no say.
  put(card, "enabled", !is_locked(card));
  if (!has(card, "disabled_reason")) add_member(card, "disabled_reason", "");
  return card;
}

// --- Quest card -----------------------------------------------------------------------

Value HomeActionBar::dynamic_cta(const Ctx& c, Value cta, bool& refused) const {
  // Tells a refusal apart from a cta passed through: on true the returned value is null and
  // quest_card makes no card.
  refused = false;
  const Value& candidates = array_ref(cta, "candidate_action_ids");
  // A cta that is not marked dynamic, or has no candidates, is returned as it came, with its own
  // action_id.
  if (!get_bool(cta, "dynamic_action_id") || candidates.empty()) return cta;
  if (get_string(cta, "preference", "by_material_availability") != "by_material_availability") {
    refused = true;
    return nullptr;
  }
  std::string chosen;
  std::string lock_reason;
  // First pass: the earliest candidate that the survival module offers unlocked. With candidates a
  // and b, a locked and b available, b is chosen and lock_reason stays empty.
  for (const Value& cand : candidates) {
    const Value* entry = c.survival_entry(as_string(cand));
    if (entry != nullptr && has(*entry, "state") && get_string(*entry, "state") != "locked") {
      chosen = as_string(cand);
      break;
    }
  }
  // Second pass, when none can be carried out: the first candidate whose record is open to the
  // active beat is shown locked, with the survival module's reason or, if that is empty, the
  // general one about materials.
  if (chosen.empty()) {
    for (const Value& cand : candidates) {
      const Value* record = _director.action_record(as_string(cand));
      if (record != nullptr && c.beat_scope_open(*record)) {
        chosen = as_string(cand);
        const Value* entry = c.survival_entry(chosen);
        lock_reason =
            entry != nullptr ? get_string(*entry, "disabled_reason", MATERIAL_SHORT) : MATERIAL_SHORT;
        if (lock_reason.empty()) lock_reason = MATERIAL_SHORT;
        break;
      }
    }
  }
  // Last resort: the first candidate, locked, so that the objective keeps a card even when neither
  // pass found one.
  if (chosen.empty()) {
    chosen = as_string(candidates.front());
    lock_reason = MATERIAL_SHORT;
  }
  // The move has to wait until here, because candidates was read out of cta and both passes used
  // it.
  Value out = std::move(cta);
  // Once the choice is made the dynamic keys go, and what is left reads like a cta with a fixed
  // action.
  out["action_id"] = chosen;
  out.erase("dynamic_action_id");
  out.erase("candidate_action_ids");
  out.erase("preference");
  // A command already in the cta keeps its other members and is only pointed at the chosen action;
  // without one a plain survival command is made.
  if (const Value* cmd = find(out, "command"); cmd != nullptr && cmd->is_object()) {
    Value copy = *cmd;
    copy["action_id"] = chosen;
    out["command"] = std::move(copy);
  } else {
    out["command"] = Value{{"type", "survival.execute_action"}, {"action_id", chosen}};
  }
  // Only the second and third pass set a reason, so a filled one means that the choice cannot be
  // carried out. The command prepared just above is then dropped again.
  if (!lock_reason.empty()) {
    out["state"] = "locked";
    out["type"] = "disabled";
    out["disabled_reason"] = lock_reason;
    out["cost_text"] = lock_reason;
    out.erase("command");
  }
  return out;
}

// Serves an objective whose action has no usable record, with the texts taken from the cta, then
// the objective, then a default.
Value HomeActionBar::fallback_quest_card(const Ctx& c, const Value& cta, const Value& objective) const {
  auto first = [](std::initializer_list<std::pair<const Value*, const char*>> options,
                  const std::string& def) {
    // Presence of the key decides, not its content: an empty title in the cta is taken as it is
    // and does not fall through to the objective.
    for (const auto& [dict, key] : options) {
      if (has(*dict, key)) return get_string(*dict, key);
    }
    return def;
  };
  const std::string route = get_string(cta, "target_route");
  std::string mode = get_string(cta, "execute_mode");
  if (mode.empty()) mode = route.empty() ? "direct" : "navigate";
  // Only navigation can work here, since this card is made without a command. One without a route
  // is shown locked, with the hint to use the page concerned.
  const bool available = mode == "navigate" && !route.empty();
  Value card{
      {"id", get_string(cta, "action_id")},
      {"icon_text", first({{&cta, "icon_text"}}, "事")},
      {"title", first({{&cta, "title"}, {&objective, "title"}}, "处理当前急事")},
      {"description", first({{&cta, "description"}, {&objective, "description"}}, "按当前任务继续往下做。")},
      {"cost", first({{&cta, "cost"}, {&objective, "progress_text"}}, "")},
      {"cost_text", first({{&cta, "cost_text"}, {&cta, "cost"}, {&objective, "progress_text"}}, "")},
      {"type", first({{&cta, "type"}}, "primary")},
      {"state", available ? "available" : "locked"},
      {"enabled", available},
      {"disabled_reason", available ? "" : FALLBACK_QUEST_LOCKED},
      {"execute_mode", mode},
      {"target_route", route},
      {"focus_id", get_string(cta, "focus_id")},
      {"params", get_dict(cta, "params")}};
  c.stamp(card);
  return card;
}

Value HomeActionBar::locked_quest_card(const Ctx& c, const Value* base, const Value& objective,
                                       const std::string& reason) const {
  // The base is copied, so a caller may pass the very card that it assigns the result to, as build
  // does.
  Value card = base != nullptr ? *base : fallback_quest_card(c, get_dict(objective, "cta"), objective);
  std::string title = get_string(objective, "title");
  if (title.empty()) title = get_string(card, "title", "主线任务");
  if (title.empty()) title = "主线任务";
  // The title becomes the quest's, so the player sees which task is waiting and not just which
  // chore is shut.
  card["title"] = title;
  lock_card(card, reason);
  // lock_card leaves this key alone, and a base from build_card may still say true.
  card["enabled"] = false;
  c.stamp(card);
  return card;
}

Value HomeActionBar::quest_card(const Ctx& c) const {
  const Chapter1QuestSystem* quests = _director.quest_system();
  if (quests == nullptr) return nullptr;
  // Once the first hour is complete, quests no longer put a card of their own on the bar.
  if (Chapter1ActionDirector::story_flag(c.state, Chapter1ActionDirector::FIRST_HOUR_FLAG)) return nullptr;
  // In the mainline the quest has a card only during task_active; in the story phases the bar
  // belongs to the story.
  if (get_string(c.context, "stage_source") == "mainline" &&
      get_string(c.context, "mainline_phase") != "task_active") {
    return nullptr;
  }
  if (get_bool(c.stage, "suppress_quest_cta") || get_bool(c.stage, "lock_rest")) return nullptr;
  // The quest snapshot's entry is read where it lies; only one worked out from the state is held.
  Value held;
  // objective is a reference on both ways, so held is declared outside the expression to keep a
  // worked-out objective alive until the method returns.
  const Value& objective = c.quest_section != nullptr
                               ? Chapter1QuestSystem::active_objective_ref(*c.quest_section)
                               : (held = _director.active_quest_objective(c.state, nullptr));
  if (!objective.is_object() || objective.empty()) return nullptr;

  // A closed gate does not hide the quest: it yields a locked card with the gate's reason. A gate
  // without "met" counts as open.
  const Value gate = quests->quest_activation_gate(c.state, get_string(objective, "id"));
  if (!get_bool(gate, "met", true))
    return locked_quest_card(c, nullptr, objective, get_string(gate, "reason"));

  bool refused = false;
  const Value cta = dynamic_cta(c, get_dict(objective, "cta"), refused);
  if (refused) return nullptr;
  const std::string action_id = get_string(cta, "action_id");
  if (action_id.empty()) return nullptr;

  Value card = build_card(c, action_id);
  if (card.is_null()) card = fallback_quest_card(c, cta, objective);
  // What the cta says wins over the action record, including its state, so the mode, command and
  // enabled flag have to be settled again below.
  for (const char* key : {"title", "description", "icon_text", "type", "state", "disabled_reason", "cost",
                          "cost_text", "target_route", "focus_id", "params"}) {
    if (const Value* v = find(cta, key)) card[key] = *v;
  }
  // The cta may bring just one of the two marks. Setting both keeps readers that look at either
  // state or type in agreement.
  const bool cta_locked = get_string(cta, "state") == "locked" || get_string(cta, "type") == "disabled";
  if (cta_locked) {
    card["state"] = "locked";
    card["type"] = "disabled";
  }
  const std::string route = get_string(card, "target_route");
  bool navigates = false;
  // A route other than village_home turns the card into navigation, even if the cta names a
  // different mode.
  if (!route.empty() && route != "village_home") {
    card["execute_mode"] = "navigate";
    navigates = true;
  } else if (has(cta, "execute_mode")) {
    card["execute_mode"] = cta["execute_mode"];
  }
  // The cta's command replaces the one build_card made. It is copied and then stamped, because cta
  // is const and its command has no stamp yet.
  if (!cta_locked && !navigates) {
    if (const Value* cmd = find(cta, "command"); cmd != nullptr && cmd->is_object()) {
      Value stamped = *cmd;
      c.stamp(stamped);
      card["command"] = std::move(stamped);
    }
  }
  c.stamp(card);
  // Needed again after build_card: the cta may have locked the card or given it a route, while the
  // record's command was still on it.
  if (is_locked(card) || get_string(card, "execute_mode") == "navigate") card.erase("command");
  if (!has(card, "cost") && has(card, "cost_text")) card["cost"] = card["cost_text"];
  card["enabled"] = !is_locked(card);
  return card;
}

// --- Pending event and pressure ----------------------------------------------------------

Value HomeActionBar::pending_event_bar(const Ctx& c) const {
  const Value& event = dict_ref(dict_ref(c.state, "chapter1_phase"), "pending_event");
  const std::string event_id = get_string(event, "id");
  Value bar = Value::array();
  for (const Value& option : array_ref(event, "options")) {
    // Options beyond the limit get no card; the order in the event's data decides which ones are
    // shown.
    if (bar.size() >= MAX_CARDS) break;
    if (!option.is_object()) continue;
    const std::string option_id = get_string(option, "id");
    const std::string cost = event_option_cost(event_id, option_id);
    // The event's id is part of the card's, as in "chapter1_liu_rent_pay_rent", so that an option
    // such as share_food, which several events have, gets a different id in each.
    Value card{{"id", "chapter1_" + event_id + "_" + option_id},
               {"icon_text", event_option_icon(event_id, option_id)},
               {"title", get_string(option, "title", EVENT_OPTION_TITLE)},
               {"description", shorten(get_string(option, "desc", EVENT_OPTION_DESC), 24)},
               {"cost", cost},
               {"cost_text", cost},
               {"type", bar.empty() ? "primary" : "secondary"},
               {"state", "available"},
               {"enabled", true},
               {"disabled_reason", ""},
               {"execute_mode", "direct"}};
    c.stamp(card);
    Value command{{"type", "chapter1.resolve_event"}, {"event_id", event_id}, {"choice_id", option_id}};
    // Both stamps are needed: the card's describes the bar it belongs to, the command's is the one
    // compared on execution.
    c.stamp(command);
    card["command"] = std::move(command);
    bar.push_back(std::move(card));
  }
  // Rest takes a place only if the options leave one, and it is shown locked until the event is
  // dealt with.
  if (bar.size() < MAX_CARDS) {
    static const Value after_event{{"lock_rest", true}, {"locked_rest_reason", REST_AFTER_EVENT}};
    static const Value no_survival = Value::array();
    Ctx rest_ctx{c.state, c.context, after_event, c.monthly, no_survival};
    Value rest = build_card(rest_ctx, REST_ID);
    if (!rest.is_null()) {
      lock_card(rest, REST_AFTER_EVENT);
      rest["enabled"] = false;
      bar.push_back(std::move(rest));
    }
  }
  return bar;
}

// --- The bar ------------------------------------------------------------------------------

Value HomeActionBar::build(const Value& state, const Value& survival_overview,
                           const Value& pending_story_gate) const {
  // The resolved context is a temporary that lives until this call returns, which is long enough
  // for the Ctx that refers to it.
  return build(state, _director.resolve_action_context(state), nullptr, survival_overview,
               pending_story_gate);
}

Value HomeActionBar::build(const Value& state, const Value& action_context, const Value* objective_action_ids,
                           const Value& survival_overview, const Value& pending_story_gate,
                           const Value* quest_section) const {
  // Static, as Ctx holds the stage by reference. An event's stage id has no record made for it, so
  // an empty stage is used instead of the fallback's.
  static const Value no_stage = Value::object();
  const bool pending_event = text_ref(action_context, "stage_source") == "pending_event";
  Ctx c{state,
        action_context,
        pending_event ? no_stage : _director.stage_record(get_string(action_context, "stage_id")),
        TimeProgressionSystem::monthly_active_from_state(state),
        array_ref(survival_overview, "actions"),
        quest_section};
  if (pending_event) return pending_event_bar(c);

  // Urgent survival cards: emergency actions the survival module offers now.
  auto offered_now = [](const Value& e) {
    // An entry without a state counts as available here; only an explicit lock takes it out.
    return get_bool(e, "deadlock_only") && get_string(e, "state", "available") != "locked";
  };
  const bool deadlock_open = std::any_of(c.survival.begin(), c.survival.end(), offered_now);
  // Critical days make the bar urgent outright. Otherwise an emergency offer must be open and
  // satiety or water be at 8 or less: satiety 8 is urgent, satiety 9 with 20 water is not. A
  // missing satiety counts as 30.
  bool urgency = get_int(state, "critical_days", 0) > 0;
  if (!urgency && deadlock_open) {
    urgency = get_int(state, "satiety", 30) <= URGENT_SUPPLY_AT ||
              WaterEconomyResolver::total_water(state) <= URGENT_SUPPLY_AT;
  }
  const bool story_bar = reads_story_gate(c.context);
  // Their cards are made only where the bar takes them (a card is the same
  // whenever it is made).
  auto urgent_cards = [&] {
    Value urgent = Value::array();
    for (const Value& e : c.survival) {
      if (!offered_now(e) || urgent.size() >= MAX_CARDS) continue;
      Value card = build_card(c, get_string(e, "id"));
      // An offer listed twice gives one card.
      if (!card.is_null() && !on_bar(urgent, get_string(card, "id"))) urgent.push_back(std::move(card));
    }
    return urgent;
  };

  Value bar = Value::array();
  // Silently drops null cards, cards beyond the limit and ids already present. The order of the
  // push calls is therefore the order of importance, and the first card made for an id keeps its
  // face.
  auto push = [&bar](Value card) {
    if (!card.is_null() && bar.size() < MAX_CARDS && !on_bar(bar, get_string(card, "id"))) {
      bar.push_back(std::move(card));
    }
  };
  // Ensures a rest card ends the bar; `reason` non-empty locks it.
  auto rest_step = [&](const std::string& reason) {
    // A rest card already on the bar is left as it is, so a reason given now would not lock it.
    if (on_bar(bar, REST_ID)) return;
    Value rest = build_card(c, REST_ID);
    if (rest.is_null()) return;
    if (!reason.empty()) {
      lock_card(rest, reason);
      rest["enabled"] = false;
    }
    // On a full bar the last card gives way: a, b, c, d becomes a, b, c, rest.
    if (bar.size() >= MAX_CARDS) bar.erase(bar.size() - 1);
    bar.push_back(std::move(rest));
  };

  if (story_bar) {
    Value story = build_card(c, STORY_ID);
    // Only an explicit available = false closes the gate; an empty gate leaves the story open.
    const bool gate_closed =
        has(pending_story_gate, "available") && !get_bool(pending_story_gate, "available", true);
    if (gate_closed) {
      if (!story.is_null()) {
        // The story card stays visible and tells in the gate's own words why it cannot be read
        // yet.
        lock_card(story, get_string(dict_ref(pending_story_gate, "mainline"), "body", STORY_GATE_DEFAULT));
        story["enabled"] = false;
      }
      push(std::move(story));
      // Stops at three cards so that rest finds the fourth place free and pushes nothing off.
      if (deadlock_open && bar.size() < 3) {
        for (Value& u : urgent_cards()) {
          if (bar.size() >= 3) break;
          push(std::move(u));
        }
      }
      // No reason is given, so nothing is added to lock rest while the story is shut. With an open
      // story, below, rest waits until it has been read.
      rest_step("");
    } else if (Value urgent = urgency && deadlock_open ? urgent_cards() : Value::array(); !urgent.empty()) {
      // Two urgent cards at most: with the story and rest they fill the four places, and the story
      // is not crowded out.
      for (size_t i = 0; i < urgent.size() && i < 2; ++i) push(std::move(urgent[i]));
      push(std::move(story));
      rest_step(REST_AFTER_STORY);
    } else {
      push(std::move(story));
      rest_step(REST_AFTER_STORY);
    }
    return bar;
  }

  // The urgent cards go on the bar once, here or after the stage's own, so they are moved there.
  if (urgency && deadlock_open) {
    // They go in before the quest card, because push refuses whatever comes after the bar is full.
    for (Value& u : urgent_cards()) push(std::move(u));
  }
  // Ahead of the stage's own actions: if the stage lists the same id, the loop below skips it and
  // the quest's wording stays.
  push(quest_card(c));
  // Filled only if the caller brought no list. It is declared out here because objective_ids may
  // refer to it until the end of the method.
  Value own_objective_ids;
  if (objective_action_ids == nullptr)
    own_objective_ids = _director.objective_action_ids_in_context(state, c.context, c.quest_section);
  const Value& objective_ids = objective_action_ids != nullptr ? *objective_action_ids : own_objective_ids;
  // Only a mainline context carries this id and a beat, so the gate check in the loop locks
  // nothing on other stages.
  const std::string active_quest = get_string(c.context, "active_quest_id");
  const Chapter1QuestSystem* quests = _director.quest_system();
  for (const Value& action : array_ref(c.stage, "actions")) {
    if (bar.size() >= MAX_CARDS) break;
    const std::string id = as_string(action);
    // Spares making a card that push would drop as a duplicate.
    if (on_bar(bar, id)) continue;
    Value card = build_card(c, id);
    if (card.is_null()) continue;
    // A quest's gate locks only an action its beat names: the stage's first
    // chore (the daily water, say) stands in as the objective's card, but a
    // quest waiting for its day must not keep the household from it.
    const Value* beat = _director.beat(get_string(c.context, "active_beat_id"));
    const bool named = beat != nullptr && kit::list_has_text(get_array(*beat, "objective_action_ids"), id);
    if (named && kit::list_has_text(objective_ids, id) && quests != nullptr && !active_quest.empty()) {
      // The brief supplies the title for the locked card. If the quest system has none for this
      // id, the card stays as built, and the gate is not asked.
      const Value brief = quests->quest_brief_by_id(state, active_quest);
      if (brief.is_object() && !brief.empty()) {
        const Value gate = quests->quest_activation_gate(state, active_quest);
        if (!get_bool(gate, "met", true))
          card = locked_quest_card(c, &card, brief, get_string(gate, "reason"));
      }
    }
    push(std::move(card));
  }
  // Without urgency the emergency offers come after the stage's own actions and fill only the
  // places left over.
  if (!urgency && deadlock_open && bar.size() < MAX_CARDS) {
    for (Value& u : urgent_cards()) push(std::move(u));
  }
  // A stage that lists rest and leaves it open is sure to show it if its card can be made, even
  // when the loop stopped on a full bar before reaching it; the last card then makes room.
  if (kit::list_has_text(array_ref(c.stage, "actions"), REST_ID) && !get_bool(c.stage, "lock_rest"))
    rest_step("");
  // A last resort, so the bar is not left empty as long as a rest card can be made.
  if (bar.empty()) rest_step("");

  // The pressure card never pushes off what the bar recommends (the objective's
  // own card, or a chore marked recommended): the warning repeats what those
  // cards already answer, and a beat whose card is gone points nowhere.
  // Its card is made only where it takes a place.
  const Pressure* pressure = bar.size() == MAX_CARDS ? pressure_of(state) : nullptr;
  if (pressure != nullptr) {
    // Searched from the end, where the less important cards stand. With the objective's card,
    // water, food and rest on the bar, rest is passed over and food gives way. If no card
    // qualifies, the warning is left out.
    for (size_t i = bar.size(); i-- > 0;) {
      const Value& card = bar[i];
      const bool recommended = get_bool(card, "recommended") || get_string(card, "state") == "recommended" ||
                               kit::list_has_text(objective_ids, get_string(card, "id"));
      if (get_string(card, "id") != REST_ID && !is_locked(card) && !recommended) {
        Value card_of_pressure = pressure_card(*pressure);
        c.stamp(card_of_pressure);
        // Replaced in place, so the bar keeps its length and order. card refers to this same slot
        // and now shows the new content, so the old card can no longer be read through it.
        bar[i] = std::move(card_of_pressure);
        break;
      }
    }
  }
  return bar;
}

}  // namespace tv
