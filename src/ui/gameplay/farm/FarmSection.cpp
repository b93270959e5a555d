// FarmSection. Sections: defaults (plots, holdings, the opening log);
// normalising; lookups; readers; the change applier.

#include "ui/gameplay/farm/FarmSection.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

using kit::member_text;
using kit::member_text_or;
using kit::text_of;

namespace {

// Opening log, newest first.
constexpr const char* OPENING_RECORD_1 = "红薯藤刚爬过半垄，盐碱白霜还压在土皮上。";
constexpr const char* OPENING_RECORD_2 = "%s看着叶尖发绿，第一次没有催你回屋。";  // the wife
// Shared by the built-in starting rows and new_holding_plot, so unbroken ground reads the same
// wherever the plot came from.
constexpr const char* UNBROKEN_STAGE = "待开垦";
constexpr const char* UNBROKEN_PROGRESS = "硬土下还藏着湿气";

// Built on every call rather than kept as a constant, because the second line takes its %s from
// person_name at that moment. The array order matters: apply_change puts new records at the front,
// so index 0 is the newest.
Value opening_records() {
  return Value::array({OPENING_RECORD_1, fmt(OPENING_RECORD_2, PlayerFacingNames::person_name("vuz"))});
}

/// Whole numbers above 0, first occurrence kept, in order, at most
/// MAX_PLOTS of them.
Value normalized_plot_ids(const Value& ids) {
  // For example [3, 3, 0, -1, "x", 5] gives [3, 5]. Anything but an array gives an empty list,
  // which normalize treats as a holding without plots.
  Value out = Value::array();
  if (!ids.is_array()) return out;
  std::unordered_set<int64_t> seen;
  for (const Value& v : ids) {
    // The limit counts ids kept, not entries read, so rejected entries use up no room.
    if (static_cast<int64_t>(out.size()) >= FarmSection::MAX_PLOTS) break;
    if (!is_whole(v)) continue;
    const int64_t id = as_int(v);
    // The id goes back in as a plain integer, the form plot_ids_in_form insists on, so a list made
    // here passes that check.
    if (id > 0 && seen.insert(id).second) out.push_back(id);
  }
  return out;
}

// What _ensure_plot_soil_defaults adds to a plot without them.
constexpr const char* SOIL_KEYS[] = {
    "fertility",           "last_crop_id",         "consecutive_crop_count", "growth_acceleration_days",
    "growth_days_delayed", "consecutive_dry_days", "last_watered_day",       "watered_day_count"};

}  // namespace

// ============================================================================
// Defaults
// ============================================================================

FarmSection::FarmSection(const FarmCatalog& catalog, Value default_tasks)
    : _catalog(catalog), _default_tasks(std::move(default_tasks)) {
  // _initial_plots reads _catalog, which the initialiser list has already bound. The defaults are
  // worked out once here, and both normalize and _plot_in_form compare against this same copy.
  _plot_defaults = _initial_plots();
  for (size_t i = 0; i < _plot_defaults.size(); ++i) {
    // emplace keeps the first entry when two defaults share an id. normalize also stops at the
    // first match, so the check and the repair use the same model plot. The index serves
    // _plot_defaults and _plot_shapes alike, which must stay parallel.
    _plot_default_at.emplace(plot_id(_plot_defaults[i]), i);
    _plot_shapes.push_back(_shape_of(_plot_defaults[i]));
  }
  // The id 1 is arbitrary: _plot_in_form uses this plot for its key names and their order, not for
  // its values.
  _fresh_plot = new_holding_plot(1);
  _fresh_shape = _shape_of(_fresh_plot);
}

// Records at which position the model plot holds the keys that _plot_in_form reads, so a plot with
// the same key order can be read by index instead of by name. The positions rely on objects
// keeping their keys in insertion order.
FarmSection::PlotShape FarmSection::_shape_of(const Value& plot) {
  PlotShape shape;
  const auto& members = plot.get_ref<const Value::object_t&>();
  size_t soil_keys = 0;
  for (size_t i = 0; i < members.size(); ++i) {
    const std::string& key = (members.begin() + static_cast<std::ptrdiff_t>(i))->first;
    if (key == "fertility") shape.fertility = i;
    if (key == "fertility_state") shape.fertility_state = i;
    if (key == "growth_days") shape.growth_days = i;
    for (const char* soil : SOIL_KEYS) soil_keys += key == soil ? 1 : 0;
  }
  // Keys in an object are unique, so a count equal to the table's size means that every soil key
  // is present, and a plot matching this model in order needs no separate soil check.
  shape.soil = soil_keys == std::size(SOIL_KEYS);
  return shape;
}

