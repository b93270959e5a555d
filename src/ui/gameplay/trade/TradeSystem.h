#pragma once
// TradeSystem: the general store's spot sales of household goods and the
// broker's board of orders ("牙行订单"). Settles "trade.sell_spot_goods",
// "trade.accept_order", "trade.fulfill_order" and "trade.abandon_order", owns
// the section `trade` (today's offers, accepted orders, the shared history of
// orders and sales, resolved ids, units sold today), refreshes the board and
// expires overdue orders at midnight, and publishes `trade_overview`.
//
// Invariants:
//  - Holds only configuration; never writes the state. The section changes
//    through `trade_change`, applied by `apply_section_change`, which replaces
//    whole top-level keys.
//  - The four commands are rows of a command table: the preview is exactly
//    the check, and the read model's cards ask the same rules
//    (`sale_possible`, `accept_refusal`, `payable`).
//  - Sales and deliveries count only free stock, split by
//    TradeInventoryAvailabilityResolver: gear, raid goods, reservations and
//    earlier-due orders are never sold from under their claim.
//  - Takes no rolls: offers follow the day's order seed alone.
//  - The history holds at most HISTORY_LIMIT entries, newest first; the
//    one-off tutorial order is remembered apart from it, by the section's
//    `tutorial_first_order_completed`.
//  - A quote never prices more than the free stock: a larger amount is
//    quoted at what could be sold.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/gameplay/core/GameModule.h"
#include "ui/gameplay/core/TableModule.h"

namespace tv {

class TradeSystem : public TableModule<TradeSystem>, public SectionChangeApplier {
 public:
  static constexpr int64_t HISTORY_LIMIT = 12;
  static constexpr int64_t DEFAULT_DAILY_ORDER_COUNT = 3;
  static constexpr int64_t DEFAULT_MAX_ACCEPTED_ORDERS = 2;
  static constexpr int64_t DEFAULT_TUTORIAL_DURATION_DAYS = 30;
  static constexpr const char* INDUSTRY_FEATURE = "week2_industry_orders";
  static constexpr const char* INDUSTRY_PREFIX = "week2_industry_";

  /// The market's spot buy cost in wen of `amount` units of an item today; 0
  /// when the market cannot sell it. Linked sale prices follow it.
  using SpotBuyCostFn =
      std::function<int64_t(const Value& state, const std::string& item_id, int64_t amount)>;

  /// `trade_config`: trade_chapter1.json (with the live-ops order templates
  /// appended); `item_catalog`: the merged catalog {items: [...]};
  /// `paused_release_features`: feature ids whose orders are frozen;
  /// `resource_sources`: resource_sources_chapter1.json (known purchase
  /// prices); `market_balance`: the balance's market section (its
  /// `spot_market.items` names the linked goods); `tech_effects`: the
  /// balance's tech effects (kept for the market rules behind the spot cost).
  /// The data is taken by value: a caller done with it moves it in.
  TradeSystem(Value trade_config, const Value& item_catalog,
              const Value& paused_release_features = Value::array(),
              const Value& resource_sources = Value::object(), const Value& market_balance = Value::object(),
              const Value& tech_effects = Value::object());

  /// The market's spot cost for linked sale prices. Without one (or with an
  /// empty market balance) every good sells from its base price.
  void set_spot_buy_cost(SpotBuyCostFn fn) { _spot_buy_cost = std::move(fn); }

  /// One row per command: its check, its build and its preview texts.
  static const CommandTable<TradeSystem>& command_table();
  Value initial_state() const override;
  /// A copy with every missing key added and mistyped lists/maps emptied; a
  /// section that is not a dictionary becomes the initial state.
  Value ensure_state_defaults(const Value& section, const Value& state) const override;
  /// The same for a section of the caller's (pass a copy to keep it as it was).
  Value ensure_state_defaults(Value section) const;

  /// Refreshes the board for the new day, clears the day's sales and expires
  /// overdue orders; `balance` is unused.
  Value daily_effects(const Value& state, const Value& balance) const override;
  /// `trade_overview`: offers, accepted orders, history, goods rows, summary.
  Value build_snapshot(const Value& state) const override;
  const SectionReads& overview_reads() const override;
  /// Of the market the board reads all but the purse (compared by value).
  const SectionReads& overview_watched() const override;
  Value overview_watch(const Value& state) const override;
  bool overview_watch_holds(const Value& seen, const Value& state) const override;
  /// `trade_change`: each key replaces the section's key of that name.
  void apply_section_change(Value& state, const Value& change) const override;
  void take_section_change(Value& state, Value&& change) const override;

