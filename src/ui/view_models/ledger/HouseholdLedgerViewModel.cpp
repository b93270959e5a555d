// HouseholdLedgerViewModel: see the header.

#include "ui/view_models/ledger/HouseholdLedgerViewModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/view_models/ViewReads.h"

namespace tv {

namespace {

using R = ViewReads;

// The position in this table is the stage_index of an industry row, and the texts are compared
// with the snapshot's stage_text. Reordering or rewording a label therefore changes which stage a
// card is shown at.
const char* const STAGE_LABELS[] = {"线索", "研究", "试制", "证明", "规模化"};

// Makes one tile of a tab's summary strip. The value arrives as finished text, so units and signs
// are the caller's task.
Value metric(const char* id, const char* title, std::string value, const std::string& icon) {
  return Value{{"id", id}, {"title", title}, {"value", std::move(value)}, {"icon", icon}};
}

std::string mu(int64_t n) { return std::to_string(n) + "亩"; }

// Rounds to the nearest whole number, halves away from zero: 1.5 becomes 2 and 2.4 becomes 2.
// land_tab rounds each holding before adding, so two holdings of 1.4 count as 2, not 3.
int64_t whole_mu(double area) { return static_cast<int64_t>(std::llround(area)); }

std::string industry_summary(const std::string& id) {
  if (id == "soap") return "灰水生白沫";
  if (id == "salt") return "卤水晒白霜";
  if (id == "wine") return "粮香入曲坛";
  return "等待经营线索入账。";
}

// Each branch gives five steps, one for each label in STAGE_LABELS, so a stage_index from 0 to 4
// fits every list. Keep the lengths equal when adding an industry.
Value stage_copy(const std::string& id) {
  if (id == "soap") return Value::array({"脏病入庄", "草木灰水", "工坊试皂", "当众证明", "药铺订单"});
  if (id == "salt") return Value::array({"卤水线索", "晒卤法", "熬制粗盐", "保鲜证明", "盐包订单"});
  if (id == "wine") return Value::array({"余粮线索", "发酵法", "试酿浊酒", "开坛证明", "酒坛订单"});
  Value out = Value::array();
  // An unknown industry shows the general labels as its steps.
  for (const char* label : STAGE_LABELS) out.push_back(label);
  return out;
}

// Only salt and wine have a hint of their own; soap gets the general one, like an unknown id.
std::string lock_hint(const std::string& id) {
  if (id == "salt") return "盐市收网后触发";
  if (id == "wine") return "陈粟入仓后触发";
  return "先取得对应产业线索";
}

std::string industry_icon(const std::string& id) {
  if (id == "soap") return "25_chanye/chanye_016.png";
  if (id == "salt") return "25_chanye/chanye_017.png";
  if (id == "wine") return "25_chanye/chanye_018.png";
  return HouseholdLedgerViewModel::KILN_ICON;
}

// An unknown asset gets the scroll, so a new one still shows an icon before it is added here.
std::string right_icon(const std::string& id) {
  if (id == "well_share") return "29_v3ui/v3_005.png";
  if (id == "lime_kiln") return HouseholdLedgerViewModel::KILN_ICON;
  if (id == "west_granary_contract") return "23_assetV2/building_granary_storehouse.png";
  return HouseholdLedgerViewModel::SCROLL_ICON;
}

// Builds the land tab in one pass over the holdings, which makes the rows and the area totals
// together, then adds the possible managers and the offer for the next holding.
Value land_tab(const Value& snapshot) {
  const Value& farm = R::section(snapshot, "farm_overview");
  const Value& holdings = R::list(farm, "holdings");
  int64_t wasteland = 0, cultivated = 0, fertile = 0, irrigated = 0, planted = 0;
  Value rows = Value::array();
  for (const Value& h : holdings) {
    if (!h.is_object()) continue;
    // A holding without an area counts as 1.
    const int64_t area = whole_mu(R::real(h, "area_mu", 1.0));
    // The status text itself sorts the area: only the exact wording 待开垦, also used when the text
    // is missing, counts as wasteland. Any other wording counts as cultivated.
    const std::string status = R::text(h, "status_text", "待开垦");
    (status == "待开垦" ? wasteland : cultivated) += area;
    // These three totals overlap with each other and with the one above. A cultivated holding of 2
    // that is fertile, watered and planted adds 2 to all four, so the tiles don't add up to the
    // land owned.
    if (R::flag(h, "has_fertile")) fertile += area;
    if (R::flag(h, "has_watered")) irrigated += area;
    if (R::flag(h, "has_crop")) planted += area;
    const std::string holding_id = R::text(h, "holding_id");
    // A row without a holding_id is numbered by the rows kept so far, so the second row becomes
    // holding_2 even if a malformed entry was skipped before it. Its holding_id field is not given
    // this substitute.
    const std::string id = has(h, "holding_id") ? holding_id : "holding_" + std::to_string(rows.size() + 1);
    // Route parameters from the snapshot are used only when they are a dictionary; otherwise they
    // are built from the holding_id.
    const Value* given = find(h, "route_params");
    Value route_params = given != nullptr && given->is_object() ? *given : Value{{"holding_id", holding_id}};
    rows.push_back(Value{{"id", id},
                         {"holding_id", holding_id},
                         {"name", R::text(h, "name", "后山田产")},
                         {"location_text", R::text(h, "location_text", "位置：后山")},
                         {"size_text", R::text(h, "size_text", "面积：1亩")},
                         {"crop_text", R::text(h, "crop_text", "作物：荒地")},
                         {"state_text", status},
                         {"icon", HouseholdLedgerViewModel::FIELD_ICON},
                         {"locked", !R::flag(h, "unlocked", true)},
                         {"target_route", R::text(h, "target_route", "farm_field")},
                         {"route_params", std::move(route_params)},
                         {"manager_id", R::text(h, "manager_id")},
                         {"manager_name", R::text(h, "manager_name")},
                         {"manager_avatar", R::text(h, "manager_avatar")},
                         {"manager_available", R::flag(h, "manager_available", true)},
                         {"manager_bonus_text", R::text(h, "manager_bonus_text", "照看水肥")}});
  }
  Value candidates = Value::array();
  // Members with any assignment are listed, not just those in reserve. The available flag and the
  // bonus text are the same for every one.
  for (const Value& m : R::list(R::section(snapshot, "roster_overview"), "owned_members")) {
    if (!m.is_object()) continue;
    candidates.push_back(Value{{"id", R::text(m, "id")},
                               {"name", R::text(m, "name", "庄民")},
                               {"portrait", R::text(m, "portrait")},
                               {"assignment", R::text(m, "assignment", "reserve")},
                               {"assignment_text", R::text(m, "assignment_text", "待命")},
                               {"available", true},
                               {"bonus_text", "部署后按该角色的农事本事增产"}});
  }
  // An empty cost means that no further holding is on offer: the text stays at 暂不可开垦 and
  // can_purchase turns false.
  const Value cost = R::copy_dict(farm, "next_holding_cost");
  std::string cost_text = "暂不可开垦";
  if (!cost.empty()) {
    // Formatted by hand to get one decimal, where std::to_string would print six. A cost of 500
    // and 12 reads 500文 · 12.0升余粮.
    char grain[32];
    std::snprintf(grain, sizeof grain, "%.1f", R::real(cost, "grain_sheng"));
    cost_text = std::to_string(R::whole(cost, "silver_wen")) + "文 · " + grain + "升余粮";
  }
  // Says only that a slot is free and a price is known. The household's silver and grain are not
  // compared with the cost here.
  const bool can_purchase =
      static_cast<int64_t>(holdings.size()) < R::whole(farm, "max_holdings", 4) && !cost.empty();
  return Value{
      {"summary_title", "田产总览"},
      {"metrics",
       Value::array(
           {metric("wasteland", "荒地", mu(wasteland), HouseholdLedgerViewModel::LOCK_ICON),
            metric("cultivated", "已开垦", mu(cultivated), "23_assetV2/badge_construction_fence_hammer.png"),
            metric("fertile", "良田", mu(fertile), "29_v3ui/v3_001.png"),
            metric("irrigated", "已灌溉", mu(irrigated), HouseholdLedgerViewModel::WATER_ICON),
            metric("planted", "当前种植", mu(planted), HouseholdLedgerViewModel::FIELD_ICON)})},
      {"list_title", "田产清单"},
      {"list_hint", "按位置登记，每条田产含六格种植位"},
      {"entries", std::move(rows)},
      {"manager_candidates", std::move(candidates)},
      {"can_purchase", can_purchase},
      {"purchase_cost", cost},
      {"purchase_cost_text", cost_text},
      {"purchase_command", Value{{"type", "farm.purchase_holding"}}}};
}

// Builds the industry tab: one row for each card, locked ones included, with counts of the open
// and the fully scaled ones and a cleaned-up income text.
Value industry_tab(const Value& snapshot) {
  const Value& overview = R::section(snapshot, "venture_overview");
  const Value& cards = R::list(overview, "ventures");
  int64_t unlocked = 0, scaled = 0;
  Value rows = Value::array();
  for (const Value& card : cards) {
    if (!card.is_object()) continue;
    const std::string id = R::text(card, "id");
    const std::string stage_text = R::text(card, "stage_text", "未解锁");
    const bool open = R::flag(card, "unlocked");
    if (open) ++unlocked;
    // Compares with the same wording as the last entry of STAGE_LABELS, so the two must change
    // together.
    if (stage_text == "规模化") ++scaled;
    // Stays at -1 when no label matches, as with the default 未解锁, which marks a row that has not
    // reached the first stage.
    int64_t stage_index = -1;
    // The bound is the number of entries in STAGE_LABELS; a label added there needs it raised.
    for (int i = 0; i < 5; ++i)
      if (stage_text == STAGE_LABELS[i]) stage_index = i;
    // A locked row gets an empty target_route and so leads nowhere, but still carries its route
    // parameters, lock hint and command.
    rows.push_back(Value{{"id", id},
                         {"name", R::text(card, "name", "经营产业")},
                         {"tag", R::text(card, "tag", "百业经营")},
                         {"summary", industry_summary(id)},
                         {"stage_text", stage_text},
                         {"stage_index", stage_index},
                         {"stage_steps", stage_copy(id)},
                         {"unlocked", open},
                         {"icon", industry_icon(id)},
                         {"lock_hint", lock_hint(id)},
                         {"target_route", open ? "venture_detail" : ""},
                         {"route_params", Value{{"venture_id", id}}},
                         {"command", R::copy_dict(card, "action")}});
  }
  std::string income = R::text(overview, "monthly_income_text", "0文");
  // Takes the label out of the text because the tile has a title of its own: 产业月入120文 becomes
  // 120文. Each round shortens the string, so the loop ends.
  for (size_t at = income.find("产业月入"); at != std::string::npos; at = income.find("产业月入"))
    income.erase(at, std::string("产业月入").size());
  // A text containing 未成, or one with nothing but white space left after the cut, is shown as zero
  // income.
  if (income.find("未成") != std::string::npos || income.find_first_not_of(" \t\r\n") == std::string::npos)
    income = "0文";
  // Counts the raw list, so an entry skipped above as malformed still counts towards the total and
  // as locked. With five entries and two open, the tiles read 2/5 and 3.
  const int64_t total = static_cast<int64_t>(cards.size());
  return Value{
      {"summary_title", "产业总览"},
      {"metrics",
       Value::array(
           {metric("unlocked", "已解锁", std::to_string(unlocked) + "/" + std::to_string(total),
                   "23_assetV2/seal_knowledge_mark.png"),
            metric("locked", "未解锁", std::to_string(std::max<int64_t>(0, total - unlocked)),
                   HouseholdLedgerViewModel::LOCK_ICON),
            metric("scaled", "规模经营", std::to_string(scaled), HouseholdLedgerViewModel::KILN_ICON),
            metric("income", "月收益", income,
                   PlayerFacingNames::currency_icon_for_wen(R::whole(overview, "monthly_income_wen")))})},
      {"list_title", "产业清单"},
      {"list_hint", "点击已解锁产业查看详情"},
      {"entries", std::move(rows)},
      {"notice_title", "只记录已取得产业"},
      {"notice_body", "已登记线索与进度，后续推进仍依赖科技、工坊与订单。"}};
}

// Builds the rights tab from the pawn section. The rows come from the assets held, while the daily
// amounts are taken ready-made from daily_yield and not added up from the rows.
Value rights_tab(const Value& snapshot) {
  const Value& pawn = R::section(snapshot, "pawn_overview");
  const Value& yield = R::section(pawn, "daily_yield");
  const int64_t water = R::whole(yield, "clean_water");
  const int64_t limestone = R::whole(yield, "limestone");
  const int64_t silver = R::whole(yield, "silver_wen");
  int64_t shares = 0;
  Value rows = Value::array();
  for (const Value& asset : R::list(pawn, "assets")) {
    if (!asset.is_object()) continue;
    const int64_t amount = R::whole(asset, "amount");
    // An asset with no shares gets no row and isn't counted, which is what keeps the list to
    // rights actually held.
    if (amount <= 0) continue;
    const std::string id = R::text(asset, "id");
    // Adds up shares, while the first tile counts rows: holdings of 2 and 3 shares read 2项 and 5份.
    shares += amount;
    rows.push_back(Value{{"id", id},
                         {"name", R::text(asset, "name", "契产权益")},
                         {"amount_text", "持有份额：" + std::to_string(amount) + "份"},
                         {"effect_text", R::text(asset, "effect_text", "持有期间持续生效")},
                         {"icon", right_icon(id)}});
  }
  // Chosen once from the daily amount, so the tile and the benefit line show the same icon.
  const std::string silver_icon = PlayerFacingNames::currency_icon_for_wen(silver);
  // Read before the rows are moved into the view below.
  const std::string registered = std::to_string(rows.size()) + "项";
  return Value{
      {"summary_title", "权益总览"},
      {"metrics",
       Value::array(
           {metric("registered", "已登记", registered, HouseholdLedgerViewModel::SCROLL_ICON),
            metric("shares", "持有份额", std::to_string(shares) + "份", "23_assetV2/seal_family_trust.png"),
            metric("water", "每日饮水", "+" + std::to_string(water), HouseholdLedgerViewModel::WATER_ICON),
            metric("silver", "每日现银", "+" + std::to_string(silver) + "文", silver_icon)})},
      {"list_title", "契产与权益清单"},
      {"list_hint", "只展示已经取得的权益"},
      {"entries", std::move(rows)},
      {"benefits",
       Value::array(
           {Value{{"name", "饮水"},
                  {"value", "+" + std::to_string(water)},
                  {"icon", HouseholdLedgerViewModel::WATER_ICON}},
            Value{{"name", "石灰石"},
                  {"value", "+" + std::to_string(limestone)},
                  {"icon", HouseholdLedgerViewModel::KILN_ICON}},
            Value{{"name", "现银"}, {"value", "+" + std::to_string(silver) + "文"}, {"icon", silver_icon}}})},
      {"empty_text", "实际取得后才会登记，当前不可购买。"},
      {"notice_title", "只记录已获得资产"},
      {"notice_body", "契产与持续效果在此记录，收益将随时间自动回流。"}};
}

}  // namespace

// Lets through only the known tabs. Missing parameters, parameters that are no dictionary and
// unknown names all open the land tab.
std::string HouseholdLedgerViewModel::active_tab(const Value& params) {
  const std::string tab = R::text(params.is_object() ? params : Value::object(), "active_tab");
  return tab == "industry" || tab == "rights" ? tab : "land";
}

Value HouseholdLedgerViewModel::build_view(const Value& snapshot_in, const Value& params) {
  // Static so that the reference below stays valid throughout the call; a snapshot that is no
  // dictionary then gives tabs filled with defaults.
  static const Value empty = Value::object();
  const Value& snapshot = snapshot_in.is_object() ? snapshot_in : empty;
  // All three tabs are built whichever one is active, so the view already holds the data for a
  // switch.
  return Value{{"title", "家业账簿"},
               {"active_tab", active_tab(params)},
               {"tabs", Value::array({Value{{"id", "land"}, {"text", "田产"}},
                                      Value{{"id", "industry"}, {"text", "产业"}},
                                      Value{{"id", "rights"}, {"text", "契产与权益"}}})},
               {"land", land_tab(snapshot)},
               {"industry", industry_tab(snapshot)},
               {"rights", rights_tab(snapshot)}};
}

}  // namespace tv
