// Sections: the command table and texts; helpers; construction and protocol;
// the investigation command; observation, matching and entries; section form.

#include "ui/gameplay/evidence/GameplayEvidenceRegistry.h"

#include <algorithm>

#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

using namespace kit;

// No rolls, no time: the investigation only writes its narration.
const CommandTable<GameplayEvidenceRegistry>& GameplayEvidenceRegistry::command_table() {
  // Built on the first call and shared by every registry after that. The row ties the command to
  // its check, its build and its preview, so a new command needs a row here as well as its
  // methods.
  static const CommandTable<GameplayEvidenceRegistry> table{
      {INVESTIGATE_COMMAND, &GameplayEvidenceRegistry::check_investigation,
       &GameplayEvidenceRegistry::build_investigation, &GameplayEvidenceRegistry::preview_investigation},
  };
  return table;
}

namespace {

// --- Player-facing texts ---------------------------------------------------------
constexpr const char* NOT_NOW_TITLE = "时机未到";
constexpr const char* NOT_NOW_BODY = "天象粮价调查只能在当前主线账页上完成，不能提前写好未来证据。";
constexpr const char* WRONG_ORIGIN_TITLE = "先到行情页调查";
constexpr const char* WRONG_ORIGIN_BODY = "天象粮价必须在粮市行情契页真实点查，首页不能代你合成证据。";
constexpr const char* MARKET_CLOSED_TITLE = "粮市未开";
constexpr const char* MARKET_CLOSED_BODY = "刘家契约还没反制，临安粮市账页暂时打不开。";
constexpr const char* NO_PRICE_TITLE = "缺少粮价";
constexpr const char* NO_PRICE_BODY = "米铺挂牌还没有写入市场快照，不能只凭天气猜测。";
constexpr const char* PREVIEW_TITLE = "联查天象粮价";
constexpr const char* PREVIEW_BODY = "在行情页把天气快照、米铺挂牌和谣风一起写进账页。";
constexpr const char* DONE_TITLE = "天象与粮价合到账上";
constexpr const char* DONE_BODY = "井壁潮痕、风向和米铺挂牌被你并在一张账页里，雨前粮局终于不再只靠猜。";

constexpr const char* GRAIN_MARKET_ORIGIN = "grain_market_page";
constexpr const char* DEFAULT_WEATHER = "drought_heat";
constexpr const char* DEFAULT_PANIC = "low";

// --- Helpers ------------------------------------------------------------------------

bool flag_true(const Value& state, const std::string& flag) {
  return get_bool(dict_ref(state, "story_flags"), flag);
}

// The investigation's refusals also say "available" false, in a settle too.
Verdict investigation_refusal(const char* title, const char* body, Value emphasis) {
  return with_leading(refusal(title, body, std::move(emphasis)), Value{{"available", false}});
}

// Compares each wanted field by its text, and one mismatch is enough to fail. Fields that only the
// actual record has are ignored, and a wanted value that is no object, or is empty, asks for
// nothing.
bool fields_match(const Value& wanted, const Value& actual) {
  if (!wanted.is_object()) return true;
  for (const auto& [key, value] : wanted.items()) {
    if (text_of(find(actual, key)) != text_of(&value)) return false;
  }
  return true;
}

// All the conditions present must hold together. A condition key not named below is ignored rather
// than refused, so a new kind of condition has no effect in a rule until it is read here.
bool state_matches(const Value& conditions, const Value& state) {
  if (!conditions.is_object()) return true;
  if (const Value* want = find(conditions, "market_contracts_empty"); want != nullptr && want->is_boolean()) {
    const Value* contracts = find(dict_ref(state, "market"), "contracts");
    // A missing or malformed contract list counts as empty. A rule wanting true therefore matches
    // a state without any contracts member, while one wanting false needs at least one contract.
    const bool empty = contracts == nullptr || !contracts->is_array() || contracts->empty();
    if (empty != want->get<bool>()) return false;
  }
  if (const Value* present = find(conditions, "story_flag_present")) {
    // Every listed flag has to be set; an empty list passes.
    for (const std::string& flag : id_list(*present)) {
      if (!flag_true(state, flag)) return false;
    }
  }
  if (const Value* absent = find(conditions, "story_flag_absent")) {
    for (const std::string& flag : id_list(*absent)) {
      // One set flag from this list is enough to rule the match out.
      if (flag_true(state, flag)) return false;
    }
  }
  return true;
}

// Copies the listed members that the source has and overwrites what the payload already holds
// under the same key. A key the source lacks leaves the payload's own value in place, so a fixed
// payload value can serve as a default.
void copy_listed(Value& payload, const Value& keys, const Value& source) {
  if (!keys.is_array() || !source.is_object()) return;
  for (const Value& key : keys) {
    if (!key.is_string()) continue;
    if (const Value* v = find(source, key.get<std::string>())) payload[key.get<std::string>()] = *v;
  }
}

}  // namespace

