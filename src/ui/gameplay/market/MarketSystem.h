#pragma once
// MarketSystem: the county grain market and the household's money.
//
// Owns the state section `market` (its `silver_wen` is the household's money
// for every subsystem): the wheat, sweet-potato and military-ration index
// prices, panic and its daily decay, the scripted grain event chain, long and
// short grain contracts, rumours, stabilising, the steady-people strategy, the
// counting house, the daily material stall and spot grain, and the read model
// `market_overview`.
//
// Invariants:
//  - Never writes the state: every successful command and the daily step return
//    the complete new section as `market_change`, which the hub merges shallowly
//    (keys other subsystems keep there, `unpaid_silver` and `tech_effects`,
//    travel along untouched).
//  - Nothing is random: prices follow day, weather, panic and the chain; the
//    stall stock follows the stable string hash of item, day and seed. No rolls.
//  - Every command is one row of the command table: the preview's
//    availability is exactly the row's check, and the settle is that check
//    followed by the build, so they agree on what is allowed.
//  - Held contract ids are unique: a generated or given id that is already held
//    is replaced by the next free generated one.
//
// Sections of the source: the command table and texts; balance and section
// reading; prices and panic; event chain; contracts; rumours, stabilising,
// strategy and counting house; stall and spot grain; batched previews; daily
// settlement; read model.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/gameplay/core/TableModule.h"
#include "ui/gameplay/market/IMarketSystem.h"

namespace tv {

class MarketSystem : public TableModule<MarketSystem, IMarketSystem> {
 public:
  static constexpr int64_t MATERIAL_STOCK_POLICY_REVISION = 3;
  static constexpr int64_t DEFAULT_INITIAL_SILVER_WEN = 4500;
  static constexpr size_t CLOSED_HISTORY_LIMIT = 12;
  static constexpr size_t MARKET_LOG_LIMIT = 8;
  static constexpr int64_t MAX_COUNTING_HOUSE_LEVEL = 3;
  static constexpr const char* MARKET_ART_DIR = "res://assets/images/transparent/05_market/";

  /// A module without configuration (for the contract-commodity helpers).
  MarketSystem();
  /// `balance`: the balance's `market` section (with `spot_market`);
  /// `tech_effect_configs`: the balance's `tech_effects`; `resource_source_config`:
  /// resource_sources_chapter1.json; `squad_config`: squad data {members};
  /// `material_seed`: the run's weather seed; `item_catalog`: merged {items}.
  MarketSystem(const Value& balance, const Value& tech_effect_configs, const Value& resource_source_config,
               const Value& squad_config, int64_t material_seed, const Value& item_catalog);

  // --- Protocol -----------------------------------------------------------------
  /// One row per command: its check, its build and its preview.
  static const CommandTable<MarketSystem>& command_table();
  Value initial_state() const override;
  /// Completes a section for the state's current day; story stall rows are
  /// added when `state` is not empty.
  Value ensure_state_defaults(const Value& section, const Value& state) const override;
  // By value: a temporary section (the usual case) is completed in place, not copied.
  Value ensure_market_defaults(Value section, int64_t day, const Value& state) const;
  /// The material purchases' defaults pass is done once for all of them.
  std::vector<Value> preview_each(const Value& state,
                                  const std::vector<const Value*>& commands) const override;
  /// The day's market settlement; `balance` is the whole balance.
  Value daily_effects(const Value& state, const Value& balance) const override;
  std::optional<Value> daily_effects_in_place(Value& state, const Value& balance) const override;
  /// `market_overview`.
  Value build_snapshot(const Value& state) const override;
  const SectionReads& overview_reads() const override;
  /// The overview reads the whole market; the purse only in the silver chip,
  /// the spot grains, the stalls and the action cards (worked out again by
  /// refresh_overview).
  const SectionReads& overview_watched() const override;
  Value overview_watch(const Value& state) const override;
  bool overview_watch_holds(const Value& seen, const Value& state) const override;
  void refresh_overview(Value& overview, const Value& state) const override;

  // --- Prices ---------------------------------------------------------------------
  int64_t current_wheat_price(const Value& state) const;
  int64_t current_potato_price(const Value& state) const;
  int64_t current_military_price(const Value& state) const;
  int64_t base_wheat_price(int64_t day) const;
  int64_t potato_price_for_day(int64_t day) const;
  /// The whole-文 cost of `amount` of a spot grain at today's prices.
  int64_t _spot_grain_cost(const Value& state, const std::string& item_id, int64_t amount) const;

