#include "ui/gameplay/core/PlayerFacingNames.h"

#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "ui/gameplay/weather/IWeatherSystem.h"

namespace tv {

namespace {

constexpr const char* SHORT_PREFIX = "short_";
constexpr const char* SHORT_NAME = "短工";
constexpr const char* STAFF_PREFIX = "staff_";
constexpr const char* STAFF_NAME = "雇工";

constexpr const char* WARN_MISSING_MAPPING = "玩家可见名称缺少中文映射，已拦截内部 ID：%s";
constexpr const char* WARN_CATALOG_MISSING = "玩家可见名称表不存在：%s";
constexpr const char* WARN_CATALOG_UNREADABLE = "玩家可见名称表无法读取：%s";
constexpr const char* WARN_CATALOG_INVALID = "玩家可见名称表解析失败：%s";

// Keys whose name holds a person's: the person's catalogue name goes into it,
// so the name a player reads is the one the catalogue gives that person.
struct PersonKeyedName {
  const char* key;
  const char* person_id;
  const char* format;
};
constexpr PersonKeyedName PERSON_KEYED_NAMES[] = {{"qingyi_relation", "vuz", "%s关系"}};

// Fields that may carry a record's name, in the order they are tried.
constexpr const char* RECORD_NAME_FIELDS[] = {"name", "title", "label", "display_name"};

struct Cache {
  std::mutex mutex;
  bool loaded = false;
  std::string data_dir;  // empty: the packaged folder
  std::unordered_map<std::string, std::string> names;
  std::unordered_map<std::string, std::string> aliases;
  std::unordered_set<std::string> warned;
};

Cache& cache() {
  static Cache c;
  return c;
}

using Warnings = std::vector<std::string>;

void emit(const Warnings& warnings) {
  for (const auto& w : warnings) log::warning(w);
}

std::string catalog_path(const Cache& c, const std::string& file) {
  return files::join_path(c.data_dir.empty() ? PlayerFacingNames::DATA_DIR : c.data_dir, file);
}

// The parsed file, or nothing (with its warning) when it cannot be had.
std::optional<Value> read_catalog(const std::string& path, Warnings& warnings) {
  if (!files::exists(path)) {
    warnings.push_back(fmt(WARN_CATALOG_MISSING, path));
    return std::nullopt;
  }
  const auto text = files::read_text(path);
  if (!text) {
    warnings.push_back(fmt(WARN_CATALOG_UNREADABLE, path));
    return std::nullopt;
  }
  auto parsed = parse_json(*text);
  if (!parsed) {
    warnings.push_back(fmt(WARN_CATALOG_INVALID, path));
    return std::nullopt;
  }
  return parsed;
}

std::string trimmed_string(const Value& dict, std::string_view key) {
  const Value* v = find(dict, key);
  return (v != nullptr && v->is_string()) ? trim(v->get_ref<const std::string&>()) : std::string();
}

// The first name field whose text is Chinese; "" when none is.
std::string record_name(const Value& record) {
  for (const char* field : RECORD_NAME_FIELDS) {
    const std::string text = trimmed_string(record, field);
    if (contains_cjk(text)) return text;
  }
  return {};
}

// Depth first, in key order; the first name met for an id stays.
void index_named(Cache& c, const Value& node) {
  if (node.is_object()) {
    const std::string id = trimmed_string(node, "id");
    if (!id.empty()) {
      const std::string name = record_name(node);
      if (!name.empty()) c.names.emplace(id, name);
    }
    for (const auto& [key, value] : node.items()) index_named(c, value);
  } else if (node.is_array()) {
    for (const auto& element : node) index_named(c, element);
  }
}

// Indexes the item catalog, then each named catalog in the listed order;
// `named(file)` hands out a catalog (nullptr: skipped).
void index_catalogs(Cache& c, const Value& catalog,
                    const std::function<const Value*(const std::string&)>& named) {
  for (const auto& item : array_ref(catalog, "items")) {
    if (!item.is_object()) continue;
    const std::string id = trimmed_string(item, "id");
    const std::string name = trimmed_string(item, "name");
    if (!id.empty() && !name.empty()) c.names[id] = name;  // a later record replaces
  }
  for (const auto& [alias, target] : dict_ref(catalog, "legacy_aliases").items()) {
    const std::string from = trim(alias);
    const std::string to = target.is_string() ? trim(target.get_ref<const std::string&>()) : std::string();
    if (!from.empty() && !to.empty()) c.aliases[from] = to;
  }

  for (const auto& file : PlayerFacingNames::NAMED_CATALOG_FILES()) {
    const Value* catalog_of_file = named(file);
    if (catalog_of_file == nullptr) continue;
    index_named(c, *catalog_of_file);
    for (const auto& [keyed_file, container] : PlayerFacingNames::KEYED_NAMED_CATALOGS()) {
      if (keyed_file != file) continue;
      for (const auto& [key, record] : dict_ref(*catalog_of_file, container).items()) {
        if (!record.is_object()) continue;
        const std::string id = trim(key);
        const std::string name = record_name(record);
        if (!id.empty() && !name.empty()) c.names.emplace(id, name);
      }
    }
  }
}

void load_locked(Cache& c, Warnings& warnings) {
  if (c.loaded) return;
  c.loaded = true;  // first, so a failed load is never retried

  const auto catalog = read_catalog(catalog_path(c, PlayerFacingNames::CATALOG_FILE), warnings);
  if (!catalog) return;
  if (!catalog->is_object()) {
    warnings.push_back(fmt(WARN_CATALOG_INVALID, catalog_path(c, PlayerFacingNames::CATALOG_FILE)));
    return;
  }
  std::optional<Value> current;
  index_catalogs(c, *catalog, [&](const std::string& file) -> const Value* {
    current = read_catalog(catalog_path(c, file), warnings);
    return current ? &*current : nullptr;
  });
}

std::string safe_label_locked(Cache& c, std::string_view raw_key, std::string_view fallback,
                              Warnings& warnings) {
  load_locked(c, warnings);
  const std::string key = trim(raw_key);
  if (key.empty()) return std::string(fallback);
  if (const Value* common = find(PlayerFacingNames::COMMON_DISPLAY_NAMES(), key))
    return common->get<std::string>();
  for (const PersonKeyedName& row : PERSON_KEYED_NAMES) {
    if (key == row.key)
      return fmt(row.format,
                 safe_label_locked(c, row.person_id, PlayerFacingNames::UNKNOWN_PERSON_NAME, warnings));
  }
  const auto alias = c.aliases.find(key);
  const std::string& mapped = alias != c.aliases.end() ? alias->second : key;
  if (const auto hit = c.names.find(mapped); hit != c.names.end()) return hit->second;
  if (const auto hit = c.names.find(key); hit != c.names.end()) return hit->second;
  // A weather is named in the weather's own words, as every page names it.
  if (IWeatherSystem::is_weather_key(key)) return IWeatherSystem::weather_text_for_weather(key);
  if (starts_with(key, SHORT_PREFIX)) return SHORT_NAME;
  if (starts_with(key, STAFF_PREFIX)) return STAFF_NAME;
  if (contains_cjk(key)) return key;
  if (c.warned.insert(key).second) warnings.push_back(fmt(WARN_MISSING_MAPPING, key));
  return std::string(fallback);
}

struct MoneyParts {
  uint64_t gold;
  uint64_t silver;
  uint64_t copper;
};

MoneyParts split_money(int64_t amount) {
  // Unsigned, so the most negative amount has a size too.
  const uint64_t a = amount < 0 ? uint64_t{0} - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
  return {a / PlayerFacingNames::COPPER_PER_GOLD,
          (a % PlayerFacingNames::COPPER_PER_GOLD) / PlayerFacingNames::COPPER_PER_SILVER,
          a % PlayerFacingNames::COPPER_PER_SILVER};
}

uint64_t money_size(int64_t amount) {
  return amount < 0 ? uint64_t{0} - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
}

std::string sign_text(int64_t amount, bool with_sign) {
  if (amount < 0) return "-";
  if (amount > 0 && with_sign) return "+";
  return {};
}

// The parts under the full form's presence rules: a zero part is left out,
// and copper stands alone when nothing else is there.
std::string money_parts(const MoneyParts& p, const char* gold_unit, const char* silver_unit,
                        const char* copper_unit) {
  std::string text;
  if (p.gold > 0) text += std::to_string(p.gold) + gold_unit;
  if (p.silver > 0) text += std::to_string(p.silver) + silver_unit;
  if (p.copper > 0 || (p.gold == 0 && p.silver == 0)) text += std::to_string(p.copper) + copper_unit;
  return text;
}

}  // namespace

// --- Tables ----------------------------------------------------------------------

const std::vector<std::string>& PlayerFacingNames::NAMED_CATALOG_FILES() {
  static const std::vector<std::string> files = {
      "character_catalog_chapter1.json",
      "roster_chapter1.json",
      "squad_chapter1.json",
      "tech_tree_chapter1.json",
      "ventures_chapter1.json",
      "chapter1_explore_map.json",
      "crop_chapter1.json",
      "workshop_recipes_chapter1.json",
      "resource_sources_chapter1.json",
      "food_chain_items_chapter1.json",
      "trade_chapter1.json",
      "pawn_chapter1.json",
      "xinhuo_library_chapter1.json",
  };
  return files;
}

const std::vector<std::pair<std::string, std::string>>& PlayerFacingNames::KEYED_NAMED_CATALOGS() {
  static const std::vector<std::pair<std::string, std::string>> keyed = {
      {"character_catalog_chapter1.json", "household"},
      {"character_catalog_chapter1.json", "characters"},
      {"pawn_chapter1.json", "assets"},
      {"squad_chapter1.json", "equipment"},
  };
  return keyed;
}

const Value& PlayerFacingNames::COMMON_DISPLAY_NAMES() {
  static const Value names = [] {
    Value n = object();
    const std::pair<const char*, const char*> rows[] = {
        {"energy", "体力"},
        {"satiety", "饱腹"},
        {"household_satiety", "饱腹"},
        {"child_hunger", "丫丫饥饿"},
        {"child_satiety", "丫丫饱腹"},
        {"water", "饮水"},
        {"health", "健康"},
        {"household_health", "家人健康"},
        {"gut_risk", "肠胃风险"},
        {"morale", "士气"},
        {"knowledge", "见识"},
        {"prestige", "民望"},
        {"village_attitude", "村望"},
        {"labor", "劳力"},
        {"money", "铜钱"},
        {"money_wen", "铜钱"},
        {"silver", "现银"},
        {"silver_wen", "现银"},
        {"grain", "余粮"},
        {"grain_sheng", "余粮"},
        {"hours_passed", "时辰"},
        {"day", "天数"},
        {"population", "庄民"},
        {"manor_security", "庄园安全"},
        {"defense", "防守"},
        {"wood", "木料"},
        {"stone", "石料"},
        {"coin", "铜钱"},
        {"knowledge_points", "知识点"},
        {"military_ration", "军粮"},
        {"house", "民居"},
        {"warehouse", "仓库"},
        {"workshop", "土法工坊"},
        {"farm", "后山农田"},
        {"forge", "铁匠铺"},
        {"well", "深井"},
        {"worker_shed", "工棚"},
        {"barracks", "兵营"},
        {"watchtower", "哨塔"},
        {"wall", "围墙"},
        {"soap_gain", "肥皂"},
        {"salt_gain", "精盐"},
        {"wine_gain", "浊酒"},
    };
    for (const auto& [key, name] : rows) n[key] = name;
    return n;
  }();
  return names;
}

// --- Names -------------------------------------------------------------------------

std::string PlayerFacingNames::safe_label(std::string_view raw_key, std::string_view fallback) {
  Warnings warnings;
  std::string label;
  {
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    label = safe_label_locked(c, raw_key, fallback, warnings);
  }
  emit(warnings);
  return label;
}

std::string PlayerFacingNames::person_name(std::string_view id) {
  return safe_label(id, UNKNOWN_PERSON_NAME);
}

std::string PlayerFacingNames::name_of(std::string_view id, std::string_view fallback) {
  return safe_label(id, fallback);
}

std::string PlayerFacingNames::display_name(std::string_view id, std::string_view candidate,
                                            std::string_view fallback) {
  const std::string wanted = trim(candidate);
  if (!wanted.empty() && contains_cjk(wanted)) return wanted;
  if (!wanted.empty() && wanted != id) {
    std::string label = safe_label(wanted, "");
    if (!label.empty()) return label;
  }
  return name_of(id, fallback);
}

std::string PlayerFacingNames::format_amounts(const Value& amounts, std::string_view unit,
                                              std::string_view separator) {
  if (!amounts.is_object()) return {};
  std::vector<std::string> parts;
  for (const auto& [id, amount] : amounts.items()) {
    const Value count = is_number(amount) ? amount : Value(0);
    parts.push_back(fmt("%s×%d%s", name_of(id), count, std::string(unit)));
  }
  return join(parts, separator);
}

// --- Money ---------------------------------------------------------------------------

std::string PlayerFacingNames::format_money_wen(int64_t amount_wen, bool compact, bool with_sign) {
  const MoneyParts p = split_money(amount_wen);
  std::string text = sign_text(amount_wen, with_sign);
  if (!compact) return text + money_parts(p, "两黄金", "两银子", "文");
  if (p.gold > 0) return text + std::to_string(p.gold) + "金";
  if (p.silver > 0) return text + std::to_string(p.silver) + "银";
  return text + std::to_string(p.copper) + "文";
}

std::string PlayerFacingNames::format_money_wen_short(int64_t amount_wen, bool with_sign) {
  const MoneyParts p = split_money(amount_wen);
  const std::string sign = sign_text(amount_wen, with_sign);
  if (p.gold >= 10000) return sign + fmt("%.1f万金", static_cast<double>(p.gold) / 10000.0);
  return sign + money_parts(p, "金", "银", "文");
}

std::string PlayerFacingNames::format_money_delta_wen(int64_t delta_wen, bool compact) {
  return format_money_wen(delta_wen, compact, true);
}

std::string PlayerFacingNames::currency_icon_for_wen(int64_t amount_wen) {
  const uint64_t a = money_size(amount_wen);
  if (a >= static_cast<uint64_t>(COPPER_PER_GOLD)) return CURRENCY_ICON_GOLD;
  if (a >= static_cast<uint64_t>(COPPER_PER_SILVER)) return CURRENCY_ICON_SILVER;
  return CURRENCY_ICON_COPPER;
}

std::string PlayerFacingNames::currency_unit_name_for_wen(int64_t amount_wen) {
  const uint64_t a = money_size(amount_wen);
  if (a >= static_cast<uint64_t>(COPPER_PER_GOLD)) return "黄金";
  if (a >= static_cast<uint64_t>(COPPER_PER_SILVER)) return "银子";
  return "铜钱";
}

// --- Checks ------------------------------------------------------------------------------

bool PlayerFacingNames::contains_internal_id(std::string_view text) {
  Warnings warnings;
  bool found = false;
  {
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    load_locked(c, warnings);
    for (const auto& [id, name] : c.names) {
      if (text.find(id) != std::string_view::npos) {
        found = true;
        break;
      }
    }
    for (auto it = c.aliases.begin(); !found && it != c.aliases.end(); ++it) {
      if (!contains_cjk(it->first) && text.find(it->first) != std::string_view::npos) found = true;
    }
    for (const std::string& weather : IWeatherSystem::weather_keys())
      if (!found && text.find(weather) != std::string_view::npos) found = true;
    for (auto it = COMMON_DISPLAY_NAMES().begin(); !found && it != COMMON_DISPLAY_NAMES().end(); ++it) {
      if (text.find(it.key()) != std::string_view::npos) found = true;
    }
    for (const PersonKeyedName& row : PERSON_KEYED_NAMES) {
      if (!found && text.find(row.key) != std::string_view::npos) found = true;
    }
  }
  emit(warnings);
  return found;
}

bool PlayerFacingNames::contains_chinese(std::string_view text) { return contains_cjk(text); }

bool PlayerFacingNames::wants_catalogs() {
  Cache& c = cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  return !c.loaded && c.data_dir.empty();
}

void PlayerFacingNames::index_loaded_catalogs(const Value& item_catalog, const Value& named_catalogs) {
  Cache& c = cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (c.loaded || !c.data_dir.empty()) return;
  c.loaded = true;
  // As when read from the files: an item catalog that is not there leaves
  // every catalog unindexed (the loader has already reported it).
  if (!item_catalog.is_object() || item_catalog.empty()) return;
  index_catalogs(c, item_catalog, [&named_catalogs](const std::string& file) -> const Value* {
    const Value* catalog = find(named_catalogs, file);
    return catalog != nullptr && catalog->is_object() && !catalog->empty() ? catalog : nullptr;
  });
}

void PlayerFacingNames::reset_for_testing(const std::string& data_dir) {
  Cache& c = cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.loaded = false;
  c.data_dir = data_dir;
  c.names.clear();
  c.aliases.clear();
  c.warned.clear();
}

}  // namespace tv