// Fills in missing soil fields, then brings fertility into range and rewrites its state name from
// the number. Existing values other than those two are left alone, so running it again on a
// completed plot changes nothing more. _plot_in_form tests for the result, so a field added here
// needs adding to SOIL_KEYS as well.
void FarmSection::_ensure_plot_soil_defaults(Value& plot) const {
  if (!plot.is_object()) return;
  // Read before the state name is rewritten at the end, since a plot with no fertility number gets
  // its number from this word. A plot marked "ash" starts at 82 and ends up named "rich".
  const std::string fertility_state = member_text(plot, "fertility_state");
  if (!has(plot, "fertility"))
    plot["fertility"] = fertility_state == "ash" ? 82 : fertility_state == "weak" ? 45 : 70;
  const bool standing = planted(plot);
  if (!has(plot, "last_crop_id")) plot["last_crop_id"] = member_text(plot, "crop_id");
  // Bare ground gets no growth_days, so its absence is normal there, and _plot_in_form demands the
  // key just for planted plots. A crop the catalog does not know counts as 60 days, and the floor
  // of 1 rules out zero or negative lengths.
  if (!has(plot, "growth_days") && standing) {
    const Value* c = _catalog.crop(member_text(plot, "crop_id"));
    plot["growth_days"] = std::max<int64_t>(1, c != nullptr ? get_int(*c, "growth_days", 60) : 60);
  }
  if (!has(plot, "consecutive_crop_count")) plot["consecutive_crop_count"] = standing ? 1 : 0;
  for (const char* key :
       {"growth_acceleration_days", "growth_days_delayed", "consecutive_dry_days", "last_watered_day"}) {
    if (!has(plot, key)) plot[key] = 0;
  }
  if (!has(plot, "watered_day_count"))
    plot["watered_day_count"] = member_text(plot, "water_state") == "watered" ? 1 : 0;
  // The number is clamped before it is named, so the two agree: a stored 130 becomes 100 and is
  // named "rich".
  const int64_t fertility = std::clamp<int64_t>(get_int(plot, "fertility", 70), 0, 100);
  plot["fertility"] = fertility;
  plot["fertility_state"] = fertility_state_for_value(fertility);
}

// Takes the starting plots from the balance data, and falls back to the built-in rows when that
// list is missing or holds no objects. Duplicate ids are not filtered here; normalize does that.
Value FarmSection::_initial_plots() const {
  Value plots = Value::array();
  for (const Value& entry : array_ref(dict_ref(_catalog.balance(), "farm_initial"), "plots")) {
    if (!entry.is_object()) continue;
    Value plot = entry;
    _ensure_plot_soil_defaults(plot);
    plots.push_back(std::move(plot));
  }
  if (!plots.empty()) return plots;
  struct Row {
    int64_t id;
    const char* crop;
    const char* crop_id;
    int64_t planted_day;
    int64_t stage;
    const char* water;
    const char* fertility_state;
    const char* stage_text;
    const char* progress;
    const char* state;
    const char* texture;
  };
  // A negative planted_day means the crop was sown before the game begins. In the planted rows
  // growth_stage is 1 minus planted_day, as in 1 - (-50) = 51, so change the two together.
  static const Row rows[] = {
      {1, "红薯", "sweet_potato", -50, 51, "dry", "plain", "成长中", "红薯藤压住土皮，薯块正在鼓", "normal",
       "growing"},
      {2, "红薯", "sweet_potato", -51, 52, "dry", "plain", "缺水", "田垄缺水发白，薯块等水", "normal",
       "growing"},
      {3, "无", "", 0, 0, "dry", "plain", UNBROKEN_STAGE, UNBROKEN_PROGRESS, "locked_tillable", "dry"},
      {4, "红薯", "sweet_potato", -52, 53, "watered", "plain", "成长中", "叶尖已经抬头，薯块在鼓", "watered",
       "growing"},
      {5, "红薯", "sweet_potato", -53, 54, "watered", "ash", "成长中", "小薯藤压住土皮，再等几日就鼓块",
       "watered", "growing"},
      {6, "无", "", 0, 0, "dry", "plain", UNBROKEN_STAGE, "垄边翻过一道，能试着下苗", "locked_tillable",
       "dry"},
  };
  for (const Row& r : rows) {
    // The key order here becomes the model order that _plot_in_form walks. new_holding_plot lists
    // its keys in the same order.
    Value plot = Value{{"id", r.id},
                       {"crop", r.crop},
                       {"crop_id", r.crop_id},
                       {"planted_day", r.planted_day},
                       {"growth_stage", r.stage},
                       {"water_state", r.water},
                       {"fertility_state", r.fertility_state},
                       {"harvest_ready", false},
                       {"stage", r.stage_text},
                       {"progress", r.progress},
                       {"state", r.state},
                       {"texture_type", r.texture}};
    _ensure_plot_soil_defaults(plot);
    plots.push_back(std::move(plot));
  }
  return plots;
}

