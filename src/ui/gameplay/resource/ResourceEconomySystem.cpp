/*
 * Settles gathering trips and the household compost heap, and resets the gathering record when a
 * new day starts. A command is first turned into a numeric refusal code, which the checks and
 * previews translate into player-facing text and the gate reads hand out as it is. An accepted
 * command is then built into a set of effects that carries the whole changed `resource_economy`
 * section, so the stored state stays untouched. Only the in-place day start writes to the state
 * itself; the other day path returns a change like a command does. Both day paths share one
 * routine that clears usage, records newly discovered sources and lets manure accrue. The
 * collection reads at the end mostly forward to the source resolver, adding the profession bonuses
 * where rows are built.
 */
#include "ui/gameplay/resource/ResourceEconomySystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/core/RollBuffer.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

using namespace kit;

// A gathering takes one roll per yield source; the heap takes none.
const CommandTable<ResourceEconomySystem>& ResourceEconomySystem::command_table() {
  // Each row ties a command type to its check, build and preview. The preview receives the verdict
  // of the check, so it doesn't decide availability again.
  static const CommandTable<ResourceEconomySystem> table{
      {"resource.collect", &ResourceEconomySystem::check_collect, &ResourceEconomySystem::build_collect,
       &ResourceEconomySystem::preview_collect},
      {"resource.prepare_household_compost", &ResourceEconomySystem::check_compost,
       &ResourceEconomySystem::build_compost, &ResourceEconomySystem::preview_compost},
  };
  return table;
}

namespace {

// --- Player-facing texts -------------------------------------------------------
constexpr const char* COMPOST_DONE_TITLE = "肥堆已经备好";
constexpr const char* COMPOST_DONE_BODY = "院角的肥堆已经分层压实，不必重复搭架。";
constexpr const char* TOO_EARLY_TITLE = "时机未到";
constexpr const char* COMPOST_TOO_EARLY_BODY = "先把一家人的头一日活路稳住，明日再整理肥堆。";
constexpr const char* TIRED_TITLE = "体力不足";
constexpr const char* COMPOST_TIRED_BODY = "连残叶和草灰都翻不动，先缓一口气。";
constexpr const char* COMPOST_TITLE = "准备家庭肥堆";
constexpr const char* COMPOST_BODY = "清出院角，把日常残渣分层压实。";
constexpr const char* COMPOST_NARRATION_TITLE = "家庭肥堆备妥";
constexpr const char* COMPOST_NARRATION_BODY = "院角清出一块地，残叶、草灰和家中污物终于有处慢慢积肥。";
// This phrase stands word for word in the narration body above, as the gathering emphasis does in
// its own body; a change to either body has to keep its phrase.
constexpr const char* COMPOST_NARRATION_EMPHASIS = "慢慢积肥";
constexpr const char* COMPOST_RESULT_BODY = "肥堆已经备好，明日起会按庄中人口逐日积肥。";

constexpr const char* NO_ROUTE_TITLE = "没有这条采集路线";
constexpr const char* NO_ROUTE_BODY = "账页里找不到这处物资来源。";
// The number is the day in the source's `unlock` record, or 1 when that record names none.
constexpr const char* ROUTE_TOO_EARLY_BODY = "这条路线要到第%d日才会开放。";
constexpr const char* NO_HEAP_TITLE = "肥堆尚未备好";
constexpr const char* NO_HEAP_BODY = "先在今日劳作账里完成一次家庭堆肥准备。";
constexpr const char* NO_MANURE_TITLE = "暂无可收粪肥";
constexpr const char* NO_MANURE_BODY = "家中肥料还在积攒，等下一日再来翻看。";
constexpr const char* ELSEWHERE_TITLE = "应从对应经营系统取得";
constexpr const char* ELSEWHERE_BODY = "这项产出必须经过真实农田、工坊、远征或市场结算。";
constexpr const char* DONE_TODAY_TITLE = "今日已经采过";
constexpr const char* DONE_TODAY_BODY = "人手和近处物料都要缓一日再来。";
constexpr const char* USED_UP_TITLE = "今日次数已用完";
// Used only for sources allowing other than one trip a day; a source with a single daily trip gets
// the "done today" text instead.
constexpr const char* USED_UP_BODY = "这条活路今日已跑满%d趟，明日再来。";
constexpr const char* COLLECTED_TITLE = "已经收过";
constexpr const char* COLLECTED_BODY = "这份保证物资已经记入仓簿。";
constexpr const char* COLLECT_TIRED_BODY = "眼下没有力气走完这趟。";
constexpr const char* SHORT_TITLE = "物资不足";
constexpr const char* SHORT_BODY = "先把%s备齐再开工。";
constexpr const char* COLLECT_DEFAULT_TITLE = "采集物资";
constexpr const char* COLLECT_BODY = "按账页安排人手，把这批原料带回庄里。";
constexpr const char* COLLECT_NARRATION_TITLE = "采集归仓";
constexpr const char* COLLECT_NARRATION_BODY = "物资已经按数入仓，这条活路今天算是走通了。";
constexpr const char* COLLECT_NARRATION_EMPHASIS = "按数入仓";
constexpr const char* COLLECT_RESULT_TITLE = "采集完成";
constexpr const char* COLLECT_RESULT_BODY = "物资已入仓。";

constexpr const char* NOTICE_TITLE = "发现新来源 · %s";
// Stands in for a missing title in the notice's heading. The body has a default of its own,
// because there the title is the subject of a sentence.
constexpr const char* NOTICE_DEFAULT_SOURCE_TITLE = "新物资来源";
constexpr const char* NOTICE_BODY = "%s已经记进劳作账，打开来源页可查看用途和真实执行条件。";
constexpr const char* NOTICE_DEFAULT_BODY_TITLE = "这条来源";

// --- Ids -----------------------------------------------------------------------
constexpr const char* COLLECT = "resource.collect";
// The two channels under which gains are booked in the acquisition ledger: manure taken from the
// heap goes to the compost channel, every other gathering to this one.
constexpr const char* CHANNEL_GATHER = "gather";
constexpr const char* CHANNEL_COMPOST = "household_compost";

// One profession bonus: either of the two names earns it for all the listed items. `second` may be
// null when no other profession shares the bonus.
struct ProfessionRow {
  const char* first;   // label when any active member has it
  const char* second;  // the other profession of the same bonus
  std::vector<const char*> items;
};
const std::vector<ProfessionRow>& profession_rows() {
  static const std::vector<ProfessionRow> rows = {
      {"劳工", "工队", {"wood_bundle", "stone_chunk", "clay_lump"}},
      {"医师", "医者", {"wild_herbs"}},
      {"农师", nullptr, {"manure"}},
  };
  return rows;
}

// The groups of the population record that feed the compost heap; the daily manure is worked out
// from their sum.
const std::vector<const char*>& population_keys() {
  static const std::vector<const char*> keys = {"family", "refugees",  "workers",
                                                "guards", "craftsmen", "stewards"};
  return keys;
}

// --- Small helpers ---------------------------------------------------------------

bool clean_water_knowledge(const Value& state) {
  // Either record is enough: the completed node in the tech tree or the unlock flag. While neither
  // is there, a trip to the well costs one extra fuel.
  return list_has_text(array_ref(dict_ref(state, "tech_tree"), "completed_nodes"), "clean_water_knowledge") ||
         get_bool(dict_ref(state, "unlocks"), "tech_clean_water_knowledge");
}

// A refused gathering or heap also says "available" false, in a settle too.
Verdict blocked(std::string title, std::string body) {
  return with_leading(refusal(std::move(title), std::move(body)), Value{{"available", false}});
}

Value narration(const char* title, const char* body, const char* emphasis) {
  return Value{{"title", title}, {"body", body}, {"emphasis", words({emphasis})}};
}

}  // namespace