  // --- Contracts ------------------------------------------------------------------
  static std::string _normalize_contract_commodity(const Value& value);
  static std::string _contract_commodity_name(const std::string& commodity);
  /// Opening cost of a contract: the notional, or the short margin rounded up.
  int64_t ticket_open_cost(const std::string& direction, int64_t price, int64_t amount) const;
  /// The largest amount up to `limit` (the slider maximum when 0 or less) whose
  /// opening cost `silver` covers; 0 when not even one.
  int64_t max_ticket_amount_for_silver(const std::string& direction, int64_t price, int64_t silver,
                                       int64_t limit = 0) const;

  // --- Stall ---------------------------------------------------------------------
  /// The stall stock of a day for a seed, without story rows. `over`: a stock
  /// about to be replaced (yesterday's), whose rows are written over and left
  /// in an unspecified state; the result is the same either way.
  Value material_stock_for_day(int64_t day, int64_t seed, Value* over = nullptr) const;
  /// 2..5 at or above the high-value threshold, else 5..20.
  int64_t seller_daily_limit_for_unit_price(int64_t unit_price, int64_t score) const;

  /// The initial chain state of the module's first chain configuration.
  Value initial_event_chain() const;

 private:
  // Section reading.
  Value _market_state(const Value& state) const;
  /// _market_state read in place: the stored section when it needs no patch,
  /// else the patched copy built into `scratch`.
  const Value& _market_state_ref(const Value& state, Value& scratch) const;
  void _open_day(Value& market, const Value& stored, int64_t day) const;
  Value _move_day(Value& market, const Value& stored, const Value& state, const Value& balance) const;
  Value _balance_value(const std::string& key, const Value& whole_balance) const;
  /// The chain entries of the balance, where they lie (the balance outlives the call).
  std::vector<const Value*> _chain_configs(const Value& whole_balance) const;
  Value _market_tech_effects(const Value& state, const Value& market) const;
  bool _has_risk_reading(const Value& state, const Value& market) const;

  // Prices.
  int64_t _wheat_price_for(int64_t day, const std::string& weather, const Value& market) const;
  /// The same from the panic offset and the chain as they stand.
  int64_t _wheat_price_for(int64_t day, const std::string& weather, int64_t panic_offset,
                           const Value& chain) const;
  int64_t _military_price_for(int64_t wheat_price) const;
  int64_t _contract_price(const Value& state, const Value& market, const std::string& commodity) const;
  double _short_margin_ratio() const;
  int64_t _amount_limit() const;

  // Event chain.
  /// Moves the chain in `market`, the day's change, reading what it leaves
  /// alone from `stored` (the section as it stands).
  Value _advance_event_chain(Value& market, const Value& stored, int64_t day,
                             const Value& whole_balance) const;
  static void _record_event_stance(Value& market, const std::string& stance);

  // The commands: checks, previews and builds.
  struct TicketTerms {
    int64_t amount = 0;
    std::string direction;
    std::string commodity;
    std::string name;
    int64_t price = 0;
    int64_t cost = 0;
    int64_t silver = 0;
  };
  /// What opening the command's contract would take, read from `market`.
  TicketTerms _ticket_terms(const Value& state, const Value& market, const Value& command) const;
  static int64_t _ticket_index(const Value& market, const Value& command);
  struct SpotTerms {
    std::string item;
    int64_t amount = 0;
    int64_t remaining = 0;
    int64_t cost = 0;
    int64_t silver = 0;
    bool listed = false;
  };
  SpotTerms _spot_terms(const Value& state, const Value& market_in, const Value& command) const;
  /// The section with today's stall day and purchases (no story rows).
  Value _spot_market(const Value& state) const;
  /// The section with today's stall, story rows included.
  Value _material_market(const Value& state) const;
  /// The stored market when it already holds the day's stall with the command's
  /// row and the purse, which the defaults pass would leave as they are; null
  /// when the defaulted copy must be made.
  const Value* _stall_in_place(const Value& state, std::string_view item) const;
  /// `peddler`: one walks with the squad.
  kit::Verdict _material_verdict(const Value& market_in, const Value& command, bool peddler) const;
  Value _material_preview(const Value& market_in, const Value& command, bool peddler,
                          const kit::Verdict& verdict) const;
  static bool _counting_house_payable(const Value& state, const Value& costs);
  static std::string _counting_house_title(int64_t level);

