/*
 * Answers questions about the resource sources: which are known, which are open, what they yield
 * and how many uses are left. The constructor picks out the gathering sources that lead to
 * village_home and condenses each source into notes, kept in arrays that line up by index with
 * _sources. The snapshot methods look up the day and the needed sections of the state once, in
 * StateReads, and pass them to the helpers for each source. The day, flag and remaining-use rules
 * exist twice, once on the source data and once on the notes, and both forms must give the same
 * answers. Nothing here writes to the state.
 */
#include "ui/gameplay/resource/ResourceSourceResolver.h"

#include <algorithm>
#include <vector>

#include "engine/core/Text.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

namespace {

// --- Player-facing texts ---------------------------------------------------------
constexpr const char* DEFAULT_VIEW_TITLE = "物资来源";
constexpr const char* TEXT_UNDISCOVERED = "尚未发现";
constexpr const char* TEXT_UNLOCK_DAY = "第%d日开放";
// "%d份" and "%d～%d份".
constexpr const char* YIELD_UNIT = "份";
constexpr const char* YIELD_RANGE_SIGN = "～";
constexpr const char* TEXT_BONUS_PART = "%s +%d份";
constexpr const char* BONUS_SEPARATOR = " · ";

constexpr const char* MARKET_BUY_COMMAND = "market.buy_material";

// --- Small helpers ---------------------------------------------------------------

bool flag_set(const Value& state, std::string_view flag) {
  return get_bool(dict_ref(state, "story_flags"), flag);
}

// The state's sections the source views read, looked up once per overview.
struct StateReads {
  int64_t today;
  // These are references into the caller's state, so a StateReads must not outlive that state or
  // be kept across a change to it.
  const Value& flags;
  const Value& inventory;
  const Value& economy;
  const Value& market_stock;
};

// Both conditions must hold: the day is reached and the flag, if one is named, is set. A source
// without an unlock day opens on day 1, and an empty flag asks for nothing.
bool unlocked_by(const StateReads& reads, const Value& source) {
  const Value& unlock = dict_ref(source, "unlock");
  if (reads.today < get_int(unlock, "day", 1)) return false;
  const std::string_view flag = text_ref(unlock, "story_flag");
  return flag.empty() || get_bool(reads.flags, flag);
}

// An explicit discovery day wins; otherwise the day is derived from the unlock day. Unlock day 5
// gives max(1, 4) = 4, and unlock day 1 gives max(1, 0) = 1. The flag checked is the discovery's
// own, so a source can be known while its unlock flag still keeps it shut.
bool discovered_by(const StateReads& reads, const Value& source) {
  const Value& discovery = dict_ref(source, "discovery");
  const int64_t day =
      get_int(discovery, "day", std::max<int64_t>(1, get_int(dict_ref(source, "unlock"), "day", 1) - 1));
  if (reads.today < day) return false;
  const std::string_view flag = text_ref(discovery, "story_flag");
  return flag.empty() || get_bool(reads.flags, flag);
}

int64_t unlock_day(const Value& source) { return get_int(dict_ref(source, "unlock"), "day", 1); }

using Notes = ResourceSourceResolver::SourceNotes;

// The same rule on prepared notes. The default day was already worked out in notes_of, so a change
// to the default has to be made there as well as in the forms that read the source.
bool discovered_by(const StateReads& reads, const Notes& notes) {
  if (reads.today < notes.discovery_day) return false;
  return notes.discovery_flag.empty() || get_bool(reads.flags, notes.discovery_flag);
}

bool unlocked_by(const StateReads& reads, const Notes& notes) {
  if (reads.today < notes.unlock_day) return false;
  return notes.unlock_flag.empty() || get_bool(reads.flags, notes.unlock_flag);
}

int64_t yield_min(const Value& source) { return get_int(dict_ref(source, "yield"), "min", 0); }

// A source that gives only a minimum has a fixed yield, because the maximum falls back to it.
int64_t yield_max(const Value& source) {
  return get_int(dict_ref(source, "yield"), "max", yield_min(source));
}

bool contains_text(const Value& list, std::string_view text) {
  if (!list.is_array()) return false;
  for (const Value& entry : list) {
    if (entry.is_string() && entry.get_ref<const std::string&>() == text) return true;
  }
  return false;
}

// Holding an item counts once, whatever the quantity, and a negative bonus counts as 0. With
// bonuses a: 2, b: -1, c: 1 and an inventory of five a and one b, the total is 2 + 0 = 2.
int64_t item_bonus_in(const Value& inventory, const Value& source) {
  int64_t total = 0;
  for (const auto& [item, bonus] : dict_ref(source, "item_yield_bonus").items()) {
    if (get_int(inventory, item) > 0) total += std::max<int64_t>(0, as_int(bonus));
  }
  return total;
}

std::string item_bonus_text_in(const Value& inventory, const Value& source) {
  const Value& bonuses = dict_ref(source, "item_yield_bonus");
  if (bonuses.empty()) return std::string();
  std::vector<std::string> parts;
  for (const auto& [item, bonus] : bonuses.items()) {
    // The same clamp and the same ownership test as in item_bonus_in, so the parts shown add up to
    // the total it returns. Bonuses of zero are left out of the text.
    const int64_t b = std::max<int64_t>(0, as_int(bonus));
    if (b > 0 && get_int(inventory, item) > 0) {
      parts.push_back(fmt(TEXT_BONUS_PART, PlayerFacingNames::name_of(item), b));
    }
  }
  return join(parts, BONUS_SEPARATOR);
}

// `exec_id`: the source's execution source id when the caller has it already.
int64_t remaining_in(const Value& section, const Value& market_stock, const Value& source,
                     const std::string* exec_id = nullptr) {
  const std::string_view repeat = text_ref(source, "repeat", "once");
  if (repeat == "daily") {
    // The execution id read in place: a copy of it per row and per refresh is all it would add.
    const std::string_view own = text_ref(source, "id");
    // Daily use is counted under the execution id, so gathering sources that share one command
    // also share one count. Sources of other kinds use their own id.
    const std::string_view id = exec_id != nullptr ? std::string_view(*exec_id)
                                : ResourceSourceResolver::is_gathering(source)
                                    ? text_ref(dict_ref(source, "command"), "source_id", own)
                                    : own;
    const int64_t used = get_int(dict_ref(section, "daily_source_usage"), id);
    // Clamped because the count may exceed the limit: 3 daily times with 1 used leaves 2, while 4
    // used gives max(0, -1) = 0. A negative result would be mistaken for the -1 that means no
    // limit.
    return std::max<int64_t>(0, ResourceSourceResolver::daily_times(source) - used);
  }
  if (repeat == "once") {
    // The once-only mark is looked up under the source's own id, not the execution id, so two
    // sources behind one command are marked separately. A source without a repeat value is treated
    // as once-only.
    return contains_text(array_ref(section, "collected_once"), text_ref(source, "id")) ? 0 : 1;
  }
  if (text_ref(dict_ref(source, "command"), "type") == MARKET_BUY_COMMAND) {
    return get_int(dict_ref(market_stock, text_ref(source, "item_id")), "quantity", 0);
  }
  // No limit applies. Callers test for "not 0" rather than "above 0", so that -1 counts as usable.
  return -1;
}

// remaining_in from the source's notes.
int64_t remaining_noted(const Value& section, const Value& market_stock, const Notes& notes) {
  // Mirrors the branches of remaining_in. The count_key already holds the right key for each case:
  // the execution id or own id for Daily, the own id for Once, the item id for Market.
  switch (notes.repeat) {
    case Notes::Repeat::Daily:
      return std::max<int64_t>(
          0, notes.daily_times - get_int(dict_ref(section, "daily_source_usage"), notes.count_key));
    case Notes::Repeat::Once:
      return contains_text(array_ref(section, "collected_once"), notes.count_key) ? 0 : 1;
    case Notes::Repeat::Market:
      return get_int(dict_ref(market_stock, notes.count_key), "quantity", 0);
    case Notes::Repeat::Unlimited:
      break;
  }
  return -1;
}

Notes notes_of(const Value& source) {
  Notes notes;
  // An entry that is not an object still gets default notes instead of being dropped, because the
  // notes are found by the source's index.
  if (!source.is_object()) return notes;
  const Value& discovery = dict_ref(source, "discovery");
  notes.unlock_day = unlock_day(source);
  notes.unlock_flag = std::string(text_ref(dict_ref(source, "unlock"), "story_flag"));
  // The fallback uses the unlock day read just above, so that assignment has to come first.
  notes.discovery_day = get_int(discovery, "day", std::max<int64_t>(1, notes.unlock_day - 1));
  notes.discovery_flag = std::string(text_ref(discovery, "story_flag"));
  notes.daily_times = ResourceSourceResolver::daily_times(source);
  const std::string_view repeat = text_ref(source, "repeat", "once");
  const std::string_view own = text_ref(source, "id");
  if (repeat == "daily") {
    notes.repeat = Notes::Repeat::Daily;
    notes.count_key = ResourceSourceResolver::is_gathering(source)
                          ? std::string(text_ref(dict_ref(source, "command"), "source_id", own))
                          : std::string(own);
  } else if (repeat == "once") {
    notes.repeat = Notes::Repeat::Once;
    notes.count_key = std::string(own);
  } else if (text_ref(dict_ref(source, "command"), "type") == MARKET_BUY_COMMAND) {
    notes.repeat = Notes::Repeat::Market;
    notes.count_key = std::string(text_ref(source, "item_id"));
  } else {
    notes.repeat = Notes::Repeat::Unlimited;
  }
  return notes;
}

// State precedence of an item in the raw snapshot.
int state_rank(std::string_view s) {
  // A higher rank wins when several sources offer the same item. Any other text, "locked"
  // included, ranks lowest.
  if (s == "available") return 3;
  if (s == "blocked") return 2;
  if (s == "exhausted") return 1;
  return 0;
}

// Which keys a view holds: every one, or only those the home's collection
// panel and its gates read (the panel's rows are built after every new day).
enum class ViewKeys { All, Panel };

// One source as the overview shows it.
Value source_view(const StateReads& reads, const Value& source, const Value& bonus,
                  ViewKeys keys = ViewKeys::All) {
  const bool all = keys == ViewKeys::All;
  const bool gathering = ResourceSourceResolver::is_gathering(source);
  // Both bonuses apply to gathering sources alone and shift the two ends of the range equally: a
  // base of 2 to 4 with a profession bonus of 1 and an item bonus of 2 becomes 5 to 7.
  const int64_t profession = gathering ? std::max<int64_t>(0, get_int(bonus, "bonus", 0)) : 0;
  const int64_t item_bonus = gathering ? item_bonus_in(reads.inventory, source) : 0;
  const int64_t base_min = yield_min(source);
  const int64_t base_max = yield_max(source);
  const int64_t eff_min = base_min + profession + item_bonus;
  const int64_t eff_max = base_max + profession + item_bonus;
  const bool unlocked = unlocked_by(reads, source);
  const bool discovered = discovered_by(reads, source);
  std::string exec_id = ResourceSourceResolver::execution_source_id(source);
  const int64_t remaining = remaining_in(reads.economy, reads.market_stock, source, &exec_id);
  const std::string_view own_id = text_ref(source, "id");
  const std::string label = profession > 0 ? get_string(bonus, "label") : "";
  const std::string_view item_id = text_ref(source, "item_id");

  // Its 27 keys (17 for the panel), and room for the 8 the hub's source overview adds to each view.
  Value view = Value::object();
  reserve_members(view, all ? 35 : 25);
  add_member(view, "source_id", own_id);
  if (all) {
    add_member(view, "item_id", item_id);
    add_member(view, "provider", text_ref(source, "provider", text_ref(source, "type", "catalog")));
    // Has to run before exec_id is moved into the view just below, since the id serves as the
    // fallback here.
    add_member(view, "provider_ref", text_ref(source, "provider_ref", exec_id));
  }
  add_member(view, "execution_source_id", std::move(exec_id));
  add_member(view, "title", text_ref(source, "title", DEFAULT_VIEW_TITLE));
  add_member(view, "yield_text", ResourceSourceResolver::yield_text(eff_min, eff_max));
  if (all) {
    add_member(view, "base_yield_text", ResourceSourceResolver::yield_text(base_min, base_max));
    add_member(view, "profession_bonus", profession);
    add_member(view, "profession_bonus_label", label);
  }
  add_member(view, "profession_bonus_text", profession > 0 ? fmt(TEXT_BONUS_PART, label, profession) : "");
  if (all) add_member(view, "item_bonus", item_bonus);
  add_member(view, "item_bonus_text", item_bonus_text_in(reads.inventory, source));
  add_member(view, "cost", get_dict(source, "cost"));
  add_member(view, "repeat", text_ref(source, "repeat", ""));
  add_member(view, "daily_times", ResourceSourceResolver::daily_times(source));
  add_member(view, "unlocked", unlocked);
  add_member(view, "discovered", discovered);
  // A remaining count of -1 passes this test, so sources without a limit stay available; just 0
  // shuts a source that is known and open.
  add_member(view, "available", discovered && unlocked && remaining != 0);
  if (all) add_member(view, "discovery_text", discovered ? "" : TEXT_UNDISCOVERED);
  // The opening day only while it is ahead: past it, a source still shut waits
  // on the story, and naming a day gone by would say it should be open.
  add_member(view, "unlock_text",
             unlocked || reads.today >= unlock_day(source) ? std::string()
                                                           : fmt(TEXT_UNLOCK_DAY, unlock_day(source)));
  add_member(view, "remaining_today", remaining);
  add_member(view, "target_route", ResourceSourceResolver::runtime_route(get_string(source, "target_route")));
  add_member(view, "focus_id", text_ref(source, "focus_id", own_id));
  add_member(view, "command", get_dict(source, "command"));
  if (!all) return view;
  Value yields = Value::object();
  Value range = Value::object();
  reserve_members(range, 2);
  add_member(range, "min", eff_min);
  add_member(range, "max", eff_max);
  add_member(yields, item_id, std::move(range));
  add_member(view, "yield_items", std::move(yields));
  add_member(view, "guaranteed", get_bool(source, "guaranteed", false));
  return view;
}

}  // namespace