// ============================================================================
// Construction and protocol
// ============================================================================

GameplayEvidenceRegistry::GameplayEvidenceRegistry(Value rules_data) {
  // The data was taken by value, so the rules can be moved out of it. Data without a rules array
  // leaves the registry without rules, and observe_command then finds nothing to record.
  Value* rules = find(rules_data, "rules");
  if (rules == nullptr || !rules->is_array()) return;
  for (Value& rule : *rules) {
    if (rule.is_object()) _rules.push_back(std::move(rule));
  }
  // Indexed after the list is complete, by position and not by pointer. The positions hold as long
  // as _rules keeps its order, and rules of one command stay in the order of the data, which
  // decides which entry is newest when several match.
  for (size_t i = 0; i < _rules.size(); ++i)
    _rules_by_command[get_string(_rules[i], "source_command")].push_back(i);
}

Value GameplayEvidenceRegistry::initial_state() const {
  return Value{{"revision", REVISION},
               {"entries", Value::array()},
               {"by_beat", Value::object()},
               {"latest_by_id", Value::object()}};
}

Value GameplayEvidenceRegistry::ensure_state_defaults(const Value& section, const Value& /*state*/) const {
  // The stored indexes are not relied on: normalize_section rebuilds both from the entries.
  return normalize_section(section);
}

const SectionReads& GameplayEvidenceRegistry::overview_reads() const {
  // Its section, normalised; the investigation's gate reads the rest.
  static const SectionReads reads = section_reads({"gameplay_evidence"});
  return reads;
}

Value GameplayEvidenceRegistry::build_snapshot(const Value& state) const {
  const Value& raw = value_ref(state, "gameplay_evidence");
  if (!raw.is_object()) return normalize_section(Value());
  // The two indexes are made anew from the entries: their stored forms are
  // not copied, only their places kept.
  Value section = Value::object();
  // Room for the four members in_form and reindex may add: revision, entries and the two indexes.
  reserve_members(section, raw.size() + 4);
  for (const auto& [key, member] : raw.items()) {
    // The null holds the index's place in the member order. in_form turns it into an empty object
    // and reindex then fills it, so the section keeps its key order without copying an index that
    // is about to be replaced.
    add_member(section, key, key == "by_beat" || key == "latest_by_id" ? Value() : member);
  }
  return normalize_section(std::move(section));
}

// ============================================================================
// The investigation command
// ============================================================================

double GameplayEvidenceRegistry::wheat_price(const Value& state, const Value& command) {
  // The first source present decides: the command's snapshot, the last history record,
  // current_wheat, then wheat_price. A snapshot of 0 is therefore taken as 0 and leads to the
  // missing-price refusal, even when the market has a price.
  if (const Value* snapshot = find(command, "wheat_price_snapshot")) return as_float(*snapshot);
  const Value& market = dict_ref(state, "market");
  const Value& history = array_ref(market, "price_history");
  // Once the history ends in an object, that record alone answers; the two fallbacks below are not
  // tried, whatever its price.
  if (!history.empty() && history.back().is_object()) return get_float(history.back(), "wheat_price");
  if (const Value* current = find(market, "current_wheat")) return as_float(*current);
  return get_float(market, "wheat_price");
}

