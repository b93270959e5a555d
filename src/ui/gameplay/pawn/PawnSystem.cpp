// PawnSystem. Sections: the command table; texts; small helpers; construction
// and valuation; the three commands (checks, previews, builds); holdings'
// yields and the day step; the monthly aggregate; the read model; applying the
// section and its defaults.

#include "ui/gameplay/pawn/PawnSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Text.h"
#include "ui/gameplay/core/InventoryReservationResolver.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

using namespace kit;

// None of the three takes a roll or costs time.
const CommandTable<PawnSystem>& PawnSystem::command_table() {
  // Each row gives the command's type, check, build and preview, in that order. The pledge and
  // redeem builds dereference records their checks have found, and so does inspect, so a build
  // must run just after its check passed for the same state and command.
  static const CommandTable<PawnSystem> table{
      {"pawn.pledge", &PawnSystem::check_pledge, &PawnSystem::build_pledge, &PawnSystem::preview_pledge},
      {"pawn.redeem", &PawnSystem::check_redeem, &PawnSystem::build_redeem, &PawnSystem::preview_redeem},
      {"pawn.inspect_ticket", &PawnSystem::check_inspect, &PawnSystem::build_inspect,
       &PawnSystem::preview_inspect},
  };
  return table;
}

namespace {

// --- Player-facing texts -------------------------------------------------------
constexpr const char* PLEDGE_PREVIEW_TITLE = "典当救急";
constexpr const char* PLEDGE_PREVIEW_BODY = "当铺只救一时急，赎不回就真没了。";
constexpr const char* REDEEM_PREVIEW_TITLE = "赎回当票";
constexpr const char* REDEEM_PREVIEW_BODY = "拿银钱把押物赎回。";
constexpr const char* INSPECT_PREVIEW_TITLE = "查看当票";
constexpr const char* INSPECT_PREVIEW_BODY = "当票上写着期限、本钱和赎价。";

constexpr const char* PLEDGE_REFUSED_TITLE = "不可典当";
constexpr const char* PLEDGE_REFUSED_BODY = "当铺不收这件，或仓里已经没有可押的实物。";
constexpr const char* REDEEM_INVALID_TITLE = "当票无效";
constexpr const char* REDEEM_INVALID_BODY = "这张当票不在账上，或已经被结清。";
constexpr const char* TICKET_EMPHASIS = "当票";
constexpr const char* REDEEM_POOR_TITLE = "银钱不够";
constexpr const char* REDEEM_POOR_BODY = "赎价比钱袋更沉，今日还赎不回。";
constexpr const char* REDEEM_POOR_EMPHASIS = "银钱";
constexpr const char* INSPECT_NONE_TITLE = "没有当票";
constexpr const char* INSPECT_NONE_BODY = "当铺账页上没有这张票。";

constexpr const char* PLEDGE_TITLE = "当出";
// Filled by position with the item name, the loan and the due day; a reworded text must keep that
// order of placeholders.
constexpr const char* PLEDGE_BODY = "%s压进当铺柜后，换回%s救急钱。第%d日前要赎，过期就归了别人。";
constexpr const char* REDEEM_TITLE = "赎回押物";
constexpr const char* REDEEM_BODY = "你把%s拍到柜上，%s重新回到沈家仓边。";
constexpr const char* INSPECT_TITLE = "当票账页";
constexpr const char* INSPECT_BODY = "%s：借%s，第%d日前%s赎回。";
constexpr const char* INSPECT_EMPHASIS = "赎回";
constexpr const char* DEFAULT_PLEDGE_NAME = "押物";
constexpr const char* DEFAULT_STORY = "押下这件物，先换一口周转钱。";

constexpr const char* FORFEIT_TITLE = "当票过期";
constexpr const char* FORFEIT_PART = "%s被当铺没收";
// Opens with the full stop because the joined parts before it end without one. YIELD_TAIL works
// the same way.
constexpr const char* FORFEIT_TAIL = "。这笔救急钱拖成了真正的代价。";
constexpr const char* FORFEIT_EMPHASIS = "真正的代价";

constexpr const char* YIELD_TITLE = "家业账簿回流";
constexpr const char* YIELD_WELL = "水井份额送来几桶净水入仓";
constexpr const char* YIELD_KILN = "石灰窑契回了一点灰料和散钱";
constexpr const char* YIELD_GRANARY = "西仓契让仓边多腾出几格";
constexpr const char* YIELD_TAIL = "。契约不是现钱，却能让沈家每日少一分慌。";
constexpr const char* YIELD_EMPHASIS_1 = "家业账簿";
constexpr const char* YIELD_EMPHASIS_2 = "每日";
constexpr const char* PERIOD_YIELD_LINE = "家业：契产按%d日回流";
constexpr const char* PERIOD_FORFEIT_LINE = "当铺：%d张当票月内过期";

constexpr const char* TIME_TEXT = "第%d日前赎回";
constexpr const char* REDEEM_TEXT = "%s赎回";
constexpr const char* ASSET_FALLBACK_NAME = "未命名典当物";
constexpr const char* ASSET_DEFAULT_EFFECT = "每日有一笔微薄回流。";
constexpr const char* ASSET_DEFAULT_ICON =
    "assets/images/transparent/09_construction/012_building_part_blueprint_scroll.png";
constexpr const char* SUMMARY_TICKETS_TITLE = "当票压账";
constexpr const char* SUMMARY_TICKETS_BODY = "救急钱已经拿到，真正的压力在赎回期限上。";
constexpr const char* SUMMARY_NONE_TITLE = "暂无可当";
constexpr const char* SUMMARY_NONE_BODY = "当铺不收日常粮草，红薯走现货，器物契券才进当柜。";
constexpr const char* SUMMARY_OPEN_TITLE = "可典当救急";
constexpr const char* SUMMARY_OPEN_BODY = "缺钱时可押器物或契券，但别把夜里守门的家伙当光。";

// --- Ids ----------------------------------------------------------------------------
constexpr const char* WELL_SHARE = "well_share";
// The holdings' ids are keys of the saved `assets` dictionary as well as of the config. Changing
// one here would leave holdings already in saves without their yield.
constexpr const char* LIME_KILN = "lime_kiln";
constexpr const char* GRANARY_CONTRACT = "west_granary_contract";
// Taken off before rounding up, so floating-point noise does not add a coin: 100 * 1.1 comes out
// slightly above 110 and would otherwise round up to 111.
constexpr double CEIL_TOLERANCE = 1e-9;

// --- Small helpers ----------------------------------------------------------------

bool is_open(const Value& ticket) { return get_string(ticket, "status", "open") == "open"; }

// A missing market or purse counts as 0, so such a state cannot pay any positive redeem price.
int64_t money_of(const Value& state) { return get_int(dict_ref(state, "market"), "silver_wen", 0); }

std::string money(int64_t wen) { return PlayerFacingNames::format_money_wen(wen); }

// Returns the first match or null. The pointer leads into `section` itself, so it is good only
// while that value lives and its ticket list is not replaced.
const Value* ticket_by_id(const Value& section, const std::string& id) {
  for (const Value& t : array_ref(section, "tickets")) {
    if (t.is_object() && member_text(t, "id") == id) return &t;
  }
  return nullptr;
}

// Adds `value` scaled by `times` into `target[key]` for every whole entry.
void add_scaled(Value& target, const Value& source, int64_t times) {
  if (!source.is_object()) return;
  for (const auto& [key, value] : source.items()) {
    // Entries that are not whole numbers are passed over rather than rounded, so they contribute
    // nothing to a period's total.
    if (!is_whole(value)) continue;
    target[key] = get_int(target, key, 0) + as_int(value) * times;
  }
}

}  // namespace