ResourceSourceResolver::ResourceSourceResolver(const Value& file) : _sources(get_array(file, "sources")) {
  std::vector<std::string> items;  // every item, in first-seen order
  std::vector<bool> collected;     // by index into items
  // Pairs of a source's index and its item's position in items; the positions are provisional
  // until the items without a collection row are removed.
  std::vector<std::pair<size_t, size_t>> rows;
  for (size_t i = 0; i < _sources.size(); ++i) {
    const Value& source = _sources[i];
    if (!source.is_object()) continue;
    const std::string_view item_id = text_ref(source, "item_id");
    if (item_id.empty()) continue;
    size_t at = std::find(items.begin(), items.end(), item_id) - items.begin();
    if (at == items.size()) {
      items.emplace_back(item_id);
      collected.push_back(false);
    }
    // The route is translated before the comparison, as the views do it. A source that fails here
    // has still registered its item above, which fixes that item's place in the first-seen order
    // even if its collection row comes later in the data.
    if (runtime_route(get_string(source, "target_route")) != "village_home" || !is_gathering(source))
      continue;
    collected[at] = true;
    rows.emplace_back(i, at);
  }
  // Closes the gaps left by items without a collection row. If items are A, B, C and only B and C
  // have rows, B moves from 1 to 0 and C from 2 to 1, and the rows are rewritten to match
  // _collection_items.
  std::vector<size_t> renumbered(items.size(), 0);
  for (size_t at = 0; at < items.size(); ++at) {
    if (!collected[at]) continue;
    renumbered[at] = _collection_items.size();
    _collection_items.push_back(items[at]);
  }
  for (const auto& [index, at] : rows) _collection_rows.emplace_back(index, renumbered[at]);
  // Lists the rows grouped by item, while _collection_rows stays in data order. Rows (0, item 0),
  // (2, item 1), (4, item 0) give 0, 4, 2, which is the order in which the collection snapshot
  // lays them out.
  for (size_t at = 0; at < _collection_items.size(); ++at) {
    for (const auto& [index, item] : _collection_rows)
      if (item == at) _collection_listed.push_back(index);
  }
  _notes.reserve(_sources.size());
  // One entry per source, with none skipped: _notes[i] must describe _sources[i], since the
  // collection methods and notes_for rely on the shared index.
  for (const Value& source : _sources) _notes.push_back(notes_of(source));
  for (size_t i = 0; i < _sources.size(); ++i) {
    if (_sources[i].is_object() && is_gathering(_sources[i]))
      _primaries.emplace(execution_source_id(_sources[i]), i);  // the first in data order stays
  }
}