// The gates run in a fixed order and the first to fail chooses the text. A wrong beat is reported
// before a wrong page, a closed market before a missing price.
Verdict GameplayEvidenceRegistry::check_investigation(const Value& state, const Value& command) const {
  if (get_string(dict_ref(state, "mainline_flow"), "active_beat_id") != WEATHER_MARKET_BEAT) {
    return investigation_refusal(NOT_NOW_TITLE, NOT_NOW_BODY, words({"当前主线"}));
  }
  if (get_string(command, "origin") != GRAIN_MARKET_ORIGIN) {
    return investigation_refusal(WRONG_ORIGIN_TITLE, WRONG_ORIGIN_BODY, words({"粮市行情", "真实调查"}));
  }
  if (!get_bool(dict_ref(state, "unlocks"), "market")) {
    return investigation_refusal(MARKET_CLOSED_TITLE, MARKET_CLOSED_BODY, words({"粮市未开"}));
  }
  // Written as a negated comparison so that a price that is not a number is refused along with
  // zero and negative ones.
  if (!(wheat_price(state, command) > 0.0)) {
    return investigation_refusal(NO_PRICE_TITLE, NO_PRICE_BODY, words({"米铺挂牌"}));
  }
  return {};
}

// A refused preview is the whole blocked record, "success" false included.
Value GameplayEvidenceRegistry::preview_investigation(const Value& /*state*/, const Value& /*command*/,
                                                      const Verdict& verdict) const {
  // An empty verdict means nothing was refused, so the plain invitation is shown.
  if (!verdict) return Value{{"title", PREVIEW_TITLE}, {"body", PREVIEW_BODY}};
  Value words_of = refused_preview(*verdict);
  Value out = Value::object();
  reserve_members(out, words_of.size() + 1);
  // Set before the refusal's words are moved in, so it leads the record.
  out["success"] = false;
  for (auto& [key, value] : words_of.items()) out[key] = std::move(value);
  return out;
}

Value GameplayEvidenceRegistry::build_investigation(const Value& state, const Value& command,
                                                    Value& /*rolls*/) const {
  std::string weather = get_string(command, "weather_id");
  if (weather.empty()) weather = get_string(state, "weather", DEFAULT_WEATHER);
  // The default passed above serves a missing weather; this line also catches one stored as an
  // empty text. The panic level below gets the same two steps.
  if (weather.empty()) weather = DEFAULT_WEATHER;
  std::string panic = get_string(dict_ref(state, "market"), "panic_level", DEFAULT_PANIC);
  if (panic.empty()) panic = DEFAULT_PANIC;

  Value result{{"success", true},
               {"title", DONE_TITLE},
               {"body", DONE_BODY},
               {"emphasis", words({"井壁潮痕", "米铺挂牌"})},
               {"weather_id", weather},
               {"panic_level", panic},
               {"wheat_price", number_value(wheat_price(state, command))}};
  // The narration takes a copy of the result before the next line moves it away. As the narration
  // effect, that copy is what append_event_log stamps and stores.
  Value effects{{"narration", result}};
  return accepted(std::move(effects), std::move(result));
}

// ============================================================================
// Observation, matching and entries
// ============================================================================

bool GameplayEvidenceRegistry::rule_matches(const Value& rule, const Value& state, const Value& command,
                                            const Value& result) {
  // observe_command has already looked the rules up by this command; the test keeps the method
  // right on its own.
  if (get_string(rule, "source_command") != get_string(command, "type")) return false;

  const std::string beat = get_string(rule, "beat_id");
  if (!beat.empty()) {
    const bool require_active = get_bool(rule, "require_active_beat", true);
    const bool allow_future = get_bool(rule, "allow_future_beat_evidence", false);
    // Evidence for a beat that is not active needs both settings: require_active_beat false and
    // allow_future_beat_evidence true. With just one of them changed the beat still has to be
    // active. A rule without a beat_id skips this test altogether.
    const bool relaxed = !require_active && allow_future;
    if (!relaxed && get_string(dict_ref(state, "mainline_flow"), "active_beat_id") != beat) return false;
  }
  if (!fields_match(dict_ref(rule, "match"), command)) return false;
  if (!fields_match(dict_ref(rule, "result_match"), result)) return false;
  return state_matches(dict_ref(rule, "state_match"), state);
}