// For n = 2 this gives id "holding_2" and name "后山二号田"; above 10 the name uses digits. It carries
// every key that in_form requires of a holding. An empty manager_id means that nobody manages it.
Value FarmSection::holding_record(int64_t n, Value plot_ids) {
  return Value{{"id", "holding_" + std::to_string(n)},
               {"name", "后山" + chinese_numeral(n) + "号田"},
               {"location", "后山"},
               {"area_mu", 1.0},
               {"unlocked", true},
               {"plot_ids", std::move(plot_ids)},
               {"manager_id", ""}};
}

// One holding that lists every plot with an id above 0. Given no plots it returns a holding with
// an empty list, which normalize then fills.
Value FarmSection::_default_holdings(const Value& plots) const {
  Value ids = Value::array();
  for (const Value& p : plots) {
    if (plot_id(p) > 0) ids.push_back(plot_id(p));
  }
  return Value::array({holding_record(1, normalized_plot_ids(ids))});
}

// With an empty crop_id the plot counts as unplanted, so the soil defaults give it fertility 70
// and zero counters but no growth_days.
Value FarmSection::new_holding_plot(int64_t id) const {
  Value plot = Value{{"id", id},
                     {"crop", "无"},
                     {"crop_id", ""},
                     {"planted_day", 0},
                     {"growth_stage", 0},
                     {"water_state", "dry"},
                     {"fertility_state", "plain"},
                     {"harvest_ready", false},
                     {"stage", UNBROKEN_STAGE},
                     {"progress", UNBROKEN_PROGRESS},
                     {"state", "locked_tillable"},
                     {"texture_type", "dry"}};
  _ensure_plot_soil_defaults(plot);
  return plot;
}

// The new farm goes through normalize like a stored one, so both obey the same rules. The active
// id "holding_1" must match the id that holding_record(1) produces.
Value FarmSection::initial_state() const {
  const Value plots = _initial_plots();
  Value farm = Value{{"selected_plot_id", 1},
                     {"active_holding_id", "holding_1"},
                     {"holdings", _default_holdings(plots)},
                     {"plots", plots},
                     {"tasks", _default_tasks},
                     {"ad_labor_day", 0},
                     {"processed_reward_transactions", Value::array()},
                     {"planted_crop_counts", Value::object()},
                     {"harvested_crop_counts", Value::object()},
                     {"growth_records", opening_records()}};
  return normalize(farm);
}

// ============================================================================
// Normalising
// ============================================================================

namespace {

bool plot_ids_in_form(const Value& ids) {
  // The size test must come first: it keeps the fixed array below from being overrun. An empty
  // list passes, and in_form separately requires the first holding to have plots.
  if (!ids.is_array() || static_cast<int64_t>(ids.size()) > FarmSection::MAX_PLOTS) return false;
  // A holding lists a few ids: looking back over them costs less than a set,
  // and each is read out of its value once.
  int64_t earlier[FarmSection::MAX_PLOTS];
  size_t count = 0;
  for (const Value& v : ids) {
    if (!v.is_number_integer()) return false;
    const int64_t id = as_int(v);
    if (id <= 0 || std::find(earlier, earlier + count, id) != earlier + count) return false;
    earlier[count++] = id;
  }
  return true;
}

}  // namespace