// Null means that no gathering source runs under this id. Otherwise the pointer leads into the
// resolver's own list, so it must not be used after the resolver is gone.
const Value* ResourceSourceResolver::primary_source(std::string_view source_id) const {
  const auto it = _primaries.find(source_id);
  return it != _primaries.end() ? &_sources[it->second] : nullptr;
}

// --- Lookup ------------------------------------------------------------------------

bool ResourceSourceResolver::is_gathering(const Value& source) {
  return text_ref(dict_ref(source, "command"), "type") == COLLECT_COMMAND;
}

// The id a command is carried out under. Several gathering sources may name the same source_id in
// their command, which is how one gathering can yield several items; without that name the
// source's own id serves.
std::string ResourceSourceResolver::execution_source_id(const Value& source) {
  const std::string_view own = text_ref(source, "id");
  if (!is_gathering(source)) return std::string(own);
  return std::string(text_ref(dict_ref(source, "command"), "source_id", own));
}

// Returns copies of the matching sources in data order, or an empty array when none match.
Value ResourceSourceResolver::sources_for_command(const std::string& source_id) const {
  Value out = Value::array();
  for (const Value& source : _sources) {
    if (!source.is_object() || !is_gathering(source)) continue;
    if (execution_source_id(source) == source_id) out.push_back(source);
  }
  return out;
}