// ============================================================================
// Construction and valuation
// ============================================================================

PawnSystem::PawnSystem(Value config, const Value& item_catalog)
    : _config(config.is_object() ? std::move(config) : Value::object()),
      _items(Value::object()),
      _assets(Value::object()) {
  // Room up front: a growing table copies the records already in it.
  reserve_members(_items, array_ref(item_catalog, "items").size());
  for (const Value& item : array_ref(item_catalog, "items")) {
    const std::string id = get_string(item, "id");
    // Items without an id cannot be looked up and are left out; if an id occurs twice, the later
    // record replaces the earlier one.
    if (item.is_object() && !id.empty()) _items[id] = item;
  }
  const Value* assets = find(_config, "assets");
  if (assets != nullptr && (assets->is_object() || assets->is_array()))
    reserve_members(_assets, assets->size());
  // The config may give the assets as a dictionary keyed by id. Records of another type are
  // dropped in either form, so later lookups find a dictionary or nothing.
  if (assets != nullptr && assets->is_object()) {
    for (const auto& [id, record] : assets->items()) {
      if (record.is_object()) _assets[id] = record;
    }
  } else if (assets != nullptr && assets->is_array()) {
    // A list of records with their own ids reads the same.
    for (const Value& record : *assets) {
      const std::string id = get_string(record, "id");
      if (record.is_object() && !id.empty()) _assets[id] = record;
    }
  }
}