// Tells whether normalize would leave this plot as it is, without changing it. The caller must
// pass the same `seen` vector for all plots of one farm, since that is how a repeated id is
// noticed.
bool FarmSection::_plot_in_form(const Value& p, std::vector<int64_t>& seen) const {
  if (!p.is_object()) return false;
  const Value* id_value = find(p, "id");
  if (id_value == nullptr || !is_whole(*id_value) || as_int(*id_value) <= 0) return false;
  const int64_t id = as_int(*id_value);
  if (std::find(seen.begin(), seen.end(), id) != seen.end()) return false;
  seen.push_back(id);
  // Every field of the default plot of its id (the first of that id). A plot
  // brought to form mostly holds them first and in their order: that is
  // walked once, anything else looked up key by key. A plot no default has
  // is walked against a bought plot's fields, which it needs none of.
  const auto at = _plot_default_at.find(id);
  const bool defaulted = at != _plot_default_at.end();
  const Value& model = defaulted ? _plot_defaults[at->second] : _fresh_plot;
  const PlotShape& shape = defaulted ? _plot_shapes[at->second] : _fresh_shape;
  const auto& want = model.get_ref<const Value::object_t&>();
  const auto& have = p.get_ref<const Value::object_t&>();
  // Extra keys after the model's own do not spoil the match; a missing, inserted or reordered key
  // among the first ones does, and sends the plot to the lookups by name.
  bool in_order = have.size() >= want.size();
  for (auto h = have.begin(), w = want.begin(); in_order && w != want.end(); ++h, ++w)
    in_order = h->first == w->first;
  // Only a plot with a default can fail here, because normalize completes missing fields from the
  // default of the same id and has none to offer for other ids.
  if (!in_order && defaulted) {
    for (const auto& [key, value] : want) {
      if (!p.contains(key)) return false;
    }
  }
  // What _ensure_plot_soil_defaults would add or rewrite. Keys standing in
  // the model's order are there already, and the first of their name.
  if (!in_order || !shape.soil) {
    for (const char* key : SOIL_KEYS) {
      if (!has(p, key)) return false;
    }
  }
  // A recorded position is valid only while the plot follows the model's order, so without that
  // match the value is found by name.
  auto field = [&](size_t place, const char* key) -> const Value& {
    return in_order && place != PlotShape::NONE ? (have.begin() + static_cast<std::ptrdiff_t>(place))->second
                                                : value_ref(p, key);
  };
  // The growth days standing in place answer for a planted plot without
  // reading its crop.
  if (!(in_order && shape.growth_days != PlotShape::NONE) && planted(p) && !has(p, "growth_days"))
    return false;
  const Value& fertility = field(shape.fertility, "fertility");
  if (!fertility.is_number_integer() || as_int(fertility) < 0 || as_int(fertility) > 100) return false;
  const Value& state = field(shape.fertility_state, "fertility_state");
  // A number and name that disagree fail: fertility 64 stored with "plain" is out of form, because
  // 64 reads "tired". This is how a fertility changed through plot_updates gets its name corrected
  // at the next change.
  return state.is_string() && state.get_ref<const std::string&>() == fertility_state_name(as_int(fertility));
}

