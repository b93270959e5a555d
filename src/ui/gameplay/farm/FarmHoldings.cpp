// FarmHoldings. Sections: texts; managers; views; the holding commands.

#include "ui/gameplay/farm/FarmHoldings.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/Text.h"
#include "ui/gameplay/core/FoodEconomyResolver.h"

namespace tv {

using namespace kit;
using Farm = FarmSection;

namespace {

// Describes the farm's holdings and builds the effects for opening one, buying one and putting a
// manager on it, without changing the state it reads. A holding lists its plot ids and may name a
// manager, while the roster records each member's post, so questions about a manager read both.
// The row builders turn this into display records, and the harvest rules ask for the manager's
// effects by plot. Each command has a check, and the builds for opening and managing dereference
// the holding untested, so the check has to pass first.
constexpr const char* HOLDING_VIEW_TITLE = "查看田产";
constexpr const char* HOLDING_VIEW_BODY = "翻开这亩田产的六格种植账。";
constexpr const char* NO_HOLDING_TITLE = "田契未找到";
constexpr const char* NO_HOLDING_BODY = "这亩田产还没有登记进家业账簿。";
constexpr const char* HOLDING_OPEN_TITLE = "田产已展开";
constexpr const char* HOLDING_OPEN_BODY = "%s的一亩六格种植账已经铺开。";

constexpr const char* HOLDINGS_FULL_TITLE = "田契已满";
constexpr const char* HOLDINGS_FULL_BODY = "后山现有田契已经登记完，先把眼前的地经营好。";
constexpr const char* PURCHASE_POOR_TITLE = "钱粮还不够";
constexpr const char* PURCHASE_POOR_BODY = "开垦需要%s，眼下钱粮不足。";
constexpr const char* PURCHASE_TITLE = "开垦新田";
constexpr const char* PURCHASE_BODY = "付清田契与垦荒粮，新增一亩后山田产。";
constexpr const char* PURCHASE_RECORD = "新田契入账：后山%s号田归入沈家，六格种植账待你亲手铺开。";
constexpr const char* PURCHASE_NARRATION_BODY = "田契与垦荒粮一并落账，后山%s号田归入沈家。";
constexpr const char* PURCHASE_DONE_TITLE = "新田入账";
constexpr const char* PURCHASE_DONE_BODY = "后山%s号田已解锁，六格种植位归入这亩田产。";
constexpr const char* COST_TEXT = "%d文、%.1f升余粮";
// The texts above spell out six plots by hand, so a change here has to be made in them as well.
constexpr int64_t PLOTS_PER_HOLDING = 6;

constexpr const char* MANAGER_UNCLEAR_TITLE = "人选不明";
constexpr const char* MANAGER_UNCLEAR_BODY = "这份部署没有写清要派哪一位，田产管理员照旧。";
constexpr const char* MANAGER_REMOVE_TITLE = "撤下管理员";
constexpr const char* MANAGER_REMOVE_BODY = "撤下后，这亩田暂由家中自行照看。";
constexpr const char* MANAGER_NOT_OWNED_TITLE = "尚未入册";
constexpr const char* MANAGER_NOT_OWNED_BODY = "先把这位角色招入名册，才能部署到田产。";
constexpr const char* MANAGER_AWAY_TITLE = "人在远路";
constexpr const char* MANAGER_AWAY_BODY = "%s正在外头，不能同时照看田产。";
constexpr const char* MANAGER_WATCH_TITLE = "人在守夜";
constexpr const char* MANAGER_WATCH_BODY = "%s已经落在庄园防线，不能同时部署到田里。";
constexpr const char* MANAGER_TITLE = "部署田产管理员";
constexpr const char* MANAGER_BODY = "%s会把水肥与轮作本事落到这亩田上。";
constexpr const char* MANAGER_SET_TITLE = "管理员已落定";
constexpr const char* MANAGER_UNSET_TITLE = "管理员已撤下";
// Has no placeholder: build_manager puts the member's name in front, just as it puts a fixed
// subject in front of the removal text below.
constexpr const char* MANAGER_SET_BODY = "开始照看这亩田的水肥与轮作。";
constexpr const char* MANAGER_UNSET_BODY = "改由家中自行照看。";

// These four are the reasons manager_view can give for an inactive manager; an empty reason means
// the manager is active.
constexpr const char* MOVED_OFF = "已调离农田岗";
constexpr const char* UNPAID = "欠薪停效";
constexpr const char* AWAY = "人在远路";
constexpr const char* ON_WATCH = "人在守夜";

std::string mu_text(double mu) {
  // Whole areas are shown without a decimal: 1.0 gives "1", while 1.5 keeps one place and gives
  // "1.5".
  if (mu == round_half_away(mu)) return std::to_string(static_cast<int64_t>(round_half_away(mu)));
  return fmt("%.1f", mu);
}

bool on_farm_post(const Value& state, const std::string& member_id) {
  // Being named on a holding is not enough to work there; the roster must also have the member at
  // the farm post, and the two records can drift apart when the member is given other duties.
  return get_string(dict_ref(dict_ref(state, "roster"), "assignments"), member_id) == "farm";
}

// Only text names a member: anything else would read as "" and remove the manager.
bool member_named(const Value& command) {
  const Value* given = find(command, "member_id");
  // A missing member is accepted and read as an empty name, which asks for removal. A number or a
  // list is turned down instead of being taken for that request.
  return given == nullptr || given->is_string();
}

// Trimmed, so a name made of blanks counts as empty and removes the manager. Check, offer and
// build all read the member through here and so reach the same decision.
std::string member_arg(const Value& command) { return trim(Farm::text_arg(command, "member_id", "")); }

}  // namespace

// Catalog and section are held by reference and have to outlive this object.
FarmHoldings::FarmHoldings(const FarmCatalog& catalog, const FarmSection& section)
    : _catalog(catalog), _section(section) {}

// ============================================================================
// Managers
// ============================================================================

bool FarmHoldings::_on_expedition(const Value& state, const std::string& member_id) const {
  const Value& squad = dict_ref(state, "squad");
  // Both conditions are needed: a member of the active squad is not away while the squad is at
  // home, and a member outside the squad stays available while it is out.
  return get_string(squad, "expedition_status") == "out" &&
         list_has_text(get_value(squad, "active_member_ids"), member_id);
}

bool FarmHoldings::_on_watch(const Value& state, const std::string& member_id) const {
  const Value* slots = find(dict_ref(dict_ref(state, "manor"), "night_raid"), "defender_slots");
  // The empty id is ruled out first, since an unfilled slot holding an empty text would otherwise
  // match it.
  if (slots == nullptr || member_id.empty()) return false;
  // The slots may be stored as an object from slot to member or as a plain list; the loop compares
  // the values of the first form, and the list lookup below handles the second.
  if (slots->is_object()) {
    for (const auto& [key, value] : slots->items()) {
      if (text_of(value) == member_id) return true;
    }
  }
  return list_has_text(*slots, member_id);
}

std::string FarmHoldings::_bonus_text(const std::string& member_id) const {
  const Value effects = _catalog.member_farm_effects(member_id);
  // The yield figure is a percentage, which the harvest rules divide by 100; the save figure is in
  // fertility points. With 10 and 3 the text is "增产+10%·护肥3". If neither is positive, a general
  // phrase is used, so a known member's text is never blank.
  const int64_t yield = get_int(effects, "farm_yield_bonus");
  const int64_t save = get_int(effects, "farm_fertility_save");
  if (yield > 0 && save > 0) return fmt("增产+%d%%·护肥%d", yield, save);
  if (yield > 0) return fmt("增产+%d%%", yield);
  if (save > 0) return fmt("护肥%d", save);
  return "照看水肥";
}

Value FarmHoldings::manager_view(const Value& state, const Value& holding) const {
  const std::string id = member_text(holding, "manager_id");
  if (id.empty()) {
    // The record has the same six members as the one for an assigned manager, so callers can read
    // any of them without first asking whether there is a manager.
    return Value{{"active", false}, {"assigned", false}, {"id", ""},
                 {"name", ""},      {"bonus_text", ""},  {"reason", ""}};
  }
  // An id the catalog no longer knows still counts as assigned, but with an empty name and bonus
  // text.
  const bool known = _catalog.member(id) != nullptr;
  const std::string name = known ? _catalog.member_name(id) : "";
  const std::string bonus = known ? _bonus_text(id) : "";
  std::string why;
  // The first reason that fits is the one shown: a member who has left the farm post and is also
  // unpaid is reported as moved off. Reordering the tests changes the text but not whether the
  // manager is active.
  if (!on_farm_post(state, id)) {
    why = MOVED_OFF;
  } else if (get_int(dict_ref(dict_ref(state, "roster"), "unpaid_days"), id) > 0) {
    why = UNPAID;
  } else if (_on_expedition(state, id)) {
    why = AWAY;
  } else if (_on_watch(state, id)) {
    why = ON_WATCH;
  }
  return Value{{"active", why.empty()}, {"assigned", true},    {"id", id},
               {"name", name},          {"bonus_text", bonus}, {"reason", why}};
}

std::string FarmHoldings::_working_manager(const Value& state, const Value& farm, int64_t plot_id) const {
  const Value* holding = Farm::holding_for_plot(farm, plot_id);
  if (holding == nullptr) return "";
  const std::string id = member_text(*holding, "manager_id");
  // An empty id stands for three cases alike: the plot is in no holding, the holding has no
  // manager, or the manager is not at the farm post. The effects and the name are both derived
  // from this answer, so they concern the same member.
  return id.empty() || !on_farm_post(state, id) ? "" : id;
}

Value FarmHoldings::manager_effects_for_plot(const Value& state, const Value& farm, int64_t plot_id) const {
  const std::string id = _working_manager(state, farm, plot_id);
  // Without a working manager the effects are an empty object, which reads as a bonus of 0 in the
  // harvest sums.
  return id.empty() ? Value::object() : _catalog.member_farm_effects(id);
}

std::string FarmHoldings::manager_name_for_plot(const Value& state, const Value& farm,
                                                int64_t plot_id) const {
  const std::string id = _working_manager(state, farm, plot_id);
  return id.empty() ? "" : _catalog.member_name(id);
}

// ============================================================================
// Views
// ============================================================================

Value FarmHoldings::plots_for_holding(const Value& state, const Value& farm,
                                      const std::string& holding_id) const {
  Value out = Value::array();
  const Value* holding = Farm::holding(farm, holding_id);
  if (holding == nullptr) return out;
  // Worked out once before the loop, because the manager belongs to the holding and is the same
  // for each of its plots.
  const Value manager = manager_view(state, *holding);
  const bool active = get_bool(manager, "active");
  int64_t slot = 0;
  for (const Value& id : array_ref(*holding, "plot_ids")) {
    // Counted before the lookup, so a missing plot leaves a gap and the others keep their places:
    // ids 1, 2, 3 with 2 missing give slots 1 and 3.
    ++slot;
    const Value* plot = Farm::plot(farm, as_int(id));
    if (plot == nullptr) continue;
    Value row = *plot;
    // The 8 is the number of members added below; raise it when adding another.
    reserve_members(row, row.size() + 8);  // the growth would copy the plot's members
    row["holding_id"] = holding_id;
    row["holding_name"] = Farm::holding_name(holding);
    row["holding_slot"] = slot;
    row["manager_active"] = active;
    row["manager_name"] = active ? get_string(manager, "name") : "";
    row["manager_bonus_text"] = active ? get_string(manager, "bonus_text") : "";
    row["manager_inactive_reason"] = get_string(manager, "reason");
    // An inactive manager's name appears here and not under manager_name, so a row can say who is
    // assigned without suggesting that the person is at work.
    row["stored_manager_name"] = get_bool(manager, "assigned") && !active ? get_string(manager, "name") : "";
    out.push_back(std::move(row));
  }
  return out;
}

Value FarmHoldings::holding_rows(const Value& state, const Value& farm) const {
  Value rows = Value::array();
  for (const Value& holding : array_ref(farm, "holdings")) {
    std::vector<std::string> crops;
    // One pass over the plots gathers all the flags, each of which means that at least one plot
    // qualifies. Several can hold at once, for example a ripe plot beside an untouched one.
    bool any_crop = false, tilled = false, watered = false, fertile = false, harvest = false;
    for (const Value& id : array_ref(holding, "plot_ids")) {
      const Value* plot = Farm::plot(farm, as_int(id));
      if (plot == nullptr) continue;
      const std::string name = member_text(*plot, "crop");
      // Each crop name is listed once, in plot order. "无" is what a harvest writes for an emptied
      // plot, so it must not be shown as a crop.
      if (!name.empty() && name != "无" && std::find(crops.begin(), crops.end(), name) == crops.end())
        crops.push_back(name);
      any_crop = any_crop || Farm::planted(*plot);
      const std::string st = member_text(*plot, "state");
      tilled = tilled || (st != "locked" && st != "locked_tillable");
      watered = watered || st == "watered";
      fertile = fertile || get_int(*plot, "fertility", 70) >= 80;
      harvest = harvest || Farm::ripe(*plot);
    }
    // The most pressing state wins: one ripe plot makes the whole holding harvestable even if the
    // others are still growing, and uncleared is left for a holding without a single tilled plot.
    const std::string status = harvest ? "可收获" : any_crop ? "成长中" : tilled ? "可耕作" : "待开垦";
    const std::string crop_text = !crops.empty() ? "作物：" + join(crops, "、")
                                  : tilled       ? std::string("作物：空地")
                                                 : std::string("作物：荒地");
    const Value manager = manager_view(state, holding);
    const bool active = get_bool(manager, "active");
    const std::string manager_id = member_text(holding, "manager_id");
    std::string avatar;
    if (active) {
      if (const Value* m = _catalog.member(manager_id)) avatar = get_string(*m, "portrait");
    }
    const Value& first_ids = array_ref(holding, "plot_ids");
    Value bonus = Value::object();
    // The first plot can stand for the holding because the manager is stored on the holding, not
    // on the plot. A holding without plots keeps the empty bonus object.
    if (!first_ids.empty()) bonus = manager_effects_for_plot(state, farm, as_int(first_ids[0]));
    const std::string holding_id = member_text(holding, "id");
    // Key by key into a record with room for all: a braced list grows as it is
    // built, copying the members already in it at every growth.
    Value route = Value::object();
    route["holding_id"] = holding_id;
    Value row = Value::object();
    // The row below has exactly 25 members; a new one needs a larger number here to keep the
    // reservation sufficient.
    reserve_members(row, 25);
    row["holding_id"] = holding_id;
    row["name"] = member_text_or(holding, "name", "后山田产");
    row["location_text"] = "位置：" + member_text_or(holding, "location", "后山");
    row["size_text"] = "面积：" + mu_text(get_float(holding, "area_mu", 1.0)) + "亩";
    row["crop_text"] = crop_text;
    row["status_text"] = status;
    row["icon"] = FarmCatalog::art("building_farm_plot.png");
    row["locked"] = false;
    row["target_route"] = "farm_field";
    row["route_params"] = std::move(route);
    row["plot_ids"] = first_ids;
    row["manager_id"] = active ? manager_id : "";
    row["manager_name"] = active ? get_string(manager, "name") : "";
    row["manager_avatar"] = avatar;
    // True also when a manager is assigned but inactive; stored_manager_name then tells who it is.
    row["manager_available"] = !active;
    row["manager_bonus_text"] = get_string(manager, "bonus_text");
    row["manager_bonus"] = std::move(bonus);
    row["manager_inactive_reason"] = get_string(manager, "reason");
    row["stored_manager_name"] = get_bool(manager, "assigned") && !active ? get_string(manager, "name") : "";
    row["has_crop"] = any_crop;
    row["has_tilled"] = tilled;
    row["has_watered"] = watered;
    row["has_fertile"] = fertile;
    row["has_harvest"] = harvest;
    // Only a stored false reads as not unlocked. A holding record without the entry counts as
    // unlocked.
    row["unlocked"] = get_value(holding, "unlocked", true) != Value(false);
    rows.push_back(std::move(row));
  }
  return rows;
}

int64_t FarmHoldings::max_holdings() const {
  return get_int(dict_ref(_catalog.balance(), "farm_holdings"), "max_holdings", DEFAULT_MAX_HOLDINGS);
}

Value FarmHoldings::purchase_cost(int64_t owned_count) const {
  // The index counts deeds bought beyond the first holding: owning 1 gives index 0, owning 2 gives
  // index 1. Owning none also uses index 0 and not a negative one.
  const int64_t index = std::max<int64_t>(0, owned_count - 1);
  const Value& costs = array_ref(dict_ref(_catalog.balance(), "farm_holdings"), "purchase_costs");
  // A list that is too short or an entry that is not an object leads to the formula below, so a
  // price exists for any count.
  if (index < static_cast<int64_t>(costs.size()) && costs[index].is_object()) {
    return Value{{"silver_wen", get_int(costs[index], "silver_wen")},
                 {"grain_sheng", get_float(costs[index], "grain_sheng")}};
  }
  // Each deed costs twice the one before.
  return Value{{"silver_wen", static_cast<int64_t>(300) << std::min<int64_t>(index, 40)},
               {"grain_sheng", 2.0 + static_cast<double>(index)}};
}

// ============================================================================
// Open a holding
// ============================================================================

Verdict FarmHoldings::check_select(const Value& state, const Value& command) const {
  const Value farm = _section.of(state);
  // A command without a holding id is looked up as an empty one, and a failed lookup is refused
  // here because build_select dereferences the result.
  if (Farm::holding(farm, Farm::text_arg(command, "holding_id", "")) == nullptr)
    return refusal(NO_HOLDING_TITLE, NO_HOLDING_BODY, words({NO_HOLDING_TITLE}));
  return {};
}

// The holding's words while it can be viewed; a refused view shows its refusal.
Value FarmHoldings::preview_select(const Verdict& verdict) const {
  if (verdict) return Value{{"blocked", true}};
  return Value{{"blocked", false}, {"title", HOLDING_VIEW_TITLE}, {"body", HOLDING_VIEW_BODY}};
}

Value FarmHoldings::build_select(const Value& state, const Value& command) const {
  const Value farm = _section.of(state);
  const std::string id = Farm::text_arg(command, "holding_id", "");
  const Value& holding = *Farm::holding(farm, id);
  const Value& ids = array_ref(holding, "plot_ids");
  // Opening a holding also selects its first plot, so the selection does not stay behind in
  // another holding. With no plots the selection becomes 0.
  Value effects = Value{{"farm_change", Value{{"active_holding_id", id},
                                              {"selected_plot_id", ids.empty() ? 0 : as_int(ids[0])}}}};
  Value result = Value{{"success", true},
                       {"blocked", false},
                       {"title", HOLDING_OPEN_TITLE},
                       {"body", fmt(HOLDING_OPEN_BODY, member_text_or(holding, "name", "田产"))},
                       {"emphasis", words({HOLDING_OPEN_TITLE})}};
  return accepted(std::move(effects), std::move(result));
}

// ============================================================================
// Buy a holding
// ============================================================================

Verdict FarmHoldings::check_purchase(const Value& state) const {
  const Value farm = _section.of(state);
  const int64_t owned = static_cast<int64_t>(array_ref(farm, "holdings").size());
  // The limit is tested before the price, so a full register is reported as full even to a player
  // who could not pay anyway.
  if (owned >= max_holdings())
    return refusal(HOLDINGS_FULL_TITLE, HOLDINGS_FULL_BODY, words({HOLDINGS_FULL_TITLE}));
  const Value cost = purchase_cost(owned);
  const int64_t silver = get_int(dict_ref(state, "market"), "silver_wen");
  const double food = FoodEconomyResolver::available_food_value(state, _catalog.items());
  // Food exactly at the price is enough.
  if (silver < get_int(cost, "silver_wen") || food + 0.0001 < get_float(cost, "grain_sheng")) {
    const std::string text = fmt(COST_TEXT, get_int(cost, "silver_wen"), get_float(cost, "grain_sheng"));
    return refusal(PURCHASE_POOR_TITLE, fmt(PURCHASE_POOR_BODY, text), words({PURCHASE_POOR_TITLE}));
  }
  return {};
}

Value FarmHoldings::offer_purchase(const Value& state) const {
  const Value farm = _section.of(state);
  // The price is derived from the number owned, exactly as in the check and the build, so the
  // player sees the amount that will be taken.
  return Value{{"blocked", false},
               {"title", PURCHASE_TITLE},
               {"body", PURCHASE_BODY},
               {"cost", purchase_cost(static_cast<int64_t>(array_ref(farm, "holdings").size()))}};
}

Value FarmHoldings::build_purchase(const Value& state) const {
  const Value farm = _section.of(state);
  const int64_t owned = static_cast<int64_t>(array_ref(farm, "holdings").size());
  const Value cost = purchase_cost(owned);
  const int64_t n = owned + 1;
  int64_t highest = 0;
  // Takes the highest id over all plots, not the number of holdings times six, so gaps or
  // irregular ids cannot lead to a clash. With plots 1 to 6 present, the new ones are 7 to 12.
  for (const Value& p : array_ref(farm, "plots")) highest = std::max(highest, Farm::plot_id(p));
  // Plot ids are never reused: the new ones follow the highest.
  const int64_t first = std::max<int64_t>(1, highest + 1);
  Value plots = Value::array();
  Value ids = Value::array();
  for (int64_t i = 0; i < PLOTS_PER_HOLDING; ++i) {
    plots.push_back(_section.new_holding_plot(first + i));
    ids.push_back(first + i);
  }
  const Value holding = Farm::holding_record(n, std::move(ids));
  const std::string numeral = Farm::chinese_numeral(n);
  // The new holding, its plots and the selection go out in one farm change, so the selected plot
  // is one that arrives with it.
  Value effects = Value{{"currency_change", Value{{"silver_wen", -get_int(cost, "silver_wen")}}},
                        {"farm_change", Value{{"append_holding", holding},
                                              {"append_plots", std::move(plots)},
                                              {"active_holding_id", holding["id"]},
                                              {"selected_plot_id", first},
                                              {"append_growth_record", fmt(PURCHASE_RECORD, numeral)}}}};
  const Value deduction =
      FoodEconomyResolver::deduct_food_value(state, get_float(cost, "grain_sheng"), _catalog.items());
  // Paying in food may draw on resources, on stored items or on both. Only the parts that hold
  // something are copied, and neither key has been set before this, so nothing is overwritten.
  for (const char* key : {"resource_change", "inventory_change"}) {
    const Value part = get_dict(deduction, key);
    if (!part.empty()) effects[key] = part;
  }
  effects["narration"] = Value{{"title", PURCHASE_DONE_TITLE},
                               {"body", fmt(PURCHASE_NARRATION_BODY, numeral)},
                               {"emphasis", words({"新田", "一亩"})}};
  Value result = Value{{"success", true},
                       {"blocked", false},
                       {"title", PURCHASE_DONE_TITLE},
                       {"body", fmt(PURCHASE_DONE_BODY, numeral)},
                       {"emphasis", words({"新田", "六格"})}};
  return accepted(std::move(effects), std::move(result));
}

// ============================================================================
// Put a manager on a holding
// ============================================================================

// A member who already manages another holding is not refused: assigning moves them.
Verdict FarmHoldings::check_manager(const Value& state, const Value& command) const {
  const Value farm = _section.of(state);
  if (Farm::holding(farm, Farm::text_arg(command, "holding_id", "")) == nullptr)
    return refusal(NO_HOLDING_TITLE, NO_HOLDING_BODY, words({NO_HOLDING_TITLE}));
  // Tested before the member is read, because the reading would turn a wrong type into an empty
  // name and pass it off as a removal.
  if (!member_named(command))
    return refusal(MANAGER_UNCLEAR_TITLE, MANAGER_UNCLEAR_BODY, words({MANAGER_UNCLEAR_TITLE}));
  const std::string member = member_arg(command);
  // Removal skips the tests below: ownership, expedition and watch matter only for someone who is
  // to start work, and a holding must be able to lose its manager at any time.
  if (member.empty()) return {};  // removes the manager
  const std::string name = _catalog.member_name(member);
  if (!list_has_text(get_value(dict_ref(state, "roster"), "owned_member_ids"), member))
    return refusal(MANAGER_NOT_OWNED_TITLE, MANAGER_NOT_OWNED_BODY, words({MANAGER_NOT_OWNED_TITLE}));
  if (_on_expedition(state, member))
    return refusal(MANAGER_AWAY_TITLE, fmt(MANAGER_AWAY_BODY, name), words({MANAGER_AWAY_TITLE}));
  if (_on_watch(state, member))
    return refusal(MANAGER_WATCH_TITLE, fmt(MANAGER_WATCH_BODY, name), words({MANAGER_WATCH_TITLE}));
  return {};
}

Value FarmHoldings::offer_manager(const Value& command) const {
  const std::string member = member_arg(command);
  if (member.empty())
    return Value{{"blocked", false}, {"title", MANAGER_REMOVE_TITLE}, {"body", MANAGER_REMOVE_BODY}};
  return Value{{"blocked", false},
               {"title", MANAGER_TITLE},
               {"body", fmt(MANAGER_BODY, _catalog.member_name(member))}};
}

Value FarmHoldings::build_manager(const Value& state, const Value& command) const {
  const Value farm = _section.of(state);
  const std::string holding_id = Farm::text_arg(command, "holding_id", "");
  const std::string member = member_arg(command);
  const std::string previous = member_text(*Farm::holding(farm, holding_id), "manager_id");
  // Managers A on holding 1 and B on holding 2, with A assigned to 2, give updates of "" for 1 and
  // A for 2. B then looks after nothing and goes to the reserve, while A gets the farm post.
  Value updates = Value::object();
  std::vector<std::pair<std::string, std::string>> after;  // holding -> manager once updated
  for (const Value& h : array_ref(farm, "holdings")) {
    std::string manager = member_text(h, "manager_id");
    // Clears the member from wherever they manage now, which keeps one member from managing two
    // holdings.
    if (!member.empty() && manager == member) {
      updates[member_text(h, "id")] = "";
      manager = "";
    }
    if (member_text(h, "id") == holding_id) manager = member;
    after.emplace_back(member_text(h, "id"), manager);
  }
  // Has to follow the loop: when the member already manages this very holding, the loop has just
  // cleared it, and this line puts the member back.
  updates[holding_id] = member;
  // The member goes to the farm post; a replaced manager who looks after
  // nothing else goes back to the reserve.
  Value assignments = get_dict(dict_ref(state, "roster"), "assignments");
  if (!member.empty()) assignments[member] = "farm";
  // Reassigning the same member must not send them to the reserve, hence the comparison. The
  // search uses the managers as they will be after the update, not the ones still stored in the
  // farm.
  if (!previous.empty() && previous != member) {
    bool still = false;
    for (const auto& [h, m] : after) still = still || m == previous;
    if (!still) assignments[previous] = "reserve";
  }
  // The holding updates name just the holdings that change, while the assignments go out as a
  // complete copy with the edits made in it.
  Value effects = Value{{"farm_change", Value{{"holding_manager_updates", std::move(updates)}}},
                        {"roster_change", Value{{"assignments", std::move(assignments)}}}};
  const bool removing = member.empty();
  Value result = Value{{"success", true},
                       {"blocked", false},
                       {"title", removing ? MANAGER_UNSET_TITLE : MANAGER_SET_TITLE},
                       {"body", removing ? std::string("这亩田") + MANAGER_UNSET_BODY
                                         : _catalog.member_name(member) + MANAGER_SET_BODY},
                       {"emphasis", words({removing ? MANAGER_UNSET_TITLE : MANAGER_SET_TITLE})}};
  return accepted(std::move(effects), std::move(result));
}

}  // namespace tv