std::string PawnSystem::item_name(const std::string& item_id) const {
  return PlayerFacingNames::display_name(item_id, get_string(dict_ref(_items, item_id), "name"),
                                         PlayerFacingNames::UNKNOWN_ITEM_NAME);
}

// Null means the shop does not take the item; an empty record counts as none, which gives the
// config a way to switch an item off. The pointer leads into `_config`.
const Value* PawnSystem::pledge_record(const std::string& item_id) const {
  const Value* record = find(dict_ref(_config, "pledge_items"), item_id);
  return record != nullptr && record->is_object() && !record->empty() ? record : nullptr;
}

// Prices one unit. Each ratio and the due days come from the item's record, then the config
// default, then the constant. An item the shop does not take gives an empty object.
Value PawnSystem::valuation(const std::string& item_id) const {
  const Value* record = pledge_record(item_id);
  if (record == nullptr) return Value::object();
  const double loan_ratio =
      get_float(*record, "loan_ratio", get_float(_config, "default_loan_ratio", DEFAULT_LOAN_RATIO));
  const double redeem_ratio =
      get_float(*record, "redeem_ratio", get_float(_config, "default_redeem_ratio", DEFAULT_REDEEM_RATIO));
  // The loan is rounded to a whole coin and is at least 1. A value of 250 at a ratio of 0.4 lends
  // 100.
  const int64_t loan =
      std::max<int64_t>(1, round_to_int(static_cast<double>(get_int(*record, "value_wen", 0)) * loan_ratio));
  // Rounded up, in the shop's favour: a loan of 100 at 1.1 costs 110 to redeem, and a loan of 1 at
  // the same ratio costs 2.
  const int64_t redeem = std::max<int64_t>(
      1, static_cast<int64_t>(std::ceil(static_cast<double>(loan) * redeem_ratio - CEIL_TOLERANCE)));
  const int64_t due_days =
      get_int(*record, "due_days", get_int(_config, "default_due_days", DEFAULT_DUE_DAYS));
  return Value{{"loan_wen", loan}, {"redeem_wen", redeem}, {"due_days", due_days}};
}

// Needs both a usable record and at least one available unit. The count comes from the reservation
// resolver rather than straight from the inventory.
bool PawnSystem::pledgeable(const Value& state, const std::string& item_id) const {
  return pledge_record(item_id) != nullptr &&
         InventoryReservationResolver::available_count(state, item_id) > 0;
}

// ============================================================================
// The three commands
// ============================================================================

Verdict PawnSystem::check_pledge(const Value& state, const Value& command) const {
  if (!pledgeable(state, member_text(command, "item_id")))
    return refusal(PLEDGE_REFUSED_TITLE, PLEDGE_REFUSED_BODY);
  // An empty verdict means the command passes; one that tests true carries a refusal, which is how
  // the previews below read it.
  return {};
}

Verdict PawnSystem::check_redeem(const Value& state, const Value& command) const {
  // Works on a normalised copy, so a missing or malformed section is refused as an invalid ticket.
  // `ticket` points into that copy, which therefore has to stay in scope.
  const Value section = ensure_state_defaults(get_value(state, "pawn"), false);
  const Value* ticket = ticket_by_id(section, member_text(command, "ticket_id"));
  // A ticket without a status counts as open. This test comes before the purse, so a settled
  // ticket is not reported as a lack of money.
  if (ticket == nullptr || !is_open(*ticket))
    return refusal(REDEEM_INVALID_TITLE, REDEEM_INVALID_BODY, words({TICKET_EMPHASIS}));
  // The exact price is enough: 110 in the purse redeems a ticket of 110.
  if (money_of(state) < get_int(*ticket, "redeem_wen", 0))
    return refusal(REDEEM_POOR_TITLE, REDEEM_POOR_BODY, words({REDEEM_POOR_EMPHASIS}));
  return {};
}

// Any ticket still on the books, whatever its status.
Verdict PawnSystem::check_inspect(const Value& state, const Value& command) const {
  // Looks in the section as it stands, without filling defaults, because nothing is going to be
  // written back.
  if (ticket_by_id(dict_ref(state, "pawn"), member_text(command, "ticket_id")) == nullptr)
    return refusal(INSPECT_NONE_TITLE, INSPECT_NONE_BODY, words({TICKET_EMPHASIS}));
  return {};
}

// Each row's offer, shown while it passes; a refused row shows its refusal.
Value PawnSystem::preview_pledge(const Value&, const Value&, const Verdict& verdict) const {
  if (verdict) return Value::object();
  return Value{{"title", PLEDGE_PREVIEW_TITLE}, {"body", PLEDGE_PREVIEW_BODY}};
}