// The read-only counterpart of normalize, letting apply_change skip the rebuild for a farm already
// in order. The two must be kept in step: a rule added to normalize but not here would not be
// applied to farms that pass this test.
bool FarmSection::in_form(const Value& farm) const {
  if (!farm.is_object() || !has(farm, "selected_plot_id") || !has(farm, "ad_labor_day")) return false;
  for (const char* key : {"growth_records", "tasks", "plots", "processed_reward_transactions"}) {
    if (!value_ref(farm, key).is_array()) return false;
  }
  for (const char* key : {"planted_crop_counts", "harvested_crop_counts"}) {
    if (!value_ref(farm, key).is_object()) return false;
  }
  const Value& plots = value_ref(farm, "plots");
  // Too many plots is a failure rather than something to ignore, because normalize would cut the
  // list.
  if (static_cast<int64_t>(plots.size()) > MAX_PLOTS) return false;
  std::vector<int64_t> seen;
  seen.reserve(plots.size());
  for (const Value& p : plots) {
    if (!_plot_in_form(p, seen)) return false;
  }
  const Value& holdings = value_ref(farm, "holdings");
  if (!holdings.is_array() || holdings.empty() || static_cast<int64_t>(holdings.size()) > MAX_HOLDINGS)
    return false;
  for (const Value& h : holdings) {
    if (!h.is_object() || member_text(h, "id").empty() || !plot_ids_in_form(value_ref(h, "plot_ids")) ||
        !has(h, "area_mu") || !has(h, "unlocked") || !has(h, "manager_id"))
      return false;
  }
  // Indexing is fine because an empty holdings list was refused above. Just the first holding must
  // have plots; later ones may be empty.
  if (value_ref(holdings[0], "plot_ids").empty()) return false;
  const std::string active = member_text(farm, "active_holding_id");
  // holding() passes over locked holdings, so an active id that names a locked one also fails.
  return !active.empty() && holding(farm, active) != nullptr;
}

// Takes the record by value so that callers can move it in and its plots and holdings can be moved
// on. Anything but an object is replaced by an empty one and filled with defaults. Plots are
// settled before holdings, because a first holding without plots is given the ids of the plots
// that survived.
Value FarmSection::normalize(Value farm) const {
  if (!farm.is_object()) farm = Value::object();
  if (!has(farm, "selected_plot_id")) farm["selected_plot_id"] = 1;
  if (!value_ref(farm, "growth_records").is_array()) farm["growth_records"] = opening_records();
  if (!value_ref(farm, "tasks").is_array()) farm["tasks"] = _default_tasks;
  const Value& defaults = _plot_defaults;
  // Only a value that is not an array brings back the default plots; an empty array is kept as it
  // is.
  if (!value_ref(farm, "plots").is_array()) farm["plots"] = defaults;
  for (const char* key : {"planted_crop_counts", "harvested_crop_counts"}) {
    if (!value_ref(farm, key).is_object()) farm[key] = Value::object();
  }
  if (!value_ref(farm, "processed_reward_transactions").is_array())
    farm["processed_reward_transactions"] = Value::array();
  if (!has(farm, "ad_labor_day")) farm["ad_labor_day"] = 0;

  // Plots: completed from the default plot of the same id, then the soil rules.
  // `farm` is the record being brought to form, so its plots are moved out, not copied.
  // A plot without a whole id above 0, or with one an earlier plot has, is
  // dropped; past MAX_PLOTS nothing more is kept (a game has 24 at most).
  Value plots = Value::array();
  std::unordered_set<int64_t> seen;
  for (Value& entry : farm["plots"]) {
    if (static_cast<int64_t>(plots.size()) >= MAX_PLOTS) break;
    if (!entry.is_object()) continue;
    const Value* id_value = find(entry, "id");
    // The insert stands last in the chain, so an id enters `seen` only after it has proved whole
    // and above 0. Of two plots with the same id the earlier one wins.
    if (id_value == nullptr || !is_whole(*id_value) || as_int(*id_value) <= 0 ||
        !seen.insert(as_int(*id_value)).second)
      continue;
    Value p = std::move(entry);
    const int64_t id = plot_id(p);
    for (const Value& def : defaults) {
      if (plot_id(def) != id) continue;
      for (const auto& [key, value] : def.items()) {
        // Stored values win over the default's. Missing keys are added at the end, so such a plot
        // may differ from the model's order and be checked by name from then on.
        if (!p.contains(key)) p[key] = value;
      }
      break;
    }
    // Runs after the merge, so it fills only what the default plot did not supply. For an id
    // without a default it is the sole source of the soil fields.
    _ensure_plot_soil_defaults(p);
    plots.push_back(std::move(p));
  }
  // Must be written back before the holdings are handled, since the refill below reads
  // farm["plots"].
  farm["plots"] = std::move(plots);

  // Holdings.
  Value holdings = Value::array();
  // A named value, because the loop binds its entries by non-const reference and both branches of
  // the conditional must be existing objects to avoid a copy.
  Value no_holdings = Value::array();
  Value* stored_holdings = find(farm, "holdings");
  for (Value& entry :
       stored_holdings != nullptr && stored_holdings->is_array() ? *stored_holdings : no_holdings) {
    if (static_cast<int64_t>(holdings.size()) >= MAX_HOLDINGS) break;
    // A holding without an id cannot be looked up or made active, so it is dropped.
    if (!entry.is_object() || member_text(entry, "id").empty()) continue;
    Value h = std::move(entry);
    h["plot_ids"] = normalized_plot_ids(value_ref(h, "plot_ids"));
    if (!has(h, "area_mu")) h["area_mu"] = 1.0;
    if (!has(h, "unlocked")) h["unlocked"] = true;
    if (!has(h, "manager_id")) h["manager_id"] = "";
    holdings.push_back(std::move(h));
  }
  if (holdings.empty()) {
    holdings = _default_holdings(Value::array());  // filled with every plot below
  }
  // Covers both the default holding just made and a stored first holding whose list came out
  // empty. Either one receives every kept plot.
  if (holdings[0]["plot_ids"].empty()) {
    Value ids = Value::array();
    for (const Value& p : farm["plots"]) ids.push_back(plot_id(p));
    holdings[0]["plot_ids"] = normalized_plot_ids(ids);
  }
  farm["holdings"] = std::move(holdings);
  // Checked last, against the finished holdings, so an id that was dropped or is locked falls back
  // to the first holding.
  const std::string active = member_text(farm, "active_holding_id");
  if (active.empty() || holding(farm, active) == nullptr)
    farm["active_holding_id"] = member_text(farm["holdings"][0], "id");
  return farm;
}