// Builds in one pass the lists that sources_for_command would give for each id, in the same order.
// It saves scanning all sources again when many commands are looked up.
std::unordered_map<std::string, Value> ResourceSourceResolver::sources_by_command() const {
  std::unordered_map<std::string, Value> out;
  for (const Value& source : _sources) {
    if (!source.is_object() || !is_gathering(source)) continue;
    Value& list = out[execution_source_id(source)];
    // A new map entry starts as a null value, so it is turned into an array before the first
    // source is added.
    if (!list.is_array()) list = Value::array();
    list.push_back(source);
  }
  return out;
}

Value ResourceSourceResolver::source_by_id(const std::string& source_id) const {
  for (const Value& source : _sources) {
    if (source.is_object() && get_string(source, "id") == source_id) return source;
  }
  // An empty object means the id was not found; when an id occurs twice, the first source in the
  // data is returned.
  return Value::object();
}

// --- Discovery and unlocking ----------------------------------------------------------

bool ResourceSourceResolver::is_unlocked(const Value& state, const Value& source) const {
  return is_unlocked_on(state, source, TimeProgressionSystem::absolute_day_from_state(state));
}

bool ResourceSourceResolver::is_unlocked_on(const Value& state, const Value& source, int64_t today) const {
  if (today < unlock_day(source)) return false;
  const std::string_view flag = text_ref(dict_ref(source, "unlock"), "story_flag");
  return flag.empty() || flag_set(state, flag);
}