Value GameplayEvidenceRegistry::build_entry(const Value& rule, const Value& state, const Value& command,
                                            const Value& result) {
  // The payload starts from the rule's fixed values and is then overlaid from the command, the
  // result and the state. A key listed for all three ends up with the state's value, so the order
  // of the copies matters.
  Value payload = get_dict(rule, "payload");
  copy_listed(payload, get_value(rule, "payload_from_command"), command);
  copy_listed(payload, get_value(rule, "payload_from_result"), result);
  copy_listed(payload, get_value(rule, "payload_from_state"), state);

  // For the action the command comes first and the rule fills a gap.
  std::string action = text_of(find(command, "action_id"));
  if (action.empty()) action = get_string(rule, "action_id");
  std::string choice;
  // For the choice it is the other way round: the rule's own choice_id wins, and the command is
  // asked only when the rule has none or a null. An empty text in the rule still counts as the
  // rule's choice.
  if (const Value* rule_choice = find(rule, "choice_id"); rule_choice != nullptr && !rule_choice->is_null()) {
    choice = text_of(rule_choice);
  } else {
    choice = text_of(find(command, "mainline_choice_id"));
  }
  std::string title = get_string(result, "title");
  if (title.empty()) title = get_string(rule, "title");

  const Value& flow = dict_ref(state, "mainline_flow");
  // The success here is constant because observe_command turns failed results away before
  // building. beat_id is the beat the evidence belongs to, while recorded_during_beat_id is the
  // one active at the time; they can differ under a rule that allows future beats.
  return Value{{"id", get_string(rule, "id")},
               {"beat_id", get_string(rule, "beat_id")},
               {"source_command", get_string(command, "type")},
               {"action_id", action},
               {"choice_id", choice},
               {"success", true},
               {"day", TimeProgressionSystem::absolute_day_from_state(state)},
               {"recorded_during_beat_id", get_string(flow, "active_beat_id")},
               {"recorded_during_phase", get_string(flow, "phase")},
               {"mainline_flow_revision", get_int(flow, "revision", 0)},
               {"payload", std::move(payload)},
               {"title", title}};
}

Value GameplayEvidenceRegistry::observe_command(const Value& /*before*/, const Value& state,
                                                const Value& command, const Value& result) const {
  // A failed command leaves no evidence. The empty object means there is no change, here and at
  // the other early returns, and otherwise the answer holds the whole new section.
  if (!get_bool(result, "success")) return Value::object();
  Value fresh = Value::array();
  const auto own = _rules_by_command.find(get_string(command, "type"));
  if (own == _rules_by_command.end()) return Value::object();
  for (const size_t i : own->second) {
    const Value& rule = _rules[i];
    // Matching rules add their entries in rule order, so when two of them share an id the later
    // one ends up in latest_by_id.
    if (rule_matches(rule, state, command, result))
      fresh.push_back(build_entry(rule, state, command, result));
  }
  if (fresh.empty()) return Value::object();
  const Value& stored = value_ref(state, "gameplay_evidence");
  // The count includes entries without an id, which are skipped below. Near the cap this can
  // choose the full reindex without need, but it never lets the list outgrow MAX_ENTRIES.
  if (index_in_form(stored, fresh.size())) {
    // The stored index is what a reindex would give: the new entries are
    // appended to it rather than the whole section indexed again.
    // Copied member by member so the two indexes have room: a record that
    // grows copies every member it holds, here every newest entry.
    Value section = Value::object();
    auto& members = section.get_ref<Value::object_t&>();
    members.reserve(stored.size());
    for (const auto& [key, member] : stored.get_ref<const Value::object_t&>()) {
      if ((key != "by_beat" && key != "latest_by_id") || !member.is_object()) {
        members.emplace_back(key, member);
        continue;
      }
      Value index = Value::object();
      auto& index_members = index.get_ref<Value::object_t&>();
      // A new entry adds at most one id and one beat, so this is room enough for either index.
      index_members.reserve(member.size() + fresh.size());
      for (const auto& [name, value] : member.get_ref<const Value::object_t&>())
        index_members.emplace_back(name, value);
      members.emplace_back(key, std::move(index));
    }
    // index_in_form does not look at the revision, so it is written here. It has to come before
    // the references below: a section lacking the member grows by it, and growth can move the
    // other members. The three taken next are known to exist, so fetching them adds nothing.
    section["revision"] = REVISION;
    Value& entries = section["entries"];
    Value& by_beat = section["by_beat"];
    Value& latest = section["latest_by_id"];
    for (Value& entry : fresh) {
      if (text_ref(entry, "id").empty()) continue;  // a rule without an id keeps nothing
      // Indexed before the move, since index_entry copies from the entry and the move empties it.
      index_entry(by_beat, latest, entry);
      entries.push_back(std::move(entry));
    }
    return Value{{"gameplay_evidence", std::move(section)}};
  }
  // Indexed once, with the new entries in: filtering and capping the stored
  // ones first would give the same section.
  Value section = in_form(get_value(state, "gameplay_evidence"));
  // Entries without an id go in too; reindex drops them and applies the cap to old and new
  // together, so the newest survive.
  for (Value& entry : fresh) section["entries"].push_back(std::move(entry));
  reindex(section);
  return Value{{"gameplay_evidence", std::move(section)}};
}