// ============================================================================
// Lookups
// ============================================================================

const Value* FarmSection::plot(const Value& farm, int64_t id) {
  // Ids start at 1, so 0 or less is answered at once with null. The pointer found refers into
  // `farm` and is good only until its plots are changed.
  if (id <= 0) return nullptr;
  for (const Value& p : array_ref(farm, "plots")) {
    if (p.is_object() && plot_id(p) == id) return &p;
  }
  return nullptr;
}

const Value* FarmSection::holding(const Value& farm, const std::string& holding_id) {
  if (holding_id.empty()) return nullptr;
  for (const Value& h : array_ref(farm, "holdings")) {
    // A holding with no "unlocked" key counts as unlocked; a stored false hides it from the
    // lookup.
    if (h.is_object() && member_text(h, "id") == holding_id && get_value(h, "unlocked", true) != Value(false))
      return &h;
  }
  return nullptr;
}

// Unlike holding(), this does not look at "unlocked", so it can return a locked holding. If two
// holdings list the same plot, the first one is returned.
const Value* FarmSection::holding_for_plot(const Value& farm, int64_t id) {
  for (const Value& h : array_ref(farm, "holdings")) {
    for (const Value& listed : array_ref(h, "plot_ids")) {
      if (as_int(listed) == id) return &h;
    }
  }
  return nullptr;
}

std::string FarmSection::holding_name(const Value* h) {
  return h != nullptr ? member_text_or(*h, "name", DEFAULT_HOLDING_NAME) : DEFAULT_HOLDING_NAME;
}

// ============================================================================
// Readers
// ============================================================================

bool FarmSection::planted(const Value& plot) { return !member_text(plot, "crop_id").empty(); }

// A missing item counts as 0, and a negative stock is reported as 0, so callers can compare
// against a cost directly.
int64_t FarmSection::held(const Value& state, const std::string& item_id) {
  return std::max<int64_t>(0, get_int(dict_ref(state, "inventory"), item_id));
}

bool FarmSection::buff_held(const Value& state, const std::string& buff_id) {
  return get_float(dict_ref(state, "xinhuo_buffs"), buff_id) > 0.0;
}

bool FarmSection::tech_completed(const Value& state, const std::string& node_id) {
  return kit::list_has_text(get_value(dict_ref(state, "tech_tree"), "completed_nodes"), node_id);
}

int64_t FarmSection::today(const Value& state) {
  return TimeProgressionSystem::absolute_day_from_state(state);
}

bool FarmSection::month_mode(const Value& state) {
  return TimeProgressionSystem::monthly_active_from_state(state);
}