// Finds the notes by address, not by content: the source must be an element of this resolver's
// list. A copy, such as one from source_by_id or sources_for_command, gives null, and the caller
// then has to read the source itself.
const ResourceSourceResolver::SourceNotes* ResourceSourceResolver::notes_for(const Value& source) const {
  if (_sources.empty()) return nullptr;
  const Value* first = &_sources[0];
  const Value* at = &source;
  if (at < first || at >= first + _notes.size()) return nullptr;
  return &_notes[static_cast<size_t>(at - first)];
}

// Takes the story flags section itself, not the whole state, unlike is_unlocked_on.
bool ResourceSourceResolver::unlocked_on(const SourceNotes& notes, const Value& flags, int64_t today) {
  if (today < notes.unlock_day) return false;
  return notes.unlock_flag.empty() || get_bool(flags, notes.unlock_flag);
}

bool ResourceSourceResolver::is_discovered(const Value& state, const Value& source) const {
  return is_discovered_on(state, source, TimeProgressionSystem::absolute_day_from_state(state));
}

bool ResourceSourceResolver::is_discovered_on(const Value& state, const Value& source, int64_t today) const {
  const Value& discovery = dict_ref(source, "discovery");
  // A source is announced one day before it opens, never before day 1.
  const int64_t day = get_int(discovery, "day", std::max<int64_t>(1, unlock_day(source) - 1));
  if (today < day) return false;
  const std::string_view flag = text_ref(discovery, "story_flag");
  return flag.empty() || flag_set(state, flag);
}