Value GameplayEvidenceRegistry::latest_for_beat(const Value& state, const std::string& beat_id,
                                                const Value& evidence_ids) const {
  // Works on a normalised copy, so a malformed section can be searched, at the price of a rebuild
  // on each call.
  const Value section = normalize_section(get_value(state, "gameplay_evidence"));
  const Value& entries = section["entries"];
  const bool any_id = !evidence_ids.is_array() || evidence_ids.empty();
  // Entries are stored oldest first, so the walk from the back meets the newest match first.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (!it->is_object() || get_string(*it, "beat_id") != beat_id) continue;
    if (!any_id && !list_has_text(evidence_ids, get_string(*it, "id"))) continue;
    // An entry that doesn't state its success counts as successful. One marked false is passed
    // over, and the search goes on to older entries.
    if (get_bool(*it, "success", true)) return *it;
  }
  return Value::object();
}

bool GameplayEvidenceRegistry::has_evidence(const Value& state, const std::string& beat_id,
                                            const std::string& evidence_id) const {
  // A found entry can't be mistaken for the empty answer, because normalising keeps only entries
  // with an id.
  return !latest_for_beat(state, beat_id, Value::array({evidence_id})).empty();
}

// ============================================================================
// Section form
// ============================================================================

Value GameplayEvidenceRegistry::normalize_section(Value raw) {
  Value section = in_form(std::move(raw));
  reindex(section);
  return section;
}

// Repairs the shape alone: the four members exist with the right types, and other members are
// kept. The entries are not examined and the indexes may still disagree with them, so a reindex
// has to follow before either index is read.
Value GameplayEvidenceRegistry::in_form(Value raw) {
  Value section = raw.is_object() ? std::move(raw)
                                  : Value{{"revision", REVISION},
                                          {"entries", Value::array()},
                                          {"by_beat", Value::object()},
                                          {"latest_by_id", Value::object()}};
  if (!section.contains("entries") || !section["entries"].is_array()) section["entries"] = Value::array();
  if (!section.contains("by_beat") || !section["by_beat"].is_object()) section["by_beat"] = Value::object();
  if (!section.contains("latest_by_id") || !section["latest_by_id"].is_object()) {
    section["latest_by_id"] = Value::object();
  }
  section["revision"] = REVISION;
  return section;
}

void GameplayEvidenceRegistry::reindex(Value& section) {
  // The entries kept are moved out of the old list, which is replaced below.
  std::vector<Value*> valid;
  if (Value* entries = find(section, "entries"); entries != nullptr && entries->is_array()) {
    valid.reserve(entries->size());
    for (Value& entry : *entries) {
      // Pointers into the old list stay good because that list is neither resized nor replaced
      // until the kept entries have been moved out.
      if (entry.is_object() && !text_ref(entry, "id").empty()) valid.push_back(&entry);
    }
  }
  // The oldest go first: with three valid entries too many, first is 3 and the copy starts at the
  // fourth. Invalid entries were left out before counting, so they don't use up the cap.
  const size_t first = valid.size() > MAX_ENTRIES ? valid.size() - MAX_ENTRIES : 0;
  Value kept = Value::array();
  kept.get_ref<Value::array_t&>().reserve(valid.size() - first);
  for (size_t i = first; i < valid.size(); ++i) kept.push_back(std::move(*valid[i]));

  Value by_beat = Value::object();
  Value latest = Value::object();
  reserve_members(latest, kept.size());
  // Built from the kept entries alone, so evidence that fell off the front leaves both indexes
  // too. This has to happen before kept is moved into the section.
  for (const Value& entry : kept) index_entry(by_beat, latest, entry);
  section["entries"] = std::move(kept);
  section["by_beat"] = std::move(by_beat);
  section["latest_by_id"] = std::move(latest);
}