// Separates "not given" from "given but unusable": a missing, null or blank argument yields `def`,
// while 1.5 as a number, "1.5", "-", "+5" or a list yields NOT_WHOLE. Callers have to test for
// NOT_WHOLE before using the result.
int64_t FarmSection::whole_arg(const Value& command, const char* key, int64_t def) {
  const Value* v = find(command, key);
  if (v == nullptr || v->is_null()) return def;
  if (is_number(*v)) return is_whole(*v) ? as_int(*v) : NOT_WHOLE;
  if (v->is_string()) {
    const std::string t = trim(v->get<std::string>());
    if (t.empty()) return def;
    // Eighteen characters are at most eighteen digits, which fit in 64 bits, so the stoll below
    // cannot overflow and throw.
    if (t.size() > 18) return NOT_WHOLE;
    size_t i = t[0] == '-' ? 1 : 0;
    if (i == t.size()) return NOT_WHOLE;
    for (size_t k = i; k < t.size(); ++k) {
      if (t[k] < '0' || t[k] > '9') return NOT_WHOLE;
    }
    return std::stoll(t);
  }
  return NOT_WHOLE;
}

std::string FarmSection::text_arg(const Value& command, const char* key, const std::string& def) {
  const Value* v = find(command, key);
  // An empty string is a given value and does not fall back to `def`, unlike in whole_arg.
  return v == nullptr || v->is_null() ? def : text_of(*v);
}

// The bands are 80 and up rich, 65 to 79 plain, 30 to 64 tired, below 30 weak. The order of the
// tests matters: "tired" is simply what the others leave over.
const char* FarmSection::fertility_state_name(int64_t fertility) {
  if (fertility >= 80) return "rich";
  if (fertility < 30) return "weak";
  if (fertility >= 65) return "plain";
  return "tired";
}