Value ResourceSourceResolver::discovered_source_ids(const Value& state) const {
  Value out = Value::array();
  for (const Value& source : _sources) {
    if (source.is_object() && is_discovered(state, source)) out.push_back(get_string(source, "id"));
  }
  return out;
}

// --- Counts and bonuses -----------------------------------------------------------------

int64_t ResourceSourceResolver::daily_times(const Value& source) {
  // A missing, zero or negative count becomes 1, so a daily source can be used at least once a
  // day.
  return std::max<int64_t>(1, get_int(source, "daily_times", 1));
}

int64_t ResourceSourceResolver::item_yield_bonus(const Value& state, const Value& source) {
  return item_bonus_in(dict_ref(state, "inventory"), source);
}

std::string ResourceSourceResolver::item_yield_bonus_text(const Value& state, const Value& source) {
  return item_bonus_text_in(dict_ref(state, "inventory"), source);
}

int64_t ResourceSourceResolver::remaining_today(const Value& state, const Value& source) {
  return remaining_in(dict_ref(state, "resource_economy"),
                      dict_ref(dict_ref(state, "market"), "material_stock"), source);
}

std::string ResourceSourceResolver::yield_text(int64_t minimum, int64_t maximum) {
  // Put together without the general formatter: every row has one.
  if (minimum == maximum) return std::to_string(minimum) + YIELD_UNIT;
  return std::to_string(minimum) + YIELD_RANGE_SIGN + std::to_string(maximum) + YIELD_UNIT;
}

// Translates the route names used in the data into those the views hand out. Unknown names pass
// through unchanged, which the constructor needs for its test against "village_home".
std::string ResourceSourceResolver::runtime_route(const std::string& route) {
  if (route == "market") return "general_store";
  if (route == "farm") return "farm_field";
  if (route == "storage") return "inventory";
  if (route == "map") return "wasteland_map";
  return route;
}

// --- Snapshot ------------------------------------------------------------------------------

Value ResourceSourceResolver::build_snapshot(const Value& state, const Value& profession_bonus) const {
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(state);
  const StateReads reads{today, dict_ref(state, "story_flags"), dict_ref(state, "inventory"),
                         dict_ref(state, "resource_economy"),
                         dict_ref(dict_ref(state, "market"), "material_stock")};
  Value items = Value::object();
  // Room for every item up front: a growing record would copy the source lists it holds.
  reserve_members(items, _sources.size());
  for (const Value& source : _sources) {
    if (!source.is_object()) continue;
    const std::string_view item_id = text_ref(source, "item_id");
    if (item_id.empty()) continue;
    Value& entry = items[std::string(item_id)];
    // The first source of an item sets up the record; later sources of the same item add their
    // view to it and may raise its state.
    if (!entry.is_object() || entry.empty()) {
      entry = Value::object();
      // Its three keys: the hub's source overview only replaces them.
      reserve_members(entry, 3);
      entry["item_id"] = item_id;
      entry["sources"] = Value::array();
      entry["acquisition_state"] = "locked";
    }
    Value view = source_view(reads, source, dict_ref(profession_bonus, item_id));
    Value& current = entry["acquisition_state"];
    const char* candidate = "locked";
    if (get_bool(view, "available")) {
      candidate = "available";
    } else if (get_bool(view, "unlocked")) {
      // Reached when the source is open but not available. If uses remain, the reason can only be
      // that it is not discovered yet, and that is "blocked". With none left it is "exhausted",
      // discovered or not.
      candidate = get_int(view, "remaining_today") == 0 ? "exhausted" : "blocked";
    }
    // The item keeps the best state among its sources. Sources that come out exhausted, blocked
    // and locked rank 1, 2 and 0, so the item ends as "blocked". On a tie the state stays as it
    // is.
    if (state_rank(candidate) >
        state_rank(current.is_string() ? std::string_view(current.get_ref<const std::string&>()) : "locked"))
      current = candidate;
    entry["sources"].push_back(std::move(view));
  }
  // Room for both keys first: adding "day" to a full record would copy every item.
  Value out = Value::object();
  reserve_members(out, 2);
  out["items"] = std::move(items);
  out["day"] = today;
  return out;
}

