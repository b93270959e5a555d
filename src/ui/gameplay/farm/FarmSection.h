#pragma once
// FarmSection: the `farm` section of the game state — its defaults, its
// normalising, the lookups every farm rule shares, and its one writer, the
// "farm_change" applier — plus the small readers of the state the farm rules
// all use (items held, techniques learned, today, month mode).
//
// Invariants:
//  - `normalize` answers a normalised deep copy and never fails: malformed
//    holdings, plots and plot ids (no whole id above 0, a repeated id) are
//    dropped, missing fields filled; at most MAX_HOLDINGS and MAX_PLOTS kept.
//  - `apply_change` is the only code that writes the section, and leaves it
//    normalised before it applies the change's keys in their fixed order.
//  - Lookups never copy: they answer a pointer into the farm they are given,
//    or nullptr.

#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Value.h"
#include "ui/gameplay/farm/FarmCatalog.h"

namespace tv {

class FarmSection {
 public:
  static constexpr int64_t MAX_GROWTH_RECORDS = 6;
  /// The most holdings and plots a section keeps: a game has 4 holdings of 6
  /// plots; a save holding more is cut there, so no loaded list of plots can
  /// grow into gigabytes of filled-in defaults.
  static constexpr int64_t MAX_HOLDINGS = 64;
  static constexpr int64_t MAX_PLOTS = MAX_HOLDINGS * 6;
  static constexpr const char* DEFAULT_HOLDING_NAME = "沈家田产";

  /// `default_tasks`: the standing chores of a new farm (the tools' tasks).
  FarmSection(const FarmCatalog& catalog, Value default_tasks);

  /// A fresh, normalised section.
  Value initial_state() const;
  /// The section brought to form (pass a copy to keep the record as it was).
  Value normalize(Value farm) const;
  /// True when `normalize` would give the record back as it is (every key
  /// there, of its kind, nothing to drop), so it can be read in place.
  bool in_form(const Value& farm) const;
  /// The state's section, normalised.
  Value of(const Value& state) const { return normalize(dict_ref(state, "farm")); }
  /// The state's section as `of` gives it, read in place when it is in form
  /// (else normalised into `scratch`).
  const Value& read(const Value& state, Value& scratch) const {
    const Value& stored = dict_ref(state, "farm");
    if (in_form(stored)) return stored;
    scratch = normalize(stored);
    return scratch;
  }
  /// "farm_change": normalises the stored section, then applies the keys in order.
  void apply_change(Value& state, const Value& change) const;

  /// An unbroken strip of a newly bought holding.
  Value new_holding_plot(int64_t id) const;
  /// Holding number `n` (1 for the first): "后山N号田", one mu, unlocked, no manager.
  static Value holding_record(int64_t n, Value plot_ids);

  // --- Lookups ------------------------------------------------------------------
  static const Value* plot(const Value& farm, int64_t plot_id);
  static int64_t selected_plot_id(const Value& farm) { return get_int(farm, "selected_plot_id", 1); }
  /// An unlocked holding by id.
  static const Value* holding(const Value& farm, const std::string& holding_id);
  /// The first holding that lists the plot, unlocked or not.
  static const Value* holding_for_plot(const Value& farm, int64_t plot_id);
  /// The holding's name, "沈家田产" for none.
  static std::string holding_name(const Value* holding);

  // --- Readers --------------------------------------------------------------------
  static int64_t plot_id(const Value& plot) { return get_int(plot, "id", 0); }
  static bool planted(const Value& plot);
  static bool ripe(const Value& plot) { return get_bool(plot, "harvest_ready"); }
  /// Units of an item in the inventory, never below 0.
  static int64_t held(const Value& state, const std::string& item_id);
  static bool buff_held(const Value& state, const std::string& buff_id);
  static bool tech_completed(const Value& state, const std::string& node_id);
  static int64_t today(const Value& state);
  static bool month_mode(const Value& state);
  /// What whole_arg gives for a value that is there but no whole number (2.5,
  /// "三", a record): below every id, so it names nothing.
  static constexpr int64_t NOT_WHOLE = std::numeric_limits<int64_t>::min();
  /// A whole-number argument; digit strings count; missing, null or blank gives
  /// `def`, anything else NOT_WHOLE.
  static int64_t whole_arg(const Value& command, const char* key, int64_t def);
  /// A text argument; missing or null gives `def`.
  static std::string text_arg(const Value& command, const char* key, const std::string& def);

  static std::string fertility_state_for_value(int64_t fertility) { return fertility_state_name(fertility); }
  /// The same name, not copied (the form check compares it on every plot).
  static const char* fertility_state_name(int64_t fertility);
  /// 0 to 10 as "零" to "十"; other values in digits.
  static std::string chinese_numeral(int64_t n);
  /// A count as said before a measure word: "两" for 2 ("两份"), else the numeral.
  static std::string count_word(int64_t n);

 private:
  void _ensure_plot_soil_defaults(Value& plot) const;
  /// One plot as normalising would leave it; `seen` collects the ids so far.
  bool _plot_in_form(const Value& plot, std::vector<int64_t>& seen) const;
  Value _initial_plots() const;
  Value _default_holdings(const Value& plots) const;

  const FarmCatalog& _catalog;
  Value _default_tasks;
  // The default plots, built once: normalising reads them on every call.
  Value _plot_defaults = Value::array();
  // Where the first default plot of each id stands among them.
  std::unordered_map<int64_t, size_t> _plot_default_at;
  // A plot's keys in the order normalising leaves them, and where the fields
  // the form check reads stand among them: a plot holding these keys first
  // and in this order is read by place, not looked up key by key.
  struct PlotShape {
    static constexpr size_t NONE = static_cast<size_t>(-1);
    size_t fertility = NONE;
    size_t fertility_state = NONE;
    size_t growth_days = NONE;
    bool soil = false;  // every key the soil rules add stands among them
  };
  static PlotShape _shape_of(const Value& plot);
  std::vector<PlotShape> _plot_shapes;  // one per default plot
  Value _fresh_plot;                    // a bought plot as it is made
  PlotShape _fresh_shape;
};

}  // namespace tv