ResourceEconomySystem::ResourceEconomySystem(const Value& resource_sources, const Value& squad_config)
    : _resolver(resource_sources.is_object() ? resource_sources : Value::object()) {
  // Professions come from the configuration and are kept by member id, so a state needs to name
  // only the ids of its active members.
  for (const Value& member : array_ref(squad_config, "members")) {
    if (!member.is_object()) continue;
    _professions[text_of(get_value(member, "id"))] = text_of(get_value(member, "profession"));
  }
  // What is stored below are positions in this list, so they hold only while the resolver's list
  // keeps its order and size.
  const Value& sources = _resolver.sources();
  for (size_t i = 0; i < sources.size(); ++i) {
    const Value& source = sources[i];
    if (!source.is_object() || !ResourceSourceResolver::is_gathering(source)) continue;
    // Several sources may share one execution id and are then gathered by one command. Their
    // positions are kept in list order, which makes the first one the primary: it alone sets the
    // cost, the unlocking and the repeat rule, while all of them yield.
    _command_sources[ResourceSourceResolver::execution_source_id(source)].push_back(i);
  }
}

// --- Profession bonus and cost ----------------------------------------------------------

Value ResourceEconomySystem::profession_bonus_map(const Value& state) const {
  std::vector<std::string> active;
  for (const Value& id : array_ref(dict_ref(state, "squad"), "active_member_ids")) {
    const auto it = _professions.find(text_of(id));
    // A member missing from the configuration counts as having no profession. The empty text
    // matches no row, since the names in the table are not empty.
    active.push_back(it != _professions.end() ? it->second : "");
  }
  auto has_profession = [&active](const char* p) {
    return p != nullptr && std::find(active.begin(), active.end(), p) != active.end();
  };
  Value out = Value::object();
  for (const ProfessionRow& row : profession_rows()) {
    // The first name wins when both are present, and the bonus doesn't add up: a party with one 劳工
    // and one 工队 still gets +1 on wood, labelled 劳工.
    const char* label = has_profession(row.first)    ? row.first
                        : has_profession(row.second) ? row.second
                                                     : nullptr;
    if (label == nullptr) continue;
    for (const char* item : row.items) out[item] = Value{{"bonus", 1}, {"label", label}};
  }
  return out;
}

Value ResourceEconomySystem::effective_cost(const Value& state, const Value& primary) const {
  // Works on its own value, so the extra fuel never reaches the configured source. A stored fuel
  // cost of 1 becomes 2, and a cost without fuel gains an entry of 1.
  Value cost = get_dict(primary, "cost");
  if (get_string(primary, "id") == WELL_SOURCE && !clean_water_knowledge(state)) {
    // Without clean-water knowledge the well water has to be boiled.
    Value& items = ensure_dict(cost, "items");
    items["fuel"] = get_int(items, "fuel", 0) + 1;
  }
  return cost;
}

// --- Checks, previews and builds ---------------------------------------------------------

ResourceEconomySystem::Collect ResourceEconomySystem::collect_check(const Value& state,
                                                                    const Value& command) const {
  Collect c;
  const std::string source_id = get_string(command, "source_id");
  // An empty id is treated as unknown even if some source was grouped under an empty execution id.
  if (const auto it = _command_sources.find(source_id); !source_id.empty() && it != _command_sources.end()) {
    c.sources.reserve(it->second.size());
    for (const size_t i : it->second) c.sources.push_back(&_resolver.sources()[i]);
  }
  // With no route, `primary` is not set here and the cost stays empty; `build_collect` tests for
  // that null before it reads the primary.
  if (c.sources.empty()) {
    c.verdict = blocked(NO_ROUTE_TITLE, NO_ROUTE_BODY);
    return c;
  }
  c.primary = c.sources[0];
  c.verdict = primary_verdict(state, command, *c.primary, c.cost);
  return c;
}