// Takes entries oldest first. Entries a, b, a, all under beat x, give latest the order a, b with
// a's second entry, and give x the list a, b. index_in_form repeats exactly this, so the two must
// change together.
void GameplayEvidenceRegistry::index_entry(Value& by_beat, Value& latest, const Value& entry) {
  const std::string_view id = text_ref(entry, "id");
  // Overwriting in place keeps the id where it first appeared while its value becomes the newest
  // entry.
  if (Value* at = find(latest, id)) {
    *at = entry;
  } else {
    add_member(latest, id, entry);
  }
  const std::string_view beat = text_ref(entry, "beat_id");
  if (beat.empty()) return;
  Value* ids = find(by_beat, beat);
  if (ids == nullptr) {
    add_member(by_beat, beat, Value::array());
    // add_member appends, so the array just added is the last member.
    ids = &by_beat.get_ref<Value::object_t&>().back().second;
  }
  if (!list_has_text(*ids, id)) ids->push_back(id);
}

// Tells whether the stored section is already what reindex would write and has room for the new
// entries, so that observe_command may append. Any doubt gives false, which costs a full rebuild
// but no data. An empty, well-formed section passes.
bool GameplayEvidenceRegistry::index_in_form(const Value& section, size_t adding) {
  if (!section.is_object()) return false;
  const Value* entries = find(section, "entries");
  const Value* by_beat = find(section, "by_beat");
  const Value* latest = find(section, "latest_by_id");
  if (entries == nullptr || !entries->is_array() || by_beat == nullptr || !by_beat->is_object() ||
      latest == nullptr || !latest->is_object())
    return false;
  // Past the cap old entries must be dropped and the indexes shrunk, which appending can't do.
  if (entries->size() + adding > MAX_ENTRIES) return false;
  // Each id with its newest entry, and each beat with its ids, in the order
  // they first appear: what reindex writes. Compared, not built.
  std::vector<std::pair<std::string_view, const Value*>> ids;
  std::vector<std::pair<std::string_view, std::vector<std::string_view>>> beats;
  // The views and pointers gathered here point into the section, which stays unchanged during the
  // check. The map gives each id's place in ids, so a repeated id is found without a search.
  std::unordered_map<std::string_view, size_t> id_at;
  id_at.reserve(entries->size());
  ids.reserve(entries->size());
  for (const Value& entry : *entries) {
    // An entry that reindex would drop means the stored list is not in its final form, so this one
    // and the id tests below refuse it.
    if (!entry.is_object()) return false;
    const Value* id_value = find(entry, "id");
    if (id_value == nullptr || !id_value->is_string()) return false;
    const std::string_view id = id_value->get_ref<const std::string&>();
    if (id.empty()) return false;
    const auto [at, added] = id_at.emplace(id, ids.size());
    if (added) {
      ids.emplace_back(id, &entry);
    } else {
      // A repeated id keeps its place and now points to the newer entry, as index_entry does.
      ids[at->second].second = &entry;
    }
    const std::string_view beat = text_ref(entry, "beat_id");
    if (beat.empty()) continue;
    auto list = std::find_if(beats.begin(), beats.end(), [beat](const auto& b) { return b.first == beat; });
    if (list == beats.end()) {
      beats.emplace_back(beat, std::vector<std::string_view>{});
      list = beats.end() - 1;
    }
    // An id is listed once per beat however often it recurs.
    if (std::find(list->second.begin(), list->second.end(), id) == list->second.end())
      list->second.push_back(id);
  }
  const Value::object_t::Container& latest_members = latest->get_ref<const Value::object_t&>();
  if (latest_members.size() != ids.size()) return false;
  for (size_t i = 0; i < ids.size(); ++i) {
    // Compared place by place, since the order counts as well as the content: the same ids in
    // another order would differ from a rebuilt index.
    if (latest_members[i].first != ids[i].first) return false;
    // The index holds whole copies of entries, so a copy that has drifted from its entry in the
    // list is caught here.
    if (!identical_values(latest_members[i].second, *ids[i].second)) return false;
  }
  const Value::object_t::Container& beat_members = by_beat->get_ref<const Value::object_t&>();
  if (beat_members.size() != beats.size()) return false;
  for (size_t i = 0; i < beats.size(); ++i) {
    if (beat_members[i].first != beats[i].first) return false;
    const Value& list = beat_members[i].second;
    // With the lengths equal, the loop below can index both lists by the same k.
    if (!list.is_array() || list.size() != beats[i].second.size()) return false;
    for (size_t k = 0; k < list.size(); ++k) {
      if (!list[k].is_string() || list[k].get_ref<const std::string&>() != beats[i].second[k]) return false;
    }
  }
  return true;
}

}  // namespace tv
