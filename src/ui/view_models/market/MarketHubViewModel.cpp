/*
 * Turns a game snapshot into the data one market page shows, and later into the rows of a
 * confirmation dialog. build fills the keys common to the pages, then a single page function adds
 * its own lists, texts and suggested action. Snapshot rows are copied before art and texts are
 * added, so the snapshot stays unchanged. Some page steps read what earlier ones stored in the
 * view, so their order matters. confirmation_ledger takes a finished view and finds in it the row
 * that a command names. No state is kept between calls except constant tables.
 */
#include "ui/view_models/market/MarketHubViewModel.h"

// Sections: tables · art and small helpers · common keys · the objective's
// actions on the store and the order board · the five pages · focus routing.

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/GrainContractResolver.h"
#include "ui/gameplay/core/InventoryReservationResolver.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/core/WaterEconomyResolver.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/market/MarketLedgerViewModel.h"

namespace tv {
namespace {

using R = ViewReads;

// ============================================================================
// Tables
// ============================================================================

struct PageInfo {
  // Matched exactly by page_info and by the branches in build. The overview's entries use the same
  // ids as their route, so a renamed page must change in all three places.
  const char* id;
  const char* title;
  const char* hero;
};

// Keep the overview first: build takes the hero of PAGES[0] for a page id it doesn't know.
constexpr std::array<PageInfo, 5> PAGES{{
    {"overview", "临安县集市", "backgrounds/market_overview.png"},
    {"grain_market", "米行粮栈", "backgrounds/grain_market_hero.png"},
    {"general_store", "集市·百货铺", "backgrounds/general_store_hero.png"},
    {"trade_orders", "牙行订单", "backgrounds/trade_orders_hero.png"},
    {"pawn_shop", "恒通当铺", "backgrounds/pawn_shop_hero.png"},
}};

// Exact, case-sensitive search. The pointer goes into the constant table and stays valid for the
// whole run; null means an unknown id, which build answers with a default title and hero.
const PageInfo* page_info(std::string_view id) {
  for (const PageInfo& p : PAGES)
    if (id == p.id) return &p;
  return nullptr;
}

struct ContractGrain {
  // The id of the grain's card. It may differ from the contract's commodity: the card
  // "millet_grain" trades contracts in "millet".
  const char* grain_id;
  const char* commodity;
  const char* name;
  // Key in the market's chart that holds the grain's current index price, used as the cost of one
  // 石 of contract.
  const char* index_key;
};

// A grain card whose id is not listed here gets neither a buy nor a sell action for contracts.
constexpr std::array<ContractGrain, 3> CONTRACT_GRAINS{{
    {"millet_grain", "millet", "粟米", "current_wheat"},
    {"military_ration", "military_ration", "军粮", "current_military"},
    {"sweet_potato", "sweet_potato", "红薯", "current_potato"},
}};

// Pairs an item id with the prefix of its picture's file name; item_art joins them, so "salt" with
// "store_" gives "items/store_salt.png". The table is built once, on first use. Its views point at
// string literals, so they never dangle; an id made at run time must not be added this way.
const std::vector<std::pair<std::string_view, std::string_view>>& item_art_table() {
  static const std::vector<std::pair<std::string_view, std::string_view>> table = [] {
    std::vector<std::pair<std::string_view, std::string_view>> t;
    for (std::string_view id : {"millet", "wheat", "sweet_potato"}) t.emplace_back(id, "");
    for (std::string_view id :
         {"rice", "flour", "sweet_potato_bowl", "radish", "salt", "cloth", "wood_bundle", "iron"})
      t.emplace_back(id, "store_");
    for (std::string_view id : {"tallow",
                                "moldy_rope",
                                "dirty_water",
                                "clean_water",
                                "wild_herbs",
                                "wood_ash",
                                "fuel",
                                "charcoal",
                                "stone_chunk",
                                "clay_lump",
                                "fine_sand",
                                "limestone",
                                "stone_chip",
                                "water_bucket",
                                "saltpeter",
                                "sulfur",
                                "tomato",
                                "egg",
                                "pepper",
                                "dried_sweet_potato",
                                "herbal_pack",
                                "soap_bar",
                                "salt_pack",
                                "wine_jar",
                                "chili_sauce",
                                "crop_residue",
                                "tomato_scrambled_eggs"})
      t.emplace_back(id, "market_");
    for (std::string_view id :
         {"simple_spear", "wooden_shield", "field_kit", "water_bag", "storage_box", "hunting_bow",
          "iron_pick", "bronze_pot", "jade_pendant", "old_book", "silver_hairpin"})
      t.emplace_back(id, "pawn_");
    return t;
  }();
  return table;
}

// ============================================================================
// Art and small helpers
// ============================================================================

std::string id_of(const Value& row, std::string_view key = "id") { return R::text(row, key); }

// Plain substring search on bytes, which works for the Chinese words too because both sides are
// UTF-8. It is case-sensitive, and a word also matches inside a longer one.
bool text_has_any(std::string_view text, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (text.find(w) != std::string_view::npos) return true;
  return false;
}

int64_t list_size(const Value& dict, std::string_view key) { return int64_t(R::list(dict, key).size()); }

std::string full_money(int64_t wen) { return PlayerFacingNames::format_money_wen(wen); }

/// The first key of an order's goods, in insertion order.
std::string first_item_of(const Value& row) {
  const Value* items = find(row, "items");
  // begin() has a key to give only when the goods are a non-empty object, so the other cases leave
  // here with an empty id.
  if (items == nullptr || !items->is_object() || items->empty()) return {};
  return items->begin().key();
}

Value status_chips(const Value& snapshot) {
  // Read from "market", not "market_overview". add_contract_actions takes its silver from the same
  // place, so the chip and the buy buttons judge by the same sum.
  const int64_t silver = R::whole(R::section(snapshot, "market"), "silver_wen");
  const int64_t food =
      std::max<int64_t>(0, R::whole(R::section(snapshot, "food_overview"), "total_food_jin"));
  const Value& inventory = R::section(snapshot, "inventory");
  int64_t wood = 0;
  // The first key present wins and the counts are not added up: a wood_bundle of 0 beside a
  // firewood of 5 shows 0.
  for (std::string_view key : {"wood_bundle", "firewood", "wood"}) {
    if (has(inventory, key)) {
      wood = R::whole(inventory, key);
      break;
    }
  }
  Value chips = Value::array();
  chips.push_back(Value{{"id", "silver"},
                        {"label", PlayerFacingNames::format_money_wen_short(silver)},
                        {"icon", PlayerFacingNames::currency_icon_for_wen(silver)}});
  chips.push_back(Value{{"id", "grain"}, {"label", std::to_string(food)}, {"icon", "icons/grain.png"}});
  chips.push_back(Value{{"id", "water"},
                        {"label", std::to_string(WaterEconomyResolver::total_water(snapshot))},
                        {"icon", "icons/water.png"}});
  chips.push_back(Value{{"id", "wood"}, {"label", std::to_string(wood)}, {"icon", "icons/wood.png"}});
  return chips;
}

// ============================================================================
// The objective's own action on the store and the order board
// ============================================================================

/// The active objective's current step when it is still open, else an empty record.
const Value& open_objective_step(const Value& snapshot) {
  // Static because the function returns a reference. The result is either this record or a row
  // inside the snapshot, so a caller must not keep it longer than the snapshot.
  static const Value none = Value::object();
  const Value& active = R::section(snapshot, "active_objective");
  const std::string current = R::text(active, "current_objective_id");
  if (current.empty()) return none;
  // A current step that is already completed counts as none, which keeps the pages from
  // recommending work that is done.
  for (const Value& item : R::list(R::section(active, "objective"), "items"))
    if (item.is_object() && R::text(item, "id") == current && !R::flag(item, "completed")) return item;
  return none;
}

// Starts from a copy of the given action, so keys such as description and cost come through, then
// sets the rest. It marks the card enabled without any test of its own: callers must first make
// sure that the command can be carried out.
Value objective_card(const Value& action, std::string id, std::string title, const char* icon,
                     const Value& command) {
  Value card = action.is_object() ? action : Value::object();
  card["id"] = std::move(id);
  card["title"] = std::move(title);
  card["icon_text"] = icon;
  card["type"] = "primary";
  card["state"] = "recommended";
  card["enabled"] = true;
  card["disabled_reason"] = "";
  card["command"] = command;
  return card;
}

/// A spot sale to make: the focused good of the objective's call, else the first good in stock;
/// or the purchase the call itself names (the stove's fuel, say), while it is on sale.
Value store_objective_actions(const Value& snapshot, const Value& sales, const Value& purchases) {
  // Gives at most one card. A purchase named by the objective's call is looked at first, and only
  // without one does the type of the open step decide about a sale.
  Value cards = Value::array();
  const Value& call = R::section(R::section(snapshot, "active_objective"), "cta");
  if (R::text(R::section(call, "command"), "type") == "market.buy_material") {
    const std::string item = R::text(R::section(call, "command"), "item_id");
    for (const Value& row : purchases) {
      // The purchase rows must carry "id" for this match. Stall goods come with an "item_id" only,
      // and stall_row copies it over before the list gets here.
      if (!row.is_object() || R::text(row, "id") != item || !R::flag(row, "available")) continue;
      const std::string name = PlayerFacingNames::display_name(item, R::text(row, "name"));
      cards.push_back(objective_card(
          Value{{"description", R::text(call, "description")}, {"cost", R::text(row, "price_text")}},
          "buy_" + item, "买" + name, "买", R::section(row, "command")));
      break;
    }
    // Leaves even when the named good was not found or is not available, so a call to buy never
    // turns into advice to sell something.
    return cards;
  }
  const std::string type = R::text(open_objective_step(snapshot), "type");
  if (type != "trade_spot_sale_count_at_least" && type != "trade_spot_sale_amount_at_least") return cards;
  const std::string focus = R::text(R::section(R::section(snapshot, "active_objective"), "cta"), "focus_id");
  const Value* pick = nullptr;
  // The focused good wins wherever it stands in the list; otherwise the first one in stock is
  // kept. With rice 0, cloth 3 and salt 2, a focus on salt picks salt, while a focus on rice picks
  // cloth, since rows without stock are passed over before the focus is compared.
  for (const Value& row : sales) {
    if (!row.is_object() || R::whole(row, "amount") <= 0) continue;
    if (R::text(row, "id") == focus) {
      pick = &row;
      break;
    }
    if (pick == nullptr) pick = &row;
  }
  if (pick == nullptr) return cards;
  const std::string item = R::text(*pick, "id");
  const std::string name = PlayerFacingNames::display_name(item, R::text(*pick, "name"));
  // The command starts at one unit and carries the whole stock as max_amount, the key quantity_max
  // reads first. The card's cost line shows the stock text, as the price is only known once an
  // amount is chosen.
  cards.push_back(objective_card(Value{{"description", R::text(open_objective_step(snapshot), "text")},
                                       {"cost", R::text(*pick, "stock_text")}},
                                 "sell_" + item, "卖出" + name, "售",
                                 Value{{"type", "trade.sell_spot_goods"},
                                       {"item_id", item},
                                       {"amount", 1},
                                       {"max_amount", R::whole(*pick, "amount")},
                                       {"unit_name", R::text(*pick, "unit_name", "份")}}));
  return cards;
}

/// The first action of an order row whose command has `type` and that can be taken now.
const Value* open_action(const Value& order, std::string_view type) {
  // The first action with the wanted command type settles the answer: if it is disabled or locked
  // the result is null, and later actions of the same type are not tried.
  for (const Value& a : R::list(order, "actions")) {
    if (!a.is_object() || R::text(R::section(a, "command"), "type") != type) continue;
    // An action without "enabled" or "state" counts as open. Both tests are needed because either
    // key can close it on its own.
    const bool open = R::flag(a, "enabled", true) && R::text(a, "state", "available") != "locked";
    // Points into the order's own action list, so the order must outlive the pointer.
    return open ? &a : nullptr;
  }
  return nullptr;
}

/// Taking an order: the story's own order when the stock holds its goods, else
/// the first such order; handing over: the first accepted order whose goods are in.
Value order_objective_actions(const Value& snapshot, const Value& available, const Value& accepted) {
  // Expects the order lists as the page view holds them, and gives at most one card. A step of any
  // other type than the two below leaves the list empty.
  Value cards = Value::array();
  const std::string type = R::text(open_objective_step(snapshot), "type");
  if (type == "trade_order_accepted_count_at_least") {
    const Value* pick = nullptr;
    const Value* action = nullptr;
    for (const Value& order : available) {
      const Value* a = order.is_object() ? open_action(order, "trade.accept_order") : nullptr;
      // Accepting is recommended only for goods that could be handed over now; an order that is
      // open but not covered by the stock is skipped, even a mainline one.
      if (a == nullptr || !InventoryReservationResolver::can_pay(snapshot, R::section(order, "items")))
        continue;
      // The first fitting order is kept until a mainline one replaces it, and a mainline pick is
      // never replaced. With a plain A, then mainline B and C, the pick goes from A to B and stays
      // there.
      if (pick == nullptr || (R::flag(order, "mainline_required") && !R::flag(*pick, "mainline_required"))) {
        pick = &order;
        action = a;
      }
    }
    if (pick != nullptr)
      cards.push_back(objective_card(*action, "accept_" + R::text(*pick, "id"), "接下订单", "单",
                                     R::section(*action, "command")));
  } else if (type == "trade_order_fulfilled_count_at_least") {
    // No stock check of its own here: whether the goods are in is read from the state of the
    // order's fulfil action.
    for (const Value& order : accepted) {
      const Value* a = order.is_object() ? open_action(order, "trade.fulfill_order") : nullptr;
      if (a == nullptr) continue;
      cards.push_back(
          objective_card(*a, "fulfill_" + R::text(order, "id"), "交付订单", "交", R::section(*a, "command")));
      break;
    }
  }
  return cards;
}

// ============================================================================
// Pages
// ============================================================================

void add_overview(Value& view, const Value& snapshot) {
  const Value& market = R::section(snapshot, "market_overview");
  const Value& trade = R::section(snapshot, "trade_overview");
  const Value& pawn = R::section(snapshot, "pawn_overview");
  struct Entry {
    const char* id;
    const char* title;
    const char* subtitle;
    const char* art;
    int64_t badge;
  };
  const std::array<Entry, 4> entries{{
      {"grain_market", "米行粮栈", "今日牌价 / 看风向", "locations/grain_market.png",
       list_size(market, "contracts")},
      {"general_store", "百货铺", "买百货 / 卖存货", "locations/general_store.png",
       list_size(market, "material_stock")},
      {"trade_orders", "牙行订单", "接订单 / 赚差价", "locations/trade_orders.png",
       list_size(trade, "daily_orders")},
      {"pawn_shop", "恒通当铺", "当实物 / 解周转", "locations/pawn_shop.png", list_size(pawn, "tickets")},
  }};
  Value list = Value::array();
  // The entry's id doubles as its route, so it has to be one of the page ids that build knows.
  for (const Entry& e : entries)
    list.push_back(Value{{"id", e.id},
                         {"route", e.id},
                         {"title", e.title},
                         {"subtitle", e.subtitle},
                         {"art", e.art},
                         {"badge", e.badge}});
  view["entries"] = std::move(list);
}

// Copies each spot grain row and adds art, a price trend and a command. add_contract_actions later
// walks these cards, so what is dropped here gets no contract actions either.
Value grain_cards(const Value& market) {
  const Value& chart = R::section(market, "chart");
  Value cards = Value::array();
  for (const Value& row : R::list(market, "spot_grains")) {
    if (!row.is_object()) continue;
    Value card = row;
    const std::string id = id_of(row);
    card["art"] = MarketHubViewModel::item_art(id, R::text(row, "icon"));
    // Only sweet potato has its own price line. The other grains, military rations included, take
    // their trend from the wheat points.
    const Value& points = R::list(chart, id == "sweet_potato" ? "potato_points" : "wheat_points");
    std::string trend = "持平";
    std::string kind = "flat";
    // A change needs two points; with fewer the card keeps the flat trend set above.
    if (points.size() >= 2) {
      const int64_t last = as_int(points[points.size() - 1]);
      const int64_t before = as_int(points[points.size() - 2]);
      // The plain index difference is only the fallback for when the spot price or the last point
      // is not positive. Otherwise yesterday's spot price is worked back from the index: spot 40,
      // before 600, last 660 gives 40 × 600 / 660 = 36.4, rounded to 36, so the change is 4.
      // Testing last > 0 also keeps the division from zero.
      int64_t change = last - before;
      // The card shows the spot price per 斤, which moves in step with its index: the change is
      // told in that price, not in the index's 文 per 石 (an index rise of 66 is a spot rise of 40).
      if (const int64_t spot = R::whole(row, "unit_price"); spot > 0 && last > 0 && before >= 0)
        change = spot - std::llround(double(spot) * double(before) / double(last));
      // Tested after rounding, so a small index move can still read as flat: spot 40 with the
      // index going from 600 to 605 works back to 40, a change of 0.
      if (change > 0) {
        trend = "涨" + full_money(change);
        kind = "up";
      } else if (change < 0) {
        // The word already says the price fell, so the amount is negated to print without a minus
        // sign.
        trend = "跌" + full_money(-change);
        kind = "down";
      }
    }
    card["trend"] = trend;
    card["trend_kind"] = kind;
    // A command supplied with the row wins, along with any limits it carries; the fallback buys a
    // single unit by id.
    if (!R::section(row, "command").empty())
      card["command"] = row["command"];
    else
      card["command"] = Value{{"type", "market.buy_spot_grain"}, {"item_id", id}, {"amount", 1}};
    cards.push_back(std::move(card));
  }
  return cards;
}

// Adds one buy and one sell action for each contract grain among the cards. It reads
// view["grains"], so grain_cards must have been stored there first.
void add_contract_actions(Value& view, const Value& snapshot, const Value& market) {
  const Value& chart = R::section(market, "chart");
  const int64_t silver = R::whole(R::section(snapshot, "market"), "silver_wen");
  Value buys = Value::array();
  Value sells = Value::array();
  for (const Value& card : view["grains"]) {
    const std::string grain = id_of(card);
    const ContractGrain* cg = nullptr;
    for (const ContractGrain& c : CONTRACT_GRAINS)
      if (grain == c.grain_id) cg = &c;
    if (cg == nullptr) continue;
    // Held at 1 or more, so a zero index never shows as a free contract or makes one affordable
    // without silver.
    const int64_t cost = std::max<int64_t>(1, R::whole(chart, cg->index_key));
    // Measured against a single 石, whatever amount the command starts with.
    const bool affordable = silver >= cost;
    int64_t amount = 1;
    int64_t max_amount = 1;
    // Borrows the starting amount and the limit from the market's own buy action for this
    // commodity. The first match counts; without one both stay at 1.
    for (const Value& action : R::list(market, "actions")) {
      if (!action.is_object()) continue;
      const Value& command = R::section(action, "command");
      if (R::text(command, "type") != "market.open_ticket" || R::text(command, "direction") != "buy")
        continue;
      if (MarketHubViewModel::normalize_commodity(value_ref(command, "commodity")) != cg->commodity) continue;
      amount = std::max<int64_t>(1, R::whole(command, "amount", 1));
      // The limit is never below the starting amount: amount 3 with max_amount 2 gives a limit of
      // 3.
      max_amount = std::max(amount, R::whole(command, "max_amount", amount));
      break;
    }
    const std::string name = cg->name;
    buys.push_back(Value{{"id", "buy_" + grain},
                         {"title", "买入" + name + "粮契"},
                         {"cost", full_money(cost) + " / 石"},
                         {"enabled", affordable},
                         {"available", affordable},
                         {"disabled_reason", affordable ? "" : "银钱不足"},
                         {"command", Value{{"type", "market.open_ticket"},
                                           {"direction", "buy"},
                                           {"commodity", cg->commodity},
                                           {"amount", amount},
                                           {"max_amount", max_amount}}}});
    std::string ticket;
    bool matched = false;
    // The sell action closes the first open contract of this commodity in list order, even when
    // there are several. With none, the action is still listed but disabled, with the reason
    // beside it.
    for (const Value& contract : R::list(market, "contracts")) {
      if (!contract.is_object()) continue;
      if (MarketHubViewModel::normalize_commodity(value_ref(contract, "commodity")) != cg->commodity)
        continue;
      ticket = R::text(contract, "id");
      matched = true;
      break;
    }
    sells.push_back(
        Value{{"id", "sell_" + grain},
              {"title", "卖出" + name + "粮契"},
              {"enabled", matched},
              {"available", matched},
              {"disabled_reason", matched ? "" : "尚无" + name + "粮契"},
              {"command",
               Value{{"type", "market.close_ticket"}, {"commodity", cg->commodity}, {"ticket_id", ticket}}}});
  }
  view["buy_actions"] = std::move(buys);
  view["sell_actions"] = std::move(sells);
}

Value feature_actions(const Value& snapshot, const Value& market) {
  const bool kindled = R::flag(R::section(snapshot, "xinhuo_overview"), "activated");
  // The badge counts closings not yet looked at: 7 closed and 5 seen give 2. If the seen count is
  // the larger one, the badge stays at 0.
  const int64_t unseen =
      std::max<int64_t>(0, R::whole(market, "closed_ticket_total") - R::whole(market, "history_seen_total"));
  Value list = Value::array();
  list.push_back(Value{{"id", "contracts"},
                       {"title", "查看契卷"},
                       {"art", "features/contracts.png"},
                       {"badge", list_size(market, "contracts")}});
  list.push_back(Value{{"id", "transaction_history"},
                       {"title", "交易记录"},
                       {"art", "features/market_news.png"},
                       {"badge", unseen}});
  // Listed before it is unlocked too, with its own art and a reason, so the player can see that it
  // exists and how to reach it.
  list.push_back(
      Value{{"id", "xinhuo"},
            {"title", "薪火推演"},
            {"art", kindled ? "features/xinhuo.png" : "features/xinhuo_locked.png"},
            {"enabled", kindled},
            {"disabled_reason", kindled ? "" : "薪火未醒 · 煮出第一锅草根糊点燃薪火后，推演才会开眼"},
            {"subtitle", kindled ? "" : "未解锁"}});
  return list;
}

// The grains must be in the view before the contract actions are added. Everything else here is
// copied from the market section on its own and could change places.
void add_grain_market(Value& view, const Value& snapshot, std::string_view focus_id) {
  const Value& market = R::section(snapshot, "market_overview");
  const Value& chart = R::section(market, "chart");
  view["grains"] = grain_cards(market);
  view["chart"] = chart;
  view["contracts"] = R::list(market, "contracts");
  // Each closed contract names its grain, as the open ones do.
  Value closed = Value::array();
  for (const Value& row : R::list(market, "closed_ticket_history")) {
    if (!row.is_object()) continue;
    Value r = row;
    // History rows can name the grain in another form, so the name is chosen from the normalized
    // commodity.
    const std::string commodity = MarketHubViewModel::normalize_commodity(Value(R::text(row, "commodity")));
    // Whatever is neither military rations nor sweet potato is named as millet, so a new contract
    // grain needs its own case here as well as a line in CONTRACT_GRAINS.
    r["commodity_name"] = commodity == "military_ration" ? "军粮"
                          : commodity == "sweet_potato"  ? "红薯"
                                                         : "粟米";
    closed.push_back(std::move(r));
  }
  view["closed_history"] = std::move(closed);
  // Passed on from the market and not counted from the rows above, so it need not equal the length
  // of closed_history.
  view["closed_ticket_total"] = R::whole(market, "closed_ticket_total");
  add_contract_actions(view, snapshot, market);
  // The ledger's whole market view is built, but only its mainline actions are used. It is kept in
  // a local so that the list read from it on the next line still exists while it is copied.
  const Value ledger = MarketLedgerViewModel::build_market_view(snapshot, "", focus_id);
  view["mainline_actions"] = R::list(ledger, "mainline_actions");
  view["news"] = R::list(market, "news");
  view["panic"] = R::section(market, "panic_badge");
  // Gathers the price lines, forecasts and texts in one record for the forecast panel. They are
  // read from the same chart that is stored whole under "chart", so the two agree.
  Value forecast = Value::object();
  for (std::string_view key : {"wheat_points", "potato_points", "wheat_forecast", "potato_forecast"})
    forecast[std::string(key)] = R::list(chart, key);
  forecast["forecast_text"] = R::text(chart, "forecast_text");
  forecast["summary"] = R::text(chart, "summary");
  forecast["current_wheat"] = R::whole(chart, "current_wheat");
  forecast["current_potato"] = R::whole(chart, "current_potato");
  view["forecast"] = std::move(forecast);
  view["feature_actions"] = feature_actions(snapshot, market);
}

// Shapes a grain row for the store's purchase list. It sets the same text keys as stall_row, so
// both kinds of goods can stand in one list.
Value spot_grain_row(const Value& row) {
  Value r = row;
  r["art"] = MarketHubViewModel::item_art(id_of(row), R::text(row, "icon"));
  r["category"] = "food";
  r["unit_name"] = "斤";
  r["price_text"] = "现货买入 " + full_money(R::whole(row, "unit_price")) + "/斤";
  r["stock_text"] = "仓中已有" + std::to_string(R::whole(row, "stock")) + "斤";
  std::string reason;
  if (!R::flag(row, "available")) {
    // Starts at 1 so that a row with no limit at all is put down to missing silver, not to an
    // empty seller. seller_remaining takes precedence over purchase_max: with 0 left the reason is
    // the sold-out grain, with 12 left it is the silver.
    int64_t left = 1;
    if (has(row, "seller_remaining"))
      left = R::whole(row, "seller_remaining");
    else if (has(row, "purchase_max"))
      left = R::whole(row, "purchase_max");
    reason = left <= 0 ? "今日余粮不足" : "银钱不足";
  }
  // Replaces a reason the row may have brought along, and clears it for a grain on sale; stall_row
  // keeps the given one.
  r["disabled_reason"] = reason;
  return r;
}

Value stall_row(const Value& row) {
  Value r = row;
  const std::string id = R::text(row, "item_id");
  // Stall goods are keyed by item_id in the snapshot. The copy under "id" is what
  // store_objective_actions and source_row match on.
  r["id"] = id;
  r["art"] = MarketHubViewModel::item_art(id, R::text(row, "icon"));
  // A category given with the row stands; guessing from the words of id and name is only for rows
  // without one.
  if (!has(row, "category")) r["category"] = MarketHubViewModel::store_category_for(id, R::text(row, "name"));
  const std::string unit = R::text(row, "unit_name", "份");
  r["price_text"] = "仓中收购 " + full_money(R::whole(row, "unit_price")) + "/" + unit;
  r["stock_text"] = "尚余" + std::to_string(R::whole(row, "quantity")) + unit;
  // Filled in without looking at whether the row can be bought, so the text means something only
  // together with the row's availability.
  if (!has(row, "disabled_reason")) r["disabled_reason"] = R::flag(row, "sold_out") ? "今日售罄" : "银钱不足";
  return r;
}

void add_general_store(Value& view, const Value& snapshot) {
  const Value& market = R::section(snapshot, "market_overview");
  const Value& trade = R::section(snapshot, "trade_overview");
  Value categories = Value::array();
  // These ids must match the "category" set on the rows: spot grains use "food", stall goods the
  // results of store_category_for unless they bring their own, and the sales "sell". A row with
  // another category belongs to no tab.
  for (auto [id, title] : std::array<std::pair<const char*, const char*>, 4>{
           {{"food", "粮食"}, {"daily", "日用"}, {"material", "材料"}, {"sell", "卖货"}}})
    categories.push_back(Value{{"id", id}, {"title", title}});
  view["categories"] = std::move(categories);
  Value purchases = Value::array();
  // Grains go in first, so they stand ahead of the stall goods in the purchase list.
  for (const Value& row : R::list(market, "spot_grains"))
    if (row.is_object()) purchases.push_back(spot_grain_row(row));
  for (const Value& row : R::list(market, "material_stock"))
    if (row.is_object()) purchases.push_back(stall_row(row));
  view["purchases"] = std::move(purchases);
  Value sales = Value::array();
  for (const Value& row : R::list(trade, "marketable_goods")) {
    if (!row.is_object()) continue;
    Value r = row;
    r["art"] = MarketHubViewModel::item_art(id_of(row), R::text(row, "icon"));
    r["category"] = "sell";
    // No figure here, because the total depends on the amount; confirmation_ledger shows it later
    // from the preview's quote.
    r["price_text"] = "按数量核价 · 选定后显示可得总额";
    r["stock_text"] = has(row, "amount_text") ? R::text(row, "amount_text")
                                              : std::to_string(R::whole(row, "amount")) + "份可售";
    sales.push_back(std::move(r));
  }
  // Has to run between the two moves: it reads the purchases from the view, where they already
  // are, and the sales from the local list, which the next line empties.
  Value story = store_objective_actions(snapshot, sales, view["purchases"]);
  view["sales"] = std::move(sales);
  view["summary"] = R::section(trade, "summary");
  view["mainline_actions"] = std::move(story);
}

Value order_cards(const Value& list, const char* state) {
  Value out = Value::array();
  for (const Value& row : list) {
    if (!row.is_object()) continue;
    Value card = row;
    // Marks the order card itself. open_action looks at the state of the single actions inside it,
    // which this leaves alone.
    card["state"] = state;
    // An order may ask for several goods; the first one lends its picture to the card.
    card["art"] = MarketHubViewModel::item_art(first_item_of(row), R::text(row, "icon"));
    // Giving up an order costs standing: its button is the danger it is, as the ledger gives it.
    if (Value* actions = card.contains("actions") ? &card["actions"] : nullptr;
        actions && actions->is_array())
      for (Value& a : *actions)
        if (a.is_object() && R::text(R::section(a, "command"), "type") == "trade.abandon_order")
          a["type"] = "danger";
    out.push_back(std::move(card));
  }
  return out;
}

void add_trade_orders(Value& view, const Value& snapshot) {
  const Value& trade = R::section(snapshot, "trade_overview");
  const Value& daily = R::list(trade, "daily_orders");
  const Value& accepted = R::list(trade, "accepted_orders");
  const Value& history = R::list(trade, "order_history");
  // Counts the rows as the snapshot lists them, while the card lists skip entries that are not
  // objects.
  view["tabs"] = Value::array({Value{{"id", "available"}, {"title", "可接订单"}, {"count", daily.size()}},
                               Value{{"id", "accepted"}, {"title", "进行中"}, {"count", accepted.size()}},
                               Value{{"id", "history"}, {"title", "已完成"}, {"count", history.size()}}});
  view["available_orders"] = order_cards(daily, "available");
  view["accepted_orders"] = order_cards(accepted, "accepted");
  Value past = Value::array();
  for (const Value& row : history) {
    if (!row.is_object()) continue;
    Value card = row;
    // A finished order may name its good directly; otherwise the first of its goods is used, as
    // for the open orders.
    const std::string item = has(row, "item_id") ? R::text(row, "item_id") : first_item_of(row);
    card["art"] = MarketHubViewModel::item_art(item, R::text(row, "icon"));
    past.push_back(std::move(card));
  }
  view["order_history"] = std::move(past);
  view["accepted_count"] = accepted.size();
  // The limit falls back to 2 when the snapshot gives none.
  view["max_accepted_orders"] = R::whole(trade, "max_accepted_orders", 2);
  // Reads the two card lists back from the view, so both must be stored before this line.
  view["mainline_actions"] =
      order_objective_actions(snapshot, view["available_orders"], view["accepted_orders"]);
}

void add_pawn_shop(Value& view, const Value& snapshot) {
  const Value& pawn = R::section(snapshot, "pawn_overview");
  Value pledgeable = Value::array();
  for (const Value& row : R::list(pawn, "pledgeable_items")) {
    if (!row.is_object()) continue;
    Value r = row;
    r["art"] = MarketHubViewModel::item_art(id_of(row), R::text(row, "icon"));
    r["loan_text"] = "估价 " + full_money(R::whole(row, "loan_wen"));
    r["redeem_text"] = full_money(R::whole(row, "redeem_wen")) + "赎回";
    pledgeable.push_back(std::move(r));
  }
  Value tickets = Value::array();
  for (const Value& row : R::list(pawn, "tickets")) {
    if (!row.is_object()) continue;
    Value r = row;
    r["art"] = MarketHubViewModel::item_art(R::text(row, "item_id"), R::text(row, "icon"));
    // An empty reason goes with a ticket that can be redeemed; silver is the one obstacle named
    // here.
    r["disabled_reason"] = R::flag(row, "can_redeem") ? "" : "银钱不足";
    tickets.push_back(std::move(r));
  }
  // The tickets and redeem tabs show the same list, hence the same count. The sizes must be taken
  // before the moves below, which leave the local lists without their rows.
  view["tabs"] = Value::array({Value{{"id", "available"}, {"title", "可典当"}, {"count", pledgeable.size()}},
                               Value{{"id", "tickets"}, {"title", "我的当票"}, {"count", tickets.size()}},
                               Value{{"id", "redeem"}, {"title", "赎回"}, {"count", tickets.size()}}});
  view["pledgeable_items"] = std::move(pledgeable);
  view["tickets"] = std::move(tickets);
  view["summary"] = R::section(pawn, "summary");
}

bool any_row_has(const Value& list, std::string_view key, std::string_view id) {
  for (const Value& row : list)
    if (row.is_object() && R::text(row, key) == id) return true;
  return false;
}

}  // namespace

// ============================================================================
// Public
// ============================================================================

std::string MarketHubViewModel::item_art(std::string_view item_id, std::string_view icon) {
  // Finds a picture in a fixed order: these aliases, the art table, the row's own icon, then the
  // grain bag. The aliases cover ids with no picture file of their own name, so "oil" borrows the
  // tallow picture.
  if (item_id == "millet_grain") return "items/millet.png";
  if (item_id == "military_ration") return "items/wheat.png";
  if (item_id == "oil") return "items/market_tallow.png";
  if (item_id == "scrap_iron") return "items/store_iron.png";
  // A known id returns here, so an icon on the row can't replace the art of an item in the table.
  for (const auto& [id, prefix] : item_art_table())
    if (id == item_id) return "items/" + std::string(prefix) + std::string(id) + ".png";
  // A row's own icon counts only as a packaged file: no absolute path, no "..".
  std::string_view rel = icon;
  if (rel.substr(0, 6) == "res://") rel.remove_prefix(6);
  // The path is checked before the disk is asked, and an icon that names no existing file falls
  // through to the grain bag instead of leaving a broken picture.
  if (!rel.empty() && files::is_safe_relative(rel) && files::exists("res://" + std::string(rel)))
    return std::string(rel);
  return GRAIN_BAG_ICON;
}

std::string MarketHubViewModel::store_category_for(std::string_view item_id, std::string_view name) {
  // Id and name are searched as one text, so a hit in either is enough. Food is tested before
  // daily goods, which decides for an item with words from both groups; one with no known word is
  // a material. "salt_pack" finds "salt" and becomes "daily", provided its name has no food word.
  const std::string words = std::string(item_id) + std::string(name);
  if (text_has_any(words, {"grain", "rice", "flour", "粮", "米", "面", "薯"})) return "food";
  if (text_has_any(words, {"cloth", "oil", "salt", "布", "油", "盐"})) return "daily";
  return "material";
}

namespace {

// The kind tells which way the row goes for the player: "get" for what comes in, "give" for what
// goes out, "note" for facts such as a unit price or a deadline.
Value ledger_row(std::string label, std::string value, const char* kind) {
  return Value{{"label", std::move(label)}, {"value", std::move(value)}, {"kind", kind}};
}

// Tries the keys in this order and treats an empty text like a missing one, since rows of
// different lists keep their name under different keys.
std::string name_of(const Value& source, const char* fallback) {
  for (std::string_view key : {"name", "item_name", "commodity_name", "title"})
    if (const std::string n = R::text(source, key); !n.empty()) return n;
  return fallback;
}

// A sale or a delivery: what the settle pays, a completed quest's reward beside it, and the sum.
void add_pay_rows(Value& rows, const Value& preview, int64_t settle_fallback) {
  // The preview's own figure is preferred, even if it is 0; the caller's fallback counts only when
  // the key is absent.
  const int64_t settle = has(preview, "settle_wen") ? R::whole(preview, "settle_wen") : settle_fallback;
  const int64_t bonus = R::whole(preview, "quest_bonus_wen");
  rows.push_back(ledger_row("可得", full_money(settle), "get"));
  // Without a bonus the sum would repeat the first row, so one row is enough.
  if (bonus <= 0) return;
  const std::string why = R::text(preview, "quest_bonus_text");
  rows.push_back(ledger_row("另得", why.empty() ? full_money(bonus) : why, "get"));
  // Three rows in all: a settle of 120 and a bonus of 30 end in a sum of 150, unless the preview
  // states what is paid in paid_wen.
  rows.push_back(ledger_row("合计", full_money(R::whole(preview, "paid_wen", settle + bonus)), "get"));
}

// The row of the page view a command names.
const Value& source_row(const Value& view, const Value& command) {
  // The function returns a reference into the view, or this static empty record when nothing fits.
  // Callers test for empty() and must keep the view alive while they use the row.
  static const Value none = Value::object();
  const std::string type = R::text(command, "type");
  std::string key = "item_id";
  std::vector<const char*> lists;
  if (type == "market.buy_material" || type == "market.buy_spot_grain") {
    // The same purchase can come from two pages: the store keeps its goods under "purchases", the
    // grain market under "grains". A view normally holds just one of them.
    lists = {"purchases", "grains"};
  } else if (type == "trade.sell_spot_goods") {
    lists = {"sales"};
  } else if (type.rfind("trade.", 0) == 0) {
    // Selling spot goods also starts with "trade." but names an item, not an order, so its branch
    // must stay above this prefix test.
    key = "order_id";
    lists = {"available_orders", "accepted_orders"};
  } else if (type == "pawn.pledge") {
    lists = {"pledgeable_items"};
  } else if (type == "pawn.redeem") {
    key = "ticket_id";
    lists = {"tickets"};
  } else if (type == "market.close_ticket") {
    key = "ticket_id";
    lists = {"contracts"};
  }
  // Command types without a branch above, such as market.open_ticket, have no lists to search and
  // end with the empty record.
  const std::string wanted = R::text(command, key);
  if (wanted.empty()) return none;
  // item_id is compared only for rows without an id. A pawn ticket with id "t1" for an "old_book"
  // is therefore found by "t1" and not by the name of the pledged item.
  for (const char* list : lists)
    for (const Value& row : R::list(view, list))
      if (row.is_object() &&
          (R::text(row, "id") == wanted || (!has(row, "id") && R::text(row, "item_id") == wanted)))
        return row;
  return none;
}

}  // namespace

// Takes what is traded from the view's row and most computed sums from the preview, so the view
// must be that of the page the command came from, and the preview must belong to the same command
// and amount. A command type with no branch gives an empty list.
Value MarketHubViewModel::confirmation_ledger(const Value& view, const Value& command, const Value& preview) {
  Value rows = Value::array();
  const Value& source = source_row(view, command);
  const std::string type = R::text(command, "type");
  // At least 1, which also keeps the division for the unit price below from a zero divisor.
  const int64_t amount = std::max<int64_t>(1, R::whole(command, "amount", 1));
  if (type == "market.buy_material" || type == "market.buy_spot_grain") {
    // The unit on the command comes first; without it spot grain is in 斤 and other goods use the
    // unit of their row.
    const std::string unit = R::text(
        command, "unit_name", type == "market.buy_spot_grain" ? "斤" : R::text(source, "unit_name", "份"));
    const int64_t cost = R::whole(preview, "cost");
    // The unit price is worked back from the cost only when it divides evenly: 90 for 3 gives 30.
    // A cost of 100 for 3 does not, so the row's listed price is shown instead of a truncated 33.
    const int64_t each = cost % amount == 0 ? cost / amount : R::whole(source, "unit_price");
    rows.push_back(ledger_row("买入", std::to_string(amount) + unit + name_of(source, "货物"), "get"));
    rows.push_back(ledger_row("单价", full_money(each) + "/" + unit, "note"));
    rows.push_back(ledger_row("付出", full_money(cost), "give"));
  } else if (type == "market.open_ticket") {
    // Any direction other than "short" is worded as a bet on a rising price.
    const bool is_short = R::text(command, "direction") == "short";
    // source_row finds nothing for this command type, so without a name in the preview the
    // contract is called millet.
    const std::string name = R::text(preview, "commodity_name", name_of(source, "粟米"));
    rows.push_back(ledger_row("粮契",
                              std::to_string(R::whole(preview, "amount", amount)) + "石" + name +
                                  (is_short ? "（看跌）" : "（看涨）"),
                              "get"));
    rows.push_back(ledger_row("指数价", full_money(R::whole(preview, "unit_price")) + "/石", "note"));
    rows.push_back(ledger_row("押银", full_money(R::whole(preview, "cost")), "give"));
  } else if (type == "market.close_ticket") {
    // With the contract no longer in the view there is nothing to state; no rows are given, rather
    // than a ledger full of zeros. The pawn branches do the same.
    if (source.empty()) return rows;
    const std::string name = R::text(source, "commodity_name", "粟米");
    rows.push_back(
        ledger_row("平仓", std::to_string(R::whole(source, "amount")) + "石" + name + "粮契", "give"));
    rows.push_back(ledger_row("开仓价", full_money(R::whole(source, "entry_price")) + "/石", "note"));
    rows.push_back(ledger_row("当前价", full_money(R::whole(source, "current_price")) + "/石", "note"));
    // Loss and gain share this row and its kind; the text made from the signed profit has to tell
    // them apart.
    rows.push_back(
        ledger_row("盈亏", PlayerFacingNames::format_money_delta_wen(R::whole(source, "profit")), "get"));
  } else if (type == "trade.sell_spot_goods") {
    // The sale's price sits one level deeper than a purchase's, in the preview's quote. Its
    // net_wen is the sum to receive when the preview has no settle_wen.
    const Value& quote = R::section(preview, "quote");
    const std::string unit = R::text(command, "unit_name", R::text(source, "unit_name", "份"));
    rows.push_back(ledger_row("卖出", std::to_string(amount) + unit + name_of(source, "货物"), "give"));
    rows.push_back(ledger_row("单价", full_money(R::whole(quote, "unit_price")) + "/" + unit, "note"));
    add_pay_rows(rows, preview, R::whole(quote, "net_wen"));
  } else if (type == "trade.accept_order") {
    // Buyer and deadline are optional, and an order without them simply has fewer rows; goods and
    // reward are listed in any case.
    if (const std::string buyer = R::text(source, "buyer"); !buyer.empty())
      rows.push_back(ledger_row("买主", buyer, "note"));
    rows.push_back(ledger_row("交货", R::text(source, "items_text", "货物待核"), "give"));
    rows.push_back(ledger_row("报酬", full_money(R::whole(source, "reward_silver")), "get"));
    if (const std::string due = R::text(source, "deadline_text"); !due.empty())
      rows.push_back(ledger_row("期限", due, "note"));
  } else if (type == "trade.fulfill_order") {
    rows.push_back(ledger_row("交出", R::text(source, "items_text", "货物待核"), "give"));
    // The reward printed on the order is only the fallback for the settle sum, so a preview that
    // pays a different amount is what the player sees.
    add_pay_rows(rows, preview, R::whole(source, "reward_silver"));
  } else if (type == "trade.abandon_order") {
    rows.push_back(ledger_row("弃单", name_of(source, "现货订单"), "give"));
    rows.push_back(ledger_row("代价", "风评受损", "note"));
  } else if (type == "pawn.pledge") {
    if (source.empty()) return rows;
    rows.push_back(ledger_row("押出", name_of(source, "押物"), "give"));
    rows.push_back(ledger_row("可得", full_money(R::whole(source, "loan_wen")), "get"));
    rows.push_back(ledger_row("赎回", full_money(R::whole(source, "redeem_wen")), "note"));
    // A pledge row without its own term is shown with 5 days.
    rows.push_back(
        ledger_row("期限", std::to_string(R::whole(source, "due_days", 5)) + "日，过期物品归当铺", "note"));
  } else if (type == "pawn.redeem") {
    if (source.empty()) return rows;
    rows.push_back(ledger_row("付出", full_money(R::whole(source, "redeem_wen")), "give"));
    rows.push_back(ledger_row("赎回", name_of(source, "押物"), "get"));
  }
  return rows;
}

// The single route to the contract's commodity id. The comparisons with CONTRACT_GRAINS rely on
// both sides having this form, so compare no raw commodity from a row or command.
std::string MarketHubViewModel::normalize_commodity(const Value& commodity) {
  return GrainContractResolver::commodity_of(commodity);
}

Value MarketHubViewModel::build(const Value& snapshot, std::string_view page_id, std::string_view focus_id) {
  const PageInfo* info = page_info(page_id);
  Value view = Value::object();
  view["page_id"] = std::string(page_id);
  view["title"] = info != nullptr ? info->title : DEFAULT_TITLE;
  // An unknown page still gets a full header, with the default title and the overview's hero, but
  // no page content. page_id repeats the request as it came.
  view["hero"] = info != nullptr ? info->hero : PAGES[0].hero;
  view["status"] = status_chips(snapshot);
  view["focus_id"] = std::string(focus_id);
  // At most one page function runs, so a view holds the lists of one page only; source_row relies
  // on finding its row among them.
  if (page_id == "overview") {
    add_overview(view, snapshot);
    // The shop the square hands a focus on to.
    view["focus_route"] = route_for_focus(snapshot, focus_id);
  } else if (page_id == "grain_market")
    add_grain_market(view, snapshot, focus_id);
  else if (page_id == "general_store")
    add_general_store(view, snapshot);
  else if (page_id == "trade_orders")
    add_trade_orders(view, snapshot);
  else if (page_id == "pawn_shop")
    add_pawn_shop(view, snapshot);
  return view;
}

std::string MarketHubViewModel::route_for_focus(const Value& snapshot, std::string_view focus_id) {
  // No focus means no page to go to, so neither the words nor the rows are searched.
  if (focus_id.empty()) return {};
  // Vectors, not initializer lists: a list's backing array would not outlive the table's construction.
  static const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> FIXED{
      {"grain_market",
       {"contracts", "contract", "grain", "grain_market", "market", "market_news", "市井消息", "行情",
        "粮契"}},
      {"general_store", {"materials", "material_market", "spot_goods", "general_store"}},
      {"trade_orders", {"orders", "daily_orders", "accepted_orders", "trade_orders"}},
      {"pawn_shop", {"pawn", "pawn_assets", "pawn_shop", "redeem_tickets", "pledge_items"}},
  };
  // The fixed words come before the rows, so an item or order whose id equals one of them can't
  // change where that word leads.
  for (const auto& [page, ids] : FIXED)
    for (std::string_view id : ids)
      if (id == focus_id) return std::string(page);
  const Value& market = R::section(snapshot, "market_overview");
  const Value& trade = R::section(snapshot, "trade_overview");
  const Value& pawn = R::section(snapshot, "pawn_overview");
  // The order of these searches settles ids found in several lists: a grain that is both on sale
  // and among the player's marketable goods opens the grain market, not the store.
  if (any_row_has(R::list(market, "spot_grains"), "id", focus_id)) return "grain_market";
  // This reads the raw snapshot, where stall goods are known by item_id; the "id" that stall_row
  // adds exists only in the page view.
  if (any_row_has(R::list(market, "material_stock"), "item_id", focus_id)) return "general_store";
  for (std::string_view list : {"daily_orders", "accepted_orders", "order_history"})
    if (any_row_has(R::list(trade, list), "id", focus_id)) return "trade_orders";
  if (any_row_has(R::list(trade, "marketable_goods"), "id", focus_id)) return "general_store";
  for (std::string_view list : {"pledgeable_items", "tickets"}) {
    for (const Value& row : R::list(pawn, list)) {
      if (!row.is_object()) continue;
      // The same rule as in source_row: item_id stands in only when the row has no id.
      const std::string id = has(row, "id") ? R::text(row, "id") : R::text(row, "item_id");
      if (id == focus_id) return "pawn_shop";
    }
  }
  return {};
}

int64_t MarketHubViewModel::quantity_max(const Value& command) {
  // The first key present decides alone, even when a later one is smaller, and "amount" is the
  // last resort. seller_remaining 8 with amount 1 gives 8; max_amount 0 with amount 5 gives 1,
  // because the result never drops below 1.
  for (std::string_view key : {"max_amount", "purchase_max", "seller_remaining", "seller_limit", "amount"})
    if (has(command, key)) return std::max<int64_t>(1, ViewReads::whole(command, key));
  return 1;
}

bool MarketHubViewModel::uses_quantity_slider(std::string_view type) {
  // These are the commands that take a free amount. Closing a contract, orders and pawn deals
  // concern one whole record, so they have nothing to choose.
  return type == "market.open_ticket" || type == "market.buy_material" || type == "market.buy_spot_grain" ||
         type == "trade.sell_spot_goods";
}

bool MarketHubViewModel::preview_available(const Value& preview) {
  // "available" outranks "blocked" when both are there: available false with blocked false is
  // still not available. A preview with neither key counts as available.
  if (has(preview, "available")) return ViewReads::flag(preview, "available");
  if (has(preview, "blocked")) return !ViewReads::flag(preview, "blocked");
  return true;
}

}  // namespace tv