// Looks up once what the checks of many commands share. The day and the energy are read at this
// moment, so the holder fits only the state as it stands now.
ResourceEconomySystem::GateReads::GateReads(const Value& state)
    : today(TimeProgressionSystem::absolute_day_from_state(state)),
      section(dict_ref(state, "resource_economy")),
      inventory(dict_ref(state, "inventory")),
      energy(get_int(state, "energy", 0)) {}

// For a single command: the shared reads are made on the spot and dropped afterwards.
int64_t ResourceEconomySystem::primary_refusal(const Value& state, std::string_view source_id,
                                               const Value& primary, Value* cost) const {
  return primary_refusal(state, GateReads(state), source_id, primary, cost);
}

int64_t ResourceEconomySystem::primary_refusal(const Value& state, const GateReads& reads,
                                               std::string_view source_id, const Value& primary,
                                               Value* cost) const {
  // The source's own unlocking and repeat, noted once when it is the list's own.
  using Notes = ResourceSourceResolver::SourceNotes;
  // The notes are worked out ahead for the resolver's own entries. A source that has none takes
  // the slower road, here and for the repeat rule below, and both roads must give the same answer.
  const Notes* notes = _resolver.notes_for(primary);
  if (notes != nullptr
          ? !ResourceSourceResolver::unlocked_on(*notes, dict_ref(state, "story_flags"), reads.today)
          : !_resolver.is_unlocked_on(state, primary, reads.today))
    return 1;
  // Read in place: every read below falls back to the same value the defaults pass would store.
  const Value& section = reads.section;
  // The heap's source has two conditions of its own: the heap must be prepared, and some manure
  // must be waiting. They come before the repeat rule, so an empty heap is named as the reason
  // even when today's trip is used up too.
  if (source_id == MANURE_SOURCE) {
    if (!get_bool(section, "household_compost_prepared")) return 2;
    if (get_int(section, "pending_household_manure") <= 0) return 3;
  }
  bool daily = false;
  bool once = false;
  int64_t times = 1;
  if (notes != nullptr) {
    daily = notes->repeat == Notes::Repeat::Daily;
    once = notes->repeat == Notes::Repeat::Once;
    times = notes->daily_times;
  } else {
    // A source without a `repeat` entry counts as "once", the same fallback `build_collect` uses
    // when it records the trip. If the two differed, such a source would be checked by one rule
    // and recorded by another.
    const std::string_view repeat = text_ref(primary, "repeat", "once");
    daily = repeat == "daily";
    once = repeat == "once";
    times = ResourceSourceResolver::daily_times(primary);
  }
  // Any other repeat word marks goods that gathering doesn't hand out, and the refusal points the
  // player to the system that does.
  if (!daily && !once) return 4;
  // The count is taken as stored, without looking at `last_reset_day`, so the day's reset must
  // have run before this reads right. With three trips allowed, a count of 2 passes and a count of
  // 3 gives code 6; with one trip allowed, a count of 1 gives code 5.
  if (daily && get_int(dict_ref(section, "daily_source_usage"), source_id) >= times)
    return times == 1 ? 5 : 6;
  if (once && list_has_text(array_ref(section, "collected_once"), source_id)) return 7;
  const Value& inventory = reads.inventory;
  // A caller that hands `cost` gets the effective cost written there, but only once all checks
  // above have passed. After codes 1 to 7 it is left as it was.
  if (cost != nullptr) {
    *cost = effective_cost(state, primary);
    // Codes from `SHORT_OF` up tell what is lacking: the value itself means energy, and `SHORT_OF`
    // plus n means the nth item of the cost. If the second item is the first one short, the code
    // is `SHORT_OF + 2`.
    if (reads.energy < get_int(*cost, "energy", 0)) return SHORT_OF;
    int64_t at = 0;
    for (const auto& [item, count] : dict_ref(*cost, "items").items()) {
      ++at;
      if (get_int(inventory, item) < as_int(count)) return SHORT_OF + at;
    }
    return 0;
  }
  // The same checks read off the stored cost, the boiling's fuel added as
  // effective_cost adds it (after the stored items when they name none).
  const Value& stored = dict_ref(primary, "cost");
  // This branch must give the same codes as the one above, position included, since gate readers
  // compare its answers while the settle uses the other. A change to `effective_cost` has to be
  // repeated here.
  if (reads.energy < get_int(stored, "energy", 0)) return SHORT_OF;
  const bool boil = text_ref(primary, "id") == WELL_SOURCE && !clean_water_knowledge(state);
  const Value& items = dict_ref(stored, "items");
  int64_t at = 0;
  for (const auto& [item, count] : items.items()) {
    ++at;
    // If the well's stored cost is one fuel and boiling is needed, two must be in hand. Other
    // items keep their stored count.
    const int64_t need = boil && item == "fuel" ? get_int(items, "fuel", 0) + 1 : as_int(count);
    if (get_int(inventory, item) < need) return SHORT_OF + at;
  }
  // The boiling fuel is no stored item here, so it takes the place after the last one. With two
  // stored items that is `SHORT_OF + 3`, the position `effective_cost` gives it by adding it at
  // the end.
  if (boil && !has(items, "fuel") && get_int(inventory, "fuel") < 1) return SHORT_OF + at + 1;
  return 0;
}