Value PawnSystem::preview_redeem(const Value&, const Value&, const Verdict& verdict) const {
  if (verdict) return Value::object();
  return Value{{"title", REDEEM_PREVIEW_TITLE}, {"body", REDEEM_PREVIEW_BODY}};
}

Value PawnSystem::preview_inspect(const Value&, const Value&, const Verdict& verdict) const {
  if (verdict) return Value::object();
  return Value{{"title", INSPECT_PREVIEW_TITLE}, {"body", INSPECT_PREVIEW_BODY}};
}

Value PawnSystem::build_pledge(const Value& state, const Value& command, Value& /*rolls*/) const {
  const std::string item = member_text(command, "item_id");
  // A private copy: the state stays as it is, and the whole changed section travels back in
  // `pawn_change`.
  Value section = ensure_state_defaults(get_value(state, "pawn"), false);
  // The counter is stored and redeeming does not lower it, so ids stay distinct after tickets
  // leave the list. On day 12 with a counter of 4 the new ticket is "pawn_12_5".
  const int64_t seq = get_int(section, "ticket_seq", 0) + 1;
  section["ticket_seq"] = seq;
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(state);
  // The terms are fixed now and written into the ticket. Redeeming reads them from there, so later
  // changes to the config do not alter a ticket already issued.
  const Value v = valuation(item);
  const int64_t loan = get_int(v, "loan_wen", 1);
  // Day 12 with 10 days gives day 22. The ticket can still be redeemed on that day and lapses when
  // the day step reaches 23.
  const int64_t due_day = today + get_int(v, "due_days", DEFAULT_DUE_DAYS);
  const std::string name = item_name(item);
  section["tickets"].push_back(
      Value{{"id", fmt("pawn_%d_%d", today, seq)},
            {"item_id", item},
            {"item_name", name},
            {"amount", 1},
            {"loan_wen", loan},
            {"redeem_wen", get_int(v, "redeem_wen", 1)},
            {"pledged_day", today},
            {"due_day", due_day},
            {"status", "open"},
            {"attitude_penalty", get_int(*pledge_record(item), "attitude_penalty", 0)}});

  Value result = success_result(std::string(PLEDGE_TITLE) + name,
                                fmt(PLEDGE_BODY, name, money(loan), due_day), words({name, money(loan)}));
  // One unit leaves the stores at once, which is why a later forfeit changes no inventory.
  // `result` is copied into the effects here and moved just afterwards.
  Value effects = Value{{"inventory_change", Value{{item, -1}}},
                        {"currency_change", Value{{"silver_wen", loan}}},
                        {"pawn_change", std::move(section)},
                        {"narration", result}};
  return accepted(std::move(effects), std::move(result));
}

Value PawnSystem::build_redeem(const Value& state, const Value& command, Value& /*rolls*/) const {
  const std::string id = member_text(command, "ticket_id");
  Value section = ensure_state_defaults(get_value(state, "pawn"), false);
  // A copy, because the ticket list it comes from is replaced a few lines below while its name,
  // item and amount are still needed.
  const Value ticket = *ticket_by_id(section, id);
  const int64_t price = get_int(ticket, "redeem_wen", 0);
  Value kept = Value::array();
  for (const Value& t : section["tickets"]) {
    // Drops every entry with this id and keeps the rest in order, entries that are not
    // dictionaries included.
    if (!(t.is_object() && member_text(t, "id") == id)) kept.push_back(t);
  }
  section["tickets"] = std::move(kept);
  const std::string name = get_string(ticket, "item_name", DEFAULT_PLEDGE_NAME);
  Value result = success_result(REDEEM_TITLE, fmt(REDEEM_BODY, money(price), name), words({name}));
  // The price goes out and the pledged amount comes back. With a loan of 100 and a price of 110
  // the whole round costs the player 10.
  Value effects =
      Value{{"currency_change", Value{{"silver_wen", -price}}},
            {"inventory_change", Value{{member_text(ticket, "item_id"), get_int(ticket, "amount", 1)}}},
            {"pawn_change", std::move(section)},
            {"narration", result}};
  return accepted(std::move(effects), std::move(result));
}

Value PawnSystem::build_inspect(const Value& state, const Value& command, Value& /*rolls*/) const {
  // A reference is enough, since inspecting changes nothing and reports no effects beyond its
  // text.
  const Value& ticket = *ticket_by_id(dict_ref(state, "pawn"), member_text(command, "ticket_id"));
  return accepted(Value::object(),
                  success_result(INSPECT_TITLE,
                                 fmt(INSPECT_BODY, get_string(ticket, "item_name", DEFAULT_PLEDGE_NAME),
                                     money(get_int(ticket, "loan_wen", 0)), get_int(ticket, "due_day", 0),
                                     money(get_int(ticket, "redeem_wen", 0))),
                                 words({INSPECT_EMPHASIS})));
}

