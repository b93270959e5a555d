/*
 * Turns one game snapshot into the view of the market ledger: status chips, metrics, three tabs,
 * story cards and news. The build starts from a copy of the market read model, or from a stock one
 * when that is empty, and overwrites parts of the copy step by step. A tab is a list of sections
 * and a section holds action cards, most of them carrying a command. Cards pass through an
 * identity check where rows may repeat, and the first card wins, so the order of appending
 * matters. Source lists inside the copy have to be read before their keys are replaced.
 */
#include "ui/view_models/market/MarketLedgerViewModel.h"

// Sections: helpers · the fallback read model · card identity · story actions ·
// the three tabs · news · assembly.

#include <algorithm>
#include <utility>

#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/view_models/ViewReads.h"

namespace tv {
namespace {

using R = ViewReads;

std::string money(int64_t wen) { return PlayerFacingNames::format_money_wen(wen); }

// An empty word is found in every text, so callers with an optional word test it for emptiness
// first.
bool contains_text(std::string_view text, std::string_view word) {
  return text.find(word) != std::string_view::npos;
}

/// Appends a card unless it is empty or a card of its identity is already there.
void append_once(Value& list, Value card) {
  if (!card.is_object() || card.empty()) return;
  // Identity comes from the command rather than the title, so two cards worded differently that
  // send the same command count as one. The card already in the list stays and the newcomer is
  // dropped. The whole list is scanned each time, which suits the short lists built here.
  const std::string identity = MarketLedgerViewModel::card_identity(card);
  for (const Value& c : list)
    if (MarketLedgerViewModel::card_identity(c) == identity) return;
  list.push_back(std::move(card));
}

// The one shape shared by all tab sections. The action list is taken by value and moved in, so a
// caller that picks its body text by whether the list is empty must do so before handing the list
// over.
Value section(std::string_view id, std::string_view title, std::string_view body, Value actions) {
  return Value{{"id", std::string(id)},
               {"title", std::string(title)},
               {"body", std::string(body)},
               {"actions", std::move(actions)}};
}

Value locked_card(std::string_view id, std::string_view title, std::string_view description,
                  std::string_view cost, std::string_view reason) {
  // The empty command gives the card nothing to send, and it also makes the card's identity fall
  // back to its id.
  return Value{{"id", std::string(id)},
               {"title", std::string(title)},
               {"description", std::string(description)},
               {"cost", std::string(cost)},
               {"icon_text", "材"},
               {"type", "disabled"},
               {"state", "locked"},
               {"enabled", false},
               {"disabled_reason", std::string(reason)},
               {"command", Value::object()}};
}

// ============================================================================
// Story actions
// ============================================================================

Value mainline_actions(const Value& snapshot, const Value& chart, std::string_view route_focus) {
  // Reads the story state from `mainline` and turns to `mainline_flow` only when the first is
  // empty; the two are never merged. With no active beat, or in phase "complete", the result is an
  // empty list. Otherwise the beat, and for the rain beat also the strategy branch chosen earlier,
  // decides which card is offered; a beat not named here gives none.
  const Value* mainline = &R::section(snapshot, "mainline");
  if (mainline->empty()) mainline = &R::section(snapshot, "mainline_flow");
  const std::string beat = R::text(*mainline, "active_beat_id");
  Value cards = Value::array();
  if (beat.empty() || R::text(*mainline, "phase") == "complete") return cards;
  // 35 is also the wheat price of the fallback read model and of the price chip, so the three
  // agree when the chart has no price.
  const int64_t wheat = R::whole(chart, "current_wheat", 35);
  if (beat == "beat_weather_market_plan") {
    // The same wheat price goes into the card's cost and into the command, so what is recorded
    // matches what the player was shown.
    cards.push_back(Value{
        {"id", "inspect_weather_market_page"},
        {"title", "联查天象粮价"},
        {"description", "把天气、米价和谣风写到同页。"},
        {"cost", money(wheat) + "/石"},
        {"icon_text", "价"},
        {"type", "primary"},
        {"state", "recommended"},
        {"enabled", true},
        {"command", Value{{"type", "weather_market.investigate"},
                          {"action_id", "inspect_weather_and_price"},
                          {"origin", "grain_market_page"},
                          {"weather_id", R::text(snapshot, "weather", "drought_heat")},
                          {"panic_level", R::text(R::section(snapshot, "market"), "panic_level", "low")},
                          {"wheat_price_snapshot", wheat}}}});
  } else if (beat == "beat_rain_market_collapse" &&
             R::text(R::section(*mainline, "selected_branches"), "beat_market_strategy_choice") ==
                 "steady_people") {
    // Offered only when the strategy choice was "steady_people". The contract tab filters out
    // commands of this type, so on this page the card comes from here.
    cards.push_back(
        Value{{"id", "settle_steady_people_market_page"},
              {"title", "开平准粮稳民"},
              {"description", "在收网页真实落账，不提前写未来证据。"},
              {"cost", "耗银钱 · 稳人心"},
              {"icon_text", "粥"},
              {"type", "primary"},
              {"state", "recommended"},
              {"enabled", true},
              {"command", Value{{"type", "market.stabilize"}, {"action_id", "steady_people_ration"}}}});
  } else if (beat == "beat_rain_market_collapse" && R::text(R::section(*mainline, "selected_branches"),
                                                            "beat_market_strategy_choice") == "short_grain") {
    // The short branch settles by closing its short ticket; without the card the
    // page would offer the beat nothing to do.
    for (const Value& contract : R::list(R::section(snapshot, "market"), "contracts")) {
      // The contracts come from the snapshot's `market`, not from the view's own contract list
      // that feeds the metrics. Without a short contract there, this branch yields no card.
      if (!contract.is_object() || R::text(contract, "type") != "short") continue;
      cards.push_back(Value{{"id", "close_short_ticket_market_page"},
                            {"title", "平掉空契"},
                            {"description", "雨落粮跌，把手里的空契平掉落账。"},
                            {"cost", "收回押金 · 结算盈亏"},
                            {"icon_text", "契"},
                            {"type", "primary"},
                            {"state", "recommended"},
                            {"enabled", true},
                            {"command", Value{{"type", "market.close_ticket"},
                                              {"ticket_id", R::text(contract, "id")},
                                              {"commodity", R::text(contract, "commodity")},
                                              {"action_id", "close_short_ticket"}}}});
      // One card is enough for the beat: with two short contracts, only the first in list order is
      // offered for closing.
      break;
    }
  }
  // Focus is a substring match on the card id: "weather_market" marks
  // "inspect_weather_market_page" as focused, and a focus found in no id sets `focused` to false.
  // With no route focus the key is not added at all.
  if (!route_focus.empty())
    for (Value& card : cards) card["focused"] = contains_text(R::text(card, "id"), route_focus);
  return cards;
}

// ============================================================================
// Tabs
// ============================================================================

Value contract_section(const Value& base_actions) {
  // Builds the contract tab from the read model's own actions, keeping their order and copying the
  // cards unchanged.
  Value cards = Value::array();
  for (const Value& action : base_actions) {
    // The limit counts cards kept, not actions looked at. Filtered or duplicate actions use up no
    // place: with two filtered ones among eight distinct actions, the other six all appear.
    if (cards.size() >= 6) break;
    if (!action.is_object()) continue;
    const std::string type = R::text(R::section(action, "command"), "type");
    // Rumour and stabilising commands are kept off this tab by command type, whatever id or title
    // their cards carry.
    if (type == "market.spread_rumor" || type == "market.stabilize") continue;
    append_once(cards, action);
  }
  return section("contracts", "粮契操作",
                 "粟米、红薯分别有自己的指数价；看涨、看跌、平准和账房建设集中在行情页处理。",
                 std::move(cards));
}

// One card for each stock row, pushed without the identity check, so two rows of the same item
// both show. Rows that can't be bought stay visible but locked. When there are no rows at all, a
// single locked placeholder explains why, so the section is never blank.
Value material_section(const Value& snapshot, const Value& read_model, std::string_view focus) {
  Value cards = Value::array();
  // Starts true and is cleared by the first row that is not sold out. A row that is merely too
  // expensive therefore counts as stock left, and the sold-out text needs every row to be gone.
  bool all_sold_out = true;
  bool any_row = false;
  for (const Value& row : R::list(read_model, "material_stock")) {
    if (!row.is_object()) continue;
    any_row = true;
    const std::string item = R::text(row, "item_id");
    const std::string unit = R::text(row, "unit_name", "份");
    const bool available = R::flag(row, "available");
    const bool sold_out = R::flag(row, "sold_out");
    if (!sold_out) all_sold_out = false;
    // `available` decides alone whether the card can be used. The reason is worked out only for
    // the rest: sold out first, otherwise too little silver, so a row with both flags false reads
    // as short of money.
    cards.push_back(Value{
        {"id", "buy_material_" + item},
        {"title", "购入" + R::text(row, "name", "材料")},
        {"description", "材料摊尚余" + std::to_string(R::whole(row, "quantity")) + unit + "｜高于自产成本"},
        {"cost", money(R::whole(row, "unit_price")) + "/" + unit},
        {"icon", R::text(row, "icon")},
        {"icon_text", "材"},
        {"type", available ? "secondary" : "disabled"},
        {"state", available ? "available" : "locked"},
        {"enabled", available},
        {"focused", !focus.empty() && item == focus},
        {"disabled_reason", available ? "" : (sold_out ? "今日售罄" : "银钱不足")},
        {"command", R::section(row, "command")}});
  }
  std::string body;
  // The test must come before the placeholder is pushed, since that fills the list. The day
  // separates the two cases: on day 4 the stall has not opened yet, while on day 5 an empty list
  // means no goods today.
  if (cards.empty()) {
    if (R::whole(snapshot, "day", 1) < 5) {
      body = "基础材料第5日开市；高级材料第10日起每日轮换三样。";
      cards.push_back(locked_card("material_market_locked", "材料商尚未开市", "第5日起基础材料全量常备",
                                  "第5日开放", "先经营到第5日，材料商会带齐基础材料进入粮市摆摊。"));
    } else {
      body = "今日材料摊没有可买的货，明日会重新补齐基础货并轮换高级材料。";
      cards.push_back(locked_card("material_market_empty", "材料商今日无货", "摊主正在为明日重新配货",
                                  "明日刷新", "今日无货，明日再来。"));
    }
  } else if (any_row && all_sold_out) {
    body = "今日四样货已经售罄，材料摊会在明日重新配货。";
  } else {
    body = "基础材料每日常备，高级材料每日轮换；用于断供时救急，不取代采集与加工。";
  }
  return section("material_market", "材料采购", body, std::move(cards));
}

// Builds the card that sells one kind of goods from its stock row and one of that row's actions.
// The trial form changes only title, description and cost; id, state and command stay those of the
// plain card, which is what lets the identity check see both as the same sale.
Value sale_card(const Value& row, const Value& action, bool trial) {
  const std::string item = R::text(row, "id");
  const std::string name = R::text(row, "name");
  const std::string state = R::text(action, "state", "available");
  // The action's own description serves as the cost text when it has one; otherwise the unit price
  // is shown for one 份.
  std::string cost = has(action, "description") ? R::text(action, "description")
                                                : money(R::whole(row, "unit_price")) + "/份";
  Value command = R::section(action, "command");
  // A stand-alone sale of one unit, used when the action brings no command.
  if (command.empty()) command = Value{{"type", "trade.sell_spot_goods"}, {"item_id", item}, {"amount", 1}};
  Value card{{"id", "sell_" + item},
             {"title", "现货出售" + name},
             {"description", R::text(row, "story", "把仓中余货换成银钱")},
             {"cost", cost},
             {"icon_text", "售"},
             {"type", R::text(action, "type", "primary")},
             {"state", state},
             {"enabled", state == "available"},
             {"disabled_reason", R::text(action, "disabled_reason")},
             {"command", std::move(command)}};
  if (trial) {
    card["title"] = "卖1份" + name + "试价";
    card["description"] = "先卖1份试试行情";
    const std::string from = "扣缴税后换";
    // Shortens the tax wording for the trial card: "扣缴税后换12文" becomes "得12文". A text without that
    // phrase is left as it is. The card took a copy of `cost` earlier, so the changed text has to
    // be written back.
    if (size_t at = cost.find(from); at != std::string::npos) cost.replace(at, from.size(), "得");
    card["cost"] = cost;
  }
  return card;
}

Value spot_goods_section(const Value& trade, std::string_view focus) {
  Value cards = Value::array();
  auto sellable = [](const Value& row) {
    // `stock` wins whenever the key is there, even at zero: stock 0 with amount 3 is not sellable.
    // `amount` counts only when `stock` is missing.
    const int64_t stock = has(row, "stock") ? R::whole(row, "stock") : R::whole(row, "amount");
    return stock > 0;
  };
  const Value& goods = R::list(trade, "marketable_goods");
  // The focused item goes first, as a trial card. The loop over all goods below then meets the
  // same row again, and its plain card is dropped because both have one identity, such as
  // "trade.sell_spot_goods:millet:1". Swapping the two passes would keep the plain card and lose
  // the trial one.
  if (!focus.empty()) {
    for (const Value& row : goods) {
      if (!row.is_object() || R::text(row, "id") != focus || !sellable(row)) continue;
      const Value& actions = R::list(row, "actions");
      if (!actions.empty() && actions[0].is_object()) append_once(cards, sale_card(row, actions[0], true));
      break;
    }
  }
  for (const Value& row : goods) {
    if (!row.is_object() || !sellable(row)) continue;
    const Value& actions = R::list(row, "actions");
    // Only the row's first action becomes a card; a row without actions is left out even when it
    // has stock.
    if (!actions.empty() && actions[0].is_object()) append_once(cards, sale_card(row, actions[0], false));
  }
  // Chosen while `cards` is still whole; the next statement moves the list away.
  const char* body = cards.empty() ? "仓中暂无可挂牌余货；生产和采集有结余后会列在这里。"
                                   : "每种货先点开出售入口，确认后可卖1份、5份或全部。";
  return section("spot_goods", "仓中出售", body, std::move(cards));
}

std::string buyer_line(const Value& order) {
  return R::text(order, "buyer", "买主") + "｜" + R::text(order, "title", "现货订单");
}

std::string goods_line(const Value& order) {
  return R::text(order, "items_text", "点齐货物") + "｜" + R::text(order, "buyer", "买主");
}

std::string reward_line(const Value& order) {
  const std::string silver = money(R::whole(order, "reward_silver"));
  const Value* deadline = find(order, "deadline_text");
  // An empty deadline text that is present means no deadline is shown, only the silver. A missing
  // key is different and takes the general word "限期".
  if (deadline != nullptr && deadline->is_string() && deadline->get<std::string>().empty()) return silver;
  return silver + "｜" + R::text(order, "deadline_text", "限期");
}

Value daily_orders_section(const Value& trade) {
  Value cards = Value::array();
  for (const Value& order : R::list(trade, "daily_orders")) {
    if (!order.is_object()) continue;
    const std::string id = R::text(order, "id");
    const Value& actions = R::list(order, "actions");
    // The first action's command is used as it stands. An order without actions still gets a
    // working accept command built from its id.
    Value command = (!actions.empty() && actions[0].is_object())
                        ? R::section(actions[0], "command")
                        : Value{{"type", "trade.accept_order"}, {"order_id", id}};
    append_once(cards, Value{{"id", "accept_" + id},
                             {"title", "接下订单"},
                             {"description", buyer_line(order)},
                             {"cost", reward_line(order)},
                             {"icon_text", "单"},
                             {"type", "secondary"},
                             {"state", "available"},
                             {"enabled", true},
                             {"command", std::move(command)}});
  }
  const char* body = cards.empty() ? "今日暂无新的求购物，明日再听行商报价。" : "先接单再备货交付。";
  return section("daily_orders", "求购订单", body, std::move(cards));
}

Value accepted_orders_section(const Value& trade) {
  Value cards = Value::array();
  for (const Value& order : R::list(trade, "accepted_orders")) {
    if (!order.is_object()) continue;
    const std::string id = R::text(order, "id");
    const Value& actions = R::list(order, "actions");
    // The hand-over action is expected in first place; its absence is allowed and leads to a
    // command built from the order id.
    const Value* fulfil = (!actions.empty() && actions[0].is_object()) ? &actions[0] : nullptr;
    // An order without a hand-over action counts as ready. That also protects the card below,
    // which reads the reason through `fulfil` only when `enabled` is false and the pointer is
    // therefore set.
    const bool enabled = fulfil == nullptr || R::text(*fulfil, "state", "available") == "available";
    Value command = fulfil != nullptr ? R::section(*fulfil, "command")
                                      : Value{{"type", "trade.fulfill_order"}, {"order_id", id}};
    append_once(cards,
                Value{{"id", "fulfill_" + id},
                      {"title", "交付订单"},
                      {"description", goods_line(order)},
                      {"cost", reward_line(order)},
                      {"icon_text", "交"},
                      {"type", enabled ? "primary" : "disabled"},
                      {"state", enabled ? "available" : "locked"},
                      {"enabled", enabled},
                      {"disabled_reason", enabled ? "" : R::text(*fulfil, "disabled_reason", "货物未齐")},
                      {"command", std::move(command)}});
    // Abandoning is looked up by command type, not by position, and only the first match is used.
    // No command is made up here: an order that offers no such action gets no abandon card. The
    // card survives next to the hand-over card because their command types differ.
    for (const Value& action : actions) {
      if (!action.is_object()) continue;
      const Value& c = R::section(action, "command");
      if (R::text(c, "type") != "trade.abandon_order") continue;
      append_once(cards, Value{{"id", "abandon_" + id},
                               {"title", "弃单止损"},
                               {"description", buyer_line(order)},
                               {"cost", "风评受损"},
                               {"icon_text", "弃"},
                               {"type", "danger"},
                               {"state", "available"},
                               {"enabled", true},
                               {"command", c}});
      break;
    }
  }
  const char* body =
      cards.empty() ? "尚未接下订单；接单后期限和货物会记在这里。" : "交货会消耗锁定库存，弃单会损风评。";
  return section("accepted_orders", "已接订单", body, std::move(cards));
}

// Three sections in fixed order: a guide without cards, the tickets to redeem, and the items that
// can be pledged. The last two are present even when their lists are empty and then explain that
// in their body.
Value pawn_sections(const Value& pawn) {
  Value sections = Value::array();
  sections.push_back(
      section("pawn_guide", "典当是押物借银",
              "押物换取救急钱，赎回需要加价，过期会永久失去押物；这不是出售物资，也不是长期资产。"
              "长期契产请回村庄总览查看。",
              Value::array()));
  Value tickets = Value::array();
  for (const Value& row : R::list(pawn, "tickets")) {
    if (!row.is_object()) continue;
    // The row's flag alone decides whether the ticket can be redeemed; no price is compared with
    // the silver here.
    const bool can = R::flag(row, "can_redeem");
    append_once(tickets,
                Value{{"id", "redeem_" + R::text(row, "id")},
                      {"title", "赎回押物"},
                      {"description",
                       R::text(row, "item_name", "押物") + "｜" + R::text(row, "time_text", "当票未清")},
                      {"cost", R::text(row, "redeem_text", "赎回价")},
                      {"icon_text", "赎"},
                      {"type", can ? "secondary" : "disabled"},
                      {"state", can ? "available" : "locked"},
                      {"enabled", can},
                      {"disabled_reason", can ? "" : "银钱不足"},
                      {"command", Value{{"type", "pawn.redeem"}, {"ticket_id", R::text(row, "id")}}}});
  }
  const char* ticket_body =
      tickets.empty() ? "当前没有待赎当票。" : "赎回会扣银钱，押物回仓；过期后会被没收。";
  sections.push_back(section("redeem_tickets", "待赎当票", ticket_body, std::move(tickets)));
  Value pledges = Value::array();
  for (const Value& row : R::list(pawn, "pledgeable_items")) {
    if (!row.is_object()) continue;
    // A pledge row holds its command directly under `action`, unlike the trade rows, which wrap it
    // in a list of actions.
    append_once(pledges, Value{{"id", "pledge_" + R::text(row, "id")},
                               {"title", "典当押物"},
                               {"description",
                                R::text(row, "name", "押物") + "｜" + R::text(row, "story", "押物救急")},
                               {"cost", money(R::whole(row, "loan_wen")) + "｜" +
                                            std::to_string(R::whole(row, "due_days", 5)) + "日内赎"},
                               {"icon_text", "当"},
                               {"type", "secondary"},
                               {"state", "available"},
                               {"enabled", true},
                               {"command", R::section(row, "action")}});
  }
  // An empty list lets the pawn summary speak first, with the stock sentence as its default.
  const std::string pledge_body = pledges.empty()
                                      ? R::text(R::section(pawn, "summary"), "body", "仓中没有可典当的器物。")
                                      : "典当前先看赎价、期限和失去器物的代价。";
  sections.push_back(section("pledge_items", "可典当物", pledge_body, std::move(pledges)));
  return sections;
}

}  // namespace

// ============================================================================
// Public
// ============================================================================

Value MarketLedgerViewModel::fallback_read_model() {
  // Five equal points give both charts a flat line at the current prices, 35 and 7. The chip list
  // is left empty, so the chip update in build_market_view passes over it.
  Value points_wheat = Value::array();
  Value points_potato = Value::array();
  for (int i = 0; i < 5; ++i) {
    points_wheat.push_back(35);
    points_potato.push_back(7);
  }
  return Value{{"top_status", Value{{"chips", Value::array()}}},
               {"chart", Value{{"title", "临安官渡粮市实盘行情"},
                               {"forecast_text", "天象未明，先等探马回报。"},
                               {"summary", "【市场评叙】米铺还没开秤。"},
                               {"wheat_points", points_wheat},
                               {"potato_points", points_potato},
                               {"current_wheat", 35},
                               {"current_potato", 7}}},
               {"panic_badge", Value{{"desc", "市面平稳 · 散户观望"},
                                     {"image_path", "assets/images/transparent/05_market/008_panic_low.png"},
                                     {"status", "normal"},
                                     {"hint", "米铺还肯开门，但掌柜的手已经按在账本上。"}}},
               {"contracts", Value::array()},
               {"actions", Value::array()},
               {"news", Value::array()}};
}

std::string MarketLedgerViewModel::card_identity(const Value& card) {
  // Gives a card the key by which duplicates are found. It is the command type plus what the
  // command acts on, or the card id alone when there is no command type, as with locked cards.
  const Value& command = R::section(card, "command");
  const std::string type = R::text(command, "type");
  // Sales include the amount, so selling 1 and selling 5 of the same item remain two cards.
  if (type == "trade.sell_spot_goods")
    return type + ":" + R::text(command, "item_id") + ":" + std::to_string(R::whole(command, "amount", 1));
  if (type.empty()) return R::text(card, "id");
  std::string key;
  // The first key present decides, in this order. A close command with ticket "t1" gives
  // "market.close_ticket:t1" even if it also names a commodity. If that key's text is empty, later
  // keys are not tried and the card id takes its place.
  for (std::string_view k : {"order_id", "ticket_id", "item_id"}) {
    if (has(command, k)) {
      key = R::text(command, k);
      break;
    }
  }
  if (key.empty()) key = R::text(card, "id");
  return type + ":" + key;
}

std::string MarketLedgerViewModel::news_impact(std::string_view content) {
  // Rising words are tested before falling ones, so a text with both 涨 and 跌 reads as "rise". Text
  // with none of the words is "flat".
  for (std::string_view w : {"上涨", "涨", "惜售", "抬高", "囤粮", "高价"})
    if (contains_text(content, w)) return "rise";
  for (std::string_view w : {"下跌", "跌", "撤下", "矮了", "平准"})
    if (contains_text(content, w)) return "fall";
  return "flat";
}

Value MarketLedgerViewModel::build_market_view(const Value& snapshot, std::string_view focus_item_id,
                                               std::string_view route_focus_id) {
  const Value& read_model = R::section(snapshot, "market_overview");
  // A full copy, so the changes below never reach the snapshot. Keys of the read model that are
  // not overwritten pass through to the page.
  Value view = read_model.empty() ? fallback_read_model() : read_model;
  const Value& market = R::section(snapshot, "market");
  const int64_t silver = R::whole(market, "silver_wen");
  const std::string panic_level = R::text(market, "panic_level", "low");

  int64_t total_long = 0;
  int64_t total_short = 0;
  for (const Value& c : R::list(view, "contracts")) {
    if (!c.is_object()) continue;
    // Long and short amounts are summed apart and never offset: buys of 3 and 2 with a short of 4
    // show as 5石 and 4石. Contracts of other types count in neither.
    if (R::text(c, "type") == "buy") total_long += R::whole(c, "amount");
    if (R::text(c, "type") == "short") total_short += R::whole(c, "amount");
  }
  // The level sets the base and the offset is added without a limit: "high" with an offset of 5
  // gives 77. A level other than "high" or "mid" starts from 18.
  const int64_t panic_base = panic_level == "high" ? 72 : panic_level == "mid" ? 48 : 18;
  Value metrics{{"total_long", std::to_string(total_long) + "石"},
                {"total_short", std::to_string(total_short) + "石"},
                {"available_silver", money(silver)},
                {"panic_value", panic_base + R::whole(market, "panic_offset")},
                {"panic_level", panic_level},
                {"silver_wen", silver}};

  // Refers into `view` rather than copying, so the reads of it come before new keys are added to
  // `view` further down.
  const Value& chart = R::section(view, "chart");
  Value top = R::section(view, "top_status");
  // The chips are addressed by position: silver, contracts held out of 5, wheat price. Only their
  // `value` is replaced. With fewer than three chips the status bar stays as the read model gave
  // it.
  if (Value* chips = find(top, "chips"); chips != nullptr && chips->is_array() && chips->size() >= 3) {
    (*chips)[0]["value"] = PlayerFacingNames::format_money_wen(silver, true);
    (*chips)[1]["value"] = std::to_string(R::list(view, "contracts").size()) + "/5";
    (*chips)[2]["value"] = money(R::whole(chart, "current_wheat", 35)) + "/石";
    view["top_status"] = std::move(top);
  }

  // Built as a separate list because `view` keeps its original news until the final list replaces
  // it.
  Value tagged_news = Value::array();
  for (const Value& entry : R::list(view, "news")) {
    if (!entry.is_object()) continue;
    tagged_news.push_back(Value{{"speaker", R::text(entry, "speaker")},
                                {"time", R::text(entry, "time")},
                                {"content", R::text(entry, "content")},
                                {"impact", news_impact(R::text(entry, "content"))}});
  }

  Value story = mainline_actions(snapshot, chart, route_focus_id);
  const Value& trade = R::section(snapshot, "trade_overview");
  const Value& pawn = R::section(snapshot, "pawn_overview");
  // The route focus outranks the item focus for goods and materials. The story cards get the route
  // focus only.
  const std::string spot_focus = std::string(route_focus_id.empty() ? focus_item_id : route_focus_id);

  // Reads the read model's actions, so it has to run before `actions` is overwritten below. The
  // explicit array keeps this single section inside a list, the form the loop below and the other
  // tabs use.
  Value contract_tab = Value::array({contract_section(R::list(view, "actions"))});
  Value spot_tab =
      Value::array({material_section(snapshot, view, spot_focus), spot_goods_section(trade, spot_focus),
                    daily_orders_section(trade), accepted_orders_section(trade)});
  Value contract_cards = Value::array();
  for (const Value& s : contract_tab)
    for (const Value& card : R::list(s, "actions")) append_once(contract_cards, card);
  // From here on `actions` is the flat list of cards on the contract tab, without the filtered
  // commands and with at most six entries.
  view["actions"] = std::move(contract_cards);

  view["market_metrics"] = std::move(metrics);
  view["tabs"] = Value::array({Value{{"id", "contracts"}, {"title", "行情粮契"}},
                               Value{{"id", "spot_orders"}, {"title", "现货交易"}},
                               Value{{"id", "pawn_assets"}, {"title", "典当赎回"}}});
  // The keys must equal the tab ids just above, since those ids are what links a tab to its
  // sections.
  view["tab_sections"] = Value{{"contracts", std::move(contract_tab)},
                               {"spot_orders", std::move(spot_tab)},
                               {"pawn_assets", pawn_sections(pawn)}};
  view["mainline_actions"] = std::move(story);

  Value news = Value::array();
  // The summaries of trade and pawn shop lead the news and are always "flat"; their text is not
  // searched for price words.
  if (const Value& summary = R::section(trade, "summary"); !summary.empty())
    news.push_back(Value{
        {"speaker", "现货行"}, {"time", "今日"}, {"content", R::text(summary, "body")}, {"impact", "flat"}});
  if (const Value& summary = R::section(pawn, "summary"); !summary.empty())
    news.push_back(Value{
        {"speaker", "当铺"}, {"time", "今日"}, {"content", R::text(summary, "body")}, {"impact", "flat"}});
  for (Value& entry : tagged_news) {
    // The limit of six includes the summaries: with both present, four market entries fit, and
    // with neither, six.
    if (news.size() >= 6) break;
    news.push_back(std::move(entry));
  }
  view["news"] = std::move(news);
  return view;
}

}  // namespace tv