Verdict ResourceEconomySystem::primary_verdict(const Value& state, const Value& command, const Value& primary,
                                               Value& cost) const {
  const std::string source_id = get_string(command, "source_id");
  const int64_t refused = primary_refusal(state, source_id, primary, &cost);
  // The cases mirror the codes of `primary_refusal`; a new code there needs its text here. One
  // that matches neither a case nor a cost item would fall through to the end and count as
  // accepted.
  switch (refused) {
    case 0:
      return {};
    case 1:
      return blocked(TOO_EARLY_TITLE,
                     fmt(ROUTE_TOO_EARLY_BODY, get_int(dict_ref(primary, "unlock"), "day", 1)));
    case 2:
      return blocked(NO_HEAP_TITLE, NO_HEAP_BODY);
    case 3:
      return blocked(NO_MANURE_TITLE, NO_MANURE_BODY);
    case 4:
      return blocked(ELSEWHERE_TITLE, ELSEWHERE_BODY);
    case 5:
      return blocked(DONE_TODAY_TITLE, DONE_TODAY_BODY);
    case 6:
      return blocked(USED_UP_TITLE, fmt(USED_UP_BODY, ResourceSourceResolver::daily_times(primary)));
    case 7:
      return blocked(COLLECTED_TITLE, COLLECTED_BODY);
    case SHORT_OF:
      return blocked(TIRED_TITLE, COLLECT_TIRED_BODY);
    default:
      break;
  }
  // Turns the position back into an item by walking the cost in the same order in which it was
  // checked: `SHORT_OF + 2` stops at the second entry. This works because `cost` is the very
  // record the check filled.
  int64_t at = SHORT_OF;
  for (const auto& [item, count] : dict_ref(cost, "items").items()) {
    if (++at == refused) return blocked(SHORT_TITLE, fmt(SHORT_BODY, PlayerFacingNames::name_of(item)));
  }
  return {};
}

// A refused preview is the whole blocked record, "success" false included.
Value ResourceEconomySystem::collect_preview_of(const Verdict& verdict, const Value* primary) {
  // A set verdict is a refusal, and an empty one means the command may go ahead. In this branch
  // `primary` is read without a test, so a caller may pass null only together with a refusal.
  if (!verdict) {
    Value out = Value::object();
    reserve_members(out, 2);
    add_member(out, "title", get_string(*primary, "title", COLLECT_DEFAULT_TITLE));
    add_member(out, "body", COLLECT_BODY);
    return out;
  }
  Value words_of = refused_preview(*verdict);
  Value out = Value::object();
  reserve_members(out, words_of.size() + 1);
  // `success` goes in first, and the words of the refusal follow in their own order.
  add_member(out, "success", false);
  for (auto& [key, value] : words_of.items()) add_member(out, key, std::move(value));
  return out;
}

Verdict ResourceEconomySystem::check_collect(const Value& state, const Value& command) const {
  // The checks read the primary source alone, which the resolver finds in place.
  const std::string source_id = get_string(command, "source_id");
  // `collect_check` finds its primary through `_command_sources` instead. Both lookups must name
  // the same source, or the check and the build would follow different rules.
  const Value* primary = source_id.empty() ? nullptr : _resolver.primary_source(source_id);
  if (primary == nullptr) return blocked(NO_ROUTE_TITLE, NO_ROUTE_BODY);
  Value cost;
  return primary_verdict(state, command, *primary, cost);
}

Value ResourceEconomySystem::preview_collect(const Value& state, const Value& command,
                                             const Verdict& verdict) const {
  if (verdict) return collect_preview_of(verdict, nullptr);
  // The verdict handed in doesn't carry the source, so it is looked up again for its title. An
  // accepted verdict implies that the route exists, which `collect_preview_of` relies on.
  const Collect c = collect_check(state, command);
  return collect_preview_of(verdict, c.primary);
}

int64_t ResourceEconomySystem::compost_refusal(const Value& state) const {
  // Read in place: the defaults pass stores this same reading (false when missing).
  if (get_bool(dict_ref(state, "resource_economy"), "household_compost_prepared", false)) return 1;
  if (TimeProgressionSystem::absolute_day_from_state(state) < COMPOST_DAY) return 2;
  if (get_int(state, "energy", 0) < COMPOST_ENERGY) return 3;
  return 0;
}

Verdict ResourceEconomySystem::check_compost(const Value& state, const Value& /*command*/) const {
  // The numbers are those of `compost_refusal`, which `collection_heap_read` also gives out
  // unchanged.
  switch (compost_refusal(state)) {
    case 1:
      return blocked(COMPOST_DONE_TITLE, COMPOST_DONE_BODY);
    case 2:
      return blocked(TOO_EARLY_TITLE, COMPOST_TOO_EARLY_BODY);
    case 3:
      return blocked(TIRED_TITLE, COMPOST_TIRED_BODY);
    default:
      return {};
  }
}

Value ResourceEconomySystem::preview_compost(const Value& /*state*/, const Value& /*command*/,
                                             const Verdict& verdict) const {
  if (verdict) return collect_preview_of(verdict, nullptr);
  return Value{{"title", COMPOST_TITLE}, {"body", COMPOST_BODY}};
}

// --- Protocol -----------------------------------------------------------------------------

std::vector<Value> ResourceEconomySystem::preview_each(const Value& state,
                                                       const std::vector<const Value*>& commands) const {
  // Gives one preview per command, in the order of the commands. Gatherings are handled here
  // directly, and any other type goes through the ordinary `preview`.
  std::vector<Value> out;
  out.reserve(commands.size());
  // A gate reads only the primary (first) source of its command, found once by the resolver: nothing copied.
  for (const Value* command : commands) {
    if (text_ref(*command, "type") != COLLECT) {
      out.push_back(preview(state, *command));
      continue;
    }
    const std::string source_id = get_string(*command, "source_id");
    const Value* primary = source_id.empty() ? nullptr : _resolver.primary_source(source_id);
    Verdict verdict;
    if (primary == nullptr) {
      verdict = blocked(NO_ROUTE_TITLE, NO_ROUTE_BODY);
    } else {
      Value cost;
      verdict = primary_verdict(state, *command, *primary, cost);
    }
    // `primary` is null only when the verdict above is a refusal, so the preview doesn't read it
    // in that case.
    out.push_back(row_preview(verdict, collect_preview_of(verdict, primary)));
  }
  return out;
}