  kit::Verdict check_open_ticket(const Value& state, const Value& command) const;
  kit::Verdict check_close_ticket(const Value& state, const Value& command) const;
  kit::Verdict check_spread_rumor(const Value& state, const Value& command) const;
  kit::Verdict check_commit_strategy(const Value& state, const Value& command) const;
  kit::Verdict check_stabilize(const Value& state, const Value& command) const;
  kit::Verdict check_build_counting_house(const Value& state, const Value& command) const;
  kit::Verdict check_buy_spot_grain(const Value& state, const Value& command) const;
  kit::Verdict check_buy_material(const Value& state, const Value& command) const;
  Value preview_open_ticket(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_close_ticket(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_spread_rumor(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_commit_strategy(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_stabilize(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_build_counting_house(const Value& state, const Value& command,
                                     const kit::Verdict& verdict) const;
  Value preview_buy_spot_grain(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_buy_material(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_history_seen(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value build_open_ticket(const Value& state, const Value& command, Value& rolls) const;
  Value build_close_ticket(const Value& state, const Value& command, Value& rolls) const;
  Value build_spread_rumor(const Value& state, const Value& command, Value& rolls) const;
  Value build_commit_strategy(const Value& state, const Value& command, Value& rolls) const;
  Value build_stabilize(const Value& state, const Value& command, Value& rolls) const;
  Value build_build_counting_house(const Value& state, const Value& command, Value& rolls) const;
  Value build_buy_spot_grain(const Value& state, const Value& command, Value& rolls) const;
  Value build_buy_material(const Value& state, const Value& command, Value& rolls) const;
  Value build_history_seen(const Value& state, const Value& command, Value& rolls) const;
  Value _steady_people_ration(const Value& state) const;
  Value _counting_house_costs(int64_t level) const;

  // Stall.
  Value _stall_row(const Value& source, const std::string& tier, int64_t quantity) const;
  // A source the daily stall can draw: all of its row but the day's quantity
  // follows from the tables, so it is built once.
  struct StallSource {
    std::string item;
    bool basic = false;
    int64_t unlock = 0;
    int64_t price = 1;
    Value row;  // quantity 0
  };
  void _build_stall_sources();
  std::vector<StallSource> _stall_sources;
  void _ensure_story_material_stock(Value& market, const Value& state) const;
  int64_t _material_unit_price(const Value& state, const Value& row) const;
  bool _peddler_in_squad(const Value& state) const;
  static int64_t _material_price_for(const Value& row, bool peddler);
  int64_t _spot_seller_limit(const Value& state, const std::string& item_id) const;
  int64_t _spot_remaining(const Value& state, const Value& market, const std::string& item_id) const;
  int64_t _max_affordable_spot_amount(const Value& state, const Value& market,
                                      const std::string& item_id) const;
  // Today's price of one spot grain, read once: the cost of any amount follows from it
  // without reading the state again (the row view prices every amount up to the limit).
  struct SpotPrice {
    double unit = 0.0;
    double friction = 1.0;
  };
  SpotPrice _spot_price(const Value& state, const std::string& item_id) const;
  /// `stored`: `_market_state(state)`; `wheat`: the current wheat price from it, when already known.
  SpotPrice _spot_price_in(const Value& state, const Value& stored, const std::string& item_id,
                           std::optional<int64_t> wheat) const;
  static int64_t _spot_cost_at(const SpotPrice& price, int64_t amount);
  int64_t _spot_seller_limit_at(const SpotPrice& price, const std::string& item_id) const;
  int64_t _spot_remaining_at(const SpotPrice& price, const Value& market, const std::string& item_id) const;
  int64_t _max_affordable_at(const SpotPrice& price, const Value& market, const std::string& item_id) const;
  static int64_t _max_affordable_for(const SpotPrice& price, int64_t remaining, int64_t silver);
  static void _spot_row_purse(Value& row, const SpotPrice& price, int64_t silver);
  static void _stall_row_purse(Value& row, int64_t purchase_amount, int64_t silver);
  void _action_cards_purse(Value& cards, int64_t day, int64_t wheat, int64_t silver) const;

  // Read model.
  Value _contracts_with_profit(const Value& state, const Value& market) const;
  Value _price_points(const Value& state, const Value& market) const;
  /// `wheat`: today's wheat price from `market`, already known to the caller.
  Value _action_cards(const Value& state, const Value& market, int64_t wheat) const;
  Value _silver_chip(int64_t silver_wen) const;
  Value _spot_grain_rows(const Value& state, const Value& market) const;
  Value _stall_rows(const Value& state, const Value& market) const;
  Value _market_news(int64_t day, const std::string& weather, bool risk_reading,
                     const Value& chain_view) const;

  Value _balance = Value::object();
  Value _tech_effect_configs = Value::object();
  Value _market_policy = Value::object();
  Value _material_sources = Value::array();
  Value _squad_professions = Value::object();  // member id -> profession
  Value _items = Value::object();              // item id -> catalog record
  int64_t _material_seed = 0;
  // The fresh section, built once: it depends only on the tables above, and the
  // defaults pass reads it on every preview and snapshot.
  Value _build_initial_state() const;
  Value _initial = Value::object();
};

}  // namespace tv