// ============================================================================
// Holdings' yields and the day step
// ============================================================================

Value PawnSystem::one_day_yields(const Value& assets) const {
  // What all holdings bring in a single day. The day step pays it as it is, the monthly jump
  // scales it, and the read model shows its numbers, so a new yield added here reaches all three
  // as long as they read its key.
  Value inventory = Value::object();
  Value currency = Value::object();
  Value storage = Value::object();
  std::vector<std::string> lines;
  if (const int64_t n = get_int(assets, WELL_SHARE, 0); n > 0) {
    // Scales with the shares held: 2 shares bring 6 units of water. Counts of 0 or less bring
    // nothing and add no line.
    inventory["clean_water"] = WELL_SHARE_DAILY_CLEAN_WATER * n;
    lines.emplace_back(YIELD_WELL);
  }
  if (const int64_t n = get_int(assets, LIME_KILN, 0); n > 0) {
    inventory["limestone"] = get_int(inventory, "limestone", 0) + LIME_KILN_DAILY_LIMESTONE * n;
    // Two kilns bring 36 coins a day on top of 2 limestone.
    currency["silver_wen"] = LIME_KILN_DAILY_SILVER_WEN * n;
    lines.emplace_back(YIELD_KILN);
  }
  if (const int64_t n = get_int(assets, GRANARY_CONTRACT, 0); n > 0) {
    // Follows from the number of contracts and not from the days passed; the monthly jump passes
    // it on without scaling.
    storage["asset_capacity_bonus"] = GRANARY_SLOTS_PER_CONTRACT * n;
    lines.emplace_back(YIELD_GRANARY);
  }
  Value effects = Value::object();
  // Empty groups are left out, so an empty result means that no holding yields anything. Both
  // settlement paths test for that.
  if (!inventory.empty()) effects["inventory_change"] = std::move(inventory);
  if (!currency.empty()) effects["currency_change"] = std::move(currency);
  if (!storage.empty()) effects["storage_change"] = std::move(storage);
  if (!lines.empty()) {
    effects["narration"] = Value{{"title", YIELD_TITLE},
                                 {"body", join(lines, "；") + YIELD_TAIL},
                                 {"emphasis", Value::array({YIELD_EMPHASIS_1, YIELD_EMPHASIS_2})}};
  }
  return effects;
}

void PawnSystem::append_forfeitures(Value& section, const Value& forfeited) {
  // Expects a normalised section, where the history is already a list. The oldest entries sit at
  // the front and are the ones dropped once the limit is passed.
  Value history = section["forfeiture_history"];
  for (const Value& t : forfeited) {
    if (!t.is_object()) continue;
    const std::string id = member_text(t, "id");
    bool known = false;
    // Compared with the growing list, so an id is recorded once even if it appears twice among the
    // tickets handed in.
    for (const Value& e : history) known = known || (e.is_object() && member_text(e, "id") == id);
    if (known) continue;
    history.push_back(Value{{"id", id},
                            {"item_id", member_text(t, "item_id")},
                            {"item_name", get_string(t, "item_name", DEFAULT_PLEDGE_NAME)},
                            {"loan_wen", get_int(t, "loan_wen", 0)},
                            {"redeem_wen", get_int(t, "redeem_wen", 0)},
                            {"due_day", get_int(t, "due_day", 0)},
                            {"resolved_day", get_int(t, "resolved_day", 0)}});
  }
  while (static_cast<int64_t>(history.size()) > FORFEITURE_HISTORY_LIMIT) history.erase(history.begin());
  section["forfeiture_history"] = std::move(history);
}

namespace {

// Splits the open tickets lapsed by `day` (due before it) from the rest;
// non-dictionary entries are dropped.
void split_lapsed(const Value& tickets, int64_t day, Value& kept, Value& lapsed) {
  for (const Value& t : tickets) {
    if (!t.is_object()) continue;
    // The due day itself still counts as in time: a ticket due on day 22 is kept on 22 and lapses
    // on 23. One without a due day does not lapse, and the default `day` makes the comparison
    // false.
    if (is_open(t) && has(t, "due_day") && day > get_int(t, "due_day", day)) {
      Value gone = t;
      gone["status"] = "forfeited";
      // The day the lapse was settled, which after a monthly jump can be well past the due day.
      gone["resolved_day"] = day;
      lapsed.push_back(std::move(gone));
    } else {
      // Tickets with a status other than open stay on the books too, where they can still be
      // inspected.
      kept.push_back(t);
    }
  }
}

int64_t penalty_sum(const Value& lapsed) {
  int64_t sum = 0;
  for (const Value& t : lapsed) sum += get_int(t, "attitude_penalty", 0);
  return sum;
}

}  // namespace