Value ResourceEconomySystem::build_compost(const Value& state, const Value& /*command*/,
                                           Value& /*rolls*/) const {
  // The change is the whole section, not just the fields that differ, so it starts from the stored
  // one with its defaults filled in.
  Value section = ensure_state_defaults(get_value(state, "resource_economy", Value::object()));
  section["household_compost_prepared"] = true;
  // The first manure accrues at the next day settlement.
  section["last_manure_generated_day"] = TimeProgressionSystem::absolute_day_from_state(state);
  Value effects = Value::object();
  // The same amount `compost_refusal` demands, so an accepted preparation can't take the energy
  // below zero.
  effects["resource_change"] = Value{{"energy", -COMPOST_ENERGY}};
  effects["time_change"] = Value{{"shichen", 1}};
  effects["resource_economy_change"] = std::move(section);
  effects["daily_action"] = "prepare_household_compost";
  effects["narration"] =
      narration(COMPOST_NARRATION_TITLE, COMPOST_NARRATION_BODY, COMPOST_NARRATION_EMPHASIS);
  Value result = Value{{"success", true}, {"title", COMPOST_NARRATION_TITLE}, {"body", COMPOST_RESULT_BODY}};
  return accepted(std::move(effects), std::move(result));
}

Value ResourceEconomySystem::build_collect(const Value& state, const Value& command, Value& rolls) const {
  // The check runs again because the build needs its by-products: the primary, the sources that
  // yield, and the effective cost with any boiling fuel included.
  const Collect check = collect_check(state, command);
  static const Value no_route = Value::object();
  const Value& primary = check.primary != nullptr ? *check.primary : no_route;
  const std::string source_id = get_string(command, "source_id");
  const bool manure = source_id == MANURE_SOURCE;
  Value section = ensure_state_defaults(get_value(state, "resource_economy", Value::object()));
  Value change = Value::object();
  if (manure) {
    // Takes all the manure that is waiting and empties the store in the same change, so it can't
    // be collected twice. No roll is used and no profession bonus is added here, as that bonus was
    // already counted when the manure accrued.
    change["manure"] = get_int(section, "pending_household_manure");
    section["pending_household_manure"] = 0;
  }
  // Costs go in first as negative amounts, so that a yield of the same item is added to them. A
  // trip that costs 1 fuel and brings 3 leaves a change of +2.
  for (const auto& [item, count] : dict_ref(check.cost, "items").items()) change[item] = -as_int(count);

  if (!manure) {
    const Value bonuses = profession_bonus_map(state);
    for (const Value* source_at : check.sources) {
      const Value& source = *source_at;
      const Value& yield = dict_ref(source, "yield");
      const int64_t minimum = get_int(yield, "min", 0);
      // A maximum below the minimum is raised to it, which makes the yield fixed and keeps the
      // bounds of the clamp in order.
      const int64_t maximum = std::max(minimum, get_int(yield, "max", minimum));
      // The roll is taken before the item id is tested. A source without an item still uses up its
      // roll, so the sources after it keep theirs.
      const double roll = RollBuffer::take(rolls, 0.0);
      const int64_t span = std::max<int64_t>(1, maximum - minimum + 1);
      // Spreads the roll evenly over the whole numbers of the range. With a minimum of 2 and a
      // maximum of 4 the span is 3; a roll of 0.5 gives 2 + floor(1.5) = 3. A roll of exactly 1.0
      // would give 5, which the clamp brings back to 4.
      int64_t amount = minimum + static_cast<int64_t>(std::floor(roll * static_cast<double>(span)));
      amount = std::clamp(amount, minimum, maximum);
      const std::string item = get_string(source, "item_id");
      if (item.empty()) continue;
      // Bonuses come after the clamp and may lift the amount above the source's maximum. They are
      // added per source, so two sources of wood in one command each get the profession's +1.
      amount += get_int(dict_ref(bonuses, item), "bonus", 0);
      amount += ResourceSourceResolver::item_yield_bonus(state, source);
      change[item] = get_int(change, item, 0) + amount;
    }
  }

  Value& usage = ensure_dict(section, "daily_source_usage");
  // Counted for every gathering, though the refusal check reads the count for daily sources only.
  usage[source_id] = get_int(usage, source_id, 0) + 1;
  if (get_string(primary, "repeat", "once") == "once") {
    // Adding this list to the section may move its other members, so `usage` must not be used from
    // here on.
    Value& once = ensure_array(section, "collected_once");
    if (!list_has_text(once, source_id)) once.push_back(source_id);
  }

  Value ledger = Value::object();
  const char* channel = manure ? CHANNEL_COMPOST : CHANNEL_GATHER;
  for (const auto& [item, amount] : change.items()) {
    // Only net gains are booked. Goods spent on the trip are left out, and an item both spent and
    // gained appears with its difference.
    if (as_int(amount) > 0) ledger[item] = Value{{channel, as_int(amount)}};
  }
  const int64_t hours = get_int(check.cost, "hours", 0);
  const std::string title = get_string(primary, "title");

  // Room first: a record that grows copies what it holds (the section among them).
  Value effects = Value::object();
  // Seven is the largest number of members written below, the optional `time_change` included.
  reserve_members(effects, 7);
  effects["inventory_change"] = std::move(change);
  effects["acquisition_ledger_change"] = std::move(ledger);
  effects["resource_change"] = Value{{"energy", -get_int(check.cost, "energy", 0)}};
  effects["resource_economy_change"] = std::move(section);
  effects["daily_action"] = source_id;
  Value story = narration(COLLECT_NARRATION_TITLE, COLLECT_NARRATION_BODY, COLLECT_NARRATION_EMPHASIS);
  if (!title.empty()) story["title"] = title;
  effects["narration"] = std::move(story);
  // A trip without hours leaves the clock entry out altogether instead of writing a zero.
  if (hours > 0) effects["time_change"] = Value{{"shichen", hours}};
  Value result = Value{{"success", true},
                       {"title", title.empty() ? std::string(COLLECT_RESULT_TITLE) : title},
                       {"body", COLLECT_RESULT_BODY}};
  return accepted(std::move(effects), std::move(result));
}