Value ResourceSourceResolver::build_collection_snapshot(const Value& state,
                                                        const Value& profession_bonus) const {
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(state);
  const StateReads reads{today, dict_ref(state, "story_flags"), dict_ref(state, "inventory"),
                         dict_ref(state, "resource_economy"),
                         dict_ref(dict_ref(state, "market"), "material_stock")};
  std::vector<Value> rows(_collection_items.size(), Value::array());
  for (const auto& [index, at] : _collection_rows) {
    const Value& source = _sources[index];
    // Undiscovered sources are left out of the panel altogether, whereas build_snapshot lists them
    // with "discovered" false.
    if (!discovered_by(reads, _notes[index])) continue;
    rows[at].push_back(
        source_view(reads, source, dict_ref(profession_bonus, text_ref(source, "item_id")), ViewKeys::Panel));
  }
  Value items = Value::object();
  reserve_members(items, _collection_items.size());
  // Each collection item gets an entry, even when none of its sources is discovered; its "sources"
  // array is then empty. These entries carry no acquisition state.
  for (size_t at = 0; at < _collection_items.size(); ++at) {
    Value entry = Value::object();
    reserve_members(entry, 2);
    entry["item_id"] = _collection_items[at];
    entry["sources"] = std::move(rows[at]);
    items[_collection_items[at]] = std::move(entry);
  }
  Value out = Value::object();
  reserve_members(out, 2);
  out["items"] = std::move(items);
  out["day"] = today;
  return out;
}

// Rebuilds the entries of chosen items in the form build_collection_snapshot gives them, so that
// they can replace the old ones. The result is the bare record of items, without the "items" and
// "day" wrapper. Any ids value that is not an array gives an empty record.
Value ResourceSourceResolver::build_collection_items(const Value& state, const Value& ids,
                                                     const Value& profession_bonus) const {
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(state);
  const StateReads reads{today, dict_ref(state, "story_flags"), dict_ref(state, "inventory"),
                         dict_ref(state, "resource_economy"),
                         dict_ref(dict_ref(state, "market"), "material_stock")};
  Value items = Value::object();
  if (!ids.is_array()) return items;
  // Room first: a record that grows copies every item it holds (their keys are const).
  reserve_members(items, std::min(ids.size(), _collection_items.size()));
  for (size_t at = 0; at < _collection_items.size(); ++at) {
    const std::string& item_id = _collection_items[at];
    // The loop runs over the collection items, not over ids, so the order stays that of the full
    // snapshot, a repeated id yields one entry and an unknown id is ignored.
    if (std::none_of(ids.begin(), ids.end(), [&](const Value& id) { return id == item_id; })) continue;
    Value sources = Value::array();
    for (const auto& [index, row_at] : _collection_rows) {
      const Value& source = _sources[index];
      if (row_at != at || !discovered_by(reads, _notes[index])) continue;
      sources.push_back(source_view(reads, source, dict_ref(profession_bonus, item_id), ViewKeys::Panel));
    }
    Value entry = Value::object();
    reserve_members(entry, 2);
    entry["item_id"] = item_id;
    entry["sources"] = std::move(sources);
    items[item_id] = std::move(entry);
  }
  return items;
}