std::string FarmSection::chinese_numeral(int64_t n) {
  static const char* digits[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
  if (n >= 0 && n <= 10) return digits[n];
  return std::to_string(n);
}

// Chinese counts two of something with 两, while 二 serves for numbering, as in a holding's name.
// Use this for amounts and chinese_numeral for labels.
std::string FarmSection::count_word(int64_t n) { return n == 2 ? "两" : chinese_numeral(n); }

// ============================================================================
// The change applier
// ============================================================================

void FarmSection::apply_change(Value& state, const Value& change) const {
  // Applies the keys present in `change` in a fixed order, and later steps see what earlier ones
  // did. A farm that is missing or out of form is repaired even when `change` is not an object.
  // The result is not normalised again here; the next call checks it.
  if (!state.is_object()) return;
  // Worked in place: the stored record is brought to form, then changed.
  Value& farm = state["farm"];
  // A farm in form is what normalising would give back: left where it lies.
  if (!in_form(farm)) farm = normalize(std::move(farm));
  if (!change.is_object()) return;
  auto whole_key = [&](const char* key) {
    if (const Value* v = find(change, key); v != nullptr && is_number(*v)) farm[key] = as_int(*v);
  };
  whole_key("labor_until_day");
  whole_key("labor_last_work_day");
  // The id is not looked up here, so one change can activate the very holding it appends below. An
  // id that matches nothing is replaced by the first holding's at the next normalising.
  if (const Value* v = find(change, "active_holding_id"); v != nullptr && v->is_string())
    farm["active_holding_id"] = *v;
  whole_key("selected_plot_id");
  if (const Value* v = find(change, "append_holding"); v != nullptr && v->is_object())
    farm["holdings"].push_back(*v);
  // Appended before the water choice and plot_updates, so the same change can also reach its new
  // plots.
  if (const Value* v = find(change, "append_plots"); v != nullptr && v->is_array()) {
    for (const Value& p : *v) {
      if (p.is_object()) farm["plots"].push_back(p);
    }
  }
  if (const Value* v = find(change, "holding_manager_updates"); v != nullptr && v->is_object()) {
    for (Value& h : farm["holdings"]) {
      // Updates are keyed by holding id, and running after append_holding lets them name a manager
      // for a holding added by this change.
      if (const Value* m = find(*v, member_text(h, "id"))) h["manager_id"] = text_of(*m);
    }
  }
  // Comes after the manager updates, so a member both assigned and cleared in one change ends up
  // managing nothing.
  if (const Value* v = find(change, "clear_manager_id"); v != nullptr) {
    const std::string member = text_of(*v);
    for (Value& h : farm["holdings"]) {
      if (!member.empty() && member_text(h, "manager_id") == member) h["manager_id"] = "";
    }
  }
  if (const Value* v = find(change, "append_growth_record");
      v != nullptr && v->is_string() && !v->get<std::string>().empty()) {
    Value& records = farm["growth_records"];
    // New records go in front, so trimming from the back drops the oldest ones.
    records.insert(records.begin(), *v);
    while (static_cast<int64_t>(records.size()) > MAX_GROWTH_RECORDS) records.erase(records.end() - 1);
  }
  if (const Value* v = find(change, "water_choice"); v != nullptr && v->is_string()) {
    // The selected plot when a crop stands on it, else the first crop still growing.
    Value* target = nullptr;
    const int64_t selected = selected_plot_id(farm);
    for (Value& p : farm["plots"]) {
      if (plot_id(p) == selected && planted(p)) target = &p;
    }
    if (target == nullptr) {
      for (Value& p : farm["plots"]) {
        // The fallback skips ripe crops, whereas a selected plot is taken as long as it is
        // planted, ripe or not.
        if (planted(p) && !ripe(p)) {
          target = &p;
          break;
        }
      }
    }
    // With no planted selection and nothing still growing, the choice has no effect.
    if (target != nullptr) {
      const std::string choice = v->get<std::string>();
      (*target)["water_choice_outcome"] = choice;
      // Any other text counts as the dry outcome. Both branches set a minimum rather than add: a
      // growth delay of 0 becomes 1, while one of 3 stays 3.
      if (choice == "seedlings_saved") {
        (*target)["water_state"] = "watered";
        (*target)["growth_stage"] = std::max<int64_t>(1, get_int(*target, "growth_stage"));
      } else {
        (*target)["water_state"] = "dry";
        (*target)["growth_delay_days"] = std::max<int64_t>(1, get_int(*target, "growth_delay_days"));
      }
    }
  }
  // Keyed by the plot id as text, for example {"3": {"water_state": "watered"}}. Ids that match no
  // plot are ignored, and as this follows the water choice, its fields win over that step's.
  if (const Value* v = find(change, "plot_updates"); v != nullptr && v->is_object()) {
    for (Value& p : farm["plots"]) {
      const Value* fields = find(*v, std::to_string(plot_id(p)));
      if (fields == nullptr || !fields->is_object()) continue;
      for (const auto& [key, value] : fields->items()) p[key] = value;
    }
  }
  // Fields are merged into the task with that id; other fields of the task stay, and unknown ids
  // add no task.
  if (const Value* v = find(change, "task_updates"); v != nullptr && v->is_object()) {
    for (Value& t : farm["tasks"]) {
      const Value* fields = find(*v, member_text(t, "id"));
      if (fields == nullptr || !fields->is_object() || !t.is_object()) continue;
      for (const auto& [key, value] : fields->items()) t[key] = value;
    }
  }
  if (const Value* v = find(change, "soil_bonus_text"); v != nullptr && v->is_string())
    farm["soil_bonus_text"] = *v;
  if (const Value* v = find(change, "tech_effects"); v != nullptr && v->is_object())
    farm["tech_effects"] = *v;
  // These are copied whatever their type, so readers get exactly the value the change carried.
  for (const char* key : {"yield_bonus", "water_saving", "crop_resilience", "seed_expansion_bonus"}) {
    if (const Value* v = find(change, key)) farm[key] = *v;
  }
  // Each table replaces the stored one whole, so a change must carry the full counts and not just
  // the entries that moved.
  for (const char* key : {"roster_settlement_days", "planted_crop_counts", "harvested_crop_counts"}) {
    if (const Value* v = find(change, key); v != nullptr && v->is_object()) farm[key] = *v;
  }
  whole_key("ad_labor_day");
  // Also a full replacement: the change has to include the transactions already processed along
  // with the new ones.
  if (const Value* v = find(change, "processed_reward_transactions"); v != nullptr && v->is_array())
    farm["processed_reward_transactions"] = *v;
}

}  // namespace tv