namespace {

// The section's defaults filled on a copy the caller hands over.
Value with_defaults(Value out) {
  // Containers are repaired only when they hold the wrong type; a missing one stays missing. Code
  // that writes to them therefore calls `ensure_dict` or `ensure_array` first.
  for (const char* key : {"daily_source_usage", "acquisition_ledger"}) {
    if (Value* v = find(out, key); v != nullptr && !v->is_object()) *v = Value::object();
  }
  for (const char* key : {"collected_once", "known_source_ids", "new_source_notices"}) {
    if (Value* v = find(out, key); v != nullptr && !v->is_array()) *v = Value::array();
  }
  // The plain fields are always written, so a section without them gets day 1, no heap, no manure
  // and generation day 0. A negative store of manure is raised to 0.
  out["last_reset_day"] = get_int(out, "last_reset_day", 1);
  out["household_compost_prepared"] = get_bool(out, "household_compost_prepared", false);
  out["pending_household_manure"] = std::max<int64_t>(0, get_int(out, "pending_household_manure", 0));
  out["last_manure_generated_day"] = get_int(out, "last_manure_generated_day", 0);
  return out;
}

// An id's length and its first and last four bytes: ids that differ here are different.
uint64_t id_mark(std::string_view id) {
  // Ids shorter than four bytes are copied whole into both halves, and the zeroed rest keeps the
  // result defined.
  const size_t n = std::min<size_t>(4, id.size());
  uint32_t head = 0;
  uint32_t tail = 0;
  std::memcpy(&head, id.data(), n);
  std::memcpy(&tail, id.data() + id.size() - n, n);
  // Equal marks don't prove equal ids: "wood_north_path" and "wood_south_path" share their length,
  // "wood" and "path". The caller has to compare the full text after a match.
  return (static_cast<uint64_t>(head) << 32 | tail) ^ (static_cast<uint64_t>(id.size()) << 56);
}

// The stored section copied for a new day: yesterday's usage is dropped, so
// it is not copied; its key keeps its place.
Value copy_for_new_day(const Value& stored) {
  // A stored value that is no object becomes an empty record without defaults, as
  // `ensure_state_defaults` does; `start_day` then adds what it needs.
  if (!stored.is_object()) return Value::object();
  Value copy = Value::object();
  reserve_members(copy, stored.size());
  for (const auto& [key, value] : stored.items()) {
    add_member(copy, key, key == "daily_source_usage" ? Value::object() : value);
  }
  return with_defaults(std::move(copy));
}

}  // namespace

// --- Daily step --------------------------------------------------------------------------------

Value ResourceEconomySystem::daily_effects(const Value& state, const Value& /*balance*/) const {
  // Read where it lies: a day already reset copies nothing, and the section is
  // copied once (with its defaults) when it is not.
  const Value* held = find(state, "resource_economy");
  static const Value none = Value::object();
  const Value& stored = held != nullptr ? *held : none;
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(state);
  // A missing section or day counts as reset on day 1. On day 1 nothing happens then, and on any
  // other day a new section is built.
  const int64_t last_reset = stored.is_object() ? get_int(stored, "last_reset_day", 1) : 1;
  // The empty object means that there is nothing to change, so a second call on the same day has
  // no effect once the first change is stored.
  if (last_reset == today) return Value::object();
  Value section = copy_for_new_day(stored);
  start_day(section, state, today);
  return Value{{"resource_economy_change", std::move(section)}};
}

std::optional<bool> ResourceEconomySystem::start_day_in_place(Value& state) const {
  Value* held = find(state, "resource_economy");
  // Without a stored object there is nothing to write into, and the caller has to take the way
  // through `daily_effects`.
  if (held == nullptr || !held->is_object()) return std::nullopt;  // built whole through the change
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(state);
  if (get_int(*held, "last_reset_day", 1) == today) return false;
  // As the copy for a new day leaves it (the change's defaults then change
  // nothing), without copying the ledger and freeing the old one.
  *held = with_defaults(std::move(*held));
  start_day(*held, state, today);
  return true;
}