  // --- Rules the read models and tests share -------------------------------
  /// The quote for selling `amount` units now; {} when nobody buys the item.
  Value quote(const Value& state, const std::string& item_id, int64_t amount) const;
  /// Eligible and enough free stock for `amount` units.
  bool sale_possible(const Value& state, const std::string& item_id, int64_t amount) const;
  /// Catalog, policy and price rules alone (no stock).
  bool eligible(const std::string& item_id) const;
  /// Today's offers as the board shows them; a refresh due today is done on
  /// the given section copy.
  Value daily_list(const Value& state, Value& section) const;
  /// The day's freshly generated offers (before the special orders).
  Value generate_daily_offers(const Value& state, int64_t day) const;
  /// Absolute day + the market's panic offset + the village attitude.
  static int64_t order_seed(const Value& state, int64_t day);
  /// Every test of the requirements map holds (a non-map counts as met).
  static bool requirements_met(const Value& state, const Value& requirements);
  /// "%s缺%d%s" parts joined by "、"; empty when the order's goods are there.
  std::string missing_goods_text(const Value& state, const Value& order) const;
  /// Every item of the order is covered by its share of the stock.
  static bool payable(const Value& state, const Value& order);
  bool is_paused_order(const Value& order) const;

  std::string item_name(const std::string& item_id) const;
  std::string unit_name(const std::string& item_id) const;
  std::string item_icon(const std::string& item_id) const;

 private:
  kit::Verdict check_sale(const Value& state, const Value& command) const;
  kit::Verdict check_accept(const Value& state, const Value& command) const;
  kit::Verdict check_fulfill(const Value& state, const Value& command) const;
  kit::Verdict check_abandon(const Value& state, const Value& command) const;
  Value build_sale(const Value& state, const Value& command, Value& rolls) const;
  Value build_accept(const Value& state, const Value& command, Value& rolls) const;
  Value build_fulfill(const Value& state, const Value& command, Value& rolls) const;
  Value build_abandon(const Value& state, const Value& command, Value& rolls) const;
  Value preview_sale(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_accept(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_fulfill(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_abandon(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  /// Why the order cannot be taken now (the accept check and the offer cards).
  kit::Verdict accept_refusal(const Value& state, const Value& section, const Value& list,
                              const std::string& id) const;
  bool can_accept(const Value& state, const Value& section, const Value& list, const std::string& id) const;

  // What a sale's quote reads besides the amount: priced once per item, then
  // quoted for each amount by the same arithmetic.
  struct SalePrice {
    bool buyable = false;  // false: nobody buys the item (the quote is {})
    std::string item_id;
    int64_t sold = 0;
    int64_t step = 1;
    int64_t slippage_per_step = 0;
    int64_t counting_house = 0;
    double roster_reduction = 0.0;
    double friction = 0.0;
    double demand = 1.0;
    int64_t linked = 0;
    double sell_ratio = 0.0;
    int64_t base_price = 1;
    std::string story;
  };
  SalePrice sale_price(const Value& state, const std::string& item_id) const;
  // One amount's figures: the quote record without the record, for the cards
  // that read three of its numbers.
  struct SaleQuote {
    int64_t amount = 1;
    int64_t unit_price = 1;
    int64_t gross = 0;
    int64_t tax = 0;
    int64_t net = 1;
    int64_t slippage = 0;
  };
  static SaleQuote sale_quote(const SalePrice& price, int64_t amount);
  static Value quote_at(const SalePrice& price, int64_t amount);

  Value goods_entry(const std::string& item_id) const;
  double demand_factor(const Value& state, const Value& entry) const;
  int64_t linked_buy_price(const Value& state, const std::string& item_id, const Value& entry) const;
  std::string sale_refusal_reason(const Value& state, const std::string& item_id, int64_t amount) const;

  Value make_order(const Value& tmpl, int64_t day) const;
  const Value* unscaled_venture_template(const Value& state) const;
  const Value* template_by_id(const std::string& id) const;
  Value tutorial_template() const;
  bool is_tutorial_order(const Value& state, const Value& order) const;
  bool tutorial_completed(const Value& state, const Value& section) const;
  bool recoverable_tutorial(const Value& state, const Value& section, const std::string& id) const;
  Value history_entry(const Value& order, const std::string& status, int64_t day) const;

  Value order_row(const Value& order, int64_t today) const;
  /// `possible`: the sale check for this amount, already known to the caller.
  Value sale_card(const SalePrice& price, int64_t amount, bool possible, const Value& state) const;
  Value goods_rows(const Value& state) const;

  Value _config;
  Value _items;  // item id -> catalog record
  std::vector<std::string> _paused;
  // The templates a venture's proof stage calls for, by place in the list, with
  // that venture, in the list's order: the day's offers ask every day.
  std::vector<std::pair<size_t, std::string>> _proof_templates;
  Value _known_prices = Value::object();  // item id -> market purchase price in wen
  Value _market_balance;
  Value _tech_effects;
  SpotBuyCostFn _spot_buy_cost;
};

}  // namespace tv