Value PawnSystem::daily_effects(const Value& state, const Value& /*balance*/) const {
  Value section = ensure_state_defaults(get_value(state, "pawn"), false);
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(state);
  Value effects = Value::object();
  // Guards the yields against a second payment on the same day. The lapses below need no such
  // mark, because a lapsed ticket has left the list.
  if (get_int(section, "last_interest_day", 0) != today) {
    effects = one_day_yields(section["assets"]);
    section["last_interest_day"] = today;
  }
  Value kept = Value::array();
  Value lapsed = Value::array();
  split_lapsed(section["tickets"], today, kept, lapsed);
  // Yields alone are paid with the section, so the day mark is stored. With neither yields nor
  // lapses nothing is returned, and the new mark is not stored either.
  if (lapsed.empty()) {
    if (effects.empty()) return Value::object();
    effects["pawn_change"] = std::move(section);
    return effects;
  }
  section["tickets"] = std::move(kept);
  append_forfeitures(section, lapsed);
  effects["pawn_change"] = std::move(section);
  // Any sum other than 0 is passed on with its sign turned, so a penalty of 2 lowers the attitude
  // by 2.
  if (const int64_t penalty = penalty_sum(lapsed); penalty != 0) {
    effects["npc_change"] = Value{{"village_attitude", -penalty}};
  }
  std::vector<std::string> parts;
  for (const Value& t : lapsed)
    parts.push_back(fmt(FORFEIT_PART, get_string(t, "item_name", DEFAULT_PLEDGE_NAME)));
  // Takes the place of the yield narration when both happen on one day; the yields themselves stay
  // in the effects.
  effects["narration"] = Value{{"title", FORFEIT_TITLE},
                               {"body", join(parts, "、") + FORFEIT_TAIL},
                               {"emphasis", Value::array({FORFEIT_TITLE, FORFEIT_EMPHASIS})}};
  return effects;
}

// ============================================================================
// The monthly aggregate
// ============================================================================

Value PawnSystem::aggregate_period_effects(const Value& state, int64_t days) const {
  // A negative length is treated as 0, and a jump of no days has no effects at all.
  const int64_t n = std::max<int64_t>(0, days);
  if (n == 0) return Value::object();
  Value section = ensure_state_defaults(get_value(state, "pawn"), false);
  // Day 12 with a jump of 30 arrives on day 42, and every due day is measured against that.
  const int64_t arrival = TimeProgressionSystem::absolute_day_from_state(state) + n;

  Value effects = Value::object();
  const Value day = one_day_yields(section["assets"]);
  const bool yields = !day.empty();
  for (const char* key : {"resource_change", "inventory_change", "currency_change"}) {
    Value scaled = Value::object();
    // Two well shares over 30 days give 2 * 3 * 30 = 180 units of water. The daily narration is
    // not carried over; the summary lines replace it.
    add_scaled(scaled, dict_ref(day, key), n);
    if (!scaled.empty()) effects[key] = std::move(scaled);
  }
  if (const Value& storage = dict_ref(day, "storage_change"); !storage.empty())
    effects["storage_change"] = storage;

  Value kept = Value::array();
  Value lapsed = Value::array();
  // A ticket due on day 20 lapses in a jump that arrives on day 42, with 42 as its settled day.
  // One due on 42 is kept.
  split_lapsed(section["tickets"], arrival, kept, lapsed);
  section["tickets"] = std::move(kept);
  append_forfeitures(section, lapsed);
  // Marks the arrival day as paid, because its yield is already part of the total; otherwise the
  // day step would pay that day again.
  section["last_interest_day"] = arrival;
  effects["pawn_change"] = std::move(section);
  // A month's lapses only ever cost attitude; a negative sum is not a gift.
  if (const int64_t penalty = penalty_sum(lapsed); penalty > 0) {
    effects["npc_change"] = Value{{"village_attitude", -penalty}};
  }
  Value summary = Value::array();
  if (yields) summary.push_back(fmt(PERIOD_YIELD_LINE, n));
  if (!lapsed.empty()) summary.push_back(fmt(PERIOD_FORFEIT_LINE, static_cast<int64_t>(lapsed.size())));
  // Left out when nothing was earned or lost, while `pawn_change` is sent regardless because the
  // day mark has moved.
  if (!summary.empty()) effects["period_summary"] = std::move(summary);
  return effects;
}