// Called by both day paths, after each has found that the day isn't reset yet. In the in-place
// path `section` is part of `state`, so reading it through `state` shows the changes made so far;
// in the other path it shows the stored section.
void ResourceEconomySystem::start_day(Value& section, const Value& state, int64_t today) const {
  section["daily_source_usage"] = Value::object();
  // This is the mark both day paths test, and it keeps the manure and the notices below from being
  // added twice in one day.
  section["last_reset_day"] = today;

  // Both lists made before either is held: adding the second may move the first.
  ensure_array(section, "known_source_ids");
  ensure_array(section, "new_source_notices");
  Value& known = *find(section, "known_source_ids");
  Value& notices = *find(section, "new_source_notices");
  // Known ids are looked up first: most sources were found long ago, and
  // whether a source is found does not change what is already known.
  // Each known id (an entry that is not text as its text, as the list's
  // lookup reads it) is marked once by its length and ends, so a lookup
  // compares whole ids only where the marks agree.
  const Value::array_t& known_list = known.get_ref<const Value::array_t&>();
  // Holds the text of entries that aren't strings. It is complete before any view is taken and
  // doesn't grow later, so views into it stay good; ids added below are strings and need no place
  // here.
  std::vector<std::string> known_texts;
  for (const Value& entry : known_list) {
    if (!entry.is_string()) known_texts.push_back(text_of(entry));
  }
  std::vector<uint64_t> marks;
  std::vector<std::string_view> known_ids;
  // The views point into the list: taken again whenever an added id moves it.
  const auto take_ids = [&] {
    // `marks` and `known_ids` run in parallel, and an index in one must mean the same entry in the
    // other. They are always cleared and extended together.
    marks.clear();
    known_ids.clear();
    marks.reserve(known_list.size() + 8);
    known_ids.reserve(known_list.size() + 8);
    size_t text_at = 0;
    // `text_at` advances only on entries that aren't strings, matching the order in which
    // `known_texts` was filled.
    for (const Value& entry : known_list) {
      const std::string_view id =
          entry.is_string() ? std::string_view(entry.get_ref<const std::string&>()) : known_texts[text_at++];
      marks.push_back(id_mark(id));
      known_ids.push_back(id);
    }
  };
  take_ids();
  const auto is_known = [&](const std::string& id, uint64_t mark) {
    for (auto at = std::find(marks.begin(), marks.end(), mark); at != marks.end();
         at = std::find(at + 1, marks.end(), mark)) {
      if (known_ids[static_cast<size_t>(at - marks.begin())] == id) return true;
    }
    return false;
  };
  std::vector<const std::string*> found;
  for (const Value& entry : _resolver.sources()) {
    if (!entry.is_object()) continue;
    const Value* id_value = find(entry, "id");
    if (id_value == nullptr || !id_value->is_string()) continue;
    const std::string& id = id_value->get_ref<const std::string&>();
    if (id.empty()) continue;
    const uint64_t mark = id_mark(id);
    // A second record with an id added earlier in this loop is already known here, so one id gives
    // one notice at most.
    if (is_known(id, mark) || !_resolver.is_discovered(state, entry)) continue;
    // Has to be asked before the id is added. A full list moves its strings as it grows, and views
    // of short strings, whose text may lie inside the string object, would then point to freed
    // memory.
    const bool moves = known_list.size() == known_list.capacity();
    known.push_back(id);
    // Points at the id inside the resolver's list, which this method doesn't change, so the
    // pointer lasts until the notices are written.
    found.push_back(&id);
    if (moves) {
      take_ids();
    } else {
      marks.push_back(mark);
      known_ids.push_back(id);  // a view of the source's id, which stays put
    }
  }
  // Each notice goes in first and the list keeps its newest MAX_NOTICES: of
  // the day's finds only the last ones can stay, so only they are written.
  static const Value no_source = Value::object();
  const size_t kept = std::min(found.size(), static_cast<size_t>(std::max<int64_t>(0, MAX_NOTICES)));
  // Skips the finds that would be pushed out again at once. With five finds and room for three, it
  // would start at index 2 and write the last three.
  for (size_t i = found.size() - kept; i < found.size(); ++i) {
    const std::string& id = *found[i];
    // The first record of that id, as a lookup by id finds it; read where it lies.
    const Value* first = &no_source;
    for (const Value& entry : _resolver.sources()) {
      // The record that was discovered may be a later one with the same id; the notice still takes
      // its words from the first.
      if (entry.is_object() && text_ref(entry, "id") == id) {
        first = &entry;
        break;
      }
    }
    const Value& source = *first;
    // A fresh record of five distinct keys, room made first: a growing record copies its members.
    Value notice = Value::object();
    reserve_members(notice, 5);
    add_member(notice, "source_id", id);
    add_member(notice, "title", fmt(NOTICE_TITLE, get_string(source, "title", NOTICE_DEFAULT_SOURCE_TITLE)));
    // The general sentence is used only when the source has no hint entry at all.
    const Value* hint = find(source, "discovery_hint");
    add_member(notice, "body",
               hint != nullptr ? text_of(*hint)
                               : fmt(NOTICE_BODY, get_string(source, "title", NOTICE_DEFAULT_BODY_TITLE)));
    add_member(notice, "item_id", get_string(source, "item_id"));
    add_member(notice, "day", today);
    // Each notice goes to the front, so the day's last find ends up first and the trimming below
    // removes the oldest from the back.
    notices.insert(notices.begin(), std::move(notice));
  }
  while (static_cast<int64_t>(notices.size()) > MAX_NOTICES) notices.erase(notices.end() - 1);

  // The second test keeps a heap prepared today from yielding today. Manure is added once per call
  // however many days have passed, so a jump from day 5 to day 8 brings one share, not three.
  if (get_bool(section, "household_compost_prepared") &&
      get_int(section, "last_manure_generated_day") < today) {
    const Value& population = dict_ref(state, "population");
    int64_t people = 0;
    // A negative count is taken as zero, so it can't reduce the share of the other groups.
    for (const char* key : population_keys()) people += std::max<int64_t>(0, get_int(population, key));
    const int64_t bonus = get_int(dict_ref(profession_bonus_map(state), "manure"), "bonus", 0);
    // Adds to what is still waiting, so uncollected manure builds up. The division drops the
    // remainder: 19 people give 4, or `MANURE_MINIMUM` if that is larger, and the profession bonus
    // is added on top of either.
    section["pending_household_manure"] =
        get_int(section, "pending_household_manure") + std::max<int64_t>(MANURE_MINIMUM, people / 4) + bonus;
    section["last_manure_generated_day"] = today;
  }
}

// --- Read model and section ---------------------------------------------------------------------

