// Chapter1ContentLoader: reading one file; the profile overlay; content packs
// and appending; joins (item catalog, prestige offset, market balance,
// buyable items); the character catalog; the whole load.

#include "ui/gameplay/core/Chapter1ContentLoader.h"

#include <cmath>
#include <iterator>
#include <utility>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/liveops/ReleaseContentPolicy.h"

namespace tv {

namespace {

// The path is joined straight onto these texts, so each ends in the space that separates the two.
// _read logs all four as errors.
constexpr const char* MISSING = "GameDataCenter: missing ";
constexpr const char* CANNOT_READ = "GameDataCenter: cannot read ";
constexpr const char* INVALID_JSON = "GameDataCenter: invalid JSON ";
constexpr const char* CLAMPED = "GameDataCenter: numbers out of range clamped in ";

// Reserved overlay keys at each level merge_level visits. An overlay cannot set a content key of
// one of these names as a plain key there, because the last loop of merge_level skips them.
constexpr const char* DIRECTIVE_REPLACE = "replace";
constexpr const char* DIRECTIVE_MERGE = "merge";
constexpr const char* DIRECTIVE_APPEND = "append";

// Fields catalog_member takes from the top level of a catalog character, and then only when
// neither the member in the file nor the character's "squad" block has set them.
const char* const SQUAD_COPIED_KEYS[] = {"name",  "profession", "portrait", "health",
                                         "power", "loyalty",    "carry",    "trait"};
// The same for roster members. role_type, candidate_enabled and releasable are absent because
// apply_character_catalog_to_roster settles them by a different precedence.
const char* const ROSTER_COPIED_KEYS[] = {"name",
                                          "origin",
                                          "profession",
                                          "portrait",
                                          "trait",
                                          "flaw",
                                          "loyalty",
                                          "daily_wage",
                                          "daily_ration",
                                          "daily_water",
                                          "bed_need",
                                          "contract_type",
                                          "contract_days",
                                          "contract_text",
                                          "hire_cost",
                                          "hire_items",
                                          "requirement_text",
                                          "blocked_text",
                                          "join_text",
                                          "job_effects",
                                          "story_unlock_key"};

// Pulls every number beyond the content limit back to it (keys ending in
// "seed" are bit patterns and stay); true when one was.
bool clamp_content_numbers(Value& value, const std::string& key = "") {
  if (value.is_object()) {
    bool any = false;
    // The recursive call stands left of the "or" so that it runs for each child. With the operands
    // swapped, the first clamped number would stop the clamping of its later siblings.
    for (auto& [k, child] : value.items()) any = clamp_content_numbers(child, k) || any;
    return any;
  }
  if (value.is_array()) {
    bool any = false;
    // Elements are passed the key of their array, so a list under a key ending in "seed" is exempt
    // as a whole, like a single number.
    for (Value& child : value) any = clamp_content_numbers(child, key) || any;
    return any;
  }
  if (!value.is_number() || ends_with(key, "seed")) return false;
  const double limit = static_cast<double>(Chapter1ContentLoader::CONTENT_NUMBER_LIMIT);
  const double x = as_float(value);
  // NaN fails both comparisons of the range test below and would end up as the negative limit, so
  // it is turned into 0 first.
  if (std::isnan(x)) {
    value = 0;
    return true;
  }
  // The limits themselves are in range. Infinities fall through and become the limit of their
  // sign.
  if (x >= -limit && x <= limit) return false;
  value = x > 0 ? Chapter1ContentLoader::CONTENT_NUMBER_LIMIT : -Chapter1ContentLoader::CONTENT_NUMBER_LIMIT;
  return true;
}

bool is_directive(const std::string& key) {
  return key == DIRECTIVE_REPLACE || key == DIRECTIVE_MERGE || key == DIRECTIVE_APPEND;
}

Value merge_level(const Value& base, const Value& overlay) {
  // Works on a copy of the base in the order replace, merge, append, plain keys, so a later step
  // wins when two name the same key. Base {"a":1} with overlay {"replace":{"a":2},"a":3} gives a =
  // 3.
  Value result = base.is_object() ? base : Value::object();
  if (!overlay.is_object()) return result;
  if (const Value* replace = find(overlay, DIRECTIVE_REPLACE); replace != nullptr && replace->is_object()) {
    // Replaces the whole value of each listed key, nested dictionaries included. Keys of the base
    // that are not listed stay.
    for (const auto& [key, value] : replace->items()) result[key] = value;
  }
  if (const Value* merge = find(overlay, DIRECTIVE_MERGE); merge != nullptr && merge->is_object()) {
    for (const auto& [key, value] : merge->items()) {
      const Value* current = find(result, key);
      // Two dictionaries are merged one level deeper, where the overlay part needs its own
      // directives to go deeper still. Anything else, lists included, is overwritten. Base
      // {"a":{"x":1,"y":2}} with overlay {"merge":{"a":{"y":5}}} gives a = {"x":1,"y":5}.
      if (current != nullptr && current->is_object() && value.is_object()) {
        result[key] = merge_level(*current, value);
      } else {
        result[key] = value;
      }
    }
  }
  if (const Value* append = find(overlay, DIRECTIVE_APPEND); append != nullptr && append->is_object()) {
    for (const auto& [key, value] : append->items()) {
      // A list that is not a list, or an append value that is not an array, is
      // a content error; keep what there is rather than lose it.
      const Value* current = find(result, key);
      // A missing or null key starts as an empty list, so an overlay can introduce a list the base
      // does not have.
      Value list = current != nullptr && current->is_array() ? *current : Value::array();
      if (current != nullptr && !current->is_array() && !current->is_null()) {
        log::warning("GameDataCenter: overlay append onto a non-list key " + key);
        continue;
      }
      if (value.is_array()) {
        for (const auto& entry : value) list.push_back(entry);
      } else {
        log::warning("GameDataCenter: overlay append for " + key + " is not an array");
      }
      // Also reached after the warning about an append value that is not an array: an existing
      // list is stored back unchanged, and a missing or null key becomes an empty list.
      result[key] = std::move(list);
    }
  }
  // Plain keys overwrite without merging. Base {"a":{"x":1,"y":2}} with overlay {"a":{"y":5}}
  // loses x; keeping it takes the merge directive.
  for (const auto& [key, value] : overlay.items()) {
    if (!is_directive(key)) result[key] = value;
  }
  return result;
}

// Keeps the strings of a list in their order, duplicates included, and drops other entries. A
// value that is not a list gives an empty one.
Value string_list(const Value& value) {
  Value out = Value::array();
  if (!value.is_array()) return out;
  for (const auto& v : value) {
    if (v.is_string()) out.push_back(v);
  }
  return out;
}

}  // namespace

Chapter1ContentLoader::Chapter1ContentLoader(std::string build_profile, const Value& release_config)
    : _profile(std::move(build_profile)),
      _release_config(ReleaseContentPolicy::normalize_config(release_config)) {}

// ============================================================================
// Reading one file
// ============================================================================

Value Chapter1ContentLoader::_read(const std::string& path, bool missing_is_silent) {
  // Each failure in this method ends in an empty dictionary, so a caller cannot tell it from a
  // file holding {}. The silent flag covers absence alone: a file that exists but cannot be read
  // or parsed is still logged.
  if (!files::exists(path)) {
    if (!missing_is_silent) log::error(MISSING + path);
    return Value::object();
  }
  const auto text = files::read_text(path);
  if (!text) {
    log::error(CANNOT_READ + path);
    return Value::object();
  }
  auto parsed = parse_json(*text);
  // The top level must be a dictionary. A file with a list at its root is rejected with the same
  // message as broken JSON.
  if (!parsed || !parsed->is_object()) {
    log::error(INVALID_JSON + path);
    return Value::object();
  }
  // Logged once per file, however many numbers were pulled back, and the clamped content is still
  // used.
  if (clamp_content_numbers(*parsed)) log::error(CLAMPED + path);
  return std::move(*parsed);
}

Value Chapter1ContentLoader::load_json(const std::string& path) { return _read(path, false); }

// For profile overlays, which a profile need not have for each file.
Value Chapter1ContentLoader::load_json_if_exists(const std::string& path) { return _read(path, true); }

std::string Chapter1ContentLoader::profile_path(const std::string& base_name,
                                                const std::string& profile) const {
  // An empty profile argument means the loader's own profile. No slash is added after
  // PROFILES_DIR, so that constant has to end in one.
  return std::string(PROFILES_DIR) + (profile.empty() ? _profile : profile) + "/" + base_name;
}

Value Chapter1ContentLoader::load_profile_json(const std::string& base_name) const {
  Value base = load_json(std::string(DATA_DIR) + base_name);
  // The standard profile is the base data itself, so no overlay is looked up for it.
  if (_profile == "standard") return base;
  const Value overlay = load_json_if_exists(profile_path(base_name));
  // An overlay that is absent, failed to load or holds {} leaves the base as it is. Both files
  // have been through the clamp in _read by now, so the merge brings in no number beyond the
  // limit.
  if (overlay.empty()) return base;
  return merge_profile_data(base, overlay);
}

Value Chapter1ContentLoader::merge_profile_data(const Value& base, const Value& overlay) {
  return merge_level(base, overlay);
}

// ============================================================================
// Content packs and appending
// ============================================================================

Value Chapter1ContentLoader::release_content(const std::string& feature_id) const {
  const Value answer = ReleaseContentPolicy::load_pack(_release_config, feature_id,
                                                       ReleaseContentPolicy::pack_path(feature_id));
  // An inactive pack becomes an empty dictionary, which append_entries_into treats as nothing to
  // add. load_all can therefore join packs without asking whether they are active.
  if (!get_bool(answer, "active")) return Value::object();
  return get_dict(answer, "content");
}

namespace {

// Appends the dictionary entries of `content[key]` to `target[key]` in place, so
// a file just read is joined without another copy of itself. `target` that is
// not a dictionary becomes an empty one.
void append_entries_into(Value& target, const Value& content, const std::string& key) {
  if (!target.is_object()) target = Value::object();
  const Value* entries = find(content, key);
  // Returns before target[key] is touched, so a content without that list does not create an empty
  // one in the target.
  if (content.empty() || entries == nullptr || !entries->is_array()) return;
  Value& list = target[key];
  // Unlike the append directive in merge_level, a value that is not a list is discarded here and
  // replaced by the new list.
  if (!list.is_array()) list = Value::array();
  // Entries are not matched by id, so one that repeats an existing id is added as a second entry.
  // The content must not be the target itself, since the loop would then grow the list it walks.
  for (const auto& entry : *entries) {
    if (entry.is_object()) list.push_back(entry);
  }
}

// Takes the base by value, so a file just loaded is moved through the join rather than copied.
Value appended(Value base, const Value& content, const std::string& key) {
  append_entries_into(base, content, key);
  return base;
}

Value merged_item_catalog(Value catalog, const Value& food_chain) {
  Value aliases = Value::object();
  for (const Value* source :
       {&dict_ref(catalog, "legacy_aliases"), &dict_ref(food_chain, "legacy_aliases")}) {
    // The food chain comes second, so its target wins when both files define the same alias.
    for (const auto& [alias, target] : source->items()) aliases[alias] = target;
  }
  append_entries_into(catalog, food_chain, "items");
  // append_entries_into joins the "items" list alone. Without this assignment the food chain's
  // aliases would be lost.
  catalog["legacy_aliases"] = std::move(aliases);
  return catalog;
}

}  // namespace

Value Chapter1ContentLoader::append_content_entries(const Value& base, const Value& content,
                                                    const std::string& key) {
  return appended(base.is_object() ? base : Value::object(), content, key);
}

// ============================================================================
// Joins
// ============================================================================

Value Chapter1ContentLoader::merge_item_catalog(const Value& catalog, const Value& food_chain) {
  return merged_item_catalog(catalog.is_object() ? catalog : Value::object(), food_chain);
}

Value Chapter1ContentLoader::food_item_table(const Value& catalog) {
  Value table = Value::object();
  const Value& items = array_ref(catalog, "items");
  reserve_members(table, items.size());
  for (const auto& entry : items) {
    if (!entry.is_object()) continue;
    // A repeated id keeps the later entry. Food chain items are appended behind the catalog's own,
    // so they override a catalog item of the same id here, while the list still holds both.
    // Entries are not filtered by kind, so other items go in too.
    table[get_string(entry, "id")] = entry;
  }
  return table;
}

int64_t Chapter1ContentLoader::prestige_offset(const Value& balance) {
  const Value* reputation = find(balance, "reputation");
  // The value under "reputation" comes before the one at the top level, and the default comes
  // last. Once the first is found the second is not consulted, even if the first cannot be read as
  // an integer.
  if (reputation != nullptr && reputation->is_object()) {
    if (const Value* v = find(*reputation, "prestige_offset")) return as_int(*v, DEFAULT_PRESTIGE_OFFSET);
  }
  if (const Value* v = find(balance, "prestige_offset")) return as_int(*v, DEFAULT_PRESTIGE_OFFSET);
  return DEFAULT_PRESTIGE_OFFSET;
}

Value Chapter1ContentLoader::market_balance_config(const Value& balance) {
  Value market = get_dict(balance, "market");
  const Value& longform = dict_ref(balance, "chapter1_longform");
  // The market's own spot_market wins. The longform block only fills the gap, and nothing else is
  // taken from it.
  if (!has(market, "spot_market") && has(longform, "spot_market"))
    market["spot_market"] = longform["spot_market"];
  return market;
}

Value Chapter1ContentLoader::buyable_item_ids(const Value& resource_sources) {
  const Value& policy = dict_ref(resource_sources, "market_policy");
  Value ids = Value::array();
  for (const char* key : {"basic_items", "advanced_items", "story_items"}) {
    // The result is a plain list: basic, advanced and story items, then the market sources in file
    // order. An id named in basic_items and again by a market source appears twice.
    for (const auto& id : string_list(get_value(policy, key))) ids.push_back(id);
  }
  for (const auto& source : array_ref(resource_sources, "sources")) {
    if (source.is_object() && get_string(source, "type") == "market") {
      const Value* item = find(source, "item_id");
      if (item != nullptr && item->is_string()) ids.push_back(*item);
    }
  }
  return ids;
}

// ============================================================================
// Character catalog
// ============================================================================

Value Chapter1ContentLoader::catalog_characters(const Value& catalog) {
  const Value* characters = find(catalog, "characters");
  if (characters == nullptr) return Value::array();
  if (characters->is_array()) return *characters;
  Value out = Value::array();
  if (!characters->is_object()) return out;
  // In the dictionary form the key serves as the id unless the character carries its own:
  // {"x":{"name":"N"}} becomes {"name":"N","id":"x"}. Entries that are not dictionaries pass
  // through, and the two apply methods skip them.
  for (const auto& [id, character] : characters->items()) {
    Value entry = character;
    if (entry.is_object() && !has(entry, "id")) entry["id"] = id;
    out.push_back(std::move(entry));
  }
  return out;
}

Value Chapter1ContentLoader::array_entries_by_id(const Value& entries) {
  Value by_id = Value::object();
  if (!entries.is_array()) return by_id;
  reserve_members(by_id, entries.size());
  for (const auto& entry : entries) {
    if (!entry.is_object()) continue;
    const std::string id = get_string(entry, "id");
    // Entries without an id are dropped, and of two with the same id the later one stays.
    if (!id.empty()) by_id[id] = entry;
  }
  return by_id;
}

void Chapter1ContentLoader::merge_plain_values(Value& target, const Value& source) {
  if (!source.is_object()) return;
  if (!target.is_object()) target = Value::object();
  // Shallow by design of the loop: a nested dictionary in the source replaces the target's one
  // whole.
  for (const auto& [key, value] : source.items()) target[key] = value;
}

namespace {

// The member entry for one character: the file's member, the character's block
// over it, then the character's own fields where the entry has none.
Value catalog_member(const Value& existing, const Value& character, const char* block_key,
                     const char* const* keys, size_t key_count) {
  // For the squad, a file member {"power":3}, a block {"power":5} and a character
  // {"power":9,"name":"A"} give power 5 and name A: the block overrides the file, and the
  // character's own fields only fill gaps.
  Value entry = existing.is_object() ? existing : Value::object();
  Chapter1ContentLoader::merge_plain_values(entry, get_value(character, block_key));
  for (size_t i = 0; i < key_count; ++i) {
    if (has(character, keys[i]) && !has(entry, keys[i])) entry[keys[i]] = character[keys[i]];
  }
  return entry;
}

}  // namespace

Value Chapter1ContentLoader::apply_character_catalog_to_squad(const Value& config, const Value& catalog) {
  Value result = config.is_object() ? config : Value::object();
  const Value existing = array_entries_by_id(get_value(result, "members"));
  // The list is rebuilt in catalog order. A member of the file whose id the catalog lacks drops
  // out, and a character the file lacks gains an entry.
  Value members = Value::array();
  for (const auto& character : catalog_characters(catalog)) {
    if (!character.is_object()) continue;
    const std::string id = get_string(character, "id");
    if (id.empty()) continue;
    Value entry = catalog_member(get_value(existing, id), character, "squad", SQUAD_COPIED_KEYS,
                                 std::size(SQUAD_COPIED_KEYS));
    // Set after the merge, because the character's block may carry an "id" of its own that would
    // otherwise replace the one used for the lookup.
    entry["id"] = id;
    // Availability from the file or the block stands. Without one, a character with
    // candidate_enabled true becomes "recruitable" and others "reserve".
    if (!has(entry, "availability")) {
      entry["availability"] = get_bool(character, "candidate_enabled") ? "recruitable" : "reserve";
    }
    members.push_back(std::move(entry));
  }
  result["members"] = std::move(members);
  return result;
}

Value Chapter1ContentLoader::apply_character_catalog_to_roster(const Value& config, const Value& catalog) {
  Value result = config.is_object() ? config : Value::object();
  const Value existing = array_entries_by_id(get_value(result, "members"));
  Value members = Value::array();
  for (const auto& character : catalog_characters(catalog)) {
    if (!character.is_object()) continue;
    const std::string id = get_string(character, "id");
    if (id.empty()) continue;
    Value entry = catalog_member(get_value(existing, id), character, "roster", ROSTER_COPIED_KEYS,
                                 std::size(ROSTER_COPIED_KEYS));
    entry["id"] = id;
    // Here the character's top-level field beats the merged entry, the reverse of the copied keys
    // above. A role_type in the roster file counts only when the character has none.
    const auto first_of = [&](const char* key, const Value& fallback) -> Value {
      if (const Value* v = find(character, key)) return *v;
      if (const Value* v = find(entry, key)) return *v;
      return fallback;
    };
    entry["role_type"] = first_of("role_type", "hireable");
    entry["candidate_enabled"] = first_of("candidate_enabled", false);
    // Has to follow the line above, whose result is the fallback: a character with no releasable
    // setting is releasable exactly when it is a candidate.
    entry["releasable"] = first_of("releasable", entry["candidate_enabled"]);
    members.push_back(std::move(entry));
  }
  result["members"] = std::move(members);
  // A catalog without this list leaves the one from the roster file in place.
  if (const Value* owned = find(catalog, "initial_owned_member_ids"))
    result["initial_owned_member_ids"] = *owned;
  return result;
}

// ============================================================================
// The whole load
// ============================================================================

Chapter1Content Chapter1ContentLoader::load_all() const {
  Chapter1Content c;
  // The display names come from this content, once per process, instead of a
  // second read of the same files at the first snapshot.
  const bool index_names = PlayerFacingNames::wants_catalogs();
  Value name_catalogs = Value::object();
  // Hands its argument back so it can wrap a load inside a larger expression. A wrapped temporary
  // lives only to the end of that statement, so the result must be consumed there, not kept as a
  // reference.
  auto for_names = [&](const char* file, const Value& catalog) -> const Value& {
    if (index_names) name_catalogs[file] = catalog;
    return catalog;
  };

  // Packs first, in the order tea, industry, wasteland, raid trials.
  c.tea_pack = release_content(ReleaseContentPolicy::TEA_REQUESTS);
  c.industry_pack = release_content(ReleaseContentPolicy::INDUSTRY_ORDERS);
  c.wasteland_pack = release_content(ReleaseContentPolicy::WASTELAND_STORY);
  c.raid_trials_pack = release_content(ReleaseContentPolicy::RAID_TRIALS);

  c.balance = load_profile_json("balance_chapter1.json");
  // Resolved once, then written into the balance, the squad balance and the tech tree below, so
  // they all carry the same number even when the file names none.
  c.prestige_offset = prestige_offset(c.balance);
  // get_dict yields a separate value here, so the changed dictionary has to be stored back. The
  // same goes for the squad balance further down.
  Value reputation = get_dict(c.balance, "reputation");
  reputation["prestige_offset"] = c.prestige_offset;
  c.balance["reputation"] = std::move(reputation);
  c.market_balance = market_balance_config(c.balance);

  c.actions = load_profile_json("chapter1_actions.json");
  c.story_nodes = load_profile_json("chapter1_story_nodes.json");
  c.beats = load_profile_json("chapter1_mainline_beats.json");
  c.quests = load_profile_json("chapter1_quests.json");
  c.evidence_rules = load_profile_json("chapter1_evidence_rules.json");

  c.scripts = appended(load_profile_json("chapter1_story_script.json"),
                       load_profile_json("chapter1_monthly_story_script.json"), "scripts");
  c.scene_assets = load_profile_json("story_scene_assets.json");
  c.gossip_templates = load_profile_json("chapter1_gossip_templates.json");
  c.gossip_responses = load_profile_json("gossip_event_responses.json");

  Value item_catalog = load_profile_json("item_catalog_chapter1.json");
  // Copied before the catalog is moved into the join, since the name index is given the catalog
  // and the food chain file separately. It stays empty when no names are wanted.
  const Value item_catalog_for_names = index_names ? item_catalog : Value::object();
  c.item_catalog = merged_item_catalog(
      std::move(item_catalog),
      for_names("food_chain_items_chapter1.json", load_profile_json("food_chain_items_chapter1.json")));
  c.resource_sources = load_profile_json("resource_sources_chapter1.json");
  for_names("resource_sources_chapter1.json", c.resource_sources);
  c.food_items = food_item_table(c.item_catalog);
  c.crops = load_profile_json("crop_chapter1.json");
  for_names("crop_chapter1.json", c.crops);
  c.character_catalog = load_profile_json("character_catalog_chapter1.json");
  for_names("character_catalog_chapter1.json", c.character_catalog);
  c.squad_config = load_profile_json("squad_chapter1.json");
  // Recorded before the character catalog rewrites the members, so the name index sees the squad
  // as loaded from its file. The roster is handled likewise.
  for_names("squad_chapter1.json", c.squad_config);
  Value squad_balance = get_dict(c.squad_config, "balance");
  squad_balance["prestige_offset"] = c.prestige_offset;
  c.squad_config["balance"] = std::move(squad_balance);
  c.roster_config = load_profile_json("roster_chapter1.json");
  for_names("roster_chapter1.json", c.roster_config);

  // for_names wraps the load inside the join, so the recorded catalog does not contain the pack's
  // order templates. The workshop recipes below follow the same pattern.
  c.trade_config = appended(for_names("trade_chapter1.json", load_profile_json("trade_chapter1.json")),
                            c.industry_pack, "order_templates");
  c.workshop_config = appended(
      for_names("workshop_recipes_chapter1.json", load_profile_json("workshop_recipes_chapter1.json")),
      c.industry_pack, "recipes");
  c.explore_config = load_profile_json("chapter1_explore_map.json");
  for_names("chapter1_explore_map.json", c.explore_config);
  for (const char* key : {"nodes", "routes", "event_chains"})
    append_entries_into(c.explore_config, c.wasteland_pack, key);

  // With an empty catalog, as after a failed load, the apply methods would replace both member
  // lists with empty ones. Skipping them keeps the members from the squad and roster files.
  if (!c.character_catalog.empty()) {
    c.squad_config = apply_character_catalog_to_squad(c.squad_config, c.character_catalog);
    c.roster_config = apply_character_catalog_to_roster(c.roster_config, c.character_catalog);
  }

  // The cooking nodes go behind the tree's own nodes, and the name index receives the tree without
  // them.
  c.tech_tree = appended(for_names("tech_tree_chapter1.json", load_profile_json("tech_tree_chapter1.json")),
                         load_profile_json("cooking_tech_chapter1.json"), "nodes");
  c.tech_tree["prestige_offset"] = c.prestige_offset;
  c.drying_recipes = load_profile_json("drying_recipes_chapter1.json");
  c.cooking_recipes_for_storage = load_profile_json("cooking_recipes_chapter1.json");
  c.cooking_recipes_for_cooking = c.cooking_recipes_for_storage;  // one read, one copy each (one error line)
  // Reads the resource sources loaded above, so it must stay after them.
  c.buyable_item_ids = buyable_item_ids(c.resource_sources);
  c.hunting = load_profile_json("hunting_chapter1.json");
  c.xinhuo_library = load_profile_json("xinhuo_library_chapter1.json");
  for_names("xinhuo_library_chapter1.json", c.xinhuo_library);
  c.pawn = load_profile_json("pawn_chapter1.json");
  for_names("pawn_chapter1.json", c.pawn);
  c.endings = load_profile_json("endings_chapter1.json");
  c.ventures_for_venture = load_profile_json("ventures_chapter1.json");
  for_names("ventures_chapter1.json", c.ventures_for_venture);
  c.ventures_for_period = c.ventures_for_venture;
  c.action_stages = load_profile_json("chapter1_action_stages.json");

  c.paused_recipe_prefixes = ReleaseContentPolicy::paused_recipe_prefixes(_release_config);
  c.paused_release_features = ReleaseContentPolicy::paused_release_features(_release_config);
  // Must come after the last for_names call, because a catalog recorded later would not reach the
  // index.
  if (index_names) PlayerFacingNames::index_loaded_catalogs(item_catalog_for_names, name_catalogs);
  return c;
}

}  // namespace tv