// Records for each row whether each bonus item is held, in a fixed order, so two reads can be
// compared directly. Quantities are left out because the bonus depends on ownership alone: going
// from 3 to 2 of an item changes nothing, going from 1 to 0 does.
Value ResourceSourceResolver::collection_goods_read(const Value& state) const {
  const Value& inventory = dict_ref(state, "inventory");
  Value out = Value::array();
  for (const auto& [index, at] : _collection_rows) {
    for (const auto& [item, bonus] : dict_ref(_sources[index], "item_yield_bonus").items())
      out.push_back(get_int(inventory, item) > 0);
  }
  return out;
}

Value ResourceSourceResolver::collection_day_read(const Value& state) const {
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(state);
  const StateReads reads{today, dict_ref(state, "story_flags"), dict_ref(state, "inventory"),
                         dict_ref(state, "resource_economy"),
                         dict_ref(dict_ref(state, "market"), "material_stock")};
  // Three marks a row, in one text: compared at every new day and every gathering.
  std::string marks;
  marks.reserve(3 * _collection_rows.size());
  for (const auto& [index, at] : _collection_rows) {
    const Notes& notes = _notes[index];
    marks.push_back(discovered_by(reads, notes) ? 'd' : '-');
    marks.push_back(unlocked_by(reads, notes) ? 'u' : '-');
    // Tells apart two kinds of shut row, because their unlock_text differs. "d-a" is known with
    // its day still ahead and shows that day; "d--" has reached its day but waits for its flag and
    // shows nothing. "du-" is known and open.
    marks.push_back(today < notes.unlock_day ? 'a' : '-');
  }
  return Value(std::move(marks));
}

// Compares two results of collection_day_read and names the items whose rows changed. A null
// result means the difference can't be expressed as a list of items and the caller has to rebuild
// everything; an empty array means nothing moved.
Value ResourceSourceResolver::collection_items_moved(const Value& before, const Value& now,
                                                     bool* found) const {
  if (!before.is_string() || !now.is_string()) return Value();
  const std::string& was = before.get_ref<const std::string&>();
  const std::string& is = now.get_ref<const std::string&>();
  // Marks of another length don't belong to this set of rows, so their positions could not be
  // matched.
  if (was.size() != 3 * _collection_rows.size() || is.size() != was.size()) return Value();
  std::vector<bool> moved(_collection_items.size(), false);
  for (size_t row = 0; row < _collection_rows.size(); ++row) {
    // A row found or lost adds or drops a row, and maybe a group of the panel.
    if (was[3 * row] != is[3 * row]) {
      // A newly found row is accepted only if the caller passes found; a lost row gives null
      // either way. The flag is only ever set to true here, so the caller must clear it first, and
      // it may already be set when a later row makes the result null.
      if (found == nullptr || is[3 * row] != 'd') return Value();
      *found = true;
    }
    // Any of the three marks counts as a change. Marking by item means that two changed rows of
    // one item name it once.
    if (was.compare(3 * row, 3, is, 3 * row, 3) != 0) moved[_collection_rows[row].second] = true;
  }
  Value out = Value::array();
  for (size_t at = 0; at < moved.size(); ++at)
    if (moved[at]) out.push_back(_collection_items[at]);
  return out;
}

Value ResourceSourceResolver::collection_remaining(const Value& state) const {
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(state);
  const StateReads reads{today, dict_ref(state, "story_flags"), dict_ref(state, "inventory"),
                         dict_ref(state, "resource_economy"),
                         dict_ref(dict_ref(state, "market"), "material_stock")};
  Value out = Value::array();
  // Follows the listed order and skips undiscovered rows just as the collection snapshot does, so
  // the nth number belongs to the nth row of the panel. The numbers carry no ids: they match a
  // panel only while the same rows are discovered.
  for (const size_t index : _collection_listed) {
    const Notes& notes = _notes[index];
    if (!discovered_by(reads, notes)) continue;
    out.push_back(remaining_noted(reads.economy, reads.market_stock, notes));
  }
  return out;
}

}  // namespace tv