const SectionReads& ResourceEconomySystem::overview_reads() const {
  // The raw rows: the day, the flags, the goods, the gathering record and the
  // party (the professions' bonus).
  static const SectionReads reads =
      section_reads({"story_flags", "inventory", "market", "resource_economy", "squad"}, {&clock_reads()});
  return reads;
}

// Narrows the wide `market` read. The overview counts as touched by the market only when
// `overview_watch_holds` finds a difference in the part that `overview_watch` kept.
const SectionReads& ResourceEconomySystem::overview_watched() const {
  // Of the market the store's rows read the stock alone; most taps move the purse.
  static const SectionReads watched = {"market"};
  return watched;
}

Value ResourceEconomySystem::overview_watch(const Value& state) const {
  // `overview_watch_holds` has to read this same path; otherwise it would compare two different
  // things and the rows could go stale.
  return value_ref(dict_ref(state, "market"), "material_stock");
}

bool ResourceEconomySystem::overview_watch_holds(const Value& seen, const Value& state) const {
  return identical_values(seen, value_ref(dict_ref(state, "market"), "material_stock"));
}

Value ResourceEconomySystem::build_snapshot(const Value& state) const {
  return _resolver.build_snapshot(state, profession_bonus_map(state));
}

Value ResourceEconomySystem::collection_snapshot(const Value& state) const {
  // Uses the same bonus map as the full overview and the settle, so the bonus shown on a row is
  // the one a gathering adds.
  return _resolver.build_collection_snapshot(state, profession_bonus_map(state));
}

Value ResourceEconomySystem::collection_goods_read(const Value& state) const {
  return _resolver.collection_goods_read(state);
}

Value ResourceEconomySystem::collection_party_read(const Value& state) const {
  // The bonus follows the party sent out alone; its ids are cheaper to compare than the bonus map.
  return get_array(dict_ref(state, "squad"), "active_member_ids");
}

Value ResourceEconomySystem::collection_day_read(const Value& state) const {
  return _resolver.collection_day_read(state);
}

Value ResourceEconomySystem::collection_remaining(const Value& state) const {
  return _resolver.collection_remaining(state);
}

Value ResourceEconomySystem::collection_items_moved(const Value& before, const Value& now,
                                                    bool* found) const {
  return _resolver.collection_items_moved(before, now, found);
}

Value ResourceEconomySystem::collection_gate_read(const Value& state, const Value& command) const {
  // Null means that this read can't answer: another command type, or a source the resolver doesn't
  // know. The caller then has to ask the command's own check.
  if (text_ref(command, "type") != COLLECT) return Value();
  const std::string_view source_id = text_ref(command, "source_id");
  const Value* primary = source_id.empty() ? nullptr : _resolver.primary_source(source_id);
  if (primary == nullptr) return Value();
  // The bare code is enough to compare, since it also holds the position of the item that is
  // short. Passing no `cost` avoids copying the cost record.
  return Value(primary_refusal(state, source_id, *primary, nullptr));
}

std::function<Value(const Value& command)> ResourceEconomySystem::collection_gate_reader(
    const Value& state) const {
  // The shared reads are made once, when the reader is created, and kept inside it. The state is
  // held by reference only, so a new reader is needed after any write to it. The answers match
  // those of `collection_gate_read`.
  return [this, &state, reads = GateReads(state)](const Value& command) {
    if (text_ref(command, "type") != COLLECT) return Value();
    const std::string_view source_id = text_ref(command, "source_id");
    const Value* primary = source_id.empty() ? nullptr : _resolver.primary_source(source_id);
    if (primary == nullptr) return Value();
    return Value(primary_refusal(state, reads, source_id, *primary, nullptr));
  };
}

Value ResourceEconomySystem::collection_heap_read(const Value& state) const {
  return Value(compost_refusal(state));
}

Value ResourceEconomySystem::collection_items(const Value& state, const Value& ids) const {
  return _resolver.build_collection_items(state, ids, profession_bonus_map(state));
}

Value ResourceEconomySystem::initial_state() const {
  // A bare state holding nothing but the clock of day 1. The sources it already discovers are
  // stored as known from the start, so they raise no "new source" notice later.
  Value day_one = Value::object();
  day_one["calendar_clock"] = Value{{"absolute_day", 1}, {"shichen", 0}};
  Value section = Value::object();
  section["daily_source_usage"] = Value::object();
  section["collected_once"] = Value::array();
  // Matches the first day, so the daily step leaves the fresh section alone until day 2.
  section["last_reset_day"] = 1;
  section["household_compost_prepared"] = false;
  section["pending_household_manure"] = 0;
  section["last_manure_generated_day"] = 0;
  section["acquisition_ledger"] = Value::object();
  section["known_source_ids"] = _resolver.discovered_source_ids(day_one);
  section["new_source_notices"] = Value::array();
  return section;
}

Value ResourceEconomySystem::ensure_state_defaults(const Value& section, const Value& /*state*/) const {
  return ensure_state_defaults(section);
}

Value ResourceEconomySystem::ensure_state_defaults(const Value& value) const {
  // Anything but an object gives an empty record, without the default fields. Readers in this
  // class still work on it, as each read brings its own fallback.
  if (!value.is_object()) return Value::object();
  return with_defaults(value);
}

// Fills the defaults in the value handed over instead of copying it, which spares the ledger and
// the lists; the caller's value is used up.
Value ResourceEconomySystem::ensure_state_defaults(Value&& value) const {
  if (!value.is_object()) return Value::object();
  return with_defaults(std::move(value));
}

Value ResourceEconomySystem::ensure_taken_state_defaults(Value&& section, const Value& /*state*/) const {
  return ensure_state_defaults(std::move(section));
}

}  // namespace tv