// ============================================================================
// The read model
// ============================================================================

const SectionReads& PawnSystem::overview_reads() const {
  // Lists what `build_snapshot` draws on: the pawn section, the market for the purse, the
  // inventory, and the reads of the clock and the reservation resolver. A new section read there
  // belongs in this list.
  static const SectionReads reads = section_reads(
      {"pawn", "market", "inventory"}, {&clock_reads(), &InventoryReservationResolver::sections_read()});
  return reads;
}

Value PawnSystem::build_snapshot(const Value& state) const {
  const Value section = ensure_state_defaults(value_ref(state, "pawn"), false);
  const int64_t purse = money_of(state);

  Value pledgeable_rows = Value::array();
  // The config's `pledge_order` decides which rows appear and in what order. Ids without a usable
  // record, or with no available unit, are passed over.
  for (const Value& entry : array_ref(_config, "pledge_order")) {
    const std::string id = number_text(entry);
    if (pledge_record(id) == nullptr) continue;
    const int64_t amount = InventoryReservationResolver::available_count(state, id);
    if (amount <= 0) continue;
    Value v = valuation(id);
    Value row = Value::object();
    reserve_members(row, 9);
    row["id"] = id;
    row["name"] = item_name(id);
    row["icon"] = get_string(dict_ref(_items, id), "icon");
    row["amount"] = amount;
    // Taken from the same valuation that `build_pledge` uses, so the offer shown matches the
    // ticket that would be written. `v` is made for this row alone and can be emptied.
    row["loan_wen"] = std::move(v["loan_wen"]);
    row["redeem_wen"] = std::move(v["redeem_wen"]);
    row["due_days"] = std::move(v["due_days"]);
    row["story"] = get_string(*pledge_record(id), "story", DEFAULT_STORY);
    Value action = Value::object();
    reserve_members(action, 2);
    // A complete command for the row's button; `check_pledge` and `build_pledge` read the same
    // `item_id`.
    action["type"] = "pawn.pledge";
    action["item_id"] = id;
    row["action"] = std::move(action);
    pledgeable_rows.push_back(std::move(row));
  }

  Value tickets = Value::array();
  for (const Value& t : array_ref(section, "tickets")) {
    if (!t.is_object()) continue;
    // Starts from the whole ticket, so its stored fields reach the page beside the five added
    // ones.
    Value row = t;
    // Room for the five keys added here: growth would copy the ticket's members.
    reserve_members(row, row.size() + 5);
    const int64_t redeem = get_int(t, "redeem_wen", 0);
    row["time_text"] = fmt(TIME_TEXT, get_int(t, "due_day", 0));
    row["redeem_text"] = fmt(REDEEM_TEXT, money(redeem));
    row["icon"] = get_string(dict_ref(_items, member_text(t, "item_id")), "icon");
    // The same comparison as in `check_redeem`, so having exactly the price enables the button.
    row["can_redeem"] = purse >= redeem;
    row["redeem_action"] = Value{{"type", "pawn.redeem"}, {"ticket_id", member_text(t, "id")}};
    tickets.push_back(std::move(row));
  }

  Value assets = Value::array();
  for (const auto& [id, count] : dict_ref(section, "assets").items()) {
    if (as_int(count) <= 0) continue;
    // A holding the config does not know is still listed, with the fallback name, effect and icon.
    const Value& record = dict_ref(_assets, id);
    assets.push_back(
        Value{{"id", id},
              {"name", PlayerFacingNames::display_name(id, get_string(record, "name"), ASSET_FALLBACK_NAME)},
              {"amount", as_int(count)},
              {"effect_text", get_string(record, "effect_text", ASSET_DEFAULT_EFFECT)},
              {"icon", get_string(record, "icon", ASSET_DEFAULT_ICON)}});
  }

  Value summary;
  // Tickets on the books come first, because their deadlines matter more than further offers;
  // after that it depends on whether anything can be pledged.
  if (!tickets.empty()) {
    summary = Value{{"title", SUMMARY_TICKETS_TITLE}, {"body", SUMMARY_TICKETS_BODY}};
  } else if (pledgeable_rows.empty()) {
    summary = Value{{"title", SUMMARY_NONE_TITLE}, {"body", SUMMARY_NONE_BODY}};
  } else {
    summary = Value{{"title", SUMMARY_OPEN_TITLE}, {"body", SUMMARY_OPEN_BODY}};
  }
  // What the holdings bring in one day, as the daily settlement pays it.
  const Value day = one_day_yields(value_ref(section, "assets"));
  const Value& items = dict_ref(day, "inventory_change");
  // Missing yields become 0, so the three keys are present even without holdings.
  Value daily_yield{{"clean_water", get_int(items, "clean_water", 0)},
                    {"limestone", get_int(items, "limestone", 0)},
                    {"silver_wen", get_int(dict_ref(day, "currency_change"), "silver_wen", 0)}};

  Value out = Value::object();
  reserve_members(out, 5);
  out["pledgeable_items"] = std::move(pledgeable_rows);
  out["tickets"] = std::move(tickets);
  out["assets"] = std::move(assets);
  out["daily_yield"] = std::move(daily_yield);
  out["summary"] = std::move(summary);
  return out;
}

// ============================================================================
// The section
// ============================================================================

void PawnSystem::apply_section_change(Value& state, const Value& change) const {
  if (!change.is_object()) return;
  Value section = ensure_state_defaults(get_value(state, "pawn"), false);
  for (const auto& [key, value] : change.items()) {
    // Apart from `asset_delta`, each key replaces the stored value outright. The commands send a
    // whole section, so their change must be built from the current state or it would undo newer
    // entries.
    if (key != "asset_delta") {
      section[key] = value;
      continue;
    }
    if (!value.is_object()) continue;
    Value& assets = section["assets"];
    // The section was normalised above, so this applies when an earlier `assets` entry in the same
    // change was not a dictionary.
    if (!assets.is_object()) assets = initial_assets();
    for (const auto& [id, delta] : value.items()) {
      if (!is_whole(delta)) continue;
      // Holding 2 with a delta of -2 leaves 0 and removes the entry; a larger loss does the same,
      // so no count goes below zero here.
      const int64_t after = get_int(assets, id, 0) + as_int(delta);
      if (after > 0) {
        assets[id] = after;
      } else {
        assets.erase(id);
      }
    }
  }
  // Normalised again because a change may have replaced a list with something else; such a value
  // is reset before it reaches the state.
  state["pawn"] = ensure_state_defaults(section, false);
}

Value PawnSystem::initial_assets() const {
  Value assets = Value::object();
  for (const auto& [id, record] : _assets.items()) {
    // Assets that start at 0 are left out, in keeping with `apply_section_change`, which removes
    // an entry at 0.
    const int64_t count = get_int(record, "initial_count", 0);
    if (count > 0) assets[id] = count;
  }
  return assets;
}

Value PawnSystem::initial_state() const {
  return Value{{"tickets", Value::array()},  {"forfeiture_history", Value::array()},
               {"assets", initial_assets()}, {"asset_provenance_version", ASSET_PROVENANCE_VERSION},
               {"last_interest_day", 0},     {"ticket_seq", 0}};
}

Value PawnSystem::ensure_state_defaults(const Value& section, const Value& /*state*/) const {
  // `false` matches the bool overload exactly, so this does not call itself. The legacy step stays
  // off on this path.
  return ensure_state_defaults(section, false);
}

Value PawnSystem::ensure_state_defaults(const Value& section, bool reconcile_legacy_initial_assets) const {
  if (!section.is_object()) return initial_state();
  // Read before the defaults are filled in, since they add the version themselves and the legacy
  // step below could no longer tell an older section apart.
  const bool had_version = has(section, "asset_provenance_version");
  Value out = section;
  // Only what is missing is made, in the fresh section's order.
  if (!has(out, "tickets")) out["tickets"] = Value::array();
  if (!has(out, "forfeiture_history")) out["forfeiture_history"] = Value::array();
  // A section that lacks holdings gets the starting ones, whereas an empty dictionary is kept: a
  // player who holds nothing is not given them again.
  if (!has(out, "assets")) out["assets"] = initial_assets();
  if (!has(out, "asset_provenance_version")) out["asset_provenance_version"] = ASSET_PROVENANCE_VERSION;
  if (!has(out, "last_interest_day")) out["last_interest_day"] = 0;
  if (!has(out, "ticket_seq")) out["ticket_seq"] = 0;
  for (const char* key : {"tickets", "forfeiture_history"}) {
    // A value of the wrong type is replaced by an empty list, so the code above can push to and
    // loop over both lists without checking.
    if (!out[key].is_array()) out[key] = Value::array();
  }
  if (!out["assets"].is_object()) out["assets"] = initial_assets();
  // Runs just on request and for sections that came without a version. Normalising without the
  // flag also stamps the version, so a loaded section has to pass through here with the flag
  // first, or its legacy share would stay.
  if (reconcile_legacy_initial_assets && !had_version) {
    out["assets"].erase(WELL_SHARE);
    out["asset_provenance_version"] = ASSET_PROVENANCE_VERSION;
  }
  return out;
}

}  // namespace tv
